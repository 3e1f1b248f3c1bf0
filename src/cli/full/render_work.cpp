// `render`: the work of the command, with Qt started off screen (the
// program that runs the other commands is linked without Qt; see
// cli/library_commands.h).
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "case/aparam.h"
#include "case/number_text.h"
#include "cli/cli_case.h"
#include "cli/command.h"
#include "cli/interrupt_guard.h"
#include "cli/library_commands.h"
#include "cli/output_target.h"
#include "cli/terminal_text.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "platform/atomic_replace.h"
#include "platform/file.h"
#include "platform/node_kind.h"
#include "geometry/view_fit.h"
#include "qt/view_render.h"

namespace {


constexpr const char* kTemporaryMark = ".render-tmp-";

enum class ImageKind { kPng, kSvg, kPdf };

bool EndsWith(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size()) return false;
    for (size_t n = 0; n < tail.size(); ++n)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + n])) != tail[n]) return false;
    return true;
}

ImageKind KindOf(const std::string& path, bool print)
{
    const bool pdf = EndsWith(path, ".pdf");
    if (print && !pdf) throw CliFailure{kExitUsage, "--print writes a PDF page: name the output FILE.pdf"};
    if (pdf) return ImageKind::kPdf;
    if (EndsWith(path, ".png")) return ImageKind::kPng;
    if (EndsWith(path, ".svg")) return ImageKind::kSvg;
    throw CliFailure{kExitUsage, "--out must end in .png, .svg or .pdf"};
}

// "X,Y" in view pixels.
Point ParseFrom(const std::string& text)
{
    const size_t comma = text.find(',');
    std::optional<int32_t> x, y;
    if (comma != std::string::npos) {
        x = ParseInt32(std::string_view(text).substr(0, comma));
        y = ParseInt32(std::string_view(text).substr(comma + 1));
    }
    if (!x || !y) throw CliFailure{kExitUsage, "--from needs X,Y in view pixels, e.g. --from 450,300"};
    return {*x, *y};
}

// "WxH" in pixels, each side from the smallest view that keeps its labels
// apart to a picture that still fits in memory.
constexpr int kMaxImageSide = 16000;
ViewSize ParseSize(const std::string& text)
{
    const size_t x = text.find_first_of("xX");
    std::optional<int32_t> w, h;
    if (x != std::string::npos) {
        w = ParseInt32(std::string_view(text).substr(0, x));
        h = ParseInt32(std::string_view(text).substr(x + 1));
    }
    if (!w || !h) throw CliFailure{kExitUsage, "--size needs WIDTHxHEIGHT in pixels, e.g. --size 1400x1496"};
    CWndPar smallest;
    smallest.SetScale(kMinFitScale);
    const ViewSize least = ContentSizeOf(smallest);
    if (*w < least.width || *h < least.height || *w > kMaxImageSide || *h > kMaxImageSide)
        throw CliFailure{kExitUsage, "--size " + std::to_string(*w) + "x" + std::to_string(*h) +
                                         " is out of range: from " + std::to_string(least.width) + "x" +
                                         std::to_string(least.height) + " to " + std::to_string(kMaxImageSide) + "x" +
                                         std::to_string(kMaxImageSide) + " pixels"};
    return {*w, *h};
}

// Qt's own chatter (missing runtime folders and the like) stays off the
// command's stderr; what Qt calls critical gets one line.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) PrintLine(stderr, "tallowmere-cli: Qt: " + text.toStdString());
}

// Qt without a display, started only by this command.
class OffscreenQt {
public:
    OffscreenQt()
    {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler(QtMessage);
        m_app.emplace(m_argc, m_argv);
        // Qt takes the user's locale; every number the command prints stays
        // with the full stop.
        std::setlocale(LC_NUMERIC, "C");
    }

private:
    int m_argc = 1;
    char m_name[16] = "tallowmere-cli";
    char* m_argv[2] = {m_name, nullptr};
    std::optional<QGuiApplication> m_app;
};


[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason)
{
    throw CliFailure{kExitRunFailed, "cannot write " + path + ": " + reason};
}

// The image is saved as run and export save: into a temporary beside the
// file, renamed over it only when complete, so that a failure (a full
// disk, a link or a FIFO put there after the check) leaves the old file as
// it was and no temporary.
void WriteStaged(const OutputTarget& target, const QByteArray& bytes)
{
    const std::string& path = target.path;
    bool exists = false;
    std::string file;
    try {
        const SaveTargetState state = CheckSaveTarget(path, !target.nameFromCase);
        file = state.file;
        exists = state.exists;
    } catch (const FileError& e) {
        throw CliFailure{kExitRunFailed, e.what()};
    }
    CAtomicReplace replace(file, kTemporaryMark);
    replace.RemoveStaleTemporaries();
    // A replaced file's owner and bits are the replace's to keep.
    if (const int error = replace.CreateTemporary(exists ? 0600 : 0666))
        CannotWrite(path, std::strerror(error));
    try {
        File& temporary = replace.Temporary();
        temporary.Write(bytes.constData(), static_cast<size_t>(bytes.size()));
        temporary.Sync();
        temporary.Close();
    } catch (const FileError& e) {
        // The temporary's hidden name means nothing to the user.
        std::string text = e.what();
        const std::string& hidden = replace.TemporaryPath();
        for (size_t at; (at = text.find(hidden)) != std::string::npos;)
            text.replace(at, hidden.size(), path);
        throw CliFailure{kExitRunFailed, text};
    }
    NodeStatus now;
    if (LookAt(file, false, now) == 0 && now.type != NodeType::Regular)
        CannotWrite(path, "it is now " + NodeKind(now.type) + ", not a regular file");
    if (const int error = replace.Replace())
        CannotWrite(path, std::strerror(error));
}
}  // namespace

int CmdRender(const CliOptions& given)
{
    const RenderOptions& render = RenderArguments();
    CliOptions opts = given;
    if (!opts.out) throw CliFailure{kExitUsage, "render needs --out IMAGE (.png, .svg or .pdf)"};
    const ImageKind kind = KindOf(*opts.out, render.print);
    // An empty --plane is a plane not named, refused like any other.
    if (render.plane) {
        const char* planes[] = {"xy", "xz", "yz"};
        int plane = -1;
        for (int n = 0; n < 3; ++n)
            if (*render.plane == planes[n]) plane = n;
        if (plane < 0) throw CliFailure{kExitUsage, "--plane must be xy, xz or yz"};
        opts.sets.push_back("viewPlane=" + std::to_string(plane));
    }
    if (render.fieldMap) opts.sets.push_back("fieldMap=1");
    const std::optional<Point> from = render.from ? std::optional<Point>(ParseFrom(*render.from)) : std::nullopt;
    const std::optional<ViewSize> size = render.size ? std::optional<ViewSize>(ParseSize(*render.size)) : std::nullopt;
    if (size && kind == ImageKind::kPdf)
        throw CliFailure{kExitUsage, "--size sets an image's size: a PDF page is printed at the view's own"};

    CAParam param;
    CAData data;
    PrepareValidCase(opts, param, data);
    const OutputTarget target = ChooseOutput(opts, "");

    OffscreenQt qt;
    COffscreenView view(param, data, render.presentation, from, size);
    if (from && !view.BaseMapRect().Contains(*from)) {
        const Rect r = view.BaseMapRect();
        throw CliFailure{kExitUsage, "--from " + std::to_string(from->x) + "," + std::to_string(from->y) +
                                         " lies outside the x-y map (x " + std::to_string(r.left) + ".." +
                                         std::to_string(r.right - 1) + ", y " + std::to_string(r.top) + ".." +
                                         std::to_string(r.bottom - 1) + ")"};
    }
    if (!view.Computed())
        PrintLine(stderr, "tallowmere-cli: note: the case holds no computed field for these cells; "
                          "the view shows no profiles and no search paths");

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool drawn = kind == ImageKind::kPng   ? view.WritePng(buffer)
                       : kind == ImageKind::kSvg ? view.WriteSvg(buffer)
                                                 : view.WritePdf(buffer);
    buffer.close();
    if (!drawn || bytes.isEmpty()) throw CliFailure{kExitRunFailed, "drawing the view failed"};
    {
        // Ctrl-C, SIGTERM or SIGHUP while the image is saved: the save
        // finishes first, so that it never leaves a temporary.
        InterruptGuard interrupts;
        WriteStaged(target, bytes);
    }

    const char* planeNames[] = {"X - Y", "X - Z", "Y - Z"};
    const std::string what = kind == ImageKind::kPdf ? "page" : "view";
    PrintLine(stdout, std::string(planeNames[view.View().DrawnPlane()]) + " plane " + what + " written to " +
                          target.path);
    return kExitOk;
}
