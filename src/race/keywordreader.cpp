#include "race/keywordreader.h"

#include <algorithm>
#include <vector>

KeywordReader::KeywordReader(const std::string& fileName)
    : in(fileName.c_str()), line(1), lastKeywordLine(1)
{
}

std::string KeywordReader::keyword()
{
    const bool failedBefore = in.fail();
    lastKeywordLine = line;
    std::string word = value(MAX_KEYWORD, ' ');
    // Leading line breaks belong to the keyword; the line it starts on is
    // the one after them.
    lastKeywordLine += static_cast<int>(std::count(word.begin(), word.end(), '\n'));
    if (word.empty() && !failedBefore && !in.fail() && !in.eof())
        noteStop(lastKeywordLine, "a keyword is empty (the line starts with a space, or two spaces "
                                  "follow each other); the rest of the file is not read");
    return word;
}

std::string KeywordReader::value(int maxChars, char delim)
{
    // getline stores at most maxChars characters; one more without meeting
    // the delimiter sets failbit, and a failed stream reads empty from then on.
    std::vector<char> buffer(static_cast<size_t>(maxChars) + 1, '\0');
    const bool failedBefore = in.fail();
    const int startLine = line;
    in.getline(buffer.data(), maxChars + 1, delim);
    std::string text(buffer.data());
    line += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if (!failedBefore && in.fail() && !in.eof())
    {
        std::string ending = delim == '\n' ? "the end of the line" : delim == ' ' ? "a space" : "its delimiter";
        noteStop(startLine, "more than " + std::to_string(maxChars) + " characters before " + ending +
                            " ('" + text.substr(0, 24) + (text.size() > 24 ? "..." : "") +
                            "'); the rest of the file is not read");
    }
    else if (!in.fail() && delim == '\n' && in.gcount() > static_cast<std::streamsize>(text.size()))
        ++line;   // the delimiter that ended the value was a line break
    return text;
}

void KeywordReader::noteStop(int atLine, const std::string& why)
{
    if (reason.empty())
        reason = "line " + std::to_string(atLine) + ": " + why;
}
