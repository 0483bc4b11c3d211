// MapTransform: where a stage's mini-map draws a car. The asset generator
// draws the map picture and writes the transform it drew with beside the
// stage's track files ("Track3.minimap", JSON); the race HUD, the preview
// tool and the tests read it from there, so the numbers live with the
// picture they belong to.
//
// The dot's top-left corner, in pixels of a window `width` wide, for a car
// at world (x, z):  (width - dotRight + x * scaleX,  dotTop + z * scaleZ).
#pragma once

#include <string>

#include <OgreVector.h>

class MapTransform
{
public:
    // Reads a ".minimap" file. False, with why in `error`, when it cannot be
    // read or a value is missing or not a finite number; the transform is
    // then left as it was.
    bool load(const std::string& fileName, std::string& error);
    // Writes one, as the generator does; false when the file cannot be written.
    bool save(const std::string& fileName) const;

    // The transform file of a stage: "Track3.minimap" for stage 1,
    // "Track2.minimap" for the plain stage 0.
    static std::string fileOf(unsigned char stage);

    Ogre::Vector2 dotPosition(Ogre::Real windowWidth, Ogre::Real x, Ogre::Real z) const
    {
        return Ogre::Vector2(windowWidth - dotRight + x * scaleX, dotTop + z * scaleZ);
    }

    float dotRight = 0.0f;   // pixels from the window's right edge to the dot of x = 0
    float dotTop   = 0.0f;   // pixels from the window's top to the dot of z = 0
    float scaleX   = 0.0f;   // pixels per world unit along x
    float scaleZ   = 0.0f;   // pixels per world unit along z
};
