// The two stages. Stage 1 ("Track3"): a road circuit made from one authored
// list of control points below; the waypoint files, the track mesh and the
// mini-map picture all come from the same TrackPath. Stage 0 ("Track2"): a
// small walled arena as a scene file with its meshes, and its waypoint loop.
#include "assetgen.h"
#include "shapes.h"
#include "trackpath.h"
#include "race/maptransform.h"

#include <Ogre.h>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

using Ogre::Vector2;
using Ogre::Vector3;

// ============================================================================
// STAGE 1 LAYOUT — the one source of the circuit.
// Control points (x, z) of the closed centre line, in driving order. The first
// is the start/finish line at the world origin; the first and last points sit
// on the X axis so the road leaves the start heading -X.
// ============================================================================
static const std::vector<Vector2> TRACK3_CONTROL = {
    {0, 0},        {-110, 0},     {-230, 0},     {-330, -8},    {-405, -50},   {-430, -135},
    {-400, -220},  {-330, -255},  {-255, -225},  {-195, -175},  {-125, -195},  {-100, -270},
    {-135, -345},  {-80, -410},   {15, -400},    {95, -345},    {170, -285},   {225, -210},
    {235, -120},   {195, -45},    {110, 0}};
static const float ROAD_HALF_WIDTH   = 7.0f;    // road 14 wide: two cars 3 apart, inside a 20-unit gate
static const float KERB_WIDTH       = 1.2f;
static const float WALL_OFFSET      = 9.6f;    // wall face from the centre line, inside a gate's half span
static const float WALL_THICKNESS   = 0.5f;
static const float WALL_HEIGHT      = 1.2f;
static const float GROUND_DEPTH     = -0.4f;   // grass outside the walls
static const float WAYPOINT_SPACING = 18.0f;   // AI path resolution
static const float PATH_WIDTH       = 5.0f;    // "width" of the .track file: tolerance off the path
static const int   GATE_COUNT       = 8;
static const int   PICKUP_COUNT     = 5;
// Mini-map of stage 1. The picture is the map widget, MAP_SIZE pixels
// square; the top-right tray puts its top-left corner MAP_LEFT_FROM_RIGHT
// pixels left of the window's right edge and MAP_TOP pixels below the top.
// The dot is DOT_SIZE pixels; its centre marks the car. TRACK3_MAP places
// the dot; the generator writes it beside the track files ("Track3.minimap"),
// where the race reads it.
static const float MAP_SIZE          = 300.0f;
static const float MAP_LEFT_FROM_RIGHT = 308.0f;
static const float MAP_TOP           = 8.0f;
static const float DOT_SIZE          = 10.0f;
static const MapTransform TRACK3_MAP = { 121.0f, 179.0f, MAP_SIZE / 937.07f, MAP_SIZE / 965.64f };
// Stage 0's 150-pixel map, whose widget the tray puts 158 pixels left of the
// window's right edge.
static const float MAP0_LEFT_FROM_RIGHT = 158.0f;
static const MapTransform TRACK2_MAP = { 90.0f, 80.0f, 0.85f, 0.83f };
// ============================================================================

namespace
{
std::string num(float v)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << (std::fabs(v) < 0.005f ? 0.0f : v);
    return s.str();
}

// The pixel of the map picture that marks a car at `p`: the dot's place on
// the screen, taken back into the picture, plus half the dot.
Vector2 mapPixel(const MapTransform& transform, float leftFromRight, const Vector3& p)
{
    const Vector2 dot = transform.dotPosition(leftFromRight, p.x, p.z);
    return Vector2(dot.x + DOT_SIZE * 0.5f, dot.y - MAP_TOP + DOT_SIZE * 0.5f);
}

Vector2 mapPixel1(const Vector3& p)
{
    return mapPixel(TRACK3_MAP, MAP_LEFT_FROM_RIGHT, p);
}

// ---------------------------------------------------------------- textures

Texture asphalt(unsigned seed)
{
    Texture t(256, 512, Colour(0.26f, 0.26f, 0.27f));
    t.grain(0.22f, 4, seed, 3);
    t.grain(0.10f, 64, seed + 1, 3);
    // Edge lines (U across the road) and a dashed centre line (V along it).
    t.fillRect(8, 0, 14, 512, Colour(0.92f, 0.92f, 0.9f), 0.9f);
    t.fillRect(242, 0, 248, 512, Colour(0.92f, 0.92f, 0.9f), 0.9f);
    t.fillRect(126, 0, 130, 256, Colour(0.92f, 0.92f, 0.9f), 0.85f);
    // Tyre marks along the racing line, patches and cracks.
    for (float x : {70.0f, 90.0f, 166.0f, 186.0f})
        for (int y = 0; y < 512; ++y)
            t.blend(int(x + 3 * std::sin(y * 0.02f)), y, Colour(0.08f, 0.08f, 0.08f),
                    0.25f * fbm(x, y / 30.0f, 2, 0, seed + 4));
    t.fillRect(150, 300, 210, 360, Colour(0.19f, 0.19f, 0.2f), 0.8f);
    for (int k = 0; k < 6; ++k)
    {
        float x = 30 + hash01(k, 1, seed) * 200, y = hash01(k, 2, seed) * 512;
        t.line(x, y, x + 20 * (hash01(k, 3, seed) - 0.5f), y + 30, 1.2f, Colour(0.1f, 0.1f, 0.1f), 0.6f);
    }
    return t;
}

Texture grass(unsigned seed)
{
    Texture t(256, 256, Colour(0.26f, 0.46f, 0.16f));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            float n = fbm(x / 32.0f, y / 32.0f, 5, 8, seed);
            float m = fbm(x / 8.0f, y / 8.0f, 2, 32, seed + 9);
            t.at(x, y) = Colour(0.20f + 0.14f * n, 0.36f + 0.22f * n + 0.06f * m, 0.12f + 0.06f * m);
        }
    t.grain(0.18f, 2, seed + 3, 2);
    return t;
}

Texture kerb()
{
    Texture t(64, 128, Colour(0.9f, 0.9f, 0.88f));
    t.fillRect(0, 0, 64, 64, Colour(0.82f, 0.08f, 0.06f));
    t.grain(0.08f, 8, 7);
    t.fillRect(0, 0, 6, 128, Colour(0.1f, 0.1f, 0.1f), 0.3f);
    return t;
}

Texture barrier(unsigned seed)
{
    // Concrete wall with painted bands and advertising boards (U along, V down).
    Texture t(512, 128, Colour(0.72f, 0.71f, 0.68f));
    t.grain(0.15f, 8, seed);
    t.fillRect(0, 0, 512, 16, Colour(0.85f, 0.1f, 0.08f));
    t.fillRect(0, 112, 512, 128, Colour(0.3f, 0.3f, 0.3f));
    const char* ads[] = {"RAVELIN", "TURBO OIL", "GRIP TYRES"};
    Colour cols[] = {Colour(0.1f, 0.25f, 0.7f), Colour(0.95f, 0.75f, 0.1f), Colour(0.1f, 0.55f, 0.25f)};
    for (int k = 0; k < 3; ++k)
    {
        float x0 = 8 + k * 170.0f;
        t.fillRect(x0, 30, x0 + 156, 96, cols[k]);
        float tw = Texture::textWidth(ads[k], 3);
        t.text(x0 + 78 - tw / 2, 52, ads[k], 3, k == 1 ? Colour(0.1f, 0.1f, 0.1f) : Colour(1, 1, 1));
    }
    t.dirt(0.35f, seed + 2, 1.0f);
    return t;
}

Texture checker()
{
    Texture t(64, 256, Colour(1, 1, 1));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 4; ++x)
            if ((x + y) % 2)
                t.fillRect(x * 16, y * 16, x * 16 + 16, y * 16 + 16, Colour(0.05f, 0.05f, 0.05f));
    t.grain(0.08f, 4, 3);
    return t;
}

Texture banner()
{
    Texture t(512, 64, Colour(0.08f, 0.1f, 0.25f));
    t.fillRect(0, 0, 512, 6, Colour(0.9f, 0.75f, 0.1f));
    t.fillRect(0, 58, 512, 64, Colour(0.9f, 0.75f, 0.1f));
    std::string s = "START - FINISH";
    t.text(256 - Texture::textWidth(s, 6) / 2, 11, s, 6, Colour(1, 1, 1));
    return t;
}

Texture garage(unsigned seed)
{
    // One bay 8 units wide: roller door, number board, concrete frame.
    Texture t(256, 160, Colour(0.78f, 0.77f, 0.74f));
    t.grain(0.1f, 8, seed);
    t.fillRect(24, 40, 232, 160, Colour(0.55f, 0.58f, 0.62f));
    for (int y = 44; y < 160; y += 8)
        t.line(24, y, 232, y, 1.5f, Colour(0.35f, 0.37f, 0.4f), 0.8f);
    t.fillRect(90, 8, 166, 32, Colour(0.1f, 0.1f, 0.12f));
    t.text(128 - Texture::textWidth("PIT", 3) / 2, 10, "PIT", 3, Colour(1.0f, 0.8f, 0.1f));
    t.dirt(0.3f, seed + 1, 1.0f);
    return t;
}

Texture crowd(unsigned seed)
{
    Texture t(256, 64, Colour(0.25f, 0.25f, 0.3f));
    for (int k = 0; k < 220; ++k)
    {
        float x = hash01(k, 1, seed) * 256, y = 14 + hash01(k, 2, seed) * 40;
        Colour c(hash01(k, 3, seed), hash01(k, 4, seed), hash01(k, 5, seed));
        t.disc(x, y, 3.2f, c * 0.8f);
        t.disc(x, y - 5, 2.2f, Colour(0.85f, 0.68f, 0.55f));
    }
    t.fillRect(0, 58, 256, 64, Colour(0.6f, 0.6f, 0.62f));
    return t;
}

Texture bark(unsigned seed)
{
    Texture t(64, 128, Colour(0.33f, 0.22f, 0.13f));
    for (int x = 0; x < 64; x += 6)
        t.line(x, 0, x + 2, 128, 1.5f, Colour(0.18f, 0.11f, 0.06f), 0.7f);
    t.grain(0.2f, 4, seed);
    return t;
}

Texture leaves(unsigned seed)
{
    Texture t(128, 128, Colour(0.12f, 0.32f, 0.12f));
    for (int k = 0; k < 500; ++k)
    {
        float x = hash01(k, 1, seed) * 128, y = hash01(k, 2, seed) * 128;
        float g = 0.7f + 0.6f * hash01(k, 3, seed);
        t.disc(x, y, 3.0f, Colour(0.10f * g, 0.34f * g, 0.12f * g), 0.8f);
    }
    t.grain(0.15f, 4, seed + 2);
    return t;
}

// ---------------------------------------------------------------- geometry

// A strip beside the centre line between lateral offsets a and b (left +),
// at height y, for the dense samples where 'keep' holds.
void strip(MeshBuilder& mb, const std::string& mat, const TrackPath& path, float a, float b, float ya,
           float yb, float vScale, const std::function<bool(size_t)>& keep = nullptr)
{
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (keep && !keep(i) && !keep(i + 1))
            continue;
        size_t j = i + 1;
        Vector3 p0 = path.point(i), p1 = path.point(j), l0 = path.left(i), l1 = path.left(j);
        float v0 = path.arc(i) * vScale, v1 = v0 + (p1 - p0).length() * vScale;
        Vector3 A = p0 + l0 * a + Vector3(0, ya, 0), B = p0 + l0 * b + Vector3(0, yb, 0);
        Vector3 C = p1 + l1 * b + Vector3(0, yb, 0), D = p1 + l1 * a + Vector3(0, ya, 0);
        // Counter-clockwise seen from above whichever side the strip lies.
        if (b > a)
            mb.quad(mat, A, D, C, B, {0, v0}, {0, v1}, {1, v1}, {1, v0});
        else
            mb.quad(mat, A, B, C, D, {0, v0}, {1, v0}, {1, v1}, {0, v1});
    }
}

// Wall on one side: inner face at 'offset', thickness, height (side +1 left, -1 right).
void wall(MeshBuilder& mb, const std::string& mat, const TrackPath& path, float side)
{
    const float in = side * WALL_OFFSET, out = side * (WALL_OFFSET + WALL_THICKNESS);
    const float uPerUnit = 1.0f / 16.0f;
    for (size_t i = 0; i < path.size(); ++i)
    {
        size_t j = i + 1;
        Vector3 p0 = path.point(i), p1 = path.point(j), l0 = path.left(i), l1 = path.left(j);
        float u0 = path.arc(i) * uPerUnit, u1 = u0 + (p1 - p0).length() * uPerUnit;
        Vector3 up(0, WALL_HEIGHT, 0), down(0, GROUND_DEPTH, 0);
        Vector3 i0 = p0 + l0 * in, i1 = p1 + l1 * in, o0 = p0 + l0 * out, o1 = p1 + l1 * out;
        if (side > 0)
        {
            mb.quad(mat, i0 + down, i0 + up, i1 + up, i1 + down, {u0, 1}, {u0, 0}, {u1, 0}, {u1, 1});
            mb.quad(mat, o1 + down, o1 + up, o0 + up, o0 + down, {u1, 1}, {u1, 0}, {u0, 0}, {u0, 1});
            mb.quad("Ravelin/Track/WallTop", i0 + up, o0 + up, o1 + up, i1 + up, {0, u0}, {1, u0}, {1, u1}, {0, u1});
        }
        else
        {
            mb.quad(mat, i1 + down, i1 + up, i0 + up, i0 + down, {u1, 1}, {u1, 0}, {u0, 0}, {u0, 1});
            mb.quad(mat, o0 + down, o0 + up, o1 + up, o1 + down, {u0, 1}, {u0, 0}, {u1, 0}, {u1, 1});
            mb.quad("Ravelin/Track/WallTop", i1 + up, o1 + up, o0 + up, i0 + up, {0, u1}, {1, u1}, {1, u0}, {0, u0});
        }
    }
}

void tree(MeshBuilder& mb, const Vector3& base, float h, float yaw)
{
    mb.box("Ravelin/Track/Bark", base + Vector3(0, h * 0.18f, 0), Vector3(0.25f, h * 0.2f, 0.25f), 1.0f, yaw);
    for (int tier = 0; tier < 2; ++tier)
    {
        float y0 = base.y + h * (0.25f + 0.3f * tier), y1 = y0 + h * (0.55f - 0.1f * tier);
        float r = h * (0.32f - 0.08f * tier);
        const int sides = 7;
        mb.grid("Ravelin/Track/Leaves", 2, sides + 1,
                [&](int row, int c) {
                    float a = yaw + Ogre::Math::TWO_PI * (c % sides) / sides;
                    return row ? Vector3(base.x, y1, base.z)
                               : Vector3(base.x + std::cos(a) * r, y0, base.z + std::sin(a) * r);
                },
                [&](int row, int c) { return Vector2(float(c) / sides * 2, row ? 0.0f : 1.0f); }, true,
                false);
    }
}

// ---------------------------------------------------------------- stage 1

void writeTrackFiles(const GenContext& ctx, const std::vector<Vector3>& wps, const std::vector<int>& gates,
                     const std::vector<int>& pickups)
{
    std::ofstream track(ctx.gameDir + "/Track3.track");
    for (const Vector3& w : wps)
        track << "wp " << num(w.x) << " " << num(w.y) << " " << num(w.z) << "\n";
    track << "width " << num(PATH_WIDTH) << "\n";
    std::ofstream chk(ctx.gameDir + "/Track3.chklocation");
    for (int g : gates)
        chk << "index " << g << "\n";
    std::ofstream wpn(ctx.gameDir + "/Track3.wpnlocation");
    for (int p : pickups)
        wpn << "index " << p << "\n";
}

// ---------------------------------------------------------------- the menus' face

// The title logo of the trays ("SdkTrays/Logo" shows it, 128 x 53 on screen):
// the name in bevelled block letters over a chequered band, on transparency.
void buildLogo(const GenContext& ctx)
{
    const int w = 512, h = 212;
    const std::string name = "RAVELIN";
    const float scale = 11.0f;
    const float x0 = (w - Texture::textWidth(name, scale)) * 0.5f, y0 = 26.0f;
    Texture mask(w, h, Colour(0, 0, 0, 0));
    mask.text(x0, y0, name, scale, Colour(1, 1, 1, 1));

    Texture logo(w, h, Colour(0, 0, 0, 0));
    const float top = y0, bottom = y0 + 7 * scale;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (mask.at(x, y).a > 0.5f)
            {
                // Hot at the top, deep red at the bottom, a light rim on the
                // upper-left edges of each block.
                const float t = std::clamp((y - top) / (bottom - top), 0.0f, 1.0f);
                Colour c(1.0f, 0.86f - 0.62f * t, 0.25f - 0.2f * t, 1.0f);
                if (x > 2 && y > 2 && (mask.at(x - 3, y).a < 0.5f || mask.at(x, y - 3).a < 0.5f))
                    c = c * 0.4f + Colour(1, 1, 0.9f) * 0.6f;
                c.a = 1.0f;
                logo.at(x, y) = c;
                continue;
            }
            // Dark outline and a soft drop shadow down and to the right.
            float outline = 0, shadow = 0;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx)
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h && mask.at(x + dx, y + dy).a > 0.5f)
                        outline = 1;
            for (int d = 5; d <= 9 && !outline; ++d)
                if (x - d >= 0 && y - d >= 0 && mask.at(x - d, y - d).a > 0.5f)
                    shadow = 0.55f * (1.0f - (d - 5) / 5.0f);
            if (outline > 0)
                logo.at(x, y) = Colour(0.06f, 0.04f, 0.05f, 0.95f);
            else if (shadow > 0)
                logo.at(x, y) = Colour(0, 0, 0, shadow);
        }
    // The chequered band of a finish line under the name.
    const float bandTop = bottom + 16, cell = 9;
    for (int i = 0; x0 + i * cell < w - x0; ++i)
        for (int row = 0; row < 2; ++row)
        {
            const bool white = (i + row) % 2 == 0;
            logo.fillRect(x0 + i * cell, bandTop + row * cell, x0 + (i + 1) * cell, bandTop + (row + 1) * cell,
                          white ? Colour(0.95f, 0.95f, 0.95f) : Colour(0.08f, 0.08f, 0.1f), 0.95f);
        }
    const std::string tag = "CAR COMBAT RACING";
    const float tagScale = 3.0f;
    logo.text((w - Texture::textWidth(tag, tagScale)) * 0.5f, bandTop + 2 * cell + 12, tag, tagScale,
              Colour(0.92f, 0.92f, 0.95f));
    logo.save(ctx.media("core", "ravelin_logo.png"));
}

// The menus' backdrop ("SdkTrays/Bands" shows it over the whole window):
// stage 1's circuit seen from above at night, large and dim, so the trays
// stand out in front of it.
void buildBackdrop(const GenContext& ctx, const TrackPath& path, const std::vector<Vector3>& wps,
                   const std::vector<int>& gates)
{
    const int w = 1280, h = 720;
    // The pause menu shows it over the race, which stays faintly in sight.
    const float BACKDROP_OPACITY = 0.9f;
    Texture back(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float t = float(y) / h;
            back.at(x, y) = Colour(0.05f + 0.02f * t, 0.07f + 0.03f * t, 0.13f - 0.05f * t, 1.0f);
        }
    back.grain(0.25f, 16, 901, 4);

    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (size_t i = 0; i < path.size(); ++i)
    {
        minX = std::min(minX, path.point(i).x); maxX = std::max(maxX, path.point(i).x);
        minZ = std::min(minZ, path.point(i).z); maxZ = std::max(maxZ, path.point(i).z);
    }
    const float fit = std::min(w * 0.82f / (maxX - minX), h * 0.82f / (maxZ - minZ));
    auto pixel = [&](const Vector3& p) {
        return Vector2(w * 0.5f + (p.x - (minX + maxX) * 0.5f) * fit, h * 0.5f + (p.z - (minZ + maxZ) * 0.5f) * fit);
    };
    auto polyline = [&](float width, const Colour& c, float a) {
        for (size_t i = 0; i < path.size(); ++i)
        {
            Vector2 p = pixel(path.point(i)), q = pixel(path.point(i + 1));
            back.line(p.x, p.y, q.x, q.y, width, c, a);
        }
    };
    polyline(46.0f, Colour(0.02f, 0.02f, 0.03f), 0.7f);            // verge
    polyline(34.0f, Colour(0.16f, 0.17f, 0.2f), 0.9f);             // asphalt
    polyline(26.0f, Colour(0.19f, 0.2f, 0.23f), 0.9f);
    for (size_t i = 0; i < path.size(); i += 2)                    // dashed centre line
    {
        Vector2 p = pixel(path.point(i)), q = pixel(path.point(i + 1));
        back.line(p.x, p.y, q.x, q.y, 2.0f, Colour(0.9f, 0.85f, 0.6f), 0.35f);
    }
    for (int g : gates)                                            // the gates, glowing
    {
        Vector2 a = pixel(wps[g]);
        back.disc(a.x, a.y, 14.0f, Colour(0.1f, 0.7f, 1.0f), 0.18f, 8.0f);
        back.disc(a.x, a.y, 4.0f, Colour(0.5f, 0.9f, 1.0f), 0.8f);
    }
    Vector2 start = pixel(Vector3::ZERO);                          // the start line
    back.disc(start.x, start.y, 22.0f, Colour(1.0f, 0.4f, 0.1f), 0.2f, 10.0f);
    // Darker towards the corners.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float dx = (x - w * 0.5f) / (w * 0.5f), dy = (y - h * 0.5f) / (h * 0.5f);
            const float k = std::clamp(1.0f - 0.45f * (dx * dx + dy * dy), 0.35f, 1.0f);
            Colour& c = back.at(x, y);
            c = Colour(c.r * k, c.g * k, c.b * k, BACKDROP_OPACITY);
        }
    back.save(ctx.media("core", "ravelin_backdrop.png"));
}

void buildTrack3(const GenContext& ctx)
{
    TrackPath path(TRACK3_CONTROL, 4.0f);
    std::vector<Vector3> wps = path.resample(WAYPOINT_SPACING);
    const int n = static_cast<int>(wps.size());
    std::vector<int> gates, pickups;
    for (int k = 0; k < GATE_COUNT; ++k)
        gates.push_back(std::clamp(static_cast<int>(std::lround((k + 0.9f) * n / GATE_COUNT)), 1, n - 1));
    for (int k = 0; k < PICKUP_COUNT; ++k)
        pickups.push_back(static_cast<int>(std::lround((k + 0.45f) * n / PICKUP_COUNT)) % n);
    writeTrackFiles(ctx, wps, gates, pickups);

    float minRadius = 1e9f;
    for (size_t i = 0; i < path.size(); ++i)
        minRadius = std::min(minRadius, 1.0f / std::max(1e-6f, std::fabs(path.curvature(i))));

    MeshBuilder mb;
    auto corner = [&](size_t i) {
        for (int d = -3; d <= 3; ++d)
            if (std::fabs(path.curvature(i + path.size() + d)) > 1.0f / 90.0f)
                return true;
        return false;
    };
    auto straight = [&](size_t i) { return !corner(i); };
    strip(mb, "Ravelin/Track/Asphalt", path, -ROAD_HALF_WIDTH, ROAD_HALF_WIDTH, 0, 0, 1.0f / 16.0f);
    for (float s : {1.0f, -1.0f})
    {
        strip(mb, "Ravelin/Track/Kerb", path, s * ROAD_HALF_WIDTH, s * (ROAD_HALF_WIDTH + KERB_WIDTH), 0.0f, 0.06f,
              1.0f / 4.0f, corner);
        strip(mb, "Ravelin/Track/Verge", path, s * ROAD_HALF_WIDTH, s * (ROAD_HALF_WIDTH + KERB_WIDTH), 0.0f, 0.0f,
              1.0f / 8.0f, straight);
        strip(mb, "Ravelin/Track/Verge", path, s * (ROAD_HALF_WIDTH + KERB_WIDTH), s * WALL_OFFSET, 0.0f, 0.0f,
              1.0f / 8.0f);
        wall(mb, "Ravelin/Track/Wall", path, s);
    }
    // Grass everywhere beyond the walls.
    const float G = 1400.0f;
    const Vector3 gc(-100, GROUND_DEPTH, -150);
    mb.quad("Ravelin/Track/Grass", gc + Vector3(-G, 0, G), gc + Vector3(G, 0, G), gc + Vector3(G, 0, -G),
            gc + Vector3(-G, 0, -G), {0, 0}, {G / 10, 0}, {G / 10, G / 10}, {0, G / 10});
    // Start/finish: chequered band across the road and a gantry over it.
    mb.quad("Ravelin/Track/Checker", Vector3(0.8f, 0.02f, ROAD_HALF_WIDTH), Vector3(0.8f, 0.02f, -ROAD_HALF_WIDTH),
            Vector3(-0.8f, 0.02f, -ROAD_HALF_WIDTH), Vector3(-0.8f, 0.02f, ROAD_HALF_WIDTH), {0, 0}, {0, 1}, {1, 1},
            {1, 0});
    for (float z : {WALL_OFFSET + 1.5f, -(WALL_OFFSET + 1.5f)})
        mb.box("Ravelin/Track/Steel", Vector3(0, 3.0f, z), Vector3(0.35f, 3.4f, 0.35f), 1.0f);
    mb.box("Ravelin/Track/Steel", Vector3(0, 6.9f, 0), Vector3(0.4f, 0.5f, WALL_OFFSET + 1.9f), 1.0f);
    const float bz = WALL_OFFSET - 1.0f;
    mb.quad("Ravelin/Track/Banner", Vector3(0.45f, 5.9f, bz), Vector3(0.45f, 5.9f, -bz), Vector3(0.45f, 7.3f, -bz),
            Vector3(0.45f, 7.3f, bz), {0, 1}, {1, 1}, {1, 0}, {0, 0});
    mb.quad("Ravelin/Track/Banner", Vector3(-0.45f, 5.9f, -bz), Vector3(-0.45f, 5.9f, bz),
            Vector3(-0.45f, 7.3f, bz), Vector3(-0.45f, 7.3f, -bz), {0, 1}, {1, 1}, {1, 0}, {0, 0});
    // Pit lane and garages beyond the left wall of the start straight (+Z).
    const float px0 = -210, px1 = 70, pz0 = WALL_OFFSET + WALL_THICKNESS, pz1 = pz0 + 9;
    mb.quad("Ravelin/Track/Asphalt", Vector3(px0, GROUND_DEPTH + 0.05f, pz1), Vector3(px1, GROUND_DEPTH + 0.05f, pz1),
            Vector3(px1, GROUND_DEPTH + 0.05f, pz0), Vector3(px0, GROUND_DEPTH + 0.05f, pz0), {0, 0},
            {0, (px1 - px0) / 16}, {0.6f, (px1 - px0) / 16}, {0.6f, 0});
    const float gz = pz1 + 4, gh = 4.5f;
    mb.box("Ravelin/Track/Concrete", Vector3((px0 + px1) / 2, GROUND_DEPTH + gh / 2, gz + 0.01f),
           Vector3((px1 - px0) / 2, gh / 2, 4), 0.25f);
    for (float x = px0 + 4; x + 4 <= px1; x += 8)
        // Doors face the pit lane and the track (-Z).
        mb.quad("Ravelin/Track/Garage", Vector3(x + 4, GROUND_DEPTH, gz - 4.02f), Vector3(x - 4, GROUND_DEPTH, gz - 4.02f),
                Vector3(x - 4, GROUND_DEPTH + gh, gz - 4.02f), Vector3(x + 4, GROUND_DEPTH + gh, gz - 4.02f),
                {0, 1}, {1, 1}, {1, 0}, {0, 0});
    // Grandstand facing the start straight from the right (-Z).
    const float sx0 = -170, sx1 = 40;
    for (int step = 0; step < 6; ++step)
    {
        float z0 = -(WALL_OFFSET + 4 + step * 1.6f), h = 0.5f + step * 0.6f;
        mb.box("Ravelin/Track/Concrete", Vector3((sx0 + sx1) / 2, GROUND_DEPTH + h / 2, z0 - 0.8f),
               Vector3((sx1 - sx0) / 2, h / 2, 0.8f), 0.25f);
        float y = GROUND_DEPTH + h;
        mb.quad("Ravelin/Track/Crowd", Vector3(sx0, y, z0 - 0.6f), Vector3(sx1, y, z0 - 0.6f),
                Vector3(sx1, y + 0.9f, z0 - 1.2f), Vector3(sx0, y + 0.9f, z0 - 1.2f), {0, 1}, {(sx1 - sx0) / 12, 1},
                {(sx1 - sx0) / 12, 0}, {0, 0});
    }
    const float roofZ = -(WALL_OFFSET + 4 + 4.8f);
    mb.box("Ravelin/Track/Steel", Vector3((sx0 + sx1) / 2, GROUND_DEPTH + 7.2f, roofZ), Vector3((sx1 - sx0) / 2 + 2, 0.12f, 6), 0.5f);
    for (float x = sx0; x <= sx1; x += 30)
        mb.box("Ravelin/Track/Steel", Vector3(x, GROUND_DEPTH + 3.6f, roofZ - 5.5f), Vector3(0.2f, 3.6f, 0.2f), 1.0f);
    // Trees beyond the walls, clear of the buildings.
    int trees = 0;
    for (int k = 0; k < 900 && trees < 170; ++k)
    {
        Vector3 p(-620 + hash01(k, 1, 77) * 1000, GROUND_DEPTH, -560 + hash01(k, 2, 77) * 900);
        float d = path.distance(p);
        bool buildings = p.x > px0 - 10 && p.x < px1 + 10 && p.z > -40 && p.z < 40;
        if (d < WALL_OFFSET + 8 || buildings || (d > 70 && hash01(k, 5, 77) < 0.6f))
            continue;
        tree(mb, p, 5.0f + 4.0f * hash01(k, 3, 77), hash01(k, 4, 77) * 6.28f);
        ++trees;
    }
    mb.save(ctx.media("general", "testTrack3.mesh"));

    asphalt(31).save(ctx.media("general", "track_asphalt.png"));
    grass(32).save(ctx.media("general", "track_grass.png"));
    Texture variation(256, 256, Colour(0.5f, 0.5f, 0.5f));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            float n = fbm(x / 64.0f, y / 64.0f, 4, 4, 38);
            float v = 0.36f + 0.28f * n;
            variation.at(x, y) = Colour(v, v * 1.02f, v * 0.96f);
        }
    variation.save(ctx.media("general", "track_variation.png"));
    kerb().save(ctx.media("general", "track_kerb.png"));
    barrier(33).save(ctx.media("general", "track_wall.png"));
    checker().save(ctx.media("general", "track_checker.png"));
    banner().save(ctx.media("general", "track_banner.png"));
    garage(34).save(ctx.media("general", "track_garage.png"));
    crowd(35).save(ctx.media("general", "track_crowd.png"));
    bark(36).save(ctx.media("general", "track_bark.png"));
    leaves(37).save(ctx.media("general", "track_leaves.png"));

    // Mini-map picture: the road drawn where the dot will be placed.
    Texture map{int(MAP_SIZE), int(MAP_SIZE), Colour(0.05f, 0.09f, 0.06f, 0.72f)};
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
        {
            float n = fbm(x / 24.0f, y / 24.0f, 3, 0, 9);
            map.at(x, y) = Colour(0.10f + 0.06f * n, 0.2f + 0.1f * n, 0.1f + 0.04f * n, 0.72f);
        }
    const Colour edge(0.02f, 0.02f, 0.02f, 0.95f), road(0.82f, 0.82f, 0.8f, 1.0f);
    auto polyline = [&](float w, const Colour& c) {
        for (size_t i = 0; i < path.size(); ++i)
        {
            Vector2 a = mapPixel1(path.point(i)), b = mapPixel1(path.point(i + 1));
            map.line(a.x, a.y, b.x, b.y, w, c);
        }
    };
    polyline(9.0f, edge);
    polyline(5.5f, road);
    Vector2 s = mapPixel1(Vector3::ZERO);
    map.line(s.x, s.y - 7, s.x, s.y + 7, 3, Colour(1, 1, 1));
    map.line(s.x, s.y - 7, s.x, s.y + 7, 1.2f, Colour(0.9f, 0.1f, 0.1f));
    for (int g : gates)
    {
        Vector2 a = mapPixel1(wps[g]);
        map.disc(a.x, a.y, 2.4f, Colour(0.1f, 0.75f, 1.0f));
    }
    for (int p : pickups)
    {
        Vector2 a = mapPixel1(wps[p]);
        map.disc(a.x, a.y, 2.4f, Colour(1.0f, 0.8f, 0.1f));
    }
    // Frame.
    map.fillRect(0, 0, MAP_SIZE, 2, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.fillRect(0, MAP_SIZE - 2, MAP_SIZE, MAP_SIZE, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.fillRect(0, 0, 2, MAP_SIZE, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.fillRect(MAP_SIZE - 2, 0, MAP_SIZE, MAP_SIZE, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.save(ctx.media("general", "map_track3.png"));
    if (!TRACK3_MAP.save(ctx.gameDir + "/" + MapTransform::fileOf(1)))
        throw std::runtime_error("cannot write " + MapTransform::fileOf(1));
    buildLogo(ctx);
    buildBackdrop(ctx, path, wps, gates);

    std::cout << "[AssetGen] Track3: " << n << " waypoints, lap " << path.length() << " units, tightest radius "
              << minRadius << ", mesh " << mb.triangleCount() << " triangles, " << trees << " trees\n";
}

// ---------------------------------------------------------------- stage 0

// Arena: a walled rectangle with a central island; the cars lap the island.
static const float ARENA_HALF_X = 60, ARENA_HALF_Z = 40, ISLAND_HALF_X = 30, ISLAND_HALF_Z = 12;
// The arena is shifted along -Z so the middle of its +Z lane, where the
// cars start, is the origin.
static const float ARENA_OFFSET_Z = -(ISLAND_HALF_Z + (ARENA_HALF_Z - ISLAND_HALF_Z) * 0.5f);

void buildTrack2(const GenContext& ctx)
{
    const float cz = ARENA_OFFSET_Z;
    MeshBuilder floor;
    floor.quad("Ravelin/Arena/Floor", Vector3(-ARENA_HALF_X, 0, cz + ARENA_HALF_Z), Vector3(ARENA_HALF_X, 0, cz + ARENA_HALF_Z),
               Vector3(ARENA_HALF_X, 0, cz - ARENA_HALF_Z), Vector3(-ARENA_HALF_X, 0, cz - ARENA_HALF_Z), {0, 0},
               {ARENA_HALF_X / 5, 0}, {ARENA_HALF_X / 5, ARENA_HALF_Z / 5}, {0, ARENA_HALF_Z / 5});
    floor.save(ctx.media("track1", "arena_floor.mesh"));

    MeshBuilder walls;
    auto ring = [&](float hx, float hz, float h, float t) {
        walls.box("Ravelin/Arena/Wall", Vector3(0, h / 2, cz + hz + t / 2), Vector3(hx + t, h / 2, t / 2), 0.25f);
        walls.box("Ravelin/Arena/Wall", Vector3(0, h / 2, cz - hz - t / 2), Vector3(hx + t, h / 2, t / 2), 0.25f);
        walls.box("Ravelin/Arena/Wall", Vector3(hx + t / 2, h / 2, cz), Vector3(t / 2, h / 2, hz), 0.25f);
        walls.box("Ravelin/Arena/Wall", Vector3(-hx - t / 2, h / 2, cz), Vector3(t / 2, h / 2, hz), 0.25f);
    };
    ring(ARENA_HALF_X, ARENA_HALF_Z, 3.0f, 1.0f);
    walls.save(ctx.media("track1", "arena_walls.mesh"));

    MeshBuilder island;
    island.box("Ravelin/Arena/Island", Vector3(0, 0.6f, cz), Vector3(ISLAND_HALF_X, 0.6f, ISLAND_HALF_Z), 0.25f);
    for (float x : {-ISLAND_HALF_X, ISLAND_HALF_X})
        island.box("Ravelin/Arena/Wall", Vector3(x, 2.5f, cz), Vector3(1.0f, 2.5f, 1.0f), 0.5f);
    island.save(ctx.media("track1", "arena_island.mesh"));

    Texture fl(256, 256, Colour(0.3f, 0.3f, 0.32f));
    fl.grain(0.2f, 4, 61);
    for (int k = 0; k <= 256; k += 64)
    {
        fl.line(k, 0, k, 256, 2, Colour(0.15f, 0.15f, 0.15f), 0.8f);
        fl.line(0, k, 256, k, 2, Colour(0.15f, 0.15f, 0.15f), 0.8f);
    }
    fl.dirt(0.3f, 62, 0.0f);
    fl.save(ctx.media("track1", "arena_floor.png"));
    Texture wl(128, 128, Colour(0.85f, 0.6f, 0.1f));
    for (int k = -128; k < 256; k += 32)
        wl.line(k, 128, k + 128, 0, 12, Colour(0.1f, 0.1f, 0.1f));
    wl.grain(0.12f, 8, 63);
    wl.dirt(0.3f, 64, 1.0f);
    wl.save(ctx.media("track1", "arena_wall.png"));

    std::ofstream scene(ctx.media("track1", "Track2.scene"));
    scene << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          << "<scene formatVersion=\"1.0.0\" author=\"Team Ravelin\">\n"
          << "    <nodes>\n";
    for (const char* part : {"arena_floor", "arena_walls", "arena_island"})
        scene << "        <node name=\"" << part << "\">\n"
              << "            <position x=\"0\" y=\"0\" z=\"0\" />\n"
              << "            <rotation qw=\"1\" qx=\"0\" qy=\"0\" qz=\"0\" />\n"
              << "            <scale x=\"1\" y=\"1\" z=\"1\" />\n"
              << "            <entity name=\"" << part << "\" meshFile=\"" << part
              << ".mesh\" static=\"true\" castShadows=\"true\" />\n"
              << "        </node>\n";
    scene << "    </nodes>\n"
          << "    <environment>\n"
          << "        <colourAmbient r=\"0.3\" g=\"0.3\" b=\"0.3\" />\n"
          << "    </environment>\n"
          << "</scene>\n";

    // Waypoints: a loop round the island, starting at the origin heading -X.
    const float lane = (ARENA_HALF_Z - ISLAND_HALF_Z) * 0.5f;   // lane half width
    const float zl = cz + ISLAND_HALF_Z + lane;                // +Z lane centre (= 0)
    const float zr = cz - ISLAND_HALF_Z - lane;
    const float xe = ISLAND_HALF_X + lane;
    std::vector<Vector3> loop = {{0, 0, zl}, {-xe * 0.6f, 0, zl}, {-xe, 0, zl - lane}, {-xe, 0, cz},
                                 {-xe, 0, zr + lane}, {-xe * 0.6f, 0, zr}, {0, 0, zr}, {xe * 0.6f, 0, zr},
                                 {xe, 0, zr + lane}, {xe, 0, cz}, {xe, 0, zl - lane}, {xe * 0.6f, 0, zl}};
    std::ofstream track(ctx.gameDir + "/Track2.track");
    for (const Vector3& w : loop)
        track << "wp " << num(w.x) << " " << num(w.y) << " " << num(w.z) << "\n";
    track << "width " << num(lane * 0.6f) << "\n";

    // Stage 0 map, placed by TRACK2_MAP.
    Texture map(150, 150, Colour(0.1f, 0.1f, 0.12f, 0.7f));
    auto px = [&](float x, float z) { return mapPixel(TRACK2_MAP, MAP0_LEFT_FROM_RIGHT, Vector3(x, 0, z)); };
    Vector2 a = px(-ARENA_HALF_X, cz - ARENA_HALF_Z), b = px(ARENA_HALF_X, cz + ARENA_HALF_Z);
    map.fillRect(a.x, a.y, b.x, b.y, Colour(0.55f, 0.55f, 0.55f, 0.95f));
    Vector2 c = px(-ISLAND_HALF_X, cz - ISLAND_HALF_Z), d = px(ISLAND_HALF_X, cz + ISLAND_HALF_Z);
    map.fillRect(c.x, c.y, d.x, d.y, Colour(0.85f, 0.6f, 0.1f, 0.95f));
    map.fillRect(0, 0, 150, 2, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.fillRect(0, 148, 150, 150, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.fillRect(0, 0, 2, 150, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.fillRect(148, 0, 150, 150, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.save(ctx.media("general", "map_track2.png"));
    if (!TRACK2_MAP.save(ctx.gameDir + "/" + MapTransform::fileOf(0)))
        throw std::runtime_error("cannot write " + MapTransform::fileOf(0));
}
}

void buildTracks(const GenContext& ctx)
{
    buildTrack3(ctx);
    buildTrack2(ctx);
}
