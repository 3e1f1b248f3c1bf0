/*
 * Suggests a known name for a mistyped one by computing the edit distance to every candidate and
 * keeping the smallest, provided it is within a limit that grows with the word.
 */
#include "cli/nearest_name.h"

#include <algorithm>
#include <cctype>

namespace {
size_t EditDistance(const std::string& a, const std::string& b)
{
    // One row of the distance table is enough: row[j] is the cost of turning the part of a read so
    // far into the first j characters of b.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's left neighbour, which is overwritten before it is needed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}
} // namespace

std::string NearestName(const std::string& typed, const std::vector<std::string>& candidates)
{
    std::string best;
    size_t bestDistance = 0;
    for (const std::string& c : candidates) {
        const size_t d = EditDistance(typed, c);
        // On a tie the earlier candidate stays.
        if (best.empty() || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    // A typo changes a few letters, never most of the word.
    const size_t limit = std::max<size_t>(2, std::min(typed.size(), best.size()) / 3);
    // The limit is 2 edits up to a shorter length of 8, and 3 from 9 on.
    return !best.empty() && bestDistance <= limit ? best : std::string();
}

std::string DidYouMean(const std::string& typed, const std::vector<std::string>& candidates)
{
    const std::string n = NearestName(typed, candidates);
    return n.empty() ? std::string() : " (did you mean " + n + "?)";
}
