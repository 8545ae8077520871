// The papers of billed invoices ("Documentos"): duplicates or boletos by each invoice's charge
// species, the return voucher, the list of delivery stubs still missing and the pallet voucher;
// on the CT-e view the document templates and the freight letters' incoming invoices. Also the
// certificates of the selected invoices ("Certificados").
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/boleto_printing/U_EdocImpressaoBoleto.h"
#include "edoc/templates/U_eDocImpressaoDocumentos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// Key lists of the documents button.
constexpr int kListaNotas = 7;
// The keys are written out again as plain numbers in the SQL of montaDocumentos (K.CHAVE = 8 here,
// 7 for the invoices), so a change here must be made there too.
constexpr int kListaDuplicatas = 8;
// Takes the invoices whose "duplicata" column is not 'S'; together with the list above it splits
// the batch in two.
constexpr int kListaBoletos = 9;
// Cleared just before it is filled for the CT-e dialog, not by the cleanup that empties the other
// three lists.
constexpr int kListaCTe = 16;


// The duplicates' columns every layout gives the outside duplicate routine.
const char* const kColunasDuplicata =
    "SELECT /*PRG#4492*/ N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA NUMERO_FATURA, N.VALOR_TOTAL VALOR_FATURA, N.CODIGO_EMPRESA,\n";

} // namespace

// Creates the button's queries and, at the end, its reports; btnDocumentosClick relies on all of
// them existing. The queries take their invoices from CLAUSULA_IN, so the list must be filled
// before one is opened.
void TF_eDoc::montaDocumentos()
{
    // One row per invoice, kept by the outer joins even without order or romaneio. The first
    // charge species found decides: an order of another kind gives 'N' though the invoice says
    // 'CA', while an order without one leaves it to the invoice. With none anywhere the CASE falls
    // to 'N', a boleto. "marchant" counts the romaneio's orders whose representative is the same
    // entity as the customer and has a commission of composition 'R'.
    Q_Documentos_Financeiros = consultaForm(this, "Q_Documentos_Financeiros", QStringLiteral(
        "SELECT n.codigo_empresa, t.distribuir,\n"
        "       (SELECT COUNT(*) FROM KORVEL_VEN.pedido p2, KORVEL_FIN.representante r, KORVEL_FIN.cliente c2, KORVEL_FIN.tipo_comissao tc\n"
        "         WHERE p2.sequencial_romaneio = t.sequencial_romaneio\n"
        "           AND r.codigo_representante = p2.codigo_representante\n"
        "           AND c2.codigo_cliente = p2.codigo_cliente\n"
        "           AND r.id_entidade = c2.id_entidade\n"
        "           AND tc.id_tipo_comissao = r.id_tipo_comissao\n"
        "           AND tc.composicao = 'R') marchant,\n"
        "       n.sequencial_romaneio,\n"
        // A card collection kind of the order, else of the invoice, else of its titles makes its
        // financial documents duplicates rather than boletos.
        "       CASE WHEN NVL(ep.tipo, NVL(en.tipo, (SELECT MAX(et.tipo) FROM KORVEL_FIN.relacionamento_titulo_receber rt,\n"
        "                                            KORVEL_FIN.titulo_receber tr, KORVEL_FIN.especie_cobranca et\n"
        "                                      WHERE rt.sequencial_nota_saida = n.sequencial_nota_saida\n"
        "                                        AND tr.sequencial_titulo_receber = rt.sequencial_titulo_receber\n"
        "                                        AND et.id_especie_cobranca = tr.id_especie_cobranca))) = 'CA'\n"
        "            THEN 'S' ELSE 'N' END duplicata,\n"
        "       n.sequencial_nota_saida\n"
        "  FROM KORVEL_MAT.nota_saida n, KORVEL_VEN.romaneio t, KORVEL_VEN.pedido p, KORVEL_FIN.especie_cobranca ep,\n"
        "       KORVEL_FIN.especie_cobranca en\n"
        " WHERE n.id_nota_fiscal IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 7)\n"
        "   AND t.sequencial_romaneio (+) = n.sequencial_romaneio\n"
        "   AND p.sequencial_pedido (+) = n.sequencial_pedido\n"
        "   AND ep.id_especie_cobranca (+) = p.id_especie_cobranca\n"
        "   AND en.id_especie_cobranca (+) = n.id_especie_cobranca\n"
        " ORDER BY n.sequencial_nota_saida DESC"));
    // A narrower question than the "marchant" count above: only the representative's commission
    // type 3 matters, whoever the customer is.
    Q_VerificaMarchant = consultaForm(this, "Q_VerificaMarchant", QStringLiteral(
        "SELECT COUNT(*) QUANTIDADE FROM KORVEL_VEN.pedido p, KORVEL_FIN.representante r\n"
        " WHERE p.sequencial_romaneio = :SEQUENCIAL_ROMANEIO\n"
        "   AND r.codigo_representante = p.codigo_representante\n"
        "   AND r.id_tipo_comissao = 3"));

    // Ends in a comma after CODIGO_EMPRESA, so each text added to it must go on with the column
    // list.
    const QString colunas = QString::fromLatin1(kColunasDuplicata);
    // One row per title, with the invoice's number and total repeated: an invoice with three 'CA'
    // titles gives three duplicates. The inner joins drop invoices without titles. %1 is the
    // customer column, the sole difference between the two queries built from this text.
    const QString titulos = QStringLiteral(
        "       T.NUMERO_TITULO NUMERO_DUPLICATA, T.VALOR VALOR_DUPLICATA, T.DATA_EMISSAO, T.DATA_VENCIMENTO, %1 CODIGO_CLIENTE\n"
        "  FROM KORVEL_MAT.NOTA_SAIDA N, KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVEL_FIN.TITULO_RECEBER T,\n"
        "       KORVEL_FIN.ESPECIE_COBRANCA EC\n"
        " WHERE N.SEQUENCIAL_NOTA_SAIDA IN (SELECT K.NUMERO FROM KORVEL.CLAUSULA_IN K WHERE K.CHAVE = 8)\n"
        "   AND R.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA\n"
        "   AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
        "   AND EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
        "   AND EC.TIPO = 'CA'\n"
        " ORDER BY N.NOTA_SAIDA, T.DATA_VENCIMENTO, T.NUMERO_TITULO");
    Q_Impressao_Duplicata = consultaForm(this, "Q_Impressao_Duplicata", colunas + titulos.arg(QStringLiteral("N.CODIGO_CLIENTE")));
    // Method C: the title's own customer, who may differ from the invoice's.
    Q_Impressao_Duplicata_MetodoC = consultaForm(this, "Q_Impressao_Duplicata_MetodoC", colunas + titulos.arg(QStringLiteral("T.CODIGO_CLIENTE")));
    // Without titles yet: one duplicate per invoice from its order's payment terms.
    Q_DuplicataSemTitulo = consultaForm(this, "Q_DuplicataSemTitulo", colunas + QStringLiteral(
        "       N.NOTA_SAIDA || '-' || PC.NUMERO NUMERO_DUPLICATA, N.VALOR_TOTAL VALOR_DUPLICATA, NF.DATA_EMISSAO,\n"
        "       NF.DATA_EMISSAO + NVL(PC.QUANTIDADE_DIAS, 0) DATA_VENCIMENTO, N.CODIGO_CLIENTE\n"
        "  FROM KORVEL_MAT.NOTA_SAIDA N, KORVEL_NFE.NOTA_FISCAL NF, KORVEL_VEN.PEDIDO P, KORVEL_VEN.PARCELA_CONDICAO PC\n"
        " WHERE N.SEQUENCIAL_NOTA_SAIDA IN (SELECT K.NUMERO FROM KORVEL.CLAUSULA_IN K WHERE K.CHAVE = 8)\n"
        "   AND NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
        "   AND P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
        "   AND PC.CODIGO_CONDICAO_PAGAMENTO = P.CODIGO_CONDICAO_PAGAMENTO\n"
        " ORDER BY N.NOTA_SAIDA, PC.NUMERO"));
    // Needs neither titles nor an order: each invoice gives one duplicate for its full value, due
    // on the day of issue. Invoice 1500 becomes duplicate 1500-1.
    Q_Duplicata_Marchant = consultaForm(this, "Q_Duplicata_Marchant", colunas + QStringLiteral(
        "       N.NOTA_SAIDA || '-1' NUMERO_DUPLICATA, N.VALOR_TOTAL VALOR_DUPLICATA, NF.DATA_EMISSAO, NF.DATA_EMISSAO DATA_VENCIMENTO,\n"
        "       N.CODIGO_CLIENTE\n"
        "  FROM KORVEL_MAT.NOTA_SAIDA N, KORVEL_NFE.NOTA_FISCAL NF\n"
        " WHERE N.SEQUENCIAL_NOTA_SAIDA IN (SELECT K.NUMERO FROM KORVEL.CLAUSULA_IN K WHERE K.CHAVE = 8)\n"
        "   AND NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
        " ORDER BY N.NOTA_SAIDA"));
    // Builds QVoucher, Q_Relatorio and Q_ValePallet with their reports, which btnDocumentosClick
    // previews last.
    montaRelatoriosDocumentos();
}

// Closing first makes the query run again with the parameters just set; Open on a query still open
// would keep the old rows. Without rows nothing is shown, so callers need not test for data
// themselves.
void TF_eDoc::previewDocumento(TQuery* dados, report::TppReport* relatorio)
{
    dados->Close();
    dados->Open();
    if (!dados->IsEmpty())
        imprimeRelatorio(relatorio, true);
}

namespace {

// The duplicate texts an outside duplicate routine reads, by the company's line of business: the
// plain one, the method-C one (or the one without titles when the romaneio has a merchant's) or
// the merchant's.
void escolheDuplicataPorRamo(TF_eDoc* f)
{
    // Only the current row is read, so the caller goes to the first one beforehand; by the query's
    // descending order that is the invoice with the highest sequential number. An empty query
    // gives an empty line of business, which takes the plain text below and never reaches the
    // field reads of the other branches.
    const QString ramo = f->Q_Documentos_Financeiros->IsEmpty()
                             ? QString()
                             : U_Rotinas_BD::RetornaRamoAtividade(f->Q_Documentos_Financeiros->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat());
    // Only FRIG and SOAP go on to the merchant rules; any other line of business gets the plain
    // duplicate.
    if (ramo != QLatin1String("FRIG") && ramo != QLatin1String("SOAP")) {
        f->sql_impressao_duplicata = f->Q_Impressao_Duplicata->SQL().Text();
    } else if (f->Q_Documentos_Financeiros->FieldByName(QStringLiteral("marchant"))->AsInteger() <= 0
               && f->Q_Documentos_Financeiros->FieldByName(QStringLiteral("distribuir"))->AsString() != QLatin1String("C")) {
        // Set first as the default of this branch, then replaced if the romaneio has an order
        // whose representative has commission type 3.
        f->sql_impressao_duplicata = f->Q_Impressao_Duplicata_MetodoC->SQL().Text();
        f->Q_VerificaMarchant->Close();
        f->Q_VerificaMarchant->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
            ->SetAsFloat(f->Q_Documentos_Financeiros->FieldByName(QStringLiteral("sequencial_romaneio"))->AsFloat());
        f->Q_VerificaMarchant->Open();
        if (f->Q_VerificaMarchant->FieldByName(QStringLiteral("QUANTIDADE"))->AsInteger() > 0)
            f->sql_impressao_duplicata = f->Q_DuplicataSemTitulo->SQL().Text();
    } else {
        // Reached when the romaneio has merchant orders or its "distribuir" is 'C'; either one is
        // enough.
        f->sql_impressao_duplicata = f->Q_Duplicata_Marchant->SQL().Text();
    }
}

} // namespace

void TF_eDoc::btnDocumentosClick(QObject*)
{
    // The remittance type decides the whole routine: PM and PA only register the boletos, SM goes
    // on to the papers, and any other value does nothing. This is settled before the controls are
    // locked, so the early returns have nothing to restore.
    QString remessa;
    retornaTipoRemessaPlugBoleto(remessa);
    if (remessa == QLatin1String("PM") || remessa == QLatin1String("PA")) {
        registrarBoletosPlugBoleto();
        return;
    }
    if (remessa != QLatin1String("SM"))
        return;

    const bool paraguai = codigoPais() == 5860;
    // The same choice of routine serves to lock and to unlock, so what one switches off the other
    // switches on again.
    auto controles = [this, paraguai](bool ligar) {
        if (paraguai)
            habilitaControlesImpressao(ligar, false);
        else
            habilitaBotoes(ligar, false);
    };
    controles(false);
    // Unlocks the controls on every way out, including Abort and exceptions. Being declared before
    // the dialogs' guards, it is destroyed after them, so the controls come back once the dialog
    // is gone.
    struct Religa {
        std::function<void(bool)> f;
        ~Religa() { f(true); }
    } religa{controles};

    // The MDF-e tab shares this path and takes its documents from the CT-e view's selection too.
    if (abaCTeAtiva() || abaMDFeAtiva()) {
        U_Rotinas_BD::LimpaClausulaIn(kListaCTe);
        try {
            TQuery* cte = visaoCTe->selecionarCTe();
            for (cte->First(); !cte->Eof(); cte->Next())
                U_Rotinas_BD::InsereClausulaIn(kListaCTe, Variant(cte->FieldByName(QStringLiteral("id_cte"))->AsFloat()));
        } catch (const std::exception&) {
            // A CT-e that cannot be listed leaves the dialog without it.
        }
        auto* dialogo = CreateForm<TF_eDocImpressaoDocumentos>(this, this);
        // Frees the dialog at the return below, thus after the incoming invoices are generated,
        // and also if either step throws.
        struct Solta {
            TF_eDocImpressaoDocumentos* d;
            ~Solta() { d->Free(); }
        } solta{dialogo};
        dialogo->ShowModal();
        geraNotaEntradaCartaFrete();
        return;
    }

    // Emptied first so that invoices of an earlier run do not join this batch;
    // Q_Documentos_Financeiros reads the list when it is opened below.
    U_Rotinas_BD::LimpaClausulaIn(kListaNotas);
    TQuery* selecao = selecionarNFe();
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        U_Rotinas_BD::InsereClausulaIn(kListaNotas, Variant(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat()));
    Q_Documentos_Financeiros->Close();
    Q_Documentos_Financeiros->Open();
    Q_Documentos_Financeiros->First();

    // Must follow the First() above and come before the loop below, which leaves the query past
    // its last row.
    escolheDuplicataPorRamo(this);

    // Both are emptied even if only one gets filled, so neither keeps invoices from before.
    U_Rotinas_BD::LimpaClausulaIn(kListaDuplicatas);
    U_Rotinas_BD::LimpaClausulaIn(kListaBoletos);
    bool duplicatas = false, boletos = false;
    double empresa = 0;
    // Sends each invoice to one list and notes which lists have something. With 102 as 'N' and 101
    // as 'S', 102 comes first and goes to list 9, 101 goes to list 8, and both flags are set.
    for (Q_Documentos_Financeiros->First(); !Q_Documentos_Financeiros->Eof(); Q_Documentos_Financeiros->Next()) {
        const Variant nota = Q_Documentos_Financeiros->FieldByName(QStringLiteral("sequencial_nota_saida"))->Value();
        const bool duplicata = Q_Documentos_Financeiros->FieldByName(QStringLiteral("duplicata"))->AsString() == QLatin1String("S");
        U_Rotinas_BD::InsereClausulaIn(duplicata ? kListaDuplicatas : kListaBoletos, nota);
        (duplicata ? duplicatas : boletos) = true;
        // The last row wins, which is the invoice with the lowest sequential number (101 in that
        // example).
        empresa = Q_Documentos_Financeiros->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
    }

    // Created without an owner, so the Free in Fecha is what destroys it.
    auto* dialogo = CreateForm<TF_eDocImpressaoBoleto>(nullptr);
    struct Fecha {
        TF_eDocImpressaoBoleto* d;
        ~Fecha()
        {
            // The lists are emptied only at the end of the block, as printing still reads them.
            // Each has its own try: one failure must not keep the others from being emptied, nor
            // leave the destructor, which would end the program.
            for (int lista : {kListaNotas, kListaDuplicatas, kListaBoletos}) {
                try {
                    U_Rotinas_BD::LimpaClausulaIn(lista);
                } catch (const std::exception&) {
                }
            }
            // Closes the dialog's queries while the dialog still exists; after Free they could not
            // be reached.
            framework::FechaConsultasForm(d);
            d->Free();
        }
    };
    {
        // The inner block bounds the dialog's life: lists, queries and form are released before
        // the stub list and the pallet voucher are previewed.
        Fecha fecha{dialogo};
        dialogo->Empresa = empresa;
        dialogo->EnviaBoletoApenasSeNaoExistir = 0;

        if (duplicatas) {
            Variant layout;
            U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("imprime_duplicata"), layout);
            // Trimmed and upper-cased for the comparisons, so " padrao " counts as PADRAO. An
            // empty setting matches no branch: no duplicate is printed and the routine goes on
            // without a message.
            const QString nome = layout.AsString().trimmed().toUpper();
            if (nome == QLatin1String("PADRAO")) {
                dialogo->visualizarDuplicatas();
                dialogo->Q_Duplicata->Close();
            } else if (nome == QLatin1String("EX_EDOC_IMPRESSAO_DUPLICATA_QUENLAR") || nome == QLatin1String("EX_EDOC_IMPRESSAO_DUPLICATA_TROVILA")
                       || nome == QLatin1String("EX_IMPRESSAO_DUPLICATA_QUENLAR")) {
                // This module exports none of the customers' duplicate routines.
                MessageDlg(QStringLiteral("Não foi possível executar a impressão da(s) duplicata(s)!"), mtError, {mbOK});
            } else if (!nome.isEmpty()) {
                // Unlike the known customer layouts above, which only show a message, an unknown
                // name aborts: boletos, voucher and the other papers are not produced. The name is
                // shown as it was configured, not in capitals.
                MessageDlg(QStringLiteral("Layout de Duplicata (") + layout.AsString().trimmed()
                               + QStringLiteral(") não homologado para o eDoc! Verifique os parametros de configuração do sistema."),
                           mtWarning, {mbOK});
                Abort();
            }
        }

        // Selected again and checked after the duplicates and before the boletos, so an exception
        // from the check comes when the duplicates have already been handled.
        selecao = selecionarNFe();
        visaoNFe->verificaSelecaoAutorizada(selecao);

        if (boletos) {
            if (semTitulosEmAberto())
                MessageDlg(QStringLiteral("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no programa de "
                                          "Títulos a Receber."),
                           mtWarning, {mbOK});
            else if (verificaHomologacaoBoletos())
                dialogo->GerenciarGeracaoBoleto(opVisualizar, true, false);
        }

        // The voucher is asked for the last selected invoice only, not for each. The cursor stays
        // on that row, and the pallet voucher's invoice is read from it further down.
        selecao->Last();
        QVoucher->ParamByName(QStringLiteral("ID_NOTAFISCAL"))->SetAsFloat(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
        previewDocumento(QVoucher, ppVoucher);
    }

    // A closed or empty selection gives 0 in place of a field read without a row.
    const double ultima = selecao->Active() && !selecao->IsEmpty() ? selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat() : 0;
    try {
        previewDocumento(Q_Relatorio, ppRelatorio);
    } catch (const std::exception&) {
        // The list of missing stubs never stops the papers of the billing.
    }
    try {
        Q_ValePallet->ParamByName(QStringLiteral("P_ID_NOTA_FISCAL"))->SetAsFloat(ultima);
        previewDocumento(Q_ValePallet, ValePallet);
    } catch (const std::exception&) {
        // Nor does the pallet voucher.
    }
}

} // namespace korvel::edoc
