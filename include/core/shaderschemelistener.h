// ShaderSchemeListener: puts every viewport added to the game window on the
// real-time shader system's material scheme, so the scene, the trays and the
// overlays get generated shaders on every render system (GL3Plus has no
// fixed-function pipeline). Owned by the game manager, one per engine pass,
// attached to the window of that pass and detached before the root goes.
#pragma once

#include <OgreRenderTargetListener.h>

class ShaderSchemeListener : public Ogre::RenderTargetListener
{
public:
    void viewportAdded(const Ogre::RenderTargetViewportEvent& evt) override;
};
