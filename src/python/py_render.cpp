// Result.render and Result.image: the field view painted off screen as
// `tallowmere-cli render` paints it (700 x 748 pixels at 96 dpi on white;
// a .pdf is the printed page), into a file or a NumPy array.
// Python's headers first: Qt's `slots` keyword would break them.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "case/input_table.h"
#include "cli/cli_case.h"
#include "cli/options.h"
#include "cli/output_target.h"
#include "python/py_bind.h"
#include "python/py_inputs.h"
#include "qt/view_render.h"

namespace py = pybind11;

namespace {
enum class ImageKind { kPng, kSvg, kPdf };

// Compares without regard to case, so "Map.PNG" ends in ".png". `tail` must be given in lower
// case, since only `text` is folded.
bool EndsWith(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes of a UTF-8 name can be.
    for (size_t n = 0; n < tail.size(); ++n)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + n])) != tail[n])
            return false;
    return true;
}

ImageKind KindOf(const std::string& path)
{
    if (EndsWith(path, ".pdf"))
        return ImageKind::kPdf;
    if (EndsWith(path, ".png"))
        return ImageKind::kPng;
    if (EndsWith(path, ".svg"))
        return ImageKind::kSvg;
    throw py::value_error("the picture's name must end in .png, .svg or .pdf: " + path);
}

// Qt's own chatter stays off the notebook; what Qt calls critical is shown.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Debug, info and warning messages are dropped. Qt ends the process after a fatal one, so its
    // text has to go out here.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "tallowmere: Qt: %s\n", text.toLocal8Bit().constData());
}

// Qt without a display, started at the first picture and kept for the
// process (an application that is there already is used as it is).
void EnsureQt()
{
    if (QCoreApplication::instance())
        return;
    // Qt picks its platform plugin while the application is constructed, so the variable must be
    // set before that. A value the user has set is respected.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QtMessage);
    // Qt keeps references to argc and argv for the application's life, so they are static and not
    // locals.
    static int argc = 1;
    static char name[] = "tallowmere";
    static char* argv[] = {name, nullptr};
    // The constructor sets the process locale on Unix, so the reset of LC_NUMERIC has to follow
    // it. Under a locale with a decimal comma, std::stod in InputValue would read "0.1" as 0.
    new QGuiApplication(argc, argv); // never deleted: Qt may not start twice
    // Qt takes the user's locale; Python's numbers keep the full stop.
    std::setlocale(LC_NUMERIC, "C");
}

// The view's case: the result's, on `plane` when one is given.
CAParam ViewCase(const CPyResult& r, const py::object& plane)
{
    // A copy, so that drawing another plane does not change the result's own case.
    CAParam param = r.m_state->m_param;
    if (!plane.is_none()) {
        // Stays -1 for a value of another type or an unknown name, which the range check then
        // refuses. "xz" matches at k = 1 and gives plane 1, the same as passing 1.
        int n = -1;
        if (py::isinstance<py::int_>(plane))
            n = plane.cast<int>();
        const char* names[] = {"xy", "xz", "yz"};
        for (int k = 0; k < 3; ++k)
            if (py::isinstance<py::str>(plane) && plane.cast<std::string>() == names[k])
                n = k;
        if (n < 0 || n > 2)
            throw py::value_error("plane takes \"xy\", \"xz\" or \"yz\", not " + py::repr(plane).cast<std::string>());
        param.m_viewPlane = n;
    }
    // Validated again because the plane may have changed; a failed rule raises ValidationError
    // before anything is drawn.
    return ValidatedCase(param);
}

std::optional<Point> PointOf(const py::object& from)
{
    if (from.is_none())
        return std::nullopt;
    const auto xy = from.cast<std::pair<int, int>>();
    return Point{xy.first, xy.second};
}

// The view laid out and searched, with the command line's checks.
struct CView {
    CAParam param;
    std::unique_ptr<COffscreenView> view;
};

CView ViewOf(const CPyResult& r, const py::object& plane, bool presentation, const py::object& fromArg)
{
    // The plane and the point are converted before Qt is started, so a wrong argument fails early.
    CView v{ViewCase(r, plane), nullptr};
    const std::optional<Point> from = PointOf(fromArg);
    EnsureQt();
    v.view = std::make_unique<COffscreenView>(v.param, r.m_state->m_data, presentation, from);
    // The map's rectangle comes from the laid-out view, so the point can be checked only after the
    // view is built. The right and bottom edges are exclusive: left 10 and right 110 are reported
    // as 10..109.
    if (from && !v.view->BaseMapRect().Contains(*from)) {
        const Rect m = v.view->BaseMapRect();
        throw py::value_error("from_point (" + std::to_string(from->x) + ", " + std::to_string(from->y) +
                              ") lies outside the x-y map (x " + std::to_string(m.left) + ".." +
                              std::to_string(m.right - 1) + ", y " + std::to_string(m.top) + ".." +
                              std::to_string(m.bottom - 1) + ")");
    }
    // A missing field is a warning and not an error, since the view can still be drawn without
    // profiles.
    if (!v.view->Computed())
        py::module_::import("warnings")
            .attr("warn")("the case holds no computed field for these cells; the view shows no profiles and no "
                          "search paths");
    return v;
}

// Does not return: the error is set in Python first, and error_already_set then picks it up and
// carries it through the C++ frames.
void OsError(const std::string& text)
{
    PyErr_SetString(PyExc_OSError, text.c_str());
    throw py::error_already_set();
}

void WriteBytes(const std::string& path, const QByteArray& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        OsError("cannot write " + path + ": " + std::strerror(errno));
    const size_t written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
    // Kept now, because fclose may overwrite errno before the message is made.
    const int writeErrno = errno;
    // fwrite may leave bytes in the buffer, so a full disk can show up only when fclose flushes
    // them. Both results are therefore checked.
    const bool closed = std::fclose(f) == 0;
    if (written != static_cast<size_t>(bytes.size()) || !closed)
        OsError("cannot write " + path + ": " +
                std::strerror(written != static_cast<size_t>(bytes.size()) ? writeErrno : errno));
}

std::string Render(const CPyResult& r, const py::object& pathArg, const py::object& plane, bool presentation,
                   const py::object& from, bool force)
{
    // The ending and the output rule are checked before the view is built, so a refused path costs
    // no layout or search.
    const std::string path = PathText(pathArg);
    const ImageKind kind = KindOf(path);
    CliOptions opts;
    opts.out = path;
    opts.force = force;
    OutputTarget target;
    try {
        target = ChooseOutput(opts, "");
    } catch (const CliFailure& f) {
        OsError(f.text);
    }
    CView v = ViewOf(r, plane, presentation, from);
    // The picture is painted into memory first; if drawing fails, the target has not been opened
    // and an existing file keeps its content.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool drawn = kind == ImageKind::kPng   ? v.view->WritePng(buffer)
                       : kind == ImageKind::kSvg ? v.view->WriteSvg(buffer)
                                                 : v.view->WritePdf(buffer);
    buffer.close();
    if (!drawn || bytes.isEmpty())
        throw std::runtime_error("drawing the view failed");
    WriteBytes(target.path, bytes);
    return target.path;
}

py::array_t<uint8_t> Image(const CPyResult& r, const py::object& plane, bool presentation, const py::object& from)
{
    CView v = ViewOf(r, plane, presentation, from);
    // RGBA8888 fixes the byte order in memory as red, green, blue, alpha on every machine, which
    // is what the array promises.
    const QImage image = v.view->Image().convertToFormat(QImage::Format_RGBA8888);
    const int h = image.height();
    const int w = image.width();
    // Rows come first, as imshow expects: a picture 700 wide and 748 high gives the shape (748,
    // 700, 4).
    py::array_t<uint8_t> a(std::vector<py::ssize_t>{h, w, 4});
    // Copied row by row, since Qt sets the distance between scan lines itself while the array's
    // rows are packed at w * 4 bytes.
    for (int y = 0; y < h; ++y)
        std::memcpy(a.mutable_data(y), image.constScanLine(y), static_cast<size_t>(w) * 4);
    return a;
}
} // namespace

void BindRender(py::module_& m)
{
    // Adds to the class that BindResult registers, so BindResult must have run on this module
    // first.
    py::class_<CPyResult> cls = m.attr("Result");
    cls.def("render", &Render, py::arg("path"), py::arg("plane") = py::none(), py::arg("presentation") = false,
            py::arg("from_point") = py::none(), py::arg("force") = false,
            "Paints the field view as `tallowmere-cli render` does and writes it to `path`: PNG\n"
            "or SVG (the client area of 700 x 748 pixels on white) by the name's ending, or with\n"
            "a .pdf name the printed A4 page with the case's parameters. plane: \"xy\", \"xz\" or\n"
            "\"yz\" (None: the case's view plane); presentation: thick lines and bold labels;\n"
            "from_point: (x, y) view pixel of the x-y map to search from first. The output rule\n"
            "is the command line's (a read-only file only with force=True). Returns the path.");
    cls.def("image", &Image, py::arg("plane") = py::none(), py::arg("presentation") = false,
            py::arg("from_point") = py::none(),
            "The same view as an (h, w, 4) uint8 RGBA array, for matplotlib's imshow.");
}
