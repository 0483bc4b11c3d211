/*
 * Builds and drives the race's on-screen display over an OgreBites tray manager. The display holds
 * a mini-map in the top-right tray, with the player's, ghost's and rivals' dots on their own
 * overlay layer, plus speed and ammo labels, a hit-point bar, result panels and frame statistics.
 * create builds it and refresh updates it each frame. hide and show clear and restore the trays
 * around a pause, and destroy tears everything down, leaving trays null. The map's picture can be
 * baked over the tray's middle into a merged material, and setMapMerged swaps between that and the
 * plain material, making the tray transparent only while merged.
 */
#include "racescreen/racehud.h"

#include "race/circuitdescription.h"

#include "core/log.h"
#include "race/car.h"

#include <Ogre.h>
#include <OgreBorderPanelOverlayElement.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreTextAreaOverlayElement.h>
#include <OgreTrays.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    const int        RESULT_LINES  = 7;
    // Example: a widest line of 320 pixels gives a panel 320 + 2 × 20 = 360 wide, while any line
    // under 260 keeps the 300 minimum.
    const Ogre::Real RESULT_WIDTH  = 300;   // the result panel at least; wider for a longer line
    const Ogre::Real RESULT_MARGIN = 20;    // between the widest line and each side
    const Ogre::ColourValue NEW_RECORD_COLOUR(1.0f, 0.82f, 0.2f);   // gold
    const Ogre::Real RESULTS_WIDTH = 560;   // the field's results: place and car, then the figures

    // Destroys an element only after all of its descendants, depth first.
    void destroyWithChildren(Ogre::OverlayManager* overlays, Ogre::OverlayElement* element)
    {
        if (Ogre::OverlayContainer* container = dynamic_cast<Ogre::OverlayContainer*>(element))
        {
            // The children are copied first because removing them while walking the container's
            // own list would disturb the walk.
            std::vector<Ogre::OverlayElement*> children;
            for (const auto& child : container->getChildren())
                children.push_back(child.second);
            for (Ogre::OverlayElement* child : children)
            {
                container->removeChild(child->getName());
                destroyWithChildren(overlays, child);
            }
        }
        overlays->destroyOverlayElement(element);
    }
}

namespace
{
    // A texel of `image` at (u, v) as the renderer filters it: bilinear,
    // clamped to the edge.
    Ogre::ColourValue bilinear(const Ogre::Image& image, Ogre::Real u, Ogre::Real v)
    {
        const int width = static_cast<int>(image.getWidth()), height = static_cast<int>(image.getHeight());
        // The half-texel shift puts texel centres on whole numbers. Example: u = 0.5 on a 4-wide
        // image gives s = 1.5, x0 = 1 and fx = 0.5, an even mix of texels 1 and 2. u = 0 gives x0
        // = -1, which is clamped, together with its neighbour, to texel 0.
        const Ogre::Real s = u * width - 0.5f, t = v * height - 0.5f;
        const int x0 = static_cast<int>(std::floor(s)), y0 = static_cast<int>(std::floor(t));
        const Ogre::Real fx = s - x0, fy = t - y0;
        auto at = [&](int x, int y)
        {
            return image.getColourAt(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1), 0);
        };
        return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
               (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
    }

    const Ogre::Image& loadedImage(Ogre::Image& image, const Ogre::MaterialPtr& material)
    {
        // Reads the picture of the first texture unit of the first pass of the first technique,
        // from the material's resource group.
        image.load(material->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName(),
                   material->getGroup());
        return image;
    }

    // The mini-map's material with its picture laid over the middle of the
    // tray it sits in, as the two blended layers come out: where the map
    // covers the tray's middle, one colour and one opacity for both (the
    // map's border ring over the tray's border stays as it is). Made once
    // for a map, tray and place; the material manager keeps it.
    Ogre::String mergedMapMaterial(Ogre::OverlayElement* map, Ogre::BorderPanelOverlayElement* tray)
    {
        const Ogre::MaterialPtr mapMaterial = map->getMaterial();
        // Where the map lies on the tray, in pixels (the trays set its top
        // from the tray's top and its left from the side it is aligned to).
        Ogre::Real x0 = map->getLeft();
        // Example: a centre-aligned map with left -100 on a tray 300 wide starts at x0 = 50.
        if (map->getHorizontalAlignment() == Ogre::GHA_CENTER)
            x0 += tray->getWidth() / 2;
        else if (map->getHorizontalAlignment() == Ogre::GHA_RIGHT)
            x0 += tray->getWidth();
        const int mapLeft = static_cast<int>(x0), mapTop = static_cast<int>(map->getTop());
        // The name records the map material, its place and the tray's size. Each distinct layout
        // therefore gets its own merged material, and a repeated one is found and returned without
        // reloading any image.
        const Ogre::String name = mapMaterial->getName() + "/OnTray/" + std::to_string(mapLeft) + "," +
                                  std::to_string(mapTop) + "," + std::to_string(int(tray->getWidth())) + "x" +
                                  std::to_string(int(tray->getHeight()));
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        if (materials.resourceExists(name, mapMaterial->getGroup()))
            return name;

        Ogre::Image mapImage, trayImage;
        loadedImage(mapImage, mapMaterial);
        loadedImage(trayImage, tray->getMaterial());
        Ogre::Real u1, v1, u2, v2;
        tray->getUV(u1, v1, u2, v2);
        // The tray's middle, in pixels of the tray.
        const Ogre::Real left = tray->getLeftBorderSize(), top = tray->getTopBorderSize();
        const Ogre::Real right = tray->getWidth() - tray->getRightBorderSize();
        const Ogre::Real bottom = tray->getHeight() - tray->getBottomBorderSize();

        // Each picture pixel is treated as one tray pixel, so the merged image keeps the map
        // picture's size.
        const size_t width = mapImage.getWidth(), height = mapImage.getHeight();
        Ogre::Image merged(Ogre::PF_BYTE_RGBA, static_cast<Ogre::uint32>(width), static_cast<Ogre::uint32>(height));
        for (size_t y = 0; y < height; ++y)
            for (size_t x = 0; x < width; ++x)
            {
                Ogre::ColourValue colour = mapImage.getColourAt(x, y, 0);
                const Ogre::Real px = mapLeft + x + 0.5f, py = mapTop + y + 0.5f;   // pixel centre on the tray
                // Pixels over the tray's border keep the map's own colour and opacity.
                if (px >= left && px < right && py >= top && py < bottom)
                {
                    // The tray's middle spans its UV rectangle: px from left to right maps
                    // linearly onto u1 to u2, and py onto v1 to v2 in the same way.
                    const Ogre::ColourValue under = bilinear(trayImage, u1 + (u2 - u1) * (px - left) / (right - left),
                                                             v1 + (v2 - v1) * (py - top) / (bottom - top));
                    // The map over the tray's middle, over whatever lies below.
                    const Ogre::Real alpha = colour.a + under.a * (1 - colour.a);
                    // When both layers are fully transparent, alpha is 0 and the division is
                    // skipped.
                    if (alpha > 0)
                        colour = (colour * colour.a + under * (under.a * (1 - colour.a))) / alpha;
                    colour.a = alpha;
                }
                merged.setColourAt(colour, x, y, 0);
            }
        // The texture takes the material's name, and the clone's first texture unit is then
        // pointed at it.
        Ogre::TextureManager::getSingleton().loadImage(name, mapMaterial->getGroup(), merged, Ogre::TEX_TYPE_2D, 0);
        Ogre::MaterialPtr material = mapMaterial->clone(name);
        material->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTextureName(name);
        return name;
    }
}

// Loads the stage's map transform on every call; a failed load is logged, and the transform is
// then used as it stands after the attempt.
Ogre::Vector2 RaceHud::dotPosition(unsigned char stage, unsigned int windowWidth, Ogre::Real x, Ogre::Real z)
{
    MapTransform transform;
    std::string error;
    if (!transform.load(MapTransform::fileOf(stage), error))
        Log::line("RaceHud", error);
    return transform.dotPosition(static_cast<Ogre::Real>(windowWidth), x, z);
}

void RaceHud::create(OgreBites::TrayManager* trayManager, const CircuitDescription* circuit,
                     const std::string& circuitGroup, unsigned windowWidth, int gateCount, int rivals)
{
    trays = trayManager;
    // stage is 1 with a circuit and 0 without, and it picks the map template and the player dot's
    // first place.
    stage = circuit ? 1 : 0;
    frameStats = FRAME_STATS_HIDDEN;
    std::string error;
    // A failed load still builds the display, but the dot layer is then never shown.
    hasMapTransform = mapTransform.load(circuit ? circuit->minimapFile() : MapTransform::fileOf(stage), error);
    if (!hasMapTransform)
        Log::line("RaceHud", error + ": the mini-map shows no car");

    mapWidget = trays->createDecorWidget(OgreBites::TL_TOPRIGHT, "map", stage == 0 ? "SdkTrays/Map" : "SdkTrays/Map1");
    // Another circuit's map: Track3's map material with the circuit's picture.
    Ogre::MaterialPtr track3Map = mapWidget->getOverlayElement()->getMaterial();
    // Only a circuit whose picture differs from the template's gets its own material, cloned once
    // per circuit name and found by name on later creates.
    if (circuit && track3Map &&
        track3Map->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName() != circuit->minimapPicture())
    {
        // An empty circuitGroup falls back to the template material's group.
        const std::string group = circuitGroup.empty() ? track3Map->getGroup() : circuitGroup;
        const std::string name = track3Map->getName() + "/" + circuit->name;
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        Ogre::MaterialPtr own = materials.getByName(name, group);
        if (!own)
        {
            own = track3Map->clone(name, true, group);
            own->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTextureName(circuit->minimapPicture());
        }
        mapWidget->getOverlayElement()->setMaterial(own);
    }
    // The unmerged material name is kept so that setMapMerged can switch back to it.
    mapMaterial = mapWidget->getOverlayElement()->getMaterialName();
    mergedMaterial.clear();
    // Without a bordered tray, mergedMaterial stays empty and setMapMerged keeps the plain
    // material.
    if (auto* tray = dynamic_cast<Ogre::BorderPanelOverlayElement*>(trays->getTrayContainer(OgreBites::TL_TOPRIGHT)))
        mergedMaterial = mergedMapMaterial(mapWidget->getOverlayElement(), tray);
    else
        Log::line("RaceHud", "the mini-map's tray is not a bordered panel: the map is drawn over it");
    setMapMerged(true);
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    dotLayer = overlays.create("dotLayer");
    dotLayer->setZOrder(350);
    // The ghost's dot first, then the rivals', so the player's is drawn over them.
    ghostDot = overlays.createOverlayElementFromTemplate("SdkTrays/GhostDot", "Panel", "ghostDot");
    ghostDot->hide();   // placed while a ghost drives
    dotLayer->add2D(static_cast<Ogre::OverlayContainer*>(ghostDot));
    // Rival dots are numbered from 1, and a rivals count of zero or less makes none.
    for (int i = 1; i <= rivals; ++i)
    {
        Ogre::OverlayElement* rival =
            overlays.createOverlayElementFromTemplate("SdkTrays/RivalDot", "Panel", "rivalDot" + std::to_string(i));
        rival->hide();   // placed by the first refresh
        dotLayer->add2D(static_cast<Ogre::OverlayContainer*>(rival));
        rivalDots.push_back(rival);
    }
    dot = overlays.createOverlayElementFromTemplate("SdkTrays/Dot", "Panel", "dot");
    dotLayer->add2D(static_cast<Ogre::OverlayContainer*>(dot));
    const Ogre::Real width = static_cast<Ogre::Real>(windowWidth);
    // These are first places used before the first refresh. Example: a 1280-wide window puts stage
    // 0's dot at (1205, 80) and stage 1's at (1175.57, 183.479).
    if (stage == 0)
        dot->setPosition(width - 75, 80);
    else
        dot->setPosition(width - 300 + 195.57f, 183.479f);
    if (hasMapTransform)
        dotLayer->show();

    // TL_NONE keeps the result panel out of every tray until showResult moves it to the centre.
    winningPanel = trays->createParamsPanel(OgreBites::TL_NONE, "Winning", RESULT_WIDTH, RESULT_LINES);

    speedLabel = trays->createLabel(OgreBites::TL_BOTTOMRIGHT, "Speed", "", 200);
    bulletLabel = trays->createLabel(OgreBites::TL_BOTTOMRIGHT, "Bullet", "", 200);

    hitPointBar = trays->createProgressBar(OgreBites::TL_TOPLEFT, "User", "Hitpoint", 300, 10);
    // The bar shows no comment: its comment box goes, with its text.
    Ogre::OverlayContainer* bar = static_cast<Ogre::OverlayContainer*>(hitPointBar->getOverlayElement());
    const std::string commentBox = "User/ProgressCommentBox";
    if (Ogre::OverlayElement* box = bar->getChild(commentBox))
    {
        bar->removeChild(commentBox);
        // The box is detached from the bar before it and its text are destroyed.
        destroyWithChildren(&overlays, box);
    }
    combatPanels.create(trays, windowWidth, gateCount);
    standingsPanel.create(trays);
}

void RaceHud::setMapMerged(bool merged)
{
    // Does nothing before create or after destroy, while trays or mapWidget is null.
    if (!trays || !mapWidget)
        return;
    // Merging is refused while no merged material exists. The tray goes transparent only when
    // merged, because the merged picture already holds the tray's middle under the map.
    merged = merged && !mergedMaterial.empty();
    mapWidget->getOverlayElement()->setMaterialName(merged ? mergedMaterial : mapMaterial);
    static_cast<Ogre::PanelOverlayElement*>(trays->getTrayContainer(OgreBites::TL_TOPRIGHT))->setTransparent(merged);
    mapMerged = merged;
}

void RaceHud::destroy()
{
    setMapMerged(false);   // the tray is the menus' too
    trays->hideFrameStats();
    frameStats = FRAME_STATS_HIDDEN;
    // Tray widgets go with destroyAllWidgets. The dots below are plain overlay elements, so each
    // is removed from the layer and destroyed here, with the layer last.
    trays->destroyAllWidgets();
    combatPanels.forget();
    standingsPanel.forget();
    mapWidget = nullptr;
    hitPointBar = nullptr;
    speedLabel = nullptr;
    bulletLabel = nullptr;
    winningPanel = nullptr;
    resultsPanel = nullptr;
    restartButton = nullptr;
    newRecordLabel = nullptr;

    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    for (Ogre::OverlayElement* rival : rivalDots)
    {
        if (dotLayer)
            dotLayer->remove2D(static_cast<Ogre::OverlayContainer*>(rival));
        overlays.destroyOverlayElement(rival);
    }
    rivalDots.clear();
    if (ghostDot)
    {
        if (dotLayer)
            dotLayer->remove2D(static_cast<Ogre::OverlayContainer*>(ghostDot));
        overlays.destroyOverlayElement(ghostDot);
    }
    ghostDot = nullptr;
    if (dotLayer && dot)
        dotLayer->remove2D(static_cast<Ogre::OverlayContainer*>(dot));
    if (dot)
        overlays.destroyOverlayElement(dot);
    if (dotLayer)
        overlays.destroy(dotLayer);
    dot = nullptr;
    dotLayer = nullptr;
    trays = nullptr;
}

void RaceHud::placeGhostDot(const Ogre::SceneNode* ghost, unsigned windowWidth)
{
    if (!ghostDot)
        return;
    // The ghost's dot is hidden when there is no ghost or no transform, or while the player's dot
    // is hidden, as after hide().
    if (!ghost || !hasMapTransform || !dot->isVisible())
    {
        ghostDot->hide();
        return;
    }
    // The ghost uses its world position, whereas the player and rivals use their positions
    // relative to their parent nodes.
    const Ogre::Vector3 at = ghost->_getDerivedPosition();
    const Ogre::Vector2 spot = mapTransform.dotPosition(static_cast<Ogre::Real>(windowWidth), at.x, at.z);
    // Centres the ghost's dot on the player dot's spot. Example: a 12-wide player dot and an
    // 8-wide ghost dot shift it right by 2.
    ghostDot->setPosition(spot.x + (dot->getWidth() - ghostDot->getWidth()) / 2,
                          spot.y + (dot->getHeight() - ghostDot->getHeight()) / 2);
    ghostDot->show();
}

void RaceHud::refresh(const Car* player, const Car* computer, const std::vector<const Car*>& order, bool decided,
                      unsigned windowWidth, float seconds)
{
    const Ogre::Real width = static_cast<Ogre::Real>(windowWidth);
    Ogre::SceneNode* chassis = player->getChassisNode();
    // A car without a chassis node is drawn at the world origin.
    const Ogre::Vector3 position = chassis ? chassis->getPosition() : Ogre::Vector3::ZERO;
    const Ogre::Vector2 place = mapTransform.dotPosition(width, position.x, position.z);
    // The player's dot moves even without a transform; only showing the layer waits on one.
    dot->setPosition(place.x, place.y);
    if (hasMapTransform)
        dotLayer->show();
    // The rivals' dots, centred as the player's is on the same spot.
    size_t rival = 0;
    // Rival dots are handed out in the order given, skipping the player. With order A, player, B
    // and two dots, A takes the first dot and B the second. Cars beyond the last dot are ignored,
    // and unused dots keep their last state.
    for (const Car* car : order)
    {
        if (car == player || rival >= rivalDots.size())
            continue;
        Ogre::OverlayElement* rivalDot = rivalDots[rival++];
        const Ogre::SceneNode* rivalChassis = car->getChassisNode();
        if (!rivalChassis || !hasMapTransform || !dot->isVisible())
        {
            rivalDot->hide();
            continue;
        }
        const Ogre::Vector3 at = rivalChassis->getPosition();
        const Ogre::Vector2 spot = mapTransform.dotPosition(width, at.x, at.z);
        rivalDot->setPosition(spot.x + (dot->getWidth() - rivalDot->getWidth()) / 2,
                              spot.y + (dot->getHeight() - rivalDot->getHeight()) / 2);
        rivalDot->show();
    }

    combatPanels.refresh(player, computer, decided, winningPanel->getOverlayElement()->getWidth());
    standingsPanel.refresh(player, order, seconds);

    // A caption that is set is laid out again; most frames change neither.
    char speedText[64];
    // The speed is scaled by Car::MPH_PER_UNIT and shown to one decimal, and snprintf cuts the
    // text at 63 characters.
    std::snprintf(speedText, sizeof(speedText), "Car Speed: %.1f mph", player->speed * Car::MPH_PER_UNIT);
    if (speedLabel->getCaption() != speedText)
        speedLabel->setCaption(speedText);
    char bulletText[64];
    std::snprintf(bulletText, sizeof(bulletText), "You have %d bullets", player->getAmmo());
    if (bulletLabel->getCaption() != bulletText)
        bulletLabel->setCaption(bulletText);
    hitPointBar->setProgress(player->getHitPoints() / player->getMaxHitPoints());
}

// The rows have no names, so the panel shows its lines centred without the
// names column (which would only draw a column of colons), and grows to the
// widest line before the centre tray lays it out.
void RaceHud::showResult(const std::vector<std::string>& lines)
{
    // Empty names, one per line, pair each line with a row of the panel.
    winningPanel->setAllParamNames(Ogre::StringVector(lines.size(), ""));
    winningPanel->setAllParamValues(Ogre::StringVector(lines.begin(), lines.end()));

    Ogre::OverlayContainer* panel = static_cast<Ogre::OverlayContainer*>(winningPanel->getOverlayElement());
    const std::string name = winningPanel->getName();
    // The names and values areas are found by the panel's name plus the suffixes the tray widget
    // gives them.
    Ogre::OverlayElement* names = panel->getChild(name + "/ParamsPanelNames");
    Ogre::TextAreaOverlayElement* values =
        static_cast<Ogre::TextAreaOverlayElement*>(panel->getChild(name + "/ParamsPanelValues"));
    names->hide();
    values->setHorizontalAlignment(Ogre::GHA_CENTER);
    values->setAlignment(Ogre::TextAreaOverlayElement::Center);
    // With centre alignment, left 0 puts the text's centre on the panel's centre.
    values->setLeft(0);

    Ogre::Real widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, OgreBites::Widget::getCaptionWidth(line, values));
    panel->setWidth(std::max(RESULT_WIDTH, widest + 2 * RESULT_MARGIN));

    trays->moveWidgetToTray(winningPanel, OgreBites::TL_CENTER);
}

const char* const RaceHud::RESTART_BUTTON = "RestartRace";
const char* const RaceHud::NEW_RECORD_LABEL = "NewRecord";

void RaceHud::showResults(const CombatSummary::Rows& rows, bool restartable)
{
    Ogre::StringVector names, values;
    for (const auto& row : rows)
    {
        names.push_back(row.first);
        values.push_back(row.second);
    }
    // The panel gets exactly one row per result row.
    resultsPanel = trays->createParamsPanel(OgreBites::TL_CENTER, "RaceResults", RESULTS_WIDTH,
                                            static_cast<unsigned>(rows.size()));
    resultsPanel->setAllParamNames(names);
    resultsPanel->setAllParamValues(values);
    // The restart button is added only when the race can be restarted.
    if (restartable)
        restartButton = trays->createButton(OgreBites::TL_CENTER, RESTART_BUTTON, "Restart race", 200);
}

void RaceHud::hide(bool resultShown)
{
    // resultShown means the result panel is in a tray now. It is only taken out here, so
    // showResult can bring it back later.
    if (resultShown)
        trays->removeWidgetFromTray(winningPanel);
    // The results go with the result panel, which does not come back.
    if (resultsPanel)
        trays->destroyWidget(resultsPanel);
    if (restartButton)
        trays->destroyWidget(restartButton);
    if (newRecordLabel)
        trays->destroyWidget(newRecordLabel);
    // Clearing the pointers lets a later hide or showNewRecord skip the widgets just destroyed.
    resultsPanel = nullptr;
    restartButton = nullptr;
    newRecordLabel = nullptr;
    trays->hideLogo();
    setMapMerged(false);   // the pause menu's trays draw their middles
    trays->removeWidgetFromTray(mapWidget);
    trays->removeWidgetFromTray(hitPointBar);
    trays->removeWidgetFromTray(bulletLabel);
    trays->removeWidgetFromTray(speedLabel);
    // The pause menu shares the trays; the statistics come back with show().
    if (frameStats != FRAME_STATS_HIDDEN)
        trays->hideFrameStats();
    // Every dot is hidden here. show brings back only the layer and the player's dot, and the
    // others wait for the next refresh or placeGhostDot.
    dotLayer->hide();
    dot->hide();
    for (Ogre::OverlayElement* rival : rivalDots)
        rival->hide();
    combatPanels.hide();
    standingsPanel.hide();
}

void RaceHud::show()
{
    // The result panel and the results are not brought back here.
    trays->moveWidgetToTray(mapWidget, OgreBites::TL_TOPRIGHT);
    setMapMerged(true);
    trays->moveWidgetToTray(hitPointBar, OgreBites::TL_TOPLEFT);
    trays->moveWidgetToTray(speedLabel, OgreBites::TL_BOTTOMRIGHT);
    trays->moveWidgetToTray(bulletLabel, OgreBites::TL_BOTTOMRIGHT);
    if (frameStats != FRAME_STATS_HIDDEN)
    {
        trays->showFrameStats(OgreBites::TL_BOTTOMLEFT);
        // showFrameStats brings the advanced panel along, so the plain level folds it away again
        // while the advanced level keeps it open.
        if (frameStats == FRAME_STATS_SHOWN)
            trays->toggleAdvancedFrameStats();
    }
    if (hasMapTransform)
    {
        dotLayer->show();
        dot->show();
    }
    combatPanels.show();
    standingsPanel.show();
}

void RaceHud::cycleFrameStats()
{
    // The tray manager's advanced toggle acts only on shown statistics, and
    // showing them brings the advanced panel along: the first press shows
    // them and folds the panel away, the second unfolds it.
    switch (frameStats)
    {
    case FRAME_STATS_HIDDEN:
        trays->showFrameStats(OgreBites::TL_BOTTOMLEFT);
        trays->toggleAdvancedFrameStats();
        frameStats = FRAME_STATS_SHOWN;
        break;
    case FRAME_STATS_SHOWN:
        trays->toggleAdvancedFrameStats();
        frameStats = FRAME_STATS_ADVANCED;
        break;
    case FRAME_STATS_ADVANCED:
        // A third press hides the statistics, and the cycle starts over.
        trays->hideFrameStats();
        frameStats = FRAME_STATS_HIDDEN;
        break;
    }
}

void RaceHud::showNewRecord(const std::string& text)
{
    // Only one new-record label exists at a time; an earlier one is destroyed first, because each
    // uses the same name.
    if (newRecordLabel)
        trays->destroyWidget(newRecordLabel);
    newRecordLabel = trays->createLabel(OgreBites::TL_CENTER, NEW_RECORD_LABEL, text, RESULTS_WIDTH);
    // In gold, so it stands out of the panels around it.
    Ogre::OverlayContainer* box = static_cast<Ogre::OverlayContainer*>(newRecordLabel->getOverlayElement());
    // The colour is set only when the label's caption child is found under its expected name.
    if (Ogre::OverlayElement* caption = box->getChild(std::string(NEW_RECORD_LABEL) + "/LabelCaption"))
        caption->setColour(NEW_RECORD_COLOUR);
}
