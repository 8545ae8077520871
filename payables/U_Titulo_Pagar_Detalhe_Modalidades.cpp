// The payable detail form's payment modalities: the title's modality rows with the supplier's and
// the entity account's fallbacks, their totals, the defaults of a new row, the checks made when a
// row is posted, and the buttons that open the modality window.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Digitos_Verificadores.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QHash>
#include <cmath>

namespace korvel::payables {

using namespace korvel::ui;
using comum::recusa;

namespace {

// Every stored column of a modality row, in the order the update statements write them.
const QStringList& colunasModalidade()
{
    static const QStringList c = {
        "ID_TITULO_PAGAR_MODALIDADE", "SEQUENCIAL_TITULO_PAGAR", "VALOR", "CODIGO_BANCO_MODALIDADE", "MODALIDADE_PAGAMENTO",
        "DESCRICAO_MODALIDADE", "CODIGO_BANCO", "CODIGO_EMPRESA_LOCAL", "CARTEIRA", "NOSSO_NUMERO", "FATOR_VENCIMENTO",
        "DIGITO_CODIGO_BARRA", "MOEDA", "VALOR_DOCUMENTO", "CODIGO_INDICE", "RAZAO_SOCIAL_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO",
        "CNPJ_CPF_FAVORECIDO", "CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
        "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_CONTA", "CODIGO_COMPENSACAO", "FINALIDADE_DOC",
        "FINALIDADE_TED", "COMP_TIPO_SERVICO", "INDICATIVO_FORMA_PAGAMENTO", "CAMPO_LIVRE", "TIPO_DOCUMENTO", "INSTRUCAO",
        "HORA_CONSULTA_SALDO", "CODIGO_FILIAL", "TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE", "CODIGO_BARRA_BOLETO",
        "LINHA_DIGITAVEL_BOLETO", "ID_TIPO_CODBAR", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO", "RAZAO_SOCIAL_PAGADOR",
        "TIPO_PESSOA_PAGADOR", "CNPJ_CPF_PAGADOR", "RAZAO_SOCIAL_SACADOR", "TIPO_PESSOA_SACADOR", "CNPJ_CPF_SACADOR",
        "CODIGO_RASTREAMENTO", "RECONHECIMENTO_DIVIDA", "CODIGO_MOTIVO_ALEGACAO", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE",
        "NOME_CONTRIBUINTE", "CODIGO_RECEITA_TRIBUTO", "NUMERO_REFERENCIA_TRIBUTO", "CODIGO_DIVIDA_ATIVA", "INSCRICAO_ESTADUAL",
        "NUMERO_PARCELA_NOTIFICACAO", "EXERCICIO", "RENAVAM", "NOVO_RENAVAM", "UNIDADE_FEDERATIVA", "CODIGO_MUNICIPIO", "PLACA",
        "VALOR_RECEITA_BRUTA_ACUMULADA", "VALOR_OUTRAS_ENTIDADES", "VALOR_HONORARIO", "ID_PARAMETRO_PAGAMENTO_INSS",
        "PAGAMENTO_FGTS", "ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL"};
    return c;
}

// The columns read through the supplier's and its entity account's values when the row has none.
QString colunaComFallback(const QString& c)
{
    static const QHash<QString, QString> fallback = {
        {"CODIGO_BANCO_FORNECEDOR", "NVL(NVL(M.CODIGO_BANCO_FORNECEDOR, F.CODIGO_BANCO), CCE.CODIGO_BANCO)"},
        {"CODIGO_AGENCIA_FORNECEDOR", "NVL(NVL(TO_CHAR(M.CODIGO_AGENCIA_FORNECEDOR), TO_CHAR(F.CODIGO_AGENCIA)), CCE.AGENCIA)"},
        {"DIGITO_AGENCIA_FORNECEDOR", "NVL(NVL(M.DIGITO_AGENCIA_FORNECEDOR, F.DIGITO_AGENCIA), CCE.DIGITO_AGENCIA)"},
        {"CONTA_CORRENTE_FORNECEDOR", "NVL(NVL(TO_CHAR(M.CONTA_CORRENTE_FORNECEDOR), TO_CHAR(F.CONTA_CORRENTE_FORNECEDOR)), CCE.CONTA)"},
        {"DIGITO_CONTA_FORNECEDOR", "NVL(NVL(M.DIGITO_CONTA_FORNECEDOR, F.DIGITO_CONTA_CORRENTE), CCE.DIGITO_CONTA)"},
        {"TIPO_PESSOA_FAVORECIDO", "NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA)"},
        {"TIPO_CHAVE", "NVL(M.TIPO_CHAVE, F.TIPO_CHAVE)"},
        {"CHAVE_PIX", "NVL(M.CHAVE_PIX, F.CHAVE_PIX)"},
    };
    const auto i = fallback.find(c);
    return (i == fallback.end() ? QStringLiteral("M.") + c : i.value()) + QLatin1Char(' ') + c;
}

QStringList sqlModalidade()
{
    QStringList colunas;
    for (const QString& c : colunasModalidade())
        colunas << colunaComFallback(c);
    QStringList l = {QStringLiteral("SELECT /*PRG #4044*/ ") + colunas.join(QStringLiteral(",\n       ")) + QLatin1Char(',')};
    l << QStringLiteral("       BC.NOME BANCO_CREDITO, BM.NOME BANCO_MODALIDADE, BM.LEIAUTE_PAGFOR,")
      << QStringLiteral("       PI.CODIGO CODIGO_PARAMETRO_PAG_INSS, SUBSTR(PI.DESCRICAO, 1, 250) DESCRICAO_PARAMETRO_PAG_INSS,")
      << QStringLiteral("       (SELECT NVL(SUM(M2.VALOR), 0) FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M2 WHERE M2.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR")
      << QStringLiteral("           AND EXISTS (SELECT 1 FROM KORVEL_FIN.ITEM_PAGAMENTO_ELETRONICO IP WHERE IP.ID_TITULO_PAGAR_MODALIDADE = M2.ID_TITULO_PAGAR_MODALIDADE AND IP.RETORNO = 'O')) VALOR_TOTAL_LIQUIDADO,")
      << QStringLiteral("       (SELECT NVL(SUM(M2.VALOR), 0) FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M2 WHERE M2.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR")
      << QStringLiteral("           AND EXISTS (SELECT 1 FROM KORVEL_FIN.ITEM_PAGAMENTO_ELETRONICO IP WHERE IP.ID_TITULO_PAGAR_MODALIDADE = M2.ID_TITULO_PAGAR_MODALIDADE AND IP.RETORNO = 'R')) VALOR_TOTAL_REJEITADO,")
      << QStringLiteral("       (SELECT NVL(SUM(M2.VALOR), 0) FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M2 WHERE M2.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR) VALOR_TOTAL_LANCADO,")
      << QStringLiteral("       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 1, 12) LINHA_DIGITAVEL_BLOCO1, SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 13, 12) LINHA_DIGITAVEL_BLOCO2,")
      << QStringLiteral("       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 25, 12) LINHA_DIGITAVEL_BLOCO3, SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 37, 12) LINHA_DIGITAVEL_BLOCO4")
      << QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M")
      << QStringLiteral("  JOIN KORVEL_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR")
      << QStringLiteral("  LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR")
      << QStringLiteral("  LEFT JOIN KORVEL_FIN.CONTA_CORRENTE_ENTIDADE CCE ON CCE.ID_CONTA_CORRENTE_ENTIDADE =")
      << QStringLiteral("       (SELECT MIN(C2.ID_CONTA_CORRENTE_ENTIDADE) FROM KORVEL_FIN.CONTA_CORRENTE_ENTIDADE C2 WHERE C2.ID_ENTIDADE = F.ID_ENTIDADE AND C2.ATIVA = 1)")
      << QStringLiteral("  LEFT JOIN KORVEL_FIN.BANCO BC ON BC.CODIGO_BANCO = NVL(NVL(M.CODIGO_BANCO_FORNECEDOR, F.CODIGO_BANCO), CCE.CODIGO_BANCO)")
      << QStringLiteral("  LEFT JOIN KORVEL_FIN.BANCO BM ON BM.CODIGO_BANCO = M.CODIGO_BANCO_MODALIDADE")
      << QStringLiteral("  LEFT JOIN KORVEL_RH.PARAMETRO_PAGAMENTO_INSS PI ON PI.ID_PARAMETRO_PAGAMENTO_INSS = M.ID_PARAMETRO_PAGAMENTO_INSS")
      << QStringLiteral(" WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR")
      << QStringLiteral(" ORDER BY M.ID_TITULO_PAGAR_MODALIDADE");
    return l;
}

// Check digits of a CPF (11 digits) and a CNPJ (14 digits); repeated digits are no number.
bool digitosValidos(const QString& numero, const QList<int>& pesos1, const QList<int>& pesos2)
{
    const int n = int(pesos2.size()) + 1;
    if (numero.size() != n || numero.count(numero.at(0)) == n)
        return false;
    for (const QChar c : numero)
        if (!c.isDigit())
            return false;
    auto digito = [&](const QList<int>& pesos) {
        int soma = 0;
        for (int i = 0; i < pesos.size(); ++i)
            soma += numero.at(i).digitValue() * pesos.at(i);
        const int r = soma % 11;
        return r < 2 ? 0 : 11 - r;
    };
    return digito(pesos1) == numero.at(n - 2).digitValue() && digito(pesos2) == numero.at(n - 1).digitValue();
}

} // namespace

bool CNPJValido(const QString& cnpj)
{
    return digitosValidos(cnpj.trimmed(), {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

bool CPFValido(const QString& cpf)
{
    return digitosValidos(cpf.trimmed(), {10, 9, 8, 7, 6, 5, 4, 3, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
}

void TF_Titulo_Pagar_Detalhe::CriaModalidades()
{
    Q_Titulo_Modalidade->SQL().Clear();
    for (const QString& l : sqlModalidade())
        Q_Titulo_Modalidade->SQL().Add(l);
    Q_Titulo_Modalidade->SetCachedUpdates(true);
    Upd_Titulo_Modalidade = new TUpdateSQL(this);
    Upd_Titulo_Modalidade->setObjectName(QStringLiteral("Upd_Titulo_Modalidade"));
    QStringList valores, atribuicoes;
    for (const QString& c : colunasModalidade()) {
        valores << QLatin1Char(':') + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    Upd_Titulo_Modalidade->InsertSQL().Add(QStringLiteral("INSERT /*PRG #4044*/ INTO KORVEL_FIN.TITULO_PAGAR_MODALIDADE"));
    Upd_Titulo_Modalidade->InsertSQL().Add(QStringLiteral("  (") + colunasModalidade().join(QStringLiteral(", ")) + QLatin1Char(')'));
    Upd_Titulo_Modalidade->InsertSQL().Add(QStringLiteral("VALUES (") + valores.join(QStringLiteral(", ")) + QLatin1Char(')'));
    Upd_Titulo_Modalidade->ModifySQL().Add(QStringLiteral("UPDATE /*PRG #4044*/ KORVEL_FIN.TITULO_PAGAR_MODALIDADE SET"));
    Upd_Titulo_Modalidade->ModifySQL().Add(QStringLiteral("  ") + atribuicoes.join(QStringLiteral(", ")));
    Upd_Titulo_Modalidade->ModifySQL().Add(QStringLiteral(" WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE"));
    Upd_Titulo_Modalidade->DeleteSQL().Add(QStringLiteral("DELETE /*PRG #4044*/ FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE"));
    Upd_Titulo_Modalidade->DeleteSQL().Add(QStringLiteral(" WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE"));
    Q_Titulo_Modalidade->SetUpdateObject(Upd_Titulo_Modalidade);
    DS_Titulo_Modalidade = new TDataSource(this);
    DS_Titulo_Modalidade->setObjectName(QStringLiteral("DS_Titulo_Modalidade"));
    DS_Titulo_Modalidade->SetDataSet(Q_Titulo_Modalidade);

    Q_Total_Modalidade = new TQuery(this);
    Q_Total_Modalidade->setObjectName(QStringLiteral("Q_Total_Modalidade"));
    Q_Total_Modalidade->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* l : {"SELECT /*PRG #4044*/ NVL(SUM(CASE WHEN NOT EXISTS (SELECT 1 FROM KORVEL_FIN.ITEM_PAGAMENTO_ELETRONICO IP",
                          "                                     WHERE IP.ID_TITULO_PAGAR_MODALIDADE = M.ID_TITULO_PAGAR_MODALIDADE AND IP.RETORNO = 'R')",
                          "                         THEN M.VALOR END), 0) VALOR_TOTAL,",
                          "       NVL(SUM(CASE WHEN EXISTS (SELECT 1 FROM KORVEL_FIN.PAGAMENTO_TITULO P",
                          "                                 WHERE P.ID_TITULO_PAGAR_MODALIDADE = M.ID_TITULO_PAGAR_MODALIDADE)",
                          "                    THEN M.VALOR END), 0) VALOR_MODALIDADE_BAIXADA",
                          "  FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"})
        Q_Total_Modalidade->SQL().Add(QString::fromUtf8(l));

    Q_Titulo_Modalidade->AfterInsert = [this](TDataSet* d) { Q_Titulo_ModalidadeAfterInsert(d); };
    Q_Titulo_Modalidade->AfterOpen = [this](TDataSet* d) { Q_Titulo_ModalidadeAfterOpen(d); };
    Q_Titulo_Modalidade->BeforePost = [this](TDataSet* d) { Q_Titulo_ModalidadeBeforePost(d); };
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](QObject* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](QObject* s) { SpeedButton3Click(s); };

    criaListaModalidades();
    // The row grid's pop-up menu runs the three buttons' actions.
    auto* menu = new TPopupMenu(this, QStringLiteral("PopupMenuModalidade"));
    MenuItem1 = menu->Add(QStringLiteral("MenuItem1"), QStringLiteral("Adiciona"));
    MenuItem1->OnClick = [this](QObject*) { SpeedButton1Click(SpeedButton1); };
    MenuItem2 = menu->Add(QStringLiteral("MenuItem2"), QStringLiteral("Modifica"));
    MenuItem2->OnClick = [this](QObject*) { SpeedButton2Click(SpeedButton2); };
    MenuItem3 = menu->Add(QStringLiteral("MenuItem3"), QStringLiteral("Exclui"));
    MenuItem3->OnClick = [this](QObject*) { SpeedButton3Click(SpeedButton3); };
    DBGridModalidade->SetPopupMenu(menu);
}

TF_Titulo_Pagar_Detalhe_Modalidade* TF_Titulo_Pagar_Detalhe::JanelaModalidade()
{
    if (!janelaModalidade_) {
        janelaModalidade_ = ui::CreateForm<TF_Titulo_Pagar_Detalhe_Modalidade>(this);
        janelaModalidade_->LigaDetalhe(this);
        F_Titulo_Pagar_Detalhe_Modalidade = janelaModalidade_;
    }
    return janelaModalidade_;
}

void TF_Titulo_Pagar_Detalhe::ReabreModalidades()
{
    const Variant chave = Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    for (TQuery* q : {Q_Titulo_Modalidade, Q_Total_Modalidade}) {
        q->Close();
        q->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(chave);
        q->Open();
    }
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterInsert(TDataSet* DataSet)
{
    TQuery* t = Browse->Q_TituloPagar;
    auto m = [DataSet](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    m("ID_TITULO_PAGAR_MODALIDADE")->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_TITULO_PAGAR_MODALIDADE")));
    m("SEQUENCIAL_TITULO_PAGAR")->SetValue(t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
    m("MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("01"));
    m("DESCRICAO_MODALIDADE")->SetAsString(QStringLiteral("Crédito Conta Corrente"));
    m("VALOR_RECEITA_BRUTA_ACUMULADA")->SetAsFloat(0);
    m("PAGAMENTO_FGTS")->SetAsFloat(0);
    m("VALOR_OUTRAS_ENTIDADES")->SetAsFloat(0);
    m("CODIGO_INDICE")->SetAsFloat(1);
    // The title's row is held from this count to the save's commit: another workstation saving a
    // modality of the same title waits for it, then counts this one among those launched.
    {
        auto trava = U_Rotinas_BD::NovaConsulta(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVEL_FIN.TITULO_PAGAR"
                                                               " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR FOR UPDATE"));
        trava->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(m("SEQUENCIAL_TITULO_PAGAR")->Value());
        trava->Open();
    }
    Q_Total_Modalidade->Close();
    Q_Total_Modalidade->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(m("SEQUENCIAL_TITULO_PAGAR")->Value());
    Q_Total_Modalidade->Open();
    const double lancado = Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat() -
                           Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA"))->AsFloat();
    m("VALOR")->SetAsFloat(std::round((t->FieldByName(QStringLiteral("VALOR_ATUALIZADO"))->AsFloat() - lancado) * 100) / 100);
    Variant tipoConta;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.FORNECEDOR"), QStringLiteral("tipo_conta"), QStringLiteral("codigo_fornecedor"),
                                  tipoConta, t->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value(), QString());
    m("TIPO_CONTA")->SetAsString(!tipoConta.IsNull() && tipoConta.AsString() == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1"));
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterOpen(TDataSet* DataSet)
{
    for (const char* n : {"valor", "valor_documento", "valor_receita_bruta_acumulada", "valor_honorario", "valor_outras_entidades",
                          "valor_total_lancado", "valor_total_liquidado", "valor_total_rejeitado"})
        if (TField* f = DataSet->FindField(QString::fromLatin1(n)))
            f->SetDisplayFormat(QStringLiteral("##,###,##0.00"));
    AplicaModalidadesNoTitulo(DataSet);
}

// The payee's CPF/CNPJ, when the configuration asks for it and the payee is filled.
void TF_Titulo_Pagar_Detalhe::VerificaFavorecidoModalidade()
{
    TQuery* m = Q_Titulo_Modalidade;
    if (!comum::configuracaoIgual(QStringLiteral("validar_cnpj_cpf"), 1))
        return;
    const QString nome = m->FieldByName(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"))->AsString().trimmed();
    const QString documento = m->FieldByName(QStringLiteral("CNPJ_CPF_FAVORECIDO"))->AsString().trimmed();
    if (nome.isEmpty() && documento.isEmpty())
        return;
    if (m->FieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO"))->AsString() == QLatin1String("J")) {
        if (!CNPJValido(documento))
            recusa(QStringLiteral("CNPJ do Favorecido inválido !"), mtError);
    } else if (!CPFValido(documento)) {
        recusa(QStringLiteral("CPF do Favorecido inválido !"), mtError);
    }
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeBeforePost(TDataSet* DataSet)
{
    TQuery* t = Browse->Q_TituloPagar;
    auto m = [DataSet](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    auto texto = [&](const char* n) { return m(n)->AsString().trimmed(); };
    const int banco = comum::inteiro(m("CODIGO_BANCO_MODALIDADE")->Value());
    const QString forma = texto("MODALIDADE_PAGAMENTO");
    const int formaN = forma.toInt();
    const QString finalidade = texto("FINALIDADE_DOC");
    auto normalizaTipoConta = [&] {
        const QString tc = texto("TIPO_CONTA");
        if (tc == QLatin1String("1") || tc == QLatin1String("2"))
            m("TIPO_CONTA")->SetAsString(QLatin1Char('0') + tc);
    };
    // The key's own format, as the PIX key field checks it when it is left.
    auto chavePix = [&] {
        const QString tipo = texto("TIPO_CHAVE");
        const QString chave = texto("CHAVE_PIX");
        if (!tipo.isEmpty() && chave.isEmpty())
            recusa(QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix."), mtWarning);
        if (tipo == QLatin1String("02") && !chave.contains(QLatin1Char('@')))
            recusa(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."), mtError);
        if (tipo == QLatin1String("03") && chave.size() != 14 && chave.size() != 11)
            recusa(QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."), mtError);
    };
    auto vazio = [&](const char* n) { return texto(n).isEmpty(); };

    // 1. Bradesco PIX.
    if (banco == 237 && forma == QLatin1String("45")) {
        chavePix();
        normalizaTipoConta();
        if (vazio("TIPO_CHAVE") || vazio("CHAVE_PIX") || vazio("TIPO_CONTA") || finalidade.isEmpty())
            recusa(QStringLiteral("Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 45.\r\nFavor Verificar!"), mtWarning);
    } else if (banco == 237 && forma == QLatin1String("47")) {
        normalizaTipoConta();
        if (vazio("PIX_QRCODE") || vazio("TIPO_CONTA") || finalidade.isEmpty())
            recusa(QStringLiteral("Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 47.\r\nFavor Verificar!"), mtWarning);
    }
    // Bradesco checks the payee whatever the payment form, once its PIX rules passed.
    if (banco == 237)
        VerificaFavorecidoModalidade();
    // 2. The payee check of the other banks' account payments.
    const bool tributoBB = formaN == 11 || (formaN >= 16 && formaN <= 18) || (formaN >= 21 && formaN <= 24);
    const bool tributoReal = (formaN >= 16 && formaN <= 18) || (formaN >= 22 && formaN <= 27);
    if ((banco == 399 && finalidade != QLatin1String("22")) || (banco == 1 && !tributoBB) || (banco == 275 && !tributoReal) ||
        (banco == 409 && !(formaN >= 5 && formaN <= 7)))
        VerificaFavorecidoModalidade();
    // 3. Itaú.
    if (banco == 341) {
        const bool tributo = (formaN >= 16 && formaN <= 19) || formaN == 22 || formaN == 25 || formaN == 27 || formaN == 28;
        if (!tributo)
            VerificaFavorecidoModalidade();
        // Itaú writes the account type with two digits before it reads the key's format.
        if (forma == QLatin1String("45")) {
            normalizaTipoConta();
            chavePix();
            if (vazio("TIPO_CHAVE") || vazio("CHAVE_PIX") || finalidade.isEmpty())
                recusa(QStringLiteral("Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a modalidade 45.\r\nFavor Verificar!"), mtWarning);
        } else if (forma == QLatin1String("47")) {
            normalizaTipoConta();
            if (vazio("PIX_QRCODE") || finalidade.isEmpty())
                recusa(QStringLiteral("Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47.\r\nFavor Verificar!"), mtWarning);
        }
    }
    // 5. The bar-code fields, then the title's value.
    if (F_Titulo_Pagar_Detalhe_Modalidade)
        F_Titulo_Pagar_Detalhe_Modalidade->SetaValorCampoBoleto(true);
    // The title's row is held from this count to the save's commit: another workstation saving a
    // modality of the same title waits for it, then counts this one among those launched.
    {
        auto trava = U_Rotinas_BD::NovaConsulta(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVEL_FIN.TITULO_PAGAR"
                                                               " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR FOR UPDATE"));
        trava->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(m("SEQUENCIAL_TITULO_PAGAR")->Value());
        trava->Open();
    }
    Q_Total_Modalidade->Close();
    Q_Total_Modalidade->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(m("SEQUENCIAL_TITULO_PAGAR")->Value());
    Q_Total_Modalidade->Open();
    const double lancado = Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat() -
                           Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA"))->AsFloat();
    const double anterior = DataSet->State() == dsEdit ? m("VALOR")->OldValue().AsFloat() : 0;
    auto doisDecimais = [](double v) { return std::round(v * 100) / 100; };
    const double total = doisDecimais(lancado - anterior + m("VALOR")->AsFloat());
    auto recusaValor = [](const QString& aviso) {
        MessageDlg(aviso, mtWarning, {mbOK});
        if (F_Titulo_Pagar_Detalhe_Modalidade && F_Titulo_Pagar_Detalhe_Modalidade->DBEdit1->CanFocus())
            F_Titulo_Pagar_Detalhe_Modalidade->DBEdit1->SetFocus();
        Abort();
    };
    if (total > doisDecimais(t->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->AsFloat()) + 0.000001)
        recusaValor(QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"));
    // A window opened just after another workstation's modality covered the title proposes what
    // is left, nothing: a modality pays some of the title, never nothing.
    if (doisDecimais(m("VALOR")->AsFloat()) <= 0)
        recusaValor(QStringLiteral("O valor a pagar deve ser maior que zero!"));
    const int bancoFavorecido = comum::inteiro(m("CODIGO_BANCO_FORNECEDOR")->Value());
    // 6. A boleto of another value than the title's.
    const double documento = doisDecimais(m("VALOR_DOCUMENTO")->AsFloat());
    if (bancoFavorecido != 33 && documento > 0 && documento != doisDecimais(t->FieldByName(QStringLiteral("VALOR"))->AsFloat()) &&
        documento != doisDecimais(t->FieldByName(QStringLiteral("VALOR_ABERTO"))->AsFloat()) &&
        documento != doisDecimais(t->FieldByName(QStringLiteral("VALOR_ATUALIZADO"))->AsFloat())) {
        MessageDlg(QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!"), mtWarning, {mbOK});
        if (F_Titulo_Pagar_Detalhe_Modalidade && F_Titulo_Pagar_Detalhe_Modalidade->DBComboBox1->CanFocus())
            F_Titulo_Pagar_Detalhe_Modalidade->DBComboBox1->SetFocus();
        Abort();
    }
    // 7. Bradesco's own digits of the payee's agency and account.
    if (bancoFavorecido == 237 && forma == QLatin1String("31")) {
        const QString conta = texto("CONTA_CORRENTE_FORNECEDOR");
        if (conta.contains(QLatin1Char('.')) || conta.contains(QLatin1Char('-')))
            recusa(QStringLiteral("Atenção! A Conta Corrente informada(") + conta + QStringLiteral(") possui caracteres especiais. Verifique o cadastro de Entidades!"), mtWarning);
        auto digito = [](const QString& numero) {
            QString d;
            U_Digitos_Verificadores::CalculaDVModulo11Peso7(numero.rightJustified(7, QLatin1Char('0')), d);
            return d;
        };
        m("DIGITO_AGENCIA_FORNECEDOR")->SetAsString(digito(texto("CODIGO_AGENCIA_FORNECEDOR")));
        m("DIGITO_CONTA_FORNECEDOR")->SetAsString(digito(conta));
    }
    // 8. The paying bank.
    if (banco == 0)
        recusa(QStringLiteral("É necessário informar o Banco! "), mtError);
    // 9. Payment forms bound to the payee's bank.
    if (banco == 409 && (forma == QLatin1String("02") || forma == QLatin1String("03") || forma == QLatin1String("04")) && bancoFavorecido != 409)
        recusa(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."), mtWarning);
    if (banco == 399) {
        static const QStringList mesmoBanco = {"01", "02", "05", "07", "34", "30"};
        if (mesmoBanco.contains(forma) && bancoFavorecido != 399)
            recusa(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco"), mtWarning);
        if ((forma == QLatin1String("03") || forma == QLatin1String("31")) && bancoFavorecido == 399)
            recusa(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"), mtWarning);
    }
    // 10. Santander keeps the bar code only for boletos.
    if (banco == 33 && formaN != 11 && formaN != 30 && formaN != 31)
        m("CODIGO_BARRA_BOLETO")->Clear();
    // 11-12. Bar-code payments of Bradesco CNAB 240 and Sicoob.
    auto boleto = [&] {
        if (m("CODIGO_BANCO")->IsNull())
            m("CODIGO_BANCO")->SetValue(m("CODIGO_BANCO_MODALIDADE")->Value());
        if (forma != QLatin1String("11"))
            return;
        if (vazio("CODIGO_BARRA_BOLETO"))
            recusa(QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."), mtError);
        auto semData = [&](const char* n) { return m(n)->IsNull() || m(n)->AsFloat() == 0; };
        if (semData("DATA_VENCIMENTO_BOLETO"))
            recusa(QStringLiteral("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."), mtError);
        if (semData("DATA_PAGAMENTO_BOLETO"))
            recusa(QStringLiteral("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique."), mtError);
    };
    const QString leiaute = F_Titulo_Pagar_Detalhe_Modalidade ? F_Titulo_Pagar_Detalhe_Modalidade->leiaute_pagfor : texto("LEIAUTE_PAGFOR");
    if (banco == 237 && leiaute == QLatin1String("CNAB 240"))
        boleto();
    if (banco == 756) {
        VerificaFavorecidoModalidade();
        boleto();
        if (forma != QLatin1String("16"))
            for (const char* n : {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"})
                m(n)->Clear();
    }
}

// Add: the title is saved first, so that the modality never precedes it.
void TF_Titulo_Pagar_Detalhe::SpeedButton1Click(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (!comum::emEdicao(t))
        return;
    TF_Titulo_Pagar_Detalhe_Modalidade* janela = JanelaModalidade();
    if (Browse->utiliza_devolucao == 1) {
        Grava();
        Q_Titulo_Modalidade->Insert();
        janela->ShowModal();
    } else {
        Grava();
        t->Edit();
        janela->NovoRegistro(Q_Titulo_Modalidade);
    }
    if (!v_nota_entrada_fechado && t->State() == dsBrowse)
        t->Edit();
    ReabreModalidades();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton2Click(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (Q_Titulo_Modalidade->IsEmpty())
        return;
    TF_Titulo_Pagar_Detalhe_Modalidade* janela = JanelaModalidade();
    if (t->State() == dsInsert) {
        Grava();
        t->Edit();
    }
    if (Browse->utiliza_devolucao == 1) {
        Q_Titulo_Modalidade->Edit();
        janela->ShowModal();
    } else {
        janela->AlteraRegistro(Q_Titulo_Modalidade);
    }
    ReabreModalidades();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton3Click(QObject*)
{
    if (Q_Titulo_Modalidade->IsEmpty())
        return;
    if (Browse->utiliza_devolucao == 1) {
        Q_Titulo_Modalidade->Delete();
        Q_Titulo_Modalidade->ApplyUpdates();
        Q_Titulo_Modalidade->CommitUpdates();
    } else {
        JanelaModalidade()->ExcluiRegistro(Q_Titulo_Modalidade);
    }
    ReabreModalidades();
}

} // namespace korvel::payables
