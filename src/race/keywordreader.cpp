#include "race/keywordreader.h"

#include <vector>

KeywordReader::KeywordReader(const std::string& fileName)
    : in(fileName.c_str())
{
}

std::string KeywordReader::keyword()
{
    return value(MAX_KEYWORD, ' ');
}

std::string KeywordReader::value(int maxChars, char delim)
{
    // getline stores at most maxChars characters; one more without meeting
    // the delimiter sets failbit, and a failed stream reads empty from then on.
    std::vector<char> buffer(static_cast<size_t>(maxChars) + 1, '\0');
    in.getline(buffer.data(), maxChars + 1, delim);
    return std::string(buffer.data());
}
