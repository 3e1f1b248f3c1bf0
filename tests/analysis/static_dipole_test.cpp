// The static dipole field and the angle between two directions.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/static_dipole.h"

namespace {

struct FieldCase {
    Vec3 m, r, expected;
};

// On the axis the field is 2m/r³ along m, across it −m/r³; off both, a
// known mix; at the dipole itself nothing.
TEST(StaticDipole, FieldAtKnownPoints)
{
    const FieldCase cases[] = {
        {{1, 0, 0}, {2, 0, 0}, {2.0 / 8, 0, 0}},
        {{1, 0, 0}, {-2, 0, 0}, {2.0 / 8, 0, 0}},
        {{1, 0, 0}, {0, 3, 0}, {-1.0 / 27, 0, 0}},
        {{1, 0, 0}, {0, 0, -1}, {-1, 0, 0}},
        {{0, 0, 1}, {0, 0, 2}, {0, 0, 2.0 / 8}},
        // r = (1, 0, 1): r̂·m = 1/√2, |r|³ = 2√2: (3/2 (1, 0, 1) − (1, 0, 0)) / 2√2
        {{1, 0, 0}, {1, 0, 1}, {0.5 / (2 * std::sqrt(2.0)), 0, 1.5 / (2 * std::sqrt(2.0))}},
        {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const FieldCase& c : cases) {
        const Vec3 h = StaticDipoleField(c.m, c.r);
        EXPECT_NEAR(h.x, c.expected.x, 1e-12) << c.r.x << " " << c.r.y << " " << c.r.z;
        EXPECT_NEAR(h.y, c.expected.y, 1e-12) << c.r.x << " " << c.r.y << " " << c.r.z;
        EXPECT_NEAR(h.z, c.expected.z, 1e-12) << c.r.x << " " << c.r.y << " " << c.r.z;
    }
}

// Each component is homogeneous of degree −3 in r: the relation the near-field
// boundary relies on.
TEST(StaticDipole, HomogeneousOfDegreeMinusThree)
{
    const Vec3 m{0.6, 0, 0.8}, r{1.3, -0.7, 2.1};
    const Vec3 a = StaticDipoleField(m, r), b = StaticDipoleField(m, {2 * r.x, 2 * r.y, 2 * r.z});
    EXPECT_NEAR(b.x * 8, a.x, 1e-14);
    EXPECT_NEAR(b.y * 8, a.y, 1e-14);
    EXPECT_NEAR(b.z * 8, a.z, 1e-14);
}

struct AngleCase {
    Vec3 a, b;
    double degrees;
};

TEST(StaticDipole, AngleDegrees)
{
    const AngleCase cases[] = {
        {{1, 0, 0}, {5, 0, 0}, 0},
        {{1, 0, 0}, {0, 2, 0}, 90},
        {{1, 0, 0}, {-1, 0, 0}, 180},
        {{1, 1, 0}, {1, 0, 0}, 45},
        {{0, 0, 1}, {0, std::sin(1e-6), std::cos(1e-6)}, 1e-6 * 180 / M_PI},
        {{0, 0, 0}, {1, 0, 0}, 0},
    };
    for (const AngleCase& c : cases)
        EXPECT_NEAR(AngleDegrees(c.a, c.b), c.degrees, 1e-12 + c.degrees * 1e-9);
}

} // namespace
