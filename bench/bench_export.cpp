// Exports a computed-looking field as HDF5 and as VTK image through real
// files and prints, for each format, the bytes written a second (the whole
// export: arrays, file, fsync and rename) and the peak resident memory
// against the grid's. Beside it, the pace of the disk itself: as many bytes
// written by plain 8 MB writes and an fsync, as "plain". Each export runs in a child process of its own, so
// that its peak is its own: the grid the child starts with is the 1x.
//
//   bench_export [--largest | --only-largest] [--format hdf5|vti] [--repeat N]
//                [--threads N] [--dir FOLDER]
//
// --largest adds the largest grid (401 x 401 x 201 cells, about 780 MB),
// --only-largest measures that one alone; --format one format alone.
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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "export/field_export.h"
#include "fdtd/store/adata.h"
#include "platform/file.h"
#include "platform/user_message.h"

#include "bench_support.h"

namespace {
double PeakResidentBytes()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) * 1024.0;
}

// Seconds to write `bytes` bytes to a new file at `path` with plain writes
// and to force them onto the disk.
double PlainWriteSeconds(const std::string& path, uint64_t bytes)
{
    const std::vector<char> chunk(size_t{8} << 20, 1);
    const auto t0 = std::chrono::steady_clock::now();
    File f;
    if (!f.Open(path, File::Mode::Write))
        throw FileError("cannot create " + path);
    for (uint64_t done = 0; done < bytes;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), bytes - done));
        f.Write(chunk.data(), n);
        done += n;
    }
    f.Sync();
    f.Close();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::filesystem::remove(path);
    return s;
}

struct Options {
    bool largest = false;
    bool onlyLargest = false;
    std::string format; // empty: both
    int repeat = 3;
    int threads = 0;
    std::string dir;
};

// One export in a child process; its line is printed by the child.
int ExportInChild(const char* grid, const char* format, const std::string& path, const CAParam& param,
                  const CAData& data, const Options& o)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        int code = 0;
        try {
            const std::vector<ExportAttribute> inputs{{"xCells", std::to_string(param.m_xCells), false, ""}};
            ExportSlabs slabs;
            slabs.threads = o.threads;
            const auto t0 = std::chrono::steady_clock::now();
            if (std::strcmp(format, "hdf5") == 0)
                WriteFieldHdf5(path, XdmfPathOf(path), param, data, inputs, slabs);
            else
                WriteFieldVti(path, param, data, inputs, slabs);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const double bytes = static_cast<double>(std::filesystem::file_size(path));
            const double gridBytes = static_cast<double>(data.m_cellCount) * sizeof(FieldCell);
            const double peak = PeakResidentBytes();
            const double plain = PlainWriteSeconds(path + ".plain", static_cast<uint64_t>(bytes));
            std::printf("%-8s %-5s %7.1f MB %7.3f s %6.2f GB/s  peak %6.1f MB = %.2f x grid  plain %6.2f GB/s\n",
                        grid, format, bytes / 1e6, s, bytes / s / 1e9, peak / 1e6, peak / gridBytes,
                        bytes / plain / 1e9);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s %s: %s\n", grid, format, e.what());
            code = 1;
        }
        std::fflush(stdout);
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int BenchGrid(const char* name, int nx, int ny, int nz, const std::string& folder, const Options& o)
{
    CAParam param;
    FormatLayerTexts(param);
    param.m_xCells = nx;
    param.m_yCells = ny;
    param.m_zCells = nz;
    bench::PrintMessages messages;
    if (!Validate(param, messages))
        return 1;
    param.m_stepCount = 1000;
    param.m_computingTime = "1 min 2.345 s";
    CAData data;
    data.m_param = &param;
    if (!data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells)) {
        std::fprintf(stderr, "%s: no memory for the grid\n", name);
        return 1;
    }
    bench::FillField(data, param);
    data.m_valid = true;
    std::printf("%s: %d x %d x %d cells, grid %.1f MB\n", name, nx, ny, nz,
                static_cast<double>(data.m_cellCount) * sizeof(FieldCell) / 1e6);
    int failures = 0;
    for (int r = 0; r < o.repeat; ++r)
        for (const char* format : {"hdf5", "vti"}) {
            if (!o.format.empty() && o.format != format)
                continue;
            const std::string path = folder + "/bench." + (std::strcmp(format, "hdf5") == 0 ? "h5" : "vti");
            failures += ExportInChild(name, format, path, param, data, o);
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            std::filesystem::remove(XdmfPathOf(path), ignored);
        }
    return failures ? 1 : 0;
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--largest")
            o.largest = true;
        else if (arg == "--only-largest")
            o.largest = o.onlyLargest = true;
        else if (arg == "--format" && a + 1 < argc && (std::strcmp(argv[a + 1], "hdf5") == 0 ||
                                                       std::strcmp(argv[a + 1], "vti") == 0))
            o.format = argv[++a];
        else if (arg == "--repeat" && a + 1 < argc)
            o.repeat = std::max(1, std::atoi(argv[++a]));
        else if (arg == "--threads" && a + 1 < argc)
            o.threads = std::max(0, std::atoi(argv[++a]));
        else if (arg == "--dir" && a + 1 < argc)
            o.dir = argv[++a];
        else {
            std::fprintf(stderr, "usage: bench_export [--largest | --only-largest] [--format hdf5|vti] [--repeat N] "
                                 "[--threads N] [--dir FOLDER]\n");
            return 2;
        }
    }
    try {
        const std::string base = o.dir.empty() ? std::filesystem::temp_directory_path().string() : o.dir;
        std::string folder = base + "/tm_bench_export_XXXXXX";
        if (!::mkdtemp(folder.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        bench::FolderGuard guard{folder};
        double load[3] = {0, 0, 0};
        if (getloadavg(load, 3) == 3)
            std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
        int failures = o.onlyLargest ? 0 : BenchGrid("default", 201, 201, 101, folder, o);
        if (o.largest)
            failures += BenchGrid("largest", 401, 401, 201, folder, o);
        if (getloadavg(load, 3) == 3)
            std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
        return failures ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_export: %s\n", e.what());
        return 1;
    }
}
