// Fuzzes the player's race records: the input is records.json, loaded from
// its folder as the game loads it (a file that cannot be used is moved aside
// and the table starts empty). Whatever is read must write out as a file
// that reads back, without a fault, to the same table.
#include <cstdlib>
#include <string>

#include "fuzzsupport.h"
#include "race/racerecords.h"
#include "scratchdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    static const ScratchDir folder("ravelin-fuzz-records-");   // removed at exit
    folder.write(RaceRecords::FILE_NAME, data, size);
    RaceRecords records;
    records.load(folder.path());
    const std::string written = records.write();
    RaceRecords again;
    if (!again.read(written).empty() || again.write() != written)
        std::abort();
    return 0;
}
