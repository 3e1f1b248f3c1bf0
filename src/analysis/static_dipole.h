#pragma once
// The static field of a magnetic dipole, the truth the computed H is held
// against: at 457 kHz the whole model is quasi-static, so the field at any
// instant is that of the dipole's present moment.

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

double Dot(const Vec3& a, const Vec3& b);
double Length(const Vec3& a);

// (3 (m·r̂) r̂ − m) / |r|³ for the moment m at the offset r from the dipole.
// Zero at r = 0.
Vec3 StaticDipoleField(const Vec3& moment, const Vec3& r);

// Angle between a and b in degrees, 0 … 180; formed from the cross product
// and the dot product, so that small angles keep their digits. 0 when
// either is zero.
double AngleDegrees(const Vec3& a, const Vec3& b);
