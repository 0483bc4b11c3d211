// ScratchDir: a private folder under /tmp for the files one test, fixture or
// harness writes; removed with everything in it by the destructor.
#pragma once

#include <string>

class ScratchDir
{
public:
    // A new folder "/tmp/<prefix>XXXXXX".
    explicit ScratchDir(const std::string& prefix = "ravelin_");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return folder; }
    // Writes `bytes` to the file `name` in the folder (replacing it) and
    // returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string write(const std::string& name, const void* data, size_t size) const;

private:
    std::string folder;   // absolute path, without a trailing slash
};
