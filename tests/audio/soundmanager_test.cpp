// The sound manager's bookkeeping: indices, lookups, channels, following
// nodes, and what happens with bad files and bad indices.
#include "audiotest.h"

#include <AL/al.h>
#include <sndfile.h>

#include <functional>
#include <fstream>

using audiotest::AudioTest;

namespace
{
    // CreateSound resolves these names in the General resource group. The first test pins their
    // lengths at about 2.2 s and 2.0 s.
    const Ogre::String EXPLOSION = "explosion.wav";
    const Ogre::String ENGINE    = "engine_loop2.wav";
}

// Records are keyed by name plus type. A repeated name and type returns the existing index, and
// CreateSound's default type matches SOUND_TYPE_3D, since both give 1. Index 0 means no sound,
// both as a FindSound miss and as an argument to GetSoundLength.
TEST_F(AudioTest, IndicesStartAtOneAndOneRecordServesEachNameAndType)
{
    sound->Initialize();
    EXPECT_EQ(sound->CreateSound(EXPLOSION), 1);
    EXPECT_EQ(sound->CreateSound(EXPLOSION), 1);
    EXPECT_EQ(sound->CreateSound(EXPLOSION, SOUND_TYPE_3D), 1);
    EXPECT_EQ(sound->CreateStream(EXPLOSION), 2);          // another type, another record
    EXPECT_EQ(sound->CreateLoopedSound(ENGINE), 3);        // nothing was used up by the repeats

    EXPECT_EQ(sound->FindSound(EXPLOSION, SOUND_TYPE_3D), 1);
    EXPECT_EQ(sound->FindSound(EXPLOSION, SOUND_TYPE_STREAM), 2);
    EXPECT_EQ(sound->FindSound(ENGINE, SOUND_TYPE_3D_LOOPED), 3);
    // ENGINE exists only as a looped record, so asking for it as plain 3D misses and returns 0.
    EXPECT_EQ(sound->FindSound(ENGINE, SOUND_TYPE_3D), 0);
    EXPECT_EQ(sound->FindSound("nothing.wav", SOUND_TYPE_3D), 0);

    // Lengths come back in seconds, compared within 0.01.
    EXPECT_NEAR(sound->GetSoundLength(1), 2.2f, 0.01f);
    EXPECT_NEAR(sound->GetSoundLength(3), 2.0f, 0.01f);
    EXPECT_EQ(sound->GetSoundLength(0), 0.0f);
}

// 101 tones of 0.01 s at 440 Hz are written to a temporary directory and added to General, so each
// name gets its own record in order. Indices 1 to 99 fit without growth. Index 100 grows the
// vector once to 120, which leaves room for 101 through 119 with no second growth.
TEST_F(AudioTest, RecordsGrowByTwentyAtTheHundredthSound)
{
    const std::string dir = audiotest::makeTempDir();
    for (int i = 1; i <= 101; ++i)
        audiotest::writeTone(dir + "/tone" + std::to_string(i) + ".wav", 0.01, 440, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    addToGroup(dir, "General");
    sound->Initialize();

    for (int i = 1; i <= 99; ++i)
        ASSERT_EQ(sound->CreateSound("tone" + std::to_string(i) + ".wav"), i);
    EXPECT_EQ(countLog("increasing size"), 0);

    EXPECT_EQ(sound->CreateSound("tone100.wav"), 100);
    // The growth log line names the new size of 120 and appears exactly once.
    EXPECT_EQ(countLog("SoundManager::IncrementNextSoundInstanceIndex increasing size of soundInstanceVector to 120"), 1);
    EXPECT_EQ(sound->CreateSound("tone101.wav"), 101);
    EXPECT_EQ(countLog("increasing size"), 1);

    // Every record survived the move into the longer vector.
    EXPECT_EQ(sound->FindSound("tone1.wav", SOUND_TYPE_3D), 1);
    EXPECT_EQ(sound->FindSound("tone100.wav", SOUND_TYPE_3D), 100);
    int channel = -1;
    // Playing record 100 after the move must still hand back a channel, not leave -1.
    sound->PlaySound(100, nullptr, &channel);
    EXPECT_NE(channel, -1);
}

// horn.wav sits only in the Car group, so CreateSound reports it as not found, logs one line and
// returns 0.
TEST_F(AudioTest, AFileOnlyInAnotherGroupIsNotFound)
{
    const std::string dir = audiotest::makeTempDir();
    audiotest::writeTone(dir + "/horn.wav", 0.1, 440, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    addToGroup(dir, "Car");
    sound->Initialize();

    EXPECT_EQ(sound->CreateSound("horn.wav"), 0);
    EXPECT_EQ(countLog("SoundManager::CreateSound could not find sound 'horn.wav'"), 1);
    // The miss used up no index.
    EXPECT_EQ(sound->CreateSound(EXPLOSION), 1);
}

// Three kinds of unreadable file are tried: plain text under a .wav name, a zero-length .flac and
// a WAV cut to its first 30 bytes. Each must return 0 with exactly one SoundManager log line, the
// load failure, and stay unfindable.
TEST_F(AudioTest, UnreadableFilesGiveIndexZeroAndOneLogLine)
{
    const std::string dir = audiotest::makeTempDir();
    std::ofstream(dir + "/garbage.wav") << "this is not a sound file, just some text long enough to be read";
    std::ofstream(dir + "/empty.flac");
    {
        // A real WAV header cut off before its data.
        std::ifstream whole("media/general/explosion.wav", std::ios::binary);
        std::vector<char> bytes(30);
        whole.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // gcount() is what was actually read, so a source shorter than 30 bytes yields a shorter
        // file rather than trailing zeros.
        std::ofstream(dir + "/truncated.wav", std::ios::binary).write(bytes.data(), whole.gcount());
    }
    addToGroup(dir, "General");
    sound->Initialize();

    for (const char* name : { "garbage.wav", "empty.flac", "truncated.wav" })
    {
        SCOPED_TRACE(name);
        clearLog();
        EXPECT_EQ(sound->CreateSound(name), 0);
        EXPECT_EQ(countLog("SoundManager::CreateSound could not load sound '" + std::string(name) + "'  FMOD Error:"), 1);
        EXPECT_EQ(countLog("SoundManager::"), 1);
        // Asking again fails again: a failed load never turns into an index.
        EXPECT_EQ(sound->CreateSound(name), 0);
        EXPECT_EQ(sound->FindSound(name, SOUND_TYPE_3D), 0);
    }
    // Failed loads use up their index, and the manager carries on.
    EXPECT_EQ(sound->CreateSound(EXPLOSION), 7);
}

// With General destroyed, CreateSound does not return 0: the Ogre exception from looking up the
// group reaches the caller.
TEST_F(AudioTest, AMissingGeneralGroupThrows)
{
    sound->Initialize();
    Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup("General");
    EXPECT_THROW(sound->CreateSound(EXPLOSION), Ogre::ItemIdentityException);
}

// A sound played at a node takes the node's position, with volume 1. Playing the same sound at the
// same node again gives back the same channel, and a different node gets a new one. Without a
// node, every play gets a new channel.
TEST_F(AudioTest, PlayingFollowsTheNodeAndReplayingAtTheSameNodeKeepsTheChannel)
{
    sound->Initialize();
    const int engine = sound->CreateLoopedSound(ENGINE);
    Ogre::SceneNode* car   = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(10, 0, 0));
    Ogre::SceneNode* other = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(-10, 0, 0));

    int channel = -1;
    sound->PlaySound(engine, car, &channel);
    ASSERT_NE(channel, -1);
    SoundChannel* playing = sound->GetSoundChannel(channel);
    ASSERT_NE(playing, nullptr);
    bool isPlaying = false;
    playing->isPlaying(&isPlaying);
    EXPECT_TRUE(isPlaying);
    Ogre::Vector3 position;
    float volume = 0;
    playing->get3DAttributes(&position, nullptr);
    playing->getVolume(&volume);
    EXPECT_EQ(position, Ogre::Vector3(10, 0, 0));
    EXPECT_EQ(volume, 1.0f);

    const int first = channel;
    sound->PlaySound(engine, car, &channel);
    EXPECT_EQ(channel, first);

    sound->PlaySound(engine, other, &channel);
    EXPECT_NE(channel, first);
    EXPECT_NE(channel, -1);

    int unplaced = -1;
    sound->PlaySound(engine, nullptr, &unplaced);
    ASSERT_NE(unplaced, -1);
    const int again = unplaced;
    sound->PlaySound(engine, nullptr, &unplaced);   // nothing followed, so a new channel each time
    EXPECT_NE(unplaced, again);

    sound->PlaySound(0, car, &channel);             // index 0: nothing happens
    // The ignored call leaves the caller's channel variable as it was instead of resetting it to
    // -1.
    EXPECT_NE(channel, -1);
    sound->PlaySound(engine, car, nullptr);         // no channel variable: plays all the same
}

// Each FrameStarted copies a followed node's derived position onto its channel. It sets velocity
// to the move since the last frame divided by the elapsed milliseconds. The listener's OpenAL
// position and velocity are set from its node the same way.
TEST_F(AudioTest, FrameStartedMovesFollowedChannelsAndTheListener)
{
    sound->Initialize();
    const int engine = sound->CreateLoopedSound(ENGINE);
    Ogre::SceneNode* car      = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 0));
    Ogre::SceneNode* listener = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 0));
    int followed = -1, unplaced = -1;
    sound->PlaySound(engine, car, &followed);
    sound->PlaySound(engine, nullptr, &unplaced);
    ASSERT_NE(followed, -1);
    ASSERT_NE(unplaced, -1);

    struct Step { Ogre::Real elapsed; Ogre::Vector3 move; Ogre::Vector3 velocity; };
    // For example, 5 units over 50 ms is 0.1 per ms, and -4 over 20 ms is -0.2. Car and listener
    // move together, so both expect the same velocity, and elapsed 0 must give zero.
    const Step steps[] = {
        { 0.0f,   Ogre::Vector3(5, 0, 0),  Ogre::Vector3::ZERO },          // no time: no velocity, not infinity
        { 50.0f,  Ogre::Vector3(5, 0, 0),  Ogre::Vector3(0.1f, 0, 0) },    // units per millisecond
        { 20.0f,  Ogre::Vector3(0, 0, -4), Ogre::Vector3(0, 0, -0.2f) },
        { 16.0f,  Ogre::Vector3::ZERO,     Ogre::Vector3::ZERO },
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.elapsed);
        car->translate(step.move);
        listener->translate(step.move);
        sound->FrameStarted(listener, step.elapsed);

        Ogre::Vector3 position, velocity;
        sound->GetSoundChannel(followed)->get3DAttributes(&position, &velocity);
        EXPECT_EQ(position, car->_getDerivedPosition());
        EXPECT_TRUE(velocity.positionEquals(step.velocity, 1e-5f)) << velocity;

        // The listener velocity starts at ones so that a failed read cannot match the zero
        // velocity the first and last steps expect.
        ALfloat lv[3] = { 1, 1, 1 }, lp[3] = { 0, 0, 0 };
        alGetListenerfv(AL_VELOCITY, lv);
        alGetListenerfv(AL_POSITION, lp);
        EXPECT_TRUE(Ogre::Vector3(lv).positionEquals(step.velocity, 1e-5f));
        EXPECT_TRUE(Ogre::Vector3(lp).positionEquals(listener->_getDerivedPosition(), 1e-5f));

        sound->GetSoundChannel(unplaced)->get3DAttributes(&position, nullptr);
        EXPECT_EQ(position, Ogre::Vector3::ZERO);   // nobody follows a sound played without a node
    }

    // The listener faces along its node's Z axis.
    listener->yaw(Ogre::Degree(90));
    // Yawing 90 degrees turns the node's Z axis to +X. OpenAL reports orientation as six floats,
    // the facing vector then the up vector.
    sound->FrameStarted(listener, 16);
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_TRUE(Ogre::Vector3(orientation).positionEquals(Ogre::Vector3::UNIT_X, 1e-5f));
    EXPECT_TRUE(Ogre::Vector3(orientation + 3).positionEquals(Ogre::Vector3::UNIT_Y, 1e-5f));
}

// StopSound on a -1 variable does nothing, and GetSoundChannel(-1) gives null. Stopping a real
// channel halts it and writes -1 back, but the channel object can still be fetched by its old
// number.
TEST_F(AudioTest, StoppingClearsTheChannelAndMinusOneIsLeftAlone)
{
    sound->Initialize();
    const int engine = sound->CreateLoopedSound(ENGINE);
    Ogre::SceneNode* car = scene->getRootSceneNode()->createChildSceneNode();

    int none = -1;
    sound->StopSound(&none);
    EXPECT_EQ(none, -1);
    EXPECT_EQ(sound->GetSoundChannel(-1), nullptr);

    int channel = -1;
    sound->PlaySound(engine, car, &channel);
    ASSERT_NE(channel, -1);
    SoundChannel* playing = sound->GetSoundChannel(channel);
    const int stopped = channel;
    sound->StopSound(&channel);
    EXPECT_EQ(channel, -1);
    bool isPlaying = true;
    playing->isPlaying(&isPlaying);
    EXPECT_FALSE(isPlaying);

    // A stopped channel is no longer followed: moving the node leaves it be.
    car->setPosition(50, 0, 0);
    sound->FrameStarted(scene->getRootSceneNode(), 16);
    Ogre::Vector3 position;
    sound->GetSoundChannel(stopped)->get3DAttributes(&position, nullptr);
    EXPECT_NE(position, Ogre::Vector3(50, 0, 0));

    int a = -1, b = -1;
    sound->PlaySound(engine, car, &a);
    sound->PlaySound(engine, nullptr, &b);
    sound->StopAllSounds();
    for (int c : { a, b })
    {
        sound->GetSoundChannel(c)->isPlaying(&isPlaying);
        EXPECT_FALSE(isPlaying);
    }
}

// Each call below logs exactly one SoundManager line. With a valid sound index, a channel variable
// holding 4000 still lets the sound play, as the check after the loop shows.
TEST_F(AudioTest, OutOfRangeIndicesAreIgnoredWithALogLine)
{
    sound->Initialize();
    const int explosion = sound->CreateSound(EXPLOSION);
    clearLog();

    struct Case { const char* what; std::function<void()> call; };
    int channel = 7;
    // Index 50 was never created and is treated like one past the end: length 0 and one log line.
    const Case cases[] = {
        { "PlaySound past the records", [&] { sound->PlaySound(120, nullptr, &channel); } },
        { "PlaySound negative",         [&] { sound->PlaySound(-3, nullptr, &channel); } },
        { "PlaySound bad channel",      [&] { channel = 4000; sound->PlaySound(explosion, nullptr, &channel); } },
        { "StopSound",                  [&] { channel = 200; sound->StopSound(&channel); } },
        { "GetSoundChannel",            [&] { EXPECT_EQ(sound->GetSoundChannel(200), nullptr); } },
        { "GetSoundChannel negative",   [&] { EXPECT_EQ(sound->GetSoundChannel(-2), nullptr); } },
        { "Set3DMinMaxDistance",        [&] { sound->Set3DMinMaxDistance(999, 1, 100); } },
        { "GetSoundLength",             [&] { EXPECT_EQ(sound->GetSoundLength(500), 0.0f); } },
        { "GetSoundLength unused",      [&] { EXPECT_EQ(sound->GetSoundLength(50), 0.0f); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearLog();
        c.call();
        EXPECT_EQ(countLog("SoundManager::"), 1);
    }
    // A caller's bad channel variable is replaced when the sound plays.
    EXPECT_NE(channel, 4000);
}

TEST_F(AudioTest, InitializingAgainKeepsEverySoundPlayable)
{
    // A second Initialize after a sound has played logs again but keeps the records: the same name
    // gets the same index and plays on a fresh channel.
    sound->Initialize();
    const int explosion = sound->CreateSound(EXPLOSION);
    int channel = -1;
    sound->PlaySound(explosion, nullptr, &channel);
    sound->StopAllSounds();

    sound->Initialize();                         // what every race start does
    EXPECT_EQ(countLog("SoundManager Initialized"), 2);
    EXPECT_EQ(sound->CreateSound(EXPLOSION), explosion);
    channel = -1;
    sound->PlaySound(explosion, nullptr, &channel);
    ASSERT_NE(channel, -1);
    bool isPlaying = false;
    sound->GetSoundChannel(channel)->isPlaying(&isPlaying);
    EXPECT_TRUE(isPlaying);
}
