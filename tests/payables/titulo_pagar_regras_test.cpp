// The title rules as the title dataset applies them: a new title's defaults, each refusal before
// a post or a deletion, the rebate taken from the occurrences, the audit row, and the truncation
// of amounts to cents.
#include "payables_fixture.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

class Regras : public korvel::test::PayablesFixture {
public:
    using PayablesFixture::run;
    TQuery* titulos()
    {
        auto* f = abreLista();
        marca(true, true, true);
        f->B_Pesquisa->Click();
        return f->Q_TituloPagar;
    }
    TField* campo(const char* n) { return lista->Q_TituloPagar->FieldByName(QString::fromLatin1(n)); }
};

TEST_F(Regras, NewTitleDefaultsFollowTheCurrentCompanyAndItsParameters)
{
    struct Caso { int atual; int escolhida; int empresa; int local; };
    const Caso casos[] = {
        {1, 0, 1, 1},   // "<Todas>": the current company, paid where its finance parameters say
        {2, 0, 2, 2},   // no location in the parameters: the current company itself
        {1, 2, 2, 1},   // a chosen company; the location still comes from the current company
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escolhida);
        session->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(%1); END;").arg(c.atual));
        TQuery* q = titulos();
        lista->Combo_Empresa->SetKeyValue(Variant(c.escolhida));
        q->Append();
        EXPECT_EQ(campo("CODIGO_EMPRESA")->AsInteger(), c.empresa);
        EXPECT_EQ(campo("CODIGO_EMPRESA_LOCAL")->AsInteger(), c.local);
        EXPECT_EQ(campo("ORIGEM")->AsString(), QStringLiteral("D"));
        EXPECT_EQ(campo("MODALIDADE_PAGAMENTO")->AsString(), QStringLiteral("00"));
        EXPECT_EQ(campo("CODIGO_ESPECIE")->AsString(), QStringLiteral("DUP"));
        EXPECT_EQ(campo("CODIGO_INDICE")->AsInteger(), 1);
        EXPECT_EQ(campo("TIPO_DESCONTO")->AsString(), QStringLiteral("P"));
        EXPECT_EQ(campo("DESC_TIPO_DESCONTO")->AsString(), QStringLiteral("%"));
        EXPECT_EQ(campo("USUARIO_CRIACAO")->AsString(), QStringLiteral("ANA.SOUZA"));
        EXPECT_EQ(campo("DATA_EMISSAO")->AsDateTime(), korvel::test::kHojeTitulos);
        EXPECT_GE(campo("SEQUENCIAL_TITULO_PAGAR")->AsInteger(), 1000);
        q->Cancel();
        lista->Free();
        lista = nullptr;
    }
}

// The incoming-invoice detail form the list keeps before any invoice was opened holds none: a
// title added from the payables list then takes its defaults from the list alone (it used to
// read the missing invoice and end the program).
TEST_F(Regras, ANewTitleTakesNothingFromAnInvoiceFormThatHoldsNoInvoice)
{
    auto* detalhe = ui::CreateForm<invoices::TF_Nota_Entrada_Detalhe_Novo>(nullptr);
    invoices::TF_Nota_Entrada_Detalhe_Novo* antes = invoices::F_Nota_Entrada_Detalhe_Novo;
    invoices::F_Nota_Entrada_Detalhe_Novo = detalhe;
    detalhe->MainTable = nullptr;
    TQuery* q = titulos();
    q->Append();
    EXPECT_EQ(campo("ORIGEM")->AsString(), QStringLiteral("D"));
    EXPECT_TRUE(campo("SEQUENCIAL_NOTA_ENTRADA")->IsNull());
    EXPECT_EQ(campo("CODIGO_ESPECIE")->AsString(), QStringLiteral("DUP"));
    q->Cancel();
    invoices::F_Nota_Entrada_Detalhe_Novo = antes;
    detalhe->Free();
}

// Each check on the demo as loaded, a case of its own.
struct CasoRegra {
    const char* nome;
    int chave;
    std::function<void(Regras&)> prepara;
    const char* mensagem;
};

class RegraAntesDeGravar : public Regras, public ::testing::WithParamInterface<int> {
public:
    static const std::vector<CasoRegra>& casos()
    {
        static const std::vector<CasoRegra> casos = {
            {"fornecedor inativo", 2, [](Regras& t) { t.run("UPDATE KORVEL_MAT.FORNECEDOR SET SITUACAO = 'I' WHERE CODIGO_FORNECEDOR = 13"); },
             "ATENÇÃO: Este fornecedor está inativo !"},
            {"entidade inativa", 2, [](Regras& t) { t.run("UPDATE KORVEL_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 4"); },
             "Atenção! Esse Fornecedor encontra-se inativado no Sistema"},
            {"desconto sem data", 2, [](Regras& t) { t.campo("DESCONTO")->SetValue(Variant(5)); }, "Foi informado Desconto para este Título"},
            {"espécie do usuário", 2, [](Regras& t) { t.run("DELETE KORVEL_FIN.ESPECIE_TITULO_USUARIO WHERE USUARIO = 'ANA.SOUZA' AND ID_ESPECIE_TITULO = 3"); },
             "Espécie de título não permitida para o usuário!"},
            {"empresa não permitida", 2, [](Regras& t) { t.run("INSERT INTO KORVEL.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES ('ANA.SOUZA', 2)"); },
             "Empresa não permitida para este usuário!"},
            {"contrato", 2, [](Regras& t) { t.campo("ORIGEM")->SetAsString(QStringLiteral("T")); }, "É necessário informar o contrato !"},
            {"contrato de outro fornecedor", 2,
             [](Regras& t) {
                 t.run("INSERT INTO KORVEL_FIN.TIPO_CONTRATO (ID_TIPO_CONTRATO, DESCRICAO, TIPO) VALUES (1, 'Fornecimento', 'FO')");
                 t.run("INSERT INTO KORVEL_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, ID_TIPO_CONTRATO, CODIGO_FORNECEDOR) VALUES (9, 'Limpeza', 1, 15)");
                 t.campo("ORIGEM")->SetAsString(QStringLiteral("T"));
                 t.campo("ID_CONTRATO")->SetValue(Variant(9));
             },
             "Este contrato não pertence a este fornecedor !"},
            {"favorecido de título aprovado", 2,
             [](Regras& t) {
                 t.run("UPDATE KORVEL_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 2");
                 t.campo("CODIGO_FAVORECIDO")->SetValue(Variant(10));
             },
             "O Favorecido não pode ser alterado com o Título Aprovado"},
        };
        return casos;
    }
};

TEST_P(RegraAntesDeGravar, EachCheckBeforePostingRefusesWithItsMessage)
{
    const CasoRegra& c = casos().at(GetParam());
    SCOPED_TRACE(c.nome);
    TQuery* q = titulos();
    posiciona(c.chave);
    q->Edit();
    c.prepara(*this);
    UiScript script;
    script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
    EXPECT_THROW(q->Post(), EAbort);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
}

INSTANTIATE_TEST_SUITE_P(Regras, RegraAntesDeGravar, ::testing::Range(0, int(RegraAntesDeGravar::casos().size())));

TEST_F(Regras, AContractWithoutSupplierPassesForAnySupplierAndAnEmptyPayeeIsNoChange)
{
    run("INSERT INTO KORVEL_FIN.TIPO_CONTRATO (ID_TIPO_CONTRATO, DESCRICAO, TIPO) VALUES (1, 'Fornecimento', 'FO')");
    run("INSERT INTO KORVEL_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, ID_TIPO_CONTRATO) VALUES (9, 'Geral', 1)");
    run("UPDATE KORVEL_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    TQuery* q = titulos();
    posiciona(2);
    q->Edit();
    campo("ORIGEM")->SetAsString(QStringLiteral("T"));
    campo("ID_CONTRATO")->SetValue(Variant(9));
    campo("CODIGO_FAVORECIDO")->SetValue(Variant(0));
    q->Post();
    q->ApplyUpdates();
    q->CommitUpdates();
    session->commit();
    EXPECT_EQ(valor("SELECT ORIGEM || '/' || ID_CONTRATO FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2"), QStringLiteral("T/9"));
}

TEST_F(Regras, TheRebateIsTheSumOfItsOccurrencesNeverATypedAmount)
{
    struct Caso { std::vector<const char*> complementos; double abatimento; };
    const Caso casos[] = {{{}, 0}, {{"12,5", "7,25"}, 19.75}};
    for (const Caso& c : casos) {
        int id = 1;
        for (const char* comp : c.complementos)
            run(QStringLiteral("INSERT INTO KORVEL_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, SEQUENCIAL_TITULO_PAGAR, ID_OCORRENCIA_PAGAR, COMPLEMENTO) "
                               "VALUES (%1, 2, 1, '%2')").arg(id++).arg(QString::fromLatin1(comp)));
        // A text occurrence never counts.
        run(QStringLiteral("INSERT INTO KORVEL_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, SEQUENCIAL_TITULO_PAGAR, ID_OCORRENCIA_PAGAR, COMPLEMENTO) "
                           "VALUES (99, 2, 2, 'ligar amanhã')"));
        TQuery* q = titulos();
        posiciona(2);
        q->Edit();
        campo("ABATIMENTO")->SetValue(Variant(99));
        q->Post();
        EXPECT_DOUBLE_EQ(campo("ABATIMENTO")->AsFloat(), c.abatimento);
        q->Cancel();
        lista->Free();
        lista = nullptr;
        TearDown();
        SetUp();
    }
}

TEST_F(Regras, TheIssueDateWindowAppliesToNewOtherExpenseTitlesOnly)
{
    run("INSERT INTO KORVEL_FIS.PARAMETRO_CONTABIL (NOME, VALOR_N) VALUES ('p$dias_emissao_titulo_avulso', 5)");
    struct Caso { int diasAtras; bool aceita; };
    for (const Caso c : {Caso{6, false}, Caso{5, true}, Caso{0, true}}) {
        SCOPED_TRACE(c.diasAtras);
        TQuery* q = titulos();
        q->Append();
        EXPECT_TRUE(lista->habilitarDataEmissao(q));
        campo("DATA_EMISSAO")->SetAsDateTime(korvel::test::kHojeTitulos - c.diasAtras);
        UiScript script;
        if (!c.aceita)
            script.ExpectMessage(QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre 10/01/2026 e 15/01/2026"), mrOk);
        EXPECT_EQ(lista->ValidaDataEmissao(q), c.aceita);
        EXPECT_EQ(script.Pending(), 0);
        q->Cancel();
        lista->Free();
        lista = nullptr;
    }
    // Never for a title being changed.
    TQuery* q = titulos();
    posiciona(2);
    q->Edit();
    campo("DATA_EMISSAO")->SetAsDateTime(korvel::test::kHojeTitulos - 30);
    EXPECT_FALSE(lista->habilitarDataEmissao(q));
    EXPECT_TRUE(lista->ValidaDataEmissao(q));
    q->Cancel();
}

TEST_F(Regras, DeletionsRefusedByOriginAndApproval)
{
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR_APROVACAO (SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, DATA) VALUES (7, 'R', 'ANA.SOUZA', SYSDATE)");
    struct Caso { int chave; const char* origem; const char* mensagem; };
    const Caso casos[] = {
        {1, "T", "Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, Adiantamentos e Conversão por suas respectivas Telas!"},
        {1, "O", "Não é permitido excluir um título já aprovado!"},
        {3, "T", "Não é permitido excluir um título já vistado!"},
        {7, "T", "Não é permitido excluir um título reprovado!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        TQuery* q = titulos();
        lista->v_origem = QString::fromLatin1(c.origem);
        posiciona(c.chave);
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
        script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        QTest::mouseClick(lista->B_Exclui, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(c.chave)), QStringLiteral("1"));
        lista->Free();
        lista = nullptr;
        (void)q;
    }
}

TEST_F(Regras, ADeletionWritesItsAuditRowInTheSameTransaction)
{
    titulos();
    posiciona(2);
    UiScript script;
    script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
    QTest::mouseClick(lista->B_Exclui, Qt::LeftButton);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2"), QStringLiteral("0"));
    EXPECT_EQ(valor("SELECT ACTION || ': ' || OBSERVACAO FROM KORVEL.LOG_KORVEL WHERE FORM = 'F_Titulo_Pagar'"),
              QStringLiteral("Exclusão: Número: 88120; Chave: 2; Emissao: 26/12/2025; Vencimento: 10/01/2026; Valor: 1.830,40; Baixa: ; Valor Pago: 0,00"));
    EXPECT_TRUE(lista->Log_Korvel.isEmpty());
}

TEST_F(Regras, AmountsTruncateToCentsInDecimal)
{
    auto* f = abreLista();
    struct Caso { double valor; double esperado; };
    const Caso casos[] = {{0.29, 0.29}, {2.675, 2.67}, {1.005, 1.0}, {0.1 + 0.2, 0.3}, {-3.999, -3.99}, {1234567.891, 1234567.89}, {19.999999, 19.99}};
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(f->F_Detalhe->TruncaDecimais(2, c.valor), c.esperado) << c.valor;
}

} // namespace

namespace {

using Matricula = korvel::test::PayablesFixture;

TEST_F(Matricula, AnAcademicTitleNamesAnEnrolmentOfItsOwnCompany)
{
    run(QStringLiteral("INSERT INTO KORVEL_ACAD.CURSO (ID_CURSO, CODIGO_EMPRESA, DESCRICAO) VALUES (1, 1, 'Técnico em agropecuária')"));
    run(QStringLiteral("INSERT INTO KORVEL_ACAD.CURSO (ID_CURSO, CODIGO_EMPRESA, DESCRICAO) VALUES (2, 2, 'Zootecnia')"));
    run(QStringLiteral("INSERT INTO KORVEL_ACAD.SERIE (ID_SERIE, ID_CURSO, DESCRICAO) VALUES (11, 1, '1º ano')"));
    run(QStringLiteral("INSERT INTO KORVEL_ACAD.SERIE (ID_SERIE, ID_CURSO, DESCRICAO) VALUES (21, 2, '1º período')"));
    run(QStringLiteral("INSERT INTO KORVEL_ACAD.MATRICULA (NUMERO_MATRICULA, ID_SERIE, NOME_ALUNO) VALUES (20261, 11, 'Lucas Prado')"));
    run(QStringLiteral("INSERT INTO KORVEL_ACAD.MATRICULA (NUMERO_MATRICULA, ID_SERIE, NOME_ALUNO) VALUES (20262, 21, 'Marina Teles')"));
    struct Caso { const char* documento; const char* erro; };
    const Caso casos[] = {{"20261", nullptr},
                          {"20262", "A matrícula informada não pertence a mesma empresa do título!"},
                          {"9999", "A matrícula informada não pertence a mesma empresa do título!"},
                          {"MAT-1", "'MAT-1' is not a valid integer value"}};
    abreLista();
    marca(true, true, true);
    lista->B_Pesquisa->Click();
    TQuery* q = lista->Q_TituloPagar;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento);
        posiciona(2);
        q->Edit();
        q->FieldByName(QStringLiteral("ORIGEM"))->SetAsString(QStringLiteral("C"));
        q->FieldByName(QStringLiteral("DOCUMENTO"))->SetAsString(QString::fromLatin1(c.documento));
        UiScript script;
        if (!c.erro) {
            EXPECT_NO_THROW(q->Post());
            q->CancelUpdates();
            continue;
        }
        if (QString::fromUtf8(c.erro).startsWith(QLatin1Char('\''))) {
            try {
                q->Post();
                ADD_FAILURE() << "posted";
            } catch (const std::exception& e) {
                EXPECT_EQ(ui::ExceptionMessage(e), QString::fromUtf8(c.erro));
            }
        } else {
            script.ExpectMessage(QString::fromUtf8(c.erro), mrOk);
            EXPECT_THROW(q->Post(), EAbort);
            EXPECT_EQ(script.Pending(), 0);
        }
        EXPECT_EQ(q->State(), dsEdit);
        q->Cancel();
    }
}

} // namespace
