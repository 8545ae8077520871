// The payable detail form's opening: what its show prepares, and which controls are editable for
// the record's state, the configuration, the approval state, the origin and the opener's flags.
// A later step overrides an earlier one, so the order of the steps is the order below.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "payables/nota_de_origem.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::payables {

using namespace korvel::ui;
using namespace comum;

namespace {

void liga(std::initializer_list<TControl*> controles, bool on)
{
    for (TControl* c : controles)
        c->SetEnabled(on);
}

void somenteLeitura(std::initializer_list<TCustomEdit*> edits, bool on)
{
    for (TCustomEdit* e : edits)
        e->SetReadOnly(on);
}

} // namespace

void TF_Titulo_Pagar_Detalhe::abreSatelite(TQuery* q, const Variant& chave)
{
    q->Close();
    if (TParam* p = q->Params().FindParam(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")))
        p->SetValue(chave);
    q->Open();
}

void TF_Titulo_Pagar_Detalhe::bloqueiaEmpresa()
{
    const bool replicacao = configuracaoIgual(QStringLiteral("utiliza_replicacao_dados"), 1);
    DBEdit20->SetEnabled(!replicacao);
    b_Empresa->SetEnabled(!replicacao);
    DBEdit20->SetReadOnly(replicacao);
}

void TF_Titulo_Pagar_Detalhe::FormShow(QObject* Sender)
{
    // Every data-aware control of the form shows the browse form's title row.
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* ligado = dynamic_cast<TDBControlBinding*>(w); ligado && !ligado->DataSource())
            ligado->SetDataSource(Browse->DS_TituloPagar);
    TQuery* t = Browse->Q_TituloPagar;
    const Variant chave = t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    const bool insercao = t->State() == dsInsert;
    const bool edicao = t->State() == dsEdit;
    const bool metodoC = exibeAbertura(Sender, chave);
    exibeValoresEHistorico(chave);
    const QString origemAtual = exibeEstado(chave, insercao, edicao, metodoC);
    exibeTravas(chave, origemAtual, insercao, edicao);
}

// Steps 1 to 7: pages, totals, configuration and the first field; true under the billing method C.
bool TF_Titulo_Pagar_Detalhe::exibeAbertura(QObject* Sender, const Variant& chave)
{
    TQuery* t = Browse->Q_TituloPagar;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    // 1-2. Observation page, totals, and the compensation layout of the invoice tab.
    PageControlObservacao->SetActivePage(TabSheetObservacao);
    ReabreTotal(chave);
    const bool adiantamento = Browse->Q_TituloPagar->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("A");
    p_Total->SetVisible(adiantamento);
    gbTipoBaixa->SetVisible(adiantamento);
    if (adiantamento) {
        gbNotaEntrada->SetAlign(alTop);
        gbNotaEntrada->SetHeight(132);
        gbTipoBaixa->SetAlign(alClient);
        TabSheet6->SetCaption(QStringLiteral("Compensação"));
    } else {
        gbNotaEntrada->SetAlign(alClient);
        TabSheet6->SetCaption(QStringLiteral("Nota Entrada"));
    }
    TabSheet6->AlignControls();

    // 3-4.
    aprovacao = false;
    sql_baixa = Q_Baixa->SQL().Text();
    const bool metodoC = configuracao(QStringLiteral("CALCULO_FATURAMENTO")).AsString() == QLatin1String("METODO_C");
    if (metodoC)
        Label6->SetCaption(QStringLiteral("Movimento"));

    // 5-6. First field, configuration, page.
    FirstTabField = RG_Origem->Enabled() ? static_cast<TControl*>(RG_Origem)
                    : DBEdit13->Enabled() ? static_cast<TControl*>(DBEdit13)
                    : DBEdit20->Enabled() ? static_cast<TControl*>(DBEdit20)
                                          : static_cast<TControl*>(DBEdit15);
    TF_DetailGrid2::FormShow(Sender);
    plano_contas_unificado = inteiro(configuracao(QStringLiteral("plano_contas_unificado")));
    MainTable = t;
    PageControl1->SetActivePage(TabSheet1);

    // 7.
    for (const char* n : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESCONTO", "DESCONTO_DIARIO"})
        f(n)->SetDisplayFormat(f("VALOR")->DisplayFormat());

    return metodoC;
}

// Steps 8 to 11: the currency panels, the payment history and the title's satellites.
void TF_Titulo_Pagar_Detalhe::exibeValoresEHistorico(const Variant& chave)
{
    TQuery* t = Browse->Q_TituloPagar;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    // 8-9. Payment-history summary panels and today's quotation.
    const Variant nacional = configuracao(QStringLiteral("MOEDA_NACIONAL"));
    const Variant estrangeira = configuracao(QStringLiteral("MOEDA_ESTRANGEIRA1"));
    auto config = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ MOEDA_NACIONAL, MOEDA_ESTRANGEIRA1, CONTA_MOEDA_INTERNACIONAL FROM KORVEL.CONFIG_KORVEL")});
    const Variant indice = f("CODIGO_INDICE")->Value();
    AjustaResumo();
    ExibePainelCotacao(!config->IsEmpty());
    if (!config->IsEmpty() && !indice.IsNull() && (nacional.IsNull() || indice.AsInteger() != nacional.AsInteger())) {
        QString cifra;
        RetornaCifraMoeda(indice, cifra);
        lbMoedaEstrangeira->SetCaption(cifra);
    }
    const bool cotacao = !indice.IsNull() && (nacional.IsNull() || indice.AsInteger() != nacional.AsInteger()) &&
                         (estrangeira.IsNull() || indice.AsInteger() != estrangeira.AsInteger());
    Label45->SetVisible(cotacao);
    DBTextCotacao->SetVisible(cotacao);

    // 10. Payment history.
    Q_Baixa->Close();
    Q_Baixa->SQL().SetText(sql_baixa);
    Q_Baixa->ParamByName(QStringLiteral("sequencial"))->SetValue(chave);
    Q_Baixa->ParamByName(QStringLiteral("HOJE"))->SetAsDateTime(std::floor(U_Rotinas_BD::RetornaDataServidor()));
    Q_Baixa->Open();
    b_imprimir->SetEnabled(!Q_Baixa->IsEmpty());
    // Without payments the open value is the title's updated value.
    if (Q_Baixa->IsEmpty()) {
        DBTextEmAberto->SetDataSource(Browse->DS_TituloPagar);
        DBTextEmAberto->SetDataField(QStringLiteral("VALOR_ATUALIZADO"));
    } else {
        DBTextEmAberto->SetDataSource(DS_Baixa);
        DBTextEmAberto->SetDataField(QStringLiteral("VALOR_ABERTO"));
    }

    // 11. The satellites of the title.
    Q_ConfigKorvel->Close();
    Q_ConfigKorvel->Open();
    ReabreResumo();
    Q_Cotacao->Close();
    Q_Cotacao->Open();
    lendoNaAbertura_ = true;
    try {
        for (TQuery* q : {Q_Custo_Titulo_Pagar, Q_Titulo_Modalidade, Q_HistoricoOcorrencia, Q_TituloPagarAnexos, Q_HistoricoCancelamentoPagFor})
            abreSatelite(q, chave);
    } catch (...) {
        lendoNaAbertura_ = false;
        throw;
    }
    lendoNaAbertura_ = false;
    TabSheet7->SetTabVisible(!Q_HistoricoCancelamentoPagFor->IsEmpty());
    ReabreHistoricos();
    ReabreNotasEntrada();
    ReabrePagamentos();
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(f("CODIGO_EMPRESA")->Value());
    Q_Parametros->Open();
    abreSatelite(Q_HistoricoAprovacao, chave);
    TabSheetAprovacao->SetTabVisible(Q_Parametros->Fields(0)->AsFloat() > 1);
}

// Steps 12 to 19: the origin, a cheque already asked for, a new title or one under approval, a
// due date added from an invoice, the preceding system's titles; the title's origin as it stands.
QString TF_Titulo_Pagar_Detalhe::exibeEstado(const Variant& chave, bool insercao, bool edicao, bool metodoC)
{
    TQuery* t = Browse->Q_TituloPagar;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    // 12-13.
    if ((insercao || edicao) && f("ORIGEM")->IsNull())
        f("ORIGEM")->SetAsString(QStringLiteral("M"));
    auto pedido = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ PEDIDO_CHEQUE FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                               {{QStringLiteral("CHAVE"), chave}});
    if (!pedido->IsEmpty() && inteiro(pedido->Fields(0)->Value()) == 1)
        MessageDlg(QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !"), mtInformation, {mbOK});

    const QString origemAtual = f("ORIGEM")->AsString();
    const bool abaNota = origemAtual == QLatin1String("M") || origemAtual == QLatin1String("T") || origemAtual == QLatin1String("A");
    const std::initializer_list<TControl*> documento = {DBEdit20, b_Empresa, DBEdit15, B_Especie, DBEdit1, DBDateEdit2, DBDateEdit3,
                                                         DBEdit4, b_indice, DBEdit7, DBEdit2, b_Fornecedor};
    // 14-15. New title; existing title under payment approval.
    if (insercao) {
        liga(documento, true);
        Label32->SetVisible(abaNota);
        TabSheet6->SetTabVisible(abaNota);
    } else if (configuracaoIgual(QStringLiteral("APROVACAO_PAGAMENTO"), 1)) {
        const QString situacao = f("SITUACAO_APROVACAO")->AsString();
        const bool aprovado = situacao == QLatin1String("A") || situacao == QLatin1String("V");
        if (!aprovado) {
            liga({DBEdit15, DBEdit1, DBDateEdit2, DBDateEdit3, DBEdit4, DBEdit7, DBEdit2, AdrockDBCalcEdit4, DBComboBox1, DBDateEdit4}, true);
            DBComboBox1->SetColor(clWindow());
            Label32->SetVisible(abaNota);
            TabSheet6->SetTabVisible(abaNota);
            bloqueiaEmpresa();
        } else if (origemAtual != QLatin1String("P")) {
            liga({DBEdit13, DBEdit15, DBDateEdit1, DBDateEdit2, DBDateEdit3, DBEdit4, DBEdit7, DBEdit2, AdrockDBCalcEdit4, DBComboBox1,
                  DBDateEdit4}, false);
            DBComboBox1->SetColor(clMenu());
            DBEdit1->SetEnabled(true);
            TabSheet6->SetTabVisible(true);
            somenteLeitura({edmObservacao, edmObservacaoPagEletronico}, false);
            bloqueiaEmpresa();
        } else {
            liga({DBEdit15, DBEdit1, DBDateEdit2, DBDateEdit3, DBEdit4, DBEdit7}, true);
            TabSheet6->SetTabVisible(false);
            bloqueiaEmpresa();
        }
        if (aprovado) {
            auto funcionario = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ ALTERAR_DISTRIBUICAO FROM KORVEL_RH.FUNCIONARIO WHERE USERNAME = USER")});
            if (!funcionario->IsEmpty()) {
                altera_distribuicao = inteiro(funcionario->Fields(0)->Value()) != 0;
                liga({b_adiciona, b_modifica, b_exclui}, altera_distribuicao);
            }
        }
    }

    // 16. A due date added from an invoice.
    gerou_parcela = 0;
    if (const auto origem = NotaDeOrigemAberta(); origem && origem->flag == QLatin1String("Adiciona")) {
        if (origem->dataVencimento.isEmpty()) {
            f("DATA_VENCIMENTO_ORIGINAL")->Clear();
            f("DATA_VENCIMENTO")->Clear();
        }
        DBEdit13Exit(DBEdit13);
        DBEdit20Exit(DBEdit20);
        if (DBDateEdit2->CanFocus())
            DBDateEdit2->SetFocus();
    }

    // 17.
    AtivaDesativaControle();

    // 18-19. Titles of the preceding system under the billing method C.
    if (metodoC) {
        auto antigo = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ NUMERO_RECNO_DATAFLEX, DATA_INTEGRACAO FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                                   {{QStringLiteral("CHAVE"), chave}});
        if (!antigo->IsEmpty() && !antigo->Fields(0)->AsString().isEmpty()) {
            liga({DBEdit13, B_Local, DBEdit2, b_Fornecedor}, true);
            DBEdit2->SetColor(clWindow());
        }
        if (insercao || edicao) {
            auto dias = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ TRUNC(:data_vencimento_original) - TRUNC(SYSDATE) dias, NUMERO_RECNO_DATAFLEX, SITUACAO_APROVACAO"),
                                      QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                                     {{QStringLiteral("data_vencimento_original"), f("DATA_VENCIMENTO_ORIGINAL")->Value()}, {QStringLiteral("CHAVE"), chave}});
            if (!dias->IsEmpty()) {
                if (!dias->Fields(1)->AsString().isEmpty())
                    DBEdit13->SetEnabled(true);
                else if (edicao)
                    DBEdit13->SetEnabled(dias->Fields(0)->AsFloat() > 1);
                if (edicao && (Browse->titulo != 0 || dias->Fields(2)->AsString() == QLatin1String("N")))
                    DBEdit13->SetEnabled(true);
            }
        }
    }
    return origemAtual;
}

// Steps 20 to 31: what the title's payments, origin and invoice lock, and the colours that follow.
void TF_Titulo_Pagar_Detalhe::exibeTravas(const Variant& chave, const QString& origemAtual, bool insercao, bool edicao)
{
    TQuery* t = Browse->Q_TituloPagar;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    // 20. A title with payments keeps its currency.
    if (DBEdit4->Enabled()) {
        habilitaCor(DBEdit4, Q_Baixa->IsEmpty());
        b_indice->SetEnabled(Q_Baixa->IsEmpty());
    }
    if (insercao) {
        liga({DBEdit20, b_Empresa}, true);
        DBEdit20->SetReadOnly(false);
    }
    SugereLocalCobranca();
    Panel12->SetVisible(plano_contas_unificado == 1);
    legendaTerceiraColunaCusto = plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho");
    if (DBGrid2 && DBGrid2->ColumnCount() > 2)
        DBGrid2->Columns(2)->SetTitleCaption(legendaTerceiraColunaCusto);

    // 21. Origin items.
    if (origemAtual != QLatin1String("O"))
        HabilitaItemOrigem(QStringLiteral("O"), false);
    else
        RG_Origem->SetEnabled(false);
    if (insercao || edicao)
        HabilitaItemOrigem(QStringLiteral("L"), false);

    // 22. Payroll titles are locked but for the electronic-payment remark.
    if (origemAtual == QLatin1String("L")) {
        liga({DBEdit1, DBEdit2, DBEdit13, DBEdit15, DBEdit18, DBEdit20, DBEdit4, DBEdit7, DBEdit8, dbMultaPerc, DBEdit9, dbMoraPerc, DBEdit12,
              DBEdit14, DBEdit11, DBEdit16, DBEdit10, dbEdtTaxaBoleto, dbdtDocumento, b_Empresa, B_Local, B_Especie, b_Fornecedor, B_Contrato,
              b_indice, b_Banco, b_Matricula, DBDateEdit1, DBDateEdit2, DBDateEdit3, DBDateEdit4, edmObservacao, DBComboBox1,
              AdrockDBCalcEdit4, RG_Origem},
             false);
        edmObservacaoPagEletronico->SetEnabled(true);
        edmObservacaoPagEletronico->SetReadOnly(false);
    }

    // 23-24.
    ExibeFechamentoCambio();
    HabilitaItemOrigem(QStringLiteral("A"), AdiantamentoFornecedorDetalhe);
    if (origemAtual == QLatin1String("A")) {
        liga({RG_Origem, DBEdit2, b_Fornecedor, b_parcela}, false);
        desabilita_origem_avulso();
        if (edicao && Browse->isVisible())
            liga({DBEdit20, b_Empresa, DBEdit15, B_Especie, DBEdit1, DBEdit2, b_Fornecedor, DBDateEdit2, DBDateEdit3, DBEdit4, b_indice, DBEdit7,
                  DBEdit11, AdrockDBCalcEdit4, DBDateEdit4, RG_Origem},
                 false);
    } else {
        desabilita_origem_avulso();
    }

    // 25. Titles of a closed invoice, or of an invoice's tax row, are frozen.
    if (v_nota_entrada_fechado || !f("SEQUENCIAL_TRIBUTACAO_ENTRADA")->IsNull()) {
        framework::HabilitaControles(Panel1, false);
        framework::HabilitaControles(PageControl1, false);
        liga({b_modifica, SpeedButton2}, true);
        liga({b_adiciona, b_parcela, SpeedButton3, b_exclui}, false);
        if (v_nota_entrada_fechado) {
            liga({AdrockDBCalcEdit4, DBComboBox1}, false);
        } else {
            somenteLeitura({edmObservacao, edmObservacaoPagEletronico}, false);
            liga({edmObservacao, edmObservacaoPagEletronico, SpeedButton3, TabSheet5, b_add_ocorrencia, b_del_ocorrencia}, true);
        }
    }

    // 26-27.
    habilita_origem_previsao();
    abreSatelite(Q_ConversaoDestino, chave);
    TabSheetConversao->SetTabVisible(!Q_ConversaoDestino->IsEmpty());
    abreSatelite(Q_TitulosAdiantamento, chave);
    TabSheetAdiantamento->SetTabVisible(!Q_TitulosAdiantamento->IsEmpty());

    // 28. Contract titles: no "Novo" and a compacted toolbar.
    if (origemAtual == QLatin1String("T")) {
        B_Novo->SetVisible(false);
        B_Novo->SetEnabled(false);
        B_Grava->SetLeft(0);
        B_Sair->SetLeft(76);
        ToolButton1->SetLeft(152);
        b_parcela->SetLeft(160);
        Novo1->SetVisible(false);
        Novo1->SetEnabled(false);
        Novo1->SetShortCut(TShortCut());
    }
    // 29. Invoice titles keep their company and supplier.
    if (origemAtual == QLatin1String("M"))
        liga({DBEdit20, b_Empresa, DBEdit2, b_Fornecedor}, false);

    // 30. Colours follow the state.
    for (TControl* c : {static_cast<TControl*>(DBEdit20), static_cast<TControl*>(DBEdit15), static_cast<TControl*>(DBEdit1),
                        static_cast<TControl*>(DBDateEdit1), static_cast<TControl*>(DBDateEdit2), static_cast<TControl*>(DBDateEdit3),
                        static_cast<TControl*>(DBEdit7), static_cast<TControl*>(DBEdit2), static_cast<TControl*>(DBEdit4)})
        c->SetColor(c->Enabled() ? clWindow() : clBtnFace());

    // 31.
    AtualizaDataEmissao();
    VerificaTitulosCompensados();
}

void TF_Titulo_Pagar_Detalhe::AtivaDesativaControle()
{
    if (aprovacao)
        return;
    if (AtivaOuDesativa) {
        bloqueiaEmpresa();
        for (TMenuItem* m : {Adiciona1, Modifica1, Exclui1})
            m->SetEnabled(true);
        liga({DBEdit13, B_Local, b_parcela, b_adiciona, b_modifica, b_exclui, DBEdit4, b_indice, DBEdit8,
              dbMultaPerc, DBEdit9, dbMoraPerc, DBEdit12, DBEdit10, b_Banco, DBEdit11, DBEdit14, DBEdit16, b_add_ocorrencia,
              b_del_ocorrencia, DBEdit1, b_Matricula, dbEdtTaxaBoleto, cxGridAnexos},
             true);
        somenteLeitura({edmObservacao, edmObservacaoPagEletronico}, false);
        return;
    }
    liga({DBEdit13, B_Local}, false);
    b_parcela->SetEnabled(true);
    liga({b_adiciona, b_modifica, b_exclui}, altera_distribuicao);
    for (TMenuItem* m : {Novo1, Adiciona1, Modifica1, Exclui1})
        m->SetEnabled(false);
    B_Novo->SetEnabled(false);
    liga({DBEdit4, b_indice, DBEdit8, dbMultaPerc, DBEdit9, dbMoraPerc, DBEdit12, DBEdit16, DBEdit10, b_Banco, DBEdit11, DBEdit14,
          dbEdtTaxaBoleto},
         false);
    bloqueiaEmpresa();
    liga({DBEdit15, DBEdit2, B_Especie, b_Fornecedor, DBDateEdit1, DBDateEdit2, DBDateEdit3, DBEdit7, AdrockDBCalcEdit4, DBComboBox1,
          DBDateEdit4, DBEdit1, b_Matricula},
         false);
    DBComboBox1->SetColor(clMenu());
    somenteLeitura({edmObservacao, edmObservacaoPagEletronico}, true);
}

void TF_Titulo_Pagar_Detalhe::desabilita_origem_avulso()
{
    if (!Browse || !Browse->isVisible())
        return;
    const QString origem = Browse->Q_TituloPagar->FieldByName(QStringLiteral("ORIGEM"))->AsString();
    if (origem != QLatin1String("D") && origem != QLatin1String("P"))
        return;
    for (int i : {0, 1, 2, 4, 5, 6})
        if (RG_Origem->Buttons(i))
            RG_Origem->Buttons(i)->setEnabled(false);
    if (RG_Origem->Buttons(3))
        RG_Origem->Buttons(3)->setEnabled(true);
}

void TF_Titulo_Pagar_Detalhe::ExibePainelCotacao(bool Exibe)
{
    pLegenda->SetVisible(true);
    pMoedaNacional->SetVisible(true);
    pCotacao->SetVisible(Exibe);
    pMoedaEstrangeira->SetVisible(Exibe);
    if (Exibe) {
        for (TPanel* p : {pCotacao, pMoedaEstrangeira, pMoedaNacional})
            p->raise();
        pCotacao->SetLeft(602);
        pMoedaEstrangeira->SetLeft(680);
        pMoedaNacional->SetLeft(185);
        pLegenda->SetLeft(0);
        pMoedaNacional->SetWidth(409);
    } else {
        pMoedaNacional->SetWidth(608);
    }
}

double TF_Titulo_Pagar_Detalhe::TruncaDecimais(unsigned char Casas, double Valor) { return truncaDecimal(Valor, Casas); }

void TF_Titulo_Pagar_Detalhe::AtualizaDataEmissao()
{
    const bool janela = Browse->habilitarDataEmissao(Browse->Q_TituloPagar);
    habilitaCor(DBDateEdit1, janela);
}

void TF_Titulo_Pagar_Detalhe::AtualizaDataEmissaoBloqueada() { habilitaCor(DBDateEdit1, false); }

void TF_Titulo_Pagar_Detalhe::VerificaEmpresaPermitida(const Variant& Empresa, TControl* Controle)
{
    auto q = abreConsulta({QStringLiteral("select * from TABLE(korvel.empresas_permitidas()) where codigo_empresa = :codigo_empresa")},
                          {{QStringLiteral("codigo_empresa"), Empresa}});
    if (!q->IsEmpty())
        return;
    if (Controle && Controle->CanFocus())
        Controle->SetFocus();
    throw Exception(QStringLiteral("Empresa não permitida!"));
}

void TF_Titulo_Pagar_Detalhe::DBEdit13Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (DBEdit13->Text().trimmed().isEmpty() || !emEdicao(t))
        return;
    const Variant local = t->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->Value();
    VerificaEmpresaPermitida(local, DBEdit13);
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"),
                                  nome, local);
    t->FieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL"))->SetAsString(nome.IsNull() ? QString() : nome.AsString());
}

void TF_Titulo_Pagar_Detalhe::DBEdit20Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (DBEdit20->Text().trimmed().isEmpty() || !emEdicao(t))
        return;
    const Variant empresa = t->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    VerificaEmpresaPermitida(empresa, DBEdit20);
    SugereLocalCobranca();
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"),
                                  nome, empresa);
    t->FieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA"))->SetAsString(nome.IsNull() ? QString() : nome.AsString());
}

void TF_Titulo_Pagar_Detalhe::SugereLocalCobranca()
{
    TQuery* t = Browse->Q_TituloPagar;
    if (t->FieldByName(QStringLiteral("ORIGEM"))->AsString() != QLatin1String("M"))
        return;
    auto local = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ p.codigo_empresa_local, e.razao_social"),
                               QStringLiteral("  FROM korvel_fin.parametro_local_cobranca p,"),
                               QStringLiteral("       korvel_fis.empresa e"),
                               QStringLiteral(" WHERE p.codigo_empresa_local = e.codigo_empresa"),
                               QStringLiteral("   AND p.codigo_empresa = :codigo_empresa"),
                               QStringLiteral("   AND upper(p.usuario) = upper(USER)")},
                              {{QStringLiteral("codigo_empresa"), t->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()}});
    if (local->IsEmpty()) {
        DBEdit13->SetEnabled(true);
        DBEdit13->SetColor(clWindow());
        B_Local->SetEnabled(true);
        return;
    }
    if (t->State() == dsInsert || inteiro(t->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->Value()) == 0) {
        if (!emEdicao(t))
            t->Edit();
        t->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->SetValue(local->Fields(0)->Value());
        t->FieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL"))->SetValue(local->Fields(1)->Value());
    }
    DBEdit13->SetEnabled(false);
    DBEdit13->SetColor(clMenu());
    B_Local->SetEnabled(false);
}

void TF_Titulo_Pagar_Detalhe::habilita_origem_previsao()
{
    TQuery* t = Browse->Q_TituloPagar;
    const QString situacao = t->FieldByName(QStringLiteral("SITUACAO_APROVACAO"))->AsString();
    if (t->State() != dsEdit || t->FieldByName(QStringLiteral("ORIGEM"))->AsString() != QLatin1String("P") ||
        (situacao != QLatin1String("N") && situacao != QLatin1String("V")))
        return;
    for (TControl* c : {static_cast<TControl*>(DBDateEdit2), static_cast<TControl*>(DBDateEdit3), static_cast<TControl*>(DBEdit7),
                        static_cast<TControl*>(DBEdit1), static_cast<TControl*>(DBEdit15)})
        habilitaCor(c, true);
    liga({B_Especie, edmObservacao, edmObservacaoPagEletronico, b_adiciona, b_modifica, b_exclui}, true);
    RG_Origem->SetEnabled(true);
    for (int i : {0, 1, 2, 4, 5, 6})
        if (RG_Origem->Buttons(i))
            RG_Origem->Buttons(i)->setEnabled(false);
    if (RG_Origem->Buttons(3))
        RG_Origem->Buttons(3)->setEnabled(true);
}

} // namespace korvel::payables
