#pragma once
// An invoice's item opened in the item editor from the invoice's item grid, for the editor's
// bottom pages: a company, a supplier, a manufacturer, an exporter, a material in a warehouse,
// ledger accounts with the cost objects the logged-in clerk may use, and helpers that type,
// click and take pictures as the clerk's screens look.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/oracle/engine.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"

#include <QDir>
#include <QTest>

#include <functional>
#include <memory>

namespace korvel::test {

class EditorPaginas : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        ui::ApplyDesktopLook();
        ui::UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        Attach();
        ui::SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ui::ExceptionMessage(e); });
        const QString usuario = Rows(QStringLiteral("SELECT USER FROM DUAL"))[0][0];
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (1, 55, 'Brasil')",
                 "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ID_PAIS, UF) VALUES (1, 'Frigorífico Araguaia S/A', 1, 'RS')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA, TIPO_ENTIDADE) VALUES (1, 'Transportes Minuano Ltda', 1, 'J')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA, TIPO_ENTIDADE) VALUES (2, 'Uruguay Envases SA', 1, 'J')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA, TIPO_ENTIDADE) VALUES (3, 'Plásticos Itajaí Ltda', 1, 'J')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA, TIPO_ENTIDADE) VALUES (4, 'Maquinaria Hamburgo GmbH', 1, 'J')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA, TIPO_ENTIDADE) VALUES (5, 'Comercial Importadora Sul Ltda', 1, 'J')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF, SITUACAO) VALUES (10, 1, "
                 "'Transportes Minuano Ltda', '61590328000108', 'RS', 'A')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF, SITUACAO) VALUES (12, 2, "
                 "'Uruguay Envases SA', '00000000000000', 'EX', 'A')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF, SITUACAO) VALUES (13, 3, "
                 "'Plásticos Itajaí Ltda', '04329568000150', 'SC', 'I')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF, SITUACAO) VALUES (14, 4, "
                 "'Maquinaria Hamburgo GmbH', '00000000000000', 'EX', 'A')",
                 "INSERT INTO KORVEL_MAT.ESTADO (UF, NOME) VALUES ('SP', 'São Paulo')",
                 "INSERT INTO KORVEL_MAT.ESTADO (UF, NOME) VALUES ('RS', 'Rio Grande do Sul')",
                 "INSERT INTO KORVEL_MAT.ESTADO (UF, NOME) VALUES ('EX', 'Exterior')",
                 // 20 distributes its items' cost; 21 imports; 22 distributes and asks for the asset.
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, OBJETO_CUSTO_ITEM_NOTA_ENTRADA) VALUES (20, 'Serviços de frete "
                 "rateados', 0, 1, 1, 0, 0, 0, 1)",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, IMPORTACAO) VALUES (21, 'Importação de embalagens', 0, 1, 1, 0, 0, "
                 "0, 1)",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, OBJETO_CUSTO_ITEM_NOTA_ENTRADA, INFORMAR_EQUIPAMENTO_ITEM) VALUES "
                 "(22, 'Manutenção de frota', 0, 1, 1, 0, 0, 0, 1, 1)",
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
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('3.101', "
                 "'Compra do exterior', 'EI', 'E')",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('090', 'Outras', 3, 0, 0, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES "
                 "('49', 'Outras entradas', 'E', 3)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, INCIDE_CUSTO_MEDIO) VALUES ('70', 'Aquisição sem direito a crédito', 'E', 3, 0)",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Aquisição de bens para revenda')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (101, 'Receita tributada no mercado interno')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, '1.101')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (101, '1.101')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, '3.101')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (101, '3.101')",
                 // Ledger accounts: 3101 and 3102 are expenses; 3999 is an asset account.
                 "INSERT INTO KORVEL_GER.GRUPO_EMPENHO (ID_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'Despesas operacionais', 'D')",
                 "INSERT INTO KORVEL_GER.GRUPO_EMPENHO (ID_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (2, 'Ativo', 'A')",
                 "INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ID_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO, "
                 "CODIGO_CONTA_CONTABIL) VALUES (3101, 'Fretes sobre compras', 1, 1, 1, 901)",
                 "INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ID_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO, "
                 "CODIGO_CONTA_CONTABIL) VALUES (3102, 'Combustíveis e lubrificantes', 1, 1, 1, 902)",
                 "INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ID_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES (3999, "
                 "'Veículos', 2, 1, 1)",
                 "INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (50, 'Abate', 1)",
                 "INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (51, 'Desossa', 1)",
                 "INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (52, 'Expedição', 1)",
                 "INSERT INTO KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (50, 77)",
                 "INSERT INTO KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (51, 77)",
                 "INSERT INTO KORVEL_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (3101, 1, 50)",
                 "INSERT INTO KORVEL_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (3101, 1, 51)",
                 "INSERT INTO KORVEL_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (3102, 1, 51)",
                 "INSERT INTO KORVEL_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (3102, 1, 52)",
                 "INSERT INTO KORVEL_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (3999, 1, 50)",
                 "INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA) VALUES "
                 "(901, 901, '3101', 'Fretes sobre compras', 1)",
                 "INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA) VALUES "
                 "(902, 902, '3102', 'Combustíveis e lubrificantes', 1)",
                 "COMMIT"})
            run(s);
        run(QStringLiteral("INSERT INTO KORVEL_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, CODIGO_EMPRESA) VALUES (77, 'Marta "
                           "Lopes', '%1', 1)")
                .arg(usuario));
        run("COMMIT");
        dono = std::make_unique<QObject>();
        // The browse form's invoice row with the columns the detail form and the editor read.
        Q_Nota = new TQuery(dono.get());
        Q_Nota->setObjectName(QStringLiteral("Q_Nota_Entrada"));
        Q_Nota->SetDatabaseName(QStringLiteral("Data_Base"));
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
        Q_Nota->SetCachedUpdates(true);
        auto* upd = new TUpdateSQL(dono.get());
        upd->ModifySQL().Add(QStringLiteral(
            "UPDATE KORVEL_MAT.NOTA_ENTRADA SET VALOR_TOTAL = :VALOR_TOTAL, TOTAL_PRODUTOS = :TOTAL_PRODUTOS, PESO_BRUTO = :PESO_BRUTO, "
            "PESO_LIQUIDO = :PESO_LIQUIDO, DESCONTOS = :DESCONTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
        Q_Nota->SetUpdateObject(upd);
        ds = new TDataSource(dono.get());
        ds->SetDataSet(Q_Nota);
        invoices::F_Nota_Entrada_Detalhe_Novo = ui::CreateForm<invoices::TF_Nota_Entrada_Detalhe_Novo>(nullptr, ds);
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
    // An open invoice of the supplier in the category.
    void nota(int chave, int fornecedor, int categoria)
    {
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, "
                           "SERIE, DATA_EMISSAO, DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_TOTAL, "
                           "IMPORTADA, ORIGEM) VALUES (%1, 1, %2, %3, '1', TRUNC(SYSDATE), TRUNC(SYSDATE), %4, 'A', 1000, 1000, 0, 'M')")
                .arg(chave)
                .arg(fornecedor)
                .arg(9000 + chave)
                .arg(categoria));
        run("COMMIT");
    }
    // A stored item of 10 boxes at 100 each: goods and total 1000, no tax.
    void item(int nota, int chave, const char* cfop = "1.101")
    {
        run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                           "CODIGO_ALMOXARIFADO, CODIGO_UNIDADE_MEDIDA, UNIDADE_ENTRADA, QUANTIDADE_CONVERSAO, QUANTIDADE_UND, QUANTIDADE, "
                           "VALOR_UNITARIO_ITEM, VALOR_MERCADORIA, VALOR_TOTAL, VALOR_DESCONTO_ITEM, CODIGO_NATUREZA_OPERACAO, "
                           "CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS, ICMS, "
                           "REDUCAO_ICMS, BASE_CALCULO_ICMS, VALOR_ICMS_NFE, CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO, CREDITA_ICMS, UTILIZACAO, "
                           "DESPESAS_ACESSORIAS, DESCONTO_NOTA, VALOR_FRETE, VALOR_IPI, ICMS_DIFERIDO) VALUES (%1, %2, 1001, 1, 'CX', 'UN', 10, "
                           "120, 120, 100, 1000, 1000, 0, '%3', '090', '49', '70', '70', 0, 0, 0, 0, 1, 101, 0, 'C', 0, 0, 0, 0, 0)")
                .arg(chave)
                .arg(nota)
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
    static void clica(ui::TSpeedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Opens the editor on the current item, runs what the clerk does and leaves without saving;
    // the warnings the close gives then are answered in order.
    void noEditor(const std::function<void(ui::TForm*)>& acao, const QStringList& aoFechar = {})
    {
        ui::UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](ui::TForm* f) {
            acao(f);
            if (f->isVisible()) {
                if (form->Q_Item_Entrada->State() != dsBrowse)
                    script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
                for (const QString& m : aoFechar)
                    script.ExpectMessage(m, ui::mrOk);
                editor->B_Sair->Click();
            }
        });
        editor->AlteraRegistro(form->Q_Item_Entrada);
        EXPECT_EQ(script.Pending(), 0);
    }
    QString foto(const QString& nome) const { return QDir(binaryDir()).filePath(QStringLiteral("screenshots/") + nome); }
    QString campo(const char* nome) const { return form->Q_Item_Entrada->FieldByName(QString::fromLatin1(nome))->AsString(); }

    std::unique_ptr<QObject> dono;
    TQuery* Q_Nota = nullptr;
    TDataSource* ds = nullptr;
    invoices::TF_Nota_Entrada_Detalhe_Novo* form = nullptr;
    invoices::TF_Nota_Entrada_Detalhe_Item_Novo* editor = nullptr;
    QStringList erros;
};

} // namespace korvel::test
