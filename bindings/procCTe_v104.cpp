#include "bindings/procCTe_v104.h"

namespace procCTe_v104 {

class TXMLDocAnt : public ::korvel::TXMLNodeCollection, public IXMLDocAnt {
public:
    using TXMLNodeCollection::TXMLNodeCollection;
    Ref<IXMLEmiDocAnt> Get_emiDocAnt(int Index) override { return ::korvel::NodeCast<IXMLEmiDocAnt>(ItemNode(Index)); }
    Ref<IXMLEmiDocAnt> Add() override { return ::korvel::NodeCast<IXMLEmiDocAnt>(AddItem(-1)); }
    Ref<IXMLEmiDocAnt> Insert(int Index) override { return ::korvel::NodeCast<IXMLEmiDocAnt>(AddItem(Index)); }
    void AfterConstruction() override;
};

#pragma push_macro("emit")
#undef emit
KXML_SIGNATURE_CLASSES()
KXML_UNIT_CLASSES(procCTe_v104)
#pragma pop_macro("emit")

void TXMLDocAnt::AfterConstruction() {
    RegisterChildNode("emiDocAnt", &::korvel::NodeClassOf<TXMLEmiDocAnt>);
    SetItemTag("emiDocAnt");
    SetItemInterface(::korvel::IID<IXMLEmiDocAnt>);
    TXMLNodeCollection::AfterConstruction();
}
KXML_BIND_AS(DocAnt)

Ref<IXMLCteProc> GetcteProc(const Ref<IXMLDocument>& Doc) {
    return ::korvel::IntfCast<IXMLCteProc>(Doc->GetDocBinding(
        QStringLiteral("cteProc"), &::korvel::NodeClassOf<TXMLCteProc>, QString::fromLatin1(TargetNamespace)));
}

}  // namespace procCTe_v104
