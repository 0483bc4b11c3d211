// The stages. The road circuits are built from their descriptions
// (data/circuits/*.circuit, read by CircuitDescription): for each, the
// waypoint files, the track mesh with its walls and scenery, the mini-map
// picture and the menu's preview picture all come from the same TrackPath.
// Stage 0 ("Track2"): a small walled arena as a scene file with its meshes,
// and its waypoint loop.
#include "assetgen.h"
#include "shapes.h"
#include "trackpath.h"
#include "race/circuitdescription.h"
#include "race/maptransform.h"

#include <Ogre.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Ogre::Vector2;
using Ogre::Vector3;

// ============================================================================
// The road's cross-section, the same on every circuit: the road's width and
// the run-off to the walls come from the description.
// ============================================================================
static const float KERB_WIDTH       = 1.2f;
static const float WALL_THICKNESS   = 0.5f;
static const float WALL_HEIGHT      = 1.2f;
static const float GROUND_DEPTH     = -0.4f;   // the plain outside the walls
static const float SAMPLE_STEP      = 4.0f;    // spacing of the centre line's dense samples
static const float EMBANKMENT_SLOPE = 1.6f;    // run per unit of fall beside a raised road
// Mini-maps. The picture is the map widget, MAP_SIZE pixels square; the
// top-right tray puts its top-left corner MAP_LEFT_FROM_RIGHT pixels left of
// the window's right edge and MAP_TOP pixels below the top. The dot is
// DOT_SIZE pixels; its centre marks the car. The generator writes each
// circuit's transform beside its track files ("NAME.minimap"), where the race
// reads it.
static const float MAP_SIZE          = 300.0f;
static const float MAP_LEFT_FROM_RIGHT = 308.0f;
static const float MAP_TOP           = 8.0f;
static const float DOT_SIZE          = 10.0f;
static const float MAP_MARGIN        = 22.0f;   // pixels kept clear round a fitted circuit
// The menu's preview picture of a circuit.
static const int   PREVIEW_WIDTH     = 480;
static const int   PREVIEW_HEIGHT    = 320;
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

// ---------------------------------------------------------------- theme textures

// Asphalt of another climate: the meadow road, tinted and weathered.
Texture tintedAsphalt(unsigned seed, const Colour& tint, float dust, const Colour& dustColour)
{
    Texture t = asphalt(seed);
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
        {
            Colour c = t.at(x, y);
            c = Colour(c.r * tint.r, c.g * tint.g, c.b * tint.b, 1.0f);
            // Dust or slush drifts in from the edges (U across the road).
            const float edge = std::min(x, t.width() - 1 - x) / 40.0f;
            const float n = fbm(x / 24.0f, y / 24.0f, 4, 0, seed + 11);
            const float k = std::clamp(dust * (1.4f - edge) * (0.5f + n), 0.0f, 1.0f);
            t.at(x, y) = c + (dustColour - c) * k;
        }
    return t;
}

Texture sand(unsigned seed)
{
    Texture t(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const float n = fbm(x / 32.0f, y / 32.0f, 5, 8, seed);
            const float ripple = 0.5f + 0.5f * std::sin((y + 10 * fbm(x / 64.0f, y / 64.0f, 2, 4, seed + 1)) * 0.35f);
            const float v = 0.85f + 0.2f * n + 0.05f * ripple;
            t.at(x, y) = Colour(0.78f * v, 0.58f * v, 0.38f * v);
        }
    t.grain(0.12f, 2, seed + 2, 2);
    return t;
}

// Sandstone in bands: horizontal strata (V down) with cracks.
Texture sandstone(unsigned seed)
{
    Texture t(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const float warp = 14.0f * fbm(x / 48.0f, y / 48.0f, 3, 0, seed);
            const float band = 0.5f + 0.5f * std::sin((y + warp) * 0.19f);
            const float n = fbm(x / 16.0f, y / 16.0f, 4, 16, seed + 1);
            const float v = 0.7f + 0.2f * band + 0.2f * n;
            t.at(x, y) = Colour(0.72f * v, 0.36f * v + 0.04f * band, 0.22f * v);
        }
    for (int k = 0; k < 14; ++k)
    {
        const float x = hash01(k, 1, seed) * 256, y = hash01(k, 2, seed) * 256;
        t.line(x, y, x + 8 * (hash01(k, 3, seed) - 0.5f), y + 30 + 40 * hash01(k, 4, seed), 1.5f,
               Colour(0.25f, 0.12f, 0.08f), 0.5f);
    }
    return t;
}

Texture cactus(unsigned seed)
{
    Texture t(64, 128, Colour(0.22f, 0.42f, 0.2f));
    for (int x = 0; x < 64; x += 8)
        t.line(x, 0, x, 128, 2.5f, Colour(0.13f, 0.28f, 0.12f), 0.8f);
    for (int k = 0; k < 120; ++k)
        t.disc(hash01(k, 1, seed) * 64, hash01(k, 2, seed) * 128, 0.8f, Colour(0.9f, 0.88f, 0.7f), 0.7f);
    t.grain(0.12f, 4, seed + 1);
    return t;
}

Texture snow(unsigned seed)
{
    Texture t(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const float n = fbm(x / 40.0f, y / 40.0f, 5, 8, seed);
            const float sparkle = hash01(x, y, seed + 3) > 0.995f ? 0.12f : 0.0f;
            const float v = 0.84f + 0.12f * n + sparkle;
            t.at(x, y) = Colour(v * 0.95f, v * 0.97f, std::min(1.0f, v * 1.04f));
        }
    return t;
}

// A bank of ploughed snow along the road (U along, V down), dirty at its foot.
Texture snowbank(unsigned seed)
{
    Texture t(256, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const float n = fbm(x / 24.0f, y / 12.0f, 4, 0, seed);
            const float foot = std::clamp((y - 80) / 48.0f, 0.0f, 1.0f);
            const float v = 0.88f + 0.1f * n;
            const Colour c(v * 0.93f, v * 0.95f, v);
            t.at(x, y) = c + (Colour(0.42f, 0.4f, 0.38f) - c) * (foot * (0.6f + 0.4f * n));
        }
    // Red and white marker posts.
    for (int x = 16; x < 256; x += 128)
    {
        t.fillRect(x, 6, x + 8, 100, Colour(0.95f, 0.95f, 0.95f));
        for (int y = 6; y < 100; y += 24)
            t.fillRect(x, y, x + 8, y + 12, Colour(0.85f, 0.1f, 0.08f));
    }
    return t;
}

Texture pineNeedles(unsigned seed)
{
    Texture t(128, 128, Colour(0.06f, 0.2f, 0.12f));
    for (int k = 0; k < 600; ++k)
    {
        const float x = hash01(k, 1, seed) * 128, y = hash01(k, 2, seed) * 128;
        const float g = 0.7f + 0.6f * hash01(k, 3, seed);
        t.line(x, y, x + 5, y + 3, 1.2f, Colour(0.05f * g, 0.22f * g, 0.12f * g), 0.8f);
    }
    // Snow lying on the upper side of the boughs (V: 0 at the tip).
    for (int k = 0; k < 260; ++k)
    {
        const float x = hash01(k, 5, seed) * 128, y = hash01(k, 6, seed) * 128;
        t.disc(x, y, 2.5f + 2.0f * hash01(k, 7, seed), Colour(0.92f, 0.94f, 0.98f), 0.85f);
    }
    return t;
}

Texture timber(unsigned seed)
{
    Texture t(128, 128, Colour(0.42f, 0.27f, 0.15f));
    for (int y = 0; y < 128; y += 16)
    {
        t.fillRect(0, y + 13, 128, y + 16, Colour(0.2f, 0.12f, 0.07f), 0.9f);
        t.line(0, y + 2, 128, y + 2, 1.0f, Colour(0.55f, 0.38f, 0.22f), 0.5f);
    }
    t.grain(0.2f, 8, seed);
    return t;
}

Texture paving(unsigned seed)
{
    Texture t(256, 256, Colour(0.42f, 0.42f, 0.44f));
    t.grain(0.18f, 8, seed);
    for (int k = 0; k <= 256; k += 32)
    {
        t.line(k, 0, k, 256, 1.5f, Colour(0.2f, 0.2f, 0.22f), 0.8f);
        t.line(0, k, 256, k, 1.5f, Colour(0.2f, 0.2f, 0.22f), 0.8f);
    }
    t.dirt(0.3f, seed + 1, 0.0f);
    return t;
}

// Jersey barrier: grey concrete with red and white chevrons at the top.
Texture jersey(unsigned seed)
{
    Texture t(256, 128, Colour(0.66f, 0.66f, 0.64f));
    t.grain(0.14f, 8, seed);
    t.fillRect(0, 4, 256, 38, Colour(0.95f, 0.95f, 0.92f));
    for (int k = -2; k < 10; k += 2)
        t.line(k * 32, 36, k * 32 + 24, 6, 12, Colour(0.85f, 0.1f, 0.08f));
    t.fillRect(0, 112, 256, 128, Colour(0.3f, 0.3f, 0.3f));
    t.dirt(0.35f, seed + 2, 1.0f);
    return t;
}

// A city block's face at dusk: dark walls, rows of windows, most of them lit.
// One tile is four storeys of four windows, 16 units square.
Texture facade(unsigned seed, const Colour& wall)
{
    Texture t(256, 256, wall);
    t.grain(0.2f, 8, seed);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
        {
            const float x0 = col * 64 + 14, y0 = row * 64 + 16;
            const float r = hash01(col, row, seed);
            Colour glass = r < 0.62f ? Colour(1.0f, 0.82f, 0.45f) * (0.85f + 0.3f * hash01(col, row, seed + 1))
                         : r < 0.8f  ? Colour(0.7f, 0.85f, 1.0f) * 0.8f
                                     : Colour(0.08f, 0.1f, 0.16f);
            t.fillRect(x0 - 3, y0 - 3, x0 + 39, y0 + 35, Colour(0.1f, 0.1f, 0.12f));
            t.fillRect(x0, y0, x0 + 36, y0 + 32, glass);
            t.fillRect(x0 + 17, y0, x0 + 19, y0 + 32, Colour(0.1f, 0.1f, 0.12f));
        }
    return t;
}

Texture lamp()
{
    Texture t(32, 32, Colour(1.0f, 0.9f, 0.6f));
    t.disc(16, 16, 12, Colour(1.0f, 1.0f, 0.9f), 1.0f, 6.0f);
    return t;
}

// ---------------------------------------------------------------- kits

// The materials a circuit's mesh is drawn with.
struct Surfaces
{
    std::string asphalt, kerb, verge, ground, wall, wallTop, rail;
};

std::string circuitMaterial(const std::string& theme, const std::string& part)
{
    std::string title = part;
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return "Ravelin/Circuit/" + theme + "/" + title;
}

Surfaces surfacesOf(const CircuitDescription& d)
{
    Surfaces s;
    if (d.theme == "meadow")
        s = {"Ravelin/Track/Asphalt", "Ravelin/Track/Kerb", "Ravelin/Track/Verge", "Ravelin/Track/Grass", "", "", ""};
    else
        s = {circuitMaterial(d.theme, "asphalt"), "Ravelin/Track/Kerb", circuitMaterial(d.theme, "verge"),
             circuitMaterial(d.theme, "ground"), "", "", ""};
    s.wall = d.wallStyle == "advertising" ? "Ravelin/Track/Wall" : circuitMaterial("wall", d.wallStyle);
    s.wallTop = d.wallStyle == "rock" ? s.wall : d.wallStyle == "snowbank" ? circuitMaterial("snow", "ground")
                                                                           : "Ravelin/Track/WallTop";
    s.rail = "Ravelin/Track/Steel";
    return s;
}

// One textured material of the generated script.
std::string texturedMaterial(const std::string& name, const std::string& texture, const char* specular,
                             float ambient = 0.7f, float emissive = 0.0f, const std::string& variation = "")
{
    std::ostringstream m;
    m << "material " << name << "\n{\n    technique\n    {\n        pass\n        {\n"
      << "            ambient " << ambient << " " << ambient << " " << ambient << "\n"
      << "            diffuse 1 1 1\n"
      << "            specular " << specular << "\n";
    if (emissive > 0)
        m << "            emissive " << emissive << " " << emissive << " " << emissive << "\n";
    m << "            texture_unit\n            {\n                texture " << texture
      << "\n                filtering trilinear\n            }\n";
    if (!variation.empty())
        m << "            // Broad light and dark patches so the tiling does not show.\n"
          << "            texture_unit\n            {\n                texture " << variation
          << "\n                scale 13 13\n                colour_op_ex modulate_x2 src_texture src_current\n"
          << "                filtering trilinear\n            }\n";
    m << "        }\n    }\n}\n\n";
    return m.str();
}

// ---------------------------------------------------------------- a circuit's own media

// Every material a circuit with media of its own may draw with, and how to
// paint the textures they name. Each such circuit's folder gets a material
// script of the materials its mesh and sky use (with those they inherit
// from) and every texture these name: the race loads the folder as a
// resource group of its own, where the engine looks a mesh's materials and
// a material's textures up in that group only. A texture is painted once,
// into the first folder that needs it, and copied into the others.
class CircuitKits
{
public:
    explicit CircuitKits(const std::string& generalFolder) : general(generalFolder) {}

    // Adds every material of a script (top-level "material" and "abstract
    // material" blocks); a later one of the same name replaces the earlier.
    void addScript(const std::string& script)
    {
        std::istringstream in(script);
        std::string line, text;
        std::string name, parent;
        int depth = 0;
        while (std::getline(in, line))
        {
            const std::string code = line.substr(0, line.find("//"));
            if (text.empty())
            {
                std::istringstream words(code);
                std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
                const size_t at = !w.empty() && w[0] == "abstract" ? 1 : 0;
                if (w.size() < at + 2 || w[at] != "material")
                    continue;
                name = w[at + 1];
                parent = w.size() > at + 3 && w[at + 2] == ":" ? w[at + 3] : "";
            }
            text += line + "\n";
            depth += static_cast<int>(std::count(code.begin(), code.end(), '{')) -
                     static_cast<int>(std::count(code.begin(), code.end(), '}'));
            if (depth == 0 && code.find('}') != std::string::npos)
            {
                blocks[name] = Block{text + "\n", parent, texturesOf(text)};
                text.clear();
            }
        }
    }
    // Adds a file of material scripts.
    void addScriptFile(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            throw std::runtime_error("cannot read " + path);
        std::ostringstream text;
        text << in.rdbuf();
        addScript(text.str());
    }
    // How to paint a texture none of the folders holds yet.
    void addPainter(const std::string& texture, std::function<Texture()> paint)
    {
        painters[texture] = std::move(paint);
    }
    const std::map<std::string, std::function<Texture()>>& getPainters() const { return painters; }

    // Writes `script` (the material script's file name) into `folder` with
    // every material of `materials`, the sky `sky` with its faces ("SKY/...")
    // when the kits have it (otherwise the race draws it from the general
    // media), and every texture they name.
    void write(const std::string& folder, const std::string& script, const std::vector<std::string>& materials,
               const std::string& sky)
    {
        std::vector<std::string> wanted;
        std::set<std::string> have;
        std::function<void(const std::string&)> want = [&](const std::string& name) {
            if (have.count(name))
                return;
            const auto block = blocks.find(name);
            if (block == blocks.end())
                throw std::runtime_error(folder + ": no script has the material " + name);
            have.insert(name);
            if (!block->second.parent.empty())
                want(block->second.parent);
            wanted.push_back(name);
        };
        for (const std::string& name : materials)
            want(name);
        for (const auto& block : blocks)
            if (block.first == sky || block.first.rfind(sky + "/", 0) == 0)
                want(block.first);

        std::ofstream out(folder + "/" + script);
        out << "// Generated by the asset generator: the materials of this circuit.\n\n";
        std::vector<std::string> textures;
        for (const std::string& name : wanted)
        {
            out << blocks[name].text;
            for (const std::string& texture : blocks[name].textures)
                if (std::find(textures.begin(), textures.end(), texture) == textures.end())
                    textures.push_back(texture);
        }
        if (!out)
            throw std::runtime_error("cannot write " + folder + "/" + script);
        for (const std::string& texture : textures)
            place(texture, folder + "/" + texture);
    }

private:
    struct Block
    {
        std::string text;                    // the whole block, as written
        std::string parent;                  // the material it inherits from, or empty
        std::vector<std::string> textures;   // the pictures it names
    };

    // The pictures a material block names (a "$variable" is set by the
    // materials that inherit it, which name the picture).
    static std::vector<std::string> texturesOf(const std::string& text)
    {
        std::vector<std::string> found;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream words(line.substr(0, line.find("//")));
            std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
            if (w.size() >= 2 && w[0] == "texture")
                found.push_back(w[1]);
            else if (w.size() >= 8 && w[0] == "cubic_texture")
                found.insert(found.end(), w.begin() + 1, w.begin() + 7);
            else if (w.size() >= 3 && w[0] == "set" && w[1] == "$tex")
                found.push_back(w[2].substr(1, w[2].size() - 2));   // quoted
        }
        found.erase(std::remove_if(found.begin(), found.end(), [](const std::string& t) { return t[0] == '$'; }),
                    found.end());
        return found;
    }

    // Puts the texture at `path`: a copy of where it was written before, else
    // painted, else a copy of the general media's.
    void place(const std::string& texture, const std::string& path)
    {
        namespace fs = std::filesystem;
        auto before = made.find(texture);
        if (before == made.end())
        {
            const auto painter = painters.find(texture);
            if (painter != painters.end())
            {
                painter->second().save(path);
                made[texture] = path;
                return;
            }
            if (!fs::is_regular_file(general + "/" + texture))
                throw std::runtime_error("no texture " + texture + " for " + path);
            before = made.emplace(texture, general + "/" + texture).first;
        }
        fs::copy_file(before->second, path, fs::copy_options::overwrite_existing);
    }

    std::string general;                                          // the general media's folder
    std::map<std::string, Block> blocks;                          // material name -> its block
    std::map<std::string, std::function<Texture()>> painters;     // texture -> how to paint it
    std::map<std::string, std::string> made;                      // texture -> a file that holds it
};

// ---------------------------------------------------------------- skies

struct SkyLook
{
    const char* name;      // Ravelin/Sky/<name>
    Vector3 sun;           // towards the sun
    Colour horizon, mid, zenith, below, glow, cloud;
    float cover;           // 0 clear .. 1 overcast
    unsigned seed;
};

const SkyLook SKIES[] = {
    // Desert noon: the sun high, deep blue overhead, dusty haze low down.
    {"Noon", Vector3(0.35f, 0.9f, -0.3f), Colour(0.94f, 0.86f, 0.72f), Colour(0.56f, 0.72f, 0.92f),
     Colour(0.16f, 0.34f, 0.74f), Colour(0.72f, 0.6f, 0.46f), Colour(1.0f, 0.95f, 0.8f), Colour(1.0f, 0.98f, 0.95f),
     0.18f, 171},
    // City dusk: the sun just gone down in the west, an orange band under
    // violet and night blue, clouds lit from below.
    {"Dusk", Vector3(-0.95f, 0.03f, 0.3f), Colour(1.0f, 0.52f, 0.24f), Colour(0.52f, 0.34f, 0.52f),
     Colour(0.06f, 0.08f, 0.22f), Colour(0.12f, 0.1f, 0.14f), Colour(1.0f, 0.45f, 0.15f), Colour(0.55f, 0.32f, 0.4f),
     0.42f, 172},
    // Winter overcast: low grey cloud with a pale brightening where the sun is.
    {"Overcast", Vector3(0.4f, 0.35f, -0.85f), Colour(0.84f, 0.86f, 0.9f), Colour(0.7f, 0.73f, 0.79f),
     Colour(0.56f, 0.6f, 0.68f), Colour(0.8f, 0.82f, 0.86f), Colour(0.95f, 0.93f, 0.88f), Colour(0.78f, 0.8f, 0.84f),
     0.85f, 173},
};

Colour skyLookColour(const SkyLook& look, Vector3 d)
{
    d.normalise();
    const Vector3 sun = look.sun.normalisedCopy();
    const float h = d.y;
    Colour c;
    if (h < 0)
        c = look.horizon + (look.below - look.horizon) * std::min(1.0f, -h * 4.0f);
    else if (h < 0.25f)
        c = look.horizon + (look.mid - look.horizon) * (h / 0.25f);
    else
        c = look.mid + (look.zenith - look.mid) * std::min(1.0f, (h - 0.25f) / 0.75f);
    const float cosSun = std::max(0.0f, d.dotProduct(sun));
    c += look.glow * (0.5f * std::pow(cosSun, 10.0f) * (1.0f - 0.6f * look.cover));
    c += look.glow * (0.8f * std::pow(cosSun, 300.0f) * (1.0f - look.cover));
    if (cosSun > 0.9995f && look.cover < 0.5f && sun.y > 0.1f)
        c = Colour(1.0f, 1.0f, 0.97f) * 1.5f;
    if (h > 0.02f)
    {
        const float u = d.x / h * 0.9f, v = d.z / h * 0.9f;
        const float n = fbm(u + 10, v + 10, 6, 0, look.seed);
        const float threshold = 0.62f - 0.4f * look.cover;
        const float amount = std::clamp((n - threshold) * 3.2f, 0.0f, 1.0f) * std::min(1.0f, h * 6.0f);
        const float shade = 0.72f + 0.28f * fbm(u * 2 + 3, v * 2 + 3, 3, 0, look.seed + 1);
        const Colour cloud = look.cloud * shade + look.glow * (0.35f * std::pow(cosSun, 3.0f));
        c = c + (cloud - c) * (amount * 0.92f);
    }
    c.a = 1;
    return c;
}

std::string lowerCase(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

// The six faces of each sky and their materials: the cube map for the
// engine's sky box and one 2D material a face for the far-plane sky.
std::string buildSkies(CircuitKits& kits)
{
    struct Face { const char* file; const char* material; Vector3 middle, right, up; };
    const Face faces[] = {
        {"fr", "Front", Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {"bk", "Back", Vector3(0, 0, 1), Vector3(-1, 0, 0), Vector3(0, 1, 0)},
        {"lf", "Left", Vector3(-1, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0)},
        {"rt", "Right", Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0)},
        {"up", "Up", Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)},
        {"dn", "Down", Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(0, 0, -1)},
    };
    static const int S = 512;
    std::ostringstream script;
    for (const SkyLook& look : SKIES)
    {
        const std::string stem = "sky_" + lowerCase(look.name) + "_";
        for (const Face& f : faces)
            kits.addPainter(stem + f.file + ".png", [&look, f] {
                Texture t(S, S);
                for (int y = 0; y < S; ++y)
                    for (int x = 0; x < S; ++x)
                    {
                        const float u = (x + 0.5f) / S * 2 - 1, v = (y + 0.5f) / S * 2 - 1;
                        t.at(x, y) = skyLookColour(look, f.middle + f.right * u - f.up * v);
                    }
                return t;
            });
        const std::string name = std::string("Ravelin/Sky/") + look.name;
        script << "material " << name << "\n{\n    technique\n    {\n        pass\n        {\n"
               << "            lighting off\n            depth_write off\n            texture_unit\n            {\n"
               << "                cubic_texture";
        for (const Face& f : faces)
            script << " " << stem << f.file << ".png";
        script << " combinedUVW\n                tex_address_mode clamp\n"
               << "                filtering linear linear none\n            }\n        }\n    }\n}\n\n";
        for (const Face& f : faces)
            script << "material " << name << "/" << f.material << "\n{\n    technique\n    {\n        pass\n        {\n"
                   << "            lighting off\n            depth_write off\n            cull_hardware none\n"
                   << "            fog_override true\n            texture_unit\n            {\n"
                   << "                texture " << stem << f.file << ".png 2d 0\n"
                   << "                tex_address_mode clamp\n                filtering linear linear none\n"
                   << "            }\n        }\n    }\n}\n\n";
    }
    return script.str();
}

// Every theme's textures and materials, the wall styles' and the skies',
// whether or not a circuit uses them, as kits that each circuit's folder
// takes what it uses from. With them the hand-written track materials of
// the general media, which every circuit's start gantry and kerbs draw with.
void buildKits(const GenContext& ctx, CircuitKits& kits)
{
    std::ostringstream script;
    kits.addPainter("canyon_asphalt.png", [] {
        return tintedAsphalt(131, Colour(1.05f, 0.98f, 0.9f), 0.35f, Colour(0.74f, 0.56f, 0.38f));
    });
    kits.addPainter("canyon_sand.png", [] { return sand(132); });
    kits.addPainter("canyon_rock.png", [] { return sandstone(133); });
    kits.addPainter("canyon_cactus.png", [] { return cactus(134); });
    script << texturedMaterial(circuitMaterial("canyon", "asphalt"), "canyon_asphalt.png", "0.2 0.2 0.2 16")
           << texturedMaterial(circuitMaterial("canyon", "verge"), "canyon_sand.png", "0 0 0 1")
           << texturedMaterial(circuitMaterial("canyon", "ground"), "canyon_sand.png", "0 0 0 1", 0.7f, 0.0f,
                               "track_variation.png")
           << texturedMaterial(circuitMaterial("canyon", "rock"), "canyon_rock.png", "0.05 0.05 0.05 4")
           << texturedMaterial(circuitMaterial("canyon", "cactus"), "canyon_cactus.png", "0.1 0.1 0.1 8");

    kits.addPainter("snow_asphalt.png", [] {
        return tintedAsphalt(141, Colour(0.8f, 0.84f, 0.9f), 0.45f, Colour(0.86f, 0.88f, 0.92f));
    });
    kits.addPainter("snow_ground.png", [] { return snow(142); });
    kits.addPainter("snow_needles.png", [] { return pineNeedles(143); });
    kits.addPainter("snow_timber.png", [] { return timber(144); });
    script << texturedMaterial(circuitMaterial("snow", "asphalt"), "snow_asphalt.png", "0.4 0.4 0.45 32")
           << texturedMaterial(circuitMaterial("snow", "verge"), "snow_ground.png", "0.1 0.1 0.1 8")
           << texturedMaterial(circuitMaterial("snow", "ground"), "snow_ground.png", "0.1 0.1 0.1 8", 0.75f, 0.0f,
                               "track_variation.png")
           << texturedMaterial(circuitMaterial("snow", "needles"), "snow_needles.png", "0.05 0.05 0.05 4")
           << texturedMaterial(circuitMaterial("snow", "timber"), "snow_timber.png", "0 0 0 1");

    kits.addPainter("city_asphalt.png", [] {
        return tintedAsphalt(151, Colour(0.85f, 0.86f, 0.9f), 0.1f, Colour(0.3f, 0.3f, 0.32f));
    });
    kits.addPainter("city_paving.png", [] { return paving(152); });
    kits.addPainter("city_facade_brick.png", [] { return facade(153, Colour(0.32f, 0.28f, 0.26f)); });
    kits.addPainter("city_facade_glass.png", [] { return facade(154, Colour(0.24f, 0.27f, 0.3f)); });
    kits.addPainter("city_facade_stone.png", [] { return facade(155, Colour(0.45f, 0.42f, 0.36f)); });
    kits.addPainter("city_lamp.png", [] { return lamp(); });
    script << texturedMaterial(circuitMaterial("city", "asphalt"), "city_asphalt.png", "0.35 0.35 0.35 32")
           << texturedMaterial(circuitMaterial("city", "verge"), "city_paving.png", "0.1 0.1 0.1 8")
           << texturedMaterial(circuitMaterial("city", "ground"), "city_paving.png", "0.1 0.1 0.1 8", 0.7f, 0.0f,
                               "track_variation.png")
           // Lit windows glow in the dusk whatever the light.
           << texturedMaterial(circuitMaterial("city", "brick"), "city_facade_brick.png", "0.1 0.1 0.1 8", 0.5f, 0.55f)
           << texturedMaterial(circuitMaterial("city", "glass"), "city_facade_glass.png", "0.6 0.6 0.6 48", 0.5f, 0.55f)
           << texturedMaterial(circuitMaterial("city", "stone"), "city_facade_stone.png", "0.1 0.1 0.1 8", 0.5f, 0.55f)
           << texturedMaterial(circuitMaterial("city", "lamp"), "city_lamp.png", "0 0 0 1", 1.0f, 1.0f);

    kits.addPainter("wall_rock.png", [] { return sandstone(161); });
    kits.addPainter("wall_snowbank.png", [] { return snowbank(162); });
    kits.addPainter("wall_barrier.png", [] { return jersey(163); });
    script << texturedMaterial(circuitMaterial("wall", "rock"), "wall_rock.png", "0.05 0.05 0.05 4")
           << texturedMaterial(circuitMaterial("wall", "snowbank"), "wall_snowbank.png", "0.1 0.1 0.1 8")
           << texturedMaterial(circuitMaterial("wall", "barrier"), "wall_barrier.png", "0.2 0.2 0.2 16");

    script << buildSkies(kits);
    kits.addScript(script.str());
    kits.addScriptFile(ctx.media("general", "track.material"));
}

// ---------------------------------------------------------------- geometry

// A strip beside the centre line between lateral offsets a and b (left +),
// at height ya and yb above the banked road, for the dense samples where
// 'keep' holds.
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
        Vector3 A = p0 + l0 * a + Vector3(0, ya + path.lean(i, a), 0), B = p0 + l0 * b + Vector3(0, yb + path.lean(i, b), 0);
        Vector3 C = p1 + l1 * b + Vector3(0, yb + path.lean(j, b), 0), D = p1 + l1 * a + Vector3(0, ya + path.lean(j, a), 0);
        // Counter-clockwise seen from above whichever side the strip lies.
        if (b > a)
            mb.quad(mat, A, D, C, B, {0, v0}, {0, v1}, {1, v1}, {1, v0});
        else
            mb.quad(mat, A, B, C, D, {0, v0}, {1, v0}, {1, v1}, {0, v1});
    }
}

// Wall on one side (side +1 left, -1 right): inner face at `offset` from the
// centre line, `thickness` thick, from `bottom` to `top` above the road.
void wall(MeshBuilder& mb, const std::string& mat, const std::string& topMat, const TrackPath& path, float side,
          float offset, float thickness = WALL_THICKNESS, float bottom = GROUND_DEPTH, float top = WALL_HEIGHT)
{
    const float in = side * offset, out = side * (offset + thickness);
    const float uPerUnit = 1.0f / 16.0f;
    for (size_t i = 0; i < path.size(); ++i)
    {
        size_t j = i + 1;
        Vector3 p0 = path.point(i), p1 = path.point(j), l0 = path.left(i), l1 = path.left(j);
        float u0 = path.arc(i) * uPerUnit, u1 = u0 + (p1 - p0).length() * uPerUnit;
        const Vector3 lean0(0, path.lean(i, in), 0), lean1(0, path.lean(j, in), 0);
        Vector3 up(0, top, 0), down(0, bottom, 0);
        Vector3 i0 = p0 + l0 * in + lean0, i1 = p1 + l1 * in + lean1, o0 = p0 + l0 * out + lean0,
                o1 = p1 + l1 * out + lean1;
        if (side > 0)
        {
            mb.quad(mat, i0 + down, i0 + up, i1 + up, i1 + down, {u0, 1}, {u0, 0}, {u1, 0}, {u1, 1});
            mb.quad(mat, o1 + down, o1 + up, o0 + up, o0 + down, {u1, 1}, {u1, 0}, {u0, 0}, {u0, 1});
            mb.quad(topMat, i0 + up, o0 + up, o1 + up, i1 + up, {0, u0}, {1, u0}, {1, u1}, {0, u1});
        }
        else
        {
            mb.quad(mat, i1 + down, i1 + up, i0 + up, i0 + down, {u1, 1}, {u1, 0}, {u0, 0}, {u0, 1});
            mb.quad(mat, o0 + down, o0 + up, o1 + up, o1 + down, {u0, 1}, {u0, 0}, {u1, 0}, {u1, 1});
            mb.quad(topMat, i1 + up, o1 + up, o0 + up, i0 + up, {0, u1}, {1, u1}, {1, u0}, {0, u0});
        }
    }
}

// The ground falling away from the outside of a raised road's wall to the
// plain, where the road stands above it.
void embankment(MeshBuilder& mb, const std::string& mat, const TrackPath& path, float side, float offset)
{
    for (size_t i = 0; i < path.size(); ++i)
    {
        size_t j = i + 1;
        const Vector3 p0 = path.point(i), p1 = path.point(j);
        if (p0.y < 0.05f && p1.y < 0.05f)
            continue;
        const Vector3 l0 = path.left(i) * side, l1 = path.left(j) * side;
        const float top0 = p0.y + path.lean(i, side * offset), top1 = p1.y + path.lean(j, side * offset);
        const Vector3 a0(p0.x + l0.x * offset, top0 + GROUND_DEPTH, p0.z + l0.z * offset);
        const Vector3 a1(p1.x + l1.x * offset, top1 + GROUND_DEPTH, p1.z + l1.z * offset);
        const float run0 = offset + 1.0f + std::max(0.0f, top0) * EMBANKMENT_SLOPE;
        const float run1 = offset + 1.0f + std::max(0.0f, top1) * EMBANKMENT_SLOPE;
        const Vector3 b0(p0.x + l0.x * run0, GROUND_DEPTH, p0.z + l0.z * run0);
        const Vector3 b1(p1.x + l1.x * run1, GROUND_DEPTH, p1.z + l1.z * run1);
        const float v0 = path.arc(i) / 10.0f, v1 = path.arc(j == path.size() ? 0 : j) / 10.0f;
        if (side > 0)
            mb.quad(mat, a0, a1, b1, b0, {0, v0}, {0, v1}, {run1 / 10, v1}, {run0 / 10, v0});
        else
            mb.quad(mat, a0, b0, b1, a1, {0, v0}, {run0 / 10, v0}, {run1 / 10, v1}, {0, v1});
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

// A snowy fir: a dark trunk under four narrowing tiers of needles.
void fir(MeshBuilder& mb, const Vector3& base, float h, float yaw)
{
    mb.box("Ravelin/Track/Bark", base + Vector3(0, h * 0.1f, 0), Vector3(0.3f, h * 0.12f, 0.3f), 1.0f, yaw);
    const int tiers = 4, sides = 7;
    for (int tier = 0; tier < tiers; ++tier)
    {
        const float y0 = base.y + h * (0.15f + 0.19f * tier), y1 = y0 + h * (0.36f - 0.03f * tier);
        const float r = h * (0.3f - 0.055f * tier);
        mb.grid(circuitMaterial("snow", "needles"), 2, sides + 1,
                [&](int row, int c) {
                    float a = yaw + 0.4f * tier + Ogre::Math::TWO_PI * (c % sides) / sides;
                    return row ? Vector3(base.x, y1, base.z)
                               : Vector3(base.x + std::cos(a) * r, y0, base.z + std::sin(a) * r);
                },
                [&](int row, int c) { return Vector2(float(c) / sides * 2, row ? 0.0f : 1.0f); }, true, false);
    }
}

// A tapering prism of `sides` sides from radius r0 at y0 to r1 at y1, its
// top closed: rock towers, cactus arms, chimneys.
void prism(MeshBuilder& mb, const std::string& mat, const Vector3& base, float r0, float r1, float height,
           int sides, float yaw, float uScale)
{
    mb.grid(mat, 2, sides + 1,
            [&](int row, int c) {
                const float a = yaw + Ogre::Math::TWO_PI * (c % sides) / sides;
                const float r = row ? r1 : r0;
                return Vector3(base.x + std::cos(a) * r, base.y + (row ? height : 0.0f), base.z + std::sin(a) * r);
            },
            [&](int row, int c) {
                return Vector2(float(c) / sides * r0 * Ogre::Math::TWO_PI * uScale, row ? 0.0f : height * uScale);
            },
            true, false);
    std::vector<Vector3> ring;
    std::vector<Vector2> uvs;
    for (int c = sides - 1; c >= 0; --c)
    {
        const float a = yaw + Ogre::Math::TWO_PI * c / sides;
        ring.push_back(Vector3(base.x + std::cos(a) * r1, base.y + height, base.z + std::sin(a) * r1));
        uvs.push_back(Vector2(std::cos(a) * r1 * uScale, std::sin(a) * r1 * uScale));
    }
    mb.fan(mat, ring, uvs);
}

// ---------------------------------------------------------------- track files

void writeTrackFiles(const GenContext& ctx, const CircuitDescription& d, const std::vector<Vector3>& wps,
                     const std::vector<int>& gates, const std::vector<int>& pickups)
{
    std::ofstream track(ctx.gameDir + "/" + d.trackFile());
    for (const Vector3& w : wps)
        track << "wp " << num(w.x) << " " << num(w.y) << " " << num(w.z) << "\n";
    track << "width " << num(d.pathWidth) << "\n";
    std::ofstream chk(ctx.gameDir + "/" + d.gateFile());
    for (int g : gates)
        chk << "index " << g << "\n";
    std::ofstream wpn(ctx.gameDir + "/" + d.pickupFile());
    for (int p : pickups)
        wpn << "index " << p << "\n";
    if (!track || !chk || !wpn)
        throw std::runtime_error("cannot write the track files of " + d.name);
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
// the first circuit seen from above at night, large and dim, so the trays
// stand out in front of it.
void buildBackdrop(const GenContext& ctx, const std::vector<Vector3>& line, const std::vector<Vector3>& wps,
                   const std::vector<int>& gates)
{
    struct Line
    {
        const std::vector<Vector3>& points;
        size_t size() const { return points.size(); }
        const Vector3& point(size_t i) const { return points[i % points.size()]; }
    } path{line};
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

// ---------------------------------------------------------------- circuits

// Something the scenery put down, as the preview picture paints it.
struct Mark
{
    Vector3 at;
    float radius;
    Colour colour;
    bool square = false;   // a building's block rather than a round thing
};

// What one circuit's build leaves for the pictures drawn after it.
struct BuiltCircuit
{
    std::vector<Vector3> waypoints;
    std::vector<int> gates, pickups;
    std::vector<Mark> marks;
    std::vector<Vector3> line;   // the dense samples of the centre line
    std::vector<std::string> materials;   // the mesh's, in the order its parts were made
};

// The colours a theme paints its pictures with.
struct Palette
{
    Colour ground, groundVariation, mapGround, mapVariation;
};

Palette paletteOf(const std::string& theme)
{
    if (theme == "canyon")
        return {Colour(0.74f, 0.52f, 0.33f), Colour(0.12f, 0.08f, 0.05f), Colour(0.3f, 0.18f, 0.1f),
                Colour(0.08f, 0.05f, 0.03f)};
    if (theme == "snow")
        return {Colour(0.86f, 0.89f, 0.93f), Colour(0.08f, 0.08f, 0.06f), Colour(0.32f, 0.36f, 0.42f),
                Colour(0.08f, 0.08f, 0.1f)};
    if (theme == "city")
        return {Colour(0.2f, 0.2f, 0.24f), Colour(0.06f, 0.06f, 0.07f), Colour(0.1f, 0.1f, 0.14f),
                Colour(0.04f, 0.04f, 0.05f)};
    return {Colour(0.3f, 0.48f, 0.2f), Colour(0.08f, 0.1f, 0.04f), Colour(0.10f, 0.2f, 0.1f),
            Colour(0.06f, 0.1f, 0.04f)};
}

// The transform of the circuit's mini-map: the description's frame, or the
// circuit fitted into the picture with a margin.
MapTransform mapOf(const CircuitDescription& d, const TrackPath& path)
{
    if (d.mapSpanX > 0)
        return {d.mapRight, d.mapTop, MAP_SIZE / d.mapSpanX, MAP_SIZE / d.mapSpanZ};
    Ogre::AxisAlignedBox box;
    for (size_t i = 0; i < path.size(); ++i)
        box.merge(path.point(i));
    const float span = std::max(box.getSize().x, box.getSize().z);
    const float scale = (MAP_SIZE - 2 * MAP_MARGIN) / span;
    const Vector3 c = box.getCenter();
    return {MAP_LEFT_FROM_RIGHT + DOT_SIZE * 0.5f - MAP_SIZE * 0.5f + c.x * scale,
            MAP_TOP - DOT_SIZE * 0.5f + MAP_SIZE * 0.5f - c.z * scale, scale, scale};
}

// Index of the dense sample nearest p on the ground plane.
size_t nearestSample(const TrackPath& path, const Vector3& p)
{
    size_t best = 0;
    float bestD = 1e30f;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const float dx = path.point(i).x - p.x, dz = path.point(i).z - p.z;
        if (dx * dx + dz * dz < bestD)
        {
            bestD = dx * dx + dz * dz;
            best = i;
        }
    }
    return best;
}

// Room beside the road at p: how far it is from the centre line, less the
// wall and any embankment there.
float clearance(const TrackPath& path, float wallOffset, const Vector3& p)
{
    const size_t i = nearestSample(path, p);
    return path.distance(p) - wallOffset - WALL_THICKNESS - 1.0f - path.point(i).y * EMBANKMENT_SLOPE;
}

// The meadow: a pit lane and garages beyond the left wall of the start
// straight, a grandstand facing it from the right, and trees.
void meadowScenery(MeshBuilder& mb, const TrackPath& path, float wallOffset, const Ogre::AxisAlignedBox& area,
                   std::vector<Mark>& marks)
{
    const float px0 = -210, px1 = 70, pz0 = wallOffset + WALL_THICKNESS, pz1 = pz0 + 9;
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
    const float sx0 = -170, sx1 = 40;
    for (int step = 0; step < 6; ++step)
    {
        float z0 = -(wallOffset + 4 + step * 1.6f), h = 0.5f + step * 0.6f;
        mb.box("Ravelin/Track/Concrete", Vector3((sx0 + sx1) / 2, GROUND_DEPTH + h / 2, z0 - 0.8f),
               Vector3((sx1 - sx0) / 2, h / 2, 0.8f), 0.25f);
        float y = GROUND_DEPTH + h;
        mb.quad("Ravelin/Track/Crowd", Vector3(sx0, y, z0 - 0.6f), Vector3(sx1, y, z0 - 0.6f),
                Vector3(sx1, y + 0.9f, z0 - 1.2f), Vector3(sx0, y + 0.9f, z0 - 1.2f), {0, 1}, {(sx1 - sx0) / 12, 1},
                {(sx1 - sx0) / 12, 0}, {0, 0});
    }
    const float roofZ = -(wallOffset + 4 + 4.8f);
    mb.box("Ravelin/Track/Steel", Vector3((sx0 + sx1) / 2, GROUND_DEPTH + 7.2f, roofZ), Vector3((sx1 - sx0) / 2 + 2, 0.12f, 6), 0.5f);
    for (float x = sx0; x <= sx1; x += 30)
        mb.box("Ravelin/Track/Steel", Vector3(x, GROUND_DEPTH + 3.6f, roofZ - 5.5f), Vector3(0.2f, 3.6f, 0.2f), 1.0f);
    marks.push_back({Vector3((px0 + px1) / 2, 0, gz), 6.0f, Colour(0.75f, 0.74f, 0.7f)});
    marks.push_back({Vector3((sx0 + sx1) / 2, 0, roofZ), 6.0f, Colour(0.55f, 0.56f, 0.6f)});
    // Trees beyond the walls, clear of the buildings.
    const Vector3 lo = area.getMinimum(), size = area.getSize();
    int trees = 0;
    for (int k = 0; k < 900 && trees < 170; ++k)
    {
        Vector3 p(lo.x + hash01(k, 1, 77) * size.x, GROUND_DEPTH, lo.z + hash01(k, 2, 77) * size.z);
        float d = path.distance(p);
        bool buildings = p.x > px0 - 10 && p.x < px1 + 10 && p.z > -40 && p.z < 40;
        if (d < wallOffset + 8 || buildings || (d > 70 && hash01(k, 5, 77) < 0.6f))
            continue;
        const float h = 5.0f + 4.0f * hash01(k, 3, 77);
        tree(mb, p, h, hash01(k, 4, 77) * 6.28f);
        marks.push_back({p, h * 0.32f, Colour(0.1f, 0.3f, 0.1f)});
        ++trees;
    }
}

// The canyon: sandstone buttes and towers standing off the road, boulders
// and cacti closer in.
void canyonScenery(MeshBuilder& mb, const TrackPath& path, float wallOffset, const Ogre::AxisAlignedBox& area,
                   std::vector<Mark>& marks)
{
    const std::string rock = circuitMaterial("canyon", "rock"), cactusMat = circuitMaterial("canyon", "cactus");
    const Vector3 lo = area.getMinimum(), size = area.getSize();
    int buttes = 0, boulders = 0, cacti = 0;
    for (int k = 0; k < 2400; ++k)
    {
        const Vector3 p(lo.x + hash01(k, 1, 91) * size.x, GROUND_DEPTH, lo.z + hash01(k, 2, 91) * size.z);
        const float room = clearance(path, wallOffset, p);
        const float kind = hash01(k, 3, 91), yaw = hash01(k, 4, 91) * 6.28f;
        if (kind < 0.3f && buttes < 70)
        {
            // A butte: a broad base, a steep body and a flat cap.
            const float r = 12.0f + 22.0f * hash01(k, 5, 91), h = 18.0f + 45.0f * hash01(k, 6, 91);
            if (room < r + 18.0f || (room > 160.0f && hash01(k, 7, 91) < 0.7f))
                continue;
            const int sides = 6 + int(hash01(k, 8, 91) * 4);
            prism(mb, rock, p, r * 1.25f, r, h * 0.3f, sides, yaw, 1.0f / 24);
            prism(mb, rock, p + Vector3(0, h * 0.3f, 0), r, r * 0.82f, h * 0.7f, sides, yaw + 0.2f, 1.0f / 24);
            marks.push_back({p, r * 1.1f, Colour(0.62f, 0.3f, 0.18f)});
            ++buttes;
        }
        else if (kind < 0.65f && boulders < 160)
        {
            const float r = 1.2f + 3.5f * hash01(k, 5, 91);
            if (room < r + 2.0f || room > 60.0f)
                continue;
            prism(mb, rock, p - Vector3(0, 0.3f, 0), r, r * 0.6f, r * (0.8f + 0.6f * hash01(k, 6, 91)), 5, yaw,
                  1.0f / 8);
            marks.push_back({p, r, Colour(0.56f, 0.3f, 0.2f)});
            ++boulders;
        }
        else if (kind >= 0.65f && cacti < 120)
        {
            if (room < 3.0f || room > 90.0f)
                continue;
            const float h = 2.5f + 2.5f * hash01(k, 5, 91);
            prism(mb, cactusMat, p, 0.35f, 0.3f, h, 6, yaw, 0.5f);
            for (int arm = 0; arm < 2; ++arm)
            {
                const float side = arm ? -1.0f : 1.0f, y = h * (0.35f + 0.2f * arm);
                const Vector3 out(std::cos(yaw) * side, 0, std::sin(yaw) * side);
                mb.box(cactusMat, p + out * 0.6f + Vector3(0, y, 0), Vector3(0.25f, 0.2f, 0.25f), 0.5f, yaw);
                prism(mb, cactusMat, p + out * 0.85f + Vector3(0, y, 0), 0.25f, 0.22f, h * 0.35f, 6, yaw, 0.5f);
            }
            marks.push_back({p, 1.2f, Colour(0.2f, 0.4f, 0.18f)});
            ++cacti;
        }
    }
}

// The snowy forest: firs close on both sides, a few timber huts.
void snowScenery(MeshBuilder& mb, const TrackPath& path, float wallOffset, const Ogre::AxisAlignedBox& area,
                 std::vector<Mark>& marks)
{
    const Vector3 lo = area.getMinimum(), size = area.getSize();
    int firs = 0, huts = 0;
    for (int k = 0; k < 3000 && firs < 240; ++k)
    {
        const Vector3 p(lo.x + hash01(k, 1, 93) * size.x, GROUND_DEPTH, lo.z + hash01(k, 2, 93) * size.z);
        const float room = clearance(path, wallOffset, p);
        if (room < 3.0f || (room > 80.0f && hash01(k, 5, 93) < 0.75f))
            continue;
        if (hash01(k, 6, 93) < 0.02f && huts < 8 && room > 10.0f)
        {
            const float yaw = hash01(k, 4, 93) * 6.28f;
            mb.box(circuitMaterial("snow", "timber"), p + Vector3(0, 1.6f, 0), Vector3(3.5f, 2.0f, 2.6f), 0.25f, yaw);
            prism(mb, circuitMaterial("snow", "ground"), p + Vector3(0, 3.6f, 0), 4.6f, 0.3f, 2.6f, 4,
                  yaw + Ogre::Math::PI / 4, 0.1f);
            marks.push_back({p, 4.0f, Colour(0.45f, 0.3f, 0.18f)});
            ++huts;
            continue;
        }
        // Boughs stay clear of the wall, where a car could climb them.
        const float h = 7.0f + 8.0f * hash01(k, 3, 93);
        if (room < h * 0.3f + 2.0f)
            continue;
        fir(mb, p, h, hash01(k, 4, 93) * 6.28f);
        marks.push_back({p, h * 0.3f, Colour(0.08f, 0.24f, 0.14f)});
        ++firs;
    }
}

// The city: blocks of lit windows along the streets, street lamps over the
// barriers.
void cityScenery(MeshBuilder& mb, const TrackPath& path, float wallOffset, const Ogre::AxisAlignedBox& area,
                 std::vector<Mark>& marks)
{
    const char* const faces[] = {"brick", "glass", "stone"};
    const Vector3 lo = area.getMinimum(), size = area.getSize();
    std::vector<std::pair<Vector3, float>> placed;   // centre and radius of each block
    for (int k = 0; k < 2500 && placed.size() < 260; ++k)
    {
        const Vector3 p(lo.x + hash01(k, 1, 95) * size.x, GROUND_DEPTH, lo.z + hash01(k, 2, 95) * size.z);
        const float hx = 6.0f + 10.0f * hash01(k, 3, 95), hz = 6.0f + 10.0f * hash01(k, 4, 95);
        const float radius = std::sqrt(hx * hx + hz * hz);
        const float room = clearance(path, wallOffset, p);
        if (room < radius + 4.0f || room > radius + 140.0f)
            continue;
        bool clear = true;
        for (const auto& other : placed)
            if ((other.first - p).length() < (other.second + radius) * 0.8f)
                clear = false;
        if (!clear)
            continue;
        // Square to the street it stands on.
        const Vector3 t = path.tangent(nearestSample(path, p));
        const float yaw = std::atan2(-t.z, t.x);
        const float near = std::clamp(1.0f - room / 160.0f, 0.2f, 1.0f);
        const float h = 12.0f + (20.0f + 50.0f * hash01(k, 5, 95)) * near;
        const std::string mat = circuitMaterial("city", faces[int(hash01(k, 6, 95) * 3) % 3]);
        mb.box(mat, p + Vector3(0, h / 2, 0), Vector3(hx, h / 2, hz), 1.0f / 16, yaw);
        mb.box("Ravelin/Track/Concrete", p + Vector3(0, h + 0.4f, 0), Vector3(hx + 0.3f, 0.4f, hz + 0.3f), 0.25f, yaw);
        placed.push_back({p, radius});
        marks.push_back({p, std::min(hx, hz), Colour(0.3f, 0.3f, 0.36f), true});
    }
    // Street lamps every 36 units on alternate sides, leaning over the road.
    const std::string lamp = circuitMaterial("city", "lamp");
    float next = 10.0f;
    int side = 1;
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (path.arc(i) < next)
            continue;
        next += 36.0f;
        side = -side;
        const Vector3 l = path.left(i) * float(side);
        const float offset = wallOffset + WALL_THICKNESS + 0.6f;
        const Vector3 foot = path.point(i) + l * offset + Vector3(0, path.lean(i, side * offset), 0);
        mb.box("Ravelin/Track/Steel", foot + Vector3(0, 3.5f, 0), Vector3(0.12f, 3.9f, 0.12f), 1.0f);
        mb.box("Ravelin/Track/Steel", foot - l * 1.2f + Vector3(0, 7.3f, 0), Vector3(0.1f, 0.1f, 0.1f) + Vector3(
                   std::fabs(l.x) * 1.2f, 0, std::fabs(l.z) * 1.2f), 1.0f);
        mb.box(lamp, foot - l * 2.3f + Vector3(0, 7.1f, 0), Vector3(0.4f, 0.12f, 0.4f), 1.0f);
        marks.push_back({foot, 1.2f, Colour(1.0f, 0.85f, 0.5f)});
    }
}

// The menu's picture of the circuit: its road seen from above on the
// theme's ground, with the scenery, the start and the circuit's name.
void buildPreview(const GenContext& ctx, const CircuitDescription& d, const TrackPath& path, const BuiltCircuit& built)
{
    const int w = PREVIEW_WIDTH, h = PREVIEW_HEIGHT;
    const Palette palette = paletteOf(d.theme);
    Texture pic(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float n = fbm(x / 40.0f, y / 40.0f, 4, 0, 700);
            pic.at(x, y) = palette.ground + palette.groundVariation * (n * 2 - 1);
            pic.at(x, y).a = 1;
        }
    Ogre::AxisAlignedBox box;
    for (size_t i = 0; i < path.size(); ++i)
        box.merge(path.point(i));
    const float fit = std::min((w - 60.0f) / box.getSize().x, (h - 90.0f) / box.getSize().z);
    const Vector3 c = box.getCenter();
    auto pixel = [&](const Vector3& p) { return Vector2(w * 0.5f + (p.x - c.x) * fit, h * 0.5f + 14 + (p.z - c.z) * fit); };
    for (const Mark& m : built.marks)
    {
        const Vector2 a = pixel(m.at);
        const float r = std::max(1.2f, m.radius * fit);
        if (m.square)
        {
            // A roof with a few lit skylights.
            pic.fillRect(a.x - r + 2, a.y - r + 2, a.x + r + 2, a.y + r + 2, Colour(0, 0, 0), 0.4f);
            pic.fillRect(a.x - r, a.y - r, a.x + r, a.y + r, m.colour, 0.95f);
            pic.fillRect(a.x - r, a.y - r, a.x + r, a.y - r + 1, m.colour * 1.5f, 0.9f);
            for (int k = 0; k < 3; ++k)
                pic.disc(a.x - r * 0.6f + r * 0.6f * k, a.y + r * 0.3f * ((k % 2) * 2 - 1), 1.0f,
                         Colour(1.0f, 0.8f, 0.4f), 0.8f);
            continue;
        }
        pic.disc(a.x + 1.5f, a.y + 1.5f, r, Colour(0, 0, 0), 0.3f);
        pic.disc(a.x, a.y, r, m.colour, 0.95f);
    }
    const float road = std::max(3.0f, d.roadWidth * fit);
    auto polyline = [&](float width, const Colour& col, float a) {
        for (size_t i = 0; i < path.size(); ++i)
        {
            const Vector2 p = pixel(path.point(i)), q = pixel(path.point(i + 1));
            pic.line(p.x, p.y, q.x, q.y, width, col, a);
        }
    };
    polyline(road + 5.0f, Colour(0.05f, 0.05f, 0.05f), 0.6f);
    polyline(road + 2.0f, Colour(0.85f, 0.85f, 0.82f), 1.0f);
    polyline(road, Colour(0.22f, 0.22f, 0.24f), 1.0f);
    // Where the road climbs it is drawn lighter, so the hills show.
    for (size_t i = 0; i < path.size(); ++i)
        if (path.point(i).y > 0.5f)
        {
            const Vector2 p = pixel(path.point(i)), q = pixel(path.point(i + 1));
            pic.line(p.x, p.y, q.x, q.y, road * 0.5f, Colour(0.9f, 0.7f, 0.3f),
                     std::min(0.8f, path.point(i).y / 15.0f));
        }
    const Vector2 s = pixel(Vector3::ZERO);
    pic.line(s.x, s.y - road, s.x, s.y + road, 4, Colour(1, 1, 1));
    pic.line(s.x, s.y - road, s.x, s.y + road, 1.5f, Colour(0.1f, 0.1f, 0.1f));
    // The name on a band across the top.
    pic.fillRect(0, 0, w, 40, Colour(0.04f, 0.04f, 0.06f), 0.7f);
    std::string title;
    for (char ch : d.displayName)
        title += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const float scale = std::min(4.0f, (w - 24.0f) / std::max(1.0f, Texture::textWidth(title, 1)));
    pic.text(13, 7, title, scale, Colour(0, 0, 0), 0.6f);
    pic.text(12, 6, title, scale, Colour(1.0f, 0.85f, 0.3f));
    pic.save(ctx.media("general", d.previewPicture()));
}

BuiltCircuit buildCircuit(const GenContext& ctx, const CircuitDescription& d)
{
    std::vector<Vector2> control;
    std::vector<float> heights, banks;
    for (const CircuitDescription::ControlPoint& p : d.centreLine)
    {
        control.emplace_back(p.x, p.z);
        heights.push_back(p.height);
        banks.push_back(p.bank);
    }
    TrackPath path(control, SAMPLE_STEP, heights, banks);
    BuiltCircuit built;
    built.waypoints = path.resample(d.waypointSpacing);
    const std::vector<Vector3>& wps = built.waypoints;
    const int n = static_cast<int>(wps.size());
    for (float at : d.gates)
        built.gates.push_back(std::clamp(static_cast<int>(std::lround(at * n)), 1, n - 1));
    for (float at : d.pickups)
        built.pickups.push_back(static_cast<int>(std::lround(at * n)) % n);
    writeTrackFiles(ctx, d, wps, built.gates, built.pickups);

    float minRadius = 1e9f, top = 0.0f;
    for (size_t i = 0; i < path.size(); ++i)
    {
        minRadius = std::min(minRadius, 1.0f / std::max(1e-6f, std::fabs(path.curvature(i))));
        top = std::max(top, path.point(i).y);
    }

    const Surfaces look = surfacesOf(d);
    const float halfWidth = d.roadWidth * 0.5f;
    // Descriptions give sizes to a tenth of a millimetre: rounded so, the
    // wall stands where the author added it up to.
    const float wallOffset = static_cast<float>(std::round((double(halfWidth) + d.runOff) * 1e4) / 1e4);
    MeshBuilder mb;
    auto corner = [&](size_t i) {
        for (int k = -3; k <= 3; ++k)
            if (std::fabs(path.curvature(i + path.size() + k)) > 1.0f / 90.0f)
                return true;
        return false;
    };
    auto straight = [&](size_t i) { return !corner(i); };
    strip(mb, look.asphalt, path, -halfWidth, halfWidth, 0, 0, 1.0f / 16.0f);
    for (float s : {1.0f, -1.0f})
    {
        strip(mb, look.kerb, path, s * halfWidth, s * (halfWidth + KERB_WIDTH), 0.0f, 0.06f, 1.0f / 4.0f, corner);
        strip(mb, look.verge, path, s * halfWidth, s * (halfWidth + KERB_WIDTH), 0.0f, 0.0f, 1.0f / 8.0f, straight);
        strip(mb, look.verge, path, s * (halfWidth + KERB_WIDTH), s * wallOffset, 0.0f, 0.0f, 1.0f / 8.0f);
        wall(mb, look.wall, look.wallTop, path, s, wallOffset);
        if (d.wallStyle == "barrier")
            wall(mb, look.rail, look.rail, path, s, wallOffset + 0.1f, 0.15f, WALL_HEIGHT, WALL_HEIGHT + 0.3f);
        if (top > 0.05f)
            embankment(mb, look.ground, path, s, wallOffset + WALL_THICKNESS);
    }
    // The plain everywhere beyond the walls.
    Ogre::AxisAlignedBox bounds;
    for (size_t i = 0; i < path.size(); ++i)
        bounds.merge(path.point(i));
    const Vector3 gc = d.groundHalf > 0 ? Vector3(d.groundX, GROUND_DEPTH, d.groundZ)
                                        : Vector3(bounds.getCenter().x, GROUND_DEPTH, bounds.getCenter().z);
    const float G = d.groundHalf > 0 ? d.groundHalf : std::max(bounds.getSize().x, bounds.getSize().z) * 0.5f + 1200.0f;
    mb.quad(look.ground, gc + Vector3(-G, 0, G), gc + Vector3(G, 0, G), gc + Vector3(G, 0, -G),
            gc + Vector3(-G, 0, -G), {0, 0}, {G / 10, 0}, {G / 10, G / 10}, {0, G / 10});
    // Start/finish: chequered band across the road and a gantry over it.
    mb.quad("Ravelin/Track/Checker", Vector3(0.8f, 0.02f, halfWidth), Vector3(0.8f, 0.02f, -halfWidth),
            Vector3(-0.8f, 0.02f, -halfWidth), Vector3(-0.8f, 0.02f, halfWidth), {0, 0}, {0, 1}, {1, 1},
            {1, 0});
    for (float z : {wallOffset + 1.5f, -(wallOffset + 1.5f)})
        mb.box("Ravelin/Track/Steel", Vector3(0, 3.0f, z), Vector3(0.35f, 3.4f, 0.35f), 1.0f);
    mb.box("Ravelin/Track/Steel", Vector3(0, 6.9f, 0), Vector3(0.4f, 0.5f, wallOffset + 1.9f), 1.0f);
    const float bz = wallOffset - 1.0f;
    mb.quad("Ravelin/Track/Banner", Vector3(0.45f, 5.9f, bz), Vector3(0.45f, 5.9f, -bz), Vector3(0.45f, 7.3f, -bz),
            Vector3(0.45f, 7.3f, bz), {0, 1}, {1, 1}, {1, 0}, {0, 0});
    mb.quad("Ravelin/Track/Banner", Vector3(-0.45f, 5.9f, -bz), Vector3(-0.45f, 5.9f, bz),
            Vector3(-0.45f, 7.3f, bz), Vector3(-0.45f, 7.3f, -bz), {0, 1}, {1, 1}, {1, 0}, {0, 0});

    Ogre::AxisAlignedBox area;
    if (d.sceneryX1 > d.sceneryX0)
        area = Ogre::AxisAlignedBox(d.sceneryX0, 0, d.sceneryZ0, d.sceneryX1, 0, d.sceneryZ1);
    else
        area = Ogre::AxisAlignedBox(bounds.getMinimum() - Vector3(150, 0, 150), bounds.getMaximum() + Vector3(150, 0, 150));
    if (d.theme == "meadow")
        meadowScenery(mb, path, wallOffset, area, built.marks);
    else if (d.theme == "canyon")
        canyonScenery(mb, path, wallOffset, area, built.marks);
    else if (d.theme == "snow")
        snowScenery(mb, path, wallOffset, area, built.marks);
    else
        cityScenery(mb, path, wallOffset, area, built.marks);
    mb.save(ctx.gameDir + "/" + d.mediaFolder() + "/" + d.meshFile());
    for (const MeshPart& part : mb.parts)
        built.materials.push_back(part.material);

    // Mini-map picture: the road drawn where the dot will be placed.
    const MapTransform transform = mapOf(d, path);
    auto mapPixelOf = [&](const Vector3& p) { return mapPixel(transform, MAP_LEFT_FROM_RIGHT, p); };
    const Palette palette = paletteOf(d.theme);
    Texture map{int(MAP_SIZE), int(MAP_SIZE), Colour(0.05f, 0.09f, 0.06f, 0.72f)};
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
        {
            float n = fbm(x / 24.0f, y / 24.0f, 3, 0, 9);
            map.at(x, y) = Colour(palette.mapGround.r + palette.mapVariation.r * n,
                                  palette.mapGround.g + palette.mapVariation.g * n,
                                  palette.mapGround.b + palette.mapVariation.b * n, 0.72f);
        }
    const Colour edge(0.02f, 0.02f, 0.02f, 0.95f), road(0.82f, 0.82f, 0.8f, 1.0f);
    auto polyline = [&](float w, const Colour& c) {
        for (size_t i = 0; i < path.size(); ++i)
        {
            Vector2 a = mapPixelOf(path.point(i)), b = mapPixelOf(path.point(i + 1));
            map.line(a.x, a.y, b.x, b.y, w, c);
        }
    };
    polyline(9.0f, edge);
    polyline(5.5f, road);
    Vector2 s = mapPixelOf(Vector3::ZERO);
    map.line(s.x, s.y - 7, s.x, s.y + 7, 3, Colour(1, 1, 1));
    map.line(s.x, s.y - 7, s.x, s.y + 7, 1.2f, Colour(0.9f, 0.1f, 0.1f));
    for (int g : built.gates)
    {
        Vector2 a = mapPixelOf(wps[g]);
        map.disc(a.x, a.y, 2.4f, Colour(0.1f, 0.75f, 1.0f));
    }
    for (int p : built.pickups)
    {
        Vector2 a = mapPixelOf(wps[p]);
        map.disc(a.x, a.y, 2.4f, Colour(1.0f, 0.8f, 0.1f));
    }
    // Frame.
    map.fillRect(0, 0, MAP_SIZE, 2, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.fillRect(0, MAP_SIZE - 2, MAP_SIZE, MAP_SIZE, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.fillRect(0, 0, 2, MAP_SIZE, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.fillRect(MAP_SIZE - 2, 0, MAP_SIZE, MAP_SIZE, Colour(0.9f, 0.9f, 0.9f, 0.9f));
    map.save(ctx.gameDir + "/" + d.mediaFolder() + "/" + d.minimapPicture());
    if (!transform.save(ctx.gameDir + "/" + d.minimapFile()))
        throw std::runtime_error("cannot write " + d.minimapFile());
    buildPreview(ctx, d, path, built);
    for (size_t i = 0; i < path.size(); ++i)
        built.line.push_back(path.point(i));

    std::cout << "[AssetGen] " << d.name << ": " << n << " waypoints, lap " << path.length()
              << " units, tightest radius " << minRadius << ", highest " << top << ", mesh " << mb.triangleCount()
              << " triangles\n";
    return built;
}

// Older builds kept every theme's, wall style's and sky's textures and their
// materials among the general media; the circuits' own folders have them now.
void removeGeneralKits(const GenContext& ctx, const CircuitKits& kits)
{
    std::filesystem::remove(ctx.media("general", "circuits.material"));
    for (const auto& painted : kits.getPainters())
        std::filesystem::remove(ctx.media("general", painted.first));
}

// The textures of the meadow, which the hand-written track materials name.
void buildMeadowTextures(const GenContext& ctx)
{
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
    const auto started = std::chrono::steady_clock::now();
    buildLogo(ctx);
    buildMeadowTextures(ctx);
    CircuitKits kits(ctx.gameDir + "/" + CircuitDescription::GENERAL_MEDIA);
    buildKits(ctx, kits);
    removeGeneralKits(ctx, kits);
    // Every description in the source's data/circuits, in name order; one
    // that cannot be read or built is reported and left out, and the others
    // are still built.
    std::vector<std::string> files;
    const std::filesystem::path folder = std::filesystem::path(ctx.sourceDir) / "data" / "circuits";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == CircuitDescription::EXTENSION)
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    int built = 0;
    for (const std::string& file : files)
    {
        CircuitDescription d;
        std::string problem;
        if (!d.read(file, problem))
        {
            std::cerr << "[AssetGen] circuit left out: " << problem << "\n";
            continue;
        }
        // A circuit's own folder holds what the generator last wrote for it
        // and nothing else.
        const std::filesystem::path media = std::filesystem::path(ctx.gameDir) / d.mediaFolder();
        const bool ownMedia = d.hasOwnMedia();
        if (ownMedia)
        {
            std::filesystem::remove_all(media);
            std::filesystem::create_directories(media);
        }
        const BuiltCircuit circuit = buildCircuit(ctx, d);
        if (ownMedia)
        {
            kits.write(media.string(), d.name + ".material", circuit.materials, d.skyMaterial);
            // Where an older build put the circuit's media.
            for (const std::string& file : {d.meshFile(), d.minimapPicture()})
                std::filesystem::remove(ctx.media("general", file));
        }
        if (d.name == "Track3")
            buildBackdrop(ctx, circuit.line, circuit.waypoints, circuit.gates);
        ++built;
    }
    buildTrack2(ctx);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "[AssetGen] " << built << " circuits of " << files.size() << " built in " << seconds << " s\n";
}
