#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

// Text from outside the program (skin files, "Gui.ini", the data-folder settings file, saved
// states, names reported by other libraries) becomes a juce::String only through these
// functions. They accept any bytes and always give a well-formed String:
//
//  - The text ends at its first NUL byte, as a C string does; the bytes after it are ignored.
//  - A text that is well-formed UTF-8 is taken as UTF-8, byte for byte unchanged.
//  - Any other text is read as Latin-1 (ISO 8859-1) as a whole: every byte is one character
//    U+0001 to U+00FF. A name saved in Latin-1 by an older editor ("Voil\xE0") so keeps its
//    accented letters, and nothing of the text is lost.
//
// Well-formed means the strict form of UTF-8: no overlong encodings (C0 80, E0 80 80,
// F0 80 80 80 ...), no UTF-16 surrogates (U+D800 to U+DFFF), nothing above U+10FFFF, no
// continuation byte without its lead byte, no lead byte without all its continuation bytes,
// and none of the bytes C0, C1, F5 to FF.
//
// The framework's UTF-8 readers (String::fromUTF8, String (const char*), CharPointer_UTF8)
// must never see bytes that did not pass this check: on malformed input they size a string
// by the characters they decode and then copy all the bytes, writing past the buffer; and
// CharPointer_UTF8::isValidString lets overlong forms through.
namespace safetext
{
// True when the size bytes at data are well-formed UTF-8 in the strict sense above. A NUL
// byte is an ordinary character here (callers cut at the first NUL themselves).
bool isStrictUtf8(const char* data, size_t size);

// The conversion: size bytes at data (up to the first NUL) into a String.
juce::String fromBytes(const void* data, size_t size);

// A zero-terminated text of which at most limit bytes are read (a missing terminator is no
// fault). Null gives the empty String.
juce::String fromCString(const char* text, size_t limit);

// The bytes of a std::string, which may hold anything.
juce::String fromStdString(const std::string& bytes);

// A whole text file of at most maxBytes bytes, converted as above after a UTF-8 byte-order
// mark at its start is dropped. False (and text empty) when the file cannot be read or is
// larger than maxBytes.
bool loadFile(const juce::File& file, juce::String& text, size_t maxBytes);
}
