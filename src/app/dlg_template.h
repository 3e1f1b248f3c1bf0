#pragma once
// Dialog template 102, the main dialog: its size, caption and every control
// with its id, kind, position and size in dialog units.
#include <vector>

// Control ids of the main dialog.
enum ControlId : int {
    kIdStatic = -1,
    kIdQuit = 1,
    kIdCellSize = 1000,
    kIdComputingTime = 1001,
    kIdSnow2Depth = 1002,
    kIdSnow1Depth = 1003,
    kIdSnow0Depth = 1004,
    kIdSoilDepth = 1005,
    kIdAirMu = 1006,
    kIdSnow2Mu = 1007,
    kIdSnow1Mu = 1008,
    kIdSnow0Mu = 1009,
    kIdSoilMu = 1010,
    kIdAirEps = 1011,
    kIdSnow2Eps = 1012,
    kIdSnow1Eps = 1013,
    kIdSnow0Eps = 1014,
    kIdSoilEps = 1015,
    kIdAirSigma = 1016,
    kIdSnow2Sigma = 1017,
    kIdSnow1Sigma = 1018,
    kIdSnow0Sigma = 1019,
    kIdSoilSigma = 1020,
    kIdElevation = 1021,
    kIdViewPlane = 1022,
    kIdXCells = 1024,
    kIdYCells = 1025,
    kIdZCells = 1026,
    kIdCalculate = 1027,
    kIdPrint = 1028,
    kIdAirDepth = 1029,
    kIdBurialDepth = 1030,
    kIdInclination = 1031,
    kIdProgress = 1033,
    kIdSave = 1035,
    kIdOpen = 1036,
    kIdStep = 1049,
    kIdStepCount = 1050,
    kIdCancel = 1051,
    kIdRedraw = 1097,
    kIdProfileMode = 1098,
    kIdAntennas = 1100,
    kIdPresentation = 1103,
    kIdFieldAccuracy = 1104,
    kIdFieldMap = 1105,
};

enum class ControlKind { Group, Label, Entry, Selector, Button, DefaultButton, CheckBox, Progress };

// Entry styles.
enum EntryStyle : unsigned {
    kFree = 0,
    kDigitsOnly = 1,
    kReadOnly = 2,
    kCentred = 4,      // labels: centred in their box
    kPositiveReal = 8, // a real number that cannot be negative: digits, full stop, exponent
};

// The edges of the dialog a control keeps its distance to when the dialog
// is given another size than the template's: the entries below the view go
// with the bottom edge (the display selectors and the search plane with the
// right one too), the commands with the bottom right corner, the progress
// group with the right edge. The view between them takes what is left.
enum class ControlAnchor { kBottomLeft, kBottomRight, kTopRight, kFill };

struct TemplateControl {
    int id;
    ControlKind kind;
    int x, y, width, height; // dialog units
    const char* text;        // label, caption or (selectors) the items separated by '|'
    unsigned style = kFree;
    ControlAnchor anchor = ControlAnchor::kBottomLeft;
};

constexpr int kDialogWidthDu = 689;
constexpr int kDialogHeightDu = 628;
inline constexpr const char* kDialogCaption = " Tallowmere";

// Every control in creation (and tab) order.
const std::vector<TemplateControl>& MainDialogTemplate();
// The control of `id`, or nullptr.
const TemplateControl* FindTemplateControl(int id);
