// The payable detail form's cost distribution: the title's cost rows with their descriptions,
// the distributed and still-to-distribute totals, the defaults of a new row, the checks made when a
// row is posted, and the buttons that open the cost window.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace korvel::payables {

using namespace korvel::ui;
using comum::recusa;

void TF_Titulo_Pagar_Detalhe::CriaCustos()
{
    Q_Custo_Titulo_Pagar->SQL().Clear();
    for (const char* l : {"SELECT /*PRG #4044*/ C.ID_CUSTO_TITULO_PAGAR, C.SEQUENCIAL_TITULO_PAGAR, C.CODIGO_OBJETO_CUSTO, C.VALOR, C.CODIGO_EMPENHO,",
                          "       C.ORIGEM, C.ID_HISTORICO, C.OBSERVACAO,",
                          "       CASE WHEN C.CODIGO_OBJETO_CUSTO IS NOT NULL THEN '(' || C.CODIGO_OBJETO_CUSTO || ') ' || O.DESCRICAO END DESCRICAO_OBJETO_CUSTO,",
                          "       '(' || C.CODIGO_EMPENHO || ') ' || E.DESCRICAO DESCRICAO_EMPENHO, H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO",
                          "  FROM KORVEL_FIN.CUSTO_TITULO_PAGAR C",
                          "  JOIN KORVEL_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO",
                          "  LEFT JOIN KORVEL_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO",
                          "  LEFT JOIN KORVEL_FIS.HISTORICO H ON H.ID_HISTORICO = C.ID_HISTORICO",
                          " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR",
                          " ORDER BY C.CODIGO_OBJETO_CUSTO"})
        Q_Custo_Titulo_Pagar->SQL().Add(QString::fromUtf8(l));
    Q_Custo_Titulo_Pagar->SetCachedUpdates(true);
    Upd_Custo_Titulo_Pagar = new TUpdateSQL(this);
    Upd_Custo_Titulo_Pagar->setObjectName(QStringLiteral("Upd_Custo_Titulo_Pagar"));
    Upd_Custo_Titulo_Pagar->InsertSQL().Add(QStringLiteral(
        "INSERT /*PRG #4044*/ INTO KORVEL_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, VALOR, CODIGO_EMPENHO, "
        "ORIGEM, ID_HISTORICO, OBSERVACAO) VALUES (:ID_CUSTO_TITULO_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :CODIGO_OBJETO_CUSTO, DECODE(:VALOR,NULL,0,:VALOR), "
        ":CODIGO_EMPENHO, :ORIGEM, :ID_HISTORICO, :OBSERVACAO)"));
    Upd_Custo_Titulo_Pagar->ModifySQL().Add(QStringLiteral(
        "UPDATE /*PRG #4044*/ KORVEL_FIN.CUSTO_TITULO_PAGAR SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, VALOR = DECODE(:VALOR,NULL,0,:VALOR), "
        "CODIGO_EMPENHO = :CODIGO_EMPENHO, ORIGEM = :ORIGEM, ID_HISTORICO = :ID_HISTORICO, OBSERVACAO = :OBSERVACAO "
        "WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR"));
    Upd_Custo_Titulo_Pagar->DeleteSQL().Add(QStringLiteral(
        "DELETE /*PRG #4044*/ FROM KORVEL_FIN.CUSTO_TITULO_PAGAR WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR"));
    Q_Custo_Titulo_Pagar->SetUpdateObject(Upd_Custo_Titulo_Pagar);

    Q_Total_Custo = new TQuery(this);
    Q_Total_Custo->setObjectName(QStringLiteral("Q_Total_Custo"));
    Q_Total_Custo->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Total_Custo->SQL().Add(QStringLiteral("SELECT /*PRG #4044*/ NVL(SUM(C.VALOR), 0) VALOR_DISTRIBUIDO,"));
    Q_Total_Custo->SQL().Add(QStringLiteral("       (SELECT T.VALOR FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR) - NVL(SUM(C.VALOR), 0) A_DISTRIBUIR,"));
    Q_Total_Custo->SQL().Add(QStringLiteral("       COUNT(*) LINHAS FROM KORVEL_FIN.CUSTO_TITULO_PAGAR C WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"));
    DS_Total_Custo = new TDataSource(this);
    DS_Total_Custo->setObjectName(QStringLiteral("DS_Total_Custo"));
    DS_Total_Custo->SetDataSet(Q_Total_Custo);

    Q_Custo_Titulo_Pagar->AfterInsert = [this](TDataSet* d) { Q_Custo_Titulo_PagarAfterInsert(d); };
    Q_Custo_Titulo_Pagar->BeforePost = [this](TDataSet* d) { Q_Custo_Titulo_PagarBeforePost(d); };
    Q_Total_Custo->AfterOpen = [this](TDataSet* d) { Q_Total_CustoAfterOpen(d); };
    // The totals follow the rows whenever they are read again.
    Q_Custo_Titulo_Pagar->AfterOpen = [this](TDataSet* d) {
        d->FieldByName(QStringLiteral("VALOR"))->SetDisplayFormat(Browse->Q_TituloPagar->FieldByName(QStringLiteral("Mascara"))->AsString());
        Q_Total_Custo->Close();
        Q_Total_Custo->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(Q_Custo_Titulo_Pagar->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
        Q_Total_Custo->Open();
    };
    b_adiciona->OnClick = [this](QObject*) { abreCusto(0); };
    b_modifica->OnClick = [this](QObject*) { abreCusto(1); };
    b_exclui->OnClick = [this](QObject*) { abreCusto(2); };

    F_Titulo_Pagar_Detalhe_Custo = ui::CreateForm<TF_Titulo_Pagar_Detalhe_Custo>(this);
    F_Titulo_Pagar_Detalhe_Custo->LigaDetalhe(this);
}

void TF_Titulo_Pagar_Detalhe::ReabreCustos()
{
    const Variant chave = Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    for (TQuery* q : {Q_Custo_Titulo_Pagar, Q_Total_Custo}) {
        q->Close();
        q->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(chave);
        q->Open();
    }
}

void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterInsert(TDataSet* DataSet)
{
    TQuery* t = Browse->Q_TituloPagar;
    DataSet->FieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR"))->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_CUSTO_TITULO_PAGAR")));
    DataSet->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
    Q_Total_Custo->Close();
    Q_Total_Custo->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
    Q_Total_Custo->Open();
    const bool semLinhas = Q_Total_Custo->FieldByName(QStringLiteral("LINHAS"))->AsInteger() == 0;
    DataSet->FieldByName(QStringLiteral("Valor"))->SetValue(semLinhas ? t->FieldByName(QStringLiteral("Valor"))->Value()
                                                                      : Q_Total_Custo->FieldByName(QStringLiteral("A_Distribuir"))->Value());
}

void TF_Titulo_Pagar_Detalhe::Q_Total_CustoAfterOpen(TDataSet* DataSet)
{
    const QString mascara = Browse->Q_TituloPagar->FieldByName(QStringLiteral("Mascara"))->AsString();
    for (const char* n : {"Valor_Distribuido", "A_Distribuir"})
        DataSet->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(mascara);
}

// The commitment, the ledger account and the cost object must be the user's and the company's.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforePost(TDataSet* DataSet)
{
    TF_Titulo_Pagar_Detalhe_Custo* janela = F_Titulo_Pagar_Detalhe_Custo;
    auto f = [DataSet](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    const Variant empresa = Browse->Q_TituloPagar->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    const int unificado = comum::inteiro(comum::configuracao(QStringLiteral("plano_contas_unificado")));
    if (unificado == 1 && janela) {
        janela->verifica_conta_contabil(f("CODIGO_EMPENHO")->Value());
        TQuery* conta = janela->Q_ContaContabil;
        if (conta->IsEmpty())
            recusa(QStringLiteral("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "), mtWarning);
        const int objetos = comum::inteiro(conta->FieldByName(QStringLiteral("possui_objeto_custo"))->Value());
        if (comum::inteiro(conta->FieldByName(QStringLiteral("possui_centro_custo"))->Value()) == 0) {
            f("CODIGO_OBJETO_CUSTO")->Clear();
        } else if (objetos > 0 && !f("CODIGO_OBJETO_CUSTO")->IsNull()) {
            auto pertence = comum::abreConsulta({QStringLiteral("SELECT 1 FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"),
                                                 QStringLiteral(" WHERE CO.CODIGO_CONTA_CONTABIL = :conta AND CO.CODIGO_OBJETO_CUSTO = :objeto")},
                                                {{QStringLiteral("conta"), conta->FieldByName(QStringLiteral("codigo_conta_contabil"))->Value()},
                                                 {QStringLiteral("objeto"), f("CODIGO_OBJETO_CUSTO")->Value()}});
            if (pertence->IsEmpty())
                recusa(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "), mtWarning);
        }
    } else {
        auto empenho = comum::abreConsulta(
            {QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_GER.EMPENHO_CONTA EC, KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO OCF, KORVEL_RH.FUNCIONARIO FU"),
             QStringLiteral(" WHERE EC.CODIGO_EMPENHO = :empenho AND EC.CODIGO_EMPRESA = :empresa AND OCF.CODIGO_OBJETO_CUSTO = EC.CODIGO_OBJETO_CUSTO"),
             QStringLiteral("   AND FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO AND FU.USERNAME = USER")},
            {{QStringLiteral("empenho"), f("CODIGO_EMPENHO")->Value()}, {QStringLiteral("empresa"), empresa}});
        if (empenho->IsEmpty())
            recusa(QStringLiteral("Empenho Inexistente ou não permitido para o usuário!"), mtWarning);
        if (!f("CODIGO_OBJETO_CUSTO")->IsNull()) {
            auto objeto = comum::abreConsulta(
                {QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = :empenho AND EC.CODIGO_EMPRESA = :empresa"),
                 QStringLiteral("   AND EC.CODIGO_OBJETO_CUSTO = :objeto")},
                {{QStringLiteral("empenho"), f("CODIGO_EMPENHO")->Value()}, {QStringLiteral("empresa"), empresa}, {QStringLiteral("objeto"), f("CODIGO_OBJETO_CUSTO")->Value()}});
            if (objeto->IsEmpty())
                recusa(QStringLiteral("Empenho não cadastrado ou não permitido para o objeto de custo!"), mtWarning);
        }
    }
    const Variant codigoHistorico = f("CODIGO_HISTORICO")->Value();
    Variant id;
    if (!codigoHistorico.IsNull() && !codigoHistorico.AsString().isEmpty())
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.HISTORICO"), QStringLiteral("ID_HISTORICO"), QStringLiteral("CODIGO_HISTORICO"), id, codigoHistorico, QString());
    f("ID_HISTORICO")->SetValue(id);
}

// 0 adds, 1 changes, 2 deletes a cost row; the title is saved first when it is new.
void TF_Titulo_Pagar_Detalhe::abreCusto(int acao)
{
    TQuery* t = Browse->Q_TituloPagar;
    TQuery* c = Q_Custo_Titulo_Pagar;
    if (acao != 0 && c->IsEmpty())
        return;
    if (t->State() == dsInsert || (acao == 0 && comum::emEdicao(t))) {
        Grava();
        t->Edit();
    }
    if (Browse->utiliza_devolucao == 1) {
        if (acao == 2) {
            c->Delete();
            c->ApplyUpdates();
            c->CommitUpdates();
        } else {
            acao == 0 ? c->Insert() : c->Edit();
            F_Titulo_Pagar_Detalhe_Custo->ShowModal();
        }
    } else if (acao == 0) {
        F_Titulo_Pagar_Detalhe_Custo->NovoRegistro(c);
    } else if (acao == 1) {
        F_Titulo_Pagar_Detalhe_Custo->AlteraRegistro(c);
    } else {
        F_Titulo_Pagar_Detalhe_Custo->ExcluiRegistro(c);
    }
    ReabreCustos();
    if (acao == 2 && Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR"))->AsFloat() > 0)
        MessageDlg(QStringLiteral("Atenção! Faltam ") + Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR"))->DisplayText() +
                       QStringLiteral(" a serem distribuídos na apuração dos custos!!!"),
                   mtWarning, {mbOK});
}

} // namespace korvel::payables
