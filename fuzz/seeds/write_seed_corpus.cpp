// Writes the seed corpus of the case file fuzz target into a folder:
//   write_seed_corpus FOLDER          the small seeds (those kept in fuzz/corpus)
//   write_seed_corpus --all FOLDER    also the large ones, for a fuzzing run
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/archive.h"
#include "seed_corpus.h"

int main(int argc, char** argv)
{
    const bool all = argc == 3 && std::strcmp(argv[1], "--all") == 0;
    if (argc != 2 && !all) {
        std::fprintf(stderr, "usage: write_seed_corpus [--all] FOLDER\n");
        return 2;
    }
    const std::string folder = argv[argc - 1];
    int written = 0;
    for (const Seed& seed : SeedCorpus()) {
        if (!all && seed.bytes.size() >= kLargeSeedBytes)
            continue;
        const std::string path = folder + "/" + seed.name;
        File file;
        if (!file.Open(path, File::Mode::Write)) {
            std::perror(path.c_str());
            return 3;
        }
        try {
            file.Write(seed.bytes.data(), seed.bytes.size());
            file.Close();
        } catch (const FileError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 3;
        }
        ++written;
    }
    std::fprintf(stderr, "%d seeds written to %s\n", written, folder.c_str());
    return 0;
}
