/*
 * Expands the header's element tables into the binding classes and, in GetnfeProc, returns the
 * document's root binding as a typed interface.
 */
#include "bindings/procNFe_v200.h"

namespace procNFe_v200 {

#pragma push_macro("emit")
#undef emit
KXML_SIGNATURE_CLASSES()
KXML_UNIT_CLASSES(procNFe_v200)
#pragma pop_macro("emit")

Ref<IXMLTNfeProc> GetnfeProc(const Ref<IXMLDocument>& Doc) {
    return ::korvel::IntfCast<IXMLTNfeProc>(Doc->GetDocBinding(
        QStringLiteral("nfeProc"), &::korvel::NodeClassOf<TXMLTNfeProc>, QString::fromLatin1(TargetNamespace)));
}

}  // namespace procNFe_v200
