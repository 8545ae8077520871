/*
 * Dialog that ties a freight invoice to the goods invoice it pays, found by supplier code and
 * invoice number. The constructor builds the controls and routes their events, and FormShow binds
 * them to Fonte, so the caller must set Fonte, MainTable and Empresa before showing. What the user
 * types goes straight into the current row of MainTable. Both B_Grava and B_Novo first pass
 * through ObtemSequencialNota, which turns supplier plus number into the invoice's internal key,
 * and only then reach the base dialog's own save.
 */
#include "invoices/U_Nota_Entrada_Frete_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

TF_Nota_Entrada_Frete_Novo* F_Nota_Entrada_Frete_Novo = nullptr;

TF_Nota_Entrada_Frete_Novo::TF_Nota_Entrada_Frete_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Frete_Novo"));
    SetCaption(QStringLiteral("Rateio de Frete"));
    SetClientSize(520, 130);
    auto* corpo = new TPanel(this);
    corpo->setObjectName(QStringLiteral("Panel1"));
    corpo->SetBevelOuter(bvNone);
    corpo->SetAlign(alClient);
    // The label is moved down 4 pixels so its text lines up with the 24-pixel edit beside it: the
    // row at y = 12 gets its label at 16.
    auto rotulo = [corpo](const QString& t, int x, int y) {
        auto* l = new TLabel(corpo);
        l->SetCaption(t);
        l->SetBounds(x, y + 4, 90, 18);
    };
    rotulo(QStringLiteral("Fornecedor"), 8, 12);
    DBEdit1 = new TDBEdit(corpo);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataField(QStringLiteral("CODIGO_FORNECEDOR"));
    DBEdit1->SetBounds(100, 12, 80, 24);
    b_fornecedor = new TSpeedButton(corpo);
    b_fornecedor->setObjectName(QStringLiteral("b_fornecedor"));
    b_fornecedor->SetCaption(QStringLiteral("..."));
    b_fornecedor->SetBounds(182, 12, 24, 24);
    DBText1 = new TDBText(corpo);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->SetDataField(QStringLiteral("RAZAO_SOCIAL"));
    DBText1->SetBounds(210, 16, 300, 18);
    rotulo(QStringLiteral("Nota Entrada"), 8, 42);
    DBEdit2 = new TDBEdit(corpo);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->SetDataField(QStringLiteral("NOTA_ENTRADA"));
    DBEdit2->SetBounds(100, 42, 80, 24);
    b_Nota = new TSpeedButton(corpo);
    b_Nota->setObjectName(QStringLiteral("b_Nota"));
    b_Nota->SetCaption(QStringLiteral("..."));
    b_Nota->SetBounds(182, 42, 24, 24);
    // Stays off until DBEdit1Exit sees a supplier code, because the invoice search filters by that
    // supplier.
    b_Nota->SetEnabled(false);

    OnShow = [this](QObject* s) { FormShow(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    // F3 in the supplier field does the same as the search button.
    DBEdit1->OnKeyDown = [this](QObject*, TKey& key, Qt::KeyboardModifiers) {
        if (key == VK_F3)
            b_fornecedor->Click();
    };
    b_fornecedor->OnClick = [this](QObject* s) { b_fornecedorClick(s); };
    b_Nota->OnClick = [this](QObject* s) { b_NotaClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
}

void TF_Nota_Entrada_Frete_Novo::FormShow(QObject* Sender)
{
    // Bound here and not in the constructor, since Fonte is still null while the form is being
    // built.
    DBEdit1->SetDataSource(Fonte);
    DBText1->SetDataSource(Fonte);
    DBEdit2->SetDataSource(Fonte);
    FirstTabField = DBEdit1;
    b_Nota->SetEnabled(false);
    TF_DetailGrid2::FormShow(Sender);
}

void TF_Nota_Entrada_Frete_Novo::DBEdit1Exit(QObject*)
{
    // Leaving the field outside an edit must not write to the row, so nothing is looked up then.
    if (!MainTable || !emEdicao(MainTable))
        return;
    TField* codigo = MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
    // Stays null when the code is empty, so the name of the supplier chosen before is wiped from
    // the row.
    Variant nome;
    if (!codigo->IsNull())
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.Fornecedor"), QStringLiteral("Razao_Social"),
                                      QStringLiteral("codigo_fornecedor"), nome, codigo->Value());
    MainTable->FieldByName(QStringLiteral("razao_social"))->SetValue(nome);
    b_Nota->SetEnabled(!DBEdit1->Text().trimmed().isEmpty());
}

void TF_Nota_Entrada_Frete_Novo::b_fornecedorClick(QObject*)
{
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    // The 2 matches the position of codigo_fornecedor in the select list, the value stored below.
    const Variant r = pesquisaGlobal2(QStringLiteral("SELECT razao_social \"Razão Social\", codigo_fornecedor \"Código\", cgc \"CGC\", nome_fantasia \"Fantasia\" FROM KORVEL_MAT.Fornecedor"),
                                      2, 1, 1);
    if (r.IsNull())
        return;
    MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(r);
    // Setting the field from code does not make the edit lose focus, so the exit handler is called
    // by hand to fetch the name and enable b_Nota.
    DBEdit1Exit(b_fornecedor);
}

void TF_Nota_Entrada_Frete_Novo::b_NotaClick(QObject*)
{
    if (DBEdit2->CanFocus())
        DBEdit2->SetFocus();
    // Brings back the invoice number only; the internal key is worked out on saving, by
    // ObtemSequencialNota.
    const Variant r = pesquisaGlobal2(
        QStringLiteral("SELECT  nota_entrada \"Nota Entrada\", serie \"Série\", especie \"Espécie\", data_entrada \"Data Entrada\"   FROM KORVEL_MAT.nota_entrada ne  WHERE ne.codigo_fornecedor = :codigo_fornecedor   AND ne.codigo_empresa = :codigo_empresa ORDER BY data_emissao DESC"),
        1, 1, 2,
        {{QStringLiteral("codigo_fornecedor"), MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()},
         {QStringLiteral("codigo_empresa"), Empresa}});
    if (!r.IsNull())
        MainTable->FieldByName(QStringLiteral("NOTA_ENTRADA"))->SetValue(r);
}

void TF_Nota_Entrada_Frete_Novo::ObtemSequencialNota()
{
    // A number that is no integer is refused by the conversion; the dialog stays open.
    const QString texto = MainTable->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString().trimmed();
    // Empty text fails the conversion as well, so saving without a number ends in this exception.
    bool ok = false;
    const qint64 numero = texto.toLongLong(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'") + texto + QStringLiteral("' is not a valid integer value"));
    const Variant fornecedor = MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
    auto q = abre({QStringLiteral("SELECT sequencial_nota_entrada FROM KORVEL_MAT.Nota_Entrada WHERE nota_entrada = :nota AND codigo_fornecedor = :fornecedor AND codigo_empresa = :empresa")},
                  {{QStringLiteral("nota"), Variant(numero)}, {QStringLiteral("fornecedor"), fornecedor}, {QStringLiteral("empresa"), Empresa}});
    // The rows are counted by walking the result, which leaves it at the end; hence the second
    // First before the key is read.
    int linhas = 0;
    for (q->First(); !q->Eof(); q->Next())
        ++linhas;
    // With no match the row keeps the key it had.
    if (linhas == 0)
        return;
    TField* chave = MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    if (linhas == 1) {
        q->First();
        chave->SetValue(q->Fields(0)->Value());
        return;
    }
    MessageBox(QStringLiteral("Existe  mais de uma Nota de Entrada com o Número ") + texto
                   + QStringLiteral(" cadastrada para este Fornecedor\nPor favor clique em OK e selecione a Nota desejada"),
               QStringLiteral("Atenção"), MB_OK | MB_ICONWARNING);
    // Number and supplier can repeat across series, so the user picks among the matches; the 6 is
    // the position of sequencial_nota_entrada, and a cancelled search leaves the key as it was.
    const Variant r = pesquisaGlobal2(
        QStringLiteral("SELECT  nota_entrada \"Nota Entrada\"       , serie \"Série\"       , especie \"Espécie\"       , data_entrada \"Data Entrada\"       , data_emissao \"Data Emissão\"       , sequencial_nota_entrada \"Sequencial\"   FROM KORVEL_MAT.nota_entrada ne  WHERE ne.codigo_fornecedor = :codigo_fornecedor   AND ne.codigo_empresa = :codigo_empresa   AND ne.nota_entrada = :nota_entrada ORDER BY data_emissao DESC "),
        6, 1, 2,
        {{QStringLiteral("codigo_fornecedor"), fornecedor}, {QStringLiteral("codigo_empresa"), Empresa}, {QStringLiteral("nota_entrada"), Variant(numero)}});
    if (!r.IsNull())
        chave->SetValue(r);
}

void TF_Nota_Entrada_Frete_Novo::B_GravaClick(QObject* Sender)
{
    // Must run before the base save: the key has to be in the row by then, and an exception here
    // stops the save.
    ObtemSequencialNota();
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Nota_Entrada_Frete_Novo::B_NovoClick(QObject* Sender)
{
    // The base handler may move on to another row, so the key of the current one is settled first.
    ObtemSequencialNota();
    TF_DetailGrid2::B_NovoClick(Sender);
}

} // namespace korvel::invoices
