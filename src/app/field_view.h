#pragma once
// What the dialog asks of the field view: its window, the layout after a
// successful validation, recomputation, repaints, the run's start and end,
// the presentation mode and printing.
#include <QRect>

class CAParam;
class CAData;
class IUserMessage;
class QPrinter;
class QWidget;

class CFieldView {
public:
    CFieldView();
    ~CFieldView();
    CFieldView(const CFieldView&) = delete;
    CFieldView& operator=(const CFieldView&) = delete;

    // The view's pointers to the dialog's case, grid store and messages.
    void Connect(CAParam* param, CAData* data, IUserMessage* messages);
    // The rectangle, in dialog client pixels, at which the dialog creates
    // the view, for the screen's logical dots per inch.
    QRect WindowRect(double logicalDpi);
    // Creates the view window as a child of `parent` at `rect`.
    QWidget* Create(QWidget* parent, const QRect& rect);
    QWidget* Widget() const { return m_widget; }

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
    void SetPresentationFlag(int presentation) { m_presentation = presentation; }
    int Presentation() const { return m_presentation; }
    void RecreateResources();
    // One page: the page mapping, then the paint sequence with the parameter block.
    void Print(QPrinter& printer);

private:
    CAParam* m_param = nullptr;
    CAData* m_data = nullptr;
    IUserMessage* m_messages = nullptr;
    QWidget* m_widget = nullptr;
    int m_presentation = 0;
    bool m_runActive = false;
};
