// EngineSound: how a car's engine loop follows the car. Louder with speed
// (the race's volume law) and higher with speed (from 0.8 times the
// recorded pitch standing to twice it at top speed), on the channel that
// plays the loop at the car's chassis. Owns nothing: the race owns the
// channels, the sound manager the sounds.
#pragma once

class SoundManager;

class EngineSound
{
public:
    static constexpr float IDLE_VOLUME      = 0.00125f;         // volume standing
    static constexpr float VOLUME_PER_SPEED = 0.0675f / 25.0f;  // more per unit per second
    static constexpr float PITCH_AT_REST    = 0.8f;             // times the recorded pitch
    static constexpr float PITCH_AT_TOP     = 2.0f;
    static constexpr float TOP_SPEED        = 27.0f;            // units per second where the pitch tops out

    static float volumeFor(float speed);   // speed: |linear velocity| of the chassis
    static float pitchFor(float speed);    // rises linearly, held at PITCH_AT_TOP beyond TOP_SPEED

    // Sets the channel's own volume (the player's engine volume scales it)
    // and its pitch for the speed; nothing without a channel (-1).
    static void apply(SoundManager* sounds, int channelIndex, float speed);
};
