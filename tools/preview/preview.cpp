// ravelin_preview: renders one piece of the game's content to a PNG with the
// game's own resources (build/game), under a private Xvfb when no display is
// set. Used to make the pictures in docs/images and the car pictures of the
// car selection.
//
//   ravelin_preview car <scene file> <out.png> [width height] [yaw degrees]
//   ravelin_preview mesh <mesh> <out.png> [width height]
//   ravelin_preview particle <template> <out.png> [width height] [seconds]
//   ravelin_preview track <out.png> [size]      stage 1 from above, waypoints, gates, pickups
//   ravelin_preview hud <out.png>               race view with the mini-map and dots
//   ravelin_preview sky <out.png>
//   ravelin_preview view <mesh> <out.png> ex ey ez ax ay az [sky material] [width height]
//                                               the mesh (a circuit) seen from (ex, ey, ez) towards (ax, ay, az)
// Option --gl3 (first argument) renders with GL3Plus through the shader generator.
#include "race/circuitdescription.h"
#include "race/maptransform.h"
#include "xvfbdisplay.h"

#include <Bites/OgreSGTechniqueResolverListener.h>
#include <Bites/OgreTrays.h>
#include <Ogre.h>
#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>
#include <OgreRTShaderSystem.h>
#include <tinyxml.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

using Ogre::Vector3;


// Ogre's PNG codec frees stb_image's malloc'd buffers with delete[]: a
// mismatch inside the engine's own plugin that AddressSanitizer builds would
// otherwise abort on. Only read by sanitizer builds.
extern "C" const char* __asan_default_options()
{
    return "alloc_dealloc_mismatch=0";
}

namespace
{
// Holds everything one render needs. The constructor does the full setup in a fixed order, and the
// destructor tears it down in reverse. Fields are destroyed in reverse declaration order after the
// destructor body, so the log manager and the X server outlive the root.
struct Preview
{
    std::unique_ptr<XvfbDisplay>                           display;    // own X server when none is set
    std::unique_ptr<Ogre::LogManager>                      logs;
    std::unique_ptr<Ogre::Root>                            root;
    std::unique_ptr<Ogre::OverlaySystem>                   overlays;
    std::unique_ptr<OgreBites::SGTechniqueResolverListener> resolver;  // GL3Plus only
    // Owned by root; they stay valid until root.reset() in the destructor.
    Ogre::RenderWindow*                                    window = nullptr;
    Ogre::SceneManager*                                    scene = nullptr;
    Ogre::Camera*                                          camera = nullptr;
    Ogre::Viewport*                                        viewport = nullptr;

    // w and h are the window size in pixels.
    Preview(bool gl3, unsigned w, unsigned h)
    {
        // The virtual screen is at least 1280 x 720 so any requested window fits; it is started
        // before Ogre creates its window.
        if (!std::getenv("DISPLAY"))
            display = std::make_unique<XvfbDisplay>(std::max(1280u, w), std::max(720u, h));
        // Every path below (plugins, resources.cfg and the track files read later) is relative to
        // the game directory. A failure throws, and main turns that into exit status 1.
        if (chdir(RAVELIN_GAME_DIR) != 0)
            throw std::runtime_error("no game directory");
        // Created before Root, so Root uses this log manager. The arguments make preview.log the
        // default log, written to file, with no debugger output.
        logs = std::make_unique<Ogre::LogManager>();
        logs->createLog("preview.log", true, false, false);
        // The empty config file name means no saved render settings are read or written; the
        // render system is chosen by hand below.
        root = std::make_unique<Ogre::Root>("config/Plugins.cfg", "", "");
        overlays = std::make_unique<Ogre::OverlaySystem>();
        Ogre::RenderSystem* rs = root->getRenderSystemByName(gl3 ? "OpenGL 3+ Rendering Subsystem"
                                                                 : "OpenGL Rendering Subsystem");
        root->setRenderSystem(rs);
        rs->setConfigOption("Full Screen", "No");
        // false: no automatic window. The window is made next so it can ask for 4x antialiasing.
        root->initialise(false);
        Ogre::NameValuePairList params;
        params["FSAA"] = "4";
        window = root->createRenderWindow("preview", w, h, false, &params);
        Ogre::ConfigFile cf;
        cf.load("config/resources.cfg");
        // Each section of resources.cfg is a resource group, and each entry maps a location type
        // (first) to a path (second).
        for (const auto& section : cf.getSettingsBySection())
            for (const auto& entry : section.second)
                Ogre::ResourceGroupManager::getSingleton().addResourceLocation(entry.second, entry.first,
                                                                               section.first);
        scene = root->createSceneManager();
        // Without this listener the overlays (the trays and dots of the hud mode) would not be
        // drawn.
        scene->addRenderQueueListener(overlays.get());
        if (gl3)
        {
            // The shader generator and its technique resolver are registered before the resource
            // groups are initialised below, so materials lacking GL3-usable techniques get
            // generated ones when used.
            Ogre::RTShader::ShaderGenerator::initialize();
            auto* gen = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
            gen->addSceneManager(scene);
            resolver = std::make_unique<OgreBites::SGTechniqueResolverListener>(gen);
            Ogre::MaterialManager::getSingleton().addListener(resolver.get());
        }
        // Applies to textures loaded from here on.
        Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);
        Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
        camera = scene->createCamera("PreviewCam");
        // The camera hangs from its own scene node, so look() moves and turns the node, not the
        // camera.
        scene->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
        camera->setNearClipDistance(0.1f);
        camera->setFarClipDistance(3000);
        viewport = window->addViewport(camera);
        viewport->setBackgroundColour(Ogre::ColourValue(0.3f, 0.34f, 0.4f));
        camera->setAspectRatio(float(w) / h);
        if (gl3)
            viewport->setMaterialScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
    }

    ~Preview()
    {
        // The resolver holds the generator, so it is unregistered and freed before the generator
        // is destroyed.
        if (resolver)
        {
            Ogre::MaterialManager::getSingleton().removeListener(resolver.get());
            resolver.reset();
            Ogre::RTShader::ShaderGenerator::destroy();
        }
        if (scene)
            scene->removeRenderQueueListener(overlays.get());
        overlays.reset();
        root.reset();
    }

    void look(const Vector3& from, const Vector3& at)
    {
        camera->getParentSceneNode()->setPosition(from);
        // lookAt in world space, so the target is an absolute position.
        camera->getParentSceneNode()->lookAt(at, Ogre::Node::TS_WORLD);
    }

    void save(const std::string& out, int frames = 3)
    {
        // Renders several 16 ms frames before capturing. writeContentsToFile picks the image
        // format from the file name's extension.
        for (int i = 0; i < frames; ++i)
            root->renderOneFrame(0.016f);
        window->writeContentsToFile(out);
        std::cout << "[Preview] wrote " << out << "\n";
    }

    void studio()
    {
        // A warm key light from above and behind, a dim cool fill from the other side, and a
        // skybox 200 units out.
        scene->setAmbientLight(Ogre::ColourValue(0.42f, 0.42f, 0.45f));
        Ogre::Light* key = scene->createLight();
        key->setType(Ogre::Light::LT_DIRECTIONAL);
        key->setDiffuseColour(1.0f, 0.96f, 0.9f);
        key->setSpecularColour(1, 1, 1);
        scene->getRootSceneNode()->createChildSceneNode()->attachObject(key);
        key->getParentSceneNode()->setDirection(Vector3(-0.5f, -0.8f, -0.6f).normalisedCopy(), Ogre::Node::TS_WORLD);
        Ogre::Light* fill = scene->createLight();
        fill->setType(Ogre::Light::LT_DIRECTIONAL);
        fill->setDiffuseColour(0.35f, 0.4f, 0.5f);
        fill->setSpecularColour(0.2f, 0.2f, 0.3f);
        scene->getRootSceneNode()->createChildSceneNode()->attachObject(fill);
        fill->getParentSceneNode()->setDirection(Vector3(0.7f, -0.3f, 0.6f).normalisedCopy(), Ogre::Node::TS_WORLD);
        scene->setSkyBox(true, "Examples/MorningSkyBox", 200);
    }

    // A mesh of the game's, from the resource group it lies in: a circuit's
    // own folder (media/circuits/NAME for NAME.mesh) is made a group of its
    // own, as the race makes it, whose materials the circuit's mesh and sky
    // draw with.
    Ogre::Entity* gameMesh(const std::string& mesh)
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        CircuitDescription circuit;
        // NAME.mesh becomes circuit name NAME. A name with no dot is kept whole, since rfind then
        // returns npos.
        circuit.name = mesh.substr(0, mesh.rfind('.'));
        const std::string folder = circuit.mediaFolder();
        std::string group = Ogre::RGN_AUTODETECT;
        // Only when the circuit has its own media folder and the mesh file is really in it;
        // otherwise Ogre finds the mesh in whichever group holds it.
        if (circuit.hasOwnMedia() && std::ifstream(folder + "/" + mesh).good())
        {
            group = circuit.mediaGroup();
            // The group is made and initialised once, which parses the scripts (materials) in that
            // folder; later calls reuse it.
            if (!groups.resourceGroupExists(group))
            {
                groups.createResourceGroup(group, false);
                groups.addResourceLocation(folder, "FileSystem", group, false);
                groups.initialiseResourceGroup(group);
            }
        }
        return scene->createEntity(Ogre::MeshManager::getSingleton().load(mesh, group));
    }

    // A sky material: the circuit group's of the mesh shown when it has one.
    void sky(const std::string& material, const Ogre::Entity* shown, Ogre::Real distance)
    {
        std::string group = Ogre::RGN_DEFAULT;
        // Looks the material up in the shown mesh's group first and falls back to the default
        // group. The trailing arguments draw the sky first with no rotation.
        if (shown && Ogre::MaterialManager::getSingleton().resourceExists(material, shown->getMesh()->getGroup()))
            group = shown->getMesh()->getGroup();
        scene->setSkyBox(true, material, distance, true, Ogre::Quaternion::IDENTITY, group);
    }

    void ground(const std::string& material, float size, float y)
    {
        Ogre::Plane plane(Vector3::UNIT_Y, 0);
        // A size x size plane at y = 0 with one segment, normals and one texture coordinate set,
        // tiled size / 8 times, so the texture repeats every 8 units. The mesh name is fixed, so
        // it is created once per run.
        Ogre::MeshManager::getSingleton().createPlane("PreviewGround", "General", plane, size, size, 1, 1, true, 1,
                                                      size / 8, size / 8, Vector3::UNIT_Z);
        Ogre::Entity* e = scene->createEntity("PreviewGround");
        e->setMaterialName(material);
        Ogre::SceneNode* n = scene->getRootSceneNode()->createChildSceneNode(Vector3(0, y, 0));
        n->attachObject(e);
    }

    // Loads a car scene file the way the car loader lays it out: top-level
    // nodes with position, rotation and scale, each carrying its entities.
    Ogre::AxisAlignedBox loadCar(const std::string& file, Ogre::SceneNode* parent)
    {
        // Reads the file from the Car resource group and parses it as XML. Without a root element
        // or a nodes element the loop runs zero times and an empty box comes back.
        Ogre::DataStreamPtr s = Ogre::ResourceGroupManager::getSingleton().openResource(file, "Car");
        TiXmlDocument doc;
        doc.Parse(s->getAsString().c_str());
        Ogre::AxisAlignedBox box;
        const TiXmlElement* nodes = doc.RootElement() ? doc.RootElement()->FirstChildElement("nodes") : nullptr;
        for (const TiXmlElement* n = nodes ? nodes->FirstChildElement("node") : nullptr; n;
             n = n->NextSiblingElement("node"))
        {
            Ogre::SceneNode* node = parent->createChildSceneNode();
            if (const TiXmlElement* p = n->FirstChildElement("position"))
                node->setPosition(Ogre::StringConverter::parseReal(p->Attribute("x")),
                                  Ogre::StringConverter::parseReal(p->Attribute("y")),
                                  Ogre::StringConverter::parseReal(p->Attribute("z")));
            for (const TiXmlElement* e = n->FirstChildElement("entity"); e; e = e->NextSiblingElement("entity"))
            {
                // Loads the mesh explicitly into the Car group before createEntity, which then
                // finds it already loaded.
                Ogre::MeshManager::getSingleton().load(e->Attribute("meshFile"), "Car");
                Ogre::Entity* ent = scene->createEntity(e->Attribute("meshFile"));
                node->attachObject(ent);
                Ogre::AxisAlignedBox b = ent->getBoundingBox();
                // Each entity's local box is shifted by its node's position, so the merged box is
                // in the parent node's space.
                b.transform(Ogre::Affine3(node->getPosition(), Ogre::Quaternion::IDENTITY));
                box.merge(b);
            }
        }
        return box;
    }
};

// The stage-1 waypoints, gates and pickups as the game reads them.
struct TrackFiles
{
    // The files are opened relative to the working directory, so this must be built after Preview
    // has changed into the game directory, as both users do.
    std::vector<Vector3> wp;
    std::vector<int> gates, pickups;
    TrackFiles()
    {
        std::ifstream t("Track3.track");
        // A wp token is followed by x, y and z. Any other token is treated as a key and its one
        // value is skipped.
        for (std::string k; t >> k;)
        {
            if (k == "wp")
            {
                Vector3 v;
                t >> v.x >> v.y >> v.z;
                wp.push_back(v);
            }
            else
                t >> k;
        }
        // Reads key and integer pairs and keeps only the values of index keys. Gates and pickups
        // are indices into wp.
        auto indices = [](const char* f, std::vector<int>& out) {
            std::ifstream in(f);
            for (std::string k; in >> k;)
            {
                int i;
                in >> i;
                if (k == "index")
                    out.push_back(i);
            }
        };
        indices("Track3.chklocation", gates);
        indices("Track3.wpnlocation", pickups);
    }
};

Ogre::MaterialPtr flatColour(const std::string& name, const Ogre::ColourValue& c)
{
    // Black diffuse and ambient with the colour only in self-illumination, so the marker shows the
    // same flat colour under any lighting.
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(name, "General");
    Ogre::Pass* p = m->getTechnique(0)->getPass(0);
    p->setDiffuse(Ogre::ColourValue::Black);
    p->setAmbient(Ogre::ColourValue::Black);
    p->setSelfIllumination(c);
    return m;
}

int run(bool gl3, std::vector<std::string> a)
{
    // Arguments are positional after the mode. num() parses a[i] as a float when it is present. A
    // bad number (stof) or a missing required argument (at) throws, and main reports it with exit
    // status 1.
    const std::string mode = a.at(0);
    auto num = [&](size_t i, float def) { return a.size() > i ? std::stof(a[i]) : def; };
    if (mode == "car")
    {
        unsigned w = unsigned(num(3, 640)), h = unsigned(num(4, 480));
        Preview p(gl3, w, h);
        p.studio();
        p.ground("Ravelin/Track/Asphalt", 40, -0.47f);
        Ogre::SceneNode* carNode = p.scene->getRootSceneNode()->createChildSceneNode();
        Ogre::AxisAlignedBox box = p.loadCar(a.at(1), carNode);
        // Stand the wheels on the ground.
        carNode->setPosition(0, -0.47f - box.getMinimum().y, 0);
        float yaw = Ogre::Math::DegreesToRadians(num(5, 35));
        float dist = 4.6f;
        p.camera->setFOVy(Ogre::Degree(40));
        // Orbits at radius 4.6 and height 1.7. With the default yaw of 35 degrees the eye is at
        // about (2.64, 1.7, 3.77).
        p.look(Vector3(std::sin(yaw) * dist, 1.7f, std::cos(yaw) * dist), Vector3(0, -0.05f, 0));
        p.save(a.at(2));
    }
    else if (mode == "mesh" || mode == "particle")
    {
        unsigned w = unsigned(num(3, 480)), h = unsigned(num(4, 360));
        Preview p(gl3, w, h);
        p.studio();
        Ogre::SceneNode* n = p.scene->getRootSceneNode()->createChildSceneNode();
        float radius = 3;
        if (mode == "mesh")
        {
            Ogre::Entity* e = p.gameMesh(a.at(1));
            n->attachObject(e);
            radius = e->getBoundingRadius();
            // Centres the mesh's box on the origin; the ground goes at the box's bottom measured
            // from its centre.
            n->setPosition(-e->getBoundingBox().getCenter());
            p.ground("Ravelin/Track/Asphalt", radius * 8, e->getBoundingBox().getMinimum().y - e->getBoundingBox().getCenter().y);
        }
        else
        {
            Ogre::ParticleSystem* ps = p.scene->createParticleSystem("PreviewFx", a.at(1));
            n->attachObject(ps);
            // Advances the system by the given seconds (default 1) in 0.02 s steps, so the picture
            // shows it already running. The radius is floored at 2 for small effects.
            ps->fastForward(num(5, 1.0f), 0.02f);
            radius = std::max(2.0f, ps->getBoundingRadius());
            p.viewport->setBackgroundColour(Ogre::ColourValue(0.05f, 0.06f, 0.1f));
            p.scene->setSkyBoxEnabled(false);
            // This effect is shown around an ammo box at double scale, with a fixed framing
            // radius.
            if (a.at(1) == "Examples/Aureola")
            {
                Ogre::Entity* box = p.scene->createEntity("AmmoBox.mesh");
                n->attachObject(box);
                n->setScale(2, 2, 2);
                radius = 3.5f;
            }
        }
        p.camera->setFOVy(Ogre::Degree(40));
        if (a.at(1) == "Examples/Fireworks")   // bursts high over the start line
            p.look(Vector3(0, 6, 48), Vector3(0, 15, 0));
        else
            p.look(Vector3(radius * 1.6f, radius * 1.0f, radius * 2.0f), Vector3(0, mode == "particle" ? radius * 0.3f : 0, 0));
        p.save(a.at(2));
    }
    else if (mode == "track")
    {
        // A square image, 900 pixels by default.
        unsigned s = unsigned(num(2, 900));
        Preview p(gl3, s, s);
        p.studio();
        p.scene->setAmbientLight(Ogre::ColourValue(0.6f, 0.6f, 0.6f));
        Ogre::SceneNode* t = p.scene->getRootSceneNode()->createChildSceneNode("I'm Track");
        t->attachObject(p.scene->createEntity("testTrack3.mesh"));
        t->translate(0, -0.1f, 0);
        TrackFiles f;
        flatColour("Preview/Waypoint", Ogre::ColourValue(0.9f, 0.1f, 0.1f));
        flatColour("Preview/Gate", Ogre::ColourValue(0.1f, 0.8f, 1.0f));
        for (const Vector3& w : f.wp)
        {
            Ogre::Entity* e = p.scene->createEntity("sphere.mesh");
            e->setMaterialName("Preview/Waypoint");
            // A small sphere 1 unit above each waypoint.
            Ogre::SceneNode* n = p.scene->getRootSceneNode()->createChildSceneNode(w + Vector3(0, 1, 0));
            n->setScale(0.05f, 0.05f, 0.05f);
            n->attachObject(e);
        }
        for (int g : f.gates)
        {
            // The gate as the game builds it: 20 wide across the road, facing the previous waypoint.
            Ogre::Entity* e = p.scene->createEntity("cube.mesh");
            e->setMaterialName("Preview/Gate");
            Ogre::SceneNode* n = p.scene->getRootSceneNode()->createChildSceneNode();
            n->setScale(0.2f, 0.06f, 0.012f);
            // Faces the node from waypoint g back towards waypoint g - 1 and raises it 2 units;
            // the scale flattens the cube into a wide thin bar.
            n->setDirection(f.wp[g - 1] - f.wp[g]);
            n->setPosition(f.wp[g] + Vector3(0, 2, 0));
            n->attachObject(e);
        }
        for (int i : f.pickups)
        {
            Ogre::SceneNode* n = p.scene->getRootSceneNode()->createChildSceneNode(f.wp[i]);
            n->setScale(8, 8, 8);
            n->attachObject(p.scene->createEntity("AmmoBox.mesh"));
        }
        // Frames all waypoints: the larger of the x and z extents plus 12% becomes the square
        // orthographic window. A 400 x 300 box gives 448.
        Ogre::AxisAlignedBox box;
        for (const Vector3& w : f.wp)
            box.merge(w);
        Vector3 c = box.getCenter();
        float span = std::max(box.getSize().x, box.getSize().z) * 1.12f;
        p.camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
        p.camera->setOrthoWindow(span, span);
        // 500 above the centre, pitched -90 degrees about X so it looks straight down.
        p.camera->getParentSceneNode()->setPosition(c + Vector3(0, 500, 0));
        p.camera->getParentSceneNode()->setOrientation(
            Ogre::Quaternion(Ogre::Degree(-90), Vector3::UNIT_X));   // looking down, +Z towards the bottom
        p.scene->setSkyBoxEnabled(false);
        p.save(a.at(1));
    }
    else if (mode == "hud")
    {
        const unsigned W = 1280, H = 720;
        Preview p(gl3, W, H);
        p.scene->setAmbientLight(Ogre::ColourValue(0.6f, 0.6f, 0.6f));
        // Two lights of the default type at x = -1000 and +1000, 1000 high.
        for (int i = 0; i < 2; ++i)
        {
            Ogre::Light* l = p.scene->createLight();
            l->setDiffuseColour(1, 1, 1);
            l->setSpecularColour(0.6f, 0.6f, 0.6f);
            p.scene->getRootSceneNode()->createChildSceneNode(Vector3(i * 2000.0f - 1000, 1000, 0))->attachObject(l);
        }
        p.scene->setSkyBox(true, "Examples/MorningSkyBox", 200);
        Ogre::SceneNode* t = p.scene->getRootSceneNode()->createChildSceneNode("I'm Track");
        t->attachObject(p.scene->createEntity("testTrack3.mesh"));
        t->translate(0, -0.1f, 0);
        Ogre::SceneNode* carNode = p.scene->getRootSceneNode()->createChildSceneNode(Vector3(0, 0.45f, 0));
        // Defaults to duneCar_v2.scene when no scene file is given.
        p.loadCar(a.size() > 2 ? a[2] : "duneCar_v2.scene", carNode);
        carNode->yaw(Ogre::Degree(-90), Ogre::Node::TS_WORLD);
        p.camera->setFOVy(Ogre::Degree(45));
        // The car is turned to face -X. The eye is 1.4 behind its centre and 0.6 above it, looking
        // along -X past it, as in a race view.
        p.look(Vector3(1.4f, 0.45f + 0.6f, 0), Vector3(-10, 0.45f + 0.6f, 0));
        OgreBites::TrayManager trays("PreviewTrays", p.window);
        trays.hideCursor();
        trays.createDecorWidget(OgreBites::TL_TOPRIGHT, "map", "SdkTrays/Map1");
        Ogre::OverlayManager& om = Ogre::OverlayManager::getSingleton();
        // A separate overlay for the dots. Overlays with a higher z-order draw on top.
        Ogre::Overlay* layer = om.create("dotLayer");
        layer->setZOrder(350);
        TrackFiles f;
        MapTransform mapTransform;
        std::string error;
        // The stage-1 map transform, which turns world x and z into dot positions for a window of
        // width W. A load failure throws its message.
        if (!mapTransform.load(MapTransform::fileOf(1), error))
            throw std::runtime_error(error);
        std::vector<Ogre::OverlayElement*> dots;
        // One dot on every ninth waypoint, each element given a unique name from its index.
        for (size_t i = 0; i < f.wp.size(); i += 9)
        {
            Ogre::OverlayElement* dot =
                om.createOverlayElementFromTemplate("SdkTrays/Dot", "Panel", "dot" + std::to_string(i));
            layer->add2D(static_cast<Ogre::OverlayContainer*>(dot));
            const Ogre::Vector2 place = mapTransform.dotPosition(static_cast<Ogre::Real>(W), f.wp[i].x, f.wp[i].z);
            dot->setPosition(place.x, place.y);
            dots.push_back(dot);
        }
        layer->show();
        Ogre::OverlayElement* map = trays.getWidget("map")->getOverlayElement();
        // One frame is rendered first so the tray layout is computed before the map widget's
        // derived position is read. The derived left and top are fractions of the window and are
        // scaled here to pixels.
        p.root->renderOneFrame(0.016f);
        std::cout << "[Preview] map widget at (" << map->_getDerivedLeft() * W << ", " << map->_getDerivedTop() * H
                  << "), size " << map->getWidth() << " x " << map->getHeight() << "; window " << W << "\n";
        p.save(a.at(1));
        // Dots and their layer are destroyed while the overlay manager still exists, before the
        // trays and the Preview go out of scope.
        for (Ogre::OverlayElement* d : dots)
        {
            layer->remove2D(static_cast<Ogre::OverlayContainer*>(d));
            om.destroyOverlayElement(d);
        }
        om.destroy(layer);
        trays.destroyAllWidgets();
    }
    else if (mode == "view")
    {
        // Width and height come from a[10] and a[11], the eye from a[3..5] and the target from
        // a[6..8]. The defaults look from (0, 10, 0) towards (0, 0, -100).
        Preview p(gl3, unsigned(num(10, 1280)), unsigned(num(11, 720)));
        p.studio();
        Ogre::Entity* shown = p.gameMesh(a.at(1));
        p.scene->getRootSceneNode()->createChildSceneNode()->attachObject(shown);
        // The sky is optional (a[9]) and is drawn 2000 units out, inside the far clip of 5000 set
        // below.
        if (a.size() > 9)
            p.sky(a.at(9), shown, 2000);
        p.camera->setNearClipDistance(0.5f);
        p.camera->setFarClipDistance(5000.0f);
        p.camera->setFOVy(Ogre::Degree(50));
        p.look(Vector3(num(3, 0), num(4, 10), num(5, 0)), Vector3(num(6, 0), num(7, 0), num(8, -100)));
        p.save(a.at(2));
    }
    else if (mode == "sky")
    {
        Preview p(gl3, 960, 540);
        p.scene->setSkyBox(true, "Examples/MorningSkyBox", 200);
        p.camera->setFOVy(Ogre::Degree(75));
        // Looks from the origin along a[2..4], by default slightly upward.
        p.look(Vector3::ZERO, Vector3(num(2, -0.55f), num(3, 0.15f), num(4, -0.8f)));
        p.save(a.at(1));
    }
    else
    {
        std::cerr << "unknown mode " << mode << "\n";
        // Status 2, as for a usage error.
        return 2;
    }
    return 0;
}
}

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // --gl3 is recognised only as the first argument and is removed before the mode is read.
    bool gl3 = !args.empty() && args[0] == "--gl3";
    if (gl3)
        args.erase(args.begin());
    // Every mode needs at least the mode and one more argument. Exit status is 0 on success, 1
    // when rendering throws, and 2 for usage errors.
    if (args.size() < 2)
    {
        std::cerr << "usage: see the head of tools/preview/preview.cpp\n";
        return 2;
    }
    try
    {
        return run(gl3, args);
    }
    catch (const std::exception& e)
    {
        std::cerr << "[Preview] " << e.what() << "\n";
        return 1;
    }
}
