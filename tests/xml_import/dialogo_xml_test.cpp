// The XML dialog against a fake document manager on 127.0.0.1: an NF-e fetched by its access key,
// a CT-e file, a CT-e found in a folder by its key; the layout version routing the document to
// the mapping form, and what the dialog refuses.
#include "fake_service.h"
#include "documentos_v2.h"
#include "fixture_de_para.h"

#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

#include "xml_import/U_Dados_XML_Novo.h"

#include "invoices/U_Nota_Entrada_Novo.h"

#include "platform/net/download.h"
#include "platform/ui/menus.h"
#include "platform/ui/screenshot.h"

#include <QRegularExpression>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::MapeamentoForm;
using korvel::xml_import::TF_Dados_XML_Novo;
namespace doc = korvel::test::documentos;

namespace dialogo_xml_test {

// Cases run against a dialog created in SetUp and a fake manager whose port is written into
// company 1's settings. The usual path is to queue the manager's replies, open the dialog through
// abre, and inside its modal loop call importa under a second UiScript that lists the dialogs the
// import should raise. The settings, the remembered folders and the files on disk belong to one
// case, so cases do not depend on each other's order.
class DialogoXml : public test::DeParaFixture {
protected:
    // The base goes first because the statements below already use its session. The settings path
    // is redirected before the dialog is created, so folders remembered on the machine that runs
    // the tests do not show up in its fields. The manager's settings are read when ImportaXML
    // opens the dialog, not at creation: ParametroManager blanks a column after this method has
    // finished and still gets the refusal.
    void SetUp() override
    {
        DeParaFixture::SetUp();
        ASSERT_TRUE(pastas.isValid());
        // The clerk's remembered folders go to a settings folder of this test.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pastas.filePath(QStringLiteral("config")));
        // The fake manager answers over HTTPS with a certificate of its own, and this variable
        // tells the HTTP client which CA file to accept. It has to be set before the first
        // request. It belongs to the whole process, which is why TearDown unsets it.
        qputenv("KORVEL_HTTP_CA_FILE", manager.CaFile().toUtf8());
        // Clearing the table first leaves company 1 with exactly the row inserted below, whatever
        // the demo database brought. The port is bound as text because it is known only once the
        // fake service is running.
        run("DELETE FROM KORVEL_NFE.PARAMETROS");
        session->execute("INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA, XML_USUARIO, XML_HOST, XML_PORTA, XML_GRUPO, XML_SENHA,"
                         " EDOC_DELIMITADOR) VALUES (1, 'fiscal', 'https://127.0.0.1', :P, 'serra', 'segredo-123', '|')",
                         {{"P", QString::number(manager.Port())}});
        session->commit();
        dialogo = CreateForm<TF_Dados_XML_Novo>(nullptr);
    }
    // GoogleTest calls this even when SetUp stopped at its ASSERT, in which case there is no
    // dialog yet, hence the null check. The dialog is freed before the base tears down what the
    // dialog was opened on.
    void TearDown() override
    {
        if (dialogo)
            dialogo->Free();
        dialogo = nullptr;
        qunsetenv("KORVEL_HTTP_CA_FILE");
        DeParaFixture::TearDown();
    }

    // Opens the dialog for company 1; `dentro` fills and imports, the dialog is then closed.
    // Dialogs the import raises go in `depois`, after the dialog itself.
    void abre(const std::function<void(TF_Dados_XML_Novo*)>& dentro, const std::function<void(UiScript&)>& depois = {})
    {
        UiScript script;
        // ImportaXML blocks in the dialog's modal loop, so the body of a case has to run from this
        // callback. A failed ASSERT inside `dentro` returns from `dentro` alone; the cancel after
        // it still runs and ends the loop instead of leaving the test hanging.
        script.ExpectModal(QStringLiteral("F_Dados_XML_Novo"), [&](TForm*) {
            dentro(dialogo);
            dialogo->SetModalResult(mrCancel);
        });
        if (depois)
            depois(script);
        RunHandler(dialogo, [this] { dialogo->ImportaXML(nullptr, Variant(1)); });
        // An expectation still pending means a dialog did not appear. If ImportaXML refuses to
        // open, `dentro` has not run at all and this line is what fails, with the recorded errors
        // printed to say why.
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
    }
    // The same edit box takes an access key, a file path or a folder, depending on what escolheCte
    // selected before. Without a call to it the dialog is in its NF-e mode and the text is sent to
    // the manager as a key.
    void importa(const QString& comando)
    {
        dialogo->edt_ChaveAcesso->SetText(comando);
        RunHandler(dialogo->B_Importa, [this] { dialogo->B_ImportaClick(dialogo->B_Importa); });
    }
    // The mapping form the import shows; `olha` checks it before it is cancelled.
    static void esperaDePara(UiScript& s, bool& aberto, const std::function<void(MapeamentoForm*)>& olha = {})
    {
        // The callback runs after this function has returned. `olha` is therefore copied into it,
        // since a reference to the default or temporary argument would dangle, while `aberto` is
        // held by reference and must live in the caller until the import ends.
        s.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&aberto, olha](TForm* t) {
            aberto = true;
            auto* m = qobject_cast<MapeamentoForm*>(t);
            ASSERT_NE(m, nullptr);
            if (olha)
                olha(m);
            // Cancelling ends the form without a save, so a case checks what the form received and
            // leaves no invoice behind.
            m->SetModalResult(mrCancel);
        });
    }
    // The document type is chosen first because the file-or-folder group is disabled while the
    // type is NF-e. The click handlers are called by hand after the index is set, so the dialog's
    // layout follows the choice: for a folder, for instance, the backup and key fields appear and
    // the file button goes.
    void escolheCte(bool pasta)
    {
        dialogo->RGPTIPO->SetItemIndex(1);
        dialogo->RGPTIPOClick(dialogo->RGPTIPO);
        dialogo->RGTipoImportacao->SetItemIndex(pasta ? 1 : 0);
        dialogo->RGTipoImportacaoClick(dialogo->RGTipoImportacao);
    }
    // `nome` may carry subfolders, as in "entrada/outro.xml"; they are created first because QFile
    // does not create them. The text is written as UTF-8, so a case that needs other bytes writes
    // its own file. The file is closed when the function returns, before an import reads it.
    QString grava(const QString& nome, const QString& xml)
    {
        const QString caminho = pastas.filePath(nome);
        QDir().mkpath(QFileInfo(caminho).path());
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
        return caminho;
    }
    // A file that cannot be opened gives an empty string, so a `contains` check on the result
    // fails for a missing file as it does for wrong content.
    static QString le(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Holds the settings folder and the XML files of one case, and is removed from disk with the
    // fixture.
    QTemporaryDir pastas;
    // Built with the fixture object, before SetUp runs, because SetUp needs its port and CA file.
    test::FakeService manager{test::FakeService::Transport::Https};
    // Owned by the fixture, not by abre. It outlives its modal run, so a case can open it a second
    // time or call moverXML on it after it has closed.
    TF_Dados_XML_Novo* dialogo = nullptr;
};

// Follows an NF-e from the typed key to the mapping form, then checks the one request the manager
// received. The request is examined after the dialog has closed, once the count is known to be 1.
TEST_F(DialogoXml, AnNFeKeyIsFetchedFromTheManagerOfTheCompanyAndOpensTheMappingForm)
{
    doc::NFe nfe;
    manager.Reply(200, nfe.xml().toUtf8(), "application/xml");
    bool aberto = false;
    abre([&](TF_Dados_XML_Novo* d) {
        EXPECT_EQ(d->edt_ChaveAcesso->MaxLength(), 44) << "a key is 44 digits";
        EXPECT_FALSE(d->RGTipoImportacao->Enabled());
        EXPECT_LT(d->B_Importa->Left(), d->B_Sair->Left()) << "the import first on the strip";
        SaveScreenshot(d, QStringLiteral("screenshots/dados_xml_chave.png"));
        // A second script, nested inside the outer dialog's callback, takes the forms the import
        // raises. It must exist before importa is called, and its pending count is checked while
        // it is still in scope.
        UiScript interno;
        esperaDePara(interno, aberto, [&](MapeamentoForm* m) {
            EXPECT_EQ(m->nChaveAcesso, nfe.chave());
            EXPECT_EQ(m->nEspecie, QStringLiteral("NFE"));
            EXPECT_EQ(m->CodigoEmpresa, 1);
            EXPECT_EQ(m->codigo_fornecedor, 11) << "Minuano, found by the issuer's number";
        });
        importa(nfe.chave());
        EXPECT_EQ(interno.Pending(), 0);
    });
    EXPECT_TRUE(aberto) << erros.join('\n').toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ASSERT_EQ(manager.RequestCount(), 1);
    const test::RecordedRequest r = manager.Requests().first();
    EXPECT_EQ(r.method, QStringLiteral("GET"));
    EXPECT_EQ(r.path, QStringLiteral("/ManagerAPIWeb/nfe/xml"));
    // The key comes first, then the encoding flag, group and company number, compared as one
    // string so that a change of order or escaping shows. SetUp's settings row has no company
    // number, so the dialog has to take that from the company itself.
    EXPECT_EQ(r.target, QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + nfe.chave()
                            + QStringLiteral("&encode=true&grupo=serra&cnpj=47382916000117"));
    // The same three values travel again as headers beside the query, and the user and password go
    // as HTTP Basic: joined by a colon and encoded in Base64.
    EXPECT_EQ(r.Header("encode"), QByteArray("true"));
    EXPECT_EQ(r.Header("cnpj"), QByteArray("47382916000117"));
    EXPECT_EQ(r.Header("grupo"), QByteArray("serra"));
    EXPECT_EQ(r.Header("Authorization"), "Basic " + QByteArray("fiscal:segredo-123").toBase64());
}

// The 13 characters typed contain "&" and "=", which would start a second `grupo` parameter if
// sent raw. Escaped, they become 1%26grupo%3Doutro and stay inside ChaveNota, and the group from
// the settings remains the only one. The reply is a manager error, so no form opens, and its
// message is queued on the outer script through `depois`.
TEST_F(DialogoXml, WhatTheClerkTypesAsTheKeyCannotAddParametersOfItsOwn)
{
    manager.Reply(200, "ESPDManException|erro|Chave inválida", "text/plain");
    abre([&](TF_Dados_XML_Novo*) { importa(QStringLiteral("1&grupo=outro")); },
         [](UiScript& s) { s.ExpectMessage(QStringLiteral("Chave inválida"), mrOk); });
    ASSERT_EQ(manager.RequestCount(), 1);
    EXPECT_EQ(manager.Requests().first().target,
              QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=1%26grupo%3Doutro&encode=true&grupo=serra&cnpj=47382916000117"));
}

// One document layout and its expected outcome. `mensagem` is read when `abre` is false,
// `formulario` when it is true; the default on `formulario` lets a row name a form only when it is
// not the usual one.
struct CasoVersao {
    const char* what;
    const char* raiz;    // the root's versao attribute; nullptr: none
    const char* infCpl;  // the document's free text
    bool abre;           // the mapping form is shown
    const char* mensagem;
    const char* formulario = "F_Nota_Entrada_DE_PARA_Produtos_V3_Novo";  // the form it opens
};

// Joining the fixture with WithParamInterface gives a TEST_P the dialog and the fake manager
// together with its row. The other parameterised classes here are built the same way.
class VersaoNFe : public DialogoXml, public ::testing::WithParamInterface<CasoVersao> {};

// The document is made from the default NF-e by text replacement: first its free text, then the
// root's opening tag. The tag must match what the document builder writes character for character,
// since a replace that finds nothing leaves version 4.00 in place without an error.
TEST_P(VersaoNFe, TheRootsVersionDecidesWhetherTheDocumentIsImported)
{
    const CasoVersao& c = GetParam();
    doc::NFe nfe;
    QString xml = nfe.xml().replace(QStringLiteral("Pedido 4411/2026"), QString::fromUtf8(c.infCpl));
    xml.replace(QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"),
                c.raiz ? QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"%1\">").arg(QString::fromLatin1(c.raiz))
                       : QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\">"));
    manager.Reply(200, xml.toUtf8(), "application/xml");
    bool aberto = false;
    QString recebido;
    abre([&](TF_Dados_XML_Novo*) {
        UiScript interno;
        // The name is compared through QByteArray because == on two `const char*` compares
        // addresses, not letters. The oldest form is a different class from MapeamentoForm, so it
        // needs its own expectation and cast here.
        if (c.abre && QByteArray(c.formulario) != "F_Nota_Entrada_DE_PARA_Produtos_V3_Novo")
            interno.ExpectModal(QString::fromLatin1(c.formulario), [&](TForm* t) {
                auto* m = qobject_cast<xml_import::TF_Nota_Entrada_DE_PARA_Produtos*>(t);
                ASSERT_NE(m, nullptr);
                aberto = true;
                recebido = m->XMLDocument1->XML();
                m->SetModalResult(mrCancel);
            });
        else if (c.abre)
            esperaDePara(interno, aberto, [&](MapeamentoForm* m) { recebido = m->XMLDocument1->XML(); });
        else
            interno.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        importa(nfe.chave());
        EXPECT_EQ(interno.Pending(), 0) << erros.join('\n').toStdString();
    });
    EXPECT_EQ(aberto, c.abre);
    // A refused document reaches no form, so `recebido` is empty and only the rows that open one
    // are compared.
    if (c.abre) {
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_TRUE(recebido.contains(QString::fromUtf8(c.infCpl))) << "the document reaches the form as it was sent";
    }
}

// The second row has 4.00 on the root and versao="2.00" inside the free text: the usual form must
// open, which shows that the root's attribute decides and not a search through the text. The third
// puts the manager's delimiter and the word Exception into a valid document, which must not be
// taken for one of the manager's error replies.
INSTANTIATE_TEST_SUITE_P(Layouts, VersaoNFe, ::testing::Values(
    CasoVersao{"4.00 is imported", "4.00", "Pedido 4411/2026", true, nullptr},
    CasoVersao{"a free text naming another version does not decide", "4.00", "Conforme layout versao=\"2.00\" do fornecedor", true,
               nullptr},
    CasoVersao{"a free text with the delimiter and the word exception is a document", "4.00",
               "Pedido 44|11 - Exception de frete | isento", true, nullptr},
    CasoVersao{"2.00 opens the oldest layouts' form", "2.00", "Pedido 4411/2026", true, nullptr, "F_Nota_Entrada_DE_PARA_Produtos"},
    CasoVersao{"another version is not supported", "5.00", "Pedido 4411/2026", false, "Versão de XML não suportada!"},
    CasoVersao{"no version is not supported", nullptr, "Pedido 4411/2026", false, "Versão de XML não suportada!"}));

// A document without its authorisation protocol (the bare NFe or CTe element) is refused as the
// import tab refuses it, whatever version its inner element carries: the clerk is told which
// document the import reads.
struct CasoSemProtocolo {
    const char* what;
    // Chooses the element that is cut out and also the way it comes in: a CT-e is read from a
    // file, an NF-e is the manager's reply.
    bool cte;
    const char* versao;  // the inner element's version
    const char* mensagem;
};

class SemProtocolo : public DialogoXml, public ::testing::WithParamInterface<CasoSemProtocolo> {};

// The bare element is cut out of a complete authorised document, so the envelope and its protocol
// are what is missing. The refusal has to come before the layout version is looked at: 3.10 and
// 4.00, which open different forms when authorised, must give the same message here.
TEST_P(SemProtocolo, ABareDocumentIsRefusedAsNotTheAuthorisedOne)
{
    const CasoSemProtocolo& c = GetParam();
    const QString raiz = c.cte ? QStringLiteral("CTe") : QStringLiteral("NFe");
    const QString inteiro = c.cte ? doc::CTe().xml() : doc::NFe().xml();
    // The inner element as an issuer sends it: in its layout's namespace, without the protocol.
    const QRegularExpression abertura(QLatin1Char('<') + raiz + QStringLiteral("[ >]"));
    // The space or ">" after the name keeps a longer tag that begins with the same letters from
    // matching. Both positions are asserted below because indexOf returns -1 when nothing is
    // found, and the cut would then be meaningless.
    const qsizetype inicio = inteiro.indexOf(abertura);
    const qsizetype fim = inteiro.indexOf(QStringLiteral("</") + raiz + QLatin1Char('>'));
    ASSERT_GT(inicio, 0);
    ASSERT_GT(fim, inicio);
    // The closing tag is the name plus the three characters "<", "/" and ">". For NFe that is 6,
    // so the cut ends just after "</NFe>".
    QString elemento = inteiro.mid(inicio, fim - inicio + raiz.size() + 3);
    // Inside the envelope the element can inherit its namespace from the root and loses it when
    // cut out. If its own opening tag declares none, one is inserted right after the name, at
    // position 4 for "<NFe", ending in the lower-case name as the layouts write it.
    if (!elemento.section(QLatin1Char('>'), 0, 0).contains(QStringLiteral("xmlns")))
        elemento.insert(raiz.size() + 1, QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/") + raiz.toLower() + QLatin1Char('"'));
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + elemento;
    // Only the digits and dots are exchanged: \1 puts back everything up to the opening quote, and
    // the closing quote is not part of the match. `versao` has to be the first attribute of the
    // inner element for the pattern to find it.
    xml.replace(QRegularExpression(QStringLiteral("(<inf(NFe|Cte) versao=\")[0-9.]+")), QStringLiteral("\\1") + QString::fromLatin1(c.versao));
    const QString arquivo = grava(QStringLiteral("sem-protocolo.xml"), xml);
    if (!c.cte)
        manager.Reply(200, xml.toUtf8(), "application/xml");
    abre([&](TF_Dados_XML_Novo*) {
        if (c.cte)
            escolheCte(false);
        UiScript interno;
        interno.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        importa(c.cte ? arquivo : doc::NFe().chave());
        EXPECT_EQ(interno.Pending(), 0) << erros.join('\n').toStdString();
        // The expected message alone would not exclude a further one, so the texts shown are also
        // checked for the version and not-available wordings.
        for (const DialogRequest& r : interno.Shown())
            EXPECT_FALSE(r.text.contains(QStringLiteral("Versão de XML")) || r.text.contains(QStringLiteral("não disponível")))
                << r.text.toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Documentos, SemProtocolo, ::testing::Values(
    CasoSemProtocolo{"an NF-e 3.10", false, "3.10", "O documento não é uma NF-e autorizada"},
    CasoSemProtocolo{"an NF-e 4.00", false, "4.00", "O documento não é uma NF-e autorizada"},
    CasoSemProtocolo{"a CT-e 3.00", true, "3.00", "O documento não é um CT-e autorizado"}));

struct CasoRetorno {
    const char* what;
    const char* resposta;
    // In the order the clerk sees them. The last one must also be the beginning of the last
    // recorded error.
    QStringList mensagens;
};

class RetornoManager : public DialogoXml, public ::testing::WithParamInterface<CasoRetorno> {};

// The manager reports these failures with status 200, so the dialog can recognise them only by the
// text of the reply. No mapping form is expected by the script.
TEST_P(RetornoManager, TheManagersErrorIsShownWithoutItsPrefixesAndTheFormStaysClosed)
{
    const CasoRetorno& c = GetParam();
    manager.Reply(200, QByteArray(c.resposta), "text/plain");
    abre([&](TF_Dados_XML_Novo*) {
        UiScript interno;
        for (const QString& m : c.mensagens)
            interno.ExpectMessage(m, mrOk);
        importa(doc::NFe().chave());
        EXPECT_EQ(interno.Pending(), 0);
        for (const DialogRequest& r : interno.Shown())
            EXPECT_FALSE(r.text.contains(QStringLiteral("segredo-123"))) << r.text.toStdString();
    });
    // Asserted because last() on an empty list is not allowed.
    ASSERT_FALSE(erros.isEmpty());
    EXPECT_TRUE(erros.last().startsWith(c.mensagens.last())) << erros.last().toStdString();
}

// The delimiter is the "|" that SetUp stored. In the first row the text after the second one is
// what remains: "ESPDManException", "ChaveNota" and their delimiters go and the sentence stays.
// The second row has one delimiter only, and its own text is replaced by the dialog's fixed
// advice, which comes up twice.
INSTANTIATE_TEST_SUITE_P(Erros, RetornoManager, ::testing::Values(
    CasoRetorno{"an exception loses what stands before its second delimiter",
                "ESPDManException|ChaveNota|A chave informada não pertence ao grupo serra", {"A chave informada não pertence ao grupo serra"}},
    CasoRetorno{"a document not found asks the clerk to check the XML",
                "ESPDManNFeHandleNotFoundException|Nota não localizada",
                {"Nota Fiscal não encontrada! \r\nPor favor, verifique estes passos:", "Nota Fiscal não encontrada! \r\nPor favor"}}));

// The key is put on an invoice already in the database and committed before the dialog opens. The
// manager's document is a valid one, so the refusal comes from the key and not from the content.
TEST_F(DialogoXml, AKeyAlreadyEnteredIsRefused)
{
    doc::NFe nfe;
    session->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = :C WHERE SEQUENCIAL_NOTA_ENTRADA = 2", {{"C", nfe.chave()}});
    session->commit();
    manager.Reply(200, nfe.xml().toUtf8(), "application/xml");
    abre([&](TF_Dados_XML_Novo*) {
        UiScript interno;
        interno.ExpectMessage(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema"), mrOk);
        importa(nfe.chave());
        EXPECT_EQ(interno.Pending(), 0);
    });
}

// The company's own number, then the recipient and issuer written into the document. `fornecedor`
// is the issuer's number whether or not such a supplier exists.
struct CasoDestinatario {
    const char* what;
    const char* cgcEmpresa;
    const char* destinatario;
    const char* fornecedor;
    const char* mensagem;  // nullptr: the form opens
};

class Destinatario : public DialogoXml, public ::testing::WithParamInterface<CasoDestinatario> {};

// The environment setting and the company's number are changed before the dialog opens. The
// document then carries the row's recipient and issuer, so one mismatch is tested at a time, and
// the form must open exactly when the row has no message.
TEST_P(Destinatario, InProductionTheRecipientMustBeTheCompanyAndTheIssuerASupplier)
{
    const CasoDestinatario& c = GetParam();
    run("UPDATE KORVEL_VEN.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 1 WHERE CODIGO_EMPRESA = 1");
    session->execute("UPDATE KORVEL_FIS.EMPRESA SET CGC = :C WHERE CODIGO_EMPRESA = 1", {{"C", QString::fromLatin1(c.cgcEmpresa)}});
    session->commit();
    doc::NFe nfe;
    nfe.cnpjDestinatario = QString::fromLatin1(c.destinatario);
    nfe.cnpjEmitente = QString::fromLatin1(c.fornecedor);
    manager.Reply(200, nfe.xml().toUtf8(), "application/xml");
    bool aberto = false;
    abre([&](TF_Dados_XML_Novo*) {
        UiScript interno;
        if (c.mensagem)
            interno.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        else
            esperaDePara(interno, aberto);
        importa(nfe.chave());
        EXPECT_EQ(interno.Pending(), 0) << erros.join('\n').toStdString();
    });
    EXPECT_EQ(aberto, c.mensagem == nullptr);
}

// In the first row the stored number has dots, slash and dash and the document's has digits alone;
// they must compare equal. In the last the recipient is right, so the check goes on to the issuer,
// and 11444777000161 is shown to the clerk punctuated as 11.444.777/0001-61.
INSTANTIATE_TEST_SUITE_P(Producao, Destinatario, ::testing::Values(
    CasoDestinatario{"the company's number written with its punctuation is the same number", "47.382.916/0001-17", "47382916000117",
                     "61590328000108", nullptr},
    CasoDestinatario{"another recipient", "47382916000117", "11222333000181", "61590328000108",
                     "CNPJ do Destinatário da Nota não confere com a Empresa selecionada."},
    CasoDestinatario{"an issuer that is no supplier", "47382916000117", "47382916000117", "11444777000161",
                     "Fornecedor não cadastrado - CNPJ/CPF do emitente: 11.444.777/0001-61"}));

// The edit box is limited to 44 characters for a key, a limit that would cut a file path. The
// folder name is long on purpose, and the ASSERT on its size keeps the case meaningful if the
// temporary folder's path gets shorter.
TEST_F(DialogoXml, ACteFileIsReadFromDiskAndAPathIsNotCutToTheLengthOfAKey)
{
    doc::CTe cte;
    const QString arquivo = grava(QStringLiteral("uma pasta com nome comprido do escritório fiscal/ctes de janeiro/") + cte.chave()
                                      + QStringLiteral(".xml"),
                                  cte.xml());
    ASSERT_GT(arquivo.size(), 44);
    bool aberto = false;
    abre([&](TF_Dados_XML_Novo* d) {
        escolheCte(false);
        EXPECT_TRUE(d->b_arquivo->isVisibleTo(d));
        EXPECT_EQ(d->lblComando->Caption(), QStringLiteral("Arquivo XML"));
        EXPECT_GT(d->edt_ChaveAcesso->MaxLength(), 44);
        {
            // This script has its own block so that it is gone before the next one is set up. The
            // extension is added before the file is looked for, so the edit box shows the
            // completed name even though the import is refused.
            UiScript nada;
            nada.ExpectMessage(QStringLiteral("Arquivo Inexistente !"), mrOk);
            importa(pastas.filePath(QStringLiteral("nao-existe")));
            EXPECT_EQ(d->edt_ChaveAcesso->Text(), pastas.filePath(QStringLiteral("nao-existe.xml"))) << "a name without extension gets .xml";
        }
        UiScript interno;
        esperaDePara(interno, aberto, [&](MapeamentoForm* m) {
            EXPECT_EQ(m->nEspecie, QStringLiteral("CTE"));
            EXPECT_TRUE(m->nChaveAcesso.isEmpty());
        });
        // Dropping the last four characters removes ".xml", and the dialog has to add it again to
        // find the file. The edit box afterwards holds the whole path.
        importa(arquivo.chopped(4));
        EXPECT_EQ(interno.Pending(), 0);
        EXPECT_EQ(d->edt_ChaveAcesso->Text(), arquivo);
    });
    EXPECT_TRUE(aberto) << erros.join('\n').toStdString();
    EXPECT_EQ(manager.RequestCount(), 0) << "a file does not ask the manager";
}

// How the file reaches the dialog and how its bytes are written. `pasta` also decides whether the
// move to the backup folder is checked.
struct CasoTextoRecebido {
    const char* what;
    bool pasta;
    bool latin1;  // written in ISO-8859-1 with its declaration, else UTF-8 with a byte-order mark
};

class TextoRecebido : public DialogoXml, public ::testing::WithParamInterface<CasoTextoRecebido> {};

// The text the form keeps is the one the save stores: a document signed as it was written must
// keep every character of it, its indentation and line ends included.
TEST_P(TextoRecebido, ACteFileReachesTheFormAsItWasWritten)
{
    const CasoTextoRecebido& c = GetParam();
    doc::CTe cte;
    QString texto = cte.xml();
    // Line ends and indentation go between the tags, and the signature value gets spaces and a
    // line break inside it. An XML parser turns \r\n into \n, so text rebuilt from the parsed
    // document would come out different from what was written.
    texto.replace(QStringLiteral("><"), QStringLiteral(">\r\n    <"));
    texto.replace(QStringLiteral("</infCte>"),
                  QStringLiteral("</infCte>\r\n  <Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">\r\n"
                                 "    <SignatureValue>  QUJD\r\nREVG  </SignatureValue>\r\n  </Signature>"));
    QByteArray bytes;
    if (c.latin1) {
        texto.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"));
        bytes = texto.toLatin1();
    } else {
        texto.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        bytes = "\xEF\xBB\xBF" + texto.toUtf8();
    }
    // Without an accented letter the Latin-1 and UTF-8 bytes of the text would be the same and the
    // encoding would not be tested. The "á" is one byte in the first and two in the second.
    ASSERT_TRUE(texto.contains(QStringLiteral("Maringá")));
    const QString nome = (c.pasta ? QStringLiteral("entrada/") : QString()) + cte.chave() + QStringLiteral(".xml");
    const QString caminho = pastas.filePath(nome);
    QDir().mkpath(QFileInfo(caminho).path());
    {
        // Written byte by byte as prepared, since grava would encode the text as UTF-8. The block
        // closes the file before the import opens it.
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    bool aberto = false;
    QString recebido;
    abre([&](TF_Dados_XML_Novo* d) {
        escolheCte(c.pasta);
        if (c.pasta) {
            d->edtCaminhoBackup->SetText(pastas.filePath(QStringLiteral("importados")));
            d->edtChaveAcesso->SetText(cte.chave());
        }
        UiScript interno;
        esperaDePara(interno, aberto, [&](MapeamentoForm* m) { recebido = m->TextoDocumentoXML; });
        importa(c.pasta ? pastas.filePath(QStringLiteral("entrada")) : caminho);
        EXPECT_EQ(interno.Pending(), 0);
    });
    ASSERT_TRUE(aberto) << erros.join('\n').toStdString();
    // The length is compared first because a lost line end is easier to see in two numbers than in
    // two long texts. `texto` has no byte-order mark, so the mark must be dropped on reading while
    // the XML declaration stays.
    EXPECT_EQ(recebido.size(), texto.size());
    EXPECT_EQ(recebido, texto);
    if (c.pasta) {
        // The import was cancelled, so the move is called directly; it works on what the dialog
        // kept from the import. Comparing with `bytes` and not with `texto` shows that the file
        // was moved as it was and not written again from decoded text.
        dialogo->moverXML();
        QFile movido(pastas.filePath(QStringLiteral("importados/")) + cte.chave() + QStringLiteral(".xml"));
        ASSERT_TRUE(movido.open(QIODevice::ReadOnly));
        EXPECT_EQ(movido.readAll(), bytes) << "the backup is the file received";
    }
}

INSTANTIATE_TEST_SUITE_P(Caminhos, TextoRecebido, ::testing::Values(
    CasoTextoRecebido{"a file chosen, UTF-8 with its mark", false, false},
    CasoTextoRecebido{"a file chosen, Latin-1", false, true},
    CasoTextoRecebido{"a file found in a folder, Latin-1", true, true}));

// The dialog's pop-up item "Importa" runs the import as the toolbar button does: without a key
// it asks for one.
TEST_F(DialogoXml, ThePopupItemImportsAsTheButtonDoes)
{
    abre([&](TF_Dados_XML_Novo* d) {
        ASSERT_TRUE(d->Importar1);
        EXPECT_EQ(d->Importar1->Caption(), QStringLiteral("Importa"));
        // With an empty box the import stops at its own question, so no reply is queued on the
        // manager.
        d->edt_ChaveAcesso->SetText(QString());
        UiScript interno;
        interno.ExpectMessage(QStringLiteral("É necessário informar uma chave de acesso! Por favor Verifique!"), mrOk);
        RunHandler(d, [d] { d->Importar1->Click(); });
        EXPECT_EQ(interno.Pending(), 0);
    });
}

// Version 1.04 has its own route, apart from the other old CT-e layouts. The species is read here
// from the global vEspecieXML, spelled "CTe", whereas the usual mapping form has it in nEspecie as
// "CTE"; a comparison between the two must allow for the case.
TEST_F(DialogoXml, ACte104OpensTheOldestLayoutsMappingFormOwnedByTheDialog)
{
    doc::CTe cte;
    cte.versao = QStringLiteral("1.04");
    const QString arquivo = grava(QStringLiteral("antigo.xml"), cte.xml());
    bool aberto = false;
    abre([&](TF_Dados_XML_Novo* d) {
        escolheCte(false);
        UiScript interno;
        interno.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos"), [&](TForm* t) {
            auto* m = qobject_cast<xml_import::TF_Nota_Entrada_DE_PARA_Produtos*>(t);
            ASSERT_NE(m, nullptr);
            aberto = true;
            EXPECT_EQ(m->dialogo(), d);
            EXPECT_EQ(xml_import::vEspecieXML, QStringLiteral("CTe"));
            EXPECT_EQ(m->NumeroNota, QString::number(cte.numero));
            EXPECT_EQ(m->Caption(), QStringLiteral("Importação de XML"));
            m->SetModalResult(mrCancel);
        });
        importa(arquivo);
        EXPECT_EQ(interno.Pending(), 0) << erros.join('\n').toStdString();
    });
    EXPECT_TRUE(aberto) << erros.join('\n').toStdString();
}

// The older layouts go to the version-2 mapping form, shown modally with the document loaded.
TEST_F(DialogoXml, AnNFe310AndACTeOfAnyOtherLayoutOpenTheVersion2MappingForm)
{
    using xml_import::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo;
    // What the form showed, copied out while it is open, so the checks can run after it has
    // closed. `aberto` stays false if the form does not come.
    struct Visto {
        bool aberto = false;
        QString especie, numero, emitente;
        double fornecedor = 0;
    };
    auto espera = [](UiScript& s, Visto& v) {
        s.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V2_Novo"), [&v](TForm* t) {
            auto* m = qobject_cast<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo*>(t);
            ASSERT_NE(m, nullptr);
            v = {true, xml_import::vEspecieXML, m->NumeroNota, m->L_Remetente->Caption(), m->codigo_fornecedor};
            m->SetModalResult(mrCancel);
        });
    };
    const doc::NFe310 nfe;
    manager.Reply(200, nfe.xml().toUtf8(), "application/xml");
    Visto n;
    abre([&](TF_Dados_XML_Novo*) {
        UiScript interno;
        espera(interno, n);
        importa(nfe.chave());
        EXPECT_EQ(interno.Pending(), 0) << erros.join('\n').toStdString();
    });
    EXPECT_TRUE(n.aberto) << erros.join('\n').toStdString();
    EXPECT_EQ(QStringList({n.especie, n.numero, n.emitente}), QStringList({"NFe", "8310", "Embalagens Plásticas Minuano Ltda"}));
    EXPECT_EQ(n.fornecedor, 11) << "the dialog's supplier";

    // A CT-e of any layout but 1.04, 3.00 and 4.00 is the version-2 form's, read through the 2.00 binding.
    for (const char* versao : {"2.00", "2.01"}) {
        // Both versions use the same dialog, opened again on each pass, so this also covers a
        // second import after a first. The trace names the version in a failure message, which the
        // line number alone would not tell.
        SCOPED_TRACE(versao);
        doc::CTe200 cte;
        cte.versao = QString::fromLatin1(versao);
        const QString arquivo = grava(QStringLiteral("cte_%1.xml").arg(cte.versao), cte.xml());
        Visto c;
        abre([&](TF_Dados_XML_Novo*) {
            escolheCte(false);
            UiScript interno;
            espera(interno, c);
            importa(arquivo);
            EXPECT_EQ(interno.Pending(), 0) << erros.join('\n').toStdString();
        });
        EXPECT_TRUE(c.aberto) << erros.join('\n').toStdString();
        EXPECT_EQ(QStringList({c.especie, c.numero, c.emitente}), QStringList({"CTe", "2200", "Transportadora Rodosul Ltda"}));
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    }
}

// Three files lie in the folder. "outro.xml" has no key in its name, while the ones starting with
// "a-" and "b-" both have it. The second differs by its value, 990.00, which tells later which of
// the two was read.
TEST_F(DialogoXml, AFolderGivesTheFileNamedByTheKeyWhichMovesToTheBackupFolderOnceSaved)
{
    doc::CTe cte;
    const QString origem = pastas.filePath(QStringLiteral("entrada"));
    const QString backup = pastas.filePath(QStringLiteral("importados"));
    grava(QStringLiteral("entrada/outro.xml"), doc::CTe{.numero = 1}.xml());
    grava(QStringLiteral("entrada/a-") + cte.chave() + QStringLiteral(".xml"), cte.xml());
    doc::CTe ultimo;
    ultimo.vTPrest = ultimo.vOrig = QStringLiteral("990.00");
    grava(QStringLiteral("entrada/b-") + cte.chave() + QStringLiteral(".xml"), ultimo.xml());
    bool aberto = false;
    abre([&](TF_Dados_XML_Novo* d) {
        escolheCte(true);
        EXPECT_TRUE(d->edtCaminhoBackup->isVisibleTo(d));
        EXPECT_TRUE(d->edtChaveAcesso->isVisibleTo(d));
        EXPECT_FALSE(d->b_arquivo->isVisibleTo(d));
        EXPECT_EQ(d->lblComando->Caption(), QStringLiteral("Caminho"));
        d->edt_ChaveAcesso->SetText(origem);
        {
            // Both the backup folder and the key are missing on the first call, and the message is
            // about the backup, so that check comes first. On the second call the backup is filled
            // in and the key has 40 of its 44 digits, which brings up the other message.
            UiScript falta;
            falta.ExpectMessage(QStringLiteral("É necessário informar o caminho de backup dos arquivos!"), mrOk);
            importa(origem);
            falta.ExpectMessage(QStringLiteral("Informe uma chave válida!"), mrOk);
            d->edtCaminhoBackup->SetText(backup);
            d->edtChaveAcesso->SetText(cte.chave().left(40));
            importa(origem);
            EXPECT_EQ(falta.Pending(), 0);
        }
        d->edtChaveAcesso->SetText(cte.chave());
        // SetText does not move the focus, so the handlers that run when the clerk leaves the
        // fields are called by hand.
        d->edtCaminhoBackupExit(d->edtCaminhoBackup);
        d->edt_ChaveAcessoExit(d->edt_ChaveAcesso);
        SaveScreenshot(d, QStringLiteral("screenshots/dados_xml_pasta.png"));
        UiScript interno;
        esperaDePara(interno, aberto, [&](MapeamentoForm* m) { EXPECT_EQ(m->ValorTotal, QStringLiteral("990.00")) << "the last match"; });
        importa(origem);
        EXPECT_EQ(interno.Pending(), 0);
    });
    ASSERT_TRUE(aberto) << erros.join('\n').toStdString();
    // The name alone, without its folder. The file must still be in place at this point: importing
    // remembers which file it was, and moverXML is the step that takes it away.
    EXPECT_EQ(dialogo->NomeArquivoImportado, QStringLiteral("b-") + cte.chave() + QStringLiteral(".xml"));
    EXPECT_TRUE(QFileInfo::exists(origem + QStringLiteral("/b-") + cte.chave() + QStringLiteral(".xml"))) << "not moved before the save";

    dialogo->moverXML();
    EXPECT_FALSE(QFileInfo::exists(origem + QStringLiteral("/b-") + cte.chave() + QStringLiteral(".xml")));
    EXPECT_TRUE(le(backup + QStringLiteral("/b-") + cte.chave() + QStringLiteral(".xml")).contains(QStringLiteral("990.00")));
    // The other match stays where it was; the move concerns the imported file and not the key.
    EXPECT_TRUE(QFileInfo::exists(origem + QStringLiteral("/a-") + cte.chave() + QStringLiteral(".xml")));

    // The folders are remembered for the next time.
    EXPECT_EQ(TF_Dados_XML_Novo::carregarRegistro(QStringLiteral("caminho")), origem);
    EXPECT_EQ(TF_Dados_XML_Novo::carregarRegistro(QStringLiteral("caminhoBackup")), backup);
    // The same dialog is opened again in folder mode, and the fields must come back filled from
    // the stored settings.
    abre([&](TF_Dados_XML_Novo* d) {
        escolheCte(true);
        EXPECT_EQ(d->edt_ChaveAcesso->Text(), origem);
        EXPECT_EQ(d->edtCaminhoBackup->Text(), backup);
    });
}

TEST_F(DialogoXml, AFolderWithoutTheKeysFileSaysSo)
{
    grava(QStringLiteral("vazia/outro.xml"), doc::CTe{}.xml());
    abre([&](TF_Dados_XML_Novo* d) {
        escolheCte(true);
        d->edtCaminhoBackup->SetText(pastas.filePath(QStringLiteral("bk")));
        // The key of another document number: complete, so it passes the check on its length and
        // the search of the folder is reached. The backup path is filled in for the same reason.
        d->edtChaveAcesso->SetText(doc::CTe{.numero = 99}.chave());
        UiScript interno;
        interno.ExpectMessage(QStringLiteral("Arquivo xml não encontrado!"), mrOk);
        importa(pastas.filePath(QStringLiteral("vazia")));
        EXPECT_EQ(interno.Pending(), 0);
    });
}

struct CasoParametro {
    const char* campo;
    const char* aviso;
};

class ParametroManager : public DialogoXml, public ::testing::WithParamInterface<CasoParametro> {};

// One setting is blanked after SetUp has stored a full row. The column name is spliced into the
// statement because SQL cannot bind an identifier. The script expects nothing, so its empty list
// of shown dialogs proves that the refusal came before the dialog opened.
TEST_P(ParametroManager, TheDialogDoesNotOpenWithoutEveryManagerSetting)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET %1 = NULL").arg(QString::fromLatin1(GetParam().campo)));
    UiScript script;
    RunHandler(dialogo, [this] { dialogo->ImportaXML(nullptr, Variant(1)); });
    ASSERT_EQ(erros.size(), 1);
    EXPECT_EQ(erros.first(), QString::fromUtf8(GetParam().aviso));
    EXPECT_TRUE(script.Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Campos, ParametroManager, ::testing::Values(
    CasoParametro{"XML_HOST", "Atenção! Host não configurado!"}, CasoParametro{"XML_PORTA", "Atenção! Porta não configurada!"},
    CasoParametro{"XML_SENHA", "Atenção! Senha não configurada!"},
    CasoParametro{"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"}));

// The flag has to be set before opening, since the dialog reads it then. Index 1 is the CT-e
// choice that escolheCte also selects, and here the clerk cannot change it.
TEST_F(DialogoXml, OpenedFromTheCteImportTheDialogTakesCteOnly)
{
    dialogo->FNotaEntradaNovo = true;
    abre([&](TF_Dados_XML_Novo* d) {
        EXPECT_EQ(d->RGPTIPO->ItemIndex(), 1);
        EXPECT_FALSE(d->RGPTIPO->Enabled());
    });
}

namespace {
// qInstallMessageHandler takes a plain function, which cannot capture a test's local list, so the
// handler reaches the list through this pointer. It is null outside the one case that collects
// messages, and the handler then drops what it gets.
QStringList* gRegistroDialogoXml = nullptr;
void registraMensagemDialogoXml(QtMsgType, const QMessageLogContext&, const QString& m)
{
    if (gRegistroDialogoXml)
        *gRegistroDialogoXml << m;
}
} // namespace

// Two kinds of failure are provoked: a 401 from the manager and a connection that is refused. Log
// lines, dialog texts, captions and recorded errors are gathered into one list and searched at the
// end.
TEST_F(DialogoXml, TheManagersPasswordIsNeitherLoggedNorShown)
{
    QStringList vistos;
    gRegistroDialogoXml = &vistos;
    // Installed after the pointer is set, so no message is lost, and the earlier handler is kept
    // to be put back.
    const QtMessageHandler anterior = qInstallMessageHandler(registraMensagemDialogoXml);
    manager.Reply(401, "Unauthorized: usuario fiscal", "text/plain");
    abre([&](TF_Dados_XML_Novo* d) {
        UiScript interno;
        interno.ExpectMessage(QString(), mrOk);
        importa(doc::NFe().chave());
        EXPECT_EQ(interno.Pending(), 0);
        for (const DialogRequest& r : interno.Shown())
            vistos << r.text << r.caption;
        // No hidden key combination imports a local file in its place.
        UiScript atalho;
        d->edt_ChaveAcesso->SetFocus();
        QTest::keyClick(d, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(d->edt_ChaveAcesso, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(atalho.Shown().isEmpty());
    });
    // The dialog reads the port again on its second opening, so this failure happens before any
    // HTTP exchange. That is why the request count at the end is still 1.
    run("UPDATE KORVEL_NFE.PARAMETROS SET XML_PORTA = '" + QString::number(test::RefusingPort()) + "'");
    abre([&](TF_Dados_XML_Novo*) {
        UiScript interno;
        interno.ExpectMessage(QString(), mrOk);
        importa(doc::NFe().chave());
        for (const DialogRequest& r : interno.Shown())
            vistos << r.text << r.caption;
    });
    // Handler first, then pointer: `vistos` is a local list and must not be reachable by log
    // messages once the case is over.
    qInstallMessageHandler(anterior);
    gRegistroDialogoXml = nullptr;
    vistos << erros;
    // A search for something absent also succeeds on an empty list, so the case first makes sure
    // that both failures left an error to look at.
    ASSERT_GE(erros.size(), 2) << "both failures reach the clerk";
    for (const QString& v : vistos) {
        EXPECT_FALSE(v.contains(QStringLiteral("segredo-123"))) << v.toStdString();
        // The Authorization header carries the password in Base64, so a logged header would give
        // it away without the plain text appearing.
        EXPECT_FALSE(v.contains(QString::fromLatin1(QByteArray("fiscal:segredo-123").toBase64()))) << v.toStdString();
    }
    EXPECT_EQ(manager.RequestCount(), 1);
}

} // namespace dialogo_xml_test

namespace dialogo_xml_test {

// The form is created directly, without the XML dialog, and finds the manager through the invoice
// list. Printing takes two requests: the first is answered with the address of a PDF, the second
// fetches it.
TEST_F(DialogoXml, TheDanfeIsAskedOfTheManagerDownloadedAndOpenedWithTheDesktopsProgram)
{
    // The invoice list as the module opens it: the form reaches it through the module's global.
    invoices::F_Nota_Entrada_Novo = abreLista();
    doc::NFe nfe;
    criaForm(nfe.xml(), QStringLiteral("NFE"));
    form->nChaveAcesso = nfe.chave();
    const QString pdf = net::TemporaryFolder() + nfe.chave() + QStringLiteral(".pdf");
    // A PDF left by an earlier run would have the same name, and the final read would then pass
    // without a download.
    QFile::remove(pdf);
    // The replies are served in the order they are queued, so the address has to come before the
    // file. It points back at the fake manager, which is how the download is counted as well.
    manager.Reply(200, (manager.BaseUrl() + QStringLiteral("/danfe/") + nfe.chave() + QStringLiteral(".pdf")).toUtf8(), "text/plain");
    manager.Reply(200, "%PDF-1.4 DANFE 9201", "application/pdf");
    {
        UiScript script;
        // The script takes the place of the desktop, so the request to open the file is checked
        // without starting a viewer.
        script.ExpectShell(QStringLiteral("open"), true);
        RunHandler(form->btnPreview, [this] { form->btnPreviewClick(form->btnPreview); });
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ASSERT_EQ(manager.RequestCount(), 2);
    const test::RecordedRequest pedido = manager.Requests().at(0);
    EXPECT_EQ(pedido.target, QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + nfe.chave() + QStringLiteral("&Url=1"));
    EXPECT_EQ(pedido.Header("cnpj"), QByteArray("47382916000117"));
    EXPECT_EQ(pedido.Header("grupo"), QByteArray("serra"));
    EXPECT_EQ(pedido.Header("Authorization"), "Basic " + QByteArray("fiscal:segredo-123").toBase64());
    EXPECT_EQ(manager.Requests().at(1).path, QStringLiteral("/danfe/") + nfe.chave() + QStringLiteral(".pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 DANFE 9201"));
}


// Opened by the host without the invoice list, the XML dialog's mapping form asks the DANFE of
// the manager the dialog's opening connected to, with the company's identity.
TEST_F(DialogoXml, WithoutTheListTheDanfeIsAskedOfTheDialogsManager)
{
    // The premise of the case: if an earlier one had left the global set, the form would go
    // through the invoice list and the dialog's connection would not be tested.
    ASSERT_EQ(invoices::F_Nota_Entrada_Novo, nullptr);
    doc::NFe nfe;
    const QString pdf = net::TemporaryFolder() + nfe.chave() + QStringLiteral(".pdf");
    QFile::remove(pdf);
    // Three replies in the order they are used: the document for the import, the address of the
    // PDF, the PDF itself.
    manager.Reply(200, nfe.xml().toUtf8(), "application/xml");
    manager.Reply(200, (manager.BaseUrl() + QStringLiteral("/danfe/") + nfe.chave() + QStringLiteral(".pdf")).toUtf8(), "text/plain");
    manager.Reply(200, "%PDF-1.4 DANFE 9202", "application/pdf");
    bool aberto = false;
    // Starts at -1 so that a form that did not open is not mistaken for a script with nothing left
    // pending, which gives 0.
    int pendentes = -1;
    abre([&](TF_Dados_XML_Novo*) {
        UiScript interno;
        esperaDePara(interno, aberto, [&](MapeamentoForm* m) {
            UiScript danfe;
            danfe.ExpectShell(QStringLiteral("open"), true);
            // A real click on the button, made while the mapping form is modal inside the dialog.
            // The count is copied out because the inner script ends with this callback.
            QTest::mouseClick(m->btnPreview, Qt::LeftButton, {}, m->btnPreview->rect().center());
            pendentes = danfe.Pending();
        });
        importa(nfe.chave());
        EXPECT_EQ(interno.Pending(), 0);
    });
    EXPECT_TRUE(aberto) << erros.join('\n').toStdString();
    EXPECT_EQ(pendentes, 0) << erros.join('\n').toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ASSERT_EQ(manager.RequestCount(), 3);
    // Index 1, because request 0 is the import's own fetch of the document.
    const test::RecordedRequest pedido = manager.Requests().at(1);
    EXPECT_EQ(pedido.target, QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + nfe.chave() + QStringLiteral("&Url=1"));
    EXPECT_EQ(pedido.Header("cnpj"), QByteArray("47382916000117"));
    EXPECT_EQ(pedido.Header("grupo"), QByteArray("serra"));
    EXPECT_EQ(pedido.Header("Authorization"), "Basic " + QByteArray("fiscal:segredo-123").toBase64());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 DANFE 9202"));
}

} // namespace dialogo_xml_test
