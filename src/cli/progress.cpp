/*
 * Reports how far a run has come, timed from the construction of the display. Update drops calls
 * that come too soon after the last report, while Finish draws unconditionally; both go through
 * Draw, which measures the elapsed time and has Line make the text. The terminal flag decides the
 * interval, the bar and whether a report overwrites the one before.
 */
#include "cli/progress.h"

#include "case/number_text.h"
#include "platform/threads.h"

namespace {
constexpr int64_t kTerminalInterval = kPerformanceFrequency / 10; // 0.1 s
constexpr int64_t kPlainInterval = kPerformanceFrequency * 5;     // 5 s
constexpr int kBarWidth = 30;

std::string Clock(double seconds)
{
    // Rounds to the nearest second before splitting, so 59.6 gives "1:00" and not "0:60"; 3725
    // gives "1:02:05".
    const long long s = static_cast<long long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}
} // namespace

ProgressDisplay::ProgressDisplay(std::FILE* out, bool terminal, int64_t nodes, int totalSteps)
    : m_out(out), m_terminal(terminal), m_nodes(nodes), m_total(totalSteps),
      m_start(QueryPerformanceCounter())
{
}

std::string ProgressDisplay::Line(int step, int total, double seconds, int64_t nodes, bool bar)
{
    // The product is taken in 64 bits because step * 100 leaves the int range above about 21
    // million steps. A run of no steps counts as complete.
    const int percent = total > 0 ? static_cast<int>(int64_t{step} * 100 / total) : 100;
    const double rate = seconds > 0 ? double(nodes) * step / seconds / 1e6 : 0.0;
    std::string text;
    if (bar) {
        const int filled = total > 0 ? static_cast<int>(int64_t{step} * kBarWidth / total) : kBarWidth;
        text = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] ";
    }
    text += "step " + std::to_string(step) + " of " + std::to_string(total) + "  " +
            std::to_string(percent) + "%  " + FormatFixed(rate, 1) + " Mcells/s";
    // Assumes the remaining steps go at the mean speed so far: 50 of 200 steps in 10 s leave 10 *
    // 150 / 50 = 30 s. At step 0 there is no speed yet, so no time is given.
    if (step > 0 && step < total)
        text += "  " + Clock(seconds * (total - step) / step) + " left";
    else if (step >= total)
        text += "  " + Clock(seconds) + " in all";
    return text;
}

void ProgressDisplay::Draw(int step, bool final)
{
    const double seconds = double(QueryPerformanceCounter() - m_start) / kPerformanceFrequency;
    const std::string text = Line(step, m_total, seconds, m_nodes, m_terminal);
    // The escape sequence clears the rest of the line, which matters when the new text is shorter
    // than the old one.
    if (m_terminal)
        std::fprintf(m_out, "\r%s\033[K%s", text.c_str(), final ? "\n" : "");
    else
        std::fprintf(m_out, "%s\n", text.c_str());
    std::fflush(m_out);
    m_drawn = true;
}

void ProgressDisplay::Update(int step)
{
    const int64_t now = QueryPerformanceCounter();
    const int64_t interval = m_terminal ? kTerminalInterval : kPlainInterval;
    // A terminal gets its first report at once, a plain log only after a full interval, so a short
    // run logs just its final line. m_lastDraw is meaningful only once m_drawn is set.
    if (m_drawn ? now - m_lastDraw < interval : (!m_terminal && now - m_start < interval))
        return;
    m_lastDraw = now;
    Draw(step, false);
}

void ProgressDisplay::Finish(int step)
{
    Draw(step, true);
}
