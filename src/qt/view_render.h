#pragma once
// The field view without a window: a view laid out at the screen's client
// size of 700 x 748 pixels (96 dpi, scale 1.0) around a case and its grid,
// or at another size as a window of that client size shows it, painted into
// an image, an SVG drawing or a one-page PDF.
#include <QImage>
#include <QString>

class QIODevice;
class QPainter;
#include <memory>
#include <optional>

#include "geometry/view_fit.h"
#include "platform/geometry.h"
#include "view/curve_wnd.h"
#include "view/resources.h"

class CAData;
class CAParam;

class COffscreenView {
public:
    // The case must be validated. With a valid grid the profiles and paths
    // are computed (Recompute), from `startPoint` too when one is given
    // (pixels of the 700 x 748 view, moved with the map when `size` lays
    // the view out at another scale). With `size` the pictures are that
    // large, the view laid out and centred in it as a window of that client
    // size shows it.
    COffscreenView(CAParam& param, CAData& data, bool presentation, std::optional<Point> startPoint = {},
                   std::optional<ViewSize> size = {});

    CCurveWnd& View() { return m_view; }
    // Whether the grid held the case's field, so that curves and paths exist.
    bool Computed() const { return m_computed; }
    Rect ClientRect() const { return m_view.m_clientRect; }
    // The x-y map of the 700 x 748 view, where a start point may lie.
    Rect BaseMapRect() const { return m_baseMap; }
    // The pictures' size: the client rectangle's, or the one asked for.
    ViewSize PictureSize() const { return m_size; }

    // The window's paint on a white background.
    QImage Image();
    // The same as PNG or as an SVG drawing, written to an open device.
    bool WritePng(QIODevice& out);
    bool WriteSvg(QIODevice& out);
    // One page, A4 portrait at 300 dpi with the whole page printable, with
    // the parameter block.
    bool WritePdf(QIODevice& out);
    // The same to a file by name.
    bool WritePng(const QString& path);
    bool WriteSvg(const QString& path);
    bool WritePdf(const QString& path);

private:
    // Paints the view centred in the picture at its fonts' resolution.
    void PaintView(QPainter& painter);

    CResources m_res;
    CCurveWnd m_view;
    bool m_computed = false;
    Rect m_baseMap;
    ViewSize m_size;
};
