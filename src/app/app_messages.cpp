/*
 * Puts messages to the user through one helper, which builds a box and blocks in exec until it is
 * closed. The result is the button chosen.
 */
#include "app/app_messages.h"

#include <QMessageBox>
#include <QString>

namespace {
int Box(QWidget* parent, QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, QString::fromUtf8(kAppName), QString::fromStdString(text), buttons, parent);
    return box.exec();
}
} // namespace

void CMessageBoxes::Show(const std::string& text)
{
    Box(m_parent, QMessageBox::NoIcon, text, QMessageBox::Ok);
}

bool CMessageBoxes::AskYesNo(const std::string& text)
{
    // Any result other than Yes counts as No.
    return Box(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CMessageBoxes::Warn(const std::string& text)
{
    Box(m_parent, QMessageBox::Warning, text, QMessageBox::Ok);
}
