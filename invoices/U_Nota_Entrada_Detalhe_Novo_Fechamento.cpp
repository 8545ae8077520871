// Closing an invoice: the close/reopen handler's common steps and its closing branch, the
// divergence verification that decides D, V or F, the finished-inventory check and the
// reimbursement proposal.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Consulta_Divergencia_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_fechamento_local {

// Serves both as a column name for FieldByName and as a bind name for ParamByName. The SQL texts
// below spell :SEQUENCIAL_NOTA_ENTRADA out by hand, so changing this constant means changing each
// of those statements too.
const QString kChave = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

namespace txt {
const QString ApiContabil = QStringLiteral("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro de Manutenção Nota Entrada! ");
const QString DataEmissao = QStringLiteral("Data de Emissão deve ser preenchida! ");
const QString OrigemAutomatica = QStringLiteral("Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser reaberta. Por favor Verifique.");
const QString NotaDevolucao = QStringLiteral("Atenção! Não é possivel reabrir a Nota, pois a mesma esta vinculada a uma Nota de Devolução. \r\nPor favor, verifique!");
const QString RecepcaoFisica = QStringLiteral("Existe divergência, por favor verificar na aba conferência, detalhes da recepção física (Diferença)!");
} // namespace txt

// For statements that return no rows. It neither commits nor catches anything: an error from the
// database leaves through the caller and ends its sequence of steps, and the writes wait for
// whoever ends the transaction.
void executa(const QStringList& linhas, const Valores& valores)
{
    consulta(linhas, valores)->ExecSQL();
}

QString formata(double v)
{
    // "#,###,##0.00": thousands with a dot, decimal comma.
    return korvel::FormatFloat(QStringLiteral("#,###,##0.00"), v);
}

} // namespace nota_entrada_detalhe_novo_fechamento_local
} // namespace

// Wires the buttons, the menu items and the query texts of the closing part; it opens no query.
// The values that depend on the current invoice are bound in the BeforeOpen handlers, so they are
// read at each opening and not here. Each text is cleared before it is filled, so a second call
// would not append the statement twice.
void TF_Nota_Entrada_Detalhe_Novo::configuraFechamento()
{
    // The neutral state, set again at the start of each close or reopen click. Within a closing,
    // ramoFechamento moves the first to "I" and Verifica_Divergencia moves the second to "S" when
    // the invoice ends up as F.
    Tipo_Operacao = QStringLiteral("N");
    EnviaWebHooks = QStringLiteral("N");
    b_conferir_nota->OnClick = [this](QObject* s) { b_conferir_notaClick(s); };
    b_baixar->OnClick = [this](QObject* s) { b_baixarClick(s); };
    BaixarDivergencias1->OnClick = [this](QObject* s) { b_baixarClick(s); };
    b_reabrir->SetCaption(QStringLiteral("Rea&brir Divergências"));
    b_reabrir->OnClick = [this](QObject* s) { b_reabrirClick(s); };
    ReabrirDivergencias1->OnClick = [this](QObject* s) { b_reabrirClick(s); };
    b_EnviarAnalise->OnClick = [this](QObject* s) { b_EnviarAnaliseClick(s); };

    // The outer join keeps divergences that have no occurrence item. With :console = 0 the last
    // condition lets through all the divergences of the invoice; with 1 it leaves just those
    // without an occurrence item. A divergence with two items would come out twice under 0. Once
    // the invoice itself is F, C or R, its rows show 'R' whatever the item says.
    Q_Compra->SQL().Clear();
    for (const char* l : {
             "SELECT /*PRG #1754*/ DV.DESCRICAO OCORRENCIA, DV.VALOR_A, DV.VALOR_B, DV.TIPO, DV.ID_NOTA_ENTRADA_DIVERGENCIA,",
             "       CASE WHEN N.SITUACAO IN ('F', 'C', 'R') THEN 'R'",
             "            WHEN :console = 1 AND IT.SITUACAO = 'A' THEN 'R' ELSE 'P' END Situacao,",
             "       N.SITUACAO Situacao_Nota, IT.ID_NOTA_ENTRADA_DIVERGENCIA ID_DIVERGENCIA_OCORRENCIA",
             "  FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA DV, KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.NOTA_ENTRADA_OCORR_ITEM IT",
             " WHERE DV.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "   AND N.SEQUENCIAL_NOTA_ENTRADA = DV.SEQUENCIAL_NOTA_ENTRADA",
             "   AND IT.ID_NOTA_ENTRADA_DIVERGENCIA(+) = DV.ID_NOTA_ENTRADA_DIVERGENCIA",
             "   AND (:console = 0 OR IT.ID_NOTA_ENTRADA_DIVERGENCIA IS NULL)",
             " ORDER BY DV.ID_NOTA_ENTRADA_DIVERGENCIA"})
        Q_Compra->SQL().Add(QString::fromUtf8(l));
    // This handler binds just :console. The invoice key has to be set before Open, which is what
    // abreDivergencias does; opening the query directly would reuse the key of the last call.
    Q_Compra->BeforeOpen = [this](TDataSet* ds) { Q_CompraBeforeOpen(ds); };

    // Restricted to the rows whose TIPO_DIVERGENCIA is 'RF'. Unlike Q_Compra, it takes its key
    // from MainTable in its own BeforeOpen, so callers can simply close and open it.
    Q_Divergencias->SQL().Clear();
    Q_Divergencias->SQL().Add(QStringLiteral("SELECT /*PRG #1754*/ D.* FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA D"));
    Q_Divergencias->SQL().Add(QStringLiteral(" WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.TIPO_DIVERGENCIA = 'RF'"));
    Q_Divergencias->BeforeOpen = [this](TDataSet* ds) { Q_DivergenciasBeforeOpen(ds); };

    // TRIM and UPPER are applied to the bound name and not to the column, so the match relies on
    // user names being stored in capitals without surrounding blanks.
    Q_PermissaoBaixarDivergencias->SQL().Clear();
    Q_PermissaoBaixarDivergencias->SQL().Add(QStringLiteral(
        "SELECT * FROM KORVEL_MAT.PARAMETRO_MATERIAIS_USUARIO_CP WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND USUARIO = TRIM(UPPER(:USUARIO))"));

    // DECODE falls back to 'Pendente', so a null or unlisted status is shown as pending. The
    // descending id puts the latest entry first. No BeforeOpen is attached here, so the key must
    // be bound by the code that opens it.
    qryWorkflow->SQL().Clear();
    for (const char* l : {
             "SELECT /*PRG #1754*/ W.ID_APROVACAO_DIVERG_WORKFLOW, W.SEQUENCIAL_NOTA_ENTRADA, W.DATA, W.USUARIO, W.JUSTIFICATIVA,",
             "       DECODE(W.SITUACAO, 'R', 'Reprovado', 'A', 'Aprovado', 'V', 'Vistado', 'Pendente') SITUACAO",
             "  FROM KORVEL_MAT.APROVACAO_DIVERGENCIA_WORKFLOW W",
             " WHERE W.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             " ORDER BY W.ID_APROVACAO_DIVERG_WORKFLOW DESC"})
        qryWorkflow->SQL().Add(QString::fromUtf8(l));

    // Open balance per title. For a title of 1000 with 300 paid, 100 compensated and 50
    // reimbursed, VALOR_ABERTO is 550; with 150 still open in reimbursement titles,
    // SALDO_COMPENSAR is 400 and SALDO_ADIANTAMENTO is 850. The NVLs matter: one null sum would
    // make the whole balance null and the row would fail the "> 0" test. Suppliers match by their
    // own CGC or a shared CGC_MATRIZ; companies match as the same one, its parent, its siblings or
    // its branches.
    Qr_Ressarcimento->SQL().Clear();
    for (const char* l : {
             "SELECT /*PRG #1754*/ X.CODIGO_EMPRESA, X.SEQUENCIAL_TITULO_PAGAR, X.VALOR VALOR_SALDO,",
             "       X.VALOR - X.RESSARCIMENTO_ABERTO SALDO_ADIANTAMENTO, X.VALOR_ABERTO - X.RESSARCIMENTO_ABERTO SALDO_COMPENSAR,",
             "       SUM(X.VALOR_ABERTO - X.RESSARCIMENTO_ABERTO) OVER () TOTAL_SALDO_COMPENSAR,",
             "       X.CODIGO_FORNECEDOR, X.SEQUENCIAL_NOTA_ENTRADA, X.ID_ADIANTAMENTO_FORNECEDOR",
             "  FROM (SELECT T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.VALOR, T.CODIGO_FORNECEDOR, T.SEQUENCIAL_NOTA_ENTRADA,",
             "               A.ID_ADIANTAMENTO_FORNECEDOR,",
             "               T.VALOR - (NVL((SELECT SUM(V.VALOR_PAGO) FROM KORVEL_MAT.VENCIMENTOS_NOTA V",
             "                                WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)",
             "                          + NVL(KORVEL_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO(T.SEQUENCIAL_TITULO_PAGAR), 0)",
             "                          + NVL(KORVEL_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR), 0)) VALOR_ABERTO,",
             "               NVL((SELECT SUM(KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(AR.SEQUENCIAL_TITULO_RECEBER))",
             "                      FROM KORVEL_FIN.ADIANTAMENTO_RESARCIMENTO AR",
             "                     WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = A.ID_ADIANTAMENTO_FORNECEDOR), 0) RESSARCIMENTO_ABERTO,",
             "               (SELECT COUNT(*) FROM KORVEL_MAT.VENCIMENTOS_NOTA V",
             "                 WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) PAGAMENTOS,",
             "               NVL((SELECT SUM(V.VALOR_PAGO) FROM KORVEL_MAT.VENCIMENTOS_NOTA V",
             "                     WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0) PAGO,",
             "               NVL(KORVEL_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR), 0) RESSARCIDO",
             "          FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_FIN.ADIANTAMENTO_FORNECEDOR A, KORVEL_MAT.FORNECEDOR F",
             "         WHERE T.ORIGEM IN ('A', 'T')",
             "           AND A.SEQUENCIAL_TITULO_PAGAR(+) = T.SEQUENCIAL_TITULO_PAGAR",
             "           AND F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR",
             "           AND (F.CGC = :CGC_FORNECEDOR",
             "                OR F.CGC_MATRIZ IN (SELECT F2.CGC_MATRIZ FROM KORVEL_MAT.FORNECEDOR F2 WHERE F2.CGC = :CGC_FORNECEDOR)",
             "                OR F.CGC IN (SELECT F3.CGC_MATRIZ FROM KORVEL_MAT.FORNECEDOR F3 WHERE F3.CGC = :CGC_FORNECEDOR)",
             "                OR F.CGC_MATRIZ = :CGC_FORNECEDOR)",
             "           AND (T.CODIGO_EMPRESA = :CODIGO_EMPRESA",
             "                OR T.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)",
             "                OR T.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA_FILIAL FROM KORVEL_FIS.FILIAL FI",
             "                                         WHERE FI.CODIGO_EMPRESA IN (SELECT FJ.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FJ",
             "                                                                      WHERE FJ.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))",
             "                OR T.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA_FILIAL FROM KORVEL_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA = :CODIGO_EMPRESA))) X",
             " WHERE ((X.PAGAMENTOS = 0 AND X.SEQUENCIAL_NOTA_ENTRADA IS NULL)",
             "        OR (X.PAGAMENTOS > 0 AND X.VALOR > X.PAGO + X.RESSARCIDO))",
             "   AND X.VALOR_ABERTO - X.RESSARCIMENTO_ABERTO > 0",
             "   AND X.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"})
        Qr_Ressarcimento->SQL().Add(QString::fromUtf8(l));
    Qr_Ressarcimento->BeforeOpen = [this](TDataSet* ds) { Qr_RessarcimentoBeforeOpen(ds); };

}

// Binds from the record MainTable is on at the moment of opening. A change of invoice or supplier
// therefore reaches the query just when it is closed and opened again, as calculaRessarcimento
// does.
void TF_Nota_Entrada_Detalhe_Novo::Qr_RessarcimentoBeforeOpen(TDataSet*)
{
    Qr_Ressarcimento->ParamByName(QStringLiteral("CGC_FORNECEDOR"))->SetAsString(campo(MainTable, "CGC_FORNECEDOR")->AsString());
    Qr_Ressarcimento->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(campo(MainTable, "CODIGO_EMPRESA")->Value());
    Qr_Ressarcimento->ParamByName(nota_entrada_detalhe_novo_fechamento_local::kChave)->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_fechamento_local::kChave)->Value());
}

void TF_Nota_Entrada_Detalhe_Novo::Q_CartaFreteAfterOpen(TDataSet* DataSet)
{
    // FindField gives null for a column the query does not return, where FieldByName would raise
    // an exception. The format is thus applied to whichever of the two columns is present.
    for (const char* c : {"VALOR_CTE", "VALOR_CARTA_FRETE"})
        if (TField* f = DataSet->FindField(QString::fromLatin1(c)))
            f->SetDisplayFormat(QStringLiteral("##,###,##0.00"));
}

// Reads the company's setting again at each opening, at the cost of one extra query, so a change
// of the parameter or of the invoice's company takes effect the next time the list is opened.
void TF_Nota_Entrada_Detalhe_Novo::Q_CompraBeforeOpen(TDataSet*)
{
    Q_Compra->ParamByName(QStringLiteral("console"))->SetValue(Variant(utilizaConsoleDivergencia()));
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DivergenciasBeforeOpen(TDataSet*)
{
    Q_Divergencias->ParamByName(nota_entrada_detalhe_novo_fechamento_local::kChave)->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_fechamento_local::kChave)->Value());
}

// A company without a parameter row and a null parameter both count as 0, which makes Q_Compra
// list the divergences without filtering on occurrence items.
int TF_Nota_Entrada_Detalhe_Novo::utilizaConsoleDivergencia()
{
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(UTILIZA_CONSOLE_DIVERGENCIA, 0) CONSOLE FROM KORVEL_MAT.NOTA_ENTRADA_PARAMETROS"),
                   QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                  {{QStringLiteral("CODIGO_EMPRESA"), campo(MainTable, "CODIGO_EMPRESA")->Value()}});
    return q->IsEmpty() ? 0 : inteiro(q->Fields(0));
}

// The Close is needed because opening a dataset that is already open does nothing, and the rows of
// the previous key would stay. It takes the query as a parameter because the divergence window has
// a Q_Compra of its own, filled through the same method.
void TF_Nota_Entrada_Detalhe_Novo::abreDivergencias(TQuery* q, double chave)
{
    q->Close();
    q->ParamByName(nota_entrada_detalhe_novo_fechamento_local::kChave)->SetAsFloat(chave);
    q->Open();
}

// The return lots of the invoice's bulletins: finished by a closing, open again by a reopening.
void TF_Nota_Entrada_Detalhe_Novo::marcaLotesDevolucao(bool finalizados)
{
    // A lot counts when it hangs from a bulletin of this invoice and its outgoing invoice belongs
    // to the same order as that bulletin; lots tied to an invoice of another order are left alone.
    auto lotes = abre({QStringLiteral("SELECT /*PRG #1754*/ L.ID_LOTE_DEVOLUCAO"),
                       QStringLiteral("  FROM KORVEL_VEN.LOTE_DEVOLUCAO L, KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_MAT.NOTA_SAIDA NS"),
                       QStringLiteral(" WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                       QStringLiteral("   AND L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"),
                       QStringLiteral("   AND NS.SEQUENCIAL_NOTA_SAIDA = L.SEQUENCIAL_NOTA_SAIDA"),
                       QStringLiteral("   AND NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO")},
                      {{nota_entrada_detalhe_novo_fechamento_local::kChave, MainTable->FieldByName(nota_entrada_detalhe_novo_fechamento_local::kChave)->Value()}});
    if (lotes->IsEmpty())
        return;
    // The ids travel through the CLAUSULA_IN table under key 80, which both updates below read.
    // Clearing first keeps ids left by an earlier use of that key from being updated along with
    // these; the number must stay the same in all four places.
    U_Rotinas_BD::LimpaClausulaIn(80);
    for (lotes->First(); !lotes->Eof(); lotes->Next())
        U_Rotinas_BD::InsereClausulaIn(80, lotes->Fields(0)->Value());
    // Both directions write the two columns together, so a lot has either an end date with its
    // user or neither. Date and user are those of the database session, not of the workstation.
    if (finalizados)
        nota_entrada_detalhe_novo_fechamento_local::executa({QStringLiteral("BEGIN"),
                 QStringLiteral("  UPDATE KORVEL_VEN.LOTE_DEVOLUCAO SET DATA_FIM_PROCESSO = SYSDATE, USUARIO_FIM_PROCESSO = USER"),
                 QStringLiteral("   WHERE ID_LOTE_DEVOLUCAO IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 80);"),
                 QStringLiteral("END;")},
                {});
    else
        nota_entrada_detalhe_novo_fechamento_local::executa({QStringLiteral("BEGIN"),
                 QStringLiteral("  UPDATE KORVEL_VEN.LOTE_DEVOLUCAO SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL"),
                 QStringLiteral("   WHERE ID_LOTE_DEVOLUCAO IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 80);"),
                 QStringLiteral("END;")},
                {});
}

// Tells whether the next click closes (true) or reopens (false). The action stored for the button
// holds just for the key it was stored with: with 500 stored and 501 handed over, the status of
// the current record is used, so D, V or an empty status means closing, and F, C or R means
// reopening. Without an open table the answer is closing.
bool TF_Nota_Entrada_Detalhe_Novo::FechaNota(double chave) const
{
    if (!acaoFecharNota_.IsNull() && acaoFecharNota_.AsFloat() == chave)
        return acaoFechar_;
    // Not the invoice the button was set for (an import hands over a new one): its status decides.
    if (!MainTable || !MainTable->Active())
        return true;
    const QString situacao = MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    return situacao != QLatin1String("F") && situacao != QLatin1String("C") && situacao != QLatin1String("R");
}

// Steps common to both directions, then one branch, then the save. Each refusal ends in Abort,
// whose exception skips the remaining steps, so the order decides which message the user gets
// first. Steps 3 and 4 apply to a closing alone; the rest run for a reopening too.
void TF_Nota_Entrada_Detalhe_Novo::b_conferir_notaClick(QObject*)
{
    // 1.
    Tipo_Operacao = QStringLiteral("N");
    EnviaWebHooks = QStringLiteral("N");
    // Clears what an earlier click may have left when it was stopped between the key check and the
    // sending. Otherwise that confirmation could be sent along with another invoice.
    confirmacaoManifestoPendente_ = false;
    // 2.
    const double chave = vNotaImportacaoXML ? SequenceNotaEntradaImportacao : MainTable->FieldByName(nota_entrada_detalhe_novo_fechamento_local::kChave)->AsFloat();
    // Decided once, before assumeNota and the save in step 8. Steps 3, 4 and 14 share this value,
    // so a status that changes on the way cannot mix the checks of one direction with the branch
    // of the other.
    const bool fechar = FechaNota(chave);
    // An invoice handed over without being shown (an import) is closed on its own data, not on
    // what the form kept of the invoice shown before.
    assumeNota(false);
    // 3.
    if (fechar)
        checaSituacaoChaveFechamento();
    // 4.
    if (fechar && GroupBox6->Visible())
        checaRecepcaoFisica(chave);
    // 5.
    if (!campo(MainTable, "IMPORTACAO_TOLVEX_API")->IsNull()) {
        MessageDlg(nota_entrada_detalhe_novo_fechamento_local::txt::ApiContabil, mtError, {mbOK});
        Abort();
    }
    // 6.
    validaRegraFinanceira();
    // 7.
    if (campo(MainTable, "DATA_EMISSAO")->IsNull() && !vNotaImportacaoXML) {
        // Only an interactive closing insists on the issue date; an import goes on without it.
        MessageDlg(nota_entrada_detalhe_novo_fechamento_local::txt::DataEmissao, mtError, {mbOK});
        Abort();
    }
    // 8.
    if (emEdicao(MainTable)) {
        // The checks that follow query the database by key and would not see values still held in
        // the form. Saving comes first, and the record is put back into edit mode because later
        // steps write fields of it.
        Grava();
        MainTable->Edit();
    }
    // 9.
    if (inteiro(campo(MainTable, "IMPORTADA")) == 1)
        b_gera_tributacaoClick(this);
    // 10.
    if (campo(MainTable, "ORIGEM")->AsString() == QLatin1String("A")) {
        MessageDlg(nota_entrada_detalhe_novo_fechamento_local::txt::OrigemAutomatica, mtWarning, {mbOK});
        Abort();
    }
    // 11.
    checaNotaDevolucao(chave);
    // 12 waits for the branch's own checks (the lots are written with the close or the reopening).
    // 13.
    const char* const lembrados[] = {"SITUACAO", "DESCRICAO_SITUACAO", "USUARIO_BAIXA_DIVERGENCIA", "DATA_BAIXA_DIVERGENCIA",
                                     "JUSTIFICATIVA_BAIXA_DIVERGEN"};
    // Runs parallel to lembrados, so both must keep the same order. SITUACAO has to stay first:
    // the error path looks at index 0 to decide whether there is a previous status to restore. The
    // values are taken before the branch, which overwrites them.
    std::vector<Variant> anteriores;
    for (const char* n : lembrados)
        anteriores.push_back(campo(MainTable, n)->Value());
    // 14.
    if (fechar)
        ramoFechamento();
    else
        ramoReabertura();
    // 15. A failed save puts the previous status back and saves it without the web hook.
    try {
        Grava();
        MainTable->Edit();
    } catch (...) {
        // The original error is held because the recovery below saves again. Rethrowing it at the
        // end lets the caller see why the close failed; if the second save fails as well, that
        // newer exception leaves instead.
        const std::exception_ptr erro = std::current_exception();
        if (!emEdicao(MainTable))
            MainTable->Edit();
        // With D before and F set by the branch, a failed save brings D back together with its
        // description and write-off data. A record that had no status yet keeps the new values, as
        // there is nothing to return to.
        if (!anteriores[0].IsNull() && !anteriores[0].AsString().isEmpty()) {
            for (size_t i = 0; i < anteriores.size(); ++i)
                campo(MainTable, lembrados[i])->SetValue(anteriores[i]);
        }
        EnviaWebHooks = QStringLiteral("N");
        Grava();
        MainTable->Edit();
        std::rethrow_exception(erro);
    }
    // 16.-21.
    atualizaTelaAposFechamento();
}

// The key's status at the tax authority; the recipient confirmation it may need is written with
// the close itself.
void TF_Nota_Entrada_Detalhe_Novo::checaSituacaoChaveFechamento()
{
    // Three conditions have to hold: the setting is on, the species is NFE in any letter case, and
    // an access key is present. When one is missing the method does nothing, and the pending
    // confirmation stays false as the click handler left it.
    if (inteiro(configuracao("valida_situacao_ne_fechamento")) == 1
        && campo(MainTable, "ESPECIE")->AsString().toUpper() == QLatin1String("NFE")
        && !campo(MainTable, "CHAVE_ACESSO_NFE")->AsString().isEmpty()) {
        const QString especie = campo(MainTable, "ESPECIE")->AsString().toUpper();
        const QString chaveAcesso = campo(MainTable, "CHAVE_ACESSO_NFE")->AsString();
        auto q = abre({QStringLiteral("SELECT korvel_fis.pkg_mde.fn_situacao_chave(:pn_cod_empresa, :pv_tipo_consulta,:pv_chave) vv_retorno FROM DUAL")},
                      {{QStringLiteral("pn_cod_empresa"), campo(MainTable, "CODIGO_EMPRESA")->AsString()},
                       {QStringLiteral("pv_tipo_consulta"), especie},
                       {QStringLiteral("pv_chave"), chaveAcesso}});
        const QString retorno = q->FieldByName(QStringLiteral("vv_retorno"))->AsString();
        if (!retorno.contains(QLatin1String("AUTORIZADA"))) {
            // The status shown to the user is what follows the last bar of the answer:
            // "a|b|CANCELADA" gives CANCELADA. An answer without a bar leaves the status blank in
            // the message, but the closing is refused all the same.
            const int bar = retorno.lastIndexOf(QLatin1Char('|'));
            const QString situacao = bar < 0 ? QString() : retorno.mid(bar + 1);
            const QString msg = QStringLiteral("Nota de Entrada ") + campo(MainTable, "NOTA_ENTRADA")->AsString() + QStringLiteral(", Chave de Acesso ")
                                + chaveAcesso + QStringLiteral(" não pode ser fechada, pois encontra-se com a situação na sefaz de: ") + situacao
                                + QStringLiteral("!");
            // An import gets an exception that carries the text, which its caller can record. On
            // screen the message is shown first and the silent Abort then stops the handler.
            if (vNotaImportacaoXML)
                throw Exception(msg);
            MessageDlg(msg, mtError, {mbOK});
            Abort();
        }
        auto manifesto = abre({QStringLiteral("SELECT /*PRG #1754*/ COUNT(*) QTDE FROM KORVEL_NFE.HISTORICO_MANIFESTO"),
                               QStringLiteral(" WHERE EVENTO = '1' AND CHAVE_ACESSO = :CHAVE")},
                              {{QStringLiteral("CHAVE"), chaveAcesso}});
        // Pending when the history holds no event '1' for this key, so an invoice already
        // confirmed is not confirmed again. The key is kept beside the flag because ramoFechamento
        // does the sending later.
        confirmacaoManifestoPendente_ = manifesto->Fields(0)->AsInteger() == 0;
        chaveManifesto_ = chaveAcesso;
    }
}

// Physical reception of an occurrence bulletin's goods.
void TF_Nota_Entrada_Detalhe_Novo::checaRecepcaoFisica(double chave)
{
    // Reopened for the company of this invoice, since the parameters may still be those of another
    // company.
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(campo(MainTable, "CODIGO_EMPRESA")->Value());
    Q_Parametros->Open();
    auto bo = abre({QStringLiteral("SELECT /*PRG #1754*/ B.GERA_RECEPCAO_FISICA, M.QUEBRA_PESO"),
                    QStringLiteral("  FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_VEN.MOTIVO_DEVOLUCAO_VENDA M"),
                    QStringLiteral(" WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                    QStringLiteral("   AND M.CODIGO_MOTIVO_DEVOLUCAO_VENDA(+) = B.CODIGO_MOTIVO_DEVOLUCAO_VENDA")},
                   {{nota_entrada_detalhe_novo_fechamento_local::kChave, chave}});
    const double limite = Q_Parametros->IsEmpty() ? 0 : campo(Q_Parametros, "LIMITE_QUEBRA_PESO")->AsFloat();
    // Checked on the first bulletin row alone. With values 0 and 1 and a limit of 5 the
    // differences are counted; with a limit of 0, or no parameter row, the check is off. The limit
    // just switches the check on: the difference itself is compared with the 1 in the query below.
    if (!bo->IsEmpty() && inteiro(bo->Fields(0)) == 0 && inteiro(bo->Fields(1)) == 1 && limite > 0) {
        auto dif = abre({QStringLiteral("SELECT COUNT(*) QTDE FROM TABLE(KORVEL_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:SEQUENCIAL_NOTA))"),
                         QStringLiteral(" WHERE DIFERENCA_AJUSTE_MANUAL >= 1")},
                        {{QStringLiteral("SEQUENCIAL_NOTA"), chave}});
        if (dif->Fields(0)->AsInteger() > 0) {
            // An import is not stopped here. The divergence is flagged for it and the remaining
            // steps go on, whereas a user on screen has to resolve it first.
            if (vNotaImportacaoXML) {
                DefineEncontrouDivergencia(true);
            } else {
                MessageDlg(nota_entrada_detalhe_novo_fechamento_local::txt::RecepcaoFisica, mtError, {mbOK});
                Abort();
            }
        }
    }
}

// A live sales-return NF-e keeps its incoming invoice closed.
void TF_Nota_Entrada_Detalhe_Novo::checaNotaDevolucao(double chave)
{
    auto dev = abre({QStringLiteral("SELECT /*PRG #1754*/ NF.SITUACAO"),
                     QStringLiteral("  FROM KORVEL_MAT.ENTRADA_NOTA_DEVOLUCAO E, KORVEL_MAT.NOTA_DEVOLUCAO D, KORVEL_MAT.NOTA_SAIDA NS,"),
                     QStringLiteral("       KORVEL_NFE.NOTA_FISCAL NF"),
                     QStringLiteral(" WHERE E.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                     QStringLiteral("   AND D.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO"),
                     QStringLiteral("   AND NS.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA"),
                     QStringLiteral("   AND NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL")},
                    {{nota_entrada_detalhe_novo_fechamento_local::kChave, chave}});
    if (!dev->IsEmpty()) {
        const QString sit = dev->Fields(0)->AsString();
        // Stops only an invoice that is now F, so in practice a reopening. A null status of the
        // linked note reads as an empty string, which is not "C", and therefore blocks as well.
        if (sit != QLatin1String("C") && campo(MainTable, "SITUACAO")->AsString() == QLatin1String("F")) {
            MessageDlg(nota_entrada_detalhe_novo_fechamento_local::txt::NotaDevolucao, mtError, {mbOK});
            Abort();
        }
        // With the return note cancelled, the incoming invoice stops counting as imported. In the
        // closing that follows, Verifica_Divergencia then skips the average cost update, which it
        // runs just for IMPORTADA = 1. Step 9 has already run by now and still saw the old value.
        if (sit == QLatin1String("C")) {
            if (!emEdicao(MainTable))
                MainTable->Edit();
            campo(MainTable, "IMPORTADA")->SetValue(Variant(0));
        }
    }
}

// The screen after the close or the reopening: divergences, what may be edited, the cost tab.
void TF_Nota_Entrada_Detalhe_Novo::atualizaTelaAposFechamento()
{
    // 16.
    for (TQuery* q : {Q_DivergenciaRecepcaoFisica, Q_DivergenciaRecepcaoFisicaDet}) {
        q->Close();
        q->Open();
    }
    const QString situacao = campo(MainTable, "SITUACAO")->AsString();
    // F, C, R and O lock the screen; D, V and an empty status leave it open for correction.
    const bool editavel = situacao != QLatin1String("F") && situacao != QLatin1String("C") && situacao != QLatin1String("R")
                          && situacao != QLatin1String("O");
    // 17. / 18.
    ativaDesativaTela(editavel);
    // Comes after the general switch so that the choice between supplier and customer, which
    // depends on DEVOLUCAO, has the last word on those fields.
    if (editavel)
        HabilitaFornecedorOuCliente(inteiro(campo(MainTable, "DEVOLUCAO")));
    // 19.
    if (PageControl1->ActivePage() == TabSheetCusto) {
        reabre(Q_Titulo_Pagar);
        if (tbsTituloReceber->TabVisible())
            reabre(Q_Titulo_Compensacao);
        controlaBotoesTitulosPagar();
        if (PageControl1->OnChange)
            PageControl1->OnChange(PageControl1);
    }
    // 20.
    b_baixar->SetEnabled(situacao == QLatin1String("D") || situacao == QLatin1String("V"));
    // 21.
    exibeConsultaSefaz();
    configuraAbaTransporte();
}

// The inventory check comes first because it only reads. Verifica_Divergencia does not stop on
// divergences: it sets D or V and returns, so the lots and the confirmation are written in those
// cases too. Only an exception, Abort included, keeps them from being written, and then
// Tipo_Operacao stays at "N".
void TF_Nota_Entrada_Detalhe_Novo::ramoFechamento()
{
    if (verificaInventarioFinalizado(QStringLiteral("Fechar")))
        Abort();
    Verifica_Divergencia();
    Tipo_Operacao = QStringLiteral("I");
    // Every check has passed: the return lots and the recipient confirmation go with the close,
    // in the transaction that the save commits or rolls back.
    marcaLotesDevolucao(true);
    if (confirmacaoManifestoPendente_) {
        nota_entrada_detalhe_novo_fechamento_local::executa({QStringLiteral("Begin"),
                 QStringLiteral("   Korvel_fis.pkg_mde.manifesto_mde_individual(:pv_manifesto_tipo, :pv_tipo_consulta,:pv_chave, :pv_codigo_empresa, :pv_justificativa);"),
                 QStringLiteral("END;")},
                {{QStringLiteral("pv_manifesto_tipo"), QStringLiteral("1")},
                 {QStringLiteral("pv_tipo_consulta"), campo(MainTable, "ESPECIE")->AsString().toUpper()},
                 {QStringLiteral("pv_chave"), chaveManifesto_},
                 {QStringLiteral("pv_codigo_empresa"), campo(MainTable, "CODIGO_EMPRESA")->AsString()},
                 {QStringLiteral("pv_justificativa"), Variant()}});
        // Cleared once the call has gone through, so another pass does not send the confirmation
        // twice. If the call raises, the exception leaves before this line and the save is not
        // reached.
        confirmacaoManifestoPendente_ = false;
    }
}

// Returns true when the operation is blocked, after telling the user why. The action text has two
// uses: it picks the date rule and it is the verb in the message, so callers must pass exactly
// "Fechar" or "Reabrir". Other values are never blocked.
bool TF_Nota_Entrada_Detalhe_Novo::verificaInventarioFinalizado(const QString& action)
{
    QString data;
    // Closing compares whole days and strictly, reopening is tighter. With the stock base date on
    // day 10 at 14:00 and an entry date of day 10, closing passes, because 10 is not before 10,
    // but reopening is blocked, because midnight is before 14:00. Without the base date option the
    // end of counting is used instead, and a reopening on the day the inventory was created is
    // blocked as well.
    if (action == QLatin1String("Fechar"))
        data = QStringLiteral("   AND ((PP.UTILIZA_DATA_BASE_INVENTARIO = 1 AND N.DATA_ENTRADA < TRUNC(I.DATA_BASE_ESTOQUE))"
                              "     OR (NVL(PP.UTILIZA_DATA_BASE_INVENTARIO, 0) = 0 AND N.DATA_ENTRADA < TRUNC(I.DATA_FIM_CONTAGEM)))");
    else if (action == QLatin1String("Reabrir"))
        data = QStringLiteral("   AND ((PP.UTILIZA_DATA_BASE_INVENTARIO = 1 AND N.DATA_ENTRADA <= I.DATA_BASE_ESTOQUE)"
                              "     OR (NVL(PP.UTILIZA_DATA_BASE_INVENTARIO, 0) = 0 AND (N.DATA_ENTRADA < TRUNC(I.DATA_FIM_CONTAGEM)"
                              "         OR (N.DATA_ENTRADA = TRUNC(I.DATA_CRIACAO) AND I.DATA_CRIACAO <= I.DATA_FIM_CONTAGEM))))");
    else
        return false;
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ DISTINCT I.ID_INVENTARIO"),
                   QStringLiteral("  FROM KORVEL_PCP.INVENTARIO I, KORVEL_PCP.INVENTARIO_PRODUTO IP, KORVEL_VEN.PRODUTO P, KORVEL_MAT.MATERIAL M,"),
                   QStringLiteral("       KORVEL_MAT.ITEM_ENTRADA IE, KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.ALMOXARIFADO A, KORVEL_PCP.PARAMETROS PP,"),
                   QStringLiteral("       KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C"),
                   QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                   QStringLiteral("   AND IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"),
                   QStringLiteral("   AND M.CODIGO_MATERIAL = IE.CODIGO_MATERIAL AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
                   QStringLiteral("   AND IP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND I.ID_INVENTARIO = IP.ID_INVENTARIO"),
                   QStringLiteral("   AND I.SITUACAO = 2"),
                   QStringLiteral("   AND A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = N.CODIGO_EMPRESA"),
                   QStringLiteral("   AND PP.CODIGO_EMPRESA = A.CODIGO_EMPRESA"),
                   QStringLiteral("   AND C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA AND C.ATUALIZA_ESTOQUE_ENTRADA = 'N'"),
                   data,
                   QStringLiteral(" ORDER BY I.ID_INVENTARIO")},
                  {{nota_entrada_detalhe_novo_fechamento_local::kChave, MainTable->FieldByName(nota_entrada_detalhe_novo_fechamento_local::kChave)->Value()}});
    if (q->IsEmpty())
        return false;
    MessageDlg(QStringLiteral("Atenção! Não é possível ") + action + QStringLiteral(" a Nota pois existe o Inventário ")
                   + q->Fields(0)->AsString() + QStringLiteral(" finalizado com data posterior a data de Entrada da Nota."),
               mtError, {mbOK});
    return true;
}

// Validates the invoice, counts its divergences and writes the resulting status into the record
// without saving it; the click handler saves afterwards. It also opens the divergence window and
// sets the write-off controls.
void TF_Nota_Entrada_Detalhe_Novo::Verifica_Divergencia()
{
    const QString situacao = campo(MainTable, "SITUACAO")->AsString();
    // A cancelled or denied invoice is no longer the clerk's to close: its status stays.
    if (situacao == QLatin1String("C") || situacao == QLatin1String("R"))
        return;
    const Variant chave = MainTable->FieldByName(nota_entrada_detalhe_novo_fechamento_local::kChave)->Value();
    // 1. / 2.
    validaNota(chave);
    nota_entrada_detalhe_novo_fechamento_local::executa({QStringLiteral("BEGIN"), QStringLiteral(" KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE; "),
             QStringLiteral(" KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_ITENS_OBS_TITULO(:SEQUENCIAL_NOTA);"),
             QStringLiteral(" KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE; "), QStringLiteral("END;")},
            {{QStringLiteral("SEQUENCIAL_NOTA"), chave}});
    // 3.
    auto conta = [&](const char* tipo) {
        auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ COUNT(*) TOTAL"), QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA"),
                       QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                       QStringLiteral("   AND TIPO = :TIPO AND NVL(SITUACAO, 'P') <> 'R'")},
                      {{nota_entrada_detalhe_novo_fechamento_local::kChave, chave}, {QStringLiteral("TIPO"), QString::fromLatin1(tipo)}});
        return q->FieldByName(QStringLiteral("TOTAL"))->AsInteger();
    };
    const qint64 obrigatorias = conta("O");
    const qint64 advertencias = conta("A");
    // 4. Warnings already written off keep a closed invoice closed.
    const bool baixada = situacao == QLatin1String("F") && !campo(MainTable, "DATA_BAIXA_DIVERGENCIA")->IsNull();
    bool warn = advertencias > 0 && !baixada;
    motivoAdvertencia_.clear();
    if (inteiro(campo(MainTable, "IMPORTADA")) == 1) {
        // A failed cost update does not stop the closing; it turns it into a warning, even where
        // the earlier warnings were written off. An EAbort carries no reason, so
        // motivoAdvertencia_ stays empty, while other exceptions leave their text there. Step 8
        // relies on that difference.
        try {
            atualizaDadosCustoMedioUnitario();
        } catch (const EAbort&) {
            warn = true;
        } catch (const std::exception& e) {
            warn = true;
            motivoAdvertencia_ = QString::fromUtf8(e.what());
        }
    }
    // 5. / 6.
    if (MainTable->State() != dsEdit && MainTable->State() != dsInsert)
        MainTable->Edit();
    // Mandatory divergences win over warnings: 1 of type O and 3 of type A give D, 0 and 3 give V,
    // 0 and 0 give F. Of the three outcomes, just F asks for the web hook.
    if (obrigatorias > 0) {
        campo(MainTable, "SITUACAO")->SetAsString(QStringLiteral("D"));
        campo(MainTable, "DESCRICAO_SITUACAO")->SetAsString(QStringLiteral("DIVERGÊNCIAS"));
    } else if (warn) {
        campo(MainTable, "SITUACAO")->SetAsString(QStringLiteral("V"));
        campo(MainTable, "DESCRICAO_SITUACAO")->SetAsString(QStringLiteral("ADVERTÊNCIAS"));
    } else {
        campo(MainTable, "SITUACAO")->SetAsString(QStringLiteral("F"));
        campo(MainTable, "DESCRICAO_SITUACAO")->SetAsString(QStringLiteral("FECHADA"));
        abreDivergencias(Q_Compra, chave.AsFloat());
        EnviaWebHooks = QStringLiteral("S");
    }
    // 7.
    if (V_Ressarcimento_Automatico != QLatin1String("N"))
        calculaRessarcimento();
    // 8.
    if (obrigatorias > 0 || warn) {
        // An import must not wait on a window, so it gets a flag instead. If the cost update alone
        // failed and left a text, the flag is false; if it ended in an EAbort, the reason is empty
        // and the flag is true.
        if (vNotaImportacaoXML) {
            // The conference tab is where the divergence rows are; an item's refusal alone is
            // told by the import and shown on the items tab.
            DefineEncontrouDivergencia(obrigatorias > 0 || advertencias > 0 || motivoAdvertencia_.isEmpty());
        } else if (F_Consulta_Divergencia_Detalhe_Novo) {
            // The window's query is filled before it is shown, and ShowModal returns when the user
            // closes it. The form's own list is read afterwards, so it includes what was changed
            // meanwhile.
            abreDivergencias(F_Consulta_Divergencia_Detalhe_Novo->Q_Compra, chave.AsFloat());
            F_Consulta_Divergencia_Detalhe_Novo->ShowModal();
        }
        abreDivergencias(Q_Compra, chave.AsFloat());
    }
    // 9.
    const QString agora = campo(MainTable, "SITUACAO")->AsString();
    // Writing off from the button is offered for warnings and only while the reopen button is
    // disabled; the menu item looks at the status alone.
    b_baixar->SetEnabled(agora == QLatin1String("V") && !b_reabrir->Enabled());
    BaixarDivergencias1->SetEnabled(agora == QLatin1String("V"));
    ReabrirDivergencias1->SetEnabled(false);
}

// Writes the reimbursement into the record, replacing what was there. With "N" the value written
// is 0. "P" asks the user when no value is set yet, and other modes take the total without asking.
void TF_Nota_Entrada_Detalhe_Novo::calculaRessarcimento()
{
    double valor = 0;
    if (V_Ressarcimento_Automatico != QLatin1String("N")) {
        Qr_Ressarcimento->Close();
        Qr_Ressarcimento->Open();
        // The total is a window sum repeated on each row, so reading the first row is enough;
        // adding the rows up would count it several times. No rows means nothing to reimburse.
        valor = Qr_Ressarcimento->IsEmpty() ? 0 : campo(Qr_Ressarcimento, "TOTAL_SALDO_COMPENSAR")->AsFloat();
        // The question is put just while VALOR_RESSARCIMENTO is still 0. With a balance of 400,
        // Yes writes 400, and No or closing the dialog writes 0, so the question returns at the
        // next closing. A value already set is replaced by the new total without asking.
        if (V_Ressarcimento_Automatico == QLatin1String("P") && campo(MainTable, "VALOR_RESSARCIMENTO")->AsFloat() == 0) {
            const double adiantamento = Qr_Ressarcimento->IsEmpty() ? 0 : campo(Qr_Ressarcimento, "SALDO_ADIANTAMENTO")->AsFloat();
            const QString pergunta = QStringLiteral("O(s) adiantamentos(s) selecionados(s) de (R$ ") + nota_entrada_detalhe_novo_fechamento_local::formata(adiantamento)
                                     + QStringLiteral(") ultrapassam o Valor do Acerto (R$ ") + nota_entrada_detalhe_novo_fechamento_local::formata(campo(MainTable, "VALOR_TOTAL")->AsFloat())
                                     + QStringLiteral("), restando um Saldo a Compensar de (R$ ") + nota_entrada_detalhe_novo_fechamento_local::formata(valor)
                                     + QStringLiteral(").  Deseja gerar um ressarcimento neste valor?");
            if (MessageDlg(pergunta, mtConfirmation, {mbYes, mbNo}) != mrYes)
                valor = 0;
        }
    }
    if (!emEdicao(MainTable))
        MainTable->Edit();
    campo(MainTable, "VALOR_RESSARCIMENTO")->SetValue(Variant(valor));
}

// Checks the current record of Q_Item_Entrada against a table of required import fields and stops
// at the first one missing. The order of the table is the order in which the user is led through
// the gaps; a new requirement is one more row.
void TF_Nota_Entrada_Detalhe_Novo::validaDadosImportacao()
{
    struct Teste {
        // Field name used for the lookup, and also handed to the item form so that it can show the
        // field.
        const char* campo;
        // Zero counts as missing too, for amounts where 0 cannot be meant.
        bool zeroFalha;
        // Just null counts as missing. When false, a text of blanks alone fails as well.
        bool nuloApenas;
        const char* mensagem;
    };
    static const Teste testes[] = {
        {"TIPO_DI", false, true, "Para nota de importação é necessário informar o Tipo DI!"},
        {"NUMERO_DI", false, false, "Para nota de importação é necessário informar o Número DI!"},
        {"DATA_REGISTRO_DI", false, false, "Para nota de importação é necessário informar a Data Registro DI!"},
        {"ID_ENTIDADE_EXPORTADOR", false, false, "Código do exportador incorreto ou não informado!"},
        {"UF_DESEMBARACO", false, false, "Para nota de importação é necessário informar a UF Desembaraço!"},
        {"LOCAL_DESEMBARACO", false, false, "Para nota de importação é necessário informar o Local Desembaraço!"},
        {"DATA_DESEMBARACO", false, false, "Para nota de importação é necessário informar a Data Desembaraco!"},
        {"BASE_CALCULO_IMPORTACAO", true, true, "Para nota de importação é necessário informar a base de Cálculo do Imposto de Importação!"},
        {"DESPESAS_ADUANEIRAS", false, true, "Para nota de importação é necessário informar o valor de despesas aduaneiras!"},
        {"IOF", false, true, "Para nota de importação é necessário informar o imposto sobre operações financeiras (IOF)!"},
    };
    for (const Teste& t : testes) {
        TField* f = Q_Item_Entrada->FindField(QString::fromLatin1(t.campo));
        // A column the query does not return is treated as missing. IOF at 0 passes and fails only
        // when null, BASE_CALCULO_IMPORTACAO fails for null and for 0, and a NUMERO_DI of blanks
        // fails after trimming. The null test on the field comes first because the later ones use
        // it.
        const bool falta = !f || f->IsNull() || (!t.nuloApenas && f->AsString().trimmed().isEmpty())
                           || (t.zeroFalha && f->AsFloat() == 0);
        if (falta) {
            MessageDlg(QString::fromUtf8(t.mensagem), mtWarning, {mbOK});
            // The item form is optional here: without it the user still gets the message. This has
            // to precede Abort, which leaves the method.
            if (F_Nota_Entrada_Detalhe_Item_Novo)
                F_Nota_Entrada_Detalhe_Item_Novo->MostraCampoImportacao(QString::fromLatin1(t.campo));
            Abort();
        }
    }
}

} // namespace korvel::invoices
