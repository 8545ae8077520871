// The delivery receipt of the demo's authorised NF-e with 27 items: three pages (13, 13, 1),
// the totals, titles and receipt sentence on the last, looked at as a picture; the stub list
// printed through lp on the chosen printer; the receipt button's refusal of a typed invoice.
#include "impressao_fixture.h"

#include "platform/report/report.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_comprovantes_test {

class Comprovantes : public test::ImpressaoFixture {
protected:
    void SetUp() override
    {
        test::ImpressaoFixture::SetUp();
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO,"
                           " CODIGO_CLIENTE, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) VALUES (9801, 1, 2001, '1', 98011, 500, 1, 9900)"));
        for (int i = 1; i <= 27; ++i)
            run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA,"
                               " QUANTIDADE, QUANTIDADE_VOLUMES, VALOR_UNITARIO) VALUES (%1, 1, '%2', 'Corte bovino %2', 'KG', 10.5, 1, 20)")
                    .arg(7000 + i)
                    .arg(2200 + i));
        run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, DATA_VENCIMENTO, VALOR_TITULO)"
                           " VALUES (98111, '2001/1', TO_DATE('2026-02-14', 'YYYY-MM-DD'), 5670)"));
        run(QStringLiteral("INSERT INTO KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (98111, 98011)"));
        preparaManager();
        form->PageControl1->SetActivePage(form->TabSheetNFe);
    }
    QString previewPDF(const std::function<void()>& acao, const QString& nome)
    {
        const QString pdf = QDir(raiz.path()).filePath(nome);
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
            form->ppComprovante->ExportToPDF(pdf);
            f->SetModalResult(mrOk);
        });
        acao();
        EXPECT_EQ(script.Pending(), 0);
        return pdf;
    }
    // Each page's text with its runs of blanks made one, as the layout spaces them.
    static QStringList paginasTexto(const QString& pdf)
    {
        QStringList p = textoPDF(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        for (QString& t : p)
            t = t.simplified();
        return p;
    }
};

TEST_F(Comprovantes, TwentySevenItemsMakeThreePagesWithTheTotalsOnTheLast)
{
    form->selecionarNFe();
    const QString pdf = previewPDF([&] { form->imprimeComprovante(13, true); }, QStringLiteral("comprovante.pdf"));
    ASSERT_EQ(paginas(pdf), 3);
    const QStringList p = paginasTexto(pdf);
    ASSERT_EQ(p.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(p[i].contains(QStringLiteral("Página %1 de 3").arg(i + 1))) << p[i].toStdString();
        EXPECT_TRUE(p[i].contains(QStringLiteral("COMPROVANTE DE ENTREGA")));
        EXPECT_TRUE(p[i].contains(QStringLiteral("Supermercados Planalto Ltda")));
        EXPECT_TRUE(p[i].contains(QStringLiteral("Nota Fiscal 2001 Série 1")));
        EXPECT_EQ(p[i].contains(QStringLiteral("Continua na próxima página...")), i < 2) << i;
        EXPECT_EQ(p[i].contains(QStringLiteral("Recebemos de")), i == 2) << i;
    }
    EXPECT_TRUE(p[0].contains(QStringLiteral("Corte bovino 2201")) && p[0].contains(QStringLiteral("Corte bovino 2213")));
    EXPECT_FALSE(p[0].contains(QStringLiteral("Corte bovino 2214")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("Corte bovino 2214")) && p[1].contains(QStringLiteral("Corte bovino 2226")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("Corte bovino 2227")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("Itens: 27 Peso: 283,500 kg Volumes: 27 Total: R$ 5.670,00"))) << p[2].toStdString();
    EXPECT_TRUE(p[2].contains(QStringLiteral("Recebemos de Supermercados Planalto Ltda (55219837000118) a importância de R$ 5.670,00")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("2001/1 Vencimento 14/02/2026 R$ 5.670,00")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("210,00"))) << "10,5 kg at 20,00";
    // The orders of the printed receipts are kept for the traceability lines.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 13 AND NUMERO = 98011")).toInt(), 3);
    const QString imagem = test::binaryDir() + QStringLiteral("/screenshots/edoc_comprovante_entrega");
    test::executa(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QStringLiteral("3"),
                   QStringLiteral("-singlefile"), pdf, imagem});
    EXPECT_TRUE(QFileInfo::exists(imagem + QStringLiteral(".png")));
}

TEST_F(Comprovantes, TheStubListReplacesTheOrdersWithTheInvoicesAndPrintsOnTheChosenPrinter)
{
    escolheImpressora(QStringLiteral("Fiscal 01;Expedição Laser"), QStringLiteral("Expedição Laser"));
    form->selecionarNFe();
    U_Rotinas_BD::InsereClausulaIn(13, Variant(98011.0));
    form->imprimeRelacaoCanhotos(false);
    ASSERT_EQ(chamadas().size(), 1);
    EXPECT_TRUE(chamadas().first().startsWith(QStringLiteral("lp|-d|Expedição Laser|")));
    const QString t = textoPDF(copia(0));
    EXPECT_TRUE(t.contains(QStringLiteral("RELAÇÃO DE CANHOTOS")) && t.contains(QStringLiteral("2001")) && t.contains(QStringLiteral("4.312,80"))
                && t.contains(QStringLiteral("Supermercados Planalto Ltda")))
        << t.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 13")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 13")).toInt(), 1);
}

TEST_F(Comprovantes, TheButtonRefusesAnInvoiceInTypingUnlessItsCategoryAllowsIt)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 1"));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Documentos 2001 não se encontram Autorizados ou Cancelados!"), mrOk);
        clica(form->btnComprovante);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty());
    }
    // Emitted in contingency it passes the check: no warning, the orders' key list is cleared
    // for the receipts and the choice of receipts opens.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 5 WHERE ID_NOTA_FISCAL = 1"));
    U_Rotinas_BD::InsereClausulaIn(13, Variant(98011.0));
    UiScript script;
    script.ExpectModal(QStringLiteral("F_eDoc_Impressao_Comprovantes"), [](TForm* f) { f->SetModalResult(mrCancel); });
    clica(form->btnComprovante);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 13")).toInt(), 0);
}

} // namespace edoc_comprovantes_test
