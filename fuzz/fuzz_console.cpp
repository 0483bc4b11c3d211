// Fuzzes the console's command-line parser and variable setters: every line
// of the input is executed against one variable of each type and a command,
// directly and through the command queue.
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzzsupport.h"

namespace
{
    // Both get at least one word from the console.
    void unknown(const std::vector<std::string>& words) { (void)words.at(0); }
    void command(const std::vector<std::string>& words) { (void)words.at(0); }

    class FuzzConsole : public Console
    {
    public:
        FuzzConsole() : Console(16, 32, true, &unknown, 0) {}
        std::string getText() override { return std::string(); }
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    unsigned char uc = 0;
    char          c  = 0;
    unsigned int  u  = 0;
    int           i  = 0;
    float         f  = 0.0f;
    std::string   s;

    FuzzConsole console;
    console.addItem("uc", &uc, CTYPE_UCHAR);
    console.addItem("c", &c, CTYPE_CHAR);
    console.addItem("u", &u, CTYPE_UINT);
    console.addItem("i", &i, CTYPE_INT);
    console.addItem("f", &f, CTYPE_FLOAT);
    console.addItem("s", &s, CTYPE_STRING);
    console.addItem("cmd", reinterpret_cast<void*>(&command), CTYPE_FUNCTION);

    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        console.execute(line);
        console.queueCommand(line);
        start = end + 1;
    }
    console.executeQueue();
    console.recallLastCommand();
    console.setLineLimit(1);
    console.setHistoryLimit(0);
    return 0;
}
