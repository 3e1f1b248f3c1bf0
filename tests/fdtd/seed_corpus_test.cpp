// The fuzz seed corpus: every seed that should load does, every near-miss is
// refused as a malformed file, and the seeds kept in fuzz/corpus are exactly
// what the generator makes (regenerate with `write_seed_corpus fuzz/corpus`).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "platform/archive.h"
#include "seed_corpus.h"

namespace fs = std::filesystem;

namespace {
TEST(SeedCorpus, ValidSeedsLoadAndNearMissesAreRefused)
{
    // A valid seed may or may not leave m_valid set after loading; both flags must end up true, so
    // the corpus cannot lose either kind unnoticed.
    bool withGrid = false, withoutGrid = false;
    for (const Seed& seed : SeedCorpus()) {
        SCOPED_TRACE(seed.name);
        CAParam param;
        CAData data;
        data.m_param = &param;
        MemorySource source(seed.bytes.data(), seed.bytes.size());
        if (seed.loads) {
            ASSERT_NO_THROW(ReadCaseFile(source, param, data));
            (data.m_valid ? withGrid : withoutGrid) = true;
            // rfind from position 0 can match only at the start, so this is a prefix test:
            // "valid-x" gives 0, "x-valid-" gives npos.
            EXPECT_EQ(seed.name.rfind("valid-", 0), 0u);
        } else {
            EXPECT_THROW(ReadCaseFile(source, param, data), ArchiveError);
            // A refused file must not leave a grid allocated, even when the error comes late in
            // the read.
            EXPECT_EQ(data.m_grid, nullptr);
            EXPECT_EQ(seed.name.rfind("bad-", 0), 0u);
        }
    }
    EXPECT_TRUE(withGrid);
    EXPECT_TRUE(withoutGrid);
}

TEST(SeedCorpus, KeptSeedsMatchTheGenerator)
{
    std::set<std::string> expected;
    for (const Seed& seed : SeedCorpus()) {
        // Large seeds are not expected on disk; a kept copy of one would fail the set comparison
        // below.
        if (seed.bytes.size() >= kLargeSeedBytes)
            continue;
        expected.insert(seed.name);
        const fs::path path = fs::path(TALLOWMERE_SEED_CORPUS_DIR) / seed.name;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path << " is missing";
        const std::string kept(std::istreambuf_iterator<char>(in), {});
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
        EXPECT_TRUE(kept == seed.bytes) << path << " differs from the generated seed";
    }
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(TALLOWMERE_SEED_CORPUS_DIR))
        found.insert(entry.path().filename().string());
    // Catches leftovers the loop cannot see: any extra directory entry fails here.
    EXPECT_EQ(found, expected);
}
} // namespace
