#pragma once
// The view's printf-style number texts, independent of the user's locale.
#include <string>

#include "case/number_text.h"

// "%+1.<decimals>f": the sign always shown.
inline std::string FormatSigned(double value, int decimals)
{
    std::string text = FormatFixed(value, decimals);
    if (text.empty() || text[0] != '-') text.insert(text.begin(), '+');
    return text;
}
