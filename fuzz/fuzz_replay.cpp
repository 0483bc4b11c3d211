// Fuzzes the replay reader ("ravelin --replay FILE"): header, frames with
// their extras, the periodic hashes and the end.
#include "fuzzsupport.h"
#include "replay/replayfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    ReplayFile replay;
    const std::string reason = replay.load(fuzz::scratchFile(".replay", data, size));
    // A refused file leaves nothing behind; an accepted one is whole.
    if (!reason.empty() && !replay.frames.empty())
        __builtin_trap();
    if (reason.empty() && replay.frames.size() != replay.frameCount)
        __builtin_trap();
    return 0;
}
