#include "race/object.h"

#include "race/objectmanager.h"

Object::Object()
    : node(nullptr), entity(nullptr), active(true)
{
}

Object::~Object()
{
    // No lookup may find an object that is gone (a car's wheel nodes stay
    // mapped otherwise).
    if (ObjectManager* registry = ObjectManager::peekSingletonPtr())
        registry->unbind(this);
}
