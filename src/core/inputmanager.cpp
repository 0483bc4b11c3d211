/*
 * Wraps one OIS input system bound to the render window and passes its keyboard, mouse and
 * joystick events on to named listeners. initialise creates the system and one buffered object per
 * device found, with this object as each device's callback. capture then polls every device, and
 * OIS calls the handlers at the end of the file, which hand each event to every listener of that
 * kind. Listeners are only accepted for devices that exist, so they must be added after
 * initialise.
 */
#include "core/inputmanager.h"

#include <OgreRenderWindow.h>

#include <sstream>

InputManager::InputManager()
    : inputSystem(nullptr), mouse(nullptr), keyboard(nullptr)
{
}

InputManager::~InputManager()
{
    // Devices are destroyed through the input system before the system itself.
    if (inputSystem)
    {
        if (mouse)
        {
            inputSystem->destroyInputObject(mouse);
            mouse = nullptr;
        }
        if (keyboard)
        {
            inputSystem->destroyInputObject(keyboard);
            keyboard = nullptr;
        }
        for (OIS::JoyStick* joystick : joysticks)
            inputSystem->destroyInputObject(joystick);
        joysticks.clear();
        OIS::InputManager::destroyInputSystem(inputSystem);
        inputSystem = nullptr;
    }
    keyListeners.clear();
    mouseListeners.clear();
    joystickListeners.clear();
}

void InputManager::initialise(Ogre::RenderWindow* renderWindow)
{
    // A second call does nothing, so the window that was bound first stays bound.
    if (inputSystem)
        return;

    // The X11 window handle is a full unsigned long; a narrower integer would
    // let the render system write past it.
    unsigned long windowHandle = 0;
    renderWindow->getCustomAttribute("WINDOW", &windowHandle);
    std::ostringstream handleText;
    // OIS takes the handle as decimal text.
    handleText << windowHandle;

    OIS::ParamList parameters;
    parameters.insert(std::make_pair(std::string("WINDOW"), handleText.str()));
    // Leave the desktop usable: no grabs; the trays draw their own cursor.
    parameters.insert(std::make_pair(std::string("x11_mouse_grab"), std::string("false")));
    parameters.insert(std::make_pair(std::string("x11_keyboard_grab"), std::string("false")));
    parameters.insert(std::make_pair(std::string("x11_mouse_hide"), std::string("true")));

    inputSystem = OIS::InputManager::createInputSystem(parameters);

    if (inputSystem->getNumberOfDevices(OIS::OISKeyboard) > 0)
    {
        // Passing true makes the object buffered, so events arrive through the callbacks during
        // capture.
        keyboard = static_cast<OIS::Keyboard*>(inputSystem->createInputObject(OIS::OISKeyboard, true));
        keyboard->setEventCallback(this);
        // Unicode translation fills in the text character of key events, not only the key code.
        keyboard->setTextTranslation(OIS::Keyboard::Unicode);
    }
    if (inputSystem->getNumberOfDevices(OIS::OISMouse) > 0)
    {
        mouse = static_cast<OIS::Mouse*>(inputSystem->createInputObject(OIS::OISMouse, true));
        mouse->setEventCallback(this);
        unsigned int width, height, depth;
        int left, top;
        renderWindow->getMetrics(width, height, depth, left, top);
        // The window's size becomes the mouse's range. It can be changed later through
        // setWindowExtents.
        setWindowExtents(static_cast<int>(width), static_cast<int>(height));
    }
    int count = inputSystem->getNumberOfDevices(OIS::OISJoyStick);
    if (count > 0)
    {
        // One object is created per joystick found, and index order here is what getJoystick uses.
        joysticks.resize(count);
        for (int i = 0; i < count; ++i)
        {
            joysticks[i] = static_cast<OIS::JoyStick*>(inputSystem->createInputObject(OIS::OISJoyStick, true));
            joysticks[i]->setEventCallback(this);
        }
    }
}

// Callbacks to listeners happen inside these capture calls.
void InputManager::capture()
{
    if (mouse)
        mouse->capture();
    if (keyboard)
        keyboard->capture();
    for (OIS::JoyStick* joystick : joysticks)
        joystick->capture();
}

void InputManager::addKeyListener(OIS::KeyListener* listener, const std::string& name)
{
    // Without a keyboard the listener is dropped silently. A listener added before initialise is
    // lost in the same way.
    if (keyboard)
        keyListeners.insert(std::make_pair(name, listener));
}

void InputManager::addMouseListener(OIS::MouseListener* listener, const std::string& name)
{
    if (mouse)
        mouseListeners.insert(std::make_pair(name, listener));
}

void InputManager::addJoystickListener(OIS::JoyStickListener* listener, const std::string& name)
{
    if (!joysticks.empty())
        joystickListeners.insert(std::make_pair(name, listener));
}

// These remove by name and do nothing if the name is absent.
void InputManager::removeKeyListener(const std::string& name)      { keyListeners.erase(name); }
void InputManager::removeMouseListener(const std::string& name)    { mouseListeners.erase(name); }
void InputManager::removeJoystickListener(const std::string& name) { joystickListeners.erase(name); }

namespace
{
    template <typename Map, typename Listener>
    void eraseFirstWithListener(Map& map, Listener* listener)
    {
        // Only the first entry holding this pointer is removed. A listener registered under two
        // names keeps its other entry.
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->second == listener)
            {
                map.erase(it);
                return;
            }
    }
}

void InputManager::removeKeyListener(OIS::KeyListener* listener)           { eraseFirstWithListener(keyListeners, listener); }
void InputManager::removeMouseListener(OIS::MouseListener* listener)       { eraseFirstWithListener(mouseListeners, listener); }
void InputManager::removeJoystickListener(OIS::JoyStickListener* listener) { eraseFirstWithListener(joystickListeners, listener); }

void InputManager::removeAllListeners()
{
    keyListeners.clear();
    mouseListeners.clear();
    joystickListeners.clear();
}

void InputManager::removeAllKeyListeners()      { keyListeners.clear(); }
void InputManager::removeAllMouseListeners()    { mouseListeners.clear(); }
void InputManager::removeAllJoystickListeners() { joystickListeners.clear(); }

// No mouse means there is nothing to size.
void InputManager::setWindowExtents(int width, int height)
{
    if (!mouse)
        return;
    const OIS::MouseState& state = mouse->getMouseState();
    // OIS declares width and height mutable in MouseState, which is why they can be set through
    // the const reference.
    state.width = width;
    state.height = height;
}

OIS::Mouse*    InputManager::getMouse()    { return mouse; }
OIS::Keyboard* InputManager::getKeyboard() { return keyboard; }

OIS::JoyStick* InputManager::getJoystick(unsigned int index)
{
    // An index past the end gives nullptr rather than failing.
    return index < joysticks.size() ? joysticks[index] : nullptr;
}

int InputManager::getNumOfJoysticks()
{
    return static_cast<int>(joysticks.size());
}

bool InputManager::keyPressed(const OIS::KeyEvent& e)
{
    // Listeners' return values are ignored, and this always returns true to OIS. The same holds
    // for every handler below.
    for (auto& entry : keyListeners)
        entry.second->keyPressed(e);
    return true;
}

bool InputManager::keyReleased(const OIS::KeyEvent& e)
{
    for (auto& entry : keyListeners)
        entry.second->keyReleased(e);
    return true;
}

bool InputManager::mouseMoved(const OIS::MouseEvent& e)
{
    for (auto& entry : mouseListeners)
        entry.second->mouseMoved(e);
    return true;
}

bool InputManager::mousePressed(const OIS::MouseEvent& e, OIS::MouseButtonID id)
{
    for (auto& entry : mouseListeners)
        entry.second->mousePressed(e, id);
    return true;
}

bool InputManager::mouseReleased(const OIS::MouseEvent& e, OIS::MouseButtonID id)
{
    for (auto& entry : mouseListeners)
        entry.second->mouseReleased(e, id);
    return true;
}

bool InputManager::buttonPressed(const OIS::JoyStickEvent& e, int button)
{
    for (auto& entry : joystickListeners)
        entry.second->buttonPressed(e, button);
    return true;
}

bool InputManager::buttonReleased(const OIS::JoyStickEvent& e, int button)
{
    for (auto& entry : joystickListeners)
        entry.second->buttonReleased(e, button);
    return true;
}

bool InputManager::axisMoved(const OIS::JoyStickEvent& e, int axis)
{
    for (auto& entry : joystickListeners)
        entry.second->axisMoved(e, axis);
    return true;
}

bool InputManager::sliderMoved(const OIS::JoyStickEvent& e, int sliderID)
{
    for (auto& entry : joystickListeners)
        entry.second->sliderMoved(e, sliderID);
    return true;
}

bool InputManager::povMoved(const OIS::JoyStickEvent& e, int pov)
{
    for (auto& entry : joystickListeners)
        entry.second->povMoved(e, pov);
    return true;
}
