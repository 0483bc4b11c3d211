// GhostCar: a ghost in the race, the player's best run of the circuit and
// car (a GhostRun) driven again. It is only something to see: the car's
// model from its car file with every material made translucent (ALPHA),
// casting no shadow, moved to the run's pose at each moment of race time.
// It has no physics body, so it hits nothing, is hit by nothing and takes
// no gate or pickup; the race's simulation does not know it. After the
// run's finish it is hidden.
//
// Ownership, create() to forget(): the ghost owns its run; the scene
// manager owns its nodes and entities (the race's world clears the scene
// when the race goes, after which forget() drops the pointers) and the
// material manager the translucent materials, made once and shared by
// every ghost of a car.
#pragma once

#include "race/ghostrun.h"
#include "scene/carparts.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace Ogre
{
    class SceneManager;
    class SceneNode;
    class Entity;
}

class GhostCar : public CarParts
{
public:
    static constexpr float ALPHA = 0.35f;        // the ghost's opacity
    static const char* const MATERIAL_SUFFIX;    // "/Ghost": added to each material's name

    GhostCar() = default;
    GhostCar(const GhostCar&) = delete;
    GhostCar& operator=(const GhostCar&) = delete;

    // The ghost of `run` in `sceneManager`, the car's model from
    // `sceneFile` (a car file of the car group); it stands at the run's
    // start. False (logged) when the file gives no chassis: then there is
    // no ghost.
    bool create(Ogre::SceneManager* sceneManager, const std::string& sceneFile, GhostRun run);
    // The ghost where its run was `seconds` after GO; hidden after the run's finish.
    void update(double seconds);
    // The scene has been cleared: the nodes are gone.
    void forget();

    bool                    exists() const { return chassis != nullptr; }
    bool                    isVisible() const { return visible; }
    Ogre::SceneNode*        getChassisNode() const { return chassis; }
    const GhostRun&         getRun() const { return run; }
    // Every entity of the ghost's model.
    const std::vector<Ogre::Entity*>& getEntities() const { return entities; }

    // The translucent twin of material `name` (made on first use).
    static std::string ghostMaterial(const std::string& name, const std::string& group);

    // CarParts: what the car loader tells of the model.
    void setChassisNode(Ogre::SceneNode* node) override { chassis = node; }
    void setWheelNode(int index, Ogre::SceneNode* wheel) override;
    void setWheelOffset(int, Ogre::Vector3) override {}

private:
    void setVisible(bool shown);

    GhostRun                   run;                    // the run it drives
    Ogre::SceneNode*           root = nullptr;         // the model's own node; owned by the scene manager
    Ogre::SceneNode*           chassis = nullptr;      // the chassis; owned by the scene manager
    std::array<Ogre::SceneNode*, 4> wheels{};          // the wheels; owned by the scene manager
    std::array<GhostRun::Pose, 4>   wheelPlaces{};     // each wheel relative to the chassis, as the file has it
    std::vector<Ogre::Entity*> entities;               // every entity of the model; owned by the scene manager
    bool                       visible = false;
};
