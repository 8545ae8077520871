// The forms the company numbers itself, driven in process with the invoice list's record as
// their owner: the first print takes the next number of the company's series, a reprint keeps
// it, the series is held by one numbering at a time, and long invoices carry their total.
#include "module_fixture.h"
#include "pagina_impressa.h"
#include "test_support.h"

#include "database/database.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "ui_test_support.h"
#include "module/U_Impressao_Nota_Entrada.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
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
#include <QVariant>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace korvel;
using namespace korvel::dotmatrix;
namespace imp = U_Impressao_Nota_Entrada;
using Rotina = void (*)(QObject*, TRDprint*, double);

// The numbered forms read more than a key: they look in their owner for the invoice list's record
// and take client, carrier and property from there. registro() builds such a record under a plain
// QObject; after the print the helpers read number, mark, series and ledger from the database, and
// the pages from the recorder.
class NotaNumerada : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        freshOptions.demo = true;
        ModuleFixture::SetUp();
        Attach();
        session->commit();
        printer.SetSaida(recorder);
        printer.Tag = 1;
    }

    // The list's record of the invoice, as the pre-print dialog leaves it: its client, its
    // carrier and the property chosen for the print.
    void registro(int chave, double propriedade = 0, const QString& cliente = QStringLiteral("CODIGO_CLIENTE"),
                  const QString& transportadora = QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))
    {
        // The old record goes first. make_unique would otherwise build the new one while the old
        // still exists, and the owner would briefly have two children of the same name.
        nota.reset();
        nota = std::make_unique<TQuery>(&owner);
        // The print finds the record by this name under its owner. Without it the routine refuses,
        // as the test on missing records shows.
        nota->setObjectName(QStringLiteral("Q_Nota_Entrada"));
        nota->SetDatabaseName(QStringLiteral("Data_Base"));
        // With cached updates a change to the record stays in the data set until it is applied or
        // dropped, so the tests can ask UpdatesPending() whether a print left something behind.
        nota->SetCachedUpdates(true);
        // %1 and %2 take SQL expressions, not values. The defaults name the invoice's own columns,
        // while "9101" or "NULL" puts a constant in their place; the aliases keep the field names
        // the print asks for.
        nota->SQL().Add(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, %1 CODIGO_CLIENTE, %2 SEQUENCIAL_TRANSPORTADORA "
                                       "FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %3")
                            .arg(cliente, transportadora).arg(chave));
        nota->Open();
        // The chosen property travels as a dynamic property of the owner, not as a field of the
        // record; 0 means that none was chosen.
        owner.setProperty("id_propriedade", propriedade);
    }
    QString valor(const QString& sql) { return session->selectValue(sql).AsString(); }
    // Number and mark in one string: "1235/I" after a print, "-/" for an invoice with neither,
    // because a null mark adds nothing to the concatenation.
    QString numeroEMarca(int chave)
    {
        return valor(QStringLiteral("SELECT NVL(TO_CHAR(NOTA_ENTRADA), '-') || '/' || USO_INTERNO FROM KORVEL_MAT.NOTA_ENTRADA "
                                    "WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
    }
    // A company without a series row gives a null maximum, which is read as an empty string.
    QString serie(int empresa)
    {
        return valor(QStringLiteral("SELECT MAX(SEQUENCIA_NOTA) FROM KORVEL_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = %1").arg(empresa));
    }
    // The DOCUMENTO of the invoice's ledger rows, joined, and of the row of no invoice.
    QString documentos(int chave)
    {
        // Equal values collapse, so a single number in the result means that no ledger row was
        // left out: rows of 1235, 1235 and 1235 give "1235", but one row without a number adds a
        // "-" to the list.
        QStringList r;
        for (const auto& row : Rows(QStringLiteral("SELECT NVL(TO_CHAR(C.DOCUMENTO), '-') FROM KORVEL_MAT.CONTA_CORRENTE_ESTOQUE C, KORVEL_MAT.ITEM_ENTRADA I "
                                                   "WHERE C.SEQUENCIAL_MATERIAL = I.SEQUENCIAL_MATERIAL AND I.SEQUENCIAL_NOTA_ENTRADA = %1 "
                                                   "ORDER BY C.SEQUENCIAL_MATERIAL").arg(chave)))
            r << row.at(0);
        r.removeDuplicates();
        return r.join(QLatin1Char(','));
    }
    // Commits at once. A change left open would make the next print find a transaction in progress
    // and number inside it instead of in its own.
    void executa(const QString& sql)
    {
        session->execute(sql);
        session->commit();
    }
    // Replaces the invoice's items by n items of the given value each.
    void itens(int chave, int n, double valorItem = 100)
    {
        // Old items are deleted first, so n is the final count, and n = 0 leaves an invoice with
        // no items at all. The commit at the end covers the delete and the inserts together.
        session->execute(QStringLiteral("DELETE FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
        for (int i = 0; i < n; ++i)
            session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                                            "CODIGO_MATERIAL, QUANTIDADE_UND, UNIDADE_ENTRADA, VALOR_UNITARIO_ITEM, VALOR_TOTAL, ICMS) "
                                            "VALUES (KORVEL_MAT.SQ_ITEM_ENTRADA.NEXTVAL, %1, %2, 1, 'CAB', %3, %3, 12)")
                                 .arg(chave).arg(9201 + i % 40).arg(valorItem));
        session->commit();
    }
    QStringList pagina(int pag, int doc = 0) const
    {
        const TRDDocument& d = recorder->Documents.at(doc);
        return d.Pages.at(pag).Lines(d.Linhas);
    }
    int paginas(int doc = 0) const { return int(recorder->Documents.at(doc).Pages.size()); }
    // Line and column count from 1 as on the form, page and document from 0: em(0, 3, 130, 8)
    // reads index 2 of the first page from index 129 on. A missing line or a short one gives an
    // empty or shorter text, not a failure.
    QString em(int pag, int linha, int coluna, int tamanho, int doc = 0) const
    {
        return pagina(pag, doc).value(linha - 1).mid(coluna - 1, tamanho);
    }
    // Lines (1-based) of a page whose text at the column starts with the given text.
    QList<int> linhasCom(int pag, int coluna, const QString& inicio, int doc = 0) const
    {
        // Lines shorter than the column give an empty text and do not match, so they need no check
        // of their own.
        QList<int> r;
        const QStringList linhas = pagina(pag, doc);
        for (int i = 0; i < linhas.size(); ++i)
            if (linhas[i].mid(coluna - 1).startsWith(inicio))
                r << i + 1;
        return r;
    }
    // The pages of the last document as placed on the form, compared with the golden ones.
    void comparaGoldenNumerada(const char* nome)
    {
        // back() below needs at least one document. An ASSERT leaves only this helper; the calling
        // test goes on with its other checks.
        ASSERT_FALSE(recorder->Documents.empty());
        test::ImpressaoLida lida;
        const TRDDocument& d = recorder->Documents.back();
        for (const TRDPage& pagina : d.Pages) {
            QStringList linhas = pagina.Lines(d.Linhas);
            // Trailing blanks are cut, so the golden files are independent of how far a line was
            // padded.
            for (QString& l : linhas)
                while (l.endsWith(QLatin1Char(' ')))
                    l.chop(1);
            lida.paginas.push_back(linhas);
        }
        const QString arquivo = test::sourceDir() + QStringLiteral("/tests/printing/golden/%1.txt").arg(QLatin1String(nome));
        // With this variable set the golden file is rewritten from the current output and then
        // compared with itself, so such a run passes by construction. The file is closed at the
        // end of the block, before it is opened again for reading.
        if (qEnvironmentVariableIsSet("KORVEL_GRAVA_GOLDEN")) {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(lida.Texto().toUtf8());
        }
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        const QStringList a = lida.Texto().split(QLatin1Char('\n')), b = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // value() gives an empty text past the end of the shorter side, so missing lines show up
        // as differences while extra empty lines at the end do not. The line in the message counts
        // from 0.
        for (int i = 0; i < std::max(a.size(), b.size()); ++i)
            ASSERT_EQ(a.value(i).toStdString(), b.value(i).toStdString()) << nome << ", line " << i;
    }
    // Pelbrano opens the printer dialog on each print, so its calls go through here. With confirma
    // false the dialog is cancelled, and the routine must abort.
    void pelbrano(double chave, bool confirma = true)
    {
        ui::UiScript script;
        script.ExpectPrint(confirma ? std::optional<QString>(QStringLiteral("Matricial")) : std::nullopt, 1);
        if (confirma)
            imp::ImprimeNotaEntradaPelbrano(&owner, &printer, chave);
        else
            EXPECT_THROW(imp::ImprimeNotaEntradaPelbrano(&owner, &printer, chave), EAbort);
        // Confirms that the dialog was really shown, in the cancelled case too.
        EXPECT_EQ(script.Pending(), 0);
    }

    std::shared_ptr<TRDprintRecorder> recorder = std::make_shared<TRDprintRecorder>();
    QObject owner;
    TRDprint printer{&owner};
    // Declared last and so destroyed first: the query leaves its parent before the owner is
    // destroyed, and the owner never tries to delete an object that the pointer holds.
    std::unique_ptr<TQuery> nota;
};

TEST_F(NotaNumerada, PrimeiraImpressaoNumeraPelaSerieDaEmpresaEAReimpressaoGuardaONumero)
{
    // Three starting points: a plain first print (1234 becomes 1235), an invoice already marked
    // whose number and series must not move, and a series at 999999 where the next number is
    // skipped.
    struct Caso {
        const char* golden;
        Rotina rotina;
        int chave, empresa;
        const char* numero;      // after the first print
        const char* serie;       // the company's series after it
        int paginas;
        bool pelbrano;
    } casos[] = {
        // three items, an entry time, an item without ICMS rate
        {"trovila_novo", imp::ImprimeNotaEntradaTrovilaNovo, 9401, 2, "1235/I", "1235", 1, false},
        // printed already: its stored number, last six digits, over two forms
        {"trovila", imp::ImprimeNotaEntradaTrovila, 9402, 3, "1234567/I", "4780", 2, false},
        // company 5's series stands at 999999: 1000000 is skipped
        {"pelbrano", imp::ImprimeNotaEntradaPelbrano, 9403, 5, "1000001/I", "1000001", 2, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.golden);
        recorder->Documents.clear();
        recorder->Streams.clear();
        // Invoice 9403 has no carrier of its own: the record's carrier prints.
        registro(c.chave, 0, QStringLiteral("CODIGO_CLIENTE"), c.pelbrano ? QStringLiteral("9101") : QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
        // Kept for 9402, the reprint, whose ledger rows must read the same afterwards.
        const QString documentosAntes = documentos(c.chave);
        if (c.pelbrano)
            pelbrano(c.chave);
        else
            c.rotina(&owner, &printer, c.chave);
        ASSERT_EQ(recorder->Documents.size(), 1u);
        EXPECT_EQ(paginas(), c.paginas);
        comparaGoldenNumerada(c.golden);
        if (c.pelbrano) {
            // Its first item: 2.5 head without an ICMS rate.
            EXPECT_EQ(em(0, 22, 55, 6), QStringLiteral(" 002,5"));
            // A missing ICMS rate is printed as 0% on this form; the new Trovila edition leaves
            // the digits blank instead.
            EXPECT_EQ(em(0, 22, 91, 6), QStringLiteral("    0%"));
        }
        EXPECT_EQ(numeroEMarca(c.chave), QString::fromLatin1(c.numero));
        EXPECT_EQ(serie(c.empresa), QString::fromLatin1(c.serie));
        // Takes the part before the slash: "1235/I" gives "1235", which the ledger rows and the
        // record must show as well.
        const QString numero = QString::fromLatin1(c.numero).section(QLatin1Char('/'), 0, 0);
        if (c.chave == 9402) {
            EXPECT_EQ(documentos(c.chave), documentosAntes) << "a reprint writes nothing";
        } else {
            EXPECT_EQ(documentos(c.chave), numero) << "every ledger row of the invoice's items";
            EXPECT_EQ(nota->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString(), numero) << "the record shows the number";
            // The record already shows the number and has nothing left to apply, so a later save
            // of the list will not write it a second time.
            EXPECT_EQ(nota->UpdatesPending(), false);
        }
        // This ledger row belongs to no invoice item. It must stay without a number, which catches
        // an update that reaches beyond the items of the printed invoice.
        EXPECT_EQ(valor(QStringLiteral("SELECT NVL(TO_CHAR(DOCUMENTO), '-') FROM KORVEL_MAT.CONTA_CORRENTE_ESTOQUE WHERE SEQUENCIAL_MATERIAL = 940999")),
                  QStringLiteral("-"));
        EXPECT_FALSE(session->inTransaction());

        // Printed again: the same pages, nothing written.
        const QByteArray primeira = recorder->Streams.last();
        recorder->Documents.clear();
        if (c.pelbrano)
            pelbrano(c.chave);
        else
            c.rotina(&owner, &printer, c.chave);
        ASSERT_EQ(recorder->Documents.size(), 1u);
        EXPECT_EQ(recorder->Streams.last(), primeira);
        EXPECT_EQ(numeroEMarca(c.chave), QString::fromLatin1(c.numero));
        EXPECT_EQ(serie(c.empresa), QString::fromLatin1(c.serie));
    }
}

TEST_F(NotaNumerada, NaListaDeNotasORegistroMostraONumeroSemNadaPendente)
{
    // Company 2 is the company of invoice 9401; it is set before the list is created, so that the
    // list can show that invoice.
    session->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(2); END;"));
    session->commit();
    auto* lista = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    test::showActive(lista);
    // The print works on the owner's current record, so the list has to stand on the invoice
    // before the call.
    ASSERT_TRUE(lista->Q_Nota_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(9401))));
    lista->setProperty("id_propriedade", 9201.0);
    // The form itself is the owner here, in place of the plain object used elsewhere, so the
    // record and the property are found in the real list.
    imp::ImprimeNotaEntradaTrovila(lista, &printer, 9401);
    ASSERT_EQ(recorder->Documents.size(), 1u);
    EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString(), QStringLiteral("1235"));
    EXPECT_FALSE(lista->Q_Nota_Entrada->UpdatesPending());
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(numeroEMarca(9401), QStringLiteral("1235/I"));
    // The chosen property is stored with the invoice by the same print, next to the number and the
    // mark.
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_PROPRIEDADE_RURAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9401")), QStringLiteral("9201"));
    EXPECT_EQ(em(0, 13, 24, 15), QStringLiteral("Sítio Rio Claro"));
    lista->Free();
}

TEST_F(NotaNumerada, ONumeroSaltaOsSeisZerosEEmpresaSemSerieERecusada)
{
    // The form shows the last six digits. 999999 would be followed by 1000000, printed as 000000,
    // so the number goes on to 1000001 and prints 000001. 100000 is kept, as its six digits are
    // not all zero, and 1234567 prints as 234567.
    struct Caso {
        const char* serie;   // the company's highest number, nullptr for no series row
        const char* numero;  // stored on the invoice, or the refusal
        const char* impresso;
    } casos[] = {{"1234", "1235", "1235"},
                 {"99999", "100000", "100000"},
                 {"999999", "1000001", "000001"},
                 {"1999999", "2000001", "000001"},
                 {"1234566", "1234567", "234567"},
                 {nullptr, nullptr, nullptr}};
    for (Rotina rotina : {imp::ImprimeNotaEntradaTrovila, imp::ImprimeNotaEntradaTrovilaNovo}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.serie ? c.serie : "no series");
            // Clears mark, number, series and ledger, so each case is a first print again. The
            // record is opened only after this, because it would otherwise still show the number
            // of the case before.
            executa(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL, NOTA_ENTRADA = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 9401"));
            executa(QStringLiteral("DELETE FROM KORVEL_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = 2"));
            executa(QStringLiteral("UPDATE KORVEL_MAT.CONTA_CORRENTE_ESTOQUE SET DOCUMENTO = NULL"));
            // Without a series value the company is left with no row at all, which is the refused
            // case.
            if (c.serie)
                executa(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA_SEQUENCIA (CODIGO_EMPRESA, SEQUENCIA_NOTA) VALUES (2, %1)").arg(QLatin1String(c.serie)));
            registro(9401);
            recorder->Documents.clear();
            if (c.numero) {
                rotina(&owner, &printer, 9401);
                ASSERT_EQ(recorder->Documents.size(), 1u);
                EXPECT_EQ(numeroEMarca(9401), QString::fromLatin1(c.numero) + QStringLiteral("/I"));
                EXPECT_EQ(serie(2), QString::fromLatin1(c.numero));
                EXPECT_EQ(em(0, 3, 130, 8).trimmed(), QString::fromLatin1(c.impresso));
                EXPECT_EQ(em(0, 64, 124, 8).trimmed(), QString::fromLatin1(c.impresso));
            } else {
                ui::UiScript script;
                script.ExpectMessage(QStringLiteral("A empresa 2 não possui sequência de notas fiscais cadastrada"), ui::mrOk);
                EXPECT_THROW(rotina(&owner, &printer, 9401), EAbort);
                EXPECT_TRUE(recorder->Documents.empty());
                EXPECT_FALSE(printer.Aberto());
                // A refusal leaves no half-done numbering: the invoice has neither number nor
                // mark, its ledger rows are untouched, and the transaction is closed.
                EXPECT_EQ(numeroEMarca(9401), QStringLiteral("-/"));
                EXPECT_EQ(documentos(9401), QStringLiteral("-"));
                EXPECT_TRUE(nota->FieldByName(QStringLiteral("NOTA_ENTRADA"))->IsNull()) << "the record's change is dropped";
                EXPECT_FALSE(session->inTransaction());
            }
        }
    }
}

TEST_F(NotaNumerada, APropriedadeEscolhidaSubstituiOEnderecoDoClienteEFicaNaNota)
{
    // An unknown property, 424242, falls back to the client's whole address. A known one replaces
    // it, even with blanks: 9202 has no district or city and prints none, yet its missing CNPJ is
    // filled with the client's document.
    struct Caso {
        double propriedade;
        const char* endereco;
        const char* bairro;     // line 13, column 81
        const char* cidadeUf;   // line 15: city at 24, state at 92
        const char* documento;  // line 11, column 101
        const char* inscricao;  // line 15, column 102
        const char* gravada;    // ID_PROPRIEDADE_RURAL of the invoice after the first print
    } casos[] = {
        {0, "Rua Goiás 1250", "Centro", "Rio Verde|GO", "36821497000156", "104662918", ""},
        // no such property: the client's
        {424242, "Rua Goiás 1250", "Centro", "Rio Verde|GO", "36821497000156", "104662918", ""},
        {9201, "Sítio Rio Claro, Estrada Municipal MIN-020", "Zona Rural", "Mineiros|GO", "07412953000297", "109551842-PR", "9201"},
        // no district, city, state or CNPJ: empty places and the client's document
        {9202, "Fazenda Santa Luzia, GO-244 Km 8", "", "|", "36821497000156", "109384756", "9202"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.propriedade);
        // The property is stored on the first print, so the mark is cleared along with the
        // property left by the case before.
        executa(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL, ID_PROPRIEDADE_RURAL = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 9401"));
        registro(9401, c.propriedade);
        recorder->Documents.clear();
        imp::ImprimeNotaEntradaTrovila(&owner, &printer, 9401);
        ASSERT_EQ(recorder->Documents.size(), 1u);
        EXPECT_EQ(em(0, 13, 24, 50).trimmed(), QString::fromUtf8(c.endereco));
        EXPECT_EQ(em(0, 13, 81, 25).trimmed(), QString::fromUtf8(c.bairro));
        // City and state are joined with a bar, so a lone "|" means that both places are blank.
        EXPECT_EQ(em(0, 15, 24, 40).trimmed() + QLatin1Char('|') + em(0, 15, 92, 8).trimmed(), QString::fromUtf8(c.cidadeUf));
        EXPECT_EQ(em(0, 11, 101, 20).trimmed(), QString::fromLatin1(c.documento));
        EXPECT_EQ(em(0, 15, 102, 20).trimmed(), QString::fromLatin1(c.inscricao));
        EXPECT_EQ(valor(QStringLiteral("SELECT ID_PROPRIEDADE_RURAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9401")),
                  QString::fromLatin1(c.gravada));
    }
    // A foreign client without a property: no registration, postal code or state.
    executa(QStringLiteral("UPDATE KORVEL_FIN.CLIENTE SET UF = 'EX' WHERE CODIGO_CLIENTE = 9101"));
    registro(9401);
    recorder->Documents.clear();
    imp::ImprimeNotaEntradaTrovila(&owner, &printer, 9401);
    ASSERT_EQ(recorder->Documents.size(), 1u);
    EXPECT_EQ(em(0, 13, 109, 10).trimmed(), QString());
    // Thirty characters from column 92 cover both the state and the registration that starts at
    // column 102.
    EXPECT_EQ(em(0, 15, 92, 30).trimmed(), QString());
}

TEST_F(NotaNumerada, NovaEdicaoMostraQuantidadeEAliquotaDoIpiInteiras)
{
    registro(9401);
    imp::ImprimeNotaEntradaTrovilaNovo(&owner, &printer, 9401);
    ASSERT_EQ(recorder->Documents.size(), 1u);
    // The items by material name: Bezerro (2.5, no rates), Boi (12, 12% and 5%), Saco (40, 7% and 10%).
    EXPECT_EQ(em(0, 19, 89, 17), QStringLiteral("  2,500  1.780,50"));
    // Seven places for the quantity with three decimals, then ten for the unit value. The next
    // check fits these figures: 12 x 2.350,00 is 28.200,00, and 5% of it is the 1.410,00 at the
    // end.
    EXPECT_EQ(em(0, 20, 89, 17), QStringLiteral(" 12,000  2.350,00"));
    EXPECT_EQ(em(0, 20, 123, 15), QStringLiteral("12% 5% 1.410,00"));
    EXPECT_EQ(em(0, 21, 123, 15), QStringLiteral(" 7%10%    15,00"));
    // Without rates the digits stay blank, but the percent signs are still printed.
    EXPECT_EQ(em(0, 19, 123, 6), QStringLiteral("  %  %"));
}

TEST_F(NotaNumerada, ConfiguracaoCanceladaNaoNumeraNemImprime)
{
    registro(9403, 0, QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("9101"));
    // The dialog is cancelled before a number is taken: the series stays at 999999 and the invoice
    // has neither number nor mark.
    pelbrano(9403, false);
    EXPECT_TRUE(recorder->Documents.empty());
    EXPECT_FALSE(printer.Aberto());
    EXPECT_EQ(numeroEMarca(9403), QStringLiteral("-/"));
    EXPECT_EQ(serie(5), QStringLiteral("999999"));
    // Asked again on the next print, whatever the component's flag says.
    pelbrano(9403);
    EXPECT_EQ(recorder->Documents.size(), 1u);
    // The cancelled attempt used up no number: the invoice gets the one it would have had the
    // first time.
    EXPECT_EQ(numeroEMarca(9403), QStringLiteral("1000001/I"));
}

TEST_F(NotaNumerada, SemORegistroDaListaOuSemClienteRecusaSemImprimir)
{
    // A nullptr client means no record at all, while "NULL" is a record whose client is null. In
    // the last case the client is accepted and the carrier fails: invoice 9403 has none of its
    // own, and the missing value is reported as 0.
    struct Caso {
        Rotina rotina;
        const char* cliente;
        const char* mensagem;
    } casos[] = {
        {imp::ImprimeNotaEntradaTrovila, nullptr, "precisa da nota de entrada aberta no formulário que a chamou"},
        {imp::ImprimeNotaEntradaPelbrano, nullptr, "precisa da nota de entrada aberta no formulário que a chamou"},
        {imp::ImprimeNotaEntradaTrovilaNovo, "424242", "o cliente 424242 não está cadastrado"},
        {imp::ImprimeNotaEntradaTrovila, "NULL", "o cliente não foi informado"},
        {imp::ImprimeNotaEntradaPelbrano, "9102", "a transportadora 0 não está cadastrada"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // Drops the record of the case before, so the nullptr cases really find nothing under the
        // owner.
        nota.reset();
        if (c.cliente)
            registro(9403, 0, QString::fromLatin1(c.cliente));
        try {
            c.rotina(&owner, &printer, 9403);
            ADD_FAILURE() << "printed";
        } catch (const Exception& e) {
            // Only a part of the message is compared, so the wording around it is left open.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.mensagem))) << e.what();
        }
        EXPECT_TRUE(recorder->Documents.empty());
        EXPECT_FALSE(printer.Aberto());
        EXPECT_EQ(numeroEMarca(9403), QStringLiteral("-/"));
    }
}

// Each page as "<first item line>-<last item line>|in<carry-in line>|out<carry-out line>", 0 for
// none, "-" for a page without items; the pages joined by blanks.
struct ItensDaPagina {
    QString resumo;
    // Counts the item lines of the whole document. It differs from the number of items stored when
    // one is lost or printed twice.
    int itens = 0;
    QList<int> obsAte;  // the last item line of each page, for the checks of the totals' place
};

class NotaNumeradaPaginas : public NotaNumerada {
protected:
    // Reads the layout back from the printed text alone. Columns and lines count from 1; the range
    // of lines is chosen wider than the item area, so an item that lands outside its place is
    // still seen.
    ItensDaPagina le(int colunaCodigo, int larguraCodigo, int colunaEntrada, int colunaSaida, int primeira, int ultima)
    {
        ItensDaPagina r;
        QStringList paginasLidas;
        for (int pg = 0; pg < paginas(); ++pg) {
            int de = 0, ate = 0, entrada = 0, saida = 0;
            for (int l = primeira; l <= ultima; ++l) {
                bool numero = false;
                // A line is an item when its code column holds a whole number. Blank lines, carry
                // lines and observation text fail the conversion.
                em(pg, l, colunaCodigo, larguraCodigo).trimmed().toInt(&numero);
                if (numero) {
                    // The first item line is set once, while the last one follows each further
                    // item, so a gap between them shows only in the item count.
                    if (!de)
                        de = l;
                    ate = l;
                    ++r.itens;
                }
                // Both labels are 13 characters long, so one width serves the carry-in and the
                // carry-out line.
                if (em(pg, l, colunaEntrada, 13) == QLatin1String("DE TRANSPORTE"))
                    entrada = l;
                if (em(pg, l, colunaSaida, 13) == QLatin1String("A TRANSPORTAR"))
                    saida = l;
            }
            r.obsAte << ate;
            paginasLidas << (de ? QStringLiteral("%1-%2").arg(de).arg(ate) : QStringLiteral("-")) +
                                QStringLiteral("|in%1|out%2").arg(entrada).arg(saida);
        }
        r.resumo = paginasLidas.join(QLatin1Char(' '));
        return r;
    }
    void observacao(int chave, const QString& texto)
    {
        // Also sets the mark, so the print that follows is a reprint: number and series stay out
        // of these page tests. The text is bound as a parameter, since it may contain line breaks.
        session->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET OBSERVACOES = :o, USO_INTERNO = 'I' WHERE SEQUENCIAL_NOTA_ENTRADA = :k"),
                         {{QStringLiteral("o"), texto}, {QStringLiteral("k"), chave}});
        session->commit();
    }
};

TEST_F(NotaNumeradaPaginas, TrovilaNuncaSobrepoeItensTransportesEObservacao)
{
    struct Caso {
        int itens;
        bool obs;
        double valorItem;
        const char* paginas;  // nullptr: only the rules below
    } casos[] = {
        {0, true, 100, "-|in0|out0"},
        {17, false, 100, "19-35|in0|out0"},
        {20, false, 100, "19-38|in0|out0"},
        {21, false, 100, "19-37|in0|out38 20-21|in19|out0"},
        {37, false, 100, "19-37|in0|out38 20-37|in19|out38 -|in0|out0"},
        // the observation's lines 36 to 38 stay free on the last page
        {17, true, 100, "19-35|in0|out0"},
        {20, true, 100, "19-35|in0|out36 20-22|in19|out0"},
        {36, true, 100, "19-37|in0|out38 20-35|in19|out36 20-20|in19|out0"},
        // nothing carried while the total is 0: 19 items on every full page
        {40, false, 0, "19-37|in0|out38 19-37|in0|out38 19-20|in0|out0"},
        // past the pages worked out up front the form still goes on to a new page
        {200, true, 10, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.itens << " items" << (c.obs ? " and an observation" : ""));
        itens(9402, c.itens, c.valorItem);
        observacao(9402, c.obs ? QStringLiteral("Observação da nota") : QString());
        registro(9402);
        recorder->Documents.clear();
        imp::ImprimeNotaEntradaTrovila(&owner, &printer, 9402);
        ASSERT_EQ(recorder->Documents.size(), 1u);
        const ItensDaPagina lido = le(24, 7, 32, 32, 17, 40);
        EXPECT_EQ(lido.itens, c.itens) << "every item once";
        if (c.paginas) {
            EXPECT_EQ(lido.resumo, QString::fromLatin1(c.paginas));
        }
        const int ultima = paginas() - 1;
        for (int pg = 0; pg <= ultima; ++pg) {
            EXPECT_LE(lido.obsAte.at(pg), 38) << "page " << pg + 1;
            // Invoice 9402 keeps its stored 1234567, so each form of the set carries the same six
            // digits.
            EXPECT_EQ(em(pg, 3, 130, 6), QStringLiteral("234567")) << "page " << pg + 1;
            // Asterisks stand in the totals' place on each form but the last, which alone has the
            // real figures.
            EXPECT_EQ(em(pg, 41, 24, 6) == QLatin1String("******"), pg < ultima) << "page " << pg + 1;
        }
        if (c.obs) {
            EXPECT_LT(lido.obsAte.at(ultima), 36);
            EXPECT_EQ(em(ultima, 36, 33, 18), QStringLiteral("Observação da nota"));
        }
        // 19 items on the first form and 18 on each of the next ten make 199, so the 200th needs a
        // twelfth.
        if (c.itens == 200) {
            EXPECT_EQ(paginas(), 12);
        }
    }
}

TEST_F(NotaNumeradaPaginas, PelbranoLevaAObservacaoParaDepoisDosItens)
{
    struct Caso {
        int itens;
        int linhasObs;
        const char* paginas;
        int primeiraObs;  // line of the observation's first line on the last page, 0 for none
    } casos[] = {
        {15, 0, "22-36|in0|out0", 0},
        {16, 0, "22-35|in0|out36 24-25|in23|out0", 0},
        {27, 0, "22-35|in0|out36 24-36|in23|out37 -|in0|out0", 0},
        // the form's own place for the text (line 27 plus the pages) while the items leave it free
        {3, 2, "22-24|in0|out0", 28},
        {16, 2, "22-35|in0|out36 24-25|in23|out0", 29},
        // below the items when they reach that place
        {15, 2, "22-36|in0|out0", 37},
        // a text that does not fit above the totals goes to a page of its own
        {14, 8, "22-35|in0|out36 -|in0|out0", 28},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.itens << " items, " << c.linhasObs << " observation lines");
        itens(9403, c.itens);
        // Numbered lines make it possible to find the first and the last of them on the page.
        QStringList obs;
        for (int k = 0; k < c.linhasObs; ++k)
            obs << QStringLiteral("Linha %1 da observação").arg(k + 1);
        observacao(9403, obs.join(QLatin1Char('\n')));
        registro(9403, 0, QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("9101"));
        recorder->Documents.clear();
        pelbrano(9403);
        ASSERT_EQ(recorder->Documents.size(), 1u);
        const ItensDaPagina lido = le(1, 5, 1, 28, 20, 41);
        EXPECT_EQ(lido.itens, c.itens);
        EXPECT_EQ(lido.resumo, QString::fromLatin1(c.paginas));
        const int ultima = paginas() - 1;
        if (c.primeiraObs) {
            // Comparing with a list of one line shows that the text is there and printed only once
            // on that page. The last line must come linhasObs - 1 lines further down, so nothing
            // is lost or spread out: eight lines from 28 end on 35.
            EXPECT_EQ(linhasCom(ultima, 20, QStringLiteral("Linha 1 da")), QList<int>{c.primeiraObs});
            EXPECT_EQ(linhasCom(ultima, 20, QStringLiteral("Linha %1 da").arg(c.linhasObs)), QList<int>{c.primeiraObs + c.linhasObs - 1});
        }
        for (int pg = 0; pg <= ultima; ++pg)
            EXPECT_EQ(em(pg, 42, 8, 6) == QLatin1String("******"), pg < ultima) << "page " << pg + 1;
    }
}

// On a database file, where another workstation's session can hold the series.
class NotaNumeradaArquivo : public test::ModuleFixture {
protected:
    // Fills the base fixture's database, handle and session itself, because a second session on
    // the same file must be able to compete for the series. The module is initialised and the
    // connection rows committed before Attach(), and the record is opened only once the connection
    // exists.
    void SetUp() override
    {
        path = QDir(test::freshTempDir("printing_serie")).filePath("serie.db");
        auto opened = database::openDatabase(path, true);
        database = opened.database;
        handle = oracle::handleForSession(database->openSession());
        session = oracle::sessionFromHandle(handle);
        U_Modulo::InicializaModulo();
        WriteSessionRow(QStringLiteral("*BDE*SERVER NAME"), path, 1);
        WriteSessionRow(QStringLiteral("*BDE*USER NAME"), QStringLiteral("KORVEL"), 2);
        session->commit();
        Attach();
        printer.SetSaida(recorder);
        printer.Tag = 1;
        nota = std::make_unique<TQuery>(&owner);
        nota->setObjectName(QStringLiteral("Q_Nota_Entrada"));
        nota->SetDatabaseName(QStringLiteral("Data_Base"));
        nota->SetCachedUpdates(true);
        // The record has no carrier column; the Trovila forms used by these tests print without
        // one.
        nota->SQL().Add(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CODIGO_CLIENTE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9401"));
        nota->Open();
        // Ends whatever opening the record began, so a test starts without a transaction unless it
        // opens one.
        session->commit();
    }
    QString numero(oracle::Session& s)
    {
        return s.selectValue(QStringLiteral("SELECT NVL(TO_CHAR(NOTA_ENTRADA), '-') || '/' || USO_INTERNO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9401"))
            .AsString();
    }
    QString path;
    std::shared_ptr<TRDprintRecorder> recorder = std::make_shared<TRDprintRecorder>();
    QObject owner;
    TRDprint printer{&owner};
    std::unique_ptr<TQuery> nota;
};

TEST_F(NotaNumeradaArquivo, OutraEstacaoNumerandoFazEsperarEDaNumerosDiferentes)
{
    // The other workstation numbers an invoice of company 2 and commits a moment later: the print
    // waits at the lock and then takes the number after the other one's.
    auto outra = database->openSession();
    // Signals that the other workstation holds the lock. Without it the print could arrive first,
    // take 1235 itself and never wait.
    std::promise<void> travou;
    std::thread estacao([&] {
        outra->execute(QStringLiteral("BEGIN lock table korvel_mat.nota_saida_sequencia in exclusive mode; END;"));
        // The series stands at 1234, so the other workstation reads 1235 and writes it back before
        // it signals.
        const Variant n = outra->selectValue(QStringLiteral("SELECT MAX(SEQUENCIA_NOTA) + 1 FROM KORVEL_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = 2"));
        outra->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_SAIDA_SEQUENCIA SET SEQUENCIA_NOTA = :n WHERE CODIGO_EMPRESA = 2"), {{QStringLiteral("n"), n}});
        travou.set_value();
        // Keeps the lock long enough for the print to run into it; the commit then lets the print
        // go on and read 1235 as the highest number.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        outra->commit();
    });
    travou.get_future().wait();
    imp::ImprimeNotaEntradaTrovila(&owner, &printer, 9401);
    // Joined before the first ASSERT, which would return from the test and destroy a thread that
    // is still joinable. From here on the other session is used by one thread only.
    estacao.join();
    ASSERT_EQ(recorder->Documents.size(), 1u);
    EXPECT_EQ(numero(*outra), QStringLiteral("1236/I")) << "the other workstation had 1235";
    EXPECT_EQ(outra->selectValue(QStringLiteral("SELECT MAX(SEQUENCIA_NOTA) FROM KORVEL_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = 2")).AsString(),
              QStringLiteral("1236"));
}

TEST_F(NotaNumeradaArquivo, SerieTravadaAlemDaEsperaPedeParaTentarDeNovoSemNumerar)
{
    // A short wait makes the print reach its limit quickly while the other session simply keeps
    // the lock.
    database->setLockTimeoutMs(100);
    auto outra = database->openSession();
    outra->execute(QStringLiteral("LOCK TABLE KORVEL_MAT.NOTA_SAIDA_SEQUENCIA IN EXCLUSIVE MODE"));
    try {
        imp::ImprimeNotaEntradaTrovilaNovo(&owner, &printer, 9401);
        ADD_FAILURE() << "numbered while the series was held";
    } catch (const Exception& e) {
        // The lock's time limit reaches the user as a request to print again.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("tente imprimir novamente"))) << e.what();
    }
    EXPECT_TRUE(recorder->Documents.empty());
    EXPECT_FALSE(printer.Aberto());
    // The number placed in the record is dropped along with the failed numbering, and the print's
    // own transaction is closed, so the later attempt starts afresh.
    EXPECT_TRUE(nota->FieldByName(QStringLiteral("NOTA_ENTRADA"))->IsNull());
    EXPECT_FALSE(session->inTransaction());
    // Frees the series. The refused attempt used up no number, so the next print takes 1235.
    outra->rollback();
    EXPECT_EQ(numero(*outra), QStringLiteral("-/"));

    // Free again: the same print goes through.
    imp::ImprimeNotaEntradaTrovilaNovo(&owner, &printer, 9401);
    EXPECT_EQ(recorder->Documents.size(), 1u);
    EXPECT_EQ(numero(*outra), QStringLiteral("1235/I"));
}

TEST_F(NotaNumeradaArquivo, ComOutraTransacaoAbertaNumeraSobUmPontoDeSalvamentoSemConfirmala)
{
    // Another form's change is pending on the shared connection: the numbering does not commit it.
    session->execute(QStringLiteral("UPDATE KORVEL_MAT.MATERIAL SET NOME = 'Nome pendente' WHERE CODIGO_MATERIAL = 9101"));
    imp::ImprimeNotaEntradaTrovila(&owner, &printer, 9401);
    ASSERT_EQ(recorder->Documents.size(), 1u);
    // With a transaction already open the numbering joins it instead of committing. Number and
    // mark become final only with the commit further down, by whoever owns the transaction.
    EXPECT_TRUE(session->inTransaction()) << "the other form's transaction is left to it";
    EXPECT_EQ(numero(*session), QStringLiteral("1235/I"));
    session->commit();
    // Opened after the commit, this session finds the number and the mark stored together with the
    // other form's change.
    auto outra = database->openSession();
    EXPECT_EQ(numero(*outra), QStringLiteral("1235/I"));

    // A refused numbering undoes only its own part of that transaction.
    session->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 9401"));
    // The invoice still has its number, but with the mark cleared it counts as a first print and
    // asks the series again, which no longer has a row for company 2.
    session->execute(QStringLiteral("DELETE FROM KORVEL_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = 2"));
    // Committed, so that the change made next is the only thing pending when the print begins.
    session->commit();
    session->execute(QStringLiteral("UPDATE KORVEL_MAT.MATERIAL SET NOME = 'Outro nome pendente' WHERE CODIGO_MATERIAL = 9101"));
    recorder->Documents.clear();
    {
        ui::UiScript script;
        script.ExpectMessage(QStringLiteral("não possui sequência de notas fiscais"), ui::mrOk);
        EXPECT_THROW(imp::ImprimeNotaEntradaTrovila(&owner, &printer, 9401), EAbort);
    }
    EXPECT_TRUE(recorder->Documents.empty());
    // The transaction survives the refusal and the pending name is still in it: only the work done
    // since the savepoint was undone.
    EXPECT_TRUE(session->inTransaction());
    EXPECT_EQ(session->selectValue(QStringLiteral("SELECT NOME FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = 9101")).AsString(),
              QStringLiteral("Outro nome pendente"));
    session->rollback();
}

} // namespace
