// The demo's collected NF-e and CT-e imported as a newcomer does on the demo database, as the
// user the demo is made for, with nothing seeded: the clerk types the entry date and the
// category, and the material of each item the supplier never sold before; what is saved is the
// document's, item by item, with its taxes and titles.
#include "fixture_de_para.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "xml_import/textos_gravacao.h"

using namespace korvel;
using namespace korvel::ui;
namespace tg = korvel::xml_import::txt_gravacao;

namespace demo_importacao_test {

class ImportacaoDemo : public test::DeParaFixture {
protected:
    void SetUp() override
    {
        freshOptions.user = QStringLiteral("ANA.SOUZA");
        DeParaFixture::SetUp();
    }
    QString chave(int numero)
    {
        return valor(QStringLiteral("SELECT CHAVE_ACESSO FROM KORVEL_FIS.MDE_CONSULTARETORNO WHERE NNF = %1").arg(numero));
    }
    QStringList linhasSql(const QString& sql)
    {
        QStringList out;
        auto st = session->prepare(sql);
        st->execute();
        while (st->next()) {
            QStringList r;
            for (int i = 0; i < st->columnCount(); ++i)
                r << st->value(i).AsString();
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }
    // Imports the collected document from the list's import tab: `clerk` fills the form, the save
    // runs, and the close's own dialogs are answered; what was shown is returned.
    QList<DialogRequest> importa(const QString& documento, const std::function<void(MapeamentoForm*)>& clerk)
    {
        auto* f = marcaNaAba(documento);
        QList<DialogRequest> vistos;
        bool salvo = false;
        {
            UiScript script;
            script.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](TForm* t) {
                auto* m = qobject_cast<MapeamentoForm*>(t);
                ASSERT_NE(m, nullptr);
                clerk(m);
                UiScript gravacao;
                // The close that follows is the detail form's: whatever it says, the import's
                // last word names the document, and the invoice opens in the detail form.
                gravacao.ExpectMessage(QStringLiteral("Documento ") + m->NumeroNota + QStringLiteral(" - "), mrOk);
                gravacao.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&gravacao](TForm* d) {
                    // Leaving an invoice the close left with divergences asks first.
                    auto* detalhe = qobject_cast<invoices::TF_Nota_Entrada_Detalhe_Novo*>(d);
                    if (detalhe && detalhe->MainTable->FieldByName("SITUACAO")->AsString() == QLatin1String("D"))
                        gravacao.ExpectMessage(QStringLiteral("Ainda possue(m) divergência(s) para esta nota"), mrYes);
                    d->SetModalResult(mrCancel);
                });
                RunHandler(m, [m] { m->B_GravaClick(m->B_Grava); });
                salvo = gravacao.Pending() == 0;
                vistos = gravacao.Shown();
            });
            clica(f->b_importa_nota);
            EXPECT_EQ(script.Pending(), 0) << f->redtResultado->Text().toStdString();
        }
        EXPECT_TRUE(salvo) << erros.join('\n').toStdString();
        lista->Free();
        lista = nullptr;
        return vistos;
    }
    static void materialDe(MapeamentoForm* m, const char* codigoFornecedor, const char* material)
    {
        TDataSet* t = m->RxMemoryData;
        for (t->First(); !t->Eof(); t->Next())
            if (t->FieldByName("ProdutoDe")->AsString() == QLatin1String(codigoFornecedor)) {
                EXPECT_TRUE(t->FieldByName("ProdutoPara")->AsString().isEmpty()) << codigoFornecedor;
                t->Edit();
                t->FieldByName("ProdutoPara")->SetAsString(QString::fromLatin1(material));
                t->Post();
                return;
            }
        ADD_FAILURE() << codigoFornecedor << " not in the grid";
    }
    void entradaECategoria(MapeamentoForm* m, const char* categoria)
    {
        m->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
        m->edt_CategoriaEntrada->SetText(QString::fromLatin1(categoria));
        RunHandler(m, [m] { m->edt_CategoriaEntradaExit(m->edt_CategoriaEntrada); });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    }
};

TEST_F(ImportacaoDemo, TheCollectedNFeIsSavedAsItsDocumentSaysWithNothingButTheClerksPartTyped)
{
    const QString nfe = chave(9123);
    importa(nfe, [&](MapeamentoForm* m) {
        entradaECategoria(m, "2");
        // The trays and the corner boards were never bought from Minuano.
        materialDe(m, "BND-1120", "5302");
        materialDe(m, "CNT-2010", "5304");
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // number | supplier | total | products | freight type | key | user
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT NOTA_ENTRADA, CODIGO_FORNECEDOR, VALOR_TOTAL, TOTAL_PRODUTOS, TIPO_FRETE, CHAVE_ACESSO_NFE, USUARIO"
                                       " FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(nfe)),
              QStringList{QStringLiteral("9123|11|4860|4860|C|%1|ANA.SOUZA").arg(nfe)});
    // material | quantity in its unit | bought | unit | ICMS code, rate and value credited | IPI code | PIS and COFINS
    EXPECT_EQ(linhasSql(QStringLiteral(
                  "SELECT I.CODIGO_MATERIAL, I.QUANTIDADE, I.QUANTIDADE_CONVERSAO, I.CODIGO_UNIDADE_MEDIDA, I.CODIGO_SITUACAO_TRIBUTARIA,"
                  " I.ICMS, I.VALOR_ICMS_NFE, I.CREDITA_ICMS, I.SITUACAO_TRIBUTARIA_IPI, I.VALOR_PIS_NFE, I.VALOR_COFINS_NFE"
                  " FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
                  " AND N.CHAVE_ACESSO_NFE = '%1' ORDER BY I.CODIGO_MATERIAL").arg(nfe)),
              (QStringList{
                  "1002|800|8|CX|000|12|40,8|1|03|5,61|25,84",
                  "5301|240|40|CX|000|12|300|1|03|41,25|190",
                  "5302|12000|12|MIL|000|12|122,4|1|03|16,83|77,52",
                  "5304|20|20|PC|000|12|120|1|03|16,5|76",
              }));
    // The three duplicates, in the species the demo's titles take.
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT T.NUMERO_TITULO, T.VALOR, TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY'), T.SEQUENCIAL_ESPECIE_TITULO"
                                       " FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.NOTA_ENTRADA N"
                                       " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'"
                                       " ORDER BY T.NUMERO_TITULO").arg(nfe)),
              (QStringList{"9123-1|1620|12/02/2026|1", "9123-2|1620|14/03/2026|1", "9123-3|1620|13/04/2026|1"}));
}

TEST_F(ImportacaoDemo, TheCollectedCTeOfThatNFeIsSavedWithItsFreightTaxesAndTitle)
{
    const QString cte = chave(4567);
    // The CT-e carries the NF-e collected with it, which a clerk enters and closes first; its
    // closing is the detail form's business, so the NF-e is taken here as the close leaves it.
    const QString nfe = chave(9123);
    importa(nfe, [&](MapeamentoForm* m) {
        entradaECategoria(m, "2");
        materialDe(m, "BND-1120", "5302");
        materialDe(m, "CNT-2010", "5304");
    });
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE CHAVE_ACESSO_NFE = '%1'").arg(nfe));
    erros.clear();
    // The CT-e handed to the form as the XML dialog does: with no invoice list to close it in,
    // the save stops after the commit and says so.
    criaForm(valor(QStringLiteral("SELECT ARQUIVO_XML FROM KORVEL_FIS.MDE_XMLNFE WHERE CHAVE_ACESSO = '%1'").arg(cte)), QStringLiteral("CTE"));
    form->CarregaDadosNotaFiscal();
    entradaECategoria(form, "3");
    form->RxMemoryData->First();
    EXPECT_EQ(form->RxMemoryData->FieldByName("ProdutoPara")->AsString(), QStringLiteral("5303")) << "the freight parameter's material";
    {
        UiScript script;
        script.ExpectMessage(tg::NaoFechada, mrOk);
        RunHandler(form, [this] { form->B_GravaClick(form->B_Grava); });
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // number | kind | total | the towns of the start and end of the carriage | key
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT NOTA_ENTRADA, ESPECIE, VALOR_TOTAL, ORIGEM_FRETE, DESTINO_FRETE, CHAVE_ACESSO_NFE"
                                       " FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(cte)),
              QStringList{QStringLiteral("4567|CTe|1875,4|4115200|5221403|%1").arg(cte)});
    // The freight item carries the ICMS the carrier charged (12 % of 1.875,40).
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT I.CODIGO_MATERIAL, I.CODIGO_UNIDADE_MEDIDA, I.BASE_CALCULO_ICMS, I.ICMS, I.VALOR_ICMS_NFE, I.CREDITA_ICMS"
                                       " FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"
                                       " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'").arg(cte)),
              QStringList{QStringLiteral("5303|UN|1875,4|12|225,05|1")});
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT T.NUMERO_TITULO, T.VALOR, T.CODIGO_FORNECEDOR FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.NOTA_ENTRADA N"
                                       " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'").arg(cte)),
              QStringList{QStringLiteral("4567-1|1875,4|12")});
}

} // namespace demo_importacao_test
