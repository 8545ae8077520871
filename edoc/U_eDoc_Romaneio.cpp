// The romaneio view of the manager form: the invoices of the romaneios handed over in key list 14,
// their consults and grid, the entry point, the marking buttons on the grid, a romaneio's checks
// when its row changes and the grid's export to a spreadsheet.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_Romaneio.h"
#include "edoc/U_eDoc_Grade.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/files/U_Rotinas_BD_Exportacao.h"
#include "framework/forms/screen_helpers.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// The romaneios whose invoices the romaneio view lists.
constexpr int kListaRomaneios = 14;
// Above this many invoices, marking the whole romaneio asks whether only the first ones go.
constexpr int kLimiteMarcacaoRomaneio = 50;

} // namespace

// Its list is invoices: the NF-e view's operations.
TVisaoRomaneio::TVisaoRomaneio(TF_eDoc& form) : TVisaoEDoc(form)
{
    operacoes_ = f.visaoNFe->operacoes();
    operacoes_.selecionarNotas = [this] { selecionarNotasRomaneio(); };
    operacoes_.configurarAba = [this] { configurarAbaRomaneio(); };
}

void TVisaoRomaneio::montaConsultasRomaneio()
{
    // The invoices of the romaneios of key list 14, each with its NF-e when it has one; those
    // still to be sent come marked.
    f.Q_Romaneio->SQL().SetText(QStringLiteral(
        "SELECT CASE WHEN n.situacao IN ('P', 'D') THEN 1 ELSE 0 END sel, s.sequencial_romaneio, s.sequencial_nota_saida,\n"
        "       n.id_nota_fiscal, s.nota_saida numero_documento, s.serie,\n"
        "       n.situacao, SUBSTR(KORVEL_NFE.descricao_situacao(n.situacao), 1, 100) situacao_nota,\n"
        "       SUBSTR(KORVEL_NFE.descricao_forma_emissao(n.forma_emissao), 1, 100) modo, n.forma_emissao, n.chave_acesso,\n"
        "       cl.razao_social nome_dest, s.valor_total, s.codigo_empresa, s.sequencial_pedido,\n"
        "       DECODE(pd.reentrega, 1, 'Sim', 'Não') reentrega,\n"
        "       (SELECT COUNT(*) FROM KORVEL_VEN.pedido r WHERE r.sequencial_romaneio = s.sequencial_romaneio AND r.reentrega = 1) qtde_reentrega,\n"
        "       TO_CHAR(n.data_saida_entrada, 'DD/MM/YYYY') data_saida_entrada\n"
        "  FROM KORVEL_MAT.nota_saida s, KORVEL_NFE.nota_fiscal n, KORVEL_FIN.cliente cl, KORVEL_VEN.pedido pd\n"
        " WHERE s.sequencial_romaneio IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 14)\n"
        "   AND n.id_nota_fiscal (+) = s.id_nota_fiscal\n"
        "   AND cl.codigo_cliente (+) = s.codigo_cliente\n"
        "   AND pd.sequencial_pedido (+) = s.sequencial_pedido\n"
        " ORDER BY s.nota_saida"));
    f.Q_Romaneio->SetCachedUpdates(true);
    f.Q_Romaneio->AfterOpen = [this](TDataSet*) { f.Q_NFeAfterOpen(f.Q_Romaneio); };
    f.Q_Romaneio->AfterScroll = [this](TDataSet*) { Q_RomaneioAfterScroll(f.Q_Romaneio); };

    f.Q_VerificaControle = new TQuery(&f);
    f.Q_VerificaControle->setObjectName(QStringLiteral("Q_VerificaControle"));
    f.Q_VerificaControle->SetDatabaseName(QStringLiteral("Data_Base"));
    f.Q_VerificaControle->SQL().SetText(
        QStringLiteral("SELECT * FROM KORVEL_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :P_NOTA_SAIDA"));
    f.Q_VerificaControle->BeforeOpen = [this](TDataSet*) { Q_VerificaControleBeforeOpen(f.Q_VerificaControle); };
}

void TVisaoRomaneio::montaVisaoRomaneio()
{
    f.DS_Romaneio = new TDataSource(&f);
    f.DS_Romaneio->setObjectName(QStringLiteral("DS_Romaneio"));
    f.DS_Romaneio->SetDataSet(f.Q_Romaneio);

    f.cxGridDBTRomaneio = montaGrade(f.TabSheetRomaneio, &f, QStringLiteral("cxGridRomaneio"), f.DS_Romaneio,
                                   {{"SEL", "", 24},
                                    {"NUMERO_DOCUMENTO", "Nota", 70},
                                    {"SERIE", "Série", 40},
                                    {"NOME_DEST", "Destinatário", 220},
                                    {"SITUACAO_NOTA", "Situação", 95},
                                    {"MODO", "Modo", 60},
                                    {"VALOR_TOTAL", "Valor", 90},
                                    {"CHAVE_ACESSO", "Chave de Acesso", 300},
                                    {"SEQUENCIAL_ROMANEIO", "Romaneio", 70},
                                    {"REENTREGA", "Reentrega", 70},
                                    {"ID_NOTA_FISCAL", "ID", 60}},
                                   f.cxGridRomaneio);
    f.TabSheetRomaneio->AlignControls();
    f.btnExportaRomaneioExcel->OnClick = [this](QObject* s) { btnExportaRomaneioExcelClick(s); };
}

void TVisaoRomaneio::gerenciarRomaneio()
{
    struct Encerra {
        TF_eDoc* f;
        ~Encerra()
        {
            try {
                U_Rotinas_BD::LimpaClausulaIn(kListaRomaneios);
            } catch (const std::exception&) {
                // The list is the caller's; a failure to clear it must not hide the view's own error.
            }
            framework::FechaConsultasForm(f);
        }
    } encerra{&f};

    for (TTabSheet* t : {f.TabSheetMDFe, f.TabSheetCTe, f.TabSheetNFSe, f.TabSheetOrdemCompra, f.TabSheetViagem, f.TabSheetNFe, f.TabSheetDFe})
        t->SetTabVisible(false);
    f.TabSheetRomaneio->SetTabVisible(true);
    f.PageControl1->SetActivePage(f.TabSheetRomaneio);
    f.btnExportaRomaneioExcel->SetVisible(true);
    f.btnComprovante->SetVisible(true);
    f.Panel4->SetVisible(true);

    f.Q_Romaneio->Close();
    f.Q_Romaneio->Open();
    TQuery* ativa = f.retornaQueryAtiva();
    f.vCodigoEmpresa = ativa ? ativa->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat() : 0;
    f.Q_Parametros->Close();
    f.Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(f.vCodigoEmpresa);
    f.Q_Parametros->Open();
    f.Q_ParametrosVendas->Close();
    f.Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(f.vCodigoEmpresa);
    f.Q_ParametrosVendas->Open();
    auto parametro = [this](const char* campo) {
        return temLinhas(f.Q_ParametrosVendas) && f.Q_ParametrosVendas->FieldByName(QString::fromLatin1(campo))->AsInteger() == 1;
    };
    f.utilizaSistemaMonitoramento = parametro("UTILIZA_MONITORAMENTO_VIAGEM");
    f.utilizaIntegracaoSafeTrace = parametro("INTEGRA_SAFE_TRACE");
    if (!temLinhas(f.Q_Romaneio))
        return;

    f.mostraPaineisEmissao(parametro("UTILIZA_NFE"), 600);
    f.Q_Romaneio->First();
    const int romaneio = int(f.Q_Romaneio->FieldByName(QStringLiteral("sequencial_romaneio"))->AsInteger());
    selecionarRomaneio(romaneio);
    f.visaoMDFe->verificaMDFeViagem(romaneio, 0);
    f.ShowModal();
}

void TVisaoRomaneio::marcarRomaneio(int valor)
{
    f.Q_Romaneio->Close();
    f.Q_Romaneio->Open();
    f.Q_Romaneio->First();
    QList<int> registros = registrosVisiveis(f.cxGridDBTRomaneio);
    ControlesSuspensos suspensos(f.Q_Romaneio);
    // A batch takes at most fifty invoices, so a large romaneio may be marked in parts.
    if (valor == 1 && registros.size() > kLimiteMarcacaoRomaneio
        && MessageBox(QStringLiteral("Deseja selecionar apenas as 50 primeiras NFe´s ?"), QStringLiteral("Atenção"), MB_ICONQUESTION | MB_YESNO)
               == IDYES) {
        marcaRegistros(f.Q_Romaneio, f.cxGridDBTRomaneio, QStringLiteral("ID_NOTA_FISCAL"), registros, [](int) { return 0; });
        registros = registros.mid(0, kLimiteMarcacaoRomaneio);
    }
    marcaRegistros(f.Q_Romaneio, f.cxGridDBTRomaneio, QStringLiteral("ID_NOTA_FISCAL"), registros, [valor](int) { return valor; });
    f.Q_Romaneio->First();
}

void TVisaoRomaneio::inverterRomaneio()
{
    ControlesSuspensos suspensos(f.Q_Romaneio);
    marcaRegistros(f.Q_Romaneio, f.cxGridDBTRomaneio, QStringLiteral("ID_NOTA_FISCAL"), registrosVisiveis(f.cxGridDBTRomaneio),
                   [](int s) { return s == 1 ? 0 : 1; });
}

void TVisaoRomaneio::btnExportaRomaneioExcelClick(QObject*)
{
    if (temLinhas(f.Q_Romaneio))
        U_Rotinas_BD::ExportaGridExcel(f.cxGridRomaneio);
}

void TVisaoRomaneio::habilitaEdoc_Nfe_Cte(int sequencial_romaneio)
{
    f.Q_Viagem->Close();
    f.Q_Viagem->SQL().SetText(f.Q_ViagemCteNfe->SQL().Text());
    f.Q_Viagem->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsInteger(sequencial_romaneio);
    f.Q_Viagem->Open();
    if (temLinhas(f.Q_Viagem))
        f.TabSheetViagem->SetTabVisible(true);
}

void TVisaoRomaneio::selecionarRomaneio(int sequencial_romaneio)
{
    f.Q_VerificaFat_NFe_CTe->Close();
    f.Q_VerificaFat_NFe_CTe->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsInteger(sequencial_romaneio);
    f.Q_VerificaFat_NFe_CTe->Open();
    if (!temLinhas(f.Q_VerificaFat_NFe_CTe))
        return;
    f.v_id_viagem_romaneio = int(f.Q_VerificaFat_NFe_CTe->FieldByName(QStringLiteral("id_cte_viagem"))->AsInteger());
    f.v_sequencial_romaneio_viagem = sequencial_romaneio;
    habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

void TVisaoRomaneio::Q_RomaneioAfterScroll(TQuery* q)
{
    if (!temLinhas(q))
        return;
    const int romaneio = int(q->FieldByName(QStringLiteral("sequencial_romaneio"))->AsInteger());
    if (romaneio == f.v_sequencial_romaneio_selecionado)
        return;
    f.v_sequencial_romaneio_selecionado = romaneio;
    selecionarRomaneio(romaneio);
    f.visaoMDFe->verificaMDFeViagem(romaneio, 0);
}

void TVisaoRomaneio::Q_VerificaControleBeforeOpen(TQuery* q)
{
    q->ParamByName(QStringLiteral("P_NOTA_SAIDA"))
        ->SetAsFloat(temLinhas(f.Q_Romaneio) ? f.Q_Romaneio->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsFloat() : 0);
}

void TVisaoRomaneio::selecionarNotasRomaneio()
{
    V_QtdeReentradaSelecionado = 0;
    if (!f.Q_Romaneio->Active() || f.Q_Romaneio->IsEmpty())
        return;
    for (f.Q_Romaneio->First(); !f.Q_Romaneio->Eof(); f.Q_Romaneio->Next()) {
        if (f.Q_Romaneio->FieldByName(QStringLiteral("sel"))->AsInteger() != 1)
            continue;
        if (f.Q_Romaneio->FieldByName(QStringLiteral("REENTREGA"))->AsString() == QLatin1String("Sim"))
            ++V_QtdeReentradaSelecionado;
        const Variant id = f.Q_Romaneio->FieldByName(QStringLiteral("id_nota_fiscal"))->Value();
        if (!id.IsNull())
            U_Rotinas_BD::InsereClausulaIn(1, Variant(id.AsFloat()));
    }
    f.Q_Romaneio->First();
}

// The romaneio tab when it becomes the active page: the buttons and print label of its invoices,
// and the manager's parameters and NF-e modes.
void TVisaoRomaneio::configurarAbaRomaneio()
{
    for (TControl* b : std::initializer_list<TControl*>{f.btnComprovante, f.btnDocumentos, f.btnTermoCompromisso, f.btnPreview, f.btnExporta,
                                                        f.btnInutiliza})
        b->SetVisible(true);
    for (TControl* b : std::initializer_list<TControl*>{f.btnEncerra, f.BtnCertificados})
        b->SetVisible(false);
    f.LblDanfeDacte->SetCaption(QStringLiteral("DAMDFE"));
    posicionaImpressao(f.LblDanfeDacte, f.btnImprime);
    f.setarParametrosEDoc(Variant());
    f.carregarModosNFe();
}

} // namespace korvel::edoc
