#pragma once
// The seed corpus of the case file fuzz target: small files that load, with
// and without a computed field, and near-misses that the loader must refuse
// (cut off, wrong strides, wrong cell count, impossible dimensions).
#include <string>
#include <vector>

struct Seed {
    std::string name;  // file name in the corpus folder
    std::string bytes; // the whole file
    bool loads;        // true: a valid case file; false: must be refused
};

// Every seed, in a fixed order; the same bytes on every call and machine.
std::vector<Seed> SeedCorpus();

// Seeds of at least this size are made when the fuzzer starts, not kept in
// the source tree.
constexpr size_t kLargeSeedBytes = 20 * 1024;
