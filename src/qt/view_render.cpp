/*
 * Builds a field view without a window and renders it on demand. The constructor lays the view
 * out, computes its curves once and selects the plane to show; the writers then only paint that
 * state. PNG and SVG share PaintView, while PDF hands the view to PrintViewPage with the page's
 * own dimensions. The overloads taking a path open the file and pass it to the overload taking a
 * device.
 */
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
#include "view/view_resize.h"

#include <algorithm>

namespace {
constexpr int kScreenDpi = 96;
}  // namespace

COffscreenView::COffscreenView(CAParam& param, CAData& data, bool presentation, std::optional<Point> startPoint,
                               std::optional<ViewSize> size)
{
    m_res.InitialiseForDialog();
    if (presentation) m_res.SetPresentation(1);
    m_view.CreateDetached(m_res, param, data, nullptr, kScreenDpi);
    // Copied before FitViewTo can rescale the layout, so that it stays in the same unscaled pixels
    // as the start point.
    m_baseMap = m_view.m_layout[kPlaneXY].map.rect;
    if (startPoint) {
        m_view.m_startPoint = *startPoint;
        m_view.m_startSet = true;
    }
    // Laid out for the size before anything is traced (the view has no
    // field yet, so the new scale costs nothing).
    m_size = size ? *size : ViewSize{ClientRect().Width(), ClientRect().Height()};
    if (size) FitViewTo(m_view, size->width, size->height);
    m_computed = m_view.Recompute();
    // Paint as the window shows its plane.
    m_view.SelectPlane(m_view.DrawnPlane());
}

void COffscreenView::PaintView(QPainter& painter)
{
    const Rect c = ClientRect();
    // A client rectangle 700 wide in a picture 1000 wide is shifted right by 150. In a smaller
    // picture the offset stops at 0, so the view keeps its top left corner and is cut off at the
    // right and bottom.
    const QPoint offset(std::max(0, (m_size.width - c.Width()) / 2), std::max(0, (m_size.height - c.Height()) / 2));
    if (!offset.isNull()) painter.translate(offset); // the view's own size draws as it always has
    QPainterDrawContext dc(painter, FontDpiAt(kScreenDpi, m_view.m_par.scale, 1.0));
    m_view.OnPaint(dc);
}

QImage COffscreenView::Image()
{
    QImage image(m_size.width, m_size.height, QImage::Format_RGB32);
    // 96 dots per inch / 0.0254 m per inch = 3779.5, rounded up.
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintView(painter);
    // Painting must be finished before the image is handed to the caller.
    painter.end();
    return image;
}

bool COffscreenView::WritePng(QIODevice& out) { return Image().save(&out, "PNG"); }

bool COffscreenView::WriteSvg(QIODevice& out)
{
    const QRect picture(0, 0, m_size.width, m_size.height);
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setSize(picture.size());
    svg.setViewBox(picture);
    svg.setResolution(kScreenDpi);
    svg.setTitle(QStringLiteral("Tallowmere field view"));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    painter.fillRect(picture, Qt::white);
    PaintView(painter);
    return painter.end();
}

bool COffscreenView::WritePdf(QIODevice& out)
{
    QPdfWriter pdf(&out);
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("Bracken Holt.pdf"));
    pdf.setCreator(QStringLiteral("tallowmere-cli"));
    // With no margins, the width and height passed to PrintViewPage span the full sheet, about
    // 2480 x 3508 dots at 300 dpi.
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
    // Closing flushes buffered bytes, so a failure such as a full disk may show only now; the
    // error is therefore read after close.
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
