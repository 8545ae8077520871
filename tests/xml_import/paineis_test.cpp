// The panels of the mapping form that the confirmed category lays out: purchase orders, police
// reports, cattle orders and expense contracts; the orders the clerk picks; the carrier titles the
// clerk edits and the cost shares of a direct application.
#include "itens_de_para.h"

#include "framework/bases/U_PesquisaGlobal.h"
#include "framework/bases/U_PesquisaGlobal5.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/menus.h"

#include <QApplication>

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;

namespace paineis_de_para_test {

class Paineis : public test::ItensFixture {
protected:
    void SetUp() override
    {
        ItensFixture::SetUp();
        modoMapeamento();
    }
    // The form on the screen with the document loaded and the category confirmed.
    void naTela(const QString& categoria = QStringLiteral("2"), const QString& xml = doc::NFe().xml(),
                const QString& especie = QStringLiteral("NFE"))
    {
        criaForm(xml, especie);
        form->Show();
        QApplication::processEvents();
        form->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
        confirma(categoria);
        erros.clear();
    }
    bool visivel(QWidget* w) const { return w->isVisibleTo(form); }
    // The form as the clerk works it, on a full screen.
    void fotografa(const char* arquivo)
    {
        form->resize(1500, 900);
        QApplication::processEvents();
        SaveScreenshot(form, QStringLiteral("screenshots/%1.png").arg(QString::fromLatin1(arquivo)));
    }
    // An open order of Minuano for the company: 10 trays at 100.00, nothing received yet.
    void ordem(int numero, const char* documento)
    {
        session->execute("INSERT INTO KORVEL_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, DATA_EMISSAO, CODIGO_EMPRESA,"
                         " CODIGO_FORNECEDOR, ENVIADA, APROVADO, VALOR_TOTAL, CODIGO_EMPENHO) VALUES (2026, :N, :D, TRUNC(SYSDATE) - 20, 1,"
                         " 11, 1, 'S', 1000, NULL)",
                         {{"N", numero}, {"D", QString::fromLatin1(documento)}});
        session->execute("INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, ID_ITEM_COMPRA,"
                         " CODIGO_MATERIAL, TIPO_APLICACAO, QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, APROVADO)"
                         " VALUES (2026, :N, 1, :I, 5302, 'E', 10, 0, 100, 1000, 1)",
                         {{"N", numero}, {"I", 9000 + numero}});
        session->commit();
    }
    // Picks the order whose year/number is shown in the search; what the search offered goes to `oferecidas`.
    void escolheOrdem(const QString& anoNumero, QStringList* oferecidas = nullptr, const std::function<void(UiScript&)>& depois = {})
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal"), [=](TForm*) {
            auto* p = framework::F_PesquisaGlobal;
            if (oferecidas)
                for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
                    *oferecidas << p->Query->FieldByName(QStringLiteral("Ordem Compra"))->AsString() + QLatin1Char(' ')
                                       + p->Query->FieldByName(QStringLiteral("Documento"))->AsString();
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Ordem Compra"), Variant(anoNumero)));
            p->B_OK->Click();
        });
        if (depois)
            depois(script);
        RunHandler(form->b_add_ordem, [this] { form->b_add_ordem->OnClick(form->b_add_ordem); });
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
    }
};

struct CasoPainel {
    const char* what;
    int boletim, contrato, animais;
    const char* inicioNovaDevolucao;  // days from today, nullptr: not set
    bool ordens, boletins, contratos, gado, regra;
};

class PainelDaCategoria : public Paineis, public ::testing::WithParamInterface<CasoPainel> {};

TEST_P(PainelDaCategoria, TheCategoryShowsItsPanelAndTheCattleOrdersOverrideTheOthers)
{
    const CasoPainel& c = GetParam();
    session->execute("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = :B, CONTRATO_DESPESA = :C,"
                     " EXIGE_ORDEM_COMPRA_ANIMAIS = :A WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2",
                     {{"B", c.boletim}, {"C", c.contrato}, {"A", c.animais}});
    session->execute("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_NOVA_DEV_FINANCEIRA = :D",
                     {{"D", c.inicioNovaDevolucao ? Variant::FromDate(test::kHoje + QString::fromLatin1(c.inicioNovaDevolucao).toInt())
                                                  : Variant()}});
    session->commit();
    naTela();
    EXPECT_EQ(visivel(form->grpOrdemCompra), c.ordens);
    EXPECT_EQ(visivel(form->grpBoletimOcorrencia), c.boletins);
    EXPECT_EQ(visivel(form->gbContratoDespesas), c.contratos);
    EXPECT_EQ(visivel(form->grpOrdemCompraAnimais), c.gado);
    EXPECT_EQ(visivel(form->rgRegraFinanceira), c.regra);
    EXPECT_EQ(form->solicita_boletim_ocorrencia, c.boletins ? 1 : 0);
    // The contract stays demanded behind the cattle orders: its due-date check still applies.
    EXPECT_EQ(form->contrato_despesa, c.contrato && !c.boletim ? 1 : 0);
    EXPECT_EQ(form->ordem_compra_animais, c.gado ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Categorias, PainelDaCategoria, ::testing::Values(
    CasoPainel{"a plain purchase lists orders", 0, 0, 0, nullptr, true, false, false, false, false},
    CasoPainel{"a police report replaces the orders", 1, 0, 0, nullptr, false, true, false, false, false},
    CasoPainel{"the financial rule once the new returns started today", 1, 0, 0, "0", false, true, false, false, true},
    CasoPainel{"not before they started", 1, 0, 0, "1", false, true, false, false, false},
    CasoPainel{"an expense contract", 0, 1, 0, nullptr, false, false, true, false, false},
    CasoPainel{"the report wins over the contract", 1, 1, 0, nullptr, false, true, false, false, false},
    CasoPainel{"cattle orders override the report", 1, 0, 1, "0", false, false, false, true, false},
    CasoPainel{"and the contract", 0, 1, 1, nullptr, false, false, false, true, false}));

TEST_F(Paineis, ACteListsNoPurchaseOrders)
{
    naTela(QStringLiteral("3"), doc::CTe().xml(), QStringLiteral("CTE"));
    EXPECT_FALSE(visivel(form->grpOrdemCompra));
    EXPECT_TRUE(visivel(form->pTituloPagar));
}

TEST_F(Paineis, ThePickedOrderIsListedByItsYearAndNumberOnceAndCanBeTakenOff)
{
    ordem(15, "OC-0088");
    ordem(16, "OC-0091");
    naTela();
    EXPECT_TRUE(visivel(form->grpOrdemCompra));
    QStringList oferecidas;
    escolheOrdem(QStringLiteral("2026/15"), &oferecidas);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(oferecidas, (QStringList{"2026/15 OC-0088", "2026/16 OC-0091"}));
    EXPECT_EQ(form->Memo_OrdemCompra->Lines(), QStringList{QStringLiteral("2026/15")}) << "not the document number";
    EXPECT_EQ(linhas(form->RxMemoryOrdemCompra, {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA"}), QStringList{QStringLiteral("2026|15")});
    fotografa("de_para_ordem_compra");

    escolheOrdem(QStringLiteral("2026/15"), nullptr,
                 [](UiScript& s) { s.ExpectMessage(QStringLiteral("A Ordem de Compra 2026/15 já foi adicionada!"), mrOk); });
    EXPECT_EQ(form->RxMemoryOrdemCompra->RecordCount(), 1) << "an order is listed once";

    escolheOrdem(QStringLiteral("2026/16"));
    EXPECT_EQ(form->Memo_OrdemCompra->Lines(), (QStringList{"2026/15", "2026/16"}));

    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Confirma"), mrNo);
        RunHandler(form->b_exclui_ordem, [this] { form->b_exclui_ordem->OnClick(form->b_exclui_ordem); });
        EXPECT_EQ(form->RxMemoryOrdemCompra->RecordCount(), 2) << "kept when the clerk says no";
        script.ExpectMessage(QStringLiteral("Confirma"), mrYes);
        RunHandler(form->b_exclui_ordem, [this] { form->b_exclui_ordem->OnClick(form->b_exclui_ordem); });
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(form->RxMemoryOrdemCompra->RecordCount(), 1);
    EXPECT_EQ(form->Memo_OrdemCompra->Lines().size(), 1);
}

TEST_F(Paineis, AnotherSuppliersOrClosedOrderIsNotOffered)
{
    ordem(15, "OC-0088");
    ordem(16, "OC-0091");
    ordem(17, "OC-0093");
    run("UPDATE KORVEL_MAT.ORDEM_COMPRA SET CODIGO_FORNECEDOR = 13 WHERE NUMERO_ORDEM_COMPRA = 16");
    run("UPDATE KORVEL_MAT.ORDEM_COMPRA SET DATA_BAIXA = TRUNC(SYSDATE) WHERE NUMERO_ORDEM_COMPRA = 17");
    naTela();
    QStringList oferecidas;
    escolheOrdem(QStringLiteral("2026/15"), &oferecidas);
    EXPECT_EQ(oferecidas, QStringList{QStringLiteral("2026/15 OC-0088")});
}

// --- carrier titles ------------------------------------------------------------------------------

TEST_F(Paineis, TheClerkAddsAndRemovesCarrierTitlesAndAnUnknownSupplierIsRefused)
{
    naTela(QStringLiteral("3"), doc::CTe().xml(), QStringLiteral("CTE"));
    TDataSet* t = form->RxMTitulos;
    const int antes = t->RecordCount();
    ASSERT_GT(antes, 0);
    RunHandler(form->sbInserirTitulo, [this] { form->sbInserirTitulo->OnClick(form->sbInserirTitulo); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ASSERT_EQ(t->RecordCount(), antes + 1);
    EXPECT_EQ(linhas(t, {"NumeroDuplicata", "Valor", "DataVencimento", "Fornecedor", "RazaoSocial"}).last(),
              QStringLiteral("0|0|14/01/2026|12|Transportadora Rodosul Ltda"))
        << "a new title of nothing for the carrier at the emission date";
    t->Last();
    t->Edit();
    try {
        t->FieldByName("Fornecedor")->SetAsInteger(99999);
        ADD_FAILURE() << "an unknown supplier was accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(ExceptionMessage(e), QStringLiteral("Fornecedor não existe!"));
    }
    t->Cancel();
    t->Last();
    t->Edit();
    t->FieldByName("Fornecedor")->SetAsInteger(11);
    t->Post();
    EXPECT_EQ(t->FieldByName("RazaoSocial")->AsString(), QStringLiteral("Embalagens Plásticas Minuano Ltda"));
    fotografa("de_para_titulos_cte");
    t->Last();
    {
        UiScript script;
        RunHandler(form->sbExcluirTitulo, [this] { form->sbExcluirTitulo->OnClick(form->sbExcluirTitulo); });
        EXPECT_TRUE(script.Shown().isEmpty()) << "removed without a question";
    }
    EXPECT_EQ(t->RecordCount(), antes);
}

// The titles grid's pop-up items click the grid's buttons: a CT-e's title is added and removed
// through them; an NF-e's disabled buttons leave its titles as they are.
TEST_F(Paineis, TheTitlesGridsPopupItemsClickItsButtons)
{
    naTela(QStringLiteral("3"), doc::CTe().xml(), QStringLiteral("CTE"));
    TDataSet* t = form->RxMTitulos;
    const int antes = t->RecordCount();
    ASSERT_TRUE(form->Adiciona1 && form->Exclui1);
    RunHandler(form, [this] { form->Adiciona1->Click(); });
    EXPECT_EQ(t->RecordCount(), antes + 1);
    t->Last();
    RunHandler(form, [this] { form->Exclui1->Click(); });
    EXPECT_EQ(t->RecordCount(), antes);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(Paineis, AnNFesTitlesAreTheDocumentsAndTheButtonsDoNothing)
{
    naTela();
    const QStringList antes = titulos(form);
    ASSERT_FALSE(antes.isEmpty());
    RunHandler(form->sbInserirTitulo, [this] { form->sbInserirTitulo->OnClick(form->sbInserirTitulo); });
    RunHandler(form->sbExcluirTitulo, [this] { form->sbExcluirTitulo->OnClick(form->sbExcluirTitulo); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(titulos(form), antes);
}

} // namespace paineis_de_para_test

// --- cost distribution of a direct application ---------------------------------------------------

namespace paineis_de_para_test {

TEST_F(Paineis, ADirectApplicationsSharesTakeAccountsOfTheCompanyOrItsHeadAndAValue)
{
    // Company 2 is a branch of company 1; company 3 is another branch.
    run("INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA) VALUES (9901, '39901', 'Fretes sobre compras', 1)");
    run("INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA) VALUES (9902, '39902', 'Fretes da filial', 2)");
    run("INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA) VALUES (9903, '39903', 'Fretes de outra filial', 3)");
    run("INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (81, 'Desossa')");
    naTela(QStringLiteral("3"), doc::CTe().xml(), QStringLiteral("CTE"));
    form->CodigoEmpresa = 2;
    ASSERT_EQ(linha(0)->FieldByName("AplicacaoDireta")->AsInteger(), 1) << "the freight row goes straight to its cost";
    EXPECT_TRUE(visivel(form->grpDistribuicaoFinanceira));

    RunHandler(form->BIncluirDistribuicao, [this] { form->BIncluirDistribuicao->OnClick(form->BIncluirDistribuicao); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    TDataSet* d = form->RxMDistribuicaoCusto;
    ASSERT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(linhas(d, {"ProdutoPara", "Valor"}), QStringList{QStringLiteral("5303|0")});

    struct Conta {
        const char* conta;
        const char* descricao;  // nullptr: refused
    };
    for (const Conta& c : {Conta{"39902", "Fretes da filial"}, Conta{"39901", "Fretes sobre compras"}, Conta{"39903", nullptr},
                           Conta{"12345", nullptr}}) {
        d->First();
        d->Edit();
        try {
            d->FieldByName("CodigoContaContabil")->SetAsString(QString::fromLatin1(c.conta));
            EXPECT_NE(c.descricao, nullptr) << c.conta << " was accepted";
            if (c.descricao) {
                EXPECT_EQ(d->FieldByName("ContaContabil")->AsString(), QString::fromUtf8(c.descricao));
            }
        } catch (const std::exception& e) {
            EXPECT_EQ(c.descricao, nullptr) << c.conta << ": " << e.what();
            EXPECT_EQ(ExceptionMessage(e), QStringLiteral("Conta Contábil não existe!"));
        }
        d->Cancel();
    }

    d->First();
    d->Edit();
    d->FieldByName("CodigoContaContabil")->SetAsString(QStringLiteral("39901"));
    try {
        d->FieldByName("CodigoObjetoCusto")->SetAsInteger(82);
        ADD_FAILURE() << "an unknown cost object was accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(ExceptionMessage(e), QStringLiteral("Objeto de Custo não existe!"));
    }
    d->FieldByName("CodigoObjetoCusto")->SetAsInteger(81);
    EXPECT_EQ(d->FieldByName("ObjetoCusto")->AsString(), QStringLiteral("Desossa"));
    try {
        d->Post();
        ADD_FAILURE() << "a share of nothing was posted";
    } catch (const std::exception& e) {
        EXPECT_EQ(ExceptionMessage(e), QStringLiteral("É necessário informar o Valor! "));
    }
    d->FieldByName("Valor")->SetAsFloat(1875.40);
    d->Post();
    EXPECT_EQ(linhas(d, {"ProdutoPara", "CodigoContaContabil", "ContaContabil", "CodigoObjetoCusto", "ObjetoCusto", "Valor"}),
              QStringList{QStringLiteral("5303|39901|Fretes sobre compras|81|Desossa|1875,4")});
    fotografa("de_para_distribuicao");

    RunHandler(form->BExcluirDistribuicao, [this] { form->BExcluirDistribuicao->OnClick(form->BExcluirDistribuicao); });
    EXPECT_TRUE(d->IsEmpty());
}

TEST_F(Paineis, AStockedItemHasNoCostDistribution)
{
    naTela();
    for (int i = 0; i < form->RxMemoryData->RecordCount(); ++i)
        ASSERT_EQ(linha(i)->FieldByName("AplicacaoDireta")->AsInteger(), 0);
    EXPECT_FALSE(visivel(form->grpDistribuicaoFinanceira));
}

} // namespace paineis_de_para_test

namespace paineis_de_para_test {

TEST_F(Paineis, AnAcceptedAdvanceTitleIsPaintedBlueAndCannotBeEdited)
{
    adiantamento(801, 12, QStringLiteral("ADT-77"), 300, true);
    criaForm(doc::CTe().xml(), QStringLiteral("CTE"));
    {
        // Showing the form loads the document, which offers the advance.
        UiScript script;
        script.ExpectMessage(QStringLiteral("Foi localizado um título de adiantamento"), mrYes);
        form->Show();
        QApplication::processEvents();
    }
    ASSERT_EQ(linhas(form->RxMTitulos, {"NumeroDuplicata", "Adiantamento"}).first(), QStringLiteral("ADT-77|1"));
    QTableView* t = form->cxGrid2->Table();
    const int valor = int(form->cxGrid2DBTableView1->VisibleColumns().indexOf(form->cxGrid2DBTableView1->GetColumnByFieldName("Valor")));
    ASSERT_GE(valor, 0);
    int linhaAdiantamento = -1, outra = -1;
    for (int r = 0; r < t->model()->rowCount(); ++r) {
        const int registro = form->cxGrid2DBTableView1->ViewData()->Rows(r).RecordIndex();
        const bool adiant = VarToStr(form->cxGrid2DBTableView1->DataController()->Values(
                                registro, form->cxGrid2DBTableView1->GetColumnByFieldName("Adiantamento")->Index()))
                            == QLatin1String("1");
        (adiant ? linhaAdiantamento : outra) = r;
    }
    ASSERT_GE(linhaAdiantamento, 0);
    ASSERT_GE(outra, 0);
    EXPECT_FALSE(t->model()->flags(t->model()->index(linhaAdiantamento, valor)) & Qt::ItemIsEditable) << "the advance stays as picked";
    EXPECT_TRUE(t->model()->flags(t->model()->index(outra, valor)) & Qt::ItemIsEditable);
    EXPECT_EQ(t->model()->index(linhaAdiantamento, valor).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    EXPECT_EQ(t->model()->index(outra, valor).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
}

} // namespace paineis_de_para_test

namespace paineis_de_para_test {

TEST_F(Paineis, ACattleOrderIsTiedToTheInvoiceOnce)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET EXIGE_ORDEM_COMPRA_ANIMAIS = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
    run("INSERT INTO KORVEL_PEC.PECUARISTA (ID_PECUARISTA, NOME, ID_ENTIDADE) VALUES (61, 'Osvaldo Prado', 2)");
    run("INSERT INTO KORVEL_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_PECUARISTA, DESCRICAO) VALUES (62, 61, 'Fazenda Boa Vista')");
    run("INSERT INTO KORVEL_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PECUARISTA, ID_PROPRIEDADE_RURAL, VALOR_TOTAL, DATA_EMISSAO)"
        " VALUES (501, 61, 62, 45210.5, TRUNC(SYSDATE) - 3)");
    run("INSERT INTO KORVEL_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PECUARISTA, ID_PROPRIEDADE_RURAL, VALOR_TOTAL, DATA_EMISSAO)"
        " VALUES (502, 61, 62, 0, TRUNC(SYSDATE) - 2)");
    naTela();
    ASSERT_TRUE(visivel(form->grpOrdemCompraAnimais));
    auto escolhe = [this](const std::function<void(UiScript&)>& depois, QStringList* oferecidas) {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [=](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            if (oferecidas)
                for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
                    *oferecidas << p->Query->FieldByName(QStringLiteral("Número"))->AsString() + QLatin1Char('|')
                                       + p->Query->FieldByName(QStringLiteral("Valor"))->AsString() + QLatin1Char('|')
                                       + p->Query->FieldByName(QStringLiteral("Pecuarista"))->AsString();
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Número"), Variant(501.0)));
            p->B_OK->Click();
        });
        if (depois)
            depois(script);
        RunHandler(form->btnAdicionaOcAnimais, [this] { form->btnAdicionaOcAnimais->OnClick(form->btnAdicionaOcAnimais); });
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
    };
    QStringList oferecidas;
    escolhe({}, &oferecidas);
    EXPECT_EQ(oferecidas, QStringList{QStringLiteral("501|45.210,50|Embalagens Plásticas Minuano Ltda")}) << "an order of nothing is not offered";
    EXPECT_EQ(linhas(form->RxMemoryOcAnimais, {"ID_ORDEM_COMPRA_GADO", "PECUARISTA", "PROPRIEDADE", "VALOR_TOTAL"}),
              QStringList{QStringLiteral("501|Embalagens Plásticas Minuano Ltda|Fazenda Boa Vista|45210,5")});
    fotografa("de_para_ordem_gado");
    escolhe([](UiScript& s) { s.ExpectMessage(QStringLiteral("A Ordem de Compra de Animais 501 já foi adicionada!"), mrOk); }, nullptr);
    EXPECT_EQ(form->RxMemoryOcAnimais->RecordCount(), 1);
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Confirma"), mrYes);
        RunHandler(form->btnExcluiOcAnimais, [this] { form->btnExcluiOcAnimais->OnClick(form->btnExcluiOcAnimais); });
    }
    EXPECT_TRUE(form->RxMemoryOcAnimais->IsEmpty());
}

TEST_F(Paineis, TheCategorySearchConfirmsTheChosenCategory)
{
    naTela();
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Código"), Variant(5.0)));
            p->B_OK->Click();
        });
        RunHandler(form->b_Pesquisa, [this] { form->b_Pesquisa->OnClick(form->b_Pesquisa); });
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(form->edt_CategoriaEntrada->Text(), QStringLiteral("5"));
    EXPECT_EQ(form->q_CategoriaEntrada->FieldByName("Código")->AsInteger(), 5) << "and confirmed";
}

} // namespace paineis_de_para_test

namespace paineis_de_para_test {

TEST_F(Paineis, AnExpenseContractsInstalmentIsChosenForTheSaveAndItsDueDateChecked)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET CONTRATO_DESPESA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
    run("INSERT INTO KORVEL_FIN.TIPO_CONTRATO (ID_TIPO_CONTRATO, DESCRICAO, TIPO) VALUES (41, 'Fornecimento', 'FO')");
    run("INSERT INTO KORVEL_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, ID_TIPO_CONTRATO, CODIGO_FORNECEDOR) VALUES (4401, 'Embalagens 2026', 41, 11)");
    run("INSERT INTO KORVEL_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, ID_TIPO_CONTRATO, CODIGO_FORNECEDOR) VALUES (4402, 'Outro fornecedor', 41, 13)");
    // Instalments of contract 4401: one still open, one paid.
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, DATA_EMISSAO,"
        " DATA_VENCIMENTO, VALOR_TITULO, VALOR, ORIGEM, SITUACAO, ID_CONTRATO) VALUES (8801, 1, 11, 'CT-03', TRUNC(SYSDATE) - 30,"
        " TRUNC(SYSDATE) + 10, 3860, 3860, 'C', 'A', 4401)");
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, DATA_EMISSAO,"
        " DATA_VENCIMENTO, VALOR_TITULO, VALOR, ORIGEM, SITUACAO, ID_CONTRATO, DATA_BAIXA) VALUES (8802, 1, 11, 'CT-02',"
        " TRUNC(SYSDATE) - 60, TRUNC(SYSDATE) - 20, 3860, 3860, 'C', 'A', 4401, TRUNC(SYSDATE) - 20)");
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, DATA_EMISSAO,"
        " DATA_VENCIMENTO, VALOR_TITULO, VALOR, ORIGEM, SITUACAO, ID_CONTRATO) VALUES (8803, 1, 13, 'X-01', TRUNC(SYSDATE) - 30,"
        " TRUNC(SYSDATE) + 10, 500, 500, 'C', 'A', 4402)");
    naTela();
    ASSERT_TRUE(visivel(form->gbContratoDespesas));
    EXPECT_FALSE(form->edtParcela->isEnabled()) << "the instalment is chosen through its search";
    QStringList contratos, parcelas;
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
                contratos << p->Query->FieldByName(QStringLiteral("Contrato"))->AsString() + QLatin1Char('|')
                                 + p->Query->FieldByName(QStringLiteral("Valor Pendente"))->AsString();
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Contrato"), Variant(4401.0)));
            p->B_OK->Click();
        });
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
                parcelas << p->Query->FieldByName(QStringLiteral("Número Título"))->AsString();
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Sequencial"), Variant(8801.0)));
            p->B_OK->Click();
        });
        RunHandler(form->btnContrato, [this] { form->btnContrato->OnClick(form->btnContrato); });
        RunHandler(form->btnParcela, [this] { form->btnParcela->OnClick(form->btnParcela); });
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
    }
    EXPECT_EQ(contratos, QStringList{QStringLiteral("4401|3.860,00")}) << "the supplier's contracts with something to pay";
    EXPECT_EQ(parcelas, QStringList{QStringLiteral("CT-03")}) << "the open instalments";
    EXPECT_EQ(form->txtContrato->Caption(), QStringLiteral("Embalagens 2026"));
    // What the save reads.
    EXPECT_DOUBLE_EQ(form->SeqTituloPagar, 8801);
    EXPECT_EQ(form->NumeroTitulo, QStringLiteral("CT-03"));
    EXPECT_EQ(form->txtValor->Caption(), QStringLiteral("3.860,00"));
    EXPECT_EQ(form->edtDataVencimento->Date(), test::kHoje + 10);
    fotografa("de_para_contrato");

    // An instalment due before the entry date is refused.
    form->edtDataVencimento->SetDate(test::kHoje - 1);
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("A data de entrada da nota não pode ser maior que a data de vencimento"), mrOk);
        RunHandler(form->edtDataVencimento, [this] { form->edtDataVencimentoExit(form->edtDataVencimento); });
    }
    // Another category clears the contract.
    confirma(QStringLiteral("5"));
    EXPECT_TRUE(form->edtContrato->Text().isEmpty());
    EXPECT_TRUE(form->NumeroTitulo.isEmpty());
    EXPECT_DOUBLE_EQ(form->SeqTituloPagar, 0);
}

} // namespace paineis_de_para_test

namespace paineis_de_para_test {

TEST_F(Paineis, APoliceReportOfTheSupplierAsCustomerIsListedWithItsReturnKind)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
    naTela();
    ASSERT_TRUE(visivel(form->grpBoletimOcorrencia));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Cliente não encontrado! "), mrOk);
        RunHandler(form->btnAdicionaBO, [this] { form->btnAdicionaBO->OnClick(form->btnAdicionaBO); });
        EXPECT_EQ(script.Pending(), 0) << "Minuano is no customer yet";
    }
    // Minuano as a customer, with a report of an integral return and one without items.
    run("INSERT INTO KORVEL_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF) VALUES (771, 2, 'Embalagens Plásticas Minuano Ltda',"
        " '61590328000108', 'RS')");
    run("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, OPERACAO, DATA, CODIGO_CLIENTE, CODIGO_EMPRESA, NOTA_ENTRADA,"
        " SEQUENCIAL_PEDIDO, GERA_RECEPCAO_FISICA) VALUES (31, 'I', TRUNC(SYSDATE) - 4, 771, 1, 0, 900, 1)");
    run("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PRODUTO,"
        " QUANTIDADE) VALUES (311, 31, 5302, 10)");
    run("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, OPERACAO, DATA, CODIGO_CLIENTE, CODIGO_EMPRESA, NOTA_ENTRADA)"
        " VALUES (32, 'P', TRUNC(SYSDATE) - 2, 771, 1, 0)");
    run("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, OPERACAO, DATA, CODIGO_CLIENTE, CODIGO_EMPRESA, NOTA_ENTRADA)"
        " VALUES (33, 'I', TRUNC(SYSDATE) - 2, 771, 1, 1)");
    auto escolhe = [this](double numero, QStringList* oferecidos, const std::function<void(UiScript&)>& depois) {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [=](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            if (oferecidos)
                for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
                    *oferecidos << p->Query->FieldByName(QStringLiteral("Número"))->AsString();
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Número"), Variant(numero)));
            p->B_OK->Click();
        });
        if (depois)
            depois(script);
        RunHandler(form->btnAdicionaBO, [this] { form->btnAdicionaBO->OnClick(form->btnAdicionaBO); });
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
    };
    QStringList oferecidos;
    escolhe(31, &oferecidos, {});
    EXPECT_EQ(oferecidos, (QStringList{"31", "32"})) << "a report already taken by an invoice is not offered";
    EXPECT_EQ(linhas(form->RxMemoryBO, {"ID_BOLETIM_OCORRENCIA_DEV", "SEQUENCIAL_PEDIDO", "DESC_RECEPCAO_FISICA", "TIPO_DEVOLUCAO"}),
              QStringList{QStringLiteral("31|900|Sim|Integral")});
    EXPECT_DOUBLE_EQ(form->ClienteBOCodigo, 771);
    fotografa("de_para_boletim");
    escolhe(32, nullptr, [](UiScript& s) {
        s.ExpectMessage(QStringLiteral("Não foram encontrados itens para este B.O. selecionado !"), mrOk);
    });
    EXPECT_EQ(form->RxMemoryBO->RecordCount(), 1);
}

} // namespace paineis_de_para_test
