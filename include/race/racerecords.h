// RaceRecords: the player's best times, kept from one run to the next in
// "records.json" in the settings folder (beside settings.json, GamePaths).
//
// For each circuit, car and lap count: the best race time and the best lap
// time, each the fastest ever offered (they may come from different races).
// For each circuit and car: the ghost, the run with the fastest average lap
// over every lap count, and the name of its recording. The recording lives
// beside records.json under a name made only from the circuit's and the car's
// names ("ghost-Track3-car1.ghost"); this class keeps the name and its run,
// whoever records the race writes the file.
//
// Circuit and car names are [A-Za-z0-9_-]+, at most MAX_NAME long (they make
// file names); others are refused with a log line. Times are seconds, finite and above zero.
//
// The file is read once by load(); every new record is saved at once. A file
// that cannot be used (not JSON, a value of the wrong kind, a time that is
// not a positive number, a version this game does not know) is logged with
// why, moved aside to "records.json.bad" (replacing an older one) and the
// table starts empty. A save that fails is logged and the records stay in
// memory for the rest of the run. Nothing here throws.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <utility>

class RaceRecords
{
public:
    static constexpr int VERSION  = 1;    // the file's "version"
    static constexpr int MAX_LAPS = 99;   // laps of a race: 1 .. MAX_LAPS
    static constexpr int MAX_NAME = 64;   // characters of a circuit's or a car's name

    // The best of one circuit, car and lap count.
    struct Record
    {
        double raceTime = 0.0;   // seconds from the start to the finish line
        double bestLap  = 0.0;   // seconds, the fastest single lap
    };

    // The run a ghost drives, and where its recording is.
    struct Ghost
    {
        std::string file;             // "ghost-<circuit>-<car>.ghost", beside records.json
        int         laps     = 0;     // of the run
        double      raceTime = 0.0;   // seconds
    };

    // What one finished race set.
    struct NewRecords
    {
        bool race  = false;   // the fastest race of its circuit, car and laps
        bool lap   = false;   // the fastest lap of its circuit, car and laps
        bool ghost = false;   // now the ghost of its circuit and car: record it as ghostFile()
    };

    // The file in `folder` (GamePaths::settingsFolder() in the game). No file
    // is an empty table, quietly.
    void load(const std::string& folder);

    // The player's records: the one table car selection shows and a
    // finished race offers to, read from the settings folder of the run on
    // first use (and read again should the run's folder change).
    static RaceRecords& player();

    // The best of `circuit`, `car` and `laps`, or null when none was set.
    const Record* find(const std::string& circuit, const std::string& car, int laps) const;
    // The ghost of `circuit` and `car`, or null when none was set.
    const Ghost* ghost(const std::string& circuit, const std::string& car) const;

    // A finished race: keeps what is faster than the table holds and saves
    // the file when anything is new. A refused name or time is logged and
    // sets nothing.
    NewRecords offer(const std::string& circuit, const std::string& car, int laps, double raceTime,
                     double bestLap);

    // "ghost-<circuit>-<car>.ghost", or "" (logged) when either name is refused.
    static std::string ghostFile(const std::string& circuit, const std::string& car);
    // Whether `name` may be a circuit's or a car's name here: [A-Za-z0-9_-]+,
    // at most MAX_NAME characters.
    static bool validName(const std::string& name);

    // The table as the file holds it, and back. read() replaces the table;
    // "" when `text` was used, otherwise why not (the table is then empty).
    std::string write() const;
    std::string read(const std::string& text);

    // Writes the file; false (logged) when it could not be written.
    bool save() const;

    // The file's path: "records.json" in the folder given to load().
    const std::string& path() const { return filePath; }
    static const char* const FILE_NAME;   // "records.json"

private:
    using Key = std::tuple<std::string, std::string, int>;       // circuit, car, laps
    using CarKey = std::pair<std::string, std::string>;          // circuit, car

    std::map<Key, Record>   records;   // every record set
    std::map<CarKey, Ghost> ghosts;    // every ghost set
    std::string             filePath;  // empty until load(): nothing is saved then
};
