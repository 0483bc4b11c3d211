// PlainDrawing: switches a race scene between the way the game draws it (the
// sky last on the far plane, the opaque scene nearest first) and the plain
// way the engine would (its sky box first, filtered trilinear as it was
// first shipped, every part at the default priority), to compare the two pictures or their cost. Put back with off()
// before the race ends; the parts it changed belong to the scene.
#pragma once

#include <OgrePrerequisites.h>

#include <utility>
#include <vector>

class PlainDrawing
{
public:
    void on(Ogre::SceneManager* raceScene);
    void off();   // back to the game's way in the scene given to on()

private:
    Ogre::SceneManager*                                    scene = nullptr;   // the race's while on; not owned
    std::vector<std::pair<Ogre::SubEntity*, Ogre::ushort>> saved;   // parts and their priorities while on
};
