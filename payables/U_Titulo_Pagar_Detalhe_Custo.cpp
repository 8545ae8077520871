// The cost-distribution window of a payable title: the commitment (or, in the unified chart of
// accounts, the ledger account) and the cost object the value goes to, their searches and checks,
// the ledger-account rule, the accounting history, and the save.
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "framework/bases/consultas_formulario.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::payables {

using namespace korvel::ui;
using comum::rotulo;

TF_Titulo_Pagar_Detalhe_Custo* F_Titulo_Pagar_Detalhe_Custo = nullptr;

namespace {

// The title's company or a company that has it as a branch.
const QString kEmpresaOuMatriz = QStringLiteral(
    "(CC.CODIGO_EMPRESA = :codigo_empresa OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :codigo_empresa))");
// A cost object the connected database user may use.
const QString kObjetoDoUsuario = QStringLiteral(
    "EXISTS (SELECT 1 FROM KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO OCF, KORVEL_RH.FUNCIONARIO FU WHERE OCF.CODIGO_OBJETO_CUSTO = %1"
    " AND FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO AND FU.USERNAME = USER)");

// The active financial commitments of expense groups: in the unified chart, the leaf ledger
// accounts of the company numbered as them; otherwise those the company posts through a cost
// object of the user.
QString sqlEmpenhos(bool unificado, const QString& colunas, bool porCodigo)
{
    QString s = QStringLiteral("SELECT /*PRG #4046*/ ") + colunas + QStringLiteral(" FROM KORVEL_GER.EMPENHO E, KORVEL_GER.GRUPO_EMPENHO G");
    if (unificado)
        s += QStringLiteral(", KORVEL_FIS.CONTA_CONTABIL CC");
    s += QStringLiteral(" WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.ID_GRUPO_EMPENHO = E.ID_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')");
    if (unificado)
        s += QStringLiteral(" AND CC.CONTA = TO_CHAR(E.CODIGO_EMPENHO) AND ") + kEmpresaOuMatriz +
             QStringLiteral(" AND korvel_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0");
    else
        s += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO"
                            " AND EC.CODIGO_EMPRESA = :codigo_empresa AND ") +
             kObjetoDoUsuario.arg(QStringLiteral("EC.CODIGO_OBJETO_CUSTO")) + QLatin1Char(')');
    if (porCodigo)
        s += QStringLiteral(" AND E.CODIGO_EMPENHO = :codigo_empenho");
    return s;
}

} // namespace

TF_Titulo_Pagar_Detalhe_Custo::TF_Titulo_Pagar_Detalhe_Custo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"));
    SetCaption(QStringLiteral("Distribuição Financeira"));
    SetClientSize(620, 380);
    auto* p = comum::controle<TPanel>(this, "Panel1", 0, 0, 620, 350);
    p->SetAlign(alClient);
    rotulo(p, QStringLiteral("Valor"), 8, 8, 60);
    DBEdit1 = comum::controle<TDBEdit>(p, "DBEdit1", 70, 8, 120, 22);
    DBEdit1->SetDataField(QStringLiteral("VALOR"));
    rotulo(p, QStringLiteral("Distribuído"), 220, 8, 80);
    DBTextDistribuido = comum::controle<TDBText>(p, "DBTextDistribuido", 300, 11, 100, 16);
    DBTextDistribuido->SetDataField(QStringLiteral("VALOR_DISTRIBUIDO"));
    rotulo(p, QStringLiteral("A Distribuir"), 410, 8, 80);
    DBTextADistribuir = comum::controle<TDBText>(p, "DBTextADistribuir", 490, 11, 100, 16);
    DBTextADistribuir->SetDataField(QStringLiteral("A_DISTRIBUIR"));

    GroupBox1 = comum::controle<TGroupBox>(p, "GroupBox1", 8, 38, 600, 220);
    GroupBox1->SetCaption(QStringLiteral("Destino"));
    rotulo(GroupBox1, QStringLiteral("Objeto Custo"), 8, 22);
    DBEdit2 = comum::controle<TDBEdit>(GroupBox1, "DBEdit2", 120, 22, 80, 22);
    DBEdit2->SetDataField(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    b_objeto = comum::controle<TSpeedButton>(GroupBox1, "b_objeto", 202, 22, 24, 22);
    b_objeto->SetCaption(QStringLiteral("..."));
    DBText1 = comum::controle<TDBText>(GroupBox1, "DBText1", 232, 25, 360, 16);
    DBText1->SetDataField(QStringLiteral("DESCRICAO_OBJETO_CUSTO"));
    L_Empenho = rotulo(GroupBox1, QStringLiteral("Empenho"), 8, 50);
    DBEdit3 = comum::controle<TDBEdit>(GroupBox1, "DBEdit3", 120, 50, 80, 22);
    DBEdit3->SetDataField(QStringLiteral("CODIGO_EMPENHO"));
    b_empenho = comum::controle<TSpeedButton>(GroupBox1, "b_empenho", 202, 50, 24, 22);
    b_empenho->SetCaption(QStringLiteral("..."));
    DBText2 = comum::controle<TDBText>(GroupBox1, "DBText2", 232, 53, 360, 16);
    DBText2->SetDataField(QStringLiteral("DESCRICAO_EMPENHO"));
    L_Conta_Contabil = comum::controle<TLabel>(GroupBox1, "L_Conta_Contabil", 120, 80, 470, 16);
    rotulo(GroupBox1, QStringLiteral("Observaçâo"), 8, 104);
    DBMemo1 = comum::controle<TDBMemo>(GroupBox1, "DBMemo1", 120, 104, 470, 100);
    DBMemo1->SetDataField(QStringLiteral("OBSERVACAO"));
    Panelhistorico = comum::controle<TPanel>(p, "Panelhistorico", 8, 264, 600, 40);
    rotulo(Panelhistorico, QStringLiteral("Histórico Contábil"), 8, 8);
    DBEdit4 = comum::controle<TDBEdit>(Panelhistorico, "DBEdit4", 120, 8, 80, 22);
    DBEdit4->SetDataField(QStringLiteral("CODIGO_HISTORICO"));
    btn_historico = comum::controle<TSpeedButton>(Panelhistorico, "btn_historico", 202, 8, 24, 22);
    btn_historico->SetCaption(QStringLiteral("..."));
    DBText3 = comum::controle<TDBText>(Panelhistorico, "DBText3", 232, 11, 360, 16);
    DBText3->SetDataField(QStringLiteral("DESCRICAO_HISTORICO"));

    Q_ContaContabil = new TQuery(this);
    Q_ContaContabil->setObjectName(QStringLiteral("Q_ContaContabil"));
    Q_ContaContabil->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : QStringList{
             QStringLiteral("SELECT /*PRG #4046*/ EM.CODIGO_EMPENHO, NVL(CC.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO,"),
             QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,"),
             QStringLiteral("       CASE WHEN (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) = 1"),
             QStringLiteral("            THEN (SELECT MAX(CO.CODIGO_OBJETO_CUSTO) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) END CODIGO_OBJETO_CUSTO,"),
             QStringLiteral("       CC.CODIGO_CONTA_CONTABIL, CC.CONTA,"),
             QStringLiteral("       (SELECT O.DESCRICAO FROM KORVEL_GER.OBJETO_CUSTO O, KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"),
             QStringLiteral("         WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL AND O.CODIGO_OBJETO_CUSTO = CO.CODIGO_OBJETO_CUSTO"),
             QStringLiteral("           AND (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO C2 WHERE C2.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) = 1) DESCRICAO"),
             QStringLiteral("  FROM KORVEL_GER.EMPENHO EM, KORVEL_FIS.CONTA_CONTABIL CC"),
             QStringLiteral(" WHERE CC.CONTA = TO_CHAR(EM.CODIGO_EMPENHO) AND EM.CODIGO_EMPENHO = :codigo_empenho"),
             QStringLiteral("   AND ") + kEmpresaOuMatriz})
        Q_ContaContabil->SQL().Add(l);

    AlignControls();
    FirstTabField = DBEdit1;
    OnShow = [this](QObject* s) { FormShow(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit3->OnExit = [this](QObject* s) { DBEdit3Exit(s); };
    DBEdit4->OnExit = [this](QObject* s) { DBEdit4Exit(s); };
    b_objeto->OnClick = [this](QObject* s) { b_objetoClick(s); };
    b_empenho->OnClick = [this](QObject* s) { b_empenhoClick(s); };
    btn_historico->OnClick = [this](QObject* s) { btn_historicoClick(s); };
    DBEdit2->OnKeyDown = [this](QObject*, TKey& k, int) { if (k == ui::VK_F3 && b_objeto->Enabled()) b_objeto->Click(); };
    DBEdit3->OnKeyDown = [this](QObject*, TKey& k, int) { if (k == ui::VK_F3) b_empenho->Click(); };
    DBEdit4->OnKeyDown = [this](QObject*, TKey& k, int) { if (k == ui::VK_F3 && btn_historico->Enabled()) btn_historico->Click(); };
}

TF_Titulo_Pagar_Detalhe_Custo::~TF_Titulo_Pagar_Detalhe_Custo()
{
    if (F_Titulo_Pagar_Detalhe_Custo == this)
        F_Titulo_Pagar_Detalhe_Custo = nullptr;
}

void TF_Titulo_Pagar_Detalhe_Custo::LigaDetalhe(TF_Titulo_Pagar_Detalhe* Form)
{
    Detalhe = Form;
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* ligado = dynamic_cast<TDBControlBinding*>(w))
            ligado->SetDataSource(w == DBTextDistribuido || w == DBTextADistribuir ? Form->DS_Total_Custo : Form->DS_Custo_Titulo_Pagar);
}

TQuery* TF_Titulo_Pagar_Detalhe_Custo::custo() const { return Detalhe->Q_Custo_Titulo_Pagar; }
Variant TF_Titulo_Pagar_Detalhe_Custo::empresa() const { return Detalhe->Browse->Q_TituloPagar->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value(); }

void TF_Titulo_Pagar_Detalhe_Custo::editaCusto()
{
    if (!comum::emEdicao(custo()))
        custo()->Edit();
}

void TF_Titulo_Pagar_Detalhe_Custo::habilitaObjeto(bool on)
{
    b_objeto->SetEnabled(on);
    DBEdit2->SetReadOnly(!on);
    DBEdit2->SetColor(on ? clWindow() : clMenu());
}

void TF_Titulo_Pagar_Detalhe_Custo::FormShow(QObject* Sender)
{
    TQuery* c = custo();
    // 1.
    FirstTabField = DBEdit1;
    MainTable = c;
    TF_DetailGrid2::FormShow(Sender);
    B_Grava->SetEnabled(true);
    Grava1->SetEnabled(true);
    B_Novo->SetEnabled(Detalhe->Browse->utiliza_devolucao == 0);
    // 2.
    plano_contas_unificado = comum::inteiro(comum::configuracao(QStringLiteral("plano_contas_unificado")));
    // 3. Generated rows keep their destination.
    const bool gerado = c->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("A");
    for (TControl* ctl : std::initializer_list<TControl*>{DBEdit3, DBEdit2, b_empenho, b_objeto})
        ctl->SetEnabled(!gerado);
    // 4-5.
    if (c->State() == dsInsert)
        L_Conta_Contabil->SetCaption(QString());
    else
        DBEdit2Exit(DBEdit2);
    if (c->State() == dsEdit && plano_contas_unificado == 1)
        verifica_conta_contabil(c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value());
    // 6.
    L_Empenho->SetCaption(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    L_Conta_Contabil->SetVisible(plano_contas_unificado != 1);
    // 7.
    auto h = comum::abreConsulta({QStringLiteral("SELECT /*PRG #6101*/ h.valor_n visualiza FROM KORVEL_FIS.PARAMETRO_CONTABIL h"),
                                  QStringLiteral(" WHERE h.nome = 'p$_visualiza_historico_titulo_pagar'")});
    Panelhistorico->SetVisible(!h->IsEmpty() && comum::inteiro(h->Fields(0)->Value()) == 1);
    // 8.
    if (Detalhe->v_nota_entrada_fechado) {
        framework::HabilitaControles(GroupBox1, false);
        for (TControl* ctl : std::initializer_list<TControl*>{DBEdit1, B_Novo, B_Grava})
            ctl->SetEnabled(false);
    }
}

void TF_Titulo_Pagar_Detalhe_Custo::verifica_conta_contabil(const Variant& codigo_empenho)
{
    Q_ContaContabil->Close();
    Q_ContaContabil->ParamByName(QStringLiteral("codigo_empenho"))->SetValue(codigo_empenho);
    Q_ContaContabil->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(empresa());
    Q_ContaContabil->Open();
    editaCusto();
    TQuery* c = custo();
    const int centro = Q_ContaContabil->IsEmpty() ? 0 : comum::inteiro(Q_ContaContabil->FieldByName(QStringLiteral("possui_centro_custo"))->Value());
    const int objetos = Q_ContaContabil->IsEmpty() ? 0 : comum::inteiro(Q_ContaContabil->FieldByName(QStringLiteral("possui_objeto_custo"))->Value());
    if (centro == 1 && objetos == 1) {
        c->FieldByName(QStringLiteral("codigo_objeto_custo"))->SetValue(Q_ContaContabil->FieldByName(QStringLiteral("codigo_objeto_custo"))->Value());
        c->FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO"))->SetValue(Q_ContaContabil->FieldByName(QStringLiteral("descricao"))->Value());
        habilitaObjeto(false);
    } else if (centro != 0) {
        if (c->FieldByName(QStringLiteral("ORIGEM"))->AsString() != QLatin1String("A"))
            habilitaObjeto(true);
    } else {
        c->FieldByName(QStringLiteral("codigo_objeto_custo"))->Clear();
        c->FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO"))->Clear();
        habilitaObjeto(false);
    }
}

void TF_Titulo_Pagar_Detalhe_Custo::DBEdit3Exit(QObject*)
{
    TQuery* c = custo();
    if (!DBEdit3->Enabled() || c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->AsString().isEmpty())
        return;
    const bool unificado = plano_contas_unificado == 1;
    const Variant codigo = c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value();
    if (unificado)
        verifica_conta_contabil(codigo);
    auto q = comum::abreConsulta({sqlEmpenhos(unificado, QStringLiteral("1"), true)},
                                 {{QStringLiteral("codigo_empresa"), empresa()}, {QStringLiteral("codigo_empenho"), codigo}});
    if (q->IsEmpty()) {
        MessageDlg(unificado ? QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!")
                             : QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!"),
                   mtWarning, {mbOK});
        if (DBEdit3->CanFocus())
            DBEdit3->setFocus();
        Abort();
    }
    Variant descricao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_GER.Empenho"), QStringLiteral("  '('||trim(Codigo_Empenho)||') '||trim(Descricao) "),
                                  QStringLiteral("Codigo_Empenho"), descricao, codigo, QString());
    editaCusto();
    c->FieldByName(QStringLiteral("descricao_empenho"))->SetValue(descricao);
}

// The cost object the row may use; the statement binds the object, the commitment, the company
// and the account.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit2Exit(QObject*)
{
    TQuery* c = custo();
    const bool unificado = plano_contas_unificado == 1;
    if (!DBEdit2->Enabled()) {
        linhaContaContabil();
        return;
    }
    if (c->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->AsString().isEmpty())
        return;
    if (unificado)
        verifica_conta_contabil(c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value());
    QString s = QStringLiteral("SELECT /*PRG #4046*/ O.DESCRICAO FROM KORVEL_GER.OBJETO_CUSTO O WHERE O.CODIGO_OBJETO_CUSTO = :objeto_custo AND O.ATIVO = 1 AND ") +
                kObjetoDoUsuario.arg(QStringLiteral("O.CODIGO_OBJETO_CUSTO"));
    comum::Valores valores = {{QStringLiteral("objeto_custo"), c->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->Value()}};
    if (unificado) {
        if (Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty() &&
            comum::inteiro(Q_ContaContabil->FieldByName(QStringLiteral("possui_objeto_custo"))->Value()) > 1) {
            s += QStringLiteral(" and exists (select 1 from korvel_fis.conta_contabil_objeto_custo co, korvel_fis.conta_contabil cc,korvel_ger.empenho em "
                                " where co.codigo_conta_contabil = :codigo_conta and co.codigo_conta_contabil = cc.codigo_conta_contabil"
                                " and cc.conta = to_char(em.codigo_empenho) and em.codigo_empenho = :codigo_empenho"
                                " and co.codigo_objeto_custo = o.codigo_objeto_custo)");
            valores.push_back({QStringLiteral("codigo_conta"), Q_ContaContabil->FieldByName(QStringLiteral("codigo_conta_contabil"))->Value()});
            valores.push_back({QStringLiteral("codigo_empenho"), c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value()});
        }
    } else {
        s += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = :codigo_empenho"
                            " AND EC.CODIGO_EMPRESA = :codigo_empresa AND EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO)");
        valores.push_back({QStringLiteral("codigo_empenho"), c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value()});
        valores.push_back({QStringLiteral("codigo_empresa"), empresa()});
    }
    auto q = comum::abreConsulta({s}, valores);
    if (q->IsEmpty()) {
        MessageDlg(unificado ? QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou não pertencer a esta conta contábil! Verifique no cadastro de Conta Contábil!")
                             : QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou não pertencer a este empenho! Verifique no cadastro de empenho!"),
                   mtWarning, {mbOK});
        if (DBEdit2->CanFocus())
            DBEdit2->setFocus();
        Abort();
    }
    if (comum::emEdicao(c))
        c->FieldByName(QStringLiteral("descricao_objeto_custo"))->SetValue(q->Fields(0)->Value());
    linhaContaContabil();
}

void TF_Titulo_Pagar_Detalhe_Custo::linhaContaContabil()
{
    TQuery* c = custo();
    auto q = comum::abreConsulta({QStringLiteral("SELECT /*PRG #4046*/ CC.Conta || ' - ' ||CC.Descricao Conta_Contabil"),
                                  QStringLiteral("  FROM KORVEL_FIS.CONTA_CONTABIL CC"),
                                  QStringLiteral(" WHERE CC.CONTA = KORVEL_FIN.PROCURA_CONTA_EMPENHO(:codigo_empenho,:codigo_empresa,:objeto_custo)")},
                                 {{QStringLiteral("codigo_empenho"), c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value()},
                                  {QStringLiteral("codigo_empresa"), empresa()},
                                  {QStringLiteral("objeto_custo"), c->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->Value()}});
    L_Conta_Contabil->SetCaption(q->IsEmpty() ? QString() : q->Fields(0)->AsString());
}

void TF_Titulo_Pagar_Detalhe_Custo::DBEdit4Exit(QObject*)
{
    TQuery* c = custo();
    if (!comum::emEdicao(c))
        return;
    Variant d;
    if (!c->FieldByName(QStringLiteral("CODIGO_HISTORICO"))->AsString().isEmpty())
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.HISTORICO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_HISTORICO"), d,
                                      c->FieldByName(QStringLiteral("CODIGO_HISTORICO"))->Value(), QString());
    c->FieldByName(QStringLiteral("DESCRICAO_HISTORICO"))->SetValue(d);
}

QString TF_Titulo_Pagar_Detalhe_Custo::SqlPesquisaObjeto() const
{
    QString s = QStringLiteral("SELECT /*PRG# 4046*/ O.Descricao \"Descrição\", O.Codigo_Objeto_Custo \"Código\" FROM KORVEL_GER.OBJETO_CUSTO O"
                               " WHERE O.ATIVO = 1 AND ") +
                kObjetoDoUsuario.arg(QStringLiteral("O.CODIGO_OBJETO_CUSTO"));
    if (plano_contas_unificado == 1) {
        if (Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty() &&
            comum::inteiro(Q_ContaContabil->FieldByName(QStringLiteral("possui_objeto_custo"))->Value()) > 1)
            s += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = :codigo_conta"
                                " AND CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO)");
    } else {
        s += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = :codigo_empenho"
                            " AND EC.CODIGO_EMPRESA = :codigo_empresa AND EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO)");
    }
    return s;
}

QString TF_Titulo_Pagar_Detalhe_Custo::SqlPesquisaEmpenho() const
{
    return plano_contas_unificado == 1 ? sqlEmpenhos(true, QStringLiteral("E.Descricao \"Descrição\", CC.Conta \"Conta Contábil\""), false)
                                       : sqlEmpenhos(false, QStringLiteral("E.Descricao \"Descrição\", E.Codigo_Empenho \"Código Empenho\""), false);
}

// The searches bind the company, commitment and account instead of writing them into the text.
void TF_Titulo_Pagar_Detalhe_Custo::b_objetoClick(QObject*)
{
    TQuery* c = custo();
    DBEdit2->SetFocus();
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value());
    const QString s = SqlPesquisaObjeto();
    comum::Valores valores;
    if (s.contains(QLatin1String(":codigo_conta")))
        valores.push_back({QStringLiteral("codigo_conta"), Q_ContaContabil->FieldByName(QStringLiteral("codigo_conta_contabil"))->Value()});
    if (s.contains(QLatin1String(":codigo_empenho"))) {
        valores.push_back({QStringLiteral("codigo_empenho"), c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value()});
        valores.push_back({QStringLiteral("codigo_empresa"), empresa()});
    }
    const Variant r = framework::consultas::pesquisaGlobal2(s, 2, Variant(1), Variant(1), valores);
    if (r.IsNull())
        return;
    editaCusto();
    c->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->SetValue(r);
    DBEdit2Exit(DBEdit2);
}

void TF_Titulo_Pagar_Detalhe_Custo::b_empenhoClick(QObject*)
{
    TQuery* c = custo();
    DBEdit3->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal2(SqlPesquisaEmpenho(), 2, Variant(1), Variant(1), {{QStringLiteral("codigo_empresa"), empresa()}});
    if (r.IsNull())
        return;
    editaCusto();
    c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->SetValue(r);
    DBEdit3Exit(DBEdit3);
}

void TF_Titulo_Pagar_Detalhe_Custo::btn_historicoClick(QObject*)
{
    TQuery* c = custo();
    DBEdit4->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal2(
        QStringLiteral(" SELECT /*PRG #6101*/ codigo_historico \"Código\", descricao \"Descrição\" FROM korvel_fis.historico order by descricao"), 1, Variant(1),
        Variant(2));
    if (r.IsNull())
        return;
    editaCusto();
    c->FieldByName(QStringLiteral("CODIGO_HISTORICO"))->SetValue(r);
    Variant id;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.HISTORICO"), QStringLiteral("ID_HISTORICO"), QStringLiteral("CODIGO_HISTORICO"), id, r, QString());
    c->FieldByName(QStringLiteral("ID_HISTORICO"))->SetValue(id);
    DBEdit4Exit(DBEdit4);
}

void TF_Titulo_Pagar_Detalhe_Custo::B_GravaClick(QObject* Sender)
{
    TQuery* c = custo();
    if (c->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->AsString().isEmpty()) {
        MessageDlg(QStringLiteral("Cadastre um empenho válido!"), mtInformation, {mbOK});
        if (DBEdit3->CanFocus())
            DBEdit3->setFocus();
        Abort();
    }
    if (Detalhe->Browse->utiliza_devolucao == 1) {
        ExecutaOnExit();
        comum::gravaSemTransacao(c);
        Close();
        return;
    }
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Titulo_Pagar_Detalhe_Custo::FormClose(QObject* Sender, TCloseAction& Action)
{
    TQuery* c = custo();
    if (Detalhe->Browse->utiliza_devolucao != 1) {
        TF_DetailGrid2::FormClose(Sender, Action);
    } else if (c->UpdatesPending() || framework::RegistroAlteradoBase(c)) {
        if (MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mtConfirmation, {mbYes, mbNo}) == mrYes) {
            c->Post();
            c->ApplyUpdates();
            c->CommitUpdates();
        }
    }
    Detalhe->ReabreCustos();
}

} // namespace korvel::payables
