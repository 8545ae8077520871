#pragma once
// A cooperative's incoming invoices as the item editor's bottom and retention pages see them: a
// weighbridge bought as a fixed asset, soy seed received in batches, a cleaning service with its
// social-security retention. The invoice detail form is open on the browse row of one invoice;
// the tests open the item editor on its items as the clerk does from the item grid.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace korvel::test {

class PaginasDoItem : public ModuleFixture {
protected:
    void SetUp() override
    {
        using namespace korvel::ui;
        ModuleFixture::SetUp();
        ApplyDesktopLook();
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        Attach();
        SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ExceptionMessage(e); });
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (1, 55, 'Brasil')",
                 "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ID_PAIS, UF) VALUES (1, 'Cooperativa Vale do Taquari', 1, 'RS')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA, TIPO_ENTIDADE) VALUES (1, 'Metalúrgica Serra Gaúcha Ltda', 1, 'J')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF, PREVIDENCIA_SOBRE_RECEITA_BRU) "
                 "VALUES (20, 1, 'Metalúrgica Serra Gaúcha Ltda', '61590328000108', 'RS', 0)",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF, PREVIDENCIA_SOBRE_RECEITA_BRU) "
                 "VALUES (21, 1, 'Limpeza Pampa Serviços Ltda', '04329568000150', 'RS', 1)",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, CONTROLE_PATRIMONIAL, OPERACAO_CONTROLE_PATRIMONIAL) VALUES (30, "
                 "'Compra de imobilizado', 0, 1, 1, 0, 0, 0, 1, 'A')",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, CONTROLE_PATRIMONIAL) VALUES (31, 'Compra de insumos', 0, 1, 1, 0, 0, 0, 0)",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, CONTROLE_PATRIMONIAL) VALUES (32, 'Serviços tomados', 0, 1, 0, 0, 0, 0, 0)",
                 "INSERT INTO KORVEL.CONFIG_KORVEL (GERAR_ITEM_ENTRADA, PLANO_CONTAS_UNIFICADO, DOCUMENTO_NOTA_ENTRADA, CODIGO_PAIS_EMPRESA) "
                 "VALUES (1, 0, 1, 55)",
                 "INSERT INTO KORVEL_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) VALUES (1, 1, 'Sede')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, UTILIZA_LOTE_VALIDADE) VALUES (2001, "
                 "'Balança rodoviária 80 t', 'UN', 0)",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, UTILIZA_LOTE_VALIDADE) VALUES (2002, "
                 "'Semente de soja', 'KG', 1)",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, UTILIZA_LOTE_VALIDADE, TIPO_MATERIAL) VALUES "
                 "(2003, 'Limpeza de silos', 'UN', 0, 'S')",
                 "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 2001, 1)",
                 "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 2002, 1)",
                 "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 2003, 1)",
                 "INSERT INTO KORVEL_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade')",
                 "INSERT INTO KORVEL_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'Quilograma')",
                 "INSERT INTO KORVEL_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('SC', 'Saco')",
                 "INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO) VALUES (2001, 'UN', 1)",
                 "INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO) VALUES (2002, 'KG', 1)",
                 "INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO) VALUES (2003, 'UN', 1)",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('1.551', "
                 "'Compra de bem para o ativo imobilizado', 'DE', 'E')",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('1.101', "
                 "'Compra para industrialização', 'DE', 'E')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (9, 'Outras operações')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (109, 'Crédito vinculado a receita')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (9, '1.551')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (9, '1.101')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (109, '1.551')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (109, '1.101')",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('090', 'Outras', 3, 0, 0, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES "
                 "('49', 'Outras entradas', 'E', 3)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, INCIDE_CUSTO_MEDIO) VALUES ('70', 'Aquisição sem direito a crédito', 'E', 3, 0)",
                 "COMMIT"})
            run(s);
        dono = std::make_unique<QObject>();
        Q_Nota = new TQuery(dono.get());
        Q_Nota->setObjectName(QStringLiteral("Q_Nota_Entrada"));
        Q_Nota->SetDatabaseName(QStringLiteral("Data_Base"));
        for (const char* l : {
                 "SELECT N.*, N.SITUACAO SITUACAO_NOTA, CAST('ABERTA' AS VARCHAR2(20)) DESCRICAO_SITUACAO,",
                 "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.UF UF_EMPRESA, 55 CODIGO_PAIS,",
                 "       F.RAZAO_SOCIAL NOME_CLIENTE_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.CGC CGC_FORNECEDOR,",
                 "       N.CODIGO_FORNECEDOR CODIGO_CLIENTE_FORNECEDOR, F.UF UF_CLIENTE_FORNECEDOR, F.ID_ENTIDADE,",
                 "       F.SUFRAMA, F.DATA_VALIDADE_SUFRAMA, F.ORGAO_PUBLICO, 0 NATUREZA_ESTABELECIMENTO, 0 ENQUADRAMENTO,",
                 "       CAST(NULL AS VARCHAR2(14)) CGC_CLIENTE, CAST(NULL AS VARCHAR2(100)) RAZAO_SOCIAL_CLIENTE, 'J' TIPO_ENTIDADE,",
                 // A series "CTE" stands for a transport document.
                 "       SUBSTR(C.DESCRICAO, 1, 40) NOME_CATEGORIA, C.EH_FRETE, C.DEVOLUCAO,",
                 "       DECODE(N.SERIE, 'CTE', '57', '55') CODIGO_MODELO_DOCUMENTO,",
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
        Q_Nota->SetCachedUpdates(true);
        auto* upd = new TUpdateSQL(dono.get());
        upd->ModifySQL().Add(QStringLiteral(
            "UPDATE KORVEL_MAT.NOTA_ENTRADA SET VALOR_TOTAL = :VALOR_TOTAL, TOTAL_PRODUTOS = :TOTAL_PRODUTOS, PESO_BRUTO = :PESO_BRUTO, "
            "PESO_LIQUIDO = :PESO_LIQUIDO, DESCONTOS = :DESCONTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
        Q_Nota->SetUpdateObject(upd);
        ds = new TDataSource(dono.get());
        ds->SetDataSet(Q_Nota);
        invoices::F_Nota_Entrada_Detalhe_Novo = CreateForm<invoices::TF_Nota_Entrada_Detalhe_Novo>(nullptr, ds);
        form = invoices::F_Nota_Entrada_Detalhe_Novo;
        form->MainTable = Q_Nota;
        editor = invoices::F_Nota_Entrada_Detalhe_Item_Novo;
    }
    void TearDown() override
    {
        if (form)
            form->Free();
        dono.reset();
        ui::UiScript::SetFailureReporter({});
        ui::SetApplicationExceptionHandler({});
        ModuleFixture::TearDown();
    }
    void run(const char* s) { session->execute(QString::fromUtf8(s)); }
    void run(const QString& s) { session->execute(s); }
    QString um(const QString& s)
    {
        const auto r = Rows(s);
        return r.empty() ? QStringLiteral("<none>") : r[0][0];
    }
    // An open invoice of the supplier in the category, entered on the given day.
    void nota(int chave, int fornecedor, int categoria, const char* entrada = "2026-03-10")
    {
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, "
                           "SERIE, DATA_EMISSAO, DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_TOTAL, "
                           "IMPORTADA, ORIGEM) VALUES (%1, 1, %2, %3, '1', DATE '%4', DATE '%4', %5, 'A', 0, 0, 0, 'M')")
                .arg(chave)
                .arg(fornecedor)
                .arg(9000 + chave)
                .arg(QString::fromLatin1(entrada))
                .arg(categoria));
        run("COMMIT");
    }
    // A stored item of the material: quantity in its own unit, the unit price, CFOP and no ICMS.
    void item(int nota, int chave, int material, const char* unidade, double quantidade, double preco, const char* cfop)
    {
        run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                           "CODIGO_ALMOXARIFADO, CODIGO_UNIDADE_MEDIDA, UNIDADE_ENTRADA, QUANTIDADE_CONVERSAO, QUANTIDADE_UND, QUANTIDADE, "
                           "VALOR_UNITARIO_ITEM, VALOR_MERCADORIA, VALOR_TOTAL, VALOR_UNITARIO, VALOR_DESCONTO_ITEM, CODIGO_NATUREZA_OPERACAO, "
                           "CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS, ICMS, "
                           "REDUCAO_ICMS, BASE_CALCULO_ICMS, VALOR_ICMS_NFE, CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO, CREDITA_ICMS, UTILIZACAO, DESPESAS_ACESSORIAS, DESCONTO_NOTA, "
                           "VALOR_FRETE, VALOR_IPI, ICMS_DIFERIDO, GERAR_CIAP_BEM, VALOR_BASE_CIAP_BEM, PREV_POSSUI_CONTRIBUICAO) VALUES (%1, %2, "
                           "%3, 1, '%4', '%4', %5, %5, %5, %6, %7, %7, %6, 0, '%8', '090', '49', '70', '70', 0, 0, 0, 0, 9, 109, 0, 'C', 0, 0, 0, 0, 0, "
                           "0, 0, 0)")
                .arg(chave)
                .arg(nota)
                .arg(material)
                .arg(QString::fromLatin1(unidade))
                .arg(quantidade)
                .arg(preco)
                .arg(quantidade * preco)
                .arg(QString::fromLatin1(cfop)));
        run("COMMIT");
    }
    // Puts the browse row on the invoice and opens its items, as the detail form does.
    void naNota(int chave)
    {
        if (Q_Nota->Active())
            Q_Nota->Close();
        Q_Nota->Open();
        ASSERT_TRUE(Q_Nota->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(chave)));
        form->Estoque = 1;
        form->Q_Item_Entrada->Close();
        form->Q_Item_Entrada->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(Variant(chave));
        form->Q_Item_Entrada->Open();
    }
    // Types into an edit and leaves it for another control, as the clerk's Tab does.
    static void digita(ui::TForm* f, ui::TCustomEdit* e, const QString& texto, ui::TControl* proximo)
    {
        ui::RunHandler(f, [&] { e->SetFocus(); });
        e->SetText(texto);
        ui::RunHandler(f, [&] { f->SetActiveControl(proximo); });
    }
    // Runs a handler as the clerk's click does: an error reaches the exception handler.
    static void age(ui::TForm* f, const std::function<void()>& acao) { ui::RunHandler(f, acao); }
    QString campo(const char* nome) const { return form->Q_Item_Entrada->FieldByName(QString::fromLatin1(nome))->AsString(); }
    QString dinheiro(const char* nome) const
    {
        return QString::number(form->Q_Item_Entrada->FieldByName(QString::fromLatin1(nome))->AsFloat(), 'f', 2);
    }
    // Opens the editor on the current item and runs what the clerk does; the editor is left
    // without saving when the clerk's part leaves it open (the closing's confirmations given are
    // answered Yes).
    void noEditor(const std::function<void(ui::TForm*)>& acao, const QStringList& aoFechar = {})
    {
        ui::UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](ui::TForm* f) {
            acao(f);
            if (f->isVisible()) {
                // Confirmations the closing asks first, each answered Yes.
                for (const QString& m : aoFechar)
                    script.ExpectMessage(m, ui::mrYes);
                if (form->Q_Item_Entrada->State() != dsBrowse)
                    script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
                editor->B_Sair->Click();
            }
        });
        editor->AlteraRegistro(form->Q_Item_Entrada);
        EXPECT_EQ(script.Pending(), 0);
    }
    QString foto(const QString& nome) const { return QDir(binaryDir()).filePath(QStringLiteral("screenshots/") + nome); }
    // The page shown and its picture taken.
    void fotografa(ui::TForm* f, ui::TPageControl* paginas, ui::TTabSheet* pagina, const QString& nome)
    {
        paginas->SetActivePage(pagina);
        QApplication::processEvents();
        EXPECT_TRUE(ui::SaveScreenshot(f, foto(nome)));
    }

    std::unique_ptr<QObject> dono;
    TQuery* Q_Nota = nullptr;
    TDataSource* ds = nullptr;
    invoices::TF_Nota_Entrada_Detalhe_Novo* form = nullptr;
    invoices::TF_Nota_Entrada_Detalhe_Item_Novo* editor = nullptr;
    QStringList erros;
};

} // namespace korvel::test
