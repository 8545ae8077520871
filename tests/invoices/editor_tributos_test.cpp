// The item editor's tax pages as the fiscal clerk uses them on an invoice of the cooperative:
// IPI, PIS/COFINS, ISS, ICMS-ST and the IVA of a company abroad, the DIFAL of an item bought in
// another state with its split between the states, and the ICMS relief by the billing method.
// Every figure is worked out by hand in the tables.
#include "paginas_item_fixture.h"

#include "framework/bases/U_PesquisaGlobal2.h"

#include <QTabBar>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_editor_tributos_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

class EditorTributos : public korvel::test::PaginasDoItem {
protected:
    void SetUp() override
    {
        PaginasDoItem::SetUp();
        for (const char* s : {
                 "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA, TIPO_ENTIDADE) VALUES (2, 'Laticínios Paulista Ltda', 1, 'J')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF, PREVIDENCIA_SOBRE_RECEITA_BRU, "
                 "FORMA_CALCULO_DIFAL) VALUES (22, 2, 'Laticínios Paulista Ltda', '11222333000181', 'SP', 0, 'U')",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, CONTROLE_PATRIMONIAL, POSSUI_REGIME_ESPECIAL) VALUES (33, "
                 "'Compra em regime especial', 0, 1, 1, 1, 0, 0, 0, 1)",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('2.101', "
                 "'Compra para industrialização', 'FE', 'E')",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('1102', "
                 "'Compra para comercialização', 'DE', 'E')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (2, 'Aquisição de insumos')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (2, '2.101')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (9, '2.101')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (109, '2.101')",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('000', 'Tributada integralmente', 1, 0, 0, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('010', 'Tributada com ST', 1, 1, 0, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('020', 'Com redução de base', 1, 0, 1, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('040', 'Isenta', 2, 0, 0, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('051', 'Diferimento', 1, 0, 0, 1)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES "
                 "('00', 'Entrada com recuperação de crédito', 'E', 1)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES "
                 "('50', 'Saída tributada', 'S', 1)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, INCIDE_CUSTO_MEDIO, ALIQ_PIS_NAO_CUMULATIVO, ALIQ_PIS_CUMULATIVO, ALIQ_COFINS_NAO_CUMULATIVO, "
                 "ALIQ_COFINS_CUMULATIVO) VALUES ('50', 'Com direito a crédito', 'E', 1, 1, 1.65, 0.65, 7.6, 3)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, INCIDE_CUSTO_MEDIO) VALUES ('73', 'Aquisição a alíquota zero', 'E', 2, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, INCIDE_CUSTO_MEDIO) VALUES ('01', 'Operação tributável', 'S', 1, 0)",
                 "INSERT INTO KORVEL_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA) VALUES (1)",
                 "COMMIT"})
            run(s);
    }
    // An item of 1000.00 of soy seed with its codes; the test sets its other columns.
    void itemTributado(int nota, int chave, const char* cfop, const char* cst, const QString& outros = {})
    {
        item(nota, chave, 2001, "UN", 100, 10, cfop);
        altera(chave, QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA = '%1'").arg(QString::fromLatin1(cst))
                          + (outros.isEmpty() ? QString() : QStringLiteral(", ") + outros));
    }
    void altera(int chave, const QString& valores)
    {
        run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET %1 WHERE SEQUENCIAL_ITEM_ENTRADA = %2").arg(valores).arg(chave));
        run("COMMIT");
    }
    TQuery* q() const { return form->Q_Item_Entrada; }
    void poe(const char* coluna, const Variant& v) { q()->FieldByName(QString::fromLatin1(coluna))->SetValue(v); }
    QString casas(const char* coluna, int n = 2) const
    {
        TField* f = q()->FieldByName(QString::fromLatin1(coluna));
        return f->IsNull() ? QStringLiteral("null") : QString::number(f->AsFloat(), 'f', n);
    }
    // Clicks a tab of the tax pages as the clerk does.
    void abreAba(TTabSheet* aba)
    {
        QTabBar* barra = editor->PageControl4->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(editor->PageControl4->indexOf(aba)).center());
        QApplication::processEvents();
    }
};

// IPI: the code's check, the base from the goods and freight, the value from the rate; an
// untaxed code takes the header IPI into the base and zeroes the value; a value typed through its
// box survives until the rate changes.
TEST_F(EditorTributos, TheIpiPageWorksOutBaseAndValueAndRefusesForeignCodes)
{
    nota(1100, 20, 31);
    itemTributado(1100, 11001, "1.101", "090", QStringLiteral("VALOR_FRETE = 50, VALOR_IPI = 30"));
    naNota(1100);
    noEditor([&](TForm* f) {
        abreAba(editor->tsIPI);
        EXPECT_EQ(f->ActiveControl(), editor->edtSituacaoIPI) << "the IPI page opens on its code";
        // A taxed entry code: base = 1000 + 50 freight = 1050; rate 10 gives 105.
        digita(f, editor->edtSituacaoIPI, QStringLiteral("00"), editor->edtBaseIPI);
        EXPECT_EQ(campo("DESCRICAO_SITUACAO_IPI"), QStringLiteral("Entrada com recuperação de crédito"));
        EXPECT_EQ(dinheiro("BASE_CALCULO_IPI"), QStringLiteral("1050.00"));
        digita(f, editor->edtAliquotaIPI, QStringLiteral("10"), editor->edtBaseIPI);
        EXPECT_EQ(dinheiro("VALOR_IPI_NFE"), QStringLiteral("105.00"));
        digita(f, editor->edtBaseIPI, QStringLiteral("800"), editor->edtValorIPI);
        EXPECT_EQ(dinheiro("VALOR_IPI_NFE"), QStringLiteral("80.00"));
        // Typed through its box, the value stays until the rate changes.
        ASSERT_TRUE(editor->chkLiberadoIPI->Enabled());
        age(f, [&] { editor->chkLiberadoIPI->SetChecked(true); });
        EXPECT_FALSE(editor->edtValorIPI->ReadOnly());
        digita(f, editor->edtValorIPI, QStringLiteral("77,50"), editor->edtBaseIPI);
        digita(f, editor->edtBaseIPI, QStringLiteral("800"), editor->edtAliquotaIPI);
        EXPECT_EQ(dinheiro("VALOR_IPI_NFE"), QStringLiteral("77.50"));
        digita(f, editor->edtAliquotaIPI, QStringLiteral("5"), editor->edtBaseIPI);
        EXPECT_FALSE(editor->chkLiberadoIPI->Checked());
        EXPECT_EQ(dinheiro("VALOR_IPI_NFE"), QStringLiteral("40.00")) << "800 at 5%";
        // An untaxed code: rate and value 0, the base 1000 + 30 IPI of the header + 50 = 1080.
        digita(f, editor->edtSituacaoIPI, QStringLiteral("49"), editor->edtBaseIPI);
        EXPECT_EQ(dinheiro("IPI"), QStringLiteral("0.00"));
        EXPECT_EQ(dinheiro("VALOR_IPI_NFE"), QStringLiteral("0.00"));
        EXPECT_EQ(dinheiro("BASE_CALCULO_IPI"), QStringLiteral("1080.00"));
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        // Refused codes: their message and the code edit focused again, nothing recomputed.
        for (const auto& [cst, mensagem] : {std::pair{"50", "Código Situação Tributária de IPI informado não é de operações de entrada. Por Favor verifique!"},
                                            std::pair{"99", "Código Situação Tributária de IPI não cadastrado. Por Favor verifique!"}}) {
            // The IPI-value box, cleared because the code changed, checks the code first, then the exit.
            UiScript mensagens;
            mensagens.ExpectMessage(QString::fromUtf8(mensagem), mrOk);
            mensagens.ExpectMessage(QString::fromUtf8(mensagem), mrOk);
            digita(f, editor->edtSituacaoIPI, QString::fromLatin1(cst), editor->edtBaseIPI);
            EXPECT_EQ(mensagens.Pending(), 0) << cst;
            EXPECT_EQ(f->ActiveControl(), editor->edtSituacaoIPI) << cst;
            EXPECT_EQ(dinheiro("BASE_CALCULO_IPI"), QStringLiteral("1080.00")) << "nothing recomputed for " << cst;
        }
        digita(f, editor->edtSituacaoIPI, QStringLiteral("49"), editor->edtBaseIPI);
        // Refused from another page, the IPI page comes to the front.
        editor->PageControl4->SetActivePage(editor->tsICMS);
        {
            UiScript mensagens;
            mensagens.ExpectMessage(QStringLiteral("Código Situação Tributária de IPI não cadastrado. Por Favor verifique!"), mrOk);
            mensagens.ExpectMessage(QStringLiteral("Código Situação Tributária de IPI não cadastrado. Por Favor verifique!"), mrOk);
            poe("SITUACAO_TRIBUTARIA_IPI", Variant(QStringLiteral("98")));
            age(f, [&] { editor->edtSituacaoIPIExit(editor->edtSituacaoIPI); });
            EXPECT_EQ(mensagens.Pending(), 0);
        }
        EXPECT_EQ(editor->PageControl4->ActivePage(), editor->tsIPI);
        EXPECT_EQ(f->ActiveControl(), editor->edtSituacaoIPI);
        digita(f, editor->edtSituacaoIPI, QStringLiteral("49"), editor->edtBaseIPI);
    });
}

// PIS/COFINS: a new code brings its standard rates by the company's regime and the credit boxes;
// the values are the rates of the base; re-entering the same code keeps typed rates; a code of
// type 2 zeroes both taxes; a credit base not allowed for the CFOP is refused.
TEST_F(EditorTributos, ThePisCofinsPageTakesTheRatesOfTheRegimeAndItsValues)
{
    struct Caso {
        const char* regime;  // the company's incidence
        const char* pis;
        const char* cofins;
        const char* valorPis;
        const char* valorCofins;
    };
    int chave = 1200;
    for (const Caso& c : {Caso{"NULL", "1.65", "7.60", "16.50", "76.00"}, Caso{"1", "1.65", "7.60", "16.50", "76.00"},
                          Caso{"2", "0.65", "3.00", "6.50", "30.00"}}) {
        SCOPED_TRACE(c.regime);
        run(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET INCIDENCIA_TRIB_PIS_COFINS = %1").arg(QString::fromLatin1(c.regime)));
        ++chave;
        nota(chave, 20, 31);
        itemTributado(chave, chave * 10, "1.101", "090", QStringLiteral("BASE_CALCULO_PIS = 1000, BASE_CALCULO_COFINS = 1000"));
        naNota(chave);
        noEditor([&](TForm* f) {
            abreAba(editor->tsPISCOFINS);
            EXPECT_EQ(f->ActiveControl(), editor->edtSituacaoPisCofins);
            digita(f, editor->edtSituacaoPisCofins, QStringLiteral("50"), editor->edtBasePIS);
            EXPECT_EQ(campo("DESCRICAO_SITUACAO_PIS_COFINS"), QStringLiteral("Com direito a crédito"));
            EXPECT_EQ(dinheiro("ALIQUOTA_PERCENTUAL_PIS"), QString::fromLatin1(c.pis));
            EXPECT_EQ(dinheiro("ALIQUOTA_PERCENTUAL_COFINS"), QString::fromLatin1(c.cofins));
            EXPECT_EQ(dinheiro("BASE_CALCULO_PIS"), QStringLiteral("1000.00"));
            EXPECT_EQ(dinheiro("VALOR_PIS_NFE"), QString::fromLatin1(c.valorPis));
            EXPECT_EQ(dinheiro("VALOR_COFINS_NFE"), QString::fromLatin1(c.valorCofins));
            // A code of type 1 bearing on the cost: both credit boxes ticked, and locked.
            EXPECT_TRUE(editor->cbCreditaPIS->Checked());
            EXPECT_TRUE(editor->cbCreditaCOFINS->Checked());
            EXPECT_FALSE(editor->cbCreditaPIS->Enabled());
            EXPECT_FALSE(editor->cbCreditaCOFINS->Enabled());
            if (c.regime == std::string("2")) {
                // A typed rate survives the same code entered again; the value follows it.
                digita(f, editor->edtAliquotaPIS, QStringLiteral("2"), editor->edtSituacaoPisCofins);
                EXPECT_EQ(dinheiro("VALOR_PIS_NFE"), QStringLiteral("20.00"));
                digita(f, editor->edtSituacaoPisCofins, QStringLiteral("50"), editor->edtBasePIS);
                EXPECT_EQ(dinheiro("ALIQUOTA_PERCENTUAL_PIS"), QStringLiteral("2.00"));
                // A code of type 2 zeroes both taxes and locks their rates.
                digita(f, editor->edtSituacaoPisCofins, QStringLiteral("73"), editor->edtBasePIS);
                for (const char* col : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"})
                    EXPECT_EQ(dinheiro(col), QStringLiteral("0.00")) << col;
                EXPECT_FALSE(editor->edtAliquotaPIS->Enabled());
                // A credit base the CFOP does not allow: its message, the field blank, the focus back.
                {
                UiScript recusa;
                recusa.ExpectMessage(QStringLiteral("Base de Crédito não permitido para o CFOP 1101! "), mrOk);
                digita(f, editor->edtBaseCredito, QStringLiteral("2"), editor->edtTipoCredito);
                EXPECT_EQ(recusa.Pending(), 0);
                EXPECT_EQ(campo("DESCRICAO_BASE_CREDITO"), QString());
                EXPECT_EQ(f->ActiveControl(), editor->edtBaseCredito);
                }
                digita(f, editor->edtBaseCredito, QStringLiteral("9"), editor->edtTipoCredito);
                // An exit code: refused, the page and the code edit in front again.
                editor->PageControl4->SetActivePage(editor->tsICMS);
                poe("SITUACAO_TRIBUTARIA_PIS", Variant(QStringLiteral("01")));
                // Each of the two value boxes, cleared because the code changed, checks it; then the exit.
                UiScript mensagens;
                for (int vez = 0; vez < 3; ++vez)
                    mensagens.ExpectMessage(QStringLiteral("Código Situação Tributária de PIS/Cofins informado não é de operações de entrada. "
                                                           "Por Favor verifique!"),
                                            mrOk);
                age(f, [&] { editor->edtSituacaoPisCofinsExit(editor->edtSituacaoPisCofins); });
                EXPECT_EQ(mensagens.Pending(), 0);
                EXPECT_EQ(editor->PageControl4->ActivePage(), editor->tsPISCOFINS);
                EXPECT_EQ(f->ActiveControl(), editor->edtSituacaoPisCofins);
                digita(f, editor->edtSituacaoPisCofins, QStringLiteral("50"), editor->edtBasePIS);
            }
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The credit lists of the CFOP: the CFOP "2.101" is a bound value (pasted into the statement as
// a number it would not even read as one) and only its own bases are listed.
TEST_F(EditorTributos, TheCreditListsShowOnlyWhatTheCfopAllows)
{
    nota(1300, 22, 31);
    itemTributado(1300, 13001, "2.101", "000");
    naNota(1300);
    noEditor([&](TForm* f) {
        UiScript script;
        QStringList codigos;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal2"), [&](TForm*) {
            TQuery* lista = framework::F_PesquisaGlobal2->Query;
            for (lista->First(); !lista->Eof(); lista->Next())
                codigos << lista->FieldByName(QStringLiteral("Código"))->AsString();
            ASSERT_TRUE(lista->Locate(QStringLiteral("Código"), Variant(2)));
            QTest::mouseClick(framework::F_PesquisaGlobal2->B_OK, Qt::LeftButton);
        });
        age(f, [&] { editor->b_BaseCredito->Click(); });
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(codigos, (QStringList{"2", "9"}));
        EXPECT_EQ(campo("CODIGO_BASE_CREDITO"), QStringLiteral("2"));
        EXPECT_EQ(campo("DESCRICAO_BASE_CREDITO"), QStringLiteral("Aquisição de insumos"));
        QStringList tipos;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal2"), [&](TForm*) {
            TQuery* lista = framework::F_PesquisaGlobal2->Query;
            for (lista->First(); !lista->Eof(); lista->Next())
                tipos << lista->FieldByName(QStringLiteral("Código"))->AsString();
            QTest::mouseClick(framework::F_PesquisaGlobal2->B_OK, Qt::LeftButton);
        });
        age(f, [&] { editor->b_TipoCredito->Click(); });
        EXPECT_EQ(tipos, QStringList{"109"});
        EXPECT_EQ(campo("DESCRICAO_TIPO_CREDITO"), QStringLiteral("Crédito vinculado a receita"));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The injunction that takes the ICMS out of the PIS/COFINS bases: the company's or the code's
// flags name the base; only a supplier holding the injunction gets the deduction.
TEST_F(EditorTributos, TheInjunctionTakesTheHighlightedIcmsOutOfTheBases)
{
    struct Caso {
        int liminar;
        const char* destacado;
        const char* empresa;  // DEDUZ_ICMS_PIS, DEDUZ_ICMS_COFINS of the company
        const char* basePis;
        const char* baseCofins;
    };
    int chave = 1400;
    for (const Caso& c : {Caso{1, "100", "1, 0", "900.00", "1000.00"}, Caso{1, "1200", "1, 1", "0.00", "0.00"},
                          Caso{0, "100", "1, 1", "1000.00", "1000.00"}}) {
        SCOPED_TRACE(c.destacado);
        run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET LIMINAR_EXCLUIR_ICMS_BASE_PIS = %1 WHERE CODIGO_FORNECEDOR = 20").arg(c.liminar));
        const QStringList flags = QString::fromLatin1(c.empresa).split(QStringLiteral(", "));
        run(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET DEDUZ_ICMS_PIS = %1, DEDUZ_ICMS_COFINS = %2").arg(flags[0], flags[1]));
        ++chave;
        nota(chave, 20, 31);
        itemTributado(chave, chave * 10, "1.101", "090", QStringLiteral("SITUACAO_TRIBUTARIA_PIS = '50', SITUACAO_TRIBUTARIA_COFINS = '50'"));
        naNota(chave);
        noEditor([&](TForm* f) {
            digita(f, editor->Edt_ValorIcmsDestacadoNfe, QString::fromLatin1(c.destacado), editor->DBEdit20);
            EXPECT_EQ(dinheiro("BASE_CALCULO_PIS"), QString::fromLatin1(c.basePis));
            EXPECT_EQ(dinheiro("BASE_CALCULO_COFINS"), QString::fromLatin1(c.baseCofins));
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The default rate of a tax observation of the CFOP, as a fraction, scaled by the presumed credit;
// a lookup the database cannot answer shows its error instead of a rate of 0.
TEST_F(EditorTributos, TheDefaultPisCofinsRateAndItsLookupError)
{
    run("INSERT INTO KORVEL_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, DESCRICAO) VALUES (7, '12019000', 'Soja')");
    run("INSERT INTO KORVEL_MAT.OBSERVACAO_IMPOSTO (SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_EMPRESA, ALIQUOTA) VALUES "
        "(1102, 3, NULL, 1.65)");
    run("INSERT INTO KORVEL_MAT.OBSERVACAO_IMPOSTO (SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_EMPRESA, ALIQUOTA) VALUES "
        "(1102, 4, 2, 7.6)");
    run("COMMIT");
    nota(1500, 20, 31);
    itemTributado(1500, 15001, "1102", "090");
    naNota(1500);
    struct Caso {
        const char* presumido;  // of the material's classification
        int imposto;
        double taxa;
    };
    for (const Caso& c : {Caso{"NULL", 3, 0.0165}, Caso{"60", 3, 0.0099}, Caso{"NULL", 4, 0.0} /* only company 2 has one */}) {
        run(QStringLiteral("UPDATE KORVEL_FIS.CLASSIFICACAO_FISCAL SET CREDITO_PRESUMIDO_PIS_COFINS = %1").arg(QString::fromLatin1(c.presumido)));
        run("UPDATE KORVEL_MAT.MATERIAL SET ID_CLASSIFICACAO_FISCAL = 7 WHERE CODIGO_MATERIAL = 2001");
        EXPECT_NEAR(editor->BuscaAliquotaPisCofins(q(), c.imposto), c.taxa, 1e-12) << c.presumido << " " << c.imposto;
    }
    run("DROP TABLE KORVEL_MAT.OBSERVACAO_IMPOSTO");
    try {
        editor->BuscaAliquotaPisCofins(q(), 3);
        ADD_FAILURE() << "a failed lookup passed for a rate of 0";
    } catch (const std::exception& e) {
        EXPECT_TRUE(ExceptionMessage(e).contains(QStringLiteral("OBSERVACAO_IMPOSTO"), Qt::CaseInsensitive))
            << ExceptionMessage(e).toStdString();
    }
}

// ISS: the value is the rate of the base; its box stays disabled until both are positive, and a
// typed value is given up when the rate changes.
TEST_F(EditorTributos, TheIssValueFollowsBaseAndRateUnlessTyped)
{
    nota(1600, 21, 32);
    item(1600, 16001, 2003, "UN", 1, 2000, "1.101");
    // A service is a direct application, its 2000 distributed to one account.
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET APLICACAO_DIRETA = 1 WHERE SEQUENCIAL_ITEM_ENTRADA = 16001");
    run("INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (4103, 'Serviços de limpeza')");
    run("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
        "CODIGO_ALMOXARIFADO, CODIGO_EMPENHO, VALOR) VALUES (1600, 1600, 2003, 1, 4103, 2000)");
    run("COMMIT");
    naNota(1600);
    noEditor([&](TForm* f) {
        abreAba(editor->tsISS);
        EXPECT_EQ(f->ActiveControl(), editor->edtBaseISS);
        EXPECT_FALSE(editor->chkLiberadoISS->Enabled()) << "no base nor rate yet";
        digita(f, editor->edtBaseISS, QStringLiteral("2000"), editor->edtAliquotaISS);
        digita(f, editor->edtAliquotaISS, QStringLiteral("5"), editor->edtBaseISS);
        EXPECT_EQ(dinheiro("VALOR_ISS"), QStringLiteral("100.00"));
        digita(f, editor->edtBaseISS, QStringLiteral("1500"), editor->edtAliquotaISS);
        EXPECT_EQ(dinheiro("VALOR_ISS"), QStringLiteral("75.00"));
        ASSERT_TRUE(editor->chkLiberadoISS->Enabled());
        age(f, [&] { editor->chkLiberadoISS->SetChecked(true); });
        digita(f, editor->edtValorISS, QStringLiteral("70"), editor->edtBaseISS);
        digita(f, editor->edtBaseISS, QStringLiteral("1500"), editor->edtAliquotaISS);
        EXPECT_EQ(dinheiro("VALOR_ISS"), QStringLiteral("70.00")) << "the typed value survives";
        digita(f, editor->edtAliquotaISS, QStringLiteral("2"), editor->edtBaseISS);
        EXPECT_FALSE(editor->chkLiberadoISS->Checked());
        EXPECT_EQ(dinheiro("VALOR_ISS"), QStringLiteral("30.00"));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// ICMS-ST: a substitution code opens the credited group and empties the retained one; another
// code opens the retained group, whose formats 1 and 2 carry the retained value into the ST value.
TEST_F(EditorTributos, TheStGroupsFollowTheCodeAndTheRetainedFormat)
{
    nota(1700, 20, 31);
    itemTributado(1700, 17001, "1.101", "000",
                  QStringLiteral("BASE_CALCULO_ICMS_ST_RETIDO = 400, ALIQUOTA_ICMS_ST_RETIDO = 18, VALOR_ICMS_ST_RETIDO = 72, "
                                 "FORMATO_ICMS_ST_RETIDO = 2"));
    naNota(1700);
    noEditor([&](TForm* f) {
        EXPECT_FALSE(editor->gbIcmsStCredito->Enabled());
        EXPECT_TRUE(editor->gbIcmsStRetido->Enabled());
        EXPECT_TRUE(editor->edtValorIcmsStRetido->Enabled()) << "format 2 has a retained value";
        abreAba(editor->tsICMSST);
        // Leaving the retained value with format 2 copies it into the ST value: 400 at 18% = 72.
        digita(f, editor->edtValorIcmsStRetido, QStringLiteral("72"), editor->edtBaseIcmsStRetido);
        EXPECT_EQ(dinheiro("VALOR_ICMS_ST"), QStringLiteral("72.00"));
        // No format: the retained edits locked and the ST value left alone.
        age(f, [&] {
            poe("FORMATO_ICMS_ST_RETIDO", Variant());
            poe("VALOR_ICMS_ST_RETIDO", Variant(50));
            editor->DBLCBFormatoICMSSTCloseUp(editor->DBLCBFormatoICMSST);
        });
        EXPECT_FALSE(editor->edtBaseIcmsStRetido->Enabled());
        EXPECT_EQ(dinheiro("VALOR_ICMS_ST"), QStringLiteral("72.00"));
        // A substitution code: the credited group open, the retained one locked and emptied.
        abreAba(editor->tsICMS);
        digita(f, editor->DBEdit20, QStringLiteral("010"), editor->DBEdit4);
        EXPECT_TRUE(editor->gbIcmsStCredito->Enabled());
        EXPECT_TRUE(editor->edtBaseIcmsSt->Enabled());
        EXPECT_FALSE(editor->gbIcmsStRetido->Enabled());
        EXPECT_EQ(campo("FORMATO_ICMS_ST_RETIDO"), QString());
        for (const char* col : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
            EXPECT_EQ(dinheiro(col), QStringLiteral("0.00")) << col;
        EXPECT_TRUE(editor->cbCreditaICMSST->Checked()) << "a substitution code takes the ST into the cost";
        abreAba(editor->tsICMSST);
        EXPECT_EQ(f->ActiveControl(), editor->edtAliquotaIcmsSt);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A company abroad (country 5860) taxes by IVA, included in the price: tax = base / ((rate +
// 100) / rate), to whole units in the national currency, to cents in another, and the base keeps
// what is left. The rate exit takes the tax of the goods (1000), a base typed by hand the tax of
// that base; reopening the item or any later recomputation leaves both as they are.
TEST_F(EditorTributos, TheIvaPageTakesTheTaxOutOfTheBase)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 5860, MOEDA_NACIONAL = 1");
    run("COMMIT");
    struct Caso {
        int indice;  // the invoice's currency
        const char* aliquota;
        const char* daMercadoria;  // tax and what is left of the goods
        const char* restoMercadoria;
        const char* base;  // typed by hand
        const char* daBase;
        const char* restoBase;
    };
    int chave = 1800;
    for (const Caso& c : {Caso{1, "22", "180.00", "820.00", "1220", "220.00", "1000.00"},
                          Caso{1, "10", "91.00", "909.00", "1100", "100.00", "1000.00"},
                          Caso{2, "22", "180.33", "819.67", "1220", "220.00", "1000.00"},
                          Caso{2, "12", "107.14", "892.86", "700", "75.00", "625.00"}}) {
        SCOPED_TRACE(std::to_string(c.indice) + " " + c.aliquota);
        ++chave;
        nota(chave, 20, 31);
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET CODIGO_INDICE = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(c.indice).arg(chave));
        // Stored as the editor computes it on showing: passing out of the material of an unchanged
        // item does not take the register's IVA parameters again.
        itemTributado(chave, chave * 10, "1.101", "000",
                      QStringLiteral("BASE_CALCULO_ICMS = 1000, BASE_DIFERENCIAL_ALIQUOTA = 1000, TRIBUTACAO_ALTERADA_MANUAL = 0, IPI = 0, "
                                     "VALOR_IPI_NFE = 0, BASE_CALCULO_ICMS_ST = 0, ALIQUOTA_ICMS_ST = 0, ALIQUOTA_REDUCAO_ICMS_ST = 0, "
                                     "DESTACA_IPI_BASE_CALCULO_ICMS = 0, VALOR_PIS_NFE = 0, VALOR_COFINS_NFE = 0, VALOR_ISS = 0, "
                                     "IMPRIME_OBS_LIVROS = 0, IMPRIME_OBS_ALIQUOTA_ICMS = 0, IMPRIME_OBS_ALIQUOTA_REDUCAO = 0, "
                                     "IMPRIME_OBS_BASE_CALCULO_ICMS = 0, IMPRIME_OBS_VALOR_ICMS = 0, LIBERA_BASE_DIF_ALIQUOTA = 0, "
                                     "VALOR_DIFERENCIAL_ALIQUOTA = 0, CREDITA_PIS = 0, CREDITA_COFINS = 0, POSSUI_EXCECAO_BASE_PIS_COFINS = 0, "
                                     "DEDUZ_ICMS_BASE_PIS = 0, DEDUZ_ICMS_BASE_COFINS = 0, DEDUZ_FECP_BASE_PIS = 0, DEDUZ_FECP_BASE_COFINS = 0"));
        naNota(chave);
        noEditor([&](TForm* f) {
            EXPECT_EQ(editor->PageControl4->ActivePage(), editor->tsIVA);
            EXPECT_FALSE(editor->tsICMS->TabVisible());
            digita(f, editor->edtAliquotaIva, QString::fromLatin1(c.aliquota), editor->edtBaseIva);
            EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QString::fromLatin1(c.daMercadoria));
            EXPECT_EQ(dinheiro("BASE_CALCULO_ICMS"), QString::fromLatin1(c.restoMercadoria));
            EXPECT_NE(campo("TRIBUTACAO_ALTERADA_MANUAL"), QStringLiteral("1"));
            digita(f, editor->edtBaseIva, QString::fromLatin1(c.base), editor->edtValorIva);
            EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QString::fromLatin1(c.daBase));
            EXPECT_EQ(dinheiro("BASE_CALCULO_ICMS"), QString::fromLatin1(c.restoBase));
            EXPECT_EQ(campo("TRIBUTACAO_ALTERADA_MANUAL"), QStringLiteral("1")) << "a base typed by hand";
            // Leaving the unchanged base and the rate again recomputes nothing away.
            for (TDBEdit* e : {editor->edtBaseIva, editor->edtAliquotaIva}) {
                ui::RunHandler(f, [&] { e->SetFocus(); });
                ui::RunHandler(f, [&] { f->SetActiveControl(editor->edtValorIva); });
            }
            EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QString::fromLatin1(c.daBase));
            EXPECT_EQ(dinheiro("BASE_CALCULO_ICMS"), QString::fromLatin1(c.restoBase));
            QTest::mouseClick(editor->B_Grava, Qt::LeftButton);
        });
        // Opened again, the saved item keeps its base and tax.
        noEditor([&](TForm*) {
            EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QString::fromLatin1(c.daBase));
            EXPECT_EQ(dinheiro("BASE_CALCULO_ICMS"), QString::fromLatin1(c.restoBase));
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The DIFAL group of an item bought in another state: the differential of the two rates, the
// DIFAL base and value by the supplier's form, "DIF (+)" ticked when the company asks for it;
// an in-state CFOP locks the group and hides the DIFAL page.
TEST_F(EditorTributos, TheDifalGroupFollowsTheRatesAndTheForm)
{
    run("UPDATE KORVEL_MAT.PARAMETRO_MATERIAIS SET MARCAR_AUTO_NOTA_ENTRADA_DIFAL = 1");
    run("UPDATE KORVEL_MAT.MATERIAL SET ID_CLASSIFICACAO_FISCAL = 7 WHERE CODIGO_MATERIAL = 2001");
    run("COMMIT");
    struct Caso {
        const char* forma;
        const char* origem;
        const char* interno;
        const char* diferencial;
        const char* base;
        const char* difal;
        bool dif;
    };
    int chave = 1900;
    // Single base: 1000 at the differential. Double base: (1000 - 120) / 0.82 = 1073.17, and
    // 1073.17 x 18% - 120 = 73.17.
    for (const Caso& c : {Caso{"U", "12", "18", "6.00", "1000.00", "60.00", true}, Caso{"D", "12", "18", "6.00", "1073.17", "73.17", true},
                          Caso{"U", "18", "18", "0.00", "1000.00", "0.00", false}}) {
        SCOPED_TRACE(std::string(c.forma) + c.origem);
        run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = '%1' WHERE CODIGO_FORNECEDOR = 22").arg(QString::fromLatin1(c.forma)));
        ++chave;
        nota(chave, 22, 31);
        itemTributado(chave, chave * 10, "2.101", "000", QStringLiteral("ICMS = 12, BASE_CALCULO_ICMS = 1000, VALOR_ICMS_NFE = 120"));
        naNota(chave);
        noEditor([&](TForm* f) {
            EXPECT_TRUE(editor->tsDifal->TabVisible());
            EXPECT_TRUE(editor->Edt_AliquotaEstadoOrigem->Enabled());
            EXPECT_FALSE(editor->DBEdit45->Enabled()) << "the differential is never typed";
            EXPECT_FALSE(editor->Edt_ValorDiferencialAliquota->Enabled());
            digita(f, editor->Edt_AliquotaEstadoOrigem, QString::fromLatin1(c.origem), editor->DBEdit37);
            digita(f, editor->DBEdit37, QString::fromLatin1(c.interno), editor->DBEditBASEDIFERENCIAL);
            EXPECT_EQ(dinheiro("DIFERENCIAL_ALIQUOTA"), QString::fromLatin1(c.diferencial));
            EXPECT_EQ(dinheiro("BASE_DIFERENCIAL_ALIQUOTA"), QString::fromLatin1(c.base));
            EXPECT_EQ(dinheiro("VALOR_DIFERENCIAL_ALIQUOTA"), QString::fromLatin1(c.difal));
            EXPECT_EQ(campo("FORMA_CALCULO_DIFAL"), QString::fromLatin1(c.forma));
            EXPECT_EQ(editor->cbCreditaDIF->Checked(), c.dif);
            if (c.dif && std::string(c.forma) == "U") {
                // A base released and typed stays; untied, the computed base comes back.
                age(f, [&] { editor->CKLIBERABASEDIF->SetChecked(true); });
                EXPECT_FALSE(editor->DBEditBASEDIFERENCIAL->ReadOnly());
                digita(f, editor->DBEditBASEDIFERENCIAL, QStringLiteral("900"), editor->DBEdit37);
                EXPECT_EQ(dinheiro("VALOR_DIFERENCIAL_ALIQUOTA"), QStringLiteral("54.00"));
                age(f, [&] { editor->CKLIBERABASEDIF->SetChecked(false); });
                EXPECT_EQ(dinheiro("BASE_DIFERENCIAL_ALIQUOTA"), QStringLiteral("1000.00"));
                EXPECT_EQ(dinheiro("VALOR_DIFERENCIAL_ALIQUOTA"), QStringLiteral("60.00"));
            }
        });
    }
    // In the state: no DIFAL page, the group's rates locked.
    nota(1999, 20, 31);
    itemTributado(1999, 19991, "1.101", "000");
    naNota(1999);
    noEditor([&](TForm*) {
        EXPECT_FALSE(editor->tsDifal->TabVisible());
        EXPECT_FALSE(editor->Edt_AliquotaEstadoOrigem->Enabled());
        EXPECT_FALSE(editor->DBEditBASEDIFERENCIAL->Enabled());
        EXPECT_FALSE(editor->CKLIBERABASEDIF->Enabled());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// "Calcular" of the DIFAL page: the split between the states and the poverty fund, each case
// worked out by hand (w = 12% of 1000 = 120 is the origin's ICMS).
TEST_F(EditorTributos, TheDifalPageSplitsTheDifalBetweenTheStates)
{
    struct Caso {
        const char* nome;
        const char* forma;
        const char* partilha;  // null: 100 by default
        const char* reducao;
        const char* pobreza;
        const char* baseDestino;
        const char* fundo;
        const char* destino;
        const char* inicio;
    };
    const Caso casos[] = {
        // Double base: G = 880, J = 20%, L = 880 / 0.8 = 1100, DIFAL = 220 - 120 = 100, fund 2% of 1000.
        {"dupla", "D", "NULL", "0", "2", "1100.00", "20.00", "80.00", "0.00"},
        {"dupla partilhada", "D", "60", "0", "2", "1100.00", "20.00", "48.00", "32.00"},
        // G = 880 - 88 = 792, L = 990, DIFAL = 198 - 120 = 78; 78 - 20 to the destination.
        {"dupla reduzida", "D", "100", "10", "2", "990.00", "20.00", "58.00", "0.00"},
        // Without reduction and fund the server's base and value: 1073.17 and 73.17.
        {"dupla do servidor", "D", "100", "0", "0", "1073.17", "0.00", "73.17", "0.00"},
        // Single base: base 1000, DIFAL 6% = 60, 60% of it to the destination; fund 2% of 1000.
        {"única", "U", "60", "0", "2", "1000.00", "20.00", "36.00", "24.00"},
        // Reduced 10%: 900 x 18% - 120 = 42, fund 2% of 900; the stored base stays 1000.
        {"única reduzida", "U", "100", "10", "2", "1000.00", "18.00", "42.00", "0.00"},
    };
    int chave = 2000;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = '%1' WHERE CODIGO_FORNECEDOR = 22").arg(QString::fromLatin1(c.forma)));
        ++chave;
        nota(chave, 22, 31);
        itemTributado(chave, chave * 10, "2.101", "000",
                      QStringLiteral("ICMS = 12, BASE_CALCULO_ICMS = 1000, DIFAL_ALIQUOTA_INTERESTADUAL = 12, DIFAL_ALIQUOTA_ICMS_DESTINO = 18, "
                                     "DIFAL_PERCENTUAL_PARTILHA = %1, DIFAL_ALIQUOTA_REDUCAO_DESTINO = %2, DIFAL_PERCENTUAL_POBREZA = %3")
                          .arg(QString::fromLatin1(c.partilha), QString::fromLatin1(c.reducao), QString::fromLatin1(c.pobreza)));
        naNota(chave);
        noEditor([&](TForm* f) {
            abreAba(editor->tsDifal);
            EXPECT_EQ(f->ActiveControl(), editor->edtDifaBaseCalcUFTermino);
            QTest::mouseClick(editor->btnCalculoDifal, Qt::LeftButton);
            EXPECT_EQ(dinheiro("DIFAL_PERCENTUAL_PARTILHA"), c.partilha == std::string("NULL") ? QStringLiteral("100.00")
                                                                                                  : QString::number(QString::fromLatin1(c.partilha).toDouble(), 'f', 2));
            EXPECT_EQ(dinheiro("DIFAL_BASE_ICMS_DESTINO"), QString::fromLatin1(c.baseDestino));
            EXPECT_EQ(dinheiro("DIFAL_VALOR_COMBATE_POBREZA"), QString::fromLatin1(c.fundo));
            EXPECT_EQ(dinheiro("DIFAL_VALOR_ICMS_DESTINO"), QString::fromLatin1(c.destino));
            EXPECT_EQ(dinheiro("DIFAL_VALOR_ICMS_INICIO"), QString::fromLatin1(c.inicio));
            EXPECT_EQ(campo("FORMA_CALCULO_DIFAL"), QString::fromLatin1(c.forma));
        });
    }
    // No destination rate: the four results 0, the warning, the focus on that rate; no interstate
    // rate: the results 0 without a word.
    ++chave;
    nota(chave, 22, 31);
    itemTributado(chave, chave * 10, "2.101", "000",
                  QStringLiteral("BASE_CALCULO_ICMS = 1000, DIFAL_ALIQUOTA_INTERESTADUAL = 12, DIFAL_BASE_ICMS_DESTINO = 5, "
                                 "DIFAL_VALOR_ICMS_DESTINO = 5, DIFAL_VALOR_ICMS_INICIO = 5, DIFAL_VALOR_COMBATE_POBREZA = 5"));
    naNota(chave);
    noEditor([&](TForm* f) {
        abreAba(editor->tsDifal);
        {
            UiScript mensagens;
            mensagens.ExpectMessage(QStringLiteral("A Alíquota UF Término não foi informada.\rPor Favor Verifique!"), mrOk);
            QTest::mouseClick(editor->btnCalculoDifal, Qt::LeftButton);
            EXPECT_EQ(mensagens.Pending(), 0);
        }
        for (const char* col : {"DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA"})
            EXPECT_EQ(dinheiro(col), QStringLiteral("0.00")) << col;
        EXPECT_EQ(f->ActiveControl(), editor->edtDifaAliquotaUFDestino);
        poe("DIFAL_ALIQUOTA_ICMS_DESTINO", Variant(18));
        poe("DIFAL_ALIQUOTA_INTERESTADUAL", Variant(0));
        poe("DIFAL_VALOR_ICMS_DESTINO", Variant(5));
        QTest::mouseClick(editor->btnCalculoDifal, Qt::LeftButton);
        EXPECT_EQ(dinheiro("DIFAL_VALOR_ICMS_DESTINO"), QStringLiteral("0.00"));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The ICMS relief by the company's billing method, each decision of the method's table; amounts
// as computed (a = relief rate, V = goods 900, B = the item's ICMS base, 900 from the goods,
// 450 under a 50% reduction).
TEST_F(EditorTributos, TheReliefFollowsTheBillingMethod)
{
    run("INSERT INTO KORVEL_FIS.EMPRESA_BENEFICIO_ICMS (CODIGO_EMPRESA, CODIGO_SITUACAO_TRIBUTARIA, CODIGO_BENEFICIO) VALUES (1, '040', "
        "'RS123')");
    run("INSERT INTO KORVEL_FIS.EMPRESA_BENEFICIO_ICMS (CODIGO_EMPRESA, CODIGO_SITUACAO_TRIBUTARIA, CODIGO_BENEFICIO) VALUES (1, '020', "
        "'RS124')");
    run("INSERT INTO KORVEL_FIS.EMPRESA_BENEFICIO_ICMS (CODIGO_EMPRESA, CODIGO_SITUACAO_TRIBUTARIA, CODIGO_BENEFICIO) VALUES (1, '000', "
        "'RS125')");
    run("INSERT INTO KORVEL_MAT.CATEGORIA_AJUSTES_EFD (SEQUENCIAL_CATEGORIA_ENTRADA, UF, FINALIDADE, CODIGO_AJUSTE) VALUES (33, 'RS', 'ID', "
        "'RS10000001')");
    run("COMMIT");
    struct Caso {
        const char* nome;
        const char* metodo;
        int exige;  // the company demands a registered benefit
        const char* cst;
        int resolucao;
        const char* aliquota;
        const char* reducao;
        const char* suframa;  // the supplier's registration, valid to the end of 2026
        int orgao;
        const char* valor;  // "=" the relief as it was
        const char* motivo;
        const char* ajuste;
    };
    const Caso casos[] = {
        // 7% of the base 900.
        {"SUFRAMA", "METODO_M", 0, "000", 0, "7", "0", "'200000001'", 0, "63.00", "7", ""},
        {"órgão público", "METODO_H", 0, "000", 0, "7", "0", "NULL", 1, "63.00", "8", ""},
        {"SUFRAMA no método O", "METODO_O", 1, "040", 1, "10", "0", "'200000001'", 0, "=", "3", ""},
        {"sem benefício", "METODO_M", 0, "000", 1, "10", "0", "NULL", 0, "0.00", "", ""},
        // 900 / 0.9 x 0.1 = 100, reason 9 with the category's adjustment.
        {"isenta por dentro", "METODO_M", 1, "040", 1, "10", "0", "NULL", 0, "100.00", "9", "RS10000001"},
        // 900 x (1 - 0.1 x 0.5) / 0.9 - 900 = 50.
        {"redução por dentro", "METODO_E", 1, "020", 1, "10", "50", "NULL", 0, "50.00", "9", "RS10000001"},
        // 10% of the base 900.
        {"simples", "METODO_M", 1, "000", 0, "10", "0", "NULL", 0, "90.00", "9", ""},
        {"sem resolução no método E", "METODO_E", 1, "040", 0, "10", "0", "NULL", 0, "=", "3", ""},
    };
    int chave = 2100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CALCULO_FATURAMENTO = '%1'").arg(QString::fromLatin1(c.metodo)));
        run(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = %1").arg(c.exige));
        run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET SUFRAMA = %1, DATA_VALIDADE_SUFRAMA = DATE '2026-12-31', ORGAO_PUBLICO = %2 "
                           "WHERE CODIGO_FORNECEDOR = 20")
                .arg(QString::fromLatin1(c.suframa))
                .arg(c.orgao));
        run("COMMIT");
        ++chave;
        nota(chave, 20, 33);
        item(chave, chave * 10, 2001, "UN", 90, 10, "1.101");
        altera(chave * 10, QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA = '%1', ICMS = 12, BASE_CALCULO_ICMS = %4, REDUCAO_ICMS = %2, "
                                          "POSSUI_RESOLUCAO_ICMS_SEFAZ = %3, VALOR_DESONERACAO = 33, MOTIVO_DESONERACAO_ICMS = 3")
                               .arg(QString::fromLatin1(c.cst), QString::fromLatin1(c.reducao))
                               .arg(c.resolucao)
                               .arg(QString::fromLatin1(c.reducao) == QLatin1String("50") ? 450 : 900));
        naNota(chave);
        noEditor([&](TForm* f) {
            EXPECT_TRUE(editor->Edt_AliquotaDesoneracao->Enabled()) << "a special-regime category types its relief rate";
            age(f, [&] {
                poe("ALIQUOTA_DESONERACAO", Variant(QString::fromLatin1(c.aliquota).toDouble()));
                poe("VALOR_DESONERACAO", Variant(33));
                editor->CalculaDesoneracaoICMS();
            });
            EXPECT_EQ(dinheiro("VALOR_DESONERACAO"), c.valor == std::string("=") ? QStringLiteral("33.00") : QString::fromLatin1(c.valor));
            EXPECT_EQ(campo("MOTIVO_DESONERACAO_ICMS"), QString::fromLatin1(c.motivo));
            EXPECT_EQ(campo("COD_AJUSTE_ICMS_DESONERADO"), QString::fromLatin1(c.ajuste));
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Typing the relief rate on a special-regime item splits the ICMS into the amount due and the
// relieved amount, then the method's relief follows; a rate of 100% or more cannot be grossed up.
TEST_F(EditorTributos, TheReliefRateExitSplitsTheIcmsAndRefusesAFullRate)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET CALCULO_FATURAMENTO = 'METODO_E'");
    run("UPDATE KORVEL_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = 1");
    run("INSERT INTO KORVEL_FIS.EMPRESA_BENEFICIO_ICMS (CODIGO_EMPRESA, CODIGO_SITUACAO_TRIBUTARIA, CODIGO_BENEFICIO) VALUES (1, '040', 'X')");
    run("INSERT INTO KORVEL_FIS.EMPRESA_BENEFICIO_ICMS (CODIGO_EMPRESA, CODIGO_SITUACAO_TRIBUTARIA, CODIGO_BENEFICIO) VALUES (1, '000', 'Y')");
    run("COMMIT");
    nota(2200, 20, 33);
    item(2200, 22001, 2001, "UN", 90, 10, "1.101");
    altera(22001, QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA = '000', ICMS = 18, BASE_CALCULO_ICMS = 1000, VALOR_ICMS_NFE = 180"));
    naNota(2200);
    noEditor([&](TForm* f) {
        // 1000 less 10% = 900 at 18% = 162.00 due; 180 - 162 = 18.00 relieved. Under METODO_E a
        // taxed code with the benefit but without resolution leaves the split as it is.
        digita(f, editor->Edt_AliquotaDesoneracao, QStringLiteral("10"), editor->DBEdit4);
        EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QStringLiteral("162.00"));
        EXPECT_EQ(dinheiro("VALOR_DESONERACAO"), QStringLiteral("18.00"));
        // An exempt code with resolution grosses the relief up from the goods value "por dentro".
        // 900 / 0.9 x 0.1 = 100, reason 9.
        age(f, [&] { poe("POSSUI_RESOLUCAO_ICMS_SEFAZ", Variant(1)); });
        digita(f, editor->DBEdit20, QStringLiteral("040"), editor->Edt_AliquotaDesoneracao);
        EXPECT_EQ(dinheiro("VALOR_DESONERACAO"), QStringLiteral("100.00"));
        EXPECT_EQ(campo("MOTIVO_DESONERACAO_ICMS"), QStringLiteral("9"));
        UiScript mensagens;
        mensagens.ExpectMessage(QStringLiteral("A alíquota de desoneração deve ser menor que 100%. Por favor verifique!"), mrOk);
        digita(f, editor->Edt_AliquotaDesoneracao, QStringLiteral("100"), editor->DBEdit20);
        EXPECT_EQ(mensagens.Pending(), 0);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A transport document whose items carry DIFAL shows the DIFAL page whatever its CFOP.
TEST_F(EditorTributos, ATransportDocumentWithDifalShowsTheDifalPage)
{
    nota(2300, 20, 31);
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SERIE = 'CTE' WHERE SEQUENCIAL_NOTA_ENTRADA = 2300");
    itemTributado(2300, 23001, "1.101", "000");
    itemTributado(2300, 23002, "1.101", "000", QStringLiteral("VALOR_DIFERENCIAL_ALIQUOTA = 12.5"));
    naNota(2300);
    noEditor([&](TForm*) { EXPECT_TRUE(editor->tsDifal->TabVisible()); });
    altera(23002, QStringLiteral("VALOR_DIFERENCIAL_ALIQUOTA = 0"));
    naNota(2300);
    noEditor([&](TForm*) { EXPECT_FALSE(editor->tsDifal->TabVisible()); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The tax pages of an interstate item as the clerk sees them.
TEST_F(EditorTributos, ScreenshotsOfTheTaxPages)
{
    run("UPDATE KORVEL_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'D' WHERE CODIGO_FORNECEDOR = 22");
    run("COMMIT");
    nota(2400, 22, 33);
    itemTributado(2400, 24001, "2.101", "000",
                  QStringLiteral("ICMS = 12, BASE_CALCULO_ICMS = 1000, VALOR_ICMS_NFE = 120, SITUACAO_TRIBUTARIA_IPI = '00', IPI = 5, "
                                 "BASE_CALCULO_IPI = 1000, VALOR_IPI_NFE = 50, SITUACAO_TRIBUTARIA_PIS = '50', SITUACAO_TRIBUTARIA_COFINS = '50', "
                                 "ALIQUOTA_PERCENTUAL_PIS = 1.65, ALIQUOTA_PERCENTUAL_COFINS = 7.6, BASE_CALCULO_PIS = 1000, "
                                 "BASE_CALCULO_COFINS = 1000, BASE_CALCULO_ISS = 1000, ALIQUOTA_ISS = 2, VALOR_ISS = 20, "
                                 "ALIQUOTA_ESTADO_ORIGEM = 12, ALIQUOTA_ICMS_INTERNO = 18, DIFERENCIAL_ALIQUOTA = 6, "
                                 "DIFAL_ALIQUOTA_INTERESTADUAL = 12, DIFAL_ALIQUOTA_ICMS_DESTINO = 18, DIFAL_PERCENTUAL_POBREZA = 2, "
                                 "ALIQUOTA_DESONERACAO = 5, FORMATO_ICMS_ST_RETIDO = 1, VALOR_ICMS_ST_RETIDO = 30, BASE_CALCULO_ICMS_ST_RETIDO = 250, "
                                 "ALIQUOTA_ICMS_ST_RETIDO = 12"));
    naNota(2400);
    noEditor([&](TForm* f) {
        QTest::mouseClick(editor->btnCalculoDifal, Qt::LeftButton);
        fotografa(f, editor->PageControl4, editor->tsICMS, QStringLiteral("editor_item_icms_difal.png"));
        fotografa(f, editor->PageControl4, editor->tsICMSST, QStringLiteral("editor_item_icms_st.png"));
        fotografa(f, editor->PageControl4, editor->tsIPI, QStringLiteral("editor_item_ipi.png"));
        fotografa(f, editor->PageControl4, editor->tsPISCOFINS, QStringLiteral("editor_item_pis_cofins.png"));
        fotografa(f, editor->PageControl4, editor->tsISS, QStringLiteral("editor_item_iss.png"));
        fotografa(f, editor->PageControl4, editor->tsDifal, QStringLiteral("editor_item_difal.png"));
    });
    run("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 5860");
    run("COMMIT");
    naNota(2400);
    noEditor([&](TForm* f) { fotografa(f, editor->PageControl4, editor->tsIVA, QStringLiteral("editor_item_iva.png")); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_editor_tributos_test
