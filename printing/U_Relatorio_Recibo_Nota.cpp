/*
 * Builds a landscape receipt of an invoice's items with a header that names the orders, the
 * authorizers, the buyers and the receiver. The constructor creates four closed queries and two
 * bands. PreparaReciboNota must run before printing: it opens all four queries for one invoice key
 * and sets the receiver's name. While printing, the detail band follows Q_Recibo row by row, and
 * each time the header band is due its BeforePrint walks the other three queries and joins their
 * rows into label texts.
 */
#include "printing/U_Relatorio_Recibo_Nota.h"

#include "platform/data/query.h"
#include "printing/itens_relatorio.h"

#include <cmath>

namespace korvel::printing {

using namespace korvel::report;

TF_Relatorio_Recibo_Nota* F_Relatorio_Recibo_Nota = nullptr;

namespace {

TQRDBText* campo(TQRBand* band, TDataSet* ds, const char* field, int left, int top, int width, TAlignment align = taLeftJustify)
{
    return CampoRelatorio(band, ds, field, left, top, width, 9, align);
}

TQuery* consulta(QObject* owner, const char* nome, std::initializer_list<const char*> linhas)
{
    auto* q = new TQuery(owner);
    q->setObjectName(QLatin1String(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* l : linhas)
        q->SQL().Add(QString::fromLatin1(l));
    return q;
}

// The rows of a query, each field's text trimmed and followed by "; ", from the first row on.
QString lista(TQuery* q, const std::function<QString(TQuery*)>& texto)
{
    QString out;
    // A closed query gives an empty list instead of an error.
    if (!q->Active())
        return out;
    // Going back to the first row makes the walk repeatable: the last one left the cursor at the
    // end, and the header can print again on a later page. Two orders give "15/2020; 16/2020; ",
    // with the separator after the last one too.
    for (q->First(); !q->Eof(); q->Next())
        out += texto(q) + QStringLiteral("; ");
    return out;
}

} // namespace

TF_Relatorio_Recibo_Nota::TF_Relatorio_Recibo_Nota(QObject* owner) : TF_Relatorio_Default(owner)
{
    setObjectName(QStringLiteral("F_Relatorio_Recibo_Nota"));
    ReportTitle = QStringLiteral("Recibo Materiais");
    QRLabel1->Caption = ReportTitle;
    Page.Orientation = poLandscape;
    // The frame's right-hand items follow the wider page.
    QRLabel1->Left += framework::DeslocamentoRodapePaisagem;
    // The casts give the braced list a single element type, the base class through which Left is
    // reached.
    for (TQRPrintable* p : {static_cast<TQRPrintable*>(QRLabel5), static_cast<TQRPrintable*>(QRSysData1),
                            static_cast<TQRPrintable*>(QRLabel6), static_cast<TQRPrintable*>(QRSysData2)})
        p->Left += framework::DeslocamentoRodapePaisagem;
    QRShape1->Width += framework::DeslocamentoRodapePaisagem;
    QRShape2->Width += framework::DeslocamentoRodapePaisagem;

    // One row per item, with the invoice and supplier columns repeated on each; the header fields
    // can therefore be read from whatever row is current. The inner joins drop an item whose
    // material is not registered.
    Q_Recibo = consulta(this, "Q_Recibo", {
        "SELECT Nota_Entrada.Nota_Entrada, Nota_Entrada.Codigo_Fornecedor, Fornecedor.Razao_Social,",
        "       Nota_Entrada.Data_Entrada, Item_Entrada.Codigo_Material, Material.Nome,",
        "       Item_Entrada.Unidade_Entrada, Item_Entrada.Quantidade_Und, Item_Entrada.Quantidade_Conferida",
        "  FROM KORVEL_MAT.Item_Entrada, KORVEL_MAT.Nota_Entrada, KORVEL_MAT.Fornecedor, KORVEL_MAT.Material",
        " WHERE Nota_Entrada.Sequencial_Nota_Entrada = :sequencial_nota",
        "   AND Item_Entrada.Sequencial_Nota_Entrada = Nota_Entrada.Sequencial_Nota_Entrada",
        "   AND Fornecedor.Codigo_Fornecedor = Nota_Entrada.Codigo_Fornecedor",
        "   AND Material.Codigo_Material = Item_Entrada.Codigo_Material",
        " ORDER BY Material.Nome"});
    Q_Ordem_Compra = consulta(this, "Q_Ordem_Compra", {
        "SELECT Ano_Ordem_Compra, Numero_Ordem_Compra",
        "  FROM KORVEL_MAT.Ordem_Compra_Entregue",
        " WHERE Sequencial_Nota_Entrada = :sequencial_nota",
        " ORDER BY Ano_Ordem_Compra, Numero_Ordem_Compra"});
    // Tipo_Alcada decides per order which half applies: 'E' takes users from
    // Usuario_Alcada_Especial, 'N' from Usuario_Alcada, and another result gives no user. The
    // invoice parameter stands in both halves under one name. DISTINCT lists a user once however
    // many orders match.
    Q_Autorizante = consulta(this, "Q_Autorizante", {
        "SELECT DISTINCT All_Users.Username USUARIO",
        "  FROM All_Users",
        " WHERE All_Users.User_Id IN (",
        "       SELECT UE.User_Id",
        "         FROM KORVEL_MAT.Ordem_Compra_Entregue O, KORVEL_MAT.Usuario_Alcada_Especial UE",
        "        WHERE O.Sequencial_Nota_Entrada = :sequencial_nota",
        "          AND KORVEL_MAT.Tipo_Alcada(O.Ano_Ordem_Compra, O.Numero_Ordem_Compra) = 'E'",
        "          AND UE.Sequencial_Alcada_Especial = KORVEL_MAT.Sequencial_Alcada(O.Ano_Ordem_Compra, O.Numero_Ordem_Compra)",
        "       UNION",
        "       SELECT UN.User_Id",
        "         FROM KORVEL_MAT.Ordem_Compra_Entregue O, KORVEL_MAT.Usuario_Alcada UN",
        "        WHERE O.Sequencial_Nota_Entrada = :sequencial_nota",
        "          AND KORVEL_MAT.Tipo_Alcada(O.Ano_Ordem_Compra, O.Numero_Ordem_Compra) = 'N'",
        "          AND UN.Sequencial_Alcada = KORVEL_MAT.Sequencial_Alcada(O.Ano_Ordem_Compra, O.Numero_Ordem_Compra))",
        " ORDER BY USUARIO"});
    // A buyer has one row per item bought; DISTINCT leaves each user once for all the invoice's
    // orders.
    Q_Executor = consulta(this, "Q_Executor", {
        "SELECT DISTINCT Item_Compra.Usuario",
        "  FROM KORVEL_MAT.Item_Compra, KORVEL_MAT.Ordem_Compra_Entregue O",
        " WHERE O.Sequencial_Nota_Entrada = :sequencial_nota",
        "   AND Item_Compra.Ano_Ordem_Compra = O.Ano_Ordem_Compra",
        "   AND Item_Compra.Numero_Ordem_Compra = O.Numero_Ordem_Compra",
        " ORDER BY 1"});
    DataSet = Q_Recibo;

    QRBand1 = CreateBand(rbColumnHeader);
    QRBand1->Name = QStringLiteral("QRBand1");
    QRBand1->Height = 124;
    RotuloSemNome(QRBand1, QStringLiteral("Nota:"), 0, 4, 44);
    campo(QRBand1, Q_Recibo, "NOTA_ENTRADA", 46, 4, 120);
    RotuloSemNome(QRBand1, QStringLiteral("Fornecedor:"), 0, 24, 80);
    campo(QRBand1, Q_Recibo, "CODIGO_FORNECEDOR", 82, 24, 60, taRightJustify);
    RotuloSemNome(QRBand1, QStringLiteral("-"), 146, 24, 10, taCenter);
    campo(QRBand1, Q_Recibo, "RAZAO_SOCIAL", 160, 24, 400);
    RotuloSemNome(QRBand1, QStringLiteral("O.C.:"), 0, 44, 44);
    // Left empty here, like QRLabel20 and QRLabel21: QRBand1BeforePrint fills them at printing,
    // whereas QRLabel22 gets its text from PreparaReciboNota.
    QRLabel9 = ItemRelatorio<TQRLabel>(QRBand1, "QRLabel9", 46, 44, 520);
    RotuloSemNome(QRBand1, QStringLiteral("Dt. Entrada:"), 0, 64, 84);
    auto* entrada = campo(QRBand1, Q_Recibo, "DATA_ENTRADA", 86, 64, 120);
    entrada->Mask = QStringLiteral("dd/mm/yyyy");
    RotuloSemNome(QRBand1, QStringLiteral("Autorizante Compra:"), 600, 4, 140);
    QRLabel20 = ItemRelatorio<TQRLabel>(QRBand1, "QRLabel20", 742, 4, 304);
    RotuloSemNome(QRBand1, QStringLiteral("Executor Compra:"), 600, 24, 140);
    QRLabel21 = ItemRelatorio<TQRLabel>(QRBand1, "QRLabel21", 742, 24, 304);
    RotuloSemNome(QRBand1, QStringLiteral("Receptor Compra:"), 600, 44, 140);
    QRLabel22 = ItemRelatorio<TQRLabel>(QRBand1, "QRLabel22", 742, 44, 304);
    TQRShape* linha = framework::LinhaMoldura(QRBand1, "QRShape3", 84);
    linha->Width += framework::DeslocamentoRodapePaisagem;
    RotuloSemNome(QRBand1, QStringLiteral("Itens"), 0, 88, 60);
    // Lefts and widths repeat those of the fields in QRBand3; change both together or the headings
    // no longer stand over their columns.
    RotuloSemNome(QRBand1, QStringLiteral("Código"), 0, 106, 70, taRightJustify);
    RotuloSemNome(QRBand1, QStringLiteral("Material"), 82, 106, 520);
    RotuloSemNome(QRBand1, QStringLiteral("Und."), 610, 106, 50);
    RotuloSemNome(QRBand1, QStringLiteral("Qtd. Nota"), 670, 106, 150, taRightJustify);
    RotuloSemNome(QRBand1, QStringLiteral("Qtd. Conferida"), 880, 106, 160, taRightJustify);
    QRBand1->BeforePrint = [this](TQRBand* s, bool& p) { QRBand1BeforePrint(s, p); };

    QRBand3 = CreateBand(rbDetail);
    QRBand3->Name = QStringLiteral("QRBand3");
    QRBand3->Height = 19;
    campo(QRBand3, Q_Recibo, "CODIGO_MATERIAL", 0, 1, 70, taRightJustify);
    campo(QRBand3, Q_Recibo, "NOME", 82, 1, 520);
    campo(QRBand3, Q_Recibo, "UNIDADE_ENTRADA", 610, 1, 50);
    campo(QRBand3, Q_Recibo, "QUANTIDADE_UND", 670, 1, 150, taRightJustify);
    campo(QRBand3, Q_Recibo, "QUANTIDADE_CONFERIDA", 880, 1, 160, taRightJustify)->Mask = QStringLiteral("###,###,##0.00");
}

// Runs for each printing of the header and rebuilds the three texts from the start. A row becomes
// number/year for the orders and the trimmed user name for the other two.
void TF_Relatorio_Recibo_Nota::QRBand1BeforePrint(TQRBand*, bool&)
{
    // Walking the lists must leave the receipt's own rows where the report is.
    QRLabel9->Caption = lista(Q_Ordem_Compra, [](TQuery* q) {
        return q->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->AsString().trimmed() + QLatin1Char('/')
               + q->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->AsString().trimmed();
    });
    QRLabel20->Caption = lista(Q_Autorizante, [](TQuery* q) { return q->FieldByName(QStringLiteral("USUARIO"))->AsString().trimmed(); });
    QRLabel21->Caption = lista(Q_Executor, [](TQuery* q) { return q->FieldByName(QStringLiteral("USUARIO"))->AsString().trimmed(); });
}

// recibo must not be null. The same receipt can be prepared again for another invoice, since the
// texts are emptied and each query is closed before it gets the new key.
void PreparaReciboNota(TF_Relatorio_Recibo_Nota* recibo, double SequencialNotaEntrada, const QString& Receptor)
{
    // Emptied first, so that a query failing to open cannot leave the previous invoice's names on
    // the receipt.
    for (TQRLabel* l : {recibo->QRLabel9, recibo->QRLabel20, recibo->QRLabel21, recibo->QRLabel22})
        l->Caption.clear();
    for (TQuery* q : {recibo->Q_Recibo, recibo->Q_Ordem_Compra, recibo->Q_Executor, recibo->Q_Autorizante}) {
        q->Close();
        // Set between Close and Open, so the rows are those of the new key. llround takes the
        // nearest integer: 499.9999999 becomes 500 and not 499.
        q->ParamByName(QStringLiteral("sequencial_nota"))->SetAsInteger(qint64(std::llround(SequencialNotaEntrada)));
        q->Open();
    }
    recibo->QRLabel22->Caption = Receptor;
}

} // namespace korvel::printing
