// The MDF-e view's other operations: observations written to every selected MDF-e in typing, the
// e-mail of an MDF-e to each address of its parties, the export of its authorised XML, and the
// further driver chosen in the search, whose name reaches the manager as typed.
#include "mdfe_fixture.h"

#include "edoc/dialogs/U_eDocObservacao.h"
#include "framework/bases/U_PesquisaGlobal5.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/forms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_mdfe_operacoes_test {

// Reads one field of a form-encoded body, decoded. Matching the name together with its '=' keeps a
// longer field name that starts the same way from being taken for it, and cutting only at that
// first '=' leaves a later '=' in the value. The first match wins.
QString campo(const QByteArray& corpo, const QByteArray& nome)
{
    for (const QByteArray& par : corpo.split('&'))
        if (par.startsWith(nome + '=')) {
            QByteArray v = par.mid(nome.size() + 1);
            // The plus signs must become spaces before the percent decoding: a typed plus travels
            // as %2B and only turns into '+' on the next line. In the other order, "Transporte +
            // Cia" would lose its plus.
            v.replace('+', ' ');
            return QUrl::fromPercentEncoding(v);
        }
    // A marker rather than an empty string, so that a missing field can be told from one posted
    // empty.
    return QStringLiteral("<ausente>");
}

class OperacoesMDFe : public test::MDFeFixture {};

TEST_F(OperacoesMDFe, ObservationsGoToEverySelectedMDFeOnceTheClerkConfirms)
{
    preparaMDFe({9701, 9702});
    UiScript script;
    script.ExpectModal(QStringLiteral("F_eDocObservacao"), [](TForm* t) {
        auto* d = static_cast<edoc::TF_eDocObservacao*>(t);
        // The dialog has to open with the text already stored, before the test types over it.
        EXPECT_EQ(d->DBMemo1->Text(), QStringLiteral("Carga refrigerada a 0-4 graus"));
        d->DBMemo1->SetText(QStringLiteral("Carga refrigerada a 0-4 graus, lacre SD-004512"));
        RunHandler(d, [d] { d->B_Grava->Click(); });
    });
    script.ExpectMessage(QStringLiteral("Atenção! Existe mais de uma MDFe selecionada."), mrYes);
    form->btnObservacaoMDFe->OnClick(form);
    // Nothing left pending means that both the dialog and the question about several MDF-e did
    // appear.
    EXPECT_EQ(script.Pending(), 0);
    // The stored text ends in a line break that the test did not type, so the comparison includes
    // it.
    EXPECT_EQ(mdfe(9701, "INFORMACAO_COMPLEMENTAR"), QStringLiteral("Carga refrigerada a 0-4 graus, lacre SD-004512\r\n"));
    EXPECT_EQ(mdfe(9702, "INFORMACAO_COMPLEMENTAR"), QStringLiteral("Carga refrigerada a 0-4 graus, lacre SD-004512\r\n"));
}

TEST_F(OperacoesMDFe, ObservationsOfAnMDFeNoLongerInTypingAreRefused)
{
    // Changed before preparaMDFe, which opens Q_MDFe. Only 9702 leaves typing: one such row among
    // the ticked ones is enough to refuse the whole selection.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'A' WHERE ID_MDFE = 9702"));
    preparaMDFe({9701, 9702});
    UiScript script;
    script.ExpectMessage(QStringLiteral("Somente é permitido alterar observações de MDFe em digitaçao!"), mrOk);
    EXPECT_THROW(form->btnObservacaoMDFe->OnClick(form), EAbort);
}

TEST_F(OperacoesMDFe, AnMDFeWithTwoAddressesPostsOneFormForEach)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'C' WHERE ID_MDFE = 9702"));
    preparaMDFe({9702});
    TQuery* s = form->visaoMDFe->selecionarMDFe();
    form->visaoMDFe->verificaSelecaoReenviarEmailMDFe(s);
    // One reply for each address, queued before the sending starts.
    manager.Reply(200, "Email enviado", "text/plain");
    manager.Reply(200, "Email enviado", "text/plain");
    form->visaoMDFe->gerenciaReenvioEmailsMDFe(s);
    ASSERT_EQ(manager.RequestCount(), 2) << logText().toStdString();
    QStringList destinatarios;
    for (const auto& p : manager.Requests()) {
        EXPECT_EQ(p.path, QStringLiteral("/ManagerAPIWeb/mdfe/email"));
        // The form is one encoded piece: its lines come back whole.
        QByteArray corpo = p.body;
        // The separators are encoded along with the values here, so campo cannot pick out a field.
        // The whole body is decoded first, plus signs before percent codes, and then cut into
        // lines.
        corpo.replace('+', ' ');
        const QStringList linhas = QUrl::fromPercentEncoding(corpo).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(linhas.contains(QStringLiteral("ChaveNota=") + test::kChave9702));
        EXPECT_TRUE(linhas.contains(QStringLiteral("Assunto=Envio de Manifesto Eletrônico de Documentos Fiscais")));
        EXPECT_TRUE(linhas.contains(QStringLiteral("AnexaPDF=1")));
        // Each request adds one entry. A form carrying two recipients would give a single entry
        // joined by ';', and one without a recipient an empty entry, so either would fail the
        // ordered comparison below.
        destinatarios << linhas.filter(QStringLiteral("EmailDestinatario=")).join(QLatin1Char(';'));
    }
    EXPECT_EQ(destinatarios, (QStringList{QStringLiteral("EmailDestinatario=fiscal@atacadogoiano.com.br"),
                                          QStringLiteral("EmailDestinatario=nfe@atacadogoiano.com.br")}));
    // The log names the MDF-e by its number, 702, not by its ID_MDFE, 9702.
    EXPECT_TRUE(logText().contains(QStringLiteral("Email enviado! MDFe: 702 ! Destinatário :nfe@atacadogoiano.com.br")));
}

TEST_F(OperacoesMDFe, AnMDFeInTypingIsNeitherEmailedNorExported)
{
    preparaMDFe({9701});
    UiScript script;
    script.ExpectMessage(QStringLiteral("Para a(s) mdfe(s) 701 selecionada(s) não é permitido envio de email!"), mrOk);
    script.ExpectMessage(QStringLiteral("O(s) MDFe(s) 701 selecionado(s) não podem ser exportados!"), mrOk);
    // Each check shows its own message and then raises EAbort, which keeps a caller from going on
    // to send or save.
    EXPECT_THROW(form->visaoMDFe->verificaSelecaoReenviarEmailMDFe(form->visaoMDFe->selecionarMDFe()), EAbort);
    EXPECT_THROW(form->visaoMDFe->verificaSelecaoExportaXMLMDFe(form->visaoMDFe->selecionarMDFe()), EAbort);
}

TEST_F(OperacoesMDFe, ACancelledMDFesXMLIsSavedUnderItsKey)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'C' WHERE ID_MDFE = 9701"));
    preparaMDFe({9701});
    // Returning without EAbort is itself the expectation here: a cancelled MDF-e passes the check
    // that one in typing fails.
    form->visaoMDFe->verificaSelecaoExportaXMLMDFe(form->visaoMDFe->selecionarMDFe());
    QTemporaryDir pasta;
    manager.Reply(200, "<mdfeProc versao=\"3.00\"/>", "text/xml");
    form->gerenciaExportacao(form->visaoMDFe->selecionarMDFe(), pasta.path());
    ASSERT_EQ(manager.RequestCount(), 1);
    // The key travels in the query string, so the full target is compared and not just the path.
    EXPECT_EQ(manager.Requests().at(0).target, QStringLiteral("/ManagerAPIWeb/mdfe/xml?ChaveNota=") + test::kChave9701);
    QFile f(QDir(pasta.path()).filePath(test::kChave9701 + QStringLiteral(".xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<mdfeProc versao=\"3.00\"/>"));
}

// Adds the global search form, through which the driver is chosen, to the MDF-e fixture. It is
// created after the base set-up and freed before the base tear-down.
class CondutorMDFe : public test::MDFeFixture {
protected:
    void SetUp() override
    {
        MDFeFixture::SetUp();
        framework::F_PesquisaGlobal5 = CreateForm<framework::TF_PesquisaGlobal5>(nullptr);
    }
    void TearDown() override
    {
        framework::F_PesquisaGlobal5->Free();
        // Cleared after Free so that the global does not keep pointing at a destroyed form between
        // tests.
        framework::F_PesquisaGlobal5 = nullptr;
        MDFeFixture::TearDown();
    }
    // Scripts the clerk's choice in the search and must be called before the click that opens it.
    // The code is captured by value because the lambda runs after this method has returned.
    void escolhe(UiScript& script, int codigo)
    {
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [codigo](TForm*) {
            TQuery* q = framework::F_PesquisaGlobal5->Query;
            // A failed assertion leaves only the lambda, so OK is not clicked when the driver is
            // not listed; the row count helps to tell an empty search from a missing code.
            ASSERT_TRUE(q->Locate(QStringLiteral("Código"), Variant(qint64(codigo)))) << q->RecordCount() << " rows";
            framework::F_PesquisaGlobal5->B_OK->Click();
        });
    }
};

TEST_F(CondutorMDFe, TheChosenDriverIsPostedAsTypedAndStored)
{
    // The name holds '&', '=', '+' and an accented letter, each of which would come back altered
    // if the form were not encoded properly.
    run(QStringLiteral("UPDATE KORVEL_VEN.ENTIDADE SET NOME = 'José & Filhos = Transporte + Cia' WHERE ID_ENTIDADE = 9502"));
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'A', NUMERO_PROTOCOLO = '952260000007011' WHERE ID_MDFE = 9701"));
    preparaMDFe({9701});
    UiScript script;
    escolhe(script, 9012);
    manager.Reply(200, "952260000007777|135|Evento registrado", "text/plain");
    form->visaoMDFe->btnInserirCondutorClick(form);
    EXPECT_EQ(script.Pending(), 0);
    ASSERT_EQ(manager.RequestCount(), 1) << logText().toStdString();
    const auto pedido = manager.Requests().at(0);
    EXPECT_EQ(pedido.path, QStringLiteral("/ManagerAPIWeb/mdfe/inccond"));
    EXPECT_EQ(campo(pedido.body, "NomeCondutor"), QStringLiteral("José & Filhos = Transporte + Cia"));
    EXPECT_EQ(campo(pedido.body, "CPFCondutor"), QStringLiteral("98765432100"));
    EXPECT_EQ(campo(pedido.body, "Documento"), QStringLiteral("ICO"));
    EXPECT_EQ(campo(pedido.body, "NumProtocolo"), QStringLiteral("952260000007011"));
    // Six separators make seven fields. A bare '&' from the driver's name would raise the count to
    // seven.
    EXPECT_EQ(pedido.body.count('&'), 6);
    // Filtered by CPF because the demo MDF-e already has a driver of its own.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 9701 AND CPF = '98765432100'"
                                   " AND NOME = 'José & Filhos = Transporte + Cia'")),
              QStringLiteral("1"));
    // The state is not an event's business here.
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("A"));
}

TEST_F(CondutorMDFe, ADriverWithoutARegisterIsNotFoundAndNothingIsPosted)
{
    // An employee only, with no further register added, so the search lists 9013 but the lookup
    // after the choice fails.
    run(QStringLiteral("INSERT INTO KORVEL_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CODIGO_EMPRESA, CODIGO_FUNCAO) VALUES (9013, 'Sem Cadastro', 1, 31)"));
    // Authorised, so that the missing register and not the state is what stops the insertion.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'A' WHERE ID_MDFE = 9701"));
    preparaMDFe({9701});
    UiScript script;
    escolhe(script, 9013);
    form->visaoMDFe->btnInserirCondutorClick(form);
    EXPECT_EQ(manager.RequestCount(), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("Condutor 9013não localizado..."))) << logText().toStdString();
}

TEST_F(CondutorMDFe, AnMDFeNotAuthorisedGetsNoDriver)
{
    preparaMDFe({9701});
    UiScript script;
    escolhe(script, 9011);
    script.ExpectMessage(QStringLiteral("Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!"), mrOk);
    form->visaoMDFe->btnInserirCondutorClick(form);
    EXPECT_EQ(manager.RequestCount(), 0);
    // The one driver is the row the demo data already had; a count of 2 would mean that the
    // refused one was stored.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 9701")), QStringLiteral("1"));
}

} // namespace edoc_mdfe_operacoes_test
