// The families of small computed cases, checked against what a family must
// look like: series starts one tick apart on their line, fan starts on the
// ring at their slot's angle, mirror starts the mirror image of a point
// where the partner enters the ring, slot roles as the slot table gives
// them, and the no-paths flags.
#include <cmath>
#include <optional>
#include <string>

#include "search/computed_families.h"

using search_test::ComputedView;
using search_test::SmallComputed;

namespace {

const double kPi = std::acos(-1.0);

Point Round(PointF p)
{
    return {static_cast<int>(std::floor(p.x + 0.5)), static_cast<int>(std::floor(p.y + 0.5))};
}

bool Near(Point a, Point b, int tol)
{
    return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol;
}

// The map point at distance d from c in map direction a (towards the top).
PointF Along(PointF c, double a, double d)
{
    return {c.x + d * std::cos(a), c.y - d * std::sin(a)};
}

// Reflection of p across the line through c at map angle g.
PointF Reflect(PointF p, PointF c, double g)
{
    const double vx = p.x - c.x, vy = c.y - p.y;
    const double dot = vx * std::cos(g) + vy * std::sin(g);
    return {c.x + 2 * dot * std::cos(g) - vx, c.y - (2 * dot * std::sin(g) - vy)};
}

// One plane's family with the starts its series would take.
class Family {
public:
    Family(ComputedView& v, int plane) : m_v(v), m_plane(plane)
    {
        const MapFrame& map = v.layout[plane].map;
        c = map.sourceF;
        radius = map.ringRadius;
        tick = map.hAxis.length / 10.0;
        rect = map.rect;
    }

    const PathRecord& Rec(int slot) const { return m_v.paths[m_plane][slot]; }
    Point Start(int slot) const { return Rec(slot).half[0].points[0]; }
    bool Inside(PointF p) const { return rect.Contains(Round(p)); }

    // Series slots in order and their starts, while the starts are inside
    // the map, at most `max` lines.
    struct Series {
        std::vector<int> slots;
        std::vector<Point> starts;
    };
    Series SeriesOf(int firstSlot, int slotStep, double angle, double spacing, int max) const
    {
        Series s;
        for (int n = 0; n < max; ++n) {
            const PointF p = Along(c, angle, (n + 1) * spacing);
            if (!Inside(p))
                break;
            s.slots.push_back(firstSlot + slotStep * n);
            s.starts.push_back(Round(p));
        }
        return s;
    }

    // Whether `start` mirrors a point of the partner line's path that lies
    // on the ring (within the crossing's tolerance).
    bool MirrorsPartner(Point start, int partner, double mirrorAngle) const
    {
        const PointF image = Reflect({double(start.x), double(start.y)}, c, mirrorAngle);
        const double d = std::hypot(image.x - c.x, image.y - c.y);
        const double tol = 1.5 * m_v.par.mapWidth / m_v.param.m_xCells + 1;
        if (std::abs(d - radius) > tol)
            return false;
        for (const HalfPath& h : Rec(partner).half)
            for (int q = 0; q < h.count; ++q)
                if (Near(h.points[q], Round(image), 1))
                    return true;
        return false;
    }

    PointF c;
    double radius = 0;
    double tick = 0;
    Rect rect;

private:
    ComputedView& m_v;
    int m_plane;
};

double SlotAngle(int idx)
{
    return idx * 2 * kPi / 32;
}

// What every shown record of a family must satisfy.
void ExpectSoundRecords(const ComputedView& v, int plane, const std::string& what)
{
    const Rect rect = v.layout[plane].map.rect;
    for (int slot = 0; slot < kPathSlots; ++slot) {
        const PathRecord& rec = v.paths[plane][slot];
        if (!rec.shown)
            continue;
        EXPECT_TRUE(rect.Contains(rec.half[0].points[0])) << what << " slot " << slot;
        for (int d = 0; d < 2; ++d) {
            const HalfPath& h = rec.half[d];
            EXPECT_EQ(h.plane, plane);
            EXPECT_EQ(h.slot, slot);
            EXPECT_EQ(h.direction, d);
            EXPECT_EQ(h.points[0], rec.half[0].points[0]) << what << " slot " << slot;
            EXPECT_GE(h.count, 0);
            EXPECT_LE(h.count, kMaxPathPoints);
            EXPECT_NE(h.endStatus, TraceStatus::kInside) << what << " slot " << slot;
            // A family's backward half never turns; side planes never do.
            if (plane != 0 || d == 1) {
                EXPECT_EQ(h.turnIndex, 0) << what << " slot " << slot << " half " << d;
            }
            const int tested = std::min(h.count, kMaxPathPoints - 1);
            for (int q = 0; q < tested; ++q)
                ASSERT_TRUE(rect.Contains(h.points[q])) << what << " slot " << slot << " point " << q;
        }
    }
}

int ShownCount(const ComputedView& v, int plane)
{
    int n = 0;
    for (const PathRecord& r : v.paths[plane])
        n += r.shown;
    return n;
}

class FamilyTest : public ::testing::TestWithParam<int> {
protected:
    void TraceAll(ComputedView& v)
    {
        CSearch s = v.Search();
        for (int plane = 0; plane < 3; ++plane)
            s.TraceFieldLines(plane);
    }
};

TEST_P(FamilyTest, YZSeriesMirrorsAndFans)
{
    const int inclination = GetParam();
    ComputedView v(SmallComputed(inclination));
    v.param.m_noSearchYZ = inclination != 0; // must be rewritten
    TraceAll(v);
    if (inclination == 0) {
        EXPECT_TRUE(v.param.m_noSearchYZ);
        EXPECT_EQ(ShownCount(v, 2), 0);
        return;
    }
    EXPECT_FALSE(v.param.m_noSearchYZ);
    ExpectSoundRecords(v, 2, "y-z");
    Family f(v, 2);
    const auto right = f.SeriesOf(0, 1, 0, f.tick, 8);
    const auto left = f.SeriesOf(16, 1, kPi, f.tick, 7);
    ASSERT_GE(right.slots.size(), 2u);
    ASSERT_GE(left.slots.size(), 2u);
    std::vector<std::optional<int>> partner(kPathSlots); // mirror slot -> series slot
    for (size_t n = 0; n < right.slots.size(); ++n) {
        EXPECT_TRUE(f.Rec(right.slots[n]).shown) << "right series line " << n;
        EXPECT_EQ(f.Start(right.slots[n]), right.starts[n]) << "right series line " << n;
        if (n != 0)
            partner[kPathSlots - n] = right.slots[n];
    }
    for (size_t n = 0; n < left.slots.size(); ++n) {
        EXPECT_TRUE(f.Rec(left.slots[n]).shown) << "left series line " << n;
        EXPECT_EQ(f.Start(left.slots[n]), left.starts[n]) << "left series line " << n;
        if (n != 0)
            partner[16 - n] = left.slots[n];
    }
    int fans = 0;
    for (int slot = 0; slot < kPathSlots; ++slot) {
        if (!f.Rec(slot).shown || (slot < 8 && slot < int(right.slots.size())) ||
            (slot >= 16 && slot < 16 + int(left.slots.size())))
            continue;
        if (partner[slot]) {
            EXPECT_TRUE(f.MirrorsPartner(f.Start(slot), *partner[slot], 0)) << "mirror slot " << slot;
        } else {
            EXPECT_EQ(f.Start(slot), Round(Along(f.c, SlotAngle(slot), f.radius))) << "fan slot " << slot;
            ++fans;
        }
    }
    EXPECT_GT(fans, 0);
}

TEST_P(FamilyTest, XZSeriesMirrorsAndFans)
{
    const int inclination = GetParam();
    ComputedView v(SmallComputed(inclination));
    TraceAll(v);
    ExpectSoundRecords(v, 1, "x-z");
    const MapFrame& map = v.layout[1].map;
    const double theta = v.param.m_inclinationRad;
    // Series spacing: a tenth of the perpendicular's run across the map.
    const double length = kPi / 2 - std::atan2(map.height, map.width) > theta
                              ? std::floor(map.vAxis.length / std::cos(theta) + 0.5)
                              : map.hAxis.length;
    // The angles here are exact; the family's are single-precision values,
    // so a start may round to the neighbouring pixel.
    Family f(v, 1);
    const auto upper = f.SeriesOf(8, 1, kPi / 2 + theta, length / 10, 8);
    const auto lower = f.SeriesOf(24, 1, theta - kPi / 2, length / 10, 7);
    ASSERT_GE(upper.slots.size(), 2u);
    ASSERT_GE(lower.slots.size(), 2u);
    std::vector<std::optional<int>> partner(kPathSlots);
    for (size_t n = 0; n < upper.slots.size(); ++n) {
        EXPECT_TRUE(f.Rec(upper.slots[n]).shown) << "upper series line " << n;
        EXPECT_TRUE(Near(f.Start(upper.slots[n]), upper.starts[n], 1)) << "upper series line " << n;
        if (n != 0)
            partner[8 - n] = upper.slots[n];
    }
    for (size_t n = 0; n < lower.slots.size(); ++n) {
        EXPECT_TRUE(f.Rec(lower.slots[n]).shown) << "lower series line " << n;
        EXPECT_TRUE(Near(f.Start(lower.slots[n]), lower.starts[n], 1)) << "lower series line " << n;
        if (n != 0)
            partner[24 - n] = lower.slots[n];
    }
    for (int slot = 0; slot < kPathSlots; ++slot) {
        if (!f.Rec(slot).shown || (slot >= 8 && slot < 8 + int(upper.slots.size())) ||
            (slot >= 24 && slot < 24 + int(lower.slots.size())))
            continue;
        if (partner[slot]) {
            // Mirrored across the line through the dipole perpendicular to its axis.
            EXPECT_TRUE(f.MirrorsPartner(f.Start(slot), *partner[slot], kPi / 2 + theta))
                << "mirror slot " << slot;
        } else {
            EXPECT_TRUE(Near(f.Start(slot), Round(Along(f.c, SlotAngle(slot) + theta, f.radius)), 1))
                << "fan slot " << slot;
        }
    }
}

TEST_P(FamilyTest, XYSeriesAndFansOrRingStarts)
{
    const int inclination = GetParam();
    ComputedView v(SmallComputed(inclination));
    v.param.m_noSearchXY = true; // must be cleared
    TraceAll(v);
    EXPECT_FALSE(v.param.m_noSearchXY);
    ExpectSoundRecords(v, 0, "x-y");
    Family f(v, 0);
    EXPECT_GT(ShownCount(v, 0), 0);
    auto onRing = [&](int slot, int ringSlot) {
        return f.Start(slot) == Round(Along(f.c, SlotAngle(ringSlot), f.radius));
    };
    if (inclination >= 75) {
        // Steep dipole: one ring start per slot, no series.
        for (int slot = 0; slot < kPathSlots; ++slot)
            if (f.Rec(slot).shown) {
                EXPECT_TRUE(onRing(slot, slot)) << "slot " << slot;
            }
        return;
    }
    const auto upper = f.SeriesOf(8, -1, kPi / 2, f.tick, 8);
    const auto lower = f.SeriesOf(24, 1, -kPi / 2, f.tick, 7);
    ASSERT_GE(upper.slots.size(), 2u);
    ASSERT_GE(lower.slots.size(), 2u);
    std::vector<bool> series(kPathSlots);
    for (size_t n = 0; n < upper.slots.size(); ++n) {
        series[upper.slots[n]] = true;
        EXPECT_TRUE(f.Rec(upper.slots[n]).shown);
        EXPECT_EQ(f.Start(upper.slots[n]), upper.starts[n]) << "upper series line " << n;
    }
    for (size_t n = 0; n < lower.slots.size(); ++n) {
        series[lower.slots[n]] = true;
        EXPECT_TRUE(f.Rec(lower.slots[n]).shown);
        EXPECT_EQ(f.Start(lower.slots[n]), lower.starts[n]) << "lower series line " << n;
    }
    for (int slot = 0; slot < kPathSlots; ++slot) {
        if (!f.Rec(slot).shown || series[slot])
            continue;
        // Fans start at their slot's ring angle; slots 9 and 23 may also
        // hold the diagonal starts at 45 and 315 degrees.
        const bool ok = onRing(slot, slot) || (slot == 9 && onRing(9, 4)) || (slot == 23 && onRing(23, 28));
        EXPECT_TRUE(ok) << "fan slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Inclinations, FamilyTest, ::testing::Values(0, 74, 75, 90));

TEST(FamilyFlags, VerticalDipoleOnTheSearchPlaneHasNoXYPaths)
{
    ComputedView v(SmallComputed(90, true));
    ASSERT_EQ(v.param.m_dipoleZ, v.param.m_searchPlaneZ);
    CSearch s = v.Search();
    s.TraceFieldLines(0);
    EXPECT_TRUE(v.param.m_noSearchXY);
    EXPECT_EQ(ShownCount(v, 0), 0);
    s.TraceFieldLines(2);
    EXPECT_FALSE(v.param.m_noSearchYZ);
    EXPECT_GT(ShownCount(v, 2), 0);
}

TEST(FamilyFlags, RetracingHidesTheEarlierFamilyFirst)
{
    // A family drawn for one field and traced again for a grid that no
    // longer holds the case's field leaves nothing shown.
    ComputedView v(SmallComputed(74));
    CSearch s = v.Search();
    s.TraceFieldLines(1);
    ASSERT_GT(ShownCount(v, 1), 0);
    v.param.m_xCells = 43;
    s.TraceFieldLines(1);
    EXPECT_EQ(ShownCount(v, 1), 0);
    EXPECT_EQ(v.curMap, &v.layout[1].map);
    EXPECT_EQ(v.curProfile, &v.layout[1].profile);
}

} // namespace
