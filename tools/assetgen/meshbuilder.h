// MeshBuilder: collects the triangles of one game mesh, split into parts by
// material, and writes them as a binary .mesh through Ogre's own serializer.
// Needs an Ogre::Root and a HardwareBufferManager (the generator runs with
// DefaultHardwareBufferManager and no render system). Owned by the generator
// function that builds one mesh; holds no engine object between calls.
#pragma once

#include <OgreVector.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MeshVertex
{
    Ogre::Vector3 p;    // position, mesh space
    Ogre::Vector3 n;    // unit normal
    Ogre::Vector2 uv;   // texture coordinate
};

struct MeshPart
{
    std::string             material;   // material name written into the sub-mesh
    std::vector<MeshVertex> verts;      // vertices of this part
    std::vector<uint32_t>   idx;        // triangle list, counter-clockwise front faces
};

class MeshBuilder
{
public:
    // Returns the part drawn with the material, creating it on first use.
    MeshPart& part(const std::string& material);

    // One flat quad a-b-c-d (counter-clockwise seen from the front), UVs per corner.
    void quad(const std::string& mat, const Ogre::Vector3& a, const Ogre::Vector3& b,
              const Ogre::Vector3& c, const Ogre::Vector3& d,
              const Ogre::Vector2& ta, const Ogre::Vector2& tb,
              const Ogre::Vector2& tc, const Ogre::Vector2& td);

    // Axis-aligned box with hard edges, transformed by rotation about Y then offset.
    // UVs are world-scaled by uvScale (texture repeats per unit).
    void box(const std::string& mat, const Ogre::Vector3& centre, const Ogre::Vector3& half,
             float uvScale, float yawRadians = 0.0f);

    // A smooth surface from a grid of rows x cols points: pos(r, c) and uv(r, c).
    // Normals are averaged over the patch, also across a closed seam in c
    // (wrapCols: the last column joins the first). Faces point to the side where
    // (p(r+1,c) - p(r,c)) x (p(r,c+1) - p(r,c)) points.
    void grid(const std::string& mat, int rows, int cols,
              const std::function<Ogre::Vector3(int, int)>& pos,
              const std::function<Ogre::Vector2(int, int)>& uv, bool wrapCols, bool flip = false);

    // Surface of revolution about the X axis through 'centre': profile points
    // (x offset, radius), swept round 'segments' times. Smooth along the sweep.
    void lathe(const std::string& mat, const Ogre::Vector3& centre,
               const std::vector<Ogre::Vector2>& profile, int segments,
               float uScale, bool flip = false);

    // UV sphere, smooth.
    void sphere(const std::string& mat, const Ogre::Vector3& centre, float radius,
                int rings, int segments, const Ogre::Vector3& scale = Ogre::Vector3(1, 1, 1));

    // Flat polygon fan (convex, counter-clockwise seen along -normal), planar UVs.
    void fan(const std::string& mat, const std::vector<Ogre::Vector3>& ring,
             const std::vector<Ogre::Vector2>& uvs);

    size_t triangleCount() const;
    Ogre::AxisAlignedBox bounds() const;

    // Writes the mesh file (binary, current format).
    void save(const std::string& path) const;

    std::vector<MeshPart> parts;   // every part, in creation order
};
