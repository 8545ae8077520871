/*
 * Prepares tests that drive the invoice list form. SetUp fills the options for the fresh database
 * before the base class uses them, then selects company 1 in the session, attaches the module and
 * installs an exception handler that appends each message to erros. A test opens the form through
 * abreLista, which keeps it in lista; the key and positioning helpers read that pointer, so
 * abreLista has to come first. TearDown frees the form if one is still held and only then runs the
 * base class's own TearDown.
 */
#pragma once
// The invoice list on a fresh database with the demo invoices, attached to the module as the
// host does, on a fixed server date; errors shown by the exception window are collected.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "database/database.h"
#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"

#include <memory>
#include <set>

namespace korvel::test {

// 2026-01-15, the server's day of the demo data.
constexpr TDateTime kHoje = 46037;

class BrowseFixture : public ModuleFixture {
protected:
    void SetUp() override
    {
        freshOptions.demo = true;
        // 0.4 of a day is 09:36, so the clock has a time part while TRUNC(SYSDATE) still yields
        // kHoje.
        freshOptions.sysdate = kHoje + 0.4;
        ModuleFixture::SetUp();
        // A skip raised in the base SetUp does not end this function, so it must return before it
        // touches the session.
        if (IsSkipped())
            return;
        ui::ApplyDesktopLook();
        session->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(1); END;"));
        session->commit();
        Attach();
        ui::SetApplicationExceptionHandler([this](QObject*, const std::exception& e) {
            erros << ui::ExceptionMessage(e);
        });
    }
    void TearDown() override
    {
        // Null when a test opened no form or has already freed it and cleared the pointer.
        if (lista)
            lista->Free();
        lista = nullptr;
        invoices::vNotaImportacaoXML = false;
        // The handler captures this fixture, so it is replaced before the fixture goes away.
        ui::SetApplicationExceptionHandler({});
        ModuleFixture::TearDown();
    }
    void run(const QString& sql) { session->execute(sql); session->commit(); }

    invoices::TF_Nota_Entrada_Novo* abreLista()
    {
        lista = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        showActive(lista);
        return lista;
    }
    // The keys of the listed invoices.
    std::set<int> chaves()
    {
        std::set<int> out;
        TQuery* q = lista->Q_Nota_Entrada;
        for (int r = 0; r < lista->view_NotasEntrada->DataController()->RecordCount(); ++r)
            out.insert(int(lista->view_NotasEntrada->DataController()
                               ->Values(r, lista->view_NotasEntrada->GetColumnByFieldName("SEQUENCIAL_NOTA_ENTRADA")->Index())
                               .AsInteger()));
        // The set drops duplicates, so a key listed twice fails here, as does a grid that holds
        // fewer rows than its query.
        EXPECT_EQ(int(out.size()), q->RecordCount());
        return out;
    }
    void posiciona(int chave) { ASSERT_TRUE(lista->Q_Nota_Entrada->Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(qint64(chave)))); }
    static void clica(ui::TSpeedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    QString valor(const QString& sql) { return session->selectValue(sql).AsString(); }

    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    QStringList erros;
};

} // namespace korvel::test
