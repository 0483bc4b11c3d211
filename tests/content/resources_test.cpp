// Every resource the game names exists and resolves: meshes load with
// materials that are defined and textures that exist, particle and overlay
// templates are there, and the car properties file reads as the game reads it.
#include "gamefile.h"
#include "headlessgame.h"
#include "logcapture.h"

#include <OgreOverlayElement.h>
#include <OgreOverlayManager.h>
#include <OgreParticleSystemManager.h>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
void expectMaterialResolves(const std::string& name, const std::string& where)
{
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(name);
    ASSERT_TRUE(m) << where << " uses undefined material " << name;
    for (Ogre::Technique* t : m->getTechniques())
        for (Ogre::Pass* p : t->getPasses())
            for (Ogre::TextureUnitState* tu : p->getTextureUnitStates())
                if (tu->getTextureType() != Ogre::TEX_TYPE_CUBE_MAP)   // faces checked by name below
                for (unsigned f = 0; f < tu->getNumFrames(); ++f)
                    EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(
                        tu->getFrameTextureName(f)))
                        << name << " needs " << tu->getFrameTextureName(f);
}
}

TEST(GameResources, NamedMeshesLoadWithResolvedMaterials)
{
    headless::sceneManager();
    const std::pair<const char*, const char*> meshes[] = {
        {"BULLET.mesh", "General"}, {"AmmoBox.mesh", "General"}, {"cube.mesh", "General"},
        {"sphere.mesh", "General"}, {"ninja.mesh", "General"},   {"testTrack3.mesh", "General"},
        {"arena_floor.mesh", "Track1"}, {"arena_walls.mesh", "Track1"}, {"arena_island.mesh", "Track1"},
        {"duneCar_v2_body.mesh", "Car"}, {"haloCar_v2_body.mesh", "Car"}, {"BrinCar_v2_body.mesh", "Car"},
        {"Base_Car10_reduced2_body.mesh", "Car"}, {"duneCar_v2_wheel.mesh", "Car"}};
    for (const auto& m : meshes)
    {
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(m.first, m.second);
        ASSERT_TRUE(mesh && mesh->isLoaded()) << m.first;
        EXPECT_GT(mesh->getNumSubMeshes(), 0u) << m.first;
        for (Ogre::SubMesh* sub : mesh->getSubMeshes())
        {
            EXPECT_GT(sub->indexData->indexCount, 0u) << m.first;
            expectMaterialResolves(sub->getMaterialName(), m.first);
        }
    }
}

TEST(GameResources, NamedMaterialsAndTemplatesExist)
{
    headless::sceneManager();
    for (const char* m : {"Examples/BumpyMetal", "Examples/MorningSkyBox"})
        expectMaterialResolves(m, "the game");
    Ogre::MaterialPtr sky = Ogre::MaterialManager::getSingleton().getByName("Examples/MorningSkyBox");
    EXPECT_EQ(sky->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureType(), Ogre::TEX_TYPE_CUBE_MAP);
    for (const char* face : {"fr", "bk", "lf", "rt", "up", "dn"})
        EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceExists("General", std::string("morning_") + face + ".png"));
    // The loading state creates "CarModel" itself; a script defining it would clash.
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().getByName("CarModel"));
    for (const char* t : {"Examples/Fireworks", "Examples/Smoke", "Examples/Aureola"})
    {
        Ogre::ParticleSystem* ps = Ogre::ParticleSystemManager::getSingleton().getTemplate(t);
        ASSERT_NE(ps, nullptr) << t;
        EXPECT_GT(ps->getNumEmitters(), 0u) << t;
        expectMaterialResolves(ps->getMaterialName(), t);
    }
    Ogre::OverlayManager& om = Ogre::OverlayManager::getSingleton();
    for (const char* t : {"SdkTrays/Map1", "SdkTrays/Map", "SdkTrays/Dot"})
    {
        Ogre::OverlayElement* e = om.createOverlayElementFromTemplate(t, "Panel", std::string("probe/") + t);
        EXPECT_EQ(e->getMetricsMode(), Ogre::GMM_PIXELS) << t;
        expectMaterialResolves(e->getMaterialName(), t);
        om.destroyOverlayElement(e);
    }
}

TEST(GameResources, StageSceneNamesMeshesThatExist)
{
    headless::sceneManager();
    std::string scene = readGameFile("media/track1/Track2.scene");
    ASSERT_NE(scene.find("<scene"), std::string::npos);
    size_t count = 0;
    for (size_t at = scene.find("meshFile=\""); at != std::string::npos; at = scene.find("meshFile=\"", at + 1))
    {
        std::string mesh = scene.substr(at + 10, scene.find('"', at + 10) - at - 10);
        EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceExists("Track1", mesh)) << mesh;
        ++count;
    }
    EXPECT_GE(count, 2u);
}

TEST(GameResources, CarPropertiesFileReadsAsTheGameReadsIt)
{
    // Keyword, one space, value, newline; no empty lines; value limits include the newline.
    const std::map<std::string, size_t> limits = {
        {"mesh", 24}, {"maxvelocity", 7}, {"maxaccel", 7}, {"mass", 9}, {"power", 9}};
    std::istringstream in(readGameFile("test.car"));
    std::set<std::string> seen;
    for (std::string line; std::getline(in, line);)
    {
        size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        std::string key = line.substr(0, space), value = line.substr(space + 1);
        ASSERT_TRUE(limits.count(key)) << key;
        EXPECT_LE(value.size() + 1, limits.at(key)) << line;
        if (key != "mesh")
            EXPECT_GT(std::atof(value.c_str()), 0.0) << line;
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), limits.size());
}

TEST(GameResources, ScriptsParseWithoutComplaints)
{
    // Material, particle and overlay scripts of our groups: the compiler logs
    // every unknown attribute or bad value, which would silently drop it.
    for (const std::string& line : headless::log().lines)
    {
        if (line.find("NULL RenderSystem") != std::string::npos)
            continue;   // no render system here, so no technique is supported
        std::string lower = line;
        Ogre::StringUtil::toLowerCase(lower);
        EXPECT_EQ(lower.find("error"), std::string::npos) << line;
        EXPECT_EQ(lower.find("warning"), std::string::npos) << line;
    }
}

TEST(GameResources, CarPicturesSitWithTheMaterialThatShowsThem)
{
    // The picture materials are copies of "CarModel" in "TeamRavelin" (media/core),
    // and this engine looks a texture up in its material's group only.
    headless::sceneManager();
    for (const char* pic : {"car_1.jpg", "car_2.jpg", "car_3.jpg"})
    {
        std::string data = readGameFile(std::string("media/core/") + pic);
        ASSERT_FALSE(data.empty()) << pic;
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&data[0], data.size(), false, true));
        Ogre::Image img;
        img.load(stream, "jpg");
        EXPECT_EQ(img.getWidth(), 256u) << pic;
        EXPECT_EQ(img.getHeight(), 192u) << pic;
    }
}
