#pragma once
// The dialog font: 8-point Liberation Sans, the metric twin of the template's
// sans-serif dialog font.
#include <QFont>

QFont DialogFont();
