/*
 * Decodes a sound file with libsndfile while reading its bytes through caller-supplied open, read,
 * seek and close callbacks. open wires libsndfile's virtual I/O to the static vio functions with
 * the decoder as their user pointer; they keep a logical read position and serve bytes from one
 * cached, block-aligned block that loadBlock fetches through the callbacks. A failed open deletes
 * the half-built decoder, whose destructor closes whatever had been opened.
 */
#include "audio/sounddecoder.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <cstdio>

// A non-positive align falls back to 2048-byte blocks; filePosition -1 means the handle's offset
// is unknown, which forces a seek before the next read.
SoundDecoder::SoundDecoder(const SoundFileCallbacks& callbacks, int align)
    : channels(0), rate(0), frames(0),
      files(callbacks), handle(nullptr), userData(nullptr), opened(false),
      size(0), position(0), filePosition(-1),
      block(static_cast<size_t>(align > 0 ? align : 2048)), blockStart(0), blockLength(0), file(nullptr)
{
}

SoundResult SoundDecoder::open(const SoundFileCallbacks& files, int blockAlign, const void* name,
                               SoundDecoder** decoder)
{
    assert(decoder);
    *decoder = nullptr;
    // All four callbacks are required, checked before anything is allocated.
    if (!files.open || !files.read || !files.seek || !files.close)
        return SOUND_ERR_UNINITIALIZED;

    SoundDecoder* d = new SoundDecoder(files, blockAlign);
    unsigned int fileSize = 0;
    SoundResult result = files.open(name, &fileSize, &d->handle, &d->userData);
    if (result != SOUND_OK)
    {
        delete d;
        return result;
    }
    // From here on the destructor closes the handle, so each later failure needs only delete.
    d->opened      = true;
    d->size        = fileSize;
    d->filePosition = 0;

    SF_VIRTUAL_IO io = { &SoundDecoder::vioLength, &SoundDecoder::vioSeek, &SoundDecoder::vioRead,
                         &SoundDecoder::vioWrite, &SoundDecoder::vioTell };
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    d->file = sf_open_virtual(&io, SFM_READ, &info, d);
    if (!d->file)
    {
        // A file cut short inside its header is a truncation; anything else
        // is a format the decoder does not know.
        result = (d->size < 44) ? SOUND_ERR_FILE_EOF : SOUND_ERR_FORMAT;
        delete d;
        return result;
    }
    // Only mono or stereo at a positive rate up to MAX_RATE is accepted, the two layouts the
    // channel's 16-bit OpenAL formats cover.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.samplerate > MAX_RATE)
    {
        delete d;
        return SOUND_ERR_FORMAT;
    }
    d->channels = info.channels;
    d->rate     = info.samplerate;
    d->frames   = info.frames;
    *decoder = d;
    return SOUND_OK;
}

SoundDecoder::~SoundDecoder()
{
    if (file)
        sf_close(file);
    if (opened)
        files.close(handle, userData);
}

long long SoundDecoder::read(short* out, long long frameCount)
{
    // Returns the number of frames read, 0 at the end of the file.
    return sf_readf_short(file, out, frameCount);
}

bool SoundDecoder::rewind()
{
    // true only when libsndfile could seek back to frame 0.
    return sf_seek(file, 0, SEEK_SET) == 0;
}

// Brings the block that starts at blockOffset into memory: one seek (only when
// the handle is elsewhere) and one read of blockAlign bytes.
bool SoundDecoder::loadBlock(sf_count_t blockOffset)
{
    if (filePosition != blockOffset)
    {
        if (files.seek(handle, static_cast<unsigned int>(blockOffset), userData) != SOUND_OK)
        {
            // An unknown offset forces a seek on the next load.
            filePosition = -1;
            return false;
        }
        filePosition = blockOffset;
    }
    unsigned int got = 0;
    SoundResult result = files.read(handle, block.data(), static_cast<unsigned int>(block.size()), &got, userData);
    // An end-of-file result is a short final block, not an error.
    if (result != SOUND_OK && result != SOUND_ERR_FILE_EOF)
    {
        filePosition = -1;
        return false;
    }
    blockStart    = blockOffset;
    blockLength   = got;
    filePosition += got;
    // false for an empty block, which stops vioRead.
    return got > 0;
}

sf_count_t SoundDecoder::vioLength(void* self)
{
    return static_cast<SoundDecoder*>(self)->size;
}

sf_count_t SoundDecoder::vioSeek(sf_count_t offset, int whence, void* self)
{
    SoundDecoder* d = static_cast<SoundDecoder*>(self);
    sf_count_t target = offset;
    // SEEK_SET keeps offset as given; for example size 1000 with SEEK_END and -10 gives 990, and
    // positions past the end are clamped to size.
    if (whence == SEEK_CUR)      target = d->position + offset;
    else if (whence == SEEK_END) target = d->size + offset;
    if (target < 0)
        return -1;
    d->position = std::min(target, d->size);
    return d->position;
}

sf_count_t SoundDecoder::vioRead(void* buffer, sf_count_t count, void* self)
{
    SoundDecoder* d = static_cast<SoundDecoder*>(self);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    sf_count_t done = 0;
    const sf_count_t align = static_cast<sf_count_t>(d->block.size());
    while (done < count && d->position < d->size)
    {
        // Example with 2048-byte blocks: position 5000 loads the block at 4096 and copies from
        // byte 904 of it; a request that crosses the block's end goes round again to load the next
        // block.
        if (d->position < d->blockStart || d->position >= d->blockStart + d->blockLength)
        {
            if (!d->loadBlock(d->position - d->position % align))
                break;
            if (d->position >= d->blockStart + d->blockLength)
                break;   // the file is shorter than it said
        }
        sf_count_t inBlock = d->blockStart + d->blockLength - d->position;
        sf_count_t n = std::min(inBlock, count - done);
        std::memcpy(out + done, d->block.data() + (d->position - d->blockStart), static_cast<size_t>(n));
        done        += n;
        d->position += n;
    }
    // A short count tells libsndfile that the file ended or a read failed.
    return done;
}

sf_count_t SoundDecoder::vioWrite(const void*, sf_count_t, void*)
{
    return 0;   // read-only
}

sf_count_t SoundDecoder::vioTell(void* self)
{
    return static_cast<SoundDecoder*>(self)->position;
}
