// The payable detail form's parties and codes: the species, supplier, bearer bank, payee and
// sales order looked up when their field is left, the searches behind each code's button and F3,
// and what a change of page refreshes.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/bases/consultas_formulario.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::payables {

using namespace korvel::ui;
using namespace comum;
using ui::VK_F3;
using framework::consultas::pesquisaGlobal;
using framework::consultas::pesquisaGlobal5;

namespace {

QString texto(const Variant& v) { return v.IsNull() ? QString() : v.AsString(); }

const QString kEmpresas = QStringLiteral(
    "SELECT /*PRG #4044*/ codigo_empresa \"Código Empresa\", razao_social \"Razão Social\" FROM korvel_fis.empresa "
    "WHERE codigo_empresa IN (SELECT codigo_empresa FROM TABLE(korvel.empresas_permitidas()))");

} // namespace

void TF_Titulo_Pagar_Detalhe::criaPartes()
{
    // The payee and the bank account it is paid on.
    tbFavorecido = new TTabSheet(PageControl1);
    tbFavorecido->setObjectName(QStringLiteral("tbFavorecido"));
    tbFavorecido->SetCaption(QStringLiteral("Favorecido"));
    auto rotulo = [](QWidget* pai, const QString& texto, int x, int y, int w = 90) {
        auto* l = new TLabel(pai);
        l->SetCaption(texto);
        l->SetBounds(x, y + 3, w, 16);
        return l;
    };
    auto campo = [](QWidget* pai, const char* nome, const char* coluna, int x, int y, int w) {
        auto* e = new TDBEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetDataField(QString::fromLatin1(coluna));
        e->SetBounds(x, y, w, 22);
        return e;
    };
    QWidget* p = tbFavorecido;
    rotulo(p, QStringLiteral("Favorecido"), 8, 8);
    edtFavorecido = campo(p, "edtFavorecido", "CODIGO_FAVORECIDO", 100, 8, 70);
    btnFavorecido = new TSpeedButton(p);
    btnFavorecido->setObjectName(QStringLiteral("btnFavorecido"));
    btnFavorecido->SetCaption(QStringLiteral("..."));
    btnFavorecido->SetBounds(172, 8, 24, 22);
    rotulo(p, QStringLiteral("Razão Social"), 8, 34);
    auto* razao = campo(p, "edtRazaoFavorecido", "RAZAO_FAVORECIDO", 100, 34, 360);
    lblCNPJ = rotulo(p, QStringLiteral("CNPJ"), 8, 60);
    lblCNPJ->setObjectName(QStringLiteral("lblCNPJ"));
    edtCgcFavorecido = campo(p, "edtCgcFavorecido", "CGC_FAVORECIDO", 100, 60, 160);
    rotulo(p, QStringLiteral("Banco"), 8, 86);
    auto* banco = campo(p, "edtBancoFavorecido", "BANCO_FAV", 100, 86, 260);
    rotulo(p, QStringLiteral("Agência"), 8, 112);
    auto* agencia = campo(p, "edtAgenciaFavorecido", "CODIGO_AGENCIA_FAV", 100, 112, 120);
    rotulo(p, QStringLiteral("Conta"), 8, 138);
    auto* conta = campo(p, "edtContaFavorecido", "CONTA_CORRENTE_FAV", 100, 138, 160);
    for (TDBEdit* e : {razao, edtCgcFavorecido, banco, agencia, conta}) {
        e->SetReadOnly(true);
        e->SetColor(clMenu());
    }

    // The sales order of the header's panel.
    lblOrdemVenda->SetBounds(200, 4, 210, 16);
    edtOrdemExp = new TDBEdit(pnlOrdemVenda);
    edtOrdemExp->setObjectName(QStringLiteral("edtOrdemExp"));
    edtOrdemExp->SetDataField(QStringLiteral("ID_ORDEM_VENDA"));
    edtOrdemExp->SetBounds(4, 1, 160, 22);
    btnOrdemVenda = new TSpeedButton(pnlOrdemVenda);
    btnOrdemVenda->setObjectName(QStringLiteral("btnOrdemVenda"));
    btnOrdemVenda->SetCaption(QStringLiteral("..."));
    btnOrdemVenda->SetBounds(166, 1, 24, 22);

    Q_Aux = new TQuery(this);
    Q_Aux->setObjectName(QStringLiteral("Q_Aux"));
    Q_Aux->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Aux->SQL().Add(QStringLiteral("SELECT DECODE(:TIPO_ENTIDADE, 'J', C.MASCARA_CNPJ, 'F', C.MASCARA_CPF) MASCARA"));
    Q_Aux->SQL().Add(QStringLiteral("FROM KORVEL.CONFIG_KORVEL C"));

    DBEdit15->OnExit = [this](QObject* s) { DBEdit15Exit(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit10->OnExit = [this](QObject* s) { DBEdit10Exit(s); };
    edtFavorecido->OnExit = [this](QObject* s) { edtFavorecidoExit(s); };
    edtOrdemExp->OnExit = [this](QObject* s) { edtOrdemExpExit(s); };
    b_Empresa->OnClick = [this](QObject* s) { b_EmpresaClick(s); };
    B_Local->OnClick = [this](QObject* s) { B_LocalClick(s); };
    B_Especie->OnClick = [this](QObject* s) { B_EspecieClick(s); };
    b_Fornecedor->OnClick = [this](QObject* s) { b_FornecedorClick(s); };
    b_Banco->OnClick = [this](QObject* s) { b_BancoClick(s); };
    b_indice->OnClick = [this](QObject* s) { b_indiceClick(s); };
    btnFavorecido->OnClick = [this](QObject* s) { btnFavorecidoClick(s); };
    btnOrdemVenda->OnClick = [this](QObject* s) { btnOrdemVendaClick(s); };
    for (TControl* c : std::initializer_list<TControl*>{DBEdit20, DBEdit13, DBEdit15, DBEdit2, DBEdit4, DBEdit10, edtFavorecido, edtOrdemExp}) {
        if (auto* e = dynamic_cast<TDBEdit*>(c))
            e->OnKeyDown = [this, c](QObject*, TKey& Key, Qt::KeyboardModifiers) { TeclaPesquisa(c, Key); };
    }
    PageControl1->OnChange = [this](QObject* s) { PageControl1Change(s); };
}

void TF_Titulo_Pagar_Detalhe::TeclaPesquisa(TControl* Campo, TKey& Key)
{
    if (Key != VK_F3)
        return;
    if (Campo == DBEdit20)
        b_Empresa->Click();
    else if (Campo == DBEdit13)
        B_Local->Click();
    else if (Campo == DBEdit15)
        B_Especie->Click();
    else if (Campo == DBEdit2)
        b_Fornecedor->Click();
    else if (Campo == DBEdit4)
        b_indice->Click();
    else if (Campo == DBEdit10)
        b_Banco->Click();
    else if (Campo == static_cast<TControl*>(Edit2))
        SpeedButton4->Click();
    else if (Campo == edtFavorecido && btnFavorecido->Enabled())
        btnFavorecido->Click();
    else if (Campo == edtOrdemExp && btnOrdemVenda->Enabled())
        btnOrdemVenda->Click();
}

void TF_Titulo_Pagar_Detalhe::DBEdit15Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (!emEdicao(t))
        return;
    Variant descricao;
    if (!DBEdit15->Text().trimmed().isEmpty()) {
        QString usuario;
        U_Rotinas_BD::RetornaUsuario(usuario);
        auto q = abreConsulta({QStringLiteral("SELECT E.Descricao FROM KORVEL_FIN.ESPECIE_TITULO E WHERE E.Codigo_Especie = :CODIGO"),
                               QStringLiteral("   AND exists (select 1 from korvel_fin.especie_titulo_usuario eu where eu.id_especie_titulo = e.sequencial_especie_titulo"),
                               QStringLiteral("   and eu.usuario = :USUARIO)")},
                              {{QStringLiteral("CODIGO"), Variant(t->FieldByName(QStringLiteral("CODIGO_ESPECIE"))->AsString())},
                               {QStringLiteral("USUARIO"), Variant(usuario.trimmed().toUpper())}});
        if (!q->IsEmpty())
            descricao = q->Fields(0)->Value();
    }
    if (descricao.IsNull()) {
        MessageDlg(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"), mtInformation, {mbOK});
        DBEdit15->SetText(QString());
        t->FieldByName(QStringLiteral("CODIGO_ESPECIE"))->Clear();
        t->FieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO"))->Clear();
        Abort();
    }
    t->FieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO"))->SetValue(descricao);
}

void TF_Titulo_Pagar_Detalhe::DBEdit2Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (DBEdit2->Text().trimmed().isEmpty() || !emEdicao(t))
        return;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    auto q = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ codigo_fornecedor, razao_social, cgc, "),
                           QStringLiteral("       KORVEL_MAT.SITUACAO_FORNECEDOR(codigo_fornecedor) situacao, tipo_pessoa, id_entidade "),
                           QStringLiteral("  FROM korvel_mat.fornecedor "),
                           QStringLiteral(" WHERE codigo_fornecedor = :codigo_fornecedor and situacao = 'A' ")},
                          {{QStringLiteral("codigo_fornecedor"), f("CODIGO_FORNECEDOR")->Value()}});
    if (q->IsEmpty()) {
        f("RAZAO_SOCIAL_FORNECEDOR")->Clear();
        return;
    }
    f("RAZAO_SOCIAL_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("razao_social"))->Value());
    f("CGC_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("cgc"))->Value());
    f("TIPO_PESSOA_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("tipo_pessoa"))->Value());
    TField* entidade = q->FieldByName(QStringLiteral("id_entidade"));
    if (!entidade->IsNull() && U_Rotinas_BD::EntidadeAtiva(entidade->AsFloat()) == 0) {
        MessageDlg(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "), mtError, {mbOK});
        Abort();
    }
    if (q->FieldByName(QStringLiteral("situacao"))->AsString() == QLatin1String("B")) {
        MessageBox(QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado"), QStringLiteral("Fornecedor bloqueado"),
                   MB_OK | MB_ICONWARNING);
        if (DBEdit2->CanFocus())
            DBEdit2->SetFocus();
        Abort();
    }
}

void TF_Titulo_Pagar_Detalhe::DBEdit10Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (DBEdit10->Text().trimmed().isEmpty() || !emEdicao(t))
        return;
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.Banco"), QStringLiteral("Nome"), QStringLiteral("Codigo_Banco"), nome,
                                  t->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value());
    t->FieldByName(QStringLiteral("NOME_BANCO"))->SetAsString(texto(nome));
}

void TF_Titulo_Pagar_Detalhe::MascaraFavorecido(const QString& TipoPessoa)
{
    lblCNPJ->SetCaption(TipoPessoa == QLatin1String("J") ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
    Q_Aux->Close();
    Q_Aux->ParamByName(QStringLiteral("TIPO_ENTIDADE"))->SetAsString(TipoPessoa);
    Q_Aux->Open();
    const QString mascara = Q_Aux->IsEmpty() ? QString() : Q_Aux->FieldByName(QStringLiteral("MASCARA"))->AsString();
    Browse->Q_TituloPagar->FieldByName(QStringLiteral("CGC_FAVORECIDO"))->SetEditMask(mascara);
}

void TF_Titulo_Pagar_Detalhe::edtFavorecidoExit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    if (inteiro(f("CODIGO_FAVORECIDO")->Value()) == 0)
        return;
    // The payee's account registered on the title's supplier's entity.
    auto q = abreConsulta(
        {QStringLiteral("SELECT /*PRG #4044*/ F.ID_ENTIDADE, F.RAZAO_SOCIAL, F.CGC, F.TIPO_PESSOA, CCE.CODIGO_BANCO, CCE.AGENCIA, CCE.DIGITO_AGENCIA,"),
         QStringLiteral("       CCE.CONTA, CCE.DIGITO_CONTA, B.NOME NOME_BANCO, CCE.TIPO_PESSOA_FAVORECIDO"),
         QStringLiteral("  FROM KORVEL_FIN.CONTA_CORRENTE_ENTIDADE CCE, KORVEL_MAT.FORNECEDOR F, KORVEL_MAT.FORNECEDOR F2, KORVEL_FIN.BANCO B"),
         QStringLiteral(" WHERE F.CODIGO_FORNECEDOR = :CODIGO_FAVORECIDO AND CCE.CODIGO_BANCO = B.CODIGO_BANCO"),
         QStringLiteral("   AND CCE.ID_ENTIDADE_FAVORECIDO = F.ID_ENTIDADE AND CCE.ID_ENTIDADE = F2.ID_ENTIDADE"),
         QStringLiteral("   AND F2.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR")},
        {{QStringLiteral("CODIGO_FAVORECIDO"), f("CODIGO_FAVORECIDO")->Value()}, {QStringLiteral("CODIGO_FORNECEDOR"), f("CODIGO_FORNECEDOR")->Value()}});
    if (!emEdicao(t))
        t->Edit();
    if (q->IsEmpty()) {
        for (const char* n : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"})
            f(n)->Clear();
        MessageDlg(QStringLiteral("Favorecido inválido, ou não ativo no Sistema!"), mtWarning, {mbOK});
        Abort();
    }
    auto v = [&q](const char* n) { return texto(q->FieldByName(QString::fromLatin1(n))->Value()); };
    f("RAZAO_FAVORECIDO")->SetAsString(v("RAZAO_SOCIAL"));
    f("CGC_FAVORECIDO")->SetAsString(v("CGC"));
    f("BANCO_FAV")->SetAsString(v("CODIGO_BANCO") + QStringLiteral("-") + v("NOME_BANCO"));
    f("CODIGO_AGENCIA_FAV")->SetAsString(v("AGENCIA") + QStringLiteral("-") + v("DIGITO_AGENCIA"));
    f("CONTA_CORRENTE_FAV")->SetAsString(v("CONTA") + QStringLiteral("-") + v("DIGITO_CONTA"));
    f("CODIGO_BANCO_FAVORECIDO_CCE")->SetValue(q->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value());
    f("TIPO_PESSOA_FAVORECIDO_CCE")->SetAsString(v("TIPO_PESSOA_FAVORECIDO"));
    f("CONTA_FAVORECIDO_CCE")->SetAsString(v("CONTA"));
    f("DIGITO_CONTA_FAVORECIDO_CCE")->SetAsString(v("DIGITO_CONTA"));
    f("AGENCIA_FAVORECIDO_CCE")->SetAsString(v("AGENCIA"));
    f("DIGITO_AGENCIA_CCE")->SetAsString(v("DIGITO_AGENCIA"));
    MascaraFavorecido(v("TIPO_PESSOA_FAVORECIDO"));
}

void TF_Titulo_Pagar_Detalhe::edtOrdemExpExit(QObject*)
{
    Variant descricao;
    const QString codigo = edtOrdemExp->Text().trimmed();
    bool numero = false;
    codigo.toLongLong(&numero);
    if (numero)
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("korvel_ven.ordem_venda"), QStringLiteral("Descricao"), QStringLiteral("id_ordem_Venda"),
                                      descricao, Variant(codigo.toLongLong()));
    lblOrdemVenda->SetCaption(texto(descricao));
}

// Each search puts the chosen code into its column and leaves the field as a typed code would.
namespace {

void poeCodigo(TQuery* t, const char* coluna, const Variant& escolhido)
{
    if (escolhido.IsNull())
        return;
    if (!emEdicao(t))
        t->Edit();
    t->FieldByName(QString::fromLatin1(coluna))->SetValue(escolhido);
}

void foca(TControl* c)
{
    if (c->CanFocus())
        c->SetFocus();
}

} // namespace

void TF_Titulo_Pagar_Detalhe::b_EmpresaClick(QObject*)
{
    foca(DBEdit20);
    const Variant r = pesquisaGlobal5(kEmpresas, 1, 1, 2);
    if (r.IsNull())
        return;
    poeCodigo(Browse->Q_TituloPagar, "CODIGO_EMPRESA", r);
    DBEdit20Exit(DBEdit20);
}

void TF_Titulo_Pagar_Detalhe::B_LocalClick(QObject*)
{
    foca(DBEdit13);
    const Variant r = pesquisaGlobal5(kEmpresas, 1, 1, 2);
    if (r.IsNull())
        return;
    poeCodigo(Browse->Q_TituloPagar, "CODIGO_EMPRESA_LOCAL", r);
    DBEdit13Exit(DBEdit13);
}

void TF_Titulo_Pagar_Detalhe::B_EspecieClick(QObject*)
{
    foca(DBEdit15);
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    const Variant r = pesquisaGlobal({QStringLiteral("SELECT /*PRG #4044*/ E.descricao \"Descrição\", E.Codigo_especie \"Código\" FROM KORVEL_FIN.ESPECIE_TITULO E"),
                                      QStringLiteral(" WHERE EXISTS (SELECT 1 FROM korvel_fin.especie_titulo_usuario EU"),
                                      QStringLiteral("               WHERE EU.id_especie_titulo = E.sequencial_especie_titulo AND EU.usuario = :USUARIO)"),
                                      QStringLiteral(" ORDER BY E.descricao")},
                                     2, false, {{QStringLiteral("USUARIO"), Variant(usuario.trimmed().toUpper())}});
    if (r.IsNull())
        return;
    poeCodigo(Browse->Q_TituloPagar, "CODIGO_ESPECIE", r);
    DBEdit15Exit(DBEdit15);
}

void TF_Titulo_Pagar_Detalhe::b_FornecedorClick(QObject*)
{
    foca(DBEdit2);
    const Variant r = pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #4044*/ F.razao_social \"Nome\", F.codigo_fornecedor \"Código\", F.cgc \"CNPJ\", F.nome_fantasia \"Nome Fantasia\" "
                       "FROM KORVEL_MAT.Fornecedor F, korvel_ven.v_entidade e WHERE e.id_entidade = F.id_entidade AND F.situacao = 'A'"),
        2, 1, 1);
    if (r.IsNull())
        return;
    poeCodigo(Browse->Q_TituloPagar, "CODIGO_FORNECEDOR", r);
    DBEdit2Exit(DBEdit2);
}

void TF_Titulo_Pagar_Detalhe::b_BancoClick(QObject*)
{
    foca(DBEdit10);
    const Variant r = pesquisaGlobal({QStringLiteral("SELECT /*PRG #4044*/ Nome \"Banco\", Codigo_Banco \"Código\" FROM KORVEL_FIN.Banco WHERE nome like :wordsearch")}, 2, true);
    if (r.IsNull())
        return;
    poeCodigo(Browse->Q_TituloPagar, "CODIGO_BANCO", r);
    DBEdit10Exit(DBEdit10);
}

void TF_Titulo_Pagar_Detalhe::b_indiceClick(QObject*)
{
    foca(DBEdit4);
    const Variant r = pesquisaGlobal({QStringLiteral("SELECT /*PRG #4044*/ descricao \"Descricao\", codigo_indice \"Código\" FROM KORVEL_FIN.Indice")}, 2, false);
    if (r.IsNull())
        return;
    poeCodigo(Browse->Q_TituloPagar, "CODIGO_INDICE", r);
    DBEdit4Exit(DBEdit4);
}

void TF_Titulo_Pagar_Detalhe::btnFavorecidoClick(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (t->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->IsNull()) {
        MessageDlg(QStringLiteral("Informe o Fornecedor!"), mtError, {mbOK});
        Abort();
    }
    foca(edtFavorecido);
    const Variant r = pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #4044*/ F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Razão Social\", CCE.CONTA || '-' || CCE.DIGITO_CONTA \"Conta\", "
                       "CCE.AGENCIA || '-' || CCE.DIGITO_AGENCIA \"Agência\", F.CGC \"CNPJ\" "
                       "FROM KORVEL_FIN.CONTA_CORRENTE_ENTIDADE CCE, KORVEL_MAT.FORNECEDOR F, KORVEL_MAT.FORNECEDOR F2 "
                       "WHERE F.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO AND CCE.ID_ENTIDADE = F2.ID_ENTIDADE AND F2.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
        1, 3, 2, {{QStringLiteral("CODIGO_FORNECEDOR"), t->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()}});
    if (r.IsNull())
        return;
    poeCodigo(t, "CODIGO_FAVORECIDO", r);
    edtFavorecidoExit(edtFavorecido);
}

void TF_Titulo_Pagar_Detalhe::btnOrdemVendaClick(QObject*)
{
    foca(edtOrdemExp);
    const Variant r = pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #7801*/ O.Descricao \"Descrição\", o.id_ordem_venda \"Nº Orden de Venda\", "
                       "O.numero_referencia_frigorifico \"N° Ref. Frigorífico\", O.numero_referencia_cliente \"N° Ref. Cliente\" "
                       "FROM korvel_ven.ordem_venda O"),
        2, 1, 1);
    if (r.IsNull())
        return;
    TQuery* t = Browse->Q_TituloPagar;
    if (!emEdicao(t))
        t->Edit();
    edtOrdemExp->SetText(r.AsString());
    t->FieldByName(QStringLiteral("ID_ORDEM_VENDA"))->SetValue(r);
    edtOrdemExpExit(edtOrdemExp);
}

void TF_Titulo_Pagar_Detalhe::PageControl1Change(QObject*)
{
    // The invoice's cost rows follow the title when it is saved, not when a page is chosen.
    TQuery* t = Browse->Q_TituloPagar;
    TTabSheet* pagina = PageControl1->ActivePage();
    if (pagina == TabSheet3)
        ReabreModalidades();
    desabilita_origem_avulso();
    if (pagina == TabSheet4) {
        const Variant indice = t->FieldByName(QStringLiteral("CODIGO_INDICE"))->Value();
        const Variant nacional = configuracao(QStringLiteral("MOEDA_NACIONAL"));
        const bool estrangeira = !indice.IsNull() && !nacional.IsNull() && indice.AsInteger() != nacional.AsInteger();
        ExibePainelCotacao(estrangeira);
        if (estrangeira) {
            QString cifra;
            RetornaCifraMoeda(indice, cifra);
            lbMoedaEstrangeira->SetCaption(cifra);
        }
        TField* aberto = t->FieldByName(QStringLiteral("VALOR_ABERTO"));
        if (!aberto->IsNull() && aberto->AsFloat() == 0 && emEdicao(t))
            t->FieldByName(QStringLiteral("COTACAO_HOJE"))->SetValue(Variant(0));
    }
    if (pagina == tbFavorecido)
        MascaraFavorecido(t->FieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO_CCE"))->AsString());
}

} // namespace korvel::payables
