// ---------------------------------------------------------------------------
// CarLoader: builds one car's scene file under the car's own scene node and
// tells the car (its CarParts) which node is its chassis, which nodes are its four wheels
// and where each wheel sits relative to the chassis. It makes no physics
// bodies: the car controller builds them from these nodes afterwards.
//
// Every node is unnamed and every entity gets an engine-generated name, so
// the same file can be loaded for several cars into one scene manager.
// Created by its user for one or more parses; owns nothing it builds and
// keeps no reference to the car after parseDotScene returns.
// ---------------------------------------------------------------------------
#pragma once

#include "scene/carparts.h"
#include "scene/scenereader.h"

#include <utility>
#include <vector>

namespace Ogre
{

// A node property record of a car file: nothing in the format fills these.
struct carNodeProperty
{
    String nodeName;      // node the property belongs to
    String propertyNm;    // property name
    String valueName;     // property value
    String typeName;      // declared type of the value
};

class CarLoader : public SceneReader<CarLoader, carNodeProperty>
{
public:
    CarLoader();
    virtual ~CarLoader();

    // Loads the car file sceneName from groupName for car (which must
    // exist) under attachNode (null: the root scene node). ignoredFlag has
    // no effect.
    void parseDotScene(CarParts* car, int ignoredFlag, const String& sceneName, const String& groupName,
                       SceneManager* sceneManager, SceneNode* attachNode = nullptr,
                       const String& prependNode = "");

private:
    friend class SceneReader<CarLoader, carNodeProperty>;

    static constexpr const char* SPEAKER = "[CarLoader] ";
    static constexpr bool ENTITIES_BEFORE_NODES = true;

    SceneNode* createNode(SceneNode* parent, const String& fullName);
    Entity*    createEntity(const String& name, const String& meshFile);
    void       assignEntity(const String& name, SceneNode* node);
    void       placePendingWheels(const Vector3& chassisPosition);

    CarParts*  mCar;            // car being loaded, only during parseDotScene; not owned
    bool       mStaticPhysics;  // kept for the shape of the track loader; never set or read
    SceneNode* mChassis;        // chassis node met in this parse, null before it
    std::vector<std::pair<int, SceneNode*>> mPendingWheels; // wheels met before the chassis: index, node
};

} // namespace Ogre
