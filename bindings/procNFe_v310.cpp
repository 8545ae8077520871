/*
 * Expands the signature and NF-e tables into implementation classes, and binds a document's
 * nfeProc root to the class generated for it.
 */
#include "bindings/procNFe_v310.h"

namespace procNFe_v310 {

#pragma push_macro("emit")
#undef emit
KXML_SIGNATURE_CLASSES()
KXML_UNIT_CLASSES(procNFe_v310)
#pragma pop_macro("emit")

Ref<IXMLTNfeProc> GetnfeProc(const Ref<IXMLDocument>& Doc) {
    return ::korvel::IntfCast<IXMLTNfeProc>(Doc->GetDocBinding(
        QStringLiteral("nfeProc"), &::korvel::NodeClassOf<TXMLTNfeProc>, QString::fromLatin1(TargetNamespace)));
}

}  // namespace procNFe_v310
