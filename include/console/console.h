// Console: the engine-independent half of the developer console.
// Holds a bounded scroll-back, a bounded history of entered lines and a
// registry of named items (program variables and commands). It parses and
// runs one line at a time and hands lines that match no item to a callback.
// It draws nothing; OgreConsole renders the scroll-back. The console never
// owns the variables or functions its items point to: whoever registers an
// item keeps the target alive until the item is removed.
#pragma once

#include <list>
#include <string>
#include <vector>

// Type codes of a ConsoleItem.
enum
{
    CTYPE_UCHAR    = 0,   // unsigned char variable
    CTYPE_CHAR     = 1,   // char variable
    CTYPE_UINT     = 2,   // unsigned int variable
    CTYPE_INT      = 3,   // int variable
    CTYPE_FLOAT    = 4,   // float variable
    CTYPE_STRING   = 5,   // std::string variable
    CTYPE_FUNCTION = 6    // ConsoleFunction command
};

// A command, and the callback for unknown lines: both get every word of the
// line, the first one included.
typedef void (*ConsoleFunction)(const std::vector<std::string>& words);

struct ConsoleItem
{
    std::string name;     // word that selects the item; case-sensitive
    int         type;     // one of the CTYPE_ codes
    void*       target;   // variable address, or the ConsoleFunction of a command
};

class Console
{
public:
    Console(unsigned historyLimit, unsigned lineLimit, bool echo,
            ConsoleFunction unknownCommandCallback, int historyPosition);
    virtual ~Console();

    void print(const std::string& text);
    bool execute(std::string line);

    void addItem(const std::string& name, void* target, int type);
    void removeItem(const std::string& name);

    std::string recallLastCommand();
    void setUnknownCommandCallback(ConsoleFunction callback);
    void setLineLimit(unsigned n);
    void setHistoryLimit(unsigned n);

    void queueCommand(const std::string& line);
    void executeQueue();

    virtual std::string getText() = 0;

protected:
    std::list<std::string>   lines;                    // scroll-back, oldest first
    std::vector<std::string> history;                  // entered lines, oldest first
    bool                     echo;                     // print each executed line first
    int                      historyPosition;          // index of the entry last recalled
    unsigned                 historyLimit;             // max history entries
    unsigned                 lineLimit;                // max scroll-back lines
    ConsoleFunction          unknownCommandCallback;   // lines matching no item; may be null
    std::list<ConsoleItem>   items;                    // registry, in registration order
    std::list<std::string>   commandQueue;             // lines waiting for executeQueue

private:
    void reportUnknown(const std::vector<std::string>& words);
};
