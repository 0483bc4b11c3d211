// The player's race records in a real folder: kept and read back, replaced
// only by something faster, a damaged file set aside for an empty table, a
// folder that cannot be written, and names that could escape the folder.
#include "race/racerecords.h"

#include "gamerun.h"
#include "logcapture.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    namespace fs = std::filesystem;

    // A missing records file loads as an empty table without creating anything. Each offer then
    // saves at once, so a second table loaded from the same folder must come back identical to the
    // first.
    TEST(RaceRecordsFile, WrittenAndReadBack)
    {
        ScratchDir folder;
        RaceRecords saved;
        // The folder is given with a trailing slash here and without one below; both must lead to
        // the same file, with a single separator before records.json.
        saved.load(folder.path() + "/");
        EXPECT_EQ(saved.path(), folder.path() + "/records.json");
        EXPECT_FALSE(fs::exists(saved.path()));
        saved.offer("Track3", "car1", 1, 83.25, 83.25);
        saved.offer("Track3", "car2", 3, 240.125, 78.5);
        saved.offer("Track3", "car2", 3, 239.0, 79.0);   // the race beaten, the lap kept
        // Saving goes through a temporary sibling of the records file, and that file must be gone
        // once offer returns.
        EXPECT_FALSE(fs::exists(saved.path() + ".tmp"));

        LogCapture log;
        RaceRecords loaded;
        loaded.load(folder.path());
        EXPECT_EQ(log.count("[RaceRecords]"), 0) << log.all();
        // write() gives the table's serialized form, so equal output means the reload lost or
        // changed nothing.
        EXPECT_EQ(loaded.write(), saved.write());
        const RaceRecords::Record* record = loaded.find("Track3", "car2", 3);
        ASSERT_NE(record, nullptr);
        // The race time comes from the third offer, because 239.0 beats 240.125. The best lap
        // stays 78.5 from the second offer, because 79.0 is slower.
        EXPECT_EQ(record->raceTime, 239.0);
        EXPECT_EQ(record->bestLap, 78.5);
        // A record is keyed by circuit, car and lap count: car2 has only a three-lap record, and
        // the one-lap record belongs to car1.
        EXPECT_EQ(loaded.find("Track3", "car2", 1), nullptr);
        EXPECT_EQ(loaded.find("Track3", "car3", 3), nullptr);
        // The ghost has no lap count in its key, and its file name is built from the circuit and
        // car names alone.
        const RaceRecords::Ghost* ghost = loaded.ghost("Track3", "car2");
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(ghost->file, "ghost-Track3-car2.ghost");
        EXPECT_EQ(ghost->laps, 3);
        EXPECT_EQ(ghost->raceTime, 239.0);
    }

    // One finished race after the ones above it, and what it must set.
    struct Offer
    {
        // One row of the sequence: the race to offer and the three flags offer is expected to
        // return for it.
        const char* car;
        int         laps;
        double      raceTime;
        double      bestLap;
        bool        race, lap, ghost;   // expected new
    };

    TEST(RaceRecordsOffer, ANewRecordOnlyWhenFaster)
    {
        // The rows run in order against one table, so each row is judged against the rows before
        // it. For the ghost, 2 laps in 169.5 s averages 84.75 s a lap. The 3-lap race in 258 s
        // averages 86 s, so the ghost stays; 252 s averages 84 s, so the ghost is replaced.
        const Offer OFFERS[] = {
            {"car1", 2, 170.0, 84.0, true, true, true},     // the first of its kind
            {"car1", 2, 171.0, 85.0, false, false, false},  // slower
            {"car1", 2, 170.0, 84.0, false, false, false},  // as fast is not faster
            {"car1", 2, 169.5, 84.5, true, false, true},    // the race only
            {"car1", 2, 172.0, 83.0, false, true, false},   // the lap only
            {"car1", 3, 258.0, 85.0, true, true, false},    // another lap count: its own records,
            {"car1", 3, 252.0, 86.0, true, false, true},    //   its average lap (84 s) beats the ghost's
            {"car2", 2, 180.0, 89.0, true, true, true},     // another car
        };
        ScratchDir folder;
        RaceRecords records;
        records.load(folder.path());
        for (const Offer& offer : OFFERS)
        {
            SCOPED_TRACE(std::string(offer.car) + " " + std::to_string(offer.laps) + " laps in " +
                         std::to_string(offer.raceTime));
            const RaceRecords::NewRecords set = records.offer("Track3", offer.car, offer.laps, offer.raceTime,
                                                              offer.bestLap);
            EXPECT_EQ(set.race, offer.race);
            EXPECT_EQ(set.lap, offer.lap);
            EXPECT_EQ(set.ghost, offer.ghost);
            // Saved at once: the file holds what the table holds.
            RaceRecords reread;
            reread.load(folder.path());
            EXPECT_EQ(reread.write(), records.write());
        }
        // 169.5 is the fastest two-lap race offered. 83.0 is the fastest lap, even though it came
        // with a slower race.
        EXPECT_EQ(records.find("Track3", "car1", 2)->raceTime, 169.5);
        EXPECT_EQ(records.find("Track3", "car1", 2)->bestLap, 83.0);
        EXPECT_EQ(records.ghost("Track3", "car1")->laps, 3);
        EXPECT_EQ(records.ghost("Track3", "car1")->raceTime, 252.0);
    }

    // A file that cannot be used, and a part of the log line that says why.
    struct Damaged
    {
        const char* name;
        const char* text;
        const char* why;
    };

    // The identifying fields without any times, so each broken record only needs the values under
    // test appended.
    const char* const GOOD_RECORD = R"("circuit": "Track3", "car": "car1", "laps": 1)";

    class RaceRecordsDamaged : public ::testing::TestWithParam<Damaged>
    {
    };

    TEST_P(RaceRecordsDamaged, IsSetAsideAndTheTableStartsEmpty)
    {
        ScratchDir folder;
        // write returns the full path of the planted file, which the expected log lines must
        // quote.
        const std::string path = folder.write("records.json", GetParam().text);
        // A .bad file is already there: the new damaged file must still be set aside, replacing
        // the older one.
        folder.write("records.json.bad", "an older bad file");
        LogCapture log;
        RaceRecords records;
        records.load(folder.path());
        // Exactly one log line names the path and the reason, so a damaged file is reported once.
        EXPECT_EQ(log.containing("[RaceRecords] " + path + " " + GetParam().why), 1) << log.all();
        EXPECT_TRUE(log.contains("kept aside as " + path + ".bad")) << log.all();
        EXPECT_EQ(readFile(path + ".bad"), GetParam().text);
        // The damaged file is moved rather than copied, so the next save starts a good file in its
        // place.
        EXPECT_FALSE(fs::exists(path));
        // The table after loading must equal a default-constructed one.
        EXPECT_EQ(records.write(), RaceRecords().write());
        // The game goes on: the next record makes a good file.
        EXPECT_TRUE(records.offer("Track3", "car1", 1, 80.0, 80.0).race);
        RaceRecords reread;
        reread.load(folder.path());
        ASSERT_NE(reread.find("Track3", "car1", 1), nullptr);
    }

    // Wraps extra fields into a version 1 document holding a single record with the good
    // identifying fields.
    std::string withRecord(const std::string& values)
    {
        return R"({"version": 1, "records": [{)" + std::string(GOOD_RECORD) + ", " + values + "}]}";
    }

    const std::string NEGATIVE_TIME = withRecord(R"("race_time": -3, "best_lap": 80)");
    // 1e999 does not fit a double; the expected reason puts this in the parser's refusal, not in
    // the time check.
    const std::string HUGE_TIME = withRecord(R"("race_time": 1e999, "best_lap": 80)");
    const std::string TEXT_TIME = withRecord(R"("race_time": "80.5", "best_lap": 80)");
    const std::string ZERO_LAP = withRecord(R"("race_time": 80, "best_lap": 0)");
    const std::string NO_LAP = withRecord(R"("race_time": 80)");
    // Both records share circuit, car and lap count, and the second one is the one reported.
    const std::string REPEATED = R"({"version": 1, "records": [)"
                                 R"({"circuit": "Track3", "car": "car1", "laps": 2, "race_time": 170, "best_lap": 84},)"
                                 R"({"circuit": "Track3", "car": "car1", "laps": 2, "race_time": 160, "best_lap": 80}]})";

    // Each reason is matched as the text after the path in the log line. The rows run from text
    // the parser refuses, through version and shape, to every field's kind and range, names that
    // would leave the folder, and duplicate keys.
    const Damaged DAMAGED[] = {
        {"NotJson", "{\"version\": 1, \"records\": [", "is not JSON"},
        {"Empty", "", "is not JSON"},
        {"NaN", "{\"version\": 1, \"records\": [{\"race_time\": NaN}]}", "is not JSON"},
        {"BinaryJunk", "\xff\xfe\x00{", "is not JSON"},
        {"AList", "[1, 2]", "is not a JSON object"},
        {"NoVersion", "{\"records\": []}", "has no version"},
        {"NewerVersion", "{\"version\": 2, \"records\": []}", "has version 2, not 1"},
        {"VersionText", "{\"version\": \"1\"}", "has version \"1\", not 1"},
        {"RecordsNotList", "{\"version\": 1, \"records\": {}}", "records is {}, not a list"},
        {"RecordNotObject", "{\"version\": 1, \"records\": [7]}", "records[0] is 7, not an object"},
        {"NegativeTime", NEGATIVE_TIME.c_str(), "records[0].race_time is -3, not a time in seconds above zero"},
        {"HugeTime", HUGE_TIME.c_str(), "is not JSON"},
        {"TimeAsText", TEXT_TIME.c_str(), "records[0].race_time is \"80.5\", not a time"},
        {"ZeroLap", ZERO_LAP.c_str(), "records[0].best_lap is 0, not a time"},
        {"MissingLap", NO_LAP.c_str(), "records[0] has no best_lap"},
        {"LapsFraction",
         R"({"version": 1, "records": [{"circuit": "Track3", "car": "car1", "laps": 2.5, "race_time": 1, "best_lap": 1}]})",
         "records[0].laps is 2.5, not a lap count from 1 to 99"},
        {"LapsZero",
         R"({"version": 1, "records": [{"circuit": "Track3", "car": "car1", "laps": 0, "race_time": 1, "best_lap": 1}]})",
         "records[0].laps is 0, not a lap count"},
        {"CircuitAPath",
         R"({"version": 1, "records": [{"circuit": "../../x", "car": "car1", "laps": 1, "race_time": 1, "best_lap": 1}]})",
         "records[0].circuit is \"../../x\", not a name"},
        {"Repeated", REPEATED.c_str(), "records[1] repeats the record of Track3, car1, 2 laps"},
        {"GhostFileElsewhere",
         R"({"version": 1, "ghosts": [{"circuit": "Track3", "car": "car1", "file": "../../.bashrc", "laps": 1, "race_time": 80}]})",
         "ghosts[0].file is \"../../.bashrc\", not \"ghost-Track3-car1.ghost\""},
        {"GhostNoLaps",
         R"({"version": 1, "ghosts": [{"circuit": "Track3", "car": "car1", "file": "ghost-Track3-car1.ghost", "race_time": 80}]})",
         "ghosts[0] has no laps"},
    };

    // The row's name becomes the test name, so each name must be unique and a valid identifier.
    INSTANTIATE_TEST_SUITE_P(Files, RaceRecordsDamaged, ::testing::ValuesIn(DAMAGED),
                             [](const ::testing::TestParamInfo<Damaged>& info) { return info.param.name; });

    // A directory named records.json cannot be read as records. It is renamed aside whole, and the
    // next offer writes a regular file in its place.
    TEST(RaceRecordsFile, AFolderInPlaceOfTheFileIsSetAside)
    {
        ScratchDir folder;
        fs::create_directory(folder.path() + "/records.json");
        LogCapture log;
        RaceRecords records;
        records.load(folder.path());
        EXPECT_TRUE(log.contains("records.json is not a file; kept aside as")) << log.all();
        EXPECT_TRUE(fs::is_directory(folder.path() + "/records.json.bad"));
        EXPECT_TRUE(records.offer("Track3", "car1", 1, 80.0, 80.0).race);
        EXPECT_TRUE(fs::is_regular_file(folder.path() + "/records.json"));
    }

    TEST(RaceRecordsFile, AReadOnlyFolderKeepsTheRecordsForTheRun)
    {
        ScratchDir folder;
        RaceRecords records;
        records.load(folder.path());
        records.offer("Track3", "car1", 1, 90.0, 90.0);
        const std::string before = readFile(records.path());
        // With write permission gone, neither the temporary file nor a rename can be made inside
        // the folder.
        ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
        struct Writable
        {
            std::string path;
            // Runs on scope exit, so the permission comes back even when an assertion fails or the
            // test is skipped.
            ~Writable() { chmod(path.c_str(), 0755); }   // so the scratch folder can be removed
        } restore{folder.path()};
        // Root passes permission checks, so the folder stays writable and the failing save cannot
        // be produced.
        if (access(folder.path().c_str(), W_OK) == 0)
            GTEST_SKIP() << "running as root: a folder without write permission stays writable";

        LogCapture log;
        // The save fails, but the offer still reports both records and keeps them in memory.
        const RaceRecords::NewRecords set = records.offer("Track3", "car1", 1, 85.0, 85.0);
        EXPECT_TRUE(set.race && set.lap);
        EXPECT_TRUE(log.contains("[RaceRecords] could not write " + records.path() + ".tmp")) << log.all();
        EXPECT_TRUE(log.contains("the records are kept for this run only")) << log.all();
        EXPECT_EQ(records.find("Track3", "car1", 1)->raceTime, 85.0);
        // The failed save leaves the earlier file exactly as it was.
        EXPECT_EQ(readFile(records.path()), before);

        // A damaged file there cannot be moved aside: logged, and the game goes on.
        chmod(folder.path().c_str(), 0755);
        folder.write("records.json", "{");
        chmod(folder.path().c_str(), 0555);
        RaceRecords damaged;
        damaged.load(folder.path());
        EXPECT_TRUE(log.contains("is not JSON; it could not be kept aside as")) << log.all();
        // Loading the damaged file still gives an empty table, even though the file stays where it
        // is.
        EXPECT_EQ(damaged.find("Track3", "car1", 1), nullptr);
    }

    // A race that must not be recorded, and nothing may come of it.
    struct Refused
    {
        // A race offer that must be refused, with a label naming the reason.
        const char* why;
        std::string circuit;
        std::string car;
        int         laps;
        double      raceTime;
        double      bestLap;
    };

    TEST(RaceRecordsOffer, NamesAndTimesThatCannotBeRecordsAreRefused)
    {
        const double NAN_TIME = std::numeric_limits<double>::quiet_NaN();
        const double FOREVER = std::numeric_limits<double>::infinity();
        // Names are refused if they could leave the folder or hold a separator, a space, a dot,
        // non-ASCII bytes, nothing, or more than MAX_NAME characters. Lap counts must lie from 1
        // to MAX_LAPS, and both times must be finite and above zero.
        const Refused REFUSED[] = {
            {"parent folder", "..", "car1", 1, 80.0, 80.0},
            {"a path", "Track3", "../../etc/car1", 1, 80.0, 80.0},
            {"a slash", "Track3/x", "car1", 1, 80.0, 80.0},
            {"a space", "Track 3", "car1", 1, 80.0, 80.0},
            {"a dot", "Track3", "car1.replay", 1, 80.0, 80.0},
            {"not ASCII", "Tr\xc3\xa4" "ck3", "car1", 1, 80.0, 80.0},
            {"empty", "", "car1", 1, 80.0, 80.0},
            {"too long", std::string(RaceRecords::MAX_NAME + 1, 'a'), "car1", 1, 80.0, 80.0},
            {"no laps", "Track3", "car1", 0, 80.0, 80.0},
            {"too many laps", "Track3", "car1", RaceRecords::MAX_LAPS + 1, 80.0, 80.0},
            {"negative time", "Track3", "car1", 1, -80.0, 80.0},
            {"no time", "Track3", "car1", 1, 0.0, 80.0},
            {"NaN lap", "Track3", "car1", 1, 80.0, NAN_TIME},
            {"endless race", "Track3", "car1", 1, FOREVER, 80.0},
        };
        ScratchDir folder;
        RaceRecords records;
        records.load(folder.path());
        for (const Refused& race : REFUSED)
        {
            SCOPED_TRACE(race.why);
            LogCapture log;
            const RaceRecords::NewRecords set = records.offer(race.circuit, race.car, race.laps, race.raceTime,
                                                              race.bestLap);
            EXPECT_FALSE(set.race || set.lap || set.ghost);
            EXPECT_TRUE(log.contains("[RaceRecords] refused a race")) << log.all();
        }
        // Refused offers change nothing: the table stays as default-constructed, and no file is
        // ever created.
        EXPECT_EQ(records.write(), RaceRecords().write());
        EXPECT_FALSE(fs::exists(records.path()));

        LogCapture log;
        // An unsafe name gives an empty file name and one log line each; underscores and hyphens
        // are allowed in names.
        EXPECT_EQ(RaceRecords::ghostFile("../x", "car1"), "");
        EXPECT_EQ(RaceRecords::ghostFile("Track3", "car1/../../y"), "");
        EXPECT_EQ(log.count("[RaceRecords] no ghost file"), 2) << log.all();
        EXPECT_EQ(RaceRecords::ghostFile("Track3", "car_2-b"), "ghost-Track3-car_2-b.ghost");
    }
}
