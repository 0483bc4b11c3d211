/*
 * Shape helpers built on MeshBuilder::grid and fan, plus a texture compositing copy. loft sweeps
 * superellipse cross-sections through stations along Z and closes both ends with fans. tube is an
 * open two-row cylinder between two points. blit draws one texture onto another at an offset,
 * optionally turned half round.
 */
#include "shapes.h"

#include <Ogre.h>
#include <algorithm>
#include <cmath>

using Ogre::Vector2;
using Ogre::Vector3;

namespace
{
float se(float t, float n)
{
    // Signed power with exponent 2/n. n = 2 leaves t unchanged; larger n pushes values toward ±1
    // and squares off the section, so n = 4 maps 0.5 to about 0.707.
    return (t < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(t), 2.0f / n);
}

Vector3 ringPoint(const LoftStation& s, float around)
{
    // around 0 starts at angle -π/2, the bottom middle (x 0, y yb); 0.25 reaches the +X side at
    // mid-height.
    float th = -Ogre::Math::HALF_PI + Ogre::Math::TWO_PI * around;
    float ym = 0.5f * (s.yb + s.yt), hh = 0.5f * (s.yt - s.yb);
    float y = ym + hh * se(std::sin(th), s.n);
    // Width scales linearly with height, from 1 at yb to taper at yt. A flat station (yt = yb)
    // keeps the factor 1.
    float k = hh > 0 ? std::clamp((y - s.yb) / (s.yt - s.yb), 0.0f, 1.0f) : 0.0f;
    float x = s.hw * se(std::cos(th), s.n) * (1.0f + (s.taper - 1.0f) * k);
    return Vector3(x, y, s.z);
}
}

void loft(MeshBuilder& mb, const std::string& mat, const std::vector<LoftStation>& st, int around)
{
    const float z0 = st.front().z, z1 = st.back().z;
    const int rows = static_cast<int>(st.size());
    // c % around makes the last column repeat column 0's point, so the side welds smooth. U runs 0
    // to 1 along Z, so the first and last stations need different z.
    mb.grid(mat, rows, around + 1,
            [&](int r, int c) { return ringPoint(st[r], float(c % around) / around); },
            [&](int r, int c) { return Vector2((st[r].z - z0) / (z1 - z0), float(c) / around); },
            true, true);
    for (int end = 0; end < 2; ++end)
    {
        const LoftStation& s = end ? st.back() : st.front();
        std::vector<Vector3> ring;
        std::vector<Vector2> uvs;
        for (int c = 0; c < around; ++c)
        {
            // The front cap walks the ring in reverse (0, 7, 6, … for around 8), so its fan faces
            // opposite the back cap.
            int cc = end ? c : (around - c) % around;
            ring.push_back(ringPoint(s, float(cc) / around));
            uvs.push_back(Vector2(end ? 0.995f : 0.005f, float(cc) / around));
        }
        mb.fan(mat, ring, uvs);
    }
}

void tube(MeshBuilder& mb, const std::string& mat, const Vector3& a, const Vector3& b, float radius, int sides)
{
    Vector3 axis = (b - a).normalisedCopy();
    // u and v form a unit basis perpendicular to the axis that the ring is swept in.
    Vector3 u = axis.perpendicular().normalisedCopy();
    Vector3 v = axis.crossProduct(u);
    float len = (b - a).length();
    // V is r * len, so the texture repeats once per unit of length along the tube.
    mb.grid(mat, 2, sides + 1,
            [&](int r, int c) {
                float t = Ogre::Math::TWO_PI * (c % sides) / sides;
                return (r ? b : a) + (u * std::cos(t) + v * std::sin(t)) * radius;
            },
            [&](int r, int c) { return Vector2(float(c) / sides, r * len); }, true, true);
}

void blit(Texture& dst, const Texture& src, int x, int y, bool turn)
{
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i)
        {
            // With turn, src is read rotated 180 degrees. Each pixel is drawn opaque, with its
            // alpha used as the blend weight.
            const Colour& c = turn ? src.at(src.width() - 1 - i, src.height() - 1 - j) : src.at(i, j);
            dst.blend(x + i, y + j, Colour(c.r, c.g, c.b, 1.0f), c.a);
        }
}
