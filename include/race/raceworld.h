// RaceWorld: one race's world without anything to see or hear. The physics
// world, the stage's bodies (the circuit's mesh and floor, or the plain
// stage's scene file), the track data with its pickups and gates, the cars with their rigs
// and behaviours, the registry and the controllers, and the race's one
// random generator. The race state builds its window, HUD, cameras and
// sounds around one; the headless runner, the tests and the benchmarks use
// it as it is.
//
// Ownership, construction to destruction: the world owns the physics world,
// the track data, the stage loader, the circuit's resource group (when it
// has media of its own) and the random generator; the registry
// owns the world objects (the cars among them); the scene manager owns every
// node and entity. The destructor tears the race down in the reverse order of
// its set-up: controllers, registry with every object, track data, physics
// world, then the scene is cleared and the circuit's resource group goes. One RaceWorld exists at a time
// (the registry, the controllers and the physics world are process-wide).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include "race/circuitdescription.h"
#include "race/driveinput.h"
#include "race/driverprofile.h"
#include "race/racerandom.h"
#include "race/racesetup.h"

class Car;
class ICarBehavior;
class Physics;
class TrackData;
class UserCarBehavior;
namespace Ogre
{
    class SceneManager;
    class SceneNode;
    class DotSceneLoader;
    class CarLoader;
}

class RaceWorld
{
public:
    // The frame the race is stepped in when no clock decides: a 60 Hz frame
    // as the game's millisecond frame timer rounds it.
    static constexpr unsigned long FRAME_MS = 16;

    // A new physics world on `sceneManager` ("ST_GENERIC"); the race's
    // randomness starts from `seed`.
    explicit RaceWorld(Ogre::SceneManager* sceneManager, std::uint64_t seed = 0);
    ~RaceWorld();
    RaceWorld(const RaceWorld&) = delete;
    RaceWorld& operator=(const RaceWorld&) = delete;

    // A stage whose track data cannot make a race (TrackData::raceProblem),
    // or a car whose files cannot (carProblem); what() names the file and why.
    class Unraceable : public std::runtime_error
    {
    public:
        explicit Unraceable(const std::string& reason) : std::runtime_error(reason) {}
    };

    // The whole race set-up of `stage` (1: the setup's circuit, Track3 by
    // default, with pickups and gates; 0: the plain stage) with the player's car from `userSceneFile` and the
    // computer's car; the player's car is driven by `userBehavior`, the
    // computer's by `aiBehavior` (both owned by this call from here on, and
    // by their cars once made). The track data is checked before any car is
    // made, and each car once it is: a stage or a car that cannot make a race
    // is logged and thrown as Unraceable, and the world is then only fit to
    // be destroyed.
    void setupRace(unsigned char stage, const std::string& userSceneFile,
                   ICarBehavior* userBehavior, ICarBehavior* aiBehavior);
    // The same race as `setup` asks for: its laps for every car and its
    // opponents aiCar1 ... aiCarN on the grid (gridPlace), aiCar1 driven by
    // `aiBehavior` and the others by computer drivers of their own. With no
    // opponent `aiBehavior` is deleted and there is no computer car. The
    // default setup is the race above, car for car. A setup with a problem
    // (RaceSetup::problem) is logged and raced as the default one.
    void setupRace(unsigned char stage, const RaceSetup& setup, const std::string& userSceneFile,
                   ICarBehavior* userBehavior, ICarBehavior* aiBehavior);
    // Where the chassis of grid slot `slot` of `carCount` cars starts on
    // Track3, relative to the cars' super node at waypoint 0 (the cars look
    // down -X). Two abreast and staggered, slot 0 in front; the player takes
    // the last slot (alone: the centre line at the start). With two cars
    // these are the places of the race above.
    static Ogre::Vector3 gridPlace(int slot);
    // A place relative to waypoint 0 (as gridPlace gives it) on the road
    // of the circuit raced: raised or lowered by the road's height there
    // over waypoint 0's (every circuit's start runs down -X, level). On
    // Track3, which is flat, the place itself.
    Ogre::Vector3 onStart(const Ogre::Vector3& place) const;

    // How setupRace makes its computer drivers. By default (the window's
    // race) each drives at the setup's level: Normal is the game's own
    // driver, firing only back at whoever shot it; Easy and Hard vary by the
    // seed and Hard attacks. A headless race makes every driver attack and
    // vary by the seed, the player's stand-in at Normal; `peaceful` keeps
    // every driver, Hard too, to firing back.
    struct DriverRules
    {
        bool headless = false;
        bool peaceful = false;
    };
    void setDriverRules(const DriverRules& rules) { driverRules = rules; }
    // The driver of computer car `number` (0 for the player's car driven by
    // the computer) in a race of `setup` and `seed` under `rules`.
    static DriverProfile driverFor(const RaceSetup& setup, const DriverRules& rules, std::uint64_t seed,
                                   int number);
    // The grid slot of each opponent (index 0 for aiCar1): in number order,
    // or shuffled by the seed when the drivers vary by it.
    static std::vector<int> gridOrder(const RaceSetup& setup, const DriverRules& rules, std::uint64_t seed);
    // Scene file of computer car `number` (1 for aiCar1): the computer's own
    // car first, then the player's three, then the computer's again.
    static std::string opponentSceneFile(int number);

    // ---- the building blocks of setupRace, also used on their own by tests
    // A circuit of the catalogue: its mesh as "I'm Track" (its resource
    // group made and loaded first when it has media of its own), the floor,
    // and its track data with its pickups and gates.
    void addCircuit(const CircuitDescription& circuit);
    // Track3, as the catalogue has it.
    void addTrack3();
    // The plain stage: its scene file with static bodies, the tiled floor,
    // and its waypoint path.
    void addStageZero();
    // The invisible floor plane (10000 x 10000, static) at `position`.
    void addFloor(Ogre::Real tiling = 0, const Ogre::Vector3& position = Ogre::Vector3(2500, 0, 2500));
    // A car as the race set-up makes it: properties from "test.car", the
    // car scene file loaded under its super node, the chassis yawed by -90
    // degrees when `yaw` is set, added to the controller at `position` and
    // registered. A scene that cannot make a car (carProblem) leaves a
    // registered car without a rig (logged). A car driven by a
    // UserCarBehavior is the one the player's input drives.
    Car* addCar(const std::string& name, ICarBehavior* behavior, const std::string& sceneFile,
                const Ogre::Vector3& position, bool yaw = true);
    // Why the car `loader` has just built from `sceneFile` cannot race, or
    // empty when it can: a mesh of it was damaged (and left out), or no
    // entity gave it a chassis. Car selection asks the same of its cars.
    static std::string carProblem(const Ogre::CarLoader& loader, const Ogre::SceneNode* chassis,
                                  const std::string& sceneFile);

    // One race frame: the physics step (contacts reach the objects between
    // its substeps), then the registry's update (cars run their behaviours,
    // finished objects are deleted).
    void step(unsigned long ms = FRAME_MS);
    // Steps FRAME_MS frames for `seconds` of race time.
    void run(float seconds);

    // ---- the start: 3, 2, 1, GO
    // A race set up by the game counts down before it starts. While it
    // counts, countdownStep() steps the physics world alone, every car held
    // on all four brakes: the cars settle on the grid and nobody drives or
    // updates, so the race clock, the gates and step() start at GO. The
    // countdown goes in fixed frames (FRAME_MS, the last one what is left),
    // whatever the display's pace, so a race counts down the same way in the
    // window, headless and in a replay.
    static constexpr unsigned long COUNTDOWN_MS = 3000;
    void startCountdown();
    bool          isCountingDown() const { return countdownLeft > 0; }
    unsigned long getCountdownLeft() const { return countdownLeft; }
    // 3, 2, 1 while counting down; 0 from GO on.
    int           getCountdownNumber() const;
    // The length of the next countdown frame; 0 after GO.
    unsigned long nextCountdownFrame() const;
    // One countdown frame (nextCountdownFrame()); the last one lets the
    // brakes go. Nothing after GO.
    void          countdownStep();
    // The whole countdown at once (headless races and replays).
    void          runCountdown();

    // What the player holds from now on (keys, a replay frame, a test):
    // handed to the behaviour of the player's car, which drives by it from
    // the next step.
    void setUserInput(const DriveInput& input);
    const DriveInput& getUserInput() const { return userInput; }
    // The behaviour the player's input drives from now on; addCar sets it
    // for a car driven by a UserCarBehavior. The behaviour belongs to its car.
    void setUserDriver(UserCarBehavior* driver);

    // The player's trigger, aimed along `aim` with the camera's
    // `orientation` (the projectile's): a shot leaves the player's car when
    // it has ammunition, its weapon is ready and the aim is within FIRE_CONE
    // of the car's forward axis, spread twice by SHOT_DEVIATION from the
    // race's generator. True when a shot left.
    bool fireUserShot(const Ogre::Vector3& aim, const Ogre::Quaternion& orientation);
    static constexpr float FIRE_CONE      = 0.7f;    // radians between aim and the car's forward axis
    static constexpr float SHOT_DEVIATION = 0.01f;   // radians, applied twice

    // A fingerprint of the race's state now (xxHash, 64 bits): every body's
    // position, orientation and velocities, in the physics world's order,
    // and every car's hit points, ammunition, gate mask and alive flag, in
    // the registry's order. The same seed and inputs give the same hashes,
    // frame by frame, within one build.
    std::uint64_t stateHash() const;

    // ---- what the race holds
    Ogre::SceneManager* getSceneManager() const { return sceneManager; }
    Physics*            getPhysics() const { return physics; }
    TrackData*          getTrack() const { return track.get(); }
    Car*                getUserCar() const { return userCar; }
    Car*                getAiCar() const { return aiCar; }
    // Every car of the race: the player's, then aiCar1 ... aiCarN.
    const std::vector<Car*>& getCars() const { return cars; }
    const RaceSetup&    getSetup() const { return setup; }
    // The circuit raced; null on the plain stage.
    const CircuitDescription* getCircuit() const { return hasCircuit ? &circuit : nullptr; }
    // The circuit's own resource group (its media folder), or empty when
    // its media are the game's general ones.
    const std::string&  getCircuitGroup() const { return circuitGroup; }
    RaceRandom&         getRandom() { return random; }
    std::uint64_t       getSeed() const { return random.getSeed(); }
    unsigned long       getFrameCount() const { return frameCount; }
    unsigned long long  getElapsedMs() const { return elapsedMs; }

    // Scene file of a selectable car ("car1" ... "car3"); empty for any other.
    static std::string carSceneFile(const std::string& name);
    static const char* const AI_CAR_SCENE;      // the computer's car

private:
    Ogre::SceneManager*                   sceneManager;  // "ST_GENERIC"; not owned
    Physics*                              physics;       // this race's physics world; owned
    std::unique_ptr<TrackData>            track;         // waypoints, pickup and gate places; owned
    std::unique_ptr<Ogre::DotSceneLoader> stageLoader;   // the plain stage's loader; owned, or null
    RaceRandom                            random;        // all of the race's randomness
    Car*                                  userCar;       // "userCar1" once set up; owned by the registry
    Car*                                  aiCar;         // "aiCar1" once set up (null with no opponent); owned by the registry
    std::vector<Car*>                     cars;          // the player's car, then the computer's; owned by the registry
    RaceSetup                             setup;         // the race this one is
    CircuitDescription                    circuit;       // the circuit raced, when hasCircuit
    bool                                  hasCircuit;    // a circuit, not the plain stage, is raced
    std::string                           circuitGroup;  // the circuit's own resource group; owned, or empty
    UserCarBehavior*                      userDriver;    // the player's car's behaviour; owned by that car
    DriveInput                            userInput;     // what the player holds
    unsigned long                         frameCount;    // frames stepped
    unsigned long long                    elapsedMs;     // race time stepped, milliseconds
    std::string                           carProblems;   // why cars added so far cannot race; empty when all can
    unsigned long                         countdownLeft; // milliseconds to GO; 0 once the race runs
    DriverRules                           driverRules;   // how setupRace makes its computer drivers
};
