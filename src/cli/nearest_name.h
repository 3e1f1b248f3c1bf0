#pragma once
// "Did you mean": the known name closest to a mistyped one.
#include <string>
#include <vector>

// The candidate nearest to `typed` (edit distance, ignoring case), or empty
// when none is close enough to be a likely typo.
std::string NearestName(const std::string& typed, const std::vector<std::string>& candidates);

// " (did you mean X?)" for the nearest candidate, or empty.
std::string DidYouMean(const std::string& typed, const std::vector<std::string>& candidates);
