/*
 * Gathers triangles into per-material parts and writes them out as one Ogre mesh. quad, box and
 * fan add flat-shaded geometry directly. grid builds an indexed patch whose normals are smoothed
 * and welded by position, and lathe and sphere are grids with their own position and UV functions.
 * Every adder goes through part(), so geometry with the same material name lands in one vertex and
 * index list whatever the call order. save() turns each non-empty part into a sub-mesh with its
 * own buffers, sets bounds and radius from all parts, then exports and releases the engine mesh.
 */
#include "meshbuilder.h"

#include <Ogre.h>
#include <OgreMeshSerializer.h>
#include <cmath>
#include <map>
#include <tuple>

using Ogre::Vector2;
using Ogre::Vector3;

// Linear search by name: the first matching part is reused, so parts never duplicate a material.
// The returned reference points into the vector and is invalidated when a later call for a new
// material grows it.
MeshPart& MeshBuilder::part(const std::string& material)
{
    for (MeshPart& p : parts)
        if (p.material == material)
            return p;
    parts.push_back(MeshPart{material, {}, {}});
    return parts.back();
}

void MeshBuilder::quad(const std::string& mat, const Vector3& a, const Vector3& b,
                       const Vector3& c, const Vector3& d, const Vector2& ta,
                       const Vector2& tb, const Vector2& tc, const Vector2& td)
{
    MeshPart& p = part(mat);
    // The normal comes from the first triangle a-b-c. If a, b and c are collinear (squared length
    // under 1e-12), the second triangle a-c-d is used instead, for example when a and b coincide
    // at a collapsed corner.
    Vector3 n = (b - a).crossProduct(c - a);
    if (n.squaredLength() < 1e-12f)
        n = (c - a).crossProduct(d - a);
    n.normalise();
    // Each quad gets four fresh vertices, shared with no neighbour, so its edges stay hard. The
    // indices form triangles 0-1-2 and 0-2-3, offset by the part's current vertex count.
    uint32_t base = static_cast<uint32_t>(p.verts.size());
    p.verts.push_back({a, n, ta});
    p.verts.push_back({b, n, tb});
    p.verts.push_back({c, n, tc});
    p.verts.push_back({d, n, td});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        p.idx.push_back(base + i);
}

void MeshBuilder::box(const std::string& mat, const Vector3& c, const Vector3& h,
                      float s, float yaw)
{
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    // T rotates a local offset about Y by yaw, then adds the centre. With yaw 0 it gives c + (x,
    // y, z); with yaw π/2 the offset (1, 0, 0) maps to c + (0, 0, -1).
    auto T = [&](float x, float y, float z) {
        return Vector3(c.x + x * cy + z * sy, c.y + y, c.z - x * sy + z * cy);
    };
    // Each UV extent is the face's full size times s, so a face 2 units wide with s = 1 repeats
    // the texture twice.
    const float X = h.x, Y = h.y, Z = h.z;
    // +X, -X, +Y, -Y, +Z, -Z faces; each counter-clockwise from outside.
    quad(mat, T(X, -Y, Z), T(X, -Y, -Z), T(X, Y, -Z), T(X, Y, Z),
         {0, 2 * Y * s}, {2 * Z * s, 2 * Y * s}, {2 * Z * s, 0}, {0, 0});
    quad(mat, T(-X, -Y, -Z), T(-X, -Y, Z), T(-X, Y, Z), T(-X, Y, -Z),
         {0, 2 * Y * s}, {2 * Z * s, 2 * Y * s}, {2 * Z * s, 0}, {0, 0});
    quad(mat, T(-X, Y, Z), T(X, Y, Z), T(X, Y, -Z), T(-X, Y, -Z),
         {0, 2 * Z * s}, {2 * X * s, 2 * Z * s}, {2 * X * s, 0}, {0, 0});
    quad(mat, T(-X, -Y, -Z), T(X, -Y, -Z), T(X, -Y, Z), T(-X, -Y, Z),
         {0, 0}, {2 * X * s, 0}, {2 * X * s, 2 * Z * s}, {0, 2 * Z * s});
    quad(mat, T(-X, -Y, Z), T(X, -Y, Z), T(X, Y, Z), T(-X, Y, Z),
         {0, 2 * Y * s}, {2 * X * s, 2 * Y * s}, {2 * X * s, 0}, {0, 0});
    quad(mat, T(X, -Y, -Z), T(-X, -Y, -Z), T(-X, Y, -Z), T(X, Y, -Z),
         {0, 2 * Y * s}, {2 * X * s, 2 * Y * s}, {2 * X * s, 0}, {0, 0});
}

void MeshBuilder::grid(const std::string& mat, int rows, int cols,
                       const std::function<Vector3(int, int)>& pos,
                       const std::function<Vector2(int, int)>& uv, bool wrapCols, bool flip)
{
    MeshPart& p = part(mat);
    // Vertices are laid out row by row from base, so at(r, c) = base + r*cols + c. With cols 5,
    // (1, 2) is base + 7.
    const uint32_t base = static_cast<uint32_t>(p.verts.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            p.verts.push_back({pos(r, c), Vector3::ZERO, uv(r, c)});
    auto at = [&](int r, int c) { return base + static_cast<uint32_t>(r * cols + c); };
    // Normals are summed only over triangles added by this call, not over the part's earlier
    // geometry.
    const size_t firstIdx = p.idx.size();
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c)
        {
            // Each cell becomes two triangles from its corners a=(r,c), b=(r+1,c), d=(r,c+1) and
            // e=(r+1,c+1). flip reverses the order within each triangle, which turns the faces the
            // other way.
            uint32_t a = at(r, c), b = at(r + 1, c), d = at(r, c + 1), e = at(r + 1, c + 1);
            if (flip)
            {
                for (uint32_t i : {a, d, b, d, e, b})
                    p.idx.push_back(i);
            }
            else
            {
                for (uint32_t i : {a, b, d, d, b, e})
                    p.idx.push_back(i);
            }
        }
    // Area-weighted normals, welded by position so closed seams and
    // collapsed poles come out smooth.
    std::map<std::tuple<long, long, long>, Vector3> acc;
    // Positions are rounded to 1e-4 units, so vertices within about 0.00005 on every axis share
    // one summed normal. The first and last columns of a closed sweep are such a pair.
    auto key = [](const Vector3& v) {
        return std::make_tuple(std::lround(v.x * 1e4), std::lround(v.y * 1e4), std::lround(v.z * 1e4));
    };
    for (size_t i = firstIdx; i < p.idx.size(); i += 3)
    {
        const Vector3& A = p.verts[p.idx[i]].p;
        const Vector3& B = p.verts[p.idx[i + 1]].p;
        const Vector3& C = p.verts[p.idx[i + 2]].p;
        // The unnormalised cross product is twice the triangle's area in length, so larger faces
        // weigh more in the sum.
        Vector3 n = (B - A).crossProduct(C - A);
        // Ogre's vectors start undefined: every sum starts at zero.
        for (int k = 0; k < 3; ++k)
            acc.try_emplace(key(p.verts[p.idx[i + k]].p), Vector3::ZERO).first->second += n;
    }
    (void)wrapCols;
    for (size_t i = base; i < p.verts.size(); ++i)
    {
        const auto found = acc.find(key(p.verts[i].p));
        const Vector3 n = found != acc.end() ? found->second : Vector3::ZERO;
        // Where the sum cancels, or the vertex belongs to no triangle, +Y is used in place of a
        // zero normal.
        p.verts[i].n = n.squaredLength() > 1e-20f ? n.normalisedCopy() : Vector3::UNIT_Y;
    }
}

void MeshBuilder::lathe(const std::string& mat, const Vector3& centre,
                        const std::vector<Vector2>& profile, int segments, float uScale, bool flip)
{
    const int rows = static_cast<int>(profile.size());
    // segments + 1 columns make the last column sit at angle 2π, on the same points as column 0,
    // so the two weld while the last keeps its own U of uScale.
    grid(mat, rows, segments + 1,
         [&](int r, int c) {
             float a = Ogre::Math::TWO_PI * c / segments;
             return centre + Vector3(profile[r].x, profile[r].y * std::cos(a), profile[r].y * std::sin(a));
         },
         [&](int r, int c) { return Vector2(uScale * c / segments, float(r) / (rows - 1)); },
         true, flip);
}

void MeshBuilder::sphere(const std::string& mat, const Vector3& centre, float radius,
                         int rings, int segments, const Vector3& scale)
{
    // rings + 1 rows run from theta 0 (the +Y pole) to π (the -Y pole). Every column of a pole row
    // lands on one point, so the weld gives each pole one normal. scale stretches the unit
    // direction per axis before the centre is added.
    grid(mat, rings + 1, segments + 1,
         [&](int r, int c) {
             float th = Ogre::Math::PI * r / rings;
             float ph = Ogre::Math::TWO_PI * c / segments;
             Vector3 d(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
             return centre + d * radius * scale;
         },
         [&](int r, int c) { return Vector2(float(c) / segments, float(r) / rings); }, true);
}

void MeshBuilder::fan(const std::string& mat, const std::vector<Vector3>& ring,
                      const std::vector<Vector2>& uvs)
{
    MeshPart& p = part(mat);
    Vector3 n = Vector3::ZERO;
    // The cross products of the fan's triangles are summed, weighted by area, to give the
    // polygon's normal.
    for (size_t i = 1; i + 1 < ring.size(); ++i)
        n += (ring[i] - ring[0]).crossProduct(ring[i + 1] - ring[0]);
    n.normalise();
    const uint32_t base = static_cast<uint32_t>(p.verts.size());
    for (size_t i = 0; i < ring.size(); ++i)
        p.verts.push_back({ring[i], n, uvs[i]});
    // Triangles 0-i-(i+1) for i from 1: a ring of k points gives k - 2 triangles, and fewer than
    // three points give none.
    for (uint32_t i = 1; i + 1 < ring.size(); ++i)
        for (uint32_t k : {0u, i, i + 1})
            p.idx.push_back(base + k);
}

size_t MeshBuilder::triangleCount() const
{
    size_t n = 0;
    for (const MeshPart& p : parts)
        n += p.idx.size() / 3;
    return n;
}

Ogre::AxisAlignedBox MeshBuilder::bounds() const
{
    Ogre::AxisAlignedBox box;
    for (const MeshPart& p : parts)
        for (const MeshVertex& v : p.verts)
            box.merge(v.p);
    return box;
}

void MeshBuilder::save(const std::string& path) const
{
    using namespace Ogre;
    // Numbers each manual mesh so its name in the mesh manager differs from every earlier one in
    // this run.
    static int serial = 0;
    MeshPtr mesh = MeshManager::getSingleton().createManual(
        "assetgen_" + StringConverter::toString(++serial), ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    // The largest distance of any vertex from the mesh origin, over all parts, not from the centre
    // of the bounds.
    float radius = 0;
    for (const MeshPart& part : parts)
    {
        // A part with no indices produces no sub-mesh.
        if (part.idx.empty())
            continue;
        SubMesh* sub = mesh->createSubMesh();
        sub->useSharedVertices = false;
        // The serializer writes the assigned material's name; the scripts are
        // not parsed here, so stand-ins carry the names.
        MaterialPtr mat = MaterialManager::getSingleton().getByName(part.material);
        if (!mat)
            mat = MaterialManager::getSingleton().create(part.material, ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        sub->setMaterial(mat);
        sub->vertexData = new VertexData();
        sub->vertexData->vertexCount = part.verts.size();
        VertexDeclaration* decl = sub->vertexData->vertexDeclaration;
        // Vertices are interleaved in source 0 as position, normal, UV. off ends at 32 bytes (8
        // floats), the vertex size the buffer is created with.
        size_t off = 0;
        off += decl->addElement(0, off, VET_FLOAT3, VES_POSITION).getSize();
        off += decl->addElement(0, off, VET_FLOAT3, VES_NORMAL).getSize();
        off += decl->addElement(0, off, VET_FLOAT2, VES_TEXTURE_COORDINATES, 0).getSize();
        HardwareVertexBufferSharedPtr vb = HardwareBufferManager::getSingleton().createVertexBuffer(
            off, part.verts.size(), HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        std::vector<float> data;
        data.reserve(part.verts.size() * 8);
        for (const MeshVertex& v : part.verts)
        {
            // The order here must match the declaration above: 3 position floats, 3 normal, 2 UV.
            data.insert(data.end(), {v.p.x, v.p.y, v.p.z, v.n.x, v.n.y, v.n.z, v.uv.x, v.uv.y});
            radius = std::max(radius, v.p.length());
        }
        vb->writeData(0, data.size() * sizeof(float), data.data(), true);
        sub->vertexData->vertexBufferBinding->setBinding(0, vb);

        // With at most 65535 vertices every index fits in 16 bits, so the indices are narrowed to
        // uint16. More vertices switch the buffer to 32 bits and idx is written as it is.
        const bool wide = part.verts.size() > 65535;
        HardwareIndexBufferSharedPtr ib = HardwareBufferManager::getSingleton().createIndexBuffer(
            wide ? HardwareIndexBuffer::IT_32BIT : HardwareIndexBuffer::IT_16BIT, part.idx.size(),
            HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        if (wide)
            ib->writeData(0, part.idx.size() * 4, part.idx.data(), true);
        else
        {
            std::vector<uint16_t> small(part.idx.begin(), part.idx.end());
            ib->writeData(0, small.size() * 2, small.data(), true);
        }
        sub->indexData->indexBuffer = ib;
        sub->indexData->indexCount = part.idx.size();
        sub->indexData->indexStart = 0;
    }
    // The bounds cover the vertices of every part, including parts skipped above for having no
    // indices.
    mesh->_setBounds(bounds());
    mesh->_setBoundingSphereRadius(radius);
    MeshSerializer().exportMesh(mesh.get(), path);
    // Only a loaded mesh frees its sub-meshes when it goes: mark it loaded
    // (a manual mesh with no loader) before letting it go.
    mesh->load();
    MeshManager::getSingleton().remove(mesh);
}
