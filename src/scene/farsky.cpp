#include "scene/farsky.h"

#include "core/log.h"

#include <Ogre.h>
#include <OgreRectangle2D.h>

namespace
{
    // The sky box's faces as the engine lays them out, each a picture whose
    // texel (s, t) lies along the world direction middle + right (2s - 1) -
    // up (2t - 1).
    struct Layout
    {
        const char*   name;
        Ogre::Vector3 middle, right, up;
    };
    const Layout LAYOUTS[FarSky::FACES] = {
        {"Front", Ogre::Vector3(0, 0, -1), Ogre::Vector3(1, 0, 0), Ogre::Vector3(0, 1, 0)},
        {"Back", Ogre::Vector3(0, 0, 1), Ogre::Vector3(-1, 0, 0), Ogre::Vector3(0, 1, 0)},
        {"Left", Ogre::Vector3(-1, 0, 0), Ogre::Vector3(0, 0, -1), Ogre::Vector3(0, 1, 0)},
        {"Right", Ogre::Vector3(1, 0, 0), Ogre::Vector3(0, 0, 1), Ogre::Vector3(0, 1, 0)},
        {"Up", Ogre::Vector3(0, 1, 0), Ogre::Vector3(1, 0, 0), Ogre::Vector3(0, 0, 1)},
        {"Down", Ogre::Vector3(0, -1, 0), Ogre::Vector3(1, 0, 0), Ogre::Vector3(0, 0, -1)},
    };
}

// One face: a square at z = -1 from (-1, -1) to (1, 1), its top left at
// texel (0, 0). Drawn with the engine's view and projection left out (as
// any screen rectangle); its own transform does both: the face turned into
// the world, the camera's turn (not its place: the sky is at infinity),
// and a projection whose depth is always the far plane's.
class FarSky::Face : public Ogre::Rectangle2D
{
public:
    explicit Face(const Layout& layout) : Ogre::Rectangle2D(true), toWorld(Ogre::Matrix4::IDENTITY)
    {
        setCorners(-1, 1, 1, -1, false);
        setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
        setCastShadows(false);
        setQueryFlags(0);
        // (x, y, -1) of the square is the direction right x + up y + middle.
        const Ogre::Vector3& r = layout.right;
        const Ogre::Vector3& u = layout.up;
        const Ogre::Vector3  m = -layout.middle;
        toWorld = Ogre::Matrix4(r.x, u.x, m.x, 0, r.y, u.y, m.y, 0, r.z, u.z, m.z, 0, 0, 0, 0, 1);
    }

    void follow(const Ogre::Camera* camera)
    {
        Ogre::Matrix4 view = camera->getViewMatrix();
        view.setTrans(Ogre::Vector3::ZERO);
        Ogre::Matrix4 projection = camera->getProjectionMatrix();
        for (int column = 0; column < 4; ++column)
            projection[2][column] = projection[3][column];   // z = w: on the far plane
        transform = projection * view * toWorld;
    }

    void getWorldTransforms(Ogre::Matrix4* xform) const override { *xform = transform; }

private:
    Ogre::Matrix4 toWorld;
    Ogre::Matrix4 transform = Ogre::Matrix4::IDENTITY;
};

const char* const FarSky::NODE_NAME = "FarSky";

FarSky::FarSky(Ogre::SceneManager* manager, Ogre::Camera* cam, const Ogre::String& materialName,
               const Ogre::String& groupName)
    : sceneManager(manager), camera(cam)
{
    Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode(NODE_NAME);
    for (size_t i = 0; i < FACES; ++i)
    {
        faces[i].reset(new Face(LAYOUTS[i]));
        const Ogre::String faceMaterial = materialName + "/" + LAYOUTS[i].name;
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(faceMaterial, groupName);
        if (!material)
        {
            Log::line("FarSky", "the sky has no picture '" + faceMaterial + "': that face is drawn plain");
            material = Ogre::MaterialManager::getSingleton().getDefaultMaterial(false);
        }
        faces[i]->setMaterial(material);
        faces[i]->follow(camera);
        node->attachObject(faces[i].get());
    }
    camera->addListener(this);
}

FarSky::~FarSky()
{
    if (camera)
        camera->removeListener(this);
    for (std::unique_ptr<Face>& face : faces)
        if (face->getParentSceneNode())
            face->getParentSceneNode()->detachObject(face.get());
    // A cleared scene has taken the node already (and detached the faces).
    if (sceneManager->hasSceneNode(NODE_NAME))
        sceneManager->destroySceneNode(NODE_NAME);
}

void FarSky::cameraPreRenderScene(Ogre::Camera* cam)
{
    for (std::unique_ptr<Face>& face : faces)
        face->follow(cam);
}

void FarSky::cameraDestroyed(Ogre::Camera* cam)
{
    if (cam == camera)
        camera = nullptr;
}
