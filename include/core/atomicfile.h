// AtomicFile: replaces a file's whole content so that a reader (or the next
// run, after a crash or a full disc mid-write) sees either the old file or
// the new one, never a part of one. The text goes to "<path>.tmp" in the same
// folder, which is then renamed over <path>.
#pragma once

#include <string>

class AtomicFile
{
public:
    // "" when `path` now holds `text`; otherwise why not ("could not write
    // <path>.tmp" or "could not replace <path> with <path>.tmp", with the
    // system's reason), the temporary file removed and <path> left as it was.
    static std::string write(const std::string& path, const std::string& text);
};
