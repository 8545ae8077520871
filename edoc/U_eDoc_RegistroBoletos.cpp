// The boleto registration of the manager: the open collection titles of the romaneio view's
// invoices (or of the NF-e view's invoice) read with everything the registration service needs,
// an our-number drawn for each title that has none, the titles sent, then consulted and printed.
#include "edoc/U_eDoc.h"

#include "edoc/boletos/U_LinhaBoleto.h"
#include "edoc/boletos/U_RegistroBoletos.h"
#include "edoc/boletos/U_SelecaoBoleto.h"
#include "framework/core/U_Rotinas_BD.h"
#include "integrations/PlugBoleto.Client.h"
#include "platform/core/datetime.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"

#include <QDate>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// Numbers of the shared key lists the registration fills: 9 takes outgoing invoices, 10 titles, 12
// the titles to consult and 13 romaneios. The SQL texts below carry 12 and 13 as literals, and
// semTitulosEmAberto reads list 9 the same way, so a number changed here must change there too.
constexpr int kListaNotasRegistro = 9, kListaTitulosRegistro = 10, kListaConsultaRegistro = 12, kListaRomaneiosRegistro = 13;

// Creates a query with its text but leaves it closed, because its parameters and key lists are
// only filled by the BeforeOpen handler attached afterwards.
TQuery* consultaPlug(QObject* dono, const QString& nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

// Closing first makes BeforeOpen run again, so the key list or parameters follow what the form
// shows now.
void reabre(TQuery* q)
{
    q->Close();
    q->Open();
}

} // namespace

// Has to run before the other registration methods, which use these query pointers without
// checking them. The queries form a chain through their BeforeOpen handlers: the romaneio grid
// fills list 13 for the invoices, those invoices or the single invoice's titles fill list 9 or 10
// for the title query, and the titles that have a number fill list 12 for the consultation.
void TF_eDoc::montaConsultasPlugBoleto()
{
    // The titles of the selection of the boleto printing (order-linked), with what only the
    // registration sends.
    FSQLPlugBoleto = QStringLiteral(
                         "SELECT T.*, TRP.ID_INTEGRACAO_PLUGBOLETO, 'Brasil' SacadoEnderecoPais, "
                         "       NVL(CCP.TIPO_IMPRESSAO_PLUGBOLETO, 0) TIPO_IMPRESSAO_PLUGBOLETO "
                         "  FROM (") +
                     boletos::SqlBoletoLaser() +
                     QStringLiteral(
                         ") T JOIN KORVEL_FIN.TITULO_RECEBER TRP ON TRP.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
                         "  LEFT JOIN KORVEL_FIN.CONTA_CORRENTE CCP ON CCP.SEQUENCIAL_CONTA_CORRENTE = T.SEQ_CONTA_CORRENTE_DEFAULT");
    Q_ParametrosPlugBoleto = consultaPlug(this, QStringLiteral("Q_ParametrosPlugBoleto"), FSQLPlugBoleto);
    Q_ParametrosPlugBoleto->BeforeOpen = [this](TDataSet* d) { Visi(d); };
    // An invoice counts when it belongs to a listed romaneio or to the master of one, so a
    // romaneio that was invoiced through its master still finds its invoice.
    Q_NotasPlugBoleto = consultaPlug(this, QStringLiteral("Q_NotasPlugBoleto"), QStringLiteral(
        "SELECT N.ID_NOTA_FISCAL, N.SEQUENCIAL_NOTA_SAIDA FROM KORVEL_MAT.NOTA_SAIDA N "
        " WHERE N.SEQUENCIAL_ROMANEIO IN (SELECT CI.NUMERO FROM KORVEL.CLAUSULA_IN CI WHERE CI.CHAVE = 13) "
        "    OR N.SEQUENCIAL_ROMANEIO IN (SELECT R.SEQUENCIAL_ROMANEIO_MESTRE FROM KORVEL_VEN.ROMANEIO R "
        "                                  WHERE R.SEQUENCIAL_ROMANEIO IN (SELECT CI.NUMERO FROM KORVEL.CLAUSULA_IN CI WHERE CI.CHAVE = 13)) "
        " ORDER BY N.SEQUENCIAL_NOTA_SAIDA"));
    Q_NotasPlugBoleto->BeforeOpen = [this](TDataSet* d) { Q_NotasPlugBoletoBeforeOpen(d); };
    // DISTINCT gives a title once even when several relation rows tie it to the invoice.
    Q_NotaSaidaPlugBoleto = consultaPlug(this, QStringLiteral("Q_NotaSaidaPlugBoleto"), QStringLiteral(
        "SELECT DISTINCT R.SEQUENCIAL_TITULO_RECEBER FROM KORVEL_MAT.NOTA_SAIDA N "
        "  JOIN KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA "
        " WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL ORDER BY R.SEQUENCIAL_TITULO_RECEBER"));
    Q_NotaSaidaPlugBoleto->BeforeOpen = [this](TDataSet* d) { Q_NotaSaidaPlugBoletoBeforeOpen(d); };
    Q_SolicitaPlugBoleto = consultaPlug(this, QStringLiteral("Q_SolicitaPlugBoleto"), QStringLiteral(
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.VALOR, T.ID_INTEGRACAO_PLUGBOLETO FROM KORVEL_FIN.TITULO_RECEBER T "
        " WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT CI.NUMERO FROM KORVEL.CLAUSULA_IN CI WHERE CI.CHAVE = 12) "
        " ORDER BY T.SEQUENCIAL_TITULO_RECEBER"));
    Q_SolicitaPlugBoleto->BeforeOpen = [this](TDataSet* d) { Q_SolicitaPlugBoletoBeforeOpen(d); };
    // The account's own note wins when its flag is 1; with the flag at any other value, or with no
    // account found, the bank's note is used. The account is joined by a parameter on the outer
    // side, so a null account still returns the bank's row.
    Q_Obs_Bancos = consultaPlug(this, QStringLiteral("Q_Obs_Bancos"), QStringLiteral(
        "SELECT CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN C.OBSERVACAO_BOLETO ELSE B.OBSERVACAO_BOLETO END OBSERVACAO_BOLETO "
        "  FROM KORVEL_FIN.BANCO B LEFT JOIN KORVEL_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE "
        " WHERE B.CODIGO_BANCO = :BANCO"));
    Q_Obs_Bancos->BeforeOpen = [this](TDataSet* d) { Q_Obs_BancosBeforeOpen(d); };
}

// List 13 is cleared before the check on Q_Romaneio, so with that grid closed the query finds no
// invoice instead of those of an earlier run.
void TF_eDoc::Q_NotasPlugBoletoBeforeOpen(TDataSet*)
{
    U_Rotinas_BD::LimpaClausulaIn(kListaRomaneiosRegistro);
    if (!Q_Romaneio->Active())
        return;
    for (Q_Romaneio->First(); !Q_Romaneio->Eof(); Q_Romaneio->Next())
        U_Rotinas_BD::InsereClausulaIn(kListaRomaneiosRegistro, Q_Romaneio->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->Value());
    Q_Romaneio->First();
}

// Without a current invoice the parameter is null, which equals nothing in SQL, so the query opens
// empty.
void TF_eDoc::Q_NotaSaidaPlugBoletoBeforeOpen(TDataSet*)
{
    const Variant id = Q_NFe->Active() && !Q_NFe->IsEmpty() ? Q_NFe->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value() : Variant();
    Q_NotaSaidaPlugBoleto->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id);
}

// Prepares the title query for the visible page. It copies the keys from Q_NotasPlugBoleto or
// Q_NotaSaidaPlugBoleto, so that query must be reopened first; if it is closed, the list stays
// empty.
void TF_eDoc::Visi(TDataSet*)
{
    TQuery* q = Q_ParametrosPlugBoleto;
    // From the design text each time, so a reopening appends its ORDER BY only once.
    q->SQL().SetText(FSQLPlugBoleto);
    const QStringList blocos{QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")};
    // The romaneio page goes with list 9 and CRITERIO-01, the NF-e page with list 10 and
    // CRITERIO-00. Both blocks are switched off before one is switched on, so exactly one
    // criterion is selected whatever state the base text has.
    if (TabSheetRomaneio->TabVisible()) {
        U_Rotinas_BD::LimpaClausulaIn(kListaNotasRegistro);
        if (Q_NotasPlugBoleto->Active())
            for (Q_NotasPlugBoleto->First(); !Q_NotasPlugBoleto->Eof(); Q_NotasPlugBoleto->Next())
                U_Rotinas_BD::InsereClausulaIn(kListaNotasRegistro, Q_NotasPlugBoleto->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
        U_Rotinas_BD::AtivaTrechoSQL(*q, blocos, false);
        U_Rotinas_BD::AtivaTrechoSQL(*q, {QStringLiteral("CRITERIO-01")}, true);
    } else if (TabSheetNFe->TabVisible()) {
        U_Rotinas_BD::LimpaClausulaIn(kListaTitulosRegistro);
        if (Q_NotaSaidaPlugBoleto->Active())
            for (Q_NotaSaidaPlugBoleto->First(); !Q_NotaSaidaPlugBoleto->Eof(); Q_NotaSaidaPlugBoleto->Next())
                U_Rotinas_BD::InsereClausulaIn(kListaTitulosRegistro,
                                               Q_NotaSaidaPlugBoleto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value());
        U_Rotinas_BD::AtivaTrechoSQL(*q, blocos, false);
        U_Rotinas_BD::AtivaTrechoSQL(*q, {QStringLiteral("CRITERIO-00")}, true);
    }
    // The order goes on last, after the blocks are settled, and uses the alias of the outer
    // select. It also decides which title comes first, and retornaTipoRemessaPlugBoleto takes the
    // account from that one.
    q->SQL().SetText(q->SQL().Text() + QStringLiteral(" ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER "));
    q->ParamByName(QStringLiteral("OPCAO_VALOR"))->SetValue(0.0);
    q->ParamByName(QStringLiteral("DATA_BASE"))->SetValue(Variant::FromDate(ToDateTime(QDate::currentDate())));
}

// Binds the bank and account of the title the cursor stands on at the moment of opening, so the
// note has to be reopened after moving to a title of another bank or account.
void TF_eDoc::Q_Obs_BancosBeforeOpen(TDataSet*)
{
    const bool temTitulo = Q_ParametrosPlugBoleto->Active() && !Q_ParametrosPlugBoleto->IsEmpty();
    Q_Obs_Bancos->ParamByName(QStringLiteral("BANCO"))
        ->SetValue(temTitulo ? Q_ParametrosPlugBoleto->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value() : Variant());
    Q_Obs_Bancos->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
        ->SetValue(temTitulo ? Q_ParametrosPlugBoleto->FieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"))->Value() : Variant());
}

// Walks the title query that is already open, so fecharConsultasPlugBoleto must not run before the
// consultation: with that query closed, list 12 stays empty and nothing is consulted or printed.
void TF_eDoc::Q_SolicitaPlugBoletoBeforeOpen(TDataSet*)
{
    U_Rotinas_BD::LimpaClausulaIn(kListaConsultaRegistro);
    TQuery* t = Q_ParametrosPlugBoleto;
    if (!t->Active())
        return;
    // Only what was sent: a title still without its number never reached the service.
    for (t->First(); !t->Eof(); t->Next())
        if (!boletos::NossoNumeroAusente(t->FieldByName(QStringLiteral("NUMERO_TITULO_BANCO"))->Value()))
            U_Rotinas_BD::InsereClausulaIn(kListaConsultaRegistro, t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value());
    t->First();
}

// Tests the pages in the same order as Visi, the romaneio page first. The two must agree, or Visi
// would read keys from a query that was not refreshed.
void TF_eDoc::reabrirNotasPlugBoleto()
{
    if (TabSheetRomaneio->TabVisible())
        reabre(Q_NotasPlugBoleto);
    else if (TabSheetNFe->TabVisible())
        reabre(Q_NotaSaidaPlugBoleto);
}

// Puts the base text back; the criterion, the order and the parameters are added by Visi while the
// query opens.
void TF_eDoc::reabrirParametrosPlugBoleto()
{
    Q_ParametrosPlugBoleto->Close();
    Q_ParametrosPlugBoleto->SQL().SetText(FSQLPlugBoleto);
    Q_ParametrosPlugBoleto->Open();
}

// The type comes from the account of the first title only, or is SM when there is no title. The
// call leaves the queries open and the key lists filled.
void TF_eDoc::retornaTipoRemessaPlugBoleto(QString& tipo)
{
    reabrirNotasPlugBoleto();
    reabrirParametrosPlugBoleto();
    tipo = Q_ParametrosPlugBoleto->IsEmpty()
               ? QStringLiteral("SM")
               : boletos::RetornaTipoRemessaPlugBoleto(Q_ParametrosPlugBoleto->FieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"))->Value());
}

bool TF_eDoc::gerarNossoNumeroTitulo(const Variant& titulo, QString& erro)
{
    return boletos::gerarNossoNumeroTitulo(titulo, erro);
}

// The order matters: source keys, then titles, then registration, then consultation. The last step
// still reads the open title query and fills list 12, so lists and queries are released only after
// it.
void TF_eDoc::registrarBoletosPlugBoleto()
{
    reabrirNotasPlugBoleto();
    reabrirParametrosPlugBoleto();
    // Every title without its number gets one first; one that cannot is reported and left out.
    boletos::RegistraBoletosPlugBoleto(*Q_ParametrosPlugBoleto, *Q_Obs_Bancos, RichProgresso);
    consultarImprimirBoletosPlugBoleto();
    for (int lista : {kListaNotasRegistro, kListaTitulosRegistro, kListaConsultaRegistro, kListaRomaneiosRegistro})
        U_Rotinas_BD::LimpaClausulaIn(lista);
    fecharConsultasPlugBoleto();
}

// Consultation and printing receive the same query, so both work on the titles of list 12. With no
// numbered title the service is not called at all.
void TF_eDoc::consultarImprimirBoletosPlugBoleto()
{
    reabre(Q_SolicitaPlugBoleto);
    if (Q_SolicitaPlugBoleto->IsEmpty())
        return;
    PlugBoleto::ConsultaBoletosPlugBoleto(*Q_SolicitaPlugBoleto, QStringLiteral("GESTAO_VENDAS"), QStringLiteral("E-DOC"), QString());
    PlugBoleto::ImprimeBoletosPlugBoleto(*Q_SolicitaPlugBoleto, QStringLiteral("Print"));
}

void TF_eDoc::fecharConsultasPlugBoleto()
{
    for (TQuery* q : {Q_SolicitaPlugBoleto, Q_ParametrosPlugBoleto, Q_NotasPlugBoleto, Q_NotaSaidaPlugBoleto, Q_Obs_Bancos})
        q->Close();
}

} // namespace korvel::edoc
