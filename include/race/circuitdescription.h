// CircuitDescription: one circuit as its description file under
// data/circuits/ tells it (docs/circuits.md documents every field). The asset
// generator builds the circuit's mesh, scenery, track files, mini-map and
// preview picture from it; the game reads the same file to list the circuit,
// light it and load what the generator made of it.
#pragma once

#include <string>
#include <vector>

#include <OgreColourValue.h>
#include <OgreVector.h>

class CircuitDescription
{
public:
    struct ControlPoint
    {
        float x = 0.0f;
        float z = 0.0f;
        float height = 0.0f;   // road height above the ground at this point
        float bank = 0.0f;     // degrees the road leans; positive raises its right edge
    };

    // Reads a description. False, with "<file>:<line>: <why>" in `problem`,
    // when the file cannot be read, a field is missing or malformed, the
    // centre line crosses itself, or it has fewer gates than a lap needs;
    // the description is then left as it was.
    bool read(const std::string& path, std::string& problem);

    // The generated files of the circuit, by its name.
    std::string meshFile() const;          // the road, walls and scenery
    std::string trackFile() const;         // waypoints: name + ".track"
    std::string pickupFile() const;        // name + ".wpnlocation"
    std::string gateFile() const;          // name + ".chklocation"
    std::string minimapFile() const;       // the mini-map transform: name + ".minimap"
    std::string minimapPicture() const;    // the mini-map picture
    std::string previewPicture() const;    // the menu's picture: name + "_preview.png"

    std::string file;          // where it was read from
    std::string name;          // "Track3": names its files and the race setup's circuit
    std::string displayName;   // shown in the menu
    std::vector<ControlPoint> centreLine;   // closed, in driving order; the first is the start line
    float roadWidth = 14.0f;
    float runOff = 2.6f;       // from the road's edge to the wall
    std::string wallStyle;
    std::string theme;         // scenery: "meadow", "canyon", "snow", "city", ...

    // Sky and light: the sky box material, the ambient and the sun.
    std::string skyMaterial;
    Ogre::ColourValue ambient = Ogre::ColourValue(0.6f, 0.6f, 0.6f);
    Ogre::ColourValue sunColour = Ogre::ColourValue::White;
    Ogre::Vector3 sunDirection = Ogre::Vector3(0.0f, -1.0f, 0.0f);
    Ogre::ColourValue fogColour = Ogre::ColourValue::White;
    float fogStart = 0.0f;     // no fog when fogEnd is 0
    float fogEnd = 0.0f;
};
