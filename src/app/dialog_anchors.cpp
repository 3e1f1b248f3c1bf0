#include "app/dialog_anchors.h"

#include <algorithm>

namespace {
// Whether each edge pair moves with the dialog's width (x) and height (y).
bool MovesRight(ControlAnchor a) { return a == ControlAnchor::kBottomRight || a == ControlAnchor::kTopRight; }
bool MovesDown(ControlAnchor a) { return a == ControlAnchor::kBottomLeft || a == ControlAnchor::kBottomRight; }

bool Overlap(int a0, int a1, int b0, int b1) { return a0 < b1 && b0 < a1; }

constexpr int kUnbounded = 1 << 24;
} // namespace

QRect PlaceAnchored(const QRect& base, ControlAnchor anchor, QSize grow)
{
    if (anchor == ControlAnchor::kFill)
        return QRect(base.topLeft(), base.size() + grow);
    return base.translated(MovesRight(anchor) ? grow.width() : 0, MovesDown(anchor) ? grow.height() : 0);
}

QSize MinimumGrowth(const std::vector<AnchoredRect>& controls, QSize gap, QSize minFill)
{
    // Nothing in the way: the dialog could shrink to nothing.
    int dxMin = -kUnbounded, dyMin = -kUnbounded;
    for (const AnchoredRect& c : controls)
        if (c.anchor == ControlAnchor::kFill) {
            dxMin = std::max(dxMin, minFill.width() - c.base.width());
            dyMin = std::max(dyMin, minFill.height() - c.base.height());
        }
    // A control that follows an edge closes on one that does not, on the
    // side of that edge; the view (kFill) follows both and is bounded by
    // its own minimum alone.
    for (const AnchoredRect& a : controls)
        for (const AnchoredRect& b : controls) {
            if (a.anchor == ControlAnchor::kFill || b.anchor == ControlAnchor::kFill)
                continue;
            const QRect& p = a.base;
            const QRect& q = b.base;
            // b right of a, b moving with the right edge and a not.
            if (MovesRight(b.anchor) && !MovesRight(a.anchor) && p.right() < q.left() &&
                Overlap(p.top(), p.bottom() + 1, q.top(), q.bottom() + 1))
                dxMin = std::max(dxMin, p.right() + 1 + gap.width() - q.left());
            // b below a, b moving with the bottom edge and a not.
            if (MovesDown(b.anchor) && !MovesDown(a.anchor) && p.bottom() < q.top() &&
                Overlap(p.left(), p.right() + 1, q.left(), q.right() + 1))
                dyMin = std::max(dyMin, p.bottom() + 1 + gap.height() - q.top());
        }
    return QSize(std::min(dxMin, 0), std::min(dyMin, 0));
}

QSize StartSize(QSize full, QSize minimum, QSize available)
{
    return QSize(std::max(minimum.width(), std::min(full.width(), available.width())),
                 std::max(minimum.height(), std::min(full.height(), available.height())));
}
