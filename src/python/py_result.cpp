// Result: a computed (or loaded) case with its grid store. The six stored
// components are NumPy views on the store's cell records (strided over the
// interleaved FieldCell, no copy), read-only unless asked; each array keeps
// the store alive. Saving follows the command line's output rule and its
// staged save.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "cli/cli_case.h"
#include "cli/options.h"
#include "cli/output_target.h"
#include "export/field_arrays.h"
#include "export/field_export.h"
#include "fdtd/store/case_file.h"
#include "platform/byte_stream.h"
#include "python/py_bind.h"
#include "python/py_inputs.h"

namespace py = pybind11;

namespace {
// The position in this list is the component's number throughout: its offset in floats inside a
// FieldCell and its value as a FieldArray. The order must stay the same in all three.
constexpr std::array<const char*, 6> kComponents = {"ex", "ey", "ez", "hx", "hy", "hz"};

const CComputedCase& Computed(const CPyResult& r)
{
    return *r.m_state;
}

// The lattice of a result that holds its field, else ValueError.
Lattice LatticeOf(const CPyResult& r)
{
    // Called before the grid is touched, so a result without a matching field ends in a Python
    // error instead of a read from a store that does not fit.
    try {
        return CheckedLattice(r.m_state->m_param, r.m_state->m_data);
    } catch (const FieldExportError& e) {
        throw py::value_error(e.what());
    }
}

// Hands NumPy an owner that keeps the store alive for as long as any
// array made on it.
py::capsule Keeper(const ComputedPtr& state)
{
    // The capsule owns a heap copy of the shared pointer, which adds one reference to the state.
    // When the last array based on it goes, NumPy drops the capsule, and the deleter gives that
    // reference back.
    return py::capsule(new ComputedPtr(state), [](void* p) { delete static_cast<ComputedPtr*>(p); });
}

// Makes no copy: the array points into the cell records and steps over the other components. Node
// (i, j, k) lies i * m_strideX + j * m_strideY + k cells from the start.
py::array_t<float> ComponentView(const CPyResult& r, int component, bool writeable)
{
    const Lattice l = LatticeOf(r);
    CAData& data = r.m_state->m_data;
    const auto cell = static_cast<py::ssize_t>(sizeof(FieldCell));
    const std::vector<py::ssize_t> shape = {l.na, l.nb, l.nc};
    // NumPy counts strides in bytes, hence the factor of the cell size. The last axis moves by one
    // whole cell, not by one float.
    const std::vector<py::ssize_t> strides = {cell * data.m_strideX, cell * data.m_strideY, cell};
    // The six components lie one after another as floats, so component 4 starts four floats after
    // ex, at hy.
    float* first = &data.m_grid[0].ex + component;
    // Given a base object, pybind11 wraps the memory; without one it would copy the data, and
    // writes would not reach the store.
    py::array_t<float> a(shape, strides, first, Keeper(r.m_state));
    // pybind11 leaves an array on a capsule writeable, so the flag must be cleared for the default
    // view.
    if (!writeable)
        a.attr("flags").attr("writeable") = false;
    return a;
}

int ComponentIndex(const std::string& name)
{
    for (size_t c = 0; c < kComponents.size(); ++c)
        if (name == kComponents[c])
            return static_cast<int>(c);
    throw py::value_error("no stored component \"" + name + "\": ex, ey, ez, hx, hy or hz");
}

py::array_t<float> Htot(const CPyResult& r)
{
    // Done while the GIL is held, because a failure here raises a Python exception.
    const Lattice l = LatticeOf(r);
    std::vector<float> values;
    {
        // The extraction works on C++ data alone, so other Python threads may run meanwhile. The
        // NumPy array is created after this block, when the GIL is held again.
        py::gil_scoped_release released;
        values = ExtractArray(r.m_state->m_data, l, FieldArray::Htot);
    }
    py::array_t<float> a({l.na, l.nb, l.nc});
    std::copy(values.begin(), values.end(), a.mutable_data());
    return a;
}

py::array_t<double> Coordinates(const CPyResult& r, int axis)
{
    const CAParam& p = r.m_state->m_param;
    const int cells[] = {p.m_xCells, p.m_yCells, p.m_zCells};
    // There is one node more than there are cells, and the edge is turned from centimetres into
    // metres: 4 cells of 10 cm give 5 nodes at a spacing of 0.1 m.
    const std::vector<double> x = NodeCoordinates(cells[axis] + 1, p.m_cellSizeCm / 100.0);
    // No base object is given, so pybind11 copies the values and the array outlives the local
    // vector.
    return py::array_t<double>(static_cast<py::ssize_t>(x.size()), x.data());
}

void Save(CPyResult& r, const py::object& path, bool force)
{
    CliOptions opts;
    // With None, `out` stays unset and ChooseOutput works from the case's stored file name passed
    // to it below.
    if (!path.is_none())
        opts.out = PathText(path);
    opts.force = force;
    CComputedCase& s = *r.m_state;
    OutputTarget target;
    try {
        target = ChooseOutput(opts, s.m_param.m_fileName);
        // Set before the write, so that the case handed to SaveCaseFile already carries the name
        // it is saved under.
        s.m_param.m_fileName = target.fileName;
        // Released for the file work only. If the save throws, unwinding this block takes the GIL
        // back before a handler below runs, and those handlers need it to set the Python error.
        py::gil_scoped_release released;
        SaveCaseFile(target.path, s.m_param, s.m_data, !target.nameFromCase);
    } catch (const CliFailure& f) {
        PyErr_SetString(PyExc_OSError, f.text.c_str());
        throw py::error_already_set();
    } catch (const FileError& e) {
        PyErr_SetString(PyExc_OSError, e.what());
        throw py::error_already_set();
    }
}

CPyResult Load(const py::object& path)
{
    // The state is filled in place and returned at the end; an exception on the way drops it, so
    // Python gets no half-read Result.
    CPyResult r{std::make_shared<CComputedCase>()};
    CComputedCase& s = *r.m_state;
    {
        CAParam loaded;
        DetectProcessors(loaded);
        LoadCaseInto(PathText(path), loaded, s.m_data);
        s.m_param = ValidatedCase(loaded);
        // The store must point at the case that lives beside it in the shared state, since
        // `loaded` ends with this block.
        s.m_data.m_param = &s.m_param;
    }
    return r;
}
} // namespace

void BindResult(py::module_& m)
{
    // Registered without a constructor, so Python gets a Result from a run or from load and cannot
    // make an empty one.
    py::class_<CPyResult> cls(m, "Result",
                              "A computed case with its field (from Case.run or tallowmere.load).\n"
                              "\n"
                              "ex, ey, ez, hx, hy, hz are float32 arrays of shape (nx+1, ny+1, nz+1) over the\n"
                              "grid's nodes, indexed [i, j, k] with k = 0 at the model bottom: views on the grid\n"
                              "store (no copy), read-only; field(name, writeable=True) gives a writeable one.\n"
                              "Each array keeps the store alive, also after the Result is gone. Their values sit\n"
                              "at the Yee positions around the node: ex (i+1/2, j, k), ey (i, j+1/2, k),\n"
                              "ez (i, j, k+1/2), hx (i, j+1/2, k+1/2), hy (i+1/2, j, k+1/2), hz (i+1/2, j+1/2, k).");
    cls.def_property_readonly(
        "case",
        [](const CPyResult& r) {
            // Each access makes a new Case with its own copy of the parameters, so changing it
            // leaves the result and its field as they are.
            auto c = std::make_shared<CPyCase>();
            c->m_param = Computed(r).m_param;
            return c;
        },
        "The case as computed: validated, with the step count and computing time.");
    // Compares the case's cells with the store's. It does not raise, so it can be asked before
    // reading a component, which raises ValueError without a field.
    cls.def_property_readonly(
        "computed", [](const CPyResult& r) { return CellsMatch(Computed(r).m_param, Computed(r).m_data); },
        "Whether the store holds the case's computed field.");
    cls.def_property_readonly(
        "steps", [](const CPyResult& r) { return Computed(r).m_param.m_stepCount; }, "The run's time steps.");
    cls.def_property_readonly(
        "computing_time", [](const CPyResult& r) { return Computed(r).m_param.m_computingTime; },
        "The computing time as the case stores it: 2' 5.043\".");
    cls.def_property_readonly(
        "seconds", [](const CPyResult& r) { return Computed(r).m_seconds; },
        "The run's computing time in seconds (0 for a loaded case).");
    // Taken from the case and not from the store, so it answers even when no field is held: 100 x
    // 80 x 50 cells give (101, 81, 51).
    cls.def_property_readonly(
        "shape",
        [](const CPyResult& r) {
            const CAParam& p = Computed(r).m_param;
            return py::make_tuple(p.m_xCells + 1, p.m_yCells + 1, p.m_zCells + 1);
        },
        "The node counts (nx+1, ny+1, nz+1).");
    cls.def_property_readonly(
        "cell_size", [](const CPyResult& r) { return Computed(r).m_param.m_cellSizeCm / 100.0; },
        "The cell edge in metres.");
    cls.def_property_readonly(
        "dipole",
        [](const CPyResult& r) {
            const CAParam& p = Computed(r).m_param;
            return py::make_tuple(p.m_dipoleX, p.m_dipoleY, p.m_dipoleZ);
        },
        "The node (i, j, k) of the dipole.");
    cls.def_property_readonly(
        "search_plane_k", [](const CPyResult& r) { return Computed(r).m_param.m_searchPlaneZ; },
        "The level k of the search plane: htot[:, :, k] is |H| over it.");
    for (size_t c = 0; c < kComponents.size(); ++c) {
        const int component = static_cast<int>(c);
        // The getter captures the number by value, since it runs long after this loop has ended.
        // Each access builds a new view on the same memory.
        cls.def_property_readonly(
            kComponents[c], [component](const CPyResult& r) { return ComponentView(r, component, false); },
            (std::string(InfoOf(static_cast<FieldArray>(component)).name) + " in " +
             InfoOf(static_cast<FieldArray>(component)).unit + " at every node: a read-only float32 view on the store.")
                .c_str());
    }
    cls.def(
        "field",
        [](const CPyResult& r, const std::string& name, bool writeable) {
            // The name is resolved first, so an unknown component is reported even for a result
            // without a field.
            return ComponentView(r, ComponentIndex(name), writeable);
        },
        py::arg("name"), py::arg("writeable") = false,
        "The stored component `name` (ex .. hz) as a view on the store; with writeable=True\n"
        "writing into it changes the store (and what save() writes).");
    cls.def_property_readonly("htot", &Htot,
                              "|H| at the nodes (float32, a new array): each H component averaged over its\n"
                              "staggered positions around the node inside the model box, as the export writes it.");
    cls.def_property_readonly(
        "x", [](const CPyResult& r) { return Coordinates(r, 0); }, "The nodes' x in metres (i times the cell edge).");
    cls.def_property_readonly(
        "y", [](const CPyResult& r) { return Coordinates(r, 1); }, "The nodes' y in metres.");
    cls.def_property_readonly(
        "z", [](const CPyResult& r) { return Coordinates(r, 2); }, "The nodes' z in metres, 0 at the model bottom.");
    cls.def("save", &Save, py::arg("path") = py::none(), py::arg("force") = false,
            "Saves the case with its field as `tallowmere-cli run --out` does: to `path`, or\n"
            "without one to the case's stored file name in the current folder, which replaces an\n"
            "existing file only with force=True; a read-only file is replaced only with force=True;\n"
            "a pipe, a device or a folder is refused. The file is written to a temporary in its\n"
            "folder and renamed over the old one only when complete. OSError says what failed.");
    cls.def("__repr__", [](const CPyResult& r) {
        // Reads counts and the cell match only, so printing a result without a field does not
        // raise.
        const CAParam& p = Computed(r).m_param;
        return "<tallowmere.Result " + std::to_string(p.m_xCells) + " x " + std::to_string(p.m_yCells) + " x " +
               std::to_string(p.m_zCells) + " cells, " +
               (CellsMatch(p, Computed(r).m_data) ? std::to_string(p.m_stepCount) + " steps>" : "no field>");
    });
    m.def("load", &Load, py::arg("path"),
          "Reads a case file (.tmcase) with its field into a Result, validated as the command\n"
          "line validates it. OSError when it cannot be opened, ValueError when it is not a case\n"
          "file, ValidationError when its case breaks a rule.");
}
