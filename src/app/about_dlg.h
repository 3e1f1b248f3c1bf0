#pragma once
// The About box: the main icon, the program's name and version, OK.
#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The text line (control 1102).
    QLabel* TextLine() const { return m_text; }

private:
    QLabel* m_text = nullptr;
};

// The text of the About box's text line.
QString AboutText();
