// ============================================================================
//  SoundDecoder — one open sound file, decoded with libsndfile
//
//  Reads the file only through the system's file callbacks, in whole blocks
//  of the system's block alignment (a seek inside the current block costs no
//  call). Decodes WAV and FLAC to 16-bit frames. Owned by whoever opened it:
//  a sample while it is being created, a stream for its whole life. Closing
//  it (the destructor) calls the close callback once.
// ============================================================================
#pragma once
#include "audio/soundresult.h"
#include "audio/soundfilecallbacks.h"
#include <sndfile.h>
#include <vector>

class SoundDecoder
{
public:
    // Highest sample rate accepted (frames per second). A stream buffer holds
    // a quarter of a second, so a header claiming gigahertz would ask for
    // gigabytes; no sound we play comes near this.
    static const int MAX_RATE = 384000;

    static SoundResult open(const SoundFileCallbacks& files, int blockAlign, const void* name, SoundDecoder** decoder);
    ~SoundDecoder();

    long long read(short* frames, long long frameCount);   // interleaved frames decoded; 0 at the end
    bool      rewind();                                    // back to the first frame

    int       channels;      // interleaved channels per frame
    int       rate;          // frames per second
    long long frames;        // frames in the file

private:
    SoundDecoder(const SoundFileCallbacks& files, int blockAlign);
    bool loadBlock(sf_count_t blockStart);

    static sf_count_t vioLength(void* self);
    static sf_count_t vioSeek(sf_count_t offset, int whence, void* self);
    static sf_count_t vioRead(void* buffer, sf_count_t count, void* self);
    static sf_count_t vioWrite(const void* buffer, sf_count_t count, void* self);
    static sf_count_t vioTell(void* self);

    SoundFileCallbacks         files;        // copied from the system
    void*                      handle;       // from the open callback
    void*                      userData;     // from the open callback
    bool                       opened;       // open succeeded: close is owed
    sf_count_t                 size;         // file size in bytes
    sf_count_t                 position;     // decoder's read position in bytes
    sf_count_t                 filePosition; // where the callbacks' handle stands; -1 unknown
    std::vector<unsigned char> block;        // the current block, blockAlign bytes at most
    sf_count_t                 blockStart;   // file offset of block[0]
    sf_count_t                 blockLength;  // valid bytes in block
    SNDFILE*                   file;         // libsndfile handle; null until opened
};
