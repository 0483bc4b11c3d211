// DrawOrder: the order in which the race's opaque scene is drawn. Nearer,
// larger occluders go first so that the depth test throws away the pixels
// they hide before those are shaded: on a software rasteriser that is most
// of a frame's cost. From the chase camera the player's car fills the lower
// screen, so the cars go first; then the road, the walls and banners, the
// buildings, the trees, and the open grass, which lies under everything,
// last. The picture does not change: every opaque surface is depth-tested,
// so the order only decides which hidden pixels are never shaded.
//
// Works through the render priorities of the main render queue group (lower
// draws first); every rank is below the engine's default priority, so
// anything else (ammunition boxes, projectiles, effects, the sky) keeps its
// place after the ranked surfaces, and transparent effects still come after
// every opaque surface ranked here. Stateless.
#pragma once

#include <OgrePrerequisites.h>
#include <OgreString.h>

class DrawOrder
{
public:
    // Priority of the cars: drawn before everything else.
    static const Ogre::ushort FIRST;

    // Gives every part of the stage mesh the rank of its material; parts
    // of other materials rank with the trees.
    static void rankTrack(Ogre::Entity* track);
    // Rank of a track material, for the table above.
    static Ogre::ushort trackRank(const Ogre::String& materialName);
    // Every entity under the node, at any depth, is drawn first.
    static void drawFirst(Ogre::SceneNode* node);
};
