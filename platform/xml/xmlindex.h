#pragma once
// A read index of a parsed document: one compact record per element, in document order, made in a
// single walk of the parsed document. Reading a document through its bindings needs nothing else;
// the document model's child lists are built from the parsed nodes the first time anything else is
// asked of it.
//
// The parser alone decides whether a text is a document. The index takes only the documents that
// issuers send (elements with attributes, text-only or element-only content, comments and
// processing instructions outside the document element); for any other document the model answers
// from the start.
#include <pugixml.hpp>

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
// beyond the name: what its key is made of. Only the name's own bytes are read.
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

struct TXMLEntry {
    enum : std::uint8_t {
        kChildren = 1,  // element children follow: the first one is the next entry
        kText = 2,      // a single text child, its value at `value`
        kAttributes = 4,  // attributes
        kNotFirst = 8,  // an earlier sibling has the same key
        kNsDecl = 16,   // one of the attributes declares a namespace (xmlns or xmlns:prefix)
        kSpaced = 32,   // white-space texts stand among its element children (kept by the parse)
    };
    const char* name;             // the qualified name, as the parsed document holds it
    const char* value;            // the text child's value, null for none
    pugi::xml_node node;          // the parsed element (held as the handle: no call to unwrap it)
    std::uint32_t next;           // the next sibling's entry, 0 for none
    std::uint32_t key;            // lookup key of the local name
    std::uint16_t localLen;
    std::uint16_t localOff;  // where the local name starts in the qualified name
    std::uint8_t flags;
    std::uint64_t mask;  // one bit per child element key: most absent names need no scan
    std::uint64_t head;  // XMLNameHead of the local name: names of up to eight bytes compare in one step
    std::uint64_t mask2;  // the same from other bits of the keys

    static std::uint64_t Bit(std::uint32_t key) { return std::uint64_t(1) << ((key >> 1) & 63u); }
    static std::uint64_t Bit2(std::uint32_t key) { return std::uint64_t(1) << ((key >> 7) & 63u); }
    // Whether a child may have the key: only a name both filters let through is worth a scan.
    bool MayHave(std::uint32_t key) const { return (mask & Bit(key)) && (mask2 & Bit2(key)); }
};

struct TXMLIndex {
    // Entries are written whole, one after the other, into raw room kept ahead (nothing written
    // to it first).
    struct FreeRoom {
        void operator()(TXMLEntry* p) const { ::operator delete(static_cast<void*>(p)); }
    };
    std::unique_ptr<TXMLEntry[], FreeRoom> store;
    std::size_t capacity = 0;
    TXMLEntry* entries = nullptr;  // [0] is the document element
    std::uint32_t count = 0;       // entries

    // The children of an element: first, then each one's next.
    std::uint32_t FirstChild(std::uint32_t e) const {
        return (entries[e].flags & TXMLEntry::kChildren) ? e + 1 : 0;
    }
    // The value of an exact attribute name, or null (from the parsed element).
    const char* Attribute(std::uint32_t e, const char* name) const;
    // The same for a namespace declaration's name: null at once where the element declares none.
    const char* Declaration(std::uint32_t e, const char* name) const {
        return e < count && (entries[e].flags & TXMLEntry::kNsDecl) ? Attribute(e, name) : nullptr;
    }
};

// Builds the index of a parsed document (its document node); false when the document holds what
// the index does not take. With keepSpace the document was parsed keeping white-space texts: those
// between elements are passed over (the index has elements only). With embeddedTexts it was parsed
// with pugi::parse_embed_pcdata: an element's first text is its own value. text, size: the text the
// document was parsed from in place (the names in it are read a vector at a time). original: the
// same text as it was before the parse, or null: where an element's name stands in it as written,
// what surrounds the name tells an element, whether it has attributes and whether a text follows its
// tag, without asking the parsed node.
bool XMLBuildIndex(pugi::xml_node_struct* document, TXMLIndex& index, bool keepSpace, bool embeddedTexts,
                   const char* text, std::size_t size, const char* original = nullptr);

}  // namespace korvel
