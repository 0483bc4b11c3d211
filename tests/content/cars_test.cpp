// Car scene files: the car loader takes the chassis from the entity whose
// name holds "body" (listed first) and the wheels from names with "Wheel",
// "Left"/"Right" and lower-case "front"; the race's fixed camera and muzzle
// points must stay outside each car's body.
#include "gamefile.h"
#include "headlessgame.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace
{
struct CarPart
{
    std::string entity, mesh;
    Ogre::Vector3 position;
};

Ogre::Vector3 readVector(const TiXmlElement* e)
{
    double x = 0, y = 0, z = 0;
    if (e)
    {
        e->QueryDoubleAttribute("x", &x);
        e->QueryDoubleAttribute("y", &y);
        e->QueryDoubleAttribute("z", &z);
    }
    return Ogre::Vector3(float(x), float(y), float(z));
}

// The loader's wheel rule: index 0 front left, 1 front right, 2 rear left, 3 rear right; -1 not a wheel.
int wheelIndex(const std::string& name)
{
    auto has = [&](const char* s) { return name.find(s) != std::string::npos; };
    if (!has("Wheel"))
        return -1;
    if (has("Left"))
        return has("front") ? 0 : 2;
    if (has("Right"))
        return has("front") ? 1 : 3;
    return -1;
}

std::vector<CarPart> readCar(const std::string& file)
{
    std::vector<CarPart> parts;
    TiXmlDocument doc;
    std::string text = readGameFile("media/car/" + file);
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.Error()) << file << ": " << doc.ErrorDesc();
    const TiXmlElement* scene = doc.RootElement();
    EXPECT_TRUE(scene && std::string(scene->Value()) == "scene") << file;
    if (!scene || !scene->FirstChildElement("nodes"))
        return parts;
    for (const TiXmlElement* node = scene->FirstChildElement("nodes")->FirstChildElement("node"); node;
         node = node->NextSiblingElement("node"))
    {
        EXPECT_EQ(node->FirstChildElement("node"), nullptr) << file << ": car parts are top-level nodes";
        for (const TiXmlElement* e = node->FirstChildElement("entity"); e; e = e->NextSiblingElement("entity"))
            parts.push_back({e->Attribute("name") ? e->Attribute("name") : "",
                             e->Attribute("meshFile") ? e->Attribute("meshFile") : "",
                             readVector(node->FirstChildElement("position"))});
    }
    return parts;
}

class CarFile : public ::testing::TestWithParam<const char*>
{
};
}

TEST_P(CarFile, HasTheBodyFirstAndFourWheelsByTheLoadersRules)
{
    std::vector<CarPart> parts = readCar(GetParam());
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_NE(parts[0].entity.find("body"), std::string::npos);
    EXPECT_EQ(wheelIndex(parts[0].entity), -1);
    EXPECT_EQ(parts[0].position, Ogre::Vector3::ZERO);
    bool seen[4] = {false, false, false, false};
    for (size_t i = 1; i < parts.size(); ++i)
    {
        int w = wheelIndex(parts[i].entity);
        ASSERT_GE(w, 0) << parts[i].entity;
        EXPECT_FALSE(seen[w]) << parts[i].entity;
        seen[w] = true;
        const Ogre::Vector3& o = parts[i].position;
        // Left is +X for a car facing +Z; front wheels ahead, rear behind.
        EXPECT_GT(o.x * (w % 2 == 0 ? 1 : -1), 0.5f) << parts[i].entity;
        EXPECT_LT(std::fabs(o.x), 1.2f) << parts[i].entity;
        EXPECT_GT(o.z * (w < 2 ? 1 : -1), 0.5f) << parts[i].entity;
        EXPECT_LT(std::fabs(o.z), 1.3f) << parts[i].entity;
        EXPECT_LT(std::fabs(o.y), 0.3f) << parts[i].entity;
    }
}

TEST_P(CarFile, BodyLeavesTheRaceCameraAndMuzzlesOutsideAndWheelsCarryIt)
{
    headless::sceneManager();
    std::vector<CarPart> parts = readCar(GetParam());
    ASSERT_EQ(parts.size(), 5u);
    Ogre::MeshPtr body = Ogre::MeshManager::getSingleton().load(parts[0].mesh, "Car");
    Ogre::AxisAlignedBox box = body->getBounds();
    for (Ogre::Vector3 point : {Ogre::Vector3(0, 0.6f, -1.4f),    // chase camera
                                Ogre::Vector3(1.5f, 1.0f, 0.75f),  // player muzzle
                                Ogre::Vector3(0, 1.5f, 1.0f)})     // computer muzzle
        EXPECT_FALSE(box.contains(point)) << point;
    EXPECT_LT(box.getMaximum().y, 0.6f) << "the chase camera looks over the car";
    for (size_t i = 1; i < parts.size(); ++i)
    {
        Ogre::MeshPtr wheel = Ogre::MeshManager::getSingleton().load(parts[i].mesh, "Car");
        Ogre::Vector3 size = wheel->getBounds().getSize();
        EXPECT_NEAR(wheel->getBounds().getCenter().length(), 0.0f, 1e-3f) << "wheel centred on its node";
        EXPECT_LT(size.x, size.y) << "axle along X";
        EXPECT_NEAR(size.y, size.z, 1e-3f);
        float radius = size.y * 0.5f;
        EXPECT_GT(radius, 0.25f);
        // The tyre reaches below the body: the car stands on its wheels.
        EXPECT_LT(parts[i].position.y - radius, box.getMinimum().y - 0.05f) << parts[i].entity;
    }
}

INSTANTIATE_TEST_SUITE_P(AllCars, CarFile,
                         ::testing::Values("duneCar_v2.scene", "haloCar_v2.scene", "BrinCar_v2.scene",
                                           "Base_Car10_reduced2.scene"));
