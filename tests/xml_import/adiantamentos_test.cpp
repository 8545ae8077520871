// The supplier's open advances when a document is loaded: the single advance offered for
// confirmation, the picker for several, and the proposed titles that the advances reduce so that
// titles and advances together make the document's total.
#include "fixture_de_para.h"

#include "xml_import/U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"

#include "platform/data/query.h"
#include "platform/ui/grids.h"
#include "platform/ui/screenshot.h"

#include <QDir>
#include <QItemSelectionModel>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::MapeamentoForm;
using xml_import::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3;
namespace doc = korvel::test::documentos;

namespace de_para_adiantamento_test {

class Adiantamentos : public test::DeParaFixture {
protected:
    // Loads the NF-e with the dialogs the script answers.
    void carrega(const doc::NFe& nfe, const std::function<void(UiScript&)>& dialogos)
    {
        criaForm(nfe.xml(), QStringLiteral("NFE"));
        UiScript script;
        dialogos(script);
        RunHandler(form, [this] { form->CarregaDadosNotaFiscal(); });
        EXPECT_EQ(script.Pending(), 0);
    }
    static doc::NFe notaDeCem()
    {
        doc::NFe nfe;
        nfe.vNF = QStringLiteral("100.00");
        nfe.duplicatas = {{"001", "2026-02-12", "100.00"}};
        return nfe;
    }
    static void seleciona(TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3* p, std::initializer_list<int> linhas)
    {
        p->DBGrid1->selectionModel()->clearSelection();
        for (int l : linhas)
            p->DBGrid1->selectionModel()->select(p->DBGrid1->model()->index(l, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList listados()
    {
        QStringList out;
        TQuery* q = form->Q_Titulo_Adiantamento;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("NUMERO_TITULO")->AsString();
        return out;
    }
    QStringList chavesGuardadas()
    {
        QStringList out;
        for (const auto& r : Rows("SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO"))
            out << r.at(0);
        return out;
    }
};

struct CasoUm {
    const char* what;
    double aberto;
    int resposta;
    QStringList esperados;  // number|value|advance
};

class UmAdiantamento : public Adiantamentos, public ::testing::WithParamInterface<CasoUm> {};

TEST_P(UmAdiantamento, TheProposedTitlesAreReducedOnceByWhatTheAdvanceSettles)
{
    const CasoUm& c = GetParam();
    adiantamento(801, 11, QStringLiteral("ADT-31"), c.aberto, true);
    doc::NFe nfe;  // 3860.00 in 1300.00, 1300.00 and 1260.00
    carrega(nfe, [](UiScript& s) {
        s.ExpectMessage(QStringLiteral("Foi localizado um título de adiantamento lançado para esse fornecedor."), GetParam().resposta);
    });
    EXPECT_EQ(linhas(form->RxMTitulos, {"NumeroDuplicata", "Valor", "Adiantamento"}), c.esperados);
    double soma = 0;
    for (form->RxMTitulos->First(); !form->RxMTitulos->Eof(); form->RxMTitulos->Next())
        soma += form->RxMTitulos->FieldByName("Valor")->AsFloat();
    EXPECT_NEAR(soma, 3860.00, 0.001) << "titles and advances make the invoice";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Carga, UmAdiantamento, ::testing::Values(
    CasoUm{"accepted: the first title carries the reduction", 500, mrYes,
           {"ADT-31|500|1", "001|800|0", "002|1300|0", "003|1260|0"}},
    CasoUm{"declined: the document's values stand", 500, mrNo, {"001|1300|0", "002|1300|0", "003|1260|0"}},
    CasoUm{"larger than a title: that one is settled whole and the next takes the rest", 1500, mrYes,
           {"ADT-31|1500|1", "002|1100|0", "003|1260|0"}},
    CasoUm{"larger than the invoice: offered at the invoice's total, nothing is left to propose", 5000, mrYes,
           {"ADT-31|3860|1"}}));

TEST_F(Adiantamentos, TheAcceptedAdvanceKeepsItsTitlesKeysAndApproval)
{
    adiantamento(801, 11, QStringLiteral("ADT-31"), 500, true);
    run("UPDATE KORVEL_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'N' WHERE SEQUENCIAL_TITULO_PAGAR = 801");
    carrega(doc::NFe(), [](UiScript& s) { s.ExpectMessage(QStringLiteral("Deseja adicionar esse título"), mrYes); });
    form->RxMTitulos->First();
    EXPECT_EQ(linhas(form->RxMTitulos, {"Sequencial", "SequencialTitulo", "Aprovado", "Fornecedor", "AdiantamentoDescricao"}).value(0),
              QStringLiteral("801|801|0|11|Adiantamento"));
    EXPECT_DOUBLE_EQ(form->RetornaTotalAdiantamentos(), 500);
}

TEST_F(Adiantamentos, AnotherSuppliersAdvanceOrOneAlreadySpentIsNotOffered)
{
    adiantamento(801, 12, QStringLiteral("ADT-RODO"), 500, true);
    adiantamento(802, 11, QStringLiteral("ADT-PAGO"), 500, true);
    run("INSERT INTO KORVEL_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO, TIPO)"
        " VALUES (1, 802, 500, 'A')");
    carrega(doc::NFe(), [](UiScript&) {});
    EXPECT_EQ(linhas(form->RxMTitulos, {"NumeroDuplicata", "Valor"}), (QStringList{"001|1300", "002|1300", "003|1260"}));
}

TEST_F(Adiantamentos, TheKeysOfAPreviousImportAreForgottenWhenADocumentIsLoaded)
{
    adiantamento(801, 11, QStringLiteral("ADT-31"), 500, true);
    run("INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 801)");
    carrega(doc::NFe(), [](UiScript& s) { s.ExpectMessage(QStringLiteral("Deseja adicionar esse título"), mrNo); });
    EXPECT_EQ(listados(), QStringList{"ADT-31"});
}

// --- the picker --------------------------------------------------------------------------------

TEST_F(Adiantamentos, ThePickerRefusesASecondAdvanceThatWouldPassTheInvoiceAndKeepsTheKeysOfTheFirst)
{
    adiantamento(801, 11, QStringLiteral("ADT-31"), 80, true, 2026, 311);
    adiantamento(802, 11, QStringLiteral("ADT-32"), 80, true, 2026, 312);
    bool visto = false;
    carrega(notaDeCem(), [&](UiScript& s) {
        s.ExpectMessage(QStringLiteral("Foram localizados adiantamentos lançados para esse fornecedor."), mrYes);
        s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3"), [&](TForm* t) {
            visto = true;
            auto* p = qobject_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3*>(t);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->Caption(), QStringLiteral("Titulo Adiantamento"));
            EXPECT_DOUBLE_EQ(p->rVALOR_TOTAL, 100.0);
            EXPECT_EQ(listados(), (QStringList{"ADT-31", "ADT-32"}));
            seleciona(p, {0});
            clica(p->btnAdicionaVencimento);
            EXPECT_EQ(linhas(form->RxMTitulos, {"NumeroDuplicata", "Valor", "Adiantamento"}), QStringList{"ADT-31|80|1"});
            EXPECT_EQ(chavesGuardadas(), QStringList{"801"});
            EXPECT_EQ(listados(), QStringList{"ADT-32"}) << "an added title leaves the list";
            {
                UiScript recusa;
                recusa.ExpectMessage(QStringLiteral("a somatória dos títulos é superior ao valor total da nota!"), mrOk);
                seleciona(p, {0});
                clica(p->btnAdicionaVencimento);
            }
            EXPECT_EQ(linhas(form->RxMTitulos, {"NumeroDuplicata"}), QStringList{"ADT-31"}) << "80 + 80 passes 100";
            EXPECT_EQ(chavesGuardadas(), QStringList{"801"}) << "the first addition's key is kept";
            EXPECT_EQ(listados(), QStringList{"ADT-32"});

            QDir().mkpath(QStringLiteral("screenshots"));
            EXPECT_TRUE(SaveScreenshot(p, QStringLiteral("screenshots/de_para_adiantamentos.png")));
            p->SetModalResult(mrOk);
        });
    });
    EXPECT_TRUE(visto);
    EXPECT_EQ(linhas(form->RxMTitulos, {"NumeroDuplicata", "Valor", "Adiantamento"}), (QStringList{"ADT-31|80|1", "001|20|0"}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

struct CasoSelecao {
    const char* what;
    std::vector<int> linhas;
    const char* mensagem;    // the refusal, or nullptr
    QStringList adicionados;
};

class SelecaoDoPicker : public Adiantamentos, public ::testing::WithParamInterface<CasoSelecao> {};

TEST_P(SelecaoDoPicker, AddsTheMarkedTitlesOrSaysWhyNot)
{
    const CasoSelecao& c = GetParam();
    adiantamento(801, 11, QStringLiteral("ADT-31"), 60, true, 2026, 311);
    adiantamento(802, 11, QStringLiteral("ADT-32"), 50, true, 2026, 312);
    adiantamento(803, 11, QStringLiteral("ADT-33"), 30, false, 2026, 313);
    adiantamento(804, 11, QStringLiteral("ADT-34"), 40, true, 2026, 314);
    carrega(notaDeCem(), [&](UiScript& s) {
        s.ExpectMessage(QStringLiteral("Foram localizados adiantamentos"), mrYes);
        s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3"), [&](TForm* t) {
            auto* p = qobject_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3*>(t);
            p->DBGrid1->selectionModel()->clearSelection();
            for (int l : c.linhas)
                p->DBGrid1->selectionModel()->select(p->DBGrid1->model()->index(l, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
            {
                UiScript resposta;
                if (c.mensagem)
                    resposta.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
                clica(p->btnAdicionaVencimento);
            }
            p->SetModalResult(mrOk);
        });
    });
    QStringList adiantamentos;
    for (const QString& l : linhas(form->RxMTitulos, {"NumeroDuplicata", "Adiantamento"}))
        if (l.endsWith("|1"))
            adiantamentos << l.section('|', 0, 0);
    EXPECT_EQ(adiantamentos, c.adicionados);
}

INSTANTIATE_TEST_SUITE_P(Picker, SelecaoDoPicker, ::testing::Values(
    CasoSelecao{"nothing marked", {}, "É necessário selecionar o(s) Titulo(s) !", {}},
    CasoSelecao{"two that fit together", {0, 3}, nullptr, {"ADT-31", "ADT-34"}},
    CasoSelecao{"two that pass the invoice together", {0, 1}, "superior ao valor total da nota!", {}},
    CasoSelecao{"one not yet paid out", {2}, "O adiantamento não está liquidado! Efetue a liquidação deste título (ADT-33)", {}}));

TEST_F(Adiantamentos, ThePickerShowsThePurchaseOrderColumnOnlyWhenAnAdvanceHasOne)
{
    for (bool comOrdem : {true, false}) {
        run("DELETE FROM KORVEL_FIN.ADIANTAMENTO_FORNECEDOR");
        run("DELETE FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (801, 802)");
        adiantamento(801, 11, QStringLiteral("ADT-31"), 60, true, comOrdem ? 2026 : 0, comOrdem ? 311 : 0);
        adiantamento(802, 11, QStringLiteral("ADT-32"), 50, true);
        carrega(notaDeCem(), [&](UiScript& s) {
            s.ExpectMessage(QStringLiteral("Foram localizados adiantamentos"), mrYes);
            s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3"), [&](TForm* t) {
                auto* p = qobject_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3*>(t);
                bool visivel = false;
                for (int i = 0; i < p->DBGrid1->ColumnCount(); ++i)
                    if (p->DBGrid1->Columns(i)->FieldName() == "OC")
                        visivel = p->DBGrid1->Columns(i)->Visible();
                EXPECT_EQ(visivel, comOrdem);
                if (comOrdem) {
                    EXPECT_TRUE(form->Q_Titulo_Adiantamento->Locate("OC", Variant(QStringLiteral("2026/311"))));
                }
                p->SetModalResult(mrCancel);
            });
        });
        form->Free();
        form = nullptr;
    }
}

TEST_F(Adiantamentos, AnInvoiceOfNothingTakesNoAdvance)
{
    adiantamento(801, 11, QStringLiteral("ADT-31"), 60, true);
    adiantamento(802, 11, QStringLiteral("ADT-32"), 50, true);
    doc::NFe nfe;
    nfe.vNF = QStringLiteral("0.00");
    nfe.duplicatas.clear();
    carrega(nfe, [&](UiScript& s) {
        s.ExpectMessage(QStringLiteral("Foram localizados adiantamentos"), mrYes);
        s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3"), [&](TForm* t) {
            auto* p = qobject_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3*>(t);
            seleciona(p, {0});
            {
                UiScript resposta;
                resposta.ExpectMessage(QStringLiteral("o valor total da nota é igual a zero!"), mrOk);
                clica(p->btnAdicionaVencimento);
            }
            p->SetModalResult(mrCancel);
        });
    });
    EXPECT_TRUE(form->RxMTitulos->IsEmpty());
}

} // namespace de_para_adiantamento_test
