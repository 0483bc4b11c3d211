// Fuzzes the ".chklocation" reader (checkpoint gate positions).
#include "fuzzsupport.h"
#include "race/trackdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    TrackData track;
    track.loadCheckpointLocations(fuzz::scratchFile(".chklocation", data, size));
    return 0;
}
