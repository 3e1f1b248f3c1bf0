#pragma once
// The arrays an export writes, taken from the grid store: each stored
// component on its own, |H| at the lattice nodes and the node coordinates.
#include <cstdint>
#include <string>
#include <vector>

class CAParam;
class CAData;

// The six stored components in cell-record order, then |H|.
enum class FieldArray { Ex, Ey, Ez, Hx, Hy, Hz, Htot };
constexpr int kFieldArrayCount = 7;

struct FieldArrayInfo {
    const char* name;     // dataset / array name
    const char* unit;     // SI unit
    const char* position; // where the value sits, in cell units from node (i, j, k)
};
const FieldArrayInfo& InfoOf(FieldArray a);

// The lattice of a grid store: node counts per axis and the cell edge.
struct Lattice {
    int na = 0, nb = 0, nc = 0; // nx + 1, ny + 1, nz + 1
    double cellSize = 0;        // metres: the whole centimetres of the case / 100
    int64_t Nodes() const { return int64_t{na} * nb * nc; }
};

// The lattice of `data`, after checking that it holds a complete field of
// the case's cell counts. Throws FieldExportError otherwise.
Lattice CheckedLattice(const CAParam& param, const CAData& data);

// One array over every node in the store's own order (k fastest, then j,
// then i), held whole: the reference the slab writers below agree with
// value for value. |H| is the length of the H vector at the node, each component
// averaged over its four staggered positions around the node that lie inside
// the model box.
std::vector<float> ExtractArray(const CAData& data, const Lattice& lattice, FieldArray a);

// The same, reordered for writers whose x index runs fastest (VTK).
std::vector<float> XFastest(const std::vector<float>& values, const Lattice& lattice);

// Slabs of the same arrays for writers that stream them, each filled in
// `parts` shares by several threads (`part` fills its own share):
// - store order: the nodes of the x planes [firstI, firstI + countI), k
//   fastest, countI × nb × nc values;
// - x fastest: the nodes of the z planes [firstK, firstK + countK), i
//   fastest, countK × nb × na values;
// - points: (x, y, z) in metres of the nodes of the x planes [firstI,
//   firstI + countI) in store order, three values a node.
//   The store-order slabs and the points are stored value by value, at
//   any alignment (into a file's pages where the library placed them).
void FillStoreSlab(const CAData& data, const Lattice& lattice, FieldArray a, int firstI, int countI, void* out,
                   int part, int parts);
void FillXFastestSlab(const CAData& data, const Lattice& lattice, FieldArray a, int firstK, int countK, float* out,
                      int part, int parts);
// The same x-fastest slab of every array at once, the cell records read
// once for all of them: `out[a]` receives array a's countK × nb × na values,
// stored one by one (any alignment).
void FillXFastestSlabs(const CAData& data, const Lattice& lattice, int firstK, int countK,
                       unsigned char* const out[kFieldArrayCount], int part, int parts);
void FillPointsSlab(const Lattice& lattice, int firstI, int countI, void* out, int part, int parts);

// Node coordinates in metres along one axis: n values, index × cell edge.
std::vector<double> NodeCoordinates(int n, double cellSize);
