/*
 * Keeps one car's race history against its own clock, which advance moves forward: damage taken,
 * hits dealt, shots, wrecks, respawns, pickups, gates, laps and the finish. Each record is stamped
 * with the clock, and most also with the current life, which every respawn except one for being
 * stuck raises. noteSource must come just before recordDamage, which consumes the pending source.
 * A shot also appends a Hit to the shooter's own ledger. The query methods derive lap times, the
 * best lap and damage totals from the stored lists.
 */
#include "race/raceledger.h"

#include "race/car.h"

RaceLedger::RaceLedger(const Car* ownerCar)
    : owner(ownerCar), clock(0.0f), finishTime(-1.0f), life(0), pendingSource(nullptr)
{
}

void RaceLedger::advance(float seconds)
{
    clock += seconds;
}

void RaceLedger::noteSource(Car* source)
{
    pendingSource = source;
}

void RaceLedger::recordDamage(DamageCause cause, float hitPoints, float mph)
{
    // The source is taken and cleared at once, so a source noted for one hit never carries over to
    // a later record.
    Car* source = pendingSource;
    pendingSource = nullptr;
    const std::string sourceName = source ? source->getName() : std::string();

    if (cause == DAMAGE_CONTACT)
    {
        // A touch brings a contact record every physics substep: one
        // contact is the whole run of them with the same car.
        for (auto it = damage.rbegin(); it != damage.rend(); ++it)
        {
            // The search walks back from the newest record and stops at the first one that ended
            // more than CONTACT_GAP_S ago.
            if (clock - it->endTime > CONTACT_GAP_S)
                break;
            // Only a contact record from the same source in the same life is extended, by moving
            // its end and adding the hit points. A different car's record in between does not stop
            // the search.
            if (it->cause == DAMAGE_CONTACT && it->source == sourceName && it->life == getLife())
            {
                it->endTime = clock;
                it->hitPoints += hitPoints;
                return;
            }
        }
    }
    damage.push_back(Damage{ clock, clock, cause, sourceName, mph, hitPoints, getLife() });
    // A shot credits the shooter: the Hit is stamped with the shooter's clock, not this one, and
    // names this ledger's car.
    if (cause == DAMAGE_SHOT && source)
    {
        RaceLedger& shooter = source->getLedger();
        shooter.hits.push_back(Hit{ shooter.clock, owner ? owner->getName() : std::string(), hitPoints });
    }
}

void RaceLedger::recordShotFired()
{
    shotTimes.push_back(clock);
}

void RaceLedger::recordWreck(const Ogre::Vector3& place)
{
    // The wreck defaults to a shot with no source when no record of this life lost hit points or
    // overturned.
    Wreck wreck{ clock, place, DAMAGE_SHOT, std::string(), getLife() };
    // The last blow is the newest loss of hit points of this life.
    for (auto it = damage.rbegin(); it != damage.rend() && it->life == getLife(); ++it)
        if (it->hitPoints > 0.0f || it->cause == DAMAGE_OVERTURNED)
        {
            wreck.cause = it->cause;
            wreck.source = it->source;
            break;
        }
    wrecks.push_back(wreck);
}

void RaceLedger::recordRespawn(const Ogre::Vector3& place, RespawnCause cause)
{
    respawns.push_back(Respawn{ clock, place, cause });
    // Being stuck keeps the life, so damage and gates on either side of such a respawn stay in one
    // life.
    if (cause != RESPAWN_STUCK)
        ++life;
}

void RaceLedger::recordPickup(const Ogre::Vector3& place, int ammo)
{
    pickups.push_back(Pickup{ clock, place, ammo });
}

void RaceLedger::recordGate(int index)
{
    gates.push_back(Gate{ clock, index, getLife() });
}

void RaceLedger::recordLap()
{
    lapEnds.push_back(clock);
}

std::vector<float> RaceLedger::getLapTimes() const
{
    std::vector<float> times;
    // Each lap is measured from the end of the one before, and the first from clock zero: lap ends
    // at 30 and 65 give laps of 30 and 35.
    float start = 0.0f;
    for (float end : lapEnds)
    {
        times.push_back(end - start);
        start = end;
    }
    return times;
}

float RaceLedger::getBestLap() const
{
    // -1 is returned while no lap has ended.
    float best = -1.0f;
    for (float time : getLapTimes())
        if (best < 0.0f || time < best)
            best = time;
    return best;
}

void RaceLedger::recordFinish()
{
    // Only the first finish counts, since finishTime starts at -1.
    if (finishTime < 0.0f)
        finishTime = clock;
}

float RaceLedger::getDamageDealt() const
{
    float total = 0.0f;
    for (const Hit& hit : hits)
        total += hit.hitPoints;
    return total;
}

float RaceLedger::getDamageTaken() const
{
    float total = 0.0f;
    for (const Damage& entry : damage)
        total += entry.hitPoints;
    return total;
}

float RaceLedger::getDamageTaken(DamageCause cause) const
{
    float total = 0.0f;
    for (const Damage& entry : damage)
        if (entry.cause == cause)
            total += entry.hitPoints;
    return total;
}

int RaceLedger::countDamage(DamageCause cause) const
{
    int count = 0;
    for (const Damage& entry : damage)
        if (entry.cause == cause)
            ++count;
    return count;
}

const char* RaceLedger::causeName(DamageCause cause)
{
    switch (cause)
    {
    case DAMAGE_SHOT:       return "shot";
    case DAMAGE_WALL:       return "wall";
    case DAMAGE_CONTACT:    return "contact";
    case DAMAGE_OVERTURNED: return "overturned";
    }
    return "unknown";
}

const char* RaceLedger::causeName(RespawnCause cause)
{
    switch (cause)
    {
    case RESPAWN_WRECKED:     return "wrecked";
    case RESPAWN_UPSIDE_DOWN: return "upside down";
    case RESPAWN_STUCK:       return "stuck";
    }
    return "unknown";
}
