// The payment-form lists of the bank pages: the entry chosen becomes the row's code with the
// defaults of that payment form, then the page is arranged; the Bradesco PAGFOR and HSBC lists
// arrange their pages themselves. Also the layout choices of the bill sub-pages and the small
// handlers of the PAGFOR DOC and DDA sub-pages, and the wiring of the pages' events.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/bases/consultas_formulario.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::payables {

using namespace korvel::ui;

namespace {

const char* const kContaSemBanco[] = {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"};

struct Linha {
    TQuery* m;
    TField* f(const char* n) const { return m->FieldByName(QString::fromLatin1(n)); }
    bool novo() const { return m->State() == dsInsert; }
    void poe(const char* n, const QString& v) const { f(n)->SetAsString(v); }
    void limpa(std::initializer_list<const char*> ns) const
    {
        for (const char* n : ns)
            f(n)->Clear();
    }
    void semContribuinte() const { limpa({"TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE"}); }
    void semInss() const { limpa({"CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"}); }
    void semConta() const
    {
        for (const char* n : kContaSemBanco)
            f(n)->Clear();
    }
    void banco(int b) const { f("CODIGO_BANCO_FORNECEDOR")->SetAsInteger(b); }
    // What a new row takes when a bank's payment-form list is first chosen: a natural-person
    // payee and, by bank, the contributor type, the service and the clearing code.
    struct Padrao {
        bool contribuinte;
        const char* finalidade;
        const char* compensacao;
    };
    void padraoNovo(const Padrao& p) const
    {
        if (!novo())
            return;
        // A natural person only where the row names no person type: the supplier's stays.
        if (f("TIPO_PESSOA_FAVORECIDO")->AsString().trimmed().isEmpty())
            poe("TIPO_PESSOA_FAVORECIDO", QStringLiteral("F"));
        if (p.contribuinte)
            f("TIPO_CONTRIBUINTE")->SetAsInteger(2);
        if (p.finalidade)
            poe("FINALIDADE_DOC", QString::fromLatin1(p.finalidade));
        if (p.compensacao)
            poe("CODIGO_COMPENSACAO", QString::fromLatin1(p.compensacao));
    }
};

constexpr Linha::Padrao kPadraoReal{true, "20", nullptr};
constexpr Linha::Padrao kPadraoUnibanco{false, nullptr, "5"};
constexpr Linha::Padrao kPadraoCitibank{false, nullptr, nullptr};

} // namespace

QString TF_Titulo_Pagar_Detalhe_Modalidade::entradaLista(TDBComboBox* Lista)
{
    TQuery* m = MainTable;
    const int i = Lista->ItemIndex();
    if (!m || !comum::emEdicao(m) || i < 0)
        return QString();
    const QString codigo = Lista->property("codigos").toStringList().value(i);
    m->FieldByName(QStringLiteral("DESCRICAO_MODALIDADE"))->SetAsString(Lista->Items().at(i));
    m->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->SetAsString(codigo);
    return codigo;
}

// PIX transfer or PIX by QR code chosen on the Itaú or Bradesco CNAB 240 list.
void TF_Titulo_Pagar_Detalhe_Modalidade::formaPix(const QString& Codigo, TTabSheet* Folha)
{
    const Linha l{MainTable};
    if (Codigo == QLatin1String("45")) {
        const Variant fornecedor = titulo()->FieldByName(QStringLiteral("Codigo_Fornecedor"))->Value();
        for (const char* col : {"CHAVE_PIX", "TIPO_CHAVE"}) {
            if (!l.f(col)->AsString().isEmpty())
                continue;
            Variant v;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.Fornecedor"), QString::fromLatin1(col), QStringLiteral("Codigo_Fornecedor"), v,
                                          fornecedor, QString());
            l.f(col)->SetValue(v);
        }
    }
    Folha->PageControl()->SetActivePage(Folha);
    l.limpa({"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO"});
    l.semConta();
    if (Codigo == QLatin1String("45"))
        l.limpa({"PIX_QRCODE"});
    else
        l.limpa({"TIPO_CHAVE", "CHAVE_PIX"});
    if (Folha == tbPIX)
        l.poe("FINALIDADE_DOC", cxDBRG_itau_pix->Values().at(2));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbFormaLancamentoChange(QObject*)
{
    DefineModalidadeBancoBrasil();
    ConfiguraPaginaBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbFormaLancamentoRealChange(QObject*)
{
    const Linha l{MainTable};
    if (!comum::emEdicao(l.m))
        return;
    l.semInss();
    l.padraoNovo(kPadraoReal);
    const int entrada = dbFormaLancamentoReal->ItemIndex();
    const QString c = entradaLista(dbFormaLancamentoReal);
    const bool tributo22 = c == QLatin1String("16") || c == QLatin1String("17") || (c >= QLatin1String("22") && c <= QLatin1String("25"));
    switch (entrada) {
    case 0:
        l.banco(356);
        l.semContribuinte();
        break;
    case 1:
        l.limpa({"CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"});
        l.semContribuinte();
        break;
    case 3:
        l.banco(356);
        l.limpa({"CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"});
        l.semContribuinte();
        break;
    case 2:
    case 16:
    case 17:
    case 18:
        if (entrada == 16)
            l.poe("FINALIDADE_DOC", QStringLiteral("98"));
        l.semContribuinte();
        break;
    case 4:
        if (l.novo()) {
            l.poe("FINALIDADE_DOC", QStringLiteral("22"));
            if (comum::inteiro(l.f("PAGAMENTO_FGTS")->Value()) == 0)
                l.poe("FINALIDADE_DOC", QStringLiteral("98"));
        }
        break;
    case 7:
        if (l.novo()) {
            l.poe("FINALIDADE_DOC", QStringLiteral("22"));
            l.poe("CODIGO_RECEITA_TRIBUTO", QStringLiteral("6106"));
            l.f("VALOR_RECEITA_BRUTA_ACUMULADA")->SetAsFloat(0);
        }
        break;
    case 13:
        l.poe("FINALIDADE_DOC", QStringLiteral("22"));
        break;
    case 14:
        l.poe("FINALIDADE_DOC", QStringLiteral("22"));
        l.poe("NUMERO_PARCELA_NOTIFICACAO", QStringLiteral("5"));
        break;
    case 15:
        l.poe("FINALIDADE_DOC", QStringLiteral("98"));
        break;
    default:
        if (tributo22 && l.novo())
            l.poe("FINALIDADE_DOC", QStringLiteral("22"));
        break;
    }
    // The taxes are paid for the company itself: no payee.
    if (entrada >= 5 && entrada <= 14)
        l.limpa({"RAZAO_SOCIAL_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO"});
    ConfiguraPaginaBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbFormaLancamentoUnbChange(QObject*)
{
    const Linha l{MainTable};
    if (!comum::emEdicao(l.m))
        return;
    l.semInss();
    l.padraoNovo(kPadraoUnibanco);
    const int entrada = dbFormaLancamentoUnb->ItemIndex();
    entradaLista(dbFormaLancamentoUnb);
    if (entrada >= 0 && entrada <= 5)
        l.semContribuinte();
    switch (entrada) {
    case 0:
        if (l.novo())
            l.poe("FINALIDADE_DOC", QStringLiteral("2"));
        break;
    case 1:
        if (l.novo()) {
            l.poe("FINALIDADE_DOC", QStringLiteral("2"));
            l.poe("CODIGO_COMPENSACAO", QStringLiteral("5"));
        }
        l.banco(409);
        break;
    case 2:
        l.limpa({"FINALIDADE_DOC"});
        l.banco(409);
        break;
    case 3:
        l.banco(409);
        if (l.novo())
            l.poe("FINALIDADE_DOC", QStringLiteral("7"));
        break;
    case 5:
        l.poe("FINALIDADE_DOC", QStringLiteral("9"));
        break;
    case 6:
    case 7:
    case 8:
        l.poe("TIPO_CONTRIBUINTE", QStringLiteral("1"));
        l.poe("FINALIDADE_DOC", QStringLiteral("6"));
        if (entrada == 6 && l.novo())
            l.poe("CODIGO_RECEITA_TRIBUTO", QStringLiteral("6106"));
        break;
    default:
        break;
    }
    ConfiguraPaginaBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbFormaLancamentoCtbChange(QObject*)
{
    const Linha l{MainTable};
    if (!comum::emEdicao(l.m))
        return;
    l.semInss();
    l.limpa({"FINALIDADE_DOC", "CODIGO_COMPENSACAO"});
    l.padraoNovo(kPadraoCitibank);
    const int entrada = dbFormaLancamentoCtb->ItemIndex();
    entradaLista(dbFormaLancamentoCtb);
    // Only the administrative cheque is issued at a branch.
    if (entrada != 2)
        l.limpa({"CODIGO_FILIAL"});
    ConfiguraPaginaBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbFormaLancamentoItauChange(QObject*)
{
    // Itaú: transfers to accounts of other banks ("02") and pay slips ("10") need no account;
    // its page has no separate current-account sheet.
    static const QStringList semConta = {QStringLiteral("02"), QStringLiteral("10")};
    formaLancamentoComPix({dbFormaLancamentoItau, "20", semConta, tbPIX, "TabCreditoCCItau"});
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbFormaLancamentoSantanderChange(QObject*)
{
    const Linha l{MainTable};
    if (!comum::emEdicao(l.m))
        return;
    l.semInss();
    const int entrada = dbFormaLancamentoSantander->ItemIndex();
    // The payee's bank comes back from the stored row, the supplier or its first active account.
    if (comum::inteiro(l.f("CODIGO_BANCO_MODALIDADE")->Value()) == 33 && entrada != 0) {
        auto q = comum::abreConsulta(
            {QStringLiteral("SELECT NVL(NVL((SELECT M.CODIGO_BANCO_FORNECEDOR FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.ID_TITULO_PAGAR_MODALIDADE = :titulo_modalidade AND ROWNUM = 1), F.CODIGO_BANCO), CCE.CODIGO_BANCO) CODIGO_BANCO_FORNECEDOR"),
             QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR PAG"),
             QStringLiteral("  JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = PAG.CODIGO_FORNECEDOR"),
             QStringLiteral("  LEFT JOIN KORVEL_FIN.CONTA_CORRENTE_ENTIDADE CCE ON CCE.ID_CONTA_CORRENTE_ENTIDADE ="),
             QStringLiteral("       (SELECT MIN(C2.ID_CONTA_CORRENTE_ENTIDADE) FROM KORVEL_FIN.CONTA_CORRENTE_ENTIDADE C2 WHERE C2.ID_ENTIDADE = F.ID_ENTIDADE AND C2.ATIVA = 1)"),
             QStringLiteral(" WHERE PAG.SEQUENCIAL_TITULO_PAGAR = :titulo")},
            {{QStringLiteral("titulo_modalidade"), l.f("ID_TITULO_PAGAR_MODALIDADE")->AsString()},
             {QStringLiteral("titulo"), l.f("SEQUENCIAL_TITULO_PAGAR")->AsString()}});
        if (!q->IsEmpty()) {
            const Variant banco = q->Fields(0)->Value();
            l.f("CODIGO_BANCO_FORNECEDOR")->SetValue(banco);
            Variant nome;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), nome, banco, QString());
            l.f("BANCO_CREDITO")->SetValue(nome);
        }
    }
    if (l.novo())
        l.poe("FINALIDADE_DOC", QStringLiteral("20"));
    const QString c = entradaLista(dbFormaLancamentoSantander);
    if (entrada == 0) {
        l.poe("CODIGO_COMPENSACAO", QStringLiteral("000"));
        if (comum::inteiro(l.f("CODIGO_BANCO_FORNECEDOR")->Value()) != 33) {
            MessageBox(QStringLiteral("Atenção !\r\n\r\nÉ necessário que o fornecedor, possua uma conta no Banco Santander para efetuar o pagamento!!"),
                       QStringLiteral(".:: Somente Transferência Bancária ::."), MB_OK | MB_ICONINFORMATION);
            l.banco(33);
        }
    } else if (entrada == 1) {
        l.poe("CODIGO_COMPENSACAO", QStringLiteral("700"));
    } else if (entrada == 3) {
        l.semConta();
    }
    if (c != QLatin1String("16"))
        l.semInss();
    const bool comObservacao = entrada == 0 || entrada == 1 || entrada == 2 || entrada == 3 || entrada == 8;
    if (!comObservacao && !titulo()->FieldByName(QStringLiteral("OBSERVACAO_PAGFOR"))->AsString().trimmed().isEmpty())
        MessageDlg(QStringLiteral("Atenção! O Título possui observação Pagamento Eletrônico e a Modalidade selecionada não permite o envio.\r\nPor Favor verificar."),
                   mtWarning, {mbOK});
    ConfiguraPaginaBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBCBFormaLancamentoBradescoChange(QObject*)
{
    static const QStringList semConta = {QStringLiteral("02")};
    formaLancamentoComPix({DBCBFormaLancamentoBradesco, "01", semConta, TabPix, nullptr});
}

// The CNAB 240 lists that also pay by PIX share one handler; each bank gives its row's defaults,
// the payment forms paid without the payee's account, its PIX sheet and a sheet it hides.
void TF_Titulo_Pagar_Detalhe_Modalidade::formaLancamentoComPix(const TListaComPix& Banco)
{
    const Linha l{MainTable};
    if (!comum::emEdicao(l.m))
        return;
    l.padraoNovo({true, Banco.finalidade, nullptr});
    const QString c = entradaLista(Banco.lista);
    if (Banco.semConta.contains(c))
        l.semConta();
    else if (c == QLatin1String("45") || c == QLatin1String("47"))
        formaPix(c, Banco.pix);
    if (c != QLatin1String("16"))
        l.semInss();
    if (Banco.ocultaAba)
        Ctl<TTabSheet>(QString::fromLatin1(Banco.ocultaAba))->SetTabVisible(false);
    ConfiguraPaginaBanco();
}

namespace {
void descricaoDaVisao(TQuery* m, TDBLookupComboBox* lista)
{
    if (!comum::emEdicao(m))
        return;
    const Variant chave = lista->KeyValue();
    if (!chave.IsNull())
        m->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->SetValue(chave);
    m->FieldByName(QStringLiteral("DESCRICAO_MODALIDADE"))->SetAsString(lista->Text());
}
} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::cmbBanrisulModalidadeChange(QObject*)
{
    descricaoDaVisao(MainTable, cmbBanrisulModalidade);
    ConfiguraPaginaBanco();
}
void TF_Titulo_Pagar_Detalhe_Modalidade::cmbSafraModalidadeChange(QObject*)
{
    descricaoDaVisao(MainTable, cmbSafraModalidade);
    ConfiguraPaginaBanco();
}
void TF_Titulo_Pagar_Detalhe_Modalidade::cmbSofisaModalidadeChange(QObject*)
{
    descricaoDaVisao(MainTable, cmbSofisaModalidade);
    ConfiguraPaginaBanco();
}
void TF_Titulo_Pagar_Detalhe_Modalidade::DBLkC_ModalidadeSicoobChange(QObject*)
{
    descricaoDaVisao(MainTable, DBLkC_ModalidadeSicoob);
    ConfiguraPaginaBanco();
}

// Bradesco PAGFOR: the sub-page, captions and fields of a payment form. From the list (Lista) it
// also sets the row's code and the defaults of a new row.
void TF_Titulo_Pagar_Detalhe_Modalidade::ArrumaPaginaPagfor(const QString& Codigo, bool Lista)
{
    TQuery* m = MainTable;
    const bool novo = m->State() == dsInsert;
    auto pagina = [this](int mostrada, const char* legenda) {
        for (int i = 0; i < PageControl2->PageCount(); ++i)
            PageControl2->Pages(i)->SetTabVisible(i == mostrada);
        PageControl2->SetActivePage(PageControl2->Pages(mostrada));
        if (legenda)
            PageControl2->Pages(mostrada)->SetCaption(QString::fromUtf8(legenda));
    };
    auto horaSaldo = [this](bool on) {
        for (const char* n : {"Label3", "AdrockDBDateTimeEdit1", "Label2", "AdrockDBDateTimeEdit4"})
            Ctl<TControl>(QString::fromLatin1(n))->SetVisible(on);
    };
    auto valorEditavel = [this](bool on) {
        DBEdit1->SetReadOnly(!on);
        DBEdit1->SetColor(on ? clWindow() : clBtnFace());
    };
    auto gruposDoc = [this] {
        auto* tipo = Ctl<TDBRadioGroup>(QStringLiteral("AdrockRadioGroup2"));
        tipo->SetEnabled(true);
        AdrockRadioGroup2Click(tipo);
        Ctl<TControl>(QStringLiteral("AdrockRadioGroup3"))->SetEnabled(true);
        Ctl<TControl>(QStringLiteral("AdrockRadioGroup4"))->SetEnabled(true);
    };
    if (Lista)
        PageControl2->SetVisible(true);
    const int banco = comum::inteiro(m->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))->Value());
    if (Codigo == QLatin1String("01")) {
        pagina(0, "Crédito em Conta Corrente");
        Ctl<TDBEdit>(QStringLiteral("dbeInstrucao"))->SetText(QString());
        if (comum::emEdicao(m))
            m->FieldByName(QStringLiteral("INSTRUCAO"))->Clear();
        Ctl<TControl>(QStringLiteral("Label45"))->SetVisible(true);
        Ctl<TControl>(QStringLiteral("AdrockRadioGroup5"))->SetVisible(true);
        valorEditavel(true);
        horaSaldo(false);
        if (novo)
            m->FieldByName(QStringLiteral("TIPO_DOCUMENTO"))->SetAsString(QStringLiteral("05"));
    } else if (Codigo == QLatin1String("02")) {
        PageControl2->SetVisible(true);
        pagina(3, nullptr);
        valorEditavel(false);
    } else if (Codigo == QLatin1String("03") || Codigo == QLatin1String("07") || Codigo == QLatin1String("08")) {
        PageControl2->SetVisible(true);
        pagina(1, Codigo == QLatin1String("03") ? "DOC - Documento de Ordem de Crédito" : Codigo == QLatin1String("07") ? "TED CIP" : "TED STR");
        gruposDoc();
        valorEditavel(Codigo != QLatin1String("07"));
        horaSaldo(Codigo != QLatin1String("03"));
        if (Codigo == QLatin1String("07") && novo)
            m->FieldByName(QStringLiteral("CAMPO_LIVRE"))->SetAsString(QStringLiteral("C"));
    } else if (Codigo == QLatin1String("05")) {
        PageControl2->SetVisible(true);
        pagina(0, "Crédito em Conta Corrente Real Time");
        Ctl<TControl>(QStringLiteral("Label45"))->SetVisible(false);
        Ctl<TControl>(QStringLiteral("AdrockRadioGroup5"))->SetVisible(false);
        valorEditavel(true);
        horaSaldo(true);
    } else if (Codigo == QLatin1String("30")) {
        PageControl2->SetVisible(true);
        pagina(4, "Rastreamento de Titulos (DDA)");
        Ctl<TControl>(QStringLiteral("Panel14"))->SetVisible(banco != 0 && banco != 237);
    } else if (Codigo == QLatin1String("31")) {
        PageControl2->SetVisible(true);
        for (int i : {0, 1, 3})
            PageControl2->Pages(i)->SetTabVisible(false);
        PageControl2->Pages(2)->SetTabVisible(true);
        if (Lista) {
            PageControl2->Pages(4)->SetTabVisible(false);
            PageControl2->SetActivePage(PageControl2->Pages(2));
        }
        if (banco > 0)
            adia([this] { BancoFavorecidoExit(Ctl<TDBEdit>(QStringLiteral("edBanco"))); });
        valorEditavel(false);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBComboBox1Change(QObject*)
{
    const QString c = entradaLista(DBComboBox1);
    if (c.isEmpty())
        return;
    const bool externo = !configurando_;
    configurando_ = true;
    ArrumaPaginaPagfor(c, true);
    if (!externo)
        return;
    configurando_ = false;
    auto passos = std::move(adiados_);
    adiados_.clear();
    for (auto& p : passos)
        p();
}

// HSBC: its credit sub-page serves every transfer, with the account fields its payment form uses.
void TF_Titulo_Pagar_Detalhe_Modalidade::ArrumaPaginaHsbc(const QString& Codigo, bool Lista)
{
    TQuery* m = MainTable;
    const bool novo = m->State() == dsInsert;
    const bool editando = comum::emEdicao(m) && Lista;
    auto f = [m](const char* n) { return m->FieldByName(QString::fromLatin1(n)); };
    auto sub = [this](int i, const QString& legenda) {
        PageControl3->SetVisible(true);
        TTabSheet* x = PageControl3->Pages(i);
        x->SetCaption(legenda);
        x->SetTabVisible(true);
        PageControl3->Pages(1 - i)->SetTabVisible(false);
        PageControl3->SetActivePage(x);
    };
    auto conta = [this](bool agencia, bool numero) {
        auto trava = [this](const char* n, bool on) {
            auto* e = Ctl<TDBEdit>(QString::fromLatin1(n));
            e->SetReadOnly(!on);
            e->SetColor(on ? clWindow() : clMenu());
        };
        trava("DBEdit7", agencia);
        trava("DBEdit9", agencia);
        trava("DBEdit8", numero);
        trava("DBEdit10", numero);
    };
    auto servicoEditavel = [this](bool on) { Ctl<TDBEdit>(QStringLiteral("AdrockDBRadioGroup12"))->SetReadOnly(!on); };
    auto valorEditavel = [this] { Ctl<TDBEdit>(QStringLiteral("DBEdit3"))->SetReadOnly(false); };
    auto propoe399 = [&](const char* edit) {
        if (!Lista)
            return;
        if (editando && f("CODIGO_BANCO_FORNECEDOR")->IsNull())
            f("CODIGO_BANCO_FORNECEDOR")->SetAsInteger(399);
        adia([this, edit] { BancoFavorecidoExit(Ctl<TDBEdit>(QString::fromLatin1(edit))); });
    };
    auto inss = [this, &f, editando](bool mostra) {
        if (!mostra && editando)
            for (const char* n : {"CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"})
                f(n)->Clear();
        for (const char* n : {"Label17", "DBEdit11", "DBText4", "SpeedButton9"})
            Ctl<TControl>(QString::fromLatin1(n))->SetVisible(mostra);
    };
    if (Codigo == QLatin1String("01")) {
        sub(0, QStringLiteral("Crédito em Conta Corrente"));
        conta(true, true);
        if (novo && editando)
            f("TIPO_CONTA")->SetAsString(QStringLiteral("1"));
        servicoEditavel(true);
        propoe399("DBEdit6");
        valorEditavel();
        inss(false);
    } else if (Codigo == QLatin1String("02")) {
        sub(0, QStringLiteral("Crédito Administrativo"));
        conta(true, false);
        servicoEditavel(true);
        propoe399("DBEdit6");
        inss(false);
    } else if (Codigo == QLatin1String("03")) {
        sub(0, QStringLiteral("DOC - Documento de Ordem de Crédito"));
        conta(true, true);
        servicoEditavel(true);
        valorEditavel();
        inss(false);
    } else if (Codigo == QLatin1String("05")) {
        sub(0, QStringLiteral("Crédito em Conta Poupança"));
        conta(false, true);
        if (editando)
            f("TIPO_CONTA")->SetAsString(QStringLiteral("2"));
        servicoEditavel(true);
        propoe399("DBEdit6");
        valorEditavel();
        inss(false);
    } else if (Codigo == QLatin1String("07")) {
        sub(0, QStringLiteral("Emissão de Cheque Salário"));
        conta(false, false);
        servicoEditavel(true);
        propoe399("DBEdit6");
        inss(false);
    } else if (Codigo == QLatin1String("34")) {
        sub(0, QStringLiteral("Arrecadação de Tributos Federeais"));
        conta(false, false);
        if (editando)
            f("FINALIDADE_DOC")->SetAsString(QStringLiteral("95"));
        servicoEditavel(false);
        propoe399("DBEdit6");
        inss(true);
    } else if (Codigo == QLatin1String("30") || Codigo == QLatin1String("31")) {
        sub(1, Codigo == QLatin1String("30") ? QStringLiteral("Liquidação de Títulos em Carteira de Cobrança no HSBC")
                                             : QStringLiteral("Liquidação de Títulos em Carteira de Cobrança em outros Bancos"));
        if (editando) {
            if (Codigo == QLatin1String("31") && comum::inteiro(f("CODIGO_BANCO_FORNECEDOR")->Value()) == 399)
                f("CODIGO_BANCO_FORNECEDOR")->Clear();
            f("TIPO_CONTA")->SetAsString(QStringLiteral("1"));
            f("FINALIDADE_DOC")->SetAsString(QStringLiteral("1"));
        }
        if (Lista && Codigo == QLatin1String("30"))
            propoe399("DBEdit13");
        else if (!Lista && comum::inteiro(f("CODIGO_BANCO_FORNECEDOR")->Value()) > 0)
            adia([this] { BancoFavorecidoExit(Ctl<TDBEdit>(QStringLiteral("DBEdit13"))); });
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBComboBox2Change(QObject*)
{
    const QString c = entradaLista(DBComboBox2);
    if (c.isEmpty())
        return;
    const bool externo = !configurando_;
    configurando_ = true;
    ArrumaPaginaHsbc(c, true);
    if (!externo)
        return;
    configurando_ = false;
    auto passos = std::move(adiados_);
    adiados_.clear();
    for (auto& p : passos)
        p();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::TipoLayoutClick(QObject* Sender)
{
    static const QHash<QString, QString> rotulos = {
        {"rgTipoLayoutBB", "lblCodBarBB"},         {"rgTipoLayoutHSBC", "Label20"},         {"rgTipoLayoutReal", "lblCodBarReal"},
        {"rgTipoLayoutUnb", "lblCodBarUnb"},       {"rgTipoLayoutCtb", "lblCodBarCtb"},     {"rgTipoLayoutItau", "lblCodBarItau"},
        {"rgTipoLayoutBradesco", "Label230"},      {"rgTipoLayoutSantander", "lblCodBarSantander"},
        {"rgpBanrisulTipoLayout", "lblBanrisulCodBarras"}, {"rgpSafraTipoLayout", "lblSafraCodBarras"},
        {"rgpSofisaTipoLayout", "lblSofisaCodBarras"}, {"RdGTipoLayoutSicoob", "Label296"}};
    auto* g = dynamic_cast<TRadioGroup*>(Sender);
    if (!g || g->ItemIndex() < 0)
        return;
    Ctl<TLabel>(rotulos.value(g->objectName()))->SetCaption(g->Items().at(g->ItemIndex()));
    MontaGradeCamposBoleto();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::rg_Linha_BarraClick(QObject*)
{
    auto* g = Ctl<TRadioGroup>(QStringLiteral("rg_Linha_Barra"));
    if (g->ItemIndex() < 0)
        return;
    Ctl<TLabel>(QStringLiteral("lb_Linha_Barra"))->SetCaption(g->Items().at(g->ItemIndex()));
    if (MainTable->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))->IsNull())
        MontaGradeCamposBoleto();
    else
        BancoFavorecidoExit(Ctl<TDBEdit>(QStringLiteral("edBanco")));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AdrockRadioGroup2Click(QObject*)
{
    const int item = Ctl<TDBRadioGroup>(QStringLiteral("AdrockRadioGroup2"))->ItemIndex();
    Ctl<TControl>(QStringLiteral("AdrockRadioGroup3"))->SetVisible(item != 1);
    Ctl<TControl>(QStringLiteral("AdrockRadioGroup4"))->SetVisible(item == 1);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AdrockRadioGroup2Exit(QObject*)
{
    TQuery* m = MainTable;
    if (!comum::emEdicao(m) || !m->FieldByName(QStringLiteral("FINALIDADE_DOC"))->IsNull())
        return;
    m->FieldByName(QStringLiteral("FINALIDADE_DOC"))->SetAsString(QStringLiteral("1"));
    auto* tres = Ctl<TControl>(QStringLiteral("AdrockRadioGroup3"));
    FocaDepois(tres->Visible() ? tres : Ctl<TControl>(QStringLiteral("AdrockRadioGroup4")));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AdrockRadioGroup3Exit(QObject*)
{
    TQuery* m = MainTable;
    TField* tipo = m->FieldByName(QStringLiteral("TIPO_CONTA"));
    if (!comum::emEdicao(m) || !(tipo->IsNull() || tipo->AsString() == QLatin1String("1") || tipo->AsString() == QLatin1String("2")))
        return;
    tipo->SetAsString(QStringLiteral("01"));
    FocaDepois(Ctl<TControl>(QStringLiteral("AdrockDBRadioGroup1")));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::cxDBRadioGroup10Exit(QObject*)
{
    TQuery* m = MainTable;
    auto* documento = Ctl<TControl>(QStringLiteral("cxDBRadioGroup18"));
    if (!comum::emEdicao(m) || !documento->Visible())
        return;
    if (m->FieldByName(QStringLiteral("TIPO_DOCUMENTO"))->IsNull())
        m->FieldByName(QStringLiteral("TIPO_DOCUMENTO"))->SetAsString(QStringLiteral("01"));
    FocaDepois(documento);
}

namespace {
void fonteNormal(QWidget* w)
{
    if (!w)
        return;
    QFont f = w->font();
    f.setBold(false);
    w->setFont(f);
}
} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::TabBrasilShow(QObject*) { fonteNormal(nomeados_.value(QStringLiteral("rgTipoPessoaBB"))); }
void TF_Titulo_Pagar_Detalhe_Modalidade::TabRealShow(QObject*) { fonteNormal(nomeados_.value(QStringLiteral("rgTipoPessoaReal"))); }
void TF_Titulo_Pagar_Detalhe_Modalidade::TabCreditoCCBBShow(QObject*)
{
    fonteNormal(nomeados_.value(QStringLiteral("dbeCamaraCompensacaoReal")));
    fonteNormal(nomeados_.value(QStringLiteral("dbeTipoServicoReal")));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ckPagFGTSRealPropertiesChange(QObject* Sender)
{
    TQuery* m = MainTable;
    if (!m || !comum::emEdicao(m))
        return;
    // The box writes its column at once (its click comes before the box keeps the value): the
    // pages follow the value just ticked.
    if (auto* caixa = dynamic_cast<TDBCheckBox*>(Sender)) {
        TField* fgts = m->FieldByName(QStringLiteral("PAGAMENTO_FGTS"));
        const QString valor = caixa->isChecked() ? caixa->ValueChecked() : caixa->ValueUnchecked();
        if (fgts->AsString() != valor)
            fgts->SetAsString(valor);
    }
    if (m->State() == dsInsert && comum::inteiro(m->FieldByName(QStringLiteral("PAGAMENTO_FGTS"))->Value()) == 1)
        m->FieldByName(QStringLiteral("TIPO_CONTRIBUINTE"))->SetAsInteger(2);
    ConfiguraPaginaBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::CkBPgtoFGTSSicoobPropertiesChange(QObject* Sender) { ckPagFGTSRealPropertiesChange(Sender); }

void TF_Titulo_Pagar_Detalhe_Modalidade::ligaPaginas()
{
    Q_EmpresaLocal = new TQuery(this);
    Q_EmpresaLocal->setObjectName(QStringLiteral("Q_EmpresaLocal"));
    Q_EmpresaLocal->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_EmpresaLocal->SQL().Add(QStringLiteral("SELECT /*PRG #6018 */ RAZAO_SOCIAL, CASE WHEN LENGTH(CGC) = 11 THEN 'F' ELSE 'J' END TIPO_PESSOA, CGC FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :codigo_empresa"));

    dbFormaLancamento->OnChange = [this](QObject* s) { dbFormaLancamentoChange(s); };
    DBComboBox1->OnChange = [this](QObject* s) { DBComboBox1Change(s); };
    DBComboBox2->OnChange = [this](QObject* s) { DBComboBox2Change(s); };
    dbFormaLancamentoReal->OnChange = [this](QObject* s) { dbFormaLancamentoRealChange(s); };
    dbFormaLancamentoUnb->OnChange = [this](QObject* s) { dbFormaLancamentoUnbChange(s); };
    dbFormaLancamentoCtb->OnChange = [this](QObject* s) { dbFormaLancamentoCtbChange(s); };
    dbFormaLancamentoItau->OnChange = [this](QObject* s) { dbFormaLancamentoItauChange(s); };
    dbFormaLancamentoSantander->OnChange = [this](QObject* s) { dbFormaLancamentoSantanderChange(s); };
    DBCBFormaLancamentoBradesco->OnChange = [this](QObject* s) { DBCBFormaLancamentoBradescoChange(s); };
    cmbBanrisulModalidade->OnChange = [this](QObject* s) { cmbBanrisulModalidadeChange(s); };
    cmbSafraModalidade->OnChange = [this](QObject* s) { cmbSafraModalidadeChange(s); };
    cmbSofisaModalidade->OnChange = [this](QObject* s) { cmbSofisaModalidadeChange(s); };
    DBLkC_ModalidadeSicoob->OnChange = [this](QObject* s) { DBLkC_ModalidadeSicoobChange(s); };
    // The PAGFOR and HSBC lists change only by the mouse.
    for (TDBComboBox* c : {DBComboBox1, DBComboBox2}) {
        c->OnKeyDown = [](QObject*, TKey& k, int) { k = VK_NONE; };
        c->OnKeyPress = [](QObject*, QChar& k) { k = QChar(); };
    }
    for (const char* n : {"rgTipoLayoutBB", "rgTipoLayoutHSBC", "rgTipoLayoutReal", "rgTipoLayoutUnb", "rgTipoLayoutCtb", "rgTipoLayoutItau",
                          "rgTipoLayoutBradesco", "rgTipoLayoutSantander", "rgpBanrisulTipoLayout", "rgpSafraTipoLayout", "rgpSofisaTipoLayout",
                          "RdGTipoLayoutSicoob"})
        Ctl<TRadioGroup>(QString::fromLatin1(n))->OnClick = [this](QObject* s) { TipoLayoutClick(s); };
    Ctl<TRadioGroup>(QStringLiteral("rg_Linha_Barra"))->OnClick = [this](QObject* s) { rg_Linha_BarraClick(s); };
    Ctl<TControl>(QStringLiteral("AdrockRadioGroup2"))->OnClick = [this](QObject* s) { AdrockRadioGroup2Click(s); };
    Ctl<TControl>(QStringLiteral("AdrockRadioGroup2"))->OnExit = [this](QObject* s) { AdrockRadioGroup2Exit(s); };
    Ctl<TControl>(QStringLiteral("AdrockRadioGroup3"))->OnExit = [this](QObject* s) { AdrockRadioGroup3Exit(s); };
    Ctl<TControl>(QStringLiteral("cxDBRadioGroup10"))->OnExit = [this](QObject* s) { cxDBRadioGroup10Exit(s); };
    // The sheets keep their fonts once set: the regular style is given when the pages are made.
    TabBrasilShow(TabBrasil);
    TabRealShow(TabReal);
    TabCreditoCCBBShow(nullptr);
    for (const char* n : {"ckPagFGTSReal", "ckPagFGTSBB"})
        Ctl<TControl>(QString::fromLatin1(n))->OnClick = [this](QObject* s) { ckPagFGTSRealPropertiesChange(s); };
    for (const char* n : {"CkBPgtoFGTSSicoob", "CkBPgtoFGTSSofisa", "CkBPgtoFGTSBanrisul"})
        Ctl<TControl>(QString::fromLatin1(n))->OnClick = [this](QObject* s) { CkBPgtoFGTSSicoobPropertiesChange(s); };
    // Social-security payment codes of the tax sub-pages (HSBC's is with the bank lookups).
    for (const auto& [codigo, botao] : std::initializer_list<std::pair<const char*, const char*>>{
             {"dbtCodigoPagamentoItau", "psqCodigoPagamentoItau"}, {"dbtCodigoPagamentoBradesco", "psqCodigoPagamentoBradesco"},
             {"Edt_CodigoPagamentoSicoob", "SpBCodigoPagamentoSicoob"}, {"edtSofisaTributoCodPagamento", "btnSofisaTributoCodPagamento"},
             {"edtBanrisulTributoCodPagamento", "btnBanrisulTributoCodPagamento"}}) {
        auto* e = Ctl<TDBEdit>(QString::fromLatin1(codigo));
        auto* b = Ctl<TControl>(QString::fromLatin1(botao));
        e->setProperty("pesquisa", QString::fromLatin1(botao));
        b->Widget()->setProperty("codigo", QString::fromLatin1(codigo));
        e->OnExit = [this](QObject* s) { CodigoPagamentoExit(s); };
        e->OnKeyDown = [this](QObject* s, TKey& k, int sh) { CodigoPagamentoKeyDown(s, k, sh); };
        b->OnClick = [this](QObject* s) { CodigoPagamentoClick(s); };
    }
    Ctl<TControl>(QStringLiteral("psqCodPagGPSUnb"))->OnClick = [this](QObject* s) { psqCodPagGPSUnbClick(s); };
    Ctl<TControl>(QStringLiteral("psqTipoDocUnb"))->OnClick = [this](QObject* s) { psqTipoDocUnbClick(s); };
    for (const char* n : {"dbeCodReceitaUnb", "dbeTipoDocUnb"})
        Ctl<TControl>(QString::fromLatin1(n))->OnKeyDown = [this](QObject* s, TKey& k, int sh) { dbeGpsUnbKeyDown(s, k, sh); };
}

} // namespace korvel::payables
