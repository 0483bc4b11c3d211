#include "racescreen/combatpanels.h"

#include <algorithm>

#include <OgreTrays.h>

#include "race/car.h"
#include "racescreen/combatsummary.h"

namespace
{
    const Ogre::Real GATES_WIDTH   = 300;   // as wide as the hit-point bar above it
    const Ogre::Real RECAP_WIDTH   = 440;
    const Ogre::Real CORNER_WIDTH  = 215;   // the speed lines' tray at the bottom right, with its margin
    const Ogre::Real STATS_WIDTH   = 340;
    const Ogre::Real MIN_WIDTH     = 240;
    const Ogre::Real STATS_MARGIN  = 24;    // between the stats and the result panel

    Ogre::StringVector names(const CombatSummary::Rows& rows)
    {
        Ogre::StringVector out;
        for (const auto& row : rows)
            out.push_back(row.first);
        return out;
    }
    Ogre::StringVector values(const CombatSummary::Rows& rows)
    {
        Ogre::StringVector out;
        for (const auto& row : rows)
            out.push_back(row.second);
        return out;
    }
}

CombatPanels::CombatPanels()
    : trays(nullptr), gatesLabel(nullptr), recapTitle(nullptr), recapPanel(nullptr), statsPanel(nullptr), windowWidth(0), gateCount(0), recapWreck(-1), recapShown(false), statsShown(false), hidden(false)
{
}

void CombatPanels::create(OgreBites::TrayManager* trayManager, unsigned width, int gates)
{
    trays = trayManager;
    windowWidth = width;
    gateCount = gates;
    recapWreck = -1;
    recapShown = statsShown = hidden = false;
    gatesLabel = trays->createLabel(OgreBites::TL_TOPLEFT, "RaceGates", CombatSummary::gatesText(0, gateCount, 0.0f),
                                    GATES_WIDTH);
}

float CombatPanels::raceClock(const Car* player, const Car* computer, bool decided)
{
    if (decided)
    {
        float first = -1.0f;
        for (const Car* car : { player, computer })
        {
            if (!car)
                continue;
            const float finish = car->getLedger().getFinishTime();
            if (finish >= 0.0f && (first < 0.0f || finish < first))
                first = finish;
        }
        if (first >= 0.0f)
            return first;
    }
    return player->getLedger().getClock();
}

void CombatPanels::refresh(const Car* player, const Car* computer, bool decided, float resultWidth)
{
    if (!gatesLabel)
        return;
    const std::string gates = CombatSummary::gatesText(player->getCheckpointMask(), gateCount,
                                                       raceClock(player, computer, decided));
    if (gatesLabel->getCaption() != gates)
        gatesLabel->setCaption(gates);
    if (hidden)
        return;

    // The recap lasts while the car lies wrecked; a new wreck fills it anew.
    const int wrecks = static_cast<int>(player->getLedger().getWrecks().size());
    if (!player->isAlive() && (!recapShown || recapWreck != wrecks))
        showRecap(player);
    else if (player->isAlive() && recapShown)
        hideRecap();

    if (decided && !statsShown)
        showStats(player, computer, resultWidth);
}

void CombatPanels::showRecap(const Car* player)
{
    if (recapShown)
        hideRecap();
    const CombatSummary::Recap recap = CombatSummary::recap(player->getLedger(), player->getName());
    // Clear of the speed lines at the bottom right on both sides, so the
    // centred recap never reaches them.
    const Ogre::Real width = std::max(MIN_WIDTH, std::min(RECAP_WIDTH, windowWidth - 2 * CORNER_WIDTH));
    recapTitle = trays->createLabel(OgreBites::TL_BOTTOM, "RecapTitle", recap.title, width);
    if (!recap.rows.empty())
    {
        // As many lines as there are causes: an empty row would still draw its colon.
        recapPanel = trays->createParamsPanel(OgreBites::TL_BOTTOM, "Recap", width,
                                              static_cast<unsigned>(recap.rows.size()));
        recapPanel->setAllParamNames(names(recap.rows));
        recapPanel->setAllParamValues(values(recap.rows));
    }
    recapWreck = static_cast<int>(player->getLedger().getWrecks().size());
    recapShown = true;
}

void CombatPanels::hideRecap()
{
    if (recapTitle)
        trays->destroyWidget(recapTitle);
    if (recapPanel)
        trays->destroyWidget(recapPanel);
    recapTitle = nullptr;
    recapPanel = nullptr;
    recapShown = false;
}

void CombatPanels::showStats(const Car* player, const Car* computer, float resultWidth)
{
    // A race without a computer car: nobody else's account to set against ours.
    static const RaceLedger NOBODY(nullptr);
    const CombatSummary::Rows rows = CombatSummary::stats(player->getLedger(),
                                                          computer ? computer->getLedger() : NOBODY, gateCount);
    // Left of the centred result panel, as wide as the room there allows.
    const Ogre::Real room = (windowWidth - resultWidth) / 2 - STATS_MARGIN;
    const Ogre::Real width = std::max(MIN_WIDTH, std::min(STATS_WIDTH, room));
    statsPanel = trays->createParamsPanel(OgreBites::TL_LEFT, "RaceStats", width,
                                          static_cast<unsigned>(rows.size()));
    statsPanel->setAllParamNames(names(rows));
    statsPanel->setAllParamValues(values(rows));
    statsShown = true;
}

void CombatPanels::hide()
{
    if (!gatesLabel)
        return;
    trays->removeWidgetFromTray(gatesLabel);
    if (recapShown)
        hideRecap();
    // The stats go with the result panel, which does not come back.
    if (statsPanel)
        trays->destroyWidget(statsPanel);
    statsPanel = nullptr;
    hidden = true;
}

void CombatPanels::show()
{
    if (!gatesLabel)
        return;
    trays->moveWidgetToTray(gatesLabel, OgreBites::TL_TOPLEFT);
    hidden = false;   // the next refresh brings the recap back while the car is wrecked
}

void CombatPanels::forget()
{
    trays = nullptr;
    gatesLabel = recapTitle = nullptr;
    recapPanel = statsPanel = nullptr;
    recapShown = statsShown = hidden = false;
}
