/*
 * Turns an Ogre entity's mesh into Bullet collision shapes. The constructor reads the positions of
 * the submeshes, scaled, into one vertex list and their triangles into one index list, then
 * records the axis-aligned bounds. Each create method builds one kind of shape from those lists
 * after hasVolume or hasTriangles rejects empty or point-sized input with a log line and a null
 * result. Box, sphere and cylinder go through placeAt, which offsets them to the middle of the
 * bounds. The returned CollisionShape holds every Bullet object built for it.
 */
#include "physics/meshconverter.h"

#include "core/log.h"

#include "physics/collisionshape.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>
#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMesh.h>
#include <OgreSubMesh.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <limits>

namespace
{
    // Smallest extent that still counts as a size, in scene units.
    const Ogre::Real MIN_EXTENT = 1e-5f;


    btVector3 toBulletVector(const Ogre::Vector3& v) { return btVector3(v.x, v.y, v.z); }
}

MeshConverter::MeshConverter(Ogre::Entity* entity, const Ogre::Vector3& scale)
    : transform(Ogre::Matrix4::IDENTITY),
      boundsMin(Ogre::Vector3::ZERO), boundsMax(Ogre::Vector3::ZERO)
{
    // Only the diagonal is set: vertices are scaled, but neither rotated nor moved. The node's
    // position and orientation go to the body instead.
    transform[0][0] = scale.x;
    transform[1][1] = scale.y;
    transform[2][2] = scale.z;
    // Bounds are taken after reading, so they are in scaled units.
    readEntity(entity);

    // With no vertices the bounds stay at zero, and hasVolume rejects the mesh before the bounds
    // are used.
    if (!vertices.empty())
    {
        boundsMin = boundsMax = vertices.front();
        for (const Ogre::Vector3& v : vertices)
        {
            boundsMin.makeFloor(v);
            boundsMax.makeCeil(v);
        }
    }
}

// ---------------------------------------------------------------- reading

void MeshConverter::readEntity(Ogre::Entity* entity)
{
    const Ogre::MeshPtr& mesh = entity->getMesh();
    // A mesh-less entity leaves both lists empty, and every create method then returns null.
    if (!mesh)
        return;

    // Vertex data shared by several submeshes is read once; remember where.
    size_t sharedOffset = std::numeric_limits<size_t>::max();

    for (unsigned short s = 0; s < mesh->getNumSubMeshes(); ++s)
    {
        Ogre::SubMesh* sub = mesh->getSubMesh(s);
        // A submesh either has its own vertex data or points at the mesh's shared vertex data.
        Ogre::VertexData* vertexData = sub->useSharedVertices ? mesh->sharedVertexData : sub->vertexData;
        if (!vertexData || vertexData->vertexCount == 0)
            continue;

        // New vertices are appended, so this submesh's indices must be shifted by the list size
        // before reading.
        size_t base = vertices.size();
        bool   readVertices = true;
        if (sub->useSharedVertices)
        {
            // Later submeshes on shared data reuse the offset of the first copy instead of
            // appending the same vertices again.
            if (sharedOffset != std::numeric_limits<size_t>::max())
            {
                base = sharedOffset;
                readVertices = false;
            }
            else
                sharedOffset = base;
        }

        if (readVertices)
        {
            const Ogre::VertexElement* position =
                vertexData->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
            // Vertex data without positions adds no vertices. Its indices are skipped too, since
            // no base exists for them.
            if (!position)
                continue;
            Ogre::HardwareVertexBufferSharedPtr buffer =
                vertexData->vertexBufferBinding->getBuffer(position->getSource());
            Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
            // The lock maps the whole buffer. vertexStart counts vertices, so it is multiplied by
            // the stride to reach the first one.
            const unsigned char* start = static_cast<const unsigned char*>(lock.pData) +
                                         vertexData->vertexStart * buffer->getVertexSize();
            vertices.reserve(vertices.size() + vertexData->vertexCount);
            for (size_t i = 0; i < vertexData->vertexCount; ++i)
            {
                float* p = nullptr;
                position->baseVertexPointerToElement(
                    const_cast<unsigned char*>(start + i * buffer->getVertexSize()), &p);
                // Each position is read as three floats and scaled through the diagonal matrix.
                vertices.push_back(transform * Ogre::Vector3(p[0], p[1], p[2]));
            }
        }

        Ogre::IndexData* indexData = sub->indexData;
        if (!indexData || indexData->indexCount == 0 || !indexData->indexBuffer)
            continue;

        // Indices are relative to the vertex data's start (its base vertex).
        std::vector<unsigned int> raw(indexData->indexCount);
        {
            Ogre::HardwareIndexBufferSharedPtr ib = indexData->indexBuffer;
            Ogre::HardwareBufferLockGuard lock(ib, Ogre::HardwareBuffer::HBL_READ_ONLY);
            if (ib->getType() == Ogre::HardwareIndexBuffer::IT_32BIT)
            {
                const Ogre::uint32* src = static_cast<const Ogre::uint32*>(lock.pData) + indexData->indexStart;
                // The index width follows the buffer type: 32-bit indices are copied as they are,
                // 16-bit ones are widened.
                std::copy(src, src + raw.size(), raw.begin());
            }
            else
            {
                const Ogre::uint16* src = static_cast<const Ogre::uint16*>(lock.pData) + indexData->indexStart;
                std::copy(src, src + raw.size(), raw.begin());
            }
        }

        // Indices are checked against this vertex data's count before base is added, so the check
        // is local to the submesh.
        const size_t limit = vertexData->vertexCount;
        auto addTriangle = [&](unsigned int a, unsigned int b, unsigned int c) {
            if (a >= limit || b >= limit || c >= limit)
                return;  // out-of-range index in the file: drop the triangle
            // Adding base turns a local index into an index of the shared vertex list.
            indices.push_back(static_cast<unsigned int>(base + a));
            indices.push_back(static_cast<unsigned int>(base + b));
            indices.push_back(static_cast<unsigned int>(base + c));
        };
        switch (sub->operationType)
        {
        case Ogre::RenderOperation::OT_TRIANGLE_LIST:
            // Whole triples only: seven indices give two triangles, and the seventh index is
            // ignored.
            for (size_t i = 0; i + 2 < raw.size(); i += 3)
                addTriangle(raw[i], raw[i + 1], raw[i + 2]);
            break;
        case Ogre::RenderOperation::OT_TRIANGLE_STRIP:
            // Odd strip triangles swap their first two corners so that every triangle keeps the
            // same winding. For i = 1 the triangle is (raw[2], raw[1], raw[3]).
            for (size_t i = 0; i + 2 < raw.size(); ++i)
                if (i % 2 == 0) addTriangle(raw[i], raw[i + 1], raw[i + 2]);
                else            addTriangle(raw[i + 1], raw[i], raw[i + 2]);
            break;
        case Ogre::RenderOperation::OT_TRIANGLE_FAN:
            // Every fan triangle shares the first index: [0, 1, 2, 3] gives (0, 1, 2) and (0, 2,
            // 3).
            for (size_t i = 1; i + 1 < raw.size(); ++i)
                addTriangle(raw[0], raw[i], raw[i + 1]);
            break;
        default:
            break;  // points and lines have no surface
        }
    }
}

// ---------------------------------------------------------------- checks

bool MeshConverter::hasVolume(const char* what) const
{
    if (vertices.empty())
    {
        Log::line("Physics", Ogre::String("mesh has no vertices: no ") + what + " shape");
        return false;
    }
    const Ogre::Vector3 size = boundsMax - boundsMin;
    // Only the largest side decides. A flat quad 2 by 2 by 0 passes; all vertices within 1e-5 of
    // one point fail.
    if (std::max(size.x, std::max(size.y, size.z)) < MIN_EXTENT)
    {
        Log::line("Physics", Ogre::String("all vertices lie in one point: no ") + what + " shape");
        return false;
    }
    return true;
}

bool MeshConverter::hasTriangles(const char* what) const
{
    // Triangle shapes need the volume check first, so empty meshes log that reason and not the
    // missing triangles.
    if (!hasVolume(what))
        return false;
    if (indices.empty())
    {
        Log::line("Physics", Ogre::String("mesh has no triangles: no ") + what + " shape");
        return false;
    }
    return true;
}

std::unique_ptr<CollisionShape> MeshConverter::placeAt(btCollisionShape* shape,
                                                       const Ogre::Vector3& centre) const
{
    // A shape centred within MIN_EXTENT of the origin is used bare, without a compound.
    if (centre.squaredLength() < MIN_EXTENT * MIN_EXTENT)
        return std::unique_ptr<CollisionShape>(new CollisionShape(shape));
    // The compound moves the child by `centre`, because Bullet's primitive shapes are centred on
    // their own origin.
    btCompoundShape* compound = new btCompoundShape(false, 1);
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), toBulletVector(centre)), shape);
    // The child is passed so the CollisionShape deletes it after the compound that refers to it.
    return std::unique_ptr<CollisionShape>(new CollisionShape(compound, nullptr, shape));
}

// ---------------------------------------------------------------- builders

std::unique_ptr<CollisionShape> MeshConverter::createTrimesh(bool smooth) const
{
    if (!hasTriangles("triangle mesh"))
        return nullptr;
    // 32-bit indices and three-component vertices.
    btTriangleMesh* mesh = new btTriangleMesh(true, false);
    mesh->preallocateVertices(static_cast<int>(vertices.size()));
    mesh->preallocateIndices(static_cast<int>(indices.size()));
    for (const Ogre::Vector3& v : vertices)
        mesh->findOrAddVertex(toBulletVector(v), false);
    for (size_t i = 0; i < indices.size(); i += 3)
        mesh->addTriangleIndices(indices[i], indices[i + 1], indices[i + 2]);
    // True asks Bullet to build a quantized bounding-volume tree over the triangles.
    btBvhTriangleMeshShape* shape = new btBvhTriangleMeshShape(mesh, true);
    btTriangleInfoMap* edges = nullptr;
    if (smooth)
    {
        // Each triangle learns the angle to its neighbours; the contact
        // callback then bends a contact on an edge inside the surface back
        // to the face's normal.
        edges = new btTriangleInfoMap();
        // Computes the edge angles between neighbouring triangles of the finished tree.
        // contactAdded in the physics code later uses this map for shapes that have one.
        btGenerateInternalEdgeInfo(shape, edges);
    }
    return std::unique_ptr<CollisionShape>(new CollisionShape(shape, mesh, nullptr, edges));
}

std::unique_ptr<CollisionShape> MeshConverter::createGImpact() const
{
    if (!hasTriangles("concave mesh"))
        return nullptr;
    btTriangleMesh* mesh = new btTriangleMesh(true, false);
    for (const Ogre::Vector3& v : vertices)
        mesh->findOrAddVertex(toBulletVector(v), false);
    for (size_t i = 0; i < indices.size(); i += 3)
        mesh->addTriangleIndices(indices[i], indices[i + 1], indices[i + 2]);
    btGImpactMeshShape* shape = new btGImpactMeshShape(mesh);
    // A GImpact shape's bounds must be computed after its triangles exist and before it is used.
    shape->updateBound();
    return std::unique_ptr<CollisionShape>(new CollisionShape(shape, mesh));
}

std::unique_ptr<CollisionShape> MeshConverter::createConvex() const
{
    if (!hasVolume("convex"))
        return nullptr;
    btConvexHullShape* hull = new btConvexHullShape();
    for (const Ogre::Vector3& v : vertices)
        hull->addPoint(toBulletVector(v), false);
    // The hull's local bounds are recomputed once after every point has been added, since each
    // addPoint skipped it.
    hull->recalcLocalAabb();
    // Keep only the points on the hull: a detailed car mesh has many inside.
    hull->optimizeConvexHull();
    return std::unique_ptr<CollisionShape>(new CollisionShape(hull));
}

std::unique_ptr<CollisionShape> MeshConverter::createBox() const
{
    if (!hasVolume("box"))
        return nullptr;
    // Bullet boxes take half extents: bounds from (0,0,0) to (2,4,6) give (1,2,3), centred on
    // (1,2,3).
    btBoxShape* box = new btBoxShape(toBulletVector((boundsMax - boundsMin) * 0.5f));
    return placeAt(box, (boundsMax + boundsMin) * 0.5f);
}

std::unique_ptr<CollisionShape> MeshConverter::createSphere() const
{
    if (!hasVolume("sphere"))
        return nullptr;
    const Ogre::Vector3 centre = (boundsMax + boundsMin) * 0.5f;
    Ogre::Real radius2 = 0;
    for (const Ogre::Vector3& v : vertices)
        radius2 = std::max(radius2, (v - centre).squaredLength());
    btSphereShape* sphere = new btSphereShape(std::sqrt(radius2));
    return placeAt(sphere, centre);
}

std::unique_ptr<CollisionShape> MeshConverter::createCylinder() const
{
    if (!hasVolume("cylinder"))
        return nullptr;
    // Half extents again. Bullet's default cylinder runs along Y, so Y is the half height and X
    // the radius.
    btCylinderShape* cylinder = new btCylinderShape(toBulletVector((boundsMax - boundsMin) * 0.5f));
    return placeAt(cylinder, (boundsMax + boundsMin) * 0.5f);
}
