// The case record and the field-accuracy choice: a standard case writes the
// record it always had; a case computed to the map's edge writes the next
// revision, which adds the choice at the end; records of every other
// revision word read as the standard record always did.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "case/aparam.h"
#include "case/case_record_support.h"
#include "case/layer_text.h"
#include "platform/archive.h"
#include "platform/memory_stream.h"
#include "support/small_case.h"

using namespace case_record;

namespace {
// The small case with a run's values, so that the record is not all defaults.
CAParam StoredCase(int32_t fieldAccuracy)
{
    CAParam p = small_case::Inputs();
    p.m_inclination = 30;
    p.m_fieldAccuracy = fieldAccuracy;
    FormatLayerTexts(p);
    p = small_case::Validated(p);
    p.m_stepCount = 372;
    p.m_computingTime = "0' 1.234\"";
    return p;
}


void ExpectSameInputs(const CAParam& a, const CAParam& b)
{
    EXPECT_EQ(a.m_stepCount, b.m_stepCount);
    EXPECT_EQ(a.m_computingTime, b.m_computingTime);
    EXPECT_EQ(a.m_xCells, b.m_xCells);
    EXPECT_EQ(a.m_zCells, b.m_zCells);
    EXPECT_EQ(a.m_inclination, b.m_inclination);
    EXPECT_EQ(a.m_burialDepth, b.m_burialDepth);
    EXPECT_EQ(a.m_antennaChoice, b.m_antennaChoice);
    EXPECT_EQ(a.m_surfaceHeight, b.m_surfaceHeight);
    for (int n = 0; n < kLayerCount; ++n) {
        EXPECT_EQ(a.m_layers[n].m_depth, b.m_layers[n].m_depth) << n;
        EXPECT_EQ(a.m_layers[n].m_sigmaText, b.m_layers[n].m_sigmaText) << n;
    }
}
} // namespace

TEST(CaseRecordAccuracy, StandardCaseWritesRevisionZeroAndNothingMore)
{
    const std::string standard = Record(StoredCase(0));
    EXPECT_EQ(standard.substr(0, 4), Int32(0));
    // The last member of the record is the surface height.
    EXPECT_EQ(standard.substr(standard.size() - 4), Int32(StoredCase(0).m_surfaceHeight));
}

TEST(CaseRecordAccuracy, AccurateCaseIsTheStandardRecordAsRevisionOneWithTheChoiceAppended)
{
    const std::string standard = Record(StoredCase(0));
    const std::string accurate = Record(StoredCase(1));
    EXPECT_EQ(accurate, WithRevision(standard, 1) + Int32(1));
}

TEST(CaseRecordAccuracy, AccurateCaseRoundTrips)
{
    const CAParam stored = StoredCase(1);
    CAParam loaded;
    ASSERT_TRUE(Load(Record(stored), loaded));
    EXPECT_EQ(loaded.m_fieldAccuracy, 1);
    EXPECT_EQ(loaded.m_revision, 1);
    ExpectSameInputs(loaded, stored);
    // And writes the same bytes again.
    EXPECT_EQ(Record(loaded), Record(stored));
}

TEST(CaseRecordAccuracy, RecordsOfEveryOtherRevisionReadAsStandard)
{
    const CAParam stored = StoredCase(0);
    const std::string standard = Record(stored);
    // Revision 0 as every earlier file has it, and words no program wrote:
    // they were read as revision 0 before the choice existed, and still are.
    // (Revision 2 holds the field-map choice: case_record_field_map_test.)
    for (int32_t revision : {0, 3, 7, -1, INT32_MAX}) {
        SCOPED_TRACE(revision);
        CAParam loaded;
        loaded.m_fieldAccuracy = 1; // what the case held before the load
        ASSERT_TRUE(Load(WithRevision(standard, revision), loaded));
        EXPECT_EQ(loaded.m_fieldAccuracy, 0);
        EXPECT_EQ(loaded.m_revision, revision);
        ExpectSameInputs(loaded, stored);
    }
}

TEST(CaseRecordAccuracy, StoredChoiceIsReadAsItStands)
{
    // Validation, not the reader, refuses a value that is no choice.
    const std::string record = WithRevision(Record(StoredCase(0)), 1) + Int32(5);
    CAParam loaded;
    ASSERT_TRUE(Load(record, loaded));
    EXPECT_EQ(loaded.m_fieldAccuracy, 5);
    EXPECT_EQ(Record(loaded), record);
}

TEST(CaseRecordAccuracy, CutAccurateRecordLeavesTheCaseAsItWas)
{
    const std::string accurate = Record(StoredCase(1));
    for (size_t cut : {accurate.size() - 1, accurate.size() - 4}) {
        SCOPED_TRACE(cut);
        CAParam target = small_case::Param();
        target.m_inclination = 60;
        ASSERT_FALSE(Load(accurate.substr(0, cut), target));
        EXPECT_EQ(target.m_fieldAccuracy, 0);
        EXPECT_EQ(target.m_inclination, 60);
        EXPECT_EQ(target.m_stepCount, 0);
    }
}
