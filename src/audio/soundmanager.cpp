/*
 * Loads sounds into numbered records and plays them on channels that follow scene nodes, over a
 * SoundSystem that reads files through Ogre archives. Initialize creates the system once and
 * installs the file callbacks. Those callbacks take the address of a SoundInstance record as the
 * file name, so each one reads only that record's Ogre stream. CreateSound finds the file's
 * archive, takes the next record index and asks the system for a sample. PlaySound puts that
 * sample on a free channel and stores the node, group and volume in channelArray. FrameStarted
 * must run every frame after Initialize: it moves the listener and every node-bound channel, and
 * lets the system refill streams.
 */
#include "audio/soundmanager.h"

#include "audio/soundmode.h"
#include "core/log.h"
#include "core/names.h"

#include <algorithm>

#include <OgreException.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>

// The single instance pointer behind getSingleton; the SoundManager constructor asserts it is null
// and then sets it.
template<> SoundManager* Ogre::Singleton<SoundManager>::msSingleton = nullptr;

// Replaces the base constructor with one that does nothing, so SoundManager's own constructor is
// what asserts and sets msSingleton.
template<> Ogre::Singleton<SoundManager>::Singleton()
{
}

namespace
{
    // Index 0 is never handed out, so 99 sounds fit before the vector first grows.
    const int          INITIAL_SOUND_RECORDS = 100;   // records made at construction
    const int          SOUND_RECORD_GROWTH   = 20;    // records added when they run out
    // Passed to setFileSystem; the system would also choose 2048 if it were given 0.
    const int          FILE_BLOCK_ALIGN      = 2048;  // bytes per read of the sound system
    // The race plays its engine at a few hundredths of full volume; the
    // whole mix is raised so that a race is heard at a sensible level, and
    // the sound files are levelled for it (tools/soundgen).
    const float        MIX_VOLUME            = 4.5f;   // +13 dB


    Ogre::String resultText(SoundResult result)
    {
        return soundResultText(result);
    }

    // ---------------------------------------------------------------- file callbacks
    // The "name" the manager gives the sound system is the address of the
    // sound's record; every callback touches only that record's stream.

    SoundResult openCallback(const void* name, unsigned int* fileSize, void** handle, void** userData)
    {
        // The system hands back exactly the pointer CreateSound gave it. Const is cast away
        // because the opened stream is stored in the record.
        SoundManager::SoundInstance* record =
            const_cast<SoundManager::SoundInstance*>(static_cast<const SoundManager::SoundInstance*>(name));
        *fileSize = 0;
        // A cleared record has no archive, so it reports not found instead of opening anything.
        if (!record || !record->fileArchive)
            return SOUND_ERR_FILE_NOTFOUND;
        *handle   = record;
        *userData = nullptr;
        // Archive::open may throw; the exception is caught here so only a result code goes back
        // into the sound system.
        try
        {
            // The stream is kept in the record rather than behind the handle, so read and seek
            // reach it through the record pointer.
            record->stream = record->fileArchive->open(record->fileName, true);
        }
        catch (const Ogre::Exception& e)
        {
            Log::line("SoundManager could not open '" + record->fileName + "': " + e.getDescription());
            record->stream.reset();
        }
        if (!record->stream)
            return SOUND_ERR_FILE_NOTFOUND;
        *fileSize = static_cast<unsigned int>(record->stream->size());
        return SOUND_OK;
    }

    SoundResult closeCallback(void* handle, void* userData)
    {
        // The stream is not closed here; it lives until the record is cleared or a later open
        // replaces it.
        return SOUND_OK;   // the stream stays with its record
    }

    SoundResult readCallback(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead,
                             void* userData)
    {
        SoundManager::SoundInstance* record = static_cast<SoundManager::SoundInstance*>(handle);
        *bytesRead = 0;
        if (record && record->stream)
            *bytesRead = static_cast<unsigned int>(record->stream->read(buffer, sizeBytes));
        // Zero bytes is reported as end of file, which is also what a record without a stream
        // gives.
        return *bytesRead == 0 ? SOUND_ERR_FILE_EOF : SOUND_OK;
    }

    SoundResult seekCallback(void* handle, unsigned int position, void* userData)
    {
        SoundManager::SoundInstance* record = static_cast<SoundManager::SoundInstance*>(handle);
        // Seek failures are not checked, and the result is always SOUND_OK.
        if (record && record->stream)
            record->stream->seek(position);
        return SOUND_OK;
    }
}

// ==================================================================== records

void SoundManager::SoundInstance::Clear()
{
    // Sets soundType to invalid so FindSound no longer matches this record, and drops the stream.
    fileName.clear();
    fileArchive = nullptr;
    stream.reset();
    soundType = SOUND_TYPE_INVALID;
    sound     = nullptr;
}

void SoundManager::ChannelInstance::Clear()
{
    // With no node, FrameStarted skips this channel; the group and own volume go back to effects
    // and full.
    sceneNode    = nullptr;
    prevPosition = Ogre::Vector3::ZERO;
    group        = SOUND_GROUP_EFFECTS;
    ownVolume    = 1.0f;
}

// ==================================================================== life

SoundManager::SoundManager()
    : nextSoundInstanceIndex(0), system(nullptr), prevListenerPosition(Ogre::Vector3::ZERO),
      soundInstanceVector(new std::vector<SoundInstance*>(INITIAL_SOUND_RECORDS)), masterVolume(1.0f)
{
    // Every group starts at full volume; the master is applied separately through the system.
    for (Ogre::Real& volume : groupVolume)
        volume = 1.0f;
    OgreAssert(!msSingleton, "There can be only one SoundManager");
    msSingleton = this;
    // Records are allocated one by one so that their addresses, which the system keeps as file
    // names, survive when the vector of pointers is regrown.
    for (SoundInstance*& record : *soundInstanceVector)
    {
        record = new SoundInstance();
        record->Clear();
    }
    for (ChannelInstance& channel : channelArray)
        channel.Clear();
}

SoundManager::~SoundManager()
{
    // The system goes first: it frees the samples, and a stream's decoder
    // still reads through its record while it closes.
    if (system)
        system->release();
    system = nullptr;
    // Records are freed only after the system has been released, because the system's decoders
    // read through them.
    for (SoundInstance* record : *soundInstanceVector)
    {
        record->Clear();
        delete record;
    }
    delete soundInstanceVector;
}

SoundManager& SoundManager::getSingleton()
{
    // Only checked in builds where assert is active; otherwise a missing manager is dereferenced.
    assert(msSingleton);
    return *msSingleton;
}

SoundManager* SoundManager::getSingletonPtr()
{
    return msSingleton;
}

void SoundManager::Initialize()
{
    // Every race initialises again. The first system is kept, so every sound
    // index handed out before stays playable.
    if (system)
    {
        Log::line("SoundManager Initialized");
        return;
    }

    // Each step runs only if the one before it returned SOUND_OK, so result ends up holding the
    // first failure.
    SoundSystem* created = nullptr;
    SoundResult result = SoundSystem::create(&created);
    if (result == SOUND_OK)
    {
        // One system channel for each entry of channelArray; no flags and no driver data.
        result = created->init(MAX_SOUND_CHANNELS, 0, nullptr);
        if (result == SOUND_OK)
        {
            // Doppler scale 1, one scene unit per metre, rolloff 0.5.
            created->set3DSettings(1.0f, 1.0f, 0.5f);
            // With the default masterVolume of 1 the system gets 4.5; a masterVolume set earlier
            // with SetMasterVolume is honoured here.
            created->setMasterVolume(MIX_VOLUME * masterVolume);
            const SoundFileCallbacks callbacks = { openCallback, closeCallback, readCallback, seekCallback };
            // The callbacks must be in place before any createSound, because loading opens files
            // only through them.
            result = created->setFileSystem(callbacks, FILE_BLOCK_ALIGN);
        }
        // A system that was created but failed a later step is released, so a half-made one is
        // never kept.
        if (result != SOUND_OK)
            created->release();
    }
    // Throws and leaves system null, so a later Initialize tries again from scratch.
    if (result != SOUND_OK)
        OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR,
                    "FMOD error! (" + Ogre::StringConverter::toString(static_cast<int>(result)) + "): " +
                        resultText(result),
                    "SoundManager::Initialize");
    system = created;
    Log::line("SoundManager Initialized");
}

// ==================================================================== loading

int SoundManager::CreateSound(const Ogre::String& fileName)
{
    return CreateSound(fileName, SOUND_TYPE_3D);
}

int SoundManager::CreateStream(const Ogre::String& fileName)
{
    return CreateSound(fileName, SOUND_TYPE_STREAM);
}

int SoundManager::CreateLoopedSound(const Ogre::String& fileName)
{
    return CreateSound(fileName, SOUND_TYPE_3D_LOOPED);
}

int SoundManager::CreateLoopedStream(const Ogre::String& fileName)
{
    return CreateSound(fileName, SOUND_TYPE_STREAM_LOOPED);
}

// Returns a record index of 1 or more, or 0 on any failure; 0 is what PlaySound and GetSoundLength
// treat as no sound.
int SoundManager::CreateSound(const Ogre::String& fileName, int soundType)
{
    // Both name and type must match, so the same file loaded as a sound and as a stream gets two
    // records.
    int found = FindSound(fileName, soundType);
    if (found != 0)
        return found;

    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // A missing group throws, whereas a missing file only logs and returns 0.
    if (!groups.resourceGroupExists(Names::SOUND_GROUP))
        OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "Cannot locate a resource group called 'General'",
                    "ResourceGroupManager::openResource");

    Ogre::Archive* archive = nullptr;
    {
        // The group manager's mutex is held while its location list is walked.
        OGRE_LOCK_MUTEX(groups.OGRE_AUTO_MUTEX_NAME);
        // The first location, in list order, whose archive holds the file wins.
        if (groups.resourceExists(Names::SOUND_GROUP, fileName))
            for (const Ogre::ResourceGroupManager::ResourceLocation& location :
                 groups.getResourceLocationList(Names::SOUND_GROUP))
                if (location.archive->exists(fileName))
                {
                    archive = location.archive;
                    break;
                }
    }
    if (!archive)
    {
        Log::line("SoundManager::CreateSound could not find sound '" + fileName + "'");
        return 0;
    }

    // The index is taken before loading, so a failed load still uses one up.
    IncrementNextSoundInstanceIndex();
    SoundInstance* record = (*soundInstanceVector)[static_cast<size_t>(nextSoundInstanceIndex)];
    record->fileName    = fileName;
    record->fileArchive = archive;
    record->soundType   = soundType;

    SoundSample* sound = nullptr;
    SoundResult result = SOUND_OK;
    if (!system)
        result = SOUND_ERR_UNINITIALIZED;
    else switch (soundType)
    {
    case SOUND_TYPE_3D:
        // One-shot samples are decoded whole and positioned in 3D.
        result = system->createSound(record, SOUND_MODE_3D | SOUND_MODE_HARDWARE, &sound);
        break;
    case SOUND_TYPE_3D_LOOPED:
        result = system->createSound(record, SOUND_MODE_3D | SOUND_MODE_HARDWARE | SOUND_MODE_LOOP_NORMAL, &sound);
        break;
    case SOUND_TYPE_STREAM:
        // Streams are decoded while they play; the looped stream is 2D.
        result = system->createStream(record, SOUND_MODE_DEFAULT, &sound);
        break;
    case SOUND_TYPE_STREAM_LOOPED:
        result = system->createStream(record, SOUND_MODE_2D | SOUND_MODE_HARDWARE | SOUND_MODE_LOOP_NORMAL, &sound);
        break;
    default:
        Log::line("SoundManager::CreateSound could not load sound '" + fileName + "' (invalid soundType)");
        record->Clear();   // index used up, but never found again as if it had loaded
        return 0;
    }
    if (result != SOUND_OK)
    {
        Log::line("SoundManager::CreateSound could not load sound '" + fileName + "'  FMOD Error:" +
                  resultText(result));
        // The index stays used up; clearing the record makes a later request
        // for the same name try again instead of getting a sound that is not there.
        record->Clear();
        return 0;
    }
    record->sound = sound;
    return nextSoundInstanceIndex;
}

int SoundManager::FindSound(const Ogre::String& fileName, int soundType)
{
    const std::vector<SoundInstance*>& records = *soundInstanceVector;
    // A linear search from index 0 that returns the first match; 0 means not found, the same value
    // CreateSound returns on failure.
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i]->soundType == soundType && records[i]->fileName == fileName)
            return static_cast<int>(i);
    return 0;
}

void SoundManager::IncrementNextSoundInstanceIndex()
{
    // Pre-increment, so the first sound gets index 1.
    ++nextSoundInstanceIndex;
    if (nextSoundInstanceIndex < static_cast<int>(soundInstanceVector->size()))
        return;

    // Example: with 100 slots, index 100 triggers growth to 120. The 100 old pointers are copied
    // and 20 new records are made, so existing records never move.
    const size_t newLength = soundInstanceVector->size() + SOUND_RECORD_GROWTH;
    std::vector<SoundInstance*>* grown = new std::vector<SoundInstance*>(newLength, nullptr);
    Log::line("SoundManager::IncrementNextSoundInstanceIndex increasing size of soundInstanceVector to " +
              Ogre::StringConverter::toString(newLength));
    for (size_t i = 0; i < newLength; ++i)
    {
        if (i < soundInstanceVector->size())
        {
            (*grown)[i] = (*soundInstanceVector)[i];
        }
        else
        {
            (*grown)[i] = new SoundInstance();
            (*grown)[i]->Clear();
        }
    }
    // Only the old vector is deleted; the records it pointed to now belong to grown.
    delete soundInstanceVector;
    soundInstanceVector = grown;
}

// ==================================================================== playing

bool SoundManager::ValidSoundIndex(int soundIndex, const char* caller) const
{
    // Valid indices run from 1 to size-1. PlaySound has already returned on 0, so only other bad
    // values are logged here.
    if (soundIndex >= 1 && soundIndex < static_cast<int>(soundInstanceVector->size()))
        return true;
    Log::line(Ogre::String("SoundManager::") + caller + " ignoring invalid sound index " +
              Ogre::StringConverter::toString(soundIndex));
    return false;
}

bool SoundManager::ValidChannelIndex(int channelIndex, const char* caller) const
{
    // Channel indices run from 0 to MAX_SOUND_CHANNELS-1, matching channelArray and the channels
    // created in Initialize.
    if (channelIndex >= 0 && channelIndex < MAX_SOUND_CHANNELS)
        return true;
    Log::line(Ogre::String("SoundManager::") + caller + " ignoring invalid channel index " +
              Ogre::StringConverter::toString(channelIndex));
    return false;
}

// channelIndex is read and written: on entry it is the caller's current channel or -1, and on exit
// it is the channel now used or -1 on failure.
void SoundManager::PlaySound(int soundIndex, Ogre::SceneNode* soundNode, int* channelIndex, int group)
{
    if (soundIndex == 0)
        return;
    int current = channelIndex ? *channelIndex : -1;
    if (!ValidSoundIndex(soundIndex, "PlaySound"))
        return;
    // An out-of-range channel is treated as having none, so a fresh channel is taken.
    if (current != -1 && !ValidChannelIndex(current, "PlaySound"))
        current = -1;

    // Already playing at the same node on the caller's channel: leave it be.
    if (current != -1 && channelArray[current].sceneNode && system)
    {
        SoundChannel* channel = nullptr;
        bool playing = false;
        // The node must match as well; a different node, or a finished sound, goes on to take a
        // free channel, which need not be the caller's one.
        if (system->getChannel(current, &channel) == SOUND_OK && channel->isPlaying(&playing) == SOUND_OK &&
            playing && channelArray[current].sceneNode == soundNode)
            return;
    }

    SoundChannel* channel = nullptr;
    // The channel starts paused, so its position and volume are set before anything is heard.
    SoundResult result = system ? system->playSound(SoundSystem::CHANNEL_FREE,
                                                    (*soundInstanceVector)[static_cast<size_t>(soundIndex)]->sound,
                                                    true, &channel)
                                : SOUND_ERR_UNINITIALIZED;
    if (result != SOUND_OK)
    {
        Log::line("SoundManager::PlaySound could not play sound  FMOD Error:" + resultText(result));
        // On failure the caller's index is reset, so later StopSound or SetChannelVolume calls on
        // it do nothing.
        if (channelIndex)
            *channelIndex = -1;
        return;
    }

    int index = -1;
    channel->getIndex(&index);
    ChannelInstance& record = channelArray[index];
    record.sceneNode = soundNode;
    if (soundNode)
    {
        // Seeding prevPosition makes the first FrameStarted velocity come from real movement, not
        // a jump from the origin.
        record.prevPosition = soundNode->_getDerivedPosition();
        channel->set3DAttributes(&record.prevPosition, nullptr);
    }
    // Out-of-range groups fall back to effects.
    record.group = (group >= 0 && group < SOUND_GROUP_COUNT) ? group : SOUND_GROUP_EFFECTS;
    // Each play starts at full own volume, so a volume set for the channel's previous sound does
    // not carry over.
    record.ownVolume = 1.0f;
    ApplyVolume(index);
    channel->setPaused(false);
    if (channelIndex)
        *channelIndex = index;
}

SoundChannel* SoundManager::GetSoundChannel(int channelIndex)
{
    // -1 returns null without logging; other invalid indices are logged first.
    if (channelIndex == -1 || !ValidChannelIndex(channelIndex, "GetSoundChannel") || !system)
        return nullptr;
    SoundChannel* channel = nullptr;
    system->getChannel(channelIndex, &channel);
    return channel;
}

void SoundManager::Set3DMinMaxDistance(int channelIndex, Ogre::Real minDistance, Ogre::Real maxDistance)
{
    if (SoundChannel* channel = GetSoundChannel(channelIndex))
        channel->set3DMinMaxDistance(minDistance, maxDistance);
}

void SoundManager::StopSound(int* channelIndex)
{
    if (!channelIndex || *channelIndex == -1)
        return;
    if (!ValidChannelIndex(*channelIndex, "StopSound"))
        return;
    if (SoundChannel* channel = GetSoundChannel(*channelIndex))
        channel->stop();
    // Clearing the record stops FrameStarted from moving the channel; the caller's index is then
    // reset to -1.
    channelArray[*channelIndex].Clear();
    *channelIndex = -1;
}

void SoundManager::StopAllSounds()
{
    for (int i = 0; i < MAX_SOUND_CHANNELS; ++i)
    {
        SoundChannel* channel = nullptr;
        if (system && system->getChannel(i, &channel) == SOUND_OK)
            channel->stop();
        // Every record is cleared, even when the system is missing or getChannel fails.
        channelArray[i].Clear();
    }
}

// ==================================================================== volumes

void SoundManager::ApplyVolume(int channelIndex)
{
    // channelIndex must already be in range, because channelArray is indexed before
    // GetSoundChannel checks it. Example: own 0.5 with group 0.8 gives 0.4, before the master gain
    // on the listener.
    const ChannelInstance& record = channelArray[channelIndex];
    if (SoundChannel* channel = GetSoundChannel(channelIndex))
        channel->setVolume(record.ownVolume * groupVolume[record.group]);
}

void SoundManager::SetChannelVolume(int channelIndex, Ogre::Real volume)
{
    if (channelIndex == -1 || !ValidChannelIndex(channelIndex, "SetChannelVolume"))
        return;
    // Negative values are raised to 0; there is no upper limit, so a channel can be louder than
    // its group alone.
    channelArray[channelIndex].ownVolume = std::max(0.0f, volume);
    ApplyVolume(channelIndex);
}

void SoundManager::SetGroupVolume(int group, Ogre::Real volume)
{
    if (group < 0 || group >= SOUND_GROUP_COUNT)
    {
        Log::line("SoundManager::SetGroupVolume: no sound group " + Ogre::StringConverter::toString(group));
        return;
    }
    // Clamped to 0 through 1, then pushed to each channel in the group so the change is heard at
    // once.
    groupVolume[group] = std::clamp(volume, 0.0f, 1.0f);
    for (int i = 0; i < MAX_SOUND_CHANNELS; ++i)
        if (channelArray[i].group == group)
            ApplyVolume(i);
}

Ogre::Real SoundManager::GetGroupVolume(int group) const
{
    // An unknown group reads as silent.
    return (group >= 0 && group < SOUND_GROUP_COUNT) ? groupVolume[group] : 0.0f;
}

void SoundManager::SetMasterVolume(Ogre::Real volume)
{
    // Kept even before Initialize, which applies it. Example: 0.5 gives the system 4.5 × 0.5 =
    // 2.25.
    masterVolume = std::clamp(volume, 0.0f, 1.0f);
    if (system)
        system->setMasterVolume(MIX_VOLUME * masterVolume);
}

Ogre::Real SoundManager::GetSoundLength(int soundIndex)
{
    if (soundIndex == 0)
        return 0;
    if (soundIndex < 0 || soundIndex >= static_cast<int>(soundInstanceVector->size()) ||
        !(*soundInstanceVector)[static_cast<size_t>(soundIndex)]->sound)
    {
        Log::line("SoundManager::GetSoundLength could not find soundInstance");
        return 0;
    }
    unsigned int lengthMs = 0;
    // The sample reports milliseconds; 2500 becomes 2.5 seconds.
    SoundResult result = (*soundInstanceVector)[static_cast<size_t>(soundIndex)]->sound->getLength(&lengthMs);
    if (result != SOUND_OK)
    {
        Log::line("SoundManager::GetSoundLength could not get length  FMOD Error:" + resultText(result));
        return 0;
    }
    return static_cast<Ogre::Real>(lengthMs) / 1000.0f;
}

// ==================================================================== per frame

void SoundManager::FrameStarted(Ogre::SceneNode* listenerNode, Ogre::Real timeElapsed)
{
    if (!system)
        return;   // nothing plays before Initialize

    if (listenerNode)
    {
        const Ogre::Vector3     position    = listenerNode->_getDerivedPosition();
        const Ogre::Quaternion& orientation = listenerNode->_getDerivedOrientation();
        // Example: moving 2 units in 0.1 s gives 20 units per second. Zero elapsed time gives zero
        // velocity rather than a division by zero.
        const Ogre::Vector3 velocity = timeElapsed > 0 ? (position - prevListenerPosition) / timeElapsed
                                                       : Ogre::Vector3::ZERO;
        // The node's z and y axes are passed to the system as the forward and up vectors.
        const Ogre::Vector3 forward = orientation.zAxis().normalisedCopy();
        const Ogre::Vector3 up      = orientation.yAxis().normalisedCopy();
        system->set3DListenerAttributes(0, &position, &velocity, &forward, &up);
        prevListenerPosition = position;
    }
    // Refills the streaming channels once per frame.
    system->update();

    for (int i = 0; i < MAX_SOUND_CHANNELS; ++i)
    {
        ChannelInstance& record = channelArray[i];
        // Channels with no node, whether cleared or 2D, keep whatever position they have.
        if (!record.sceneNode)
            continue;
        SoundChannel* channel = nullptr;
        if (system->getChannel(i, &channel) != SOUND_OK)
            continue;
        const Ogre::Vector3 position = record.sceneNode->_getDerivedPosition();
        // The same velocity rule as the listener, using the position stored for this channel last
        // frame.
        const Ogre::Vector3 velocity = timeElapsed > 0 ? (position - record.prevPosition) / timeElapsed
                                                       : Ogre::Vector3::ZERO;
        channel->set3DAttributes(&position, &velocity);
        record.prevPosition = position;
    }
}
