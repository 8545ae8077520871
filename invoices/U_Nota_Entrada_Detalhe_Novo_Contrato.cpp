// The expense contract of an invoice: the contract of the supplier and its open instalment title
// that pays the invoice, picked and checked in the header's contract box.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_contrato_local {

// The contract's instalments free for the invoice: unpaid and pointed to by no other invoice.
const char* const kParcelasLivres =
    "  FROM KORVEL_FIN.CONTRATO C, KORVEL_FIN.TITULO_PAGAR P\n"
    " WHERE P.ID_CONTRATO = C.ID_CONTRATO AND P.DATA_BAIXA IS NULL\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
    "                      AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA)\n";

// Supplies the shared FROM and WHERE text, so a caller puts its own SELECT list in front and
// begins what follows with AND. Every query built on it has to bind :SEQUENCIAL_NOTA_ENTRADA,
// because excluding this invoice from the NOT EXISTS keeps the title it already points to
// selectable.
QString livres() { return QString::fromLatin1(kParcelasLivres); }

} // namespace nota_entrada_detalhe_novo_contrato_local
} // namespace

// Completes the contract box in code and wires it so that a button and F3 run the same lookup,
// while leaving an edit runs the check that the lookup also ends with.
void TF_Nota_Entrada_Detalhe_Novo::configuraContrato()
{
    auto* valor = new TLabel(grbContratoDespesas);
    valor->SetCaption(QStringLiteral("Valor"));
    valor->SetBounds(190, 47, 40, 16);
    txtContrato = new TDBText(grbContratoDespesas);
    txtContrato->setObjectName(QStringLiteral("txtContrato"));
    txtContrato->SetBounds(192, 21, 200, 16);
    txtContrato->SetDataField(QStringLiteral("DESCRICAO_CONTRATO"));
    txtValor = new TDBText(grbContratoDespesas);
    txtValor->setObjectName(QStringLiteral("txtValor"));
    txtValor->SetBounds(232, 47, 120, 16);
    txtValor->SetDataField(QStringLiteral("VALOR_TITULO"));
    // The two texts have a field name but no data source at this point. They are entered in
    // boundHeader_ with the other header controls, and a further bound control in this box needs
    // the same entry.
    boundHeader_.push_back(txtContrato);
    boundHeader_.push_back(txtValor);
    // An instalment means nothing without its contract, so the edit starts disabled and
    // edtContratoExit enables it once a contract is present.
    edtParcela->SetEnabled(false);
    btnContrato->OnClick = [this](QObject* s) { btnContratoClick(s); };
    btnParcela->OnClick = [this](QObject* s) { btnParcelaClick(s); };
    edtContrato->OnExit = [this](QObject* s) { edtContratoExit(s); };
    edtParcela->OnExit = [this](QObject* s) { edtParcelaExit(s); };
    edtDataVencimento->OnExit = [this](QObject* s) { edtDataVencimentoExit(s); };
    edtContrato->OnKeyDown = [this](QObject*, TKey& k, int) {
        // The key handler calls the method directly, so it has to test the button's state itself.
        // Without the test F3 would open the lookup even while the button is disabled.
        if (k == VK_F3 && btnContrato->Enabled())
            btnContratoClick(btnContrato);
    };
    edtParcela->OnKeyDown = [this](QObject*, TKey& k, int) {
        if (k == VK_F3 && btnParcela->Enabled())
            btnParcelaClick(btnParcela);
    };
}

// Lists the supplier's contracts that still have something to pay, writes the chosen one to the
// invoice and hands over to edtContratoExit for the description.
void TF_Nota_Entrada_Detalhe_Novo::btnContratoClick(QObject*)
{
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    // 1.
    if (edtContrato->CanFocus())
        edtContrato->SetFocus();
    // 2.
    if (n("CODIGO_FORNECEDOR")->IsNull()) {
        // Field values can only be written while the dataset is in edit or insert state, so that
        // state is entered first if need be.
        if (!emEdicao(MainTable))
            MainTable->Edit();
        for (const char* c : {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"})
            limpa(n(c));
        MessageDlg(QStringLiteral("É necessário informar o fornecedor!"), mtWarning, {mbOK});
        // Abort raises the silent EAbort exception, so the lookup below is never reached without a
        // supplier.
        Abort();
    }
    // 3.
    const QString sql = QStringLiteral("SELECT /*PRG #1754*/ TMP.ID_CONTRATO \"Contrato\", TMP.DESCRICAO \"Descrição\", TMP.ID_TIPO_CONTRATO \"Tipo\",\n"
                                       "       TC.DESCRICAO \"Descrição Tipo\", TO_CHAR(TMP.VALOR_PENDENTE, 'FM999G999G990D90') \"Valor Pendente\"\n"
                                       "  FROM (SELECT C.ID_CONTRATO, C.DESCRICAO, C.ID_TIPO_CONTRATO, NVL(SUM(P.VALOR), 0) VALOR_PENDENTE\n")
                        + nota_entrada_detalhe_novo_contrato_local::livres()
                        + QStringLiteral("   AND C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
                                         " GROUP BY C.ID_CONTRATO, C.DESCRICAO, C.ID_TIPO_CONTRATO) TMP, KORVEL_FIN.TIPO_CONTRATO TC\n"
                                         " WHERE TC.ID_TIPO_CONTRATO(+) = TMP.ID_TIPO_CONTRATO AND TMP.VALOR_PENDENTE > 0\n"
                                         " ORDER BY TMP.ID_CONTRATO");
    // The inner query adds up the free instalments per contract. Free instalments of 100 and 50
    // beside a paid one of 200 give a pending value of 150; a contract whose sum is not above 0 is
    // left out.
    const Variant escolhido = pesquisaGlobal5(sql, 1, Variant(1), Variant(1),
                                              {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), n("SEQUENCIAL_NOTA_ENTRADA")->Value()},
                                               {QStringLiteral("CODIGO_FORNECEDOR"), n("CODIGO_FORNECEDOR")->Value()}});
    // 4.
    if (escolhido.IsNull())
        return;
    if (!emEdicao(MainTable))
        MainTable->Edit();
    // Setting the field from code does not make the user leave the edit, so the exit method is
    // called by hand afterwards. It must follow the assignment because it reads ID_CONTRATO.
    n("ID_CONTRATO")->SetValue(escolhido);
    edtContratoExit(edtContrato);
}

// Reads the description of the entered contract and opens the way to the instalment. Invoices
// whose SITUACAO is neither A nor D are left untouched, so passing through the field cannot change
// them.
void TF_Nota_Entrada_Detalhe_Novo::edtContratoExit(QObject*)
{
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    const QString sit = n("SITUACAO")->AsString();
    if (sit != QLatin1String("A") && sit != QLatin1String("D"))
        return;
    // 1.
    if (n("ID_CONTRATO")->IsNull()) {
        // With the contract gone the title key goes too; otherwise the invoice would still point
        // to an instalment of the contract just removed.
        for (const char* c : {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA", "SEQUENCIAL_TITULO_PAGAR"})
            limpa(n(c));
        return;
    }
    if (!emEdicao(MainTable))
        MainTable->Edit();
    // 2.
    if (n("CODIGO_FORNECEDOR")->IsNull()) {
        for (const char* c : {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"})
            limpa(n(c));
        MessageDlg(QStringLiteral("É necessário informar o fornecedor!"), mtWarning, {mbOK});
        Abort();
    }
    // 3.
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ C.DESCRICAO"), nota_entrada_detalhe_novo_contrato_local::livres(),
                   QStringLiteral("   AND C.ID_CONTRATO = :ID_CONTRATO GROUP BY C.DESCRICAO HAVING NVL(SUM(P.VALOR), 0) > 0")},
                  {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), n("SEQUENCIAL_NOTA_ENTRADA")->Value()}, {QStringLiteral("ID_CONTRATO"), n("ID_CONTRATO")->Value()}});
    // GROUP BY and HAVING reduce the instalments to at most one row: 100 and 50 free return the
    // description once, and no free instalment returns nothing, which clears the description.
    if (q->IsEmpty())
        limpa(n("DESCRICAO_CONTRATO"));
    else
        poe(n("DESCRICAO_CONTRATO"), q->Fields(0)->Value());
    edtParcela->SetEnabled(true);
    if (edtParcela->CanFocus())
        edtParcela->SetFocus();
}

// Lists the free instalments of the chosen contract, latest due date first, and stores the pick by
// its key. Value and due date are then filled by edtParcelaExit.
void TF_Nota_Entrada_Detalhe_Novo::btnParcelaClick(QObject*)
{
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    // 1.
    if (edtParcela->CanFocus())
        edtParcela->SetFocus();
    // 2.
    if (n("ID_CONTRATO")->IsNull()) {
        if (!emEdicao(MainTable))
            MainTable->Edit();
        limpa(n("NUMERO_TITULO"));
        MessageDlg(QStringLiteral("É necessário informar o contrato antes de pesquisar a parcela!"), mtWarning, {mbOK});
        Abort();
    }
    // 3.
    const QString sql = QStringLiteral("SELECT /*PRG #1754*/ P.SEQUENCIAL_TITULO_PAGAR \"Sequencial\", P.NUMERO_TITULO \"Número Título\",\n"
                                       "       P.DATA_VENCIMENTO \"Data Vencimento\", TO_CHAR(P.VALOR, 'FM999G999G990D90') \"Valor\"\n")
                        + nota_entrada_detalhe_novo_contrato_local::livres() + QStringLiteral("   AND C.ID_CONTRATO = :ID_CONTRATO\n ORDER BY P.DATA_VENCIMENTO DESC");
    const Variant escolhido = pesquisaGlobal5(sql, 1, Variant(1), Variant(2),
                                              {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), n("SEQUENCIAL_NOTA_ENTRADA")->Value()},
                                               {QStringLiteral("ID_CONTRATO"), n("ID_CONTRATO")->Value()}});
    // 4.
    if (escolhido.IsNull())
        return;
    if (!emEdicao(MainTable))
        MainTable->Edit();
    // The key is set before edtParcelaExit runs, so that method searches by it and not by the
    // number. The number is read as well, because an empty NUMERO_TITULO would make the same
    // method clear the key again.
    n("SEQUENCIAL_TITULO_PAGAR")->SetValue(escolhido);
    auto t = abre({QStringLiteral("SELECT /*PRG #1754*/ NUMERO_TITULO FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :S")},
                  {{QStringLiteral("S"), escolhido}});
    if (t->IsEmpty())
        limpa(n("NUMERO_TITULO"));
    else
        n("NUMERO_TITULO")->SetValue(t->Fields(0)->Value());
    edtParcelaExit(edtParcela);
}

// Resolves the instalment to one free title and copies its key, due date, number and value to the
// invoice. It serves both a typed number and the pick from btnParcelaClick.
void TF_Nota_Entrada_Detalhe_Novo::edtParcelaExit(QObject*)
{
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    const QString sit = n("SITUACAO")->AsString();
    if (sit != QLatin1String("A") && sit != QLatin1String("D"))
        return;
    // 1.
    if (n("NUMERO_TITULO")->IsNull() || n("NUMERO_TITULO")->AsString().trimmed().isEmpty()) {
        for (const char* c : {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR_TITULO"})
            limpa(n(c));
        return;
    }
    if (!emEdicao(MainTable))
        MainTable->Edit();
    // 2.
    if (n("ID_CONTRATO")->IsNull()) {
        for (const char* c : {"NUMERO_TITULO", "SEQUENCIAL_TITULO_PAGAR", "VALOR_TITULO"})
            limpa(n(c));
        MessageDlg(QStringLiteral("É necessário informar o contrato!"), mtWarning, {mbOK});
        Abort();
    }
    // 3.
    Valores v = {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), n("SEQUENCIAL_NOTA_ENTRADA")->Value()}};
    QString filtro;
    // A known key identifies the title by itself. Without one, the contract and the typed number
    // have to be combined, since the number is looked for only within that contract.
    if (!n("SEQUENCIAL_TITULO_PAGAR")->IsNull() && !n("SEQUENCIAL_TITULO_PAGAR")->AsString().trimmed().isEmpty()) {
        filtro = QStringLiteral("   AND P.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR");
        v.push_back({QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), n("SEQUENCIAL_TITULO_PAGAR")->Value()});
    } else {
        filtro = QStringLiteral("   AND C.ID_CONTRATO = :ID_CONTRATO AND P.NUMERO_TITULO = :NUMERO_TITULO");
        v.push_back({QStringLiteral("ID_CONTRATO"), n("ID_CONTRATO")->Value()});
        v.push_back({QStringLiteral("NUMERO_TITULO"), n("NUMERO_TITULO")->AsString()});
    }
    // Several rows can match a typed number and only the first is used, so the order decides: the
    // earliest due date wins.
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ P.SEQUENCIAL_TITULO_PAGAR, P.VALOR, P.DATA_VENCIMENTO, P.NUMERO_TITULO"), nota_entrada_detalhe_novo_contrato_local::livres(), filtro,
                   QStringLiteral(" ORDER BY P.DATA_VENCIMENTO, P.NUMERO_TITULO DESC")},
                  v);
    if (q->IsEmpty())
        return;
    // The indexes follow the SELECT list: 0 key, 1 value, 2 due date, 3 number. A column added or
    // moved there has to be matched here.
    poe(n("SEQUENCIAL_TITULO_PAGAR"), q->Fields(0)->Value());
    poe(n("VENCIMENTO_PARCELA"), q->Fields(2)->Value());
    poe(n("NUMERO_TITULO"), q->Fields(3)->Value());
    poe(n("VALOR_TITULO"), q->Fields(1)->Value());
}

// Refuses an instalment that falls due before the invoice's entry date. It applies only while
// contrato_despesa is 1, and a missing date on either side passes.
void TF_Nota_Entrada_Detalhe_Novo::edtDataVencimentoExit(QObject*)
{
    if (contrato_despesa != 1)
        return;
    TField* vencimento = MainTable->FieldByName(QStringLiteral("VENCIMENTO_PARCELA"));
    TField* entrada = MainTable->FieldByName(QStringLiteral("DATA_ENTRADA"));
    // The whole part of a date value is the day, so floor drops the time. Due on the 10th at 00:00
    // and entered on the 10th at 15:30 is accepted; entered on the 11th it is refused.
    if (!vencimento->IsNull() && !entrada->IsNull() && std::floor(vencimento->AsDateTime()) < std::floor(entrada->AsDateTime())) {
        MessageDlg(QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!"),
                   mtError, {mbOK});
        Abort();
    }
}

} // namespace korvel::invoices
