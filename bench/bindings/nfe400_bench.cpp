// A 990-item NF-e read member by member through the binding, against a bare pugixml parse of the
// same bytes. The walk reads every member of every element the document holds (absent text members
// too, which the binding then creates, as the readers' documents do) and every list item.
#include "bindings/procNFe_v400.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <malloc.h>
#include <string>

using namespace korvel;
using namespace procNFe_v400;

namespace {

// Keep freed memory in the process: on this virtual machine a fresh page costs more than parsing
// it, and both sides would otherwise measure the kernel's page faults rather than their own work.
const bool kHeapPinned = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}();

// The goods fixture with its eleven items repeated to 990, without indentation, as issuers send it.
const QByteArray& LargeInvoice() {
    static const QByteArray bytes = [] {
        QFile f(QStringLiteral(KORVEL_SOURCE_DIR "/tests/fixtures/nfe/nfe400_goods_icms.xml"));
        f.open(QIODevice::ReadOnly);
        QByteArray src = f.readAll();
        pugi::xml_document doc;
        doc.load_buffer(src.constData(), src.size());
        pugi::xml_node inf = doc.child("nfeProc").child("NFe").child("infNFe");
        std::vector<pugi::xml_node> items;
        for (pugi::xml_node d = inf.child("det"); d; d = d.next_sibling("det"))
            items.push_back(d);
        pugi::xml_node total = inf.child("total");
        for (int n = 1; n <= 990; ++n) {
            pugi::xml_node copy = inf.insert_copy_before(items[(n - 1) % items.size()], total);
            copy.attribute("nItem").set_value(n);
        }
        for (pugi::xml_node d : items)
            inf.remove_child(d);
        struct Writer : pugi::xml_writer {
            std::string out;
            void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
        } w;
        doc.save(w, "", pugi::format_raw);
        return QByteArray::fromStdString(w.out);
    }();
    return bytes;
}

std::size_t gChars = 0;
inline void Sink(const QString& s) { gChars += std::size_t(s.size()); }

#define W(kind, ...) W_##kind(__VA_ARGS__)
#define W_Attr(n) Sink(x->Get_##n());
#define W_Text(n) Sink(x->Get_##n());
#define W_Node(n, T) \
    if (x->ChildNodes()->FindNode(QStringLiteral(#n))) Walk(x->Get_##n());
#define W_NodeNS(n, T, ns) \
    if (x->ChildNodes()->FindNode(QStringLiteral(#n), QStringLiteral(ns))) Walk(x->Get_##n());
#define W_List(n, Item, F)                            \
    {                                                 \
        auto list = x->Get_##n();                     \
        for (int i = 0; i < list->Count(); ++i)       \
            Walk(list->Get_Item(i));                  \
    }
#define W_TextList(n, L, F)                           \
    {                                                 \
        auto list = x->Get_##n();                     \
        for (int i = 0; i < list->Count(); ++i)       \
            Sink(list->Get_Item(i));                  \
    }
// The second walk reads only the members whose element or attribute the document holds, as a
// reader that looks before it reads; nothing is created.
#define P(kind, ...) P_##kind(__VA_ARGS__)
#define P_Attr(n) \
    if (x->HasAttribute(QStringLiteral(#n))) Sink(x->Get_##n());
#define P_Text(n) \
    if (x->ChildNodes()->FindNode(QStringLiteral(#n))) Sink(x->Get_##n());
#define P_Node(n, T) \
    if (x->ChildNodes()->FindNode(QStringLiteral(#n))) Present(x->Get_##n());
#define P_NodeNS(n, T, ns) \
    if (x->ChildNodes()->FindNode(QStringLiteral(#n), QStringLiteral(ns))) Present(x->Get_##n());
#define P_List(n, Item, F)                            \
    {                                                 \
        auto list = x->Get_##n();                     \
        for (int i = 0; i < list->Count(); ++i)       \
            Present(list->Get_Item(i));               \
    }
#define P_TextList(n, L, F) W_TextList(n, L, F)
#define PRESENT_DECLARE(U, Name) void Present(const Ref<IXML##Name>& x);
#define PRESENT_DEFINE(U, Name) \
    void Present(const Ref<IXML##Name>& x) { U##_##Name(P) }
#define WALK_DECLARE(U, Name) void Walk(const Ref<IXML##Name>& x);
#define WALK_DEFINE(U, Name) \
    void Walk(const Ref<IXML##Name>& x) { U##_##Name(W) }

#pragma push_macro("emit")
#undef emit
procNFe_v400_NODES(WALK_DECLARE, procNFe_v400)
KXMLSIG_NODES(WALK_DECLARE, KXMLSIG)
void Walk(const Ref<IXMLTransformsType>& x) {
    for (int i = 0; i < x->Count(); ++i) {
        Ref<IXMLTransformType> t = x->Get_Transform(i);
        Sink(t->Get_Algorithm());
        for (int j = 0; j < t->Count(); ++j)
            Sink(t->Get_XPath(j));
    }
}
procNFe_v400_NODES(WALK_DEFINE, procNFe_v400)
KXMLSIG_NODES(WALK_DEFINE, KXMLSIG)
procNFe_v400_NODES(PRESENT_DECLARE, procNFe_v400)
KXMLSIG_NODES(PRESENT_DECLARE, KXMLSIG)
void Present(const Ref<IXMLTransformsType>& x) { Walk(x); }
procNFe_v400_NODES(PRESENT_DEFINE, procNFe_v400)
KXMLSIG_NODES(PRESENT_DEFINE, KXMLSIG)
#pragma pop_macro("emit")

// A document loaded as the readers load theirs: members read while absent are created.
Ref<IXMLDocument> ReaderDocument(const QByteArray& bytes) {
    Ref<IXMLDocument> doc = NewXMLDocument();
    doc->SetOptions(doNodeAutoCreate | doNodeAutoIndent | doAutoPrefix | doNamespaceDecl);
    doc->LoadFromBytes(bytes);
    return doc;
}

void BM_BarePugixmlParse(benchmark::State& state) {
    const QByteArray& bytes = LargeInvoice();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(bytes.constData(), std::size_t(bytes.size())));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_BarePugixmlParse)->Unit(benchmark::kMillisecond);

void BM_BindingFullWalk(benchmark::State& state) {
    const QByteArray& bytes = LargeInvoice();
    gChars = 0;
    for (auto _ : state) {
        Ref<IXMLDocument> doc = ReaderDocument(bytes);
        Ref<IXMLTNfeProc> root = GetnfeProc(doc);
        Walk(root);
        if (root->Get_NFe()->Get_infNFe()->Get_det()->Count() != 990)
            state.SkipWithError("the walk lost items");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["chars_read"] = double(gChars) / double(state.iterations());
}
BENCHMARK(BM_BindingFullWalk)->Unit(benchmark::kMillisecond);

void BM_BindingPresentMembers(benchmark::State& state) {
    const QByteArray& bytes = LargeInvoice();
    gChars = 0;
    for (auto _ : state) {
        Ref<IXMLDocument> doc = ReaderDocument(bytes);
        Present(GetnfeProc(doc));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["chars_read"] = double(gChars) / double(state.iterations());
}
BENCHMARK(BM_BindingPresentMembers)->Unit(benchmark::kMillisecond);

// The target's own figure: the full walk's time over the bare parse's, both timed in every iteration,
// one right after the other, so that a change of the machine's speed during the run touches both alike.
void BM_WalkOverParse(benchmark::State& state) {
    const QByteArray& bytes = LargeInvoice();
    double parse = 0, walk = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_buffer(bytes.constData(), std::size_t(bytes.size())));
        }
        auto t1 = std::chrono::steady_clock::now();
        {
            Ref<IXMLDocument> doc = ReaderDocument(bytes);
            Walk(GetnfeProc(doc));
        }
        auto t2 = std::chrono::steady_clock::now();
        parse += std::chrono::duration<double>(t1 - t0).count();
        walk += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["walk_over_parse"] = walk / parse;
}
BENCHMARK(BM_WalkOverParse)->Unit(benchmark::kMillisecond);

// Loading into the document model alone: the parse and nothing else.
void BM_DocumentLoad(benchmark::State& state) {
    const QByteArray& bytes = LargeInvoice();
    for (auto _ : state) {
        Ref<IXMLDocument> doc = NewXMLDocument();
        doc->LoadFromBytes(bytes);
        benchmark::DoNotOptimize(doc->Active());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DocumentLoad)->Unit(benchmark::kMillisecond);

// Loading, then a look that needs the full document model (a child list by position): the index,
// the full parse and the move of the tree onto it.
void BM_DocumentLoadThenModel(benchmark::State& state) {
    const QByteArray& bytes = LargeInvoice();
    for (auto _ : state) {
        Ref<IXMLDocument> doc = NewXMLDocument();
        doc->LoadFromBytes(bytes);
        benchmark::DoNotOptimize(GetnfeProc(doc)->ChildNodes()->Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DocumentLoadThenModel)->Unit(benchmark::kMillisecond);

}  // namespace
