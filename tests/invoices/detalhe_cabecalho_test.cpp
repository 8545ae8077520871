// The invoice header typed as a clerk types it, from the list's "new" and "change" buttons on the
// demo registers: what each category shows, hides and fills, each lookup by its code and by its
// search form, each refusal, the partner and its carrier, the warehouse check and the freight
// links of a freight invoice.
#include "browse_fixture.h"

#include "framework/bases/U_PesquisaGlobal.h"
#include "framework/bases/U_PesquisaGlobal2.h"
#include "framework/bases/U_PesquisaGlobal5.h"
#include "invoices/U_Nota_Entrada_Frete_Novo.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"

#include <QDir>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_detalhe_cabecalho_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

// Types invoice headers into the detail form and checks what the row, the tabs and the messages
// show afterwards. Most tests pass a body to novaNota, which opens a new invoice from the list,
// runs the body and leaves without saving; the others open a seeded invoice with the change
// button. Inside a body, digita types and leaves an edit, f3 opens a search and escolhe answers
// it. The script is shared by the whole test: answers are queued before the action that needs
// them, and the shown windows add up over several forms.
class Cabecalho : public korvel::test::BrowseFixture {
protected:
    using Corpo = std::function<void(TF_Nota_Entrada_Detalhe_Novo*)>;

    // A new invoice from the list; the body types; the form is left without saving.
    void novaNota(const Corpo& corpo, bool salva = false)
    {
        // A test may call this several times, as the loop over the categories does; the list is
        // opened once and used again.
        if (!lista)
            abreLista();
        // The body is captured by reference, which holds because the click below does not return
        // until the form has closed.
        script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&, salva](TForm* f) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
            corpo(d);
            // Leaving a new invoice brings up the question even when the body typed nothing, as in
            // the test of the placeholder edits. The answer can therefore be queued without
            // looking at the row.
            if (salva)
                clica(d->B_Grava);
            else
                script.ExpectMessage("Dados alterados. Deseja gravar o registro?", mrNo);
            clica(d->B_Sair);
        });
        clica(lista->B_Novo);
        // Catches a search or message that the body announced and the form did not show.
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(lista->Q_Nota_Entrada->State(), dsBrowse) << "the form left without saving cancels the new row";
    }
    // Typing into an edit and leaving it, which runs its exit check.
    static void digita(TF_Nota_Entrada_Detalhe_Novo* d, TDBEdit* e, const QString& texto)
    {
        // The exit check runs when the focus leaves this edit, so the edit must hold the focus
        // first. Without this line the move to the memo would leave some other control.
        e->SetFocus();
        e->SetText(texto);
        // As the focus change runs it: a silent abort ends the check quietly.
        RunHandler(d, [&] { d->SetActiveControl(d->memoObservacoes); });
    }
    // Stands for the F3 key by calling the edit's key handler directly. The search it opens must
    // have been announced to the script before.
    static void f3(TControl* e)
    {
        e->SetFocus();
        TKey key = VK_F3;
        RunHandler(nullptr, [&] { e->OnKeyDown(nullptr, key, Qt::NoModifier); });
    }
    // Gives the field of the open row as text, which is why numbers are compared with strings such
    // as "22" in this fixture.
    static QString campo(TF_Nota_Entrada_Detalhe_Novo* d, const char* nome) { return d->MainTable->FieldByName(nome)->AsString(); }
    // Answers the next search form by choosing the row whose column holds the value.
    template <class Form>
    void escolhe(const char* nomeForm, Form* form, const char* coluna, const Variant& valor)
    {
        // Captured by value, since the lambda runs after this method has returned. The form
        // pointer is read when the answer is queued, so the search form must exist by then, and
        // the column name must be a string that lives on, such as a literal.
        script.ExpectModal(QString::fromLatin1(nomeForm), [=](TForm*) {
            ASSERT_TRUE(form->Query->Locate(QString::fromUtf8(coluna), valor)) << coluna;
            clica(form->B_OK);
        });
    }
    // Collects a column in the order of the query and leaves the cursor at the end. Callers that
    // go on to choose a row therefore call Locate afterwards.
    QStringList colunaDaPesquisa(TQuery* q, const char* coluna)
    {
        QStringList out;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QString::fromUtf8(coluna))->AsString();
        return out;
    }
    QString shot(const QString& name) { return QDir(korvel::test::binaryDir()).filePath(name); }
    // Takes the picture at a fixed size and then maximises the form again, because the body goes
    // on using it.
    void retrato(TForm* f, const QString& name)
    {
        f->setWindowState(Qt::WindowNoState);
        f->setGeometry(0, 0, 1366, 740);
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(f, shot(name)));
        f->setWindowState(Qt::WindowMaximized);
    }

    // One script serves the whole test, so Shown() also counts the detail form and the windows of
    // earlier invoices. The checks by position rely on that.
    UiScript script;
};

// --- the category --------------------------------------------------------------------------------

struct CasoCategoria {
    int codigo;
    const char* nome;
    const char* parceiro;     // caption of the partner label
    // What the category fills in on the empty header: the model code, the kind and the series.
    const char* modelo, *especie, *serie;
    // Filled by position in the table below. The flags stand for something shown, except the last,
    // which tells whether the access key can be typed.
    bool transporte, energia, impostos, outrosImpostos, invoice, equipamento, origem, ufDestino, chave;
};

// Seven categories, each on a new invoice, typed as a code in DBEdit28. Leaving that edit does all
// the work checked here. Category 3, for example, brings model 57, kind CTe and series 1, and
// shows the transport tab and the destination state.
TEST_F(Cabecalho, EachCategoryShapesTheHeaderOfANewInvoice)
{
    const CasoCategoria casos[] = {
        {1, "Compra de matéria-prima", "Fornecedor", "55", "NFe", "001", false, false, true, false, false, false, false, false, true},
        {3, "Frete sobre compras", "Fornecedor", "57", "CTe", "1", true, false, true, false, false, false, false, true, true},
        {4, "Devolução de venda", "Cliente", "55", "NFe", "3", false, false, true, false, false, false, false, false, false},
        {5, "Material de uso e consumo", "Fornecedor", "01", "NF", "1", false, false, true, true, false, false, false, false, false},
        {21, "Energia elétrica", "Fornecedor", "66", "NF3e", "001", false, true, true, false, false, false, false, false, true},
        {23, "Importação de equipamentos", "Fornecedor", "55", "NFe", "001", true, false, true, false, true, true, false, false, true},
        {26, "Complemento de preço", "Fornecedor", "55", "NFe", "001", false, false, true, false, false, false, true, false, true},
    };
    for (const CasoCategoria& c : casos) {
        // Names the category in a failure, since all seven cases run through the same lines.
        SCOPED_TRACE(c.codigo);
        novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
            digita(d, d->DBEdit28, QString::number(c.codigo));
            EXPECT_EQ(campo(d, "NOME_CATEGORIA"), QString::fromUtf8(c.nome));
            EXPECT_EQ(d->Label1->Caption(), QString::fromLatin1(c.parceiro));
            // The std::string makes this a comparison of text; two plain char pointers would be
            // compared by address. The same edit is bound to another field when the partner is a
            // client.
            EXPECT_EQ(d->DBEdit1->DataField(), c.parceiro == std::string("Cliente") ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR");
            EXPECT_EQ(campo(d, "CODIGO_MODELO_DOCUMENTO"), QString::fromLatin1(c.modelo));
            EXPECT_EQ(campo(d, "ESPECIE"), QString::fromLatin1(c.especie));
            EXPECT_EQ(campo(d, "SERIE"), QString::fromLatin1(c.serie));
            EXPECT_EQ(d->tbsTransporte->TabVisible(), c.transporte);
            EXPECT_EQ(d->tbsEnergia->TabVisible(), c.energia);
            EXPECT_EQ(d->TabSheetImpostos->TabVisible(), c.impostos);
            EXPECT_EQ(d->GrOutrosImpostos->Visible(), c.outrosImpostos);
            EXPECT_EQ(d->TabInvoice->TabVisible(), c.invoice);
            EXPECT_EQ(d->TabSheetEquipamento->TabVisible(), c.equipamento);
            EXPECT_EQ(d->dbNFOrigem->Visible(), c.origem);
            EXPECT_EQ(d->LblNFOrigem->Visible(), c.origem);
            EXPECT_EQ(d->edtUFDestino->Visible(), c.ufDestino);
            EXPECT_EQ(d->DBEdit_ChaveAcessoNFe->Enabled(), c.chave) << "typed only for a partner's electronic document";
            // Hidden for all seven, freight category 3 included, because the invoice is new and
            // not saved.
            EXPECT_EQ(d->TabSheetFrete->TabVisible(), false);
            if (c.codigo == 21) {
                // The company's connection type and voltage group fill the empty energy fields.
                EXPECT_EQ(campo(d, "CODIGO_TIPO_LIGACAO"), "3");
                EXPECT_EQ(campo(d, "CODIGO_GRUPO_TENSAO"), "4");
            }
            // The equipment import also shows the volumes panel and sets a flag on the form,
            // neither of which has a column in the table.
            if (c.codigo == 23) {
                EXPECT_TRUE(d->PnlQuantVol->Visible());
                EXPECT_TRUE(d->v_nf_importacao_cat108);
            }
            if (c.codigo == 1)
                retrato(d, QStringLiteral("invoices_header_purchase.png"));
            if (c.codigo == 3)
                retrato(d, QStringLiteral("invoices_header_freight.png"));
        });
        // Checked inside the loop so that a database error is reported under the category that
        // caused it.
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    }
}

// Goes from a return category to a purchase category on one invoice, because the second has to
// undo what the first set: the partner, the origin and the locked edits.
TEST_F(Cabecalho, AnOwnReturnTakesTheReturnSeriesAndLeavesItsNumberToTheSave)
{
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "4");
        // "D" marks the return; the purchase category further down turns it into "M".
        EXPECT_EQ(campo(d, "ORIGEM"), "D");
        EXPECT_EQ(campo(d, "IMPRIME_NOTA"), "1");
        EXPECT_EQ(campo(d, "NOTA_ENTRADA"), "") << "no number is drawn before the save";
        // The edits that identify the document are locked, as the invoice is the company's own and
        // its identity is not typed.
        for (TDBEdit* e : {d->edtEspecie, d->DBEdit3, d->edtNotaEntrada, d->edtDocumento, d->edtNumeroComplemento})
            EXPECT_FALSE(e->Enabled()) << e->Name().toStdString();
        // Back to a purchase category: the supplier again, the client cleared.
        d->MainTable->FieldByName("CODIGO_CLIENTE")->SetAsInteger(500);
        // Typing the purchase category must drop the client set just above, or the invoice would
        // keep a client next to its supplier.
        digita(d, d->DBEdit28, "1");
        EXPECT_EQ(d->Label1->Caption(), "Fornecedor");
        EXPECT_EQ(campo(d, "CODIGO_CLIENTE"), "");
        EXPECT_EQ(campo(d, "ORIGEM"), "M");
        EXPECT_TRUE(d->edtNotaEntrada->Enabled());
    });
    // Counts the whole table without a filter, so it also relies on the demo data holding no drawn
    // number.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.NUMERACAO_NFE"), "0") << "nothing drawn by typing the header";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Covers both directions: category 22 sets the totals to zero and locks them, and category 1 gives
// the edits back.
TEST_F(Cabecalho, AFixedAssetCreditCategoryZeroesAndLocksTheTotals)
{
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // A total is put in first, so the zero checked below shows that the category overwrote it.
        d->MainTable->FieldByName("TOTAL_PRODUTOS")->SetAsFloat(120);
        digita(d, d->DBEdit28, "22");
        for (const char* total : {"TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO", "VALOR_TOTAL"})
            EXPECT_EQ(campo(d, total), "0") << total;
        // Locked edits also take the menu colour, and both have to be undone together when the
        // category changes.
        for (TDBEdit* e : {d->DBEdit7, d->DBEdit8, d->DBEdit9, d->DBEdit29, d->DBEdit10}) {
            EXPECT_FALSE(e->Enabled());
            EXPECT_EQ(e->Color(), clMenu());
        }
        // Titles are blocked as well, by the button and by the menu entry, since the invoice has
        // no value to pay.
        EXPECT_FALSE(d->b_add_vencimento->Enabled());
        EXPECT_FALSE(d->AdicionaTitulo1->Enabled());
        // A purchase category gives them back.
        digita(d, d->DBEdit28, "1");
        EXPECT_TRUE(d->DBEdit7->Enabled());
        EXPECT_EQ(d->DBEdit7->Color(), clWindow());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Compares two ways to reach a category. The search leaves out 24 and 25 altogether, while typing
// them is accepted without a message and merely finds no name.
TEST_F(Cabecalho, TheCategorySearchOffersOnlyActiveCategoriesGrantedToTheUser)
{
    QStringList oferecidas;
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // A requester is set beforehand so that its removal by the new category can be seen.
        d->MainTable->FieldByName("CODIGO_FUNCIONARIO")->SetAsInteger(101);
        script.ExpectModal("F_PesquisaGlobal", [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal;
            // The column is read before Locate, because reading it moves the cursor to the end.
            oferecidas = colunaDaPesquisa(p->Query, "Código");
            ASSERT_TRUE(p->Query->Locate("Código", Variant(21)));
            clica(p->B_OK);
        });
        f3(d->DBEdit28);
        EXPECT_EQ(campo(d, "SEQUENCIAL_CATEGORIA_ENTRADA"), "21");
        EXPECT_EQ(campo(d, "NOME_CATEGORIA"), "Energia elétrica");
        EXPECT_TRUE(d->tbsEnergia->TabVisible());
        EXPECT_EQ(campo(d, "CODIGO_FUNCIONARIO"), "") << "the requester is chosen again";
        // A typed category that is inactive or not granted only leaves the name empty.
        for (const char* codigo : {"24", "25", "99"}) {
            digita(d, d->DBEdit28, codigo);
            EXPECT_EQ(campo(d, "NOME_CATEGORIA"), "") << codigo;
        }
    });
    EXPECT_TRUE(oferecidas.contains("1"));
    EXPECT_TRUE(oferecidas.contains("21"));
    EXPECT_FALSE(oferecidas.contains("24")) << "inactive";
    EXPECT_FALSE(oferecidas.contains("25")) << "granted to another database user";
    // The three are the detail form, the search form and the question on leaving. A message for
    // one of the typed codes would make it four.
    EXPECT_EQ(script.Shown().size(), 3) << "no message for an unknown category";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Follows one invoice through series and models. The steps build on each other, so a refused value
// is put right before the next edit is left.
TEST_F(Cabecalho, TheModelAndTheSeriesAreCheckedAndFormatted)
{
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "1");
        // The model's series format pads a typed series.
        digita(d, d->DBEdit3, "7");
        EXPECT_EQ(campo(d, "SERIE"), "007");
        EXPECT_EQ(d->DBEdit3->Text(), "007");
        // Filled to three digits like the 7 before: 12 becomes 012.
        digita(d, d->DBEdit3, "12");
        EXPECT_EQ(campo(d, "SERIE"), "012");
        // A series that is no number is refused by the database's conversion.
        d->DBEdit3->SetText("A");
        // The exit handler is called directly, without digita, so that the exception reaches the
        // test. ORA-01722 is Oracle's error for text that is no number.
        try {
            d->DBEdit3Exit(d->DBEdit3);
            ADD_FAILURE() << "a letter series was formatted";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("ORA-01722")) << e.what();
        }
        // Puts a valid series back before the edit is left again, or the same conversion error
        // would come up in the next step.
        d->DBEdit3->SetText("12");
        // A model that is not registered.
        script.ExpectMessage("Modelo do Documento inválido ou não cadastrado!", mrOk);
        digita(d, d->edtModeloDocumento, "99");
        // The refusal takes away the key of the model as well as its description, so the header
        // does not keep half of the old model.
        EXPECT_EQ(campo(d, "ID_MODELO_DOCUMENTO_EFD"), "");
        EXPECT_EQ(campo(d, "DESCRICAO_MODELO_DOCUMENTO"), "");
        // The focus returns to the refused edit although digita had moved it to the memo.
        EXPECT_TRUE(d->edtModeloDocumento->Focused());
        // A transport model shows the transport tab; the energy model the energy tab.
        digita(d, d->edtModeloDocumento, "57");
        // The row stores the key of the model, here 2, while the clerk types its code, 57.
        EXPECT_EQ(campo(d, "ID_MODELO_DOCUMENTO_EFD"), "2");
        EXPECT_TRUE(d->tbsTransporte->TabVisible());
        digita(d, d->edtModeloDocumento, "06");
        EXPECT_FALSE(d->tbsTransporte->TabVisible());
        EXPECT_TRUE(d->tbsEnergia->TabVisible());
        EXPECT_FALSE(d->DBEdit_ChaveAcessoNFe->Enabled()) << "model 06 is no electronic document";
    });
    // Position 0 is the detail form itself, so the message about the model is at 1.
    EXPECT_EQ(script.Shown().at(1).icon, mtWarning);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The category's suggestions are for an empty header. Typing the same category again must not put
// them over what the clerk has chosen since.
TEST_F(Cabecalho, ACteCategoryFillsItsFreightAndTransportModalitiesOnce)
{
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "3");
        EXPECT_EQ(campo(d, "TIPO_FRETE"), "F");
        EXPECT_EQ(campo(d, "CODIGO_MODALIDADE_TRANSPORTE"), "01");
        EXPECT_EQ(campo(d, "DESCRICAO_MODALIDADE_TRANSP"), "Rodoviário");
        EXPECT_FALSE(d->cbTipoFrete->Enabled()) << "the category fixes the freight modality";
        // The clerk's own transport modality survives an exit with the same category and model.
        digita(d, d->DBEdit17, "03");
        // Modality 03 uses no number plate, so the edit for it goes away.
        EXPECT_EQ(campo(d, "UTILIZA_PLACA"), "0");
        EXPECT_FALSE(d->edtPlacaVeiculo->isVisibleTo(d));
        // The same category is typed once more; putting "01" back here would lose the clerk's
        // choice.
        digita(d, d->DBEdit28, "3");
        EXPECT_EQ(campo(d, "CODIGO_MODALIDADE_TRANSPORTE"), "03");
        // Freight modalities of the NF-e layout 4.00 company: every registered one.
        EXPECT_EQ(d->Q_ModalidadeFrete->RecordCount(), 6);
        // The order counts too: this is the sequence in which the query delivers the codes.
        EXPECT_EQ(colunaDaPesquisa(d->Q_ModalidadeFrete, "CODIGO"), (QStringList{"C", "F", "2", "3", "4", "9"}));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The list of freight modalities depends on the company's layout version and is read again
// whenever the category edit is left.
TEST_F(Cabecalho, OnlyTheSixClassicFreightModalitiesBeforeLayoutFour)
{
    // Adds a seventh modality, code 5, and sets company 1 back to layout 3.10. Without the extra
    // row both layouts would give six and the test could not tell them apart.
    run("BEGIN INSERT INTO KORVEL_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (5, 'Outra modalidade'); "
        "UPDATE KORVEL_VEN.PARAMETROS SET VERSAO_XML_NFE = '3.10' WHERE CODIGO_EMPRESA = 1; END;");
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "3");
        // Six of the seven registered rows: the added one is held back under 3.10.
        EXPECT_EQ(d->Q_ModalidadeFrete->RecordCount(), 6);
        // The version changes while the form is open, and typing the category again is enough for
        // the form to notice.
        run("UPDATE KORVEL_VEN.PARAMETROS SET VERSAO_XML_NFE = '4.00' WHERE CODIGO_EMPRESA = 1");
        digita(d, d->DBEdit28, "3");
        EXPECT_EQ(d->Q_ModalidadeFrete->RecordCount(), 7);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// --- header lookups --------------------------------------------------------------------------------

struct RecusaDeCodigo {
    // Also used to find the edit, by the field it is bound to.
    const char* campo;
    const char* texto;
    const char* mensagem;
    // Tells the kinds of refusal apart: an unknown code is a warning, an inactive carrier an
    // error.
    TMsgDlgType icone;
    const char* depois;   // the field's value afterwards
};

// Each case uses a new invoice of freight category 3. In all three the refused code stays in the
// field: the message tells the clerk but takes nothing away.
TEST_F(Cabecalho, EachLookupRefusesWhatIsNotRegistered)
{

    const RecusaDeCodigo casos[] = {
        {"SEQUENCIAL_TRANSPORTADORA", "99", "Tranportadora não encontrada ou não cadastrada!", mtWarning, "99"},
        {"SEQUENCIAL_TRANSPORTADORA", "2", "Atenção! Essa Transportadora encontra-se inativada no Sistema.", mtError, "2"},
        {"CODIGO_MODALIDADE_TRANSPORTE", "77", "Modalidade de Transporte não encontrada!", mtWarning, "77"},
    };
    for (const RecusaDeCodigo& c : casos) {
        SCOPED_TRACE(c.mensagem);
        novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
            digita(d, d->DBEdit28, "3");
            // The edits sit on the transport tab, which has to be the active page before one of
            // them can take the focus.
            d->PageControl2->SetActivePage(d->tbsTransporte);
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            TDBEdit* e = nullptr;
            // Searches all edits of the form, nested ones included, for the one bound to the field
            // of the case. If several were bound to it, the last would be used.
            for (TDBEdit* x : d->findChildren<TDBEdit*>())
                if (x->DataField() == QLatin1String(c.campo))
                    e = x;
            // Stops the case before the null pointer is used, should no edit be bound to that
            // field.
            ASSERT_NE(e, nullptr);
            // The script still holds the windows of the earlier cases, so the count is taken now
            // and compared after the typing.
            const int antes = script.Shown().size();
            digita(d, e, QString::fromLatin1(c.texto));
            ASSERT_EQ(script.Shown().size(), antes + 1);
            EXPECT_EQ(script.Shown().last().icon, c.icone);
            EXPECT_EQ(campo(d, c.campo), QString::fromLatin1(c.depois));
            // The clerk empties the refused code before leaving.
            e->SetText(QString());
            // The field is emptied along with the text, so that the refused code is not checked
            // again when the form is left.
            d->MainTable->FieldByName(c.campo)->Clear();
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Runs through the lookups on one freight invoice, with a code typed into the edit or a row chosen
// in the search. Either way has to fill the same description field.
TEST_F(Cabecalho, LookupsFillTheirDescriptionsByCodeAndBySearch)
{
    // One PL/SQL block, so both changes are made in a single call. Category 3 is also freed from
    // the purchase order it would otherwise require.
    run("BEGIN INSERT INTO KORVEL_GER.GRUPO_WORKFLOW (ID_GRUPO_WORKFLOW, ID_TABELA_BASE, ATIVO) VALUES (1, 1, 1); "
        "UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_ORDEM_COMPRA = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3; END;");
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "3");
        // Brings the page of the carrier, modality and city edits to the front, so that they can
        // take the focus.
        d->PageControl2->SetActivePage(d->tbsTransporte);
        // Carrier by code: its name, plate and plate state.
        digita(d, d->DBEdit13, "1");
        EXPECT_EQ(campo(d, "RAZAO_SOCIAL"), "Transportadora Rodosul Ltda");
        EXPECT_EQ(campo(d, "PLACA_VEICULO"), "MRS4B21");
        EXPECT_EQ(campo(d, "UF_PLACA"), "PR");
        // A carrier of 0 clears the name without a message.
        digita(d, d->DBEdit13, "0");
        EXPECT_EQ(campo(d, "RAZAO_SOCIAL"), "");
        // Carrier by search (F3), word search over the name.
        escolhe("F_PesquisaGlobal", framework::F_PesquisaGlobal, "Código", Variant(1));
        // The name was emptied by the code 0 just before, so finding it again shows that the
        // search filled it.
        f3(d->DBEdit13);
        EXPECT_EQ(campo(d, "SEQUENCIAL_TRANSPORTADORA"), "1");
        EXPECT_EQ(campo(d, "RAZAO_SOCIAL"), "Transportadora Rodosul Ltda");
        // Transport modality by search.
        escolhe("F_PesquisaGlobal", framework::F_PesquisaGlobal, "Código", Variant(QStringLiteral("03")));
        // Opened by its button where the carrier used F3. The code is passed as text, since it has
        // a leading zero.
        clica(d->b_modalidade);
        EXPECT_EQ(campo(d, "DESCRICAO_MODALIDADE_TRANSP"), "Aquaviário");
        // Cities by code and by the multi-field search.
        digita(d, d->DBEdit19, "5208707");
        EXPECT_EQ(campo(d, "CID_ORIG_DESC"), "Goiânia");
        // The destination city comes from the other search form, so the answer names
        // F_PesquisaGlobal5 and passes that form's pointer.
        escolhe("F_PesquisaGlobal5", framework::F_PesquisaGlobal5, "Código", Variant(5107602));
        f3(d->DBEdit22);
        EXPECT_EQ(campo(d, "DESTINO_FRETE"), "5107602");
        EXPECT_EQ(campo(d, "CID_DEST_DESC"), "Rondonópolis");
        // No message is announced for this code, in contrast to an unknown carrier or modality.
        digita(d, d->DBEdit22, "1");
        EXPECT_EQ(campo(d, "CID_DEST_DESC"), "") << "an unknown city only empties its name";
        // Currency by search and by code.
        escolhe("F_PesquisaGlobal", framework::F_PesquisaGlobal, "Código", Variant(2));
        f3(d->DBEdit31);
        EXPECT_EQ(campo(d, "DESCRICAO_INDICE"), "Dólar");
        // Company by search.
        escolhe("F_PesquisaGlobal", framework::F_PesquisaGlobal, "Código Empresa", Variant(2));
        clica(d->b_empresa);
        EXPECT_EQ(campo(d, "CODIGO_EMPRESA"), "2");
        EXPECT_EQ(campo(d, "CODIGO_PAIS"), "55") << "the company's country by its key";
        // Requester by code.
        digita(d, d->DBEdit11, "101");
        EXPECT_EQ(campo(d, "NOME"), "Ana Paula Souza");
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// First the rule that expenses need a product value, then the sum of all parts of the invoice.
TEST_F(Cabecalho, TotalsAddUpAndExpensesNeedProducts)
{
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "1");
        script.ExpectMessage("Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!", mrOk);
        // Written straight into the field so that the expense stands there while the product value
        // is still missing.
        d->MainTable->FieldByName("DESPESAS_ACESSORIAS")->SetAsFloat(10);
        // Called directly to see the abort, which digita would swallow.
        EXPECT_THROW(d->DBEdit9Exit(d->DBEdit9), EAbort);
        EXPECT_EQ(script.Shown().last().icon, mtError);
        d->MainTable->FieldByName("DESPESAS_ACESSORIAS")->SetAsFloat(0);
        // The form keeps its own copy of the expenses; it is set back along with the field, so
        // that the sum below starts clean.
        d->new_despesas_acessorias = 0;
        digita(d, d->DBEdit7, "1000,00");
        digita(d, d->DBEdit6, "50,00");
        digita(d, d->DBEdit9, "10,00");
        digita(d, d->DBEdit27, "20,00");
        digita(d, d->DBEdit26, "5,00");
        digita(d, d->DBEdit8, "30,00");
        // 1000 + 50 + 10 + 20 + 5 - 30 = 1055: the amount typed last is taken off.
        EXPECT_EQ(d->MainTable->FieldByName("VALOR_TOTAL")->AsFloat(), 1055.0);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// --- partner ----------------------------------------------------------------------------------

TEST_F(Cabecalho, TheSupplierIsFoundByCodeByTaxNumberAndBySearch)
{
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "1");
        // The tax number alone leads to the code, the name and the state of the supplier.
        digita(d, d->DBEdtCNPJPessoa, "61590328000108");
        EXPECT_EQ(campo(d, "CODIGO_FORNECEDOR"), "11");
        EXPECT_EQ(campo(d, "RAZAO_SOCIAL_FORNECEDOR"), "Embalagens Plásticas Minuano Ltda");
        EXPECT_EQ(campo(d, "UF_CLIENTE_FORNECEDOR"), "RS");
        EXPECT_FALSE(d->panel_propriedade->Visible()) << "a supplier without rural property";
        // A producer with properties offers the property panel; the property gives the state.
        escolhe("F_PesquisaGlobal5", framework::F_PesquisaGlobal5, "Código", Variant(14));
        // The button opens the search and replaces supplier 11 by 14.
        clica(d->b_fornecedor);
        EXPECT_EQ(campo(d, "CODIGO_FORNECEDOR"), "14");
        EXPECT_TRUE(d->panel_propriedade->Visible());
        // Property 302 is chosen among those of supplier 14, and its state MT takes the place of
        // the supplier's.
        escolhe("F_PesquisaGlobal5", framework::F_PesquisaGlobal5, "Código", Variant(302));
        clica(d->b_propriedade);
        EXPECT_EQ(campo(d, "DESC_PROPRIEDADE_RURAL"), "Retiro São José");
        EXPECT_EQ(campo(d, "UF_CLIENTE_FORNECEDOR"), "MT");
        // An inactive supplier's entity is refused.
        script.ExpectMessage("Atenção! Esse Fornecedor encontra-se inativado no Sistema.", mrOk);
        digita(d, d->DBEdit1, "16");
        EXPECT_EQ(campo(d, "CODIGO_FORNECEDOR"), "");
        // Empties the edit, so the refused code does not come up again when the form is left.
        d->DBEdit1->SetText(QString());
    });
    const auto& shown = script.Shown();
    // Makes sure there are two entries before the last but one is read.
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.at(shown.size() - 2).icon, mtError) << "the refusal, before the close question";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A tax number that fits two suppliers cannot decide by itself, so the form offers a list of just
// those two.
TEST_F(Cabecalho, SuppliersSharingATaxNumberAreChosenInAListAndClientsTakeTheFirst)
{
    // Gives the demo's supplier 11 a second one, code 40, with the same tax number.
    run("INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF) "
        "VALUES (40, 2, 'Embalagens Minuano Filial Bento', '61590328000108', 'RS')");
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "1");
        QStringList oferecidos;
        script.ExpectModal("F_PesquisaGlobal5", [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            oferecidos = colunaDaPesquisa(p->Query, "Código");
            ASSERT_TRUE(p->Query->Locate("Código", Variant(40)));
            clica(p->B_OK);
        });
        digita(d, d->DBEdtCNPJPessoa, "61590328000108");
        // Both suppliers of the number, and no others, in the order of their codes.
        EXPECT_EQ(oferecidos, (QStringList{"11", "40"}));
        EXPECT_EQ(campo(d, "CODIGO_FORNECEDOR"), "40");
        EXPECT_EQ(campo(d, "RAZAO_SOCIAL_FORNECEDOR"), "Embalagens Minuano Filial Bento");
        // Cancelling the list leaves the supplier empty.
        script.ExpectModal("F_PesquisaGlobal5", [&](TForm*) { clica(framework::F_PesquisaGlobal5->B_Cancela); });
        // Takes away supplier 40 first; otherwise the check after the cancelled list could be
        // reading the earlier choice.
        d->MainTable->FieldByName("CODIGO_FORNECEDOR")->Clear();
        digita(d, d->DBEdtCNPJPessoa, "61590328000108");
        EXPECT_EQ(campo(d, "CODIGO_FORNECEDOR"), "");
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The edit for the tax number is the same as for a supplier, but under return category 4 it looks
// among the clients and leaves the supplier field alone.
TEST_F(Cabecalho, AReturnTakesItsClient)
{
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "4");
        digita(d, d->DBEdtCNPJPessoa, "55219837000118");
        EXPECT_EQ(campo(d, "CODIGO_CLIENTE"), "500");
        EXPECT_EQ(campo(d, "RAZAO_SOCIAL_CLIENTE"), "Supermercados Planalto Ltda");
        EXPECT_EQ(campo(d, "NOME_CLIENTE_FORNECEDOR"), "Supermercados Planalto Ltda");
        EXPECT_EQ(campo(d, "CODIGO_FORNECEDOR"), "");
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The carrier is found through the entity that it shares with the partner. On a new invoice it
// follows each change of partner without asking.
TEST_F(Cabecalho, ACteSuggestsTheCarrierOfItsPartnersOwnEntity)
{
    // Supplier 12 is the carrier Rodosul's own entity (3); its supplier code is not an entity key.
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "3");
        digita(d, d->DBEdit1, "12");
        EXPECT_EQ(campo(d, "SEQUENCIAL_TRANSPORTADORA"), "1");
        EXPECT_EQ(campo(d, "RAZAO_SOCIAL"), "Transportadora Rodosul Ltda");
        // A partner without a carrier clears it on a new invoice.
        digita(d, d->DBEdit1, "11");
        EXPECT_EQ(campo(d, "SEQUENCIAL_TRANSPORTADORA"), "");
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Calls the check on the detail form that the list holds, without showing it. The arguments are
// the material, the company and the warehouse, as the texts of the two refusals confirm.
TEST_F(Cabecalho, TheWarehouseCheckNamesTheWarehouseOrSaysWhy)
{
    abreLista();
    TF_Nota_Entrada_Detalhe_Novo* d = lista->F_Detalhe;
    // Warehouse 2 belongs to the material but is switched off, while 3 does not fit the company or
    // the material. Each has its own message.
    script.ExpectMessage("Operação não permitida! Almoxarifado 2 desativado para o Material 1002! Verifique o cadastro de Materiais!", mrOk);
    script.ExpectMessage("ATENÇÃO: O almoxarifado 3 não pertence a empresa 1, ou não pertence ao material 1002! Por favor, verifique! ", mrOk);
    EXPECT_EQ(d->ValidaAlmoxarifado(1002, 1, 1), "Almoxarifado Central");
    EXPECT_EQ(d->ValidaAlmoxarifado(1002, 1, 2), "");
    EXPECT_EQ(d->ValidaAlmoxarifado(1002, 1, 3), "");
    EXPECT_EQ(script.Pending(), 0);
    // No form is shown in this test, so the first message is at position 0.
    EXPECT_EQ(script.Shown().at(0).icon, mtError);
}

// --- freight links ---------------------------------------------------------------------------

TEST_F(Cabecalho, AFreightInvoiceLinksTheGoodsInvoicesItCarried)
{
    // Invoice 903 is the carrier's freight invoice; invoices 901 and 902 of supplier 11 share the number 5005.
    run("BEGIN INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, SEQUENCIAL_CATEGORIA_ENTRADA, ID_MODELO_DOCUMENTO_EFD, CODIGO_INDICE, SITUACAO, ORIGEM) "
        "VALUES (903, 1, 77, '1', 'CTe', 12, TRUNC(SYSDATE), TRUNC(SYSDATE), 90, 90, 3, 3, 1, 'A', 'M'); "
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, SITUACAO) "
        "VALUES (901, 1, 5005, '1', 'NFe', 11, TRUNC(SYSDATE) - 9, TRUNC(SYSDATE) - 8, 700, 2, 1, 'F'); "
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, SITUACAO) "
        "VALUES (902, 1, 5005, '2', 'NFe', 11, TRUNC(SYSDATE) - 3, TRUNC(SYSDATE) - 2, 300, 2, 1, 'F'); END;");
    // Read from the database in the format of the message, since the seeded dates are counted from
    // today.
    const QString entradaFrete = valor("SELECT TO_CHAR(DATA_ENTRADA, 'DD/MM/YYYY') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 903");
    abreLista();
    posiciona(903);
    // Filled inside the search and checked after both forms have closed.
    QStringList ordem;
    script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* f) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
        // Queued from within the detail form, because the freight form opens on top of it when
        // b_add_frete is clicked.
        script.ExpectModal("F_Nota_Entrada_Frete_Novo", [&](TForm*) {
            TF_Nota_Entrada_Frete_Novo* r = F_Nota_Entrada_Frete_Novo;
            EXPECT_FALSE(r->b_Nota->Enabled()) << "no supplier yet";
            digita(d, r->DBEdit1, "11");   // leaves the supplier edit
            // digita moved the focus of the detail form. The freight form has its own active
            // control, so its supplier edit is entered and left here once more.
            r->DBEdit1->SetFocus();
            r->SetActiveControl(r->DBEdit2);
            // The freight form writes into a query of the detail form, which is why the name can
            // be read there.
            EXPECT_EQ(d->Q_Frete_Nota->FieldByName("RAZAO_SOCIAL")->AsString(), "Embalagens Plásticas Minuano Ltda");
            EXPECT_TRUE(r->b_Nota->Enabled());
            r->DBEdit2->SetText("5005");
            // Leaves the number edit. The answers are queued after this line, so the lookup of the
            // number is expected with the save and not with the exit.
            r->SetActiveControl(r->DBEdit1);
            // Two invoices of the number: a warning, then the list, newest first.
            script.ExpectMessage("Existe  mais de uma Nota de Entrada com o Número 5005 cadastrada para este Fornecedor", mrOk);
            script.ExpectModal("F_PesquisaGlobal2", [&](TForm*) {
                auto* p = framework::F_PesquisaGlobal2;
                ordem = colunaDaPesquisa(p->Query, "Sequencial");
                // Takes the older one, entered eight days ago. The freight invoice entered today,
                // so the question about the dates has to follow.
                ASSERT_TRUE(p->Query->Locate("Sequencial", Variant(901)));
                clica(p->B_OK);
            });
            // The chosen invoice entered on another day than the freight invoice: asked first.
            script.ExpectMessage(QStringLiteral("possui data entrada %1 diferente da nota do frete %2, deseja prosseguir ?")
                                     .arg(valor("SELECT TO_CHAR(DATA_ENTRADA, 'DD/MM/YYYY') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
                                          entradaFrete),
                                 mrYes);
            clica(r->B_Grava);
            // Saving may already have closed the form, and a hidden form must not be clicked.
            if (r->isVisible())
                clica(r->B_Sair);
        });
        clica(d->b_add_frete);
        EXPECT_EQ(d->Q_Frete_Nota->RecordCount(), 1);
        // 700,00 is the value of invoice 901; its double 902 would show 300,00.
        EXPECT_EQ(d->Q_Frete_Nota->FieldByName("VALOR_TOTAL")->DisplayText(), "700,00");
        // No question is announced here: the link is a row of its own and does not change the
        // invoice.
        clica(d->B_Sair);
    });
    clica(lista->B_Altera);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(ordem, (QStringList{"902", "901"})) << "newest issue first";
    // The freight invoice comes first and the goods invoice second, and the single row shows that
    // 902 was not linked.
    EXPECT_EQ(Rows("SELECT SEQUENCIAL_NOTA_FRETE, SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.FRETE_NOTA_ENTRADA"),
              (std::vector<std::vector<QString>>{{"903", "901"}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

namespace {

// Three receptions cover the rule: 71 is free, 72 is held by invoice 1 and 73 is of another
// entity. The search and the typed code must agree on them.
TEST_F(Cabecalho, AReceptionIsOfferedAndAcceptedOnlyWhileNoInvoiceHoldsIt)
{
    // The first statement makes category 1 ask for a reception, which shows the panel checked
    // below. Receptions 71 and 72 carry entity 2, that of supplier 11, and 73 carries entity 3.
    run("BEGIN UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITA_NUMERO_RECEPCAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1; "
        "INSERT INTO KORVEL_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE, DATA_RECEPCAO, NUMERO_ROMANEIO) "
        "VALUES (71, 1, 6001, '1', 2, TRUNC(SYSDATE), 310); "
        "INSERT INTO KORVEL_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE, DATA_RECEPCAO, NUMERO_ROMANEIO) "
        "VALUES (72, 1, 6002, '1', 2, TRUNC(SYSDATE), 311); "
        "INSERT INTO KORVEL_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE, DATA_RECEPCAO, NUMERO_ROMANEIO) "
        "VALUES (73, 1, 6003, '1', 3, TRUNC(SYSDATE), 312); "
        "UPDATE KORVEL_MAT.NOTA_ENTRADA SET ID_RECEPCAO_PRODUTO = 72 WHERE SEQUENCIAL_NOTA_ENTRADA = 1; END;");
    QStringList oferecidas;
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "1");
        EXPECT_TRUE(d->PnRecepcao->Visible());
        // The supplier is typed before the search, because the receptions offered depend on it.
        digita(d, d->DBEdit1, "11");
        script.ExpectModal("F_PesquisaGlobal5", [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            oferecidas = colunaDaPesquisa(p->Query, "Código Recepção");
            ASSERT_TRUE(p->Query->Locate("Código Recepção", Variant(71)));
            clica(p->B_OK);
        });
        clica(d->SpeedButton7);
        EXPECT_EQ(campo(d, "ID_RECEPCAO_PRODUTO"), "71");
        // Taken by another invoice, or another supplier's: refused and cleared.
        for (const char* recepcao : {"72", "73"}) {
            // Queued once per pass. Both reasons for refusing give the same text, so the clerk is
            // not told which one applied.
            script.ExpectMessage("Recepção do Produto não informada no Sistema!", mrOk);
            digita(d, d->DBEdit16, recepcao);
            EXPECT_EQ(campo(d, "ID_RECEPCAO_PRODUTO"), "") << recepcao;
        }
    });
    EXPECT_EQ(oferecidas, QStringList{"71"}) << "the supplier's receptions that no invoice holds";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Two invoices that differ in supplier and number: 905 of supplier 11 and 906 of supplier 13. Just
// the first may be offered as the origin.
TEST_F(Cabecalho, TheOriginInvoiceOfAComplementComesFromTheSuppliersInvoices)
{
    run("BEGIN INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, SITUACAO) "
        "VALUES (905, 1, 6006, '4', 'NFe', 11, TRUNC(SYSDATE) - 5, TRUNC(SYSDATE) - 4, 800, 2, 1, 'F'); "
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, SITUACAO) "
        "VALUES (906, 1, 6007, '4', 'NFe', 13, TRUNC(SYSDATE) - 5, TRUNC(SYSDATE) - 4, 800, 2, 1, 'F'); END;");
    QStringList chaves;
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // Category 26 is the one that shows the origin edit, and the supplier typed next narrows
        // the search.
        digita(d, d->DBEdit28, "26");
        digita(d, d->DBEdit1, "11");
        script.ExpectModal("F_PesquisaGlobal5", [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            chaves = colunaDaPesquisa(p->Query, "Chave NF");
            ASSERT_TRUE(p->Query->Locate("Chave NF", Variant(905)));
            clica(p->B_OK);
        });
        f3(d->dbNFOrigem);
        // The clerk chooses by key, 905, but the header receives the number and the series of that
        // invoice.
        EXPECT_EQ(campo(d, "NOTA_COMPLEMENTO"), "6006");
        EXPECT_EQ(campo(d, "SERIE_COMPLEMENTO"), "4");
        EXPECT_EQ(campo(d, "CODIGO_FORNECEDOR"), "11");
    });
    EXPECT_TRUE(chaves.contains("905"));
    EXPECT_FALSE(chaves.contains("906")) << "another supplier's invoice";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

namespace {

// Takes one invoice through the conditions of a commission closing: a supplier must be given, the
// closing must be valid, and it must belong to that supplier's representative.
TEST_F(Cabecalho, ASaleCommissionClosingBelongsToTheSuppliersRepresentative)
{
    // The category must check commissions for the panel and its edit to appear.
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET VALIDA_COMISSAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
    QStringList oferecidos;
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "2");
        EXPECT_TRUE(d->PnlContaCorrente->Visible());
        EXPECT_FALSE(d->Pnl_FechamentoComissaEntidade->Visible());
        // Without a supplier the button answers with this message and does not open the search.
        script.ExpectMessage("Informe o Fornecedor!", mrOk);
        clica(d->SbtContaCorrente);
        digita(d, d->DBEdit1, "11");
        // The search compares with the start day; the check with the stored start, time included.
        script.ExpectModal("F_PesquisaGlobal5", [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            oferecidos = colunaDaPesquisa(p->Query, "Código Fechamento Comissão");
            // 802 is offered by the search and then refused by the check, which is the difference
            // the test is after.
            ASSERT_TRUE(p->Query->Locate("Código Fechamento Comissão", Variant(802)));
            clica(p->B_OK);
        });
        // Queued before F3, because choosing the row already runs the check.
        script.ExpectMessage("Comissão de Fechamento inválida ou não foi fechada a comissão!", mrOk);
        f3(d->edtContaCorrenteAgente);
        EXPECT_EQ(campo(d, "ID_CONTA_CORRENTE_AGENTE"), "");
        // Closing 801 passes both the search and the check.
        digita(d, d->edtContaCorrenteAgente, "801");
        EXPECT_EQ(campo(d, "ID_CONTA_CORRENTE_AGENTE"), "801");
        // Another supplier's invoice cannot carry it.
        d->MainTable->FieldByName("CODIGO_FORNECEDOR")->SetAsInteger(13);
        script.ExpectMessage("Fornecedor informado na nota diferente do representante informado no fechamento da comissão!", mrOk);
        // The same code that was accepted a moment ago; the change of supplier alone makes it
        // fail.
        digita(d, d->edtContaCorrenteAgente, "801");
        EXPECT_EQ(campo(d, "ID_CONTA_CORRENTE_AGENTE"), "");
    });
    EXPECT_EQ(oferecidos, (QStringList{"801", "802"}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The purchase side has its own panel, field and messages. 851 is accepted, 853 belongs to another
// entity and 852 is not found among the closings that may be used.
TEST_F(Cabecalho, APurchaseCommissionClosingMustBeClosedWithoutTitleAndBelongToTheSupplier)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET VALIDA_COMISSAO_COMPRA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5");
    QStringList oferecidos;
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "5");
        EXPECT_TRUE(d->Pnl_FechamentoComissaEntidade->Visible());
        // The caption is checked because it tells the clerk which kind of commission the panel
        // asks for.
        EXPECT_EQ(d->Lb_ComissaoEntidade->Caption(), "Fechamento Comissão Compra");
        digita(d, d->DBEdit1, "11");
        script.ExpectModal("F_PesquisaGlobal5", [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            oferecidos = colunaDaPesquisa(p->Query, "Código Fechamento Comissão");
            ASSERT_TRUE(p->Query->Locate("Código Fechamento Comissão", Variant(851)));
            clica(p->B_OK);
        });
        f3(d->DBE_ComissaoEntidade);
        EXPECT_EQ(campo(d, "ID_CONTA_CORRENTE_ENTIDADE"), "851");
        script.ExpectMessage("Fornecedor informado na nota diferente da entidade informada no fechamento da comissão!", mrOk);
        digita(d, d->DBE_ComissaoEntidade, "853");
        EXPECT_EQ(campo(d, "ID_CONTA_CORRENTE_ENTIDADE"), "");
        // One message covers all reasons for not finding a closing. Its line breaks and the spaces
        // before them belong to the expected text.
        script.ExpectMessage("Código de Fechamento não Localizado!\nVerifique se a Comissão Compra foi fechada ou \n"
                             "Se este fechamento já foi relacionado a um outra Nota Entrada ou \n"
                             "Se está setado a Data de Início do Processo de Fechamento de Comissão de Compra no Config do Sistema ou \n"
                             "Se a Espécie de Comissão de Fechamento está configurada para gerar título a pagar!",
                             mrOk);
        digita(d, d->DBE_ComissaoEntidade, "852");
        EXPECT_EQ(campo(d, "ID_CONTA_CORRENTE_ENTIDADE"), "");
    });
    EXPECT_EQ(oferecidos, QStringList{"851"}) << "closed, of the supplier's entity, and not paid by a title";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

namespace {

// Looks at the partner edits before anything is typed: an opened return has to bind them to the
// client, and a new invoice opened next has to bind them to the supplier again.
TEST_F(Cabecalho, ChangingAReturnShowsItsClientAndANewInvoiceItsSupplier)
{
    abreLista();
    // Closed invoices are added to the list and the search is run again, so that invoice 10 can be
    // found.
    lista->CkbFechadas->SetChecked(true);
    clica(lista->btnLocaliza);
    posiciona(10);
    // The rest makes sense for a return alone, so the test stops if the demo row is something
    // else.
    ASSERT_EQ(lista->Q_Nota_Entrada->FieldByName("DEVOLUCAO")->AsInteger(), 1);
    script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* f) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
        EXPECT_EQ(d->Label1->Caption(), "Cliente");
        EXPECT_EQ(d->DBEdit1->DataField(), "CODIGO_CLIENTE");
        EXPECT_EQ(d->DBEdtCNPJPessoa->DataField(), "CGC_CLIENTE");
        EXPECT_EQ(d->lblNomeFornecedor->DataField(), "RAZAO_SOCIAL_CLIENTE");
        EXPECT_EQ(d->DBEdit1->Text(), "500");
        // Nothing was typed, so the form closes without a question and none is announced.
        clica(d->B_Sair);
    });
    clica(lista->B_Altera);
    EXPECT_EQ(script.Pending(), 0);
    // A new invoice starts in supplier mode, and its empty partner edits show their placeholders.
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        EXPECT_EQ(d->Label1->Caption(), "Fornecedor");
        EXPECT_EQ(d->DBEdit1->DataField(), "CODIGO_FORNECEDOR");
        // The focus goes to the memo first, away from the partner edits that the placeholders
        // cover.
        d->SetActiveControl(d->memoObservacoes);
        d->exibeCamposTransparentes();
        EXPECT_TRUE(d->edtCodTransparente->Visible());
        EXPECT_TRUE(d->edtCNPJTransparente->Visible());
        // Entering a placeholder hands the focus to its partner edit.
        d->edtCNPJTransparente->SetFocus();
        EXPECT_TRUE(d->DBEdtCNPJPessoa->Focused());
        EXPECT_FALSE(d->edtCNPJTransparente->Visible());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

namespace {

// On a saved invoice the carrier may have been chosen on purpose, so the form asks where a new
// invoice would simply replace it.
TEST_F(Cabecalho, ChangingTheCarriersPartnerOfASavedCteAsksBeforeReplacingItsCarrier)
{
    // Carrier 3 gets entity 4, and invoice 907 has supplier 11 with this carrier. The carrier is
    // thus not the one that supplier 12 will suggest.
    run("BEGIN INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, RAZAO_SOCIAL) VALUES (3, 4, 'Química Bandeirantes Frota'); "
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, SEQUENCIAL_CATEGORIA_ENTRADA, ID_MODELO_DOCUMENTO_EFD, CODIGO_INDICE, "
        "SITUACAO, ORIGEM, SEQUENCIAL_TRANSPORTADORA, TIPO_FRETE) "
        "VALUES (907, 1, 78, '1', 'CTe', 11, TRUNC(SYSDATE), TRUNC(SYSDATE), 90, 90, 3, 2, 1, 'A', 'M', 3, 'F'); END;");
    abreLista();
    posiciona(907);
    // Both answers are tried on the same invoice. Neither pass is saved, so the second starts from
    // carrier 3 again.
    for (const int resposta : {mrNo, mrYes}) {
        script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&, resposta](TForm* f) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
            // The question belongs to model 57; with another model the steps below would wait for
            // a message that does not come.
            ASSERT_EQ(campo(d, "CODIGO_MODELO_DOCUMENTO"), "57");
            EXPECT_EQ(campo(d, "TIPO_FRETE"), "F");
            script.ExpectMessage("Deseja alterar a Transportadora da aba de Transporte ?", resposta);
            digita(d, d->DBEdit1, "12");
            // Yes takes carrier 1, which shares its entity with supplier 12; No keeps the stored
            // carrier 3.
            EXPECT_EQ(campo(d, "SEQUENCIAL_TRANSPORTADORA"), resposta == mrYes ? "1" : "3");
            script.ExpectMessage("Dados alterados. Deseja gravar o registro?", mrNo);
            clica(d->B_Sair);
        });
        clica(lista->B_Altera);
        EXPECT_EQ(script.Pending(), 0);
        posiciona(907);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A closing belongs to one supplier, so a new supplier code typed by the clerk releases it. A code
// set by the program does not.
TEST_F(Cabecalho, ASupplierTypedOverReleasesTheCommissionClosingsOfTheInvoice)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET VALIDA_COMISSAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
    novaNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        digita(d, d->DBEdit28, "2");
        digita(d, d->DBEdit1, "11");
        digita(d, d->edtContaCorrenteAgente, "801");
        // Makes sure that a closing is held, or its later absence would prove nothing.
        ASSERT_EQ(campo(d, "ID_CONTA_CORRENTE_AGENTE"), "801");
        // Written by code, away from the code edit, the closing stays.
        d->DBEdit1->SetText("13");
        EXPECT_EQ(campo(d, "ID_CONTA_CORRENTE_AGENTE"), "801");
        // The edit has to hold the focus for the next change to count as typed.
        d->DBEdit1->SetFocus();
        d->DBEdit1->setText("12");   // typed by the clerk
        EXPECT_EQ(campo(d, "ID_CONTA_CORRENTE_AGENTE"), "");
        // Back to the supplier that the closing came from before the form is left.
        d->DBEdit1->SetText("11");
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

namespace {

// With a unified chart of accounts the invoice's commitment is an accounting account: the save
// takes only an active financial account that takes entries, of the company or of the company it
// is a branch of, with one of the account's active cost objects; an account without cost centre
// drops the cost object.
TEST_F(Cabecalho, AUnifiedChartOfAccountsTakesOnlyAnAccountOfTheCompanyWithItsCostObjects)
{
    // Account 100 is the parent of 101 and 102, 102 has no cost centre and 103 belongs to company
    // 7. Cost object 71 is active and 72 inactive, both tied to account 101; 73 is active but tied
    // to none. Commitments 810 to 813 point to accounts 100 to 103 in that order, while 814
    // (inactive) and 815 (not financial) both point to 101. Each refusal below thus has a single
    // cause.
    run("BEGIN UPDATE KORVEL.CONFIG_KORVEL SET PLANO_CONTAS_UNIFICADO = 1; "
        "INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA, POSSUI_CENTRO_CUSTO) VALUES (100, 100, '3.1', 'Despesas', 1, 1); "
        "INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA, ID_CONTA_CONTABIL_PAI, POSSUI_CENTRO_CUSTO) "
        "VALUES (101, 101, '3.1.1', 'Embalagens', 1, 100, 1); "
        "INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA, ID_CONTA_CONTABIL_PAI, POSSUI_CENTRO_CUSTO) "
        "VALUES (102, 102, '3.1.2', 'Tarifas', 1, 100, 0); "
        "INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA, POSSUI_CENTRO_CUSTO) VALUES (103, 103, '3.9', 'Outra empresa', 7, 1); "
        "INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (71, 'Desossa', 1); "
        "INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (72, 'Abate (desativado)', 0); "
        "INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (73, 'Expedição', 1); "
        "INSERT INTO KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (101, 71); "
        "INSERT INTO KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (101, 72); "
        "INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ID_CONTA_CONTABIL) VALUES (810, 'Despesas', 100); "
        "INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ID_CONTA_CONTABIL) VALUES (811, 'Embalagens', 101); "
        "INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ID_CONTA_CONTABIL) VALUES (812, 'Tarifas', 102); "
        "INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ID_CONTA_CONTABIL) VALUES (813, 'Outra empresa', 103); "
        "INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ID_CONTA_CONTABIL, ATIVO) VALUES (814, 'Desativada', 101, 0); "
        "INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ID_CONTA_CONTABIL, TIPO_EMPENHO_FINANCEIRO) VALUES (815, 'Só contábil', 101, 0); "
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, SEQUENCIAL_CATEGORIA_ENTRADA, ID_MODELO_DOCUMENTO_EFD, CODIGO_INDICE, "
        "SITUACAO, ORIGEM) VALUES (908, 1, 79, '1', 'NF', 11, TRUNC(SYSDATE), TRUNC(SYSDATE), 90, 90, 5, 3, 1, 'A', 'M'); END;");
    // The two messages are kept in variables because the cases point to them; they must outlive
    // the loop.
    const QString objetoInvalido = QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ");
    const QString contaInvalida = QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
                                                 "É necessário configurá-la no cadastro de Plano de Contas! ");
    struct Caso {
        int empenho;   // 0: none
        int objeto;    // 0: none
        const QString* mensagem;   // nullptr: saved
        // The object expected in the database after a save. For a refused case it is not looked
        // at.
        const char* objetoGravado;
    };
    // Commitment 811 is good, so its four cases vary the object: allowed, inactive, not tied to
    // the account, and missing. 812 is saved but loses object 73, as its account has no cost
    // centre. The four from 810 to 815 fail by the account. Without a commitment there is no
    // account to check, and object 73 is stored as given.
    const Caso casos[] = {
        {811, 71, nullptr, "71"},
        {811, 72, &objetoInvalido, ""},
        {811, 73, &objetoInvalido, ""},
        {811, 0, &objetoInvalido, ""},
        {812, 73, nullptr, ""},
        {810, 0, &contaInvalida, ""},
        {813, 0, &contaInvalida, ""},
        {814, 71, &contaInvalida, ""},
        {815, 71, &contaInvalida, ""},
        {0, 73, nullptr, "73"},
    };
    abreLista();
    for (const Caso& c : casos) {
        // Joins both codes into one number: commitment 811 with object 71 is reported as 811071.
        SCOPED_TRACE(c.empenho * 1000 + c.objeto);
        // Puts the invoice back to a common start, since the accepted cases before it really were
        // saved.
        run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET CODIGO_EMPENHO = NULL, CODIGO_OBJETO_CUSTO = NULL, OBSERVACOES = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 908");
        run("COMMIT");
        // The list still holds the row as it was read before the reset; opening the query again
        // makes the form start from the stored values.
        lista->Q_Nota_Entrada->Close();
        lista->Q_Nota_Entrada->Open();
        posiciona(908);
        script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* f) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
            // Without the unified chart the form would not apply these checks, so a wrong setting
            // ends the case here.
            ASSERT_EQ(d->plano_contas_unificado, 1);
            TDataSet* n = d->MainTable;
            // A 0 in the table is not written, so the field stays null.
            if (c.empenho)
                n->FieldByName("CODIGO_EMPENHO")->SetValue(Variant(c.empenho));
            if (c.objeto)
                n->FieldByName("CODIGO_OBJETO_CUSTO")->SetValue(Variant(c.objeto));
            // Marks the row, so that the database shows at the end whether this very case was
            // saved. It also gives the row a change in the accepted cases.
            n->FieldByName("OBSERVACOES")->SetValue(Variant(QStringLiteral("conta %1").arg(c.empenho)));
            // A refused case presses the save button and then gives up the changes with No. An
            // accepted case is saved by answering Yes to the question on leaving.
            if (c.mensagem) {
                script.ExpectMessage(*c.mensagem, mrOk);
                clica(d->B_Grava);
                EXPECT_EQ(n->State(), dsEdit) << "refused, the row stays in edit";
                script.ExpectMessage("Dados alterados. Deseja gravar o registro?", mrNo);
            }
            clica(d->B_Sair);
        });
        // Queued before the click, as the question comes up while the detail form is being left.
        if (!c.mensagem)
            script.ExpectMessage("Dados alterados. Deseja gravar o registro?", mrYes);
        clica(lista->B_Altera);
        EXPECT_EQ(script.Pending(), 0);
        // Reads both fields as one text. The first case gives "conta 811/71" and the case of 812
        // gives "conta 812/", because Oracle joins a null as nothing. A refused case must still
        // read "-/", the state after the reset.
        EXPECT_EQ(valor("SELECT NVL(OBSERVACOES, '-') || '/' || CODIGO_OBJETO_CUSTO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 908"),
                  c.mensagem ? QStringLiteral("-/") : QStringLiteral("conta %1/%2").arg(c.empenho).arg(QString::fromLatin1(c.objetoGravado)));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_detalhe_cabecalho_test
