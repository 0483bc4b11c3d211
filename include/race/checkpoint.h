// Checkpoint: an invisible gate across the track. A car that passes it
// receives "Check<bit>"; the union of the eight gates' bits, 255, finishes
// the race for that car. Created by TrackData, owned by the registry.
#pragma once

#include "race/object.h"

class Checkpoint : public Object
{
public:
    // The fewest gates a raceable lap has; a track's own count (its
    // ".chklocation") decides how many make its lap, up to TrackData::MAX_GATES.
    static constexpr int GATES_PER_LAP = 8;

    // The gate stands at (x, y, z) and faces the previous waypoint (px, py, pz).
    Checkpoint(unsigned index, float x, float y, float z, float px, float py, float pz);
    ~Checkpoint() override;

    int getBit() const { return bit; }

    void message(std::string name) override;
    void update(unsigned long elapsedMs) override;
    void handleEvent(Publisher* sender, IEventArgs* args) override;

private:
    bool     enabled;   // contacts are ignored while false
    int      bit;       // 1 << (index & 31)
};
