// PickupObject: an ammunition box with a halo. A car that touches it gets
// 30 projectiles; the box then hides for ten seconds. Created by TrackData,
// owned by the registry; its static body stays in the world all race.
#pragma once

#include "race/object.h"

class PickupObject : public Object
{
public:

    PickupObject(std::string baseName, int index, float x, float y, float z);
    ~PickupObject() override;

    bool isAvailable() const { return available; }

    void message(std::string name) override;
    void update(unsigned long elapsedMs) override;
    void handleEvent(Publisher* sender, IEventArgs* args) override;

private:
    float    x, y, z;      // position (world)
    bool     available;    // visible and can be collected
    float    respawnTime;  // seconds since it was collected
};
