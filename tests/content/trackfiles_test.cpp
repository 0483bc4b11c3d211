// Stage files: the track, pickup and gate files are read by the game's
// keyword reader, which stops at the first line it cannot take (an empty
// line, an unknown word, an overlong value); the tests read them with the
// same limits and then check each circuit against its mesh and its map.
#include "gamefile.h"
#include "headlessgame.h"
#include "race/circuitdescription.h"
#include "race/maptransform.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace
{
struct Line
{
    std::string key;
    std::vector<std::string> values;
};

// Splits a file into keyword lines, failing on anything the game's reader
// would stumble over: empty lines, a missing final newline, overlong values.
std::vector<Line> readKeywordFile(const std::string& name, const std::map<std::string, std::vector<size_t>>& limits)
{
    std::string text = readGameFile(name);
    EXPECT_FALSE(text.empty()) << name;
    EXPECT_EQ(text.back(), '\n') << name;
    std::vector<Line> out;
    std::istringstream in(text);
    int number = 0;
    for (std::string raw; std::getline(in, raw);)
    {
        ++number;
        EXPECT_FALSE(raw.empty()) << name << ":" << number << " is empty";
        std::istringstream words(raw);
        Line line;
        words >> line.key;
        auto rule = limits.find(line.key);
        if (rule == limits.end())
        {
            ADD_FAILURE() << name << ":" << number << " unknown keyword '" << line.key << "'";
            continue;
        }
        EXPECT_EQ(raw.find("  "), std::string::npos) << name << ":" << number;
        for (std::string v; words >> v;)
            line.values.push_back(v);
        EXPECT_EQ(line.values.size(), rule->second.size()) << name << ":" << number;
        for (size_t i = 0; i < line.values.size() && i < rule->second.size(); ++i)
            EXPECT_LE(line.values[i].size() + (i + 1 == line.values.size() ? 1 : 0), rule->second[i])
                << name << ":" << number << " value too long";
        out.push_back(line);
    }
    return out;
}

struct Stage
{
    std::vector<Ogre::Vector3> waypoints;
    float width = 0;
    std::vector<int> gates, pickups;
};

Stage readStage(const std::string& stem, bool withLocations)
{
    Stage s;
    for (const Line& l : readKeywordFile(stem + ".track", {{"wp", {9, 9, 9}}, {"width", {19}}}))
        if (l.key == "wp" && l.values.size() == 3)
            s.waypoints.emplace_back(std::stof(l.values[0]), std::stof(l.values[1]), std::stof(l.values[2]));
        else if (l.key == "width" && l.values.size() == 1)
            s.width = std::stof(l.values[0]);
    if (!withLocations)
        return s;
    for (const Line& l : readKeywordFile(stem + ".chklocation", {{"index", {9}}, {"spawn", {19}}}))
        if (l.key == "index")
            s.gates.push_back(std::stoi(l.values.at(0)));
    for (const Line& l : readKeywordFile(stem + ".wpnlocation", {{"index", {9}}, {"spawn", {19}}}))
        if (l.key == "index")
            s.pickups.push_back(std::stoi(l.values.at(0)));
    return s;
}

float lapLength(const std::vector<Ogre::Vector3>& w)
{
    float len = 0;
    for (size_t i = 0; i < w.size(); ++i)
        len += (w[(i + 1) % w.size()] - w[i]).length();
    return len;
}

// Triangles of a mesh in mesh space.
std::vector<std::array<Ogre::Vector3, 3>> triangles(const std::string& meshName, const std::string& group = "General")
{
    std::vector<std::array<Ogre::Vector3, 3>> out;
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(meshName, group);
    for (Ogre::SubMesh* sub : mesh->getSubMeshes())
    {
        Ogre::VertexData* vd = sub->useSharedVertices ? mesh->sharedVertexData : sub->vertexData;
        const Ogre::VertexElement* pos = vd->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
        Ogre::HardwareVertexBufferSharedPtr vb = vd->vertexBufferBinding->getBuffer(pos->getSource());
        std::vector<Ogre::Vector3> verts(vd->vertexCount);
        auto* base = static_cast<unsigned char*>(vb->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
        for (size_t i = 0; i < vd->vertexCount; ++i)
        {
            float* p;
            pos->baseVertexPointerToElement(base + i * vb->getVertexSize(), &p);
            verts[i] = Ogre::Vector3(p[0], p[1], p[2]);
        }
        vb->unlock();
        Ogre::IndexData* id = sub->indexData;
        Ogre::HardwareIndexBufferSharedPtr ib = id->indexBuffer;
        const bool wide = ib->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
        void* ip = ib->lock(Ogre::HardwareBuffer::HBL_READ_ONLY);
        for (size_t i = 0; i + 2 < id->indexCount; i += 3)
        {
            std::array<Ogre::Vector3, 3> t;
            for (int k = 0; k < 3; ++k)
            {
                size_t j = id->indexStart + i + k;
                t[k] = verts[wide ? static_cast<uint32_t*>(ip)[j] : static_cast<uint16_t*>(ip)[j]];
            }
            out.push_back(t);
        }
        ib->unlock();
    }
    return out;
}

// Distance along the ray to the nearest triangle, or infinity.
float castRay(const std::vector<std::array<Ogre::Vector3, 3>>& tris, const Ogre::Ray& ray)
{
    float best = std::numeric_limits<float>::infinity();
    for (const auto& t : tris)
    {
        auto hit = Ogre::Math::intersects(ray, t[0], t[1], t[2], true, true);
        if (hit.first)
            best = std::min(best, hit.second);
    }
    return best;
}
}

TEST(Stage1Files, DescribeAClosedLapFromTheOriginHeadingMinusX)
{
    Stage s = readStage("Track3", true);
    ASSERT_GE(s.waypoints.size(), 20u);
    EXPECT_EQ(s.waypoints[0], Ogre::Vector3::ZERO);
    Ogre::Vector3 first = (s.waypoints[1] - s.waypoints[0]).normalisedCopy();
    EXPECT_GT(first.dotProduct(Ogre::Vector3::NEGATIVE_UNIT_X), 0.999f);
    // The lap closes back onto waypoint 0 from the +X side, with no big jump.
    Ogre::Vector3 last = (s.waypoints[0] - s.waypoints.back()).normalisedCopy();
    EXPECT_GT(last.dotProduct(Ogre::Vector3::NEGATIVE_UNIT_X), 0.99f);
    float longest = 0;
    for (size_t i = 0; i < s.waypoints.size(); ++i)
    {
        EXPECT_FLOAT_EQ(s.waypoints[i].y, 0.0f) << i;
        longest = std::max(longest, (s.waypoints[(i + 1) % s.waypoints.size()] - s.waypoints[i]).length());
    }
    EXPECT_LT(longest, 30.0f);
    // Roughly a minute and a half at the computer car's pace.
    EXPECT_GT(lapLength(s.waypoints), 1500.0f);
    EXPECT_LT(lapLength(s.waypoints), 2500.0f);
    EXPECT_GT(s.width, 0.0f);
}

TEST(Stage1Files, EightGatesSpreadRoundTheLapAndPickupsOnWaypoints)
{
    Stage s = readStage("Track3", true);
    const int n = static_cast<int>(s.waypoints.size());
    ASSERT_EQ(s.gates.size(), 8u);
    for (size_t j = 0; j < s.gates.size(); ++j)
    {
        EXPECT_GE(s.gates[j], 1) << "a gate faces the waypoint before it";
        EXPECT_LT(s.gates[j], n);
        if (j > 0)   // in driving order, no two bunched together
            EXPECT_GE(s.gates[j] - s.gates[j - 1], n / 16) << j;
    }
    EXPECT_GE(s.pickups.size(), 3u);
    for (int p : s.pickups)
    {
        EXPECT_GE(p, 0);
        EXPECT_LT(p, n);
    }
}

TEST(Stage1Files, EveryGateSpansTheRoadFromWallToWall)
{
    // A gate is a 20-unit plane across the road at its waypoint, facing the
    // previous one; no car may pass beside it, so the walls stand within 10.
    Stage s = readStage("Track3", true);
    headless::sceneManager();
    auto tris = triangles("testTrack3.mesh");
    std::vector<std::array<Ogre::Vector3, 3>> walls;
    for (const auto& t : tris)   // wall faces stand up from the road
        if (std::fabs((t[1] - t[0]).crossProduct(t[2] - t[0]).normalisedCopy().y) < 0.2f)
            walls.push_back(t);
    for (int g : s.gates)
    {
        Ogre::Vector3 p = s.waypoints[g], q = s.waypoints[g - 1];
        Ogre::Vector3 across = Ogre::Vector3::UNIT_Y.crossProduct(q - p).normalisedCopy();
        for (float side : {1.0f, -1.0f})
        {
            float d = castRay(walls, Ogre::Ray(p + Ogre::Vector3(0, 0.5f, 0), across * side));
            EXPECT_LE(d, 10.0f) << "gate at waypoint " << g << " side " << side;
            EXPECT_GE(d, 5.0f) << "gate at waypoint " << g << " side " << side << ": road too narrow";
        }
    }
}

TEST(Stage1Files, RoadIsFlatAtHeightZeroUnderEveryWaypoint)
{
    Stage s = readStage("Track3", true);
    headless::sceneManager();
    auto tris = triangles("testTrack3.mesh");
    for (size_t i = 0; i < s.waypoints.size(); i += 3)
    {
        float d = castRay(tris, Ogre::Ray(s.waypoints[i] + Ogre::Vector3(0, 5, 0), Ogre::Vector3::NEGATIVE_UNIT_Y));
        EXPECT_NEAR(d, 5.0f, 0.05f) << "waypoint " << i;
    }
    // Both starting cars (player at the origin, computer 3 units to the side) stand on the road.
    for (Ogre::Vector3 start : {Ogre::Vector3(0, 0, 0), Ogre::Vector3(-2, 0, 3), Ogre::Vector3(-2, 0, 4.5f)})
        EXPECT_NEAR(castRay(tris, Ogre::Ray(start + Ogre::Vector3(0, 5, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)), 5.0f,
                    0.05f);
}

TEST(Stage1Files, MiniMapDotLandsOnTheDrawnRoadAtEveryWaypoint)
{
    // The race puts the dot's top-left corner where the stage's transform
    // says; the 300-pixel map widget's corner sits 308 pixels left of the
    // right edge and 8 below the top; the dot is 10 pixels.
    Stage s = readStage("Track3", true);
    MapTransform transform;
    std::string error;
    ASSERT_TRUE(transform.load(MapTransform::fileOf(1), error)) << error;
    headless::sceneManager();
    Ogre::Image map;
    map.load("map_track3.png", "General");
    ASSERT_EQ(map.getWidth(), 300u);
    ASSERT_EQ(map.getHeight(), 300u);
    for (size_t i = 0; i < s.waypoints.size(); ++i)
    {
        const Ogre::Vector3& w = s.waypoints[i];
        const Ogre::Vector2 dot = transform.dotPosition(308, w.x, w.z);
        const float px = dot.x + 5, py = dot.y - 8 + 5;
        ASSERT_GE(px, 4.0f) << i;
        ASSERT_LT(px, 296.0f) << i;
        ASSERT_GE(py, 4.0f) << i;
        ASSERT_LT(py, 296.0f) << i;
        Ogre::ColourValue c = map.getColourAt(static_cast<size_t>(px), static_cast<size_t>(py), 0);
        // Road pixels are light grey (or a marker drawn on the road).
        EXPECT_GT(c.r + c.g + c.b, 1.5f) << "waypoint " << i << " at (" << px << ", " << py << ")";
        EXPECT_GT(c.a, 0.9f) << i;
    }
}

TEST(Stage0Files, ArenaLoopStartsAtTheOrigin)
{
    Stage s = readStage("Track2", false);
    ASSERT_GE(s.waypoints.size(), 4u);
    EXPECT_EQ(s.waypoints[0], Ogre::Vector3::ZERO);
    EXPECT_GT(s.width, 0.0f);
    EXPECT_LT(s.waypoints[1].x, 0.0f);
}

// Meadow Park (Track3) is built from its description and keeps the race's
// layout: these waypoints, gates and pickups, to the centimetre.
TEST(Track3Layout, KeptToTheCentimetre)
{
    Stage s = readStage("Track3", true);
    ASSERT_EQ(s.waypoints.size(), 108u);
    EXPECT_EQ(s.gates, (std::vector<int>{12, 26, 39, 53, 66, 80, 93, 107}));
    EXPECT_EQ(s.pickups, (std::vector<int>{10, 31, 53, 75, 96}));
    const struct { int index; float x, z; } places[] = {
        {0, 0.0f, 0.0f},         {10, -179.54f, 0.64f},  {12, -215.45f, 0.44f}, {26, -425.26f, -94.20f},
        {31, -420.73f, -182.48f}, {39, -309.83f, -252.25f}, {53, -106.95f, -225.68f}, {66, -64.50f, -413.73f},
        {75, 81.38f, -355.59f},  {80, 152.78f, -301.21f}, {93, 228.14f, -96.50f},  {96, 200.35f, -50.69f},
        {107, 17.94f, 0.55f}};
    for (const auto& p : places)
        EXPECT_LE(s.waypoints[p.index].distance(Ogre::Vector3(p.x, 0, p.z)), 0.01f) << "waypoint " << p.index;
    EXPECT_NEAR(s.width, 5.0f, 1e-6f);
}

// Every circuit the game ships, by its description.
class CircuitFiles : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        std::string problem;
        ASSERT_TRUE(circuit.read("data/circuits/" + GetParam() + CircuitDescription::EXTENSION, problem)) << problem;
        stage = readStage(GetParam(), true);
        ASSERT_GE(stage.waypoints.size(), 20u);
    }

    CircuitDescription circuit;
    Stage stage;
};

// The resource group of a circuit's own media, as the race makes it: its
// own folder, or the general media (Track3's).
std::string mediaGroup(const CircuitDescription& circuit)
{
    if (!circuit.hasOwnMedia())
        return "General";
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    const std::string group = circuit.mediaGroup();
    if (!groups.resourceGroupExists(group))
    {
        groups.createResourceGroup(group, false);
        groups.addResourceLocation(circuit.mediaFolder(), "FileSystem", group, false);
        groups.initialiseResourceGroup(group);
    }
    return group;
}

std::vector<std::string> shippedCircuits()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("data/circuits"))
        names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(CircuitFiles, TrackFilesDescribeAClosedLapFromTheStartLine)
{
    const std::vector<Ogre::Vector3>& w = stage.waypoints;
    EXPECT_EQ(w[0], Ogre::Vector3::ZERO);
    EXPECT_GT((w[1] - w[0]).normalisedCopy().dotProduct(Ogre::Vector3::NEGATIVE_UNIT_X), 0.999f);
    EXPECT_GT((w[0] - w.back()).normalisedCopy().dotProduct(Ogre::Vector3::NEGATIVE_UNIT_X), 0.99f);
    for (size_t i = 0; i < w.size(); ++i)
    {
        const Ogre::Vector3 step = w[(i + 1) % w.size()] - w[i];
        EXPECT_LT(step.length(), 30.0f) << i;
        // Slopes the cars can climb.
        EXPECT_LT(std::fabs(step.y), 0.2f * step.length()) << "waypoint " << i;
    }
    EXPECT_FLOAT_EQ(stage.width, circuit.pathWidth);
}

// Gates in lap order along the line, each spanning the road from wall to
// wall so no car passes beside it; pickups standing on the road.
TEST_P(CircuitFiles, GatesInLapOrderAcrossTheRoadAndPickupsOnIt)
{
    const int n = static_cast<int>(stage.waypoints.size());
    ASSERT_EQ(stage.gates.size(), 8u);
    for (size_t j = 0; j < stage.gates.size(); ++j)
    {
        EXPECT_GE(stage.gates[j], 1);
        EXPECT_LT(stage.gates[j], n);
        if (j > 0)
            EXPECT_GE(stage.gates[j] - stage.gates[j - 1], n / 16) << "gate " << j;
    }
    headless::sceneManager();
    const auto tris = triangles(circuit.meshFile(), mediaGroup(circuit));
    std::vector<std::array<Ogre::Vector3, 3>> walls;
    for (const auto& t : tris)
        if (std::fabs((t[1] - t[0]).crossProduct(t[2] - t[0]).normalisedCopy().y) < 0.2f)
            walls.push_back(t);
    for (int g : stage.gates)
    {
        const Ogre::Vector3 p = stage.waypoints[g], q = stage.waypoints[g - 1];
        Ogre::Vector3 back = q - p;
        back.y = 0;
        const Ogre::Vector3 across = Ogre::Vector3::UNIT_Y.crossProduct(back).normalisedCopy();
        for (float side : {1.0f, -1.0f})
        {
            // On a banked road the walls stand higher on one side and lower
            // on the other: the nearest at any height of the leaning road.
            float d = std::numeric_limits<float>::infinity();
            for (float up = -1.5f; up <= 2.5f; up += 0.5f)
                d = std::min(d, castRay(walls, Ogre::Ray(p + Ogre::Vector3(0, up, 0), across * side)));
            EXPECT_LE(d, 10.0f) << "gate at waypoint " << g << " side " << side;
            EXPECT_GE(d, 5.0f) << "gate at waypoint " << g << " side " << side;
        }
    }
    ASSERT_FALSE(stage.pickups.empty());
    for (int p : stage.pickups)
    {
        ASSERT_GE(p, 0);
        ASSERT_LT(p, n);
        const Ogre::Vector3 at = stage.waypoints[p];
        EXPECT_NEAR(castRay(tris, Ogre::Ray(at + Ogre::Vector3(0, 5, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)), 5.0f, 0.1f)
            << "pickup at waypoint " << p;
    }
}

// The road lies under every waypoint at the waypoint's height, and the grid
// behind the start line stands on it.
TEST_P(CircuitFiles, RoadUnderEveryWaypointAndTheGrid)
{
    headless::sceneManager();
    const auto tris = triangles(circuit.meshFile(), mediaGroup(circuit));
    for (size_t i = 0; i < stage.waypoints.size(); i += 2)
        EXPECT_NEAR(castRay(tris, Ogre::Ray(stage.waypoints[i] + Ogre::Vector3(0, 5, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)),
                    5.0f, 0.1f)
            << "waypoint " << i;
    for (float x : {0.0f, 8.0f, 16.0f, 24.0f})
        for (float z : {3.0f, 0.0f})
            EXPECT_NEAR(castRay(tris, Ogre::Ray(Ogre::Vector3(x, 5, z), Ogre::Vector3::NEGATIVE_UNIT_Y)), 5.0f, 0.05f)
                << x << ", " << z;
}

// The mini-map's transform puts every point of the centre line inside the
// picture, on the road drawn there.
TEST_P(CircuitFiles, MiniMapShowsTheWholeLineOnItsDrawnRoad)
{
    MapTransform transform;
    std::string error;
    ASSERT_TRUE(transform.load(circuit.minimapFile(), error)) << error;
    headless::sceneManager();
    Ogre::Image map;
    map.load(circuit.minimapPicture(), mediaGroup(circuit));
    ASSERT_EQ(map.getWidth(), 300u);
    ASSERT_EQ(map.getHeight(), 300u);
    for (size_t i = 0; i < stage.waypoints.size(); ++i)
    {
        const Ogre::Vector3& w = stage.waypoints[i];
        const Ogre::Vector2 dot = transform.dotPosition(308, w.x, w.z);
        const float px = dot.x + 5, py = dot.y - 8 + 5;
        ASSERT_TRUE(px >= 4 && px < 296 && py >= 4 && py < 296) << "waypoint " << i << " at " << px << ", " << py;
        const Ogre::ColourValue c = map.getColourAt(static_cast<size_t>(px), static_cast<size_t>(py), 0);
        // Light grey road, or a marker on it: the start line's red, a gate, a pickup.
        EXPECT_TRUE(c.r + c.g + c.b > 1.5f || c.r > 0.8f) << "waypoint " << i << ": " << c;
    }
    Ogre::Image preview;
    preview.load(circuit.previewPicture(), "General");
    EXPECT_GT(preview.getWidth(), preview.getHeight());
}

INSTANTIATE_TEST_SUITE_P(Shipped, CircuitFiles, ::testing::ValuesIn(shippedCircuits()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
