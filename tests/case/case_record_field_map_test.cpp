// The case record and the field-map choice: a case without the field map
// writes exactly the record it wrote before the choice existed (revision 0
// or 1); a case with it writes revision 2, revision 1's record with the
// choice appended, and reads back as it was written.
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
CAParam StoredCase(int32_t fieldAccuracy, int32_t fieldMap)
{
    CAParam p = small_case::Inputs();
    p.m_inclination = 30;
    p.m_fieldAccuracy = fieldAccuracy;
    FormatLayerTexts(p);
    p = small_case::Validated(p);
    p.m_fieldMap = fieldMap;
    p.m_stepCount = 372;
    return p;
}

} // namespace

TEST(CaseRecordFieldMap, MapOffWritesTheRecordOfTheAccuracyChoiceAlone)
{
    // The field map off is no part of the record: the bytes are those of
    // the case without the member, revision 0 standard, 1 to the map's edge.
    for (int32_t accuracy : {0, 1}) {
        SCOPED_TRACE(accuracy);
        const std::string record = Record(StoredCase(accuracy, 0));
        EXPECT_EQ(record.substr(0, 4), Int32(accuracy));
        const std::string standard = Record(StoredCase(0, 0));
        EXPECT_EQ(record, accuracy == 0 ? standard : WithRevision(standard, 1) + Int32(1));
    }
}

TEST(CaseRecordFieldMap, MapOnIsRevisionOnesRecordAsRevisionTwoWithTheChoiceAppended)
{
    const std::string standard = Record(StoredCase(0, 0));
    struct Row {
        int32_t accuracy;
    };
    for (const Row row : {Row{0}, Row{1}}) {
        SCOPED_TRACE(row.accuracy);
        EXPECT_EQ(Record(StoredCase(row.accuracy, 1)), WithRevision(standard, 2) + Int32(row.accuracy) + Int32(1));
    }
}

TEST(CaseRecordFieldMap, MapOnRoundTripsWithBothChoices)
{
    for (int32_t accuracy : {0, 1}) {
        SCOPED_TRACE(accuracy);
        const CAParam stored = StoredCase(accuracy, 1);
        CAParam loaded;
        ASSERT_TRUE(Load(Record(stored), loaded));
        EXPECT_EQ(loaded.m_revision, 2);
        EXPECT_EQ(loaded.m_fieldMap, 1);
        EXPECT_EQ(loaded.m_fieldAccuracy, accuracy);
        EXPECT_EQ(loaded.m_surfaceHeight, stored.m_surfaceHeight);
        EXPECT_EQ(loaded.m_stepCount, stored.m_stepCount);
        EXPECT_EQ(Record(loaded), Record(stored));
    }
}

TEST(CaseRecordFieldMap, OlderRevisionsLoadWithTheMapOff)
{
    // Whatever the case held before, a file of revision 0 or 1 has no map.
    for (int32_t accuracy : {0, 1}) {
        SCOPED_TRACE(accuracy);
        CAParam loaded;
        loaded.m_fieldMap = 1;
        ASSERT_TRUE(Load(Record(StoredCase(accuracy, 0)), loaded));
        EXPECT_EQ(loaded.m_fieldMap, 0);
        EXPECT_EQ(loaded.m_fieldAccuracy, accuracy);
    }
}

TEST(CaseRecordFieldMap, RevisionTwoCutBeforeTheChoiceIsRefused)
{
    const std::string record = Record(StoredCase(0, 1));
    CAParam loaded;
    EXPECT_FALSE(Load(record.substr(0, record.size() - 4), loaded));
    EXPECT_EQ(loaded.m_fieldMap, 0);  // a damaged file leaves the case as it was
}
