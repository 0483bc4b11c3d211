#include "scene/farsky.h"

#include <Ogre.h>

namespace
{
    // Corners of the screen in normalised device coordinates, in the order
    // of the camera's far corners (top right, top left, bottom left, bottom
    // right), on the far plane (z = 1).
    const Ogre::Vector3 kScreenCorners[4] = {
        Ogre::Vector3(1, 1, 1), Ogre::Vector3(-1, 1, 1), Ogre::Vector3(-1, -1, 1), Ogre::Vector3(1, -1, 1),
    };
}

FarSky::FarSky(Ogre::SceneManager* manager, Ogre::Camera* cam, const Ogre::String& materialName,
               const Ogre::String& groupName)
    : sceneManager(manager), camera(cam), quad(nullptr)
{
    quad = sceneManager->createManualObject();
    quad->setDynamic(true);
    // Placed by its vertices alone, straight in clip space.
    quad->setUseIdentityProjection(true);
    quad->setUseIdentityView(true);
    quad->setCastShadows(false);
    quad->setQueryFlags(0);
    quad->begin(materialName, Ogre::RenderOperation::OT_TRIANGLE_LIST, groupName);
    writeQuad();
    quad->end();
    quad->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
    sceneManager->getRootSceneNode()->attachObject(quad);
    camera->addListener(this);
}

FarSky::~FarSky()
{
    if (camera)
        camera->removeListener(this);
    if (quad)
        sceneManager->destroyManualObject(quad);
}

void FarSky::writeQuad()
{
    // The view ray through each corner of the screen, in world space: the
    // cube map is looked up along it. Its z is mirrored as the engine's own
    // sky box does, which turns the engine's right-handed world into the
    // cube map's left-handed face layout.
    const Ogre::Vector3* corners = camera->getWorldSpaceCorners();
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    for (int i = 0; i < 4; ++i)
    {
        quad->position(kScreenCorners[i]);
        quad->textureCoord((corners[4 + i] - eye) * Ogre::Vector3(1, 1, -1));
    }
    quad->triangle(0, 1, 2);
    quad->triangle(0, 2, 3);
}

void FarSky::cameraPreRenderScene(Ogre::Camera* cam)
{
    quad->beginUpdate(0);
    writeQuad();
    quad->end();
    quad->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
}

void FarSky::cameraDestroyed(Ogre::Camera* cam)
{
    if (cam == camera)
        camera = nullptr;
}
