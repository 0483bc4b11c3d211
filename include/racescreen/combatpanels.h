// CombatPanels: the race HUD's account of the fighting, beside the HUD's
// own widgets: a line with the gates passed and the race clock under the
// hit-point bar, the death recap at the bottom centre while the player's car
// lies wrecked, and the race stats to the left of the result panel once the
// race is decided. Tray widgets, so they look like the rest of the HUD; the
// HUD's own widgets keep their trays and places (the recap stays clear of
// the hit-point bar, the mini-map and the speed lines).
//
// The texts come from CombatSummary over the cars' ledgers. The tray manager
// owns the widgets (its destroyAllWidgets at the race's end removes them);
// this class only keeps pointers to them between create() and forget().
#pragma once

#include <string>

namespace OgreBites { class TrayManager; class Label; class ParamsPanel; }
class Car;

class CombatPanels
{
public:
    CombatPanels();

    // Creates the widgets; the gates line goes under what the top-left tray
    // holds (the hit-point bar). `windowWidth` sizes the panels; the track
    // has `gateCount` gates.
    void create(OgreBites::TrayManager* trays, unsigned windowWidth, int gateCount);
    // The window changed size: panels made from now on fit the new width.
    void setWindowWidth(unsigned width) { windowWidth = width; }
    // Every rendered frame: gates and clock, recap in or out, stats once.
    // `decided`: the result panel is shown (it is `resultWidth` pixels
    // wide); the clock then stops at the first finish.
    // `computer` is aiCar1, or null in a race without computer cars.
    void refresh(const Car* player, const Car* computer, bool decided, float resultWidth);
    // The race time the clock shows: the player's ledger clock, or the first
    // finish once the race is decided.
    static float raceClock(const Car* player, const Car* computer, bool decided);
    // Out of the trays while the pause menu is up, and back (the stats go
    // for good, as the result panel does).
    void hide();
    void show();
    // The tray manager destroyed the widgets: drop the pointers.
    void forget();

    bool isRecapShown() const { return recapShown; }
    bool isStatsShown() const { return statsShown; }
    OgreBites::ParamsPanel* getRecapPanel() const { return recapPanel; }
    OgreBites::ParamsPanel* getStatsPanel() const { return statsPanel; }
    OgreBites::Label*       getGatesLabel() const { return gatesLabel; }
    OgreBites::Label*       getRecapTitle() const { return recapTitle; }

private:
    void showRecap(const Car* player);
    void hideRecap();
    void showStats(const Car* player, const Car* computer, float resultWidth);

    OgreBites::TrayManager* trays;        // the game's tray manager; not owned
    OgreBites::Label*       gatesLabel;   // "Gates 3/8   Time 1:23.45", top-left under the bar
    OgreBites::Label*       recapTitle;   // "Wrecked by ...", bottom centre
    OgreBites::ParamsPanel* recapPanel;   // what took the hit points, by cause
    OgreBites::ParamsPanel* statsPanel;   // the player's figures against the computer's
    unsigned                windowWidth;  // pixels; sizes the panels
    int                     gateCount;    // the track's gates
    int                     recapWreck;   // wrecks of the player's car when the recap was filled
    bool                    recapShown;   // the recap is in its tray
    bool                    statsShown;   // the stats were shown (once per race)
    bool                    hidden;       // the pause menu is up: nothing goes into a tray
};
