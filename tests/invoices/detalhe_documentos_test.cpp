// The documents an invoice refers to, typed in their dialog as a clerk does: incoming invoices
// with a manual apportionment, a whole romaneio of outgoing invoices, CT-e and the refusals; and
// the purchase-order history of an item, the supply orders and the reception's component rows.
#include "nota_demo_fixture.h"
#include "test_support.h"
#include "ui_test_support.h"

#include "database/database.h"
#include "platform/oracle/engine.h"
#include "framework/bases/U_PesquisaGlobal5.h"
#include "invoices/U_Nota_Entrada_Detalhe_Documentos_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_OC_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/menus.h"
#include "platform/ui/screenshot.h"

#include <QDir>

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace documentos_nota {

// Day count in the TDateTime convention, where day 0 is 1899-12-30, so 46037 is 2026-01-15. The
// tests need the database's SYSDATE to stand on this same day: a new producer invoice is compared
// with it, and the freight refusal quotes 11/01/2026, which is four days before it.
constexpr TDateTime kHoje = 46037;  // 2026-01-15

using Linhas = std::vector<std::vector<QString>>;
using Dialogo = TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo;

// The tests share one pattern. They seed rows with run, then open invoice 901 with naNota, whose
// first function acts on the detail form and whose second queues the windows to be answered. The
// queue follows the order in which windows open, so a message raised inside a dialog is queued
// after that dialog. What was stored is read back once naNota has returned, or in between where a
// test checks that something is saved at once.
class DocumentosNota : public test::NotaDemoFixture {
protected:
    // The base set-up has to run first, because the two invoices refer to suppliers 10 and 11 and
    // to category 3, which are not inserted here. Tests type an invoice's number but compare its
    // key: 8812 is the number of key 901, and 7001 the number of key 902.
    // TIPO_DOCUMENTOS_RELACIONADOS decides which page the dialog offers; it starts as 'NE', and
    // tests that need another page update it before opening the invoice.
    void SetUp() override
    {
        // Dates are relative to SYSDATE because messages show them: invoice 902 is entered on
        // SYSDATE - 4, so with today at 15/01/2026 a message naming it says 11/01/2026.
        NotaDemoFixture::SetUp();
        // Invoice 901 of company 1 from supplier 10 (CNPJ 08152437000152), worth 1200, open.
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
            "DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, ORIGEM, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, "
            "ID_MODELO_DOCUMENTO_EFD, IMPORTADA, TIPO_DOCUMENTOS_RELACIONADOS, RATEIO_MANUAL) VALUES (901, 1, 8812, '1', 'NF', 10, "
            "TRUNC(SYSDATE) - 2, TRUNC(SYSDATE) - 1, 1200, 1200, 'M', 'A', 3, 1, 3, 0, 'NE', 0)");
        // Invoice 902 of supplier 11 (CNPJ 61590328000108), closed: the one to relate.
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
            "DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (902, 1, 7001, '2', 'NFE', 11, "
            "TRUNC(SYSDATE) - 5, TRUNC(SYSDATE) - 4, 300, 'F', 3)");
    }
    static void abreAba(TF_Nota_Entrada_Detalhe_Novo* d, TTabSheet* aba)
    {
        // The page is switched before its handler is run, so that OnChange finds the new page
        // active. OnChange is called without a check, so it must be assigned, whereas digita below
        // tolerates missing handlers.
        d->PageControl1->SetActivePage(aba);
        RunHandler(d, [d] { d->PageControl1->OnChange(d->PageControl1); });
    }
    // Typing into a field as the clerk does: entering it, the text, leaving it.
    template <class Edit>
    static void digita(Edit* e, const QString& texto)
    {
        // The three steps run inside one handler call, in the order a real entry has. The text
        // must be in place before OnExit, since leaving the field is what makes the forms look up
        // the partner or invoice and refuse bad values. An empty text is a valid argument and
        // clears the field, which the romaneio tests use to go from one invoice to the whole
        // romaneio.
        RunHandler(e, [e, texto] {
            if (e->OnEnter)
                e->OnEnter(e);
            e->SetText(texto);
            if (e->OnExit)
                e->OnExit(e);
        });
    }
    // The dialog answered by the steps, then closed without saving what is left.
    static void noDialogo(UiScript& s, const std::function<void(Dialogo*)>& passos)
    {
        // The steps are copied into the queued function because the dialog opens only later, after
        // this call has returned. Whatever they capture by reference must therefore live in the
        // test body, as proposto and inserindo do, and not inside the function that fills the
        // script.
        s.ExpectModal(QStringLiteral("F_Nota_entrada_Detalhe_Documento_Referenciados_Novo"), [passos](TForm* f) {
            // The cast is not checked. The form name given to ExpectModal is the only thing that
            // ties the window to this type, so the two must be changed together.
            auto* dlg = static_cast<Dialogo*>(f);
            passos(dlg);
            // A dialog that the steps have already closed needs nothing more. One still open,
            // after a refusal or after steps that only looked, has to be closed here for the modal
            // call to end. An ASSERT that fails inside the steps returns from the steps alone, so
            // this part still runs.
            if (dlg->isVisible()) {
                // An unfinished insert or edit is dropped before closing. The tests of refusals
                // count rows afterwards and rely on the refused row not being posted on the way
                // out.
                if (dlg->MainTable->State() != dsBrowse)
                    dlg->MainTable->Cancel();
                dlg->Close();
            }
        });
    }
    Linhas documentos()
    {
        return Rows(QStringLiteral("SELECT NVL(TIPO, '-'), NVL(TO_CHAR(NOTA_ENTRADA_RELACIONADA), '-'), NVL(TO_CHAR(NOTA_SAIDA_RELACIONADA), '-'), "
                                   "NVL(TO_CHAR(SEQUENCIAL_ROMANEIO), '-'), NVL(TO_CHAR(VALOR_RATEIO, 'FM9990D00'), '-') FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS "
                                   "WHERE SEQUENCIAL_NOTA_ENTRADA = 901 ORDER BY 1, 3"));
    }
    // Pictures are written next to the test binary. Tests check that saving one succeeded, not
    // what it shows.
    QString foto(const QString& nome) { return QDir(test::binaryDir()).filePath(nome); }

};

// With manual apportionment, of the invoice's 1200 another row holds 800: the new row starts with
// the 400 still free; 401 is refused with the limit and 400 is stored against invoice 902, found
// by its supplier's CNPJ and number.
TEST_F(DocumentosNota, AnIncomingInvoiceIsRelatedWithTheApportionmentStillFree)
{
    // SetUp leaves manual apportionment off. It must be on before the invoice is opened, as it
    // makes the dialog show the value field and propose the amount still free.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET RATEIO_MANUAL = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, MODELO, NUMERO_DOCUMENTO, VALOR_RATEIO) "
        "VALUES (90001, 901, 'I', 'NFE', '5521', 800)");
    // A value the dialog cannot sensibly propose, so if the dialog never opens the comparison with
    // 400 at the end fails.
    double proposto = -1;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        abreAba(d, d->tsDocumentosRelacionados);
        clica(d->b_add_documento);
        // The seeded row and the new one. The count is taken from the list's own query right after
        // the dialog closes, which shows that the list was refreshed and not just the table.
        EXPECT_EQ(d->q_DocumentosRelacionados->RecordCount(), 2);
        EXPECT_FALSE(d->dbcomboTipo->Enabled()) << "the type stays while the list has rows";
        ASSERT_TRUE(SaveScreenshot(d, foto("detalhe_documentos_relacionados_rateio.png")));
    },
           [&](UiScript& s) {
               noDialogo(s, [&](Dialogo* dlg) {
                   EXPECT_TRUE(dlg->ts_nota_entrada->TabVisible());
                   EXPECT_FALSE(dlg->ts_nota_saida->TabVisible()) << "only the invoice's document type";
                   EXPECT_TRUE(dlg->DBEditValorRateio->isVisibleTo(dlg));
                   // Read before anything is typed, because the same field is overwritten with 401
                   // and then 400 further down.
                   proposto = dlg->MainTable->FieldByName("VALOR_RATEIO")->AsFloat();
                   // The supplier goes in first, as the number alone does not identify an invoice.
                   // Leaving the number then finds invoice 902 and fills in the supplier's name
                   // and series 2, neither of which was typed.
                   digita(dlg->edt_fornecedor_cliente_ne, QStringLiteral("61590328000108"));
                   digita(dlg->edt_numero_nota_ne, QStringLiteral("7001"));
                   EXPECT_EQ(dlg->MainTable->FieldByName("CLIENTE_FORNECEDOR")->AsString(), QStringLiteral("Embalagens Plásticas Minuano Ltda"));
                   EXPECT_EQ(dlg->MainTable->FieldByName("SERIE")->AsString(), QStringLiteral("2"));
                   EXPECT_TRUE(SaveScreenshot(dlg, QDir(test::binaryDir()).filePath(QStringLiteral("dialogo_documento_referenciado.png"))));
                   // One above the free amount: 800 + 401 = 1201 against 1200. Together with the
                   // accepted 400, which brings the sum to exactly 1200, this fixes the limit as
                   // inclusive.
                   dlg->MainTable->FieldByName("VALOR_RATEIO")->SetAsFloat(401);
                   clica(dlg->B_Grava);
                   ASSERT_TRUE(dlg->isVisible()) << "refused, the dialog stays on the row";
                   // Puts the row back in edit before the field is set, whatever state the refused
                   // save left it in.
                   dlg->MainTable->Edit();
                   dlg->MainTable->FieldByName("VALOR_RATEIO")->SetAsFloat(400);
                   clica(dlg->B_Grava);
               });
               // Queued once, for the save with 401. The second save must pass without a message.
               // The amount quoted is the sum of the rows, 1201, and not the value typed.
               s.ExpectMessage(QStringLiteral("Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ 1201 ultrapassou o valor da nota "
                                              "Fiscal R$ 1200! Por Favor Verifique!"),
                               mrOk);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_NEAR(proposto, 400, 0.001);
    EXPECT_EQ(documentos(), (Linhas{{"E", "902", "-", "-", "400,00"}, {"I", "-", "-", "-", "800,00"}}));
}

// What the save refuses on the incoming-invoice page: the invoice itself, a number no invoice has,
// a cancelled invoice, and one related already. Nothing is stored in any case.
TEST_F(DocumentosNota, AnIncomingInvoiceThatCannotBeRelatedIsRefusedWithItsReason)
{
    // Invoice 903 differs from 902 in its number, 7002, and in situation 'C', so the cancelled
    // case is refused for its situation and not because the lookup failed.
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (903, 1, 7002, '2', 'NFE', 11, "
        "TRUNC(SYSDATE) - 5, TRUNC(SYSDATE) - 4, 300, 'C', 3)");
    // This row makes 902 the "related already" case. It is also why the count after each case is 1
    // and not 0.
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, NOTA_ENTRADA_RELACIONADA) "
        "VALUES (90001, 901, 'E', 902)");
    // The typed values are plain ASCII and are read as Latin-1. The message holds accented letters
    // and is read as UTF-8, so a new case with accents in another column would need that column's
    // conversion changed.
    struct Caso {
        const char* nome;
        const char* cnpj;
        const char* numero;
        const char* serie;
        const char* especie;
        const char* mensagem;
    };
    // Each case names a supplier, number, series and species in full. The first gives exactly what
    // SetUp stored for invoice 901 itself: supplier 10's CNPJ, number 8812, series 1 and species
    // NF.
    const Caso casos[] = {
        {"the invoice itself", "08152437000152", "8812", "1", "NF", "A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!"},
        {"no such invoice", "61590328000108", "9999", "2", "NFE", "A nota de entrada informada não foi localizada. Por favor, verifique os dados!"},
        {"a cancelled invoice", "61590328000108", "7002", "2", "NFE", "Operação não permitida! Nota Fiscal Cancelada ou Denegada!"},
        {"related already", "61590328000108", "7001", "2", "NFE", "Documento já relacionado!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
            abreAba(d, d->tsDocumentosRelacionados);
            clica(d->b_add_documento);
        },
               [&](UiScript& s) {
                   noDialogo(s, [&](Dialogo* dlg) {
                       digita(dlg->edt_fornecedor_cliente_ne, QString::fromLatin1(c.cnpj));
                       digita(dlg->edt_numero_nota_ne, QString::fromLatin1(c.numero));
                       TQuery* q = dlg->MainTable;
                       // Series and species are set after the number, so that anything filled in
                       // on leaving the number is overwritten with the values of the case. They
                       // are set on the dataset directly, without going through an edit control.
                       q->FieldByName("SERIE")->SetAsString(QString::fromLatin1(c.serie));
                       q->FieldByName("ESPECIE")->SetAsString(QString::fromLatin1(c.especie));
                       clica(dlg->B_Grava);
                       // A refusal keeps the dialog open. noDialogo then cancels the row, so the
                       // next case starts from the same stored data.
                       EXPECT_TRUE(dlg->isVisible());
                   });
                   s.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
               });
        // The 1 is the row 90001 seeded above, so the refused row was neither stored nor put in
        // its place.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("1"));
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        // The list of errors outlives one opening of the invoice. Without clearing it, one failing
        // case would make the following ones fail too.
        erros.clear();
    }
}

// Romaneio 55, carried by the invoice's supplier, holds outgoing invoice 7101 and, through
// romaneio 56 transshipped from it, 7102: relating the romaneio stores one row per outgoing
// invoice, both under the master romaneio 55. Only the romaneio's own row goes: the row the
// import left without an outgoing invoice stays.
TEST_F(DocumentosNota, AWholeRomaneioIsRelatedOneRowPerOutgoingInvoice)
{
    // 'NS' makes the dialog offer the outgoing-invoice page, the one with the romaneio field,
    // instead of the incoming one.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NS' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    // Carrier 77 belongs to entity 1, the supplier's. That link is what lets romaneio 55 be used
    // in this invoice; romaneio 57 in a later test has carrier 99 and is refused.
    run("INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, RAZAO_SOCIAL) VALUES (77, 1, 'Vale do Araguaia')");
    run("INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, PLACA_VEICULO) "
        "VALUES (55, 1, TRUNC(SYSDATE) - 3, 77, 'KLM2F34')");
    // Romaneio 56 has a different carrier, 78, and is reached only through its master, 55.
    // Outgoing invoice 7102 is therefore found by following the transshipment and not by the
    // supplier.
    run("INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, SEQUENCIAL_ROMANEIO_MESTRE, "
        "TRANSBORDO_CARGA) VALUES (56, 1, TRUNC(SYSDATE) - 3, 78, 55, 1)");
    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE, SITUACAO, SEQUENCIAL_ROMANEIO, "
        "CODIGO_CLIENTE, VALOR_TOTAL, DATA_EMISSAO) VALUES (7101, 1, 31001, '1', 'NFE', 'A', 55, 500, 900, TRUNC(SYSDATE) - 3)");
    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE, SITUACAO, SEQUENCIAL_ROMANEIO, "
        "CODIGO_CLIENTE, VALOR_TOTAL, DATA_EMISSAO) VALUES (7102, 1, 31002, '1', 'NFE', 'A', 56, 500, 400, TRUNC(SYSDATE) - 3)");
    // Outgoing invoice 7103 is on romaneio 55 as well but is cancelled, and the expected rows at
    // the end leave it out.
    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE, SITUACAO, SEQUENCIAL_ROMANEIO, "
        "CODIGO_CLIENTE, VALOR_TOTAL, DATA_EMISSAO) VALUES (7103, 1, 31003, '1', 'NFE', 'C', 55, 500, 100, TRUNC(SYSDATE) - 3)");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, MODELO, NUMERO_DOCUMENTO) "
        "VALUES (90001, 901, 'I', 'NFE', '5521')");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        abreAba(d, d->tsDocumentosRelacionados);
        clica(d->b_add_documento);
        EXPECT_EQ(d->q_DocumentosRelacionados->RecordCount(), 3);
        ASSERT_TRUE(SaveScreenshot(d, foto("detalhe_documentos_romaneio.png")));
    },
           [&](UiScript& s) {
               noDialogo(s, [&](Dialogo* dlg) {
                   EXPECT_TRUE(dlg->ts_nota_saida->TabVisible());
                   // Only the romaneio is typed. With the invoice number left empty, the save
                   // takes the whole romaneio.
                   digita(dlg->edt_romaneio_ns, QStringLiteral("55"));
                   EXPECT_TRUE(SaveScreenshot(dlg, QDir(test::binaryDir()).filePath(QStringLiteral("dialogo_documento_romaneio.png"))));
                   clica(dlg->B_Grava);
               });
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Invoice 7102 is recorded under 55 although it travels on 56. The apportionment is '-'
    // because manual apportionment is off for this invoice.
    EXPECT_EQ(documentos(), (Linhas{{"I", "-", "-", "-", "-"}, {"S", "-", "7101", "55", "-"}, {"S", "-", "7102", "55", "-"}}));
}

// A freight invoice may not share an outgoing invoice with another freight invoice: 31001 is in
// freight invoice 7001 already, so typing it is refused naming that invoice, and relating the
// whole romaneio 55 leaves it out and stores only 31004.
TEST_F(DocumentosNota, AFreightInvoiceLeavesOutWhatAnotherFreightInvoiceRelates)
{
    // Both 901 and 902 are of category 3, so this one update turns both into freight invoices,
    // which the rule needs on either side.
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NS' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, RAZAO_SOCIAL) VALUES (77, 1, 'Vale do Araguaia')");
    run("INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, PLACA_VEICULO) "
        "VALUES (55, 1, TRUNC(SYSDATE) - 3, 77, 'KLM2F34')");
    // Of the two invoices on romaneio 55, 7101 is already related by invoice 902 and 7104 is free.
    // The tie to 902 is the last insert, a kind S row.
    for (const char* s : {"INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE, SITUACAO, SEQUENCIAL_ROMANEIO, "
                          "CODIGO_CLIENTE, VALOR_TOTAL, DATA_EMISSAO) VALUES (7101, 1, 31001, '1', 'NFE', 'A', 55, 500, 900, TRUNC(SYSDATE) - 3)",
                          "INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE, SITUACAO, SEQUENCIAL_ROMANEIO, "
                          "CODIGO_CLIENTE, VALOR_TOTAL, DATA_EMISSAO) VALUES (7104, 1, 31004, '1', 'NFE', 'A', 55, 500, 200, TRUNC(SYSDATE) - 3)",
                          "INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, NOTA_SAIDA_RELACIONADA) "
                          "VALUES (90001, 902, 'S', 7101)"})
        run(s);
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // The freight rule depends on this flag. If the category update had not reached the form,
        // the test stops here instead of failing later on a message that never came.
        ASSERT_EQ(d->vNF_Frete, 1);
        abreAba(d, d->tsDocumentosRelacionados);
        clica(d->b_add_documento);
    },
           [&](UiScript& s) {
               noDialogo(s, [&](Dialogo* dlg) {
                   // With both fields filled, the save concerns the single invoice 31001 and is
                   // refused. It is not passed over in silence, as happens with the whole romaneio
                   // below.
                   digita(dlg->edt_romaneio_ns, QStringLiteral("55"));
                   digita(dlg->edt_numero_nota_ns, QStringLiteral("31001"));
                   clica(dlg->B_Grava);
                   ASSERT_TRUE(dlg->isVisible());
                   // Emptying the number turns the same row into a request for the whole romaneio
                   // 55. Now 31001 is skipped without a message and 31004 alone is stored, under
                   // its key 7104.
                   digita(dlg->edt_numero_nota_ns, QString());
                   clica(dlg->B_Grava);
               });
               // The document is named by species, number and series of invoice 902, NFE-7001-2.
               // The date is its entry date, SYSDATE - 4, and not its issue date, which would be
               // 10/01/2026.
               s.ExpectMessage(QStringLiteral("Não é permitido referenciar esta nota de saída neste documento de frete pois ela está sendo referenciada "
                                              "no documento NFE-7001-2 do dia 11/01/2026!"),
                               mrOk);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(documentos(), (Linhas{{"S", "-", "7104", "55", "-"}}));
}

// A romaneio the supplier neither carried nor received anything of is refused on leaving it.
TEST_F(DocumentosNota, ARomaneioOfAnotherCarrierIsRefusedOnLeavingIt)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NS' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    // Carrier 99 has no link to the supplier, and no outgoing invoice is put on romaneio 57, so
    // the supplier has no part in it either as carrier or as receiver.
    run("INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_ROMANEIO, SEQUENCIAL_TRANSPORTADORA) VALUES (57, 1, TRUNC(SYSDATE), 99)");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        abreAba(d, d->tsDocumentosRelacionados);
        clica(d->b_add_documento);
    },
           [&](UiScript& s) {
               noDialogo(s, [&](Dialogo* dlg) {
                   // The save button is never pressed in this test: the message comes from leaving
                   // the field, which must also take the refused number out of the row.
                   digita(dlg->edt_romaneio_ns, QStringLiteral("57"));
                   EXPECT_TRUE(dlg->MainTable->FieldByName("SEQUENCIAL_ROMANEIO")->IsNull());
               });
               s.ExpectMessage(QStringLiteral("O Romaneio informado não foi transportado pela transportadora informada na nota"), mrOk);
           });
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));
}

// A CT-e the supplier took part in is stored as kind C; a row whose document was never
// identified (a CT-e id that resolved to nothing, a cattle receipt without its producer invoice)
// is refused instead of being stored without kind.
TEST_F(DocumentosNota, RowsAreStoredWithTheirKindOrNotAtAll)
{
    // The key ID_CTE is 4401 while the document's own number is 3301. The cases type 4401, so
    // despite its name the field edtNumeroCTe takes the key. The issuer is entity 1, which is how
    // the supplier takes part in it.
    run("INSERT INTO KORVEL_FIS.CTE (ID_CTE, CODIGO_EMPRESA, SERIE, NUMERO, ESPECIE, SITUACAO, DATA_EMISSAO, VALOR_PRESTACAO_SERVICO_TOTAL, "
        "CHAVE_ACESSO, EMITENTE_ID_ENTIDADE) VALUES (4401, 1, 1, 3301, 'CTE', 'A', TRUNC(SYSDATE) - 3, 750, "
        "'52260108152437000152570010000033011000033014', 1)");
    // Null pointers steer the case. A null cte means the receipt page is used, a null mensagem
    // means that no message may appear, and a null guardado means that nothing may be stored. The
    // text in guardado is not compared; it only says that a row is expected.
    struct Caso {
        const char* nome;
        const char* tipo;
        const char* cte;
        const char* mensagem;
        const char* guardado;
    };
    const Caso casos[] = {
        {"a CT-e of the supplier", "CT", "4401", nullptr, "C"},
        {"a CT-e id of nothing", "CT", "4499", "Operação não permitida! O CTe informado não foi localizado!", nullptr},
        {"a receipt without its producer invoice", "RG", nullptr, "Operação não permitida! Uma nota fiscal de produtor deve ser informada!", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears what the earlier case stored. Otherwise the row of the first case would still be
        // counted in the two that expect none.
        run("DELETE KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
        // The statement is built from the type of the case, so it goes through the session and is
        // committed by hand. This must be done before naNota opens the invoice, as the type
        // selects the page the dialog shows.
        session->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = '%1' WHERE SEQUENCIAL_NOTA_ENTRADA = 901")
                             .arg(QString::fromLatin1(c.tipo)));
        session->commit();
        QString listado;
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
            abreAba(d, d->tsDocumentosRelacionados);
            clica(d->b_add_documento);
            // A refused case leaves the list without rows, so the field is read only when there is
            // one, and listado stays empty otherwise.
            if (!d->q_DocumentosRelacionados->IsEmpty())
                listado = d->q_DocumentosRelacionados->FieldByName("TIPO")->AsString();
        },
               [&](UiScript& s) {
                   noDialogo(s, [&](Dialogo* dlg) {
                       if (c.cte) {
                           EXPECT_TRUE(dlg->TabCTe->TabVisible());
                           digita(dlg->edtNumeroCTe, QString::fromLatin1(c.cte));
                       } else {
                           // The receipt page is left with a supplier of 0 and no producer
                           // invoice, so the save has nothing to identify the document by.
                           EXPECT_TRUE(dlg->TabNFP->TabVisible());
                           digita(dlg->edtforn, QStringLiteral("0"));
                       }
                       clica(dlg->B_Grava);
                   });
                   if (c.mensagem)
                       s.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
               });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        erros.clear();
        if (c.guardado) {
            EXPECT_EQ(valor("SELECT TIPO || '/' || ID_CTE FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
                      QStringLiteral("C/4401"));
            // The list shows the kind as a word, "CT-e", where the table holds the letter C.
            EXPECT_EQ(listado, QStringLiteral("CT-e"));
        } else {
            EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));
        }
    }
}

// An inconsistency row of the import cannot be modified while the invoice is in edit; the
// apportionment of an incoming invoice's row can.
TEST_F(DocumentosNota, ModifyingARowChangesItsApportionmentButNotAnInconsistency)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET RATEIO_MANUAL = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    // Two rows with known keys, since the test picks each one by its key: 90001 can be modified
    // and 90002 is the inconsistency.
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, NOTA_ENTRADA_RELACIONADA, VALOR_RATEIO) "
        "VALUES (90001, 901, 'E', 902, 300)");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, MODELO, NUMERO_DOCUMENTO, VALOR_RATEIO) "
        "VALUES (90002, 901, 'I', 'NFE', '5521', 100)");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        abreAba(d, d->tsDocumentosRelacionados);
        TQuery* q = d->q_DocumentosRelacionados;
        // The button acts on the list's current row, so Locate chooses what it will modify. The
        // inconsistency goes first, which is why its message is queued before the dialog.
        ASSERT_TRUE(q->Locate("ID_NOTA_ENTRADA_DOCUMENTOS", Variant(90002)));
        // The refusal applies while the invoice is in edit, so that state is made certain before
        // the button is pressed.
        if (d->MainTable->State() == dsBrowse)
            d->MainTable->Edit();
        clica(d->b_referenciados);
        ASSERT_TRUE(q->Locate("ID_NOTA_ENTRADA_DOCUMENTOS", Variant(90001)));
        clica(d->b_referenciados);
    },
           [&](UiScript& s) {
               s.ExpectMessage(QStringLiteral("Operação Não Permitida! Não é possível alterar este registro pois não foi encontrado no sistema"), mrOk);
               noDialogo(s, [&](Dialogo* dlg) {
                   EXPECT_FALSE(dlg->B_Novo->Enabled());
                   EXPECT_FALSE(dlg->edt_numero_nota_ne->Enabled()) << "the related invoice itself stays";
                   // Replaces 300 with 450. With the 100 of the other row this makes 550, well
                   // under the invoice's 1200, so the limit does not come into play.
                   dlg->MainTable->FieldByName("VALOR_RATEIO")->SetAsFloat(450);
                   clica(dlg->B_Grava);
               });
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(documentos(), (Linhas{{"E", "902", "-", "-", "450,00"}, {"I", "-", "-", "-", "100,00"}}));
}

// A producer invoice typed by hand: the page starts on model 4 "NFP" with today's date and no key;
// model 5 asks for the key as "NFe", model 7 is a "GTA"; an entity that is no cattle farmer is
// refused on leaving the field; a key whose CNPJ is not the property's is refused before its
// digits are checked; the invoice is stored as kind P with its own columns.
TEST_F(DocumentosNota, AProducerInvoiceTypedByHandFollowsItsModel)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NP' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    // A cattle farmer is an entity tied to the type whose code is 5. The relation goes by the
    // type's id, 55, and not by that code. Entity 5 gets it in the next insert; entity 21 gets
    // none here and is the one refused.
    run("INSERT INTO KORVEL_VEN.TIPO_ENTIDADE (ID_TIPO_ENTIDADE, CODIGO_TIPO_ENTIDADE, DESCRICAO) VALUES (55, 5, 'Pecuarista')");
    run("INSERT INTO KORVEL_VEN.RELACIONAMENTO_ENTIDADE (ID_ENTIDADE, ID_TIPO_ENTIDADE) VALUES (5, 55)");
    // The access key typed later is compared with this CNPJ. Entity 5 leads to property 301, which
    // the dialog fills in by itself.
    run("UPDATE KORVEL_PEC.PROPRIEDADE_RURAL SET CNPJ_PROPRIEDADE = '09876543000110' WHERE ID_PROPRIEDADE_RURAL = 301");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        abreAba(d, d->tsDocumentosRelacionados);
        clica(d->b_add_documento);
    },
           [&](UiScript& s) {
               noDialogo(s, [&](Dialogo* dlg) {
                   TDataSet* q = dlg->MainTable;
                   auto campo = [q](const char* c) { return q->FieldByName(QString::fromLatin1(c))->AsString(); };
                   // Changes the model as a clerk would in the combo box: the value is set on the
                   // field, then the box's exit handler is run by hand, because that handler is
                   // what adjusts the species and the key.
                   auto modelo = [&](int m) {
                       q->FieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL"))->SetValue(Variant(m));
                       RunHandler(dlg, [dlg] { dlg->DBLookupComboBox1Exit(dlg->DBLookupComboBox1); });
                   };
                   EXPECT_TRUE(dlg->TabNP->TabVisible());
                   EXPECT_FALSE(dlg->ts_nota_entrada->TabVisible());
                   EXPECT_EQ(campo("NP_MODELO_DOCUMENTO_FISCAL"), QStringLiteral("4"));
                   EXPECT_EQ(campo("ESPECIE"), QStringLiteral("NFP"));
                   // Compared exactly: a whole number of days, so a time of day in the field would
                   // make this fail.
                   EXPECT_EQ(q->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsFloat(), double(kHoje));
                   EXPECT_FALSE(dlg->DBEdit10ChaveAcesso->Enabled());
                   modelo(5);
                   EXPECT_EQ(campo("ESPECIE"), QStringLiteral("NFe"));
                   EXPECT_TRUE(dlg->DBEdit10ChaveAcesso->Enabled());
                   // A key is put in only so that the change to model 7 has something to clear.
                   // Model 7 takes no key, and both the value and the field's enabled state must
                   // follow.
                   q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->SetValue(Variant(QStringLiteral("52260111111111000111550010000001231000000017")));
                   modelo(7);
                   EXPECT_EQ(campo("ESPECIE"), QStringLiteral("GTA"));
                   EXPECT_EQ(campo("CHAVE_ACESSO"), QString());
                   EXPECT_FALSE(dlg->DBEdit10ChaveAcesso->Enabled());
                   // Entity 21 is refused as soon as the field is left, and the name stays empty.
                   // The message for it is therefore the first one queued.
                   digita(dlg->DBEdit2, QStringLiteral("21"));
                   EXPECT_EQ(campo("CLIENTE_FORNECEDOR"), QString());
                   digita(dlg->DBEdit2, QStringLiteral("5"));
                   EXPECT_EQ(campo("CLIENTE_FORNECEDOR"), QStringLiteral("José Carlos Pereira"));
                   EXPECT_EQ(campo("NP_ID_PROPRIEDADE_RURAL"), QStringLiteral("301"));
                   EXPECT_TRUE(SaveScreenshot(dlg, foto("dialogo_documento_produtor.png")));
                   digita(dlg->DBEdit1, QStringLiteral("123"));
                   digita(dlg->DBEdit8, QStringLiteral("1"));
                   modelo(5);
                   // Digits 7 to 20 of an access key are the issuer's CNPJ, here 11111111000111,
                   // which differs from the property's 09876543000110. The message quotes both.
                   q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->SetValue(Variant(QStringLiteral("52260111111111000111550010000001231000000017")));
                   clica(dlg->B_Grava);
                   ASSERT_TRUE(dlg->isVisible()) << "the key's CNPJ is not the property's";
                   // Back on model 4 no key is needed, so the same row can now be saved. The key
                   // column read at the end shows '-', so the refused key was not kept.
                   modelo(4);
                   clica(dlg->B_Grava);
               });
               s.ExpectMessage(QStringLiteral("O Código selecionado não é um pecuarista válido! "), mrOk);
               s.ExpectMessage(QStringLiteral("O CNPJ 11111111000111 informado na chave de acesso diverge do CNPJ cadastrado na Propriedade rural ou Entidade "
                                              "09876543000110 !"),
                               mrOk);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // A producer invoice uses its own NP_ columns for model, species, number, series, property and
    // entity. This is why the shared documentos query is not used here: it reads none of them.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TIPO, NP_MODELO_DOCUMENTO_FISCAL, NP_ESPECIE, NP_NUMERO_NOTA_FISCAL_PRODUTOR, NP_SERIE, NP_ID_PROPRIEDADE_RURAL, "
                                  "NP_ID_ENTIDADE, NVL(NP_CHAVE_ACESSO, '-') FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 901")),
              (Linhas{{"P", "4", "NFP", "123", "1", "301", "5", "-"}}));
}

// The list's menus: the grid's "Exclui" (Ctrl+Del) removes the row after the confirmation, its
// "Modifica" (Alt+Enter) opens the dialog on a new row as "Adiciona" (Ins) does; the tab's menu
// presses the buttons only while they are enabled.
TEST_F(DocumentosNota, TheListsMenusRunTheTabsActions)
{
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, NOTA_ENTRADA_RELACIONADA) "
        "VALUES (90001, 901, 'E', 902)");
    // Set from within the dialog, since the dataset's state is gone once noDialogo has cancelled
    // the row.
    bool inserindo = false;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        abreAba(d, d->tsDocumentosRelacionados);
        EXPECT_EQ(d->grd_DocRelacionados->PopupMenu(), d->PopupMenu13);
        EXPECT_EQ(d->MenuItem13Adiciona->ShortCut(), TextToShortCut(QStringLiteral("Ins")));
        EXPECT_EQ(d->MenuItem13Modifica->ShortCut(), TextToShortCut(QStringLiteral("Alt+Enter")));
        EXPECT_EQ(d->MenuItem13Exclui->ShortCut(), TextToShortCut(QStringLiteral("Ctrl+Del")));
        // Deleting asks for confirmation, and the script answers yes. The list is empty
        // afterwards, so the next click cannot be editing an existing row.
        RunHandler(d, [d] { d->MenuItem13Exclui->Click(); });
        EXPECT_EQ(d->q_DocumentosRelacionados->RecordCount(), 0);
        RunHandler(d, [d] { d->MenuItem13Modifica->Click(); });
        // With the button disabled, the tab's menu item must do nothing. The script has a single
        // dialog queued and the grid's menu has used it, so a second dialog would find no answer.
        // The button is enabled again afterwards.
        d->b_add_documento->SetEnabled(false);
        RunHandler(d, [d] { d->MenuItem16->Click(); });
        d->b_add_documento->SetEnabled(true);
    },
           [&](UiScript& s) {
               s.ExpectMessage(QStringLiteral("Confirma exclusão do registro?"), mrYes);
               noDialogo(s, [&](Dialogo* dlg) { inserindo = dlg->MainTable->State() == dsInsert; });
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_TRUE(inserindo) << "Modifica of the grid's menu adds";
    // The deleted row is gone, and the one begun by "Modifica" was cancelled, so nothing remains.
    EXPECT_EQ(documentos(), Linhas{});
}

// Romaneio 55 carries outgoing invoices 31001 (key 7101) and 31003 (cancelled); 31002 goes
// on romaneio 56.
void romaneio55(const std::function<void(const char*)>& run)
{
    run("INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_ROMANEIO, PLACA_VEICULO) VALUES (55, 1, TRUNC(SYSDATE) - 3, 'KLM2F34')");
    // Unlike in the earlier transshipment test, romaneio 56 names no master here, so taking
    // romaneio 55 does not bring in 31002.
    run("INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_ROMANEIO) VALUES (56, 1, TRUNC(SYSDATE) - 3)");
    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE, SITUACAO, SEQUENCIAL_ROMANEIO, "
        "CODIGO_CLIENTE, VALOR_TOTAL, DATA_EMISSAO) VALUES (7101, 1, 31001, '1', 'NFE', 'A', 55, 500, 900, TRUNC(SYSDATE) - 3)");
    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE, SITUACAO, SEQUENCIAL_ROMANEIO, "
        "CODIGO_CLIENTE, VALOR_TOTAL, DATA_EMISSAO) VALUES (7102, 1, 31002, '1', 'NFE', 'A', 56, 500, 400, TRUNC(SYSDATE) - 3)");
    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE, SITUACAO, SEQUENCIAL_ROMANEIO, "
        "CODIGO_CLIENTE, VALOR_TOTAL, DATA_EMISSAO) VALUES (7103, 1, 31003, '1', 'NFE', 'C', 55, 500, 100, TRUNC(SYSDATE) - 3)");
}

// The plain picker: an incoming invoice typed by partner and number, then a whole romaneio;
// each row stored at once with its kind and no apportionment; a second time the romaneio has
// nothing left, and empty pages and a repeated invoice are refused with their messages.
TEST_F(DocumentosNota, ThePickerStoresEachRelationAtOnceWithItsKind)
{
    // The helper is a free function, so it is handed the fixture's run wrapped in a lambda.
    romaneio55([this](const char* s) { run(s); });
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // The picker is a global form that must exist once the invoice's detail is open. It is
        // shown without being modal, so the test drives it directly here and the script only
        // answers its messages.
        TF_Nota_Entrada_Detalhe_Documentos_Novo* p = F_Nota_Entrada_Detalhe_Documentos_Novo;
        ASSERT_NE(p, nullptr);
        p->Show();
        EXPECT_EQ(p->txt_empresa_ne->Caption(), QStringLiteral("01 Frigorífico Serra Dourada Ltda"));
        EXPECT_EQ(p->pc_Notas->ActivePage(), p->ts_nota_entrada);
        EXPECT_LT(p->B_Novo->Left(), p->B_Grava->Left());
        EXPECT_LT(p->B_Grava->Left(), p->B_Sair->Left());
        digita(p->edt_fornecedor_cliente_ne, QStringLiteral("61590328000108"));
        EXPECT_EQ(p->txt_fornecedor_cliente_ne->Caption(), QStringLiteral("Embalagens Plásticas Minuano Ltda"));
        // Number, series and species are all typed here, where the other dialog fills in the
        // series once it has found the invoice.
        digita(p->edt_numero_nota_ne, QStringLiteral("7001"));
        digita(p->edt_serie_ne, QStringLiteral("2"));
        digita(p->edt_especie_ne, QStringLiteral("NFE"));
        EXPECT_TRUE(SaveScreenshot(p, foto("seletor_documentos.png")));
        // B_Grava stores the relation, clears the fields and closes the picker. The table is read
        // right away, with the invoice still open, to show that nothing waits for the invoice to
        // be saved.
        clica(p->B_Grava);
        EXPECT_FALSE(p->isVisible());
        EXPECT_EQ(p->edt_numero_nota_ne->Text(), QString()) << "the fields are cleared after the insert";
        EXPECT_EQ(documentos(), (Linhas{{"E", "902", "-", "-", "-"}}));
        // New keeps the dialog open and shows the rows in the invoice's list.
        p->Show();
        p->pc_Notas->SetActivePage(p->ts_nota_saida);
        digita(p->edt_romaneio_ns, QStringLiteral("55"));
        EXPECT_TRUE(SaveScreenshot(p, foto("seletor_documentos_romaneio.png")));
        // B_Novo stores in the same way but leaves the picker open. The picker writes only the
        // outgoing invoice 7101 and no romaneio, so that column stays '-', whereas the other
        // dialog would store 55.
        clica(p->B_Novo);
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(documentos(), (Linhas{{"E", "902", "-", "-", "-"}, {"S", "-", "7101", "-", "-"}}));
        EXPECT_EQ(d->q_DocumentosRelacionados->RecordCount(), 2);
        // The same romaneio again: 31001 is related by now and 31003 is cancelled, so none is left
        // to offer.
        digita(p->edt_romaneio_ns, QStringLiteral("55"));
        clica(p->B_Novo);
        EXPECT_EQ(p->edt_romaneio_ns->Text(), QStringLiteral("55")) << "a refusal leaves the typed values";
        // Both fields of this page are empty now, which gives the second message. The incoming
        // page was cleared by its first save, so pressing the button there gives the third.
        digita(p->edt_romaneio_ns, QString());
        clica(p->B_Grava);
        p->pc_Notas->SetActivePage(p->ts_nota_entrada);
        clica(p->B_Grava);
        // Exactly the invoice stored at the start, typed in full, so it is found and then refused
        // as a repetition. This is the fourth message.
        digita(p->edt_fornecedor_cliente_ne, QStringLiteral("61590328000108"));
        digita(p->edt_numero_nota_ne, QStringLiteral("7001"));
        digita(p->edt_serie_ne, QStringLiteral("2"));
        digita(p->edt_especie_ne, QStringLiteral("NFE"));
        clica(p->B_Grava);
        EXPECT_TRUE(p->isVisible());
        p->Close();
    },
           [&](UiScript& s) {
               s.ExpectMessage(QStringLiteral("Não existem notas disponíveis para o romaneio informado!"), mrOk);
               s.ExpectMessage(QStringLiteral("Operação não permitida! Um romaneio ou uma nota de saída deve ser informada!"), mrOk);
               s.ExpectMessage(QStringLiteral("Operação não permitida! Uma nota de entrada deve ser informada!"), mrOk);
               s.ExpectMessage(QStringLiteral("Documento já relacionado!"), mrOk);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(documentos(), (Linhas{{"E", "902", "-", "-", "-"}, {"S", "-", "7101", "-", "-"}}));
}

// An outgoing invoice in another incoming invoice already (31001, in invoice 7001): a category
// that does not allow it refuses the invoice and its whole romaneio, naming that invoice; a
// category that allows it relates it.
TEST_F(DocumentosNota, ThePickerFollowsTheCategorysRomaneioRule)
{
    romaneio55([this](const char* s) { run(s); });
    // Ties 7101 to invoice 902. The messages name that invoice by its number, 7001, and not by its
    // key.
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, NOTA_SAIDA_RELACIONADA) "
        "VALUES (90001, 902, 'S', 7101)");
    // The order matters. The refusing category stores nothing and so leaves the table as the
    // second pass needs it. The other way round, the row stored by the allowing category would
    // still be there when the refusing pass expects none.
    for (int permite : {0, 1}) {
        SCOPED_TRACE(permite);
        session->execute(QStringLiteral("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET PERMITE_RELACIONAR_ROMANEIO = %1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3")
                             .arg(permite));
        session->commit();
        naNota([&](TF_Nota_Entrada_Detalhe_Novo*) {
            TF_Nota_Entrada_Detalhe_Documentos_Novo* p = F_Nota_Entrada_Detalhe_Documentos_Novo;
            p->Show();
            p->pc_Notas->SetActivePage(p->ts_nota_saida);
            digita(p->edt_romaneio_ns, QStringLiteral("55"));
            if (!permite) {
                clica(p->B_Grava);
                // The romaneio stays filled in while the number is added, and the message changes
                // from the romaneio's to the single invoice's. The number therefore takes
                // precedence over the romaneio.
                digita(p->edt_numero_nota_ns, QStringLiteral("31001"));
                clica(p->B_Grava);
                EXPECT_TRUE(p->isVisible());
                p->Close();
            } else {
                digita(p->edt_numero_nota_ns, QStringLiteral("31001"));
                clica(p->B_Grava);
                EXPECT_FALSE(p->isVisible());
            }
        },
               [&](UiScript& s) {
                   if (!permite) {
                       s.ExpectMessage(QStringLiteral("Operação não permitida: Uma ou mais Notas Saída do Romaneio 55 já está(ão) lançada(s) na Nota Entrada 7001 !"),
                                       mrOk);
                       s.ExpectMessage(QStringLiteral("Operação não permitida: A Nota Saída Informada já está lançada na Nota Entrada 7001 !"), mrOk);
                   }
               });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(documentos(), permite ? (Linhas{{"S", "-", "7101", "-", "-"}}) : Linhas{});
    }
}

// The history of an item of order 2026/77: every invoice that delivered the order with the item,
// each with what it brought itself (invoice 901: 60, invoice 904: 25), the footer adding 85.
TEST_F(DocumentosNota, ThePurchaseOrderHistoryShowsWhatEachInvoiceBroughtOfTheItem)
{
    // The order asks for 100 of material 1002 at 12 each. The item counts 85 as received, which is
    // the sum of the two deliveries below.
    run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, DATA_EMISSAO, VALOR_TOTAL, CODIGO_INDICE, "
        "CODIGO_FORNECEDOR, CODIGO_EMPRESA, ENVIADA, APROVADO) VALUES (2026, 77, 'OC-77', TRUNC(SYSDATE) - 10, 1200, 1, 10, 1, 1, 'S')");
    run("INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, CODIGO_MATERIAL, QUANTIDADE, "
        "QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, APROVADO) VALUES (2026, 77, 1, 1002, 100, 85, 12, 1200, 1)");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (904, 1, 8700, '1', 'NF', 10, "
        "TRUNC(SYSDATE) - 9, TRUNC(SYSDATE) - 8, 300, 'F', 3)");
    // Each invoice is linked to the order and has its own item of the same material: 60 x 12 = 720
    // in invoice 901, and 25 x 12 = 300 in invoice 904. The history has to keep these apart and
    // not show the order's total on both.
    for (const char* s : {"INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (901, 2026, 77)",
                          "INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (904, 2026, 77)",
                          "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE, "
                          "VALOR_UNITARIO, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL) VALUES (9011, 901, 1002, 1, 60, 12, 720, 0, 720)",
                          "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE, "
                          "VALOR_UNITARIO, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL) VALUES (9041, 904, 1002, 1, 25, 12, 300, 0, 300)"})
        run(s);
    Linhas notas;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        abreAba(d, d->TabSheetItens);
        ASSERT_TRUE(d->b_historico_ordem->Visible()) << "the item is one of a linked order";
        clica(d->b_historico_ordem);
    },
           [&](UiScript& s) {
               s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_OC_Novo"), [&](TForm* f) {
                   auto* h = static_cast<TF_Nota_Entrada_Detalhe_OC_Novo*>(f);
                   EXPECT_EQ(h->lblMaterial->Caption(), QStringLiteral("1002 - Embalagem a vácuo 30x40 cm"));
                   // Walks the rows in the order the dialog shows them, so the comparison at the
                   // end checks that order too.
                   for (h->Q_Notas->First(); !h->Q_Notas->Eof(); h->Q_Notas->Next())
                       notas.push_back({h->Q_Notas->FieldByName("DOCUMENTO")->AsString(), h->Q_Notas->FieldByName("SITUACAO")->AsString(),
                                        h->Q_Notas->FieldByName("QUANTIDADE")->AsString()});
                   EXPECT_TRUE(h->view_Notas->ShowFooter());
                   EXPECT_EQ(h->view_Notas->FooterSummaryText(h->view_Notas->GetColumnByFieldName(QStringLiteral("QUANTIDADE"))), QStringLiteral("85,0000"));
                   // 720 + 300 = 1020, shown with two decimals and a thousands point, while the
                   // quantity above has four decimals.
                   EXPECT_EQ(h->view_Notas->FooterSummaryText(h->view_Notas->GetColumnByFieldName(QStringLiteral("VALOR_TOTAL"))), QStringLiteral("1.020,00"));
                   EXPECT_TRUE(SaveScreenshot(h, QDir(test::binaryDir()).filePath(QStringLiteral("historico_ordem_compra.png"))));
                   f->Close();
               });
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The situation is shown as a word: 'A' of invoice 901 reads ABERTA and 'F' of invoice 904
    // reads FECHADA.
    EXPECT_EQ(notas, (Linhas{{"8812", "ABERTA", "60"}, {"8700", "FECHADA", "25"}}));
}

// Supply orders: the search offers the supplier's orders neither cancelled nor linked; the one
// chosen is linked to the invoice at once and comes loose again on removal.
TEST_F(DocumentosNota, SupplyOrdersAreLinkedAndRemovedAtOnce)
{
    run("INSERT INTO KORVEL_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, DESCRICAO, DATA_EMISSAO) VALUES (61, 'Goiânia - Rio Verde', TRUNC(SYSDATE) - 4)");
    // Of the three orders only the first qualifies: 302 is cancelled and 303 belongs to supplier
    // 11. The search should thus offer one.
    for (const char* s : {"INSERT INTO KORVEL_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO, "
                          "CODIGO_FORNECEDOR) VALUES (1, 61, 301, 10)",
                          "INSERT INTO KORVEL_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO, "
                          "CODIGO_FORNECEDOR, DATA_CANCELAMENTO) VALUES (2, 61, 302, 10, TRUNC(SYSDATE))",
                          "INSERT INTO KORVEL_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO, "
                          "CODIGO_FORNECEDOR) VALUES (3, 61, 303, 11)"})
        run(s);
    int oferecidas = -1;
    QString ligada;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // The group and its buttons are enabled by hand, so the test does not depend on when the
        // form itself would enable them for this invoice.
        d->gbOrdemAbastecimento->SetEnabled(true);
        d->btnAdicionaOrdemAbastecimento->SetEnabled(true);
        d->btnExcluiOrdemAbastecimento->SetEnabled(true);
        clica(d->btnAdicionaOrdemAbastecimento);
        EXPECT_EQ(d->Q_OrdemAbastecimento->RecordCount(), 1);
        // At least five digits.
        EXPECT_EQ(d->Q_OrdemAbastecimento->FieldByName(QStringLiteral("CODIGO_ORDEM_ABASTECIMENTO"))->DisplayText(), QStringLiteral("00301"));
        // Read between adding and removing, because the removal clears the link again. Finding 901
        // here shows that the link is written without saving the invoice.
        ligada = valor("SELECT NVL(TO_CHAR(SEQUENCIAL_NOTA_ENTRADA), '-') FROM KORVEL_FIS.CTE_VIAGEM_ABASTECIMENTO WHERE ID_CTE_VIAGEM_ABASTECIMENTO = 1");
        clica(d->btnExcluiOrdemAbastecimento);
        EXPECT_EQ(d->Q_OrdemAbastecimento->RecordCount(), 0);
    },
           [&](UiScript& s) {
               s.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm*) {
                   oferecidas = framework::F_PesquisaGlobal5->Query->RecordCount();
                   // The search finds the row by the order's code, 301, and not by the key of the
                   // supply row, which is 1. The number offered is taken beforehand, from the same
                   // query.
                   ASSERT_TRUE(framework::F_PesquisaGlobal5->Query->Locate(QStringLiteral("Abastecimento"), Variant(301)));
                   clica(framework::F_PesquisaGlobal5->B_OK);
               });
               s.ExpectMessage(QStringLiteral("Deseja remover a Ordem de Abastecimento selecionada?"), mrYes);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(oferecidas, 1);
    EXPECT_EQ(ligada, QStringLiteral("901"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_FIS.CTE_VIAGEM_ABASTECIMENTO WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));
}

// The conference tab shows the reception's component rows under each row only while an item of
// the invoice is a composed product.
TEST_F(DocumentosNota, TheReceptionsComponentRowsFollowTheComposedItems)
{
    // The item is of material 1001, the one the product below is tied to. That tie is how the
    // invoice's item is known to be a composed product or not.
    run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO, "
        "VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL) VALUES (9011, 901, 1001, 10, 120, 1200, 0, 1200)");
    run("INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, SEQUENCIAL_PRODUTO, ROMANEIO_COMPOSICAO) "
        "VALUES ('B01', 'Boi casado', 1001, 9801, 0)");
    // Each pass sets the flag itself and opens the invoice afresh, so neither depends on what the
    // other left behind.
    for (bool composto : {false, true}) {
        SCOPED_TRACE(composto ? "composed" : "plain");
        session->execute(QStringLiteral("UPDATE KORVEL_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = %1 WHERE SEQUENCIAL_PRODUTO = 9801").arg(composto ? 1 : 0));
        session->commit();
        // No script is given, as no window is expected to open in this test.
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
            abreAba(d, d->TabSheetConferencia);
            ASSERT_NE(d->lvl_RecepcaoFisica2, nullptr);
            // The grid level exists in both cases. What changes is the view attached to it, and
            // without a view the level has no component rows to show.
            EXPECT_EQ(d->lvl_RecepcaoFisica2->GridView(), composto ? d->view_RecepcaoFisicaDet : nullptr);
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace documentos_nota
