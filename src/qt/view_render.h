#pragma once
// The field view without a window: a view laid out at the screen's client
// size of 700 x 748 pixels (96 dpi, scale 1.0) around a case and its grid,
// painted into an image, an SVG drawing or a one-page PDF.
#include <QImage>
#include <QString>

class QIODevice;
#include <memory>
#include <optional>

#include "platform/geometry.h"
#include "view/curve_wnd.h"
#include "view/resources.h"

class CAData;
class CAParam;

class COffscreenView {
public:
    // The case must be validated. With a valid grid the profiles and paths
    // are computed (Recompute), from `startPoint` too when one is given.
    COffscreenView(CAParam& param, CAData& data, bool presentation, std::optional<Point> startPoint = {});

    CCurveWnd& View() { return m_view; }
    // Whether the grid held the case's field, so that curves and paths exist.
    bool Computed() const { return m_computed; }
    Rect ClientRect() const { return m_view.m_clientRect; }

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
    CResources m_res;
    CCurveWnd m_view;
    bool m_computed = false;
};
