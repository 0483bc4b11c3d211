// Fuzzes the player's settings file: the input is settings.json, loaded from
// a file as the game loads it at start. Whatever is read must write out as a
// file that reads back to the same settings.
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    Settings settings;
    settings.load(fuzz::scratchFile("-settings.json", data, size));
    const std::string written = settings.write();
    Settings again;
    again.read(written, "written");
    if (again.write() != written)
        std::abort();
    return 0;
}
