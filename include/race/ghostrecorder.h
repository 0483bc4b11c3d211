// GhostRecorder: makes a GhostRun of the player's car while it races. The
// race state hands it the chassis's pose after every step with the race
// time stepped so far; it keeps one pose every GhostRun::INTERVAL_MS of
// race time from GO, each blended from the two steps around it, so a run
// is recorded alike whatever the frames' lengths were.
//
// Held by value by the race state's PlayerRun, one run at a time.
#pragma once

#include "race/ghostrun.h"

class GhostRecorder
{
public:
    // A new run from GO, where the chassis stands at `atGo`.
    void start(const GhostRun::Pose& atGo);
    // The chassis at `elapsedMs` of race time from GO (after a step).
    // Nothing before start() or after take().
    void sample(unsigned long long elapsedMs, const GhostRun::Pose& pose);
    bool isRecording() const { return recording; }

    // The run recorded so far as the run of `circuit`, `car` and `laps`
    // that finished in `raceTime` seconds, the last pose given closing it;
    // the recording stops.
    GhostRun take(const std::string& circuit, const std::string& car, int laps, float raceTime);

private:
    GhostRun::Pose            last;             // the latest pose given
    unsigned long long        lastMs = 0;       // its race time
    std::vector<GhostRun::Pose> poses;          // one every INTERVAL_MS from GO
    bool                      recording = false;
};
