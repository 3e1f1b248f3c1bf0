#pragma once
// A digits-only entry: typed characters other than digits are refused,
// whatever the entry already holds (it may show "1.000" from the case).
// Editing keys, shortcuts and programmatic text pass.
#include <QObject>

class CDigitsOnlyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
