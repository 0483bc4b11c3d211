// OwnPictures: the trays' material scripts come with the engine's sample
// pictures; the game shows its own in their place. While the game's
// resource group parses its scripts, this renames each sample picture a
// material names to the game's own picture, so the sample is never read
// and never held as a texture. A picture of the game's that is missing
// leaves the sample's name as it was (logged). Set on the script compiler
// manager for the one call that initialises the group, then taken off.
#pragma once

#include <OgreScriptCompiler.h>

#include <string>

class OwnPictures : public Ogre::ScriptCompilerListener
{
public:
    // Listens for the scripts of `group` until destroyed, then gives the
    // script compiler manager back whatever listener it had before.
    explicit OwnPictures(const std::string& group);
    ~OwnPictures() override;
    OwnPictures(const OwnPictures&) = delete;
    OwnPictures& operator=(const OwnPictures&) = delete;

    bool handleEvent(Ogre::ScriptCompiler* compiler, Ogre::ScriptCompilerEvent* event, void* result) override;

    // The game's picture shown in place of a sample picture, or null.
    static const char* replacementFor(const std::string& picture);

private:
    std::string                    group;      // the resource group whose scripts are compiled
    Ogre::ScriptCompilerListener*  previous;   // the listener before this one; not owned
};
