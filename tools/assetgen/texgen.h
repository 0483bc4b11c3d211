// Texture: an RGBA picture in floats (0..1) that the generator paints
// procedurally and saves as PNG through Ogre's image codecs. Plain value
// type; owns its pixels.
#pragma once

#include <OgreColourValue.h>
#include <string>
#include <vector>

using Colour = Ogre::ColourValue;

// Smooth value noise and its fractal sum, tileable with period 'period'
// (in lattice cells) so textures repeat without seams.
float valueNoise(float x, float y, int period, unsigned seed);
float fbm(float x, float y, int octaves, int period, unsigned seed);
float hash01(int x, int y, unsigned seed);

class Texture
{
public:
    Texture(int width, int height, const Colour& fill = Colour::Black);

    int width() const { return w; }
    int height() const { return h; }
    Colour& at(int x, int y);                       // wraps coordinates
    const Colour& at(int x, int y) const;
    void blend(int x, int y, const Colour& c, float a);

    // Multiplies brightness by (1 - amount + amount * fbm) for a grainy look.
    void grain(float amount, float scale, unsigned seed, int octaves = 4);
    void fillRect(float x0, float y0, float x1, float y1, const Colour& c, float a = 1.0f);
    void line(float x0, float y0, float x1, float y1, float width, const Colour& c, float a = 1.0f);
    void disc(float cx, float cy, float r, const Colour& c, float a = 1.0f, float soft = 1.0f);
    // Block text in a 5x7 font, 'scale' pixels per font pixel; A-Z, 0-9, space, '-'.
    void text(float x, float y, const std::string& s, float scale, const Colour& c, float a = 1.0f);
    static float textWidth(const std::string& s, float scale) { return s.size() * 6 * scale - scale; }
    // Soft dark smudges (dirt, oil) along the bottom or anywhere.
    void dirt(float amount, unsigned seed, float bottomBias);

    void save(const std::string& path) const;

private:
    int w, h;                 // size in pixels
    std::vector<Colour> px;   // row-major, top row first
};
