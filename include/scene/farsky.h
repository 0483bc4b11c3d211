// FarSky: a sky-box material (a cube map read with 3D texture coordinates)
// drawn as one screen-filling quad on the far plane of the camera, among
// the opaque scene with the depth test on. Each pixel of sky is shaded
// once, and only where nothing nearer was drawn: a sky box drawn first
// shades the whole screen and then has most of it painted over. The
// picture is the same: every pixel looks up the cube map along its own
// view ray, as the faces of a box around the camera do.
//
// The quad's texture coordinates follow the camera: they are set from the
// camera's far corners before the camera renders. Created by its user for
// one camera and one scene manager; owns the quad (a manual object of that
// scene manager) and destroys it, and stops listening to the camera, in its
// destructor. A destroyed camera is noticed and left alone.
#pragma once

#include <OgreCamera.h>
#include <OgreString.h>

namespace Ogre
{
class ManualObject;
class SceneManager;
}

class FarSky : public Ogre::Camera::Listener
{
public:
    FarSky(Ogre::SceneManager* sceneManager, Ogre::Camera* camera, const Ogre::String& materialName,
           const Ogre::String& groupName);
    ~FarSky() override;

    FarSky(const FarSky&) = delete;
    FarSky& operator=(const FarSky&) = delete;

    void cameraPreRenderScene(Ogre::Camera* camera) override;
    void cameraDestroyed(Ogre::Camera* camera) override;

    // The quad, for tests: four vertices on the far plane.
    Ogre::ManualObject* getQuad() const { return quad; }

private:
    void writeQuad();

    Ogre::SceneManager* sceneManager;  // not owned
    Ogre::Camera*       camera;        // not owned; null once destroyed
    Ogre::ManualObject* quad;          // owned (created in sceneManager)
};
