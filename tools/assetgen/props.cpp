// Small props and shared effects: the projectile, the ammunition crate, the
// test objects (cube, sphere, figure), the bumpy metal texture, the morning
// sky box and the particle textures.
#include "assetgen.h"
#include "shapes.h"

#include <Ogre.h>
#include <cmath>
#include <iostream>

using Ogre::Vector2;
using Ogre::Vector3;

namespace
{
void buildBullet(const GenContext& ctx)
{
    // Tracer round, long axis along Z; the game scales it by 0.2.
    MeshBuilder mb;
    std::vector<Vector2> prof = {{-1.0f, 0.0f}, {-0.8f, 0.22f}, {-0.3f, 0.38f}, {0.3f, 0.40f},
                                 {0.75f, 0.30f}, {1.0f, 0.0f}};
    // lathe() turns about X; build about X and swap axes afterwards.
    mb.lathe("Ravelin/Bullet", Vector3::ZERO, prof, 10, 1.0f, true);
    for (MeshPart& p : mb.parts)
        for (MeshVertex& v : p.verts)
        {
            v.p = Vector3(v.p.y, v.p.z, v.p.x);
            v.n = Vector3(v.n.y, v.n.z, v.n.x);
        }
    // Swapping axes is a rotation (x,y,z) -> (y,z,x), so winding is kept.
    mb.save(ctx.media("general", "BULLET.mesh"));

    Texture t(64, 64, Colour(1.0f, 0.55f, 0.1f));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            float k = std::fabs(y - 32) / 32.0f;
            t.at(x, y) = Colour(1.0f, 0.95f - 0.5f * k, 0.6f - 0.55f * k);
        }
    t.save(ctx.media("general", "bullet_glow.png"));
}

void buildAmmoBox(const GenContext& ctx)
{
    // Crate floating a little above the road (the game scales it by 2).
    MeshBuilder mb;
    const float y0 = 0.15f, h = 0.6f;
    mb.box("Ravelin/AmmoBox", Vector3(0, y0 + h * 0.45f, 0), Vector3(0.40f, h * 0.45f, 0.28f), 1.0f);
    mb.box("Ravelin/AmmoBox/Lid", Vector3(0, y0 + h * 0.95f, 0), Vector3(0.42f, h * 0.06f, 0.30f), 1.0f);
    for (int s = -1; s <= 1; s += 2)
        mb.box("Ravelin/AmmoBox/Metal", Vector3(s * 0.42f, y0 + h * 0.6f, 0), Vector3(0.025f, 0.03f, 0.12f), 4.0f);
    // Remap the crate body's UVs so each face shows the whole stencilled side.
    for (MeshPart& p : mb.parts)
        if (p.material == "Ravelin/AmmoBox")
            for (size_t i = 0; i < p.verts.size(); i += 4)
            {
                const Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
                for (int k = 0; k < 4; ++k)
                    p.verts[i + k].uv = uv[k];
            }
    mb.save(ctx.media("general", "AmmoBox.mesh"));

    Texture t(256, 256, Colour(0.33f, 0.38f, 0.2f));
    for (int x = 0; x < 256; x += 32)
        t.line(x, 0, x, 256, 2, Colour(0.18f, 0.2f, 0.1f), 0.8f);
    t.grain(0.15f, 8, 41);
    t.fillRect(0, 0, 256, 14, Colour(0.15f, 0.15f, 0.12f));
    t.fillRect(0, 242, 256, 256, Colour(0.15f, 0.15f, 0.12f));
    for (int k = -2; k < 12; ++k)
        t.line(k * 24, 242, k * 24 + 14, 228, 8, Colour(0.95f, 0.75f, 0.05f));
    t.fillRect(0, 214, 256, 242, Colour(0, 0, 0), 0.0f);
    float tw = Texture::textWidth("AMMO", 8);
    t.text(128 - tw / 2, 80, "AMMO", 8, Colour(0.95f, 0.8f, 0.15f));
    t.text(128 - Texture::textWidth("30 RDS", 3) / 2, 150, "30 RDS", 3, Colour(0.9f, 0.9f, 0.85f));
    t.dirt(0.35f, 42, 1.0f);
    t.save(ctx.media("general", "ammobox.png"));
}

Texture bumpyMetal()
{
    // Grey plate with raised round bumps lit from the top left.
    Texture t(256, 256, Colour(0.55f, 0.56f, 0.58f));
    t.grain(0.12f, 4, 51);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
        {
            float cx = i * 32 + 16 + (j % 2) * 16, cy = j * 32 + 16;
            for (int y = -11; y <= 11; ++y)
                for (int x = -11; x <= 11; ++x)
                {
                    float d2 = (x * x + y * y) / 121.0f;
                    if (d2 > 1)
                        continue;
                    float nz = std::sqrt(1 - d2);
                    float lit = (-x * 0.5f - y * 0.5f) / 11.0f + nz * 0.7f;
                    t.blend(int(cx + x), int(cy + y), Colour(1, 1, 1) * std::clamp(0.3f + 0.5f * lit, 0.0f, 1.0f),
                            0.7f);
                }
        }
    t.dirt(0.2f, 52, 0.0f);
    return t;
}

void buildTestObjects(const GenContext& ctx)
{
    // The console's test objects are scaled by 0.01: a 1-unit cube, a 1-unit ball.
    MeshBuilder cube;
    cube.box("Examples/BumpyMetal", Vector3::ZERO, Vector3(50, 50, 50), 0.01f);
    cube.save(ctx.media("general", "cube.mesh"));
    MeshBuilder sphere;
    sphere.sphere("Examples/BumpyMetal", Vector3::ZERO, 50, 16, 24);
    sphere.save(ctx.media("general", "sphere.mesh"));
    bumpyMetal().save(ctx.media("general", "bumpy_metal.png"));

    // A small masked figure, 150 units tall, facing +Z.
    MeshBuilder fig;
    const std::string cloth = "Ravelin/Figure/Cloth", skin = "Ravelin/Figure/Skin", steel = "Ravelin/Figure/Steel";
    for (int s = -1; s <= 1; s += 2)
    {
        fig.box(cloth, Vector3(s * 9, 22, 0), Vector3(6, 22, 6), 0.02f);                 // leg
        fig.box(cloth, Vector3(s * 9, 3, 3), Vector3(6.5f, 3, 9), 0.02f);                // foot
        fig.box(cloth, Vector3(s * 26, 84, 0), Vector3(5, 20, 5), 0.02f, s * 0.15f);     // arm
        fig.sphere(skin, Vector3(s * 28, 62, 0), 5.5f, 6, 8);                             // hand
    }
    fig.box(cloth, Vector3(0, 56, 0), Vector3(17, 8, 9), 0.02f);                          // hips
    fig.box(cloth, Vector3(0, 82, 0), Vector3(20, 20, 10), 0.02f);                        // chest
    fig.box(steel, Vector3(0, 64, 0), Vector3(18, 3, 10.5f), 0.02f);                      // belt
    fig.sphere(cloth, Vector3(0, 118, 0), 15, 10, 14);                                    // hood
    fig.box(skin, Vector3(0, 120, 12), Vector3(10, 3.5f, 4), 0.02f);                      // eye slit
    fig.box(steel, Vector3(0, 96, -13), Vector3(2, 42, 1), 0.02f, 0.0f);                  // sword on the back
    fig.box(steel, Vector3(0, 126, -13), Vector3(7, 1.5f, 2), 0.02f);                     // guard
    fig.save(ctx.media("general", "ninja.mesh"));
    Texture cl(64, 64, Colour(0.1f, 0.1f, 0.14f));
    cl.grain(0.3f, 4, 53);
    cl.save(ctx.media("general", "figure_cloth.png"));
}

// ---------------------------------------------------------------- sky

Colour skyColour(Vector3 d)
{
    d.normalise();
    const Vector3 sun = Vector3(-0.55f, 0.22f, -0.8f).normalisedCopy();
    float h = d.y;
    // Morning gradient: pale warm horizon to clear blue zenith; haze below.
    Colour horizon(0.98f, 0.80f, 0.62f), mid(0.62f, 0.76f, 0.92f), zenith(0.22f, 0.42f, 0.78f);
    Colour c;
    if (h < 0)
        c = horizon * (1 + h * 0.6f) + Colour(0.5f, 0.55f, 0.5f) * (-h * 0.6f);
    else if (h < 0.25f)
        c = horizon + (mid - horizon) * (h / 0.25f);
    else
        c = mid + (zenith - mid) * std::min(1.0f, (h - 0.25f) / 0.75f);
    float cosSun = std::max(0.0f, d.dotProduct(sun));
    c += Colour(1.0f, 0.75f, 0.45f) * (0.45f * std::pow(cosSun, 12.0f));
    c += Colour(1.0f, 0.9f, 0.7f) * (0.8f * std::pow(cosSun, 300.0f));
    if (cosSun > 0.9993f)
        c = Colour(1.0f, 1.0f, 0.97f) * 1.5f;
    // Clouds on a high plane, thinning to the horizon.
    if (h > 0.02f)
    {
        float u = d.x / h * 0.9f, v = d.z / h * 0.9f;
        float n = fbm(u + 10, v + 10, 6, 0, 71);
        float cover = std::clamp((n - 0.48f) * 3.2f, 0.0f, 1.0f) * std::min(1.0f, h * 6.0f);
        float shade = 0.75f + 0.25f * fbm(u * 2 + 3, v * 2 + 3, 3, 0, 72);
        Colour cloud = Colour(1.0f, 0.93f, 0.85f) * shade + Colour(0.3f, 0.2f, 0.1f) * (0.3f * cosSun);
        c = c + (cloud - c) * (cover * 0.9f);
    }
    c.a = 1;
    return c;
}

void buildSky(const GenContext& ctx)
{
    // Face order and axes of Ogre's sky box planes (u to the right, v down).
    struct Face { const char* name; Vector3 middle, right, up; };
    const Face faces[] = {
        {"fr", Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {"bk", Vector3(0, 0, 1), Vector3(-1, 0, 0), Vector3(0, 1, 0)},
        {"lf", Vector3(-1, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0)},
        {"rt", Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0)},
        {"up", Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)},
        {"dn", Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(0, 0, -1)},
    };
    const int S = 512;
    for (const Face& f : faces)
    {
        Texture t(S, S);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x)
            {
                float u = (x + 0.5f) / S * 2 - 1, v = (y + 0.5f) / S * 2 - 1;
                t.at(x, y) = skyColour(f.middle + f.right * u - f.up * v);
            }
        t.save(ctx.media("general", std::string("morning_") + f.name + ".png"));
    }
}

// ---------------------------------------------------------------- particles

void buildEffects(const GenContext& ctx)
{
    Texture flare(64, 64, Colour(1, 1, 1, 0));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            float d = std::sqrt((x - 31.5f) * (x - 31.5f) + (y - 31.5f) * (y - 31.5f)) / 32.0f;
            float a = std::clamp(1 - d, 0.0f, 1.0f);
            float g = a * a * 0.8f + std::pow(a, 8.0f);
            flare.at(x, y) = Colour(g, g, g, 1);
        }
    flare.save(ctx.media("general", "particle_flare.png"));

    Texture smoke(128, 128, Colour(0.5f, 0.5f, 0.5f, 0));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            float d = std::sqrt((x - 63.5f) * (x - 63.5f) + (y - 63.5f) * (y - 63.5f)) / 64.0f;
            float n = fbm(x / 16.0f, y / 16.0f, 5, 8, 81);
            float a = std::clamp((1 - d) * 1.6f * (0.4f + 0.9f * n) - 0.2f, 0.0f, 1.0f);
            float l = 0.45f + 0.35f * n;
            smoke.at(x, y) = Colour(l, l * 0.97f, l * 0.94f, a);
        }
    smoke.save(ctx.media("general", "particle_smoke.png"));

    Texture ring(64, 64, Colour(1, 1, 1, 0));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            float d = std::sqrt((x - 31.5f) * (x - 31.5f) + (y - 31.5f) * (y - 31.5f)) / 32.0f;
            float g = std::exp(-std::pow((d - 0.6f) / 0.18f, 2.0f)) * 0.9f + std::clamp(1 - d, 0.0f, 1.0f) * 0.25f;
            ring.at(x, y) = Colour(g, g, g, 1);
        }
    ring.save(ctx.media("general", "particle_halo.png"));

    Texture dot(32, 32, Colour(0, 0, 0, 0));
    dot.disc(16, 16, 15, Colour(0.05f, 0.05f, 0.05f, 1), 1, 1.5f);
    dot.disc(16, 16, 12, Colour(1.0f, 0.2f, 0.15f, 1));
    dot.disc(13, 13, 5, Colour(1.0f, 0.8f, 0.7f, 1), 0.8f, 3);
    dot.save(ctx.media("general", "hud_dot.png"));

    // The computer cars' dot: amber under the same dark rim, so the player's
    // red one stands out among them.
    Texture rival(32, 32, Colour(0, 0, 0, 0));
    rival.disc(16, 16, 15, Colour(0.05f, 0.05f, 0.05f, 1), 1, 1.5f);
    rival.disc(16, 16, 12, Colour(1.0f, 0.72f, 0.1f, 1));
    rival.disc(13, 13, 5, Colour(1.0f, 0.95f, 0.7f, 1), 0.8f, 3);
    rival.save(ctx.media("general", "hud_rival_dot.png"));

    // The time trial's ghost: a pale, see-through dot, as the ghost itself
    // is a see-through car.
    Texture ghost(32, 32, Colour(0, 0, 0, 0));
    ghost.disc(16, 16, 15, Colour(0.05f, 0.05f, 0.08f, 0.55f), 1, 1.5f);
    ghost.disc(16, 16, 12, Colour(0.78f, 0.9f, 1.0f, 0.7f));
    ghost.disc(13, 13, 5, Colour(1.0f, 1.0f, 1.0f, 0.8f), 0.8f, 3);
    ghost.save(ctx.media("general", "hud_ghost_dot.png"));
}
}

void buildProps(const GenContext& ctx)
{
    buildBullet(ctx);
    buildAmmoBox(ctx);
    buildTestObjects(ctx);
    buildSky(ctx);
    buildEffects(ctx);
}
