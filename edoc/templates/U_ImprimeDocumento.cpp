/*
 * Lets the user pick a document template by number, fill in its parameters and preview or print
 * it. A number entered in the field is looked up among the templates the user may see, and its
 * parameter rows become controls inside the group box. Each control's object name is the
 * parameter's name, which is how searches, descriptions and the run find its value again. A run
 * loads the template row into Q_Reports, which the engine shares, and the engine gets the values
 * through the AtribuiParametros callback. The lookup therefore has to come before the values, and
 * the values before the run; the calls without a screen go through the same controls in that
 * order.
 */
#include "edoc/templates/U_ImprimeDocumento.h"

#include "edoc/templates/U_MotorModeloDocumento.h"

#include "framework/bases/C_Consult_Form5.h"
#include "framework/bases/U_PesquisaGlobal5.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/report/layout.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

#include <QGuiApplication>
#include <QScreen>

namespace korvel::edoc {

using namespace korvel::ui;
using framework::F_PesquisaGlobal5;
using framework::pgWordSearch;

// Points to the form built last: the constructor overwrites it, and the destructor clears it only
// if it still points to the form being destroyed.
TF_ImprimeDocumento* F_ImprimeDocumento = nullptr;

namespace {
namespace imprimedocumento_local {

// Templates are offered only when their folder belongs to a group the user is a member of; the
// member's name is compared as it is, so a stored "%" is nobody's name.
const QString kTabelasVisiveis = QStringLiteral("KORVEL.MODELO_DOCUMENTO MODELO, KORVEL.GRUPO_DOCUMENTO_PASTA PASTA, KORVEL.GRUPO_DOCUMENTO_USUARIO GRUPO");
// Holds no leading WHERE or AND, since it is appended after either one. The table aliases must
// stay those of kTabelasVisiveis, because the two strings are always used together.
const QString kCondicaoVisivel = QStringLiteral("MODELO.ID_GRUPO_DOCUMENTO_PASTA = PASTA.ID_GRUPO_DOCUMENTO_PASTA AND PASTA.ID_GRUPO_DOCUMENTO = "
                                                "GRUPO.ID_GRUPO_DOCUMENTO AND GRUPO.USUARIO = TRIM(USER)");

using U_Rotinas_BD::NovaConsulta;

// Blank, non-numeric or out-of-range text counts as 0: " 12 " gives 12, while "12a" and "" give 0.
int paraInteiro(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Without a primary screen a height of 768 is assumed, so that MontaParametros still has a limit
// for the form's growth.
int alturaTela()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

} // namespace imprimedocumento_local
} // namespace

TF_ImprimeDocumento::TF_ImprimeDocumento(QWidget* owner) : TF_Print_Form5(owner)
{
    setObjectName(QStringLiteral("F_ImprimeDocumento"));
    SetCaption(QStringLiteral("Impressão de Documentos"));
    SetClientSize(480, 140);
    F_ImprimeDocumento = this;

    Label1 = new TLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("Documento"));
    Label1->SetBounds(8, 52, 70, 18);
    edtDocumento = new TEdit(this);
    edtDocumento->setObjectName(QStringLiteral("edtDocumento"));
    edtDocumento->SetBounds(80, 48, 56, 24);
    btnDocumento = new TSpeedButton(this);
    btnDocumento->setObjectName(QStringLiteral("btnDocumento"));
    btnDocumento->SetCaption(QStringLiteral("..."));
    btnDocumento->SetBounds(138, 48, 24, 24);
    lblDocumento = new TLabel(this);
    lblDocumento->setObjectName(QStringLiteral("lblDocumento"));
    lblDocumento->SetCaption(QStringLiteral("<Nenhum>"));
    lblDocumento->SetBounds(168, 52, 300, 18);
    QFont negrito = lblDocumento->font();
    negrito.setBold(true);
    lblDocumento->SetFont(negrito);
    lblDocumento->setStyleSheet(QStringLiteral("color: navy;"));
    gbParametros = new TGroupBox(this);
    gbParametros->setObjectName(QStringLiteral("gbParametros"));
    gbParametros->SetCaption(QStringLiteral("Parâmetros"));
    gbParametros->SetFont(negrito);
    gbParametros->SetAlign(alBottom);
    gbParametros->SetHeight(25);
    gbParametros->SetTabStop(true);

    qryParametros = new TQuery(this);
    qryParametros->setObjectName(QStringLiteral("qryParametros"));
    qryParametros->SetDatabaseName(QStringLiteral("Data_Base"));
    // TIPO_MODELO keeps the template's type apart from the parameter's own TIPO, which comes with
    // P.* and chooses the control. Internal parameters are left out and get no control; a null
    // PARAMETRO_INTERNO counts as not internal. ORDEM decides the order of the rows from top to
    // bottom.
    qryParametros->SQL().SetText(
        QStringLiteral("SELECT M.TIPO TIPO_MODELO, P.* FROM KORVEL.MODELO_DOCUMENTO M, KORVEL.MODELO_DOCUMENTO_PARAMETRO P"
                       " WHERE P.ID_MODELO_DOCUMENTO = M.ID_MODELO_DOCUMENTO AND M.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO"
                       " AND NVL(P.PARAMETRO_INTERNO,0) = 0 ORDER BY P.ORDEM"));
    Q_Reports = new TQuery(this);
    Q_Reports->setObjectName(QStringLiteral("Q_Reports"));
    Q_Reports->SetDatabaseName(QStringLiteral("Data_Base"));
    // The run reads only a template the user may see, whatever number the field holds.
    Q_Reports->SQL().SetText(QStringLiteral("SELECT MODELO.* FROM ") + imprimedocumento_local::kTabelasVisiveis
                             + QStringLiteral(" WHERE MODELO.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO AND ") + imprimedocumento_local::kCondicaoVisivel);
    ppDS_Reports = new TDataSource(this);
    ppDS_Reports->setObjectName(QStringLiteral("ppDS_Reports"));
    ppDS_Reports->SetDataSet(Q_Reports);
    pp_Reports = new report::TppDBPipeline(this);
    pp_Reports->setObjectName(QStringLiteral("pp_Reports"));
    pp_Reports->UserName = QStringLiteral("pp_Reports");
    pp_Reports->Visible = false;
    pp_Reports->OpenDataSource = false;
    pp_Reports->DataSource = ppDS_Reports;

    // The engine works on this form's own buttons and on Q_Reports, so carregaModelo must have
    // opened that query before a run is started. The callbacks capture this form and must not be
    // called after it is gone.
    Motor = std::make_unique<TMotorModeloDocumento>(this, pmParametrizado);
    Motor->B_Visualiza = B_Visualiza;
    Motor->B_Imprime = B_Imprime;
    Motor->ModeloAtual = Q_Reports;
    Motor->AtribuiParametros = [this](int modelo) { AtribuiParametros(modelo); };
    // On cancel it returns false and leaves the printer and the number of copies as the engine
    // passed them.
    Motor->DialogoImpressao = [this](QString& impressora, int& copias) {
        if (!PrintDialog1->Execute())
            return false;
        impressora = PrintDialog1->Printer;
        copias = PrintDialog1->Copies;
        return true;
    };

    btnDocumento->OnClick = [this](QObject* s) { btnDocumentoClick(s); };
    edtDocumento->OnEnter = [this](QObject* s) { edtDocumentoEnter(s); };
    edtDocumento->OnChange = [this](QObject* s) { edtDocumentoChange(s); };
    edtDocumento->OnExit = [this](QObject* s) { edtDocumentoExit(s); };
    edtDocumento->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { edtDocumentoKeyDown(s, k, m); };
    gbParametros->OnEnter = [this](QObject* s) { gbParametrosEnter(s); };
    // Both buttons share one handler, which tells preview from print by comparing the sender.
    B_Visualiza->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnClose = [this](QObject* s, TCloseAction&) { FormClose(s); };
}

TF_ImprimeDocumento::~TF_ImprimeDocumento()
{
    // Another form may have been built since and taken the global pointer; clearing it then would
    // lose the newer form.
    if (F_ImprimeDocumento == this)
        F_ImprimeDocumento = nullptr;
}

void TF_ImprimeDocumento::FormCreate(QObject* Sender)
{
    TF_Print_Form5::FormCreate(Sender);
    Motor->DiretorioTemp = TMotorModeloDocumento::DiretorioTemporario();
}

// Drops the engine's queries for the number still in the field, then has it release Office.
void TF_ImprimeDocumento::FormClose(QObject*)
{
    Motor->RemoveConsultas(numeroModelo());
    Motor->LiberaOffice();
}

// Reads the field at each call, not the number looked up last, so callers that need the two to
// agree run edtDocumentoExit first.
int TF_ImprimeDocumento::numeroModelo() const
{
    return imprimedocumento_local::paraInteiro(edtDocumento->Text());
}

// Offers only the templates that the lookup would accept, using the same tables and condition.
void TF_ImprimeDocumento::btnDocumentoClick(QObject*)
{
    edtDocumento->SetFocus();
    Variant resultado;
    F_PesquisaGlobal5->Open(QStringLiteral("SELECT MODELO.ID_MODELO_DOCUMENTO \"Código\", MODELO.DESCRICAO \"Descrição\" FROM ") + imprimedocumento_local::kTabelasVisiveis
                                + QStringLiteral(" WHERE ") + imprimedocumento_local::kCondicaoVisivel,
                            1, resultado, QString(), pgWordSearch, Variant(2), Variant(1));
    if (!resultado.IsNull()) {
        edtDocumento->SetText(resultado.AsString());
        // Setting the text does not leave the field, so the lookup is called directly. When the
        // focus does leave later, the text equals AntigoDocumento and nothing is rebuilt.
        edtDocumentoExit(edtDocumento);
    }
}

void TF_ImprimeDocumento::edtDocumentoEnter(QObject*) { NovoDocumento.clear(); }
void TF_ImprimeDocumento::edtDocumentoChange(QObject*) { NovoDocumento = edtDocumento->Text(); }

// Tab and Enter look the number up at once; the exit event that may follow finds the same text and
// returns.
void TF_ImprimeDocumento::edtDocumentoKeyDown(QObject* Sender, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key == VK_TAB || Key == VK_RETURN)
        edtDocumentoExit(Sender);
}

// Switches the form from the previous template to the one in the field: the old queries are
// dropped, the parameter area is reset, the description is looked up and the new controls are
// built.
void TF_ImprimeDocumento::edtDocumentoExit(QObject*)
{
    NovoDocumento = edtDocumento->Text();
    // An unchanged number keeps the controls and what was typed in them. The raw text is compared,
    // so "12" and "12 " count as different and rebuild the controls.
    if (NovoDocumento == AntigoDocumento)
        return;
    // The queries belong to the previous number, so they must be removed before AntigoDocumento is
    // overwritten. On the first lookup the old text is empty and the number passed is 0.
    Motor->RemoveConsultas(imprimedocumento_local::paraInteiro(AntigoDocumento));
    Motor->LiberaOffice();
    AntigoDocumento = NovoDocumento;
    LimpaParametros();
    lblDocumento->SetCaption(QStringLiteral("<Nenhum>"));
    const QString numero = edtDocumento->Text().trimmed();
    // An emptied field is no error: the form goes back to "<Nenhum>" without a lookup or a
    // message.
    if (numero.isEmpty())
        return;
    Variant descricao;
    // The visibility condition is part of the lookup, so a template outside the user's groups is
    // reported just like a number that does not exist.
    U_Rotinas_BD::BuscaValorCampo(imprimedocumento_local::kTabelasVisiveis, QStringLiteral("MODELO.DESCRICAO"), QStringLiteral("MODELO.ID_MODELO_DOCUMENTO"),
                                  descricao, Variant(numero), imprimedocumento_local::kCondicaoVisivel);
    if (descricao.IsNull()) {
        // The number stays to be corrected; typing it again must look it up again.
        AntigoDocumento.clear();
        MessageDlg(QStringLiteral("Atenção! Documento não localizado. Por favor verifique."), mtWarning, {mbOK});
        // Leaves by an exception, so B_VisualizaClick and executa stop here too and do not go on
        // to run a template that was not found.
        Abort();
    }
    lblDocumento->SetCaption(descricao.AsString());
    MontaParametros(imprimedocumento_local::paraInteiro(numero));
}

// The group box is a tab stop of its own, so it can receive the focus itself; it then passes it on
// to the next control. When a control inside already has the focus, it is left there.
void TF_ImprimeDocumento::gbParametrosEnter(QObject*)
{
    if (gbParametros->hasFocus())
        SelectNext(gbParametros, true, true);
}

void TF_ImprimeDocumento::LimpaParametros()
{
    for (QObject* c : gbParametros->children())
        if (c->isWidgetType())
            delete c;
    // These are the heights without parameters, the base to which MontaParametros adds its rows.
    gbParametros->SetHeight(25);
    SetHeight(145);
}

// Builds one row per parameter: a caption, the control for its type and, where the parameter has a
// search, a button and a description. topo is the top of the current row inside the box: the first
// row stands at 25, the second at 50.
void TF_ImprimeDocumento::MontaParametros(int modelo)
{
    qryParametros->Close();
    qryParametros->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->SetAsInteger(modelo);
    qryParametros->Open();
    int topo = 0;
    const int tela = imprimedocumento_local::alturaTela();
    // The box always grows, but the form stops 70 pixels short of the screen's height. On a 768
    // pixel screen the limit is 698: from 145, 22 rows of 25 bring the form to 695, and the 23rd
    // no longer enlarges it.
    auto cresce = [&](int quanto) {
        gbParametros->SetHeight(gbParametros->Height() + quanto);
        if (tela - 70 >= Height() + quanto)
            SetHeight(Height() + quanto);
    };
    for (qryParametros->First(); !qryParametros->Eof(); qryParametros->Next()) {
        const QString nome = qryParametros->FieldByName(QStringLiteral("NOME"))->AsString();
        // Types are compared in upper case, so the way they are capitalised in the table does not
        // matter.
        const QString tipo = qryParametros->FieldByName(QStringLiteral("TIPO"))->AsString().toUpper();
        const int tamanho = int(qryParametros->FieldByName(QStringLiteral("TAMANHO"))->AsInteger());
        const int ordem = int(qryParametros->FieldByName(QStringLiteral("ORDEM"))->AsInteger());
        const bool pesquisa = qryParametros->FieldByName(QStringLiteral("PESQUISA_DESCRICAO"))->AsInteger() == 1;
        cresce(25);
        topo += 25;
        auto* legenda = new TLabel(gbParametros);
        legenda->setObjectName(QStringLiteral("lbl") + nome);
        legenda->SetCaption(qryParametros->FieldByName(QStringLiteral("LABEL"))->AsString());
        legenda->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        legenda->SetBounds(2, topo + 3, 100, 18);
        legenda->SetTag(ordem);
        // Each control has its own font, not the group box's bold one.
        legenda->SetFont(font());
        // Qt keeps a child hidden when it is added to a parent already on screen, so each new
        // control has to be shown explicitly.
        legenda->show();
        // Stays null for a type not handled below; such a parameter gets its caption only, and
        // ControleParametro finds nothing for it.
        TControl* controle = nullptr;
        bool lista = false;
        if (tipo == QLatin1String("CARACTER") || tipo == QStringLiteral("NUMÉRICO")) {
            auto* e = new TEdit(gbParametros);
            e->SetText(qryParametros->FieldByName(QStringLiteral("VALOR_DEFAULT"))->AsString());
            controle = e;
            // Only a parameter with a search has a description to refresh on leaving the field and
            // a button for F3 to press.
            if (pesquisa) {
                e->OnExit = [this](QObject* s) { DescreveParametro(s); };
                e->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { ParametroKeyDown(s, k, m); };
            }
        } else if (tipo == QLatin1String("DATA")) {
            auto* d = new TcxDateEdit(gbParametros);
            // The whole part of the value is the day and the fraction the time, so rounding down
            // leaves today at midnight.
            d->SetDate(std::floor(Now()));
            controle = d;
        } else if (tipo == QLatin1String("LISTA DE VALORES")) {
            auto* m = new TMemo(gbParametros);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m->SetHint(QStringLiteral("Pressione Ctrl+ENTER para adicionar itens"));
            m->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers mod) { ParametroKeyDown(s, k, mod); };
            controle = m;
            lista = true;
        }
        if (controle) {
            controle->SetFont(font());
            // This name links the control to the query parameters; the prefixes "lbl", "psq" and
            // "lblPsq" before the same name mark its caption, button and description.
            controle->Widget()->setObjectName(nome);
            controle->SetBounds(104, topo, std::max(tamanho, 20), lista ? 50 : 24);
            // For a list the tag is also the key that preencheListas files its lines under, so two
            // lists of one template with the same ORDEM would share a key.
            controle->SetTag(ordem);
            controle->Widget()->show();
        }
        // A list's memo is 50 high, two rows, so topo moves on once more and the next row starts
        // below it. The search button, placed after this step, therefore stands beside the memo's
        // lower half.
        if (lista) {
            topo += 25;
            cresce(28);
        }
        if (pesquisa && controle) {
            // A list holds several values, so it gets no single description beside it.
            if (!lista) {
                auto* descricao = new TLabel(gbParametros);
                descricao->setObjectName(QStringLiteral("lblPsq") + nome);
                QFont f = font();
                f.setBold(true);
                descricao->SetFont(f);
                descricao->setStyleSheet(QStringLiteral("color: navy;"));
                descricao->SetBounds(104 + tamanho + 27, topo + 3, 200, 18);
                descricao->SetTag(ordem);
                descricao->show();
            }
            auto* botao = new TSpeedButton(gbParametros);
            botao->setObjectName(QStringLiteral("psq") + nome);
            botao->SetCaption(QStringLiteral("..."));
            // With a TAMANHO of 100 the control ends at 204, the button runs from 206 to 230 and
            // the description starts at 231.
            botao->SetBounds(104 + tamanho + 2, topo, 24, 24);
            botao->SetTag(ordem);
            botao->show();
            if (lista)
                botao->OnClick = [this](QObject* s) { PesquisaParametroLista(s); };
            else
                botao->OnClick = [this](QObject* s) { PesquisaParametro(s); };
        }
    }
}

// Finds a parameter's input control by name, ignoring case, as the markers in a statement may be
// written differently from the table. The type test keeps captions and buttons from matching; null
// means the parameter has no control.
QWidget* TF_ImprimeDocumento::ControleParametro(const QString& nome) const
{
    for (QObject* c : gbParametros->children())
        if (c->isWidgetType() && c->objectName().compare(nome, Qt::CaseInsensitive) == 0
            && (qobject_cast<TEdit*>(c) || qobject_cast<TcxDateEdit*>(c) || qobject_cast<TMemo*>(c)))
            return static_cast<QWidget*>(c);
    return nullptr;
}

// F3 acts as a click on the search button of the same parameter, and does nothing when the
// parameter has no such button.
void TF_ImprimeDocumento::ParametroKeyDown(QObject* Sender, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key != VK_F3)
        return;
    auto* w = qobject_cast<QWidget*>(Sender);
    if (!w)
        return;
    if (auto* botao = gbParametros->findChild<TSpeedButton*>(QStringLiteral("psq") + w->objectName(), Qt::FindDirectChildrenOnly))
        botao->Click();
}

// Returns the search statement linked to the parameter of this template, or an empty string when
// there is none.
QString TF_ImprimeDocumento::BuscaComandoPesquisa(int modelo, const QString& nome)
{
    auto q = imprimedocumento_local::NovaConsulta(QStringLiteral("SELECT Q.COMANDO_SQL FROM KORVEL.MODELO_DOCUMENTO_QUERY Q, KORVEL.MODELO_DOCUMENTO_PARAMETRO P"
                                         " WHERE Q.ID_MODELO_DOCUMENTO_QUERY = P.ID_MODELO_DOCUMENTO_QUERY AND UPPER(P.NOME) = UPPER(:NOME)"
                                         " AND P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO"));
    q->ParamByName(QStringLiteral("NOME"))->SetAsString(nome);
    q->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->SetAsInteger(modelo);
    q->Open();
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

// Pairs each parameter's name with its present value, for binding to the markers of a search. An
// empty text or list becomes null rather than an empty string.
QList<QPair<QString, Variant>> TF_ImprimeDocumento::valoresControles() const
{
    QList<QPair<QString, Variant>> r;
    for (QObject* c : gbParametros->children()) {
        if (auto* e = qobject_cast<TEdit*>(c))
            r << qMakePair(c->objectName(), e->Text().isEmpty() ? Variant() : Variant(e->Text()));
        else if (auto* d = qobject_cast<TcxDateEdit*>(c))
            r << qMakePair(c->objectName(), Variant::FromDate(d->Date()));
        else if (auto* m = qobject_cast<TMemo*>(c)) {
            // One marker takes one value, so a list contributes its first line here; its full
            // contents travel through preencheListas. value(0) gives an empty string when the memo
            // has no lines.
            const QString primeira = m->Lines().value(0);
            r << qMakePair(c->objectName(), primeira.isEmpty() ? Variant() : Variant(primeira));
        }
    }
    return r;
}

// Files the lines of each list under its control's tag, for statements that read the list as a set
// of rows. The key is cleared first, so that calling this again does not pile up the same lines.
void TF_ImprimeDocumento::preencheListas()
{
    for (QObject* c : gbParametros->children())
        if (auto* m = qobject_cast<TMemo*>(c)) {
            U_Rotinas_BD::LimpaClausulaIn(m->Tag());
            for (const QString& linha : m->Lines())
                U_Rotinas_BD::InsereClausulaIn(m->Tag(), Variant(linha));
        }
}

// Runs the search of a single-value parameter and puts the chosen code in its field.
void TF_ImprimeDocumento::PesquisaParametro(QObject* Sender)
{
    auto* botao = qobject_cast<QWidget*>(Sender);
    // Cutting off the "psq" prefix leaves the parameter's name: "psqCLIENTE" leads to the control
    // CLIENTE.
    auto* controle = qobject_cast<TEdit*>(ControleParametro(botao->objectName().mid(3)));
    if (!controle)
        return;
    const QString sql = BuscaComandoPesquisa(numeroModelo(), controle->objectName());
    Variant resultado;
    // The search's own markers take the other parameters' values, bound.
    F_PesquisaGlobal5->Open(sql, 1, resultado, QString(), pgWordSearch, Variant(2), Variant(1), valoresControles());
    if (!resultado.IsNull()) {
        controle->SetText(resultado.AsString());
        // Setting the text raises no exit event, so the description is refreshed here.
        DescreveParametro(controle);
    }
    controle->SetFocus();
}

// Runs the search of a list parameter; each choice is added as a further line instead of replacing
// those already there.
void TF_ImprimeDocumento::PesquisaParametroLista(QObject* Sender)
{
    auto* botao = qobject_cast<QWidget*>(Sender);
    QWidget* controle = ControleParametro(botao->objectName().mid(3));
    if (!controle)
        return;
    const QString sql = BuscaComandoPesquisa(numeroModelo(), controle->objectName());
    const auto valores = valoresControles();
    // The lists are filed before the search opens, so that its statement can read the lines
    // entered so far.
    preencheListas();
    Variant resultado;
    F_PesquisaGlobal5->Open(sql, 1, resultado, QString(), pgWordSearch, Variant(3), Variant(2), valores);
    if (!resultado.IsNull()) {
        if (auto* m = qobject_cast<TMemo*>(controle))
            m->AddLine(resultado.AsString());
        else if (auto* e = qobject_cast<TEdit*>(controle)) {
            e->SetText(resultado.AsString());
            DescreveParametro(e);
        }
    }
    controle->setFocus();
}

// Shows the description of the code typed in a field by running the parameter's own search
// statement twice: once to learn the name of its first column, then wrapped in a filter on that
// column. The second column is the text shown. Fields without a description label are skipped.
void TF_ImprimeDocumento::DescreveParametro(QObject* Sender)
{
    auto* controle = qobject_cast<TEdit*>(Sender);
    if (!controle)
        return;
    auto* descricao = gbParametros->findChild<TLabel*>(QStringLiteral("lblPsq") + controle->objectName(), Qt::FindDirectChildrenOnly);
    if (!descricao)
        return;
    const QString texto = controle->Text();
    if (texto.isEmpty()) {
        descricao->SetCaption(QString());
        return;
    }
    const QString sql = BuscaComandoPesquisa(numeroModelo(), controle->objectName());
    const auto valores = valoresControles();
    // Binds only the parameters the query really has. It is applied to both queries, because the
    // wrapped statement carries the same markers as the plain one.
    auto vincula = [&](TQuery& q) {
        for (const auto& [nome, valor] : valores)
            if (TParam* p = q.Params().FindParam(nome))
                p->SetValue(valor);
    };
    auto colunas = imprimedocumento_local::NovaConsulta(sql);
    vincula(*colunas);
    colunas->Open();
    QString chave = colunas->FieldCount() > 0 ? colunas->Fields(0)->FieldName() : QString();
    // The name is put in quotes again in the filter below, so any quotes it already has are
    // removed: "Código" must not end up quoted twice.
    chave.remove(QLatin1Char('"'));
    // Without a second column there is no description to show.
    if (chave.isEmpty() || colunas->FieldCount() < 2) {
        descricao->SetCaption(QString());
        return;
    }
    // Comparing as text lets the typed value match numeric and character codes alike: the number
    // 12 is found by "12" but not by "012". The quotes keep accents and lower case in column
    // titles such as Código valid.
    auto q = imprimedocumento_local::NovaConsulta(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") WHERE to_char(\"") + chave + QStringLiteral("\") = :pValorDescricao"));
    vincula(*q);
    q->ParamByName(QStringLiteral("pValorDescricao"))->SetAsString(texto);
    q->Open();
    descricao->SetCaption(q->IsEmpty() ? QString() : q->Fields(1)->AsString());
}

// Hands the controls' values to the engine's queries of this template. Search queries are left
// out, since they serve only the "..." buttons, and a query the engine does not hold is skipped.
void TF_ImprimeDocumento::AtribuiParametros(int modelo)
{
    auto q = imprimedocumento_local::NovaConsulta(QStringLiteral("SELECT * FROM KORVEL.MODELO_DOCUMENTO_QUERY WHERE ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO"
                                         " AND nvl(PESQUISA,0) = 0"));
    q->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->SetAsInteger(modelo);
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        TQuery* ds = Motor->Consulta(q->FieldByName(QStringLiteral("NOME"))->AsString());
        if (!ds)
            continue;
        // Closed first, so that the next opening runs with the new values instead of keeping the
        // rows already fetched.
        ds->Close();
        TParams& params = ds->Params();
        for (int i = 0; i < params.Count(); ++i) {
            TParam* p = params[i];
            QWidget* c = ControleParametro(p->Name());
            // A parameter without a control, such as an internal one, keeps the value it already
            // has.
            if (!c)
                continue;
            if (auto* d = qobject_cast<TcxDateEdit*>(c)) {
                // An undeclared type is fixed as date and time before the value is set; a type
                // already declared is kept.
                if (p->DataType() == ftUnknown)
                    p->SetDataType(ftDateTime);
                p->SetValue(Variant::FromDate(d->Date()));
            } else if (auto* m = qobject_cast<TMemo*>(c)) {
                // The query's own parameter takes the whole list as one text, its lines parted by
                // CR and LF, unlike valoresControles, which gives only the first line.
                const QString t = m->Lines().join(QStringLiteral("\r\n"));
                p->SetValue(t.isEmpty() ? Variant() : Variant(t));
            } else if (auto* e = qobject_cast<TEdit*>(c)) {
                p->SetValue(e->Text().isEmpty() ? Variant() : Variant(e->Text()));
            }
        }
    }
    // Queries that read a list as rows need it filed as well, with the lines as they stand at the
    // moment of the run.
    preencheListas();
}

// Opens Q_Reports on the template and returns its type. On success the query stays open, because
// the engine reads the current row from it.
bool TF_ImprimeDocumento::carregaModelo(int modelo, QString& tipo)
{
    try {
        Q_Reports->Close();
        Q_Reports->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->SetAsFloat(modelo);
        Q_Reports->Open();
        // Thrown inside the try on purpose of sharing one path: a missing or invisible template
        // gives the same message and the same false as a database error.
        if (Q_Reports->IsEmpty())
            throw Exception(QStringLiteral("modelo não encontrado"));
        tipo = Q_Reports->FieldByName(QStringLiteral("TIPO"))->AsString();
        return true;
    } catch (const std::exception&) {
        MessageBox(QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"), kTituloAdvertencia, MB_ICONERROR);
        return false;
    }
}

// Runs the template in the field for either button, after making sure that the controls on screen
// belong to that number.
void TF_ImprimeDocumento::B_VisualizaClick(QObject* Sender)
{
    if (edtDocumento->Text().trimmed().isEmpty()) {
        MessageBox(QStringLiteral("Informe um modelo antes !!!"), kTituloAdvertencia, MB_ICONWARNING);
        return;
    }
    // A toolbar click does not take the focus: a number typed since the last lookup is looked up now.
    if (edtDocumento->Text() != AntigoDocumento)
        edtDocumentoExit(edtDocumento);
    const int modelo = numeroModelo();
    QString tipo;
    if (!carregaModelo(modelo, tipo))
        return;
    if (Sender == B_Visualiza) {
        // Type "R" is a template of the report engine; every other type is handled as an Office
        // document.
        if (tipo == QLatin1String("R"))
            Motor->VisualizaRelatorio(modelo);
        else
            Motor->VisualizaDocumento(Sender, modelo);
    } else if (Sender == B_Imprime) {
        if (tipo == QLatin1String("R"))
            Motor->ImprimeRelatorio(modelo);
        else
            Motor->ImprimeDocumentoOffice(Sender, modelo);
    }
    // Only the engine's queries go; the parameter controls stay, so the next click can run again
    // with the same values.
    Motor->RemoveConsultas(modelo);
}

// Runs a template from code through the form's own field and controls, so values pass through the
// same conversions as typed ones.
void TF_ImprimeDocumento::executa(double ID, const Parametros& Params, QObject* Sender, bool imprimir)
{
    // Converted to an integer first because QString::number would write a large double with an
    // exponent: 1234567.0 would become "1.23457e+06".
    edtDocumento->SetText(QString::number(qint64(ID)));
    // Builds the controls with their defaults, so it must come before the values are set. When the
    // number is the one already loaded, the controls are kept, and a parameter not passed this
    // time keeps its earlier value.
    edtDocumentoExit(edtDocumento);
    for (const auto& [nome, valor] : Params) {
        // A name without a control gives null here, all three casts then fail, and the value is
        // ignored.
        QWidget* c = ControleParametro(nome);
        if (auto* e = qobject_cast<TEdit*>(c))
            e->SetText(valor.AsString());
        else if (auto* d = qobject_cast<TcxDateEdit*>(c))
            d->SetDate(valor.AsDateTime());
        else if (auto* m = qobject_cast<TMemo*>(c))
            m->SetText(valor.AsString());
    }
    const int modelo = numeroModelo();
    QString tipo;
    if (!carregaModelo(modelo, tipo))
        return;
    if (imprimir) {
        if (tipo == QLatin1String("R"))
            Motor->ImprimeRelatorio(modelo);
        else
            Motor->ImprimeDocumentoOffice(Sender, modelo);
    } else {
        if (tipo == QLatin1String("R"))
            Motor->VisualizaRelatorio(modelo);
        else
            Motor->VisualizaDocumento(Sender, modelo);
    }
    Motor->RemoveConsultas(modelo);
}

// The form's own messages still appear on this path, for instance when the template is not found.
void TF_ImprimeDocumento::VisualizaDocumentoSemTela(double ID, const Parametros& Params, QObject* Sender)
{
    executa(ID, Params, Sender, false);
}

void TF_ImprimeDocumento::ImprimeDocumentoSemTela(double ID, const Parametros& Params, QObject* Sender)
{
    executa(ID, Params, Sender, true);
}

} // namespace korvel::edoc
