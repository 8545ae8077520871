#include "framework/bases/C_FiltroGlobal2.h"

#include "framework/bases/data_controls.h"
#include "framework/bases/literais_sql.h"
#include "framework/bases/sql_markers.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QSignalBlocker>
#include <QRegularExpression>

namespace korvel::framework {

using namespace korvel::ui;

TUpdateSQL* CriaConsultaCriterios(TQuery* q)
{
    q->SetDatabaseName(QStringLiteral("Data_base"));
    q->SetCachedUpdates(true);
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("select  rpad(' ',2) conector, rpad(' ',30) campo, rpad(' ',15) operador, rpad(' ',40) valor1, rpad(' ',40) valor2 from dual where 1 = 0"));
    auto* upd = new TUpdateSQL(q->parent());
    upd->setObjectName(QStringLiteral("Upd_Criterio"));
    upd->ModifySQL().Add(QStringLiteral("/* inserido para permitir alterar */"));
    upd->InsertSQL().Add(QStringLiteral("/* inserido para permitir inserir */"));
    upd->DeleteSQL().Add(QStringLiteral("/* inserido para permitir excluir */"));
    q->SetUpdateObject(upd);
    return upd;
}

bool LiteralCriterio(TField* campo, const QString& valor, QString& literal)
{
    if (dynamic_cast<TStringField*>(campo)) {
        literal = LiteralTexto(valor);
        return true;
    }
    if (dynamic_cast<TDateTimeField*>(campo)) {
        if (!LiteralData(valor, literal)) {
            MessageDlg(QStringLiteral("Data Inválida!") + QLatin1Char('\n') + QStringLiteral("Formato válido : DD/MM/AAAA"), mtError, {mbOK});
            return false;
        }
        return true;
    }
    static const QRegularExpression numero(QStringLiteral("^-?\\d+([.,]\\d+)?$"));
    const QString v = valor.trimmed();
    if (!numero.match(v).hasMatch())
        throw Exception(QStringLiteral("Valor inválido para o campo %1: %2").arg(campo ? campo->FieldName() : QString(), valor));
    literal = QString(v).replace(QLatin1Char(','), QLatin1Char('.'));
    return true;
}

namespace {

const QStringList operadores = {QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"), QStringLiteral("DIFERENTE"),
                                QStringLiteral("ENTRE"), QStringLiteral("FINALIZADO"), QStringLiteral("IGUAL"),
                                QStringLiteral("INICIADO"), QStringLiteral("MAIOR"), QStringLiteral("MAIOR IGUAL"),
                                QStringLiteral("MENOR"), QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO")};

TLabel* rotulo(QWidget* parent, const QString& name, const QString& caption, int x, int y)
{
    auto* l = new TLabel(parent);
    l->setObjectName(name);
    l->SetCaption(caption);
    l->SetBounds(x, y, 160, 18);
    return l;
}

// Thrown inside the run when a value cannot be written for its field: the trial fails.
struct CriterioInvalido {};

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    SetCaption(QStringLiteral("Filtro"));
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientSize(600, 340);
    InstallToolbarStrip(this, 67, 25, false);
    B_OK = AddToolbarButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), ToolbarGlyph::Ok);
    B_Cancela = AddToolbarButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(), ToolbarGlyph::Cancel);

    Label5 = rotulo(this, QStringLiteral("Label5"), QStringLiteral("Critério de Seleção"), 8, 44);
    Label1 = rotulo(this, QStringLiteral("Label1"), QStringLiteral("Campo"), 74, 64);
    Label2 = rotulo(this, QStringLiteral("Label2"), QStringLiteral("Operador"), 250, 64);
    Label3 = rotulo(this, QStringLiteral("Label3"), QStringLiteral("Valor"), 372, 64);

    Q_Criterio = new TQuery(this);
    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    Upd_Criterio = CriaConsultaCriterios(Q_Criterio);
    Q_Criterio->AfterInsert = [this](TDataSet* d) { Q_CriterioAfterInsert(d); };
    DS_Criterio = new TDataSource(this);
    DS_Criterio->setObjectName(QStringLiteral("DS_Criterio"));
    DS_Criterio->SetDataSet(Q_Criterio);
    QryTeste = new TQuery(this);
    QryTeste->setObjectName(QStringLiteral("QryTeste"));
    QryTeste->SetDatabaseName(QStringLiteral("Data_Base"));

    DBCtrlGrid1 = new TDBCtrlGrid(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->SetBounds(8, 82, 584, 8 * 28);
    DBCtrlGrid1->SetRowCount(8);
    DBCtrlGrid1->SetDataSource(DS_Criterio);
    QWidget* p = DBCtrlGrid1->Panel();
    auto combo = [&](const QString& name, const QString& field, int x, int w) {
        auto* c = new TDBComboBox(p);
        c->setObjectName(name);
        c->SetBounds(x, 2, w, 23);
        c->SetDataSource(DS_Criterio);
        c->SetDataField(field);
        return c;
    };
    auto edit = [&](const QString& name, const QString& field, int x, int w) {
        auto* e = new TDBEdit(p);
        e->setObjectName(name);
        e->SetBounds(x, 2, w, 23);
        e->SetDataSource(DS_Criterio);
        e->SetDataField(field);
        return e;
    };
    DBComboBox3 = combo(QStringLiteral("DBComboBox3"), QStringLiteral("CONECTOR"), 4, 58);
    {
        QSignalBlocker bloqueio(DBComboBox3);
        DBComboBox3->SetItems({QStringLiteral("E"), QStringLiteral("OU")});
    }
    DBComboBox1 = combo(QStringLiteral("DBComboBox1"), QStringLiteral("CAMPO"), 66, 174);
    DBComboBox1->SetStyle(csDropDownList);
    DBComboBox2 = combo(QStringLiteral("DBComboBox2"), QStringLiteral("OPERADOR"), 244, 120);
    {
        QSignalBlocker bloqueio(DBComboBox2);
        DBComboBox2->SetItems(operadores);
    }
    DBEdit1 = edit(QStringLiteral("DBEdit1"), QStringLiteral("VALOR1"), 368, 104);
    DBEdit2 = edit(QStringLiteral("DBEdit2"), QStringLiteral("VALOR2"), 476, 100);

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetBounds(8, 82 + 8 * 28 + 6, 50, 25);
    DBNavigator1->SetConfirmDelete(false);
    DBNavigator1->SetDataSource(DS_Criterio);

    B_OK->OnClick = [this](QObject* s) { B_OK1Click(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_Cancela1Click(s); };
    DBComboBox2->OnChange = [this](QObject* s) { DBComboBox2Change(s); };
    DBEdit1->OnClick = [this](QObject* s) { DBEdit1Click(s); };
    DBEdit2->OnClick = [this](QObject* s) { DBEdit2Click(s); };
    DBEdit2->OnDblClick = [this](QObject* s) { DBEdit2Click(s); };
    DBEdit2->OnEnter = [this](QObject* s) { DBEdit2Click(s); };
    AlignControls();
}

QString TF_FiltroGlobal2::operador() const
{
    if (!DBComboBox2->Text().isEmpty())
        return DBComboBox2->Text().trimmed();
    TField* f = Q_Criterio->Active() ? Q_Criterio->FindField(QStringLiteral("OPERADOR")) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("CONECTOR"))->SetAsString(QStringLiteral("E"));
    DataSet->FieldByName(QStringLiteral("OPERADOR"))->SetAsString(QStringLiteral("IGUAL"));
    if (DBComboBox1->Text().isEmpty())
        DataSet->FieldByName(QStringLiteral("CAMPO"))->SetAsString(CampoDefault);
}

void TF_FiltroGlobal2::DBComboBox2Change(QObject*)
{
    if (!Q_Criterio->Active() || Q_Criterio->IsEmpty())
        return;
    const QString op = DBComboBox2->Text().trimmed();
    if (Q_Criterio->State() != dsEdit && Q_Criterio->State() != dsInsert)
        Q_Criterio->Edit();
    if (op == QLatin1String("NULO")) {
        Q_Criterio->FieldByName(QStringLiteral("VALOR1"))->Clear();
        Q_Criterio->FieldByName(QStringLiteral("VALOR2"))->Clear();
    } else if (op != QLatin1String("ENTRE")) {
        Q_Criterio->FieldByName(QStringLiteral("VALOR2"))->Clear();
    }
}

void TF_FiltroGlobal2::DBEdit1Click(QObject*)
{
    const bool nulo = operador() == QLatin1String("NULO");
    DBEdit1->SetReadOnly(nulo);
    DBEdit1->setCursor(nulo ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

void TF_FiltroGlobal2::DBEdit2Click(QObject*)
{
    const bool entre = operador() == QLatin1String("ENTRE");
    DBEdit2->SetReadOnly(!entre);
    DBEdit2->setCursor(entre ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

void TF_FiltroGlobal2::B_OK1Click(QObject*)
{
    // A value still in its edit reaches its row first.
    SetActiveControl(nullptr);
    SetModalResult(mrOk);
}

void TF_FiltroGlobal2::B_Cancela1Click(QObject*) { SetModalResult(mrCancel); }

void TF_FiltroGlobal2::daParametros(TQuery* q) const
{
    for (int i = 0; i < q->ParamCount() && i < int(ParametersValues.size()); ++i)
        q->Params().Items(i)->SetValue(ParametersValues[size_t(i)]);
}

void TF_FiltroGlobal2::Filtro(TQuery*& MTable)
{
    {
        // Filling the list is no choice of the user: it must not put the rows into edit.
        QSignalBlocker bloqueio(DBComboBox1);
        DBComboBox1->SetItems(MTable->FieldNames());
        DBComboBox1->setCurrentIndex(-1);
    }
    DBComboBox1->Reset();
    CampoDefault = MTable->FieldCount() > 0 ? MTable->Fields(0)->FieldName() : QString();
    ParametersValues.clear();
    for (int i = 0; i < MTable->ParamCount(); ++i)
        ParametersValues.push_back(MTable->Params().Items(i)->Value());
    TStrings linhas = MTable->SQL();
    if (!Q_Criterio->Active())
        Q_Criterio->Open();
    Q_Criterio->First();
    OK = false;
    if (ShowModal() != mrOk)
        return;
    if (Q_Criterio->State() == dsEdit || Q_Criterio->State() == dsInsert)
        Q_Criterio->Post();

    // The old sort tail is kept; the old criteria go.
    TStrings cauda;
    const int o = UltimaLinhaMarcador(linhas, MarcaOrderBy);
    if (o >= 0)
        while (linhas.Count() > o) {
            cauda.Insert(0, linhas[linhas.Count() - 1]);
            linhas.Delete(linhas.Count() - 1);
        }
    const int w = UltimaLinhaMarcador(linhas, MarcaWhere);
    if (w >= 0)
        while (linhas.Count() > w)
            linhas.Delete(linhas.Count() - 1);

    bool passou = false;
    try {
        int n = 0;
        Q_Criterio->First();
        while (!Q_Criterio->Eof()) {
            if (n == 0) {
                linhas.Add(MarcaWhere);
                linhas.Add(QStringLiteral("WHERE "));
            }
            const QString conector = Q_Criterio->FieldByName(QStringLiteral("CONECTOR"))->AsString().trimmed();
            QString campo = Q_Criterio->FieldByName(QStringLiteral("CAMPO"))->AsString().trimmed();
            const QString op = Q_Criterio->FieldByName(QStringLiteral("OPERADOR"))->AsString().trimmed();
            const QString v1 = Q_Criterio->FieldByName(QStringLiteral("VALOR1"))->AsString().trimmed();
            const QString v2 = Q_Criterio->FieldByName(QStringLiteral("VALOR2"))->AsString().trimmed();
            TField* f = MTable->FindField(campo);
            // Only the list's own fields; the name goes in double quotes with inner ones doubled.
            if (!f)
                throw CriterioInvalido();
            auto lit = [&](const QString& v) {
                QString out;
                if (!LiteralCriterio(f, v, out))
                    Abort();
                return out;
            };
            QString sqlOp, valor;
            if (op == QLatin1String("IGUAL")) sqlOp = QStringLiteral("="), valor = lit(v1);
            else if (op == QLatin1String("DIFERENTE")) sqlOp = QStringLiteral("<>"), valor = lit(v1);
            else if (op == QLatin1String("MAIOR")) sqlOp = QStringLiteral(">"), valor = lit(v1);
            else if (op == QLatin1String("MAIOR IGUAL")) sqlOp = QStringLiteral(">="), valor = lit(v1);
            else if (op == QLatin1String("MENOR")) sqlOp = QStringLiteral("<"), valor = lit(v1);
            else if (op == QLatin1String("MENOR IGUAL")) sqlOp = QStringLiteral("<="), valor = lit(v1);
            else if (op == QLatin1String("INICIADO")) sqlOp = QStringLiteral("LIKE"), valor = lit(v1 + QLatin1Char('%'));
            else if (op == QLatin1String("FINALIZADO")) sqlOp = QStringLiteral("LIKE"), valor = lit(QLatin1Char('%') + v1);
            else if (op == QLatin1String("CONTENDO")) sqlOp = QStringLiteral("LIKE"), valor = lit(QLatin1Char('%') + v1 + QLatin1Char('%'));
            else if (op == QLatin1String("ENTRE")) sqlOp = QStringLiteral("BETWEEN"), valor = lit(v1) + QStringLiteral(" AND ") + lit(v2);
            else if (op == QLatin1String("DENTRO")) {
                // Each item of the list is a literal of the field's kind.
                QStringList itens;
                for (const QString& item : v1.split(QLatin1Char(',')))
                    itens << lit(item.trimmed());
                sqlOp = QStringLiteral("IN");
                valor = QLatin1Char('(') + itens.join(QStringLiteral(", ")) + QLatin1Char(')');
            } else if (op == QLatin1String("NULO")) sqlOp = QStringLiteral("IS NULL");
            else
                throw CriterioInvalido();
            const QString sqlConector = n == 0 ? QString() : conector == QLatin1String("OU") ? QStringLiteral("OR") : QStringLiteral("AND");
            linhas.Add(sqlConector + QStringLiteral("  ") + CampoEntreAspas(campo) + QLatin1Char(' ') + sqlOp + QLatin1Char(' ') + valor);
            ++n;
            Q_Criterio->Next();
        }
        QryTeste->Close();
        QryTeste->SQL().Assign(linhas);
        QryTeste->SQL().Add(n > 0 ? QStringLiteral("AND 1 = 0") : QStringLiteral("WHERE 1 = 0"));
        daParametros(QryTeste);
        QryTeste->Open();
        QryTeste->Close();
        passou = true;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        passou = false;
    }
    if (!passou) {
        MessageDlg(QStringLiteral("Erro no Critério de Seleção!"), mtError, {mbOK});
        return;
    }
    MTable->Close();
    TStrings novo = linhas;
    for (int i = 0; i < cauda.Count(); ++i)
        novo.Add(cauda[i]);
    MTable->SQL().Assign(novo);
    daParametros(MTable);
    MTable->Open();
    OK = true;
}

} // namespace korvel::framework
