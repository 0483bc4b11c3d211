/*
 * Gives process CPU time, steady-clock elapsed time and a sort-based percentile for the benchmark
 * figures.
 */
#include "timing.h"

#include <algorithm>
#include <time.h>

double Timing::processMilliseconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

double Timing::millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Timing::percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is fraction times count, clamped to the last element: with 4 values, 0.5 picks
    // index 2 and 1.0 picks index 3.
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
    return values[index];
}
