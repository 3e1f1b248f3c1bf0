#pragma once
// The near-field boundary's formula, shared by the reference and the fast
// path (the table in near_field_table.h): a face value from the four inner
// plane values around the point where the ray from the dipole crosses it,
// the weights with λ^p folded in, summed in single precision in this order.

// Internal linkage, as for mur.h.
namespace {
// B = w0·I(base) + w1·I(base + d2) + w2·I(base + d1) + w3·I(base + d1 + d2).
inline float NearField(const float w[4], float i00, float i01, float i10, float i11)
{
    return ((w[0] * i00 + w[1] * i01) + w[2] * i10) + w[3] * i11;
}
} // namespace
