/*
 * Puts every viewport added to a watched render target on the shader generator's default material
 * scheme.
 */
#include "core/shaderschemelistener.h"

#include <OgreViewport.h>
#include <OgreShaderGenerator.h>

void ShaderSchemeListener::viewportAdded(const Ogre::RenderTargetViewportEvent& evt)
{
    evt.source->setMaterialScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
}
