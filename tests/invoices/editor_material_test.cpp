// The cooperative's clerk says what an incoming item is and where it goes: the material typed or
// searched, the supplier's own code, the warehouse, the remittance note of goods back from
// storage and "Aplicação Direta"; with the automatic entry tax in force the rules fill and lock
// the tax fields, the missing ones are named, and the rules an item came from can be looked at.
#include "paginas_item_fixture.h"

#include "framework/bases/U_PesquisaGlobal.h"
#include "framework/bases/U_PesquisaGlobal2.h"
#include "framework/forms/screen_helpers.h"
#include "invoices/U_MsgRegraNaoLocalizada.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/ui/cxvgrid.h"

#include <QGroupBox>
#include <QMap>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_editor_material_test {

namespace {

using namespace korvel;
using namespace korvel::ui;
using korvel::invoices::F_Nota_Entrada_Detalhe_Item_RegrasImposto;

class MaterialDoItem : public korvel::test::PaginasDoItem {
protected:
    void SetUp() override
    {
        PaginasDoItem::SetUp();
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ID_PAIS, UF) VALUES (2, 'Cooperativa Filial Norte', 1, 'MT')",
                 "INSERT INTO KORVEL_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) VALUES (2, 1, 'Peças')",
                 "INSERT INTO KORVEL_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) VALUES (7, 2, 'Norte')",
                 "INSERT INTO KORVEL_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES (51, '1201.90.00')",
                 // A material in the company's own warehouse; one whose own warehouse is another
                 // company's but stocked here in two; one without any warehouse; a blocked one.
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, CODIGO_ALMOXARIFADO, ID_CLASSIFICACAO_FISCAL, "
                 "TIPO_MATERIAL, UTILIZA_LOTE_VALIDADE) VALUES (3001, 'Adubo NPK 10-10-10', 'SC', 2, 51, 'M', 0)",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, CODIGO_ALMOXARIFADO, TIPO_MATERIAL) VALUES "
                 "(3002, 'Correia transportadora', 'UN', 7, 'M')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL) VALUES (3003, 'Amostra grátis', "
                 "'UN', 'M')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, CODIGO_ALMOXARIFADO, TIPO_MATERIAL, ATIVO) "
                 "VALUES (3004, 'Inseticida descontinuado', 'UN', 1, 'P', 0)",
                 "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (2, 3001, 1)",
                 "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 3001, 0)",
                 "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (2, 3002, 1)",
                 "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 3002, 1)",
                 "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (7, 3002, 1)",
                 "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 3004, 1)",
                 "INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO) VALUES (3001, 'KG', 0.02)",
                 "INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO) VALUES (3001, 'SC', 1)",
                 // The suppliers' own codes of the materials.
                 "INSERT INTO KORVEL_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (3001, 20, "
                 "'NPK-10')",
                 "INSERT INTO KORVEL_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (3002, 21, "
                 "'CT-500')",
                 // The company's automatic cost discount, and the sales products of two materials:
                 // one with PIS/COFINS substitution, which takes no discount.
                 "INSERT INTO KORVEL_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, DESCONTO_AUTOMATICO_CUSTO, PERCENTUAL_DESCONTO_CUSTO) VALUES (1, 1, "
                 "2.5)",
                 "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, SUBSTITUICAO_PIS_COFINS) "
                 "VALUES ('NPK', 'Adubo NPK', 3001, 'SC', 0)",
                 "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, SUBSTITUICAO_PIS_COFINS) "
                 "VALUES ('CORREIA', 'Correia', 3002, 'UN', 1)",
                 "COMMIT"})
            run(s);
        // The browse row also says what the supplier is: a logistics operator in the Simples
        // Nacional for the cleaning company, nothing for the others.
        QString sql = Q_Nota->SQL().Text();
        // In place of the page fixture's own "nothing" for every supplier, so each column is there once.
        const QString nada = QStringLiteral("0 NATUREZA_ESTABELECIMENTO, 0 ENQUADRAMENTO,");
        ASSERT_TRUE(sql.contains(nada));
        sql.replace(nada, QStringLiteral("DECODE(N.CODIGO_FORNECEDOR, 21, 3, 0) NATUREZA_ESTABELECIMENTO, DECODE(N.CODIGO_FORNECEDOR, 21, 2, 0) "
                                         "ENQUADRAMENTO,"));
        Q_Nota->SQL().SetText(sql);
    }
    // A new item on the invoice: the clerk's part runs in the editor, which is left unsaved.
    void novoItem(const std::function<void(TForm*)>& acao)
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](TForm* f) {
            acao(f);
            if (f->isVisible()) {
                script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
                editor->B_Sair->Click();
            }
        });
        form->b_add_itemClick(form->b_add_item);
        EXPECT_EQ(script.Pending(), 0);
    }
    // The automatic entry tax from the first of March, with an ICMS, an IPI and a PIS/COFINS rule
    // for the insumos category (each left out on request).
    void regras(bool icms, bool ipi, bool piscofins)
    {
        run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = DATE '2026-03-01'");
        run("INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA, "
            "CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('000', 'Tributada integralmente', 1, 0, 0, 0)");
        if (icms)
            run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, "
                "DATA_INICIAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, PERC_ST_INTERNO, PERC_ST_MVA, CREDITA_ICMS, "
                "CREDITA_ICMS_ST, CREDITA_DIFERENCIAL_ALIQUOTA, USUARIO_CRIACAO, DATA_CRIACAO, DIFAL_FORMA_CALCULO) VALUES (701, 31, 'RS', 'RS', "
                "DATE '2026-01-01', '1.101', '000', 12, 17, 35.5, 1, 0, 0, 'FISCAL', TO_DATE('2026-02-03 14:25', 'YYYY-MM-DD HH24:MI'), 'D')");
        if (ipi)
            run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, DATA_INICIAL, "
                "CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, CREDITA_IPI) VALUES (702, 31, DATE '2026-01-01', '49', 0, 0)");
        if (piscofins)
            run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA, "
                "ID_ENTIDADE, DATA_INICIAL, CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA_PIS, "
                "ALIQUOTA_COFINS, CREDITA_PIS, CREDITA_COFINS) VALUES (703, 31, 1, DATE '2026-01-01', 9, 109, '70', 0, 0, 0, 0)");
        run("COMMIT");
    }
};

// Typing a material fills the item from the register; the default warehouse is the material's
// own when it is the company's, else its lowest active stock warehouse in the company; an
// unknown code and a material without any warehouse are refused, a blocked one only noted.
TEST_F(MaterialDoItem, TheMaterialFillsTheItemOrIsRefused)
{
    struct Caso {
        const char* material;
        const char* mensagem;  // the dialog the clerk sees, or empty
        const char* nome;
        const char* unidade;
        const char* almoxarifado;
        const char* nomeAlmoxarifado;
        const char* desconto;  // PERCENTUAL_DESCONTO
    } casos[] = {
        {"3001", "", "Adubo NPK 10-10-10", "SC", "2", "Peças", "2,5"},
        {"3002", "", "Correia transportadora", "UN", "1", "Sede", "0"},
        {"3003", "Este material não possui almoxarifado !", "Amostra grátis", "UN", "", "", ""},
        {"3004", "Código informado pertence a um material Bloqueado, verifique!", "Inseticida descontinuado", "UN", "1", "Sede", ""},
        {"9999", "Código Informado não é um material cadastrado!", "", "", "", "", ""},
    };
    nota(800, 20, 31);
    naNota(800);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.material);
        novoItem([&](TForm* f) {
            UiScript script;
            if (*c.mensagem)
                script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            digita(f, editor->DBEdit1, QString::fromLatin1(c.material), editor->DBEdit11);
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
            EXPECT_EQ(campo("CODIGO_MATERIAL"), QString::fromLatin1(c.material)) << "the typed code stays";
            EXPECT_EQ(campo("NOME_MATERIAL"), QString::fromUtf8(c.nome));
            EXPECT_EQ(campo("UNIDADE_ENTRADA"), QString::fromLatin1(c.unidade));
            EXPECT_EQ(campo("CODIGO_ALMOXARIFADO"), QString::fromLatin1(c.almoxarifado));
            EXPECT_EQ(campo("NOME_ALMOXARIFADO"), QString::fromUtf8(c.nomeAlmoxarifado));
            EXPECT_EQ(campo("PERCENTUAL_DESCONTO"), QString::fromLatin1(c.desconto));
        });
    }
    // The first material, seen whole: its classification, its purchase unit and its unit list.
    novoItem([&](TForm* f) {
        digita(f, editor->DBEdit1, QStringLiteral("3001"), editor->DBEdit11);
        EXPECT_EQ(campo("CODIGO_NCM"), QStringLiteral("1201.90.00"));
        EXPECT_EQ(campo("NCM"), QStringLiteral("12019000")) << "digits only";
        EXPECT_EQ(campo("ID_CLASSIFICACAO_FISCAL"), QStringLiteral("51"));
        EXPECT_EQ(campo("DESC_UNIDADE_ENTRADA"), QStringLiteral("Saco"));
        EXPECT_EQ(campo("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("SC")) << "bought in its stock unit";
        EXPECT_EQ(editor->Q_Unidade->RecordCount(), 2);
        EXPECT_TRUE(editor->cbTipoAplicacao->Enabled());
        EXPECT_TRUE(ui::SaveScreenshot(f, foto(QStringLiteral("item_material.png"))));
    });
}

// The supplier's own code names the material (and its units and warehouse) without the
// material's register defaults; an unknown code is refused and leaves the material as it was.
TEST_F(MaterialDoItem, TheSuppliersCodeNamesTheMaterial)
{
    nota(801, 20, 31);
    naNota(801);
    novoItem([&](TForm* f) {
        digita(f, editor->Edit1, QStringLiteral("NPK-10"), editor->DBEdit13);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(campo("CODIGO_MATERIAL"), QStringLiteral("3001"));
        EXPECT_EQ(campo("NOME_MATERIAL"), QStringLiteral("Adubo NPK 10-10-10"));
        EXPECT_EQ(campo("CODIGO_MATERIAL_FORNECEDOR"), QStringLiteral("NPK-10"));
        EXPECT_EQ(campo("UNIDADE_ENTRADA"), QStringLiteral("SC"));
        EXPECT_EQ(campo("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("SC"));
        EXPECT_EQ(campo("CODIGO_ALMOXARIFADO"), QStringLiteral("2")) << "the material's own warehouse";
        EXPECT_TRUE(campo("CODIGO_NCM").isEmpty()) << "the register's defaults come only through the material exit";
        // Another supplier's code is not this supplier's.
        UiScript script;
        script.ExpectMessage(QStringLiteral("Código Material Fornecedor não Cadastrado !"), mrOk);
        digita(f, editor->Edit1, QStringLiteral("CT-500"), editor->DBEdit13);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(campo("CODIGO_MATERIAL"), QStringLiteral("3001"));
    });
}

// The warehouse must be the company's and hold an active stock record of the material.
TEST_F(MaterialDoItem, TheWarehouseIsCheckedAndSearched)
{
    struct Caso {
        const char* almoxarifado;
        const char* mensagem;
        const char* nome;  // NOME_ALMOXARIFADO afterwards
    } casos[] = {
        {"2", "", "Peças"},
        {"7", "ATENÇÃO: O almoxarifado 7 não pertence a empresa 1, ou não pertence ao material 3001! Por favor, verifique! ", "Peças"},
        {"1", "Operação não permitida! Almoxarifado 1 desativado para o Material 3001! Verifique o cadastro de Materiais!", "Peças"},
    };
    nota(802, 20, 31);
    naNota(802);
    novoItem([&](TForm* f) {
        digita(f, editor->DBEdit1, QStringLiteral("3001"), editor->DBEdit11);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.almoxarifado);
            UiScript script;
            if (*c.mensagem)
                script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            digita(f, editor->DBEdit11, QString::fromLatin1(c.almoxarifado), editor->DBEdit13);
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(campo("NOME_ALMOXARIFADO"), QString::fromUtf8(c.nome));
        }
        // The search offers the company's active stock warehouses of the material only.
        QStringList oferecidos;
        UiScript script;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal"), [&](TForm* pesquisa) {
            auto* q = framework::F_PesquisaGlobal->Query;
            for (q->First(); !q->Eof(); q->Next())
                oferecidos << q->FieldByName(QStringLiteral("Código"))->AsString();
            q->First();
            pesquisa->SetModalResult(mrOk);
        });
        age(f, [&] { editor->b_almoxarifado->Click(); });
        EXPECT_EQ(oferecidos, QStringList{QStringLiteral("2")});
        EXPECT_EQ(campo("CODIGO_ALMOXARIFADO"), QStringLiteral("2"));
        EXPECT_EQ(campo("NOME_ALMOXARIFADO"), QStringLiteral("Peças"));
    });
}

// With the suppliers' codes in use the search shows this supplier's code beside each material
// (the supplier bound, never pasted in), a blocked material in red, and the chosen material is
// entered as if typed.
TEST_F(MaterialDoItem, TheMaterialSearchListsTheSuppliersCodesAndBlockedInRed)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET UTILIZA_MATERIAL_FORNECEDOR = 1");
    run("COMMIT");
    nota(803, 20, 31);
    naNota(803);
    novoItem([&](TForm* f) {
        QMap<QString, QString> codigos;
        QMap<QString, QColor> cores;
        UiScript script;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal2"), [&](TForm* pesquisa) {
            auto* p = framework::F_PesquisaGlobal2;
            auto* q = p->Query;
            // The supplier goes to the statement as a parameter, never as its number.
            EXPECT_TRUE(q->SQL().Text().contains(QStringLiteral(":CODIGO_FORNECEDOR"))) << q->SQL().Text().toStdString();
            EXPECT_FALSE(q->SQL().Text().contains(QStringLiteral(",20)"))) << q->SQL().Text().toStdString();
            for (q->First(); !q->Eof(); q->Next())
                codigos[q->FieldByName(QStringLiteral("Código"))->AsString()] = q->FieldByName(QStringLiteral("Código Fornecedor"))->AsString();
            for (int linha = 0; linha < q->RecordCount(); ++linha) {
                TCustomDBGrid::TCellStyle estilo;
                p->DBGrid1->OnDrawColumnCell(linha, p->DBGrid1->Columns(0), estilo);
                cores[VarToStr(q->RowValue(linha, q->FieldByName(QStringLiteral("Código"))))] = estilo.TextColor;
            }
            EXPECT_TRUE(ui::SaveScreenshot(pesquisa, foto(QStringLiteral("item_pesquisa_material.png"))));
            ASSERT_TRUE(q->Locate(QStringLiteral("Código"), Variant(3001)));
            pesquisa->SetModalResult(mrOk);
        });
        age(f, [&] { editor->b_fornecedor->Click(); });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(codigos.value(QStringLiteral("3001")), QStringLiteral("NPK-10"));
        EXPECT_FALSE(codigos.contains(QStringLiteral("3002"))) << "only another supplier's code: left out";
        EXPECT_TRUE(codigos.contains(QStringLiteral("2001"))) << "a material without suppliers' codes is listed";
        EXPECT_EQ(cores.value(QStringLiteral("3004")), QColor(Qt::red));
        EXPECT_NE(cores.value(QStringLiteral("2001")), QColor(Qt::red));
        EXPECT_EQ(campo("CODIGO_MATERIAL"), QStringLiteral("3001"));
        EXPECT_EQ(campo("NOME_MATERIAL"), QStringLiteral("Adubo NPK 10-10-10")) << "the material exit ran";
        EXPECT_EQ(campo("CODIGO_ALMOXARIFADO"), QStringLiteral("2"));
    });
}

// A service is always a direct application; a product never is.
TEST_F(MaterialDoItem, DirectApplicationFollowsTheMaterialsType)
{
    nota(804, 21, 32);
    naNota(804);
    novoItem([&](TForm* f) {
        digita(f, editor->DBEdit1, QStringLiteral("2003"), editor->DBEdit11);
        EXPECT_EQ(campo("APLICACAO_DIRETA"), QStringLiteral("1"));
        EXPECT_TRUE(editor->cbTipoAplicacao->Checked());
        EXPECT_FALSE(editor->cbTipoAplicacao->Enabled());
    });
    novoItem([&](TForm* f) {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Código informado pertence a um material Bloqueado, verifique!"), mrOk);
        digita(f, editor->DBEdit1, QStringLiteral("3004"), editor->DBEdit11);
        script.ExpectMessage(QStringLiteral("Não é possível selecionar a opção Aplicação Direta pois se trata de um produto"), mrOk);
        age(f, [&] { QTest::mouseClick(editor->cbTipoAplicacao, Qt::LeftButton, {}, QPoint(6, 8)); });
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_FALSE(editor->cbTipoAplicacao->Checked());
        EXPECT_EQ(campo("APLICACAO_DIRETA"), QStringLiteral("0"));
    });
}

// An existing item's distribution keeps "Aplicação Direta" on; without distribution lines the
// box goes off and the distribution page with it.
TEST_F(MaterialDoItem, DirectApplicationStaysOnWhileTheItemIsDistributed)
{
    nota(814, 21, 32);
    item(814, 9814, 2001, "UN", 1, 500, "1.101");
    item(814, 9815, 3001, "SC", 2, 80, "1.101");
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET APLICACAO_DIRETA = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 814");
    run("INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (4102, 'Pesagem de cargas')");
    run("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
        "CODIGO_ALMOXARIFADO, CODIGO_EMPENHO, VALOR) VALUES (1, 814, 2001, 1, 4102, 500)");
    run("COMMIT");
    naNota(814);
    ASSERT_TRUE(form->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(9814)));
    noEditor([&](TForm* f) {
        ASSERT_TRUE(editor->cbTipoAplicacao->Checked());
        editor->cbTipoAplicacao->SetEnabled(true);
        UiScript script;
        script.ExpectMessage(QStringLiteral("Não é possível desabilitar esta opção, pois existe uma ou mais distribuições financeiras relacionadas !"),
                             mrOk);
        age(f, [&] { QTest::mouseClick(editor->cbTipoAplicacao, Qt::LeftButton, {}, QPoint(6, 8)); });
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(editor->cbTipoAplicacao->Checked());
        EXPECT_EQ(campo("APLICACAO_DIRETA"), QStringLiteral("1"));
    });
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 814")),
              QStringLiteral("1"));
    ASSERT_TRUE(form->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(9815)));
    noEditor([&](TForm* f) {
        ASSERT_TRUE(editor->tsDistribuicao->TabVisible());
        editor->cbTipoAplicacao->SetEnabled(true);
        age(f, [&] { QTest::mouseClick(editor->cbTipoAplicacao, Qt::LeftButton, {}, QPoint(6, 8)); });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(campo("APLICACAO_DIRETA"), QStringLiteral("0"));
        EXPECT_FALSE(editor->tsDistribuicao->TabVisible());
        EXPECT_FALSE(editor->DBMemo1->Enabled());
    });
}

// Passing through the material of an unchanged stored item leaves its register values alone,
// but the rules of the automatic mode are still applied.
TEST_F(MaterialDoItem, AnUnchangedItemTakesTheRulesButNotTheRegister)
{
    regras(true, true, true);
    nota(815, 20, 31);
    item(815, 9816, 3001, "KG", 100, 2, "1.556");
    // Stored as the editor computes it on showing, so that showing changes nothing.
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET BASE_CALCULO_ICMS = 200, BASE_DIFERENCIAL_ALIQUOTA = 200, TRIBUTACAO_ALTERADA_MANUAL = 0, "
        "IPI = 0, BASE_CALCULO_ICMS_ST = 0, ALIQUOTA_ICMS_ST = 0, ALIQUOTA_REDUCAO_ICMS_ST = 0, IMPRIME_OBS_LIVROS = 0, "
        "IMPRIME_OBS_ALIQUOTA_ICMS = 0, IMPRIME_OBS_ALIQUOTA_REDUCAO = 0, IMPRIME_OBS_BASE_CALCULO_ICMS = 0, IMPRIME_OBS_VALOR_ICMS = 0, "
        "VALOR_DIFERENCIAL_ALIQUOTA = 0, VALOR_IPI_NFE = 0, VALOR_PIS_NFE = 0, VALOR_COFINS_NFE = 0, LIBERA_BASE_DIF_ALIQUOTA = 0, "
        "CREDITA_PIS = 0, CREDITA_COFINS = 0, POSSUI_EXCECAO_BASE_PIS_COFINS = 0, DEDUZ_ICMS_BASE_PIS = 0, DEDUZ_ICMS_BASE_COFINS = 0, "
        "DEDUZ_FECP_BASE_PIS = 0, DEDUZ_FECP_BASE_COFINS = 0 WHERE SEQUENCIAL_ITEM_ENTRADA = 9816");
    run("COMMIT");
    naNota(815);
    noEditor([&](TForm* f) {
        ASSERT_FALSE(framework::RegistroAlterado(form->Q_Item_Entrada));
        age(f, [&] { editor->DBEdit1->SetFocus(); });
        age(f, [&] { f->SetActiveControl(editor->DBEdit13); });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(campo("UNIDADE_ENTRADA"), QStringLiteral("KG")) << "the register's unit is SC";
        EXPECT_EQ(campo("CODIGO_ALMOXARIFADO"), QStringLiteral("1"));
        EXPECT_EQ(campo("ID_PARAMETRO_IMP_ENT_ICMS"), QStringLiteral("701"));
        EXPECT_EQ(campo("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("1.101"));
    });
}

// In automatic mode the rules fill and lock the tax fields and remember where they came from;
// the rule window shows them; a missing rule is named and nothing a rule would fill is kept.
TEST_F(MaterialDoItem, TheEntryTaxRulesFillTheItemAndTheirWindowShowsThem)
{
    regras(true, true, true);
    nota(805, 20, 31);
    naNota(805);
    novoItem([&](TForm* f) {
        digita(f, editor->DBEdit1, QStringLiteral("3001"), editor->DBEdit11);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(campo("ID_PARAMETRO_IMP_ENT_ICMS"), QStringLiteral("701"));
        EXPECT_EQ(campo("ID_PARAMETRO_IMP_ENT_IPI"), QStringLiteral("702"));
        EXPECT_EQ(campo("ID_PARAMETRO_IMP_ENT_PISCOFINS"), QStringLiteral("703"));
        EXPECT_EQ(campo("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("1.101"));
        EXPECT_EQ(campo("DESCRICAO_NATUREZA_OPERACAO"), QStringLiteral("Compra para industrialização")) << "the CFOP exit ran";
        EXPECT_EQ(campo("CODIGO_SITUACAO_TRIBUTARIA"), QStringLiteral("000"));
        EXPECT_EQ(campo("ICMS"), QStringLiteral("12"));
        EXPECT_EQ(campo("ALIQUOTA_ICMS_ST"), QStringLiteral("35,5")) << "the margin, not the internal ST rate";
        EXPECT_EQ(campo("CREDITA_ICMS"), QStringLiteral("1"));
        EXPECT_EQ(campo("SITUACAO_TRIBUTARIA_IPI"), QStringLiteral("49"));
        EXPECT_EQ(campo("SITUACAO_TRIBUTARIA_PIS"), QStringLiteral("70"));
        EXPECT_EQ(campo("SITUACAO_TRIBUTARIA_COFINS"), QStringLiteral("70"));
        EXPECT_EQ(campo("CODIGO_BASE_CREDITO"), QStringLiteral("9"));
        for (TControl* c : std::initializer_list<TControl*>{editor->DBEdit18, editor->b_cfop, editor->DBEdit20, editor->DBEdit4,
                                                            editor->cbCreditaICMS, editor->cbCreditaIPI})
            EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
        EXPECT_TRUE(editor->DBEdit16->Enabled()) << "a rule without a reduction frees its field";
        EXPECT_TRUE(editor->btnVisualizaRegrasImpostos->Visible());

        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto"), [&](TForm* janela) {
            auto* w = F_Nota_Entrada_Detalhe_Item_RegrasImposto;
            auto linha = [](TcxDBVerticalGrid* g, const QString& legenda) {
                for (int r = 0; r < g->RowCount(); ++r)
                    if (g->RowCaption(r) == legenda)
                        return g->RowText(r);
                return QStringLiteral("<no row>");
            };
            EXPECT_EQ(w->vgICMS->RowCount(), 26);
            EXPECT_EQ(w->vgIPI->RowCount(), 15);
            EXPECT_EQ(w->vgPISCOFINS->RowCount(), 20);
            EXPECT_EQ(linha(w->vgICMS, QStringLiteral("Código Regra")), QStringLiteral("701"));
            EXPECT_EQ(linha(w->vgICMS, QStringLiteral("Categoria")), QStringLiteral("Compra de insumos"));
            EXPECT_EQ(linha(w->vgICMS, QStringLiteral("Alíquota")), QStringLiteral("12,00"));
            EXPECT_EQ(linha(w->vgICMS, QStringLiteral("ST MVA")), QStringLiteral("35,50"));
            EXPECT_EQ(linha(w->vgICMS, QStringLiteral("Data Criação")), QStringLiteral("03/02/2026 14:25"));
            EXPECT_EQ(linha(w->vgICMS, QStringLiteral("Forma Cálculo")), QStringLiteral("Base Dupla (Por Dentro)"));
            EXPECT_EQ(linha(w->vgIPI, QStringLiteral("CST")), QStringLiteral("49"));
            EXPECT_EQ(linha(w->vgPISCOFINS, QStringLiteral("Razão Social")), QStringLiteral("Metalúrgica Serra Gaúcha Ltda"));
            janela->resize(1000, janela->height());
            QApplication::processEvents();
            for (QGroupBox* g : {static_cast<QGroupBox*>(w->gbICMS), static_cast<QGroupBox*>(w->gbIPI), static_cast<QGroupBox*>(w->gbPISCOFINS)})
                EXPECT_EQ(g->width(), 300);
            janela->resize(1008, 561);
            QApplication::processEvents();
            EXPECT_TRUE(ui::SaveScreenshot(janela, foto(QStringLiteral("item_regras_impostos.png"))));
            w->B_Sair->Click();
        });
        age(f, [&] { editor->btnVisualizaRegrasImpostos->Click(); });
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(ui::SaveScreenshot(f, foto(QStringLiteral("item_regras_aplicadas.png"))));
    });
}

// Only the IPI rule missing: the window shows only its box, right under the item's group; the
// fields a rule fills are emptied and locked and the material stays.
TEST_F(MaterialDoItem, AMissingRuleIsNamedAndItsFieldsAreCleared)
{
    regras(true, false, true);
    nota(806, 21, 31);
    naNota(806);
    novoItem([&](TForm* f) {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_MsgRegraNaoLocalizada"), [&](TForm* janela) {
            auto* m = static_cast<invoices::TF_MsgRegraNaoLocalizada*>(janela);
            EXPECT_FALSE(m->gbICMS->isVisibleTo(m));
            EXPECT_TRUE(m->gbIPI->isVisibleTo(m));
            EXPECT_FALSE(m->gbPISCOFINS->isVisibleTo(m));
            EXPECT_EQ(m->gbIPI->Top(), 0) << "directly under the item group";
            EXPECT_EQ(m->DBEdit6->Text(), QStringLiteral("Operador Logístico"));
            EXPECT_EQ(m->DBEdit15->Text(), QStringLiteral("Simples Nacional"));
            EXPECT_TRUE(m->DBEdit7->Text().isEmpty());
            EXPECT_EQ(janela->size(), QSize(618, 498));
            janela->resize(800, 600);
            EXPECT_EQ(janela->size(), QSize(618, 498)) << "the window keeps its size";
            EXPECT_TRUE(ui::SaveScreenshot(janela, foto(QStringLiteral("item_regra_nao_localizada.png"))));
            m->cxButton1->Click();
        });
        digita(f, editor->DBEdit1, QStringLiteral("3001"), editor->DBEdit11);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(campo("CODIGO_MATERIAL"), QStringLiteral("3001"));
        for (const char* c : {"CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA", "ICMS", "SITUACAO_TRIBUTARIA_PIS"})
            EXPECT_TRUE(campo(c).isEmpty()) << c;
        EXPECT_FALSE(editor->DBEdit18->Enabled());
        EXPECT_FALSE(editor->DBEdit20->Enabled());
        EXPECT_EQ(editor->findChildren<invoices::TF_MsgRegraNaoLocalizada*>().size(), 0) << "released after use";
    });
}

// No rule at all: the three boxes, stacked in the order ICMS, IPI, PIS/COFINS.
TEST_F(MaterialDoItem, AllRulesMissingShowTheirBoxesInOrder)
{
    regras(false, false, false);
    nota(813, 20, 31);
    naNota(813);
    novoItem([&](TForm* f) {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_MsgRegraNaoLocalizada"), [&](TForm* janela) {
            auto* m = static_cast<invoices::TF_MsgRegraNaoLocalizada*>(janela);
            for (QWidget* g : {static_cast<QWidget*>(m->gbICMS), static_cast<QWidget*>(m->gbIPI), static_cast<QWidget*>(m->gbPISCOFINS)})
                EXPECT_TRUE(g->isVisibleTo(m)) << g->objectName().toStdString();
            EXPECT_EQ(m->gbICMS->Top(), 0);
            EXPECT_EQ(m->gbIPI->Top(), m->gbICMS->Top() + m->gbICMS->Height());
            EXPECT_EQ(m->gbPISCOFINS->Top(), m->gbIPI->Top() + m->gbIPI->Height());
            EXPECT_TRUE(m->DBEdit6->Text().isEmpty()) << "a supplier of no particular nature";
            EXPECT_TRUE(ui::SaveScreenshot(janela, foto(QStringLiteral("item_regras_nao_localizadas.png"))));
            m->cxButton1->Click();
        });
        digita(f, editor->DBEdit1, QStringLiteral("3001"), editor->DBEdit11);
        EXPECT_EQ(script.Pending(), 0);
    });
}

// A return category and an invoice entered before the mode's start are handled by hand; an
// item filled by hand shows three empty rule grids.
TEST_F(MaterialDoItem, RulesAreNotAppliedByHandAndTheirWindowThenIsEmpty)
{
    regras(true, true, true);
    run("INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
        "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, DEVOLUCAO) VALUES (33, 'Devolução de insumos', 0, 1, 1, 0, 0, 0, 1)");
    run("COMMIT");
    nota(807, 20, 33);
    nota(808, 20, 31, "2026-02-20");
    for (int chave : {807, 808}) {
        SCOPED_TRACE(chave);
        naNota(chave);
        novoItem([&](TForm* f) {
            digita(f, editor->DBEdit1, QStringLiteral("3001"), editor->DBEdit11);
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
            EXPECT_TRUE(campo("ID_PARAMETRO_IMP_ENT_ICMS").isEmpty());
            EXPECT_TRUE(campo("CODIGO_NATUREZA_OPERACAO").isEmpty());
            EXPECT_TRUE(editor->DBEdit18->Enabled());
            EXPECT_TRUE(editor->DBEdit20->Enabled());
            EXPECT_FALSE(editor->btnVisualizaRegrasImpostos->Visible());
        });
    }
    // The window opened for an item without rules.
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto"), [&](TForm*) {
        auto* w = F_Nota_Entrada_Detalhe_Item_RegrasImposto;
        for (TcxDBVerticalGrid* g : {w->vgICMS, w->vgIPI, w->vgPISCOFINS})
            for (int r = 0; r < g->RowCount(); ++r)
                EXPECT_TRUE(g->RowText(r).isEmpty()) << g->RowCaption(r).toStdString();
        w->B_Sair->Click();
    });
    F_Nota_Entrada_Detalhe_Item_RegrasImposto->ChamaTela(0, 0, 0);
    EXPECT_EQ(script.Pending(), 0);
}

// Goods back from storage name the remittance note they left on; a number that is not such a
// note of the supplier with the material is refused and the note cleared.
TEST_F(MaterialDoItem, TheRemittanceNoteIsLookedUp)
{
    for (const char* s : {
             "INSERT INTO KORVEL_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, REMESSA_ARMAZENAGEM) VALUES (1, 'Remessa "
             "para armazém', 1)",
             "INSERT INTO KORVEL_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE, RAZAO_SOCIAL) VALUES (90, 1, 'Metalúrgica Serra Gaúcha Ltda')",
             "INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SITUACAO, CODIGO_CLIENTE, "
             "SEQUENCIAL_CATEGORIA_PEDIDO, DATA_SAIDA) VALUES (4401, 1, 5521, '1', 'I', 90, 1, DATE '2026-01-15')",
             "INSERT INTO KORVEL_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, CODIGO_PRODUTO, QUANTIDADE) VALUES "
             "(1, 4401, 'NPK', 40)",
             "COMMIT"})
        run(s);
    nota(809, 20, 31);
    naNota(809);
    form->vRealizaApontamentoRetornoNotaRemessa = 1;
    novoItem([&](TForm* f) {
        EXPECT_TRUE(editor->PanelNotaRemessa->isVisibleTo(f));
        digita(f, editor->DBEdit1, QStringLiteral("3001"), editor->DBEdit11);
        digita(f, editor->edtNotaRemessa, QStringLiteral("5521"), editor->DBEdit13);
        EXPECT_EQ(campo("SEQUENCIAL_NOTA_SAIDA"), QStringLiteral("4401"));
        UiScript script;
        script.ExpectMessage(QStringLiteral("Atenção! Nota Remessa não localizada. Por favor verifique."), mrOk);
        digita(f, editor->edtNotaRemessa, QStringLiteral("5522"), editor->DBEdit13);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(campo("SEQUENCIAL_NOTA_SAIDA").isEmpty());
        EXPECT_EQ(campo("NOTA_REMESSA"), QStringLiteral("5522")) << "the typed number stays";
    });
}

// A rule lookup that fails reports which tax it was and why, and nothing a rule would fill
// is kept.
TEST_F(MaterialDoItem, AFailingRuleLookupIsReportedAndItsFieldsCleared)
{
    regras(true, true, true);
    run("DROP TABLE KORVEL_FIS.PARAMETRO_IMP_ENT_IPI");
    nota(810, 20, 31);
    naNota(810);
    novoItem([&](TForm* f) {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: \r"), mrOk);
        digita(f, editor->DBEdit1, QStringLiteral("3001"), editor->DBEdit11);
        EXPECT_EQ(script.Pending(), 0);
        ASSERT_EQ(script.Shown().size(), 1);
        const QString texto = script.Shown().at(0).text;
        EXPECT_EQ(texto.count(QStringLiteral("Ocorreu um erro")), 1) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("PARAMETRO_IMP_ENT_IPI"), Qt::CaseInsensitive)) << texto.toStdString();
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        for (const char* c : {"CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA", "ICMS"})
            EXPECT_TRUE(campo(c).isEmpty()) << c << " was filled by the ICMS rule before the failure";
        EXPECT_FALSE(editor->DBEdit18->Enabled());
    });
}

// A company abroad takes the value-added tax of the material: with all five parameters they
// fill the item and lock the CFOP; without them the clerk is told and the material stays.
TEST_F(MaterialDoItem, ACompanyAbroadTakesTheMaterialsValueAddedTax)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 5860");
    // Such a company gives every new item IPI code 003, registered as any code it uses.
    run("INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('003', "
        "'Entrada não tributada', 'E', 3)");
    // The material's IVA heading, registered as a taxed one.
    run("INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA, "
        "CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('010', 'Gravada', 1, 0, 0, 0)");
    run("INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('1.102', 'Compra "
        "para comercialização', 'DE', 'E')");
    run("UPDATE KORVEL_MAT.MATERIAL SET IVA_CODIGO_CFOP = '1.102', IVA_RUBRO = '010', IVA_INCISO = 'A', IVA_CAIXA = '22', IVA_ALIQUOTA = 22 "
        "WHERE CODIGO_MATERIAL = 3001");
    run("UPDATE KORVEL_MAT.MATERIAL SET IVA_CODIGO_CFOP = '1.102', IVA_RUBRO = '010' WHERE CODIGO_MATERIAL = 3002");
    run("COMMIT");
    nota(811, 20, 31);
    naNota(811);
    novoItem([&](TForm* f) {
        digita(f, editor->DBEdit1, QStringLiteral("3001"), editor->DBEdit11);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(campo("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("1.102"));
        EXPECT_EQ(campo("CODIGO_SITUACAO_TRIBUTARIA"), QStringLiteral("010"));
        EXPECT_EQ(campo("IVA_INCISO"), QStringLiteral("A"));
        EXPECT_EQ(campo("IVA_CAIXA"), QStringLiteral("22"));
        EXPECT_EQ(campo("ICMS"), QStringLiteral("22"));
        EXPECT_FALSE(editor->DBEdit18->Enabled());
        EXPECT_FALSE(editor->b_cfop->Enabled());
    });
    novoItem([&](TForm* f) {
        UiScript script;
        script.ExpectMessage(QStringLiteral("O Produto informado 3002 - Correia transportadora\r não possui Parametros IVA cadastrado"), mrOk);
        digita(f, editor->DBEdit1, QStringLiteral("3002"), editor->DBEdit11);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(campo("CODIGO_MATERIAL"), QStringLiteral("3002"));
        EXPECT_TRUE(campo("IVA_INCISO").isEmpty());
        EXPECT_TRUE(campo("CODIGO_NATUREZA_OPERACAO").isEmpty()) << "an incomplete set of parameters is not taken";
    });
}

// The size grid of the purchase orders the invoice delivers is copied into the item, one row
// per grid row of the material's order items.
TEST_F(MaterialDoItem, TheOrdersSizeGridIsCopiedIntoTheItem)
{
    for (const char* s : {
             "INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA) VALUES (812, 55, "
             "2026)",
             "INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, ID_ITEM_COMPRA, CODIGO_MATERIAL) "
             "VALUES (2026, 55, 1, 501, 3001)",
             "INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, ID_ITEM_COMPRA, CODIGO_MATERIAL) "
             "VALUES (2026, 55, 2, 502, 3002)",
             "INSERT INTO KORVEL_MAT.ITEM_COMPRA_GRADE (ID_ITEM_COMPRA_GRADE, ID_ITEM_COMPRA, T1, T2, DESTINO, TIPO) VALUES (1, 501, 4, 6, "
             "'Loja 1', 'A')",
             "INSERT INTO KORVEL_MAT.ITEM_COMPRA_GRADE (ID_ITEM_COMPRA_GRADE, ID_ITEM_COMPRA, T1, T2, DESTINO, TIPO) VALUES (2, 501, 1, 0, "
             "'Loja 2', 'A')",
             "INSERT INTO KORVEL_MAT.ITEM_COMPRA_GRADE (ID_ITEM_COMPRA_GRADE, ID_ITEM_COMPRA, T1, T2, DESTINO, TIPO) VALUES (3, 502, 9, 9, "
             "'Loja 1', 'A')",
             "COMMIT"})
        run(s);
    nota(812, 20, 31);
    item(812, 9812, 3001, "SC", 11, 80, "1.101");
    naNota(812);
    noEditor([&](TForm*) {
        editor->Verifica_Insercao_Automatica();
        EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) || '/' || SUM(T1) || '/' || MIN(DESTINO) FROM KORVEL_MAT.ITEM_ENTRADA_GRADE WHERE "
                                    "SEQUENCIAL_ITEM_ENTRADA = 9812")),
                  QStringLiteral("2/5/Loja 1"));
    });
}

} // namespace

} // namespace invoices_editor_material_test
