#include "framework/bases/U_PesquisaGlobal5Report.h"

#include "framework/forms/cursor_espera.h"
#include "platform/core/exceptions.h"
#include "platform/core/tstrings.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <QHeaderView>
#include <QTableView>

namespace korvel::framework {

using namespace korvel::ui;

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {
// The focused row's colours: white on dark blue.
constexpr QColor azulEscuro = QColor(0x0A, 0x24, 0x6A);

TField* campoResultado(TQuery* q, int index)
{
    if (index < 0 || index >= q->FieldCount())
        throw Exception(QStringLiteral("Coluna de resultado inexistente: %1").arg(index + 1));
    return q->Fields(index);
}
} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner)
    : TF_PesquisaBase(owner, QStringLiteral("F_PesquisaGlobal5Report"), QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), OperadoresPesquisa5())
{
    B_Localiza = B_Busca;
    B_Localiza->SetEnabled(false);
    DBGrid1->SetVisible(false);
    // Room for the situation boxes beside the case options.
    SetClientSize(700, 440);

    pnlMultiplasSelecao = new TPanel(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->SetCaption(QString());
    pnlMultiplasSelecao->SetBevelOuter(bvNone);
    pnlMultiplasSelecao->SetHeight(32);
    pnlMultiplasSelecao->SetAlign(alBottom);
    auto botao = [this](const QString& name, const QString& caption, int x) {
        auto* b = new TButton(pnlMultiplasSelecao);
        b->setObjectName(name);
        b->SetCaption(caption);
        b->SetBounds(x, 4, 120, 24);
        return b;
    };
    btnSelecionarTodos = botao(QStringLiteral("btnSelecionarTodos"), QStringLiteral("Selecionar Todos"), 8);
    btnDesmarcarTodos = botao(QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"), 134);
    btnInverterSelecao = botao(QStringLiteral("btnInverterSelecao"), QStringLiteral("Inverter Seleção"), 260);

    pnlAtivos = new TPanel(Panel_Pesquisa);
    pnlAtivos->setObjectName(QStringLiteral("pnlAtivos"));
    pnlAtivos->SetCaption(QString());
    pnlAtivos->SetBevelOuter(bvNone);
    pnlAtivos->SetBounds(612, 2, 84, 52);
    chkAtivos = new TCheckBox(pnlAtivos);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->SetCaption(QStringLiteral("Ativos"));
    chkAtivos->SetBounds(2, 6, 76, 18);
    chkInativos = new TCheckBox(pnlAtivos);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    chkInativos->SetCaption(QStringLiteral("Inativos"));
    chkInativos->SetBounds(2, 28, 76, 18);

    cxGrid1 = new TcxGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->SetAlign(alClient);
    cxGrid1->SetPopupMenu(PopupMenu1);
    cxGrid1DBTableView1 = new TcxGridDBTableView(this, QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->SetEditing(false);
    for (int i = 0; i < 10; ++i) {
        Colunas[i] = cxGrid1DBTableView1->CreateColumn(i == 0 ? QStringLiteral("cxGrid1DBTableView1SEL")
                                                               : QStringLiteral("cxGrid1DBTableView1Column%1").arg(i));
        Colunas[i]->SetEditing(false);
    }
    Colunas[0]->SetKind(ckCheckBox);
    Colunas[0]->SetCaption(QString());
    Colunas[0]->SetWidth(24);
    cxGrid1DBTableView1Ativo = cxGrid1DBTableView1->CreateColumn(QStringLiteral("cxGrid1DBTableView1Ativo"));
    cxGrid1DBTableView1Ativo->SetVisible(false);
    cxGrid1DBTableView1->DataController()->SetDataSource(DataSource1);
    cxGrid1->SetView(cxGrid1DBTableView1);

    // Marking rows changes only the loaded rows: the update object has no statements.
    UpdateSQL1 = new TUpdateSQL(this);
    UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
    Query->SetCachedUpdates(true);
    Query->SetUpdateObject(UpdateSQL1);

    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    E_Pesquisa->OnChange = [this](QObject*) { B_Localiza->SetEnabled(!E_Pesquisa->Text().isEmpty()); };
    E_Pesquisa->OnKeyDown = [this](QObject*, TKey& Key, Qt::KeyboardModifiers) {
        if (Key == VK_RETURN && B_Localiza->Enabled()) {
            Key = VK_NONE;
            B_Localiza->Click();
        }
    };
    Pesquisar2->OnClick = [this](QObject*) {
        B_Localiza->Click();
        if (cxGrid1->CanFocus())
            cxGrid1->SetFocus();
    };
    chkAtivos->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    chkInativos->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    btnSelecionarTodos->OnClick = [this](QObject* s) { SelecionarTodosClick(s); };
    btnDesmarcarTodos->OnClick = [this](QObject* s) { DesmarcarTodosClick(s); };
    btnInverterSelecao->OnClick = [this](QObject* s) { InverterSelecaoClick(s); };
    cxGrid1DBTableView1->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) {
        if (parametrosPesquisa.utilizaMultiplasSelecao && Query->Active() && !Query->IsEmpty()) {
            Query->Edit();
            Query->FieldByName(QStringLiteral("SEL"))->SetAsInteger(1);
            Query->Post();
        }
        B_OK->Click();
    };
    cxGrid1->OnKeyDown = [this](QObject*, TKey& Key, Qt::KeyboardModifiers) {
        if (Key == VK_RETURN) {
            Key = VK_NONE;
            B_OK->Click();
        }
    };
    cxGrid1DBTableView1->OnGetContentStyle = [this](TcxGridTableView*, int Record, TcxGridColumn*, TcxCellStyle& Style) {
        if (!Query->Active())
            return;
        if (Record == Query->CurrentRowIndex()) {
            Style.Color = azulEscuro;
            Style.TextColor = Qt::white;
            return;
        }
        Style.TextColor = Qt::black;
        if (pnlAtivos->Visible() && !campoAtivo_.isEmpty())
            if (TField* f = Query->FindField(campoAtivo_); f && Query->RowValue(Record, f).AsInteger() != 1)
                Style.TextColor = Qt::red;
    };
    OnShow = [this](QObject* s) { FormShow(s); };
    AlignControls();
    parametrosPesquisa.Reset();
}

void TF_PesquisaGlobal5Report::montaTexto(TStrings& sql) const
{
    sql.Clear();
    sql.Add(QStringLiteral("SELECT T.*  FROM ("));
    sql.Add(parametrosPesquisa.Sql);
    sql.Add(QStringLiteral(") T "));
    sql.Add(QStringLiteral("/* Clausula WHERE */"));
    sql.Add(QStringLiteral("/* Clausula ORDER BY */"));
}

std::unique_ptr<TStrings> TF_PesquisaGlobal5Report::Open()
{
    std::unique_ptr<TStrings> resultado;
    struct Fecha {
        TQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{Query};
    try {
        const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->SetVisible(multi);
        Colunas[0]->SetVisible(multi);
        campoAtivo_ = parametrosPesquisa.nomeCampoAtivo;
        if (campoAtivo_.isEmpty() && parametrosPesquisa.Sql.toUpper().contains(QStringLiteral("ATIVO")))
            campoAtivo_ = QStringLiteral("ATIVO");
        pnlAtivos->SetVisible(!campoAtivo_.isEmpty());
        cxGrid1DBTableView1Ativo->SetFieldName(campoAtivo_);

        Query->Close();
        TStrings sql;
        montaTexto(sql);
        Query->SQL().Assign(sql);
        Query->Open();

        // Query column i goes to grid position i (multi-select: SEL first) or i + 1.
        QStringList campos;
        int n = 0;
        for (int i = 0; i < Query->FieldCount(); ++i) {
            const QString nome = Query->Fields(i)->FieldName();
            if (nome.compare(campoAtivo_, Qt::CaseInsensitive) == 0 && !campoAtivo_.isEmpty())
                continue;
            const int pos = multi ? n : n + 1;
            if (pos > 9)
                throw Exception(QStringLiteral("A pesquisa tem mais colunas do que a grade mostra."));
            Colunas[pos]->SetFieldName(nome);
            Colunas[pos]->SetCaption(pos == 0 ? QString() : Query->Fields(i)->DisplayLabel());
            Colunas[pos]->SetVisible(pos > 0 || multi);
            if (nome.compare(QStringLiteral("SEL"), Qt::CaseInsensitive) != 0)
                campos << nome;
            ++n;
        }
        for (int pos = multi ? n : n + 1; pos <= 9; ++pos) {
            Colunas[pos]->SetFieldName(QString());
            Colunas[pos]->SetVisible(false);
        }
        cxGrid1->Refresh();
        cxGrid1->Table()->horizontalHeader()->setSectionResizeMode(n > 3 ? QHeaderView::ResizeToContents : QHeaderView::Stretch);

        mostraPainel(true);
        Pesquisar1->SetEnabled(true);
        CB_Campos->SetItems(campos);
        CB_Campos->SetItemIndex(int(parametrosPesquisa.DefaultField.AsInteger()) - 1);
        CB_Operador->SetItemIndex(int(parametrosPesquisa.DefaultOperator.AsInteger()) - 1);
        E_Pesquisa->SetText(QString());
        SetTag(1);

        const Variant resultField = parametrosPesquisa.ResultField;
        if (ShowModal() == mrOk && Query->Active()) {
            resultado = std::make_unique<TStrings>();
            if (!multi) {
                if (!Query->IsEmpty())
                    resultado->Add(campoResultado(Query, int(resultField.AsInteger()) - 1)->AsString());
            } else if (Query->RecordCount() == 1) {
                resultado->Add(campoResultado(Query, int(resultField.AsInteger()))->AsString());
            } else {
                Query->First();
                while (!Query->Eof()) {
                    if (Query->FieldByName(QStringLiteral("SEL"))->AsInteger() == 1)
                        resultado->Add(campoResultado(Query, int(resultField.AsInteger()))->AsString());
                    Query->Next();
                }
            }
        }
    } catch (const EAbort&) {
    } catch (const std::exception&) {
    }
    // Callers fill the parameters before every call.
    parametrosPesquisa.Reset();
    return resultado;
}

void TF_PesquisaGlobal5Report::FormShow(QObject*)
{
    E_Pesquisa->SetFocus();
    E_Pesquisa->SelectAll();
    chkAtivos->SetChecked(true);
    chkInativos->SetChecked(false);
    B_LocalizaClick(this);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*)
{
    CursorEspera cursor;
    if (pnlAtivos->Visible() && !chkAtivos->Checked() && !chkInativos->Checked()) {
        MessageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), mtInformation, {mbOK});
        return;
    }
    TStrings sql;
    montaTexto(sql);
    QString padrao;
    if (!condicaoPesquisa(sql, padrao))
        return;
    if (pnlAtivos->Visible()) {
        if (chkAtivos->Checked() && !chkInativos->Checked())
            sql.Add(QStringLiteral(" AND ") + campoAtivo_ + QStringLiteral(" = 1 "));
        else if (chkInativos->Checked() && !chkAtivos->Checked())
            sql.Add(QStringLiteral(" AND ") + campoAtivo_ + QStringLiteral(" = 0 "));
    }
    reabre(sql, padrao);
    if (Query->RecordCount() == 1)
        B_OK->Click();
    else if (Query->RecordCount() > 1)
        Query->First();
}

void TF_PesquisaGlobal5Report::marca(int modo)
{
    if (!Query->Active() || Query->IsEmpty())
        return;
    const TBookmark atual = Query->GetBookmark();
    Query->First();
    while (!Query->Eof()) {
        TField* sel = Query->FieldByName(QStringLiteral("SEL"));
        const int novo = modo == 2 ? (sel->AsInteger() == 1 ? 0 : 1) : modo;
        Query->Edit();
        sel->SetAsInteger(novo);
        Query->Post();
        Query->Next();
    }
    Query->GotoBookmark(atual);
}

void TF_PesquisaGlobal5Report::SelecionarTodosClick(QObject*) { marca(1); }
void TF_PesquisaGlobal5Report::DesmarcarTodosClick(QObject*) { marca(0); }
void TF_PesquisaGlobal5Report::InverterSelecaoClick(QObject*) { marca(2); }

} // namespace korvel::framework
