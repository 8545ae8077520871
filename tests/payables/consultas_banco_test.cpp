// The supplier's bank on the credit sheets of the payment modality: the name each page shows and
// what an unknown bank does there; Banrisul's clearing chamber; the payee's defaults.
#include "payables_fixture.h"

#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/ui/dispatch.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

class ConsultaBanco : public korvel::test::PayablesFixture {
protected:
    using Trabalho = std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade*, TQuery*, UiScript&)>;
    // A new modality of title 2, worked and left without saving.
    void naModalidade(const Trabalho& trabalho)
    {
        trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
            script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](TForm* janela) {
                auto* w = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade*>(janela);
                trabalho(w, d->Q_Titulo_Modalidade, script);
                script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
                QTest::mouseClick(w->B_Sair, Qt::LeftButton);
            });
            QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        });
    }
    static void escreve(TForm* f, TCustomEdit* e, const QString& texto)
    {
        EXPECT_TRUE(e->CanFocus()) << e->Widget()->objectName().toStdString();
        e->SetFocus();
        e->SetText(texto);
        RunHandler(f, [&] { f->SetActiveControl(nullptr); });
    }
    // The bank's page with its credit sheet shown.
    static void credito(TF_Titulo_Pagar_Detalhe_Modalidade* w, const QString& banco, const QString& folhaCredito)
    {
        escreve(w, w->DBEdit2, banco);
        auto* folha = w->findChild<TTabSheet*>(folhaCredito);
        ASSERT_NE(folha, nullptr) << folhaCredito.toStdString();
        folha->PageControl()->SetActivePage(folha);
    }
    static void clica(TCustomRadioGroup* g, int item)
    {
        QRadioButton* b = g->Buttons(item);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
};

struct CasoFolha {
    const char* nome;
    const char* banco;
    const char* folha;
    const char* campo;
    const char* digitado;
    const char* mensagem;  // null: none
    const char* fica;      // BANCO_CREDITO afterwards
    bool preso;            // the clerk is held on the field
};
const CasoFolha kFolhas[] = {
    {"Itaú, a known bank", "341", "TabCreditoCCItau", "dbeCodBancoFornItau", "237", nullptr, "Bradesco", false},
    {"Itaú, an unknown bank empties the name", "341", "TabCreditoCCItau", "dbeCodBancoFornItau", "998", nullptr, "", false},
    {"Itaú, no bank empties the name", "341", "TabCreditoCCItau", "dbeCodBancoFornItau", "", nullptr, "", false},
    {"Bradesco CNAB 240, a known bank", "237", "TabCreditoCCBradesco", "dbeCodBancoFornBradesco", "341", nullptr, "Itaú Unibanco", false},
    {"Bradesco CNAB 240, an unknown bank is told", "237", "TabCreditoCCBradesco", "dbeCodBancoFornBradesco", "998", "Banco não encontrado. Verifique!", "",
     false},
    {"Banrisul, an unknown bank is refused", "41", "tabBanrisulContaCorrente", "edtBanrisulBancoFornecedor", "998",
     "Banco do Fornecedor não Localizado! Por favor, verifique!", "", true},
    {"Banrisul, a known bank", "41", "tabBanrisulContaCorrente", "edtBanrisulBancoFornecedor", "756", nullptr, "Sicoob", false},
};

// A sheet and a typed bank a case: each opens the title's modality window anew.
class FolhaDeCredito : public ConsultaBanco, public ::testing::WithParamInterface<CasoFolha> {};

TEST_P(FolhaDeCredito, EachCreditSheetNamesTheSuppliersBankByItsOwnRule)
{
    const CasoFolha& c = GetParam();
    SCOPED_TRACE(c.nome);
    naModalidade([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript& script) {
        credito(w, QString::fromLatin1(c.banco), QString::fromLatin1(c.folha));
        m->FieldByName("BANCO_CREDITO")->SetAsString(QStringLiteral("anterior"));
        auto* campo = w->findChild<TDBEdit*>(QString::fromLatin1(c.campo));
        ASSERT_NE(campo, nullptr);
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        escreve(w, campo, QString::fromLatin1(c.digitado));
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(m->FieldByName("BANCO_CREDITO")->AsString(), QString::fromUtf8(c.fica));
        EXPECT_EQ(w->ActiveControl() == campo, c.preso);
        if (c.preso)
            campo->SetText(QString());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Folhas, FolhaDeCredito, ::testing::ValuesIn(kFolhas));

TEST_F(ConsultaBanco, BanrisulsChamberTakesPixOnlyForThePixPaymentForm)
{
    naModalidade([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript& script) {
        credito(w, QStringLiteral("41"), QStringLiteral("tabBanrisulContaCorrente"));
        TDBRadioGroup* camara = w->rgpBanrisulCamaraCompensacao;
        // The record's own value shown on the group is no choice: nothing is said or cleared.
        m->FieldByName("MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("41"));
        m->FieldByName("CHAVE_PIX")->SetAsString(QStringLiteral("+5562999990000"));
        m->FieldByName("TIPO_CHAVE")->SetAsString(QStringLiteral("01"));
        m->FieldByName("CODIGO_COMPENSACAO")->SetAsString(QStringLiteral("009"));
        EXPECT_EQ(camara->ItemIndex(), 2);
        EXPECT_EQ(m->FieldByName("CHAVE_PIX")->AsString(), "+5562999990000");
        m->FieldByName("CODIGO_COMPENSACAO")->SetAsString(QStringLiteral("018"));
        EXPECT_EQ(camara->ItemIndex(), 1);
        // A TED with a key left from before: choosing PIX is refused and the key goes.
        script.ExpectMessage(QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""), mrOk);
        clica(camara, 2);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(m->FieldByName("CHAVE_PIX")->IsNull());
        EXPECT_TRUE(m->FieldByName("TIPO_CHAVE")->IsNull());
        EXPECT_EQ(camara->ItemIndex(), 2) << "the choice stays for the save to refuse";
        // Back to TED: no word; the PIX fields are closed.
        clica(camara, 1);
        EXPECT_FALSE(w->pnlBanrisulPix->Enabled());
        EXPECT_FALSE(w->ckb_Banrisul_tipo_chave_pix->Enabled());
        // The PIX payment form: PIX opens its fields and keeps the key.
        m->FieldByName("MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("45"));
        m->FieldByName("CHAVE_PIX")->SetAsString(QStringLiteral("+5562999990000"));
        clica(camara, 2);
        EXPECT_TRUE(w->pnlBanrisulPix->Enabled());
        EXPECT_TRUE(w->ckb_Banrisul_tipo_chave_pix->Enabled());
        EXPECT_EQ(m->FieldByName("CHAVE_PIX")->AsString(), "+5562999990000");
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(ConsultaBanco, ANamedPayeeIsANaturalPersonUntilToldOtherwise)
{
    struct Caso {
        const char* banco;
        const char* folha;
        const char* nome;
    };
    const Caso casos[] = {{"41", "tabBanrisulContaCorrente", "edtBanrisulFavorecido"}, {"237", "TabCreditoCCBradesco", "dbeFavorecidoBradesco"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        naModalidade([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
            credito(w, QString::fromLatin1(c.banco), QString::fromLatin1(c.folha));
            m->FieldByName("TIPO_PESSOA_FAVORECIDO")->SetAsString(QStringLiteral("J"));
            auto* nome = w->findChild<TDBEdit*>(QString::fromLatin1(c.nome));
            ASSERT_NE(nome, nullptr);
            escreve(w, nome, QStringLiteral("Maria Lima"));
            // Banrisul's page sets the kind on naming; Bradesco's CNAB 240 page does not.
            EXPECT_EQ(m->FieldByName("TIPO_PESSOA_FAVORECIDO")->AsString(), QLatin1String(c.banco) == QLatin1String("41") ? "F" : "J");
        });
    }
}

// The helpers of the Bradesco PAGFOR and HSBC sheets: the DDA sheet's bank shows the boleto fields
// only for another bank, the DOC hour asks for the DOC/TED kind, HSBC's purpose defaults to its
// suppliers' code when its payee's tax number or account kind is left, and HSBC's INSS code keeps its stored id when the code is not found.
TEST_F(ConsultaBanco, ThePagforAndHsbcSheetsFollowTheirFields)
{
    naModalidade([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
        // The demo's Bradesco sends CNAB 240: its PAGFOR page is shown as for another layout.
        escreve(w, w->DBEdit2, QStringLiteral("237"));
        w->leiaute_pagfor = QStringLiteral("PAGFOR");
        w->MostraTabBanco();
        m->FieldByName("MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("30"));
        w->ArrumaPaginaPagfor(QStringLiteral("30"), true);
        auto* painel = w->Ctl<TControl>(QStringLiteral("Panel14"));
        const std::pair<const char*, bool> bancos[] = {{"341", true}, {"237", false}, {"", false}};
        for (const auto& [banco, mostra] : bancos) {
            SCOPED_TRACE(banco);
            escreve(w, w->Ctl<TDBEdit>(QStringLiteral("DBEdit115")), QString::fromLatin1(banco));
            EXPECT_EQ(painel->Visible(), mostra);
        }
        const std::pair<const char*, const char*> tipos[] = {{"D", "D"}, {"", "C"}, {"X", "C"}};
        for (const auto& [antes, depois] : tipos) {
            SCOPED_TRACE(antes);
            m->FieldByName("CAMPO_LIVRE")->SetAsString(QString::fromLatin1(antes));
            RunHandler(w, [&] { w->AdrockDBDateTimeEdit4Exit(nullptr); });
            EXPECT_EQ(m->FieldByName("CAMPO_LIVRE")->AsString(), QString::fromLatin1(depois));
        }

        escreve(w, w->DBEdit2, QStringLiteral("399"));
        m->FieldByName("MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("34"));
        w->ArrumaPaginaHsbc(QStringLiteral("34"), true);
        // Leaving the payee's tax number or the account kind.
        auto* documento = w->Ctl<TDBEdit>(QStringLiteral("DBEdit5"));
        auto* tipoConta = w->Ctl<TDBRadioGroup>(QStringLiteral("AdrockDBRadioGroup6"));
        const std::function<void()> saidas[] = {
            [&] { escreve(w, documento, QStringLiteral("70835194000120")); },
            [&] {
                ASSERT_TRUE(tipoConta->OnExit);
                RunHandler(w, [&] { tipoConta->OnExit(tipoConta); });
            }};
        for (const auto& sai : saidas) {
            m->FieldByName("FINALIDADE_DOC")->Clear();
            sai();
            EXPECT_EQ(m->FieldByName("FINALIDADE_DOC")->AsString(), "20");
            m->FieldByName("FINALIDADE_DOC")->SetAsString(QStringLiteral("07"));
            sai();
            EXPECT_EQ(m->FieldByName("FINALIDADE_DOC")->AsString(), "07") << "a purpose chosen stays";
        }

        auto* inss = w->Ctl<TDBEdit>(QStringLiteral("DBEdit11"));
        struct Caso { const char* digitado; const char* id; const char* descricao; };
        const Caso casos[] = {{"2100", "1", "Empresas em Geral CNPJ"}, {"7777", "1", ""}, {"0", "1", ""}, {"2208", "2", "Empresas em Geral CEI"}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.digitado);
            escreve(w, inss, QString::fromLatin1(c.digitado));
            EXPECT_EQ(m->FieldByName("ID_PARAMETRO_PAGAMENTO_INSS")->AsString(), QString::fromLatin1(c.id));
            EXPECT_EQ(m->FieldByName("DESCRICAO_PARAMETRO_PAG_INSS")->AsString(), QString::fromUtf8(c.descricao));
        }
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The page configuration names the payee's bank through the field's own sheet: a boleto sheet's
// bank brings its name and default bar-code type, a credit sheet's its rule.
TEST_F(ConsultaBanco, APayeeBankExitAskedByThePagesFollowsItsSheet)
{
    naModalidade([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
        escreve(w, w->DBEdit2, QStringLiteral("399"));
        m->FieldByName("CODIGO_BANCO_FORNECEDOR")->SetAsInteger(341);
        m->FieldByName("ID_TIPO_CODBAR")->Clear();
        RunHandler(w, [&] { w->BancoFavorecidoExit(w->Ctl<TDBEdit>(QStringLiteral("DBEdit13"))); });
        EXPECT_EQ(w->Ctl<TLabel>(QStringLiteral("Label21"))->Caption(), "Itaú Unibanco");
        EXPECT_EQ(m->FieldByName("ID_TIPO_CODBAR")->AsString(), "1") << "341's default type";
        m->FieldByName("BANCO_CREDITO")->SetAsString(QStringLiteral("anterior"));
        m->FieldByName("CODIGO_BANCO_FORNECEDOR")->SetAsInteger(237);
        RunHandler(w, [&] { w->BancoFavorecidoExit(w->Ctl<TDBEdit>(QStringLiteral("DBEdit6"))); });
        EXPECT_EQ(m->FieldByName("BANCO_CREDITO")->AsString(), "Bradesco");
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(ConsultaBanco, TheCitibankBranchShowsItsCity)
{
    naModalidade([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
        ASSERT_NE(w->dbeFilialCitiBank, nullptr);
        const std::pair<const char*, const char*> casos[] = {{"009", "BELO HORIZONTE"}, {"021", "CAMPO GRANDE"}, {"002", ""}, {"", ""}};
        for (const auto& [codigo, cidade] : casos) {
            SCOPED_TRACE(codigo);
            w->lblFilialCitiBank->SetCaption(QStringLiteral("anterior"));
            m->FieldByName("CODIGO_FILIAL")->SetAsString(QString::fromLatin1(codigo));
            RunHandler(w, [&] { w->dbeFilialCitiBankExit(w->dbeFilialCitiBank); });
            EXPECT_EQ(w->lblFilialCitiBank->Caption(), QString::fromUtf8(cidade));
        }
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace
