/*
 * Builds the headless engine once for the whole test program through a GoogleTest global
 * environment and gives tests free functions to write scene files, read the captured log and reach
 * the root. The log capture is created before the engine so the engine logs into it, and torn down
 * after it. Files written later reach the resource group only through reindex.
 */
#include "sceneenvironment.h"

#include <gtest/gtest.h>

#include "core/headlessengine.h"
#include "logcapture.h"
#include "scratchdir.h"

#include <memory>

namespace scenetest
{

const char* const GROUP = "SceneTest";

namespace
{

class SceneEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        capture.reset(new LogCapture());   // owns the log manager the engine logs into
        engine.reset(new HeadlessEngine());
        folder.reset(new ScratchDir("ravelin-scene-"));
        Ogre::ResourceGroupManager::getSingleton().createResourceGroup(GROUP);
        // The box mesh is written before the first reindex, so the group sees it from the start.
        HeadlessEngine::exportBoxMesh(folder->path() + "/box.mesh");
        reindex();
    }

    void TearDown() override
    {
        engine.reset();
        capture.reset();
        folder.reset();
    }

    void reindex()
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        // Removing and re-adding the location makes the group rescan the folder, so files written
        // after the first indexing become visible.
        groups.removeResourceLocation(folder->path(), GROUP);
        groups.addResourceLocation(folder->path(), "FileSystem", GROUP);
    }

    std::unique_ptr<LogCapture>     capture;   // every line of the default log; made before the engine, released after it
    std::unique_ptr<HeadlessEngine> engine;    // root without a render system
    std::unique_ptr<ScratchDir>     folder;    // GROUP's files
};

SceneEnvironment* environment =
    static_cast<SceneEnvironment*>(::testing::AddGlobalTestEnvironment(new SceneEnvironment));

} // namespace

void writeFile(const std::string& name, const std::string& text)
{
    environment->folder->write(name, text);
    environment->reindex();
}

std::string sceneFile(const std::string& body, const std::string& sceneAttributes)
{
    // With no attributes the result still has a space, as in "<scene >" + body + "</scene>".
    return "<scene " + sceneAttributes + ">" + body + "</scene>";
}

const std::vector<std::string>& logLines() { return environment->capture->lines; }

void clearLog() { environment->capture->lines.clear(); }

int countLog(const std::string& line, bool prefix)
{
    return prefix ? environment->capture->count(line) : environment->capture->exactly(line);
}

std::vector<std::string> linesOf(const std::string& speaker)
{
    std::vector<std::string> out;
    // Matches only at the line's start; an empty speaker matches every captured line.
    for (const std::string& l : environment->capture->lines)
        if (l.compare(0, speaker.size(), speaker) == 0)
            out.push_back(l);
    return out;
}

Ogre::Root* root() { return environment->engine->getRoot(); }

} // namespace scenetest
