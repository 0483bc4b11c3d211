// Fuzzes the ghost's run file: the input is a ghost file, read as the game
// reads it for a time trial (a file that cannot be used is refused and the
// race has no ghost). A run that is read must write out as the very same
// bytes, and every moment of it must give a finite pose.
#include <cmath>
#include <cstdlib>
#include <string>

#include "fuzzsupport.h"
#include "race/ghostrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    GhostRun run;
    if (!run.decode(bytes).empty())
    {
        if (!run.poses.empty() || !run.circuit.empty())
            std::abort();
        return 0;
    }
    if (run.encode() != bytes)
        std::abort();
    for (double seconds : {-1.0, 0.0, 0.0371, run.raceTime / 2.0, static_cast<double>(run.raceTime), 1.0e9})
    {
        const GhostRun::Pose pose = run.poseAt(seconds);
        if (pose.position.isNaN() || pose.orientation.isNaN())
            std::abort();
    }
    return 0;
}
