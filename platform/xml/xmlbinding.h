#pragma once
// The shared frame of the XML bindings: one interface (IXML<Type>) and one node class (TXML<Type>) per
// element type, generated from one table line per member.
//
// How a binding unit declares its classes (a unit is a C++ namespace named after the unit):
//
//   1. In the unit's header, one table per element type, named <unit>_<Type>, one line per member in
//      schema order:
//        #define procNFe_v400_Ide(X) X(Text, cUF) ... X(List, NFref, NFref, FNFref)
//      (written one member a line with continuation backslashes): X(Text, cUF) gives Get_cUF and
//      Set_cUF; X(List, NFref, NFref, FNFref) gives Get_NFref, the list IXMLNFrefList of IXMLNFref,
//      kept in the field FNFref.
//      Member kinds: X(Attr, name), X(Text, name), X(Node, name, Type) (child bound to TXML<Type>),
//      X(NodeNS, name, Type, "namespace") (child looked up and registered in that namespace),
//      X(List, name, ItemType, Field), X(TextList, name, ListType, Field) (text items, no class).
//   2. The unit's type lists: <unit>_NODES(T, U) with T(U, Type) per element type,
//      <unit>_LISTS(T, U) with T(U, ItemType) per list of bound items, and <unit>_TEXTLISTS(T, U)
//      with T(U, ListType, Read) per list of text items (Read: Text or Value, how an item reads).
//   3. In the header, inside the unit's namespace: KXML_SIGNATURE_INTERFACES() when the unit binds
//      the XML signature (bindings/xml_signature.h), then KXML_UNIT_INTERFACES(<unit>).
//      In the source: KXML_SIGNATURE_CLASSES() and KXML_UNIT_CLASSES(<unit>), and the root function.
//      Qt defines `emit` as an empty macro and the layouts have an element of that name: wrap both
//      expansions in #pragma push_macro("emit") / #undef emit / #pragma pop_macro("emit").
//
// Every interface has the reads of all its members in member order, then the writes of its
// attribute and text members: inline calls into the node object, except the list members' reads,
// which are virtual; a list interface declares Add, Insert and Get_Item. Each node class
// registers its node and list members' classes at construction, in member order, then runs the
// inherited construction step; a list member's collection is made when the member is first read.
#include "platform/xml/xmldom.h"

namespace korvel {

// ---- list types over the frame's node collection -------------------------------------------------

// CItem is the item class the owner registers: items of exactly that class need no interface search.
template <class IList, class IItem, class CItem>
class TXMLTypedList : public TXMLNodeCollection, public IList {
public:
    using TXMLNodeCollection::TXMLNodeCollection;
    Ref<IItem> Add() override { return NodeCast<IItem>(AddItem(-1)); }
    Ref<IItem> Insert(int Index) override { return NodeCast<IItem>(AddItem(Index)); }
    Ref<IItem> Get_Item(int Index) override {
        TXMLNode* item = ItemNode(Index);
        if (item->NodeClass() == &NodeClassOf<CItem>)
            return Ref<IItem>(static_cast<CItem*>(item));
        return Ref<IItem>(dynamic_cast<IItem*>(item));
    }
};

// Items are text elements: Get_Item gives the item's text (Read Text: the element text rule; Read
// Value: the node value, empty for an element without children), Add and Insert take the text.
enum class TXMLItemRead { Text, Value };
template <class IList, TXMLItemRead Read>
class TXMLTypedTextList : public TXMLNodeCollection, public IList {
public:
    using TXMLNodeCollection::TXMLNodeCollection;
    Ref<IXMLNode> Add(const QString& Value) override { return Ref<IXMLNode>(AddTextItem(-1, Value)); }
    Ref<IXMLNode> Insert(int Index, const QString& Value) override { return Ref<IXMLNode>(AddTextItem(Index, Value)); }
    QString Get_Item(int Index) override { return Read == TXMLItemRead::Text ? ItemText(Index) : ItemValue(Index); }
};

}  // namespace korvel

// ---- interface side -------------------------------------------------------------------------------

// An interface reads and writes its attribute, text and child members through the node object
// behind it (XMLSelf_, which the node class gives the interface when it is made: no virtual call
// per member read), with one line of inline code per
// member: the member names and kinds stay data for the node's shared lookups instead of becoming a
// virtual function, its override and the override's thunks per member in every binding unit.
// A list member is a virtual read: its collection is a field of the node class.
#define KXML_IREAD(kind, ...) KXML_IREAD_##kind(__VA_ARGS__)
#define KXML_IREAD_Attr(n) QString Get_##n() { return XMLSelf_()->AttrText(#n); }
#define KXML_IREAD_Text(n) QString Get_##n() { return XMLSelf_()->ChildText(::korvel::XMLLiteralName(#n)); }
#define KXML_IREAD_Node(n, T) \
    ::korvel::Ref<IXML##T> Get_##n() { return XMLBindAs(static_cast<IXML##T*>(nullptr), XMLSelf_()->ChildElement(::korvel::XMLLiteralName(#n))); }
#define KXML_IREAD_NodeNS(n, T, ns)                                                        \
    ::korvel::Ref<IXML##T> Get_##n() {                                                     \
        return XMLBindAs(static_cast<IXML##T*>(nullptr), XMLSelf_()->ChildElementNS(::korvel::XMLLiteralName(#n), ns)); \
    }
#define KXML_IREAD_List(n, Item, F) virtual ::korvel::Ref<IXML##Item##List> Get_##n() = 0;
#define KXML_IREAD_TextList(n, L, F) virtual ::korvel::Ref<IXML##L> Get_##n() = 0;

#define KXML_IWRITE(kind, ...) KXML_IWRITE_##kind(__VA_ARGS__)
#define KXML_IWRITE_Attr(n) void Set_##n(const QString& Value) { XMLSelf_()->SetAttr(#n, Value); }
#define KXML_IWRITE_Text(n) \
    void Set_##n(const QString& Value) { XMLSelf_()->SetChildText(::korvel::XMLLiteralName(#n), Value); }
#define KXML_IWRITE_Node(...)
#define KXML_IWRITE_NodeNS(...)
#define KXML_IWRITE_List(...)
#define KXML_IWRITE_TextList(...)

// XMLBindAs(IXML<Type>*, node): the node as that type's interface (the pointer only picks the
// overload); one out-of-line function per element type, defined with the unit's classes.
#define KXML_FORWARD_NODE(U, Name) \
    class IXML##Name; class TXML##Name; ::korvel::Ref<IXML##Name> XMLBindAs(IXML##Name*, ::korvel::TXMLNode* node);
#define KXML_FORWARD_LIST(U, Item) class IXML##Item##List; class TXML##Item##List;
#define KXML_FORWARD_TEXTLIST(U, L, Read) class IXML##L; class TXML##L;
#define KXML_BIND_AS(Name)                                                          \
    ::korvel::Ref<IXML##Name> XMLBindAs(IXML##Name*, ::korvel::TXMLNode* node) {    \
        return ::korvel::NodeAs<IXML##Name, TXML##Name>(node);                      \
    }

#define KXML_INTERFACE(Name, TABLE)                                   \
    class IXML##Name : public virtual ::korvel::IXMLNode {            \
    public:                                                           \
        TABLE(KXML_IREAD)                                             \
        TABLE(KXML_IWRITE)                                            \
                                                                      \
    protected:                                                        \
        explicit IXML##Name(::korvel::TXMLNode* self) : self_(self) {} \
                                                                      \
    private:                                                          \
        ::korvel::TXMLNode* XMLSelf_() const { return self_; }        \
        ::korvel::TXMLNode* const self_;                              \
    };
#define KXML_NODE_INTERFACE(U, Name) KXML_INTERFACE(Name, U##_##Name)

#define KXML_LIST_INTERFACE(U, Item)                                                        \
    class IXML##Item##List : public virtual ::korvel::IXMLNodeCollection {                  \
    public:                                                                                 \
        virtual ::korvel::Ref<IXML##Item> Add() = 0;                                        \
        virtual ::korvel::Ref<IXML##Item> Insert(int Index) = 0;                            \
        virtual ::korvel::Ref<IXML##Item> Get_Item(int Index) = 0;                          \
        ::korvel::Ref<IXML##Item> operator[](int Index) { return Get_Item(Index); }         \
    };

#define KXML_TEXTLIST_INTERFACE(U, L, Read)                                                 \
    class IXML##L : public virtual ::korvel::IXMLNodeCollection {                           \
    public:                                                                                 \
        virtual ::korvel::Ref<::korvel::IXMLNode> Add(const QString& Value) = 0;            \
        virtual ::korvel::Ref<::korvel::IXMLNode> Insert(int Index, const QString& Value) = 0; \
        virtual QString Get_Item(int Index) = 0;                                            \
        QString operator[](int Index) { return Get_Item(Index); }                           \
    };

#define KXML_UNIT_INTERFACES(U)                          \
    U##_NODES(KXML_FORWARD_NODE, U)                      \
    U##_LISTS(KXML_FORWARD_LIST, U)                      \
    U##_TEXTLISTS(KXML_FORWARD_TEXTLIST, U)              \
    U##_NODES(KXML_NODE_INTERFACE, U)                    \
    U##_LISTS(KXML_LIST_INTERFACE, U)                    \
    U##_TEXTLISTS(KXML_TEXTLIST_INTERFACE, U)

// ---- class side -----------------------------------------------------------------------------------

#define KXML_CREAD(kind, ...) KXML_CREAD_##kind(__VA_ARGS__)
#define KXML_CREAD_Attr(...)
#define KXML_CREAD_Text(...)
#define KXML_CREAD_Node(...)
#define KXML_CREAD_NodeNS(...)
// A list member's collection is made on its first read: it has no effect on the document or the owner.
#define KXML_CREAD_List(n, Item, F)                                                      \
    ::korvel::Ref<IXML##Item##List> Get_##n() override {                                 \
        if (!F)                                                                          \
            F = CreateCollection<TXML##Item##List>(::korvel::IID<IXML##Item>, ::korvel::XMLLiteralName(#n), \
                                                   &::korvel::NodeClassOf<TXML##Item>);   \
        return F;                                                                        \
    }
#define KXML_CREAD_TextList(n, L, F)                                                     \
    ::korvel::Ref<IXML##L> Get_##n() override {                                          \
        if (!F)                                                                          \
            F = CreateCollection<TXML##L>(::korvel::IID<::korvel::IXMLNode>, ::korvel::XMLLiteralName(#n)); \
        return F;                                                                        \
    }

#define KXML_CFIELD(kind, ...) KXML_CFIELD_##kind(__VA_ARGS__)
#define KXML_CFIELD_Attr(...)
#define KXML_CFIELD_Text(...)
#define KXML_CFIELD_Node(...)
#define KXML_CFIELD_NodeNS(...)
#define KXML_CFIELD_List(n, Item, F) IXML##Item##List* F = nullptr;
#define KXML_CFIELD_TextList(n, L, F) IXML##L* F = nullptr;

// One row of a class's registration table, in member order.
#define KXML_CREG(kind, ...) KXML_CREG_##kind(__VA_ARGS__)
#define KXML_CREG_Attr(...)
#define KXML_CREG_Text(...)
#define KXML_CREG_ROW(n, ns, C) \
    {#n, ns, &::korvel::NodeClassOf<C>, ::korvel::XMLLiteralName(#n).key, std::uint16_t(sizeof(#n) - 1), ::korvel::XMLLiteralName(#n).qualified},
#define KXML_CREG_Node(n, T) KXML_CREG_ROW(n, nullptr, TXML##T)
#define KXML_CREG_NodeNS(n, T, ns) KXML_CREG_ROW(n, ns, TXML##T)
#define KXML_CREG_List(n, Item, F) KXML_CREG_ROW(n, nullptr, TXML##Item)
#define KXML_CREG_TextList(...)

#define KXML_CLASS(Name, TABLE)                                                   \
    class TXML##Name : public ::korvel::TXMLNode, public IXML##Name {             \
    public:                                                                       \
        explicit TXML##Name(const ::korvel::TXMLNodeInit& init) : TXMLNode(init), IXML##Name(this) {} \
        TABLE(KXML_CREAD)                                                         \
        void AfterConstruction() override;                                        \
                                                                                  \
    private:                                                                      \
        TABLE(KXML_CFIELD)                                                        \
    };
#define KXML_CLASS_INIT(Name, TABLE)                   \
    void TXML##Name::AfterConstruction() {                                            \
        static const ::korvel::TXMLNode::Registration kRegs[] = {TABLE(KXML_CREG){}};   \
        if (sizeof(kRegs) > sizeof(kRegs[0]))                                           \
            RegisterChildNodes(kRegs, sizeof(kRegs) / sizeof(kRegs[0]) - 1);            \
        TXMLNode::AfterConstruction();                                                  \
    }
#define KXML_NODE_CLASS(U, Name) KXML_CLASS(Name, U##_##Name)
#define KXML_NODE_CLASS_INIT(U, Name) KXML_CLASS_INIT(Name, U##_##Name) KXML_BIND_AS(Name)
#define KXML_LIST_CLASS(U, Item)                                                                  \
    class TXML##Item##List : public ::korvel::TXMLTypedList<IXML##Item##List, IXML##Item, TXML##Item> { \
    public:                                                                                       \
        using TXMLTypedList::TXMLTypedList;                                                       \
    };
#define KXML_TEXTLIST_CLASS(U, L, Read)                                                                     \
    class TXML##L : public ::korvel::TXMLTypedTextList<IXML##L, ::korvel::TXMLItemRead::Read> {             \
    public:                                                                                                 \
        using TXMLTypedTextList::TXMLTypedTextList;                                                         \
    };

// The list classes need only the interfaces; the node classes make their lists inline.
#define KXML_UNIT_CLASSES(U)                       \
    U##_LISTS(KXML_LIST_CLASS, U)                  \
    U##_TEXTLISTS(KXML_TEXTLIST_CLASS, U)          \
    U##_NODES(KXML_NODE_CLASS, U)                  \
    U##_NODES(KXML_NODE_CLASS_INIT, U)
