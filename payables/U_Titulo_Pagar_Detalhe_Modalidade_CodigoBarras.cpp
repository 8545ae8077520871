// The boleto sheet of every bank page: the serial reader and where its readings go, the entry
// check of a bar code or typed line, its pieces cut into the modality by the bar-code type's field
// map, the list of those fields written back into the row, and the type of the boleto's bank.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/core/U_Rotinas_Estacao.h"
#include "framework/text/U_Digitos_Verificadores.h"
#include "framework/bases/consultas_formulario.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/campos_codigo_barras.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/serial/comport.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace korvel::payables {

using namespace korvel::ui;

namespace {

const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");
const QString kInformeBanco = QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!");
constexpr int kMaximoEntrada = 47;

// How a page tells which payment forms have their entry validated.
enum class Regra { Lista, ContidoEm };

struct DefinicaoPagina {
    int banco;
    int leiaute; // 0 any, 1 a layout other than CNAB 240, 2 CNAB 240
    const char* aba;
    const char* folha;
    const char* entrada;
    const char* escolha;
    const char* bancoForn;
    const char* campoGrade;
    const char* tipo;
    const char* pesquisaTipo;
    const char* rotuloTipo;
    const char* led;
    const char* rotuloLeitor;
    const char* limpa;
    const char* pesquisaBanco;
    const char* nomeBanco;
    const char* cadastraBanco;
    const char* rotuloCodigo; // the entry's caption, which follows the layout chosen
    Regra regra;
    QStringList validadas;
    bool novosBancos; // supplier bank first, the type label's failure reported, F3 while visible
};

const std::vector<DefinicaoPagina>& definicoesCodBar()
{
    static const std::vector<DefinicaoPagina> d = {
        {1, 0, "TabBrasil", "TabDupBancariaBB", "edtCodBarBB", "rgTipoLayoutBB", "dbtCodBancoFornBB", "dbeCampoBoletoBB", "dbtTipoCodBarBB",
         "psqTipoCodBarBB", "lblTipoCodBarBB", "ComLed3", "lblCodBarBrasil", "btnApagaCodBarBB", "psqBancoBB", "lblBancoForn", "cadBanco", "lblCodBarBB",
         Regra::Lista, {"30", "31"}, false},
        {33, 0, "TabSantander", "TabDupBancariaSantander", "edtCodBarSantander", "rgTipoLayoutSantander", "dbtCodBancoFornSantander",
         "dbeCampoBoletoSantander", "dbtTipoCodBarSantander", "psqTipoCodBarSantander", "lblTipoCodBarSantander", "ComLed8", "lblCodBarraSantander",
         "SpeedButton23", "psqBancoSantander", "lblBancoFornSantander", "SpeedButton14", "lblCodBarSantander", Regra::Lista, {"11", "30", "31"}, false},
        {41, 0, "tabBanrisul", "tabBanrisulTT", "edtBanrisulCodBarraTT", "rgpBanrisulTipoLayout", "edtBanrisulBancoFornecedorTT",
         "edtBanrisulCampoCodBarraTT", "edtBanrisulTipoCodBarraTT", "btnBanrisulTipoCodigoBarra", "LblTipoCodigoBarraBanrisul", "ComLed13",
         "lblBanrisulLeitorCodBarraDesativado", "btnBanrisulCodBarraLimpa", "btnBanrisulBancoTT", "LblBancoFornBanrisul", "SpeedButton35", "lblBanrisulCodBarras",
         Regra::ContidoEm, {"30, 31"}, true},
        {237, 1, "TabBradesco", "TabSheet_terceiro", "ed_Codigo_Barra", "rg_Linha_Barra", "edBanco", "dbeCampoBoletoBrd", "dbtTipoCodBar",
         "psqTipoCodBar", "lblTipoCodBar", "ComLed1", "lblCodBarBrd", "SpeedButton1", "B_Banco_Pagfor", "lbbanco", "SpeedButton5", "lb_Linha_Barra",
         Regra::Lista, {"31"}, false},
        {237, 2, "TabBradescoCNAB240", "TabDupBancariaBradesco", "edtCodBarBradesco", "rgTipoLayoutBradesco", "dbtCodBancoFornBradesco", "DBEdit157",
         "dbtTipoCodBarBradesco", "psqTipoCodBarbradesco", "lblTipoCodBarBradesco", "ComLed9", "Label235", "SpeedButton26", "psqBancoBradesco1",
         "lblBancoFornBradesco", "SpeedButton25", "Label230", Regra::Lista, {"19", "30", "31"}, false},
        {341, 0, "TabItau", "TabDupBancariaItau", "edtCodBarItau", "rgTipoLayoutItau", "dbtCodBancoFornItau", "dbeCampoBoletoItau", "dbtTipoCodBarItau",
         "psqTipoCodBarItau", "lblTipoCodBarItau", "ComLed7", "lblCodBarraItau", "SpeedButton22", "psqBancoItau", "lblBancoFornItau", "SpeedButton21",
         "lblCodBarItau", Regra::Lista, {"13", "19", "28", "30", "31"}, false},
        {356, 0, "TabReal", "TabDupBancariaReal", "edtCodBarReal", "rgTipoLayoutReal", "dbtCodBancoFornReal", "dbeCampoBoletoReal", "dbtTipoCodBarReal",
         "psqTipoCodBarReal", "lblTipoCodBarReal", "ComLed4", "lblCodBarraReal", "SpeedButton16", "psqBancoReal", "lblBancoFornReal", "SpeedButton15",
         "lblCodBarReal", Regra::Lista, {"30", "31"}, false},
        {399, 0, "TabHSBC", "TabSheet2", "edtCodBarHSBC", "rgTipoLayoutHSBC", "DBEdit13", "dbeCampoBoletoHSBC", "dbtTipoCodBarHSBC", "psqTipoCodBarHSBC",
         "lblTipoCodBarHSBC", "ComLed2", "lblCodBarHSBC", "SpeedButton12", "SpeedButton10", "Label21", "SpeedButton11",
         "Label20", Regra::Lista, {"31"}, false},
        {409, 0, "TabUnibanco", "TabDupBancariaUnb", "edtCodBarUnb", "rgTipoLayoutUnb", "dbtCodBancoFornUnb", "dbeCampoBoletoUnb", "dbtTipoCodBarUnb",
         "psqTipoCodBarUnb", "lblTipoCodBarUnb", "ComLed5", "lblCodBarraUnb", "SpeedButton18", "psqBancoUnb", "lblBancoFornUnb", "SpeedButton17",
         "lblCodBarUnb", Regra::Lista, {"30", "31"}, false},
        {422, 0, "tabSafra", "tabSafraTitulo", "edtSafraCodBarraTT", "rgpSafraTipoLayout", "edtSafraBancoFornecedorTT", "edtSafraCampoCodBarraTT",
         "edtSafraTipoCodBarraTT", "btnSafraTipoCodigoBarra", "LblTipoCodigoBarraSafra", "ComLed14", "lblSafraLeitorCodBarraDesativado",
         "btnSafraCodBarraLimpa", "btnSafraBancoTT", "LblBancoFornSafra", "btnCadastraBancoSafra", "lblSafraCodBarras", Regra::ContidoEm, {"CAB, COB"}, true},
        {637, 0, "tabSofisa", "tabSofisaTT", "edtSofisaCodBarraTT", "rgpSofisaTipoLayout", "edtSofisaBancoFornecedorTT", "edtSofisaCampoCodBarraTT",
         "edtSofisaTipoCodBarraTT", "btnSofisaTipoCodigoBarra", "LblTipoCodigoBarraSofisa", "ComLed12", "lblSofisaLeitorCodBarraDesativado",
         "btnSofisaCodBarraLimpa", "btnSofisaBancoTT", "LblBancoFornSofisa", "SpeedButton36", "lblSofisaCodBarras", Regra::ContidoEm, {"30, 31"}, true},
        {745, 0, "TabCitibank", "TabDupBancariaCtb", "edtCodBarCtb", "rgTipoLayoutCtb", "dbtCodBancoFornCtb", "dbeCampoBoletouCtb", "dbtTipoCodBarCtb",
         "psqTipoCodBarCtb", "lblTipoCodBarCtb", "ComLed6", "lblCodBarraCtb", "SpeedButton20", "psqBancoCtb", "lblBancoFornCtb", "SpeedButton19",
         "lblCodBarCtb", Regra::Lista, {"081"}, false},
        {756, 0, "TbSSicoob", "TbSDupBancariaSicoob", "EdtCodBarraSicoob", "RdGTipoLayoutSicoob", "DBEdtCodBancoFornSicoob", "DBEdit184",
         "DBEdTipoCodBarSicoob", "SpBTipoCodigoBarraSicoob", "LblTipoCodigoBarraSicoob", "ComLedSicoob", "LblCodBarSicoob", "SpBCodigoBarraSicoob",
         "SpBBancoFornSicoob", "LblBancoFornSicoob", "SpeedButton31", "Label296", Regra::ContidoEm, {"30, 31"}, true},
    };
    return d;
}

QString nCB(const char* s) { return QString::fromLatin1(s); }

} // namespace

// Moves the focus once the running exit handler has ended, without running any exit on the way.
// A radio group takes it on its chosen item (its first when none is chosen).
void FocaDepois(TControl* c)
{
    QPointer<QWidget> w = c->Widget();
    QTimer::singleShot(0, w, [c, w] {
        if (!w)
            return;
        QWidget* alvo = w;
        if (auto* grupo = dynamic_cast<TCustomRadioGroup*>(c)) {
            alvo = grupo->Buttons(std::max(grupo->ItemIndex(), 0));
            if (!alvo || !alvo->isVisible() || !alvo->isEnabled())
                return;
        } else if (!c->CanFocus()) {
            return;
        }
        if (TForm* f = c->Form())
            f->NoteFocus(c);
        alvo->setFocus(Qt::OtherFocusReason);
    });
}

bool PaginaValida(const TF_Titulo_Pagar_Detalhe_Modalidade::PaginaCodBar& p, const QString& forma)
{
    if (p.regraContida)
        return !forma.isEmpty() && p.validadas.first().contains(forma);
    return p.validadas.contains(forma);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::criaLeitor()
{
    ComPortLeitor = new TComPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    ComPortLeitor->SetPort(QStringLiteral("COM2"));
    ComPortLeitor->SetBaudRate(9600);
    ComPortLeitor->SetDataBits(8);
    ComPortLeitor->SetStopBits(sbOneStopBit);
    ComPortLeitor->SetParity(prNone);
    ComPortLeitor->SetFlowControl(fcHardware);
    ComDataPacketLeitor = new TComDataPacket(this);
    ComDataPacketLeitor->setObjectName(QStringLiteral("ComDataPacketLeitor"));
    ComDataPacketLeitor->SetComPort(ComPortLeitor);
    ComDataPacketLeitor->SetStopString(QStringLiteral("\r\n"));
    ComDataPacketLeitor->OnPacket = [this](QObject* s, const QString& t) { ComDataPacketLeitorPacket(s, t); };
    B_Leitor->SetHint(QStringLiteral("Possibilita configurar o Dispositivo Óptico (Leitor CodBar)"));
    B_Leitor->OnClick = [this](QObject* s) { B_LeitorClick(s); };

    DS_Grid = new TDataSource(this);
    DS_Grid->setObjectName(QStringLiteral("DS_Grid"));
    DS_Grid->SetDataSet(Q_Grid);
}

// The capture heads its boleto sheet: the boleto's bank and bar-code type, the layout chosen and
// the reader, the entry, and the field list the map fills; the page's own fields follow below.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaCapturaBoleto(TTabSheet* Folha)
{
    const auto& defs = definicoesCodBar();
    const auto it = std::find_if(defs.begin(), defs.end(), [&](const DefinicaoPagina& d) { return Folha->objectName() == nCB(d.folha); });
    if (it == defs.end())
        throw std::logic_error("folha de boleto sem captura: " + Folha->objectName().toStdString());
    const DefinicaoPagina& d = *it;
    auto p = std::make_shared<PaginaCodBar>();
    p->banco = d.banco;
    p->leiaute = d.leiaute;
    p->regraContida = d.regra == Regra::ContidoEm;
    p->validadas = d.validadas;
    p->novosBancos = d.novosBancos;
    p->aba = findChild<TTabSheet*>(nCB(d.aba));
    p->folha = Folha;
    auto* f = comum::controle<TPanel>(Folha, QString(), 0, 0, 900, 168);
    f->SetAlign(alTop);
    f->SetBevelOuter(bvNone);
    comum::rotulo(f, QStringLiteral("Banco"), 8, 6, 90);
    p->bancoForn = comum::controle<TDBEdit>(f, nCB(d.bancoForn), 100, 4, 60, 22);
    p->bancoForn->SetDataField(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    p->pesquisaBanco = comum::controle<TSpeedButton>(f, nCB(d.pesquisaBanco), 162, 4, 24, 22);
    p->pesquisaBanco->SetCaption(QStringLiteral("..."));
    p->pesquisaBanco->SetHint(QStringLiteral("Pesquisa Banco"));
    p->nomeBanco = comum::controle<TLabel>(f, nCB(d.nomeBanco), 192, 8, 250, 16);
    p->nomeBanco->SetAutoSize(false);
    comum::rotulo(f, QStringLiteral("Tipo CodBar"), 8, 32, 90);
    p->tipo = comum::controle<TDBEdit>(f, nCB(d.tipo), 100, 30, 60, 22);
    p->tipo->SetDataField(QStringLiteral("ID_TIPO_CODBAR"));
    p->pesquisaTipo = comum::controle<TSpeedButton>(f, nCB(d.pesquisaTipo), 162, 30, 24, 22);
    p->pesquisaTipo->SetCaption(QStringLiteral("..."));
    p->pesquisaTipo->SetHint(QStringLiteral("Pesquisa Tipo de Código de Barras"));
    p->rotuloTipo = comum::controle<TLabel>(f, nCB(d.rotuloTipo), 192, 34, 250, 16);
    p->rotuloTipo->SetAutoSize(false);
    p->cadastraBanco = comum::controle<TSpeedButton>(f, nCB(d.cadastraBanco), 448, 4, 104, 22);
    p->cadastraBanco->SetCaption(QStringLiteral("Cadastrar Bancos"));
    p->escolha = comum::controle<TRadioGroup>(f, nCB(d.escolha), 8, 56, 300, 44);
    p->escolha->SetCaption(QStringLiteral(" Tipo Lay-Out "));
    p->escolha->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    p->escolha->SetColumns(2);
    p->escolha->SetItemIndex(0);
    p->led = comum::controle<TComLed>(f, nCB(d.led), 320, 76, 16, 16);
    p->led->SetComPort(ComPortLeitor);
    p->rotuloLeitor = comum::controle<TLabel>(f, nCB(d.rotuloLeitor), 342, 76, 200, 16);
    p->rotuloLeitor->SetCaption(QStringLiteral("Leitor CodBar desativado"));
    p->rotuloCodigo = comum::controle<TLabel>(f, nCB(d.rotuloCodigo), 8, 110, 90, 16);
    p->rotuloCodigo->SetCaption(p->escolha->Items().at(0));
    p->entrada = comum::controle<TEdit>(f, nCB(d.entrada), 100, 106, 424, 22);
    p->limpa = comum::controle<TSpeedButton>(f, nCB(d.limpa), 528, 106, 24, 22);
    p->limpa->SetCaption(QStringLiteral("X"));
    p->limpa->SetHint(QStringLiteral("Limpa o código"));
    p->grade = comum::controle<TDBGrid>(f, QString(), 566, 4, 384, 130);
    p->grade->SetReadOnly(true);
    p->grade->AddColumn(QStringLiteral("DESCRICAO_CAMPO"), QStringLiteral("Campo"), 160);
    p->grade->AddColumn(QStringLiteral("VALOR_CAMPO"), QStringLiteral("Valor"), 180);
    p->grade->SetDataSource(DS_Grid);
    comum::rotulo(f, QStringLiteral("Valor do campo"), 566, 142, 96);
    p->campoGrade = comum::controle<TDBEdit>(f, nCB(d.campoGrade), 664, 140, 286, 22);
    p->campoGrade->SetDataField(QStringLiteral("VALOR_CAMPO"));
    p->campoGrade->SetDataSource(DS_Grid);

    PaginaCodBar* pg = p.get();
    p->led->OnChange = [pg](QObject*) {
        pg->rotuloLeitor->SetCaption(pg->led->Lit() ? QStringLiteral("Leitor CodBar ativado") : QStringLiteral("Leitor CodBar desativado"));
    };
    p->entrada->OnExit = [this, pg](QObject*) { saiEntradaCodBar(*pg); };
    // Typing stops at 47 characters; a reading may be longer, and the check says so.
    p->entrada->OnKeyPress = [pg](QObject*, QChar& k) {
        if (k.unicode() >= 32 && pg->entrada->Text().size() - pg->entrada->selectedText().size() >= kMaximoEntrada)
            k = QChar();
    };
    p->entrada->OnKeyDown = [this, pg](QObject*, TKey& k, Qt::KeyboardModifiers) { teclaEntradaCodBar(*pg, k); };
    p->tipo->OnExit = [this, pg](QObject*) { saiTipoCodBar(*pg); };
    p->pesquisaTipo->OnClick = [this, pg](QObject*) { pesquisaTipoCodBar(*pg); };
    if (pg->banco != 756) {
        p->tipo->OnKeyDown = [pg](QObject*, TKey& k, Qt::KeyboardModifiers) {
            if (k != ui::VK_F3)
                return;
            const bool pode = pg->novosBancos ? pg->pesquisaTipo->Visible() : (pg->tipo->Enabled() || pg->pesquisaTipo->Enabled());
            if (pode)
                pg->pesquisaTipo->Click();
        };
    }
    p->campoGrade->OnExit = [this](QObject*) { SetaValorCampoBoleto(false); };
    p->limpa->OnClick = [pg](QObject*) {
        pg->entrada->SetText(QString());
        pg->entrada->SetFocus();
    };
    p->cadastraBanco->OnClick = [this](QObject* s) { SpeedButton7Click(s); };
    paginasCodBar_.push_back(std::move(p));
}

TF_Titulo_Pagar_Detalhe_Modalidade::PaginaCodBar* TF_Titulo_Pagar_Detalhe_Modalidade::PaginaCodBarAtual() const
{
    TQuery* m = Detalhe ? Detalhe->Q_Titulo_Modalidade : nullptr;
    if (!m || !m->Active())
        return nullptr;
    const int banco = comum::inteiro(m->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->Value());
    const bool cnab240 = leiaute_pagfor == QLatin1String("CNAB 240");
    for (const auto& p : paginasCodBar_)
        if (p->banco == banco && (p->leiaute == 0 || (p->leiaute == 2) == cnab240))
            return p.get();
    return nullptr;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaEntradasCodBar()
{
    for (const auto& p : paginasCodBar_) {
        p->entrada->SetText(QString());
        p->escolha->SetItemIndex(0);
        p->rotuloCodigo->SetCaption(p->escolha->Items().at(0));
        p->rotuloTipo->SetCaption(QString());
    }
}

// --- the reader ---------------------------------------------------------------------------------

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraLeitorCodBar()
{
    try {
        if (ComPortLeitor->Connected())
            ComPortLeitor->Close();
        Variant empresa;
        U_Rotinas_BD::RetornaEmpresaAtual(empresa);
        auto q = comum::abreConsulta(
            {QStringLiteral("SELECT /*PRG #6018 */ porta_leitor, bits_segundos_leitor, bits_dados_leitor, Bits_Parada_leitor, Paridade_leitor, Controle_Fluxo_leitor"),
             QStringLiteral("  FROM KORVEL_PCP.parametro_balanca"),
             QStringLiteral(" WHERE codigo_empresa = :codigo_empresa"),
             QStringLiteral("   AND estacao = :estacao")},
            {{QStringLiteral("codigo_empresa"), empresa}, {QStringLiteral("estacao"), U_Rotinas_BD::RetornaNomeEstacao().toUpper()}});
        if (q->IsEmpty())
            return;
        auto campo = [&](const char* c) { return q->FieldByName(QString::fromLatin1(c)); };
        ComPortLeitor->SetPort(campo("porta_leitor")->AsString().trimmed());
        const int taxa = comum::inteiro(campo("bits_segundos_leitor")->Value());
        if (QList<int>{2400, 4800, 9600, 14400, 19200, 38400}.contains(taxa))
            ComPortLeitor->SetBaudRate(taxa);
        const int dados = comum::inteiro(campo("bits_dados_leitor")->Value());
        if (dados >= 5 && dados <= 8)
            ComPortLeitor->SetDataBits(dados);
        const double parada = campo("Bits_Parada_leitor")->IsNull() ? 0 : campo("Bits_Parada_leitor")->AsFloat();
        ComPortLeitor->SetStopBits(parada == 1 ? sbOneStopBit : parada == 1.5 ? sbOne5StopBits : sbTwoStopBits);
        const QString paridade = campo("Paridade_leitor")->AsString();
        ComPortLeitor->SetParity(paridade == QLatin1String("Nenhum")            ? prNone
                                 : paridade == QLatin1String("Par")             ? prEven
                                 : paridade == QStringLiteral("Ímpar")          ? prOdd
                                 : paridade == QLatin1String("Marca")           ? prMark
                                                                                : prSpace);
        const QString fluxo = campo("Controle_Fluxo_leitor")->AsString();
        if (fluxo == QLatin1String("Nenhum"))
            ComPortLeitor->SetFlowControl(fcNone);
        else if (fluxo == QLatin1String("Hardware"))
            ComPortLeitor->SetFlowControl(fcHardware);
        else if (fluxo == QLatin1String("Software"))
            ComPortLeitor->SetFlowControl(fcSoftware);
        ComDataPacketLeitor->SetStartString(QString());
        ComDataPacketLeitor->SetStopString(QStringLiteral("\r\n"));
        ComPortLeitor->Open();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        MessageDlg(QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no cadastro de parâmetros "
                                  "ou no botão \"Leitor\" desta Tela!"),
                   mtError, {mbOK});
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_LeitorClick(QObject*)
{
    // The reader is an aid: a port that will not open leaves the clerk typing, without a word.
    try {
        if (ComPortLeitor->Connected())
            ComPortLeitor->Close();
        ComPortLeitor->ShowSetupDialog();
        if (!ComPortLeitor->Connected())
            ComPortLeitor->Open();
    } catch (const std::exception&) {
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ComDataPacketLeitorPacket(QObject*, const QString& Str)
{
    TQuery* m = Detalhe->Q_Titulo_Modalidade;
    const QString lido = Str.trimmed();
    const int banco = m->Active() ? comum::inteiro(m->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->Value()) : 0;
    const bool contas = m->Active() && m->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->AsString() == QLatin1String("11");
    // Bills and taxes have a sheet of their own on these banks.
    if (contas && (banco == 33 || banco == 41 || banco == 637 || banco == 756 || (banco == 237 && leiaute_pagfor == QLatin1String("CNAB 240")))) {
        if (PaginaContas* c = PaginaContasAtual()) {
            EscreveContasCodBar(*c, lido);
            return;
        }
    }
    if (PaginaCodBar* p = PaginaCodBarAtual()) {
        p->entrada->SetText(lido);
        return;
    }
    MessageDlg(QStringLiteral("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!"), mtError, {mbOK});
}

// --- entry check and extraction -----------------------------------------------------------------

void TF_Titulo_Pagar_Detalhe_Modalidade::saiEntradaCodBar(PaginaCodBar& p)
{
    TQuery* m = Detalhe->Q_Titulo_Modalidade;
    const QString texto = p.entrada->Text();
    if (p.novosBancos && p.bancoForn->Text().trimmed().isEmpty() && !texto.trimmed().isEmpty()) {
        MessageBox(kInformeBanco, kAdvertencia, MB_OK | MB_ICONWARNING);
        FocaDepois(p.bancoForn);
        Abort();
    }
    const bool linha = p.escolha->ItemIndex() == 1;
    const QString forma = m->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->AsString();
    if (PaginaValida(p, forma) && !texto.isEmpty()) {
        const QString falha = ConfereCodBar(texto, linha);
        if (!falha.isEmpty()) {
            MessageDlg(falha, mtError, {mbOK});
            Abort();
        }
        if (p.banco == 33 && comum::emEdicao(m)) {
            QString codigo = texto;
            if (linha)
                ConverteLinhaDigitavelCodBarra(texto, codigo);
            m->FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO"))->SetAsString(codigo);
        }
    }
    if (linha) {
        TKey enter = VK_RETURN;
        teclaEntradaCodBar(p, enter);
    }
}

QString ConfereCodBar(const QString& texto, bool linha)
{
    // A code the reader or the clerk got wrong, a stray letter included, is one the check refuses;
    // the check-digit routines read digits only.
    const auto soDigitos = [&] {
        for (const QChar c : texto)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return true;
    };
    if (linha) {
        if (texto.size() > 47)
            return QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!");
        if (texto.size() < 32 || !soDigitos() || !U_Digitos_Verificadores::ValidaLinhaDigitavel(texto))
            return QStringLiteral("Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!");
        return QString();
    }
    if (texto.size() > 44)
        return QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
    if (texto.size() < 5 || !soDigitos() || !U_Digitos_Verificadores::ValidaDVCodigoBarras(texto))
        return QStringLiteral("Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não confere!");
    return QString();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::teclaEntradaCodBar(PaginaCodBar& p, TKey& key)
{
    if (key != VK_RETURN)
        return;
    const QString texto = p.banco == 745 ? p.entrada->Text().trimmed() : p.entrada->Text();
    if (!texto.isEmpty() && texto != QLatin1String("!"))
        SetarCodBarraBoleto();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SetarCodBarraBoleto()
{
    PaginaCodBar* p = PaginaCodBarAtual();
    if (!p)
        return;
    const QString entrada = p->entrada->Text();
    if (entrada.isEmpty() || entrada == QLatin1String("!"))
        return;
    TQuery* m = Detalhe->Q_Titulo_Modalidade;
    struct Monta {
        TF_Titulo_Pagar_Detalhe_Modalidade* f;
        ~Monta() { f->MontaGradeCamposBoleto(); }
    } monta{this};
    auto mapa = comum::abreConsulta(
        {QStringLiteral("SELECT /*PRG #6018 */ V.ORDEM, V.NOME_CAMPO, V.POSICAO, V.TAMANHO,"),
         QStringLiteral("       (SELECT MAX(V2.POSICAO + V2.TAMANHO - 1) FROM KORVEL_FIN.V_CONFIG_BOLETO V2"),
         QStringLiteral("         WHERE V2.ID_TIPO_CODBAR = V.ID_TIPO_CODBAR AND V2.TIPO = V.TIPO) ULTIMA_POSICAO"),
         QStringLiteral("  FROM KORVEL_FIN.V_CONFIG_BOLETO V"),
         QStringLiteral(" WHERE V.ID_TIPO_CODBAR = :id_tipo_codbar"),
         QStringLiteral("   AND V.TIPO = :tipo"),
         QStringLiteral(" ORDER BY V.ORDEM")},
        {{QStringLiteral("id_tipo_codbar"), m->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value()},
         {QStringLiteral("tipo"), qint64(p->escolha->ItemIndex() < 0 ? 0 : p->escolha->ItemIndex())}});
    if (mapa->IsEmpty())
        return;
    const int ultima = comum::inteiro(mapa->FieldByName(QStringLiteral("ULTIMA_POSICAO"))->Value());
    if (entrada.size() < ultima) {
        MessageDlg(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização desse banco!\r"
                                  "Existem campos parametrizados que vão até a posição %1 e o código de barras informado possui apenas %2 posições.")
                       .arg(ultima)
                       .arg(entrada.size()),
                   mtError, {mbOK});
        Abort();
    }
    // A map reaches only the boleto's own columns, whatever its rows say.
    for (mapa->First(); !mapa->Eof(); mapa->Next()) {
        const QString nome = mapa->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString();
        if (!CampoCodBarPermitido(nome)) {
            MessageDlg(QStringLiteral("Nome de Campo Inválido!\rO tipo de código de barras leva o campo \"%1\", que o código de barras não pode preencher.")
                           .arg(nome),
                       mtError, {mbOK});
            Abort();
        }
    }
    if (!comum::emEdicao(m))
        m->Edit();
    for (mapa->First(); !mapa->Eof(); mapa->Next())
        m->FieldByName(mapa->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString())->Clear();
    for (mapa->First(); !mapa->Eof(); mapa->Next()) {
        TField* f = m->FieldByName(mapa->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString());
        const QString pedaco = entrada.mid(comum::inteiro(mapa->FieldByName(QStringLiteral("POSICAO"))->Value()) - 1,
                                           comum::inteiro(mapa->FieldByName(QStringLiteral("TAMANHO"))->Value()));
        if (f->IsNull()) {
            if (f->FieldName().compare(QLatin1String("VALOR_DOCUMENTO"), Qt::CaseInsensitive) == 0)
                f->SetAsFloat(double(NumeroDoPedaco(pedaco)) / 100.0);
            else
                f->SetAsString(pedaco);
        } else if (CampoDecimal(f)) {
            f->SetAsString(FormatFloat(QStringLiteral("0.##"), f->AsFloat()) + pedaco);
        } else {
            f->SetAsString(f->AsString() + pedaco);
        }
    }
}

qint64 NumeroDoPedaco(const QString& pedaco)
{
    bool ok = false;
    const qint64 v = pedaco.toLongLong(&ok);
    if (!ok || pedaco.front().isSpace() || pedaco.back().isSpace())
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(pedaco));
    return v;
}

bool CampoDecimal(const TField* f)
{
    const TFieldType t = f->DataType();
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::MontaGradeCamposBoleto()
{
    PaginaCodBar* p = PaginaCodBarAtual();
    TQuery* m = Detalhe ? Detalhe->Q_Titulo_Modalidade : nullptr;
    if (!p || !m || m->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->IsNull())
        return;
    auto pares = comum::abreConsulta({QStringLiteral("SELECT /*PRG #6018 */ DISTINCT DESCRICAO, NOME_CAMPO"),
                                      QStringLiteral("  FROM KORVEL_FIN.V_CONFIG_BOLETO"),
                                      QStringLiteral(" WHERE NVL(ID_TIPO_CODBAR, 0) = :id_tipo_codbar"),
                                      QStringLiteral("   AND TIPO = :tipo")},
                                     {{QStringLiteral("id_tipo_codbar"), m->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value()},
                                      {QStringLiteral("tipo"), qint64(p->escolha->ItemIndex() < 0 ? 0 : p->escolha->ItemIndex())}});
    Q_Grid->Close();
    QStringList linhas;
    comum::Valores valores;
    for (pares->First(); !pares->Eof(); pares->Next()) {
        const QString nome = pares->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString();
        // A column the map may not fill is not offered for editing either.
        if (!CampoCodBarPermitido(nome))
            continue;
        TField* f = m->FieldByName(nome);
        QString valor;
        if (CampoDecimal(f))
            valor = FormatFloat(QStringLiteral("0.##"), f->IsNull() ? 0.0 : f->AsFloat());
        else
            valor = f->AsString().isEmpty() ? QStringLiteral(" ") : f->AsString();
        const QString i = QString::number(linhas.size());
        QString linha = SQL_Boleto;
        linha.replace(QStringLiteral("'/*DESCRICAO_CAMPO*/'"), QStringLiteral(":DESCRICAO_CAMPO") + i)
            .replace(QStringLiteral("'/*VALOR_CAMPO*/'"), QStringLiteral(":VALOR_CAMPO") + i)
            .replace(QStringLiteral("'/*NOME_CAMPO*/'"), QStringLiteral(":NOME_CAMPO") + i);
        if (!linhas.isEmpty())
            linha.replace(QStringLiteral("/*PRG #6018 */ "), QString());
        linhas << linha;
        valores.push_back({QStringLiteral("DESCRICAO_CAMPO") + i, pares->FieldByName(QStringLiteral("DESCRICAO"))->AsString()});
        valores.push_back({QStringLiteral("VALOR_CAMPO") + i, valor});
        valores.push_back({QStringLiteral("NOME_CAMPO") + i, nome});
    }
    if (linhas.isEmpty())
        return;
    Q_Grid->SQL().Clear();
    Q_Grid->SQL().Add(linhas.join(QStringLiteral(" UNION ALL ")));
    for (const auto& [nome, valor] : valores)
        Q_Grid->ParamByName(nome)->SetValue(valor);
    Q_Grid->Open();
}

// --- bar-code type of a page ----------------------------------------------------------------------

void TF_Titulo_Pagar_Detalhe_Modalidade::saiTipoCodBar(PaginaCodBar& p)
{
    TQuery* m = Detalhe->Q_Titulo_Modalidade;
    const Variant banco = m->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))->Value();
    if (banco.IsNull() || banco.AsString().isEmpty()) {
        MessageBox(kInformeBanco, kAdvertencia, MB_OK | MB_ICONWARNING);
        FocaDepois(p.bancoForn);
        Abort();
    }
    auto descricao = [&] {
        auto q = comum::abreConsulta({QStringLiteral("SELECT /*PRG #6018 */ DESCRICAO FROM Korvel_Fin.Tipo_CodBar"),
                                      QStringLiteral(" WHERE Id_Tipo_CodBar = :id_tipo_codbar AND Codigo_Banco = :codigo_banco")},
                                     {{QStringLiteral("id_tipo_codbar"), m->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value()},
                                      {QStringLiteral("codigo_banco"), banco}});
        p.rotuloTipo->SetCaption(q->IsEmpty() ? QString() : q->Fields(0)->AsString());
    };
    if (p.novosBancos) {
        descricao();
    } else {
        try {
            descricao();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            p.rotuloTipo->SetCaption(QString());
        }
    }
    MontaGradeCamposBoleto();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaTipoCodBar(PaginaCodBar& p)
{
    TQuery* m = Detalhe->Q_Titulo_Modalidade;
    p.tipo->SetFocus();
    const Variant banco = m->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))->Value();
    if (p.banco == 1 && (banco.IsNull() || banco.AsString().isEmpty())) {
        p.bancoForn->SetFocus();
        return;
    }
    const Variant r = framework::consultas::pesquisaGlobal({QStringLiteral("SELECT /*PRG #6018 */ descricao \"Descrição\", id_tipo_codbar \"Código\""),
                                                         QStringLiteral("  FROM Korvel_Fin.tipo_codbar"),
                                                         QStringLiteral(" WHERE Codigo_Banco = :codigo_banco"),
                                                         QStringLiteral("   AND descricao like :wordsearch")},
                                                        2, true, {{QStringLiteral("codigo_banco"), banco}});
    if (r.IsNull())
        return;
    if (!comum::emEdicao(m))
        m->Edit();
    m->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->SetValue(r);
    saiTipoCodBar(p);
}

double TF_Titulo_Pagar_Detalhe_Modalidade::RetornaTipoCodBarPadrao(double CodigoBanco)
{
    auto q = comum::abreConsulta({QStringLiteral("SELECT /*PRG #6018 */ ID_TIPO_CODBAR FROM KORVEL_FIN.TIPO_CODBAR"),
                                  QStringLiteral(" WHERE CODIGO_BANCO = :codigo_banco AND CODIGO_BARRA_PADRAO = 1")},
                                 {{QStringLiteral("codigo_banco"), CodigoBanco}});
    return q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConverteLinhaDigitavelCodBarra(const QString& LinhaDigitavel, QString& CodigoBarra)
{
    const QString& l = LinhaDigitavel;
    CodigoBarra = l.mid(0, 3) + l.mid(3, 1) + l.mid(32, 1) + l.mid(33, 14) + l.mid(4, 5) + l.mid(10, 10) + l.mid(21, 10);
}

} // namespace korvel::payables
