#pragma once
// The XML document object model and data binding on pugixml: documents, nodes with namespace-aware
// lookup by name, node classes registered per parent element, live node collections, and the
// reference-counted interfaces through which the bindings and their readers reach all of it.
//
// How a binding unit declares its classes: see platform/xml/xmlbinding.h (one table line per member).
//
// Reading: pugixml parses a loaded document at once and alone decides whether it is well formed; it is
// then first read through a one-pass index of the parsed elements (platform/xml/xmlindex.h), which
// answers lookups by name, texts, attributes and lists; the model's child lists are built from the
// parsed nodes, and the node objects made so far moved onto them, the first time anything else is
// asked (a child list by position, a write, the document's text, ...).
//
// Ownership: every node object of one document tree lives in that tree's arena; a reference to any
// of them keeps the whole tree (and the parsed document under it) alive. Rebinding a document drops
// the document's tree; objects obtained before keep working on the same parsed document.
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/xml/xmlindex.h"

#include <QString>
#include <memory>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <type_traits>
#include <utility>
#include <vector>

class QIODevice;
namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
}

namespace korvel {

// ---- errors with the platform's texts -------------------------------------------------------------

class EXMLDocError : public Exception {
public:
    using Exception::Exception;
};
class EDOMParseError : public EXMLDocError {
public:
    using EXMLDocError::EXMLDocError;
};
class EIntfCastError : public Exception {
public:
    EIntfCastError() : Exception(QStringLiteral("Interface not supported")) {}
};
class EListError : public Exception {
public:
    explicit EListError(int index) : Exception(QStringLiteral("List index out of bounds (%1)").arg(index)) {}
};
class EArgumentOutOfRangeException : public Exception {
public:
    EArgumentOutOfRangeException() : Exception(QStringLiteral("Argument out of range")) {}
};

// ---- reference counting ---------------------------------------------------------------------------

class RefControl {
public:
    int refs = 0;
    virtual void Destroy() = 0;

protected:
    ~RefControl() = default;
};

// Root of every interface; the count lives in the object's controller (its tree or its document).
// The node, list and document interfaces derive from it directly, not virtually: an object is of
// one of those kinds only, so its control sits at a fixed place in each of its interfaces.
class IInterface {
public:
    [[gnu::always_inline]] void _AddRef() const { ++ctl_->refs; }
    [[gnu::always_inline]] void _Release() const {
        if (--ctl_->refs == 0) [[unlikely]]
            ctl_->Destroy();
    }
    virtual ~IInterface() = default;

protected:
    RefControl* ctl_ = nullptr;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) {
        if (p_)
            p_->_AddRef();
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
    // Inline: references come and go around every member read.
    [[gnu::always_inline]] ~Ref() {
        if (p_)
            p_->_Release();
    }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const Ref& o) const { return p_ == o.p_; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

private:
    T* p_ = nullptr;
};

class IXMLNode;
class IXMLNodeList;
class IXMLNodeCollection;
class IXMLDocument;
class TXMLNode;
class TXMLNodeCollection;
struct TXMLTree;
struct TXMLNs;

// An interface's identity: a test whether a node answers to it. Each interface has its own.
using TInterfaceID = bool (*)(IXMLNode*);
template <class I>
bool InterfaceTest(IXMLNode* node) {
    return dynamic_cast<I*>(node) != nullptr;
}
template <class I>
inline constexpr TInterfaceID IID = &InterfaceTest<I>;

// Interface query: an empty reference when the object does not implement the interface.
template <class I, class U>
Ref<I> Supports(const Ref<U>& p) {
    return Ref<I>(dynamic_cast<I*>(p.get()));
}
// Interface cast: an empty reference stays empty; any other misfit raises "Interface not supported".
template <class I, class U>
Ref<I> IntfCast(const Ref<U>& p) {
    if (!p)
        return {};
    I* r = dynamic_cast<I*>(p.get());
    if (!r)
        throw EIntfCastError();
    return Ref<I>(r);
}

// ---- node interfaces ------------------------------------------------------------------------------

enum class TNodeType {
    ntReserved, ntElement, ntAttribute, ntText, ntCData, ntEntityRef, ntEntity,
    ntProcessingInstr, ntComment, ntDocument, ntDocType, ntDocFragment, ntNotation
};

// What a node class is: the function that builds a node object of that class in a tree.
// A node of a document read through its index has no parsed node yet, only its index entry.
inline constexpr std::uint32_t kXMLNoEntry = ~0u;
struct TXMLNodeInit {
    TXMLTree* tree;
    pugi::xml_node_struct* node;
    TXMLNode* parent;
    const TXMLNs* ns;
    std::uint32_t entry = kXMLNoEntry;
};
using TXMLNodeClass = TXMLNode* (*)(const TXMLNodeInit&);

class IXMLNode : public IInterface {
public:
    virtual QString NodeName() = 0;     // qualified name
    virtual QString LocalName() = 0;
    virtual QString Prefix() = 0;
    virtual QString NamespaceURI() = 0;
    virtual TNodeType NodeType() = 0;
    // The element's text: its single text or character-data child (an empty text child is added
    // to an element without children); any other content raises the single-text-node error.
    virtual QString Text() = 0;
    virtual void SetText(const QString& value) = 0;
    // Null for an element without children; otherwise as Text.
    virtual Variant NodeValue() = 0;
    virtual void SetNodeValue(const Variant& value) = 0;
    virtual bool HasChildNodes() = 0;
    virtual bool IsTextElement() = 0;
    virtual Ref<IXMLNodeList> ChildNodes() = 0;
    virtual Ref<IXMLNodeList> AttributeNodes() = 0;
    // Attributes by name alone; an absent attribute reads as empty text.
    virtual QString GetAttribute(const QString& name) = 0;
    virtual void SetAttribute(const QString& name, const QString& value) = 0;
    virtual bool HasAttribute(const QString& name) = 0;
    virtual Ref<IXMLNode> ParentNode() = 0;
    virtual Ref<IXMLNode> NextSibling() = 0;
    virtual Ref<IXMLNode> PreviousSibling() = 0;
    // A new child element in the node's own namespace (or the one given), at index among all child
    // nodes, or last for -1.
    virtual Ref<IXMLNode> AddChild(const QString& tagName, int index = -1) = 0;
    virtual Ref<IXMLNode> AddChild(const QString& tagName, const QString& namespaceURI, int index) = 0;
    // Registers the class of the child elements of that name, in the namespace given or, when
    // none is given, in the node's own namespace.
    virtual void RegisterChildNode(const QString& tagName, TXMLNodeClass childNodeClass,
                                   const QString& namespaceURI = QString()) = 0;
    virtual QString XML() = 0;
};

class IXMLNodeList : public IInterface {
public:
    virtual int Count() = 0;
    virtual Ref<IXMLNode> Get(int index) = 0;                 // raises the list-index error
    virtual Ref<IXMLNode> FindNode(const QString& name) = 0;  // empty reference when absent
    virtual Ref<IXMLNode> FindNode(const QString& name, const QString& namespaceURI) = 0;
    // The node of that name; created when absent with doNodeAutoCreate, otherwise "Node "%s" not found".
    virtual Ref<IXMLNode> Node(const QString& name) = 0;
    virtual int IndexOf(const QString& name) = 0;
    virtual int IndexOf(const Ref<IXMLNode>& node) = 0;
    virtual Ref<IXMLNode> First() = 0;
    virtual Ref<IXMLNode> Last() = 0;
    virtual void Delete(int index) = 0;
    virtual int Remove(const Ref<IXMLNode>& node) = 0;
    virtual void Clear() = 0;
    Ref<IXMLNode> operator[](int index) { return Get(index); }
    Ref<IXMLNode> operator[](const QString& name) { return Node(name); }
};

// A collection of the repeated child elements of one name under an owner element.
class IXMLNodeCollection : public virtual IXMLNode {
public:
    virtual int Count() = 0;
    virtual Ref<IXMLNode> Nodes(int index) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual int Remove(const Ref<IXMLNode>& node) = 0;
};

// ---- documents ------------------------------------------------------------------------------------

enum TXMLDocOption : unsigned {
    doNodeAutoCreate = 1, doNodeAutoIndent = 2, doAttrNull = 4, doAutoPrefix = 8,
    doNamespaceDecl = 16, doAutoSave = 32
};
using TXMLDocOptions = unsigned;
enum TParseOption : unsigned { poResolveExternals = 1, poValidateOnParse = 2, poPreserveWhiteSpace = 4, poAsyncLoad = 8 };
using TParseOptions = unsigned;

class IXMLDocument : public IInterface {
public:
    // Loading parses at once and activates; a parse error raises EDOMParseError.
    virtual void LoadFromXML(const QString& xml) = 0;
    virtual void LoadFromBytes(const QByteArray& bytes) = 0;  // UTF-8, UTF-16, ISO-8859-1, windows-1252
    virtual void LoadFromFile(const QString& fileName) = 0;
    virtual void LoadFromStream(QIODevice& stream) = 0;
    // Sets the text for a later activation and deactivates the document.
    virtual void SetXML(const QString& xml) = 0;
    virtual QString XML() = 0;
    virtual void SaveToFile(const QString& fileName) = 0;
    virtual bool Active() = 0;
    virtual void SetActive(bool value) = 0;
    virtual TXMLDocOptions Options() = 0;
    virtual void SetOptions(TXMLDocOptions value) = 0;
    virtual TParseOptions ParseOptions() = 0;
    virtual void SetParseOptions(TParseOptions value) = 0;
    virtual bool IsEmptyDoc() = 0;
    virtual Ref<IXMLNode> DocumentElement() = 0;
    // Binds the document element: registers the class for the tag in that namespace, drops the
    // node objects made so far, activates the document, creates the document element when there
    // is none, and returns the document element's node object.
    virtual Ref<IXMLNode> GetDocBinding(const QString& tagName, TXMLNodeClass docNodeClass,
                                        const QString& namespaceURI) = 0;
};

// A new, inactive document without text, with the platform's default options.
Ref<IXMLDocument> NewXMLDocument();
// A document loaded from a file (active).
Ref<IXMLDocument> LoadXMLDocument(const QString& fileName);
// A document's bytes as text, decoded as a load would decode them (byte-order mark, then the
// declared encoding) and otherwise exactly as written: nothing is parsed or written again.
QString XMLTextFromBytes(const QByteArray& bytes);
// Whether an active document is still read through its index (the model's child lists not built yet).
bool XMLReadThroughIndex(const Ref<IXMLDocument>& doc);

// ---- node classes ---------------------------------------------------------------------------------

// Interned namespace name: compared by identity, which stands for comparison without regard to case.
struct TXMLNs {
    QByteArray uri;
};

// Node objects live in their tree's arena and are released with it, without destructors: every
// piece of their state is in the same arena.
void* XMLTreeAllocate(TXMLTree* tree, std::size_t size, std::size_t align);

template <class C>
TXMLNode* NodeClassOf(const TXMLNodeInit& init) {
    void* mem = XMLTreeAllocate(init.tree, sizeof(C), alignof(C));
    C* node = new (mem) C(init);
    node->SetNodeClass(&NodeClassOf<C>);
    return node;
}

// An element or attribute name with its lookup key (XMLNameKey). The bindings' member names are
// literals whose key is computed at compile time.
struct TXMLName {
    const char* str;
    std::uint32_t len;
    std::uint32_t key;
    bool qualified;  // holds a colon: matched against the whole qualified name as well
    bool literal;    // a literal: outlives every tree
    // Of a name without a colon, XMLNameHead and XMLNameTail: the words its key is made of.
    std::uint64_t head = 0, tail = 0;
};
constexpr bool XMLNameQualified(const char* name, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i)
        if (name[i] == ':')
            return true;
    return false;
}
template <std::size_t N>
consteval TXMLName XMLLiteralName(const char (&name)[N]) {
    return TXMLName{name, std::uint32_t(N - 1), XMLNameKey(name, N - 1), XMLNameQualified(name, N - 1), true,
                    XMLNameHead(name, N - 1), XMLNameTail(name, N - 1)};
}
TXMLName XMLRuntimeName(const char* name);

// A growable array of node objects in the tree's arena.
class TXMLNodeArray {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    TXMLNode* operator[](std::size_t i) const { return data_[i]; }
    TXMLNode** begin() const { return data_; }
    TXMLNode** end() const { return data_ + size_; }
    TXMLNode* back() const { return data_[size_ - 1]; }
    void reserve(TXMLTree* tree, std::size_t n);
    void push_back(TXMLTree* tree, TXMLNode* node) {
        if (size_ == cap_)
            reserve(tree, cap_ ? cap_ * 2 : 4);
        data_[size_++] = node;
    }
    void insert(TXMLTree* tree, std::size_t at, TXMLNode* node);
    void erase(std::size_t at);
    void clear() { size_ = 0; }

private:
    TXMLNode** data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = 0;
};

// The child nodes of an element, in document order. A child's node object is made when it is first
// handed out (and then kept for the tree's life); reads that only need the child's text work on the
// parsed node. An element child's key is a hash of its local name (never 0), so that a lookup by name
// compares names only where keys agree; its namespace is resolved when the slot is made.
// A pending slot is an absent text member that a read has created: it is added to the parsed
// document, with its empty text child, as soon as anything but another lookup by name looks at the
// owner (see TXMLNode::SettleChildren); pending slots always come last.
struct TXMLChildSlot {
    pugi::xml_node_struct* dom;  // null while pending
    TXMLNode* obj;
    const TXMLNs* ns;
    const char* name;        // qualified name (a pending slot: the local name, a literal)
    std::uint32_t key;
    std::uint32_t localLen;  // length of the local name
    std::uint32_t localOff;  // where the local name starts in the qualified name
    bool firstOfKey : 1;     // no earlier child has the same key
    bool pending : 1;
};

class TXMLChildSlots {
public:
    std::size_t size() const { return size_; }
    TXMLChildSlot& operator[](std::size_t i) const { return data_[i]; }
    void reserve(TXMLTree* tree, std::size_t n);
    void push_back(TXMLTree* tree, const TXMLChildSlot& slot) {
        if (size_ == cap_)
            reserve(tree, cap_ ? cap_ * 2 : 4);
        data_[size_++] = slot;
    }
    // A slot to fill in place: a slot built elsewhere with narrow stores and copied whole would
    // wait on those stores.
    TXMLChildSlot& emplace_back(TXMLTree* tree) {
        if (size_ == cap_)
            reserve(tree, cap_ ? cap_ * 2 : 4);
        return data_[size_++];
    }
    void insert(TXMLTree* tree, std::size_t at, const TXMLChildSlot& slot);
    void erase(std::size_t at);

private:
    TXMLChildSlot* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = 0;
};

class TXMLNode : public virtual IXMLNode {
public:
    // One child registration: the element name, the namespace (null: the registering node's own)
    // and the class of the child's node objects.
    struct Registration {
        const char* tag;
        const char* ns;
        TXMLNodeClass cls;
        std::uint32_t key;  // the tag's lookup key
        std::uint32_t len;  // the tag's length
        bool qualified;     // the tag holds a prefix
    };

    explicit TXMLNode(const TXMLNodeInit& init);
    ~TXMLNode() override;

    // The construction hook: a bound class registers its children and makes its collections here,
    // then calls the inherited step.
    virtual void AfterConstruction() {}

    QString NodeName() override;
    QString LocalName() override;
    QString Prefix() override;
    QString NamespaceURI() override;
    TNodeType NodeType() override;
    QString Text() override;
    void SetText(const QString& value) override;
    Variant NodeValue() override;
    void SetNodeValue(const Variant& value) override;
    bool HasChildNodes() override;
    bool IsTextElement() override;
    Ref<IXMLNodeList> ChildNodes() override;
    Ref<IXMLNodeList> AttributeNodes() override;
    QString GetAttribute(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;
    bool HasAttribute(const QString& name) override;
    Ref<IXMLNode> ParentNode() override;
    Ref<IXMLNode> NextSibling() override;
    Ref<IXMLNode> PreviousSibling() override;
    Ref<IXMLNode> AddChild(const QString& tagName, int index = -1) override;
    Ref<IXMLNode> AddChild(const QString& tagName, const QString& namespaceURI, int index) override;
    void RegisterChildNode(const QString& tagName, TXMLNodeClass childNodeClass,
                           const QString& namespaceURI = QString()) override;
    QString XML() override;

    // ---- the operations the bindings' members use (names are ASCII, namespaces literal) ----
    // Child element by name in the node's own namespace (or the one given); absent: created last
    // with doNodeAutoCreate, otherwise "Node "%s" not found".
    TXMLNode* ChildElement(const char* name) { return ChildElement(XMLRuntimeName(name)); }
    TXMLNode* ChildElement(const TXMLName& name);
    TXMLNode* ChildElementNS(const TXMLName& name, const char* namespaceURI);
    QString ChildText(const char* name) { return ChildText(XMLRuntimeName(name)); }
    QString ChildText(const TXMLName& name);
    [[gnu::noinline]] QString SearchChildText(const TXMLName& name, bool maybe);
    void SetChildText(const char* name, const QString& value) { SetChildText(XMLRuntimeName(name), value); }
    void SetChildText(const TXMLName& name, const QString& value);
    QString AttrText(const char* name);
    void SetAttr(const char* name, const QString& value);
    // Adds the pending children of this node (and, for SettleAll, of the whole document) to the
    // parsed document.
    void SettleChildren() {
        if (host_->pendingCount_)
            host_->AddPendingChildren();
    }
    void SettleAll();
    void RegisterChildNode(const char* tagName, TXMLNodeClass childNodeClass, const char* namespaceURI = nullptr);
    // A class's registrations in member order, from a table that outlives the node.
    void RegisterChildNodes(const Registration* table, std::size_t count);
    template <class C>
    C* CreateCollection(TInterfaceID itemInterface, const TXMLName& itemTag, TXMLNodeClass itemClass = nullptr);

    // Internal state shared with the collections and lists. The parsed node: a document read
    // through its index leaves it first.
    pugi::xml_node_struct* DomNode();
    pugi::xml_node_struct* RawDomNode() const { return host_->node_; }
    std::uint32_t Entry() const { return host_->entry_; }
    // Kept beside the reference control, which sits behind the virtual base: one load, not three.
    TXMLTree* Tree() const { return tree_; }
    const TXMLNs* Ns() const { return ns_; }
    std::size_t PrefixLength() const { return localOff_ ? localOff_ - 1u : 0u; }
    void SetPrefixLength(std::size_t n) { localOff_ = std::uint32_t(n ? n + 1 : 0); }
    TXMLNodeClass NodeClass() const { return cls_; }
    void SetNodeClass(TXMLNodeClass cls) { cls_ = cls; }
    TXMLNode* HostNode() const { return host_; }
    void Detach();

protected:
    friend class TXMLNodeCollection;
    friend class TXMLChildList;
    friend class TXMLAttrList;
    friend struct TXMLTree;
    friend struct TXMLDocCore;
    // What only some node objects need: attribute nodes, the attribute list, attribute objects.
    struct Extra {
        pugi::xml_attribute_struct* attr = nullptr;
        class TXMLAttrList* attrList = nullptr;
        TXMLNodeArray attrs;
        bool attrsBuilt = false;
        // Attributes a read has created while the document is read through its index, in order.
        struct Created {
            const char* name;
            Created* next;
        };
        Created* created = nullptr;
        Created* lastCreated = nullptr;
    };

    QString ElementText();
    void SetElementText(const QString& value);
    TXMLChildSlots& Children() {
        TXMLNode* h = host_;
        if (!h->built_)
            BuildChildren();
        return h->children_;
    }
    void BuildChildren();
    void BuildSlots();  // the child list from the parsed node
    TXMLNode* ChildAt(std::size_t index);  // the child's node object, made on first use
    // The usual cases inline: a name no child has (by the key mask), and the child right at the
    // cursor, where members read in document order find each other; the rest searches.
    int FindSlot(const TXMLName& name, const TXMLNs* ns, bool compareNs) {
        auto& kids = Children();
        TXMLNode* h = host_;
        if (!(h->keyMask_[(name.key >> 7) & 1u] & (std::uint64_t(1) << ((name.key >> 1) & 63u))))
            return -1;
        const std::uint32_t at = h->cursor_;
        if (at < kids.size() && !name.qualified) {
            const TXMLChildSlot& s = kids[at];
            if (s.key == name.key && s.firstOfKey && s.localLen == name.len && (!compareNs || s.ns == ns) &&
                std::memcmp(s.name + s.localOff, name.str, name.len) == 0) {
                h->cursor_ = at + 1;
                return int(at);
            }
        }
        return SearchSlot(name, ns, compareNs);
    }
    int SearchSlot(const TXMLName& name, const TXMLNs* ns, bool compareNs);
    TXMLNode* FindChild(const TXMLName& name, const TXMLNs* ns, bool compareNs);
    // The element child of that name (created last when absent with doNodeAutoCreate), by slot.
    std::size_t ChildSlot(const TXMLName& name, const TXMLNs* ns, bool compareNs);
    void AddPendingChildren();
    std::size_t CreateChildSlot(const char* tag, const TXMLNs* ns, int index);
    TXMLNode* CreateChildElement(const char* tag, const TXMLNs* ns, int index);
    TXMLChildSlot MakeSlot(pugi::xml_node_struct* child);
    TXMLNode* Materialize(TXMLChildSlot& slot);
    void MaterializeAll();
    void IndexSlot(std::size_t index);  // after an append
    void ReindexSlots();                // after an insertion or a removal
    QString SlotText(std::size_t index);
    TXMLNodeClass ClassFor(const char* qname, std::size_t localOff, std::size_t localLen, std::uint32_t key,
                           const TXMLNs* childNs) const;
    // The same operations on a document read through its index; false where the full document
    // model must answer (the caller then parses it and goes on there).
    bool IxFind(const TXMLName& name, const TXMLNs* ns, bool compareNs, std::uint32_t* entry);
    bool IxNamed(std::uint32_t entry, const TXMLName& name, const TXMLNs* ns, bool compareNs);
    TXMLNode* IxChildAt(std::uint32_t entry);
    bool IxChildElement(const TXMLName& name, const TXMLNs* ns, bool compareNs, TXMLNode** out);
    bool IxChildText(const TXMLName& name, QString* out);
    void AddPendingText(const TXMLName& name);
    bool IxElementText(QString* out);
    bool IxPending(const TXMLName& name, const TXMLNs* ns, bool compareNs) const;
    // Whether a created member that is still pending may have the key. Read through the index, the
    // key mask is two filters of the pending members' keys, as an entry's masks are of its children.
    bool MayBePending(std::uint32_t key) const {
        const TXMLNode* h = host_;
        return h->pendingCount_ && (h->keyMask_[0] & TXMLEntry::Bit(key)) && (h->keyMask_[1] & TXMLEntry::Bit2(key));
    }
    const TXMLNs* IxChildNs(std::uint32_t entry);
    const TXMLNs* IxDeclaredNs(std::uint32_t entry);
    bool IxEntryText(std::uint32_t entry, QString* out);
    void LeaveIndex(const TXMLIndex& index);
    void RemoveChildAt(int index);
    int IndexInParent();
    Extra& Ext();
    pugi::xml_attribute_struct* Attr() const { return extra_ ? extra_->attr : nullptr; }

    TXMLTree* tree_;
    pugi::xml_node_struct* node_;
    std::uint32_t entry_;  // index entry while the document is read through its index
    bool ixLooked_ = false;  // its children have been looked up through the index
    TXMLNode* parent_;
    TXMLNode* host_;
    const TXMLNs* ns_;
    TXMLChildSlots children_;
    const Registration* regs_ = nullptr;
    std::uint16_t nregs_ = 0;
    std::uint16_t capregs_ = 0;  // 0 while regs_ is a class's static table
    bool built_ = false;
    std::uint32_t localOff_ = 0;  // where the local name starts in the qualified name
    unsigned childVersion_ = 0;
    std::uint32_t cursor_ = 0;        // where the next lookup by name starts (slot, or entry): members read in order
    std::uint64_t keyMask_[2] = {};   // one bit per element child key: most absent names need no scan (see MayBePending)
    std::uint32_t pendingCount_ = 0;  // pending child slots
    std::uint32_t pendingLast_ = 0;   // read through the index: its last created member in the tree's list, 0 for none
    Extra* extra_ = nullptr;
    class TXMLChildList* childList_ = nullptr;  // the generic list over the child nodes, made on first use
    TXMLNodeClass cls_ = nullptr;
};

// A node collection: either hosted by an owner element (a list member) or an element that is itself
// the collection of its repeated child. Items are the owner's child elements of the item tag in the
// owner's namespace that answer to the item interface, in document order.
class TXMLNodeCollection : public TXMLNode, public virtual IXMLNodeCollection {
public:
    using TXMLNode::TXMLNode;
    int Count() override;
    Ref<IXMLNode> Nodes(int index) override;
    void Clear() override;
    void Delete(int index) override;
    int Remove(const Ref<IXMLNode>& node) override;

    void SetItemTag(const char* tag) { SetItemTag(XMLRuntimeName(tag)); }
    void SetItemTag(const TXMLName& tag) {
        itemTag_ = tag.str;
        itemName_ = tag;
    }
    void SetItemInterface(TInterfaceID iid) { itemInterface_ = iid; }
    // The class the owner registers for the items: its objects answer to the item interface.
    void SetItemClass(TXMLNodeClass cls) { itemClass_ = cls; }
    void SetHost(TXMLNode* owner);

protected:
    // A new item element at index among all child nodes of the owner, last for -1.
    TXMLNode* AddItem(int index);
    TXMLNode* ItemNode(int index);
    // The item's text and the creation of a text item, for the collections of text items.
    QString ItemText(int index) { return ItemNode(index)->ElementText(); }
    QString ItemValue(int index);
    TXMLNode* AddTextItem(int index, const QString& value);

private:
    const TXMLNodeArray& Items();
    bool IxItems();
    const char* itemTag_ = "";
    TXMLName itemName_ = XMLLiteralName("");
    TInterfaceID itemInterface_ = nullptr;
    TXMLNodeClass itemClass_ = nullptr;
    TXMLNodeArray items_;
    unsigned itemsVersion_ = ~0u;
};

TXMLNodeCollection* XMLMakeCollection(TXMLNode* owner, TXMLNodeClass cls, TInterfaceID itemInterface,
                                      const TXMLName& itemTag, TXMLNodeClass itemClass = nullptr);

template <class C>
C* TXMLNode::CreateCollection(TInterfaceID itemInterface, const TXMLName& itemTag, TXMLNodeClass itemClass) {
    return static_cast<C*>(XMLMakeCollection(this, &NodeClassOf<C>, itemInterface, itemTag, itemClass));
}

// Cast of a node object to a bound interface; raises "Interface not supported" when it does not fit.
template <class I>
Ref<I> NodeCast(TXMLNode* node) {
    if (!node)
        return {};
    I* r = dynamic_cast<I*>(node);
    if (!r)
        throw EIntfCastError();
    return Ref<I>(r);
}
// The same cast where the member's class is known: an object of exactly that class needs no search.
template <class I, class C>
Ref<I> NodeAs(TXMLNode* node) {
    if (node && node->NodeClass() == &NodeClassOf<C>)
        return Ref<I>(static_cast<C*>(node));
    return NodeCast<I>(node);
}

}  // namespace korvel
