// The supplier's bank on the pages: its search and its name, the default bar-code type of the
// bank that issued a boleto, the credit sheets' bank names, the Citibank branch, the payee's person
// kind and purpose defaults, and Banrisul's clearing chamber.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "framework/bases/consultas_formulario.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <stdexcept>

namespace korvel::payables {

using namespace korvel::ui;

namespace {

// How a credit sheet follows its bank field; DDA is N1 with the boleto fields of the tracking
// sheet shown for a bank other than Bradesco itself.
enum class Nome { N0, N1, NC, NB, NM, NA, DDA };

struct BancoCredito {
    const char* aba;
    const char* campo;
    const char* botao;
    Nome regra;
    bool f3SoComBotao;
};

const BancoCredito kCredito[] = {
    {"TabBradesco", "DBEdit19", "SpeedButton2", Nome::N1, false},
    {"TabBradesco", "DBEdit115", "SpeedButton4", Nome::DDA, false},
    {"TabHSBC", "DBEdit6", "SpeedButton8", Nome::N0, false},
    {"TabBrasil", "dbeCodBancoForn", "psqBancoBB1", Nome::NB, false},
    {"TabReal", "dbeCodBancoFornReal", "psqBancoReal1", Nome::NC, true},
    {"TabUnibanco", "dbeCodBancoFornUnb", "psqBancoUnb1", Nome::NC, false},
    {"TabCitibank", "dbeCodBancoFornCtb", "psqBancoCtb1", Nome::NC, false},
    {"TabItau", "dbeCodBancoFornItau", "psqBancoItau1", Nome::NC, false},
    {"TabSantander", "dbeCodBancoFornSantander", "psqBancoSantander1", Nome::NC, false},
    {"TabBradescoCNAB240", "dbeCodBancoFornBradesco", "psqBancoBradesco", Nome::NM, false},
    {"TbSSicoob", "DBEdit156", "SpeedButton29", Nome::NA, false},
    {"tabBanrisul", "edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor", Nome::NA, false},
    {"tabSafra", "edtSafraBancoFornecedor", "btnSafraBancoFornecedor", Nome::NA, false},
    {"tabSofisa", "edtSofisaBancoFornecedor", "btnSofisaBancoFornecedor", Nome::NA, false},
};

QString nBC(const char* s) { return QString::fromLatin1(s); }

Variant nomeBanco(const Variant& codigo)
{
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), nome, codigo, QString());
    return nome;
}

Variant pesquisaBanco()
{
    return framework::consultas::pesquisaGlobal({QStringLiteral("SELECT /*PRG #6018 */ NOME \"Nome\", CODIGO_BANCO \"Código\""),
                                              QStringLiteral("  FROM KORVEL_FIN.BANCO"),
                                              QStringLiteral(" WHERE NOME like :wordsearch")},
                                             2, true);
}

bool vazio(const Variant& v) { return v.IsNull() || v.AsString().trimmed().isEmpty(); }

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::ligaConsultasBanco()
{
    // The boleto sheets.
    for (const auto& sp : paginasCodBar_) {
        PaginaCodBar* p = sp.get();
        p->bancoForn->OnExit = [this, p](QObject*) { SaiBancoFornecedorTitulo(*p); };
        p->pesquisaBanco->OnClick = [this, p](QObject*) {
            p->bancoForn->SetFocus();
            const Variant r = pesquisaBanco();
            if (r.IsNull())
                return;
            TQuery* m = Detalhe->Q_Titulo_Modalidade;
            if (!comum::emEdicao(m))
                m->Edit();
            m->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))->SetAsFloat(r.AsFloat());
            SaiBancoFornecedorTitulo(*p);
        };
        const bool sempre = p->novosBancos || p->banco == 399 || (p->banco == 237 && p->leiaute == 1);
        p->bancoForn->OnKeyDown = [p, sempre](QObject*, TKey& k, Qt::KeyboardModifiers) {
            if (k == ui::VK_F3 && (sempre || p->bancoForn->Enabled()))
                p->pesquisaBanco->Click();
        };
    }
    // The credit sheets.
    for (const BancoCredito& c : kCredito) {
        auto* campo = Ctl<TDBEdit>(nBC(c.campo));
        auto* botao = Ctl<TSpeedButton>(nBC(c.botao));
        campo->setProperty("regraBancoCredito", int(c.regra));
        campo->OnExit = [this, campo](QObject*) { SaiBancoFornecedorCredito(campo); };
        botao->OnClick = [this, campo](QObject*) {
            campo->SetFocus();
            const Variant r = pesquisaBanco();
            if (r.IsNull())
                return;
            TQuery* m = Detalhe->Q_Titulo_Modalidade;
            if (!comum::emEdicao(m))
                m->Edit();
            m->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))->SetAsFloat(r.AsFloat());
            SaiBancoFornecedorCredito(campo);
        };
        const bool soComBotao = c.f3SoComBotao;
        campo->OnKeyDown = [botao, soComBotao](QObject*, TKey& k, Qt::KeyboardModifiers) {
            if (k == ui::VK_F3 && (!soComBotao || botao->Enabled()))
                botao->Click();
        };
    }
    // Bradesco's DOC sheet shows the credit sheet's column: its search names the bank there.
    {
        auto* doc = Ctl<TDBEdit>(QStringLiteral("DBEdit26"));
        auto* busca = Ctl<TSpeedButton>(QStringLiteral("SpeedButton3"));
        auto* credito = Ctl<TDBEdit>(QStringLiteral("DBEdit19"));
        busca->OnClick = [this, doc, credito](QObject*) {
            doc->SetFocus();
            const Variant r = pesquisaBanco();
            if (r.IsNull())
                return;
            TQuery* m = Detalhe->Q_Titulo_Modalidade;
            if (!comum::emEdicao(m))
                m->Edit();
            m->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))->SetAsFloat(r.AsFloat());
            if (!credito->Text().trimmed().isEmpty())
                SaiBancoFornecedorCredito(credito);
        };
        doc->OnKeyDown = [busca](QObject*, TKey& k, Qt::KeyboardModifiers) {
            if (k == ui::VK_F3)
                busca->Click();
        };
    }
    // A payee named on these pages is a natural person until told otherwise.
    for (const char* nome : {"DBEdit32", "DBEdit4", "edtSofisaFavorecido", "edtBanrisulFavorecido", "edtSafraFavorecido"})
        Ctl<TDBEdit>(nBC(nome))->OnExit = [this](QObject*) {
            TQuery* m = Detalhe->Q_Titulo_Modalidade;
            if (!m->FieldByName(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"))->AsString().isEmpty() && comum::emEdicao(m))
                m->FieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO"))->SetAsString(QStringLiteral("F"));
        };
    // HSBC pays suppliers unless told otherwise.
    auto finalidadeHsbc = [this](QObject*) {
        TQuery* m = Detalhe->Q_Titulo_Modalidade;
        if (m->FieldByName(QStringLiteral("FINALIDADE_DOC"))->IsNull() && comum::emEdicao(m))
            m->FieldByName(QStringLiteral("FINALIDADE_DOC"))->SetAsInteger(20);
    };
    Ctl<TDBEdit>(QStringLiteral("DBEdit5"))->OnExit = finalidadeHsbc;
    Ctl<TDBRadioGroup>(QStringLiteral("AdrockDBRadioGroup6"))->OnExit = finalidadeHsbc;
    // HSBC's INSS parameter: its own search and exit.
    {
        auto* codigo = Ctl<TDBEdit>(QStringLiteral("DBEdit11"));
        auto* busca = Ctl<TSpeedButton>(QStringLiteral("SpeedButton9"));
        codigo->setProperty("pesquisa", busca->objectName());
        busca->setProperty("codigo", codigo->objectName());
        codigo->OnExit = [this](QObject* s) { DBEdit11Exit(s); };
        codigo->OnKeyDown = [this](QObject* s, TKey& k, int sh) { CodigoPagamentoKeyDown(s, k, sh); };
        busca->OnClick = [this](QObject* s) { CodigoPagamentoClick(s); };
    }
    // Bradesco's DOC: a balance-check hour asks for the DOC/TED kind next.
    Ctl<TDBEdit>(QStringLiteral("AdrockDBDateTimeEdit4"))->OnExit = [this](QObject* s) { AdrockDBDateTimeEdit4Exit(s); };

    // The Citibank branch, on the credit sheet.
    dbeFilialCitiBank = Ctl<TDBEdit>(QStringLiteral("dbeFilialCitiBank"));
    psqFilialCitiBank = Ctl<TSpeedButton>(QStringLiteral("psqFilialCitiBank"));
    lblFilialCitiBank = Ctl<TLabel>(QStringLiteral("lblFilialCitiBank"));
    psqFilialCitiBank->SetHint(QStringLiteral("Pesquisa Filial"));
    dbeFilialCitiBank->OnExit = [this](QObject* s) { dbeFilialCitiBankExit(s); };
    psqFilialCitiBank->OnClick = [this](QObject* s) { psqFilialCitiBankClick(s); };
    dbeFilialCitiBank->OnKeyDown = [this](QObject*, TKey& k, Qt::KeyboardModifiers) {
        if (k == ui::VK_F3)
            psqFilialCitiBank->Click();
    };

    // Banrisul's chamber: PIX is for the PIX payment form only, and takes the key fields with it.
    rgpBanrisulCamaraCompensacao->OnClick = [this](QObject*) {
        TQuery* m = Detalhe->Q_Titulo_Modalidade;
        // A choice, not the record's value being shown: the group runs this before it keeps the
        // choice, so with no choice pending a column already holding the chosen code means the
        // value came from the data.
        const int item = rgpBanrisulCamaraCompensacao->ItemIndex();
        const QStringList codigos = rgpBanrisulCamaraCompensacao->Values();
        if (item < 0 || item >= codigos.size())
            return;
        if (!rgpBanrisulCamaraCompensacao->FieldModified() && m->FieldByName(QStringLiteral("CODIGO_COMPENSACAO"))->AsString() == codigos.at(item))
            return;
        const bool pix = rgpBanrisulCamaraCompensacao->ItemIndex() == 2;
        if (rgpBanrisulCamaraCompensacao->Enabled()) {
            pnlBanrisulPix->SetEnabled(pix);
            ckb_Banrisul_tipo_chave_pix->SetEnabled(pix);
            ckb_Banrisul_tipo_conta_pix->SetEnabled(pix);
            framework::HabilitaCampo(edt_Banrisul_chave_pix, pix ? 1 : 0);
        }
        const QString forma = m->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->AsString();
        if (forma != QLatin1String("45") && comum::emEdicao(m)) {
            m->FieldByName(QStringLiteral("CHAVE_PIX"))->Clear();
            m->FieldByName(QStringLiteral("TIPO_CHAVE"))->Clear();
        }
        if (pix && forma != QLatin1String("45"))
            MessageBox(QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""),
                       QStringLiteral(".:: Opção Não Disponível ::."), MB_OK | MB_ICONINFORMATION);
    };
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SaiBancoFornecedorTitulo(PaginaCodBar& p)
{
    TQuery* m = Detalhe->Q_Titulo_Modalidade;
    TField* banco = m->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    const Variant nome = banco->IsNull() ? Variant() : nomeBanco(banco->Value());
    p.nomeBanco->SetCaption(nome.IsNull() ? QString() : nome.AsString());
    if (p.banco == 237 && p.leiaute == 2 && p.nomeBanco->Caption().isEmpty() && !p.bancoForn->Text().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Banco não encontrado. Verifique!"), mtError, {mbOK});
        FocaDepois(p.bancoForn);
    }
    const Variant tipo = m->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value();
    const bool outroBanco = !p.bancoForn->Text().trimmed().isEmpty() && !(banco->Value() == NovoCodBanco);
    if (outroBanco || vazio(tipo)) {
        const double id = banco->IsNull() ? 0 : RetornaTipoCodBarPadrao(banco->AsFloat());
        NovoCodBanco = banco->Value();
        if (id > 0) {
            if (!comum::emEdicao(m))
                m->Edit();
            m->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->SetAsFloat(id);
            saiTipoCodBar(p);
        }
    }
    saiTipoCodBar(p);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SaiBancoFornecedorCredito(TDBEdit* Campo)
{
    TQuery* m = Detalhe->Q_Titulo_Modalidade;
    if (!comum::emEdicao(m))
        return;
    const auto regra = Nome(Campo->property("regraBancoCredito").toInt());
    TField* banco = m->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    TField* credito = m->FieldByName(QStringLiteral("BANCO_CREDITO"));
    auto poeNome = [&] {
        try {
            credito->SetValue(nomeBanco(banco->Value()));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            credito->Clear();
        }
    };
    const bool temValor = !banco->IsNull() && !banco->AsString().isEmpty();
    switch (regra) {
    case Nome::N0:
        if (temValor && banco->AsFloat() != 0)
            poeNome();
        break;
    case Nome::N1:
        poeNome();
        break;
    case Nome::DDA:
        poeNome();
        Ctl<TControl>(QStringLiteral("Panel14"))->SetVisible(temValor && banco->AsFloat() != 237);
        break;
    case Nome::NC:
        if (temValor)
            poeNome();
        else
            credito->Clear();
        break;
    case Nome::NB:
        if (temValor) {
            poeNome();
            if (banco->AsFloat() == 1)
                m->FieldByName(QStringLiteral("CODIGO_COMPENSACAO"))->Clear();
        }
        break;
    case Nome::NM:
        if (!temValor) {
            credito->Clear();
            break;
        }
        poeNome();
        if (credito->AsString().isEmpty()) {
            MessageDlg(QStringLiteral("Banco não encontrado. Verifique!"), mtError, {mbOK});
            FocaDepois(Campo);
        }
        break;
    case Nome::NA:
        if (Campo->Text().trimmed().isEmpty())
            break;
        poeNome();
        if (credito->AsString().isEmpty()) {
            MessageDlg(QStringLiteral("Banco do Fornecedor não Localizado! Por favor, verifique!"), mtError, {mbOK});
            credito->Clear();
            Abort();
        }
        break;
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::BancoFavorecidoExit(QObject* Sender)
{
    for (const auto& p : paginasCodBar_)
        if (static_cast<QObject*>(p->bancoForn) == Sender) {
            SaiBancoFornecedorTitulo(*p);
            return;
        }
    auto* campo = dynamic_cast<TDBEdit*>(Sender);
    if (!campo || !campo->property("regraBancoCredito").isValid())
        throw std::logic_error("campo de banco do favorecido sem regra: " + (Sender ? Sender->objectName().toStdString() : std::string()));
    SaiBancoFornecedorCredito(campo);
}

// HSBC's INSS parameter: a code found brings its id and description; one not found only
// empties the description, and a failed look-up changes nothing.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit11Exit(QObject*)
{
    TQuery* m = Detalhe ? Detalhe->Q_Titulo_Modalidade : nullptr;
    if (!m || !comum::emEdicao(m))
        return;
    TField* codigo = m->FieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"));
    bool numero = false;
    const qint64 valor = codigo->AsString().trimmed().toLongLong(&numero);
    if (codigo->IsNull() || codigo->AsString().trimmed().isEmpty() || (numero && valor == 0))
        return;
    try {
        auto q = comum::abreConsulta({QStringLiteral("SELECT /*PRG #6018 */ ID_PARAMETRO_PAGAMENTO_INSS, DESCRICAO"),
                                      QStringLiteral("  FROM KORVEL_RH.PARAMETRO_PAGAMENTO_INSS WHERE CODIGO = :codigo")},
                                     {{QStringLiteral("codigo"), numero ? Variant(valor) : Variant(codigo->AsString())}});
        if (q->IsEmpty()) {
            m->FieldByName(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS"))->Clear();
            return;
        }
        m->FieldByName(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS"))->SetValue(q->Fields(1)->Value());
        m->FieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS"))->SetAsFloat(q->Fields(0)->AsFloat());
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AdrockDBDateTimeEdit4Exit(QObject*)
{
    TQuery* m = Detalhe ? Detalhe->Q_Titulo_Modalidade : nullptr;
    if (!m || !comum::emEdicao(m))
        return;
    TField* tipo = m->FieldByName(QStringLiteral("CAMPO_LIVRE"));
    if (tipo->AsString() != QLatin1String("C") && tipo->AsString() != QLatin1String("D"))
        tipo->SetAsString(QStringLiteral("C"));
    FocaDepois(Ctl<TControl>(QStringLiteral("AdrockRadioGroup2")));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbeFilialCitiBankExit(QObject*)
{
    TQuery* m = Detalhe ? Detalhe->Q_Titulo_Modalidade : nullptr;
    if (!m || !m->Active() || m->FieldByName(QStringLiteral("CODIGO_FILIAL"))->AsString().isEmpty()) {
        lblFilialCitiBank->SetCaption(QString());
        return;
    }
    auto q = comum::abreConsulta({QStringLiteral("select /*PRG #6018 */ * from (") + SQL_FilialCitiBank + QStringLiteral(") where \"Código\" = :codigo_filial")},
                                 {{QStringLiteral("codigo_filial"), m->FieldByName(QStringLiteral("CODIGO_FILIAL"))->AsString()}});
    lblFilialCitiBank->SetCaption(q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("Filial"))->AsString());
}

void TF_Titulo_Pagar_Detalhe_Modalidade::psqFilialCitiBankClick(QObject*)
{
    dbeFilialCitiBank->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal({SQL_FilialCitiBank}, 1, false);
    if (r.IsNull())
        return;
    TQuery* m = Detalhe->Q_Titulo_Modalidade;
    if (!comum::emEdicao(m))
        m->Edit();
    m->FieldByName(QStringLiteral("CODIGO_FILIAL"))->SetAsString(r.AsString());
}

} // namespace korvel::payables
