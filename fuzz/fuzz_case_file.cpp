// Fuzz target for the case file loader. Besides surviving any input, every
// input that loads must save, load again to the same stored fields and cells,
// and save again to the same bytes; a refused input must leave the target
// case and grid as they were.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "platform/archive.h"

namespace {
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_case_file: %s\n", what);
    std::abort();
}

template <typename T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameLayer(const CLayer& a, const CLayer& b)
{
    return a.m_name == b.m_name && a.m_depth == b.m_depth && a.m_cells == b.m_cells &&
           a.m_muText == b.m_muText && SameBits(a.m_muR, b.m_muR) && SameBits(a.m_mu, b.m_mu) &&
           a.m_epsText == b.m_epsText && SameBits(a.m_epsR, b.m_epsR) &&
           SameBits(a.m_eps, b.m_eps) && a.m_sigmaText == b.m_sigmaText &&
           SameBits(a.m_sigma, b.m_sigma) && SameBits(a.m_sigmaM, b.m_sigmaM) &&
           a.m_colour == b.m_colour && a.m_topCell == b.m_topCell &&
           a.m_topHeight == b.m_topHeight;
}

// The stored fields, and those that loading must leave alone. The revision
// words are compared apart: they are read as they stand and written as 0
// (1 for a case record with a field-accuracy choice).
bool SameCase(const CAParam& a, const CAParam& b)
{
    for (int n = 0; n < kLayerCount; ++n)
        if (!SameLayer(a.m_layers[n], b.m_layers[n]))
            return false;
    return a.m_fileName == b.m_fileName && a.m_stepCount == b.m_stepCount &&
           a.m_computingTime == b.m_computingTime && a.m_cellSizeCm == b.m_cellSizeCm &&
           SameBits(a.m_cellSize, b.m_cellSize) && a.m_xCells == b.m_xCells &&
           a.m_yCells == b.m_yCells && a.m_zCells == b.m_zCells &&
           a.m_burialDepth == b.m_burialDepth && a.m_inclination == b.m_inclination &&
           SameBits(a.m_inclinationRad, b.m_inclinationRad) && a.m_dipoleX == b.m_dipoleX &&
           a.m_dipoleY == b.m_dipoleY && a.m_dipoleZ == b.m_dipoleZ &&
           a.m_viewPlane == b.m_viewPlane && a.m_searchElevation == b.m_searchElevation &&
           a.m_profileMode == b.m_profileMode && a.m_antennaChoice == b.m_antennaChoice &&
           a.m_fieldAccuracy == b.m_fieldAccuracy &&
           a.m_snowDepth == b.m_snowDepth && a.m_surfaceHeight == b.m_surfaceHeight &&
           a.m_searchPlaneZ == b.m_searchPlaneZ &&
           a.m_searchPlaneHeight == b.m_searchPlaneHeight &&
           a.m_modelHeight == b.m_modelHeight && a.m_noSearchXY == b.m_noSearchXY &&
           a.m_noSearchYZ == b.m_noSearchYZ && a.m_affinityMask == b.m_affinityMask &&
           a.m_processorCount == b.m_processorCount && a.m_useWorkers == b.m_useWorkers;
}

bool SameGrid(const CAData& a, const CAData& b)
{
    if (a.m_valid != b.m_valid || a.m_cellCount != b.m_cellCount || a.m_strideX != b.m_strideX ||
        a.m_strideY != b.m_strideY || (a.m_grid == nullptr) != (b.m_grid == nullptr))
        return false;
    // Without a field the cells are not stored: comparing the untouched zero
    // pages would only cost time.
    if (!a.m_grid || !a.m_valid)
        return true;
    return std::memcmp(a.m_grid, b.m_grid, static_cast<size_t>(a.m_cellCount) * sizeof(FieldCell)) ==
           0;
}

bool Load(const void* bytes, size_t size, CAParam& param, CAData& data)
{
    MemorySource source(bytes, size);
    try {
        ReadCaseFile(source, param, data);
        return true;
    } catch (const ArchiveError&) {
    } catch (const FileError&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

std::string Save(CAParam& param, CAData& data)
{
    MemorySink sink;
    try {
        WriteCaseFile(sink, param, data);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_case_file: save failed: %s\n", e.what());
        Fail("a loaded case could not be saved");
    }
    return sink.m_bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    CAParam param;
    param.m_searchPlaneZ = 7; // not stored: must survive the load
    CAData data;
    data.m_param = &param;
    const CAParam before = param;
    if (!Load(bytes, size, param, data)) {
        if (!SameCase(param, before) || data.m_grid || data.m_valid || data.m_param != &param)
            Fail("a refused file changed the case or the grid");
        return 0;
    }
    if (param.m_searchPlaneZ != 7 || data.m_param != &param || !data.m_grid)
        Fail("the load lost a field it does not store");

    const std::string first = Save(param, data);
    CAParam again;
    again.m_searchPlaneZ = 7;
    CAData grid;
    grid.m_param = &again;
    if (!Load(first.data(), first.size(), again, grid))
        Fail("a saved case could not be loaded again");
    if (!SameCase(param, again))
        Fail("the case changed on its way through a save");
    if (!SameGrid(data, grid))
        Fail("the grid changed on its way through a save");
    // A case with a field-accuracy choice other than the standard one is
    // stored as revision 1, every other case as revision 0.
    if (again.m_revision != (again.m_fieldAccuracy != 0 ? 1 : 0) || grid.m_revision != 0)
        Fail("a saved record does not carry the revision of its case");
    for (const CLayer& layer : again.m_layers)
        if (layer.m_revision != 0)
            Fail("a saved layer record does not carry revision 0");
    if (Save(again, grid) != first)
        Fail("a second save wrote other bytes");
    return 0;
}
