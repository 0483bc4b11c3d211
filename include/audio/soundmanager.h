// ============================================================================
//  SoundManager — the game's audio service
//
//  Loads sounds through Ogre's resource group "General" (never from disk
//  paths), hands out small sound indices, plays them on free channels,
//  keeps channels positioned at the scene nodes they follow and moves the
//  listener with a node once per frame.
//
//  Sound index 0 means "no sound" and channel index -1 "no channel"; both are
//  accepted everywhere and do nothing. Records are never freed or reused while
//  the manager lives, so a sound index stays valid until it is destroyed.
//
//  Owned by the game manager (one per engine pass). Owns the sound system,
//  every sound record and the channel table. Followed scene nodes are not
//  owned: whoever plays a sound at a node stops it before the node goes.
// ============================================================================
#pragma once
#include <OgreSingleton.h>
#include <OgreString.h>
#include <OgreVector.h>
#include <OgreDataStream.h>
#include <OgreArchive.h>
#include <vector>

#include "audio/soundsystem.h"
#include "audio/soundchannel.h"
#include "audio/soundsample.h"

namespace Ogre { class SceneNode; }

// Sound types: how a sound is created (see SoundManager::CreateSound).
const int SOUND_TYPE_INVALID       = 0;
const int SOUND_TYPE_3D            = 1;   // positioned sample
const int SOUND_TYPE_3D_LOOPED     = 2;   // positioned sample that loops
const int SOUND_TYPE_STREAM        = 3;   // stream, library defaults (2D, once)
const int SOUND_TYPE_STREAM_LOOPED = 4;   // 2D stream that loops

const int MAX_SOUND_CHANNELS = 200;       // channels of the sound system; channel indices 0..199

// Sound groups: each channel plays in one, and each group has the player's
// volume for it (the options screen's effects, engines and ambience).
const int SOUND_GROUP_EFFECTS  = 0;      // shots, explosions, anything not named below
const int SOUND_GROUP_ENGINES  = 1;      // the cars' engine loops
const int SOUND_GROUP_AMBIENCE = 2;      // the track's background
const int SOUND_GROUP_COUNT    = 3;

class SoundManager : public Ogre::Singleton<SoundManager>
{
public:
    SoundManager();
    virtual ~SoundManager();

    static SoundManager& getSingleton();
    static SoundManager* getSingletonPtr();

    void Initialize();

    int CreateSound(const Ogre::String& fileName);          // SOUND_TYPE_3D
    int CreateStream(const Ogre::String& fileName);         // SOUND_TYPE_STREAM
    int CreateLoopedSound(const Ogre::String& fileName);    // SOUND_TYPE_3D_LOOPED
    int CreateLoopedStream(const Ogre::String& fileName);   // SOUND_TYPE_STREAM_LOOPED
    int CreateSound(const Ogre::String& fileName, int soundType);

    // Plays in `group` (SOUND_GROUP_*), at the sound's own volume 1 times the group's.
    void PlaySound(int soundIndex, Ogre::SceneNode* soundNode, int* channelIndex,
                   int group = SOUND_GROUP_EFFECTS);
    void StopSound(int* channelIndex);
    void StopAllSounds();

    int           FindSound(const Ogre::String& fileName, int soundType);
    SoundChannel* GetSoundChannel(int channelIndex);
    void          Set3DMinMaxDistance(int channelIndex, Ogre::Real minDistance, Ogre::Real maxDistance);
    Ogre::Real    GetSoundLength(int soundIndex);     // seconds

    void FrameStarted(Ogre::SceneNode* listenerNode, Ogre::Real timeElapsed);

    // Volumes, linear gains 0..1 (1 = as recorded), heard at once on every
    // playing channel. A channel's gain is its own volume times its group's;
    // the master volume scales the whole mix.
    void       SetChannelVolume(int channelIndex, Ogre::Real volume);   // the sound's own level, >= 0
    void       SetGroupVolume(int group, Ogre::Real volume);
    Ogre::Real GetGroupVolume(int group) const;
    void       SetMasterVolume(Ogre::Real volume);
    Ogre::Real GetMasterVolume() const { return masterVolume; }

    void IncrementNextSoundInstanceIndex();

    // One loaded sound. The sound system's open callback gets the record's
    // address as the "file name" and reads fileName from fileArchive.
    struct SoundInstance
    {
        Ogre::String        fileName;      // the name the sound was created with
        Ogre::Archive*      fileArchive;   // archive of "General" holding the file; not owned
        Ogre::DataStreamPtr stream;        // the open stream the sound system reads; null when closed
        int                 soundType;     // SOUND_TYPE_*; 0 when cleared
        SoundSample*        sound;         // owned by the sound system; null when cleared
        void Clear();
    };

    // One channel: the node it follows, for 3D position and velocity.
    struct ChannelInstance
    {
        Ogre::SceneNode* sceneNode;        // not owned; null when the channel follows nothing
        Ogre::Vector3    prevPosition;     // the node's world position at the last frame, scene units
        int              group;            // SOUND_GROUP_* it plays in
        Ogre::Real       ownVolume;        // its own level, before the group's volume
        void Clear();
    };

private:
    bool ValidSoundIndex(int soundIndex, const char* caller) const;
    bool ValidChannelIndex(int channelIndex, const char* caller) const;
    void ApplyVolume(int channelIndex);   // sets the channel's gain from its record and group

    int                            nextSoundInstanceIndex;  // index handed out last; 0 = none yet
    SoundSystem*                   system;                  // owned; null until Initialize
    Ogre::Vector3                  prevListenerPosition;    // listener's world position at the last frame
    std::vector<SoundInstance*>*   soundInstanceVector;     // owned with its records; starts with 100, grows by 20
    ChannelInstance                channelArray[MAX_SOUND_CHANNELS]; // indexed by channel index
    Ogre::Real                     groupVolume[SOUND_GROUP_COUNT];   // the player's volume of each group, 0..1
    Ogre::Real                     masterVolume;            // the player's volume of the whole mix, 0..1
};

// The manager registers itself in its own constructor: the base class would
// cast the half-built object to SoundManager, which is undefined behaviour.
template<> Ogre::Singleton<SoundManager>::Singleton();
