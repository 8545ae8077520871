// The print entry points as the host reaches them: resolved by their exact names from the built
// module, each taking the host's owner, its dot-matrix printer and the invoice key.
#include "test_support.h"

#include "platform/dotmatrix/rdprint.h"

#include <QObject>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using PrintEntry = void (*)(QObject*, korvel::dotmatrix::TRDprint*, double);

const char* const kPrintExports[] = {
    "ex_ImpressaoNotaEntradaDunvale",          "ex_imprime_nota_entrada_celvora",
    "ex_ImpressaoNotaEntradaGandolimPirelva",  "ex_imprime_nota_entrada_trovila",
    "ex_ImprimeNotaEntradaTrovilaNovo",        "ex_imprime_nota_entrada_sondrel",
    "ex_imprime_nota_entrada_sondrel_continuo", "ex_imprime_nota_entrada_sondrel_lostreno",
    "ex_imprime_nota_entrada_sondrel_farnelo", "ex_imprime_nota_entrada_sondrel_quimbra",
    "ex_imprime_nota_entrada_sondrel_varelda", "ex_imprime_nota_entrada_brestovaCP",
    "ex_imprime_nota_entrada_calvesto",        "ex_imprime_nota_entrada_ferlupa",
    "ex_ImprimeNotaEntradaJurmelo",            "ex_imprime_nota_entrada_morvane",
    "ex_imprime_nota_entrada_tusquel",         "ex_imprime_nota_entrada_pelbrano",
    // Brestova's form under the other spelling a host may use.
    "ex_imprime_nota_entrada_brestovacp",
};

TEST(PrintExports, EveryEntryPointResolvesByItsExactNameAndReachesItsLayout)
{
    void* lib = dlopen(KORVEL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    ASSERT_NE(libExit, nullptr);

    for (const char* name : kPrintExports)
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // Names differing only in case are other names.
    EXPECT_EQ(dlsym(lib, "EX_IMPRIME_NOTA_ENTRADA_TUSQUEL"), nullptr);
    EXPECT_EQ(dlsym(lib, "ex_ImpressaoNotaEntradadunvale"), nullptr);
    // The layout routines themselves are not part of the interface.
    EXPECT_EQ(dlsym(lib, "ImprimeNotaEntradaTusquel"), nullptr);

    // The host's printer object and a bare owner: the layout itself answers, asking for the
    // invoice list's record it prints from, and nothing reaches the printer.
    auto recorder = std::make_shared<korvel::dotmatrix::TRDprintRecorder>();
    korvel::dotmatrix::TRDprint printer;
    printer.SetSaida(recorder);
    QObject owner;
    auto pelbrano = reinterpret_cast<PrintEntry>(dlsym(lib, "ex_imprime_nota_entrada_pelbrano"));
    ASSERT_NE(pelbrano, nullptr);
    try {
        pelbrano(&owner, &printer, 1234);
        ADD_FAILURE() << "the entry point printed without the invoice list's record";
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains(QStringLiteral("precisa da nota de entrada aberta no formulário que a chamou"))) << e.what();
    }
    EXPECT_TRUE(recorder->Documents.empty());

    libExit();
    EXPECT_EQ(dlclose(lib), 0);
}

} // namespace
