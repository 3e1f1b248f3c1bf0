#pragma once
// The field view's window object without a window: its state, the curve and
// path-record initialisation on creation, and the recomputation after a
// result. Painting and the mouse are added by the drawing layer; the host
// window is reached through IViewHost. The search itself is the view's
// CSearchSimulation: the view samples the profiles, paints and handles the
// mouse around it.
#include "geometry/curve_data.h"
#include "geometry/layout.h"
#include "geometry/path_record.h"
#include "geometry/wnd_par.h"
#include "platform/geometry.h"
#include "search/search_simulation.h"
#include "view/draw_context.h"
#include "view/field_map.h"

#include <optional>
#include <vector>

class CAData;
class CAParam;
class DrawContext;
class CResources;
class IUserMessage;
class IViewHost;

// What the map says while it shows no results because their field is gone.
inline constexpr const char* kNoDataNotice = "No data available, please calculate.";
// Width of the layer bands the field map leaves visible at either edge of
// the side maps, in pixels at scale 1.
inline constexpr int kFieldMapBandStrip = 10;
// How much wider than a family line the chosen path is drawn on the field map.
inline constexpr int kChosenPathExtraWidth = 2;

class CCurveWnd {
public:
    CCurveWnd();
    virtual ~CCurveWnd();
    CCurveWnd(const CCurveWnd&) = delete;
    CCurveWnd& operator=(const CCurveWnd&) = delete;

    bool m_onScreen = false;     // true while painting the window, false while printing
    Rect m_clientRect;           // client rectangle, taken once on creation
    bool m_leftDrag = false;     // left-button drag in progress
    Point m_mouse;               // last mouse position, client pixels
    bool m_rightDrag = false;    // right-button drag in progress
    Rect m_readoutRect;          // rectangle of the last read-out box
    CWndPar m_par;               // pixel sizes of the view
    CResources* m_res = nullptr; // the dialog's drawing resources, not owned
    CAParam* m_param = nullptr;  // the dialog's case, not owned
    CAData* m_data = nullptr;    // the dialog's grid store, not owned
    CurveData m_profile[kPlaneCount][kProfileComponents]; // [plane][component]
    CSearchSimulation m_search;  // frames, paths, start point and chosen path

    // The search's state under the names the view's code has always used.
    PlaneLayouts& m_layout = m_search.m_layout;          // frames of the planes x-y, x-z, y-z
    bool& m_startSet = m_search.m_startSet;              // a start point was chosen in the x-y plane
    Point& m_startPoint = m_search.m_startPoint;         // that start point, client pixels
    PathRecord& m_chosenPath = m_search.m_chosenPath;    // the path from the chosen start point
    CurveData& m_distanceCurve = m_search.m_distanceCurve; // "Relative Distance Indication"
    double& m_pathLength = m_search.m_pathLength;        // length of the chosen-point path, metres
    ProfileFrame*& m_curProfile = m_search.m_curProfile; // profile frame of the plane being handled
    MapFrame*& m_curMap = m_search.m_curMap;             // map frame of the plane being handled

    // Not owned; set by the host before creation. Messages to the user
    // ("No valid data available.") and the host window.
    IUserMessage* m_messages = nullptr;
    IViewHost* m_host = nullptr;
    // The layout's part of the case at its last successful validation.
    LayoutCase m_layoutCase;


    // Window creation: stores the client rectangle, initialises the curves
    // and the path records. m_res must be set.
    void OnCreate(const Rect& clientRect);

    // Rebuilds the three plane layouts from the client rectangle, the pixel
    // sizes and the case as last validated.
    void ComputeLayout();
    // The view's part of every successful validation of the case: the side
    // maps' height, then the layout.
    void OnCaseValidated();
    // The view as the dialog sets it up on a screen of `dpiX`, without a
    // window (the command line, sweeps, pictures off screen): the pointers,
    // creation at the view's rectangle, then the display refresh of a
    // successful validation of `param`.
    void CreateDetached(CResources& res, CAParam& param, CAData& data, IUserMessage* messages, int dpiX = 96);

    // Points m_curProfile and m_curMap at the frames of `plane` (0..2).
    void SelectPlane(int plane);

    // Curve initialisation of window creation.
    void InitCurves();
    // Path-record initialisation of window creation.
    void InitPathRecords();
    // Every curve of the x-z and y-z rows not shown, count nx; the distance
    // curve's count 384.
    void ResetProfiles();
    // Fills the four curves of row `plane` (1 or 2) from the grid; any other
    // plane, or a grid that does not hold the case's field, changes nothing.
    // Makes the plane's frames current.
    void ComputeProfile(int plane);

    // Samples the profiles, then the search's Recompute (the families of the
    // three planes and the chosen-point search again), and repaints. False,
    // with the message "No valid data available." and no curve or path
    // changed, unless the grid holds the field of the case as last
    // validated; results shown until then are taken off the picture first.
    bool Recompute();
    // Whether the grid holds the field of the case, and the layout was
    // built for the same cell counts.
    bool HasData() const;
    // Whether the picture shows the paths and curves of the last Recompute.
    // Not once the field they came from is gone (the grid released, or
    // being replaced by a run, or no longer of the case's cell counts):
    // then the frames stay and the map says kNoDataNotice instead, until
    // the next Recompute finds a field.
    bool ShowsResults() const;
    // What the search reads: this view's case, grid and pixel sizes.
    // m_param and m_data must be set.
    SearchInputs Inputs() { return {*m_param, *m_data, m_par}; }

    // --- Painting (curve_wnd_paint.cpp) ---
    // The paint sequence: layout, title, profile graph, plane map, the
    // read-outs of the drags in progress and, on paper only, the parameter block.
    void PaintAll(DrawContext& dc);
    // The window's paint: white background, then PaintAll on screen.
    void OnPaint(DrawContext& dc);
    // The view plane that is drawn: the case's, with 3 and any value out of
    // range drawn as the x-y plane.
    int DrawnPlane() const;

    // --- Plane map (draw_map.cpp) ---
    void DrawMap(DrawContext& dc);
    void DrawGrid(DrawContext& dc, const Rect& frame, const AxisData& vAxis, const AxisData& hAxis,
                  bool distanceMode);
    void DrawVAxis(DrawContext& dc, const Rect& frame, const AxisData& vAxis, bool distanceMode);
    void DrawHAxis(DrawContext& dc, const Rect& frame, const AxisData& hAxis, bool distanceMode);
    void DrawPathRecord(DrawContext& dc, int plane, int slot);
    void DrawChosenPath(DrawContext& dc);
    void DrawRing(DrawContext& dc);
    void DrawSource(DrawContext& dc);
    // Halves of a path record, on the field map over a white outline.
    void DrawPathHalves(DrawContext& dc, const PathRecord& record);

    // --- Field map (draw_field_map.cpp) ---
    // Whether the map of |H| is drawn: the case asks for it, and the field
    // of the results shown is there and no run is writing it.
    bool FieldMapShown() const;
    // |H| of the plane in the colour scale over the current map (the side
    // maps' band strips left out); notes the range and box for the bar.
    void DrawFieldMap(DrawContext& dc, int plane);
    // The colour bar of the field map drawn last, with its values in A/m.
    void DrawColourBar(DrawContext& dc);
    // The rows the current map's horizontal axis takes with its name and
    // tick labels, which the colour bar's labels keep clear of.
    struct AxisBand {
        int top = 0, bottom = 0;
    };
    AxisBand HorizontalAxisBand() const;
    // The top of the colour bar's label for a mark at row `y`: at the mark,
    // or the nearest row clear of the axis band and of the labels `placed`
    // already; none when no such row lies within the map near the mark.
    std::optional<int> LabelTop(int y, const AxisBand& axis, const std::vector<Rect>& placed) const;

    // --- Profile and distance graphs (draw_profiles.cpp) ---
    void DrawProfiles(DrawContext& dc);
    void DrawCurve(DrawContext& dc, int plane, int component);
    void DrawLegend(DrawContext& dc);
    // Where the segment from `inside` to `outside` leaves `rect`.
    static Point ClipPoint(const Rect& rect, Point inside, Point outside);

    // --- Annotations (draw_annotations.cpp) ---
    void DrawTitle(DrawContext& dc);
    void DrawProbe(DrawContext& dc);
    void DrawCellReadout(DrawContext& dc);
    void DrawParameterBlock(DrawContext& dc);
    // kNoDataNotice across the upper part of the current map.
    void DrawNoDataNotice(DrawContext& dc);
    // The read-out box beside `at` (left of it right of the current map's
    // source, else right of it), 2 * boxHalfWidth by 2 * boxHalfHeight.
    Rect ReadoutBox(Point at) const;
    // What a read-out at `at` covers: its box and the probe's circle.
    Rect ReadoutArea(Point at) const;
    // The cell under m_mouse in the map painted last: the dipole's column at
    // the search plane's level with the two in-plane indices replaced.
    CellTriple ReadoutCell();

    // --- Mouse (curve_wnd_mouse.cpp) ---
    void OnLButtonDown(Point point);
    void OnRButtonDown(Point point);
    void OnMouseMove(Point point);
    void OnLButtonUp(Point point);
    void OnRButtonUp(Point point);
    // Inside the map painted last (left and top edges in, right and bottom out).
    bool InsideMap(Point point) const;
    // Start point cleared: no chosen path, no distance curve, x-z profile
    // sampled again.
    void ClearStartPoint();
    // The same, or during a run noted to be done when the run ends.
    void ClearStartPointWhenIdle();
    // Set by the dialog while a run writes the cells: the view then reads no
    // cells. The probe shows cell indices only, and a chosen-point search or
    // a start-point clearing asked for meanwhile is carried out at the run's
    // end (when the flag is cleared). The run replaces the grid: results
    // shown are taken off the picture when it starts.
    void SetRunActive(bool active);
    bool RunActive() const { return m_runActive; }

    // Path record of a family: plane 0..2, slot 0..31.
    PathRecord& Path(int plane, int slot) { return m_search.Path(plane, slot); }
    const PathRecord& Path(int plane, int slot) const { return m_search.Path(plane, slot); }

private:
    // Invalidate the whole client area without erasing, update at once.
    void Repaint();
    // The picture loses the results of the field that is gone, at once:
    // invalidated with erasing and updated. Nothing if no results are shown.
    void DiscardResults();
    // Chooses the start point and searches from it.
    void ChooseStartPoint(Point point);
    bool m_runActive = false;
    bool m_fieldMapDrawn = false;      // the map painted last has the field map under it
    FieldMapRange m_fieldMapRange;     // its scale's range
    Rect m_fieldMapBox;                // and where it lies
    // The field map's picture as last made, painted again as long as the
    // field, the plane and the map's place stay (a drag repaints often).
    struct FieldMapPicture {
        uint64_t field = 0;               // m_fieldGeneration it was made of
        const CAData* data = nullptr;
        int plane = -1;
        Rect mapRect, box;
        int hCells = 0, vCells = 0;
        double width = 0, height = 0;
        FieldMapRange range;
        std::vector<Colour> pixels;
    };
    FieldMapPicture m_fieldMapPicture;
    uint64_t m_fieldGeneration = 1;    // counts the fields the view has been told of
    bool m_resultsShown = false;       // a Recompute found a field and nothing has discarded it
    bool m_resultsDiscarded = false;   // the field of the results shown is gone
    bool m_pendingClear = false;       // a start-point clearing waits for the run's end
    bool m_pendingStart = false;       // a chosen-point search waits for the run's end
    Point m_pendingStartPoint;
};

// One cell's stored H components, unaveraged, with Htot over all three.
struct CellSample {
    double hx = 0, hy = 0, hz = 0, htot = 0;
};
// The sample of cell (i, j, k); false (and nothing read) when the grid does
// not hold the case's field or the cell is outside the case's grid.
bool SampleCell(const CAParam& param, const CAData& data, int i, int j, int k, CellSample& out);
