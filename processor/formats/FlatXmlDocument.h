#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An XML document read in one pass into two flat arrays, its elements and their attributes,
// which hold positions in the caller's text: nothing of the text is copied, and an attribute
// value is unescaped only when it is read. It is the plug-in state's reader: a state holds
// some 8,000 elements and 50,000 attributes, which as a tree of framework objects cost more
// than 100,000 small allocations and left the heap fragmented.
//
// It reads a text exactly as the framework's XML parser (juce::parseXML) reads it, quirks
// included, so that every lookup answers what the framework's tree would answer:
//  - the same refusals: an empty text, an unterminated "<?xml" header or DOCTYPE, and every
//    error the parser stops at; an error it carries on after (an unknown entity, a malformed
//    character reference) clears an earlier one, as there;
//  - comments and processing instructions wherever white space may stand, CDATA sections,
//    text content, "</...>" closing whatever element is open, both quote styles, white space
//    by the C library's iswspace and name characters by its table and iswalnum;
//  - the entities &amp; &quot; &apos; &lt; &gt; (letters compared ignoring case by towupper),
//    decimal and hexadecimal character references with the parser's own digit rules and
//    its encoding of any value, an unknown entity read as its name, and one in text content
//    whose name starts with '<' read as markup (its elements become children there);
//  - tag names compared ignoring case by towupper (the framework's hasTagName), attribute
//    names compared exactly, the first match counting.
// One construct is left to the framework's parser (parse() gives needsTreeParser): an entity
// looked up in a DOCTYPE's internal subset. That parser recurses once per nesting level and
// can expand such entities without end, so the document is refused instead when the DOCTYPE
// holds a '&' or the text holds more than kMaxTreeParserTags '<'. A text whose end cuts a
// hexadecimal character reference short is refused too (the framework's parser reads past
// the end of its text there), and so is text content that follows a processing instruction
// (that parser goes round in a loop without end there). Unlike that parser this one holds
// its place in an array, so no nesting depth can exhaust the stack.
//
// The text ends at its size or at its first NUL byte. It is UTF-8 (well-formed in the strict
// sense, checked by the caller) or Latin-1, every byte one character; either way the values
// come out as the UTF-8 bytes the framework's string would hold.
class FlatXmlDocument
{
public:
    enum class Encoding
    {
        utf8,
        latin1
    };

    enum class Result
    {
        parsed,           // root() is the document's element
        refused,          // no document element (what the framework's parser gives as null)
        needsTreeParser   // a construct left to the framework's parser, see above
    };

    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr size_t kMaxTreeParserTags = 256;   // some 300 bytes of stack per level there

    // Reads the text, which must stay unchanged while the document is used.
    Result parse(const char* text, size_t size, Encoding encoding);

    uint32_t root() const { return rootElement; }

    // The framework's tag test: equal ignoring case.
    bool hasTagName(uint32_t element, std::string_view name) const;
    // The first child element with that tag name, or kNone.
    uint32_t child(uint32_t element, std::string_view name) const;
    // For each i from 0 to count - 1, the first child element named prefix followed by the
    // decimal i (no leading zeros), or kNone: what child() gives for each name, in one pass.
    void indexedChildren(uint32_t element, std::string_view prefix, uint32_t* out, int count) const;
    // The first attribute with exactly that name, or kNone.
    uint32_t attribute(uint32_t element, std::string_view name) const;
    // The attribute's value as the framework's string would hold it (UTF-8; a character
    // reference that is no Unicode scalar value comes out in the framework's own encoding of
    // it). The view points into the text or into scratch.
    std::string_view value(uint32_t attribute, std::string& scratch) const;

    // The document as it was read: an element's tag name and an attribute's name as they
    // stand in the text, the children of an element in order (kNone after the last) and its
    // attributes, the indices [firstAttribute, attributeEnd).
    std::string_view tagName(uint32_t element) const;
    uint32_t firstChild(uint32_t element) const { return element < elements.size() ? elements[element].firstChild : kNone; }
    uint32_t nextSibling(uint32_t element) const { return element < elements.size() ? elements[element].nextSibling : kNone; }
    uint32_t firstAttribute(uint32_t element) const { return element < elements.size() ? elements[element].firstAttribute : 0; }
    uint32_t attributeEnd(uint32_t element) const { return element < elements.size() ? elements[element].attributeEnd : 0; }
    std::string_view attributeName(uint32_t attribute) const;
    size_t elementCount() const { return elements.size(); }
    size_t attributeCount() const { return attributes.size(); }

private:
    struct Element
    {
        uint32_t nameBegin, nameEnd;
        uint32_t firstAttribute, attributeEnd;
        uint32_t firstChild, lastChild, nextSibling;
    };
    // valueBegin and valueEnd span a value without entities; when kDecode is set in
    // valueEnd, valueBegin is the opening quote and the value is read again from there.
    struct Attribute
    {
        uint32_t nameBegin, nameEnd;
        uint32_t valueBegin, valueEnd;
    };
    static constexpr uint32_t kDecode = 0x80000000u;

    struct Reader;
    friend struct Reader;

    uint32_t upperCase(uint32_t c) const;
    // The position after `what` matched ignoring case from p (text ending at end), or
    // kNotFound.
    size_t matchIgnoringCase(size_t p, size_t end, std::string_view what) const;
    static constexpr size_t kNotFound = static_cast<size_t>(-1);

    const unsigned char* text = nullptr;
    size_t length = 0;
    bool latin1 = false;
    uint32_t rootElement = kNone;
    uint32_t asciiUpper[128] {};
    bool asciiSpace[128] {};
    std::vector<Element> elements;
    std::vector<Attribute> attributes;
    // (attribute, end of text) for the values to unescape that lie in an entity read as
    // markup: their text ends at the entity's ';'
    std::vector<std::pair<uint32_t, uint32_t>> shortValues;
};
