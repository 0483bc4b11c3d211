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

    void PlaySound(int soundIndex, Ogre::SceneNode* soundNode, int* channelIndex);
    void StopSound(int* channelIndex);
    void StopAllSounds();

    int           FindSound(const Ogre::String& fileName, int soundType);
    SoundChannel* GetSoundChannel(int channelIndex);
    void          Set3DMinMaxDistance(int channelIndex, Ogre::Real minDistance, Ogre::Real maxDistance);
    Ogre::Real    GetSoundLength(int soundIndex);     // seconds

    void FrameStarted(Ogre::SceneNode* listenerNode, Ogre::Real timeElapsed);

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
        void Clear();
    };

private:
    bool ValidSoundIndex(int soundIndex, const char* caller) const;
    bool ValidChannelIndex(int channelIndex, const char* caller) const;

    int                            nextSoundInstanceIndex;  // index handed out last; 0 = none yet
    SoundSystem*                   system;                  // owned; null until Initialize
    Ogre::Vector3                  prevListenerPosition;    // listener's world position at the last frame
    std::vector<SoundInstance*>*   soundInstanceVector;     // owned with its records; starts with 100, grows by 20
    ChannelInstance                channelArray[MAX_SOUND_CHANNELS]; // indexed by channel index
};

// The manager registers itself in its own constructor: the base class would
// cast the half-built object to SoundManager, which is undefined behaviour.
template<> Ogre::Singleton<SoundManager>::Singleton();
