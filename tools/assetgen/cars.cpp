// The four cars: body and wheel meshes, their textures and the car scene
// files. The chassis node sits at the car's origin (the body's centre); the
// wheels are separate top-level nodes at their offsets, so the car loader
// measures each offset against the chassis.
#include "assetgen.h"
#include "shapes.h"

#include <Ogre.h>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

using Ogre::Vector2;
using Ogre::Vector3;

// ============================================================================
// CAR DIMENSIONS — the numbers handling is tuned against.
// Chassis space: +Z forward, +Y up, +X the car's left; origin = chassis node.
// The race's fixed points, which every car is sized around:
//   chase camera      (0, 0.6, -1.4)  -> body top below ~0.5 at the rear, rear end above z -1.3
//   player muzzle     (1.5, 1, 0.75)  -> half width (wheels excluded) below 1.5
//   computer muzzle   (0, 1.5, 1)     -> body top below 1.5
// Wheels: radius and width of the tyre, and the front-left / rear-left wheel
// centre (the right-hand wheels mirror X). The physics fits a sphere of the
// wheel's radius; the chassis hull is built from the body mesh's vertices.
// Every car has the same mass and power (test.car); what sets each apart is
// where its wheels stand. The front wheels drive and spin at every speed,
// so the load on them sets both the getaway and the speed down a straight:
// the halo racer's front axle close to its centre of mass makes it the
// quickest off the line and down a straight; the armoured runner's short
// wheelbase turns tightest; the dune buggy stands between the two. The
// wheel tops stay under the chase camera's eye (0.6).
// ============================================================================
struct CarSpec
{
    const char* name;        // file stem: <name>.scene, <name>_body.mesh, <name>_wheel.mesh
    const char* tag;         // short prefix of node and entity names
    float       halfLength;  // body from -halfLength to +halfLength along Z
    float       halfWidth;   // body half width (X)
    float       bottom;      // underside height
    float       top;         // highest point of the body (roll cage included)
    float       wheelRadius;
    float       wheelWidth;
    Vector3     frontLeft;   // front-left wheel centre
    Vector3     rearLeft;    // rear-left wheel centre
};

static const CarSpec DUNE  {"duneCar_v2",           "dune",  1.25f, 0.72f, -0.04f, 0.44f, 0.41f, 0.30f,
                             Vector3(0.77f, 0.16f, 0.69f), Vector3(0.77f, 0.16f, -0.85f)};
static const CarSpec HALO  {"haloCar_v2",           "halo",  1.30f, 0.80f, -0.04f, 0.34f, 0.34f, 0.28f,
                             Vector3(0.82f, 0.22f, 0.59f), Vector3(0.82f, 0.22f, -0.93f)};
static const CarSpec BRIN  {"BrinCar_v2",           "brin",  1.28f, 0.80f, -0.04f, 0.46f, 0.40f, 0.34f,
                             Vector3(0.77f, 0.17f, 0.71f), Vector3(0.77f, 0.17f, -0.71f)};
static const CarSpec BASE  {"Base_Car10_reduced2",  "base",  1.28f, 0.76f, -0.04f, 0.44f, 0.36f, 0.30f,
                             Vector3(0.76f, 0.24f, 0.80f), Vector3(0.76f, 0.24f, -0.80f)};
// ============================================================================

namespace
{
// ---------------------------------------------------------------- textures

struct Livery
{
    Colour base, stripe, accent;   // paint, racing stripe, trim
    std::string number;            // door number
    std::string name;              // small sponsor text
    bool camo;                     // armour camouflage instead of stripes
};

// Body texture: image X runs along the car (rear to front), image Y around the
// body from the bottom centre (see loft()). 'cabin' is the Z fraction range of
// the glasshouse (none when cabin.x >= cabin.y).
Texture paintBody(const Livery& l, Vector2 cabin, unsigned seed)
{
    const int W = 512, H = 256;
    Texture t(W, H, l.base);
    if (l.camo)
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                float n = fbm(x / 48.0f, y / 48.0f, 3, 0, seed + 5);
                if (n > 0.56f)
                    t.blend(x, y, l.stripe, 1.0f);
                else if (n < 0.40f)
                    t.blend(x, y, l.accent, 0.9f);
            }
    }
    else
    {
        // Twin racing stripes over the top centre (Y = H/2).
        t.fillRect(0, H * 0.5f - 22, W, H * 0.5f - 9, l.stripe);
        t.fillRect(0, H * 0.5f + 9, W, H * 0.5f + 22, l.stripe);
        // Side flash along both flanks.
        t.fillRect(0, H * 0.25f - 4, W, H * 0.25f + 2, l.accent);
        t.fillRect(0, H * 0.75f - 2, W, H * 0.75f + 4, l.accent);
    }
    t.grain(0.06f, 24, seed);
    // Panel lines: door seams, bonnet and boot shut lines.
    for (float zf : {0.22f, 0.42f, 0.62f, 0.80f})
        t.line(zf * W, 0, zf * W, H, 1.6f, Colour(0.05f, 0.05f, 0.05f), 0.55f);
    t.line(0, H * 0.18f, W, H * 0.18f, 1.4f, Colour(0.05f, 0.05f, 0.05f), 0.4f);
    t.line(0, H * 0.82f, W, H * 0.82f, 1.4f, Colour(0.05f, 0.05f, 0.05f), 0.4f);
    // Rivets along the sills.
    for (int x = 8; x < W; x += 16)
    {
        t.disc(x, H * 0.16f, 1.6f, Colour(0.75f, 0.75f, 0.72f), 0.8f);
        t.disc(x, H * 0.84f, 1.6f, Colour(0.75f, 0.75f, 0.72f), 0.8f);
    }
    // Glasshouse: side windows and screens, dark with a sky reflection.
    if (cabin.x < cabin.y)
    {
        Colour glass(0.06f, 0.09f, 0.13f), frame(0.03f, 0.03f, 0.03f);
        auto window = [&](float x0, float x1, float y0, float y1) {
            t.fillRect(x0 - 3, y0 - 3, x1 + 3, y1 + 3, frame);
            for (int y = int(y0); y < int(y1); ++y)
                for (int x = int(x0); x < int(x1); ++x)
                {
                    float g = 0.35f * float(y - y0) / (y1 - y0);
                    t.blend(x, y, Colour(glass.r + g * 0.5f, glass.g + g * 0.7f, glass.b + g), 1.0f);
                }
            t.line(x0 + (x1 - x0) * 0.3f, y0, x0 + (x1 - x0) * 0.15f, y1, 5, Colour(1, 1, 1), 0.12f);
        };
        float cx0 = cabin.x * W, cx1 = cabin.y * W;
        window(cx0 + 14, cx1 - 20, H * 0.30f, H * 0.39f);         // right side
        window(cx0 + 14, cx1 - 20, H * 0.61f, H * 0.70f);         // left side
        window(cx1 - 22, cx1 + 2, H * 0.41f, H * 0.59f);          // windscreen
        window(cx0 - 2, cx0 + 12, H * 0.42f, H * 0.58f);          // rear screen
    }
    // Lights: headlamps at the front corners, tail lamps at the rear.
    for (float yy : {H * 0.31f, H * 0.69f})
    {
        t.disc(W - 7, yy, 7, Colour(1.0f, 0.97f, 0.85f));
        t.disc(W - 7, yy, 3.5f, Colour(1, 1, 1));
        t.fillRect(0, yy - 7, 9, yy + 7, Colour(0.85f, 0.05f, 0.03f));
    }
    // Grille between the headlamps.
    for (int k = 0; k < 6; ++k)
        t.line(W - 12, H * 0.40f + k * 9, W, H * 0.40f + k * 9, 2.5f, Colour(0.05f, 0.05f, 0.05f), 0.9f);
    // Door numbers in a roundel, readable on both flanks.
    {
        Texture roundel(70, 70, Colour(0, 0, 0, 0));
        roundel.disc(35, 35, 32, Colour(0.95f, 0.95f, 0.92f));
        roundel.disc(35, 35, 32, Colour(0.1f, 0.1f, 0.1f), 0.0f);
        float tw = Texture::textWidth(l.number, 5);
        roundel.text(35 - tw / 2, 35 - 17, l.number, 5, Colour(0.08f, 0.08f, 0.08f));
        blit(t, roundel, int(W * 0.50f - 35), int(H * 0.25f - 35), true);
        blit(t, roundel, int(W * 0.50f - 35), int(H * 0.75f - 35), false);
        Texture sponsor(int(Texture::textWidth(l.name, 2) + 8), 20, Colour(0, 0, 0, 0));
        sponsor.fillRect(0, 0, sponsor.width(), 20, Colour(0.08f, 0.08f, 0.08f), 0.85f);
        sponsor.text(4, 3, l.name, 2, Colour(1.0f, 0.85f, 0.1f));
        blit(t, sponsor, int(W * 0.30f - sponsor.width() / 2), int(H * 0.22f - 10), true);
        blit(t, sponsor, int(W * 0.30f - sponsor.width() / 2), int(H * 0.78f - 10), false);
    }
    // Road grime low on the flanks and on the underside.
    Texture grime(W, H, Colour(0, 0, 0, 0));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            float side = std::min(y, H - y) / float(H);           // 0 at the bottom centre
            float n = fbm(x / 20.0f, y / 20.0f, 4, 0, seed + 11);
            float a = std::clamp((0.28f - side) * 5.0f, 0.0f, 1.0f) * (0.35f + 0.6f * n);
            t.blend(x, y, Colour(0.22f, 0.17f, 0.12f), a * 0.8f);
        }
    t.dirt(0.25f, seed + 3, 0.0f);
    return t;
}

// Tyre: image X round the tread, image Y across it (0 and 1 are the walls).
Texture paintTyre(unsigned seed)
{
    Texture t(256, 64, Colour(0.09f, 0.09f, 0.09f));
    for (int k = 0; k < 32; ++k)
    {
        float x = k * 8.0f;
        t.fillRect(x, 16, x + 5, 30, Colour(0.03f, 0.03f, 0.03f));
        t.fillRect(x + 3, 34, x + 8, 48, Colour(0.03f, 0.03f, 0.03f));
    }
    t.fillRect(0, 0, 256, 10, Colour(0.14f, 0.14f, 0.14f));
    t.fillRect(0, 54, 256, 64, Colour(0.14f, 0.14f, 0.14f));
    t.grain(0.25f, 8, seed);
    t.dirt(0.3f, seed + 1, 0.0f);
    return t;
}

// Rim face seen along the axle: spokes, hub and bolts on a round disc.
Texture paintRim(const Colour& metal, int spokes, unsigned seed)
{
    const int S = 128;
    Texture t(S, S, Colour(0.1f, 0.1f, 0.1f));
    t.disc(64, 64, 62, Colour(0.12f, 0.12f, 0.12f));
    t.disc(64, 64, 50, metal);
    t.disc(64, 64, 44, Colour(0.08f, 0.08f, 0.08f));
    for (int k = 0; k < spokes; ++k)
    {
        float a = Ogre::Math::TWO_PI * k / spokes;
        t.line(64, 64, 64 + std::cos(a) * 46, 64 + std::sin(a) * 46, 10, metal);
    }
    t.disc(64, 64, 16, metal * 1.15f);
    for (int k = 0; k < 5; ++k)
    {
        float a = Ogre::Math::TWO_PI * k / 5;
        t.disc(64 + std::cos(a) * 9, 64 + std::sin(a) * 9, 2.2f, Colour(0.2f, 0.2f, 0.2f));
    }
    t.grain(0.12f, 16, seed);
    return t;
}

// ---------------------------------------------------------------- meshes

// Tyre (lathe) and rims (discs on both faces), axle along X, centred.
void buildWheel(const CarSpec& c, const std::string& matTyre, const std::string& matRim, MeshBuilder& mb)
{
    const float r = c.wheelRadius, hw = c.wheelWidth * 0.5f, rim = r * 0.62f;
    std::vector<Vector2> profile = {
        {-hw * 0.92f, rim},         {-hw, rim + (r - rim) * 0.35f}, {-hw, r * 0.86f},
        {-hw * 0.82f, r * 0.97f},   {-hw * 0.45f, r},              {hw * 0.45f, r},
        {hw * 0.82f, r * 0.97f},    {hw, r * 0.86f},               {hw, rim + (r - rim) * 0.35f},
        {hw * 0.92f, rim}};
    mb.lathe(matTyre, Vector3::ZERO, profile, 20, 4.0f, true);
    for (int side = -1; side <= 1; side += 2)
    {
        std::vector<Vector3> ring;
        std::vector<Vector2> uvs;
        const int seg = 20;
        for (int k = 0; k < seg; ++k)
        {
            int kk = side > 0 ? k : (seg - k) % seg;
            float a = Ogre::Math::TWO_PI * kk / seg;
            ring.push_back(Vector3(side * hw * 0.80f, std::cos(a) * rim, std::sin(a) * rim));
            uvs.push_back(Vector2(0.5f + 0.5f * std::cos(a) * 0.62f / 0.62f * 0.8f,
                                  0.5f + 0.5f * std::sin(a) * 0.8f));
        }
        mb.fan(matRim, ring, uvs);
    }
}

// Guard rail round the wheels: a closed loop of tube a little below the
// wheel centres, clear of each wheel by 'clear' ahead, behind and outside.
// The physics takes a wheel as a ball of its radius, spinning with the road
// speed; a ball that meets a wall at an angle climbs it and rolls the car.
// With the rail the chassis hull reaches further than the wheels, so the
// hull meets the wall and slides along it.
void wheelGuard(MeshBuilder& mb, const CarSpec& c, const std::string& mat, float tubeRadius, float clear)
{
    const float reach = (c.wheelRadius + clear) / std::cos(Ogre::Math::PI / 8);   // octagon round the ball
    const float d = reach * std::sqrt(0.5f);
    const float y = c.frontLeft.y - 0.10f;
    const Vector3 f = c.frontLeft, r = c.rearLeft;
    const std::vector<Vector3> half = {{f.x, y, f.z + reach}, {f.x + d, y, f.z + d}, {f.x + reach, y, f.z},
                                       {r.x + reach, y, r.z}, {r.x + d, y, r.z - d}, {r.x, y, r.z - reach}};
    std::vector<Vector3> loop(half);
    for (auto it = half.rbegin(); it != half.rend(); ++it)
        loop.push_back(Vector3(-it->x, it->y, it->z));
    for (size_t i = 0; i < loop.size(); ++i)
    {
        tube(mb, mat, loop[i], loop[(i + 1) % loop.size()], tubeRadius, 8);
        mb.sphere(mat, loop[i], tubeRadius, 4, 8);
    }
    // Mounts: into the flanks between the wheels, into the nose and the tail.
    const float midZ = (f.z + r.z) * 0.5f, strut = tubeRadius * 0.8f;
    for (int side = -1; side <= 1; side += 2)
    {
        tube(mb, mat, Vector3(side * (r.x + reach), y, midZ), Vector3(side * c.halfWidth * 0.85f, y, midZ), strut, 8);
        for (float z : {f.z + reach, r.z - reach})
            tube(mb, mat, Vector3(side * 0.35f, y, z), Vector3(side * 0.35f, y, z * 0.80f), strut, 8);
    }
}

// Stations of a body, scaled into the car's box: z fraction (-1..1 of the
// half length), half width, bottom, top as fractions of the car's extents.
std::vector<LoftStation> stations(const CarSpec& c, float bodyTop,
                                  const std::vector<std::array<float, 6>>& rows)
{
    std::vector<LoftStation> out;
    for (const auto& r : rows)
        out.push_back({r[0] * c.halfLength, r[1] * c.halfWidth, c.bottom + r[2] * (bodyTop - c.bottom),
                       c.bottom + r[3] * (bodyTop - c.bottom), r[4], r[5]});
    return out;
}

MeshBuilder duneBody(const CarSpec& c)
{
    MeshBuilder mb;
    const float tubTop = 0.22f;
    // Open tub: low, flat sides, kicked-up nose.
    loft(mb, "Ravelin/Car/dune/Paint",
         stations(c, tubTop, {{-1.00f, 0.70f, 0.25f, 0.80f, 3.0f, 0.95f},
                              {-0.90f, 0.86f, 0.05f, 0.95f, 4.0f, 0.95f},
                              {-0.40f, 0.92f, 0.00f, 1.00f, 5.0f, 0.92f},
                              {0.30f, 0.90f, 0.00f, 0.90f, 5.0f, 0.92f},
                              {0.75f, 0.78f, 0.05f, 0.70f, 4.0f, 0.90f},
                              {1.00f, 0.55f, 0.25f, 0.55f, 3.0f, 0.90f}}),
         16);
    // Seat and engine block in the tub.
    mb.box("Ravelin/Car/Metal", Vector3(0, tubTop + 0.02f, -0.62f), Vector3(0.32f, 0.07f, 0.24f), 2.0f);
    mb.box("Ravelin/Car/Seat", Vector3(0, tubTop + 0.14f, -0.05f), Vector3(0.22f, 0.04f, 0.22f), 2.0f);
    mb.box("Ravelin/Car/Seat", Vector3(0, tubTop + 0.10f, -0.24f), Vector3(0.22f, 0.08f, 0.04f), 2.0f);
    // Roll cage: two hoops joined by rails, plus a front bar.
    const std::string cage = "Ravelin/Car/Cage";
    const float y0 = tubTop - 0.02f, yt = c.top - 0.03f, r = 0.03f;
    for (float z : {-0.45f, 0.30f})
    {
        float zt = z + (z < 0 ? 0.05f : -0.12f);
        Vector3 a(0.55f, y0, z), b(0.42f, yt, zt), d(-0.42f, yt, zt), e(-0.55f, y0, z);
        tube(mb, cage, a, b, r);
        tube(mb, cage, b, d, r);
        tube(mb, cage, d, e, r);
    }
    tube(mb, cage, Vector3(0.42f, yt, -0.40f), Vector3(0.42f, yt, 0.18f), r);
    tube(mb, cage, Vector3(-0.42f, yt, -0.40f), Vector3(-0.42f, yt, 0.18f), r);
    tube(mb, cage, Vector3(0.42f, yt, -0.40f), Vector3(-0.42f, yt, 0.18f), r);
    tube(mb, cage, Vector3(0.55f, y0, -0.45f), Vector3(0.2f, y0 + 0.1f, -1.15f), r);
    tube(mb, cage, Vector3(-0.55f, y0, -0.45f), Vector3(-0.2f, y0 + 0.1f, -1.15f), r);
    // Nudge bar and lamp pod on the nose.
    tube(mb, cage, Vector3(0.45f, c.bottom + 0.06f, 1.22f), Vector3(-0.45f, c.bottom + 0.06f, 1.22f), 0.035f);
    tube(mb, cage, Vector3(0.45f, -0.05f, 1.22f), Vector3(0.45f, 0.12f, 1.05f), 0.03f);
    tube(mb, cage, Vector3(-0.45f, -0.05f, 1.22f), Vector3(-0.45f, 0.12f, 1.05f), 0.03f);
    mb.box("Ravelin/Car/Lamp", Vector3(0, yt, 0.20f), Vector3(0.28f, 0.035f, 0.035f), 4.0f);
    // Spare wheel lying on the engine deck.
    mb.lathe("Ravelin/Car/Tyre", Vector3(0, tubTop + 0.1f, -0.95f),
             {{-0.05f, 0.05f}, {-0.06f, 0.14f}, {0.06f, 0.14f}, {0.05f, 0.05f}}, 10, 1.0f, true);
    wheelGuard(mb, c, cage, 0.035f, 0.05f);
    return mb;
}

MeshBuilder haloBody(const CarSpec& c)
{
    MeshBuilder mb;
    // Long low wedge with a bubble canopy over the middle.
    loft(mb, "Ravelin/Car/halo/Paint",
         stations(c, c.top, {{-1.00f, 0.80f, 0.10f, 0.55f, 3.0f, 0.85f},
                             {-0.88f, 0.96f, 0.02f, 0.62f, 3.2f, 0.80f},
                             {-0.55f, 1.00f, 0.00f, 0.68f, 3.0f, 0.62f},
                             {-0.25f, 0.98f, 0.00f, 1.00f, 2.6f, 0.45f},
                             {0.10f, 0.96f, 0.00f, 1.00f, 2.6f, 0.45f},
                             {0.35f, 0.94f, 0.00f, 0.62f, 2.8f, 0.70f},
                             {0.75f, 0.88f, 0.02f, 0.42f, 3.0f, 0.85f},
                             {1.00f, 0.60f, 0.08f, 0.26f, 2.6f, 0.90f}}),
         20);
    // Rear wing on two struts, side skirts.
    const float wy = c.top * 0.78f;
    mb.box("Ravelin/Car/Trim", Vector3(0, wy, -1.12f), Vector3(0.72f, 0.02f, 0.12f), 2.0f);
    mb.box("Ravelin/Car/Trim", Vector3(0.70f, wy - 0.02f, -1.12f), Vector3(0.015f, 0.07f, 0.13f), 2.0f);
    mb.box("Ravelin/Car/Trim", Vector3(-0.70f, wy - 0.02f, -1.12f), Vector3(0.015f, 0.07f, 0.13f), 2.0f);
    for (float x : {0.30f, -0.30f})
        mb.box("Ravelin/Car/Trim", Vector3(x, (wy + 0.10f) * 0.5f, -1.10f),
               Vector3(0.02f, (wy - 0.10f) * 0.5f, 0.05f), 2.0f);
    mb.box("Ravelin/Car/Trim", Vector3(0, c.bottom + 0.03f, 1.28f), Vector3(0.62f, 0.02f, 0.08f), 2.0f);
    // Twin exhausts.
    tube(mb, "Ravelin/Car/Metal", Vector3(0.25f, c.bottom + 0.08f, -1.25f), Vector3(0.25f, c.bottom + 0.08f, -1.34f), 0.045f, 8);
    tube(mb, "Ravelin/Car/Metal", Vector3(-0.25f, c.bottom + 0.08f, -1.25f), Vector3(-0.25f, c.bottom + 0.08f, -1.34f), 0.045f, 8);
    wheelGuard(mb, c, "Ravelin/Car/Trim", 0.03f, 0.05f);
    return mb;
}

MeshBuilder brinBody(const CarSpec& c)
{
    MeshBuilder mb;
    // Under the chase camera's eye the runner keeps to a third of the view:
    // its cab is low (roof 0.30) and its armour slopes in towards the roof,
    // which is under half the hull's width. The wheels stay where the
    // handling was tuned.
    const float bodyTop = c.top - 0.16f;
    loft(mb, "Ravelin/Car/brin/Paint",
         stations(c, bodyTop, {{-1.00f, 0.94f, 0.04f, 0.58f, 8.0f, 0.70f},
                               {-0.92f, 0.98f, 0.00f, 0.64f, 8.0f, 0.60f},
                               {-0.22f, 1.00f, 0.00f, 1.00f, 8.0f, 0.44f},
                               {0.12f, 1.00f, 0.00f, 1.00f, 8.0f, 0.44f},
                               {0.42f, 1.00f, 0.00f, 0.50f, 8.0f, 0.84f},
                               {0.88f, 0.98f, 0.00f, 0.42f, 8.0f, 0.90f},
                               {1.00f, 0.92f, 0.06f, 0.36f, 8.0f, 0.92f}}),
         24);
    // Bolted armour plates low on the flanks, a roof rack on the narrow
    // roof, the ram.
    const std::string armour = "Ravelin/Car/Armour";
    for (int side = -1; side <= 1; side += 2)
    {
        mb.box(armour, Vector3(side * 0.78f, c.bottom + 0.13f, 0.45f), Vector3(0.03f, 0.11f, 0.32f), 2.0f);
        mb.box(armour, Vector3(side * 0.74f, c.bottom + 0.13f, -0.30f), Vector3(0.03f, 0.11f, 0.36f), 2.0f);
    }
    for (float x : {0.20f, -0.20f})
        mb.box("Ravelin/Car/Metal", Vector3(x, bodyTop + 0.02f, -0.08f), Vector3(0.02f, 0.02f, 0.18f), 4.0f);
    for (float z : {0.08f, -0.24f})
        mb.box("Ravelin/Car/Metal", Vector3(0, bodyTop + 0.02f, z), Vector3(0.22f, 0.02f, 0.02f), 4.0f);
    // Armoured stowage box on the tail, below the chase camera's view.
    mb.box(armour, Vector3(0, 0.21f, -1.04f), Vector3(0.46f, 0.08f, 0.18f), 2.0f);
    for (float x : {0.30f, 0.0f, -0.30f})
        mb.box("Ravelin/Car/Metal", Vector3(x, 0.29f, -1.04f), Vector3(0.10f, 0.01f, 0.15f), 4.0f);
    mb.box(armour, Vector3(0, c.bottom + 0.07f, 1.30f), Vector3(0.70f, 0.07f, 0.05f), 2.0f);
    for (float x : {0.5f, 0.0f, -0.5f})
        mb.box(armour, Vector3(x, 0.01f, 1.30f), Vector3(0.05f, 0.08f, 0.05f), 2.0f);
    // Spot lamps on the cab's front corners and a whip aerial. The aerial's
    // tip stands where the old lamp bar's top stood (0.50): the chassis
    // takes its inertia from the body's bounding box, which keeps its size.
    for (float x : {0.20f, -0.20f})
        mb.box("Ravelin/Car/Lamp", Vector3(x, bodyTop + 0.025f, 0.12f), Vector3(0.05f, 0.025f, 0.03f), 4.0f);
    const float aerialTip = c.top + 0.04f;
    mb.box("Ravelin/Car/Metal", Vector3(-0.20f, (bodyTop + aerialTip) * 0.5f, -0.30f),
           Vector3(0.008f, (aerialTip - bodyTop) * 0.5f, 0.008f), 4.0f);
    wheelGuard(mb, c, armour, 0.05f, 0.05f);
    return mb;
}

MeshBuilder baseBody(const CarSpec& c)
{
    MeshBuilder mb;
    // Muscle coupe: long bonnet, fastback cabin set rearwards.
    loft(mb, "Ravelin/Car/base/Paint",
         stations(c, c.top - 0.02f, {{-1.00f, 0.88f, 0.08f, 0.62f, 4.0f, 0.92f},
                                     {-0.90f, 0.96f, 0.00f, 0.66f, 4.0f, 0.90f},
                                     {-0.60f, 1.00f, 0.00f, 0.80f, 3.6f, 0.70f},
                                     {-0.30f, 1.00f, 0.00f, 1.00f, 3.4f, 0.62f},
                                     {0.05f, 1.00f, 0.00f, 1.00f, 3.4f, 0.62f},
                                     {0.25f, 1.00f, 0.00f, 0.64f, 3.8f, 0.86f},
                                     {0.85f, 0.98f, 0.00f, 0.56f, 4.0f, 0.90f},
                                     {1.00f, 0.90f, 0.05f, 0.48f, 4.0f, 0.90f}}),
         20);
    // Bonnet scoop, ducktail spoiler, side pipes.
    mb.box("Ravelin/Car/Trim", Vector3(0, 0.26f, 0.62f), Vector3(0.16f, 0.06f, 0.20f), 2.0f);
    mb.box("Ravelin/Car/Trim", Vector3(0, 0.26f, -1.18f), Vector3(0.62f, 0.02f, 0.08f), 2.0f);
    for (int side = -1; side <= 1; side += 2)
        tube(mb, "Ravelin/Car/Metal", Vector3(side * 0.79f, c.bottom + 0.06f, 0.35f),
             Vector3(side * 0.79f, c.bottom + 0.06f, -0.35f), 0.04f, 8);
    wheelGuard(mb, c, "Ravelin/Car/Metal", 0.035f, 0.05f);
    return mb;
}

// ---------------------------------------------------------------- scene file

std::string fmt(float v)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(3) << v;
    return s.str();
}

void writeScene(const GenContext& ctx, const CarSpec& c)
{
    const std::string body = std::string(c.name) + "_body.mesh";
    const std::string wheel = std::string(c.name) + "_wheel.mesh";
    std::ofstream out(ctx.media("car", std::string(c.name) + ".scene"));
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<scene formatVersion=\"1.0.0\" author=\"Team Ravelin\">\n"
        << "    <nodes>\n"
        << "        <node name=\"" << c.tag << "Chassis\">\n"
        << "            <position x=\"0\" y=\"0\" z=\"0\" />\n"
        << "            <rotation qw=\"1\" qx=\"0\" qy=\"0\" qz=\"0\" />\n"
        << "            <scale x=\"1\" y=\"1\" z=\"1\" />\n"
        << "            <entity name=\"" << c.tag << "_body\" meshFile=\"" << body
        << "\" castShadows=\"true\" static=\"false\" />\n"
        << "        </node>\n";
    struct W { const char* name; float sx; bool front; };
    for (W w : {W{"frontWheelLeft", 1, true}, W{"frontWheelRight", -1, true},
                W{"rearWheelLeft", 1, false}, W{"rearWheelRight", -1, false}})
    {
        Vector3 p = w.front ? c.frontLeft : c.rearLeft;
        p.x *= w.sx;
        out << "        <node name=\"" << c.tag << "_" << w.name << "\">\n"
            << "            <position x=\"" << fmt(p.x) << "\" y=\"" << fmt(p.y) << "\" z=\"" << fmt(p.z)
            << "\" />\n"
            << "            <rotation qw=\"1\" qx=\"0\" qy=\"0\" qz=\"0\" />\n"
            << "            <scale x=\"1\" y=\"1\" z=\"1\" />\n"
            << "            <entity name=\"" << c.tag << "_" << w.name << "\" meshFile=\"" << wheel
            << "\" castShadows=\"true\" static=\"false\" />\n"
            << "        </node>\n";
    }
    out << "    </nodes>\n</scene>\n";
}

void buildCar(const GenContext& ctx, const CarSpec& c, MeshBuilder body, const Livery& l, Vector2 cabin,
              const Colour& rimMetal, int spokes, unsigned seed)
{
    body.save(ctx.media("car", std::string(c.name) + "_body.mesh"));
    MeshBuilder wheel;
    buildWheel(c, "Ravelin/Car/Tyre", std::string("Ravelin/Car/") + c.tag + "/Rim", wheel);
    wheel.save(ctx.media("car", std::string(c.name) + "_wheel.mesh"));
    paintBody(l, cabin, seed).save(ctx.media("car", std::string(c.tag) + "_paint.png"));
    paintRim(rimMetal, spokes, seed + 7).save(ctx.media("car", std::string(c.tag) + "_rim.png"));
    writeScene(ctx, c);
    Ogre::AxisAlignedBox b = body.bounds();
    std::cout << "[AssetGen] " << c.name << ": body " << body.triangleCount() << " triangles, wheel "
              << wheel.triangleCount() << " triangles x 4, extents " << b.getMinimum() << " .. "
              << b.getMaximum() << "\n";
}
}

void buildCars(const GenContext& ctx)
{
    buildCar(ctx, DUNE, duneBody(DUNE),
             {Colour(0.95f, 0.55f, 0.08f), Colour(0.12f, 0.12f, 0.12f), Colour(0.95f, 0.9f, 0.8f), "7",
              "DUSTDEVIL", false},
             Vector2(0, 0), Colour(0.55f, 0.55f, 0.52f), 6, 101);
    buildCar(ctx, HALO, haloBody(HALO),
             {Colour(0.08f, 0.35f, 0.85f), Colour(0.92f, 0.94f, 0.98f), Colour(0.0f, 0.85f, 0.95f), "21",
              "HALO RACING", false},
             Vector2(0.22f, 0.62f), Colour(0.8f, 0.8f, 0.85f), 10, 202);
    buildCar(ctx, BRIN, brinBody(BRIN),
             {Colour(0.36f, 0.40f, 0.26f), Colour(0.22f, 0.25f, 0.16f), Colour(0.50f, 0.46f, 0.34f), "99",
              "BRIN ARMS", true},
             Vector2(0.36f, 0.63f), Colour(0.3f, 0.3f, 0.28f), 5, 303);
    buildCar(ctx, BASE, baseBody(BASE),
             {Colour(0.75f, 0.06f, 0.06f), Colour(0.08f, 0.08f, 0.08f), Colour(0.95f, 0.8f, 0.1f), "66",
              "RED BARON", false},
             Vector2(0.33f, 0.52f), Colour(0.85f, 0.72f, 0.3f), 7, 404);
    // Shared tyre texture.
    paintTyre(55).save(ctx.media("car", "tyre.png"));
}
