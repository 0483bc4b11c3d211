// Fuzzes the sound layer's decoding of FLAC files through its file callbacks.
#include "soundfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::decodeSound(data, size);
}
