// The clerk's road into the manager: the invoice list's eDoc button on an invoice with an outgoing
// NF-e opens the manager on that document, asks the manager for the certificate and the emission
// mode, and the status button fills the manager panel. Around it: the imported document's view,
// a company without NF-e, the unreachable manager, the secure connection and the password.
#include "edoc_fixture.h"

#include "platform/net/http.h"
#include "platform/ui/dbcontrols.h"

#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QCursor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::kNFeDemo;
using korvel::test::kSenha;
using korvel::test::statusReply;
using korvel::test::texto;

namespace edoc_road_test {

// Exercises the e-Doc manager form end to end against a canned HTTP server, with a test database
// behind it. A test first prepares the data, the server's replies and the windows it expects,
// because the call that opens the form does not return until the form closes; checks on the open
// form therefore sit in the callback given to UiScript. Some tests arrive through the invoice
// list's button, others create the form and call it directly. The form, the list, the fake manager
// and the collected errors are shared through the fixture. After the form closes, a pending count
// of zero shows that the expected windows came up.
class ManagerRoad : public test::ManagerFixture {};

TEST_F(ManagerRoad, TheListsEDocButtonOpensTheNFeAndTheStatusFillsThePanel)
{
    // Replies are handed out in the order queued, so these three must follow the order of the
    // requests checked at the end: certificate expiry, configuration, status. Swapping them would
    // give the form a configuration text where it expects a date.
    manager.Reply(200, "04/02/2026 10:00:00", "text/plain");
    manager.Reply(200, "[Config]\r\nModoOperacao=Normal\r\nNumeroAutomatico=0\r\n", "text/plain");
    manager.Reply(200, statusReply("2 - Homologação", "Normal", "Serviço SCAN em operação", "107 - Serviço em Operação"),
                  "text/plain");
    abreLista();
    posiciona(10);
    const QString chave = valor(QStringLiteral("SELECT CHAVE_ACESSO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1"));
    // The key is read from the database rather than typed in. The length check stops the test if
    // the lookup failed, since an empty key could otherwise match an empty field further down.
    ASSERT_EQ(chave.size(), 44);

    // Set inside the callback and checked after the click, so the test cannot pass without the
    // form's checks having run.
    bool aberto = false;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_eDoc"), [&](TForm* f) {
        aberto = true;
        auto* m = static_cast<edoc::TF_eDoc*>(f);
        // The global pointer must name the form that is on screen now; after the click it must be
        // null again.
        EXPECT_EQ(edoc::F_eDoc, m);
        EXPECT_EQ(m->Caption(), QStringLiteral("Gerenciador e-Doc"));
        EXPECT_EQ(m->vIdentificador, QStringLiteral("Ex_F_Nota_Entrada_Novo"));
        // Only the NF-e page, on the document of the invoice.
        EXPECT_EQ(m->PageControl1->ActivePage(), m->TabSheetNFe);
        for (TTabSheet* t : {m->TabSheetDFe, m->TabSheetMDFe, m->TabSheetCTe, m->TabSheetNFSe, m->TabSheetOrdemCompra,
                             m->TabSheetViagem, m->TabSheetRomaneio})
            EXPECT_FALSE(t->TabVisible()) << t->objectName().toStdString();
        EXPECT_EQ(m->campoNFe("NUMERO_DOCUMENTO")->text(), QStringLiteral("2001"));
        EXPECT_EQ(m->campoNFe("TIPO")->text(), QStringLiteral("Saída"));
        EXPECT_EQ(m->campoNFe("NOME_DEST")->text(), QStringLiteral("Supermercados Planalto Ltda"));
        // The amount is shown in Brazilian notation, with a point for thousands and a comma for
        // decimals: 4312.80 becomes 4.312,80.
        EXPECT_EQ(m->campoNFe("VALOR_TOTAL")->text(), QStringLiteral("4.312,80"));
        EXPECT_EQ(m->campoNFe("CHAVE_ACESSO")->text(), chave);
        EXPECT_EQ(m->campoNFe("SITUACAO_NOTA")->text(), QStringLiteral("AUTORIZADA"));
        EXPECT_EQ(m->campoNFe("MODO")->text(), QStringLiteral("Normal"));
        // Only the start is compared: protocol number, date, hour and minute. Whatever the field
        // shows after the minute is left open.
        EXPECT_TRUE(m->campoNFe("PROTOCOLO")->text().startsWith(QStringLiteral("152260000004417 - 12/01/2026 10:48")))
            << m->campoNFe("PROTOCOLO")->text().toStdString();
        // isVisibleTo(m) tells whether the control would show if the form did, so a hidden panel
        // in between counts but the form's own state does not.
        EXPECT_FALSE(m->GroupCancelamento->isVisibleTo(m)) << "an authorised NF-e has no cancellation";
        // The company issues NF-e: the manager panel, not the printing one.
        EXPECT_TRUE(m->Panel1->isVisibleTo(m));
        EXPECT_FALSE(m->Pnl_Impressao->isVisibleTo(m));
        EXPECT_FALSE(m->Panel4->isVisibleTo(m)) << "one document: no selection buttons";
        EXPECT_TRUE(m->pnlVerificaCertificado->isVisibleTo(m));
        EXPECT_EQ(m->lblInfoDataCertificado->Caption(), QStringLiteral("04/02/2026 10:00:00"));
        // The days run from the test's own date, 15/01/2026, the same day the cancellation test
        // relies on: 16 days to the end of January plus 4 in February make 20.
        EXPECT_EQ(m->lblInfoCertificado->Caption(), QStringLiteral("Faltam 20 Dia(s) para vencer o Certificado Digital!"));
        // The height depends on the view: 605 here, 531 for an imported document, and 607 less the
        // height of Panel1 when the printing panel takes over.
        EXPECT_EQ(m->height(), 605);
        // The buttons of this view; those of the other views stay hidden.
        for (TControl* b : std::initializer_list<TControl*>{m->btnEnvia, m->btnResolve, m->btnCancela, m->btnImprime, m->btnPreview,
                                                            m->btnReenvia, m->btnExporta, m->btnInutiliza, m->btnDocumentos,
                                                            m->btnComprovante, m->btnAtualizaStatus}) {
            EXPECT_TRUE(b->Widget()->isVisibleTo(m)) << b->Name().toStdString();
            EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
        }
        for (TControl* b : std::initializer_list<TControl*>{m->btnEncerra, m->btnTermoCompromisso, m->BtnMonitoramento, m->BtnCertificados})
            EXPECT_FALSE(b->Widget()->isVisibleTo(m)) << b->Name().toStdString();
        EXPECT_FALSE(m->pnlStatusComunicacaoManager->isVisibleTo(m)) << "the manager answered";
        EXPECT_FALSE(m->FSemControle);
        EXPECT_EQ(m->comboModo->ItemIndex(), 0);
        EXPECT_FALSE(m->GroupBoxMotivoContingencia->isVisibleTo(m));
        EXPECT_EQ(m->ComboBoxMotivoContingencia->Items(),
                  (QStringList{QStringLiteral("Falha de comunicação com a SEFAZ"), QStringLiteral("Serviço da SEFAZ paralisado")}));
        // An index of -1 means no reason is preselected, although both choices are already loaded
        // while their group is hidden.
        EXPECT_EQ(m->ComboBoxMotivoContingencia->ItemIndex(), -1);
        test::ManagerFixture::screenshot(m, QStringLiteral("edoc_nfe.png"));

        // The status request fills the panel, and the button rests until the cool-down ends.
        clica(m->btnAtualizaStatus);
        EXPECT_EQ(m->lblAmbiente->Caption(), QStringLiteral("2 - Homologação"));
        EXPECT_EQ(m->lblScan->Caption(), QStringLiteral("Serviço SCAN em operação"));
        EXPECT_EQ(m->lblSefaz->Caption(), QStringLiteral("107 - Serviço em Operação"));
        EXPECT_EQ(m->comboModo->Items(), (QStringList{QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SVC-RS"),
                                                      QStringLiteral("EPEC")}))
            << "company 1 lies in Goiás, served by SVC-RS";
        EXPECT_EQ(m->comboModo->ItemIndex(), 0);
        EXPECT_FALSE(m->btnAtualizaStatus->Enabled());
        EXPECT_TRUE(m->TimerAtualizaStatus->Enabled());
        // The handler is called by hand instead of waiting for the cool-down to run out, which
        // keeps the test quick and independent of the interval.
        m->TimerAtualizaStatus->OnTimer(m->TimerAtualizaStatus);
        EXPECT_TRUE(m->btnAtualizaStatus->Enabled());
        test::ManagerFixture::screenshot(m, QStringLiteral("edoc_nfe_status.png"));
        // Ends the modal loop. Without it the click on the list's button would never return.
        m->SetModalResult(mrCancel);
    });
    // The callback above runs inside this click; the lines below see the state after the form has
    // closed.
    clica(lista->BtneDoc);
    EXPECT_TRUE(aberto);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(edoc::F_eDoc, nullptr) << "the list releases the form";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

    // The wire: the certificate of the company's group and tax number, the mode, the status.
    const auto r = manager.Requests();
    // An assertion rather than an expectation, because the indexes below would run past the end if
    // a request were missing. It also proves that opening and one status click cost three requests
    // and no more.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].method, QStringLiteral("GET"));
    EXPECT_EQ(r[0].path, QStringLiteral("/ManagerAPIWeb/nfe/modo"));
    EXPECT_EQ(r[0].target, QStringLiteral("/ManagerAPIWeb/nfe/modo?GETVENCIMENTOCERTIFICADO&Grupo=trindade&CNPJ=47382916000117"));
    EXPECT_EQ(r[1].target, QStringLiteral("/ManagerAPIWeb/nfe/modo?getconfig"));
    EXPECT_EQ(r[2].target, QStringLiteral("/ManagerAPIWeb/nfe/status"));
    for (const auto& q : r) {
        // Over plain http the identity goes, never the password.
        EXPECT_EQ(texto(q.Header("Cookie")), QStringLiteral("ManagerAPIWeb=cnpj=47382916000117&grupo=trindade&usuario=fiscal;"));
        EXPECT_EQ(q.Header("Accept"), QByteArray("*/*"));
        // Searching for the first letters alone catches the password both plain and
        // percent-encoded, since the characters that get escaped come after them.
        EXPECT_FALSE(texto(q.Header("Cookie")).contains(QStringLiteral("s3nh")));
    }
}

// The manager is slow to answer the opening's mode question: while it waits the clerk sees the
// wait pointer and the action buttons and the mode list wait too, so a click that reaches
// "Atualiza" then starts nothing (before, it started a second request on the busy client, which
// answered with the HTTP library's own English text); once the answer is in, each control is as
// it was and "Atualiza" asks for the status.
TEST_F(ManagerRoad, WhileTheOpeningWaitsForTheManagerItsButtonsWaitToo)
{
    manager.Reply(200, "04/02/2026 10:00:00", "text/plain");
    // The last field holds this reply back, which opens the window in which the timer below can
    // look at the waiting form.
    manager.Reply(test::CannedReply{200, "[Config]\r\nModoOperacao=Normal\r\n", "text/plain", {}, 350});
    manager.Reply(200, statusReply("2 - Homologação", "Normal", "Serviço SCAN em operação", "107 - Serviço em Operação"),
                  "text/plain");
    abreLista();
    posiciona(10);
    // The starting values are the opposite of what is expected later, so a look that never took
    // place makes the checks fail instead of pass.
    struct Durante {
        bool visto = false, atualiza = true, modo = true, espera = false;
        int pedidos = 0;
    } durante;
    // The look is taken while the mode's reply is held back: once the manager has had its second
    // request, however long a loaded machine took to get there.
    QTimer espia;
    // A QTimer fires only while events are processed, so the look also depends on the form keeping
    // the event loop running during its wait for the manager.
    espia.setInterval(10);
    QObject::connect(&espia, &QTimer::timeout, [&] {
        auto* m = edoc::F_eDoc;
        // Until the form exists and the second request has arrived, the opening has not yet
        // reached the mode question; the timer simply tries again at its next tick.
        if (!m || manager.RequestCount() < 2)
            return;
        // Stopped before the look so that it is taken once, even if events are processed during
        // the click.
        espia.stop();
        durante.visto = true;
        // The widget's own isEnabled() is read, which is also false when a parent is disabled;
        // that is the state a real click would meet.
        durante.atualiza = m->btnAtualizaStatus->Widget()->isEnabled();
        durante.modo = m->comboModo->Widget()->isEnabled();
        // overrideCursor() returns null when no override is set, so the pointer is tested before
        // its shape.
        const QCursor* c = QApplication::overrideCursor();
        durante.espera = c && c->shape() == Qt::WaitCursor;
        // As a click the screen already held would reach the button.
        QWidget* b = m->btnAtualizaStatus->Widget();
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        // Two requests are the certificate and the mode. A status request started by the click
        // would raise the count to 3.
        durante.pedidos = manager.RequestCount();
    });
    bool aberto = false;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_eDoc"), [&](TForm* f) {
        aberto = true;
        auto* m = static_cast<edoc::TF_eDoc*>(f);
        // Counted again once the wait is over, which would also reveal a click that had been kept
        // and carried out late.
        EXPECT_EQ(manager.RequestCount(), 2) << "nothing was asked while the mode was awaited";
        EXPECT_TRUE(m->btnAtualizaStatus->Enabled());
        EXPECT_TRUE(m->btnEnvia->Enabled());
        EXPECT_TRUE(m->comboModo->Enabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(m->FSemControle);
        clica(m->btnAtualizaStatus);
        // The same button now does send its request, so the silence before came from the wait and
        // not from a button that never works.
        EXPECT_EQ(manager.RequestCount(), 3);
        m->Close();
    });
    // Must start before the click, which blocks until the form is closed.
    espia.start();
    clica(lista->BtneDoc);
    EXPECT_TRUE(aberto);
    EXPECT_EQ(script.Pending(), 0);
    // The values in durante mean something only if the look happened, so the test stops here
    // otherwise.
    ASSERT_TRUE(durante.visto);
    EXPECT_TRUE(durante.espera) << "the wait pointer shows while the manager is awaited";
    EXPECT_FALSE(durante.atualiza);
    EXPECT_FALSE(durante.modo);
    EXPECT_EQ(durante.pedidos, 2);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const auto r = manager.Requests();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[2].target, QStringLiteral("/ManagerAPIWeb/nfe/status"));
}

// Links a new fiscal document with TIPO_DOCUMENTO 0 to entry invoice 1, then opens the manager
// through the same list button as an outgoing NF-e, to show that the data alone selects the view.
TEST_F(ManagerRoad, AnImportedDocumentShowsOnlyItsPageWithPreviewPrintAndExport)
{
    run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, CODIGO_EMPRESA, TIPO_DOCUMENTO) VALUES (77, 'A', 1, 0)"));
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ID_NOTA_FISCAL = 77 WHERE SEQUENCIAL_NOTA_ENTRADA = 1"));
    // The default reply serves whatever request finds nothing queued, so this test does not fix
    // how many calls the opening makes. The preview below receives this same configuration text,
    // which holds no PDF address.
    manager.SetDefaultReply({200, "[Config]\r\nModoOperacao=Normal\r\n", "text/plain"});
    abreLista();
    posiciona(1);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_eDoc"), [&](TForm* f) {
        auto* m = static_cast<edoc::TF_eDoc*>(f);
        EXPECT_EQ(m->PageControl1->ActivePage(), m->TabSheetDFe);
        EXPECT_TRUE(m->TabSheetDFe->TabVisible());
        EXPECT_FALSE(m->TabSheetNFe->TabVisible());
        EXPECT_EQ(m->TabSheetDFe->Caption(), QStringLiteral(" NFe "));
        EXPECT_EQ(m->LblDanfeDacte->Caption(), QStringLiteral("DANFE"));
        EXPECT_EQ(m->campoDFe("NOTA_ENTRADA")->text(), QStringLiteral("48211"));
        EXPECT_EQ(m->campoDFe("MODO")->text(), QStringLiteral("Importação DFe"));
        EXPECT_EQ(m->campoDFe("SITUACAO")->text(), QStringLiteral("Aberta"));
        for (TControl* b : std::initializer_list<TControl*>{m->btnPreview, m->btnImprime, m->btnExporta})
            EXPECT_TRUE(b->Widget()->isVisibleTo(m)) << b->Name().toStdString();
        // The element type is spelled out because the list mixes buttons, a group box, a panel and
        // labels, from which no common type could be deduced.
        for (TControl* b : std::initializer_list<TControl*>{m->btnEnvia, m->btnResolve, m->btnComprovante, m->btnDocumentos,
                                                            m->btnTermoCompromisso, m->btnEncerra, m->btnInutiliza, m->BtnCertificados,
                                                            m->btnCancela, m->btnReenvia, m->BtnMonitoramento, m->GroupBoxEdoc,
                                                            m->pnlVerificaCertificado, m->Label15, m->Label17})
            EXPECT_FALSE(b->Widget()->isVisibleTo(m)) << b->Name().toStdString();
        EXPECT_EQ(m->btnExporta->Left(), 169);
        EXPECT_EQ(m->height(), 531);
        test::ManagerFixture::screenshot(m, QStringLiteral("edoc_dfe.png"));
        // The preview asks the manager for the supplier's DANFE; a reply that names no PDF on the
        // manager's own server opens nothing and says so in the log.
        erros.clear();
        // The refusal is reported in the progress log only: erros, emptied just before, must stay
        // empty.
        clica(m->btnPreview);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_TRUE(m->RichProgresso->toPlainText().contains(QStringLiteral("um endereço que não é do seu servidor")))
            << m->RichProgresso->toPlainText().toStdString();
        m->SetModalResult(mrCancel);
    });
    clica(lista->BtneDoc);
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(ManagerRoad, ACompanyWithoutNFeSeesThePrintingPanel)
{
    // The setting is changed before the form is created, so the opening already finds a company
    // that issues no NF-e.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 1"));
    manager.SetDefaultReply({200, "[Config]\r\nModoOperacao=Normal\r\n", "text/plain"});
    UiScript script;
    script.ExpectModal(QStringLiteral("F_eDoc"), [&](TForm* f) {
        auto* m = static_cast<edoc::TF_eDoc*>(f);
        EXPECT_FALSE(m->Panel1->isVisibleTo(m));
        EXPECT_FALSE(m->pnlVerificaCertificado->isVisibleTo(m));
        EXPECT_TRUE(m->Pnl_Impressao->isVisibleTo(m));
        EXPECT_FALSE(m->BtnCancelaFormulario->Enabled());
        // Written with the panel's real height, so the check follows a change in the size of
        // Panel1 while still demanding that its space is given back.
        EXPECT_EQ(m->height(), 607 - m->Panel1->Height());
        test::ManagerFixture::screenshot(m, QStringLiteral("edoc_impressao.png"));
        m->SetModalResult(mrCancel);
    });
    form = CreateForm<edoc::TF_eDoc>(nullptr);
    // No list opens this form, so the test sets the identifier that the first test finds when the
    // list does.
    form->vIdentificador = QStringLiteral("Ex_F_Nota_Entrada_Novo");
    // Returns only after the modal form has closed, and hands back the record of the document that
    // was managed even though the form was left with cancel.
    const edoc::TNFe nfe = form->visaoNFe->gerenciarNFe(kNFeDemo);
    EXPECT_EQ(nfe.id_nota, kNFeDemo);
    EXPECT_EQ(nfe.situacao, QStringLiteral("A"));
    EXPECT_EQ(nfe.descricao_situacao, QStringLiteral("AUTORIZADA"));
    // Other requests, such as the one for the mode, are allowed here; only the certificate
    // question must be absent.
    for (const auto& r : manager.Requests())
        EXPECT_FALSE(r.target.contains(QStringLiteral("GETVENCIMENTOCERTIFICADO"))) << "no certificate check without NF-e";
}

TEST_F(ManagerRoad, WithoutADocumentTheManagerIsNotShown)
{
    form = CreateForm<edoc::TF_eDoc>(nullptr);
    form->vIdentificador = QStringLiteral("Ex_F_Nota_Entrada_Novo");
    UiScript script;
    script.ExpectMessage(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"), mrOk);
    // Number 999 matches no document, so a message replaces the form. The caller recognises this
    // case by id_nota being 0, and the manager is not contacted at all.
    const edoc::TNFe nfe = form->visaoNFe->gerenciarNFe(999);
    EXPECT_EQ(nfe.id_nota, 0);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(manager.RequestCount(), 0);
}

TEST_F(ManagerRoad, ACancelledNFeShowsItsCancellation)
{
    // In Oracle date arithmetic 1 is a day and 0.5 is twelve hours, so this gives noon of the day
    // before. With the test's date of 15/01/2026 that is 14/01/2026 12:00:00, the text expected
    // below.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'C', NUMERO_PROTOCOLO_CANCELAMENTO = '152260000009999',"
                       " DATA_CANCELAMENTO = TRUNC(SYSDATE) - 1 + 0.5, USUARIO_CANCELAMENTO = 'ANA.SOUZA' WHERE ID_NOTA_FISCAL = 1"));
    // Only the certificate's reply needs its own text and is queued; the default then answers the
    // rest.
    manager.Reply(200, "14/02/2026 08:00:00", "text/plain");
    manager.SetDefaultReply({200, "[Config]\r\nModoOperacao=Normal\r\n", "text/plain"});
    UiScript script;
    script.ExpectModal(QStringLiteral("F_eDoc"), [&](TForm* f) {
        auto* m = static_cast<edoc::TF_eDoc*>(f);
        EXPECT_TRUE(m->GroupCancelamento->isVisibleTo(m));
        // One field joins two columns: the cancellation protocol, a dash, and the cancellation
        // date with its time.
        EXPECT_EQ(m->campoNFe("PROTOCOLO_CANCELAMENTO")->text(), QStringLiteral("152260000009999 - 14/01/2026 12:00:00"));
        EXPECT_EQ(m->campoNFe("USUARIO_CANCELAMENTO")->text(), QStringLiteral("ANA.SOUZA"));
        EXPECT_EQ(m->campoNFe("SITUACAO_NOTA")->text(), QStringLiteral("CANCELADA"));
        test::ManagerFixture::screenshot(m, QStringLiteral("edoc_nfe_cancelada.png"));
        m->SetModalResult(mrCancel);
    });
    form = CreateForm<edoc::TF_eDoc>(nullptr);
    form->vIdentificador = QStringLiteral("Ex_F_Nota_Entrada_Novo");
    form->visaoNFe->gerenciarNFe(kNFeDemo);
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(ManagerRoad, AnUnreachableManagerLeavesTheFormWithoutControl)
{
    // A port that refuses connections makes the call fail at once with a definite error, instead
    // of leaving the test to wait for a timeout.
    parametros(QStringLiteral("127.0.0.1"), test::RefusingPort());
    UiScript script;
    // One cause brings up two windows: the failed certificate question raises this message, and
    // the form still opens, with its operations blocked.
    script.ExpectMessage(QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!"), mrOk);
    script.ExpectModal(QStringLiteral("F_eDoc"), [&](TForm* f) {
        auto* m = static_cast<edoc::TF_eDoc*>(f);
        EXPECT_TRUE(m->FSemControle);
        EXPECT_TRUE(m->pnlStatusComunicacaoManager->isVisibleTo(m));
        EXPECT_FALSE(m->GroupBoxProgresso->isVisibleTo(m));
        EXPECT_FALSE(m->GroupBoxEdoc->isVisibleTo(m));
        const QString msg = m->MemoMensagemFalhaComunicacao->Text();
        EXPECT_TRUE(msg.contains(QStringLiteral("Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [")))
            << msg.toStdString();
        // The system's own error text stands between the square brackets, so the fixed sentence
        // before it and the closing bracket after it are checked separately.
        EXPECT_TRUE(msg.contains(QStringLiteral("Connection refused"))) << msg.toStdString();
        EXPECT_TRUE(msg.endsWith(QLatin1Char(']')));
        // More than 99 characters: the small left-aligned font.
        EXPECT_EQ(m->MemoMensagemFalhaComunicacao->font().pointSize(), 8);
        // The operations stay off; the documents buttons stay on for reading and printing.
        for (TControl* b : std::initializer_list<TControl*>{m->btnEnvia, m->btnResolve, m->btnCancela, m->btnAtualizaStatus})
            EXPECT_FALSE(b->Enabled()) << b->Name().toStdString();
        EXPECT_TRUE(m->btnDocumentos->Enabled());
        EXPECT_TRUE(m->btnComprovante->Enabled());
        test::ManagerFixture::screenshot(m, QStringLiteral("edoc_sem_comunicacao.png"));
        m->SetModalResult(mrCancel);
    });
    form = CreateForm<edoc::TF_eDoc>(nullptr);
    form->vIdentificador = QStringLiteral("Ex_F_Nota_Entrada_Novo");
    form->visaoNFe->gerenciarNFe(kNFeDemo);
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(ManagerRoad, AShortFailureTextIsCentredInTheLargeFont)
{
    preparaManager();
    // Tests the edge of the font rule: 99 characters still get the large bold font, and 100 are
    // the first to get the small one.
    form->exibirFalhaComunicacao(true, QString(99, QLatin1Char('x')));
    EXPECT_EQ(form->MemoMensagemFalhaComunicacao->font().pointSize(), 12);
    EXPECT_TRUE(form->MemoMensagemFalhaComunicacao->font().bold());
    EXPECT_EQ(form->MemoMensagemFalhaComunicacao->Text().trimmed(), QString(99, QLatin1Char('x')));
    // The raw text differs from the bare message because of the leading breaks, which is why the
    // check above trims it first.
    EXPECT_NE(form->MemoMensagemFalhaComunicacao->Text(), QString(99, QLatin1Char('x'))) << "two line breaks come first";
    // The second call reuses the same memo, so it also shows that size and bold are set anew each
    // time and do not linger from the shorter message.
    form->exibirFalhaComunicacao(true, QString(100, QLatin1Char('x')));
    EXPECT_EQ(form->MemoMensagemFalhaComunicacao->font().pointSize(), 8);
    EXPECT_FALSE(form->MemoMensagemFalhaComunicacao->font().bold());
}

// --- the secure connection and the password --------------------------------------------------

TEST_F(ManagerRoad, AnHttpsHostIsReachedWithItsCertificateCheckedAndThePasswordOnlyThere)
{
    test::FakeService seguro(test::FakeService::Transport::Https);
    parametros(QStringLiteral("https://127.0.0.1"), seguro.Port());
    // Without the test authority the certificate is refused: no call goes through unchecked.
    preparaManager();
    // The scheme typed in the host setting is kept and the port is appended to it.
    EXPECT_EQ(form->ServerURL, QStringLiteral("https://127.0.0.1:%1").arg(seguro.Port()));
    // This variable hides the valor() query helper used in the first test, which cannot be called
    // by that name from here on.
    QString valor;
    EXPECT_ANY_THROW(form->retornaNumeracaoAutomatica(QStringLiteral("NFE"), valor));
    // The form is dropped and built again so that the second attempt starts from scratch with the
    // authority in place. Clearing the pointer keeps anything from using the freed form.
    form->Free();
    form = nullptr;

    // Names the authority file that belongs to the fake server. The call that threw a moment ago
    // must now succeed with nothing else changed in the settings.
    qputenv("KORVEL_HTTP_CA_FILE", seguro.CaFile().toUtf8());
    seguro.Reply(200, "[Config]\r\nNumeroAutomatico=1\r\n", "text/plain");
    preparaManager();
    EXPECT_EQ(form->retornaNumeracaoAutomatica(QStringLiteral("NFE"), valor), QStringLiteral("1"));
    // Exactly one request was seen in both attempts together, so the refused connection ended
    // before any HTTP request, and with it the cookie, was sent.
    ASSERT_EQ(seguro.RequestCount(), 1);
    EXPECT_EQ(seguro.Requests().first().target, QStringLiteral("/ManagerAPIWeb/nfe/modo?GetConfig=1"));
    // Encrypted, the cookie carries the password, encoded so that its "&" and "=" add no field
    // (the fake server hands the header over decoded, so the client's own line is read).
    ASSERT_EQ(form->IdHTTP1->CustomHeaders().size(), 1);
    EXPECT_EQ(form->IdHTTP1->CustomHeaders().first().first, QByteArray("Cookie"));
    // In the password "&" becomes %26 and "=" becomes %3D, while "@" stays as it is. Left
    // unescaped, the "&" would end the senha field early and begin another.
    EXPECT_EQ(texto(form->IdHTTP1->CustomHeaders().first().second),
              QStringLiteral("ManagerAPIWeb=cnpj=47382916000117&grupo=trindade&usuario=fiscal&senha=s3nh@%26x%3D1;"));
    EXPECT_EQ(texto(seguro.Requests().first().Header("Cookie")),
              QStringLiteral("ManagerAPIWeb=cnpj=47382916000117&grupo=trindade&usuario=fiscal&senha=") + kSenha + QLatin1Char(';'));
}

TEST_F(ManagerRoad, ThePasswordIsNeverLoggedShownOrAudited)
{
    preparaManager();
    // A manager that echoes the password back in an error and in a reply.
    manager.Reply(200, "EXCEPTION|EAuth|senha s3nh@&x=1 recusada", "text/plain");
    UiScript script;
    script.ExpectMessage(QStringLiteral("Problemas ao alterar Modo!"), mrOk);
    // The reply's parts are separated by bars. The message box joins the error class and its text
    // with a space, after the password has been replaced by three asterisks.
    form->AlterarModoNFeParametros(QStringLiteral("FS-DA"));
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_FALSE(script.Shown().first().text.contains(kSenha)) << script.Shown().first().text.toStdString();
    EXPECT_TRUE(script.Shown().first().text.contains(QStringLiteral("EAuth senha *** recusada")));

    // The log is masked separately from the message box, so text passed straight to exibirLog is
    // covered too.
    form->exibirLog(QStringLiteral("retorno: ") + kSenha, QColor(Qt::black));
    EXPECT_FALSE(logText().contains(kSenha));
    EXPECT_TRUE(logText().contains(QStringLiteral("retorno: ***")));
    // Echoed in another encoding than the one the client wrote, it is hidden all the same.
    const char* const ecos[] = {
        "s3nh%40%26x%3d1",   // percent-encoded, lower-case hex
        "s3nh%40%26x%3D1",   // percent-encoded, "@" escaped too
        "s3nh@%26x%3d1",
        "s3nh@&amp;x=1",     // escaped for XML or HTML
        "czNuaEAmeD0x",      // base64
    };
    for (const char* eco : ecos) {
        SCOPED_TRACE(eco);
        // Emptied for each spelling; otherwise the masked line of an earlier round would satisfy
        // the check for a later one.
        form->RichProgresso->clear();
        form->exibirLog(QStringLiteral("<erro>usuario fiscal, senha ") + QLatin1String(eco) + QStringLiteral(" recusada</erro>"), QColor(Qt::red));
        // The words on both sides must survive, which shows that the whole encoded password is
        // replaced, with no remainder left and no neighbouring text lost.
        EXPECT_TRUE(logText().contains(QStringLiteral("senha *** recusada"))) << logText().toStdString();
    }

    form->Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"), QStringLiteral("Retorno MDFE - 12 - ") + kSenha);
    const auto linhas = Rows(QStringLiteral("SELECT FORM, ACTION, OBSERVACAO, USUARIO FROM KORVEL.LOG_KORVEL WHERE FORM = 'F_eDoc'"));
    // Guards the index below and shows that one call writes one audit row.
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0][1], QStringLiteral("insert"));
    EXPECT_EQ(linhas[0][2], QStringLiteral("Retorno MDFE - 12 - ***"));
    // The user is not passed in the call, yet the row must carry one.
    EXPECT_FALSE(linhas[0][3].isEmpty());
}

// --- country 5860 ----------------------------------------------------------------------------

TEST_F(ManagerRoad, InCountry5860OnlyErrorLinesPopABoxAndHiddenDocumentsShow)
{
    // Both updates come before the form is prepared, because its query is checked as soon as it is
    // open.
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 5860"));
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET VISUALIZAR = 0 WHERE ID_NOTA_FISCAL = 1"));
    preparaManager();
    EXPECT_FALSE(form->Q_NFe->IsEmpty()) << "the documents the view hides show in country 5860";
    UiScript script;
    script.ExpectMessage(QStringLiteral("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.\rFalhou"),
                         mrOk);
    // Four lines are logged but one box is expected: black and green lines raise none, and neither
    // does a red line whose text is empty.
    form->exibirLog(QStringLiteral("Consultando..."), QColor(Qt::black));
    form->exibirLog(QStringLiteral("NFe: 2001 : Autorizado o uso"), QColor(Qt::darkGreen));
    form->exibirLog(QString(), QColor(Qt::red));
    form->exibirLog(QStringLiteral("Falhou"), QColor(Qt::red));
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(script.Shown().size(), 1) << "progress and success lines stay in the log";
    // The status button does nothing for these companies.
    form->btnAtualizaStatusClick(form->btnAtualizaStatus);
    // The handler was called directly, so it is the handler itself that declines, not merely a
    // disabled button.
    EXPECT_EQ(manager.RequestCount(), 0);
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 1058"));
    // An open dataset keeps the rows it has fetched, so it is closed and opened again to apply the
    // changed country. The document is still marked as hidden, hence the empty result.
    form->Q_NFe->Close();
    form->Q_NFe->Open();
    EXPECT_TRUE(form->Q_NFe->IsEmpty()) << "elsewhere the view decides";
}

TEST_F(ManagerRoad, TheProgressLogWritesSuccessGreenAndBoldAndProgressPlainBlack)
{
    preparaManager();
    form->exibirLog(QStringLiteral("Consultando Status do Serviço..."), QColor(Qt::black));
    form->exibirLog(QString(), QColor(Qt::black));
    form->exibirLog(QStringLiteral("NFe: 2001 : Autorizado o uso"), QColor(Qt::darkGreen));
    const QStringList linhas = logText().split(QLatin1Char('\n'));
    // Three calls give three lines, the empty one included; the block numbers used below rely on
    // this.
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[1], QString()) << "an empty text is an empty line";
    QTextCursor c(form->RichProgresso->document()->findBlockByNumber(0));
    // charFormat() describes the character before the cursor, so one step to the right yields the
    // format of the line's first character.
    c.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::black));
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
    // Block 1 is the empty line, so the success line is block 2.
    QTextCursor g(form->RichProgresso->document()->findBlockByNumber(2));
    g.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(g.charFormat().foreground().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(g.charFormat().fontWeight(), QFont::Bold);
}

} // namespace edoc_road_test
