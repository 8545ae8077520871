// The XML dialog: one document by its access key from the manager service of received XMLs, by
// file, or from a folder by the key in its file name; the layout version read from the document's
// root routes it to the mapping form of that version, which is shown and released.
#include "xml_import/U_Dados_XML_Novo.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/textos_de_para.h"
#include "xml_import/de_para_comum.h"

#include "framework/forms/screen_helpers.h"
#include "framework/forms/toolbar_strip.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/U_Manager_EDoc.h"
#include "platform/data/query.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"
#include "platform/xml/xmldom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace korvel::xml_import {

namespace {

// What the dialog asks of the mapping form it created, of whichever version.
template <class F>
auto doDePara(framework::TF_DetailGrid5* f, F&& pergunta)
{
    // Calls pergunta with the concrete form, so one generic lambda serves both versions. The
    // second cast is used without a test: f must be a living V2 or V3 form, never null. Because
    // the return type is deduced from both branches, the lambda must give the same type for either
    // form.
    if (auto* v2 = qobject_cast<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo*>(f))
        return pergunta(*v2);
    return pergunta(*qobject_cast<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo*>(f));
}

} // namespace

using namespace korvel::ui;

// Points at the dialog built last. The constructor sets it, and the destructor clears it only
// while it still refers to the instance being destroyed.
TF_Dados_XML_Novo* F_Dados_XML_Novo = nullptr;

namespace {

// Settings group shared by salvarRegistro and carregarRegistro; renaming it would make the folders
// already remembered unreachable.
const QString kChaveRegistroXml = QStringLiteral("NotaEntradaImportacaoXML");

const QString kNotaNaoEncontrada = QStringLiteral(
    "Nota Fiscal não encontrada! \r\nPor favor, verifique estes passos:\r\n\r\n1) Integridade do XML ( Pode estar corrompido).\r\n"
    "2) Está salvo em formato ANSI.\r\nCaso afirmativo siga os seguintes passos:\r\n1) Descarte o XML enviado pelo fornecedor.\r\n"
    "2) Efetue o download do XML no site da receita federal utilizando a chave de acesso da nota e o Certificado Digital.\r\n"
    "3) Salve em formato ANSI.\r\n4) Importe novamente na pasta do edoc.\r\n5) Tente novamente.");

// A document without its authorisation protocol (a bare NFe or CTe) is refused before its version
// is looked at, in the words the import tab uses: its version sits on an inner element, where the
// routing would read none. A text that is no document is left to the routing's own message.
void confereProcessado(const QString& xml, bool nfe)
{
    // Parsing here serves only to reach the root. A parse failure returns silently, and
    // retornaVersao later meets the same text and yields its fallback.
    Ref<IXMLDocument> d = NewXMLDocument();
    try {
        d->LoadFromXML(xml);
    } catch (const std::exception&) {
        return;
    }
    comum::confereRaiz(d, nfe, "http://www.portalfiscal.inf.br/nfe");
}

TQuery* consultaDialogo(QObject* dono, const char* nome, const QString& sql)
{
    // The query is only prepared here, not opened. Its users close it, set the parameters and open
    // it, in that order.
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

template <class T>
T* pecaDialogo(QWidget* pai, const char* nome, int x, int y, int w, int h)
{
    // The bounds are relative to pai, so the coordinates passed by the constructor count from the
    // corner of the panel and not of the form.
    T* c = new T(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetBounds(x, y, w, h);
    return c;
}

// A file name without an extension gets ".xml".
QString comExtensaoXml(const QString& nome)
{
    // Only the part after the last dot counts as an extension: "nota" becomes "nota.xml", while
    // "nota.txt" and "nota.1" stay as they are. Applying it twice changes nothing more, which
    // matters because both the exit handler and the import call it on the same edit.
    return QFileInfo(nome).suffix().isEmpty() ? nome + QStringLiteral(".xml") : nome;
}

// The document's text, decoded as its declaration says.
QString textoDoArquivo(const QString& arquivo)
{
    // Opened without the text flag, so line ends are not translated on the way in. The file closes
    // when f goes out of scope, on the throwing path too.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo ") + arquivo);
    // The text as received: the signature of the document covers its every character.
    return XMLTextFromBytes(f.readAll());
}

QSettings preferenciasXml()
{
    // Settings are kept per user. QSettings can be neither copied nor moved, so the object has to
    // be returned directly from this expression, and callers must initialise their variable
    // straight from the call.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tolvex"), QStringLiteral("preferencias"));
}

} // namespace

// Builds the controls in their NFe state, then the three queries, and wires the events last. The
// selections made while building therefore cannot reach a handler that touches a control not yet
// created.
TF_Dados_XML_Novo::TF_Dados_XML_Novo(QWidget* owner) : TF_Single_Form(owner)
{
    setObjectName(QStringLiteral("F_Dados_XML_Novo"));
    SetCaption(QStringLiteral("Dados XML"));
    SetClientSize(620, 290);
    B_Importa = framework::AddToolbarButton(ToolBar1, QStringLiteral("B_Importa"), QStringLiteral("&Importa"),
                                            QStringLiteral("Importar arquivo"), framework::ToolbarGlyph::Ok);
    // The import comes first on the strip, the exit after it.
    B_Importa->SetTag(0);
    B_Sair->SetTag(1);
    framework::ReorganizaBotoesToolBar(ToolBar1);

    auto* corpo = new TPanel(this);
    corpo->setObjectName(QStringLiteral("pnlDadosXml"));
    corpo->SetAlign(alClient);
    corpo->SetBevelOuter(bvNone);
    RGPTIPO = pecaDialogo<TRadioGroup>(corpo, "RGPTIPO", 10, 8, 180, 52);
    RGPTIPO->SetCaption(QStringLiteral("Tipo Documento"));
    RGPTIPO->SetItems({QStringLiteral("NFe"), QStringLiteral("CTe")});
    RGPTIPO->SetColumns(2);
    RGPTIPO->SetItemIndex(0);
    RGTipoImportacao = pecaDialogo<TRadioGroup>(corpo, "RGTipoImportacao", 200, 8, 180, 52);
    RGTipoImportacao->SetCaption(QStringLiteral("Tipo Importação"));
    RGTipoImportacao->SetItems({QStringLiteral("Arquivo"), QStringLiteral("Pasta")});
    RGTipoImportacao->SetColumns(2);
    RGTipoImportacao->SetItemIndex(0);
    // Choosing between file and folder applies to CTe alone; RGPTIPOClick enables this group when
    // CTe is selected and disables it again for NFe.
    RGTipoImportacao->SetEnabled(false);

    lblComando = pecaDialogo<TLabel>(corpo, "lblComando", 10, 70, 300, 18);
    lblComando->SetCaption(QStringLiteral("Chave de Acesso"));
    edt_ChaveAcesso = pecaDialogo<TEdit>(corpo, "edt_ChaveAcesso", 10, 90, 560, 24);
    // An access key has 44 characters. This edit also holds a path in the CTe modes, so
    // RGPTIPOClick lifts the limit there and restores it for NFe.
    edt_ChaveAcesso->SetMaxLength(44);
    b_arquivo = pecaDialogo<TSpeedButton>(corpo, "b_arquivo", 574, 90, 30, 24);
    b_arquivo->SetCaption(QStringLiteral("..."));
    b_arquivo->SetHint(QStringLiteral("Selecionar arquivo XML"));
    b_arquivo->SetVisible(false);
    // Occupies the same rectangle as b_arquivo. At most one of the two may be visible: b_arquivo
    // for a CTe file, this one for a CTe folder.
    btnImportacaoPasta = pecaDialogo<TSpeedButton>(corpo, "btnImportacaoPasta", 574, 90, 30, 24);
    btnImportacaoPasta->SetCaption(QStringLiteral("..."));
    btnImportacaoPasta->SetHint(QStringLiteral("Selecionar pasta"));
    btnImportacaoPasta->SetVisible(false);

    lblChaveAcesso = pecaDialogo<TLabel>(corpo, "lblChaveAcesso", 10, 120, 300, 18);
    lblChaveAcesso->SetCaption(QStringLiteral("Chave de Acesso"));
    edtChaveAcesso = pecaDialogo<TEdit>(corpo, "edtChaveAcesso", 10, 140, 380, 24);
    edtChaveAcesso->SetMaxLength(44);
    lblCaminhoBackup = pecaDialogo<TLabel>(corpo, "lblCaminhoBackup", 10, 170, 300, 18);
    lblCaminhoBackup->SetCaption(QStringLiteral("Mover para"));
    edtCaminhoBackup = pecaDialogo<TEdit>(corpo, "edtCaminhoBackup", 10, 190, 560, 24);
    btnCaminhoBackup = pecaDialogo<TSpeedButton>(corpo, "btnCaminhoBackup", 574, 190, 30, 24);
    btnCaminhoBackup->SetCaption(QStringLiteral("..."));
    btnCaminhoBackup->SetHint(QStringLiteral("Selecionar pasta"));
    // Matches the initial choice of NFe: the controls of the folder mode start hidden.
    mostraModoPasta(false);
    AlignControls();

    // The outer join on V keeps the row of a company that has no sales parameters. The environment
    // then comes back null, while the manager's own parameters can still be read.
    Q_ParametrosEDoc = consultaDialogo(this, "Q_ParametrosEDoc", QStringList{
        QStringLiteral("SELECT P.XML_USUARIO, P.XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.XML_SENHA, P.EDOC_SERIE_SCAN,"),
        QStringLiteral("       P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, KORVEL.SO_NUMERO(E.CGC) CNPJ,"),
        QStringLiteral("       V.IDENTIFICACAO_AMBIENTE_NFE"),
        QStringLiteral("  FROM KORVEL_NFE.PARAMETROS P, KORVEL_FIS.EMPRESA E, KORVEL_VEN.PARAMETROS V"),
        QStringLiteral(" WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"),
        QStringLiteral("   AND V.CODIGO_EMPRESA(+) = E.CODIGO_EMPRESA"),
        QStringLiteral("   AND P.CODIGO_EMPRESA = :codigo_empresa"),
    }.join(QLatin1Char('\n')));
    Q_ConsultaNota = consultaDialogo(this, "Q_ConsultaNota",
                                     QStringLiteral("SELECT * FROM KORVEL_MAT.NOTA_ENTRADA\n"
                                                    " WHERE codigo_empresa = :codigo_empresa AND chave_acesso_nfe = :chave_acesso"));
    Q_CNPJDestinatario = consultaDialogo(this, "Q_CNPJDestinatario",
                                         QStringLiteral("SELECT CGC FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :codigo_empresa"));

    B_Importa->OnClick = [this](QObject* s) { B_ImportaClick(s); };
    auto* menu = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Importar1 = menu->Add(QStringLiteral("Importar1"), QStringLiteral("Importa"));
    // The menu passes the toolbar button as the sender, so both ways of importing run the same
    // handler with the same argument.
    Importar1->OnClick = [this](QObject*) { B_ImportaClick(B_Importa); };
    SetPopupMenu(menu);
    RGPTIPO->OnClick = [this](QObject* s) { RGPTIPOClick(s); };
    RGTipoImportacao->OnClick = [this](QObject* s) { RGTipoImportacaoClick(s); };
    b_arquivo->OnClick = [this](QObject* s) { b_arquivoClick(s); };
    btnImportacaoPasta->OnClick = [this](QObject* s) { btnImportacaoPastaClick(s); };
    btnCaminhoBackup->OnClick = [this](QObject* s) { btnCaminhoBackupClick(s); };
    edt_ChaveAcesso->OnExit = [this](QObject* s) { edt_ChaveAcessoExit(s); };
    // Both edits share one exit handler, and that handler reads edt_ChaveAcesso whichever of them
    // was left.
    edtChaveAcesso->OnExit = [this](QObject* s) { edt_ChaveAcessoExit(s); };
    edtCaminhoBackup->OnExit = [this](QObject* s) { edtCaminhoBackupExit(s); };
    for (TEdit* e : {edt_ChaveAcesso, edtChaveAcesso, edtCaminhoBackup})
        e->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers) { edtKeyDown(s, k); };
    // The handler set by the base form is copied before being replaced, so it still runs first.
    // Calling OnShow from inside the new handler instead would call itself without end.
    auto exibicaoBase = OnShow;
    OnShow = [this, exibicaoBase](QObject* s) {
        exibicaoBase(s);
        if (edt_ChaveAcesso->CanFocus())
            edt_ChaveAcesso->SetFocus();
    };
    F_Dados_XML_Novo = this;
}

TF_Dados_XML_Novo::~TF_Dados_XML_Novo()
{
    // A newer dialog may already have taken the global pointer; it must not be cleared by the end
    // of an older one.
    if (F_Dados_XML_Novo == this)
        F_Dados_XML_Novo = nullptr;
}

bool TF_Dados_XML_Novo::cte() const { return RGPTIPO->ItemIndex() == 1; }
// The selected index survives a switch to NFe, which only disables the group. A true result
// therefore means folder mode only together with cte(), and that is why the import and moverXML
// test both.
bool TF_Dados_XML_Novo::pasta() const { return RGTipoImportacao->ItemIndex() == 1; }

// --- opening -------------------------------------------------------------------------------------

void TF_Dados_XML_Novo::ImportaXML(QObject*, const Variant& CodigoEmpresa)
{
    // Closed first because the same query object serves each opening of the dialog, possibly for
    // another company.
    Q_ParametrosEDoc->Close();
    Q_ParametrosEDoc->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(CodigoEmpresa);
    Q_ParametrosEDoc->Open();
    codEmpresa = CodigoEmpresa;
    // Stops at the first required parameter that is missing and throws its own message, before the
    // dialog is shown. IsEmpty is tested ahead of the field, so a company without a row gets the
    // message of the first parameter in the list.
    for (const invoices::ParametroManager& p : invoices::kParametrosManager)
        if (Q_ParametrosEDoc->IsEmpty() || Q_ParametrosEDoc->FieldByName(QString::fromLatin1(p.campo))->IsNull())
            throw Exception(QString::fromUtf8(p.aviso));
    // Reads the current row, so it is usable only while Q_ParametrosEDoc is open and not empty;
    // the loop above has established that.
    auto campo = [this](const char* nome) { return Q_ParametrosEDoc->FieldByName(QString::fromLatin1(nome))->AsString(); };
    delimitador = campo("EDOC_DELIMITADOR");
    ambiente_ = campo("IDENTIFICACAO_AMBIENTE_NFE");
    const QString host = campo("XML_HOST");
    ServerURL = host.trimmed().left(4) == QLatin1String("http") ? host + QLatin1Char(':') + campo("XML_PORTA")
                                                                : QStringLiteral("http://") + host + QLatin1Char(':') + campo("XML_PORTA");
    usuario_ = campo("XML_USUARIO");
    senha_ = campo("XML_SENHA");
    grupo_ = campo("XML_GRUPO");
    cnpj_ = campo("CNPJ");
    // With FNotaEntradaNovo set, the dialog is locked to CTe for this run; otherwise it starts on
    // NFe with the choice left open.
    if (FNotaEntradaNovo) {
        RGPTIPO->SetItemIndex(1);
        RGPTIPO->SetEnabled(false);
    } else {
        RGPTIPO->SetItemIndex(0);
    }
    ShowModal();
}

// --- switching modes -----------------------------------------------------------------------------

void TF_Dados_XML_Novo::mostraModoPasta(bool mostra)
{
    // Shows or hides as one group what only the folder mode needs. The caption of the first edit
    // and b_arquivo are not touched here, so each caller has to set them to match.
    for (TControl* c : std::initializer_list<TControl*>{lblChaveAcesso, edtChaveAcesso, lblCaminhoBackup, edtCaminhoBackup,
                                                         btnCaminhoBackup, btnImportacaoPasta})
        c->SetVisible(mostra);
}

// Brings the whole dialog in line with the document type. The key typed for the folder search is
// dropped in every case; the first edit is emptied for NFe and for a CTe file, and filled with the
// remembered folder in folder mode.
void TF_Dados_XML_Novo::RGPTIPOClick(QObject*)
{
    edtChaveAcesso->SetText(QString());
    if (!cte()) {
        lblComando->SetCaption(QStringLiteral("Chave de Acesso"));
        b_arquivo->SetVisible(false);
        RGTipoImportacao->SetEnabled(false);
        mostraModoPasta(false);
        // The old content may be a path from a CTe mode, so it is emptied before the 44-character
        // limit returns.
        edt_ChaveAcesso->SetText(QString());
        edt_ChaveAcesso->SetMaxLength(44);
        return;
    }
    lblComando->SetCaption(QStringLiteral("Arquivo XML"));
    RGTipoImportacao->SetEnabled(true);
    // A path is longer than a key: only the key is held to 44 characters.
    edt_ChaveAcesso->SetMaxLength(0);
    if (pasta()) {
        lblComando->SetCaption(QStringLiteral("Caminho"));
        mostraModoPasta(true);
        b_arquivo->SetVisible(false);
        edt_ChaveAcesso->SetText(carregarRegistro(QStringLiteral("caminho")));
        edtCaminhoBackup->SetText(carregarRegistro(QStringLiteral("caminhoBackup")));
    } else {
        mostraModoPasta(false);
        b_arquivo->SetVisible(true);
        edt_ChaveAcesso->SetText(QString());
    }
}

void TF_Dados_XML_Novo::RGTipoImportacaoClick(QObject* Sender)
{
    // The key belongs to one search only and is not remembered, unlike the two folders loaded
    // below.
    edtChaveAcesso->SetText(QString());
    if (pasta()) {
        lblComando->SetCaption(QStringLiteral("Caminho"));
        mostraModoPasta(true);
        b_arquivo->SetVisible(false);
        edt_ChaveAcesso->SetText(carregarRegistro(QStringLiteral("caminho")));
        edtCaminhoBackup->SetText(carregarRegistro(QStringLiteral("caminhoBackup")));
        return;
    }
    // Since pasta() is false at this point, RGPTIPOClick takes its file branch for a CTe. That
    // also puts the caption back to "Arquivo XML" after folder mode had changed it to "Caminho".
    RGPTIPOClick(Sender);
    mostraModoPasta(false);
    b_arquivo->SetVisible(true);
    edt_ChaveAcesso->SetText(QString());
}

void TF_Dados_XML_Novo::edtKeyDown(QObject* Sender, TKey& Key)
{
    if (Key != VK_F3)
        return;
    // The visibility of the button decides whether F3 acts. With an NFe key there is no file to
    // choose and b_arquivo is hidden, so the key press does nothing; the same holds for the backup
    // button outside folder mode.
    if ((Sender == edt_ChaveAcesso || Sender == edtChaveAcesso) && b_arquivo->Visible())
        b_arquivo->Click();
    else if (Sender == edtCaminhoBackup && btnCaminhoBackup->Visible())
        btnCaminhoBackup->Click();
}

void TF_Dados_XML_Novo::b_arquivoClick(QObject*)
{
    FileDialogOptions o;
    o.Filter = QStringLiteral("xml|*.xml");
    QStringList arquivos;
    // A cancelled dialog leaves the edit as it was. Only the first file counts, because the import
    // takes one document at a time.
    if (!OpenDialog(o, arquivos) || arquivos.isEmpty() || pasta())
        return;
    edt_ChaveAcesso->SetText(comExtensaoXml(arquivos.first()));
}

void TF_Dados_XML_Novo::btnImportacaoPastaClick(QObject*)
{
    QString pastaEscolhida;
    // The selection starts at the folder remembered last, or with an empty path if none was
    // stored. Cancelling changes neither the edit nor the stored value.
    if (!SelectDirectory(QStringLiteral("Selecione uma pasta"), carregarRegistro(QStringLiteral("caminho")), pastaEscolhida))
        return;
    edt_ChaveAcesso->SetText(pastaEscolhida);
    salvarRegistro(pastaEscolhida, QStringLiteral("caminho"));
}

void TF_Dados_XML_Novo::btnCaminhoBackupClick(QObject*)
{
    QString pastaEscolhida;
    if (!SelectDirectory(QStringLiteral("Selecione uma pasta"), carregarRegistro(QStringLiteral("caminhoBackup")), pastaEscolhida))
        return;
    edtCaminhoBackup->SetText(pastaEscolhida);
    // Stored at once, so the choice survives even if the import is never started.
    salvarRegistro(pastaEscolhida, QStringLiteral("caminhoBackup"));
}

void TF_Dados_XML_Novo::edt_ChaveAcessoExit(QObject*)
{
    // For NFe the edit holds an access key, which must not be stored as a path. An empty edit is
    // skipped as well, so clearing it does not erase the remembered value.
    if (edt_ChaveAcesso->Text().isEmpty() || !cte())
        return;
    // Only a file name is completed; in folder mode the text is a directory, and an added ".xml"
    // would make it point elsewhere.
    if (!pasta())
        edt_ChaveAcesso->SetText(comExtensaoXml(edt_ChaveAcesso->Text()));
    salvarRegistro(edt_ChaveAcesso->Text(), QStringLiteral("caminho"));
}

void TF_Dados_XML_Novo::edtCaminhoBackupExit(QObject*)
{
    if (!edtCaminhoBackup->Text().isEmpty() && cte())
        salvarRegistro(edtCaminhoBackup->Text(), QStringLiteral("caminhoBackup"));
}

void TF_Dados_XML_Novo::salvarRegistro(const QString& dir, const QString& campo)
{
    // dir is the value and campo the name it is stored under, either "caminho" or "caminhoBackup".
    QSettings s = preferenciasXml();
    s.beginGroup(kChaveRegistroXml);
    s.setValue(campo, dir);
    s.endGroup();
    // Written out immediately, so that carregarRegistro, which opens its own QSettings, and any
    // other process see the new value.
    s.sync();
}

QString TF_Dados_XML_Novo::carregarRegistro(const QString& campo)
{
    QSettings s = preferenciasXml();
    // A group never written and a field never written both give an empty text, so callers need no
    // separate test for a first use.
    if (!s.childGroups().contains(kChaveRegistroXml))
        return QString();
    s.beginGroup(kChaveRegistroXml);
    return s.value(campo).toString();
}

// --- import --------------------------------------------------------------------------------------

void TF_Dados_XML_Novo::B_ImportaClick(QObject*)
{
    // Validates the input, then takes one of three routes: a CTe file, a CTe found in a folder by
    // its key, or an NFe fetched from the manager. Each route leaves the filled form in dePara_,
    // and mostraDePara at the end shows and releases it. Every refusal on the way leaves through
    // an exception, so the last call is reached only with a complete import.
    const QString comando = edt_ChaveAcesso->Text().trimmed();
    if (comando.isEmpty()) {
        MessageDlg(!cte()     ? QStringLiteral("É necessário informar uma chave de acesso! Por favor Verifique!")
                   : !pasta() ? QStringLiteral("É necessário informar um arquivo XML CTe válido! Por favor Verifique!")
                              : QStringLiteral("É necessário informar o caminho! Por favor Verifique!"),
                   mtWarning, {mbOK});
        Abort();
    }
    // Abort at its end leaves the whole import, so the checks below need no else: only the first
    // failing one is reported, with the focus put on the edit it concerns.
    auto recusa = [](const QString& msg, TEdit* foco) {
        MessageDlg(msg, mtWarning, {mbOK});
        if (foco->CanFocus())
            foco->SetFocus();
        Abort();
    };
    if (cte() && pasta()) {
        if (edtCaminhoBackup->Text().trimmed().isEmpty())
            recusa(QStringLiteral("É necessário informar o caminho de backup dos arquivos! Por favor Verifique!"), edtCaminhoBackup);
        if (edtChaveAcesso->Text().trimmed().isEmpty())
            recusa(QStringLiteral("É necessário informar a chave a ser localizada! Por favor Verifique!"), edtChaveAcesso);
        // Only the length is tested: 43 or 45 characters are refused, but any 44 pass, digits or
        // not. A wrong key of the right length simply finds no file.
        if (edtChaveAcesso->Text().trimmed().size() != 44)
            recusa(QStringLiteral("Informe uma chave válida! Por favor Verifique!"), edtChaveAcesso);
    }
    // Forgets the form of an earlier attempt that stopped before mostraDePara, so nothing below
    // can take it for the result of this one.
    dePara_ = nullptr;
    if (cte() && !pasta()) {
        // Repeated here because an import started from the keyboard or menu need not have passed
        // through the exit handler first.
        edt_ChaveAcesso->SetText(comExtensaoXml(edt_ChaveAcesso->Text()));
        if (!QFileInfo::exists(edt_ChaveAcesso->Text())) {
            MessageDlg(QStringLiteral("Arquivo Inexistente !"), mtError, {mbOK});
            if (edt_ChaveAcesso->CanFocus())
                edt_ChaveAcesso->SetFocus();
            Abort();
        }
        try {
            // Splitting at the line feed loses nothing: inicializaDePara joins the lines with the
            // same character, and a carriage return stays at the end of its line. "a\r\nb" becomes
            // "a\r" and "b", then "a\r\nb" again.
            inicializaDePara(textoDoArquivo(edt_ChaveAcesso->Text()).split(QLatin1Char('\n')), QStringLiteral("CTE"));
        } catch (const EAbort&) {
            // An Abort inside has already had its message, so it passes without the error box that
            // other exceptions get below.
            throw;
        } catch (const std::exception& e) {
            MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Erro ao Recuperar XML do Cte! "), MB_ICONERROR);
            throw;
        }
    } else if (cte()) {
        const QString chave = edtChaveAcesso->Text().trimmed();
        QDir origem(comando);
        bool achou = false;
        // Looks at the files directly in the folder, in name order, without entering subfolders.
        // The loop does not stop at a match: with "1-" and "2-" in front of the same key, both
        // files are read and the second one is imported.
        for (const QFileInfo& entrada : origem.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            // The key may stand anywhere in the name, so a prefix or a suffix such as "-cte" does
            // not hide the file. The existence test covers a file removed since the listing was
            // made.
            if (!entrada.fileName().contains(chave) || !entrada.exists())
                continue;
            sXML = textoDoArquivo(entrada.filePath()).split(QLatin1Char('\n'));
            // Creates the backup folder with its parents if needed, so that it exists by the time
            // moverXML copies into it.
            QDir().mkpath(edtCaminhoBackup->Text().trimmed());
            // These three fields tell moverXML which file to move and where to. They are filled
            // from the file actually read, not taken again from the edits, which the user could
            // change in between.
            CaminhoChaveAcesso = comando;
            CaminhoChaveAcessoBackup = edtCaminhoBackup->Text().trimmed();
            NomeArquivoImportado = entrada.fileName();
            achou = true;
        }
        if (!achou) {
            MessageDlg(QStringLiteral("Arquivo xml não encontrado!"), mtWarning, {mbOK});
            Abort();
        }
        inicializaDePara(sXML, QStringLiteral("CTE"));
    } else {
        QString versao;
        try {
            const QString xml = buscaXmlManager(comando);
            // The order matters: the reply must be a document with its protocol before its version
            // is asked, since a bare NFe would give no version and get the misleading message
            // about an unsupported layout.
            confereProcessado(xml, true);
            // The empty fallback means that a reply which is no XML, or a root without the
            // attribute, fails the version test below and is refused there.
            versao = retornaVersao({xml}, QString());
            // Both spellings of version 2 lead to the oldest form. 3.10 goes to the V2 form and
            // 4.00 to the V3 form; the numbers in the class names are not the layout versions.
            const bool versao1 = versao == QLatin1String("2.00") || versao == QLatin1String("2.0");
            if (!versao1 && versao != QLatin1String("4.00") && versao != QLatin1String("3.10")) {
                MessageDlg(QStringLiteral("Versão de XML não suportada! Apenas permitida versão 2.00, 3.10 e 4.00 do layout da NFe!"),
                           mtWarning, {mbOK});
                Abort();
            }
            sXML = QStringList{xml};
            if (versao1)
                dePara_ = criaDeParaV1(xml);
            else if (versao == QLatin1String("3.10"))
                dePara_ = criaDePara<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo>(xml, QStringLiteral("NFE"));
            else
                dePara_ = criaDePara<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(xml, QStringLiteral("NFE"));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Erro ao importar XML"), MB_ICONERROR);
            throw;
        }
        Q_ConsultaNota->Close();
        Q_ConsultaNota->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(codEmpresa);
        Q_ConsultaNota->ParamByName(QStringLiteral("chave_acesso"))->SetAsString(edt_ChaveAcesso->Text());
        Q_ConsultaNota->Open();
        // A row found here means the note has already been entered, so the import ends with its
        // number and entry date. Only the NFe route makes this check.
        if (!Q_ConsultaNota->IsEmpty()) {
            MessageDlg(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\rDocumento: ")
                           + Q_ConsultaNota->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString() + QStringLiteral("\r")
                           + QStringLiteral("Data de Entrada: ") + Q_ConsultaNota->FieldByName(QStringLiteral("DATA_ENTRADA"))->AsString(),
                       mtError, {mbOK});
            Abort();
        }
        // The recipient is compared with the company only when the environment parameter reads
        // "1"; with any other value, or none, the note goes on unchecked.
        if (ambiente_ == QLatin1String("1")) {
            Q_CNPJDestinatario->Close();
            Q_CNPJDestinatario->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(codEmpresa);
            Q_CNPJDestinatario->Open();
            // Compared by their digits: the company's number may be stored with its punctuation.
            // The oldest form reports the recipient on the dialog.
            const QString destinatario = qobject_cast<TF_Nota_Entrada_DE_PARA_Produtos*>(dePara_)
                                             ? CNPJDestinatario
                                             : doDePara(dePara_, [](auto& m) { return m.CNPJDestinatario; });
            if (U_Utilitarios_Texto::SoNumeros(destinatario)
                != U_Utilitarios_Texto::SoNumeros(Q_CNPJDestinatario->FieldByName(QStringLiteral("CGC"))->AsString())) {
                MessageBox(QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada."), QStringLiteral("Erro"),
                           MB_ICONERROR);
                // The member is cleared along with the release, so it does not keep the address of
                // a form that is gone.
                dePara_->Free();
                dePara_ = nullptr;
                Abort();
            }
        }
        TQuery fornecedor;
        fornecedor.SetDatabaseName(QStringLiteral("Data_Base"));
        fornecedor.SQL().SetText(QStringLiteral("SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, E.UF FROM KORVEL_MAT.FORNECEDOR F, KORVEL_VEN.ENTIDADE E\n"
                                                " WHERE F.ID_ENTIDADE = E.ID_ENTIDADE AND E.CPF_CNPJ = :CGC"));
        const QString emitente = doDePara(dePara_, [](auto& m) { return m.CNPJEmitente; });
        fornecedor.ParamByName(QStringLiteral("CGC"))->SetAsString(emitente);
        fornecedor.Open();
        // The issuer must already be registered as a supplier, as the mapping form needs its code;
        // nothing is created here on its behalf.
        if (fornecedor.IsEmpty()) {
            MessageBox(QStringLiteral("Fornecedor não cadastrado") + txt::DoEmitente(emitente), QStringLiteral("Importação XML"),
                       MB_ICONINFORMATION);
            Abort();
        }
        const double codigo = fornecedor.FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsFloat();
        doDePara(dePara_, [codigo](auto& m) { return m.codigo_fornecedor = codigo; });
    }
    mostraDePara();
}

QString TF_Dados_XML_Novo::buscaXmlManager(const QString& chave)
{
    // Fetches the text of one NFe by its key, for the company's group and CNPJ read in ImportaXML.
    // The parameters must therefore be loaded before the first call.
    net::HttpClient http;
    invoices::PreparaClienteManager(http, acessoManager());
    // The typed key travels as a query value: it cannot add parameters of its own.
    auto valor = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    const QString resposta = http.Get(ServerURL + QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + valor(chave)
                                      + QStringLiteral("&encode=true&grupo=") + valor(grupo_) + QStringLiteral("&cnpj=") + valor(cnpj_))
                                 .Text();
    // The manager reports its errors in the body of the reply, so the text is examined before it
    // is returned as a document. A reply recognised as an error leaves here as an exception.
    TrataRetornoManager(resposta);
    return resposta;
}

void TF_Dados_XML_Novo::TrataRetornoManager(const QString& retorno)
{
    // A document is what was asked for, whatever words its free texts hold.
    if (retorno.trimmed().startsWith(QLatin1Char('<')) || retorno.trimmed().startsWith(QChar(0xFEFF)))
        return;
    // Upper case is used for the search only; the message thrown below is cut from the reply as it
    // came.
    const QString maiusculo = retorno.toUpper();
    if (!maiusculo.contains(QLatin1String("EXCEPTION")))
        return;
    // Tested before the general case, which would match too and would show the manager's own
    // wording in place of the steps for the user.
    if (maiusculo.contains(QLatin1String("ESPDMANNFEHANDLENOTFOUNDEXCEPTION"))) {
        MessageDlg(kNotaNaoEncontrada, mtWarning, {mbOK});
        throw Exception(kNotaNaoEncontrada);
    }
    QString resto = retorno;
    // Drops everything up to the second delimiter, leaving the readable message. With "," as
    // delimiter, "EXCEPTION,Tipo,Falha" becomes "Tipo,Falha" and then "Falha". If there is only
    // one, what follows it remains; with none, or with an empty delimiter, the whole reply is
    // thrown.
    for (int i = 0; i < 2 && !delimitador.isEmpty(); ++i) {
        const qsizetype p = resto.indexOf(delimitador);
        if (p >= 0)
            resto.remove(0, p + delimitador.size());
    }
    throw Exception(resto);
}

QString TF_Dados_XML_Novo::retornaVersao(const QStringList& sfile, const QString& retorno)
{
    // Reads the versao attribute of the root and nothing deeper: a root carrying "4.00" gives
    // "4.00", trimmed. The fallback retorno is returned when there is no root, no attribute or an
    // empty one.
    Ref<IXMLDocument> d = NewXMLDocument();
    try {
        d->LoadFromXML(sfile.join(QLatin1Char('\n')));
    } catch (const std::exception&) {
        // Not a document: no version, the caller's text stands.
        return retorno;
    }
    Ref<IXMLNode> raiz = d->DocumentElement();
    const QString versao = raiz ? raiz->GetAttribute(QStringLiteral("versao")).trimmed() : QString();
    return versao.isEmpty() ? retorno : versao;
}

void TF_Dados_XML_Novo::inicializaDePara(const QStringList& lista, const QString& sEspecie)
{
    // Runs before the version is read because the last branch below accepts any version, even an
    // empty one, and would otherwise send a bare document to a form.
    confereProcessado(lista.join(QLatin1Char('\n')), false);
    const QString versao = retornaVersao(lista, QString());
    if (versao == QLatin1String("1.04")) {
        dePara_ = criaDeParaV1(lista.join(QLatin1Char('\n')));
        return;
    }
    // The texts are compared exactly, so "3.0" would not match here and would go on to the V2
    // form.
    if (versao == QLatin1String("3.00") || versao == QLatin1String("4.00")) {
        dePara_ = criaDePara<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(lista.join(QLatin1Char('\n')), sEspecie);
        return;
    }
    // Any other layout (2.00 among them) is read by the version-2 form through the 2.00 binding.
    dePara_ = criaDePara<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo>(lista.join(QLatin1Char('\n')), sEspecie);
}

template <class Form>
Form* TF_Dados_XML_Novo::criaDePara(const QString& xml, const QString& especie)
{
    auto* f = CreateForm<Form>(this);
    // A null company code becomes 0, since the field of the form takes a number.
    f->CodigoEmpresa = codEmpresa.IsNull() ? 0 : codEmpresa.AsFloat();
    // Only for an NFe does the first edit hold the access key. For a CTe it holds a file or folder
    // path, so the form gets an empty key.
    f->nChaveAcesso = especie == QLatin1String("NFE") ? edt_ChaveAcesso->Text().trimmed() : QString();
    f->nEspecie = especie;
    // The document is closed before its text is replaced, and the text is in place before
    // ExecutaWS, which is given only the kind of document and not the XML itself.
    f->XMLDocument1->SetActive(false);
    f->XMLDocument1->SetXML(xml);
    f->ExecutaWS(especie);
    return f;
}

framework::TF_DetailGrid5* TF_Dados_XML_Novo::criaDeParaV1(const QString& xml)
{
    auto* f = CreateForm<TF_Nota_Entrada_DE_PARA_Produtos>(this);
    // The same rule as in criaDePara: for a CTe the edit contains a path, which must not end up as
    // a key.
    if (!cte())
        f->ChaveNFe = edt_ChaveAcesso->Text().trimmed();
    f->XMLDocument1->SetActive(false);
    f->XMLDocument1->SetXML(xml);
    // Until this method returns, no one but f knows the form. If the filling fails, it has to be
    // released here, because the caller's dePara_ was never assigned.
    try {
        f->ExecutaWS();
    } catch (...) {
        f->Free();
        throw;
    }
    return f;
}

void TF_Dados_XML_Novo::mostraDePara()
{
    framework::TF_DetailGrid5* f = dePara_;
    // Ownership moves to the local pointer before the form is shown, so dePara_ is already empty
    // whether the form closes normally or throws. Both paths then release the form exactly once.
    dePara_ = nullptr;
    if (f) {
        try {
            // Each form shows itself: a fill that stops closes it and reaches here.
            doDePara(f, [](auto& m) { return m.ShowModal(); });
        } catch (...) {
            f->Free();
            throw;
        }
        f->Free();
    }
    // Puts the user back on the first edit, ready for the next document. This is not reached when
    // the form ended with an exception.
    if (edt_ChaveAcesso->CanFocus())
        edt_ChaveAcesso->SetFocus();
}

void TF_Dados_XML_Novo::moverXML()
{
    // Moves the imported file into the backup folder, in CTe folder mode only; a document chosen
    // as a single file or fetched from the manager stays where it is.
    if (!cte() || !pasta())
        return;
    const QString origem = CaminhoChaveAcesso + QDir::separator() + NomeArquivoImportado;
    // Does nothing if no file was read from a folder yet, or if it has already been moved, so a
    // second call is harmless.
    if (NomeArquivoImportado.isEmpty() || !QFileInfo::exists(origem))
        return;
    const QString destino = CaminhoChaveAcessoBackup + QDir::separator() + NomeArquivoImportado;
    // QFile::copy refuses to overwrite, so a file of the same name left by an earlier import has
    // to go first.
    QFile::remove(destino);
    // The file's own bytes: a text written again in another encoding would not be the document received.
    if (!QFile::copy(origem, destino))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + destino);
    // Deleted only once the copy has succeeded; after a failed copy the exception above leaves the
    // original in its folder.
    QFile::remove(origem);
}

} // namespace korvel::xml_import
