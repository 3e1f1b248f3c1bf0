// The profiles of the side planes and the single-cell sample, on small
// hand-made fields.
#include <gtest/gtest.h>

#include <cmath>

#include "fdtd/store/adata.h"
#include "view/curve_wnd.h"
#include "view/resources.h"
#include "view_test_support.h"

namespace {

// A created view over a validated 41 x 41 x 21 case whose grid holds a
// field (all zero until a test writes cells).
class ProfileSampling : public testing::Test {
protected:
    void SetUp() override
    {
        param = view_test::SmallCase();
        res.InitialiseForDialog();
        wnd.m_res = &res;
        wnd.m_param = &param;
        wnd.m_data = &data;
        wnd.m_messages = &messages;
        wnd.m_host = &host;
        wnd.OnCreate(view_test::ClientRect96());
        wnd.OnCaseValidated();
        data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
        data.m_valid = true;
    }

    // Along the profile line of `plane` (k = 16, through the dipole's
    // column) the along-line component is p at point p; the other
    // horizontal component is 1 at the cell and 3 at its neighbour (mean 2);
    // Hz is -2 and -4 (mean -3).
    void FillLine(int plane)
    {
        const int k = param.m_searchPlaneZ;
        for (int p = 0; p <= param.m_xCells; ++p) {
            if (plane == kPlaneXZ) {
                const int j = param.m_dipoleY;
                data.Cell(p, j, k).hx = float(p);
                data.Cell(p, j, k).hy = 1;
                data.Cell(p, j + 1, k).hy = 3;
                data.Cell(p, j, k).hz = -2;
                data.Cell(p, j, k + 1).hz = -4;
            } else {
                const int i = param.m_dipoleX;
                data.Cell(i, p, k).hy = float(p);
                data.Cell(i, p, k).hx = 1;
                data.Cell(i + 1, p, k).hx = 3;
                data.Cell(i, p, k).hz = -2;
                data.Cell(i, p, k + 1).hz = -4;
            }
        }
    }

    void Mark(int plane, double v)
    {
        for (CurveData& c : wnd.m_profile[plane]) {
            c.value[0] = v;
            c.offset[0] = 7;
        }
    }

    CAParam param;
    CResources res;
    CAData data;
    RecordingMessages messages;
    view_test::RecordingHost host;
    CCurveWnd wnd;
};

class ProfileOfPlane : public ProfileSampling, public testing::WithParamInterface<int> {};

TEST_P(ProfileOfPlane, AveragesToCellCentresAndScalesToTheGraph)
{
    const int plane = GetParam();
    const int other = plane == kPlaneXZ ? kPlaneYZ : kPlaneXZ;
    FillLine(plane);
    wnd.ResetProfiles();
    Mark(other, 99.0);
    wnd.ComputeProfile(plane);

    EXPECT_EQ(wnd.m_curProfile, &wnd.m_layout[plane].profile);
    EXPECT_EQ(wnd.m_curMap, &wnd.m_layout[plane].map);
    const CurveData* c = wnd.m_profile[plane];
    const int along = plane == kPlaneXZ ? kCompHx : kCompHy;
    const int across = plane == kPlaneXZ ? kCompHy : kCompHx;
    for (int comp = 0; comp < kProfileComponents; ++comp) {
        EXPECT_TRUE(c[comp].shown);
        EXPECT_EQ(c[comp].count, 41);
    }
    EXPECT_DOUBLE_EQ(c[along].value[0], 0.5);
    // The last point averages with the cell beyond the case's last cell.
    EXPECT_DOUBLE_EQ(c[along].value[40], 40.5);
    EXPECT_DOUBLE_EQ(c[across].value[17], 2.0);
    EXPECT_DOUBLE_EQ(c[kCompHz].value[3], -3.0);
    EXPECT_DOUBLE_EQ(c[kCompHtot].value[40], std::sqrt(40.5 * 40.5 + 4 + 9));

    // Htot peaks at the last point and reaches the graph height (232 px);
    // the signed components keep their sign.
    EXPECT_EQ(c[kCompHtot].offset[40], 232);
    EXPECT_EQ(c[along].offset[0], 3);     // 0.5 / 40.66 * 232 = 2.85
    EXPECT_EQ(c[kCompHz].offset[0], -17); // -3 / 40.66 * 232 = -17.12
    EXPECT_EQ(c[across].offset[0], 11);   // 2 / 40.66 * 232 = 11.41

    // The other plane's curves keep what they held.
    EXPECT_DOUBLE_EQ(wnd.m_profile[other][kCompHtot].value[0], 99.0);
}

TEST_P(ProfileOfPlane, TwoAntennasLeaveHzOutOfTheTotalOnly)
{
    const int plane = GetParam();
    FillLine(plane);
    param.m_antennaChoice = 1;
    wnd.ResetProfiles();
    wnd.ComputeProfile(plane);
    const CurveData* c = wnd.m_profile[plane];
    for (int p : {0, 20, 40}) {
        const double hAlong = p + 0.5;
        EXPECT_DOUBLE_EQ(c[kCompHtot].value[p], std::sqrt(hAlong * hAlong + 4));
        EXPECT_DOUBLE_EQ(c[kCompHz].value[p], -3.0);
    }
    EXPECT_EQ(c[kCompHtot].offset[0], 12); // 2.06 / 40.55 * 232 = 11.79
}

INSTANTIATE_TEST_SUITE_P(SidePlanes, ProfileOfPlane, testing::Values(int(kPlaneXZ), int(kPlaneYZ)));

TEST_F(ProfileSampling, ALineWithoutFieldGetsOffsetsZero)
{
    wnd.ResetProfiles();
    Mark(kPlaneXZ, 5.0);
    wnd.ComputeProfile(kPlaneXZ);
    for (const CurveData& c : wnd.m_profile[kPlaneXZ]) {
        EXPECT_TRUE(c.shown);
        EXPECT_EQ(c.value[0], 0.0);
        EXPECT_EQ(c.offset[0], 0);
    }
}

// Every way of having no data for the case leaves the curves untouched.
TEST_F(ProfileSampling, NoDataForTheCaseReadsNoCellsAndChangesNothing)
{
    FillLine(kPlaneXZ);
    struct Spoil {
        const char* what;
        void (*apply)(CAParam&, CAData&);
    };
    const Spoil spoils[] = {
        {"no grid", [](CAParam&, CAData& d) { d.FreeGrid(); }},
        {"field not complete", [](CAParam&, CAData& d) { d.m_valid = false; }},
        {"x cells taken without validating", [](CAParam& p, CAData&) { p.m_xCells = 401; }},
        {"z cells taken without validating", [](CAParam& p, CAData&) { p.m_zCells = 23; }},
        {"search level outside the grid", [](CAParam& p, CAData&) { p.m_searchPlaneZ = 21; }},
        {"line outside the grid", [](CAParam& p, CAData&) { p.m_dipoleY = 41; }},
    };
    for (const Spoil& s : spoils) {
        SCOPED_TRACE(s.what);
        SetUp();
        FillLine(kPlaneXZ);
        s.apply(param, data);
        Mark(kPlaneXZ, 42.0);
        wnd.ComputeProfile(kPlaneXZ);
        for (const CurveData& c : wnd.m_profile[kPlaneXZ]) {
            EXPECT_FALSE(c.shown);
            EXPECT_EQ(c.value[0], 42.0);
            EXPECT_EQ(c.offset[0], 7);
        }
    }
}

TEST_F(ProfileSampling, OnlyTheSidePlanesHaveProfiles)
{
    FillLine(kPlaneXZ);
    Mark(kPlaneXZ, 1.0);
    Mark(kPlaneYZ, 1.0);
    for (int plane : {-1, int(kPlaneXY), 3}) {
        wnd.ComputeProfile(plane);
        for (int row : {kPlaneXZ, kPlaneYZ})
            for (const CurveData& c : wnd.m_profile[row]) {
                EXPECT_FALSE(c.shown);
                EXPECT_EQ(c.value[0], 1.0);
            }
    }
}

TEST_F(ProfileSampling, CellSampleIsTheStoredFieldWithAllThreeComponents)
{
    data.Cell(3, 4, 5) = FieldCell{9, 9, 9, 3, -4, 12};
    param.m_antennaChoice = 1; // the read-out always includes Hz
    CellSample s;
    ASSERT_TRUE(SampleCell(param, data, 3, 4, 5, s));
    EXPECT_EQ(s.hx, 3.0);
    EXPECT_EQ(s.hy, -4.0);
    EXPECT_EQ(s.hz, 12.0);
    EXPECT_EQ(s.htot, 13.0);

    EXPECT_FALSE(SampleCell(param, data, 41, 0, 0, s)); // beyond the case's cells
    EXPECT_FALSE(SampleCell(param, data, 0, -1, 0, s));
    param.m_zCells = 31;
    EXPECT_FALSE(SampleCell(param, data, 3, 4, 5, s));
}

} // namespace
