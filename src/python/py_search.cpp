// Result.search and Result.search_from: the families of a plane and the
// search from a chosen pixel of the x-y map, with the numbers of
// `tallowmere-cli search --json`, and the points in metres too.
#include "python/py_search.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "geometry/path_record.h"
#include "geometry/screen_layout.h"
#include "python/py_bind.h"

namespace py = pybind11;

namespace {
// An int outside 0..kPlaneCount - 1 and a text that names no plane both fall through to the one
// ValueError at the end. A Python bool is an int too, so True reads as plane 1.
int PlaneOf(const py::handle& plane)
{
    if (py::isinstance<py::int_>(plane)) {
        const int n = plane.cast<int>();
        if (n >= 0 && n < kPlaneCount)
            return n;
    } else {
        // Whatever is not an int goes through str(), so None becomes the text "None" and is
        // refused below with the rest. The match is exact: "XY" is not "xy".
        const std::string name = py::str(plane).cast<std::string>();
        const char* names[] = {"xy", "xz", "yz"};
        for (int n = 0; n < kPlaneCount; ++n)
            if (name == names[n])
                return n;
    }
    throw py::value_error("plane takes \"xy\", \"xz\" or \"yz\" (or 0, 1, 2), not " +
                          py::repr(plane).cast<std::string>());
}

// One sense of a search path, with its points in view pixels and in metres.
struct CPyHalf {
    // 0 is the forward sense and 1 the backward one, the same order in which HalvesOf puts the two
    // halves into its tuple.
    int direction = 0;
    int endStatus = 0;
    std::string end;
    int turnIndex = 0;
    int count = 0;
    py::array_t<int32_t> pixels;
    py::array_t<double> metres;
};

// The halves are built once, as Python objects in a tuple, so reading `forward` twice gives the
// same HalfPath and not a new conversion.
struct CPyPath {
    int plane = 0;
    int slot = 0;
    py::tuple halves;
};

// The result of Chosen. When `shown` is false, `sense` is None, `pixels` and `metres` have no
// rows, `length` is 0 and `reached` stays false.
struct CPyChosen {
    bool shown = false;
    py::tuple start;
    py::object sense; // "forward", "backward" or None
    py::tuple halves;
    py::array_t<int32_t> pixels;
    py::array_t<double> metres;
    double length = 0;
    bool reached = false;
    py::array_t<double> distance;
    py::array_t<int32_t> offsets;
};

// A half-path's points; metres in the grid's node coordinates (those of
// Result.x, y, z): the view draws a node's cell around it, so a pixel is
// first read as cells from the map's lower left corner, less half a cell.
CPyHalf HalfOf(const HalfPath& h, const MapFrame& map, const CAParam& param)
{
    CPyHalf out;
    out.direction = h.direction;
    out.endStatus = static_cast<int>(h.endStatus);
    out.end = TraceStatusName(h.endStatus);
    out.turnIndex = h.turnIndex;
    out.count = h.count;
    // The clamp keeps the array shapes from going negative and the loop below within
    // kMaxPathPoints points.
    const int n = h.count < 0 ? 0 : (h.count > kMaxPathPoints ? kMaxPathPoints : h.count);
    out.pixels = py::array_t<int32_t>(std::vector<py::ssize_t>{n, 2});
    out.metres = py::array_t<double>(std::vector<py::ssize_t>{n, 2});
    auto px = out.pixels.mutable_unchecked<2>();
    auto m = out.metres.mutable_unchecked<2>();
    const double cell = param.m_cellSizeCm / 100.0;
    // A map without cells takes 1 pixel per cell, which keeps the divisions below from dividing by
    // zero.
    const double hPerCell = map.hCells > 0 ? map.width / map.hCells : 1;
    const double vPerCell = map.vCells > 0 ? map.height / map.vCells : 1;
    for (int q = 0; q < n; ++q) {
        px(q, 0) = h.points[q].x;
        px(q, 1) = h.points[q].y;
        // With 10 pixels per cell, the origin at x = 50 and cells of 5 cm, pixel 75 is 2.5 cells
        // from the left edge. Less half a cell that is node 2, at 0.10 m.
        m(q, 0) = ((h.points[q].x - map.origin.x) / hPerCell - 0.5) * cell;
        // View pixels count downwards and the grid's vertical axis upwards, so here the point is
        // taken from the origin and not the origin from the point.
        m(q, 1) = ((map.origin.y - h.points[q].y) / vPerCell - 0.5) * cell;
    }
    return out;
}

// The order is a rule others lean on: the `forward` and `backward` properties read items 0 and 1,
// and Chosen indexes this tuple with the same number as the record's halves.
py::tuple HalvesOf(const PathRecord& r, const MapFrame& map, const CAParam& param)
{
    return py::make_tuple(HalfOf(r.half[0], map, param), HalfOf(r.half[1], map, param));
}

// Lays the view out and searches anew on each call; nothing is cached between calls. The points
// are copied into NumPy arrays, so the list outlives the search, which goes when this returns.
py::list Families(const CPyResult& result, const py::object& planeArg)
{
    const int plane = PlaneOf(planeArg);
    const CSearched s = SearchResultOf(result, std::nullopt);
    const MapFrame& map = s.m_search->m_layout[plane].map;
    py::list paths;
    for (int slot = 0; slot < kPathSlots; ++slot) {
        const PathRecord& r = s.m_search->Path(plane, slot);
        // Hidden slots are left out, so a list index is not a slot number: with slots 0 and 3
        // shown, item 1 is slot 3. CPyPath carries the slot for that reason.
        if (r.shown)
            paths.append(CPyPath{plane, slot, HalvesOf(r, map, s.m_param)});
    }
    return paths;
}

// The flags are set by the search in its own copy of the case, so the search must run before they
// are read from s.m_param. The x-z plane has no such flag and gives false.
bool NoPaths(const CPyResult& result, const py::object& planeArg)
{
    const int plane = PlaneOf(planeArg);
    const CSearched s = SearchResultOf(result, std::nullopt);
    return plane == kPlaneXY ? s.m_param.m_noSearchXY : plane == kPlaneYZ ? s.m_param.m_noSearchYZ : false;
}

// Raises through SearchResultOf when the pixel is outside the map, so the code below deals only
// with a search that was made, whether or not it shows a path.
CPyChosen Chosen(const CPyResult& result, int x, int y)
{
    const CSearched s = SearchResultOf(result, Point{x, y});
    const CSearchSimulation& search = *s.m_search;
    const MapFrame& map = search.m_layout[kPlaneXY].map;
    const PathRecord& c = search.m_chosenPath;
    CPyChosen out;
    out.shown = c.shown;
    out.start = py::make_tuple(x, y);
    out.halves = HalvesOf(c, map, s.m_param);
    out.length = c.shown ? search.m_pathLength : 0.0;
    if (c.shown) {
        // The kept sense is read from the point counts: forward if that half has points, else
        // backward. It is worked out only for a shown path.
        const int kept = c.half[0].count > 0 ? 0 : 1;
        out.sense = py::str(kept == 0 ? "forward" : "backward");
        // A reference to the HalfPath inside out.halves, not a copy. The arrays taken from it are
        // shared as well, so `pixels` and the kept half's `pixels` are one NumPy array.
        const CPyHalf& h = out.halves[kept].cast<const CPyHalf&>();
        out.pixels = h.pixels;
        out.metres = h.metres;
        out.reached = c.half[kept].endStatus == TraceStatus::kAtDipole;
    } else {
        out.sense = py::none();
        // No rows but still two columns, so Python code can take pixels[:, 0] without first asking
        // whether a path is shown.
        out.pixels = py::array_t<int32_t>(std::vector<py::ssize_t>{0, 2});
        out.metres = py::array_t<double>(std::vector<py::ssize_t>{0, 2});
    }
    // A hidden curve holds nothing of this search.
    const CurveData& d = search.m_distanceCurve;
    const int n = d.shown ? d.count : 0;
    // Given a pointer and no owner object, pybind11 copies the values, so the array does not
    // depend on the search that is freed on return.
    out.distance = py::array_t<double>(n, d.value);
    out.offsets = py::array_t<int32_t>(n);
    for (int q = 0; q < n; ++q)
        out.offsets.mutable_data()[q] = d.offset[q];
    return out;
}
} // namespace

// The checks that need no search come first, with the GIL held; the layout and the search follow
// without it. The returned object owns its case copy and its search, but the field itself is only
// read, in place, from the result.
CSearched SearchResultOf(const CPyResult& result, std::optional<Point> from)
{
    const CComputedCase& state = *result.m_state;
    const CAParam& p = state.m_param;
    const CAData& data = state.m_data;
    if (!data.m_valid)
        throw py::value_error("the case holds no computed field (compute it with run())");
    // The search gets the case and the field side by side, so the two must agree on the grid
    // before it starts. The message gives both sets of counts.
    if (!CellsMatch(p, data))
        throw py::value_error("the cell counts of the case (" + std::to_string(p.m_xCells) + " x " +
                              std::to_string(p.m_yCells) + " x " + std::to_string(p.m_zCells) +
                              ") are not those of its computed field (" + std::to_string(data.m_nx) + " x " +
                              std::to_string(data.m_ny) + " x " + std::to_string(data.m_nz) + ")");
    CSearched s{p, std::make_unique<CSearchSimulation>()};
    // The outcome leaves the block below in these three variables, and the errors are raised once
    // the GIL is held again. `inside` starts true so that a call without `from` raises nothing
    // about a pixel.
    bool found = false;
    bool inside = true;
    Rect map;
    {
        py::gil_scoped_release released;
        const ScreenLayout screen = ScreenLayoutOf(s.m_param);
        // The layout comes first, and the families of all planes before the chosen pixel:
        // SearchFrom works on the same search object, and the map rectangle that tests the pixel
        // is read from its layout.
        s.m_search->ComputeLayout(screen.clientRect, screen.par, screen.layoutCase);
        const SearchInputs in{s.m_param, data, screen.par};
        found = s.m_search->Recompute(in);
        map = s.m_search->m_layout[kPlaneXY].map.rect;
        if (found && from) {
            inside = map.Contains(*from);
            if (inside)
                s.m_search->SearchFrom(*from, in); // a right click in the x-y map
        }
    }
    if (!found)
        throw py::value_error(kNoValidData);
    // `inside` turns false only where `from` is set, so it can be dereferenced here. The right and
    // bottom edges are printed less one, as the last pixels: a map from 10 to 110 reads "x 10 to
    // 109".
    if (!inside)
        throw py::value_error("(" + std::to_string(from->x) + ", " + std::to_string(from->y) +
                              ") is not inside the x-y map (x " + std::to_string(map.left) + " to " +
                              std::to_string(map.right - 1) + ", y " + std::to_string(map.top) + " to " +
                              std::to_string(map.bottom - 1) + ")");
    return s;
}

// Registers the three value types, then adds the methods that return them to the Result class.
void BindSearch(py::module_& m)
{
    py::class_<CPyHalf>(m, "HalfPath",
                        "One sense of a search path: the points the searcher walks, in view pixels\n"
                        "(the desktop view at 96 dpi, y downwards) and in metres in the grid's node\n"
                        "coordinates (those of Result.x, y, z: the map's horizontal, then its vertical axis).")
        .def_readonly("direction", &CPyHalf::direction, "0 forward, 1 backward.")
        .def_readonly("end", &CPyHalf::end, "How it ended: \"reached the dipole\", \"left the map\", ...")
        .def_readonly("end_status", &CPyHalf::endStatus, "The same as a number, as search --json writes it.")
        .def_readonly("turn_index", &CPyHalf::turnIndex, "x-y plane: the point where the path turned back, else 0.")
        .def_readonly("count", &CPyHalf::count, "The number of points.")
        .def_readonly("pixels", &CPyHalf::pixels, "(count, 2) int32: x, y view pixels.")
        .def_readonly("metres", &CPyHalf::metres, "(count, 2) float64: the same points in metres.")
        .def("__len__", [](const CPyHalf& h) { return h.count; })
        .def("__repr__", [](const CPyHalf& h) {
            return "<half-path " + std::string(h.direction == 0 ? "forward" : "backward") + ", " +
                   std::to_string(h.count) + " points, " + h.end + ">";
        });
    py::class_<CPyPath>(m, "SearchPath", "A path of a plane's family: its slot and its two senses.")
        .def_readonly("plane", &CPyPath::plane, "0 x-y, 1 x-z, 2 y-z.")
        .def_readonly("slot", &CPyPath::slot, "The family slot, 0..31.")
        .def_readonly("halves", &CPyPath::halves, "(forward, backward) HalfPath.")
        .def_property_readonly(
            "forward", [](const CPyPath& p) { return p.halves[0]; }, "The forward HalfPath.")
        .def_property_readonly(
            "backward", [](const CPyPath& p) { return p.halves[1]; }, "The backward HalfPath.")
        .def("__repr__", [](const CPyPath& p) { return "<search path, slot " + std::to_string(p.slot) + ">"; });
    py::class_<CPyChosen>(m, "ChosenSearch",
                          "The search from a chosen pixel of the x-y map, as a right click there does it.")
        .def_readonly("shown", &CPyChosen::shown, "Whether a sense leads anywhere (the path is drawn).")
        .def_readonly("start", &CPyChosen::start, "The chosen view pixel (x, y).")
        .def_readonly("sense", &CPyChosen::sense, "The sense kept: \"forward\", \"backward\" or None.")
        .def_readonly("halves", &CPyChosen::halves, "(forward, backward) HalfPath; the one not kept is empty.")
        .def_readonly("pixels", &CPyChosen::pixels, "(n, 2) int32: the kept path in view pixels.")
        .def_readonly("metres", &CPyChosen::metres, "(n, 2) float64: the kept path in metres.")
        .def_readonly("length", &CPyChosen::length, "The kept path's length in metres (0 when not shown).")
        .def_readonly("reached", &CPyChosen::reached, "Whether the kept path ends at the transmitter.")
        .def_readonly("distance", &CPyChosen::distance,
                      "The \"Relative Distance Indication\" along the kept path (float64).")
        .def_readonly("offsets", &CPyChosen::offsets,
                      "The same as the view draws it: pixels above the profile's base line (int32).")
        .def("__repr__", [](const CPyChosen& c) {
            return "<chosen search from (" + py::str(c.start[0]).cast<std::string>() + ", " +
                   py::str(c.start[1]).cast<std::string>() + "): " +
                   (c.shown ? std::to_string(c.length) + " m" : std::string("nothing shown")) + ">";
        });

    // Result is looked up in the module and extended here, so it must have been bound before this
    // function runs; otherwise the lookup raises AttributeError on import.
    py::class_<CPyResult> cls = m.attr("Result");
    cls.def("search", &Families, py::arg("plane") = "xy",
            "The field-line families of a plane (\"xy\", \"xz\" or \"yz\") as the view shows them\n"
            "after a run: a list of SearchPath. The view is laid out as `tallowmere-cli search`\n"
            "lays it out (96 dpi, client area 700 x 748 pixels); the numbers are those of its --json.");
    cls.def("no_paths", &NoPaths, py::arg("plane") = "xy",
            "Whether the plane has no search paths (a vertical dipole in the x-y plane, a\n"
            "horizontal one in the y-z plane).");
    cls.def("search_from", &Chosen, py::arg("x"), py::arg("y"),
            "The search from view pixel (x, y) of the x-y map, as a right click there does it\n"
            "(and `tallowmere-cli search --from X,Y`): a ChosenSearch with the path kept, its\n"
            "length in metres and the Relative Distance Indication along it. ValueError for a\n"
            "pixel outside the x-y map.");
}
