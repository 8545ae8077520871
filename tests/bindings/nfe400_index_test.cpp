// The NF-e 4.00 documents read member by member through the binding give the same values, and end
// as the same document, whether the read index or the full document model answers the reads.
#include "bindings/procNFe_v400.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace bindings_nfe400_index_test {

using namespace korvel;
using namespace procNFe_v400;

namespace {

// Every member of every element the document holds, absent text members and attributes too (the
// reads create them, as the readers' documents do), and every list item, as "Type.member=value".
struct Walker {
    QStringList out;
    void Put(const char* type, const char* member, const QString& value) {
        out << QStringLiteral("%1.%2=%3").arg(QLatin1String(type), QLatin1String(member), value);
    }
#define KXW(kind, ...) KXW_##kind(__VA_ARGS__)
#define KXW_Attr(n) Put(type, #n, x->Get_##n());
#define KXW_Text(n) Put(type, #n, x->Get_##n());
#define KXW_Node(n, T) \
    if (x->ChildNodes()->FindNode(QStringLiteral(#n))) Walk(x->Get_##n());
#define KXW_NodeNS(n, T, ns) \
    if (x->ChildNodes()->FindNode(QStringLiteral(#n), QStringLiteral(ns))) Walk(x->Get_##n());
#define KXW_List(n, Item, F)                        \
    for (int i = 0; i < x->Get_##n()->Count(); ++i) \
        Walk(x->Get_##n()->Get_Item(i));
#define KXW_TextList(n, L, F)                       \
    for (int i = 0; i < x->Get_##n()->Count(); ++i) \
        Put(type, #n, x->Get_##n()->Get_Item(i));
#define KXW_WALK(U, Name)                         \
    void Walk(const Ref<IXML##Name>& x) {         \
        const char* type = #Name;                 \
        (void)type;                               \
        U##_##Name(KXW)                           \
    }
#pragma push_macro("emit")
#undef emit
    procNFe_v400_NODES(KXW_WALK, procNFe_v400)
    KXMLSIG_NODES(KXW_WALK, KXMLSIG)
#pragma pop_macro("emit")
    void Walk(const Ref<IXMLTransformsType>& x) {
        for (int i = 0; i < x->Count(); ++i) {
            Put("Transform", "Algorithm", x->Get_Transform(i)->Get_Algorithm());
            for (int j = 0; j < x->Get_Transform(i)->Count(); ++j)
                Put("Transform", "XPath", x->Get_Transform(i)->Get_XPath(j));
        }
    }
};

Ref<IXMLDocument> Document(const QByteArray& bytes, TParseOptions parse) {
    Ref<IXMLDocument> doc = NewXMLDocument();
    doc->SetOptions(doNodeAutoCreate | doNodeAutoIndent | doAutoPrefix | doNamespaceDecl);
    doc->SetParseOptions(parse);
    doc->LoadFromBytes(bytes);
    return doc;
}

QStringList ReadAll(const Ref<IXMLDocument>& doc) {
    Walker w;
    w.Walk(GetnfeProc(doc));
    w.out << doc->XML();
    return w.out;
}

}  // namespace

TEST(NFe400Index, EveryMemberReadsTheSameThroughTheIndexAndTheModel) {
    const QDir dir(test::fixturePath(QStringLiteral("nfe")));
    const QStringList files = dir.entryList({QStringLiteral("nfe400_*.xml")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 4);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (TParseOptions parse : {TParseOptions(0), TParseOptions(poPreserveWhiteSpace)}) {
            Ref<IXMLDocument> indexed = Document(bytes, parse);
            ASSERT_TRUE(XMLReadThroughIndex(indexed)) << name.toStdString();
            Ref<IXMLDocument> parsed = Document(bytes, parse);
            parsed->DocumentElement()->ChildNodes()->Count();
            ASSERT_FALSE(XMLReadThroughIndex(parsed));
            const QStringList viaIndex = ReadAll(indexed);
            const QStringList viaModel = ReadAll(parsed);
            ASSERT_EQ(viaIndex.size(), viaModel.size()) << name.toStdString();
            for (int i = 0; i < viaIndex.size(); ++i)
                ASSERT_EQ(viaIndex[i].toStdString(), viaModel[i].toStdString()) << name.toStdString() << " #" << i;
            EXPECT_GT(viaIndex.size(), 200) << name.toStdString();
        }
    }
}

} // namespace bindings_nfe400_index_test
