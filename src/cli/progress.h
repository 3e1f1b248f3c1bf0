#pragma once
// Progress of a run on stderr: on a terminal a bar with step, percent, speed
// in Mcells/s and time left, redrawn in place; otherwise a plain line every
// few seconds.
#include <cstdint>
#include <cstdio>
#include <string>

class ProgressDisplay {
public:
    ProgressDisplay(std::FILE* out, bool terminal, int64_t nodes, int totalSteps);
    // Called with the completed step count; draws when it is time to.
    void Update(int step);
    // Draws the final state and ends the line.
    void Finish(int step);

    // The text of one report (exposed for tests).
    static std::string Line(int step, int total, double seconds, int64_t nodes, bool bar);

private:
    void Draw(int step, bool final);

    std::FILE* m_out;
    bool m_terminal;
    int64_t m_nodes;
    int m_total;
    int64_t m_start;
    int64_t m_lastDraw = 0;
    bool m_drawn = false;
};
