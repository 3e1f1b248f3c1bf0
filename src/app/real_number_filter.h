#pragma once
// An entry for a real number that cannot be negative (μr, εr): typed
// characters must keep the text on its way to a decimal number with an
// optional plus, a fraction after a full stop and an exponent ("2.5",
// "1.000", "1e1"). A leading minus is refused; the exponent may take one.
// Editing keys, shortcuts (paste) and programmatic text pass, as in a
// digits-only entry.
#include <QObject>
#include <QString>

class CRealNumberFilter : public QObject {
    Q_OBJECT
public:
    explicit CRealNumberFilter(QObject* parent);

    // Whether `text` is a number or the start of one, as typing may leave it.
    bool IsNumberOnItsWay(const QString& text) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
};
