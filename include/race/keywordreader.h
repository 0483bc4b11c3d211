// KeywordReader: the line format shared by the car properties file and the
// track files: a keyword up to the next space, then a value. Stored files
// rely on its exact quirks, so it is a thin layer over istream::getline:
//  - a keyword ends only at a space (a line break before it becomes part of
//    the keyword), and holds at most 19 characters;
//  - a keyword or value longer than its limit fails the stream, after which
//    every keyword reads empty;
//  - an empty keyword (end of file, a leading space, a failed stream) ends
//    the reading.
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

private:
    std::ifstream in;   // the file, closed by the destructor
};
