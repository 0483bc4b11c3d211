/*
 * Builds and runs one race. setupRace loads the circuit or the test stage, places the player's car
 * and the opponents on the grid and gives them their drivers. step advances physics and then the
 * object registry, while the countdown holds the cars' wheels and runs physics alone. The world
 * owns the track, the stage loader and a seeded random source; on destruction it tears down the
 * controllers, the registry, physics, the scene and the circuit's resource group. Grid order and
 * driver profiles come from the seed, and stateHash digests rigid bodies and car states so that
 * runs from the same seed can be compared.
 */
#include "race/raceworld.h"

#include "core/log.h"
#include "core/names.h"
#include "physics/collisiongroups.h"
#include "physics/physics.h"
#include "race/aicarbehavior.h"
#include "race/bulletcontroller.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/carroster.h"
#include "race/circuitcatalog.h"
#include "race/objectmanager.h"
#include "race/trackdata.h"
#include "race/tuning.h"
#include "race/usercarbehavior.h"
#include "scene/carloader.h"
#include "scene/dotsceneloader.h"

#include "physics/dynamicsworld.h"

#include <algorithm>
#include <limits>

#include <Ogre.h>
#include <btBulletDynamicsCommon.h>
#include <xxhash.h>

namespace
{
    const char* const WORLD_SPEAKER   = "RaceWorld";
    const char* const WORLD_FLOOR_MESH = "FloorPlane";
}

const char* const RaceWorld::AI_CAR_SCENE    = CarRoster::computer().sceneFile;

RaceWorld::RaceWorld(Ogre::SceneManager* sceneManager, std::uint64_t seed)
    : sceneManager(sceneManager), physics(Physics::getSingletonPtr()), track(new TrackData()),
      random(seed), userCar(nullptr), aiCar(nullptr), hasCircuit(false), userDriver(nullptr), frameCount(0), elapsedMs(0), carProblems(), countdownLeft(0)
{
    // Physics must hold a world before any body is added, and the registry is created here so cars
    // can be registered with it.
    physics->initWorld(sceneManager);
    ObjectManager::getSingletonPtr();
}

RaceWorld::~RaceWorld()
{
    // Teardown goes in order: controllers and the registry, then the track, the stage loader and
    // physics, then the scene, and the circuit's resource group last.
    delete CarController::peekSingletonPtr();
    delete BulletController::peekSingletonPtr();
    delete ObjectManager::peekSingletonPtr();
    // Only the pointers are dropped here; the cars were given to the registry in addCar.
    userCar = nullptr;
    aiCar = nullptr;
    cars.clear();
    userDriver = nullptr;
    track.reset();
    stageLoader.reset();
    delete physics;
    physics = nullptr;
    sceneManager->clearScene();
    // The circuit's meshes and materials go with its group, once nothing of
    // the scene uses them.
    if (!circuitGroup.empty())
    {
        Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(circuitGroup);
        Log::line(WORLD_SPEAKER, "destroyed the resource group " + circuitGroup);
    }
}

std::string RaceWorld::carSceneFile(const std::string& name)
{
    const CarRosterEntry* car = CarRoster::find(name);
    // An unknown name gives an empty scene file.
    return car ? car->sceneFile : "";
}

void RaceWorld::setupRace(unsigned char stage, const std::string& userSceneFile,
                          ICarBehavior* userBehavior, ICarBehavior* aiBehavior)
{
    // Races the default RaceSetup.
    setupRace(stage, RaceSetup(), userSceneFile, userBehavior, aiBehavior);
}

Ogre::Vector3 RaceWorld::gridPlace(int slot)
{
    // Rows ROW_GAP apart, the right-hand column (the centre line's) a car
    // length behind the left one.
    const float ROW_GAP = 7.0f, STAGGER = 2.0f, LEFT = 3.0f, RIGHT = 0.0f, FRONT = -2.0f;
    const int row = slot / 2;
    const bool right = slot % 2 == 1;
    return Ogre::Vector3(FRONT + row * ROW_GAP + (right ? STAGGER : 0.0f), 2.0f, right ? RIGHT : LEFT);
}

DriverProfile RaceWorld::driverFor(const RaceSetup& setup, const DriverRules& rules, std::uint64_t seed,
                                   int number)
{
    // The player's stand-in drives as the game's own driver would.
    const RaceSetup::Difficulty level = number == 0 ? RaceSetup::NORMAL : setup.difficulty;
    DriverProfile profile = DriverProfile::forLevel(level, rules.headless);
    if (rules.peaceful)
        profile.aggressive = false;
    // At Normal difficulty outside headless runs, every opponent keeps the level's unvaried
    // profile; otherwise each profile is varied by the seed and the car's number.
    if (rules.headless || level != RaceSetup::NORMAL)
        profile = profile.varied(seed, number).inField();
    return profile;
}

std::vector<int> RaceWorld::gridOrder(const RaceSetup& setup, const DriverRules& rules, std::uint64_t seed)
{
    std::vector<int> slots;
    for (int slot = 0; slot < setup.opponents; ++slot)
        slots.push_back(slot);
    // A Normal race outside headless runs keeps the slots in opponent order.
    if (!rules.headless && setup.difficulty == RaceSetup::NORMAL)
        return slots;
    // Fisher-Yates with draws of the seed alone: the race's generator is
    // left for the race.
    for (int i = setup.opponents - 1; i > 0; --i)
    {
        const std::uint64_t key[2] = { 0x67726964u, static_cast<std::uint64_t>(i) };   // "grid"
        // Each i hashes its own key with the seed, so the same seed always gives the same grid,
        // and the modulo keeps j within 0 to i as Fisher-Yates needs.
        const int j = static_cast<int>(XXH3_64bits_withSeed(key, sizeof(key), seed) % static_cast<std::uint64_t>(i + 1));
        std::swap(slots[i], slots[j]);
    }
    return slots;
}

std::string RaceWorld::opponentSceneFile(int number)
{
    // Opponent 2 onward take the player cars' scenes in turn, up to PLAYER_CAR_COUNT of them;
    // number 1 and any beyond the roster use the computer car.
    if (number >= 2 && number < 2 + CarRoster::PLAYER_CAR_COUNT)
        return CarRoster::player(number - 2).sceneFile;
    return AI_CAR_SCENE;
}

void RaceWorld::setupRace(unsigned char stage, const RaceSetup& wanted, const std::string& userSceneFile,
                          ICarBehavior* userBehavior, ICarBehavior* aiBehavior)
{
    // Both behaviours are owned from here on, so an exception before they are handed to cars
    // deletes them.
    std::unique_ptr<ICarBehavior> userDriver(userBehavior);
    std::unique_ptr<ICarBehavior> aiDriver(aiBehavior);
    setup = wanted;
    const std::string setupProblem = setup.problem();
    // A bad setup is logged and replaced by the default one instead of failing the race.
    if (!setupProblem.empty())
    {
        Log::line(WORLD_SPEAKER, "cannot race " + setupProblem + "; racing " + RaceSetup().describe());
        setup = RaceSetup();
    }

    // Loaded now so that the first shot does not stall on the mesh.
    if (!sceneManager->hasEntity("Bullet1"))
        sceneManager->createEntity("Bullet1", "BULLET.mesh");

    // Stage 0 is the test stage built from Track2.scene; any other stage races the setup's
    // circuit.
    if (stage == 0)
        addStageZero();
    else
        addCircuit(*CircuitCatalog::game().find(setup.circuit));
    // A track that cannot be raced is logged and throws Unraceable before any car is added.
    const std::string problem = track->raceProblem(stage != 0);
    if (!problem.empty())
    {
        Log::line(WORLD_SPEAKER, "the race cannot start: " + problem);
        throw Unraceable(problem);
    }

    // The player's car first, then the opponents by number: the registry's
    // order, which the state hash follows.
    const int opponents = setup.opponents;
    const std::vector<int> slots = gridOrder(setup, driverRules, getSeed());
    if (AICarBehavior* stand = dynamic_cast<AICarBehavior*>(userDriver.get()))
        stand->setProfile(driverFor(setup, driverRules, getSeed(), 0));
    // The player starts in slot `opponents`, behind every opponent. With no opponents, or on stage
    // 0, the player starts at the origin, raised to the road by onStart.
    userCar = addCar("userCar1", userDriver.release(), userSceneFile,
                     stage == 0 || opponents == 0 ? onStart(Ogre::Vector3(0, 2, 0)) : onStart(gridPlace(opponents)));
    cars.assign(1, userCar);
    aiCar = nullptr;
    for (int number = 1; number <= opponents; ++number)
    {
        // Number 1 takes the AI behaviour passed in and later numbers get a new AICarBehavior;
        // only AICarBehavior drivers are given a profile.
        ICarBehavior* driver = number == 1 ? aiDriver.release() : new AICarBehavior();
        if (AICarBehavior* computer = dynamic_cast<AICarBehavior*>(driver))
            computer->setProfile(driverFor(setup, driverRules, getSeed(), number));
        const std::string name = "aiCar" + std::to_string(number);
        Car* car = stage == 0
            ? addCar(name, driver, opponentSceneFile(number), Ogre::Vector3(-3, 2, 4.0f * (number - 1)), false)
            : addCar(name, driver, opponentSceneFile(number), onStart(gridPlace(slots[number - 1])));
        if (number == 1)
            aiCar = car;
        cars.push_back(car);
    }
    for (Car* car : cars)
        car->setLapCount(setup.laps);
    // Cars with bad scenes are still built and registered. Their problems, joined with "; ", abort
    // the race only after all cars exist.
    if (!carProblems.empty())
        throw Unraceable(carProblems);
}

void RaceWorld::addTrack3()
{
    addCircuit(*CircuitCatalog::game().find(RaceSetup::DEFAULT_CIRCUIT));
}

void RaceWorld::addCircuit(const CircuitDescription& raced)
{
    circuit = raced;
    hasCircuit = true;
    // A circuit with media of its own loads them now, into a group of its
    // own that goes with the race.
    const std::string folder = CircuitCatalog::game().mediaFolder(circuit);
    if (!folder.empty())
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        circuitGroup = circuit.mediaGroup();
        // An existing group of that name is destroyed and rebuilt, so the circuit's files are read
        // afresh.
        if (groups.resourceGroupExists(circuitGroup))
            groups.destroyResourceGroup(circuitGroup);
        groups.createResourceGroup(circuitGroup, false);
        groups.addResourceLocation(folder, "FileSystem", circuitGroup, false);
        groups.initialiseResourceGroup(circuitGroup);
        Log::line(WORLD_SPEAKER, "loaded the resource group " + circuitGroup + " from " + folder);
    }

    Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode(Names::TRACK_NODE);
    // Without media of its own, the mesh is found the default way; with media, it is loaded
    // explicitly from the circuit's group.
    Ogre::Entity* entity = circuitGroup.empty()
        ? sceneManager->createEntity(circuit.meshFile())
        : sceneManager->createEntity(Ogre::MeshManager::getSingleton().load(circuit.meshFile(), circuitGroup));
    entity->setCastShadows(true);
    node->attachObject(entity);
    // The road is sunk 0.1 below its parent.
    node->translate(0, -0.1f, 0, Ogre::Node::TS_PARENT);
    // On a level circuit the cars drive on the floor just above the road;
    // where the road climbs, on the circuit's own mesh, whose triangles the
    // wheels must roll across as if the road were one surface.
    const int shape = circuit.isLevel() ? Physics::SHAPE_TRIMESH : Physics::SHAPE_SMOOTH_TRIMESH;
    physics->addStaticBody(node, shape, CollisionGroups::STAGE.group, CollisionGroups::STAGE.mask, true);
    addFloor();
    // Waypoints, pickups and gates all come from files named by the circuit, and the corner grip
    // is set after them.
    track->loadAll(circuit.trackFile(), circuit.pickupFile(), circuit.gateFile());
    track->setCornerGrip(circuit.cornerGrip);
}

Ogre::Vector3 RaceWorld::onStart(const Ogre::Vector3& place) const
{
    Ogre::Vector3 onRoad = place;
    const int count = hasCircuit ? track->getWaypointCount() : 0;
    // Without a circuit, or with fewer than two waypoints, the place is used as given.
    if (count < 2)
        return onRoad;
    // The road's height under the place: that of the nearest point of the
    // waypoint line, measured across the ground.
    const Ogre::Vector3 start = track->getWaypoint(0);
    // Places are relative to the first waypoint: the ground point looked up is the start plus the
    // place's x and z.
    const Ogre::Vector2 at(start.x + place.x, start.z + place.z);
    float nearest = std::numeric_limits<float>::max(), height = start.y;
    for (int i = 0; i < count; ++i)
    {
        // The (i + 1) % count leg closes the loop from the last waypoint back to the first.
        const Ogre::Vector3 a = track->getWaypoint(i), b = track->getWaypoint((i + 1) % count);
        const Ogre::Vector2 a2(a.x, a.z), leg(b.x - a.x, b.z - a.z);
        const float length2 = leg.squaredLength();
        // t projects the point onto the leg and saturate clamps it to [0, 1]; a zero-length leg
        // uses its start.
        const float t = length2 > 0.0f ? Ogre::Math::saturate((at - a2).dotProduct(leg) / length2) : 0.0f;
        const float distance = (a2 + leg * t - at).squaredLength();
        if (distance < nearest)
        {
            nearest = distance;
            // The height is interpolated along the leg: t = 0.25 between heights 2 and 6 gives 3.
            height = a.y + (b.y - a.y) * t;
        }
    }
    // Only the offset from the start's height is added, so a road point 1.5 above the first
    // waypoint raises the place by 1.5.
    onRoad.y += height - start.y;
    return onRoad;
}

void RaceWorld::addStageZero()
{
    stageLoader.reset(new Ogre::DotSceneLoader());
    stageLoader->parseDotScene(true, "Track2.scene", Names::STAGE_GROUP, sceneManager, nullptr, "");
    addFloor(50, Ogre::Vector3(0, -0.5f, 0));
    track->loadTrack("Track2.track");
}

void RaceWorld::addFloor(Ogre::Real tiling, const Ogre::Vector3& position)
{
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    // The floor mesh is made once and reused, so the tiling of the first call holds for every
    // later floor.
    if (!meshes.resourceExists(WORLD_FLOOR_MESH, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME))
        meshes.createPlane(WORLD_FLOOR_MESH, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME,
                           Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 10000, 10000, 1, 1, true, 1,
                           tiling, tiling, Ogre::Vector3::UNIT_Z);
    Ogre::SceneNode* floorNode = sceneManager->getRootSceneNode()->createChildSceneNode("floor");
    Ogre::Entity* floor = sceneManager->createEntity("floor", WORLD_FLOOR_MESH);
    // The floor is invisible; it exists only as a static physics body to drive on.
    floor->setVisible(false);
    floorNode->attachObject(floor);
    floorNode->setPosition(position);
    physics->addStaticBody(floorNode, Physics::SHAPE_TRIMESH, CollisionGroups::STAGE.group, CollisionGroups::STAGE.mask, true);
}

Car* RaceWorld::addCar(const std::string& name, ICarBehavior* behavior, const std::string& sceneFile,
                       const Ogre::Vector3& position, bool yaw)
{
    Car* car = new Car(name);
    // A car whose scene is on the roster uses that entry's properties file.
    if (const CarRosterEntry* entry = CarRoster::findByScene(sceneFile))
        car->setOwnPropertiesFile(entry->propertiesFile);
    car->init(sceneManager, track.get(), behavior);
    // The user driver is handed the stored input at once, so input set before the car existed
    // still applies.
    if (UserCarBehavior* driver = dynamic_cast<UserCarBehavior*>(behavior))
        setUserDriver(driver);
    Ogre::CarLoader loader;
    loader.parseDotScene(car, 0, sceneFile, Names::CAR_GROUP, sceneManager, car->getSuperNode(), "");
    // A car with a problem is neither yawed nor given to the controller, but it is still
    // registered and returned.
    const std::string problem = carProblem(loader, car->getChassisNode(), sceneFile);
    if (problem.empty())
    {
        if (yaw)
            car->getChassisNode()->yaw(Ogre::Degree(-90), Ogre::Node::TS_WORLD);
        CarController::getSingletonPtr()->add(car, position);
    }
    else
    {
        Log::line(WORLD_SPEAKER, name + " cannot race: " + problem);
        carProblems += (carProblems.empty() ? "" : "; ") + problem;
    }
    ObjectManager::getSingletonPtr()->add(car);
    return car;
}

std::string RaceWorld::carProblem(const Ogre::CarLoader& loader, const Ogre::SceneNode* chassis,
                                  const std::string& sceneFile)
{
    const std::vector<std::string>& damaged = loader.getDamagedMeshes();
    if (!damaged.empty())
    {
        std::string names;
        for (const std::string& mesh : damaged)
            names += (names.empty() ? "" : ", ") + mesh;
        // Damaged meshes a and b in x.scene give "x.scene: a, b are damaged (no usable bounds)".
        return sceneFile + ": " + names + (damaged.size() == 1 ? " is" : " are") + " damaged (no usable bounds)";
    }
    if (!chassis)
        return sceneFile + ": gives no chassis";
    return std::string();
}

void RaceWorld::setUserDriver(UserCarBehavior* driver)
{
    userDriver = driver;
    // Null clears the driver; a driver set later is handed the stored input.
    if (userDriver)
        userDriver->setInput(userInput);
}

void RaceWorld::setUserInput(const DriveInput& input)
{
    // The input is stored so a driver set later starts with it.
    userInput = input;
    if (userDriver)
        userDriver->setInput(input);
}

// The order is the contract every world object relies on: physics first,
// so contact records reach the objects between substeps; then the registry,
// whose cars run their behaviours and whose finished objects are deleted.
void RaceWorld::step(unsigned long ms)
{
    physics->stepSimulation(ms);
    ObjectManager::getSingletonPtr()->update(ms);
    // The frame count and elapsed time grow only with full steps; countdown frames leave them
    // unchanged.
    ++frameCount;
    elapsedMs += ms;
}

bool RaceWorld::fireUserShot(const Ogre::Vector3& aim, const Ogre::Quaternion& orientation)
{
    Ogre::SceneNode* chassis = userCar ? userCar->getChassisNode() : nullptr;
    // No chassis, no ammo or a false canFire refuses the shot without changing anything.
    if (!chassis || userCar->getAmmo() < 1 || !userCar->canFire())
        return false;

    // The chassis's local +Z as a world direction: the world point one unit ahead minus the
    // chassis's world position.
    const Ogre::Vector3 forward = chassis->convertLocalToWorldPosition(Ogre::Vector3(0, 0, 1)) -
                                  chassis->_getDerivedPosition();
    // Aims more than FIRE_CONE radians off the car's heading are refused.
    if (forward.angleBetween(aim) > Ogre::Radian(FIRE_CONE))
        return false;

    // The muzzle sits at a fixed offset in the chassis's frame.
    const Ogre::Vector3 muzzle = chassis->convertLocalToWorldPosition(Ogre::Vector3(1.5f, 1, 0.75f));
    Ogre::Vector3 direction = aim.normalisedCopy();
    // Each deviation tilts by SHOT_DEVIATION toward a random side, so the two together spread the
    // shot from 0 up to twice that. The draws come from the race's seeded generator, so the same
    // seed gives the same shots.
    direction = random.deviate(direction, Ogre::Radian(SHOT_DEVIATION));
    direction = random.deviate(direction, Ogre::Radian(SHOT_DEVIATION));
    ObjectManager::fireBullet(muzzle, direction, Tuning::get(Tuning::SHOT_SPEED), orientation, userCar);
    userCar->markFired(true);
    return true;
}

void RaceWorld::startCountdown()
{
    // Every car's wheels are held until the countdown runs out.
    countdownLeft = COUNTDOWN_MS;
    CarController* controller = CarController::getSingletonPtr();
    for (Car* car : cars)
        controller->holdWheels(car, true);
}

int RaceWorld::getCountdownNumber() const
{
    // Rounds up to whole seconds: 2500 ms left shows 3, 1 ms shows 1 and 0 shows 0.
    return static_cast<int>((countdownLeft + 999) / 1000);
}

unsigned long RaceWorld::nextCountdownFrame() const
{
    // The last frame is shorter when the countdown is not a whole number of frames.
    return std::min(countdownLeft, FRAME_MS);
}

void RaceWorld::countdownStep()
{
    const unsigned long ms = nextCountdownFrame();
    if (ms == 0)
        return;
    // Only physics steps during the countdown; the registry, and with it the behaviours, waits.
    physics->stepSimulation(ms);
    countdownLeft -= ms;
    if (countdownLeft == 0)
    {
        CarController* controller = CarController::getSingletonPtr();
        for (Car* car : cars)
            controller->holdWheels(car, false);
    }
}

void RaceWorld::runCountdown()
{
    while (isCountingDown())
        countdownStep();
}

void RaceWorld::run(float seconds)
{
    // Rounded to the nearest whole frame: with 20 ms frames, 0.25 s is 12.5 frames and becomes 13
    // steps.
    const int frames = static_cast<int>(seconds * 1000.0f / FRAME_MS + 0.5f);
    for (int i = 0; i < frames; ++i)
        step();
}

namespace
{
    // Feeds the hash with a value's bytes; floats go in as they are, so any
    // difference at all shows.
    template <typename T>
    void feed(XXH3_state_t* state, const T& value)
    {
        XXH3_64bits_update(state, &value, sizeof(value));
    }

    void feedVector(XXH3_state_t* state, const btVector3& v)
    {
        const btScalar xyz[3] = { v.x(), v.y(), v.z() };
        XXH3_64bits_update(state, xyz, sizeof(xyz));
    }
}

std::uint64_t RaceWorld::stateHash() const
{
    XXH3_state_t* state = XXH3_createState();
    XXH3_64bits_reset(state);

    if (DynamicsWorld* dynamics = physics->getDynamicsWorld())
    {
        // Bodies are hashed in the order of the dynamics world's object array, so only worlds
        // built in the same order give the same hash.
        const btCollisionObjectArray& objects = dynamics->getBulletWorld()->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
        {
            const btRigidBody* body = btRigidBody::upcast(objects[i]);
            // Collision objects that are not rigid bodies are skipped.
            if (!body)
                continue;
            const btTransform& transform = body->getWorldTransform();
            feedVector(state, transform.getOrigin());
            // The rotation goes in as its x, y, z and w components, followed by the linear and
            // angular velocities.
            const btQuaternion q = transform.getRotation();
            const btScalar rotation[4] = { q.x(), q.y(), q.z(), q.w() };
            XXH3_64bits_update(state, rotation, sizeof(rotation));
            feedVector(state, body->getLinearVelocity());
            feedVector(state, body->getAngularVelocity());
        }
    }

    // Cars go in in registry order; any other object in the registry is left out of the hash.
    if (ObjectManager* registry = ObjectManager::peekSingletonPtr())
        for (Object* object : registry->getObjects())
            if (const Car* car = dynamic_cast<const Car*>(object))
            {
                feed(state, car->getHitPoints());
                feed(state, car->getAmmo());
                feed(state, car->getCheckpointMask());
                // The alive flag goes in as one byte, so the hash does not depend on the size of
                // bool.
                const unsigned char alive = car->isAlive() ? 1 : 0;
                feed(state, alive);
            }

    const std::uint64_t hash = XXH3_64bits_digest(state);
    // The state is freed before returning, and the digest covers only what was fed since the
    // reset.
    XXH3_freeState(state);
    return hash;
}
