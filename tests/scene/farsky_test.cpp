// The far-plane sky with its face pictures missing: a broken install costs
// the race its sky, not the game. Each missing face is logged and drawn
// plain; the sky still follows its camera and is taken down cleanly.
#include "scene/farsky.h"

#include "sceneenvironment.h"

#include <Ogre.h>
#include <gtest/gtest.h>

using namespace scenetest;

TEST(FarSkyTest, MissingFacePicturesAreLoggedAndTheSkyStillBuilds)
{
    Ogre::SceneManager* scene = root()->createSceneManager();
    Ogre::Camera* camera = scene->createCamera("SkyCamera");
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
    clearLog();
    {
        FarSky sky(scene, camera, "NoSuchSky", GROUP);
        EXPECT_EQ(countLog("[FarSky] the sky has no picture 'NoSuchSky/", true), static_cast<int>(FarSky::FACES));
        ASSERT_TRUE(scene->hasSceneNode(FarSky::NODE_NAME));
        EXPECT_EQ(scene->getSceneNode(FarSky::NODE_NAME)->numAttachedObjects(), FarSky::FACES);
        sky.cameraPreRenderScene(camera);
    }
    EXPECT_FALSE(scene->hasSceneNode(FarSky::NODE_NAME));
    root()->destroySceneManager(scene);
}
