/*
 * Builds a scene file's nodes and entities and gives solid entities physics bodies. parseDotScene
 * takes the physics singleton and the static choice, then readScene walks the file and calls back
 * createNode, createEntity and assignEntity. Nodes and entities keep their file names.
 * assignEntity skips decoration pieces: a static scene gets triangle-mesh stage bodies, otherwise
 * each piece is a box of mass 1 in the loose-prop group.
 */
#include "scene/dotsceneloader.h"

#include "physics/collisiongroups.h"
#include "physics/physics.h"

#include <OgreEntity.h>

namespace Ogre
{

namespace
{
// Pieces the modelling package left with its default name "polySurface<n>"
// are decoration, except those whose number starts with 5. Every piece with
// a name of its own is solid.
bool getsBody(const String& name)
{
    static const String prefix = "polySurface";
    // For example, "polySurface512" is solid, while "polySurface12" and a bare "polySurface" are
    // decoration.
    if (name.compare(0, prefix.size(), prefix) != 0)
        return true;
    return name.size() > prefix.size() && name[prefix.size()] == '5';
}
} // namespace

DotSceneLoader::DotSceneLoader()
    : mPhysics(nullptr)
    , mStaticPhysics(false)
{
}

DotSceneLoader::~DotSceneLoader()
{
}

void DotSceneLoader::parseDotScene(bool staticPhysics, const String& sceneName, const String& groupName,
                                   SceneManager* sceneManager, SceneNode* attachNode,
                                   const String& prependNode)
{
    // Set before readScene, because assignEntity uses it for every entity the file holds.
    mPhysics       = Physics::getSingletonPtr();
    mStaticPhysics = staticPhysics;
    readScene(sceneName, groupName, sceneManager, attachNode, prependNode);
}

SceneNode* DotSceneLoader::createNode(SceneNode* parent, const String& fullName)
{
    if (fullName.empty())
        return parent->createChildSceneNode(Vector3::ZERO, Quaternion::IDENTITY);
    return parent->createChildSceneNode(fullName, Vector3::ZERO, Quaternion::IDENTITY);
}

Entity* DotSceneLoader::createEntity(const String& name, const String& meshFile)
{
    return mSceneMgr->createEntity(name, meshFile);
}

void DotSceneLoader::assignEntity(const String& name, SceneNode* node)
{
    if (!getsBody(name))
        return;
    if (mStaticPhysics)
        mPhysics->addStaticBody(node, Physics::SHAPE_TRIMESH, CollisionGroups::STAGE.group,
                               CollisionGroups::STAGE.mask, true);
    else
        mPhysics->addDynamicBody(node, 1.0f, Physics::SHAPE_BOX, CollisionGroups::LOOSE_PROP.group,
                                CollisionGroups::LOOSE_PROP.mask, true);
}

} // namespace Ogre
