// The run's stopwatch: elapsed time in units of 10 ns and its two texts.
#include <charconv>

#include "fdtd/fdtd.h"

namespace {
constexpr int64_t kUnitsPerSecond = 100000000; // 10 ns units
__extension__ typedef __int128 Int128;

void AppendInt(std::string& out, int64_t value, int width = 0)
{
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    const std::size_t len = static_cast<std::size_t>(end - buf);
    if (static_cast<int>(len) < width)
        out.append(static_cast<std::size_t>(width) - len, '0');
    out.append(buf, len);
}

// minutes' seconds.decimals"
std::string Format(int64_t elapsed, int decimals, int64_t divisor)
{
    const int64_t s = elapsed / kUnitsPerSecond;
    const int64_t r = elapsed % kUnitsPerSecond;
    std::string text;
    AppendInt(text, s / 60);
    text += "' ";
    AppendInt(text, s % 60);
    text += '.';
    AppendInt(text, r / divisor, decimals);
    text += '"';
    return text;
}
} // namespace

int64_t ElapsedTime(int64_t startCount, int64_t stopCount, int64_t frequency)
{
    if (frequency <= 0)
        return 0;
    const int64_t ticks = stopCount - startCount;
    // (stop − start) × 100000000 / frequency overflows 64 bits after about
    // two and a half hours at a 10 MHz counter; scale by the whole ratio instead, or
    // through a 128-bit product when the frequency does not divide it.
    if (kUnitsPerSecond % frequency == 0)
        return ticks * (kUnitsPerSecond / frequency);
    const Int128 units = static_cast<Int128>(ticks) * kUnitsPerSecond / frequency;
    return static_cast<int64_t>(units);
}

void FinishRunTimer(RunTimer& timer, int64_t stopCount)
{
    timer.stopCount = stopCount;
    timer.elapsed = ElapsedTime(timer.startCount, stopCount, timer.frequency);
    timer.active = false;
    timer.text = StopwatchText(timer.elapsed);
}

std::string StopwatchText(int64_t elapsed)
{
    return Format(elapsed, 8, 1);
}

std::string ComputingTimeText(int64_t elapsed)
{
    return Format(elapsed, 3, 100000);
}
