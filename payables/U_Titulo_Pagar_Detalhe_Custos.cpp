// The payable detail form's cost distribution: the title's cost rows with their descriptions,
// the distributed and still-to-distribute totals, the defaults of a new row, the checks made when a
// row is posted, and the buttons that open the cost window.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "framework/bases/consultas_formulario.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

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
    // No row at all while the title has no cost rows.
    for (const char* l : {"SELECT /*PRG #4044*/ SUM(C.VALOR) VALOR_DISTRIBUIDO, T.VALOR - SUM(C.VALOR) A_DISTRIBUIR",
                          "  FROM KORVEL_FIN.CUSTO_TITULO_PAGAR C, KORVEL_FIN.TITULO_PAGAR T",
                          " WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR AND C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR",
                          " GROUP BY T.VALOR"})
        Q_Total_Custo->SQL().Add(QString::fromUtf8(l));
    DS_Total_Custo = new TDataSource(this);
    DS_Total_Custo->setObjectName(QStringLiteral("DS_Total_Custo"));
    DS_Total_Custo->SetDataSet(Q_Total_Custo);

    Q_Custo_Titulo_Pagar->AfterInsert = [this](TDataSet* d) { Q_Custo_Titulo_PagarAfterInsert(d); };
    Q_Custo_Titulo_Pagar->BeforePost = [this](TDataSet* d) { Q_Custo_Titulo_PagarBeforePost(d); };
    Q_Custo_Titulo_Pagar->BeforeDelete = [this](TDataSet* d) { Q_Custo_Titulo_PagarBeforeDelete(d); };
    Q_Custo_Titulo_Pagar->AfterScroll = [this](TDataSet*) { reabreTotalCusto(); };
    Q_Total_Custo->AfterOpen = [this](TDataSet* d) { Q_Total_CustoAfterOpen(d); };
    // The totals follow the rows whenever they are read again.
    Q_Custo_Titulo_Pagar->AfterOpen = [this](TDataSet* d) {
        d->FieldByName(QStringLiteral("VALOR"))->SetDisplayFormat(QStringLiteral("##,###,##0.00"));
        reabreTotalCusto();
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
    reabreTotalCusto();
    DataSet->FieldByName(QStringLiteral("Valor"))->SetValue(Q_Total_Custo->IsEmpty() ? t->FieldByName(QStringLiteral("Valor"))->Value()
                                                                                   : Q_Total_Custo->FieldByName(QStringLiteral("A_Distribuir"))->Value());
}

void TF_Titulo_Pagar_Detalhe::reabreTotalCusto()
{
    Q_Total_Custo->Close();
    Q_Total_Custo->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        ->SetValue(Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
    Q_Total_Custo->Open();
}

void TF_Titulo_Pagar_Detalhe::Q_Total_CustoAfterOpen(TDataSet* DataSet)
{
    const QString mascara = Browse->Q_TituloPagar->FieldByName(QStringLiteral("Mascara"))->AsString();
    for (const char* n : {"Valor_Distribuido", "A_Distribuir"})
        DataSet->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(mascara);
    if (lblADistribuir)
        lblADistribuir->SetCaption(TextoADistribuir());
}

QString TF_Titulo_Pagar_Detalhe::TextoADistribuir() const
{
    if (Q_Total_Custo->Active() && !Q_Total_Custo->IsEmpty())
        return Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR"))->DisplayText();
    return Browse->Q_TituloPagar->FieldByName(QStringLiteral("VALOR"))->DisplayText();
}

namespace {

// The cost objects of the employee whose user name is the connection's user.
const char* const kObjetosDoUsuario =
    "SELECT OCF.CODIGO_OBJETO_CUSTO FROM KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO OCF, KORVEL_RH.FUNCIONARIO FU"
    " WHERE FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO AND FU.USERNAME = USER";

// The values a statement names, of those offered.
comum::Valores usados(const QString& sql, const comum::Valores& valores)
{
    comum::Valores out;
    for (const auto& v : valores)
        if (QRegularExpression(QStringLiteral(":") + v.first + QStringLiteral("\\b"), QRegularExpression::CaseInsensitiveOption).match(sql).hasMatch())
            out.push_back(v);
    return out;
}

bool existe(const QString& sql, const comum::Valores& valores) { return !comum::abreConsulta({sql}, usados(sql, valores))->IsEmpty(); }

const QString kNotaDistribui = QStringLiteral(
    "Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de Entrada, é necessário ajustar a Distribuição Financeira da Nota!");

} // namespace

bool TF_Titulo_Pagar_Detalhe::CustoDaNota()
{
    TQuery* t = Browse->Q_TituloPagar;
    if (t->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->IsNull() || t->FieldByName(QStringLiteral("ORIGEM"))->AsString() != QLatin1String("M"))
        return false;
    const Variant inicio = comum::configuracao(QStringLiteral("Data_Sistema_Custo_NE"));
    if (inicio.IsNull())
        return false;
    auto nota = comum::abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ ORIGEM, DATA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA")},
                                    {{QStringLiteral("NOTA"), t->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()}});
    if (nota->IsEmpty() || nota->Fields(0)->AsString() != QLatin1String("M") || nota->Fields(1)->IsNull())
        return false;
    return std::floor(inicio.AsDateTime()) <= std::floor(nota->Fields(1)->AsDateTime());
}

// The checks of a cost row before it is posted, in their order; each refusal ends the post.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforePost(TDataSet* DataSet)
{
    TF_Titulo_Pagar_Detalhe_Custo* janela = F_Titulo_Pagar_Detalhe_Custo;
    TQuery* t = Browse->Q_TituloPagar;
    auto f = [DataSet](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    const Variant empresa = t->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    const Variant empenho = f("CODIGO_EMPENHO")->Value();
    const bool comObjeto = !f("CODIGO_OBJETO_CUSTO")->IsNull();
    const Variant objeto = comObjeto ? f("CODIGO_OBJETO_CUSTO")->Value() : Variant(0);
    const bool unificado = janela && janela->plano_contas_unificado == 1;
    const auto objetosDaConta = [janela]() {
        TQuery* conta = janela ? janela->Q_ContaContabil : nullptr;
        if (!conta || !conta->Active() || conta->IsEmpty())
            return 0;
        return comum::inteiro(conta->FieldByName(QStringLiteral("possui_objeto_custo"))->Value());
    };
    const comum::Valores chaves = {{QStringLiteral("empenho"), empenho}, {QStringLiteral("empresa"), empresa}, {QStringLiteral("objeto"), objeto}};
    const QString contaDoEmpenho = QStringLiteral("SELECT CC.CODIGO_CONTA_CONTABIL FROM KORVEL_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = TO_CHAR(:empenho)");
    // The object is the user's and may go with the commitment (separate chart) or the account.
    const auto objetoPermitido = [&]() {
        if (!unificado)
            return existe(QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = :empenho AND EC.CODIGO_EMPRESA = :empresa"
                                         " AND EC.CODIGO_OBJETO_CUSTO = :objeto AND :objeto IN (") + QString::fromLatin1(kObjetosDoUsuario) + QStringLiteral(")"),
                          chaves);
        return existe(QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO, KORVEL_GER.OBJETO_CUSTO O"
                                     " WHERE CO.CODIGO_CONTA_CONTABIL IN (") + contaDoEmpenho +
                          QStringLiteral(") AND O.CODIGO_OBJETO_CUSTO = CO.CODIGO_OBJETO_CUSTO AND O.ATIVO = 1 AND CO.CODIGO_OBJETO_CUSTO = :objeto"
                                         " AND CO.CODIGO_OBJETO_CUSTO IN (") + QString::fromLatin1(kObjetosDoUsuario) + QStringLiteral(")"),
                      chaves);
    };

    // 1. The user's rights.
    if (comum::configuracao(QStringLiteral("calculo_faturamento")).AsString() != QLatin1String("METODO_C")) {
        if (!unificado) {
            if (!existe(QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = :empenho AND EC.CODIGO_EMPRESA = :empresa"
                                       " AND EC.CODIGO_OBJETO_CUSTO IN (") + QString::fromLatin1(kObjetosDoUsuario) + QStringLiteral(")"),
                        chaves))
                recusa(QStringLiteral("Empenho Inexistente ou não permitido para o usuário!"), mtWarning);
            if (comObjeto && !objetoPermitido())
                recusa(QStringLiteral("Objeto Custo Inexistente ou não permitido para o usuário!"), mtWarning);
        } else {
            const bool usuario = existe(
                QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO, KORVEL_GER.OBJETO_CUSTO O WHERE CO.CODIGO_CONTA_CONTABIL IN (") +
                    contaDoEmpenho + QStringLiteral(") AND O.CODIGO_OBJETO_CUSTO = CO.CODIGO_OBJETO_CUSTO AND O.ATIVO = 1 AND CO.CODIGO_OBJETO_CUSTO IN (") +
                    QString::fromLatin1(kObjetosDoUsuario) + QStringLiteral(")"),
                chaves);
            if (!usuario && objetosDaConta() > 1)
                recusa(QStringLiteral("Conta Contábil Inexistente ou não permitida para o usuário!"), mtWarning);
            if (comObjeto && !objetoPermitido() && objetosDaConta() > 1)
                recusa(QStringLiteral("Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para a conta, verifique no Plano de Contas Unificado, aba Objeto Custo!"),
                       mtWarning);
        }
    }
    // 2. Commitment and object belong together.
    if (!unificado) {
        if (!existe(QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_GER.EMPENHO_CONTA EC, KORVEL_GER.EMPENHO E WHERE EC.CODIGO_EMPENHO = :empenho"
                                   " AND EC.CODIGO_EMPRESA = :empresa AND EC.CODIGO_OBJETO_CUSTO = :objeto AND E.CODIGO_EMPENHO = EC.CODIGO_EMPENHO"
                                   " AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1"),
                    chaves))
            recusa(QStringLiteral("Empenho não cadastrado ou não permitido para o objeto de custo!"), mtWarning);
    } else if (!existe(QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL IN (") + contaDoEmpenho +
                           QStringLiteral(") AND CO.CODIGO_OBJETO_CUSTO = :objeto"),
                       chaves) &&
               objetosDaConta() > 1) {
        recusa(QStringLiteral("Conta Contábil não cadastrada ou não permitida para o objeto de custo!"), mtWarning);
    }
    // 3. The object once more, whatever the billing method.
    if (comObjeto && !objetoPermitido() && (!unificado || objetosDaConta() > 1))
        recusa(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"), mtWarning);
    // 4. An expense or non-operating commitment.
    if (!existe(QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_GER.EMPENHO E, KORVEL_GER.GRUPO_EMPENHO G WHERE E.CODIGO_EMPENHO = :empenho"
                               " AND G.ID_GRUPO_EMPENHO = E.ID_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')"),
                chaves))
        recusa(QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"), mtError);
    // 5. The minimum term, the commitment's own before the company's.
    {
        auto prazo = comum::abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ NVL(P.DIAS_MINIMO_VENCIMENTO, 0), TRUNC(:vencimento) - TRUNC(:emissao)"),
                                          QStringLiteral("  FROM KORVEL_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :local")},
                                         {{QStringLiteral("vencimento"), t->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->Value()},
                                          {QStringLiteral("emissao"), t->FieldByName(QStringLiteral("DATA_EMISSAO"))->Value()},
                                          {QStringLiteral("local"), t->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->Value()}});
        const int daEmpresa = prazo->IsEmpty() ? 0 : comum::inteiro(prazo->Fields(0)->Value());
        const int dias = prazo->IsEmpty() ? 0 : comum::inteiro(prazo->Fields(1)->Value());
        auto proprio = comum::abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ NVL(MIN(PE.DIAS_MINIMO_VENCIMENTO), -1) FROM KORVEL_FIN.PARAMETROS_EMPENHO PE, KORVEL_FIN.PARAMETROS P"),
                                            QStringLiteral(" WHERE PE.CODIGO_EMPENHO = :empenho AND PE.ID_PARAMETRO = P.ID_PARAMETRO AND P.CODIGO_EMPRESA = :empresa")},
                                           {{QStringLiteral("empenho"), empenho}, {QStringLiteral("empresa"), empresa}});
        const int doEmpenho = comum::inteiro(proprio->Fields(0)->Value());
        const int minimo = doEmpenho >= 0 ? doEmpenho : t->FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull() ? daEmpresa : 0;
        if (minimo > 0 && dias < minimo) {
            QString usuario;
            U_Rotinas_BD::RetornaUsuario(usuario);
            const qint64 liberado = U_Rotinas_BD::VerificaLiberacaoVencimento(
                t->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString(), usuario.trimmed().toUpper(), t->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsDateTime(),
                t->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsFloat(), empresa.IsNull() ? 0.0 : empresa.AsFloat());
            if (liberado != 1)
                recusa(QStringLiteral("O prazo de vencimento deve ser maior que ") + QString::number(minimo) + QStringLiteral(" dias!"), mtInformation);
        }
    }
    // 6. The unified chart: the account of the commitment decides the object.
    if (unificado) {
        janela->verifica_conta_contabil(empenho);
        TQuery* conta = janela->Q_ContaContabil;
        const int objetos = conta->IsEmpty() ? 0 : comum::inteiro(conta->FieldByName(QStringLiteral("possui_objeto_custo"))->Value());
        if (objetos >= 1 &&
            !existe(QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO, KORVEL_GER.OBJETO_CUSTO O WHERE CO.CODIGO_CONTA_CONTABIL IN (") +
                        contaDoEmpenho + QStringLiteral(") AND O.CODIGO_OBJETO_CUSTO = CO.CODIGO_OBJETO_CUSTO AND O.ATIVO = 1 AND CO.CODIGO_OBJETO_CUSTO = :objeto"),
                    {{QStringLiteral("empenho"), empenho}, {QStringLiteral("objeto"), f("CODIGO_OBJETO_CUSTO")->IsNull() ? Variant(0) : f("CODIGO_OBJETO_CUSTO")->Value()}}))
            recusa(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "), mtError);
        if (!conta->IsEmpty() && comum::inteiro(conta->FieldByName(QStringLiteral("possui_centro_custo"))->Value()) == 0)
            f("CODIGO_OBJETO_CUSTO")->Clear();
        if (!empenho.IsNull() &&
            !existe(QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_GER.EMPENHO E, KORVEL_GER.GRUPO_EMPENHO G, KORVEL_FIS.CONTA_CONTABIL CC"
                                   " WHERE E.CODIGO_EMPENHO = :empenho AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1"
                                   "   AND G.ID_GRUPO_EMPENHO = E.ID_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')"
                                   "   AND CC.CONTA = TO_CHAR(E.CODIGO_EMPENHO) AND KORVEL_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0"
                                   "   AND (CC.CODIGO_EMPRESA = :empresa OR CC.CODIGO_EMPRESA IN"
                                   "        (SELECT FI.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :empresa))"),
                    chaves))
            recusa(QStringLiteral("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "), mtError);
    }
    // 7. The invoice owns the destination of its titles' rows.
    if (CustoDaNota()) {
        const bool mudou = DataSet->State() == dsInsert || f("CODIGO_EMPENHO")->Value() != f("CODIGO_EMPENHO")->OldValue() ||
                           f("CODIGO_OBJETO_CUSTO")->Value() != f("CODIGO_OBJETO_CUSTO")->OldValue();
        if (mudou)
            recusa(kNotaDistribui, mtError);
    }
    // 8. The history's id from its code.
    const Variant codigoHistorico = f("CODIGO_HISTORICO")->Value();
    Variant id;
    if (!codigoHistorico.IsNull() && !codigoHistorico.AsString().isEmpty())
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.HISTORICO"), QStringLiteral("ID_HISTORICO"), QStringLiteral("CODIGO_HISTORICO"), id, codigoHistorico, QString());
    f("ID_HISTORICO")->SetValue(id);
}

void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforeDelete(TDataSet*)
{
    if (CustoDaNota())
        recusa(kNotaDistribui, mtError);
}

bool TF_Titulo_Pagar_Detalhe::VerificaPermissaoDistribuicao(int Operacao)
{
    static const char* const verbos[3] = {"adicionar", "alterar", "excluir"};
    const QString verbo = QString::fromLatin1(verbos[std::clamp(Operacao, 0, 2)]);
    auto funcionario = comum::abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO FROM KORVEL_RH.FUNCIONARIO WHERE USERNAME = USER")});
    if (funcionario->IsEmpty() || comum::inteiro(funcionario->Fields(0)->Value()) == 0)
        recusa(QStringLiteral("Usuário não possui permissão para ") + verbo + QStringLiteral(" a Distribuição Financeira !"), mtInformation);
    if (!comum::configuracaoIgual(QStringLiteral("APROVACAO_PAGAMENTO"), 1))
        return true;
    TQuery* t = Browse->Q_TituloPagar;
    const QString situacao = t->FieldByName(QStringLiteral("SITUACAO_APROVACAO"))->AsString();
    if (situacao != QLatin1String("A") && situacao != QLatin1String("V"))
        return true;
    if (t->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("P"))
        return true;
    if (!funcionario->Fields(1)->IsNull() && comum::inteiro(funcionario->Fields(1)->Value()) == 0)
        recusa(QStringLiteral("Usuário não possui permissão para ") + verbo + QStringLiteral(" a Distribuição Financeira de Títulos Aprovados ou Vistados !"),
               mtInformation);
    return true;
}

double TF_Titulo_Pagar_Detalhe::valorGuardado()
{
    auto q = comum::abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ VALOR FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                                 {{QStringLiteral("CHAVE"), Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value()}});
    return q->IsEmpty() || q->Fields(0)->IsNull() ? std::nan("") : q->Fields(0)->AsFloat();
}

// 0 adds, 1 changes, 2 deletes a cost row.
void TF_Titulo_Pagar_Detalhe::abreCusto(int acao)
{
    TQuery* t = Browse->Q_TituloPagar;
    TQuery* c = Q_Custo_Titulo_Pagar;
    if (acao != 0 && c->IsEmpty())
        return;
    VerificaPermissaoDistribuicao(acao);
    const bool valorMudou = !(valorGuardado() == t->FieldByName(QStringLiteral("VALOR"))->AsFloat());
    if (acao == 0) {
        // A browsed title with its stored value is only put into edit: the next click adds.
        if (t->State() == dsInsert || t->State() == dsEdit || valorMudou) {
            Gravar(t);
            if (Browse->utiliza_devolucao == 1) {
                c->Insert();
                F_Titulo_Pagar_Detalhe_Custo->ShowModal();
            } else {
                F_Titulo_Pagar_Detalhe_Custo->NovoRegistro(c);
            }
            ReabreCustos();
        }
        if (!comum::emEdicao(t))
            t->Edit();
        return;
    }
    if (acao == 1) {
        if (t->State() == dsInsert || valorMudou) {
            Gravar(t);
            c->Edit();
        }
        if (Browse->utiliza_devolucao == 1) {
            if (!comum::emEdicao(c))
                c->Edit();
            F_Titulo_Pagar_Detalhe_Custo->ShowModal();
        } else {
            F_Titulo_Pagar_Detalhe_Custo->AlteraRegistro(c);
        }
        ReabreCustos();
        return;
    }
    if (Browse->utiliza_devolucao == 1) {
        c->Delete();
        c->ApplyUpdates();
        c->CommitUpdates();
    } else {
        F_Titulo_Pagar_Detalhe_Custo->ExcluiRegistro(c);
    }
    ReabreCustos();
    // Also when the deletion was declined.
    const bool semTotais = Q_Total_Custo->IsEmpty();
    const double falta = semTotais ? t->FieldByName(QStringLiteral("VALOR"))->AsFloat() : Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR"))->AsFloat();
    if (semTotais || falta > 0)
        MessageDlg(QStringLiteral("Atenção! Faltam ") + FloatToStr(falta) + QStringLiteral(" a serem distribuídos na apuração dos custos!!!"), mtWarning, {mbOK});
}

void TF_Titulo_Pagar_Detalhe::Verifica_Rateio()
{
    TQuery* t = Browse->Q_TituloPagar;
    if (!AtivaOuDesativa || t->FieldByName(QStringLiteral("VALOR"))->AsFloat() == 0)
        return;
    auto especie = comum::abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ OBRIGATORIO_RATEIO_CUSTO_PAGAR FROM KORVEL_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = :ESPECIE")},
                                       {{QStringLiteral("ESPECIE"), t->FieldByName(QStringLiteral("CODIGO_ESPECIE"))->Value()}});
    if (especie->IsEmpty() || comum::inteiro(especie->Fields(0)->Value()) != 1)
        return;
    auto soma = comum::abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ NVL(SUM(VALOR), 0) FROM KORVEL_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                                    {{QStringLiteral("CHAVE"), t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value()}});
    const QString formato = QStringLiteral("##,###,###,##0.00");
    const QString distribuido = korvel::FormatFloat(formato, soma->Fields(0)->AsFloat());
    const QString valor = korvel::FormatFloat(formato, t->FieldByName(QStringLiteral("VALOR"))->AsFloat());
    if (distribuido == valor)
        return;
    if (!comum::emEdicao(t))
        t->Edit();
    recusa(QStringLiteral("O total do rateio custo ( ") + distribuido + QStringLiteral(" ) não confere com o \nvalor do título ( ") + valor + QStringLiteral(" ) !"),
           mtError);
}

void TF_Titulo_Pagar_Detalhe::SpeedButton4Click(QObject*)
{
    if (Edit2->CanFocus())
        Edit2->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #4044*/ ID_TABELA_RATEIO \"Tabela\", DESCRICAO \"Descrição\" FROM KORVEL_GER.TABELA_RATEIO"), 1, 1, 2);
    if (!r.IsNull())
        Edit2->SetText(r.AsString());
}

void TF_Titulo_Pagar_Detalhe::SpeedButton5Click(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    const bool valorMudou = !(valorGuardado() == t->FieldByName(QStringLiteral("VALOR"))->AsFloat());
    if (t->State() == dsInsert || valorMudou || (t->State() == dsEdit && t->FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull())) {
        Grava();
        t->Edit();
    }
    const QString tabela = Edit2->Text().trimmed();
    if (tabela.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") + lblTabelaRateio->Caption() + QStringLiteral("?"),
                   mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    TDatabase* db = t->Database();
    if (!db->InTransaction())
        db->StartTransaction();
    try {
        comum::executa({QStringLiteral("BEGIN KORVEL_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR(:p_id_tabela_rateio, :p_sequencial_titulo_pagar); END;")},
                       {{QStringLiteral("p_id_tabela_rateio"), Variant(tabela.toDouble())},
                        {QStringLiteral("p_sequencial_titulo_pagar"), t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value()}});
        db->Commit();
    } catch (...) {
        if (db->InTransaction())
            db->Rollback();
        throw;
    }
    ReabreCustos();
}

void TF_Titulo_Pagar_Detalhe::criaDistribuicao()
{
    DBGrid2 = new TDBGrid(TabSheet2);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->SetBounds(0, 64, 880, 200);
    DBGrid2->SetReadOnly(true);
    DBGrid2->AddColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 100);
    DBGrid2->AddColumn(QStringLiteral("DESCRICAO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"), 330);
    DBGrid2->AddColumn(QStringLiteral("DESCRICAO_EMPENHO"), QStringLiteral("Empenho"), 330);
    DBGrid2->SetDataSource(DS_Custo_Titulo_Pagar);
    DBGrid2->OnDblClick = [this](QObject*) {
        if (b_modifica->Enabled())
            abreCusto(1);
    };
    auto rotulo = [](QWidget* pai, const QString& texto, int x, int y, int w) {
        auto* l = new TLabel(pai);
        l->SetCaption(texto);
        l->SetBounds(x, y, w, 16);
        return l;
    };
    rotulo(TabSheet2, QStringLiteral("Valor Título"), 8, 272, 80);
    DBTextValorTitulo = new TDBText(TabSheet2);
    DBTextValorTitulo->setObjectName(QStringLiteral("DBTextValorTitulo"));
    DBTextValorTitulo->SetDataField(QStringLiteral("VALOR"));
    DBTextValorTitulo->SetBounds(90, 272, 110, 16);
    rotulo(TabSheet2, QStringLiteral("Distribuído"), 220, 272, 80);
    DBTextDistribuido = new TDBText(TabSheet2);
    DBTextDistribuido->setObjectName(QStringLiteral("DBTextDistribuido"));
    DBTextDistribuido->SetDataField(QStringLiteral("VALOR_DISTRIBUIDO"));
    DBTextDistribuido->SetDataSource(DS_Total_Custo);
    DBTextDistribuido->SetBounds(300, 272, 110, 16);
    rotulo(TabSheet2, QStringLiteral("A Distribuir"), 430, 272, 80);
    lblADistribuir = rotulo(TabSheet2, QString(), 510, 272, 110);
    lblADistribuir->setObjectName(QStringLiteral("lblADistribuir"));

    // The distribution table row.
    rotulo(Panel12, QStringLiteral("Tabela"), 8, 6, 50);
    Edit2 = new TEdit(Panel12);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->SetBounds(60, 3, 70, 22);
    SpeedButton4 = new TSpeedButton(Panel12);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->SetCaption(QStringLiteral("..."));
    SpeedButton4->SetBounds(132, 3, 24, 22);
    lblTabelaRateio = rotulo(Panel12, QString(), 164, 6, 300);
    lblTabelaRateio->setObjectName(QStringLiteral("lblTabelaRateio"));
    SpeedButton5 = new TSpeedButton(Panel12);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->SetCaption(QStringLiteral("&Incluir"));
    SpeedButton5->SetBounds(470, 3, 70, 22);
    SpeedButton4->OnClick = [this](QObject* s) { SpeedButton4Click(s); };
    SpeedButton5->OnClick = [this](QObject* s) { SpeedButton5Click(s); };
    // The label beside the number reads the table's description.
    Edit2->OnChange = [this](QObject*) {
        bool numero = false;
        const qint64 id = Edit2->Text().trimmed().toLongLong(&numero);
        Variant descricao;
        if (numero)
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_GER.TABELA_RATEIO"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_TABELA_RATEIO"), descricao,
                                          Variant(id));
        lblTabelaRateio->SetCaption(descricao.IsNull() ? QString() : descricao.AsString());
    };
    Edit2->OnKeyDown = [this](QObject*, TKey& Key, Qt::KeyboardModifiers) { TeclaPesquisa(Edit2, Key); };
    Adiciona1->OnClick = [this](QObject*) { b_adiciona->Click(); };
    Modifica1->OnClick = [this](QObject*) { b_modifica->Click(); };
    Exclui1->OnClick = [this](QObject*) { b_exclui->Click(); };
}

bool TF_Titulo_Pagar_Detalhe::precisaRegenerarCusto()
{
    TQuery* t = Browse->Q_TituloPagar;
    if (t->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->IsNull())
        return false;
    const Variant inicio = comum::configuracao(QStringLiteral("Data_Sistema_Custo_NE"));
    TField* emissao = t->FieldByName(QStringLiteral("DATA_EMISSAO"));
    if (inicio.IsNull() || emissao->IsNull() || std::floor(inicio.AsDateTime()) > std::floor(emissao->AsDateTime()))
        return false;
    auto linhas = comum::abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ COUNT(*) FROM KORVEL_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                                      {{QStringLiteral("CHAVE"), t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value()}});
    return linhas->Fields(0)->AsInteger() == 0 || !(valorGuardado() == t->FieldByName(QStringLiteral("VALOR"))->AsFloat());
}

void TF_Titulo_Pagar_Detalhe::MarcaCustoPendente() { custoPendente_ = precisaRegenerarCusto(); }

void TF_Titulo_Pagar_Detalhe::RegeneraCustoNaGravacao()
{
    // Runs inside the transaction that writes the title, after its row: no commit of its own.
    if (!custoPendente_)
        return;
    custoPendente_ = false;
    TQuery* t = Browse->Q_TituloPagar;
    comum::executa({QStringLiteral("BEGIN KORVEL_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA, :SEQUENCIAL_TITULO_PAGAR, :DATA_VENCIMENTO); END;")},
                   {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), t->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()},
                    {QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value()},
                    {QStringLiteral("DATA_VENCIMENTO"), Variant::FromDate(std::floor(t->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsDateTime()))}});
}

void TF_Titulo_Pagar_Detalhe::GeraCustoTituloPagar()
{
    // A typed value reaches the title first.
    if (DBEdit7->Focused() && dbMultaPerc->CanFocus())
        dbMultaPerc->SetFocus();
    TQuery* t = Browse->Q_TituloPagar;
    if (!precisaRegenerarCusto())
        return;
    if (comum::emEdicao(t)) {
        // The title's save regenerates the rows in its own writing.
        custoPendente_ = true;
        Gravar(t);
    } else {
        TDatabase* db = t->Database();
        if (!db->InTransaction())
            db->StartTransaction();
        try {
            custoPendente_ = true;
            RegeneraCustoNaGravacao();
            db->Commit();
        } catch (...) {
            custoPendente_ = false;
            if (db->InTransaction())
                db->Rollback();
            throw;
        }
    }
    ReabreCustos();
}

} // namespace korvel::payables
