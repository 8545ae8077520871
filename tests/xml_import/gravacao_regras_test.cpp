// What the save learns and how it fails: the next NF-e of the supplier matched from what the
// first one taught, a database object failing halfway (nothing of the invoice stays, the form
// keeps the clerk's work and a retry distributes once), the checks that stop it before anything
// is written, the distribution of direct-application items checked to the cent, and the ICMS of
// each item under the automatic entry-tax rules. The form is handed the document directly, as the
// XML dialog does, so no invoice list is there to close the new invoice.
#include "gravacao_fixture.h"

#include "xml_import/textos_gravacao.h"
#include "xml_import/consultas_gravacao.h"
#include "xml_import/consultas_itens.h"
#include "platform/data/query.h"

#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

#include <functional>

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;
namespace tg = korvel::xml_import::txt_gravacao;

namespace de_para_gravacao_regras_test {

class GravacaoRegras : public test::GravacaoFixture {
protected:
    // The document on the form as the XML dialog hands it over, loaded and filled by the clerk.
    test::MapeamentoForm* pronto(const doc::NFe& nfe, const QString& categoria = QStringLiteral("2"))
    {
        if (form)
            form->Free();
        criaForm(nfe.xml(), QStringLiteral("NFE"));
        form->CarregaDadosNotaFiscal();
        preenche(form, categoria);
        return form;
    }
    // Saves it: without an invoice list nothing closes the invoice, and the clerk is told.
    void importaSemLista(const doc::NFe& nfe)
    {
        UiScript script;
        script.ExpectMessage(tg::NaoFechada, mrOk);
        importa(form);
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        mensagens = script.Shown();
        EXPECT_EQ(notas(nfe), 1);
    }
    int notas(const doc::NFe& nfe)
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(nfe.chave()));
    }
    QString daNota(const doc::NFe& nfe, const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%2'").arg(QString::fromLatin1(coluna), nfe.chave()));
    }
    // The rows in the document's order.
    QStringList proposta()
    {
        form->RxMemoryData->SetIndexFieldNames(QStringLiteral("id_item"));
        return linhas(form->RxMemoryData, {"ProdutoDe", "ProdutoPara", "CfopPara", "IcmsPara", "IpiPara", "CofinsPara"});
    }
    QList<DialogRequest> mensagens;
};

TEST_F(GravacaoRegras, TheNextNFeOfTheSupplierIsMatchedFromWhatTheFirstTaughtEachMappingKeptOnce)
{
    const doc::NFe primeira;
    pronto(primeira);
    // The clerk takes PIS/COFINS code 70 for the supplier's 01 in this category.
    TDataSet* t = form->RxMemoryData;
    for (t->First(); !t->Eof(); t->Next()) {
        t->Edit();
        t->FieldByName("CofinsPara")->SetAsString(QStringLiteral("70"));
        t->Post();
    }
    importaSemLista(primeira);
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens.last().text, QStringLiteral("Documento 9201 - Dados Importados com sucesso, mas a nota ficou aberta: feche-a na tela de Notas de Entrada."));
    fotoMensagem(mensagens.last(), QStringLiteral("de_para_gravacao_sem_lista.png"));
    // Without the list the invoice stays open, with its document stored.
    EXPECT_EQ(daNota(primeira, "SITUACAO"), QStringLiteral("A"));
    EXPECT_EQ(daNota(primeira, "ARQUIVO_XML"), primeira.xml());

    doc::NFe segunda;
    segunda.numero = 9202;
    pronto(segunda);
    EXPECT_EQ(proposta(), (QStringList{
                              "PLT-0450|5301|2.101|000|03|70",
                              "BND-1120|5302|2.101|000|03|70",
                              "SAC-3040|1002|2.101|000|03|70",
                          }));
    importaSemLista(segunda);
    // One row per supplier and material, per category and supplier code, however often learnt.
    EXPECT_EQ(linhasSql("SELECT CODIGO_MATERIAL, CODIGO_MATERIAL_FORNECEDOR FROM KORVEL_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_FORNECEDOR = 11"
                        " ORDER BY CODIGO_MATERIAL"),
              (QStringList{"1002|SAC-3040", "5301|PLT-0450", "5302|BND-1120"}));
    EXPECT_EQ(linhasSql("SELECT CODIGO_ST_PIS_COFINS_DE, CODIGO_ST_PIS_COFINS_PARA FROM KORVEL_MAT.DEPARA_ST_PIS_COFINS"
                        " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2"),
              QStringList{"01|70"});
    EXPECT_EQ(linhasSql("SELECT CODIGO_SITUACAO_IPI_DE, CODIGO_SITUACAO_IPI_PARA FROM KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI"
                        " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2"),
              QStringList{"053|03"});
    EXPECT_EQ(linhasSql("SELECT CODIGO_NATUREZA_OPERACAO_DE, CODIGO_NATUREZA_OPERACAO_PARA FROM KORVEL_MAT.DEPARA_NATUREZA_OPERACAO"
                        " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2"),
              QStringList{"6101|2.101"});
    // The document's units, learnt upper case for each material.
    EXPECT_EQ(linhasSql("SELECT CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO FROM KORVEL_MAT.CONVERSAO_UNIDADE"
                        " WHERE UNIDADE_MEDIDA_CONVERSAO IN ('CX', 'MIL') AND CODIGO_MATERIAL IN (1002, 5301, 5302) ORDER BY 1, 2"),
              (QStringList{"1002|CX|100", "5301|CX|6", "5302|MIL|1000"}));
}

TEST_F(GravacaoRegras, AFailureHalfwayLeavesNothingKeepsTheClerksWorkAndARetryDistributesOnce)
{
    // A freight category: the save adds its own distribution row, on the grid's first material.
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1, EMPENHO_FRETE = 77 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
    const doc::NFe nfe;
    pronto(nfe);
    const int itensAntes = conta("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA");
    const int custosAntes = conta("SELECT COUNT(*) FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA");
    const int tabelasAntes = conta("SELECT (SELECT COUNT(*) FROM KORVEL_MAT.MATERIAL_FORNECEDOR) + (SELECT COUNT(*) FROM KORVEL_MAT.CONVERSAO_UNIDADE)"
                                   " + (SELECT COUNT(*) FROM KORVEL_MAT.DEPARA_NATUREZA_OPERACAO) FROM DUAL");
    // The titles' sequence is gone: the items and costs are written by then.
    run("DROP SEQUENCE KORVEL_FIN.SQ_TITULO_PAGAR");
    importa(form);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("Erro ao importar nota 9201 - "))) << erros[0].toStdString();
    EXPECT_TRUE(erros[0].contains(QStringLiteral("SQ_TITULO_PAGAR"))) << erros[0].toStdString();
    fotoErro(erros[0], QStringLiteral("de_para_gravacao_erro.png"));
    EXPECT_EQ(notas(nfe), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA"), itensAntes);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), custosAntes);
    EXPECT_EQ(conta("SELECT (SELECT COUNT(*) FROM KORVEL_MAT.MATERIAL_FORNECEDOR) + (SELECT COUNT(*) FROM KORVEL_MAT.CONVERSAO_UNIDADE)"
                    " + (SELECT COUNT(*) FROM KORVEL_MAT.DEPARA_NATUREZA_OPERACAO) FROM DUAL"),
              tabelasAntes);
    // The form is as the clerk left it: the trays' material typed, no distribution row of the save.
    EXPECT_EQ(proposta()[1], QStringLiteral("BND-1120|5302|2.101|000|03|50"));
    EXPECT_EQ(form->RxMDistribuicaoCusto->RecordCount(), 0);
    EXPECT_EQ(form->SequencialNotaImportada, 0);

    erros.clear();
    run("CREATE SEQUENCE KORVEL_FIN.SQ_TITULO_PAGAR START WITH 5000 INCREMENT BY 1 NOCACHE");
    importaSemLista(nfe);
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT C.CODIGO_MATERIAL, C.CODIGO_EMPENHO, C.VALOR, C.CODIGO_ALMOXARIFADO FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA C,"
                                       " KORVEL_MAT.NOTA_ENTRADA N WHERE C.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
                                       " AND N.CHAVE_ACESSO_NFE = '%1'")
                            .arg(nfe.chave())),
              QStringList{"1002|77|3860|1"});
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE '9201-%'")), 3);
}

struct CasoParada {
    const char* nome;
    std::function<void(test::MapeamentoForm*, test::GravacaoFixture*)> prepara;
    const char* mensagem;
    // the message box is followed by the import error (a check inside the transaction)
    bool naTransacao;
};

struct CasoDocumento {
    const char* what;
    std::function<void(doc::NFe&)> altera;
    QString mensagem;
};

class ValorDoDocumento : public GravacaoRegras, public ::testing::WithParamInterface<CasoDocumento> {};

// What the document gives is not dropped without a word: a value the save cannot write as the
// document says stops it with its reason, and nothing is written.
TEST_P(ValorDoDocumento, IsRefusedWithItsReasonRatherThanWrittenOtherwise)
{
    const CasoDocumento& c = GetParam();
    doc::NFe nfe;
    c.altera(nfe);
    pronto(nfe);
    erros.clear();
    {
        UiScript script;
        script.ExpectMessage(c.mensagem, mrOk);
        importa(form);
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
        if (!script.Shown().isEmpty()) {
            EXPECT_EQ(script.Shown().last().text, c.mensagem);
            EXPECT_EQ(script.Shown().last().caption, tg::Informacao);
        }
    }
    EXPECT_EQ(erros, QStringList{QStringLiteral("Erro ao importar nota 9201 - Operation aborted")});
    EXPECT_EQ(notas(nfe), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE '9201-%'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Documento, ValorDoDocumento, ::testing::Values(
    CasoDocumento{"a duplicate without its due date is the clerk's to date",
                  [](doc::NFe& n) { n.duplicatas[1].dVenc.clear(); }, tg::TituloSemVencimento},
    // 8 KG of bags would be written as 8 of the material's units.
    CasoDocumento{"a unit the material neither is nor converts",
                  [](doc::NFe& n) { n.itens[2].uCom = QStringLiteral("KG"); },
                  tg::UnidadeSemConversao(QStringLiteral("KG"), QStringLiteral("3 - Saco vácuo 30x40 PA/PE"), QStringLiteral("1002"),
                                          QStringLiteral("UN"))}));

TEST_F(GravacaoRegras, EveryCheckStopsTheSaveWithItsMessageAndNothingWritten)
{
    const CasoParada casos[] = {
        {"entry date tomorrow", [](auto* m, auto*) { m->edt_Data->SetEditValue(Variant::FromDate(test::kHoje + 1)); },
         "Operação não realizada! Data Entrada não pode ser superior a data atual.", false},
        {"no entry date", [](auto* m, auto*) { m->edt_Data->SetEditValue(Variant()); },
         "Operação não realizada! Data Entrada deve ser informada", false},
        {"no emission date", [](auto* m, auto*) { m->edt_DataEmi->SetEditValue(Variant()); },
         "Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não informada.", false},
        {"emission tomorrow", [](auto* m, auto*) { m->edt_DataEmi->SetEditValue(Variant::FromDate(test::kHoje + 1)); },
         "Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não informada.", false},
        {"no category", [](auto* m, auto*) { m->edt_CategoriaEntrada->SetText(QStringLiteral("0")); },
         "Operação não realizada! Categoria de Entrada deve ser informada.", false},
        {"cattle order required", [](auto* m, auto*) { m->ordem_compra_animais = 1; },
         "Operação não realizada! Uma Ordem de Compra de Animais deve ser informada, pois na Categoria Informada é Obrigatório.", false},
        {"bulletin required", [](auto* m, auto*) { m->solicita_boletim_ocorrencia = 1; },
         "Operação não realizada! Um Boletim de Ocorrência deve ser informado, pois na Categoria Informada é Obrigatório.", false},
        {"title of another supplier, answered No",
         [](auto* m, auto*) {
             m->RxMTitulos->First();
             m->RxMTitulos->Edit();
             m->RxMTitulos->FieldByName("Fornecedor")->SetAsFloat(12);
             m->RxMTitulos->Post();
         },
         "Operação não realizada!", false},
        {"a row without its CFOP",
         [](auto* m, auto*) {
             m->RxMemoryData->First();
             m->RxMemoryData->Edit();
             m->RxMemoryData->FieldByName("CfopPara")->Clear();
             m->RxMemoryData->Post();
         },
         "Existe campo Para do CFOP que deve ser informado.", true},
        {"titles short of the invoice",
         [](auto* m, auto*) {
             m->RxMTitulos->First();
             m->RxMTitulos->Edit();
             m->RxMTitulos->FieldByName("Valor")->SetAsFloat(1299.99);
             m->RxMTitulos->Post();
         },
         "Valor dos Títulos não confere com os itens da nota.", true},
    };
    const doc::NFe nfe;
    for (const CasoParada& c : casos) {
        SCOPED_TRACE(c.nome);
        erros.clear();
        pronto(nfe);
        c.prepara(form, this);
        erros.clear();
        {
            UiScript script;
            if (QString::fromUtf8(c.mensagem) == tg::NaoRealizada)
                script.ExpectMessage(QStringLiteral("Fornecedor informado no Título a Pagar é diferente"), mrNo);
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            importa(form);
            EXPECT_EQ(script.Pending(), 0);
            if (!script.Shown().isEmpty()) {
                EXPECT_EQ(script.Shown().last().text, QString::fromUtf8(c.mensagem));
                EXPECT_EQ(script.Shown().last().caption, tg::Informacao);
                if (QString::fromUtf8(c.nome) == QLatin1String("a row without its CFOP"))
                    fotoMensagem(script.Shown().last(), QStringLiteral("de_para_gravacao_campo_cfop.png"));
            }
        }
        if (c.naTransacao)
            EXPECT_EQ(erros, QStringList{QStringLiteral("Erro ao importar nota 9201 - Operation aborted")});
        else
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(notas(nfe), 0);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVEL_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_MATERIAL = 5302"), 0);
    }
}

// Under a category that requires an expense contract, the contract's instalment may be left
// without its due date; one due before the entry date is refused.
TEST_F(GravacaoRegras, AnInstalmentWithoutItsDueDatePassesTheContractCheck)
{
    const doc::NFe nfe;
    for (const bool antes : {true, false}) {
        SCOPED_TRACE(antes);
        erros.clear();
        pronto(nfe);
        form->contrato_despesa = 1;
        form->edtContrato->SetText(QStringLiteral("77"));
        if (antes)
            form->edtDataVencimento->SetEditValue(Variant::FromDate(test::kHoje - 5));
        else
            form->edtDataVencimento->SetEditValue(Variant());
        form->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
        UiScript script;
        script.ExpectMessage(antes ? tg::VencimentoContrato : QStringLiteral("Documento 9201 - Dados Importados com sucesso"), mrOk);
        importa(form);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(notas(nfe), antes ? 0 : 1);
        form->contrato_despesa = 0;
    }
}

struct CasoDistribuicao {
    const char* nome;
    std::vector<double> valores;
    bool confere;
};

TEST_F(GravacaoRegras, TheDistributionOfADirectApplicationItemIsCheckedToTheCent)
{
    run("UPDATE KORVEL_MAT.MATERIAL SET APLICACAO_DIRETA = 1 WHERE CODIGO_MATERIAL = 5301");
    std::vector<double> muitas(82, 30.12);
    muitas.push_back(30.16);
    const CasoDistribuicao casos[] = {
        {"two shares", {1500.00, 1000.00}, true},
        {"a cent short", {1500.00, 999.99}, false},
        // 83 shares whose binary sum prints as 2499.99999999999.
        {"many shares", muitas, true},
    };
    int numero = 9300;
    for (const CasoDistribuicao& c : casos) {
        SCOPED_TRACE(c.nome);
        doc::NFe nfe;
        nfe.numero = ++numero;
        erros.clear();
        pronto(nfe);
        ASSERT_TRUE(form->RxMemoryData->Locate("ProdutoPara", Variant(QStringLiteral("5301"))));
        ASSERT_EQ(form->RxMemoryData->FieldByName("AplicacaoDireta")->AsInteger(), 1);
        TDataSet* d = form->RxMDistribuicaoCusto;
        for (double v : c.valores) {
            d->Append();
            d->FieldByName("id_item")->SetAsInteger(1);
            d->FieldByName("ProdutoPara")->SetAsString(QStringLiteral("5301"));
            d->FieldByName("CodigoContaContabil")->SetAsFloat(77);
            d->FieldByName("Valor")->SetAsFloat(v);
            d->Post();
        }
        erros.clear();
        if (c.confere) {
            importaSemLista(nfe);
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA C, KORVEL_MAT.NOTA_ENTRADA N"
                                           " WHERE C.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'")
                                .arg(nfe.chave())),
                      int(c.valores.size()));
        } else {
            importa(form);
            EXPECT_EQ(erros, QStringList{QStringLiteral("Erro ao importar nota %1 - %1 - Valor da Distribuição Financeira 2499,99 não confere com"
                                                        " os itens da nota. Item:5301 = 2500")
                                             .arg(nfe.numero)});
            EXPECT_EQ(notas(nfe), 0);
        }
    }
}

TEST_F(GravacaoRegras, UnderTheAutomaticRulesEachItemTakesTheICMSWorkedOutForItself)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = TO_DATE('01/07/2024', 'DD/MM/YYYY')");
    const doc::NFe nfe;
    pronto(nfe);
    ASSERT_TRUE(form->vImpostoEntradaAutomatico);
    // The grid stands on the last row, as after the clerk's review.
    form->RxMemoryData->Last();
    importaSemLista(nfe);
    // The rules give 12 % on the items' own values; the document's ICMS values are not taken.
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT I.CODIGO_MATERIAL, I.BASE_CALCULO_ICMS, I.ALIQUOTA_ICMS_NFE, I.VALOR_ICMS_NFE, I.ID_PARAMETRO_IMP_ENT_ICMS,"
                                       " I.LIBERADO_VALOR_ICMS_NFE FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"
                                       " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'"
                                       " ORDER BY I.CODIGO_MATERIAL")
                            .arg(nfe.chave())),
              (QStringList{"1002|340|12|40,8|5301|0", "5301|2500|12|300|5301|0", "5302|1020|12|122,4|5301|0"}));
}

// The save and the item lookups keep their statements and bind them again for each row: each
// row's value is bound as it is, whatever the type of the row before (an untaxed item's rate of
// 0 and then a taxed one's 17,5; a whole quantity and then a fraction).
TEST_F(GravacaoRegras, AKeptStatementBindsEachRowsValueAsItIs)
{
    const QStringList texto{QStringLiteral("SELECT :V V FROM DUAL")};
    xml_import::ConsultasGravacao gravacao;
    xml_import::ConsultasItens itens;
    for (const Variant& v : {Variant(0), Variant(17.5), Variant(10), Variant(2.5), Variant(QStringLiteral("3,75")), Variant()}) {
        const QString esperado = v.IsNull() ? QString() : v.AsString();
        EXPECT_EQ(gravacao.abre(texto, {{QStringLiteral("V"), v}})->Fields(0)->AsString(), esperado) << esperado.toStdString();
        EXPECT_EQ(itens.abre(texto, {{QStringLiteral("V"), v}})->Fields(0)->AsString(), esperado) << esperado.toStdString();
    }
}

} // namespace de_para_gravacao_regras_test

namespace de_para_gravacao_regras_test {

TEST_F(GravacaoRegras, ADocumentTheDatabaseCannotKeepIsReportedAndNothingOfTheInvoiceStays)
{
    // A database that keeps no document over 4,000 characters, as a short text column would
    // refuse it: the NF-e is longer.
    database->registry().addTrigger(QStringLiteral("KORVEL_MAT.NOTA_ENTRADA"), [](oracle::Session& s, oracle::TriggerEvent e, const QString& rowid) {
        if (e != oracle::TriggerEvent::Update)
            return;
        const Variant tamanho = s.selectValue(QStringLiteral("SELECT LENGTH(ARQUIVO_XML) FROM KORVEL_MAT.NOTA_ENTRADA WHERE ROWID = :R"), {{"R", rowid}});
        if (!tamanho.IsNull() && tamanho.AsInteger() > 4000)
            oracle::raiseOra(12899, QStringLiteral("valor muito grande para a coluna ARQUIVO_XML (real: %1, máximo: 4000)").arg(tamanho.AsInteger()));
    });
    const doc::NFe nfe;
    ASSERT_GT(nfe.xml().size(), 4000);
    pronto(nfe);
    importa(form);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("Erro ao importar nota 9201 - "))) << erros[0].toStdString();
    EXPECT_TRUE(erros[0].contains(QStringLiteral("ARQUIVO_XML"))) << erros[0].toStdString();
    EXPECT_EQ(notas(nfe), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE '9201-%'")), 0);
    EXPECT_EQ(form->SequencialNotaImportada, 0);
}

} // namespace de_para_gravacao_regras_test
