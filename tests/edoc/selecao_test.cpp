// The selection checks of the manager form as a table: the documents selected (their numbers,
// states and emission modes) and the warning each check gives, or none when it lets them pass.
// The selection runs through key list 1 and the selection query on the real engine.
#include "edoc_fixture.h"

#include "edoc/U_eDoc_CTe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_selecao_test {

// One invoice to insert. The values go into the row as they are, except that a blank situacao is
// stored as null. tipo defaults to 1, so only a case that needs the other document type, such as
// the cancellation with returns, has to give it.
struct Doc {
    int numero;
    char situacao;
    int forma;
    int tipo = 1;
};

// Names the check a table row runs, so that the rows stay plain data. verifica() turns each value
// into a call; its switch has no default, so an enumerator without a case there would run nothing
// and a row expecting no warning would still succeed.
enum class Verificacao { ExportaXml, ReenviarEmail, ExportaXMLCTe, ReenviarEmailCTe, Cancelamento, CancelamentoCTe, Autorizada,
                         Observacoes, Faturamento };

// One row of the table. aviso carries the whole expected outcome: a text means one warning box and
// an EAbort, nullptr means neither.
struct CasoSelecao {
    const char* what;
    Verificacao verificacao;
    std::vector<Doc> docs;
    const char* aviso;  // nullptr: the selection passes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoSelecao. With it a failing case is reported by its description instead of by a dump of the
// struct.
void PrintTo(const CasoSelecao& c, std::ostream* os) { *os << c.what; }

// Fixture for the tests that need a selection of their own. seleciona() writes the invoices and
// points key list 1 at them, and verifica() hands the resulting query to one check.
class Selecao : public test::ManagerFixture {
protected:
    // Issued documents of company 1, numbered as given, selected in key list 1.
    TQuery* seleciona(const std::vector<Doc>& docs)
    {
        // Emptied first, so that the selection holds the invoices of this call and no key left by
        // an earlier one.
        U_Rotinas_BD::LimpaClausulaIn(1);
        // Raised before use, so the first document gets id 501, the second 502 and so on. The test
        // with returns writes 501 and 502 into its own rows and depends on this numbering.
        int id = 500;
        for (const Doc& d : docs) {
            ++id;
            session->execute(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, NUMERO_DOCUMENTO,"
                                            " TIPO_DOCUMENTO, CODIGO_EMPRESA, SERIE, DATA_CRIACAO) VALUES (:ID, :S, :F, :N, :T, 1, '1', SYSDATE)"),
                             {{QStringLiteral("ID"), Variant(qint64(id))},
                              {QStringLiteral("S"), d.situacao == ' ' ? Variant() : Variant(QString(QLatin1Char(d.situacao)))},
                              {QStringLiteral("F"), Variant(qint64(d.forma))},
                              {QStringLiteral("N"), Variant(qint64(d.numero))},
                              {QStringLiteral("T"), Variant(qint64(d.tipo))}});
            U_Rotinas_BD::InsereClausulaIn(1, Variant(double(id)));
        }
        // The rows are committed before the query is reopened, so that they can be read whichever
        // session the query uses.
        session->commit();
        // The query may still be open on an earlier selection. Closing it makes Open read key list
        // 1 again instead of keeping the rows already fetched.
        form->Q_NFeSelecionada->Close();
        form->Q_NFeSelecionada->Open();
        // The query belongs to the form: callers use it and must not delete it, and a further call
        // to seleciona() replaces the rows behind the same pointer.
        return form->Q_NFeSelecionada;
    }
    // Runs the one check that v names. Nothing is caught here, so the EAbort of a refusal reaches
    // the test, which reads it as the result.
    void verifica(Verificacao v, TQuery* q)
    {
        switch (v) {
        case Verificacao::ExportaXml: form->visaoNFe->verificaSelecaoExportaXml(q); break;
        case Verificacao::ReenviarEmail: form->visaoNFe->verificaSelecaoReenviarEmail(q); break;
        case Verificacao::ExportaXMLCTe: form->visaoCTe->verificaSelecaoExportaXMLCTe(q); break;
        case Verificacao::ReenviarEmailCTe: form->visaoCTe->verificaSelecaoReenviarEmailCTe(q); break;
        case Verificacao::Cancelamento: form->visaoNFe->verificaSelecaoCancelamento(q); break;
        case Verificacao::CancelamentoCTe: form->visaoCTe->verificaSelecaoCancelamentoCTe(q); break;
        case Verificacao::Autorizada: form->visaoNFe->verificaSelecaoAutorizada(q); break;
        case Verificacao::Observacoes: form->visaoNFe->verificaSelecaoObservacoes(q); break;
        // The only check of the table that is called on the form itself and not on one of its
        // document views.
        case Verificacao::Faturamento: form->verificaSelecaoFaturamento(q); break;
        }
    }
};

// Adds the table row to the fixture, so the body can call seleciona() and verifica() and read its
// case from GetParam().
class Verificacoes : public Selecao, public ::testing::WithParamInterface<CasoSelecao> {};

TEST_P(Verificacoes, ASelectionInTheWrongStateIsRefusedWithItsWarning)
{
    const CasoSelecao& c = GetParam();
    // Comes before seleciona(), which works on the query of the prepared form.
    preparaManager();
    TQuery* q = seleciona(c.docs);
    // Without an expected message the script stays empty, and the body then checks that no box was
    // shown at all.
    UiScript script;
    if (c.aviso)
        script.ExpectMessage(QString::fromUtf8(c.aviso), mrOk);
    bool abortou = false;
    try {
        // Only EAbort counts as a refusal. Any other exception leaves the body and fails the test,
        // so a database error cannot be taken for a refused selection.
        verifica(c.verificacao, q);
    } catch (const EAbort&) {
        abortou = true;
    }
    // Holds in both directions: a row with a warning must abort, and a row without one must return
    // normally.
    EXPECT_EQ(abortou, c.aviso != nullptr);
    // A message still pending would mean that the check aborted without showing its warning.
    EXPECT_EQ(script.Pending(), 0);
    if (c.aviso) {
        // An ASSERT, because the lines below read the first box and need it to exist.
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown().first().text, QString::fromUtf8(c.aviso)) << "the whole warning, nothing more";
        EXPECT_EQ(script.Shown().first().icon, mtWarning);
        EXPECT_EQ(script.Shown().first().buttons, (TMsgDlgButtons{mbOK}));
    } else {
        EXPECT_TRUE(script.Shown().isEmpty());
    }
}

// The warnings name only the offending invoices: with 10 in 'A' and 11 in 'D' the export text
// lists 11 alone, and two offenders are joined as "11,12" with no space. The trailing blanks
// belong to the texts, since the comparison is exact. An emission form of 3 brings the SCAN
// warning even for an authorised invoice, while form 2 lets a typed one print its documents. Cases
// are named by index because a GoogleTest name takes no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Casos, Verificacoes,
    ::testing::Values(
        CasoSelecao{"export: an authorised and a typed one", Verificacao::ExportaXml, {{10, 'A', 1}, {11, 'D', 1}},
                    "A(s) nota(s) 11 selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas fiscais "
                    "Autorizadas ou Canceladas! "},
        CasoSelecao{"export: authorised and cancelled pass", Verificacao::ExportaXml, {{10, 'A', 1}, {12, 'C', 1}}, nullptr},
        CasoSelecao{"export: nothing selected", Verificacao::ExportaXml, {}, "Atenção! Selecione uma nota para prosseguir! "},
        CasoSelecao{"export: a state that is empty", Verificacao::ExportaXml, {{13, ' ', 1}},
                    "A(s) nota(s) 13 selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas fiscais "
                    "Autorizadas ou Canceladas! "},
        CasoSelecao{"e-mail: two in processing and typing", Verificacao::ReenviarEmail, {{11, 'D', 1}, {12, 'P', 1}},
                    "Para a(s) nota(s) 11,12 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de notas "
                    "fiscais Autorizadas ou Canceladas! "},
        CasoSelecao{"e-mail: nothing selected", Verificacao::ReenviarEmail, {}, "Atenção! Selecione uma nota para prosseguir! "},
        CasoSelecao{"CT-e export: a denied one", Verificacao::ExportaXMLCTe, {{20, 'G', 1}},
                    "A(s) CTe(s) 20 selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes Autorizadas ou "
                    "Canceladas! "},
        CasoSelecao{"CT-e export: nothing selected", Verificacao::ExportaXMLCTe, {}, "Atenção! Selecione uma CTe para prosseguir! "},
        CasoSelecao{"CT-e e-mail: a typed one", Verificacao::ReenviarEmailCTe, {{21, 'D', 1}},
                    "Para a(s) cte(s) 21 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de CTes "
                    "Autorizadas ou Canceladas! "},
        CasoSelecao{"cancel: an authorised one passes", Verificacao::Cancelamento, {{10, 'A', 1}}, nullptr},
        CasoSelecao{"cancel: a cancelled one", Verificacao::Cancelamento, {{10, 'A', 1}, {12, 'C', 1}},
                    "Não é permitido o cancelamento da(s) nota(s) 12 pois somente é permitido o cancelamento de notas fiscais "
                    "Autorizadas! "},
        CasoSelecao{"cancel: nothing selected", Verificacao::Cancelamento, {}, "Atenção! Selecione uma nota para prosseguir! "},
        CasoSelecao{"cancel: one sent in SCAN", Verificacao::Cancelamento, {{10, 'A', 3}},
                    "Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada transmitida em "
                    "Contigência SCAN "},
        CasoSelecao{"CT-e cancel: a typed one", Verificacao::CancelamentoCTe, {{30, 'D', 1}},
                    "Não é permitido o cancelamento da(s) CTe(s) 30 pois somente é permitido o cancelamento de CTe Autorizadas! "},
        CasoSelecao{"CT-e cancel: one sent in SCAN", Verificacao::CancelamentoCTe, {{30, 'A', 3}},
                    "Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe selecionada transmitida em "
                    "Contigência SCAN "},
        CasoSelecao{"documents: typed in contingency passes", Verificacao::Autorizada, {{11, 'D', 2}}, nullptr},
        CasoSelecao{"documents: typed in normal emission", Verificacao::Autorizada, {{11, 'D', 1}},
                    "Não é permitido a impressão dos Documentos da(s) nota(s) 11 pois somente é permitido a impressão de Documentos de "
                    "notas fiscais Autorizadas ou Emitidas em Contingência! "},
        CasoSelecao{"documents: cancelled", Verificacao::Autorizada, {{10, 'A', 1}, {12, 'C', 1}},
                    "Não é permitido a impressão dos Documentos da(s) nota(s) 12 pois somente é permitido a impressão de Documentos de "
                    "notas fiscais Autorizadas ou Emitidas em Contingência! "},
        CasoSelecao{"observations: typed and cancelled pass", Verificacao::Observacoes, {{11, 'D', 1}, {12, 'C', 1}}, nullptr},
        CasoSelecao{"observations: an authorised one alone", Verificacao::Observacoes, {{10, 'A', 1}},
                    "Somente é permitido alterar observações de notas fiscais em digitaçao!"},
        CasoSelecao{"observations: nothing selected", Verificacao::Observacoes, {}, "Selecione uma nota para prosseguir!"},
        CasoSelecao{"undo billing: typed passes", Verificacao::Faturamento, {{11, 'D', 1}}, nullptr},
        CasoSelecao{"undo billing: authorised", Verificacao::Faturamento, {{11, 'D', 1}, {10, 'A', 1}},
                    "Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"},
        CasoSelecao{"undo billing: nothing selected", Verificacao::Faturamento, {}, "Selecione uma nota para prosseguir!"}),
    [](const ::testing::TestParamInfo<CasoSelecao>& i) { return std::to_string(i.index); });

// Two authorised invoices pass the state check but are tied to a return. Each one is reported in
// its own box, after which the check warns as it does for an empty selection and aborts once, so
// three messages come before a single EAbort.
TEST_F(Selecao, ACancellationOfInvoicesWithReturnsReportsEachAndThenFindsNoneToCancel)
{
    preparaManager();
    // The invoices get ids 501 and 502, which the rows below refer to. The fourth value gives one
    // of each document type, 1 for number 10 and 0 for number 11.
    TQuery* q = seleciona({{10, 'A', 1, 1}, {11, 'A', 1, 0}});
    // Both invoices' orders have a return occurrence bulletin with items.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                       " VALUES (9501, 1, 501, 8801)"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                       " VALUES (9502, 1, 502, 8801)"));
    // One bulletin is enough for both invoices, because both NOTA_SAIDA rows carry order 8801.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO) VALUES (71, 8801)"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV)"
                       " VALUES (1, 71)"));
    UiScript script;
    // The message pads the document number to eight digits, so 10 is shown as 00000010, and breaks
    // the line with a bare carriage return.
    script.ExpectMessage(QStringLiteral("Nota fiscal [00000010] \rcontem Ocorrencia de Devolução não podendo ser cancelada!"), mrOk);
    script.ExpectMessage(QStringLiteral("Nota fiscal [00000011] \rcontem Ocorrencia de Devolução não podendo ser cancelada!"), mrOk);
    script.ExpectMessage(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), mrOk);
    EXPECT_THROW(form->visaoNFe->verificaSelecaoCancelamento(q), EAbort);
    EXPECT_EQ(script.Pending(), 0);
    // The mark is expected although the call ended in EAbort, so it has to be set before the
    // abort.
    EXPECT_EQ(form->vReimprimeCancelamento, QStringLiteral("1")) << "an outgoing invoice is reprinted";
}

// The invoice is authorised and in emission form 1, which the table shows to pass. Each refusal
// here therefore comes from the flag set on the form and not from the selection.
TEST_F(Selecao, TheGuideAndSlaughterFlagsRefuseTheCancellation)
{
    preparaManager();
    TQuery* q = seleciona({{10, 'A', 1}});
    form->V_ValidaSigSifApuracaoFechamentoAbate = true;
    UiScript script;
    script.ExpectMessage(QStringLiteral("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF."), mrOk);
    EXPECT_THROW(form->visaoNFe->verificaSelecaoCancelamento(q), EAbort);
    // Cleared before the other flag is set, so that the second refusal can only come from the
    // collection guide.
    form->V_ValidaSigSifApuracaoFechamentoAbate = false;
    form->V_ExistGuiaRecolhimento = true;
    // The first check worked on this same query and may have moved it, so the second one starts
    // again from the first row.
    q->First();
    // The script goes on from the first half: its earlier message has been used up, and this one
    // is added for the second call.
    script.ExpectMessage(QStringLiteral("Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de Recolhimento de ICMS"), mrOk);
    EXPECT_THROW(form->visaoNFe->verificaSelecaoCancelamento(q), EAbort);
    EXPECT_EQ(script.Pending(), 0);
}

// One row for the check before sending or resolving. It describes a uniform selection, quantos
// invoices all in the same state, together with the mode and reason chosen on the form.
struct CasoEnvio {
    const char* what;
    const char* operacao;
    int quantos;
    char situacao;
    // The rows use 0 for ordinary sending and 1 for sending in FS-DA.
    int modo;  // item of the mode list
    // Works only as a switch: any text selects the first reason of the list, and the text itself
    // is not looked up. nullptr leaves the reason unchosen.
    const char* motivo;
    // An empty list also means that the check must answer true.
    std::vector<const char*> avisos;
};

void PrintTo(const CasoEnvio& c, std::ostream* os) { *os << c.what; }

// The same pairing as Verificacoes, but over CasoEnvio, so the two tables stay separate suites.
class Envio : public Selecao, public ::testing::WithParamInterface<CasoEnvio> {};

// This check reports by its return value where the others abort. Nothing is caught here, so an
// EAbort would fail the test.
TEST_P(Envio, TheSendAndResolvePreCheckWarnsAndAnswersFalse)
{
    const CasoEnvio& c = GetParam();
    preparaManager();
    // Fills the list of reasons, so that item 0 exists when a row wants one selected.
    form->carregarMotivosContingencia(QStringLiteral("Falha de comunicação com a SEFAZ"));
    form->comboModo->SetItemIndex(c.modo);
    if (c.motivo)
        form->ComboBoxMotivoContingencia->SetItemIndex(0);
    std::vector<Doc> docs;
    // Numbers run from 100, so 51 invoices are 100 to 150. All are given emission form 1, even in
    // the FS-DA rows, because there the mode under test is the one chosen on the form.
    for (int i = 0; i < c.quantos; ++i)
        docs.push_back({100 + i, c.situacao, 1});
    // The returned query is not needed: the check takes only the operation and finds the selection
    // through the form.
    seleciona(docs);
    UiScript script;
    for (const char* a : c.avisos)
        script.ExpectMessage(QString::fromUtf8(a), mrOk);
    // True is expected exactly when the row lists no warning.
    EXPECT_EQ(form->visaoNFe->verificaSelecaoEnvio(QString::fromLatin1(c.operacao)), c.avisos.empty());
    EXPECT_EQ(script.Pending(), 0);
}

// "E" sends and "R" resolves. The pair of rows with 51 invoices shows that the limit of 50 applies
// to sending alone, and the next pair that sending wants state 'D' and resolving 'P'. In FS-DA the
// same typed invoice is refused or accepted depending only on whether a reason is selected.
INSTANTIATE_TEST_SUITE_P(
    Casos, Envio,
    ::testing::Values(
        CasoEnvio{"sending typed invoices", "E", 2, 'D', 0, nullptr, {}},
        CasoEnvio{"sending 51", "E", 51, 'D', 0, nullptr, {"Atenção! Envio não permitido, selecione no máximo 50 NFe´s"}},
        CasoEnvio{"resolving 51 in processing", "R", 51, 'P', 0, nullptr, {}},
        CasoEnvio{"sending one in processing", "E", 1, 'P', 0, nullptr,
                  {"Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver caso tenha NFe em Processamento."}},
        CasoEnvio{"resolving a typed one", "R", 1, 'D', 0, nullptr,
                  {"Atenção! Somente é permitido resolver NFe em Processamento!\rUtilize o botão enviar caso tenha NFe em Digitação."}},
        CasoEnvio{"sending in FS-DA without a reason", "E", 1, 'D', 1, nullptr,
                  {"Atenção! Informe o motivo da Contingência para prosseguir! "}},
        CasoEnvio{"sending in FS-DA with a reason", "E", 1, 'D', 1, "x", {}},
        CasoEnvio{"sending nothing", "E", 0, 'D', 0, nullptr, {"Atenção! Selecione uma nota para prosseguir! "}}),
    [](const ::testing::TestParamInfo<CasoEnvio>& i) { return std::to_string(i.index); });

// Covers two pages whose selections are made differently: the NF-e page gives the document it
// shows, the purchase-order page the rows ticked in its grid.
TEST_F(Selecao, TheNFeViewSelectsItsDocument)
{
    preparaManager();
    // The page has to be active before selecionarNFe() is called, since the active page decides
    // which rows are taken.
    form->PageControl1->SetActivePage(form->TabSheetNFe);
    TQuery* q = form->selecionarNFe();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("id_nota_fiscal"))->AsInteger(), test::kNFeDemo);
    EXPECT_EQ(q->FieldByName(QStringLiteral("numero_documento"))->AsInteger(), 2001);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Situacao_nota"))->AsString(), QStringLiteral("AUTORIZADA"));
    // The last five characters are the separator and the state, so the check does not depend on
    // the name of the city.
    EXPECT_EQ(q->FieldByName(QStringLiteral("cidade"))->AsString().right(5), QStringLiteral(" - GO"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("Reentrega"))->AsString(), QStringLiteral("Não"));
    // The selection must also have been written to key list 1, with this one invoice and no
    // others.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 1")), QStringLiteral("1"));
    // The purchase-order view selects the rows ticked in its grid: the demo order's three invoices
    // still to be sent come ticked.
    form->Q_OrdemCompra->ParamByName(QStringLiteral("id_ordem_compra_gado"))->SetAsInteger(9790);
    // Opened once its parameter is set, so that the grid holds the rows of order 9790 when the
    // selection reads their ticks.
    form->Q_OrdemCompra->Open();
    form->PageControl1->SetActivePage(form->TabSheetOrdemCompra);
    q = form->selecionarNFe();
    QStringList ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << q->FieldByName(QStringLiteral("id_nota_fiscal"))->AsString();
    // The order of the rows is not under test. The ids all have five digits, so sorting them as
    // text gives the numeric order too.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"97621", "97622", "97623"}));
}

// The form's selection of invoices takes the rows the active view's entry gives: the romaneio's
// ticked rows, the NFS-e's current row with its receivable title, and nothing on a page whose list
// is no invoices (the NF-e of the form stays open behind every page).
TEST_F(Selecao, TheSelectionOfInvoicesIsTheActiveViews)
{
    preparaManager();
    // Reads a key list back as sorted text, through a query of its own so that the datasets of the
    // form keep their position. The query has no owner and ends with the call.
    auto chaves = [&](int lista) {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("SELECT numero FROM KORVEL.CLAUSULA_IN WHERE chave = :c ORDER BY numero"));
        q.ParamByName(QStringLiteral("c"))->SetAsInteger(lista);
        q.Open();
        QStringList numeros;
        // The key is read as a floating-point number; going through qint64 prints 9851 and avoids
        // an exponent or decimals.
        for (; !q.Eof(); q.Next())
            numeros << QString::number(qint64(q.Fields(0)->AsFloat()));
        return numeros;
    };

    // Romaneio: of its invoices only the last stays ticked.
    test::romaneiosNaLista({9970});
    form->Q_Romaneio->Open();
    const int linhas = form->Q_Romaneio->RecordCount();
    // With a single row nothing would be unticked, and the test could not tell ticked rows from
    // all rows.
    ASSERT_GE(linhas, 2);
    QStringList romaneio;
    for (form->Q_Romaneio->First(); !form->Q_Romaneio->Eof(); form->Q_Romaneio->Next()) {
        // RecNo counts from 1, so the last row is the one where it equals the record count.
        const bool ultima = form->Q_Romaneio->RecNo() == linhas;
        // Each row is changed through the dataset, as a tick in the grid would do, and has to be
        // posted before Next moves on.
        form->Q_Romaneio->Edit();
        form->Q_Romaneio->FieldByName(QStringLiteral("sel"))->SetAsInteger(ultima ? 1 : 0);
        form->Q_Romaneio->Post();
        if (ultima)
            romaneio << QString::number(qint64(form->Q_Romaneio->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat()));
    }
    // An invoice id that is null would read as 0. Stopping here keeps the comparison with key list
    // 1 from resting on a row without an invoice.
    ASSERT_NE(romaneio, QStringList{QStringLiteral("0")}) << "the last invoice of the demo romaneio has its NF-e";
    form->PageControl1->SetActivePage(form->TabSheetRomaneio);
    EXPECT_EQ(form->selecionarNFe()->RecordCount(), 1);
    EXPECT_EQ(chaves(1), romaneio);

    // NFS-e: the current row and its receivable title, which the selection of the CT-e page clears.
    U_Rotinas_BD::LimpaClausulaIn(77);
    // List 77 holds the NFS-e to open. The parameter set below takes the number of this list, 77,
    // and not the invoice id 9851.
    U_Rotinas_BD::InsereClausulaIn(77, Variant(9851.0));
    form->Q_NFSe->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(77);
    form->Q_NFSe->Open();
    ASSERT_EQ(form->Q_NFSe->RecordCount(), 1);
    // Kept as a value before the page changes, so the later comparison does not depend on where
    // the query then stands.
    const Variant titulo = form->Q_NFSe->FieldByName(QStringLiteral("sequencial_titulo_receber"))->Value();
    ASSERT_FALSE(titulo.IsNull()) << "the demo NFS-e has its receivable title";
    form->TabSheetNFSe->SetTabVisible(true);
    form->PageControl1->SetActivePage(form->TabSheetNFSe);
    form->selecionarNFe();
    EXPECT_EQ(chaves(1), QStringList{QStringLiteral("9851")});
    // The invoice goes to key list 1 and its receivable title to key list 10, so a selection on
    // this page fills two lists.
    EXPECT_EQ(chaves(10), QStringList{QString::number(qint64(titulo.AsFloat()))});

    // The NFS-e page has just left lists 1 and 10 filled, so finding them empty on the CT-e page
    // proves that the selection clears them. The other two pages must then leave them empty.
    for (TTabSheet* aba : {form->TabSheetCTe, form->TabSheetMDFe, form->TabSheetDFe}) {
        aba->SetTabVisible(true);
        form->PageControl1->SetActivePage(aba);
        EXPECT_TRUE(form->selecionarNFe()->IsEmpty()) << aba->Name().toStdString();
        EXPECT_TRUE(chaves(1).isEmpty()) << aba->Name().toStdString();
        EXPECT_TRUE(chaves(10).isEmpty()) << aba->Name().toStdString();
    }
}

// The first argument of habilitaBotoes switches the action buttons, and the second lets the
// document buttons stay on while the others are off. The three calls go through (false, true),
// (false, false) and (true, false).
TEST_F(Selecao, TheButtonsAreSwitchedOffAndTheDocumentButtonsMayStay)
{
    preparaManager();
    form->habilitaBotoes(false, true);
    // The element type is spelled out so that the buttons are all converted to TControl*, whatever
    // their own classes.
    for (TControl* b : std::initializer_list<TControl*>{form->btnEnvia, form->btnResolve, form->btnCancela, form->btnImprime,
                                                        form->btnPreview, form->btnReenvia, form->btnExporta, form->btnInutiliza,
                                                        form->btnEncerra, form->btnAtualizaStatus})
        EXPECT_FALSE(b->Enabled()) << b->Name().toStdString();
    for (TControl* b : std::initializer_list<TControl*>{form->btnObservacoesRomaneio, form->btnDocumentos, form->btnTermoCompromisso,
                                                        form->btnObservacoesCompraGado, form->btnComprovante})
        EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
    // Without the second argument the document button, still enabled after the first call, has to
    // go off as well.
    form->habilitaBotoes(false, false);
    EXPECT_FALSE(form->btnDocumentos->Enabled());
    form->habilitaBotoes(true, false);
    EXPECT_TRUE(form->btnEnvia->Enabled());
}

// The state and the mode go in; the line of text and its colour are what must come out.
struct CasoResultado {
    char situacao;
    const char* modo;
    const char* linha;
    QColor cor;
};

TEST_F(Selecao, OneDocumentsResultLineHasItsColourAndForm)
{
    preparaManager();
    // 'A' and 'C' give a green line without the return code, 'G' a red one with it. 'P' depends on
    // the mode: green without the code in EPEC, red with it in Normal. 'X' stands for a state with
    // no colour of its own and gives black, also with the code.
    const CasoResultado casos[] = {
        {'A', "Normal", "NFe: 2001 : Autorizado o uso", QColor(Qt::darkGreen)},
        {'G', "Normal", "NFe: 2001 : Código 302  Autorizado o uso", QColor(Qt::red)},
        {'P', "EPEC", "NFe: 2001 : Autorizado o uso", QColor(Qt::darkGreen)},
        {'P', "Normal", "NFe: 2001 : Código 302  Autorizado o uso", QColor(Qt::red)},
        {'C', "Normal", "NFe: 2001 : Autorizado o uso", QColor(Qt::darkGreen)},
        {'X', "Normal", "NFe: 2001 : Código 302  Autorizado o uso", QColor(Qt::black)},
    };
    // The progress text is not cleared between cases and each call adds one block, so the block
    // number follows the case number, starting at 0.
    int bloco = 0;
    for (const CasoResultado& c : casos) {
        edoc::TRetornoManager r;
        r.situacao = QString(QLatin1Char(c.situacao));
        r.descricaoFormaEmissao = QString::fromLatin1(c.modo);
        r.numero_documento = QStringLiteral("2001");
        // The code comes with blanks around it, and the expected line has one space before 302 and
        // two after it.
        r.codigoRetorno = QStringLiteral(" 302 ");
        r.descricaoRetorno = QStringLiteral("Autorizado o uso");
        form->exibirRetornoDocumento(r, QStringLiteral("NFe"));
        const QTextBlock b = form->RichProgresso->document()->findBlockByNumber(bloco++);
        EXPECT_EQ(b.text(), QString::fromUtf8(c.linha)) << c.situacao;
        QTextCursor cursor(b);
        // charFormat() describes the character before the cursor, so stepping over the first one
        // reads the colour of the text itself.
        cursor.movePosition(QTextCursor::NextCharacter);
        EXPECT_EQ(cursor.charFormat().foreground().color(), c.cor) << c.situacao;
    }
}

} // namespace edoc_selecao_test
