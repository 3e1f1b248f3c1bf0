// The field map under the search paths: |H| of the plane shown in the
// colour scale, and its colour bar with the decades in A/m along the map's
// right edge. The side maps keep a strip of their layer bands at either edge.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "case/aparam.h"
#include "view/colour_scale.h"
#include "view/curve_wnd.h"
#include "view/draw_context.h"
#include "view/field_map.h"
#include "view/resources.h"
#include "view/surface_objects.h"

namespace {
// The cell index (0..cells-1) under the pixel centre `offset + 0.5` of a
// span of `length` pixels, as the map's read-out finds it.
int CellUnder(int offset, double length, int cells)
{
    const double at = (offset + 0.5) * cells / length;
    const int cell = at < 0 ? 0 : static_cast<int>(at);
    return cell >= cells ? cells - 1 : cell;
}
}  // namespace

bool CCurveWnd::FieldMapShown() const
{
    return m_param && m_param->m_fieldMap == 1 && !m_runActive && ShowsResults() && HasData();
}

void CCurveWnd::DrawFieldMap(DrawContext& dc, int plane)
{
    m_fieldMapDrawn = false;
    if (!FieldMapShown()) return;
    const MapFrame& map = *m_curMap;
    if (map.width <= 0 || map.height <= 0) return;
    // The side maps leave their layer bands visible at the left and right.
    const int strip = plane == kPlaneXY ? 0 : Nearest(kFieldMapBandStrip * m_par.scale);
    const Rect box{map.rect.left + strip, map.rect.top, map.rect.right - strip, map.rect.bottom};
    const int width = box.Width();
    const int height = box.Height();
    if (width <= 0 || height <= 0) return;

    FieldMapPicture& picture = m_fieldMapPicture;
    const bool same = picture.field == m_fieldGeneration && picture.data == m_data && picture.plane == plane &&
                      picture.mapRect == map.rect && picture.box == box && picture.hCells == map.hCells &&
                      picture.vCells == map.vCells && picture.width == map.width && picture.height == map.height;
    if (!same) {
        picture = FieldMapPicture{};
        PlaneMagnitudes cells;
        if (!SamplePlaneMagnitudes(*m_param, *m_data, plane, map.hCells, map.vCells, cells)) return;
        const FieldMapRange range = MagnitudeRange(cells.value);
        if (!range.valid) return;
        // Each cell's colour once, then each pixel takes the colour of its cell.
        std::vector<int> colourOf(cells.value.size());
        for (size_t n = 0; n < cells.value.size(); ++n) colourOf[n] = ScaleIndexOf(cells.value[n], range);
        std::vector<int> column(width);
        for (int x = 0; x < width; ++x) column[x] = CellUnder(box.left + x - map.rect.left, map.width, map.hCells);
        std::vector<Colour> pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const int b = CellUnder(map.rect.bottom - 1 - (box.top + y), map.height, map.vCells);
            const int* row = colourOf.data() + static_cast<size_t>(b) * map.hCells;
            Colour* out = pixels.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) out[x] = ScaleColour(row[column[x]]);
        }
        picture = {m_fieldGeneration, m_data, plane, map.rect, box, map.hCells, map.vCells,
                   map.width, map.height, range, std::move(pixels)};
    }
    dc.DrawImage(box, picture.pixels.data(), width, height);
    m_fieldMapDrawn = true;
    m_fieldMapRange = picture.range;
    m_fieldMapBox = box;
}

CCurveWnd::AxisBand CCurveWnd::HorizontalAxisBand() const
{
    // The axis name stands above the line, the tick labels below it.
    const int y = m_curMap->hAxis.anchor.y;
    return {y - m_par.axisOverhang - m_par.labelHalfHeight,
            y + m_par.labelStep - m_par.arrowHalf + m_par.labelHalfHeight};
}

std::optional<int> CCurveWnd::LabelTop(int y, const AxisBand& axis, const std::vector<Rect>& placed) const
{
    const int half = m_par.labelHalfHeight;
    auto free = [&](int top) {
        if (top < m_fieldMapBox.top || top + 2 * half > m_fieldMapBox.bottom) return false;
        if (top < axis.bottom && axis.top < top + 2 * half) return false;
        for (const Rect& r : placed)
            if (top < r.bottom && r.top < top + 2 * half) return false;
        return true;
    };
    // At its mark, else the nearest free row beside the axis band or beside
    // a label already placed, no further off than it takes to step over the
    // band.
    std::vector<int> tops{y - half, axis.top - 2 * half, axis.bottom};
    for (const Rect& r : placed) {
        tops.push_back(r.top - 2 * half);
        tops.push_back(r.bottom);
    }
    const int reach = axis.bottom - axis.top + 2 * half;
    std::optional<int> best;
    for (int top : tops) {
        const int off = std::abs(top - (y - half));
        if (off > reach || !free(top)) continue;
        if (!best || off < std::abs(*best - (y - half))) best = top;
    }
    return best;
}

void CCurveWnd::DrawColourBar(DrawContext& dc)
{
    if (!m_fieldMapDrawn) return;
    const CWndPar& q = m_par;
    const FieldMapRange& range = m_fieldMapRange;
    const int barWidth = Nearest(10 * q.scale);
    const int inset = Nearest(6 * q.scale);
    const int right = m_fieldMapBox.right - inset;
    const int top = m_fieldMapBox.top + 3 * q.labelHalfHeight;
    const int bottom = m_fieldMapBox.bottom - q.labelHalfHeight - inset;
    const int height = bottom - top;
    if (height < 2 * q.labelHalfHeight) return;
    const Rect bar{right - barWidth, top, right, bottom};

    // The scale from its bright end at the top to its dark end at the bottom.
    std::vector<Colour> scale(height);
    for (int y = 0; y < height; ++y) scale[y] = ScaleColour((height - 1 - y) * kColourScaleSize / height);
    dc.DrawImage(bar, scale.data(), 1, height);

    ScopedPen pen(dc, ToPen(m_res->blackPen));
    dc.MoveTo({bar.left, bar.top});
    dc.LineTo({bar.right, bar.top});
    dc.LineTo({bar.right, bar.bottom});
    dc.LineTo({bar.left, bar.bottom});
    dc.LineTo({bar.left, bar.top});

    ScopedFont font(dc, ToFont(m_res->labelFont));
    const int textRight = bar.left - q.arrowHalf - 2;
    const int textWidth = 2 * q.labelHalfWidth + Nearest(12 * q.scale);
    const AxisBand axis = HorizontalAxisBand();
    const Rect unitBox{bar.right - textWidth, top - 2 * q.labelHalfHeight - 2, bar.right, top - 2};
    std::vector<Rect> labels{unitBox};
    for (double mark : ColourBarMarks(range)) {
        const double t = (mark - range.lowLog) / (range.highLog - range.lowLog);
        const int y = bar.bottom - Nearest(t * height);
        dc.MoveTo({bar.left - q.arrowHalf, y});
        dc.LineTo({bar.left, y});
        const std::optional<int> top = LabelTop(y, axis, labels);
        if (!top) continue;
        const Rect box{textRight - textWidth, *top, textRight, *top + 2 * q.labelHalfHeight};
        labels.push_back(box);
        dc.DrawText(ColourBarLabel(mark), box, kTextRight | kTextVCenter | kTextSingleLine);
    }
    dc.DrawText("A/m", unitBox, kTextRight | kTextVCenter | kTextSingleLine);
}
