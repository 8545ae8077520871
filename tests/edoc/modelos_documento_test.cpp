// Document templates: an office template filled once per record of its master query (docx and
// odt, a placeholder split over runs), its PDF as the office suite converts it, the printing
// through the spooler and its queue, the templates a user's document groups let him see, and
// the parameter controls with their searches, descriptions and key lists.
#include "modelos_fixture.h"

#include "edoc/templates/U_ImprimeDocumento.h"
#include "edoc/templates/U_MotorModeloDocumento.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/office/office.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

using namespace korvel;
using namespace korvel::ui;
using korvel::edoc::TF_ImprimeDocumento;

namespace edoc_modelos_documento_test {

// ATE sets how many companies, and so how many documents, a run yields. The DECODE makes company
// 2's FANTASIA null to cover an empty field, and the ORDER BY ties record n to kEmpresas[n].
const QString kMestre = QStringLiteral(
    "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL NOME, CIDADE, DECODE(CODIGO_EMPRESA, 2, NULL, NOME_FANTASIA) FANTASIA"
    " FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA <= :ATE ORDER BY CODIGO_EMPRESA");
// The parameter bears the name of a master column, CODIGO_EMPRESA, which is how the detail follows
// the master's current record.
const QString kDetalhe = QStringLiteral("SELECT CGC FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");

struct Empresa {
    QString nome, cidade, fantasia;
};
// The expected rows of kMestre in its order: index 0 is company 1. The second has an empty
// fantasia because the query returns null for company 2.
const Empresa kEmpresas[] = {{QStringLiteral("Frigorífico Serra Dourada Ltda"), QStringLiteral("Trindade"), QStringLiteral("Serra Dourada")},
                             {QStringLiteral("Frigorífico Serra Dourada Ltda - Filial Rio Verde"), QStringLiteral("Rio Verde"), QString()},
                             {QStringLiteral("Frigorífico Serra Dourada Ltda - Filial Barretos"), QStringLiteral("Barretos"),
                              QStringLiteral("Serra Dourada Barretos")}};

// The text both templates must give for a company. The city stands twice to show that each
// occurrence is replaced, a null field leaves "Fantasia: []", and <<INEXISTENTE>>, which no query
// supplies, stays as written.
QString textoEsperado(const Empresa& e)
{
    return QStringLiteral("Contrato de %1\nCidade: %2 / %2\nFantasia: [%3]\nOutro: <<INEXISTENTE>>").arg(e.nome, e.cidade, e.fantasia);
}

// One real conversion for the suite: the first company's contract, filled and turned into PDF.
class Conversao : public testing::Test {
protected:
    // Runs once before the suite's tests because a real conversion is slow. A failure is kept in
    // falha instead of being raised here, so the test can report its message; after a normal run
    // either pdf or falha is set, not both.
    static void SetUpTestSuite()
    {
        pasta = new QTemporaryDir;
        const QString docx = pasta->filePath(QStringLiteral("contrato.docx"));
        QFile f(docx);
        f.open(QIODevice::WriteOnly);
        f.write(test::contratoDocx());
        f.close();
        office::TDocumentoOffice doc(docx);
        doc.Substitui(QStringLiteral("<<NOME>>"), kEmpresas[0].nome);
        doc.Substitui(QStringLiteral("<<CIDADE>>"), kEmpresas[0].cidade);
        doc.Substitui(QStringLiteral("<<FANTASIA>>"), kEmpresas[0].fantasia);
        // The filled document must be saved before the conversion, since ConvertePDF is given the
        // path and not this object.
        doc.Grava();
        QElapsedTimer t;
        t.start();
        try {
            pdf = new QString(office::ConvertePDF(docx, pasta->path()));
        } catch (const std::exception& e) {
            falha = new QString(QString::fromUtf8(e.what()));
        }
        milissegundos = t.elapsed();
    }
    // Deleting pasta also removes the folder on disk with the contract and its PDF. The pointers
    // go back to null so that a repeated run of the suite does not see an old failure or path.
    static void TearDownTestSuite()
    {
        delete pdf;
        delete falha;
        delete pasta;
        pdf = falha = nullptr;
        pasta = nullptr;
    }
    static inline QTemporaryDir* pasta = nullptr;
    static inline QString* pdf = nullptr;
    static inline QString* falha = nullptr;
    static inline qint64 milissegundos = 0;
};

TEST_F(Conversao, TheOfficeSuiteTurnsAFilledContractIntoAPdfThatShowsTheRecord)
{
    // falha is dereferenced only when the assertion fails, which is exactly when it is not null.
    ASSERT_EQ(falha, nullptr) << falha->toStdString();
    ASSERT_NE(pdf, nullptr);
    std::cout << "[ conversion ] LibreOffice took " << milissegundos << " ms" << std::endl;
    const QString texto = test::textoPdf(*pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Contrato de Frigorífico Serra Dourada Ltda"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Cidade: Trindade / Trindade"))) << texto.toStdString();
    // Only the start of the placeholder is looked for, so a leftover <<NOME>> is found even if the
    // PDF's text breaks it further on.
    EXPECT_FALSE(texto.contains(QStringLiteral("<<NO"))) << texto.toStdString();
    const QString dir = test::binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(test::imagemPdf(*pdf, dir + QStringLiteral("/modelo_documento_pdf.png")));
}

class ModelosDocumento : public test::ModelosFixture {
protected:
    // The search form is a global that the dialog's search buttons use, so it must exist before a
    // test clicks one. The fixture goes first.
    void SetUp() override
    {
        test::ModelosFixture::SetUp();
        framework::F_PesquisaGlobal5 = CreateForm<framework::TF_PesquisaGlobal5>(nullptr);
    }
    // Undoes SetUp in reverse: the dialog, then the search form it uses, then the fixture. Tests
    // that free the dialog themselves set it to null, which is what keeps it from being freed
    // twice here.
    void TearDown() override
    {
        if (dialogo)
            dialogo->Free();
        dialogo = nullptr;
        framework::F_PesquisaGlobal5->Free();
        framework::F_PesquisaGlobal5 = nullptr;
        test::ModelosFixture::TearDown();
    }
    // The contract template 50: three companies as masters, each with its tax number as detail.
    void contrato(const QByteArray& arquivo, const QString& nomeArquivo)
    {
        // The last argument of query 502 names 501 as its master; 501 has none. With ATE at its
        // default of 3 a run gives three documents, so tests that want fewer change the parameter
        // in the dialog.
        modelo(50, QStringLiteral("D"), arquivo, nomeArquivo);
        consulta(501, 50, QStringLiteral("EMPRESAS"), kMestre);
        consulta(502, 50, QStringLiteral("CNPJ"), kDetalhe, 0, 501);
        parametro(5001, 50, QStringLiteral("ATE"), QStringLiteral("Até a empresa"), QStringLiteral("Numérico"), QStringLiteral("3"), 1);
    }
    TF_ImprimeDocumento* abre()
    {
        // The engine's folder is moved into the test's own temporary one before anything runs, so
        // the files can be checked by name and vanish with the test. It is given with its closing
        // slash.
        dialogo = CreateForm<TF_ImprimeDocumento>(nullptr);
        dialogo->Motor->DiretorioTemp = temp.path() + QLatin1Char('/');
        dialogo->Show();
        return dialogo;
    }
    // Text set from code does not move the focus, so the exit handler is called by hand. It looks
    // the template up and builds its parameter controls: ControleParametro has something to return
    // only after this.
    void escolhe(int modelo_)
    {
        dialogo->edtDocumento->SetText(QString::number(modelo_));
        dialogo->edtDocumentoExit(dialogo->edtDocumento);
    }
    QTemporaryDir temp;
    // Owned by the test and null when no dialog is open; whoever frees it must reset it, since
    // TearDown frees whatever is left.
    TF_ImprimeDocumento* dialogo = nullptr;
};

TEST_F(ModelosDocumento, EachMasterRecordGetsItsOwnFilledDocumentShownByTheDesktop)
{
    struct Caso {
        const char* nome;
        QByteArray arquivo;
        const char* extensao;
    };
    const Caso casos[] = {{"contrato.docx", test::contratoDocx(), "docx"}, {"contrato.odt", test::contratoOdt(), "odt"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both rounds use the same ids, so the first round's rows must go. Parameters and queries
        // are deleted before the template they belong to.
        run(QStringLiteral("DELETE FROM KORVEL.MODELO_DOCUMENTO_PARAMETRO"));
        run(QStringLiteral("DELETE FROM KORVEL.MODELO_DOCUMENTO_QUERY"));
        run(QStringLiteral("DELETE FROM KORVEL.MODELO_DOCUMENTO"));
        contrato(c.arquivo, QString::fromLatin1(c.nome));
        abre();
        escolhe(50);
        EXPECT_EQ(dialogo->lblDocumento->Caption(), QStringLiteral("Modelo 50"));
        UiScript script;
        // One open for each company up to the default ATE of 3, then the closing message.
        script.ExpectShell(QStringLiteral("open")).ExpectShell(QStringLiteral("open")).ExpectShell(QStringLiteral("open"));
        script.ExpectMessage(QStringLiteral("Processo Concluído!"), mrOk);
        dialogo->B_Visualiza->Click();
        EXPECT_EQ(script.Pending(), 0);
        // The documents stay open for the clerk until the next run.
        ASSERT_EQ(dialogo->Motor->DocOpenOffice.size(), 3);
        // A copy is named after the whole stored name, then its slot, then the extension again:
        // slot 0 of contrato.docx is contrato.docx0.docx. The slot is also the index into
        // kEmpresas, because the master query is ordered.
        for (int slot = 0; slot < 3; ++slot) {
            const QString arquivo = temp.path() + QLatin1Char('/') + QString::fromLatin1(c.nome) + QString::number(slot) + QLatin1Char('.')
                                    + QString::fromLatin1(c.extensao);
            ASSERT_TRUE(QFileInfo::exists(arquivo)) << arquivo.toStdString();
            EXPECT_EQ(office::TDocumentoOffice(arquivo).Texto(), textoEsperado(kEmpresas[slot]));
            EXPECT_EQ(script.Shown()[slot].value, arquivo);
        }
        // The template itself is written as stored, unfilled.
        EXPECT_TRUE(office::TDocumentoOffice(temp.path() + QLatin1Char('/') + QString::fromLatin1(c.nome)).Texto().contains(QStringLiteral("<<CIDADE>>")));
        // The runtime components are gone once the run is over.
        EXPECT_EQ(dialogo->findChild<TQuery*>(QStringLiteral("RBqry_EMPRESAS")), nullptr);
        // Freed within the loop, as the next abre overwrites the pointer.
        dialogo->Free();
        dialogo = nullptr;
    }
}

// A stored template name with folders in it is reduced to its file name: the template and its
// filled copies stay inside the temporary folder.
TEST_F(ModelosDocumento, AStoredNameWithFoldersStaysInsideTheTemporaryFolder)
{
    QTemporaryDir fora;
    const QString alvo = fora.path() + QStringLiteral("/contrato.docx");
    // A parent step, the same with Windows separators, an absolute path, and a parent step hidden
    // behind a subfolder. All four must come down to contrato.docx.
    const QString casos[] = {QStringLiteral("../contrato.docx"), QStringLiteral("..\\..\\contrato.docx"), alvo,
                             QStringLiteral("sub/../../contrato.docx")};
    for (const QString& nome : casos) {
        SCOPED_TRACE(nome.toStdString());
        run(QStringLiteral("DELETE FROM KORVEL.MODELO_DOCUMENTO_PARAMETRO"));
        run(QStringLiteral("DELETE FROM KORVEL.MODELO_DOCUMENTO_QUERY"));
        run(QStringLiteral("DELETE FROM KORVEL.MODELO_DOCUMENTO"));
        contrato(test::contratoDocx(), nome);
        abre();
        escolhe(50);
        UiScript script;
        script.ExpectShell(QStringLiteral("open")).ExpectShell(QStringLiteral("open")).ExpectShell(QStringLiteral("open"));
        script.ExpectMessage(QStringLiteral("Processo Concluído!"), mrOk);
        dialogo->B_Visualiza->Click();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(QFileInfo::exists(temp.path() + QStringLiteral("/contrato.docx")));
        EXPECT_TRUE(QFileInfo::exists(temp.path() + QStringLiteral("/contrato.docx0.docx")));
        EXPECT_FALSE(QFileInfo::exists(alvo));
        // The folder above the temporary one is where "../contrato.docx" would have landed, had
        // the name been joined to the path as stored.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(temp.path()).dir().filePath(QStringLiteral("contrato.docx"))));
        dialogo->Free();
        dialogo = nullptr;
        // Removed so that the next name has to write the template again for the existence check to
        // pass.
        QFile::remove(temp.path() + QStringLiteral("/contrato.docx"));
    }
}

TEST_F(ModelosDocumento, AParameterTypedInTheDialogReachesTheMasterQuery)
{
    contrato(test::contratoOdt(), QStringLiteral("contrato.odt"));
    abre();
    escolhe(50);
    // A "Numérico" parameter is edited in a plain TEdit, which opens with the default stored for
    // the template.
    auto* ate = qobject_cast<TEdit*>(dialogo->ControleParametro(QStringLiteral("ATE")));
    ASSERT_NE(ate, nullptr);
    EXPECT_EQ(ate->Text(), QStringLiteral("3"));
    ate->SetText(QStringLiteral("1"));
    UiScript script;
    script.ExpectShell(QStringLiteral("open")).ExpectMessage(QStringLiteral("Processo Concluído!"), mrOk);
    dialogo->B_Visualiza->Click();
    EXPECT_EQ(script.Pending(), 0);
    // With ATE at 1 the master has one record, so slot 0 is written and slot 1 must not exist. Had
    // the typed value not been bound, the default of 3 would have filled it.
    EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/contrato.odt1.odt")));
    EXPECT_EQ(office::TDocumentoOffice(temp.path() + QStringLiteral("/contrato.odt0.odt")).Texto(), textoEsperado(kEmpresas[0]));
}

TEST_F(ModelosDocumento, PrintingConvertsEveryDocumentAndWaitsOnlyForItsOwnJobWithinTheLimit)
{
    // Stands in for the office suite and the spooler and records their calls, so it must be in
    // place before the print button is clicked.
    test::ProgramasImpressao programas(true);
    // Any PDF stands for the suite's output here; the conversion itself is tested above.
    QFile pdf(temp.path() + QStringLiteral("/qualquer.pdf"));
    pdf.open(QIODevice::WriteOnly);
    pdf.write("%PDF-1.4\n%%EOF\n");
    pdf.close();
    programas.pdfConvertido(pdf.fileName());
    // A stranger's job sits in the queue for ever, and so does our first one.
    programas.fila(QStringLiteral("Outro-99 fulano 1024\nFila-0 nos 2048\n"));
    // A limit of 100 ms keeps the test short and is why the message speaks of 0 whole seconds. The
    // variable belongs to the whole process, so it is unset after the click to keep it from other
    // tests.
    qputenv("KORVEL_FILA_IMPRESSAO_LIMITE_MS", "100");
    contrato(test::contratoDocx(), QStringLiteral("contrato.docx"));
    abre();
    escolhe(50);
    // Two companies: each document waits half a second before its queue is looked at.
    qobject_cast<TEdit*>(dialogo->ControleParametro(QStringLiteral("ATE")))->SetText(QStringLiteral("2"));
    UiScript script;
    script.ExpectPrint(QStringLiteral("Escritorio"), 2);
    // Expected once, for slot 0: Fila-0 is the only job of ours in the queue text. The stranger's
    // job draws no message, and the second document's job is not listed, so its wait ends at once.
    script.ExpectMessage(QStringLiteral("O documento contrato.docx0.docx continua na fila da impressora após 0 segundos"), mrOk);
    script.ExpectMessage(QStringLiteral("Processo Concluído!"), mrOk);
    dialogo->B_Imprime->Click();
    qunsetenv("KORVEL_FILA_IMPRESSAO_LIMITE_MS");
    EXPECT_EQ(script.Pending(), 0);
    // Two conversions and two jobs; only our first job was waited for past the limit.
    EXPECT_EQ(programas.chamadasSoffice().size(), 2);
    const QStringList lp = programas.chamadasLp();
    ASSERT_EQ(lp.size(), 2);
    // The printer and the 2 copies come from the answer to the print dialog. The "--" ends the
    // options, so a file name that starts with a dash is still a file. The PDF replaces the copy's
    // last extension: contrato.docx0.docx is printed as contrato.docx0.pdf.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(lp[i], QStringLiteral("-d Escritorio -n 2 -- %1/contrato.docx%2.pdf").arg(temp.path()).arg(i));
    // The printed documents were filled before they were converted.
    EXPECT_EQ(office::TDocumentoOffice(temp.path() + QStringLiteral("/contrato.docx1.docx")).Texto(), textoEsperado(kEmpresas[1]));
}

TEST_F(ModelosDocumento, ACancelledPrintDialogPrintsNothing)
{
    test::ProgramasImpressao programas(true);
    contrato(test::contratoDocx(), QStringLiteral("contrato.docx"));
    abre();
    escolhe(50);
    UiScript script;
    // An empty answer is the clerk's cancel. No closing message is expected after it, and the
    // empty document list shows that the dialog is asked before any copy is opened.
    script.ExpectPrint(std::nullopt);
    dialogo->B_Imprime->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(programas.chamadasLp().isEmpty());
    EXPECT_TRUE(dialogo->Motor->DocOpenOffice.isEmpty());
}

// The groups' members are names, compared as names: "%" or a pattern grants nothing.
TEST_F(ModelosDocumento, OnlyMembersOfTheFoldersGroupSeeATemplate)
{
    struct Caso {
        const char* membro;
        bool ve;
    };
    // The empty name stands for the session's own user, put in below. "%" and "_%" would match
    // that user if the membership were compared with LIKE.
    const Caso casos[] = {{"", true}, {"%", false}, {"_%", false}, {"OUTRO.USUARIO", false}};
    contrato(test::contratoOdt(), QStringLiteral("contrato.odt"));
    for (const Caso& c : casos) {
        const QString membro = QString::fromLatin1(c.membro).isEmpty() ? usuario : QString::fromLatin1(c.membro);
        SCOPED_TRACE(membro.toStdString());
        run(QStringLiteral("DELETE FROM KORVEL.GRUPO_DOCUMENTO_USUARIO"));
        session->execute(QStringLiteral("INSERT INTO KORVEL.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (1, :U)"),
                         {{QStringLiteral("U"), membro}});
        session->commit();
        abre();
        UiScript script;
        if (!c.ve) {
            script.ExpectMessage(QStringLiteral("Atenção! Documento não localizado. Por favor verifique."), mrOk);
            dialogo->edtDocumento->SetText(QStringLiteral("50"));
            // The refusal shows its message and then raises EAbort, which stops the handler before
            // it names a template; hence the caption stays "<Nenhum>".
            EXPECT_THROW(dialogo->edtDocumentoExit(dialogo->edtDocumento), EAbort);
            EXPECT_EQ(dialogo->lblDocumento->Caption(), QStringLiteral("<Nenhum>"));
            // The toolbar does not run it either.
            script.ExpectMessage(QStringLiteral("Atenção! Documento não localizado. Por favor verifique."), mrOk);
            EXPECT_THROW(dialogo->B_Visualiza->Click(), EAbort);
        } else {
            escolhe(50);
            EXPECT_EQ(dialogo->lblDocumento->Caption(), QStringLiteral("Modelo 50"));
        }
        // The search lists the same templates.
        int linhas = -1;
        // linhas starts at -1, so a search that never opened cannot pass for one that listed
        // nothing.
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm* f) {
            linhas = framework::F_PesquisaGlobal5->Query->RecordCount();
            f->SetModalResult(mrCancel);
        });
        dialogo->btnDocumento->Click();
        EXPECT_EQ(linhas, c.ve ? 1 : 0);
        EXPECT_EQ(script.Pending(), 0);
        dialogo->Free();
        dialogo = nullptr;
    }
}

// A user whose name holds a wildcard of LIKE does not see the folders of a user it would match.
class UsuarioComCuringa : public ModelosDocumento {
protected:
    void SetUp() override
    {
        // The user must be chosen before the base SetUp, which sets up the session with it.
        freshOptions.user = QStringLiteral("FISCAL_1");
        ModelosDocumento::SetUp();
    }
};

TEST_F(UsuarioComCuringa, SeesOnlyTheFoldersOfItsOwnName)
{
    contrato(test::contratoOdt(), QStringLiteral("contrato.odt"));
    // Without this exact name the test would prove nothing. In LIKE the underscore stands for one
    // character, so 'FISCALX1' LIKE 'FISCAL_1' is true, while the two names are not equal.
    ASSERT_EQ(usuario, QStringLiteral("FISCAL_1"));
    run(QStringLiteral("UPDATE KORVEL.GRUPO_DOCUMENTO_USUARIO SET USUARIO = 'FISCALX1'"));
    abre();
    UiScript script;
    script.ExpectMessage(QStringLiteral("Atenção! Documento não localizado. Por favor verifique."), mrOk);
    dialogo->edtDocumento->SetText(QStringLiteral("50"));
    EXPECT_THROW(dialogo->edtDocumentoExit(dialogo->edtDocumento), EAbort);
    EXPECT_EQ(script.Pending(), 0);
}

// Template 60 has a parameter of each kind the dialog draws: text, number with search and
// description, date, and list of values, plus an internal one. SetUp leaves it chosen, so the
// controls already exist when a test starts.
class Parametros : public ModelosDocumento {
protected:
    void SetUp() override
    {
        ModelosDocumento::SetUp();
        modelo(60, QStringLiteral("D"), test::contratoOdt(), QStringLiteral("carta.odt"));
        // DESDE and NOTAS are only asked to be non-null, so the query returns its company just
        // when both were bound, whatever their values.
        consulta(601, 60, QStringLiteral("DADOS"), QStringLiteral("SELECT RAZAO_SOCIAL NOME FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA"
                                                                  " AND :DESDE IS NOT NULL AND :NOTAS IS NOT NULL"));
        // The company's search lists the companies of the state typed in UF.
        consulta(602, 60, QStringLiteral("PSQ_EMPRESA"),
                 QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE UF = :UF ORDER BY 1"), 1);
        consulta(603, 60, QStringLiteral("PSQ_NOTAS"),
                 QStringLiteral("SELECT ID_NOTA_FISCAL, NUMERO_DOCUMENTO FROM KORVEL_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = :EMPRESA"), 1);
        parametro(6001, 60, QStringLiteral("UF"), QStringLiteral("Estado"), QStringLiteral("Caracter"), QStringLiteral("GO"), 1);
        parametro(6002, 60, QStringLiteral("EMPRESA"), QStringLiteral("Empresa"), QStringLiteral("Numérico"), QString(), 2, 1, 0, 602, 60);
        parametro(6003, 60, QStringLiteral("DESDE"), QStringLiteral("Desde"), QStringLiteral("Data"), QString(), 3);
        parametro(6004, 60, QStringLiteral("NOTAS"), QStringLiteral("Notas"), QStringLiteral("Lista de Valores"), QString(), 4, 1, 0, 603);
        // Differs from the others in its last two flags, 0 and 1, and must get no control even
        // though it has a default.
        parametro(6005, 60, QStringLiteral("INTERNO"), QStringLiteral("Interno"), QStringLiteral("Caracter"), QStringLiteral("x"), 5, 0, 1);
        abre();
        escolhe(60);
    }
    // Null for a parameter whose control is not a TEdit, such as DESDE, a date edit, or NOTAS, a
    // memo.
    TEdit* edit(const char* n) { return qobject_cast<TEdit*>(dialogo->ControleParametro(QString::fromLatin1(n))); }
};

TEST_F(Parametros, ControlsFollowTheOrderAndAnInternalParameterGetsNone)
{
    QStringList legendas;
    QList<int> topos;
    for (const char* n : {"UF", "EMPRESA", "DESDE", "NOTAS"}) {
        auto* l = dialogo->gbParametros->findChild<TLabel*>(QStringLiteral("lbl") + QString::fromLatin1(n));
        ASSERT_NE(l, nullptr) << n;
        legendas << l->Caption();
        topos << l->Top();
    }
    EXPECT_EQ(legendas, (QStringList{QStringLiteral("Estado"), QStringLiteral("Empresa"), QStringLiteral("Desde"), QStringLiteral("Notas")}));
    // Rows are 25 apart and start at 28: 28, 53, 78, 103. The internal parameter takes no row, so
    // the box is 25 + 4 * 25 + 28 = 153 high.
    EXPECT_EQ(topos, (QList<int>{28, 53, 78, 103}));
    EXPECT_EQ(dialogo->ControleParametro(QStringLiteral("INTERNO")), nullptr);
    EXPECT_NE(dialogo->gbParametros->findChild<TSpeedButton*>(QStringLiteral("psqEMPRESA")), nullptr);
    EXPECT_NE(dialogo->gbParametros->findChild<TLabel*>(QStringLiteral("lblPsqEMPRESA")), nullptr);
    EXPECT_NE(dialogo->gbParametros->findChild<TSpeedButton*>(QStringLiteral("psqNOTAS")), nullptr);
    // A list can hold several keys, so it has a search button but no label for a single
    // description.
    EXPECT_EQ(dialogo->gbParametros->findChild<TLabel*>(QStringLiteral("lblPsqNOTAS")), nullptr);
    auto* desde = qobject_cast<TcxDateEdit*>(dialogo->ControleParametro(QStringLiteral("DESDE")));
    ASSERT_NE(desde, nullptr);
    // A date parameter without a stored default opens on the current day; floor drops the time
    // part.
    EXPECT_EQ(desde->Date(), std::floor(Now()));
    EXPECT_EQ(dialogo->gbParametros->Height(), 25 + 4 * 25 + 28);
    test::ManagerFixture::screenshot(dialogo, QStringLiteral("imprime_documento_parametros.png"));
}

TEST_F(Parametros, SearchesAndDescriptionsBindTheTypedValuesInsteadOfPastingThem)
{
    // A state typed as SQL finds nothing: it is a value.
    edit("UF")->SetText(QStringLiteral("GO' OR 'A' = 'A"));
    int linhas = -1;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm* f) {
        linhas = framework::F_PesquisaGlobal5->Query->RecordCount();
        f->SetModalResult(mrCancel);
    });
    dialogo->gbParametros->findChild<TSpeedButton*>(QStringLiteral("psqEMPRESA"))->Click();
    EXPECT_EQ(linhas, 0);
    edit("UF")->SetText(QStringLiteral("GO"));
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm* f) {
        linhas = framework::F_PesquisaGlobal5->Query->RecordCount();
        // Moves the search to company 2 before it closes with mrOk, because the record the search
        // stands on is the one that goes back to the field.
        EXPECT_TRUE(framework::F_PesquisaGlobal5->Query->Locate(QStringLiteral("CODIGO_EMPRESA"), Variant(2)));
        f->SetModalResult(mrOk);
    });
    dialogo->gbParametros->findChild<TSpeedButton*>(QStringLiteral("psqEMPRESA"))->Click();
    EXPECT_EQ(linhas, valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA WHERE UF = 'GO'")).toInt());
    EXPECT_EQ(edit("EMPRESA")->Text(), QStringLiteral("2"));
    auto* descricao = dialogo->gbParametros->findChild<TLabel*>(QStringLiteral("lblPsqEMPRESA"));
    EXPECT_EQ(descricao->Caption(), kEmpresas[1].nome);
    // A key typed that the search does not list leaves the description empty.
    edit("EMPRESA")->SetText(QStringLiteral("3"));
    // Called directly, as text set from code does not leave the field. Company 3 exists, but the
    // search is still bound to UF = GO and does not list it, so the previous description must be
    // cleared and not kept.
    dialogo->DescreveParametro(edit("EMPRESA"));
    EXPECT_EQ(descricao->Caption(), QString());
    // Pasted into the SQL this would be true for every row and bring up some description; as a
    // bound value it is no company's key.
    edit("EMPRESA")->SetText(QStringLiteral("1 OR 1=1"));
    dialogo->DescreveParametro(edit("EMPRESA"));
    EXPECT_EQ(descricao->Caption(), QString());
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(Parametros, AListFillsItsKeyListAndBindsItsLinesJoined)
{
    auto* notas = qobject_cast<TMemo*>(dialogo->ControleParametro(QStringLiteral("NOTAS")));
    ASSERT_NE(notas, nullptr);
    notas->SetLines({QStringLiteral("10"), QStringLiteral("20")});
    edit("EMPRESA")->SetText(QStringLiteral("1"));
    // The list's search takes the company typed above as a bound value, and its pick is a new line.
    int linhas = -1;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm* f) {
        linhas = framework::F_PesquisaGlobal5->Query->RecordCount();
        f->SetModalResult(mrOk);
    });
    dialogo->gbParametros->findChild<TSpeedButton*>(QStringLiteral("psqNOTAS"))->Click();
    EXPECT_EQ(linhas, valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 1")).toInt());
    ASSERT_GT(linhas, 0);
    ASSERT_EQ(notas->Lines().size(), 3);
    // The pick added whichever key the search stood on, so the lines are put back to two known
    // values before the binding is checked.
    notas->SetLines({QStringLiteral("10"), QStringLiteral("20")});
    // The queries must exist before AtribuiParametros can fill their parameters. This repeats by
    // hand the first steps of a run, stopping short of the documents, so the bound values can be
    // read.
    dialogo->Motor->CriaConsultas(QStringLiteral("D"), 60);
    dialogo->AtribuiParametros(60);
    TQuery* dados = dialogo->Motor->Consulta(QStringLiteral("DADOS"));
    ASSERT_NE(dados, nullptr);
    EXPECT_EQ(dados->ParamByName(QStringLiteral("NOTAS"))->AsString(), QStringLiteral("10\r\n20"));
    EXPECT_EQ(dados->ParamByName(QStringLiteral("EMPRESA"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(dados->ParamByName(QStringLiteral("DESDE"))->DataType(), ftDateTime);
    // Besides the joined text in the parameter, the lines go one per row into key list 4, where
    // SQL can use them as a set.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CARACTER FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 4 ORDER BY CARACTER")),
              (std::vector<std::vector<QString>>{{QStringLiteral("10")}, {QStringLiteral("20")}}));
    dados->Open();
    EXPECT_EQ(dados->FieldByName(QStringLiteral("NOME"))->AsString(), kEmpresas[0].nome);
    // Queries created by hand are also removed by hand; dados must not be used after this.
    dialogo->Motor->RemoveConsultas(60);
}

TEST_F(Parametros, WithoutTheDialogTheManagerFillsTheControlsByName)
{
    test::ProgramasImpressao programas(true);
    UiScript script;
    script.ExpectShell(QStringLiteral("open")).ExpectMessage(QStringLiteral("Processo Concluído!"), mrOk);
    // Values go to the controls by parameter name. NADA names no parameter and is passed over, and
    // DESDE, not given, keeps the current day, so the query's conditions hold. Company 2 alone
    // gives one record and one opened document.
    dialogo->VisualizaDocumentoSemTela(60, {{QStringLiteral("EMPRESA"), Variant(2)}, {QStringLiteral("NADA"), Variant(1)},
                                            {QStringLiteral("NOTAS"), Variant(QStringLiteral("10\r\n20"))}},
                                       dialogo->B_Visualiza);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(edit("EMPRESA")->Text(), QStringLiteral("2"));
    // Only the start is compared because DADOS returns NOME and no other field, so the template's
    // remaining placeholders have no value here.
    EXPECT_TRUE(office::TDocumentoOffice(temp.path() + QStringLiteral("/carta.odt0.odt")).Texto().startsWith(
        QStringLiteral("Contrato de ") + kEmpresas[1].nome));
}

} // namespace edoc_modelos_documento_test

namespace edoc_modelos_documento_test {

// A report layout as template: its pipelines are the template's queries by name, the master's
// parameter typed in the dialog; preview and print; another tool's layout is refused by name.
TEST_F(ModelosDocumento, AReportLayoutTemplateReachesItsQueriesThroughPipelinesOfTheirNames)
{
    // The layout is built in code and stored with SaveLayout. fonte has no SQL and only lets the
    // band and the pipeline refer to a data set; at run time the name EMPRESAS leads to query 801,
    // whose NOME column the text shows.
    report::TQuickRep desenho;
    TQuery fonte(nullptr);
    TDataSource ds(nullptr);
    ds.SetDataSet(&fonte);
    report::TppDBPipeline empresas;
    empresas.UserName = QStringLiteral("EMPRESAS");
    empresas.DataSource = &ds;
    empresas.OpenDataSource = false;
    desenho.DataSet = &fonte;
    auto* detalhe = desenho.CreateBand(report::rbDetail);
    detalhe->Height = 30;
    auto* nome = detalhe->Add<report::TQRDBText>();
    nome->DataSet = &fonte;
    nome->DataField = QStringLiteral("NOME");
    nome->Width = 400;
    modelo(80, QStringLiteral("R"), report::SaveLayout(desenho, {&empresas}), QString(), 10, QStringLiteral("Relação de empresas"));
    consulta(801, 80, QStringLiteral("EMPRESAS"), kMestre);
    parametro(8001, 80, QStringLiteral("ATE"), QStringLiteral("Até a empresa"), QStringLiteral("Numérico"), QStringLiteral("3"), 1);
    abre();
    escolhe(80);
    qobject_cast<TEdit*>(dialogo->ControleParametro(QStringLiteral("ATE")))->SetText(QStringLiteral("2"));
    UiScript script;
    int paginas = 0;
    QString primeiro;
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
        // Read while the preview is open, when the report and its queries are still at hand. Two
        // detail bands of height 30 fit on a single page.
        paginas = dialogo->Motor->CurrentReport->PageCount();
        primeiro = dialogo->Motor->Consulta(QStringLiteral("EMPRESAS"))->RecordCount() == 2 ? QStringLiteral("2 empresas") : QString();
        test::ManagerFixture::screenshot(f, QStringLiteral("imprime_documento_relatorio.png"));
        f->Close();
    });
    dialogo->B_Visualiza->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(primeiro, QStringLiteral("2 empresas"));
    EXPECT_EQ(dialogo->Motor->CurrentReport->ReportTitle, QStringLiteral("Relação de empresas"));

    test::ProgramasImpressao programas;
    dialogo->B_Imprime->Click();
    ASSERT_EQ(programas.chamadasLp().size(), 1);
    // Company 1's name is the beginning of the other two, so it would be found in any case.
    // Company 2 present and company 3 absent is what shows that the typed ATE of 2 reached the
    // printed report.
    const QString texto = test::textoPdf(programas.impresso(0));
    EXPECT_TRUE(texto.contains(kEmpresas[1].nome)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(kEmpresas[2].nome)) << texto.toStdString();

    // The template changes while the dialog is open on it, so the refusal below also shows that
    // the click reads the stored layout again.
    session->execute(QStringLiteral("UPDATE KORVEL.MODELO_DOCUMENTO SET MODELO = :M WHERE ID_MODELO_DOCUMENTO = 80"),
                     {{QStringLiteral("M"), Variant(QByteArray("TPF0\x0bTppReport", 14))}});
    session->commit();
    try {
        dialogo->B_Visualiza->Click();
        ADD_FAILURE() << "a layout of another tool was shown";
    } catch (const Exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("formato de outra ferramenta"))) << e.what();
    }
}

} // namespace edoc_modelos_documento_test
