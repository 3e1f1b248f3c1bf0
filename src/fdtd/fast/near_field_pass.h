#pragma once
// The near-field boundary of the fast path: a pass of its own after the E
// (or H) pass of a step, when every value it reads is final. No face value
// reads another (near_field_table.h), so the values are shared out over the
// slices by their place in the table, equal counts each, whatever planes
// the slices hold: the cells are the reference's for any split.
#include <memory>

#include "fdtd/fast/fields.h"
#include "fdtd/near_field_table.h"

class FastNearField {
public:
    // `table` may be null (a standard run: nothing to do).
    FastNearField(const FastFields& fields, std::shared_ptr<const NearFieldTable> table);

    const NearFieldTable* Table() const { return m_table.get(); }
    // Part `slice` of `count` of the face values of E (or H).
    void Apply(bool magnetic, int slice, int count) const;

private:
    const FastFields& m_f;
    std::shared_ptr<const NearFieldTable> m_table;
};
