#include "platform/xml/xmlindex.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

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

// Room for n entries, written later one by one (entries are copied and dropped as bytes).
static_assert(std::is_trivially_copyable_v<TXMLEntry> && std::is_trivially_destructible_v<TXMLEntry>);
TXMLEntry* EntryRoom(std::size_t n) { return static_cast<TXMLEntry*>(::operator new(n * sizeof(TXMLEntry))); }

enum Added { kAdded, kFailed, kNotElement };
enum Shape { kUnknown, kNoAttributes, kNoAttributesNoText, kAttributesPerhaps };

// An element whose children are still being added.
struct Open {
    std::uint32_t entry;
    std::uint32_t last;   // its last child element so far, 0 for none
    int texts = 0;        // text and character-data children
    bool spaceOnly = true;  // all of them white space
};

// An element just entered: its own text (parsed as the element's value) counts as its first child.
inline Open Opened(std::uint32_t entry, const TXMLEntry& e) {
    return e.value ? Open{entry, 0, 1, false} : Open{entry, 0};
}

// The index of one parsed document, built in one walk by pugixml's own traversal, which costs far
// less than a step through its nodes one call at a time. A node's parent is the open element one
// level up. Everything a step needs is the walker's own: one load away.
class TIndexBuilder final : public pugi::xml_tree_walker {
public:
    TIndexBuilder(TXMLIndex& ix, bool keepSpace, bool embeddedTexts, const char* text, std::size_t size,
                  const char* original)
        : ix_(ix), textAt_(reinterpret_cast<std::uintptr_t>(text)), size_(size),
          fastEnd_(size >= 16 ? size - 15 : 0), original_(original), keepSpace_(keepSpace),
          embeddedTexts_(embeddedTexts) {
        // Room for the elements of a text of that size, as documents are usually written.
        ix.capacity = size / 16 + 16;
        ix.store.reset(EntryRoom(ix.capacity));
        es_ = ix.store.get();
        capacity_ = ix.capacity;
    }

    // Indexes the document element and everything under it.
    bool Build(pugi::xml_node root) {
        if (Add(root, root.name(), true) != kAdded)
            return false;
        Enter(0);
        if (!root.traverse(*this) || !ok_)
            return false;
        while (top_)
            if (!Leave())
                return false;
        ix_.entries = es_;
        ix_.count = std::uint32_t(used_);
        return true;
    }

    bool for_each(pugi::xml_node& node) override {
        const std::size_t level = std::size_t(depth()) + 1;  // the root's children are at 0
        while (top_ > level)
            if (!Leave())
                return Fail();
        Open& o = open_[top_ - 1];
        // Texts, character data and comments have no name; an element or an instruction has.
        const char* name = node.name();
        if (!*name) {
            // A text that starts right after a tag's end in the original is a plain text; any
            // other nameless node says what it is.
            const char* v = node.value();
            const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(v);
            const pugi::xml_node_type type = original_ && at > textAt_ && at - textAt_ < size_ &&
                                                     original_[at - textAt_ - 1] == '>'
                                                 ? pugi::node_pcdata
                                                 : node.type();
            if (type != pugi::node_pcdata && type != pugi::node_cdata)
                return Fail();  // a comment inside
            if (++o.texts == 1)
                es_[o.entry].value = v;
            o.spaceOnly = o.spaceOnly && keepSpace_ && type == pugi::node_pcdata && WhiteSpace(v);
            return true;
        }
        const std::uint32_t index = std::uint32_t(used_);
        if (index == ~0u || Add(node, name, false) != kAdded)
            return Fail();  // an instruction inside, or a name with two colons
        TXMLEntry* const at = es_;  // the store does not move from here on
        TXMLEntry& child = at[index];
        TXMLEntry& owner = at[o.entry];
        const std::uint32_t key = child.key;
        if (owner.MayHave(key)) {
            // A repeated element most often follows one of its own kind; otherwise the earlier
            // siblings are looked through (rare: both filters let few names through).
            bool earlier = at[o.last].key == key;
            for (std::uint32_t k = o.entry + 1; !earlier && k; k = at[k].next)
                earlier = at[k].key == key;
            if (earlier)
                child.flags |= TXMLEntry::kNotFirst;
        }
        owner.flags |= TXMLEntry::kChildren;
        owner.mask |= TXMLEntry::Bit(key);
        owner.mask2 |= TXMLEntry::Bit2(key);
        if (o.last)
            at[o.last].next = index;
        o.last = index;
        Enter(index);  // `o` is not used past this point: the stack may move
        return true;
    }

private:
    bool Fail() {
        ok_ = false;
        return false;
    }
    void Enter(std::uint32_t entry) {
        if (top_ == room_) [[unlikely]] {
            auto deeper = std::make_unique<Open[]>(room_ * 2);
            std::copy(open_.get(), open_.get() + top_, deeper.get());
            open_ = std::move(deeper);
            room_ *= 2;
        }
        open_[top_++] = Opened(entry, es_[entry]);
    }
    // Leaves the innermost element; false where the index does not take its content.
    bool Leave() { return Close(open_[--top_]); }

    // The entry of a node with that name: an element, unless `element` is known, when the parsed node
    // says so; a second colon in its name fails.
    [[gnu::always_inline]] Added Add(pugi::xml_node el, const char* name, bool element) {
        std::size_t len = 0, localOff = 0;
        std::uint64_t head = 0, tail = 0;
        // A name of up to fifteen bytes in the parsed text: its length, colon and words from one vector.
        if (const std::size_t off = reinterpret_cast<std::uintptr_t>(name) - textAt_; off < fastEnd_) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
            if (const unsigned nul = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())))) {
                len = std::size_t(__builtin_ctz(nul));
                const unsigned colons = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(':')))) & (nul - 1u);
                if (colons & (colons - 1u))
                    return kFailed;
                const std::uint64_t lo = std::uint64_t(_mm_cvtsi128_si64(v));
                const std::uint64_t hi = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
                if (!colons) [[likely]] {
                    // The usual name, without a prefix: its words from the vector's two halves.
                    head = len >= 8 ? lo : lo & ((std::uint64_t(1) << (8 * len)) - 1u);
                    tail = len > 8 ? (lo >> (8 * (len - 8))) | (hi << (8 * (16 - len))) : 0u;
                } else {
                    localOff = std::size_t(__builtin_ctz(colons)) + 1;
                    const std::size_t localLen = len - localOff;
                    // Shifts of the window as one 128-bit word.
                    const unsigned __int128 window = (static_cast<unsigned __int128>(hi) << 64) | lo;
                    head = std::uint64_t(window >> (8 * localOff));
                    head &= localLen >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * localLen)) - 1u;
                    tail = localLen > 8 ? std::uint64_t(window >> (8 * (len - 8))) : 0u;
                }
                // Written as an element's start tag: '<', the same name, and right after it the end of
                // the tag or a space before attributes. The original is as long as the text, so its
                // sixteen bytes at the same place lie within it too.
                Shape shape = kUnknown;
                if (original_ && off && original_[off - 1] == '<') {
                    const char* o = original_ + off;
                    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
                    const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, w)));
                    const unsigned nameBytes = (nul & (0u - nul)) - 1u;  // below the first NUL only
                    if ((same & nameBytes) == nameBytes) {
                        if (o[len] == '/')
                            shape = kNoAttributesNoText;
                        else if (o[len] != '>')
                            shape = kAttributesPerhaps;
                        else
                            shape = off + len + 1 < size_ && o[len + 1] == '<' ? kNoAttributesNoText : kNoAttributes;
                    }
                }
                if (shape == kUnknown && !element && el.type() != pugi::node_element)
                    return kNotElement;
                return Store(el, name, len, localOff, head, tail, shape == kAttributesPerhaps ? kUnknown : shape);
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
        return Store(el, name, len, localOff, head, XMLNameTail(name + localOff, len - localOff), kUnknown);
    }

    // The entry of an element from its name's parts, written whole at the end of the store. shape:
    // what the text as loaded showed of the tag (kUnknown, or a tag with no attributes, empty, with
    // an element or the end right after it, or with something else after it).
    [[gnu::always_inline]] Added Store(pugi::xml_node el, const char* name, std::size_t len, std::size_t localOff,
                                       std::uint64_t head, std::uint64_t tail, Shape shape) {
        const std::size_t localLen = len - localOff;
        if (len > 0xFFFFu)
            return kFailed;  // longer than an entry holds
        if (used_ == capacity_) [[unlikely]]
            Grow();
        const char* value = nullptr;
        if (embeddedTexts_ && shape != kNoAttributesNoText)
            if (const char* v = el.value(); *v)
                value = v;  // the text that came first in the element, held by the element itself
        std::uint8_t flags = 0;
        if (shape == kUnknown) {
            if (pugi::xml_attribute a = el.first_attribute()) {
                flags |= TXMLEntry::kAttributes;
                for (; a; a = a.next_attribute())
                    if (IsNsDeclaration(a.name())) {
                        flags |= TXMLEntry::kNsDecl;
                        break;
                    }
            }
        }
        new (es_ + used_++) TXMLEntry{name, value, el, 0u, XMLKeyMix(head, tail, localLen), std::uint16_t(localLen),
                                      std::uint16_t(localOff), flags, 0u, head, 0u};
        return kAdded;
    }
    [[gnu::noinline]] void Grow() {
        const std::size_t more = capacity_ * 2;
        TXMLEntry* grown = EntryRoom(more);
        std::memcpy(static_cast<void*>(grown), es_, used_ * sizeof(TXMLEntry));
        ix_.store.reset(grown);
        ix_.capacity = capacity_ = more;
        es_ = grown;
    }

    // The content of an element just left: element-only (white-space texts aside, when they are
    // kept) or a single text; anything else (text beside elements, two texts) the index does not take.
    bool Close(const Open& o) {
        TXMLEntry& e = es_[o.entry];
        if (e.flags & TXMLEntry::kChildren) {
            if (o.texts && !o.spaceOnly)
                return false;
            if (o.texts)
                e.flags |= TXMLEntry::kSpaced;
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
    }

    TXMLIndex& ix_;
    TXMLEntry* es_;
    std::size_t used_ = 0;
    std::size_t capacity_;
    const std::uintptr_t textAt_;
    const std::size_t size_;
    const std::size_t fastEnd_;  // names that start below it have sixteen bytes of the text from their start on
    const char* const original_;
    const bool keepSpace_;
    const bool embeddedTexts_;
    bool ok_ = true;
    // The elements entered and not yet left, open_[0] to open_[top_ - 1], in room for room_ of them.
    std::unique_ptr<Open[]> open_ = std::make_unique<Open[]>(64);
    std::size_t room_ = 64;
    std::size_t top_ = 0;
};

}  // namespace

const char* TXMLIndex::Attribute(std::uint32_t e, const char* name) const {
    if (e >= count || !(entries[e].flags & TXMLEntry::kAttributes))
        return nullptr;
    const pugi::xml_attribute a = entries[e].node.attribute(name);
    return a ? a.value() : nullptr;
}

bool XMLBuildIndex(pugi::xml_node_struct* document, TXMLIndex& ix, bool keepSpace, bool embeddedTexts, const char* text,
                   std::size_t size, const char* original) {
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
    return TIndexBuilder(ix, keepSpace, embeddedTexts, text, size, original).Build(root);
}

}  // namespace korvel
