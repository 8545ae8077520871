// The browse form's way to the print entry points: the configuration names the export, and the
// module looks it up in its own export table by that exact name. Here the entry points are built
// into the test program, whose export table plays the library's.
#include "module_fixture.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/erro/U_Erro.h"
#include "framework/print/rotina_exportada.h"
#include "platform/oracle/engine.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

using namespace korvel;

extern "C" void ex_imprime_nota_entrada_celvora(QObject*, korvel::dotmatrix::TRDprint*, double);
extern "C" void ex_ImprimeNotaEntradaJurmelo(QObject*, korvel::dotmatrix::TRDprint*, double);

namespace {

class PrintLookup : public test::ModuleFixture {};

TEST_F(PrintLookup, TheConfiguredExportIsFoundAndItsRefusalReachesTheExceptionWindow)
{
    Attach();
    session->execute(QStringLiteral("DELETE FROM KORVEL.CONFIG_KORVEL"));
    session->execute(QStringLiteral("INSERT INTO KORVEL.CONFIG_KORVEL (IMPRIME_NOTA_ENTRADA) VALUES ('ex_imprime_nota_entrada_celvora')"));
    session->execute(QStringLiteral("COMMIT"));

    Variant nome;
    U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("imprime_nota_entrada"), nome);
    ASSERT_EQ(nome.AsString(), QStringLiteral("ex_imprime_nota_entrada_celvora"));
    framework::TImprimeNotaEntrada imprime = framework::BuscaImpressaoNotaEntrada(nome.AsString());
    ASSERT_EQ(imprime, &ex_imprime_nota_entrada_celvora);
    EXPECT_EQ(framework::BuscaImpressaoNotaEntrada(QStringLiteral("ex_ImprimeNotaEntradaJurmelo")), &ex_ImprimeNotaEntradaJurmelo);

    // Run as a handler of the browse form: the refusal goes to the exception window.
    ui::UiScript script;
    QString shown;
    script.ExpectModal(QStringLiteral("F_Erro"), [&](ui::TForm* f) {
        shown = static_cast<framework::TF_Erro*>(f)->Memo1->Text();
        f->SetModalResult(ui::mrOk);
    });
    QObject owner;
    EXPECT_FALSE(ui::RunHandler(&owner, [&] { imprime(&owner, nullptr, 42); }));
    // The layout is built: an invoice that does not exist is its refusal.
    EXPECT_EQ(shown, QString::fromUtf8("Nota de entrada 42 não encontrada para impressão."));
}

TEST_F(PrintLookup, OnlyExactNamesOfTheModulesOwnExportsAreFound)
{
    const char* refused[] = {
        "",
        "EX_IMPRIME_NOTA_ENTRADA_CELVORA",   // the same name in other case
        "ex_imprime_nota_entrada_celvora ",  // a trailing blank of a hand-typed value
        "ex_imprime_nota_entrada_inexistente",
        "ImprimeNotaEntradaCelvora",         // the layout routine is no export
        "printf",                            // exported, but by another library
    };
    for (const char* name : refused)
        EXPECT_EQ(framework::BuscaImpressaoNotaEntrada(QString::fromUtf8(name)), nullptr) << name;
}

} // namespace
