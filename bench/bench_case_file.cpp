// Saves and loads the default case (201 x 201 x 101, about 100 MB of cells)
// through real files and prints the throughput of each direction, and the
// write and fsync of the cells through the archive against the chunked
// writer that saves use.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "platform/archive.h"
#include "platform/user_message.h"

namespace {
class QuietMessages : public IUserMessage {
public:
    void Show(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    bool AskYesNo(const std::string&) override { return false; }
};

// Removes the benchmark's folder however main() ends.
struct FolderGuard {
    std::string path;
    ~FolderGuard()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A smooth field with a little structure, so the cells are not all alike.
void FillField(CAData& data, const CAParam& param)
{
    for (int i = 0; i <= param.m_xCells; ++i)
        for (int j = 0; j <= param.m_yCells; ++j)
            for (int k = 0; k <= param.m_zCells; ++k) {
                const float s = std::sin(0.05f * static_cast<float>(i + 2 * j)) *
                                std::cos(0.07f * static_cast<float>(k));
                data.Cell(i, j, k) = {s, -s, 0.5f * s, 1e-3f * s, s * s, 0.25f - s};
            }
}
} // namespace

int main()
{
    try {
        CAParam param;
        FormatLayerTexts(param);
        QuietMessages messages;
        if (!Validate(param, messages))
            return 1;
        param.m_stepCount = 1000;
        param.m_computingTime = "1 min 2.345 s";

        CAData data;
        data.m_param = &param;
        data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
        FillField(data, param);
        data.m_valid = true;

        std::string folder = (std::filesystem::temp_directory_path() / "tm_bench_XXXXXX").string();
        if (!::mkdtemp(folder.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        FolderGuard guard{folder};
        const std::string path = folder + "/bench.tmcase";

        const int kRepetitions = 3;
        double saveBest = 0, loadBest = 0, saveSum = 0, loadSum = 0;
        double megabytes = 0;
        bool same = true;
        for (int rep = 0; rep < kRepetitions; ++rep) {
            auto t0 = std::chrono::steady_clock::now();
            SaveCaseFile(path, param, data);
            const double save = Seconds(t0);
            megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1.0e6;

            CAParam loaded;
            CAData grid;
            grid.m_param = &loaded;
            t0 = std::chrono::steady_clock::now();
            LoadCaseFile(path, loaded, grid);
            const double load = Seconds(t0);
            same = same && grid.m_valid && grid.m_cellCount == data.m_cellCount &&
                   std::memcmp(grid.m_grid, data.m_grid,
                               static_cast<size_t>(data.m_cellCount) * sizeof(FieldCell)) == 0;

            std::printf("run %d: save %.3f s (%.0f MB/s), load %.3f s (%.0f MB/s)\n", rep + 1,
                        save, megabytes / save, load, megabytes / load);
            saveBest = std::max(saveBest, megabytes / save);
            loadBest = std::max(loadBest, megabytes / load);
            saveSum += save;
            loadSum += load;
        }

        // The cells through the archive in one sequential write, against
        // the chunked writer the save uses; each write, then its fsync.
        const std::string scratch = folder + "/scratch.tmcase";
        for (bool chunked : {false, true}) {
            double writeSum = 0, syncSum = 0;
            for (int rep = 0; rep < kRepetitions; ++rep) {
                File file;
                if (!file.CreateNew(scratch)) {
                    std::perror("scratch file");
                    return 1;
                }
                auto t0 = std::chrono::steady_clock::now();
                if (chunked)
                    WriteCaseFileChunked(file, param, data);
                else
                    WriteCaseFile(file, param, data);
                writeSum += Seconds(t0);
                t0 = std::chrono::steady_clock::now();
                file.Sync();
                syncSum += Seconds(t0);
                file.Close();
                std::filesystem::remove(scratch);
            }
            std::printf("%-34s write %.4f s, fsync %.4f s (means of %d)\n",
                        chunked ? "chunked, 4 threads, past the cache:" : "archive, one sequential write:",
                        writeSum / kRepetitions, syncSum / kRepetitions, kRepetitions);
        }

        std::printf("case file %.1f MB (%d cells), %d runs\n", megabytes, data.m_cellCount,
                    kRepetitions);
        std::printf("save (with fsync): mean %.0f MB/s, best %.0f MB/s\n",
                    megabytes * kRepetitions / saveSum, saveBest);
        std::printf("load:              mean %.0f MB/s, best %.0f MB/s\n",
                    megabytes * kRepetitions / loadSum, loadBest);
        if (!same) {
            std::fprintf(stderr, "the loaded field differs from the saved one\n");
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_case_file: %s\n", e.what());
        return 1;
    }
}
