#pragma once
// Export of a computed field for other tools: an HDF5 file with an XDMF
// sidecar, or a VTK XML image file. A file is written whole or not at all:
// every output goes to a temporary in its folder and is renamed into place
// only when complete.
#include <stdexcept>
#include <string>
#include <vector>

class CAParam;
class CAData;

struct FieldExportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How an export streams its arrays: slab after slab of whole planes, each
// filled by several threads while the one before is written.
struct ExportSlabs {
    size_t slabBytes = size_t{8} << 20; // the most a slab holds (one plane at least)
    int threads = 0;                    // filling threads; 0: as many as are worth it here
    // Where the large arrays are filled straight into the file's own pages
    // (elsewhere slabs are filled in memory and written): on a file system
    // that keeps its files in memory, where the disk does not bound the
    // pace; on any that allows it; never.
    enum class InPages { InMemory, WhereAllowed, Never };
    InPages inPages = InPages::InMemory;
};

// One case input stored with the field, under its command-line name.
struct ExportAttribute {
    std::string name;
    std::string text;     // the value as the command line prints it
    bool isText = false;  // stored as a string even when it reads as a number
    std::string unit;
};

// HDF5: the datasets ex ey ez hx hy hz (float32, shape (nx+1, ny+1, nz+1)
// in the store's index order), htot (|H| at the nodes), x y z (node
// coordinates in metres), points (x, y, z of every node, one row each, for
// the sidecar's geometry), the
// case inputs, layer boundaries and run facts as attributes of the root.
// The XDMF sidecar at `xdmfPath` names the HDF5 file by its last part.
void WriteFieldHdf5(const std::string& h5Path, const std::string& xdmfPath, const CAParam& param,
                    const CAData& data, const std::vector<ExportAttribute>& inputs, const ExportSlabs& slabs = {});

// VTK XML image data (.vti): the same seven arrays as point data with raw
// appended binary, the case's numeric inputs and layer tops as field data.
void WriteFieldVti(const std::string& path, const CAParam& param, const CAData& data,
                   const std::vector<ExportAttribute>& inputs, const ExportSlabs& slabs = {});

// The sidecar path of an HDF5 output: its extension replaced by ".xdmf"
// (appended when it has none).
std::string XdmfPathOf(const std::string& h5Path);
