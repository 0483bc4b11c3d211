/*
 * Keeps one PlayState, made on first request by getSingletonPtr, starting at stage 1 and holding
 * the chosen car name; destroying it clears the shared pointer.
 */
#include "race/playstate.h"

PlayState* PlayState::instance = nullptr;

PlayState::PlayState()
    : stage(1)
{
}

PlayState::~PlayState()
{
    if (instance == this)
        instance = nullptr;
}

PlayState* PlayState::getSingletonPtr()
{
    if (!instance)
        instance = new PlayState();
    return instance;
}

void PlayState::setCarName(std::string name)
{
    carName = name;
}

