/*
 * Shows the player's race place, the lap being driven and the lap times in two top-left tray
 * labels, and a "Wrong way" warning once the car has moved against the track for long enough.
 * create builds the labels and must run before the other methods do anything. refresh is called
 * each frame with the race order and the elapsed seconds, and it rewrites a caption only when its
 * text changes. drivingWrongWay compares the chassis motion since the previous refresh with the
 * track direction, so the last position is kept between calls. hide and show take the labels out
 * of the trays and put them back; forget drops every pointer without touching the trays.
 */
#include "racescreen/standingspanel.h"

#include <OgreSceneNode.h>
#include <OgreTrays.h>

#include <algorithm>
#include <cstdio>

#include "race/car.h"
#include "race/racestandings.h"
#include "racescreen/combatsummary.h"

namespace
{
    const Ogre::Real WIDTH = 300;            // as wide as the hit-point bar and gates line above
    const Ogre::Real WRONG_WAY_WIDTH = 220;
    // Slower than this (units a second) is no direction at all: a car
    // turning on the spot or pushed back by a hit is not going the wrong way.
    const float      LEAST_SPEED = 3.0f;
    // How far against the track the motion must point (cosine).
    const float      AGAINST = -0.35f;
}

std::string StandingsPanel::placeText(int place, int cars, int lapsDone, int lapCount)
{
    // lapsDone + 1 is the lap under way. After the finish lapsDone reaches lapCount, so the min
    // keeps 3 of 3 laps done showing "Lap 3/3" rather than "Lap 4/3".
    const int lap = std::min(lapsDone + 1, lapCount);
    char text[64];
    // snprintf truncates to the 64-byte buffer and always terminates it.
    std::snprintf(text, sizeof(text), "%s / %d   Lap %d/%d", RaceStandings::ordinal(place), cars, lap, lapCount);
    return text;
}

std::string StandingsPanel::lapTimeText(float lapSeconds, float bestLap)
{
    // A negative bestLap means no lap has been completed yet, and it shows as "-".
    return "Lap " + CombatSummary::clockText(lapSeconds) + "   Best " +
           (bestLap < 0.0f ? std::string("-") : CombatSummary::clockText(bestLap));
}

void StandingsPanel::create(OgreBites::TrayManager* trayManager)
{
    trays = trayManager;
    wrongWayShown = hidden = hasLastPlace = false;
    wrongWayTime = 0;
    placeLabel = trays->createLabel(OgreBites::TL_TOPLEFT, "RacePlace", "", WIDTH);
    lapLabel = trays->createLabel(OgreBites::TL_TOPLEFT, "RaceLapTime", lapTimeText(0, -1), WIDTH);
    // TL_NONE creates the warning outside every tray, so it stays out of sight until refresh moves
    // it into TL_TOP.
    wrongWayLabel = trays->createLabel(OgreBites::TL_NONE, "WrongWay", "Wrong way", WRONG_WAY_WIDTH);
}

bool StandingsPanel::drivingWrongWay(const Car* player)
{
    const Ogre::SceneNode* chassis = player->getChassisNode();
    const TrackData* track = player->getTrack();
    if (!chassis || !track)
        return false;
    // The chassis within its super node: the waypoints' own frame.
    const Ogre::Vector3 place = chassis->getPosition();
    // The difference is taken before lastPlace is overwritten, so it spans exactly one refresh.
    const Ogre::Vector3 moved = place - lastPlace;
    const bool measured = hasLastPlace;
    lastPlace = place;
    hasLastPlace = true;
    // The first call after create or show only stores the position, because there is nothing to
    // compare it with yet.
    if (!measured)
        return false;
    // Only the ground plane counts, so jumps and bumps in y do not affect the direction.
    const Ogre::Vector2 motion(moved.x, moved.z);
    const float length = motion.length();
    // A zero length would make the division below divide by zero; slow, stopped or dead cars never
    // count as going the wrong way.
    if (length <= 0.0f || player->speed < LEAST_SPEED || !player->isAlive())
        return false;
    const Ogre::Vector2 way = RaceStandings::trackDirection(*track, place.x, place.z);
    // The motion is normalised, so the result is the cosine of the angle whenever way has unit
    // length. In that case -0.35 means heading more than about 110 degrees away from the track
    // direction.
    return way.dotProduct(motion / length) < AGAINST;
}

void StandingsPanel::refresh(const Car* player, const std::vector<const Car*>& order, float seconds)
{
    // Before create, or after forget, the labels are null and refresh does nothing.
    if (!placeLabel)
        return;
    // If the player is not in order, the place stays 1.
    int place = 1;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == player)
            place = static_cast<int>(i) + 1;
    const std::string where = placeText(place, static_cast<int>(order.size()), player->getLapsDone(),
                                        player->getLapCount());
    if (placeLabel->getCaption() != where)
        placeLabel->setCaption(where);

    const RaceLedger& ledger = player->getLedger();
    const std::vector<float>& lapEnds = ledger.getLapEnds();
    // lapEnds holds the clock times at which laps ended, so the current lap started at the last of
    // them, or at 0 before the first lap ends.
    const float lapStart = lapEnds.empty() ? 0.0f : lapEnds.back();
    // After the finish the clock keeps running, so the length of the final lap is shown instead.
    // For example, lapEnds {60, 125, 188} gives 188 - 125 = 63 seconds.
    const float lapTime = player->isFinished() && !lapEnds.empty()
                              ? lapEnds.back() - (lapEnds.size() > 1 ? lapEnds[lapEnds.size() - 2] : 0.0f)
                              : ledger.getClock() - lapStart;
    const std::string times = lapTimeText(std::max(0.0f, lapTime), ledger.getBestLap());
    if (lapLabel->getCaption() != times)
        lapLabel->setCaption(times);

    // The timer grows only while every refresh finds the car going the wrong way. A single
    // right-way or finished refresh resets it to 0, so the warning needs WRONG_WAY_SECONDS of
    // unbroken wrong-way driving.
    wrongWayTime = drivingWrongWay(player) && !player->isFinished() ? wrongWayTime + seconds : 0.0f;
    const bool show = wrongWayTime >= WRONG_WAY_SECONDS;
    // While the panel is hidden the widget is not moved and wrongWayShown stays false. The refresh
    // after show() then brings the warning back if it is still due.
    if (show != wrongWayShown && !hidden)
    {
        if (show)
            trays->moveWidgetToTray(wrongWayLabel, OgreBites::TL_TOP);
        else
            trays->removeWidgetFromTray(wrongWayLabel);
    }
    if (!hidden)
        wrongWayShown = show;
}

void StandingsPanel::hide()
{
    if (!placeLabel)
        return;
    trays->removeWidgetFromTray(placeLabel);
    trays->removeWidgetFromTray(lapLabel);
    // The warning is in a tray only while wrongWayShown is set, so only then is it removed.
    if (wrongWayShown)
        trays->removeWidgetFromTray(wrongWayLabel);
    wrongWayShown = false;
    hidden = true;
}

void StandingsPanel::show()
{
    if (!placeLabel)
        return;
    trays->moveWidgetToTray(placeLabel, OgreBites::TL_TOPLEFT);
    trays->moveWidgetToTray(lapLabel, OgreBites::TL_TOPLEFT);
    hidden = false;
    hasLastPlace = false;   // the car may have been moved meanwhile (a respawn)
}

void StandingsPanel::forget()
{
    // The widgets are not removed from any tray here. With null labels, refresh, hide and show do
    // nothing until create runs again.
    trays = nullptr;
    placeLabel = lapLabel = wrongWayLabel = nullptr;
    wrongWayShown = hidden = hasLastPlace = false;
    wrongWayTime = 0;
}
