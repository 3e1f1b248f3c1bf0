/*
 * Builds the table of the main dialog's controls and serves it as one shared, constant list. A
 * single function appends the records section by section, each carrying its place in dialog units,
 * its style and the anchor in force when it was added. The list is made at the first request, and
 * lookup by id scans that same list, so both callers and lookups see identical records.
 */
#include "app/dlg_template.h"

namespace {
using K = ControlKind;

// The order of the calls is the creation and tab order, so moving a line for tidiness also changes
// how the keyboard walks the dialog.
std::vector<TemplateControl> Build()
{
    std::vector<TemplateControl> t;
    ControlAnchor anchor = ControlAnchor::kBottomLeft; // of the section being added
    // Both captures are by reference: the current anchor is copied into each record as it is
    // added. Assigning `anchor` therefore affects only the controls that follow, and a section
    // moved elsewhere takes the anchor set last before it.
    auto add = [&t, &anchor](int id, K kind, int x, int y, int w, int h, const char* text, unsigned style = kFree) {
        t.push_back(TemplateControl{id, kind, x, y, w, h, text, style, anchor});
    };

    // Project: cell size and counts.
    add(kIdStatic, K::Group, 24, 492, 138, 120, "Project");
    // A label beside an entry sits 2 units lower, because it is 8 high and the entry 12: (12 - 8)
    // / 2 = 2, here 505 + 2 = 507. Keep the offset when moving either one.
    add(kIdStatic, K::Label, 32, 507, 52, 8, "Yee Cell Size");
    add(kIdCellSize, K::Entry, 86, 505, 36, 12, nullptr, kDigitsOnly);
    add(kIdStatic, K::Label, 126, 507, 14, 8, "cm");
    add(kIdStatic, K::Label, 32, 525, 100, 8, "Must be odd numbers:");
    add(kIdStatic, K::Label, 32, 543, 52, 8, "x Cells");
    add(kIdXCells, K::Entry, 86, 541, 36, 12, nullptr, kDigitsOnly);
    add(kIdStatic, K::Label, 32, 561, 52, 8, "y Cells");
    add(kIdYCells, K::Entry, 86, 559, 36, 12, nullptr, kDigitsOnly | kReadOnly);
    add(kIdStatic, K::Label, 32, 579, 52, 8, "z Cells");
    add(kIdZCells, K::Entry, 86, 577, 36, 12, nullptr, kDigitsOnly);

    // Layers: one row per layer from the top, four columns.
    add(kIdStatic, K::Group, 174, 492, 240, 120, "Layers");
    add(kIdStatic, K::Label, 214, 503, 44, 8, "Depth [cm]", kCentred);
    // The Greek letters are written as UTF-8 bytes. A hex escape runs on as long as hex digits
    // follow; the "r" here ends it, but a letter from a to f would be swallowed and need a split
    // literal.
    add(kIdStatic, K::Label, 262, 503, 44, 8, "\xce\xbcr", kCentred);
    add(kIdStatic, K::Label, 310, 503, 44, 8, "\xce\xb5r", kCentred);
    add(kIdStatic, K::Label, 358, 503, 44, 8, "\xcf\x83 [S/m]", kCentred);
    struct Row {
        const char* name;
        int depth, mu, eps, sigma;
        unsigned muStyle;
        bool air;
    };
    // The array is local, but the records may keep the name pointers because string literals live
    // as long as the program.
    const Row rows[] = {
        {"Air", kIdAirDepth, kIdAirMu, kIdAirEps, kIdAirSigma, kPositiveReal, true},
        {"Snow 2", kIdSnow2Depth, kIdSnow2Mu, kIdSnow2Eps, kIdSnow2Sigma, kPositiveReal, false},
        {"Snow 1", kIdSnow1Depth, kIdSnow1Mu, kIdSnow1Eps, kIdSnow1Sigma, kFree, false},
        {"Snow 0", kIdSnow0Depth, kIdSnow0Mu, kIdSnow0Eps, kIdSnow0Sigma, kPositiveReal, false},
        {"Soil", kIdSoilDepth, kIdSoilMu, kIdSoilEps, kIdSoilSigma, kPositiveReal, false},
    };
    // Rows are 18 units apart: the five start at 514, 532, 550, 568 and 586. The last entry ends
    // at 598, inside the group's lower edge at 492 + 120 = 612; a sixth row would end at 616 and
    // need a taller group.
    int y = 514;
    for (const Row& r : rows) {
        // Read-only is or-ed into each entry's own style, so the air row keeps its character rules
        // and only loses editing.
        const unsigned ro = r.air ? kReadOnly : kFree;
        add(kIdStatic, K::Label, 182, y + 2, 30, 8, r.name);
        add(r.depth, K::Entry, 214, y, 44, 12, nullptr, kDigitsOnly | ro);
        add(r.mu, K::Entry, 262, y, 44, 12, nullptr, r.muStyle | ro);
        add(r.eps, K::Entry, 310, y, 44, 12, nullptr, kPositiveReal | ro);
        add(r.sigma, K::Entry, 358, y, 44, 12, nullptr, kFree | ro);
        y += 18;
    }

    // Dipole.
    add(kIdStatic, K::Group, 426, 492, 120, 120, "Dipole");
    add(kIdStatic, K::Label, 434, 512, 50, 8, "Burial Depth");
    add(kIdBurialDepth, K::Entry, 486, 510, 36, 12, nullptr, kDigitsOnly);
    add(kIdStatic, K::Label, 526, 512, 14, 8, "cm");
    add(kIdStatic, K::Label, 434, 540, 50, 8, "Inclination");
    add(kIdInclination, K::Entry, 486, 538, 36, 12, nullptr, kDigitsOnly);
    add(kIdStatic, K::Label, 526, 540, 16, 8, "Deg");

    // Display selectors.
    anchor = ControlAnchor::kBottomRight;
    add(kIdStatic, K::Label, 559, 502, 58, 8, "View Plane");
    // The bar separates the items and the blank after it belongs to the item's text, so this gives
    // three items, each with a leading blank.
    add(kIdViewPlane, K::Selector, 618, 500, 54, 13, " x - y| x - z| y - z");
    add(kIdStatic, K::Label, 559, 518, 58, 8, "H Field Profile");
    add(kIdProfileMode, K::Selector, 618, 516, 54, 13, " absolute| signed");
    add(kIdStatic, K::Label, 559, 534, 58, 8, "# of Rx Antennas");
    add(kIdAntennas, K::Selector, 618, 532, 54, 13, " 3| 2");
    // Shown above the other selectors (484 against 500) but added after them, so it comes last of
    // the four in tab order.
    add(kIdStatic, K::Label, 559, 486, 58, 8, "Field Accuracy");
    add(kIdFieldAccuracy, K::Selector, 618, 484, 54, 13, " standard| to the edge");

    // Search plane.
    add(kIdStatic, K::Group, 558, 552, 114, 60, "   Search Plane");
    add(kIdStatic, K::Label, 566, 568, 38, 8, "Elevation");
    add(kIdElevation, K::Entry, 606, 566, 36, 12, nullptr, kDigitsOnly);
    add(kIdStatic, K::Label, 646, 568, 14, 8, "cm");
    add(kIdRedraw, K::Button, 591, 590, 48, 14, "Redraw");

    // Commands.
    add(kIdCalculate, K::Button, 558, 384, 48, 14, "Calculate");
    add(kIdCancel, K::Button, 624, 384, 48, 14, "Cancel");
    add(kIdSave, K::Button, 558, 408, 48, 14, "Save");
    add(kIdOpen, K::Button, 624, 408, 48, 14, "Open");
    add(kIdPrint, K::Button, 558, 432, 48, 14, "Print");
    add(kIdQuit, K::DefaultButton, 624, 432, 48, 14, "Quit");
    add(kIdPresentation, K::CheckBox, 558, 462, 100, 10, "  Presentation Mode");
    add(kIdFieldMap, K::CheckBox, 558, 473, 100, 10, "  Field Map");
    // 476..486 below it is kept free for a second check box of the display.

    // Progress.
    anchor = ControlAnchor::kTopRight;
    // The right edge, 552 + 120 = 672, lines up with those of the search plane (558 + 114) and the
    // right-hand command buttons (624 + 48).
    add(kIdStatic, K::Group, 552, 18, 120, 100, "Progress");
    // EnableForRun names the step, step count and computing time entries by id to leave them
    // enabled during a run; another entry added to this group would be disabled unless it is named
    // there too.
    add(kIdStep, K::Entry, 560, 32, 50, 12, nullptr, kDigitsOnly | kReadOnly);
    add(kIdStatic, K::Label, 614, 34, 30, 8, "out of");
    add(kIdStepCount, K::Entry, 560, 50, 50, 12, nullptr, kDigitsOnly | kReadOnly);
    add(kIdStatic, K::Label, 614, 52, 30, 8, "Steps");
    add(kIdProgress, K::Progress, 560, 70, 104, 12, nullptr);
    add(kIdStatic, K::Label, 560, 88, 104, 8, "Computing Time");
    add(kIdComputingTime, K::Entry, 560, 98, 104, 12, nullptr, kReadOnly);
    return t;
}
} // namespace

const std::vector<TemplateControl>& MainDialogTemplate()
{
    // Initialised once, at the first call, and never changed afterwards, so pointers into it stay
    // valid until the program shuts down.
    static const std::vector<TemplateControl> controls = Build();
    return controls;
}

const TemplateControl* FindTemplateControl(int id)
{
    // The first match wins. The labels and groups share kIdStatic, so asking for that id yields
    // just the "Project" group.
    for (const TemplateControl& c : MainDialogTemplate())
        if (c.id == id)
            return &c;
    return nullptr;
}
