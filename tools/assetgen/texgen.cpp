/*
 * Paints float RGBA pictures procedurally and writes them out as 8-bit RGBA through Ogre's image
 * class. hash01 gives a repeatable value per lattice point. valueNoise smooths those values
 * between lattice points, wrapping them when asked, and fbm sums several octaves of it. grain and
 * dirt use this noise on every pixel. fillRect, line, disc and text each work out how much of a
 * pixel a shape covers and pass that coverage to blend, which clips at the picture's edges. at
 * wraps coordinates instead of clipping. Channels may leave 0..1 while painting; save clamps them
 * only at the end.
 */
#include "texgen.h"

#include <Ogre.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <array>
#include <map>

float hash01(int x, int y, unsigned seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Masking to the low 24 bits and dividing by the same value gives a result from 0 to 1, both
    // ends included.
    return (h & 0xFFFFFF) / float(0xFFFFFF);
}

float valueNoise(float x, float y, int period, unsigned seed)
{
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    // With a positive period, negative cells wrap too. For period 8, cell -1 maps to 7 and cell 8
    // maps to 0, so the noise repeats every 8 cells. A period of 0 or less leaves cells unwrapped.
    auto wrap = [period](int v) { return period > 0 ? ((v % period) + period) % period : v; };
    float a = hash01(wrap(xi), wrap(yi), seed), b = hash01(wrap(xi + 1), wrap(yi), seed);
    float c = hash01(wrap(xi), wrap(yi + 1), seed), d = hash01(wrap(xi + 1), wrap(yi + 1), seed);
    // The smoothstep 3t^2 - 2t^3 has zero slope at lattice points, so no creases show along cell
    // edges.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float fbm(float x, float y, int octaves, int period, unsigned seed)
{
    // Each octave doubles the frequency and the period and halves the weight. Dividing by the
    // summed weights keeps the result in 0..1; with 3 octaves, norm is 0.875. Doubling the period
    // along with the coordinates keeps every octave tiling over the same distance.
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o)
    {
        sum += amp * valueNoise(x, y, period, seed + o * 7919);
        norm += amp;
        x *= 2;
        y *= 2;
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

Texture::Texture(int width, int height, const Colour& fill) : w(width), h(height), px(width * height, fill) {}

Colour& Texture::at(int x, int y)
{
    // Negative coordinates wrap as well: x = -1 on a 256-wide picture gives 255.
    x = ((x % w) + w) % w;
    y = ((y % h) + h) % h;
    return px[y * w + x];
}

const Colour& Texture::at(int x, int y) const
{
    return const_cast<Texture*>(this)->at(x, y);
}

void Texture::blend(int x, int y, const Colour& c, float a)
{
    // Unlike at, blend drops pixels outside the picture instead of wrapping them.
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0)
        return;
    Colour& d = px[y * w + x];
    a = std::min(a, 1.0f);
    float da = d.a;
    d.r += (c.r - d.r) * a;
    d.g += (c.g - d.g) * a;
    d.b += (c.b - d.b) * a;
    d.a = da + (c.a - da) * a;
}

void Texture::grain(float amount, float scale, unsigned seed, int octaves)
{
    // The noise period is the picture's width in noise cells, so the grain tiles across it: w =
    // 256 with scale 4 gives 64.
    int period = std::max(1, static_cast<int>(std::lround(w / scale)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float n = fbm(x / scale, y / scale, octaves, period, seed);
            // The factor runs from 1 - amount to 1 + amount, and n = 0.5 leaves the pixel
            // unchanged. With amount 0.22 the range is 0.78 to 1.22.
            float k = 1.0f - amount + amount * 2.0f * n;
            Colour& d = px[y * w + x];
            d.r *= k;
            d.g *= k;
            d.b *= k;
        }
}

void Texture::fillRect(float x0, float y0, float x1, float y1, const Colour& c, float a)
{
    for (int y = std::max(0, int(std::floor(y0))); y < std::min(h, int(std::ceil(y1))); ++y)
        for (int x = std::max(0, int(std::floor(x0))); x < std::min(w, int(std::ceil(x1))); ++x)
        {
            // The coverage is the part of the pixel inside the rectangle. A rectangle from x0 =
            // 8.5 to x1 = 10 gives pixel 8 half coverage and pixel 9 full coverage.
            float cx = std::min(float(x + 1), x1) - std::max(float(x), x0);
            float cy = std::min(float(y + 1), y1) - std::max(float(y), y0);
            blend(x, y, c, a * std::max(0.0f, cx) * std::max(0.0f, cy));
        }
}

void Texture::line(float x0, float y0, float x1, float y1, float width, const Colour& c, float a)
{
    float minx = std::min(x0, x1) - width, maxx = std::max(x0, x1) + width;
    float miny = std::min(y0, y1) - width, maxy = std::max(y0, y1) + width;
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = std::max(0, int(miny)); y <= std::min(h - 1, int(maxy)); ++y)
        for (int x = std::max(0, int(minx)); x <= std::min(w - 1, int(maxx)); ++x)
        {
            float px0 = x + 0.5f - x0, py0 = y + 0.5f - y0;
            // Projecting onto the segment and clamping t to 0..1 finds the nearest point on it. A
            // zero-length line becomes a dot at (x0, y0).
            float t = len2 > 0 ? std::clamp((px0 * dx + py0 * dy) / len2, 0.0f, 1.0f) : 0.0f;
            float ex = px0 - t * dx, ey = py0 - t * dy;
            float d = std::sqrt(ex * ex + ey * ey);
            // Coverage is full within width/2 - 0.5 of the segment and falls to zero one pixel
            // further out. For width 2 it is full up to d = 0.5 and zero at d = 1.5.
            float cov = std::clamp(width * 0.5f - d + 0.5f, 0.0f, 1.0f);
            blend(x, y, c, a * cov);
        }
}

void Texture::disc(float cx, float cy, float r, const Colour& c, float a, float soft)
{
    for (int y = std::max(0, int(cy - r - soft)); y <= std::min(h - 1, int(cy + r + soft)); ++y)
        for (int x = std::max(0, int(cx - r - soft)); x <= std::min(w - 1, int(cx + r + soft)); ++x)
        {
            float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
            // At d = r the coverage is half, and the edge ramps over a band of width soft.
            blend(x, y, c, a * std::clamp((r - d) / soft + 0.5f, 0.0f, 1.0f));
        }
}

namespace
{
// 5x7 glyphs, one byte per row, bit 4 = leftmost column.
const std::map<char, std::array<uint8_t, 7>>& font()
{
    static const std::map<char, std::array<uint8_t, 7>> f = {
        {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
        {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
        {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
        {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
        {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
        {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
        {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {28, 18, 17, 17, 17, 18, 28}},
        {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
        {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
        {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
        {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
        {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
        {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
        {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
        {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
        {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
        {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
        {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
        {'-', {0, 0, 0, 31, 0, 0, 0}},       {' ', {0, 0, 0, 0, 0, 0, 0}},
    };
    return f;
}
}

void Texture::text(float x, float y, const std::string& s, float scale, const Colour& c, float a)
{
    for (size_t i = 0; i < s.size(); ++i)
    {
        auto it = font().find(s[i]);
        if (it == font().end())
            continue;
        // Each glyph cell takes 6 font pixels, 5 columns plus a gap. A character missing from the
        // font still uses its cell because the position follows i, so it leaves a blank.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (it->second[row] & (16 >> col))
                    fillRect(x + (i * 6 + col) * scale, y + row * scale, x + (i * 6 + col + 1) * scale,
                             y + (row + 1) * scale, c, a);
    }
}

void Texture::dirt(float amount, unsigned seed, float bottomBias)
{
    int period = 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The noise spans 8 cells across each axis with period 8, so the dirt tiles whatever
            // the picture's size.
            float n = fbm(x * period / float(w), y * period / float(h), 5, period, seed);
            // The bias rises from about 1 - bottomBias on the top row to about 1 + bottomBias on
            // the bottom row.
            float bias = 1.0f + bottomBias * (float(y) / h - 0.5f) * 2.0f;
            // Only values of n * bias above 0.55 leave a mark, and the mark reaches full strength
            // near 0.88.
            float k = std::clamp((n * bias - 0.55f) * 3.0f, 0.0f, 1.0f) * amount;
            blend(x, y, Colour(0.18f, 0.14f, 0.1f, 1.0f), k);
        }
}

void Texture::save(const std::string& path) const
{
    std::vector<uint8_t> bytes(w * h * 4);
    for (int i = 0; i < w * h; ++i)
    {
        const Colour& c = px[i];
        bytes[i * 4 + 0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
        bytes[i * 4 + 1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
        bytes[i * 4 + 2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
        bytes[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255));
    }
    Ogre::Image img;
    img.loadDynamicImage(bytes.data(), w, h, 1, Ogre::PF_BYTE_RGBA);
    img.save(path);
}
