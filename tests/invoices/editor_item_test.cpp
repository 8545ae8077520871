// The item editor of an incoming invoice as the purchasing clerk uses it from the invoice's item
// grid: an item typed field by field, saved, reopened and changed; the CFOP checks against the
// geography of the operation and its credit defaults; the ICMS of each family of tax codes with
// the figures worked out by hand; the release boxes; the cost-credit boxes; the refusals of a save.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"

#include <QDir>
#include <QTabBar>
#include <QTest>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_editor_item_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

const QString kNaoDisponivel = QStringLiteral("não disponível nesta versão do módulo");

// Each test follows one path: nota and itemGravado insert and commit rows, naNota puts the browse
// query and the item query on them, and the editor is opened modally while a UiScript plays the
// clerk. Values not yet saved are read from the current row of form->Q_Item_Entrada through campo
// and dinheiro; what was really stored is read back by SQL through um or Rows. Exceptions raised
// in event handlers do not reach the test body, so they collect in erros, which the tests expect
// to be empty.
class EditorItem : public korvel::test::ModuleFixture {
protected:
    // The seed rows have to be committed before the forms are created, and the invoice query and
    // its data source have to exist before the detail form, which receives the data source at
    // creation.
    void SetUp() override
    {
        ModuleFixture::SetUp();
        ApplyDesktopLook();
        // A script step that goes wrong becomes a non-fatal test failure, so the test carries on
        // to its own checks and to TearDown.
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        Attach();
        // The handler keeps the message of each exception and lets the test run on. It captures
        // this, which is why TearDown has to remove it before the fixture is destroyed.
        SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ExceptionMessage(e); });
        // The expected figures of the tests rest on these rows. The company is in RS, as is
        // supplier 10, while 11 is in SC and 12 has UF 'EX'. Material 1001 is kept in UN with one
        // conversion, 12 to a CX. CFOP 1.101 has bases 2 and 1, the higher inserted first, so a
        // default of 1 comes from choosing the lowest and not from insertion order. CFOP 1.556 has
        // a base but no credit type, which the refusal test needs.
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (1, 55, 'Brasil')",
                 "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ID_PAIS, UF) VALUES (1, 'Frigorífico Araguaia S/A', 1, 'RS')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA, TIPO_ENTIDADE) VALUES (1, 'Embalagens Minuano Ltda', 1, 'J')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF) VALUES (10, 1, "
                 "'Embalagens Minuano Ltda', '61590328000108', 'RS')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF) VALUES (11, 1, "
                 "'Plásticos Itajaí Ltda', '04329568000150', 'SC')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF) VALUES (12, 1, "
                 "'Uruguay Envases SA', '00000000000000', 'EX')",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE) VALUES (5, 'Compra de embalagens', 0, 1, 1, 0, 0, 0)",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE) VALUES (6, 'Frete sobre compras', 0, 1, 1, 0, 0, 1)",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, NOTA_TRANSFERENCIA_ICMS) VALUES (7, 'Transferência de ICMS', 0, 1, "
                 "1, 0, 0, 0, 1)",
                 "INSERT INTO KORVEL.CONFIG_KORVEL (GERAR_ITEM_ENTRADA, PLANO_CONTAS_UNIFICADO, DOCUMENTO_NOTA_ENTRADA, CODIGO_PAIS_EMPRESA) "
                 "VALUES (1, 0, 1, 55)",
                 "INSERT INTO KORVEL_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) VALUES (1, 1, 'Central')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (1001, 'Bandeja isopor', 'UN')",
                 "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 1001, 1)",
                 "INSERT INTO KORVEL_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade')",
                 "INSERT INTO KORVEL_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('CX', 'Caixa')",
                 "INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO) VALUES (1001, 'CX', 12)",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('1.101', "
                 "'Compra para industrialização', 'DE', 'E')",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('1.556', "
                 "'Compra de material de uso', 'DE', 'E')",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('2.101', "
                 "'Compra de fora do estado', 'FE', 'E')",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('3.101', "
                 "'Compra do exterior', 'EI', 'E')",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('5.101', "
                 "'Venda de produção', 'DS', 'S')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Aquisição de bens para revenda')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (2, 'Aquisição de insumos')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (101, 'Receita tributada no mercado interno')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (102, 'Receita não tributada')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (2, '1.101')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, '1.101')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (101, '1.101')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (102, '1.101')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, '1.556')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, '2.101')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (101, '2.101')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, '3.101')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (101, '3.101')",
                 // ICMS codes: type 1 taxed, 2 exempt, 3 other; a reduction type; a deferral; a substitution.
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
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('090', 'Outras', 3, 0, 0, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES "
                 "('49', 'Outras entradas', 'E', 3)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, INCIDE_CUSTO_MEDIO) VALUES ('70', 'Aquisição sem direito a crédito', 'E', 3, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, INCIDE_CUSTO_MEDIO) VALUES ('50', 'Com direito a crédito', 'E', 1, 1)",
                 "COMMIT"})
            run(s);
        // Owns the query, its update object and the data source. The detail form uses all of them,
        // so this object has to outlive the form.
        dono = std::make_unique<QObject>();
        // The browse form's invoice row with the columns the detail form and the editor read.
        Q_Nota = new TQuery(dono.get());
        Q_Nota->setObjectName(QStringLiteral("Q_Nota_Entrada"));
        Q_Nota->SetDatabaseName(QStringLiteral("Data_Base"));
        // The outer joins keep the invoice row even when its company, supplier or category is
        // missing. The CAST(NULL ...) columns give fields of a definite type and width without a
        // value. The text " 55 CODIGO_PAIS", with its leading space, is searched for and replaced
        // by the tax group test, so its spacing must stay as it is.
        for (const char* l : {
                 "SELECT N.*, N.SITUACAO SITUACAO_NOTA, CAST('ABERTA' AS VARCHAR2(20)) DESCRICAO_SITUACAO,",
                 "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.UF UF_EMPRESA, 55 CODIGO_PAIS,",
                 "       F.RAZAO_SOCIAL NOME_CLIENTE_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.CGC CGC_FORNECEDOR,",
                 "       N.CODIGO_FORNECEDOR CODIGO_CLIENTE_FORNECEDOR, F.UF UF_CLIENTE_FORNECEDOR, F.ID_ENTIDADE,",
                 "       CAST(NULL AS VARCHAR2(14)) CGC_CLIENTE, CAST(NULL AS VARCHAR2(100)) RAZAO_SOCIAL_CLIENTE, 'J' TIPO_ENTIDADE,",
                 "       SUBSTR(C.DESCRICAO, 1, 40) NOME_CATEGORIA, C.EH_FRETE, C.DEVOLUCAO, '55' CODIGO_MODELO_DOCUMENTO,",
                 "       C.IMPRIME_NOTA_DEVOLUCAO IMPRIME_NOTA, C.CREDITO_CIAP, C.EXIGE_OS_MNT_APLICACAO_DIRETA, C.IMPORTACAO,",
                 "       C.CATEGORIA_NOTA_COMPLEMENTO, 0 TRANSFERENCIA,",
                 "       CAST(NULL AS VARCHAR2(100)) DESCRICAO_MODELO_DOCUMENTO, CAST(NULL AS VARCHAR2(60)) DESCRICAO_INDICE,",
                 "       CAST(NULL AS VARCHAR2(100)) RAZAO_SOCIAL, CAST(NULL AS VARCHAR2(5)) CODIGO_MODALIDADE_TRANSPORTE,",
                 "       CAST(NULL AS VARCHAR2(100)) DESCRICAO_MODALIDADE_TRANSP, CAST(NULL AS VARCHAR2(60)) CID_ORIG_DESC,",
                 "       CAST(NULL AS VARCHAR2(60)) CID_DEST_DESC, CAST(NULL AS VARCHAR2(100)) NOME,",
                 "       CAST(NULL AS VARCHAR2(100)) DESC_PROPRIEDADE_RURAL, CAST(NULL AS VARCHAR2(100)) DESCRICAO_CONTRATO,",
                 "       CAST(NULL AS NUMBER(15,2)) VALOR_TITULO,",
                 "       1 UTILIZA_PLACA, CAST(NULL AS NUMBER(12)) SEQUENCIAL_CARTA_FRETE, CAST(NULL AS VARCHAR2(20)) NUMERO_TITULO",
                 "  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_FIS.EMPRESA E, KORVEL_MAT.FORNECEDOR F, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C",
                 " WHERE E.CODIGO_EMPRESA(+) = N.CODIGO_EMPRESA AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR",
                 "   AND C.SEQUENCIAL_CATEGORIA_ENTRADA(+) = N.SEQUENCIAL_CATEGORIA_ENTRADA",
                 " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"})
            Q_Nota->SQL().Add(QString::fromUtf8(l));
        // The row comes from a join of four tables, so changes are held in the cache and written
        // by the explicit statement of the update object below.
        Q_Nota->SetCachedUpdates(true);
        auto* upd = new TUpdateSQL(dono.get());
        // Only the invoice's totals, weights and discounts can be written back from this row. The
        // OLD_ parameter takes the key as it was read, so the statement finds the same invoice
        // even if the key field was edited.
        upd->ModifySQL().Add(QStringLiteral(
            "UPDATE KORVEL_MAT.NOTA_ENTRADA SET VALOR_TOTAL = :VALOR_TOTAL, TOTAL_PRODUTOS = :TOTAL_PRODUTOS, PESO_BRUTO = :PESO_BRUTO, "
            "PESO_LIQUIDO = :PESO_LIQUIDO, DESCONTOS = :DESCONTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
        Q_Nota->SetUpdateObject(upd);
        ds = new TDataSource(dono.get());
        ds->SetDataSet(Q_Nota);
        // The detail form comes first: nothing in this fixture creates the item editor itself, so
        // its global pointer can only be read once this call has returned.
        F_Nota_Entrada_Detalhe_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Novo>(nullptr, ds);
        form = F_Nota_Entrada_Detalhe_Novo;
        form->MainTable = Q_Nota;
        editor = F_Nota_Entrada_Detalhe_Item_Novo;
    }
    // Undoes SetUp from the outside in: the form that reads the query goes first, then the objects
    // under dono, then the two global hooks, and the base fixture last.
    void TearDown() override
    {
        // TearDown also runs when SetUp failed half-way, and the form is then still null.
        if (form)
            form->Free();
        dono.reset();
        UiScript::SetFailureReporter({});
        // Both hooks outlive the fixture unless they are cleared, and the exception handler would
        // go on writing to the erros of a destroyed test.
        SetApplicationExceptionHandler({});
        ModuleFixture::TearDown();
    }
    // The text is read as UTF-8, which the accented names in the seed rows need. The caller ends a
    // batch with a COMMIT statement of its own.
    void run(const char* s) { session->execute(QString::fromUtf8(s)); }
    void run(const QString& s) { session->execute(s); }
    QString um(const QString& s)
    {
        const auto r = Rows(s);
        return r.empty() ? QStringLiteral("<none>") : r[0][0];
    }
    // An open invoice of the supplier in the category; no items.
    void nota(int chave, int fornecedor, int categoria)
    {
        // The invoice number is 8000 plus the key, so invoice 700 is number 8700 and two invoices
        // of one supplier never share a number within a test. Status 'A' is the open one; the
        // closed-invoice test changes it to 'F' afterwards. The totals start at zero and are not
        // derived from the items inserted later.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, "
                           "SERIE, DATA_EMISSAO, DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_TOTAL, "
                           "IMPORTADA, ORIGEM) VALUES (%1, 1, %2, %3, '1', TRUNC(SYSDATE), TRUNC(SYSDATE), %4, 'A', 0, 0, 0, 'M')")
                .arg(chave)
                .arg(fornecedor)
                .arg(8000 + chave)
                .arg(categoria));
        run("COMMIT");
    }
    // A stored item of 10 boxes of 12 at 100 each (goods 1000) with its tax codes.
    void itemGravado(int nota, int chave, const char* cst, double aliquota, double base, double icms)
    {
        // Quantity and price are fixed: 10 CX x 12 = 120 UN, and 10 x 100 = 1000 of goods. Rate,
        // base and ICMS are stored exactly as passed and not checked against each other, so a test
        // can store a value that a recomputation would change, such as 170 where 18% of 1000 gives
        // 180. VALOR_UNITARIO, the cost per unit, is left out. Tests that need another column
        // filled use altera.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                           "CODIGO_ALMOXARIFADO, CODIGO_UNIDADE_MEDIDA, UNIDADE_ENTRADA, QUANTIDADE_CONVERSAO, QUANTIDADE_UND, QUANTIDADE, "
                           "VALOR_UNITARIO_ITEM, VALOR_MERCADORIA, VALOR_TOTAL, VALOR_DESCONTO_ITEM, CODIGO_NATUREZA_OPERACAO, "
                           "CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS, ICMS, "
                           "REDUCAO_ICMS, BASE_CALCULO_ICMS, VALOR_ICMS_NFE, CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO, CREDITA_ICMS, "
                           "UTILIZACAO, DESPESAS_ACESSORIAS, DESCONTO_NOTA, VALOR_FRETE, VALOR_IPI, ICMS_DIFERIDO) VALUES (%1, %2, 1001, 1, "
                           "'CX', 'UN', 10, 120, 120, 100, 1000, 1000, 0, '1.101', '%3', '49', '70', '70', %4, 0, %5, %6, 1, 101, 1, "
                           "'C', 0, 0, 0, 0, 0)")
                .arg(chave)
                .arg(nota)
                .arg(QString::fromLatin1(cst))
                .arg(aliquota)
                .arg(base)
                .arg(icms));
        run("COMMIT");
    }
    // Changes columns of a stored item ("COLUMN = value, ...").
    void altera(int chave, const QString& valores)
    {
        // The text goes into the SET clause as it stands, so strings need their own quotes. It
        // must not contain a numbered place marker such as "%1", because the second arg call would
        // put the item key there.
        run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET %1 WHERE SEQUENCIAL_ITEM_ENTRADA = %2").arg(valores).arg(chave));
        run("COMMIT");
    }
    // Puts the browse row on the invoice and opens its items, as the detail form does.
    void naNota(int chave)
    {
        // The query is closed and opened again so that it reads rows committed since the last
        // call; tests with several cases call this once for each case.
        if (Q_Nota->Active())
            Q_Nota->Close();
        Q_Nota->Open();
        // A failed assertion here leaves only this helper, not the calling test, and the item
        // query then stays as it was.
        ASSERT_TRUE(Q_Nota->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(chave)));
        // Set by hand because the browse form that leads to the detail form is not run here. It
        // agrees with ESTOQUE = 1 in the three seeded categories.
        form->Estoque = 1;
        // The item query is closed before its parameter changes and opened afterwards, so the
        // items shown belong to the new invoice.
        form->Q_Item_Entrada->Close();
        form->Q_Item_Entrada->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(Variant(chave));
        form->Q_Item_Entrada->Open();
    }
    // Types into an edit and leaves it for another control, as the clerk's Tab does.
    static void digita(TForm* f, TCustomEdit* e, const QString& texto, TControl* proximo)
    {
        // Moving the focus is what runs the exit handler of the edit, where the checks and
        // recomputations happen; setting the text alone would not be enough. proximo therefore has
        // to be a different control from e. When the exit refuses the value, the active control is
        // still e afterwards, and the refusal tests check exactly that.
        RunHandler(f, [&] { e->SetFocus(); });
        e->SetText(texto);
        RunHandler(f, [&] { f->SetActiveControl(proximo); });
    }
    // Sends a real mouse press and release, so the click takes the same way through the widget as
    // the clerk's.
    static void clica(TSpeedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Reads the current row of the item query and not the text of a control, so it shows what the
    // editor has put into the row, saved or not.
    QString campo(const char* nome) const { return form->Q_Item_Entrada->FieldByName(QString::fromLatin1(nome))->AsString(); }
    QString dinheiro(const char* nome) const
    {
        // Gives two places and a decimal point whatever the display format, so 255 reads "255.00".
        // Where more places matter, as with a unit cost of 6.8333, the test formats the field
        // itself.
        return QString::number(form->Q_Item_Entrada->FieldByName(QString::fromLatin1(nome))->AsFloat(), 'f', 2);
    }
    // Opens the editor on the current item, runs what the clerk does and leaves without saving.
    void noEditor(const std::function<void(TForm*)>& acao, bool semPergunta = false)
    {
        // AlteraRegistro returns only when the modal editor has closed, so the clerk's actions
        // have to be registered first; they run inside that call. As the editor is left by
        // answering No, nothing acao typed is stored unless acao saved it itself.
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](TForm* f) {
            acao(f);
            // acao may already have closed the editor, for example by saving, and then there is
            // nothing left to leave.
            if (f->isVisible()) {
                // The question is expected whenever the row is being inserted or edited, even if
                // acao typed nothing. It has to be registered before the click, because the
                // message opens while the click is still running. semPergunta is for a row that is
                // left without a question, as on a closed invoice.
                if (!semPergunta && form->Q_Item_Entrada->State() != dsBrowse)
                    script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
                editor->B_Sair->Click();
            }
        });
        editor->AlteraRegistro(form->Q_Item_Entrada);
        // Zero pending steps proves that the editor really opened; without this check a test whose
        // actions never ran would pass.
        EXPECT_EQ(script.Pending(), 0);
    }
    // The picture goes into the screenshots folder beside the test binary, not into the source
    // tree.
    QString foto(const QString& nome) const { return QDir(korvel::test::binaryDir()).filePath(QStringLiteral("screenshots/") + nome); }

    // Owns Q_Nota and ds below, which are plain pointers into it. The form is freed separately in
    // TearDown, and the editor pointer is only borrowed.
    std::unique_ptr<QObject> dono;
    TQuery* Q_Nota = nullptr;
    TDataSource* ds = nullptr;
    TF_Nota_Entrada_Detalhe_Novo* form = nullptr;
    TF_Nota_Entrada_Detalhe_Item_Novo* editor = nullptr;
    // Tests print this list when it is not empty, so a failure shows the text of the exception
    // raised in the handler.
    QStringList erros;
};

// The clerk adds an item from the item grid, types its material, quantity, price, CFOP, CST
// and ICMS rate, saves it, reopens it and changes the price. The material fills its name, units
// and warehouse from the register. The IPI and PIS/COFINS pages come later: the IPI code is put
// on the row.
TEST_F(EditorItem, AClerkAddsSavesReopensAndChangesAnItem)
{
    // Supplier 10 is in the company's own state, so CFOP 1.101 is accepted, and category 5 credits
    // ICMS, so the credit box can be ticked by the taxed code.
    nota(700, 10, 5);
    naNota(700);
    TQuery* q = form->Q_Item_Entrada;
    UiScript script;
    // The steps are registered here but run only when b_add_itemClick below opens the editor. The
    // order of typing matters: the material brings the conversion factor that the quantity needs,
    // and quantity and price give the goods value on which the ICMS is worked out.
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](TForm* f) {
        ASSERT_EQ(q->State(), dsInsert);
        EXPECT_TRUE(editor->DBEdit1->Enabled());
        // Leaving the material edit fills the name, both units and the warehouse. The errors are
        // checked straight away, so that a failing lookup is reported before the empty fields it
        // would leave behind.
        digita(f, editor->DBEdit1, QStringLiteral("1001"), editor->DBEdit11);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(campo("NOME_MATERIAL"), QStringLiteral("Bandeja isopor"));
        EXPECT_EQ(campo("UNIDADE_ENTRADA"), QStringLiteral("UN"));
        EXPECT_EQ(campo("DESC_UNIDADE_ENTRADA"), QStringLiteral("Unidade"));
        EXPECT_EQ(campo("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("CX")) << "bought in its only conversion unit";
        EXPECT_EQ(campo("CODIGO_ALMOXARIFADO"), QStringLiteral("1")) << "the material's active stock warehouse";
        EXPECT_EQ(campo("NOME_ALMOXARIFADO"), QStringLiteral("Central"));
        digita(f, editor->DBEdit11, QStringLiteral("1"), editor->DBEdit13);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        // 10 boxes of 12 units at 25,50 a box.
        digita(f, editor->DBEdit13, QStringLiteral("10"), editor->DBEdit3);
        // The stock quantity comes from the conversion row of the material: 10 CX x 12 = 120 UN.
        EXPECT_EQ(campo("QUANTIDADE_UND"), QStringLiteral("120"));
        // Typed with a decimal comma. The price is per box, so goods are 10 x 25,50 = 255,00;
        // multiplying by the 120 units would give 3060,00.
        digita(f, editor->DBEdit3, QStringLiteral("25,50"), editor->DBEdit18);
        EXPECT_EQ(dinheiro("VALOR_MERCADORIA"), QStringLiteral("255.00"));
        digita(f, editor->DBEdit18, QStringLiteral("1.101"), editor->DBEdit20);
        EXPECT_EQ(campo("DESCRICAO_NATUREZA_OPERACAO"), QStringLiteral("Compra para industrialização"));
        // CFOP 1.101 allows bases 1 and 2 and types 101 and 102. The lower of each is proposed.
        EXPECT_EQ(campo("CODIGO_BASE_CREDITO"), QStringLiteral("1")) << "the lowest base of the CFOP";
        EXPECT_EQ(campo("DESCRICAO_BASE_CREDITO"), QStringLiteral("Aquisição de bens para revenda"));
        EXPECT_EQ(campo("CODIGO_TIPO_CREDITO"), QStringLiteral("101"));
        EXPECT_EQ(campo("DESCRICAO_TIPO_CREDITO"), QStringLiteral("Receita tributada no mercado interno"));
        // Code 000 has taxation type 1 and reduction type 0 in the seed rows; the first opens the
        // rate edit, the second keeps the reduction edit locked.
        digita(f, editor->DBEdit20, QStringLiteral("000"), editor->DBEdit4);
        EXPECT_EQ(editor->DBText4->text(), QStringLiteral("Tributada integralmente"));
        EXPECT_TRUE(editor->DBEdit4->Enabled()) << "a taxed code takes a rate";
        EXPECT_FALSE(editor->DBEdit16->Enabled()) << "and no reduction";
        EXPECT_TRUE(editor->cbCreditaICMS->Checked()) << "the category credits ICMS and the code is taxed";
        digita(f, editor->DBEdit4, QStringLiteral("12"), editor->DBEdit43);
        // 255,00 x 12% = 30,60; the cost per unit leaves the ICMS out: (255,00 - 30,60) / 120 = 1,87.
        EXPECT_EQ(dinheiro("BASE_CALCULO_ICMS"), QStringLiteral("255.00"));
        EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QStringLiteral("30.60"));
        EXPECT_EQ(dinheiro("VALOR_UNITARIO"), QStringLiteral("1.87"));
        // A save refuses an item without an IPI code, so one is put straight on the row here; the
        // code 49 is in the seed rows.
        q->FieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_IPI"))->SetValue(Variant(QStringLiteral("49")));
        // Lets pending paint and layout events run, so the picture shows the values just typed.
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_item_editor.png"))));
        clica(editor->B_Grava);
        EXPECT_EQ(q->State(), dsBrowse) << "saved";
    });
    // Opens the editor, and the steps registered above run inside this call; the checks below see
    // the state after the editor has closed.
    form->b_add_itemClick(form->b_add_item);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Runs the query again at each call, so the same lambda shows the row after the insert and
    // after the change. The fixed TO_CHAR masks give the amounts the same number of places each
    // time, and FM drops the leading blanks.
    const auto linha = [this] {
        return Rows(QStringLiteral("SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE_CONVERSAO, QUANTIDADE_UND, "
                                   "TO_CHAR(VALOR_UNITARIO_ITEM, 'FM990.00'), TO_CHAR(VALOR_MERCADORIA, 'FM9990.00'), CODIGO_NATUREZA_OPERACAO, "
                                   "CODIGO_SITUACAO_TRIBUTARIA, ICMS, TO_CHAR(BASE_CALCULO_ICMS, 'FM9990.00'), TO_CHAR(VALOR_ICMS_NFE, "
                                   "'FM990.00'), CREDITA_ICMS, CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO FROM KORVEL_MAT.ITEM_ENTRADA "
                                   "WHERE SEQUENCIAL_NOTA_ENTRADA = 700"));
    };
    // Asserted first because the next check indexes the first row, which must exist.
    ASSERT_EQ(linha().size(), 1u);
    EXPECT_EQ(linha()[0], (std::vector<QString>{"1001", "1", "10", "120", "25.50", "255.00", "1.101", "000", "12", "255.00", "30.60", "1",
                                                "1", "101"}));

    // Reopened, the item shows what was saved; a new price recomputes goods, base and ICMS.
    ASSERT_EQ(q->RecordCount(), 1);
    // The same script is used again: its first step has been used up, so this one answers the next
    // opening of the editor.
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](TForm* f) {
        ASSERT_EQ(q->State(), dsEdit);
        // The edit shows the stored 10 in its display format, with four places and a decimal
        // comma; campo would give the plain field value instead.
        EXPECT_EQ(editor->DBEdit13->Text(), QStringLiteral("10,0000"));
        EXPECT_EQ(editor->DBEdit20->Text(), QStringLiteral("000"));
        EXPECT_EQ(editor->DBText2->text(), QStringLiteral("Unidade"));
        EXPECT_EQ(editor->DBText3->text(), QStringLiteral("Compra para industrialização"));
        EXPECT_FALSE(editor->DBEdit11->Enabled()) << "the warehouse of a stored item stays";
        // Only the price is typed. That base and ICMS move with it shows that the rate and code
        // loaded from the database take part in the recomputation.
        digita(f, editor->DBEdit3, QStringLiteral("30"), editor->DBEdit18);
        // 10 x 30,00 = 300,00; 300,00 x 12% = 36,00.
        EXPECT_EQ(dinheiro("VALOR_MERCADORIA"), QStringLiteral("300.00"));
        EXPECT_EQ(dinheiro("BASE_CALCULO_ICMS"), QStringLiteral("300.00"));
        EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QStringLiteral("36.00"));
        clica(editor->B_Grava);
        EXPECT_EQ(q->State(), dsBrowse) << "saved";
    });
    form->b_modifica_itemClick(form->b_modifica_item);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The columns that were not touched are compared again too, so a change that overwrote the
    // codes, the credit base or the warehouse would show here.
    EXPECT_EQ(linha()[0], (std::vector<QString>{"1001", "1", "10", "120", "30.00", "300.00", "1.101", "000", "12", "300.00", "36.00", "1",
                                                "1", "101"}));
}

// Leaving with a changed item asks whether to save it: Yes stores it, No drops it, Cancel keeps
// the editor open with the typed value.
TEST_F(EditorItem, LeavingAChangedItemAsksWhetherToSaveIt)
{
    // All the cases work on this one item and its stored values pass from one case to the next.
    nota(705, 10, 5);
    itemGravado(705, 9051, "000", 12, 1000, 120);
    const QString sql = QStringLiteral("SELECT TO_CHAR(VALOR_UNITARIO_ITEM, 'FM990.00') || '/' || TO_CHAR(VALOR_ICMS_NFE, 'FM990.00') FROM "
                                       "KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9051");
    struct Caso {
        int resposta;
        const char* preco;
        const char* gravado;
    };
    // The order counts. No leaves the stored 100,00 and 120,00. Yes stores 10 x 110 = 1100,00 with
    // 12% ICMS = 132,00. The last case types 90, cancels and then answers No, so it still finds
    // the 110,00 and 132,00 of the case before it.
    const Caso casos[] = {{mrNo, "110", "100.00/120.00"}, {mrYes, "110", "110.00/132.00"}, {mrCancel, "90", "110.00/132.00"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        // Reads the item again, so each case starts from what is stored and not from a value typed
        // in the previous one.
        naNota(705);
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](TForm* f) {
            digita(f, editor->DBEdit3, QString::fromLatin1(c.preco), editor->DBEdit18);
            // Leaving through the exit button: the close runs at once; mrNone when the editor stays.
            auto sai = [&] {
                clica(editor->B_Sair);
                return editor->EndModalLoop();
            };
            // A second script inside the modal step, so its pending count covers only the question
            // and can be checked while the editor is still open.
            UiScript pergunta;
            pergunta.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), c.resposta);
            const int fim = sai();
            EXPECT_EQ(pergunta.Pending(), 0);
            // After Cancel the editor is still modal, so it has to be left a second time, now with
            // No, or AlteraRegistro would not return.
            if (c.resposta == mrCancel) {
                EXPECT_EQ(fim, mrNone) << "the editor stays";
                // The typed price stays, shown in the unit value's seven places.
                EXPECT_EQ(editor->DBEdit3->Text(), QStringLiteral("90,0000000"));
                pergunta.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
                EXPECT_NE(sai(), mrNone);
                EXPECT_EQ(pergunta.Pending(), 0);
            } else {
                EXPECT_NE(fim, mrNone);
            }
        });
        editor->AlteraRegistro(form->Q_Item_Entrada);
        EXPECT_EQ(script.Pending(), 0);
        // Read from the database after the editor has closed, since the row in memory would not
        // tell a stored value from a typed one.
        EXPECT_EQ(um(sql), QString::fromLatin1(c.gravado));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The tax group shows for an invoice of Brazil (country code 55) and is hidden for another
// country's, the central bank's 1058 among them: that is Brazil's CODIGO_BACEN, no country code.
TEST_F(EditorItem, TheTaxGroupShowsForAnInvoiceOfBrazilOnly)
{
    nota(706, 10, 5);
    itemGravado(706, 9061, "000", 12, 1000, 120);
    // Each pass starts from this original text. Once 55 has been replaced by 1058, the pattern is
    // no longer in the query, and a replacement on the changed text would do nothing.
    const QString desenho = Q_Nota->SQL().Text();
    for (const auto& [pais, visivel] : {std::pair{55, true}, std::pair{1058, false}, std::pair{598, false}}) {
        SCOPED_TRACE(pais);
        Q_Nota->Close();
        // replace changes the string it is called on, hence the copy of desenho. The query was
        // closed just before, and naNota opens it with the new text.
        Q_Nota->SQL().SetText(QString(desenho).replace(QStringLiteral(" 55 CODIGO_PAIS"), QStringLiteral(" %1 CODIGO_PAIS").arg(pais)));
        naNota(706);
        // Asks whether the group would be seen within the editor, which depends on the group and
        // the parents between them and not on whether the editor itself is on screen.
        noEditor([&](TForm*) { EXPECT_EQ(editor->gbTributacao->isVisibleTo(editor), visivel); });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// "Novo" stores the item and starts the next one, which takes the CFOP and CST of the last item.
TEST_F(EditorItem, NewStoresTheItemAndStartsTheNextOne)
{
    nota(706, 10, 5);
    itemGravado(706, 9061, "020", 12, 1000, 120);
    // A save refuses code 020 without a reduction rate, so the item gets its 10% before it is
    // opened; otherwise Novo could not store it.
    altera(9061, QStringLiteral("REDUCAO_ICMS = 10"));
    naNota(706);
    TQuery* q = form->Q_Item_Entrada;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](TForm* f) {
        digita(f, editor->DBEdit13, QStringLiteral("20"), editor->DBEdit3);
        // One click has two effects: the changed item is stored, then a new row is begun in insert
        // state. The checks that follow look at the new row, while the stored one is checked by
        // SQL after the editor has closed.
        clica(editor->B_Novo);
        EXPECT_EQ(q->State(), dsInsert);
        // CFOP and CST come from the item just stored, while the material stays empty and has to
        // be typed for each item.
        EXPECT_EQ(campo("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("1.101"));
        EXPECT_EQ(campo("CODIGO_SITUACAO_TRIBUTARIA"), QStringLiteral("020"));
        EXPECT_TRUE(campo("CODIGO_MATERIAL").isEmpty());
        EXPECT_TRUE(editor->DBEdit11->Enabled()) << "a new item chooses its warehouse";
        UiScript pergunta;
        // The new row is in insert state from the start, so leaving asks the question although the
        // clerk has typed nothing into it. No discards the row.
        pergunta.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
        clica(editor->B_Sair);
        EXPECT_NE(editor->EndModalLoop(), mrNone);
        EXPECT_EQ(pergunta.Pending(), 0);
    });
    editor->AlteraRegistro(q);
    EXPECT_EQ(script.Pending(), 0);
    // 20 boxes at 100,00: goods 2000,00; base 2000,00 - 10% = 1800,00; ICMS 12% = 216,00.
    EXPECT_EQ(um(QStringLiteral("SELECT QUANTIDADE_CONVERSAO || '/' || TO_CHAR(VALOR_MERCADORIA, 'FM9990.00') || '/' || "
                                "TO_CHAR(BASE_CALCULO_ICMS, 'FM9990.00') || '/' || TO_CHAR(VALOR_ICMS_NFE, 'FM990.00') FROM "
                                "KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9061")),
              QStringLiteral("20/2000.00/1800.00/216.00"));
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 706")), QStringLiteral("1"))
        << "the new item left unsaved is not stored";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The CFOP exit: the entry check, the credit defaults of the CFOP and the geography of the
// operation; each refusal keeps the clerk on the CFOP edit.
TEST_F(EditorItem, TheCfopExitRefusesWhatTheOperationCannotUse)
{
    nota(710, 10, 5);  // supplier in the company's state
    nota(711, 11, 5);  // supplier in another state
    nota(712, 12, 5);  // supplier abroad
    nota(713, 10, 6);  // freight category
    struct Caso {
        int nota;
        const char* cfop;
        const char* mensagem;  // nullptr: accepted; empty: refused without a message
        const char* nome;      // the CFOP name the item shows afterwards
    };
    // Each refusal has its own cause in the seed rows: 9.999 is not registered, 5.101 is not an
    // entry operation, 1.556 has no credit type, and the others do not fit the supplier's state or
    // country. CFOP 2.101 is refused on 710 yet accepted on 713, which has the same supplier but
    // the freight category, so the geography is not applied there.
    const Caso casos[] = {
        {710, "", "", ""},
        {710, "9.999", "É necessário informar um CFOP válido! Por favor verifique!", ""},
        {710, "5.101", "O CFOP informado não é de Entrada! Por favor, verifique! ", ""},
        {710, "1.556",
         "É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de Natureza de Operação, para o CFOP 1.556! Por favor, "
         "verifique!",
         ""},
        {710, "2.101", "Não pode utilizar este CFOP, pois não é de Dentro do Estado!", ""},
        {711, "1.101", "Não pode utilizar este CFOP, pois não é Fora do Estado!", ""},
        {712, "2.101", "Não pode utilizar esta CFOP, pois não é Exportação/Importação !", ""},
        {710, "1.101", nullptr, "Compra para industrialização"},
        {711, "2.101", nullptr, "Compra de fora do estado"},
        {712, "3.101", nullptr, "Compra do exterior"},
        {713, "2.101", nullptr, ""},  // freight: any entry CFOP, and its name is not copied
    };
    // Numbers the items from 9001 upwards, one for each case, so no case sees the CFOP left by
    // another.
    int chave = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.nota) + " " + c.cfop);
        itemGravado(c.nota, 9000 + ++chave, "000", 0, 0, 0);
        // With the CFOP empty, whatever is typed counts as a new one. The credit base and type are
        // filled beforehand so that the 1.556 case can show them being cleared and not merely
        // never set.
        altera(9000 + chave, QStringLiteral("CODIGO_NATUREZA_OPERACAO = NULL, CODIGO_BASE_CREDITO = 2, CODIGO_TIPO_CREDITO = 102"));
        naNota(c.nota);
        // Several cases share invoice 710 and their items pile up on it, so the item of this case
        // has to be looked up by key.
        ASSERT_TRUE(form->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(9000 + chave)));
        noEditor([&](TForm* f) {
            UiScript mensagens;
            if (c.mensagem && *c.mensagem)
                mensagens.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            digita(f, editor->DBEdit18, QString::fromLatin1(c.cfop), editor->DBEdit20);
            EXPECT_EQ(mensagens.Pending(), 0);
            // An accepted CFOP lets the focus go on to the next edit; a refused one keeps it,
            // whether or not a message was shown.
            EXPECT_EQ(f->ActiveControl(), c.mensagem ? static_cast<TControl*>(editor->DBEdit18) : static_cast<TControl*>(editor->DBEdit20));
            EXPECT_EQ(campo("DESCRICAO_NATUREZA_OPERACAO"), QString::fromUtf8(c.nome));
            // 1.556 has a base but no type. The refusal empties both codes and both descriptions,
            // including the base that does exist.
            if (QByteArray(c.cfop) == "1.556") {
                for (const char* credito : {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"})
                    EXPECT_TRUE(form->Q_Item_Entrada->FieldByName(QString::fromLatin1(credito))->IsNull()) << credito;
            }
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Re-entering the same CFOP keeps the credit base and type the clerk chose; another CFOP brings
// that CFOP's lowest base and type.
TEST_F(EditorItem, TheCreditDefaultsFollowOnlyANewCfop)
{
    nota(720, 10, 5);
    itemGravado(720, 9101, "000", 0, 0, 0);
    // Base 2 and type 102 are allowed for 1.101 but are not its lowest, so a default wrongly
    // applied again would show as 1 and 101.
    altera(9101, QStringLiteral("CODIGO_BASE_CREDITO = 2, CODIGO_TIPO_CREDITO = 102"));
    naNota(720);
    noEditor([&](TForm* f) {
        digita(f, editor->DBEdit18, QStringLiteral("1.101"), editor->DBEdit20);
        EXPECT_EQ(campo("CODIGO_BASE_CREDITO"), QStringLiteral("2"));
        EXPECT_EQ(campo("CODIGO_TIPO_CREDITO"), QStringLiteral("102"));
        // The seed rows give 1.556 only base 1 and no type, which would be refused. With these
        // rows it has bases 1 and 2 and type 102, so it is accepted and still offers a choice
        // between two bases.
        run("INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (2, '1.556')");
        run("INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (102, '1.556')");
        digita(f, editor->DBEdit18, QStringLiteral("1.556"), editor->DBEdit20);
        // Base 2 is also allowed for 1.556, yet the item goes from 2 to 1: a new CFOP brings its
        // own lowest base and does not keep the old one just because it fits. Type 102 is the only
        // one linked.
        EXPECT_EQ(campo("CODIGO_BASE_CREDITO"), QStringLiteral("1"));
        EXPECT_EQ(campo("CODIGO_TIPO_CREDITO"), QStringLiteral("102"));
        EXPECT_EQ(campo("DESCRICAO_TIPO_CREDITO"), QStringLiteral("Receita não tributada"));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The ICMS of each family of codes on an item of goods 1000,00, typed as the clerk types it:
// the code, then rate, reduction and deferral. Figures worked out by hand:
//   000 taxed            18%            base 1000,00              ICMS 1000,00 x 18% = 180,00
//   020 reduced base     18%, 33,33%    base 1000 - 333,30 = 666,70  ICMS 666,70 x 18% = 120,006 -> 120,01
//   020 reduced base     12%, 41,175%   reduction 411,75; base 588,25  ICMS 70,59
//   040 exempt           rate locked    rate 0, base 1000,00      ICMS 0
//   051 deferred 40%     18%            base 1000,00              ICMS 180,00 x (1 - 0,40) = 108,00
//   010 with ST          12%            base 1000,00              ICMS 120,00, and "ICMS ST (+)" ticked
//   090 other            rate locked    rate 0, base 1000,00      ICMS 0
TEST_F(EditorItem, TheIcmsOfEachCodeFamilyIsWorkedOutAsByHand)
{
    nota(730, 10, 5);
    // A null rate, reduction or deferral means two things at once: the edit must be locked, and
    // nothing is typed into it. aliquotaFinal is the rate left on the row, which is 0 for the
    // codes that lock the rate.
    struct Caso {
        const char* cst;
        const char* aliquota;  // nullptr: the rate edit is locked
        const char* reducao;   // nullptr: the reduction edit is locked
        const char* diferido;  // nullptr: the deferral edit is locked
        const char* base, *icms, *aliquotaFinal;
        bool creditaIcmsSt;
    };
    const Caso casos[] = {
        {"000", "18", nullptr, nullptr, "1000.00", "180.00", "18.00", false},
        {"020", "18", "33,33", nullptr, "666.70", "120.01", "18.00", false},
        {"020", "12", "41,175", nullptr, "588.25", "70.59", "12.00", false},
        {"040", nullptr, nullptr, nullptr, "1000.00", "0.00", "0.00", false},
        {"051", "18", nullptr, "40", "1000.00", "108.00", "18.00", false},
        {"010", "12", nullptr, nullptr, "1000.00", "120.00", "12.00", true},
        {"090", nullptr, nullptr, nullptr, "1000.00", "0.00", "0.00", false},
    };
    int chave = 9200;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cst) + " " + (c.aliquota ? c.aliquota : "-"));
        // Each case starts from a fresh item with code 000 and with rate, base and ICMS at zero,
        // so every expected figure has to be worked out by the editor.
        itemGravado(730, ++chave, "000", 0, 0, 0);
        naNota(730);
        ASSERT_TRUE(form->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(chave)));
        noEditor([&](TForm* f) {
            // The item already carries 000, so that case types only the rate. The others change
            // the code first, because the code decides which of the edits below are open.
            if (QByteArray(c.cst) != "000")
                digita(f, editor->DBEdit20, QString::fromLatin1(c.cst), editor->DBEdit4);
            EXPECT_EQ(editor->DBEdit4->Enabled(), c.aliquota != nullptr);
            EXPECT_EQ(editor->DBEdit16->Enabled(), c.reducao != nullptr);
            EXPECT_EQ(editor->edtIcmsDiferido->Enabled(), c.diferido != nullptr);
            // The base changes with the reduction and the ICMS with all three values, so each is
            // typed and left in turn. For 020 at 18%, leaving the rate gives 180,00, and 33,33%
            // then brings it down to 120,01.
            if (c.aliquota)
                digita(f, editor->DBEdit4, QString::fromLatin1(c.aliquota), editor->DBEdit43);
            if (c.reducao)
                digita(f, editor->DBEdit16, QString::fromLatin1(c.reducao), editor->DBEdit43);
            if (c.diferido)
                digita(f, editor->edtIcmsDiferido, QString::fromLatin1(c.diferido), editor->DBEdit43);
            EXPECT_EQ(dinheiro("BASE_CALCULO_ICMS"), QString::fromLatin1(c.base));
            EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QString::fromLatin1(c.icms));
            EXPECT_EQ(dinheiro("ICMS"), QString::fromLatin1(c.aliquotaFinal));
            // Only code 010 has SUBSTITUICAO_TRIBUTARIA = 1 in the seed rows, so it alone ticks
            // this box.
            EXPECT_EQ(editor->cbCreditaICMSST->Checked(), c.creditaIcmsSt);
            // A changed code sets the boxes and their flags.
            if (QByteArray(c.cst) != "000") {
                // Box and flag are compared separately, since the flag is what the row stores. For
                // 000 the code was not changed, so its flag has not been set and is left out.
                EXPECT_EQ(campo("CREDITA_ICMS_ST"), QString::fromLatin1(c.creditaIcmsSt ? "1" : "0"));
            }
            // In these cases a rate remains just where the code has taxation type 1, so a final
            // rate other than zero stands for "taxed" in a category that credits ICMS.
            EXPECT_EQ(editor->cbCreditaICMS->Checked(), c.aliquotaFinal != QLatin1String("0.00"));
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A code changed on an ICMS-transfer invoice: the rate typed under "090" stays when the clerk
// moves to the taxed "000", and the ICMS follows at once from the new code's taxation type.
TEST_F(EditorItem, AChangedCodeIsComputedWithItsOwnTaxationType)
{
    nota(740, 10, 7);
    // In the ordinary category code 090 locks the rate at 0. Category 7 is the ICMS-transfer one,
    // where the stored 12% and 120,00 are kept when the item opens.
    itemGravado(740, 9301, "090", 12, 1000, 120);
    naNota(740);
    noEditor([&](TForm* f) {
        EXPECT_EQ(dinheiro("ICMS"), QStringLiteral("12.00")) << "the transfer code keeps its typed rate";
        EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QStringLiteral("120.00"));
        digita(f, editor->DBEdit20, QStringLiteral("000"), editor->DBEdit4);
        // 1000,00 x 12% = 120,00 under the taxed code.
        EXPECT_EQ(dinheiro("ICMS"), QStringLiteral("12.00"));
        EXPECT_EQ(dinheiro("BASE_CALCULO_ICMS"), QStringLiteral("1000.00"));
        EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QStringLiteral("120.00"));
        // The ICMS is 120,00 under both codes, so the amount alone would not show the change. The
        // taxation type does: it goes from the 3 of code 090 to the 1 of code 000.
        EXPECT_EQ(campo("CODIGO_TIPO_TRIBUTACAO"), QStringLiteral("1"));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A ticked ICMS-value box keeps a typed value through every recomputation; a new rate takes the
// box back and the computed value returns.
TEST_F(EditorItem, AReleasedIcmsValueSurvivesUntilTheRateChanges)
{
    nota(750, 10, 5);
    // The computed value is 1000,00 x 18% = 180,00, so the 175,40 typed below cannot come from a
    // recomputation.
    itemGravado(750, 9401, "000", 18, 1000, 180);
    naNota(750);
    noEditor([&](TForm* f) {
        EXPECT_TRUE(editor->chkLiberadoICMS->Enabled());
        EXPECT_TRUE(editor->DBEdit44->ReadOnly()) << "a computed value is not typed";
        editor->chkLiberadoICMS->SetFocus();
        // Ticking the box opens the value edit at once, without saving or reopening the item.
        editor->chkLiberadoICMS->SetChecked(true);
        EXPECT_FALSE(editor->DBEdit44->ReadOnly());
        digita(f, editor->DBEdit44, QStringLiteral("175,40"), editor->DBEdit3);
        // Leaving an edit recomputes even when its value has not changed. Without the ticked box
        // this would put 180,00 back in place of 175,40.
        digita(f, editor->DBEdit3, QStringLiteral("100"), editor->DBEdit46);  // the same price again
        digita(f, editor->DBEdit46, QStringLiteral("0"), editor->DBEdit4);
        EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QStringLiteral("175.40"));
        // A new rate makes the released value obsolete: the box is cleared, its flag on the row
        // goes back to 0, and the value becomes 1000,00 x 12% = 120,00.
        digita(f, editor->DBEdit4, QStringLiteral("12"), editor->DBEdit43);
        EXPECT_FALSE(editor->chkLiberadoICMS->Checked());
        EXPECT_EQ(campo("LIBERADO_VALOR_ICMS_NFE1"), QStringLiteral("0"));
        EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QStringLiteral("120.00"));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The cost-credit boxes write their flags and the cost follows: 10 boxes of 12 at 100,00 with
// 180,00 of ICMS cost (1000,00 - 180,00) / 120 = 6,8333 with ICMS credited, 1000,00 / 120 = 8,3333
// without.
TEST_F(EditorItem, TheCostCreditBoxesTakeTheTaxOutOfTheCostOrLeaveItIn)
{
    nota(760, 10, 5);
    itemGravado(760, 9501, "000", 18, 1000, 180);
    naNota(760);
    // The cost depends on this type, and itemGravado does not store it on the item, so it has to
    // arrive with the item query before anything is typed.
    EXPECT_EQ(campo("CODIGO_TIPO_TRIBUTACAO"), QStringLiteral("1")) << "the taxation type of the item's code, as loaded";
    noEditor([&](TForm*) {
        // Called directly because nothing has been typed that would start the computation, and the
        // stored item has no cost per unit yet.
        editor->Valor_Unitario(nullptr);
        EXPECT_EQ(QString::number(form->Q_Item_Entrada->FieldByName(QStringLiteral("VALOR_UNITARIO"))->AsFloat(), 'f', 4),
                  QStringLiteral("6.8333"));
        // The cost changes through the box alone; Valor_Unitario is not called a second time here,
        // so the check also proves that the box starts the recomputation.
        editor->cbCreditaICMS->SetChecked(false);
        EXPECT_EQ(campo("CREDITA_ICMS"), QStringLiteral("0"));
        EXPECT_EQ(QString::number(form->Q_Item_Entrada->FieldByName(QStringLiteral("VALOR_UNITARIO"))->AsFloat(), 'f', 4),
                  QStringLiteral("8.3333"));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A closed invoice only shows its item: nothing is recomputed and nothing can be saved.
TEST_F(EditorItem, AClosedInvoiceOnlyShowsItsItem)
{
    nota(770, 10, 5);
    // The stored 170 differs on purpose from 1000,00 x 18% = 180,00, so any recomputation would be
    // visible.
    itemGravado(770, 9601, "000", 18, 1000, 170);
    // nota always creates an open invoice, so the status is changed afterwards, and before naNota
    // reads the row.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 770");
    run("COMMIT");
    naNota(770);
    noEditor(
        [&](TForm*) {
            EXPECT_FALSE(editor->B_Grava->Enabled());
            EXPECT_FALSE(editor->B_Novo->Enabled());
            EXPECT_TRUE(editor->DBEdit20->ReadOnly());
            EXPECT_TRUE(editor->DBEdit4->ReadOnly());
            EXPECT_TRUE(editor->DBEdit3->ReadOnly());
            // Even an explicit call with every flag set leaves the stored ICMS alone on a closed
            // invoice, so the protection does not rest on the locked edits only.
            editor->verificaSituacaoItem(true, true, true, true, true, true, true, true, true, true);
            EXPECT_EQ(dinheiro("VALOR_ICMS_NFE"), QStringLiteral("170.00")) << "the stored value, not 1000,00 x 18%";
        },
        true);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Where the category asks for the stock quantity of returns, the editor lets the clerk type it
// unless the invoice's bulletin names an order item shipped loose ("L"), whose quantity is
// computed from the boxes.
TEST_F(EditorItem, TheStockQuantityOfAReturnIsTypedUnlessItsOrderItemShipsLoose)
{
    nota(780, 10, 5);
    itemGravado(780, 9801, "000", 18, 1000, 180);
    // One return bulletin for invoice 780 and two items of order 900, one shipped 'B' and one 'L'.
    // The bulletin line starts on item 901 and is moved between the two below, so nothing else
    // differs from one pass to the next.
    for (const char* s : {
             "INSERT INTO KORVEL_VEN.PEDIDO (SEQUENCIAL_PEDIDO) VALUES (900)",
             "INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, MODO_EMBARQUE) VALUES (901, 900, 'B')",
             "INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, MODO_EMBARQUE) VALUES (902, 900, 'L')",
             "INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, NUMERO_PEDIDO, OPERACAO, SEQUENCIAL_NOTA_ENTRADA, "
             "SEQUENCIAL_PEDIDO) VALUES (41, 900, 'I', 780, 900)",
             "INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, "
             "SEQUENCIAL_ITEM_PEDIDO) VALUES (2, 41, 901)",
             "COMMIT"})
        run(s);
    naNota(780);
    // Set on the form by hand, because the seeded category does not ask for the stock quantity.
    // Without it the editor would not be in the situation tested here.
    form->vInformarQtdeAuxMovEstoque = 1;
    for (const auto& [itemPedido, calculada] : {std::pair{901, false}, std::pair{902, true}}) {
        SCOPED_TRACE(itemPedido);
        // Only one bulletin line was inserted, so the statement needs no WHERE. The change is
        // committed before the editor opens, which then finds the new order item.
        run(QStringLiteral("UPDATE KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM SET SEQUENCIAL_ITEM_PEDIDO = %1").arg(itemPedido));
        run("COMMIT");
        noEditor([&](TForm*) {
            // The edit is locked exactly when the editor computes the quantity, so the edit and
            // vCalculaQtdeEstoque have to agree in both passes.
            EXPECT_EQ(editor->DBEdit5->ReadOnly(), calculada);
            EXPECT_EQ(editor->vCalculaQtdeEstoque, calculada);
        });
    }
    form->vInformarQtdeAuxMovEstoque = 0;
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// What a save refuses, each with its message, the item staying in the editor.
TEST_F(EditorItem, ASaveRefusesEachFault)
{
    nota(780, 10, 5);
    // ajuste spoils the stored item, digitado spoils the row once the editor is open. When both
    // are null, the fault is typed by the clerk as an unknown CST, and the test then takes a
    // longer way.
    struct Caso {
        const char* descricao;
        const char* ajuste;  // columns changed on the stored item before it is opened
        std::function<void(TQuery*)> digitado;
        const char* mensagem;
    };
    // One fault to a case, on an item that is otherwise complete, so the message can only come
    // from that fault. Type 999 is not among the types linked to 1.101; its message writes the
    // CFOP without the point.
    const Caso casos[] = {
        {"ICMS code not registered, typed", nullptr, nullptr, "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!"},
        {"IPI code missing", "SITUACAO_TRIBUTARIA_IPI = NULL", nullptr,
         "Código Situação Tributária de IPI não cadastrado. Por Favor verifique!"},
        {"reduced code without reduction", "CODIGO_SITUACAO_TRIBUTARIA = '020'", nullptr,
         "Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a Aliquota de Redução."},
        {"book observation without the supplier's ICMS", "IMPRIME_OBS_LIVROS = 1", nullptr,
         "Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos referente ao ICMS da nota do fornecedor!"},
        {"deferral over 100%", "CODIGO_SITUACAO_TRIBUTARIA = '051', ICMS_DIFERIDO = 120", nullptr,
         "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"},
        {"retention without its tax and service types", nullptr,
         [](TQuery* q) { q->FieldByName(QStringLiteral("PREV_POSSUI_CONTRIBUICAO"))->SetValue(Variant(1)); },
         "Atenção! Esta Nota exige que seja informado o Tipo Imposto e Tipo Serviço do item da Nota de Entrada!"},
        {"credit type not allowed for the CFOP", "CODIGO_TIPO_CREDITO = 999", nullptr,
         "Tipo de Crédito não permitido para o CFOP 1101! "},
    };
    int chave = 9700;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // Rate, base and ICMS agree here (1000 x 18% = 180), so the amounts give no other reason
        // for a refusal.
        itemGravado(780, ++chave, "000", 18, 1000, 180);
        if (c.ajuste) {
            altera(chave, QString::fromUtf8(c.ajuste));
        }
        naNota(780);
        ASSERT_TRUE(form->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(chave)));
        // Read after the adjustment, so it already contains the case's own fault. NVL keeps an
        // empty code visible as '-'. With 11 boxes the goods would become 1100, so an unchanged
        // 1000 afterwards proves that nothing was written.
        const QString antes = um(QStringLiteral("SELECT TO_CHAR(VALOR_MERCADORIA) || '/' || NVL(CODIGO_SITUACAO_TRIBUTARIA, '-') FROM "
                                                "KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = %1")
                                     .arg(chave));
        noEditor([&](TForm* f) {
            erros.clear();
            // Put on the row in the open editor and never stored, as if the clerk had just entered
            // it.
            if (c.digitado)
                c.digitado(form->Q_Item_Entrada);
            // A new quantity, so that the save has something to store.
            digita(f, editor->DBEdit13, QStringLiteral("11"), editor->DBEdit3);
            if (!c.ajuste && !c.digitado) {
                // The CST exit refuses the code and keeps the clerk on it: the ICMS-value box,
                // cleared because the code changed, checks the code first, then the exit itself.
                // The save leaves the edit first, which refuses it the same way again.
                UiScript saida;
                saida.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
                saida.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
                // 099 is not among the seeded ICMS codes. Both messages come during this one exit,
                // so both are registered before the code is typed.
                digita(f, editor->DBEdit20, QStringLiteral("099"), editor->DBEdit4);
                EXPECT_EQ(saida.Pending(), 0);
                EXPECT_EQ(f->ActiveControl(), editor->DBEdit20);
            }
            UiScript mensagens;
            // The refusal by the save itself. For the unknown CST the click finds the clerk still
            // on the edit, which is why a second message is registered for that case.
            mensagens.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            if (!c.ajuste && !c.digitado)
                mensagens.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            clica(editor->B_Grava);
            EXPECT_EQ(mensagens.Pending(), 0);
            EXPECT_EQ(f->ModalResult(), mrNone) << "a refused item stays in the editor";
            // The row is still being edited, so the typed values are not lost and noEditor goes on
            // to leave through the question, answered No.
            EXPECT_NE(form->Q_Item_Entrada->State(), dsBrowse);
        });
        EXPECT_EQ(um(QStringLiteral("SELECT TO_CHAR(VALOR_MERCADORIA) || '/' || NVL(CODIGO_SITUACAO_TRIBUTARIA, '-') FROM "
                                    "KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = %1")
                         .arg(chave)),
                  antes);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The tax-rule window is not part of this version: its button says so. The tax pages are all
// there (an in-state CFOP has no DIFAL).
TEST_F(EditorItem, AnInStateItemShowsItsTaxPagesWithoutDifalAndTheirTabsOpen)
{
    nota(790, 10, 5);
    itemGravado(790, 9801, "000", 18, 1000, 180);
    naNota(790);
    noEditor([&](TForm*) {
        // Collects the captions of the visible pages in page order, so the comparison fails for a
        // missing page, an extra one such as DIFAL, or a changed order.
        QStringList abas;
        for (int i = 0; i < editor->PageControl4->PageCount(); ++i)
            if (editor->PageControl4->Pages(i)->TabVisible())
                abas << editor->PageControl4->Pages(i)->Caption();
        // An in-state CFOP has no DIFAL.
        EXPECT_EQ(abas, (QStringList{"ICMS", "ICMS ST", "IPI", "PIS/COFINS", "ISS", "Previdência"}));
        erros.clear();
        QTabBar* barra = editor->PageControl4->tabBar();
        // Clicks the middle of the tab itself instead of setting the page from code, so whatever
        // the page change sets off runs too. The rectangle is looked up by the index of the page
        // and stays right if pages are moved.
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(editor->PageControl4->indexOf(editor->tsICMS)).center());
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(editor->PageControl4->ActivePage(), editor->tsICMS);
    });
}

} // namespace

} // namespace invoices_editor_item_test
