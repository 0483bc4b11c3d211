/*
 * Shows the main menu over the trays' backdrop and, on request, a screen for choosing the render
 * system and its settings. enter() builds the widgets of both screens at once, and switching
 * screens moves them by name between the visible trays and TL_NONE, where they stay hidden but
 * alive. Only the per-option select menus are made and destroyed each time. The configuration
 * screen relies on the centre tray's order: label, renderer menu, separator, then one menu per
 * option, which itemSelected() builds and applyChanges() reads back. Keys go to the console view,
 * and mouse and pad input go to the shared tray helpers.
 */
#include "menus/mainmenustate.h"

#include "core/exitstate.h"
#include "core/gamemanager.h"
#include "core/names.h"
#include "core/settings.h"
#include "core/trayinput.h"
#include "menus/carselectstate.h"
#include "menus/optionsstate.h"
#include "racescreen/playstate.h"

#include <Ogre.h>
#include <OgreOverlayManager.h>

using namespace OgreBites;

namespace
{
    const Ogre::Real   MENU_WIDTH     = 450;
    const Ogre::Real   MENU_BOX_WIDTH  = 240;
    const unsigned int MENU_ITEMS_SHOWN = 10;
    // itemSelected() destroys widgets from this index and applyChanges() reads from it, so it must
    // equal the number of widgets showConfigurationScreen() moves into the centre tray before the
    // option menus.
    const size_t       FIRST_OPTION   = 3;   // centre tray: label, renderer menu, separator, options...
    const TrayLocation OPTIONS_TRAY   = TL_BOTTOMRIGHT;   // the "Options" button's
}

MainMenuState::MainMenuState()
    : root(nullptr), camera(nullptr), sceneManager(nullptr), viewport(nullptr),
      trayManager(nullptr), rendererMenu(nullptr), overlayManager(nullptr)
{
}

MainMenuState::~MainMenuState()
{
}

// The main screen's widgets go into TL_CENTER and the Options tray; the configuration screen's go
// into TL_NONE, so they exist but stay hidden until moved.
void MainMenuState::enter()
{
    root = Ogre::Root::getSingletonPtr();
    sceneManager = root->getSceneManager(Names::SCENE_MANAGER);
    camera = sceneManager->createCamera("MenuCamera");
    viewport = root->getAutoCreatedWindow()->addViewport(camera, 0, 0, 0, 1, 1);
    // Where the render system draws fixed-function materials itself, so does
    // this screen, as the race does: the same look, no shaders to generate
    // for its widgets, and each frame cheaper on a software renderer.
    const Ogre::RenderSystemCapabilities* caps = root->getRenderSystem()->getCapabilities();
    // Without fixed-function support, or without capabilities at all, the viewport keeps the
    // scheme it was given.
    if (caps && caps->hasCapability(Ogre::RSC_FIXED_FUNCTION))
        viewport->setMaterialScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);

    trayManager = GameManager::getSingletonPtr()->getTrayManager();
    trayManager->setListener(this);
    trayManager->showCursor();
    trayManager->showBackdrop("SdkTrays/Bands");
    trayManager->getTrayContainer(TL_NONE)->hide();

    trayManager->showLogo(TL_CENTER);
    trayManager->createSeparator(TL_CENTER, "LogoSep");
    trayManager->createButton(TL_CENTER, "Start", "Start Game");
    trayManager->createButton(TL_CENTER, "Configure", "Configure");
    trayManager->createButton(TL_CENTER, "Quit", "Quit");
    trayManager->createButton(TL_NONE, "Apply", "Apply Changes");
    trayManager->createButton(TL_NONE, "Back", "Go Back");
    trayManager->createLabel(TL_NONE, "ConfigLabel", "Configuration");
    rendererMenu = trayManager->createLongSelectMenu(TL_NONE, "RendererMenu", "Render System",
                                                     MENU_WIDTH, MENU_BOX_WIDTH, MENU_ITEMS_SHOWN);
    trayManager->createSeparator(TL_NONE, "ConfigSeparator");
    // The options have a tray of their own, away from the menu's widgets.
    trayManager->createButton(OPTIONS_TRAY, "Options", "Options");

    // The menu lists every renderer the engine has by name, and the same names are later passed
    // back to getRenderSystemByName().
    Ogre::StringVector names;
    for (Ogre::RenderSystem* renderSystem : root->getAvailableRenderers())
        names.push_back(renderSystem->getName());
    rendererMenu->setItems(names);

    overlayManager = Ogre::OverlayManager::getSingletonPtr();
    consoleView.enter(overlayManager);
    // Sets the console's toggle key, which resume() also does whenever it runs.
    resume();
}

void MainMenuState::resume()
{
    // A console bound to a mouse button or to nothing gets KC_UNASSIGNED, so no key opens it. The
    // binding is read afresh on each call, so a change made in the options screen applies when
    // this runs again.
    const Settings::Binding console = Settings::current().binding(Settings::CONSOLE);
    consoleView.setToggleKey(console.device == Settings::Binding::KEY ? static_cast<OIS::KeyCode>(console.code)
                                                                       : OIS::KC_UNASSIGNED);
}

void MainMenuState::exit()
{
    consoleView.hide();
    // The trays stop calling this state once it has left.
    trayManager->setListener(nullptr);
    trayManager->hideBackdrop();
    trayManager->hideCursor();
    // Every widget goes, so the next enter() builds both screens again from nothing.
    trayManager->destroyAllWidgets();
    rendererMenu = nullptr;

    sceneManager->getRootSceneNode()->removeAndDestroyAllChildren();
    sceneManager->destroyAllCameras();
    root->getAutoCreatedWindow()->removeAllViewports();
    camera = nullptr;
    viewport = nullptr;
}

void MainMenuState::update(unsigned long elapsedMilliseconds)
{
    consoleView.update();
}

void MainMenuState::keyPressed(const OIS::KeyEvent& event)
{
    consoleView.keyPressed(event);
}

void MainMenuState::keyReleased(const OIS::KeyEvent& event)
{
    consoleView.keyReleased(event);
}

void MainMenuState::mouseMoved(const OIS::MouseEvent& event)
{
    TrayInput::mouseMoved(trayManager, event);
}

void MainMenuState::mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    TrayInput::mousePressed(trayManager, event, id);
}

void MainMenuState::mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    TrayInput::mouseReleased(trayManager, event, id);
}

// Dispatches on the button's name. Of the buttons made here, only Quit matches none of the names,
// so it is the one that ends the game through ExitState.
void MainMenuState::buttonHit(Button* button)
{
    const Ogre::String& name = button->getName();
    if (name == "Start")
    {
        trayManager->removeWidgetFromTray("Start");
        trayManager->removeWidgetFromTray("Configure");
        trayManager->removeWidgetFromTray("Quit");
        // The race is set to begin at stage 1 before car selection opens.
        PlayState::getSingletonPtr()->stage = 1;
        changeState(CarSelectState::getSingletonPtr());
    }
    else if (name == "Configure")
        showConfigurationScreen();
    else if (name == "Options")
        pushState(OptionsState::getSingletonPtr());
    else if (name == "Back")
        showMainScreen();
    else if (name == "Apply")
        applyChanges();
    else
        changeState(ExitState::getSingletonPtr());
}

// Rebuilds the option menus whenever the renderer choice changes. The option menus made below send
// this callback too, and the first check ignores them.
void MainMenuState::itemSelected(SelectMenu* menu)
{
    if (menu != rendererMenu)
        return;

    TrayLocation location = menu->getTrayLocation();
    // Drops the menus left from the previous renderer. With four options the centre tray holds
    // seven widgets, and index 3 is destroyed four times until three remain.
    while (trayManager->getWidgets(location).size() > FIRST_OPTION)
        trayManager->destroyWidget(location, FIRST_OPTION);

    Ogre::RenderSystem* renderSystem = root->getRenderSystemByName(menu->getSelectedItem().asUTF8());
    if (!renderSystem)
        return;
    // Names run ConfigOption1, ConfigOption2 and on, the same numbers showMainScreen() destroys.
    unsigned int count = 1;
    for (const auto& option : renderSystem->getConfigOptions())
    {
        SelectMenu* optionMenu = trayManager->createLongSelectMenu(
            TL_CENTER, "ConfigOption" + Ogre::StringConverter::toString(count), option.first,
            MENU_WIDTH, MENU_BOX_WIDTH, MENU_ITEMS_SHOWN);
        // Each menu's caption is the option's name, which applyChanges() uses to look the option
        // up again.
        optionMenu->setItems(option.second.possibleValues);
        try
        {
            optionMenu->selectItem(option.second.currentValue);
        }
        catch (const Ogre::Exception&)
        {
            // The engine reports a current value that is not among its own
            // choices (such as a mode the screen cannot list): offer it.
            optionMenu->addItem(option.second.currentValue);
            optionMenu->selectItem(option.second.currentValue);
        }
        ++count;
    }
}

// The three configuration widgets are moved into the emptied centre tray in this order, so they
// sit at indices 0 to 2, as FIRST_OPTION expects.
void MainMenuState::showConfigurationScreen()
{
    trayManager->removeWidgetFromTray("Start");
    trayManager->removeWidgetFromTray("Configure");
    trayManager->removeWidgetFromTray("Quit");
    trayManager->removeWidgetFromTray("Options");   // the video settings are not the player's options
    trayManager->moveWidgetToTray("Apply", TL_RIGHT);
    trayManager->moveWidgetToTray("Back", TL_RIGHT);
    clearTray(TL_CENTER);
    clearTray(TL_LEFT);
    trayManager->moveWidgetToTray("ConfigLabel", TL_CENTER);
    trayManager->moveWidgetToTray("RendererMenu", TL_CENTER);
    trayManager->moveWidgetToTray("ConfigSeparator", TL_CENTER);
    // selectItem notifies the listener by default in the trays library, so this call runs
    // itemSelected() and builds the current renderer's option menus.
    rendererMenu->selectItem(root->getRenderSystem()->getName());
}

// The option menus are destroyed rather than hidden, because itemSelected() makes them anew. Their
// count comes from the renderer still selected in the menu, which is the one they were built for.
void MainMenuState::showMainScreen()
{
    Ogre::RenderSystem* renderSystem = root->getRenderSystemByName(rendererMenu->getSelectedItem().asUTF8());
    if (renderSystem)
    {
        size_t options = renderSystem->getConfigOptions().size();
        for (size_t i = 1; i <= options; ++i)
            trayManager->destroyWidget("ConfigOption" + Ogre::StringConverter::toString(i));
    }
    clearTray(TL_CENTER);
    clearTray(TL_LEFT);
    clearTray(TL_RIGHT);
    trayManager->removeWidgetFromTray("Apply");
    trayManager->removeWidgetFromTray("Back");
    // The logo, separator and three buttons return in the order enter() gave them.
    trayManager->showLogo(TL_CENTER);
    trayManager->moveWidgetToTray("LogoSep", TL_CENTER);
    trayManager->moveWidgetToTray("Start", TL_CENTER);
    trayManager->moveWidgetToTray("Configure", TL_CENTER);
    trayManager->moveWidgetToTray("Quit", TL_CENTER);
    trayManager->removeWidgetFromTray("ConfigLabel");
    trayManager->removeWidgetFromTray("RendererMenu");
    trayManager->removeWidgetFromTray("ConfigSeparator");
    trayManager->moveWidgetToTray("Options", OPTIONS_TRAY);
}

// Reconfigures only when something differs from the running setup: another renderer, an option
// whose chosen value differs from the engine's current one, or a caption the renderer does not
// know. All chosen values are passed, not just the changed ones.
void MainMenuState::applyChanges()
{
    bool changed = false;
    Ogre::String selected = rendererMenu->getSelectedItem().asUTF8();
    Ogre::RenderSystem* renderSystem = root->getRenderSystemByName(selected);
    // A selection that names no renderer leaves everything as it is.
    if (!renderSystem)
        return;
    const Ogre::ConfigOptionMap& options = renderSystem->getConfigOptions();
    Ogre::NameValuePairList newOptions;

    if (root->getRenderSystem()->getName() != selected)
        changed = true;

    const WidgetList& widgets = trayManager->getWidgets(TL_CENTER);
    for (size_t i = FIRST_OPTION; i < widgets.size(); ++i)
    {
        // Every widget from FIRST_OPTION on is taken to be a select menu, as itemSelected() makes
        // them.
        SelectMenu* menu = static_cast<SelectMenu*>(widgets[i]);
        Ogre::String name = menu->getCaption().asUTF8();
        Ogre::String value = menu->getSelectedItem().asUTF8();
        auto option = options.find(name);
        if (option == options.end() || option->second.currentValue != value)
            changed = true;
        newOptions[name] = value;
    }

    if (changed)
        GameManager::getSingletonPtr()->reconfigure(selected, newOptions);
}

// Always moves the first widget to TL_NONE until the tray is empty. The widgets stay alive, so
// they can be moved back by name later.
void MainMenuState::clearTray(TrayLocation location)
{
    while (!trayManager->getWidgets(location).empty())
        trayManager->moveWidgetToTray(location, 0, TL_NONE);
}

void MainMenuState::padDirection(int direction)
{
    TrayInput::padStep(trayManager, direction);
}

void MainMenuState::padButton(int button, bool pressed)
{
    // Acts on the release of A only; presses and other buttons are ignored.
    if (button == TrayInput::PAD_A && !pressed)
        TrayInput::padClick(trayManager);
}
