#pragma once
// The incoming-invoice list and detail form on the demo database, as clerk ANA.SOUZA of company 1
// works them on 15/01/2026; each case adds the rows it needs.
#include "module_fixture.h"
#include "test_support.h"
#include "ui_test_support.h"

#include "platform/oracle/engine.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/data/db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"

#include <QStringList>
#include <functional>

namespace korvel::test {

class NotaDemoFixture : public ModuleFixture {
protected:
    void SetUp() override
    {
        freshOptions.demo = true;
        freshOptions.sysdate = 46037 + 0.4;  // 2026-01-15
        ModuleFixture::SetUp();
        ui::ApplyDesktopLook();
        session->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(1); END;"));
        session->commit();
        session->setUser(QStringLiteral("ANA.SOUZA"));
        Attach();
        ui::UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        ui::SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ui::ExceptionMessage(e); });
    }
    void TearDown() override
    {
        if (lista)
            lista->Free();
        lista = nullptr;
        ui::SetApplicationExceptionHandler({});
        ui::UiScript::SetFailureReporter({});
        ModuleFixture::TearDown();
    }
    void run(const char* sql)
    {
        session->execute(QString::fromUtf8(sql));
        session->commit();
    }
    QString valor(const char* sql) { return Rows(QString::fromUtf8(sql)).at(0).at(0); }
    static void clica(ui::TSpeedButton* b) { ui::RunHandler(b, [b] { b->Click(); }); }
    // Opens the list on invoice 901 and runs the clerk's steps on its detail form, which is then
    // left without saving what is left; what the steps are asked comes after the form in the script.
    void naNota(const std::function<void(invoices::TF_Nota_Entrada_Detalhe_Novo*)>& passos,
                const std::function<void(ui::UiScript&)>& pedidos = {})
    {
        if (!lista) {
            lista = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
            lista->Show();
        }
        lista->btnLocaliza->Click();
        ASSERT_TRUE(lista->Q_Nota_Entrada->Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(qint64(901))));
        ui::UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](ui::TForm* f) {
            auto* d = static_cast<invoices::TF_Nota_Entrada_Detalhe_Novo*>(f);
            passos(d);
            if (d->isVisible()) {
                if (d->MainTable->State() != dsBrowse)
                    d->MainTable->Cancel();
                clica(d->B_Sair);
            }
        });
        if (pedidos)
            pedidos(script);
        lista->B_Altera->Click();
        EXPECT_EQ(script.Pending(), 0);
    }

    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    QStringList erros;
};

} // namespace korvel::test
