// The attachments tab of an invoice as a clerk uses it: a file attached with its description is
// stored with its bytes, opened again from the list into a folder of its own, described anew
// without losing its bytes, and deleted; the payable titles' files are listed and opened but not
// changed; stored names cannot write outside the opening's folder and programs are not run
// without asking.
#include "browse_fixture.h"

#include "invoices/U_Nota_Entrada_Detalhe_Anexos_Novo.h"
#include "platform/ui/dispatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_detalhe_anexos_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

class Anexos : public test::BrowseFixture {
protected:
    void SetUp() override
    {
        BrowseFixture::SetUp();
        pasta = test::freshTempDir("invoices_anexos");
        abreLista();
        posiciona(1);
    }
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        const QString p = QDir(pasta).filePath(nome);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // Opens the invoice's detail on the attachments tab and runs the clerk's steps there.
    void noDetalhe(UiScript& script, const std::function<void(TF_Nota_Entrada_Detalhe_Novo*)>& passos)
    {
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* form) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(form);
            d->PageControl1->SetActivePage(d->tabAnexos);
            passos(d);
            d->Q_NotaEntradaAnexos->Close();
            if (lista->Q_Nota_Entrada->State() != dsBrowse)
                lista->Q_Nota_Entrada->Cancel();
            form->SetModalResult(mrCancel);
        });
        clica(lista->B_Altera);
        EXPECT_EQ(script.Pending(), 0);
    }
    // The attachment dialog as the clerk fills it: the file chosen (none: kept) and the text.
    static void dialogo(UiScript& script, const QString& escolhido, const QString& descricao)
    {
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Anexos_Novo"), [&script, escolhido, descricao](TForm* form) {
            auto* a = static_cast<TF_Nota_Entrada_Detalhe_Anexos_Novo*>(form);
            if (!escolhido.isEmpty()) {
                script.ExpectOpenFile({escolhido});
                RunHandler(a, [&] { a->B_Anexo->Click(); });
            }
            a->MainTable->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(descricao);
            EXPECT_TRUE(SaveScreenshot(a, QDir(test::binaryDir()).filePath(QStringLiteral("invoices_anexo_dialogo.png"))));
            RunHandler(a, [&] { a->B_Grava->Click(); });
        });
    }
    QByteArray guardado(const QString& id)
    {
        return session->selectValue(QStringLiteral("SELECT ARQUIVO FROM KORVEL_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = ") + id).AsBytes();
    }
    // Clicks the file link of the listed row with that origin and returns the file handed to the desktop.
    QString abreLink(TF_Nota_Entrada_Detalhe_Novo* d, UiScript& script, const QString& nome, bool esperaPergunta = false,
                     int resposta = mrYes)
    {
        EXPECT_TRUE(d->Q_NotaEntradaAnexos->Locate(QStringLiteral("NOME_ARQUIVO"), Variant(nome)));
        if (esperaPergunta)
            script.ExpectMessage(QStringLiteral("é um programa ou script"), resposta);
        if (!esperaPergunta || resposta == mrYes)
            script.ExpectShell(QStringLiteral("open"));
        RunHandler(d, [&] { d->cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(d->view_Anexos); });
        for (const DialogRequest& r : script.Shown())
            if (r.kind == DialogRequest::Shell)
                aberto = r.value;
        return aberto;
    }

    QString pasta;
    QString aberto;
};

TEST_F(Anexos, AFileIsStoredWithItsBytesOpenedRedescribedAndDeleted)
{
    const QByteArray conteudo("%PDF-1.4 nota 48211\n\x00\x01\x02 fim", 27);
    const QString origem = arquivo(QStringLiteral("danfe 48211.pdf"), conteudo);
    UiScript script;
    noDetalhe(script, [&](TF_Nota_Entrada_Detalhe_Novo* d) {
        EXPECT_TRUE(d->B_AdicionaAnexos->Enabled());
        dialogo(script, origem, QStringLiteral("DANFE do fornecedor"));
        RunHandler(d, [&] { d->B_AdicionaAnexos->Click(); });
        ASSERT_EQ(d->Q_NotaEntradaAnexos->RecordCount(), 1);
        EXPECT_EQ(d->Q_NotaEntradaAnexos->FieldByName("ORIGEM")->AsString(), QStringLiteral("Nota Entrada"));
        EXPECT_EQ(d->Q_NotaEntradaAnexos->FieldByName("NOME_ARQUIVO")->AsString(), QStringLiteral("danfe 48211.pdf"));
        EXPECT_TRUE(d->B_ModificaAnexos->Enabled());
        EXPECT_TRUE(d->B_ExcluiAnexos->Enabled());
        const QString id = d->Q_NotaEntradaAnexos->FieldByName("ID_NOTA_ENTRADA_ANEXOS")->AsString();
        EXPECT_EQ(guardado(id), conteudo);
        EXPECT_FALSE(session->inTransaction());

        // Opened from the list: the same bytes, under its own name, in a folder of its own.
        const QString copia = abreLink(d, script, QStringLiteral("danfe 48211.pdf"));
        EXPECT_EQ(QFileInfo(copia).fileName(), QStringLiteral("danfe 48211.pdf"));
        EXPECT_EQ(QFileInfo(QFileInfo(copia).path()).path(), QDir::cleanPath(QDir::tempPath()));
        QFile c(copia);
        ASSERT_TRUE(c.open(QIODevice::ReadOnly));
        EXPECT_EQ(c.readAll(), conteudo);

        // A new description alone keeps the stored bytes.
        dialogo(script, QString(), QStringLiteral("DANFE conferido"));
        RunHandler(d, [&] { d->B_ModificaAnexos->Click(); });
        EXPECT_EQ(d->Q_NotaEntradaAnexos->FieldByName("DESCRICAO")->AsString(), QStringLiteral("DANFE conferido"));
        EXPECT_EQ(guardado(id), conteudo);

        // Another file replaces name and bytes in the same save.
        const QByteArray outro("outro conteudo");
        dialogo(script, arquivo(QStringLiteral("boleto.png"), outro), QStringLiteral("Boleto"));
        RunHandler(d, [&] { d->B_ModificaAnexos->Click(); });
        EXPECT_EQ(d->Q_NotaEntradaAnexos->FieldByName("NOME_ARQUIVO")->AsString(), QStringLiteral("boleto.png"));
        EXPECT_EQ(guardado(id), outro);
        EXPECT_EQ(d->Q_NotaEntradaAnexos->RecordCount(), 1);
        d->setWindowState(Qt::WindowNoState);
        d->setGeometry(0, 0, 1366, 740);
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(d, QDir(test::binaryDir()).filePath(QStringLiteral("invoices_anexos_aba.png"))));

        script.ExpectMessage(QStringLiteral("excluir"), mrYes);
        RunHandler(d, [&] { d->B_ExcluiAnexos->Click(); });
        EXPECT_EQ(d->Q_NotaEntradaAnexos->RecordCount(), 0);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_ANEXOS")), QStringLiteral("0"));
}

struct RecusaAnexo {
    const char* what;
    bool comArquivo;
    const char* descricao;
    const char* mensagem;
};

class AnexoRecusado : public Anexos, public ::testing::WithParamInterface<RecusaAnexo> {};

TEST_P(AnexoRecusado, ASaveWithoutFileOrDescriptionIsRefusedAndNothingIsStored)
{
    const RecusaAnexo& c = GetParam();
    const QString origem = arquivo(QStringLiteral("nf.xml"), "<nfe/>");
    UiScript script;
    noDetalhe(script, [&](TF_Nota_Entrada_Detalhe_Novo* d) {
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Anexos_Novo"), [&](TForm* form) {
            auto* a = static_cast<TF_Nota_Entrada_Detalhe_Anexos_Novo*>(form);
            if (c.comArquivo) {
                script.ExpectOpenFile({origem});
                RunHandler(a, [&] { a->B_Anexo->Click(); });
            }
            a->MainTable->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QString::fromUtf8(c.descricao));
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            RunHandler(a, [&] { a->B_Grava->Click(); });
            EXPECT_EQ(a->MainTable->State(), dsInsert) << "the dialog keeps the row in edit";
            a->MainTable->Cancel();
            a->SetModalResult(mrCancel);
        });
        RunHandler(d, [&] { d->B_AdicionaAnexos->Click(); });
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_ANEXOS")), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Browse, AnexoRecusado, ::testing::Values(
    RecusaAnexo{"no file", false, "Nota fiscal", "É Obrigatório anexar um arquivo."},
    RecusaAnexo{"no description", true, "  ", "É Obrigatório informar a Descrição do Arquivo."}));

TEST_F(Anexos, TitleFilesAreListedAndOpenedButNotChangedAndStoredNamesStayInTheirFolder)
{
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, SEQUENCIAL_NOTA_ENTRADA) "
                       "VALUES (5001, '48211-1', 100, 1)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO, ARQUIVO) "
                       "VALUES (1, 5001, 'Boleto', 'C:\\Users\\ana\\..\\boleto.pdf', NULL)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO) "
                       "VALUES (2, 5001, 'Instalador', '../../etc/atualiza.EXE')"));
    // A title settled by a cattle settlement that lists the invoice is reached through it.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO) VALUES (5002, 'AC-7', 50)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO) "
                       "VALUES (3, 5002, 'Acerto', 'acerto.txt')"));
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO (ID_ACERTO) VALUES (7)"));
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO, SEQUENCIAL_TITULO_PAGAR) VALUES (7, 5002)"));
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (7, 1)"));
    UiScript script;
    noDetalhe(script, [&](TF_Nota_Entrada_Detalhe_Novo* d) {
        QStringList origens;
        for (d->Q_NotaEntradaAnexos->First(); !d->Q_NotaEntradaAnexos->Eof(); d->Q_NotaEntradaAnexos->Next())
            origens << d->Q_NotaEntradaAnexos->FieldByName("ORIGEM")->AsString();
        origens.sort();
        EXPECT_EQ(origens, (QStringList{"Título - 48211-1", "Título - 48211-1", "Título - AC-7"}));
        ASSERT_TRUE(d->Q_NotaEntradaAnexos->Locate(QStringLiteral("ID_ANEXO"), Variant(qint64(1))));
        EXPECT_FALSE(d->B_ModificaAnexos->Enabled());
        EXPECT_FALSE(d->B_ExcluiAnexos->Enabled());
        UiScript nenhum;  // a title's row opens no dialog
        RunHandler(d, [&] { d->B_ModificaAnexos->Click(); d->view_AnexosDblClick(d); d->B_ExcluiAnexos->Click(); });
    });
    UiScript abertura;
    noDetalhe(abertura, [&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // Never stored bytes open as an empty file; the folders of the stored name are dropped.
        const QString boleto = abreLink(d, abertura, QStringLiteral("C:\\Users\\ana\\..\\boleto.pdf"));
        EXPECT_EQ(QFileInfo(boleto).fileName(), QStringLiteral("boleto.pdf"));
        EXPECT_EQ(QFileInfo(boleto).size(), 0);
        const QString pastaBoleto = QFileInfo(boleto).path();
        EXPECT_EQ(QFileInfo(pastaBoleto).path(), QDir::cleanPath(QDir::tempPath()));

        // A program is written where it cannot reach anything else and is opened only when confirmed.
        const QString programa = abreLink(d, abertura, QStringLiteral("../../etc/atualiza.EXE"), true, mrNo);
        EXPECT_EQ(programa, boleto) << "refused: nothing more was handed to the desktop";
        const QString confirmado = abreLink(d, abertura, QStringLiteral("../../etc/atualiza.EXE"), true, mrYes);
        EXPECT_EQ(QFileInfo(confirmado).fileName(), QStringLiteral("atualiza.EXE"));
        EXPECT_NE(QFileInfo(confirmado).path(), pastaBoleto) << "each opening has a folder of its own";
        EXPECT_EQ(QFileInfo(QFileInfo(confirmado).path()).path(), QDir::cleanPath(QDir::tempPath()));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_detalhe_anexos_test
