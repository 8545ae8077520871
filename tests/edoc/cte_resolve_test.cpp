// The CT-e resolve against the fake manager, the CT-e service status read into the panel, and the
// CT-e emission mode change.
#include "cte_fixture.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_cte_resolve_test {

// A minimal authorised document, queued as the reply to the xml request in the cases that end in
// state A. Nothing compares its content afterwards.
const QByteArray kXml = "<cteProc versao=\"3.00\"><CTe/><protCTe/></cteProc>";
const QByteArray kStatus = test::statusReply("2 - Homologação", "Normal", "Serviço SCAN em operação", "107 - Serviço em Operação");

class ResolveCTe : public test::CTeFixture {};

// One conversation with the manager. Each request takes the next queued reply, so respostas and
// pedidos have the same length in each case, and a request added to the resolve needs an entry in
// both.
struct CasoResolve {
    // Becomes the last part of the gtest name, so it must be unique and hold just letters, digits
    // and underscores.
    const char* nome;
    QList<QByteArray> respostas;  // the manager's replies, in order
    QStringList pedidos;          // the paths asked, in order
    const char* situacao;         // the CT-e's state afterwards
    const char* linha;            // a line the log shows
};

// TEST_P needs a fixture with WithParamInterface, while the TEST_F tests, which have no parameter,
// stay on ResolveCTe.
class ResolveUmCTe : public test::CTeFixture, public ::testing::WithParamInterface<CasoResolve> {};

// Calls resolverCTe directly instead of through the modal opening of abreCTe, so the recorded
// requests begin with the first consult and not with the two of the opening.
TEST_P(ResolveUmCTe, TheManagersAnswerSettlesTheCTeOrSendsItBackToTyping)
{
    const CasoResolve& c = GetParam();
    // P differs from both expected results, A and D, so the state check cannot pass on a row that
    // the resolve left untouched.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET SITUACAO = 'P' WHERE ID_CTE = 9601"));
    preparaManager();
    form->TabSheetCTe->SetTabVisible(true);
    form->PageControl1->SetActivePage(form->TabSheetCTe);
    for (const QByteArray& r : c.respostas)
        manager.Reply(200, r, "text/plain");
    // The call needs somewhere to put its return, but the outcome is judged by the requests, the
    // database and the log.
    edoc::TRetornoManager r;
    form->visaoCTe->resolverCTe(9601, test::kChave3601, r);
    QStringList caminhos;
    // path leaves out the query string, which target would include, so these cases fix the order
    // of the calls and not their parameters.
    for (const auto& p : manager.Requests())
        caminhos << p.method + QLatin1Char(' ') + p.path;
    // Whole lists are compared, so an extra request fails too, such as a discard after the manager
    // said it does not know the CT-e.
    EXPECT_EQ(caminhos, c.pedidos);
    EXPECT_EQ(cte(9601, "SITUACAO"), QLatin1String(c.situacao));
    EXPECT_TRUE(logText().contains(QString::fromUtf8(c.linha))) << logText().toStdString();
    // The count guards at(1). The body is checked where the second request is the resolve; in the
    // cases that go from the consult straight to the xml there is no body to look at.
    if (manager.RequestCount() > 1 && manager.Requests().at(1).path.endsWith(QStringLiteral("resolve"))) {
        EXPECT_EQ(manager.Requests().at(1).body, QByteArray("chaveNota=") + test::kChave3601.toUtf8());
    }
}

// Method, one space and path, the same form in which the test joins the recorded requests.
const QString kConsulta = QStringLiteral("GET /ManagerAPIWeb/cte/consulta");
const QString kResolve = QStringLiteral("POST /ManagerAPIWeb/cte/resolve");
const QString kDescarta = QStringLiteral("POST /ManagerAPIWeb/cte/descarta");
const QString kXmlPedido = QStringLiteral("GET /ManagerAPIWeb/cte/xml");

// The code of the first consult picks the path. With 100 the xml is fetched and the state becomes
// A. With 105 the resolve is posted, and its reply decides: OK leads to a second consult, a
// not-found exception to D at once, another exception or a 108 to a discard and then D. With 539
// the xml is tried, the discard follows, and D is set even though the discard itself answers with
// an exception.
INSTANTIATE_TEST_SUITE_P(
    Respostas, ResolveUmCTe,
    ::testing::Values(
        CasoResolve{"Authorised_at_the_first_consult_needs_no_resolve",
                    {test::linhaCTe(test::kChave3601, "100", "Autorizado o uso do CT-e", "Autorizada", "3601", "152260000036011", "15/01/2026 09:40:00"),
                     kXml},
                    {kConsulta, kXmlPedido}, "A", "CTe: 3601 : Resultado: 100  Autorizado o uso do CT-e"},
        CasoResolve{"Authorised_without_a_reason_says_resolved",
                    {test::linhaCTe(test::kChave3601, "100", "", "Autorizada", "3601", "152260000036011", "15/01/2026 09:40:00"), kXml},
                    {kConsulta, kXmlPedido}, "A", "CTe Resolvido, faça as correções e transmita novamente"},
        CasoResolve{"Processing_is_resolved_and_consulted_again",
                    {test::linhaCTe(test::kChave3601, "105", "Lote em processamento", "Recebida", "3601"), "OK|Resolvido",
                     test::linhaCTe(test::kChave3601, "100", "Autorizado o uso do CT-e", "Autorizada", "3601", "152260000036011", "15/01/2026 09:40:00"),
                     kXml},
                    {kConsulta, kResolve, kConsulta, kXmlPedido}, "A", "Resolvendo CTe..."},
        CasoResolve{"Unknown_to_the_manager_goes_back_to_typing_without_a_discard",
                    {test::linhaCTe(test::kChave3601, "105", "Lote em processamento", "Recebida", "3601"),
                     "EXCEPTION|EspdManCTeHandleNotFoundException|CT-e nao encontrado"},
                    {kConsulta, kResolve}, "D", "EspdManCTeHandleNotFoundException CT-e nao encontrado"},
        CasoResolve{"A_manager_error_discards_and_goes_back_to_typing",
                    {test::linhaCTe(test::kChave3601, "105", "Lote em processamento", "Recebida", "3601"), "EXCEPTION|EspdManCTeException|Falha",
                     "OK"},
                    {kConsulta, kResolve, kDescarta}, "D", "EspdManCTeException Falha"},
        CasoResolve{"A_paralysed_authority_discards_and_goes_back_to_typing",
                    {test::linhaCTe(test::kChave3601, "105", "Lote em processamento", "Recebida", "3601"),
                     "108|Servico PARALISADO Momentaneamente", "OK"},
                    {kConsulta, kResolve, kDescarta}, "D", "SEFAZ: Serviço paralizado Momentaneamente"},
        CasoResolve{"Typing_at_the_manager_is_discarded_even_when_already_gone",
                    {test::linhaCTe(test::kChave3601, "539", "Rejeicao: CNPJ invalido", "Rejeitada", "3601"),
                     "EXCEPTION|EArquivo|CT-e nao autorizado", "EXCEPTION|EspdManCTeException|O CT-e não foi encontrado"},
                    {kConsulta, kXmlPedido, kDescarta}, "D", "CTe: 3601 : Resultado: 539  Rejeicao: CNPJ invalido"}),
    [](const ::testing::TestParamInfo<CasoResolve>& i) { return std::string(i.param.nome); });

// Index 1 of the mode list is FS-DA. The click must end at the message, with no request sent and
// the CT-e still in P.
TEST_F(ResolveCTe, ResolveInFsdaIsRefusedBeforeAnyRequest)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET SITUACAO = 'P' WHERE ID_CTE = 9601"));
    UiScript script;
    abreCTe({9601}, script, [&](edoc::TF_eDoc* f) {
        // Counted inside the step because the opening has already made requests of its own.
        const int antes = manager.RequestCount();
        f->comboModo->SetItemIndex(1);
        f->btnResolve->OnClick(f);
        EXPECT_EQ(manager.RequestCount(), antes);
    }, [&] { script.ExpectMessage(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), mrOk); });
    EXPECT_EQ(cte(9601, "SITUACAO"), QStringLiteral("P"));
}

// The indices are positions in comboModo: 0 Normal, 1 FSDA, 2 SVCRS, 3 SVCSP. indiceAntes differs
// from indiceDepois wherever the reply is expected to move the list.
struct CasoStatus {
    const char* nome;
    QByteArray modo;
    int indiceAntes;
    int indiceDepois;
};

class StatusCTe : public test::CTeFixture, public ::testing::WithParamInterface<CasoStatus> {};

TEST_P(StatusCTe, TheReplyFillsThePanelAndOnlyTheManagersSpellingMovesTheModeList)
{
    const CasoStatus& c = GetParam();
    UiScript script;
    abreCTe({9601}, script, [&](edoc::TF_eDoc* f) {
        // Set after the opening, whose configuration reply also carries a mode, so the case starts
        // from a known position.
        f->comboModo->SetItemIndex(c.indiceAntes);
        manager.Reply(200, test::statusReply("2 - Homologação", c.modo, "Serviço SCAN em operação", "107 - Serviço em Operação"), "text/plain");
        f->btnAtualizaStatus->OnClick(f);
        EXPECT_EQ(manager.Requests().last().path, QStringLiteral("/ManagerAPIWeb/cte/status"));
        EXPECT_EQ(f->lblAmbiente->Caption(), QStringLiteral("2 - Homologação"));
        EXPECT_EQ(f->lblScan->Caption(), QStringLiteral("Serviço SCAN em operação"));
        EXPECT_EQ(f->lblSefaz->Caption(), QStringLiteral("107 - Serviço em Operação"));
        EXPECT_EQ(f->comboModo->ItemIndex(), c.indiceDepois);
        // The contingency reasons belong to FS-DA alone, so the box shows exactly when the list
        // ends on index 1.
        EXPECT_EQ(f->GroupBoxMotivoContingencia->isVisibleTo(f), c.indiceDepois == 1);
        // One query until the timer gives the button back.
        EXPECT_FALSE(f->btnAtualizaStatus->Enabled());
        EXPECT_TRUE(f->TimerAtualizaStatus->Enabled());
        const int antes = manager.RequestCount();
        // Calls the query itself, not the button, to show that the wait also holds for other
        // callers. No reply is queued for it.
        f->visaoCTe->consultarStatusCTe();
        EXPECT_EQ(manager.RequestCount(), antes);
    });
}

// In the capitals case the list starts at 2 and the reply says NORMAL: the labels are filled, but
// the list stays at 2, where a match ignoring case would have moved it to 0.
INSTANTIATE_TEST_SUITE_P(Modos, StatusCTe,
                         ::testing::Values(CasoStatus{"Normal", "Normal", 2, 0}, CasoStatus{"Capitals_are_read_but_move_nothing", "NORMAL", 2, 2},
                                           CasoStatus{"Fsda_shows_the_reasons", "FSDA", 0, 1}, CasoStatus{"Svcsp", "SVCSP", 0, 3},
                                           CasoStatus{"Svcrs", "SVCRS", 0, 2}),
                         [](const ::testing::TestParamInfo<CasoStatus>& i) { return std::string(i.param.nome); });

TEST_F(ResolveCTe, AnExpiredCertificateLeavesTheStatusButtonOffAndCountry5860AsksNothing)
{
    UiScript script;
    abreCTe({9601}, script, [&](edoc::TF_eDoc* f) {
        // The exception takes the place of the status fields. The panel must still be shown, while
        // the button stays off.
        manager.Reply(200, "EXCEPTION|ECertificado|Certificado vencido em 10/01/2026 23:59:59", "text/plain");
        f->btnAtualizaStatus->OnClick(f);
        EXPECT_FALSE(f->btnAtualizaStatus->Enabled());
        EXPECT_TRUE(f->pnlStatusComunicacaoManager->isVisibleTo(f));
    });
    // abreCTe stores a new form in the same member, so the first one is freed before the second
    // opening.
    form->Free();
    form = nullptr;
    // Changed between the two openings, so the second form is created and shown with this country
    // already set.
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 5860"));
    UiScript outro;
    abreCTe({9601}, outro, [&](edoc::TF_eDoc* f) {
        const int antes = manager.RequestCount();
        f->btnAtualizaStatus->OnClick(f);
        EXPECT_EQ(manager.RequestCount(), antes);
    });
}

TEST_F(ResolveCTe, TheModeChangeAsksTheManagerInItsSpellingAndReadsTheStatusUnlessFsda)
{
    UiScript script;
    abreCTe({9601}, script, [&](edoc::TF_eDoc* f) {
        // The index is set first because comboModoCloseUp, called here as if the list had just
        // closed, works on the item chosen by then.
        f->comboModo->SetItemIndex(2);
        manager.Reply(200, "OK|Modo alterado para SVCRS", "text/plain");
        manager.Reply(200, test::statusReply("2 - Homologação", "SVCRS", "Serviço SCAN em operação", "107 - Serviço em Operação"), "text/plain");
        f->comboModoCloseUp(f);
        // Two requests come from one change, so the mode request is the last but one and the
        // status query is the last.
        EXPECT_EQ(manager.Requests().at(manager.RequestCount() - 2).target, QStringLiteral("/ManagerAPIWeb/cte/modo?Modo=SVCRS"));
        EXPECT_EQ(manager.Requests().last().path, QStringLiteral("/ManagerAPIWeb/cte/status"));
        EXPECT_FALSE(f->GroupBoxMotivoContingencia->isVisibleTo(f));

        f->comboModo->SetItemIndex(1);
        manager.Reply(200, "OK|Modo alterado para FSDA", "text/plain");
        // Only one reply is queued and the count may grow by one only: a change to FS-DA is not
        // followed by a status query.
        const int antes = manager.RequestCount();
        f->comboModoCloseUp(f);
        EXPECT_EQ(manager.RequestCount(), antes + 1);
        EXPECT_EQ(manager.Requests().last().target, QStringLiteral("/ManagerAPIWeb/cte/modo?Modo=FSDA"));
        EXPECT_TRUE(f->GroupBoxMotivoContingencia->isVisibleTo(f));

        // The list still stands on FS-DA, so this asks for the same mode again and gets a refusal,
        // whose class and text end up in the message.
        manager.Reply(200, "EXCEPTION|EModo|Modo nao permitido", "text/plain");
        f->comboModoCloseUp(f);
    }, [&] {
        // Three changes, each a confirmation answered yes and then its result, queued in the order
        // the steps cause them.
        script.ExpectMessage(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), mrYes);
        script.ExpectMessage(QStringLiteral("Modo de Emissão alterado com sucesso para SVC-RS"), mrOk);
        script.ExpectMessage(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), mrYes);
        script.ExpectMessage(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da Contingência."), mrOk);
        script.ExpectMessage(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), mrYes);
        script.ExpectMessage(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\rEModo Modo nao permitido"),
                             mrOk);
    });
}

// The event is the text between the first and the second bar of the reply, so both the XMLCANC=
// prefix and the trailing resto must be gone.
TEST_F(ResolveCTe, TheCancellationEventIsCutOutOfTheReplyAndAnExceptionLeavesTheXmlAsItWas)
{
    preparaManager();
    manager.Reply(200, "XMLCANC=|<procEventoCTe versao=\"3.00\"><eventoCTe/></procEventoCTe>|resto", "text/plain");
    QString xml = QStringLiteral("antes");
    form->visaoCTe->consultarXMLCancelamentoCTe(test::kChave3601, xml);
    EXPECT_EQ(xml, QStringLiteral("<procEventoCTe versao=\"3.00\"><eventoCTe/></procEventoCTe>"));
    EXPECT_EQ(manager.Requests().last().target,
              QStringLiteral("/ManagerAPIWeb/cte/consulta?limite=1&Campos=xmlctecancelamento&Visao=TspdCTe&Filtro=chave=") + test::kChave3601);
    // xml is not reset between the calls, so it still holds the event of the first one. An
    // exception must neither clear it nor put its own text there.
    manager.Reply(200, "EXCEPTION|EArquivo|Sem evento", "text/plain");
    form->visaoCTe->consultarXMLCancelamentoCTe(test::kChave3601, xml);
    EXPECT_EQ(xml, QStringLiteral("<procEventoCTe versao=\"3.00\"><eventoCTe/></procEventoCTe>"));
}

} // namespace edoc_cte_resolve_test
