// The tax lines of an invoice: the lines generated from its items, the value-only lines the
// clerk types by hand and the other and withheld taxes.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <cmath>
#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_detalhe_novo_tributacao_local {

// Like the helper of the same name for the totals, but it takes the whole statement as one
// QString. The query comes back closed, with its parameters still to be set.
std::unique_ptr<TQuery> sql(const QString& texto)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(texto);
    return q;
}

Variant campo(TDataSet* ds, const char* nome) { return ds->FieldByName(QString::fromLatin1(nome))->Value(); }

// Lets null amounts and codes go into arithmetic and comparisons as 0.
double numero(const Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }

// Cents as a whole number, half to even, so that amounts compare as they are stored.
qint64 centavos(double v) { return qint64(std::nearbyint(v * 100.0)); }

// A refusal of a check: a dialog for the clerk, then a silent abort.
[[noreturn]] void recusa(const QString& texto, TMsgDlgType tipo = mtWarning)
{
    MessageDlg(texto, tipo, {mbOK});
    // Abort has to throw: the function is marked noreturn, and the checks that call it go on as if
    // the refused case could not reach them.
    Abort();
}

} // namespace nota_entrada_detalhe_novo_tributacao_local
} // namespace

// Replaces the automatic tax lines of one invoice as a single unit. The deletion and the
// generation share a transaction, so a failing generation brings the deleted lines back and the
// error goes on to the caller.
void TF_Nota_Entrada_Detalhe_Novo::GeraTributacaoAutomatica(const Variant& nota)
{
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    if (!db)
        throw Exception(QStringLiteral("Conexão Data_Base não encontrada."));
    db->StartTransaction();
    try {
        // Only lines with origin A, or with no origin, are deleted. Lines entered by hand carry M,
        // set in the AfterInsert handlers, and survive.
        auto apaga = nota_entrada_detalhe_novo_tributacao_local::sql(QStringLiteral("delete /*PRG# 4488*/ KORVEL_MAT.tributacao_entrada where SEQUENCIAL_NOTA_ENTRADA = "
                                        ":SEQUENCIAL_NOTA_ENTRADA  and nvl(origem,'A') = 'A' "));
        apaga->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(nota);
        apaga->ExecSQL();
        // The block commits itself only when the generation succeeds.
        auto gera = nota_entrada_detalhe_novo_tributacao_local::sql(QStringLiteral("BEGIN KORVEL_MAT.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota); COMMIT; END;"));
        gera->ParamByName(QStringLiteral("sequencial_nota"))->SetValue(nota);
        gera->ExecSQL();
        // The block above contains its own COMMIT, so Commit is called only if the connection
        // still reports an open transaction. The rollback below makes the same test.
        if (db->InTransaction())
            db->Commit();
    } catch (...) {
        if (db->InTransaction())
            db->Rollback();
        throw;
    }
}

// During an XML import the invoice number comes from the import's own sequence, otherwise from the
// header record. The grids are reloaded only after the generation has succeeded, because an
// exception skips that call.
void TF_Nota_Entrada_Detalhe_Novo::b_gera_tributacaoClick(QObject*)
{
    const Variant nota = vNotaImportacaoXML ? Variant(SequenceNotaEntradaImportacao) : nota_entrada_detalhe_novo_tributacao_local::campo(MainTable, "SEQUENCIAL_NOTA_ENTRADA");
    GeraTributacaoAutomatica(nota);
    AtualizaGradesTributacao();
}

// Gives a new tax line its key, its invoice and zeros in the amount and rate fields, before the
// user types anything. The key is taken from the sequence at insertion, so the line is identified
// even while it is unsaved.
void TF_Nota_Entrada_Detalhe_Novo::Q_Grid_TributacaoAfterInsert()
{
    TQuery* q = Q_Grid_Tributacao;
    q->FieldByName(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"))
        ->SetValue(Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_TRIBUTACAO_ENTRADA"))));
    q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(nota_entrada_detalhe_novo_tributacao_local::campo(MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    for (const char* c : {"IMPOSTO_CREDITADO", "ALIQUOTA", "BASE_CALCULO", "REDUCAO_BASE_ICMS", "IMPOSTO_CALCULADO"})
        q->FieldByName(QString::fromLatin1(c))->SetValue(Variant(0));
    // Origin M marks the line as entered by hand, which keeps it out of the deletion in
    // GeraTributacaoAutomatica.
    q->FieldByName(QStringLiteral("ORIGEM"))->SetValue(Variant(QStringLiteral("M")));
}

// Completes the line from the screen just before it is stored: the CFOP comes from the combo and
// its description from the label that Edit1Exit and view_TributacaoCellClick fill. The combo must
// therefore show the CFOP meant for this line at the moment of the post.
void TF_Nota_Entrada_Detalhe_Novo::Q_Grid_TributacaoBeforePost()
{
    TQuery* q = Q_Grid_Tributacao;
    q->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->SetValue(Variant(Edit1->Text().trimmed()));
    q->FieldByName(QStringLiteral("DESCRICAO_NATUREZA_OPERACAO"))->SetValue(Variant(Label32->Caption()));
    static const char* const tributacoes[] = {"Tributado", "Isentas", "Outras", "Diferença"};
    const qint64 tipo = q->FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->AsInteger();
    // The codes count from 1 and the array from 0, so code 1 gives Tributado and code 4 gives
    // Diferença. A code outside 1 to 4 leaves the text as it was instead of reading past the
    // array.
    if (tipo >= 1 && tipo <= 4)
        q->FieldByName(QStringLiteral("TRIBUTACAO"))->SetValue(Variant(QString::fromUtf8(tributacoes[tipo - 1])));
    // The standard note is filled in only on a new line whose note is null. Text typed by the user
    // stays, and a note emptied later, while editing, is not filled again.
    if (q->FieldByName(QStringLiteral("OBSERVACOES"))->IsNull() && q->State() == dsInsert)
        q->FieldByName(QStringLiteral("OBSERVACOES"))
            ->SetValue(Observacao_Imposto(nota_entrada_detalhe_novo_tributacao_local::numero(nota_entrada_detalhe_novo_tributacao_local::campo(MainTable, "CODIGO_EMPRESA")), double(tipo),
                                          nota_entrada_detalhe_novo_tributacao_local::numero(q->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->Value()),
                                          Edit1->Text().trimmed().toDouble()));
}

// Looks up the standard note for a combination of operation, tax and taxation type. A row with no
// company matches every company, because NVL puts the requested one in its place. Without a match
// the result is an empty string, not null.
Variant TF_Nota_Entrada_Detalhe_Novo::Observacao_Imposto(double empresa, double tipoTributacao, double tipoImposto, double cfop)
{
    auto q = nota_entrada_detalhe_novo_tributacao_local::sql(QStringLiteral(
        "SELECT /*PRG #1754*/ OBSERVACAO FROM KORVEL_MAT.OBSERVACAO_IMPOSTO WHERE SEQUENCIAL_NATUREZA_OPERACAO = "
        ":SEQUENCIAL_NATUREZA_OPERACAO AND CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO AND CODIGO_TIPO_TRIBUTACAO = "
        ":CODIGO_TIPO_TRIBUTACAO AND NVL(CODIGO_EMPRESA,:CODIGO_EMPRESA) = :CODIGO_EMPRESA"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_NATUREZA_OPERACAO"))->SetValue(Variant(cfop));
    q->ParamByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(Variant(tipoImposto));
    q->ParamByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->SetValue(Variant(tipoTributacao));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Variant(empresa));
    q->Open();
    return q->IsEmpty() ? Variant(QString()) : q->FieldByName(QStringLiteral("OBSERVACAO"))->Value();
}

// Prepares a new other-tax line with a key from the same sequence as the generated tax lines. The
// CFOP is copied only if the combo has one; otherwise the field is left alone.
void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoAfterInsert()
{
    TQuery* q = Q_Outra_Tributacao;
    auto seq = nota_entrada_detalhe_novo_tributacao_local::sql(QStringLiteral("SELECT /*PRG #1754*/ KORVEL_MAT.SQ_TRIBUTACAO_ENTRADA.NEXTVAL SEQUENCIAL FROM DUAL "));
    seq->Open();
    q->FieldByName(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"))->SetValue(seq->FieldByName(QStringLiteral("SEQUENCIAL"))->Value());
    q->FieldByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(nota_entrada_detalhe_novo_tributacao_local::campo(MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    if (!Edit1->Text().trimmed().isEmpty())
        q->FieldByName(QStringLiteral("codigo_natureza_operacao"))->SetValue(Variant(Edit1->Text().trimmed()));
    // Starts as 1; the check before posting changes it to 0 when the tax type is withheld at
    // source.
    q->FieldByName(QStringLiteral("destacado"))->SetValue(Variant(1));
    q->FieldByName(QStringLiteral("LIBERADO_IMPOSTO_CREDITADO"))->SetValue(Variant(0));
    // A typed line, so that regenerating the automatic lines keeps it.
    q->FieldByName(QStringLiteral("ORIGEM"))->SetValue(Variant(QStringLiteral("M")));
}

// Validates the line and completes it in steps. Each refusal ends in Abort, so the post does not
// happen and the steps after it can rely on the earlier ones: the flags read in step 2 belong to a
// tax type that step 1 has already found in the table.
void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoBeforePost()
{
    TQuery* q = Q_Outra_Tributacao;
    const Variant tipoImposto = q->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->Value();
    // The country is read back from the parameter that AtualizaGradesTributacao sets when it loads
    // this query, so that reload has to come before any posting.
    const Variant pais = q->ParamByName(QStringLiteral("codigo_pais"))->Value();
    // 1.
    QString permitido = QStringLiteral(
        "SELECT /*PRG #1754*/ 1 FROM KORVEL_FIS.PAIS PA, KORVEL_FIS.PAIS_TIPO_IMPOSTO PT, KORVEL_FIS.TIPO_IMPOSTO T WHERE "
        "PT.ID_PAIS = PA.ID_PAIS AND PT.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND T.ENTRADA = 1 AND PA.CODIGO_PAIS = "
        ":CODIGO_PAIS AND T.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO AND ((NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 1) OR "
        "((NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 0) AND (EXISTS (SELECT 1 FROM KORVEL_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA TICE "
        "WHERE TICE.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA AND TICE.CODIGO_TIPO_IMPOSTO = "
        "T.CODIGO_TIPO_IMPOSTO))) )");
    // For the national country some tax types are not accepted here at all. Type 11 depends on the
    // invoice: it passes on a freight invoice and is refused on the others.
    if (detalhe::paisNacional(pais))
        permitido += nota_entrada_detalhe_novo_tributacao_local::numero(nota_entrada_detalhe_novo_tributacao_local::campo(MainTable, "EH_FRETE")) != 0 ? QStringLiteral("   AND T.CODIGO_TIPO_IMPOSTO NOT IN (1,2,3,4,8)")
                                                              : QStringLiteral("   AND T.CODIGO_TIPO_IMPOSTO NOT IN (1,2,3,4,8,11)");
    auto q1 = nota_entrada_detalhe_novo_tributacao_local::sql(permitido);
    q1->ParamByName(QStringLiteral("CODIGO_PAIS"))->SetValue(pais);
    q1->ParamByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(tipoImposto);
    q1->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->SetValue(nota_entrada_detalhe_novo_tributacao_local::campo(MainTable, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    q1->Open();
    if (q1->IsEmpty())
        nota_entrada_detalhe_novo_tributacao_local::recusa(QStringLiteral("Tipo imposto inválido !"), mtError);
    // 2.
    auto q2 = nota_entrada_detalhe_novo_tributacao_local::sql(QStringLiteral(" SELECT T.RETENCAO_FONTE, T.BASE_CALCULO_CUMULATIVA, T.INCLUIR_DIRF FROM KORVEL_FIS.TIPO_IMPOSTO T "
                                 "WHERE T.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO "));
    q2->ParamByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(tipoImposto);
    q2->Open();
    // This overrides the 1 set at insertion and whatever the user chose, so a tax withheld at
    // source is stored with Destacado at 0.
    if (q2->FieldByName(QStringLiteral("RETENCAO_FONTE"))->AsInteger() == 1)
        q->FieldByName(QStringLiteral("Destacado"))->SetValue(Variant(0));
    // 3. The retention code is asked for exactly when the tax type is reported to the
    // withholding return.
    const Variant codigoRetencao = q->FieldByName(QStringLiteral("codigo_retencao"))->Value();
    if (q2->FieldByName(QStringLiteral("INCLUIR_DIRF"))->AsInteger() == 1 && codigoRetencao.IsNull())
        nota_entrada_detalhe_novo_tributacao_local::recusa(QStringLiteral("Atenção! É obrigatório informar o Código de Retenção. Por favor verifique."));
    // 4.
    if (codigoRetencao.IsNull()) {
        // Without a retention code the id is emptied, so that a line whose code was removed does
        // not keep the id of the former one.
        q->FieldByName(QStringLiteral("id_tipo_retencao_irrf"))->Clear();
    } else {
        // The retention code has to be registered for this very tax type; a code that exists only
        // for another tax gives no row and is refused. The id found is stored beside the code.
        auto q4 = nota_entrada_detalhe_novo_tributacao_local::sql(QStringLiteral(
            "SELECT TRI.ID_TIPO_RETENCAO_IRRF, TRI.DESCRICAO FROM KORVEL_FIS.TIPO_IMPOSTO_RET_PERMITIDO TIRP, "
            "KORVEL_FIS.TIPO_RETENCAO_IRRF TRI WHERE TRI.ID_TIPO_RETENCAO_IRRF = TIRP.ID_TIPO_RETENCAO_IRRF AND "
            "TRI.CODIGO_RETENCAO = :CODIGO_RETENCAO AND TIRP.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO "));
        q4->ParamByName(QStringLiteral("CODIGO_RETENCAO"))->SetValue(codigoRetencao);
        q4->ParamByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(tipoImposto);
        q4->Open();
        if (q4->IsEmpty())
            nota_entrada_detalhe_novo_tributacao_local::recusa(QStringLiteral("Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!"));
        q->FieldByName(QStringLiteral("ID_TIPO_RETENCAO_IRRF"))->SetValue(q4->FieldByName(QStringLiteral("ID_TIPO_RETENCAO_IRRF"))->Value());
    }
    // 5. Compared in cents, half to even, as the amounts are stored.
    if (q2->FieldByName(QStringLiteral("BASE_CALCULO_CUMULATIVA"))->AsInteger() == 0) {
        // The limit applies only to tax types whose base is not cumulative. It compares with the
        // header's current VALOR_TOTAL, so that total has to be up to date before the line is
        // posted.
        const double total = nota_entrada_detalhe_novo_tributacao_local::numero(nota_entrada_detalhe_novo_tributacao_local::campo(MainTable, "VALOR_TOTAL"));
        const double base = nota_entrada_detalhe_novo_tributacao_local::numero(q->FieldByName(QStringLiteral("BASE_CALCULO"))->Value());
        // With a total of 1000.00, a base of 1000.004 becomes 100000 cents like the total and
        // passes, while 1000.01 becomes 100001 and is refused. Comparing the doubles directly
        // would refuse the first one too.
        if (nota_entrada_detalhe_novo_tributacao_local::centavos(total) < nota_entrada_detalhe_novo_tributacao_local::centavos(base)) {
            // Writes the amount with two decimals and a comma, so 1234.5 appears in the message as
            // 1234,50.
            auto texto = [](double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); };
            nota_entrada_detalhe_novo_tributacao_local::recusa(QStringLiteral("ATENÇÃO: a base de cálculo informada (%1) está maior que o total da nota (%2)")
                       .arg(texto(base), texto(total)));
        }
    }
}

// ApplyUpdates sends the cached line to the database and CommitUpdates then empties the cache.
// Both come before the generation, so the procedure runs with the typed line already sent.
void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoAfterPost()
{
    Q_Outra_Tributacao->ApplyUpdates();
    Q_Outra_Tributacao->CommitUpdates();
    habilitaDataEntradaCusto();
    auto gera = nota_entrada_detalhe_novo_tributacao_local::sql(QStringLiteral("BEGIN KORVEL_MAT.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota); COMMIT; END;"));
    gera->ParamByName(QStringLiteral("sequencial_nota"))->SetValue(nota_entrada_detalhe_novo_tributacao_local::campo(MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    gera->ExecSQL();
}

// --- the CFOP of the tax-line box and the reload of both tax grids ---------------------------

namespace {
namespace nota_entrada_detalhe_novo_tributacao_local {

// A missing column gives an empty string here, whereas campo goes through FieldByName. Trimming
// matters because the results are compared with short codes and with each other.
QString texto(TDataSet* ds, const char* nome)
{
    TField* f = ds->FindField(QString::fromLatin1(nome));
    return f ? f->AsString().trimmed() : QString();
}

// The company's country code, the one the other-tax query and its checks compare with 55.
Variant paisDaEmpresa(const Variant& empresa)
{
    Variant pais;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.pais, KORVEL_FIS.empresa"), QStringLiteral("pais.codigo_pais"),
                                  QStringLiteral("empresa.codigo_empresa"), pais, empresa,
                                  QStringLiteral("pais.id_pais = empresa.id_pais"));
    return pais;
}

// Opens the query again with the parameters it already has and sets the formats after the opening:
// two decimals for amounts, four for rates. FindField lets one routine serve both tax queries, as
// a column absent from one of them is passed over.
void reabreTributacao(TQuery* q)
{
    q->Close();
    q->Open();
    for (const char* c : {"BASE_CALCULO", "IMPOSTO_CREDITADO"})
        if (TField* f = q->FindField(QString::fromLatin1(c)))
            f->SetDisplayFormat(QStringLiteral("#,###,###,##0.00"));
    for (const char* c : {"ALIQUOTA", "ALIQUOTA_ICMS_CORRESP"})
        if (TField* f = q->FindField(QString::fromLatin1(c)))
            f->SetDisplayFormat(QStringLiteral("#,###,###,##0.0000"));
}

} // namespace nota_entrada_detalhe_novo_tributacao_local
} // namespace

// Reloads both tax grids for the current invoice and brings the CFOP combo and its button into
// line with them. Without a CFOP in the combo it returns before touching the queries, so the grids
// keep what they show.
void TF_Nota_Entrada_Detalhe_Novo::AtualizaGradesTributacao()
{
    if (Edit1->Text().trimmed().isEmpty())
        return;
    // 1.
    const Variant nota = nota_entrada_detalhe_novo_tributacao_local::campo(MainTable, "SEQUENCIAL_NOTA_ENTRADA");
    const Variant frete = Variant(qint64(detalhe::inteiro(MainTable->FindField(QStringLiteral("EH_FRETE")))));
    // Both queries are closed before their parameters change and are opened again only when all of
    // them are set.
    Q_Grid_Tributacao->Close();
    Q_Grid_Tributacao->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(nota);
    Q_Grid_Tributacao->ParamByName(QStringLiteral("frete"))->SetValue(frete);
    Q_Outra_Tributacao->Close();
    Q_Outra_Tributacao->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(nota);
    // The country is bound for the query itself and is also what Q_Outra_TributacaoBeforePost
    // reads for its checks.
    Q_Outra_Tributacao->ParamByName(QStringLiteral("codigo_pais"))->SetValue(nota_entrada_detalhe_novo_tributacao_local::paisDaEmpresa(nota_entrada_detalhe_novo_tributacao_local::campo(MainTable, "CODIGO_EMPRESA")));
    Q_Outra_Tributacao->ParamByName(QStringLiteral("frete"))->SetValue(frete);
    // 2.
    nota_entrada_detalhe_novo_tributacao_local::reabreTributacao(Q_Grid_Tributacao);
    nota_entrada_detalhe_novo_tributacao_local::reabreTributacao(Q_Outra_Tributacao);
    // The combo offers the CFOPs of the invoice's lines; any other may be typed.
    {
        // The text is saved because the combo's list is about to be replaced, and put back
        // afterwards so that what was typed is still there for step 3.
        const QString digitada = Edit1->Text();
        QStringList cfops;
        // Each CFOP enters the list once, in the order of the lines: 1102, 1102 and 2102 give 1102
        // and 2102. The loop leaves the cursor at the end, hence the return to the first line
        // below.
        for (Q_Grid_Tributacao->First(); !Q_Grid_Tributacao->Eof(); Q_Grid_Tributacao->Next()) {
            const QString c = Q_Grid_Tributacao->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->AsString();
            if (!c.isEmpty() && !cfops.contains(c))
                cfops << c;
        }
        Q_Grid_Tributacao->First();
        Edit1->SetItems(cfops);
        Edit1->SetText(digitada);
    }
    // 3.
    const QString cfop = Edit1->Text().trimmed();
    // Both an empty combo and the text 0 count as no CFOP and keep the button disabled.
    b_processar->SetEnabled(cfop != QLatin1String("0") && !cfop.isEmpty());
    // 4.
    if (!Q_Grid_Tributacao->IsEmpty()) {
        // When there are lines, the first one decides: its CFOP replaces the typed text and is
        // validated like one the user had entered.
        Q_Grid_Tributacao->First();
        Edit1->SetText(Q_Grid_Tributacao->FieldByName(QStringLiteral("Codigo_Natureza_Operacao"))->AsString());
        Edit1Exit(Edit1);
    }
    // For an invoice without tax lines this is the call that validates the typed CFOP and fills
    // its description.
    if (!Edit1->Text().trimmed().isEmpty())
        Edit1Exit(Edit1);
}

// Validates the CFOP against the register and, except on freight invoices, against the states of
// company and partner. It then shows the name and reopens the tax lines. It also runs from the
// grid reload and from the search button, not only when the focus leaves the combo.
void TF_Nota_Entrada_Detalhe_Novo::Edit1Exit(QObject*)
{
    const QString cfop = Edit1->Text().trimmed();
    // 1.
    b_processar->SetEnabled(cfop != QLatin1String("0") && !cfop.isEmpty());
    // 2.
    if (!cfop.isEmpty()) {
        auto n = nota_entrada_detalhe_novo_tributacao_local::sql(QStringLiteral("SELECT /*PRG #1754*/ TIPO_NATUREZA, NOME FROM KORVEL_MAT.NATUREZA_OPERACAO WHERE "
                                    "CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO"));
        n->ParamByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->SetValue(Variant(cfop));
        n->Open();
        // A refusal marks the divergence the closing reads; it ends the exit while the combo can
        // take the focus back.
        auto recusaCfop = [this](const QString& msg, bool abaImpostos) {
            // Abort is reached only if the combo can take the focus. Otherwise the lambda returns,
            // and the caller still sets the label and reopens the grid, with encontrouDivergencia
            // left as the record of the refusal.
            MessageDlg(msg, mtError, {mbOK});
            encontrouDivergencia = true;
            if (!Edit1->CanFocus())
                return false;
            if (abaImpostos)
                PageControl1->SetActivePage(TabSheetImpostos);
            Edit1->SetFocus();
            Abort();
        };
        // An unknown CFOP is handled apart from recusaCfop, because with no row there is no name
        // to show: when the focus cannot move, the label keeps its former text.
        if (n->IsEmpty()) {
            MessageDlg(QStringLiteral("CFOP inexistente !"), mtError, {mbOK});
            encontrouDivergencia = true;
            if (Edit1->CanFocus()) {
                Edit1->SetFocus();
                Abort();
            }
        } else {
            // Freight invoices skip the comparison of states and need only a CFOP that exists.
            if (detalhe::inteiro(MainTable->FindField(QStringLiteral("EH_FRETE"))) == 0) {
                const QString tipo = n->FieldByName(QStringLiteral("TIPO_NATUREZA"))->AsString().trimmed();
                const QString ufEmpresa = nota_entrada_detalhe_novo_tributacao_local::texto(MainTable, "UF_EMPRESA");
                const QString ufParceiro = nota_entrada_detalhe_novo_tributacao_local::texto(MainTable, "UF_CLIENTE_FORNECEDOR");
                const bool paisEmpresa5860 = detalhe::inteiro(detalhe::configuracao("CODIGO_PAIS_EMPRESA")) == 5860;
                // Equal states require type DE, a partner in EX requires EI and the remaining
                // pairs require FE. SP with SP and a CFOP of type FE is refused by the first test;
                // SP with RJ accepts FE only. If the company's configured country is 5860, none of
                // the three tests applies.
                if (ufEmpresa == ufParceiro && tipo != QLatin1String("DE") && !paisEmpresa5860) {
                    recusaCfop(QStringLiteral("Não pode utilizar esta CFOP, pois não é de Dentro do Estado!"), false);
                } else if (ufParceiro == QLatin1String("EX") && tipo != QLatin1String("EI") && !paisEmpresa5860) {
                    recusaCfop(QStringLiteral("Não pode utilizar esta CFOP, pois não é Exportação/Importação !"), false);
                } else if (ufEmpresa != ufParceiro && tipo != QLatin1String("FE") && ufParceiro != QLatin1String("EX")
                           && !paisEmpresa5860) {
                    recusaCfop(QStringLiteral("Não pode utilizar esta CFOP, pois não é Fora do Estado!"), true);
                }
            }
            // This caption is more than display: Q_Grid_TributacaoBeforePost stores it as the
            // description of the operation.
            Label32->SetCaption(n->FieldByName(QStringLiteral("NOME"))->AsString());
        }
    }
    // 3.
    Q_Grid_Tributacao->Close();
    Q_Grid_Tributacao->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(nota_entrada_detalhe_novo_tributacao_local::campo(MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    Q_Grid_Tributacao->ParamByName(QStringLiteral("frete"))
        ->SetValue(Variant(qint64(detalhe::inteiro(MainTable->FindField(QStringLiteral("EH_FRETE"))))));
    nota_entrada_detalhe_novo_tributacao_local::reabreTributacao(Q_Grid_Tributacao);
}

// Offers a search for a CFOP and puts the chosen one in the combo. For a freight invoice all entry
// operations are listed; for the others the list is limited to one type.
void TF_Nota_Entrada_Detalhe_Novo::SpeedButton1Click(QObject*)
{
    if (Edit1->CanFocus())
        Edit1->SetFocus();
    QString sqlBusca;
    detalhe::Valores valores;
    if (detalhe::inteiro(MainTable->FindField(QStringLiteral("EH_FRETE"))) == 1) {
        sqlBusca = QStringLiteral("SELECT /*PRG #1754*/ NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\" FROM "
                                  "KORVEL_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'E' ORDER BY Nome ");
    } else {
        const QString ufEmpresa = nota_entrada_detalhe_novo_tributacao_local::texto(MainTable, "UF_EMPRESA");
        const QString ufParceiro = nota_entrada_detalhe_novo_tributacao_local::texto(MainTable, "UF_CLIENTE_FORNECEDOR");
        // The type follows the tests in Edit1Exit: equal states give DE, a partner in EX gives EI
        // and any other pair FE. A change to one of the two places has to be made in the other as
        // well, or the search would offer operations that the check refuses.
        const QString tipo = ufEmpresa == ufParceiro ? QStringLiteral("DE")
                             : ufParceiro == QLatin1String("EX") ? QStringLiteral("EI")
                                                                 : QStringLiteral("FE");
        sqlBusca = QStringLiteral("SELECT /*PRG #1754*/ NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\" FROM "
                                  "KORVEL_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'E' AND TIPO_NATUREZA = :TIPO_NATUREZA ORDER BY Nome ");
        valores = {{QStringLiteral("TIPO_NATUREZA"), Variant(tipo)}};
    }
    const Variant r = detalhe::pesquisaGlobal5(sqlBusca, 2, Variant(1), Variant(1), valores);
    // A null answer means nothing was chosen, and the combo keeps its text.
    if (r.IsNull())
        return;
    Edit1->SetText(r.AsString());
    // Setting the text is not enough: this call runs the same validation as leaving the combo and
    // refreshes the name and the tax lines.
    Edit1Exit(SpeedButton1);
}

// Makes the combo and the label follow the clicked line, so that a later post uses the CFOP of
// that line. Edit1Exit is not called from here; it would close and reopen the query under the line
// just clicked.
void TF_Nota_Entrada_Detalhe_Novo::view_TributacaoCellClick()
{
    if (!Q_Grid_Tributacao->Active() || Q_Grid_Tributacao->IsEmpty())
        return;
    const QString linha = Q_Grid_Tributacao->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->AsString().trimmed();
    // An empty combo is compared as 0, so clicking a line whose CFOP is 0 changes nothing.
    const QString combo = Edit1->Text().trimmed().isEmpty() ? QStringLiteral("0") : Edit1->Text().trimmed();
    if (linha.isEmpty() || linha == combo)
        return;
    Edit1->SetText(linha);
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.Natureza_Operacao"), QStringLiteral("Nome"),
                                  QStringLiteral("Codigo_Natureza_Operacao"), nome, Variant(linha));
    Label32->SetCaption(nome.AsString());
}

// Sets the buttons again whenever the current tax line changes. While the items tab is visible,
// the lines come from the items and only one whose origin is not A may be deleted; with the tab
// hidden, deletion is open to any line.
void TF_Nota_Entrada_Detalhe_Novo::ds_grid_tributacaoDataChange()
{
    const bool linhas = Q_Grid_Tributacao->Active() && !Q_Grid_Tributacao->IsEmpty();
    if (TabSheetItens->TabVisible()) {
        const bool manual = linhas && Q_Grid_Tributacao->FieldByName(QStringLiteral("ORIGEM"))->AsString() != QLatin1String("A");
        b_exclui_tributacao->SetEnabled(manual);
    } else if (linhas) {
        b_exclui_tributacao->SetEnabled(true);
    } else {
        // With the items tab hidden and no lines, deletion is enabled too;
        // b_exclui_tributacaoClick itself finds the empty grid and shows its warning.
        b_adiciona_tributacao->SetEnabled(true);
        b_exclui_tributacao->SetEnabled(true);
    }
}

// Opens the dialog for a new tax line. A CFOP is required first because the line takes it from the
// combo when it is posted.
void TF_Nota_Entrada_Detalhe_Novo::b_adiciona_tributacaoClick(QObject*)
{
    if (!b_adiciona_tributacao->Enabled())
        return;
    if (Edit1->Text().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Informe a Natureza de Operação!"), mtError, {mbOK});
        if (Edit1->CanFocus())
            Edit1->SetFocus();
        return;
    }
    // The header is saved before the dialog opens, so that the new line refers to an invoice that
    // has been through a save.
    gravaCabecalho();
    auto* dlg = F_Nota_Entrada_Detalhe_Tributacao_Novo;
    dlg->Fonte = DS_Grid_Tributacao;
    dlg->rtipoimposto->SetEnabled(true);
    dlg->PnlTributacao->SetVisible(true);
    TQuery* q = Q_Grid_Tributacao;
    dlg->NovoRegistro(q);
    // What the tab change reloads for this box.
    if (PageControl1->OnChange)
        PageControl1->OnChange(PageControl1);
    else
        AtualizaGradesTributacao();
}

// Hands the current line to the dialog form for deletion and then reloads the grid. The enabled
// state is tested first because it carries the rule on automatic lines set in
// ds_grid_tributacaoDataChange.
void TF_Nota_Entrada_Detalhe_Novo::b_exclui_tributacaoClick(QObject*)
{
    if (!b_exclui_tributacao->Enabled())
        return;
    if (!Q_Grid_Tributacao->Active() || Q_Grid_Tributacao->IsEmpty()) {
        MessageBox(QStringLiteral("Não existe Tributação gerada para ser removida!"), QStringLiteral(".:: Advertência ::."),
                   MB_OK | MB_ICONWARNING);
        Abort();
    }
    TQuery* q = Q_Grid_Tributacao;
    F_Nota_Entrada_Detalhe_Tributacao_Novo->Fonte = DS_Grid_Tributacao;
    F_Nota_Entrada_Detalhe_Tributacao_Novo->ExcluiRegistro(q);
    nota_entrada_detalhe_novo_tributacao_local::reabreTributacao(Q_Grid_Tributacao);
    if (PageControl1->OnChange)
        PageControl1->OnChange(PageControl1);
    else
        AtualizaGradesTributacao();
}

// --- other and withheld taxes ----------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::gravaCabecalho()
{
    // The record is put in edit state for Grava and again after it, so the user can go on changing
    // the header. The add buttons of both tax grids go through here.
    if (!detalhe::emEdicao(MainTable))
        MainTable->Edit();
    Grava();
    if (!detalhe::emEdicao(MainTable))
        MainTable->Edit();
}

void TF_Nota_Entrada_Detalhe_Novo::habilitaDataEntradaCusto()
{
    const Variant custo = detalhe::configuracao("Data_Sistema_Custo_NE");
    TField* entrada = MainTable->FieldByName(QStringLiteral("DATA_ENTRADA"));
    // The entry date is locked when the cost system's date falls on a later day. floor drops the
    // time: the 31st against the 30th locks it, while two times on the same day do not. If either
    // date is null the field stays open.
    const bool travada = !custo.IsNull() && !entrada->IsNull() && std::floor(custo.AsDateTime()) > std::floor(entrada->AsDateTime());
    DBDateEdit1->SetEnabled(!travada);
}

// Lines of origin A can be neither changed nor deleted. A line entered by hand can be changed in
// any situation, but not deleted when the invoice is in situation C or F. With no lines the
// buttons keep their last state.
void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoAfterScroll()
{
    if (Q_Outra_Tributacao->IsEmpty())
        return;
    const bool gerada = Q_Outra_Tributacao->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("A");
    const QString situacao = MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    b_modifica_tributacao->SetEnabled(!gerada);
    b_del_tributacao->SetEnabled(!gerada && situacao != QLatin1String("C") && situacao != QLatin1String("F"));
}

// Saves the header first, like the button for the tax lines, then opens the form of the other
// taxes on a new record. The defaults of that record come from Q_Outra_TributacaoAfterInsert.
void TF_Nota_Entrada_Detalhe_Novo::b_add_tributacaoClick(QObject*)
{
    if (!b_add_tributacao->Enabled())
        return;
    gravaCabecalho();
    TQuery* q = Q_Outra_Tributacao;
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo->Fonte = DS_Outra_Tributacao;
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo->NovoRegistro(q);
}

void TF_Nota_Entrada_Detalhe_Novo::b_modifica_tributacaoClick(QObject*)
{
    if (!b_modifica_tributacao->Enabled() || !Q_Outra_Tributacao->Active() || Q_Outra_Tributacao->IsEmpty())
        return;
    // Clearing the import flag makes a later b_gera_tributacaoClick take the invoice number from
    // the header record and no longer from the import.
    vNotaImportacaoXML = false;
    TQuery* q = Q_Outra_Tributacao;
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo->Fonte = DS_Outra_Tributacao;
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo->AlteraRegistro(q);
}

// The test on the button keeps to the limits set in Q_Outra_TributacaoAfterScroll, and the other
// two make sure there is a current line before the form is asked to delete it.
void TF_Nota_Entrada_Detalhe_Novo::b_del_tributacaoClick(QObject*)
{
    if (!b_del_tributacao->Enabled() || !Q_Outra_Tributacao->Active() || Q_Outra_Tributacao->IsEmpty())
        return;
    TQuery* q = Q_Outra_Tributacao;
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo->Fonte = DS_Outra_Tributacao;
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo->ExcluiRegistro(q);
}

} // namespace korvel::invoices
