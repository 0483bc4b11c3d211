#include "sceneenvironment.h"

#include <gtest/gtest.h>

#include "headlessengine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace scenetest
{

const char* const kGroup = "SceneTest";

namespace
{

struct LogCapture : Ogre::LogListener
{
    std::vector<std::string> lines;
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override
    {
        lines.push_back(message);
    }
};

class SceneEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        logManager.reset(new Ogre::LogManager());
        Ogre::Log* log = logManager->createLog("scene_tests.log", true, false, true);
        log->addListener(&capture);
        engine.reset(new HeadlessEngine());

        char pattern[] = "/tmp/ravelin-scene-XXXXXX";
        folder = mkdtemp(pattern);
        Ogre::ResourceGroupManager::getSingleton().createResourceGroup(kGroup);
        HeadlessEngine::exportBoxMesh(folder + "/box.mesh");
        reindex();
    }

    void TearDown() override
    {
        engine.reset();
        logManager.reset();
        std::filesystem::remove_all(folder);
    }

    void reindex()
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.removeResourceLocation(folder, kGroup);
        groups.addResourceLocation(folder, "FileSystem", kGroup);
    }

    LogCapture                                         capture;
    std::unique_ptr<Ogre::LogManager>                  logManager;
    std::unique_ptr<HeadlessEngine>                    engine;
    std::string                                        folder;
};

SceneEnvironment* environment =
    static_cast<SceneEnvironment*>(::testing::AddGlobalTestEnvironment(new SceneEnvironment));

} // namespace

void writeFile(const std::string& name, const std::string& text)
{
    std::ofstream(environment->folder + "/" + name, std::ios::binary) << text;
    environment->reindex();
}

std::string sceneFile(const std::string& body, const std::string& sceneAttributes)
{
    return "<scene " + sceneAttributes + ">" + body + "</scene>";
}

const std::vector<std::string>& logLines() { return environment->capture.lines; }

void clearLog() { environment->capture.lines.clear(); }

int countLog(const std::string& line, bool prefix)
{
    int n = 0;
    for (const std::string& l : environment->capture.lines)
        if (prefix ? l.compare(0, line.size(), line) == 0 : l == line)
            ++n;
    return n;
}

std::vector<std::string> linesOf(const std::string& speaker)
{
    std::vector<std::string> out;
    for (const std::string& l : environment->capture.lines)
        if (l.compare(0, speaker.size(), speaker) == 0)
            out.push_back(l);
    return out;
}

Ogre::Root* root() { return environment->engine->getRoot(); }

} // namespace scenetest
