#include "platform/xml/xmldom.h"

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>

#include <pugixml.hpp>
#include <strings.h>

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace korvel {

namespace {

using pugi::xml_node;

QString FromUtf8(const char* s) { return QString::fromUtf8(s); }

const char* LocalPart(const char* qname) {
    const char* colon = std::strchr(qname, ':');
    return colon ? colon + 1 : qname;
}

bool NameMatches(const char* qname, const char* name) {
    if (std::strcmp(qname, name) == 0)
        return true;
    const char* colon = std::strchr(qname, ':');
    return colon && std::strcmp(colon + 1, name) == 0;
}

// Whether n bytes agree.
// A loop: names are short, and a library call costs more than their compare.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Whether an entry's local name is the name (one without a colon): its first eight bytes in one
// compare, as most names are no longer, the rest byte by byte.
[[gnu::always_inline]] inline bool LocalNameIs(const TXMLEntry& e, const TXMLName& name) {
    return e.localLen == name.len && e.head == name.head &&
           (name.len <= 8 || SameBytes(e.name + e.localOff + 8, name.str + 8, name.len - 8));
}

// Whether a child entry is in its owner's namespace without looking further: it declares no
// namespace and has the owner's prefix, as most children do.
[[gnu::always_inline]] inline bool InOwnersNs(const TXMLEntry& e, const TXMLEntry& owner) {
    return !(e.flags & TXMLEntry::kNsDecl) && e.localOff == owner.localOff &&
           (!e.localOff || SameBytes(owner.name, e.name, e.localOff));
}

[[noreturn]] void NotFound(const char* name) {
    throw EXMLDocError(QStringLiteral("Node \"%1\" not found").arg(FromUtf8(name)));
}
[[noreturn]] void NotSingleText(const char* name) {
    throw EXMLDocError(QStringLiteral("Element \"%1\" does not contain a single text node").arg(FromUtf8(name)));
}
[[noreturn]] void NotSingleText(xml_node el) { NotSingleText(el.name()); }
[[noreturn]] void ThrowXMLParseError(const pugi::xml_parse_result& result) {
    throw EDOMParseError(QStringLiteral("%1 (offset %2)").arg(QString::fromUtf8(result.description())).arg(qint64(result.offset)));
}

// windows-1252 differs from ISO-8859-1 only in 0x80..0x9F.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return out;
}

QByteArray DeclaredEncoding(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml"))
        return {};
    int end = bytes.indexOf("?>");
    if (end < 0)
        return {};
    QByteArray decl = bytes.left(end);
    int at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    int q = at + 8;
    while (q < decl.size() && (decl[q] == ' ' || decl[q] == '='))
        ++q;
    if (q >= decl.size() || (decl[q] != '"' && decl[q] != '\''))
        return {};
    int close = decl.indexOf(decl[q], q + 1);
    return close < 0 ? QByteArray() : decl.mid(q + 1, close - q - 1).toLower();
}

// The document's bytes as UTF-8: by byte-order mark, then by the declaration's encoding.
QByteArray ToUtf8(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        (bytes.size() >= 2 && (bytes[0] == 0 || bytes[1] == 0))) {
        auto enc = (bytes.startsWith("\xFE\xFF") || bytes[0] == 0) ? QStringConverter::Utf16BE
                                                                  : QStringConverter::Utf16LE;
        QStringDecoder dec(enc);
        QString text = dec(bytes);
        return text.toUtf8();
    }
    const QByteArray enc = DeclaredEncoding(bytes);
    if (enc.isEmpty() || enc == "utf-8" || enc == "utf8")
        return bytes;
    if (enc == "iso-8859-1" || enc == "iso8859-1" || enc == "latin1" || enc == "latin-1")
        return QString::fromLatin1(bytes).toUtf8();
    if (enc == "windows-1252" || enc == "cp1252")
        return DecodeCp1252(bytes).toUtf8();
    QStringDecoder dec(enc.constData());
    if (!dec.isValid())
        throw EDOMParseError(QStringLiteral("Unsupported encoding: %1").arg(QString::fromLatin1(enc)));
    return QString(dec(bytes)).toUtf8();
}

// A short ASCII name of a QString, in registers: up to sixteen characters.
struct TShortName {
    __m128i bytes;      // the name's bytes, zeros after them
    std::uint64_t lo;   // XMLNameHead
    std::uint64_t w1;   // XMLNameTail
    std::size_t n;
    unsigned colons;    // one bit per ':'
    [[gnu::always_inline]] bool Take(const QString& s) {
        n = std::size_t(s.size());
        if (n > 16)
            return false;
        const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
        if (n < 4)
            return TakeShort(p);
        // The first and the last characters in two loads that overlap, each within the string:
        // eight and eight from four on, four and four below eight.
        const __m128i zero = _mm_setzero_si128();
        const bool wide = n >= 8;
        const std::size_t half = wide ? 8 : 4;
        const __m128i a = wide ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
                               : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i b = wide ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 8))
                               : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 4));
        const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(std::int16_t(0xFF80)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) != 0xFFFF)
            return false;  // beyond ASCII
        const std::uint64_t first = std::uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(a, zero)));
        const std::uint64_t last = std::uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(b, zero)));
        const __m128i colon = _mm_set1_epi16(':');
        const unsigned m = unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, colon), _mm_cmpeq_epi16(b, colon))));
        const unsigned halfMask = (1u << half) - 1u;
        colons = (m & halfMask) | (((m >> 8) & halfMask) << (n - half));
        std::uint64_t hi = 0;
        if (wide) {
            lo = first;
            w1 = n > 8 ? last : 0u;
            hi = n > 8 ? last >> (8 * (16 - n)) : 0u;
        } else {
            lo = first | (last << (8 * (n - 4)));
            w1 = 0;
        }
        bytes = _mm_set_epi64x(std::int64_t(hi), std::int64_t(lo));
        return true;
    }
    // Names of up to three characters, one at a time.
    bool TakeShort(const char16_t* p) {
        unsigned seen = 0;
        lo = 0;
        w1 = 0;
        colons = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned c = p[i];
            seen |= c;
            colons |= unsigned(c == ':') << i;
            lo |= std::uint64_t(c & 0xFFu) << (8 * i);
        }
        if (seen > 0x7F)
            return false;
        bytes = _mm_set_epi64x(0, std::int64_t(lo));
        return true;
    }
    std::uint32_t Key() const { return XMLKeyMix(lo, w1, n); }  // of a name without a colon
};

// A name as UTF-8, without a heap copy for the usual short ASCII names.
class Utf8Name {
public:
    [[gnu::always_inline]] explicit Utf8Name(const QString& s) {
        TShortName t;
        if (t.Take(s))
            Short(t);
        else
            Convert(s);
    }
    [[gnu::always_inline]] explicit Utf8Name(const TShortName& t) { Short(t); }
    [[gnu::always_inline]] void Short(const TShortName& t) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(buf_), t.bytes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(buf_ + 16), _mm_setzero_si128());
        str_ = buf_;
        if (t.colons) {
            const int local = 32 - __builtin_clz(t.colons);
            name_ = TXMLName{buf_, std::uint32_t(t.n), XMLLocalKey(buf_ + local, t.n - std::size_t(local)), true,
                             false};
            return;
        }
        name_ = TXMLName{buf_, std::uint32_t(t.n), t.Key(), false, false, t.lo, t.w1};
    }
    // Longer names, names near the end of their memory page and names beyond ASCII.
    [[gnu::noinline]] void Convert(const QString& s) {
        const qsizetype n = s.size();
        if (n < 64) {
            const QChar* p = s.constData();
            qsizetype i = 0;
            qsizetype local = 0;  // where the local part starts
            while (i < n && p[i].unicode() < 0x80) {
                const char c = char(p[i].unicode());
                buf_[i] = c;
                if (c == ':')
                    local = i + 1;
                ++i;
            }
            if (i == n) {
                std::memset(buf_ + n, 0, 8);
                str_ = buf_;
                name_ = TXMLName{buf_, std::uint32_t(n), XMLLocalKey(buf_ + local, std::size_t(n - local)),
                                 local != 0, false, XMLNameHead(buf_, std::size_t(n)), XMLNameTail(buf_, std::size_t(n))};
                return;
            }
        }
        heap_ = s.toUtf8();
        str_ = heap_.constData();
        name_ = XMLRuntimeName(str_);
    }
    const char* c_str() const { return str_; }
    // The name with its lookup key, valid while this object lives.
    const TXMLName& name() const { return name_; }

private:
    char buf_[80];  // a name of up to 63 bytes, and zeros behind it for the key's reads
    QByteArray heap_;
    const char* str_;
    TXMLName name_;
};

// The parsed nodes, through pugixml's own interface.
namespace dom {
using Node = pugi::xml_node_struct;
using Attr = pugi::xml_attribute_struct;
inline pugi::xml_node_type Type(Node* n) { return xml_node(n).type(); }
inline const char* Name(Node* n) { return xml_node(n).name(); }
inline const char* Value(Node* n) { return xml_node(n).value(); }
inline Node* FirstChild(Node* n) { return xml_node(n).first_child().internal_object(); }
inline Node* NextSibling(Node* n) { return xml_node(n).next_sibling().internal_object(); }
inline Attr* FirstAttribute(Node* n) { return xml_node(n).first_attribute().internal_object(); }
inline const char* AttrName(Attr* a) { return pugi::xml_attribute(a).name(); }
inline Attr* NextAttribute(Attr* a) { return pugi::xml_attribute(a).next_attribute().internal_object(); }
}  // namespace dom

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

// ---- document core and trees ----------------------------------------------------------------------

// The parsed document with its options and interned names; shared by the document and its trees.
// A document read through its index (ix) leaves it for the model's child lists in EnsureDom, the
// first time anything but a read through the bindings asks for them.
struct TXMLDocCore {
    // The text, parsed in place: the parsed names and values lie in it, and reads that know its
    // bounds take those a vector at a time. Declared first, it outlives the parsed document.
    QByteArray text;
    pugi::xml_document doc;
    // Read through the index, the document is parsed with each element's first text held as the
    // element's value (half the parsed nodes). The model reads texts as child nodes: it gets the
    // same text parsed again, with modelFlags, from source (the text as loaded).
    QByteArray source;
    unsigned modelFlags = 0;
    bool embeddedTexts = false;
    void ParseForModel(const TXMLIndex* index);
    TXMLDocOptions options = 0;
    std::unique_ptr<TXMLIndex> ix;
    std::vector<TXMLTree*> trees;  // the live trees, whose node objects then move to the model
    void EnsureDom() {
        if (ix)
            DropIndex();
    }
    void DropIndex();
    // The namespace an entry's prefix is bound to: the XML namespace for "xml", else the nearest
    // declaration on the entry or, from the parent up, on the node objects' entries.
    const TXMLNs* IndexNs(std::uint32_t entry, const TXMLNode* parent);
    // The document's current tree, the only one that leaves created text members pending.
    TXMLTree* lazyTree = nullptr;
    // A read through the index has created a member (a text or an attribute) the parsed document
    // does not hold yet: until then the parsed document is the whole document.
    bool created = false;
    void Settle();
    std::unordered_map<std::string, std::unique_ptr<TXMLNs>> ns;
    std::deque<std::string> names;

    const TXMLNs* Intern(const char* uri) {
        if (!uri || !*uri)
            return nullptr;
        // Most lookups ask for the namespace asked for last, spelt the same.
        if (lastNs && std::strcmp(lastNs->uri.constData(), uri) == 0)
            return lastNs;
        std::string key(uri);
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        auto it = ns.find(key);
        if (it == ns.end()) {
            auto entry = std::make_unique<TXMLNs>();
            entry->uri = QByteArray(uri);
            it = ns.emplace(std::move(key), std::move(entry)).first;
        }
        lastNs = it->second.get();
        return lastNs;
    }
    const TXMLNs* lastNs = nullptr;
    const char* Name(const QByteArray& name) {
        names.emplace_back(name.constData(), name.size());
        return names.back().c_str();
    }
};

// Arena blocks of released trees are kept for the next tree: loading one document after another
// then reuses memory that is already mapped instead of faulting in fresh pages every time.
class TXMLBlockPool final : public std::pmr::memory_resource {
public:
    static TXMLBlockPool& Instance() {
        static TXMLBlockPool pool;
        return pool;
    }

private:
    static constexpr std::size_t kKeep = 64u << 20;
    struct Block {
        void* p;
        std::size_t size;
        std::size_t align;
    };
    void* do_allocate(std::size_t bytes, std::size_t align) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (std::size_t i = 0; i < free_.size(); ++i)
                if (free_[i].size == bytes && free_[i].align == std::max(align, alignof(std::max_align_t))) {
                    void* p = free_[i].p;
                    kept_ -= bytes;
                    free_.erase(free_.begin() + std::ptrdiff_t(i));
                    return p;
                }
        }
        return ::operator new(bytes, std::align_val_t(std::max(align, alignof(std::max_align_t))));
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t align) override {
        if (!closed_) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (kept_ + bytes <= kKeep) {
                free_.push_back(Block{p, bytes, std::max(align, alignof(std::max_align_t))});
                kept_ += bytes;
                return;
            }
        }
        ::operator delete(p, std::align_val_t(std::max(align, alignof(std::max_align_t))));
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // The blocks kept are given back at exit; a tree released later gives its own back at once.
    ~TXMLBlockPool() override {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Block& b : free_)
            ::operator delete(b.p, std::align_val_t(b.align));
        free_.clear();
        closed_ = true;
    }

    std::mutex mutex_;
    std::vector<Block> free_;
    std::size_t kept_ = 0;
    bool closed_ = false;
};

struct TXMLTree final : RefControl {
    explicit TXMLTree(std::shared_ptr<TXMLDocCore> c) : core(std::move(c)) {
        ix = core->ix.get();
        ixEntries = ix ? ix->entries : nullptr;
        textBegin = core->text.constData();
        textEnd = textBegin + core->text.size();
        core->trees.push_back(this);
    }
    ~TXMLTree() {
        RetireTextBlock();
        if (core->lazyTree == this) {
            // Whoever still holds the document sees the created members; a document that goes
            // away with its last tree needs none of them.
            if (core.use_count() > 1)
                SettleAll();
            core->lazyTree = nullptr;
        }
        core->trees.erase(std::find(core->trees.begin(), core->trees.end(), this));
    }
    void Destroy() override { delete this; }
    void SettleAll() {
        for (TXMLNode* owner : pendingOwners)
            owner->SettleChildren();
        pendingOwners.clear();
    }
    // No longer the document's current tree: pending members go into the document now and
    // later ones at once, where the current tree can see them.
    void StopPending() {
        if (core->lazyTree == this) {
            SettleAll();
            core->lazyTree = nullptr;
        }
    }

    // Short ASCII texts are widened into shared 4 KB blocks instead of a buffer each: a text is a
    // string over its piece of a block, and the block lives while any of its texts does (a write
    // to one copies it first, as for any shared string). Longer texts get a buffer of their own.
    // A new block is charged up front with a reference for every text it can hold, so that handing
    // out a text needs no atomic step; the references not handed out go back when the block is done.
    [[gnu::always_inline]] QString Text(const char* s) {
        if (textCap - textUsed < qsizetype(kTextMax) + 17) {  // the longest text, and a vector's overshoot
            RetireTextBlock();
            text = QString::DataPointer(QTypedArrayData<char16_t>::allocate(kTextBlock));
            text.d_ptr()->ref_.storeRelaxed(1 + kTextsPerBlock);
            textUsed = 0;
            textCap = kTextBlock;
            textsLeft = kTextsPerBlock;
        }
        // Widened while scanned; a text that turns out long or not ASCII is decoded alone. In the
        // parsed text, sixteen bytes at a time while they lie within it.
        char16_t* d = text.data() + textUsed;
        std::size_t n = 0;
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(s);
        if (at >= reinterpret_cast<std::uintptr_t>(textBegin) && at < reinterpret_cast<std::uintptr_t>(textEnd)) {
            const __m128i zero = _mm_setzero_si128();
            const std::size_t room = std::size_t(reinterpret_cast<std::uintptr_t>(textEnd) - at);  // bytes from s on
            while (room - n >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n));
                const unsigned nul = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
                const unsigned before = nul ? (nul & (0u - nul)) - 1u : 0xFFFFu;  // the bytes before the end
                if (unsigned(_mm_movemask_epi8(v)) & before)
                    return QString::fromUtf8(s, qsizetype(n + std::strlen(s + n)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n + 8), _mm_unpackhi_epi8(v, zero));
                if (nul) {
                    n += std::size_t(__builtin_ctz(nul));
                    return TakeText(s, d, n);
                }
                n += 16;
                if (n > kTextMax)
                    return QString::fromUtf8(s, qsizetype(n + std::strlen(s + n)));
            }
        }
        for (; s[n]; ++n) {
            const auto c = static_cast<unsigned char>(s[n]);
            if (c >= 0x80 || n == kTextMax)
                return QString::fromUtf8(s, qsizetype(n + std::strlen(s + n)));
            d[n] = c;
        }
        return TakeText(s, d, n);
    }
    // The text of n characters just widened at d, in the current block.
    [[gnu::always_inline]] QString TakeText(const char* s, char16_t* d, std::size_t n) {
        if (n == 0)
            return QString::fromUtf8(s, 0);
        d[n] = 0;
        textUsed += qsizetype(n) + 1;
        --textsLeft;
        return QString(QString::DataPointer(text.d_ptr(), d, qsizetype(n)));
    }
    void RetireTextBlock() {
        if (text.d_ptr() && textsLeft)
            text.d_ptr()->ref_.fetchAndSubRelaxed(textsLeft);
        textsLeft = 0;
    }
    static constexpr std::size_t kTextMax = 120;
    static constexpr qsizetype kTextBlock = 2048;
    static constexpr int kTextsPerBlock = int(kTextBlock / 2);  // a text takes two characters at least

    std::shared_ptr<TXMLDocCore> core;
    const char* textBegin = nullptr;  // the parsed text
    const char* textEnd = nullptr;
    std::pmr::monotonic_buffer_resource arena{256 * 1024, &TXMLBlockPool::Instance()};
    TXMLNode* root = nullptr;
    // While the document is read through its index: the index, each entry's node object, and the
    // node objects made so far (they get their parsed nodes when the model is parsed).
    const TXMLIndex* ix = nullptr;
    const TXMLEntry* ixEntries = nullptr;  // ix->entries, one load nearer the reads that need nothing else
    TXMLNodeArray ixNodes;
    // An entry's node object is in objOf where its bit is set in objBits: the bits are all that is
    // cleared and all that the usual reads look at, a few kilobytes instead of a pointer per entry.
    TXMLNode** objOf = nullptr;
    std::uint64_t* objBits = nullptr;
    bool HasObject(std::uint32_t e) const { return objBits && ((objBits[e >> 6] >> (e & 63u)) & 1u); }
    TXMLNode* ObjectOf(std::uint32_t e) const { return HasObject(e) ? objOf[e] : nullptr; }
    void SetObjectOf(std::uint32_t e, TXMLNode* node) {
        if (!objBits) {
            const std::size_t n = ix->count;
            objOf = static_cast<TXMLNode**>(Allocate(n * sizeof(TXMLNode*), alignof(TXMLNode*)));
            const std::size_t words = (n + 63) / 64;
            objBits = static_cast<std::uint64_t*>(Allocate(words * sizeof(std::uint64_t), alignof(std::uint64_t)));
            std::memset(objBits, 0, words * sizeof(std::uint64_t));
        }
        objOf[e] = node;
        objBits[e >> 6] |= std::uint64_t(1) << (e & 63u);
    }
    void LeaveIndex() {
        const TXMLIndex* index = ix;
        ix = nullptr;
        ixEntries = nullptr;
        for (TXMLNode* n : ixNodes)
            if (n->HostNode() == n)
                n->LeaveIndex(*index);
        ixNodes.clear();
        objOf = nullptr;
        objBits = nullptr;
    }
    TXMLNodeArray pendingOwners;  // nodes that have had pending children
    // The absent text members that reads have created while the document is read through its index,
    // in the order they were made, each with its owner's one before it: a few bytes each, where a
    // child slot would take a line of the cache; in blocks of the arena, which never move. 0 stands
    // for none.
    struct PendingName {
        const char* name;  // a literal
        std::uint32_t key;
        std::uint32_t len;
        std::uint32_t prev;
    };
    static constexpr std::uint32_t kPendingBlock = 2048;
    std::vector<PendingName*> pendingBlocks;
    std::uint32_t pendingUsed = 1;
    const PendingName& Pending(std::uint32_t i) const { return pendingBlocks[i / kPendingBlock][i % kPendingBlock]; }
    std::uint32_t AddPending(const PendingName& p) {
        const std::uint32_t i = pendingUsed++;
        if (i / kPendingBlock == pendingBlocks.size())
            pendingBlocks.push_back(
                static_cast<PendingName*>(Allocate(kPendingBlock * sizeof(PendingName), alignof(PendingName))));
        pendingBlocks[i / kPendingBlock][i % kPendingBlock] = p;
        return i;
    }
    QString::DataPointer text;    // the current block of texts
    qsizetype textUsed = 0;
    qsizetype textCap = 0;
    int textsLeft = 0;  // references of the block not yet handed out

    // The tree's many small pieces (node objects, child lists) are cut from chunks of the arena
    // here, inline; the arena's own allocation is a call through its interface each time.
    [[gnu::always_inline]] void* Allocate(std::size_t bytes, std::size_t align) {
        const std::uintptr_t p = (chunkAt + (align - 1)) & ~std::uintptr_t(align - 1);
        if (p + bytes <= chunkEnd) {
            chunkAt = p + bytes;
            return reinterpret_cast<void*>(p);
        }
        return AllocateChunk(bytes, align);
    }
    [[gnu::noinline]] void* AllocateChunk(std::size_t bytes, std::size_t align) {
        if (bytes > kChunk / 8)
            return arena.allocate(bytes, align);
        chunkAt = reinterpret_cast<std::uintptr_t>(arena.allocate(kChunk, alignof(std::max_align_t)));
        chunkEnd = chunkAt + kChunk;
        return Allocate(bytes, align);
    }
    static constexpr std::size_t kChunk = 64 * 1024;
    std::uintptr_t chunkAt = 0;
    std::uintptr_t chunkEnd = 0;

    template <class C, class... A>
    C* Make(A&&... args) {
        void* mem = Allocate(sizeof(C), alignof(C));
        return new (mem) C(std::forward<A>(args)...);
    }
};

void TXMLDocCore::Settle() {
    if (lazyTree)
        lazyTree->SettleAll();
}

void TXMLDocCore::ParseForModel(const TXMLIndex* index) {
    embeddedTexts = false;
    // In the same buffer: the trees read texts within its bounds. Nothing points into the first
    // parse any more but the index, which only hands over its element count and order here.
    doc.reset();
    std::memcpy(text.data(), source.constData(), std::size_t(source.size()));
    const pugi::xml_parse_result result =
        doc.load_buffer_inplace(text.data(), std::size_t(text.size()), modelFlags, pugi::encoding_utf8);
    if (!result)
        ThrowXMLParseError(result);
    source = QByteArray();  // the model is parsed once: the text as loaded is not needed again
    bool objects = false;
    for (const TXMLTree* t : trees)
        objects = objects || !t->ixNodes.empty();
    if (!index || !objects)
        return;
    // The index's entries are the elements in document order: the same walk of this parse gives
    // each entry its element.
    struct Elements final : pugi::xml_tree_walker {
        std::vector<pugi::xml_node_struct*> list;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_element)
                list.push_back(node.internal_object());
            return true;
        }
    } elements;
    elements.list.reserve(index->count);
    doc.traverse(elements);
    if (elements.list.size() != index->count)
        throw EXMLDocError(QStringLiteral("The document's elements changed between two parses of its text"));
    for (TXMLTree* t : trees)
        for (TXMLNode* n : t->ixNodes)
            n->node_ = elements.list[n->entry_];
}

void TXMLDocCore::DropIndex() {
    std::unique_ptr<TXMLIndex> index = std::move(ix);  // from here on every path is the model's
    // Every node object first gets its parsed node (child lists resolve namespaces through the
    // parents'), then the hosts their child lists.
    if (embeddedTexts)
        ParseForModel(index.get());
    else
        for (TXMLTree* t : trees)
            for (TXMLNode* n : t->ixNodes)
                n->node_ = index->entries[n->entry_].node.internal_object();
    for (TXMLTree* t : trees)
        t->LeaveIndex();
}

void TXMLNode::SettleAll() { Tree()->core->Settle(); }

void* XMLTreeAllocate(TXMLTree* tree, std::size_t size, std::size_t align) {
    return tree->Allocate(size, align);
}

void TXMLNodeArray::reserve(TXMLTree* tree, std::size_t n) {
    if (n <= cap_)
        return;
    auto* data = static_cast<TXMLNode**>(tree->Allocate(n * sizeof(TXMLNode*), alignof(TXMLNode*)));
    if (size_)
        std::memcpy(data, data_, size_ * sizeof(TXMLNode*));
    data_ = data;
    cap_ = std::uint32_t(n);
}

void TXMLNodeArray::insert(TXMLTree* tree, std::size_t at, TXMLNode* node) {
    if (size_ == cap_)
        reserve(tree, cap_ ? cap_ * 2 : 4);
    std::memmove(data_ + at + 1, data_ + at, (size_ - at) * sizeof(TXMLNode*));
    data_[at] = node;
    ++size_;
}

void TXMLChildSlots::reserve(TXMLTree* tree, std::size_t n) {
    if (n <= cap_)
        return;
    auto* data = static_cast<TXMLChildSlot*>(tree->Allocate(n * sizeof(TXMLChildSlot), alignof(TXMLChildSlot)));
    if (size_)
        std::memcpy(data, data_, size_ * sizeof(TXMLChildSlot));
    data_ = data;
    cap_ = std::uint32_t(n);
}

void TXMLChildSlots::insert(TXMLTree* tree, std::size_t at, const TXMLChildSlot& slot) {
    if (size_ == cap_)
        reserve(tree, cap_ ? cap_ * 2 : 4);
    std::memmove(data_ + at + 1, data_ + at, (size_ - at) * sizeof(TXMLChildSlot));
    data_[at] = slot;
    ++size_;
}

void TXMLChildSlots::erase(std::size_t at) {
    std::memmove(data_ + at, data_ + at + 1, (size_ - at - 1) * sizeof(TXMLChildSlot));
    --size_;
}

void TXMLNodeArray::erase(std::size_t at) {
    std::memmove(data_ + at, data_ + at + 1, (size_ - at - 1) * sizeof(TXMLNode*));
    --size_;
}

namespace {

// The namespace of an element: from the parent's when the element declares nothing and shares the
// parent's prefix, otherwise from the nearest declaration of its prefix.
const TXMLNs* ResolveNs(TXMLDocCore* core, xml_node el, TXMLNode* parent, std::size_t prefixLen) {
    const char* name = dom::Name(el.internal_object());
    bool declares = false;
    for (auto* a = dom::FirstAttribute(el.internal_object()); a; a = dom::NextAttribute(a))
        if (std::strncmp(dom::AttrName(a), "xmlns", 5) == 0) {
            declares = true;
            break;
        }
    if (!declares && parent && parent->DomNode() && parent->PrefixLength() == prefixLen &&
        (!prefixLen || std::strncmp(dom::Name(parent->DomNode()), name, prefixLen) == 0))
        return parent->Ns();
    std::string attr = prefixLen ? "xmlns:" + std::string(name, prefixLen) : std::string("xmlns");
    if (prefixLen == 3 && std::strncmp(name, "xml", 3) == 0)
        return core->Intern("http://www.w3.org/XML/1998/namespace");
    for (xml_node x = el; x && x.type() == pugi::node_element; x = x.parent())
        if (auto a = x.attribute(attr.c_str()))
            return core->Intern(a.value());
    return nullptr;
}

bool SameNs(const char* a, const char* b) {
    if (!a || !b)
        return a == b;
    return strcasecmp(a, b) == 0;
}

}  // namespace

// ---- lists over child nodes and attributes --------------------------------------------------------

class TXMLChildList final : public IXMLNodeList {
public:
    explicit TXMLChildList(TXMLNode* owner) : owner_(owner) { ctl_ = owner->Tree(); }
    int Count() override { return int(owner_->Children().size()); }
    Ref<IXMLNode> Get(int index) override {
        auto& kids = owner_->Children();
        if (index < 0 || index >= int(kids.size()))
            throw EListError(index);
        return Ref<IXMLNode>(owner_->ChildAt(std::size_t(index)));
    }
    Ref<IXMLNode> FindNode(const QString& name) override {
        // A name no parsed child and no created member has, the usual answer to a look before a read:
        // told from the key alone.
        TXMLNode* h = owner_->host_;
        TShortName t;
        if (t.Take(name)) {
            if (const TXMLEntry* es = owner_->Tree()->ixEntries; es && !t.colons) {
                const std::uint32_t key = t.Key();
                if (!es[h->entry_].MayHave(key) && !h->MayBePending(key)) {
                    h->ixLooked_ = true;
                    return {};
                }
            }
            Utf8Name n(t);
            return Ref<IXMLNode>(owner_->FindChild(n.name(), owner_->Ns(), owner_->Ns() != nullptr));
        }
        Utf8Name n(name);
        return Ref<IXMLNode>(owner_->FindChild(n.name(), owner_->Ns(), owner_->Ns() != nullptr));
    }
    Ref<IXMLNode> FindNode(const QString& name, const QString& namespaceURI) override {
        Utf8Name n(name);
        Utf8Name u(namespaceURI);
        const TXMLNs* ns = owner_->Tree()->core->Intern(u.c_str());
        return Ref<IXMLNode>(owner_->FindChild(n.name(), ns, true));
    }
    Ref<IXMLNode> Node(const QString& name) override {
        Utf8Name n(name);
        return Ref<IXMLNode>(owner_->ChildElement(n.c_str()));
    }
    int IndexOf(const QString& name) override {
        Ref<IXMLNode> node = FindNode(name);
        return node ? IndexOf(node) : -1;
    }
    int IndexOf(const Ref<IXMLNode>& node) override {
        auto& kids = owner_->Children();
        auto* target = dynamic_cast<TXMLNode*>(node.get());
        for (std::size_t i = 0; i < kids.size(); ++i)
            if (target && kids[i].obj == target)
                return int(i);
        return -1;
    }
    Ref<IXMLNode> First() override { return Count() ? Get(0) : Ref<IXMLNode>(); }
    Ref<IXMLNode> Last() override { return Count() ? Get(Count() - 1) : Ref<IXMLNode>(); }
    void Delete(int index) override {
        if (index < 0 || index >= Count())
            throw EListError(index);
        owner_->RemoveChildAt(index);
    }
    int Remove(const Ref<IXMLNode>& node) override {
        int i = IndexOf(node);
        if (i >= 0)
            owner_->RemoveChildAt(i);
        return i;
    }
    void Clear() override {
        while (Count() > 0)
            owner_->RemoveChildAt(0);
    }

private:
    TXMLNode* owner_;
};

class TXMLAttrList final : public IXMLNodeList {
public:
    explicit TXMLAttrList(TXMLNode* owner) : owner_(owner) { ctl_ = owner->Tree(); }
    TXMLNodeArray& Attrs() {
        TXMLNode::Extra& x = owner_->Ext();
        if (!x.attrsBuilt) {
            x.attrsBuilt = true;
            x.attrs.clear();
            for (auto a = xml_node(owner_->DomNode()).first_attribute(); a; a = a.next_attribute())
                x.attrs.push_back(owner_->Tree(), MakeAttr(a.internal_object()));
        }
        return x.attrs;
    }
    TXMLNode* MakeAttr(pugi::xml_attribute_struct* a) {
        TXMLNode* n = NodeClassOf<TXMLNode>(TXMLNodeInit{owner_->Tree(), owner_->DomNode(), owner_, nullptr});
        n->Ext().attr = a;
        return n;
    }
    int Count() override { return int(Attrs().size()); }
    Ref<IXMLNode> Get(int index) override {
        auto& a = Attrs();
        if (index < 0 || index >= int(a.size()))
            throw EListError(index);
        return Ref<IXMLNode>(a[index]);
    }
    TXMLNode* Find(const char* name) {
        auto& list = Attrs();
        for (TXMLNode* a : list)
            if (std::strcmp(pugi::xml_attribute(a->Attr()).name(), name) == 0)
                return a;
        for (TXMLNode* a : list)
            if (std::strcmp(LocalPart(pugi::xml_attribute(a->Attr()).name()), name) == 0)
                return a;
        return nullptr;
    }
    Ref<IXMLNode> FindNode(const QString& name) override { return Ref<IXMLNode>(Find(name.toUtf8().constData())); }
    Ref<IXMLNode> FindNode(const QString& name, const QString&) override { return FindNode(name); }
    Ref<IXMLNode> Node(const QString& name) override {
        QByteArray n = name.toUtf8();
        if (TXMLNode* a = Find(n.constData()))
            return Ref<IXMLNode>(a);
        owner_->AttrText(n.constData());  // creates it or raises
        return Ref<IXMLNode>(Find(n.constData()));
    }
    int IndexOf(const QString& name) override { return IndexOf(FindNode(name)); }
    int IndexOf(const Ref<IXMLNode>& node) override {
        auto& list = Attrs();
        auto* target = dynamic_cast<TXMLNode*>(node.get());
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == target)
                return int(i);
        return -1;
    }
    Ref<IXMLNode> First() override { return Count() ? Get(0) : Ref<IXMLNode>(); }
    Ref<IXMLNode> Last() override { return Count() ? Get(Count() - 1) : Ref<IXMLNode>(); }
    void Delete(int index) override {
        auto& list = Attrs();
        if (index < 0 || index >= int(list.size()))
            throw EListError(index);
        TXMLNode* a = list[index];
        xml_node(owner_->DomNode()).remove_attribute(pugi::xml_attribute(a->Attr()));
        a->Detach();
        list.erase(std::size_t(index));
    }
    int Remove(const Ref<IXMLNode>& node) override {
        int i = IndexOf(node);
        if (i >= 0)
            Delete(i);
        return i;
    }
    void Clear() override {
        while (Count() > 0)
            Delete(0);
    }

private:
    TXMLNode* owner_;
};

// ---- nodes ----------------------------------------------------------------------------------------

TXMLNode::TXMLNode(const TXMLNodeInit& init)
    : tree_(init.tree), node_(init.node), entry_(init.entry), parent_(init.parent), host_(this), ns_(init.ns) {
    ctl_ = init.tree;
    if (init.entry != kXMLNoEntry)
        init.tree->ixNodes.push_back(init.tree, this);
}

pugi::xml_node_struct* TXMLNode::DomNode() {
    if (Tree()->ix)
        Tree()->core->EnsureDom();
    return host_->node_;
}

TXMLNode::~TXMLNode() = default;

TXMLNode::Extra& TXMLNode::Ext() {
    if (!extra_)
        extra_ = Tree()->Make<Extra>();
    return *extra_;
}

void TXMLNode::Detach() {
    node_ = nullptr;
    if (extra_) {
        extra_->attr = nullptr;
        for (TXMLNode* a : extra_->attrs)
            a->Detach();
    }
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (TXMLNode* c = children_[i].obj)
            c->Detach();
}

void TXMLNode::BuildChildren() {
    TXMLNode* h = host_;
    if (Tree()->ix) {
        Tree()->core->EnsureDom();
        if (h->built_)
            return;
    }
    h->built_ = true;
    if (h->Attr())
        return;
    // An older tree of the document sees what the current one has created.
    if (TXMLTree* lazy = Tree()->core->lazyTree; lazy && lazy != Tree())
        lazy->SettleAll();
    BuildSlots();
}

void TXMLNode::BuildSlots() {
    TXMLNode* h = host_;
    std::size_t n = 0;
    for (dom::Node* c = h->node_ ? dom::FirstChild(h->node_) : nullptr; c; c = dom::NextSibling(c))
        ++n;
    h->children_.reserve(Tree(), std::max<std::size_t>(n, 4));
    auto& kids = h->children_;
    for (dom::Node* c = h->node_ ? dom::FirstChild(h->node_) : nullptr; c; c = dom::NextSibling(c)) {
        TXMLChildSlot slot = h->MakeSlot(c);
        // As IndexSlot does, without the call per child.
        if (slot.key) {
            std::uint64_t& word = h->keyMask_[(slot.key >> 7) & 1u];
            const std::uint64_t bit = std::uint64_t(1) << ((slot.key >> 1) & 63u);
            slot.firstOfKey = true;
            if (word & bit)
                for (std::size_t j = 0; j < kids.size(); ++j)
                    if (kids[j].key == slot.key) {
                        slot.firstOfKey = false;
                        break;
                    }
            word |= bit;
        }
        kids.push_back(Tree(), slot);
    }
}

TXMLNode* TXMLNode::ChildAt(std::size_t index) {
    TXMLChildSlot& slot = Children()[index];
    if (slot.obj)
        return slot.obj;
    if (slot.pending)
        host_->AddPendingChildren();
    return host_->Materialize(slot);
}

namespace {
inline std::uint64_t& MaskWord(std::uint64_t* mask, std::uint32_t key) { return mask[(key >> 7) & 1u]; }
inline std::uint64_t MaskBit(std::uint32_t key) { return std::uint64_t(1) << ((key >> 1) & 63u); }
}  // namespace

void TXMLNode::IndexSlot(std::size_t index) {
    TXMLNode* h = host_;
    TXMLChildSlot& s = h->children_[index];
    if (!s.key)
        return;
    std::uint64_t& word = MaskWord(h->keyMask_, s.key);
    const std::uint64_t bit = MaskBit(s.key);
    s.firstOfKey = true;
    if (word & bit)
        for (std::size_t j = 0; j < index; ++j)
            if (h->children_[j].key == s.key) {
                s.firstOfKey = false;
                break;
            }
    word |= bit;
}

void TXMLNode::ReindexSlots() {
    TXMLNode* h = host_;
    h->keyMask_[0] = h->keyMask_[1] = 0;
    for (std::size_t i = 0; i < h->children_.size(); ++i)
        h->IndexSlot(i);
}

void TXMLNode::MaterializeAll() {
    TXMLNode* h = host_;
    h->SettleChildren();
    for (std::size_t i = 0; i < h->children_.size(); ++i)
        if (!h->children_[i].obj)
            h->Materialize(h->children_[i]);
}

TXMLNodeClass TXMLNode::ClassFor(const char* qname, std::size_t localOff, std::size_t localLen, std::uint32_t key,
                                 const TXMLNs* childNs) const {
    const TXMLNode* h = host_;
    for (std::size_t i = 0; i < h->nregs_; ++i) {
        const Registration& r = h->regs_[i];
        if (r.key != key)
            continue;
        bool nsOk = r.ns ? (childNs && strcasecmp(childNs->uri.constData(), r.ns) == 0) : (!h->ns_ || childNs == h->ns_);
        // A plain tag names the local part; a qualified one the whole name.
        const bool nameOk = r.qualified ? std::strcmp(qname, r.tag) == 0
                                        : localLen == r.len && SameBytes(qname + localOff, r.tag, localLen);
        if (nsOk && nameOk)
            return r.cls;
    }
    return &NodeClassOf<TXMLNode>;
}

TXMLName XMLRuntimeName(const char* name) {
    const std::size_t len = std::strlen(name);
    return TXMLName{name, std::uint32_t(len), XMLNameKey(name, len), std::memchr(name, ':', len) != nullptr, false,
                    XMLNameHead(name, len), XMLNameTail(name, len)};
}

// Inline: it runs once per child when a child list is built.
[[gnu::always_inline]] inline TXMLChildSlot TXMLNode::MakeSlot(pugi::xml_node_struct* child) {
    TXMLChildSlot slot{child, nullptr, nullptr, nullptr, 0u, 0u, 0u, false, false};
    if (!child || dom::Type(child) != pugi::node_element)
        return slot;
    // One pass over the name for the colon, the key and the local length.
    const char* qname = dom::Name(child);
    const char* colon = nullptr;
    const char* p = qname;
    for (; *p; ++p)
        if (*p == ':' && !colon)
            colon = p;
    const std::size_t off = colon ? std::size_t(colon - qname) + 1 : 0;
    slot.name = qname;
    slot.key = XMLNameKey(qname, std::size_t(p - qname));
    slot.localOff = std::uint32_t(off);
    slot.localLen = std::uint32_t(std::size_t(p - qname) - off);
    // Most children declare nothing and share the owner's prefix: they are in the owner's namespace.
    TXMLNode* owner = host_;
    if (!dom::FirstAttribute(child) && owner->node_ && owner->localOff_ == off &&
        (!off || std::memcmp(dom::Name(owner->node_), qname, off) == 0))
        slot.ns = owner->ns_;
    else
        slot.ns = ResolveNs(Tree()->core.get(), xml_node(child), owner, off ? off - 1 : 0);
    return slot;
}

TXMLNode* TXMLNode::Materialize(TXMLChildSlot& slot) {
    TXMLNode* h = host_;
    TXMLNode* node;
    if (slot.key) {
        node = ClassFor(slot.name, slot.localOff, slot.localLen, slot.key, slot.ns)(TXMLNodeInit{Tree(), slot.dom, h, slot.ns});
        node->localOff_ = slot.localOff;
    } else {
        node = NodeClassOf<TXMLNode>(TXMLNodeInit{Tree(), slot.dom, h, nullptr});
    }
    slot.obj = node;
    node->AfterConstruction();
    return node;
}

namespace {
inline bool SlotMatches(const TXMLChildSlot& s, const TXMLName& name) {
    if (s.key != name.key)
        return false;
    if (!name.qualified)
        return s.localLen == name.len && std::memcmp(s.name + s.localOff, name.str, name.len) == 0;
    return NameMatches(s.name, name.str);
}
}  // namespace

// ---- reads through the index ----

void TXMLNode::LeaveIndex(const TXMLIndex& index) {
    if (extra_)
        for (Extra::Created* c = extra_->created; c; c = c->next)
            xml_node(node_).append_attribute(c->name);
    // The child list the model gives, with the objects made so far and the pending members after,
    // in the order they were created. Read through the index, a node has no child slots yet: any
    // look that needs them parses the model first.
    std::vector<std::uint32_t> created;
    for (std::uint32_t i = pendingLast_; i; i = Tree()->Pending(i).prev)
        created.push_back(i);
    pendingLast_ = 0;
    keyMask_[0] = keyMask_[1] = 0;
    cursor_ = 0;
    built_ = true;
    BuildSlots();
    if (Tree()->objBits) {
        std::size_t k = 0;
        for (std::uint32_t c = index.FirstChild(entry_); c; c = index.entries[c].next) {
            while (k < children_.size() && !children_[k].key)
                ++k;
            if (k == children_.size())
                break;
            children_[k++].obj = Tree()->ObjectOf(c);
        }
    }
    for (auto i = created.rbegin(); i != created.rend(); ++i) {
        const TXMLTree::PendingName& p = Tree()->Pending(*i);
        children_.push_back(Tree(), TXMLChildSlot{nullptr, nullptr, ns_, p.name, p.key, p.len, 0u, false, true});
        IndexSlot(children_.size() - 1);
    }
}

// The namespace of a child entry: the owner's when it declares nothing and shares the owner's
// prefix, otherwise from the nearest declaration of its prefix.
[[gnu::always_inline]] inline const TXMLNs* TXMLNode::IxChildNs(std::uint32_t c) {
    const TXMLIndex& ix = *Tree()->ix;
    return InOwnersNs(ix.entries[c], ix.entries[host_->entry_]) ? host_->ns_ : IxDeclaredNs(c);
}

const TXMLNs* TXMLNode::IxDeclaredNs(std::uint32_t c) { return Tree()->core->IndexNs(c, host_); }

const TXMLNs* TXMLDocCore::IndexNs(std::uint32_t e, const TXMLNode* parent) {
    const char* name = ix->entries[e].name;
    const std::size_t localOff = ix->entries[e].localOff;
    const std::size_t prefixLen = localOff ? localOff - 1u : 0u;
    if (prefixLen == 3 && std::strncmp(name, "xml", 3) == 0)
        return Intern("http://www.w3.org/XML/1998/namespace");
    const std::string attr = prefixLen ? "xmlns:" + std::string(name, prefixLen) : std::string("xmlns");
    if (const char* v = ix->Declaration(e, attr.c_str()))
        return Intern(v);
    for (const TXMLNode* x = parent; x; x = x->parent_)
        if (const char* v = ix->Declaration(x->entry_, attr.c_str()))
            return Intern(v);
    return nullptr;
}

// Whether child entry c has the name, and with compareNs the namespace.
[[gnu::always_inline]] inline bool TXMLNode::IxNamed(std::uint32_t c, const TXMLName& name, const TXMLNs* ns,
                                                      bool compareNs) {
    const TXMLIndex& ix = *Tree()->ix;
    const TXMLEntry& e = ix.entries[c];
    const char* q = e.name;
    if (name.qualified ? std::strcmp(q, name.str) != 0 : !LocalNameIs(e, name))
        return false;
    if (!compareNs)
        return true;
    return (InOwnersNs(e, ix.entries[host_->entry_]) ? host_->ns_ : IxDeclaredNs(c)) == ns;
}

// Looks the name up among the parsed children: true with the entry (0: none of them), false where
// the model must look (a qualified name while created members are pending).
[[gnu::always_inline]] inline bool TXMLNode::IxFind(const TXMLName& name, const TXMLNs* ns, bool compareNs,
                                                     std::uint32_t* out) {
    TXMLNode* h = host_;
    const TXMLIndex& ix = *Tree()->ix;
    const TXMLEntry* es = ix.entries;
    const std::uint32_t key = name.key;
    *out = 0;
    h->ixLooked_ = true;
    if (name.qualified && h->pendingCount_)
        return false;
    if (!es[h->entry_].MayHave(key))
        return true;
    auto matches = [&](std::uint32_t c) __attribute__((always_inline)) { return IxNamed(c, name, ns, compareNs); };
    // Members are read in order: the child after the one found last, or that one again (a look
    // before a read). A child that may share its key with an earlier one is left to the search.
    if (const std::uint32_t at = h->cursor_) {
        const std::uint32_t next = es[at].next;
        if (next && es[next].key == key && !(es[next].flags & TXMLEntry::kNotFirst) && matches(next)) {
            h->cursor_ = next;
            *out = next;
            return true;
        }
        if (es[at].key == key && !(es[at].flags & TXMLEntry::kNotFirst) && matches(at)) {
            *out = at;
            return true;
        }
    }
    for (std::uint32_t c = ix.FirstChild(h->entry_); c; c = es[c].next)
        if (es[c].key == key && matches(c)) {
            h->cursor_ = c;
            *out = c;
            return true;
        }
    return true;
}

// Whether a created member that is still pending has the name.
bool TXMLNode::IxPending(const TXMLName& name, const TXMLNs* ns, bool compareNs) const {
    const TXMLNode* h = host_;
    if (!MayBePending(name.key))
        return false;
    const TXMLTree* tree = Tree();
    for (std::uint32_t i = h->pendingLast_; i; i = tree->Pending(i).prev) {
        const TXMLTree::PendingName& p = tree->Pending(i);
        if (p.key == name.key && p.len == name.len && SameBytes(p.name, name.str, name.len) && (!compareNs || h->ns_ == ns))
            return true;
    }
    return false;
}

TXMLNode* TXMLNode::IxChildAt(std::uint32_t c) {
    TXMLTree* tree = Tree();
    if (TXMLNode* o = tree->ObjectOf(c))
        return o;
    TXMLNode* h = host_;
    const TXMLIndex& ix = *tree->ix;
    const TXMLEntry& e = ix.entries[c];
    const TXMLNs* ns = IxChildNs(c);
    TXMLNode* node = h->ClassFor(e.name, e.localOff, e.localLen, e.key, ns)(TXMLNodeInit{tree, nullptr, h, ns, c});
    node->localOff_ = e.localOff;
    tree->SetObjectOf(c, node);
    node->AfterConstruction();
    return node;
}

bool TXMLNode::IxChildElement(const TXMLName& name, const TXMLNs* ns, bool compareNs, TXMLNode** out) {
    std::uint32_t c;
    if (!IxFind(name, ns, compareNs, &c) || !c)
        return false;  // absent or pending: the model creates or finds it
    *out = IxChildAt(c);
    return true;
}

// The element text rule on an entry; false for an element without children (the rule adds a text
// child to it).
[[gnu::always_inline]] inline bool TXMLNode::IxEntryText(std::uint32_t c, QString* out) {
    const TXMLIndex& ix = *Tree()->ix;
    const TXMLEntry& e = ix.entries[c];
    if (e.flags & TXMLEntry::kText) {
        *out = Tree()->Text(e.value);
        return true;
    }
    if (e.flags & TXMLEntry::kChildren)
        NotSingleText(e.name);
    return false;
}

bool TXMLNode::IxElementText(QString* out) {
    TXMLNode* h = host_;
    if (h->pendingCount_ || h->Attr())
        return false;
    return IxEntryText(h->entry_, out);
}

bool TXMLNode::IxChildText(const TXMLName& name, QString* out) {
    TXMLNode* h = host_;
    const TXMLNs* ns = h->ns_;
    std::uint32_t c;
    if (!IxFind(name, ns, ns != nullptr, &c))
        return false;
    if (c) {
        TXMLTree* tree = Tree();
        if (TXMLNode* o = tree->ObjectOf(c))
            return o->IxElementText(out);
        return IxEntryText(c, out);
    }
    if (IxPending(name, ns, ns != nullptr)) {
        *out = QString::fromUtf8("", 0);  // the empty text child the read that created it gave it
        return true;
    }
    if (!(Tree()->core->options & doNodeAutoCreate))
        NotFound(name.str);
    if (!name.literal || Tree()->core->lazyTree != Tree())
        return false;  // the model creates it at once
    h->AddPendingText(name);
    *out = QString();
    return true;
}

// An absent text member a read has created: pending until anything but a lookup by name looks.
void TXMLNode::AddPendingText(const TXMLName& name) {
    TXMLNode* h = host_;
    TXMLTree* tree = Tree();
    if (tree->ix) {
        // Read through the index, the member is only named; its slot is made when the model is
        // parsed, and the mask tells the lookups which names may be pending.
        h->pendingLast_ = tree->AddPending({name.str, name.key, name.len, h->pendingLast_});
        h->keyMask_[0] |= TXMLEntry::Bit(name.key);
        h->keyMask_[1] |= TXMLEntry::Bit2(name.key);
    } else {
        TXMLChildSlot& slot = h->children_.emplace_back(tree);
        slot.dom = nullptr;
        slot.obj = nullptr;
        slot.ns = h->ns_;
        slot.name = name.str;
        slot.key = name.key;
        slot.localLen = name.len;
        slot.localOff = 0;
        slot.firstOfKey = false;
        slot.pending = true;
        h->IndexSlot(h->children_.size() - 1);
    }
    ++h->childVersion_;
    if (h->pendingCount_++ == 0)
        tree->pendingOwners.push_back(tree, h);
    tree->core->created = true;
}

int TXMLNode::SearchSlot(const TXMLName& name, const TXMLNs* ns, bool compareNs) {
    auto& kids = Children();
    TXMLNode* h = host_;
    // A pending slot holds only the local name.
    if (name.qualified)
        h->SettleChildren();
    const std::size_t n = kids.size();
    const std::size_t start = std::min<std::size_t>(h->cursor_, n);
    auto matches = [&](std::size_t i) {
        const TXMLChildSlot& s = kids[i];
        return SlotMatches(s, name) && (!compareNs || s.ns == ns);
    };
    auto found = [&](std::size_t i) {
        h->cursor_ = std::uint32_t(i + 1);
        return int(i);
    };
    // The child the last lookup found, looked up again (a look before a read).
    if (start > 0 && kids[start - 1].firstOfKey && matches(start - 1))
        return int(start - 1);
    // From where the last lookup stopped; a match there is the first of its name only when no earlier
    // child shares its key.
    for (std::size_t i = start; i < n; ++i)
        if (matches(i)) {
            if (kids[i].firstOfKey)
                return found(i);
            for (std::size_t j = 0; j <= i; ++j)
                if (matches(j))
                    return found(j);
        }
    for (std::size_t i = 0; i < start; ++i)
        if (matches(i))
            return found(i);
    return -1;
}

TXMLNode* TXMLNode::FindChild(const TXMLName& name, const TXMLNs* ns, bool compareNs) {
    if (Tree()->ix) {
        std::uint32_t c;
        if (IxFind(name, ns, compareNs, &c)) {
            if (c)
                return IxChildAt(c);
            if (!MayBePending(name.key) || !IxPending(name, ns, compareNs))
                return nullptr;
        }
        Tree()->core->EnsureDom();
    }
    const int i = FindSlot(name, ns, compareNs);
    return i < 0 ? nullptr : ChildAt(std::size_t(i));
}

std::size_t TXMLNode::CreateChildSlot(const char* tag, const TXMLNs* ns, int index) {
    TXMLNode* h = host_;
    auto& kids = Children();
    h->SettleChildren();  // the new child goes after every child created before it
    xml_node owner(h->node_);
    const int count = int(kids.size());
    const bool outOfRange = index < -1 || index > count;
    const bool append = index == -1 || index >= count || outOfRange;
    xml_node el;
    if (ns == h->ns_ && h->localOff_) {
        std::string qname(owner.name(), h->localOff_);
        qname += tag;
        el = append ? owner.append_child(qname.c_str()) : owner.insert_child_before(qname.c_str(), xml_node(kids[index].dom));
    } else {
        el = append ? owner.append_child(tag) : owner.insert_child_before(tag, xml_node(kids[index].dom));
    }
    if (ns != h->ns_ && (Tree()->core->options & doNamespaceDecl))
        el.append_attribute("xmlns") = ns ? ns->uri.constData() : "";
    const TXMLChildSlot slot = h->MakeSlot(el.internal_object());
    std::size_t at;
    if (append) {
        kids.push_back(Tree(), slot);
        at = kids.size() - 1;
        h->IndexSlot(at);
    } else {
        kids.insert(Tree(), std::size_t(index), slot);
        at = std::size_t(index);
        h->ReindexSlots();
    }
    ++h->childVersion_;
    if (outOfRange)
        throw EListError(index);
    return at;
}

TXMLNode* TXMLNode::CreateChildElement(const char* tag, const TXMLNs* ns, int index) {
    return ChildAt(CreateChildSlot(tag, ns, index));
}

void TXMLNode::AddPendingChildren() {
    Tree()->core->EnsureDom();
    TXMLNode* h = host_;
    auto& kids = h->children_;
    std::size_t i = kids.size();
    while (i > 0 && kids[i - 1].pending)
        --i;
    xml_node owner(h->node_);
    std::string qname;
    if (h->localOff_)
        qname.assign(owner.name(), h->localOff_);
    const std::size_t prefix = qname.size();
    for (; i < kids.size(); ++i) {
        TXMLChildSlot& s = kids[i];
        qname.resize(prefix);
        qname.append(s.name, s.localLen);
        xml_node el = owner.append_child(qname.c_str());
        el.append_child(pugi::node_pcdata);  // the empty text its first read gave it
        s.dom = el.internal_object();
        s.name = el.name();
        s.localOff = std::uint32_t(prefix);
        s.pending = false;
    }
    h->pendingCount_ = 0;
}

void TXMLNode::RemoveChildAt(int index) {
    TXMLNode* h = host_;
    auto& kids = Children();
    // The removed subtree may hold pending children: they go with it as created nodes would.
    SettleAll();
    const TXMLChildSlot slot = kids[std::size_t(index)];
    xml_node(h->node_).remove_child(xml_node(slot.dom));
    kids.erase(std::size_t(index));
    h->ReindexSlots();
    if (slot.obj)
        slot.obj->Detach();
    ++h->childVersion_;
}

std::size_t TXMLNode::ChildSlot(const TXMLName& name, const TXMLNs* ns, bool compareNs) {
    const int i = FindSlot(name, ns, compareNs);
    if (i >= 0)
        return std::size_t(i);
    if (!(Tree()->core->options & doNodeAutoCreate))
        NotFound(name.str);
    const std::string tag(name.str, name.len);
    return CreateChildSlot(tag.c_str(), ns, -1);
}

TXMLNode* TXMLNode::ChildElement(const TXMLName& name) {
    const TXMLNs* ns = host_->ns_;
    TXMLTree* const tree = Tree();
    if (const TXMLIndex* ix = tree->ix) {
        // The child that a look before this read has just found, and made.
        const std::uint32_t at = host_->cursor_;
        if (at && tree->HasObject(at) && ix->entries[at].key == name.key &&
            !(ix->entries[at].flags & TXMLEntry::kNotFirst) && !name.qualified && IxNamed(at, name, ns, ns != nullptr))
            return tree->objOf[at];
        TXMLNode* n;
        if (IxChildElement(name, ns, ns != nullptr, &n))
            return n;
        Tree()->core->EnsureDom();
    }
    return ChildAt(ChildSlot(name, ns, ns != nullptr));
}

TXMLNode* TXMLNode::ChildElementNS(const TXMLName& name, const char* namespaceURI) {
    const TXMLNs* ns = Tree()->core->Intern(namespaceURI);
    if (Tree()->ix) {
        TXMLNode* n;
        if (IxChildElement(name, ns, true, &n))
            return n;
        Tree()->core->EnsureDom();
    }
    return ChildAt(ChildSlot(name, ns, true));
}

namespace {
// The element text rule on a parsed element: an element without children gets an empty text child.
[[gnu::always_inline]] inline QString DomElementText(TXMLTree* tree, dom::Node* el, bool* added) {
    dom::Node* c = dom::FirstChild(el);
    if (!c) {
        xml_node(el).append_child(pugi::node_pcdata);
        *added = true;
        return {};
    }
    const pugi::xml_node_type type = dom::Type(c);
    if (dom::NextSibling(c) || (type != pugi::node_pcdata && type != pugi::node_cdata))
        NotSingleText(xml_node(el));
    return tree->Text(dom::Value(c));
}
}  // namespace

QString TXMLNode::SlotText(std::size_t index) {
    TXMLChildSlot& slot = Children()[index];
    if (slot.obj)
        return slot.obj->ElementText();
    if (slot.pending)
        return QString::fromUtf8("", 0);  // the empty text child the read that created it gave it
    // No node object for this child yet: it has no child list to keep in step.
    bool added = false;
    return DomElementText(Tree(), slot.dom, &added);
}

// The usual reads, kept small: the text child right after the one read last, and a member the
// element does not hold (created pending). The rest searches.
QString TXMLNode::ChildText(const TXMLName& name) {
    TXMLTree* const tree = Tree();
    const TXMLEntry* es = tree->ixEntries;
    if (!es)
        return SearchChildText(name, false);
    TXMLNode* h = host_;
    const TXMLEntry& owner = es[h->entry_];
    const std::uint32_t key = name.key;
    h->ixLooked_ = true;
    if (owner.MayHave(key)) {
        // Owner.MayHave: it has children, the first right after it.
        const std::uint32_t c = h->cursor_ ? es[h->cursor_].next : h->entry_ + 1;
        if (c) {
            const TXMLEntry& e = es[c];
            if (e.key == key && (e.flags & (TXMLEntry::kText | TXMLEntry::kNotFirst)) == TXMLEntry::kText &&
                !name.qualified && LocalNameIs(e, name) &&
                InOwnersNs(e, owner) && !tree->HasObject(c)) {
                h->cursor_ = c;
                return tree->Text(e.value);
            }
        }
        return SearchChildText(name, true);
    }
    if (!name.qualified && name.literal && !h->MayBePending(key) && (tree->core->options & doNodeAutoCreate) &&
        tree->core->lazyTree == tree) {
        h->AddPendingText(name);
        return {};
    }
    return SearchChildText(name, false);
}

// maybe: the index's mask lets the name through (only a child with the key is then worth the full
// search).
QString TXMLNode::SearchChildText(const TXMLName& name, bool maybe) {
    TXMLTree* const tree = Tree();
    if (const TXMLIndex* ix = tree->ix) {
        TXMLNode* h = host_;
        const TXMLEntry* es = ix->entries;
        const std::uint32_t key = name.key;
        bool absent = true;
        if (maybe) {
            std::uint32_t k = ix->FirstChild(h->entry_);
            while (k && es[k].key != key)
                k = es[k].next;
            absent = !k;
        }
        if (absent && !name.qualified && name.literal && (tree->core->options & doNodeAutoCreate) &&
            tree->core->lazyTree == tree && (!h->MayBePending(key) || !IxPending(name, h->ns_, h->ns_ != nullptr))) {
            h->AddPendingText(name);
            return {};
        }
        QString out;
        if (IxChildText(name, &out))
            return out;
        tree->core->EnsureDom();
    }
    TXMLNode* h = host_;
    const TXMLNs* ns = h->ns_;
    const bool compareNs = ns != nullptr;
    const int i = FindSlot(name, ns, compareNs);
    if (i >= 0) {
        TXMLChildSlot& slot = h->children_[std::size_t(i)];
        if (!slot.obj && !slot.pending) {
            bool added = false;
            return DomElementText(Tree(), slot.dom, &added);
        }
        return SlotText(std::size_t(i));
    }
    if (!(Tree()->core->options & doNodeAutoCreate))
        NotFound(name.str);
    if (!name.literal || !h->node_ || Tree()->core->lazyTree != Tree()) {
        const std::string tag(name.str, name.len);
        return SlotText(CreateChildSlot(tag.c_str(), ns, -1));
    }
    // Created as pending: the parsed document gains it (and its empty text) once anything looks.
    h->AddPendingText(name);
    return {};
}

void TXMLNode::SetChildText(const TXMLName& name, const QString& value) {
    const TXMLNs* ns = host_->ns_;
    const std::size_t i = ChildSlot(name, ns, ns != nullptr);
    if (Children()[i].pending)
        host_->AddPendingChildren();
    SlotText(i);  // the same checks as a read, and the text node for an empty element
    xml_node(Children()[i].dom).first_child().set_value(value.toUtf8().constData());
}

QString TXMLNode::ElementText() {
    if (Tree()->ix) {
        QString out;
        if (IxElementText(&out))
            return out;
    }
    xml_node el(DomNode());
    if (!el)
        return {};
    SettleChildren();
    bool added = false;
    QString text = DomElementText(Tree(), el.internal_object(), &added);
    if (added) {
        if (host_->built_)
            host_->children_.push_back(Tree(), host_->MakeSlot(el.first_child().internal_object()));  // not an element: no key
        ++host_->childVersion_;
    }
    return text;
}

void TXMLNode::SetElementText(const QString& value) {
    xml_node el(DomNode());
    if (!el)
        return;
    ElementText();  // the same checks as a read, and the text node for an empty element
    el.first_child().set_value(value.toUtf8().constData());
}

QString TXMLNode::AttrText(const char* name) {
    if (const TXMLIndex* ix = Tree()->ix; ix && !host_->Attr()) {
        const std::uint32_t e = host_->entry_;
        if (const char* v = ix->Attribute(e, name))
            return QString::fromUtf8(v);
        for (pugi::xml_attribute a = ix->entries[e].node.first_attribute(); a; a = a.next_attribute())
            if (std::strcmp(LocalPart(a.name()), name) == 0)
                return QString::fromUtf8(a.value());
        Extra* x = host_->extra_;
        for (Extra::Created* c = x ? x->created : nullptr; c; c = c->next)
            if (std::strcmp(c->name, name) == 0)
                return QString::fromUtf8("");
        if (!(Tree()->core->options & doNodeAutoCreate))
            NotFound(name);
        // Created empty; the model gets it with the rest of the document.
        const std::size_t n = std::strlen(name);
        auto* copy = static_cast<char*>(Tree()->Allocate(n + 1, 1));
        std::memcpy(copy, name, n + 1);
        auto* c = Tree()->Make<Extra::Created>(Extra::Created{copy, nullptr});
        Extra& ext = host_->Ext();
        (ext.lastCreated ? ext.lastCreated->next : ext.created) = c;
        ext.lastCreated = c;
        Tree()->core->created = true;
        return {};
    }
    xml_node el(DomNode());
    for (auto a = el.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(a.name(), name) == 0)
            return QString::fromUtf8(a.value());
    for (auto a = el.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(LocalPart(a.name()), name) == 0)
            return QString::fromUtf8(a.value());
    if (!(Tree()->core->options & doNodeAutoCreate))
        NotFound(name);
    auto a = el.append_attribute(name);
    if (host_->extra_ && host_->extra_->attrsBuilt)
        host_->extra_->attrs.push_back(Tree(), host_->extra_->attrList->MakeAttr(a.internal_object()));
    return {};
}

void TXMLNode::SetAttr(const char* name, const QString& value) {
    xml_node el(DomNode());
    if (!el)
        return;
    const QByteArray v = value.toUtf8();
    if (auto a = el.attribute(name)) {
        a.set_value(v.constData());
        return;
    }
    auto a = el.append_attribute(name);
    a.set_value(v.constData());
    if (host_->extra_ && host_->extra_->attrsBuilt)
        host_->extra_->attrs.push_back(Tree(), host_->extra_->attrList->MakeAttr(a.internal_object()));
}

void TXMLNode::RegisterChildNode(const char* tagName, TXMLNodeClass childNodeClass, const char* namespaceURI) {
    TXMLNode* h = host_;
    if (Tree()->ix && h->ixLooked_)
        Tree()->core->EnsureDom();  // the children looked at keep their class, as a built list's do
    // Children already listed keep the class that held when the list was built.
    if (h->built_)
        h->MaterializeAll();
    if (namespaceURI && h->ns_ && SameNs(namespaceURI, h->ns_->uri.constData()))
        namespaceURI = nullptr;
    for (std::size_t i = 0; i < h->nregs_; ++i)
        if (SameNs(h->regs_[i].ns, namespaceURI) && std::strcmp(h->regs_[i].tag, tagName) == 0) {
            if (!h->capregs_)
                h->RegisterChildNodes(nullptr, 0);  // take a copy of the class's table first
            const_cast<Registration&>(h->regs_[i]).cls = childNodeClass;
            return;
        }
    if (h->nregs_ == h->capregs_ || !h->capregs_) {
        std::size_t cap = std::size_t(h->nregs_) + 8;
        auto* regs = static_cast<Registration*>(Tree()->Allocate(cap * sizeof(Registration), alignof(Registration)));
        if (h->nregs_)
            std::memcpy(regs, h->regs_, h->nregs_ * sizeof(Registration));
        h->regs_ = regs;
        h->capregs_ = std::uint16_t(cap);
    }
    const_cast<Registration*>(h->regs_)[h->nregs_++] =
        Registration{tagName, namespaceURI, childNodeClass, XMLRuntimeName(tagName).key,
                     std::uint32_t(std::strlen(tagName)), XMLRuntimeName(tagName).qualified};
}

void TXMLNode::RegisterChildNodes(const Registration* table, std::size_t count) {
    TXMLNode* h = host_;
    if (Tree()->ix && h->ixLooked_)
        Tree()->core->EnsureDom();
    if (h->built_)
        h->MaterializeAll();
    if (!h->nregs_ && table) {
        h->regs_ = table;
        h->nregs_ = std::uint16_t(count);
        h->capregs_ = 0;
        return;
    }
    if (!h->capregs_ && h->nregs_) {
        // Copy the static table so that it can change.
        std::size_t cap = std::size_t(h->nregs_) + count + 8;
        auto* regs = static_cast<Registration*>(Tree()->Allocate(cap * sizeof(Registration), alignof(Registration)));
        std::memcpy(regs, h->regs_, h->nregs_ * sizeof(Registration));
        h->regs_ = regs;
        h->capregs_ = std::uint16_t(cap);
    }
    for (std::size_t i = 0; i < count; ++i)
        RegisterChildNode(table[i].tag, table[i].cls, table[i].ns);
}

void TXMLNode::RegisterChildNode(const QString& tagName, TXMLNodeClass childNodeClass, const QString& namespaceURI) {
    // Registrations outlive the call: their names are kept with the document.
    const char* tag = Tree()->core->Name(tagName.toUtf8());
    RegisterChildNode(tag, childNodeClass, namespaceURI.isEmpty() ? nullptr : Tree()->core->Name(namespaceURI.toUtf8()));
}

QString TXMLNode::NodeName() {
    if (const TXMLIndex* ix = Tree()->ix; ix && !Attr())
        return FromUtf8(ix->entries[host_->entry_].name);
    if (Attr())
        return FromUtf8(pugi::xml_attribute(Attr()).name());
    switch (xml_node(DomNode()).type()) {
    case pugi::node_pcdata: return QStringLiteral("#text");
    case pugi::node_cdata: return QStringLiteral("#cdata-section");
    case pugi::node_comment: return QStringLiteral("#comment");
    default: return FromUtf8(xml_node(DomNode()).name());
    }
}

QString TXMLNode::LocalName() {
    QString n = NodeName();
    int colon = n.indexOf(QLatin1Char(':'));
    return colon < 0 ? n : n.mid(colon + 1);
}

QString TXMLNode::Prefix() {
    QString n = NodeName();
    int colon = n.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : n.left(colon);
}

QString TXMLNode::NamespaceURI() { return ns_ ? QString::fromUtf8(ns_->uri) : QString(); }

TNodeType TXMLNode::NodeType() {
    if (Tree()->ix && !Attr())
        return TNodeType::ntElement;  // the index holds elements only
    if (Attr())
        return TNodeType::ntAttribute;
    switch (xml_node(DomNode()).type()) {
    case pugi::node_element: return TNodeType::ntElement;
    case pugi::node_pcdata: return TNodeType::ntText;
    case pugi::node_cdata: return TNodeType::ntCData;
    case pugi::node_comment: return TNodeType::ntComment;
    case pugi::node_pi: return TNodeType::ntProcessingInstr;
    case pugi::node_declaration: return TNodeType::ntProcessingInstr;
    case pugi::node_doctype: return TNodeType::ntDocType;
    case pugi::node_document: return TNodeType::ntDocument;
    default: return TNodeType::ntReserved;
    }
}

QString TXMLNode::Text() {
    if (Tree()->ix) {
        QString out;
        if (IxElementText(&out))
            return out;
    }
    SettleChildren();
    if (Attr())
        return FromUtf8(pugi::xml_attribute(Attr()).value());
    xml_node n(DomNode());
    if (n.type() != pugi::node_element)
        return FromUtf8(n.value());
    return ElementText();
}

void TXMLNode::SetText(const QString& value) {
    SettleChildren();
    if (Attr()) {
        pugi::xml_attribute(Attr()).set_value(value.toUtf8().constData());
        return;
    }
    xml_node n(DomNode());
    if (n.type() != pugi::node_element) {
        n.set_value(value.toUtf8().constData());
        return;
    }
    SetElementText(value);
}

// The entry's flags where the index answers for the node: an element without pending children.
namespace {
inline const TXMLEntry* IndexedElement(const TXMLIndex* ix, std::uint32_t entry, bool pending, bool attr) {
    return ix && !pending && !attr ? &ix->entries[entry] : nullptr;
}
}  // namespace

Variant TXMLNode::NodeValue() {
    if (const TXMLEntry* e = IndexedElement(Tree()->ix, host_->entry_, host_->pendingCount_, host_->Attr()))
        return e->flags & (TXMLEntry::kText | TXMLEntry::kChildren) ? Variant(Text()) : Variant::Null();
    SettleChildren();
    if (!Attr() && xml_node(DomNode()).type() == pugi::node_element && !xml_node(DomNode()).first_child())
        return Variant::Null();
    return Variant(Text());
}

void TXMLNode::SetNodeValue(const Variant& value) { SetText(VarToStr(value)); }

bool TXMLNode::HasChildNodes() {
    if (const TXMLEntry* e = IndexedElement(Tree()->ix, host_->entry_, host_->pendingCount_, host_->Attr()))
        return e->flags & (TXMLEntry::kText | TXMLEntry::kChildren);
    SettleChildren();
    return !Attr() && xml_node(DomNode()).first_child();
}

bool TXMLNode::IsTextElement() {
    if (const TXMLEntry* e = IndexedElement(Tree()->ix, host_->entry_, host_->pendingCount_, host_->Attr()))
        return e->flags & TXMLEntry::kText;
    SettleChildren();
    xml_node n(DomNode());
    if (Attr() || n.type() != pugi::node_element)
        return false;
    xml_node c = n.first_child();
    return c && !c.next_sibling() && (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata);
}

Ref<IXMLNodeList> TXMLNode::ChildNodes() {
    TXMLNode* h = host_;
    if (!h->childList_)
        h->childList_ = Tree()->Make<TXMLChildList>(h);
    return Ref<IXMLNodeList>(h->childList_);
}

Ref<IXMLNodeList> TXMLNode::AttributeNodes() {
    Extra& x = host_->Ext();
    if (!x.attrList) {
        x.attrList = Tree()->Make<TXMLAttrList>(host_);
        x.attrsBuilt = false;
    }
    return Ref<IXMLNodeList>(x.attrList);
}

QString TXMLNode::GetAttribute(const QString& name) {
    if (const TXMLIndex* ix = Tree()->ix; ix && !host_->Attr()) {
        const char* v = ix->Attribute(host_->entry_, Utf8Name(name).c_str());
        return FromUtf8(v ? v : "");
    }
    return FromUtf8(xml_node(DomNode()).attribute(name.toUtf8().constData()).value());
}

void TXMLNode::SetAttribute(const QString& name, const QString& value) {
    SetAttr(name.toUtf8().constData(), value);
}

bool TXMLNode::HasAttribute(const QString& name) {
    if (const TXMLIndex* ix = Tree()->ix; ix && !host_->Attr()) {
        const Utf8Name n(name);
        if (ix->Attribute(host_->entry_, n.c_str()))
            return true;
        for (Extra::Created* c = host_->extra_ ? host_->extra_->created : nullptr; c; c = c->next)
            if (std::strcmp(c->name, n.c_str()) == 0)
                return true;
        return false;
    }
    return bool(xml_node(DomNode()).attribute(Utf8Name(name).c_str()));
}

Ref<IXMLNode> TXMLNode::ParentNode() { return Ref<IXMLNode>(host_->parent_); }

int TXMLNode::IndexInParent() {
    TXMLNode* p = host_->parent_;
    if (!p || Attr())
        return -1;
    auto& kids = p->Children();
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (kids[i].obj == host_)
            return int(i);
    return -1;
}

Ref<IXMLNode> TXMLNode::NextSibling() {
    // Read through the index, the next element of the parent's, where the model would list the
    // same: no white-space text between them and no created member after them.
    TXMLNode* h = host_;
    if (const TXMLIndex* ix = Tree()->ix; ix && h->parent_ && !h->Attr() && h->entry_ < ix->count) {
        TXMLNode* p = h->parent_->host_;
        if (!p->pendingCount_ && p->entry_ < ix->count && !(ix->entries[p->entry_].flags & TXMLEntry::kSpaced)) {
            p->ixLooked_ = true;
            const std::uint32_t next = ix->entries[h->entry_].next;
            return next ? Ref<IXMLNode>(p->IxChildAt(next)) : Ref<IXMLNode>();
        }
    }
    int i = IndexInParent();
    if (i < 0)
        return {};
    auto& kids = host_->parent_->Children();
    return i + 1 < int(kids.size()) ? Ref<IXMLNode>(host_->parent_->ChildAt(std::size_t(i + 1))) : Ref<IXMLNode>();
}

Ref<IXMLNode> TXMLNode::PreviousSibling() {
    int i = IndexInParent();
    if (i <= 0)
        return {};
    return Ref<IXMLNode>(host_->parent_->ChildAt(std::size_t(i - 1)));
}

Ref<IXMLNode> TXMLNode::AddChild(const QString& tagName, int index) {
    return Ref<IXMLNode>(CreateChildElement(tagName.toUtf8().constData(), host_->ns_, index));
}

Ref<IXMLNode> TXMLNode::AddChild(const QString& tagName, const QString& namespaceURI, int index) {
    const TXMLNs* ns = Tree()->core->Intern(namespaceURI.toUtf8().constData());
    return Ref<IXMLNode>(CreateChildElement(tagName.toUtf8().constData(), ns, index));
}

QString TXMLNode::XML() {
    SettleAll();
    StringWriter w;
    if (Attr())
        return FromUtf8(pugi::xml_attribute(Attr()).value());
    xml_node(DomNode()).print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(w.out);
}

// ---- collections ----------------------------------------------------------------------------------

TXMLNodeCollection* XMLMakeCollection(TXMLNode* owner, TXMLNodeClass cls, TInterfaceID itemInterface,
                                      const TXMLName& itemTag, TXMLNodeClass itemClass) {
    TXMLNode* h = owner->HostNode();
    auto* c = static_cast<TXMLNodeCollection*>(cls(TXMLNodeInit{h->Tree(), h->RawDomNode(), nullptr, h->Ns(), h->Entry()}));
    c->SetHost(h);
    c->SetItemTag(itemTag);
    c->SetItemInterface(itemInterface);
    c->SetItemClass(itemClass);
    c->AfterConstruction();
    return c;
}

void TXMLNodeCollection::SetHost(TXMLNode* owner) {
    host_ = owner;
    parent_ = owner->parent_;
    ns_ = owner->ns_;
}

bool TXMLNodeCollection::IxItems() {
    TXMLNode* h = host_;
    // Made from the index at this version of the child list: no created member has come since.
    if (itemsVersion_ == h->childVersion_)
        return true;
    if (IxPending(itemName_, h->ns_, h->ns_ != nullptr))
        return false;
    h->ixLooked_ = true;
    items_.clear();
    itemsVersion_ = h->childVersion_;
    const TXMLIndex& ix = *Tree()->ix;
    if (!ix.entries[h->entry_].MayHave(itemName_.key))
        return true;  // no child of the item's name
    const TXMLName& item = itemName_;
    for (std::uint32_t c = ix.FirstChild(h->entry_); c; c = ix.entries[c].next) {
        const TXMLEntry& e = ix.entries[c];
        if (e.key != item.key)
            continue;
        if (item.qualified ? !NameMatches(e.name, item.str) : !LocalNameIs(e, item))
            continue;
        if (h->ns_ && IxChildNs(c) != h->ns_)
            continue;
        TXMLNode* w = IxChildAt(c);
        if (!itemInterface_ || (itemClass_ && w->NodeClass() == itemClass_) || itemInterface_(w))
            items_.push_back(Tree(), w);
    }
    itemsVersion_ = h->childVersion_;
    return true;
}

const TXMLNodeArray& TXMLNodeCollection::Items() {
    if (Tree()->ix) {
        if (IxItems())
            return items_;
        Tree()->core->EnsureDom();
    }
    TXMLNode* h = host_;
    auto& kids = Children();
    if (itemsVersion_ != h->childVersion_) {
        items_.clear();
        const TXMLNs* ns = h->ns_;
        const TXMLName& item = itemName_;
        for (std::size_t i = 0, n = kids.size(); i < n; ++i) {
            const TXMLChildSlot& s = kids[i];
            if (!SlotMatches(s, item) || (ns && s.ns != ns))
                continue;
            TXMLNode* w = h->ChildAt(i);
            if (!itemInterface_ || (itemClass_ && w->NodeClass() == itemClass_) || itemInterface_(w))
                items_.push_back(Tree(), w);
        }
        itemsVersion_ = h->childVersion_;
    }
    return items_;
}

int TXMLNodeCollection::Count() { return int(Items().size()); }

TXMLNode* TXMLNodeCollection::ItemNode(int index) {
    auto& items = Items();
    if (index < 0 || index >= int(items.size()))
        throw EListError(index);
    return items[index];
}

Ref<IXMLNode> TXMLNodeCollection::Nodes(int index) { return Ref<IXMLNode>(ItemNode(index)); }

void TXMLNodeCollection::Delete(int index) {
    TXMLNode* item = ItemNode(index);
    auto& kids = Children();
    std::size_t i = 0;
    while (i < kids.size() && kids[i].obj != item)
        ++i;
    host_->RemoveChildAt(int(i));
}

int TXMLNodeCollection::Remove(const Ref<IXMLNode>& node) {
    auto* target = dynamic_cast<TXMLNode*>(node.get());
    auto& items = Items();
    auto it = std::find(items.begin(), items.end(), target);
    if (it == items.end())
        return -1;
    int index = int(it - items.begin());
    Delete(index);
    return index;
}

void TXMLNodeCollection::Clear() {
    while (Count() > 0)
        Delete(0);
}

TXMLNode* TXMLNodeCollection::AddItem(int index) {
    TXMLNode* h = host_;
    return h->CreateChildElement(itemTag_, h->ns_, index);
}

QString TXMLNodeCollection::ItemValue(int index) { return VarToStr(ItemNode(index)->NodeValue()); }

TXMLNode* TXMLNodeCollection::AddTextItem(int index, const QString& value) {
    TXMLNode* item = AddItem(index);
    item->SetElementText(value);
    return item;
}

// ---- documents ------------------------------------------------------------------------------------

namespace {

class TXMLDocument final : public RefControl, public virtual IXMLDocument {
public:
    TXMLDocument() { ctl_ = this; }
    ~TXMLDocument() {
        // Nobody can look at this document any more: its tree keeps what is pending to itself.
        TXMLTree* tree = tree_;
        tree_ = nullptr;
        core_.reset();
        if (tree && --tree->refs == 0)
            tree->Destroy();
    }
    void Destroy() override { delete this; }

    void LoadFromXML(const QString& xml) override {
        // Text that still carries its byte-order mark as a character.
        Load((xml.startsWith(QChar(0xFEFF)) ? xml.mid(1) : xml).toUtf8());
    }
    void LoadFromBytes(const QByteArray& bytes) override { Load(ToUtf8(bytes)); }
    void LoadFromFile(const QString& fileName) override {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly))
            throw EXMLDocError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
        LoadFromStream(f);
    }
    void LoadFromStream(QIODevice& stream) override { LoadFromBytes(stream.readAll()); }
    void SetXML(const QString& xml) override {
        SetActive(false);
        pending_ = xml.toUtf8();
    }
    QString XML() override {
        if (!active_)
            return QString::fromUtf8(pending_);
        // A document read through its index with nothing created is its parsed document as it
        // stands (texts held by their elements are written as texts): the model is not needed.
        if (!core_->ix || core_->created) {
            core_->EnsureDom();
            core_->Settle();
        }
        StringWriter w;
        core_->doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        return QString::fromStdString(w.out);
    }
    void SaveToFile(const QString& fileName) override {
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EXMLDocError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
        f.write(XML().toUtf8());
    }
    bool Active() override { return active_; }
    void SetActive(bool value) override {
        if (value == active_)
            return;
        DropTree();
        if (!value) {
            pending_ = XML().toUtf8();
            core_.reset();
            active_ = false;
            return;
        }
        auto core = std::make_shared<TXMLDocCore>();
        core->options = options_;
        if (!pending_.isEmpty()) {
            unsigned flags = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                             pugi::parse_doctype;
            if (parseOptions_ & poPreserveWhiteSpace)
                flags |= pugi::parse_ws_pcdata;
            core->text = pending_;
            core->source = pending_;
            core->modelFlags = flags;
            // Texts kept as parsed only where white space is not: an element's white space
            // before its first child element would become its value.
            const bool keepSpace = parseOptions_ & poPreserveWhiteSpace;
            core->embeddedTexts = !keepSpace;
            auto result = core->doc.load_buffer_inplace(core->text.data(), std::size_t(core->text.size()),
                                                        keepSpace ? flags : flags | pugi::parse_embed_pcdata,
                                                        pugi::encoding_utf8);
            if (!result)
                ThrowXMLParseError(result);
            // Read through an index of the parsed document first: the model's child lists are
            // built when needed.
            auto index = std::make_unique<TXMLIndex>();
            // The text as loaded stays beside the one parsed in place (the parse wrote into a copy).
            const char* original = core->source.size() == core->text.size() &&
                                           core->source.constData() != core->text.constData()
                                       ? core->source.constData()
                                       : nullptr;
            if (XMLBuildIndex(core->doc.internal_object(), *index, keepSpace, core->embeddedTexts,
                              core->text.constData(), std::size_t(core->text.size()), original))
                core->ix = std::move(index);
            else if (core->embeddedTexts)
                core->ParseForModel(nullptr);
        }
        core_ = std::move(core);
        active_ = true;
    }
    bool ReadThroughIndex() const { return core_ && core_->ix; }
    TXMLDocOptions Options() override { return options_; }
    void SetOptions(TXMLDocOptions value) override {
        options_ = value;
        if (core_)
            core_->options = value;
    }
    TParseOptions ParseOptions() override { return parseOptions_; }
    void SetParseOptions(TParseOptions value) override { parseOptions_ = value; }
    bool IsEmptyDoc() override { return !active_ || (!core_->ix && !DocElementDom()); }

    Ref<IXMLNode> DocumentElement() override {
        if (!active_)
            throw EXMLDocError(QStringLiteral("Operation not supported on an inactive document"));
        if (const TXMLIndex* ix = core_->ix.get()) {
            if (!tree_) {
                tree_ = new TXMLTree(core_);
                ++tree_->refs;
                core_->lazyTree = tree_;
            }
            if (!tree_->root) {
                const TXMLEntry& e = ix->entries[0];
                const TXMLNs* ns = core_->IndexNs(0, nullptr);
                tree_->root = BoundClass(e.name, ns)(TXMLNodeInit{tree_, nullptr, nullptr, ns, 0});
                tree_->root->SetPrefixLength(e.localOff ? e.localOff - 1u : 0u);
                tree_->root->AfterConstruction();
            }
            return Ref<IXMLNode>(tree_->root);
        }
        pugi::xml_node_struct* el = DocElementDom();
        if (!el)
            return {};
        if (!tree_) {
            tree_ = new TXMLTree(core_);
            ++tree_->refs;
            core_->lazyTree = tree_;
        }
        if (!tree_->root || tree_->root->DomNode() != el) {
            const char* colon = std::strchr(xml_node(el).name(), ':');
            const TXMLNs* ns = ResolveNs(core_.get(), xml_node(el), nullptr, colon ? std::size_t(colon - xml_node(el).name()) : 0);
            tree_->root = BoundClass(xml_node(el).name(), ns)(TXMLNodeInit{tree_, el, nullptr, ns});
            tree_->root->SetPrefixLength(colon ? std::size_t(colon - xml_node(el).name()) : 0);
            tree_->root->AfterConstruction();
        }
        return Ref<IXMLNode>(tree_->root);
    }

    Ref<IXMLNode> GetDocBinding(const QString& tagName, TXMLNodeClass docNodeClass, const QString& namespaceURI) override {
        const QByteArray tag = tagName.toUtf8();
        const QByteArray ns = namespaceURI.toUtf8();
        auto same = std::find_if(bindings_.begin(), bindings_.end(), [&](const Binding& b) {
            return b.tag == tag && b.ns.toLower() == ns.toLower();
        });
        if (same != bindings_.end())
            same->cls = docNodeClass;
        else
            bindings_.push_back(Binding{tag, ns, docNodeClass});
        DropTree();
        if (!active_)
            SetActive(true);
        if (!core_->ix && !DocElementDom()) {
            xml_node el = core_->doc.append_child(tag.constData());
            if (!ns.isEmpty() && (options_ & doNamespaceDecl))
                el.append_attribute("xmlns") = ns.constData();
        }
        return DocumentElement();
    }

private:
    struct Binding {
        QByteArray tag;
        QByteArray ns;
        TXMLNodeClass cls;
    };

    // The class bound to a document element of that name in that namespace.
    TXMLNodeClass BoundClass(const char* name, const TXMLNs* ns) {
        for (const Binding& b : bindings_)
            if (core_->Intern(b.ns.constData()) == ns && NameMatches(name, b.tag.constData()))
                return b.cls;
        return &NodeClassOf<TXMLNode>;
    }
    void Load(const QByteArray& utf8) {
        SetActive(false);
        pending_ = utf8;
        SetActive(true);
    }
    pugi::xml_node_struct* DocElementDom() {
        core_->EnsureDom();
        pugi::xml_node last;
        for (xml_node c = core_->doc.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                last = c;
        return last.internal_object();
    }
    void DropTree() {
        if (!tree_)
            return;
        tree_->StopPending();
        if (--tree_->refs == 0)
            tree_->Destroy();
        tree_ = nullptr;
    }

    std::shared_ptr<TXMLDocCore> core_;
    TXMLTree* tree_ = nullptr;
    QByteArray pending_;
    bool active_ = false;
    TXMLDocOptions options_ = doNodeAutoCreate | doNodeAutoIndent | doAttrNull | doAutoPrefix | doNamespaceDecl;
    TParseOptions parseOptions_ = 0;
    std::vector<Binding> bindings_;
};

}  // namespace

Ref<IXMLDocument> NewXMLDocument() { return Ref<IXMLDocument>(new TXMLDocument()); }

QString XMLTextFromBytes(const QByteArray& bytes) { return QString::fromUtf8(ToUtf8(bytes)); }

bool XMLReadThroughIndex(const Ref<IXMLDocument>& doc) {
    auto* d = dynamic_cast<TXMLDocument*>(doc.get());
    return d && d->ReadThroughIndex();
}

Ref<IXMLDocument> LoadXMLDocument(const QString& fileName) {
    Ref<IXMLDocument> doc = NewXMLDocument();
    doc->LoadFromFile(fileName);
    return doc;
}

}  // namespace korvel
