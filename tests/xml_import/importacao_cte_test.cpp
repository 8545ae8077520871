// A CT-e of layout 3.00 or 4.00 in the mapping form: the header, the carrier, the titles from the
// billing group or from the carrier's instalment plan, the documents it carries, and its import
// without a screen from the multi-CT-e tab.
#include "fixture_de_para.h"

#include "invoices/U_Nota_Entrada_Novo.h"

#include <QCoreApplication>
#include <QRegularExpression>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::MapeamentoForm;
namespace doc = korvel::test::documentos;

namespace de_para_cte_test {

class ImportacaoCTe : public test::DeParaFixture {
protected:
    void SetUp() override
    {
        DeParaFixture::SetUp();
        // The demo's closed invoice of Minuano and its closed CT-e of Rodosul.
        kNotaDemo = valor("SELECT CHAVE_ACESSO_NFE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
        kCteDemo = valor("SELECT CHAVE_ACESSO_NFE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 4");
    }
    QString kNotaDemo, kCteDemo;
    static QStringList relacionados(MapeamentoForm* m)
    {
        return linhas(m->RxMemoryDocRelacionados,
                      {"chaveacesso", "tipo_doc", "especie", "serie", "Nota", "Mod", "Valor", "NotaNaoEncontrada", "situacao"});
    }
};

class PorVersao : public ImportacaoCTe, public ::testing::WithParamInterface<const char*> {};

TEST_P(PorVersao, TheTabHandsTheCteToTheFormWhichLoadsHeaderCarrierTitlesAndCarriedInvoices)
{
    doc::CTe cte;
    cte.versao = QString::fromLatin1(GetParam());
    const QString desconhecida = doc::chaveAcesso("35", "2601", "57219834000190", "55", 3, 77123, 1);
    cte.nfes = {kNotaDemo, desconhecida};
    coleta(cte);
    importaPelaAba(cte.chave(), [&](MapeamentoForm* m) {
        EXPECT_EQ(xml_import::vTipoDocumentoXML, QStringLiteral("CTe"));
        EXPECT_EQ(m->nEspecie, QStringLiteral("CTE"));
        EXPECT_EQ(m->ChaveAcessoNFe, cte.chave()) << "the 44 digits without the prefix";
        EXPECT_EQ(m->NumeroNota, QStringLiteral("4711"));
        EXPECT_EQ(m->Especie, QStringLiteral("57"));
        EXPECT_EQ(m->DataEmissao, QStringLiteral("14/01/2026"));
        EXPECT_EQ(m->ValorTotal, QStringLiteral("1875.40"));
        EXPECT_EQ(m->valorServico, QStringLiteral("1875.40"));
        EXPECT_EQ(m->TotalProdutos, QStringLiteral("0"));
        EXPECT_EQ(m->SubstituicaoICMS, QStringLiteral("0"));
        EXPECT_DOUBLE_EQ(m->nValotTotalNF, 1875.40);
        EXPECT_EQ(m->cMunicipioOrigem, QStringLiteral("4115200"));
        EXPECT_EQ(m->cMunicipioDestino, QStringLiteral("5221403"));
        EXPECT_EQ(m->UFIni, QStringLiteral("PR"));
        EXPECT_EQ(m->UFFim, QStringLiteral("GO"));
        EXPECT_EQ(m->L_Remetente->Caption(), QStringLiteral("Transportadora Rodosul Ltda"));
        EXPECT_EQ(m->codFornec, 12);
        EXPECT_EQ(m->UF, QStringLiteral("PR"));
        EXPECT_EQ(m->L_Valor->Caption(), QStringLiteral("1875.40"));
        EXPECT_EQ(m->PesoBruto, QStringLiteral("0"));
        EXPECT_EQ(m->EspVol, QStringLiteral("0"));
        EXPECT_TRUE(m->PlacaTransporte.isEmpty());

        // The billing group: the invoice's original value, then each following node from the
        // first component, all at the emission date with the CT-e's number.
        EXPECT_EQ(titulos(m), (QStringList{QStringLiteral("4711|1875,4|14/01/2026|0|0|12"),
                                           QStringLiteral("4711|1650,4|14/01/2026|0|0|12")}));
        EXPECT_TRUE(m->sbInserirTitulo->Enabled());
        EXPECT_TRUE(m->pTituloPagar->isVisibleTo(m));

        EXPECT_EQ(relacionados(m), (QStringList{
                      kNotaDemo + QStringLiteral("|Entrada|NFe|2|10937|55|12730,4|0|V"),
                      desconhecida + QStringLiteral("|Não Encon.|NFe|003|77123|55||1|")}));
        m->RxMemoryDocRelacionados->First();
        EXPECT_EQ(QDate::fromString(m->RxMemoryDocRelacionados->FieldByName("DataEmissao")->AsString().left(10), "dd/MM/yyyy"),
                  QDate(2026, 1, 9));

        EXPECT_FALSE(m->btnPreview->isVisibleTo(m));
        EXPECT_TRUE(m->grpDocumentosReferenciados->isVisibleTo(m));
        EXPECT_EQ(m->cxGrid1->height(), 210);
        EXPECT_TRUE(m->RxMemoryData->IsEmpty());
        EXPECT_TRUE(m->Confere);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, PorVersao, ::testing::Values("3.00", "4.00"));

TEST_F(ImportacaoCTe, AComplementFindsTheCteItComplementsAndAnOutgoingInvoiceIsFoundThroughItsElectronicDocument)
{
    doc::CTe complemento;
    complemento.numero = 4712;
    complemento.complementado = kCteDemo;
    criaForm(complemento.xml(), QStringLiteral("CTE"));
    form->CarregaDadosNotaFiscal();
    EXPECT_EQ(relacionados(form), QStringList{kCteDemo + QStringLiteral("|Entrada|CTe|1|3310|57|2450|0|F")});
    EXPECT_TRUE(form->RxMTitulos->IsEmpty()) << "a complement carries no billing group";
    form->Free();
    form = nullptr;

    const QString saida = doc::chaveAcesso("52", "2601", "47382916000117", "55", 1, 5512, 5512);
    run("INSERT INTO KORVEL_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, CODIGO_MODELO_DOCUMENTO) VALUES (1, 'Venda', '55')");
    run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, CHAVE_ACESSO_NFE) VALUES (880, 'A', '%1')").arg(saida));
    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ID_NOTA_FISCAL, SITUACAO, VALOR_TOTAL,"
        " ESPECIE, DATA_EMISSAO, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (770, 1, 5512, '1', 880, 'A', 3860, 'NFe', TRUNC(SYSDATE) - 3, 1)");
    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ID_NOTA_FISCAL, SITUACAO)"
        " VALUES (771, 2, 5512, '1', 880, 'A')");
    doc::CTe cte;
    cte.nfes = {saida};
    criaForm(cte.xml(), QStringLiteral("CTE"));
    form->CarregaDadosNotaFiscal();
    EXPECT_EQ(relacionados(form), QStringList{saida + QStringLiteral("|Saida|NFe|1|5512|55|3860|0|A")})
        << "only the company's own outgoing invoice";
    form->RxMemoryDocRelacionados->First();
    EXPECT_EQ(form->RxMemoryDocRelacionados->FieldByName("sequencial_nota")->AsInteger(), 770);
}

TEST_F(ImportacaoCTe, AnIdOfAnotherLengthIsKeptAndABillingGroupOfDuplicatesAloneProposesEachDuplicate)
{
    doc::CTe cte;
    QString xml = cte.xml().replace(QStringLiteral("Id=\"CTe"), QStringLiteral("Id=\"ID"));
    xml.replace(QRegularExpression(QStringLiteral("<fat>.*</fat>")), QString());
    // A second duplicate without its due date falls due on the day of issue.
    xml.replace(QStringLiteral("</dup></cobr>"), QStringLiteral("</dup><dup><nDup>002</nDup><vDup>100.00</vDup></dup></cobr>"));
    criaForm(xml, QStringLiteral("CTE"));
    form->CarregaDadosNotaFiscal();
    EXPECT_EQ(form->ChaveAcessoNFe, QStringLiteral("ID") + cte.chave());
    // The carrier billed by its duplicates: each one is the clerk's title, not lost without a word.
    EXPECT_EQ(linhas(form->RxMTitulos, {"Valor", "DataVencimento", "NumeroDuplicata"}),
              (QStringList{QStringLiteral("1875,4|13/02/2026|4711"), QStringLiteral("100|14/01/2026|4711")}));
}

struct CasoPlano {
    const char* what;
    const char* criterio;  // nullptr: not set
    std::vector<double> percentuais;
    QStringList esperados;  // value|due date|approved
};

class PlanoDaTransportadora : public ImportacaoCTe, public ::testing::WithParamInterface<CasoPlano> {};

TEST_P(PlanoDaTransportadora, AFreightCategoryProposesTheCarriersInstalments)
{
    const CasoPlano& c = GetParam();
    run("UPDATE KORVEL.CONFIG_KORVEL SET UTILIZA_FECHAMENTO_FIN_FRETE = 1");
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    session->execute("UPDATE KORVEL_VEN.TRANSPORTADORA SET ID_TRANSP_PARAMETROS_REGRAS = 7, CRITERIO_APROVACAO_PARCELAS = :C"
                     " WHERE SEQUENCIAL_TRANSPORTADORA = 1",
                     {{"C", c.criterio ? Variant(QString::fromLatin1(c.criterio)) : Variant()}});
    int n = 0;
    for (double p : c.percentuais) {
        ++n;
        session->execute("INSERT INTO KORVEL_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_PARCELAS, ID_TRANSP_PARAMETROS_REGRAS,"
                         " NUMERO, PERCENTUAL, DIAS_VENCIMENTO) VALUES (:I, 7, :N, :P, :D)",
                         {{"I", 70 + n}, {"N", n}, {"P", p}, {"D", 30 * n}});
    }
    session->commit();
    doc::CTe cte;
    cte.vTPrest = cte.vOrig = QStringLiteral("100.00");
    criaForm(cte.xml(), QStringLiteral("CTE"));
    form->SetSeqCategoriaEntrada(Variant(3));
    form->CarregaDadosNotaFiscal();
    EXPECT_EQ(linhas(form->RxMTitulos, {"Valor", "DataVencimento", "Aprovado"}), c.esperados);
    EXPECT_EQ(linhas(form->RxMTitulos, {"Sequencial"}).join(','),
              QStringList({"1", "2", "3"}).mid(0, int(c.esperados.size())).join(','));
    EXPECT_FALSE(form->sbInserirTitulo->Enabled());
    EXPECT_FALSE(form->sbExcluirTitulo->Enabled());
}

INSTANTIATE_TEST_SUITE_P(Frete, PlanoDaTransportadora, ::testing::Values(
    CasoPlano{"criterion S: the last takes the remainder, the first is approved", "S", {33.33, 33.33, 33.33},
              {"33,33|13/02/2026|1", "33,33|15/03/2026|0", "33,34|14/04/2026|0"}},
    CasoPlano{"criterion T: every instalment by its percentage", "T", {33.33, 33.33, 33.33},
              {"33,33|13/02/2026|0", "33,33|15/03/2026|0", "33,33|14/04/2026|0"}},
    CasoPlano{"no criterion reads as T", nullptr, {50, 50}, {"50|13/02/2026|0", "50|15/03/2026|0"}},
    CasoPlano{"an instalment of nothing is not proposed", "T", {60, 0, 40}, {"60|13/02/2026|0", "40|14/04/2026|0"}},
    CasoPlano{"a single instalment under S is not approved ahead", "S", {100}, {"100|13/02/2026|0"}}));

TEST_F(ImportacaoCTe, WithoutTheFreightClosingTheBillingGroupStands)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    run("UPDATE KORVEL_VEN.TRANSPORTADORA SET ID_TRANSP_PARAMETROS_REGRAS = 7 WHERE SEQUENCIAL_TRANSPORTADORA = 1");
    run("INSERT INTO KORVEL_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_PARCELAS, ID_TRANSP_PARAMETROS_REGRAS, NUMERO,"
        " PERCENTUAL, DIAS_VENCIMENTO) VALUES (71, 7, 1, 100, 30)");
    doc::CTe cte;
    cte.vOrig.clear();
    criaForm(cte.xml(), QStringLiteral("CTE"));
    form->SetSeqCategoriaEntrada(Variant(3));
    form->CarregaDadosNotaFiscal();
    EXPECT_EQ(linhas(form->RxMTitulos, {"Valor", "DataVencimento"}),
              (QStringList{"1650,4|14/01/2026", "1650,4|14/01/2026"}))
        << "an invoice node without its original value takes the first component";
    EXPECT_TRUE(form->sbInserirTitulo->Enabled());
}

TEST_F(ImportacaoCTe, AnAcceptedAdvanceIsTakenOnceFromTheBillingGroupAndFromThePlan)
{
    adiantamento(801, 12, QStringLiteral("ADT-77"), 300, true);
    doc::CTe cte;
    criaForm(cte.xml(), QStringLiteral("CTE"));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Foi localizado um título de adiantamento"), mrYes);
        form->CarregaDadosNotaFiscal();
    }
    EXPECT_EQ(linhas(form->RxMTitulos, {"NumeroDuplicata", "Valor", "Adiantamento"}),
              (QStringList{"ADT-77|300|1", "4711|1575,4|0", "4711|1650,4|0"}))
        << "the first title carries the advance, the next is not reduced again";
    form->Free();
    form = nullptr;

    run("UPDATE KORVEL.CONFIG_KORVEL SET UTILIZA_FECHAMENTO_FIN_FRETE = 1");
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    run("UPDATE KORVEL_VEN.TRANSPORTADORA SET ID_TRANSP_PARAMETROS_REGRAS = 7, CRITERIO_APROVACAO_PARCELAS = 'S'"
        " WHERE SEQUENCIAL_TRANSPORTADORA = 1");
    run("INSERT INTO KORVEL_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_PARCELAS, ID_TRANSP_PARAMETROS_REGRAS, NUMERO,"
        " PERCENTUAL, DIAS_VENCIMENTO) VALUES (71, 7, 1, 50, 30)");
    run("INSERT INTO KORVEL_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_PARCELAS, ID_TRANSP_PARAMETROS_REGRAS, NUMERO,"
        " PERCENTUAL, DIAS_VENCIMENTO) VALUES (72, 7, 2, 50, 60)");
    criaForm(cte.xml(), QStringLiteral("CTE"));
    form->SetSeqCategoriaEntrada(Variant(3));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Foi localizado um título de adiantamento"), mrYes);
        form->CarregaDadosNotaFiscal();
    }
    EXPECT_EQ(linhas(form->RxMTitulos, {"NumeroDuplicata", "Valor", "Aprovado"}),
              (QStringList{"ADT-77|300|1", "4711|787,7|1", "4711|787,7|0"}))
        << "the plan splits what the advance leaves of 1875.40";
}

TEST_F(ImportacaoCTe, AnUnknownCarrierIsRefusedWithAMessageAndTheTabsLog)
{
    doc::CTe cte;
    cte.cnpjEmitente = QStringLiteral("11444777000161");
    coleta(cte);
    auto* f = marcaNaAba(cte.chave());
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [](TForm* t) {
            EXPECT_FALSE(qobject_cast<MapeamentoForm*>(t)->Confere) << "nothing loaded";
            t->SetModalResult(mrCancel);
        });
        script.ExpectMessage(QStringLiteral("Entidade não cadastrada"), IDOK);
        clica(f->b_importa_nota);
        ASSERT_GE(script.Shown().size(), 2);
        EXPECT_EQ(script.Shown().at(1).caption, QStringLiteral("Importação XML"));
    }
    EXPECT_TRUE(f->redtResultado->Text().contains(QStringLiteral("Não foi gerado Entrada para a Chave de acesso: ") + cte.chave()));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// --- without a screen --------------------------------------------------------------------------

class MultiCte : public ImportacaoCTe {
protected:
    void SetUp() override
    {
        ImportacaoCTe::SetUp();
        run("UPDATE KORVEL_VEN.PARAMETROS SET ATIVAR_INTEGRACAO_MULTI_CTE = 1, MULTICTE_CATEGORIA = 3, MULTICTE_COMP_CATEGORIA = 3,"
            " MULTICTE_CONTA_CONTABIL = 900, MULTICTE_OBJETO_CUSTO = 0 WHERE CODIGO_EMPRESA = 1");
        run("INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA, POSSUI_CENTRO_CUSTO)"
            " VALUES (900, '31104', 'Fretes sobre compras', 1, 0)");
        run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = TRUNC(SYSDATE) - 30");
        // The integration's category leaves the cost to the integration's account: a freight
        // distribution of its own would charge the freight twice.
        run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        // The freight service is kept in the main warehouse, where the driven form puts it.
        run("UPDATE KORVEL_MAT.MATERIAL SET CODIGO_ALMOXARIFADO = 1 WHERE CODIGO_MATERIAL = 5303");
        // The route's cities by their IBGE codes, as the city register holds them.
        run("UPDATE KORVEL_FIN.CIDADE SET ID_CIDADE = CODIGO_CIDADE, CODIGO_MUNICIPIO_IBGE = TO_CHAR(CODIGO_CIDADE)"
            " WHERE CODIGO_CIDADE IN (4115200, 5221403)");
    }
    // Imports the integration's document from the multi-CT-e tab; returns its error column.
    QString importa(const doc::CTe& cte, const std::function<void(UiScript&)>& dialogos = {})
    {
        session->execute("INSERT INTO KORVEL_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, PROTOCOLO_INTEGRACAO, CTE_NUMERO, CTE_SERIE,"
                         " CTE_CHAVE_ACESSO, CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_XML, CTE_FINALIZADO)"
                         " VALUES (1, 'PRT-1', :N, '1', :C, TRUNC(SYSDATE), 'A', :X, 0)",
                         {{"N", cte.numero}, {"C", cte.chave()}, {"X", cte.xml()}});
        session->commit();
        auto* f = abreLista();
        f->pgPrincipal->setCurrentWidget(f->tsMultiCTe);
        EXPECT_TRUE(f->Q_MultiCTE->Locate("CTE_CHAVE_ACESSO", Variant(cte.chave())));
        {
            UiScript script;
            if (dialogos)
                dialogos(script);
            clica(f->btnImportarMultiCTE);
            EXPECT_EQ(script.Pending(), 0);
            // Only the new invoice is shown, in the detail form, as after an import by hand.
            for (const DialogRequest& r : script.Shown())
                if (r.kind == DialogRequest::ModalForm) {
                    EXPECT_EQ(r.formName, QStringLiteral("F_Nota_Entrada_Detalhe_Novo")) << "the form is driven, never shown";
                }
        }
        EXPECT_FALSE(invoices::vImportacaoMultiCTe);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(xml_import::F_Nota_Entrada_DE_PARA_Produtos_V3_Novo, nullptr) << "the driven form is released";
        return valor(QStringLiteral("SELECT CTE_LOG_ERROS FROM KORVEL_VEN.ITEM_MULTICTE WHERE CTE_CHAVE_ACESSO = '%1'").arg(cte.chave()));
    }
    // The detail form the import ends in, on the new invoice, closed; the clerk leaves it, and
    // is asked nothing: opening the invoice changed nothing in it.
    static void fechaDetalhe(UiScript& s)
    {
        s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [](TForm* f) { f->SetModalResult(mrCancel); });
    }
};

TEST_F(MultiCte, TheDriverImportsTheDocumentAndOpensTheNewInvoice)
{
    // The carried NF-e's invoice is closed, as a freight document's goods are entered first.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
    doc::CTe cte;
    cte.nfes = {kNotaDemo};
    EXPECT_EQ(importa(cte, fechaDetalhe), QString());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT NOTA_ENTRADA || '|' || SEQUENCIAL_CATEGORIA_ENTRADA || '|' || IMPORTADA || '|' || SITUACAO"
                                   " FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(cte.chave())),
              QStringLiteral("%1|3|1|F").arg(cte.numero));
}

struct CasoMulti {
    const char* what;
    std::vector<QString> sql;
    QString cnpj;
    const char* versao;
    const char* dialogo;  // a dialog shown even without a screen, answered Yes/OK
    QString erro;
};

class MultiCteCasos : public MultiCte, public ::testing::WithParamInterface<CasoMulti> {};

TEST_P(MultiCteCasos, WhatTheDrivenFormRaisesLandsInTheErrorColumn)
{
    const CasoMulti& c = GetParam();
    for (const QString& s : c.sql)
        run(s);
    doc::CTe cte;
    cte.versao = QString::fromLatin1(c.versao);
    if (!c.cnpj.isEmpty())
        cte.cnpjEmitente = c.cnpj;
    EXPECT_EQ(importa(cte, [&](UiScript& s) {
                  if (c.dialogo)
                      s.ExpectMessage(QString::fromUtf8(c.dialogo), QString::fromUtf8(c.dialogo).startsWith("Entidade") || QString::fromUtf8(c.dialogo).startsWith(" - ")
                                                                ? int(IDOK)
                                                                : int(mrYes));
                  if (c.erro.isEmpty())
                      fechaDetalhe(s);
              }),
              c.erro);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Driver, MultiCteCasos, ::testing::Values(
    CasoMulti{"an unknown category", {"UPDATE KORVEL_VEN.PARAMETROS SET MULTICTE_CATEGORIA = 99 WHERE CODIGO_EMPRESA = 1"}, {}, "3.00",
              nullptr, QStringLiteral("Categoria de entrada não cadastrada")},
    CasoMulti{"an unknown carrier: the message still shows, then the abort", {}, QStringLiteral("11444777000161"), "3.00",
              "Entidade não cadastrada", QStringLiteral("Operation aborted")},
    CasoMulti{"an advance of the carrier is offered even so",
              {"INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
               " DATA_VENCIMENTO, VALOR_TITULO, VALOR, ORIGEM, SITUACAO, SITUACAO_APROVACAO, DATA_BAIXA)"
               " VALUES (801, 1, 12, 'ADT-77', TRUNC(SYSDATE) - 5, 300, 300, 'A', 'A', 'A', TRUNC(SYSDATE) - 5)",
               "INSERT INTO KORVEL_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR) VALUES (801, 801)"},
              {}, "3.00", "Foi localizado um título de adiantamento", QString()},
    // The version-2 form's save runs, and its check of the rows stops a component no parameter names.
    CasoMulti{"a CT-e 4.00 goes to the version-2 form", {}, {}, "4.00", " - Existe campo Para do produto que deve ser informado.",
              QStringLiteral("Importação não realizada!\r\r - Existe campo Para do produto que deve ser informado.")}));

} // namespace de_para_cte_test
