#include "menus/loadstate.h"

#include "core/gamemanager.h"
#include "core/log.h"
#include "core/names.h"
#include "menus/mainmenustate.h"
#include "racescreen/playstate.h"

#include <Ogre.h>
#include <OgreFontManager.h>
#include <OgreTrays.h>
#include <OgreRTShaderSystem.h>

#include <algorithm>
#include <cstdint>

namespace
{
    const char* const BACKDROP       = "SdkTrays/Bands";
    const char* const CAMERA         = "LoadCamera";
    const char* const SHADER_LIB_MARK  = "RTShaderLib";
    const char* const CAR_MATERIAL    = "CarModel";
    // The trays' logo and backdrop keep their material names (every widget
    // and state refers to them) but show Ravelin's own pictures.
    const char* const LOGO_MATERIAL   = "SdkTrays/Logo";
    const char* const LOGO_TEXTURE    = "ravelin_logo.png";
    const char* const BACKDROP_TEXTURE = "ravelin_backdrop.png";
    const char* const CAPTION_FONT    = "SdkTrays/Caption";   // the trays' two fonts
    const char* const VALUE_FONT      = "SdkTrays/Value";

    // Loads a picture with its mipmaps made here, by halving each level
    // from the one before (what the driver's own generation does). The
    // software renderer makes them far slower: 60 ms for the 1280 x 720
    // backdrop, most of the loading screen's time.
    void loadWithOwnMipmaps(const char* texture)
    {
        // A material script may have named the texture already (not loaded).
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        Ogre::TexturePtr named = textures.getByName(texture, Names::GAME_GROUP);
        if (named && named->isLoaded())
            return;
        Ogre::Image picture;
        try
        {
            picture.load(texture, Names::GAME_GROUP);
        }
        catch (const Ogre::Exception& e)
        {
            // The engine's own loading then reports it, as for any picture.
            Log::line("LoadState", std::string(texture) + " could not be read: " + e.getDescription());
            return;
        }
        uint32_t levels = 0;
        for (uint32_t side = std::max(picture.getWidth(), picture.getHeight()); side > 1; side /= 2)
            ++levels;
        Ogre::Image mipmapped;
        mipmapped.create(picture.getFormat(), picture.getWidth(), picture.getHeight(), 1, 1, levels);
        Ogre::PixelUtil::bulkPixelConversion(picture.getPixelBox(), mipmapped.getPixelBox(0, 0));
        for (uint32_t level = 1; level <= levels; ++level)
            Ogre::Image::scale(mipmapped.getPixelBox(0, level - 1), mipmapped.getPixelBox(0, level),
                               Ogre::Image::FILTER_BILINEAR);
        if (named)
            named->loadImage(mipmapped);
        else
            textures.loadImage(texture, Names::GAME_GROUP, mipmapped);
    }

    void showOwnPicture(const char* material, const char* texture, bool ownMipmaps)
    {
        Ogre::MaterialPtr found = Ogre::MaterialManager::getSingleton().getByName(material, Names::GAME_GROUP);
        if (!found || !Ogre::ResourceGroupManager::getSingleton().resourceExists(Names::GAME_GROUP, texture))
        {
            Log::line("LoadState", std::string(material) + " keeps its picture: " + texture +
                                   " or the material is missing");
            return;
        }
        if (ownMipmaps)
            loadWithOwnMipmaps(texture);
        Ogre::Pass* pass = found->getTechnique(0)->getPass(0);
        pass->removeAllTextureUnitStates();
        pass->createTextureUnitState(texture)->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    }
}

LoadState::LoadState()
    : root(nullptr), camera(nullptr), sceneManager(nullptr), viewport(nullptr), trayManager(nullptr)
{
}

LoadState::~LoadState()
{
}

std::string LoadState::findShaderCachePath()
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const Ogre::String& group : groups.getResourceGroups())
        for (const Ogre::ResourceGroupManager::ResourceLocation& location : groups.getResourceLocationList(group))
        {
            const Ogre::String& name = location.archive->getName();
            if (name.find(SHADER_LIB_MARK) != Ogre::String::npos)
                return name + "/";
        }
    return std::string();
}

void LoadState::enter()
{
    root = Ogre::Root::getSingletonPtr();
    GameManager::getSingletonPtr()->initialiseShaderSystem();
    trayManager = GameManager::getSingletonPtr()->getTrayManager();

    // The backdrop fills the window; the logo, drawn smaller than its picture,
    // shows the driver's mipmaps and keeps them.
    showOwnPicture(LOGO_MATERIAL, LOGO_TEXTURE, false);
    showOwnPicture(BACKDROP, BACKDROP_TEXTURE, true);
    trayManager->showBackdrop(BACKDROP);
    trayManager->getTrayContainer(OgreBites::TL_NONE)->hide();

    sceneManager = root->getSceneManager(Names::SCENE_MANAGER);
    camera = sceneManager->createCamera(CAMERA);
    viewport = root->getAutoCreatedWindow()->addViewport(camera, 0, 0, 0, 1, 1);
    viewport->setMaterialScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);

    // The main menu needs only the game's own group (trays, console, the
    // menus' pictures), initialised with the window. The scripts of the cars,
    // the stage and the effects are parsed when car selection (or a replay)
    // first needs them: the menu shows sooner, and no loading bar is drawn
    // for the little that is left here.

    Ogre::RTShader::ShaderGenerator* shaderGenerator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
    std::string cachePath = findShaderCachePath();
    shaderGenerator->setShaderCachePath(cachePath);
    shaderGenerator->addSceneManager(sceneManager);

    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(Names::SHADER_GROUP, false);
    groups.addResourceLocation(cachePath + "materials", "FileSystem", Names::SHADER_GROUP, false);
    groups.initialiseResourceGroup(Names::SHADER_GROUP);
    groups.loadResourceGroup(Names::SHADER_GROUP, true, true);

    // The trays' fonts make their glyphs when their texture loads, which
    // otherwise happens in the first frame that shows text: the menus would
    // size their buttons with every letter square and draw their first
    // picture, the one held until the player moves, without captions.
    for (const char* name : {CAPTION_FONT, VALUE_FONT})
    {
        Ogre::FontPtr font = Ogre::FontManager::getSingleton().getByName(name, Names::GAME_GROUP);
        if (!font)
        {
            Log::line("LoadState", std::string("the trays' font '") + name + "' is missing: text may not show");
            continue;
        }
        font->load();
        font->getMaterial()->load();
    }

    Ogre::MaterialPtr carModel = Ogre::MaterialManager::getSingleton().create(CAR_MATERIAL, Names::GAME_GROUP);
    carModel->getTechnique(0)->getPass(0)->createTextureUnitState();
    carModel->load(true);

    // "ravelin --replay FILE" goes straight to the recorded race.
    PlayState* race = PlayState::getSingletonPtr();
    if (race->hasReplay())
    {
        initialiseRemainingGroups();
        changeState(race);
    }
    else
        changeState(MainMenuState::getSingletonPtr());
}

void LoadState::initialiseRemainingGroups()
{
    // Groups initialised already are skipped.
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
}

void LoadState::exit()
{
    trayManager->hideBackdrop();
    trayManager->hideCursor();
    sceneManager->clearScene();
    sceneManager->destroyAllCameras();
    root->getAutoCreatedWindow()->removeAllViewports();
    camera = nullptr;
    viewport = nullptr;
}

void LoadState::keyReleased(const OIS::KeyEvent& event)
{
    if (event.key == OIS::KC_ESCAPE)
        requestShutdown();
}

void LoadState::mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    changeState(MainMenuState::getSingletonPtr());
}
