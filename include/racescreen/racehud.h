// RaceHud: what the race shows over the picture. The mini-map with the
// player's dot (top right), the hit-point bar (top left), the speed and
// ammunition lines (bottom right), the result panel once the race is
// decided (centre), the combat panels (gates and clock, death recap, race
// stats) and the frame statistics that F cycles (bottom left).
//
// Ownership, create() to destroy(): the tray manager owns the widgets (its
// destroyAllWidgets in destroy() removes them); the overlay manager owns the
// dot and its layer, which destroy() removes. Held by value by the race
// state, one race at a time.
#pragma once

#include "race/maptransform.h"
#include "racescreen/combatpanels.h"
#include "racescreen/combatsummary.h"
#include "racescreen/standingspanel.h"

#include <OgreVector.h>

#include <string>
#include <vector>

namespace Ogre
{
    class Overlay;
    class OverlayElement;
}
namespace OgreBites
{
    class TrayManager;
    class DecorWidget;
    class ProgressBar;
    class Label;
    class Button;
    class ParamsPanel;
}
class Car;
class CircuitDescription;

class RaceHud
{
public:
    // F: frame statistics hidden -> the frame rate -> with the advanced panel -> hidden.
    enum FrameStats { FRAME_STATS_HIDDEN = 0, FRAME_STATS_SHOWN, FRAME_STATS_ADVANCED };

    RaceHud() = default;
    RaceHud(const RaceHud&) = delete;
    RaceHud& operator=(const RaceHud&) = delete;

    // The widgets of a race on `circuit` (null: the plain stage, which has
    // its own map) in a window `windowWidth` pixels wide. The mini-map is
    // the circuit's map picture (in `circuitGroup`, the circuit's own
    // resource group, or the general one when empty), its dots placed by
    // the circuit's ".minimap" transform. `rivals` computer cars get a dot
    // of their own on the mini-map.
    void create(OgreBites::TrayManager* trays, const CircuitDescription* circuit, const std::string& circuitGroup,
                unsigned windowWidth, int gateCount, int rivals);
    void destroy();

    // Every rendered frame, `seconds` after the last: the dots where the
    // player's chassis and its rivals' stand, the speed, ammunition and hit
    // points, the place and lap, the combat panels. `order` is the field,
    // leader first; `computer` is aiCar1 or null. `decided`: the result
    // panel is up.
    void refresh(const Car* player, const Car* computer, const std::vector<const Car*>& order, bool decided,
                 unsigned windowWidth, float seconds);
    // The result panel in the centre, grown to its widest line.
    void showResult(const std::vector<std::string>& lines);
    // Under it, the field's results (CombatSummary::results) and, when
    // `restartable`, the "Restart race" button.
    void showResults(const CombatSummary::Rows& rows, bool restartable);
    static const char* const RESTART_BUTTON;   // "RestartRace"
    // Under the result panel, before the results: what the race set ("New
    // record: race time 1:23.45").
    void showNewRecord(const std::string& text);
    static const char* const NEW_RECORD_LABEL;   // "NewRecord"
    OgreBites::ParamsPanel* getResultsPanel() const { return resultsPanel; }
    // Out of the trays while the pause menu is up, and back; the result
    // panel goes for good (`resultShown`: it is up now).
    void hide(bool resultShown);
    void show();

    void cycleFrameStats();
    FrameStats getFrameStats() const { return frameStats; }
    // The window changed size: panels made from now on fit the new width.
    void setWindowWidth(unsigned width) { combatPanels.setWindowWidth(width); }

    // The mini-map drawn as one picture merged with the middle of its tray
    // (the race's way: one blended layer where the trays draw two, the
    // same look), or apart over the tray's middle as the trays draw it.
    void setMapMerged(bool merged);
    bool isMapMerged() const { return mapMerged; }

    Ogre::OverlayElement* getDot() const { return dot; }
    const std::vector<Ogre::OverlayElement*>& getRivalDots() const { return rivalDots; }
    Ogre::OverlayElement* getGhostDot() const { return ghostDot; }
    // The time trial's ghost on the mini-map, under every car's dot; null
    // (no ghost, or one past its finish) hides it.
    void placeGhostDot(const Ogre::SceneNode* ghost, unsigned windowWidth);
    const StandingsPanel& getStandingsPanel() const { return standingsPanel; }
    Ogre::Overlay*        getDotLayer() const { return dotLayer; }

    // Where the mini-map dot goes for a chassis at (x, z) on `stage`, in a
    // window `windowWidth` pixels wide, as the stage's ".minimap" file says
    // (read anew; a race reads it once in create()).
    static Ogre::Vector2 dotPosition(unsigned char stage, unsigned int windowWidth, Ogre::Real x, Ogre::Real z);

private:
    OgreBites::TrayManager* trays = nullptr;         // the game's trays; not owned
    unsigned char           stage = 1;               // the map the dot is placed on
    MapTransform            mapTransform;            // where the dot goes, from the stage's ".minimap"
    bool                    hasMapTransform = false; // read; without it the dot stays hidden
    OgreBites::DecorWidget* mapWidget = nullptr;     // "map", top right
    std::string             mapMaterial;             // the map's own picture (drawn apart)
    std::string             mergedMaterial;          // the map merged with its tray's middle
    bool                    mapMerged = false;       // drawn merged now (the tray's middle left out)
    OgreBites::ProgressBar* hitPointBar = nullptr;   // "User", top left
    OgreBites::Label*       speedLabel = nullptr;    // "Speed", bottom right
    OgreBites::Label*       bulletLabel = nullptr;   // "Bullet", bottom right
    OgreBites::ParamsPanel* winningPanel = nullptr;  // "Winning": null tray until the race is decided
    OgreBites::ParamsPanel* resultsPanel = nullptr;  // "RaceResults", under "Winning" once decided
    OgreBites::Button*      restartButton = nullptr; // "RestartRace", under the results
    OgreBites::Label*       newRecordLabel = nullptr; // "NewRecord", between the result panel and the results
    CombatPanels            combatPanels;            // gates and clock, death recap, race stats
    StandingsPanel          standingsPanel;          // place, lap, lap times, wrong way
    Ogre::Overlay*          dotLayer = nullptr;      // "dotLayer", Z order 350
    Ogre::OverlayElement*   dot = nullptr;           // "dot" on the mini-map
    std::vector<Ogre::OverlayElement*> rivalDots;    // "rivalDot1".. for the computer cars, under the player's
    Ogre::OverlayElement*   ghostDot = nullptr;      // "ghostDot", the time trial's ghost, under them all
    FrameStats              frameStats = FRAME_STATS_HIDDEN;   // what F has shown
};
