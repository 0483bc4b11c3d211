/*
 * Each method forwards a state-stack change or a shutdown request to the GameManager singleton,
 * which must exist before any of them is called.
 */
#include "core/gamestate.h"

#include "core/gamemanager.h"

void GameState::changeState(GameState* state)
{
    GameManager::getSingletonPtr()->changeState(state);
}

void GameState::pushState(GameState* state)
{
    GameManager::getSingletonPtr()->pushState(state);
}

void GameState::popState()
{
    GameManager::getSingletonPtr()->popState();
}

void GameState::requestShutdown()
{
    GameManager::getSingletonPtr()->requestShutdown();
}
