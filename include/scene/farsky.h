// FarSky: the sky box's picture drawn on the far plane of the camera, among
// the opaque scene with the depth test on. Each pixel of sky is shaded
// once, and only where nothing nearer was drawn: a sky box drawn first
// shades the whole screen and then has most of it painted over.
//
// The box is drawn face by face with 2D pictures (materials named after the
// sky box's cube-map material with "/Front", "/Back", "/Left", "/Right",
// "/Up", "/Down"), which the software rasteriser samples for less than a
// cube map. The picture is the same: each face is a square a unit away
// from the eye in the direction it faces, turned with the camera but never
// moved, and put on the far plane; the perspective-correct interpolation of
// its texture coordinates gives every pixel the texel along its own view
// ray, as the cube-map lookup does.
//
// The faces follow the camera: their transforms are taken from its view
// and projection when they are drawn. Created by its user for one camera
// and one scene manager; owns the faces and their scene node (named
// NODE_NAME, so that the sky can be found and hidden) and destroys them,
// and stops listening to the camera, in its destructor. A destroyed camera
// is noticed and left alone.
#pragma once

#include <OgreCamera.h>
#include <OgreString.h>

#include <array>
#include <memory>

namespace Ogre
{
class SceneManager;
}

class FarSky : public Ogre::Camera::Listener
{
public:
    static constexpr size_t FACES = 6;
    static const char* const NODE_NAME;

    FarSky(Ogre::SceneManager* sceneManager, Ogre::Camera* camera, const Ogre::String& materialName,
           const Ogre::String& groupName);
    ~FarSky() override;

    FarSky(const FarSky&) = delete;
    FarSky& operator=(const FarSky&) = delete;

    void cameraPreRenderScene(Ogre::Camera* camera) override;
    void cameraDestroyed(Ogre::Camera* camera) override;

    class Face;

private:
    Ogre::SceneManager*                          sceneManager;  // not owned
    Ogre::Camera*                                camera;        // not owned; null once destroyed
    std::array<std::unique_ptr<Face>, FACES>     faces;         // owned; attached to the root node
};
