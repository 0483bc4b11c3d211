/*
 * Reads a circuit description, a line-oriented text file of 'key values' fields with '#' comments.
 * It checks every field and the shape of the centre line, and on success copies the result into
 * the object. On failure it leaves the object as it was and returns a message of the form
 * path:line: reason. Once read, the name alone derives the generated files (track, pickups, gates,
 * minimap, mesh, map picture) and the media folder and group. The default circuit keeps its older
 * mesh name and the general media folder.
 */
#include "race/circuitdescription.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace
{
// The game's first circuit, whose files keep the names and the place they
// had before circuits were described (the generator compiles this file
// without the race set-up, which names the same circuit as its default).
const char* const TRACK3 = "Track3";
// The longest line and the most control points a description may hold: a
// generous bound, so that a damaged file cannot make the reader (or the
// generator after it) work for ever.
const size_t MAX_LINE = 512;
// A line holding more points than this is refused, so a closed line has at most 400 segments to
// test pairwise for crossings.
const size_t MAX_POINTS = 400;
// Per-point limits: x and z within 5000 of the origin, height from 0 to 200, bank within 30
// degrees either way.
const float MAX_COORDINATE = 5000.0f;
const float MAX_HEIGHT = 200.0f;
const float MAX_BANK = 30.0f;
// The sceneries and walls the generator knows how to build.
const char* const THEMES[] = {"meadow", "canyon", "snow", "city"};
const char* const WALL_STYLES[] = {"advertising", "rock", "snowbank", "barrier"};

// A problem found on one line of the file.
struct Problem
{
    int line;
    std::string why;
};

// Accepts a word only when strtof consumes all of it and the value is finite and in range: '2.5'
// passes, while '2.5m', '' and '1e999' fail. out is left untouched on failure.
bool number(const std::string& word, float& out)
{
    if (word.empty())
        return false;
    const char* begin = word.c_str();
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(begin, &end);
    if (end != begin + word.size() || errno == ERANGE || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Whether segments ab and cd cross (touching counts).
bool crosses(const CircuitDescription::ControlPoint& a, const CircuitDescription::ControlPoint& b,
             const CircuitDescription::ControlPoint& c, const CircuitDescription::ControlPoint& d)
{
    // Sign of the cross product of pq and pr: which side of the line through p and q the point r
    // lies on, 0 when on it.
    auto side = [](const CircuitDescription::ControlPoint& p, const CircuitDescription::ControlPoint& q,
                   const CircuitDescription::ControlPoint& r) {
        const double v = double(q.x - p.x) * (r.z - p.z) - double(q.z - p.z) * (r.x - p.x);
        return v > 0 ? 1 : (v < 0 ? -1 : 0);
    };
    // Whether r lies in the bounding box of p and q, which for a point already on that line means
    // on the segment.
    auto within = [](const CircuitDescription::ControlPoint& p, const CircuitDescription::ControlPoint& q,
                     const CircuitDescription::ControlPoint& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.z, q.z) <= r.z &&
               r.z <= std::max(p.z, q.z);
    };
    const int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
    // Each segment's ends lie on opposite sides of the other: a proper crossing.
    if (s1 != s2 && s3 != s4)
        return true;
    // Otherwise only an end lying on the other segment counts, which also catches collinear
    // overlaps.
    return (s1 == 0 && within(a, b, c)) || (s2 == 0 && within(a, b, d)) || (s3 == 0 && within(c, d, a)) ||
           (s4 == 0 && within(c, d, b));
}

// Fractions of a lap, either listed one a line or "evenly COUNT OFFSET".
struct Places
{
    // Fractions in the order given, each with the line that gave it, for error messages.
    std::vector<float> at;
    std::vector<int> lines;
    // Set by the plural form; after it no further entries of that kind are accepted.
    bool evenly = false;
};
}

// Everything is read into the local copy d and assigned to this object only at the very end, so
// any failure leaves the object unchanged.
bool CircuitDescription::read(const std::string& path, std::string& problem)
{
    std::ifstream in(path);
    if (!in)
    {
        problem = path + ":0: cannot be read";
        return false;
    }
    CircuitDescription d;
    d.file = path;
    std::vector<int> pointLines;
    Places gatePlaces, pickupPlaces;
    std::map<std::string, int> seen;   // single fields and the line that set them
    bool hasFog = false;
    int lineNumber = 0;

    auto fail = [&](int line, const std::string& why) {
        problem = path + ":" + std::to_string(line) + ": " + why;
        return false;
    };

    std::string raw;
    while (std::getline(in, raw))
    {
        ++lineNumber;
        if (raw.size() > MAX_LINE)
            return fail(lineNumber, "the line is longer than " + std::to_string(MAX_LINE) + " characters");
        // Everything from '#' on is a comment; a line with no words left is skipped.
        const size_t hash = raw.find('#');
        const std::string text = raw.substr(0, hash);
        std::istringstream words(text);
        std::string key;
        if (!(words >> key))
            continue;
        std::vector<std::string> values;
        for (std::string w; words >> w;)
            values.push_back(w);

        // Numbers of a field: exactly `count` of them (or between `least`
        // and `count`), each finite.
        auto numbers = [&](size_t least, size_t count, std::vector<float>& out) {
            // On a wrong count or a bad word it fills problem and returns false, leaving the
            // caller to report it with the line.
            if (values.size() < least || values.size() > count)
            {
                problem = least == count ? "'" + key + "' wants " + std::to_string(count) + " numbers"
                                         : "'" + key + "' wants " + std::to_string(least) + " to " +
                                               std::to_string(count) + " numbers";
                return false;
            }
            out.clear();
            for (const std::string& w : values)
            {
                float v;
                if (!number(w, v))
                {
                    problem = "'" + key + "': '" + w + "' is not a number";
                    return false;
                }
                out.push_back(v);
            }
            return true;
        };
        auto once = [&]() {
            // Records the first line a single field appears on; a repeat fails and names that
            // first line.
            auto [it, fresh] = seen.emplace(key, lineNumber);
            if (!fresh)
                problem = "'" + key + "' is given again (first on line " + std::to_string(it->second) + ")";
            return fresh;
        };
        // Handles both forms: the plural key takes 'evenly COUNT OFFSET' once, the singular one
        // fraction per line. The callers below refuse any entry after an evenly line, and a plural
        // line after any single one.
        auto placesOf = [&](Places& places, const char* what) {
            std::vector<float> v;
            if (key == std::string(what) + "s")
            {
                if (!once())
                    return false;
                if (values.size() != 3 || values[0] != "evenly")
                {
                    problem = "'" + key + "' wants: evenly COUNT OFFSET";
                    return false;
                }
                float count, offset;
                if (!number(values[1], count) || !number(values[2], offset) || count < 1 || count > 64 ||
                    count != std::floor(count) || offset < 0 || offset >= 1)
                {
                    problem = "'" + key + "': the count is a whole number from 1 to 64 and the offset is at "
                              "least 0 and below 1";
                    return false;
                }
                places.evenly = true;
                for (int k = 0; k < int(count); ++k)
                {
                    // Evenly spaced from an offset: evenly 4 0.25 gives 0.0625, 0.3125, 0.5625 and
                    // 0.8125, all below 1 since the offset is below 1.
                    places.at.push_back((k + offset) / count);
                    places.lines.push_back(lineNumber);
                }
                return true;
            }
            if (!numbers(1, 1, v))
                return false;
            if (v[0] < 0 || v[0] >= 1)
            {
                problem = "'" + key + "' is a fraction of the lap, at least 0 and below 1";
                return false;
            }
            places.at.push_back(v[0]);
            places.lines.push_back(lineNumber);
            return true;
        };

        std::vector<float> v;
        bool ok = true;
        if (key == "name")
        {
            ok = once();
            // A name containing a space arrives as two values and fails the one-value test.
            if (ok && (values.size() != 1 || !std::all_of(values[0].begin(), values[0].end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                       })))
            {
                problem = "'name' is one word of letters, digits and '_' (it names the circuit's files)";
                ok = false;
            }
            if (ok)
                d.name = values[0];
        }
        else if (key == "display")
        {
            ok = once();
            if (ok && values.empty())
            {
                problem = "'display' wants the name the menu shows";
                ok = false;
            }
            if (ok)
            {
                // The menu name is cut from the comment-free text rather than the split words, so
                // its inner spacing survives: 'display  Long   Lake' keeps its spaces, while
                // trailing blanks and '\r' are trimmed.
                const size_t start = text.find_first_not_of(" \t", text.find("display") + 7);
                const size_t end = text.find_last_not_of(" \t\r");
                d.displayName = text.substr(start, end - start + 1);
            }
        }
        else if (key == "walls" || key == "theme" || key == "sky")
        {
            ok = once();
            if (ok && values.size() != 1)
            {
                problem = "'" + key + "' wants one word";
                ok = false;
            }
            auto known = [&](const auto& names) {
                return std::find(std::begin(names), std::end(names), values[0]) != std::end(names);
            };
            if (ok && ((key == "theme" && !known(THEMES)) || (key == "walls" && !known(WALL_STYLES))))
            {
                problem = "no " + std::string(key == "theme" ? "theme" : "wall style") + " '" + values[0] + "'";
                ok = false;
            }
            // 'sky' reaches here unchecked against any list and is stored as the sky material.
            if (ok)
                (key == "walls" ? d.wallStyle : key == "theme" ? d.theme : d.skyMaterial) = values[0];
        }
        else if (key == "road" || key == "runoff" || key == "waypoint_spacing" || key == "path_width" ||
                 key == "corner_grip")
        {
            ok = once() && numbers(1, 1, v);
            // Lower bounds: runoff 0, road 6, the others 1; every one tops out at 60.
            const float least = key == "runoff" ? 0.0f : key == "road" ? 6.0f : 1.0f;
            if (ok && (v[0] < least || v[0] > 60.0f))
            {
                problem = "'" + key + "' is " + values[0] + ", not between " + std::to_string(int(least)) + " and 60";
                ok = false;
            }
            if (ok)
                (key == "road" ? d.roadWidth : key == "runoff" ? d.runOff
                 : key == "waypoint_spacing" ? d.waypointSpacing
                 : key == "corner_grip" ? d.cornerGrip : d.pathWidth) = v[0];
        }
        else if (key == "ambient" || key == "sun" || key == "fog")
        {
            // Colours take three numbers; fog takes five: its colour, then its start and end
            // distances.
            ok = once() && numbers(key == "fog" ? 5 : 3, key == "fog" ? 5 : 3, v);
            if (ok && std::any_of(v.begin(), v.begin() + 3, [](float c) { return c < 0 || c > 1; }))
            {
                problem = "'" + key + "': a colour's parts are from 0 to 1";
                ok = false;
            }
            if (ok && key == "fog" && !(v[3] >= 0 && v[4] > v[3]))
            {
                problem = "'fog': the fog ends further away than it starts";
                ok = false;
            }
            if (ok)
            {
                const Ogre::ColourValue c(v[0], v[1], v[2]);
                if (key == "ambient")
                    d.ambient = c;
                else if (key == "sun")
                    d.sunColour = c;
                else
                {
                    d.fogColour = c;
                    d.fogStart = v[3];
                    d.fogEnd = v[4];
                    hasFog = true;
                }
            }
        }
        else if (key == "sun_direction")
        {
            ok = once() && numbers(3, 3, v);
            // A y of zero is refused as well; the vector is normalised before it is stored.
            if (ok && !(v[1] < 0))
            {
                problem = "'sun_direction' points down (its y below 0)";
                ok = false;
            }
            if (ok)
                d.sunDirection = Ogre::Vector3(v[0], v[1], v[2]).normalisedCopy();
        }
        else if (key == "map")
        {
            // The first two numbers are stored unchecked; only the spans must be positive.
            ok = once() && numbers(4, 4, v);
            if (ok && !(v[2] > 0 && v[3] > 0))
            {
                problem = "'map': the spans are above 0";
                ok = false;
            }
            if (ok)
            {
                d.mapRight = v[0];
                d.mapTop = v[1];
                d.mapSpanX = v[2];
                d.mapSpanZ = v[3];
            }
        }
        else if (key == "ground")
        {
            ok = once() && numbers(3, 3, v);
            if (ok && !(v[2] > 0 && v[2] < 20000))
            {
                problem = "'ground': the half side is above 0 and below 20000";
                ok = false;
            }
            if (ok)
            {
                d.groundX = v[0];
                d.groundZ = v[1];
                d.groundHalf = v[2];
            }
        }
        else if (key == "scenery")
        {
            ok = once() && numbers(4, 4, v);
            // Besides ordering the corners, each side must stay under 20000.
            if (ok && !(v[2] > v[0] && v[3] > v[1] && v[2] - v[0] < 20000 && v[3] - v[1] < 20000))
            {
                problem = "'scenery' is x0 z0 x1 z1, the second corner beyond the first";
                ok = false;
            }
            if (ok)
            {
                d.sceneryX0 = v[0];
                d.sceneryZ0 = v[1];
                d.sceneryX1 = v[2];
                d.sceneryZ1 = v[3];
            }
        }
        else if (key == "point")
        {
            // x and z are required; height and bank default to 0 when left out.
            ok = numbers(2, 4, v);
            // The count test comes first, so the 401st point fails even when it is otherwise
            // valid.
            if (ok && d.centreLine.size() >= MAX_POINTS)
            {
                problem = "more than " + std::to_string(MAX_POINTS) + " points";
                ok = false;
            }
            if (ok && (std::fabs(v[0]) > MAX_COORDINATE || std::fabs(v[1]) > MAX_COORDINATE))
            {
                problem = "the point lies further than " + std::to_string(int(MAX_COORDINATE)) + " from the origin";
                ok = false;
            }
            ControlPoint p;
            if (ok)
            {
                p.x = v[0];
                p.z = v[1];
                p.height = v.size() > 2 ? v[2] : 0.0f;
                p.bank = v.size() > 3 ? v[3] : 0.0f;
                if (p.height < 0 || p.height > MAX_HEIGHT)
                {
                    problem = "the height is from 0 to " + std::to_string(int(MAX_HEIGHT));
                    ok = false;
                }
                else if (std::fabs(p.bank) > MAX_BANK)
                {
                    problem = "the banking is at most " + std::to_string(int(MAX_BANK)) + " degrees either way";
                    ok = false;
                }
            }
            if (ok)
            {
                d.centreLine.push_back(p);
                pointLines.push_back(lineNumber);
            }
        }
        else if (key == "gates" || key == "gate")
            ok = !(gatePlaces.evenly || (key == "gates" && !gatePlaces.at.empty()))
                     ? placesOf(gatePlaces, "gate")
                     : (problem = "gates are given either evenly or one a line", false);
        else if (key == "pickups" || key == "pickup")
            ok = !(pickupPlaces.evenly || (key == "pickups" && !pickupPlaces.at.empty()))
                     ? placesOf(pickupPlaces, "pickup")
                     : (problem = "pickups are given either evenly or one a line", false);
        else
        {
            problem = "unknown field '" + key + "'";
            ok = false;
        }
        if (!ok)
            return fail(lineNumber, problem);
    }
    // bad() catches a read error; an ordinary end of file only sets eof and fail.
    if (in.bad())
        return fail(lineNumber, "cannot be read to its end");

    const int last = std::max(1, lineNumber);
    // 'fog', 'map', 'ground', 'scenery' and the spacing, width and grip fields are optional; these
    // ten are not.
    for (const char* field : {"name", "display", "road", "runoff", "walls", "theme", "sky", "ambient", "sun",
                              "sun_direction"})
        if (!seen.count(field))
            return fail(last, std::string("no '") + field + "' field");
    if (gatePlaces.at.empty())
        return fail(last, "no gates");
    if (pickupPlaces.at.empty())
        return fail(last, "no pickups");
    // A circuit without a 'fog' line gets a start and an end of 0.
    if (!hasFog)
        d.fogStart = d.fogEnd = 0.0f;

    // The centre line: at least a triangle's worth of corners, leaving the
    // start line at the origin along -X, the way the grid is laid out.
    const size_t n = d.centreLine.size();
    // The start straight alone takes three points: the origin, one on -x and the last on +x.
    if (n < 4)
        return fail(last, "the centre line has " + std::to_string(n) + " points; it needs at least 4");
    const ControlPoint& start = d.centreLine[0];
    if (start.x != 0 || start.z != 0 || start.height != 0 || start.bank != 0)
        return fail(pointLines[0], "the first point is the start line, at 0 0, level and unbanked");
    // With point 1 on the negative x axis and the last point on the positive x axis, the origin
    // lies in the middle of a straight along x.
    if (!(d.centreLine[1].z == 0 && d.centreLine[1].x < 0 && d.centreLine[n - 1].z == 0 && d.centreLine[n - 1].x > 0))
        return fail(pointLines[1], "the start straight runs along the x axis: the second point lies on -x, the "
                                   "last on +x");
    // A banked road lowers one edge: it must stay above the plain, where
    // the game's floor lies.
    const float edge = d.roadWidth * 0.5f + d.runOff;
    // edge is the distance from the centre line to the outer edge: with road 12 and runoff 3 it is
    // 9, so a 10 degree bank needs a height of at least 9 × tan 10° ≈ 1.59.
    for (size_t i = 0; i < n; ++i)
        if (d.centreLine[i].height < edge * std::tan(std::fabs(d.centreLine[i].bank) * 3.14159265f / 180.0f))
            return fail(pointLines[i], "the banking lowers the road's edge below the ground: raise it");
    // Each segment runs from point i to the next, and the last one wraps back to point 0 to close
    // the lap.
    for (size_t i = 0; i < n; ++i)
    {
        const ControlPoint& a = d.centreLine[i];
        const ControlPoint& b = d.centreLine[(i + 1) % n];
        if (a.x == b.x && a.z == b.z)
            return fail(pointLines[(i + 1) % n], "the point repeats the one before it");
        // j starts at i + 2, so a segment is not tested against itself or its successor, which
        // shares an end with it.
        for (size_t j = i + 2; j < n; ++j)
        {
            if (i == 0 && j == n - 1)
                continue;   // neighbours across the start line
            // On a crossing the error names the line of the later segment's far end, or the last
            // point when that end wraps to point 0.
            if (crosses(a, b, d.centreLine[j], d.centreLine[(j + 1) % n]))
                return fail(pointLines[j + 1 < n ? j + 1 : j], "the centre line crosses itself");
        }
    }

    // Gates: exactly the eight a lap needs, in lap order; pickups in lap order.
    const int gateCount = static_cast<int>(gatePlaces.at.size());
    // GATE_COUNT is the only gate count accepted; pickups may be any number from 1 up.
    if (gateCount != GATE_COUNT)
        return fail(gatePlaces.lines.back(), std::to_string(gateCount) + " gates; a lap needs " +
                                                 std::to_string(GATE_COUNT));
    // Fractions must rise strictly: 0.2 after 0.2 fails, just as 0.1 after 0.2 does.
    for (const Places* places : {&gatePlaces, &pickupPlaces})
        for (size_t k = 1; k < places->at.size(); ++k)
            if (!(places->at[k] > places->at[k - 1]))
                return fail(places->lines[k], "not in lap order: at " + std::to_string(places->at[k]) +
                                                  " of the lap, after one at " + std::to_string(places->at[k - 1]));
    d.gates = gatePlaces.at;
    d.pickups = pickupPlaces.at;
    *this = d;
    return true;
}

bool CircuitDescription::isLevel() const
{
    // True only when every point has zero height and zero bank, so an empty centre line counts as
    // level.
    for (const ControlPoint& p : centreLine)
        if (p.height != 0.0f || p.bank != 0.0f)
            return false;
    return true;
}

std::string CircuitDescription::meshFile() const
{
    // Track3's mesh keeps the name the game has always loaded.
    return name == TRACK3 ? "testTrack3.mesh" : name + ".mesh";
}

std::string CircuitDescription::trackFile() const
{
    return name + ".track";
}

std::string CircuitDescription::pickupFile() const
{
    return name + ".wpnlocation";
}

std::string CircuitDescription::gateFile() const
{
    return name + ".chklocation";
}

std::string CircuitDescription::minimapFile() const
{
    return name + ".minimap";
}

std::string CircuitDescription::minimapPicture() const
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The name is lowercased here: 'Track3' gives 'map_track3.png'.
    return "map_" + lower + ".png";
}

std::string CircuitDescription::previewPicture() const
{
    return name + "_preview.png";
}

std::string CircuitDescription::mediaFolder() const
{
    // The default circuit uses GENERAL_MEDIA; every other circuit has media/circuits/ followed by
    // its name.
    return hasOwnMedia() ? "media/circuits/" + name : GENERAL_MEDIA;
}

bool CircuitDescription::hasOwnMedia() const
{
    return name != TRACK3;
}

std::string CircuitDescription::mediaGroup() const
{
    // Each circuit gets its own group: a circuit named Lake gets 'Circuit/Lake'.
    return "Circuit/" + name;
}
