// The NF-e's states a send or a resolve writes: each touches its own invoice only and commits.
#include "edoc_fixture.h"

using namespace korvel;

namespace edoc_situacao_test {

class SituacaoNFe : public test::ManagerFixture {
protected:
    QString situacao(int id)
    {
        return valor(QStringLiteral("SELECT situacao FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = ") + QString::number(id));
    }
};

TEST_F(SituacaoNFe, ProcessingAndTypingWriteTheirInvoiceOnly)
{
    preparaManager();
    ASSERT_EQ(situacao(9071), QStringLiteral("A"));
    const QString outrasEmDigitacao =
        valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.nota_fiscal WHERE situacao = 'D' AND id_nota_fiscal <> 1"));
    form->visaoNFe->setarSituacaoNFeProcessamento(test::kNFeDemo);
    EXPECT_EQ(situacao(test::kNFeDemo), QStringLiteral("P"));
    EXPECT_EQ(valor(QStringLiteral("SELECT usuario_transmissao FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 1")),
              valor(QStringLiteral("SELECT TRIM(USER) FROM dual")));
    form->visaoNFe->setarSituacaoNFeDigitacao(test::kNFeDemo);
    EXPECT_EQ(situacao(test::kNFeDemo), QStringLiteral("D"));
    // The other invoices keep their states.
    EXPECT_EQ(situacao(9071), QStringLiteral("A"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.nota_fiscal WHERE situacao = 'D' AND id_nota_fiscal <> 1")),
              outrasEmDigitacao);
}

TEST_F(SituacaoNFe, AnAuthorisedResultWritesItsProtocolAndDateAndAnyOtherResultNothing)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'P', numero_protocolo = NULL, data_autorizacao = NULL"
                       " WHERE id_nota_fiscal IN (1, 9071)"));
    preparaManager();
    edoc::TRetornoManager r;
    r.id_documento = test::kNFeDemo;
    r.protocolo = QStringLiteral("135260000123456");
    r.dataAutorizacao = QStringLiteral("18/12/2026 10:15:30");
    r.situacao = QStringLiteral("P");
    form->visaoNFe->setarSituacaoNFeAutorizada(r);
    EXPECT_EQ(situacao(test::kNFeDemo), QStringLiteral("P"));
    r.situacao = QStringLiteral("A");
    form->visaoNFe->setarSituacaoNFeAutorizada(r);
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao || ' ' || numero_protocolo || ' ' || TO_CHAR(data_autorizacao, 'dd/mm/yyyy hh24:mi:ss')"
                                   "  FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 1")),
              QStringLiteral("A 135260000123456 18/12/2026 10:15:30"));
    EXPECT_EQ(situacao(9071), QStringLiteral("P"));
}

// A reply line of the consult: protocol, key, code, reason, state, e-mail sent, addresses, dates,
// number, series, cancellation protocol.
constexpr const char* kChaveNormal = "52260147382916000117550010000020011000020010";
constexpr const char* kChaveEpec = "52260147382916000117550010000020014000020010";

inline QString linha(const char* chave, const char* codigo, const char* motivo, const char* situacao)
{
    return QStringLiteral("152260000002001|%1|%2|%3|%4|0|||15/01/2026 10:00:00|2001|1|").arg(QLatin1String(chave), QLatin1String(codigo), QLatin1String(motivo),
                                                                                     QLatin1String(situacao));
}

struct CasoContingencia {
    const char* nome;
    const char* modo;
    const char* chave;
    const char* codigo;
    const char* motivo;
    const char* situacao;
    const char* codigoEsperado;
    const char* situacaoEsperada;
    const char* descricaoEsperada;  // the start of the return text
    const char* formaEsperada;
};

class Contingencia : public test::ManagerFixture, public ::testing::WithParamInterface<CasoContingencia> {};

TEST_P(Contingencia, ARegistrationInItsModeIsProcessingAndAnyOtherReplyIsReadAsItIs)
{
    const CasoContingencia& c = GetParam();
    preparaManager();
    edoc::TRetornoManager r;
    form->visaoNFe->aplicarRegrasContingencia(test::kNFeDemo, QLatin1String(c.chave), r, false, QLatin1String(c.modo),
                                    linha(c.chave, c.codigo, c.motivo, c.situacao));
    EXPECT_EQ(r.id_documento, test::kNFeDemo);
    EXPECT_EQ(r.codigoRetorno, QLatin1String(c.codigoEsperado));
    EXPECT_EQ(r.situacao, QLatin1String(c.situacaoEsperada));
    EXPECT_TRUE(r.descricaoRetorno.startsWith(QString::fromUtf8(c.descricaoEsperada))) << r.descricaoRetorno.toStdString();
    EXPECT_EQ(r.descricaoFormaEmissao, QLatin1String(c.formaEsperada));
    EXPECT_TRUE(manager.Requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Contingencia,
    ::testing::Values(
        CasoContingencia{"FSDA_registered", "FS-DA", kChaveNormal, "999", "Nota registrada em contingencia", "Registrada", "999", "P",
                         "NFe emitida em Contingência FS-DA", "FS-DA"},
        CasoContingencia{"FSDA_without_999", "FS-DA", kChaveNormal, "100", "Nota Registrada", "Registrada", "100", "Registrada",
                         "Nota Registrada", ""},
        CasoContingencia{"Contingencia_registered", "CONTINGENCIA", kChaveNormal, "100", "REGISTRADA", "Registrada", "999", "P",
                         "MDFe emitido em Contingência", "CONTINGENCIA"},
        CasoContingencia{"EPEC_sent", "EPEC", kChaveNormal, "124", "EPEC enviado", "Recebida", "124", "P",
                         "NFe emitida em Contingência EPEC", "EPEC"},
        CasoContingencia{"DPEC_received", "DPEC", kChaveNormal, "124", "DPEC recebido", "Recebida", "124", "P",
                         "NFe emitida em Contingência DPEC", "DPEC"},
        CasoContingencia{"Normal_registration_is_not_contingency", "Normal", kChaveNormal, "999", "Registrada", "Rejeitada", "999", "D",
                         "Registrada", ""},
        CasoContingencia{"EPEC_not_shared_yet", "Normal", kChaveEpec, "468", "Rejeicao: EPEC nao compartilhado", "Rejeitada", "468",
                         "P", "Rejeicao: EPEC nao compartilhado\rPor Favor Aguarde o Compartilhamento do Evento EPEC", ""}),
    [](const ::testing::TestParamInfo<CasoContingencia>& i) { return std::string(i.param.nome); });

TEST_F(SituacaoNFe, ResolvingReadsAFreshConsultByKeyAndADiscardFailureNamesItself)
{
    preparaManager();
    manager.Reply(200, linha(kChaveNormal, "100", "Autorizado o uso da NF-e", "Autorizada").toUtf8(), "text/plain");
    edoc::TRetornoManager r;
    form->visaoNFe->aplicarRegrasContingencia(test::kNFeDemo, QLatin1String(kChaveNormal), r, true, QString(), QStringLiteral("OK"));
    ASSERT_EQ(manager.Requests().size(), 1);
    const auto& consulta = manager.Requests().at(0);
    EXPECT_EQ(consulta.method, QStringLiteral("GET"));
    EXPECT_EQ(consulta.target, QStringLiteral("/ManagerAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,"
                                              "envemail,email,dtCancelamento,dtAutorizacao,numero,serie,nprotcanc&Filtro=chave=")
                                   + QLatin1String(kChaveNormal));
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_EQ(r.chaveAcesso, QLatin1String(kChaveNormal));

    manager.Reply(200, "EXCEPTION|EspdManNFeHandleNotFoundException|Nota nao encontrada", "text/plain");
    try {
        form->visaoNFe->descartarNFe(QLatin1String(kChaveNormal));
        ADD_FAILURE() << "a refused discard was taken for done";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Problemas ao descartar NFe do Manager e-Doc!"))) << e.Message().toStdString();
    }
    const auto descarte = manager.Requests().last();
    EXPECT_EQ(descarte.method, QStringLiteral("POST"));
    EXPECT_EQ(descarte.target, QStringLiteral("/ManagerAPIWeb/nfe/descarta"));
    EXPECT_EQ(descarte.body, QByteArray("chaveNota=") + kChaveNormal);
}

struct CasoDesfecho {
    const char* nome;
    const char* situacao;
    const char* xml;              // the XML in the result
    QByteArray respostaManager;   // the manager's reply to the one request the settling makes
    const char* situacaoBanco;
    const char* pedido;           // that request's path, empty when none
    const char* arquivoNfe;       // the XML stored, "-" when none
};

class Desfecho : public SituacaoNFe, public ::testing::WithParamInterface<CasoDesfecho> {};

TEST_P(Desfecho, EachStateOfTheResultIsWrittenAsItsOwn)
{
    const CasoDesfecho& c = GetParam();
    run(QStringLiteral("UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'P', forma_emissao = 5, arquivo_nfe = NULL WHERE id_nota_fiscal = 1"));
    preparaManager();
    if (!c.respostaManager.isEmpty())
        manager.Reply(200, c.respostaManager, "text/plain");
    edoc::TRetornoManager r;
    r.id_documento = test::kNFeDemo;
    r.chaveAcesso = QLatin1String(kChaveNormal);
    r.situacao = QLatin1String(c.situacao);
    r.protocolo = QStringLiteral("135260000123456");
    r.dataAutorizacao = QStringLiteral("18/12/2026 10:15:30");
    r.xmlDestinatario = QLatin1String(c.xml);
    form->visaoNFe->tratarRetornoNFe(r, true);
    EXPECT_EQ(situacao(test::kNFeDemo), QLatin1String(c.situacaoBanco));
    const auto pedidos = manager.Requests();
    if (QLatin1String(c.pedido).isEmpty()) {
        EXPECT_TRUE(pedidos.isEmpty());
    } else {
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_EQ(pedidos.at(0).path, QLatin1String(c.pedido));
    }
    const QString arquivo = valor(QStringLiteral("SELECT NVL(arquivo_nfe, '-') FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 1"));
    EXPECT_EQ(arquivo, QLatin1String(c.arquivoNfe));
    // Typing again means sending again in the normal mode.
    if (QLatin1String(c.situacao) == QLatin1String("D")) {
        EXPECT_EQ(valor(QStringLiteral("SELECT forma_emissao FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 1")), QStringLiteral("1"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Desfecho,
    ::testing::Values(CasoDesfecho{"Authorised_with_its_xml", "A", "<nfeProc/>", {}, "A", "", "<nfeProc/>"},
                      CasoDesfecho{"Authorised_xml_from_the_manager", "A", "", "<nfeProc versao=\"4.00\"/>", "A", "/ManagerAPIWeb/nfe/xml",
                                   "<nfeProc versao=\"4.00\"/>"},
                      // An exception is no XML: nothing is stored in its place.
                      CasoDesfecho{"Authorised_but_the_xml_is_an_exception", "A", "", "EXCEPTION|EArquivo|Nao encontrado", "A",
                                   "/ManagerAPIWeb/nfe/xml", "-"},
                      CasoDesfecho{"Denied", "G", "", {}, "G", "", "-"},
                      // Cancelled at the manager: cancelled in the database too, with its cancellation XML fetched.
                      CasoDesfecho{"Cancelled_is_written_cancelled", "C", "", "012345678<procCancNFe versao=\"4.00\"/></procCancNFe>", "C",
                                   "/ManagerAPIWeb/nfe/consulta", "-"},
                      CasoDesfecho{"Processing", "P", "", {}, "P", "", "-"},
                      CasoDesfecho{"Rejected_is_discarded_and_typed_again", "D", "", "OK", "D", "/ManagerAPIWeb/nfe/descarta", "-"},
                      CasoDesfecho{"Unknown_state_writes_nothing", "X", "", {}, "P", "", "-"}),
    [](const ::testing::TestParamInfo<CasoDesfecho>& i) { return std::string(i.param.nome); });

TEST_F(SituacaoNFe, ARejectionWhoseDiscardFailsIsNotTakenForDone)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = 1"));
    preparaManager();
    manager.Reply(500, "falhou", "text/plain");
    edoc::TRetornoManager r;
    r.id_documento = test::kNFeDemo;
    r.chaveAcesso = QLatin1String(kChaveNormal);
    r.situacao = QStringLiteral("D");
    EXPECT_THROW(form->visaoNFe->tratarRetornoNFe(r, true), Exception);
    EXPECT_EQ(situacao(test::kNFeDemo), QStringLiteral("P"));
}

struct CasoResolve {
    const char* nome;
    QList<test::CannedReply> respostas;
    QStringList caminhos;      // the requests made, in order
    const char* situacaoBanco;
    const char* formaEmissao;
    bool falhaNoLog;
};

class Resolve : public SituacaoNFe, public ::testing::WithParamInterface<CasoResolve> {};

TEST_P(Resolve, AnInvoiceInProcessingIsResolvedAndAFailureSendsItBackToTyping)
{
    const CasoResolve& c = GetParam();
    run(QStringLiteral("UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'P', forma_emissao = 5 WHERE id_nota_fiscal = 1"));
    preparaManager();
    for (const auto& r : c.respostas)
        manager.Reply(r);
    edoc::TRetornoManager r;
    EXPECT_NO_THROW(form->visaoNFe->resolverNFe(test::kNFeDemo, QLatin1String(kChaveNormal), r));
    QStringList caminhos;
    for (const auto& p : manager.Requests())
        caminhos << p.path;
    EXPECT_EQ(caminhos, c.caminhos);
    EXPECT_EQ(situacao(test::kNFeDemo), QLatin1String(c.situacaoBanco));
    EXPECT_EQ(valor(QStringLiteral("SELECT forma_emissao FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 1")),
              QLatin1String(c.formaEmissao));
    EXPECT_EQ(logText().contains(QStringLiteral("Processando retorno...")), !c.falhaNoLog) << logText().toStdString();
}

const QString kConsulta = QStringLiteral("/ManagerAPIWeb/nfe/consulta");
const QString kResolve = QStringLiteral("/ManagerAPIWeb/nfe/resolve");
const QString kXml = QStringLiteral("/ManagerAPIWeb/nfe/xml");
const QString kDescarta = QStringLiteral("/ManagerAPIWeb/nfe/descarta");

test::CannedReply texto200(const QString& corpo) { return {200, corpo.toUtf8(), "text/plain", {}, 0}; }

INSTANTIATE_TEST_SUITE_P(
    Casos, Resolve,
    ::testing::Values(
        CasoResolve{"Processing_is_resolved_and_authorised",
                    {texto200(linha(kChaveNormal, "105", "Lote em processamento", "P")), texto200(QStringLiteral("OK|Resolvido")),
                     texto200(linha(kChaveNormal, "100", "Autorizado o uso da NF-e", "Autorizada")), texto200(QStringLiteral("<nfeProc/>"))},
                    {kConsulta, kResolve, kConsulta, kXml},
                    "A",
                    "5",
                    false},
        CasoResolve{"Already_authorised_is_only_settled",
                    {texto200(linha(kChaveNormal, "100", "Autorizado o uso da NF-e", "Autorizada")), texto200(QStringLiteral("<nfeProc/>"))},
                    {kConsulta, kXml},
                    "A",
                    "5",
                    false},
        // An authorisation without its protocol is no authorisation: the invoice stays processing.
        CasoResolve{"An_authorised_line_without_its_protocol_leaves_it_processing",
                    {texto200(QStringLiteral("|%1|100|Autorizado o uso da NF-e|Autorizada|0||||2001|1|").arg(QLatin1String(kChaveNormal))),
                     texto200(QStringLiteral("OK|Resolvido")),
                     texto200(QStringLiteral("|%1|100|Autorizado o uso da NF-e|Autorizada|0||||2001|1|").arg(QLatin1String(kChaveNormal)))},
                    {kConsulta, kResolve, kConsulta},
                    "P",
                    "5",
                    false},
        CasoResolve{"Unknown_to_the_manager_is_typed_again_without_a_discard",
                    {texto200(linha(kChaveNormal, "105", "Lote em processamento", "P")),
                     texto200(QStringLiteral("EXCEPTION|EspdManNFeHandleNotFoundException|Nota nao encontrada"))},
                    {kConsulta, kResolve},
                    "D",
                    "5",
                    true},
        // A refusal by the manager; a failed call, which says nothing of the invoice, leaves it processing.
        CasoResolve{"A_failed_resolve_is_discarded_and_typed_again_in_normal_mode",
                    {texto200(linha(kChaveNormal, "105", "Lote em processamento", "P")),
                     texto200(QStringLiteral("EXCEPTION|EspdManNFeException|Assinatura invalida")), texto200(QStringLiteral("OK|Descartado"))},
                    {kConsulta, kResolve, kDescarta},
                    "D",
                    "1",
                    true}),
    [](const ::testing::TestParamInfo<CasoResolve>& i) { return std::string(i.param.nome); });

} // namespace edoc_situacao_test

