/*
 * Reads a whole number with std::stoi and refuses leftovers, so "8x" fails because only one of its
 * two characters was used.
 */
#include "cli/int_option.h"

#include <CLI/CLI.hpp>
#include <exception>

int WholeNumberOption(const std::string& text, int least, const std::string& what)
{
    int n = 0;
    size_t used = 0;
    try {
        n = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0; // not a number, or out of range
    }
    // Empty text needs its own test: used and the size are then both 0.
    if (used != text.size() || text.empty() || n < least)
        throw CLI::ValidationError("takes " + what + ", not \"" + text + "\"");
    return n;
}
