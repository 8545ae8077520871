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

inline std::uint64_t SeenBit(std::uint32_t key) { return std::uint64_t(1) << ((key >> 7) & 63u); }

// An element whose children are still being added.
struct Open {
    std::uint32_t entry;
    std::uint32_t last;   // its last child element so far, 0 for none
    std::uint64_t seen;   // the second filter of its children's keys
    int texts = 0;        // text and character-data children
    bool spaceOnly = true;  // all of them white space
};

// An element just entered: its own text (parsed as the element's value) counts as its first child.
inline Open Opened(std::uint32_t entry, const TXMLEntry& e) {
    return e.value ? Open{entry, 0, 0, 1, false} : Open{entry, 0, 0};
}

}  // namespace

const char* TXMLIndex::Attribute(std::uint32_t e, const char* name) const {
    if (e >= count || !(entries[e].flags & TXMLEntry::kAttributes))
        return nullptr;
    const pugi::xml_attribute a = entries[e].node.attribute(name);
    return a ? a.value() : nullptr;
}

bool XMLBuildIndex(pugi::xml_node_struct* document, TXMLIndex& ix, bool keepSpace, bool embeddedTexts, const char* text,
                   std::size_t size) {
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

    // The entry of an element from its name's parts.
    auto Store = [&](pugi::xml_node el, const char* name, std::size_t len, std::size_t localOff, std::uint64_t head,
                     std::uint64_t tail) __attribute__((always_inline)) {
        const std::size_t localLen = len - localOff;
        TXMLEntry& e = ix.store.emplace_back();
        e.name = name;
        e.node = el;
        e.localOff = std::uint32_t(localOff);
        e.localLen = std::uint32_t(localLen);
        e.key = XMLKeyMix(head, tail, localLen);
        e.head = head;
        if (embeddedTexts)
            if (const char* v = el.value(); *v)
                e.value = v;  // the text that came first in the element, held by the element itself
        if (pugi::xml_attribute a = el.first_attribute()) {
            e.flags |= TXMLEntry::kAttributes;
            for (; a; a = a.next_attribute())
                if (IsNsDeclaration(a.name())) {
                    e.flags |= TXMLEntry::kNsDecl;
                    break;
                }
        }
        return true;
    };
    // The entry of an element; false for a second colon in its name.
    auto add = [&](pugi::xml_node el) __attribute__((always_inline)) {
        const char* name = el.name();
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
                    return false;
                localOff = colons ? std::size_t(__builtin_ctz(colons)) + 1 : 0;
                const std::uint64_t lo = std::uint64_t(_mm_cvtsi128_si64(v));
                const std::uint64_t hi = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
                const std::size_t localLen = len - localOff;
                head = IndexNameBytes(lo, hi, localOff);
                if (localLen < 8)
                    head &= (std::uint64_t(1) << (8 * localLen)) - 1u;
                tail = localLen > 8 ? IndexNameBytes(lo, hi, len - 8) : 0u;
                return Store(el, name, len, localOff, head, tail);
            }
        }
        // One pass for the colon, the length and the local name's first eight bytes.
        for (char ch; (ch = name[len]) != 0; ++len) {
            if (ch == ':') {
                if (localOff)
                    return false;
                localOff = len + 1;
                head = 0;
            } else if (len - localOff < 8) {
                head |= std::uint64_t(std::uint8_t(ch)) << (8 * (len - localOff));
            }
        }
        return Store(el, name, len, localOff, head, XMLNameTail(name + localOff, len - localOff));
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

    if (!add(root))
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
        Walker(TXMLIndex& i, decltype(add)& a, decltype(close)& c, bool k) : ix(i), addEntry(a), closeEntry(c), keepSpace(k) {}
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
            const pugi::xml_node_type type = node.type();
            if (type == pugi::node_pcdata || type == pugi::node_cdata) {
                const char* v = node.value();
                if (++o.texts == 1)
                    ix.store[o.entry].value = v;
                o.spaceOnly = o.spaceOnly && keepSpace && type == pugi::node_pcdata && WhiteSpace(v);
                return true;
            }
            if (type != pugi::node_element)
                return Fail();  // a comment or an instruction inside
            const std::uint32_t index = std::uint32_t(ix.store.size());
            if (index == ~0u || !addEntry(node))
                return Fail();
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
            // `o` is not used past this point: the push may move it
            open.push_back(Opened(index, child));
            return true;
        }
    } walker(ix, add, close, keepSpace);
    walker.open.push_back(Opened(0, ix.store[0]));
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
