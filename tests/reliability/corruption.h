// Helpers of the corrupt-file tables: the usual kinds of damage. The rows
// write their files into a ScratchDir and read what the game logs through a
// LogCapture (both in tests/support).
#pragma once

#include <random>
#include <string>

#include "logcapture.h"
#include "scratchdir.h"

namespace reliability
{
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
}
