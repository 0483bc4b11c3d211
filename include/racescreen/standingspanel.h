// StandingsPanel: where the player stands in the race, under the gates line
// at the top left: the place in the field and the lap ("2nd / 4   Lap 2/3"),
// the current and the best lap time, and "Wrong way" at the top centre
// while the player's car has been driving against the track for two
// seconds. Tray widgets, like the rest of the HUD.
//
// The tray manager owns the widgets (its destroyAllWidgets at the race's
// end removes them); this class only keeps pointers to them between
// create() and forget().
#pragma once

#include <OgreVector.h>

#include <string>
#include <vector>

namespace OgreBites { class TrayManager; class Label; }
class Car;

class StandingsPanel
{
public:
    // Driving against the track this long shows "Wrong way".
    static constexpr float WRONG_WAY_SECONDS = 2.0f;

    void create(OgreBites::TrayManager* trays);
    // Every rendered frame, `seconds` after the last: `order` is the field,
    // leader first (the player's car among them).
    void refresh(const Car* player, const std::vector<const Car*>& order, float seconds);
    // Out of the trays while the pause menu is up, and back.
    void hide();
    void show();
    // The tray manager destroyed the widgets: drop the pointers.
    void forget();

    bool isWrongWayShown() const { return wrongWayShown; }
    OgreBites::Label* getPlaceLabel() const { return placeLabel; }
    OgreBites::Label* getLapLabel() const { return lapLabel; }

    // "2nd / 4   Lap 2/3": the place among `cars`, the lap being driven (the
    // last one once finished) of `lapCount`.
    static std::string placeText(int place, int cars, int lapsDone, int lapCount);
    // "Lap 0:41.20   Best 0:40.11"; the best reads "-" before the first lap.
    static std::string lapTimeText(float lapSeconds, float bestLap);

private:
    // The player's car drives against the track now (the way its chassis
    // moved since the last frame, against the track's direction there).
    bool drivingWrongWay(const Car* player);

    OgreBites::TrayManager* trays = nullptr;          // the game's tray manager; not owned
    OgreBites::Label*       placeLabel = nullptr;     // "RacePlace", top left
    OgreBites::Label*       lapLabel = nullptr;       // "RaceLapTime", top left
    OgreBites::Label*       wrongWayLabel = nullptr;  // "WrongWay", top centre while shown
    bool                    wrongWayShown = false;
    bool                    hidden = false;           // the pause menu is up
    float                   wrongWayTime = 0;         // seconds driven against the track, in a row
    bool                    hasLastPlace = false;     // lastPlace holds the chassis of the last frame
    Ogre::Vector3           lastPlace;                // the player's chassis last frame
};
