/*
 * Builds a race world on an Ogre root with no render system: software hardware buffers, a
 * scratch-folder resource group holding an exported box mesh, a smoke template, a generic scene
 * manager, physics and a wide static ground. addCar assembles box cars and registers them, and
 * frame steps physics and then the registered objects. The destructor tears down controllers first
 * and the buffer manager last.
 */
#include "raceworld.h"

#include <cmath>

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreMeshSerializer.h>

#include "physics/physics.h"
#include "race/bulletcontroller.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/objectmanager.h"

namespace
{
    const char* const GROUP = "ReliabilityRace";

    // A closed box of half-size 1, positions only.
    void exportBoxMesh(const std::string& path)
    {
        using namespace Ogre;
        // The mesh is built in memory under a fixed name and removed at the end, so the second
        // call can create that name again.
        MeshPtr mesh = MeshManager::getSingleton().createManual("reliability_box_source", GROUP);
        SubMesh* sub = mesh->createSubMesh();
        sub->useSharedVertices = false;
        sub->vertexData = new VertexData();
        sub->vertexData->vertexDeclaration->addElement(0, 0, VET_FLOAT3, VES_POSITION);
        const float corners[24] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                                   -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};
        // Each vertex is three floats, 12 bytes; 8 vertices make 96 bytes, exactly the 24 floats
        // of corners, which the next write copies whole.
        HardwareVertexBufferSharedPtr vertices = HardwareBufferManager::getSingleton().createVertexBuffer(
            3 * sizeof(float), 8, HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
        vertices->writeData(0, vertices->getSizeInBytes(), corners, true);
        sub->vertexData->vertexBufferBinding->setBinding(0, vertices);
        sub->vertexData->vertexCount = 8;
        // Twelve triangles, two per face of the box, three 16-bit indices each: 36 indices, 72
        // bytes.
        const uint16 faces[36] = {0, 2, 1, 0, 3, 2,  4, 5, 6, 4, 6, 7,  0, 1, 5, 0, 5, 4,
                                  3, 6, 2, 3, 7, 6,  0, 4, 7, 0, 7, 3,  1, 2, 6, 1, 6, 5};
        sub->indexData->indexBuffer = HardwareBufferManager::getSingleton().createIndexBuffer(
            HardwareIndexBuffer::IT_16BIT, 36, HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
        sub->indexData->indexBuffer->writeData(0, sizeof(faces), faces, true);
        sub->indexData->indexCount = 36;
        sub->setMaterialName("BaseWhite");
        mesh->_setBounds(AxisAlignedBox(-1, -1, -1, 1, 1, 1));
        // A corner of a half-size 1 box lies sqrt(1 + 1 + 1), about 1.73, from the centre, so the
        // sphere encloses every vertex.
        mesh->_setBoundingSphereRadius(std::sqrt(3.0f));
        MeshSerializer().exportMesh(mesh.get(), path);
        MeshManager::getSingleton().remove(mesh);
    }

    Ogre::SceneNode* boxNode(Ogre::SceneManager* scene, Ogre::SceneNode* parent, const std::string& name,
                             const Ogre::Vector3& position, const Ogre::Vector3& scale)
    {
        Ogre::SceneNode* node = parent->createChildSceneNode(name, position);
        node->attachObject(scene->createEntity(name, "box.mesh", GROUP));
        node->setScale(scale);
        return node;
    }
}

RaceWorld::RaceWorld()
    : scene(nullptr), world(nullptr), groundNode(nullptr)
{
    root.reset(new Ogre::Root("", "", ""));
    buffers.reset(new Ogre::DefaultHardwareBufferManager());
    controllers.reset(new Ogre::ControllerManager());
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::ParticleSystemManager::getSingleton()._initialise();

    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(GROUP);
    // Both files are written before the folder is added and the group initialised, so the group's
    // scan finds them.
    exportBoxMesh(dir.path + "/box.mesh");
    exportBoxMesh(dir.path + "/BULLET.mesh");
    groups.addResourceLocation(dir.path, "FileSystem", GROUP);
    groups.initialiseResourceGroup(GROUP);

    // The projectile's smoke: a short-lived template of the same name.
    Ogre::ParticleSystem* smoke = Ogre::ParticleSystemManager::getSingleton().createTemplate("Examples/Smoke", GROUP);
    smoke->setParticleQuota(20);

    scene = root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "ST_GENERIC");
    world = Physics::getSingletonPtr();
    world->initWorld(scene);

    // The half-size 1 box scaled by (500, 1, 500) at y = -1 spans x and z from -500 to 500 and y
    // from -2 to 0, so its top face is the ground at y = 0.
    groundNode = boxNode(scene, scene->getRootSceneNode(), "I'm Track", Ogre::Vector3(0, -1, 0),
                         Ogre::Vector3(500, 1, 500));
    // The track's own filter: cars, wheels and projectiles all hit it.
    world->addStaticBody(groundNode, Physics::SHAPE_TRIMESH, static_cast<short>(0xFFDF), 0x0020, true);

    carFile = dir.write("test.car", "mesh box.mesh\nmaxvelocity 40\nmaxaccel 10\nmass 800\npower 400\n");
}

RaceWorld::~RaceWorld()
{
    // The race's exit order: controllers, registry (every object), physics, scene.
    delete CarController::peekSingletonPtr();
    delete BulletController::peekSingletonPtr();
    delete ObjectManager::peekSingletonPtr();
    delete world;
    scene->clearScene();
    root->destroySceneManager(scene);
    Ogre::ParticleSystemManager::getSingleton().removeAllTemplates();
    controllers.reset();
    // Meshes are removed while the buffer manager that made their buffers still exists; that
    // manager is released last, after the root.
    Ogre::MeshManager::getSingleton().removeAll();
    root.reset();
    buffers.reset();
}

Car* RaceWorld::addCar(const std::string& name, TrackData* track, ICarBehavior* behavior)
{
    Car* car = new Car(name);
    car->init(scene, track, behavior);
    car->loadProperties(carFile.c_str());

    Ogre::SceneNode* super = car->getSuperNode();
    car->setChassisNode(boxNode(scene, super, name + "_chassis", Ogre::Vector3(0, 1, 0),
                                Ogre::Vector3(1.0f, 0.4f, 2.0f)));
    // At x = ±1.2 a wheel box of half-size 0.4 spans 0.8 to 1.6 from the centre line, just outside
    // the chassis's half-width of 1; at z = ±1.4 it stays within the chassis's half-length of 2.
    const Ogre::Vector3 offsets[Car::WHEEL_COUNT] = {
        Ogre::Vector3(-1.2f, -0.4f, 1.4f), Ogre::Vector3(1.2f, -0.4f, 1.4f),
        Ogre::Vector3(-1.2f, -0.4f, -1.4f), Ogre::Vector3(1.2f, -0.4f, -1.4f)};
    for (int i = 0; i < Car::WHEEL_COUNT; ++i)
    {
        car->setWheelNode(i, boxNode(scene, super, name + "_wheel" + std::to_string(i),
                                     Ogre::Vector3(0, 1, 0) + offsets[i], Ogre::Vector3(0.4f)));
        car->setWheelOffset(i, offsets[i]);
    }
    ObjectManager::getSingletonPtr()->add(car);
    CarController::getSingletonPtr()->add(car, Ogre::Vector3(0, 1, 0));
    return car;
}

void RaceWorld::frame(unsigned long elapsedMs)
{
    // Physics steps before objects update, so each update sees the bodies where this step left
    // them.
    world->stepSimulation(elapsedMs);
    ObjectManager::getSingletonPtr()->update(elapsedMs);
}
