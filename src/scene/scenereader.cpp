#include "scene/scenereader.h"

#include "scene/carloader.h"
#include "scene/dotsceneloader.h"

#include <Ogre.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Ogre
{

// ---------------------------------------------------------------- helpers

namespace
{
TiXmlElement* child(TiXmlElement* xml, const char* name)
{
    return xml->FirstChildElement(name);
}

TiXmlElement* next(TiXmlElement* xml, const char* name)
{
    return xml->NextSiblingElement(name);
}

bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Bounds a mesh can be drawn and given a body with: a finite box that holds
// something, and a finite sphere around it.
bool usableBounds(const Mesh& mesh)
{
    const AxisAlignedBox& box = mesh.getBounds();
    const Real radius = mesh.getBoundingSphereRadius();
    return box.isFinite() && finite(box.getMinimum()) && finite(box.getMaximum()) &&
           std::isfinite(radius) && radius > 0;
}

// TinyXML parses, copies and frees elements recursively, and so does the
// reader: a file nested tens of thousands of levels deep would run the
// stack out. Real scenes nest a handful of levels.
const int MAX_NESTING = 256;

// How deeply the elements of `text` nest, counted the way an XML parser
// opens and closes them: start tags open (unless they close themselves),
// end tags close, and declarations, comments, CDATA and quoted attribute
// values are stepped over. Stops counting once `limit` is passed.
int nestingDepth(const String& text, int limit)
{
    const size_t size = std::min(text.size(), text.find('\0'));   // the parser stops at a NUL
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    auto skipPast = [&](const char* end) {
        const size_t at = text.find(end, i);
        i = at == String::npos ? size : at + std::strlen(end);
    };
    while (i < size && deepest <= limit)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0)
            skipPast("-->");
        else if (text.compare(i, 9, "<![CDATA[") == 0)
            skipPast("]]>");
        else if (i + 1 < size && (text[i + 1] == '?' || text[i + 1] == '!'))
            skipPast(">");
        else if (i + 1 < size && text[i + 1] == '/')
        {
            depth = std::max(0, depth - 1);
            skipPast(">");
        }
        else
        {
            // A start tag: find its end outside quoted values.
            char quote = 0;
            size_t j = i + 1;
            for (; j < size; ++j)
            {
                if (quote)
                    quote = text[j] == quote ? 0 : quote;
                else if (text[j] == '"' || text[j] == '\'')
                    quote = text[j];
                else if (text[j] == '>')
                    break;
            }
            if (j >= size || text[j - 1] != '/')
                deepest = std::max(deepest, ++depth);
            i = j + 1;
        }
    }
    return deepest;
}
} // namespace

template <class Loader, class Record>
SceneReader<Loader, Record>::SceneReader()
    : mSceneMgr(nullptr)
    , mAttachNode(nullptr)
{
}

template <class Loader, class Record>
String SceneReader<Loader, Record>::getProperty(const String& nodeName, const String& propertyName) const
{
    for (const Record& record : mNodeProperties)
        if (record.nodeName == nodeName && record.propertyNm == propertyName)
            return record.valueName;
    return "";
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::log(const String& text) const
{
    LogManager::getSingleton().logMessage(String(Loader::SPEAKER) + text);
}

// ---------------------------------------------------------------- attribute conventions

template <class Loader, class Record>
String SceneReader<Loader, Record>::getAttrib(TiXmlElement* xml, const char* attrib, const String& defaultValue)
{
    const char* value = xml->Attribute(attrib);
    return value ? String(value) : defaultValue;
}

template <class Loader, class Record>
Real SceneReader<Loader, Record>::getAttribReal(TiXmlElement* xml, const char* attrib, Real defaultValue)
{
    const char* value = xml->Attribute(attrib);
    return value ? StringConverter::parseReal(value) : defaultValue;
}

template <class Loader, class Record>
bool SceneReader<Loader, Record>::getAttribBool(TiXmlElement* xml, const char* attrib, bool defaultValue)
{
    // Exactly "true" is true: "TRUE", "1" and "yes" are false on purpose,
    // so a scene file reads the same in every tool that writes or reads it.
    const char* value = xml->Attribute(attrib);
    return value ? String(value) == "true" : defaultValue;
}

template <class Loader, class Record>
Vector3 SceneReader<Loader, Record>::parseVector3(TiXmlElement* xml)
{
    return Vector3(getAttribReal(xml, "x"), getAttribReal(xml, "y"), getAttribReal(xml, "z"));
}

template <class Loader, class Record>
Quaternion SceneReader<Loader, Record>::parseQuaternion(TiXmlElement* xml)
{
    if (xml->Attribute("qx"))
        return Quaternion(getAttribReal(xml, "qw"), getAttribReal(xml, "qx"),
                          getAttribReal(xml, "qy"), getAttribReal(xml, "qz"));
    if (xml->Attribute("axisX"))
    {
        Vector3 axis(getAttribReal(xml, "axisX"), getAttribReal(xml, "axisY"), getAttribReal(xml, "axisZ"));
        // The angle-axis constructor wants a unit axis; an exporter writing
        // (0, 2, 0) still means "about Y".
        if (axis != Vector3::ZERO)
            axis.normalise();
        return Quaternion(Angle(getAttribReal(xml, "angle")), axis);
    }
    // Euler angles are read by some exporters' files but have never meant anything here.
    getAttribReal(xml, "angleX");
    getAttribReal(xml, "angleY");
    getAttribReal(xml, "angleZ");
    return Quaternion::IDENTITY;
}

template <class Loader, class Record>
ColourValue SceneReader<Loader, Record>::parseColour(TiXmlElement* xml)
{
    return ColourValue(getAttribReal(xml, "r"), getAttribReal(xml, "g"),
                       getAttribReal(xml, "b"), getAttribReal(xml, "a", 1));
}

// ---------------------------------------------------------------- file

template <class Loader, class Record>
void SceneReader<Loader, Record>::readScene(const String& sceneName, const String& groupName,
                                            SceneManager* sceneManager, SceneNode* attachNode,
                                            const String& prependNode)
{
    assert(sceneManager && "a scene needs a scene manager to be built into");
    mGroupName   = groupName;
    mSceneMgr    = sceneManager;
    mPrependNode = prependNode;
    mStaticObjects.clear();
    mDynamicObjects.clear();
    mDamagedMeshes.clear();

    // The document is owned here and dies with this call, however it ends
    // (an exception from an unprotected light or camera included).
    std::unique_ptr<TiXmlDocument> document;
    try
    {
        String baseName, path;
        StringUtil::splitFilename(sceneName, baseName, path);

        ResourceGroupManager& groups = ResourceGroupManager::getSingleton();
        // Look in the named group first and fall back to every group, as
        // scene files are sometimes declared beside the media that use them.
        const bool inGroup = groups.resourceGroupExists(groupName) && groups.resourceExists(groupName, baseName);
        DataStreamPtr stream = groups.openResource(baseName, inGroup ? groupName : RGN_AUTODETECT);
        const String text = stream->getAsString();
        stream->close();

        if (nestingDepth(text, MAX_NESTING) > MAX_NESTING)
        {
            log("Error: the scene nests elements more than " + StringConverter::toString(MAX_NESTING) +
                " levels deep");
            return;
        }

        document.reset(new TiXmlDocument());
        document->Parse(text.c_str());
        if (document->Error())
        {
            log("The TiXmlDocument reported an error");
            return;
        }
    }
    catch (...)
    {
        log("Error creating TiXmlDocument");
        return;
    }

    TiXmlElement* root = document->RootElement();
    if (!root || String(root->Value()) != "scene")
    {
        log("Error: Invalid .scene File. Missing <scene>");
        return;
    }

    mAttachNode = attachNode ? attachNode : mSceneMgr->getRootSceneNode();
    processScene(root);
}

// ---------------------------------------------------------------- scene and nodes

template <class Loader, class Record>
void SceneReader<Loader, Record>::processScene(TiXmlElement* xml)
{
    String message = "Parsing dotScene file with version " + getAttrib(xml, "formatVersion", "unknown");
    if (xml->Attribute("ID"))
        message += ", id " + getAttrib(xml, "ID");
    if (xml->Attribute("sceneManager"))
        message += ", scene manager " + getAttrib(xml, "sceneManager");
    if (xml->Attribute("minOgreVersion"))
        message += ", min. Ogre version " + getAttrib(xml, "minOgreVersion");
    if (xml->Attribute("author"))
        message += ", author " + getAttrib(xml, "author");
    log(message);

    if (TiXmlElement* e = child(xml, "nodes"))
        processNodes(e);
    // <externals>, <terrain>, <userDataReference> and <octree> are not built here.
    if (TiXmlElement* e = child(xml, "environment"))
        processEnvironment(e);
    // Scene-level light and camera: only the first of each, attached to no node.
    if (TiXmlElement* e = child(xml, "light"))
        processLight(e, nullptr);
    if (TiXmlElement* e = child(xml, "camera"))
        processCamera(e, nullptr);
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processNodes(TiXmlElement* xml)
{
    for (TiXmlElement* e = child(xml, "node"); e; e = next(e, "node"))
        processNode(e, nullptr);

    if (TiXmlElement* e = child(xml, "position"))
    {
        mAttachNode->setPosition(parseVector3(e));
        mAttachNode->setInitialState();
    }
    if (TiXmlElement* e = child(xml, "rotation"))
    {
        mAttachNode->setOrientation(parseQuaternion(e));
        mAttachNode->setInitialState();
    }
    if (TiXmlElement* e = child(xml, "scale"))
    {
        mAttachNode->setScale(parseVector3(e));
        mAttachNode->setInitialState();
    }
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processNode(TiXmlElement* xml, SceneNode* parent)
{
    const String name = mPrependNode + getAttrib(xml, "name");
    SceneNode* node = self().createNode(parent ? parent : mAttachNode, name);

    if (TiXmlElement* e = child(xml, "position"))
    {
        node->setPosition(parseVector3(e));
        node->setInitialState();
    }
    if (TiXmlElement* e = child(xml, "rotation"))
    {
        node->setOrientation(parseQuaternion(e));
        node->setInitialState();
    }
    if (TiXmlElement* e = child(xml, "scale"))
    {
        node->setScale(parseVector3(e));
        node->setInitialState();
    }

    if (TiXmlElement* e = child(xml, "lookTarget"))
        processLookTarget(e, node);
    if (TiXmlElement* e = child(xml, "trackTarget"))
        processTrackTarget(e, node);

    auto nodes = [&] {
        for (TiXmlElement* e = child(xml, "node"); e; e = next(e, "node"))
            processNode(e, node);
    };
    auto entities = [&] {
        for (TiXmlElement* e = child(xml, "entity"); e; e = next(e, "entity"))
            processEntity(e, node);
    };
    if (Loader::ENTITIES_BEFORE_NODES)
    {
        entities();
        nodes();
    }
    else
    {
        nodes();
        entities();
    }
    for (TiXmlElement* e = child(xml, "light"); e; e = next(e, "light"))
        processLight(e, node);
    for (TiXmlElement* e = child(xml, "camera"); e; e = next(e, "camera"))
        processCamera(e, node);
    for (TiXmlElement* e = child(xml, "particleSystem"); e; e = next(e, "particleSystem"))
        processParticleSystem(e, node);
    // <billboardSet>, <plane> and <userDataReference> of a node are not built.
}

// ---------------------------------------------------------------- entities

template <class Loader, class Record>
void SceneReader<Loader, Record>::processEntity(TiXmlElement* xml, SceneNode* node)
{
    const String name         = getAttrib(xml, "name");
    const String meshFile     = getAttrib(xml, "meshFile");
    const String materialFile = getAttrib(xml, "materialFile");
    const bool   isStatic     = getAttribBool(xml, "static", true);
    const bool   castShadows  = getAttribBool(xml, "castShadows", true);

    (isStatic ? mStaticObjects : mDynamicObjects).push_back(name);

    Entity* entity = nullptr;
    try
    {
        MeshPtr mesh = MeshManager::getSingleton().load(meshFile, mGroupName,
                                                        HardwareBuffer::HBU_STATIC_WRITE_ONLY,
                                                        HardwareBuffer::HBU_STATIC_WRITE_ONLY, true, true);
        // A mesh file cut short loads without its bounds (they come last),
        // and with vertices that were never read; such a mesh would carry
        // garbage, NaN among it, into the scene graph and the physics.
        if (!usableBounds(*mesh))
        {
            log("Error: mesh '" + meshFile + "' has no usable bounds (a damaged file?); entity '" + name +
                "' is left out");
            mDamagedMeshes.push_back(meshFile);
            return;
        }
        entity = self().createEntity(name, meshFile);
        entity->setCastShadows(castShadows);
        node->attachObject(entity);
        if (!materialFile.empty())
            entity->setMaterialName(materialFile);
        self().assignEntity(name, node);
    }
    catch (const Exception&)
    {
        log("Error loading an entity!");
    }

    if (TiXmlElement* e = child(xml, "userDataReference"))
        if (entity)
            processUserDataReference(e, entity);
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processUserDataReference(TiXmlElement* xml, Entity* entity)
{
    entity->getUserObjectBindings().setUserAny(Any(getAttrib(xml, "id")));
}

// ---------------------------------------------------------------- lights and cameras

// Lights and cameras created at scene level hang from no node, so their own
// position and direction are the only way to place them; the engine marks
// these setters as old but keeps them working for exactly this.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

template <class Loader, class Record>
void SceneReader<Loader, Record>::processLight(TiXmlElement* xml, SceneNode* node)
{
    Light* light = mSceneMgr->createLight(getAttrib(xml, "name"));
    if (node)
        node->attachObject(light);

    const String type = getAttrib(xml, "type");
    if (type == "point" || type == "radPoint")
        light->setType(Light::LT_POINT);
    else if (type == "directional")
        light->setType(Light::LT_DIRECTIONAL);
    else if (type == "spot")
        light->setType(Light::LT_SPOTLIGHT);

    light->setVisible(getAttribBool(xml, "visible", true));
    light->setCastShadows(getAttribBool(xml, "castShadows", true));

    if (TiXmlElement* e = child(xml, "position"))
        light->setPosition(parseVector3(e));
    if (TiXmlElement* e = child(xml, "normal"))
        light->setDirection(parseVector3(e));
    if (TiXmlElement* e = child(xml, "colourDiffuse"))
        light->setDiffuseColour(parseColour(e));
    if (TiXmlElement* e = child(xml, "colourSpecular"))
        light->setSpecularColour(parseColour(e));
    if (TiXmlElement* e = child(xml, "lightRange"))
        processLightRange(e, light);
    if (TiXmlElement* e = child(xml, "lightAttenuation"))
        processLightAttenuation(e, light);
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processLightRange(TiXmlElement* xml, Light* light)
{
    light->setSpotlightRange(Angle(getAttribReal(xml, "inner")), Angle(getAttribReal(xml, "outer")),
                             getAttribReal(xml, "falloff", 1));
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processLightAttenuation(TiXmlElement* xml, Light* light)
{
    light->setAttenuation(getAttribReal(xml, "range"), getAttribReal(xml, "constant"),
                          getAttribReal(xml, "linear"), getAttribReal(xml, "quadratic"));
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processCamera(TiXmlElement* xml, SceneNode* node)
{
    const String name = getAttrib(xml, "name");
    Camera* camera = mSceneMgr->createCamera(name);
    if (node)
        node->attachObject(camera);

    camera->setFOVy(Degree(getAttribReal(xml, "fov", 45)));
    camera->setAspectRatio(getAttribReal(xml, "aspectRatio", 1.3333f));
    const String projection = getAttrib(xml, "projectionType", "perspective");
    if (projection == "perspective")
        camera->setProjectionType(PT_PERSPECTIVE);
    else if (projection == "orthographic")
        camera->setProjectionType(PT_ORTHOGRAPHIC);

    if (TiXmlElement* e = child(xml, "clipping"))
    {
        // The engine refuses a near plane at or behind the eye (and a missing
        // "near" reads as 0); that must not abort the whole scene, so such a
        // camera keeps the engine's near distance.
        const Real nearDistance = getAttribReal(e, "near");
        if (nearDistance > 0)
            camera->setNearClipDistance(nearDistance);
        else
            log("Camera '" + name + "' has a near clip distance of " + StringConverter::toString(nearDistance) +
                "; keeping " + StringConverter::toString(camera->getNearClipDistance()));
        camera->setFarClipDistance(getAttribReal(e, "far"));
    }
    if (TiXmlElement* e = child(xml, "position"))
        camera->setPosition(parseVector3(e));
    if (TiXmlElement* e = child(xml, "rotation"))
        camera->setOrientation(parseQuaternion(e));
    // <normal>, <lookTarget>, <trackTarget> and <userDataReference> of a camera are not built.
}

#pragma GCC diagnostic pop

// ---------------------------------------------------------------- targets and particles

template <class Loader, class Record>
void SceneReader<Loader, Record>::processLookTarget(TiXmlElement* xml, SceneNode* node)
{
    const String nodeName   = getAttrib(xml, "nodeName");
    const String relativeTo = getAttrib(xml, "relativeTo", "parent");
    Node::TransformSpace space = Node::TS_PARENT;
    if (relativeTo == "local")
        space = Node::TS_LOCAL;
    else if (relativeTo == "world")
        space = Node::TS_WORLD;

    TiXmlElement* positionXml = child(xml, "position");
    Vector3 target = positionXml ? parseVector3(positionXml) : Vector3::ZERO;
    TiXmlElement* directionXml = child(xml, "localDirection");
    const Vector3 localDirection = directionXml ? parseVector3(directionXml) : Vector3::NEGATIVE_UNIT_Z;

    if (nodeName.empty() && !positionXml)
    {
        log("A look target needs a nodeName or a <position>; skipped");
        return;
    }

    try
    {
        if (!nodeName.empty())
            target = mSceneMgr->getSceneNode(nodeName)->_getDerivedPosition();
        node->lookAt(target, space, localDirection);
    }
    catch (const Exception&)
    {
        log("Error processing a look target!");
    }
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processTrackTarget(TiXmlElement* xml, SceneNode* node)
{
    const String nodeName = getAttrib(xml, "nodeName");
    TiXmlElement* directionXml = child(xml, "localDirection");
    const Vector3 localDirection = directionXml ? parseVector3(directionXml) : Vector3::NEGATIVE_UNIT_Z;
    TiXmlElement* offsetXml = child(xml, "offset");
    const Vector3 offset = offsetXml ? parseVector3(offsetXml) : Vector3::ZERO;

    try
    {
        SceneNode* target = mSceneMgr->getSceneNode(nodeName);
        node->setAutoTracking(true, target, localDirection, offset);
    }
    catch (const Exception&)
    {
        log("Error processing a track target!");
    }
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processParticleSystem(TiXmlElement* xml, SceneNode* node)
{
    const String name = getAttrib(xml, "name");
    const String file = getAttrib(xml, "file");
    try
    {
        ParticleSystem* particles = mSceneMgr->createParticleSystem(name, file);
        node->attachObject(particles);
    }
    catch (const Exception&)
    {
        log("Error creating a particle system!");
    }
}

// ---------------------------------------------------------------- environment

template <class Loader, class Record>
void SceneReader<Loader, Record>::processEnvironment(TiXmlElement* xml)
{
    if (TiXmlElement* e = child(xml, "fog"))
        processFog(e);
    if (TiXmlElement* e = child(xml, "skyBox"))
        processSkyBox(e);
    if (TiXmlElement* e = child(xml, "skyDome"))
        processSkyDome(e);
    if (TiXmlElement* e = child(xml, "skyPlane"))
        processSkyPlane(e);
    if (TiXmlElement* e = child(xml, "clipping"))
    {
        // Read for completeness: the scene's clipping belongs to whoever
        // owns the camera that renders it.
        getAttribReal(e, "near", 0);
        getAttribReal(e, "far", 1);
    }
    if (TiXmlElement* e = child(xml, "colourAmbient"))
        mSceneMgr->setAmbientLight(parseColour(e));
    // <colourBackground> and <userDataReference> are not built.
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processFog(TiXmlElement* xml)
{
    const Real density = getAttribReal(xml, "expDensity", 0.001f);
    const Real start   = getAttribReal(xml, "linearStart", 0);
    const Real end     = getAttribReal(xml, "linearEnd", 1);
    const String mode  = getAttrib(xml, "mode");

    FogMode fogMode = FOG_NONE;
    if (mode == "exp")
        fogMode = FOG_EXP;
    else if (mode == "exp2")
        fogMode = FOG_EXP2;
    else if (mode == "linear")
        fogMode = FOG_LINEAR;

    TiXmlElement* colourXml = child(xml, "colourDiffuse");
    const ColourValue colour = colourXml ? parseColour(colourXml) : ColourValue::White;

    mSceneMgr->setFog(fogMode, colour, density, start, end);
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processSkyBox(TiXmlElement* xml)
{
    const String material = getAttrib(xml, "material");
    const Real distance   = getAttribReal(xml, "distance", 5000);
    const bool drawFirst  = getAttribBool(xml, "drawFirst", true);
    TiXmlElement* rotationXml = child(xml, "rotation");
    const Quaternion rotation = rotationXml ? parseQuaternion(rotationXml) : Quaternion::IDENTITY;

    mSceneMgr->setSkyBox(true, material, distance, drawFirst, rotation, mGroupName);
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processSkyDome(TiXmlElement* xml)
{
    const String material = getAttrib(xml, "material");
    const Real curvature  = getAttribReal(xml, "curvature", 10);
    const Real tiling     = getAttribReal(xml, "tiling", 8);
    const Real distance   = getAttribReal(xml, "distance", 4000);
    const bool drawFirst  = getAttribBool(xml, "drawFirst", true);
    TiXmlElement* rotationXml = child(xml, "rotation");
    const Quaternion rotation = rotationXml ? parseQuaternion(rotationXml) : Quaternion::IDENTITY;

    mSceneMgr->setSkyDome(true, material, curvature, tiling, distance, drawFirst, rotation,
                          16, 16, -1, mGroupName);
}

template <class Loader, class Record>
void SceneReader<Loader, Record>::processSkyPlane(TiXmlElement* xml)
{
    const String material = getAttrib(xml, "material");
    const Real planeX     = getAttribReal(xml, "planeX", 0);
    const Real planeY     = getAttribReal(xml, "planeY", -1);
    const Real planeD     = getAttribReal(xml, "planeD", 5000);
    const Real scale      = getAttribReal(xml, "scale", 1000);
    const Real bow        = getAttribReal(xml, "bow", 0);
    const Real tiling     = getAttribReal(xml, "tiling", 10);
    const bool drawFirst  = getAttribBool(xml, "drawFirst", true);

    // The format gives the normal's x and y only; a sky plane lies above or
    // beside the world, so z is 0.
    Plane plane;
    plane.normal = Vector3(planeX, planeY, 0);
    plane.d      = planeD;
    mSceneMgr->setSkyPlane(true, plane, material, scale, tiling, drawFirst, bow, 1, 1, mGroupName);
}

// Both loaders of the game; the template is not meant for others.
template class SceneReader<DotSceneLoader, nodeProperty>;
template class SceneReader<CarLoader, carNodeProperty>;

} // namespace Ogre
