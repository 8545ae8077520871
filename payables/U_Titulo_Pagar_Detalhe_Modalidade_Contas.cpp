// The bills-and-taxes sheet of five bank pages: a collection bar code (44 digits) or its typed
// line (four blocks of twelve) taken into the modality with the amount and due date it carries,
// each checked by its own digits.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"

#include "framework/text/U_Digitos_Verificadores.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/serial/comport.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QDate>

#include <algorithm>
#include <stdexcept>

namespace korvel::payables {

using namespace korvel::ui;
using U_Digitos_Verificadores::CalculaDigitoVerificador;

namespace {

// One row of the table that lets a single routine build the sheet for every bank listed. The
// strings are control object names, so a row must match the names the rest of the form looks up.
struct DefinicaoContas {
    int banco;
    const char* aba;
    // Search key: criaContasTributos picks the row whose value equals the object name of the sheet
    // it receives, so it must be unique in the table.
    const char* folha;
    const char* escolha;
    const char* codigo;
    // Kept in typing order, since index i is bound to the field LINHA_DIGITAVEL_BLOCO(i+1).
    const char* blocos[4];
    const char* vencimento;
    const char* pagamento;
    const char* valor;
    const char* led;      // empty: the sheet names the reader without a light
    const char* rotulo;
    const char* limpaCodigo;
    const char* limpaLinha;
    // When true, a rejected block also asks for the focus to move, to the bar code edit or to
    // block 1 depending on the failure; see saiBlocoContas.
    bool focoNoCodigo;
};

// The table is built on the first call and never changes afterwards, so references to its rows
// stay valid for the whole run.
const std::vector<DefinicaoContas>& definicoesContas()
{
    static const std::vector<DefinicaoContas> d = {
        {237, "TabBradescoCNAB240", "TabContasTributosComCodigoBarras", "rgTipoLayoutBradescoCtaTriComCodigoBarra", "edtCodBarraBradescoCtaTriComCodigoBarra",
         {"edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig2BradescoCtaTriComCodigoBarra", "edtLinDig3BradescoCtaTriComCodigoBarra",
          "edtLinDig4BradescoCtaTriComCodigoBarra"},
         "edtDataVencimentoCtaTriComCodigoBarra", "edtDataPagamentoCtaTriComCodigoBarra", "edtValorCtaTriComCodigoBarra", "ComLed10", "Label263",
         "SpeedButton27", "SpeedButton13", false},
        {33, "TabSantander", "TabContasTributosComCodigoBarrasSantander", "rgTipoLayoutSantanderCtaTriComCodigoBarra", "edtCodBarraSantanderCtaTriComCodigoBarra",
         {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra", "edtLinDig3SantanderCtaTriComCodigoBarra",
          "edtLinDig4SantanderCtaTriComCodigoBarra"},
         "edtDataVencimentoSantanderCtaTriComCodigoBarra", "edtDataPagamentoSantanderCtaTriComCodigoBarra", "edtValorSantanderCtaTriComCodigoBarra",
         "ComLed11", "Label269", "SpeedButton24", "SpeedButton28", false},
        {756, "TbSSicoob", "TbSContasTributosComCodigoBarrasSicoob", "RdGTipoLayoutTributosSicoob", "EdtCodBarraSicoobCtaTriComCodigoBarra",
         {"EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig2SicoobCtaTriComCodigoBarra", "EdtLinDig3SicoobCtaTriComCodigoBarra",
          "EdtLinDig4SicoobCtaTriComCodigoBarra"},
         "EdtDataVencimentoSicoobCtaTriComCodigoBarra", "EdtDataPagamentoSicoobCtaTriComCodigoBarra", "edtValorSicoobCtaTriComCodigoBarra",
         "ComLedCtoSicoob", "LblCodBarCtoSicoob", "SpeedButton30", "SpeedButton32", false},
        {637, "tabSofisa", "tabSofisaContasTributosComCodigoBarras", "RdGTipoLayoutTributosSofisa", "EdtCodBarraSofisaCtaTriComCodigoBarra",
         {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra", "EdtLinDig3SofisaCtaTriComCodigoBarra",
          "EdtLinDig4SofisaCtaTriComCodigoBarra"},
         "EdtDataVencimentoSofisaCtaTriComCodigoBarra", "cxDBDateEdit2", "edtValorSofisaCtaTriComCodigoBarra", "", "Label344",
         "btnCodBarraSofisaCtaTriComCodigoBarra", "btnSofisaCodBrrasLimpaLinhaDigitavel", true},
        {41, "tabBanrisul", "tabBanrisulContasTributosComCodigoBarras", "RdGTipoLayoutTributosBanrisul", "EdtCodBarraBanrisulCtaTriComCodigoBarra",
         {"EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig2BanrisulCtaTriComCodigoBarra", "edtLinDig3BanrisulCtaTriComCodigoBarra",
          "edtLinDig4BanrisulCtaTriComCodigoBarra"},
         "edtDataVencimentoBanrisulCtaTriComCodigoBarra", "edtDatapagamentoBanrisulCtaTriComCodigoBarra", "edtValorBanrisulCtaTriComCodigoBarra", "",
         "Label386", "SpeedButton39", "btnBanrisulCodBrrasLimpaLinhaDigitavel", true},
    };
    return d;
}

QString nCT(const char* s) { return QString::fromLatin1(s); }

// A digit's value; anything else counts as 0, as the block checks read it.
int valorOuZero(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0; }

// The due date written YYYYMMDD at the start of the free field, or 0 when there is none valid.
double dataDoCampoLivre(const QString& codigo)
{
    // The second digit decides where the free field starts: with 6 it takes the last 21 digits,
    // otherwise the last 25. Both slices end at digit 44.
    const QString livre = codigo.mid(1, 1) == QLatin1String("6") ? codigo.mid(23, 21) : codigo.mid(19, 25);
    const QString texto = livre.left(8);
    // A code too short to hold eight characters here fails at this point, so the slices below
    // always have their full length.
    bool ok = texto.size() == 8;
    for (const QChar c : texto)
        ok = ok && c.isDigit();
    if (!ok)
        return 0;
    const QDate d(texto.left(4).toInt(), texto.mid(4, 2).toInt(), texto.mid(6, 2).toInt());
    // The date becomes a day count from 30/12/1899, the numbering the date fields use: 20240115
    // gives 45306. Eight digits that form no real date, such as 20241301, give 0.
    return d.isValid() ? double(QDate(1899, 12, 30).daysTo(d)) : 0;
}

} // namespace

// Finds the table row for the sheet, creates and binds its controls, then attaches the handlers
// and stores the page in paginasContas_. A sheet that is not in the table raises logic_error
// rather than staying empty.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaContasTributos(TTabSheet* Folha)
{
    const auto& defs = definicoesContas();
    const auto it = std::find_if(defs.begin(), defs.end(), [&](const DefinicaoContas& d) { return Folha->objectName() == nCT(d.folha); });
    if (it == defs.end())
        throw std::logic_error("folha de contas sem captura: " + Folha->objectName().toStdString());
    const DefinicaoContas& d = *it;
    {
        auto p = std::make_shared<PaginaContas>();
        p->banco = d.banco;
        p->focoNoCodigo = d.focoNoCodigo;
        p->folha = Folha;
        QWidget* f = p->folha;
        p->escolha = comum::controle<TRadioGroup>(f, nCT(d.escolha), 8, 4, 300, 44);
        p->escolha->SetCaption(QStringLiteral(" Tipo Lay-Out "));
        p->escolha->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
        p->escolha->SetColumns(2);
        // Item 0 is the bar code and item 1 the typed line; the handlers below test these indexes,
        // so the order of the items matters.
        p->escolha->SetItemIndex(0);
        // Rows with an empty name get no light, and p->led stays null. Later uses must test it, as
        // the caption and the OnChange handler do.
        if (*d.led) {
            p->led = comum::controle<TComLed>(f, nCT(d.led), 330, 20, 16, 16);
            p->led->SetComPort(ComPortLeitor);
        }
        p->rotuloLeitor = comum::controle<TLabel>(f, nCT(d.rotulo), 352, 20, 200, 16);
        p->rotuloLeitor->SetCaption(p->led ? QStringLiteral("Leitor CodBar desativado") : QStringLiteral("Leitor CodBar"));
        comum::rotulo(f, QStringLiteral("Código de Barras"), 8, 60, 110);
        p->codigo = comum::controle<TDBEdit>(f, nCT(d.codigo), 120, 58, 400, 22);
        p->codigo->SetDataField(QStringLiteral("CODIGO_BARRA_BOLETO"));
        p->limpaCodigo = comum::controle<TSpeedButton>(f, nCT(d.limpaCodigo), 522, 58, 24, 22);
        p->limpaCodigo->SetCaption(QStringLiteral("X"));
        p->limpaCodigo->SetHint(QStringLiteral("Limpa o código de barras"));
        comum::rotulo(f, QStringLiteral("Linha Digitável"), 8, 90, 110);
        for (int i = 0; i < 4; ++i) {
            // Each box is 98 wide on a step of 102, so the four start at 120, 222, 324 and 426 and
            // end at 524, just before the clear button at 528.
            p->blocos[i] = comum::controle<TDBEdit>(f, nCT(d.blocos[i]), 120 + i * 102, 88, 98, 22);
            p->blocos[i]->SetDataField(QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i + 1));
            p->blocos[i]->SetMaxLength(12);
        }
        p->limpaLinha = comum::controle<TSpeedButton>(f, nCT(d.limpaLinha), 528, 88, 24, 22);
        p->limpaLinha->SetCaption(QStringLiteral("X"));
        p->limpaLinha->SetHint(QStringLiteral("Limpa a linha digitável"));
        comum::rotulo(f, QStringLiteral("Vencimento"), 8, 120, 110);
        p->vencimento = comum::controle<TDBDateEdit>(f, nCT(d.vencimento), 120, 118, 100, 22);
        p->vencimento->SetDataField(QStringLiteral("DATA_VENCIMENTO_BOLETO"));
        comum::rotulo(f, QStringLiteral("Pagamento"), 240, 120, 80);
        p->pagamento = comum::controle<TDBDateEdit>(f, nCT(d.pagamento), 320, 118, 100, 22);
        p->pagamento->SetDataField(QStringLiteral("DATA_PAGAMENTO_BOLETO"));
        comum::rotulo(f, QStringLiteral("Valor"), 8, 150, 110);
        p->valor = comum::controle<TDBEdit>(f, nCT(d.valor), 120, 148, 120, 22);
        p->valor->SetDataField(QStringLiteral("VALOR"));

        // The handlers keep this plain pointer, which stays good because moving the shared pointer
        // into paginasContas_ does not move the page itself. Removing a page from that list while
        // its controls live would leave the handlers dangling.
        PaginaContas* pg = p.get();
        if (p->led)
            p->led->OnChange = [pg](QObject*) {
                pg->rotuloLeitor->SetCaption(pg->led->Lit() ? QStringLiteral("Leitor CodBar ativado") : QStringLiteral("Leitor CodBar desativado"));
            };
        // The chosen mode goes on as a letter, B for the bar code and L for the typed line. The
        // page is not passed: the callee finds it again from the bank in the record.
        p->escolha->OnClick = [this, pg](QObject*) { AlternaLayoutContasTributos(pg->escolha->ItemIndex() == 0 ? QStringLiteral("B") : QStringLiteral("L")); };
        p->codigo->OnExit = [this, pg](QObject*) { saiCodBarContas(*pg); };
        for (int i = 0; i < 4; ++i)
            p->blocos[i]->OnExit = [this, pg, i](QObject*) { saiBlocoContas(*pg, i); };
        p->limpaCodigo->OnClick = [this, pg](QObject*) {
            pg->codigo->SetText(QString());
            pg->codigo->Reset();
            TQuery* m = Detalhe->Q_Titulo_Modalidade;
            // The field is cleared only while the record is being edited; the button never opens
            // an edit by itself.
            if (comum::emEdicao(m))
                m->FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO"))->Clear();
            pg->codigo->SetFocus();
        };
        p->limpaLinha->OnClick = [this, pg](QObject*) {
            TQuery* m = Detalhe->Q_Titulo_Modalidade;
            if (comum::emEdicao(m)) {
                // The joined line and its four blocks are cleared together so that they cannot
                // disagree. The bar code, amount and due date stay as they are.
                m->FieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO"))->Clear();
                for (int i = 1; i <= 4; ++i)
                    m->FieldByName(QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i))->Clear();
            }
            for (TDBEdit* b : pg->blocos)
                b->SetText(QString());
        };
        paginasContas_.push_back(std::move(p));
    }
}

// Chooses the page by the bank stored in the modality record, not by the visible tab. Returns null
// when the query is closed or the bank has no page here; the page stays owned by paginasContas_.
TF_Titulo_Pagar_Detalhe_Modalidade::PaginaContas* TF_Titulo_Pagar_Detalhe_Modalidade::PaginaContasAtual() const
{
    TQuery* m = Detalhe ? Detalhe->Q_Titulo_Modalidade : nullptr;
    if (!m || !m->Active())
        return nullptr;
    const int banco = comum::inteiro(m->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->Value());
    // Bank 237 uses this page only under the CNAB 240 layout; with another layout callers get null
    // and do nothing.
    if (banco == 237 && leiaute_pagfor != QLatin1String("CNAB 240"))
        return nullptr;
    for (const auto& p : paginasContas_)
        if (p->banco == banco)
            return p.get();
    return nullptr;
}

void EscreveContasCodBar(TF_Titulo_Pagar_Detalhe_Modalidade::PaginaContas& p, const QString& texto) { p.codigo->SetText(texto); }

// Splits a bar code into amount, due date and four typed blocks, after checking its general digit.
// It works on a local copy and fills Decomposto only at the end, so a rejected code leaves the
// caller with an empty result.
void TF_Titulo_Pagar_Detalhe_Modalidade::DecompoeCodBarFEBRABAN(const QString& CodigoBarra, TCodBarFEBRABAN& Decomposto)
{
    Decomposto = TCodBarFEBRABAN();
    const QString& c = CodigoBarra;
    if (c.size() > 44) {
        MessageDlg(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!"), mtError, {mbOK});
        Abort();
    }
    TCodBarFEBRABAN r;
    r.codigoBarra = c;
    // The blocks are plain consecutive slices of 11 digits; their own check digits are added
    // further down, once the whole code has passed.
    r.linhaDigitavelBloco1 = c.mid(0, 11);
    r.linhaDigitavelBloco2 = c.mid(11, 11);
    r.linhaDigitavelBloco3 = c.mid(22, 11);
    r.linhaDigitavelBloco4 = c.mid(33, 11);
    bool ok = false;
    // Digits 5 to 15 hold the amount in cents: 00000012345 becomes 123.45. Text that is not a
    // number gives 0.
    const qint64 centavos = c.mid(4, 11).toLongLong(&ok);
    r.Valor = ok ? double(centavos) / 100.0 : 0;
    const double data = dataDoCampoLivre(c);
    const Variant emissao = Detalhe->Browse->Q_TituloPagar->FieldByName(QStringLiteral("DATA_EMISSAO"))->Value();
    // A date earlier than the title's issue date is not taken as a due date, since the free field
    // may hold other digits that merely look like one. The floor drops the time of day, so a bill
    // due on its issue day is accepted.
    if (data > 0 && (emissao.IsNull() || std::floor(emissao.AsFloat()) <= data))
        r.DataVencimento = data;
    // The third digit selects the check method for the general digit and for all four blocks: 6 or
    // 7 means modulo 10, anything else modulo 11. saiBlocoContas repeats this rule and must stay
    // in step.
    const int modulo = (c.mid(2, 1) == QLatin1String("6") || c.mid(2, 1) == QLatin1String("7")) ? 10 : 11;
    const QChar geral = c.size() >= 4 ? c.at(3) : QChar();
    // The fourth digit is the check digit itself, so it is left out of the calculation: a 44-digit
    // code is checked over the other 43.
    if (!geral.isDigit() || CalculaDigitoVerificador(c.left(3) + c.mid(4), modulo) != geral.unicode() - '0') {
        MessageDlg(QStringLiteral("Atenção! Dígito Verificador não confere!"), mtError, {mbOK});
        Abort();
    }
    // Each block grows from 11 to 12 digits, giving the 48 of the typed line.
    for (QString* b : {&r.linhaDigitavelBloco1, &r.linhaDigitavelBloco2, &r.linhaDigitavelBloco3, &r.linhaDigitavelBloco4})
        *b += QString::number(CalculaDigitoVerificador(*b, modulo));
    Decomposto = r;
}

// Applies the same date rule as DecompoeCodBarFEBRABAN but without messages or check digits, so it
// can be asked about an empty or partial code and simply answers false.
bool TF_Titulo_Pagar_Detalhe_Modalidade::CodBarPossuiVencimento(const QString& CodigoBarra)
{
    if (CodigoBarra.size() != 44)
        return false;
    const double data = dataDoCampoLivre(CodigoBarra);
    if (data <= 0)
        return false;
    const Variant emissao = Detalhe->Browse->Q_TituloPagar->FieldByName(QStringLiteral("DATA_EMISSAO"))->Value();
    return emissao.IsNull() || std::floor(emissao.AsFloat()) <= data;
}

// Opens either the bar code or the four blocks for typing and locks the other side, so only one of
// them is the source of the data.
void TF_Titulo_Pagar_Detalhe_Modalidade::AlternaLayoutContasTributos(const QString& Modo)
{
    PaginaContas* p = PaginaContasAtual();
    if (!p)
        return;
    const bool codigo = Modo == QLatin1String("B");
    p->codigo->SetReadOnly(!codigo);
    for (TDBEdit* b : p->blocos)
        b->SetReadOnly(codigo);
    const QString atual = Detalhe->Q_Titulo_Modalidade->FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO"))->AsString();
    // The due date can be typed only when the stored code does not carry one.
    p->vencimento->SetReadOnly(CodBarPossuiVencimento(atual));
    // The amount is locked in both modes because it comes from the code.
    p->valor->SetReadOnly(true);
    // Colours follow the read-only state, so this loop has to run after all the settings above.
    for (TCustomEdit* e : std::initializer_list<TCustomEdit*>{p->codigo, p->blocos[0], p->blocos[1], p->blocos[2], p->blocos[3], p->vencimento, p->valor})
        e->SetColor(e->ReadOnly() ? clBtnFace() : clWindow());
}

// Spreads the stored bar code over the record: blocks, joined line, amount and due date. It also
// finishes the typed-line path, called from saiBlocoContas.
void TF_Titulo_Pagar_Detalhe_Modalidade::saiCodBarContas(PaginaContas& p)
{
    TQuery* m = Detalhe->Q_Titulo_Modalidade;
    const QString texto = m->FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO"))->AsString();
    if (texto.isEmpty())
        return;
    TCodBarFEBRABAN d;
    // Decomposing comes before Edit, so a code that fails its checks does not put the record into
    // edit mode from here.
    DecompoeCodBarFEBRABAN(texto, d);
    if (!comum::emEdicao(m))
        m->Edit();
    // Without a date in the code, the due date already in the record is kept and the control is
    // left open for typing.
    if (d.DataVencimento > 0)
        m->FieldByName(QStringLiteral("DATA_VENCIMENTO_BOLETO"))->SetValue(Variant::FromDate(d.DataVencimento));
    const QString blocos[4] = {d.linhaDigitavelBloco1, d.linhaDigitavelBloco2, d.linhaDigitavelBloco3, d.linhaDigitavelBloco4};
    for (int i = 0; i < 4; ++i)
        m->FieldByName(QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i + 1))->SetAsString(blocos[i]);
    m->FieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO"))->SetAsString(blocos[0] + blocos[1] + blocos[2] + blocos[3]);
    m->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(d.Valor);
    // For bank 33 the amount is kept in a second field as well, and both must be written together.
    if (p.banco == 33)
        m->FieldByName(QStringLiteral("VALOR_DOCUMENTO"))->SetAsFloat(d.Valor);
    p.vencimento->SetReadOnly(d.DataVencimento > 0);
    p.vencimento->SetColor(p.vencimento->ReadOnly() ? clBtnFace() : clWindow());
}

// Checks one typed block on leaving it; once all four are complete, rebuilds the bar code and
// hands over to saiCodBarContas. Empty blocks pass, so the user can move around freely.
void TF_Titulo_Pagar_Detalhe_Modalidade::saiBlocoContas(PaginaContas& p, int bloco)
{
    // In bar code mode the blocks are results, not input, so leaving one checks nothing.
    if (p.escolha->ItemIndex() != 1)
        return;
    const QString texto = p.blocos[bloco]->Text();
    if (texto.isEmpty())
        return;
    if (texto.size() != 12) {
        MessageDlg(QStringLiteral("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique."), mtWarning, {mbOK});
        Abort();
    }
    // Block 1 holds the digit that selects the modulo, so no other block can be checked until it
    // is complete.
    const QString primeiro = p.blocos[0]->Text();
    if (primeiro.size() < 12) {
        MessageDlg(QStringLiteral("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor verifique."), mtWarning, {mbOK});
        // The focus request has to come before Abort, because nothing after Abort runs.
        if (p.focoNoCodigo)
            FocaDepois(p.codigo);
        Abort();
    }
    const int terceiro = valorOuZero(primeiro.at(2));
    const int modulo = terceiro == 6 || terceiro == 7 ? 10 : 11;
    // The twelfth digit is checked against the eleven before it. A character that is not a digit
    // in that place is read as 0.
    if (CalculaDigitoVerificador(texto.left(11), modulo) != valorOuZero(texto.at(11))) {
        MessageDlg(QStringLiteral("Atenção! Dígito Verificardo não confere!"), mtError, {mbOK});
        // When block 1 itself is wrong, no move to block 1 is requested.
        if (p.focoNoCodigo && bloco != 0)
            FocaDepois(p.blocos[0]);
        Abort();
    }
    QString linha;
    for (TDBEdit* b : p.blocos)
        linha += b->Text();
    // Four blocks of 12 make 48; with fewer the line is still being typed, so it stops without a
    // message.
    if (linha.size() != 48)
        return;
    TQuery* m = Detalhe->Q_Titulo_Modalidade;
    if (!comum::emEdicao(m))
        m->Edit();
    QString codigo;
    // Dropping the check digit of each block leaves 4 x 11 = 44 digits, the bar code itself.
    for (TDBEdit* b : p.blocos)
        codigo += b->Text().left(11);
    // The field must be set before the call below, which reads the code from the record and not
    // from a parameter. That call also checks the general digit, which the block checks do not
    // cover.
    m->FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO"))->SetAsString(codigo);
    saiCodBarContas(p);
}

} // namespace korvel::payables
