#include "fdtd/fast/near_field_pass.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "fdtd/near_field.h"

FastNearField::FastNearField(const FastFields& fields, std::shared_ptr<const NearFieldTable> table)
    : m_f(fields), m_table(std::move(table))
{
}

void FastNearField::Apply(bool magnetic, int slice, int count) const
{
    if (!m_table || count < 1)
        return;
    const NearFieldValues& v = magnetic ? m_table->h : m_table->e;
    const int64_t total = static_cast<int64_t>(v.entries.size());
    const int64_t lo = total * slice / count, hi = total * (slice + 1) / count;
    float* const electric[3] = {m_f.ex, m_f.ey, m_f.ez};
    float* const magneticField[3] = {m_f.hx, m_f.hy, m_f.hz};
    const NearFieldEntry* entries = v.entries.data();
    for (const NearFieldRun& run : v.runs) {
        const int64_t begin = std::max(run.begin, lo), end = std::min(run.end, hi);
        float* f = (magnetic ? magneticField : electric)[run.component];
        const int64_t d1 = run.d1, d2 = run.d2;
        for (int64_t n = begin; n < end; ++n) {
            const NearFieldEntry& e = entries[n];
            const float* p = f + e.base;
            f[e.target] = NearField(e.w, p[0], p[d2], p[d1], p[d1 + d2]);
        }
    }
}
