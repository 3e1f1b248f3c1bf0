#pragma once
// A digits-only entry (the integer entries): typed characters other than
// digits are refused, whatever the entry already holds. Editing keys,
// shortcuts and programmatic text pass.
#include <QObject>

class CDigitsOnlyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
