// Shape helpers shared by the car, prop and track builders: lofted bodies,
// tubes and the painting of body textures. Pure functions over MeshBuilder
// and Texture.
#pragma once

#include "meshbuilder.h"
#include "texgen.h"

#include <vector>

// One cross-section of a lofted body, perpendicular to Z.
struct LoftStation
{
    float z;        // position along the body (forward +Z)
    float hw;       // half width
    float yb, yt;   // bottom and top heights
    float n;        // superellipse exponent: 2 round, 4+ boxy
    float taper;    // width factor at the top relative to the bottom (tumblehome)
};

// Skins the stations (ordered rear to front) with 'around' points each and
// closes both ends. UV = (fraction along the length, fraction around from the
// bottom centre: 0.25 right side (+X), 0.5 top, 0.75 left side).
void loft(MeshBuilder& mb, const std::string& mat, const std::vector<LoftStation>& st, int around);

// Round tube (smooth sides, open ends) between two points.
void tube(MeshBuilder& mb, const std::string& mat, const Ogre::Vector3& a, const Ogre::Vector3& b,
          float radius, int sides = 6);

// Copies src into dst at (x, y), rotated by 180 degrees when 'turn' is set.
void blit(Texture& dst, const Texture& src, int x, int y, bool turn);
