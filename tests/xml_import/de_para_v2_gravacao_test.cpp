// "&Importar" of the version-2 form: an NF-e 3.10 and a CT-e 2.00 of the demo's suppliers become
// invoices with their items, taxes, costs and titles, and what the first taught matches the next
// document; a save that fails halfway leaves nothing, works inside its own unit of work and moves
// the batch's file only once committed; an error after the commit says the invoice was saved.
#include "fixture_de_para_v2.h"

#include "../support/test_support.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/data/database.h"
#include "xml_import/U_Dados_XML_Novo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace de_para_v2_test {

namespace {

QString fixture(const char* nome)
{
    QFile f(test::fixturePath(QStringLiteral("de_para_v2/") + QString::fromLatin1(nome)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return QString::fromUtf8(f.readAll());
}

const QString kChaveNFe = QStringLiteral("43150361590328000108550010000084011000084017");
const QString kChaveCTe = QStringLiteral("41150323947615000125570010000023011000023010");

const char* const kSqlNota =
    "SELECT NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, NVL(TO_CHAR(CODIGO_CLIENTE), '-'), TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY'),"
    " TO_CHAR(DATA_LIVRO, 'DD/MM/YYYY'), VALOR_TOTAL, TOTAL_PRODUTOS, VALOR_SERVICO, DESCONTOS, DESPESAS_ACESSORIAS, FRETE, VALOR_IPI,"
    " PESO_BRUTO, PESO_LIQUIDO, TIPO_FRETE, ESPECIE_VOLUMES, ORIGEM, UF, PLACA_VEICULO, UF_PLACA, CODIGO_INDICE, IMPORTADA,"
    " SEQUENCIAL_CATEGORIA_ENTRADA, CONFERIDA, SITUACAO, NVL(TO_CHAR(ORIGEM_FRETE), '-'), NVL(TO_CHAR(DESTINO_FRETE), '-')"
    " FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'";

const char* const kSqlItens =
    "SELECT I.CODIGO_MATERIAL, I.QUANTIDADE, I.QUANTIDADE_CONVERSAO, I.CODIGO_UNIDADE_MEDIDA, I.VALOR_MERCADORIA, I.VALOR_UNITARIO_ITEM,"
    " I.CODIGO_NATUREZA_OPERACAO, I.CODIGO_SITUACAO_TRIBUTARIA, I.BASE_CALCULO_ICMS, I.ICMS, I.VALOR_ICMS_NFE, I.CREDITA_ICMS,"
    " I.SITUACAO_TRIBUTARIA_IPI, I.BASE_CALCULO_IPI, I.ALIQUOTA_IPI_NFE, I.VALOR_IPI, I.VALOR_IPI_NFE, I.CREDITA_IPI,"
    " I.SITUACAO_TRIBUTARIA_PIS, I.BASE_CALCULO_PIS, I.ALIQUOTA_PIS, I.VALOR_PIS_NFE, I.VALOR_COFINS_NFE, I.CODIGO_ALMOXARIFADO,"
    " I.LIBERADO_VALOR_ICMS_NFE, I.VALOR_DESCONTO_ITEM, I.DESPESAS_ACESSORIAS"
    " FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
    " AND N.CHAVE_ACESSO_NFE = '%1' ORDER BY I.CODIGO_MATERIAL";

const char* const kSqlTitulos =
    "SELECT T.NUMERO_TITULO, T.CODIGO_FORNECEDOR, TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY'), T.VALOR, T.ORIGEM, T.NUMERO_TITULO_BANCO,"
    " T.CODIGO_EMPRESA_LOCAL FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.NOTA_ENTRADA N"
    " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1' ORDER BY T.NUMERO_TITULO";

} // namespace

class GravacaoV2 : public DeParaV2 {
protected:
    void SetUp() override
    {
        DeParaV2::SetUp();
        modoMapeamento();
        aprendidos();
        // The company's code 000 is the taxed one.
        run("UPDATE KORVEL_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_TRIBUTACAO = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '000'");
        run("COMMIT");
        lista = abreLista();
        invoices::F_Nota_Entrada_Novo = lista;
    }
    void TearDown() override
    {
        invoices::F_Nota_Entrada_Novo = nullptr;
        DeParaV2::TearDown();
    }
    // The clerk's part: the trays, which Minuano never sold before, get their material, and the
    // film's IPI, which the category has no mapping for, the entry code with credit.
    void preencheBandejas()
    {
        TDataSet* t = v2->RxMemoryData;
        auto digita = [this, t](const char* campo, const char* valor) {
            RunHandler(v2, [=] {
                t->Edit();
                t->FieldByName(QString::fromLatin1(campo))->SetAsString(QString::fromLatin1(valor));
                t->Post();
            });
        };
        for (t->First(); !t->Eof(); t->Next()) {
            const int linha = t->RecNo();
            if (t->FieldByName("ProdutoDe")->AsString() == QLatin1String("BND-1120") && t->FieldByName("ProdutoPara")->AsString().isEmpty())
                digita("ProdutoPara", "5302");
            t->SetRecNo(linha);
            if (t->FieldByName("ProdutoDe")->AsString() == QLatin1String("PLT-0450") && t->FieldByName("IpiPara")->AsString().isEmpty())
                digita("IpiPara", "00");
            t->SetRecNo(linha);
        }
    }
    // "&Importar" as the clerk presses it, the success box and the detail form it opens answered.
    // Gives the invoice key the detail form showed (0 when it did not open).
    double importa(bool esperaSucesso = true, const std::function<void(UiScript&)>& antes = {})
    {
        double noDetalhe = 0;
        UiScript script;
        if (antes)
            antes(script);
        if (esperaSucesso) {
            script.ExpectMessage(QStringLiteral(" - Dados Importados com sucesso."), mrOk);
            script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) {
                auto* d = qobject_cast<invoices::TF_Nota_Entrada_Detalhe_Novo*>(f);
                noDetalhe = d ? d->MainTable->FieldByName("SEQUENCIAL_NOTA_ENTRADA")->AsFloat() : -1;
                f->SetModalResult(mrCancel);
            });
        }
        RunHandler(v2, [this] { v2->B_GravaClick(v2->B_Grava); });
        if (esperaSucesso) {
            EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
        }
        mensagens = script.Shown();
        return noDetalhe;
    }
    int conta(const QString& sql) { return linhasSql(sql).value(0).toInt(); }
    int notas(const QString& chave)
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(chave));
    }

    // Rodosul's CT-e as the clerk completes it: the freight (direct application, its cost on one
    // account and cost object) and the toll each given a material and the company's codes.
    void preparaCTe(const QString& xml)
    {
        carrega(xml, QStringLiteral("CTE"));
        confirma(QStringLiteral("3"));
        TDataSet* t = v2->RxMemoryData;
        auto digita = [this, t](int linha, const char* campo, const char* valor) {
            RunHandler(v2, [=] {
                t->First();
                t->MoveBy(linha);
                t->Edit();
                t->FieldByName(QString::fromLatin1(campo))->SetAsString(QString::fromUtf8(valor));
                t->Post();
            });
        };
        digita(0, "ProdutoPara", "5303");
        digita(1, "ProdutoPara", "5302");
        for (int i : {0, 1}) {
            digita(i, "IcmsPara", "000");
            digita(i, "IpiPara", "03");
            digita(i, "CofinsPara", "50");
        }
        t->First();
        v2->RxMemoryDataAfterScroll(t);
        TDataSet* d = v2->RxMDistribuicaoCusto;
        RunHandler(v2, [&] {
            v2->BIncluirDistribuicaoClick(v2->BIncluirDistribuicao);
            d->Edit();
            d->FieldByName("CodigoContaContabil")->SetAsString(QStringLiteral("3102"));
            d->FieldByName("CodigoObjetoCusto")->SetAsString(QStringLiteral("510"));
            d->FieldByName("Valor")->SetAsFloat(1450.40);
            d->Post();
        });
        ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    }
    // What an import leaves anywhere: the invoice and its rows, and every mapping it could learn.
    QStringList rastros()
    {
        QStringList r;
        for (const char* sql : {"SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA", "SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA",
                                "SELECT COUNT(*) FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA", "SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR",
                                "SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS", "SELECT COUNT(*) FROM KORVEL_MAT.MATERIAL_FORNECEDOR",
                                "SELECT COUNT(*) FROM KORVEL_MAT.CONVERSAO_UNIDADE", "SELECT COUNT(*) FROM KORVEL_MAT.DEPARA_NATUREZA_OPERACAO",
                                "SELECT COUNT(*) FROM KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA", "SELECT COUNT(*) FROM KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI",
                                "SELECT COUNT(*) FROM KORVEL_MAT.DEPARA_ST_PIS_COFINS", "SELECT COUNT(*) FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE"})
            r << QString::fromLatin1(sql).section(QLatin1Char(' '), 3) + QLatin1Char('=') + linhasSql(QString::fromLatin1(sql)).value(0);
        return r;
    }

    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    QList<DialogRequest> mensagens;
};

TEST_F(GravacaoV2, AnNFe310BecomesAnInvoiceWithItsItemsTaxesAndTitlesAndTeachesTheNextDocument)
{
    const QString xml = fixture("minuano_nfe310_8401.xml");
    carrega(xml, QStringLiteral("NFE"));
    confirma(QStringLiteral("2"));
    preencheBandejas();
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The list stands on one of the demo's invoices, not the one being imported.
    ASSERT_FALSE(lista->Q_Nota_Entrada->IsEmpty());
    lista->Q_Nota_Entrada->First();
    const double noDetalhe = importa();
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

    // number | series | kind | supplier | client | emitted | book | total | goods | services | discounts | other | freight |
    // IPI | weights | freight kind | volumes | origin | state | plate | plate state | index | imported | category | checked |
    // status | freight origin and destination
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlNota).arg(kChaveNFe)),
              QStringList{QStringLiteral("8401|1|NFe|11|-|10/03/2015|%1|3977,5|3860|0|10|2,5|0|125|522,25|498,5|C|CAIXA|M|RS|BRA2E19|PR|1|1|2|N|A|-|-")
                              .arg(QDate(1899, 12, 30).addDays(qint64(test::kHoje)).toString(QStringLiteral("dd/MM/yyyy")))});
    // The film with its IPI (5 % of its 2500), the bags net of their discount with their other
    // expenses in the base, the trays typed by the clerk; each item's own value as its base where
    // the document's base is its own.
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlItens).arg(kChaveNFe)),
              (QStringList{
                  "1002|8|8|UN|330|42,5|2.101|000|340|12|40,8|1|03|0|0|0|0|0|50|340|1,65|5,61|25,84|1|1|10|2,5",
                  "5301|240|40|CX|2500|62,5|2.101|000|2500|12|300|1|00|2500|5|125|125|1|50|2500|1,65|41,25|190|1|1|0|0",
                  "5302|12000|12|MIL|1020|85|2.101|000|1020|12|122,4|1|03|0|0|0|0|0|50|1020|1,65|16,83|77,52|1|1|0|0",
              }));
    // The unit costs net of the credited taxes, valued on the new invoice's own header while the
    // list stood on another invoice: the film (2500 + 125 IPI - 125 IPI - 299.22 ICMS - 41.25 PIS
    // - 190 COFINS - 6.48 of the invoice's discount + 1.62 of its other expenses) over 240 units.
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT I.CODIGO_MATERIAL, I.VALOR_UNITARIO FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"
                                       " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1' ORDER BY 1")
                            .arg(kChaveNFe)),
              (QStringList{"1002|33,4", "5301|8,186125", "5302|0,066799"}));
    // The duplicates in due-date order, numbered after the invoice.
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlTitulos).arg(kChaveNFe)),
              (QStringList{"8401-1|11|09/04/2015|1988,75|M|.|1", "8401-2|11|09/05/2015|1988,75|M|.|1"}));
    // The document whole, as it came, longer as it is than a short text holds.
    EXPECT_GT(xml.size(), 5000);
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT ARQUIVO_XML FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(kChaveNFe)),
              QStringList{xml});
    // Learnt: the trays' code, as the next document's lookup reads it.
    EXPECT_EQ(linhasSql("SELECT CODIGO_MATERIAL FROM KORVEL_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_FORNECEDOR = 11"
                        " AND CODIGO_MATERIAL_FORNECEDOR = 'BND-1120'"),
              QStringList{QStringLiteral("5302")});
    // Handed over: the list holds the new invoice and the detail form opened on it; the
    // version-2 save leaves the invoice open for the clerk to close there.
    const double nota = linhasSql(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'")
                                      .arg(kChaveNFe))
                            .value(0)
                            .toDouble();
    EXPECT_EQ(noDetalhe, nota);
    EXPECT_EQ(lista->Q_Nota_Entrada->RecordCount(), 1);
    EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName("SEQUENCIAL_NOTA_ENTRADA")->AsFloat(), nota);

    // The next document of the supplier: the trays are matched from what the first taught.
    delete v2;
    v2 = nullptr;
    QString outra = xml;
    outra.replace(kChaveNFe, QStringLiteral("43150361590328000108550010000084021000084022")).replace(QStringLiteral("<nNF>8401</nNF>"),
                                                                                               QStringLiteral("<nNF>8402</nNF>"));
    // This time the supplier writes the trays' code in lower case with blanks around it: the
    // code is learnt and looked up in one form.
    outra.replace(QStringLiteral("<cProd>BND-1120</cProd>"), QStringLiteral("<cProd> bnd-1120 </cProd>"));
    carrega(outra, QStringLiteral("NFE"));
    confirma(QStringLiteral("2"));
    EXPECT_EQ(grade({"ProdutoPara", "CfopPara"}), QStringList({"5301|2.101", "1002|2.101", "5302|2.101"}));
}

} // namespace de_para_v2_test

namespace de_para_v2_test {

// Rodosul's freight of the NF-e with its toll: each component given its material by the clerk,
// the freight's cost distributed; each item's ICMS is its own, and each component teaches the
// freight parameter the next CT-e is matched from.
TEST_F(GravacaoV2, ACTe200BecomesAnInvoiceWithEachComponentsOwnBaseAndTeachesItsParameters)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    run("COMMIT");
    const QString xml = fixture("rodosul_cte200_2301.xml");
    carrega(xml, QStringLiteral("CTE"));
    confirma(QStringLiteral("3"));
    TDataSet* t = v2->RxMemoryData;
    auto digita = [this, t](int linha, const char* campo, const char* valor) {
        RunHandler(v2, [=] {
            t->First();
            t->MoveBy(linha);
            t->Edit();
            t->FieldByName(QString::fromLatin1(campo))->SetAsString(QString::fromUtf8(valor));
            t->Post();
        });
    };
    digita(0, "ProdutoPara", "5303");
    digita(1, "ProdutoPara", "5302");
    for (int i : {0, 1}) {
        digita(i, "IcmsPara", "000");
        digita(i, "IpiPara", "03");
        digita(i, "CofinsPara", "50");
    }
    // Each row carries the whole CT-e's ICMS base and value, as the document gives them.
    EXPECT_EQ(grade({"ProdutoDescricao", "ProdutoValor", "AplicacaoDireta", "CfopPara", "BaseCalculoIcms", "ValorIcms"}),
              QStringList({"FRETE PESO|1450.4|1|2.353|1675.4|201.05", QString::fromUtf8("PEDÁGIO|225|0|2.353|1675.4|201.05")}));
    t->First();
    v2->RxMemoryDataAfterScroll(t);
    TDataSet* d = v2->RxMDistribuicaoCusto;
    RunHandler(v2, [&] {
        v2->BIncluirDistribuicaoClick(v2->BIncluirDistribuicao);
        d->Edit();
        d->FieldByName("CodigoContaContabil")->SetAsString(QStringLiteral("3102"));
        d->FieldByName("CodigoObjetoCusto")->SetAsString(QStringLiteral("510"));
        d->FieldByName("Valor")->SetAsFloat(1450.40);
        d->Post();
    });
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    importa();
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlNota).arg(kChaveCTe)),
              QStringList{QStringLiteral("2301|1|CTe|12|-|11/03/2015|%1|1675,4|0|1675,4|0|0|0|0|0|0|C|0|M|PR|||1|1|3|N|A|4115200|5221403")
                              .arg(QDate(1899, 12, 30).addDays(qint64(test::kHoje)).toString(QStringLiteral("dd/MM/yyyy")))});
    // ICMS base and value each the item's own: 12 % of 225.00 and of 1450.40, not of 1675.40 twice.
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlItens).arg(kChaveCTe)),
              (QStringList{"5302|1|1|UN|225|225|2.353|000|225|12|27|1|03|0|0|0|0|0|50|0|0|0|0|1|1|0|0",
                           "5303|1|1|UN|1450,4|1450,4|2.353|000|1450,4|12|174,05|1|03|0|0|0|0|0|50|0|0|0|0|1|1|0|0"}));
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlTitulos).arg(kChaveCTe)), QStringList{QStringLiteral("2301-1|12|11/03/2015|1675,4|M|.|1")});
    EXPECT_EQ(linhasSql("SELECT C.CODIGO_MATERIAL, C.CODIGO_ALMOXARIFADO, C.CODIGO_OBJETO_CUSTO, C.CODIGO_EMPENHO, C.VALOR"
                        " FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA C, KORVEL_MAT.NOTA_ENTRADA N WHERE C.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
                        " AND N.CHAVE_ACESSO_NFE = '" + kChaveCTe + "'"),
              QStringList{QStringLiteral("5303|1|510|3102|1450,4")});
    // The NF-e it carries is not in the company's documents.
    EXPECT_EQ(linhasSql("SELECT D.TIPO, NVL(D.MODELO, '-'), NVL(D.CHAVE_ACESSO, '-') FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D,"
                        " KORVEL_MAT.NOTA_ENTRADA N WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '"
                        + kChaveCTe + "'"),
              QStringList{QStringLiteral("I|-|-")});
    // One freight parameter per component, from the item written for it.
    EXPECT_EQ(linhasSql("SELECT MATERIAL_DESCRICAO_DE, CODIGO_MATERIAL, CST_ICMS, ALIQUOTA_ICMS, CST_IPI, CST_PIS_COFINS"
                        " FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3 ORDER BY MATERIAL_DESCRICAO_DE"),
              QStringList({"FRETE|5303|000|12|03|50", "FRETE PESO|5303|000|12|03|50", QString::fromUtf8("PEDÁGIO|5302|000|12|03|50")}));
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT ARQUIVO_XML FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(kChaveCTe)),
              QStringList{xml});

    // The carrier's next CT-e: both components matched from what this one taught.
    delete v2;
    v2 = nullptr;
    QString outro = xml;
    outro.replace(kChaveCTe, QStringLiteral("41150323947615000125570010000023021000023025"))
        .replace(QStringLiteral("<nCT>2301</nCT>"), QStringLiteral("<nCT>2302</nCT>"));
    carrega(outro, QStringLiteral("CTE"));
    confirma(QStringLiteral("3"));
    EXPECT_EQ(grade({"ProdutoDescricao", "ProdutoPara", "IcmsPara", "IpiPara", "CofinsPara"}),
              QStringList({"FRETE PESO|5303|000|03|50", QString::fromUtf8("PEDÁGIO|5302|000|03|50")}));
}

// The XML dialog's folder batch of CT-e files: the file leaves the batch's folder only with an
// invoice committed.
class LoteV2 : public GravacaoV2 {
protected:
    void SetUp() override
    {
        GravacaoV2::SetUp();
        ASSERT_TRUE(pastas.isValid());
        QDir(pastas.path()).mkpath(QStringLiteral("entrada"));
        QDir(pastas.path()).mkpath(QStringLiteral("processados"));
        dialogo = CreateForm<xml_import::TF_Dados_XML_Novo>(nullptr);
        dialogo->RGPTIPO->SetItemIndex(1);
        dialogo->RGTipoImportacao->SetItemIndex(1);
        dialogo->CaminhoChaveAcesso = pastas.filePath(QStringLiteral("entrada"));
        dialogo->CaminhoChaveAcessoBackup = pastas.filePath(QStringLiteral("processados"));
        dialogo->NomeArquivoImportado = QStringLiteral("rodosul_2301.xml");
        xml = fixture("rodosul_cte200_2301.xml");
        QFile f(origem());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
    }
    void TearDown() override
    {
        if (dialogo)
            dialogo->Free();
        dialogo = nullptr;
        GravacaoV2::TearDown();
    }
    QString origem() const { return pastas.filePath(QStringLiteral("entrada/rodosul_2301.xml")); }
    QString destino() const { return pastas.filePath(QStringLiteral("processados/rodosul_2301.xml")); }

    QTemporaryDir pastas;
    xml_import::TF_Dados_XML_Novo* dialogo = nullptr;
    QString xml;
};

TEST_F(LoteV2, AFailureHalfwayLeavesNothingAndTheFileStaysUntilTheInvoiceIsCommitted)
{
    const QStringList antes = rastros();
    // The titles come after the header, the items and the learning: their key cannot be drawn.
    run("DROP SEQUENCE KORVEL_FIN.SQ_TITULO_PAGAR");
    preparaCTe(xml);
    importa(false);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.first().startsWith(QStringLiteral("Importação não realizada!\r\r"))) << erros.first().toStdString();
    EXPECT_TRUE(erros.first().contains(QStringLiteral("Sequence KORVEL_FIN.SQ_TITULO_PAGAR não existe!"))) << erros.first().toStdString();
    EXPECT_EQ(rastros(), antes) << "nothing of the save is left, nothing it learnt either";
    EXPECT_TRUE(QFile::exists(origem())) << "the file stays in the batch's folder";
    EXPECT_FALSE(QFile::exists(destino()));
    EXPECT_EQ(notas(kChaveCTe), 0);

    // Mended, the same form saves: the invoice committed, then the file moved.
    run("CREATE SEQUENCE KORVEL_FIN.SQ_TITULO_PAGAR START WITH 90000");
    erros.clear();
    importa();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(notas(kChaveCTe), 1);
    EXPECT_FALSE(QFile::exists(origem()));
    EXPECT_TRUE(QFile::exists(destino()));
}

TEST_F(LoteV2, AnErrorAfterTheCommitSaysTheInvoiceIsSavedNotThatTheImportFailed)
{
    // The batch's backup folder is gone: the move after the commit fails.
    QDir(dialogo->CaminhoChaveAcessoBackup).removeRecursively();
    preparaCTe(xml);
    importa(false);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_FALSE(erros.first().contains(QStringLiteral("Importação não realizada!"))) << erros.first().toStdString();
    EXPECT_TRUE(erros.first().startsWith(QStringLiteral("Documento 2301 - A nota foi gravada"))) << erros.first().toStdString();
    EXPECT_TRUE(erros.first().contains(QStringLiteral("Não importe o documento novamente"))) << erros.first().toStdString();
    EXPECT_EQ(notas(kChaveCTe), 1) << "the invoice is saved";
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"
                                       " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'")
                            .arg(kChaveCTe)),
              QStringList{QStringLiteral("2")});
    EXPECT_TRUE(QFile::exists(origem()));
}

// Work the caller has on the connection and has not committed: a failed save does not lose it,
// a successful one does not commit it.
TEST_F(GravacaoV2, ASaveInsideACallersWorkNeitherLosesNorCommitsIt)
{
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    auto pendente = [] {
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(QStringLiteral("INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, CARACTER) VALUES (4242, 'pendente')"));
        q->ExecSQL();
    };
    const QString sqlPendente = QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 4242");
    // The first title is given to a supplier whose entity is inactive: the titles, written after
    // the header, the items and the learning, refuse it.
    run("UPDATE KORVEL_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 4");
    carrega(fixture("minuano_nfe310_8401.xml"), QStringLiteral("NFE"));
    confirma(QStringLiteral("2"));
    preencheBandejas();
    auto fornecedorDoTitulo = [this](int fornecedor) {
        RunHandler(v2, [this, fornecedor] {
            TDataSet* t = v2->RxMTitulos;
            for (t->First(); !t->Eof(); t->Next()) {
                t->Edit();
                t->FieldByName("Fornecedor")->SetAsFloat(fornecedor == 13 && t->RecNo() > 1 ? 11 : fornecedor);
                t->Post();
            }
        });
    };
    fornecedorDoTitulo(13);
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The caller's own work, not committed.
    db->StartTransaction();
    pendente();
    importa(false, [](UiScript& s) { s.ExpectMessage(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema."), mrOk); });
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.first().startsWith(QStringLiteral("Importação não realizada!")));
    EXPECT_TRUE(db->InTransaction()) << "the caller's transaction is still open";
    EXPECT_EQ(linhasSql(sqlPendente), QStringList{QStringLiteral("1")}) << "the caller's work is not lost";
    EXPECT_EQ(notas(kChaveNFe), 0);

    fornecedorDoTitulo(11);
    erros.clear();
    importa();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(notas(kChaveNFe), 1);
    EXPECT_TRUE(db->InTransaction()) << "the save did not commit the caller's work";
    db->Rollback();
    EXPECT_EQ(linhasSql(sqlPendente), QStringList{QStringLiteral("0")});
    EXPECT_EQ(notas(kChaveNFe), 0) << "the invoice belongs to the caller's work";
}

// The save's checks, each on the same document: the clerk's message, no invoice, nothing learnt;
// those inside the transaction also end with the import's error, those before it silently.
TEST_F(GravacaoV2, EachCheckRefusesWithItsMessageAndLeavesNothing)
{
    carrega(fixture("minuano_nfe310_8401.xml"), QStringLiteral("NFE"));
    confirma(QStringLiteral("2"));
    preencheBandejas();
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const QStringList antes = rastros();
    TDataSet* t = v2->RxMemoryData;
    auto linha = [t](const char* produto) {
        for (t->First(); !t->Eof(); t->Next())
            if (t->FieldByName("ProdutoDe")->AsString() == QLatin1String(produto))
                return;
        ADD_FAILURE() << produto;
    };
    auto grava = [t](const char* campo, const QString& valor) {
        t->Edit();
        t->FieldByName(QString::fromLatin1(campo))->SetAsString(valor);
        t->Post();
    };
    auto titulo = [this](double valor) {
        TRxMemoryData* ti = v2->RxMTitulos;
        ti->SetIndexFieldNames(QString());
        ti->First();
        ti->Edit();
        ti->FieldByName("Valor")->SetAsFloat(valor);
        ti->Post();
    };
    struct Caso {
        const char* what;
        std::function<void()> muda, desfaz;
        const char* mensagem;
        bool naTransacao;
    };
    const std::vector<Caso> casos = {
        {"an entry date after today", [&] { v2->edt_Data->SetEditValue(Variant::FromDate(test::kHoje + 1)); },
         [&] { v2->edt_Data->SetEditValue(Variant::FromDate(test::kHoje)); },
         " - Operação não realizada! Data Entrada não pode ser superior a data atual.", false},
        {"no category", [&] { v2->edt_CategoriaEntrada->SetText(QString()); }, [&] { v2->edt_CategoriaEntrada->SetText(QStringLiteral("2")); },
         " - Operação não realizada! Categoria de Entrada deve ser informada.", false},
        {"an item without its IPI code", [&] { linha("PLT-0450"); t->Edit(); t->FieldByName("IpiPara")->Clear(); t->Post(); },
         [&] { linha("PLT-0450"); grava("IpiPara", QStringLiteral("00")); }, " - Existe campo Para do IPI que deve ser informado.", true},
        {"a material whose rows are all marked", [&] { linha("BND-1120"); grava("AgruparMaterial", QStringLiteral("1")); },
         [&] { linha("BND-1120"); grava("AgruparMaterial", QString()); }, " só tem itens marcados em \"Agrupar Qtde\"", true},
        {"a grid short of one of the document's items", [&] { linha("BND-1120"); t->Delete(); },
         [&] {
             // The row back as the matching gave it, and its material as the clerk typed it.
             v2->old_Categoria = 0;
             v2->RxMemoryData->EmptyTable();
             confirma(QStringLiteral("2"));
             preencheBandejas();
         },
         " - A grade tem 2 de 3 itens do documento.", true},
        {"titles that do not add up to the invoice", [&] { titulo(1987.70); }, [&] { titulo(1988.75); },
         " - Valor dos Títulos não confere com os itens da nota.", true},
        {"a return category for an entity that is no client",
         [&] {
             run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET DEVOLUCAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
             v2->q_CategoriaEntrada->Close();
             v2->q_CategoriaEntrada->Open();
         },
         [&] {
             run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET DEVOLUCAO = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
             v2->q_CategoriaEntrada->Close();
             v2->q_CategoriaEntrada->Open();
         },
         " - Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente.", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        RunHandler(v2, c.muda);
        erros.clear();
        importa(false, [&](UiScript& s) { s.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk); });
        if (c.naTransacao) {
            ASSERT_EQ(erros.size(), 1);
            EXPECT_TRUE(erros.first().startsWith(QStringLiteral("Importação não realizada!"))) << erros.first().toStdString();
        } else {
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        }
        EXPECT_EQ(rastros(), antes);
        erros.clear();
        RunHandler(v2, c.desfaz);
        ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    }
    // Titles off by less than half a unit pass, rounded to whole units; with every check met the
    // same form saves.
    RunHandler(v2, [&] { titulo(1989.20); });
    erros.clear();
    importa();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(notas(kChaveNFe), 1);
}

} // namespace de_para_v2_test

namespace de_para_v2_test {

class MultiCteV2 : public GravacaoV2 {
protected:
    void SetUp() override
    {
        GravacaoV2::SetUp();
        run("UPDATE KORVEL_VEN.PARAMETROS SET ATIVAR_INTEGRACAO_MULTI_CTE = 1, MULTICTE_CATEGORIA = 3, MULTICTE_COMP_CATEGORIA = 3,"
            " MULTICTE_CONTA_CONTABIL = 900, MULTICTE_OBJETO_CUSTO = 0 WHERE CODIGO_EMPRESA = 1");
        run("INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA, POSSUI_CENTRO_CUSTO)"
            " VALUES (900, '31104', 'Fretes sobre compras', 1, 0)");
        run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = DATE '2015-01-01'");
    }
    void documento(int id, const QString& chave, const QString& xml)
    {
        session->execute("INSERT INTO KORVEL_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, PROTOCOLO_INTEGRACAO, CTE_NUMERO, CTE_SERIE,"
                         " CTE_CHAVE_ACESSO, CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_XML, CTE_FINALIZADO)"
                         " VALUES (:ID, :P, :N, '1', :C, TRUNC(SYSDATE), 'A', :X, 0)",
                         {{"ID", id}, {"P", QStringLiteral("PRT-%1").arg(id)}, {"N", 4400 + id}, {"C", chave}, {"X", xml}});
        session->commit();
    }
};

// The carrier integration's three CT-e 4.00, one of them charging a component no parameter
// names: two invoices, each with its freight charged to the import's account, and the third
// document's reason in its error column with nothing of it written.
TEST_F(MultiCteV2, ThreeDocumentsOneFaultyGiveTwoInvoicesAndTheFaultysReason)
{
    const QString k1 = QStringLiteral("41150323947615000125570010000044011000044011");
    const QString k2 = QStringLiteral("41150323947615000125570010000044021000044027");
    const QString k3 = QStringLiteral("41150323947615000125570010000044031000044032");
    QString faltoso = fixture("rodosul_cte400_4401.xml");
    faltoso.replace(k1, k3).replace(QStringLiteral("<nCT>4401</nCT>"), QStringLiteral("<nCT>4403</nCT>"))
        .replace(QStringLiteral("<xNome>FRETE</xNome>"), QStringLiteral("<xNome>SEGURO</xNome>"));
    documento(1, k1, fixture("rodosul_cte400_4401.xml"));
    documento(2, k3, faltoso);
    documento(3, k2, fixture("rodosul_cte400_4402.xml"));
    lista->Free();
    lista = abreLista();
    invoices::F_Nota_Entrada_Novo = lista;
    lista->pgPrincipal->setCurrentWidget(lista->tsMultiCTe);
    const QStringList antes = rastros();
    int detalhes = 0;
    for (const QString& chave : {k1, k3, k2}) {
        SCOPED_TRACE(chave.toStdString());
        ASSERT_TRUE(lista->Q_MultiCTE->Locate("CTE_CHAVE_ACESSO", Variant(chave)));
        UiScript s;
        if (chave == k3) {
            s.ExpectMessage(QStringLiteral(" - Existe campo Para do produto que deve ser informado."), mrOk);
        } else {
            s.ExpectMessage(QStringLiteral(" - Dados Importados com sucesso."), mrOk);
            s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) {
                ++detalhes;
                // The clerk leaves the new invoice as it is.
                auto* d = qobject_cast<invoices::TF_Nota_Entrada_Detalhe_Novo*>(f);
                ASSERT_NE(d, nullptr);
                d->Cancela();
                f->SetModalResult(mrCancel);
            });
        }
        clica(lista->btnImportarMultiCTE);
        EXPECT_EQ(s.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(detalhes, 2);
    EXPECT_EQ(linhasSql("SELECT CTE_CHAVE_ACESSO, NVL(CTE_LOG_ERROS, '-') FROM KORVEL_VEN.ITEM_MULTICTE ORDER BY ID_ITEM_MULTICTE"),
              QStringList({k1 + "|-", k3 + "|Importação não realizada!\r\r - Existe campo Para do produto que deve ser informado.", k2 + "|-"}));
    EXPECT_EQ(notas(k1), 1);
    EXPECT_EQ(notas(k2), 1);
    EXPECT_EQ(notas(k3), 0);
    // Each freight's cost on the import's account, its whole value.
    EXPECT_EQ(linhasSql("SELECT N.NOTA_ENTRADA, C.CODIGO_MATERIAL, C.CODIGO_EMPENHO, C.VALOR FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA C,"
                        " KORVEL_MAT.NOTA_ENTRADA N WHERE C.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA ORDER BY 1"),
              QStringList({"4401|5303|31104|850", "4402|5303|31104|850"}));
    // Beyond the two invoices' own rows, nothing: the faulty document left no trace.
    EXPECT_EQ(linhasSql("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA").value(0).toInt(),
              antes.first().section(QLatin1Char('='), 1).toInt() + 2);
}

} // namespace de_para_v2_test
