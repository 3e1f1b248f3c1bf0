/*
 * Turns Python values into the case's inputs and back, and runs the validation that guards a case
 * before it is used. A name is looked up first, then the value becomes the text the command line
 * would be given, and the input's own setter parses that text, so both front ends share one
 * parser. ValidatedCase works on a copy and reports a failed rule or a moved input through two
 * Python classes. Those classes are kept in file-level handles, so BindInputErrors must have run
 * before any case is validated.
 */
#include "python/py_inputs.h"

#include <pybind11/eval.h>

#include <cmath>
#include <optional>
#include <variant>
#include <vector>

#include "case/aparam.h"
#include "case/input_table.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "cli/nearest_name.h"
#include "cli/validation_hint.h"
#include "platform/user_message.h"

namespace py = pybind11;

namespace {
// Validation's first failure, kept for the exception.
class FirstFailure : public IUserMessage {
public:
    // Later messages are dropped, so the exception carries the rule that failed first.
    void Show(const std::string& text) override
    {
        // A flag decides, not the text, so a first message that is empty still counts as the
        // first.
        if (!m_failed)
            m_text = text;
        m_failed = true;
    }
    bool AskYesNo(const std::string& text) override
    {
        // Nobody can answer here, so a question counts as a failure and gets a no.
        Show(text);
        return false;
    }
    bool m_failed = false;
    std::string m_text;
};

// Plain handles, because a static py::object would drop its reference at process exit, when the
// interpreter may be gone.
py::handle g_validationError; // kept for the life of the process
py::handle g_movedWarning;

// The text of a Python value as --set would be given it, or nullopt when the
// value is of no kind the input takes.
std::optional<std::string> TextOf(const InputSpec& input, const py::handle& value)
{
    // A str is passed on for every kind of input and is judged later by the input's setter.
    if (py::isinstance<py::str>(value))
        return value.cast<std::string>();
    // Python's bool is a subclass of int, so without this test True would be taken as 1.
    if (py::isinstance<py::bool_>(value))
        return std::nullopt;
    switch (input.Kind()) {
    case InputKind::kText:
        return std::nullopt;
    case InputKind::kWhole:
        if (py::isinstance<py::int_>(value))
            return py::str(value).cast<std::string>();
        // A float without a fraction is written as an integer: 3.0 gives "3", while 2.5 goes on as
        // "2.5". The size limit keeps the cast to long long within range.
        if (py::isinstance<py::float_>(value)) {
            const double v = value.cast<double>();
            if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 4.0e9)
                return std::to_string(static_cast<long long>(v));
            return py::repr(value).cast<std::string>(); // refused below, in the command line's words
        }
        return std::nullopt;
    case InputKind::kNumber:
        // An int goes through float first, so 5 becomes "5.0"; repr gives the shortest digits that
        // read back as the same double.
        if (py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value))
            return py::repr(py::float_(py::reinterpret_borrow<py::object>(value))).cast<std::string>();
        return std::nullopt;
    }
    return std::nullopt;
}

const char* KindWords(const InputSpec& input)
{
    switch (input.Kind()) {
    case InputKind::kWhole: return "a whole number";
    case InputKind::kNumber: return "a number";
    case InputKind::kText: return "a text";
    }
    return "a value";
}
} // namespace

// The exact name is tried first, so a name that itself holds an underscore is found before its
// first underscore is read as a dot.
const InputSpec& InputNamed(const std::string& name, bool asKey)
{
    if (const InputSpec* in = FindInput(name))
        return *in;
    // Layer inputs as Python names: Snow0_muR for Snow0.muR.
    const size_t bar = name.find('_');
    if (bar != std::string::npos) {
        std::string dotted = name;
        dotted[bar] = '.';
        if (const InputSpec* in = FindInput(dotted))
            return *in;
    }
    const std::string text = "no input named \"" + name + "\"" + DidYouMean(name, InputNames());
    // Python's hasattr and getattr with a default rely on AttributeError, while indexing is
    // expected to raise KeyError.
    if (asKey)
        throw py::key_error(text);
    throw py::attribute_error(text);
}

// The input's `where` is a pointer to a member of the case or of a layer; its type picks the
// branch at compile time, and for layer members input.layer picks the layer. The last branch takes
// the remaining kind as a text.
py::object InputValue(const InputSpec& input, const CAParam& param)
{
    return std::visit(
        [&](auto member) -> py::object {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, int32_t CAParam::*>)
                return py::int_(param.*member);
            else if constexpr (std::is_same_v<M, std::string CAParam::*>)
                return py::str(param.*member);
            else if constexpr (std::is_same_v<M, int32_t CLayer::*>)
                return py::int_(param.m_layers[input.layer].*member);
            else if constexpr (std::is_same_v<M, float CLayer::*>)
                // As the number reads back (0.1, not 0.10000000149).
                return py::float_(std::stod(input.get(param)));
            else
                return py::str(param.m_layers[input.layer].*member);
        },
        input.where);
}

std::string InputText(const InputSpec& input, const py::handle& value)
{
    const std::optional<std::string> text = TextOf(input, value);
    if (!text)
        throw py::type_error(input.name + " takes " + KindWords(input) + ", not " +
                             py::str(py::type::of(value).attr("__name__")).cast<std::string>());
    return *text;
}

void SetInput(const InputSpec& input, CAParam& param, const py::handle& value)
{
    const std::string text = InputText(input, value);
    // The setter works on a copy, so a text it refuses leaves the caller's case as it was.
    CAParam changed = param;
    if (!input.set(changed, text))
        throw py::value_error(input.name + ": \"" + text + "\" is not " + KindWords(input));
    param = changed;
}

CAParam ValidatedCase(const CAParam& entered, int stacklevel)
{
    CAParam param = entered;
    DetectProcessors(param);
    FormatLayerTexts(param);
    // The snapshot is taken after the texts are formatted and before Validate, so the notes below
    // report what Validate moved and not the formatting.
    const CAParam before = param;
    FirstFailure failure;
    if (!Validate(param, failure)) {
        py::list inputs;
        for (const std::string& name : InputsOfMessage(failure.m_text, param))
            inputs.append(name);
        // The class is called here to build the instance, since its constructor takes the list of
        // inputs besides the message.
        PyErr_SetObject(g_validationError.ptr(), g_validationError(failure.m_text, inputs).ptr());
        throw py::error_already_set();
    }
    py::module_ warnings = py::module_::import("warnings");
    // Under a warnings filter set to "error" this call raises, and the case is then not returned.
    for (const std::string& note : MovedInputNotes(before, param))
        warnings.attr("warn")(note, g_movedWarning, stacklevel);
    return param;
}

void BindInputErrors(py::module_& m)
{
    // Running the text in the module's own dictionary makes both classes attributes of the module,
    // which the lines below then fetch.
    py::exec(R"(
class ValidationError(ValueError):
    """A rule of the case failed: the message is the rule's text, as the
    command line prints it; ``input`` is the --set name of the input to
    change (None when the rule names none) and ``inputs`` every input the
    rule names."""

    def __init__(self, message, inputs=()):
        super().__init__(message)
        self.inputs = list(inputs)
        self.input = self.inputs[0] if self.inputs else None


class MovedInputWarning(UserWarning):
    """Validation moved an input onto whole cells (a depth or a height that
    is not a whole number of cells): the message says which, from what to
    what, as the command line's note does."""
)",
             m.attr("__dict__"));
    g_validationError = py::object(m.attr("ValidationError")).release();
    g_movedWarning = py::object(m.attr("MovedInputWarning")).release();
}
