/*
 * While it is alive, this object redirects texture names in compiled Ogre scripts from a sample
 * picture to the game's own. The constructor installs it as the script compiler's listener and
 * keeps the one it displaced; the destructor puts that one back, so nested instances must be
 * destroyed in reverse order. handleEvent swaps a name only when the replacement exists in
 * `group`. Every event, swapped or not, is then passed to the displaced listener.
 */
#include "core/ownpictures.h"

#include "core/log.h"

#include <OgreResourceGroupManager.h>

namespace
{
    // Sample picture -> the game's own. The trays' backdrop is replaced by
    // the loading state, which makes its mipmaps itself.
    const struct { const char* sample; const char* own; } PICTURES[] = {
        { "sdk_logo.png", "ravelin_logo.png" },
    };
}

OwnPictures::OwnPictures(const std::string& group)
    : group(group), previous(Ogre::ScriptCompilerManager::getSingleton().getListener())
{
    Ogre::ScriptCompilerManager::getSingleton().setListener(this);
}

OwnPictures::~OwnPictures()
{
    Ogre::ScriptCompilerManager::getSingleton().setListener(previous);
}

const char* OwnPictures::replacementFor(const std::string& picture)
{
    for (const auto& entry : PICTURES)
        if (picture == entry.sample)
            return entry.own;
    // nullptr means the picture is not a sample, and the event's name is left as it was.
    return nullptr;
}

bool OwnPictures::handleEvent(Ogre::ScriptCompiler* compiler, Ogre::ScriptCompilerEvent* event, void* result)
{
    if (event->mType == Ogre::ProcessResourceNameScriptCompilerEvent::eventType)
    {
        auto* name = static_cast<Ogre::ProcessResourceNameScriptCompilerEvent*>(event);
        if (name->mResourceType == Ogre::ProcessResourceNameScriptCompilerEvent::TEXTURE)
            if (const char* own = replacementFor(name->mName))
            {
                if (Ogre::ResourceGroupManager::getSingleton().resourceExists(group, own))
                    name->mName = own;
                else
                    Log::line("OwnPictures", std::string(own) + " is missing; the trays keep " + name->mName);
            }
    }
    // With no earlier listener, false reports the event as not handled here, so the compiler keeps
    // the (possibly renamed) resource its usual way.
    return previous ? previous->handleEvent(compiler, event, result) : false;
}
