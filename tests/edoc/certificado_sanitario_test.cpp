// The sanitary certificate and transit guide dialog on an outgoing invoice: its fields from the
// company's parameters, the products it hands to the print routine, the printer set up by the
// routine's name, and the print dispatched to the routine registered under the configured name.
#include "edoc_fixture.h"

#include "edoc/dialogs/U_Rel_Nota_Avulsa_Certificado_Sanitario.h"
#include "platform/data/query.h"
#include "platform/dotmatrix/rdprint.h"

using namespace korvel;
using namespace korvel::ui;
using edoc::TF_Rel_Nota_Avulsa_Certificado_Inspecao;

namespace edoc_certificado_sanitario_test {

// Prepares one outgoing invoice and the dialog that prints its certificate or guide. The printer
// component writes to a recorder instead of a device, so the tests can read back the text at its
// line and column. A routine registered by a test does the printing and is removed again in
// TearDown.
class CertificadoInspecao : public test::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // The values are picked for the tests below. VIAS_CERTIFICADO is null to bring out the
        // default of 3 copies, the certificate routine has blanks around its name, and the guide
        // names a routine that is not registered. Two items share product 88101 so that they get
        // grouped, and a third has no product code, so its own description and unit must be used.
        for (const char* sql : {
                 "UPDATE KORVEL_VEN.PARAMETROS SET SERIE_CERTIFICADO = 'A', GRAUS_CERTIFICADO = 2, VIAS_CERTIFICADO = NULL, INFORMAR_NUMERO_SIF = 1"
                 " WHERE CODIGO_EMPRESA = 1",
                 "UPDATE KORVEL_FIS.EMPRESA SET SIF = '1234', ESTABELECIMENTO_ORIGEM = 'FRIGORIFICO TRINDADE' WHERE CODIGO_EMPRESA = 1",
                 "UPDATE KORVEL.CONFIG_KORVEL SET IMPRIME_CERTIFICADO_INSPECAO = '  ex_impressao_certificado_sanitario_marvesca ',"
                 " IMPRIME_GUIA_TRANSITO = 'ex_impressao_guia_transito_inexistente'",
                 "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, DESCRICAO_CERTIFICADO, ESPECIE_VOLUME, COMESTIVEL)"
                 " VALUES (88101, 'Costela bovina congelada', 'CARNE BOVINA CONGELADA', 'CAIXAS', 1)",
                 "INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SITUACAO, CODIGO_CLIENTE, MARCA,"
                 " DATA_EMISSAO) VALUES (88101, 1, 6001, 'I', 500, 'TRINDADE', TO_DATE('17/12/2026', 'DD/MM/YYYY'))",
                 "INSERT INTO KORVEL_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, CODIGO_PRODUTO, DESCRICAO,"
                 " CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO) VALUES (88101, 88101, 88101, 'Costela bovina', 'CX', 10, 250.5)",
                 "INSERT INTO KORVEL_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, CODIGO_PRODUTO, DESCRICAO,"
                 " CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO) VALUES (88102, 88101, 88101, 'Costela bovina', 'CX', 4, 100)",
                 "INSERT INTO KORVEL_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, CODIGO_PRODUTO, DESCRICAO,"
                 " CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO) VALUES (88103, 88101, NULL, 'Sebo industrial', 'KG', 1, 80)",
             })
            run(QString::fromUtf8(sql));
        dialogo = CreateForm<TF_Rel_Nota_Avulsa_Certificado_Inspecao>(nullptr);
        dialogo->vSequencialNotaSaida = 88101;
        dialogo->vNotaSaida = 6001;
        dialogo->vCodigoEmpresa = 1;
        // The fixture keeps its own share of the recorder, so the recorded documents can still be
        // read once the print job is closed.
        saida = std::make_shared<dotmatrix::TRDprintRecorder>();
        dialogo->RDprint1->SetSaida(saida);
    }
    void TearDown() override
    {
        // The registry lives outside the dialog, and the routines registered by the tests capture
        // local variables by reference. Putting an empty routine under the name keeps a later
        // print from calling one whose test has ended.
        edoc::RegistraRotinaImpressaoCertificado(QStringLiteral("ex_impressao_certificado_sanitario_marvesca"), {});
        // The pointer is still null if SetUp stopped before creating the dialog. The dialog is
        // freed before the base fixture takes down what it set up.
        if (dialogo)
            dialogo->Free();
        ManagerFixture::TearDown();
    }
    // The tests print by clicking the button rather than calling a routine, so the type check, the
    // product check, the routine lookup and the opening and closing of the printer are all
    // exercised.
    void imprime()
    {
        RunHandler(dialogo, [this] { dialogo->B_Imprime->Click(); });
    }

    TF_Rel_Nota_Avulsa_Certificado_Inspecao* dialogo = nullptr;
    std::shared_ptr<dotmatrix::TRDprintRecorder> saida;
};

TEST_F(CertificadoInspecao, TheFieldsComeFromTheCompanysParametersAndTheSifIsShownWhenAsked)
{
    dialogo->Show();
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Parâmetros de Impressão do Certificado / Guia"));
    EXPECT_EQ(dialogo->rgTipoDocumento->Items(), (QStringList{QStringLiteral("Guia Trânsito"), QStringLiteral("Certificado Sanitário")}));
    // No document type is chosen in advance. The test that prints without a type depends on this.
    EXPECT_EQ(dialogo->rgTipoDocumento->ItemIndex(), -1);
    EXPECT_EQ(dialogo->edSerie->Text(), QStringLiteral("A"));
    EXPECT_EQ(dialogo->edGrau1->Text(), QStringLiteral("2"));
    EXPECT_EQ(dialogo->edGrau2->Text(), QStringLiteral("GRAUS"));
    EXPECT_EQ(dialogo->edVias->Text(), QStringLiteral("3")) << "copies default to 3";
    // isVisibleTo asks whether the field would show together with the dialog, so the answer does
    // not depend on the state of the window itself.
    EXPECT_TRUE(dialogo->EdtSif->isVisibleTo(dialogo));
    EXPECT_EQ(dialogo->EdtSif->Text(), QStringLiteral("1234"));
    // These values just fill the form for the screenshot; nothing below checks them.
    dialogo->edMeioTransporte->SetText(QStringLiteral("CAMINHÃO BAÚ"));
    dialogo->edPlaca->SetText(QStringLiteral("ABC1D23"));
    dialogo->Memo1->setPlainText(QStringLiteral("Carga lacrada na expedição."));
    screenshot(dialogo, QStringLiteral("edoc_certificado_sanitario.png"));
    dialogo->Close();

    // The same dialog object is shown again after the setting changes, so the parameters have to
    // be read each time it is shown, not once when it is created.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET INFORMAR_NUMERO_SIF = 0 WHERE CODIGO_EMPRESA = 1"));
    dialogo->Show();
    EXPECT_FALSE(dialogo->EdtSif->isVisibleTo(dialogo));
    EXPECT_FALSE(dialogo->LblSIF->isVisibleTo(dialogo));
    // Hiding the field is not enough: the 1234 from the first showing must be cleared too.
    EXPECT_TRUE(dialogo->EdtSif->Text().isEmpty());
    screenshot(dialogo, QStringLiteral("edoc_certificado_sanitario_sem_sif.png"));
    dialogo->Close();
}

// The configured name, blanks around it, finds the registered routine; it gets the dialog with its
// products and a printer opened and set up for that routine, which is closed after it.
TEST_F(CertificadoInspecao, ThePrintGoesToTheRoutineRegisteredUnderTheConfiguredName)
{
    // Both variables are filled inside the routine and checked after the print. Without the
    // counter, a routine that was never called would leave its inner checks unrun and unnoticed.
    int chamadas = 0;
    QStringList produtos;
    edoc::RegistraRotinaImpressaoCertificado(
        QStringLiteral("ex_impressao_certificado_sanitario_marvesca"), [&](TF_Rel_Nota_Avulsa_Certificado_Inspecao*& d) {
            ++chamadas;
            EXPECT_EQ(d, dialogo);
            // The routine takes a reference to the pointer, so comparing addresses shows that it
            // was given the global variable itself and not a copy with the same value.
            EXPECT_EQ(&d, &edoc::F_Rel_Nota_Avulsa_Certificado_Inspecao) << "the routine gets the global that holds the dialog";
            // The dialog opens the printer before calling the routine and closes it afterwards, so
            // a routine just prints and does neither.
            EXPECT_TRUE(d->RDprint1->Aberto());
            EXPECT_EQ(d->RDprint1->TamanhoQteLinhas, 64);
            EXPECT_EQ(d->RDprint1->TamanhoQteColunas, 160);
            EXPECT_EQ(d->RDprint1->TamanhoQteLPP, dotmatrix::Oito);
            EXPECT_EQ(d->RDprint1->FonteTamanhoPadrao, dotmatrix::S17cpp);
            TQuery* q = d->Q_Relatorio;
            // Each row becomes one string with its columns separated by bars, so a single list
            // comparison covers the values, the grouping and the order.
            for (q->First(); !q->Eof(); q->Next())
                produtos << q->FieldByName(QStringLiteral("DESCRICAO"))->AsString() + QLatin1Char('|') + q->FieldByName(QStringLiteral("NATUREZA_VOLUME"))->AsString()
                                + QLatin1Char('|') + q->FieldByName(QStringLiteral("QUANTIDADE"))->AsString() + QLatin1Char('|')
                                + q->FieldByName(QStringLiteral("PESO"))->AsString() + QLatin1Char('|') + q->FieldByName(QStringLiteral("NOTAS"))->AsString()
                                + QLatin1Char('|') + q->FieldByName(QStringLiteral("CONSIGNATARIO"))->AsString() + QLatin1Char('|')
                                + q->FieldByName(QStringLiteral("QUANTIDADE_TOTAL"))->AsString() + QLatin1Char('|')
                                + q->FieldByName(QStringLiteral("PESO_TOTAL"))->AsString();
            // The loop leaves the query at its end. Going back to the first row makes the printed
            // line CARNE BOVINA CONGELADA, which is checked after the print.
            q->First();
            d->RDprint1->Imp(5, 10, d->Q_Relatorio->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
        });
    dialogo->Show();
    // Index 1 is Certificado Sanitário and index 0 Guia Trânsito. The index decides which of the
    // two configured routine names is used.
    dialogo->rgTipoDocumento->SetItemIndex(1);
    imprime();
    EXPECT_EQ(chamadas, 1);
    // The two items of product 88101 become one row: 10 + 4 = 14 and 250,5 + 100 = 350,5. With the
    // 80 of the third item, the total weight is 430,5, repeated on both rows. QUANTIDADE_TOTAL is
    // 2, not the 15 that the row quantities add up to.
    EXPECT_EQ(produtos, (QStringList{QStringLiteral("CARNE BOVINA CONGELADA|CAIXAS|14|350,5|6001|Supermercados Planalto Ltda|2|430,5"),
                                     QStringLiteral("Sebo industrial|KG|1|80|6001|Supermercados Planalto Ltda|2|430,5")}));
    EXPECT_FALSE(dialogo->RDprint1->Aberto());
    ASSERT_EQ(saida->Documents.size(), 1u);
    EXPECT_TRUE(saida->Documents.at(0).Text(0).contains(QStringLiteral("CARNE BOVINA CONGELADA")));
}

// A name that no routine of this module answers to says which name and which setting; the
// printer job is closed all the same.
TEST_F(CertificadoInspecao, AnUnknownOrMissingRoutineNameGivesAClearMessage)
{
    // The field tipo is the index set in rgTipoDocumento, and sql puts the setting for that type
    // into the state being tested.
    struct Caso {
        int tipo;
        const char* sql;
        QString mensagem;
    };
    // The two cases fail differently. A name without a routine is quoted in the message together
    // with its setting, while an empty setting has no name to quote, so just the setting is given.
    const QList<Caso> casos{
        {0, "UPDATE KORVEL.CONFIG_KORVEL SET IMPRIME_GUIA_TRANSITO = 'ex_impressao_guia_transito_inexistente'",
         QStringLiteral("Não foi possível executar a impressão da(s) guia(s) de transito!\rA rotina de impressão "
                        "\"ex_impressao_guia_transito_inexistente\" (imprime_guia_transito) não existe neste módulo.")},
        {1, "UPDATE KORVEL.CONFIG_KORVEL SET IMPRIME_CERTIFICADO_INSPECAO = NULL",
         QStringLiteral("Não foi possível executar a impressão do(s) certificado(s) sanitário!\rNenhuma rotina de impressão configurada em "
                        "imprime_certificado_inspecao.")},
    };
    dialogo->Show();
    for (const Caso& c : casos) {
        // The setting changes while the dialog stays open, so the routine name has to be looked up
        // at print time.
        run(QString::fromUtf8(c.sql));
        UiScript script;
        script.ExpectMessage(c.mensagem, mrOk);
        dialogo->rgTipoDocumento->SetItemIndex(c.tipo);
        imprime();
        EXPECT_EQ(script.Pending(), 0) << c.mensagem.toStdString();
        EXPECT_FALSE(dialogo->RDprint1->Aberto());
    }
}

TEST_F(CertificadoInspecao, WithoutATypeOrWithoutProductsNothingIsPrinted)
{
    dialogo->Show();
    {
        // Each attempt has its own script in its own block, so a message expected by one cannot be
        // used up by the other.
        UiScript script;
        script.ExpectMessage(QStringLiteral("Informe o tipo de Documento para imprimir!"), mrOk);
        imprime();
        EXPECT_EQ(script.Pending(), 0);
    }
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_SAIDA = 88101"));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Não há produtos para imprimir!"), mrOk);
        // A type has to be chosen here; otherwise the missing type would stop the print before the
        // products are looked at.
        dialogo->rgTipoDocumento->SetItemIndex(1);
        imprime();
        EXPECT_EQ(script.Pending(), 0);
    }
    // Neither attempt may leave even an empty document in the recorder.
    EXPECT_TRUE(saida->Documents.empty());
}

// The generic certificate footer offered to the routines: each value at its line and column (from
// Col) in either billing variant; the loading place, sender and shipper only in METODO_C.
TEST_F(CertificadoInspecao, TheGenericFooterPrintsEachValueAtItsPlaceInEitherVariant)
{
    // Each cell is a line, a column and the exact text. The list ausentes holds texts that must
    // not appear anywhere on the page in that variant.
    struct Caso {
        const char* calculo;
        QList<std::tuple<int, int, QString>> celulas;
        QStringList ausentes;
    };
    // The columns already include the Col of 2 set by the routine. The invoice number, for
    // example, is at column 26 in METODO_C and 34 in METODO_A. Numbers keep their leading blanks:
    // the weight fills 15 characters and the quantity 10, so a change in padding fails the test.
    const QList<Caso> casos{
        {"METODO_C",
         {{23, 26, QStringLiteral("6001")}, {23, 46, QStringLiteral("A")}, {23, 68, QStringLiteral("        430,500")},
          {23, 89, QStringLiteral("     15,00")}, {23, 105, QStringLiteral("2 GRAUS")}, {26, 33, QStringLiteral("Goiânia - GO")},
          {27, 27, QStringLiteral("TUSQUEL")}, {27, 101, QStringLiteral("Supermercados Planalto Ltda")}, {29, 30, QStringLiteral("CAMINHAO")},
          {30, 40, QStringLiteral("08:30")}, {30, 91, QStringLiteral("L-991")}, {31, 81, QStringLiteral("03")}},
         {}},
        {"METODO_A",
         {{23, 34, QStringLiteral("6001")}, {23, 62, QStringLiteral("A")}, {23, 78, QStringLiteral("        430,500")},
          {23, 99, QStringLiteral("     15,00")}, {23, 115, QStringLiteral("2 GRAUS")}, {27, 35, QStringLiteral("TUSQUEL")},
          {26, 97, QStringLiteral("Supermercados Planalto Ltda")}, {29, 37, QStringLiteral("CAMINHAO")}, {30, 49, QStringLiteral("08:30")},
          {30, 102, QStringLiteral("L-991")}, {31, 89, QStringLiteral("03")}},
         {QStringLiteral("Goiânia - GO")}},
    };
    // The city and state make up "Goiânia - GO", which METODO_C prints as a cell and METODO_A must
    // leave out.
    run(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET CIDADE = 'Goiânia', UF = 'GO' WHERE CODIGO_EMPRESA = 1"));
    // The routine sets the left margin, the totals and the consignee before calling the footer,
    // which prints what it finds in those members. The 15 is the 14 boxes plus the 1 of the third
    // item.
    edoc::RegistraRotinaImpressaoCertificado(QStringLiteral("ex_impressao_certificado_sanitario_marvesca"),
                                             [](TF_Rel_Nota_Avulsa_Certificado_Inspecao*& d) {
                                                 d->Col = 2;
                                                 d->Total_Peso = 430.5;
                                                 d->Total_Quantidade = 15;
                                                 d->Consignatario_Ini = d->Q_Relatorio->FieldByName(QStringLiteral("CONSIGNATARIO"))->AsString();
                                                 d->ImprimeTotaisCertificadoSanitario();
                                             });
    dialogo->Show();
    dialogo->rgTipoDocumento->SetItemIndex(1);
    dialogo->edMeioTransporte->SetText(QStringLiteral("CAMINHAO"));
    dialogo->AdrockDateTimeEdit3->SetText(QStringLiteral("08:30"));
    dialogo->edNumeroLacre->SetText(QStringLiteral("L-991"));
    for (const Caso& c : casos) {
        // The billing setting changes between prints of the same open dialog, so the footer cannot
        // rely on a value read when the dialog was shown.
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CALCULO_FATURAMENTO = '%1'").arg(QLatin1String(c.calculo)));
        // Clearing the recorder makes the count of one document below refer to this case alone.
        saida->Documents.clear();
        imprime();
        ASSERT_EQ(saida->Documents.size(), 1u) << c.calculo;
        const auto& celulas = saida->Documents.at(0).Pages.at(0).Cells;
        // Finds a text by its exact line and column. The marker "<nada>" matches no expected text,
        // so a value printed one column off shows up in the failure as a missing cell.
        auto texto = [&](int linha, int coluna) {
            for (const auto& cel : celulas)
                if (cel.Linha == linha && cel.Coluna == coluna)
                    return cel.Texto;
            return QStringLiteral("<nada>");
        };
        for (const auto& [linha, coluna, esperado] : c.celulas)
            EXPECT_EQ(texto(linha, coluna), esperado) << c.calculo << " " << linha << "," << coluna;
        for (const QString& a : c.ausentes)
            for (const auto& cel : celulas)
                EXPECT_NE(cel.Texto, a) << c.calculo;
        // Just the length of the day is checked, not its value. A missing cell still fails, since
        // "<nada>" has six characters. The column is 89 in METODO_C and 96 in METODO_A.
        EXPECT_EQ(texto(34, c.calculo == QLatin1String("METODO_C") ? 89 : 96).size(), 2) << "the day";
    }
}

// The other customers' footers: each form's own places for the origin with its SIF, the city
// before the date, the year's digits and the invoice's date.
TEST_F(CertificadoInspecao, EachCustomersFooterPutsItsOwnValuesInPlace)
{
    using Membro = void (TF_Rel_Nota_Avulsa_Certificado_Inspecao::*)();
    // A pointer to member selects the footer of each case, so one registered routine and one loop
    // serve the five forms.
    struct Caso {
        const char* nome;
        Membro membro;
        const char* calculo;
        QList<std::tuple<int, int, QString>> celulas;
    };
    const QString cidade = QStringLiteral("                 Goiânia,");
    // Built from the establishment and SIF that SetUp gives the company, with no blank before the
    // dash. Cells are compared whole, so the spacing counts here and in the padded city above.
    const QString origem = QStringLiteral("FRIGORIFICO TRINDADE- S.I.F 1234");
    // The forms differ in detail as well as position: tusquel prints the year as 2026 and tusquel
    // cadrelo as 26. The 17, Dezembro and 2026 of lindorpe are the invoice's issue date from
    // SetUp, 17/12/2026.
    const QList<Caso> casos{
        {"marvesca", &TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitarioMarvesca, "METODO_A",
         {{38, 22, QStringLiteral("6001")}, {45, 22, origem}, {51, 62, cidade}}},
        {"guia marvesca", &TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoMarvesca, "METODO_A", {{45, 22, origem}}},
        {"tusquel", &TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoTusquel, "METODO_C",
         {{23, 26, QStringLiteral("6001")}, {28, 27, origem}, {34, 62, cidade}, {34, 124, QStringLiteral("2026")}}},
        {"tusquel cadrelo", &TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoTusquelCadrelo, "METODO_C",
         {{24, 26, QStringLiteral("6001")}, {29, 27, origem}, {34, 124, QStringLiteral("26")}}},
        {"lindorpe", &TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoLindorpe, "METODO_A",
         {{24, 27, QStringLiteral("6001")}, {26, 32, QStringLiteral("LINDORPE - S.I.F.: ")}, {27, 32, origem},
          {35, 96, QStringLiteral("17")}, {35, 108, QStringLiteral("Dezembro")}, {35, 137, QStringLiteral("2026")}}},
    };
    run(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET CIDADE = 'Goiânia', UF = 'GO' WHERE CODIGO_EMPRESA = 1"));
    // The routine is registered once and captures this variable by reference, so the loop changes
    // the footer by assigning it. It must be set before each print, because the routine calls
    // through it without a check.
    Membro atual = nullptr;
    edoc::RegistraRotinaImpressaoCertificado(QStringLiteral("ex_impressao_certificado_sanitario_marvesca"),
                                             [&atual](TF_Rel_Nota_Avulsa_Certificado_Inspecao*& d) {
                                                 // The margin is set before the footer runs, since
                                                 // the expected columns count it in.
                                                 d->Col = 2;
                                                 (d->*atual)();
                                             });
    dialogo->Show();
    dialogo->rgTipoDocumento->SetItemIndex(1);
    for (const Caso& c : casos) {
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CALCULO_FATURAMENTO = '%1'").arg(QLatin1String(c.calculo)));
        atual = c.membro;
        saida->Documents.clear();
        imprime();
        ASSERT_EQ(saida->Documents.size(), 1u) << c.nome;
        const auto& celulas = saida->Documents.at(0).Pages.at(0).Cells;
        for (const auto& [linha, coluna, esperado] : c.celulas) {
            // This search does not stop at the first match, so if a place is printed twice the
            // later text is the one compared, unlike the lookup in the previous test.
            QString achado = QStringLiteral("<nada>");
            for (const auto& cel : celulas)
                if (cel.Linha == linha && cel.Coluna == coluna)
                    achado = cel.Texto;
            // An expected text ending in a colon and a blank is a label with a value after it, so
            // the cell only has to start with it. The failure message adds the text found, because
            // EXPECT_TRUE would not show it.
            if (esperado.endsWith(QLatin1String(": ")))
                EXPECT_TRUE(achado.startsWith(esperado)) << c.nome << " " << linha << "," << coluna << " " << achado.toStdString();
            else
                EXPECT_EQ(achado, esperado) << c.nome << " " << linha << "," << coluna;
        }
    }
}

} // namespace edoc_certificado_sanitario_test
