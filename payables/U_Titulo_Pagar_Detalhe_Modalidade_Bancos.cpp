// The supplier's bank on the pages: its search and its name, the default bar-code type of the
// bank that issued a boleto, the credit sheets' bank names, the Citibank branch, the payee's person
// kind and purpose defaults, and Banrisul's clearing chamber.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::payables {

using namespace korvel::ui;

namespace {

// How a credit sheet follows its bank field.
enum class Nome { N0, N1, NC, NB, NM, NA };

struct BancoCredito {
    const char* aba;
    const char* campo;  // the field's own name, where the page carries it
    const char* botao;
    Nome regra;
    bool f3SoComBotao;
};

const BancoCredito kCredito[] = {
    {"TabBradesco", "DBEdit19", "SpeedButton2", Nome::N1, false},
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
    return invoices::detalhe::pesquisaGlobal({QStringLiteral("SELECT /*PRG #6018 */ NOME \"Nome\", CODIGO_BANCO \"Código\""),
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
        p->bancoForn->OnKeyDown = [p, sempre](QObject*, int& k, Qt::KeyboardModifiers) {
            if (k == invoices::detalhe::kF3 && (sempre || p->bancoForn->Enabled()))
                p->pesquisaBanco->Click();
        };
    }
    // The credit sheets: the page's own field where it has one, else the sheet's bank field.
    for (const BancoCredito& c : kCredito) {
        auto* campo = findChild<TDBEdit*>(nBC(c.campo));
        if (!campo)
            campo = findChild<TDBEdit*>(nBC(c.aba) + QStringLiteral("_CODIGO_BANCO_FORNECEDOR"));
        auto* botao = findChild<TSpeedButton*>(nBC(c.botao));
        if (!botao)
            botao = findChild<TSpeedButton*>(nBC(c.aba) + QStringLiteral("_PesquisaBancoFavorecido"));
        if (!campo || !botao)
            continue;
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
        campo->OnKeyDown = [botao, soComBotao](QObject*, int& k, Qt::KeyboardModifiers) {
            if (k == invoices::detalhe::kF3 && (!soComBotao || botao->Enabled()))
                botao->Click();
        };
    }
    // A payee named on these pages is a natural person until told otherwise.
    for (const char* aba : {"TabBradesco", "TabHSBC", "tabSofisa", "tabBanrisul", "tabSafra"})
        if (auto* nome = findChild<TDBEdit*>(nBC(aba) + QStringLiteral("_RAZAO_SOCIAL_FAVORECIDO")))
            nome->OnExit = [this](QObject*) {
                TQuery* m = Detalhe->Q_Titulo_Modalidade;
                if (!m->FieldByName(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"))->AsString().isEmpty() && comum::emEdicao(m))
                    m->FieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO"))->SetAsString(QStringLiteral("F"));
            };
    // HSBC pays suppliers unless told otherwise.
    if (auto* cnpj = findChild<TDBEdit*>(QStringLiteral("TabHSBC_CNPJ_CPF_FAVORECIDO")))
        cnpj->OnExit = [this](QObject*) {
            TQuery* m = Detalhe->Q_Titulo_Modalidade;
            if (m->FieldByName(QStringLiteral("FINALIDADE_DOC"))->IsNull() && comum::emEdicao(m))
                m->FieldByName(QStringLiteral("FINALIDADE_DOC"))->SetAsInteger(20);
        };

    // The Citibank branch, on the credit sheet.
    if (auto* credito = findChild<TTabSheet*>(QStringLiteral("TabCitibank_Credito"))) {
        comum::rotulo(credito, QStringLiteral("Filial"), 8, 170);
        dbeFilialCitiBank = comum::controle<TDBEdit>(credito, QStringLiteral("dbeFilialCitiBank"), 130, 170, 50, 22);
        dbeFilialCitiBank->SetDataField(QStringLiteral("CODIGO_FILIAL"));
        psqFilialCitiBank = comum::controle<TSpeedButton>(credito, QStringLiteral("psqFilialCitiBank"), 182, 170, 24, 22);
        psqFilialCitiBank->SetCaption(QStringLiteral("..."));
        psqFilialCitiBank->SetHint(QStringLiteral("Pesquisa Filial"));
        lblFilialCitiBank = comum::controle<TLabel>(credito, QStringLiteral("lblFilialCitiBank"), 212, 174, 260, 16);
        lblFilialCitiBank->SetAutoSize(false);
        dbeFilialCitiBank->OnExit = [this](QObject* s) { dbeFilialCitiBankExit(s); };
        psqFilialCitiBank->OnClick = [this](QObject* s) { psqFilialCitiBankClick(s); };
        dbeFilialCitiBank->OnKeyDown = [this](QObject*, int& k, Qt::KeyboardModifiers) {
            if (k == invoices::detalhe::kF3)
                psqFilialCitiBank->Click();
        };
    }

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
    const Variant r = invoices::detalhe::pesquisaGlobal({SQL_FilialCitiBank}, 1, false);
    if (r.IsNull())
        return;
    TQuery* m = Detalhe->Q_Titulo_Modalidade;
    if (!comum::emEdicao(m))
        m->Edit();
    m->FieldByName(QStringLiteral("CODIGO_FILIAL"))->SetAsString(r.AsString());
}

} // namespace korvel::payables
