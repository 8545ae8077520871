#include "platform/xml/xmlindex.h"

#include <cstring>

#include <emmintrin.h>

namespace korvel {

namespace {

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool IsNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
// Name characters of the fast path: ASCII letters, digits, '_', ':', '-', '.'.
struct NameTable {
    bool is[256] = {};
    constexpr NameTable() {
        for (int c = 0; c < 256; ++c)
            is[c] = IsNameStart(static_cast<unsigned char>(c)) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }
};
constexpr NameTable kName;
inline bool IsNameChar(unsigned char c) { return kName.is[c]; }

// Whether n bytes agree; both sides may be read eight bytes past n.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    std::uint64_t x, y;
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    if (!n)
        return true;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return ((x ^ y) & ((std::uint64_t(1) << (8 * n)) - 1u)) == 0;
}

// The next '<' at or after p (null when none before end); *special is set when a '&' or a CR
// comes before it. Reads up to 15 bytes past end.
inline char* FindTag(char* p, const char* end, bool* special) {
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; p < end; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lt)));
        const unsigned sp = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, cr))));
        if (m) {
            const unsigned i = unsigned(__builtin_ctz(m));
            if (sp & ((1u << i) - 1u))
                *special = true;
            return p + i < end ? p + i : nullptr;
        }
        if (sp)
            *special = true;
    }
    return nullptr;
}

void PutUtf8(char*& out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out++ = char(cp);
    } else if (cp < 0x800) {
        *out++ = char(0xC0 | (cp >> 6));
        *out++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = char(0xE0 | (cp >> 12));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    } else {
        *out++ = char(0xF0 | (cp >> 18));
        *out++ = char(0x80 | ((cp >> 12) & 0x3F));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    }
}

// Decodes a text in place as the full parser does (the five entities, character references, line
// ends to LF) and ends it with a NUL; false for any reference the fast path does not take.
bool DecodeText(char* s, char* end) {
    char* out = s;
    for (char* p = s; p < end;) {
        const char c = *p;
        if (c == '\r') {
            *out++ = '\n';
            p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
            continue;
        }
        if (c != '&') {
            *out++ = c;
            ++p;
            continue;
        }
        const char* semi = static_cast<const char*>(std::memchr(p, ';', std::size_t(end - p)));
        if (!semi || semi - p > 12)
            return false;
        const std::size_t n = std::size_t(semi - p - 1);
        const char* r = p + 1;
        if (n == 2 && r[0] == 'l' && r[1] == 't')
            *out++ = '<';
        else if (n == 2 && r[0] == 'g' && r[1] == 't')
            *out++ = '>';
        else if (n == 3 && std::memcmp(r, "amp", 3) == 0)
            *out++ = '&';
        else if (n == 4 && std::memcmp(r, "apos", 4) == 0)
            *out++ = '\'';
        else if (n == 4 && std::memcmp(r, "quot", 4) == 0)
            *out++ = '"';
        else if (n >= 2 && r[0] == '#') {
            std::uint32_t cp = 0;
            const bool hex = r[1] == 'x';
            std::size_t i = hex ? 2 : 1;
            if (i >= n)
                return false;
            for (; i < n; ++i) {
                const char d = r[i];
                if (d >= '0' && d <= '9')
                    cp = cp * (hex ? 16 : 10) + std::uint32_t(d - '0');
                else if (hex && d >= 'a' && d <= 'f')
                    cp = cp * 16 + std::uint32_t(d - 'a' + 10);
                else if (hex && d >= 'A' && d <= 'F')
                    cp = cp * 16 + std::uint32_t(d - 'A' + 10);
                else
                    return false;
            }
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            PutUtf8(out, cp);
        } else {
            return false;
        }
        p = const_cast<char*>(semi) + 1;
    }
    *out = 0;
    return true;
}

// Skips what may stand outside the document element: white space, comments, the declaration at the
// very start and processing instructions. False at anything else but an element or the end.
bool SkipMisc(const char* base, const char*& p, const char* end) {
    for (;;) {
        while (p < end && IsSpace(*p))
            ++p;
        if (p == end || *p != '<')
            return p == end;
        if (p[1] == '?') {
            if (std::memcmp(p + 2, "xml", 3) == 0 && (IsSpace(p[5]) || p[5] == '?') && p != base)
                return false;  // a declaration anywhere but at the start
            const char* close = static_cast<const char*>(memmem(p + 2, std::size_t(end - p - 2), "?>", 2));
            if (!close)
                return false;
            p = close + 2;
        } else if (p[1] == '!') {
            if (std::memcmp(p, "<!--", 4) != 0)
                return false;  // a document type or character data: the full parser takes it
            const char* close = static_cast<const char*>(memmem(p + 4, std::size_t(end - p - 4), "-->", 3));
            if (!close)
                return false;
            p = close + 3;
        } else {
            return true;
        }
    }
}

struct Open {
    std::uint32_t entry;
    std::uint32_t lastChild;
    const char* name;
    std::uint32_t nameLen;
};

}  // namespace

const char* TXMLIndex::Attribute(std::uint32_t e, const char* name) const {
    if (e >= count)
        return nullptr;
    for (std::uint32_t a = entries[e].attrs; a && attrs[a].name; ++a)
        if (std::strcmp(Str(attrs[a].name), name) == 0)
            return Str(attrs[a].value);
    return nullptr;
}

bool XMLBuildIndex(const QByteArray& utf8, TXMLIndex& ix, bool keepSpace) {
    const std::size_t size = std::size_t(utf8.size());
    if (size == 0 || size >= 0xFFFFFF00u)
        return false;
    // A private copy, with zeros behind it so that a look a few bytes ahead never leaves it.
    ix.text = QByteArray(qsizetype(size + 32), Qt::Uninitialized);
    char* const base = ix.text.data();
    std::memcpy(base, utf8.constData(), size);
    std::memset(base + size, 0, 32);
    const char* const end = base + size;
    std::uint32_t cap = std::uint32_t(size / 20 + 64);
    ix.store.reset(new TXMLEntry[cap]);
    TXMLEntry* es = ix.store.get();
    std::uint32_t count = 0;
    ix.attrs.clear();
    ix.attrs.push_back({0, 0});
    auto done = [&](bool ok) {
        ix.entries = es;
        ix.count = count;
        return ok;
    };

    const char* cp = base;
    if (!SkipMisc(base, cp, end) || cp == end)
        return done(false);
    char* p = const_cast<char*>(cp);

    Open stack[128];
    int depth = 0;
    for (;;) {
        // p is at the '<' of a start tag (the byte itself may already be a NUL ending a text).
        char* const nameStart = p + 1;
        if (!IsNameStart(static_cast<unsigned char>(*nameStart)))
            return done(false);
        char* q = nameStart + 1;
        const char* colon = *nameStart == ':' ? nameStart : nullptr;
        for (;; ++q) {
            const auto c = static_cast<unsigned char>(*q);
            if (!IsNameChar(c))
                break;
            if (c == ':') {
                if (colon)
                    return done(false);
                colon = q;
            }
        }
        char* const nameEnd = q;
        const std::size_t nameLen = std::size_t(nameEnd - nameStart);
        const std::size_t localOff = colon ? std::size_t(colon - nameStart) + 1 : 0;
        if (localOff > 255 || nameLen - localOff > 0xFFFF || nameLen == localOff)
            return done(false);

        if (count == cap) {
            cap *= 2;
            TXMLEntry* grown = new TXMLEntry[cap];
            std::memcpy(grown, es, count * sizeof(TXMLEntry));
            ix.store.reset(grown);
            es = grown;
        }
        const std::uint32_t index = count++;
        TXMLEntry& e = es[index];
        e.name = std::uint32_t(nameStart - base);
        e.value = 0;
        e.next = 0;
        e.key = XMLLocalKeyPadded(nameStart + localOff, nameLen - localOff);
        e.attrs = 0;
        e.localLen = std::uint16_t(nameLen - localOff);
        e.localOff = std::uint8_t(localOff);
        e.flags = 0;
        e.mask = 0;
        if (depth > 0) {
            Open& parent = stack[depth - 1];
            TXMLEntry& pe = es[parent.entry];
            if (pe.flags & TXMLEntry::kText)
                return done(false);  // text and elements mixed
            pe.flags |= TXMLEntry::kChildren;
            const std::uint64_t bit = TXMLEntry::Bit(e.key);
            if (pe.mask & bit)
                for (std::uint32_t c = parent.entry + 1; c; c = es[c].next)
                    if (es[c].key == e.key) {
                        e.flags |= TXMLEntry::kNotFirst;
                        break;
                    }
            pe.mask |= bit;
            if (parent.lastChild)
                es[parent.lastChild].next = index;
            parent.lastChild = index;
        } else if (index != 0) {
            return done(false);  // a second document element
        }

        // Attributes.
        bool empty = false;
        if (*q != '>') {
            for (;;) {
                const char* s = q;
                while (IsSpace(*q))
                    ++q;
                if (*q == '>') {
                    ++q;
                    break;
                }
                if (*q == '/') {
                    if (q[1] != '>')
                        return done(false);
                    q += 2;
                    empty = true;
                    break;
                }
                if (q == s || !IsNameStart(static_cast<unsigned char>(*q)))
                    return done(false);
                char* an = q;
                while (IsNameChar(static_cast<unsigned char>(*q)))
                    ++q;
                char* anEnd = q;
                while (IsSpace(*q))
                    ++q;
                if (*q != '=')
                    return done(false);
                ++q;
                while (IsSpace(*q))
                    ++q;
                const char quote = *q;
                if (quote != '"' && quote != '\'')
                    return done(false);
                char* v = q + 1;
                char* vEnd = static_cast<char*>(std::memchr(v, quote, std::size_t(end - v)));
                if (!vEnd)
                    return done(false);
                for (const char* t = v; t < vEnd; ++t)
                    if (*t == '&' || *t == '<' || *t == '\r' || *t == '\n' || *t == '\t')
                        return done(false);  // values the full parser rewrites
                if (!e.attrs)
                    e.attrs = std::uint32_t(ix.attrs.size());
                if (anEnd - an >= 5 && std::memcmp(an, "xmlns", 5) == 0)
                    e.flags |= TXMLEntry::kDeclares;
                ix.attrs.push_back({std::uint32_t(an - base), std::uint32_t(v - base)});
                q = vEnd + 1;
                *anEnd = 0;
                *vEnd = 0;
            }
            if (e.attrs)
                ix.attrs.push_back({0, 0});
        } else {
            ++q;
        }
        *nameEnd = 0;

        if (!empty) {
            if (depth == 128)
                return done(false);
            stack[depth++] = Open{index, 0, nameStart, std::uint32_t(nameLen)};
        }
        p = q;
        if (depth == 0) {
            const char* rest = p;
            return done(SkipMisc(base, rest, end) && rest == end);
        }

        // The open element's content up to the next tag; close tags, until a start tag.
        for (;;) {
            char* lt = p;
            if (*p != '<') {
                bool special = false;
                lt = FindTag(p, end, &special);
                if (!lt)
                    return done(false);
                char* t = p;
                while (t < lt && IsSpace(*t))
                    ++t;
                if (t == lt && keepSpace) {
                    // White space kept as a text node: the element's text when it holds nothing else;
                    // beside character data it would make a second text node.
                    TXMLEntry& te = es[stack[depth - 1].entry];
                    if ((te.flags & TXMLEntry::kText) || lt[1] == '!')
                        return done(false);
                    if (lt[1] == '/' && !(te.flags & TXMLEntry::kChildren))
                        t = p;  // taken as text below
                }
                if (t < lt) {
                    // Text: kept whole, as the full parser keeps it.
                    TXMLEntry& te = es[stack[depth - 1].entry];
                    if ((te.flags & (TXMLEntry::kChildren | TXMLEntry::kText)) || lt[1] != '/')
                        return done(false);  // text and elements mixed
                    te.flags |= TXMLEntry::kText;
                    te.value = std::uint32_t(p - base);
                    if (!special)
                        *lt = 0;  // the close tag is read past its '<' below
                    else if (!DecodeText(p, lt))
                        return done(false);
                }
            }
            p = lt;
            if (p[1] == '!' && std::memcmp(p, "<![CDATA[", 9) == 0) {
                // Character data: the element's single text, taken as it stands.
                TXMLEntry& te = es[stack[depth - 1].entry];
                char* data = p + 9;
                char* close = static_cast<char*>(memmem(data, std::size_t(end - data), "]]>", 3));
                if (!close || (te.flags & (TXMLEntry::kChildren | TXMLEntry::kText)) ||
                    std::memchr(data, '\r', std::size_t(close - data)))
                    return done(false);
                te.flags |= TXMLEntry::kText;
                te.value = std::uint32_t(data - base);
                *close = 0;
                p = close + 3;
                continue;
            }
            if (p[1] != '/')
                break;
            // A close tag: the open element's name, optional white space, '>'.
            const Open& open = stack[depth - 1];
            char* c = p + 2;
            if (!SameBytes(c, open.name, open.nameLen))
                return done(false);
            c += open.nameLen;
            while (IsSpace(*c))
                ++c;
            if (*c != '>')
                return done(false);
            p = c + 1;
            if (--depth == 0) {
                const char* rest = p;
                return done(SkipMisc(base, rest, end) && rest == end);
            }
        }
        if (p[1] == '!' || p[1] == '?')
            return done(false);  // comments, character data and instructions inside: the full parser
    }
}

}  // namespace korvel
