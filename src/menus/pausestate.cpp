#include "menus/pausestate.h"

PauseState* PauseState::instance = nullptr;

PauseState::PauseState()
{
}

PauseState::~PauseState()
{
    if (instance == this)
        instance = nullptr;
}

PauseState* PauseState::getSingletonPtr()
{
    if (!instance)
        instance = new PauseState();
    return instance;
}

