// ============================================================================
// MeshConverter: reads the vertices and indices of an entity's mesh (shared
// and per-submesh vertex data), transforms them by a scale matrix and builds
// collision shapes from them. Lives only while a body is being made; the
// shapes it returns are owned by the caller.
// ============================================================================
#pragma once

#include <OgreMatrix4.h>
#include <OgreVector.h>
#include <memory>
#include <vector>

namespace Ogre { class Entity; }
class CollisionShape;
class btCollisionShape;

class MeshConverter
{
public:
    // The transform applied to every vertex is the matrix whose diagonal is
    // (scale.x, scale.y, scale.z, 1).
    MeshConverter(Ogre::Entity* entity, const Ogre::Vector3& scale);

    size_t getVertexCount() const   { return vertices.size(); }
    size_t getTriangleCount() const { return indices.size() / 3; }
    const std::vector<Ogre::Vector3>& getVertices() const { return vertices; }
    const std::vector<unsigned int>&  getIndices() const  { return indices; }

    // Shape builders. Each returns null (and logs why) when the mesh gives no
    // usable shape: no vertices, no triangles for the mesh shapes, or all
    // vertices in one point.
    // `smooth`: the mesh also knows which of its edges lie inside the
    // surface, so that a wheel rolling across one meets the surface there,
    // not the edge.
    std::unique_ptr<CollisionShape> createTrimesh(bool smooth = false) const;
    std::unique_ptr<CollisionShape> createConvex() const;
    std::unique_ptr<CollisionShape> createGImpact() const;
    std::unique_ptr<CollisionShape> createBox() const;
    std::unique_ptr<CollisionShape> createSphere() const;
    std::unique_ptr<CollisionShape> createCylinder() const;

private:
    void readEntity(Ogre::Entity* entity);
    bool hasVolume(const char* what) const;
    bool hasTriangles(const char* what) const;
    // Wraps a shape fitted around `centre` so it sits there on the body.
    std::unique_ptr<CollisionShape> placeAt(btCollisionShape* shape, const Ogre::Vector3& centre) const;

    Ogre::Matrix4              transform;  // scale applied to every vertex
    std::vector<Ogre::Vector3> vertices;   // transformed vertices of every submesh
    std::vector<unsigned int>  indices;    // triangle list into `vertices`
    Ogre::Vector3              boundsMin;  // of `vertices`
    Ogre::Vector3              boundsMax;  // of `vertices`
};

