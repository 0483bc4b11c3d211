// PlayState: the race. enter() builds one whole race (physics world, camera
// and viewport, the stage, the track data with its pickups and gates, the
// player's car and the computer's car, the HUD, the console commands and the
// sounds); update() runs one simulation frame; exit() tears all of it down,
// so the next race starts from nothing.
//
// Ownership for one race, enter to exit: the state owns the race's world
// (RaceWorld: physics world, stage bodies, track data, cars, registry and
// the race's random generator), its camera (RaceCamera) and its HUD
// (RaceHud); the registry owns the world objects (the cars among them);
// the scene manager owns every node, entity, light and particle system; the
// tray manager owns the HUD widgets; the overlay manager owns the dot layer.
// The state builds the race and passes input on to the car, the camera, the
// HUD and the console.
// Singleton owned by the game manager; the main menu writes `stage` and car
// selection calls setCarName before every race.
#pragma once

#include "console/consoleview.h"
#include "core/gamestate.h"
#include "core/singleton.h"
#include "race/circuitdescription.h"
#include "race/racesetup.h"
#include "racescreen/combatsummary.h"
#include "racescreen/countdowndisplay.h"
#include "racescreen/drivingkeys.h"
#include "racescreen/gamepaddriving.h"
#include "racescreen/mouselook.h"
#include "racescreen/playerrun.h"
#include "racescreen/racecamera.h"
#include "racescreen/racehud.h"

#include <OgreFrameListener.h>
#include <OgreTrays.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ogre
{
    class Root;
    class Camera;
    class RenderWindow;
    class SceneManager;
    class SceneNode;
    class OverlayManager;
    class Overlay;
    class OverlayElement;
    class DotSceneLoader;
    class CarLoader;
}
class SoundManager;
class ObjectManager;
class Physics;
class TrackData;
class Car;
class FarSky;
class RaceWorld;
class ReplayDriver;
class ReplayFile;
class TuningScope;

class PlayState : public Singleton<PlayState>, public GameState, public Ogre::FrameListener, public OgreBites::TrayListener
{
public:
    ~PlayState() override;

    void enter() override;
    void exit() override;
    void pause() override;
    void resume() override;
    void update(unsigned long frameMilliseconds) override;

    void keyPressed(const OIS::KeyEvent& event) override;
    void keyReleased(const OIS::KeyEvent& event) override;
    void mouseMoved(const OIS::MouseEvent& event) override;
    void mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    void mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    void padAxisMoved(int axis, int value) override;
    void padButton(int button, bool pressed) override;
    bool limitsFrameRate() const override { return false; }
    void windowResized(unsigned int width, unsigned int height) override;

    // HUD refresh and the race result; every rendered frame, paused or not.
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override;
    // The result panel's "Restart race".
    void buttonHit(OgreBites::Button* button) override;

    // The same race again (car, stage, setup) from a new countdown; not
    // while a replay plays.
    void restartRace();
    bool canRestart() const { return !replay; }
    // The field, leader first.
    std::vector<const Car*> standings() const;
    // The results list's figures for `order`.
    static std::vector<CombatSummary::Finisher> finishers(const std::vector<const Car*>& order);

    void setCarName(std::string name);
    // The kind of race the next one is (circuit, opponents, laps,
    // difficulty); the default is the game's one race.
    void setRaceSetup(const RaceSetup& setup) { raceSetup = setup; }
    const RaceSetup& getRaceSetup() const { return raceSetup; }
    // The screen Escape puts over the race (the pause menu, made above the
    // race's layer); without one, Escape does nothing.
    void setPauseState(GameState* state) { pauseState = state; }
    // The screen the game goes back to when the stage's track files or a
    // car's files cannot make a race (car selection, made above the race's
    // layer); it shows takeRefusal(). Without one, the game ends.
    void setRefusedState(GameState* state) { refusedState = state; }
    // Why the last race could not start (the file and why), or empty; clears it.
    std::string takeRefusal();

    // The next race plays `replay` back instead of the player's input: its
    // seed, car, stage and tuning, its frames at their recorded pace, the
    // chase camera turned by its mouse motion. The keyboard and mouse still
    // pause (Escape), switch views and cameras; they no longer drive. The
    // replay ends with that race (the next is the player's again).
    void playReplay(std::unique_ptr<ReplayFile> replay);
    bool hasReplay() const { return replay != nullptr; }
    bool isReplayOver() const;
    // The file this race is recorded into; empty when it is not recorded.
    std::string getRecordingPath() const;

    // Switches between the free camera and the chase camera.
    void toggleCamera();

    // V: the next chase view (the race's own first, then two further back
    // and higher); kept while the free camera is on.
    void cycleChaseView();
    int  getChaseView() const { return raceCamera.getView(); }

    // F: frame statistics hidden -> the frame rate -> with the advanced panel -> hidden.
    void cycleFrameStats();
    void useSettings();   // the player's bindings, mouse look and console key, all keys released
    void act(const Settings::Binding& input, bool pressed);
    void act(Settings::Action action, bool pressed);
    void handToCar();   // the keys' and the pad's DriveInput to the player's car (not in a replay)
    RaceHud::FrameStats getFrameStats() const { return hud.getFrameStats(); }

    // ---- read by tests and benchmarks
    Car*                 getUserCar() const { return userCar; }
    Car*                 getAiCar() const { return aiCar; }
    Ogre::Camera*        getCamera() const { return raceCamera.getCamera(); }
    Ogre::SceneNode*     getChaseCameraNode() const { return raceCamera.getChaseNode(); }
    bool                 isFreeCamera() const { return raceCamera.isFree(); }
    bool                 isRaceOver() const { return raceOver; }
    const CountdownDisplay& getCountdownDisplay() const { return countdownDisplay; }
    const std::string&   getCarName() const { return carName; }
    RaceHud&             getHud() { return hud; }
    Ogre::OverlayElement* getDot() const { return hud.getDot(); }
    Ogre::Overlay*       getDotLayer() const { return hud.getDotLayer(); }
    Physics*             getPhysics() const { return physics; }
    RaceWorld*           getRaceWorld() const { return race.get(); }
    ReplayDriver*        getReplayDriver() const { return driver.get(); }
    const PlayerRun&     getPlayerRun() const { return playerRun; }

    // Scene file of a selectable car ("car1" ... "car3"); empty for any other.
    static std::string carSceneFile(const std::string& name);

    // Where the mini-map dot goes for a chassis at (x, z) on `stageNumber`,
    // in a window `windowWidth` pixels wide.
    static Ogre::Vector2 dotPosition(unsigned char stageNumber, unsigned int windowWidth,
                                     Ogre::Real x, Ogre::Real z);

    // The seven lines of the result panel.
    static std::vector<std::string> resultLines(bool playerFinished);

    unsigned char stage;   // stage of the next race: 1 with gates and pickups, 0 the plain one

private:
    PlayState();
    friend class Singleton<PlayState>;

    void setupRace();
    void refuseRace(const std::string& reason);
    void lightStageOne();
    void lightCircuit(const CircuitDescription& circuit);
    void lightStageZero();
    void setupHud();
    void teardownHud();
    void fire();
    void playRecordedFrames(unsigned long frameMilliseconds);
    void endRecording(const char* why);   // finishes the recording and keeps the newest replays
    // The result is due: the player's car has finished, or every computer car has.
    bool isDecided() const;
    // The start: the countdown's fixed frames due in `frameMilliseconds` of
    // real time, then the numeral and its beep when the number changes.
    void countDown(unsigned long frameMilliseconds);
    void announceCountdown();
    void startRecording();

    // Console commands "b", "c" and "d": bodies that collide but take no
    // part in the race; they stay until the scene is cleared. One table,
    // registered on enter and removed on exit together.
    static void spawnTestObject(const std::vector<std::string>& words);
    static void spawnTestSphere(const std::vector<std::string>& words);
    struct ConsoleCommand
    {
        const char* name;
        void (*run)(const std::vector<std::string>& words);
    };
    static const int CONSOLE_COMMAND_COUNT = 3;
    static const ConsoleCommand CONSOLE_COMMANDS[CONSOLE_COMMAND_COUNT];

    Ogre::Root*               root;             // engine root of the pass; not owned
    Ogre::RenderWindow*       window;           // auto-created window; owned by the root
    Ogre::SceneManager*       sceneManager;     // "ST_GENERIC"; not owned
    Ogre::OverlayManager*     overlayManager;   // not owned
    OgreBites::TrayManager*   trayManager;      // shared trays; owned by the game manager
    SoundManager*             soundManager;     // owned by the game manager
    std::unique_ptr<RaceWorld> race;            // physics, stage, track data, cars; owned for one race
    std::unique_ptr<ReplayDriver> driver;       // steps `race`, recording the player's input; owned
                                                //   for one race, destroyed before `race`
    std::unique_ptr<ReplayFile> replay;         // the replay this race plays back, or null; owned
    std::size_t               replayFrame;      // next frame of `replay` to play
    unsigned long             replayClock;      // milliseconds of real time not yet played
    std::unique_ptr<TuningScope> playersTuning; // the player's tuning values while a replay's are in force
    FarSky*                   farSky;           // the sky, drawn last; owned for one race
    RaceCamera                raceCamera;       // the camera, chase or free; one race at a time
    DrivingKeys               drivingKeys;      // the driving keys held; handed to the race on each change
    GamepadDriving            gamepad;          // the pad's stick, triggers and driving buttons
    MouseLook                 mouseLook;        // the player's look sensitivity and inversion

    RaceHud                   hud;              // map, hit points, speed, ammunition, result, combat panels
    PlayerRun                 playerRun;        // the player's run: recorded, offered to the records, its ghost

    Physics*                  physics;          // the race's physics world; owned by `race`
    Car*                      aiCar;            // "aiCar1", null in a race without one; owned by the registry
    Car*                      userCar;          // "userCar1"; owned by the registry
    std::string               carName;          // "car1", "car2" or "car3"
    RaceSetup                 raceSetup;        // the next race's circuit, opponents, laps, difficulty
    unsigned char             builtStage;       // the stage the race was built on (0 or 1)
    GameState*                pauseState;       // pushed by Escape; not owned, may be null
    GameState*                refusedState;     // where a race that cannot start goes; not owned, may be null
    std::string               refusal;          // why the last race could not start; empty when it did
    bool                      raceOver;         // the result has been shown

    ConsoleView               consoleView;      // grave accent opens it; takes the keys while open
    int                       engineSound;      // sound index of the engine loop; 0 for none
    int                       engineChannel;    // channel of the playing engine loop; -1 for none
    std::vector<std::pair<const Car*, int>> rivalEngineChannels;   // each computer car's engine loop channel, at its chassis
    CountdownDisplay          countdownDisplay; // 3, 2, 1, GO in the middle of the screen
    unsigned long             countdownClock;   // real milliseconds not yet counted down
    int                       countdownShown;   // the number on the screen (0: GO); -1 before the first
    unsigned long             goShownMs;        // how long GO has stood on the screen
    int                       beepSound;        // sound index of the countdown's beep; 0 for none
    int                       goSound;          // sound index of GO's higher beep; 0 for none

    Ogre::Vector3             startPosition;    // the player's chassis when the race began
    int                       triggerPulls;     // clicks with the chase camera this race
    int                       shotsFired;       // of those, the ones that fired

};
