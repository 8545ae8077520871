// The sales side's services around the billing of outgoing invoices: the customers' credit service
// (Supplier Pay, procedures of the database side), the billing date the main screen works with,
// the purchased units whose retained ICMS-ST an undone invoice gives back, and the web hook that
// announces a romaneio whose billing was undone.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "integrations/Webhooks.API.Reclassificacao.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDate>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

using U_Rotinas_BD::NovaConsulta;


// One procedure of the credit service's package for one invoice.
void executaSupplierPay(const char* procedimento, double id_nota_fiscal)
{
    // The procedure name is put into the text because PL/SQL cannot bind an identifier; it comes
    // from literals in this unit, and the invoice id is bound as a parameter. Errors raised by the
    // procedure reach the callers as exceptions, and each caller decides whether they stop its
    // run.
    auto q = NovaConsulta(QStringLiteral("BEGIN\n  KORVEL_VEN.pkg_supplier_pay.%1(:p_id_nota_fiscal);\nEND;").arg(QLatin1String(procedimento)));
    q->ParamByName(QStringLiteral("p_id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
    q->ExecSQL();
}

// Only the first ten characters are read, so "05/03/2024 14:30:00" gives 5 March 2024. Empty or
// malformed text gives an invalid date, which callers must test with isValid.
QDate lerData(const QString& texto) { return QDate::fromString(texto.trimmed().left(10), QStringLiteral("dd/MM/yyyy")); }

// Does not return, so validarDataFaturamento can list its rules one after another without leaving
// after each refusal.
[[noreturn]] void recusaData(const QString& texto)
{
    MessageDlg(texto, mtError, {mbOK});
    Abort();
}

} // namespace

// Asks the credit service to confirm each customer's pre-authorisation again. Unlike the billing
// and the bank slips below, the first failure ends the whole run: the remaining invoices are not
// tried and the caller receives the exception.
void TF_eDoc::revalidarPreAutorizacoesSupplierPay()
{
    // Three flows share this query and differ in the filter, so each closes it, sets
    // filtrarAutorizada and opens it again; otherwise it would walk the rows of the previous flow.
    // This flow passes 0, the other two pass 1.
    Q_SupplierPayClientes->Close();
    Q_SupplierPayClientes->ParamByName(QStringLiteral("filtrarAutorizada"))->SetAsInteger(0);
    Q_SupplierPayClientes->Open();
    for (Q_SupplierPayClientes->First(); !Q_SupplierPayClientes->Eof(); Q_SupplierPayClientes->Next()) {
        const QString documento = Q_SupplierPayClientes->FieldByName(QStringLiteral("documento"))->AsString();
        exibirLog(QStringLiteral("Supplier Pay - Validando Pré-Autorizações...") + documento, QColor(Qt::black));
        try {
            executaSupplierPay("revalidarpreautorizacao", Q_SupplierPayClientes->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
        } catch (const EAbort&) {
            // A silent abort goes on unchanged. Wrapped like the errors below it would become an
            // ordinary exception and lose its silence.
            throw;
        } catch (const std::exception& e) {
            throw Exception(mensagemUsuario(e));
        }
        exibirLog(QString(), QColor(Qt::darkGreen));
        exibirLog(QStringLiteral("Supplier Pay - Pré-Autorizações - Ok"), QColor(Qt::darkGreen));
    }
}

// Each invoice stands alone: a failure is logged in red and the loop goes on to the next one, so
// the caller gets no exception from a refused billing and must not read a normal return as success
// for all.
void TF_eDoc::enviarFaturamentoSupplierPay()
{
    Q_SupplierPayClientes->Close();
    Q_SupplierPayClientes->ParamByName(QStringLiteral("filtrarAutorizada"))->SetAsInteger(1);
    Q_SupplierPayClientes->Open();
    for (Q_SupplierPayClientes->First(); !Q_SupplierPayClientes->Eof(); Q_SupplierPayClientes->Next()) {
        const double id = Q_SupplierPayClientes->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat();
        exibirLog(QStringLiteral("Supplier Pay - Enviando Faturamento ...") + Q_SupplierPayClientes->FieldByName(QStringLiteral("documento"))->AsString(),
                  QColor(Qt::black));
        try {
            executaSupplierPay("enviarfaturamento", id);
            exibirLog(QStringLiteral("Supplier Pay - Faturamento OK"), QColor(Qt::darkGreen));
        } catch (const std::exception& e) {
            // Not billed at the credit service: the invoice waits in processing for the resolve.
            const QString texto = mensagemUsuario(e);
            visaoNFe->setarSituacaoNFeProcessamento(int(id));
            exibirLog(texto, QColor(Qt::red));
        }
    }
}

// A failure here is only logged. The invoice keeps its state, unlike in the billing step, and the
// next one is still tried.
void TF_eDoc::solicitarBoletosSupplierPay()
{
    Q_SupplierPayClientes->Close();
    Q_SupplierPayClientes->ParamByName(QStringLiteral("filtrarAutorizada"))->SetAsInteger(1);
    Q_SupplierPayClientes->Open();
    for (Q_SupplierPayClientes->First(); !Q_SupplierPayClientes->Eof(); Q_SupplierPayClientes->Next()) {
        exibirLog(QStringLiteral("Supplier Pay - Solicitando Boletos ...") + Q_SupplierPayClientes->FieldByName(QStringLiteral("documento"))->AsString(),
                  QColor(Qt::black));
        try {
            executaSupplierPay("solicitarboletos", Q_SupplierPayClientes->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
            exibirLog(QStringLiteral("Supplier Pay - Boletos Ok"), QColor(Qt::darkGreen));
        } catch (const std::exception& e) {
            exibirLog(mensagemUsuario(e), QColor(Qt::red));
        }
    }
}

// Does nothing for an invoice that Q_SupplierNotaCancelamento does not return. For the others it
// either ends with the cancellation committed or throws, so a caller that goes on after it knows
// the credit service did not refuse.
void TF_eDoc::cancelarFaturamentoSupplierPay(double id_nota_fiscal)
{
    Q_SupplierNotaCancelamento->Close();
    Q_SupplierNotaCancelamento->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
    Q_SupplierNotaCancelamento->Open();
    if (Q_SupplierNotaCancelamento->IsEmpty())
        return;
    exibirLog(QStringLiteral("Supplier Pay - Solicitando Cancelamento ..."), QColor(Qt::black));
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // A transaction is started here only if the database was found and none is open. The flag also
    // decides who may roll back after a failure.
    const bool propria = db && !db->InTransaction();
    try {
        if (propria)
            db->StartTransaction();
        executaSupplierPay("cancelarfaturamento", id_nota_fiscal);
        // What the credit service confirmed is kept whatever the caller does next.
        if (db && db->InTransaction())
            db->Commit();
    } catch (const std::exception& e) {
        const QString texto = mensagemUsuario(e);
        // Only a transaction started here is rolled back; one that belongs to the caller is left
        // for the caller to settle.
        if (propria && db->InTransaction())
            db->Rollback();
        // Comes after the rollback, which would otherwise undo the change of state along with the
        // failed cancellation.
        visaoNFe->setarSituacaoNFeProcessamento(int(id_nota_fiscal));
        // Thrown on, unlike in the billing step, so that the caller does not continue cancelling
        // an invoice that is still billed at the credit service.
        throw Exception(texto);
    }
    exibirLog(QStringLiteral("Supplier Pay - Cancelamento Ok"), QColor(Qt::darkGreen));
}

// Passes only when the billing date is open for the company and the exit date is the same day. The
// state of the billing date is checked first, so a closed date is reported before any mismatch.
// Each refusal shows its message and aborts; a normal return means the invoice may go on.
void TF_eDoc::validarDataFaturamento(QObject*, const QString& dataFaturamento, const QString& dataSaida, double empresa)
{
    const QDate faturamento = lerData(dataFaturamento);
    const QDate saida = lerData(dataSaida);
    auto q = NovaConsulta(QStringLiteral("SELECT SITUACAO FROM KORVEL_FIS.CONTROLE_DATA_FATURAMENTO\n"
                                         " WHERE DATA_FATURAMENTO = :DATA_FATURAMENTO AND CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    if (faturamento.isValid())
        q->ParamByName(QStringLiteral("DATA_FATURAMENTO"))->SetAsDate(ToDateTime(faturamento));
    else
        q->ParamByName(QStringLiteral("DATA_FATURAMENTO"))->SetAsString(QString());
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(empresa);
    q->Open();
    // A date with no control row and one with an empty state both become an empty text here, and
    // both are refused as not opened.
    const QString situacao = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("SITUACAO"))->AsString().trimmed();
    if (situacao.isEmpty() || situacao == QLatin1String("P"))
        recusaData(QStringLiteral("Operação não permitida! A Data de Faturamento escolhida não foi aberta! "));
    if (situacao == QLatin1String("F"))
        recusaData(QStringLiteral("Operação não permitida! A Data de Faturamento escolhida está Fechada! "));
    // An exit date that cannot be read belongs to no billing date.
    if (!saida.isValid() || saida < faturamento)
        recusaData(QStringLiteral("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela "
                                  "principal! (Data Saída Nota: ")
                   + dataSaida + QStringLiteral(" Data de Faturamento: ") + dataFaturamento + QStringLiteral(")"));
    // An earlier or unreadable exit date has already been refused, so only equal dates get past
    // this line. With a billing date of 10/05/2024, an exit on 09/05 fails the test above, one on
    // 11/05 fails here, and one on 10/05 passes.
    if (saida > faturamento)
        recusaData(QStringLiteral("A Data Movimento ") + dataSaida + QStringLiteral(" maior que a Data do Faturamento ") + dataFaturamento);
}

// For each purchased item the outgoing invoice used, works out what the other outgoing invoices
// leave of the purchase and writes it as available on one of their rows. It reads the invoice's
// own control rows, so it has to run before excluirControleICMSSTRetido deletes them; afterwards
// it would find nothing to give back.
void TF_eDoc::controleICMSSTRetido(const QString& sequencial_nota_saida)
{
    const double nota = sequencial_nota_saida.trimmed().toDouble();
    auto itens = NovaConsulta(QStringLiteral(
        "SELECT c.ID_CONTROLE_ICMSST_RETIDO, c.SEQUENCIAL_NOTA_ENTRADA, c.CODIGO_MATERIAL\n"
        "  FROM KORVEL_VEN.CONTROLE_ICMSST_RETIDO c, KORVEL_MAT.ITEM_ENTRADA i\n"
        " WHERE c.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA\n"
        "   AND i.SEQUENCIAL_NOTA_ENTRADA (+) = c.SEQUENCIAL_NOTA_ENTRADA\n"
        "   AND i.CODIGO_MATERIAL (+) = c.CODIGO_MATERIAL\n"
        " ORDER BY c.ID_CONTROLE_ICMSST_RETIDO"));
    itens->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetAsFloat(nota);
    itens->Open();
    // The first row decides for the whole invoice: if it names no entry invoice, there is no
    // purchase to return units to.
    if (itens->IsEmpty() || itens->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->IsNull())
        return;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // What the other outgoing invoices leave of the purchased quantity.
        auto saldo = NovaConsulta(QStringLiteral(
            "SELECT c.ID_CONTROLE_ICMSST_RETIDO,\n"
            "       i.QUANTIDADE - SUM(NVL(c.UNIDADES_UTILIZADAS, 0)) OVER () QUANTIDADE\n"
            "  FROM KORVEL_VEN.CONTROLE_ICMSST_RETIDO c, KORVEL_MAT.ITEM_ENTRADA i\n"
            " WHERE c.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
            "   AND c.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
            "   AND c.SEQUENCIAL_NOTA_SAIDA <> :SEQUENCIAL_NOTA_SAIDA\n"
            "   AND i.SEQUENCIAL_NOTA_ENTRADA = c.SEQUENCIAL_NOTA_ENTRADA\n"
            "   AND i.CODIGO_MATERIAL = c.CODIGO_MATERIAL\n"
            " ORDER BY c.ID_CONTROLE_ICMSST_RETIDO"));
        saldo->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(itens->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsFloat());
        saldo->ParamByName(QStringLiteral("CODIGO_MATERIAL"))->SetAsFloat(itens->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->AsFloat());
        saldo->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetAsFloat(nota);
        saldo->Open();
        // No other outgoing invoice draws on this purchased item, or the item itself is gone from
        // the entry invoice, so there is no row to carry the balance.
        if (saldo->IsEmpty())
            continue;
        saldo->First();
        // The sum runs over the whole result, so every row shows the same balance and the first
        // one is enough. With 100 units purchased and other invoices using 30 and 20, each row
        // reads 50, and the row with the lowest id receives it.
        const double quantidade = saldo->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
        // With nothing left of the purchase, the available units on the other rows stay as they
        // are.
        if (quantidade <= 0)
            continue;
        // No commit here: the undo of the billing commits it with everything else or nothing.
        auto grava = NovaConsulta(QStringLiteral("BEGIN\n"
                                                 "  UPDATE KORVEL_VEN.CONTROLE_ICMSST_RETIDO SET UNIDADES_DISPONIVEIS = :QUANTIDADE\n"
                                                 "   WHERE ID_CONTROLE_ICMSST_RETIDO = :ID_CONTROLE_ICMSST_RETIDO;\n"
                                                 "END;"));
        grava->ParamByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(quantidade);
        grava->ParamByName(QStringLiteral("ID_CONTROLE_ICMSST_RETIDO"))->SetAsFloat(saldo->FieldByName(QStringLiteral("ID_CONTROLE_ICMSST_RETIDO"))->AsFloat());
        grava->ExecSQL();
    }
}

// Removes all the control rows of the outgoing invoice, whatever the item. Like the update above
// it issues no commit, so the two stand or fall with the caller's transaction.
void TF_eDoc::excluirControleICMSSTRetido(double sequencial_nota_saida)
{
    auto q = NovaConsulta(QStringLiteral("BEGIN\n"
                                         "  DELETE FROM KORVEL_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA;\n"
                                         "END;"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetAsFloat(sequencial_nota_saida);
    q->ExecSQL();
}

// One matching item is enough. The joins are all inner, so an item counts only if it has a source
// account entry, a product whose material has an item type, and at least one lot with a known
// product.
bool TF_eDoc::existeReclassificacaoRomaneio(double sequencial_romaneio)
{
    auto q = NovaConsulta(QStringLiteral(
        "SELECT 1 FROM KORVEL.DUAL\n"
        " WHERE EXISTS (SELECT 1\n"
        "                 FROM KORVEL_VEN.PEDIDO p\n"
        "                 JOIN KORVEL_VEN.ITEM_PEDIDO ip ON ip.SEQUENCIAL_PEDIDO = p.SEQUENCIAL_PEDIDO\n"
        "                 JOIN KORVEL_VEN.CONTA_CORRENTE_PRODUTO cc ON cc.SEQUENCIAL_CONTA_CORRENTE = ip.SEQ_CONTA_CORRENTE_ENTRADA\n"
        "                 JOIN KORVEL_VEN.PRODUTO pr ON pr.CODIGO_PRODUTO = cc.CODIGO_PRODUTO\n"
        "                 JOIN KORVEL_MAT.MATERIAL m ON m.CODIGO_MATERIAL = pr.CODIGO_MATERIAL\n"
        "                 JOIN KORVEL_FIS.TIPO_ITEM_EFD t ON t.ID_TIPO_ITEM_EFD = m.ID_TIPO_ITEM_EFD\n"
        "                 JOIN KORVEL_VEN.ITEM_PEDIDO_LOTE l ON l.SEQUENCIAL_ITEM_PEDIDO = ip.SEQUENCIAL_ITEM_PEDIDO\n"
        "                 JOIN KORVEL_VEN.PRODUTO pl ON pl.CODIGO_PRODUTO = l.CODIGO_PRODUTO\n"
        "                WHERE p.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)"));
    q->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(sequencial_romaneio);
    q->Open();
    return !q->IsEmpty();
}

bool TF_eDoc::webHookReclassificacaoAtivo(const QString& sequencial_romaneio)
{
    bool ok = false;
    const double romaneio = sequencial_romaneio.trimmed().toDouble(&ok);
    // The tests run from cheapest to dearest: empty, non-numeric or zero text answers false
    // without touching the database, and the integration setting is looked up only for a romaneio
    // that has a reclassification.
    return ok && romaneio != 0 && existeReclassificacaoRomaneio(romaneio)
           && U_Rotinas_BD::IntegracaoApiAtiva(QString::fromLatin1(Webhooks::API::Reclassificacao::kApiWebhooks),
                                               QString::fromLatin1(Webhooks::API::Reclassificacao::kRecursoReclassificacao));
}

// Returns quietly when there is nothing to announce. Otherwise anything but a confirmed delivery
// ends in an exception, so the caller decides whether a failed notice stops its own work.
void TF_eDoc::enviarReclassificacaoWebHook(const QString& sequencial_romaneio, const QString& operacao)
{
    try {
        if (!webHookReclassificacaoAtivo(sequencial_romaneio))
            return;
        Webhooks::API::Reclassificacao::TReclassificacao webhook(this);
        const QString resultado =
            webhook.Post_Reclassificacao(sequencial_romaneio.trimmed(), operacao, QStringLiteral("FAT"), QStringLiteral("N"));
        // An answer other than "OK" is thrown inside the try on purpose: the handler below gives
        // it the same heading as a communication error, with the answer as the detail.
        if (resultado != QLatin1String("OK"))
            throw Exception(resultado);
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Erro ao comunicar com o WebHooks ") + QLatin1Char('\r') + ExceptionMessage(e));
    }
}

void TF_eDoc::solicitarCancelamentoSupplierPay(double id_nota_fiscal) { cancelarFaturamentoSupplierPay(id_nota_fiscal); }

} // namespace korvel::edoc
