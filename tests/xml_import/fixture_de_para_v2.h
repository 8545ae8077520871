#pragma once
// The version-2 mapping form on the demo database, handed a document as its openers do: the
// fixture of its loading, matching, editing and saving tests.
#include "documentos_v2.h"
#include "fixture_de_para.h"

#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "platform/data/query.h"

#include <memory>

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;
using xml_import::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo;

namespace de_para_v2_test {

using FormV2 = TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo;

class DeParaV2 : public test::DeParaFixture {
protected:
    void TearDown() override
    {
        if (v2)
            v2->Free();
        v2 = nullptr;
        DeParaFixture::TearDown();
    }
    // The mappings earlier imports taught decide, not the entry-tax rules.
    void modoMapeamento() { run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL"); }
    // What imports of Minuano's codes taught: the film and the bags, the latter by an accented code.
    void aprendidos()
    {
        run("INSERT INTO KORVEL_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
            " VALUES (5301, 11, 'PLT-0450')");
        run(QStringLiteral("INSERT INTO KORVEL_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
                           " VALUES (1002, 11, 'EMB-AÇÚ-01')"));
    }
    // The form as an opener hands it the document, then shown (on the screen, or headless as the
    // multi-CT-e import drives it) and entered today.
    FormV2* carrega(const QString& xml, const QString& especie, bool naTela = false)
    {
        v2 = CreateForm<FormV2>(nullptr);
        v2->CodigoEmpresa = 1;
        v2->UfEmpresa = QStringLiteral("GO");
        v2->nEspecie = especie;
        v2->XMLDocument1->SetActive(false);
        v2->XMLDocument1->SetXML(xml);
        v2->ExecutaWS(especie);
        if (naTela)
            v2->show();
        else
            RunHandler(v2, [this] { v2->FormShow(v2); });
        v2->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
        return v2;
    }
    void confirma(const QString& categoria, const std::function<void(UiScript&)>& dialogos = {})
    {
        erros.clear();
        UiScript script;
        if (dialogos)
            dialogos(script);
        v2->edt_CategoriaEntrada->SetText(categoria);
        RunHandler(v2, [this] { v2->edt_CategoriaEntradaExit(v2->edt_CategoriaEntrada); });
        EXPECT_EQ(script.Pending(), 0);
    }
    // The item rows, the named fields of each joined by '|' (numbers as the shortest text).
    QStringList grade(const QStringList& campos)
    {
        QStringList out;
        TDataSet* t = v2->RxMemoryData;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList r;
            for (const QString& c : campos) {
                TField* f = t->FieldByName(c);
                r << (f->DataType() == ftFloat && !f->IsNull() ? QString::number(f->AsFloat()) : f->AsString());
            }
            out << r.join(QLatin1Char('|'));
        }
        return out;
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

    FormV2* v2 = nullptr;
};


// The clerk's edits of the item grid: answers of the search window, rows by position, values typed.
class GradeV2 : public DeParaV2 {
protected:
    // The search window's answer: the row whose first column holds `escolha` (Null cancels); the
    // codes offered are kept.
    void pesquisa(UiScript& script, const Variant& escolha, QStringList* oferecidos = nullptr)
    {
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [=](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            if (oferecidos)
                for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
                    *oferecidos << p->Query->Fields(0)->AsString();
            if (escolha.IsNull()) {
                p->B_Cancela->Click();
                return;
            }
            ASSERT_TRUE(p->Query->Locate(p->Query->Fields(0)->FieldName(), escolha)) << VarToStr(escolha).toStdString();
            p->B_OK->Click();
        });
    }
    TDataSet* linha(int i)
    {
        TDataSet* t = v2->RxMemoryData;
        if (t->State() != dsBrowse)
            t->Post();
        t->First();
        t->MoveBy(i);
        return t;
    }
    QString campo(int i, const char* nome) { return linha(i)->FieldByName(QString::fromLatin1(nome))->AsString(); }
    // Types a value into a field of the row as the grid writes it; what the checks raise goes to `erros`.
    void digita(int i, const char* nome, const QString& valor)
    {
        linha(i);
        RunHandler(v2, [&] {
            v2->RxMemoryData->Edit();
            v2->RxMemoryData->FieldByName(QString::fromLatin1(nome))->SetAsString(valor);
            v2->RxMemoryData->Post();
        });
    }
};

} // namespace de_para_v2_test
