#include "menus/gamescreens.h"

#include "audio/soundmanager.h"
#include "core/gamemanager.h"
#include "menus/carselectstate.h"
#include "menus/loadstate.h"
#include "menus/mainmenustate.h"
#include "menus/optionsstate.h"
#include "menus/pausestate.h"
#include "menus/stageselectstate.h"
#include "racescreen/playstate.h"

GameState* GameScreens::install(GameManager& game)
{
    // Handed over in the order the manager deletes them: the race first,
    // while the menus that point at it still exist.
    PlayState* race = PlayState::getSingletonPtr();
    game.adoptState(race);
    game.adoptState(PauseState::getSingletonPtr());
    game.adoptState(LoadState::getSingletonPtr());
    game.adoptState(MainMenuState::getSingletonPtr());
    game.adoptState(CarSelectState::getSingletonPtr());
    game.adoptState(StageSelectState::getSingletonPtr());
    game.adoptState(OptionsState::getSingletonPtr());
    race->setPauseState(PauseState::getSingletonPtr());
    race->setRefusedState(CarSelectState::getSingletonPtr());

    // One sound manager a pass, made once the window and input exist and
    // gone before the engine is: the sound reads its files through the
    // engine's resource groups.
    game.setPassHooks(
        [] {
            (new SoundManager())->Initialize();
            OptionsState::applySound(Settings::current().sound);
        },
        [] { delete SoundManager::getSingletonPtr(); });
    return LoadState::getSingletonPtr();
}
