#pragma once
// The progress bar of the "Progress" group: a widget that paints itself, a
// filled bar for the done part, the background for the rest, and a centred
// text (by default the percentage) in two colours so that it stays readable
// where the bar passes under it.
#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

class CTextProgressCtrl : public QWidget {
    Q_OBJECT
public:
    // The range is fixed for the life of the control. The colours are taken
    // from the palette now and do not follow later changes.
    explicit CTextProgressCtrl(QWidget* parent = nullptr, int32_t minimum = 0, int32_t maximum = 100);

    // Stores p and returns the previous position; -1 (and nothing stored)
    // while the control has no window yet. Repaints at once only when the
    // bar's width in whole pixels changes.
    int32_t SetPos(int32_t p);
    int32_t GetPos() const { return m_position; }

    // The window text: when not empty it is shown instead of the percentage.
    void SetText(const QString& text);
    QString Text() const { return m_text; }
    // Copies the text into buffer[0 .. size-1], at most size - 1 characters
    // and a terminating zero, and returns how many characters were copied
    // (0 when there is no room at all).
    int GetText(char16_t* buffer, int size) const;

    // What the paint shows: the stored text, or "%d %" of the position.
    QString DisplayText() const;
    int32_t BarWidth() const { return m_barWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double Fraction() const;

    int32_t m_position = 0;
    int32_t m_maximum = 100;
    int32_t m_minimum = 0;
    QString m_text;
    bool m_showText = true;
    int32_t m_barWidth = -1;
    QColor m_barColour;
    QColor m_backgroundColour;
    QColor m_textOverBackground;
    QColor m_textOverBar;
};
