// The installment dialog: numbers, due dates and values of the series, checked whole before any
// title is written, then every installment and its share of the cost rows in one transaction.
#include "payables/U_GerarParcelasContasPagar.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/toolbar_strip.h"
#include "framework/bases/consultas_formulario.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace korvel::payables {

using namespace korvel::ui;
using comum::abreConsulta;
using comum::controle;
using comum::executa;
using comum::rotulo;

TF_GerarParcelasContasPagar* F_GerarParcelasContasPagar = nullptr;

namespace {

const QString kConfirma = QStringLiteral("Confirma a criação das parcelas?");
const QString kSemParcelas = QStringLiteral("Digite a quantidade de parcelas !");
const QString kDuplicado = QStringLiteral(
    "Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, espécie e empresa!");

// The columns an installment takes unchanged from the title it comes from.
const char* const kCopiadas[] = {
    "CODIGO_EMPENHO", "CODIGO_FORNECEDOR", "MULTA", "MORA_DIARIA", "DESCONTO", "TIPO_DESCONTO", "DATA_DESCONTO",
    "SEQUENCIAL_ESPECIE_TITULO", "ABATIMENTO", "DESPESAS", "CODIGO_EMPRESA", "CODIGO_INDICE", "NUMERO_TITULO_BANCO",
    "CODIGO_OBJETO_CUSTO", "CODIGO_BANCO", "DESCONTO_DIARIO", "SEQUENCIAL_NOTA_ENTRADA", "JUROS_MULTA", "JUROS_MORA",
    "ID_CONTRATO", "VALOR_JUROS", "OBSERVACAO", "MODALIDADE_PAGAMENTO", "CAMPO_LIVRE", "CODIGO_AGENCIA_FORNECEDOR",
    "DIGITO_AGENCIA_FORNECEDOR", "CODIGO_BANCO_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR",
    "TIPO_DOCUMENTO", "FINALIDADE_DOC", "TIPO_CONTA", "INSTRUCAO", "CARTEIRA", "FATOR_VENCIMENTO", "DIGITO_CODIGO_BARRA",
    "NOSSO_NUMERO"};

QString insercaoParcela()
{
    QStringList colunas, origem;
    for (const char* c : kCopiadas) {
        colunas << QString::fromLatin1(c);
        origem << QStringLiteral("T.") + QString::fromLatin1(c);
    }
    return QStringLiteral("INSERT /*PRG#6123*/ INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO,"
                          " VALOR, NUMERO_TITULO, ORIGEM, CODIGO_USUARIO, USUARIO_CRIACAO, DATA_EMISSAO, CODIGO_EMPRESA_LOCAL, ") +
           colunas.join(QStringLiteral(", ")) +
           QStringLiteral(") SELECT :NOVA, :VENCIMENTO, :VENCIMENTO, :VALOR, :NUMERO, :ORIGEM, UID, USER,"
                          " NVL(:EMISSAO, T.DATA_EMISSAO), NVL(:LOCAL, T.CODIGO_EMPRESA_LOCAL), ") +
           origem.join(QStringLiteral(", ")) + QStringLiteral(" FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :ORIGEM_CHAVE");
}

// The day-of-month arithmetic of the database: a month end stays a month end.
QDate somaMeses(const QDate& d, int meses)
{
    const QDate r = d.addMonths(meses);
    return d.day() == d.daysInMonth() ? QDate(r.year(), r.month(), r.daysInMonth()) : r;
}

double centavos(double v) { return std::round(v * 100.0) / 100.0; }

} // namespace

QString TF_GerarParcelasContasPagar::TNumeracao::numero(int k) const
{
    QString n = prefixo + QLatin1Char('-') + QString::number(k);
    if (!sufixo.isEmpty())
        n += QLatin1Char('/') + sufixo;
    return n;
}

TF_GerarParcelasContasPagar::TNumeracao TF_GerarParcelasContasPagar::Numeracao(const QString& NumeroTitulo, bool Contrato)
{
    const QString numero = QString(NumeroTitulo).replace(QLatin1Char('/'), QLatin1Char('-'));
    TNumeracao r;
    QString parcela;
    const qsizetype primeiro = numero.indexOf(QLatin1Char('-'));
    if (primeiro < 0) {
        // A number without a hyphen is the series' first installment: it stays the prefix and
        // the next ones go on from 2, so that two such titles of a supplier never share numbers.
        r.prefixo = numero.trimmed();
    } else {
        r.prefixo = numero.left(primeiro);
        const qsizetype segundo = numero.indexOf(QLatin1Char('-'), primeiro + 1);
        if (segundo < 0) {
            parcela = numero.mid(primeiro + 1);
        } else {
            parcela = numero.mid(primeiro + 1, segundo - primeiro - 1);
            r.sufixo = numero.mid(segundo + 1);
        }
    }
    parcela = parcela.trimmed();
    if (parcela.isEmpty())
        parcela = QStringLiteral("1");
    bool inteiro = false;
    const int p = parcela.toInt(&inteiro);
    r.inicio = inteiro ? p + 1 : (Contrato ? 2 : 1);
    return r;
}

std::vector<double> TF_GerarParcelasContasPagar::Proporcionais(const std::vector<double>& Pesos, double Valor)
{
    std::vector<double> partes(Pesos.size(), 0.0);
    if (Pesos.empty())
        return partes;
    double soma = 0;
    for (double p : Pesos)
        soma += std::max(p, 0.0);
    const double alvo = centavos(std::max(Valor, 0.0));
    size_t maior = 0;
    for (size_t i = 0; i < Pesos.size(); ++i)
        if (Pesos[i] > Pesos[maior])
            maior = i;
    if (soma <= 0) {
        partes[maior] = alvo;
        return partes;
    }
    double distribuido = 0;
    for (size_t i = 0; i < Pesos.size(); ++i) {
        partes[i] = std::floor(std::max(Pesos[i], 0.0) / soma * alvo * 100.0 + 1e-6) / 100.0;
        distribuido += partes[i];
    }
    // Rounding down leaves at most a few cents, which the largest row takes.
    partes[maior] = centavos(partes[maior] + alvo - distribuido);
    return partes;
}

TF_GerarParcelasContasPagar::TF_GerarParcelasContasPagar(QWidget* owner) : TF_Single_Form(owner)
{
    setObjectName(QStringLiteral("F_GerarParcelasContasPagar"));
    SetCaption(QStringLiteral("Gerar Parcelas Contas Pagar"));
    SetClientSize(520, 300);
    B_OK = framework::AddToolbarButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Gera as parcelas"),
                                       framework::ToolbarGlyph::Ok);
    ToolBar1->Arrange();

    auto* corpo = controle<TPanel>(this, QStringLiteral("Panel1"), 0, 40, 520, 260);
    corpo->SetAlign(alClient);
    rotulo(corpo, QStringLiteral("Parcelas"), 10, 10, 60);
    Edit1 = controle<TEdit>(corpo, QStringLiteral("Edit1"), 80, 10, 60, 22);
    rotulo(corpo, QStringLiteral("Valor Parcela"), 160, 10, 90);
    Label7 = controle<TLabel>(corpo, QStringLiteral("Label7"), 250, 13, 100, 16);
    Label6 = controle<TLabel>(corpo, QStringLiteral("Label6"), 10, 40, 100, 16);
    Label6->SetCaption(QStringLiteral("Valor Contrato"));
    DBText1 = controle<TDBText>(corpo, QStringLiteral("DBText1"), 110, 40, 100, 16);
    Label5 = controle<TLabel>(corpo, QStringLiteral("Label5"), 230, 40, 120, 16);
    Label5->SetCaption(QStringLiteral("Valor Total Parcela"));
    Label8 = controle<TLabel>(corpo, QStringLiteral("Label8"), 350, 40, 100, 16);

    AdrockRadioGroup1 = controle<TRadioGroup>(corpo, QStringLiteral("AdrockRadioGroup1"), 10, 64, 210, 96);
    AdrockRadioGroup1->SetCaption(QStringLiteral("Prazo"));
    AdrockRadioGroup1->SetItems({QStringLiteral("Data Fixa"), QStringLiteral("Dia Fixo"), QStringLiteral("Projeção Dias")});
    cxDateEdit1 = controle<TcxDateEdit>(corpo, QStringLiteral("cxDateEdit1"), 230, 80, 110, 22);
    Edit2 = controle<TEdit>(corpo, QStringLiteral("Edit2"), 230, 110, 60, 22);
    Edit2->SetText(QStringLiteral("30"));
    edtDiaFixo = controle<TEdit>(corpo, QStringLiteral("edtDiaFixo"), 230, 140, 60, 22);

    cxRadioGroup1 = controle<TRadioGroup>(corpo, QStringLiteral("cxRadioGroup1"), 10, 166, 210, 70);
    cxRadioGroup1->SetCaption(QStringLiteral("Origem"));
    cxRadioGroup1->SetItems({QStringLiteral("Manter  Origem"), QStringLiteral("Previsão")});
    Panel2 = controle<TPanel>(corpo, QStringLiteral("Panel2"), 226, 166, 286, 86);
    rotulo(Panel2, QStringLiteral("Local"), 4, 4, 50);
    EditEmpresaLocal = controle<TEdit>(Panel2, QStringLiteral("EditEmpresaLocal"), 60, 4, 50, 22);
    B_Local = controle<TSpeedButton>(Panel2, QStringLiteral("B_Local"), 112, 4, 24, 22);
    B_Local->SetCaption(QStringLiteral("..."));
    Label10 = controle<TLabel>(Panel2, QStringLiteral("Label10"), 4, 32, 278, 16);
    rotulo(Panel2, QStringLiteral("Emissão"), 4, 56, 50);
    cxDateEdit2 = controle<TcxDateEdit>(Panel2, QStringLiteral("cxDateEdit2"), 60, 56, 110, 22);

    OnShow = [this](QObject* s) { FormShow(s); };
    AdrockRadioGroup1->OnClick = [this](QObject* s) { AdrockRadioGroup1Click(s); };
    cxRadioGroup1->OnClick = [this](QObject* s) { cxRadioGroup1Click(s); };
    B_Local->OnClick = [this](QObject* s) { B_LocalClick(s); };
    EditEmpresaLocal->OnExit = [this](QObject* s) { EditEmpresaLocalExit(s); };
    EditEmpresaLocal->OnKeyDown = [this](QObject*, TKey& Key, Qt::KeyboardModifiers) {
        if (Key == VK_F3 && B_Local->Enabled())
            B_LocalClick(B_Local);
    };
    Edit1->OnExit = [this](QObject* s) { Edit1Exit(s); };
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    AlignControls();
}

bool TF_GerarParcelasContasPagar::contrato() const { return Label6->Visible(); }

void TF_GerarParcelasContasPagar::FormShow(QObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    // The proposed count is shown as a whole number ("####").
    const int n = int(std::lround(QLocale().toDouble(Edit1->Text().trimmed())));
    Edit1->SetText(n == 0 ? QString() : QString::number(n));
    v_new_sequencial = 0;
    cxRadioGroup1->SetItemIndex(0);
    Panel2->SetVisible(false);
}

void TF_GerarParcelasContasPagar::AdrockRadioGroup1Click(QObject*)
{
    const int modo = AdrockRadioGroup1->ItemIndex();
    cxDateEdit1->SetVisible(modo == 0);
    edtDiaFixo->SetVisible(modo == 1);
    Edit2->SetVisible(modo == 2);
    if (modo == 0 && Detalhe)
        cxDateEdit1->SetDate(Detalhe->Browse->Q_TituloPagar->FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"))->AsDateTime());
}

void TF_GerarParcelasContasPagar::cxRadioGroup1Click(QObject*)
{
    Panel2->SetVisible(cxRadioGroup1->ItemIndex() == 1);
    if (!Detalhe)
        return;
    TQuery* t = Detalhe->Browse->Q_TituloPagar;
    EditEmpresaLocal->SetText(t->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->AsString());
    Label10->SetCaption(t->FieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL"))->AsString());
    cxDateEdit2->SetDate(t->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsDateTime());
}

void TF_GerarParcelasContasPagar::B_LocalClick(QObject*)
{
    const Variant r = framework::consultas::pesquisaGlobal2(
        QStringLiteral("SELECT /*PRG#6123*/ CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\" FROM KORVEL_FIS.EMPRESA"
                       " WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()))"),
        1, 1, 2);
    if (r.IsNull())
        return;
    EditEmpresaLocal->SetText(r.AsString());
    EditEmpresaLocalExit(EditEmpresaLocal);
}

void TF_GerarParcelasContasPagar::EditEmpresaLocalExit(QObject*)
{
    const QString codigo = EditEmpresaLocal->Text().trimmed();
    if (codigo.isEmpty())
        return;
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"),
                                  nome, Variant(codigo.toDouble()));
    Label10->SetCaption(nome.IsNull() ? QString() : nome.AsString());
}

void TF_GerarParcelasContasPagar::Edit1Exit(QObject*)
{
    if (Edit1->Text().trimmed().isEmpty()) {
        MessageDlg(kSemParcelas, mtError, {mbOK});
        if (Edit1->CanFocus())
            Edit1->SetFocus();
        Abort();
    }
    Label7->SetVisible(true);
    if (contrato() && Detalhe)
        Label8->SetCaption(korvel::FormatFloat(QStringLiteral("##,###,##0.00"), Detalhe->Browse->v_ValorContrato));
}

void TF_GerarParcelasContasPagar::B_OKClick(QObject*)
{
    auto focaParcelas = [this] {
        if (Edit1->CanFocus())
            Edit1->SetFocus();
    };
    if (MessageDlg(kConfirma, mtInformation, {mbYes, mbNo}) != mrYes) {
        focaParcelas();
        return;
    }
    TQuery* t = Detalhe->Browse->Q_TituloPagar;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    if (Detalhe->AtivaOuDesativa && f("DATA_BAIXA")->IsNull() && comum::emEdicao(t))
        Detalhe->Grava();
    if (Edit1->Text().trimmed().isEmpty()) {
        MessageDlg(kSemParcelas, mtError, {mbOK});
        focaParcelas();
        return;
    }

    // Everything is decided before anything is written: a refusal leaves no installment behind.
    const double valor = f("VALOR")->AsFloat();
    const int n = int(Edit1->Text().trimmed().toDouble());
    const bool modoContrato = contrato();
    const double diferenca = modoContrato ? Detalhe->Browse->v_ValorContrato - n * valor : 0;
    const int quantidade = modoContrato ? n - 1 : n;
    const bool previsao = cxRadioGroup1->ItemIndex() == 1;
    const QString origem = previsao ? QStringLiteral("P") : f("ORIGEM")->AsString();
    const int modo = AdrockRadioGroup1->ItemIndex();
    if (previsao && Panel2->Visible()) {
        if (EditEmpresaLocal->Text().trimmed().isEmpty())
            comum::recusa(QStringLiteral("É necessário informar a Empresa Local!  "), mtError);
        if (cxDateEdit2->IsEmpty())
            comum::recusa(QStringLiteral("É necessário informar data de Emissão!  "), mtError);
    }
    if (quantidade <= 0) {
        MessageDlg(kSemParcelas, mtError, {mbOK});
        focaParcelas();
        return;
    }
    Detalhe->Verifica_Rateio();

    struct Parcela { QString numero; QDate vencimento; };
    std::vector<Parcela> parcelas;
    const TNumeracao numeracao = Numeracao(f("NUMERO_TITULO")->AsString(), modoContrato);
    const QDate inicio = QDate(1899, 12, 30).addDays(qint64(std::floor(cxDateEdit1->Date())));
    QDate anterior = inicio;
    for (int i = 1; i <= quantidade; ++i) {
        QDate vencimento = inicio;
        if (modo == 1)
            vencimento = somaMeses(inicio, i);
        else if (modo == 2)
            vencimento = anterior.addDays(Edit2->Text().trimmed().toInt());
        anterior = vencimento;
        const QString numero = numeracao.numero(numeracao.inicio + i - 1);
        auto existe = abreConsulta({QStringLiteral("SELECT /*PRG#6123*/ COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = :NUMERO"
                                                   " AND CODIGO_EMPRESA = :EMPRESA AND SEQUENCIAL_ESPECIE_TITULO = :ESPECIE AND CODIGO_FORNECEDOR = :FORNECEDOR")},
                                   {{QStringLiteral("NUMERO"), numero}, {QStringLiteral("EMPRESA"), f("CODIGO_EMPRESA")->Value()},
                                    {QStringLiteral("ESPECIE"), f("SEQUENCIAL_ESPECIE_TITULO")->Value()},
                                    {QStringLiteral("FORNECEDOR"), f("CODIGO_FORNECEDOR")->Value()}});
        if (existe->Fields(0)->AsInteger() > 0)
            comum::recusa(kDuplicado, mtWarning);
        parcelas.push_back({numero, vencimento});
    }

    const Variant chaveOrigem = f("SEQUENCIAL_TITULO_PAGAR")->Value();
    const Variant nota = f("SEQUENCIAL_NOTA_ENTRADA")->Value();
    TDatabase* db = t->Database();
    const bool propria = !db->InTransaction();
    if (propria)
        db->StartTransaction();
    v_new_sequencial = 0;
    try {
        for (int i = 1; i <= quantidade; ++i) {
            const Parcela& p = parcelas[size_t(i - 1)];
            v_numero_titulo = p.numero;
            double valorParcela = valor;
            if (origem != QLatin1String("P")) {
                if (!modoContrato && i == n && !nota.IsNull()) {
                    auto resto = abreConsulta({QStringLiteral("SELECT /*PRG#6123*/ NVL((N.VALOR_TOTAL - SUM(NVL(T.VALOR,0))),0)"
                                                              "  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_FIN.TITULO_PAGAR T"
                                                              " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
                                                              " GROUP BY N.VALOR_TOTAL")},
                                              {{QStringLiteral("NOTA"), nota}});
                    const double r = resto->IsEmpty() ? 0 : centavos(resto->Fields(0)->AsFloat());
                    if (r > 0) {
                        valorParcela = r;
                        Label7->SetCaption(korvel::FormatFloat(QStringLiteral("0.00"), r));
                    }
                } else if (modoContrato && i == n - 1) {
                    valorParcela = valor + diferenca;
                }
            }
            const double nova = U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_TITULO_PAGAR"));
            const Variant vencimento = Variant::FromDate(double(QDate(1899, 12, 30).daysTo(p.vencimento)));
            executa({insercaoParcela()},
                    {{QStringLiteral("NOVA"), Variant(nova)},
                     {QStringLiteral("VENCIMENTO"), vencimento},
                     {QStringLiteral("VALOR"), Variant(centavos(valorParcela))},
                     {QStringLiteral("NUMERO"), p.numero},
                     {QStringLiteral("ORIGEM"), origem},
                     {QStringLiteral("EMISSAO"), previsao && Panel2->Visible() ? Variant::FromDate(cxDateEdit2->Date()) : Variant()},
                     {QStringLiteral("LOCAL"), previsao && Panel2->Visible() ? Variant(EditEmpresaLocal->Text().trimmed().toDouble()) : Variant()},
                     {QStringLiteral("ORIGEM_CHAVE"), chaveOrigem}});
            CopiaCustoParcela(centavos(valorParcela), Variant(nova), chaveOrigem);
            v_new_sequencial = nova;
        }
        if (propria)
            db->Commit();
    } catch (...) {
        v_new_sequencial = 0;
        if (propria && db->InTransaction())
            db->Rollback();
        throw;
    }
    MessageDlg(QStringLiteral("Parcelas geradas com sucesso !"), mtInformation, {mbOK});
    focaParcelas();
}

void TF_GerarParcelasContasPagar::CopiaCustoParcela(double Valor, const Variant& NovaChave, const Variant& ChaveOrigem)
{
    auto existentes = abreConsulta({QStringLiteral("SELECT /*PRG#6123*/ COUNT(*) FROM KORVEL_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                                   {{QStringLiteral("CHAVE"), NovaChave}});
    if (existentes->Fields(0)->AsInteger() > 0)
        return;
    auto custos = abreConsulta({QStringLiteral("SELECT /*PRG#6123*/ CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO, VALOR"
                                               "  FROM KORVEL_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE ORDER BY ID_CUSTO_TITULO_PAGAR")},
                               {{QStringLiteral("CHAVE"), ChaveOrigem}});
    struct Linha { Variant objeto, empenho, origem, historico; double valor; };
    std::vector<Linha> linhas;
    std::vector<double> pesos;
    for (custos->First(); !custos->Eof(); custos->Next()) {
        linhas.push_back({custos->Fields(0)->Value(), custos->Fields(1)->Value(), custos->Fields(2)->Value(), custos->Fields(3)->Value(),
                          custos->Fields(4)->AsFloat()});
        pesos.push_back(linhas.back().valor);
    }
    // Each row keeps its share of the source's distribution, so the rows add up to the
    // installment's value without any row going negative.
    const std::vector<double> partes = Proporcionais(pesos, Valor);
    for (size_t i = 0; i < linhas.size(); ++i) {
        executa({QStringLiteral("INSERT /*PRG#6123*/ INTO KORVEL_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR,"
                                " CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO, VALOR)"
                                " VALUES (KORVEL_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :CHAVE, :OBJETO, :EMPENHO, :ORIGEM, :HISTORICO, :VALOR)")},
                {{QStringLiteral("CHAVE"), NovaChave}, {QStringLiteral("OBJETO"), linhas[i].objeto},
                 {QStringLiteral("EMPENHO"), linhas[i].empenho}, {QStringLiteral("ORIGEM"), linhas[i].origem},
                 {QStringLiteral("HISTORICO"), linhas[i].historico}, {QStringLiteral("VALOR"), Variant(partes[i])}});
    }
}

} // namespace korvel::payables
