#include "platform/xml/xmlindex.h"

#include <pugixml.hpp>

#include <cstring>

#include <emmintrin.h>

namespace korvel {

namespace {

bool WhiteSpace(const char* s) {
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r')
            return false;
    return true;
}

bool IsNsDeclaration(const char* name) {
    return std::strncmp(name, "xmlns", 5) == 0 && (name[5] == 0 || name[5] == ':');
}

// A second filter of an open element's child keys, from other bits of the key than the entry's
// mask: a name whose bit is in both still needs the scan of the earlier siblings.
// The eight bytes from byte off (up to eight) of a sixteen-byte window, zeros past its end.
inline std::uint64_t IndexNameBytes(std::uint64_t lo, std::uint64_t hi, std::size_t off) {
    if (off == 0)
        return lo;
    if (off >= 8)
        return off == 8 ? hi : hi >> (8 * (off - 8));
    return (lo >> (8 * off)) | (hi << (64 - 8 * off));
}

enum Added { kAdded, kFailed, kNotElement };

inline std::uint64_t SeenBit(std::uint32_t key) { return std::uint64_t(1) << ((key >> 7) & 63u); }

// An element whose children are still being added.
struct Open {
    std::uint32_t entry;
    std::uint32_t last;   // its last child element so far, 0 for none
    std::uint64_t seen;   // the second filter of its children's keys
    int texts = 0;        // text and character-data children
    bool spaceOnly = true;  // all of them white space
};

}  // namespace

const char* TXMLIndex::Attribute(std::uint32_t e, const char* name) const {
    if (e >= count || !(entries[e].flags & TXMLEntry::kAttributes))
        return nullptr;
    const pugi::xml_attribute a = entries[e].node.attribute(name);
    return a ? a.value() : nullptr;
}

bool XMLBuildIndex(pugi::xml_node_struct* document, TXMLIndex& ix, bool keepSpace, const char* text, std::size_t size,
                   const char* original) {
    ix.store.clear();
    ix.store.reserve(size / 16 + 16);
    const std::uintptr_t textAt = reinterpret_cast<std::uintptr_t>(text);
    ix.entries = nullptr;
    ix.count = 0;
    // Outside the document element: the declaration, comments and processing instructions only.
    pugi::xml_node root;
    for (pugi::xml_node c = pugi::xml_node(document).first_child(); c; c = c.next_sibling()) {
        switch (c.type()) {
        case pugi::node_element:
            if (root)
                return false;
            root = c;
            break;
        case pugi::node_declaration:
        case pugi::node_comment:
        case pugi::node_pi:
            break;
        default:
            return false;
        }
    }
    if (!root)
        return false;

    // The entry of an element from its name's parts; noAttributes when the text has shown it has none.
    auto Store = [&](pugi::xml_node el, const char* name, std::size_t len, std::size_t localOff, std::uint64_t head,
                     std::uint64_t tail, bool noAttributes) __attribute__((always_inline)) {
        const std::size_t localLen = len - localOff;
        TXMLEntry& e = ix.store.emplace_back();
        e.name = name;
        e.node = el;
        e.localOff = std::uint32_t(localOff);
        e.localLen = std::uint32_t(localLen);
        e.key = XMLKeyMix(head, tail, localLen);
        e.head = head;
        if (noAttributes)
            return kAdded;
        if (pugi::xml_attribute a = el.first_attribute()) {
            e.flags |= TXMLEntry::kAttributes;
            for (; a; a = a.next_attribute())
                if (IsNsDeclaration(a.name())) {
                    e.flags |= TXMLEntry::kNsDecl;
                    break;
                }
        }
        return kAdded;
    };
    // The entry of a node with that name: an element, unless `element` is known, when the parsed node
    // says so; a second colon in its name fails.
    auto add = [&](pugi::xml_node el, const char* name, bool element) __attribute__((always_inline)) -> Added {
        std::size_t len = 0, localOff = 0;
        std::uint64_t head = 0, tail = 0;
        // A name of up to fifteen bytes in the parsed text: its length, colon and words from one vector.
        if (const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(name);
            at >= textAt && at - textAt <= size && size - (at - textAt) >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
            if (const unsigned nul = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())))) {
                len = std::size_t(__builtin_ctz(nul));
                const unsigned colons = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(':')))) & (nul - 1u);
                if (colons & (colons - 1u))
                    return kFailed;
                localOff = colons ? std::size_t(__builtin_ctz(colons)) + 1 : 0;
                const std::uint64_t lo = std::uint64_t(_mm_cvtsi128_si64(v));
                const std::uint64_t hi = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
                const std::size_t localLen = len - localOff;
                head = IndexNameBytes(lo, hi, localOff);
                if (localLen < 8)
                    head &= (std::uint64_t(1) << (8 * localLen)) - 1u;
                tail = localLen > 8 ? IndexNameBytes(lo, hi, len - 8) : 0u;
                // Written as an element's start tag: '<', the same name, and right after it the end of
                // the tag (no attributes) or a space (attributes, perhaps). The original is as long as
                // the text, so its sixteen bytes at the same place lie within it too.
                int shape = 0;
                if (original && at > textAt && original[at - textAt - 1] == '<') {
                    const char* o = original + (at - textAt);
                    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
                    const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, w)));
                    const unsigned nameBytes = (nul & (0u - nul)) - 1u;  // below the first NUL only
                    if ((same & nameBytes) == nameBytes)
                        shape = o[len] == '>' || o[len] == '/' ? 1 : 2;
                }
                if (!shape && !element && el.type() != pugi::node_element)
                    return kNotElement;
                return Store(el, name, len, localOff, head, tail, shape == 1);
            }
        }
        if (!element && el.type() != pugi::node_element)
            return kNotElement;
        // One pass for the colon, the length and the local name's first eight bytes.
        for (char ch; (ch = name[len]) != 0; ++len) {
            if (ch == ':') {
                if (localOff)
                    return kFailed;
                localOff = len + 1;
                head = 0;
            } else if (len - localOff < 8) {
                head |= std::uint64_t(std::uint8_t(ch)) << (8 * (len - localOff));
            }
        }
        return Store(el, name, len, localOff, head, XMLNameTail(name + localOff, len - localOff), false);
    };
    // The content of an element just left: element-only (white-space texts aside, when they are
    // kept) or a single text; anything else (text beside elements, two texts) the index does not take.
    auto close = [&](const Open& o) __attribute__((always_inline)) {
        TXMLEntry& e = ix.store[o.entry];
        if (e.flags & TXMLEntry::kChildren) {
            if (o.texts && !o.spaceOnly)
                return false;
            e.value = nullptr;
            return true;
        }
        if (o.texts > 1)
            return false;
        if (o.texts == 1)
            e.flags |= TXMLEntry::kText;
        else
            e.value = nullptr;
        return true;
    };

    if (add(root, root.name(), true) != kAdded)
        return false;
    // One walk of the parsed document by pugixml's own traversal, which costs far less than a step
    // through its nodes one call at a time. A node's parent is the open element one level up.
    struct Walker final : pugi::xml_tree_walker {
        TXMLIndex& ix;
        decltype(add)& addEntry;
        decltype(close)& closeEntry;
        bool keepSpace;
        bool ok = true;
        std::vector<Open> open;
        const char* original;
        std::uintptr_t textAt;
        std::size_t size;
        Walker(TXMLIndex& i, decltype(add)& a, decltype(close)& c, bool k, const char* o, std::uintptr_t t, std::size_t n)
            : ix(i), addEntry(a), closeEntry(c), keepSpace(k), original(o), textAt(t), size(n) {}
        bool Fail() {
            ok = false;
            return false;
        }
        bool for_each(pugi::xml_node& node) override {
            const std::size_t level = std::size_t(depth()) + 1;  // the root's children are at 0
            while (open.size() > level) {
                if (!closeEntry(open.back()))
                    return Fail();
                open.pop_back();
            }
            Open& o = open.back();
            // Texts, character data and comments have no name; an element or an instruction has.
            const char* name = node.name();
            if (!*name) {
                // A text that starts right after a tag's end in the original is a plain text; any
                // other nameless node says what it is.
                const char* v = node.value();
                const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(v);
                const pugi::xml_node_type type =
                    original && at > textAt && at - textAt < size && original[at - textAt - 1] == '>' ? pugi::node_pcdata
                                                                                                      : node.type();
                if (type != pugi::node_pcdata && type != pugi::node_cdata)
                    return Fail();  // a comment inside
                if (++o.texts == 1)
                    ix.store[o.entry].value = v;
                o.spaceOnly = o.spaceOnly && keepSpace && type == pugi::node_pcdata && WhiteSpace(v);
                return true;
            }
            const std::uint32_t index = std::uint32_t(ix.store.size());
            if (index == ~0u || addEntry(node, name, false) != kAdded)
                return Fail();  // an instruction inside, or a name with two colons
            TXMLEntry& child = ix.store[index];
            TXMLEntry& owner = ix.store[o.entry];
            owner.flags |= TXMLEntry::kChildren;
            const std::uint32_t key = child.key;
            if ((owner.mask & TXMLEntry::Bit(key)) && (o.seen & SeenBit(key))) {
                // A repeated element most often follows one of its own kind.
                bool earlier = ix.store[o.last].key == key;
                for (std::uint32_t k = o.entry + 1; !earlier && k; k = ix.store[k].next)
                    earlier = ix.store[k].key == key;
                if (earlier)
                    child.flags |= TXMLEntry::kNotFirst;
            }
            owner.mask |= TXMLEntry::Bit(key);
            o.seen |= SeenBit(key);
            if (o.last)
                ix.store[o.last].next = index;
            o.last = index;
            open.push_back(Open{index, 0, 0});  // `o` is not used past this point: the push may move it
            return true;
        }
    } walker(ix, add, close, keepSpace, original, textAt, size);
    walker.open.push_back(Open{0, 0, 0});
    if (!root.traverse(walker) || !walker.ok)
        return false;
    for (; !walker.open.empty(); walker.open.pop_back())
        if (!close(walker.open.back()))
            return false;
    ix.entries = ix.store.data();
    ix.count = std::uint32_t(ix.store.size());
    return true;
}

}  // namespace korvel
