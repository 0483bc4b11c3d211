// ICarBehavior: what decides how a car moves, once per frame from inside the
// car's update. The car owns its behaviour and deletes it through the virtual
// destructor.
#pragma once

class Car;
class TrackData;

class ICarBehavior
{
public:
    virtual ~ICarBehavior() {}

    virtual void update(unsigned long elapsedMs) = 0;  // one frame of decisions
    virtual void setCar(Car* car) = 0;                 // the car this behaviour drives
    virtual void setTrack(TrackData* track) = 0;       // the race's waypoint data
    virtual void onShotBy(Car* shooter) = 0;           // our car was hit by a projectile the shooter fired
};
