// Boleto bar codes and typed lines on the payment modality: typed or read from the serial reader,
// checked by their digits, cut into the modality by the bar-code type of the boleto's bank, and
// the bills-and-taxes codes with the amount and due date they carry.
//
// The codes were made for these tests by the published rules, outside the module:
// - an Itaú boleto, bank 341, currency 9, factor 1350, amount 1830.40, portfolio 109, our number
//   12345678 (general digit 7; typed-line field digits 3, 7, 9);
// - a tax collection code, segment 5, value kind 6 (modulo 10), 1500.00, due 2026-02-20;
// - a bill, segment 6, value kind 8 (modulo 11), 987.65, due 2025-12-31;
// - a tax code like the first, due 2025-12-01, before the title was issued.
#include "payables_fixture.h"

#include "framework/core/U_Rotinas_Estacao.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/serial/comport.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/grids.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

// Counting from 0, the bank is at 0-2, the currency at 3, the general digit at 4, the factor at
// 5-8, the amount in cents at 9-18 and the 25 digits of the free field from 19: 109, then
// 12345678, then the rest.
const QString kCodBarItau = "34197135000001830401091234567830512204197000";
// The same boleto in another order: 341910912 and its digit 3, 3456783051 and 7, 2204197000 and 9,
// the general digit 7, then the factor and the amount. The free field is split over the first
// three fields, so our number is cut into 12 and 345678.
const QString kLinhaItau = "34191091233456783051722041970009713500000183040";
// The general digit is the fourth here, not the fifth as on a boleto. The amount in cents follows
// as eleven digits, 00000150000, and the date 20260220 starts at position 20, counted from 1.
const QString kTributo = "85690000015000000012026022000000000012345678";
// Four blocks of eleven bar-code digits, each followed by its own modulo 10 digit. For
// 85690000015, weights 2 and 1 from the right, adding the digits of each product, give 26; 4
// completes 30, hence 856900000154.
const QString kLinhaTributo = "856900000154000000012021602200000001000123456782";
const QString kConta = "86820000009876512345678202512310000000000001";
// The same cutting with modulo 11 digits. For 86820000009, weights 2 to 9 from the right, then 2
// again, give 18 + 18 + 16 + 18 + 32 = 102; the remainder by 11 is 3, and 11 - 3 = 8 closes the
// block.
const QStringList kBlocosConta = {"868200000098", "876512345679", "820251231009", "000000000019"};
const QString kTributoAntigo = "85610000015000000012025120100000000012345678";

using Trabalho = std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade*, TQuery*, UiScript&)>;

// Writes through the dataset's field instead of a control, for values that the test prepares and
// the clerk does not type. An empty Variant clears the column.
void atribui(TQuery* m, const char* coluna, const Variant& v) { m->FieldByName(QString::fromLatin1(coluna))->SetValue(v); }

template <class C>
C* filho(QWidget* w, const char* nome)
{
    // The check is EXPECT and not ASSERT because googletest's fatal assertions need a function
    // that returns void. A wrong name is reported and the null still goes back to the caller.
    C* c = w->findChild<C*>(QString::fromLatin1(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

// Uses a real mouse click near the left edge, where the button's indicator is. QTest would
// otherwise click the centre of the widget, which can lie beyond a short caption, where Qt does
// not count the click.
void marcaItem(TRadioGroup* g, int item)
{
    QRadioButton* b = g->Buttons(item);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// The helpers act as the clerk does: a control gets the focus, perhaps a text, and then loses it,
// because much of what is tested happens when a control is left. What was saved is read back with
// SQL once the window has closed.
class CodigoBarras : public korvel::test::PayablesFixture {
protected:
    // Adds a modality to title 2 (supplier 13, whose bank is 341) and works it; saved when asked.
    void modalidade(const Trabalho& trabalho, bool grava)
    {
        trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
            // Expected before the click below, because the window opens and does all its work
            // inside that click. The form name given here is also what backs the unchecked cast in
            // the callback.
            script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](TForm* janela) {
                auto* w = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade*>(janela);
                trabalho(w, d->Q_Titulo_Modalidade, script);
                if (grava) {
                    QTest::mouseClick(w->B_Grava, Qt::LeftButton);
                } else {
                    // Leaving with changes brings up this question, so its answer must be lined up
                    // before the click. Answering no drops whatever the test typed.
                    script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
                    QTest::mouseClick(w->B_Sair, Qt::LeftButton);
                }
            });
            QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        });
    }
    static void sai(TForm* f, TControl* c)
    {
        // Focus comes first, so that clearing the active control is a real exit from c, even when
        // its text has not changed.
        c->SetFocus();
        RunHandler(f, [&] { f->SetActiveControl(nullptr); });
    }
    // The text is set at once and not key by key, so what depends on keystrokes, such as the
    // length limit of the boleto entry, is not exercised by this helper.
    static void digita(TForm* f, TCustomEdit* e, const QString& texto)
    {
        e->SetFocus();
        e->SetText(texto);
        RunHandler(f, [&] { f->SetActiveControl(nullptr); });
    }
    static void enter(TForm* f, TEdit* e)
    {
        TKey k = VK_RETURN;
        // Calls the key handler directly and leaves the focus where it is, so what follows comes
        // from Enter alone and not from an exit.
        RunHandler(f, [&] { e->OnKeyDown(e, k, {}); });
    }
    // The Itaú page with the payment form of a boleto of another bank, its boleto sheet shown.
    static void paginaItau(TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, const char* forma = "31")
    {
        // The bank is typed and left like a clerk's entry, since leaving it brings the bank's
        // page; the payment form and the amount then go straight to the row.
        digita(w, w->DBEdit2, QStringLiteral("341"));
        atribui(m, "MODALIDADE_PAGAMENTO", QString::fromLatin1(forma));
        // Differs from the 1830.40 of the boleto code, so a test can tell an amount left alone
        // from one taken out of the code.
        atribui(m, "VALOR", 1000.0);
        auto* folha = filho<TTabSheet>(w, "TabDupBancariaItau");
        folha->PageControl()->SetActivePage(folha);
    }
    QString da(const char* coluna)
    {
        // Selects by title alone, so the answer is clear only while title 2 has a single saved
        // modality. The column name goes into the SQL as text and must be a literal of the test.
        return valor(QStringLiteral("SELECT %1 FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 2").arg(QString::fromLatin1(coluna)));
    }
    // Returns the map's list as "description=value", sorted so that comparisons do not depend on
    // the map's order; a closed query gives an empty list. The walk leaves the query's cursor at
    // the end, so a row must be located again before it is edited.
    static QStringList grade(TF_Titulo_Pagar_Detalhe_Modalidade* w)
    {
        QStringList l;
        if (!w->Q_Grid->Active())
            return l;
        for (w->Q_Grid->First(); !w->Q_Grid->Eof(); w->Q_Grid->Next())
            l << w->Q_Grid->FieldByName("DESCRICAO_CAMPO")->AsString() + "=" + w->Q_Grid->FieldByName("VALOR_CAMPO")->AsString();
        l.sort();
        return l;
    }
    void retrato(TForm* f, const char* nome)
    {
        // Lets pending layout and paint events run first, so the picture shows the values just
        // set.
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(f, foto(QString::fromLatin1(nome))));
    }
};

// The master side of a pseudo-terminal standing for the reader; the port opens its slave.
struct Leitor {
    int master = -1;
    QString porta;
    Leitor()
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // The slave can be opened only after grantpt and unlockpt. If a step fails, porta stays
        // empty, and the test checks for that before going on.
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            porta = QString::fromLocal8Bit(ptsname(master));
    }
    // The object owns the descriptor, so it is kept as one local and not copied.
    ~Leitor()
    {
        if (master >= 0)
            ::close(master);
    }
    void le(const QString& linha) const
    {
        // One byte a character, ended by CR and LF as the end of a reading. The count written is
        // compared with the whole length, so a partial write fails the test.
        const QByteArray b = linha.toLatin1() + "\r\n";
        ASSERT_EQ(::write(master, b.constData(), size_t(b.size())), b.size());
    }
};

// Waits up to two seconds while running the event loop, without which nothing sent through the
// pseudo-terminal would reach the window. The condition is asked once more at the end, so it is
// evaluated at least twice and must have no side effects.
template <class F>
bool ate(F&& pronto)
{
    QElapsedTimer t;
    t.start();
    while (!pronto() && t.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pronto();
}

TEST_F(CodigoBarras, ATypedLineAndABarCodeAreCutIntoTheModalityByTheDefaultTypeOfTheBoletosBank)
{
    modalidade(
        [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript&) {
            paginaItau(w, m);
            // The supplier's bank proposes its default type, whose map fills the list.
            auto* banco = filho<TDBEdit>(w, "dbtCodBancoFornItau");
            EXPECT_EQ(banco->Text(), "341");
            // Nothing is typed: the bank is already there from the supplier, and leaving the field
            // is enough to bring the name, the type and the list checked below.
            sai(w, banco);
            EXPECT_EQ(m->FieldByName("ID_TIPO_CODBAR")->AsString(), "1");
            EXPECT_EQ(filho<TLabel>(w, "lblBancoFornItau")->Caption(), "Itaú Unibanco");
            EXPECT_EQ(filho<TLabel>(w, "lblTipoCodBarItau")->Caption(), "Cobrança Itaú");
            EXPECT_EQ(grade(w).size(), 7);

            // A typed line is taken as soon as it is left; our number comes from two pieces.
            auto* entrada = filho<TEdit>(w, "edtCodBarItau");
            // Item 1 reads the entry as a typed line and item 0 as a bar code. The choice is made
            // before the entry is filled, because leaving the entry already applies it.
            marcaItem(filho<TRadioGroup>(w, "rgTipoLayoutItau"), 1);
            digita(w, entrada, kLinhaItau);
            // The pieces come from all over the line: 109 and 12 from the first field, 345678 from
            // the second, and the last fourteen digits, 13500000183040, give factor 1350 and
            // 1830.40. As text the amount has a decimal comma and no trailing zero.
            const std::pair<const char*, const char*> esperado[] = {
                {"CODIGO_BANCO", "341"}, {"MOEDA", "9"}, {"CARTEIRA", "109"}, {"NOSSO_NUMERO", "12345678"},
                {"DIGITO_CODIGO_BARRA", "7"}, {"FATOR_VENCIMENTO", "1350"}, {"VALOR_DOCUMENTO", "1830,4"}};
            for (const auto& [coluna, v] : esperado)
                EXPECT_EQ(m->FieldByName(coluna)->AsString(), v) << coluna;
            EXPECT_TRUE(grade(w).contains("Nosso Número=12345678")) << grade(w).join('|').toStdString();
            EXPECT_TRUE(grade(w).contains("Valor Documento=1830,4"));
            retrato(w, "payables_modality_boleto_typed_line.png");

            // A bar code is taken on Enter, not on leaving.
            for (const char* c : {"CARTEIRA", "NOSSO_NUMERO", "VALOR_DOCUMENTO"})
                m->FieldByName(c)->Clear();
            marcaItem(filho<TRadioGroup>(w, "rgTipoLayoutItau"), 0);
            digita(w, entrada, kCodBarItau);
            // The column was cleared above, so a null shows that leaving the entry took nothing
            // and that the values below come from Enter.
            EXPECT_TRUE(m->FieldByName("NOSSO_NUMERO")->IsNull());
            enter(w, entrada);
            EXPECT_EQ(m->FieldByName("CARTEIRA")->AsString(), "109");
            EXPECT_EQ(m->FieldByName("NOSSO_NUMERO")->AsString(), "12345678");
            EXPECT_EQ(m->FieldByName("VALOR_DOCUMENTO")->AsFloat(), 1830.40);

            // The clerk corrects a value in the list; it reaches the row when the value is left.
            ASSERT_TRUE(w->Q_Grid->Locate("DESCRICAO_CAMPO", Variant(QStringLiteral("Carteira"))));
            digita(w, filho<TDBEdit>(w, "dbeCampoBoletoItau"), QStringLiteral("157"));
            EXPECT_EQ(m->FieldByName("CARTEIRA")->AsString(), "157");
            retrato(w, "payables_modality_boleto_bar_code.png");
        },
        true);
    EXPECT_EQ(da("ID_TIPO_CODBAR"), "1");
    // The clerk's 157 is what was saved, not the 109 still present in the code.
    EXPECT_EQ(da("CARTEIRA"), "157");
    EXPECT_EQ(da("NOSSO_NUMERO"), "12345678");
    EXPECT_EQ(da("VALOR_DOCUMENTO"), "1830,4");
    EXPECT_EQ(da("FATOR_VENCIMENTO"), "1350");
}

// Each case must give its message once, keep the focus on the entry and leave the row untouched.
// The last steps show where the checking ends: another payment form, and the limit on typed
// characters.
TEST_F(CodigoBarras, ACodeWithAWrongDigitOrLengthIsRefusedAndNothingIsTaken)
{
    QString linhaErrada = kLinhaItau;
    // The digits 341910912 add up to 37 under weights 2 and 1, so only 3 completes 40.
    linhaErrada[9] = QLatin1Char('4');   // the first field's digit is 3
    QString codErrado = kCodBarItau;
    codErrado[4] = QLatin1Char('8');      // the general digit is 7
    QString linhaLetra = kLinhaItau;
    // Falls inside the second field, in place of an 8. A letter has to end in the same message as
    // a wrong digit and not in a failed conversion, which the check on erros after the window
    // would show.
    linhaLetra[15] = QLatin1Char('O');
    QString codLetra = kCodBarItau;
    codLetra[30] = QLatin1Char('I');
    struct Caso {
        const char* nome;
        // The item of the layout group: 0 for a bar code, 1 for a typed line.
        int leiaute;
        QString entrada;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"typed line, wrong field digit", 1, linhaErrada, "Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!"},
        {"typed line with a letter", 1, linhaLetra, "Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!"},
        {"typed line of 48 from the reader", 1, kLinhaItau + "0", "Atenção! Quantidade de dígitos da Linha Digitável Incorreta!"},
        {"bar code, wrong general digit", 0, codErrado, "Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não confere!"},
        {"bar code with a letter", 0, codLetra, "Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não confere!"},
        {"bar code of 45", 0, kCodBarItau + "1", "Atenção! Quantidade de dígitos do Código de Barra Incorreta!"},
    };
    modalidade(
        [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript& script) {
            paginaItau(w, m);
            sai(w, filho<TDBEdit>(w, "dbtCodBancoFornItau"));
            auto* entrada = filho<TEdit>(w, "edtCodBarItau");
            for (const Caso& c : casos) {
                marcaItem(filho<TRadioGroup>(w, "rgTipoLayoutItau"), c.leiaute);
                entrada->SetFocus();
                // Setting the text gets past the limit of 47 that holds for keystrokes, which is
                // how the line of 48 can reach the length check.
                entrada->SetText(c.entrada);
                script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
                RunHandler(w, [&] { w->SetActiveControl(nullptr); });
                EXPECT_EQ(script.Pending(), 0) << c.nome;
                EXPECT_EQ(w->ActiveControl(), entrada) << c.nome << ": the entry keeps the focus";
                EXPECT_TRUE(m->FieldByName("NOSSO_NUMERO")->IsNull()) << c.nome;
                EXPECT_TRUE(m->FieldByName("VALOR_DOCUMENTO")->IsNull()) << c.nome;
                // An empty entry can be left without a message. Without this the refused code
                // would still hold the focus when the next case starts.
                entrada->SetText(QString());
                RunHandler(w, [&] { w->SetActiveControl(nullptr); });
            }
            // A payment form whose codes the page does not check lets the same code through.
            atribui(m, "MODALIDADE_PAGAMENTO", QStringLiteral("01"));
            marcaItem(filho<TRadioGroup>(w, "rgTipoLayoutItau"), 0);
            digita(w, entrada, codErrado);
            EXPECT_EQ(w->ActiveControl(), nullptr);
            // Typing stops at 47 characters.
            entrada->SetText(QString());
            entrada->SetFocus();
            // Real keystrokes, because the limit applies to typing: of the 50 characters sent, the
            // first 47 stay.
            QTest::keyClicks(entrada, kLinhaItau + "123");
            EXPECT_EQ(entrada->Text(), kLinhaItau);
        },
        false);
    EXPECT_TRUE(erros.isEmpty()) << "no conversion error reaches the clerk: " << erros.join('\n').toStdString();
}

// The inserted row points VALOR at position 10, size 10, which is 0000183040 in the boleto code.
// If it were obeyed, the amount paid would turn from 1000.00 into 1830.40.
TEST_F(CodigoBarras, AShortCodeAndAMapNamingAForbiddenColumnAreRefused)
{
    // A map row written straight into the database aims at the amount paid.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, TIPO, ORDEM, NOME_CAMPO, DESCRICAO, POSICAO, TAMANHO)"
                       " VALUES (90, 2, 341, 0, 2, 'VALOR', 'Valor pago', 10, 10)"));
    modalidade(
        [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript& script) {
            // With form 01 the page does not check the codes, so the short code and the "!" can be
            // left in the entry and are judged only on Enter.
            paginaItau(w, m, "01");
            sai(w, filho<TDBEdit>(w, "dbtCodBancoFornItau"));
            auto* entrada = filho<TEdit>(w, "edtCodBarItau");
            // The default type's map runs to position 30.
            digita(w, entrada, kCodBarItau.left(19));
            script.ExpectMessage(QStringLiteral("Existem campos parametrizados que vão até a posição 30 e o código de barras informado possui apenas 19 posições."), mrOk);
            enter(w, entrada);
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_TRUE(m->FieldByName("CARTEIRA")->IsNull());
            // An entry "!" is never taken.
            digita(w, entrada, QStringLiteral("!"));
            enter(w, entrada);

            auto* tipo = filho<TDBEdit>(w, "dbtTipoCodBarItau");
            // Leaving the type field replaces the default type and reloads the list from the map
            // of type 2, to which the row inserted above belongs.
            digita(w, tipo, QStringLiteral("2"));
            EXPECT_EQ(filho<TLabel>(w, "lblTipoCodBarItau")->Caption(), "Itaú sem nosso número");
            EXPECT_EQ(grade(w), QStringList({"Valor Documento=0"})) << "the forbidden column is not offered";
            digita(w, entrada, kCodBarItau);
            script.ExpectMessage(QStringLiteral("Nome de Campo Inválido!"), mrOk);
            enter(w, entrada);
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(m->FieldByName("VALOR")->AsFloat(), 1000.0);
            EXPECT_EQ(m->FieldByName("VALOR_DOCUMENTO")->AsFloat(), 0.0) << "the list's zero, not the code's 1830.40";
        },
        false);
}

TEST_F(CodigoBarras, ALineFromTheSerialReaderGoesToTheEntryOfThePage)
{
    // Declared before the window's work, so the master side stays open until the window has closed
    // its port.
    Leitor leitor;
    ASSERT_FALSE(leitor.porta.isEmpty());
    // The settings belong to the station, found by its name in capitals. The row must be there
    // before the window opens, because that is when the port is opened.
    run(QStringLiteral("INSERT INTO KORVEL_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR,"
                       " BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR) VALUES (1, '%1', '%2', 9600, 8, 1, 'Nenhum', 'Nenhum')")
            .arg(U_Rotinas_BD::RetornaNomeEstacao().toUpper(), leitor.porta));
    modalidade(
        [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript& script) {
            ASSERT_TRUE(w->ComPortLeitor->Connected());
            EXPECT_EQ(w->ComPortLeitor->Port(), leitor.porta);
            EXPECT_EQ(w->ComPortLeitor->FlowControl(), fcNone);
            EXPECT_EQ(filho<TLabel>(w, "lblCodBarraItau")->Caption(), "Leitor CodBar ativado");
            EXPECT_EQ(filho<TLabel>(w, "Label263")->Caption(), "Leitor CodBar ativado");
            // Without a paying bank a reading has nowhere to go.
            script.ExpectMessage(QStringLiteral("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!"), mrOk);
            leitor.le(kLinhaItau);
            EXPECT_TRUE(ate([&] { return script.Pending() == 0; }));

            paginaItau(w, m);
            sai(w, filho<TDBEdit>(w, "dbtCodBancoFornItau"));
            marcaItem(filho<TRadioGroup>(w, "rgTipoLayoutItau"), 1);
            auto* entrada = filho<TEdit>(w, "edtCodBarItau");
            // The two leading spaces and the line ending must be gone when the text reaches the
            // entry, which is compared with the bare line.
            leitor.le(QStringLiteral("  ") + kLinhaItau);
            ASSERT_TRUE(ate([&] { return entrada->Text() == kLinhaItau; })) << entrada->Text().toStdString();
            EXPECT_TRUE(m->FieldByName("NOSSO_NUMERO")->IsNull()) << "a reading only fills the entry";
            sai(w, entrada);
            EXPECT_EQ(m->FieldByName("NOSSO_NUMERO")->AsString(), "12345678");
            retrato(w, "payables_modality_reader.png");

            // Bills and taxes on Bradesco's CNAB 240 page take the reading in their own bar code.
            digita(w, w->DBEdit2, QStringLiteral("237"));
            atribui(m, "MODALIDADE_PAGAMENTO", QStringLiteral("11"));
            auto* contas = filho<TDBEdit>(w, "edtCodBarraBradescoCtaTriComCodigoBarra");
            // The bank and payment form have changed, and the same reader now fills another
            // control: the target is chosen for each reading.
            leitor.le(kTributo);
            ASSERT_TRUE(ate([&] { return contas->Text() == kTributo; }));

            // The reader button: its settings dialog, and the port open again afterwards.
            script.ExpectModal(QStringLiteral("F_ComPortSetup"), [](TForm* f) { f->findChild<TButton*>("btnCancela")->Click(); });
            QTest::mouseClick(w->B_Leitor, Qt::LeftButton);
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_TRUE(w->ComPortLeitor->Connected());
        },
        false);
}

// Does not go through modalidade, because the message appears while the window is opening and must
// be expected before the click that opens it. COM77 is no port on this system, so the connection
// fails.
TEST_F(CodigoBarras, TheReaderSetUpFailureIsShownWhenTheWindowOpens)
{
    run(QStringLiteral("INSERT INTO KORVEL_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR) VALUES (1, '%1', 'COM77', 9600)")
            .arg(U_Rotinas_BD::RetornaNomeEstacao().toUpper()));
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](TForm* janela) {
            auto* w = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade*>(janela);
            // The message was registered after the modal but has already been used up, so it came
            // before this callback ran.
            EXPECT_EQ(script.Pending(), 0) << "told as the window opened";
            EXPECT_FALSE(w->ComPortLeitor->Connected());
            EXPECT_EQ(w->ComPortLeitor->Port(), "COM77");
            EXPECT_EQ(filho<TLabel>(w, "lblCodBarraItau")->Caption(), "Leitor CodBar desativado") << "the clerk types instead";
            script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
            QTest::mouseClick(w->B_Sair, Qt::LeftButton);
        });
        script.ExpectMessage(QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no cadastro de parâmetros ou no botão \"Leitor\" desta Tela!"),
                             mrOk);
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
    });
}

TEST_F(CodigoBarras, ABillOrTaxCodeBringsItsTypedLineAmountAndDueDate)
{
    modalidade(
        [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m, UiScript& script) {
            digita(w, w->DBEdit2, QStringLiteral("237"));
            ASSERT_TRUE(w->TabBradescoCNAB240->TabVisible());
            atribui(m, "MODALIDADE_PAGAMENTO", QStringLiteral("11"));
            atribui(m, "DESCRICAO_MODALIDADE", QStringLiteral("Pagamento de Contas e Tributos com Código de Barras"));
            auto* folha = filho<TTabSheet>(w, "TabContasTributosComCodigoBarras");
            folha->PageControl()->SetActivePage(folha);
            auto* escolha = filho<TRadioGroup>(w, "rgTipoLayoutBradescoCtaTriComCodigoBarra");
            // A click on a button already marked changes nothing. Going to item 1 and back makes
            // the choice of item 0 a real change, whatever was marked at first.
            marcaItem(escolha, 1);
            marcaItem(escolha, 0);
            auto* codigo = filho<TDBEdit>(w, "edtCodBarraBradescoCtaTriComCodigoBarra");
            auto* vencimento = filho<TDBDateEdit>(w, "edtDataVencimentoCtaTriComCodigoBarra");
            EXPECT_FALSE(codigo->ReadOnly());
            EXPECT_TRUE(filho<TDBEdit>(w, "edtLinDig1BradescoCtaTriComCodigoBarra")->ReadOnly());
            EXPECT_TRUE(filho<TDBEdit>(w, "edtValorCtaTriComCodigoBarra")->ReadOnly());

            // A tax code of modulo 10 with its due date in the free field.
            digita(w, codigo, kTributo);
            EXPECT_EQ(m->FieldByName("LINHA_DIGITAVEL_BOLETO")->AsString(), kLinhaTributo);
            EXPECT_EQ(m->FieldByName("LINHA_DIGITAVEL_BLOCO3")->AsString(), kLinhaTributo.mid(24, 12));
            EXPECT_EQ(m->FieldByName("VALOR")->AsFloat(), 1500.0);
            EXPECT_EQ(m->FieldByName("DATA_VENCIMENTO_BOLETO")->AsDateTime(), EncodeDate(2026, 2, 20));
            EXPECT_TRUE(vencimento->ReadOnly());
            retrato(w, "payables_modality_bills_and_taxes.png");

            // A due date before the title's issue is no due date; a wrong general digit is refused.
            atribui(m, "DATA_VENCIMENTO_BOLETO", Variant());
            digita(w, codigo, kTributoAntigo);
            EXPECT_TRUE(m->FieldByName("DATA_VENCIMENTO_BOLETO")->IsNull());
            EXPECT_FALSE(vencimento->ReadOnly());
            QString errado = kTributo;
            // Index 3 is the general digit, 9 in the good code.
            errado[3] = QLatin1Char('1');
            codigo->SetFocus();
            codigo->SetText(errado);
            script.ExpectMessage(QStringLiteral("Atenção! Dígito Verificador não confere!"), mrOk);
            RunHandler(w, [&] { w->SetActiveControl(nullptr); });
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(m->FieldByName("LINHA_DIGITAVEL_BOLETO")->AsString().mid(0, 12), "856100000152") << "the last good code's line stays";
            // The field takes 44 digits; a longer code handed to the cutting is refused.
            codigo->SetText(kTributo + "1");
            // Unlike the boleto entry, this field also cuts a text that is set, not only typed.
            // The length check can therefore be reached only by calling the cutting directly.
            EXPECT_EQ(codigo->Text(), kTributo);
            TCodBarFEBRABAN cortado;
            script.ExpectMessage(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!"), mrOk);
            // Called outside RunHandler, so that the EAbort raised after the message reaches the
            // assertion.
            EXPECT_THROW(w->DecompoeCodBarFEBRABAN(kTributo + "1", cortado), EAbort);
            EXPECT_EQ(script.Pending(), 0);
            RunHandler(w, [&] { w->SetActiveControl(nullptr); });
            QTest::mouseClick(filho<TSpeedButton>(w, "SpeedButton27"), Qt::LeftButton);
            EXPECT_TRUE(m->FieldByName("CODIGO_BARRA_BOLETO")->IsNull());
            EXPECT_EQ(codigo->Text(), "");

            // The typed line of a bill of modulo 11, block by block.
            marcaItem(escolha, 1);
            EXPECT_TRUE(codigo->ReadOnly());
            TDBEdit* blocos[4] = {filho<TDBEdit>(w, "edtLinDig1BradescoCtaTriComCodigoBarra"), filho<TDBEdit>(w, "edtLinDig2BradescoCtaTriComCodigoBarra"),
                                  filho<TDBEdit>(w, "edtLinDig3BradescoCtaTriComCodigoBarra"), filho<TDBEdit>(w, "edtLinDig4BradescoCtaTriComCodigoBarra")};
            // The tax's typed line, block by block, gives back its bar code, amount and due date.
            atribui(m, "DATA_VENCIMENTO_BOLETO", Variant());
            // Dropping the twelfth digit of each block leaves 4 x 11 = 44 digits, the bar code,
            // from which the amount and the date are then read.
            for (int i = 0; i < 4; ++i)
                digita(w, blocos[i], kLinhaTributo.mid(12 * i, 12));
            EXPECT_EQ(m->FieldByName("CODIGO_BARRA_BOLETO")->AsString(), kTributo);
            EXPECT_EQ(m->FieldByName("VALOR")->AsFloat(), 1500.0);
            EXPECT_EQ(m->FieldByName("DATA_VENCIMENTO_BOLETO")->AsDateTime(), EncodeDate(2026, 2, 20));
            blocos[0]->SetFocus();
            blocos[0]->SetText(QString());
            blocos[2]->SetFocus();
            blocos[2]->SetText(kBlocosConta[2]);
            script.ExpectMessage(QStringLiteral("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor verifique."), mrOk);
            RunHandler(w, [&] { w->SetActiveControl(nullptr); });
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(w->ActiveControl(), blocos[2]) << "held on the block until the first is there";
            // The refused block is emptied so that the focus can move on to the first one.
            blocos[2]->SetText(QString());
            digita(w, blocos[0], kBlocosConta[0]);
            QString blocoErrado = kBlocosConta[1];
            // The last character of the block is its modulo 11 digit, 9 in the good one.
            blocoErrado[11] = QLatin1Char('0');
            blocos[1]->SetFocus();
            blocos[1]->SetText(blocoErrado);
            script.ExpectMessage(QStringLiteral("Atenção! Dígito Verificardo não confere!"), mrOk);
            RunHandler(w, [&] { w->SetActiveControl(nullptr); });
            EXPECT_EQ(w->ActiveControl(), blocos[1]);
            // Starts at the second block, as the first is already in. Typing the right digits over
            // the refused block is enough to release it.
            for (int i = 1; i < 4; ++i)
                digita(w, blocos[i], kBlocosConta[i]);
            // The bill replaces the tax code from before in each column. Its date, 20251231,
            // follows eight digits after the amount instead of the four of the tax code, so it
            // starts at position 24, not 20.
            EXPECT_EQ(m->FieldByName("CODIGO_BARRA_BOLETO")->AsString(), kConta);
            EXPECT_EQ(m->FieldByName("LINHA_DIGITAVEL_BOLETO")->AsString(), kBlocosConta.join(QString()));
            EXPECT_EQ(m->FieldByName("VALOR")->AsFloat(), 987.65);
            EXPECT_EQ(m->FieldByName("DATA_VENCIMENTO_BOLETO")->AsDateTime(), EncodeDate(2025, 12, 31)) << "segment 6 reads the date at 24";
            atribui(m, "DATA_PAGAMENTO_BOLETO", Variant::FromDate(korvel::test::kHojeTitulos + 2));
        },
        true);
    EXPECT_EQ(da("CODIGO_BARRA_BOLETO"), kConta);
    EXPECT_EQ(da("LINHA_DIGITAVEL_BOLETO"), kBlocosConta.join(QString()));
    EXPECT_EQ(da("VALOR"), "987,65");
}

TEST_F(CodigoBarras, TheTypedLineOfABoletoBecomesItsBarCode)
{
    modalidade(
        [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery*, UiScript&) {
            QString codigo;
            // Puts the pieces back in bar-code order: 3419, general digit 7, then 13500000183040,
            // then the free field from 10912, 3456783051 and 2204197000. The three field digits
            // are dropped, and 47 characters become 44.
            w->ConverteLinhaDigitavelCodBarra(kLinhaItau, codigo);
            EXPECT_EQ(codigo, kCodBarItau);
            struct Caso { double banco, tipo; };
            // A bank without a default bar-code type answers 0, as 1 and 999 do.
            for (const Caso& c : {Caso{341, 1}, Caso{237, 3}, Caso{1, 0}, Caso{999, 0}})
                EXPECT_EQ(w->RetornaTipoCodBarPadrao(c.banco), c.tipo) << c.banco;
            w->B_Sair->Click();
        },
        false);
}

} // namespace
