#pragma once
// The XML import's forms that the incoming-invoice list opens: the XML dialog, the mapping form of
// the current versions, the multi-CT-e import and the export of stored XMLs. They live in the import
// library, which sits above this one (its forms save through the invoice's code) and registers them
// when the module starts; one that nobody registered is the program's own fault.
#include "platform/core/erro_interno.h"
#include "platform/core/variant.h"

#include <QString>
#include <functional>

class QWidget;

namespace korvel::invoices {

class TF_Nota_Entrada_Novo;

// The mapping form of NF-e 4.00 and CT-e 3.00/4.00 as the list drives it on one document.
class MapeamentoXml {
public:
    virtual void defineEmpresa(double codigo, const QString& uf) = 0;
    virtual void defineChave(const QString& chave) = 0;
    virtual void defineEspecie(const QString& especie) = 0;
    // Reads the document of that kind (and the parts of the form that follow from it).
    virtual void leDocumento(const QString& especie) = 0;
    virtual QString cnpjEmitente() const = 0;
    virtual void defineFornecedor(double codigo) = 0;
    // Shown modal: the clerk maps, saves, and the form closes the new invoice.
    virtual void mostra() = 0;
    // Freed once its events are done.
    virtual void libera() = 0;

protected:
    ~MapeamentoXml() = default;
};

struct AberturasImportacao {
    // The XML dialog, made with the list (nothing of the list shows it) and freed with it.
    std::function<void(QWidget* lista)> criaDialogoXml;
    std::function<void(QWidget* lista)> liberaDialogoXml;
    // A mapping form owned by the list, holding the document's text not yet bound; it becomes the
    // import's current mapping form.
    std::function<MapeamentoXml*(QWidget* lista, const QString& xml)> criaMapeamento;
    // The import's current mapping form, or null.
    std::function<MapeamentoXml*()> mapeamentoAtual;
    // A multi-CT-e document imported through the form of its version (3.00: the current form,
    // 4.00: the version-2 form), driven without being shown.
    std::function<void(TF_Nota_Entrada_Novo& lista, const Variant& empresa, const QString& chave, const QString& xml,
                       const QString& versao)>
        importaMultiCte;
    // The export of stored XMLs, opened modal over the list's company and colours.
    std::function<void(TF_Nota_Entrada_Novo& lista)> exportaXml;
};

void RegistraAberturasImportacao(AberturasImportacao aberturas);
const AberturasImportacao& Aberturas();

// Calls an opening the import library registered; the module registers every one when it starts.
template <class Abertura, class... Args>
auto abreImportacao(const Abertura& abertura, Args&&... args)
{
    if (!abertura)
        ErroInterno(QStringLiteral("a importação de XML não registrou esta abertura"));
    return abertura(std::forward<Args>(args)...);
}

// A CNPJ (14 digits) or CPF (11) as a clerk reads it; anything else as given.
QString DocumentoFormatado(const QString& numero);
// Names the issuer an unknown supplier stands for.
QString DoEmitente(const QString& numero);

} // namespace korvel::invoices
