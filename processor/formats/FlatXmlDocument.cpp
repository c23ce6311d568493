#include "FlatXmlDocument.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <wctype.h>

namespace
{

// The name characters below 160: letters, digits, '-', '.', ':' and '_'. From 160 on the
// C library's iswalnum decides.
bool isAsciiNameChar(uint32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == ':' || c == '_';
}

bool isNameChar(uint32_t c)
{
    return c < 160 ? isAsciiNameChar(c) : iswalnum(static_cast<wint_t>(c)) != 0;
}

int hexValue(uint32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A') + 10;
    return -1;
}

// The character at p of a text of n bytes and its length in bytes; 0 (length 0) at the end.
// A UTF-8 text has been checked by the caller, so its sequences are whole; a broken one
// would end early rather than read on.
uint32_t decodeAt(const unsigned char* t, size_t n, bool latin1, size_t p, size_t& bytes)
{
    if (p >= n)
    {
        bytes = 0;
        return 0;
    }
    const uint32_t lead = t[p];
    if (lead < 0x80 || latin1)
    {
        bytes = 1;
        return lead;
    }
    const size_t count = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    uint32_t c = lead & (0x3Fu >> (count - 1));
    size_t i = 1;
    for (; i < count && p + i < n && (t[p + i] & 0xC0) == 0x80; ++i)
        c = (c << 6) | (t[p + i] & 0x3Fu);
    bytes = i;
    return c;
}

// The growth of the arrays is reserved from the counts of '<' and '=' (each element needs
// one, each attribute one), up to these sizes; a larger document grows them as it goes.
constexpr size_t kReservedElements = 1u << 16;
constexpr size_t kReservedAttributes = 1u << 18;
} // namespace

// The parser's cursor and its flags. The text's end stands for the NUL the framework's
// string ends with: every read there gives 0.
struct FlatXmlDocument::Reader
{
    Reader(FlatXmlDocument& d, size_t tags) : doc(d), t(d.text), n(d.length), latin1(d.latin1), tagCount(tags) {}

    FlatXmlDocument& doc;
    const unsigned char* t;
    size_t n;
    bool latin1;

    size_t pos = 0;
    bool outOfData = false;
    bool errorOccurred = false;
    bool doctypeMayDefineEntities = false;   // a DOCTYPE with an internal subset
    bool doctypeHasAmpersand = false;
    size_t markupBegin = 0, markupEnd = 0;
    size_t tagCount;              // '<' in the whole text: the deepest nesting possible
    bool needsTree = false;       // left to the framework's parser
    bool refuse = false;          // refused outright (see the header)
    std::string* out = nullptr;   // where a value is unescaped to; none while parsing
    struct Miss
    {
        const char* what;
        size_t from, end;   // `what` is nowhere in [from, end)
    };
    Miss misses[6] {};

    unsigned at(size_t p) const { return p < n ? t[p] : 0u; }

    uint32_t code(size_t p, size_t& bytes) const { return decodeAt(t, n, latin1, p, bytes); }

    size_t next(size_t p) const
    {
        size_t bytes;
        code(p, bytes);
        return p + bytes;
    }

    // One character back, as the framework's UTF-8 pointer steps back.
    size_t previous(size_t p) const
    {
        if (p == 0)
            return 0;
        --p;
        if (!latin1)
            for (int count = 0; p > 0 && (t[p] & 0xC0) == 0x80 && ++count < 4;)
                --p;
        return p;
    }

    bool isSpace(uint32_t c) const { return c < 128 ? doc.asciiSpace[c] : iswspace(static_cast<wint_t>(c)) != 0; }

    // An error the framework's parser stops at, and one it carries on after (which forgets
    // an earlier one).
    void fail() { errorOccurred = true; }
    void carryOn() { errorOccurred = false; }

    // The next `what` at or after from, or kNotFound. A search that found nothing is
    // remembered: a hostile text can ask again from every later position (an '&' with no ';'
    // after it, over and over), and each would scan the rest of the text.
    size_t find(size_t from, const char* what)
    {
        if (from >= n)
            return kNotFound;
        Miss* miss = nullptr;
        for (Miss& m : misses)
        {
            if (m.what == nullptr || std::strcmp(m.what, what) == 0)
            {
                miss = &m;
                break;
            }
        }
        if (miss != nullptr && miss->what != nullptr && from >= miss->from && n <= miss->end)
            return kNotFound;
        const std::string_view rest(reinterpret_cast<const char*>(t) + from, n - from);
        const size_t at = rest.find(what);
        if (at != std::string_view::npos)
            return from + at;
        if (miss != nullptr)
            *miss = { what, from, n };
        return kNotFound;
    }

    bool startsWith(size_t p, const char* what) const
    {
        const size_t count = std::strlen(what);
        return p <= n && n - p >= count && std::memcmp(t + p, what, count) == 0;
    }

    // The bytes that match `what` ignoring case (character by character, equal or equal
    // after towupper), or 0 when they do not.
    size_t matchIgnoringCase(size_t p, const char* what) const
    {
        const size_t start = p;
        for (; *what != 0; ++what)
        {
            size_t bytes;
            const uint32_t c = code(p, bytes);
            const uint32_t w = static_cast<unsigned char>(*what);
            if (c != w && doc.upperCase(c) != doc.upperCase(w))
                return 0;
            p += bytes;
        }
        return p - start;
    }

    size_t endOfName(size_t p) const
    {
        for (;;)
        {
            size_t bytes;
            const uint32_t c = code(p, bytes);
            if (!isNameChar(c))
                return p;
            p += bytes;
        }
    }

    // White space, comments and processing instructions; the end sets outOfData.
    void skipSpace()
    {
        for (;;)
        {
            for (;;)
            {
                size_t bytes;
                const uint32_t c = code(pos, bytes);
                if (c == 0 || !isSpace(c))
                    break;
                pos += bytes;
            }
            if (pos >= n)
            {
                outOfData = true;
                return;
            }
            if (t[pos] == '<')
            {
                if (at(pos + 1) == '!' && at(pos + 2) == '-' && at(pos + 3) == '-')
                {
                    const size_t close = find(pos + 4, "-->");
                    if (close == kNotFound)
                    {
                        pos += 4;
                        outOfData = true;
                        return;
                    }
                    pos = close + 3;
                    continue;
                }
                if (at(pos + 1) == '?')
                {
                    const size_t close = find(pos + 2, "?>");
                    if (close == kNotFound)
                    {
                        pos += 2;
                        outOfData = true;
                        return;
                    }
                    pos = close + 2;
                    continue;
                }
            }
            return;
        }
    }

    uint32_t readNextChar()
    {
        size_t bytes;
        const uint32_t c = code(pos, bytes);
        if (c == 0)
            outOfData = true;
        pos += bytes;
        return c;
    }

    // ---- the unescaped value, when one is asked for
    void append(size_t from, size_t to)
    {
        if (out == nullptr)
            return;
        if (!latin1)
        {
            out->append(reinterpret_cast<const char*>(t) + from, to - from);
            return;
        }
        for (size_t i = from; i < to; ++i)
            appendCode(t[i]);
    }

    void appendAscii(char c)
    {
        if (out != nullptr)
            out->push_back(c);
    }

    // A character appended as the framework's string appends one: nothing for 0, else one
    // to four bytes of its UTF-8 pattern, whatever the value (it may be no Unicode scalar).
    void appendCode(uint32_t c)
    {
        if (out == nullptr || c == 0)
            return;
        if (c < 0x80)
        {
            out->push_back(static_cast<char>(c));
            return;
        }
        int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        out->push_back(static_cast<char>((0xFFu << (7 - extra)) | (c >> (extra * 6))));
        while (--extra >= 0)
            out->push_back(static_cast<char>(0x80u | (0x3Fu & (c >> (extra * 6)))));
    }

    // ---- entities; pos is at the '&'. In text content (inText) an unknown entity whose name
    // starts with '<' is markup to the framework's parser: true, with the name in
    // [markupBegin, markupEnd).
    bool readEntity(bool inText)
    {
        ++pos;
        static const struct { const char* name; char c; } named[] = {
            { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }, { "lt;", '<' }, { "gt;", '>' },
        };
        for (const auto& entity : named)
        {
            if (const size_t bytes = matchIgnoringCase(pos, entity.name))
            {
                pos += bytes;
                appendAscii(entity.c);
                return false;
            }
        }

        if (at(pos) == '#')
        {
            int64_t value = 0;
            ++pos;
            if (at(pos) == 'x' || at(pos) == 'X')
            {
                ++pos;
                int digits = 0;
                for (;;)
                {
                    size_t bytes;
                    const uint32_t c = code(pos, bytes);
                    if (c == ';')
                        break;
                    const int h = hexValue(c);
                    if (h < 0 || ++digits > 8)
                    {
                        carryOn();
                        break;
                    }
                    value = (value << 4) | h;
                    pos += bytes;
                }
                if (pos >= n)
                {
                    refuse = true;   // the framework's parser steps past the end of its text here
                    return false;
                }
                pos = next(pos);
            }
            else if (at(pos) >= '0' && at(pos) <= '9')
            {
                int digits = 0;
                for (;;)
                {
                    size_t bytes;
                    const uint32_t c = code(pos, bytes);
                    if (c == 0)
                    {
                        carryOn();
                        return false;
                    }
                    if (c == ';')
                        break;
                    if (++digits > 12)
                    {
                        carryOn();
                        break;
                    }
                    // every character counts as a digit here, letters included
                    value = value * 10 + (static_cast<int64_t>(c) - '0');
                    pos += bytes;
                }
                pos = next(pos);
            }
            else
            {
                carryOn();
                appendAscii('&');
                return false;
            }
            appendCode(static_cast<uint32_t>(static_cast<uint64_t>(value)));
            return false;
        }

        // Any other name runs to the next ';' anywhere in the text.
        const size_t semicolon = find(pos, ";");
        if (semicolon == kNotFound)
        {
            outOfData = true;
            appendAscii('&');
            return false;
        }
        const size_t nameBegin = pos;
        pos = semicolon + 1;
        if (doctypeMayDefineEntities)
        {
            leaveToTreeParser(!doctypeHasAmpersand);
            return false;
        }
        carryOn();   // an unknown entity stands as its name
        if (inText && at(nameBegin) == '<' && semicolon - nameBegin > 1)
        {
            markupBegin = nameBegin;
            markupEnd = semicolon;
            return true;
        }
        append(nameBegin, semicolon);
        return false;
    }

    void leaveToTreeParser(bool safeThere)
    {
        if (safeThere && tagCount <= kMaxTreeParserTags)
            needsTree = true;
        else
            refuse = true;
    }

    // ---- a quoted value; pos is at the opening quote. True when the value is the plain run
    // [begin, end) of the text, false when it must be unescaped.
    bool readQuoted(size_t& begin, size_t& end)
    {
        const uint32_t quote = readNextChar();
        begin = end = pos;
        bool first = true;
        while (!outOfData)
        {
            const size_t before = pos;
            const uint32_t c = readNextChar();
            if (c == quote)
                return first;   // empty, or closed after an entity
            pos = c == 0 ? previous(pos) : before;
            if (c == '&')
            {
                readEntity(false);
            }
            else
            {
                const size_t start = pos;
                for (;;)
                {
                    const unsigned b = at(pos);
                    if (b == quote)
                    {
                        append(start, pos);
                        ++pos;
                        if (first && c != 0)
                        {
                            begin = start;
                            end = pos - 1;
                            return true;
                        }
                        return false;
                    }
                    if (b == '&')
                    {
                        append(start, pos);
                        break;
                    }
                    if (pos >= n)
                    {
                        fail();   // unmatched quotes
                        outOfData = true;
                        break;
                    }
                    ++pos;   // only ASCII bytes are looked for, so byte steps do
                }
            }
            first = false;
        }
        return first;
    }

    // ---- an element's start tag and attributes (the framework's readNextElement up to its
    // children). Returns the new element or kNone; opensChildren when its content follows.
    uint32_t readElementStart(bool& opensChildren)
    {
        opensChildren = false;
        skipSpace();
        if (outOfData || at(pos) != '<')
            return kNone;
        ++pos;
        size_t nameEnd = endOfName(pos);
        if (nameEnd == pos)
        {
            // no tag name, but a gap after the '<' is allowed
            skipSpace();
            nameEnd = endOfName(pos);
            if (nameEnd == pos)
            {
                fail();
                return kNone;
            }
        }
        const auto index = static_cast<uint32_t>(doc.elements.size());
        const auto firstAttribute = static_cast<uint32_t>(doc.attributes.size());
        doc.elements.push_back({ static_cast<uint32_t>(pos), static_cast<uint32_t>(nameEnd), firstAttribute,
                                 firstAttribute, kNone, kNone, kNone });
        pos = nameEnd;

        for (;;)
        {
            skipSpace();
            size_t bytes;
            const uint32_t c = code(pos, bytes);
            if (c == '/' && at(pos + 1) == '>')
            {
                pos += 2;
                break;
            }
            if (c == '>')
            {
                ++pos;
                opensChildren = true;
                break;
            }
            if (isNameChar(c))
            {
                const size_t attributeName = pos;
                const size_t attributeNameEnd = endOfName(pos);
                pos = attributeNameEnd;
                skipSpace();
                if (readNextChar() == '=')
                {
                    skipSpace();
                    const unsigned quote = at(pos);
                    if (quote == '"' || quote == '\'')
                    {
                        size_t begin, end;
                        Attribute a { static_cast<uint32_t>(attributeName), static_cast<uint32_t>(attributeNameEnd),
                                      static_cast<uint32_t>(pos), 0 };
                        if (readQuoted(begin, end))
                        {
                            a.valueBegin = static_cast<uint32_t>(begin);
                            a.valueEnd = static_cast<uint32_t>(end);
                        }
                        else
                        {
                            a.valueEnd = kDecode;
                            if (n != doc.length)   // read inside an entity's markup, which ends early
                                doc.shortValues.push_back({ static_cast<uint32_t>(doc.attributes.size()),
                                                            static_cast<uint32_t>(n) });
                        }
                        doc.attributes.push_back(a);
                        continue;
                    }
                    // an unquoted value ends the start tag, with no error
                }
                else
                {
                    fail();   // expected '=' after the attribute's name
                }
            }
            else if (!outOfData)
            {
                fail();   // a character that cannot stand here
            }
            break;
        }
        doc.elements[index].attributeEnd = static_cast<uint32_t>(doc.attributes.size());
        return index;
    }

    void link(uint32_t parent, uint32_t child)
    {
        Element& p = doc.elements[parent];
        if (p.lastChild == kNone)
            p.firstChild = child;
        else
            doc.elements[p.lastChild].nextSibling = child;
        p.lastChild = child;
    }

    // The framework's parser reads content recursively; here a stack of frames holds where
    // it is: an element's content loop, the text loop within it, or the elements read from an
    // entity's name as markup (children of the element whose text holds the entity; the text
    // read there ends at the entity's ';', and afterwards the text loop goes on after it).
    enum class FrameKind : uint8_t
    {
        content,
        text,
        markup
    };
    struct Frame
    {
        uint32_t element;
        FrameKind kind;
        bool savedOutOfData;
        size_t savedPos, savedEnd;   // markup: where the text goes on, and its end
        size_t textStart = 0;        // text: where it began
    };

    // One turn of the content loop: a closing tag, a CDATA section, a child element (whose
    // content, if any, goes onto the stack) or the start of text.
    void contentStep(std::vector<Frame>& stack)
    {
        const uint32_t parent = stack.back().element;
        const size_t before = pos;
        skipSpace();
        if (outOfData)
        {
            fail();   // unmatched tags
            stack.pop_back();
            return;
        }
        if (at(pos) == '<')
        {
            const unsigned c1 = at(pos + 1);
            if (c1 == '/')
            {
                // any closing tag closes the open element
                const size_t close = find(pos, ">");
                if (close != kNotFound)
                    pos = close + 1;
                stack.pop_back();
                return;
            }
            if (c1 == '!' && startsWith(pos + 2, "[CDATA["))
            {
                pos += 9;
                const size_t close = find(pos, "]]>");
                if (close == kNotFound)
                {
                    fail();
                    outOfData = true;
                    pos = n;
                }
                else
                {
                    pos = close + 3;
                }
                return;
            }
            bool opensChildren;
            const uint32_t child = readElementStart(opensChildren);
            if (child == kNone)
            {
                stack.pop_back();
                return;
            }
            link(parent, child);
            if (opensChildren)
                stack.push_back({ child, FrameKind::content, false, 0, 0 });
            return;
        }
        // text, from before the white space
        pos = before;
        stack.back().kind = FrameKind::text;
        stack.back().textStart = before;
        textStep(stack);
    }

    void textStep(std::vector<Frame>& stack)
    {
        const uint32_t parent = stack.back().element;
        for (;;)
        {
            const unsigned c = at(pos);
            if (c == '<')
            {
                if (at(pos + 1) == '!' && at(pos + 2) == '-' && at(pos + 3) == '-')
                {
                    pos += 4;
                    const size_t close = find(pos, "-->");
                    if (close == kNotFound)
                    {
                        fail();   // unterminated comment
                        outOfData = true;
                        stack.pop_back();
                        return;
                    }
                    pos = close + 3;
                    continue;
                }
                if (pos == stack.back().textStart)
                {
                    // Text that follows a processing instruction: the framework's parser
                    // skips the instruction, finds text, steps back to the instruction to read
                    // the text from there, stops at its '<' and starts again, for ever.
                    refuse = true;
                    return;
                }
                stack.back().kind = FrameKind::content;
                return;
            }
            if (pos >= n)
            {
                fail();   // unmatched tags
                outOfData = true;
                stack.pop_back();
                return;
            }
            if (c == '&')
            {
                if (readEntity(true))
                {
                    stack.push_back({ parent, FrameKind::markup, outOfData, pos, n });
                    pos = markupBegin;
                    n = markupEnd;
                    outOfData = false;
                    return;
                }
                if (needsTree || refuse)
                    return;
            }
            else
            {
                while (pos < n && t[pos] != '<' && t[pos] != '&')
                    ++pos;
            }
        }
    }

    void markupStep(std::vector<Frame>& stack)
    {
        const uint32_t parent = stack.back().element;
        bool opensChildren;
        const uint32_t child = readElementStart(opensChildren);
        if (child == kNone)
        {
            const Frame frame = stack.back();
            stack.pop_back();
            pos = frame.savedPos;
            n = frame.savedEnd;
            outOfData = frame.savedOutOfData;
            return;
        }
        link(parent, child);
        if (opensChildren)
            stack.push_back({ child, FrameKind::content, false, 0, 0 });
    }

    Result parseDocument()
    {
        if (n == 0)
            return Result::refused;

        // the header
        skipSpace();
        if (startsWith(pos, "<?xml"))
        {
            const size_t close = find(pos, "?>");
            if (close == kNotFound)
                return Result::refused;
            pos = close + 2;
            skipSpace();
        }
        // the DOCTYPE, whose nested '<' and '>' must balance
        if (startsWith(pos, "<!DOCTYPE"))
        {
            pos += 9;
            const size_t start = pos;
            for (int depth = 1; depth > 0;)
            {
                const uint32_t c = readNextChar();
                if (outOfData)
                    return Result::refused;
                if (c == '<')
                    ++depth;
                else if (c == '>')
                    --depth;
            }
            // Without an internal subset nothing is defined in it: every entity is unknown there,
            // as without a DOCTYPE.
            doctypeMayDefineEntities = std::memchr(t + start, '[', pos - start) != nullptr;
            doctypeHasAmpersand = std::memchr(t + start, '&', pos - start) != nullptr;
        }

        bool opensChildren;
        doc.rootElement = readElementStart(opensChildren);
        std::vector<Frame> stack;
        if (doc.rootElement != kNone && opensChildren)
            stack.push_back({ doc.rootElement, FrameKind::content, false, 0, 0 });
        while (!stack.empty() && !needsTree && !refuse)
        {
            switch (stack.back().kind)
            {
                case FrameKind::content: contentStep(stack); break;
                case FrameKind::text: textStep(stack); break;
                case FrameKind::markup: markupStep(stack); break;
            }
        }
        if (refuse)
            return Result::refused;
        if (needsTree)
            return Result::needsTreeParser;
        if (errorOccurred || doc.rootElement == kNone)
            return Result::refused;
        return Result::parsed;
    }
};

FlatXmlDocument::Result FlatXmlDocument::parse(const char* data, size_t size, Encoding encoding)
{
    elements.clear();
    attributes.clear();
    shortValues.clear();
    rootElement = kNone;
    text = reinterpret_cast<const unsigned char*>(data);
    length = 0;
    if (data == nullptr)
        return Result::refused;
    const void* nul = std::memchr(data, 0, size);
    length = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - data) : size;
    if (length >= kDecode)
        return Result::refused;   // positions are held in 31 bits
    latin1 = encoding == Encoding::latin1;
    for (uint32_t c = 0; c < 128; ++c)
    {
        asciiUpper[c] = static_cast<uint32_t>(towupper(static_cast<wint_t>(c)));
        asciiSpace[c] = iswspace(static_cast<wint_t>(c)) != 0;
    }

    try
    {
        const size_t tags = static_cast<size_t>(std::count(data, data + length, '<'));
        const size_t equals = static_cast<size_t>(std::count(data, data + length, '='));
        elements.reserve(std::min(tags, kReservedElements));
        attributes.reserve(std::min(equals, kReservedAttributes));
        Reader reader(*this, tags);
        const Result result = reader.parseDocument();
        if (result != Result::parsed)
        {
            elements.clear();
            attributes.clear();
            shortValues.clear();
            rootElement = kNone;
        }
        return result;
    }
    catch (const std::bad_alloc&)
    {
        elements.clear();
        attributes.clear();
        rootElement = kNone;
        return Result::refused;   // a document too large for the memory there is
    }
}

uint32_t FlatXmlDocument::upperCase(uint32_t c) const
{
    return c < 128 ? asciiUpper[c] : static_cast<uint32_t>(towupper(static_cast<wint_t>(c)));
}

size_t FlatXmlDocument::matchIgnoringCase(size_t p, size_t end, std::string_view what) const
{
    for (const char ch : what)
    {
        size_t bytes;
        const uint32_t c = decodeAt(text, end, latin1, p, bytes);
        const uint32_t w = static_cast<unsigned char>(ch);
        if (c != w && upperCase(c) != upperCase(w))
            return kNotFound;
        p += bytes;
    }
    return p;
}

bool FlatXmlDocument::hasTagName(uint32_t element, std::string_view name) const
{
    if (element >= elements.size())
        return false;
    const Element& e = elements[element];
    return matchIgnoringCase(e.nameBegin, e.nameEnd, name) == e.nameEnd;
}

uint32_t FlatXmlDocument::child(uint32_t element, std::string_view name) const
{
    if (element >= elements.size())
        return kNone;
    for (uint32_t c = elements[element].firstChild; c != kNone; c = elements[c].nextSibling)
        if (hasTagName(c, name))
            return c;
    return kNone;
}

void FlatXmlDocument::indexedChildren(uint32_t element, std::string_view prefix, uint32_t* out, int count) const
{
    std::fill(out, out + count, kNone);
    if (element >= elements.size())
        return;
    for (uint32_t c = elements[element].firstChild; c != kNone; c = elements[c].nextSibling)
    {
        const Element& e = elements[c];
        size_t p = matchIgnoringCase(e.nameBegin, e.nameEnd, prefix);
        if (p == kNotFound || p == e.nameEnd)
            continue;
        // the decimal index without leading zeros, its digits compared as the tag test does
        int index = 0;
        int digits = 0;
        while (p < e.nameEnd)
        {
            size_t bytes;
            const uint32_t k = decodeAt(text, e.nameEnd, latin1, p, bytes);
            int digit = -1;
            for (uint32_t d = '0'; d <= '9' && digit < 0; ++d)
                if (k == d || upperCase(k) == upperCase(d))
                    digit = static_cast<int>(d - '0');
            if (digit < 0 || (digits > 0 && index == 0) || index >= count)
            {
                index = count;   // no index name
                break;
            }
            index = index * 10 + digit;
            ++digits;
            p += bytes;
        }
        if (index < count && out[index] == kNone)
            out[index] = c;
    }
}

std::string_view FlatXmlDocument::tagName(uint32_t element) const
{
    if (element >= elements.size())
        return {};
    const Element& e = elements[element];
    return { reinterpret_cast<const char*>(text) + e.nameBegin, static_cast<size_t>(e.nameEnd - e.nameBegin) };
}

std::string_view FlatXmlDocument::attributeName(uint32_t attribute) const
{
    if (attribute >= attributes.size())
        return {};
    const Attribute& a = attributes[attribute];
    return { reinterpret_cast<const char*>(text) + a.nameBegin, static_cast<size_t>(a.nameEnd - a.nameBegin) };
}

uint32_t FlatXmlDocument::attribute(uint32_t element, std::string_view name) const
{
    if (element >= elements.size())
        return kNone;
    const Element& e = elements[element];
    for (uint32_t i = e.firstAttribute; i < e.attributeEnd; ++i)
    {
        const Attribute& a = attributes[i];
        if (a.nameEnd - a.nameBegin == name.size() && std::memcmp(text + a.nameBegin, name.data(), name.size()) == 0)
            return i;
    }
    return kNone;
}

std::string_view FlatXmlDocument::value(uint32_t attribute, std::string& scratch) const
{
    if (attribute >= attributes.size())
        return {};
    const Attribute& a = attributes[attribute];
    const bool plain = (a.valueEnd & kDecode) == 0;
    if (plain)
    {
        const std::string_view raw(reinterpret_cast<const char*>(text) + a.valueBegin, a.valueEnd - a.valueBegin);
        if (!latin1 || std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return raw;
    }
    // Latin-1 converted, or the value read again from its opening quote keeping what it gives
    // (the same reading as while parsing: it started there with the same flags).
    scratch.clear();
    Reader reader(const_cast<FlatXmlDocument&>(*this), 0);
    reader.out = &scratch;
    if (plain)
    {
        reader.append(a.valueBegin, a.valueEnd);
        return scratch;
    }
    reader.pos = a.valueBegin;
    const auto shortValue = std::lower_bound(shortValues.begin(), shortValues.end(), attribute,
                                             [](const std::pair<uint32_t, uint32_t>& v, uint32_t i) { return v.first < i; });
    if (shortValue != shortValues.end() && shortValue->first == attribute)
        reader.n = shortValue->second;
    size_t begin, end;
    reader.readQuoted(begin, end);
    return scratch;
}
