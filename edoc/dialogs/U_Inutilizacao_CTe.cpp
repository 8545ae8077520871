/*
 * Takes a range of CT-e numbers out of use: builds the entry form, posts the range to the
 * e-document manager and records an accepted one. Showing the form fills the company box and looks
 * up that company's carrier; the carrier field, its search button and the company box all lead to
 * edtEmitenteExit, which turns the code into idEntidadeEmit and reloads the list. Saving runs from
 * the confirmation through inutiliza, which checks the entry, to enviarInutilizacao, which posts
 * it. The answer must pass validaException before validaRetornoInutilizacao, since the latter
 * inserts without judging it. Protocol, answer text and default carrier are module variables.
 */
#include "edoc/dialogs/U_Inutilizacao_CTe.h"

#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_Inutilizacao_eDoc.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

#include <QRegularExpressionValidator>

namespace korvel::edoc {

using namespace korvel::ui;
using U_Rotinas_BD::ProximoValorSequencia;
using U_Rotinas_BD::RetornaEmpresaAtual;

namespace {
namespace inutilizacao_cte_local {

// Kept for the life of the module, shared by every opening of the dialog.
QString gProtocolo;
QString gRetorno;
// Holds the carrier's entity id, not the code typed in edtEmitente; 0 when the company last looked
// up has no carrier.
double gEmitenteDefault = 0;

using U_Rotinas_BD::NovaConsulta;

TLabel* rotulo(QWidget* pai, const QString& texto, int x, int y, int w = 120)
{
    auto* l = new TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(x, y, w, 18);
    return l;
}

TEdit* edita(QWidget* pai, const char* nome, int x, int y, int w)
{
    auto* e = new TEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetBounds(x, y, w, 24);
    return e;
}

// Cuts up to two leading comma-separated parts off an error answer: "a,b,c,d" becomes "c,d", "a,b"
// becomes "b", and a text without commas comes back whole.
QString semDoisPrefixos(QString texto)
{
    for (int i = 0; i < 2; ++i) {
        const int p = int(texto.indexOf(QLatin1Char(',')));
        if (p >= 0)
            texto = texto.mid(p + 1);
    }
    return texto;
}

// The carrier of that code that issues CT-e: its entity id and name; none when it is no carrier.
bool transportadora(double codigo, Variant& id, QString& nome)
{
    // The join with TRANSPORTADORA and its flag is what makes an entity a carrier here; the search
    // in sbEmitenteClick and the default lookup use the same condition, so the three must change
    // together.
    auto q = NovaConsulta(QStringLiteral("SELECT en.id_entidade, en.nome FROM KORVEL_VEN.ENTIDADE en, KORVEL_VEN.TRANSPORTADORA t\n"
                                         " WHERE t.id_entidade = en.id_entidade AND t.gerar_conhecimento_transporte = 1\n"
                                         "   AND en.codigo_entidade = :codigo"));
    q->ParamByName(QStringLiteral("codigo"))->SetAsFloat(codigo);
    q->Open();
    // Both outputs are emptied when nothing is found, so a caller can copy them without testing
    // the result and never keeps the previous carrier.
    if (q->IsEmpty()) {
        id = Variant();
        nome.clear();
        return false;
    }
    id = q->Fields(0)->Value();
    nome = q->Fields(1)->AsString();
    return true;
}

} // namespace inutilizacao_cte_local
} // namespace

TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(TF_eDoc* manager, QWidget* owner) : TF_DetailGrid5(owner), manager_(manager)
{
    setObjectName(QStringLiteral("F_Inutilizacao_CTe"));
    SetCaption(QStringLiteral("Inutilização CTe"));
    SetClientSize(860, 470);
    B_Novo->SetVisible(false);
    // The handler already installed is kept and run first; the button texts are set after it, so
    // they stand whatever it puts there.
    auto criacaoBase = OnCreate;
    OnCreate = [this, criacaoBase](QObject* s) {
        if (criacaoBase)
            criacaoBase(s);
        B_Grava->SetCaption(QStringLiteral("&Inutilizar"));
        B_Grava->SetHint(QStringLiteral("Inutiliza faixa de numeração"));
    };

    auto* entrada = new TPanel(this);
    entrada->setObjectName(QStringLiteral("Panel1"));
    entrada->SetBevelOuter(bvNone);
    entrada->SetAlign(alTop);
    entrada->SetHeight(160);
    inutilizacao_cte_local::rotulo(entrada, QStringLiteral("Empresa"), 8, 8);
    DBLookupComboBox1 = new TComboBox(entrada);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->SetBounds(8, 26, 420, 24);
    inutilizacao_cte_local::rotulo(entrada, QStringLiteral("Emitente"), 440, 8);
    edtEmitente = inutilizacao_cte_local::edita(entrada, "edtEmitente", 440, 26, 90);
    // Digits only, at most ten; an empty field is allowed and later reads as code 0.
    edtEmitente->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), edtEmitente));
    sbEmitente = new TSpeedButton(entrada);
    sbEmitente->setObjectName(QStringLiteral("sbEmitente"));
    sbEmitente->SetCaption(QStringLiteral("..."));
    sbEmitente->SetBounds(534, 26, 28, 24);
    lblEmitente = inutilizacao_cte_local::rotulo(entrada, QString(), 570, 30, 280);
    lblEmitente->setObjectName(QStringLiteral("lblEmitente"));
    inutilizacao_cte_local::rotulo(entrada, QStringLiteral("Série"), 8, 58);
    DBEdit1 = inutilizacao_cte_local::edita(entrada, "DBEdit1", 8, 76, 60);
    inutilizacao_cte_local::rotulo(entrada, QStringLiteral("Faixa Inicial"), 76, 58);
    DBEdit2 = inutilizacao_cte_local::edita(entrada, "DBEdit2", 76, 76, 100);
    inutilizacao_cte_local::rotulo(entrada, QStringLiteral("Faixa Final"), 184, 58);
    DBEdit3 = inutilizacao_cte_local::edita(entrada, "DBEdit3", 184, 76, 100);
    inutilizacao_cte_local::rotulo(entrada, QStringLiteral("Motivo"), 8, 106);
    DBEdit4 = inutilizacao_cte_local::edita(entrada, "DBEdit4", 8, 124, 840);
    // Together with the minimum in validaFaixaInutilizacao this leaves reasons of 15 to 60
    // characters.
    DBEdit4->SetMaxLength(60);
    for (TEdit* e : {DBEdit1, DBEdit2, DBEdit3})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));

    Q_Inutilizacoes = new TQuery(this);
    Q_Inutilizacoes->setObjectName(QStringLiteral("Q_Inutilizacoes"));
    Q_Inutilizacoes->SetDatabaseName(QStringLiteral("Data_Base"));
    // The list depends on the carrier alone, not on the company, and leaves out rows without a
    // protocol. The alias motivo_formatado is the name the grid column below binds to.
    Q_Inutilizacoes->SQL().SetText(QStringLiteral(
        "SELECT n.serie, n.numero_inicial, n.numero_final, SUBSTR(n.motivo, 1, 250) motivo_formatado, n.data_criacao,\n"
        "       n.numero_protocolo, n.usuario_criacao\n"
        "  FROM KORVEL_FIS.CTE_INUTILIZACAO n\n"
        " WHERE n.numero_protocolo IS NOT NULL AND n.id_entidade_emit = :id_entidade_emit\n"
        " ORDER BY n.data_criacao DESC"));
    DS_Inutilizacoes = new TDataSource(this);
    DS_Inutilizacoes->SetDataSet(Q_Inutilizacoes);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("SERIE"), QStringLiteral("Série"), 40);
    DBGrid1->AddColumn(QStringLiteral("NUMERO_INICIAL"), QStringLiteral("Faixa Inicial"), 75);
    DBGrid1->AddColumn(QStringLiteral("NUMERO_FINAL"), QStringLiteral("Faixa Final"), 75);
    DBGrid1->AddColumn(QStringLiteral("MOTIVO_FORMATADO"), QStringLiteral("Motivo"), 280);
    DBGrid1->AddColumn(QStringLiteral("DATA_CRIACAO"), QStringLiteral("Data"), 135);
    DBGrid1->AddColumn(QStringLiteral("NUMERO_PROTOCOLO"), QStringLiteral("Protocolo"), 120);
    DBGrid1->AddColumn(QStringLiteral("USUARIO_CRIACAO"), QStringLiteral("Usuário"), 80);
    DBGrid1->SetDataSource(DS_Inutilizacoes);

    // Handlers are attached once the controls and the query exist, because FormShow and the
    // carrier handlers use them straight away.
    FirstTabField = DBEdit1;
    OnShow = [this](QObject* s) { FormShow(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    sbEmitente->OnClick = [this](QObject* s) { sbEmitenteClick(s); };
    edtEmitente->OnExit = [this](QObject* s) { edtEmitenteExit(s); };
    // F3 in the carrier field does the same as pressing the search button.
    edtEmitente->OnKeyDown = [this](QObject*, TKey& k, Qt::KeyboardModifiers) {
        if (k == VK_F3)
            sbEmitente->Click();
    };
    // QComboBox::activated fires when the user picks an item, not when the index is set from code.
    // FormShow therefore has to call setarEmitenteDefault itself after selecting the current
    // company.
    connect(DBLookupComboBox1, qOverload<int>(&QComboBox::activated), this,
            [this](int) { RunHandler(this, [this] { DBLookupComboBox1CloseUp(DBLookupComboBox1); }); });
}

// The manager is held as a plain pointer and is not deleted here; it must stay alive as long as
// the dialog can send.
TF_Inutilizacao_CTe::~TF_Inutilizacao_CTe() = default;

// The setters write module variables and the getters are static, so a caller can read the last
// result without a dialog instance. The values stay until the next accepted answer replaces them.
void TF_Inutilizacao_CTe::setarProtocolo(const QString& numero_protocolo) { inutilizacao_cte_local::gProtocolo = numero_protocolo; }
void TF_Inutilizacao_CTe::setarRetorno(const QString& retorno_edoc) { inutilizacao_cte_local::gRetorno = retorno_edoc; }
QString TF_Inutilizacao_CTe::ultimoProtocolo() { return inutilizacao_cte_local::gProtocolo; }
QString TF_Inutilizacao_CTe::ultimoRetorno() { return inutilizacao_cte_local::gRetorno; }
double TF_Inutilizacao_CTe::emitenteDefault() { return inutilizacao_cte_local::gEmitenteDefault; }

// Maps the position in the company box to its code through empresas, which FormShow fills in the
// same order. No selection gives 0, which then serves as the company code in the queries.
double TF_Inutilizacao_CTe::empresaEscolhida() const
{
    const int i = DBLookupComboBox1->ItemIndex();
    return i >= 0 && i < empresas.size() ? empresas.at(i) : 0;
}

// Starts a new range with a fresh key and an empty entry. It also forgets the carrier id but
// leaves the code in edtEmitente, so a caller that still needs the carrier has to save it
// beforehand or resolve it afterwards.
void TF_Inutilizacao_CTe::Q_inutilizacaoCTeAfterInsert()
{
    idCteInutilizacao = ProximoValorSequencia(QStringLiteral("KORVEL_FIS.SQ_CTE_INUTILIZACAO"));
    idEntidadeEmit = Variant();
    nomeEmitente.clear();
    for (TEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        e->SetText(QString());
}

// The base class prepares its part first. A range is begun before the carrier lookup, because
// Q_inutilizacaoCTeAfterInsert clears idEntidadeEmit and would wipe out a carrier found earlier.
void TF_Inutilizacao_CTe::FormShow(QObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    Q_inutilizacaoCTeAfterInsert();
    // Only companies the database function lists as permitted are offered. The code is padded to
    // two digits, so company 9 shows as "( 09) " and its name, the blank being Oracle's place for
    // the sign; sorting by this text puts 9 before 10.
    auto q = inutilizacao_cte_local::NovaConsulta(QStringLiteral("SELECT e.codigo_empresa, '(' || TO_CHAR(e.codigo_empresa, '09') || ') ' || e.razao_social texto\n"
                                         "  FROM KORVEL_FIS.EMPRESA e\n"
                                         " WHERE e.codigo_empresa IN (SELECT ep.codigo_empresa FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()) ep)\n"
                                         " ORDER BY 2"));
    q->Open();
    QStringList textos;
    empresas.clear();
    // Codes and texts are collected in one loop so that position i means the same company in both
    // lists; empresaEscolhida relies on this.
    for (; !q->Eof(); q->Next()) {
        empresas << q->Fields(0)->AsFloat();
        textos << q->Fields(1)->AsString();
    }
    DBLookupComboBox1->SetItems(textos);
    Variant atual;
    // A current company that is not among the permitted ones gives index -1, so nothing is
    // selected and empresaEscolhida returns 0.
    DBLookupComboBox1->SetItemIndex(int(empresas.indexOf(double(RetornaEmpresaAtual(atual)))));
    // The manager's CT-e view, which would name its carrier, is not in this version: the
    // company's own carrier is looked up.
    setarEmitenteDefault();
}

// Looks for the carrier whose CPF/CNPJ equals that of the chosen company, comparing digits only so
// that punctuation does not matter. If several match, the first row is taken.
void TF_Inutilizacao_CTe::setarEmitenteDefault()
{
    // Reset before the query, so a company without a carrier does not keep the default of the one
    // before.
    inutilizacao_cte_local::gEmitenteDefault = 0;
    auto q = inutilizacao_cte_local::NovaConsulta(QStringLiteral("SELECT en.id_entidade, en.codigo_entidade FROM KORVEL_VEN.ENTIDADE en, KORVEL_VEN.TRANSPORTADORA t,"
                                         " KORVEL_FIS.EMPRESA e\n"
                                         " WHERE e.codigo_empresa = :empresa AND KORVEL.so_numero(en.cpf_cnpj) = KORVEL.so_numero(e.cgc)\n"
                                         "   AND t.id_entidade = en.id_entidade AND t.gerar_conhecimento_transporte = 1"));
    q->ParamByName(QStringLiteral("empresa"))->SetAsFloat(empresaEscolhida());
    q->Open();
    // Without a carrier of its own the company leaves the typed code, idEntidadeEmit and the list
    // as they are.
    if (q->IsEmpty())
        return;
    idEntidadeEmit = q->Fields(0)->Value();
    inutilizacao_cte_local::gEmitenteDefault = q->Fields(0)->AsFloat();
    // A code already typed is kept; the default fills only an empty or zero field. The call below
    // then resolves whatever code the field holds, so a typed carrier takes the place of the id
    // set above.
    if (edtEmitente->Text().trimmed().toDouble() == 0)
        edtEmitente->SetText(q->Fields(1)->AsString());
    edtEmitenteExit(edtEmitente);
}

// The one place where a carrier code becomes an entity id. Typing, searching and the company
// default all end here, so idEntidadeEmit, nomeEmitente and the list change together. An unknown
// code gives a null id, which empties the list and makes inutiliza refuse the entry.
void TF_Inutilizacao_CTe::edtEmitenteExit(QObject*)
{
    const double codigo = edtEmitente->Text().trimmed().toDouble();
    Variant id;
    QString nome;
    const bool achou = inutilizacao_cte_local::transportadora(codigo, id, nome);
    if (codigo != 0)
        lblEmitente->SetCaption(achou ? nome : QString());
    idEntidadeEmit = id;
    nomeEmitente = nome;
    atualizaGrid();
}

// Closes and reopens the list so that it runs with the new parameter value.
void TF_Inutilizacao_CTe::atualizaGrid()
{
    Q_Inutilizacoes->Close();
    // The query still runs without a carrier: comparing with NULL is never true in SQL, so the
    // list opens empty instead of keeping the previous carrier's rows. The type is set because a
    // null carries none of its own.
    if (idEntidadeEmit.IsNull()) {
        Q_Inutilizacoes->ParamByName(QStringLiteral("id_entidade_emit"))->SetDataType(ftFloat);
        Q_Inutilizacoes->ParamByName(QStringLiteral("id_entidade_emit"))->Clear();
    } else {
        Q_Inutilizacoes->ParamByName(QStringLiteral("id_entidade_emit"))->SetAsFloat(idEntidadeEmit.AsFloat());
    }
    Q_Inutilizacoes->Open();
}

// Offers the carriers in the search window and puts the chosen one's code in the field. If nothing
// is chosen, the code already there is resolved again.
void TF_Inutilizacao_CTe::sbEmitenteClick(QObject*)
{
    if (edtEmitente->CanFocus())
        edtEmitente->SetFocus();
    Variant escolha;
    framework::F_PesquisaGlobal5->Open(QStringLiteral("SELECT en.codigo_entidade \"Emitente\", en.nome \"Razão Social\", en.id_entidade\n"
                                                      "  FROM KORVEL_VEN.ENTIDADE en, KORVEL_VEN.TRANSPORTADORA t\n"
                                                      " WHERE t.id_entidade = en.id_entidade AND t.gerar_conhecimento_transporte = 1\n"
                                                      " ORDER BY en.nome"),
                                       3, escolha, QString(), framework::pgWordSearch, Variant(3), Variant(2));
    if (!escolha.IsNull() && !escolha.AsString().isEmpty()) {
        // The search hands back the entity id, while the field holds the code the user knows, so
        // the id is translated before it is shown.
        auto q = inutilizacao_cte_local::NovaConsulta(QStringLiteral("SELECT codigo_entidade FROM KORVEL_VEN.ENTIDADE WHERE id_entidade = :id"));
        q->ParamByName(QStringLiteral("id"))->SetAsFloat(escolha.AsFloat());
        q->Open();
        if (!q->IsEmpty())
            edtEmitente->SetText(q->Fields(0)->AsString());
    }
    edtEmitenteExit(edtEmitente);
}

// The first call reopens the list for the carrier in force. If the new company has a carrier,
// setarEmitenteDefault goes through edtEmitenteExit and reopens it once more.
void TF_Inutilizacao_CTe::DBLookupComboBox1CloseUp(QObject*)
{
    atualizaGrid();
    setarEmitenteDefault();
}

// The question comes before the checks, so an incomplete entry is refused after the user has said
// yes.
void TF_Inutilizacao_CTe::B_GravaClick(QObject*)
{
    if (MessageDlg(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), mtConfirmation, {mbYes, mbNo}) == mrYes)
        inutiliza();
}

// Checks the entry and sends it. The carrier check is passed in as a function so that it runs
// after the empty-field checks and before the range and reason checks, which keeps the messages in
// the order of the fields. A refusal leaves through Abort and nothing is sent.
void TF_Inutilizacao_CTe::inutiliza()
{
    const QString inicial = DBEdit2->Text().trimmed();
    const QString final_ = DBEdit3->Text().trimmed();
    const QString serie = DBEdit1->Text().trimmed();
    validaFaixaInutilizacao(inicial, final_, serie, DBEdit4->Text(), [this] {
        if (idEntidadeEmit.IsNull()) {
            MessageDlg(QStringLiteral("O Emitente deve ser preenchido!"), mtError, {mbOK});
            Abort();
        }
    });
    try {
        // Failures in sending are reported inside this call and do not come back as exceptions, so
        // a normal return does not mean that the range was accepted.
        enviarInutilizacao(inicial, final_, empresaEscolhida(), serie, DBEdit4->Text());
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Problemas ao Inutilizar numeração!\r") + ExceptionMessage(e));
    }
}

// Reads the company's connection settings, prepares the manager, posts the range and hands the
// answer on. The CNPJ sent is that of the carrier in idEntidadeEmit, not the company's, so the
// carrier must be resolved before this is called.
void TF_Inutilizacao_CTe::enviarInutilizacao(const QString& inicial, const QString& final_, double empresa, const QString& serie,
                                             const QString& motivo)
{
    try {
        auto p = inutilizacao_cte_local::NovaConsulta(QStringLiteral(
            "SELECT TO_CHAR(SYSDATE,'YY') ANO, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA,\n"
            "       KORVEL.SO_NUMERO(ENT.CPF_CNPJ) CNPJ\n"
            "  FROM KORVEL_NFE.PARAMETROS P, KORVEL_FIS.EMPRESA E, KORVEL_VEN.ENTIDADE ENT\n"
            " WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND P.CODIGO_EMPRESA = :codigo_empresa AND ENT.ID_ENTIDADE = :id_entidade"));
        p->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(empresa);
        p->ParamByName(QStringLiteral("id_entidade"))->SetAsFloat(idEntidadeEmit.AsFloat());
        p->Open();
        // Stops before anything is sent; the exception is taken by the handler at the end of this
        // method.
        if (p->IsEmpty()) {
            MessageDlg(QStringLiteral("Parâmetros não cadastrados para empresa %1! Por Favor verifique!").arg(qint64(empresa)), mtError, {mbOK});
            throw Exception(QStringLiteral("Parâmetros não cadastrados para empresa %1!").arg(qint64(empresa)));
        }
        auto campo = [&](const char* nome) { return p->FieldByName(QString::fromLatin1(nome))->AsString().trimmed(); };
        ServerURL = QStringLiteral("http://") + campo("EDOC_HOST") + QLatin1Char(':') + campo("EDOC_PORTA");
        const QString cnpj = campo("CNPJ");
        // Passing through a number drops a leading zero: "25" stays "25", "05" becomes "5".
        const QString ano = QString::number(campo("ANO").toInt());
        // Address and client data are handed over before the post, which is given just the path.
        manager_->ServerURL = ServerURL;
        // The password is read directly because campo trims its values, and blanks at its ends
        // would be lost.
        manager_->configuraCliente(cnpj, campo("EDOC_GRUPO"), campo("EDOC_USUARIO"), p->FieldByName(QStringLiteral("EDOC_SENHA"))->AsString());
        // These names form the request and must match what the manager expects. The same list
        // feeds both the single fields and the text built below.
        const QList<QPair<QString, QString>> campos{{QStringLiteral("Ano"), ano},         {QStringLiteral("cnpj"), cnpj},
                                                   {QStringLiteral("Serie"), serie},      {QStringLiteral("CTIni"), inicial},
                                                   {QStringLiteral("CTFin"), final_},     {QStringLiteral("Justificativa"), motivo}};
        QString arquivo;
        // Repeats the fields as name=value lines, leaving out empty ones. Series 1 with numbers 10
        // to 12 gives the lines "Serie=1", "CTIni=10" and "CTFin=12" among the others, each ended
        // by CR LF.
        for (const auto& [nome, valor] : campos)
            if (!valor.isEmpty())
                arquivo += nome + QLatin1Char('=') + valor + QStringLiteral("\r\n");
        QList<QPair<QString, QString>> corpo = campos;
        corpo.append({QStringLiteral("arquivo"), arquivo});
        const QString retorno = manager_->requisicaoPost(QStringLiteral("/ManagerAPIWeb/cte/inutiliza"), corpo);
        // Throws on a refusal, so the insert in the next call is reached only with an accepted
        // answer.
        validaException(retorno);
        validaRetornoInutilizacao(retorno);
    } catch (const std::exception& e) {
        // Errors from the settings, the request, the answer check and the insert all end here. The
        // text passes through semSegredos before it is shown.
        MessageDlg(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r") + manager_->semSegredos(ExceptionMessage(e)), mtError, {mbOK});
    }
}

// Accepts an answer only if it contains "|102|" and none of the failure words. "EXCEPTION" is
// matched in capitals only, the two spellings of the rejection in any case. Anything else, an
// empty answer included, is thrown as an error.
void TF_Inutilizacao_CTe::validaException(const QString& retorno)
{
    const bool aceita = retorno.contains(QLatin1String("|102|")) && !retorno.contains(QLatin1String("EXCEPTION"))
                        && !retorno.contains(QLatin1String("REJEICAO"), Qt::CaseInsensitive)
                        && !retorno.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive);
    if (!aceita)
        throw Exception(inutilizacao_cte_local::semDoisPrefixos(retorno));
}

// Splits the accepted answer, stores the range and begins a new one. "777|102|Feito;ok" first
// becomes "777 102 Feito ok"; the part before the first blank, "777", is the protocol, "102" is
// dropped and "Feito ok" is shown. The separators have to become blanks before the split, as the
// cuts look for blanks.
void TF_Inutilizacao_CTe::validaRetornoInutilizacao(const QString& retorno)
{
    QString texto = retorno.trimmed();
    texto.replace(QLatin1Char('|'), QLatin1Char(' '));
    texto.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString protocolo;
    int branco = int(texto.indexOf(QLatin1Char(' ')));
    if (branco >= 0) {
        protocolo = texto.left(branco);
        texto = texto.mid(branco + 1);
    }
    // The status code goes with the blank after it.
    branco = int(texto.indexOf(QLatin1Char(' ')));
    if (branco >= 0)
        texto = texto.mid(branco + 1);
    // Kept before the insert, so protocol and text remain readable even if storing the range
    // fails.
    setarProtocolo(protocolo);
    setarRetorno(texto);

    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // A transaction already open belongs to someone else: the insert joins it, and commit or
    // rollback is left to whoever opened it.
    const bool propria = db && !db->InTransaction();
    if (propria)
        db->StartTransaction();
    try {
        // The range keeps its company also when the company has no carrier entity of its own.
        auto q = inutilizacao_cte_local::NovaConsulta(QStringLiteral(
            "INSERT INTO KORVEL_FIS.CTE_INUTILIZACAO (ID_CTE_INUTILIZACAO, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO,"
            " USUARIO_CRIACAO, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, ID_ENTIDADE_EMIT)"
            " VALUES (:ID, :SERIE, :INICIAL, :FINAL, SYSDATE, USER, :MOTIVO, :EMPRESA, :PROTOCOLO, :EMITENTE)"));
        // The key was drawn when the range began. A failed insert does not draw another, so a new
        // attempt uses the same one.
        q->ParamByName(QStringLiteral("ID"))->SetAsFloat(idCteInutilizacao);
        // Series, numbers and reason are read from the fields again, not passed in, so the fields
        // must still hold what was sent.
        q->ParamByName(QStringLiteral("SERIE"))->SetAsString(DBEdit1->Text().trimmed());
        q->ParamByName(QStringLiteral("INICIAL"))->SetAsFloat(DBEdit2->Text().trimmed().toDouble());
        q->ParamByName(QStringLiteral("FINAL"))->SetAsFloat(DBEdit3->Text().trimmed().toDouble());
        q->ParamByName(QStringLiteral("MOTIVO"))->SetAsString(DBEdit4->Text());
        q->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(empresaEscolhida());
        q->ParamByName(QStringLiteral("PROTOCOLO"))->SetDataType(ftString);
        // An answer that starts with a separator yields an empty protocol. The range is then
        // stored with NULL, and the list leaves it out.
        if (protocolo.isEmpty())
            q->ParamByName(QStringLiteral("PROTOCOLO"))->Clear();
        else
            q->ParamByName(QStringLiteral("PROTOCOLO"))->SetAsString(protocolo);
        q->ParamByName(QStringLiteral("EMITENTE"))->SetAsFloat(idEntidadeEmit.AsFloat());
        q->ExecSQL();
        if (propria)
            db->Commit();
    } catch (...) {
        if (propria)
            db->Rollback();
        // Passed on so that enviarInutilizacao shows the error; the entry is left as typed.
        throw;
    }
    // Shown after the commit, so the message never precedes the stored row.
    MessageDlg(texto, mtInformation, {mbOK});
    // Copied first because the next call clears idEntidadeEmit.
    const Variant emitente = idEntidadeEmit;
    Q_inutilizacaoCTeAfterInsert();
    // The list stays on the carrier just used; the new range has no carrier until one is given.
    idEntidadeEmit = emitente;
    atualizaGrid();
    // From here inutiliza refuses a further range until edtEmitenteExit has resolved a carrier
    // again.
    idEntidadeEmit = Variant();
}

} // namespace korvel::edoc
