// The certificates button: the sanitary certificate and transit guide dialog once for each
// selected authorised invoice, told which outgoing invoice and company it prints for.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/dialogs/U_Rel_Nota_Avulsa_Certificado_Sanitario.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"

namespace korvel::edoc {

using namespace korvel::ui;

// Runs one modal dialog per record of the selection, in the selection's order. The outgoing
// invoice query is reopened with each invoice's id, and the dialog is created, filled and freed
// within one pass, so no value carries over from one invoice to the next.
void TF_eDoc::BtnCertificadosClick(QObject*)
{
    TQuery* selecao = selecionarNFe();
    // No result is tested here, so only an exception from this check keeps the loop below from
    // running.
    visaoNFe->verificaSelecaoAutorizada(selecao);
    TQuery saida(nullptr);
    saida.SetDatabaseName(QStringLiteral("Data_Base"));
    // Only the first row is read below, so the ordering makes the lowest SEQUENCIAL_NOTA_SAIDA win
    // when several rows share one invoice id.
    saida.SQL().SetText(QStringLiteral("SELECT S.SEQUENCIAL_NOTA_SAIDA, S.NOTA_SAIDA, S.CODIGO_EMPRESA FROM KORVEL_MAT.NOTA_SAIDA S\n"
                                       " WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL ORDER BY S.SEQUENCIAL_NOTA_SAIDA"));
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        saida.Close();
        saida.ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsFloat(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
        saida.Open();
        F_Rel_Nota_Avulsa_Certificado_Inspecao = CreateForm<TF_Rel_Nota_Avulsa_Certificado_Inspecao>(this);
        // Frees the dialog at the end of each pass, also when ShowModal throws, and resets the
        // global pointer so that it does not dangle.
        struct Libera {
            ~Libera()
            {
                if (F_Rel_Nota_Avulsa_Certificado_Inspecao)
                    F_Rel_Nota_Avulsa_Certificado_Inspecao->Free();
                F_Rel_Nota_Avulsa_Certificado_Inspecao = nullptr;
            }
        } libera;
        TF_Rel_Nota_Avulsa_Certificado_Inspecao* d = F_Rel_Nota_Avulsa_Certificado_Inspecao;
        d->vCodigoEmpresa = selecao->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat();
        d->vCidadeEmpresa = selecao->FieldByName(QStringLiteral("cidade"))->AsString();
        d->vNomeEmpresa = selecao->FieldByName(QStringLiteral("nome_empresa"))->AsString();
        // Without an outgoing invoice the dialog still opens, with both fields left as its
        // creation set them.
        if (!saida.IsEmpty()) {
            d->vSequencialNotaSaida = saida.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsFloat();
            d->vNotaSaida = saida.FieldByName(QStringLiteral("NOTA_SAIDA"))->AsFloat();
        }
        d->ShowModal();
    }
}

} // namespace korvel::edoc
