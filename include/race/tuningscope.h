// TuningScope: keeps every tuning value as it stands when made and puts them
// all back when destroyed, so whatever runs in between (a replay with its
// recorded values, a test) leaves the player's tuning as it found it.
#pragma once

#include <array>

#include "race/tuning.h"

class TuningScope
{
public:
    TuningScope();
    ~TuningScope();
    TuningScope(const TuningScope&) = delete;
    TuningScope& operator=(const TuningScope&) = delete;

private:
    std::array<float, Tuning::COUNT> kept;   // the values when made
};
