// The static dipole field and the angle between two directions.
#include "analysis/static_dipole.h"

#include <cmath>
#include <numbers>

double Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double Length(const Vec3& a)
{
    return std::sqrt(Dot(a, a));
}

// For m = (0, 0, 1) and r = (0, 0, 2), mr is 1.5 and the field is (1.5 * 2 - 1) / 8 = 0.25 along
// z.
Vec3 StaticDipoleField(const Vec3& m, const Vec3& r)
{
    const double r2 = Dot(r, r);
    if (r2 == 0)
        return {};
    const double len = std::sqrt(r2);
    const double r3 = r2 * len;
    const double mr = 3.0 * Dot(m, r) / r2; // 3 (m·r̂) / |r|, times r
    return {(mr * r.x - m.x) / r3, (mr * r.y - m.y) / r3, (mr * r.z - m.z) / r3};
}

double AngleDegrees(const Vec3& a, const Vec3& b)
{
    const Vec3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double s = Length(c), d = Dot(a, b);
    // Parallel vectors also have s = 0, but their d is not zero: atan2 then gives 0, or 180 when
    // they are opposed.
    if (s == 0 && d == 0)
        return 0;
    return std::atan2(s, d) * 180.0 / std::numbers::pi;
}
