// The game in-process with the real engine in a real window under Xvfb:
// start-up through the loading state to the main menu, the console over the
// menu, the video settings with an engine restart on the other render
// system, and quitting. Input goes in through the game manager's own
// handlers, as OIS delivers it; a frame hook runs one step per frame.
#include "console/ogreconsole.h"
#include "core/exitstate.h"
#include "core/gamemanager.h"
#include "menus/carselectstate.h"
#include "menus/gamescreens.h"
#include "menus/mainmenustate.h"
#include "race/carroster.h"
#include "gamedirectory.h"
#include "xvfbdisplay.h"

#include <Ogre.h>
#include <OgreTrays.h>
#include <OgreOverlayManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreTextAreaOverlayElement.h>
#include <OgreRTShaderSystem.h>
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
    const char* const GL     = "OpenGL Rendering Subsystem";
    const char* const GL3    = "OpenGL 3+ Rendering Subsystem";
    const int FRAME_LIMIT     = 5000;   // a stuck script ends the run instead of hanging

    float robox = -200.0f;

    void unknownCommand(const std::vector<std::string>& words)
    {
        OgreConsole::getSingleton().print("Unknown command " + words[0]);
    }

    // One step per frame; a step returns false to be run again next frame.
    typedef std::function<bool()> Step;

    class GameTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            setenv("ALSOFT_DRIVERS", "null", 1);
            setenv("RAVELIN_NO_ERROR_WINDOW", "1", 1);
            display.reset(new XvfbDisplay(1280, 720));
        }
        static void TearDownTestSuite() { display.reset(); }

        void SetUp() override
        {
            directory.reset(new GameDirectory());
            robox = -200.0f;
            console.reset(new OgreConsole(20, 50, false, nullptr, 0));
            console->setUnknownCommandCallback(unknownCommand);
            console->addItem("robox", &robox, CTYPE_FLOAT);
            game = GameManager::getSingletonPtr();
        }

        void TearDown() override
        {
            delete game;
            console.reset();
            directory.reset();
        }

        // Runs the game from the loading state through the steps; the last
        // step must end the game.
        void run(std::vector<Step> steps)
        {
            size_t next = 0;
            int frames = 0;
            game->setFrameHook([&]() {
                ++frames;
                if (next < steps.size())
                {
                    if (steps[next]())
                        ++next;
                }
                if (frames > FRAME_LIMIT)
                {
                    ADD_FAILURE() << "the script is stuck at step " << next;
                    game->requestShutdown();
                }
            });
            game->start(GameScreens::install(*game));
            EXPECT_EQ(next, steps.size()) << "the game ended before the script did";
        }

        GameState* top() const { return game->getStateStack().back(); }
        OgreBites::TrayManager* trays() const { return game->getTrayManager(); }

        // OIS events refer to the device's state; this one plays the mouse.
        OIS::MouseEvent mouseAt(int x, int y)
        {
            mouse.width = 1280;
            mouse.height = 720;
            mouse.X.abs = x;
            mouse.Y.abs = y;
            return OIS::MouseEvent(nullptr, mouse);
        }

        // A left click in the middle of a widget, as the player makes it.
        void click(const std::string& widget)
        {
            Ogre::OverlayElement* e = trays()->getWidget(widget)->getOverlayElement();
            int x = static_cast<int>((e->_getDerivedLeft() + e->_getWidth() / 2) * 1280);
            int y = static_cast<int>((e->_getDerivedTop() + e->_getHeight() / 2) * 720);
            game->mouseMoved(mouseAt(x, y));
            game->mousePressed(mouseAt(x, y), OIS::MB_Left);
            game->mouseReleased(mouseAt(x, y), OIS::MB_Left);
        }

        void key(OIS::KeyCode code, unsigned int text = 0)
        {
            game->keyPressed(OIS::KeyEvent(nullptr, code, text));
            game->keyReleased(OIS::KeyEvent(nullptr, code, text));
        }

        void type(const std::string& text)
        {
            for (char c : text)
                key(OIS::KC_UNASSIGNED, static_cast<unsigned char>(c));
        }

        std::vector<std::string> centreTray() const
        {
            std::vector<std::string> names;
            for (OgreBites::Widget* w : trays()->getWidgets(OgreBites::TL_CENTER))
                names.push_back(w->getName());
            return names;
        }

        Step waitForMainMenu(const std::string& renderSystem)
        {
            return [this, renderSystem]() {
                return !game->getStateStack().empty() && top() == MainMenuState::getSingletonPtr() &&
                       game->getRoot()->getRenderSystem()->getName() == renderSystem;
            };
        }

        Step quit()
        {
            return [this]() { click("Quit"); return true; };
        }

        // The window's picture, as a screenshot reads it.
        std::vector<Ogre::uint8> picture() const
        {
            Ogre::RenderWindow* window = game->getRenderWindow();
            std::vector<Ogre::uint8> pixels(window->getWidth() * window->getHeight() * 4);
            Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGBA, pixels.data());
            window->copyContentsToMemory(box, box);
            return pixels;
        }

        // Frames drawn so far in this pass.
        unsigned long framesDrawn() const { return game->getRoot()->getNextFrameNumber(); }

        // Number of distinct colours in the window's last frame: a frame the
        // render system failed to draw is one flat colour.
        size_t coloursOnScreen() const
        {
            const std::vector<Ogre::uint8> pixels = picture();
            std::set<Ogre::uint32> colours;
            for (size_t i = 0; i + 3 < pixels.size(); i += 4 * 7)
                colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16);
            return colours.size();
        }

        static std::unique_ptr<XvfbDisplay> display;
        std::unique_ptr<GameDirectory> directory;
        std::unique_ptr<OgreConsole> console;
        GameManager* game = nullptr;
        OIS::MouseState mouse;
    };

    std::unique_ptr<XvfbDisplay> GameTest::display;
}

TEST_F(GameTest, LoadsIntoTheMainMenuAndQuits)
{
    run({
        [&]() {
            EXPECT_EQ(game->getStateStack(), (std::vector<GameState*>{MainMenuState::getSingletonPtr()}));
            Ogre::SceneManager* scene = game->getRoot()->getSceneManager("ST_GENERIC");
            EXPECT_FALSE(scene->hasCamera("LoadCamera"));
            EXPECT_TRUE(scene->hasCamera("MenuCamera"));
            EXPECT_EQ(game->getRenderWindow()->getNumViewports(), 1u);
            EXPECT_EQ(game->getRenderWindow()->getViewport(0)->getCamera()->getName(), "MenuCamera");
            EXPECT_EQ(centreTray(), (std::vector<std::string>{"Initial/Logo", "LogoSep", "Start", "Configure", "Quit"}));
            EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("CarModel", "TeamRavelin"));
            // The trays' logo shows the game's picture; the sample logo is never read.
            EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("sdk_logo.png", "TeamRavelin"));
            Ogre::MaterialPtr logo = Ogre::MaterialManager::getSingleton().getByName("SdkTrays/Logo", "TeamRavelin");
            EXPECT_TRUE(logo);
            if (logo)
            {
                EXPECT_EQ(logo->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName(), "ravelin_logo.png");
            }
            EXPECT_EQ(Ogre::RTShader::ShaderGenerator::getSingleton().getShaderCachePath(), "media/RTShaderLibCache/");
            EXPECT_GT(coloursOnScreen(), 20u);
            return true;
        },
        quit(),
    });
    EXPECT_TRUE(game->getStateStack().empty());
    EXPECT_EQ(game->getRoot(), nullptr);
    std::string log = directory->read("config/Ogre.log");
    EXPECT_EQ(log.find("xception"), std::string::npos) << log;
    EXPECT_NE(directory->read("config/Ogre.cfg").find(std::string("Render System=") + GL), std::string::npos);
}

// The main menu's first picture is the one the player looks at until they
// touch the mouse: it shows every button's caption, and each button is as
// wide as its caption needs. The trays' fonts make their glyphs when their
// texture first loads; buttons made before that measure every letter as a
// square and draw no text.
TEST_F(GameTest, TheMainMenuAsFirstDrawnShowsItsCaptionsOnButtonsThatFitThem)
{
    run({
        [&]() { return top() == MainMenuState::getSingletonPtr() && framesDrawn() >= 1; },
        [&]() {
            const std::vector<Ogre::uint8> first = picture();
            for (const char* name : {"Start", "Configure", "Quit"})
            {
                SCOPED_TRACE(name);
                OgreBites::Button* button = static_cast<OgreBites::Button*>(trays()->getWidget(name));
                Ogre::OverlayElement* e = button->getOverlayElement();
                Ogre::TextAreaOverlayElement* caption = static_cast<Ogre::TextAreaOverlayElement*>(
                    static_cast<Ogre::OverlayContainer*>(e)->getChild(e->getName() + "/ButtonCaption"));
                // As the trays fit a button: the caption and the rounded ends.
                const Ogre::Real fitted =
                    OgreBites::Widget::getCaptionWidth(button->getCaption(), caption) + e->getHeight() - 12;
                EXPECT_NEAR(e->getWidth(), fitted, 1.0) << "width in pixels";

                // The caption's dark letters on the light button face, in the
                // middle of the button.
                const int x0 = static_cast<int>(e->_getDerivedLeft() * 1280), w = static_cast<int>(e->_getWidth() * 1280);
                const int y0 = static_cast<int>(e->_getDerivedTop() * 720), h = static_cast<int>(e->_getHeight() * 720);
                size_t dark = 0, all = 0;
                for (int y = y0 + h / 4; y < y0 + h * 3 / 4; ++y)
                    for (int x = x0 + w / 5; x < x0 + w * 4 / 5; ++x, ++all)
                    {
                        const size_t i = (static_cast<size_t>(y) * 1280 + x) * 4;
                        dark += first[i] < 90 && first[i + 1] < 90 && first[i + 2] < 90;
                    }
                EXPECT_GT(dark * 100, all * 5) << dark << " dark pixels of " << all << " where the caption is";
            }
            return true;
        },
        quit(),
    });
}

// A menu waits for the player: while the mouse moves it draws at most 60
// frames a second and sleeps the rest of each frame (the bare menu draws far
// faster than that on this renderer, so without the limit the count would
// be well above it).
TEST_F(GameTest, TheMainMenuDrawsAtMostSixtyFramesASecond)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    unsigned long firstFrame = 0;
    unsigned long frames = 0;
    double seconds = 0;
    int polls = 0;
    run({
        [&]() { start = Clock::now(); firstFrame = framesDrawn(); return true; },
        [&]() {
            ++polls;
            game->mouseMoved(mouseAt(600 + polls % 2, 100));
            frames = framesDrawn() - firstFrame;
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            return seconds >= 1.5;
        },
        quit(),
    });
    ASSERT_GT(seconds, 0);
    // One frame of slack for where the first and the last frame fall.
    EXPECT_LE(frames, 60 * seconds + 1) << frames << " frames in " << seconds << " s";
    // Every iteration moved the mouse, so every one drew (counted, not
    // timed: a loaded machine draws fewer a second, never fewer than asked).
    EXPECT_GE(frames + 2, static_cast<unsigned long>(polls)) << frames << " frames for " << polls
                                                              << " iterations with input";
}

// Left alone, the main menu is drawn once and then held: the loop still
// polls for input but draws nothing, and the window keeps the picture (a
// screenshot of it is the menu, not a stale or empty buffer). Moving the
// mouse onto a button draws again in the very next iteration, with the
// button lit; the window uncovered (an X expose) draws it again too.
TEST_F(GameTest, AnIdleMenuHoldsItsPictureAndDrawsAgainOnInput)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    unsigned long frame = 0;
    int polls = 0;
    std::vector<Ogre::uint8> held;
    int startX = 0, startY = 0;
    run({
        [&]() {
            // Away from every widget, then a moment to settle.
            game->mouseMoved(mouseAt(40, 40));
            return true;
        },
        [&]() { return ++polls > 5; },
        [&]() {
            start = Clock::now();
            frame = framesDrawn();
            held = picture();
            polls = 0;
            return true;
        },
        [&]() {
            ++polls;
            return std::chrono::duration<double>(Clock::now() - start).count() >= 1.0;
        },
        [&]() {
            EXPECT_EQ(framesDrawn(), frame) << "frames drawn in a quiet second";
            EXPECT_GE(polls, 40) << "input is still polled about 60 times a second";
            EXPECT_GT(coloursOnScreen(), 20u);
            EXPECT_TRUE(picture() == held) << "the held picture changed";
            Ogre::OverlayElement* e = trays()->getWidget("Start")->getOverlayElement();
            startX = static_cast<int>((e->_getDerivedLeft() + e->_getWidth() / 2) * 1280);
            startY = static_cast<int>((e->_getDerivedTop() + e->_getHeight() / 2) * 720);
            game->mouseMoved(mouseAt(startX, startY));
            return true;
        },
        [&]() {
            EXPECT_EQ(framesDrawn(), frame + 1) << "the move is drawn in the next iteration";
            const std::vector<Ogre::uint8> lit = picture();
            // The button's middle row changed colour (the tray's hover look).
            size_t changed = 0;
            for (int x = startX - 40; x < startX + 40; ++x)
            {
                const size_t i = (static_cast<size_t>(startY) * 1280 + x) * 4;
                changed += lit[i] != held[i] || lit[i + 1] != held[i + 1] || lit[i + 2] != held[i + 2];
            }
            EXPECT_GT(changed, 20u) << "the button under the mouse does not look lit";
            frame = framesDrawn();
            polls = 0;
            return true;
        },
        [&]() { return ++polls > 10; },
        [&]() {
            EXPECT_EQ(framesDrawn(), frame) << "held again after the move";
            // Uncover the whole window as a window manager would.
            Ogre::RenderWindow* window = game->getRenderWindow();
            Display* x = nullptr;
            Window id = 0;
            window->getCustomAttribute("XDISPLAY", &x);
            window->getCustomAttribute("WINDOW", &id);
            XClearArea(x, id, 0, 0, 0, 0, True);
            XFlush(x);
            polls = 0;
            return true;
        },
        [&]() { return framesDrawn() > frame || ++polls > 30; },
        [&]() {
            EXPECT_GT(framesDrawn(), frame) << "the exposed window was not drawn again";
            return true;
        },
        quit(),
    });
}

TEST_F(GameTest, ConsoleOpensOverTheMenuShowsTheLogAndRunsCommands)
{
    Ogre::Overlay* consoleOverlay = nullptr;
    Ogre::OverlayElement* input = nullptr;
    Ogre::OverlayElement* text = nullptr;
    run({
        [&]() {
            Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
            consoleOverlay = overlays.getByName("Overlay/Console");
            input = overlays.getOverlayElement("Info/Instruction");
            text = overlays.getOverlayElement("Console/ConsoleText");
            EXPECT_FALSE(consoleOverlay->isVisible());
            key(OIS::KC_GRAVE);
            EXPECT_TRUE(consoleOverlay->isVisible());
            EXPECT_TRUE(overlays.getByName("Overlay/Info")->isVisible());
            Ogre::LogManager::getSingleton().logMessage("a line from the engine");
            return true;
        },
        [&]() {
            // The scroll-back is redrawn within 30 frames of being open.
            return text->getCaption().asUTF8().find("config/Ogre.log: a line from the engine") != std::string::npos;
        },
        [&]() {
            type("robox");
            key(OIS::KC_LSHIFT);           // no character: nothing typed
            key(OIS::KC_F1);
            type("X~");                     // not accepted
            key(OIS::KC_ESCAPE);            // the menu ignores keys while the console is open
            EXPECT_EQ(input->getCaption().asUTF8(), "robox");
            key(OIS::KC_RETURN);
            EXPECT_EQ(input->getCaption().asUTF8(), "");
            std::string shown = text->getCaption().asUTF8();
            EXPECT_NE(shown.find("robox\nrobox = -200\n"), std::string::npos) << shown;

            type("robox 5");
            key(OIS::KC_RETURN);
            EXPECT_FLOAT_EQ(robox, 5.0f);
            type("nosuch");
            key(OIS::KC_RETURN);
            EXPECT_NE(text->getCaption().asUTF8().find("Unknown command nosuch"), std::string::npos);

            key(OIS::KC_UP);
            EXPECT_EQ(input->getCaption().asUTF8(), "nosuch");
            for (int i = 0; i < 8; ++i)
                key(OIS::KC_BACK);          // more presses than characters
            EXPECT_EQ(input->getCaption().asUTF8(), "");
            type("half");
            key(OIS::KC_GRAVE);
            EXPECT_FALSE(consoleOverlay->isVisible());
            // Leaving and re-entering the menu: closed again, typed text kept.
            game->changeState(MainMenuState::getSingletonPtr());
            EXPECT_FALSE(Ogre::OverlayManager::getSingleton().getByName("Overlay/Console")->isVisible());
            EXPECT_EQ(MainMenuState::getSingletonPtr()->getConsoleView().getCommandLine(), "half");
            EXPECT_FALSE(MainMenuState::getSingletonPtr()->getConsoleView().isOpen());
            return true;
        },
        quit(),
    });
}

TEST_F(GameTest, ConfigurationScreenAndApplyWithoutChangesStays)
{
    run({
        [&]() { click("Configure"); return true; },
        [&]() {
            std::vector<std::string> centre = centreTray();
            EXPECT_GE(centre.size(), 4u);
            EXPECT_EQ(std::vector<std::string>(centre.begin(), centre.begin() + 4),
                      (std::vector<std::string>{"ConfigLabel", "RendererMenu", "ConfigSeparator", "ConfigOption1"}));
            size_t options = game->getRoot()->getRenderSystem()->getConfigOptions().size();
            EXPECT_EQ(centre.size(), 3 + options);
            EXPECT_EQ(trays()->getWidgets(OgreBites::TL_RIGHT).size(), 2u);
            click("Apply");                 // nothing changed: nothing happens
            return true;
        },
        [&]() {
            EXPECT_EQ(top(), MainMenuState::getSingletonPtr());
            EXPECT_EQ(centreTray().at(1), "RendererMenu");
            click("Back");
            return true;
        },
        [&]() {
            EXPECT_EQ(centreTray(), (std::vector<std::string>{"Initial/Logo", "LogoSep", "Start", "Configure", "Quit"}));
            EXPECT_TRUE(trays()->getWidgets(OgreBites::TL_RIGHT).empty());
            click("Start");                 // car selection, then back
            return true;
        },
        [&]() {
            EXPECT_NE(top(), MainMenuState::getSingletonPtr());
            click("Back");
            return true;
        },
        [&]() {
            EXPECT_EQ(top(), MainMenuState::getSingletonPtr());
            EXPECT_EQ(centreTray(), (std::vector<std::string>{"Initial/Logo", "LogoSep", "Start", "Configure", "Quit"}));
            return true;
        },
        quit(),
    });
}

TEST_F(GameTest, ApplyChangesRestartsOnTheOtherRenderSystem)
{
    Ogre::Root* firstRoot = nullptr;
    run({
        [&]() { firstRoot = game->getRoot(); click("Configure"); return true; },
        [&]() {
            auto* menu = static_cast<OgreBites::SelectMenu*>(trays()->getWidget("RendererMenu"));
            menu->selectItem(GL3);         // rebuilds the option menus for GL3+
            auto* first = static_cast<OgreBites::SelectMenu*>(trays()->getWidget("ConfigOption1"));
            EXPECT_EQ(first->getCaption().asUTF8(),
                      game->getRoot()->getRenderSystemByName(GL3)->getConfigOptions().begin()->first);
            EXPECT_EQ(centreTray().size(), 3 + game->getRoot()->getRenderSystemByName(GL3)->getConfigOptions().size());
            return true;
        },
        [&]() { click("Apply"); return true; },
        waitForMainMenu(GL3),
        [&]() {
            EXPECT_EQ(game->getStateStack(), (std::vector<GameState*>{MainMenuState::getSingletonPtr()}));
            EXPECT_EQ(centreTray(), (std::vector<std::string>{"Initial/Logo", "LogoSep", "Start", "Configure", "Quit"}));
            // The shader system serves the trays on GL3+: the menu is drawn.
            EXPECT_GT(coloursOnScreen(), 20u);
            return true;
        },
        quit(),
    });
    (void)firstRoot;
    std::string saved = directory->read("config/Ogre.cfg");
    EXPECT_NE(saved.find(std::string("Render System=") + GL3), std::string::npos) << saved;
    std::string log = directory->read("config/Ogre.log");
    EXPECT_EQ(log.find("xception"), std::string::npos) << log;
}

TEST_F(GameTest, TenRestartsInARowComeBackToTheMenu)
{
    std::vector<Step> steps;
    for (int i = 0; i < 10; ++i)
    {
        const char* next = (i % 2 == 0) ? GL3 : GL;
        steps.push_back([this, next]() {
            Ogre::NameValuePairList options;
            for (const auto& option : game->getRoot()->getRenderSystemByName(next)->getConfigOptions())
                options[option.first] = option.second.currentValue;
            game->reconfigure(next, options);
            return true;
        });
        steps.push_back(waitForMainMenu(next));
    }
    steps.push_back(quit());
    run(steps);
    EXPECT_TRUE(game->getStateStack().empty());
}

// The trays show Ravelin's own logo and circuit backdrop through their usual
// material names; car selection puts the car on show on a floor in front of
// the backdrop, and a second visit builds the same stage again.
TEST_F(GameTest, MenusWearRavelinsOwnFaceAndCarSelectionAStage)
{
    auto textureOf = [](const char* material) {
        Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(material);
        return m ? m->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName() : std::string();
    };
    auto inCarSelection = [this]() { return top() == CarSelectState::getSingletonPtr(); };
    auto stageIsSet = [this]() {
        Ogre::SceneManager* scene = game->getRoot()->getSceneManager("ST_GENERIC");
        Ogre::Entity* floor = nullptr;
        for (const auto& entry : scene->getMovableObjects("Entity"))
            if (static_cast<Ogre::Entity*>(entry.second)->getMesh()->getName() == "CarSelectFloor")
                floor = static_cast<Ogre::Entity*>(entry.second);
        EXPECT_NE(floor, nullptr);
        if (!floor)
            return;
        Ogre::SceneNode* car = scene->getSceneNode("car1");
        car->_update(true, false);
        const float carBottom = car->_getWorldAABB().getMinimum().y;
        const float floorTop = floor->getWorldBoundingBox(true).getMaximum().y;
        EXPECT_NEAR(floorTop, carBottom, 0.01f);
        EXPECT_GT(coloursOnScreen(), 20u);
    };
    run({
        waitForMainMenu(GL),
        [&]() {
            EXPECT_EQ(textureOf("SdkTrays/Logo"), "ravelin_logo.png");
            EXPECT_EQ(textureOf("SdkTrays/Bands"), "ravelin_backdrop.png");
            click("Start");
            return true;
        },
        [&]() { return inCarSelection(); },
        [&]() { stageIsSet(); click("Back"); return true; },
        [&]() { return top() == MainMenuState::getSingletonPtr(); },
        [&]() { click("Start"); return true; },
        [&]() { return inCarSelection(); },
        [&]() { stageIsSet(); click("Back"); return true; },
        [&]() { return top() == MainMenuState::getSingletonPtr(); },
        quit(),
    });
    std::string log = directory->read("config/Ogre.log");
    EXPECT_EQ(log.find("xception"), std::string::npos) << log;
    EXPECT_EQ(log.find("keeps its picture"), std::string::npos) << log;
}

// Car selection shows the chosen car's name and three bars (acceleration,
// handling, top speed) with its measured figures, in the left tray; the
// menu, the buttons and the carousel stay where they are.
TEST_F(GameTest, CarSelectionShowsEachCarsNameAndCharacter)
{
    CarSelectState* select = CarSelectState::getSingletonPtr();
    auto names = [this](OgreBites::TrayLocation tray) {
        std::vector<std::string> list;
        for (OgreBites::Widget* w : trays()->getWidgets(tray))
            list.push_back(w->getName());
        return list;
    };
    auto shows = [&](int index) {
        SCOPED_TRACE(CarRoster::player(index).name);
        EXPECT_EQ(select->getCarNameLabel()->getCaption(), CarRoster::player(index).displayName);
        for (int figure = 0; figure < CarSelectState::FIGURE_COUNT; ++figure)
            EXPECT_FLOAT_EQ(select->getCharacterBar(figure)->getProgress(),
                            CarSelectState::barOf(index, static_cast<CarSelectState::Figure>(figure)));
    };
    run({
        waitForMainMenu(GL),
        [&]() { click("Start"); return true; },
        [&]() { return top() == select; },
        [&]() {
            EXPECT_EQ(names(OgreBites::TL_LEFT),
                      (std::vector<std::string>{"CarName", "AccelerationBar", "HandlingBar", "TopSpeedBar"}));
            EXPECT_EQ(names(OgreBites::TL_RIGHT), (std::vector<std::string>{"Apply", "Back"}));
            EXPECT_EQ(names(OgreBites::TL_TOP), (std::vector<std::string>{"CarMenu"}));
            shows(0);
            select->getCarMenu()->selectItem(2);
            return true;
        },
        [&]() {
            shows(2);
            // The best car in a figure has the full bar: the runner turns best.
            EXPECT_FLOAT_EQ(select->getCharacterBar(CarSelectState::FIGURE_HANDLING)->getProgress(), 1.0f);
            click("Back");
            return true;
        },
        [&]() { return top() == MainMenuState::getSingletonPtr(); },
        quit(),
    });
}
