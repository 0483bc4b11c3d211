// ---------------------------------------------------------------------------
// DotSceneLoader: builds a dotScene file (the track, in a race) into a scene
// manager, and gives every qualifying entity a physics body through Physics,
// static or dynamic according to one flag for the whole file.
//
// Created by its user (the race's RaceWorld, for the plain stage), used
// for one or more parses and destroyed by its user. It owns nothing it builds: nodes, entities, lights,
// cameras and particle systems belong to the scene manager, bodies to Physics.
// The shared element readers live in SceneReader; this class supplies the
// track's rules: named nodes, child nodes before entities, entities named
// after their "name" attribute, and physics bodies.
// ---------------------------------------------------------------------------
#pragma once

#include "scene/scenereader.h"

class Physics;

namespace Ogre
{

// A node property record: nothing in the scene format fills these.
struct nodeProperty
{
    String nodeName;      // node the property belongs to
    String propertyNm;    // property name
    String valueName;     // property value
    String typeName;      // declared type of the value
};

class DotSceneLoader : public SceneReader<DotSceneLoader, nodeProperty>
{
public:
    DotSceneLoader();
    virtual ~DotSceneLoader();

    // Loads sceneName (its path is dropped) from groupName into
    // sceneManager, with top-level nodes under attachNode (null: the root
    // scene node) and prependNode in front of every node name. Every body
    // is static when staticPhysics is true, dynamic otherwise.
    void parseDotScene(bool staticPhysics, const String& sceneName, const String& groupName,
                       SceneManager* sceneManager, SceneNode* attachNode = nullptr,
                       const String& prependNode = "");

private:
    friend class SceneReader<DotSceneLoader, nodeProperty>;

    static constexpr const char* SPEAKER = "[DotSceneLoader] ";
    static constexpr bool ENTITIES_BEFORE_NODES = false;

    SceneNode* createNode(SceneNode* parent, const String& fullName);
    Entity*    createEntity(const String& name, const String& meshFile);
    void       assignEntity(const String& name, SceneNode* node);

    Physics* mPhysics;          // world the bodies go to, fetched per parse; not owned
    bool     mStaticPhysics;    // body kind of this parse: static trimesh or dynamic box
};

} // namespace Ogre
