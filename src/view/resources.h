#pragma once
// The fonts, pens and brushes the field view draws with, in the normal and
// the presentation variant (thicker lines, bold small text), as plain
// descriptions. The drawing surface realises them on screen and paper; the
// curves and path records point at the pens held here, so the descriptions
// keep their addresses across a change of mode.
#include <cstdint>
#include <string>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class PenStyle { kNone = 0, kSolid = 1, kDotted = 2 };

constexpr int kFontWeightNormal = 400;
constexpr int kFontWeightBold = 700;

// An empty description (face empty, size 0) stands for an object that does
// not exist.
struct FontDesc {
    std::string face;    // family: "Arial", "Courier New"
    int pointTenths = 0; // size in tenths of a point
    int weight = 0;      // kFontWeightNormal or kFontWeightBold
    friend bool operator==(const FontDesc&, const FontDesc&) = default;
};

struct PenDesc {
    PenStyle style = PenStyle::kNone;
    int width = 0; // pixels (logical units on paper)
    Rgb colour;
    friend bool operator==(const PenDesc&, const PenDesc&) = default;
};

struct BrushDesc {
    bool solid = false; // false: no brush
    Rgb colour;
    friend bool operator==(const BrushDesc&, const BrushDesc&) = default;
};

class CResources {
public:
    CResources() = default; // every object empty, created false
    virtual ~CResources() = default;
    CResources(const CResources&) = delete;
    CResources& operator=(const CResources&) = delete;

    FontDesc axisFont;   // axis names
    FontDesc labelFont;  // tick labels, legends, read-outs, path length
    FontDesc blockFont;  // parameter block
    FontDesc titleFont;  // plane title
    PenDesc blackPen;    // axes, arrowheads, Htot curve
    PenDesc gridPen;     // frame rectangles and grid lines
    PenDesc greenPen;    // Hy curve
    PenDesc redPen;      // Hz curve, chosen-point path, distance curve, probe circle
    PenDesc magentaPen;  // search plane line
    PenDesc bluePen;     // Hx curve, search paths, ring of circles
    PenDesc sourcePen;   // source symbol
    BrushDesc blackBrush; // arrowhead fill
    BrushDesc whiteBrush; // view background
    int presentation = 0; // 0 normal, 1 presentation mode
    bool created = false; // the objects exist
    // Counts every CreateResources, so that whoever realises the objects
    // knows when to build them again.
    unsigned generation = 0;

    // Fills every font, pen and brush for the current `presentation`.
    // The objects must not exist already (false, nothing changed, if they do).
    bool CreateResources();
    // Empties every font, pen and brush; created stays as it is.
    void DeleteResources();
    // The dialog's initialisation: presentation 0, and the objects created
    // unless they already are.
    void InitialiseForDialog();
    // The presentation-mode toggle with the check box's new value (0 or 1):
    // delete every object and create them again for that mode. The caller
    // then invalidates the view with erasing and updates it at once.
    void SetPresentation(int value);
};
