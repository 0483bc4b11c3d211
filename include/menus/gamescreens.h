// ============================================================================
// GameScreens: the one place that names every screen of the game. The game
// manager sits in the lowest layer and knows states only as GameState; the
// screens here, the race among them, are made once and handed to it, so no
// lower layer has to name a higher one. Also makes the sound of each engine
// pass, which the screens share.
// ============================================================================
#pragma once

class GameManager;
class GameState;

class GameScreens
{
public:
    // Makes the loading screen, the menus, car and stage selection, the race
    // and its pause menu; gives each to `game` to own; lets the race put its
    // pause menu up; sets the pass hooks that make and release the pass's
    // sound. Returns the first screen of every pass (the loading screen).
    // Safe to call again: the same screens come back.
    static GameState* install(GameManager& game);

private:
    GameScreens() = delete;
};
