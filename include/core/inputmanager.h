// InputManager: OIS for the game's one render window. Opens the keyboard,
// the mouse and every joystick in buffered mode and fans each event out to
// listeners registered under a name (maps ordered by name, so events reach
// listeners in name order). Listeners are not owned. A singleton that can be
// destroyed and created again: the game manager deletes it at the end of
// every engine pass and fetches a fresh one at the start of the next.
#pragma once

#include "core/singleton.h"

#include <OIS.h>

#include <map>
#include <string>
#include <vector>

namespace Ogre { class RenderWindow; }

class InputManager : public Singleton<InputManager>, public OIS::KeyListener, public OIS::MouseListener, public OIS::JoyStickListener
{
public:
    ~InputManager() override;

    void initialise(Ogre::RenderWindow* renderWindow);
    void capture();

    void addKeyListener(OIS::KeyListener* listener, const std::string& name);
    void addMouseListener(OIS::MouseListener* listener, const std::string& name);
    void addJoystickListener(OIS::JoyStickListener* listener, const std::string& name);

    void removeKeyListener(const std::string& name);
    void removeMouseListener(const std::string& name);
    void removeJoystickListener(const std::string& name);

    void removeKeyListener(OIS::KeyListener* listener);
    void removeMouseListener(OIS::MouseListener* listener);
    void removeJoystickListener(OIS::JoyStickListener* listener);

    void removeAllListeners();
    void removeAllKeyListeners();
    void removeAllMouseListeners();
    void removeAllJoystickListeners();

    void setWindowExtents(int width, int height);

    OIS::Mouse*    getMouse();
    OIS::Keyboard* getKeyboard();
    OIS::JoyStick* getJoystick(unsigned int index);
    int            getNumOfJoysticks();

    bool keyPressed(const OIS::KeyEvent& e) override;
    bool keyReleased(const OIS::KeyEvent& e) override;
    bool mouseMoved(const OIS::MouseEvent& e) override;
    bool mousePressed(const OIS::MouseEvent& e, OIS::MouseButtonID id) override;
    bool mouseReleased(const OIS::MouseEvent& e, OIS::MouseButtonID id) override;
    bool buttonPressed(const OIS::JoyStickEvent& e, int button) override;
    bool buttonReleased(const OIS::JoyStickEvent& e, int button) override;
    bool axisMoved(const OIS::JoyStickEvent& e, int axis) override;
    bool sliderMoved(const OIS::JoyStickEvent& e, int sliderID) override;
    bool povMoved(const OIS::JoyStickEvent& e, int pov) override;

private:
    InputManager();
    friend class Singleton<InputManager>;
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    OIS::InputManager*                             inputSystem;        // null until initialise; owned
    OIS::Mouse*                                    mouse;              // null without a mouse; owned
    OIS::Keyboard*                                 keyboard;           // null without a keyboard; owned
    std::vector<OIS::JoyStick*>                    joysticks;          // one per joystick found; owned
    std::map<std::string, OIS::KeyListener*>       keyListeners;       // by name; not owned
    std::map<std::string, OIS::MouseListener*>     mouseListeners;     // by name; not owned
    std::map<std::string, OIS::JoyStickListener*>  joystickListeners;  // by name; not owned
};
