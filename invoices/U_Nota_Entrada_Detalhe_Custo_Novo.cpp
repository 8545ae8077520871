/*
 * Edits one line of an invoice's financial distribution: commitment, cost object, ledger account
 * and value. Liga must run first, because the row, the company and the invoice status are read
 * through Nota. A code that is typed and one picked from a search both pass through the field's
 * exit handler, which checks it in the database and either fills the dependent fields or refuses
 * and aborts. The setting plano_contas_unificado, read at each showing, selects between two sets
 * of rules; when it is 1 the commitment code is also the account number, and old_conta and
 * new_conta decide whether the row's dependent fields may be overwritten.
 */
#include "invoices/U_Nota_Entrada_Detalhe_Custo_Novo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QRegularExpression>

namespace korvel::invoices {

using namespace korvel::ui;
using payables::comum::controle;
using payables::comum::rotulo;
using detalhe::Valores;

TF_Nota_Entrada_Detalhe_Custo_Novo* F_Nota_Entrada_Detalhe_Custo_Novo = nullptr;

// Opens the SQL with only those values whose bind name occurs in it, so a caller can offer a bind
// that just some variants of its text contain. The word boundary keeps names apart: CODIGO_EMPRESA
// is not found in a text holding only :CODIGO_EMPRESA_FILIAL, because the underscore counts as a
// word character. Case is ignored.
std::unique_ptr<TQuery> abreComValores(const QStringList& linhas, const detalhe::Valores& valores)
{
    const QString texto = linhas.join(QLatin1Char('\n'));
    detalhe::Valores usados;
    for (const auto& v : valores)
        if (texto.contains(QRegularExpression(QStringLiteral(":") + QRegularExpression::escape(v.first) + QStringLiteral("\\b"),
                                              QRegularExpression::CaseInsensitiveOption)))
            usados.push_back(v);
    return detalhe::abre(linhas, usados);
}

namespace {
namespace nota_entrada_detalhe_custo_novo_local {

// Accepts accounts of the invoice's company and of companies that list it as
// CODIGO_EMPRESA_FILIAL. The enclosing query must use the alias CC for the account and supply
// :CODIGO_EMPRESA.
const char* const kEscopoEmpresa =
    "(CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FI"
    " WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))";
// Keeps only accounts without children, so a grouping account cannot be chosen. It relies on the
// alias CC as well.
const char* const kFolha = "KORVEL_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0";
// Limits cost objects to those linked to the employee whose USERNAME is the connected database
// user. The %1 takes the column holding the cost object, such as O.CODIGO_OBJETO_CUSTO, and must
// be filled with arg() before the text is run.
const char* const kDoUsuario =
    "EXISTS (SELECT 1 FROM KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO OF2, KORVEL_RH.FUNCIONARIO FU WHERE OF2.CODIGO_OBJETO_CUSTO = %1"
    " AND FU.CODIGO_FUNCIONARIO = OF2.CODIGO_FUNCIONARIO AND FU.USERNAME = USER)";

QString s(const char* t) { return QString::fromLatin1(t); }

// Null and blank both become 0, so an empty commitment compares equal to another empty one when
// old_conta and new_conta are matched.
double codigo(TField* f) { return f->IsNull() || f->AsString().trimmed().isEmpty() ? 0.0 : f->AsFloat(); }

// Shows the warning, puts the focus back on the offending field and leaves through Abort, never
// returning. Callers depend on this: the lines after a refusal read the first row of a query that
// would otherwise be empty.
[[noreturn]] void recusa(const QString& texto, TDBEdit* foco)
{
    MessageDlg(texto, mtWarning, {mbOK});
    if (foco && foco->CanFocus())
        foco->SetFocus();
    Abort();
}

TQuery* novaConsulta(QObject* dono, const QString& nome)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    return q;
}

} // namespace nota_entrada_detalhe_custo_novo_local
} // namespace

TF_Nota_Entrada_Detalhe_Custo_Novo::TF_Nota_Entrada_Detalhe_Custo_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"));
    SetCaption(QStringLiteral("Detalhes Distribuição Financeira"));
    SetClientSize(640, 300);
    auto* fundo = controle<TPanel>(this, QStringLiteral("PanelFundo"), 0, 0, 640, 270);
    fundo->SetAlign(alClient);

    GroupBox1 = controle<TGroupBox>(fundo, QStringLiteral("GroupBox1"), 8, 6, 622, 150);
    GroupBox1->SetCaption(QStringLiteral("Destino"));
    Label2 = rotulo(GroupBox1, QStringLiteral("Empenho"), 8, 24);
    Label2->setObjectName(QStringLiteral("Label2"));
    DBEdit2 = controle<TDBEdit>(GroupBox1, QStringLiteral("DBEdit2"), 120, 22, 90, 22);
    DBEdit2->SetDataField(QStringLiteral("CODIGO_EMPENHO"));
    b_empenho = controle<TSpeedButton>(GroupBox1, QStringLiteral("b_empenho"), 212, 22, 24, 22);
    b_empenho->SetCaption(QStringLiteral("..."));
    DBText1 = controle<TDBText>(GroupBox1, QStringLiteral("DBText1"), 242, 25, 370, 16);
    DBText1->SetDataField(QStringLiteral("DESCRICAO_EMPENHO"));
    rotulo(GroupBox1, QStringLiteral("Objeto Custo"), 8, 54);
    DBEdit1 = controle<TDBEdit>(GroupBox1, QStringLiteral("DBEdit1"), 120, 52, 90, 22);
    DBEdit1->SetDataField(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    b_ObjetoCusto = controle<TSpeedButton>(GroupBox1, QStringLiteral("b_ObjetoCusto"), 212, 52, 24, 22);
    b_ObjetoCusto->SetCaption(QStringLiteral("..."));
    DBText2 = controle<TDBText>(GroupBox1, QStringLiteral("DBText2"), 242, 55, 370, 16);
    DBText2->SetDataField(QStringLiteral("DESCRICAO_OBJETO_CUSTO"));
    Panel1 = controle<TPanel>(GroupBox1, QStringLiteral("Panel1"), 2, 80, 616, 34);
    rotulo(Panel1, QStringLiteral("Conta Contábil"), 6, 8);
    DBEdit3 = controle<TDBEdit>(Panel1, QStringLiteral("DBEdit3"), 118, 6, 90, 22);
    DBEdit3->SetDataField(QStringLiteral("CONTA"));
    b_ContaContabil = controle<TSpeedButton>(Panel1, QStringLiteral("b_ContaContabil"), 210, 6, 24, 22);
    b_ContaContabil->SetCaption(QStringLiteral("..."));
    DBText3 = controle<TDBText>(Panel1, QStringLiteral("DBText3"), 240, 9, 370, 16);
    DBText3->SetDataField(QStringLiteral("DESCRICAO_CONTA_CONTABIL"));

    Panel2 = controle<TPanel>(fundo, QStringLiteral("Panel2"), 8, 162, 622, 60);
    rotulo(Panel2, QStringLiteral("Valor"), 8, 10, 60);
    DBEdit4 = controle<TDBEdit>(Panel2, QStringLiteral("DBEdit4"), 120, 8, 120, 22);
    DBEdit4->SetDataField(QStringLiteral("VALOR"));
    rotulo(Panel2, QStringLiteral("Distribuído R$ "), 260, 10, 100);
    DBText5 = controle<TDBText>(Panel2, QStringLiteral("DBText5"), 360, 11, 100, 16);
    DBText5->SetDataField(QStringLiteral("VALOR_DISTRIBUIDO"));
    rotulo(Panel2, QStringLiteral("A Distribuir R$ "), 260, 34, 100);
    DBText4 = controle<TDBText>(Panel2, QStringLiteral("DBText4"), 360, 35, 100, 16);
    DBText4->SetDataField(QStringLiteral("A_DISTRIBUIR"));

    Q_ContaContabil = nota_entrada_detalhe_custo_novo_local::novaConsulta(this, QStringLiteral("Q_ContaContabil"));
    // Finds the account whose number equals the commitment code, within the company's scope.
    // POSSUI_OBJETO_CUSTO counts the cost objects linked to it, and CODIGO_OBJETO_CUSTO is filled
    // only when that count is exactly 1; with 0 or 3 links it is null. verifica_conta_contabil
    // bases its decision on these columns.
    Q_ContaContabil->SQL().SetText(
        QStringLiteral("SELECT NVL(CC.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO,\n"
                       "       (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,\n"
                       "       CASE WHEN (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) = 1\n"
                       "            THEN (SELECT MAX(CO.CODIGO_OBJETO_CUSTO) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) END CODIGO_OBJETO_CUSTO,\n"
                       "       CC.CODIGO_CONTA_CONTABIL, CC.CONTA,\n"
                       "       (SELECT MAX(O.DESCRICAO) FROM KORVEL_GER.OBJETO_CUSTO O, KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO\n"
                       "         WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL AND O.CODIGO_OBJETO_CUSTO = CO.CODIGO_OBJETO_CUSTO) DESCRICAO\n"
                       "  FROM KORVEL_FIS.CONTA_CONTABIL CC\n"
                       " WHERE CC.CONTA = TO_CHAR(:CODIGO_EMPENHO) AND ")
        + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kEscopoEmpresa));
    // The account proposed for a commitment: its own, the company's for the cost object when it
    // has none, or the account numbered as the commitment.
    const QString uniao = QStringLiteral(
        "SELECT CC.CONTA FROM KORVEL_GER.EMPENHO E, KORVEL_FIS.CONTA_CONTABIL CC\n"
        " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND CC.CODIGO_CONTA_CONTABIL = E.ID_CONTA_CONTABIL\n"
        "UNION\n"
        "SELECT EC.CONTA FROM KORVEL_GER.EMPENHO_CONTA EC, KORVEL_GER.EMPENHO E\n"
        " WHERE EC.CODIGO_EMPENHO = :CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA AND EC.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO\n"
        "   AND E.CODIGO_EMPENHO = EC.CODIGO_EMPENHO AND E.ID_CONTA_CONTABIL IS NULL\n"
        "UNION\n"
        "SELECT CC.CONTA FROM KORVEL_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = TO_CHAR(:CODIGO_EMPENHO)");
    Q_ConsultaConta = nota_entrada_detalhe_custo_novo_local::novaConsulta(this, QStringLiteral("Q_ConsultaConta"));
    Q_ConsultaConta->SQL().SetText(uniao);
    Q_ConsultaContaReferenciada = nota_entrada_detalhe_custo_novo_local::novaConsulta(this, QStringLiteral("Q_ConsultaContaReferenciada"));
    // Wraps the same union and joins the account table again under the alias CC, ending in an open
    // WHERE condition. That lets DBEdit2Exit append restricao() directly, so its text has to be
    // empty or continue the condition and may refer to CC.
    Q_ConsultaContaReferenciada->SQL().SetText(QStringLiteral("SELECT X.CONTA FROM (") + uniao
                                               + QStringLiteral(") X, KORVEL_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = X.CONTA"));

    AlignControls();
    FirstTabField = DBEdit4;
    OnShow = [this](QObject* o) { FormShow(o); };
    DBEdit2->OnEnter = [this](QObject* o) { DBEdit2Enter(o); };
    DBEdit2->OnExit = [this](QObject* o) { DBEdit2Exit(o); };
    DBEdit1->OnExit = [this](QObject* o) { DBEdit1Exit(o); };
    DBEdit3->OnExit = [this](QObject* o) { DBEdit3Exit(o); };
    b_empenho->OnClick = [this](QObject* o) { b_empenhoClick(o); };
    b_ObjetoCusto->OnClick = [this](QObject* o) { b_ObjetoCustoClick(o); };
    b_ContaContabil->OnClick = [this](QObject* o) { b_ContaContabilClick(o); };
    // Builds a key handler for one search button. The button pointer is copied into the inner
    // lambda, so the handler stays usable after f3 goes out of scope, but the button must already
    // exist here. F3 respects Enabled: once habilitaObjeto(false) has run, it opens no cost object
    // search.
    auto f3 = [](TSpeedButton* b) {
        return [b](QObject*, TKey& k, int) {
            if (k == ui::VK_F3 && b->Enabled())
                b->Click();
        };
    };
    DBEdit2->OnKeyDown = f3(b_empenho);
    DBEdit1->OnKeyDown = f3(b_ObjetoCusto);
    DBEdit3->OnKeyDown = f3(b_ContaContabil);
}

TF_Nota_Entrada_Detalhe_Custo_Novo::~TF_Nota_Entrada_Detalhe_Custo_Novo()
{
    // Resets the global only if it refers to this form, so it never points to a destroyed instance
    // and another live one is not lost.
    if (F_Nota_Entrada_Detalhe_Custo_Novo == this)
        F_Nota_Entrada_Detalhe_Custo_Novo = nullptr;
}

// Connects the dialog to the invoice form whose distribution it edits. It keeps a plain pointer,
// so the invoice form has to outlive any use of this dialog.
void TF_Nota_Entrada_Detalhe_Custo_Novo::Liga(TF_Nota_Entrada_Detalhe_Novo* Form)
{
    Nota = Form;
    // Goes through the children at every depth and binds those that are data-aware; labels and
    // panels fail the cast and are skipped. The two amounts DBText5 and DBText4 come from the
    // totals source and the rest from the distribution row, so a newly added total must be named
    // in this condition.
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* ligado = dynamic_cast<TDBControlBinding*>(w))
            ligado->SetDataSource(w == DBText5 || w == DBText4 ? Form->DS_Total_Custo : Form->DS_DistribuicaoCusto);
}

// These accessors read through Nota at each call, so they follow the invoice's current record and
// hold no copy. None of them checks Nota for null.
TQuery* TF_Nota_Entrada_Detalhe_Custo_Novo::custo() const { return Nota->Q_DistribuicaoCusto; }
Variant TF_Nota_Entrada_Detalhe_Custo_Novo::empresa() const { return Nota->MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value(); }
Variant TF_Nota_Entrada_Detalhe_Custo_Novo::nota() const { return Nota->MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value(); }
QString TF_Nota_Entrada_Detalhe_Custo_Novo::situacao() const { return Nota->MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString(); }

// Puts the row into edit state before a write, and leaves a row already being edited or inserted
// as it is.
void TF_Nota_Entrada_Detalhe_Custo_Novo::edita()
{
    if (!detalhe::emEdicao(custo()))
        custo()->Edit();
}

// Locks the cost object with read-only and the button's Enabled, not with the edit's own Enabled.
// The Enabled() tests in DBEdit1Exit and DBEdit2Exit therefore still pass while the field is
// locked this way.
void TF_Nota_Entrada_Detalhe_Custo_Novo::habilitaObjeto(bool on)
{
    b_ObjetoCusto->SetEnabled(on);
    DBEdit1->SetReadOnly(!on);
    detalhe::cor(DBEdit1, on);
}

// An extra condition supplied by the invoice form. It is concatenated straight after other
// conditions on CC and may bring in the bind SEQUENCIAL_NOTA_ENTRADA, which is why callers offer
// that value or look for the parameter first.
QString TF_Nota_Entrada_Detalhe_Custo_Novo::restricao() const { return Nota->restricaoNotaReferenciada(); }

// Prepares the dialog for the current row: equal old and new codes, enabled panels unless the
// status is C, F or R, then the base form's own start, and last the mode-dependent layout and the
// lock for status F.
void TF_Nota_Entrada_Detalhe_Custo_Novo::FormShow(QObject* Sender)
{
    TQuery* c = custo();
    // 1.
    FirstTabField = DBEdit4;
    // Starting with both equal marks the commitment as unchanged. A saved row with commitment 4711
    // opens with 4711 in both, so the check in step 4 sets up the cost object field without
    // rewriting the row.
    old_conta = new_conta = nota_entrada_detalhe_custo_novo_local::codigo(c->FieldByName(QStringLiteral("CODIGO_EMPENHO")));
    // 2.
    const QString sit = situacao();
    const bool bloqueada = sit == QLatin1String("C") || sit == QLatin1String("F") || sit == QLatin1String("R");
    if (!bloqueada) {
        framework::HabilitaControles(Panel2, true);
        framework::HabilitaControles(GroupBox1, true);
    }
    // 3.
    if (!vchecaFormShow) {
        // The focus moves before vchecaFormShow becomes true, so exit handlers set off by this
        // move return early and do not validate a row that is still being shown.
        if (DBEdit4->CanFocus())
            DBEdit4->SetFocus();
        vchecaFormShow = true;
    }
    // Assigned before the base FormShow is called, so the base form starts with the distribution
    // row as its table.
    MainTable = c;
    TF_DetailGrid2::FormShow(Sender);
    // 4.
    plano_contas_unificado = detalhe::inteiro(detalhe::configuracao("plano_contas_unificado"));
    // Only a row being edited is checked here. For an insert, verifica_conta_contabil would treat
    // the commitment as changed and write to the new row before the user has typed anything.
    if (c->State() == dsEdit && plano_contas_unificado == 1)
        verifica_conta_contabil(c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value());
    // 5.
    Label2->SetCaption(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    // With the unified chart the commitment field is captioned as the account and the separate
    // account panel is hidden; CONTA is then filled from the commitment by
    // verifica_conta_contabil.
    Panel1->SetVisible(plano_contas_unificado != 1);
    // 6.
    const bool fechada = sit == QLatin1String("F");
    // Done after the base FormShow so that this lock has the last word over the panels and over
    // the New and Save buttons.
    if (fechada) {
        framework::HabilitaControles(Panel2, false);
        framework::HabilitaControles(GroupBox1, false);
    }
    B_Novo->SetEnabled(!fechada);
    B_Grava->SetEnabled(!fechada);
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit2Enter(QObject*)
{
    // Remembers the code as it was before typing; DBEdit2Exit takes the new one, and their
    // difference tells verifica_conta_contabil that dependent fields have to be refreshed.
    old_conta = nota_entrada_detalhe_custo_novo_local::codigo(custo()->FieldByName(QStringLiteral("CODIGO_EMPENHO")));
}

// Handles a commitment that was typed or picked. It first works out the account, through
// verifica_conta_contabil in unified mode or Q_ConsultaConta otherwise, then checks that the
// commitment is an active financial one of group type D or I, and finally fills its description.
// An empty code ends the handler without a message.
void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit2Exit(QObject*)
{
    if (!vchecaFormShow)
        return;
    TQuery* c = custo();
    TField* empenho = c->FieldByName(QStringLiteral("CODIGO_EMPENHO"));
    // 1.
    new_conta = nota_entrada_detalhe_custo_novo_local::codigo(empenho);
    // 2.
    if (empenho->AsString().trimmed().isEmpty() || !DBEdit1->Enabled())
        return;
    const Variant e = empenho->Value();
    if (plano_contas_unificado == 1) {
        verifica_conta_contabil(e);
    } else {
        // The invoice counts as referencing others only if its related-documents query is open and
        // has rows; then the account proposal is narrowed by restricao().
        const bool referenciada = Nota->q_DocumentosRelacionados->Active() && !Nota->q_DocumentosRelacionados->IsEmpty();
        Q_ConsultaConta->Close();
        // The designed SQL is saved on first use, because the assignment below replaces the
        // query's text. Without the copy, an invoice with no related documents would go on using
        // the restricted text of an earlier one.
        QString texto = v_ConsultaConta.isEmpty() ? Q_ConsultaConta->SQL().Text() : v_ConsultaConta;
        if (v_ConsultaConta.isEmpty())
            v_ConsultaConta = texto;
        if (referenciada)
            texto = Q_ConsultaContaReferenciada->SQL().Text() + restricao();
        Q_ConsultaConta->SQL().SetText(texto);
        // The values are given after the text is replaced, since the text determines which
        // parameters exist.
        Q_ConsultaConta->ParamByName(QStringLiteral("CODIGO_EMPENHO"))->SetValue(e);
        Q_ConsultaConta->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa());
        Q_ConsultaConta->ParamByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->SetValue(c->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->Value());
        // Looked up with FindParam because the plain union has no such bind; it is present only
        // when restricao() brought it in.
        if (TParam* p = Q_ConsultaConta->Params().FindParam(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")))
            p->SetValue(nota());
        Q_ConsultaConta->Open();
        // Only the first proposed account is used. With no proposal, CONTA keeps its value and the
        // user can enter one.
        if (!Q_ConsultaConta->IsEmpty()) {
            edita();
            detalhe::poe(c->FieldByName(QStringLiteral("CONTA")), Q_ConsultaConta->Fields(0)->Value());
            // Setting the field from code does not leave the edit, so the exit handler is called
            // by hand to fill the account's id and description. If it refuses the account, its
            // abort ends this method as well.
            DBEdit3Exit(DBEdit3);
        }
    }
    QStringList sql = {QStringLiteral("SELECT E.DESCRICAO FROM KORVEL_GER.EMPENHO E, KORVEL_GER.GRUPO_EMPENHO G"),
                       QStringLiteral(" WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1"),
                       QStringLiteral("   AND G.ID_GRUPO_EMPENHO = E.ID_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')")};
    // The last condition depends on the mode. Unified: an account numbered like the commitment
    // must exist in the company's scope, have no children and satisfy restricao(). Otherwise: the
    // commitment needs an EMPENHO_CONTA row for this company whose cost object is open to the
    // user.
    if (plano_contas_unificado == 1)
        sql << QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = TO_CHAR(E.CODIGO_EMPENHO) AND ") + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kEscopoEmpresa)
                   + QStringLiteral(" AND ") + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kFolha) + restricao() + QStringLiteral(")");
    else
        sql << QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA AND ")
                   + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kDoUsuario).arg(QStringLiteral("EC.CODIGO_OBJETO_CUSTO")) + QStringLiteral(")");
    // The invoice number is offered in both modes, and abreComValores drops it when the text has
    // no such bind.
    auto q = abreComValores(sql, {{QStringLiteral("CODIGO_EMPENHO"), e}, {QStringLiteral("CODIGO_EMPRESA"), empresa()},
                                 {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota()}});
    if (q->IsEmpty())
        nota_entrada_detalhe_custo_novo_local::recusa(plano_contas_unificado == 1
                   ? QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como visível para o módulo "
                                    "financeiro! Verifique o cadastro de Conta Contábil!")
                   : QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou não ser um "
                                    "empenho financeiro! Verifique no cadastro de empenho!"),
               DBEdit2);
    edita();
    detalhe::poe(c->FieldByName(QStringLiteral("DESCRICAO_EMPENHO")), q->Fields(0)->Value());
}

// Lists commitments under the same conditions that DBEdit2Exit checks, so the two SQL texts have
// to be changed together; otherwise the list would offer codes that are refused right after being
// picked.
void TF_Nota_Entrada_Detalhe_Custo_Novo::b_empenhoClick(QObject*)
{
    // Taking the focus first fires DBEdit2Enter if the field was not active, so old_conta holds
    // the code from before the choice.
    if (DBEdit2->CanFocus())
        DBEdit2->SetFocus();
    QString sql;
    if (plano_contas_unificado == 1)
        sql = QStringLiteral("SELECT DISTINCT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Conta Contábil\" FROM KORVEL_GER.EMPENHO E, KORVEL_GER.GRUPO_EMPENHO G"
                             " WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.ID_GRUPO_EMPENHO = E.ID_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')"
                             " AND EXISTS (SELECT 1 FROM KORVEL_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = TO_CHAR(E.CODIGO_EMPENHO) AND ")
              + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kEscopoEmpresa) + QStringLiteral(" AND ") + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kFolha) + restricao() + QStringLiteral(")");
    else
        sql = QStringLiteral("SELECT DISTINCT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código Empenho\" FROM KORVEL_GER.EMPENHO E, KORVEL_GER.GRUPO_EMPENHO G"
                             " WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.ID_GRUPO_EMPENHO = E.ID_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')"
                             " AND EXISTS (SELECT 1 FROM KORVEL_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA AND ")
              + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kDoUsuario).arg(QStringLiteral("EC.CODIGO_OBJETO_CUSTO")) + QStringLiteral(")");
    const Variant escolhido = detalhe::pesquisaGlobal2(sql, 2, Variant(1), Variant(1),
                                                       {{QStringLiteral("CODIGO_EMPRESA"), empresa()}, {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota()}});
    if (escolhido.IsNull())
        return;
    // Reached only when something was chosen, so a cancelled search leaves the row's state alone.
    // The code is then treated exactly like a typed one.
    edita();
    custo()->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->SetValue(escolhido);
    DBEdit2Exit(DBEdit2);
}

// Checks the cost object against the user's own ones and against the account or commitment, then
// fills its description. Outside unified mode it also proposes the account again.
void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit1Exit(QObject*)
{
    TQuery* c = custo();
    TField* objeto = c->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    if (!vchecaFormShow || objeto->AsString().trimmed().isEmpty() || !DBEdit1->Enabled())
        return;
    const Variant e = c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value();
    // 1-2.
    QStringList sql = {QStringLiteral("SELECT O.DESCRICAO, O.ATIVO FROM KORVEL_GER.OBJETO_CUSTO O WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND ")
                       + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kDoUsuario).arg(QStringLiteral("O.CODIGO_OBJETO_CUSTO"))};
    Valores v = {{QStringLiteral("CODIGO_OBJETO_CUSTO"), objeto->Value()}};
    if (plano_contas_unificado == 1) {
        // Reopens Q_ContaContabil for the current commitment, so the link count and account id
        // read below do not belong to an earlier one.
        verifica_conta_contabil(e);
        // The link to the account is required only when the account has more than one cost object.
        // With 3 links the object must be one of the three; with 0 or 1 the user's permission
        // alone decides.
        if (!Q_ContaContabil->IsEmpty() && detalhe::inteiro(Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))) > 1) {
            sql << QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO, KORVEL_GER.EMPENHO EM, KORVEL_FIS.CONTA_CONTABIL CC"
                                  " WHERE CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA"
                                  " AND CC.CODIGO_CONTA_CONTABIL = CO.CODIGO_CONTA_CONTABIL AND CC.CONTA = TO_CHAR(EM.CODIGO_EMPENHO)"
                                  " AND EM.CODIGO_EMPENHO = :CODIGO_EMPENHO)");
            v.push_back({QStringLiteral("CODIGO_CONTA"), Q_ContaContabil->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->Value()});
            v.push_back({QStringLiteral("CODIGO_EMPENHO"), e});
        }
    } else {
        sql << QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                              " AND EC.CODIGO_EMPENHO = :CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA)");
        // These values go to detalhe::abre without the filtering of abreComValores, so each branch
        // adds exactly the binds its own SQL uses.
        v.push_back({QStringLiteral("CODIGO_EMPENHO"), e});
        v.push_back({QStringLiteral("CODIGO_EMPRESA"), empresa()});
    }
    auto q = detalhe::abre(sql, v);
    // 3.
    if (q->IsEmpty())
        nota_entrada_detalhe_custo_novo_local::recusa(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"), DBEdit1);
    // Inactive is tested apart from not found, which is why ATIVO is selected and not filtered:
    // the user gets a different message for each case.
    if (detalhe::inteiro(q->FieldByName(QStringLiteral("ATIVO"))) == 0)
        nota_entrada_detalhe_custo_novo_local::recusa(QStringLiteral("Objeto de Custo não esta Ativo!!"), DBEdit1);
    // 4.
    edita();
    detalhe::poe(c->FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")), q->FieldByName(QStringLiteral("DESCRICAO"))->Value());
    if (plano_contas_unificado != 1) {
        // The account may depend on the cost object through EMPENHO_CONTA, so the proposal is
        // repeated with the new object. The query still carries the text last set by DBEdit2Exit,
        // hence the test below for the optional invoice parameter.
        Q_ConsultaConta->Close();
        Q_ConsultaConta->ParamByName(QStringLiteral("CODIGO_EMPENHO"))->SetValue(e);
        Q_ConsultaConta->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa());
        Q_ConsultaConta->ParamByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->SetValue(objeto->Value());
        if (TParam* p = Q_ConsultaConta->Params().FindParam(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")))
            p->SetValue(nota());
        Q_ConsultaConta->Open();
        if (!Q_ConsultaConta->IsEmpty()) {
            detalhe::poe(c->FieldByName(QStringLiteral("CONTA")), Q_ConsultaConta->Fields(0)->Value());
            // Completes the account's id and description, and can itself refuse and abort.
            DBEdit3Exit(DBEdit3);
        }
    }
}

// Offers the active cost objects the user may use, narrowed by the same rule as in DBEdit1Exit,
// and sends the choice through that handler.
void TF_Nota_Entrada_Detalhe_Custo_Novo::b_ObjetoCustoClick(QObject*)
{
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    TQuery* c = custo();
    const Variant e = c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value();
    QString sql = QStringLiteral("SELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KORVEL_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1 AND ")
                  + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kDoUsuario).arg(QStringLiteral("O.CODIGO_OBJETO_CUSTO"));
    // Both values are passed in every case, so each variant of the SQL has to mention both binds.
    Valores v = {{QStringLiteral("CODIGO_EMPENHO"), e}, {QStringLiteral("CODIGO_EMPRESA"), empresa()}};
    if (plano_contas_unificado == 1) {
        verifica_conta_contabil(e);
        if (!Q_ContaContabil->IsEmpty() && detalhe::inteiro(Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))) > 1) {
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                                  " AND CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA AND :CODIGO_EMPENHO IS NOT NULL AND :CODIGO_EMPRESA IS NOT NULL)");
            v.push_back({QStringLiteral("CODIGO_CONTA"), Q_ContaContabil->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->Value()});
        } else {
            // Uses the two binds without comparing them to a column. It also has an effect: with
            // no commitment entered the condition is false and the list comes out empty, as it
            // does in the other variants.
            sql += QStringLiteral(" AND :CODIGO_EMPENHO IS NOT NULL AND :CODIGO_EMPRESA IS NOT NULL");
        }
    } else {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                              " AND EC.CODIGO_EMPENHO = :CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA)");
    }
    const Variant escolhido = detalhe::pesquisaGlobal2(sql, 2, Variant(1), Variant(1), v);
    if (escolhido.IsNull())
        return;
    edita();
    c->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->SetValue(escolhido);
    DBEdit1Exit(DBEdit1);
}

// Checks the account number and stores its id and description. It runs when the user leaves the
// field, after a search, and when the commitment or cost object handlers propose an account.
void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit3Exit(QObject*)
{
    TQuery* c = custo();
    TField* conta = c->FieldByName(QStringLiteral("CONTA"));
    if (!vchecaFormShow || conta->AsString().trimmed().isEmpty())
        return;
    // The number is trimmed before the comparison, and an account whose ATIVA is null counts as
    // active. It must also lie in the company's scope and have no children.
    auto q = detalhe::abre({QStringLiteral("SELECT CC.CODIGO_CONTA_CONTABIL, CC.DESCRICAO FROM KORVEL_FIS.CONTA_CONTABIL CC"),
                            QStringLiteral(" WHERE CC.CONTA = :CONTA AND NVL(CC.ATIVA, 1) = 1 AND ") + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kEscopoEmpresa) + QStringLiteral(" AND ")
                                + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kFolha)},
                           {{QStringLiteral("CONTA"), conta->AsString().trimmed()}, {QStringLiteral("CODIGO_EMPRESA"), empresa()}});
    // On refusal nothing is written, so the id and description keep their earlier values until a
    // valid number is entered.
    if (q->IsEmpty())
        nota_entrada_detalhe_custo_novo_local::recusa(QStringLiteral("Conta contábil não cadastrada ou inativa!"), DBEdit3);
    edita();
    detalhe::poe(c->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")), q->Fields(0)->Value());
    detalhe::poe(c->FieldByName(QStringLiteral("DESCRICAO_CONTA_CONTABIL")), q->Fields(1)->Value());
}

// Lists active accounts without children in the company's scope, ordered by classification and
// narrowed by restricao(). The chosen number then goes through DBEdit3Exit, which supplies the id
// and description.
void TF_Nota_Entrada_Detalhe_Custo_Novo::b_ContaContabilClick(QObject*)
{
    if (DBEdit3->CanFocus())
        DBEdit3->SetFocus();
    const QString sql = QStringLiteral("SELECT CC.CONTA \"Conta\", CC.CLASSIFICACAO \"Classificação\", CC.DESCRICAO \"Descrição\" FROM KORVEL_FIS.CONTA_CONTABIL CC"
                                       " WHERE NVL(CC.ATIVA, 1) = 1 AND ")
                        + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kEscopoEmpresa) + QStringLiteral(" AND ") + nota_entrada_detalhe_custo_novo_local::s(nota_entrada_detalhe_custo_novo_local::kFolha) + restricao() + QStringLiteral(" ORDER BY CC.CLASSIFICACAO");
    const Variant escolhido = detalhe::pesquisaGlobal2(sql, 1, Variant(1), Variant(3),
                                                       {{QStringLiteral("CODIGO_EMPRESA"), empresa()}, {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota()}});
    if (escolhido.IsNull())
        return;
    edita();
    custo()->FieldByName(QStringLiteral("CONTA"))->SetValue(escolhido);
    DBEdit3Exit(DBEdit3);
}

// Loads the account numbered like the commitment and adjusts the cost object to it: filled and
// locked, open for input, or cleared and locked. Callers also use it to refresh Q_ContaContabil,
// whose columns they read afterwards.
void TF_Nota_Entrada_Detalhe_Custo_Novo::verifica_conta_contabil(const Variant& codigo_empenho)
{
    // 1.
    Q_ContaContabil->Close();
    Q_ContaContabil->ParamByName(QStringLiteral("CODIGO_EMPENHO"))->SetValue(codigo_empenho);
    Q_ContaContabil->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa());
    Q_ContaContabil->Open();
    // The query is reopened before this test, so callers get current account data even for
    // statuses C, F and R; for those the row and the cost object field stay untouched.
    const QString sit = situacao();
    if (sit == QLatin1String("C") || sit == QLatin1String("F") || sit == QLatin1String("R"))
        return;
    TQuery* c = custo();
    // 2.
    const bool mudou = c->State() == dsInsert || (c->State() == dsEdit && new_conta != old_conta);
    // The row is rewritten only on an insert or when the commitment changed during an edit. Going
    // from 100 to 200 stores "200" in CONTA; opening and leaving a saved row with 100 changes
    // nothing.
    if (mudou)
        detalhe::poe(c->FieldByName(QStringLiteral("CONTA")), codigo_empenho.IsNull() ? Variant() : Variant(codigo_empenho.AsString()));
    // No matching account counts as 0 for both figures, which leads to the last branch: cost
    // object cleared if the commitment changed, and locked.
    const int centro = Q_ContaContabil->IsEmpty() ? 0 : detalhe::inteiro(Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")));
    const int objetos = Q_ContaContabil->IsEmpty() ? 0 : detalhe::inteiro(Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO")));
    if (centro == 1 && objetos == 1) {
        // 3.
        if (mudou) {
            // With exactly one linked object there is nothing to choose, so it is copied from the
            // query, whose CODIGO_OBJETO_CUSTO is filled in just this case. For example, centro 1
            // with 1 link locks the field, while centro 1 with 3 links opens it for input.
            detalhe::poe(c->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")), Q_ContaContabil->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->Value());
            detalhe::poe(c->FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")), Q_ContaContabil->FieldByName(QStringLiteral("DESCRICAO"))->Value());
        }
        habilitaObjeto(false);
    } else if (centro != 0) {
        // 4.
        habilitaObjeto(true);
    } else {
        // 5.
        if (mudou) {
            // The account takes no cost object, so one left from the previous commitment is
            // removed with its description.
            detalhe::limpa(c->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")));
            detalhe::limpa(c->FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")));
        }
        habilitaObjeto(false);
    }
}

} // namespace korvel::invoices
