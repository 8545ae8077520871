// Freight letters of the selected CT-e: the first print records an emission per letter, a later
// one asks before recording a reprint (or prints an unvalued copy), the incoming invoice of each
// letter is created once, the texts follow the CIOT registration and some carriers get no header.
#include "modelos_fixture.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/office/office.h"
#include "platform/core/exceptions.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"

#include <QTest>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_carta_frete_test {

// Adds CT-es and their freight letters to the base fixture's data. A test chooses CT-es with
// seleciona, prints through the inherited form, and then compares the row counts, the output
// caught by ProgramasImpressao and the dialogs scripted in UiScript.
class CartaFrete : public test::ModelosFixture {
protected:
    void SetUp() override
    {
        test::ModelosFixture::SetUp();
        // CT-es 902 and 903 share situation D and differ in FORMA_EMISSAO, 1 against 5. The last
        // selection test relies on that difference: 902 is refused with a message and 903 goes
        // through.
        for (auto [id, numero, situacao, forma] : {std::tuple{900, 4567, "A", 1}, {901, 4568, "A", 1}, {902, 4569, "D", 1}, {903, 4570, "D", 5}})
            session->execute(QStringLiteral("INSERT INTO KORVEL_FIS.CTE (ID_CTE, CODIGO_EMPRESA, SERIE, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO,"
                                            " EMITENTE_ID_ENTIDADE) VALUES (:I, 1, '1', :N, :S, :F, 31)"),
                             {{QStringLiteral("I"), id}, {QStringLiteral("N"), numero}, {QStringLiteral("S"), QString::fromLatin1(situacao)},
                              {QStringLiteral("F"), forma}});
        for (auto [seq, cte, numero] : {std::tuple{1, 900, 123}, {2, 901, 124}, {3, 903, 125}})
            session->execute(QStringLiteral("INSERT INTO KORVEL_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, NUMERO_CARTA_FRETE,"
                                            " DATA_EMISSAO, VALOR_SUBCONTRATACAO, VALOR_INSS, VALOR_PEDAGIO, NOME_MOTORISTA, PLACA_VEICULO)"
                                            " VALUES (:S, :C, :N, TRUNC(SYSDATE), 2500, 110, 48.5, 'José Carreteiro', 'KRV1A23')"),
                             {{QStringLiteral("S"), seq}, {QStringLiteral("C"), cte}, {QStringLiteral("N"), numero}});
        // The rows are committed before preparaManager sets up the form that the tests work on.
        session->commit();
        preparaManager(1);
    }
    // The selection lives in list 1 of U_Rotinas_BD, not in the form. The list is emptied first,
    // so a call replaces the previous selection, and an empty argument leaves nothing selected.
    void seleciona(std::initializer_list<int> ctes)
    {
        U_Rotinas_BD::LimpaClausulaIn(1);
        for (int c : ctes)
            U_Rotinas_BD::InsereClausulaIn(1, Variant(c));
    }
    // Counts the whole table rather than one letter's rows, so the tests compare running totals,
    // such as 2 after two letters are printed once and 4 after their reprint.
    int emissoes() { return valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.CTE_CARTA_FRETE_EMISSAO")).toInt(); }
    int notasDeCartas()
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE IS NOT NULL")).toInt();
    }
    // This row gives the current user the right to a second copy. With it a reprint raises the
    // question; without it the letter comes out unvalued and no question is expected.
    void segundaVia() { session->execute(QStringLiteral("INSERT INTO KORVEL_FIS.PARAMETROS_USUARIO_2VIA (USUARIO) VALUES (:U)"), {{QStringLiteral("U"), usuario}}), session->commit(); }
    // Reads the state of the label in the report, not the printed text. A report without that
    // label gives false, the same answer as a disabled label.
    bool semValor()
    {
        for (const auto& b : form->ppCartaFrete->Bands())
            if (auto* p = b->Find(QStringLiteral("pplblSemValor1")))
                return p->Enabled;
        return false;
    }
};

TEST_F(CartaFrete, TheFirstPrintRecordsEachLetterAndASecondOneAsksBeforeRecordingTheReprint)
{
    // The permission is already there for the first print, yet no dialog is scripted for it: with
    // no emission recorded there is nothing to ask about.
    segundaVia();
    test::ProgramasImpressao programas;
    seleciona({900, 901});
    form->imprimeCartaFrete(true);
    // Two letters go out as one print job. This is an ASSERT because impresso(0) below needs that
    // job to exist.
    ASSERT_EQ(programas.chamadasLp().size(), 1);
    EXPECT_EQ(emissoes(), 2);
    // DISTINCT folds the two emission rows into one, so a single row holding the current user
    // shows that both were recorded under that name.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT USUARIO FROM KORVEL_FIS.CTE_CARTA_FRETE_EMISSAO")),
              (std::vector<std::vector<QString>>{{usuario}}));
    const QString primeira = test::textoPdf(programas.impresso(0));
    // The net value comes from the amounts in SetUp: 2500 less 110 of INSS less 48,50 of toll
    // gives 2.341,50.
    for (const char* t : {"CARTA FRETE", "123", "124", "José Carreteiro", "(-) INSS", "110,00", "2.341,50", "VALIDO PARA TROCA EM POSTOS"})
        EXPECT_TRUE(primeira.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(primeira.contains(QStringLiteral("Sem Valor")));
    test::imagemPdf(programas.impresso(0), test::binaryDir() + QStringLiteral("/screenshots/carta_frete.png"));
    form->geraNotaEntradaCartaFrete();
    EXPECT_EQ(notasDeCartas(), 2);

    // Printed again: the question names both letters; the draft box cleared records the reprint.
    UiScript script;
    QString pergunta;
    // The answer has to be scripted before the print starts, because the modal dialog opens and
    // closes inside imprimeCartaFrete.
    script.ExpectModal(QStringLiteral("F_ReimpressaoCartaFrete"), [&](TForm* f) {
        EXPECT_EQ(f->Caption(), QStringLiteral("Reimpressão de Carta frete"));
        pergunta = f->findChild<TLabel*>()->Caption();
        auto* rascunho = f->findChild<TCheckBox*>(QStringLiteral("chkRascunho"));
        // The draft box opens ticked. Left that way, a yes gives the unvalued copy checked in the
        // next test; clearing it makes this reprint a recorded one with its values.
        EXPECT_TRUE(rascunho->Checked());
        test::ManagerFixture::screenshot(f, QStringLiteral("reimpressao_carta_frete.png"));
        rascunho->SetChecked(false);
        f->findChild<TButton*>(QStringLiteral("btnSim"))->Click();
    });
    form->imprimeCartaFrete(true);
    EXPECT_EQ(script.Pending(), 0);
    // The question lists the letter numbers 123 and 124, not the CT-e ids 900 and 901, and breaks
    // its line with a carriage return alone.
    EXPECT_EQ(pergunta, QStringLiteral("Carta Frete  Nº [123, 124] já impressa.\rDeseja reimprimir?"));
    // Two letters printed twice make four rows: a reprint adds rows and leaves the earlier ones in
    // place.
    EXPECT_EQ(emissoes(), 4);
    ASSERT_EQ(programas.chamadasLp().size(), 2);
    EXPECT_FALSE(test::textoPdf(programas.impresso(1)).contains(QStringLiteral("Sem Valor")));
    // The letters already turned into incoming invoices get no second one.
    form->geraNotaEntradaCartaFrete();
    EXPECT_EQ(notasDeCartas(), 2);
}

TEST_F(CartaFrete, AReprintWithoutRecordingIsAnUnvaluedCopy)
{
    struct Caso {
        const char* nome;
        bool permitido;
        int resposta;  // of the question, when asked
        bool imprime;
    };
    const Caso casos[] = {{"no second-copy permission", false, 0, true}, {"draft", true, mrYes, true}, {"answered no", true, mrNo, false}};
    // Letter 1, which belongs to CT-e 900, starts as already printed under the user OUTRO, so each
    // case below is a reprint from its first attempt.
    run(QStringLiteral("INSERT INTO KORVEL_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA)"
                       " VALUES (500, 1, 'OUTRO', SYSDATE)"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Removes the permission left by the previous case. Otherwise the third case would insert
        // a second row for the same user.
        run(QStringLiteral("DELETE FROM KORVEL_FIS.PARAMETROS_USUARIO_2VIA"));
        if (c.permitido)
            segundaVia();
        // A new recorder for each case keeps the count of lp calls from adding up across the loop.
        test::ProgramasImpressao programas;
        seleciona({900});
        UiScript script;
        // Setting the modal result directly leaves the draft box ticked, so mrYes here means a
        // draft, unlike the cleared box in the previous test.
        if (c.permitido)
            script.ExpectModal(QStringLiteral("F_ReimpressaoCartaFrete"), [&](TForm* f) { f->SetModalResult(c.resposta); });
        form->imprimeCartaFrete(true);
        EXPECT_EQ(script.Pending(), 0);
        // The one row is the one inserted before the loop, so neither the unvalued copies nor the
        // refused reprint records an emission.
        EXPECT_EQ(emissoes(), 1);
        ASSERT_EQ(programas.chamadasLp().size(), c.imprime ? 1 : 0);
        if (c.imprime) {
            EXPECT_TRUE(semValor());
            // Each of the three copies on the page is marked.
            EXPECT_EQ(test::textoPdf(programas.impresso(0)).count(QStringLiteral("Sem Valor")), 3);
            if (!c.permitido)
                test::imagemPdf(programas.impresso(0), test::binaryDir() + QStringLiteral("/screenshots/carta_frete_sem_valor.png"));
        }
    }
}

TEST_F(CartaFrete, TheCiotRegistrationTurnsTheLetterIntoATransportContractAndSomeCarriersGetNoHeader)
{
    struct Caso {
        const char* ciot;
        bool semCabecalho;
        const char* titulo;
        bool cabecalho;
    };
    // The four cases cross the CIOT number with the carrier's setting. The title text depends on
    // the CIOT alone, while the header disappears just when the setting is on and there is no
    // CIOT.
    const Caso casos[] = {{"", false, "CARTA FRETE", true}, {"123456789012", false, "CONTRATO DE TRANSPORTES", true},
                          {"", true, "CARTA FRETE", false}, {"123456789012", true, "CONTRATO DE TRANSPORTES", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ciot) + (c.semCabecalho ? " sem cabeçalho" : ""));
        session->execute(QStringLiteral("UPDATE KORVEL_FIS.CTE_CARTA_FRETE SET REGISTRO_CIOT = :C"), {{QStringLiteral("C"), QString::fromLatin1(c.ciot)}});
        // Carrier 31 is the same number SetUp gives the CT-es as EMITENTE_ID_ENTIDADE, which ties
        // the header setting to the letters being printed.
        session->execute(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET SEQUENCIAL_TRANSPORTADORA = 31, RETIRAR_CABECALHO_CARTA_FRETE = :R"
                                        " WHERE CODIGO_EMPRESA = 1"),
                         {{QStringLiteral("R"), c.semCabecalho ? 1 : 0}});
        session->commit();
        // The form is replaced for each case, so captions and Enabled flags set in the report by
        // the previous case cannot carry over.
        form->Free();
        preparaManager(1);
        seleciona({900});
        UiScript script;
        // Called with false, imprimeCartaFrete opens the preview instead of sending a job. The
        // script has to close it, since the call waits on the modal form.
        script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
            if (QLatin1String(c.ciot) != QLatin1String("") && c.semCabecalho)
                test::ManagerFixture::screenshot(f, QStringLiteral("carta_frete_preview.png"));
            f->Close();
        });
        form->imprimeCartaFrete(false);
        EXPECT_EQ(script.Pending(), 0);
        // Gives null when no band holds the name. The checks below use the result directly, so the
        // names they pass must exist in the report.
        auto acha = [&](const char* n) -> report::TQRPrintable* {
            for (const auto& b : form->ppCartaFrete->Bands())
                if (auto* p = b->Find(QString::fromLatin1(n)))
                    return p;
            return nullptr;
        };
        EXPECT_EQ(static_cast<report::TQRLabel*>(acha("pplblcontrato"))->Caption, QString::fromUtf8(c.titulo));
        // The title label follows the carrier's setting alone. In the last case it is therefore
        // off although the header parts are on.
        EXPECT_EQ(acha("pplblcontrato")->Enabled, !c.semCabecalho);
        for (const char* n : {"ppLogoEmpresa", "ppEmitente1", "ppCnpj2", "ppLblEndereco3", "ppLabel153"})
            EXPECT_EQ(acha(n)->Enabled, c.cabecalho) << n;
        // QStringList::value returns an empty string past the end, so a memo with too few lines
        // fails the comparison instead of stopping the program.
        const QStringList memo1 = static_cast<report::TQRMemo*>(acha("ppMemo1"))->Lines;
        if (QLatin1String(c.ciot) == QLatin1String(""))
            EXPECT_EQ(memo1.value(1), QStringLiteral("NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,"));
        else
            EXPECT_EQ(memo1.value(2), QStringLiteral("REGISTRO NO CIOT: 123456789012"));
    }
}

TEST_F(CartaFrete, NothingSelectedWarnsAndALetterOfAnUnauthorisedCteIsLeftOut)
{
    seleciona({});
    UiScript script;
    script.ExpectMessage(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"), mrOk);
    // With an empty selection the message is followed by EAbort, so the caller does not carry on.
    // The refused CT-e further down also gives a message, but there the print continues with the
    // rest.
    EXPECT_THROW(form->imprimeCartaFrete(true), EAbort);
    test::ProgramasImpressao programas;
    seleciona({902, 903});
    script.ExpectMessage(QStringLiteral("O CT-e 4569 Não esta com situação Autorizada! Por favor Verifique."), mrOk);
    form->imprimeCartaFrete(true);
    EXPECT_EQ(script.Pending(), 0);
    // The contingency CT-e passes unauthorised; the other one's letter is not printed.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID_CTE_CARTA_FRETE FROM KORVEL_FIS.CTE_CARTA_FRETE_EMISSAO")),
              (std::vector<std::vector<QString>>{{QStringLiteral("3")}}));
}

TEST_F(CartaFrete, TheCommitmentTermNeedsItsTemplateInTheCommercialParameters)
{
    form->vCodigoEmpresa = 1;
    UiScript script;
    script.ExpectMessage(QStringLiteral("É necessário parametrizar o documento referente ao Termo de Compromisso"), mrOk);
    // No template has been set for company 1 here, so the handler warns and then aborts instead of
    // printing.
    EXPECT_THROW(form->btnTermoCompromissoClick(nullptr), EAbort);
    EXPECT_EQ(script.Pending(), 0);
}

// The term is a document template printed without its dialog, for the romaneios of the
// selected invoices, one per line of its parameter, and shown as well.
TEST_F(CartaFrete, TheCommitmentTermPrintsItsTemplateForTheSelectedInvoicesRomaneios)
{
    // The angle brackets are escaped because the text is raw document XML. The field ROMANEIOS
    // takes the query column of the same name.
    modelo(90, QStringLiteral("D"), test::docx(QStringLiteral("<w:p><w:r><w:t>Termo dos romaneios &lt;&lt;ROMANEIOS&gt;&gt;</w:t></w:r></w:p>")),
           QStringLiteral("termo.docx"));
    // The parameter arrives with one romaneio per line. Replacing each CR LF turns 311 and 312 on
    // two lines into "311 e 312".
    consulta(901, 90, QStringLiteral("TERMO"), QStringLiteral("SELECT REPLACE(:SEQUENCIAL_ROMANEIO, CHR(13) || CHR(10), ' e ') ROMANEIOS FROM DUAL"));
    parametro(9001, 90, QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("Romaneios"), QStringLiteral("Lista de Valores"), QString(), 1);
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET ID_DOCUMENTO_TERMO_COMPROMISSO = 90 WHERE CODIGO_EMPRESA = 1"));
    // Invoices 7001 and 7003 share romaneio 311, and the text expected below names it once, so
    // repeated romaneios have to be dropped from the list.
    for (auto [seq, romaneio] : {std::pair{7001, 311}, {7002, 312}, {7003, 311}})
        session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO)"
                                        " VALUES (:S, 1, 1, :R)"),
                         {{QStringLiteral("S"), seq}, {QStringLiteral("R"), romaneio}});
    session->commit();
    test::ProgramasImpressao programas(true);
    QTemporaryDir pdf;
    QFile f(pdf.filePath(QStringLiteral("x.pdf")));
    f.open(QIODevice::WriteOnly);
    // A bare PDF header and end marker are enough, as the content is not checked. The file is
    // closed before its name is handed over, so the bytes are on disk by then.
    f.write("%PDF-1.4\n%%EOF\n");
    f.close();
    programas.pdfConvertido(f.fileName());
    form->vCodigoEmpresa = 1;
    UiScript script;
    QString mostrado;
    script.ExpectShell(QStringLiteral("open"));
    script.ExpectPrint(QStringLiteral("Matricial"), 1);
    script.ExpectMessage(QStringLiteral("Processo Concluído!"), mrOk);
    form->btnTermoCompromissoClick(nullptr);
    EXPECT_EQ(script.Pending(), 0);
    // One entry for each of the three scripted steps: opening the document, printing it and the
    // closing message. The check guards the index below, which takes the path of the opened
    // document.
    ASSERT_EQ(script.Shown().size(), 3);
    mostrado = script.Shown()[0].value;
    EXPECT_EQ(office::TDocumentoOffice(mostrado).Texto(), QStringLiteral("Termo dos romaneios 311 e 312"));
    EXPECT_EQ(programas.chamadasLp().size(), 1);
}

} // namespace edoc_carta_frete_test
