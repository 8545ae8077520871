// The boletos of a sent batch: the authorised invoices' titles that take a boleto are generated,
// stored and e-mailed by the boleto dialog when the default account's remittance kind is "SM" (or
// none), or registered at the collection service for "PM" and "PA"; only accounts whose boleto
// settings are homologated get boletos here.
#include "edoc/U_eDoc.h"

#include "edoc/boleto_printing/U_EdocImpressaoBoleto.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// Decides after a send how the boletos are made, from the kind that retornaTipoRemessaPlugBoleto
// returns: through the dialog or by registration. On the dialog path gerarBoletosNotas puts the
// authorised invoices in key list 7, reopens Q_Documentos_Financeiros, collects the invoices that
// need a boleto in list 9 and starts the dialog if verificaHomologacaoBoletos agrees. That check
// reads list 7 with the number written into its SQL, so the list must be filled before it and
// kListaAutorizadasEnvio cannot change alone.
constexpr int kListaAutorizadasEnvio = 7, kListaBoletosEnvio = 9;

// The query has no parent; the returned pointer owns it.
std::unique_ptr<TQuery> consultaBoletos(const QString& sql)
{
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

} // namespace

void TF_eDoc::gerarBoletosAposEnvio(TQuery* query)
{
    // Reopened so that the choice below rests on the rows as they are now stored.
    query->Close();
    query->Open();
    QString tipo;
    retornaTipoRemessaPlugBoleto(tipo);
    if (tipo == QLatin1String("SM")) {
        query->First();
        // The first row decides for the batch: a filled linha_digitavel means a resend, a blank
        // one a first send. The empty test comes first, so no field is read without a row.
        const bool temLinha = !query->IsEmpty() && !query->FieldByName(QStringLiteral("linha_digitavel"))->AsString().trimmed().isEmpty();
        gerarBoletosNotas(query, temLinha ? opReenviar : opEnviar);
    } else if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA")) {
        registrarBoletosPlugBoleto();
    }
}

void TF_eDoc::gerarBoletosNotas(TQuery* query, TOperacaoBoleto operacao)
{
    TF_eDocImpressaoBoleto* dialogo = nullptr;
    // Holds a reference to the pointer because the dialog is created later; an early return finds
    // it null and frees nothing. The lists are emptied on every way out, and their errors are
    // caught because an exception leaving a destructor would end the program.
    struct Encerra {
        TF_eDocImpressaoBoleto*& d;
        ~Encerra()
        {
            try {
                U_Rotinas_BD::LimpaClausulaIn(kListaAutorizadasEnvio);
                U_Rotinas_BD::LimpaClausulaIn(kListaBoletosEnvio);
            } catch (const std::exception&) {
            }
            if (d)
                d->Free();
        }
    } encerra{dialogo};
    try {
        // Read first: reading it reopens the registration's titles, which refill key lists of their own.
        QString tipo;
        retornaTipoRemessaPlugBoleto(tipo);
        U_Rotinas_BD::LimpaClausulaIn(kListaAutorizadasEnvio);
        // Any situacao beginning with 'A' counts as authorised; other invoices stay out of the
        // list.
        for (query->First(); !query->Eof(); query->Next())
            if (query->FieldByName(QStringLiteral("situacao"))->AsString().startsWith(QLatin1Char('A')))
                U_Rotinas_BD::InsereClausulaIn(kListaAutorizadasEnvio, query->FieldByName(QStringLiteral("id_nota_fiscal"))->Value());
        Q_Documentos_Financeiros->Close();
        Q_Documentos_Financeiros->Open();
        U_Rotinas_BD::LimpaClausulaIn(kListaBoletosEnvio);
        bool boletos = false;
        // Titles whose duplicata is "S" take no boleto. If no others are left, the method ends
        // before a dialog is created.
        for (Q_Documentos_Financeiros->First(); !Q_Documentos_Financeiros->Eof(); Q_Documentos_Financeiros->Next())
            if (Q_Documentos_Financeiros->FieldByName(QStringLiteral("duplicata"))->AsString() != QLatin1String("S")) {
                U_Rotinas_BD::InsereClausulaIn(kListaBoletosEnvio, Q_Documentos_Financeiros->FieldByName(QStringLiteral("sequencial_nota_saida"))->Value());
                boletos = true;
            }
        if (tipo != QLatin1String("SM") || !boletos)
            return;
        dialogo = CreateForm<TF_eDocImpressaoBoleto>(nullptr);
        // The loop above left the dataset past its last row, so it goes back before the company is
        // read.
        Q_Documentos_Financeiros->First();
        dialogo->Empresa = Q_Documentos_Financeiros->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat();
        dialogo->EnviaBoletoApenasSeNaoExistir = 1;
        exibirLog(QString(), QColor(Qt::black));
        // Asked before anything is generated; a refusal returns from here and the guard frees the
        // dialog.
        if (!verificaHomologacaoBoletos())
            return;
        exibirLog(QStringLiteral("Iniciando geração e envio dos Boletos..."), QColor(Qt::black));
        if (dialogo->GerenciarGeracaoBoleto(operacao, true, false))
            exibirLog(QStringLiteral("Geração dos Boletos Concluída..."), QColor(Qt::darkGreen));
        else
            exibirLog(QStringLiteral("Falha no Envio dos Boletos!"), QColor(Qt::red));
    } catch (const EAbort&) {
        // The dialog has shown why it stopped; the log keeps that the boletos did not all go.
        exibirLog(QStringLiteral("Falha no Envio dos Boletos!"), QColor(Qt::red));
    } catch (const std::exception& e) {
        exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

// Answers for the whole batch: one refused account is enough for false, and so is a batch with no
// titles. A group with an authorisation code from the supplier passes without being checked.
bool TF_eDoc::verificaHomologacaoBoletos()
{
    // The account is the first one filled of the correspondent's, the title's own and the bank's:
    // with no correspondent, 12 on the title and 30 on the bank, it is 12. Grouping makes titles
    // with the same charge kind, account and code one check.
    auto q = consultaBoletos(QStringLiteral(
        "SELECT g.id_especie_cobranca, g.conta, g.supplier_codigo_autorizacao, cc.numero_conta || '-' || cc.digito conta_texto\n"
        "  FROM (SELECT t.id_especie_cobranca,\n"
        "               NVL(t.seq_conta_correspondente, NVL(t.sequencial_conta_corrente, b.sequencial_conta_corrente)) conta,\n"
        "               t.supplier_codigo_autorizacao\n"
        "          FROM KORVEL_FIN.titulo_receber t, KORVEL_FIN.relacionamento_titulo_receber r, KORVEL_MAT.nota_saida n, KORVEL_FIN.banco b\n"
        "         WHERE r.sequencial_titulo_receber = t.sequencial_titulo_receber\n"
        "           AND n.sequencial_nota_saida = r.sequencial_nota_saida\n"
        "           AND b.codigo_banco = t.codigo_banco\n"
        "           AND n.id_nota_fiscal IN (SELECT c.numero FROM KORVEL.CLAUSULA_IN c WHERE c.chave = 7)\n"
        "         GROUP BY t.id_especie_cobranca, NVL(t.seq_conta_correspondente, NVL(t.sequencial_conta_corrente, b.sequencial_conta_corrente)),\n"
        "                  t.supplier_codigo_autorizacao) g, KORVEL_FIN.conta_corrente cc\n"
        " WHERE cc.sequencial_conta_corrente (+) = g.conta\n"
        " ORDER BY g.conta, g.id_especie_cobranca"));
    q->Open();
    bool resultado = false;
    for (q->First(); !q->Eof(); q->Next()) {
        if (!q->FieldByName(QStringLiteral("supplier_codigo_autorizacao"))->AsString().trimmed().isEmpty()) {
            resultado = true;
            continue;
        }
        resultado = U_Rotinas_BD::VerificaHomologacaoBoleto(q->FieldByName(QStringLiteral("conta_texto"))->AsString(), true,
                                                            q->FieldByName(QStringLiteral("id_especie_cobranca"))->AsFloat(),
                                                            q->FieldByName(QStringLiteral("conta"))->AsFloat());
        // Stops at the first refusal, since a later row that passes would overwrite the result
        // with true.
        if (!resultado)
            break;
    }
    return resultado;
}

} // namespace korvel::edoc
