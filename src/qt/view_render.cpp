#include "qt/view_render.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "geometry/wnd_par.h"
#include "qt/print_page.h"
#include "qt/qpainter_draw_context.h"

namespace {
constexpr int kScreenDpi = 96;
}  // namespace

COffscreenView::COffscreenView(CAParam& param, CAData& data, bool presentation, std::optional<Point> startPoint)
{
    m_res.InitialiseForDialog();
    if (presentation) m_res.SetPresentation(1);
    m_view.CreateDetached(m_res, param, data, nullptr, kScreenDpi);
    if (startPoint) {
        m_view.m_startPoint = *startPoint;
        m_view.m_startSet = true;
    }
    m_computed = m_view.Recompute();
    // Paint as the window shows its plane.
    m_view.SelectPlane(m_view.DrawnPlane());
}

QImage COffscreenView::Image()
{
    const Rect c = ClientRect();
    QImage image(c.Width(), c.Height(), QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPainterDrawContext dc(painter, kScreenDpi);
    m_view.OnPaint(dc);
    painter.end();
    return image;
}

bool COffscreenView::WritePng(QIODevice& out) { return Image().save(&out, "PNG"); }

bool COffscreenView::WriteSvg(QIODevice& out)
{
    const Rect c = ClientRect();
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setSize(QSize(c.Width(), c.Height()));
    svg.setViewBox(QRect(0, 0, c.Width(), c.Height()));
    svg.setResolution(kScreenDpi);
    svg.setTitle(QStringLiteral("Tallowmere field view"));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    painter.fillRect(QRect(0, 0, c.Width(), c.Height()), Qt::white);
    QPainterDrawContext dc(painter, kScreenDpi);
    m_view.OnPaint(dc);
    return painter.end();
}

bool COffscreenView::WritePdf(QIODevice& out)
{
    QPdfWriter pdf(&out);
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("Bracken Holt.pdf"));
    pdf.setCreator(QStringLiteral("tallowmere-cli"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&pdf)) return false;
    PrintViewPage(m_view, painter, pdf.width(), pdf.height());
    return painter.end();
}

namespace {
template <typename Write>
bool ToFile(const QString& path, Write write)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool ok = write(file);
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}
}  // namespace

bool COffscreenView::WritePng(const QString& path)
{
    return ToFile(path, [this](QIODevice& out) { return WritePng(out); });
}
bool COffscreenView::WriteSvg(const QString& path)
{
    return ToFile(path, [this](QIODevice& out) { return WriteSvg(out); });
}
bool COffscreenView::WritePdf(const QString& path)
{
    return ToFile(path, [this](QIODevice& out) { return WritePdf(out); });
}
