/*
 * Lays out a portrait report of one invoice and fills it from a record owned by the caller. The
 * constructor only creates queries, bands and labels; the data arrive in the report's BeforePrint
 * step, which checks the record, opens both queries and writes the captions. The body band prints
 * over a one-row query, and a sub-detail band lists the rows of the item query. EmpresaDestino has
 * to be set between construction and Preview or Print, since the same step copies it to its label.
 */
#include "printing/U_Relatorio_Nota_Entrada_Unica.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "printing/itens_relatorio.h"

#include <cmath>

namespace korvel::printing {

using namespace korvel::report;

namespace {

TQRDBText* coluna(TQRBand* band, const char* name, TDataSet* ds, const char* field, const char* mask, int left, int width,
                  TAlignment align)
{
    auto* t = CampoRelatorio(band, ds, field, left, 1, width, 9, align, mask);
    // CampoRelatorio names the text after its field; the name given here replaces that.
    t->Name = QLatin1String(name);
    return t;
}

QString comoTexto(TField* f) { return f->IsNull() ? QString() : f->AsString(); }

} // namespace

TF_Relatorio_Nota_Entrada_Unica::TF_Relatorio_Nota_Entrada_Unica(QObject* owner, TQuery* NotaEntrada)
    : TF_Relatorio_Default(owner), nota_(NotaEntrada)
{
    setObjectName(QStringLiteral("F_Relatorio_Nota_Entrada_Unica"));
    ReportTitle = QStringLiteral("Nota de Entrada");
    QRLabel1->Caption = ReportTitle;
    Page.Orientation = poPortrait;

    Q_Um = new TQuery(this);
    Q_Um->setObjectName(QStringLiteral("Q_Um"));
    Q_Um->SetDatabaseName(QStringLiteral("Data_Base"));
    // A detail band prints once per row of the report's DataSet, so this single row gives one
    // body; with the item query here the body would repeat for each material.
    Q_Um->SQL().Add(QStringLiteral("SELECT 1 FROM DUAL"));
    DataSet = Q_Um;

    Q_Item_Entrada = new TQuery(this);
    Q_Item_Entrada->setObjectName(QStringLiteral("Q_Item_Entrada"));
    Q_Item_Entrada->SetDatabaseName(QStringLiteral("Data_Base"));
    // The joins are inner, so an item whose material or warehouse is not registered is left out,
    // as is one with a code of zero or less. Nothing is selected from A; it serves only as that
    // filter. The average cost is worked out by the database function as of SYSDATE, for the
    // invoice's company.
    for (const char* l : {"SELECT /*PRG #1922*/ I.CODIGO_MATERIAL, MATERIAL.NOME NOME_MATERIAL, I.CODIGO_ALMOXARIFADO,",
                          "       I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_TOTAL,",
                          "       KORVEL_MAT.CUSTO_MEDIO(MATERIAL.CODIGO_MATERIAL,SYSDATE, N.CODIGO_EMPRESA) CUSTO_MEDIO",
                          "  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.MATERIAL, KORVEL_MAT.ALMOXARIFADO A",
                          " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada",
                          "   AND I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA",
                          "   AND I.CODIGO_ALMOXARIFADO > 0",
                          "   AND I.CODIGO_MATERIAL > 0",
                          "   AND MATERIAL.CODIGO_MATERIAL = I.CODIGO_MATERIAL",
                          "   AND A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO",
                          " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"})
        Q_Item_Entrada->SQL().Add(QString::fromLatin1(l));

    // The body, once per report, on a page of its own.
    Corpo = CreateBand(rbDetail);
    Corpo->Name = QStringLiteral("Corpo");
    Corpo->Height = 134;
    const QString legendas[] = {QStringLiteral("Número"), QStringLiteral("Empresa Origem"), QStringLiteral("Empresa Destino"),
                                QStringLiteral("Entrada"), QStringLiteral("Emissão"), QStringLiteral("Total dos Itens"),
                                QStringLiteral("Total da Nota")};
    // Addresses of the label members, in the same order as legendas and nomes: the loop uses one
    // index for all three, so an entry is added or moved in all of them together.
    TQRLabel** valores[] = {&NotaEntradaID, &EmpresaOrigemID, &EmpresaDestinoID, &DataEntrada, &DataEmissao, &TotalItens,
                            &TotalGeral};
    const char* nomes[] = {"NotaEntradaID", "EmpresaOrigemID", "EmpresaDestinoID", "DataEntrada", "DataEmissao", "TotalItens",
                           "TotalGeral"};
    for (int i = 0; i < 7; ++i) {
        const int col = i < 3 ? 0 : (i < 5 ? 250 : 480);
        const int lin = 8 + 20 * (i < 3 ? i : (i < 5 ? i - 3 : i - 5));
        ItemRelatorio<TQRLabel>(Corpo, "", col, lin, 110)->Caption = legendas[i] + QLatin1Char(':');
        *valores[i] = ItemRelatorio<TQRLabel>(Corpo, nomes[i], col + 112, lin, 110, 9, i >= 5 ? taRightJustify : taLeftJustify, true);
    }
    RotuloSemNome(Corpo, QStringLiteral("M A T E R I A I S"), 0, 84, 718, taCenter)->AlignToBand = true;
    framework::LinhaMoldura(Corpo, "QRShape3", 104);
    // These headings belong to the columns of Materiais below: left, width and alignment are the
    // same in both, so a column is moved in the two places.
    RotuloSemNome(Corpo, QStringLiteral("Item"), 0, 110, 50, taRightJustify);
    RotuloSemNome(Corpo, QStringLiteral("Material"), 60, 110, 250, taLeftJustify);
    RotuloSemNome(Corpo, QStringLiteral("Almox."), 318, 110, 50, taRightJustify);
    RotuloSemNome(Corpo, QStringLiteral("Qtde."), 376, 110, 80, taRightJustify);
    RotuloSemNome(Corpo, QStringLiteral("Unid."), 464, 110, 44, taLeftJustify);
    RotuloSemNome(Corpo, QStringLiteral("Total"), 512, 110, 100, taRightJustify);
    RotuloSemNome(Corpo, QStringLiteral("C.Médio (R$)"), 618, 110, 100, taRightJustify);
    framework::LinhaMoldura(Corpo, "QRShape4", 130);

    Materiais = CreateSubDetail();
    Materiais->Name = QStringLiteral("Materiais");
    Materiais->Height = 19;
    Materiais->DataSet = Q_Item_Entrada;
    ItemMaterialID = coluna(Materiais, "ItemMaterialID", Q_Item_Entrada, "CODIGO_MATERIAL", "00000", 0, 50, taRightJustify);
    ItemMaterialNome = coluna(Materiais, "ItemMaterialNome", Q_Item_Entrada, "NOME_MATERIAL", "", 60, 250, taLeftJustify);
    ItemAlmoxID = coluna(Materiais, "ItemAlmoxID", Q_Item_Entrada, "CODIGO_ALMOXARIFADO", "000", 318, 50, taRightJustify);
    ItemQtde = coluna(Materiais, "ItemQtde", Q_Item_Entrada, "QUANTIDADE_UND", "###,##0.00", 376, 80, taRightJustify);
    ItemUnid = coluna(Materiais, "ItemUnid", Q_Item_Entrada, "UNIDADE_ENTRADA", "", 464, 44, taLeftJustify);
    ItemTotal = coluna(Materiais, "ItemTotal", Q_Item_Entrada, "VALOR_TOTAL", "###,##0.00", 512, 100, taRightJustify);
    ItemCustoMedio = coluna(Materiais, "ItemCustoMedio", Q_Item_Entrada, "CUSTO_MEDIO", "###,##0.00", 618, 100, taRightJustify);

    // Holds only the rule that closes the material list; no DataSet is assigned to it here.
    QRSubDetail1 = CreateSubDetail();
    QRSubDetail1->Name = QStringLiteral("QRSubDetail1");
    QRSubDetail1->Height = 6;
    framework::LinhaMoldura(QRSubDetail1, "QRShape5", 2);

    // A report-level step of its own: the frame's logo stays empty here.
    BeforePrint = [this](TQuickRep* s, bool& p) { F_Relatorio_Nota_Entrada_UnicaBeforePrint(s, p); };
}

void TF_Relatorio_Nota_Entrada_Unica::F_Relatorio_Nota_Entrada_UnicaBeforePrint(TQuickRep*, bool& PrintReport)
{
    // Raised before any query is opened, so a missing, closed or empty record ends the run with a
    // message instead of a blank invoice.
    if (!nota_ || !nota_->Active() || nota_->IsEmpty())
        throw Exception(QStringLiteral("Nenhuma nota de entrada selecionada para impressão."));
    auto f = [this](const char* n) { return nota_->FieldByName(QString::fromLatin1(n)); };
    Q_Um->Close();
    Q_Um->Open();
    Q_Item_Entrada->Close();
    // The key is read as a floating value; rounding instead of truncating keeps 1234.9999999 from
    // becoming 1234.
    Q_Item_Entrada->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetAsInteger(qint64(std::llround(f("SEQUENCIAL_NOTA_ENTRADA")->AsFloat())));
    Q_Item_Entrada->Open();
    NotaEntradaID->Caption = comoTexto(f("NOTA_ENTRADA"));
    EmpresaOrigemID->Caption = comoTexto(f("CODIGO_EMPRESA"));
    DataEntrada->Caption = comoTexto(f("DATA_ENTRADA"));
    DataEmissao->Caption = comoTexto(f("DATA_EMISSAO"));
    // Both totals come from the invoice record and are not summed from the listed items, so they
    // can differ from the lines when the item query leaves some out.
    TotalItens->Caption = korvel::FormatFloat(QStringLiteral("###,##0.00"), f("TOTAL_PRODUTOS")->AsFloat());
    TotalGeral->Caption = korvel::FormatFloat(QStringLiteral("###,##0.00"), f("VALOR_TOTAL")->AsFloat());
    EmpresaDestinoID->Caption = EmpresaDestino;
    PrintReport = true;
}

} // namespace korvel::printing
