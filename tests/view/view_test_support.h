#pragma once
// Validated cases and a recording host for the field view's tests.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "case/aparam.h"
#include "case/validate.h"
#include "platform/geometry.h"
#include "support/recording_messages.h"
#include "support/small_case.h"
#include "view/view_host.h"

// Readable failures for the pixel types.
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const Point& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

namespace view_test {

// The default case, validated.
inline CAParam DefaultCase()
{
    CAParam p;
    RecordingMessages messages;
    EXPECT_TRUE(Validate(p, messages));
    return p;
}

// The tests' small case (support/small_case.h): 41 x 41 x 21 cells of
// 10 cm; the dipole 50 cm deep at (20, 20, 8), the search plane at level 16.
inline CAParam SmallCase(int inclination = 0)
{
    CAParam p = small_case::Inputs();
    p.m_inclination = inclination;
    return small_case::Validated(p);
}

// The client area of the view at 96 dpi: the window rectangle less the
// 2-pixel sunken edge.
inline Rect ClientRect96()
{
    return Rect{0, 0, 700, 748};
}

class RecordingHost : public IViewHost {
public:
    void Invalidate(bool erase) override { calls.push_back(erase ? "invalidate+erase" : "invalidate"); }
    void UpdateNow() override { calls.push_back("update"); }
    void Capture() override { calls.push_back("capture"); }
    void Release() override { calls.push_back("release"); }
    std::vector<std::string> calls;
};

} // namespace view_test
