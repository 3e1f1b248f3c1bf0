#pragma once
// What the dialog asks of the field view: its window, the layout after a
// successful validation, recomputation, repaints, the run's start and end,
// the presentation mode and printing. The view itself is CCurveWnd; this
// holds it with its host window.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "view/curve_wnd.h"

class CAParam;
class CAData;
class CResources;
class IUserMessage;
class QPrinter;

class CFieldView {
public:
    CFieldView();
    ~CFieldView();
    CFieldView(const CFieldView&) = delete;
    CFieldView& operator=(const CFieldView&) = delete;

    // The view's pointers to the dialog's drawing resources, case, grid
    // store and messages.
    void Connect(CResources* res, CAParam* param, CAData* data, IUserMessage* messages);
    // The rectangle, in dialog client pixels, at which the dialog creates
    // the view, for the screen's logical dots per inch along x. Its scale
    // is the view's own: the page is printed at it whatever the window's
    // size.
    QRect WindowRect(double logicalDpiX);
    // The smallest size of the view's window (frame included) the dialog
    // lets it have: the frames at kMinViewFraction of the own scale.
    QSize MinimumWindowSize() const;
    // Creates the view window as a child of `parent` at `rect`.
    QWidget* Create(QWidget* parent, const QRect& rect);
    QWidget* Widget() const;

    // After every successful validation: the side-map height and the layout.
    void AfterValidation();
    // Samples, traces and repaints (a message when there is no valid field).
    void Recompute();
    // Invalidate with erase, then update at once.
    void Repaint();
    // While a run is active the view reads no cells.
    void SetRunActive(bool active);
    // The drawing resources' presentation flag (0 or 1), as the check box
    // gives it; RecreateResources then makes the fonts and pens for it and
    // repaints.
    void SetPresentationFlag(int presentation);
    int Presentation() const;
    void RecreateResources();
    // One page: the page mapping, then the paint sequence with the parameter block.
    void Print(QPrinter& printer);

    CCurveWnd& View() { return m_view; }

    // The smallest view, as a part of the one the screen's resolution gives,
    // so that the dialog fits a screen of 768 lines: its text shrinks with
    // the frames only down to kMinTextFraction and stays readable.
    static constexpr double kMinViewFraction = 0.5;

private:
    CCurveWnd m_view;
    double m_ownScale = 1.0; // the scale of the screen's resolution
    CResources* m_res = nullptr;
    QPointer<QWidget> m_widget; // the view window (a CViewWidget), null once deleted
};
