// ObjectManager: the race's registry of world objects. Owns every registered
// object, updates them once per frame, maps scene nodes back to objects
// (a car's chassis and its four wheel nodes) and deletes the objects that
// went inactive. A lazy singleton: destroyed at the end of every race, so the
// next race's getSingletonPtr() starts with an empty registry.
#pragma once

#include "core/singleton.h"

#include <map>
#include <vector>

#include <OgreQuaternion.h>
#include <OgreVector.h>

class Object;
class Car;
namespace Ogre { class SceneNode; }

class ObjectManager : public Singleton<ObjectManager>
{
public:
    // Spawns one projectile at `position` flying along `direction` at `speed`
    // and registers it; `shooter` is told about the hits.
    static void fireBullet(const Ogre::Vector3& position, const Ogre::Vector3& direction,
                           float speed, const Ogre::Quaternion& orientation, Car* shooter);

    ~ObjectManager();

    void    add(Object* object);
    void    bindNode(Ogre::SceneNode* node, Object* object);
    // Forgets every node mapped to the object (it is being destroyed).
    void    unbind(Object* object);
    Object* find(Ogre::SceneNode* node) const;
    bool    contains(const Object* object) const;
    void    update(unsigned long elapsedMs);
    void    removeNode(Ogre::SceneNode* node);

    const std::vector<Object*>& getObjects() const { return objects; }

private:
    ObjectManager();
    friend class Singleton<ObjectManager>;
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    std::vector<Object*>                objects;  // registered objects in registration order; owned
    std::map<Ogre::SceneNode*, Object*> nodeMap;  // node -> object (object nodes and car wheels)
};
