#include "scene/carloader.h"


#include <OgreEntity.h>
#include <cassert>

namespace Ogre
{

CarLoader::CarLoader()
    : mCar(nullptr)
    , mStaticPhysics(false)
    , mChassis(nullptr)
{
}

CarLoader::~CarLoader()
{
}

void CarLoader::parseDotScene(CarParts* car, int ignoredFlag, const String& sceneName, const String& groupName,
                              SceneManager* sceneManager, SceneNode* attachNode,
                              const String& prependNode)
{
    assert(car && "a car file is loaded for an existing car");
    mCar     = car;
    mChassis = nullptr;
    mPendingWheels.clear();

    // Clear the per-parse state however the parse ends: a duplicate light
    // or camera name leaves it by exception.
    struct Reset
    {
        CarLoader& loader;
        ~Reset()
        {
            loader.mCar     = nullptr;
            loader.mChassis = nullptr;
            loader.mPendingWheels.clear();
        }
    } reset{*this};

    readScene(sceneName, groupName, sceneManager, attachNode, prependNode);

    // A file without a chassis: measure the waiting wheels from the origin
    // of the car's node, which is where a chassis would sit by default.
    placePendingWheels(Vector3::ZERO);
}

SceneNode* CarLoader::createNode(SceneNode* parent, const String& /*fullName*/)
{
    // Several cars share a file, so no node of it may carry a name.
    return parent->createChildSceneNode(Vector3::ZERO, Quaternion::IDENTITY);
}

Entity* CarLoader::createEntity(const String& /*name*/, const String& meshFile)
{
    return mSceneMgr->createEntity(meshFile);
}

void CarLoader::assignEntity(const String& name, SceneNode* node)
{
    auto has = [&name](const char* part) { return name.find(part) != String::npos; };

    if (!has("Wheel"))
    {
        if (has("body"))
        {
            mCar->setChassisNode(node);
            mChassis = node;
            placePendingWheels(node->getPosition());
        }
        return;
    }

    int index;
    if (has("Left"))
        index = has("front") ? 0 : 2;
    else if (has("Right"))
        index = has("front") ? 1 : 3;
    else
        return;

    mCar->setWheelNode(index, node);
    if (mChassis)
    {
        mCar->setWheelOffset(index, node->getPosition() - mChassis->getPosition());
    }
    else
    {
        log("Wheel '" + name + "' comes before the chassis; its offset is set once the chassis is known");
        mPendingWheels.emplace_back(index, node);
    }
}

void CarLoader::placePendingWheels(const Vector3& chassisPosition)
{
    for (const auto& wheel : mPendingWheels)
        mCar->setWheelOffset(wheel.first, wheel.second->getPosition() - chassisPosition);
    mPendingWheels.clear();
}

} // namespace Ogre
