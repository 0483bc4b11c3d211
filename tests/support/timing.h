// Timing: the clocks and order statistics the benchmarks print their
// figures with.
#pragma once

#include <chrono>
#include <utility>
#include <vector>

class Timing
{
public:
    using Clock = std::chrono::steady_clock;

    // Processor time of the whole process (the renderer's threads included),
    // in milliseconds: what a frame costs whatever else the machine runs.
    static double processMilliseconds();
    static double millisecondsSince(Clock::time_point start);
    // The value below which `fraction` of the values lie (0.5: the median,
    // the upper one of an even count; 0.99: the 99th percentile); 0 for none.
    static double percentile(std::vector<double> values, double fraction);
    static double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }
};
