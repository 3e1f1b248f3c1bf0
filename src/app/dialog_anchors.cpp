#include "app/dialog_anchors.h"

#include <algorithm>

namespace {
// Whether each edge pair moves with the dialog's width (x) and height (y).
bool MovesRight(ControlAnchor a) { return a == ControlAnchor::kBottomRight || a == ControlAnchor::kTopRight; }
bool MovesDown(ControlAnchor a) { return a == ControlAnchor::kBottomLeft || a == ControlAnchor::kBottomRight; }

bool Overlap(int a0, int a1, int b0, int b1) { return a0 < b1 && b0 < a1; }

constexpr int kUnbounded = 1 << 24;

// How much of a margin of `margin` pixels a dialog `grow` pixels larger
// (negative: smaller) gives up.
int MarginGivenUp(int grow, int margin) { return std::clamp(-grow, 0, std::max(margin, 0)); }

// The least growth at which something needing `need` pixels of the
// relative movement (negative: room it may lose) has it, when the first
// `margin` pixels of a shrink cost it nothing.
int LeastGrowth(int need, int margin) { return need < 0 ? need - std::max(margin, 0) : need; }
} // namespace

QRect PlaceAnchored(const QRect& base, ControlAnchor anchor, QSize grow, QSize margin)
{
    const int left = MarginGivenUp(grow.width(), margin.width());
    const int up = MarginGivenUp(grow.height(), margin.height());
    if (anchor == ControlAnchor::kFill)
        return QRect(base.topLeft() - QPoint(left, up), base.size() + grow + QSize(left, up));
    return base.translated(MovesRight(anchor) ? grow.width() : -left, MovesDown(anchor) ? grow.height() : -up);
}

QSize MinimumGrowth(const std::vector<AnchoredRect>& controls, QSize gap, QSize minFill, QSize margin)
{
    // Nothing in the way: the dialog could shrink to nothing.
    int dxMin = -kUnbounded, dyMin = -kUnbounded;
    for (const AnchoredRect& c : controls)
        if (c.anchor == ControlAnchor::kFill) {
            dxMin = std::max(dxMin, LeastGrowth(minFill.width() - c.base.width(), margin.width()));
            dyMin = std::max(dyMin, LeastGrowth(minFill.height() - c.base.height(), margin.height()));
        }
    // A control that follows an edge closes on one that does not, on the
    // side of that edge (the latter moving away by the margin given up); the
    // view (kFill) follows both and is bounded by its own minimum alone.
    for (const AnchoredRect& a : controls)
        for (const AnchoredRect& b : controls) {
            if (a.anchor == ControlAnchor::kFill || b.anchor == ControlAnchor::kFill)
                continue;
            const QRect& p = a.base;
            const QRect& q = b.base;
            // b right of a, b moving with the right edge and a not.
            if (MovesRight(b.anchor) && !MovesRight(a.anchor) && p.right() < q.left() &&
                Overlap(p.top(), p.bottom() + 1, q.top(), q.bottom() + 1))
                dxMin = std::max(dxMin, LeastGrowth(p.right() + 1 + gap.width() - q.left(), margin.width()));
            // b below a, b moving with the bottom edge and a not.
            if (MovesDown(b.anchor) && !MovesDown(a.anchor) && p.bottom() < q.top() &&
                Overlap(p.left(), p.right() + 1, q.left(), q.right() + 1))
                dyMin = std::max(dyMin, LeastGrowth(p.bottom() + 1 + gap.height() - q.top(), margin.height()));
        }
    return QSize(std::min(dxMin, 0), std::min(dyMin, 0));
}

QSize StartSize(QSize full, QSize minimum, QSize available)
{
    return QSize(std::max(minimum.width(), std::min(full.width(), available.width())),
                 std::max(minimum.height(), std::min(full.height(), available.height())));
}
