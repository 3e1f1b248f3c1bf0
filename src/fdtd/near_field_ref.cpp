// The near-field boundary on the reference path: every face value of the
// table from its read on the inner plane. No value reads another face value,
// so the order of the table is as good as any.
#include "case/aparam.h"
#include "fdtd/fdtd.h"
#include "fdtd/near_field.h"
#include "fdtd/near_field_table.h"

namespace {
using Component = float FieldCell::*;
constexpr Component kE[3] = {&FieldCell::ex, &FieldCell::ey, &FieldCell::ez};
constexpr Component kH[3] = {&FieldCell::hx, &FieldCell::hy, &FieldCell::hz};

void ApplyValues(CAData& d, const NearFieldValues& values, const Component* field)
{
    FieldCell* g = d.m_grid;
    for (const NearFieldRun& run : values.runs) {
        const Component f = field[run.component];
        for (int64_t n = run.begin; n < run.end; ++n) {
            const NearFieldEntry& e = values.entries[static_cast<size_t>(n)];
            const FieldCell* p = g + e.base;
            g[e.target].*f = NearField(e.w, p->*f, p[run.d2].*f, p[run.d1].*f, p[run.d1 + run.d2].*f);
        }
    }
}
} // namespace

void CFDTD::ApplyNearFieldE()
{
    if (m_data->m_nearField)
        ApplyValues(*m_data, m_data->m_nearField->e, kE);
}

void CFDTD::ApplyNearFieldH()
{
    if (m_data->m_nearField)
        ApplyValues(*m_data, m_data->m_nearField->h, kH);
}
