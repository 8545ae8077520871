// PIX keys of the payment-modality window: what may be typed into a key, the checks on leaving
// it, the key field's limit by key type, and the Banrisul "Dados Bancários" key type that pays the
// account instead of a key.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QTextCursor>

namespace korvel::payables {

using namespace korvel::ui;

namespace {
// Filters and checks PIX keys for four memo and radio-group pairs, all through the same shared
// routines. Each keystroke goes through teclaChave, which looks up the memo's current limit in
// limites_, and leaving the memo goes through saiChave, which checks the finished key and
// uppercases it. A click on a type group runs limitaChave, which stores the limit that later
// keystrokes obey. ligaPix has to run first, since it attaches these handlers to the controls.
constexpr int kTelefone = 0;
constexpr int kEmail = 1;
constexpr int kCpfCnpj = 2;
// These constants are ItemIndex positions, so reordering the radio items means changing them and
// limiteDoTipo together. Position 3 has no constant and takes the default limit.
constexpr int kDadosBancarios = 4;

// A key written by the window reaches the row, whose every key field then shows it.
void poeChave(TDBMemo* memo, const QString& texto)
{
    // The field is written only while its dataset is in edit or insert state. With no field, no
    // dataset or another state, just the memo's text changes.
    TField* f = memo->Field();
    if (f && f->DataSet() && (f->DataSet()->State() == dsEdit || f->DataSet()->State() == dsInsert))
        f->SetAsString(texto);
    else
        memo->SetText(texto);
}

// No selection (-1) falls into the default of 40, as do positions 3 and 4.
int limiteDoTipo(int indice)
{
    switch (indice) {
    case 0: return 14;
    case 1: return 77;
    case 2: return 14;
    default: return 40;
    }
}
} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::ligaPix()
{
    memoChave->OnKeyPress = [this](QObject* s, QChar& k) { memoChaveKeyPress(s, k); };
    memoChave->OnExit = [this](QObject* s) { memoChaveExit(s); };
    DBM_chave_pix->OnKeyPress = [this](QObject* s, QChar& k) { DBM_chave_pixKeyPress(s, k); };
    DBM_chave_pix->OnExit = [this](QObject* s) { DBM_chave_pixExit(s); };
    edt_Sofisa_chave_pix->OnKeyPress = [this](QObject* s, QChar& k) { edt_Sofisa_chave_pixKeyPress(s, k); };
    edt_Sofisa_chave_pix->OnExit = [this](QObject* s) { edt_Sofisa_chave_pixExit(s); };
    edt_Banrisul_chave_pix->OnKeyPress = [this](QObject* s, QChar& k) { edt_Banrisul_chave_pixKeyPress(s, k); };
    edt_Banrisul_chave_pix->OnExit = [this](QObject* s) { edt_Banrisul_chave_pixExit(s); };
    cxTipoChave->OnClick = [this](QObject* s) { cxTipoChavePropertiesChange(s); };
    cxDBRG_tipo_chave_pix->OnClick = [this](QObject* s) { cxDBRG_tipo_chave_pixPropertiesChange(s); };
    ckb_Sofisa_tipo_chave_pix->OnClick = [this](QObject* s) { ckb_Sofisa_tipo_chave_pixPropertiesChange(s); };
    // One click does two jobs here: it resets the key limit, then locks or unlocks the account
    // controls.
    ckb_Banrisul_tipo_chave_pix->OnClick = [this](QObject* s) {
        ckb_Barisul_tipo_chave_pixPropertiesChange(s);
        ckb_Banrisul_tipo_chave_pixClick(s);
    };
}

int TF_Titulo_Pagar_Detalhe_Modalidade::LimiteChave(const TDBMemo* Memo) const
{
    for (const auto& [m, limite] : limites_)
        if (m == Memo)
            return limite;
    // A memo with no entry in limites_ gets the same 40 as the default of limiteDoTipo.
    return 40;
}

// Runs before the typed character is in the memo, so Text() is still the old content. Setting key
// to a null QChar discards the keystroke. Backspace, character 8, passes every test, so a full key
// can still be shortened.
void TF_Titulo_Pagar_Detalhe_Modalidade::teclaChave(TDBMemo* memo, TDBRadioGroup* tipo, QChar& key)
{
    const int indice = tipo->ItemIndex();
    const bool controle = key == QChar(8);
    if ((indice == kCpfCnpj || indice == kTelefone) && !controle && !(key >= QLatin1Char('0') && key <= QLatin1Char('9'))) {
        key = QChar();
        return;
    }
    // The limit only holds back further typing; a key longer already stays.
    if (!controle && memo->Text().size() >= LimiteChave(memo)) {
        key = QChar();
        return;
    }
    // The country code goes in when the second digit arrives. With "5" in the memo and "1" typed,
    // the text becomes "+555" and the pending "1" then makes "+5551". Eleven typed digits plus
    // "+55" give 14 characters, exactly the phone limit.
    if (indice == kTelefone && !controle && memo->Text().size() == 1 && memo->Text().at(0).isDigit()) {
        memo->SetText(QStringLiteral("+55") + memo->Text());
        // Replacing the text puts the cursor back at the start, so without this move the pending
        // digit would land before the "+".
        QTextCursor c = memo->textCursor();
        c.movePosition(QTextCursor::End);
        memo->setTextCursor(c);
    }
}

// Only e-mail and CPF/CNPJ keys are checked, on the trimmed text, and an empty key passes. A
// 12-character CPF/CNPJ is refused, while 11 or 14 are accepted.
void TF_Titulo_Pagar_Detalhe_Modalidade::saiChave(TDBMemo* memo, TDBRadioGroup* tipo)
{
    const int indice = tipo->ItemIndex();
    const QString chave = memo->Text().trimmed();
    if (indice == kEmail && !chave.isEmpty() && !chave.contains(QLatin1Char('@'))) {
        MessageDlg(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."), mtError, {mbOK});
        Abort();
    }
    if (indice == kCpfCnpj && !chave.isEmpty() && chave.size() != 14 && chave.size() != 11) {
        MessageDlg(QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."), mtError, {mbOK});
        Abort();
    }
    // The key is written back only when uppercasing changes it, so leaving an already uppercase
    // key does not touch the row.
    const QString maiusculo = memo->Text().toUpper();
    if (maiusculo != memo->Text())
        poeChave(memo, maiusculo);
}

// Updates an existing entry of limites_ and never adds one. Text already in the memo is not cut.
void TF_Titulo_Pagar_Detalhe_Modalidade::limitaChave(TDBMemo* memo, TDBRadioGroup* tipo)
{
    for (auto& [m, limite] : limites_)
        if (m == memo)
            limite = limiteDoTipo(tipo->ItemIndex());
}

void TF_Titulo_Pagar_Detalhe_Modalidade::memoChaveKeyPress(QObject*, QChar& Key) { teclaChave(memoChave, cxTipoChave, Key); }
void TF_Titulo_Pagar_Detalhe_Modalidade::memoChaveExit(QObject*) { saiChave(memoChave, cxTipoChave); }
void TF_Titulo_Pagar_Detalhe_Modalidade::DBM_chave_pixKeyPress(QObject*, QChar& Key) { teclaChave(DBM_chave_pix, cxDBRG_tipo_chave_pix, Key); }
void TF_Titulo_Pagar_Detalhe_Modalidade::DBM_chave_pixExit(QObject*) { saiChave(DBM_chave_pix, cxDBRG_tipo_chave_pix); }
void TF_Titulo_Pagar_Detalhe_Modalidade::edt_Sofisa_chave_pixKeyPress(QObject*, QChar& Key)
{
    teclaChave(edt_Sofisa_chave_pix, ckb_Sofisa_tipo_chave_pix, Key);
}
void TF_Titulo_Pagar_Detalhe_Modalidade::edt_Sofisa_chave_pixExit(QObject*) { saiChave(edt_Sofisa_chave_pix, ckb_Sofisa_tipo_chave_pix); }
void TF_Titulo_Pagar_Detalhe_Modalidade::edt_Banrisul_chave_pixKeyPress(QObject*, QChar& Key)
{
    teclaChave(edt_Banrisul_chave_pix, ckb_Banrisul_tipo_chave_pix, Key);
}
void TF_Titulo_Pagar_Detalhe_Modalidade::edt_Banrisul_chave_pixExit(QObject*) { saiChave(edt_Banrisul_chave_pix, ckb_Banrisul_tipo_chave_pix); }

void TF_Titulo_Pagar_Detalhe_Modalidade::cxTipoChavePropertiesChange(QObject*)
{
    // The Itaú sheet starts a new key for every key type the clerk picks there; a type that
    // arrives from the row (another sheet, the supplier) keeps the key.
    TField* tipo = cxTipoChave->Field();
    const int i = cxTipoChave->ItemIndex();
    const QString escolhido = i >= 0 ? cxTipoChave->Values().value(i) : QString();
    // A difference between the field and the selected item marks a choice the row does not hold
    // yet. This depends on the handler running before the group stores its value; afterwards both
    // would match and the old key would stay. With no item selected, the comparison is against an
    // empty string.
    if (comum::emEdicao(MainTable) && tipo && tipo->AsString() != escolhido)
        poeChave(memoChave, QString());
    limitaChave(memoChave, cxTipoChave);
}
void TF_Titulo_Pagar_Detalhe_Modalidade::cxDBRG_tipo_chave_pixPropertiesChange(QObject*) { limitaChave(DBM_chave_pix, cxDBRG_tipo_chave_pix); }
void TF_Titulo_Pagar_Detalhe_Modalidade::ckb_Sofisa_tipo_chave_pixPropertiesChange(QObject*)
{
    limitaChave(edt_Sofisa_chave_pix, ckb_Sofisa_tipo_chave_pix);
}
void TF_Titulo_Pagar_Detalhe_Modalidade::ckb_Barisul_tipo_chave_pixPropertiesChange(QObject*)
{
    limitaChave(edt_Banrisul_chave_pix, ckb_Banrisul_tipo_chave_pix);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ckb_Banrisul_tipo_chave_pixClick(QObject*)
{
    const int indice = ckb_Banrisul_tipo_chave_pix->ItemIndex();
    // The account controls open for position 4, with no type selected, or while the type group is
    // disabled. Types 0 to 3 on an enabled group lock them.
    const bool conta = !ckb_Banrisul_tipo_chave_pix->Enabled() || indice < 0 || indice == kDadosBancarios;
    for (TControl* c : contaBanrisul_) {
        // Edits become read-only and change colour, while other kinds of control are enabled or
        // disabled as a whole.
        if (auto* e = dynamic_cast<TDBEdit*>(c)) {
            e->SetReadOnly(!conta);
            e->SetColor(conta ? clWindow() : clBtnFace());
        } else {
            c->SetEnabled(conta);
        }
    }
}

// Unlike saiChave, this writes on every exit without comparing first.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBM_pix_qrcode_Exit(QObject*) { poeChave(DBM_pix_qrcode, DBM_pix_qrcode->Text().toUpper()); }

} // namespace korvel::payables
