// Painting the field view of the default case (201 x 201 x 101 cells) with
// Qt: each plane into the 700 x 748 image of the screen, one PDF page and
// one SVG drawing, timed after the field and Recompute are done; then the
// paint of each plane with the field map on, on the one core that paints,
// and a resize of the view to a new scale with and without its paint.
//
//   bench_render [--steps N] [--repeat N]
//
// The field is computed once first on every usable processor; --steps
// shortens that run; --repeat sets how many paints are timed (default 50).
#include <QBuffer>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "case/aparam.h"
#include "case/validate.h"
#include "fdtd/store/adata.h"
#include "fdtd/fdtd.h"
#include "platform/notify.h"
#include "platform/user_message.h"
#include "qt/view_render.h"
#include "view/view_resize.h"
#include "bench_support.h"

namespace {

template <typename Work>
double MillisecondsPer(int repeat, Work work)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < repeat; ++n) work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / repeat;
}

}  // namespace

int main(int argc, char** argv)
{
    int steps = 0, repeat = 50;
    for (int n = 1; n + 1 < argc; n += 2) {
        if (std::strcmp(argv[n], "--steps") == 0) steps = std::atoi(argv[n + 1]);
        if (std::strcmp(argv[n], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[n + 1]));
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    CAParam param;
    bench::PrintMessages messages;
    if (!Validate(param, messages)) return 1;
    CAData data;
    if (const int failed = bench::ComputeCase(param, data, steps, "bench_render")) return failed;

    const char* names[] = {"x-y", "x-z", "y-z"};
    for (int plane = 0; plane < 3; ++plane) {
        param.m_viewPlane = plane;
        const auto t0 = std::chrono::steady_clock::now();
        COffscreenView view(param, data, false, Point{450, 300});
        const double setup = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const double image = MillisecondsPer(repeat, [&] { view.Image(); });
        const double png = MillisecondsPer(repeat, [&] {
            QByteArray bytes;
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            view.WritePng(out);
        });
        const double svg = MillisecondsPer(std::max(1, repeat / 5), [&] {
            QByteArray bytes;
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            view.WriteSvg(out);
        });
        const double pdf = MillisecondsPer(std::max(1, repeat / 5), [&] {
            QByteArray bytes;
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            view.WritePdf(out);
        });
        std::printf("%s plane: view with Recompute %.1f ms; paint %.2f ms, PNG %.2f ms, SVG %.2f ms, PDF page %.2f ms\n",
                    names[plane], setup, image, png, svg, pdf);
    }
    // The field map samples |H| of the plane and fills the map at every paint.
    param.m_fieldMap = 1;
    for (int plane = 0; plane < 3; ++plane) {
        param.m_viewPlane = plane;
        COffscreenView view(param, data, false, Point{450, 300});
        const double image = MillisecondsPer(repeat, [&] { view.Image(); });
        std::printf("%s plane with the field map: paint %.2f ms\n", names[plane], image);
    }
    // A window resized to a new scale and back, as a drag of its edge does:
    // the layout, the profiles and the paths again, alone and with the paint
    // that follows.
    param.m_fieldMap = 0;
    for (int plane = 0; plane < 3; ++plane) {
        param.m_viewPlane = plane;
        COffscreenView view(param, data, false, Point{450, 300});
        int flip = 0;
        const double resize = MillisecondsPer(repeat, [&] { ScaleView(view.View(), ++flip % 2 ? 1.25 : 1.0); });
        const double resizePaint = MillisecondsPer(repeat, [&] {
            ScaleView(view.View(), ++flip % 2 ? 1.25 : 1.0);
            view.Image();
        });
        std::printf("%s plane resized to a new scale: %.3f ms; with the paint after it %.2f ms\n", names[plane],
                    resize, resizePaint);
    }
    return 0;
}
