// The tax lines of an invoice: the lines generated from its items, the value-only lines the
// clerk types by hand and the other and withheld taxes.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <cmath>
#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {

std::unique_ptr<TQuery> sql(const QString& texto)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(texto);
    return q;
}

Variant campo(TDataSet* ds, const char* nome) { return ds->FieldByName(QString::fromLatin1(nome))->Value(); }

double numero(const Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }

// Cents as a whole number, half to even, so that amounts compare as they are stored.
qint64 centavos(double v) { return qint64(std::nearbyint(v * 100.0)); }

// A refusal of a check: a dialog for the clerk, then a silent abort.
[[noreturn]] void recusa(const QString& texto, TMsgDlgType tipo = mtWarning)
{
    MessageDlg(texto, tipo, {mbOK});
    Abort();
}

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::GeraTributacaoAutomatica(const Variant& nota)
{
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    if (!db)
        throw Exception(QStringLiteral("Conexão Data_Base não encontrada."));
    db->StartTransaction();
    try {
        auto apaga = sql(QStringLiteral("delete /*PRG# 4488*/ KORVEL_MAT.tributacao_entrada where SEQUENCIAL_NOTA_ENTRADA = "
                                        ":SEQUENCIAL_NOTA_ENTRADA  and nvl(origem,'A') = 'A' "));
        apaga->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(nota);
        apaga->ExecSQL();
        // The block commits itself only when the generation succeeds.
        auto gera = sql(QStringLiteral("BEGIN KORVEL_MAT.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota); COMMIT; END;"));
        gera->ParamByName(QStringLiteral("sequencial_nota"))->SetValue(nota);
        gera->ExecSQL();
        if (db->InTransaction())
            db->Commit();
    } catch (...) {
        if (db->InTransaction())
            db->Rollback();
        throw;
    }
}

void TF_Nota_Entrada_Detalhe_Novo::b_gera_tributacaoClick(QObject*)
{
    const Variant nota = vNotaImportacaoXML ? Variant(SequenceNotaEntradaImportacao) : campo(MainTable, "SEQUENCIAL_NOTA_ENTRADA");
    GeraTributacaoAutomatica(nota);
    // Both tax grids show the new lines.
    for (TQuery* q : {Q_Grid_Tributacao, Q_Outra_Tributacao})
        if (q->Active()) {
            q->Close();
            q->Open();
        }
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Grid_TributacaoAfterInsert()
{
    TQuery* q = Q_Grid_Tributacao;
    q->FieldByName(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"))
        ->SetValue(Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_TRIBUTACAO_ENTRADA"))));
    q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(campo(MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    for (const char* c : {"IMPOSTO_CREDITADO", "ALIQUOTA", "BASE_CALCULO", "REDUCAO_BASE_ICMS", "IMPOSTO_CALCULADO"})
        q->FieldByName(QString::fromLatin1(c))->SetValue(Variant(0));
    q->FieldByName(QStringLiteral("ORIGEM"))->SetValue(Variant(QStringLiteral("M")));
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Grid_TributacaoBeforePost()
{
    TQuery* q = Q_Grid_Tributacao;
    q->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->SetValue(Variant(Edit1->Text().trimmed()));
    q->FieldByName(QStringLiteral("DESCRICAO_NATUREZA_OPERACAO"))->SetValue(Variant(Label32->Caption()));
    static const char* const tributacoes[] = {"Tributado", "Isentas", "Outras", "Diferença"};
    const qint64 tipo = q->FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->AsInteger();
    if (tipo >= 1 && tipo <= 4)
        q->FieldByName(QStringLiteral("TRIBUTACAO"))->SetValue(Variant(QString::fromUtf8(tributacoes[tipo - 1])));
    if (q->FieldByName(QStringLiteral("OBSERVACOES"))->IsNull() && q->State() == dsInsert)
        q->FieldByName(QStringLiteral("OBSERVACOES"))
            ->SetValue(Observacao_Imposto(numero(campo(MainTable, "CODIGO_EMPRESA")), double(tipo),
                                          numero(q->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->Value()),
                                          Edit1->Text().trimmed().toDouble()));
}

Variant TF_Nota_Entrada_Detalhe_Novo::Observacao_Imposto(double empresa, double tipoTributacao, double tipoImposto, double cfop)
{
    auto q = sql(QStringLiteral(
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

void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoAfterInsert()
{
    TQuery* q = Q_Outra_Tributacao;
    auto seq = sql(QStringLiteral("SELECT /*PRG #1754*/ KORVEL_MAT.SQ_TRIBUTACAO_ENTRADA.NEXTVAL SEQUENCIAL FROM DUAL "));
    seq->Open();
    q->FieldByName(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"))->SetValue(seq->FieldByName(QStringLiteral("SEQUENCIAL"))->Value());
    q->FieldByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(campo(MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    if (!Edit1->Text().trimmed().isEmpty())
        q->FieldByName(QStringLiteral("codigo_natureza_operacao"))->SetValue(Variant(Edit1->Text().trimmed()));
    q->FieldByName(QStringLiteral("destacado"))->SetValue(Variant(1));
    q->FieldByName(QStringLiteral("LIBERADO_IMPOSTO_CREDITADO"))->SetValue(Variant(0));
    // A typed line, so that regenerating the automatic lines keeps it.
    q->FieldByName(QStringLiteral("ORIGEM"))->SetValue(Variant(QStringLiteral("M")));
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoBeforePost()
{
    TQuery* q = Q_Outra_Tributacao;
    const Variant tipoImposto = q->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->Value();
    const Variant pais = q->ParamByName(QStringLiteral("codigo_pais"))->Value();
    // 1.
    QString permitido = QStringLiteral(
        "SELECT /*PRG #1754*/ 1 FROM KORVEL_FIS.PAIS PA, KORVEL_FIS.PAIS_TIPO_IMPOSTO PT, KORVEL_FIS.TIPO_IMPOSTO T WHERE "
        "PT.ID_PAIS = PA.ID_PAIS AND PT.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND T.ENTRADA = 1 AND PA.CODIGO_PAIS = "
        ":CODIGO_PAIS AND T.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO AND ((NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 1) OR "
        "((NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 0) AND (EXISTS (SELECT 1 FROM KORVEL_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA TICE "
        "WHERE TICE.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA AND TICE.CODIGO_TIPO_IMPOSTO = "
        "T.CODIGO_TIPO_IMPOSTO))) )");
    if (numero(pais) == 55)
        permitido += numero(campo(MainTable, "EH_FRETE")) != 0 ? QStringLiteral("   AND T.CODIGO_TIPO_IMPOSTO NOT IN (1,2,3,4,8)")
                                                              : QStringLiteral("   AND T.CODIGO_TIPO_IMPOSTO NOT IN (1,2,3,4,8,11)");
    auto q1 = sql(permitido);
    q1->ParamByName(QStringLiteral("CODIGO_PAIS"))->SetValue(pais);
    q1->ParamByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(tipoImposto);
    q1->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->SetValue(campo(MainTable, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    q1->Open();
    if (q1->IsEmpty())
        recusa(QStringLiteral("Tipo imposto inválido !"), mtError);
    // 2.
    auto q2 = sql(QStringLiteral(" SELECT T.RETENCAO_FONTE, T.BASE_CALCULO_CUMULATIVA, T.INCLUIR_DIRF FROM KORVEL_FIS.TIPO_IMPOSTO T "
                                 "WHERE T.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO "));
    q2->ParamByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(tipoImposto);
    q2->Open();
    if (q2->FieldByName(QStringLiteral("RETENCAO_FONTE"))->AsInteger() == 1)
        q->FieldByName(QStringLiteral("Destacado"))->SetValue(Variant(0));
    // 3. The retention code is asked for exactly when the tax type is reported to the
    // withholding return.
    const Variant codigoRetencao = q->FieldByName(QStringLiteral("codigo_retencao"))->Value();
    if (q2->FieldByName(QStringLiteral("INCLUIR_DIRF"))->AsInteger() == 1 && codigoRetencao.IsNull())
        recusa(QStringLiteral("Atenção! É obrigatório informar o Código de Retenção. Por favor verifique."));
    // 4.
    if (codigoRetencao.IsNull()) {
        q->FieldByName(QStringLiteral("id_tipo_retencao_irrf"))->Clear();
    } else {
        auto q4 = sql(QStringLiteral(
            "SELECT TRI.ID_TIPO_RETENCAO_IRRF, TRI.DESCRICAO FROM KORVEL_FIS.TIPO_IMPOSTO_RET_PERMITIDO TIRP, "
            "KORVEL_FIS.TIPO_RETENCAO_IRRF TRI WHERE TRI.ID_TIPO_RETENCAO_IRRF = TIRP.ID_TIPO_RETENCAO_IRRF AND "
            "TRI.CODIGO_RETENCAO = :CODIGO_RETENCAO AND TIRP.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO "));
        q4->ParamByName(QStringLiteral("CODIGO_RETENCAO"))->SetValue(codigoRetencao);
        q4->ParamByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(tipoImposto);
        q4->Open();
        if (q4->IsEmpty())
            recusa(QStringLiteral("Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!"));
        q->FieldByName(QStringLiteral("ID_TIPO_RETENCAO_IRRF"))->SetValue(q4->FieldByName(QStringLiteral("ID_TIPO_RETENCAO_IRRF"))->Value());
    }
    // 5. Compared in cents, half to even, as the amounts are stored.
    if (q2->FieldByName(QStringLiteral("BASE_CALCULO_CUMULATIVA"))->AsInteger() == 0) {
        const double total = numero(campo(MainTable, "VALOR_TOTAL"));
        const double base = numero(q->FieldByName(QStringLiteral("BASE_CALCULO"))->Value());
        if (centavos(total) < centavos(base)) {
            auto texto = [](double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); };
            recusa(QStringLiteral("ATENÇÃO: a base de cálculo informada (%1) está maior que o total da nota (%2)")
                       .arg(texto(base), texto(total)));
        }
    }
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoAfterPost()
{
    Q_Outra_Tributacao->ApplyUpdates();
    Q_Outra_Tributacao->CommitUpdates();
    auto gera = sql(QStringLiteral("BEGIN KORVEL_MAT.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota); COMMIT; END;"));
    gera->ParamByName(QStringLiteral("sequencial_nota"))->SetValue(campo(MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    gera->ExecSQL();
}

} // namespace korvel::invoices
