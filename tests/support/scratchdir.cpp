/*
 * Makes a unique folder with mkdtemp, writes named files into it and deletes the whole tree when
 * the object is destroyed.
 */
#include "scratchdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

ScratchDir::ScratchDir(const std::string& prefix)
{
    const std::string pattern = "/tmp/" + prefix + "XXXXXX";
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, null-terminated
    // buffer rather than the const pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        throw std::runtime_error("[ScratchDir] cannot make " + pattern);
    folder = name.data();
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;   // a folder already gone is not a fault of the test
    std::filesystem::remove_all(folder, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& bytes) const
{
    return write(name, bytes.data(), bytes.size());
}

std::string ScratchDir::write(const std::string& name, const void* data, size_t size) const
{
    const std::string full = folder + "/" + name;
    std::ofstream(full, std::ios::binary | std::ios::trunc)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return full;
}
