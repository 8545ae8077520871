// The EPEC contingency dialog: which documents it lists (EPEC, not authorised, of the companies the
// user may see, and those processed since it opened), its marks and counters, the manager's button
// that opens it only in the Normal mode, its transmit through the manager's resolve, and its resolve,
// which first regenerates every marked document from its originating document.
#include "edoc_fixture.h"

#include "edoc/U_eDoc_Textos.h"
#include "edoc/dialogs/U_eDocContingenciaEPEC.h"
#include "framework/core/U_Rotinas_BD.h"

using namespace korvel;
using namespace korvel::ui;
using korvel::edoc::TF_eDocContingenciaEPEC;

namespace edoc_epec_test {

// Drives the EPEC contingency dialog through its buttons and judges it by the listed rows, the
// captions, the database state and the requests the fake manager received. SetUp commits five
// documents, of which three qualify; abre() then prepares the manager and shows the dialog, so a
// test changes its rows before calling it. The helpers share the dialog pointer, which TearDown
// frees, and listadas() and contadores() need an open dialog. resolveCadaOrigem() instead opens
// and frees one dialog per case, since each case rewrites document 9101. Manager replies are
// queued before the click that consumes them.
class ContingenciaEPEC : public test::ManagerFixture {
protected:
    void SetUp() override
    {
        test::ManagerFixture::SetUp();
        // id, state, emission form, company, number
        const struct {
            int id;
            const char* situacao;
            int forma;
            int empresa;
            int numero;
        } notas[] = {{9101, "P", 4, 1, 3102}, {9102, "R", 4, 1, 3101}, {9103, "A", 4, 1, 3103},
                     {9104, "P", 4, 2, 3104}, {9105, "P", 1, 1, 3105}};
        // Against 9101, the other rows each break or vary one condition: 9102 has state R and a
        // lower number despite its higher id, 9103 is authorised, 9104 belongs to company 2 and
        // 9105 has emission form 1. Changing a row here shifts the expected lists and counters of
        // several tests below.
        for (const auto& n : notas)
            session->execute(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA,"
                                            " NUMERO_DOCUMENTO, SERIE, ESPECIE, ID_ENTIDADE_DEST, NOME_DEST, TIPO_DOCUMENTO, VALOR_TOTAL)"
                                            " VALUES (:ID, :S, :F, :E, :N, '1', 'NFe', 2, 'Embalagens Plásticas Minuano Ltda', 1, 100)"),
                             {{QStringLiteral("ID"), n.id}, {QStringLiteral("S"), QString::fromLatin1(n.situacao)},
                              {QStringLiteral("F"), n.forma}, {QStringLiteral("E"), n.empresa}, {QStringLiteral("N"), n.numero}});
        // Committed so that the rows outlive a rollback, such as the one in the failed
        // regeneration test.
        session->commit();
    }
    void TearDown() override
    {
        // Not every test sets the pointer: the one for the manager's button leaves it null, and
        // resolveCadaOrigem() clears it after freeing. The dialog was created on the fixture's
        // form, so it goes before the base fixture is torn down.
        if (dialogo)
            dialogo->Free();
        dialogo = nullptr;
        test::ManagerFixture::TearDown();
    }
    // The new dialog is kept in the shared pointer so that the helpers can read it and TearDown
    // can free it. Calling this twice in a test without freeing the first would lose that pointer.
    TF_eDocContingenciaEPEC* abre()
    {
        preparaManager();
        dialogo = CreateForm<TF_eDocContingenciaEPEC>(form, form);
        dialogo->Show();
        return dialogo;
    }
    // "id:mark" of each listed row, in list order.
    QStringList listadas()
    {
        // Walks the dialog's own query, so the result shows the marks as the grid holds them. The
        // walk loses the current row and ends on the first one; a test that wants to edit a row
        // has to Locate it afterwards.
        QStringList r;
        TQuery* q = dialogo->Q_Nota;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsString() + QLatin1Char(':') + q->FieldByName(QStringLiteral("SEL"))->AsString();
        q->First();
        return r;
    }
    // Joins the three captions with a bar so that one comparison covers them together, as in
    // "Documentos Enviados: 0 / 3|Autorizados: 0|Com Erro: 3".
    QString contadores() const
    {
        return dialogo->lblEnviados->Caption() + QLatin1Char('|') + dialogo->lblAutorizados->Caption() + QLatin1Char('|')
               + dialogo->lblErros->Caption();
    }
    // Gives the session's database user an entry for company 1 alone. Tests that skip this call
    // see company 2's document 9104 too. It has to run before the dialog lists its rows.
    void restringeEmpresa1()
    {
        run(QStringLiteral("INSERT INTO KORVEL.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES (USER, 1)"));
    }

    // One originating document and what its regeneration must yield. The origin code is written
    // both to the NF-e and to its pre-existing line, and the document key goes to SEQUENCIAL_NOTA.
    struct Caso {
        const char* origem;
        int documento;
        const char* tabela;  // where the document's total is
        const char* linhas;  // "code:quantity" of the lines regenerated
        int primeiraLinha;   // the key of the document's first line
    };
    // Each case: the EPEC document 9101 made the NF-e of the document, marked alone and resolved.
    void resolveCadaOrigem(std::initializer_list<Caso> casos)
    {
        preparaManager();
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.origem);
            // The key column follows the table: NOTA_SAIDA is searched by SEQUENCIAL_NOTA_SAIDA,
            // and any other table name by SEQUENCIAL_NOTA_ENTRADA.
            const QString chave = QLatin1String(c.tabela) == QLatin1String("NOTA_SAIDA") ? QStringLiteral("SEQUENCIAL_NOTA_SAIDA")
                                                                                           : QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");
            // Read before the resolve, as the expected total. The NF-e itself is set to a total of
            // 1 below, so a match afterwards shows that the value was taken from the document.
            const QString total = valor(QStringLiteral("SELECT TO_CHAR(VALOR_TOTAL) FROM KORVEL_MAT.%1 WHERE %2 = %3")
                                            .arg(QLatin1String(c.tabela), chave, QString::number(c.documento)));
            // An empty total means the demo document is missing. The assertion leaves only this
            // helper, skipping the remaining cases.
            ASSERT_FALSE(total.isEmpty());
            // Clears the lines the previous case produced, which also frees the line keys 1 and 2
            // for the inserts below.
            run(QStringLiteral("DELETE FROM KORVEL_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 9101"));
            // The previous case left 9101 in state D, which the dialog would not list, so it goes
            // back to P before pointing at the next origin.
            run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'P', VALOR_TOTAL = 1, SEQUENCIAL_NOTA = %1, ORIGEM = '%2'"
                               " WHERE ID_NOTA_FISCAL = 9101")
                    .arg(c.documento)
                    .arg(QLatin1String(c.origem)));
            // A line generated before from the document's first line is written over, in its place;
            // a line of no document line stays.
            run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, QUANTIDADE, ORIGEM_ITEM, SEQUENCIAL_ITEM_ORIGEM)"
                               " VALUES (1, 9101, 1, 999, '%1', %2)")
                    .arg(QLatin1String(c.origem))
                    .arg(c.primeiraLinha));
            // Number 0 with no product puts this line first in linhasNFe() as "-:7", the prefix
            // expected in each case.
            run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, QUANTIDADE) VALUES (2, 9101, 0, 7)"));
            dialogo = CreateForm<TF_eDocContingenciaEPEC>(form, form);
            dialogo->Show();
            // The dialog opens with its three rows marked, so they are cleared first and only 9101
            // is marked again.
            dialogo->b_DesmarcarTodos->Click();
            dialogo->Q_Nota->Locate(QStringLiteral("ID_NOTA_FISCAL"), Variant(9101.0));
            dialogo->Q_Nota->Edit();
            dialogo->Q_Nota->FieldByName(QStringLiteral("SEL"))->SetAsInteger(1);
            dialogo->Q_Nota->Post();
            dialogo->b_Resolver->Click();
            // For origin F the expected text is "-:7 9711:210,4 9712:60": the unrelated line
            // survived, and the quantity 999 gave way to 210,4 without leaving a second line for
            // the same origin.
            EXPECT_EQ(linhasNFe(9101), QStringLiteral("-:7 ") + QLatin1String(c.linhas));
            EXPECT_EQ(valor(QStringLiteral("SELECT TO_CHAR(VALOR_TOTAL) FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9101")), total);
            // The session's replication flag must be off once the resolve returns; the failure
            // test checks the same after an exception.
            EXPECT_FALSE(session->replicationEnabled());
            // Without an access key the manager resolves it back to typing.
            EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9101")), QStringLiteral("D"));
            // 9104 is listed but unmarked, so it must gain no lines.
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 9104")), QStringLiteral("0"));
            const QString progresso = dialogo->RichProgresso->toPlainText();
            EXPECT_TRUE(progresso.contains(QStringLiteral("NFe Resolvida!!"))) << progresso.toStdString();
            EXPECT_TRUE(progresso.endsWith(QStringLiteral("Processo Concluído"))) << progresso.toStdString();
            if (QLatin1String(c.origem) == QLatin1String("FE"))
                screenshot(dialogo, QStringLiteral("contingencia_epec_resolvida.png"));
            // Freed inside the loop so that the next case lists afresh, and cleared so that
            // TearDown does not free it a second time.
            dialogo->Free();
            dialogo = nullptr;
        }
    }

    // "code:quantity" of the NF-e's lines in their order.
    QString linhasNFe(int id)
    {
        QStringList r;
        for (const QString& l : valor(QStringLiteral("SELECT LISTAGG(LPAD(TO_CHAR(NUMERO_ITEM), 4, '0') || NVL(CODIGO_PRODUTO, '-') || ':'"
                                                     " || TO_CHAR(QUANTIDADE), ' ') WITHIN GROUP (ORDER BY NUMERO_ITEM)"
                                                     "  FROM KORVEL_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = %1")
                                          .arg(id))
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts))
            r << l;
        r.sort();  // by the line number each starts with
        for (QString& l : r)
            l = l.mid(4);
        return r.join(QLatin1Char(' '));
    }

    // Null while no dialog is open; TearDown relies on that.
    TF_eDocContingenciaEPEC* dialogo = nullptr;
};

// Numbers 3101, 3102 and 3104 give the order 9102, 9101, 9104. The authorised 9103 and 9105 with
// emission form 1 stay out. At opening the three rows count as errors, including 9102 in state R.
TEST_F(ContingenciaEPEC, ListsTheUnauthorisedEpecDocumentsOfEveryCompanyMarkedInNumberOrder)
{
    abre();
    EXPECT_EQ(dialogo->Caption(), QStringLiteral("Documentos em Contingência EPEC não Autorizados"));
    EXPECT_EQ(dialogo->B_Grava->Caption(), QStringLiteral("&Transmitir"));
    EXPECT_EQ(listadas(), (QStringList{QStringLiteral("9102:1"), QStringLiteral("9101:1"), QStringLiteral("9104:1")}));
    EXPECT_EQ(contadores(), QStringLiteral("Documentos Enviados: 0 / 3|Autorizados: 0|Com Erro: 3"));
    screenshot(dialogo, QStringLiteral("contingencia_epec.png"));
}

TEST_F(ContingenciaEPEC, OnlyTheCompaniesTheUserMaySeeAreListed)
{
    // Must precede abre(), which shows the list at once; 9104 of company 2 then drops out.
    restringeEmpresa1();
    abre();
    EXPECT_EQ(listadas(), (QStringList{QStringLiteral("9102:1"), QStringLiteral("9101:1")}));
}

TEST_F(ContingenciaEPEC, AProcessedDocumentStaysListedAndCountsAsAuthorised)
{
    abre();
    // Key list 2 holds the documents processed since the dialog opened. Adding 9103 by hand stands
    // for a finished transmission, and the search button then reruns the listing.
    U_Rotinas_BD::InsereClausulaIn(2, Variant(9103.0));
    dialogo->b_localiza->Click();
    // 9103 has number 3103, so it falls between 9101 and 9104, and it arrives unmarked. It raises
    // the total to 4 and the authorised count to 1, while the sent count stays 0.
    EXPECT_EQ(listadas(), (QStringList{QStringLiteral("9102:1"), QStringLiteral("9101:1"), QStringLiteral("9103:0"), QStringLiteral("9104:1")}));
    EXPECT_EQ(contadores(), QStringLiteral("Documentos Enviados: 0 / 4|Autorizados: 1|Com Erro: 3"));
    // A new dialog forgets what the previous one processed.
    dialogo->Free();
    // Stored in the same pointer so that TearDown frees the new dialog. 9103 is gone from its
    // list, leaving three rows.
    dialogo = CreateForm<TF_eDocContingenciaEPEC>(form, form);
    dialogo->Show();
    EXPECT_EQ(listadas().size(), 3);
}

TEST_F(ContingenciaEPEC, MarksAreClearedInvertedAndSetWithoutReachingTheDatabase)
{
    abre();
    dialogo->b_DesmarcarTodos->Click();
    EXPECT_EQ(listadas(), (QStringList{QStringLiteral("9102:0"), QStringLiteral("9101:0"), QStringLiteral("9104:0")}));
    dialogo->Q_Nota->Locate(QStringLiteral("ID_NOTA_FISCAL"), Variant(9101.0));
    dialogo->Q_Nota->Edit();
    dialogo->Q_Nota->FieldByName(QStringLiteral("SEL"))->SetAsInteger(1);
    dialogo->Q_Nota->Post();
    // From 0, 1, 0 the inversion gives 1, 0, 1, so a starting mix of marks tells it apart from
    // setting or clearing them.
    dialogo->b_InverterSelecao->Click();
    EXPECT_EQ(listadas(), (QStringList{QStringLiteral("9102:1"), QStringLiteral("9101:0"), QStringLiteral("9104:1")}));
    dialogo->b_SelecionarTodos->Click();
    EXPECT_EQ(listadas(), (QStringList{QStringLiteral("9102:1"), QStringLiteral("9101:1"), QStringLiteral("9104:1")}));
    // 9101, 9104 and 9105 were inserted in state P, and the count is still 3 after the marks were
    // posted to the query.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL BETWEEN 9101 AND 9105 AND SITUACAO = 'P'")),
              QStringLiteral("3"));
}

TEST_F(ContingenciaEPEC, TransmitResolvesTheMarkedDocumentsAtTheManagerAndKeepsThemListed)
{
    const QString chave = QStringLiteral("52260147382916000117550010000031024000310200");
    // The scripted consult lines carry this same key, which ties them to 9101. Without a key the
    // manager takes the document back to typing, as the resolve tests show.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET CHAVE_ACESSO = '%1' WHERE ID_NOTA_FISCAL = 9101").arg(chave));
    abre();
    // Only 9101 (in processing) is marked; 9102 and 9104 stay as they are.
    dialogo->b_DesmarcarTodos->Click();
    dialogo->Q_Nota->Locate(QStringLiteral("ID_NOTA_FISCAL"), Variant(9101.0));
    dialogo->Q_Nota->Edit();
    dialogo->Q_Nota->FieldByName(QStringLiteral("SEL"))->SetAsInteger(1);
    dialogo->Q_Nota->Post();
    // The first field, where the later reply has the protocol, is empty here: the manager knows
    // the document as received but not authorised, which leads to the resolve request.
    const QByteArray recebida = ("|" + chave + "|124|EPEC recebido|RECEBIDA|0||||3102|1|").toUtf8();
    // Replies are queued in the order of the requests: a consult, the resolve, a second consult
    // that now reports the authorisation, and the XML.
    manager.Reply(200, recebida, "text/plain");
    manager.Reply(200, "OK|Resolvido", "text/plain");
    manager.Reply(200, ("152260000031020|" + chave + "|100|Autorizado o uso da NF-e|Autorizada|0|||15/01/2026 11:00:00|3102|1|").toUtf8(),
                  "text/plain");
    manager.Reply(200, "<nfeProc versao=\"4.00\"/>", "text/plain");
    dialogo->B_Grava->Click();
    QStringList caminhos;
    for (const auto& r : manager.Requests())
        caminhos << r.path;
    EXPECT_EQ(caminhos, (QStringList{QStringLiteral("/ManagerAPIWeb/nfe/consulta"), QStringLiteral("/ManagerAPIWeb/nfe/resolve"),
                                     QStringLiteral("/ManagerAPIWeb/nfe/consulta"), QStringLiteral("/ManagerAPIWeb/nfe/xml")}));
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9101")), QStringLiteral("A"));
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9104")), QStringLiteral("P"))
        << "an unmarked document is not resolved";
    // The authorised document stays listed and counts; the progress is the manager's.
    EXPECT_EQ(listadas(), (QStringList{QStringLiteral("9102:1"), QStringLiteral("9101:0"), QStringLiteral("9104:1")}));
    EXPECT_EQ(contadores(), QStringLiteral("Documentos Enviados: 1 / 3|Autorizados: 1|Com Erro: 2"));
    const QString progresso = dialogo->RichProgresso->toPlainText();
    EXPECT_TRUE(progresso.contains(QStringLiteral("NFe: 3102 : Autorizado o uso da NF-e"))) << progresso.toStdString();
    EXPECT_TRUE(progresso.endsWith(QStringLiteral("Processo Concluído"))) << progresso.toStdString();
    EXPECT_TRUE(dialogo->B_Grava->Enabled());
    screenshot(dialogo, QStringLiteral("contingencia_epec_transmitida.png"));
}

TEST_F(ContingenciaEPEC, ResolveRegeneratesAnOutgoingDocumentFromItsOriginBeforeTheManagerResolvesIt)
{
    // A cattle return line of the demo's return of purchases (its material lines are not regenerated).
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO,"
                       " CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (97211, 9721, 9701, 'Novilhas', 'CB', 2, 3100, 6200)"));
    resolveCadaOrigem({{"F", 9731, "NOTA_SAIDA", "9711:210,4 9712:60", 97311},
                       {"A", 9741, "NOTA_SAIDA", "-:1 9711:12", 97411},
                       {"DE", 9721, "NOTA_SAIDA", "-:2", 97211}});
}

TEST_F(ContingenciaEPEC, ResolveRegeneratesAnIncomingDocumentFromItsOriginBeforeTheManagerResolvesIt)
{
    // The last three cases share entry 9751. FE regenerates its three lines, FEA the first two and
    // FEM only the third, hence the different first line key 97513. The expected total is the
    // whole entry's in each of them.
    resolveCadaOrigem({{"ES", 2, "NOTA_ENTRADA", "1002:20000 1003:1500", 2},
                       {"DS", 9711, "NOTA_ENTRADA", "9711:240,5 9712:60,2", 97111},
                       {"FE", 9751, "NOTA_ENTRADA", "9751:12 9752:3 97513:380", 97511},
                       {"FEA", 9751, "NOTA_ENTRADA", "9751:12 9752:3", 97511},
                       {"FEM", 9751, "NOTA_ENTRADA", "97513:380", 97513}});
}

TEST_F(ContingenciaEPEC, AFailedRegenerationStopsAtItsDocumentAndTheManagerIsNotCalled)
{
    // In list order 9102 comes first and regenerates; 9101 names an entry that does not exist.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SEQUENCIAL_NOTA = 2, ORIGEM = 'ES' WHERE ID_NOTA_FISCAL = 9102"));
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SEQUENCIAL_NOTA = 99999, ORIGEM = 'ES' WHERE ID_NOTA_FISCAL = 9101"));
    abre();
    try {
        // The exception is expected to pass out through Click; returning normally is reported as a
        // failure.
        dialogo->b_Resolver->Click();
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Documento de origem não encontrado: 99999"))) << e.what();
    }
    // What was regenerated before the failure stays in the key lists, and is committed.
    EXPECT_EQ(valor(QStringLiteral("SELECT LISTAGG(TO_CHAR(NUMERO), ',') WITHIN GROUP (ORDER BY CHAVE) FROM KORVEL.CLAUSULA_IN"
                                   " WHERE CHAVE IN (1, 2)")),
              QStringLiteral("9102,9102"));
    // Discards whatever was left uncommitted. The lines of 9102 still being there afterwards shows
    // that its regeneration was committed on its own.
    session->rollback();
    EXPECT_EQ(linhasNFe(9102), QStringLiteral("1002:20000 1003:1500"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL IN (9101, 9104)")), QStringLiteral("0"));
    EXPECT_FALSE(session->replicationEnabled());
    EXPECT_EQ(manager.RequestCount(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9102")), QStringLiteral("R"))
        << "the manager resolves nothing";
    EXPECT_TRUE(dialogo->B_Grava->Enabled()) << "the buttons come back after a failure";
    EXPECT_TRUE(dialogo->b_Resolver->Enabled());
    // The sending flag must be cleared on the exception path as well as the buttons.
    EXPECT_FALSE(dialogo->vEnviandoSefaz);
}

TEST_F(ContingenciaEPEC, TheManagersButtonOpensItOnlyInTheNormalMode)
{
    preparaManager();
    form->comboModo->SetItemIndex(form->comboModo->findText(QStringLiteral("EPEC")));
    {
        // Scoped to this block so that the refusal's script is gone before the next one, which
        // expects a modal form, takes over.
        UiScript script;
        script.ExpectMessage(QStringLiteral("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique"),
                             mrOk);
        form->btnContingencia->Click();
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown().first().icon, mtWarning);
    }
    form->comboModo->SetItemIndex(form->comboModo->findText(QStringLiteral("Normal")));
    bool aberto = false;
    UiScript script;
    // The callback runs while the dialog is modal. It counts the three qualifying rows and sets a
    // modal result, which ends the modal loop and lets the click below return.
    script.ExpectModal(QStringLiteral("F_eDocContingenciaEPEC"), [&](TForm* f) {
        aberto = true;
        EXPECT_EQ(static_cast<TF_eDocContingenciaEPEC*>(f)->Q_Nota->RecordCount(), 3);
        f->SetModalResult(mrCancel);
    });
    form->btnContingencia->Click();
    // Shows that the callback ran; otherwise its inner check would have been skipped unnoticed.
    EXPECT_TRUE(aberto);
}

} // namespace edoc_epec_test
