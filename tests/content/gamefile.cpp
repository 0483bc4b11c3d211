#include "gamefile.h"

#include <fstream>
#include <sstream>

// Ogre's PNG codec frees stb_image's malloc'd buffers with delete[]: a
// mismatch inside the engine's own plugin that AddressSanitizer builds would
// otherwise abort on. Only read by sanitizer builds.
extern "C" const char* __asan_default_options()
{
    return "alloc_dealloc_mismatch=0";
}

std::string readGameFile(const std::string& relative)
{
    std::ifstream in(std::string(RAVELIN_GAME_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
