#pragma once
// A read index of a parsed document: one compact record per element, in document order, made in a
// single pass over the text. Reading a document through its bindings needs nothing else; the full
// document model is built from the same text the first time anything else is asked of it.
//
// The index takes only the documents that issuers send (a declaration, elements with attributes,
// text-only or element-only content, comments and processing instructions outside the document
// element); anything else, and every malformed text, is left to the full parser, which then gives
// the document or its error exactly as before.
#include <QByteArray>

#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace korvel {

// The lookup key of a name: a hash of its local part (the text after the last colon), never 0,
// from its length and its first and last eight bytes.
constexpr std::uint32_t XMLKeyMix(std::uint64_t w0, std::uint64_t w1, std::size_t len) {
    std::uint64_t h = (w0 ^ std::uint64_t(len)) * 0x9E3779B97F4A7C15ull;
    h ^= w1 * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return std::uint32_t(h >> 32) | 1u;
}
// A name's first eight bytes and, past eight, its last eight, as little-endian words with zeros
// beyond the name: what its key is made of.
constexpr std::uint64_t XMLNameHead(const char* s, std::size_t len) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < len && i < 8; ++i)
        w |= std::uint64_t(std::uint8_t(s[i])) << (8 * i);
    return w;
}
constexpr std::uint64_t XMLNameTail(const char* s, std::size_t len) {
    return len > 8 ? XMLNameHead(s + len - 8, 8) : 0u;
}
constexpr std::uint32_t XMLLocalKey(const char* s, std::size_t len) {
    return XMLKeyMix(XMLNameHead(s, len), XMLNameTail(s, len), len);
}
constexpr std::uint32_t XMLNameKey(const char* name, std::size_t len) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < len; ++i)
        if (name[i] == ':')
            start = i + 1;
    return XMLLocalKey(name + start, len - start);
}
// The same key where eight bytes from s and eight bytes before s + len may be read.
inline std::uint32_t XMLLocalKeyPadded(const char* s, std::size_t len) {
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t w0, w1 = 0;
    std::memcpy(&w0, s, 8);
    if (len < 8)
        w0 &= (std::uint64_t(1) << (8 * len)) - 1u;
    else if (len > 8)
        std::memcpy(&w1, s + len - 8, 8);
    return XMLKeyMix(w0, w1, len);
}

// Whether n bytes at a and b agree, where both may be read sixteen bytes past their start (as the
// index's text may).
inline bool XMLSamePadded(const char* a, const char* b, std::size_t n) {
    if (n <= 16) {
        const unsigned eq = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)))));
        return (~eq & ((1u << n) - 1u)) == 0;
    }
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

struct TXMLEntry {
    enum : std::uint8_t {
        kChildren = 1,  // element children follow: the first one is the next entry
        kText = 2,      // a single text child, its value at `value`
        kDeclares = 4,  // an attribute whose name begins with "xmlns"
        kNotFirst = 8,  // an earlier sibling has the same key
    };
    std::uint32_t name;    // offset of the qualified name (ends with a NUL) in the index's text
    std::uint32_t value;   // offset of the text child's value (ends with a NUL), 0 for none
    std::uint32_t next;    // the next sibling's entry, 0 for none
    std::uint32_t key;     // lookup key of the local name
    std::uint32_t attrs;   // first of the element's attributes, 0 for none
    std::uint16_t localLen;
    std::uint8_t localOff;  // where the local name starts in the qualified name
    std::uint8_t flags;
    std::uint64_t mask;  // one bit per child element key: most absent names need no scan

    static std::uint64_t Bit(std::uint32_t key) { return std::uint64_t(1) << ((key >> 1) & 63u); }
};

// An attribute: offsets of its name and value. Each element's attributes end with a zero name.
struct TXMLIndexAttr {
    std::uint32_t name;
    std::uint32_t value;
};

struct TXMLIndex {
    QByteArray text;  // the document's bytes, names and values cut out with NULs, escapes decoded
    TXMLEntry* entries = nullptr;  // [0] is the document element
    std::uint32_t count = 0;       // entries
    std::unique_ptr<TXMLEntry[]> store;
    std::vector<TXMLIndexAttr> attrs;  // [0] is unused

    const char* Str(std::uint32_t offset) const { return text.constData() + offset; }
    // The children of an element: first, then each one's next.
    std::uint32_t FirstChild(std::uint32_t e) const {
        return (entries[e].flags & TXMLEntry::kChildren) ? e + 1 : 0;
    }
    // The value of an exact attribute name, or null.
    const char* Attribute(std::uint32_t e, const char* name) const;
};

// Builds the index of UTF-8 text; false when the text is one the full parser must take. With
// keepSpace, white space that the model keeps as text nodes between elements is passed over (the
// index has elements only), and an element holding only white space has it as its text.
bool XMLBuildIndex(const QByteArray& utf8, TXMLIndex& index, bool keepSpace = false);

}  // namespace korvel
