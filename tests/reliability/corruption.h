// Helpers of the corrupt-file tables: scratch files, the usual kinds of
// damage, and a listener that collects what the game logs while a row runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <OgreLog.h>
#include <OgreLogManager.h>

namespace reliability
{
    // A scratch directory removed with everything in it by the destructor.
    struct ScratchDir
    {
        std::string path;
        ScratchDir()
        {
            char name[] = "/tmp/ravelin_reliabilityXXXXXX";
            path = mkdtemp(name);
        }
        ~ScratchDir() { std::system(("rm -rf '" + path + "'").c_str()); }
        std::string write(const std::string& file, const std::string& bytes) const
        {
            std::string full = path + "/" + file;
            std::ofstream(full, std::ios::binary) << bytes;
            return full;
        }
    };

    // Reproducible binary garbage.
    inline std::string garbage(size_t bytes, unsigned seed = 7)
    {
        std::mt19937 random(seed);
        std::string out(bytes, '\0');
        for (char& c : out)
            c = static_cast<char>(random() & 0xff);
        return out;
    }

    // 10,000 levels of XML nesting inside a root element.
    inline std::string deepXml(const std::string& root, const std::string& element, int depth = 10000)
    {
        std::string out = "<" + root + ">";
        for (int i = 0; i < depth; ++i)
            out += "<" + element + ">";
        for (int i = 0; i < depth; ++i)
            out += "</" + element + ">";
        return out + "</" + root + ">";
    }

    // Collects the lines of the default log while it lives. Creates the log
    // manager when no engine root has made one, and deletes it again.
    class LogCapture : public Ogre::LogListener
    {
    public:
        LogCapture()
        {
            if (!Ogre::LogManager::getSingletonPtr())
            {
                ownLogs = new Ogre::LogManager();
                ownLogs->createLog("reliability.log", true, false, true);
            }
            Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this);
        }
        ~LogCapture() override
        {
            Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this);
            delete ownLogs;
        }
        void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                           bool&) override
        {
            lines.push_back(message);
        }
        // Lines that start with the speaker prefix.
        int count(const std::string& prefix) const
        {
            int n = 0;
            for (const std::string& line : lines)
                n += line.compare(0, prefix.size(), prefix) == 0;
            return n;
        }
        // Lines that hold the text anywhere.
        int containing(const std::string& text) const
        {
            int n = 0;
            for (const std::string& line : lines)
                n += line.find(text) != std::string::npos;
            return n;
        }
        std::string all() const
        {
            std::string out;
            for (const std::string& line : lines)
                out += line + "\n";
            return out;
        }

        std::vector<std::string> lines;   // every line logged while capturing

    private:
        Ogre::LogManager* ownLogs = nullptr;   // made here when no root had one
    };
}
