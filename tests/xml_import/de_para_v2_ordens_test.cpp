// The version-2 form's purchase orders, cost shares, related documents, freight parameters and
// DANFE: the orders linked by year/number with orders of both kinds refused, the shares the
// orders propose for a direct-application material, the documents a CT-e carries stored each by
// its kind, one freight parameter per component, and the DANFE fetched only from the manager.
#include "fixture_de_para_v2.h"

#include "../support/fake_service.h"

#include "framework/bases/U_PesquisaGlobal.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/net/download.h"
#include "platform/report/report.h"

#include <QFile>

namespace de_para_v2_test {

// Fixture for the order tests, built on the mapped-grid set-up. Each test inserts its own orders
// with ordem() and requisicao(), links them through the real search dialog with escolheOrdem(),
// and reads the proposed cost shares back with distribuicao().
class OrdensV2 : public GradeV2 {
protected:
    void SetUp() override
    {
        GradeV2::SetUp();
        modoMapeamento();
        aprendidos();
    }
    // An open order of Minuano for the company: 12 thousand trays (5302) for 1020.00.
    void ordem(int numero, int direta, const char* documento)
    {
        // DATA_BAIXA is not filled, so the order counts as open until a test sets that date. :N is
        // bound once and serves as both the order number and the process number.
        session->execute("INSERT INTO KORVEL_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, DATA_EMISSAO, CODIGO_EMPRESA,"
                         " CODIGO_FORNECEDOR, ENVIADA, APROVADO, VALOR_TOTAL, DIRETA, ANO_PROCESSO, NUMERO_PROCESSO)"
                         " VALUES (2015, :N, :D, DATE '2015-02-20', 1, 11, 1, 'S', 1020, :DIRETA, 2015, :N)",
                         {{"N", numero}, {"D", QString::fromLatin1(documento)}, {"DIRETA", direta}});
        // The item's id is derived from the order: order 15 gets item 9015. requisicao() repeats
        // the same sum to reach it, so both must change together. 12 at 85 gives the 1020 that the
        // order header also carries, with nothing received yet.
        session->execute("INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, ID_ITEM_COMPRA,"
                         " CODIGO_MATERIAL, TIPO_APLICACAO, QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, APROVADO)"
                         " VALUES (2015, :N, 1, :I, 5302, NULL, 12, 0, 85, 1020, 1)",
                         {{"N", numero}, {"I", 9000 + numero}});
        session->commit();
    }
    // A requisition behind the order's item, charged to an account and a cost object.
    void requisicao(int id, int numero, int tipo, int conta, int objeto, int almoxarifado)
    {
        // Attaches by the computed item id, so numero must be that of an order already made by
        // ordem(). The account goes into CODIGO_EMPENHO, which is where the proposed share takes
        // its CodigoContaContabil from.
        session->execute("INSERT INTO KORVEL_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ID_ITEM_COMPRA, CODIGO_MATERIAL, TIPO,"
                         " CODIGO_ALMOXARIFADO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, ANO_PROCESSO, NUMERO_PROCESSO)"
                         " VALUES (:ID, :I, 5302, :T, :A, :C, :O, 2015, :N)",
                         {{"ID", id}, {"I", 9000 + numero}, {"T", tipo}, {"A", almoxarifado}, {"C", conta}, {"O", objeto}, {"N", numero}});
        session->commit();
    }
    // The order search's answer: the row of that year/number, or a cancel (empty text).
    void escolheOrdem(const QString& anoNumero, QStringList* oferecidas = nullptr, const std::function<void(UiScript&)>& depois = {})
    {
        UiScript script;
        // Scripted before the click, because the dialog opens and closes inside the handler. The
        // global form pointer is read within the lambda, when the dialog exists, and not at the
        // time of scripting.
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal"), [=](TForm*) {
            auto* p = framework::F_PesquisaGlobal;
            // Collecting walks the query to its end, so it has to come before the Locate below,
            // which puts the cursor back on the wanted row.
            if (oferecidas)
                for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
                    *oferecidas << p->Query->FieldByName(QStringLiteral("Ordem Compra"))->AsString() + QLatin1Char(' ')
                                       + p->Query->FieldByName(QStringLiteral("Documento"))->AsString();
            if (anoNumero.isEmpty()) {
                p->B_Cancela->Click();
                return;
            }
            // OK takes the current row, so the cursor must stand on the order first. A failed
            // ASSERT leaves only this lambda, and OK is then not clicked.
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Ordem Compra"), Variant(anoNumero)));
            p->B_OK->Click();
        });
        // Lets a test add what should follow the choice, such as the refusal message, while the
        // same script is still active.
        if (depois)
            depois(script);
        RunHandler(v2, [this] { v2->B_OrdemCompraClick(v2->B_OrdemCompra); });
        // A scripted dialog that did not show up stays pending, so this fails when the handler
        // stopped early; the collected errors then say why.
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
    }
    // Gives each share as material|account|account name|cost object|value, in table order.
    QStringList distribuicao()
    {
        QStringList out;
        TDataSet* d = v2->RxMDistribuicaoCusto;
        // The filter is dropped so that the shares of all materials are read, not just those the
        // form is showing. It stays off afterwards.
        d->SetFiltered(false);
        for (d->First(); !d->Eof(); d->Next())
            out << QStringList{d->FieldByName("ProdutoPara")->AsString(), d->FieldByName("CodigoContaContabil")->AsString(),
                               d->FieldByName("ContaContabil")->AsString(), d->FieldByName("CodigoObjetoCusto")->AsString(),
                               d->FieldByName("Valor")->AsString()}
                       .join('|');
        return out;
    }
};

TEST_F(OrdensV2, AnOrderIsLinkedByItsYearAndNumberAndOrdersOfBothKindsAreRefused)
{
    // 15 and 17 are common orders and 16 is a direct one; 17 is closed just below, which leaves
    // one open order of each kind.
    ordem(15, 0, "OC-0088");
    ordem(16, 1, "OC-0091");
    ordem(17, 0, "OC-0093");
    // Another firm's order and one closed by hand are not offered.
    run("UPDATE KORVEL_MAT.ORDEM_COMPRA SET DATA_BAIXA = DATE '2015-03-01' WHERE NUMERO_ORDEM_COMPRA = 17");
    carrega(doc::NFe310().xml(), QStringLiteral("NFE"));
    confirma(QStringLiteral("2"));
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

    QStringList oferecidas;
    escolheOrdem(QStringLiteral("2015/15"), &oferecidas);
    // The direct order is offered beside the common one: the search does not filter by kind, and a
    // mix is refused only after the choice.
    EXPECT_EQ(oferecidas, QStringList({"2015/15 OC-0088", "2015/16 OC-0091"}));
    // The line is the order's year/number, which the form's other queries read it by.
    EXPECT_EQ(v2->Memo_OrdemCompra->Lines(), QStringList{QStringLiteral("2015/15")});
    // The check works out ordemCompraDireta from the memo's lines, so it is run before the field
    // is read.
    RunHandler(v2, [this] { v2->verificaOrdemCompraDireta(); });
    EXPECT_EQ(v2->ordemCompraDireta, 0);

    // Taken before the cancel, so that the comparison after it also covers the grid's rows and not
    // just the list of orders.
    const QStringList antes = grade({"ProdutoPara", "AplicacaoDireta", "CodigoAlmoxarifado"});
    escolheOrdem(QString());
    EXPECT_EQ(v2->Memo_OrdemCompra->Lines(), QStringList{QStringLiteral("2015/15")}) << "a cancelled search changes nothing";
    EXPECT_EQ(grade({"ProdutoPara", "AplicacaoDireta", "CodigoAlmoxarifado"}), antes);
    escolheOrdem(QStringLiteral("2015/15"));
    EXPECT_EQ(v2->Memo_OrdemCompra->Lines(), QStringList({"2015/15", "2015/15"})) << "the same order twice is listed twice";

    // A direct order next to a common one: refused, whatever order the database would return.
    escolheOrdem(QStringLiteral("2015/16"), nullptr, [](UiScript& s) {
        s.ExpectMessage(QStringLiteral(" - As Ordens de Compra vinculadas misturam ordens de aplicação direta e ordens comuns."), mrOk);
    });
    // The refused order does not stay in the list; the two earlier lines survive as they were.
    EXPECT_EQ(v2->Memo_OrdemCompra->Lines(), QStringList({"2015/15", "2015/15"}));

    RunHandler(v2, [this] { v2->B_LimpaOCClick(v2->B_LimpaOC); });
    EXPECT_TRUE(v2->Memo_OrdemCompra->Lines().isEmpty());
    // Set to 1 beforehand so that the 0 expected below can only come from the check resetting it,
    // not from a value left over.
    v2->ordemCompraDireta = 1;
    RunHandler(v2, [this] { v2->verificaOrdemCompraDireta(); });
    EXPECT_EQ(v2->ordemCompraDireta, 0) << "no orders: not direct";
    // The order refused a moment ago is accepted now that the list is empty, which shows that the
    // mix was the obstacle and not the order itself.
    escolheOrdem(QStringLiteral("2015/16"));
    RunHandler(v2, [this] { v2->verificaOrdemCompraDireta(); });
    EXPECT_EQ(v2->ordemCompraDireta, 1);

    // Lines that disagree, however they got there, are refused by the check itself.
    v2->Memo_OrdemCompra->SetLines({QStringLiteral("2015/16"), QStringLiteral("2015/15")});
    {
        UiScript s;
        s.ExpectMessage(QStringLiteral("misturam ordens de aplicação direta"), mrOk);
        RunHandler(v2, [this] { v2->verificaOrdemCompraDireta(); });
        EXPECT_EQ(s.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The trays bought through a requisition for direct application: the order makes the row a
// direct application in the requisition's warehouse, and its two cost objects split the row's
// value half and half.
TEST_F(OrdensV2, TheLinkedOrdersDecideTheRowsDirectApplicationAndProposeItsCostShares)
{
    // The order itself is a common one (direta 0). The direct application expected below comes
    // from its requisitions, both of type 2, in warehouse 2, on account 3102, and differing only
    // in cost object: 510 and 520.
    ordem(15, 0, "OC-0088");
    requisicao(71, 15, 2, 3102, 510, 2);
    requisicao(72, 15, 2, 3102, 520, 2);
    // Inserted only when absent, so the test works whether or not the base data already stocks the
    // material in warehouse 2.
    run("INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL) SELECT 2, 5302 FROM DUAL"
        " WHERE NOT EXISTS (SELECT 1 FROM KORVEL_MAT.ESTOQUE WHERE CODIGO_ALMOXARIFADO = 2 AND CODIGO_MATERIAL = 5302)");
    run("COMMIT");
    // The new item names the order it was bought on.
    doc::NFe310 nfe;
    // Index 2 is the third item, the same row that linha(2) and campo(2, ...) address later. The
    // tag must be set before xml() builds the document.
    nfe.itens[2].extra = QStringLiteral("<xPed>2015/15</xPed>");
    carrega(nfe.xml(), QStringLiteral("NFE"));
    confirma(QStringLiteral("2"));
    // No search was scripted: the load alone filled the list from the item's xPed.
    EXPECT_EQ(v2->Memo_OrdemCompra->Lines(), QStringList{QStringLiteral("2015/15")}) << "the document's order, by year/number";
    {
        UiScript s;
        pesquisa(s, Variant(QStringLiteral("5302")));
        // The handler works on the grid's current row, so the row is selected before the button is
        // clicked.
        linha(2);
        RunHandler(v2, [&] { v2->cxGrid1DBBandedTableView1Column2PropertiesButtonClick(v2->cxGrid1); });
        EXPECT_EQ(s.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Mapping the item to 5302 sets the other two fields as well: direct application 1 and
    // warehouse 2, both taken from the order's requisitions.
    EXPECT_EQ(campo(2, "ProdutoPara") + '|' + campo(2, "AplicacaoDireta") + '|' + campo(2, "CodigoAlmoxarifado"), QStringLiteral("5302|1|2"));
    EXPECT_TRUE(v2->GBDistribuicao->Visible());
    // 1020.00 of the item, each cost object half of the orders' value.
    EXPECT_EQ(distribuicao(), QStringList({"5302|3102|Embalagens|510|510", "5302|3102|Embalagens|520|510"}));

    // A material that already has its shares is not proposed again.
    RunHandler(v2, [this] { v2->propoeDistribuicaoCustoMaterial(5302); });
    EXPECT_EQ(distribuicao().size(), 2);
    // The save's proposal does nothing while the table has rows; emptied, it proposes again.
    v2->RxMDistribuicaoCusto->SetFiltered(false);
    v2->RxMDistribuicaoCusto->EmptyTable();
    // The check goes first so that ordemCompraDireta reflects the linked orders when the proposal
    // runs.
    RunHandler(v2, [this] {
        v2->verificaOrdemCompraDireta();
        v2->propoeDistribuicaoCusto();
    });
    EXPECT_EQ(distribuicao().size(), 2);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(OrdensV2, TheDistributionsAccountAndCostObjectSearchesOfferWhatTheMaterialAndAccountAllow)
{
    modoMapeamento();
    doc::CTe200 cte;
    cte.componentes.clear();
    // The freight's group lets it be charged to any consumption account.
    run("INSERT INTO KORVEL_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME, PERMITE_TODAS_CONTAS_CONSUMO) VALUES (91, 1, 'Fretes', 1)");
    // The material the CT-e is mapped to is moved into the new group before the load, so the
    // account search finds the group's permission in place.
    run("UPDATE KORVEL_MAT.MATERIAL SET CODIGO_FAMILIA = 91, CODIGO_GRUPO = 1 WHERE CODIGO_MATERIAL = 5303");
    run("COMMIT");
    carrega(cte.xml(), QStringLiteral("CTE"));
    confirma(QStringLiteral("3"));
    // The rest depends on a direct-application row, so the test stops here if the load did not
    // produce one.
    ASSERT_EQ(campo(0, "AplicacaoDireta"), QStringLiteral("1"));
    // The scroll event is raised by hand for the first row, so that the form follows that row
    // before a share is added to it.
    v2->RxMemoryDataAfterScroll(linha(0));
    // Adds the share that both searches below fill in. The table's cursor must stay on it, since
    // the checks read the current record.
    RunHandler(v2, [this] { v2->BIncluirDistribuicaoClick(v2->BIncluirDistribuicao); });
    QStringList contas;
    {
        UiScript s;
        // Picks account 3102 and also collects every account the search offered.
        pesquisa(s, Variant(QStringLiteral("3102")), &contas);
        RunHandler(v2, [this] { v2->cxGrid5DBCodigoContaContabilPropertiesButtonClick(v2->cxGrid5); });
        EXPECT_EQ(s.Pending(), 0);
    }
    EXPECT_EQ(contas, QStringList({"3101", "3102"})) << "the active expense accounts; neither the inactive one nor a revenue";
    // Choosing the code brings the account's name with it; the test never types it.
    EXPECT_EQ(v2->RxMDistribuicaoCusto->FieldByName("ContaContabil")->AsString(), QStringLiteral("Embalagens"));
    QStringList objetos;
    {
        UiScript s;
        // An empty Variant makes the search end in a cancel instead of a choice.
        pesquisa(s, Variant(), &objetos);
        RunHandler(v2, [this] { v2->cxGrid5DBCodObjetoCustoPropertiesButtonClick(v2->cxGrid5); });
        EXPECT_EQ(s.Pending(), 0);
    }
    EXPECT_TRUE(v2->RxMDistribuicaoCusto->FieldByName("CodigoObjetoCusto")->AsString().isEmpty()) << "a cancelled search changes nothing";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// --- what the save writes besides the invoice -------------------------------------------------------

class DocumentosV2 : public DeParaV2 {
protected:
    void SetUp() override
    {
        DeParaV2::SetUp();
        modoMapeamento();
    }
    // Reads the stored documents of one entry invoice, sorted by their id so that the order of
    // writing can be compared. The date is formatted in SQL, which keeps the result free of the
    // session's date format.
    QStringList documentos(int nota)
    {
        return linhasSql(QStringLiteral("SELECT TIPO, MODELO, CHAVE_ACESSO, NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA,"
                                        " ID_NOTA_FISCAL_PRODUTOR, SERIE, NUMERO_DOCUMENTO, TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY')"
                                        " FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                                        " ORDER BY ID_NOTA_ENTRADA_DOCUMENTOS")
                             .arg(nota));
    }
};

TEST_F(DocumentosV2, RelatedDocumentsAreStoredByKindEachRowOnItsOwn)
{
    // The category's flag switches the storing of documents on. It is set before the load, and the
    // end of the test turns it off again to cover the other branch.
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    const QString saida = QStringLiteral("52150347382916000117550010000031021000031028");
    const QString entrada = QStringLiteral("52150347382916000117550010000031031000031039");
    run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, SEQUENCIAL_NOTA, CHAVE_ACESSO_NFE)"
                       " VALUES (88101, 1, 1, 3102, '%1')").arg(saida));
    // Differs from the invoice above in TIPO_DOCUMENTO: 1 is expected to be stored as S under the
    // outgoing invoice, 0 as E under the incoming one, each by its SEQUENCIAL_NOTA.
    run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, SEQUENCIAL_NOTA, CHAVE_ACESSO_NFE)"
                       " VALUES (88102, 1, 0, 3103, '%1')").arg(entrada));
    // Two paper producer invoices of the same number on the same day, told apart by their value.
    for (const auto& [id, valor] : {std::pair{77001, 1200}, std::pair{77002, 900}})
        run(QStringLiteral("INSERT INTO KORVEL_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_RECEPCAO_GADO, NUMERO_NOTA, DATA_EMISSAO,"
                           " SERIE, ESPECIE, VALOR_TOTAL) VALUES (%1, 1, 4410, DATE '2015-03-05', '1', 'NFP', %2)")
                .arg(id)
                .arg(valor));
    run("COMMIT");
    doc::CTe200 cte;
    // The middle key belongs to no invoice in the database, to show what is stored for an unknown
    // document.
    cte.nfes = {saida, QStringLiteral("52150399999999000199550010000099991000099990"), entrada};
    // Each text is model|series|number|date|value. The 900.00 note is listed first although its
    // producer invoice, 77002, was inserted second, so a match that ignored the value would give
    // the wrong ids.
    cte.notas = {QStringLiteral("04|1|4410|2015-03-05|900.00"), QStringLiteral("04|1|4410|2015-03-05|1200.00"),
                 QStringLiteral("01|2|5511|2015-03-04|300.00")};
    carrega(cte.xml(), QStringLiteral("CTE"));
    confirma(QStringLiteral("3"));
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The load gave each paper document its kind from the model.
    v2->RxMemoryDocRelacionados->First();
    // The number is just the key the rows are stored under, so the test can save the documents
    // without saving an invoice.
    RunHandler(v2, [this] { v2->gravaDocumentosRelacionados(990001); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Six rows for six documents. The producer notes resolve to 77002 and 77001 and keep no series
    // or number of their own; the model 01 note, having no invoice to point to, keeps series 2,
    // number 5511 and its date. The unknown key leaves a row with only its kind, I.
    const QStringList esperado = {
        // tipo|modelo|chave|entrada|saída|produtor|série|número|emissão
        "R|NFP||||77002|||",
        "R|NFP||||77001|||",
        "I|NF|||||2|5511|04/03/2015",
        "S|NFE|" + saida + "||3102||||",
        "I||||||||",
        "E|NFE|" + entrada + "|3103|||||",
    };
    QStringList gravados = documentos(990001);
    // The table holds the paper documents first, as the load walks infDoc's elements.
    EXPECT_EQ(gravados, esperado);

    // A category that does not relate documents writes none.
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    // The open query still holds the category as it was read earlier, with the flag at 1;
    // reopening it brings in the new value.
    v2->q_CategoriaEntrada->Close();
    v2->q_CategoriaEntrada->Open();
    // A different invoice number keeps the rows of the first call out of the count.
    RunHandler(v2, [this] { v2->gravaDocumentosRelacionados(990002); });
    EXPECT_TRUE(documentos(990002).isEmpty());
}

// Every component of every CT-e teaches its freight parameter from the item written for it: as
// many as the documents have, not one per load of the module.
TEST_F(DocumentosV2, EachCTeComponentTeachesItsFreightParameterOnce)
{
    // Starts the category without parameters: a description already known would not be taught
    // again, and leftover rows would spoil the exact list compared at the end.
    run("DELETE FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    run("COMMIT");
    carrega(doc::CTe200().xml(), QStringLiteral("CTE"));
    confirma(QStringLiteral("3"));
    // Builds the values of a written item. Only the material and the ICMS rate vary, which is
    // enough to tell below whose values were stored.
    auto item = [](const char* material, double icms) {
        return TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ValoresItem{
            {QStringLiteral("CODIGO_MATERIAL"), Variant(QString::fromLatin1(material))},
            {QStringLiteral("CODIGO_UNIDADE_MEDIDA"), Variant(QStringLiteral("UN"))},
            {QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), Variant(QStringLiteral("000"))},
            {QStringLiteral("ALIQUOTA_ICMS_NFE"), Variant(icms)},
            {QStringLiteral("SITUACAO_TRIBUTARIA_IPI"), Variant(QStringLiteral("03"))},
            {QStringLiteral("ALIQUOTA_IPI_NFE"), Variant(0.0)},
            {QStringLiteral("SITUACAO_TRIBUTARIA_PIS"), Variant(QStringLiteral("50"))},
            {QStringLiteral("ALIQUOTA_PIS"), Variant(1.65)},
            {QStringLiteral("ALIQUOTA_COFINS"), Variant(7.6)}};
    };
    // The first and third descriptions differ only in case. The first is stored in capitals, so
    // the third finds it and its 9999 and 7 are dropped: the row keeps 5303 and 12.
    RunHandler(v2, [&] {
        v2->gravaParametrosCte(QStringLiteral("Frete peso"), item("5303", 12));
        v2->gravaParametrosCte(QStringLiteral("PEDÁGIO"), item("5303", 0));
        // A description the category knows keeps what it was taught.
        v2->gravaParametrosCte(QStringLiteral("FRETE PESO"), item("9999", 7));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const QStringList p = linhasSql(QStringLiteral("SELECT MATERIAL_DESCRICAO_DE, CODIGO_MATERIAL, UNIDADE_MEDIDA, CST_ICMS, ALIQUOTA_ICMS,"
                                                   " CST_IPI, CST_PIS_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE"
                                                   " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3 ORDER BY ID_PARAMETRO_IMPORT_XML_CTE"));
    // Two rows from three calls. The PIS situation, 50, fills the column shared by PIS and COFINS,
    // while their rates stay apart. Decimals are read back with a comma.
    EXPECT_EQ(p, QStringList({QString::fromUtf8("FRETE PESO|5303|UN|000|12|03|50|1,65|7,6"),
                              QString::fromUtf8("PEDÁGIO|5303|UN|000|0|03|50|1,65|7,6")}));
}

// --- the DANFE ---------------------------------------------------------------------------------------

class DanfeV2 : public DeParaV2 {
protected:
    void SetUp() override
    {
        DeParaV2::SetUp();
        // Makes the service's own certificate authority known to the HTTP client before a request
        // is made. The variable belongs to the whole process, hence its removal in TearDown.
        qputenv("KORVEL_HTTP_CA_FILE", manager.CaFile().toUtf8());
        // Old parameters go first, leaving the row below as the only configuration the form can
        // find.
        run("DELETE FROM KORVEL_NFE.PARAMETROS");
        // The port is known only at run time, so it is bound as a parameter, in text form, while
        // the host is stored without it.
        session->execute("INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA, XML_USUARIO, XML_HOST, XML_PORTA, XML_GRUPO, XML_SENHA,"
                         " EDOC_DELIMITADOR) VALUES (1, 'fiscal', 'https://127.0.0.1', :P, 'serra', 'segredo-123', '|')",
                         {{"P", QString::number(manager.Port())}});
        session->commit();
        invoices::F_Nota_Entrada_Novo = abreLista();
    }
    void TearDown() override
    {
        qunsetenv("KORVEL_HTTP_CA_FILE");
        DeParaV2::TearDown();
    }
    // Being a member, it is built before SetUp runs, so its port and certificate file are ready
    // there, and each test gets a fresh one.
    test::FakeService manager{test::FakeService::Transport::Https};
};

TEST_F(DanfeV2, TheDanfeComesOnlyFromTheConfiguredManagerAndFailuresAreReported)
{
    doc::NFe310 nfe;
    carrega(nfe.xml(), QStringLiteral("NFE"));
    v2->nChaveAcesso = nfe.chave();
    // The path where the form leaves the download: temporary folder, access key, .pdf. It is used
    // both to clear the file and to check it.
    const QString pdf = net::TemporaryFolder() + nfe.chave() + QStringLiteral(".pdf");
    struct Caso {
        const char* what;
        QByteArray endereco;     // the manager's reply to the print request
        int statusPdf;           // 0: the PDF is not asked for
        const char* erro;        // nullptr: opened
    };
    const QByteArray proprio = (manager.BaseUrl() + QStringLiteral("/danfe/") + nfe.chave() + QStringLiteral(".pdf")).toUtf8();
    // The first and last cases get the same valid address and differ only in the download's
    // status. The middle two must stop after the print request, one because the address is on
    // another host, the other because there is none.
    const Caso casos[] = {
        {"a PDF of the manager itself", proprio, 200, nullptr},
        {"another host is never fetched", "https://203.0.113.9/danfe.pdf", 0, "no seu próprio servidor"},
        {"an empty reply", "", 0, "não devolveu o endereço do DANFE"},
        {"a failed download", proprio, 404, "Não foi possível baixar o DANFE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        erros.clear();
        // A file left by an earlier case would make the later existence check meaningless.
        QFile::remove(pdf);
        // The service's count runs on across the cases, so each case measures from here.
        const int antes = manager.RequestCount();
        // Replies are queued in the order of the requests: the address first, then the PDF. The
        // second is queued only if it will be asked for, since an unused one would be left to
        // answer the next case.
        manager.Reply(200, c.endereco, "text/plain");
        if (c.statusPdf)
            manager.Reply(c.statusPdf, "%PDF-1.4 DANFE 8310", "application/pdf");
        {
            UiScript script;
            // Opening the file is expected only on success.
            if (!c.erro)
                script.ExpectShell(QStringLiteral("open"), true);
            RunHandler(v2, [this] { v2->btnPreviewClick(v2->btnPreview); });
            EXPECT_EQ(script.Pending(), 0);
        }
        // A download that fails with 404 still counts as a request, so that case gives 2 as well;
        // a refused or empty address gives 1.
        EXPECT_EQ(manager.RequestCount() - antes, c.statusPdf ? 2 : 1);
        // Requests are indexed from zero, so the count taken before the click is the index of this
        // case's first request.
        EXPECT_EQ(manager.Requests().at(antes).target,
                  QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + nfe.chave() + QStringLiteral("&Url=1"));
        if (c.erro) {
            // Stops here unless there is exactly one error, because first() on an empty list is
            // invalid.
            ASSERT_EQ(erros.size(), 1);
            EXPECT_TRUE(erros.first().contains(QString::fromUtf8(c.erro))) << erros.first().toStdString();
            EXPECT_FALSE(QFile::exists(pdf));
        } else {
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Comparing the bytes shows that the opened file is the manager's reply and not merely
            // that some file exists.
            EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 DANFE 8310"));
        }
    }
}

} // namespace de_para_v2_test

namespace de_para_v2_test {

// "&Imprimir Divergencias": today's divergences of the company, the user in the footer.
TEST_F(DocumentosV2, TheDivergenceReportListsTodaysDivergencesOfTheCompany)
{
    run("INSERT INTO KORVEL_MAT.DIVERGENCIAS_SEFAZ (CODIGO_RETORNO_SEFAZ, DESCRICAO_SEFAZ) VALUES (539,"
        " 'Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso')");
    // Row 1 is today at 09:00 for company 1. Row 2 fails only by its date, yesterday, and row 3
    // only by its company, so each condition is tested alone. The dates come from SYSDATE, so
    // today is the database's day.
    const char* const linhas[][3] = {{"1", "TRUNC(SYSDATE) + 9/24", "1"}, {"2", "TRUNC(SYSDATE) - 1", "1"}, {"3", "TRUNC(SYSDATE) + 10/24", "2"}};
    for (const auto& l : linhas)
        run(QStringLiteral("INSERT INTO KORVEL_MAT.DIVERGENCIA_XML (ID_DIVERGENCIA_XML, DATA_IMPORTACAO, USUARIO_IMPORTACAO, CHAVE_NFE,"
                           " CODIGO_EMPRESA, CODIGO_RETORNO_SEFAZ) VALUES (%1, %2, 'ANA.SOUZA', 'CHAVE-%1', %3, 539)")
                .arg(QString::fromLatin1(l[0]), QString::fromLatin1(l[1]), QString::fromLatin1(l[2])));
    run("COMMIT");
    carrega(doc::NFe310().xml(), QStringLiteral("NFE"));
    QStringList chaves;
    QString usuario;
    {
        UiScript script;
        // Everything is read while the preview is open, because the report's query is active at
        // that point.
        script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* preview) {
            // Several queries may bear this name under the form. The direct child is the fallback,
            // and an active one found by the wider search takes its place.
            auto* q = v2->findChild<TQuery*>(QStringLiteral("Q_Divergencia"), Qt::FindDirectChildrenOnly);
            for (TQuery* c : v2->findChildren<TQuery*>(QStringLiteral("Q_Divergencia")))
                if (c->Active())
                    q = c;
            ASSERT_NE(q, nullptr);
            for (q->First(); !q->Eof(); q->Next())
                chaves << q->FieldByName(QStringLiteral("CHAVE_NFE"))->AsString();
            // Raised by hand so that the footer's caption is filled in before the labels are read.
            v2->ppRDivergenciaBeforePrint();
            // The label is found by the start of its caption; the cast skips printables that are
            // not labels.
            for (auto* relatorio : v2->findChildren<report::TppReport*>())
                for (const auto& banda : relatorio->Bands())
                    for (const auto& p : banda->Printables())
                        if (auto* l = dynamic_cast<report::TQRLabel*>(p.get()); l && l->Caption.startsWith(QStringLiteral("Usuário: ")))
                            usuario = l->Caption;
            // Closing the preview ends the modal, which lets the click handler return.
            preview->Close();
        });
        RunHandler(v2, [this] { v2->B_NovoClick(v2->B_Novo); });
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(chaves, QStringList{QStringLiteral("CHAVE-1")}) << "today's, of the company only";
    // Longer than the bare prefix means that some user name follows it; which one is left open.
    EXPECT_TRUE(usuario.size() > QStringLiteral("Usuário: ").size()) << usuario.toStdString();
}

} // namespace de_para_v2_test
