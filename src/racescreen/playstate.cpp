#include "racescreen/playstate.h"

#include "audio/soundmanager.h"
#include "console/ogreconsole.h"
#include "core/gamemanager.h"
#include "core/gamepaths.h"
#include "core/log.h"
#include "core/names.h"
#include "core/trayinput.h"
#include "physics/collisiongroups.h"
#include "physics/physics.h"
#include "race/aicarbehavior.h"
#include "race/bulletcontroller.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/carroster.h"
#include "race/objectmanager.h"
#include "race/raceledger.h"
#include "race/racestandings.h"
#include "race/raceworld.h"
#include "race/trackdata.h"
#include "race/tuning.h"
#include "race/tuningscope.h"
#include "race/usercarbehavior.h"
#include "racescreen/drivingkeys.h"
#include "racescreen/enginesound.h"
#include "racescreen/racecamera.h"
#include "racescreen/racehud.h"
#include "replay/replaydriver.h"
#include "replay/replayfile.h"
#include "scene/draworder.h"
#include "scene/farsky.h"

#include <Ogre.h>
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace
{
    const char* const SPEAKER          = "PlayState";
    const char* const SKY_MATERIAL      = "Examples/MorningSkyBox";
    const char* const ENGINE_LOOP       = "engine_loop2.wav";
    const char* const AMBIENCE         = "34526__Tolvar__Nuerburgring_Pit_Lane.flac";
    const char* const FIREWORKS        = "fire";
    const char* const COUNTDOWN_BEEP   = "countdown_beep.wav";
    const char* const COUNTDOWN_GO     = "countdown_go.wav";
    const unsigned long GO_SHOWN_MS    = 1000;   // GO stays this long after the start

    const float       AMBIENCE_VOLUME   = 0.5f;

    // Longest stretch of race time one frame simulates. A frame that took
    // longer (the race's own set-up, a stall of the machine) is played as
    // this much: simulating all of it would make the next frame longer
    // still whenever a physics substep costs more than 1/60 s of real time.
    const unsigned long MAX_FRAME_MILLISECONDS = 250;

    const char* const CREDITS[5] =
    {
        "Lead and game flow - the Ravelin lead",
        "Engine core and menus - foundation team",
        "Race rules, cars and driving - race team",
        "Physics and sound - systems team",
        "Tracks, cars and artwork - content team",
    };
}

PlayState::PlayState()
    : stage(1), root(nullptr), window(nullptr),
      sceneManager(nullptr), overlayManager(nullptr), trayManager(nullptr), soundManager(nullptr),
      replayFrame(0), replayClock(0), farSky(nullptr),
      physics(nullptr), aiCar(nullptr), userCar(nullptr),
      carName(CarRoster::player(0).name), builtStage(1), pauseState(nullptr), refusedState(nullptr), raceOver(false),
      engineSound(0), engineChannel(-1),
      countdownClock(0), countdownShown(-1), goShownMs(0), beepSound(0), goSound(0),
      startPosition(Ogre::Vector3::ZERO), triggerPulls(0), shotsFired(0)
{
}

PlayState::~PlayState()
{
}

void PlayState::setCarName(std::string name)
{
    carName = name;
}

void PlayState::playReplay(std::unique_ptr<ReplayFile> recorded)
{
    replay = std::move(recorded);
}

bool PlayState::isReplayOver() const
{
    return replay && replayFrame >= replay->frames.size();
}

std::string PlayState::getRecordingPath() const
{
    return driver && driver->isRecording() ? driver->getPath() : std::string();
}

std::string PlayState::carSceneFile(const std::string& name)
{
    return RaceWorld::carSceneFile(name);
}

Ogre::Vector2 PlayState::dotPosition(unsigned char stageNumber, unsigned int windowWidth,
                                     Ogre::Real x, Ogre::Real z)
{
    return RaceHud::dotPosition(stageNumber, windowWidth, x, z);
}

std::vector<std::string> PlayState::resultLines(bool playerFinished)
{
    std::vector<std::string> lines;
    lines.push_back(playerFinished ? "Congrats! You WIN! Press ESC to replay"
                                   : "You lose. Press ESC to replay");
    lines.push_back("Brought to you by Team Ravelin");
    for (const char* credit : CREDITS)
        lines.push_back(credit);
    return lines;
}

// ============================================================================
// Enter and exit
// ============================================================================

void PlayState::enter()
{
    root = Ogre::Root::getSingletonPtr();

    soundManager = SoundManager::getSingletonPtr();
    soundManager->Initialize();

    sceneManager = root->getSceneManager(Names::SCENE_MANAGER);
    window = root->getAutoCreatedWindow();

    if (replay)
    {
        // The replay's race, with its tuning; the player's comes back on exit.
        stage = replay->header.stage;
        carName = replay->header.car;
        playersTuning.reset(new TuningScope());
        replayFrame = 0;
        replayClock = 0;
    }
    race.reset(new RaceWorld(sceneManager, replay ? replay->header.seed : std::random_device()()));
    physics = race->getPhysics();
    driver.reset(new ReplayDriver(*race));
    useSettings();   // keys held when the last race ended drive nothing here

    raceCamera.create(sceneManager, window);
    Ogre::Viewport* viewport = raceCamera.getViewport();

    // Where the render system draws fixed-function materials itself, the
    // race does so: on a software renderer that costs a quarter less per
    // frame than the generated shaders, and the materials look the same.
    // Render systems without it keep the shader scheme they gave the viewport.
    const Ogre::RenderSystemCapabilities* caps = root->getRenderSystem()->getCapabilities();
    if (caps && caps->hasCapability(Ogre::RSC_FIXED_FUNCTION))
        viewport->setMaterialScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);

    try
    {
        setupRace();
    }
    catch (const RaceWorld::Unraceable& e)
    {
        refuseRace(e.what());
        return;
    }
    setupHud();
    // What the player chose a race to start with.
    const Settings::Display& display = Settings::current().display;
    for (int view = 0; view < display.chaseView; ++view)
        raceCamera.cycleView();
    if (display.frameStats)
        cycleFrameStats();

    overlayManager = Ogre::OverlayManager::getSingletonPtr();
    consoleView.enter(overlayManager);
    OgreConsole* console = OgreConsole::getSingletonPtr();
    if (console)
        for (const ConsoleCommand& command : CONSOLE_COMMANDS)
            console->addItem(command.name, reinterpret_cast<void*>(command.run), CTYPE_FUNCTION);

    raceOver = false;
    engineChannel = -1;

    engineSound = soundManager->CreateLoopedSound(ENGINE_LOOP);
    soundManager->PlaySound(engineSound, userCar->getChassisNode(), &engineChannel, SOUND_GROUP_ENGINES);
    EngineSound::apply(soundManager, engineChannel, 0.0f);   // idle volume and pitch
    // Every computer car's engine sounds where its car is.
    rivalEngineChannels.clear();
    for (Car* car : race->getCars())
    {
        if (car == userCar || !car->getChassisNode())
            continue;
        int channel = -1;
        soundManager->PlaySound(engineSound, car->getChassisNode(), &channel, SOUND_GROUP_ENGINES);
        EngineSound::apply(soundManager, channel, 0.0f);
        rivalEngineChannels.emplace_back(car, channel);
    }

    int ambienceChannel = -1;
    const int ambience = soundManager->CreateLoopedSound(AMBIENCE);
    soundManager->PlaySound(ambience, raceCamera.getNode(), &ambienceChannel, SOUND_GROUP_AMBIENCE);
    soundManager->SetChannelVolume(ambienceChannel, AMBIENCE_VOLUME);

    // Every race starts with 3, 2, 1, GO; the cars stand held until GO.
    beepSound = soundManager->CreateSound(COUNTDOWN_BEEP);
    goSound = soundManager->CreateSound(COUNTDOWN_GO);
    countdownDisplay.create();
    race->startCountdown();
    countdownClock = 0;
    countdownShown = -1;
    goShownMs = 0;
    announceCountdown();

    triggerPulls = 0;
    shotsFired = 0;
    Ogre::SceneNode* chassis = userCar->getChassisNode();
    startPosition = chassis ? chassis->_getDerivedPosition() : Ogre::Vector3::ZERO;
    const RaceSetup& setup = race->getSetup();
    Log::line(SPEAKER, "race ready on stage " + std::to_string(stage) + " with " + carName +
                           (setup == RaceSetup() ? std::string() : " (" + setup.describe() + ")"));
}

// The stage's track files or a car's files cannot make a race (the world
// has logged which and why): what enter() built goes, and the game goes
// back to the screen that shows the reason. exit() then finds no race and
// has nothing to do.
void PlayState::refuseRace(const std::string& reason)
{
    refusal = reason;
    driver.reset();
    if (replay)
    {
        playersTuning.reset();
        replay.reset();
    }
    userCar = nullptr;
    aiCar = nullptr;
    physics = nullptr;
    race.reset();
    playerRun.end();
    sceneManager->destroyAllCameras();
    window->removeAllViewports();
    raceCamera.destroy();
    soundManager->StopAllSounds();
    Log::line(SPEAKER, "race refused: " + reason);
    if (refusedState)
        changeState(refusedState);
    else
        requestShutdown();
}

std::string PlayState::takeRefusal()
{
    std::string reason;
    reason.swap(refusal);
    return reason;
}

void PlayState::setupRace()
{
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);

    if (stage != 0 && stage != 1)
        Log::line(SPEAKER, "no stage " + std::to_string(stage) + ", racing on stage 1");
    const unsigned char built = stage == 0 ? 0 : 1;

    std::string file = carSceneFile(carName);
    if (file.empty())
    {
        Log::line(SPEAKER, "unknown car '" + carName + "', racing with " + CarRoster::player(0).name);
        file = CarRoster::player(0).sceneFile;
    }
    if (replay)
        ReplayDriver::setup(*race, replay->header);
    else
        race->setupRace(built, raceSetup, file, new UserCarBehavior(), new AICarBehavior());
    builtStage = built;
    userCar = race->getUserCar();
    if (!replay)
        playerRun.begin(*race, carSceneFile(carName).empty() ? CarRoster::player(0).name : carName, file);
    aiCar = race->getAiCar();

    const CircuitDescription* circuit = race->getCircuit();
    if (!circuit)
        lightStageZero();
    else if (circuit->name == RaceSetup::DEFAULT_CIRCUIT)
        lightStageOne();
    else
        lightCircuit(*circuit);

    // The circuit's sky (the plain stage and Track3 have the morning's).
    // Its pictures are the circuit's own when its group has them.
    std::string sky = SKY_MATERIAL;
    std::string skyGroup = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    if (circuit && !circuit->skyMaterial.empty())
    {
        sky = circuit->skyMaterial;
        const std::string& own = race->getCircuitGroup();
        if (!own.empty() && Ogre::MaterialManager::getSingleton().resourceExists(sky, own))
            skyGroup = own;
    }
    // The sky box's picture, drawn on the far plane after the opaque scene:
    // only the sky that shows is shaded (FarSky). With a reversed depth
    // buffer the far plane is not where FarSky puts it; there the engine's
    // sky box is drawn first.
    if (root->getRenderSystem()->isReverseDepthBufferEnabled())
        sceneManager->setSkyBox(true, sky, 200, true, Ogre::Quaternion::IDENTITY, skyGroup);
    else
        farSky = new FarSky(sceneManager, raceCamera.getCamera(), sky, skyGroup);

    for (Car* car : race->getCars())
        DrawOrder::drawFirst(car->getSuperNode());

    raceCamera.followChassis(userCar->getChassisNode(), userCar->getName());

    Ogre::ParticleSystem::setDefaultNonVisibleUpdateTimeout(5);
    Ogre::ParticleSystem* fire = sceneManager->createParticleSystem(FIREWORKS, "Examples/Fireworks");
    sceneManager->getRootSceneNode()->attachObject(fire);
    fire->setVisible(false);
}

void PlayState::lightStageOne()
{
    sceneManager->setAmbientLight(Ogre::ColourValue(0.6f, 0.6f, 0.6f, 1));
    for (int i = 0; i < 2; ++i)
    {
        Ogre::Light* light = sceneManager->createLight();
        light->setDiffuseColour(Ogre::ColourValue::White);
        light->setSpecularColour(Ogre::ColourValue(0.6f, 0.6f, 0.6f, 1));
        sceneManager->getRootSceneNode()->createChildSceneNode(
            Ogre::Vector3(i * 2000.0f - 1000.0f, 1000, 0))->attachObject(light);
    }
    Ogre::Light* low = sceneManager->createLight();
    low->setDiffuseColour(Ogre::ColourValue::White);
    low->setSpecularColour(Ogre::ColourValue(0.4f, 0.4f, 0.4f, 1));
    sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, -0.1f, 0))->attachObject(low);

    // The track draws after the cars (DrawOrder).
    Ogre::SceneNode* trackNode = sceneManager->getSceneNode(Names::TRACK_NODE);
    DrawOrder::rankTrack(static_cast<Ogre::Entity*>(trackNode->getAttachedObject(0)));
}

// Another circuit: its description's ambient light and sun, a faint light
// from the other side so that the shaded faces keep their shape, and its fog.
void PlayState::lightCircuit(const CircuitDescription& circuit)
{
    sceneManager->setAmbientLight(circuit.ambient);
    Ogre::Vector3 toward = circuit.sunDirection;
    if (toward.isZeroLength())
        toward = Ogre::Vector3::NEGATIVE_UNIT_Y;
    toward.normalise();

    Ogre::Light* sun = sceneManager->createLight();
    sun->setType(Ogre::Light::LT_DIRECTIONAL);
    sun->setDiffuseColour(circuit.sunColour);
    sun->setSpecularColour(circuit.sunColour * 0.6f);
    Ogre::SceneNode* sunNode = sceneManager->getRootSceneNode()->createChildSceneNode();
    sunNode->setDirection(toward, Ogre::Node::TS_WORLD);
    sunNode->attachObject(sun);

    Ogre::Light* fill = sceneManager->createLight();
    fill->setType(Ogre::Light::LT_DIRECTIONAL);
    fill->setDiffuseColour(circuit.sunColour * 0.25f);
    fill->setSpecularColour(Ogre::ColourValue::Black);
    Ogre::SceneNode* fillNode = sceneManager->getRootSceneNode()->createChildSceneNode();
    fillNode->setDirection(Ogre::Vector3(-toward.x, -std::fabs(toward.y), -toward.z), Ogre::Node::TS_WORLD);
    fillNode->attachObject(fill);

    if (circuit.fogEnd > circuit.fogStart && circuit.fogEnd > 0.0f)
        sceneManager->setFog(Ogre::FOG_LINEAR, circuit.fogColour, 0.0f, circuit.fogStart, circuit.fogEnd);

    Ogre::SceneNode* trackNode = sceneManager->getSceneNode(Names::TRACK_NODE);
    DrawOrder::rankTrack(static_cast<Ogre::Entity*>(trackNode->getAttachedObject(0)));
}

void PlayState::lightStageZero()
{
    sceneManager->setAmbientLight(Ogre::ColourValue(0.2f, 0.2f, 0.2f, 1));

    struct { const char* name; Ogre::ColourValue colour; Ogre::Vector3 position; } lights[] =
    {
        { "MainLight1", Ogre::ColourValue::White, Ogre::Vector3(0, 99, 200) },
        { "MainLight2", Ogre::ColourValue::Green, Ogre::Vector3(0, 99, -200) },
        { "MainLight3", Ogre::ColourValue::Blue,  Ogre::Vector3(200, 99, 0) },
        { "MainLight4", Ogre::ColourValue::Red,   Ogre::Vector3(-200, 99, 0) },
    };
    for (const auto& entry : lights)
    {
        Ogre::Light* light = sceneManager->createLight(entry.name);
        light->setDiffuseColour(entry.colour);
        light->setSpecularColour(Ogre::ColourValue(0.4f, 0.4f, 0.4f, 1));
        sceneManager->getRootSceneNode()->createChildSceneNode(entry.position)->attachObject(light);
    }
}

void PlayState::windowResized(unsigned int width, unsigned int)
{
    // The map's dot follows the window's width each frame; the panels made
    // from now on fit the new width.
    hud.setWindowWidth(width);
}

void PlayState::exit()
{
    if (!race)
        return;   // refused in enter(), which took down what it had built
    {
        Ogre::SceneNode* chassis = userCar->getChassisNode();
        // Along the ground: the car is placed above it and first settles.
        Ogre::Vector3 moved = chassis ? chassis->_getDerivedPosition() - startPosition : Ogre::Vector3::ZERO;
        moved.y = 0;
        char summary[320];
        std::snprintf(summary, sizeof(summary),
                      "race left: the player's car ended %.1f units from its start; clicked %d times, fired %d shots; "
                      "respawns: player %d, computer %d; player's hit points %.0f, wall hits %d, car contacts %d",
                      moved.length(), triggerPulls, shotsFired, userCar->getRespawnCount(),
                      aiCar ? aiCar->getRespawnCount() : 0, userCar->getHitPoints(),
                      userCar->getLedger().countDamage(RaceLedger::DAMAGE_WALL),
                      userCar->getLedger().countDamage(RaceLedger::DAMAGE_CONTACT));
        Log::line(SPEAKER, summary);
    }

    soundManager->StopAllSounds();
    engineChannel = -1;
    rivalEngineChannels.clear();

    delete farSky;
    farSky = nullptr;
    sceneManager->setFog(Ogre::FOG_NONE);   // a circuit's fog stays with its race
    sceneManager->destroyAllCameras();
    window->removeAllViewports();
    raceCamera.destroy();

    countdownDisplay.destroy();
    teardownHud();

    root->removeFrameListener(this);

    consoleView.hide();
    if (OgreConsole* console = OgreConsole::getSingletonPtr())
        for (const ConsoleCommand& command : CONSOLE_COMMANDS)
            console->removeItem(command.name);

    // The recording ends with the race; the driver goes before the world it drives.
    endRecording("the race ended");
    driver.reset();
    if (replay)
    {
        playersTuning.reset();
        replay.reset();
    }
    // Controllers, registry with every world object, track data, physics
    // world, then the scene.
    userCar = nullptr;
    aiCar = nullptr;
    physics = nullptr;
    race.reset();
    playerRun.end();
}

// ============================================================================
// The HUD
// ============================================================================

void PlayState::setupHud()
{
    trayManager = GameManager::getSingletonPtr()->getTrayManager();
    trayManager->setListener(this);
    trayManager->showCursor();
    hud.create(trayManager, race->getCircuit(), race->getCircuitGroup(), window->getWidth(), race->getTrack()->getGateCount(),
               static_cast<int>(race->getCars().size()) - 1);

    toggleCamera();

    root->addFrameListener(this);
}

void PlayState::cycleFrameStats()
{
    hud.cycleFrameStats();
}

void PlayState::teardownHud()
{
    hud.destroy();
    trayManager->setListener(nullptr);
}

bool PlayState::frameRenderingQueued(const Ogre::FrameEvent& event)
{
    trayManager->frameRendered(event);

    const std::vector<const Car*> order = standings();
    if (isDecided() && !raceOver)
    {
        sceneManager->getParticleSystem(FIREWORKS)->setVisible(true);
        hud.showResult(resultLines(userCar->isFinished()));
        const std::string newRecord = playerRun.finish(*userCar);
        if (!newRecord.empty())
            hud.showNewRecord(newRecord);
        hud.showResults(CombatSummary::results(finishers(order), userCar->getName()), !replay);
        raceOver = true;
    }
    hud.refresh(userCar, aiCar, order, raceOver, window->getWidth(), event.timeSinceLastFrame);
    const GhostCar& ghost = playerRun.getGhost();
    hud.placeGhostDot(ghost.isVisible() ? ghost.getChassisNode() : nullptr, window->getWidth());
    return true;
}

std::vector<const Car*> PlayState::standings() const
{
    const std::vector<Car*>& cars = race->getCars();
    return RaceStandings::order(std::vector<const Car*>(cars.begin(), cars.end()));
}

std::vector<CombatSummary::Finisher> PlayState::finishers(const std::vector<const Car*>& order)
{
    std::vector<CombatSummary::Finisher> list;
    for (const Car* car : order)
    {
        CombatSummary::Finisher entry;
        const RaceLedger& ledger = car->getLedger();
        entry.name = car->getName();
        entry.finished = car->isFinished();
        entry.finishTime = ledger.getFinishTime();
        entry.lapsDone = car->getLapsDone();
        entry.lapCount = car->getLapCount();
        entry.bestLap = ledger.getBestLap();
        entry.hits = ledger.getHitCount();
        entry.wrecks = static_cast<int>(ledger.getWrecks().size());
        list.push_back(entry);
    }
    return list;
}

void PlayState::buttonHit(OgreBites::Button* button)
{
    if (button->getName() == RaceHud::RESTART_BUTTON)
        restartRace();
}

// The same race again from its countdown: the same car, stage and setup.
// The tray manager keeps the widgets the old race leaves until its next
// frame, so this may be called from one of their clicks.
void PlayState::restartRace()
{
    if (replay)
        return;
    Log::line(SPEAKER, "restarting the race");
    changeState(this);
}

void PlayState::pause()
{
    hud.hide(isDecided());
    countdownDisplay.setPaused(true);
}

bool PlayState::isDecided() const
{
    if (userCar->isFinished())
        return true;
    const std::vector<Car*>& cars = race->getCars();
    bool computersDone = cars.size() > 1;
    for (size_t i = 1; i < cars.size(); ++i)
        computersDone = computersDone && cars[i]->isFinished();
    return computersDone;
}

void PlayState::resume()
{
    trayManager->setListener(this);
    hud.show();
    countdownDisplay.setPaused(false);
    // The options may have been changed over the pause menu.
    useSettings();
    if (!replay)
        handToCar();
}

static_assert(RaceCamera::VIEW_COUNT == Settings::CHASE_VIEWS, "the options offer every chase view");

void PlayState::useSettings()
{
    const Settings& settings = Settings::current();
    drivingKeys.use(settings);
    gamepad.use(settings);
    mouseLook.use(settings.mouse);
    const Settings::Binding console = settings.binding(Settings::CONSOLE);
    consoleView.setToggleKey(console.device == Settings::Binding::KEY ? static_cast<OIS::KeyCode>(console.code)
                                                                       : OIS::KC_UNASSIGNED);
}

// A race action's input pressed (true) or let go: the actions that are not
// driving. Fire, the views, frame statistics and the screenshot act on the
// press; the free camera, the console and the pause on the release.
void PlayState::act(const Settings::Binding& input, bool pressed)
{
    act(Settings::current().actionOf(input), pressed);
}

void PlayState::act(Settings::Action action, bool pressed)
{
    switch (action)
    {
    case Settings::FIRE:
        // The weapons are as held as the cars until GO.
        if (pressed && !raceCamera.isFree() && !replay && !race->isCountingDown())
        {
            ++triggerPulls;
            fire();
        }
        break;
    case Settings::FRAME_STATS:
        if (pressed)
            cycleFrameStats();
        break;
    case Settings::NEXT_VIEW:
        if (pressed)
            cycleChaseView();
        break;
    case Settings::SCREENSHOT:
        if (pressed)
        {
            const Ogre::String file =
                window->writeContentsToTimestampedFile(GamePaths::dataFolder() + "screenshot", ".jpg");
            Log::line(SPEAKER, "screenshot written to " + file);
        }
        break;
    case Settings::FREE_CAMERA:
        if (!pressed)
            toggleCamera();
        break;
    case Settings::PAUSE:
        if (!pressed && pauseState)
            pushState(pauseState);
        break;
    default:
        break;
    }
}

// ============================================================================
// One simulation frame
// ============================================================================

// The order is the contract every world object relies on:
//   1. step the physics world: contact records reach the objects between
//      its 1/60 s substeps,
//   2. update the registry: cars run their behaviours, finished objects are
//      deleted,
//   3. move the sound listener with the player's car,
//   4. set the engines' volume and pitch from their cars' speeds,
//   5. refresh the console while it is open.
void PlayState::update(unsigned long frameMilliseconds)
{
    const unsigned long elapsedMilliseconds = std::min(frameMilliseconds, MAX_FRAME_MILLISECONDS);
    if (race->isCountingDown())
        countDown(elapsedMilliseconds);
    else
    {
        if (replay)
            playRecordedFrames(elapsedMilliseconds);
        else
            driver->step(elapsedMilliseconds);
        if (countdownShown == 0 && goShownMs < GO_SHOWN_MS)
        {
            goShownMs += elapsedMilliseconds;
            if (goShownMs >= GO_SHOWN_MS)
                countdownDisplay.hide();
        }
    }

    playerRun.frame(*race, *userCar);

    Ogre::SceneNode* chassis = userCar->getChassisNode();
    soundManager->FrameStarted(chassis, static_cast<Ogre::Real>(elapsedMilliseconds));

    const Ogre::Real speed = chassis ? physics->getLinearVelocity(chassis).length() : 0;
    EngineSound::apply(soundManager, engineChannel, speed);
    // The computer cars' engines sound by the same law.
    for (const auto& rival : rivalEngineChannels)
        if (Ogre::SceneNode* rivalChassis = rival.first->getChassisNode())
            EngineSound::apply(soundManager, rival.second, physics->getLinearVelocity(rivalChassis).length());

    consoleView.update();
}

// The countdown runs in the race's fixed frames, as many as the real time
// has paid for, so it counts down as a headless race and a replay do; the
// time left over at GO is not the race's (the race starts at GO).
void PlayState::countDown(unsigned long frameMilliseconds)
{
    countdownClock += frameMilliseconds;
    while (race->isCountingDown() && countdownClock >= race->nextCountdownFrame())
    {
        countdownClock -= race->nextCountdownFrame();
        race->countdownStep();
    }
    if (!race->isCountingDown())
        countdownClock = 0;
    announceCountdown();
}

void PlayState::announceCountdown()
{
    const int number = race->getCountdownNumber();
    if (number == countdownShown)
        return;
    countdownShown = number;
    countdownDisplay.show(number);
    int channel = -1;
    soundManager->PlaySound(number == 0 ? goSound : beepSound, userCar->getChassisNode(), &channel);
    if (number == 0)
    {
        Log::line(SPEAKER, "go");
        if (!replay)
        {
            startRecording();
            playerRun.go(*userCar);
        }
    }
}

// Every race the player drives is recorded from GO; one that cannot be
// still runs.
void PlayState::startRecording()
{
    const std::string folder = ReplayDriver::folder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = ReplayDriver::newPath(folder);
    const std::string problem =
        driver->record(path, carSceneFile(carName).empty() ? CarRoster::player(0).name : carName, builtStage);
    Log::line(SPEAKER, problem.empty() ? "recording the race into " + path
                                       : "the race is not recorded: " + problem);
}

// The recorded frames due in `frameMilliseconds` of real time, at their
// own lengths, so the replay runs at the pace it was played; the chase
// camera turns as it did. The race stands still after the last one.
void PlayState::playRecordedFrames(unsigned long frameMilliseconds)
{
    if (isReplayOver())
        return;
    replayClock += frameMilliseconds;
    while (replayFrame < replay->frames.size() && replayClock >= replay->frames[replayFrame].ms)
    {
        const ReplayFrame& frame = replay->frames[replayFrame++];
        replayClock -= frame.ms;
        if (!raceCamera.isFree() && (frame.mouseX || frame.mouseY))
            raceCamera.turnChase(frame.mouseX, frame.mouseY);
        ReplayDriver::play(*race, frame);
    }
    if (isReplayOver())
        Log::line(SPEAKER, "replay finished after " + std::to_string(replay->frames.size()) + " frames");
}

void PlayState::endRecording(const char* why)
{
    if (!driver || !driver->isRecording())
        return;
    const std::string path = driver->getPath();
    const std::string problem = driver->finish();
    Log::line(SPEAKER, (problem.empty() ? std::string("replay written to ") + path + " (" + why + ")"
                                                 : "the replay is lost: " + problem));
    ReplayDriver::keepNewest(ReplayDriver::folder(), ReplayDriver::KEEP);
}

// ============================================================================
// Input
// ============================================================================

void PlayState::keyPressed(const OIS::KeyEvent& event)
{
    if (consoleView.isOpen())
    {
        consoleView.keyPressed(event);
        return;
    }

    if (raceCamera.isFree())
        raceCamera.keyPressed(event);
    else if (!replay && drivingKeys.press(event.key))
        handToCar();

    if (event.key == OIS::KC_F5)
        Ogre::TextureManager::getSingleton().reloadAll(true);
    act(Settings::Binding::key(event.key), true);
}

void PlayState::keyReleased(const OIS::KeyEvent& event)
{
    if (consoleView.isOpen())
    {
        consoleView.keyReleased(event);
        return;
    }

    if (raceCamera.isFree())
        raceCamera.keyReleased(event);
    else if (!replay && drivingKeys.release(event.key))
        handToCar();

    // The console's key opens it here (its view closes it while open).
    if (!consoleView.keyReleased(event))
        act(Settings::Binding::key(event.key), false);
}

// The keys and the pad together: a key held asks for the whole amount, so
// the pad's amounts count only where no key overrides them.
void PlayState::handToCar()
{
    DriveInput input = drivingKeys.input();
    const DriveInput& pad = gamepad.input();
    input.keys |= pad.keys;
    input.steer = pad.steer;
    input.throttle = pad.throttle;
    input.brake = pad.brake;
    race->setUserInput(input);
}

void PlayState::padAxisMoved(int axis, int value)
{
    if (consoleView.isOpen())
        return;
    if (gamepad.axisMoved(axis, value) && !replay)
        handToCar();
    // An axis may hold a race action too (fire on a trigger, say).
    for (const GamepadDriving::Press& press : gamepad.axisPresses())
        act(press.action, press.pressed);
}

void PlayState::padButton(int button, bool pressed)
{
    if (consoleView.isOpen())
        return;
    if (gamepad.button(button, pressed))
    {
        if (!replay)
            handToCar();
        return;
    }
    act(gamepad.actionOf(button), pressed);
}

void PlayState::mouseMoved(const OIS::MouseEvent& event)
{
    TrayInput::mouseMoved(trayManager, event);
    // Once the result is up the mouse is the cursor's, for "Restart race".
    if (raceOver && !raceCamera.isFree())
        return;
    int turnX = 0;
    int turnY = 0;
    mouseLook.look(event.state.X.rel, event.state.Y.rel, turnX, turnY);
    if (raceCamera.isFree())
    {
        OIS::MouseState state = event.state;
        state.X.rel = turnX;
        state.Y.rel = turnY;
        raceCamera.mouseMoved(OIS::MouseEvent(const_cast<OIS::Object*>(event.device), state));
        return;
    }

    // During a replay the recorded motion turns the chase camera.
    if (!replay)
    {
        raceCamera.turnChase(turnX, turnY);
        driver->addMouseMotion(turnX, turnY);
    }
    trayManager->getCursorContainer()->setPosition(0.5f * window->getWidth(), 0.5f * window->getHeight());
}

void PlayState::mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    TrayInput::mousePressed(trayManager, event, id);
    raceCamera.mousePressed(event);
    const Settings::Binding button = Settings::Binding::mouse(id);
    if (!raceCamera.isFree() && !replay && drivingKeys.press(button))
        handToCar();
    act(button, true);
}

void PlayState::mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    TrayInput::mouseReleased(trayManager, event, id);
    raceCamera.mouseReleased(event);
    const Settings::Binding button = Settings::Binding::mouse(id);
    if (!raceCamera.isFree() && !replay && drivingKeys.release(button))
        handToCar();
    act(button, false);
}

// The shot goes where the chase camera looks (RaceWorld::fireUserShot),
// through the driver, which records the pull.
void PlayState::fire()
{
    const Ogre::Camera* camera = raceCamera.getCamera();
    if (driver->pullTrigger(camera->getDerivedDirection(), camera->getDerivedOrientation()))
        ++shotsFired;
}

// ============================================================================
// Cameras
// ============================================================================

void PlayState::toggleCamera()
{
    raceCamera.toggle();
    // The chase camera aims where the cursor stands: the middle.
    if (!raceCamera.isFree())
        trayManager->getCursorContainer()->setPosition(0.5f * window->getWidth(), 0.5f * window->getHeight());
}

void PlayState::cycleChaseView()
{
    raceCamera.cycleView();
}

// ============================================================================
// Console commands
// ============================================================================

// Added when the race is entered and removed when it is left, all of them.
const PlayState::ConsoleCommand PlayState::CONSOLE_COMMANDS[PlayState::CONSOLE_COMMAND_COUNT] = {
    // A cube, a sphere or a ninja flung from the camera the way it looks.
    { "b", &PlayState::spawnTestObject },
    // A small sphere lobbed from the player's car the way the camera looks.
    { "c", &PlayState::spawnTestSphere },
    { "d", &PlayState::spawnTestSphere },
};

void PlayState::spawnTestObject(const std::vector<std::string>&)
{
    PlayState* race = getSingletonPtr();
    // A body the race did not make cannot be replayed: the recording ends before it.
    race->endRecording("the console added a test body");
    Ogre::SceneManager* scene = race->sceneManager;
    static const char* const meshes[3] = { "cube.mesh", "sphere.mesh", "ninja.mesh" };
    const int pick = static_cast<int>(race->race->getRandom().unit() * 3);

    Ogre::Entity* entity = scene->createEntity(meshes[pick]);
    if (pick != 2)
        entity->setMaterialName("Examples/BumpyMetal");
    entity->setCastShadows(true);
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(race->raceCamera.getCamera()->getDerivedPosition());
    node->attachObject(entity);
    node->setScale(0.01f, 0.01f, 0.01f);
    race->physics->addDynamicBody(node, 1.0f, Physics::SHAPE_BOX, CollisionGroups::LOOSE_PROP.group,
                                  CollisionGroups::LOOSE_PROP.mask, true);
    race->physics->setLinearVelocity(node, race->raceCamera.getCamera()->getDerivedDirection(), 40);
}

void PlayState::spawnTestSphere(const std::vector<std::string>&)
{
    PlayState* race = getSingletonPtr();
    race->endRecording("the console added a test body");
    Ogre::SceneManager* scene = race->sceneManager;
    Ogre::SceneNode* chassis = race->userCar->getChassisNode();
    const Ogre::Vector3 at = chassis ? chassis->_getDerivedPosition() : Ogre::Vector3::ZERO;

    Ogre::Entity* entity = scene->createEntity("sphere.mesh");
    entity->setMaterialName("Examples/BumpyMetal");
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(at);
    node->attachObject(entity);
    node->setScale(0.0025f, 0.0025f, 0.0025f);
    race->physics->addDynamicBody(node, 1.0f, Physics::SHAPE_BOX, CollisionGroups::LOOSE_PROP.group,
                                  CollisionGroups::LOOSE_PROP.mask, true);
    Ogre::Vector3 direction = race->raceCamera.getCamera()->getDerivedDirection();
    direction.y = 0;
    direction += Ogre::Vector3(0, 0.25f, 0);
    race->physics->setLinearVelocity(node, direction, 20);
}
