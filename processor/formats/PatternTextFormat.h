#pragma once

#include "Pattern.h"
#include "PatternHeaderValues.h"

#include <cstddef>
#include <string>

// The pattern text file ("*.pat"), the parameter file (".param") beside it and the Reason
// patch document, as in-memory texts. Lines end with CR LF; the readers accept CR LF and LF.
namespace patterntext
{
// printf into a std::string (appends).
void appendFormat(std::string& out, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Whether the bytes are pattern text: no control bytes (a binary file is none) and either a
// meta tag, or a first line that is no comment starting with a note name of the older layout.
// Every file that is loaded as a pattern passes this first.
bool isPatternText(const char* data, size_t size);

// Reads a pattern text into pattern. The text is parsed into a copy that replaces the pattern
// only at the end, so the pattern never holds half of a file. When values is given it is
// reset and receives the named values of every comment line.
void readPatternText(const char* data, size_t size, Pattern& pattern, PatternHeaderValues* values);

// The text of a pattern file: meta-tag line, the header-value line when values is given,
// one line per step within the length.
std::string writePatternText(const Pattern& pattern, const PatternHeaderValues* values);

// The parameter file path of a pattern file: the file name's extension (the part from its
// last '.') replaced by ".param"; a name without one gets ".param" appended. Dots in folder
// names are left alone.
std::string paramFilePath(const std::string& patternPath);

// One entry of a parameter file.
struct ParamEntry
{
    std::string name;   // at most kMaxParamNameLength characters kept
    double value = 0.0;
};
constexpr int kParamFileEntries = 21;
constexpr size_t kMaxParamNameLength = 255;

// The parameter file text: per parameter a quoted display name, " = " and "%.8f".
std::string writeParamText(const char* const names[kParamFileEntries], const float values[kParamFileEntries]);

// Reads up to 21 entries; returns how many were read. Reading stops at the first entry that
// is not a quoted name, "=" and a number.
int parseParamText(const char* data, size_t size, ParamEntry entries[kParamFileEntries]);

// The Reason "JukeboxPatch" document of a pattern and, when given, its sound values.
std::string writeRepatchText(const Pattern& pattern, const PatternHeaderValues* values);

// One value element of the patch document: the "Value" start tag with the property name and
// type "number", the value with six decimals, the end tag.
void writeRepatchValue(const char* property, float value, std::string& out);

// The product identifier written into the patch document.
extern const char* const kRepatchProductId;
}
