// An NF-e 4.00 document from outside, loaded as the readers load theirs and read whole.
#include "bindings/procNFe_v400.h"
#include "binding_walk.h"
#include "fuzz_support.h"

using namespace korvel;
using namespace procNFe_v400;
using fuzzwalk::Sink;

namespace {
#pragma push_macro("emit")
#undef emit
procNFe_v400_NODES(KFW_DECLARE, procNFe_v400)
KXMLSIG_NODES(KFW_DECLARE, KXMLSIG)
void Walk(const Ref<IXMLTransformsType>& x) {
    for (int i = 0; i < x->Count(); ++i) {
        Ref<IXMLTransformType> t = x->Get_Transform(i);
        Sink(t->Get_Algorithm());
        for (int j = 0; j < t->Count(); ++j)
            Sink(t->Get_XPath(j));
    }
}
procNFe_v400_NODES(KFW_DEFINE, procNFe_v400)
KXMLSIG_NODES(KFW_DEFINE, KXMLSIG)
#pragma pop_macro("emit")
}  // namespace

// The walk's values and the document it leaves, or the error that stopped it; byModel: the model
// answers every read from the start instead of the read index.
QStringList ReadWhole(const QByteArray& bytes, bool byModel) {
    fuzzwalk::gRead.clear();
    try {
        Ref<IXMLDocument> doc = NewXMLDocument();
        doc->SetOptions(doNodeAutoCreate | doNodeAutoIndent | doAutoPrefix | doNamespaceDecl);
        doc->LoadFromBytes(bytes);
        if (byModel && doc->DocumentElement())
            doc->DocumentElement()->ChildNodes()->Count();
        Walk(GetnfeProc(doc));
        Sink(doc->XML());
    } catch (const Exception& e) {
        Sink(QStringLiteral("error: ") + e.Message());
    }
    return fuzzwalk::gRead;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    const QByteArray bytes = fuzz::Bytes(data, size);
    // Both ways of reading give the same values, the same document and the same errors.
    if (ReadWhole(bytes, false) != ReadWhole(bytes, true))
        abort();
    return 0;
}
