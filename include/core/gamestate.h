// GameState: the interface of every screen of the game. The game manager
// keeps the states on one stack and calls these operations; a state drives
// the stack through the four non-virtual helpers, which forward to the game
// manager. Every concrete state is a process-wide singleton owned by the
// game manager (deleted through this interface at the end of the run), and
// GameState is always its first base.
#pragma once

#include <OIS.h>

class GameState
{
public:
    virtual ~GameState() {}

    virtual void enter() = 0;                                   // placed on top by change or push
    virtual void exit() = 0;                                    // removed by change, pop or teardown
    virtual void pause() = 0;                                   // another state pushed over it
    virtual void resume() = 0;                                  // the state above was popped
    virtual void update(unsigned long elapsedMilliseconds) = 0; // once per drawn frame, before rendering

    virtual void keyPressed(const OIS::KeyEvent& event) = 0;
    virtual void keyReleased(const OIS::KeyEvent& event) = 0;
    virtual void mouseMoved(const OIS::MouseEvent& event) = 0;
    virtual void mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) = 0;
    virtual void mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) = 0;

    // A gamepad's axis moved to `value` (OIS's -32768..32767), one of its
    // buttons went down or up, its d-pad points `direction` (OIS::Pov bits).
    // Screens that take no pad input leave these alone.
    virtual void padAxisMoved(int axis, int value) { (void)axis; (void)value; }
    virtual void padButton(int button, bool pressed) { (void)button; (void)pressed; }
    virtual void padDirection(int direction) { (void)direction; }
    // While this state is on top, the frame loop draws at most 60 frames a
    // second and sleeps the rest of each frame: screens that wait for the
    // player need no more. The race answers false and runs as fast as the
    // machine (or the window's vertical sync) lets it.
    virtual bool limitsFrameRate() const { return true; }

    // Whether the screen changes by itself while the player leaves it alone
    // (a turning car, an open console). A state that limits its frame rate
    // and answers false is drawn only after something that can change it -
    // input, a change of the stack, the window exposed or resized - and is
    // otherwise held: the loop still pumps window messages and input 60
    // times a second, but neither updates nor draws it.
    virtual bool animates() const { return true; }

    // The window has a new size; viewports, cameras and trays already follow
    // it. A state with widgets placed by the window's size moves them here.
    virtual void windowResized(unsigned int width, unsigned int height) { (void)width; (void)height; }

    void changeState(GameState* state);
    void pushState(GameState* state);
    void popState();
    void requestShutdown();
};
