// The CIAP credit of an asset item: the unit ICMS credit the company takes in monthly
// instalments, their number, the full credit at a transfer's origin, the instalments the
// database generates, and the checks that the instalments match the credit.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Tela.h"

#include "platform/data/database.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using namespace item::tela;
using detalhe::emEdicao;
using detalhe::habilita;

namespace {
namespace nota_entrada_detalhe_item_novo_ciap_local {
// Kept as UTF-8 bytes and read back with fromUtf8 where a message is built; fromLatin1 would
// garble the accented letters.
const char* const kVerifiqueCiap = " \rPor favor, verifique na aba CIAP dentro da aba Patrimônio!";
const QString kFormatoParcela = QStringLiteral("R$ ,0.000;-R$ ,0.000");
} // namespace nota_entrada_detalhe_item_novo_ciap_local
} // namespace

// Builds the panel, the instalment query and its grid in code. The handlers are attached last, so
// filling the controls here runs none of them, and cbGerarCIAPClick may count on the query and the
// grid being there.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaPaginaPatrimonioCiap()
{
    pnlCiap = cria<TPanel>(tsPatrimonio, "pnlCiap", 566, 0, 310, 206);
    pnlCiap->SetBevelOuter(bvNone);
    cbGerarCIAP = caixa(pnlCiap, "cbGerarCIAP", "GERAR_CIAP_BEM", QStringLiteral("Gerar CIAP"), 6, 4, 120);
    lblValorCredito = item::tela::rotulo(pnlCiap, QStringLiteral("Valor ICMS Unitário"), 6, 26, 120);
    DBValorCredito = cria<TDBEdit>(pnlCiap, "DBValorCredito", 6, 41, 110, 21);
    DBValorCredito->SetDataField(QStringLiteral("VALOR_BASE_CIAP_BEM"));
    lblNumeroParcela = item::tela::rotulo(pnlCiap, QStringLiteral("Número Parcela(s)"), 130, 26, 120);
    cbNumeroParcela = cria<TDBComboBox>(pnlCiap, "cbNumeroParcela", 130, 41, 80, 21);
    cbNumeroParcela->SetDataField(QStringLiteral("NUMERO_PARCELA_CIAP_BEM"));
    // The list starts with a blank entry, so the item index equals the number of instalments:
    // index 0 is no choice, index 48 is 48. The change, exit and generate handlers read the index
    // in that way, so adding or removing an entry before the numbers breaks them.
    QStringList numeros{QString()};
    for (int n = 1; n <= 48; ++n)
        numeros << QString::number(n);
    cbNumeroParcela->SetItems(numeros);
    cbNumeroParcela->setMaxVisibleItems(13);
    cbNumeroParcela->SetStyle(csDropDownList);
    lblValorOriginalCiap = item::tela::rotulo(pnlCiap, QStringLiteral("Valor Original CIAP"), 6, 66, 120);
    DBValorOriginalCiap = cria<TDBEdit>(pnlCiap, "DBValorOriginalCiap", 6, 81, 110, 21);
    DBValorOriginalCiap->SetDataField(QStringLiteral("VALOR_ORIGINAL_CIAP_BEM"));
    lblValorParcela = item::tela::rotulo(pnlCiap, QStringLiteral("Valor Parcela"), 130, 66, 100);
    edtValorParcela = cria<TcxCurrencyEdit>(pnlCiap, "edtValorParcela", 130, 81, 100, 21);
    edtValorParcela->SetDecimals(3);
    bGerarParcelas = cria<TButton>(pnlCiap, "bGerarParcelas", 6, 110, 110, 25);
    bGerarParcelas->SetCaption(QStringLiteral("Gerar Parcelas"));

    // The instalments, their year and month counted from the entry date by instalment number.
    Q_CiapBem = consulta(this, "Q_CiapBem",
                         QStringLiteral("SELECT /*PRG #1757*/ C.ID_ITEM_ENTRADA_BEM_CIAP, C.SEQUENCIAL_ITEM_ENTRADA, C.NUMERO_PARCELA, C.VALOR, "
                                        "TO_CHAR(ADD_MONTHS(:DATA_AQUISICAO, C.NUMERO_PARCELA - 1), 'YYYY') ANO, "
                                        "TO_CHAR(ADD_MONTHS(:DATA_AQUISICAO, C.NUMERO_PARCELA - 1), 'MM') MES, SUM(C.VALOR) OVER() TOTAL_PARCELAS "
                                        "FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP C WHERE C.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA "
                                        "ORDER BY C.NUMERO_PARCELA"));
    Q_CiapBem->SetCachedUpdates(true);
    Upd_CiapBem = new TUpdateSQL(this);
    Upd_CiapBem->setObjectName(QStringLiteral("Upd_CiapBem"));
    // Only VALOR is written back, found by the key as it was before the edit. Year, month and
    // total are worked out by the query and have no column to update.
    Upd_CiapBem->ModifySQL().Add(QStringLiteral("UPDATE /*PRG #1757*/ KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP SET VALOR = :VALOR WHERE "
                                                "ID_ITEM_ENTRADA_BEM_CIAP = :OLD_ID_ITEM_ENTRADA_BEM_CIAP"));
    Q_CiapBem->SetUpdateObject(Upd_CiapBem);
    DS_CiapBem = new TDataSource(this);
    DS_CiapBem->setObjectName(QStringLiteral("DS_CiapBem"));
    DS_CiapBem->SetDataSet(Q_CiapBem);
    grdCiapBem = cria<TcxGrid>(tsCIAP, "grdCiapBem", 2, 2, 544, 88);
    viewCiapBem = new TcxGridDBTableView(grdCiapBem, QStringLiteral("viewCiapBem"));
    viewCiapBem->DataController()->SetDataSource(DS_CiapBem);
    grdCiapBem->SetView(viewCiapBem);
    for (auto [campo_, titulo, largura] : {std::tuple{"NUMERO_PARCELA", "Parcela", 60}, std::tuple{"ANO", "Ano", 60}, std::tuple{"MES", "Mês", 50},
                                          std::tuple{"VALOR", "Valor", 120}}) {
        TcxGridColumn* c = viewCiapBem->CreateColumn(QString::fromLatin1(campo_));
        c->SetFieldName(QString::fromLatin1(campo_));
        c->SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
        // Every column starts closed; cbGerarCIAPClick later opens VALOR alone, and only for a
        // transfer.
        c->SetEditing(false);
    }
    // The footer's formatter takes one section: the sum of the instalments is never negative.
    viewCiapBem->GetColumnByFieldName(QStringLiteral("VALOR"))->SetFooterSummary(skSum, nota_entrada_detalhe_item_novo_ciap_local::kFormatoParcela.section(QLatin1Char(';'), 0, 0));
    viewCiapBem->SetShowFooter(true);
    Q_CiapBem->AfterOpen = [](TDataSet* ds) {
        if (TField* v = ds->FindField(QStringLiteral("VALOR")))
            v->SetDisplayFormat(nota_entrada_detalhe_item_novo_ciap_local::kFormatoParcela);
    };
    // The parameters are taken at each opening, so closing and reopening is enough to follow the
    // current item and callers bind nothing themselves.
    Q_CiapBem->BeforeOpen = [this](TDataSet*) {
        Q_CiapBem->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
        // The first instalment falls in the month of entry, because the query adds the number
        // minus one. With an entry in November, instalment 3 adds two months and shows 01 of the
        // following year.
        Q_CiapBem->ParamByName(QStringLiteral("DATA_AQUISICAO"))->SetValue(bruto(notaAberta(), "DATA_ENTRADA"));
    };
    // The grid may neither add nor remove instalments: the package run by bGerarParcelasClick
    // creates them and excluirCiapItem deletes them.
    Q_CiapBem->BeforeInsert = [](TDataSet*) { Abort(); };
    Q_CiapBem->BeforeDelete = [](TDataSet*) { Abort(); };
    Q_CiapBem->AfterPost = gravaJa;

    cbGerarCIAP->OnClick = [this](QObject* s) { cbGerarCIAPClick(s); };
    DBValorCredito->OnEnter = [this](QObject* s) { DBValorCreditoEnter(s); };
    DBValorCredito->OnExit = [this](QObject* s) { DBValorCreditoExit(s); };
    cbNumeroParcela->OnChange = [this](QObject* s) { cbNumeroParcelaChange(s); };
    cbNumeroParcela->OnExit = [this](QObject* s) { cbNumeroParcelaExit(s); };
    bGerarParcelas->OnClick = [this](QObject* s) { bGerarParcelasClick(s); };
}

// Arranges the page by running the click handler with Tag at 0, so that an unchecked box only
// hides its controls. Tag 1 afterwards marks the clicks that may clear the credit and delete
// instalments; B_NovoClick and FormClose put it back to 0.
void TF_Nota_Entrada_Detalhe_Item_Novo::PreparaCiap()
{
    cbGerarCIAP->SetTag(0);
    cbGerarCIAPClick(cbGerarCIAP);
    cbGerarCIAP->SetTag(1);
}

// Checked and in edit, it opens the CIAP controls; in other cases it hides them and closes the
// query. A transfer, operation T, must choose its number of instalments, may type their values and
// shows the original credit. Other operations are fixed at 48 and see only the unit credit, the
// button and the grid.
void TF_Nota_Entrada_Detalhe_Item_Novo::cbGerarCIAPClick(QObject*)
{
    TDataSet* item = MainTable;
    const bool edicao = emEdicao(item);
    // The box clicked is written first: the other fields written below reload the row's controls.
    gravaCaixa(cbGerarCIAP, item);
    const bool transferencia = vOperacaoControlePatrimonial == QLatin1String("T");
    TcxGridColumn* valorParcela = viewCiapBem->GetColumnByFieldName(QStringLiteral("VALOR"));
    if (cbGerarCIAP->Checked() && edicao) {
        for (TControl* c : std::initializer_list<TControl*>{lblValorCredito, DBValorCredito, lblValorOriginalCiap, DBValorOriginalCiap, bGerarParcelas})
            c->SetVisible(true);
        grdCiapBem->SetEnabled(true);
        for (TControl* c : std::initializer_list<TControl*>{lblNumeroParcela, cbNumeroParcela, lblValorParcela, edtValorParcela})
            c->SetVisible(transferencia);
        lblValorOriginalCiap->SetVisible(transferencia);
        DBValorOriginalCiap->SetVisible(transferencia);
        valorParcela->SetEditing(transferencia);
        // A transfer starts with no number, which forces a choice before the instalments can be
        // generated.
        grava(item, "NUMERO_PARCELA_CIAP_BEM", transferencia ? Variant() : Variant(48));
        Q_CiapBem->Close();
        Q_CiapBem->Open();
    } else {
        for (TControl* c : std::initializer_list<TControl*>{lblValorCredito, DBValorCredito, lblNumeroParcela, cbNumeroParcela, lblValorOriginalCiap,
                                                           DBValorOriginalCiap, lblValorParcela, edtValorParcela, bGerarParcelas})
            c->SetVisible(false);
        edtValorParcela->SetValue(0);
        // Only an uncheck with Tag at 1 and the item in edit clears the four CIAP fields and
        // deletes the instalments. Without the Tag test, merely showing an item with the box
        // unchecked would run the delete.
        if (cbGerarCIAP->Tag() == 1 && edicao) {
            grava(item, "GERAR_CIAP_BEM", Variant(0));
            valorBaseCiapOld = valor(item, "VALOR_BASE_CIAP_BEM");
            for (const char* c : {"VALOR_BASE_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM", "NUMERO_PARCELA_CIAP_BEM"})
                grava(item, c, Variant(0));
            valorBaseCiapNew = Valor();
            GravaItemPatrimonio();
            excluirCiapItem(bruto(item, "SEQUENCIAL_ITEM_ENTRADA"));
            confirmaJa();
        }
        Q_CiapBem->Close();
        grdCiapBem->SetEnabled(false);
    }
    // The state is read again instead of using edicao, which was taken before the storing calls
    // above and may no longer hold.
    if (emEdicao(item))
        Base_Depreciacao_Bem();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBValorCreditoEnter(QObject*) { valorBaseCiapOld = valor(MainTable, "VALOR_BASE_CIAP_BEM"); }

// The number is settled first, because 48 decides whether the original credit follows the unit
// credit. A credit of 1200 with no number gets 48 and an original of 1200; with 24 already chosen,
// the original stays as typed. A zero credit empties the number and leaves the original alone.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBValorCreditoExit(QObject*)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    const Valor credito = valor(item, "VALOR_BASE_CIAP_BEM");
    if (!credito.Zero() && valor(item, "NUMERO_PARCELA_CIAP_BEM").Zero())
        grava(item, "NUMERO_PARCELA_CIAP_BEM", Variant(48));
    if (credito.Zero())
        grava(item, "NUMERO_PARCELA_CIAP_BEM", Variant());
    valorBaseCiapNew = credito;
    if (valor(item, "NUMERO_PARCELA_CIAP_BEM") == Valor(48))
        grava(item, "VALOR_ORIGINAL_CIAP_BEM", credito);
    // Only a changed credit drops the proposed instalment. A transfer gets a new proposal at once;
    // for the others it stays at 0 and bGerarParcelasClick works it out.
    if (valorBaseCiapNew != valorBaseCiapOld) {
        edtValorParcela->SetValue(0);
        Base_Depreciacao_Bem();
        if (vOperacaoControlePatrimonial == QLatin1String("T"))
            cbNumeroParcelaChange(cbNumeroParcela);
    }
}

// The proposed instalment: the credit over the number chosen, as the field shows it.
void TF_Nota_Entrada_Detalhe_Item_Novo::cbNumeroParcelaChange(QObject*)
{
    // The index is -1 when nothing is selected, so it is raised to 0, and 0 skips the division. A
    // credit of 1000 over 48 gives 20.8333 and is shown as 20.833.
    const int numero = std::max(0, cbNumeroParcela->ItemIndex());
    const Valor credito = valor(MainTable, "VALOR_BASE_CIAP_BEM");
    edtValorParcela->SetValue(numero == 0 ? 0.0 : (credito / Valor(numero)).Arredonda(3).AsFloat());
}

// With all 48 instalments the original credit equals the unit credit and its field is locked. With
// fewer it opens, and an original still equal to the credit is zeroed: credit 500, original 500
// and 24 instalments give 0, while an original of 1000 is kept.
void TF_Nota_Entrada_Detalhe_Item_Novo::cbNumeroParcelaExit(QObject*)
{
    TDataSet* item = MainTable;
    const bool todas = cbNumeroParcela->ItemIndex() == 48;
    habilita(DBValorOriginalCiap, !todas);
    if (!emEdicao(item))
        return;
    // Below 48 instalments the origin's full credit must be typed.
    if (!todas && valor(item, "VALOR_ORIGINAL_CIAP_BEM") == valor(item, "VALOR_BASE_CIAP_BEM"))
        grava(item, "VALOR_ORIGINAL_CIAP_BEM", Variant(0));
    if (todas)
        grava(item, "VALOR_ORIGINAL_CIAP_BEM", bruto(item, "VALOR_BASE_CIAP_BEM"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::bGerarParcelasClick(QObject*)
{
    if (!operacaoGeraBem())
        return;
    TDataSet* item = MainTable;
    // The field is looked at too because the list is hidden outside transfers, where the number is
    // the 48 written by cbGerarCIAPClick.
    if (cbNumeroParcela->ItemIndex() <= 0 && valor(item, "NUMERO_PARCELA_CIAP_BEM").Zero())
        recusa(QStringLiteral("O número de parcelas do CIAP deve ser informado. Por favor verifique!"));
    // Written as "not greater than zero" so that negative credits are refused along with zero.
    if (!(valor(item, "VALOR_BASE_CIAP_BEM") > Valor()))
        recusa(QStringLiteral("O Valor Crédito do CIAP deve ser maior que zero. Por favor verifique!"));
    GravaItemPatrimonio();
    const Valor parcelas = valor(item, "NUMERO_PARCELA_CIAP_BEM");
    // A hidden box is recalculated even when it holds a value, so an old figure the user cannot
    // see is not sent. A credit of 4800 in 48 instalments sends 100; a visible value other than 0
    // goes as typed, rounded to three places.
    if (edtValorParcela->Value() == 0 || !edtValorParcela->Visible())
        edtValorParcela->SetValue((valor(item, "VALOR_BASE_CIAP_BEM") / parcelas).Arredonda(3).AsFloat());
    auto gera = detalhe::consulta({QStringLiteral("BEGIN KORVEL_MAT.PKG_ITEM_ENTRADA_BEM_CIAP.GERAR_PARCELA_ITEM_ENTRADA(:SEQUENCIAL_ITEM_ENTRADA, "
                                                  ":NUMERO_PARCELAS, :VALOR_CREDITO, :VALOR_PARCELA); END;")},
                                  {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), bruto(item, "SEQUENCIAL_ITEM_ENTRADA")},
                                   {QStringLiteral("NUMERO_PARCELAS"), parcelas.AsVariant()},
                                   {QStringLiteral("VALOR_CREDITO"), bruto(item, "VALOR_BASE_CIAP_BEM")},
                                   {QStringLiteral("VALOR_PARCELA"), Valor::De(edtValorParcela->Value()).Arredonda(3).AsVariant()}});
    gera->ExecSQL();
    GravaItemPatrimonio();
    confirmaJa();
    Q_CiapBem->Close();
    Q_CiapBem->Open();
    if (!Q_CiapBem->IsEmpty())
        Q_CiapBem->Edit();
}

// FormClose calls this first and stays open on false. It passes when the operation generates no
// asset or the item is not marked for CIAP; otherwise it checks that there are instalments, then
// their number, then their sum, and reports only the first mismatch.
bool TF_Nota_Entrada_Detalhe_Item_Novo::validaSomaParcelaCIAPBem()
{
    if (!operacaoGeraBem())
        return true;
    TDataSet* item = MainTable;
    Q_CiapBem->Close();
    Q_CiapBem->Open();
    if (!marcado(item, "GERAR_CIAP_BEM"))
        return true;
    auto informa = [](const QString& texto) {
        MessageDlg(texto, mtInformation, {mbOK});
        return false;
    };
    if (Q_CiapBem->IsEmpty())
        return informa(QStringLiteral("As parcelas do CIAP não foram geradas.") + QString::fromUtf8(nota_entrada_detalhe_item_novo_ciap_local::kVerifiqueCiap));
    if (Valor(Q_CiapBem->RecordCount()) != valor(item, "NUMERO_PARCELA_CIAP_BEM"))
        return informa(QStringLiteral("A quantidade de parcelas do CIAP não confere com o número de parcelas informado.")
                       + QString::fromUtf8(nota_entrada_detalhe_item_novo_ciap_local::kVerifiqueCiap));
    // The query repeats the total on each row, so the current row is enough. There is no tolerance
    // beyond four places: 48 instalments of 20.833 add up to 999.984 and do not match a credit of
    // 1000.
    const Valor total = Redonda(valor(Q_CiapBem, "TOTAL_PARCELAS"), 4);
    const Valor credito = Redonda(valor(item, "VALOR_BASE_CIAP_BEM"), 4);
    if (total != credito)
        return informa(QStringLiteral("A Soma das parcelas do CIAP (R$ ") + korvel::FormatFloat(QStringLiteral("#,##0.00"), total.AsFloat())
                       + QStringLiteral(") não confere com o valor do Crédito (R$ ") + korvel::FormatFloat(QStringLiteral("#,##0.00"), credito.AsFloat())
                       + QStringLiteral("). \rPor favor, verifique os valores na aba CIAP dentro da aba Patrimônio!"));
    return true;
}

// The instalments go with the caller's own work: inside a transaction the caller has open they
// wait for its commit or rollback; on their own they are committed at once.
void TF_Nota_Entrada_Detalhe_Item_Novo::excluirCiapItem(const Variant& sequencialItemEntrada)
{
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // A database that is not found counts as having no open transaction, so the block commits by
    // itself. A COMMIT inside the caller's transaction would also make the caller's other changes
    // final, hence the NULL statement in its place.
    const bool doChamador = db && db->InTransaction();
    auto apaga = detalhe::consulta(
        {QStringLiteral("BEGIN"), QStringLiteral("  DELETE /*PRG #1757*/ FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA;"),
         doChamador ? QStringLiteral("  NULL;") : QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
        {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), sequencialItemEntrada}});
    apaga->ExecSQL();
}

} // namespace korvel::invoices
