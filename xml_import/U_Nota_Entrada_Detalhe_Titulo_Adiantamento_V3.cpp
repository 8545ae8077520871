/*
 * Shows the advance titles of the open import form and copies the marked ones into its table of
 * due dates. The form holds no data of its own: the query, its data source and the target table
 * belong to the import form, reached through a global pointer. Showing the form adjusts the
 * columns to the query's rows. The button then works in two passes over the marked rows, first
 * checking the sum against rVALOR_TOTAL and then appending, and finally reruns the query.
 */
#include "xml_import/U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/textos_de_para.h"

#include "framework/bases/C_EntryGrid2.h"
#include "framework/core/U_Rotinas_BD.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

#include <QSet>

namespace korvel::xml_import {

using namespace korvel::ui;

// Points to the latest instance built; set at the end of the constructor and cleared by the
// destructor.
TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3* F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3 = nullptr;

namespace {

// One grid column: the field name is plain ASCII, while the heading holds accents and is therefore
// decoded as UTF-8.
struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
};

// Handlers go through this check so that a closed import form gives a readable message instead of
// a null dereference.
TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* mapeamento()
{
    if (!F_Nota_Entrada_DE_PARA_Produtos_V3_Novo)
        throw Exception(QStringLiteral("A tela de importação do XML não está aberta."));
    return F_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
}

} // namespace

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(QWidget* owner)
    : TF_Single_Form(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3"));
    SetCaption(txt::TituloAdiantamento);
    SetClientSize(1260, 420);
    SetPosition(poScreenCenter);

    btnAdicionaVencimento = framework::AddToolbarButton(ToolBar1, QStringLiteral("btnAdicionaVencimento"),
                                                        QStringLiteral("Adiciona no Vencimento"),
                                                        QStringLiteral("Adiciona no Vencimento"), framework::ToolbarGlyph::Ok);
    btnAdicionaVencimento->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnAdicionaVencimento->SetWidth(170);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetMultiSelect(true);
    static const Coluna colunas[] = {
        {"CODIGO_EMPRESA", "Empresa", 56},          {"DATA_EMISSAO", "Data Emissão", 84},
        {"NUMERO_TITULO", "Número Título", 96},     {"OC", "Ordem Compra", 90},
        {"DESCRICAO_ORIGEM", "Origem", 90},         {"DATA_VENCIMENTO", "Vencimento", 84},
        {"VALOR", "Valor Título", 90},              {"VALOR_ABERTO", "Valor Aberto", 90},
        {"RESSARCIMENTO_ABERTO", "Ressarcimento em Aberto", 150}, {"DATA_BAIXA", "Data Liquidação", 96},
        {"CODIGO_FORNECEDOR", "Fornecedor", 70},    {"RAZAO_SOCIAL_FORNECEDOR", "Razão Social", 230},
    };
    for (const Coluna& c : colunas)
        DBGrid1->AddColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
    // Tested directly instead of through mapeamento(), so the form can still be built, with an
    // unbound grid, when no import form exists.
    if (F_Nota_Entrada_DE_PARA_Produtos_V3_Novo)
        DBGrid1->SetDataSource(F_Nota_Entrada_DE_PARA_Produtos_V3_Novo->DS_Titulo_Adiantamento);
    AlignControls();

    DBGrid1->OnTitleClick = [this](TColumn* c) { DBGrid1TitleClick(c); };
    btnAdicionaVencimento->OnClick = [this](QObject* s) { btnAdicionaVencimentoClick(s); };
    // The handler already installed is copied before being replaced and runs first; without the
    // copy the base class's show logic would be lost.
    auto exibicaoBase = OnShow;
    OnShow = [this, exibicaoBase](QObject* s) {
        exibicaoBase(s);
        FormShow(s);
    };
    F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3 = this;
}

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::~TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3()
{
    // Only the instance the pointer names may clear it, so destroying an older form leaves a newer
    // one reachable.
    if (F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3 == this)
        F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3 = nullptr;
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::FormShow(QObject*)
{
    TQuery* q = mapeamento()->Q_Titulo_Adiantamento;
    bool comOrdem = false;
    // A single row with a non-blank OC is enough to keep the order column; with none, or with an
    // empty query, it is hidden. The scan moves the cursor, hence the return to the first row at
    // the end.
    for (q->First(); !q->Eof(); q->Next())
        if (!q->FieldByName(QStringLiteral("OC"))->AsString().trimmed().isEmpty())
            comOrdem = true;
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
        if (DBGrid1->Columns(i)->FieldName() == QLatin1String("OC"))
            DBGrid1->Columns(i)->SetVisible(comOrdem);
    q->First();
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::DBGrid1TitleClick(TColumn* Column)
{
    TDBGrid* grade = DBGrid1;
    framework::OrdenaGridPorColuna(grade, Column);
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::btnAdicionaVencimentoClick(QObject*)
{
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* f = mapeamento();
    TQuery* q = f->Q_Titulo_Adiantamento;
    TRxMemoryData* titulos = f->RxMTitulos;
    const int marcadas = DBGrid1->SelectedRowsCount();
    if (marcadas == 0) {
        MessageDlg(txt::SelecioneTitulos, mtError, {mbOK});
        if (DBGrid1->CanFocus())
            DBGrid1->SetFocus();
        // Abort raises a silent exception, so nothing below it runs.
        Abort();
    }
    // Keys of the titles already among the due dates. Rows the clerk inserted by hand leave
    // SequencialTitulo null and are passed over.
    QSet<qint64> jaNosVencimentos;
    for (titulos->First(); !titulos->Eof(); titulos->Next())
        if (!titulos->FieldByName(QStringLiteral("SequencialTitulo"))->IsNull())
            jaNosVencimentos.insert(titulos->FieldByName(QStringLiteral("SequencialTitulo"))->AsInteger());
    // Caps one advance at the invoice total: with a total of 1000, an open value of 1500 gives
    // 1000 and one of 400 gives 400. It reads the query's current row, so GotoSelectedRow must
    // come first. Both passes use it, so the amount appended is the amount checked.
    auto valorAdicionado = [this, q] {
        const double aberto = q->FieldByName(QStringLiteral("VALOR_ABERTO"))->AsFloat();
        return aberto > rVALOR_TOTAL ? rVALOR_TOTAL : aberto;
    };
    // The advances already among the due dates count with the ones marked now: together they
    // may not exceed the invoice, however many additions the clerk makes.
    invoices::Valor soma = invoices::Valor::De(f->RetornaTotalAdiantamentos());
    for (int i = 0; i < marcadas; ++i) {
        DBGrid1->GotoSelectedRow(i);
        // A title already in the table is skipped because the starting sum includes it.
        if (!jaNosVencimentos.contains(q->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->AsInteger()))
            soma += invoices::Valor::De(valorAdicionado());
    }
    // With a total of 1000 and 300 already added, marking 400 and 500 gives 1200 and is refused;
    // reaching exactly 1000 passes. A zero total is refused with its own message.
    if (rVALOR_TOTAL == 0 || soma > invoices::Valor::De(rVALOR_TOTAL)) {
        MessageDlg(rVALOR_TOTAL == 0 ? txt::TotalZero : txt::SomaSuperior, mtWarning, {mbOK});
        if (DBGrid1->CanFocus())
            DBGrid1->SetFocus();
        Abort();
    }
    // The key list keeps every title added in this import, so none comes back to the list.
    for (int i = 0; i < marcadas; ++i) {
        DBGrid1->GotoSelectedRow(i);
        auto campo = [q](const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); };
        const qint64 chave = campo("SEQUENCIAL_TITULO_PAGAR")->AsInteger();
        if (jaNosVencimentos.contains(chave))
            continue;
        // A title without a settlement date ends the run before its row is appended, and the query
        // is reopened so the grid shows current data.
        if (campo("DATA_BAIXA")->IsNull()) {
            const QString numero = campo("NUMERO_TITULO")->AsString();
            MessageDlg(txt::NaoLiquidado1 + numero + txt::NaoLiquidado2, mtError, {mbOK});
            q->Close();
            q->Open();
            Abort();
        }
        titulos->Append();
        titulos->FieldByName(QStringLiteral("Valor"))->SetAsFloat(valorAdicionado());
        // Only the first seven characters are kept: "12345678" becomes "1234567".
        titulos->FieldByName(QStringLiteral("NumeroDuplicata"))->SetAsString(campo("NUMERO_TITULO")->AsString().left(7));
        titulos->FieldByName(QStringLiteral("DataVencimento"))->SetValue(campo("DATA_VENCIMENTO")->Value());
        titulos->FieldByName(QStringLiteral("Fornecedor"))->SetValue(campo("CODIGO_FORNECEDOR")->Value());
        // Written after Fornecedor, whose change handler also fills this field, so the name from
        // the query is the one that stays.
        titulos->FieldByName(QStringLiteral("RazaoSocial"))->SetAsString(campo("RAZAO_SOCIAL_FORNECEDOR")->AsString());
        titulos->FieldByName(QStringLiteral("Sequencial"))->SetAsInteger(chave);
        // This copy of the key is what the duplicate scan reads on the next click.
        titulos->FieldByName(QStringLiteral("SequencialTitulo"))->SetAsFloat(double(chave));
        titulos->FieldByName(QStringLiteral("Aprovado"))->SetValue(campo("SITUACAO_APROVACAO")->Value());
        // Replaces the 0 set on a new record, which locks the row in the import grid and turns it
        // blue.
        titulos->FieldByName(QStringLiteral("Adiantamento"))->SetAsInteger(1);
        titulos->Post();
        // Recording the key at once keeps a repeated key among the marked rows from being appended
        // twice.
        jaNosVencimentos.insert(chave);
        U_Rotinas_BD::InsereClausulaIn(1, Variant(chave));
    }
    // Rerun once after the loop, because the loop is still walking the marked rows of this query.
    q->Close();
    q->Open();
}

} // namespace korvel::xml_import
