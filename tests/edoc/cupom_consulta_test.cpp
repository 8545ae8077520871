// A coupon's fate at the manager: the consult line read into a state, the contingency rules of
// the emission form, the state written into the coupon, and the resolve of a coupon left in
// processing played against the fake manager, with the coupon row after each road.
#include "cupom_fixture.h"

#include <QLocale>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_cupom_consulta_test {

// Extends the coupon fixture with a builder for the manager's pipe-separated reply, so that each
// test states just the fields its rule depends on and the rest keep plausible values.
class CupomConsulta : public test::CupomFixture {
protected:
    // One consult line in the order of its fields.
    static QByteArray linha(const QByteArray& codigo, const QByteArray& motivo, const QByteArray& situacao,
                            const QByteArray& autorizacao = "", const QByteArray& protocolo = "152260000999001",
                            const QByteArray& cancelamento = "")
    {
        // Position is what gives a field its meaning, so the empty slots matter. Counting from
        // one: protocol, key, code, description, situation, the e-mail flag N, e-mail (empty),
        // cancellation date (empty), authorisation date, number 4104, series 1, cancellation
        // protocol. The thirteenth field a consult asks for, the recipient's XML, is left off.
        // Dropping or adding one bar here would shift the later fields in every test that uses the
        // builder.
        return protocolo + "|" + test::kChaveProcessando.toLatin1() + "|" + codigo + "|" + motivo + "|" + situacao + "|N||"
               + "|" + autorizacao + "|4104|1|" + cancelamento;
    }
    QStringList caminhos() const
    {
        QStringList out;
        for (const auto& r : manager.Requests())
            out << r.method + QLatin1Char(' ') + r.path;
        return out;
    }
};

// Feeds reply lines straight to the interpreter, with no request made, and checks the state letter
// and its text. The situation alone does not decide: a REJEITADA line becomes D for a schema error
// but P when its description speaks of a duplicate. An empty situation also reads as P, while an
// unrecognised one such as REGISTRADA is passed on unchanged with an empty text.
TEST_F(CupomConsulta, EachReplyMapsToItsState)
{
    preparaPDV();
    const std::tuple<const char*, const char*, const char*, const char*> casos[] = {
        // situation, description, state, its text
        {"AUTORIZADA", "Autorizado o uso da NFC-e", "A", "Autorizada"},
        {"CANCELADA", "Cancelamento homologado", "C", "Cancelada"},
        {"DENEGADA", "Uso denegado", "G", "Denegada"},
        {"REJEITADA", "Rejeição: Falha no schema XML", "D", "Em Digitação"},
        {"INUTILIZADA", "Inutilização homologada", "D", "Em Digitação"},
        {"REJEITADA", "Rejeição: Duplicidade de NF-e", "P", "Em Processamento"},
        {"RECEBIDA", "Lote em processamento", "P", "Em Processamento"},
        {"ENVIADA", "Documento enviado", "P", "Em Processamento"},
        {"", "null", "P", "Em Processamento"},
        {"AUTORIZADA", "null", "A", "Autorizada"},
        {"REGISTRADA", "Registrada em contingência", "REGISTRADA", ""},
    };
    for (const auto& [situacao, motivo, estado, texto] : casos) {
        edoc::TRetornoManager r;
        // A cancellation carries its own protocol.
        const QByteArray cancelamento = QByteArray(situacao) == "CANCELADA" ? "135260000000001" : "";
        // The document id is not part of the line; 77 is handed in by the caller and must come
        // back in the result, since later steps find the coupon row by it.
        form->visaoCupom->interpretarRetornoManagerNFCe(QString::fromUtf8(linha("100", motivo, situacao, "", "152260000999001", cancelamento)), r, 77);
        EXPECT_EQ(r.situacao, QLatin1String(estado)) << situacao << " / " << motivo;
        EXPECT_EQ(r.descricaoSituacao, QString::fromUtf8(texto)) << situacao << " / " << motivo;
        EXPECT_EQ(r.id_documento, 77);
    }
    edoc::TRetornoManager r;
    // All thirteen fields are present here, so the positions the builder leaves empty or off are
    // checked too: e-mail in the seventh, cancellation protocol 135 in the twelfth and the
    // recipient's XML in the last.
    form->visaoCupom->interpretarRetornoManagerNFCe(QStringLiteral("1|") + test::kChaveProcessando + QStringLiteral("|100|ok|AUTORIZADA|S|a@b.com||14/01/2026 16:01:02|4104|1|135|<nfeProc/>"),
                                        r, 1);
    EXPECT_EQ(r.digitoChaveAcesso, QStringLiteral("0"));
    EXPECT_EQ(r.destinatariosEmail, QStringLiteral("a@b.com"));
    EXPECT_EQ(r.protocoloCancelamento, QStringLiteral("135"));
    EXPECT_EQ(r.xmlDestinatario, QStringLiteral("<nfeProc/>"));
}

// Passes the same kind of line together with an emission form, whose exact text selects the
// contingency rule. FSDA with RECEBIDA gives P, yet FS-DA with the same situation keeps RECEBIDA,
// so the hyphen alone takes a form out of the rule. OFFLINE with REGISTRADA gives R, the only row
// that does.
TEST_F(CupomConsulta, TheContingencyFormsTurnARegisteredAnswerIntoOneToResolve)
{
    preparaPDV();
    // The situation matters as much as the form: FSDA turns RECEBIDA into P but leaves REGISTRADA
    // as it came. The return code is expected to equal the code sent in each row, because these
    // rules change the state and the descriptions, not the code.
    const std::tuple<const char*, const char*, const char*, const char*, const char*> casos[] = {
        // form, situation, code, state after, return code after
        {"FS-DA", "REGISTRADA", "999", "REGISTRADA", "999"},
        {"FS-DA", "RECEBIDA", "105", "RECEBIDA", "105"},
        {"DPEC", "DPEC RECEBIDO", "124", "DPEC RECEBIDO", "124"},
        {"OFFLINE", "REGISTRADA", "100", "R", "100"},
        {"FSDA", "RECEBIDA", "105", "P", "105"},
        {"FSDA", "REGISTRADA", "105", "REGISTRADA", "105"},
        {"Contingencia Offline", "AUTORIZADA", "100", "P", "100"},
        {"Normal", "REGISTRADA", "999", "REGISTRADA", "999"},
    };
    for (const auto& [forma, situacao, codigo, estado, codigoDepois] : casos) {
        edoc::TRetornoManager r;
        form->visaoCupom->tratarContingenciaRetornoNFCe(test::kChaveProcessando, QString::fromUtf8(linha(codigo, "Resposta", situacao)), r,
                                            QString::fromUtf8(forma), edoc::teNFCE, 55);
        EXPECT_EQ(r.situacao, QLatin1String(estado)) << forma << " " << situacao;
        EXPECT_EQ(r.codigoRetorno, QLatin1String(codigoDepois)) << forma << " " << situacao;
        // Whether contingency was applied is read from the result, not from the table. The
        // assertion then ties two fields together: the form is recorded in the result exactly when
        // the description announces a contingency, so one can't be set without the other.
        const bool contingencia = r.descricaoFormaEmissao == QString::fromUtf8(forma);
        EXPECT_EQ(contingencia, r.descricaoRetorno.startsWith(QStringLiteral("NFCe emitida em Contingência "))) << forma;
        EXPECT_EQ(r.id_documento, 55);
    }
    edoc::TRetornoManager r;
    // The document type chooses the name in the description, NFe here against NFCe in the loop.
    // The state text is also the contingency road's own, "Processamento", where the plain
    // interpreter writes "Em Processamento" for P.
    form->visaoCupom->tratarContingenciaRetornoNFCe(test::kChaveProcessando, QString::fromUtf8(linha("105", "x", "RECEBIDA")), r, QStringLiteral("FSDA"),
                                        edoc::TeNFE, 55);
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("NFe emitida em Contingência FSDA"));
    EXPECT_EQ(r.descricaoSituacao, QStringLiteral("Processamento"));
}

// Follows one consult from the request it sends to the description it returns and the lines it
// prints. The manager's wording is rewritten on the way: NF-e becomes the name of the document
// type asked for, and the late authorisation gets its own accented phrase.
TEST_F(CupomConsulta, TheConsultByKeyNamesTheAuthorisationAndWritesTheTape)
{
    preparaPDV();
    // Replies are queued before the call, since the consult sends its request and reads the answer
    // within it.
    manager.Reply(200, linha("150", "Autorizado o uso da NF-e, autorizacao fora de prazo", "AUTORIZADA"), "text/plain");
    const edoc::TRetornoManager r = form->visaoCupom->ConsultarNFCe(test::kCupomProcessando, test::kChaveProcessando, fita, edoc::teNFCE);
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("Autorizado o uso da NFCe, Autorização Fora Do Prazo"));
    // An ASSERT, not an EXPECT, because the next check indexes the first request and must not run
    // on an empty list.
    ASSERT_EQ(manager.RequestCount(), 1);
    // The whole target is compared because the order of Campos fixes the order of the reply's
    // fields. Moving a name in this list means moving the matching position in the interpreter and
    // in the line builder as well.
    EXPECT_EQ(manager.Requests()[0].target,
              QStringLiteral("/ManagerAPIWeb/nfce/consulta?limite=1&Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,"
                             "dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TspdNFCe&Filtro=chave=")
                  + test::kChaveProcessando);
    const QString sep = QString(40, QLatin1Char('-'));
    // The comparison is of the complete tape, so indentation counts: three spaces for the frame
    // and its headings, six for the progress and result lines. An extra line anywhere fails it.
    EXPECT_EQ(linhasFita(), (QStringList{QStringLiteral("   ") + sep, QStringLiteral("   Consultando NFCe..."),
                                         QStringLiteral("      Aguardando retorno da SEFAZ..."),
                                         QStringLiteral("      Autorizado o uso da NFCe, Autorização Fora Do Prazo"),
                                         QStringLiteral("   Término da Consulta."), QStringLiteral("   ") + sep}));
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomProcessando), QStringLiteral("P")) << "a consult writes nothing";
    EXPECT_TRUE(cupom(QStringLiteral("LOG_OPERACAO_VENDA"), test::kCupomProcessando).isEmpty()) << "its lines are the tape's only";
    // An NF-e of a coupon is asked in the NF-e view.
    manager.Reply(200, linha("100", "Autorizado o uso da NF-e", "AUTORIZADA"), "text/plain");
    edoc::TRetornoManager n;
    // This call fills a result passed in and takes no tape, unlike ConsultarNFCe above. It is the
    // second request to the same fake manager, hence index 1 in the checks that follow.
    form->visaoCupom->consultarNFCePorChave(test::kChaveProcessando, edoc::TeNFE, n, test::kCupomNFe);
    EXPECT_TRUE(manager.Requests()[1].target.startsWith(QStringLiteral("/ManagerAPIWeb/nfe/consulta?")));
    EXPECT_TRUE(manager.Requests()[1].target.contains(QStringLiteral("&Visao=TspdNFe&")));
    EXPECT_EQ(n.descricaoRetorno, QStringLiteral("Autorizado o uso da NFe"));
}

// Plays a whole resolve for each case: consult, resolve, consult again, and a discard where the
// outcome calls for one. Each case pins the requests in order as well as the final row, because
// several roads end in the same state D and differ only in whether the manager was told to
// discard.
TEST_F(CupomConsulta, TheResolveRoadsEndWithTheCouponInItsState)
{
    // The replies are served in order, one for each entry of pedidos, so the two lists must keep
    // the same length. The third reply answers a discard instead of a consult when the resolve
    // itself failed.
    struct Caso {
        const char* nome;
        QList<QByteArray> respostas;  // consult, resolve, consult (as far as the road goes)
        QStringList pedidos;
        const char* situacao;
        const char* protocolo;
        bool standBy;
    };
    const QString consulta = QStringLiteral("GET /ManagerAPIWeb/nfce/consulta");
    const QString resolve = QStringLiteral("POST /ManagerAPIWeb/nfce/resolve");
    const QString descarta = QStringLiteral("POST /ManagerAPIWeb/nfce/descarta");
    // The opening answer that lets the resolve go on: code 105, RECEBIDA, with neither protocol
    // nor date. The last case opens with an authorised line instead, and its road ends after that
    // single consult with the coupon still P.
    const QByteArray emProcesso = linha("105", "Lote em processamento", "RECEBIDA", "", "");
    // Two cases share the class EspdManNFCeEnvioException and part only on the message:
    // contingency mode sends the coupon to D with no discard, while a transmission failure also
    // posts one. Stand-by and an unknown document skip the discard too, and only stand-by raises
    // exceptionStandBy. After a successful resolve, a schema rejection is discarded, but a
    // duplicate leaves the coupon at P.
    const Caso casos[] = {
        {"autorizada",
         {emProcesso, "OK|Documento resolvido", linha("100", "Autorizado o uso da NFC-e", "AUTORIZADA", "14/01/2026 16:01:02")},
         {consulta, resolve, consulta},
         "A",
         "152260000999001",
         false},
        {"denegada", {emProcesso, "OK|Documento resolvido", linha("110", "Uso Denegado", "DENEGADA", "14/01/2026 16:01:02")},
         {consulta, resolve, consulta}, "G", "152260000999001", false},
        {"rejeitada e descartada",
         {emProcesso, "OK|Documento resolvido", linha("225", "Rejeição: Falha no Schema XML", "REJEITADA", "", ""), "OK|Descartado"},
         {consulta, resolve, consulta, descarta},
         "D",
         "",
         false},
        {"ainda em duplicidade", {emProcesso, "OK|Documento resolvido", linha("204", "Rejeição: Duplicidade de NF-e", "REJEITADA", "", "")},
         {consulta, resolve, consulta}, "P", "", false},
        {"manager em stand-by",
         {emProcesso, "EXCEPTION|EspdManNFCeStandByException|O Manager está em modo stand-by"},
         {consulta, resolve},
         "D",
         "",
         true},
        {"manager em contingência",
         {emProcesso, "EXCEPTION|EspdManNFCeEnvioException|O ManagerEdoc está em modo de contingência"},
         {consulta, resolve},
         "D",
         "",
         false},
        {"falha do manager",
         {emProcesso, "EXCEPTION|EspdManNFCeEnvioException|Falha ao transmitir", "OK|Descartado"},
         {consulta, resolve, descarta},
         "D",
         "",
         false},
        {"manager não conhece", {emProcesso, "EXCEPTION|EspdManNFCeHandleNotFoundException|Documento não encontrado"},
         {consulta, resolve}, "D", "", false},
        {"já autorizada", {linha("100", "Autorizado o uso da NFC-e", "AUTORIZADA")}, {consulta}, "P", "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one coupon row, so it is put back to P with no protocol or date;
        // otherwise an earlier authorisation would show through in a case that writes nothing. The
        // literal 1004 is the id behind kCupomProcessando.
        run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'P', NUMERO_PROTOCOLO = NULL, DATA_AUTORIZACAO = NULL WHERE ID_CUPOM = 1004"));
        // A new service for each case starts with an empty request list and no replies left over.
        // Its port goes into the parameters before preparaPDV, so that the form prepared next
        // talks to this service and not to the previous one.
        test::FakeService servico;
        run(QStringLiteral("UPDATE KORVEL_PDV.PARAMETROS SET EDOC_PORTA = '%1'").arg(servico.Port()));
        // The previous case's form still belongs to a service that is gone, so it is released
        // before another is prepared. The check covers a pass that starts without a form.
        if (form)
            form->Free();
        preparaPDV();
        fita->clear();
        for (const QByteArray& r : c.respostas)
            servico.Reply(200, r, "text/plain");
        form->visaoCupom->ResolverNFCe(test::kCupomProcessando, test::kChaveProcessando, fita, edoc::teNFCE);
        QStringList feitos;
        for (const auto& r : servico.Requests())
            feitos << r.method + QLatin1Char(' ') + r.path;
        EXPECT_EQ(feitos, c.pedidos);
        EXPECT_EQ(servico.UnexpectedCount(), 0);
        EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomProcessando), QLatin1String(c.situacao));
        EXPECT_EQ(cupom(QStringLiteral("NUMERO_PROTOCOLO"), test::kCupomProcessando), QLatin1String(c.protocolo));
        EXPECT_EQ(form->visaoCupom->exceptionStandBy, c.standBy);
        // Resolve and discard send the same body, the access key alone as chaveNota; the path is
        // what tells them apart.
        for (const auto& r : servico.Requests()) {
            if (r.method == QLatin1String("POST")) {
                EXPECT_EQ(r.body, "chaveNota=" + test::kChaveProcessando.toLatin1());
            }
        }
    }
    // Speaks for the last case only, which cleared the date and then stopped at its consult, so
    // the column must still be null.
    EXPECT_EQ(cupom(QStringLiteral("TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')"), test::kCupomProcessando), QString());
}

// The manager's consult line after a resolve lacks what its state needs: an authorisation or a
// denial without its protocol, a field left out (the number then stands where the date goes), a
// cut key. The coupon stays in processing with no protocol, nothing is discarded at the manager,
// and the tape names what was missing and the reply.
TEST_F(CupomConsulta, ALineShortOfWhatItsStateNeedsLeavesTheCouponAsItWas)
{
    // The last two lines are written by hand because the builder always emits each field and a
    // full key. Without the e-mail field the date moves from ninth place to eighth and the number
    // 4104 lands in ninth, where the date is expected. The cut key keeps 43 characters.
    const QByteArray chave = test::kChaveProcessando.toLatin1();
    struct Caso {
        const char* nome;
        QByteArray linha;
        const char* falta;
    };
    const Caso casos[] = {
        {"autorizada sem protocolo", linha("100", "Autorizado o uso da NFC-e", "AUTORIZADA", "14/01/2026 16:01:02", ""),
         "o protocolo de autorização"},
        {"denegada sem protocolo", linha("110", "Uso Denegado", "DENEGADA", "14/01/2026 16:01:02", ""), "o protocolo de autorização"},
        {"sem o campo do e-mail", "152260000999001|" + chave + "|100|Autorizado o uso da NFC-e|AUTORIZADA|N||14/01/2026 16:01:02|4104|1|",
         "a data de autorização"},
        {"chave cortada", "152260000999001|" + chave.left(43) + "|100|Autorizado o uso da NFC-e|AUTORIZADA|N|||14/01/2026 16:01:02|4104|1|",
         "a chave de acesso"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'P', NUMERO_PROTOCOLO = NULL, DATA_AUTORIZACAO = NULL WHERE ID_CUPOM = 1004"));
        test::FakeService servico;
        run(QStringLiteral("UPDATE KORVEL_PDV.PARAMETROS SET EDOC_PORTA = '%1'").arg(servico.Port()));
        if (form)
            form->Free();
        preparaPDV();
        // The tape is checked for a message below, so it is emptied first to keep an earlier
        // case's lines from answering for this one.
        fita->clear();
        // This line has no protocol or date either, yet the road continues: what a line must carry
        // depends on the state it reports, and a document still in processing needs neither. The
        // third reply is the one that falls short.
        servico.Reply(200, linha("105", "Lote em processamento", "RECEBIDA", "", ""), "text/plain");
        servico.Reply(200, "OK|Documento resolvido", "text/plain");
        servico.Reply(200, c.linha, "text/plain");
        form->visaoCupom->ResolverNFCe(test::kCupomProcessando, test::kChaveProcessando, fita, edoc::teNFCE);
        QStringList feitos;
        for (const auto& r : servico.Requests())
            feitos << r.method + QLatin1Char(' ') + r.path;
        // Comparing the full list also rules out a fourth request, so a discard posted after the
        // short line would fail here.
        EXPECT_EQ(feitos, (QStringList{QStringLiteral("GET /ManagerAPIWeb/nfce/consulta"), QStringLiteral("POST /ManagerAPIWeb/nfce/resolve"),
                                       QStringLiteral("GET /ManagerAPIWeb/nfce/consulta")}));
        EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomProcessando), QStringLiteral("P"));
        EXPECT_EQ(cupom(QStringLiteral("NUMERO_PROTOCOLO"), test::kCupomProcessando), QString());
        // The tape must hold this as one entire line, indent included, with the raw reply at its
        // end so that the operator can see what arrived.
        EXPECT_TRUE(linhasFita().contains(QStringLiteral("      Retorno do Manager eDoc sem ") + QString::fromUtf8(c.falta)
                                          + QStringLiteral("; o documento fica como estava: ") + QString::fromUtf8(c.linha)))
            << linhasFita().join(QLatin1Char('\n')).toStdString();
    }
    // A whole line, its date left out as the manager may, still authorises the coupon.
    edoc::TRetornoManager r;
    // The last case's service went out of scope with the loop, so this is a pure reading of text:
    // the interpreter has to manage without a request.
    form->visaoCupom->interpretarRetornoManagerNFCe(QString::fromUtf8(linha("100", "Autorizado o uso da NFC-e", "AUTORIZADA")), r, 1004);
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
}

// A cancellation the manager reports without its protocol cancels nothing: the reconciliation
// stops with what was missing and the authorised coupon stays so.
TEST_F(CupomConsulta, ACancellationWithoutItsProtocolLeavesTheCouponAuthorised)
{
    preparaPDV();
    // The builder's twelfth field stays empty here, which is the missing cancellation protocol;
    // the date given fills the authorisation field and does not stand in for it.
    manager.Reply(200, linha("135", "Cancelamento homologado", "CANCELADA", "14/01/2026 16:01:02"), "text/plain");
    try {
        form->visaoCupom->ReenviarNFCe(test::kCupomAutorizado, fita, edoc::TFormaEmissao(), QStringLiteral("CAIXA01"), edoc::teNFCE, 0);
        // ADD_FAILURE records the failure without leaving the test, so the coupon row and the
        // request count are still checked afterwards.
        ADD_FAILURE() << "a line without the cancellation protocol was taken";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Retorno do Manager eDoc sem o protocolo de cancelamento; "))) << e.Message().toStdString();
    }
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomAutorizado), QStringLiteral("A"));
    // One request means the road ended at the consult: nothing was sent again after the incomplete
    // answer.
    EXPECT_EQ(manager.RequestCount(), 1);
}

TEST_F(CupomConsulta, AnAuthorisationDateIsReadInTheManagersFormatsWhateverTheWorkstations)
{
    // United States English puts the month first, the opposite of the manager's day-first dates.
    // Under it, a reader that relied on the default locale would misread or refuse them. The
    // default is process-wide, so the end of the test sets it to the C locale for whatever runs
    // next.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    preparaPDV();
    // The clock counts in days, so adding 0.5 to the fixture's day gives noon. That is the time
    // expected in the row when the manager sends no date: 15/01/2026 12:00:00.
    FakeClock relogio(test::kHoje + 0.5);
    // 2026-01-04 is there because day and month could be swapped unnoticed; it must be stored as 4
    // January. The ISO form with an offset keeps its written hour, 16:01:02.
    const std::pair<const char*, const char*> casos[] = {
        {"14/01/2026 16:01:02", "14/01/2026 16:01:02"},
        {"2026-01-14T16:01:02-03:00", "14/01/2026 16:01:02"},
        {"2026-01-04 08:30:00", "04/01/2026 08:30:00"},
        {"", "15/01/2026 12:00:00"},
    };
    for (const auto& [recebida, gravada] : casos) {
        edoc::TRetornoManager r;
        r.id_documento = test::kCupomProcessando;
        r.protocolo = QStringLiteral("152260000999001");
        r.chaveAcesso = test::kChaveProcessando;
        r.dataAutorizacao = QString::fromLatin1(recebida);
        // The row is not reset between passes, so from the second on the coupon is already A. Each
        // call must still replace the date, or the earlier one would remain.
        form->visaoCupom->setarNFCeAutorizada(r);
        EXPECT_EQ(cupom(QStringLiteral("TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')"), test::kCupomProcessando), QLatin1String(gravada))
            << recebida;
        EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomProcessando), QStringLiteral("A"));
    }
    edoc::TRetornoManager r;
    r.id_documento = test::kCupomProcessando;
    // A month-first date with AM/PM, the style of the default locale set above. Read day-first it
    // would need a month 14, so it must be refused and not stored as some other day.
    r.dataAutorizacao = QStringLiteral("01/14/2026 4:01 PM");
    try {
        form->visaoCupom->setarNFCeAutorizada(r);
        ADD_FAILURE() << "a date it cannot read is no authorisation date";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: "))) << e.Message().toStdString();
    }
    QLocale::setDefault(QLocale::c());
}

// Shows how a result's state is reduced to what the row keeps: A, G and P are stored as they are,
// while R, the manager's raw situations and an empty state all become D. A cancelled result leaves
// A in the row, the value each pass starts from.
TEST_F(CupomConsulta, EachStateIsWrittenAsTheCouponKeepsIt)
{
    preparaPDV();
    const std::pair<const char*, const char*> casos[] = {
        {"A", "A"}, {"G", "G"}, {"P", "P"}, {"D", "D"}, {"R", "D"}, {"ENVIADA", "D"}, {"RECEBIDA", "D"}, {"REGISTRADA", "D"},
        {"", "D"}, {"C", "A"},
    };
    // A default reply suits this loop because the cases differ in whether they call the manager at
    // all, so nothing has to be queued per case.
    manager.SetDefaultReply({200, "OK|Descartado", "text/plain"});
    for (const auto& [estado, gravado] : casos) {
        run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'A' WHERE ID_CUPOM = 1004"));
        edoc::TRetornoManager r;
        r.id_documento = test::kCupomProcessando;
        r.chaveAcesso = test::kChaveProcessando;
        r.situacao = QLatin1String(estado);
        // The fake manager keeps counting across cases, so the difference is what belongs to this
        // one. R and RECEBIDA are also stored as D, yet only a result that arrives as D posts a
        // discard.
        const int antes = manager.RequestCount();
        form->visaoCupom->atualizarSituacaoNFCe(r, fita, edoc::teNFCE);
        EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomProcessando), QLatin1String(gravado)) << estado;
        EXPECT_EQ(manager.RequestCount() - antes, QLatin1String(estado) == QLatin1String("D") ? 1 : 0) << estado << ": only D discards";
    }
}

TEST_F(CupomConsulta, ALateOrStandByRejectionStopsTheOfflineResolve)
{
    // Both coupons start with the flag at 1, so a 0 afterwards shows it was cleared and a 1 shows
    // it was left alone. The late emission date clears it for the first coupon; the schema
    // rejection on the second must not.
    run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET RESOLVER_CONTINGENCIA_OFFLINE = 1 WHERE ID_CUPOM IN (1004, 1005)"));
    preparaPDV();
    form->visaoCupom->TratarRejeicaoManagerNFCe(QStringLiteral("Rejeicao: Data-Hora de Emissao atrasada"), test::kCupomProcessando);
    form->visaoCupom->TratarRejeicaoManagerNFCe(QStringLiteral("Rejeicao: Falha no schema"), test::kCupomAutorizado);
    EXPECT_EQ(cupom(QStringLiteral("RESOLVER_CONTINGENCIA_OFFLINE"), test::kCupomProcessando), QStringLiteral("0"));
    EXPECT_EQ(cupom(QStringLiteral("RESOLVER_CONTINGENCIA_OFFLINE"), test::kCupomAutorizado), QStringLiteral("1"));
}

TEST_F(CupomConsulta, AFailedDiscardSaysSo)
{
    preparaPDV();
    // The manager reports failure inside a body sent with status 200, so success can't be judged
    // by the HTTP status. The three parts are the marker, the exception class and its text; the
    // last two are joined with a space in the message expected below.
    manager.Reply(200, "EXCEPTION|EspdManNFCeDescarteException|Documento autorizado não pode ser descartado", "text/plain");
    try {
        form->visaoCupom->DescartarNFCe(test::kCupomProcessando, test::kChaveProcessando, fita, edoc::teNFCE);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Problemas ao descartar no Manager e-Doc! EspdManNFCeDescarteException Documento autorizado não "
                                              "pode ser descartado"));
    }
    // value(0) yields an empty request if none was made, so the check fails cleanly instead of
    // indexing past the end.
    EXPECT_EQ(manager.Requests().value(0).path, QStringLiteral("/ManagerAPIWeb/nfce/descarta"));
}

} // namespace edoc_cupom_consulta_test
