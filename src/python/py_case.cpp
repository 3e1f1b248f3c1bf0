// Case: the inputs by their --set names, as attributes, items and a dict,
// the layers as objects, and validation.
#include <memory>

#include <pybind11/stl.h>

#include "case/input_table.h"
#include "case/layer_text.h"
#include "platform/archive.h"
#include "platform/byte_stream.h"
#include "fdtd/store/case_file.h"
#include "python/py_bind.h"
#include "python/py_docs.h"
#include "python/py_inputs.h"

namespace py = pybind11;

namespace {
using CasePtr = std::shared_ptr<CPyCase>;

// One layer of a case, read and written through the case.
struct CPyLayer {
    // Shared ownership: a layer kept in Python keeps its case alive, and what is set on the layer
    // lands in that case, not in a copy.
    CasePtr m_case;
    int m_index = 0;
};

// The layers of a case by their keys (Soil, Snow0, Snow1, Snow2, Air).
struct CPyLayers {
    CasePtr m_case;
};

// Turns a Python key into a layer index. A negative number counts from the end, so -1 gives 4
// (Air), while -6 becomes -1 and raises IndexError. Any other key is compared by its str() form
// and must equal a layer key exactly, or KeyError is raised.
int LayerIndexOf(const py::handle& key)
{
    if (py::isinstance<py::int_>(key)) {
        int n = key.cast<int>();
        if (n < 0)
            n += kLayerCount;
        if (n < 0 || n >= kLayerCount)
            throw py::index_error("a case has five layers, 0 (Soil) to 4 (Air)");
        return n;
    }
    const std::string name = py::str(key).cast<std::string>();
    for (int n = 0; n < kLayerCount; ++n)
        if (name == LayerKey(n))
            return n;
    throw py::key_error("no layer \"" + name + "\": the layers are Soil, Snow0, Snow1, Snow2 and Air");
}

// Joins the layer's key and the member into an input name, such as "Snow0.muR", and looks that up.
const InputSpec& LayerInput(int layer, const std::string& member)
{
    return InputNamed(std::string(LayerKey(layer)) + "." + member);
}

py::dict InputsDict(const CAParam& param)
{
    py::dict d;
    // A Python dict keeps the order of insertion, so the result has the order of Inputs().
    for (const InputSpec& in : Inputs())
        d[py::str(in.name)] = InputValue(in, param);
    return d;
}

std::string CaseRepr(const CAParam& param)
{
    static const CAParam defaults;
    std::string t;
    for (const InputSpec& in : Inputs()) {
        // Only inputs that differ from a plain CAParam are printed, which keeps the text short.
        if (in.get(param) == in.get(defaults))
            continue;
        std::string name = in.name;
        // A keyword argument cannot hold a dot, so the name is printed in the form that Case()
        // takes.
        for (char& c : name)
            if (c == '.')
                c = '_';
        t += (t.empty() ? "" : ", ") + name + "=" + py::repr(InputValue(in, param)).cast<std::string>();
    }
    return "tallowmere.Case(" + t + ")";
}

// The Python name of an input: Snow0_muR for Snow0.muR.
std::string AttributeName(const InputSpec& in)
{
    // CaseRepr makes the same change in its own loop; the two must stay in step.
    std::string name = in.name;
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name;
}
} // namespace

std::string PathText(const py::handle& path)
{
    // os.fspath returns a str as it is, asks a PathLike for its path and raises TypeError for a
    // number or the like, so that str() cannot turn just any object into a file name.
    return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

void LoadCaseInto(const std::string& path, CAParam& param, CAData& data)
{
    // data points at param from here on, so the caller must keep param alive for as long as it
    // uses data through that pointer.
    data.m_param = &param;
    try {
        LoadCaseFile(path, param, data);
    } catch (const FileError& e) {
        // The Python error is set by hand and error_already_set then carries it through the C++
        // frames, which allows any Python exception type with a text of our own.
        PyErr_SetString(PyExc_OSError, e.what());
        throw py::error_already_set();
    } catch (const ArchiveError& e) {
        throw py::value_error(path + ": not a readable case file: " + e.what());
    } catch (const std::bad_alloc&) {
        PyErr_SetString(PyExc_MemoryError, (path + ": not enough memory to load the case").c_str());
        throw py::error_already_set();
    }
}

void BindCase(py::module_& m)
{
    py::class_<CPyCase, CasePtr> cls(m, "Case", CaseClassDoc().c_str());
    cls.def(py::init([](const py::kwargs& inputs) {
                auto c = std::make_shared<CPyCase>();
                // The layer texts as the dialog shows the default case.
                FormatLayerTexts(c->m_param);
                // Inputs are set one by one in the order the caller wrote them. The layer texts
                // were formatted before this loop, so a text given here is not overwritten by that
                // step.
                for (const auto& [name, value] : inputs) {
                    const std::string key = py::str(name).cast<std::string>();
                    const InputSpec* in = nullptr;
                    // Only the lookup is guarded. Errors already raised in Python pass unchanged,
                    // and their handler must come first because they are std::exceptions too.
                    // Other failures become a TypeError, as Python gives for an unknown keyword.
                    try {
                        in = &InputNamed(key);
                    } catch (const py::error_already_set&) {
                        throw;
                    } catch (const std::exception& e) {
                        throw py::type_error(std::string("Case() got ") + e.what());
                    }
                    // Outside the try block, so an error about the value is not reported as one
                    // about the name.
                    SetInput(*in, c->m_param, value);
                }
                return c;
            }),
            "The default case with the given inputs set by their --set names.");
    cls.def_static(
        "load",
        [](const py::object& path) {
            // The file is read into a new case, so a failed load raises without touching a case
            // the caller already has.
            auto c = std::make_shared<CPyCase>();
            CAData data; // the field stays behind: tallowmere.load keeps it
            LoadCaseInto(PathText(path), c->m_param, data);
            return c;
        },
        py::arg("path"), "The inputs of a case file (.tmcase); tallowmere.load(path) also keeps its field.");
    cls.def(
        "dict", [](const CPyCase& c) { return InputsDict(c.m_param); },
        "Every input by its --set name, in the order of the command line's help.");
    cls.def(
        "__getitem__", [](const CPyCase& c, const std::string& name) { return InputValue(InputNamed(name, true), c.m_param); },
        py::arg("name"));
    cls.def(
        "__setitem__",
        [](CPyCase& c, const std::string& name, const py::object& v) { SetInput(InputNamed(name, true), c.m_param, v); },
        py::arg("name"), py::arg("value"));
    cls.def("__contains__", [](const CPyCase&, const std::string& name) {
        // Relies on InputNamed raising KeyError for an unknown name when its second argument is
        // true, as the item accessors also pass it. Any other exception goes on to the caller.
        try {
            InputNamed(name, true);
            return true;
        } catch (const py::key_error&) {
            return false;
        }
    });
    cls.def("__repr__", [](const CPyCase& c) { return CaseRepr(c.m_param); });
    cls.def("__eq__", [](const CPyCase& a, const py::object& b) {
        // Comparing with another type gives False, not an error.
        if (!py::isinstance<CPyCase>(b))
            return false;
        const CPyCase& other = b.cast<const CPyCase&>();
        // Equality goes by what get() returns for each input, so state that is not in Inputs()
        // does not count.
        for (const InputSpec& in : Inputs())
            if (in.get(a.m_param) != in.get(other.m_param))
                return false;
        return true;
    });
    // Cases compare by value and can change, so a hash could go stale in a set or dict; hash(case)
    // raises TypeError instead.
    cls.attr("__hash__") = py::none();
    cls.def(
        "copy", [](const CPyCase& c) { return std::make_shared<CPyCase>(c); }, "An independent copy of the case.");
    cls.def("__copy__", [](const CPyCase& c) { return std::make_shared<CPyCase>(c); });
    // The second argument is the memo of Python's copy module; it has to be accepted but is not
    // used.
    cls.def("__deepcopy__", [](const CPyCase& c, const py::object&) { return std::make_shared<CPyCase>(c); });
    cls.def(
        "validate",
        [](const CPyCase& c) {
            auto v = std::make_shared<CPyCase>();
            v->m_param = ValidatedCase(c.m_param);
            return v;
        },
        "The case as it will be computed: validated as the command line validates it, with the\n"
        "inputs moved onto whole cells (each move is a MovedInputWarning) and the derived values.\n"
        "Raises ValidationError (a ValueError) with the failing rule's text; its .input is the\n"
        "--set name of the input to change. The case itself is left as entered.");
    // Takes the shared pointer and not a plain reference, so that the returned layers can share
    // ownership of the case.
    cls.def_property_readonly(
        "layers", [](const CasePtr& c) { return CPyLayers{c}; },
        "The five layers by key: layers[\"Snow0\"].muR = 1.2 (also by index 0..4).");

    // Every input as a property named as in Python: inclination, Snow0_muR.
    for (const InputSpec& in : Inputs()) {
        // The accessors keep this address for as long as the class exists, so the table behind
        // Inputs() must stay in place once the module is loaded.
        const InputSpec* row = &in;
        cls.def_property(
            AttributeName(in).c_str(), [row](const CPyCase& c) { return InputValue(*row, c.m_param); },
            [row](CPyCase& c, const py::object& v) { SetInput(*row, c.m_param, v); }, InputDoc(in).c_str());
    }

    // Registered after the `layers` property that returns it, which works because pybind11 looks
    // the type up when the property is read.
    py::class_<CPyLayers>(m, "Layers", "The layers of a case, by key (Soil, Snow0, Snow1, Snow2, Air) or index.")
        .def("__getitem__", [](const CPyLayers& l, const py::object& key) { return CPyLayer{l.m_case, LayerIndexOf(key)}; })
        .def("__len__", [](const CPyLayers&) { return kLayerCount; })
        .def("keys",
             [](const CPyLayers&) {
                 py::list k;
                 for (int n = 0; n < kLayerCount; ++n)
                     k.append(LayerKey(n));
                 return k;
             })
        .def("__iter__",
             [](const CPyLayers& l) {
                 // Iteration gives Layer objects, unlike a dict, which would give its keys; keys()
                 // is there for those. The list is built up front and only its iterator is handed
                 // out.
                 py::list items;
                 for (int n = 0; n < kLayerCount; ++n)
                     items.append(py::cast(CPyLayer{l.m_case, n}));
                 return items.attr("__iter__")();
             })
        .def("__repr__", [](const CPyLayers&) { return std::string("<layers Soil, Snow0, Snow1, Snow2, Air>"); });

    py::class_<CPyLayer> layer(m, "Layer", "One layer of a case; its inputs read and write the case.");
    layer.def_property_readonly("key", [](const CPyLayer& l) { return std::string(LayerKey(l.m_index)); },
                                "The layer's key in input names: Soil, Snow0, ..., Air.");
    layer.def_property_readonly("name", [](const CPyLayer& l) { return l.m_case->m_param.m_layers[l.m_index].m_name; },
                                "The layer's name as the case and its rules give it: \"Snow 0\".");
    layer.def("__repr__", [](const CPyLayer& l) {
        std::string t;
        // Picks this layer's inputs out of the whole table and shows their current values in the
        // case.
        for (const InputSpec& in : Inputs())
            if (in.layer == l.m_index)
                t += (t.empty() ? "" : ", ") + in.member + "=" +
                     py::repr(InputValue(in, l.m_case->m_param)).cast<std::string>();
        return std::string("<layer ") + LayerKey(l.m_index) + ": " + t + ">";
    });
    // Layer 0 serves as the list of members for all layers: each of its inputs becomes one
    // property, and the accessors find the row of the actual layer when they are used. A member
    // that layer 0 lacks would get no property.
    for (const InputSpec& in : Inputs()) {
        if (in.layer != 0)
            continue;
        // A copy for the accessors to capture by value, as they outlive this pass of the loop.
        const std::string member = in.member;
        layer.def_property(
            member.c_str(),
            [member](const CPyLayer& l) { return InputValue(LayerInput(l.m_index, member), l.m_case->m_param); },
            [member](CPyLayer& l, const py::object& v) { SetInput(LayerInput(l.m_index, member), l.m_case->m_param, v); },
            LayerMemberDoc(member).c_str());
    }
}
