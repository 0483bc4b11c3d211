// The console's parsing, limits, history and item types, on the real
// OgreConsole with the game's own limits (20 history entries, 50 lines).
#include "console/ogreconsole.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
    // File-scope recorders let plain function pointers capture what the console passes them. The
    // fixture clears them before each test.
    std::vector<std::vector<std::string>> unknownCalls;
    void recordUnknown(const std::vector<std::string>& words) { unknownCalls.push_back(words); }

    std::vector<std::vector<std::string>> commandCalls;
    void recordCommand(const std::vector<std::string>& words) { commandCalls.push_back(words); }

    // Reaches the console through its singleton, which any live OgreConsole registers, and prints
    // into its scrollback.
    void printUnknown(const std::vector<std::string>& words)
    {
        OgreConsole::getSingleton().print("Unknown command " + words[0]);
    }

    // Splits getText on newlines. A trailing newline adds no empty last entry, so the count equals
    // the printed lines.
    std::vector<std::string> linesOf(Console& console)
    {
        std::vector<std::string> lines;
        std::istringstream in(console.getText());
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }

    class ConsoleTest : public ::testing::Test
    {
    protected:
        ConsoleTest() : console(20, 50, false, nullptr, 0)
        {
            unknownCalls.clear();
            commandCalls.clear();
            // Every test starts with robox, a float at -200, already registered by address.
            console.addItem("robox", &robox, CTYPE_FLOAT);
        }

        float robox = -200.0f;
        OgreConsole console;
    };
}

TEST_F(ConsoleTest, FloatVariableShowSetAndSurplusWords)
{
    // One word shows the value as a new line. Two words set it by conversion, with empty or
    // non-numeric text giving 0, and print nothing. Three words change nothing. All of these
    // return true.
    struct Case { const char* line; bool result; float after; const char* printed; };
    const Case cases[] = {
        {"robox",        true, -200.0f, "robox = -200"},
        {"robox 12.5",   true, 12.5f,   nullptr},
        {"robox 1 2",    true, 12.5f,   nullptr},     // three words: nothing changes
        {"robox ",       true, 0.0f,    nullptr},     // empty second word converts to 0
        {"robox abc",    true, 0.0f,    nullptr},
        {"robox 0.1",    true, 0.1f,    nullptr},
        {"robox",        true, 0.1f,    "robox = 0.1"},
    };
    for (const Case& c : cases)
    {
        std::size_t before = linesOf(console).size();
        EXPECT_EQ(console.execute(c.line), c.result) << c.line;
        EXPECT_FLOAT_EQ(robox, c.after) << c.line;
        std::vector<std::string> lines = linesOf(console);
        if (c.printed)
        {
            ASSERT_EQ(lines.size(), before + 1) << c.line;
            EXPECT_EQ(lines.back(), c.printed) << c.line;
        }
        else
            EXPECT_EQ(lines.size(), before) << c.line;
    }
}

TEST_F(ConsoleTest, IntegerAndCharacterVariables)
{
    unsigned char uc = 'a';
    char ch = 'b';
    unsigned int ui = 7;
    int in = -3;
    console.addItem("uc", &uc, CTYPE_UCHAR);
    console.addItem("ch", &ch, CTYPE_CHAR);
    console.addItem("ui", &ui, CTYPE_UINT);
    console.addItem("in", &in, CTYPE_INT);

    console.execute("uc");
    console.execute("ch");
    console.execute("ui");
    console.execute("in");
    EXPECT_EQ(linesOf(console), (std::vector<std::string>{"uc = a", "ch = b", "ui = 7", "in = -3"}));

    console.execute("uc 322");   // atoi, truncated to one byte
    console.execute("ch 65");
    console.execute("ui 42");
    console.execute("in -17x");
    // 322 truncated to a byte is 322 - 256 = 66, and atoi stops at the x of -17x.
    EXPECT_EQ(uc, 66);
    EXPECT_EQ(ch, 'A');
    EXPECT_EQ(ui, 42u);
    EXPECT_EQ(in, -17);
}

// Unlike the float, showing a string returns false. Setting joins the remaining words with no
// separator, so the empty word from the double space drops out.
TEST_F(ConsoleTest, StringVariableShowReturnsFalseAndSetJoinsWords)
{
    std::string name = "red";
    console.addItem("name", &name, CTYPE_STRING);

    EXPECT_FALSE(console.execute("name"));
    EXPECT_EQ(linesOf(console).back(), "name = red");

    EXPECT_TRUE(console.execute("name big blue  car"));
    EXPECT_EQ(name, "bigbluecar");
}

// Lines split on each single space, so leading, doubled and trailing spaces yield empty words. A
// function item receives the whole word list, its own name included.
TEST_F(ConsoleTest, CommandGetsEveryWordIncludingEmptyOnes)
{
    console.addItem("go", reinterpret_cast<void*>(&recordCommand), CTYPE_FUNCTION);
    EXPECT_FALSE(console.execute(" go"));  // first word is empty: no match
    EXPECT_TRUE(commandCalls.empty());
    EXPECT_TRUE(console.execute("go  fast "));
    ASSERT_EQ(commandCalls.size(), 1u);
    EXPECT_EQ(commandCalls[0], (std::vector<std::string>{"go", "", "fast", ""}));
}

// Without a callback, an unknown line returns false and prints nothing. With one, the callback
// gets the split words, and an item with an unknown type code is handled like an unknown name.
TEST_F(ConsoleTest, UnknownLinesGoToTheCallback)
{
    EXPECT_FALSE(console.execute("warp 9"));   // no callback yet: nothing but history
    EXPECT_EQ(console.getText(), "");

    console.setUnknownCommandCallback(recordUnknown);
    EXPECT_FALSE(console.execute("Robox"));    // names are case-sensitive
    ASSERT_EQ(unknownCalls.size(), 1u);
    EXPECT_EQ(unknownCalls[0], (std::vector<std::string>{"Robox"}));

    int value = 0;
    console.addItem("odd", &value, 9);         // unknown type code
    EXPECT_FALSE(console.execute("odd 1"));
    EXPECT_EQ(unknownCalls.size(), 2u);
    EXPECT_EQ(value, 0);

    console.setUnknownCommandCallback(printUnknown);
    EXPECT_FALSE(console.execute("warp 9"));
    EXPECT_EQ(linesOf(console).back(), "Unknown command warp");
}

// When a name is registered twice, execute uses the first entry, and removeItem takes out only the
// first match, exposing the second.
TEST_F(ConsoleTest, DuplicateNamesFirstWinsAndRemoveTakesOnlyThatOne)
{
    float second = 5.0f;
    console.addItem("robox", &second, CTYPE_FLOAT);
    console.execute("robox 1");
    EXPECT_FLOAT_EQ(robox, 1.0f);
    EXPECT_FLOAT_EQ(second, 5.0f);

    console.removeItem("robox");
    console.execute("robox 2");
    EXPECT_FLOAT_EQ(robox, 1.0f);
    EXPECT_FLOAT_EQ(second, 2.0f);

    console.removeItem("robox");
    console.setUnknownCommandCallback(recordUnknown);
    EXPECT_FALSE(console.execute("robox"));
    console.removeItem("robox");               // nothing left: no effect
    // The single recorded call comes from the robox line above.
    EXPECT_EQ(unknownCalls.size(), 1u);
}

TEST_F(ConsoleTest, ScrollBackKeepsTheNewestFiftyLinesWithoutNewlines)
{
    for (int i = 1; i <= 51; ++i)
        console.print("line " + std::to_string(i));
    std::vector<std::string> lines = linesOf(console);
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 51");

    console.print("two\nparts\n");
    EXPECT_EQ(linesOf(console).back(), "twoparts");

    console.setLineLimit(3);
    EXPECT_EQ(console.getText(), "line 50\nline 51\ntwoparts\n");
}

// Recall is empty with no history and always returns the newest line, never stepping back. 21
// commands exceed the limit of 20, but the newest survives.
TEST_F(ConsoleTest, HistoryKeepsTwentyAndRecallGivesTheNewest)
{
    EXPECT_EQ(console.recallLastCommand(), "");
    for (int i = 1; i <= 21; ++i)
        console.execute("cmd" + std::to_string(i));
    EXPECT_EQ(console.recallLastCommand(), "cmd21");
    EXPECT_EQ(console.recallLastCommand(), "cmd21");   // no stepping further back

    console.setHistoryLimit(1);
    console.execute("last");
    EXPECT_EQ(console.recallLastCommand(), "last");
}

// The constructor sets the singleton pointer and the destructor clears it.
TEST(OgreConsoleSingleton, LivesAsLongAsTheInstance)
{
    EXPECT_EQ(OgreConsole::getSingletonPtr(), nullptr);
    {
        OgreConsole console(20, 50, false, nullptr, 0);
        EXPECT_EQ(OgreConsole::getSingletonPtr(), &console);
    }
    EXPECT_EQ(OgreConsole::getSingletonPtr(), nullptr);
}

// queueCommand runs nothing until executeQueue. That call leaves the queued lines, in order, and
// the output x = 1 in the text, then empties the queue so a second call adds nothing.
TEST(ConsoleQueue, QueuedLinesRunInOrderOnce)
{
    float x = 0.0f;
    OgreConsole console(20, 50, true, nullptr, 0);
    console.addItem("x", &x, CTYPE_FLOAT);
    console.queueCommand("x 1");
    console.queueCommand("x");
    EXPECT_EQ(console.getText(), "");
    console.executeQueue();
    EXPECT_EQ(console.getText(), "x 1\nx\nx = 1\n");
    console.executeQueue();
    EXPECT_EQ(console.getText(), "x 1\nx\nx = 1\n");
}
