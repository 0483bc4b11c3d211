// The input manager on a real window under Xvfb: devices are opened, the
// listener maps are ordered by name, keep the first listener of a name and
// remove by name or by pointer, and real mouse motion reaches the listeners
// during capture.
#include "core/inputmanager.h"
#include "xvfbdisplay.h"

#include <Ogre.h>
#include <OgreWindowEventUtilities.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
    // Every Listener appends to this one log as "tag:down:code", "tag:up:code" or "tag:move".
    // SetUp clears it, so each test's expected sequence starts from empty.
    std::vector<std::string> heard;

    // One object can serve as both key and mouse listener. Its tag, not the name it was registered
    // under, is what shows up in heard, so a listener added under two names still logs a single
    // tag.
    class Listener : public OIS::KeyListener, public OIS::MouseListener
    {
    public:
        explicit Listener(const std::string& tag) : tag(tag) {}
        bool keyPressed(const OIS::KeyEvent& e) override
        {
            heard.push_back(tag + ":down:" + std::to_string(e.key));
            // Even with this false, the test below expects the manager's keyPressed to return true
            // and listener B to still hear the press.
            return false;   // results are ignored
        }
        bool keyReleased(const OIS::KeyEvent& e) override
        {
            heard.push_back(tag + ":up:" + std::to_string(e.key));
            return true;
        }
        bool mouseMoved(const OIS::MouseEvent&) override { heard.push_back(tag + ":move"); return true; }
        bool mousePressed(const OIS::MouseEvent&, OIS::MouseButtonID) override { return true; }
        bool mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID) override { return true; }
        std::string tag;
    };

    class InputManagerTest : public ::testing::Test
    {
    protected:
        // The display, Root and window are shared by the whole suite, and each test re-initialises
        // only the manager. The display comes first so the window opens on it. Entering the game
        // directory comes before Root because the plugins file path is relative.
        static void SetUpTestSuite()
        {
            display.reset(new XvfbDisplay(640, 480));
            enterGameDirectory();
            root = new Ogre::Root("config/Plugins.cfg", "", "/tmp/ravelin_inputmanager_test.log");
            Ogre::RenderSystem* gl = root->getRenderSystemByName("OpenGL Rendering Subsystem");
            ASSERT_NE(gl, nullptr);
            gl->setConfigOption("Full Screen", "No");
            // This size is what the mouse state is later expected to report: width 640, height
            // 480.
            gl->setConfigOption("Video Mode", "640 x  480");
            root->setRenderSystem(gl);
            window = root->initialise(true, "Input test");
        }
        // Root is deleted before the display is reset, so the window closes while its display
        // still exists.
        static void TearDownTestSuite()
        {
            delete root;
            root = nullptr;
            display.reset();
        }

        // TearDown deleted the previous manager, so getSingletonPtr makes a fresh one here, with
        // empty listener maps.
        void SetUp() override
        {
            heard.clear();
            input = InputManager::getSingletonPtr();
            input->initialise(window);
        }
        void TearDown() override { delete input; }

        static std::unique_ptr<XvfbDisplay> display;
        static Ogre::Root* root;
        static Ogre::RenderWindow* window;
        InputManager* input = nullptr;
    };

    std::unique_ptr<XvfbDisplay> InputManagerTest::display;
    Ogre::Root* InputManagerTest::root = nullptr;
    Ogre::RenderWindow* InputManagerTest::window = nullptr;

    // Tests call the manager's handlers directly with this event, which has no device and a text
    // value of 0, instead of going through OIS.
    OIS::KeyEvent key(OIS::KeyCode code) { return OIS::KeyEvent(nullptr, code, 0); }
}

TEST_F(InputManagerTest, OpensKeyboardAndMouseButNoJoystick)
{
    ASSERT_NE(input->getKeyboard(), nullptr);
    ASSERT_NE(input->getMouse(), nullptr);
    EXPECT_EQ(input->getNumOfJoysticks(), 0);
    EXPECT_EQ(input->getJoystick(0), nullptr);
    EXPECT_EQ(input->getMouse()->getMouseState().width, 640);
    EXPECT_EQ(input->getMouse()->getMouseState().height, 480);

    OIS::Keyboard* keyboard = input->getKeyboard();
    // The second initialise on the same window must not reopen devices: the keyboard pointer stays
    // the same.
    input->initialise(window);   // a second call keeps the devices
    EXPECT_EQ(input->getKeyboard(), keyboard);
}

TEST_F(InputManagerTest, ListenersHearEventsInNameOrderAndFirstOfANameStays)
{
    // B is added before A but hears second. The intruder's registration under "A" does not replace
    // a.
    Listener a("A"), b("B"), intruder("X");
    input->addKeyListener(&b, "B");
    input->addKeyListener(&a, "A");
    input->addKeyListener(&intruder, "A");   // name taken: ignored
    EXPECT_TRUE(input->keyPressed(key(OIS::KC_W)));
    EXPECT_TRUE(input->keyReleased(key(OIS::KC_W)));
    // 17 is the code KC_W carries in these events, as logged by the listeners.
    EXPECT_EQ(heard, (std::vector<std::string>{"A:down:17", "B:down:17", "A:up:17", "B:up:17"}));
}

TEST_F(InputManagerTest, RemovalByNameByPointerAndAll)
{
    Listener a("A"), b("B");
    // The same listener sits under two names, and the mouse map holds it separately under a third.
    input->addKeyListener(&a, "first");
    input->addKeyListener(&a, "second");
    input->addKeyListener(&b, "third");
    input->addMouseListener(&a, "mouse");

    // The cast picks the key-listener overload, since Listener is both kinds. Only the entry named
    // "first" goes, so a still hears through "second".
    input->removeKeyListener(static_cast<OIS::KeyListener*>(&a));   // only "first"
    input->keyPressed(key(OIS::KC_1));
    // KC_1 arrives as code 2.
    EXPECT_EQ(heard, (std::vector<std::string>{"A:down:2", "B:down:2"}));

    heard.clear();
    input->removeKeyListener("third");
    // An unknown name is removed without effect.
    input->removeKeyListener("missing");
    input->keyPressed(key(OIS::KC_1));
    EXPECT_EQ(heard, (std::vector<std::string>{"A:down:2"}));

    heard.clear();
    input->removeAllListeners();
    input->keyPressed(key(OIS::KC_1));
    // After removeAllListeners the mouse map is empty too, so this move reaches no one.
    input->mouseMoved(OIS::MouseEvent(nullptr, OIS::MouseState()));
    EXPECT_TRUE(heard.empty());
}

TEST_F(InputManagerTest, JoystickListenersNeedAJoystick)
{
    class Pad : public OIS::JoyStickListener
    {
    public:
        bool buttonPressed(const OIS::JoyStickEvent&, int) override { heard.push_back("pad"); return true; }
        bool buttonReleased(const OIS::JoyStickEvent&, int) override { return true; }
        bool axisMoved(const OIS::JoyStickEvent&, int) override { return true; }
    } pad;
    input->addJoystickListener(&pad, "pad");
    // No joystick was opened, so the pad's handler must not be reached: heard stays empty.
    input->buttonPressed(OIS::JoyStickEvent(nullptr, OIS::JoyStickState()), 0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(InputManagerTest, ANewInstanceAfterDeletionIsFreshAndEmpty)
{
    Listener a("A");
    input->addKeyListener(&a, "A");
    // Deleting the instance drops its listeners. The next getSingletonPtr returns a manager with
    // no devices until initialise.
    delete input;
    input = InputManager::getSingletonPtr();
    EXPECT_EQ(input->getKeyboard(), nullptr);
    EXPECT_EQ(input->getMouse(), nullptr);
    input->initialise(window);
    input->keyPressed(key(OIS::KC_1));
    EXPECT_TRUE(heard.empty());
}

TEST_F(InputManagerTest, RealMouseMotionArrivesDuringCapture)
{
    Listener a("A");
    input->addMouseListener(&a, "A");
    // xdotool moves the real pointer on the Xvfb display. The step fails if the command is missing
    // or exits non-zero.
    ASSERT_EQ(std::system("xdotool mousemove 100 100 sleep 0.1 mousemove 120 110"), 0);
    // A reference into the live mouse state: its values change as capture runs.
    const OIS::MouseState& state = input->getMouse()->getMouseState();
    // Polls up to 300 times at 10 ms (about three seconds). The message pump lets the window
    // process X events, then capture delivers them to the listeners.
    for (int i = 0; i < 300 && heard.empty(); ++i)
    {
        OgreBites::WindowEventUtilities::messagePump();
        input->capture();
        usleep(10000);
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "A:move");
    // OIS tracks the pointer from relative motion; it has left the corner.
    EXPECT_GT(state.X.abs + state.Y.abs, 0);
}
