/*
 * Stores the player's best race time and best lap for each circuit, car and lap count, plus one
 * ghost per circuit and car, in a JSON file in the settings folder. player loads the table on
 * first use and again whenever the settings folder's path changes. offer updates the table and
 * saves at once when anything improved. load reads the whole file through read, which checks every
 * entry and fills the tables only when all of it is valid. A file that fails any check is renamed
 * with a .bad suffix and the records start empty, and save writes through AtomicFile.
 */
#include "race/racerecords.h"

#include "core/atomicfile.h"
#include "core/gamepaths.h"
#include "core/log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

const char* const RaceRecords::FILE_NAME = "records.json";

namespace
{
    const char* const RECORDS_SPEAKER = "RaceRecords";
    const char* const RECORDS_BAD_SUFFIX = ".bad";

    // A value of the file as a log line shows it: its JSON, cut short.
    std::string shownValue(const json& value)
    {
        // A longer dump is cut to 80 characters plus an ellipsis. The last dump argument escapes
        // non-ASCII characters, so the log line stays ASCII.
        const size_t MOST = 80;   // characters
        std::string text = value.dump(-1, ' ', true);
        if (text.size() > MOST)
            text = text.substr(0, MOST) + "...";
        return text;
    }

    bool usableTime(double seconds)
    {
        // NaN, the infinities, zero and negative times are all refused.
        return std::isfinite(seconds) && seconds > 0.0;
    }

    // One entry of the file's lists: each getter checks the value's kind
    // and range and says what was wrong in `why` (the first fault only).
    class EntryReader
    {
    public:
        // A non-object entry is recorded as the fault at once, and every getter then returns its
        // empty value.
        EntryReader(const json& entry, const std::string& place, std::string& why)
            : entry(entry), place(place), why(why)
        {
            if (!entry.is_object())
                fail("", entry, "an object");
        }

        std::string name(const char* key)
        {
            const json* value = find(key);
            if (!value)
                return std::string();
            if (!value->is_string() || !RaceRecords::validName(value->get_ref<const std::string&>()))
            {
                fail(key, *value, "a name of letters, digits, '_' and '-'");
                return std::string();
            }
            return value->get<std::string>();
        }

        int laps(const char* key)
        {
            const json* value = find(key);
            if (!value)
                return 0;
            // Only an unsigned JSON integer from 1 to MAX_LAPS passes, so -3, 3.0 or "3" is
            // refused.
            if (!value->is_number_unsigned() || value->get<std::uint64_t>() < 1 ||
                value->get<std::uint64_t>() > static_cast<std::uint64_t>(RaceRecords::MAX_LAPS))
            {
                fail(key, *value, "a lap count from 1 to " + std::to_string(RaceRecords::MAX_LAPS));
                return 0;
            }
            return static_cast<int>(value->get<std::uint64_t>());
        }

        double time(const char* key)
        {
            const json* value = find(key);
            if (!value)
                return 0.0;
            // Integers pass too and are read as double.
            if (!value->is_number() || !usableTime(value->get<double>()))
            {
                fail(key, *value, "a time in seconds above zero");
                return 0.0;
            }
            return value->get<double>();
        }

        std::string text(const char* key)
        {
            const json* value = find(key);
            if (!value)
                return std::string();
            if (!value->is_string())
            {
                fail(key, *value, "a text");
                return std::string();
            }
            return value->get<std::string>();
        }

        void fail(const char* key, const json& value, const std::string& wanted)
        {
            // Only the first fault is kept. An empty key names the entry itself, as in records[2]
            // is 5, not an object.
            if (why.empty())
                why = place + (*key ? std::string(".") + key : std::string()) + " is " + shownValue(value) +
                      ", not " + wanted;
        }

    private:
        const json* find(const char* key)
        {
            // Once a fault is known, further lookups stop so the first message survives. A missing
            // key is itself a fault.
            if (!why.empty() || !entry.is_object())
                return nullptr;
            auto found = entry.find(key);
            if (found == entry.end())
            {
                why = place + " has no " + key;
                return nullptr;
            }
            return &*found;
        }

        const json&        entry;
        const std::string& place;
        std::string&       why;
    };

    // The list `key` of the document: null when it is missing (nothing set),
    // `why` said when it is not a list.
    const json* fileList(const json& document, const char* key, std::string& why)
    {
        // A missing list is not a fault; that table just stays empty.
        auto found = document.find(key);
        if (found == document.end())
            return nullptr;
        if (!found->is_array())
        {
            why = std::string(key) + " is " + shownValue(*found) + ", not a list";
            return nullptr;
        }
        return &*found;
    }
}

RaceRecords& RaceRecords::player()
{
    // The table reloads whenever its path differs from the one under the current settings folder,
    // so a changed folder brings its own records.
    static RaceRecords table;
    const std::string wanted = (fs::path(GamePaths::settingsFolder()) / FILE_NAME).string();
    if (table.filePath != wanted)
        table.load(GamePaths::settingsFolder());
    return table;
}

void RaceRecords::load(const std::string& folder)
{
    // The path is kept even when the file is missing, so a later save creates the file there.
    filePath = (fs::path(folder) / FILE_NAME).string();
    records.clear();
    ghosts.clear();

    std::error_code error;
    const fs::file_status status = fs::status(filePath, error);
    // A missing file is an ordinary first run: the records are empty and nothing is logged.
    if (status.type() == fs::file_type::not_found)
        return;

    std::string why;
    if (error)
        why = "cannot be looked at (" + error.message() + ")";
    else if (status.type() != fs::file_type::regular)
        why = "is not a file";
    else
    {
        std::ifstream in(filePath, std::ios::binary);
        if (!in)
            why = std::string("cannot be opened (") + std::strerror(errno) + ")";
        else
        {
            std::ostringstream text;
            text << in.rdbuf();
            // in.bad() catches a failure while reading. Whatever text was read goes to read, which
            // judges it.
            if (in.bad())
                why = "cannot be read";
            else
                why = read(text.str());
        }
    }
    if (why.empty())
        return;

    // Whatever the failure, the tables are empty before the file is moved aside.
    records.clear();
    ghosts.clear();
    const std::string aside = filePath + RECORDS_BAD_SUFFIX;
    // Moving the faulty file aside keeps it for inspection and lets the next save write a fresh
    // file at the same path.
    fs::rename(filePath, aside, error);
    if (error)
        Log::line(RECORDS_SPEAKER, filePath + " " + why + "; it could not be kept aside as " + aside + " (" +
                               error.message() + "); the records start empty");
    else
        Log::line(RECORDS_SPEAKER, filePath + " " + why + "; kept aside as " + aside + ", the records start empty");
}

const RaceRecords::Record* RaceRecords::find(const std::string& circuit, const std::string& car, int laps) const
{
    auto found = records.find(Key(circuit, car, laps));
    return found == records.end() ? nullptr : &found->second;
}

const RaceRecords::Ghost* RaceRecords::ghost(const std::string& circuit, const std::string& car) const
{
    auto found = ghosts.find(CarKey(circuit, car));
    return found == ghosts.end() ? nullptr : &found->second;
}

RaceRecords::NewRecords RaceRecords::offer(const std::string& circuit, const std::string& car, int laps,
                                           double raceTime, double bestLap)
{
    NewRecords set;
    // Invalid names, lap counts outside 1 to MAX_LAPS, and times that are not finite and above
    // zero are logged and refused without touching the tables.
    if (!validName(circuit) || !validName(car) || laps < 1 || laps > MAX_LAPS || !usableTime(raceTime) ||
        !usableTime(bestLap))
    {
        std::ostringstream race;
        race << "circuit \"" << circuit << "\", car \"" << car << "\", " << laps << " laps, race " << raceTime
             << " s, best lap " << bestLap << " s";
        Log::line(RECORDS_SPEAKER, "refused a race that cannot be a record (" + race.str() + ")");
        return set;
    }

    auto found = records.find(Key(circuit, car, laps));
    if (found == records.end())
    {
        records[Key(circuit, car, laps)] = Record{raceTime, bestLap};
        // A first race on this key sets both records at once.
        set.race = set.lap = true;
    }
    else
    {
        Record& record = found->second;
        // Only a strictly lower time is new, so a tie changes nothing.
        set.race = raceTime < record.raceTime;
        set.lap = bestLap < record.bestLap;
        if (set.race)
            record.raceTime = raceTime;
        if (set.lap)
            record.bestLap = bestLap;
    }

    // The ghost: the fastest average lap, so runs of any lap count compare.
    const CarKey carKey(circuit, car);
    auto kept = ghosts.find(carKey);
    // Ghosts compare by seconds per lap: a 3-lap race of 180 s (60 s a lap) replaces a 1-lap ghost
    // of 62 s.
    if (kept == ghosts.end() || raceTime / laps < kept->second.raceTime / kept->second.laps)
    {
        ghosts[carKey] = Ghost{ghostFile(circuit, car), laps, raceTime};
        set.ghost = true;
    }

    // Saves only when something changed. A failed save is logged, and the new values still hold
    // for this run.
    if (set.race || set.lap || set.ghost)
        save();
    return set;
}

std::string RaceRecords::ghostFile(const std::string& circuit, const std::string& car)
{
    if (!validName(circuit) || !validName(car))
    {
        Log::line(RECORDS_SPEAKER, "no ghost file for circuit \"" + circuit + "\" and car \"" + car +
                               "\": a name may hold only letters, digits, '_' and '-'");
        return std::string();
    }
    // The file name is derived from the two names, so read can check it: circuit Track3 and car
    // Red give ghost-Track3-Red.ghost.
    return "ghost-" + circuit + "-" + car + ".ghost";
}

bool RaceRecords::validName(const std::string& name)
{
    // The check goes byte by byte, so any non-ASCII byte fails, as does an empty name or one
    // longer than MAX_NAME.
    if (name.empty() || name.size() > static_cast<size_t>(MAX_NAME))
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

std::string RaceRecords::write() const
{
    json recordList = json::array();
    // Maps iterate in key order, so the same tables always write the same text.
    for (const auto& [key, record] : records)
        recordList.push_back({{"circuit", std::get<0>(key)}, {"car", std::get<1>(key)}, {"laps", std::get<2>(key)},
                        {"race_time", record.raceTime}, {"best_lap", record.bestLap}});
    json ghostList = json::array();
    for (const auto& [key, ghost] : ghosts)
        ghostList.push_back({{"circuit", key.first}, {"car", key.second}, {"file", ghost.file},
                             {"laps", ghost.laps}, {"race_time", ghost.raceTime}});
    const json document = {{"version", VERSION}, {"records", recordList}, {"ghosts", ghostList}};
    return document.dump(2) + "\n";
}

std::string RaceRecords::read(const std::string& text)
{
    records.clear();
    ghosts.clear();
    std::string why;
    try
    {
        // Parsing without exceptions yields a discarded value on malformed JSON instead of
        // throwing.
        const json document = json::parse(text, nullptr, false);
        if (document.is_discarded())
            return "is not JSON";
        if (!document.is_object())
            return "is not a JSON object";
        auto version = document.find("version");
        if (version == document.end())
            return "has no version";
        // Any version other than VERSION, older or newer, rejects the whole file.
        if (*version != VERSION)
            return "has version " + shownValue(*version) + ", not " + std::to_string(VERSION) +
                   ", the one this game knows";

        std::map<Key, Record>   readRecords;
        std::map<CarKey, Ghost> readGhosts;
        // Entries go into local maps, which are swapped in only after both lists pass, so a fault
        // anywhere leaves both tables empty.
        if (const json* entries = fileList(document, "records", why))
            for (size_t i = 0; i < entries->size() && why.empty(); ++i)
            {
                const std::string place = "records[" + std::to_string(i) + "]";
                EntryReader entry((*entries)[i], place, why);
                const std::string circuit = entry.name("circuit");
                const std::string car = entry.name("car");
                const int laps = entry.laps("laps");
                const Key key(circuit, car, laps);
                Record record;
                record.raceTime = entry.time("race_time");
                record.bestLap = entry.time("best_lap");
                // After a fault the getters return empty values, so an entry is added only when
                // none failed. A second entry with the same circuit, car and laps is itself a
                // fault.
                if (why.empty() && !readRecords.emplace(key, record).second)
                    why = place + " repeats the record of " + std::get<0>(key) + ", " + std::get<1>(key) + ", " +
                          std::to_string(std::get<2>(key)) + " laps";
            }
        if (!why.empty())
            return why;
        // The ghosts are read only once the records list has passed.
        if (const json* entries = fileList(document, "ghosts", why))
            for (size_t i = 0; i < entries->size() && why.empty(); ++i)
            {
                const std::string place = "ghosts[" + std::to_string(i) + "]";
                EntryReader entry((*entries)[i], place, why);
                const std::string circuit = entry.name("circuit");
                const CarKey key(circuit, entry.name("car"));
                Ghost ghost;
                ghost.file = entry.text("file");
                ghost.laps = entry.laps("laps");
                ghost.raceTime = entry.time("race_time");
                if (!why.empty())
                    break;
                // A ghost's file must be exactly the name ghostFile makes from its circuit and
                // car; anything else is reported as a fault of its file field.
                const std::string wanted = ghostFile(key.first, key.second);
                if (ghost.file != wanted)
                    entry.fail("file", ghost.file, "\"" + wanted + "\", the name made from its circuit and car");
                else if (!readGhosts.emplace(key, ghost).second)
                    why = place + " repeats the ghost of " + key.first + ", " + key.second;
            }
        if (!why.empty())
            return why;
        records.swap(readRecords);
        ghosts.swap(readGhosts);
        return std::string();
    }
    catch (const std::exception& failure)
    {
        // An exception from parsing or conversion empties both tables and becomes the reason
        // returned.
        records.clear();
        ghosts.clear();
        return std::string("could not be read (") + failure.what() + ")";
    }
}

bool RaceRecords::save() const
{
    // Without a loaded folder there is no path, so load must have run first, as player ensures.
    if (filePath.empty())
    {
        Log::line(RECORDS_SPEAKER, "no folder for the records was loaded; they are not saved");
        return false;
    }
    std::string problem;
    try
    {
        // AtomicFile::write reports trouble as a non-empty message, and an exception is turned
        // into one too.
        problem = AtomicFile::write(filePath, write());
    }
    catch (const std::exception& failure)
    {
        problem = std::string("could not write ") + filePath + " (" + failure.what() + ")";
    }
    if (problem.empty())
        return true;
    Log::line(RECORDS_SPEAKER, problem + "; the records are kept for this run only");
    return false;
}
