// A bank's bar-code types: the page of the bank detail form that lists them, the type window with
// its field map, the window of one piece of the map, and the copy of a type to another bank.
#include "payables/U_Banco_TipoCodBar.h"

#include "framework/bases/protocolo_edicao.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/bases/consultas_formulario.h"
#include "payables/U_Banco.h"
#include "payables/campos_codigo_barras.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QIntValidator>

namespace korvel::payables {

using namespace korvel::ui;
using comum::rotulo;

TF_TipoCodBar* F_TipoCodBar = nullptr;
TF_Config_Boleto* F_Config_Boleto = nullptr;
TF_Copia_Config_Boleto* F_Copia_Config_Boleto = nullptr;

namespace {

const QString kAdvertenciaTipoCodBar = QStringLiteral(".:: Advertência ::.");

TQuery* consulta(QObject* dono, const char* nome, const QStringList& linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : linhas)
        q->SQL().Add(l);
    q->SetCachedUpdates(true);
    return q;
}

TDBEdit* campo(QWidget* pai, const char* nome, const char* coluna, int x, int y, int w)
{
    auto* e = comum::controle<TDBEdit>(pai, QString::fromLatin1(nome), x, y, w, 22);
    e->SetDataField(QString::fromLatin1(coluna));
    return e;
}

TSpeedButton* botao(QWidget* pai, const char* nome, const QString& legenda, int x, int y, int w = 90)
{
    auto* b = comum::controle<TSpeedButton>(pai, QString::fromLatin1(nome), x, y, w, 24);
    b->SetCaption(legenda);
    return b;
}

// The field map names a column the bar code may fill; refused with the window's message.
bool nomeDeCampoValido(const QString& nome) { return CampoCodBarPermitido(nome); }

void bindAll(QWidget* form, TDataSource* ds)
{
    for (QWidget* w : form->findChildren<QWidget*>())
        if (auto* ligado = dynamic_cast<TDBControlBinding*>(w))
            ligado->SetDataSource(ds);
}

} // namespace

bool ExisteOutroTipoCodBarPadrao(const Variant& CodigoBanco, const Variant& IdTipoCodBar)
{
    auto q = comum::abreConsulta({QStringLiteral("SELECT /*PRG# 3467*/ 1 FROM KORVEL_FIN.TIPO_CODBAR"),
                                  QStringLiteral(" WHERE CODIGO_BARRA_PADRAO = 1 AND CODIGO_BANCO = :codigo_banco AND ID_TIPO_CODBAR <> :id_tipo_codbar")},
                                 {{QStringLiteral("codigo_banco"), CodigoBanco}, {QStringLiteral("id_tipo_codbar"), IdTipoCodBar}});
    return !q->IsEmpty();
}

// --- the page of the bank detail form -------------------------------------------------------------

void TF_Banco_Detalhe::criaTiposCodBar()
{
    Q_TipoCodBar = consulta(this, "Q_TipoCodBar", {QStringLiteral("SELECT /*PRG# 3467*/ t.* FROM KORVEL_FIN.TIPO_CODBAR t"),
                                                   QStringLiteral(" WHERE t.codigo_banco = :codigo_banco"),
                                                   QStringLiteral(" ORDER BY t.ID_TIPO_CODBAR")});
    Upd_TipoCodBar = new TUpdateSQL(this);
    Upd_TipoCodBar->setObjectName(QStringLiteral("Upd_TipoCodBar"));
    Upd_TipoCodBar->InsertSQL().Add(QStringLiteral("INSERT /*PRG# 3467*/ INTO KORVEL_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO)"));
    Upd_TipoCodBar->InsertSQL().Add(QStringLiteral("VALUES (:ID_TIPO_CODBAR, :CODIGO_BANCO, :DESCRICAO, :CODIGO_BARRA_PADRAO)"));
    Upd_TipoCodBar->ModifySQL().Add(QStringLiteral("UPDATE /*PRG# 3467*/ KORVEL_FIN.TIPO_CODBAR SET ID_TIPO_CODBAR = :ID_TIPO_CODBAR, CODIGO_BANCO = :CODIGO_BANCO,"));
    Upd_TipoCodBar->ModifySQL().Add(QStringLiteral("       DESCRICAO = :DESCRICAO, CODIGO_BARRA_PADRAO = :CODIGO_BARRA_PADRAO WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR"));
    Upd_TipoCodBar->DeleteSQL().Add(QStringLiteral("DELETE /*PRG# 3467*/ FROM KORVEL_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR"));
    Q_TipoCodBar->SetUpdateObject(Upd_TipoCodBar);
    DS_TipoCodBar = new TDataSource(this);
    DS_TipoCodBar->setObjectName(QStringLiteral("DS_TipoCodBar"));
    DS_TipoCodBar->SetDataSet(Q_TipoCodBar);

    QWidget* p = tsTiposCodigoBarra;
    bt_AdicionaTpCodBar = botao(p, "bt_AdicionaTpCodBar", QStringLiteral("Adiciona"), 8, 6);
    bt_ModificaTpCodBar = botao(p, "bt_ModificaTpCodBar", QStringLiteral("Modifica"), 102, 6);
    bt_ExcluirTpCodBar = botao(p, "bt_ExcluirTpCodBar", QStringLiteral("Exclui"), 196, 6);
    b_copiaTpCodBar = botao(p, "b_copiaTpCodBar", QStringLiteral("&Copia"), 290, 6);
    grdTipoCodBar = comum::controle<TcxGrid>(p, QStringLiteral("grdTipoCodBar"), 4, 36, 700, 320);
    tvTipoCodBar = new TcxGridDBTableView(this, QStringLiteral("tvTipoCodBar"));
    tvTipoCodBar->SetEditing(false);
    tvTipoCodBar->DataController()->SetDataSource(DS_TipoCodBar);
    const std::pair<const char*, const char*> colunas[] = {{"ID_TIPO_CODBAR", "Código"}, {"DESCRICAO", "Descrição"}};
    for (const auto& [c, t] : colunas) {
        TcxGridColumn* col = tvTipoCodBar->CreateColumn(QStringLiteral("tvTipoCodBar") + QString::fromLatin1(c));
        col->SetCaption(QString::fromUtf8(t));
        col->SetFieldName(QString::fromLatin1(c));
        col->SetWidth(QLatin1String(c) == QLatin1String("DESCRICAO") ? 560 : 90);
    }
    grdTipoCodBar->SetView(tvTipoCodBar);
    // The bank's default type stands out in blue.
    tvTipoCodBar->OnGetContentStyle = [this](TcxGridTableView*, int record, TcxGridColumn*, TcxCellStyle& style) {
        if (style.Selected)
            return;
        style.TextColor = tipoPadraoNaLinha(record) ? QColor(Qt::blue) : QColor(Qt::black);
    };
    tvTipoCodBar->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) { bt_ModificaTpCodBar->Click(); };
    tvTipoCodBar->OnColumnHeaderClick = [this](TcxGridTableView*, TcxGridColumn* c) { OrdenaTiposCodBar(c->FieldName()); };
    auto* quadro = comum::controle<TPanel>(p, QStringLiteral("pnlCodigoBarraPadrao"), 8, 362, 16, 16);
    quadro->SetColor(QColor(0, 0, 128));
    rotulo(p, QStringLiteral("Código de Barra Padrão"), 30, 362, 200);

    pmTipoCodBar = new TPopupMenu(this, QStringLiteral("pmTipoCodBar"));
    TMenuItem* adiciona = pmTipoCodBar->Add(QStringLiteral("Adiciona2"), QStringLiteral("Adiciona"), TextToShortCut(QStringLiteral("Ins")));
    TMenuItem* modifica = pmTipoCodBar->Add(QStringLiteral("Modifica2"), QStringLiteral("Modifica"), TextToShortCut(QStringLiteral("Alt+Enter")));
    TMenuItem* exclui = pmTipoCodBar->Add(QStringLiteral("Exclui2"), QStringLiteral("Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
    pmTipoCodBar->Add(QStringLiteral("N2"), QStringLiteral("-"));
    TMenuItem* copia = pmTipoCodBar->Add(QStringLiteral("Copia2"), QStringLiteral("Cópia"));
    grdTipoCodBar->SetPopupMenu(pmTipoCodBar);
    const std::pair<TMenuItem*, TSpeedButton*> itens[] = {
        {adiciona, bt_AdicionaTpCodBar}, {modifica, bt_ModificaTpCodBar}, {exclui, bt_ExcluirTpCodBar}, {copia, b_copiaTpCodBar}};
    for (const auto& [item, b] : itens)
        item->OnClick = [b = b](QObject*) {
            if (b->Enabled())
                b->Click();
        };

    bt_AdicionaTpCodBar->OnClick = [this](QObject*) { abreTipoCodBar(true); };
    bt_ModificaTpCodBar->OnClick = [this](QObject*) { abreTipoCodBar(false); };
    bt_ExcluirTpCodBar->OnClick = [this](QObject* s) { bt_ExcluirTpCodBarClick(s); };
    b_copiaTpCodBar->OnClick = [this](QObject* s) { b_copiaTpCodBarClick(s); };
    Q_TipoCodBar->AfterInsert = [this](TDataSet* d) { Q_TipoCodBarAfterInsert(d); };
    Q_TipoCodBar->BeforePost = [this](TDataSet* d) { Q_TipoCodBarBeforePost(d); };
}

bool TF_Banco_Detalhe::tipoPadraoNaLinha(int record) const
{
    auto* dc = tvTipoCodBar->DataController();
    const TcxGridColumn* id = tvTipoCodBar->GetColumnByFieldName(QStringLiteral("ID_TIPO_CODBAR"));
    const Variant chave = dc->Values(record, id->Index());
    return padroes_.contains(chave.AsString());
}

void TF_Banco_Detalhe::OrdenaTiposCodBar(const QString& campo)
{
    const Variant atual = Q_TipoCodBar->IsEmpty() ? Variant() : Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value();
    Q_TipoCodBar->Close();
    QStringList linhas = Q_TipoCodBar->SQL().Lines();
    linhas.last() = QStringLiteral(" ORDER BY t.") + campo;
    Q_TipoCodBar->SQL().Clear();
    for (const QString& l : linhas)
        Q_TipoCodBar->SQL().Add(l);
    reabreTiposCodBar(atual);
}

void TF_Banco_Detalhe::reabreTiposCodBar(const Variant& posicao)
{
    const Variant banco = MainTable->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value();
    Q_TipoCodBar->Close();
    Q_TipoCodBar->ParamByName(QStringLiteral("codigo_banco"))->SetValue(banco);
    Q_TipoCodBar->Open();
    padroes_.clear();
    for (Q_TipoCodBar->First(); !Q_TipoCodBar->Eof(); Q_TipoCodBar->Next())
        if (comum::inteiro(Q_TipoCodBar->FieldByName(QStringLiteral("CODIGO_BARRA_PADRAO"))->Value()) == 1)
            padroes_.insert(Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->AsString());
    Q_TipoCodBar->First();
    if (!posicao.IsNull())
        Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), posicao);
}

void TF_Banco_Detalhe::abreTipoCodBar(bool novo)
{
    TSpeedButton* b = novo ? bt_AdicionaTpCodBar : bt_ModificaTpCodBar;
    gravaBancoAntes();
    if (!b->Enabled() || !b->Visible())
        return;
    if (!novo && (!Q_TipoCodBar->Active() || Q_TipoCodBar->IsEmpty()))
        return;
    TQuery* q = Q_TipoCodBar;
    if (novo)
        TipoCodBar->NovoRegistro(q);
    else
        TipoCodBar->AlteraRegistro(q);
    const Variant atual = Q_TipoCodBar->IsEmpty() ? Variant() : Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value();
    reabreTiposCodBar(atual);
}

void TF_Banco_Detalhe::Q_TipoCodBarAfterInsert(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_TIPO_CODBAR")));
    DataSet->FieldByName(QStringLiteral("CODIGO_BANCO"))->SetValue(MainTable->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value());
    DataSet->FieldByName(QStringLiteral("CODIGO_BARRA_PADRAO"))->SetAsInteger(0);
}

void TF_Banco_Detalhe::Q_TipoCodBarBeforePost(TDataSet* DataSet)
{
    const bool padrao = TipoCodBar->Chk_Padrao->isChecked();
    if (padrao && ExisteOutroTipoCodBarPadrao(DataSet->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value(),
                                               DataSet->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value())) {
        MessageBox(QStringLiteral("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco."), QStringLiteral(".:: Informação ::."),
                   MB_OK | MB_ICONINFORMATION);
        Abort();
    }
    DataSet->FieldByName(QStringLiteral("CODIGO_BARRA_PADRAO"))->SetAsInteger(padrao ? 1 : 0);
}

// The type and its field map go together: one question, one transaction.
void TF_Banco_Detalhe::bt_ExcluirTpCodBarClick(QObject*)
{
    if (!bt_ExcluirTpCodBar->Enabled() || !bt_ExcluirTpCodBar->Visible())
        return;
    if (!Q_TipoCodBar->Active() || Q_TipoCodBar->IsEmpty()) {
        MessageBox(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!"), kAdvertenciaTipoCodBar, MB_OK | MB_ICONWARNING);
        return;
    }
    const Variant id = Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value();
    auto conta = comum::abreConsulta({QStringLiteral("SELECT /*PRG# 3467*/ COUNT(1) FROM KORVEL_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :id_tipo_codbar")},
                                     {{QStringLiteral("id_tipo_codbar"), id}});
    const int campos = comum::inteiro(conta->Fields(0)->Value());
    const bool sim = campos > 0 ? MessageBox(QStringLiteral("Existem registros de campos para esse tipo de CodBar.\nDeseja excluir eles para poder continuar?"),
                                             QStringLiteral(".:: Confirmação ::."), MB_YESNO | MB_ICONQUESTION) == IDYES
                                : MessageDlg(QStringLiteral("Deseja excluir registro?"), mtConfirmation, {mbYes, mbNo}) == mrYes;
    if (sim) {
        TQuery* q = Q_TipoCodBar;
        framework::MudaEmTransacao(
            q,
            [&] {
                comum::executa({QStringLiteral("DELETE /*PRG# 3467*/ FROM KORVEL_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :id_tipo_codbar")},
                               {{QStringLiteral("id_tipo_codbar"), id}});
                q->Delete();
            },
            TipoCodBar->OnCommit, true, [q] { q->CancelUpdates(); });
        reabreTiposCodBar(Variant());
    }
    if (MainTable->State() == dsBrowse)
        MainTable->Edit();
}

void TF_Banco_Detalhe::b_copiaTpCodBarClick(QObject*)
{
    if (!Q_TipoCodBar->Active() || Q_TipoCodBar->IsEmpty()) {
        MessageBox(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!"), kAdvertenciaTipoCodBar, MB_OK | MB_ICONWARNING);
        return;
    }
    const Variant atual = Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value();
    auto* copia = ui::CreateForm<TF_Copia_Config_Boleto>(this);
    F_Copia_Config_Boleto = copia;
    struct Libera {
        TF_Copia_Config_Boleto* f;
        ~Libera()
        {
            if (F_Copia_Config_Boleto == f)
                F_Copia_Config_Boleto = nullptr;
            f->Free();
        }
    } libera{copia};
    copia->Banco = this;
    copia->codigoBancoOrigem = MainTable->FieldByName(QStringLiteral("CODIGO_BANCO"))->AsFloat();
    copia->idTipoCodBarOrigem = atual.AsFloat();
    copia->L_BancoOrigem->SetCaption(MainTable->FieldByName(QStringLiteral("CODIGO_BANCO"))->AsString() + QStringLiteral(" - ") +
                                     MainTable->FieldByName(QStringLiteral("NOME"))->AsString());
    copia->L_TipoCodBarOrigem->SetCaption(atual.AsString() + QStringLiteral(" - ") + Q_TipoCodBar->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
    copia->ShowModal();
    reabreTiposCodBar(atual);
}

// --- type window ------------------------------------------------------------------------------

TF_TipoCodBar::TF_TipoCodBar(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_TipoCodBar"));
    SetCaption(QStringLiteral("Tipo de CodBar"));
    SetClientSize(760, 460);
    auto* topo = comum::controle<TPanel>(this, QStringLiteral("Panel1"), 0, 0, 760, 64);
    topo->SetAlign(alTop);
    rotulo(topo, QStringLiteral("Código"), 8, 8, 60);
    dbCodigo = comum::controle<TDBText>(topo, QStringLiteral("dbCodigo"), 80, 11, 80, 16);
    dbCodigo->SetDataField(QStringLiteral("ID_TIPO_CODBAR"));
    rotulo(topo, QStringLiteral("Descrição"), 8, 36, 60);
    dbDescricaoTipo = campo(topo, "dbDescricaoTipo", "DESCRICAO", 80, 34, 420);
    Chk_Padrao = comum::controle<TDBCheckBox>(topo, QStringLiteral("Chk_Padrao"), 520, 34, 100, 22);
    Chk_Padrao->SetCaption(QStringLiteral("Padrão"));
    Chk_Padrao->SetDataField(QStringLiteral("CODIGO_BARRA_PADRAO"));
    Chk_Padrao->SetValueChecked(QStringLiteral("1"));
    Chk_Padrao->SetValueUnchecked(QStringLiteral("0"));

    Q_Config_Boleto = consulta(this, "Q_Config_Boleto", {QStringLiteral("SELECT /*PRG# 3467*/ * FROM KORVEL_FIN.v_Config_Boleto"),
                                                         QStringLiteral(" WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR"),
                                                         QStringLiteral(" ORDER BY Tipo, Ordem")});
    Upd_Config_Boleto = new TUpdateSQL(this);
    Upd_Config_Boleto->setObjectName(QStringLiteral("Upd_Config_Boleto"));
    const QString colunas = QStringLiteral("SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, TIPO, ORDEM, NOME_CAMPO, DESCRICAO, POSICAO, TAMANHO");
    Upd_Config_Boleto->InsertSQL().Add(QStringLiteral("INSERT /*PRG# 3467*/ INTO KORVEL_FIN.CONFIG_BOLETO (") + colunas + QLatin1Char(')'));
    Upd_Config_Boleto->InsertSQL().Add(
        QStringLiteral("VALUES (:SEQUENCIAL_CONFIG_BOLETO, :ID_TIPO_CODBAR, :CODIGO_BANCO, :TIPO, :ORDEM, :NOME_CAMPO, :DESCRICAO, :POSICAO, :TAMANHO)"));
    Upd_Config_Boleto->ModifySQL().Add(QStringLiteral(
        "UPDATE /*PRG# 3467*/ KORVEL_FIN.CONFIG_BOLETO SET SEQUENCIAL_CONFIG_BOLETO = :SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR = :ID_TIPO_CODBAR, "
        "CODIGO_BANCO = :CODIGO_BANCO, TIPO = :TIPO, ORDEM = :ORDEM, NOME_CAMPO = :NOME_CAMPO, DESCRICAO = :DESCRICAO, POSICAO = :POSICAO, "
        "TAMANHO = :TAMANHO WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO"));
    Upd_Config_Boleto->DeleteSQL().Add(
        QStringLiteral("DELETE /*PRG# 3467*/ FROM KORVEL_FIN.CONFIG_BOLETO WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO"));
    Q_Config_Boleto->SetUpdateObject(Upd_Config_Boleto);
    DS_Config_Boleto = new TDataSource(this);
    DS_Config_Boleto->setObjectName(QStringLiteral("DS_Config_Boleto"));
    DS_Config_Boleto->SetDataSet(Q_Config_Boleto);

    auto* direita = comum::controle<TPanel>(this, QStringLiteral("Panel2"), 660, 64, 100, 360);
    direita->SetAlign(alRight);
    bt_Adiciona = botao(direita, "bt_Adiciona", QStringLiteral("Adiciona"), 6, 8);
    bt_Modifica = botao(direita, "bt_Modifica", QStringLiteral("Modifica"), 6, 38);
    bt_Excluir = botao(direita, "bt_Excluir", QStringLiteral("Exclui"), 6, 68);
    grdConfigBoleto = comum::controle<TcxGrid>(this, QStringLiteral("grdConfigBoleto"), 0, 64, 660, 360);
    grdConfigBoleto->SetAlign(alClient);
    tvConfigBoleto = new TcxGridDBBandedTableView(this, QStringLiteral("tvConfigBoleto"));
    tvConfigBoleto->SetEditing(false);
    tvConfigBoleto->CreateBand(QString());
    tvConfigBoleto->DataController()->SetDataSource(DS_Config_Boleto);
    struct Coluna { const char* campo; const char* titulo; int largura; };
    const Coluna cols[] = {{"DESCRICAO_TIPO", "Tipo", 100}, {"ORDEM", "Ordem", 60}, {"NOME_CAMPO", "Campo", 170},
                           {"DESCRICAO", "Descrição Campo", 200}, {"POSICAO", "Posição", 70}, {"TAMANHO", "Tamanho", 70}};
    int indice = 0;
    for (const Coluna& c : cols) {
        TcxGridColumn* col = tvConfigBoleto->CreateColumn(QStringLiteral("tvConfigBoleto") + QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetWidth(c.largura);
        col->SetPosition(0, indice++);
        if (QLatin1String(c.campo) == QLatin1String("DESCRICAO_TIPO")) {
            col->SetVisible(false);
            col->SetGroupIndex(0);
        }
    }
    grdConfigBoleto->SetView(tvConfigBoleto);
    AlignControls();
    FirstTabField = dbDescricaoTipo;

    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    for (TSpeedButton* b : {bt_Adiciona, bt_Modifica, bt_Excluir})
        b->OnClick = [this](QObject* s) { ChamaCadastroConfigBoleto(s); };
    tvConfigBoleto->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) { ChamaCadastroConfigBoleto(bt_Modifica); };
    Q_Config_Boleto->AfterInsert = [this](TDataSet* d) { Q_Config_BoletoAfterInsert(d); };
    Q_Config_Boleto->BeforePost = [this](TDataSet* d) { Q_Config_BoletoBeforePost(d); };
}

void TF_TipoCodBar::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    ConfigBoleto = ui::CreateForm<TF_Config_Boleto>(this);
    F_Config_Boleto = ConfigBoleto;
    bindAll(ConfigBoleto, DS_Config_Boleto);
}

void TF_TipoCodBar::reabreCampos()
{
    Q_Config_Boleto->Close();
    Q_Config_Boleto->ParamByName(QStringLiteral("ID_TIPO_CODBAR"))->SetValue(MainTable->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value());
    Q_Config_Boleto->Open();
    if (!Q_Config_Boleto->IsEmpty())
        tvConfigBoleto->DataController()->Groups().FullExpand();
}

void TF_TipoCodBar::FormShow(QObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    reabreCampos();
}

void TF_TipoCodBar::ChamaCadastroConfigBoleto(QObject* Sender)
{
    TQuery* q = Q_Config_Boleto;
    if (Sender == bt_Excluir) {
        if (q->IsEmpty())
            return;
        ConfigBoleto->ExcluiRegistro(q);
        if (MainTable->State() == dsBrowse)
            MainTable->Edit();
        reabreCampos();
        return;
    }
    const bool novo = Sender == bt_Adiciona;
    if (!novo && q->IsEmpty())
        return;
    if (comum::emEdicao(MainTable))
        Grava();
    if (MainTable->State() == dsBrowse)
        MainTable->Edit();
    const Variant atual = q->IsEmpty() ? Variant() : q->FieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"))->Value();
    if (novo)
        ConfigBoleto->NovoRegistro(q);
    else
        ConfigBoleto->AlteraRegistro(q);
    reabreCampos();
    if (!atual.IsNull())
        q->Locate(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"), atual);
}

void TF_TipoCodBar::Q_Config_BoletoAfterInsert(TDataSet* DataSet)
{
    const Variant tipo = MainTable->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value();
    DataSet->FieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"))->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_CONFIG_BOLETO")));
    DataSet->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->SetValue(tipo);
    DataSet->FieldByName(QStringLiteral("CODIGO_BANCO"))->SetValue(MainTable->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value());
    DataSet->FieldByName(QStringLiteral("TIPO"))->SetAsInteger(0);
    auto ordem = comum::abreConsulta({QStringLiteral("Select /*PRG# 3467*/ nvl(max(ordem),0)+1 ordem"),
                                      QStringLiteral("  from KORVEL_FIN.Config_Boleto"),
                                      QStringLiteral(" where id_tipo_codbar = :id_tipo_codbar"),
                                      QStringLiteral("   and tipo = :tipo")},
                                     {{QStringLiteral("id_tipo_codbar"), tipo.AsFloat()}, {QStringLiteral("tipo"), 0.0}});
    DataSet->FieldByName(QStringLiteral("ORDEM"))->SetValue(ordem->Fields(0)->Value());
}

void TF_TipoCodBar::Q_Config_BoletoBeforePost(TDataSet* DataSet)
{
    // Checked when the map is saved; the modality checks it again when the map is applied.
    if (!nomeDeCampoValido(DataSet->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString())) {
        MessageDlg(QStringLiteral("Nome de Campo Inválido!"), mtError, {mbOK});
        Abort();
    }
}

// --- field-row window ---------------------------------------------------------------------------

TF_Config_Boleto::TF_Config_Boleto(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Config_Boleto"));
    SetCaption(QStringLiteral("Detalhes Pagamento Eletrônico"));
    SetClientSize(520, 230);
    auto* p = comum::controle<TPanel>(this, QStringLiteral("Panel1"), 0, 0, 520, 200);
    p->SetAlign(alClient);
    rotulo(p, QStringLiteral("Ordem"), 8, 10, 80);
    edtOrdem = campo(p, "edtOrdem", "ORDEM", 100, 8, 60);
    rotulo(p, QStringLiteral("Campo"), 8, 38, 80);
    edtNomeCampo = campo(p, "edtNomeCampo", "NOME_CAMPO", 100, 36, 250);
    B_Campo = comum::controle<TSpeedButton>(p, QStringLiteral("B_Campo"), 352, 36, 24, 22);
    B_Campo->SetCaption(QStringLiteral("..."));
    B_Campo->SetHint(QStringLiteral("Pesquisa Proprietário"));
    rotulo(p, QStringLiteral("Descrição"), 8, 66, 80);
    edtDescricao = campo(p, "edtDescricao", "DESCRICAO", 100, 64, 400);
    rotulo(p, QStringLiteral("Posição"), 8, 94, 80);
    edtPosicao = campo(p, "edtPosicao", "POSICAO", 100, 92, 60);
    rotulo(p, QStringLiteral("Tamanho"), 180, 94, 70);
    edtTamanho = campo(p, "edtTamanho", "TAMANHO", 250, 92, 60);
    rgTipo = comum::controle<TDBRadioGroup>(p, QStringLiteral("rgTipo"), 8, 124, 300, 44);
    rgTipo->SetCaption(QStringLiteral(" Tipo "));
    rgTipo->SetDataField(QStringLiteral("TIPO"));
    rgTipo->SetItems({QStringLiteral("Código Barra"), QStringLiteral("Linha Digitável")});
    rgTipo->SetValues({QStringLiteral("0"), QStringLiteral("1")});
    rgTipo->SetColumns(2);
    AlignControls();
    FirstTabField = edtNomeCampo;
    OnShow = [this](QObject* s) { FormShow(s); };
    edtNomeCampo->OnExit = [this](QObject* s) { edtNomeCampoExit(s); };
    edtNomeCampo->OnKeyDown = [this](QObject*, TKey& k, Qt::KeyboardModifiers) {
        if (k == ui::VK_F3)
            B_Campo->Click();
    };
    B_Campo->OnClick = [this](QObject* s) { B_CampoClick(s); };
}

void TF_Config_Boleto::FormShow(QObject* Sender) { TF_DetailGrid2::FormShow(Sender); }

void TF_Config_Boleto::edtNomeCampoExit(QObject*)
{
    const QString nome = MainTable->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString();
    if (nome.isEmpty())
        return;
    if (!nomeDeCampoValido(nome)) {
        MessageDlg(QStringLiteral("Nome de Campo Inválido!"), mtError, {mbOK});
        return;
    }
    if (MainTable->State() == dsInsert && MainTable->FieldByName(QStringLiteral("DESCRICAO"))->AsString().isEmpty())
        MainTable->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(nome);
}

void TF_Config_Boleto::B_CampoClick(QObject*)
{
    edtNomeCampo->SetFocus();
    QStringList linhas;
    for (const QString& c : CamposCodBarPermitidos())
        linhas << QStringLiteral("SELECT %1'%2' \"Nome do Campo\" FROM DUAL").arg(linhas.isEmpty() ? QStringLiteral("/*PRG# 3496*/ ") : QString(), c);
    const Variant r = framework::consultas::pesquisaGlobal({linhas.join(QStringLiteral(" UNION ALL "))}, 1, false);
    if (r.IsNull())
        return;
    if (!comum::emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("NOME_CAMPO"))->SetAsString(r.AsString());
}

// --- copy dialog -----------------------------------------------------------------------------

TF_Copia_Config_Boleto::TF_Copia_Config_Boleto(QWidget* owner) : TF_Global_Form(owner)
{
    setObjectName(QStringLiteral("F_Copia_Config_Boleto"));
    SetCaption(QStringLiteral("Copiar Configuração do Boleto de um Banco para Outro"));
    SetClientSize(520, 170);
    SetKeyPreview(true);
    B_OK = framework::AddToolbarButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("OK"), QStringLiteral("Copia o tipo"), framework::ToolbarGlyph::Ok);
    B_Cancela = framework::AddToolbarButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("Cancela"), QStringLiteral("Fecha sem copiar"),
                                            framework::ToolbarGlyph::Cancel);
    auto* p = comum::controle<TPanel>(this, QStringLiteral("Panel1"), 0, 40, 520, 130);
    p->SetAlign(alClient);
    rotulo(p, QStringLiteral("Banco Origem"), 8, 10, 100);
    L_BancoOrigem = comum::controle<TLabel>(p, QStringLiteral("L_BancoOrigem"), 110, 10, 380, 16);
    L_BancoOrigem->SetAutoSize(false);
    rotulo(p, QStringLiteral("Tipo CodBar"), 8, 36, 100);
    L_TipoCodBarOrigem = comum::controle<TLabel>(p, QStringLiteral("L_TipoCodBarOrigem"), 110, 36, 380, 16);
    L_TipoCodBarOrigem->SetAutoSize(false);
    rotulo(p, QStringLiteral("Banco Destino"), 8, 66, 100);
    edtBanco = comum::controle<TEdit>(p, QStringLiteral("edtBanco"), 110, 64, 70, 22);
    edtBanco->setValidator(new QIntValidator(0, 99999, edtBanco));
    edtBanco->SetText(QStringLiteral("0"));
    b_banco = comum::controle<TSpeedButton>(p, QStringLiteral("b_banco"), 182, 64, 24, 22);
    b_banco->SetCaption(QStringLiteral("..."));
    lblBancoDestino = comum::controle<TLabel>(p, QStringLiteral("lblBancoDestino"), 212, 68, 290, 16);
    lblBancoDestino->SetAutoSize(false);
    QFont negrito = lblBancoDestino->font();
    negrito.setBold(true);
    lblBancoDestino->SetFont(negrito);
    lblBancoDestino->setStyleSheet(QStringLiteral("color: navy"));
    AlignControls();
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
    edtBanco->OnExit = [this](QObject* s) { edtBancoExit(s); };
    edtBanco->OnKeyDown = [this](QObject*, TKey& k, Qt::KeyboardModifiers) {
        if (k == ui::VK_F3)
            b_banco->Click();
    };
    b_banco->OnClick = [this](QObject* s) { b_bancoClick(s); };
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject*) { SetModalResult(mrCancel); };
}

void TF_Copia_Config_Boleto::FormKeyPress(QObject*, QChar& Key)
{
    if (Key == QChar(13)) {
        Key = QChar();
        SelectNext(ActiveControl(), true, true);
    }
}

void TF_Copia_Config_Boleto::edtBancoExit(QObject*)
{
    const double banco = edtBanco->Text().trimmed().toDouble();
    if (banco == 0) {
        lblBancoDestino->SetCaption(QString());
        return;
    }
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.Banco"), QStringLiteral("Nome"), QStringLiteral("codigo_banco"), nome, banco, QString());
    lblBancoDestino->SetCaption(nome.IsNull() ? QString() : nome.AsString());
}

void TF_Copia_Config_Boleto::b_bancoClick(QObject*)
{
    const Variant r = framework::consultas::pesquisaGlobal({QStringLiteral("SELECT /*PRG #3564*/ Nome \"Nome\", codigo_banco \"Código\""),
                                                         QStringLiteral("  FROM KORVEL_FIN.Banco"),
                                                         QStringLiteral(" WHERE nome like :wordsearch")},
                                                        2, true);
    if (r.IsNull())
        return;
    edtBanco->SetText(r.AsString());
    edtBancoExit(edtBanco);
}

void TF_Copia_Config_Boleto::B_OKClick(QObject*)
{
    const QString texto = edtBanco->Text().trimmed();
    const double destino = texto.toDouble();
    Variant existe;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.Banco"), QStringLiteral("codigo_banco"), QStringLiteral("codigo_banco"), existe, destino, QString());
    if (existe.IsNull()) {
        MessageBox(QStringLiteral("Banco Destino informado (%1) não encontrado !\nInforme um Banco válido!").arg(edtBanco->Text()), QStringLiteral(".:: Advertência ::."),
                   MB_OK | MB_ICONWARNING);
        edtBanco->SetFocus();
        return;
    }
    TDatabase* db = Banco->MainTable->Database();
    if (!db->InTransaction())
        db->StartTransaction();
    try {
        comum::executa({QStringLiteral("DECLARE /*PRG #3564*/"),
                        QStringLiteral("  v_id NUMBER;"),
                        QStringLiteral("  v_existe NUMBER;"),
                        QStringLiteral("  v_descricao VARCHAR2(60);"),
                        QStringLiteral("BEGIN"),
                        QStringLiteral("  SELECT COUNT(1) INTO v_existe FROM KORVEL_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :id_tipo_codbar_origem;"),
                        QStringLiteral("  IF v_existe > 0 THEN"),
                        QStringLiteral("    SELECT DESCRICAO INTO v_descricao FROM KORVEL_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :id_tipo_codbar_origem;"),
                        QStringLiteral("    SELECT KORVEL_FIN.SQ_TIPO_CODBAR.NEXTVAL INTO v_id FROM DUAL;"),
                        QStringLiteral("    INSERT INTO KORVEL_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO) VALUES (v_id, :Codigo_Banco_Destino, v_descricao);"),
                        QStringLiteral("    FOR c IN (SELECT * FROM KORVEL_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :id_tipo_codbar_origem) LOOP"),
                        QStringLiteral("      INSERT INTO KORVEL_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, ORDEM, DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO)"),
                        QStringLiteral("      VALUES (KORVEL_FIN.SQ_CONFIG_BOLETO.NEXTVAL, v_id, :Codigo_Banco_Destino, c.ORDEM, c.DESCRICAO, c.NOME_CAMPO, c.POSICAO, c.TAMANHO, c.TIPO);"),
                        QStringLiteral("    END LOOP;"),
                        QStringLiteral("  END IF;"),
                        QStringLiteral("END;")},
                       {{QStringLiteral("id_tipo_codbar_origem"), idTipoCodBarOrigem}, {QStringLiteral("Codigo_Banco_Destino"), destino}});
    } catch (const EAbort&) {
        if (db->InTransaction())
            db->Rollback();
        throw;
    } catch (const std::exception& e) {
        MessageBox(QStringLiteral("Problemas ao Copiar Tipo. Processo Cancelado!\n\n") + ExceptionMessage(e), QStringLiteral(".:: Advertência ::."),
                   MB_OK | MB_ICONWARNING);
        if (db->InTransaction())
            db->Rollback();
    }
    if (db->InTransaction())
        db->Commit();
    SetModalResult(mrOk);
}

} // namespace korvel::payables
