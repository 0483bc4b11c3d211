#include "race/objectmanager.h"

#include <algorithm>

#include "race/bullet.h"
#include "race/bulletcontroller.h"
#include "race/car.h"
#include "race/object.h"

ObjectManager::ObjectManager()
{
}

ObjectManager::~ObjectManager()
{
    // Objects unbind themselves as they go; walk a copy so that nothing an
    // object's destructor does can disturb the walk.
    std::vector<Object*> doomed;
    doomed.swap(objects);
    for (Object* object : doomed)
        delete object;
    objects.clear();
    nodeMap.clear();
}

void ObjectManager::add(Object* object)
{
    assert(object);
    objects.push_back(object);
    nodeMap[object->node] = object;
    // A car's wheels are bound only once the car takes part in the race, so
    // a car that never does (the selection preview) is never found.
    if (Car* car = dynamic_cast<Car*>(object))
    {
        for (int i = 0; i < Car::WHEEL_COUNT; ++i)
            if (car->getWheelNode(i))
                nodeMap[car->getWheelNode(i)] = car;
    }
}

void ObjectManager::bindNode(Ogre::SceneNode* node, Object* object)
{
    nodeMap[node] = object;
}

void ObjectManager::unbind(Object* object)
{
    for (auto it = nodeMap.begin(); it != nodeMap.end();)
    {
        if (it->second == object)
            it = nodeMap.erase(it);
        else
            ++it;
    }
}

Object* ObjectManager::find(Ogre::SceneNode* node) const
{
    auto it = nodeMap.find(node);
    return it == nodeMap.end() ? nullptr : it->second;
}

bool ObjectManager::contains(const Object* object) const
{
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

void ObjectManager::update(unsigned long elapsedMs)
{
    // The size is read again at every step: a projectile fired from inside
    // an update is appended and updated in the same walk.
    std::vector<Ogre::SceneNode*> finished;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        Object* object = objects[i];
        if (object->active)
            object->update(elapsedMs);
        else
            finished.push_back(object->node);
    }
    for (Ogre::SceneNode* node : finished)
        removeNode(node);
}

void ObjectManager::removeNode(Ogre::SceneNode* node)
{
    auto it = nodeMap.find(node);
    if (it == nodeMap.end())
        return;
    Object* object = it->second;
    auto pos = std::find(objects.begin(), objects.end(), object);
    if (pos != objects.end())
        objects.erase(pos);
    nodeMap.erase(it);
    delete object;   // its destructor unbinds any other node still mapped to it
}

void ObjectManager::fireBullet(const Ogre::Vector3& position, const Ogre::Vector3& direction,
                               float speed, const Ogre::Quaternion& orientation, Car* shooter)
{
    Bullet* bullet = new Bullet();
    bullet->setOwner(shooter);
    getSingletonPtr()->add(bullet);
    BulletController* controller = BulletController::getSingletonPtr();
    controller->add(bullet, position, orientation);
    controller->shoot(bullet, direction, speed);
}
