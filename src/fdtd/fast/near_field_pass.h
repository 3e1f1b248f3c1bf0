#pragma once
// The near-field boundary of the fast path, once every value it reads is
// final (after the whole E, or H, pass of a step). No face value reads
// another (near_field_table.h), so any share-out over the slices gives the
// reference's cells: by place in the table (equal counts each, a pass of its
// own), or by the node plane a value lies in (each slice its own planes, at
// the start of the next pass). Every run of the table lists its values in
// increasing plane, so a slice's values are a range in each run.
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
    // The face values of E (or H) at node planes lo … hi (x stride sx).
    void ApplyPlanes(bool magnetic, int lo, int hi, int64_t sx) const;

private:
    void ApplyRange(bool magnetic, const NearFieldRun& run, int64_t begin, int64_t end) const;

    const FastFields& m_f;
    std::shared_ptr<const NearFieldTable> m_table;
};
