// The bank pages of the payment modality: each bank's payment forms with the sub-page and fields
// each one shows, the newer banks' compensation codes and clean-ups, the payment-form lists'
// defaults, the payee defaults, the tax fields and their look-ups, and modalities saved for two
// banks.
#include "modalidade_fixture.h"

#include "framework/bases/U_PesquisaGlobal.h"

#include <QFile>
#include <QHash>
#include <QRadioButton>
#include <QTextStream>
#include <map>

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;
using korvel::test::clicaItem;
using korvel::test::poe;

namespace {

// The entry chosen and the list's change handler run as for the clerk's choice, its exceptions
// reaching the caller.
void escolhe(TDBComboBox* lista, int entrada)
{
    // The index is set before the handler is called, so the handler works on the entry just
    // chosen. Entries count from 0 in the order of the list's items, which is how the numbers in
    // the tests below are to be read: entry 7 is the eighth form offered.
    lista->SetItemIndex(entrada);
    lista->OnChange(lista);
}

// Reads a column of the current row as text. The tests compare an emptied column with "", so they
// do not tell a null from an empty string.
QString campo(TQuery* m, const char* coluna) { return m->FieldByName(QString::fromLatin1(coluna))->AsString(); }

// The tests share one pattern. naJanela opens the window and hands over the form, the modality
// query and the dialog script; banco puts the row on a bank's page; then either a list's handler
// or a written MODALIDADE_PAGAMENTO followed by ConfiguraPaginaBanco applies the payment form.
// Results are read back from the query, not from the controls, and the row is dropped at the end,
// so a test leaves no modality behind through naJanela.
class Bancos : public korvel::test::Modalidade {
protected:
    // Title 2's supplier without a bank of its own, so that no bank-name lookup is asked for
    // when a page opens on a new row.
    void semBancoDoFornecedor() { run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET CODIGO_BANCO = NULL WHERE CODIGO_FORNECEDOR = 13")); }
    // Works title 2's modality window on a new row (or its first row) and leaves without saving.
    void naJanela(bool novo, const std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade*, TQuery*, UiScript&)>& trabalha)
    {
        // Each expected window is registered before the click that opens it, because the click
        // does not return until the modal window has been worked and closed. The callback
        // therefore runs inside the mouse click at the bottom, while the title's own window is
        // still open underneath.
        trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
            script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](TForm* janela) {
                auto* w = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade*>(janela);
                trabalha(w, d->Q_Titulo_Modalidade, script);
                // The No is registered before the click on B_Sair that raises the question. It
                // makes the window discard the row, so the callback may leave it in a state that
                // could not be saved.
                script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
                QTest::mouseClick(w->B_Sair, Qt::LeftButton);
            });
            // SpeedButton1 opens the window on a new row and SpeedButton2 on the existing one.
            // Tests that depend on the difference assert dsInsert or dsEdit first, because the
            // page's clean-ups differ between the two.
            QTest::mouseClick(novo ? d->SpeedButton1 : d->SpeedButton2, Qt::LeftButton);
        });
    }
    // The bank of the modality set as the bank field's exit does, without its lookups.
    static void banco(TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, int codigo, const QString& leiaute = QStringLiteral("CNAB 240"))
    {
        // The code goes in as a 64-bit integer, the form a numeric column's value has in these
        // tests. Code and layout must both be in place before MostraTabBanco, since bank 237 has
        // two pages: "PAGFOR" leads to one and the default "CNAB 240" to the other.
        poe(m, "CODIGO_BANCO_MODALIDADE", qint64(codigo));
        w->leiaute_pagfor = leiaute;
        w->MostraTabBanco();
    }
};

// Uses no fixture, as the function under test takes two strings and needs neither a window nor the
// database.
TEST(CodigoNaLista, AFormBelongsToAListOnlyAsOneOfItsItems)
{
    // The refused codes are chosen to be found by a plain text search: "0" and "1" are inside
    // "01", "OC" is inside "DOC", "C" is inside "CC" and "4" inside "41". They must still be
    // refused, and so must the empty code, while blanks around a code do not count: " 41 " matches
    // the item 41.
    struct Caso { const char* codigo; const char* lista; bool pertence; };
    const Caso casos[] = {
        {"10", "01, 03, 05, 10, 41, 43, 45", true}, {"01", "01, 03, 05, 10", true}, {"DOC", "CC, DOC, TED, CHQ", true},
        {"1", "01, 03, 05, 10", false},  {"0", "01, 03, 05, 10", false}, {"OC", "CC, DOC, TED, CHQ", false},
        {"C", "CC, DOC, TED, CHQ", false}, {"", "01, 03, 05", false},   {" 41 ", "41, 43", true}, {"4", "41, 43", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CodigoNaLista(QString::fromLatin1(c.codigo), QString::fromLatin1(c.lista)), c.pertence) << c.codigo << " in " << c.lista;
}

// The window's parts are found by name: a name made twice would leave one of the two controls
// unreached (its handlers wired to the other), so every named object of the window is unique.
TEST_F(Bancos, EveryNamedObjectOfTheWindowIsNamedOnce)
{
    naJanela(true, [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery*, UiScript&) {
        QHash<QString, int> vezes;
        // The window's own controls and components; the toolkit's and the platform's inner parts
        // are not its.
        for (QObject* o : w->findChildren<QObject*>()) {
            // Three filters decide what counts: the object must have a name; if it is a widget it
            // must be a TControl, so plain Qt widgets inside a control are skipped; and its name
            // must not start with the toolkit's or platform's prefix. Objects that are not widgets
            // count without being a TControl, which brings in the non-visual components.
            const QString nome = o->objectName();
            if (!nome.isEmpty() && (dynamic_cast<TControl*>(o) || !o->isWidgetType()) && !nome.startsWith(QLatin1String("qt_")) &&
                !nome.startsWith(QLatin1String("korvel_")))
                ++vezes[nome];
        }
        // Each repeated name is reported with its count, as in "edBanco (2)". The list is sorted
        // because QHash has no fixed order, and a failure should read the same on every run.
        QStringList repetidos;
        for (auto it = vezes.cbegin(); it != vezes.cend(); ++it)
            if (it.value() > 1)
                repetidos << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
        repetidos.sort();
        EXPECT_TRUE(repetidos.isEmpty()) << repetidos.join(QStringLiteral(", ")).toStdString();
        // Some of the names the pages are reached by, each on its own page.
        const std::pair<const char*, const char*> nomes[] = {
            {"lblBancoFornItau", "TabDupBancariaItau"}, {"dbeCodBancoFornItau", "TabCreditoCCItau"}, {"psqBancoBradesco", "TabCreditoCCBradesco"},
            {"psqBancoBradesco1", "TabDupBancariaBradesco"}, {"SpeedButton29", "TbSCreditoCCSicoob"}, {"SpBBancoFornSicoob", "TbSDupBancariaSicoob"},
            {"edtCodBarBB", "TabDupBancariaBB"}, {"rgTipoLayoutBB", "TabDupBancariaBB"}, {"edtBanrisulCodBarraTT", "tabBanrisulTT"},
            {"EdtCodBarraSicoobCtaTriComCodigoBarra", "TbSContasTributosComCodigoBarrasSicoob"}, {"DBEdit13", "TabSheet2"}, {"edBanco", "TabSheet_terceiro"}};
        // Uniqueness alone would not show that a name sits on the right page, so each control is
        // looked up by name and its parents are climbed to the nearest tab sheet.
        for (const auto& [nome, folha] : nomes) {
            QWidget* c = w->findChild<QWidget*>(QString::fromLatin1(nome));
            // A failed ASSERT inside the lambda leaves the lambda, not the test, so naJanela still
            // closes the window afterwards.
            ASSERT_NE(c, nullptr) << nome;
            QWidget* f = c->parentWidget();
            while (f && !dynamic_cast<TTabSheet*>(f))
                f = f->parentWidget();
            // When no tab sheet is found above the control, f is null and the comparison is made
            // with an empty name. That fails with the control's name in the message instead of
            // reading through a null pointer.
            EXPECT_EQ(f ? f->objectName() : QString(), QString::fromLatin1(folha)) << nome;
        }
    });
}

// The boleto, bills-and-taxes and credit sheets hold one control per place: on the sheet of each
// form no two controls of one box overlap, and no line of controls runs past the window.
TEST_F(Bancos, TheSheetsOfAPaymentFormAreLaidOutWithoutOverlaps)
{
    semBancoDoFornecedor();
    naJanela(true, [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
        struct Caso { const char* foto; int banco; const char* leiaute; const char* codigo; TPageControl* folhas; };
        const Caso casos[] = {
            {"payables_modality_bb_boleto.png", 1, "CNAB 240", "31", w->pgFormaLancBB},
            {"payables_modality_bb_credit.png", 1, "CNAB 240", "01", w->pgFormaLancBB},
            {"payables_modality_pagfor_boleto.png", 237, "PAGFOR", "31", w->PageControl2},
            {"payables_modality_pagfor_doc.png", 237, "PAGFOR", "03", w->PageControl2},
            {"payables_modality_hsbc_credit.png", 399, "CNAB 240", "34", w->PageControl3},
            {"payables_modality_banrisul_boleto.png", 41, "CNAB 240", "31", w->pgcBanrisulTipoDocumentos},
            {"payables_modality_banrisul_bills.png", 41, "CNAB 240", "11", w->pgcBanrisulTipoDocumentos},
            {"payables_modality_cnab240_bills.png", 237, "CNAB 240", "11", w->pgFormaLancBradesco},
            {"payables_modality_sicoob_boleto.png", 756, "CNAB 240", "31", w->PgCSicoob},
            {"payables_modality_itau_boleto.png", 341, "CNAB 240", "31", w->pgFormaLancItau},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.foto);
            // Bank, then form, then page set-up: ConfiguraPaginaBanco reads the form from the row,
            // so it has to be written first.
            banco(w, m, c.banco, QString::fromLatin1(c.leiaute));
            poe(m, "MODALIDADE_PAGAMENTO", QString::fromLatin1(c.codigo));
            w->ConfiguraPaginaBanco();
            // The PAGFOR and HSBC pages are arranged by procedures of their own, which are given
            // the form's code. The layout is checked along with the bank because 237 also appears
            // in the table with CNAB 240, where this call does not belong.
            if (c.banco == 237 && QLatin1String(c.leiaute) == QLatin1String("PAGFOR"))
                w->ArrumaPaginaPagfor(QString::fromLatin1(c.codigo), true);
            if (c.banco == 399)
                w->ArrumaPaginaHsbc(QString::fromLatin1(c.codigo), true);
            // Pending layout work has to run before positions are read. Otherwise the screenshot
            // and the geometry below could still be those of the previous case.
            QApplication::processEvents();
            EXPECT_TRUE(SaveScreenshot(w, foto(QString::fromLatin1(c.foto))));
            TTabSheet* folha = c.folhas->ActivePage();
            ASSERT_NE(folha, nullptr);
            QStringList sobrepostos;
            // The sheet and every widget inside it are treated as boxes in turn. The sheet itself
            // is exempt from the visibility test in the loop, so its own direct children are
            // compared in every case.
            QList<QWidget*> caixas = {folha};
            caixas += folha->findChildren<QWidget*>();
            for (QWidget* caixa : caixas) {
                if (!caixa->isVisibleTo(folha) && caixa != folha)
                    continue;
                // Only direct children are gathered, because a widget's geometry is given in its
                // parent's coordinates and can be compared only with that of its siblings. Hidden
                // controls are left out: panels for different forms may share one place as long as
                // they do not show together.
                QList<QWidget*> filhos;
                for (QObject* o : caixa->children())
                    if (auto* f = qobject_cast<QWidget*>(o); f && dynamic_cast<TControl*>(f) && f->isVisibleTo(folha))
                        filhos << f;
                // Starting j at i + 1 compares each pair once. Controls that merely touch are
                // accepted: one 10 pixels wide at x 0 covers pixels 0 to 9, so a neighbour on the
                // same line may start at 10, while one starting at 9 is reported.
                for (int i = 0; i < filhos.size(); ++i)
                    for (int j = i + 1; j < filhos.size(); ++j)
                        if (filhos[i]->geometry().intersects(filhos[j]->geometry()))
                            sobrepostos << filhos[i]->objectName() + QStringLiteral("/") + filhos[j]->objectName() + QStringLiteral(" in ") + caixa->objectName();
                // A visible scroll bar in a box means that its line of controls did not fit.
                // Looking only at direct children makes the box that holds the bar report it, and
                // not also the boxes around it.
                if (auto* barra = caixa->findChild<QWidget*>(QStringLiteral("korvel_rolagem_barra"), Qt::FindDirectChildrenOnly); barra && barra->isVisibleTo(folha))
                    sobrepostos << QStringLiteral("a line wider than the window in ") + caixa->objectName();
            }
            EXPECT_TRUE(sobrepostos.isEmpty()) << sobrepostos.join(QStringLiteral("; ")).toStdString();
        }
        poe(m, "MODALIDADE_PAGAMENTO", Variant());
    });
}

// The service types of a credit in account: each choice of the group shows its whole caption at
// the window's size, the long Bradesco ones ("Operações de Câmbios/Fundos/Bolsa de Valores")
// included.
TEST_F(Bancos, TheServiceTypesOfACreditShowTheirWholeCaptions)
{
    semBancoDoFornecedor();
    naJanela(true, [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
        // The layout is left at its default, CNAB 240, so this is Bradesco's CNAB 240 page and not
        // the PAGFOR one.
        banco(w, m, 237);
        poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("01"));
        w->ConfiguraPaginaBanco();
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(w, foto(QStringLiteral("payables_modality_cnab240_credit.png"))));
        auto* grupo = w->findChild<QWidget*>(QStringLiteral("rgTipoServicoBradesco"));
        ASSERT_NE(grupo, nullptr);
        // The group must be showing before its captions are measured. The loop below skips
        // invisible buttons, so a hidden group would give an empty list and the test would pass
        // without having checked anything.
        ASSERT_TRUE(grupo->isVisible());
        QStringList cortadas;
        // A caption counts as cut when the button wants more width than it has, for example a hint
        // of 310 pixels in a button of 280, or when the button reaches outside the group's
        // rectangle.
        for (auto* r : grupo->findChildren<QRadioButton*>())
            if (r->isVisible() && (r->sizeHint().width() > r->width() || !grupo->rect().contains(r->geometry())))
                cortadas << r->text();
        EXPECT_EQ(cortadas, QStringList());
        poe(m, "MODALIDADE_PAGAMENTO", Variant());
    });
}

// Every page offers its payment forms; each form shows its sub-page and the fields it needs. The
// table of what each page asks for a transfer, a boleto and a tax payment is written beside the
// test binary.
TEST_F(Bancos, EachBankPageShowsTheSubPageAndFieldsOfItsPaymentForms)
{
    // One payment form as the page showed it: the code the list wrote, the sub-page on top and the
    // bound columns in view. The map is declared outside the window's callback because it is
    // filled while the window is open and then written out and checked after it has closed.
    struct Forma { QString codigo; QString folha; QStringList campos; };
    std::map<QString, std::vector<Forma>> paginas;
    naJanela(true, [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
        struct Pagina { const char* nome; int banco; const char* leiaute; TControl* lista; TPageControl* folhas; };
        const Pagina bancos[] = {
            {"Banco do Brasil (1)", 1, "CNAB 240", w->dbFormaLancamento, w->pgFormaLancBB},
            {"Santander (33)", 33, "CNAB 240", w->dbFormaLancamentoSantander, w->pgFormaLancSantander},
            {"Banrisul (41)", 41, "CNAB 240", w->cmbBanrisulModalidade, w->pgcBanrisulTipoDocumentos},
            {"Bradesco PAGFOR (237)", 237, "PAGFOR", w->DBComboBox1, w->PageControl2},
            {"Bradesco CNAB 240 (237)", 237, "CNAB 240", w->DBCBFormaLancamentoBradesco, w->pgFormaLancBradesco},
            {"Itaú (341)", 341, "CNAB 240", w->dbFormaLancamentoItau, w->pgFormaLancItau},
            {"Banco Real (356)", 356, "CNAB 240", w->dbFormaLancamentoReal, w->pgFormaLancReal},
            {"HSBC (399)", 399, "CNAB 240", w->DBComboBox2, w->PageControl3},
            {"Unibanco (409)", 409, "CNAB 240", w->dbFormaLancamentoUnb, w->pgFormaLancUnb},
            {"Safra (422)", 422, "CNAB 240", w->cmbSafraModalidade, w->pgcSafraTipoDocumentos},
            {"Sofisa (637)", 637, "CNAB 240", w->cmbSofisaModalidade, w->pgcSofisaTipoDocumentos},
            {"Citibank (745)", 745, "CNAB 240", w->dbFormaLancamentoCtb, w->pgFormaLancCtb},
            {"SICOOB (756)", 756, "CNAB 240", w->DBLkC_ModalidadeSicoob, w->PgCSicoob}};
        for (const Pagina& p : bancos) {
            SCOPED_TRACE(p.nome);
            banco(w, m, p.banco, QString::fromLatin1(p.leiaute));
            // MostraTabBanco, called through banco, has brought the bank's page to the front.
            // Everything below is measured against this tab, so a wrong or hidden one stops the
            // run here.
            TTabSheet* tab = w->PageControl1->ActivePage();
            ASSERT_TRUE(tab->TabVisible());
            // Santander's first form pays only into a Santander account.
            poe(m, "CODIGO_BANCO_FORNECEDOR", qint64(p.banco == 33 ? 33 : 237));
            QStringList codigos;
            // The choices are collected as closures before any is run. One loop can then drive
            // both kinds of list, and the walk over Q_ModalidadePagFor is finished before a
            // handler gets the chance to move that query.
            std::vector<std::function<void()>> escolhas;
            // A fixed list holds its entries itself and is driven by index. A lookup list takes
            // them from Q_ModalidadePagFor, so there the code is written to the row and the
            // handler is called by hand.
            if (auto* fixa = dynamic_cast<TDBComboBox*>(p.lista)) {
                for (int i = 0; i < fixa->Items().size(); ++i)
                    escolhas.push_back([fixa, i] { escolhe(fixa, i); });
            } else {
                auto* lookup = dynamic_cast<TDBLookupComboBox*>(p.lista);
                for (w->Q_ModalidadePagFor->First(); !w->Q_ModalidadePagFor->Eof(); w->Q_ModalidadePagFor->Next()) {
                    const Variant codigo = w->Q_ModalidadePagFor->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->Value();
                    // The code is captured by value: by the time the closure runs, the query has
                    // moved past that row.
                    escolhas.push_back([w, m, lookup, codigo] {
                        poe(m, "MODALIDADE_PAGAMENTO", codigo);
                        lookup->OnChange(lookup);
                    });
                }
            }
            // Inside this loop escolhe is the stored closure and hides the function of the same
            // name.
            for (auto& escolhe : escolhas) {
                escolhe();
                Forma f;
                // The code is read back from the row and not taken from the list, so what gets
                // recorded is what the choice really wrote.
                f.codigo = campo(m, "MODALIDADE_PAGAMENTO");
                TTabSheet* folha = p.folhas->ActivePage();
                EXPECT_TRUE(p.folhas->isVisibleTo(tab) && folha && folha->TabVisible()) << "form " << f.codigo.toStdString() << " shows no sub-page";
                f.folha = folha ? folha->objectName() : QString();
                // Collects the columns of the bound controls visible anywhere on the bank's tab,
                // including those outside the sub-page. Display-only TDBText controls are left
                // out, and so is the form list itself, which would otherwise appear under every
                // form.
                for (QWidget* c : tab->findChildren<QWidget*>()) {
                    auto* ligado = dynamic_cast<TDBControlBinding*>(c);
                    if (ligado && !ligado->DataField().isEmpty() && c->isVisibleTo(tab) && !dynamic_cast<TDBText*>(c) && c != p.lista->Widget())
                        f.campos << ligado->DataField().toUpper();
                }
                // Several controls may be bound to one column, such as a code and its search
                // field, so the name is kept once. Sorting makes the table independent of the
                // order in which the controls were created.
                f.campos.removeDuplicates();
                f.campos.sort();
                paginas[QString::fromUtf8(p.nome)].push_back(f);
            }
        }
        poe(m, "MODALIDADE_PAGAMENTO", Variant());
    });

    // Written after the window has closed, and replaced on each run because opening for writing
    // alone truncates the file. This ASSERT is in the test body, so a file that cannot be opened
    // ends the test before the expectations below are checked.
    QFile out(QDir(korvel::test::binaryDir()).filePath(QStringLiteral("payables_modality_bank_pages.md")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream s(&out);
    // The map is ordered by its key, so the sections come out in order of page name and not in the
    // order of the bank table above.
    for (const auto& [pagina, formas] : paginas) {
        s << "## " << pagina << "\n\n| Form | Sub-page | Fields |\n|---|---|---|\n";
        for (const Forma& f : formas)
            s << "| " << f.codigo << " | " << f.folha << " | " << f.campos.join(QStringLiteral(", ")) << " |\n";
        s << "\n";
    }
    out.close();

    // What each page asks: sub-page of a transfer, a boleto and a tax payment and some of their
    // fields (present, absent).
    struct Esperado { const char* pagina; const char* codigo; const char* folha; QStringList tem; QStringList naoTem; };
    // The first list names columns that must be in view and the second those that must not. A
    // column in neither is not checked, so an empty second list means that nothing is claimed
    // about extra fields.
    const Esperado esperados[] = {
        {"Banco do Brasil (1)", "01", "TabCreditoCCBB", {"CODIGO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "CNPJ_CPF_FAVORECIDO", "FINALIDADE_DOC"}, {"ID_TIPO_CODBAR"}},
        {"Banco do Brasil (1)", "31", "TabDupBancariaBB", {"ID_TIPO_CODBAR", "DATA_VENCIMENTO_BOLETO", "CNPJ_CPF_FAVORECIDO"}, {"CONTA_CORRENTE_FORNECEDOR"}},
        {"Banco do Brasil (1)", "16", "TabTributoBB", {"ID_CONTRIBUINTE", "CODIGO_RECEITA_TRIBUTO", "EXERCICIO", "VALOR_OUTRAS_ENTIDADES"},
         {"INSCRICAO_ESTADUAL", "RAZAO_SOCIAL_FAVORECIDO", "ID_FGTS", "NUMERO_PARCELA_NOTIFICACAO"}},
        {"Banco do Brasil (1)", "22", "TabTributoBB", {"INSCRICAO_ESTADUAL", "CODIGO_DIVIDA_ATIVA", "NUMERO_PARCELA_NOTIFICACAO"}, {"VALOR_RECEITA_BRUTA_ACUMULADA"}},
        {"Santander (33)", "03", "TabCreditoCCSantander", {"TIPO_CONTA", "CODIGO_COMPENSACAO", "FINALIDADE_DOC", "CONTA_CORRENTE_FORNECEDOR"}, {}},
        {"Santander (33)", "01", "TabCreditoCCSantander", {"FINALIDADE_DOC"}, {"TIPO_CONTA", "CODIGO_COMPENSACAO"}},
        {"Santander (33)", "31", "TabDupBancariaSantander", {"ID_TIPO_CODBAR"}, {}},
        {"Santander (33)", "16", "TabTributoSantander", {"NUMERO_REFERENCIA_TRIBUTO", "VALOR_OUTRAS_ENTIDADES", "FINALIDADE_DOC"},
         {"NUMERO_PARCELA_NOTIFICACAO", "ID_FGTS", "CNPJ_CPF_FAVORECIDO"}},
        {"Santander (33)", "25", "TabIpvaSantander", {"RENAVAM", "NOVO_RENAVAM", "PLACA"}, {"NUMERO_PARCELA_NOTIFICACAO"}},
        {"Banrisul (41)", "03", "tabBanrisulContaCorrente", {"CODIGO_COMPENSACAO", "CONTA_CORRENTE_FORNECEDOR", "FINALIDADE_TED"}, {}},
        {"Banrisul (41)", "31", "tabBanrisulTT", {"ID_TIPO_CODBAR", "CODIGO_BANCO_FORNECEDOR"}, {}},
        {"Banrisul (41)", "16", "tabBanrisulTributo", {"CODIGO_PARAMETRO_PAG_INSS", "NUMERO_REFERENCIA_TRIBUTO", "PAGAMENTO_FGTS"}, {"RAZAO_SOCIAL_FAVORECIDO"}},
        {"Banrisul (41)", "17", "tabBanrisulTributo", {"EXERCICIO"}, {"CODIGO_PARAMETRO_PAG_INSS", "NUMERO_REFERENCIA_TRIBUTO"}},
        {"Bradesco PAGFOR (237)", "03", "TabSheet_doc", {"CAMPO_LIVRE", "TIPO_CONTA"}, {}},
        {"Bradesco PAGFOR (237)", "31", "TabSheet_terceiro", {"ID_TIPO_CODBAR"}, {}},
        {"Bradesco PAGFOR (237)", "30", "TabDDA", {"CODIGO_RASTREAMENTO"}, {"MOEDA"}},
        {"Bradesco CNAB 240 (237)", "41", "TabCreditoCCBradesco", {"CONTA_CORRENTE_FORNECEDOR", "FINALIDADE_DOC", "CNPJ_CPF_FAVORECIDO"}, {}},
        {"Bradesco CNAB 240 (237)", "31", "TabDupBancariaBradesco", {"ID_TIPO_CODBAR"}, {}},
        {"Bradesco CNAB 240 (237)", "16", "TabTributoBradesco", {"CODIGO_PARAMETRO_PAG_INSS", "NUMERO_REFERENCIA_TRIBUTO", "RAZAO_SOCIAL_FAVORECIDO"},
         {"CNPJ_CPF_FAVORECIDO", "VALOR_HONORARIO", "INSCRICAO_ESTADUAL"}},
        {"Bradesco CNAB 240 (237)", "22", "TabTributoBradesco", {"VALOR_HONORARIO", "INSCRICAO_ESTADUAL"}, {"CODIGO_PARAMETRO_PAG_INSS"}},
        {"Bradesco CNAB 240 (237)", "45", "TabPix", {"TIPO_CHAVE", "CHAVE_PIX"}, {}},
        {"Itaú (341)", "01", "TabCreditoCCItau", {"CONTA_CORRENTE_FORNECEDOR", "FINALIDADE_DOC"}, {}},
        {"Itaú (341)", "31", "TabDupBancariaItau", {"ID_TIPO_CODBAR", "RAZAO_SOCIAL_PAGADOR", "CNPJ_CPF_SACADOR"}, {}},
        {"Itaú (341)", "13", "TabDupBancariaItau", {"ID_TIPO_CODBAR"}, {"RAZAO_SOCIAL_PAGADOR"}},
        {"Itaú (341)", "16", "TabTributoItau", {"CODIGO_PARAMETRO_PAG_INSS", "NUMERO_REFERENCIA_TRIBUTO", "RAZAO_SOCIAL_FAVORECIDO"}, {"CNPJ_CPF_FAVORECIDO"}},
        {"Itaú (341)", "25", "TabIpvaItau", {"RENAVAM", "NUMERO_PARCELA_NOTIFICACAO"}, {"VALOR_OUTRAS_ENTIDADES"}},
        {"Banco Real (356)", "03", "TabCreditoCCReal", {"CONTA_CORRENTE_FORNECEDOR"}, {}},
        {"Banco Real (356)", "31", "TabDupBancariaReal", {"ID_TIPO_CODBAR"}, {}},
        {"Banco Real (356)", "16", "TabTributoReal", {"NUMERO_REFERENCIA_TRIBUTO", "FINALIDADE_DOC"}, {"RAZAO_SOCIAL_FAVORECIDO", "ID_FGTS"}},
        {"Banco Real (356)", "27", "TabIpvaReal", {"RENAVAM"}, {"NUMERO_PARCELA_NOTIFICACAO"}},
        {"HSBC (399)", "03", "TabSheet1", {"CONTA_CORRENTE_FORNECEDOR", "VALOR"}, {"CODIGO_PARAMETRO_PAG_INSS"}},
        {"HSBC (399)", "34", "TabSheet1", {"CODIGO_PARAMETRO_PAG_INSS"}, {}},
        {"HSBC (399)", "31", "TabSheet2", {"ID_TIPO_CODBAR"}, {}},
        {"Unibanco (409)", "01", "TabCreditoCCUnb", {"CODIGO_COMPENSACAO", "CONTA_CORRENTE_FORNECEDOR"}, {}},
        {"Unibanco (409)", "31", "TabDupBancariaUnb", {"ID_TIPO_CODBAR"}, {}},
        {"Unibanco (409)", "05", "TabTributoUnb", {"VALOR_RECEITA_BRUTA_ACUMULADA"}, {"TIPO_DOCUMENTO", "NUMERO_PARCELA_NOTIFICACAO"}},
        {"Unibanco (409)", "07", "TabTributoUnb", {"TIPO_DOCUMENTO", "CODIGO_RECEITA_TRIBUTO"}, {"VALOR_RECEITA_BRUTA_ACUMULADA"}},
        {"Safra (422)", "TED", "tabSafraContaCorrente", {"CODIGO_COMPENSACAO", "TIPO_DOCUMENTO"}, {}},
        {"Safra (422)", "CHQ", "tabSafraContaCorrente", {"TIPO_DOCUMENTO"}, {"CODIGO_COMPENSACAO"}},
        {"Safra (422)", "COB", "tabSafraTitulo", {"ID_TIPO_CODBAR"}, {}},
        {"Sofisa (637)", "03", "tabSofisaContaCorrente", {"CODIGO_COMPENSACAO"}, {}},
        {"Sofisa (637)", "31", "tabSofisaTT", {"ID_TIPO_CODBAR"}, {}},
        {"Sofisa (637)", "16", "tabSofisaTributo", {"CODIGO_PARAMETRO_PAG_INSS"}, {"RAZAO_SOCIAL_FAVORECIDO"}},
        {"Sofisa (637)", "47", "tabSofisaPIX", {"PIX_QRCODE"}, {}},
        {"Citibank (745)", "083", "TabCreditoCCCtb", {"CONTA_CORRENTE_FORNECEDOR"}, {"CODIGO_FILIAL"}},
        {"Citibank (745)", "073", "TabCreditoCCCtb", {"CODIGO_FILIAL"}, {}},
        {"Citibank (745)", "081", "TabDupBancariaCtb", {"ID_TIPO_CODBAR"}, {}},
        {"SICOOB (756)", "41", "TbSCreditoCCSicoob", {"CODIGO_COMPENSACAO", "CONTA_CORRENTE_FORNECEDOR", "RAZAO_SOCIAL_FAVORECIDO"}, {}},
        {"SICOOB (756)", "31", "TbSDupBancariaSicoob", {"ID_TIPO_CODBAR"}, {}},
        {"SICOOB (756)", "16", "TbSTributoSicoob", {"CODIGO_PARAMETRO_PAG_INSS", "NUMERO_REFERENCIA_TRIBUTO"}, {"RAZAO_SOCIAL_FAVORECIDO"}},
    };
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(std::string(e.pagina) + " " + e.codigo);
        // Indexing the map with an unknown page name creates an empty entry. A misspelt page
        // therefore shows up as "not offered" on the next check.
        const auto& formas = paginas[QString::fromUtf8(e.pagina)];
        auto it = std::find_if(formas.begin(), formas.end(), [&](const Forma& f) { return f.codigo == QLatin1String(e.codigo); });
        // Has to be an ASSERT, since the lines below dereference the iterator.
        ASSERT_NE(it, formas.end()) << "not offered";
        EXPECT_EQ(it->folha, QString::fromLatin1(e.folha));
        for (const QString& c : e.tem)
            EXPECT_TRUE(it->campos.contains(c)) << c.toStdString() << " missing from " << it->campos.join(", ").toStdString();
        for (const QString& c : e.naoTem)
            EXPECT_FALSE(it->campos.contains(c)) << c.toStdString() << " shown";
    }
    // The number of forms these three pages offer is pinned, so adding or removing an entry in one
    // of their lists means changing the number here as well. The entry numbers used by the other
    // tests may shift with it.
    EXPECT_EQ(paginas["Bradesco CNAB 240 (237)"].size(), 33u);
    EXPECT_EQ(paginas["Itaú (341)"].size(), 23u);
    EXPECT_EQ(paginas["Banco Real (356)"].size(), 19u);
}

// Banrisul's compensation code follows the payment form: on a new row through the page and its
// clean-up, on a stored row through the page alone; an empty payment form is on no list.
TEST_F(Bancos, BanrisulCompensationCodeFollowsThePaymentForm)
{
    semBancoDoFornecedor();
    naJanela(true, [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
        banco(w, m, 41);
        // Forms 03 and 05 take 700, forms 10, 41 and 43 take 018, form 45 takes 009, and form 01
        // has no code. The 999 written before each case belongs to none of them, so every expected
        // value, the empty one of 01 included, must come from ConfiguraPaginaBanco.
        const std::pair<const char*, const char*> novos[] = {{"01", ""}, {"03", "700"}, {"05", "700"}, {"10", "018"}, {"41", "018"}, {"43", "018"}, {"45", "009"}};
        for (const auto& [codigo, camara] : novos) {
            poe(m, "CODIGO_COMPENSACAO", QStringLiteral("999"));
            poe(m, "MODALIDADE_PAGAMENTO", QString::fromLatin1(codigo));
            w->ConfiguraPaginaBanco();
            EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO"), QString::fromLatin1(camara)) << codigo;
        }
        // The bar-code type stays when the previous form was a credit form of the list.
        auto passa = [&](const char* codigo) {
            // The result of a step depends on the form before it as well as on the new one, so the
            // calls to passa below form a chain and cannot be reordered or split up.
            poe(m, "MODALIDADE_PAGAMENTO", QString::fromLatin1(codigo));
            w->ConfiguraPaginaBanco();
        };
        // Going from 20 to 01 empties the bar-code type; going from 41 to 01 keeps the 7. The
        // destination is the same both times, which shows that the previous form decides.
        passa("20");
        poe(m, "ID_TIPO_CODBAR", qint64(7));
        passa("01");
        EXPECT_EQ(campo(m, "ID_TIPO_CODBAR"), "") << "a bill form before";
        passa("41");
        poe(m, "ID_TIPO_CODBAR", qint64(7));
        passa("01");
        EXPECT_EQ(campo(m, "ID_TIPO_CODBAR"), "7") << "a credit form before";
        // A code of no list: no sub-page and nothing emptied (looking for it inside the lists'
        // text found an empty code in every list).
        poe(m, "CODIGO_BARRA_BOLETO", QStringLiteral("03399000000000000009762852800000000000000102"));
        poe(m, "MODALIDADE_PAGAMENTO", QString());
        w->ConfiguraPaginaBanco();
        EXPECT_FALSE(w->pgcBanrisulTipoDocumentos->isVisibleTo(w->tabBanrisul));
        EXPECT_EQ(campo(m, "CODIGO_BARRA_BOLETO"), "03399000000000000009762852800000000000000102");
        // The form is written before the bank changes, so the Safra page meets the code C as soon
        // as it is shown. The check that follows comes without a call to ConfiguraPaginaBanco.
        poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("C"));
        banco(w, m, 422);
        EXPECT_FALSE(w->pgcSafraTipoDocumentos->isVisibleTo(w->tabSafra)) << "C is not CC";
        poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("CC"));
        w->ConfiguraPaginaBanco();
        // With the real code CC the sub-page appears, and the new row receives this form's own
        // defaults, 03 and OUT.
        EXPECT_TRUE(w->pgcSafraTipoDocumentos->isVisibleTo(w->tabSafra));
        EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO"), "03");
        EXPECT_EQ(campo(m, "TIPO_DOCUMENTO"), "OUT");
    });
    // Inserted only after the first window has closed without saving, so this is the row the next
    // window opens on. It pairs form 01 with 700, a code that a new row of that form would have
    // lost.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, CODIGO_BANCO_MODALIDADE,"
                       " MODALIDADE_PAGAMENTO, DESCRICAO_MODALIDADE, VALOR, CODIGO_COMPENSACAO, CODIGO_BARRA_BOLETO, FINALIDADE_DOC)"
                       " VALUES (90, 2, 41, '01', 'Crédito em Conta Corrente', 100, '700', '123', '07')"));
    naJanela(false, [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
        // The whole second half depends on the row being edited and not inserted, since the
        // clean-up applies to new rows. The test stops here if the window opened in the other
        // state.
        ASSERT_EQ(m->State(), dsEdit);
        EXPECT_TRUE(w->tabBanrisul->TabVisible());
        // Form 01 stands first while the column still holds the inserted 700, which shows that the
        // code is not emptied on a stored row. The later forms overwrite it with their own code,
        // just as on a new row.
        const std::pair<const char*, const char*> guardados[] = {{"01", "700"}, {"41", "018"}, {"10", "018"}, {"03", "700"}, {"45", "009"}};
        for (const auto& [codigo, camara] : guardados) {
            poe(m, "MODALIDADE_PAGAMENTO", QString::fromLatin1(codigo));
            w->ConfiguraPaginaBanco();
            EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO"), QString::fromLatin1(camara)) << codigo;
        }
        // Checked once after all five form changes: the bar code and the purpose inserted with the
        // row have survived every one of them.
        EXPECT_EQ(campo(m, "CODIGO_BARRA_BOLETO"), "123") << "a stored row loses nothing";
        EXPECT_EQ(campo(m, "FINALIDADE_DOC"), "07");
    });
}

// The fixed lists write their code and the form's defaults.
TEST_F(Bancos, TheFixedListsWriteTheCodeAndTheDefaultsOfTheFormChosen)
{
    naJanela(true, [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript& script) {
        // Banco Real: a tax is paid without a payee; a bill keeps it.
        banco(w, m, 356);
        // The name is set once and the bill is chosen before the tax, because the tax form removes
        // it. In the other order the bill would have no name left to keep.
        poe(m, "RAZAO_SOCIAL_FAVORECIDO", QStringLiteral("Química Bandeirantes"));
        escolhe(w->dbFormaLancamentoReal, 15);
        EXPECT_EQ(campo(m, "MODALIDADE_PAGAMENTO"), "30");
        EXPECT_EQ(campo(m, "FINALIDADE_DOC"), "98");
        EXPECT_EQ(campo(m, "RAZAO_SOCIAL_FAVORECIDO"), "Química Bandeirantes");
        escolhe(w->dbFormaLancamentoReal, 7);
        EXPECT_EQ(campo(m, "MODALIDADE_PAGAMENTO"), "18");
        EXPECT_EQ(campo(m, "CODIGO_RECEITA_TRIBUTO"), "6106");
        EXPECT_EQ(campo(m, "FINALIDADE_DOC"), "22");
        EXPECT_EQ(campo(m, "RAZAO_SOCIAL_FAVORECIDO"), "");
        EXPECT_EQ(w->Ctl<TLabel>(QStringLiteral("lblExercicio"))->Caption(), "Exercício (\"DDMMAAAA\")");
        // The first form pays within the bank itself, so the payee's bank becomes 356 and its
        // field is disabled.
        escolhe(w->dbFormaLancamentoReal, 0);
        EXPECT_EQ(campo(m, "CODIGO_BANCO_FORNECEDOR"), "356");
        EXPECT_FALSE(w->Ctl<TControl>(QStringLiteral("dbeCodBancoFornReal"))->Enabled());

        // Citibank: only the administrative cheque keeps its branch.
        banco(w, m, 745);
        // Entry 2 comes before entry 0 for the same reason: choosing 0 empties the branch that
        // entry 2 is expected to keep.
        poe(m, "CODIGO_FILIAL", QStringLiteral("003"));
        escolhe(w->dbFormaLancamentoCtb, 2);
        EXPECT_EQ(campo(m, "CODIGO_FILIAL"), "003");
        EXPECT_TRUE(w->Ctl<TControl>(QStringLiteral("pnlFilialCCCtb"))->Visible());
        escolhe(w->dbFormaLancamentoCtb, 0);
        EXPECT_EQ(campo(m, "MODALIDADE_PAGAMENTO"), "071");
        EXPECT_EQ(campo(m, "CODIGO_FILIAL"), "");
        EXPECT_FALSE(w->Ctl<TControl>(QStringLiteral("pnlFilialCCCtb"))->Visible());

        // Unibanco: the service types follow the form.
        banco(w, m, 409);
        poe(m, "MODALIDADE_PAGAMENTO", QString());
        w->ConfiguraPaginaBanco();
        auto* servico = w->Ctl<TDBRadioGroup>(QStringLiteral("rgTipoServicoUnb"));
        // Gives the state of the choices as one digit each, the first choice on the left. "000011"
        // means that of six choices only the last two can be picked, and "111100" that only the
        // first four can.
        auto habilitadas = [&] {
            QString s;
            for (int i = 0; i < servico->Items().size(); ++i)
                s += servico->Buttons(i)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return s;
        };
        EXPECT_EQ(habilitadas(), "000011") << "no form";
        escolhe(w->dbFormaLancamentoUnb, 1);
        EXPECT_EQ(campo(m, "MODALIDADE_PAGAMENTO"), "02");
        EXPECT_EQ(campo(m, "CODIGO_BANCO_FORNECEDOR"), "409");
        EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO"), "5");
        EXPECT_EQ(habilitadas(), "111100");
        EXPECT_FALSE(w->Ctl<TDBRadioGroup>(QStringLiteral("rgCamaraCompensacaoUnb"))->Buttons(2)->isEnabled()) << "TED Especial only for 01";
        escolhe(w->dbFormaLancamentoUnb, 8);
        EXPECT_EQ(campo(m, "MODALIDADE_PAGAMENTO"), "07");
        EXPECT_EQ(campo(m, "TIPO_CONTRIBUINTE"), "1");
        EXPECT_TRUE(w->Ctl<TControl>(QStringLiteral("psqCodPagGPSUnb"))->Visible());

        // Itaú: a tax form leaves the credit tab hidden, a credit form shows it again.
        banco(w, m, 341);
        escolhe(w->dbFormaLancamentoItau, 8);
        EXPECT_EQ(campo(m, "MODALIDADE_PAGAMENTO"), "16");
        EXPECT_FALSE(w->Ctl<TTabSheet>(QStringLiteral("TabCreditoCCItau"))->TabVisible());
        EXPECT_EQ(w->pgFormaLancItau->ActivePage()->objectName(), "TabTributoItau");
        escolhe(w->dbFormaLancamentoItau, 0);
        EXPECT_TRUE(w->Ctl<TTabSheet>(QStringLiteral("TabCreditoCCItau"))->TabVisible());

        // Santander: the account transfer needs a Santander account.
        banco(w, m, 33);
        poe(m, "CODIGO_BANCO_FORNECEDOR", qint64(341));
        // Announced before the choice, because the handler shows the message while escolhe is
        // running. The payee's bank was set to 341 just above so that the condition for the
        // message holds, and Pending() at 0 afterwards proves that it was shown.
        script.ExpectMessage(QStringLiteral("É necessário que o fornecedor, possua uma conta no Banco Santander"), mrOk);
        escolhe(w->dbFormaLancamentoSantander, 0);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(campo(m, "CODIGO_BANCO_FORNECEDOR"), "33");
        EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO"), "000");
        EXPECT_TRUE(w->pnlObservacao->Visible());
        // Another form brings back the supplier's bank.
        escolhe(w->dbFormaLancamentoSantander, 1);
        EXPECT_EQ(campo(m, "CODIGO_BANCO_FORNECEDOR"), "341");
        EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO"), "700");
        escolhe(w->dbFormaLancamentoSantander, 5);
        // The tax sheet is shared by several forms, and its caption carries the name of the one
        // chosen.
        EXPECT_EQ(w->Ctl<TTabSheet>(QStringLiteral("TabTributoSantander"))->Caption(),
                  "Tributos e Impostos SEM código de barras - Tributo - DARF Normal");
        EXPECT_FALSE(w->pnlObservacao->Visible());
    });
}

// A new row takes the payee where the bank's page shows it and loses it where it does not.
TEST_F(Bancos, ANewRowTakesThePayeeOnlyWhereThePageShowsIt)
{
    naJanela(true, [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
        // The expected name is read from the browse window's title query instead of being written
        // here. It must not be empty, or a payee that was never filled in would compare equal to
        // it.
        const QString fornecedor = w->Detalhe->Browse->Q_TituloPagar->FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))->AsString();
        ASSERT_FALSE(fornecedor.isEmpty());
        struct Caso { int banco; int entrada; bool nome; bool documento; };
        const Caso casos[] = {
            {237, 3, true, true},    // CNAB 240 credit
            {237, 22, false, false}, // CNAB 240 DARF: the name panel check uses the document panel
            {1, 9, false, false},    // Banco do Brasil DARF
            {1, 0, true, true},
            {399, 0, true, true},    // HSBC: filled through its page
        };
        for (const Caso& c : casos) {
            // Puts bank and entry into one number for the failure message: bank 237 with entry 22
            // is traced as 23722, bank 1 with entry 9 as 109.
            SCOPED_TRACE(c.banco * 100 + c.entrada);
            // Both columns are emptied first, so a payee found afterwards was filled in during
            // this case and not left by the one before.
            m->FieldByName(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"))->Clear();
            m->FieldByName(QStringLiteral("CNPJ_CPF_FAVORECIDO"))->Clear();
            banco(w, m, c.banco);
            TDBComboBox* lista = c.banco == 237 ? w->DBCBFormaLancamentoBradesco : c.banco == 1 ? w->dbFormaLancamento : w->DBComboBox2;
            // The list is reset to no entry, so that the position left by the previous case plays
            // no part in the choice that follows.
            lista->SetItemIndex(-1);
            escolhe(lista, c.entrada);
            w->ConfiguraPaginaBanco();
            EXPECT_EQ(campo(m, "RAZAO_SOCIAL_FAVORECIDO"), c.nome ? fornecedor : QString());
            // The document is checked only for being present or absent; its value is not compared.
            EXPECT_EQ(!campo(m, "CNPJ_CPF_FAVORECIDO").isEmpty(), c.documento);
        }
    });
}

// The FGTS box of a bill sub-page: ticked on a new row it makes the contributor a company-tax
// payer and opens the tax sheet with its FGTS panel; unticked, both go and the purpose is 98. On a
// row already saved the contributor is left as it was.
TEST_F(Bancos, TheFgtsBoxOpensTheTaxSheetAndSetsTheContributorOfANewRow)
{
    struct Caso { const char* caixa; int banco; const char* aba; const char* painel; };
    const Caso casos[] = {
        {"ckPagFGTSBB", 1, "TabTributoBB", "pnlFGTSBB"},
        {"ckPagFGTSReal", 356, "TabTributoReal", "pnlFGTSReal"},
    };
    semBancoDoFornecedor();
    // The new row is tried first. The stored one is inserted only for the second pass, since
    // SpeedButton2 needs a row to open.
    for (const bool novo : {true, false}) {
        if (!novo)
            run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, CODIGO_BANCO_MODALIDADE,"
                               " MODALIDADE_PAGAMENTO, DESCRICAO_MODALIDADE, VALOR) VALUES (90, 2, 1, '11', 'Pagamento de Contas e Tributos com Código de Barras', 100)"));
        naJanela(novo, [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
            ASSERT_EQ(m->State(), novo ? dsInsert : dsEdit);
            for (const Caso& c : casos) {
                SCOPED_TRACE(std::string(c.caixa) + (novo ? " new" : " saved"));
                banco(w, m, c.banco);
                // Brings the row to the same start for each box: not ticked, contributor 1, no
                // purpose and bill form 11. Because the purpose is null here, the 98 expected
                // below must come from ConfiguraPaginaBanco.
                poe(m, "PAGAMENTO_FGTS", QStringLiteral("0"));
                poe(m, "TIPO_CONTRIBUINTE", qint64(1));
                poe(m, "FINALIDADE_DOC", Variant());
                poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("11"));
                w->ConfiguraPaginaBanco();
                auto* caixa = w->Ctl<TDBCheckBox>(QString::fromLatin1(c.caixa));
                auto* aba = w->Ctl<TTabSheet>(QString::fromLatin1(c.aba));
                auto* painel = w->Ctl<TControl>(QString::fromLatin1(c.painel));
                ASSERT_TRUE(caixa->Widget()->isVisible());
                EXPECT_FALSE(aba->TabVisible());
                EXPECT_EQ(campo(m, "FINALIDADE_DOC"), "98");

                // The click lands 6 pixels from the left edge at half height, on the tick box
                // itself. The middle of a wide control could fall on the empty space after its
                // caption.
                QTest::mouseClick(caixa->Widget(), Qt::LeftButton, {}, QPoint(6, caixa->Widget()->height() / 2));
                EXPECT_EQ(campo(m, "PAGAMENTO_FGTS"), "1");
                EXPECT_EQ(campo(m, "TIPO_CONTRIBUINTE"), novo ? "2" : "1");
                EXPECT_TRUE(aba->TabVisible());
                EXPECT_TRUE(painel->Widget()->isVisibleTo(aba));

                // The purpose is emptied again while the box is ticked. Otherwise the 98 left from
                // the set-up would satisfy the last check even if unticking wrote nothing.
                poe(m, "FINALIDADE_DOC", Variant());
                QTest::mouseClick(caixa->Widget(), Qt::LeftButton, {}, QPoint(6, caixa->Widget()->height() / 2));
                EXPECT_EQ(campo(m, "PAGAMENTO_FGTS"), "0");
                EXPECT_FALSE(aba->TabVisible());
                EXPECT_FALSE(painel->Widget()->isVisibleTo(aba));
                EXPECT_EQ(campo(m, "FINALIDADE_DOC"), "98");
            }
            poe(m, "MODALIDADE_PAGAMENTO", Variant());
        });
    }
}

// Leaving the groups of the PAGFOR DOC and DDA sheets fills the next choice and moves on to it.
TEST_F(Bancos, ThePagforDocAndDdaGroupsFillTheNextChoiceWhenLeft)
{
    semBancoDoFornecedor();
    // Here the bank is typed into its field and not set through banco, so the layout comes from
    // the bank's record. It must be stored before the window opens for 237 to lead to the PAGFOR
    // page.
    run(QStringLiteral("UPDATE KORVEL_FIN.BANCO SET LEIAUTE_PAGFOR = 'PAGFOR' WHERE CODIGO_BANCO = 237"));
    naJanela(true, [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
        digita(w, w->DBEdit2, QStringLiteral("237"));
        ASSERT_EQ(w->PageControl1->ActivePage(), w->TabBradesco);
        poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("03"));
        w->ArrumaPaginaPagfor(QStringLiteral("03"), true);
        QApplication::processEvents();
        auto* tipo = w->Ctl<TDBRadioGroup>(QStringLiteral("AdrockRadioGroup2"));
        auto* finalidade = w->Ctl<TDBRadioGroup>(QStringLiteral("AdrockRadioGroup3"));
        auto* judicial = w->Ctl<TDBRadioGroup>(QStringLiteral("AdrockRadioGroup4"));
        auto* conta = w->Ctl<TDBRadioGroup>(QStringLiteral("AdrockDBRadioGroup1"));
        // The clerk picks an item and leaves the group; the focus it moves to is then set.
        auto escolheESai = [&](TDBRadioGroup* g, int item) {
            clicaItem(g, item);
            EXPECT_TRUE(g->Focused()) << g->objectName().toStdString();
            RunHandler(w, [&] { w->SetActiveControl(nullptr); });
            QApplication::processEvents();
        };

        // "Same holder" offers only the judicial deposit purposes; leaving names the first.
        for (const int item : {1, 0}) {
            SCOPED_TRACE(item);
            // The purpose is emptied in each round. As the case further down shows, one that is
            // already chosen is kept, so without this the second round would find the value of the
            // first.
            poe(m, "FINALIDADE_DOC", Variant());
            escolheESai(tipo, item);
            EXPECT_EQ(campo(m, "CAMPO_LIVRE"), QString::fromLatin1(item == 1 ? "D" : "C"));
            EXPECT_EQ(judicial->Visible(), item == 1);
            EXPECT_EQ(finalidade->Visible(), item != 1);
            EXPECT_EQ(campo(m, "FINALIDADE_DOC"), "1");
            EXPECT_TRUE((item == 1 ? judicial : finalidade)->Focused());
            // Removes the focus from the group just reached, so that the next round starts with no
            // group active.
            RunHandler(w, [&] { w->SetActiveControl(nullptr); });
        }
        poe(m, "FINALIDADE_DOC", QStringLiteral("12"));
        escolheESai(tipo, 0);
        EXPECT_EQ(campo(m, "FINALIDADE_DOC"), "12") << "a purpose chosen stays";
        EXPECT_FALSE(finalidade->Focused());

        // The purpose left: a one-digit or missing account type becomes "01" and is asked next.
        const std::pair<Variant, const char*> contas[] = {{Variant(), "01"}, {QStringLiteral("1"), "01"}, {QStringLiteral("2"), "01"}, {QStringLiteral("03"), "03"}, {QStringLiteral("12"), "12"}};
        // Length decides, not the number: "2" is one digit and becomes "01", not "02", while "03"
        // and "12" have two digits and stay. The focus moves on to the account type only when it
        // had to be filled in.
        for (const auto& [antes, depois] : contas) {
            SCOPED_TRACE(antes.AsString().toStdString());
            poe(m, "TIPO_CONTA", antes);
            escolheESai(finalidade, 2);
            EXPECT_EQ(campo(m, "TIPO_CONTA"), depois);
            EXPECT_EQ(conta->Focused(), antes.IsNull() || antes.AsString().size() == 1);
            RunHandler(w, [&] { w->SetActiveControl(nullptr); });
        }

        // The DDA sheet's account type left: a missing document type becomes "01"; it is asked next.
        poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("30"));
        w->ArrumaPaginaPagfor(QStringLiteral("30"), true);
        QApplication::processEvents();
        auto* dda = w->Ctl<TDBRadioGroup>(QStringLiteral("cxDBRadioGroup10"));
        auto* documento = w->Ctl<TDBRadioGroup>(QStringLiteral("cxDBRadioGroup18"));
        ASSERT_TRUE(documento->Visible());
        // The empty text stands for a null column and is turned into a null Variant below. In both
        // cases the focus goes to the document type, even when "03" was already there, unlike the
        // account type above, which is asked only when it was replaced.
        for (const char* antes : {"", "03"}) {
            SCOPED_TRACE(antes);
            poe(m, "TIPO_DOCUMENTO", *antes ? Variant(QString::fromLatin1(antes)) : Variant());
            escolheESai(dda, 1);
            EXPECT_EQ(campo(m, "TIPO_CONTA"), "02");
            EXPECT_EQ(campo(m, "TIPO_DOCUMENTO"), QString::fromLatin1(*antes ? antes : "01"));
            EXPECT_TRUE(documento->Focused());
            RunHandler(w, [&] { w->SetActiveControl(nullptr); });
        }
        poe(m, "MODALIDADE_PAGAMENTO", Variant());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The tax sub-pages: the social-security payment code typed or searched, the identification
// codings, and the Unibanco GPS code and type taken from the GPS list.
TEST_F(Bancos, TaxFieldsLookUpThePaymentCodeAndTheGpsList)
{
    naJanela(true, [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript& script) {
        banco(w, m, 237);
        escolhe(w->DBCBFormaLancamentoBradesco, 22);
        ASSERT_EQ(campo(m, "MODALIDADE_PAGAMENTO"), "16");
        auto* codigo = w->Ctl<TDBEdit>(QStringLiteral("dbtCodigoPagamentoBradesco"));
        ASSERT_TRUE(codigo->isVisibleTo(w->TabBradescoCNAB240));
        // A null message means that none is expected. The last two members are what the row must
        // hold once the field has been left.
        struct Caso { const char* digitado; const char* mensagem; const char* id; const char* descricao; };
        // The cases run on one row and build on each other. The 0 is typed while the row holds the
        // parameter of 2100 and must leave it there; 7777 empties both columns; 2208 then shows
        // that a valid code fills them again after a failure.
        const Caso casos[] = {
            {"2100", nullptr, "1", "Empresas em Geral CNPJ"},
            {"0", nullptr, "1", "Empresas em Geral CNPJ"}, // 0 changes nothing
            {"7777", "Código de Pagamento não localizado!", "", ""},
            {"2208", nullptr, "2", "Empresas em Geral CEI"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.digitado);
            // Each case has a script of its own, so Pending() speaks only for this case's message
            // and not for windows registered on the outer script.
            UiScript aviso;
            if (c.mensagem)
                aviso.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            digita(w, codigo, QString::fromLatin1(c.digitado));
            EXPECT_EQ(aviso.Pending(), 0);
            EXPECT_EQ(campo(m, "ID_PARAMETRO_PAGAMENTO_INSS"), QString::fromLatin1(c.id));
            EXPECT_EQ(campo(m, "DESCRICAO_PARAMETRO_PAG_INSS"), QString::fromUtf8(c.descricao));
        }
        // The search lists the parameters by description.
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal"), [&](TForm*) {
            ASSERT_TRUE(framework::F_PesquisaGlobal->Query->Locate(QStringLiteral("Código"), QStringLiteral("2100")));
            QTest::mouseClick(framework::F_PesquisaGlobal->B_OK, Qt::LeftButton);
        });
        QTest::mouseClick(w->Ctl<TSpeedButton>(QStringLiteral("psqCodigoPagamentoBradesco")), Qt::LeftButton);
        EXPECT_EQ(campo(m, "ID_PARAMETRO_PAGAMENTO_INSS"), "1");
        // Another form loses the code.
        escolhe(w->DBCBFormaLancamentoBradesco, 23);
        EXPECT_EQ(campo(m, "ID_PARAMETRO_PAGAMENTO_INSS"), "");

        // CNPJ is 2 on Itaú's tax sub-page and 1 on its vehicle-tax sub-page; CPF the other way.
        banco(w, m, 341);
        // The column is cleared first, so each reading comes from the click just made.
        // UpdateRecord writes the group's choice to the row at once, without the group having to
        // lose the focus.
        auto marca = [&](const char* grupo, int item) {
            auto* g = w->Ctl<TDBRadioGroup>(QString::fromLatin1(grupo));
            m->FieldByName(QStringLiteral("TIPO_CONTRIBUINTE"))->Clear();
            clicaItem(g, item);
            g->UpdateRecord();
            return campo(m, "TIPO_CONTRIBUINTE");
        };
        escolhe(w->dbFormaLancamentoItau, 8);
        ASSERT_EQ(w->pgFormaLancItau->ActivePage()->objectName(), "TabTributoItau");
        EXPECT_EQ(marca("rgTipoContribuinteItau", 0), "2");
        EXPECT_EQ(marca("rgTipoContribuinteItau", 1), "1");
        // The codes do not simply follow the position: the fifth choice writes 6.
        EXPECT_EQ(marca("rgTipoContribuinteItau", 4), "6") << "no code 5";
        escolhe(w->dbFormaLancamentoItau, 13);
        ASSERT_EQ(w->pgFormaLancItau->ActivePage()->objectName(), "TabIpvaItau");
        EXPECT_EQ(marca("rgTipoContribuinteIpvaItau", 0), "1");
        EXPECT_EQ(marca("rgTipoContribuinteIpvaItau", 1), "2");
        EXPECT_EQ(w->Ctl<TDBRadioGroup>(QStringLiteral("rgParcelaIpvaItau"))->Values().first(), "0") << "DPVAT";
        EXPECT_EQ(w->Ctl<TDBRadioGroup>(QStringLiteral("rgParcelaIpvaReal"))->Values().first(), "1") << "no DPVAT on Banco Real";

        // Unibanco GPS: the code and, apart, its identification type.
        banco(w, m, 409);
        escolhe(w->dbFormaLancamentoUnb, 8);
        // Cleared so that the two searches can be told apart. The first must bring only the code
        // and leave this column empty, and the second must bring only the type.
        m->FieldByName(QStringLiteral("TIPO_DOCUMENTO"))->Clear();
        QStringList descricao1104;
        int linhas = 0;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal"), [&](TForm*) {
            TQuery* q = framework::F_PesquisaGlobal->Query;
            // The count and the texts are copied out while the search window is open, because its
            // query is reached through that window; they are compared after it has closed.
            linhas = q->RecordCount();
            ASSERT_TRUE(q->Locate(QStringLiteral("Código"), Variant(qint64(1104))));
            descricao1104 << q->FieldByName(QStringLiteral("Descrição"))->AsString() << q->FieldByName(QStringLiteral("Tipo documento"))->AsString();
            // Code 1104 was located only to read its texts. The OK button takes the current row,
            // so the query has to be moved to 2100 before the click.
            ASSERT_TRUE(q->Locate(QStringLiteral("Código"), Variant(qint64(2100))));
            QTest::mouseClick(framework::F_PesquisaGlobal->B_OK, Qt::LeftButton);
        });
        QTest::mouseClick(w->Ctl<TSpeedButton>(QStringLiteral("psqCodPagGPSUnb")), Qt::LeftButton);
        EXPECT_EQ(linhas, 76);
        EXPECT_EQ(descricao1104, (QStringList{"", ""})) << "a code without its description here carries none";
        EXPECT_EQ(campo(m, "CODIGO_RECEITA_TRIBUTO"), "2100");
        EXPECT_EQ(campo(m, "TIPO_DOCUMENTO"), "");
        // The second button opens the same kind of search, but this time the chosen row supplies
        // the identification type: for 2100 that is 3.
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal"), [&](TForm*) {
            ASSERT_TRUE(framework::F_PesquisaGlobal->Query->Locate(QStringLiteral("Código"), Variant(qint64(2100))));
            QTest::mouseClick(framework::F_PesquisaGlobal->B_OK, Qt::LeftButton);
        });
        QTest::mouseClick(w->Ctl<TSpeedButton>(QStringLiteral("psqTipoDocUnb")), Qt::LeftButton);
        EXPECT_EQ(campo(m, "TIPO_DOCUMENTO"), "3");
    });
}

// Two banks' modalities saved through their pages: an Itaú DARF with its payment code and a
// Santander transfer to another bank, whose payee bank comes back from the supplier.
TEST_F(Bancos, ModalitiesOfTwoBanksAreSavedFromTheirPages)
{
    const QString fornecedor = valor(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 13"));
    semBancoDoFornecedor();
    // Unlike naJanela, adiciona keeps what is entered, and the checks that follow read the stored
    // row. The fields are therefore typed through their controls where possible, so that their
    // exit handling runs as it would for the clerk.
    adiciona([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
        digita(w, w->DBEdit2, QStringLiteral("341"));
        ASSERT_TRUE(w->TabItau->TabVisible());
        w->dbFormaLancamentoItau->SetFocus();
        // Chosen as the clerk does: the list reports the change itself.
        static_cast<QComboBox*>(w->dbFormaLancamentoItau)->setCurrentIndex(8);
        ASSERT_EQ(w->pgFormaLancItau->ActivePage()->objectName(), "TabTributoItau");
        // The second choice is CPF, which this sheet stores as 1, and it fits the eleven-digit
        // number typed next.
        clicaItem(w->Ctl<TDBRadioGroup>(QStringLiteral("rgTipoContribuinteItau")), 1);
        digita(w, w->Ctl<TDBEdit>(QStringLiteral("dbeIdContribuinteItau")), QStringLiteral("52998224725"));
        digita(w, w->Ctl<TDBEdit>(QStringLiteral("dbeNomeContribuinteItau")), QStringLiteral("Frigorífico Korvel S.A."));
        digita(w, w->Ctl<TDBEdit>(QStringLiteral("dbeCodReceitaItau")), QStringLiteral("1708"));
        // A DARF's exercise is a whole date, as its caption asks.
        ASSERT_EQ(w->Ctl<TLabel>(QStringLiteral("lblExercicioItau"))->Caption(), "Exercício (DDMMAAAA)");
        digita(w, w->Ctl<TDBEdit>(QStringLiteral("dbeExercicioItau")), QStringLiteral("31122025"));
        digita(w, w->Ctl<TDBEdit>(QStringLiteral("dbeReferenciaTributoItau")), QStringLiteral("REF-2025-12"));
        digita(w, w->Ctl<TDBEdit>(QStringLiteral("dbtCodigoPagamentoItau")), QStringLiteral("2100"));
        poe(m, "VALOR", 300.0);
        EXPECT_TRUE(SaveScreenshot(w, foto(QStringLiteral("payables_modality_itau_tax.png"))));
    });
    ASSERT_EQ(modalidades(), 1);
    EXPECT_EQ(da("CODIGO_BANCO_MODALIDADE"), "341");
    EXPECT_EQ(da("MODALIDADE_PAGAMENTO"), "16");
    // Nobody typed the description, the purpose or the parameter's id: the first two follow from
    // the form chosen, and the third from the payment code 2100.
    EXPECT_EQ(da("DESCRICAO_MODALIDADE"), "DARF NORMAL");
    EXPECT_EQ(da("TIPO_CONTRIBUINTE"), "1") << "CPF in the tax sheet's coding";
    EXPECT_EQ(da("ID_CONTRIBUINTE"), "52998224725");
    EXPECT_EQ(da("NOME_CONTRIBUINTE"), "Frigorífico Korvel S.A.");
    EXPECT_EQ(da("CODIGO_RECEITA_TRIBUTO"), "1708");
    EXPECT_EQ(da("EXERCICIO"), "31122025");
    EXPECT_EQ(da("NUMERO_REFERENCIA_TRIBUTO"), "REF-2025-12");
    EXPECT_EQ(da("ID_PARAMETRO_PAGAMENTO_INSS"), "1");
    EXPECT_EQ(da("FINALIDADE_DOC"), "20");
    EXPECT_EQ(da("RAZAO_SOCIAL_FAVORECIDO"), fornecedor) << "the Itaú tax sheet shows the payee's name";
    // The first modality is removed so that the count of 1 checked at the end refers to the
    // Santander row alone.
    run(QStringLiteral("DELETE FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 2"));
    // The supplier gets a bank again before the second window opens, because the transfer form
    // takes the payee's bank from there.
    run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET CODIGO_BANCO = 341 WHERE CODIGO_FORNECEDOR = 13"));

    adiciona([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
        // The row starts with Santander as the payee's bank, so the 341 found after the form is
        // chosen cannot be a leftover: it was brought back from the supplier's record.
        poe(m, "CODIGO_BANCO_FORNECEDOR", qint64(33));
        digita(w, w->DBEdit2, QStringLiteral("33"));
        ASSERT_TRUE(w->TabSantander->TabVisible());
        w->dbFormaLancamentoSantander->SetFocus();
        static_cast<QComboBox*>(w->dbFormaLancamentoSantander)->setCurrentIndex(1);
        ASSERT_EQ(w->pgFormaLancSantander->ActivePage()->objectName(), "TabCreditoCCSantander");
        EXPECT_EQ(campo(m, "CODIGO_BANCO_FORNECEDOR"), "341") << "the supplier's bank comes back";
        // The bank's name must change together with its code, so it is compared with the name
        // stored for 341.
        EXPECT_EQ(campo(m, "BANCO_CREDITO"), valor(QStringLiteral("SELECT NOME FROM KORVEL_FIN.BANCO WHERE CODIGO_BANCO = 341")));
        digita(w, w->Ctl<TDBEdit>(QStringLiteral("dbAgFornSantander")), QStringLiteral("3391"));
        digita(w, w->Ctl<TDBEdit>(QStringLiteral("dbCcFornSantander")), QStringLiteral("88412"));
        digita(w, w->Ctl<TDBEdit>(QStringLiteral("dbDigCcFornSantander")), QStringLiteral("5"));
        digita(w, w->Ctl<TDBEdit>(QStringLiteral("dbeTipoContaSantander")), QStringLiteral("1"));
        poe(m, "TIPO_PESSOA_FAVORECIDO", QStringLiteral("J"));
        poe(m, "CNPJ_CPF_FAVORECIDO", QStringLiteral("70835194000120"));
        poe(m, "VALOR", 450.0);
        EXPECT_TRUE(SaveScreenshot(w, foto(QStringLiteral("payables_modality_santander_transfer.png"))));
    });
    ASSERT_EQ(modalidades(), 1);
    EXPECT_EQ(da("CODIGO_BANCO_MODALIDADE"), "33");
    EXPECT_EQ(da("MODALIDADE_PAGAMENTO"), "03");
    EXPECT_EQ(da("DESCRICAO_MODALIDADE"), "Transferências para outros bancos (DOC, TED CIP e TED STR)");
    // The code, the purpose and the description were not entered above; they are the defaults that
    // choosing the transfer form wrote to the row.
    EXPECT_EQ(da("CODIGO_COMPENSACAO"), "700");
    EXPECT_EQ(da("FINALIDADE_DOC"), "20");
    EXPECT_EQ(da("TIPO_CONTA"), "1");
    EXPECT_EQ(da("CODIGO_BANCO_FORNECEDOR"), "341");
    EXPECT_EQ(da("CODIGO_AGENCIA_FORNECEDOR"), "3391");
    EXPECT_EQ(da("CONTA_CORRENTE_FORNECEDOR"), "88412");
    EXPECT_EQ(da("DIGITO_CONTA_FORNECEDOR"), "5");
    EXPECT_EQ(da("CNPJ_CPF_FAVORECIDO"), "70835194000120");
}

} // namespace
