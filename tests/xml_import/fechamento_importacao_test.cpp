// The close that ends every import from the invoice list's import tab: documents imported one
// after another in one session each end closed, an NF-e with IPI on its items and a CT-e with its
// freight item close as their documents say, the key warning of the close is shown once, and an
// import whose close finds divergences tells the clerk so instead of reporting success.
#include "gravacao_fixture.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "xml_import/textos_gravacao.h"

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;
namespace tg = korvel::xml_import::txt_gravacao;

namespace fechamento_importacao_test {

class FechamentoImportacao : public test::GravacaoFixture {
protected:
    void SetUp() override
    {
        test::GravacaoFixture::SetUp();
        // The vacuum bags are not tracked by batch here, so nothing but the documents decides.
        run("UPDATE KORVEL_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 0 WHERE CODIGO_MATERIAL = 1002");
    }
    QString situacao(const QString& chave)
    {
        return valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(chave));
    }
    // Imports the collected document from the tab as the clerk does: `preencheForm` completes the
    // mapping form, the close's dialogs come in `durante`, the message at the end is `mensagem`
    // and the detail form it opens is left at once. The dialogs shown are returned.
    QList<DialogRequest> importaDaLista(const QString& chave, const std::function<void(test::MapeamentoForm*)>& preencheForm,
                                        const QString& mensagem, const std::function<void(UiScript&)>& durante = {},
                                        const std::function<void(UiScript&)>& aoSair = {})
    {
        auto* f = lista ? lista : abreLista();
        f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
        f->edtEmissaoInicial->SetDate(test::kHoje - 5);
        clica(f->btnLocaliza);
        EXPECT_TRUE(f->Q_ImportaXML->Locate("CHAVE", Variant(chave))) << chave.toStdString();
        f->Q_ImportaXML->Edit();
        f->Q_ImportaXML->FieldByName("CHECK_XML")->SetAsInteger(1);
        f->Q_ImportaXML->Post();
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](TForm* t) {
            auto* m = qobject_cast<test::MapeamentoForm*>(t);
            ASSERT_NE(m, nullptr);
            preencheForm(m);
            importa(m);
        });
        if (durante)
            durante(script);
        script.ExpectMessage(mensagem, mrOk);
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [](TForm* d) { d->SetModalResult(mrCancel); });
        if (aoSair)
            aoSair(script);
        clica(f->b_importa_nota);
        EXPECT_EQ(script.Pending(), 0) << f->redtResultado->Text().toStdString() << erros.join('\n').toStdString();
        return script.Shown();
    }
    QList<DialogRequest> importaNFe(const doc::NFe& nfe, const QString& mensagem = tg::Sucesso,
                                    const std::function<void(UiScript&)>& durante = {})
    {
        coleta(nfe);
        return importaDaLista(nfe.chave(), [this](test::MapeamentoForm* m) { preenche(m); }, mensagem, durante);
    }
};

TEST_F(FechamentoImportacao, DocumentsImportedOneAfterAnotherFromTheSameListEachEndClosed)
{
    // The detail form is the list's one: after each import it shows a closed invoice, whose
    // button then reopens; the next import's close must still close its own new invoice.
    QStringList chaves;
    for (int numero : {9301, 9302, 9303, 9304}) {
        doc::NFe nfe;
        nfe.numero = numero;
        importaNFe(nfe);
        chaves << nfe.chave();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    QStringList situacoes;
    for (const QString& c : chaves)
        situacoes << situacao(c);
    EXPECT_EQ(situacoes, (QStringList{"F", "F", "F", "F"}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA"), 0);
}

TEST_F(FechamentoImportacao, AnImportWhoseCloseFindsDivergencesSaysTheInvoiceWasNotClosed)
{
    // The document's net weight above its gross weight is a warning of the close.
    doc::NFe nfe;
    nfe.numero = 9311;
    nfe.volumes = {{"2", "FARDO", "95.000", "90.250"}};
    const QList<DialogRequest> mostradas = importaNFe(nfe, tg::NaoFechadaSituacao);
    EXPECT_EQ(situacao(nfe.chave()), QStringLiteral("V"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    bool avisou = false;
    for (const DialogRequest& r : mostradas) {
        EXPECT_FALSE(r.text.contains(tg::Sucesso)) << "a warning is not a success: " << r.text.toStdString();
        if (r.text == QStringLiteral("Documento 9311") + tg::NaoFechadaSituacao + QStringLiteral("com ADVERTÊNCIAS") + tg::NaoFechadaConferencia)
            avisou = true;
    }
    EXPECT_TRUE(avisou);
}

// An item the close's refresh refuses (a substitution tax code without its ST base) leaves the
// invoice in warnings, and the import says which item and why, instead of sending the clerk to a
// conference tab that has no row about it; no error box comes before the import's verdict, and
// the detail form opens where the item is.
TEST_F(FechamentoImportacao, AnItemTheCloseRefusesIsNamedWhereTheImportSaysSo)
{
    run("UPDATE KORVEL_FIS.SITUACAO_TRIBUTARIA SET SUBSTITUICAO_TRIBUTARIA = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '090'");
    run("INSERT INTO KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA (SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA) VALUES (2, '090', '090')");
    doc::NFe nfe;
    nfe.numero = 9312;
    nfe.impostos = {QString(), QString(),
                    QStringLiteral("<ICMS><ICMS90><orig>0</orig><CST>90</CST><modBC>3</modBC><vBC>340.00</vBC><pICMS>12.00</pICMS>"
                                   "<vICMS>40.80</vICMS></ICMS90></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"
                                   "<PIS><PISAliq><CST>01</CST><vBC>340.00</vBC><pPIS>1.65</pPIS><vPIS>0.00</vPIS></PISAliq></PIS>"
                                   "<COFINS><COFINSAliq><CST>01</CST><vBC>340.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>0.00</vCOFINS>"
                                   "</COFINSAliq></COFINS>")};
    const QList<DialogRequest> mostradas = importaNFe(nfe, tg::NaoFechadaSituacao);
    EXPECT_EQ(situacao(nfe.chave()), QStringLiteral("V"));
    ASSERT_FALSE(mostradas.isEmpty());
    QStringList textos;
    for (const DialogRequest& r : mostradas)
        if (r.kind == DialogRequest::Message)
            textos << r.text;
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_EQ(textos.first(), QStringLiteral("Documento 9312") + tg::NaoFechadaSituacao
                                  + QStringLiteral("com ADVERTÊNCIAS: Informe Base Calculo ICMS ST (item 1, material 1002)"))
        << textos.join('\n').toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA D, KORVEL_MAT.NOTA_ENTRADA N"
                                   " WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'")
                        .arg(nfe.chave())),
              0);
}

struct CasoIpi {
    const char* what;
    QStringList impostos;
    const char* vIPI;
    const char* vNF;
    std::vector<doc::DupNFe> duplicatas;
};

class FechamentoComIpi : public FechamentoImportacao, public ::testing::WithParamInterface<CasoIpi> {
protected:
    void SetUp() override
    {
        FechamentoImportacao::SetUp();
        // The supplier's taxed IPI (50) is the company's credited entry code 00 of the demo.
        run("INSERT INTO KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_IPI_DE,"
            " CODIGO_SITUACAO_IPI_PARA) VALUES (2, '050', '00')");
    }
};

// The close compares the products of the header with the goods of the items, the IPI of each item
// added to neither side.
TEST_P(FechamentoComIpi, AnNFeWithIpiOnItsItemsCloses)
{
    const CasoIpi& c = GetParam();
    doc::NFe nfe;
    nfe.numero = 9321;
    nfe.vIPI = QString::fromLatin1(c.vIPI);
    nfe.vNF = QString::fromLatin1(c.vNF);
    nfe.duplicatas = c.duplicatas;
    const QString xml = test::comImpostos(nfe.xml(), c.impostos);
    coleta(nfe.chave(), QStringLiteral("NFE"), xml, nfe.numero, nfe.cnpjEmitente);
    importaDaLista(nfe.chave(), [this](test::MapeamentoForm* m) { preenche(m); }, tg::Sucesso);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(situacao(nfe.chave()), QStringLiteral("F"));
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT TOTAL_PRODUTOS, VALOR_IPI, VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'")
                            .arg(nfe.chave())),
              QStringList{QStringLiteral("3860|%1|%2").arg(QString::fromLatin1(c.vIPI).replace(".00", "").replace('.', ','),
                                                          QString::fromLatin1(c.vNF).replace(".00", "").replace('.', ','))});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA"), 0);
}

const char* const kIcms = "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%1</vBC><pICMS>12.00</pICMS><vICMS>%2</vICMS></ICMS00></ICMS>";
const char* const kPisCofins = "<PIS><PISAliq><CST>01</CST><vBC>%1</vBC><pPIS>1.65</pPIS><vPIS>%2</vPIS></PISAliq></PIS>"
                               "<COFINS><COFINSAliq><CST>01</CST><vBC>%1</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>%3</vCOFINS></COFINSAliq></COFINS>";

QString imposto(const char* valor, const QString& ipi)
{
    using doc::valorAliquota;
    const QString v = QString::fromLatin1(valor);
    return QString::fromLatin1(kIcms).arg(v, valorAliquota(v, 12)) + ipi
           + QString::fromLatin1(kPisCofins).arg(v, valorAliquota(v, 1.65), valorAliquota(v, 7.6));
}
QString ipiTributado(const char* base, const char* valor)
{
    return QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>%1</vBC><pIPI>10.00</pIPI><vIPI>%2</vIPI></IPITrib></IPI>")
        .arg(QString::fromLatin1(base), QString::fromLatin1(valor));
}
const QString kIpiNaoTributado = QStringLiteral("<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>");

INSTANTIATE_TEST_SUITE_P(
    Ipi, FechamentoComIpi,
    ::testing::Values(
        CasoIpi{"every item taxed",
                {imposto("2500.00", ipiTributado("2500.00", "250.00")), imposto("1020.00", ipiTributado("1020.00", "102.00")),
                 imposto("340.00", ipiTributado("340.00", "34.00"))},
                "386.00", "4246.00", {{"001", "2026-02-12", "2000.00"}, {"002", "2026-03-14", "2246.00"}}},
        CasoIpi{"one item taxed, the others not",
                {imposto("2500.00", ipiTributado("2500.00", "250.00")), imposto("1020.00", kIpiNaoTributado),
                 imposto("340.00", kIpiNaoTributado)},
                "250.00", "4110.00", {{"001", "2026-02-12", "4110.00"}}}),
    [](const ::testing::TestParamInfo<CasoIpi>& i) { return std::string(i.param.what == std::string("every item taxed") ? "Todos" : "Um"); });

TEST_F(FechamentoImportacao, TheKeyWarningOfTheCloseIsShownOnce)
{
    // The supplier's state answers to another code than the one in the key: the close saves the
    // invoice once per item and more, and the clerk is told once.
    run("UPDATE KORVEL_MAT.ESTADO SET CODIGO_ORGAO_SEFAZ = 42 WHERE UF = 'RS'");
    doc::NFe nfe;
    nfe.numero = 9331;
    const QString aviso = QStringLiteral("Estado inválido");
    const QList<DialogRequest> mostradas = importaNFe(nfe, tg::Sucesso, [&](UiScript& s) { s.ExpectMessage(aviso, mrOk); });
    int vezes = 0;
    for (const DialogRequest& r : mostradas)
        if (r.text.contains(aviso))
            ++vezes;
    EXPECT_EQ(vezes, 1);
    EXPECT_EQ(situacao(nfe.chave()), QStringLiteral("F"));
}

// --- a CT-e ------------------------------------------------------------------------------------

TEST_F(FechamentoImportacao, ACteWithItsFreightItemClosesWithItsTotal)
{
    // The freight category follows the automatic entry-tax rules; its CT-e parameter is learnt
    // from this first CT-e, whose freight row the clerk completes.
    run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = TO_DATE('01/07/2024', 'DD/MM/YYYY')");
    run("DELETE FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE");
    // The route's cities by their IBGE codes, as the city register holds them.
    run("UPDATE KORVEL_FIN.CIDADE SET ID_CIDADE = CODIGO_CIDADE, CODIGO_MUNICIPIO_IBGE = TO_CHAR(CODIGO_CIDADE)"
        " WHERE CODIGO_CIDADE IN (4115200, 5221403)");
    doc::CTe cte;
    cte.vTPrest = cte.vOrig = QStringLiteral("4840.42");
    cte.componentes = {QStringLiteral("FRETE PESO|4200.00"), QStringLiteral("PEDAGIO|640.42")};
    coleta(cte);
    importaDaLista(
        cte.chave(),
        [this](test::MapeamentoForm* m) {
            m->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
            m->edt_CategoriaEntrada->SetText(QStringLiteral("3"));
            RunHandler(m, [m] { m->edt_CategoriaEntradaExit(m->edt_CategoriaEntrada); });
            EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
            erros.clear();
            TDataSet* t = m->RxMemoryData;
            t->First();
            t->Edit();
            t->FieldByName(QStringLiteral("ProdutoPara"))->SetAsString(QStringLiteral("5303"));
            if (t->State() == dsEdit)
                t->Post();
            t->Edit();
            if (t->FieldByName(QStringLiteral("UnidadeMedida"))->AsString().isEmpty())
                t->FieldByName(QStringLiteral("UnidadeMedida"))->SetAsString(QStringLiteral("UN"));
            t->FieldByName(QStringLiteral("CodigoAlmoxarifado"))->SetAsInteger(1);
            if (t->State() == dsEdit)
                t->Post();
            // The billing group's duplicate repeats the invoice's title: the clerk keeps one.
            TDataSet* titulos = m->RxMTitulos;
            ASSERT_EQ(titulos->RecordCount(), 2);
            titulos->Last();
            titulos->Delete();
            erros.clear();
        },
        tg::Sucesso, {});
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(situacao(cte.chave()), QStringLiteral("F"));
    // Every CT-e is freight by the issuer's account, whatever the category's default.
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT TIPO_FRETE FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(cte.chave())),
              QStringList{QStringLiteral("C")});
    // The service value stays on the header and the document's total is kept.
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT ESPECIE, TOTAL_PRODUTOS, VALOR_SERVICO, VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA"
                                       " WHERE CHAVE_ACESSO_NFE = '%1'").arg(cte.chave())),
              QStringList{QStringLiteral("CTe|0|4840,42|4840,42")});
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT I.CODIGO_MATERIAL, I.VALOR_MERCADORIA FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"
                                       " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'")
                            .arg(cte.chave())),
              QStringList{QStringLiteral("5303|4840,42")});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA"), 0);
}

} // namespace fechamento_importacao_test
