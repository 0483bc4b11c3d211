// Fuzzes the ".track" reader and walks the path it produced.
#include <cassert>
#include <cmath>

#include "fuzzsupport.h"
#include "race/trackdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    TrackData track;
    track.loadTrack(fuzz::scratchFile(".track", data, size));

    const int count = track.getWaypointCount();
    if (count == 0)
        return 0;
    // The computer driver walks the path from every waypoint with its
    // look-ahead; any path the reader accepts must give an answer.
    const float distances[] = {0.0f, 0.6f, 25.0f, 1e6f, -3.0f};
    const int step = count > 64 ? count / 64 : 1;
    for (int i = 0; i < count; i += step)
    {
        int next = i;
        track.advance(next);
        assert(next >= 0 && next < count);
        for (float d : distances)
            (void)track.pointAlong(i, d);
    }
    return 0;
}
