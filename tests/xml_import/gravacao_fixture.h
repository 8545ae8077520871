#pragma once
// The save of the mapping form on the demo database: the clerk's part of the form (entry date,
// category, the material of the one item the supplier never sold before) and the rows the new
// invoice leaves, as texts a table of cases compares.
#include "itens_de_para.h"

#include "framework/erro/U_Erro.h"
#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

namespace korvel::test {

class GravacaoFixture : public ItensFixture {
protected:
    void SetUp() override
    {
        ItensFixture::SetUp();
        modoMapeamento();
        // Account 77 (freight and consumption) is in the company's chart, as the distribution checks.
        session->execute("INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (77, 'Fretes e consumo')");
        session->execute("INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA)"
                         " VALUES (977, '77', 'Fretes e consumo', 1)");
        // The company's code 000 is the taxed one.
        session->execute("UPDATE KORVEL_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_TRIBUTACAO = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '000'");
        session->commit();
    }

    // What the clerk does on the form before "&Importar": the entry date, the category, and the
    // trays' material, which the supplier's code does not find yet.
    void preenche(MapeamentoForm* m, const QString& categoria = QStringLiteral("2"))
    {
        m->edt_Data->SetEditValue(Variant::FromDate(kHoje));
        m->edt_CategoriaEntrada->SetText(categoria);
        ui::RunHandler(m, [m] { m->edt_CategoriaEntradaExit(m->edt_CategoriaEntrada); });
        EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
        erros.clear();
        TDataSet* t = m->RxMemoryData;
        for (t->First(); !t->Eof(); t->Next())
            if (t->FieldByName("ProdutoDe")->AsString() == QLatin1String("BND-1120") && t->FieldByName("ProdutoPara")->AsString().isEmpty()) {
                t->Edit();
                t->FieldByName("ProdutoPara")->SetAsString(QStringLiteral("5302"));
                t->Post();
            }
    }
    // "&Importar" as the clerk presses it: what it raises goes where the exception window would show it.
    void importa(MapeamentoForm* m)
    {
        ui::RunHandler(m, [m] { m->B_GravaClick(m->B_Grava); });
    }

    // The mapping form, when it comes up, filled as the clerk fills it and imported.
    void esperaMapeamentoImportado(ui::UiScript& script)
    {
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [this](ui::TForm* t) {
            auto* m = qobject_cast<MapeamentoForm*>(t);
            ASSERT_NE(m, nullptr);
            preenche(m);
            importa(m);
        });
    }

    // The rows a statement gives, each as its columns joined by '|'.
    QStringList linhasSql(const QString& sql)
    {
        QStringList out;
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(sql);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList r;
            for (int i = 0; i < q->FieldCount(); ++i)
                r << q->Fields(i)->AsString();
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }
    int conta(const QString& sql) { return session->selectValue(sql).AsInteger(); }

    // The message a dialog showed, drawn as the desktop draws it, to look at.
    static void fotoMensagem(const ui::DialogRequest& r, const QString& arquivo)
    {
        QMessageBox box;
        box.setWindowTitle(r.caption);
        box.setText(r.text);
        box.setIcon(r.icon == ui::mtWarning       ? QMessageBox::Warning
                    : r.icon == ui::mtError       ? QMessageBox::Critical
                    : r.icon == ui::mtInformation ? QMessageBox::Information
                                                  : QMessageBox::Question);
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.show();
        QApplication::processEvents();
        EXPECT_TRUE(ui::SaveScreenshot(&box, QDir(QStringLiteral("screenshots")).filePath(arquivo)));
    }
    // The exception window on an error of the save, as the clerk sees it.
    static void fotoErro(const QString& mensagem, const QString& arquivo)
    {
        auto* janela = ui::CreateForm<framework::TF_Erro>(nullptr);
        ui::UiScript script;
        script.ExpectModal(QStringLiteral("F_Erro"), [&](ui::TForm* f) {
            f->Show();
            QApplication::processEvents();
            EXPECT_TRUE(ui::SaveScreenshot(f, QDir(QStringLiteral("screenshots")).filePath(arquivo)));
            f->SetModalResult(ui::mrOk);
        });
        janela->Translate(nullptr, Exception(mensagem));
        janela->Free();
    }
};

} // namespace korvel::test
