// "&Importar" of a CT-e: the first CT-e of a freight category without a freight parameter teaches
// it from the row the clerk completed; the next CT-e of that category is matched from it and
// teaches nothing twice; a second category learns its own parameter in the same session.
#include "gravacao_fixture.h"

#include "xml_import/textos_gravacao.h"

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;
namespace tg = korvel::xml_import::txt_gravacao;

namespace de_para_gravacao_cte_test {

class GravacaoCTe : public test::GravacaoFixture {
protected:
    void SetUp() override
    {
        GravacaoFixture::SetUp();
        // The freight entries follow the automatic rules of their category; no category has its
        // freight parameter yet.
        run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = TO_DATE('01/07/2024', 'DD/MM/YYYY')");
        run("DELETE FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE");
        // The freight is taken in at the main warehouse, where the demo stocks it.
    }
    // The CT-e loaded on the form as the XML dialog hands it over, its category confirmed.
    void carregaCte(const doc::CTe& cte, const QString& categoria)
    {
        if (form)
            form->Free();
        criaForm(cte.xml(), QStringLiteral("CTE"));
        form->CarregaDadosNotaFiscal();
        form->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
        form->edt_CategoriaEntrada->SetText(categoria);
        erros.clear();
        RunHandler(form, [this] { form->edt_CategoriaEntradaExit(form->edt_CategoriaEntrada); });
        EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
        // The document's billing gives the invoice and its one duplicate: the clerk keeps the
        // invoice's title alone.
        TDataSet* titulos = form->RxMTitulos;
        ASSERT_EQ(titulos->RecordCount(), 2);
        titulos->Last();
        titulos->Delete();
    }
    // The clerk picks the freight row's warehouse with its button.
    void escolheAlmoxarifado()
    {
        TDataSet* t = form->RxMemoryData;
        t->First();
        t->Edit();
        t->FieldByName(QStringLiteral("CodigoAlmoxarifado"))->SetAsInteger(1);
        if (t->State() == dsEdit)
            t->Post();
        erros.clear();
    }
    QString materialDoFrete() { return form->RxMemoryData->FieldByName(QStringLiteral("ProdutoPara"))->AsString(); }
    // The clerk gives the freight row its material and unit.
    void completaFrete()
    {
        TDataSet* t = form->RxMemoryData;
        t->First();
        t->Edit();
        t->FieldByName(QStringLiteral("ProdutoPara"))->SetAsString(QStringLiteral("5303"));
        if (t->State() == dsEdit)
            t->Post();
        if (t->FieldByName(QStringLiteral("UnidadeMedida"))->AsString().isEmpty()) {
            t->Edit();
            t->FieldByName(QStringLiteral("UnidadeMedida"))->SetAsString(QStringLiteral("UN"));
            if (t->State() == dsEdit)
                t->Post();
        }
    }
    void salva(const doc::CTe& cte)
    {
        escolheAlmoxarifado();
        UiScript script;
        script.ExpectMessage(tg::NaoFechada, mrOk);
        importa(form);
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(cte.chave())), 1);
    }
    QStringList parametros()
    {
        return linhasSql("SELECT SEQUENCIAL_CATEGORIA_ENTRADA, MATERIAL_DESCRICAO_DE, CODIGO_MATERIAL, UNIDADE_MEDIDA, CST_ICMS"
                         " FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE ORDER BY SEQUENCIAL_CATEGORIA_ENTRADA");
    }
};

TEST_F(GravacaoCTe, EachFreightCategoryLearnsItsParameterOnceFromItsFirstCTe)
{
    doc::CTe primeiro;
    carregaCte(primeiro, QStringLiteral("3"));
    EXPECT_TRUE(materialDoFrete().isEmpty());
    completaFrete();
    salva(primeiro);
    EXPECT_EQ(parametros(), QStringList{"3|FRETE|5303|UN|000"});

    // The next CT-e of the category finds its material by itself and adds no second row.
    doc::CTe segundo;
    segundo.numero = 4712;
    carregaCte(segundo, QStringLiteral("3"));
    EXPECT_EQ(materialDoFrete(), QStringLiteral("5303"));
    salva(segundo);
    EXPECT_EQ(parametros(), QStringList{"3|FRETE|5303|UN|000"});

    // Another freight category in the same session learns its own.
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET EH_FRETE = 1, FRETE = 1, ID_MODELO_DOCUMENTO_EFD = 2 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5");
    run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, DATA_INICIAL,"
        " CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, ALIQUOTA_REDUCAO, CREDITA_ICMS)"
        " SELECT 5305, 5, UF_ORIGEM, UF_DESTINO, DATA_INICIAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, ALIQUOTA_REDUCAO,"
        " CREDITA_ICMS FROM KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS WHERE ID_PARAMETRO_IMP_ENT_ICMS = 5302");
    run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, DATA_INICIAL, CODIGO_SITUACAO_TRIBUTARIA,"
        " ALIQUOTA, CREDITA_IPI, DEBITA_IPI) SELECT 5305, 5, DATA_INICIAL, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, CREDITA_IPI, DEBITA_IPI"
        " FROM KORVEL_FIS.PARAMETRO_IMP_ENT_IPI WHERE ID_PARAMETRO_IMP_ENT_IPI = 5302");
    run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA, DATA_INICIAL,"
        " CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA_PIS, ALIQUOTA_COFINS, CREDITA_PIS, CREDITA_COFINS) SELECT 5305, 5, DATA_INICIAL,"
        " CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA_PIS, ALIQUOTA_COFINS, CREDITA_PIS, CREDITA_COFINS FROM KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS"
        " WHERE ID_PARAMETRO_IMP_ENT_PISCOFINS = 5302");
    doc::CTe terceiro;
    terceiro.numero = 4713;
    carregaCte(terceiro, QStringLiteral("5"));
    EXPECT_TRUE(materialDoFrete().isEmpty());
    completaFrete();
    salva(terceiro);
    EXPECT_EQ(parametros(), (QStringList{"3|FRETE|5303|UN|000", "5|FRETE|5303|UN|000"}));
}

} // namespace de_para_gravacao_cte_test
