// The payment-date dialog and the payment receipts: the creditors of the listed titles with their
// amounts, the company that pays, the payments of a date, and the six receipt layouts.
#include "payables/U_Titulo_Pagar_DataPagamento.h"

#include "framework/core/U_Rotinas_BD.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"
#include "printing/Extenso.h"

#include <QDate>
#include <cmath>

namespace korvel::payables {

using namespace korvel::report;
using comum::controle;

namespace {

const char* const kListados = "T.SEQUENCIAL_TITULO_PAGAR IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 0)";

// A date written "15 de janeiro de 2026".
const char* const kDataPorExtenso =
    "TO_CHAR(NVL(:data, TRUNC(SYSDATE)), 'FMDD') || ' de ' || CASE TO_CHAR(NVL(:data, TRUNC(SYSDATE)), 'MM')"
    " WHEN '01' THEN 'janeiro' WHEN '02' THEN 'fevereiro' WHEN '03' THEN 'março' WHEN '04' THEN 'abril' WHEN '05' THEN 'maio'"
    " WHEN '06' THEN 'junho' WHEN '07' THEN 'julho' WHEN '08' THEN 'agosto' WHEN '09' THEN 'setembro' WHEN '10' THEN 'outubro'"
    " WHEN '11' THEN 'novembro' ELSE 'dezembro' END || ' de ' || TO_CHAR(NVL(:data, TRUNC(SYSDATE)), 'YYYY')";

// Days the reference date (settlement, else today) lies after the first-agreed due date.
const char* const kDiasAtraso = "GREATEST(TRUNC(NVL(T.DATA_BAIXA, SYSDATE)) - TRUNC(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)), 0)";
const char* const kDiasAntes = "GREATEST(TRUNC(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)) - TRUNC(NVL(T.DATA_BAIXA, SYSDATE)), 0)";

QString documento(const char* alias)
{
    return QStringLiteral("CASE WHEN LENGTH(%1.CGC) = 14 THEN KORVEL.FORMATA_CNPJ(%1.CGC) ELSE KORVEL.FORMATA_CPF(%1.CGC) END").arg(QString::fromLatin1(alias));
}

QString sqlRecibo()
{
    const QString atraso = QString::fromLatin1(kDiasAtraso);
    const QString antes = QString::fromLatin1(kDiasAntes);
    return QStringLiteral(
               "SELECT /*PRG #4043*/ NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR) CODIGO_FORNECEDOR,"
               "       MAX(NVL(CL.RAZAO_SOCIAL, F.RAZAO_SOCIAL)) RAZAO_SOCIAL, MAX(NVL(CL.ENDERECO, F.ENDERECO)) ENDERECO,"
               "       MAX(NVL(CL.UF, F.UF)) UF, MAX(NVL(CL.CIDADE, F.CIDADE)) CIDADE,"
               "       MAX(CASE WHEN CL.CODIGO_CLIENTE IS NOT NULL THEN ") + documento("CL") + QStringLiteral(" ELSE ") + documento("F") +
           QStringLiteral(" END) CGC, MAX(NVL(CL.FONE, F.FONE)) FONE,"
                          "       MAX(CASE WHEN CL.CODIGO_CLIENTE IS NULL THEN F.CODIGO_BANCO END) BANCO,"
                          "       MAX(CASE WHEN CL.CODIGO_CLIENTE IS NULL THEN F.CODIGO_AGENCIA || '-' || F.DIGITO_AGENCIA END) AGENCIA,"
                          "       MAX(CASE WHEN CL.CODIGO_CLIENTE IS NULL THEN F.CONTA_CORRENTE_FORNECEDOR || '-' || F.DIGITO_CONTA_CORRENTE END) CONTA,"
                          "       ") + QString::fromUtf8(kDataPorExtenso) +
           QStringLiteral(" ATUAL_EMISSAO,"
                          "       SUM(KORVEL_FIN.VALOR_LIQUIDO_PAGAR(T.SEQUENCIAL_TITULO_PAGAR)) VALOR_LIQUIDO,"
                          "       SUM(NVL(T.MULTA, 0) + NVL(T.MORA_DIARIA, 0) * ") + atraso + QStringLiteral(" + NVL(T.VALOR_JUROS, 0)) ACRESCIMOS,"
                          "       SUM(NVL(T.DESCONTO, 0) + NVL(T.ABATIMENTO, 0) + NVL(T.DESCONTO_DIARIO, 0) * ") + antes + QStringLiteral(") DESCONTOS,"
                          "       KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR)) NUMERO_TITULO,"
                          "       KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_EMISSAO(NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR)) EMISSAO,"
                          "       KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_VENCIMENTO(NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR)) VENCIMENTO,"
                          "       KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO(NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR)) OBSERVACAO,"
                          "       SUM(T.VALOR) VALOR_TOTAL, SUM(T.VALOR) VALOR_TITULO,"
                          "       CASE WHEN T.DATA_BAIXA IS NOT NULL THEN 1 ELSE 0 END BAIXA_LIQUIDADA"
                          "  FROM KORVEL_FIN.TITULO_PAGAR T"
                          "  LEFT JOIN KORVEL_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
                          "  LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
                          " WHERE ") + QString::fromLatin1(kListados) +
           QStringLiteral("   AND T.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()))"
                          "   AND (NVL(:somente_data, 0) = 0 OR EXISTS (SELECT 1 FROM KORVEL_FIN.PAGAMENTO_TITULO P"
                          "        WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND TRUNC(P.DATA) = :data))"
                          "   AND :lista_valor_liquidado IS NOT NULL"
                          " GROUP BY NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR), CASE WHEN T.DATA_BAIXA IS NOT NULL THEN 1 ELSE 0 END"
                          " ORDER BY 1, BAIXA_LIQUIDADA");
}

QString sqlLayoutA()
{
    const QString atraso = QString::fromLatin1(kDiasAtraso);
    const QString antes = QString::fromLatin1(kDiasAntes);
    // The fine is a one-time amount: it is added once to a late title not fully paid.
    const QString acrescimos = QStringLiteral("NVL(T.MORA_DIARIA, 0) * ") + atraso + QStringLiteral(" + NVL(T.VALOR_JUROS, 0)"
                               " + CASE WHEN ") + atraso + QStringLiteral(" > 0 AND T.DATA_BAIXA IS NULL THEN NVL(T.MULTA, 0) ELSE 0 END");
    const QString descontos = QStringLiteral("CASE WHEN TRUNC(NVL(T.DATA_BAIXA, SYSDATE)) <= T.DATA_DESCONTO THEN NVL(T.DESCONTO, 0) ELSE 0 END"
                                             " + NVL(T.ABATIMENTO, 0) + NVL(T.DESCONTO_DIARIO, 0) * ") + antes;
    return QStringLiteral("SELECT /*PRG #4043*/ T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.VALOR, ") + acrescimos + QStringLiteral(" ACRESCIMOS, ") +
           descontos + QStringLiteral(" DESCONTOS, T.VALOR + (") + acrescimos + QStringLiteral(") - (") + descontos +
           QStringLiteral(") VALOR_LIQUIDO,"
                          "       NVL(CL.RAZAO_SOCIAL, F.RAZAO_SOCIAL) RAZAO_SOCIAL, NVL(CL.ENDERECO, F.ENDERECO) ENDERECO, NVL(CL.CIDADE, F.CIDADE) CIDADE,"
                          "       NVL(CL.UF, F.UF) UF, CASE WHEN CL.CODIGO_CLIENTE IS NOT NULL THEN ") + documento("CL") + QStringLiteral(" ELSE ") +
           documento("F") +
           QStringLiteral(" END CGC, NVL(CL.FONE, F.FONE) FONE, F.CODIGO_BANCO BANCO, F.CODIGO_AGENCIA || '-' || F.DIGITO_AGENCIA AGENCIA,"
                          "       F.CONTA_CORRENTE_FORNECEDOR || '-' || F.DIGITO_CONTA_CORRENTE CONTA,"
                          "       'Recebemos de ' || UPPER(E.RAZAO_SOCIAL) RECEBEMOS_DE, T.DATA_VENCIMENTO, UPPER(E.CIDADE) CIDADE_EMPRESA"
                          "  FROM KORVEL_FIN.TITULO_PAGAR T"
                          "  LEFT JOIN KORVEL_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
                          "  LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
                          "  LEFT JOIN KORVEL_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
                          " WHERE ") + QString::fromLatin1(kListados) + QStringLiteral(" ORDER BY T.NUMERO_TITULO");
}


TQRLabel* texto(TQRBand* banda, const QString& t, int x, int y, int w, bool negrito = false, int pontos = 9)
{
    auto* l = banda->Add<TQRLabel>();
    l->SetCaption(t);
    l->Left = x;
    l->Top = y;
    l->Width = w;
    l->AutoSize = false;
    l->WordWrap = true;
    l->Height = 17;
    l->Font.setPointSize(pontos);
    l->Font.setBold(negrito);
    return l;
}

QString valorTexto(double v) { return korvel::FormatFloat(QStringLiteral("#,0.00;-#,0.00"), v); }

QString campo(TDataSet* d, const char* n) { return d->FieldByName(QString::fromLatin1(n))->AsString(); }

// The company logo is loaded once into each picture; a company without one prints none.
void logotipo(TQRImage* imagem)
{
    if (imagem->Tag != 0)
        return;
    imagem->Tag = 1;
    try {
        if (auto logo = U_Rotinas_BD::CarregaLogotipoEmpresa())
            imagem->Picture = *logo;
    } catch (...) {
    }
}

} // namespace

QString ValorPorExtenso(double Valor)
{
    printing::TExtenso e;
    e.SetValue(Valor);
    return e.Text();
}

TF_Titulo_Pagar_DataPagamento::TF_Titulo_Pagar_DataPagamento(QWidget* owner) : TFilter(owner)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_DataPagamento"));
    SetCaption(QStringLiteral("Informe a data"));
    SetClientSize(280, 110);
    comum::rotulo(this, QStringLiteral("Data Pagamento"), 10, 60, 100);
    data_pagamento = controle<ui::TcxDateEdit>(this, QStringLiteral("data_pagamento"), 120, 60, 120, 22);
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };

    Q_Empresa_Report = comum::consultaDoForm(this, "Q_Empresa_Report", QStringLiteral(
        "SELECT /*PRG #4043*/ E.RAZAO_SOCIAL, E.ENDERECO || ', ' || E.NUMERO \"Filial\", E.CIDADE || '-' || E.CEP \"Endereço\", E.CIDADE,"
        " E.CIDADE || '/' || E.UF CIDADE_UF, E.FONE FAX, E.CGC, ") + documento("E") + QStringLiteral(" CGC_FORMATADO, E.INSCRICAO_ESTADUAL,"
        " KORVEL.FORMATA_RG_INSCRICAO(E.INSCRICAO_ESTADUAL) INSCRICAO_ESTADUAL_FORMATADO FROM KORVEL_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    Q_Firma = comum::consultaDoForm(this, "Q_Firma", QStringLiteral(
        "SELECT /*PRG #4043*/ E.RAZAO_SOCIAL, E.CIDADE, E.ENDERECO || ', ' || E.NUMERO \"Filial\", E.FONE, ") + documento("E") +
        QStringLiteral(" CGC, E.INSCRICAO_ESTADUAL FROM KORVEL_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    Q_Recibo = comum::consultaDoForm(this, "Q_Recibo", sqlRecibo());
    Q_Recibo->BeforeOpen = [this](TDataSet* d) { Q_ReciboBeforeOpen(d); };
    Q_Pagamento = comum::consultaDoForm(this, "Q_Pagamento", QStringLiteral(
        "SELECT /*PRG #4043*/ NVL((SELECT SUM(P.VALOR_LIQUIDO) FROM KORVEL_FIN.PAGAMENTO_TITULO P, KORVEL_FIN.TITULO_PAGAR T"
        "   WHERE T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND ") + QString::fromLatin1(kListados) +
        QStringLiteral("     AND NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR) = :CODIGO_FORNECEDOR), 0)"
                       " + NVL((SELECT SUM(P.VALOR_LIQUIDO) FROM KORVEL_FIN.PAGAMENTO_FATURA P, KORVEL_FIN.TITULO_PAGAR T"
                       "   WHERE T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND ") + QString::fromLatin1(kListados) +
        QStringLiteral("     AND NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR) = :CODIGO_FORNECEDOR), 0) VALOR_PAGO FROM DUAL"));
    Q_HistoricoPagamento = comum::consultaDoForm(this, "Q_HistoricoPagamento", QStringLiteral(
        "SELECT /*PRG #4043*/ X.*, SUM(X.VALOR_LIQUIDO) OVER () TOTAL_VALOR_LIQUIDO FROM ("
        " SELECT P.DATA DATA_PAGAMENTO, T.DATA_BAIXA, P.VALOR_LIQUIDO, T.OBSERVACAO, 'Título No. ' || T.NUMERO_TITULO || ': ' NUMERO_TITULO,"
        "        (SELECT COUNT(*) FROM KORVEL_FIN.PAGAMENTO_TITULO P2 WHERE P2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
        "        + (SELECT COUNT(*) FROM KORVEL_FIN.PAGAMENTO_FATURA P3 WHERE P3.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) QTD_BAIXAS,"
        "        B.DESCRICAO || CASE WHEN B.CODIGO_TIPO_BAIXA <> '29' THEN ' Nº ' || M.DOCUMENTO END"
        "        || CASE WHEN A.CODIGO_BANCO IS NOT NULL THEN ' do Banco ' || A.CODIGO_BANCO || ' - ' || BC.NOME END"
        "        || ' no valor de ' || I.CIFRA || ' ' || TO_CHAR(P.VALOR_LIQUIDO, 'FM99G999G990D00') DESCRICAO"
        "   FROM KORVEL_FIN.PAGAMENTO_TITULO P"
        "   JOIN KORVEL_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR"
        "   JOIN KORVEL_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA AND B.PAGAR = 1 AND B.TIPO IN ('B', 'C', 'D')"
        "   LEFT JOIN KORVEL_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = P.SEQUENCIAL_MOVIMENTO_BANCARIO"
        "   LEFT JOIN KORVEL_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE"
        "   LEFT JOIN KORVEL_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"
        "   LEFT JOIN KORVEL_FIN.BANCO BC ON BC.CODIGO_BANCO = A.CODIGO_BANCO"
        "   LEFT JOIN KORVEL_FIN.INDICE I ON I.CODIGO_INDICE = NVL(P.MOEDA_PAGAMENTO, T.CODIGO_INDICE)"
        "  WHERE ") + QString::fromLatin1(kListados) +
        QStringLiteral("    AND NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR) = :CODIGO_FORNECEDOR AND TRUNC(P.DATA) = :Data) X ORDER BY X.DATA_PAGAMENTO"));
    Q_FormaPagamento = comum::consultaDoForm(this, "Q_FormaPagamento", QStringLiteral(
        "SELECT /*PRG #4043*/ 'Tipo: ' || B.DESCRICAO || '  Documento: ' || M.DOCUMENTO || '  Data: ' || TO_CHAR(P.DATA, 'DD/MM/YYYY')"
        " || '  Valor : ' || TO_CHAR(P.VALOR_LIQUIDO, 'FM99G999G990D00') LINHA"
        "  FROM KORVEL_FIN.PAGAMENTO_TITULO P JOIN KORVEL_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR"
        "  LEFT JOIN KORVEL_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA"
        "  LEFT JOIN KORVEL_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = P.SEQUENCIAL_MOVIMENTO_BANCARIO"
        " WHERE ") + QString::fromLatin1(kListados) +
        QStringLiteral("   AND NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR) = :CODIGO_FORNECEDOR AND :lista_valor_liquidado IS NOT NULL ORDER BY P.DATA"));
    Q_FormaPagamento->BeforeOpen = [this](TDataSet* d) { Q_FormaPagamentoBeforeOpen(d); };
    Q_Recibo_layoutA = comum::consultaDoForm(this, "Q_Recibo_layoutA", sqlLayoutA());

    ppReport1 = criaRecibo(QStringLiteral("ppReport1"), 'B');
    ppReport2 = criaRecibo(QStringLiteral("ppReport2"), 'C');
    ppReport3 = criaRecibo(QStringLiteral("ppReport3"), 'D');
    ppReport5 = criaRecibo(QStringLiteral("ppReport5"), 'E');
    ppRLayout_F = criaRecibo(QStringLiteral("ppRLayout_F"), 'F');
    ppReport4 = criaLayoutA();
    OnCreate = [this](QObject* s) { FormCreate(s); };
    AlignControls();
}

void TF_Titulo_Pagar_DataPagamento::FormCreate(QObject*) { v_lista_valor_liquidado = QStringLiteral("N"); }

void TF_Titulo_Pagar_DataPagamento::B_OKClick(QObject*)
{
    if (data_pagamento->IsEmpty()) {
        MessageDlg(QStringLiteral("Informe uma data válida !"), ui::mtError, {ui::mbOK});
        if (data_pagamento->CanFocus())
            data_pagamento->SetFocus();
        return;
    }
    SetModalResult(ui::mrOk);
}

Variant TF_Titulo_Pagar_DataPagamento::DataValida() const
{
    if (data_pagamento->IsEmpty())
        return Variant();
    const double d = std::floor(data_pagamento->Date());
    const double inicio = double(QDate(1899, 12, 30).daysTo(QDate(1970, 1, 1)));
    const double fim = std::floor(U_Rotinas_BD::RetornaDataServidor()) + 3650;
    return d >= inicio && d <= fim ? Variant::FromDate(d) : Variant();
}

void TF_Titulo_Pagar_DataPagamento::Q_ReciboBeforeOpen(TDataSet*)
{
    Q_Recibo->ParamByName(QStringLiteral("data"))->SetValue(DataValida());
    Q_Recibo->ParamByName(QStringLiteral("LISTA_VALOR_LIQUIDADO"))->SetAsString(v_lista_valor_liquidado);
    const QString layout = comum::configuracao(QStringLiteral("IMPRIME_RECIBO_PAGAR")).AsString();
    Q_Recibo->ParamByName(QStringLiteral("somente_data"))->SetValue(
        Variant(layout == QLatin1String("LAYOUT_C") || layout == QLatin1String("LAYOUT_D") ? 1 : 0));
}

void TF_Titulo_Pagar_DataPagamento::Q_FormaPagamentoBeforeOpen(TDataSet*)
{
    Q_FormaPagamento->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value());
    Q_FormaPagamento->ParamByName(QStringLiteral("lista_valor_liquidado"))->SetAsString(v_lista_valor_liquidado);
}

double TF_Titulo_Pagar_DataPagamento::AbrePagamento(const Variant& Credor)
{
    Q_Pagamento->Close();
    Q_Pagamento->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(Credor);
    Q_Pagamento->Open();
    return Q_Pagamento->FieldByName(QStringLiteral("VALOR_PAGO"))->AsFloat();
}

QString TF_Titulo_Pagar_DataPagamento::FraseHistorico(const Variant& Credor)
{
    v_valor_titulo = 0;
    Q_HistoricoPagamento->Close();
    Q_HistoricoPagamento->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(Credor);
    Q_HistoricoPagamento->ParamByName(QStringLiteral("Data"))->SetValue(DataValida());
    Q_HistoricoPagamento->Open();
    if (Q_HistoricoPagamento->IsEmpty())
        return QString();
    const int baixas = Q_HistoricoPagamento->FieldByName(QStringLiteral("QTD_BAIXAS"))->AsInteger();
    const TField* baixa = Q_HistoricoPagamento->FieldByName(QStringLiteral("DATA_BAIXA"));
    const bool liquidou = !baixa->IsNull() && std::floor(baixa->AsDateTime()) ==
                                                  std::floor(Q_HistoricoPagamento->FieldByName(QStringLiteral("DATA_PAGAMENTO"))->AsDateTime());
    v_valor_titulo += Q_HistoricoPagamento->FieldByName(QStringLiteral("TOTAL_VALOR_LIQUIDO"))->AsFloat();
    if (baixas == 1)
        return liquidou ? QStringLiteral("referente ao pagamento total do(s):") : QStringLiteral("referente ao pagamento parcial do(s):");
    if (baixas > 1)
        return liquidou ? QStringLiteral("referente ao pagamento final do(s):") : QStringLiteral("referente ao pagamento parcial do(s):");
    return QString();
}

TppReport* TF_Titulo_Pagar_DataPagamento::criaRecibo(const QString& nome, char layout)
{
    auto* r = new TppReport(this);
    r->setObjectName(nome);
    r->DataSet = Q_Recibo;
    const bool duasVias = layout != 'D';
    auto* banda = r->CreateBand(rbDetail);
    banda->Height = duasVias ? 1040 : 520;
    struct Via {
        TQRLabel *valor, *declaracao, *referente, *titulos, *emissoes, *extra, *formas, *fecho, *local, *nome, *endereco, *cidade, *cpf;
    };
    std::vector<Via> vias;
    std::vector<TQRImage*> logos;
    for (int v = 0; v < (duasVias ? 2 : 1); ++v) {
        const int y = v * 520;
        auto* logo = banda->Add<TQRImage>();
        logo->Left = 0;
        logo->Top = y;
        logo->Width = 90;
        logo->Height = 45;
        logo->Stretch = true;
        logos.push_back(logo);
        texto(banda, QStringLiteral("Recibo"), 300, y, 120, true, 14);
        texto(banda, v == 0 ? QStringLiteral("1ª Via") : QStringLiteral("2ª Via"), 640, y, 70);
        Via via{};
        auto* empresa = texto(banda, QString(), 100, y + 28, 410);
        empresa->Height = 40;
        empresa->Name = QStringLiteral("Empresa");
        texto(banda, QStringLiteral("Valor Recebido R$"), 520, y + 28, 110, true);
        via.valor = texto(banda, QString(), 630, y + 28, 90, true);
        via.valor->Alignment = taRightJustify;
        via.declaracao = texto(banda, QString(), 0, y + 90, 720);
        via.declaracao->Height = 52;
        via.referente = texto(banda, QString(), 0, y + 148, 720);
        via.titulos = texto(banda, QString(), 0, y + 168, 720);
        via.emissoes = texto(banda, QString(), 0, y + 188, 720);
        via.extra = texto(banda, QString(), 0, y + 208, 720);
        via.formas = texto(banda, QString(), 0, y + 228, 720);
        via.formas->Height = 70;
        via.fecho = texto(banda, QString(), 0, y + 302, 720);
        via.fecho->Height = 36;
        via.local = texto(banda, QString(), 0, y + 344, 720);
        texto(banda, QStringLiteral("Assinatura: ______________________________________"), 0, y + 380, 480);
        via.nome = texto(banda, QString(), 0, y + 404, 720);
        via.endereco = texto(banda, QString(), 0, y + 424, 720);
        via.cidade = texto(banda, QString(), 0, y + 444, 720);
        via.cpf = texto(banda, QString(), 0, y + 464, 720);
        vias.push_back(via);
        // The company's block reads from its own queries as each receipt prints.
        banda->BeforePrint = nullptr;
        empresa->Tag = v;
    }
    r->BeforePrint = [logos](TQuickRep*, bool&) {
        for (TQRImage* l : logos)
            logotipo(l);
    };
    banda->BeforePrint = [this, vias, layout, banda](TQRBand*, bool&) {
        const Variant credor = Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
        const double pago = AbrePagamento(credor);
        QString referente = QStringLiteral("referente ao pagamento do(s):");
        double extenso = Q_Recibo->FieldByName(QStringLiteral("VALOR_TITULO"))->AsFloat();
        QStringList formas;
        if (layout == 'C' || layout == 'D') {
            referente = FraseHistorico(credor);
            extenso = v_valor_titulo;
            for (Q_HistoricoPagamento->First(); !Q_HistoricoPagamento->Eof(); Q_HistoricoPagamento->Next())
                formas << campo(Q_HistoricoPagamento, "DESCRICAO");
            if (layout == 'C')
                formas = formas.mid(0, 4);
        } else if (layout == 'F') {
            Q_FormaPagamento->Close();
            Q_FormaPagamento->Open();
            for (Q_FormaPagamento->First(); !Q_FormaPagamento->Eof(); Q_FormaPagamento->Next())
                formas << campo(Q_FormaPagamento, "LINHA");
        }
        const QString firma = campo(Q_Firma, "RAZAO_SOCIAL");
        const QString empresaTexto = QStringLiteral("Empresa: ") + firma + QStringLiteral("   Filial: ") + campo(Q_Firma, "Filial") +
                                     QStringLiteral("   Fone/Fax: ") + campo(Q_Firma, "FONE") + QStringLiteral("   Inscr. Est.: ") +
                                     campo(Q_Firma, "INSCRICAO_ESTADUAL") + QStringLiteral("   CNPJ: ") + campo(Q_Firma, "CGC");
        for (const auto& p : banda->Printables())
            if (auto* l = dynamic_cast<TQRLabel*>(p.get()); l && l->Name == QLatin1String("Empresa"))
                l->SetCaption(empresaTexto);
        const double valorMostrado = (layout == 'C' || layout == 'D') ? v_valor_titulo : pago;
        const QString fecho = layout == 'F' && Q_Recibo->FieldByName(QStringLiteral("BAIXA_LIQUIDADA"))->AsInteger() == 0
                                  ? QStringLiteral("Por ser verdade, firmo o presente recibo. ")
                                  : QStringLiteral("Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável quitação, nada mais tendo a receber. ");
        for (const Via& v : vias) {
            v.valor->SetCaption(valorTexto(valorMostrado));
            v.declaracao->SetCaption((layout == 'F' ? QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da empresa ")
                                                    : QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da firma ")) +
                                     firma + QStringLiteral(" a importância líquida de R$ ") + valorTexto(valorMostrado) + QStringLiteral(" (") +
                                     ValorPorExtenso(extenso) + QStringLiteral(")"));
            v.referente->SetCaption(referente);
            v.titulos->SetCaption(QStringLiteral("Título(s): ") + campo(Q_Recibo, "NUMERO_TITULO"));
            v.emissoes->SetCaption((layout == 'F' ? QStringLiteral("Data de Emissão: ") : QStringLiteral("Emissão(ões): ")) + campo(Q_Recibo, "EMISSAO"));
            v.extra->SetCaption(layout == 'E'   ? QStringLiteral("Vencimento(s): ") + campo(Q_Recibo, "VENCIMENTO")
                                : layout == 'F' ? QStringLiteral("Observação: ") + campo(Q_Recibo, "OBSERVACAO")
                                                : QString());
            v.formas->SetCaption(formas.isEmpty() ? QString()
                                                  : (layout == 'F' ? QStringLiteral("Através das formas de Pagamento: ")
                                                                   : QStringLiteral("Através das formas de pagamento: ")) +
                                                        formas.join(QStringLiteral("; ")));
            v.fecho->SetCaption(fecho);
            v.local->SetCaption(campo(Q_Firma, "CIDADE") + QStringLiteral(", ") + campo(Q_Recibo, "ATUAL_EMISSAO"));
            v.nome->SetCaption(QStringLiteral("Nome: ") + campo(Q_Recibo, "RAZAO_SOCIAL"));
            v.endereco->SetCaption(QStringLiteral("Endereço: ") + campo(Q_Recibo, "ENDERECO"));
            v.cidade->SetCaption(QStringLiteral("Cidade: ") + campo(Q_Recibo, "CIDADE") + QStringLiteral(" - ") + campo(Q_Recibo, "UF"));
            v.cpf->SetCaption(QStringLiteral("CPF/CNPJ: ") + campo(Q_Recibo, "CGC"));
        }
    };
    return r;
}

TppReport* TF_Titulo_Pagar_DataPagamento::criaLayoutA()
{
    auto* r = new TppReport(this);
    r->setObjectName(QStringLiteral("ppReport4"));
    r->DataSet = Q_Recibo_layoutA;
    auto* banda = r->CreateBand(rbDetail);
    banda->Height = 330;
    texto(banda, QStringLiteral("R E C I B O"), 260, 0, 200, true, 14);
    TQRLabel* valores[4];
    const char* rotulos[4] = {"VALOR .....................", "ACRÉSCIMOS..........", "DESCONTOS...........", "LÍQUIDO..................."};
    for (int i = 0; i < 4; ++i) {
        texto(banda, QString::fromUtf8(rotulos[i]), 440, 34 + i * 20, 150);
        valores[i] = texto(banda, QString(), 590, 34 + i * 20, 120, i == 3);
        valores[i]->Alignment = taRightJustify;
    }
    auto* recebemos = texto(banda, QString(), 0, 120, 720, true);
    auto* importancia = texto(banda, QString(), 0, 144, 720);
    importancia->Height = 36;
    auto* referente = texto(banda, QString(), 0, 184, 720);
    auto* credor = texto(banda, QString(), 0, 208, 720);
    auto* banco = texto(banda, QString(), 0, 232, 720);
    auto* data = texto(banda, QString(), 0, 266, 720);
    texto(banda, QStringLiteral("______________________________________"), 400, 300, 320);
    banda->BeforePrint = [this, valores, recebemos, importancia, referente, credor, banco, data](TQRBand*, bool&) {
        TDataSet* q = Q_Recibo_layoutA;
        const char* campos[4] = {"VALOR", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO"};
        for (int i = 0; i < 4; ++i)
            valores[i]->SetCaption(valorTexto(q->FieldByName(QString::fromLatin1(campos[i]))->AsFloat()));
        recebemos->SetCaption(campo(q, "RECEBEMOS_DE"));
        importancia->SetCaption(QStringLiteral("A Importância de : ") + ValorPorExtenso(q->FieldByName(QStringLiteral("VALOR"))->AsFloat()));
        referente->SetCaption(QStringLiteral("Referente a: ") + campo(q, "NUMERO_TITULO"));
        credor->SetCaption(campo(q, "RAZAO_SOCIAL") + QStringLiteral(" - ") + campo(q, "ENDERECO") + QStringLiteral(" - ") + campo(q, "CIDADE") +
                           QStringLiteral("/") + campo(q, "UF") + QStringLiteral("   CNPJ/CPF: ") + campo(q, "CGC") + QStringLiteral("   FONE: ") +
                           campo(q, "FONE"));
        banco->SetCaption(QStringLiteral("BANCO ") + campo(q, "BANCO") + QStringLiteral("   AGENCIA ") + campo(q, "AGENCIA") +
                          QStringLiteral("   C/ CORRENTE ") + campo(q, "CONTA"));
        const QDate venc = QDate(1899, 12, 30).addDays(qint64(q->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsDateTime()));
        static const char* const meses[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
        data->SetCaption(campo(q, "CIDADE_EMPRESA") + QStringLiteral(", ") +
                         (q->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->IsNull()
                              ? QString()
                              : QStringLiteral("%1 de %2 de %3").arg(venc.day()).arg(QString::fromUtf8(meses[venc.month() - 1])).arg(venc.year())));
    };
    return r;
}

} // namespace korvel::payables
