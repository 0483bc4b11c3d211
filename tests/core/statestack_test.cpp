// The game manager's state stack: change, push, pop and a change nested in
// enter, observed through states that record every call they receive.
#include "core/gamemanager.h"
#include "core/gamestate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Log shared by every RecordingState; the fixture clears it, so each test compares the exact
    // order of calls since its own start.
    std::vector<std::string> calls;

    class RecordingState : public GameState
    {
    public:
        explicit RecordingState(const std::string& name) : name(name) {}

        // With next set, enter switches state from inside its own enter, then logs
        // "enter-continues" to show where control comes back.
        void enter() override
        {
            calls.push_back(name + ".enter");
            if (next)
            {
                changeState(next);
                calls.push_back(name + ".enter-continues");
            }
        }
        void exit() override   { calls.push_back(name + ".exit"); }
        void pause() override  { calls.push_back(name + ".pause"); }
        void resume() override { calls.push_back(name + ".resume"); }
        void update(unsigned long) override {}
        void keyPressed(const OIS::KeyEvent&) override { calls.push_back(name + ".keyPressed"); }
        void keyReleased(const OIS::KeyEvent&) override {}
        void mouseMoved(const OIS::MouseEvent&) override {}
        void mousePressed(const OIS::MouseEvent&, OIS::MouseButtonID) override {}
        void mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID) override {}

        std::string name;
        GameState*  next = nullptr;   // changed to from inside enter
    };

    class StateStackTest : public ::testing::Test
    {
    protected:
        // Each test starts with an empty log.
        StateStackTest() : a("a"), b("b"), c("c"), manager(GameManager::getSingletonPtr()) { calls.clear(); }
        ~StateStackTest() override
        {
            // Empty the stack without touching the states, then drop the manager.
            while (!manager->getStateStack().empty())
                manager->popState();
            delete manager;
        }

        // The stack is compared by pointer, bottom first: {&a, &b} means b is on top.
        std::vector<GameState*> stack() const { return manager->getStateStack(); }

        RecordingState a, b, c;
        GameManager* manager;
    };
}

// A change on an empty stack exits nothing: the first change logs only "a.enter", the second logs
// a.exit before b.enter.
TEST_F(StateStackTest, ChangeOnEmptyStackOnlyAppendsAndEnters)
{
    manager->changeState(&a);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.enter"}));
    EXPECT_EQ(stack(), (std::vector<GameState*>{&a}));

    manager->changeState(&b);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.enter", "a.exit", "b.enter"}));
    EXPECT_EQ(stack(), (std::vector<GameState*>{&b}));
}

// The state below is paused before the new one enters and resumed only after the popped one exits.
TEST_F(StateStackTest, PushThenPopPausesAndResumesTheStateBelow)
{
    manager->changeState(&a);
    calls.clear();
    manager->pushState(&b);
    EXPECT_EQ(stack(), (std::vector<GameState*>{&a, &b}));
    manager->popState();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.pause", "b.enter", "b.exit", "a.resume"}));
    EXPECT_EQ(stack(), (std::vector<GameState*>{&a}));
}

// A second pop on the empty stack adds nothing to the log, so its size stays 1.
TEST_F(StateStackTest, PopOfTheLastStateLeavesAnEmptyStack)
{
    manager->changeState(&a);
    calls.clear();
    manager->popState();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.exit"}));
    EXPECT_TRUE(stack().empty());
    manager->popState();   // nothing to do
    EXPECT_EQ(calls.size(), 1u);
}

// The manager runs a.exit and b.enter before the nested changeState returns, so
// "a.enter-continues" comes last and only b is left on the stack.
TEST_F(StateStackTest, ChangeInsideEnterExitsTheEnteringStateFirst)
{
    a.next = &b;
    manager->changeState(&a);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.enter", "a.exit", "b.enter", "a.enter-continues"}));
    EXPECT_EQ(stack(), (std::vector<GameState*>{&b}));
}

// Only the top, b, is exited; a underneath gets no pause, resume or exit.
TEST_F(StateStackTest, ChangeReplacesOnlyTheTopOfAPushedStack)
{
    manager->changeState(&a);
    manager->pushState(&b);
    calls.clear();
    manager->changeState(&c);
    EXPECT_EQ(calls, (std::vector<std::string>{"b.exit", "c.enter"}));
    EXPECT_EQ(stack(), (std::vector<GameState*>{&a, &c}));
}

TEST_F(StateStackTest, InputGoesToTheTopStateOnly)
{
    // With b pushed over a, only b receives the key, and keyPressed returns true.
    manager->changeState(&a);
    manager->pushState(&b);
    calls.clear();
    OIS::KeyEvent key(nullptr, OIS::KC_A, 'a');
    EXPECT_TRUE(manager->keyPressed(key));
    EXPECT_EQ(calls, (std::vector<std::string>{"b.keyPressed"}));
}

TEST_F(StateStackTest, StatesDriveTheStackThroughTheGameManager)
{
    // pushState, popState and changeState called on a state reach the same stack as calls on the
    // manager: push and pop log pause, enter, exit and resume, and the change exits a for c.
    manager->changeState(&a);
    calls.clear();
    a.pushState(&b);
    b.popState();
    a.changeState(&c);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.pause", "b.enter", "b.exit", "a.resume", "a.exit", "c.enter"}));
}
