// Fuzzes the ".wpnlocation" reader (ammunition pickup positions).
#include "fuzzsupport.h"
#include "race/trackdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    TrackData track;
    track.loadWeaponLocations(fuzz::scratchFile(".wpnlocation", data, size));
    return 0;
}
