#pragma once
// The payables list on a fresh database with the demo titles, attached to the module as the host
// does, on a fixed server and workstation day; errors shown by the exception window are collected.
#include "module_fixture.h"
#include "test_support.h"
#include "ui_test_support.h"

#include "database/database.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <set>

namespace korvel::test {

// 2026-01-15, the server's day of the demo data.
constexpr TDateTime kHojeTitulos = 46037;

class PayablesFixture : public ModuleFixture {
protected:
    void SetUp() override
    {
        freshOptions.demo = true;
        freshOptions.sysdate = kHojeTitulos + 0.4;
        ModuleFixture::SetUp();
        ui::ApplyDesktopLook();
        relogio = std::make_unique<ui::FakeClock>(kHojeTitulos + 0.4);
        session->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(1); END;"));
        session->commit();
        session->setUser(QStringLiteral("ANA.SOUZA"));
        Attach();
        ui::SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ui::ExceptionMessage(e); });
    }
    void TearDown() override
    {
        if (lista)
            lista->Free();
        lista = nullptr;
        ui::SetApplicationExceptionHandler({});
        relogio.reset();
        ModuleFixture::TearDown();
    }
    void run(const QString& sql)
    {
        session->execute(sql);
        session->commit();
    }
    QString valor(const QString& sql) { return session->selectValue(sql).AsString(); }

    payables::TF_Titulo_Pagar* abreLista()
    {
        lista = ui::CreateForm<payables::TF_Titulo_Pagar>(nullptr);
        showActive(lista);
        return lista;
    }
    std::set<int> chaves()
    {
        std::set<int> out;
        TQuery* q = lista->Q_TituloPagar;
        for (q->First(); !q->Eof(); q->Next())
            out.insert(int(q->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->AsInteger()));
        return out;
    }
    void posiciona(int chave)
    {
        ASSERT_TRUE(lista->Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), Variant(qint64(chave))));
    }
    void marca(bool abertos, bool liquidados, bool vencidos)
    {
        lista->CheckBox1->SetChecked(abertos);
        lista->CheckBox2->SetChecked(liquidados);
        lista->CheckBox3->SetChecked(vencidos);
    }
    QString foto(const QString& nome) { return QDir(binaryDir()).filePath(nome); }
    // Opens the title on the detail form from a fresh list; the callback works the shown form
    // (with the script, for the windows it opens), which is then left without saving the title.
    void trabalhaNoTitulo(int chave, const std::function<void(payables::TF_Titulo_Pagar_Detalhe*, ui::UiScript&)>& trabalha)
    {
        if (lista)
            lista->Free();
        abreLista();
        marca(true, true, true);
        lista->B_Pesquisa->Click();
        posiciona(chave);
        ui::UiScript script;
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm* form) {
            auto* d = static_cast<payables::TF_Titulo_Pagar_Detalhe*>(form);
            trabalha(d, script);
            if (d->MainTable->State() != dsBrowse)
                d->MainTable->Cancel();
            QTest::mouseClick(d->B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    }

    std::unique_ptr<ui::FakeClock> relogio;
    payables::TF_Titulo_Pagar* lista = nullptr;
    QStringList erros;
};

} // namespace korvel::test
