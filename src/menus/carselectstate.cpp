#include "menus/carselectstate.h"

#include "core/gamemanager.h"
#include "core/inputmanager.h"
#include "core/log.h"
#include "core/names.h"
#include "core/settings.h"
#include "core/trayinput.h"
#include "menus/loadstate.h"
#include "menus/mainmenustate.h"
#include "race/car.h"
#include "race/carroster.h"
#include "race/circuitcatalog.h"
#include "race/racerecords.h"
#include "race/raceworld.h"
#include "racescreen/combatsummary.h"
#include "racescreen/playstate.h"
#include "scene/carloader.h"

#include <Ogre.h>
#include <OgreBorderPanelOverlayElement.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreRectangle2D.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace
{
    const char* const BASE_MATERIAL = "CarModel";
    const char* const LIGHT_NAME    = "pointLight";

    const Ogre::Real PICTURE_WIDTH  = 128;
    const Ogre::Real PICTURE_HEIGHT = 96;
    const Ogre::Real FRAME_MARGIN   = 16;      // the frame is this much wider and higher
    const Ogre::Real CAROUSEL_SPEED = 15;      // fraction of the distance per second
    const Ogre::Real TURN_PER_FRAME = Ogre::Math::PI * 0.5f / 180.0f;   // half a degree
    // Left alone, the screen is drawn less often (the game manager's pacing);
    // frames slower than 30 a second turn the car as far as 30 would have, so
    // it keeps its idle speed, up to a tenth of a turn after a stall.
    const Ogre::Real SLOW_FRAME_MS   = 1000.0f / 30.0f;
    const Ogre::Real LONGEST_TURN   = Ogre::Math::TWO_PI / 10.0f;
    const Ogre::Real  PANEL_WIDTH   = 250;    // the name and the bars, pixels
    const Ogre::Real  COMMENT_WIDTH = 115;    // the figure beside each bar
    const float       LOWEST_BAR    = 0.4f;   // the last car's bar; the best car's is full
    const char* const FLOOR_MESH        = "CarSelectFloor";
    const char* const FLOOR_MATERIAL    = "Ravelin/CarSelectFloor";
    const char* const BACKDROP_MATERIAL = "Ravelin/CarSelectBackdrop";
    const Ogre::Real  FLOOR_SIZE        = 16;   // units a side, the car about 4 long
    // The setup tray at the bottom right: one line per choice, below the
    // carousel's lowest picture on a 720-line window.
    const Ogre::Real  SETUP_WIDTH       = 330;   // each line, pixels
    const Ogre::Real  SETUP_BOX         = 150;   // a menu's box
    const Ogre::Real  SETUP_TRACK       = 110;   // a slider's track
    const Ogre::Real  SETUP_VALUE       = 36;    // a slider's figure
    // The chosen circuit's picture, left of the setup tray and level with
    // its bottom.
    const Ogre::Real  PREVIEW_WIDTH     = 256;   // pixels; the height follows the picture
    const Ogre::Real  PREVIEW_GAP       = 12;    // from the tray's left edge and the window's bottom
    const char* const PREVIEW_MATERIAL  = "CircuitPreview";

    std::string pictureName(int index)
    {
        return CarRoster::player(index).picture;
    }

    Ogre::OverlayElement* frameOf(Ogre::OverlayElement* picture)
    {
        Ogre::OverlayContainer* container = static_cast<Ogre::OverlayContainer*>(picture);
        const auto& children = container->getChildren();
        return children.empty() ? nullptr : children.begin()->second;
    }
}

CarSelectState::CarSelectState()
    : root(nullptr), camera(nullptr), viewport(nullptr), sceneManager(nullptr),
      overlayManager(nullptr), trayManager(nullptr), inputManager(nullptr), carMenu(nullptr),
      carouselPlace(0), selectedCar(nullptr), carNodes{ nullptr, nullptr, nullptr },
      floor(nullptr), backdrop(nullptr),
      carRaces{ false, false, false }, carNameLabel(nullptr), characterBars{ nullptr, nullptr, nullptr },
      shownCharacter(-1), circuitMenu(nullptr), opponentsSlider(nullptr), lapsSlider(nullptr),
      difficultyMenu(nullptr), bestTimeLabel(nullptr), bestTimeCar(-1), circuitPreview(nullptr)
{
}

CarSelectState::~CarSelectState()
{
}

// ============================================================================
// Enter and exit
// ============================================================================

void CarSelectState::enter()
{
    LoadState::initialiseRemainingGroups();
    root = Ogre::Root::getSingletonPtr();
    sceneManager = root->getSceneManager(Names::SCENE_MANAGER);
    camera = sceneManager->createCamera("CarSelectCamera");
    viewport = root->getAutoCreatedWindow()->addViewport(camera, 0, 0, 0, 1, 1);
    // Where the render system draws fixed-function materials itself, so does
    // this screen, as the race does: the same look, no shaders to generate
    // for its widgets, and each frame cheaper on a software renderer.
    const Ogre::RenderSystemCapabilities* caps = root->getRenderSystem()->getCapabilities();
    if (caps && caps->hasCapability(Ogre::RSC_FIXED_FUNCTION))
        viewport->setMaterialScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
    trayManager = GameManager::getSingletonPtr()->getTrayManager();
    overlayManager = Ogre::OverlayManager::getSingletonPtr();
    inputManager = InputManager::getSingletonPtr();

    // The 3D scene is the background: no backdrop.
    trayManager->setListener(this);
    trayManager->showCursor();

    trayManager->createButton(OgreBites::TL_NONE, "Apply", "Apply Changes", 0);
    trayManager->createButton(OgreBites::TL_NONE, "Back", "Go Back", 0);
    carMenu = trayManager->createThickSelectMenu(OgreBites::TL_NONE, "CarMenu", "Select Car", 250, 10);
    carMenuItems.clear();
    for (int i = 0; i < CAR_COUNT; ++i)
        carMenuItems.push_back(pictureName(i));
    carMenu->setItems(carMenuItems);

    root->addFrameListener(this);
    createPictures();

    trayManager->moveWidgetToTray("Apply", OgreBites::TL_RIGHT);
    trayManager->moveWidgetToTray("Back", OgreBites::TL_RIGHT);
    trayManager->moveWidgetToTray("CarMenu", OgreBites::TL_TOP);
    carMenu->selectItem(0);
    createCharacterPanel();
    createSetupTray();

    loadCars();
    selectedCar = carNodes[0];
    createStage();

    sceneManager->setAmbientLight(Ogre::ColourValue(0.25f, 0.25f, 0.25f, 1));
    // The light outlives this state (the race may light itself with it); a
    // later visit finds it again instead of making a second one.
    Ogre::Light* light = sceneManager->hasLight(LIGHT_NAME) ? sceneManager->getLight(LIGHT_NAME)
                                                             : sceneManager->createLight(LIGHT_NAME);
    light->setType(Ogre::Light::LT_POINT);
    if (Ogre::SceneNode* holder = light->getParentSceneNode())
        holder->detachObject(light);
    sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 15, 5))->attachObject(light);
    light->setDiffuseColour(Ogre::ColourValue::White);
    light->setSpecularColour(Ogre::ColourValue::White);

    Ogre::SceneNode* eye = sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(3, 3, 3));
    eye->attachObject(camera);
    eye->lookAt(Ogre::Vector3(0, 0, -1), Ogre::Node::TS_WORLD);
    camera->setNearClipDistance(1);

    Log::line("CarSelectState", "car selection ready");

    // Back from a race whose files could not make one (the track's, or a
    // car's): the player is told why (the log has said so already).
    const std::string refusal = PlayState::getSingletonPtr()->takeRefusal();
    if (!refusal.empty())
        trayManager->showOkDialog("Race unavailable",
                                  "The race cannot start, its files are damaged: " + refusal + ".");
}

void CarSelectState::createPictures()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr base = materials.getByName(BASE_MATERIAL, Ogre::RGN_AUTODETECT);
    if (!base)
        OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "material CarModel not found",
                    "CarSelectState::enter");

    Ogre::Overlay* traysLayer = trayManager->getTraysLayer();
    pictures.clear();
    for (int i = 0; i < CAR_COUNT; ++i)
    {
        const std::string name = pictureName(i);
        // The materials outlive this state; a later visit reuses them.
        Ogre::MaterialPtr material = materials.getByName(name, base->getGroup());
        if (!material)
            material = base->clone(name);
        material->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTextureName(name + ".jpg", Ogre::TEX_TYPE_2D);

        Ogre::OverlayElement* picture =
            overlayManager->createOverlayElementFromTemplate("SdkTrays/Picture", "BorderPanel", name);
        picture->setHorizontalAlignment(Ogre::GHA_RIGHT);
        picture->setVerticalAlignment(Ogre::GVA_CENTER);
        picture->setMaterialName(name);
        traysLayer->add2D(static_cast<Ogre::OverlayContainer*>(picture));
        pictures.push_back(picture);
    }
}

// The chosen car's name and its character, in the left tray, away from the
// menu at the top, the buttons at the right and the carousel.
void CarSelectState::createCharacterPanel()
{
    carNameLabel = trayManager->createLabel(OgreBites::TL_LEFT, "CarName", "", PANEL_WIDTH);
    const char* const names[FIGURE_COUNT] = { "AccelerationBar", "HandlingBar", "TopSpeedBar" };
    const char* const captions[FIGURE_COUNT] = { "Acceleration", "Handling", "Top speed" };
    for (int figure = 0; figure < FIGURE_COUNT; ++figure)
        characterBars[figure] = trayManager->createProgressBar(OgreBites::TL_LEFT, names[figure], captions[figure],
                                                               PANEL_WIDTH, COMMENT_WIDTH);
    shownCharacter = -1;
    showCharacter(0);
}

float CarSelectState::barOf(int index, Figure figure)
{
    // Higher is better: times count against, speeds for.
    auto score = [figure](const CarRosterEntry& car) {
        switch (figure)
        {
        case FIGURE_ACCELERATION: return -car.zeroToSixty;
        case FIGURE_HANDLING:     return -car.uTurn;
        default:                  return car.straightMph;
        }
    };
    float best = score(CarRoster::player(0)), worst = best;
    for (int i = 1; i < CarRoster::PLAYER_CAR_COUNT; ++i)
    {
        best = std::max(best, score(CarRoster::player(i)));
        worst = std::min(worst, score(CarRoster::player(i)));
    }
    if (best <= worst)
        return 1.0f;
    return LOWEST_BAR + (1.0f - LOWEST_BAR) * (score(CarRoster::player(index)) - worst) / (best - worst);
}

void CarSelectState::showCharacter(int index)
{
    if (index == shownCharacter || index < 0 || index >= CAR_COUNT || !carNameLabel)
        return;
    shownCharacter = index;
    const CarRosterEntry& car = CarRoster::player(index);
    carNameLabel->setCaption(car.displayName);
    char comment[FIGURE_COUNT][32];
    std::snprintf(comment[FIGURE_ACCELERATION], sizeof(comment[0]), "0-60 %.1f s", car.zeroToSixty);
    std::snprintf(comment[FIGURE_HANDLING], sizeof(comment[0]), "U-turn %.1f s", car.uTurn);
    std::snprintf(comment[FIGURE_TOP_SPEED], sizeof(comment[0]), "%.0f mph", car.straightMph);
    for (int figure = 0; figure < FIGURE_COUNT; ++figure)
    {
        characterBars[figure]->setProgress(barOf(index, static_cast<Figure>(figure)));
        characterBars[figure]->setComment(comment[figure]);
    }
}

// The race to run, opened on the one last chosen (or the game's own race).
void CarSelectState::createSetupTray()
{
    using OgreBites::TL_BOTTOMRIGHT;
    setup = RaceSetup::fromSettings(Settings::current().race);
    // The circuits by their display names.
    Ogre::StringVector circuits;
    circuitNames.clear();
    for (const CircuitDescription& circuit : CircuitCatalog::game().getCircuits())
    {
        circuits.push_back(circuit.displayName.empty() ? circuit.name : circuit.displayName);
        circuitNames.push_back(circuit.name);
    }
    Ogre::StringVector levels;
    for (RaceSetup::Difficulty level : { RaceSetup::EASY, RaceSetup::NORMAL, RaceSetup::HARD })
        levels.push_back(RaceSetup::difficultyName(level));

    circuitMenu = trayManager->createLongSelectMenu(TL_BOTTOMRIGHT, "CircuitMenu", "Circuit", SETUP_WIDTH, SETUP_BOX,
                                                    10, circuits);
    opponentsSlider = trayManager->createLongSlider(TL_BOTTOMRIGHT, "OpponentsSlider", "Opponents", SETUP_WIDTH,
                                                    SETUP_TRACK, SETUP_VALUE, RaceSetup::MIN_OPPONENTS,
                                                    RaceSetup::MAX_OPPONENTS,
                                                    RaceSetup::MAX_OPPONENTS - RaceSetup::MIN_OPPONENTS + 1);
    lapsSlider = trayManager->createLongSlider(TL_BOTTOMRIGHT, "LapsSlider", "Laps", SETUP_WIDTH, SETUP_TRACK,
                                               SETUP_VALUE, RaceSetup::MIN_LAPS, RaceSetup::MAX_LAPS,
                                               RaceSetup::MAX_LAPS - RaceSetup::MIN_LAPS + 1);
    difficultyMenu = trayManager->createLongSelectMenu(TL_BOTTOMRIGHT, "DifficultyMenu", "Difficulty", SETUP_WIDTH,
                                                       SETUP_BOX, 3, levels);
    bestTimeLabel = trayManager->createLabel(TL_BOTTOMRIGHT, "BestTime", "", SETUP_WIDTH);

    // Shown as chosen, without the listener: nothing was touched yet.
    const auto chosen = std::find(circuitNames.begin(), circuitNames.end(), setup.circuit);
    circuitMenu->selectItem(chosen == circuitNames.end() ? 0 : static_cast<size_t>(chosen - circuitNames.begin()), false);
    opponentsSlider->setValue(static_cast<Ogre::Real>(setup.opponents), false);
    lapsSlider->setValue(static_cast<Ogre::Real>(setup.laps), false);
    difficultyMenu->selectItem(static_cast<size_t>(setup.difficulty), false);
    bestTimeCar = -1;
    showBestTime();
    showCircuitPreview();
}

void CarSelectState::showCircuitPreview()
{
    const CircuitDescription* circuit = CircuitCatalog::game().find(setup.circuit);
    if (!circuit || circuit->name == previewedCircuit)
        return;
    // The picture is read from its file once and kept as a texture of its own.
    const std::string texture = "CircuitPreview/" + circuit->name;
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    Ogre::TexturePtr picture = textures.getByName(texture, Names::GAME_GROUP);
    if (!picture)
    {
        const std::string path = CircuitCatalog::game().mediaFile(*circuit, circuit->previewPicture());
        std::ifstream file(path, std::ios::binary);
        if (!file)
        {
            Log::line("CarSelectState", circuit->name + ": its preview picture " + circuit->previewPicture() +
                                            " cannot be read; none shown");
            if (circuitPreview)
                circuitPreview->hide();
            previewedCircuit.clear();
            return;
        }
        Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(path, &file, false));
        Ogre::Image image;
        image.load(stream, "png");
        picture = textures.loadImage(texture, Names::GAME_GROUP, image, Ogre::TEX_TYPE_2D, 0);
    }

    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr material = materials.getByName(PREVIEW_MATERIAL, Names::GAME_GROUP);
    if (!material)
        material = materials.getByName(BASE_MATERIAL, Ogre::RGN_AUTODETECT)->clone(PREVIEW_MATERIAL, true, Names::GAME_GROUP);
    material->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTextureName(texture, Ogre::TEX_TYPE_2D);

    if (!circuitPreview)
    {
        circuitPreview = overlayManager->createOverlayElement("Panel", "CircuitPreview");
        circuitPreview->setMetricsMode(Ogre::GMM_PIXELS);
        circuitPreview->setHorizontalAlignment(Ogre::GHA_RIGHT);
        circuitPreview->setVerticalAlignment(Ogre::GVA_BOTTOM);
        trayManager->getTraysLayer()->add2D(static_cast<Ogre::OverlayContainer*>(circuitPreview));
    }
    const Ogre::Real height = PREVIEW_WIDTH * picture->getHeight() / std::max<Ogre::Real>(1, picture->getWidth());
    const Ogre::Real trayWidth = trayManager->getTrayContainer(OgreBites::TL_BOTTOMRIGHT)->getWidth();
    circuitPreview->setDimensions(PREVIEW_WIDTH, height);
    circuitPreview->setPosition(-trayWidth - PREVIEW_GAP - PREVIEW_WIDTH, -height - PREVIEW_GAP);
    circuitPreview->setMaterialName(PREVIEW_MATERIAL, Names::GAME_GROUP);
    circuitPreview->show();
    previewedCircuit = circuit->name;
}

// The player's best of the chosen circuit, car and laps.
void CarSelectState::showBestTime()
{
    if (!bestTimeLabel || !carMenu)
        return;
    const int car = carMenu->getSelectionIndex();
    if (car < 0 || car >= CAR_COUNT)
        return;
    bestTimeCar = car;
    const RaceRecords::Record* best = RaceRecords::player().find(setup.circuit, CarRoster::player(car).name, setup.laps);
    const std::string caption = best ? "Best time " + CombatSummary::clockText(static_cast<float>(best->raceTime)) +
                                           ", lap " + CombatSummary::clockText(static_cast<float>(best->bestLap))
                                     : std::string("Best time -");
    if (bestTimeLabel->getCaption() != caption)
        bestTimeLabel->setCaption(caption);
}

void CarSelectState::itemSelected(OgreBites::SelectMenu* menu)
{
    const int item = menu->getSelectionIndex();
    if (menu == circuitMenu && item >= 0 && item < static_cast<int>(circuitNames.size()))
    {
        setup.circuit = circuitNames[item];
        showCircuitPreview();
    }
    else if (menu == difficultyMenu)
        RaceSetup::parseDifficulty(menu->getSelectedItem(), setup.difficulty);
    else
        return;
    showBestTime();
}

void CarSelectState::sliderMoved(OgreBites::Slider* slider)
{
    const int value = static_cast<int>(std::lround(slider->getValue()));
    if (slider == opponentsSlider)
        setup.opponents = value;
    else if (slider == lapsSlider)
        setup.laps = value;
    else
        return;
    slider->setValueCaption(std::to_string(value));
    showBestTime();
}

void CarSelectState::loadCars()
{
    // The display car only takes the loader's chassis and wheel nodes; it
    // goes before this returns, so no registry can ever find it.
    Ogre::CarLoader loader;
    Car display("display");
    Ogre::SceneNode* rootNode = sceneManager->getRootSceneNode();
    for (int i = 0; i < CAR_COUNT; ++i)
    {
        carNodes[i] = rootNode->createChildSceneNode(CarRoster::player(i).name);
        display.setChassisNode(nullptr);
        loader.parseDotScene(&display, 0, CarRoster::player(i).sceneFile, Names::CAR_GROUP, sceneManager, carNodes[i], "");
        carNodes[i]->setVisible(i == 0, true);
        // The race loads the same scene; without a chassis, or with a damaged
        // mesh (left out by the loader), there is no car to drive, and the
        // player is told so when choosing it.
        carProblems[i] = RaceWorld::carProblem(loader, display.getChassisNode(), CarRoster::player(i).sceneFile);
        carRaces[i] = carProblems[i].empty();
        if (!loader.getDamagedMeshes().empty())
            Log::line("CarSelectState", std::string(CarRoster::player(i).name) + ": " + carProblems[i] +
                                        "; the car cannot race");
        else if (!carRaces[i])
            Log::line("CarSelectState", std::string(CarRoster::player(i).name) + ": '" +
                                        CarRoster::player(i).sceneFile + "' gives no chassis; the car cannot race");
    }
}

// The car on show stands on a chequered floor in front of the menus'
// circuit picture, not in the dark.
void CarSelectState::createStage()
{
    float lowest = 0;
    for (Ogre::SceneNode* node : carNodes)
    {
        node->_update(true, false);
        const Ogre::AxisAlignedBox& box = node->_getWorldAABB();
        if (!box.isNull() && !box.isInfinite())
            lowest = std::min(lowest, box.getMinimum().y);
    }
    Ogre::MeshManager::getSingleton().createPlane(FLOOR_MESH, Names::CAR_GROUP, Ogre::Plane(Ogre::Vector3::UNIT_Y, lowest),
                                                  FLOOR_SIZE, FLOOR_SIZE, 1, 1, true, 1, 4, 2, Ogre::Vector3::UNIT_Z);
    floor = sceneManager->createEntity(FLOOR_MESH);
    floor->setMaterialName(FLOOR_MATERIAL);
    sceneManager->getRootSceneNode()->attachObject(floor);

    backdrop = new Ogre::Rectangle2D(true);
    backdrop->setCorners(-1, 1, 1, -1);
    backdrop->setMaterial(Ogre::MaterialManager::getSingleton().getByName(BACKDROP_MATERIAL));
    backdrop->setRenderQueueGroup(Ogre::RENDER_QUEUE_BACKGROUND);
    backdrop->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
    sceneManager->getRootSceneNode()->attachObject(backdrop);
}

void CarSelectState::exit()
{
    trayManager->hideBackdrop();
    trayManager->hideCursor();
    trayManager->destroyAllWidgets();
    trayManager->setListener(nullptr);
    carMenu = nullptr;
    carNameLabel = nullptr;
    for (OgreBites::ProgressBar*& bar : characterBars)
        bar = nullptr;
    circuitMenu = nullptr;
    opponentsSlider = nullptr;
    lapsSlider = nullptr;
    difficultyMenu = nullptr;
    bestTimeLabel = nullptr;
    if (circuitPreview)
    {
        trayManager->getTraysLayer()->remove2D(static_cast<Ogre::OverlayContainer*>(circuitPreview));
        overlayManager->destroyOverlayElement(circuitPreview);
        circuitPreview = nullptr;
    }
    previewedCircuit.clear();

    for (Ogre::OverlayElement* picture : pictures)
    {
        trayManager->getTraysLayer()->remove2D(static_cast<Ogre::OverlayContainer*>(picture));
        if (Ogre::OverlayElement* frame = frameOf(picture))
        {
            static_cast<Ogre::OverlayContainer*>(picture)->removeChild(frame->getName());
            overlayManager->destroyOverlayElement(frame);
        }
        overlayManager->destroyOverlayElement(picture->getName());
    }
    pictures.clear();

    sceneManager->getRootSceneNode()->detachObject(backdrop);
    delete backdrop;
    backdrop = nullptr;
    sceneManager->getRootSceneNode()->detachObject(floor);
    sceneManager->destroyEntity(floor);
    floor = nullptr;
    Ogre::MeshManager::getSingleton().remove(FLOOR_MESH, Names::CAR_GROUP);

    sceneManager->getRootSceneNode()->removeAndDestroyAllChildren();
    sceneManager->destroyAllCameras();
    root->getAutoCreatedWindow()->removeAllViewports();
    camera = nullptr;
    viewport = nullptr;
    selectedCar = nullptr;
    for (Ogre::SceneNode*& node : carNodes)
        node = nullptr;

    root->removeFrameListener(this);
}

// ============================================================================
// Frames
// ============================================================================

void CarSelectState::update(unsigned long elapsedMilliseconds)
{
    for (Ogre::SceneNode* node : carNodes)
        node->setVisible(node == selectedCar, true);
    // Half a degree per frame at 30 frames a second and faster.
    const Ogre::Real frames = std::max(1.0f, elapsedMilliseconds / SLOW_FRAME_MS);
    selectedCar->yaw(Ogre::Radian(std::min(TURN_PER_FRAME * frames, LONGEST_TURN)), Ogre::Node::TS_LOCAL);
}

bool CarSelectState::frameRenderingQueued(const Ogre::FrameEvent& event)
{
    placeCarousel(event.timeSinceLastFrame);

    const int sel = carMenu->getSelectionIndex();
    if (sel >= 0 && sel < CAR_COUNT)
    {
        selectedCar = carNodes[sel];
        showCharacter(sel);
        if (sel != bestTimeCar)
            showBestTime();
    }

    // Input that arrived since the frame loop's capture; it may leave this
    // state, so nothing of it is touched afterwards.
    inputManager->getKeyboard()->capture();
    inputManager->getMouse()->capture();

    trayManager->frameRendered(event);
    return true;
}

void CarSelectState::placeCarousel(Ogre::Real timeSinceLastFrame)
{
    const int sel = carMenu->getSelectionIndex();
    const float offset = sel - carouselPlace;
    if (offset >= -0.001f && offset <= 0.001f)
        carouselPlace = static_cast<float>(sel);
    else
        carouselPlace += offset * Ogre::Math::Clamp<Ogre::Real>(timeSinceLastFrame * CAROUSEL_SPEED, -1, 1);

    for (int i = 0; i < static_cast<int>(pictures.size()); ++i)
    {
        Ogre::OverlayElement* picture = pictures[i];
        const float d = carouselPlace - i;
        if (d < -5 || d > 4)
        {
            picture->hide();
            continue;
        }
        picture->show();

        const float phase = d / 2 - 2.8f;
        const float left = std::cos(phase) * 200;
        const float top = std::sin(phase) * 200;
        const float scale = 1.0f / std::pow(std::fabs(d) + 1, 0.75f);

        const Ogre::Real width = PICTURE_WIDTH * scale;
        const Ogre::Real height = PICTURE_HEIGHT * scale;
        picture->setDimensions(width, height);
        Ogre::OverlayElement* frame = frameOf(picture);
        if (frame)
            frame->setDimensions(width + FRAME_MARGIN, height + FRAME_MARGIN);
        picture->setPosition(std::trunc(left - 80 - width / 2), std::trunc(top - 5 - height / 2));

        if (Ogre::BorderPanelOverlayElement* border = dynamic_cast<Ogre::BorderPanelOverlayElement*>(frame))
            border->setBorderMaterialName(i == sel ? "SdkTrays/Frame/Over" : "SdkTrays/Frame");
    }
}

// ============================================================================
// Input
// ============================================================================

void CarSelectState::mouseMoved(const OIS::MouseEvent& event)
{
    TrayInput::mouseMoved(trayManager, event);

    const int wheel = event.state.Z.rel;
    const int count = static_cast<int>(carMenu->getNumItems());
    if (wheel == 0 || count == 0)
        return;
    // Wheel forward selects the previous car, back the next; no wrap-around.
    int index = carMenu->getSelectionIndex() - wheel / std::abs(wheel);
    index = Ogre::Math::Clamp(index, 0, count - 1);
    carMenu->selectItem(index);
}

void CarSelectState::mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    // A message on screen takes the press; the cars behind it wait.
    const bool dialogShown = trayManager->isDialogVisible();
    TrayInput::mousePressed(trayManager, event, id);
    if (!carMenu || dialogShown)
        return;   // a button of this press left the state, or the message had it

    Ogre::OverlayContainer* cursor = trayManager->getCursorContainer();
    const Ogre::Real x = cursor->getLeft();
    const Ogre::Real y = cursor->getTop();
    Ogre::Viewport* view = viewport;
    const Ogre::Real screenWidth = static_cast<Ogre::Real>(view->getActualWidth());
    const Ogre::Real screenHeight = static_cast<Ogre::Real>(view->getActualHeight());
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        Ogre::OverlayElement* picture = pictures[i];
        if (!picture->isVisible())
            continue;
        const Ogre::Real left = picture->_getDerivedLeft() * screenWidth;
        const Ogre::Real top = picture->_getDerivedTop() * screenHeight;
        if (x >= left && x <= left + picture->getWidth() && y >= top && y <= top + picture->getHeight())
        {
            carMenu->selectItem(i);
            return;
        }
    }
}

void CarSelectState::mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    TrayInput::mouseReleased(trayManager, event, id);
}

void CarSelectState::buttonHit(OgreBites::Button* button)
{
    const Ogre::String& name = button->getName();
    if (name == "Back")
    {
        trayManager->clearTray(OgreBites::TL_CENTER);
        trayManager->clearTray(OgreBites::TL_LEFT);
        trayManager->clearTray(OgreBites::TL_RIGHT);
        for (Ogre::OverlayElement* picture : pictures)
            picture->hide();
        trayManager->removeWidgetFromTray("Apply");
        trayManager->removeWidgetFromTray("Back");
        trayManager->removeWidgetFromTray("CarMenu");
        changeState(MainMenuState::getSingletonPtr());
    }
    else if (name == "Apply")
    {
        for (int i = 0; i < CAR_COUNT; ++i)
            if (carNodes[i] == selectedCar && !carRaces[i])
            {
                Log::line("CarSelectState", std::string(CarRoster::player(i).name) + " cannot race: " + carProblems[i]);
                trayManager->showOkDialog("Car unavailable",
                                          "This car's files are damaged (" + carProblems[i] + "). "
                                          "Choose another car; config/Ogre.log names the file.");
                return;
            }
        // The race chosen is the one the tray opens with next time.
        Settings& settings = Settings::current();
        const Settings::Race chosen = setup.toSettings();
        if (chosen != settings.race)
        {
            settings.race = chosen;
            settings.save(Settings::filePath());
        }
        PlayState::getSingletonPtr()->setCarName(selectedCar->getName());
        PlayState::getSingletonPtr()->setRaceSetup(setup);
        changeState(PlayState::getSingletonPtr());
    }
}

void CarSelectState::padDirection(int direction)
{
    // Left and right set the menu or slider under the cursor; otherwise the
    // pad goes from widget to widget.
    if (!TrayInput::padAdjust(trayManager, direction))
        TrayInput::padStep(trayManager, direction, true);
}

void CarSelectState::padButton(int button, bool pressed)
{
    if (button == TrayInput::PAD_A && !pressed)
        TrayInput::padClick(trayManager);
}
