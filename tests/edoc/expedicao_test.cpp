// The shipping data file of the demo's return invoice 2001 in each file format of a customer's
// layout, compared byte for byte with golden files; a ";" or a quote in the data stays inside its
// CSV field; the layout's titles never reach the statement; and the file queued by e-mail with
// its attachment in one transaction.
#include "impressao_fixture.h"

#include "platform/data/database.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_expedicao_test {

// The layout's id, also the stem of its fields' ids: the first field of layout 801 is 80101.
constexpr int kLayout = 801;

// One column of a layout: the catalogue's field name, the title in the file and the mask. For
// TEXTO_FIXO the mask is no mask but the text to be written.
struct Campo {
    const char* campo;
    const char* titulo;
    const char* formato;
};

// The demo customer's layout: the invoice, the box, the product, the weight with a decimal comma,
// the production date, the reading's date and time, a fixed text and an empty number.
const Campo kCampos[] = {
    {"NUMERO_NOTA", "Nota", "000000000"},
    {"NUMERO_CAIXA", "Caixa", "XXXXXXXXXXXX"},
    {"DESCRICAO_PRODUTO", "Produto", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
    {"PESO_LIQUIDO", "Peso Liquido", "99990,000"},
    {"DATA_PRODUCAO", "Data Producao", "yyyymmdd"},
    {"HORA_LEITURA", "Hora da Leitura", "DD/MM/YYYY HH24:MI"},
    {"TEXTO_FIXO", "Texto Fixo Cliente", "PLANALTO;MATRIZ"},
    {"ZEROS", "Zeros", "99999"},
};

class Expedicao : public test::ImpressaoFixture {
protected:
    // Replaces layout 801 as a whole, so a test may call it again with another format or other
    // fields. The field rows are deleted before the layout they refer to. Without a list of fields
    // the demo customer's eight columns are used.
    void layout(const char* formato, const QList<Campo>& campos = QList<Campo>(std::begin(kCampos), std::end(kCampos)))
    {
        run(QStringLiteral("DELETE FROM KORVEL_VEN.LAYOUT_EXP_REC_CAMPOS WHERE ID_LAYOUT_ARQUIVO_EXP_REC = %1").arg(kLayout));
        run(QStringLiteral("DELETE FROM KORVEL_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT_ARQUIVO_EXP_REC = %1").arg(kLayout));
        run(QStringLiteral("INSERT INTO KORVEL_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, DESCRICAO, TIPO, FORMATO, ATIVO)"
                           " VALUES (%1, 'Supermercados Planalto', 'E', '%2', 1)")
                .arg(kLayout)
                .arg(QLatin1String(formato)));
        int ordem = 0;
        // ORDEM counts from 1 and gives the column's place in the file; the "campo 2" in the
        // message about a bad mask is this number. The id is 801 * 100 + ORDEM, so more than 99
        // fields would run into the ids of layout 802.
        for (const Campo& c : campos) {
            ++ordem;
            // The values are bound and not pasted into the statement, so titles and masks with
            // quotes or semicolons reach the table exactly as the test wrote them.
            session->execute(QStringLiteral("INSERT INTO KORVEL_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_EXP_REC_CAMPOS, ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO,"
                                            " DESCRICAO, FORMATO, ORDEM) VALUES (:I, :L, :C, :D, :F, :O)"),
                             {{QStringLiteral("I"), QString::number(kLayout * 100 + ordem)}, {QStringLiteral("L"), QString::number(kLayout)},
                              {QStringLiteral("C"), QString::fromUtf8(c.campo)}, {QStringLiteral("D"), QString::fromUtf8(c.titulo)},
                              {QStringLiteral("F"), QString::fromUtf8(c.formato)}, {QStringLiteral("O"), QString::number(ordem)}});
        }
        // Makes the rows visible to a connection other than this session, since the form reads the
        // layout through its own query.
        session->commit();
    }
    // Adds an address to entity 20, the customer that envia() passes on. The counter is static, so
    // the ids go on from 9101 through the whole run and two addresses never share one. Each call
    // adds a recipient, and so one more queued e-mail.
    void endereco(const char* email)
    {
        static int id = 9100;
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (%1, 20, 'FA', '%2')")
                .arg(++id)
                .arg(QLatin1String(email)));
    }
    // Builds and queues the invoice's file as the step after an authorised batch does.
    void envia()
    {
        // The form is created once per test and kept by later calls, together with the text in its
        // log; a test that sends again clears the log first if it checks how the text begins.
        if (!form)
            preparaManager();
        TQuery* campos = form->Q_LayoutArquivoCampos;
        // Closed and opened again so that the query sees the fields as the latest layout() call
        // left them; the parameter takes effect only at Open.
        campos->Close();
        campos->ParamByName(QStringLiteral("ID_LAYOUT_ARQUIVO_EXP_REC"))->SetAsFloat(kLayout);
        campos->Open();
        form->enviarArquivoExpedicaoEmail(campos, QStringLiteral("2001"), 1, QStringLiteral("Supermercados Planalto Ltda"), kLayout, 1, 20);
    }
    // The table name is pasted into the statement, as a name can't be bound, so pass only names
    // written in the tests.
    int contar(const QString& tabela) { return int(session->selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).AsInteger()); }
    // The content of the oldest attachment, and its file name if the caller wants it. With nothing
    // queued it returns an empty array and leaves nome untouched; with two recipients only the
    // first one's attachment is looked at.
    QByteArray anexo(QString* nome = nullptr)
    {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("SELECT ANEXO, NOME_ARQUIVO FROM KORVEL.NOTIFICACAO_ANEXO ORDER BY ID_NOTIFICACAO_ANEXO"));
        q.Open();
        if (q.IsEmpty())
            return {};
        if (nome)
            *nome = q.FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString();
        return q.FieldByName(QStringLiteral("ANEXO"))->AsBytes();
    }
    static QByteArray golden(const QString& nome)
    {
        QFile f(test::fixturePath(QStringLiteral("expedicao/") + nome));
        // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros can only be used in
        // functions that return void. A missing golden file is therefore reported here and the
        // comparison that follows still runs.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return f.readAll();
    }
};

struct CasoFormato {
    const char* letra;
    const char* arquivo;  // the attachment's name and the golden file's
};

// GoogleTest finds this by the argument's namespace and prints the letter in its messages instead
// of the raw bytes of the struct.
void PrintTo(const CasoFormato& c, std::ostream* os) { *os << c.letra; }

class FormatosExpedicao : public Expedicao, public ::testing::WithParamInterface<CasoFormato> {};

TEST_P(FormatosExpedicao, TheFileIsTheGoldenOneAndTravelsAsTheAttachment)
{
    const CasoFormato& c = GetParam();
    layout(c.letra);
    // The address is what gets the file queued; without one it would be built and deleted, and
    // there would be no attachment to compare.
    endereco("compras@planalto.com.br");
    envia();
    EXPECT_FALSE(form->RichProgresso->toPlainText().contains(QStringLiteral("problema de formato")))
        << form->RichProgresso->toPlainText().toStdString();
    // The counter stands at 1 after a file was queued and at 0 when the customer has no address,
    // as WhatIsMissingIsSaidInRed checks.
    EXPECT_EQ(form->FcontrolaExibicaoMSGExpedicao, 1);
    QString nome;
    const QByteArray arquivo = anexo(&nome);
    EXPECT_EQ(nome, QString::fromLatin1(c.arquivo));
    const QString nomeGolden = QStringLiteral("%1_%2").arg(QLatin1String(c.letra), QLatin1String(c.arquivo));
    const QByteArray esperado = golden(nomeGolden);
    if (arquivo != esperado) {
        // What was written, beside the build, to compare with the golden file.
        QFile saida(test::binaryDir() + QStringLiteral("/") + nomeGolden);
        if (saida.open(QIODevice::WriteOnly))
            saida.write(arquivo);
    }
    EXPECT_EQ(arquivo, esperado) << arquivo.toStdString();
    EXPECT_TRUE(temporarios().isEmpty()) << "the file is deleted once queued";
    // Besides the file, the folder made for it must be gone: no directory may be left under
    // TMPDIR.
    EXPECT_TRUE(QDir(qEnvironmentVariable("TMPDIR")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// The last argument names each instance after its letter. These names have to be unique and made
// of letters, digits or underscores, so a new format needs a letter of its own.
INSTANTIATE_TEST_SUITE_P(Casos, FormatosExpedicao,
                         ::testing::Values(CasoFormato{"E", "EXPEDICAO_NF2001.csv"}, CasoFormato{"J", "EXPEDICAO_NF2001.json"},
                                           CasoFormato{"T", "EXPEDICAO_NF2001.txt"}, CasoFormato{"P", "EXPEDICAO_NF2001.txt"},
                                           CasoFormato{"I", "EXPEDICAO_NF2001.txt"}, CasoFormato{"F", "EXPEDICAO_NF2001.txt"}),
                         [](const ::testing::TestParamInfo<CasoFormato>& i) { return std::string(i.param.letra); });

TEST_F(Expedicao, ASemicolonOrAQuoteStaysInsideItsCsvField)
{
    layout("E");
    endereco("compras@planalto.com.br");
    envia();
    // Piece 0 is the header and pieces 1 and 2 are data rows. The size is asserted first, because
    // the checks below read the pieces by index.
    const QStringList linhas = QString::fromUtf8(anexo()).split(QStringLiteral("\r\n"));
    ASSERT_GE(linhas.size(), 3);
    // The product is Fraldinha "Premium"; embalada a vácuo. The whole field is put in quotes
    // because of its semicolon, and the quotes inside it are doubled.
    EXPECT_TRUE(linhas[2].contains(QStringLiteral(";\"Fraldinha \"\"Premium\"\"; embalada a vácuo\";"))) << linhas[2].toStdString();
    EXPECT_TRUE(linhas[2].contains(QStringLiteral(";\"PLANALTO;MATRIZ\";"))) << linhas[2].toStdString();
    // Read back as RFC 4180 reads it, every row has the header's eight fields.
    for (int i = 0; i < 3; ++i) {
        // Seven separators outside quotes make eight fields, hence the start at 1. A doubled quote
        // flips the flag twice and leaves it as it was, so the quotes around Premium do not end
        // the field and the semicolon after them is not counted.
        int campos = 1;
        bool aspas = false;
        for (QChar ch : linhas[i]) {
            if (ch == QLatin1Char('"'))
                aspas = !aspas;
            else if (ch == QLatin1Char(';') && !aspas)
                ++campos;
        }
        EXPECT_EQ(campos, 8) << linhas[i].toStdString();
    }
}

// The layout's titles are the file's column titles only: a title written to break out of the
// statement is a title like any other, and a field outside the catalogue never reaches it.
TEST_F(Expedicao, TheLayoutsTextNeverReachesTheStatement)
{
    layout("E", {{"NUMERO_NOTA", "Nota\" FROM DUAL UNION SELECT USERNAME \"x", "000000000"},
                 {"NUMERO_CAIXA", "Caixa", "XXXXXXXXXXXX"},
                 {"ID_NOTA_FISCAL FROM KORVEL_RH.FUNCIONARIO --", "Quem", "X"}});
    endereco("compras@planalto.com.br");
    envia();
    // The hostile title stands in the header as ordinary quoted text. The third field is dropped
    // from header and rows alike, which leaves two columns, and the file is still made for the two
    // boxes. The mask of nine zeros turns 2001 into 000002001.
    EXPECT_EQ(anexo(), QByteArray("\"Nota\"\" FROM DUAL UNION SELECT USERNAME \"\"x\";Caixa\r\n"
                                  "000002001;0001204518\r\n"
                                  "000002001;0001204519\r\n"));
}

TEST_F(Expedicao, TheEMailIsQueuedWithTheOrderInItsTextAndTheFileAttached)
{
    // Ties invoice 1 to order 45120, the number that the subject and the text of the e-mail are
    // expected to carry.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO, ID_NOTA_FISCAL)"
                       " VALUES (9801, 1, 2001, '1', 45120, 1)"));
    layout("E");
    endereco("compras@planalto.com.br");
    endereco("fiscal@planalto.com.br");
    envia();
    EXPECT_TRUE(form->vExisteAutoTexto);
    // Asserted, because the checks below read the first and then the second row of the queue.
    ASSERT_EQ(contar(QStringLiteral("KORVEL.NOTIFICACAO")), 2) << "one per address";
    ASSERT_EQ(contar(QStringLiteral("KORVEL.NOTIFICACAO_ANEXO")), 2);
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // The attachments are counted for each e-mail: a total of two would also be reached by two
    // files on one e-mail and none on the other.
    q.SQL().SetText(QStringLiteral("SELECT N.*, (SELECT COUNT(*) FROM KORVEL.NOTIFICACAO_ANEXO A WHERE A.ID_NOTIFICACAO = N.ID_NOTIFICACAO) ANEXOS"
                                   "  FROM KORVEL.NOTIFICACAO N ORDER BY N.ID_NOTIFICACAO"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESTINATARIO"))->AsString(), QStringLiteral("compras@planalto.com.br"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ASSUNTO"))->AsString(), QStringLiteral("Expedição do pedido 45120"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("MENSAGEM"))->AsString(), QStringLiteral("Segue o arquivo da expedição do pedido 45120."));
    EXPECT_EQ(q.FieldByName(QStringLiteral("REMETENTE"))->AsString(), QStringLiteral("expedicao@frigorificotrindade.com.br"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))->AsInteger(), 7);
    EXPECT_EQ(q.FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("E"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ENVIADO"))->AsInteger(), 0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("TABELA"))->AsString(), QStringLiteral("KORVEL_NFE.NOTA_FISCAL"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CHAVE"))->AsString(), QStringLiteral("1"));
    // Compared with the test's own database user and not with a fixed name, so the test does not
    // depend on the account it runs under.
    EXPECT_EQ(q.FieldByName(QStringLiteral("USUARIO_CRIACAO"))->AsString(), valor(QStringLiteral("SELECT USER FROM DUAL")));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ANEXOS"))->AsInteger(), 1);
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESTINATARIO"))->AsString(), QStringLiteral("fiscal@planalto.com.br"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ANEXOS"))->AsInteger(), 1);
}

TEST_F(Expedicao, AFailingAttachmentLeavesNoQueuedEMail)
{
    layout("E");
    endereco("compras@planalto.com.br");
    // The attachment's key cannot be drawn: the e-mail written before it goes too.
    run(QStringLiteral("DROP SEQUENCE KORVEL.SQ_NOTIFICACAO_ANEXO"));
    envia();
    EXPECT_TRUE(form->RichProgresso->toPlainText().contains(
        QStringLiteral("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: ")))
        << form->RichProgresso->toPlainText().toStdString();
    // Both tables are empty because the e-mail and its attachment share one transaction, and the
    // failure undoes the part already written.
    EXPECT_EQ(contar(QStringLiteral("KORVEL.NOTIFICACAO")), 0);
    EXPECT_EQ(contar(QStringLiteral("KORVEL.NOTIFICACAO_ANEXO")), 0);
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // A transaction left open after the error would hold its locks and take in the work of the
    // next send, so the failing path has to end it too.
    EXPECT_FALSE(db->InTransaction());
}

// Four failures in a row on the same form and data, each stage building on what the one before
// left. Their order matters: the address added for the second stage, for example, is still there
// for the third and the fourth.
TEST_F(Expedicao, WhatIsMissingIsSaidInRed)
{
    layout("E");
    // No invoice address: the file is built and deleted, nothing is queued.
    envia();
    EXPECT_TRUE(form->RichProgresso->toPlainText().endsWith(
        QStringLiteral("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do documento 2001!")));
    EXPECT_EQ(form->FcontrolaExibicaoMSGExpedicao, 0);
    EXPECT_EQ(contar(QStringLiteral("KORVEL.NOTIFICACAO")), 0);
    EXPECT_TRUE(temporarios().isEmpty());
    // No shipping data: no file.
    endereco("compras@planalto.com.br");
    run(QStringLiteral("DELETE FROM KORVEL_VEN.EXPEDICAO_LEITORA"));
    // The log keeps growing across sends, so it is emptied before each further stage; otherwise
    // the message of the stage before would still be found, and startsWith would look at the wrong
    // text.
    form->RichProgresso->clear();
    envia();
    EXPECT_TRUE(form->RichProgresso->toPlainText().startsWith(QStringLiteral("Arquivo Layout Da Expedição não foi gerado")));
    // No automatic text: nothing is queued and the form knows it.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET ID_AUTO_TEXTO_EXPED_FAT_EMAIL = NULL WHERE CODIGO_EMPRESA = 1"));
    // Puts shipping data back after the delete above; without a box the send would stop at the
    // missing file and never reach the automatic text.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.EXPEDICAO_LEITORA (ID_EXPEDICAO_LEITORA, ID_NOTA_FISCAL, NUMERO_CAIXA) VALUES (9, 1, '77')"));
    form->RichProgresso->clear();
    envia();
    EXPECT_FALSE(form->vExisteAutoTexto);
    EXPECT_TRUE(form->RichProgresso->toPlainText().contains(QStringLiteral("porque o Auto Texto não foi configurado!")));
    EXPECT_EQ(contar(QStringLiteral("KORVEL.NOTIFICACAO")), 0);
    // A mask the database refuses names the field.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET ID_AUTO_TEXTO_EXPED_FAT_EMAIL = 701 WHERE CODIGO_EMPRESA = 1"));
    layout("E", {{"NUMERO_NOTA", "Nota", "000000000"}, {"HORA_LEITURA", "Hora da Leitura", "QQ/ZZ"}});
    // The row inserted above has no reading time; it is given one so that the refused mask has a
    // value to format.
    run(QStringLiteral("UPDATE KORVEL_VEN.EXPEDICAO_LEITORA SET DATA_HORA_LEITURA = SYSDATE"));
    form->RichProgresso->clear();
    envia();
    EXPECT_TRUE(form->RichProgresso->toPlainText().contains(QStringLiteral("possui o campo 2 - Hora da Leitura com problema de formato.")))
        << form->RichProgresso->toPlainText().toStdString();
}

// The text kinds' rules on single values.
TEST_F(Expedicao, TheTextWriterKeepsEachKindsRules)
{
    // Here the writer is called directly with small queries in place of the shipping data. The
    // layout rows still supply the masks and the fixed text, so each query must have its columns
    // in the order of the layout's fields.
    preparaManager();
    layout("F", {{"NUMERO_CAIXA", "Caixa", "XXXXXXXXXX"}, {"ZEROS", "Zeros", "99999"}, {"ZEROS", "Zeros", "00000"}});
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // The casts keep the empty columns numeric, which is what the two number masks are meant for.
    q.SQL().SetText(QStringLiteral("SELECT 'ABC' C1, CAST(NULL AS NUMBER) C2, CAST(NULL AS NUMBER) C3 FROM DUAL"));
    q.Open();
    q.Fields(0)->SetDisplayLabel(QStringLiteral("Caixa"));
    q.Fields(1)->SetDisplayLabel(QStringLiteral("Zeros"));
    q.Fields(2)->SetDisplayLabel(QStringLiteral("Zeros"));
    const QString arquivo = QDir(raiz.path()).filePath(QStringLiteral("f.txt"));
    form->gravarArquivoLayoutExpedicao(&q, QStringLiteral("F"), kLayout, arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "ABC" is filled up to ten characters, the null under "99999" adds a single blank and not
    // five, and the null under "00000" becomes five zeros: seven blanks, one blank, then the
    // zeros.
    EXPECT_EQ(f.readAll(), QByteArray("ABC        00000\r\n")) << "ten characters, one blank for a null under nines, zeros under zeros";

    // In "P" the separator is a semicolon, so the one inside the fixed text becomes a blank while
    // the comma of "1,5" stays. The query's "x" does not appear in the file: the text comes from
    // the layout.
    layout("P", {{"NUMERO_CAIXA", "Caixa", "XXX"}, {"TEXTO_FIXO", "Texto Fixo", "A;B"}});
    q.Close();
    q.SQL().SetText(QStringLiteral("SELECT '1,5' C1, 'x' C2 FROM DUAL"));
    q.Open();
    q.Fields(0)->SetDisplayLabel(QStringLiteral("Caixa"));
    q.Fields(1)->SetDisplayLabel(QStringLiteral("Texto Fixo"));
    form->gravarArquivoLayoutExpedicao(&q, QStringLiteral("P"), kLayout, arquivo);
    // The file was rewritten under the same name, so it is closed and opened again to read the new
    // content from its beginning.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1,5;A B\r\n"));

    // In "T" the separator is a comma, so commas inside values become points: "X,Y" is written as
    // X.Y and "1,5" as 1.5.
    layout("T", {{"NUMERO_CAIXA", "Caixa", "X"}, {"TEXTO_FIXO", "Texto Fixo", "X,Y"}, {"NUMERO_CAIXA", "Lote", "X"}});
    q.Close();
    q.SQL().SetText(QStringLiteral("SELECT 'A' C1, 'x' C2, '1,5' C3 FROM DUAL WHERE 1 = 0"));
    q.Open();
    form->gravarArquivoLayoutExpedicao(&q, QStringLiteral("T"), kLayout, arquivo);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file held the line of the "P" case before, so an empty result also shows that the writer
    // replaces the file instead of adding to it.
    EXPECT_EQ(f.readAll(), QByteArray()) << "no rows, an empty file";
    q.Close();
    q.SQL().SetText(QStringLiteral("SELECT 'A' C1, 'x' C2, '1,5' C3 FROM DUAL"));
    q.Open();
    q.Fields(1)->SetDisplayLabel(QStringLiteral("Texto Fixo"));
    form->gravarArquivoLayoutExpedicao(&q, QStringLiteral("T"), kLayout, arquivo);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A,X.Y,1.5\r\n"));
}

// After a batch was sent: the customer that asks for the file gets it; a layout that is inactive
// or not a shipping one is reported and the invoice skipped.
TEST_F(Expedicao, TheSentInvoicesFileGoesToTheCustomerThatAsksForIt)
{
    layout("E");
    endereco("compras@planalto.com.br");
    preparaManager();
    // The invoice view is made the active page before selecionarNFe is called, so that the form is
    // in the state a clerk would send from.
    form->PageControl1->SetActivePage(form->TabSheetNFe);
    TQuery* enviadas = form->selecionarNFe();
    // First without the customer's request: layout and address are already in place, so the
    // missing setting alone must hold the file back.
    form->enviarArquivosExpedicao(enviadas);
    EXPECT_EQ(contar(QStringLiteral("KORVEL.NOTIFICACAO")), 0) << "the customer does not ask for it";
    run(QStringLiteral("UPDATE KORVEL_FIN.CLIENTE SET ENVIAR_ARQUIVO_EXPEDICAO_EMAIL = 1, ID_LAYOUT_ARQUIVO_EXP_REC = %1 WHERE ID_ENTIDADE = 20")
            .arg(kLayout));
    // The same selection is passed again and now gives an attachment, so the customer's settings
    // are looked up during the call and not fixed when the invoices were selected.
    form->enviarArquivosExpedicao(enviadas);
    EXPECT_EQ(contar(QStringLiteral("KORVEL.NOTIFICACAO_ANEXO")), 1);
    EXPECT_TRUE(logText().startsWith(QStringLiteral("Configurando Layout Da Expedição para envio de email...")));
    EXPECT_TRUE(logText().endsWith(QStringLiteral("Envio de email com o Layout da Expedição finalizado."))) << logText().toStdString();
    struct Caso {
        const char* sql;
        const char* fim;
    };
    // The second case sets ATIVO back to 1, so that only the kind of the layout is wrong;
    // otherwise the inactive layout of the first would be reported again.
    for (const Caso& c : {Caso{"ATIVO = 0", " não está Ativo."}, Caso{"ATIVO = 1, EXPEDICAO = 0", " não é do tipo Expedição."}}) {
        run(QStringLiteral("UPDATE KORVEL_VEN.LAYOUT_ARQUIVO_EXP_REC SET %1 WHERE ID_LAYOUT_ARQUIVO_EXP_REC = %2").arg(QLatin1String(c.sql)).arg(kLayout));
        form->RichProgresso->clear();
        form->enviarArquivosExpedicao(enviadas);
        // The whole log is compared, not a part of it: the refusal must be the only text, with
        // neither the opening nor the closing line of a normal send.
        EXPECT_EQ(logText(), QStringLiteral("Arquivo Expedição não enviado porque o Layout %1 parametrizado nas Preferências do Cliente 20").arg(kLayout)
                                 + QString::fromUtf8(c.fim));
        // The one attachment is the one queued by the successful send above; the refused layouts
        // must not add to it.
        EXPECT_EQ(contar(QStringLiteral("KORVEL.NOTIFICACAO_ANEXO")), 1) << "nothing more queued";
    }
}

} // namespace edoc_expedicao_test
