/*
 * Generates the interfaces and classes for the Signature element of a signed document, through two
 * macros that a unit expands inside its own namespace. The KXMLSIG_ tables describe the simple
 * elements and KXMLSIG_NODES runs a generator macro over them; TransformsType and TransformType
 * are written out by hand because their children repeat. A unit's header expands
 * KXML_SIGNATURE_INTERFACES, and one source file expands KXML_SIGNATURE_CLASSES, which needs those
 * interfaces. The accessors only read and write XML: no digest is computed and no signature is
 * verified here.
 */
#pragma once
// The XML signature binding that every signed-document unit repeats: the same eleven interfaces and
// classes, declared again inside each unit's namespace so that each unit's set is a type of its own.
// The signature and everything under it lie in the XML Signature namespace; the parents register
// and look up `Signature` there (X(NodeNS, Signature, SignatureType, KXML_DSIG_NAMESPACE)).
#include "platform/xml/xmlbinding.h"

// A macro and not a constant, so that table rows can name it as a string literal. Namespace names
// are compared character by character, so the trailing # is part of it.
#define KXML_DSIG_NAMESPACE "http://www.w3.org/2000/09/xmldsig#"

// SignedInfo is the part that SignatureValue covers, so a change below it after signing
// invalidates the signature. KeyInfo lies outside that part.
#define KXMLSIG_SignatureType(X)                       \
    X(Attr, Id)                                        \
    X(Node, SignedInfo, SignedInfoType)                \
    X(Node, SignatureValue, SignatureValueType)        \
    X(Node, KeyInfo, KeyInfoType)
// CanonicalizationMethod applies to SignedInfo itself, while the Transforms under Reference apply
// to the referenced content. Both must name what the signer really used.
#define KXMLSIG_SignedInfoType(X)                                  \
    X(Attr, Id)                                                    \
    X(Node, CanonicalizationMethod, CanonicalizationMethod)        \
    X(Node, SignatureMethod, SignatureMethod)                      \
    X(Node, Reference, ReferenceType)
#define KXMLSIG_CanonicalizationMethod(X) X(Attr, Algorithm)
#define KXMLSIG_SignatureMethod(X) X(Attr, Algorithm)
// URI names the signed element, as # followed by its Id; the Id attribute here belongs to the
// Reference itself. DigestValue is the Base64 digest taken after the Transforms have been applied
// in sequence, so the order of the Transform items matters.
#define KXMLSIG_ReferenceType(X)                       \
    X(Attr, Id)                                        \
    X(Attr, URI)                                       \
    X(Attr, Type)                                      \
    X(Node, Transforms, TransformsType)                \
    X(Node, DigestMethod, DigestMethod)                \
    X(Text, DigestValue)
#define KXMLSIG_DigestMethod(X) X(Attr, Algorithm)
// Only the attribute has a row. The Base64 signature is the element's own text, so there is no
// named member for it.
#define KXMLSIG_SignatureValueType(X) X(Attr, Id)
#define KXMLSIG_KeyInfoType(X)                         \
    X(Attr, Id)                                        \
    X(Node, X509Data, X509DataType)
// X509Certificate is the Base64 of the DER certificate without PEM BEGIN and END lines, which a
// caller has to add or strip when converting.
#define KXMLSIG_X509DataType(X) X(Text, X509Certificate)

// Lists the nine types that a table is enough to generate. TransformsType and TransformType are
// absent, so the two macros below declare them directly; TransformsType is forward-declared there
// ahead of the generated interfaces because ReferenceType refers to it. A type added here needs a
// KXMLSIG_ table of the same name.
#define KXMLSIG_NODES(T, U)                                                                       \
    T(U, SignatureType) T(U, SignedInfoType) T(U, CanonicalizationMethod) T(U, SignatureMethod)   \
    T(U, ReferenceType) T(U, DigestMethod) T(U, SignatureValueType) T(U, KeyInfoType)             \
    T(U, X509DataType)

// `Transforms` and `Transform` are themselves the collections of their repeated child.
#define KXML_SIGNATURE_INTERFACES()                                                                  \
    KXMLSIG_NODES(KXML_FORWARD_NODE, KXMLSIG)                                                        \
    KXML_FORWARD_NODE(KXMLSIG, TransformsType)                                                       \
    class IXMLTransformType;                                                                         \
    class TXMLTransformType;                                                                         \
    KXMLSIG_NODES(KXML_NODE_INTERFACE, KXMLSIG)                                                      \
    class IXMLTransformsType : public virtual ::korvel::IXMLNodeCollection {                         \
    public:                                                                                          \
        virtual ::korvel::Ref<IXMLTransformType> Get_Transform(int Index) = 0;                       \
        virtual ::korvel::Ref<IXMLTransformType> Add() = 0;                                          \
        virtual ::korvel::Ref<IXMLTransformType> Insert(int Index) = 0;                              \
        ::korvel::Ref<IXMLTransformType> operator[](int Index) { return Get_Transform(Index); }      \
    };                                                                                               \
    class IXMLTransformType : public virtual ::korvel::IXMLNodeCollection {                          \
    public:                                                                                          \
        virtual QString Get_Algorithm() = 0;                                                         \
        virtual QString Get_XPath(int Index) = 0;                                                    \
        virtual void Set_Algorithm(const QString& Value) = 0;                                        \
        virtual ::korvel::Ref<::korvel::IXMLNode> Add(const QString& XPath) = 0;                     \
        virtual ::korvel::Ref<::korvel::IXMLNode> Insert(int Index, const QString& XPath) = 0;       \
        QString operator[](int Index) { return Get_XPath(Index); }                                   \
    };

// Add passes -1 to append and Insert passes the index, so both share one path. Items of Transforms
// are nodes, while those of Transform are XPath texts. Each AfterConstruction sets the item tag
// and interface before it calls the base version. TXMLTransformsType::AfterConstruction is defined
// after TXMLTransformType because it names that class in NodeClassOf. That definition is not
// inline, so expanding the macro in two source files for the same namespace gives duplicate
// definitions at link time.
#define KXML_SIGNATURE_CLASSES()                                                                          \
    KXMLSIG_NODES(KXML_NODE_CLASS, KXMLSIG)                                                               \
    class TXMLTransformsType : public ::korvel::TXMLNodeCollection, public IXMLTransformsType {           \
    public:                                                                                               \
        using TXMLNodeCollection::TXMLNodeCollection;                                                     \
        ::korvel::Ref<IXMLTransformType> Get_Transform(int Index) override {                              \
            return ::korvel::NodeCast<IXMLTransformType>(ItemNode(Index));                                \
        }                                                                                                 \
        ::korvel::Ref<IXMLTransformType> Add() override {                                                 \
            return ::korvel::NodeCast<IXMLTransformType>(AddItem(-1));                                    \
        }                                                                                                 \
        ::korvel::Ref<IXMLTransformType> Insert(int Index) override {                                     \
            return ::korvel::NodeCast<IXMLTransformType>(AddItem(Index));                                 \
        }                                                                                                 \
        void AfterConstruction() override;                                                                \
    };                                                                                                    \
    class TXMLTransformType : public ::korvel::TXMLNodeCollection, public IXMLTransformType {             \
    public:                                                                                               \
        using TXMLNodeCollection::TXMLNodeCollection;                                                     \
        QString Get_Algorithm() override { return AttrText("Algorithm"); }                                \
        QString Get_XPath(int Index) override { return ItemText(Index); }                                 \
        void Set_Algorithm(const QString& Value) override { SetAttr("Algorithm", Value); }                \
        ::korvel::Ref<::korvel::IXMLNode> Add(const QString& XPath) override {                            \
            return ::korvel::Ref<::korvel::IXMLNode>(AddTextItem(-1, XPath));                             \
        }                                                                                                 \
        ::korvel::Ref<::korvel::IXMLNode> Insert(int Index, const QString& XPath) override {              \
            return ::korvel::Ref<::korvel::IXMLNode>(AddTextItem(Index, XPath));                          \
        }                                                                                                 \
        void AfterConstruction() override {                                                               \
            SetItemTag("XPath");                                                                          \
            SetItemInterface(::korvel::IID<::korvel::IXMLNode>);                                          \
            TXMLNodeCollection::AfterConstruction();                                                      \
        }                                                                                                 \
    };                                                                                                    \
    void TXMLTransformsType::AfterConstruction() {                                                        \
        RegisterChildNode("Transform", &::korvel::NodeClassOf<TXMLTransformType>);                        \
        SetItemTag("Transform");                                                                          \
        SetItemInterface(::korvel::IID<IXMLTransformType>);                                               \
        TXMLNodeCollection::AfterConstruction();                                                          \
    }                                                                                                     \
    KXML_BIND_AS(TransformsType)                                                                          \
    KXMLSIG_NODES(KXML_NODE_CLASS_INIT, KXMLSIG)
