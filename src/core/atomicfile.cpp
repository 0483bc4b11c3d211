/*
 * Replaces a file by writing to a ".tmp" sibling and renaming it over the target; it returns an
 * empty string on success, or a message with the system's reason, after removing the temporary.
 */
#include "core/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

std::string AtomicFile::write(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // errno is read straight after opening, since the later write and close may change it.
        const int openError = out ? 0 : errno;
        out << text;
        out.close();
        if (!out)
        {
            const std::string reason = std::strerror(openError ? openError : errno);
            std::remove(temporary.c_str());
            return "could not write " + temporary + " (" + reason + ")";
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return "could not replace " + path + " with " + temporary + " (" + reason + ")";
    }
    return std::string();
}
