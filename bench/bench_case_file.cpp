// Saves and loads a case through real files and prints the throughput of
// each direction, then each way of writing the file, taken in turn, with its
// write and its fsync: the archive's one sequential write, the writer saves
// use, and the other ways the chunked writer has.
//
//   bench_case_file [--grid default|largest|both] [--repeat N]
//
// default: 201 x 201 x 101 cells (about 100 MB); largest: 401 x 401 x 201,
// the largest grid the validation allows (about 800 MB).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "platform/archive.h"
#include "platform/chunked_write.h"
#include "platform/user_message.h"

#include "bench_support.h"

namespace {
// Times the case file's way to disk and back on the default grid, the largest grid or both. For
// each grid a synthetic field is filled in without any engine run, saved and loaded repeatedly in
// a temporary folder, and each loaded grid is compared byte for byte with the one in memory. The
// same data then goes through a list of writers, with the write and the fsync timed apart. A
// mismatch or a failed scratch file makes the exit status 1, but a remaining grid still runs; an
// exception ends the whole benchmark with 1.
double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Takes its own copy, so sorting leaves the caller's run order alone. With an even count it
// returns the upper of the two middle values: for 4 runs, index 2, the third smallest. An empty
// list gives 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One way of writing the case file; `options` null: the archive's one
// sequential write.
struct Writer {
    const char* name;
    bool archive;
    // Read only when archive is false; the sequential write takes no options.
    ChunkedWriteOptions options;
};

std::vector<Writer> Writers()
{
    std::vector<Writer> writers;
    writers.push_back({"archive, one sequential write", true, {}});
    writers.push_back({"the save's writer", false, CaseFileWriteOptions()});
    // push_back stores a copy, so raising the thread count afterwards changes only the next entry.
    ChunkedWriteOptions cached;
    cached.direct = false;
    cached.threads = 1;
    writers.push_back({"cached, 1 thread, 4 MB chunks", false, cached});
    cached.threads = 4;
    writers.push_back({"cached, 4 threads, 4 MB chunks", false, cached});
    // Starts again from the defaults, so the direct = false set above does not carry over.
    ChunkedWriteOptions direct;
    direct.threads = 4;
    writers.push_back({"past the cache, 4 threads, 4 MB", false, direct});
    return writers;
}

// Saves and loads; then each writer in turn, `repeat` times.
bool BenchGrid(const char* name, CAParam& param, int repeat)
{
    CAData data;
    data.m_param = &param;
    data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
    bench::FillField(data, param);
    data.m_valid = true;

    // mkdtemp replaces the six X's in this buffer, so the string must be writable and holds the
    // real folder name only after the call.
    std::string folder = (std::filesystem::temp_directory_path() / "tm_bench_XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return false;
    }
    bench::FolderGuard guard{folder};
    const std::string path = folder + "/bench.tmcase";
    std::printf("== %s grid, %d x %d x %d cells, %d runs\n", name, param.m_xCells, param.m_yCells,
                param.m_zCells, repeat);

    double saveBest = 0, loadBest = 0, saveSum = 0, loadSum = 0;
    double megabytes = 0;
    bool same = true;
    for (int rep = 0; rep < repeat; ++rep) {
        auto t0 = std::chrono::steady_clock::now();
        SaveCaseFile(path, param, data);
        const double save = Seconds(t0);
        // Decimal megabytes, read after the clock has stopped so that the size query is not
        // counted in the save.
        megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1.0e6;

        // A fresh case and store for each run, so nothing from an earlier load can make the
        // comparison pass.
        CAParam loaded;
        CAData grid;
        grid.m_param = &loaded;
        t0 = std::chrono::steady_clock::now();
        LoadCaseFile(path, loaded, grid);
        const double load = Seconds(t0);
        // The cell counts are compared before memcmp, which would otherwise read past the smaller
        // grid. One failed run keeps the flag false for the rest.
        same = same && grid.m_valid && grid.m_cellCount == data.m_cellCount &&
               std::memcmp(grid.m_grid, data.m_grid,
                           static_cast<size_t>(data.m_cellCount) * sizeof(FieldCell)) == 0;

        std::printf("run %d: save %.3f s (%.0f MB/s), load %.3f s (%.0f MB/s)\n", rep + 1, save,
                    megabytes / save, load, megabytes / load);
        saveBest = std::max(saveBest, megabytes / save);
        loadBest = std::max(loadBest, megabytes / load);
        saveSum += save;
        loadSum += load;
    }
    std::filesystem::remove(path);

    // Each writer in turn, so that a drift of the machine meets them all;
    // each write, then its fsync.
    const std::vector<Writer> writers = Writers();
    // Indexed by writer, then by repetition.
    std::vector<std::vector<double>> writes(writers.size()), syncs(writers.size()),
        totals(writers.size());
    const std::string scratch = folder + "/scratch.tmcase";
    for (int rep = 0; rep < repeat; ++rep)
        for (size_t w = 0; w < writers.size(); ++w) {
            File file;
            if (!file.CreateNew(scratch)) {
                std::perror("scratch file");
                return false;
            }
            auto t0 = std::chrono::steady_clock::now();
            if (writers[w].archive)
                WriteCaseFile(file, param, data);
            else
                WriteCaseFileChunked(file, param, data, writers[w].options);
            const double write = Seconds(t0);
            t0 = std::chrono::steady_clock::now();
            // Timed apart because a write through the page cache can return before the data is on
            // the disk.
            file.Sync();
            const double sync = Seconds(t0);
            file.Close();
            // Removed after every turn, outside both timings, so that the next writer creates its
            // file anew rather than over this one.
            std::filesystem::remove(scratch);
            writes[w].push_back(write);
            syncs[w].push_back(sync);
            // Summed per repetition, so the median of both need not be the sum of the two medians:
            // writes 1, 2, 3 with syncs 3, 1, 1 give totals 4, 3, 4 and a median of 4, not 2 + 1.
            totals[w].push_back(write + sync);
        }
    std::printf("%-34s %8s %8s %8s %8s %8s\n", "medians of each writer, s:", "write", "fsync",
                "both", "min", "max");
    for (size_t w = 0; w < writers.size(); ++w) {
        // Dereferencing lo and hi relies on at least one repetition, which main ensures by raising
        // --repeat to 1 or more.
        const auto [lo, hi] = std::minmax_element(totals[w].begin(), totals[w].end());
        std::printf("%-34s %8.4f %8.4f %8.4f %8.4f %8.4f\n", writers[w].name, Median(writes[w]),
                    Median(syncs[w]), Median(totals[w]), *lo, *hi);
    }

    std::printf("case file %.1f MB (%d cells)\n", megabytes, data.m_cellCount);
    // The mean is all megabytes over all seconds, not the average of the rates: 100 MB saved in
    // 0.1 s and 0.3 s gives 200 / 0.4 = 500 MB/s, where averaging 1000 and 333 would give 667.
    std::printf("save (with fsync): mean %.0f MB/s, best %.0f MB/s\n", megabytes * repeat / saveSum,
                saveBest);
    std::printf("load:              mean %.0f MB/s, best %.0f MB/s\n", megabytes * repeat / loadSum,
                loadBest);
    if (!same)
        std::fprintf(stderr, "the loaded field differs from the saved one\n");
    return same;
}
} // namespace

int main(int argc, char** argv)
{
    std::string grid = "default";
    int repeat = 3;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        // An option given last without its value fails this test and ends in the usage message.
        if (arg == "--grid" && a + 1 < argc)
            grid = argv[++a];
        else if (arg == "--repeat" && a + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++a]));
        else {
            std::fprintf(stderr, "usage: bench_case_file [--grid default|largest|both] [--repeat N]\n");
            return 2;
        }
    }
    if (grid != "default" && grid != "largest" && grid != "both") {
        std::fprintf(stderr, "bench_case_file: unknown grid %s\n", grid.c_str());
        return 2;
    }
    try {
        bench::PrintMessages messages;
        bool ok = true;
        for (const char* name : {"default", "largest"}) {
            if (grid != "both" && grid != name)
                continue;
            CAParam param;
            FormatLayerTexts(param);
            if (std::string(name) == "largest") {
                param.m_xCells = 401;
                param.m_yCells = 401;
                param.m_zCells = 201;
            }
            if (!Validate(param, messages))
                return 1;
            // No engine run fills in these results, so fixed values stand in for them in the saved
            // case.
            param.m_stepCount = 1000;
            param.m_computingTime = "1 min 2.345 s";
            // BenchGrid stands on the left of && so that a failure on the default grid does not
            // skip the largest one.
            ok = BenchGrid(name, param, repeat) && ok;
        }
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_case_file: %s\n", e.what());
        return 1;
    }
}
