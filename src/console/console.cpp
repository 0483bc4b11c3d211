/*
 * Keeps a command console: registered items bind a name to a variable of a given type or to a
 * function, and execute splits a typed line into words and reads, sets or calls the matching item.
 * print keeps a bounded list of output lines, and history is bounded the same way; lowering either
 * limit trims the stored entries at once. Lines can be queued and run later in one batch, and a
 * first word that matches no item goes to an optional callback.
 */
#include "console/console.h"

#include <cstdlib>
#include <sstream>

Console::Console(unsigned historyLimit, unsigned lineLimit, bool echo,
                 ConsoleFunction unknownCommandCallback, int historyPosition)
    : echo(echo),
      historyPosition(historyPosition),
      historyLimit(historyLimit),
      lineLimit(lineLimit),
      unknownCommandCallback(unknownCommandCallback)
{
}

Console::~Console()
{
}

void Console::print(const std::string& text)
{
    // Newlines are dropped so each stored entry is exactly one line of output.
    std::string copy;
    copy.reserve(text.size());
    for (char c : text)
        if (c != '\n')
            copy += c;
    lines.push_back(copy);
    // The oldest line goes first; with a limit of 0 the new line is removed at once and nothing is
    // kept.
    if (lines.size() > lineLimit)
        lines.pop_front();
}

bool Console::execute(std::string line)
{
    if (echo)
        print(line);

    history.push_back(line);
    // History keeps only the newest historyLimit lines; the oldest is erased from the front.
    if (history.size() > historyLimit)
        history.erase(history.begin());

    // Split at every single space: adjacent spaces give empty words, and a
    // line always yields at least one word.
    std::vector<std::string> words;
    std::string::size_type start = 0;
    for (;;)
    {
        std::string::size_type space = line.find(' ', start);
        if (space == std::string::npos)
        {
            words.push_back(line.substr(start));
            break;
        }
        words.push_back(line.substr(start, space - start));
        start = space + 1;
    }

    ConsoleItem* item = nullptr;
    // Lookup is linear and exact; with two items of one name the earlier-added one wins. An empty
    // line gives the single word "" and so matches only an item named "".
    for (ConsoleItem& candidate : items)
        if (candidate.name == words[0])
        {
            item = &candidate;
            break;
        }
    if (!item)
    {
        reportUnknown(words);
        return false;
    }

    switch (item->type)
    {
    case CTYPE_UCHAR:
    case CTYPE_CHAR:
    case CTYPE_UINT:
    case CTYPE_INT:
    case CTYPE_FLOAT:
        // Only one or two words do anything: the name alone prints the value, and the name with
        // one argument sets it; three or more words change nothing yet still return true.
        if (words.size() == 1)
        {
            std::ostringstream value;
            value << item->name << " = ";
            switch (item->type)
            {
            // Char and unsigned char stream as characters, not numbers, so a char holding 65
            // prints as A.
            case CTYPE_UCHAR: value << *static_cast<unsigned char*>(item->target); break;
            case CTYPE_CHAR:  value << *static_cast<char*>(item->target); break;
            case CTYPE_UINT:  value << *static_cast<unsigned int*>(item->target); break;
            case CTYPE_INT:   value << *static_cast<int*>(item->target); break;
            default:          value << *static_cast<float*>(item->target); break;
            }
            print(value.str());
        }
        else if (words.size() == 2)
        {
            const char* text = words[1].c_str();
            switch (item->type)
            {
            // atoi gives 0 for text that is not a number, and the result is narrowed: "300" stored
            // into an unsigned char becomes 44, and "-1" stored into an unsigned int becomes its
            // largest value.
            case CTYPE_UCHAR: *static_cast<unsigned char*>(item->target) = static_cast<unsigned char>(std::atoi(text)); break;
            case CTYPE_CHAR:  *static_cast<char*>(item->target) = static_cast<char>(std::atoi(text)); break;
            case CTYPE_UINT:  *static_cast<unsigned int*>(item->target) = static_cast<unsigned int>(std::atoi(text)); break;
            case CTYPE_INT:   *static_cast<int*>(item->target) = std::atoi(text); break;
            // strtof, not a cast of atof: a value beyond a float's range
            // becomes infinity instead of undefined behaviour.
            default:          *static_cast<float*>(item->target) = std::strtof(text, nullptr); break;
            }
        }
        return true;

    case CTYPE_STRING:
    {
        std::string* target = static_cast<std::string*>(item->target);
        if (words.size() == 1)
        {
            print(item->name + " = " + *target);
            return false;
        }
        target->clear();
        for (std::size_t i = 1; i < words.size(); ++i)
            *target += words[i];
        return true;
    }

    case CTYPE_FUNCTION:
        // Here the target pointer holds a function; it receives every word, the item name first.
        reinterpret_cast<ConsoleFunction>(item->target)(words);
        return true;

    default:
        reportUnknown(words);
        return false;
    }
}

void Console::reportUnknown(const std::vector<std::string>& words)
{
    if (unknownCommandCallback)
        unknownCommandCallback(words);
}

void Console::addItem(const std::string& name, void* target, int type)
{
    items.push_back(ConsoleItem{name, type, target});
}

void Console::removeItem(const std::string& name)
{
    // Only the first item with the name is removed; a name that is not found changes nothing.
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it->name == name)
        {
            items.erase(it);
            return;
        }
}

std::string Console::recallLastCommand()
{
    if (history.empty())
        return std::string();
    // Recall always jumps to the newest entry and records its index.
    historyPosition = static_cast<int>(history.size()) - 1;
    return history.back();
}

void Console::setUnknownCommandCallback(ConsoleFunction callback)
{
    unknownCommandCallback = callback;
}

void Console::setLineLimit(unsigned n)
{
    lineLimit = n;
    while (lines.size() > lineLimit)
        lines.pop_front();
}

void Console::setHistoryLimit(unsigned n)
{
    historyLimit = n;
    while (history.size() > historyLimit)
        history.erase(history.begin());
}

void Console::queueCommand(const std::string& line)
{
    commandQueue.push_back(line);
}

void Console::executeQueue()
{
    // A queued command may queue further lines; those run in a later call.
    std::list<std::string> pending;
    // Swapping moves the lines out at once, so the loop never walks a list that execute is
    // appending to.
    pending.swap(commandQueue);
    for (const std::string& line : pending)
        execute(line);
}
