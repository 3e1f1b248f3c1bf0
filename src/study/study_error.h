#pragma once
// A sweep that cannot be planned, resumed or collected: the one line the
// command line prints.
#include <stdexcept>

struct StudyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
