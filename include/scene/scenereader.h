// ---------------------------------------------------------------------------
// SceneReader: the part of our scene-file readers that every loader shares.
//
// Reads an XML scene file (the dotScene layout) from an Ogre resource group
// with TinyXML and builds it into a scene manager: node trees with their
// transforms, entities, lights, cameras, particle systems, look and track
// targets, fog, sky and ambient light. What differs between the track loader
// (DotSceneLoader) and the car loader (CarLoader) is supplied by the loader
// itself, which derives from SceneReader<itself, its record type> and
// provides, without any virtual call:
//
//   static constexpr const char* SPEAKER;       log prefix, e.g. "[CarLoader] "
//   static constexpr bool ENTITIES_BEFORE_NODES;  child order inside a <node>
//   SceneNode* createNode(SceneNode* parent, const String& fullName);
//   Entity*    createEntity(const String& name, const String& meshFile);
//   void       assignEntity(const String& name, SceneNode* node);
//
// Owns nothing it builds: nodes, entities, lights, cameras and particle
// systems belong to the scene manager. The document lives only inside one
// parse. Recoverable problems are logged with the loader's prefix; lights and
// cameras are not protected, so an engine exception while creating one (a
// name already in use) leaves the parse with everything before it built.
// ---------------------------------------------------------------------------
#pragma once

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreString.h>
#include <OgreVector.h>

#include <vector>

class TiXmlElement;

namespace Ogre
{

template <class Loader, class Record>
class SceneReader
{
public:
    // Value of the first node property record matching both names, else "".
    // Nothing in the scene format fills the records, so this is always "".
    String getProperty(const String& nodeName, const String& propertyName) const;

    // Entity names of the last parse whose "static" attribute was true / false.
    const std::vector<String>& getStaticObjects() const  { return mStaticObjects; }
    const std::vector<String>& getDynamicObjects() const { return mDynamicObjects; }
    // Mesh files of the last parse that loaded without usable bounds (a
    // damaged file: cut short, or bounds that are not finite). Their
    // entities are left out, so nothing of them reaches the scene graph.
    const std::vector<String>& getDamagedMeshes() const  { return mDamagedMeshes; }

protected:
    SceneReader();
    ~SceneReader() = default;   // destroyed only through the loader

    // Steps common to both loaders' parseDotScene: store the targets, clear
    // the name lists, read and parse the file, check the root and build it.
    void readScene(const String& sceneName, const String& groupName,
                   SceneManager* sceneManager, SceneNode* attachNode,
                   const String& prependNode);

    void log(const String& text) const;

    std::vector<Record> mNodeProperties;   // never filled by the scene format (getProperty)
    std::vector<String> mStaticObjects;    // names of entities with static="true", document order
    std::vector<String> mDynamicObjects;   // names of the other entities, document order
    std::vector<String> mDamagedMeshes;    // mesh files refused for their bounds, document order
    SceneManager*       mSceneMgr;         // target of the parse; not owned
    SceneNode*          mAttachNode;       // parent of the top-level nodes; not owned
    String              mGroupName;        // resource group of the file, its meshes and skies
    String              mPrependNode;      // put in front of every node name

private:
    Loader& self() { return static_cast<Loader&>(*this); }

    void processScene(TiXmlElement* xml);
    void processNodes(TiXmlElement* xml);
    void processNode(TiXmlElement* xml, SceneNode* parent);
    void processEntity(TiXmlElement* xml, SceneNode* node);
    void processLight(TiXmlElement* xml, SceneNode* node);
    void processCamera(TiXmlElement* xml, SceneNode* node);
    void processLookTarget(TiXmlElement* xml, SceneNode* node);
    void processTrackTarget(TiXmlElement* xml, SceneNode* node);
    void processParticleSystem(TiXmlElement* xml, SceneNode* node);
    void processEnvironment(TiXmlElement* xml);
    void processFog(TiXmlElement* xml);
    void processSkyBox(TiXmlElement* xml);
    void processSkyDome(TiXmlElement* xml);
    void processSkyPlane(TiXmlElement* xml);
    void processLightRange(TiXmlElement* xml, Light* light);
    void processLightAttenuation(TiXmlElement* xml, Light* light);
    void processUserDataReference(TiXmlElement* xml, Entity* entity);

    // Attribute conventions shared by every element.
    static String     getAttrib(TiXmlElement* xml, const char* attrib, const String& defaultValue = "");
    static Real       getAttribReal(TiXmlElement* xml, const char* attrib, Real defaultValue = 0);
    static bool       getAttribBool(TiXmlElement* xml, const char* attrib, bool defaultValue = false);
    static Vector3    parseVector3(TiXmlElement* xml);
    static Quaternion parseQuaternion(TiXmlElement* xml);
    static ColourValue parseColour(TiXmlElement* xml);
};

} // namespace Ogre
