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
    // Where, below the game directory, the generator puts the circuit's own
    // media (its mesh, material script, textures, sky pictures and mini-map
    // picture), which the race loads as a resource group of their own:
    // "media/circuits/NAME". Track3's lie among the general media,
    // "media/general". The preview picture is always among the general
    // media, where the menu shows it before any race.
    std::string mediaFolder() const;
    // The resource group a race loads a circuit's own media folder into:
    // "Circuit/NAME".
    std::string mediaGroup() const;
    // Whether the circuit's media lie in a folder of their own; false for
    // Track3, whose lie among the general media.
    bool hasOwnMedia() const;

    // Whether the road is level and unbanked all the way round.
    bool isLevel() const;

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

    // Where the gates and the ammunition boxes stand, as fractions of a lap
    // from the start line (0 up to 1), in lap order. Each lands on the
    // waypoint nearest its place.
    std::vector<float> gates;
    std::vector<float> pickups;
    float waypointSpacing = 18.0f;   // of the ".track" file's waypoints
    // The sideways pull (units/s^2) the computer's drivers plan the bends
    // with; 0 (no "corner_grip" line): they take them by heading error alone.
    float cornerGrip = 0.0f;
    float pathWidth = 5.0f;          // the ".track" file's "width": tolerance off the path

    // The mini-map's frame: pixels from the window's right edge and top to
    // the dot of the world origin, and the world units the 300-pixel picture
    // spans along x and z. Without a "map" line (mapSpanX 0) the generator
    // fits the circuit into the picture itself.
    float mapRight = 0.0f;
    float mapTop = 0.0f;
    float mapSpanX = 0.0f;
    float mapSpanZ = 0.0f;

    // The plain under the circuit: a square of half side groundHalf about
    // (groundX, groundZ), and the rectangle the scenery is scattered over.
    // Left at 0 (no "ground" or "scenery" line), the generator sizes them
    // from the circuit's bounds.
    float groundX = 0.0f;
    float groundZ = 0.0f;
    float groundHalf = 0.0f;
    float sceneryX0 = 0.0f;
    float sceneryZ0 = 0.0f;
    float sceneryX1 = 0.0f;
    float sceneryZ1 = 0.0f;

    static const int GATE_COUNT = 8;              // the gates a lap needs, one bit each
    // The game's general media, below the game directory: Track3's media
    // and every circuit's preview picture.
    static constexpr const char* GENERAL_MEDIA = "media/general";
    static constexpr const char* EXTENSION = ".circuit";
};
