// The payable detail form's currency, charges and net value: percentages turned into amounts,
// the interest and discount kinds that exclude each other, the discount date that may not pass
// the due date, the exchange-closing panel, the quotation of the day, and the net value of the
// title as of today.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QDate>
#include <cmath>
#include <optional>

namespace korvel::payables {

using namespace korvel::ui;
using namespace comum;

namespace {

QDate diaDe(TDateTime d) { return QDate(1899, 12, 30).addDays(qint64(std::floor(d))); }

double numero(TField* f) { return f->IsNull() ? 0.0 : f->AsFloat(); }

// The date an editor shows; an empty editor has none.
std::optional<QDate> dataDoEditor(TDBDateEdit* e)
{
    const QDate d = QDate::fromString(e->Text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

bool mesmaMoeda(const Variant& a, const Variant& b) { return !a.IsNull() && !b.IsNull() && a.AsInteger() == b.AsInteger(); }

} // namespace

void TF_Titulo_Pagar_Detalhe::criaValores()
{
    Q_Cotacao = new TQuery(this);
    Q_Cotacao->setObjectName(QStringLiteral("Q_Cotacao"));
    Q_Cotacao->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Cotacao->SQL().Add(QStringLiteral("SELECT DECODE(:ORIGEM, 'T', :VALOR, KORVEL_FIN.VALOR_INDICE(:CODIGO_INDICE,:HOJE)) VALOR_CAMBIO,"));
    Q_Cotacao->SQL().Add(QStringLiteral("KORVEL_FIN.VALOR_INDICE(:CODIGO_INDICE,:HOJE) COTACAO_HOJE"));
    Q_Cotacao->SQL().Add(QStringLiteral("FROM DUAL"));
    Q_Cotacao->BeforeOpen = [this](TDataSet*) {
        TQuery* t = Browse->Q_TituloPagar;
        const int i = RG_Origem->ItemIndex();
        Q_Cotacao->ParamByName(QStringLiteral("ORIGEM"))
            ->SetAsString(i >= 0 && i < RG_Origem->Values().size() ? RG_Origem->Values().at(i) : t->FieldByName(QStringLiteral("ORIGEM"))->AsString());
        Q_Cotacao->ParamByName(QStringLiteral("VALOR"))->SetValue(t->FieldByName(QStringLiteral("VALOR_CAMBIO"))->Value());
        Q_Cotacao->ParamByName(QStringLiteral("HOJE"))->SetValue(t->FieldByName(QStringLiteral("DATA_EMISSAO"))->Value());
        Q_Cotacao->ParamByName(QStringLiteral("CODIGO_INDICE"))->SetValue(t->FieldByName(QStringLiteral("CODIGO_INDICE"))->Value());
    };
    Q_Cotacao->AfterOpen = [](TDataSet* d) {
        for (const char* n : {"VALOR_CAMBIO", "COTACAO_HOJE"})
            d->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(QStringLiteral(",0.00"));
    };

    Q_ValorAtualizado = new TQuery(this);
    Q_ValorAtualizado->setObjectName(QStringLiteral("Q_ValorAtualizado"));
    Q_ValorAtualizado->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_ValorAtualizado->SQL().Add(QStringLiteral(
        "select /* PRG #4044 */ KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE) )  valor_atualizado"));
    Q_ValorAtualizado->SQL().Add(QStringLiteral("  from korvel_fin.titulo_pagar t where t.sequencial_titulo_pagar = :sequencial_titulo_pagar"));

    // The exchange closing of a title in a foreign currency, headed by its caption (a panel's
    // own caption would be drawn behind the edits).
    auto* rotuloPainel = new TLabel(pnlFechamentoCambio);
    rotuloPainel->setObjectName(QStringLiteral("lblFechamentoCambio"));
    rotuloPainel->SetCaption(QStringLiteral("Fechamento Câmbio"));
    rotuloPainel->SetBounds(4, 2, 160, 16);
    auto* rotuloData = new TLabel(pnlFechamentoCambio);
    rotuloData->SetCaption(QStringLiteral("Data"));
    rotuloData->SetBounds(4, 20, 50, 16);
    cxDBDateEdit1 = new TDBDateEdit(pnlFechamentoCambio);
    cxDBDateEdit1->setObjectName(QStringLiteral("cxDBDateEdit1"));
    cxDBDateEdit1->SetDataField(QStringLiteral("DATA_FECHAMENTO_CAMBIO"));
    cxDBDateEdit1->SetBounds(60, 18, 100, 22);
    auto* rotuloValor = new TLabel(pnlFechamentoCambio);
    rotuloValor->SetCaption(QStringLiteral("Valor"));
    rotuloValor->SetBounds(4, 46, 50, 16);
    DBEdit3 = new TDBEdit(pnlFechamentoCambio);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->SetDataField(QStringLiteral("VALOR_FECHAMENTO_CAMBIO"));
    DBEdit3->SetBounds(60, 44, 100, 22);

    DBEdit4->OnExit = [this](QObject* s) { DBEdit4Exit(s); };
    DBEdit7->OnExit = [this](QObject* s) { DBEdit7Exit(s); };
    DBEdit3->OnExit = [this](QObject* s) { DBEdit7Exit(s); };
    dbMultaPerc->OnExit = [this](QObject* s) { dbMultaPercExit(s); };
    dbMoraPerc->OnExit = [this](QObject* s) { dbMoraPercExit(s); };
    DBEdit8->OnExit = [this](QObject* s) { DBEdit8Exit(s); };
    DBDateEdit4->OnExit = [this](QObject* s) { DBEdit8Exit(s); };
    DBEdit9->OnExit = [this](QObject* s) { DBEdit9Exit(s); };
    DBEdit12->OnExit = [this](QObject* s) { DBEdit12Exit(s); };
    dbEdtTaxaBoleto->OnExit = [this](QObject* s) { dbEdtTaxaBoletoExit(s); };
    AdrockDBCalcEdit4->OnExit = [this](QObject* s) { AdrockDBCalcEdit4Exit(s); };
    DBComboBox1->OnExit = [this](QObject* s) { DBComboBox1Exit(s); };
    DBEdit16->OnExit = [this](QObject* s) { DBEdit16Exit(s); };
    DBDateEdit2->OnExit = [this](QObject* s) { DBDateEdit2Exit(s); };
    DBDateEdit3->OnExit = [this](QObject* s) { DBDateEdit3Exit(s); };
}

double TF_Titulo_Pagar_Detalhe::CalculaValorLiquidoDia()
{
    TQuery* t = Browse->Q_TituloPagar;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    if (!f("DATA_BAIXA")->IsNull())
        return 0;
    const QDate hoje = diaDe(ui::Now());
    const double valor = numero(f("VALOR"));
    const double abatimento = numero(f("ABATIMENTO"));
    const double base = abatimento > 0 ? valor - abatimento : valor;

    // Due on a weekend, a title is late only from the Tuesday when today is the Monday after.
    double multa = 0, mora = 0;
    if (!f("DATA_VENCIMENTO_ORIGINAL")->IsNull()) {
        QDate vencimento = diaDe(f("DATA_VENCIMENTO_ORIGINAL")->AsDateTime());
        if (hoje.dayOfWeek() == Qt::Monday) {
            if (vencimento.dayOfWeek() == Qt::Saturday)
                vencimento = vencimento.addDays(2);
            else if (vencimento.dayOfWeek() == Qt::Sunday)
                vencimento = vencimento.addDays(1);
        }
        if (hoje > vencimento) {
            if (numero(f("MULTA")) > 0)
                multa = numero(f("MULTA"));
            if (numero(f("MORA_DIARIA")) > 0)
                mora = double(vencimento.daysTo(hoje)) * numero(f("MORA_DIARIA"));
        }
    }
    const double juros = numero(f("VALOR_JUROS")) > 0 ? numero(f("VALOR_JUROS")) : 0;

    double desconto = 0;
    if (!f("DATA_DESCONTO")->IsNull() && hoje <= diaDe(f("DATA_DESCONTO")->AsDateTime()) && numero(f("DESCONTO")) > 0)
        desconto = f("DESC_TIPO_DESCONTO")->AsString() != QLatin1String("%") ? numero(f("DESCONTO")) : numero(f("DESCONTO")) / 100 * valor;
    double descontoDiario = 0;
    if (!f("DATA_VENCIMENTO_ORIGINAL")->IsNull() && numero(f("DESCONTO_DIARIO")) > 0) {
        const QDate original = diaDe(f("DATA_VENCIMENTO_ORIGINAL")->AsDateTime());
        if (original > hoje)
            descontoDiario = numero(f("DESCONTO_DIARIO")) * double(hoje.daysTo(original));
    }

    const double bruto = base + multa + mora + juros;
    double liquido;
    if (abatimento <= 0)
        liquido = bruto - desconto - descontoDiario;
    else
        liquido = desconto > 0 ? bruto - desconto : bruto - descontoDiario;
    return liquido + numero(f("TAXA_BOLETO"));
}

void TF_Titulo_Pagar_Detalhe::Calcula_Valor_Liquido()
{
    TQuery* t = Browse->Q_TituloPagar;
    Q_ValorAtualizado->Close();
    Q_ValorAtualizado->ParamByName(QStringLiteral("sequencial_titulo_pagar"))->SetValue(t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
    Q_ValorAtualizado->Open();
    if (!emEdicao(t))
        return;
    t->FieldByName(QStringLiteral("VALOR_ATUALIZADO"))
        ->SetValue(Q_ValorAtualizado->IsEmpty() || Q_ValorAtualizado->Fields(0)->IsNull() ? Variant(0) : Q_ValorAtualizado->Fields(0)->Value());
    t->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->SetAsFloat(CalculaValorLiquidoDia());
}

Variant TF_Titulo_Pagar_Detalhe::RetornaCotacaoDia(const Variant& Indice)
{
    auto q = abreConsulta({QStringLiteral("SELECT KORVEL_FIN.VALOR_INDICE(:INDICE, :DATA) FROM DUAL")},
                          {{QStringLiteral("INDICE"), Indice}, {QStringLiteral("DATA"), Variant::FromDate(std::floor(U_Rotinas_BD::RetornaDataServidor()))}});
    if (q->IsEmpty())
        return Variant(1);
    return q->Fields(0)->Value();
}

void TF_Titulo_Pagar_Detalhe::RetornaCifraMoeda(const Variant& Indice, QString& Cifra)
{
    auto q = abreConsulta({QStringLiteral("SELECT CIFRA FROM KORVEL_FIN.INDICE WHERE CODIGO_INDICE = :CODIGO_MOEDA")},
                          {{QStringLiteral("CODIGO_MOEDA"), Indice}});
    Cifra = q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

void TF_Titulo_Pagar_Detalhe::ExibeFechamentoCambio()
{
    TQuery* t = Browse->Q_TituloPagar;
    bool exibe = false;
    try {
        auto config = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ moeda_nacional FROM korvel.config_korvel")});
        if (config->IsEmpty())
            return;
        exibe = !mesmaMoeda(t->FieldByName(QStringLiteral("CODIGO_INDICE"))->Value(), config->Fields(0)->Value()) &&
                !t->FieldByName(QStringLiteral("CODIGO_INDICE"))->IsNull();
    } catch (const std::exception&) {
        exibe = false;
    }
    pnlFechamentoCambio->SetVisible(exibe);
    if (exibe)
        return;
    // A title in the national currency has no exchange closing. With nothing to clear the row
    // is left alone: a missing rate is stored as 0 anyway, and writing the 0 into the field
    // would make an untouched title ask about changes when the form closes.
    TField* data = t->FieldByName(QStringLiteral("DATA_FECHAMENTO_CAMBIO"));
    TField* valor = t->FieldByName(QStringLiteral("VALOR_FECHAMENTO_CAMBIO"));
    if (data->IsNull() && (valor->IsNull() || valor->AsFloat() == 0))
        return;
    if (!emEdicao(t))
        t->Edit();
    data->Clear();
    valor->SetValue(Variant(0));
}

void TF_Titulo_Pagar_Detalhe::DBEdit4Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    const Variant indice = t->FieldByName(QStringLiteral("CODIGO_INDICE"))->Value();
    if (emEdicao(t)) {
        if (!DBEdit4->Text().trimmed().isEmpty()) {
            Variant descricao;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.indice"), QStringLiteral("Descricao"), QStringLiteral("Codigo_indice"),
                                          descricao, indice);
            t->FieldByName(QStringLiteral("DESCRICAO_INDICE"))->SetAsString(descricao.IsNull() ? QString() : descricao.AsString());
        } else {
            MessageDlg(QStringLiteral("Moeda Inválida"), mtWarning, {mbOK});
            if (DBEdit4->CanFocus())
                DBEdit4->SetFocus();
        }
        for (const char* n : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
            t->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(t->FieldByName(QStringLiteral("VALOR"))->DisplayFormat());
    }
    const Variant nacional = configuracao(QStringLiteral("MOEDA_NACIONAL"));
    const Variant estrangeira = configuracao(QStringLiteral("MOEDA_ESTRANGEIRA1"));
    const bool cotacao = !indice.IsNull() && !mesmaMoeda(indice, nacional) && !mesmaMoeda(indice, estrangeira);
    if (cotacao) {
        auto q = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ trunc(sysdate) || ' - ' || TO_CHAR(korvel_fin.valor_indice(:codigo_indice,TRUNC(SYSDATE)),'FM9990D000') Cotacao_Dia From dual")},
                              {{QStringLiteral("codigo_indice"), indice}});
        if (emEdicao(t))
            t->FieldByName(QStringLiteral("COTACAO_DIA"))->SetValue(q->Fields(0)->Value());
    }
    Label45->SetVisible(cotacao);
    DBTextCotacao->SetVisible(cotacao);
    ExibeFechamentoCambio();
    const bool estrangeiro = !mesmaMoeda(indice, nacional);
    ExibePainelCotacao(estrangeiro);
    if (estrangeiro) {
        QString cifra;
        RetornaCifraMoeda(indice, cifra);
        lbMoedaEstrangeira->SetCaption(cifra);
    }
}

void TF_Titulo_Pagar_Detalhe::dbMultaPercExit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (emEdicao(t) && numero(t->FieldByName(QStringLiteral("JUROS_MULTA"))) > 0)
        t->FieldByName(QStringLiteral("MULTA"))->SetAsFloat(numero(t->FieldByName(QStringLiteral("VALOR"))) * numero(t->FieldByName(QStringLiteral("JUROS_MULTA"))) / 100);
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::dbMoraPercExit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (!emEdicao(t))
        return;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    if (numero(f("JUROS_MORA")) > 0)
        f("MORA_DIARIA")->SetAsFloat(numero(f("VALOR")) * numero(f("JUROS_MORA")) / 100);
    if (numero(f("MORA_DIARIA")) != 0 && numero(f("VALOR_JUROS")) != 0)
        f("VALOR_JUROS")->SetValue(Variant(0));
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit12Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (!emEdicao(t))
        return;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    if (numero(f("VALOR_JUROS")) != 0 && numero(f("MORA_DIARIA")) != 0) {
        f("MORA_DIARIA")->SetValue(Variant(0));
        f("JUROS_MORA")->SetValue(Variant(0));
    }
    Calcula_Valor_Liquido();
}

namespace {

// The discount's exit and the discount type's exit: with a discount its date (and, from the
// discount field, its type) can be typed and a daily discount goes; without one the date goes and
// the focus moves on to the daily discount.
void saidaDoDesconto(TF_Titulo_Pagar_Detalhe* f, TQuery* t, bool tipoTambem)
{
    if (!emEdicao(t))
        return;
    auto c = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    if (numero(c("DESCONTO")) != 0) {
        f->DBDateEdit4->SetEnabled(true);
        if (tipoTambem) {
            f->DBComboBox1->SetEnabled(true);
            f->DBComboBox1->SetColor(clWindow());
        }
        if (tipoTambem && f->DBComboBox1->CanFocus())
            f->DBComboBox1->SetFocus();
        else if (!tipoTambem && f->DBDateEdit4->CanFocus())
            f->DBDateEdit4->SetFocus();
        if (numero(c("DESCONTO_DIARIO")) != 0)
            c("DESCONTO_DIARIO")->SetValue(Variant(0));
    } else {
        c("DATA_DESCONTO")->Clear();
        f->DBDateEdit4->SetEnabled(false);
        if (tipoTambem) {
            f->DBComboBox1->SetEnabled(false);
            f->DBComboBox1->SetColor(clMenu());
        }
        if (f->DBEdit16->CanFocus())
            f->DBEdit16->SetFocus();
    }
    f->Calcula_Valor_Liquido();
}

} // namespace

void TF_Titulo_Pagar_Detalhe::AdrockDBCalcEdit4Exit(QObject*) { saidaDoDesconto(this, Browse->Q_TituloPagar, true); }

void TF_Titulo_Pagar_Detalhe::DBComboBox1Exit(QObject*) { saidaDoDesconto(this, Browse->Q_TituloPagar, false); }

void TF_Titulo_Pagar_Detalhe::DBEdit16Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (!emEdicao(t))
        return;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    if (numero(f("DESCONTO_DIARIO")) > 0 && numero(f("DESCONTO")) > 0) {
        f("DESCONTO")->SetValue(Variant(0));
        f("DATA_DESCONTO")->Clear();
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit8Exit(QObject*)
{
    // The discount may last at most until the due date; an empty due date is earlier than any.
    const std::optional<QDate> desconto = dataDoEditor(DBDateEdit4);
    const std::optional<QDate> vencimento = dataDoEditor(DBDateEdit3);
    if (desconto && (!vencimento || *vencimento < *desconto)) {
        MessageDlg(QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!"), mtInformation, {mbOK});
        TQuery* t = Browse->Q_TituloPagar;
        if (emEdicao(t))
            t->FieldByName(QStringLiteral("DATA_DESCONTO"))->Clear();
        DBDateEdit4->SetText(QString());
        if (DBDateEdit4->CanFocus())
            DBDateEdit4->SetFocus();
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit9Exit(QObject*) { Calcula_Valor_Liquido(); }

void TF_Titulo_Pagar_Detalhe::dbEdtTaxaBoletoExit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (emEdicao(t) && numero(t->FieldByName(QStringLiteral("TAXA_BOLETO"))) != 0)
        Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit7Exit(QObject*)
{
    // The cost rows follow the new value when the title is saved, inside its transaction.
    TQuery* t = Browse->Q_TituloPagar;
    dbMultaPercExit(dbMultaPerc);
    dbMoraPercExit(dbMoraPerc);
    if (t->State() != dsInsert)
        return;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    Q_Cotacao->Close();
    Q_Cotacao->Open();
    const Variant indice = f("CODIGO_INDICE")->Value();
    const Variant q = RetornaCotacaoDia(indice);
    const double cotacao = q.IsNull() ? 0.0 : q.AsFloat();
    const double valor = numero(f("VALOR"));
    if (!mesmaMoeda(indice, configuracao(QStringLiteral("MOEDA_NACIONAL")))) {
        f("VALOR_TOTAL")->SetAsFloat(valor);
        f("VALOR_TITULO")->SetAsFloat(valor * cotacao);
    } else {
        f("VALOR_TOTAL")->SetAsFloat(valor * cotacao);
        f("VALOR_TITULO")->SetAsFloat(valor);
    }
    f("VALOR_ATUALIZADO")->SetAsFloat(valor * cotacao);
    f("VALOR_ABERTO")->SetAsFloat(valor);
    f("VALOR_CAMBIO")->SetValue(Q_Cotacao->FieldByName(QStringLiteral("VALOR_CAMBIO"))->Value());
    f("COTACAO_HOJE")->SetValue(Q_Cotacao->FieldByName(QStringLiteral("COTACAO_HOJE"))->Value());
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (!DBDateEdit3->CanFocus() || !t->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->IsNull())
        return;
    DBDateEdit3->SetText(DBDateEdit2->Text());
    const std::optional<QDate> d = dataDoEditor(DBDateEdit3);
    if (d && emEdicao(t))
        t->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->SetAsDateTime(double(QDate(1899, 12, 30).daysTo(*d)));
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (t->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->IsNull()) {
        MessageDlg(QStringLiteral("Atenção! Informe a data de vencimento! "), mtInformation, {mbOK});
        if (DBDateEdit3->CanFocus())
            DBDateEdit3->SetFocus();
        Abort();
    }
    if (!DBDateEdit4->Text().trimmed().isEmpty() && dataDoEditor(DBDateEdit4))
        DBEdit8Exit(DBDateEdit4);
}

} // namespace korvel::payables
