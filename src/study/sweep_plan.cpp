/*
 * Turns --vary texts into the ordered list of cases. ParseVary splits off the name and hands the
 * rest to ParseValueList, which expands a range or splits a list into value texts. PlanSweep then
 * forms every combination of the axes and names each through CaseName. Values stay text
 * throughout, so a listed value reaches the case as it was typed, apart from outer blanks. Input
 * that cannot be planned throws StudyError.
 */
#include "study/sweep_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "case/number_text.h"
#include "study/study_error.h"

namespace {
std::vector<std::string> Split(const std::string& s, char sep)
{
    // Empty parts are kept, so a,,b gives three parts and an empty text gives one; ParseValueList
    // relies on this to refuse empty values.
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(sep, from);
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

std::string Trimmed(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t");
    const size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Digits after the decimal point of a plain decimal text.
int DecimalsOf(const std::string& s)
{
    const size_t dot = s.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1);
}

double RangeNumber(const std::string& text, const std::string& range)
{
    const std::string t = Trimmed(text);
    const auto v = ParseDouble(t);
    // Exponents are refused because DecimalsOf counts characters after the point and would find
    // none in 1e-3; the letter n also shuts out nan and inf.
    if (!v || t.find_first_of("eEnN") != std::string::npos || !std::isfinite(*v))
        throw StudyError("the range \"" + range + "\" takes plain decimal numbers start:stop:step; list other "
                         "values as a,b,c");
    return *v;
}

// A range value as the shortest decimal text at the inputs' precision.
std::string RangeText(double v, int decimals)
{
    // Zeros are trimmed only behind a point, so 10 with no decimals stays 10.
    std::string s = FormatFixed(v, decimals);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    // Rounding can leave a tiny negative number: 0.3 + 3 * -0.1 is about -5.6e-17, which would
    // otherwise read -0.
    if (s == "-0")
        s = "0";
    return s;
}
} // namespace

std::vector<std::string> ParseValueList(const std::string& list)
{
    // A colon anywhere makes the text a range, so a listed value cannot contain one.
    if (list.find(':') != std::string::npos) {
        const std::vector<std::string> parts = Split(list, ':');
        if (parts.size() != 3)
            throw StudyError("the range \"" + list + "\" must be start:stop:step");
        const double start = RangeNumber(parts[0], list), stop = RangeNumber(parts[1], list),
                     step = RangeNumber(parts[2], list);
        // Equal start and stop pass with any non-zero step and give a single value.
        if (step == 0 || (stop - start) / step < 0)
            throw StudyError("the range \"" + list + "\" never reaches its stop: the step must be non-zero and "
                             "go from start towards stop");
        // The most precise of the three inputs sets the decimals, so 0:1:0.25 is printed from two.
        const int decimals = std::max({DecimalsOf(Trimmed(parts[0])), DecimalsOf(Trimmed(parts[1])),
                                       DecimalsOf(Trimmed(parts[2]))});
        // The small addition makes up for division error. For 0:0.3:0.1 the quotient is
        // 2.9999999999999996, which would floor to 2 and lose the stop; with it the result is 3
        // steps and four values. A stop off the grid is not added: 1:2.5:1 gives 1 and 2.
        const double steps = std::floor((stop - start) / step + 1e-9);
        if (steps + 1 > kMaxSweepCases)
            throw StudyError("the range \"" + list + "\" has more than " + std::to_string(kMaxSweepCases) +
                             " values");
        std::vector<std::string> values;
        // Each value is computed from start, so rounding errors do not build up from step to step.
        for (int n = 0; n <= static_cast<int>(steps); ++n)
            values.push_back(RangeText(start + n * step, decimals));
        return values;
    }
    std::vector<std::string> values;
    for (const std::string& part : Split(list, ',')) {
        const std::string v = Trimmed(part);
        if (v.empty())
            throw StudyError("the list \"" + list + "\" has an empty value");
        values.push_back(v);
    }
    return values;
}

SweepAxis ParseVary(const std::string& text)
{
    // Split at the first equals sign; later ones belong to the values.
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || Trimmed(text.substr(0, eq)).empty())
        throw StudyError("--vary takes NAME=LIST (a,b,c or start:stop:step), not \"" + text + "\"");
    SweepAxis axis;
    axis.name = Trimmed(text.substr(0, eq));
    try {
        axis.values = ParseValueList(text.substr(eq + 1));
    } catch (const StudyError& e) {
        // Rethrown with the axis name, which ParseValueList does not know.
        throw StudyError("--vary " + axis.name + ": " + e.what());
    }
    return axis;
}

std::string CaseName(const std::vector<SweepAxis>& axes, const std::vector<std::string>& values)
{
    std::string name;
    for (size_t a = 0; a < axes.size(); ++a) {
        if (a)
            name += '_';
        name += axes[a].name + '=';
        // Needs one value per axis. Characters outside the plain set become ~ byte by byte, so
        // different values can share a name: a/b and a b both give a~b. PlanSweep refuses such a
        // pair.
        for (char c : values[a]) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '.' || c == '+' || c == '-';
            name += plain ? c : '~';
        }
    }
    return name;
}

std::vector<SweepCase> PlanSweep(const std::vector<SweepAxis>& axes)
{
    if (axes.empty())
        throw StudyError("a sweep needs at least one --vary NAME=LIST");
    std::set<std::string> names;
    // Counted in double so that a huge product cannot wrap round and slip under the limit; the
    // conversion to size_t comes after the check.
    double count = 1;
    for (const SweepAxis& a : axes) {
        if (!names.insert(a.name).second)
            throw StudyError("--vary " + a.name + " is given twice; put all its values in one list");
        if (a.values.empty())
            throw StudyError("--vary " + a.name + " has no values");
        count *= static_cast<double>(a.values.size());
    }
    if (count > kMaxSweepCases)
        throw StudyError("the sweep has " + FormatShortest(count) + " cases, more than " +
                         std::to_string(kMaxSweepCases));

    std::vector<SweepCase> cases(static_cast<size_t>(count));
    std::set<std::string> seen;
    for (size_t n = 0; n < cases.size(); ++n) {
        SweepCase& c = cases[n];
        c.index = static_cast<int>(n);
        c.values.resize(axes.size());
        size_t rest = n;
        // Reads n as a number with one digit per axis, the last axis changing fastest. With 2 and
        // 3 values, case 4 takes 4 % 3 = 1 on the last axis, then 4 / 3 = 1 on the first.
        for (size_t a = axes.size(); a-- > 0;) {
            c.values[a] = axes[a].values[rest % axes[a].values.size()];
            rest /= axes[a].values.size();
        }
        c.name = CaseName(axes, c.values);
        // Names must be unique because the summary stores its rows by name, and a second case
        // would overwrite the first.
        if (!seen.insert(c.name).second)
            throw StudyError("two cases of the sweep would both be named \"" + c.name +
                             "\"; a list holds the same value twice");
    }
    return cases;
}
