#include "platform/xml/xmlindex.h"

#include <cstddef>
#include <cstring>

#include <emmintrin.h>

namespace korvel {

namespace {

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool IsNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
// Name characters of the fast path: ASCII letters, digits, '_', ':', '-', '.'; and the bytes that
// may start a name.
struct NameTable {
    bool is[256] = {};
    bool start[256] = {};
    constexpr NameTable() {
        for (int c = 0; c < 256; ++c) {
            start[c] = IsNameStart(static_cast<unsigned char>(c));
            is[c] = start[c] || (c >= '0' && c <= '9') || c == '-' || c == '.';
        }
    }
};
constexpr NameTable kName;
inline bool IsNameChar(unsigned char c) { return kName.is[c]; }

// One bit per byte of v that is not a name character of the fast path.
inline unsigned StopMask(__m128i v) {
    // A range is one signed compare once an add moves its start to -128; letters are the bytes that
    // fall in 'a'..'z' with 0x20 set. Each step leaves its result in its variable operand, which
    // spares register copies.
    const __m128i notLetter = _mm_cmpgt_epi8(
        _mm_add_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(char(0x80 - 'a'))),
        _mm_set1_epi8(char(-128 + 25)));
    // '-', '.', '/', the digits and ':' are one run; '/' is put back below.
    const __m128i notRun =
        _mm_cmpgt_epi8(_mm_add_epi8(v, _mm_set1_epi8(char(0x80 - '-'))), _mm_set1_epi8(char(-128 + 13)));
    const __m128i under = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
    const __m128i slash = _mm_cmpeq_epi8(v, _mm_set1_epi8('/'));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_andnot_si128(under, _mm_and_si128(notLetter, notRun)), slash)));
}

// One bit per byte of v that is an ASCII letter or digit: the names of nearly every element. The
// saturating steps leave zero exactly for the bytes in each range.
inline unsigned AlnumMask(__m128i v) {
    const __m128i letter =
        _mm_subs_epu8(_mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), _mm_set1_epi8(25));
    const __m128i digit = _mm_subs_epu8(_mm_sub_epi8(v, _mm_set1_epi8('0')), _mm_set1_epi8(9));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(letter, digit), _mm_setzero_si128())));
}

// The first len bytes of a word (all of it from 8 on).
struct LowBytes {
    std::uint64_t mask[16] = {};
    constexpr LowBytes() {
        for (int n = 0; n < 16; ++n)
            mask[n] = n >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * n)) - 1u;
    }
};
constexpr LowBytes kLowBytes;

// The length of the run of name characters at s (the text's zeros end every run).
inline std::size_t NameLength(const char* s) {
    for (std::size_t n = 0;; n += 16) {
        const unsigned stop = StopMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n)));
        if (stop)
            return n + unsigned(__builtin_ctz(stop));
    }
}

// An element's name at s: its length and where its local part starts (0 without a prefix);
// false for a second colon.
inline bool ScanQName(const char* s, std::size_t& len, std::size_t& localOff) {
    const __m128i colon = _mm_set1_epi8(':');
    std::size_t off = 0;
    for (std::size_t n = 0;; n += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n));
        const unsigned stop = StopMask(v);
        // A colon is never a stop, so stop - 1 keeps exactly the colons before the first stop.
        const unsigned colons = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, colon))) & (stop ? stop - 1u : ~0u);
        if (colons) {
            if (off || (colons & (colons - 1u)))
                return false;
            off = n + unsigned(__builtin_ctz(colons)) + 1;
        }
        if (stop) {
            len = n + unsigned(__builtin_ctz(stop));
            localOff = off;
            return true;
        }
    }
}

// The end of a text at q: its '<', or null when there is none or a '&' or a CR comes first.
inline char* PlainText(char* q, const char* end) {
    for (;; q += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const unsigned lt = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('<'))));
        const unsigned sp = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))));
        // The bytes after end are zeros, so a '<' found is in the text; lt - 1 keeps the bits
        // before the first '<' and only '<' bits after it.
        if (lt)
            return (sp & (lt - 1u)) ? nullptr : q + unsigned(__builtin_ctz(lt));
        if (sp || q + 16 >= end)
            return nullptr;
    }
}

// The first byte at or after p that is not white space; the text must hold one (a '<' will do).
inline char* SkipSpace(char* p) {
    for (;; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i sp = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                                        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        const unsigned other = ~unsigned(_mm_movemask_epi8(sp)) & 0xFFFFu;
        if (other)
            return p + unsigned(__builtin_ctz(other));
    }
}

// The closing quote of an attribute value at v, or null when there is none before end or the value
// holds a byte the full parser rewrites ('&', '<', CR, LF, tab).
inline char* FindQuote(char* v, const char* end, char quote) {
    const __m128i qv = _mm_set1_epi8(quote);
    for (; v < end; v += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
        const __m128i bad = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('&')), _mm_cmpeq_epi8(x, _mm_set1_epi8('<'))),
            _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')),
                         _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\t')))));
        const unsigned q = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, qv)));
        const unsigned b = unsigned(_mm_movemask_epi8(bad));
        if (q) {
            const unsigned i = unsigned(__builtin_ctz(q));
            return (b & ((1u << i) - 1u)) || v + i >= end ? nullptr : v + i;
        }
        if (b)
            return nullptr;
    }
    return nullptr;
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

// An enclosing element while a deeper one is open; its name is read back from its entry.
struct Open {
    std::uint32_t entry;
    std::uint32_t lastChild;
    std::uint64_t seen;
};

// A second filter of an open element's child keys, from other bits of the key than the entry's
// mask: a name whose bit is in both still needs the scan of the earlier siblings.
inline std::uint64_t SeenBit(std::uint32_t key) { return std::uint64_t(1) << ((key >> 7) & 63u); }

// Whether an earlier child of the open element (cur, whose last child so far is last) has the key.
inline bool EarlierSibling(const TXMLEntry* es, std::uint32_t cur, std::uint32_t last, std::uint64_t seen,
                           std::uint32_t key) {
    if (!(es[cur].mask & TXMLEntry::Bit(key)) || !(seen & SeenBit(key)))
        return false;
    // A repeated element most often follows one of its own kind.
    if (es[last].key == key)
        return true;
    for (std::uint32_t c = cur + 1; c; c = es[c].next)
        if (es[c].key == key)
            return true;
    return false;
}

// The key of a plain name (no colon) shorter than sixteen bytes: XMLLocalKeyPadded, with the mask
// from a table.
[[gnu::always_inline]] inline std::uint32_t PlainKey(const char* name, std::size_t len) {
    std::uint64_t w0, w1 = 0;
    std::memcpy(&w0, name, 8);
    w0 &= kLowBytes.mask[len];
    if (len > 8)
        std::memcpy(&w1, name + len - 8, 8);
    return XMLKeyMix(w0, w1, len);
}

// A new entry in four word stores: name and value, next (0) and key, attrs (0) with the lengths and
// flags, mask (0).
[[gnu::always_inline]] inline void WriteEntry(TXMLEntry* e, std::uint32_t name, std::uint32_t value, std::uint32_t key,
                                              std::size_t localLen, std::size_t localOff, std::uint8_t flags) {
    static_assert(offsetof(TXMLEntry, value) == 4 && offsetof(TXMLEntry, key) == 12 &&
                  offsetof(TXMLEntry, localLen) == 20 && offsetof(TXMLEntry, localOff) == 22 &&
                  offsetof(TXMLEntry, flags) == 23 && offsetof(TXMLEntry, mask) == 24);
    char* const at = reinterpret_cast<char*>(e);
    const std::uint64_t w0 = std::uint64_t(name) | std::uint64_t(value) << 32, w1 = std::uint64_t(key) << 32,
                        w2 = std::uint64_t(localLen) << 32 | std::uint64_t(localOff) << 48 | std::uint64_t(flags) << 56,
                        w3 = 0;
    std::memcpy(at, &w0, 8);
    std::memcpy(at + 8, &w1, 8);
    std::memcpy(at + 16, &w2, 8);
    std::memcpy(at + 24, &w3, 8);
}

// Entry index, of key, becomes the open element cur's last child; true when an earlier child has
// the same key.
[[gnu::always_inline]] inline bool LinkChild(TXMLEntry* es, std::uint32_t cur, std::uint32_t& last,
                                             std::uint64_t& seen, std::uint32_t index, std::uint32_t key) {
    es[cur].flags |= TXMLEntry::kChildren;
    const bool notFirst = EarlierSibling(es, cur, last, seen, key);
    es[cur].mask |= TXMLEntry::Bit(key);
    seen |= SeenBit(key);
    es[last].next = index;
    last = index;
    return notFirst;
}

// Whether the tag at lt closes the element whose name (nameLen bytes, letters and digits) begins
// the bytes in head: its close tag, '>' included, matches them.
[[gnu::always_inline]] inline bool Closes(const char* lt, __m128i head, unsigned want) {
    const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lt + 2));
    return lt[1] == '/' && (~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(got, head))) & want) == 0;
}

// The scan's place: the next tag or text, the entries so far, the open elements.
struct ScanState {
    char* p;
    std::uint32_t count;
    std::uint32_t cur;
    std::uint32_t last;
    int depth;
    std::uint64_t seen;
};

// Takes what most of a document is, inside the document element, with its state in registers:
// start tags without attributes whose names are letters and digits shorter than 16 bytes, their
// plain texts and close tags without white space. It stops, before changing anything, at the first
// tag or text that is anything else (or at the document element's close tag, or at a full store),
// which the general loop then reads just as it would have.
[[gnu::noinline]] void FastRun(ScanState& st, char* const base, const char* const end, TXMLEntry* const es,
                               const std::uint32_t cap, Open* const stack) {
    char* p = st.p;
    std::uint32_t count = st.count, cur = st.cur, last = st.last;
    int depth = st.depth;
    std::uint64_t seen = st.seen;
    if (depth >= 128)
        return;
    for (;;) {
        if (p[0] != '<')
            break;
        if (p[1] == '/') {
            if (depth <= 1)
                break;
            const TXMLEntry& oe = es[cur];
            const std::size_t n = std::size_t(oe.localOff) + oe.localLen;
            if (p[2 + n] != '>' || !XMLSamePadded(p + 2, base + oe.name, n))
                break;
            p += 3 + n;
            --depth;
            cur = stack[depth].entry;
            last = stack[depth].lastChild;
            seen = stack[depth].seen;
            continue;
        }
        if (!kName.start[static_cast<unsigned char>(p[1])] || count == cap)
            break;
        char* const nameStart = p + 1;
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nameStart));
        // The name ends at the first '>', all letters and digits before it ('>' is not a name
        // character, so this is the general loop's plain name without attributes).
        const unsigned gts = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(head, _mm_set1_epi8('>'))));
        const unsigned nameLen = unsigned(__builtin_ctz(gts | 0x10000u));
        if (nameLen >= 16 || (~AlnumMask(head) & ((1u << nameLen) - 1u)))
            break;
        char* const nameEnd = nameStart + nameLen;
        char* const q = nameEnd + 1;
        const unsigned want = (2u << nameLen) - 1u;
        auto closes = [&](const char* lt) { return Closes(lt, head, want); };
        // The element with its key, linked to its parent; its text, if any, and its value follow.
        auto add = [&](std::uint8_t flags, std::uint32_t value) __attribute__((always_inline)) {
            const std::uint32_t key = PlainKey(nameStart, nameLen);
            const std::uint32_t index = count++;
            if (LinkChild(es, cur, last, seen, index, key))
                flags |= TXMLEntry::kNotFirst;
            WriteEntry(es + index, std::uint32_t(nameStart - base), value, key, nameLen, 0, flags);
            *nameEnd = 0;
            return index;
        };
        // Closed at once, the next tag's place is taken from the '<' found, never from the outcome of
        // the look at the close tag, which stays a predicted branch off the chain from tag to tag.
        const unsigned lts = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(head, _mm_set1_epi8('<'))));
        if (lts) {
            char* const at = nameStart + unsigned(__builtin_ctz(lts));
            if (at == q) {
                if (__builtin_expect(closes(at), 1)) {
                    add(0, 0);
                    p = at + 3 + nameLen;
                    continue;
                }
            } else {
                const unsigned sp = unsigned(_mm_movemask_epi8(
                    _mm_or_si128(_mm_cmpeq_epi8(head, _mm_set1_epi8('&')), _mm_cmpeq_epi8(head, _mm_set1_epi8('\r')))));
                if (__builtin_expect(!(sp & (lts - 1u)) && !IsSpace(*q) && closes(at), 1)) {
                    add(TXMLEntry::kText, std::uint32_t(q - base));
                    *at = 0;
                    p = at + 3 + nameLen;
                    continue;
                }
            }
        } else if (*q == '<') {
            if (closes(q)) {
                add(0, 0);
                p = q + 3 + nameLen;
                continue;
            }
        } else if (!IsSpace(*q)) {
            char* const t = PlainText(q, end);
            if (t && closes(t)) {
                add(TXMLEntry::kText, std::uint32_t(q - base));
                *t = 0;
                p = t + 3 + nameLen;
                continue;
            }
        }
        // Opened: its content follows. The deepest level is left to the general loop, which then
        // takes every tag inside it.
        if (depth >= 127)
            break;
        const std::uint32_t index = add(0, 0);
        stack[depth++] = Open{cur, last, seen};
        cur = index;
        last = 0;
        seen = 0;
        p = q;
    }
    st.p = p;
    st.count = count;
    st.cur = cur;
    st.last = last;
    st.depth = depth;
    st.seen = seen;
}

// The attributes of a start tag from q (at the byte after the name) through its '>' or "/>"; q is
// left after them. False for anything the fast path does not take.
[[gnu::noinline]] bool ReadAttributes(char*& at, char* base, const char* end, TXMLEntry& e,
                                      std::vector<TXMLIndexAttr>& attrs, bool& empty) {
    char* q = at;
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
                return false;
            q += 2;
            empty = true;
            break;
        }
        if (q == s || !IsNameStart(static_cast<unsigned char>(*q)))
            return false;
        char* an = q;
        q += NameLength(q);
        char* anEnd = q;
        while (IsSpace(*q))
            ++q;
        if (*q != '=')
            return false;
        ++q;
        while (IsSpace(*q))
            ++q;
        const char quote = *q;
        if (quote != '"' && quote != '\'')
            return false;
        char* v = q + 1;
        char* vEnd = FindQuote(v, end, quote);
        if (!vEnd)
            return false;  // unclosed, or a value the full parser rewrites
        if (!e.attrs)
            e.attrs = std::uint32_t(attrs.size());
        if (anEnd - an >= 5 && std::memcmp(an, "xmlns", 5) == 0)
            e.flags |= TXMLEntry::kDeclares;
        attrs.push_back({std::uint32_t(an - base), std::uint32_t(v - base)});
        q = vEnd + 1;
        *anEnd = 0;
        *vEnd = 0;
    }
    if (e.attrs)
        attrs.push_back({0, 0});
    at = q;
    return true;
}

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
        es[0].next = 0;  // the document element stood in for "no earlier child" below
        ix.entries = es;
        ix.count = count;
        return ok;
    };
    auto finish = [&](const char* rest) { return done(SkipMisc(base, rest, end) && rest == end); };

    const char* cp = base;
    if (!SkipMisc(base, cp, end) || cp == end)
        return done(false);
    char* p = const_cast<char*>(cp);

    Open stack[128];
    int depth = 0;
    // The innermost open element and its last child so far; 0 for none, whose link lands on the
    // document element's `next` and is cleared at the end.
    std::uint32_t cur = 0, last = 0;
    std::uint64_t seen = 0;  // the second filter of cur's children
    if (p[1] == '/')
        return done(false);
    // One step per tag: a start tag, or the open element's content up to and with its close tag.
    for (;;) {
        if (depth > 0 && p[0] == '<') {
            ScanState st{p, count, cur, last, depth, seen};
            FastRun(st, base, end, es, cap, stack);
            p = st.p;
            count = st.count;
            cur = st.cur;
            last = st.last;
            depth = st.depth;
            seen = st.seen;
        }
        if (p[0] != '<') {
            bool special = false;
            char* const lt = FindTag(p, end, &special);
            if (!lt)
                return done(false);
            TXMLEntry& te = es[cur];
            if (IsSpace(*p)) {
                bool text = SkipSpace(p) < lt;
                if (!text && keepSpace) {
                    // White space kept as a text node: the element's text when it holds nothing
                    // else; beside character data it would make a second text node.
                    if ((te.flags & TXMLEntry::kText) || lt[1] == '!')
                        return done(false);
                    text = lt[1] == '/' && !(te.flags & TXMLEntry::kChildren);
                }
                if (!text) {
                    p = lt;
                    continue;
                }
            }
            // Text: kept whole, as the full parser keeps it.
            if ((te.flags & (TXMLEntry::kChildren | TXMLEntry::kText)) || lt[1] != '/')
                return done(false);  // text and elements mixed
            te.flags |= TXMLEntry::kText;
            te.value = std::uint32_t(p - base);
            if (!special)
                *lt = 0;  // the close tag is read past its '<' below
            else if (!DecodeText(p, lt))
                return done(false);
            p = lt;
        } else if (p[1] == '/') {
            // A close tag, read below.
        } else if (p[1] == '!') {
            if (std::memcmp(p, "<![CDATA[", 9) != 0)
                return done(false);  // comments inside: the full parser
            // Character data: the element's single text, taken as it stands.
            TXMLEntry& te = es[cur];
            char* data = p + 9;
            char* close = static_cast<char*>(memmem(data, std::size_t(end - data), "]]>", 3));
            if (!close || (te.flags & (TXMLEntry::kChildren | TXMLEntry::kText)) ||
                std::memchr(data, '\r', std::size_t(close - data)))
                return done(false);
            te.flags |= TXMLEntry::kText;
            te.value = std::uint32_t(data - base);
            *close = 0;
            // Only the close tag may follow, after white space that is dropped (kept, it would be a
            // second text).
            p = close + 3;
            if (!keepSpace)
                while (IsSpace(*p))
                    ++p;
            if (p[0] != '<' || p[1] != '/')
                return done(false);
        } else {
            // A start tag.
            char* const nameStart = p + 1;
            if (!kName.start[static_cast<unsigned char>(*nameStart)])
                return done(false);
            // Most names are letters and digits, shorter than 16 bytes: one load finds them, and
            // serves the close tag below.
            const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nameStart));
            std::size_t nameLen = unsigned(__builtin_ctz(~AlnumMask(head)));
            // The next '<' within the same bytes: found apart from the name, so that the next tag's
            // place does not wait on the name's length and then on a second load.
            const unsigned lts = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(head, _mm_set1_epi8('<'))));
            std::size_t localOff = 0;
            const bool plain = nameLen < 16 && !IsNameChar(static_cast<unsigned char>(nameStart[nameLen]));
            std::uint32_t key;
            if (plain) {
                key = PlainKey(nameStart, nameLen);
            } else {
                if (!ScanQName(nameStart, nameLen, localOff))
                    return done(false);
                if (localOff > 255 || nameLen - localOff - 1 >= 0xFFFF)
                    return done(false);
                key = XMLLocalKeyPadded(nameStart + localOff, nameLen - localOff);
            }

            if (count == cap) {
                cap *= 2;
                TXMLEntry* grown = new TXMLEntry[cap];
                std::memcpy(grown, es, count * sizeof(TXMLEntry));
                ix.store.reset(grown);
                es = grown;
            }
            const std::uint32_t index = count++;
            TXMLEntry& e = es[index];
            WriteEntry(&e, std::uint32_t(nameStart - base), 0, key, nameLen - localOff, localOff, 0);
            if (depth > 0) {
                // The parent has no text: a text or character data is always followed by its close tag.
                if (LinkChild(es, cur, last, seen, index, key))
                    e.flags |= TXMLEntry::kNotFirst;
            } else if (index != 0) {
                return done(false);  // a second document element
            }

            char* const nameEnd = nameStart + nameLen;
            char* q = nameEnd + 1;
            bool empty = false;
            if (*nameEnd != '>') {
                q = nameEnd;
                if (!ReadAttributes(q, base, end, e, ix.attrs, empty))
                    return done(false);
            } else if (plain && depth < 128) {
                // An element holding only plain text, or nothing, and closed at once is done here
                // without being opened: its close tag, '>' included, matches the bytes loaded at its
                // name.
                const unsigned want = (2u << nameLen) - 1u;
                auto closes = [&](const char* lt) { return Closes(lt, head, want); };
                char* lt = nullptr;
                if (lts) {
                    // The first '<' and '>' of the same bytes: the '>' ends the name (which holds
                    // none), and the next tag's place is found without waiting on the name's length.
                    char* const at = nameStart + unsigned(__builtin_ctz(lts));
                    const unsigned gt =
                        unsigned(__builtin_ctz(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(head, _mm_set1_epi8('>')))) | 0x10000u));
                    // No '&' or CR before the '<': lts - 1 keeps the bits before the first '<', and
                    // only '<' bits after it.
                    const unsigned sp = unsigned(_mm_movemask_epi8(
                        _mm_or_si128(_mm_cmpeq_epi8(head, _mm_set1_epi8('&')), _mm_cmpeq_epi8(head, _mm_set1_epi8('\r')))));
                    if (at == q) {
                        if (!closes(at)) {
                            p = at;  // an element holding elements: opened below
                            goto open;
                        }
                    } else {
                        if ((sp & (lts - 1u)) || IsSpace(*q) || !closes(at))
                            goto opened;
                        e.flags |= TXMLEntry::kText;
                        e.value = std::uint32_t(q - base);
                        *at = 0;
                    }
                    *nameEnd = 0;
                    p = at + 3 + gt;
                    if (depth == 0)
                        return finish(p);
                    continue;
                } else if (*q == '<') {
                    if (closes(q))
                        lt = q;
                } else if (!IsSpace(*q)) {
                    lt = PlainText(q, end);
                    if (lt && closes(lt)) {
                        e.flags |= TXMLEntry::kText;
                        e.value = std::uint32_t(q - base);
                        *lt = 0;
                    } else {
                        lt = nullptr;
                    }
                }
                if (lt) {
                    *nameEnd = 0;
                    p = lt + 3 + nameLen;
                    if (depth == 0)
                        return finish(p);
                    continue;
                }
            }
        opened:
            p = q;
        open:
            *nameEnd = 0;
            if (empty) {
                if (depth == 0)
                    return finish(p);
            } else {
                if (depth == 128)
                    return done(false);
                stack[depth++] = Open{cur, last, seen};
                cur = index;
                last = 0;
                seen = 0;
            }
            continue;
        }
        // A close tag: the open element's name, optional white space, '>'.
        const TXMLEntry& oe = es[cur];
        const std::size_t n = std::size_t(oe.localOff) + oe.localLen;
        char* c = p + 2;
        if (!XMLSamePadded(c, base + oe.name, n))
            return done(false);
        c += n;
        if (*c != '>') {
            while (IsSpace(*c))
                ++c;
            if (*c != '>')
                return done(false);
        }
        p = c + 1;
        if (--depth == 0)
            return finish(p);
        cur = stack[depth].entry;
        last = stack[depth].lastChild;
        seen = stack[depth].seen;
    }
}

}  // namespace korvel
