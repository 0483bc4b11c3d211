// KeywordReader: the line format shared by the car properties file and the
// track files: a keyword up to the next space, then a value. Stored files
// rely on its exact quirks, so it is a thin layer over istream::getline:
//  - a keyword ends only at a space (a line break before it becomes part of
//    the keyword), and holds at most 19 characters;
//  - a keyword or value longer than its limit fails the stream, after which
//    every keyword reads empty;
//  - an empty keyword (end of file, a leading space, a failed stream) ends
//    the reading.
// It counts the lines it has passed, so that a reader can say which line of
// a hand-edited file stopped it and why (stopReason).
// Owns the file stream for its own lifetime.
#pragma once

#include <fstream>
#include <string>

class KeywordReader
{
public:
    static const int MAX_KEYWORD = 19;     // characters of a keyword

    explicit KeywordReader(const std::string& fileName);

    bool isOpen() const { return in.is_open(); }
    // True while another keyword may follow (the stream is not at its end).
    bool more() const { return in.is_open() && !in.eof(); }
    // Next keyword; empty means: stop reading.
    std::string keyword();
    // Value of at most maxChars characters, ending at `delim` (consumed).
    std::string value(int maxChars, char delim = '\n');

    // Line (from 1) on which the last keyword started.
    int keywordLine() const { return lastKeywordLine; }
    // Why the reading stopped before the end of the file, with the line
    // ("line 12: ..."); empty while it has not, or when the file ended.
    const std::string& stopReason() const { return reason; }

private:
    void noteStop(int atLine, const std::string& why);

    std::ifstream in;               // the file, closed by the destructor
    int           line;             // line of the next character to read, from 1
    int           lastKeywordLine;  // line on which the last keyword started
    std::string   reason;           // first reason the reading stopped early
};
