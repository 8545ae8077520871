// The supplier-register forms driven in process: the goods-and-services form's paging and its
// preview, the numbering of a first print from the company's series, the refusal of a company
// without sales parameters, the mark of a form chosen by the parameters and the item limits.
#include "module_fixture.h"
#include "pagina_impressa.h"
#include "test_support.h"

#include "database/database.h"
#include "module/U_Impressao_Nota_Entrada.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/dotmatrix/rdprint.h"
#include "module/U_Modulo.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QFile>
#include <QObject>

namespace {

using namespace korvel;
using namespace korvel::dotmatrix;
namespace impressao = U_Impressao_Nota_Entrada;

// Fixture for printing in process against the demo data. The forms print through `printer` into
// `recorder`, and tests read the result back as page text or as raw bytes, while the invoice row
// is checked through the same session.
class Fornecedor : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        // Set before the base SetUp so that the option is already in place when the base prepares
        // the database.
        freshOptions.demo = true;
        ModuleFixture::SetUp();
        Attach();
        session->commit();
        // Everything printed ends up in the recorder: page images in Documents, the bytes a
        // printer would receive in Streams.
        printer.SetSaida(recorder);
        // A Tag of 1 marks the component as having printed before. With 0, a form that asks for
        // its printer asks a second time on closing, and each script would have to expect one more
        // dialog.
        printer.Tag = 1;
    }

    QString valor(const QString& sql) { return session->selectValue(sql).AsString(); }
    // Reads one column of an invoice row as text. The column name goes into the SQL as it stands,
    // so callers pass literal names. Qt compares null and empty strings as equal, so a test
    // against QString() accepts a column that is still NULL.
    QString campo(int chave, const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %2")
                         .arg(QLatin1String(coluna)).arg(chave));
    }
    // Commits at once, so the change is not left pending on the session that the form about to
    // print also uses.
    void executa(const QString& sql)
    {
        session->execute(sql);
        session->commit();
    }
    // Replaces the invoice's items: goods of 100,00 each, then services of 10,00 each.
    void itens(int chave, int produtos, int servicos)
    {
        // Items go first because they refer to the materials deleted next. The materials above
        // 9400 are those of an earlier call; left in place, the inserts below would repeat their
        // codes.
        session->execute(QStringLiteral("DELETE FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
        session->execute(QStringLiteral("DELETE FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL > 9400"));
        for (int i = 0; i < produtos + servicos; ++i) {
            // Goods take the first positions. With 2 goods and 13 services, i = 0 and 1 are goods
            // 9401 and 9402, and i = 2 to 14 are services 9403 to 9415.
            const bool servico = i >= produtos;
            const int material = 9401 + i;
            // The position is padded to two digits so that no name is the start of another:
            // unpadded, a search for "Produto 1" would also find "Produto 10". This holds up to
            // 100 items.
            session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, TIPO_MATERIAL, ATIVO) "
                                            "VALUES (%1, '%2 %3', '%4', 1)")
                                 .arg(material)
                                 .arg(servico ? QStringLiteral("Servico") : QStringLiteral("Produto"))
                                 .arg(i, 2, 10, QLatin1Char('0'))
                                 .arg(servico ? QStringLiteral("S") : QStringLiteral("P")));
            // The quantity is 1, so the same %3 serves as unit price and total: 100 for goods, 10
            // for services.
            session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                                            "CODIGO_MATERIAL, QUANTIDADE_UND, UNIDADE_ENTRADA, VALOR_UNITARIO_ITEM, VALOR_TOTAL) "
                                            "VALUES (KORVEL_MAT.SQ_ITEM_ENTRADA.NEXTVAL, %1, %2, 1, 'UN', %3, %3)")
                                 .arg(chave).arg(material).arg(servico ? 10 : 100));
        }
        session->commit();
    }
    // Page and document indexes count from 0, unlike the lines and columns of em(); the page is
    // rendered to the document's own number of lines.
    QStringList pagina(int pag, int doc = 0) const
    {
        const TRDDocument& d = recorder->Documents.at(doc);
        return d.Pages.at(pag).Lines(d.Linhas);
    }
    // The text at a line (1-based) and column (1-based) of a page.
    QString em(int pag, int linha, int coluna, int tamanho, int doc = 0) const
    {
        // A line past the end of the page gives an empty string and a short line gives fewer
        // characters, so missing text shows up as a failed comparison. For example em(0, 36, 28,
        // 29) takes list entry 35 and 29 characters from offset 27.
        return pagina(pag, doc).value(linha - 1).mid(coluna - 1, tamanho);
    }
    // Prints with the preview confirmed. The script must exist before the form runs, since it
    // answers the modal window; nothing pending afterwards proves that the preview was really
    // shown.
    void celvoraImprimindo(double chave)
    {
        ui::UiScript script;
        script.ExpectModal(QStringLiteral("RDprintPreview"), [](ui::TForm* f) { f->SetModalResult(ui::mrOk); });
        impressao::ImprimeNotaEntradaCelvora(&owner, &printer, chave);
        EXPECT_EQ(script.Pending(), 0);
    }

    std::shared_ptr<TRDprintRecorder> recorder = std::make_shared<TRDprintRecorder>();
    // Declared before printer, which takes its address, and therefore destroyed after it.
    QObject owner;
    TRDprint printer{&owner};
};

TEST_F(Fornecedor, CelvoraSaiIgualAoGoldenComPreviaEProdutoRetidoAteOsServicos)
{
    celvoraImprimindo(9302);
    ASSERT_EQ(recorder->Streams.size(), 1);
    // The 12 is the pitch, in characters per inch, at which the byte stream is read back into
    // pages; other forms are read at 10 or 20.
    const test::ImpressaoLida lida = test::LeImpressao(recorder->Streams.at(0), 12);
    ASSERT_EQ(lida.paginas.size(), 2u);
    const QString arquivo = test::sourceDir() + QStringLiteral("/tests/printing/golden/celvora.txt");
    // With this variable set the run rewrites the golden file and then compares the output with
    // what it just wrote. The inner scope closes the file before it is opened again for reading.
    if (qEnvironmentVariableIsSet("KORVEL_GRAVA_GOLDEN")) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lida.Texto().toUtf8());
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList a = lida.Texto().split(QLatin1Char('\n')), b = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Runs to the longer of the two texts. value(i) is empty past the end, so an extra or missing
    // line fails at its own index unless that line is blank. The first difference ends the test.
    for (int i = 0; i < std::max(a.size(), b.size()); ++i)
        ASSERT_EQ(a.value(i).toStdString(), b.value(i).toStdString()) << "celvora, line " << i;
    EXPECT_EQ(campo(9302, "USO_INTERNO"), QStringLiteral("I"));
}

TEST_F(Fornecedor, CelvoraFechadaNaPreviaSemImprimirNaoMarcaANota)
{
    {
        ui::UiScript script;
        // Closing the preview with mrCancel stands for a user who looks at the form and does not
        // print it.
        script.ExpectModal(QStringLiteral("RDprintPreview"), [](ui::TForm* f) { f->SetModalResult(ui::mrCancel); });
        impressao::ImprimeNotaEntradaCelvora(&owner, &printer, 9302);
    }
    EXPECT_TRUE(recorder->Documents.empty());
    EXPECT_EQ(campo(9302, "USO_INTERNO"), QString());
    EXPECT_TRUE(printer.OpcoesPreview.Preview) << "the preview setting stays on the component";
}

TEST_F(Fornecedor, CelvoraPaginaProdutosEServicosImprimindoCadaItemUmaVez)
{
    struct Caso {
        int produtos, servicos, paginas;
        int linhaTransportar;  // goods carry-over line on page 1, 0 for none
    } casos[] = {
        {3, 2, 1, 0},
        {12, 0, 2, 36},
        {0, 14, 2, 0},
        // one goods item and more than twelve services, fewer than ten goods lines on the page
        {1, 15, 2, 0},
        {2, 13, 2, 27},
        // the tenth goods item waits for the services over two pages
        {10, 30, 3, 35},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.produtos << " goods, " << c.servicos << " services");
        itens(9302, c.produtos, c.servicos);
        // The recorder keeps adding documents, so without this the size check would fail and
        // document 0 would still be the previous case's print.
        recorder->Documents.clear();
        celvoraImprimindo(9302);
        ASSERT_EQ(recorder->Documents.size(), 1u);
        const TRDDocument& d = recorder->Documents.at(0);
        EXPECT_EQ(int(d.Pages.size()), c.paginas);
        QString tudo;
        for (size_t p = 0; p < d.Pages.size(); ++p)
            tudo += pagina(int(p)).join(QLatin1Char('\n')) + QLatin1Char('\n');
        // Looks for each name in the text of all pages joined: a count of 0 means an item was lost
        // at a page break, 2 that it was printed again on the next page.
        for (int i = 0; i < c.produtos + c.servicos; ++i) {
            const QString nome = QStringLiteral("%1 %2").arg(i < c.produtos ? QStringLiteral("Produto") : QStringLiteral("Servico"))
                                     .arg(i, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(tudo.count(nome), 1) << nome.toStdString();
        }
        if (c.linhaTransportar) {
            // The label takes 17 characters and four blanks follow, which makes 21. The amount
            // after them depends on the case and is checked only in the detailed one below.
            EXPECT_EQ(em(0, c.linhaTransportar, 28, 21), QStringLiteral("A TRANSPORTAR....    "));
        }
        // Continued pages: the masked totals and the plain number's last six digits.
        for (int p = 0; p + 1 < c.paginas; ++p) {
            // The loop stops one page short of the last, so a one-page case checks nothing here.
            EXPECT_EQ(em(p, 58, 8, 6), QStringLiteral("******"));
            EXPECT_EQ(em(p, 84, 87, 7).trimmed(), QStringLiteral("234567"));
        }
        // The last page carries the whole seven-digit number. It is compared untrimmed, so it must
        // fill columns 87 to 93 exactly.
        EXPECT_EQ(em(c.paginas - 1, 84, 87, 7), QStringLiteral("1234567"));
        EXPECT_EQ(campo(9302, "USO_INTERNO"), QStringLiteral("I"));
    }
    // The twelve-goods case in detail: page 2 brings the ten goods' sum forward.
    itens(9302, 12, 0);
    recorder->Documents.clear();
    celvoraImprimindo(9302);
    // Ten goods of 100,00 each make 1.000,00; the 21 characters of label and blanks plus 8 of
    // amount give the 29 compared.
    EXPECT_EQ(em(0, 36, 28, 29), QStringLiteral("A TRANSPORTAR....    1.000,00"));
    EXPECT_EQ(em(1, 26, 2, 28), QStringLiteral("DE TRANSPORTE ..... 1.000,00"));
    // Names count from 00, so the eleventh and twelfth goods are "Produto 10" and "Produto 11",
    // right below the amount brought forward.
    EXPECT_EQ(em(1, 27, 11, 10), QStringLiteral("Produto 10"));
    EXPECT_EQ(em(1, 28, 11, 10), QStringLiteral("Produto 11"));
    // The services text follows the last goods line even though this invoice has no service items.
    EXPECT_EQ(em(1, 29, 2, 20), QStringLiteral("Serviços prestados n"));
}

TEST_F(Fornecedor, BrestovaPrimeiraImpressaoGuardaONumeroImpressoEDuasNuncaRepetem)
{
    // A second never-printed invoice of company 4 in the parameters' series.
    executa(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, "
                           "CODIGO_FORNECEDOR, CODIGO_CLIENTE, DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, SITUACAO, "
                           "SEQUENCIAL_CATEGORIA_ENTRADA, ORIGEM, CODIGO_INDICE, ID_MODELO_DOCUMENTO_EFD) "
                           "SELECT 9399, 4, 17, '2', 'NF', CODIGO_FORNECEDOR, CODIGO_CLIENTE, DATA_EMISSAO, DATA_ENTRADA, 0, 0, 'A', "
                           "SEQUENCIAL_CATEGORIA_ENTRADA, 'M', 1, 3 FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9303"));
    // The order of the cases matters. The first print takes 881, the second invoice the next
    // number, 882, and printing 9303 again must repeat 881 instead of moving on to 883.
    struct Caso {
        int chave;
        const char* numero;
    } casos[] = {{9303, "000881"}, {9399, "000882"}, {9303, "000881"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        recorder->Documents.clear();
        impressao::ImprimeNotaEntradaBrestovaCP(&owner, &printer, c.chave);
        ASSERT_EQ(recorder->Documents.size(), 1u);
        EXPECT_EQ(em(0, 4, 144, 6), QString::fromLatin1(c.numero));
        EXPECT_EQ(em(0, 62, 144, 6), QString::fromLatin1(c.numero));
        // The form pads the number to six digits while the table holds a plain number, so both
        // sides are compared as integers: "000881" becomes 881.
        EXPECT_EQ(campo(c.chave, "NOTA_ENTRADA").toInt(), QString::fromLatin1(c.numero).toInt()) << "the number on the form is stored";
        EXPECT_EQ(campo(c.chave, "USO_INTERNO"), QStringLiteral("I"));
    }
}

TEST_F(Fornecedor, BrestovaSemParametrosOuAcimaDoLimiteRecusaSemNumerarNemMarcar)
{
    // Company 3 has no sales parameters.
    {
        ui::UiScript script;
        // The user is told the reason in a message first; EAbort then only ends the operation.
        script.ExpectMessage(QStringLiteral("A empresa 3 não possui parâmetros de vendas"), ui::mrOk);
        EXPECT_THROW(impressao::ImprimeNotaEntradaBrestovaCP(&owner, &printer, 9301), EAbort);
    }
    EXPECT_TRUE(recorder->Documents.empty());
    // The invoice keeps the number it had, so the refusal came before any new number was stored.
    EXPECT_EQ(campo(9301, "NOTA_ENTRADA"), QStringLiteral("5120"));
    EXPECT_EQ(campo(9301, "USO_INTERNO"), QString());

    // Fourteen items: the message, no number stored, and the lock is gone for the next print.
    for (int i = 0; i < 12; ++i)
        session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                                        "CODIGO_MATERIAL, QUANTIDADE_UND, UNIDADE_ENTRADA, VALOR_UNITARIO_ITEM, VALOR_TOTAL) "
                                        "VALUES (KORVEL_MAT.SQ_ITEM_ENTRADA.NEXTVAL, 9303, %1, 1, 'CAB', 10, 10)")
                             .arg(9201 + i));
    // Twelve items, materials 9201 to 9212, are now added to the invoice's own two.
    session->commit();
    {
        ui::UiScript script;
        script.ExpectMessage(QStringLiteral("A nota possui mais itens que o permitido!"), ui::mrOk);
        EXPECT_THROW(impressao::ImprimeNotaEntradaBrestovaCP(&owner, &printer, 9303), EAbort);
    }
    EXPECT_TRUE(recorder->Documents.empty());
    // Still the old number: the refused print did not leave the next one, 881, on the invoice.
    EXPECT_EQ(campo(9303, "NOTA_ENTRADA"), QStringLiteral("880"));
    EXPECT_EQ(campo(9303, "USO_INTERNO"), QString());
    // Takes away only the added items, by their material codes, which brings the invoice back to
    // two items.
    executa(QStringLiteral("DELETE FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9303 AND CODIGO_MATERIAL > 9200"));
    impressao::ImprimeNotaEntradaBrestovaCP(&owner, &printer, 9303);
    // One document in the recorder although nothing was cleared, because the refused print left
    // none behind.
    ASSERT_EQ(recorder->Documents.size(), 1u);
    // The refused attempt used up no number: the next one is still 881.
    EXPECT_EQ(em(0, 4, 144, 6), QStringLiteral("000881"));
}

TEST_F(Fornecedor, BrestovaSemControleDeNumeracaoNumeraPelasNotasNFDaEmpresa)
{
    // With the control switched off the parameters' series no longer supplies the number. It comes
    // from the company's own invoices, as the greatest NF number plus one.
    executa(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET CONTROLA_NUMERACAO_NOTA = 0 WHERE CODIGO_EMPRESA = 4"));
    impressao::ImprimeNotaEntradaBrestovaCP(&owner, &printer, 9303);
    ASSERT_EQ(recorder->Documents.size(), 1u);
    // Invoice 9102 of company 4 carries 1234, the greatest of its NF invoices.
    EXPECT_EQ(em(0, 4, 144, 6), QStringLiteral("001235"));
    // 1234 + 1 = 1235, printed with leading zeros and stored without them.
    EXPECT_EQ(campo(9303, "NOTA_ENTRADA"), QStringLiteral("1235"));
}

TEST_F(Fornecedor, TusquelMarcaPelosParametrosEPedeAImpressoraEmCadaImpressao)
{
    struct Caso {
        const char* tipo;  // IMPRIME_TIPO_NOTA, or nullptr without a parameters row
        bool marca;
    } casos[] = {{"0", false}, {"1", false}, {"2", true}, {"3", true}, {"4", false}, {"NULL", false}, {nullptr, false}};
    // Only 2 and 3 turn the mark on; a NULL setting and a missing row both leave it off. The case
    // without a row must stay last, because the UPDATE of any later case would find no row to
    // change.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo ? c.tipo : "no row");
        if (c.tipo)
            executa(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_TIPO_NOTA = %1 WHERE CODIGO_EMPRESA = 5").arg(QLatin1String(c.tipo)));
        else
            executa(QStringLiteral("DELETE FROM KORVEL_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 5"));
        recorder->Documents.clear();
        // A new script for each round, so that a dialog left unanswered in one case cannot be
        // taken for the next one's.
        ui::UiScript script;
        script.ExpectPrint(QStringLiteral("Matricial"), 1);
        impressao::ImprimeNotaEntradaTusquel(&owner, &printer, 9304);
        EXPECT_EQ(script.Pending(), 0) << "the printer dialog on every print";
        ASSERT_EQ(recorder->Documents.size(), 1u);
        EXPECT_EQ(em(0, 8, 119, 2).trimmed(), c.marca ? QStringLiteral("XX") : QString());
    }
    // The component's first print asks twice: on opening and once more on closing.
    printer.Tag = 0;
    ui::UiScript script;
    script.ExpectPrint(QStringLiteral("Matricial"), 1).ExpectPrint(QStringLiteral("Matricial"), 1);
    impressao::ImprimeNotaEntradaTusquel(&owner, &printer, 9304);
    EXPECT_EQ(script.Pending(), 0);
    // The print itself sets the Tag, which is why later prints with this component ask only once.
    EXPECT_EQ(printer.Tag, 1);
}

TEST_F(Fornecedor, AcimaDoLimiteDaAreaDeItensAvisaENaoImprime)
{
    using Rotina = void (*)(QObject*, TRDprint*, double);
    // Both invoices have three items of their own. Dunvale and Tusquel hold 13 lines: 3 + 10 fit,
    // and in Dunvale a short observation takes a fourteenth. Calvesto holds 20: 3 + 15 items plus
    // 266 / 133 = 2 pieces fit, while 300 characters need 3 pieces and make 21. Jurmelo is the
    // same with pieces of 80: 160 characters fit, 161 do not.
    struct Caso {
        const char* nome;
        Rotina rotina;
        int chave;
        int extras;          // items added to the invoice's own
        int observacao;      // length of the observation, 0 for none
        bool cabe;
    } casos[] = {
        {"Dunvale", impressao::ImprimeNotaEntradaDunvale, 9301, 10, 0, true},
        {"Dunvale", impressao::ImprimeNotaEntradaDunvale, 9301, 10, 20, false},
        {"Dunvale", impressao::ImprimeNotaEntradaDunvale, 9301, 11, 0, false},
        // Tusquel counts items only
        {"Tusquel", impressao::ImprimeNotaEntradaTusquel, 9304, 10, 20, true},
        {"Tusquel", impressao::ImprimeNotaEntradaTusquel, 9304, 11, 20, false},
        // Calvesto: twenty lines of items and observation pieces of 133
        {"Calvesto", impressao::ImprimeNotaEntradaCalvesto, 9304, 17, 0, true},
        {"Calvesto", impressao::ImprimeNotaEntradaCalvesto, 9304, 15, 266, true},
        {"Calvesto", impressao::ImprimeNotaEntradaCalvesto, 9304, 15, 300, false},
        // company 3 through Jurmelo: its own form, observation pieces of 80
        {"Jurmelo", impressao::ImprimeNotaEntradaJurmelo, 9301, 15, 160, true},
        {"Jurmelo", impressao::ImprimeNotaEntradaJurmelo, 9301, 15, 161, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.nome << " +" << c.extras << " observation " << c.observacao);
        // Removes the previous case's extras, since several cases share an invoice. The range of
        // codes spares the invoice's own items.
        executa(QStringLiteral("DELETE FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 AND CODIGO_MATERIAL > 9200 "
                               "AND CODIGO_MATERIAL < 9300").arg(c.chave));
        // Clearing the mark keeps an earlier case's "I" from passing for this one's. RPAD builds
        // an observation of exactly the length asked for: an x followed by y up to that many
        // characters.
        executa(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL, OBSERVACOES = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2")
                    .arg(c.observacao ? QStringLiteral("RPAD('x', %1, 'y')").arg(c.observacao) : QStringLiteral("NULL")).arg(c.chave));
        for (int i = 0; i < c.extras; ++i)
            session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                                            "CODIGO_MATERIAL, QUANTIDADE_UND, UNIDADE_ENTRADA, VALOR_UNITARIO_ITEM, VALOR_TOTAL) "
                                            "VALUES (KORVEL_MAT.SQ_ITEM_ENTRADA.NEXTVAL, %1, %2, 1, 'CAB', 10, 10)")
                                 .arg(c.chave).arg(9201 + i));
        session->commit();
        recorder->Documents.clear();
        ui::UiScript script;
        // Compares the text of the name; == between two char pointers would compare addresses.
        if (c.nome == QLatin1String("Tusquel"))
            script.ExpectPrint(QStringLiteral("Matricial"), 1);
        if (!c.cabe)
            script.ExpectMessage(QStringLiteral("A nota possui mais itens que o permitido!"), ui::mrOk);
        if (c.cabe) {
            c.rotina(&owner, &printer, c.chave);
            EXPECT_EQ(recorder->Documents.size(), 1u);
            EXPECT_EQ(campo(c.chave, "USO_INTERNO"), QStringLiteral("I"));
            if (c.chave == 9301 && c.rotina == impressao::ImprimeNotaEntradaJurmelo) {
                EXPECT_EQ(em(0, 7, 116, 2), QStringLiteral("XX")) << "company 3's own form";
                // The amount in words, which begins with "dezenove" (nineteen) on this form.
                EXPECT_EQ(em(0, 22, 58, 8), QStringLiteral("DEZENOVE"));
            }
        } else {
            EXPECT_THROW(c.rotina(&owner, &printer, c.chave), EAbort);
            EXPECT_TRUE(recorder->Documents.empty());
            // A refusal must also close the component, because the next case prints with the same
            // one.
            EXPECT_FALSE(printer.Aberto());
            EXPECT_EQ(campo(c.chave, "USO_INTERNO"), QString());
        }
    }
}

// The client-block forms read the caller's current invoice record.
class FornecedorCliente : public Fornecedor {
protected:
    // The record as the pre-print dialog leaves it: its client and carrier.
    void registro(int chave, const QString& cliente, const QString& transportadora)
    {
        // The forms receive only the owner, the printer and the key, so the record has to be an
        // open query under that owner with this object name.
        nota = std::make_unique<TQuery>(&owner);
        nota->setObjectName(QStringLiteral("Q_Nota_Entrada"));
        nota->SetDatabaseName(QStringLiteral("Data_Base"));
        // The client and carrier are SQL expressions, not values: a column name passes on the
        // invoice's own, while a literal such as 9103 makes the record differ from the invoice, as
        // when the user picks another client in the dialog.
        nota->SQL().Add(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, %1 CODIGO_CLIENTE, %2 SEQUENCIAL_TRANSPORTADORA "
                                       "FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %3")
                            .arg(cliente, transportadora).arg(chave));
        nota->Open();
    }
    // Runs any of the client-block forms with the preview answered by `resultado`; mrCancel gives
    // the case of a preview closed without printing.
    void imprimeComPrevia(void (*rotina)(QObject*, TRDprint*, double), double chave, int resultado = ui::mrOk)
    {
        ui::UiScript script;
        script.ExpectModal(QStringLiteral("RDprintPreview"), [resultado](ui::TForm* f) { f->SetModalResult(resultado); });
        rotina(&owner, &printer, chave);
        EXPECT_EQ(script.Pending(), 0);
    }
    // Needs exactly one recorded stream, so it is called after the first print of a test; later
    // prints are checked through em(). A failed ASSERT leaves only this helper, and the caller's
    // remaining checks still run.
    void comparaGolden(const char* nome, double colunasPorPolegada)
    {
        ASSERT_EQ(recorder->Streams.size(), 1);
        const test::ImpressaoLida lida = test::LeImpressao(recorder->Streams.at(0), colunasPorPolegada);
        const QString arquivo = test::sourceDir() + QStringLiteral("/tests/printing/golden/%1.txt").arg(QLatin1String(nome));
        if (qEnvironmentVariableIsSet("KORVEL_GRAVA_GOLDEN")) {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(lida.Texto().toUtf8());
        }
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList a = lida.Texto().split(QLatin1Char('\n')), b = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < std::max(a.size(), b.size()); ++i)
            ASSERT_EQ(a.value(i).toStdString(), b.value(i).toStdString()) << nome << ", line " << i;
    }
    std::unique_ptr<TQuery> nota;
};

TEST_F(FornecedorCliente, FerlupaSaiIgualAoGoldenComOClienteDoRegistro)
{
    // Both expressions are the invoice's own columns, so here the record and the invoice agree.
    registro(9301, QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    imprimeComPrevia(impressao::ImprimeNotaEntradaFerlupa, 9301);
    comparaGolden("ferlupa", 10);
    EXPECT_EQ(campo(9301, "USO_INTERNO"), QStringLiteral("I"));
}

TEST_F(FornecedorCliente, MorvaneSemTransportadoraUsaADoRegistroEOClienteEscolhido)
{
    // Invoice 9302 has no carrier of its own: the record's carrier 9101 and client 9103 print.
    registro(9302, QStringLiteral("9103"), QStringLiteral("9101"));
    imprimeComPrevia(impressao::ImprimeNotaEntradaMorvane, 9302);
    comparaGolden("morvane", 20);
    EXPECT_EQ(em(0, 67, 2, 33), QStringLiteral("Transportes Boiadeiro Goiano Ltda"));
    EXPECT_EQ(em(0, 15, 2, 14), QStringLiteral("Cooperativa Ag"));
    EXPECT_EQ(campo(9302, "USO_INTERNO"), QStringLiteral("I"));

    // The invoice's own carrier wins over the record's; a foreign client prints no registration.
    executa(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SEQUENCIAL_TRANSPORTADORA = 9102 WHERE SEQUENCIAL_NOTA_ENTRADA = 9302"));
    executa(QStringLiteral("UPDATE KORVEL_FIN.CLIENTE SET UF = 'EX' WHERE CODIGO_CLIENTE = 9103"));
    recorder->Documents.clear();
    imprimeComPrevia(impressao::ImprimeNotaEntradaMorvane, 9302);
    ASSERT_EQ(recorder->Documents.size(), 1u);
    // The record is not reopened and still says carrier 9101, so this text can only come from the
    // carrier just stored on the invoice.
    EXPECT_EQ(em(0, 67, 2, 7), QStringLiteral("PROPRIO"));
    EXPECT_EQ(em(0, 17, 130, 8).trimmed(), QString());
    EXPECT_EQ(em(0, 20, 103, 20).trimmed(), QString());
}

TEST_F(FornecedorCliente, PreviaFechadaSemImprimirNaoMarcaELimiteDeItensRecusa)
{
    // This one record serves the whole test, as each case prints the same invoice.
    registro(9301, QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    imprimeComPrevia(impressao::ImprimeNotaEntradaFerlupa, 9301, ui::mrCancel);
    EXPECT_TRUE(recorder->Documents.empty());
    EXPECT_EQ(campo(9301, "USO_INTERNO"), QString());

    // Counted with the invoice's three items, Ferlupa holds 11 (3 + 8) and refuses 12, and Morvane
    // holds 20 (3 + 17) and refuses 21.
    struct Caso {
        void (*rotina)(QObject*, TRDprint*, double);
        int extras;  // added to the invoice's three items
        bool cabe;
    } casos[] = {{impressao::ImprimeNotaEntradaFerlupa, 8, true},
                 {impressao::ImprimeNotaEntradaFerlupa, 9, false},
                 {impressao::ImprimeNotaEntradaMorvane, 17, true},
                 {impressao::ImprimeNotaEntradaMorvane, 18, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.extras);
        executa(QStringLiteral("DELETE FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9301 AND CODIGO_MATERIAL > 9200"));
        executa(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 9301"));
        for (int i = 0; i < c.extras; ++i)
            session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                                            "CODIGO_MATERIAL, QUANTIDADE_UND, UNIDADE_ENTRADA, VALOR_UNITARIO_ITEM, VALOR_TOTAL) "
                                            "VALUES (KORVEL_MAT.SQ_ITEM_ENTRADA.NEXTVAL, 9301, %1, 1, 'CAB', 10, 10)")
                                 .arg(9201 + i));
        session->commit();
        recorder->Documents.clear();
        if (c.cabe) {
            imprimeComPrevia(c.rotina, 9301);
            EXPECT_EQ(recorder->Documents.size(), 1u);
            EXPECT_EQ(campo(9301, "USO_INTERNO"), QStringLiteral("I"));
        } else {
            // Only the message is expected here: an invoice with too many items is refused before
            // the preview.
            ui::UiScript script;
            script.ExpectMessage(QStringLiteral("A nota possui mais itens que o permitido!"), ui::mrOk);
            EXPECT_THROW(c.rotina(&owner, &printer, 9301), EAbort);
            EXPECT_TRUE(recorder->Documents.empty());
            EXPECT_FALSE(printer.Aberto());
            EXPECT_EQ(campo(9301, "USO_INTERNO"), QString());
        }
    }
}

// The numbering on a database file, where other connections can hold the invoices table.
class FornecedorArquivo : public test::ModuleFixture {
protected:
    // Replaces the base SetUp instead of calling it, because the database must be a file that a
    // second session can open too.
    void SetUp() override
    {
        path = QDir(test::freshTempDir("printing_numeracao")).filePath("numeracao.db");
        auto opened = database::openDatabase(path, true);
        database = opened.database;
        handle = oracle::handleForSession(database->openSession());
        // The test's session is the one behind the handle, so both work in the same transaction.
        // The pending-change test depends on this.
        session = oracle::sessionFromHandle(handle);
        U_Modulo::InicializaModulo();
        WriteSessionRow(QStringLiteral("*BDE*SERVER NAME"), path, 1);
        WriteSessionRow(QStringLiteral("*BDE*USER NAME"), QStringLiteral("KORVEL"), 2);
        // The session rows are committed before Attach, so they are in place when the module is
        // attached and no later rollback can undo them.
        session->commit();
        Attach();
        printer.SetSaida(recorder);
        printer.Tag = 1;
    }
    // Reads number and mark through the session given; another session than the printing one sees
    // only what was committed. In Oracle a NULL joins as an empty string, so an unmarked invoice
    // reads "880/" and a marked one "881/I".
    QString numero(oracle::Session& s, int chave)
    {
        return s.selectValue(QStringLiteral("SELECT NOTA_ENTRADA || '/' || USO_INTERNO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :k"),
                             {{QStringLiteral("k"), chave}}).AsString();
    }
    QString path;
    std::shared_ptr<TRDprintRecorder> recorder = std::make_shared<TRDprintRecorder>();
    QObject owner;
    TRDprint printer{&owner};
};

TEST_F(FornecedorArquivo, BrestovaEsperaQuemNumeraENaoLevaAsMudancasPendentesDeOutroForm)
{
    // Another workstation numbering: the invoices table is locked, the print gives up without a number.
    database->setLockTimeoutMs(50);
    // A second session has its own transaction, so its lock keeps the printing session out; the
    // short timeout set above makes that wait end after 50 ms.
    auto outra = database->openSession();
    outra->execute(QStringLiteral("LOCK TABLE KORVEL_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE"));
    EXPECT_THROW(U_Impressao_Nota_Entrada::ImprimeNotaEntradaBrestovaCP(&owner, &printer, 9303), std::exception);
    EXPECT_TRUE(recorder->Documents.empty());
    EXPECT_FALSE(printer.Aberto());
    // Releases the table lock, without which the print further down would fail as well.
    outra->rollback();
    EXPECT_EQ(numero(*outra, 9303), QStringLiteral("880/"));

    // Another form's change pending on the shared connection: the number and the mark are
    // committed on their own, the pending change stays pending.
    session->execute(QStringLiteral("UPDATE KORVEL_MAT.MATERIAL SET NOME = 'Nome pendente' WHERE CODIGO_MATERIAL = 9101"));
    U_Impressao_Nota_Entrada::ImprimeNotaEntradaBrestovaCP(&owner, &printer, 9303);
    ASSERT_EQ(recorder->Documents.size(), 1u);
    // Read through the other session, so this shows that the number and the mark are already
    // committed.
    EXPECT_EQ(numero(*outra, 9303), QStringLiteral("881/I"));
    EXPECT_TRUE(session->inTransaction()) << "the other form's change was committed by the print";
    // Undoes only the material's new name. The number and the mark, read again below on this same
    // session, must survive.
    session->rollback();
    EXPECT_EQ(session->selectValue(QStringLiteral("SELECT NOME FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = 9101")).AsString(),
              QStringLiteral("Boi magro para recria"));
    EXPECT_EQ(numero(*session, 9303), QStringLiteral("881/I"));
}

} // namespace
