/*
 * Shows a translucent copy of a car replaying a recorded GhostRun. create loads the car's scene
 * under a new root node, records where each wheel sits relative to the chassis, and swaps every
 * material for a transparent clone. update then moves the chassis to the run's pose for a given
 * time, carries the wheels along rigidly, and hides the car once the run is over. forget only
 * drops the pointers held here and destroys no scene nodes.
 */
#include "racescreen/ghostcar.h"

#include "core/log.h"
#include "core/names.h"
#include "scene/carloader.h"

#include <Ogre.h>

const char* const GhostCar::MATERIAL_SUFFIX = "/Ghost";

namespace
{
    const char* const GHOST_SPEAKER = "GhostCar";

    void collectEntities(Ogre::SceneNode* node, std::vector<Ogre::Entity*>& entities)
    {
        for (Ogre::MovableObject* object : node->getAttachedObjects())
            if (Ogre::Entity* entity = dynamic_cast<Ogre::Entity*>(object))
                entities.push_back(entity);
        for (Ogre::Node* child : node->getChildren())
            collectEntities(static_cast<Ogre::SceneNode*>(child), entities);
    }
}

// Clones each material once per name: later calls find the clone by name and reuse it. A missing
// source material falls back to the default material.
std::string GhostCar::ghostMaterial(const std::string& name, const std::string& group)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    const std::string ghostName = name + MATERIAL_SUFFIX;
    if (materials.resourceExists(ghostName, group))
        return ghostName;
    Ogre::MaterialPtr source = materials.getByName(name, group);
    if (!source)
        source = materials.getDefaultMaterial();
    Ogre::MaterialPtr ghost = source->clone(ghostName, true, group);
    ghost->setReceiveShadows(false);
    for (Ogre::Technique* technique : ghost->getTechniques())
        for (Ogre::Pass* pass : technique->getPasses())
        {
            // Blended over what is behind it, which it does not hide.
            pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
            pass->setDepthWriteEnabled(false);
            Ogre::ColourValue diffuse = pass->getDiffuse();
            // The diffuse alpha sets how see-through an untextured pass is.
            diffuse.a = ALPHA;
            pass->setDiffuse(diffuse);
            // A textured pass takes its alpha from the last layer: set there.
            const unsigned short layers = pass->getNumTextureUnitStates();
            if (layers > 0)
                pass->getTextureUnitState(layers - 1)
                    ->setAlphaOperation(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, ALPHA);
        }
    ghost->load();
    return ghostName;
}

bool GhostCar::create(Ogre::SceneManager* sceneManager, const std::string& sceneFile, GhostRun ghostRun)
{
    // Any earlier ghost's pointers are cleared first, so a failed load leaves nothing half set.
    forget();
    run = std::move(ghostRun);
    root = sceneManager->getRootSceneNode()->createChildSceneNode();
    Ogre::CarLoader loader;
    loader.parseDotScene(this, 0, sceneFile, Names::CAR_GROUP, sceneManager, root, "");
    // chassis stays null if the scene file gives none, and then no ghost is made.
    if (!chassis)
    {
        Log::line(GHOST_SPEAKER, "no ghost: " + sceneFile + " gives no chassis");
        // The root node is destroyed here because forget does not destroy it.
        sceneManager->destroySceneNode(root);
        forget();
        return false;
    }
    // Where each wheel sits on the chassis as the file places them; the
    // ghost keeps them there (they do not turn or steer).
    const Ogre::Quaternion chassisTurn = chassis->_getDerivedOrientation().Inverse();
    for (size_t i = 0; i < wheels.size(); ++i)
        if (wheels[i])
        {
            // Offsets are turned into the chassis's own frame, so update can rotate them back by
            // any pose.
            wheelPlaces[i].position = chassisTurn * (wheels[i]->_getDerivedPosition() - chassis->_getDerivedPosition());
            wheelPlaces[i].orientation = chassisTurn * wheels[i]->_getDerivedOrientation();
        }
    collectEntities(root, entities);
    for (Ogre::Entity* entity : entities)
    {
        entity->setCastShadows(false);
        for (size_t i = 0; i < entity->getNumSubEntities(); ++i)
        {
            Ogre::SubEntity* part = entity->getSubEntity(i);
            const Ogre::MaterialPtr& material = part->getMaterial();
            // Sub-entities already on a ghost material are skipped, so no ghost is ever cloned
            // from another ghost.
            if (material && material->getName().size() >= std::string(MATERIAL_SUFFIX).size() &&
                material->getName().compare(material->getName().size() - std::string(MATERIAL_SUFFIX).size(),
                                            std::string::npos, MATERIAL_SUFFIX) == 0)
                continue;
            // A sub-entity with no material gets a ghost of BaseWhite in the car group.
            const std::string group = material ? material->getGroup() : Names::CAR_GROUP;
            part->setMaterialName(ghostMaterial(material ? material->getName() : std::string("BaseWhite"), group),
                                  group);
        }
    }
    // visible is set first, so update's setVisible(true) does nothing; update(0.0) places the car
    // at the start of the run.
    visible = true;
    update(0.0);
    Log::line(GHOST_SPEAKER, "a ghost drives " + run.car + "'s best run on " + run.circuit + ": " +
                                 std::to_string(run.laps) + (run.laps == 1 ? " lap in " : " laps in ") +
                                 Ogre::StringConverter::toString(run.raceTime, 2, 0, ' ', std::ios::fixed) + " s");
    return true;
}

void GhostCar::setWheelNode(int index, Ogre::SceneNode* wheel)
{
    // Indices outside the wheel array are ignored.
    if (index >= 0 && index < static_cast<int>(wheels.size()))
        wheels[static_cast<size_t>(index)] = wheel;
}

void GhostCar::update(double seconds)
{
    if (!chassis)
        return;
    // Past the run's end the car is hidden, not left standing at its last pose.
    if (run.isOver(seconds))
    {
        setVisible(false);
        return;
    }
    setVisible(true);
    const GhostRun::Pose pose = run.poseAt(seconds);
    chassis->_setDerivedPosition(pose.position);
    chassis->_setDerivedOrientation(pose.orientation);
    for (size_t i = 0; i < wheels.size(); ++i)
        if (wheels[i])
        {
            // Each wheel follows the chassis rigidly: its stored offset is rotated by the pose and
            // added to the pose position.
            wheels[i]->_setDerivedPosition(pose.position + pose.orientation * wheelPlaces[i].position);
            wheels[i]->_setDerivedOrientation(pose.orientation * wheelPlaces[i].orientation);
        }
}

void GhostCar::setVisible(bool shown)
{
    // Skips the call when nothing would change or no car is loaded.
    if (shown == visible || !root)
        return;
    root->setVisible(shown);
    visible = shown;
}

void GhostCar::forget()
{
    root = nullptr;
    chassis = nullptr;
    wheels.fill(nullptr);
    entities.clear();
    visible = false;
}
