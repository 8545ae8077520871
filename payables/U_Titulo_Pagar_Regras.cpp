// The title rules: the defaults of a new title, the checks and derived values before every post,
// what follows a post, an edit and a scroll, the deletion guards and the issue-date window. They
// run on the events of the one title dataset, whoever edits the row.
#include "payables/U_Titulo_Pagar.h"

#include "framework/core/U_Rotinas_BD.h"
#include "payables/nota_de_origem.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace korvel::payables {

using namespace korvel::ui;
using namespace comum;

namespace {

TField* campoTitulo(TDataSet* ds, const char* nome) { return ds->FieldByName(QString::fromLatin1(nome)); }


QString dataCurta(TDateTime d)
{
    return QDate(1899, 12, 30).addDays(qint64(std::floor(d))).toString(QStringLiteral("dd/MM/yyyy"));
}

// Today on the workstation, without time.
TDateTime hojeEstacao()
{
    return std::floor(ui::Now());
}

} // namespace

void TF_Titulo_Pagar::Q_TituloPagarAfterInsert(TDataSet* DataSet)
{
    auto f = [DataSet](const char* n) { return campoTitulo(DataSet, n); };
    f("SEQUENCIAL_TITULO_PAGAR")->SetValue(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_TITULO_PAGAR")));

    Variant atual;
    U_Rotinas_BD::RetornaEmpresaAtual(atual);
    // The company chosen in the list, the current one under "<Todas>".
    Variant empresa = atual;
    const Variant escolhida = Combo_Empresa->KeyValue();
    if (inteiro(escolhida) != 0)
        empresa = escolhida;
    f("CODIGO_EMPRESA")->SetValue(empresa);
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("codigo_empresa"),
                                  nome, empresa);
    f("RAZAO_SOCIAL_EMPRESA")->SetValue(nome);

    // The payment location follows the current company's finance parameters, not the title's.
    auto local = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM KORVEL_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA")},
                              {{QStringLiteral("EMPRESA"), atual}});
    const Variant codigoLocal = local->IsEmpty() || local->Fields(0)->IsNull() ? atual : local->Fields(0)->Value();
    f("CODIGO_EMPRESA_LOCAL")->SetValue(codigoLocal);
    Variant nomeLocal;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("codigo_empresa"),
                                  nomeLocal, codigoLocal);
    f("RAZAO_SOCIAL_LOCAL")->SetValue(nomeLocal);

    f("CODIGO_USUARIO")->SetValue(Variant(U_Rotinas_BD::RetornaCodigoUsuario()));
    f("USUARIO_CRIACAO")->SetAsString(comum::usuarioBanco());
    f("ORIGEM")->SetAsString(QStringLiteral("D"));
    f("MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("00"));
    for (const char* n : {"VALOR", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA", "MORA_DIARIA",
                          "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA", "TAXA_BOLETO",
                          "VALOR_FECHAMENTO_CAMBIO"})
        f(n)->SetValue(Variant(0));
    f("TIPO_DESCONTO")->SetAsString(QStringLiteral("P"));
    f("DESC_TIPO_DESCONTO")->SetAsString(QStringLiteral("%"));

    // The first species the user may use: "DUP", then "TIT", then any other.
    auto especie = abreConsulta(
        {QStringLiteral("SELECT /*PRG #4043*/ E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO FROM KORVEL_FIN.ESPECIE_TITULO E"),
         QStringLiteral(" WHERE E.SEQUENCIAL_ESPECIE_TITULO IN (SELECT U.ID_ESPECIE_TITULO FROM KORVEL_FIN.ESPECIE_TITULO_USUARIO U"),
         QStringLiteral("                                        WHERE UPPER(TRIM(U.USUARIO)) = UPPER(TRIM(:USUARIO)))"),
         QStringLiteral(" ORDER BY DECODE(E.CODIGO_ESPECIE, 'DUP', 1, 'TIT', 2, 3), E.CODIGO_ESPECIE")},
        {{QStringLiteral("USUARIO"), comum::usuarioBanco()}});
    if (especie->IsEmpty()) {
        f("SEQUENCIAL_ESPECIE_TITULO")->SetValue(Variant(0));
        f("CODIGO_ESPECIE")->Clear();
        f("DESCRICAO_ESPECIE_TITULO")->Clear();
    } else {
        f("SEQUENCIAL_ESPECIE_TITULO")->SetValue(especie->Fields(0)->Value());
        f("CODIGO_ESPECIE")->SetValue(especie->Fields(1)->Value());
        f("DESCRICAO_ESPECIE_TITULO")->SetValue(especie->Fields(2)->Value());
    }

    auto moeda = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ E.CODIGO_INDICE, I.DESCRICAO FROM KORVEL_FIS.EMPRESA E, KORVEL_FIN.INDICE I"),
                               QStringLiteral(" WHERE I.CODIGO_INDICE = E.CODIGO_INDICE AND E.CODIGO_EMPRESA = :EMPRESA")},
                              {{QStringLiteral("EMPRESA"), empresa}});
    if (!moeda->IsEmpty()) {
        f("CODIGO_INDICE")->SetValue(moeda->Fields(0)->Value());
        f("DESCRICAO_INDICE")->SetValue(moeda->Fields(1)->Value());
    }
    for (const char* n : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
        f(n)->SetDisplayFormat(f("VALOR")->DisplayFormat());

    // The invoice the detail form holds: a form kept without one (the list made it, no invoice
    // was opened yet) gives the title nothing.
    const auto origem = NotaDeOrigemAberta();
    if (origem && origem->nota && origem->nota->Active() && !origem->nota->IsEmpty()) {
        TDataSet* nota = origem->nota;
        auto n = [nota](const char* c) { return nota->FieldByName(QString::fromLatin1(c)); };
        f("SEQUENCIAL_NOTA_ENTRADA")->SetValue(n("SEQUENCIAL_NOTA_ENTRADA")->Value());
        f("CODIGO_EMPRESA")->SetValue(n("CODIGO_EMPRESA")->Value());
        if (!n("CODIGO_FORNECEDOR")->IsNull())
            f("CODIGO_FORNECEDOR")->SetValue(n("CODIGO_FORNECEDOR")->Value());
        else
            f("CODIGO_CLIENTE")->SetValue(n("CODIGO_CLIENTE")->Value());
        f("ORIGEM")->SetAsString(QStringLiteral("M"));
        f("VALOR")->SetValue(n("VALOR_TOTAL")->Value());
        f("NUMERO_TITULO")->SetAsString(n("NOTA_ENTRADA")->AsString());
        f("NUMERO_TITULO_BANCO")->SetAsString(n("NOTA_ENTRADA")->IsNull() ? QString() : QString::number(n("NOTA_ENTRADA")->AsInteger()));
        auto especieNota = abreConsulta(
            {QStringLiteral("SELECT /*PRG #4043*/ E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO, 1 ORDEM"),
             QStringLiteral("  FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C, KORVEL_FIN.ESPECIE_TITULO E"),
             QStringLiteral(" WHERE E.SEQUENCIAL_ESPECIE_TITULO = C.SEQUENCIAL_ESPECIE_TITULO AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"),
             QStringLiteral("UNION ALL"),
             QStringLiteral("SELECT E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO, 2 ORDEM"),
             QStringLiteral("  FROM KORVEL_MAT.PARAMETRO_MATERIAIS P, KORVEL_FIN.ESPECIE_TITULO E"),
             QStringLiteral(" WHERE E.SEQUENCIAL_ESPECIE_TITULO = P.SEQUENCIAL_ESPECIE_DEFAULT AND P.CODIGO_EMPRESA = :EMPRESA"),
             QStringLiteral(" ORDER BY 4")},
            {{QStringLiteral("CATEGORIA"), n("SEQUENCIAL_CATEGORIA_ENTRADA")->Value()}, {QStringLiteral("EMPRESA"), n("CODIGO_EMPRESA")->Value()}});
        if (!especieNota->IsEmpty()) {
            f("SEQUENCIAL_ESPECIE_TITULO")->SetValue(especieNota->Fields(0)->Value());
            f("CODIGO_ESPECIE")->SetValue(especieNota->Fields(1)->Value());
            f("DESCRICAO_ESPECIE_TITULO")->SetValue(especieNota->Fields(2)->Value());
        } else {
            auto porCodigo = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ SEQUENCIAL_ESPECIE_TITULO FROM KORVEL_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = :ESPECIE")},
                                          {{QStringLiteral("ESPECIE"), n("ESPECIE")->Value()}});
            if (!porCodigo->IsEmpty())
                f("SEQUENCIAL_ESPECIE_TITULO")->SetValue(porCodigo->Fields(0)->Value());
        }
        Variant fornecedor;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"),
                                      QStringLiteral("CODIGO_FORNECEDOR"), fornecedor, f("CODIGO_FORNECEDOR")->Value());
        f("RAZAO_SOCIAL_FORNECEDOR")->SetValue(fornecedor);
    }
    f("DATA_EMISSAO")->SetAsDateTime(hojeEstacao());
}

void TF_Titulo_Pagar::Q_TituloPagarBeforePost(TDataSet* DataSet)
{
    auto f = [DataSet](const char* n) { return campoTitulo(DataSet, n); };
    if (f("MODALIDADE_PAGAMENTO")->IsNull())
        f("MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("00"));
    if (f("RAZAO_SOCIAL_FORNECEDOR")->IsNull())
        recusa(QStringLiteral("Fornecedor inexistente ou inativo!"), mtError);

    auto especie = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ SEQUENCIAL_ESPECIE_TITULO FROM KORVEL_FIN.ESPECIE_TITULO WHERE Codigo_especie = :CODIGO")},
                                {{QStringLiteral("CODIGO"), f("CODIGO_ESPECIE")->Value()}});
    f("SEQUENCIAL_ESPECIE_TITULO")->SetValue(especie->IsEmpty() ? Variant() : especie->Fields(0)->Value());

    const Variant chave = f("SEQUENCIAL_TITULO_PAGAR")->Value();
    auto descricao = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ SUBSTR(KORVEL_FIN.DESCRICAO_TITULO(:CHAVE), 1, 40) FROM DUAL")},
                                  {{QStringLiteral("CHAVE"), chave}});
    f("FAVORECIDO")->SetValue(descricao->Fields(0)->Value());

    const QString origem = f("ORIGEM")->AsString();
    if (origem == QLatin1String("C")) {
        // The enrolment number is a whole number; any other text is refused as such.
        bool ok = false;
        const qint64 matricula = f("DOCUMENTO")->AsString().trimmed().toLongLong(&ok);
        if (!ok)
            throw Exception(QStringLiteral("'") + f("DOCUMENTO")->AsString() + QStringLiteral("' is not a valid integer value"));
        auto curso = abreConsulta(
            {QStringLiteral("SELECT /*PRG #4043*/ COUNT(*) FROM KORVEL_ACAD.MATRICULA M, KORVEL_ACAD.SERIE S, KORVEL_ACAD.CURSO C"),
             QStringLiteral(" WHERE S.ID_SERIE = M.ID_SERIE AND C.ID_CURSO = S.ID_CURSO AND M.NUMERO_MATRICULA = :MATRICULA"),
             QStringLiteral("   AND C.CODIGO_EMPRESA = :EMPRESA")},
            {{QStringLiteral("MATRICULA"), Variant(matricula)}, {QStringLiteral("EMPRESA"), f("CODIGO_EMPRESA")->Value()}});
        if (curso->Fields(0)->AsInteger() == 0)
            recusa(QStringLiteral("A matrícula informada não pertence a mesma empresa do título!"), mtError);
    }

    if (F_Detalhe && F_Detalhe->Q_Custo_Titulo_Pagar->Active() && !F_Detalhe->Q_Custo_Titulo_Pagar->IsEmpty()) {
        auto dias = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ NVL(DIAS_VENCIMENTO_FUTURO_PAGAR, 0) FROM KORVEL_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :LOCAL")},
                                 {{QStringLiteral("LOCAL"), f("CODIGO_EMPRESA_LOCAL")->Value()}});
        const int limite = dias->IsEmpty() ? 0 : inteiro(dias->Fields(0)->Value());
        if (limite > 0 && !f("DATA_EMISSAO")->IsNull() && !f("DATA_VENCIMENTO")->IsNull() &&
            std::floor(f("DATA_VENCIMENTO")->AsDateTime()) - std::floor(f("DATA_EMISSAO")->AsDateTime()) > limite)
            recusa(QStringLiteral("Data vencimento maior que ") + QString::number(limite) + QStringLiteral(" dias!"), mtInformation);
    }

    auto fornecedor = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ SITUACAO, ID_ENTIDADE FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :FORNECEDOR")},
                                   {{QStringLiteral("FORNECEDOR"), f("CODIGO_FORNECEDOR")->Value()}});
    if (!fornecedor->IsEmpty()) {
        if (fornecedor->Fields(0)->AsString() == QLatin1String("I"))
            recusa(QStringLiteral("ATENÇÃO: Este fornecedor está inativo !"), mtError);
        if (!fornecedor->Fields(1)->IsNull() && U_Rotinas_BD::EntidadeAtiva(fornecedor->Fields(1)->AsFloat()) == 0)
            recusa(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "), mtError);
    }

    if (origem == QLatin1String("T") && inteiro(f("CONTRATO_CAMBIO")->Value()) == 0 && inteiro(f("ID_CONTRATO_CAMBIO")->Value()) == 0) {
        if (inteiro(f("ID_CONTRATO")->Value()) == 0)
            recusa(QStringLiteral("É necessário informar o contrato !"), mtWarning);
        auto contrato = abreConsulta(
            {QStringLiteral("SELECT /*PRG #4043*/ COUNT(*) FROM KORVEL_FIN.CONTRATO C, KORVEL_FIN.TIPO_CONTRATO TC"),
             QStringLiteral(" WHERE TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO AND TC.TIPO IN ('FO', 'DP', 'CG') AND C.ID_CONTRATO = :CONTRATO"),
             QStringLiteral("   AND (C.CODIGO_FORNECEDOR IS NULL OR C.CODIGO_FORNECEDOR = :FORNECEDOR)")},
            {{QStringLiteral("CONTRATO"), f("ID_CONTRATO")->Value()}, {QStringLiteral("FORNECEDOR"), f("CODIGO_FORNECEDOR")->Value()}});
        if (contrato->Fields(0)->AsInteger() == 0)
            recusa(QStringLiteral("Este contrato não pertence a este fornecedor !"), mtWarning);
    }

    // The rebate is the sum of the rebate occurrences, never a typed amount.
    Q_Ocorrencias->Close();
    Q_Ocorrencias->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(chave);
    Q_Ocorrencias->Open();
    f("ABATIMENTO")->SetValue(Q_Ocorrencias->IsEmpty() || Q_Ocorrencias->Fields(0)->IsNull() ? Variant(0) : Q_Ocorrencias->Fields(0)->Value());

    auto permitida = [this](const Variant& empresa) {
        Q_ValidaEmpresa->Close();
        Q_ValidaEmpresa->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        Q_ValidaEmpresa->Open();
        return Q_ValidaEmpresa->Fields(0)->AsInteger() > 0;
    };
    if (!permitida(f("CODIGO_EMPRESA")->Value()))
        recusa(QStringLiteral("Empresa não permitida para este usuário! "), mtError);
    if (!permitida(f("CODIGO_EMPRESA_LOCAL")->Value()))
        recusa(QStringLiteral("Local de Cobrança não permitido para este usuário! "), mtError);

    if (!f("DESCONTO")->IsNull() && f("DESCONTO")->AsFloat() != 0 && f("DATA_DESCONTO")->IsNull()) {
        MessageDlg(QStringLiteral("Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. Por favor, verifique!"),
                   mtError, {mbOK});
        if (F_Detalhe && F_Detalhe->DBDateEdit4->CanFocus())
            F_Detalhe->DBDateEdit4->SetFocus();
        Abort();
    }

    auto especieUsuario = abreConsulta(
        {QStringLiteral("SELECT /*PRG #4043*/ COUNT(*) FROM KORVEL_FIN.ESPECIE_TITULO_USUARIO U"),
         QStringLiteral(" WHERE U.ID_ESPECIE_TITULO = :ESPECIE AND UPPER(TRIM(U.USUARIO)) = UPPER(TRIM(:USUARIO))")},
        {{QStringLiteral("ESPECIE"), f("SEQUENCIAL_ESPECIE_TITULO")->Value()}, {QStringLiteral("USUARIO"), comum::usuarioBanco()}});
    if (especieUsuario->Fields(0)->AsInteger() == 0) {
        MessageDlg(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"), mtError, {mbOK});
        if (F_Detalhe && F_Detalhe->DBEdit15->CanFocus())
            F_Detalhe->DBEdit15->SetFocus();
        Abort();
    }

    AtualizaTipoDesconto();
    if (!ValidaDataEmissao(DataSet))
        Abort();

    if (inteiro(f("CODIGO_FAVORECIDO")->Value()) <= 0) {
        f("ID_CONTA_CORRENTE_ENTIDADE")->Clear();
    } else {
        auto conta = abreConsulta(
            {QStringLiteral("SELECT /*PRG #4043*/ MIN(CCE.ID_CONTA_CORRENTE_ENTIDADE) FROM KORVEL_FIN.CONTA_CORRENTE_ENTIDADE CCE"),
             QStringLiteral(" WHERE CCE.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM KORVEL_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR)"),
             QStringLiteral("   AND CCE.ID_ENTIDADE_FAVORECIDO = (SELECT F.ID_ENTIDADE FROM KORVEL_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :FAVORECIDO)")},
            {{QStringLiteral("FORNECEDOR"), f("CODIGO_FORNECEDOR")->Value()}, {QStringLiteral("FAVORECIDO"), f("CODIGO_FAVORECIDO")->Value()}});
        f("ID_CONTA_CORRENTE_ENTIDADE")->SetValue(conta->Fields(0)->Value());
    }

    if (DataSet->State() == dsEdit) {
        TField* fav = f("CODIGO_FAVORECIDO");
        const int novo = inteiro(fav->Value());
        const int antigo = inteiro(fav->OldValue());
        const bool mudou = !(novo <= 0 && antigo <= 0) && novo != antigo;
        if (mudou) {
            auto situacao = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ SITUACAO_APROVACAO FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                                         {{QStringLiteral("CHAVE"), chave}});
            if (!situacao->IsEmpty() && situacao->Fields(0)->AsString() == QLatin1String("A"))
                recusa(QStringLiteral("Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso necessário desfaça o processo de aprovação!"),
                       mtError);
        }
    }
}

void TF_Titulo_Pagar::Q_TituloPagarAfterPost(TDataSet* DataSet)
{
    // The invoice's cost rows are regenerated by the save that writes this row.
    if (F_Detalhe)
        F_Detalhe->MarcaCustoPendente();
    if (configuracaoIgual(QStringLiteral("utiliza_replicacao_dados"), 1) && !DataSet->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->IsNull() &&
        F_Detalhe) {
        F_Detalhe->DBEdit20->SetReadOnly(true);
        F_Detalhe->DBEdit20->SetColor(clBtnFace());
        F_Detalhe->b_Empresa->SetEnabled(false);
    }
    origensComoEmEdicao();
}

void TF_Titulo_Pagar::origensComoEmEdicao()
{
    if (!F_Detalhe)
        return;
    TDBRadioGroup* rg = F_Detalhe->RG_Origem;
    const bool academico = configuracaoIgual(QStringLiteral("utiliza_academico"), 1);
    const QString origem = Q_TituloPagar->FieldByName(QStringLiteral("ORIGEM"))->AsString();
    if (origem == QLatin1String("O"))
        rg->SetEnabled(false);
    else if (!academico)
        F_Detalhe->HabilitaItemOrigem(QStringLiteral("C"), false);
    F_Detalhe->HabilitaItemOrigem(QStringLiteral("O"), academico);
    if (academico)
        F_Detalhe->HabilitaItemOrigem(QStringLiteral("L"), false);
    F_Detalhe->HabilitaItemOrigem(QStringLiteral("A"), F_Detalhe->AdiantamentoFornecedorDetalhe);
    F_Detalhe->desabilita_origem_avulso();
}

void TF_Titulo_Pagar::Q_TituloPagarAfterEdit(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->SetDisplayFormat(QStringLiteral("##,###,##0.00"));
    origensComoEmEdicao();
    auto guardado = abreConsulta(
        {QStringLiteral("SELECT /*PRG #4043*/ T.SITUACAO_APROVACAO, DECODE(T.SITUACAO_APROVACAO, 'N', 'Pendente', 'V', 'Vistado', 'A', 'Aprovado', 'R', 'Não Aprovado') SITUACAO,"),
         QStringLiteral("       T.DATA_VENCIMENTO FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
        {{QStringLiteral("CHAVE"), DataSet->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value()}});
    if (guardado->IsEmpty())
        return;
    DataSet->FieldByName(QStringLiteral("SITUACAO_APROVACAO"))->SetValue(guardado->Fields(0)->Value());
    DataSet->FieldByName(QStringLiteral("SITUACAO"))->SetValue(guardado->Fields(1)->Value());
    TField* vencimento = DataSet->FieldByName(QStringLiteral("DATA_VENCIMENTO"));
    if (vencimento->Value() != guardado->Fields(2)->Value())
        vencimento->SetValue(guardado->Fields(2)->Value());
}

void TF_Titulo_Pagar::Q_TituloPagarAfterScroll(TDataSet* DataSet)
{
    if (!F_Detalhe)
        return;
    Variant descricao;
    const Variant ordem = DataSet->FieldByName(QStringLiteral("ID_ORDEM_VENDA"))->Value();
    if (!ordem.IsNull())
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_VEN.ORDEM_VENDA"), QStringLiteral("Descricao"), QStringLiteral("ID_ORDEM_VENDA"),
                                      descricao, ordem);
    F_Detalhe->lblOrdemVenda->SetCaption(descricao.IsNull() ? QString() : descricao.AsString());
}

void TF_Titulo_Pagar::Q_TituloPagarBeforeDelete(TDataSet* DataSet)
{
    const QString origem = DataSet->FieldByName(QStringLiteral("ORIGEM"))->AsString();
    if (v_origem != QLatin1String("O") &&
        (origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A") || origem == QLatin1String("O")))
        recusa(QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, Adiantamentos e Conversão por suas respectivas Telas!"),
               mtInformation);
    if (!configuracaoIgual(QStringLiteral("APROVACAO_PAGAMENTO"), 1))
        return;
    auto atos = abreConsulta(
        {QStringLiteral("SELECT /*PRG #4043*/ SUM(DECODE(TIPO, 'A', 1, 0)), SUM(DECODE(TIPO, 'V', 1, 0)), SUM(DECODE(TIPO, 'R', 1, 0))"),
         QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
        {{QStringLiteral("CHAVE"), DataSet->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value()}});
    if (inteiro(atos->Fields(0)->Value()) > 0)
        recusa(QStringLiteral("Atenção! Não é permitido excluir um título já aprovado!"), mtInformation);
    if (inteiro(atos->Fields(1)->Value()) > 0)
        recusa(QStringLiteral("Atenção! Não é permitido excluir um título já vistado!"), mtInformation);
    if (inteiro(atos->Fields(2)->Value()) > 0)
        recusa(QStringLiteral("Atenção! Não é permitido excluir um título reprovado!"), mtInformation);
}

bool TF_Titulo_Pagar::habilitarDataEmissao(TDataSet* DataSet)
{
    if (DataSet->State() != dsInsert || !DataSet->FieldByName(QStringLiteral("ORIGEM"))->AsString().startsWith(QLatin1Char('D')))
        return false;
    auto dias = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ NVL(MAX(VALOR_N), 0) FROM KORVEL_FIS.PARAMETRO_CONTABIL WHERE NOME = 'p$dias_emissao_titulo_avulso'")});
    return dias->Fields(0)->AsFloat() > 0;
}

bool TF_Titulo_Pagar::ValidaDataEmissao(TDataSet* DataSet)
{
    if (!habilitarDataEmissao(DataSet))
        return true;
    auto dias = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ NVL(MAX(VALOR_N), 0) FROM KORVEL_FIS.PARAMETRO_CONTABIL WHERE NOME = 'p$dias_emissao_titulo_avulso'")});
    const double n = dias->Fields(0)->AsFloat();
    const TDateTime hoje = hojeEstacao();
    const TDateTime primeira = hoje - n;
    TField* emissao = DataSet->FieldByName(QStringLiteral("DATA_EMISSAO"));
    const double dia = emissao->IsNull() ? -1e9 : std::floor(emissao->AsDateTime());
    if (dia >= primeira && dia <= hoje) {
        if (F_Detalhe)
            F_Detalhe->AtualizaDataEmissaoBloqueada();
        return true;
    }
    MessageBox(QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre ") + dataCurta(primeira) + QStringLiteral(" e ") + dataCurta(hoje),
               QStringLiteral("Atenção"), MB_OK | MB_ICONWARNING);
    return false;
}

void TF_Titulo_Pagar::AtualizaTipoDesconto()
{
    TField* tipo = Q_TituloPagar->FieldByName(QStringLiteral("TIPO_DESCONTO"));
    tipo->SetAsString(Q_TituloPagar->FieldByName(QStringLiteral("DESC_TIPO_DESCONTO"))->AsString() == QLatin1String("%") ? QStringLiteral("P")
                                                                                                                        : QStringLiteral("V"));
}

} // namespace korvel::payables
