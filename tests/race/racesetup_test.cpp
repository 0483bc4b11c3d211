// The race the settings file remembers, as car selection opens with it: the
// file's reader has checked the values' kinds and ranges; a circuit the game
// does not have is logged and replaced here.
#include "race/racesetup.h"

#include "logcapture.h"

#include <gtest/gtest.h>

namespace
{
    TEST(RaceSetupSettings, TheRememberedRaceComesBackAsItWasChosen)
    {
        const struct { const char* what; Settings::Race saved; RaceSetup expected; const char* logged; } rows[] = {
            {"the defaults: the game's own race", Settings::Race(), RaceSetup(), nullptr},
            {"a field", {"Track3", 3, 2, "hard"}, {"Track3", 3, 2, RaceSetup::HARD}, nullptr},
            {"a time trial", {"Track3", 0, 5, "easy"}, {"Track3", 0, 5, RaceSetup::EASY}, nullptr},
            {"a circuit the game lacks", {"Track9", 2, 3, "normal"}, {"Track3", 2, 3, RaceSetup::NORMAL},
             "[RaceSetup] the settings' race.circuit \"Track9\" is no circuit of this game; Track3 used"},
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE(row.what);
            LogCapture log;
            const RaceSetup setup = RaceSetup::fromSettings(row.saved);
            EXPECT_EQ(setup, row.expected) << setup.describe();
            if (row.logged)
                EXPECT_TRUE(log.contains(row.logged)) << log.all();
            else
            {
                EXPECT_EQ(log.count("[RaceSetup]"), 0) << log.all();
                EXPECT_EQ(setup.toSettings(), row.saved);   // saved again as it was read
            }
        }
    }
}
