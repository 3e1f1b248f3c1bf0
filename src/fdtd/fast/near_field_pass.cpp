/*
 * Recomputes boundary values of E or H in place, each from four values of its own component array
 * and the weights in its table entry. Apply shares the table out by entry position, ApplyPlanes by
 * the node plane of the target; both narrow a run to an index range and leave the arithmetic to
 * ApplyRange. With a null table both return at once.
 */
#include "fdtd/fast/near_field_pass.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "fdtd/near_field.h"

FastNearField::FastNearField(const FastFields& fields, std::shared_ptr<const NearFieldTable> table)
    : m_f(fields), m_table(std::move(table))
{
}

void FastNearField::ApplyRange(bool magnetic, const NearFieldRun& run, int64_t begin, int64_t end) const
{
    float* const electric[3] = {m_f.ex, m_f.ey, m_f.ez};
    float* const magneticField[3] = {m_f.hx, m_f.hy, m_f.hz};
    float* f = (magnetic ? magneticField : electric)[run.component];
    const NearFieldEntry* entries = (magnetic ? m_table->h : m_table->e).entries.data();
    const int64_t d1 = run.d1, d2 = run.d2;
    // Does nothing when begin is at or past end, as happens when a run lies outside the share
    // Apply computed.
    for (int64_t n = begin; n < end; ++n) {
        const NearFieldEntry& e = entries[n];
        const float* p = f + e.base;
        f[e.target] = NearField(e.w, p[0], p[d2], p[d1], p[d1 + d2]);
    }
}

void FastNearField::Apply(bool magnetic, int slice, int count) const
{
    if (!m_table || count < 1)
        return;
    const NearFieldValues& v = magnetic ? m_table->h : m_table->e;
    const int64_t total = static_cast<int64_t>(v.entries.size());
    // One slice's hi is the next one's lo, so no entry is missed or done twice: 10 entries in 3
    // slices give [0, 3), [3, 6) and [6, 10).
    const int64_t lo = total * slice / count, hi = total * (slice + 1) / count;
    for (const NearFieldRun& run : v.runs)
        ApplyRange(magnetic, run, std::max(run.begin, lo), std::min(run.end, hi));
}

void FastNearField::ApplyPlanes(bool magnetic, int lo, int hi, int64_t sx) const
{
    if (!m_table || lo > hi)
        return;
    const NearFieldValues& v = magnetic ? m_table->h : m_table->e;
    const NearFieldEntry* entries = v.entries.data();
    const int64_t from = lo * sx, to = (hi + 1) * sx; // the planes' node range
    for (const NearFieldRun& run : v.runs) {
        const NearFieldEntry* first = entries + run.begin;
        const NearFieldEntry* last = entries + run.end;
        // The empty test must come first, since last[-1] would otherwise read outside the run.
        if (first == last || last[-1].target < from || first->target >= to)
            continue;
        const NearFieldEntry* b =
            std::partition_point(first, last, [from](const NearFieldEntry& e) { return e.target < from; });
        const NearFieldEntry* e =
            std::partition_point(b, last, [to](const NearFieldEntry& x) { return x.target < to; });
        ApplyRange(magnetic, run, b - entries, e - entries);
    }
}
