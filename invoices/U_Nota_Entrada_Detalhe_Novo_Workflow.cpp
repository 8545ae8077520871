// Reopening a closed invoice, sending its divergences to analysis, writing them off (directly
// with a justification or through the approval workflow) and the screen lock that follows the
// workflow's decision.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Consulta_Divergencia_Baixar.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"
#include "printing/U_Login_Confirmacao.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_workflow_local {

// Serves both as the field name in MainTable and as the bind name in the queries, so SQL used with
// it must spell the parameter :SEQUENCIAL_NOTA_ENTRADA.
const QString kChave = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

namespace txt {
const QString AprovacaoFinanceira = QStringLiteral("Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o cancelamento da aprovação para depois reabrir a nota!");
const QString ConfirmaEnvio = QStringLiteral("Confirma o envio das divergências da Nota Fiscal de Entrada para Análise?");
const QString ConfirmaDesfazer = QStringLiteral("Deseja \"desfazer\" o envio das divergências da Nota Fiscal de Entrada para Análise?");
const QString DesfazerResolucao = QStringLiteral("É necessário desfazer a Resolução no Console de Divergências Compras Suprimentos antes de Desfazer o Envio!");
// This caption and the next also hold the state of b_EnviarAnalise: b_EnviarAnaliseClick compares
// the button's text with them to choose between sending and undoing. The caption set in the form
// must match one of them exactly, otherwise neither branch runs.
const QString EnviarAnalise = QStringLiteral("Enviar para Análise");
const QString DesfazerEnvio = QStringLiteral("Desfazer Envio");
const QString RecepcaoFisica = QStringLiteral("Não é possível baixar divergências do tipo Recepção Física.");
const QString SemPermissao = QStringLiteral("ATENÇÃO! Usuário sem permissão para Baixar Divergência!\rVerifique em Parâmetros de Materiais, aba Compras, sub-aba Usuários!");
const QString WorkflowObrigatorio = QStringLiteral("Para baixar divergências pelo workflow é necessário resolver todas as divergências do tipo \"Obrigatório!\"");
const QString Obrigatorio = QStringLiteral("É necessário resolver todas as divergências do tipo \"Obrigatório!\"");
} // namespace txt

// The callers ask for two types: O stops the write-off, and A lets the workflow path go on but
// requires a justification.
bool existeDivergencia(const Variant& chave, const QString& tipo)
{
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ COUNT(*) QTDE FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA"),
                   QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND TIPO = :TIPO")},
                  {{kChave, chave}, {QStringLiteral("TIPO"), tipo}});
    return q->Fields(0)->AsInteger() > 0;
}

// Returns 0 for a company with no parameter row as well as for a null or zero setting. The callers
// treat 0 as direct write-off and any other value as the approval workflow.
int formaBaixarDivergencia(const Variant& empresa)
{
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(FORMA_BAIXAR_DIVERGENCIA, 0) FORMA FROM KORVEL_MAT.NOTA_ENTRADA_PARAMETROS"),
                   QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                  {{QStringLiteral("CODIGO_EMPRESA"), empresa}});
    return q->IsEmpty() ? 0 : inteiro(q->Fields(0));
}

// The justification dialog, released whatever its answer; empty when cancelled.
bool pedeJustificativa(QString& texto)
{
    F_Consulta_Divergencia_Baixar = CreateForm<TF_Consulta_Divergencia_Baixar>(nullptr);
    // The guard frees the dialog and clears the global pointer on every way out, including an
    // exception thrown by ShowModal.
    struct Libera {
        ~Libera()
        {
            if (F_Consulta_Divergencia_Baixar)
                F_Consulta_Divergencia_Baixar->Free();
            F_Consulta_Divergencia_Baixar = nullptr;
        }
    } libera;
    if (F_Consulta_Divergencia_Baixar->ShowModal() != mrOk)
        return false;
    // The text has to be copied here, while the dialog still exists; the guard destroys it on
    // return. When the dialog is cancelled, texto keeps whatever the caller had in it.
    texto = F_Consulta_Divergencia_Baixar->Memo1->Text();
    return true;
}

} // namespace nota_entrada_detalhe_novo_workflow_local
} // namespace

// Works in two halves: refusals that leave through Abort, then the writes. The database statements
// run at once, but the header changes only sit in MainTable, which is left in edit state, so the
// caller still has to save. The numbers in the step comments do not follow the running order.
void TF_Nota_Entrada_Detalhe_Novo::ramoReabertura()
{
    const Variant chave = MainTable->FieldByName(nota_entrada_detalhe_novo_workflow_local::kChave)->Value();
    // 1. / 2.
    if (verificaInventarioFinalizado(QStringLiteral("Reabrir")))
        Abort();
    if (verificaApuracaoFechada(chave.AsFloat()))
        Abort();
    // 6. / 7. The financial approval is checked before anything of the reopening is written.
    Q_ParametrosFinanceiro->Close();
    // Binds the note's own company before opening, since two of these parameters decide the
    // approval rule further down.
    Q_ParametrosFinanceiro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(campo(MainTable, "CODIGO_EMPRESA")->Value());
    Q_ParametrosFinanceiro->Open();
    const QString origem = campo(MainTable, "ORIGEM")->AsString();
    if (inteiro(configuracao("aprovacao_pagamento")) == 1
        && (origem == QLatin1String("M") || origem == QLatin1String("D") || origem == QLatin1String("R"))) {
        // List 10 in CLAUSULA_IN is shared by the two count queries below. It is emptied first so
        // that titles left from an earlier run are not counted with those of this note.
        U_Rotinas_BD::LimpaClausulaIn(10);
        // Titles are normally reached through VENCIMENTOS_NOTA. The second SELECT contributes only
        // when the note has no row there, and then uses the note key stored in the title itself.
        // The outer join keeps a title without a matching ESPECIE_TITULO, whose
        // NECESSITA_APROVACAO then reads as 0.
        auto titulos = abre({QStringLiteral("SELECT /*PRG #1754*/ T.SEQUENCIAL_TITULO_PAGAR, NVL(E.NECESSITA_APROVACAO, 0) NECESSITA_APROVACAO"),
                             QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.VENCIMENTOS_NOTA V, KORVEL_FIN.ESPECIE_TITULO E"),
                             QStringLiteral(" WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"),
                             QStringLiteral("   AND V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                             QStringLiteral("   AND NVL(T.SITUACAO_APROVACAO, 'N') <> 'C' AND NVL(T.ORIGEM, 'X') NOT IN ('A', 'T')"),
                             QStringLiteral("   AND E.SEQUENCIAL_ESPECIE_TITULO(+) = T.SEQUENCIAL_ESPECIE_TITULO"),
                             QStringLiteral("UNION"),
                             QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR, NVL(E.NECESSITA_APROVACAO, 0)"),
                             QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_FIN.ESPECIE_TITULO E"),
                             QStringLiteral(" WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                             QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA V2 WHERE V2.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)"),
                             QStringLiteral("   AND NVL(T.SITUACAO_APROVACAO, 'N') <> 'C' AND NVL(T.ORIGEM, 'X') NOT IN ('A', 'T')"),
                             QStringLiteral("   AND E.SEQUENCIAL_ESPECIE_TITULO(+) = T.SEQUENCIAL_ESPECIE_TITULO")},
                            {{nota_entrada_detalhe_novo_workflow_local::kChave, chave}});
        bool necessita = false;
        for (titulos->First(); !titulos->Eof(); titulos->Next()) {
            U_Rotinas_BD::InsereClausulaIn(10, titulos->Fields(0)->Value());
            // One title that requires approval is enough to set the flag for the whole note.
            necessita = necessita || inteiro(titulos->Fields(1)) == 1;
        }
        if (!titulos->IsEmpty()) {
            auto aprovados = abre({QStringLiteral("SELECT /*PRG #1754*/ COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR T"),
                                   QStringLiteral(" WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 10)"),
                                   QStringLiteral("   AND T.SITUACAO_APROVACAO IN ('V','A')")});
            // True as soon as one listed title has approval status V or A, even if the others have
            // neither.
            const bool aprovado = aprovados->Fields(0)->AsInteger() > 0;
            // A company without a financial parameter row behaves as if both settings were 0.
            const bool vazio = Q_ParametrosFinanceiro->IsEmpty();
            const int aprovaFechamento = vazio ? 0 : inteiro(campo(Q_ParametrosFinanceiro, "APROVA_TITULO_FECHAMENTO_NOTA"));
            const int permiteCriador = vazio ? 0 : inteiro(campo(Q_ParametrosFinanceiro, "PERMITE_APROVACAO_CRIADOR"));
            bool recusa = false;
            // With both settings at 0 and no title requiring approval, one title in V or A is
            // enough to refuse. With settings 0 and 1, a title requiring approval and one already
            // approved, the answer depends on the user's place in the approval hierarchy. Any
            // other combination leaves recusa false.
            if (aprovaFechamento == 0 && permiteCriador == 0 && !necessita) {
                recusa = aprovado;
            } else if (aprovaFechamento == 0 && permiteCriador == 1 && necessita && aprovado) {
                // USER is the Oracle session user, so the hierarchy is checked for whoever is
                // connected. A count of 0 means this user holds no V or A level for the type of
                // any listed title, and the reopening is refused.
                auto alcada = abre({QStringLiteral("SELECT /*DB#376*/ COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_FIN.ESPECIE_TITULO E,"),
                                    QStringLiteral("       KORVEL_GER.TIPO_ALCADA TA, KORVEL_GER.ALCADA A, KORVEL_GER.ALCADA_HIERARQUIA H, KORVEL_RH.FUNCIONARIO F"),
                                    QStringLiteral(" WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 10)"),
                                    QStringLiteral("   AND E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"),
                                    QStringLiteral("   AND TA.ID_TIPO_ALCADA = E.ID_TIPO_ALCADA AND A.ID_TIPO_ALCADA = TA.ID_TIPO_ALCADA"),
                                    QStringLiteral("   AND H.ID_ALCADA = A.ID_ALCADA AND H.TIPO IN ('V','A')"),
                                    QStringLiteral("   AND F.CODIGO_FUNCIONARIO = H.CODIGO_FUNCIONARIO AND F.USERNAME = USER")});
                recusa = alcada->Fields(0)->AsInteger() == 0;
            }
            if (recusa) {
                MessageDlg(nota_entrada_detalhe_novo_workflow_local::txt::AprovacaoFinanceira, mtError, {mbOK});
                Abort();
            }
        }
    }
    // 3. Every check has passed: the reopening's own writes follow.
    consulta({QStringLiteral("BEGIN"), QStringLiteral(" KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE; "),
              QStringLiteral(" KORVEL_FIN.PKG_TITULO_PAGAR.APAGAR_ITENS_OBS_TITULO(:SEQUENCIAL_NOTA);"),
              QStringLiteral(" KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE; "), QStringLiteral("END;")},
             {{QStringLiteral("SEQUENCIAL_NOTA"), chave}})
        ->ExecSQL();
    // 4.
    marcaLotesDevolucao(false);
    // 5.
    consulta({QStringLiteral("BEGIN"),
              QStringLiteral("  UPDATE KORVEL_VEN.RECEPCAO_PRODUTO SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL"),
              QStringLiteral("   WHERE NUMERO_NOTA_ENTRADA = :NUMERO_NOTA_ENTRADA AND SERIE = :SERIE;"),
              QStringLiteral(" KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE; "), QStringLiteral("END;")},
             {{QStringLiteral("NUMERO_NOTA_ENTRADA"), campo(MainTable, "NOTA_ENTRADA")->AsFloat()},
              {QStringLiteral("SERIE"), campo(MainTable, "SERIE")->Value()}})
        ->ExecSQL();
    // 8.
    if (!emEdicao(MainTable))
        MainTable->Edit();
    campo(MainTable, "SITUACAO")->SetAsString(QStringLiteral("A"));
    campo(MainTable, "DESCRICAO_SITUACAO")->SetAsString(QStringLiteral("Aberta"));
    // These are the stamps that b_baixarClick writes when it closes the note; an open note must
    // not keep the user, date and reason of a write-off that no longer stands.
    for (const char* n : {"USUARIO_BAIXA_DIVERGENCIA", "DATA_BAIXA_DIVERGENCIA", "JUSTIFICATIVA_BAIXA_DIVERGEN"})
        campo(MainTable, n)->Clear();
    campo(MainTable, "VALOR_RESSARCIMENTO")->SetValue(Variant(0));
    // Both fields are needed to arm enviaWebHookReclassificacao: D names the reopening and S
    // permits the send. They take effect at the save that follows.
    Tipo_Operacao = QStringLiteral("D");
    EnviaWebHooks = QStringLiteral("S");
}

// Returns true when the reopening must be refused, and has by then shown the reason; the caller
// only needs to abort. It reads the company from MainTable but the note from its argument, so both
// must refer to the same invoice.
bool TF_Nota_Entrada_Detalhe_Novo::verificaApuracaoFechada(double sequencialNotaEntrada)
{
    // Each subquery counts items of the note that appear in the tax view while the entry date lies
    // inside a closed period of the company. A period is closed once DATA_FECHAMENTO is filled,
    // and BETWEEN includes both its first and last date. The two taxes close separately, hence two
    // counts in one row.
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/"),
                   QStringLiteral("  (SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_FIS.V_NOTA_ENTRADA_ICMS V, KORVEL_FIS.APURACAO_ICMS A,"),
                   QStringLiteral("          KORVEL_MAT.NOTA_ENTRADA NE"),
                   QStringLiteral("    WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND V.ID_ITEM_NOTA = I.SEQUENCIAL_ITEM_ENTRADA"),
                   QStringLiteral("      AND NE.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
                   QStringLiteral("      AND A.DATA_FECHAMENTO IS NOT NULL AND NE.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL) APURACAO_ICMS_IPI,"),
                   QStringLiteral("  (SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_FIS.V_NOTA_ENTRADA_PIS_COFINS V, KORVEL_FIS.APURACAO_PIS_COFINS A,"),
                   QStringLiteral("          KORVEL_MAT.NOTA_ENTRADA NE"),
                   QStringLiteral("    WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND V.ID_ITEM_NOTA = I.SEQUENCIAL_ITEM_ENTRADA"),
                   QStringLiteral("      AND NE.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
                   QStringLiteral("      AND A.DATA_FECHAMENTO IS NOT NULL AND NE.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL) APURACAO_PIS_COFINS"),
                   QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")},
                  {{nota_entrada_detalhe_novo_workflow_local::kChave, sequencialNotaEntrada}, {QStringLiteral("CODIGO_EMPRESA"), campo(MainTable, "CODIGO_EMPRESA")->Value()}});
    // With no such note in the table there is nothing to count, and the check does not block.
    if (q->IsEmpty())
        return false;
    // Counts of 3 and 0, for example, give icms true and pis false: the ICMS/IPI message is shown
    // and the method returns true. The case with both is tested first so that a single message
    // names both assessments.
    const bool icms = q->Fields(0)->AsInteger() > 0, pis = q->Fields(1)->AsInteger() > 0;
    QString msg;
    if (icms && pis)
        msg = QStringLiteral("Não é possível reabrir a nota porque as Apurações ICMS/IPI e PIS/COFINS deste período já estão fechadas. Por favor, reabra as apurações para prosseguir com a reabertura da Nota!");
    else if (icms)
        msg = QStringLiteral("Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada. Por favor, reabra a apuração para prosseguir com a reabertura da Nota!");
    else if (pis)
        msg = QStringLiteral("Não é possível reabrir a nota porque a Apuração PIS/COFINS deste período já está fechada. Por favor, reabra a apuração para prosseguir com a reabertura da Nota!");
    else
        return false;
    MessageDlg(msg, mtError, {mbOK});
    return true;
}

// Brings the current row up to date after an UPDATE sent straight to the database, which MainTable
// would not otherwise show. The key is taken before Close because a closed table has no current
// row to read it from, and Locate then returns to the same invoice.
void TF_Nota_Entrada_Detalhe_Novo::recarregaNota()
{
    MainTable->DisableControls();
    try {
        const Variant chave = MainTable->FieldByName(nota_entrada_detalhe_novo_workflow_local::kChave)->Value();
        MainTable->Close();
        MainTable->Open();
        MainTable->Locate(nota_entrada_detalhe_novo_workflow_local::kChave, chave);
    } catch (...) {
        // Each DisableControls needs its EnableControls. Without this call a failed reopen would
        // leave the bound controls no longer following the table.
        MainTable->EnableControls();
        throw;
    }
    MainTable->EnableControls();
}

// One button does both directions, chosen by its caption. Each direction confirms, updates the
// table directly, switches the caption, reloads the row and then locks or frees the screen.
// Answering no leaves through Abort before anything is written.
void TF_Nota_Entrada_Detalhe_Novo::b_EnviarAnaliseClick(QObject*)
{
    const Variant chave = MainTable->FieldByName(nota_entrada_detalhe_novo_workflow_local::kChave)->Value();
    if (b_EnviarAnalise->Caption() == nota_entrada_detalhe_novo_workflow_local::txt::EnviarAnalise) {
        if (MessageDlg(nota_entrada_detalhe_novo_workflow_local::txt::ConfirmaEnvio, mtConfirmation, {mbYes, mbNo}) != mrYes)
            Abort();
        // The right-hand sides of an UPDATE see the row as it was, so SITUACAO_ANTERIOR receives
        // the status from before the change. A note in D becomes O with D remembered, and the undo
        // below puts D back.
        consulta({QStringLiteral("update KORVEL_MAT.NOTA_ENTRADA set SITUACAO_ANTERIOR = SITUACAO, SITUACAO = 'O' where sequencial_nota_entrada = :id_nota_entrada")},
                 {{QStringLiteral("id_nota_entrada"), chave}})
            ->ExecSQL();
        b_EnviarAnalise->SetCaption(nota_entrada_detalhe_novo_workflow_local::txt::DesfazerEnvio);
        // The reload must come after the UPDATE, and before the screen calls so that they work on
        // a record already showing status O.
        recarregaNota();
        liberaTela(false);
        ativaDesativaTela(false);
    } else if (b_EnviarAnalise->Caption() == nota_entrada_detalhe_novo_workflow_local::txt::DesfazerEnvio) {
        if (MessageDlg(nota_entrada_detalhe_novo_workflow_local::txt::ConfirmaDesfazer, mtConfirmation, {mbYes, mbNo}) != mrYes)
            Abort();
        // A null status counts as P, that is, not yet resolved. A single divergence with any other
        // status prevents the undo, because its resolution has to be reversed first.
        auto resolvidas = abre({QStringLiteral("SELECT /*PRG #1754*/ COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA"),
                                QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NVL(SITUACAO, 'P') <> 'P'")},
                               {{nota_entrada_detalhe_novo_workflow_local::kChave, chave}});
        if (resolvidas->Fields(0)->AsInteger() > 0) {
            MessageDlg(nota_entrada_detalhe_novo_workflow_local::txt::DesfazerResolucao, mtError, {mbOK});
            Abort();
        }
        consulta({QStringLiteral("update KORVEL_MAT.NOTA_ENTRADA set SITUACAO = SITUACAO_ANTERIOR, SITUACAO_ANTERIOR = '' where sequencial_nota_entrada = :id_nota_entrada")},
                 {{QStringLiteral("id_nota_entrada"), chave}})
            ->ExecSQL();
        b_EnviarAnalise->SetCaption(nota_entrada_detalhe_novo_workflow_local::txt::EnviarAnalise);
        recarregaNota();
        liberaTela(true);
        ativaDesativaTela(true);
    }
    // Runs after either direction, but not after a refusal, since Abort has already left the
    // method.
    defineAcaoConferir(true);
}

// Writes off the divergences in a fixed order: disarm the web hook, refuse by stock control
// version, ask for a login if the company demands it, then take either the workflow path or the
// direct one. Only a direct write-off with a confirmed justification closes the note here and arms
// the hook again.
void TF_Nota_Entrada_Detalhe_Novo::b_baixarClick(QObject*)
{
    // 1.
    EnviaWebHooks = QStringLiteral("N");
    const Variant chave = MainTable->FieldByName(nota_entrada_detalhe_novo_workflow_local::kChave)->Value();
    const Variant empresa = campo(MainTable, "CODIGO_EMPRESA")->Value();
    // 2.
    Q_Divergencias->Close();
    // Reopened so that the test below sees the divergences as they are now and not as they were
    // when the screen loaded.
    Q_Divergencias->Open();
    if (!Q_Divergencias->IsEmpty() && inteiro(configuracao("VERSAO_CONTROLE_ESTOQUE")) == 2) {
        MessageDlg(nota_entrada_detalhe_novo_workflow_local::txt::RecepcaoFisica, mtWarning, {mbOK});
        Abort();
    }
    // 3. A supervisor confirms, and must be one of the company's users allowed to write off.
    {
        // Only the value 1 demands the login. A null setting or a company without a parameter row
        // goes straight on to step 4.
        auto p = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(PERMITE_BAIXAR_DIVERGENCIA_NE, 0) FROM KORVEL_MAT.PARAMETRO_MATERIAIS"),
                       QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                      {{QStringLiteral("CODIGO_EMPRESA"), empresa}});
        if (!p->IsEmpty() && inteiro(p->Fields(0)) == 1) {
            printing::F_Login_Confirmacao = CreateForm<printing::TF_Login_Confirmacao>(this);
            struct Libera {
                ~Libera()
                {
                    if (printing::F_Login_Confirmacao)
                        printing::F_Login_Confirmacao->Free();
                    printing::F_Login_Confirmacao = nullptr;
                }
            } libera;
            // Starts as refused and turns true at a single point: a completed login whose user is
            // found for this company. Closing the dialog without logging in therefore ends in the
            // Abort below, without a message.
            bool permitido = false;
            try {
                printing::F_Login_Confirmacao->ShowModal();
                if (printing::F_Login_Confirmacao->conectou) {
                    Q_PermissaoBaixarDivergencias->Close();
                    Q_PermissaoBaixarDivergencias->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
                    // The permission is looked up for the user typed in the dialog, who may differ
                    // from the one running the screen. The name must be read before the guard
                    // frees the form.
                    Q_PermissaoBaixarDivergencias->ParamByName(QStringLiteral("USUARIO"))
                        ->SetAsString(printing::F_Login_Confirmacao->Usuario->Text());
                    Q_PermissaoBaixarDivergencias->Open();
                    if (Q_PermissaoBaixarDivergencias->IsEmpty())
                        MessageDlg(nota_entrada_detalhe_novo_workflow_local::txt::SemPermissao, mtWarning, {mbOK});
                    else
                        permitido = true;
                }
            } catch (...) {
                // A failure in the dialog or in the query counts as a refusal; the error itself is
                // not shown.
                permitido = false;
            }
            if (!permitido)
                Abort();
        }
    }
    // 4.
    if (nota_entrada_detalhe_novo_workflow_local::formaBaixarDivergencia(empresa) != 0) {
        // 5.
        verificaAdvertencia();
        // Reopens qryWorkflow and applies the lock again, so that a request just recorded by
        // verificaAdvertencia is taken into account. The return keeps the workflow path away from
        // the direct closing below, and EnviaWebHooks stays N.
        verificaWorkflow();
        return;
    }
    // 6.
    verificaAdvertenciaObrigatoria();
    QString justificativa;
    // A cancelled dialog writes nothing, but the method still goes on to set the screen state from
    // the unchanged status.
    if (nota_entrada_detalhe_novo_workflow_local::pedeJustificativa(justificativa)) {
        // User and time come from the database, so the stamp does not depend on the clock of the
        // workstation.
        auto agora = abre({QStringLiteral("SELECT /*PRG #1754*/ user, SYSDATE DATA"), QStringLiteral("  FROM DUAL")});
        if (!emEdicao(MainTable))
            MainTable->Edit();
        campo(MainTable, "USUARIO_BAIXA_DIVERGENCIA")->SetValue(agora->Fields(0)->Value());
        campo(MainTable, "DATA_BAIXA_DIVERGENCIA")->SetValue(agora->Fields(1)->Value());
        campo(MainTable, "JUSTIFICATIVA_BAIXA_DIVERGEN")->SetAsString(justificativa);
        campo(MainTable, "DESCRICAO_SITUACAO")->SetAsString(QStringLiteral("FECHADA"));
        campo(MainTable, "SITUACAO")->SetAsString(QStringLiteral("F"));
        // Armed before Grava, because the hook runs inside that save; setting these fields
        // afterwards would miss it.
        EnviaWebHooks = QStringLiteral("S");
        Tipo_Operacao = QStringLiteral("I");
        // Only an explicit N skips this step; a blank value calculates.
        if (V_Ressarcimento_Automatico != QLatin1String("N"))
            calculaRessarcimento();
        // The state is tested again because the calculation above ran in between. After the save
        // the record goes back into edit, ready for further changes on the screen.
        if (emEdicao(MainTable)) {
            Grava();
            MainTable->Edit();
        }
    }
    const QString situacao = campo(MainTable, "SITUACAO")->AsString();
    // The screen stays editable unless the status is F, C or R. A completed write-off has just set
    // F and locks it, while a cancelled one on a note in D leaves it editable.
    ativaDesativaTela(situacao != QLatin1String("F") && situacao != QLatin1String("C") && situacao != QLatin1String("R"));
    (void)chave;
}

// Prepares the workflow path. A type O divergence aborts; with no type A there is nothing to
// approve and it returns quietly; otherwise it asks for a justification and records a request with
// status P. A cancelled dialog also returns normally, so the caller cannot tell whether a request
// was created.
void TF_Nota_Entrada_Detalhe_Novo::verificaAdvertencia()
{
    const Variant chave = MainTable->FieldByName(nota_entrada_detalhe_novo_workflow_local::kChave)->Value();
    // Keep this ahead of the two counts, as verificaAdvertenciaObrigatoria does: both decide on
    // divergences only after the note has been validated.
    validaNota(chave);
    if (nota_entrada_detalhe_novo_workflow_local::existeDivergencia(chave, QStringLiteral("O"))) {
        MessageDlg(nota_entrada_detalhe_novo_workflow_local::txt::WorkflowObrigatorio, mtInformation, {mbOK});
        Abort();
    }
    if (!nota_entrada_detalhe_novo_workflow_local::existeDivergencia(chave, QStringLiteral("A")))
        return;
    QString justificativa;
    if (!nota_entrada_detalhe_novo_workflow_local::pedeJustificativa(justificativa))
        return;
    if (!emEdicao(MainTable))
        MainTable->Edit();
    // The reason is kept twice: in the invoice, through the save below, and in the approval row.
    campo(MainTable, "JUSTIFICATIVA_BAIXA_DIVERGEN")->SetAsString(justificativa);
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    // Runs at once and separately from the invoice record, whose changed justification is written
    // only by the Grava that follows. The ID is drawn from the sequence for each request, so a
    // note can gather several requests over time, and the date is the server's.
    consulta({QStringLiteral("INSERT /*PRG #1754*/ INTO KORVEL_MAT.APROVACAO_DIVERGENCIA_WORKFLOW"),
              QStringLiteral("  (ID_APROVACAO_DIVERG_WORKFLOW, SEQUENCIAL_NOTA_ENTRADA, DATA, USUARIO, SITUACAO, JUSTIFICATIVA)"),
              QStringLiteral("VALUES (:ID, :SEQUENCIAL_NOTA_ENTRADA, :DATA, :USUARIO, 'P', :JUSTIFICATIVA)")},
             {{QStringLiteral("ID"), U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_APROVACAO_DIVERG_WORKFLOW"))},
              {nota_entrada_detalhe_novo_workflow_local::kChave, chave},
              {QStringLiteral("DATA"), Variant::FromDate(U_Rotinas_BD::RetornaDataServidor())},
              {QStringLiteral("USUARIO"), usuario},
              {QStringLiteral("JUSTIFICATIVA"), justificativa}})
        ->ExecSQL();
    if (emEdicao(MainTable)) {
        Grava();
        MainTable->Edit();
    }
}

// The check for the direct path. It returns only if no type O divergence remains. Type A does not
// stop it, since b_baixarClick asks for a justification in any case.
void TF_Nota_Entrada_Detalhe_Novo::verificaAdvertenciaObrigatoria()
{
    const Variant chave = MainTable->FieldByName(nota_entrada_detalhe_novo_workflow_local::kChave)->Value();
    validaNota(chave);
    if (nota_entrada_detalhe_novo_workflow_local::existeDivergencia(chave, QStringLiteral("O"))) {
        MessageDlg(nota_entrada_detalhe_novo_workflow_local::txt::Obrigatorio, mtInformation, {mbOK});
        Abort();
    }
}

// Validates the note again and then recomputes the screen state from the workflow. The status
// changes of a reopening are in ramoReabertura, which is not called from here.
void TF_Nota_Entrada_Detalhe_Novo::b_reabrirClick(QObject*)
{
    validaNota(MainTable->FieldByName(nota_entrada_detalhe_novo_workflow_local::kChave)->Value());
    verificaWorkflow();
}

// Sets buttons, menus and fields from the state of the approval. Without a workflow it hides the
// related controls and stops. Otherwise Pendente and Vistado lock the screen, while no request or
// Reprovado frees it. Any other status text matches neither branch and leaves the controls as they
// were.
void TF_Nota_Entrada_Detalhe_Novo::verificaWorkflow()
{
    // 1. / 2.
    if (nota_entrada_detalhe_novo_workflow_local::formaBaixarDivergencia(campo(MainTable, "CODIGO_EMPRESA")->Value()) == 0) {
        b_reabrir->SetEnabled(false);
        b_reabrir->SetVisible(false);
        // btnProtocolo moves to the left while b_reabrir is hidden and goes back to 646 below,
        // when that button is shown.
        btnProtocolo->SetLeft(510);
        ReabrirDivergencias1->SetEnabled(false);
        Panel36->SetVisible(true);
        pnlWorkflow->SetVisible(false);
        return;
    }
    // 3.
    btnProtocolo->SetLeft(646);
    b_reabrir->SetVisible(true);
    Panel36->SetVisible(false);
    pnlWorkflow->SetVisible(true);
    // The status is read from this query further down, so it has to be reopened first or a request
    // made moments ago would be missed.
    reabre(qryWorkflow);
    // When FechaNota answers false, only b_reabrir is switched off; the field and menu states
    // below are not touched.
    if (!FechaNota(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsFloat())) {
        b_reabrir->SetEnabled(false);
        return;
    }
    // 4.
    const QString status = qryWorkflow->IsEmpty() ? QString() : campo(qryWorkflow, "SITUACAO")->AsString().trimmed();
    const bool inserindo = MainTable->State() == dsInsert;
    // Gives the bound column in upper case, so that it can be compared with the names in fixos. A
    // control without a data binding gives an empty name.
    auto campoDe = [](QWidget* w) {
        auto* b = dynamic_cast<TDBControlBinding*>(w);
        return b ? b->DataField().toUpper() : QString();
    };
    if (status == QLatin1String("Pendente") || status == QLatin1String("Vistado")) {
        FecharNota1->SetEnabled(false);
        BaixarDivergencias1->SetEnabled(false);
        ReabrirDivergencias1->SetEnabled(true);
        // findChildren searches nested panels too, so edits, combos and radio groups at any depth
        // are locked. Only the first two also take the menu colour.
        for (QWidget* w : findChildren<QWidget*>()) {
            if (auto* e = dynamic_cast<TCustomEdit*>(w)) {
                e->SetEnabled(false);
                e->SetColor(clMenu());
            } else if (auto* c = dynamic_cast<TComboBox*>(w)) {
                c->SetEnabled(false);
                c->SetColor(clMenu());
            } else if (auto* r = dynamic_cast<TcxDBRadioGroup*>(w)) {
                r->SetEnabled(false);
            }
        }
        // Six buttons are handled and the rest keep their state. The outer test selects them and
        // the inner one gives the new value: b_baixar and b_EnviarAnalise pass the first but not
        // the second, so they are disabled while the other four are enabled.
        for (TSpeedButton* b : findChildren<TSpeedButton*>())
            if (b == B_Novo || b == B_Grava || b == B_Sair || b == b_reabrir || b == b_baixar || b == b_EnviarAnalise)
                b->SetEnabled(b == B_Novo || b == B_Grava || b == B_Sair || b == b_reabrir);
    } else if (status.isEmpty() || status == QLatin1String("Reprovado")) {
        FecharNota1->SetEnabled(true);
        BaixarDivergencias1->SetEnabled(true);
        ReabrirDivergencias1->SetEnabled(false);
        // Columns that stay locked even on a freed screen. The supplier code and CGC are an
        // exception while a note is being inserted.
        static const QStringList fixos = {"CODIGO_EMPRESA", "SEQUENCIAL_CATEGORIA_ENTRADA", "FRETE", "CODIGO_INDICE", "CGC_FORNECEDOR",
                                          "CODIGO_FORNECEDOR", "SUBSTITUICAO_ICMS", "NOTA_ENTRADA", "DOCUMENTO", "NUMERO_COMPLEMENTO",
                                          "ID_PROPRIEDADE_RURAL", "ESPECIE", "SERIE"};
        for (QWidget* w : findChildren<QWidget*>()) {
            if (auto* c = dynamic_cast<TComboBox*>(w)) {
                c->SetEnabled(true);
                continue;
            }
            if (auto* r = dynamic_cast<TcxDBRadioGroup*>(w)) {
                r->SetEnabled(true);
                continue;
            }
            auto* e = dynamic_cast<TCustomEdit*>(w);
            if (!e)
                continue;
            // The rules are applied in order and a later one overrides an earlier one. During
            // insertion CODIGO_FORNECEDOR starts off because it is in fixos and is then turned on.
            // Outside insertion DATA_EMISSAO starts on and is then turned off. An unbound edit has
            // an empty name, matches no rule and ends up enabled.
            const QString f = campoDe(w);
            bool on = !fixos.contains(f);
            if (inserindo && (f == QLatin1String("CODIGO_FORNECEDOR") || f == QLatin1String("CGC_FORNECEDOR")))
                on = true;
            if (f == QLatin1String("DATA_ENTRADA") || f == QLatin1String("DATA_EMISSAO"))
                on = inserindo;
            e->SetEnabled(on);
            // The window colour is restored only for fields that were enabled; a field that stays
            // locked keeps the colour it had.
            if (on)
                e->SetColor(clWindow());
        }
        // Enabled first and then narrowed by the status. Only D and V leave b_baixar usable, and V
        // does so only outside insertion: a saved note in V keeps it, a new one in V does not.
        b_baixar->SetEnabled(true);
        b_EnviarAnalise->SetEnabled(true);
        b_reabrir->SetEnabled(false);
        const QString situacao = campo(MainTable, "SITUACAO")->AsString();
        if (situacao != QLatin1String("D") && situacao != QLatin1String("V"))
            b_baixar->SetEnabled(false);
        if (situacao == QLatin1String("V") && inserindo)
            b_baixar->SetEnabled(false);
        ExibeChaveAcesso();
    }
}

// Walks through the items and aborts with a list of material codes when the cost allocation of any
// does not match its value. It returns normally only if nothing was found, so it has to run before
// payable titles are added.
void TF_Nota_Entrada_Detalhe_Novo::verificaDivergenciaRateioItem()
{
    QStringList itens;
    auto categoria = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(C.OBJETO_CUSTO_ITEM_NOTA_ENTRADA, 0) FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C"),
                           QStringLiteral(" WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA")},
                          {{QStringLiteral("CATEGORIA"), campo(MainTable, "SEQUENCIAL_CATEGORIA_ENTRADA")->Value()}});
    // When the category is set to 1, each item is checked; otherwise only items marked as direct
    // application are. A missing category row counts as not set.
    const bool porItem = !categoria->IsEmpty() && inteiro(categoria->Fields(0)) == 1;
    for (Q_Item_Entrada->First(); !Q_Item_Entrada->Eof(); Q_Item_Entrada->Next()) {
        // FindField allows for a query without this column, in which case the item is judged by
        // the category alone.
        TField* direta = Q_Item_Entrada->FindField(QStringLiteral("APLICACAO_DIRETA"));
        // The allocation check costs a query per item, so it comes last in the condition and is
        // skipped for items that do not need it. It reads the row the loop stands on.
        if ((porItem || (direta && inteiro(direta) == 1)) && itemComDivergenciaRateio())
            itens << campo(Q_Item_Entrada, "CODIGO_MATERIAL")->AsString();
    }
    // The cursor ends on the first item and not on the one selected before the loop. This happens
    // before the possible Abort, so both outcomes leave it there.
    Q_Item_Entrada->First();
    if (!itens.isEmpty()) {
        MessageDlg(QStringLiteral("Existem os itens (") + itens.join(QLatin1Char(','))
                       + QStringLiteral(") com divergência de rateio de custo. Necessário ajustar antes de adicionar os títulos a pagar!"),
                   mtInformation, {mbOK});
        Abort();
    }
}

// Compares what the current item should distribute among cost objects with what is recorded. With
// a total of 100.00, a discount of 10.00, freight of 5.00 and expenses of 2.00 the expected value
// is 97.00: recorded allocations adding up to 97.00 give false, and 96.99 gives true.
// Q_Item_Entrada must already stand on the item.
bool TF_Nota_Entrada_Detalhe_Novo::itemComDivergenciaRateio()
{
    // A column that is absent or null counts as zero, so the sum works even where the query lacks
    // one of these values.
    auto num = [this](const char* n) {
        TField* f = Q_Item_Entrada->FindField(QString::fromLatin1(n));
        return f && !f->IsNull() ? f->AsFloat() : 0.0;
    };
    double esperado = num("VALOR_TOTAL");
    // The item's share of the discount is deducted only if the header has a discount and the note
    // has a positive total of products and services.
    if (campo(MainTable, "DESCONTOS")->AsFloat() > 0
        && campo(MainTable, "TOTAL_PRODUTOS")->AsFloat() + campo(MainTable, "VALOR_SERVICO")->AsFloat() > 0)
        esperado -= num("DESCONTO_NOTA");
    esperado += num("VALOR_FRETE") + num("DESPESAS_ACESSORIAS");
    // An item with no allocation gives 0 through NVL, so it counts as divergent unless its
    // expected value also rounds to zero.
    auto q = abre({QStringLiteral("SELECT NVL(SUM(VALOR),0) TOTAL FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA "),
                   QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND codigo_material = :CODIGO_MATERIAL"),
                   QStringLiteral("   AND codigo_almoxarifado = :CODIGO_ALMOXARIFADO")},
                  {{nota_entrada_detalhe_novo_workflow_local::kChave, MainTable->FieldByName(nota_entrada_detalhe_novo_workflow_local::kChave)->Value()},
                   {QStringLiteral("CODIGO_MATERIAL"), campo(Q_Item_Entrada, "CODIGO_MATERIAL")->Value()},
                   {QStringLiteral("CODIGO_ALMOXARIFADO"), campo(Q_Item_Entrada, "CODIGO_ALMOXARIFADO")->Value()}});
    const QString formato = QStringLiteral("##,###,###,##0.00");
    // Comparing the formatted texts makes two decimals the tolerance and ignores the residue of
    // floating point sums: 97.001 and 97.0 both become 97.00 and are taken as equal.
    return korvel::FormatFloat(formato, esperado) != korvel::FormatFloat(formato, q->Fields(0)->AsFloat());
}

} // namespace korvel::invoices
