// The document grids of the manager's views and the bars of buttons above them, and the marks the
// views' selection buttons write on a grid's rows.
#include "edoc/U_eDoc_Grade.h"

#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"

namespace korvel::edoc {

using namespace korvel::ui;

TSpeedButton* botaoAcao(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int largura)
{
    auto* b = new TSpeedButton(pai);
    b->setObjectName(nome);
    b->SetCaption(texto);
    b->SetBounds(x, y, largura, 26);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The print group starts after the operations group's last button, whose width this form's
// captions set; a fixed column would put it over "Inutiliza".
void posicionaImpressao(TLabel* rotulo, TSpeedButton* imprime)
{
    rotulo->SetLeft(342);
    imprime->SetLeft(342);
}

TPanel* barraBotoes(QWidget* pai, const QString& nome)
{
    auto* barra = new TPanel(pai);
    barra->setObjectName(nome);
    barra->SetCaption(QString());
    barra->SetAlign(alTop);
    barra->SetHeight(32);
    return barra;
}

TcxGridDBTableView* montaGrade(QWidget* pai, QObject* dono, const QString& nome, TDataSource* fonte,
                               const std::vector<ColunaGrade>& colunas, TcxGrid*& grade)
{
    return montaGradeNomeada(pai, dono, nome, nome + QStringLiteral("DBTableView"), nome, fonte, colunas, grade);
}

// The views' grids: a tick column that posts at once, then the document's columns, read only.
TcxGridDBTableView* montaGradeNomeada(QWidget* pai, QObject* dono, const QString& nome, const QString& nomeVisao,
                                      const QString& prefixoColunas, TDataSource* fonte, const std::vector<ColunaGrade>& colunas,
                                      TcxGrid*& grade)
{
    grade = new TcxGrid(pai);
    grade->setObjectName(nome);
    grade->SetAlign(alClient);
    auto* v = new TcxGridDBTableView(dono, nomeVisao);
    v->SetEditing(true);
    v->SetImmediatePost(true);
    v->DataController()->SetDataSource(fonte);
    for (const ColunaGrade& c : colunas) {
        TcxGridColumn* col = v->CreateColumn(prefixoColunas + QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetWidth(c.largura);
        const bool marca = QLatin1String(c.campo) == QLatin1String("SEL");
        col->SetEditing(marca);
        if (marca) {
            col->SetKind(ckCheckBox);
            col->SetCheckValues(Variant(1), Variant(0));
            col->SetImmediatePost(true);
        }
    }
    grade->SetView(v);
    return v;
}

QList<int> registrosVisiveis(TcxGridDBTableView* v)
{
    v->ViewData()->Expand(true);
    QList<int> registros;
    for (int i = 0; i < v->ViewData()->RowCount(); ++i) {
        const TcxGridRow r = v->ViewData()->Rows(i);
        if (r.IsData())
            registros << r.RecordIndex();
    }
    return registros;
}

void marcaRegistros(TQuery* q, TcxGridDBTableView* v, const QString& campo, const QList<int>& registros,
                    const std::function<int(int)>& marca)
{
    TcxGridColumn* coluna = v->GetColumnByFieldName(campo);
    if (!coluna)
        return;
    // The keys are read first: a posted mark may reorder the grid's records.
    QList<Variant> chaves;
    for (int r : registros)
        chaves << v->DataController()->Values(r, coluna->Index());
    for (const Variant& chave : chaves) {
        if (!q->Locate(campo, chave))
            continue;
        q->Edit();
        q->FieldByName(QStringLiteral("SEL"))->SetAsInteger(marca(int(q->FieldByName(QStringLiteral("SEL"))->AsInteger())));
        q->Post();
    }
}

ControlesSuspensos::ControlesSuspensos(TQuery* q) : q_(q) { q_->DisableControls(); }

ControlesSuspensos::~ControlesSuspensos() { q_->EnableControls(); }

} // namespace korvel::edoc
