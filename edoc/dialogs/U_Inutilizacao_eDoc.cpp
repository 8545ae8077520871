/*
 * Takes a range of NF-e or NFS-e numbers of the current company out of use, through the e-document
 * manager, and records what it accepts. A module variable set by setarTipoInutilizacao picks the
 * kind, which decides both the rows abreLista shows and the address enviarInutilizacao posts to.
 * Saving runs from the confirmation to inutiliza, then enviarInutilizacao, then validaException
 * and validaRetornoInutilizacao; the last one inserts without judging the answer, so the check has
 * to come first. An idInutilizacao of 0 means that no key has been drawn for the entry. The entry
 * checks in validaFaixaInutilizacao are a free function that the CT-e dialog uses too.
 */
#include "edoc/dialogs/U_Inutilizacao_eDoc.h"

#include "edoc/U_eDoc.h"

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
namespace inutilizacao_edoc_local {

// Kept for the life of the module, shared by every opening of the dialog.
double gNotaServicoEletronica = 0;
// Protocol and text of the last accepted answer, readable after the dialog has closed; a later
// accepted answer replaces them.
QString gProtocolo;
QString gRetorno;

using U_Rotinas_BD::NovaConsulta;

TLabel* rotulo(QWidget* pai, const QString& texto, int x, int y)
{
    auto* l = new TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(x, y, 120, 18);
    return l;
}

TEdit* edita(QWidget* pai, const char* nome, int x, int y, int w)
{
    auto* e = new TEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetBounds(x, y, w, 24);
    return e;
}

// Everything up to and including the first comma, then up to the next one, goes; a missing comma
// removes nothing.
QString semDoisPrefixos(QString texto)
{
    // Traced with "E1,55,Falha, x": the first pass leaves "55,Falha, x", the second "Falha, x".
    // Commas in the message itself survive because the loop stops after two cuts.
    for (int i = 0; i < 2; ++i) {
        const int p = int(texto.indexOf(QLatin1Char(',')));
        if (p >= 0)
            texto = texto.mid(p + 1);
    }
    return texto;
}

} // namespace inutilizacao_edoc_local
} // namespace

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(TF_eDoc* manager, QWidget* owner) : TF_DetailGrid5(owner), manager_(manager)
{
    setObjectName(QStringLiteral("F_Inutilizacao_eDoc"));
    SetCaption(QStringLiteral("Inutilização"));
    SetClientSize(860, 440);
    B_Novo->SetVisible(false);
    auto criacaoBase = OnCreate;
    // Runs the earlier handler first and sets the button texts afterwards, so its own texts cannot
    // replace these.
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
    entrada->SetHeight(112);
    inutilizacao_edoc_local::rotulo(entrada, QStringLiteral("Série"), 8, 8);
    DBEdit1 = inutilizacao_edoc_local::edita(entrada, "DBEdit1", 8, 26, 60);
    inutilizacao_edoc_local::rotulo(entrada, QStringLiteral("Faixa Inicial"), 76, 8);
    DBEdit2 = inutilizacao_edoc_local::edita(entrada, "DBEdit2", 76, 26, 100);
    inutilizacao_edoc_local::rotulo(entrada, QStringLiteral("Faixa Final"), 184, 8);
    DBEdit3 = inutilizacao_edoc_local::edita(entrada, "DBEdit3", 184, 26, 100);
    inutilizacao_edoc_local::rotulo(entrada, QStringLiteral("Operação"), 292, 8);
    cmbOperacao = new TComboBox(entrada);
    cmbOperacao->setObjectName(QStringLiteral("cmbOperacao"));
    cmbOperacao->SetBounds(292, 26, 130, 24);
    // The position of an item is the value stored as the operation, 0 or 1, so the order here must
    // agree with the digits in the texts.
    cmbOperacao->SetItems({QStringLiteral("0 - Entrada"), QStringLiteral("1 - Saída")});
    cmbOperacao->SetItemIndex(1);
    inutilizacao_edoc_local::rotulo(entrada, QStringLiteral("Motivo"), 8, 56);
    DBEdit4 = inutilizacao_edoc_local::edita(entrada, "DBEdit4", 8, 74, 840);
    // The reason is kept cut to 60 characters.
    DBEdit4->SetMaxLength(60);
    // Numbers are whole and positive; the series is a number as well.
    for (TEdit* e : {DBEdit1, DBEdit2, DBEdit3})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
    // QLineEdit::textEdited reports the user's typing and not a setText from code. The first
    // keystroke of an entry draws its key, later ones find it already set, and filling the fields
    // by program draws none.
    for (TEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (idInutilizacao == 0)
                Q_inutilizacaoEdocAfterInsert();
        });
    // The operation changes only by choosing an item with the mouse.
    cmbOperacao->OnKeyDown = [](QObject*, TKey& k, Qt::KeyboardModifiers) { k = VK_NONE; };
    // Stops the typed character as well, since the handler above covers only the key press itself.
    cmbOperacao->OnKeyPress = [](QObject*, QChar& k) { k = QChar(0); };

    Q_Inutilizacoes = new TQuery(this);
    Q_Inutilizacoes->setObjectName(QStringLiteral("Q_Inutilizacoes"));
    Q_Inutilizacoes->SetDatabaseName(QStringLiteral("Data_Base"));
    // One union of two selects gated by the kind: every range of the company with a protocol for
    // NF-e, only those of the company's NFS-e series for NFS-e.
    Q_Inutilizacoes->SQL().SetText(QStringLiteral(
        "SELECT n.serie, n.numero_inicial, n.numero_final, substr(n.motivo,1,250) motivo_formatado, n.data_criacao,"
        " n.numero_protocolo, n.usuario_criacao, n.indicador_operacao"
        "  FROM KORVEL_MAT.INUTILIZACAO_NFE n"
        " WHERE n.codigo_empresa = :codigo_empresa AND n.numero_protocolo IS NOT NULL AND :tipo = 0"
        " UNION ALL "
        "SELECT n.serie, n.numero_inicial, n.numero_final, substr(n.motivo,1,250) motivo_formatado, n.data_criacao,"
        " n.numero_protocolo, n.usuario_criacao, n.indicador_operacao"
        "  FROM KORVEL_MAT.INUTILIZACAO_NFE n, KORVEL_VEN.PARAMETROS p"
        " WHERE n.codigo_empresa = :codigo_empresa2 AND n.numero_protocolo IS NOT NULL AND :tipo2 <> 0"
        "   AND p.codigo_empresa = n.codigo_empresa AND n.serie = p.serie_nfse"
        " ORDER BY 5 DESC"));
    DS_Inutilizacoes = new TDataSource(this);
    DS_Inutilizacoes->setObjectName(QStringLiteral("DS_Inutilizacoes"));
    // The grid reads through this source, so closing and reopening the query in abreLista is
    // enough to refresh it.
    DS_Inutilizacoes->SetDataSet(Q_Inutilizacoes);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("SERIE"), QStringLiteral("Série"), 40);
    DBGrid1->AddColumn(QStringLiteral("NUMERO_INICIAL"), QStringLiteral("Faixa Inicial"), 75);
    DBGrid1->AddColumn(QStringLiteral("NUMERO_FINAL"), QStringLiteral("Faixa Final"), 75);
    // Bound to the alias given in both halves of the query; the halves must keep the same columns
    // in the same order for the union and for its sort by the fifth column, the date.
    DBGrid1->AddColumn(QStringLiteral("MOTIVO_FORMATADO"), QStringLiteral("Motivo"), 230);
    DBGrid1->AddColumn(QStringLiteral("DATA_CRIACAO"), QStringLiteral("Data"), 135);
    DBGrid1->AddColumn(QStringLiteral("NUMERO_PROTOCOLO"), QStringLiteral("Protocolo"), 120);
    DBGrid1->AddColumn(QStringLiteral("USUARIO_CRIACAO"), QStringLiteral("Usuário"), 70);
    DBGrid1->AddColumn(QStringLiteral("INDICADOR_OPERACAO"), QStringLiteral("Operação"), 65);
    DBGrid1->SetDataSource(DS_Inutilizacoes);

    FirstTabField = DBEdit1;
    // The list is opened when the form is shown, not here, because the company is not read until
    // then.
    OnShow = [this](QObject* s) { FormShow(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
}

TF_Inutilizacao_eDoc::~TF_Inutilizacao_eDoc() = default;

// Checks a range before it is sent, for this dialog and the CT-e one. It returns only if all is
// well; otherwise it shows one message and leaves through Abort, so the first failure hides the
// later ones. Numbers and series are expected already trimmed, because a blank would pass as
// filled. The caller's own check, if given, runs once the series is known to be filled.
void validaFaixaInutilizacao(const QString& inicial, const QString& final_, const QString& serie, const QString& motivo,
                             const std::function<void()>& depoisDaSerie)
{
    // Abort throws, so the checks after a refusal are not reached and need no return of their own.
    auto recusa = [](const QString& texto, TMsgDlgType tipo) {
        MessageDlg(texto, tipo, {mbOK});
        Abort();
    };
    if (inicial.isEmpty())
        recusa(QStringLiteral("O Campo faixa inicial deve ser preenchido!"), mtError);
    if (final_.isEmpty())
        recusa(QStringLiteral("O Campo faixa final deve ser preenchido!"), mtError);
    if (serie.isEmpty())
        recusa(QStringLiteral("O Campo Série deve ser preenchido!"), mtError);
    // An empty function means that the caller has no check to add.
    if (depoisDaSerie)
        depoisDaSerie();
    // Compared as numbers, since as text "9" would come after "10" and a range from 9 to 10 would
    // be refused. Equal ends pass, which is a range of one number.
    if (final_.toLongLong() < inicial.toLongLong())
        recusa(QStringLiteral("O campo faixa inicial não pode ser maior que o campo faixa final!"), mtWarning);
    // Counts the text as typed, blanks included: 14 characters are refused, 15 pass.
    if (motivo.size() < 15)
        recusa(QStringLiteral("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!"), mtError);
}

// Zero stands for NF-e, any other value for NFS-e. Set it before the form is shown, because the
// list is loaded then; the value is read again when a range is sent.
void TF_Inutilizacao_eDoc::setarTipoInutilizacao(double pnota_servico_eletronica) { inutilizacao_edoc_local::gNotaServicoEletronica = pnota_servico_eletronica; }
double TF_Inutilizacao_eDoc::tipoInutilizacao() { return inutilizacao_edoc_local::gNotaServicoEletronica; }
void TF_Inutilizacao_eDoc::setarProtocolo(const QString& numero_protocolo) { inutilizacao_edoc_local::gProtocolo = numero_protocolo; }
void TF_Inutilizacao_eDoc::setarRetorno(const QString& retorno_edoc) { inutilizacao_edoc_local::gRetorno = retorno_edoc; }
QString TF_Inutilizacao_eDoc::ultimoProtocolo() { return inutilizacao_edoc_local::gProtocolo; }
QString TF_Inutilizacao_eDoc::ultimoRetorno() { return inutilizacao_edoc_local::gRetorno; }

// Reads the current company before loading the list, which is filtered by it. The entry fields are
// not touched.
void TF_Inutilizacao_eDoc::FormShow(QObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    Variant empresa;
    codigoEmpresa = double(RetornaEmpresaAtual(empresa));
    abreLista();
}

// Reloads the list for codigoEmpresa and the kind in force. It runs on showing the form and after
// a range has been stored.
void TF_Inutilizacao_eDoc::abreLista()
{
    // Reduced to 0 or 1 so that exactly one half of the union can return rows: with 0 the first
    // half applies, with 1 the second.
    const int tipo = inutilizacao_edoc_local::gNotaServicoEletronica != 0 ? 1 : 0;
    Q_Inutilizacoes->Close();
    // Each half of the union has parameter names of its own, so company and kind are both given
    // twice and must stay equal.
    Q_Inutilizacoes->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(codigoEmpresa);
    Q_Inutilizacoes->ParamByName(QStringLiteral("codigo_empresa2"))->SetAsFloat(codigoEmpresa);
    Q_Inutilizacoes->ParamByName(QStringLiteral("tipo"))->SetAsInteger(tipo);
    Q_Inutilizacoes->ParamByName(QStringLiteral("tipo2"))->SetAsInteger(tipo);
    Q_Inutilizacoes->Open();
}

// Begins an entry by drawing its key. Callers test idInutilizacao for 0 first, so that one entry
// does not use up several keys.
void TF_Inutilizacao_eDoc::Q_inutilizacaoEdocAfterInsert()
{
    idInutilizacao = ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_INUTILIZACAO_NFE"));
    indicadorOperacao = cmbOperacao->ItemIndex();
}

// Nothing is checked or sent unless the user answers yes.
void TF_Inutilizacao_eDoc::B_GravaClick(QObject*)
{
    if (MessageDlg(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), mtConfirmation, {mbYes, mbNo}) == mrYes)
        inutiliza();
}

// Checks the entry, makes sure that it has a company and a key, and sends it. These fields must be
// set before the call below, because validaRetornoInutilizacao takes them from the object when it
// inserts.
void TF_Inutilizacao_eDoc::inutiliza()
{
    const QString inicial = DBEdit2->Text().trimmed();
    const QString final_ = DBEdit3->Text().trimmed();
    const QString serie = DBEdit1->Text().trimmed();
    validaFaixaInutilizacao(inicial, final_, serie, DBEdit4->Text());
    try {
        Variant empresa;
        // Read again at the moment of sending, so the range goes to the company that is current
        // now and not to the one found when the form was shown.
        codigoEmpresa = double(RetornaEmpresaAtual(empresa));
        // Covers an entry that was never typed into, for example fields filled by program, for
        // which no keystroke has drawn a key.
        if (idInutilizacao == 0)
            Q_inutilizacaoEdocAfterInsert();
        enviarInutilizacao(inicial, final_, codigoEmpresa, serie, DBEdit4->Text());
    } catch (const EAbort&) {
        // A cancel already shown to the user passes unchanged instead of being wrapped in the
        // error text below.
        throw;
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Problemas ao Inutilizar numeração!\r") + ExceptionMessage(e));
    }
}

// Fetches the company's connection settings, prepares the manager and posts the range. The CNPJ is
// the company's own, reduced to digits. Failures are shown here and not thrown on, so inutiliza
// cannot tell a refusal from a success.
void TF_Inutilizacao_eDoc::enviarInutilizacao(const QString& inicial, const QString& final_, double empresa, const QString& serie,
                                              const QString& motivo)
{
    try {
        auto p = inutilizacao_edoc_local::NovaConsulta(QStringLiteral(
            "SELECT TO_CHAR(SYSDATE,'YY') ANO, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA,"
            " KORVEL.SO_NUMERO(E.CGC) CNPJ"
            "  FROM KORVEL_NFE.PARAMETROS P, KORVEL_FIS.EMPRESA E"
            " WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND P.CODIGO_EMPRESA = :codigo_empresa"));
        p->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(empresa);
        p->Open();
        // Returns an empty text when the company has no settings row, so the lines below need no
        // test of their own.
        auto campo = [&](const char* nome) { return p->IsEmpty() ? QString() : p->FieldByName(QString::fromLatin1(nome))->AsString().trimmed(); };
        // Without parameters the address is incomplete and the request fails as any other.
        ServerURL = QStringLiteral("http://") + campo("EDOC_HOST") + QLatin1Char(':') + campo("EDOC_PORTA");
        const QString grupo = campo("EDOC_GRUPO");
        const QString cnpj = campo("CNPJ");
        // Without a settings row the empty text converts to 0 and "0" is sent.
        const QString ano = QString::number(campo("ANO").toInt());
        // The manager receives the address and the client data before the request that uses them.
        manager_->ServerURL = ServerURL;
        manager_->configuraCliente(cnpj, grupo, campo("EDOC_USUARIO"), p->IsEmpty() ? QString() : p->FieldByName(QStringLiteral("EDOC_SENHA"))->AsString());
        // The kind is read at this moment and selects the service; the fields posted are the same
        // for both.
        const QString caminho = inutilizacao_edoc_local::gNotaServicoEletronica != 0 ? QStringLiteral("/ManagerAPIWeb/nfse/inutiliza") : QStringLiteral("/ManagerAPIWeb/nfe/inutiliza");
        const QString retorno = manager_->requisicaoPost(caminho, {{QStringLiteral("Grupo"), grupo},
                                                                   {QStringLiteral("CNPJ"), cnpj},
                                                                   {QStringLiteral("Ano"), ano},
                                                                   {QStringLiteral("Serie"), serie},
                                                                   {QStringLiteral("NFIni"), inicial},
                                                                   {QStringLiteral("NFFin"), final_},
                                                                   {QStringLiteral("Justificativa"), motivo}});
        // A refused answer leaves through an exception here, so the range is not stored.
        validaException(retorno);
        validaRetornoInutilizacao(retorno);
    } catch (const std::exception& e) {
        // The place where errors of the request, the answer check and the insert reach the user,
        // after semSegredos has gone over the text.
        MessageDlg(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r") + manager_->semSegredos(ExceptionMessage(e)), mtError, {mbOK});
    }
}

// An answer counts as accepted with "|102|" in it and no failure word. "X,1,Rejeição: y" fails on
// both counts, and the exception carries "Rejeição: y" once the two leading parts are cut.
void TF_Inutilizacao_eDoc::validaException(const QString& retorno)
{
    const bool aceita = retorno.contains(QLatin1String("|102|")) && !retorno.contains(QLatin1String("EXCEPTION"))
                        && !retorno.contains(QLatin1String("REJEICAO"), Qt::CaseInsensitive)
                        && !retorno.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive);
    if (!aceita)
        throw Exception(inutilizacao_edoc_local::semDoisPrefixos(retorno));
}

// Takes the accepted answer apart, stores the range and empties the entry. "777|102|A,Feito"
// becomes "777 102 A,Feito"; "777" is the protocol, and the text after the first comma, "Feito",
// is what the user sees. Without a comma the rest stays whole, code included: "777|102|Feito"
// shows "102 Feito".
void TF_Inutilizacao_eDoc::validaRetornoInutilizacao(const QString& retorno)
{
    QString texto = retorno.trimmed();
    texto.replace(QLatin1Char('|'), QLatin1Char(' '));
    texto.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString protocolo;
    const int branco = int(texto.indexOf(QLatin1Char(' ')));
    if (branco >= 0) {
        protocolo = texto.left(branco);
        texto = texto.mid(branco + 1);
    }
    const int virgula = int(texto.indexOf(QLatin1Char(',')));
    if (virgula >= 0)
        texto = texto.mid(virgula + 1);
    // Set ahead of the database work, so the manager's answer stays available even when the insert
    // fails.
    setarProtocolo(protocolo);
    setarRetorno(texto);

    // The range is the satellite's own write: its transaction, started here when none is open.
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // Only a transaction started here is committed or rolled back here; inside an outer one the
    // insert shares that one's fate. Without a database object no transaction is handled at all.
    const bool propria = db && !db->InTransaction();
    if (propria)
        db->StartTransaction();
    try {
        auto q = inutilizacao_edoc_local::NovaConsulta(QStringLiteral(
            "INSERT INTO KORVEL_MAT.INUTILIZACAO_NFE (ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO,"
            " USUARIO_CRIACAO, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, INDICADOR_OPERACAO)"
            " VALUES (:ID, :SERIE, :INICIAL, :FINAL, SYSDATE, USER, :MOTIVO, :EMPRESA, :PROTOCOLO, :INDICADOR)"));
        q->ParamByName(QStringLiteral("ID"))->SetAsFloat(idInutilizacao);
        // The values come from the form and from codigoEmpresa, not from what was posted, so
        // neither may change between the request and this point.
        q->ParamByName(QStringLiteral("SERIE"))->SetAsString(DBEdit1->Text().trimmed());
        q->ParamByName(QStringLiteral("INICIAL"))->SetAsFloat(DBEdit2->Text().trimmed().toDouble());
        q->ParamByName(QStringLiteral("FINAL"))->SetAsFloat(DBEdit3->Text().trimmed().toDouble());
        q->ParamByName(QStringLiteral("MOTIVO"))->SetAsString(DBEdit4->Text());
        q->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(codigoEmpresa);
        // A missing protocol is stored as NULL, and abreLista does not show such rows.
        if (protocolo.isEmpty())
            q->ParamByName(QStringLiteral("PROTOCOLO"))->Clear();
        else
            q->ParamByName(QStringLiteral("PROTOCOLO"))->SetAsString(protocolo);
        q->ParamByName(QStringLiteral("INDICADOR"))->SetAsInteger(indicadorOperacao);
        q->ExecSQL();
        if (propria)
            db->Commit();
    } catch (...) {
        if (propria)
            db->Rollback();
        // The error goes on to enviarInutilizacao for display. Key and fields are left alone, so
        // the user can try again with the same entry.
        throw;
    }
    // The entry starts empty again; a further range draws a key of its own.
    idInutilizacao = 0;
    for (TEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        e->SetText(QString());
    // Reloaded before the message, so the new range is already in the list while the user reads
    // the answer.
    abreLista();
    MessageDlg(texto, mtInformation, {mbOK});
}

} // namespace korvel::edoc
