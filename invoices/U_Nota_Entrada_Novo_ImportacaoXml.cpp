// The browse form's import tab: the documents collected for the company that have no invoice
// yet, their manifestation colours, the checks before a document becomes an invoice, the ignore
// switch, the forced download and the connection to the outside e-document manager.
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/U_Manager_EDoc.h"
#include "invoices/U_Nota_Entrada_Novo_Apoio.h"
#include "invoices/aberturas_importacao.h"

#include "bindings/procCTe_v200.h"
#include "bindings/procNFe_v400.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/files/U_Rotinas_BD_Exportacao.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"
#include "platform/xml/xmldom.h"

#include <cmath>
#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_novo_importacao_xml_local {

namespace txt {
const QString EmpresaNaoSelecionada = QStringLiteral("Empresa não foi selecionada.");
const QString Informacao = QStringLiteral("Informação");
const QString MisturaEspecies = QStringLiteral("Não é permitido selecionar NF-e e CTe simultaneamente!");
const QString NenhumaNota = QStringLiteral("Nenhuma nota foi selecionada para gerar a entrada!");
const QString MaisDeUma = QStringLiteral("Não é permitido selecionar mais que 1 nota simultaneamente!");
const QString XmlNaoEncontrado = QStringLiteral("XML não encontrado! Chave de acesso: ");
const QString NfeCancelada = QStringLiteral("Essa NF-e foi cancelada na SEFAZ! Chave de acesso: ");
const QString CteCancelado = QStringLiteral("Esse CT-e foi cancelado na SEFAZ! Chave de acesso: ");
const QString NotaCancelada = QStringLiteral("Operação não permitida, a Nota está Cancelada.");
const QString EventoImpede = QStringLiteral(
    "Não é permitido gerar entrada quando o evento do Manifesto é \"Desconhecimento da Operação\", \"Operação não "
    "realizada\" ou \"Desacordo(CTe)\"! Chave de acesso: ");
const QString NaoGerado = QStringLiteral("Não foi gerado Entrada para a Chave de acesso: ");
const QString XmlDaChave = QStringLiteral("Erro ao importar XML da Chave de Acesso: ");
const QString ErroImportar = QStringLiteral("Erro ao importar XML: ");
const QString VersaoNaoSuportada = QStringLiteral(
    "Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!");
const QString JaExiste = QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema");
const QString FornecedorNaoCadastrado = QStringLiteral("Fornecedor não cadastrado! Chave de Acesso: ");
const QString Gtve = QStringLiteral("Erro ao importar XML - Tipo GTVe!");
const QString GtveRemovida = QStringLiteral(
    "Chave de Acesso Removida da Listagem, Clique no botão Localizar para atualizar!");
const QString ConfirmaIgnorar = QStringLiteral(
    "Deseja realmente marcar esse documento como \"Importação de XML ignorada\"?");
const QString ConfirmaDesfazer = QStringLiteral(
    "Deseja realmente desmarcar esse documento como \"Importação de XML ignorada\"?");
const QString XmlIndisponivel = QStringLiteral("Arquivo de importação não disponivel no eDoc no momento.");
const QString HostNaoConfigurado = QStringLiteral("Atenção! Host não configurado para CNPJ ");
} // namespace txt

const QColor kVermelho(Qt::red);
const QColor kPreto(Qt::black);
const QColor kAzul(Qt::blue);
const QColor kFucsia(0xFF, 0x00, 0xFF);
const QColor kVerde(0x00, 0x80, 0x00);

using apoio::semHora;

QString sqlImportaXml()
{
    return QStringList{
        QStringLiteral("SELECT /*PRG# 1753*/ DISTINCT 0 CHECK_XML, MDE.ID_MDECONSULTARETORNO, MDE.CHAVE_ACESSO CHAVE,"),
        QStringLiteral("       MDE.SITUACAO_NFE SITUACAO, MDE.SERIE, MDE.NNF,"),
        QStringLiteral("       CASE WHEN MDE.ESPECIE = 'CTE' AND X.ARQUIVO_XML IS NOT NULL"),
        QStringLiteral("            THEN NVL(EXTRACTVALUE(XMLTYPE(X.ARQUIVO_XML), '//cteProc/CTe/infCte/emit/CNPJ'), MDE.CNPJ_EMITENTE)"),
        QStringLiteral("            ELSE MDE.CNPJ_EMITENTE END CNPJ,"),
        QStringLiteral("       NVL(NVL(CASE WHEN MDE.ESPECIE = 'CTE' AND X.ARQUIVO_XML IS NOT NULL"),
        QStringLiteral("                    THEN NVL(EXTRACTVALUE(XMLTYPE(X.ARQUIVO_XML), '//cteProc/CTe/infCte/emit/xNome'), MDE.NOME_EMITENTE)"),
        QStringLiteral("                    ELSE MDE.NOME_EMITENTE END, F.RAZAO_SOCIAL), '<NÃO IDENTIFICADO>') NOMEEMITENTE,"),
        QStringLiteral("       NVL(MDE.VALOR_TOTAL, CASE WHEN MDE.ESPECIE = 'CTE' AND X.ARQUIVO_XML IS NOT NULL"),
        QStringLiteral("            THEN TO_NUMBER(EXTRACTVALUE(XMLTYPE(X.ARQUIVO_XML), '//cteProc/CTe/infCte/vPrest/vTPrest'),"),
        QStringLiteral("                           '999999999999.99') END) VALORTOTAL,"),
        QStringLiteral("       MDE.DATA_EMISSAO DTEMISSAO, MDE.HANDLE, MDE.ESPECIE,"),
        QStringLiteral("       CASE WHEN X.ID_MDEXMLNFE IS NOT NULL THEN 'Sim' ELSE 'Não' END XML,"),
        QStringLiteral("       'Não' CADASTRADO, HM.EVENTO,"),
        QStringLiteral("       DECODE(HM.EVENTO, '1', 'Confirmação da Operação', 'CO', 'Confirmação da Operação',"),
        QStringLiteral("                         '2', 'Ciência da Operação', 'CC', 'Ciência da Operação',"),
        QStringLiteral("                         '3', 'Desconhecimento', 'DO', 'Desconhecimento',"),
        QStringLiteral("                         '4', 'Operação não Realizada', 'OR', 'Operação não Realizada',"),
        QStringLiteral("                         'X', 'Desacordo', 'CX', 'Cancelamento Desacordo') MDEDESCRICAO,"),
        QStringLiteral("       MDE.ARQUIVO_XML_INVALIDO, NVL(MDE.CIENCIAOPERACAO_CONFIRMADA, 'N') CIENCIAOPERACAO_CONFIRMADA,"),
        QStringLiteral("       CASE WHEN HM.ID_HISTORICO_MANIFESTO IS NULL THEN 'Não'"),
        QStringLiteral("            WHEN HM.EVENTO = '1' THEN 'Sim/Confirmado' ELSE 'Sim' END MDE,"),
        QStringLiteral("       CASE WHEN EXISTS (SELECT 1 FROM KORVEL_VEN.ITEM_MULTICTE IM WHERE IM.CTE_CHAVE_ACESSO = MDE.CHAVE_ACESSO)"),
        QStringLiteral("            THEN 'Sim' ELSE 'Não' END MULTICTE,"),
        QStringLiteral("       NVL(MDE.IGNORAR_IMPORTACAO, 0) IGNORAR_IMPORTACAO, MDE.NSU, MDE.CODIGO_EMPRESA,"),
        QStringLiteral("       F.CODIGO_FORNECEDOR"),
        QStringLiteral("  FROM KORVEL_FIS.MDE_CONSULTARETORNO MDE"),
        QStringLiteral("  LEFT JOIN KORVEL_FIS.MDE_XMLNFE X ON X.ID_MDEXMLNFE ="),
        QStringLiteral("            (SELECT MAX(X2.ID_MDEXMLNFE) FROM KORVEL_FIS.MDE_XMLNFE X2 WHERE X2.CHAVE_ACESSO = MDE.CHAVE_ACESSO)"),
        QStringLiteral("  LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR ="),
        QStringLiteral("            (SELECT MIN(F2.CODIGO_FORNECEDOR) FROM KORVEL_MAT.FORNECEDOR F2 WHERE F2.CGC = MDE.CNPJ_EMITENTE)"),
        QStringLiteral("  LEFT JOIN KORVEL_NFE.HISTORICO_MANIFESTO HM ON HM.ID_HISTORICO_MANIFESTO ="),
        QStringLiteral("            (SELECT MAX(H2.ID_HISTORICO_MANIFESTO) FROM KORVEL_NFE.HISTORICO_MANIFESTO H2"),
        QStringLiteral("              WHERE H2.CHAVE_ACESSO = MDE.CHAVE_ACESSO)"),
        QStringLiteral(" WHERE MDE.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND (:ELIMINAR_FILTRO_DATA = 1 OR TRUNC(MDE.DATA_EMISSAO) BETWEEN :DATA_INICIAL AND :DATA_FINAL)"),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.CHAVE_ACESSO_NFE = MDE.CHAVE_ACESSO)"),
        QStringLiteral("   AND NVL(MDE.IGNORAR_IMPORTACAO, 0) = :IGNORAR_IMPORTACAO"),
        QStringLiteral("/*FILTRO*/"),
        QStringLiteral(" ORDER BY ID_MDECONSULTARETORNO DESC"),
    }.join(QLatin1Char('\n'));
}

QString sqlParametrosEDoc()
{
    return QStringList{
        QStringLiteral("SELECT P.XML_USUARIO, LOWER(P.XML_HOST) XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.XML_SENHA,"),
        QStringLiteral("       P.EDOC_SERIE_SCAN, P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR,"),
        QStringLiteral("       TRANSLATE(E.CGC, '0./-', '0') CNPJ, V.IDENTIFICACAO_AMBIENTE_NFE, ES.FUSO_HORARIO, E.UF"),
        QStringLiteral("  FROM KORVEL_FIS.EMPRESA E"),
        QStringLiteral("  LEFT JOIN KORVEL_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA"),
        QStringLiteral("  LEFT JOIN KORVEL_VEN.PARAMETROS V ON V.CODIGO_EMPRESA = E.CODIGO_EMPRESA"),
        QStringLiteral("  LEFT JOIN KORVEL_MAT.ESTADO ES ON ES.UF = E.UF"),
        QStringLiteral(" WHERE E.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA, 0, KORVEL.PKG_KORVEL.GET_EMPRESA, :CODIGO_EMPRESA)"),
    }.join(QLatin1Char('\n'));
}

using U_Rotinas_BD::NovaConsulta;

using apoio::executaAvulso;

QString campoTexto(TDataSet* ds, const char* nome) { return ds->FieldByName(QString::fromLatin1(nome))->AsString(); }

TLabel* legenda(QWidget* pai, const char* nome, const QString& texto, const QColor& cor, int left, int width)
{
    auto* l = new TLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->SetCaption(texto);
    apoio::corDoTexto(l, cor);
    l->SetBounds(left, 62, width, 18);
    return l;
}

TSpeedButton* botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica, int left, int width)
{
    auto* b = new TSpeedButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    b->SetHint(dica);
    b->SetBounds(left, 32, width, 26);
    return b;
}

} // namespace nota_entrada_novo_importacao_xml_local
} // namespace

// The reason an action of the import tab stopped, already written to the log.
void TF_Nota_Entrada_Novo::AdicionaResultado(const QString& texto, const QColor& cor, bool negrito)
{
    redtResultado->AppendColored(texto, cor, negrito);
    redtResultado->ensureCursorVisible();
    redtResultado->repaint();
    ProcessMessages();
}

void TF_Nota_Entrada_Novo::MensagemSituacaoNota(const QString& texto, bool dialogo)
{
    AdicionaResultado(texto, nota_entrada_novo_importacao_xml_local::kVermelho);
    if (dialogo)
        MessageDlg(texto, mtWarning, {mbOK});
}

// The collected documents, their update, and the lookups the import tab reads.
void TF_Nota_Entrada_Novo::criaConsultasImportacaoXml()
{
    Q_ImportaXML = apoio::novaConsulta(this, "Q_ImportaXML", nota_entrada_novo_importacao_xml_local::sqlImportaXml());
    Q_ImportaXML->SetCachedUpdates(true);
    Q_ImportaXML->SetRequestLive(true);
    UpImportaXML = new TUpdateSQL(this);
    UpImportaXML->setObjectName(QStringLiteral("UpImportaXML"));
    UpImportaXML->ModifySQL().SetText(QStringLiteral(
        "UPDATE KORVEL_FIS.MDE_CONSULTARETORNO SET SITUACAO_NFE = :SITUACAO, SERIE = :SERIE, NNF = :NNF,\n"
        "  CNPJ_EMITENTE = :CNPJ, NOME_EMITENTE = :NOMEEMITENTE, VALOR_TOTAL = :VALORTOTAL, DATA_EMISSAO = :DTEMISSAO,\n"
        "  HANDLE = :HANDLE, ESPECIE = :ESPECIE, ARQUIVO_XML_INVALIDO = :ARQUIVO_XML_INVALIDO,\n"
        "  CIENCIAOPERACAO_CONFIRMADA = :CIENCIAOPERACAO_CONFIRMADA, IGNORAR_IMPORTACAO = :IGNORAR_IMPORTACAO,\n"
        "  NSU = :NSU, CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        " WHERE ID_MDECONSULTARETORNO = :OLD_ID_MDECONSULTARETORNO"));
    Q_ImportaXML->SetUpdateObject(UpImportaXML);
    DS = new TDataSource(this);
    DS->setObjectName(QStringLiteral("DS"));
    DS->SetDataSet(Q_ImportaXML);

    Q_ParametrosEDoc = apoio::novaConsulta(this, "Q_ParametrosEDoc", nota_entrada_novo_importacao_xml_local::sqlParametrosEDoc());
    Q_ConsultaNota = apoio::novaConsulta(this, "Q_ConsultaNota", QStringLiteral(
        "SELECT NOTA_ENTRADA, DATA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND CHAVE_ACESSO_NFE = :CHAVE"));
    Q_ResultadoCiencia = apoio::novaConsulta(this, "Q_ResultadoCiencia", QStringLiteral(
        "SELECT H.WEBSERVICE_RETORNO FROM KORVEL_NFE.HISTORICO_MANIFESTO H\n"
        " WHERE H.ID_HISTORICO_MANIFESTO = (SELECT MAX(H2.ID_HISTORICO_MANIFESTO)\n"
        "                                     FROM KORVEL_NFE.HISTORICO_MANIFESTO H2 WHERE H2.CHAVE_ACESSO = :CHAVE)"));
}

// The filter bar: the period, the buttons and the colour legend.
void TF_Nota_Entrada_Novo::criaFiltroImportacaoXml()
{
    pnFiltroImportacao = new TPanel(tsImportacaoXML);
    pnFiltroImportacao->setObjectName(QStringLiteral("pnFiltroImportacao"));
    pnFiltroImportacao->SetAlign(alTop);
    pnFiltroImportacao->SetHeight(84);
    lblPeriodoEmissao = new TLabel(pnFiltroImportacao);
    lblPeriodoEmissao->setObjectName(QStringLiteral("lblPeriodoEmissao"));
    lblPeriodoEmissao->SetCaption(QStringLiteral("Período Emissão"));
    lblPeriodoEmissao->SetBounds(8, 8, 100, 18);
    edtEmissaoInicial = new TcxDateEdit(pnFiltroImportacao);
    edtEmissaoInicial->setObjectName(QStringLiteral("edtEmissaoInicial"));
    edtEmissaoInicial->SetBounds(110, 4, 100, 24);
    edtEmissaoFinal = new TcxDateEdit(pnFiltroImportacao);
    edtEmissaoFinal->setObjectName(QStringLiteral("edtEmissaoFinal"));
    edtEmissaoFinal->SetBounds(214, 4, 100, 24);
    cbExibiDocumentosImportacaoXmllgnorada = new TCheckBox(pnFiltroImportacao);
    cbExibiDocumentosImportacaoXmllgnorada->setObjectName(QStringLiteral("cbExibiDocumentosImportacaoXmllgnorada"));
    cbExibiDocumentosImportacaoXmllgnorada->SetCaption(QStringLiteral("Exibir documentos com importação de XML ignorada"));
    cbExibiDocumentosImportacaoXmllgnorada->SetBounds(330, 6, 340, 20);

    b_importa_nota = nota_entrada_novo_importacao_xml_local::botao(pnFiltroImportacao, "b_importa_nota", QStringLiteral("&Gerar Nota Entrada"),
                           QStringLiteral("Importar XML e Gerar Documento de Entrada"), 8, 130);
    b_mde = nota_entrada_novo_importacao_xml_local::botao(pnFiltroImportacao, "b_mde", QStringLiteral("Manifestação"), QStringLiteral("Manifestação"), 142, 100);
    b_SelecionarTodos = nota_entrada_novo_importacao_xml_local::botao(pnFiltroImportacao, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"), QString(), 246, 112);
    b_DesmarcarTodos = nota_entrada_novo_importacao_xml_local::botao(pnFiltroImportacao, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"), QString(), 362, 112);
    b_InverterSelecao = nota_entrada_novo_importacao_xml_local::botao(pnFiltroImportacao, "b_InverterSelecao", QStringLiteral("Inverter Seleção"), QString(), 478, 112);
    btnIgnorarImportacao = nota_entrada_novo_importacao_xml_local::botao(pnFiltroImportacao, "btnIgnorarImportacao", QStringLiteral("Ignorar Importação"),
                                 QStringLiteral("Marcar o documento como \"Importação de XML ignorada\""), 594, 126);
    btnDesfazerIgnorarImportacao = nota_entrada_novo_importacao_xml_local::botao(pnFiltroImportacao, "btnDesfazerIgnorarImportacao", QStringLiteral("Desfazer Ignorar"),
                                         QStringLiteral("Desmarcar o documento como \"Importação de XML ignorada\""), 594, 126);
    btnForcarDownloadXML = nota_entrada_novo_importacao_xml_local::botao(pnFiltroImportacao, "btnForcarDownloadXML", QStringLiteral("Forçar importação do XML"),
                                 QStringLiteral("Forçar importação do XML"), 724, 160);
    cxButton2 = nota_entrada_novo_importacao_xml_local::botao(pnFiltroImportacao, "cxButton2", QStringLiteral("Exportar XML em pasta local"),
                      QStringLiteral("Exportar XML em pasta local"), 888, 180);
    btnExportaExcel = nota_entrada_novo_importacao_xml_local::botao(pnFiltroImportacao, "btnExportaExcel", QStringLiteral("Excel"), QStringLiteral("Exportar para Excel"),
                            1072, 60);

    lbPendente = nota_entrada_novo_importacao_xml_local::legenda(pnFiltroImportacao, "lbPendente", QStringLiteral("Pendente"), nota_entrada_novo_importacao_xml_local::kVermelho, 8, 70);
    lbManifestado = nota_entrada_novo_importacao_xml_local::legenda(pnFiltroImportacao, "lbManifestado", QStringLiteral("Manifestado"), nota_entrada_novo_importacao_xml_local::kFucsia, 82, 90);
    lbManifestadoConfirmado = nota_entrada_novo_importacao_xml_local::legenda(pnFiltroImportacao, "lbManifestadoConfirmado", QStringLiteral("Manifestado e Confirmado"),
                                      nota_entrada_novo_importacao_xml_local::kVerde, 176, 180);
    lbDesconhecimento = nota_entrada_novo_importacao_xml_local::legenda(pnFiltroImportacao, "lbDesconhecimento",
                                QStringLiteral("Manifestado - Desconhecimento ou Operação não realizada"), nota_entrada_novo_importacao_xml_local::kPreto, 360, 380);
    lbXmlBaixado = nota_entrada_novo_importacao_xml_local::legenda(pnFiltroImportacao, "lbXmlBaixado", QStringLiteral("XML Baixado"), nota_entrada_novo_importacao_xml_local::kAzul, 744, 100);
}

void TF_Nota_Entrada_Novo::criaGradeImportacaoXml()
{
    grd_ImportacaoXml = new TcxGrid(tsImportacaoXML);
    grd_ImportacaoXml->setObjectName(QStringLiteral("grd_ImportacaoXml"));
    grd_ImportacaoXml->SetAlign(alClient);
    view_ImportacaoXml = new TcxGridDBBandedTableView(this, QStringLiteral("view_ImportacaoXml"));
    view_ImportacaoXml->CreateBand(QStringLiteral("Documento"));
    view_ImportacaoXml->CreateBand(QStringLiteral("Emitente"));
    view_ImportacaoXml->CreateBand(QString());
    view_ImportacaoXml->DataController()->SetDataSource(DS);
    view_ImportacaoXml->DataController()->SetKeyFieldNames(QStringLiteral("ID_MDECONSULTARETORNO"));
    static const apoio::Coluna colunas[] = {
        {"CHECK_XML", "Check", 44, 0, true},         {"HANDLE", "Autorização", 80, 0, false},
        {"SITUACAO", "Situação", 96, 0, true},       {"SERIE", "Série", 40, 0, true},
        {"NNF", "Documento", 76, 0, true},           {"VALORTOTAL", "Valor Total", 92, 0, true},
        {"CNPJ", "CNPJ / CPF", 136, 1, true},        {"NOMEEMITENTE", "Nome Emitente", 250, 1, true},
        {"MDE", "MDe", 60, 2, false},                {"XML", "XML", 40, 2, true},
        {"CADASTRADO", "Cadastrado", 60, 2, false},  {"EVENTO", "Evento", 40, 2, false},
        {"DTEMISSAO", "Emissão", 84, 2, true},       {"ESPECIE", "Esp.", 40, 2, true},
        {"MDEDESCRICAO", "MDe", 170, 2, true},       {"ARQUIVO_XML_INVALIDO", "XML inválido", 40, 2, false},
        {"CIENCIAOPERACAO_CONFIRMADA", "Ciência", 40, 2, false},
        {"CHAVE", "Chave", 300, 2, true},            {"MULTICTE", "Multi Cte", 64, 2, true},
        {"ID_MDECONSULTARETORNO", "Id", 40, 2, false},
    };
    apoio::criaColunas(view_ImportacaoXml, QStringLiteral("view_ImportacaoXml"), colunas, int(std::size(colunas)));
    for (int i = 0; i < view_ImportacaoXml->ColumnCount(); ++i)
        view_ImportacaoXml->Columns(i)->SetEditing(false);
    TcxGridColumn* marca = view_ImportacaoXml->GetColumnByFieldName(QStringLiteral("CHECK_XML"));
    marca->SetKind(ckCheckBox);
    marca->SetCheckValues(Variant(qint64(1)), Variant(qint64(0)));
    marca->SetEditing(true);
    marca->SetImmediatePost(true);
    marca->OnEditValueChanged = [this](TcxGridColumn*) { view_ImportacaoXmlCheckPropertiesEditValueChanged(this); };
    TcxGridColumn* mde = view_ImportacaoXml->GetColumnByFieldName(QStringLiteral("MDEDESCRICAO"));
    mde->OnGetProperties = [this](TcxGridColumn*, int record, TcxColumnKind& kind) {
        TcxGridColumn* m = view_ImportacaoXml->GetColumnByFieldName(QStringLiteral("MDE"));
        const QString valor = view_ImportacaoXml->DataController()->Values(record, m->Index()).AsString();
        kind = valor == QLatin1String("Sim") || valor == QLatin1String("Sim/Confirmado") ? ckButton : ckText;
    };
    mde->OnGetCellHint = [](TcxGridColumn*, int, QString& hint) {
        hint = QStringLiteral("Clique aqui para visualizar os Detalhes da Manifestação");
    };
    mde->OnButtonClick = [this](TcxGridColumn* c, int r) { cxEditRepository1ButtonItem1PropertiesButtonClick(c, r); };
    grd_ImportacaoXml->SetView(view_ImportacaoXml);
}

void TF_Nota_Entrada_Novo::criaAbaImportacaoXml()
{
    criaConsultasImportacaoXml();

    criaFiltroImportacaoXml();

    auto* pnResultado = new TPanel(tsImportacaoXML);
    pnResultado->setObjectName(QStringLiteral("pnResultado"));
    pnResultado->SetAlign(alBottom);
    pnResultado->SetHeight(130);
    redtResultado = new TRichEdit(pnResultado);
    redtResultado->setObjectName(QStringLiteral("redtResultado"));
    redtResultado->SetReadOnly(true);
    redtResultado->SetAlign(alClient);
    ProgressBar1 = new TProgressBar(pnResultado);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->SetAlign(alBottom);
    ProgressBar1->SetHeight(16);
    ProgressBar1->SetVisible(false);
    pnResultado->AlignControls();

    criaGradeImportacaoXml();
    tsImportacaoXML->AlignControls();

    Q_ImportaXML->BeforeOpen = [this](TDataSet* d) { Q_ImportaXMLBeforeOpen(d); };
    Q_ImportaXML->AfterScroll = [this](TDataSet* d) { Q_ImportaXMLAfterScroll(d); };
    Q_ImportaXML->AfterOpen = [this](TDataSet* d) { Q_ImportaXMLAfterScroll(d); };
    Q_ParametrosEDoc->BeforeOpen = [this](TDataSet* d) { Q_ParametrosEDocBeforeOpen(d); };
    view_ImportacaoXml->OnGetContentStyle = [this](TcxGridTableView*, int r, TcxGridColumn* c, TcxCellStyle& s) {
        view_ImportacaoXmlCustomDrawCell(r, c, s);
    };
    b_importa_nota->OnClick = [this](QObject* s) { b_importa_notaClick(s); };
    b_mde->OnClick = [this](QObject* s) { b_mdeClick(s); };
    b_SelecionarTodos->OnClick = [this](QObject* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos->OnClick = [this](QObject* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao->OnClick = [this](QObject* s) { b_InverterSelecaoClick(s); };
    btnIgnorarImportacao->OnClick = [this](QObject* s) { btnIgnorarImportacaoClick(s); };
    btnDesfazerIgnorarImportacao->OnClick = [this](QObject* s) { btnDesfazerIgnorarImportacaoClick(s); };
    btnForcarDownloadXML->OnClick = [this](QObject* s) { btnForcarDownloadXMLClick(s); };
    cxButton2->OnClick = [this](QObject* s) { cxButton2Click(s); };
    btnExportaExcel->OnClick = [this](QObject* s) { btnExportaExcelClick(s); };
    cbExibiDocumentosImportacaoXmllgnorada->OnClick = [this](QObject* s) { cbExibiDocumentosImportacaoXmllgnoradaClick(s); };
    btnDesfazerIgnorarImportacao->SetVisible(false);

    ImportaXML1 = PopupMenu1->Add(QStringLiteral("ImportaXML1"), QStringLiteral("Importa XML"));
    ImportaXML1->OnClick = [this](QObject* s) { btnLocalizaClick(s); };
    // The list's "MDe" cell opens the key's history for imported or confirmed invoices.
    if (TcxGridColumn* ultimo = view_NotasEntrada->GetColumnByFieldName(QStringLiteral("ULTIMO_EVENTO"))) {
        ultimo->OnGetProperties = [this](TcxGridColumn*, int record, TcxColumnKind& kind) {
            TcxGridDataController* dc = view_NotasEntrada->DataController();
            auto valor = [&](const char* campo) {
                TcxGridColumn* c = view_NotasEntrada->GetColumnByFieldName(QString::fromLatin1(campo));
                return c ? dc->Values(record, c->Index()).AsString() : QString();
            };
            kind = valor("IMPORTADA_D") == QLatin1String("Sim") || valor("MDE") == QLatin1String("Sim/Confirmado") ? ckButton : ckText;
        };
        ultimo->OnGetCellHint = [](TcxGridColumn*, int, QString& hint) { hint = QStringLiteral("Histórico de Manifesto"); };
        ultimo->OnButtonClick = [this](TcxGridColumn* c, int r) { cxEditRepository1ButtonItem1PropertiesButtonClick(c, r); };
    }
}

void TF_Nota_Entrada_Novo::Q_ImportaXMLBeforeOpen(TDataSet*)
{
    Q_ImportaXML->ParamByName(QStringLiteral("IGNORAR_IMPORTACAO"))
        ->SetAsInteger(cbExibiDocumentosImportacaoXmllgnorada->Checked() ? 1 : 0);
}

void TF_Nota_Entrada_Novo::Q_ImportaXMLAfterScroll(TDataSet*)
{
    if (TField* v = Q_ImportaXML->FindField(QStringLiteral("VALORTOTAL")); v && v->DisplayFormat().isEmpty())
        v->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    // The issuer's tax number reads as the clerk writes it; the field keeps the plain digits
    // that the checks compare.
    if (TField* c = Q_ImportaXML->FindField(QStringLiteral("CNPJ")); c && !c->OnGetText)
        c->OnGetText = [](TField*, QString& texto, bool exibicao) {
            if (exibicao)
                texto = apoio::FormataCpfCnpj(texto);
        };
    btnForcarDownloadXML->SetEnabled(Q_ImportaXML->Active() && !Q_ImportaXML->IsEmpty()
                                     && nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "XML") == QStringLiteral("Não"));
}

void TF_Nota_Entrada_Novo::Q_ParametrosEDocBeforeOpen(TDataSet*)
{
    Q_ParametrosEDoc->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(empresaSelecionada().AsInteger());
}

void TF_Nota_Entrada_Novo::recarregaImportacaoXml(bool porControle)
{
    if (empresaSelecionada().AsInteger() == 0) {
        MessageBox(nota_entrada_novo_importacao_xml_local::txt::EmpresaNaoSelecionada, nota_entrada_novo_importacao_xml_local::txt::Informacao, MB_OK | MB_ICONINFORMATION);
        Variant atual;
        posicionaEmpresa(Variant(U_Rotinas_BD::RetornaEmpresaAtual(atual)));
        Combo_Empresa->SetFocus();
        return;
    }
    if (vLimpaMemo && porControle)
        redtResultado->clear();
    Q_ImportaXML->Close();
    Q_ImportaXML->SQL().SetText(SQLOriginalImportaXML.isEmpty() ? nota_entrada_novo_importacao_xml_local::sqlImportaXml() : SQLOriginalImportaXML);
    Q_ImportaXML->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(empresaSelecionada().AsInteger());
    if (!AplicaPesquisa(Q_ImportaXML, 1))
        return;
    const TDateTime hoje = nota_entrada_novo_importacao_xml_local::semHora(U_Rotinas_BD::RetornaDataServidor());
    auto data = [hoje](TcxDateEdit* e) { return e->IsEmpty() ? hoje : nota_entrada_novo_importacao_xml_local::semHora(e->Date()); };
    Q_ImportaXML->ParamByName(QStringLiteral("DATA_INICIAL"))->SetAsDate(data(edtEmissaoInicial));
    Q_ImportaXML->ParamByName(QStringLiteral("DATA_FINAL"))->SetAsDate(data(edtEmissaoFinal));
    Q_ImportaXML->ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA"))->SetAsInteger(PesquisaPorChave() ? 1 : 0);
    Q_ImportaXML->Open();
    view_ImportacaoXml->Changed();
    if (grd_ImportacaoXml->isVisible())
        grd_ImportacaoXml->setFocus();
}

void TF_Nota_Entrada_Novo::view_ImportacaoXmlCustomDrawCell(int Record, TcxGridColumn*, TcxCellStyle& Style)
{
    TcxGridDataController* dc = view_ImportacaoXml->DataController();
    auto valor = [&](const char* campo) {
        TcxGridColumn* c = view_ImportacaoXml->GetColumnByFieldName(QString::fromLatin1(campo));
        return c ? dc->Values(Record, c->Index()).AsString() : QString();
    };
    Style.Bold = false;
    Style.TextColor = nota_entrada_novo_importacao_xml_local::kPreto;
    if (valor("SITUACAO").toUpper() != QLatin1String("AUTORIZADA")) {
        Style.StrikeOut = true;
    } else {
        const QString mde = valor("MDE"), xml = valor("XML"), cadastrado = valor("CADASTRADO"), evento = valor("EVENTO"),
                      ciencia = valor("CIENCIAOPERACAO_CONFIRMADA");
        const bool nao = xml == QStringLiteral("Não") && cadastrado == QStringLiteral("Não");
        const bool manifestado = mde == QLatin1String("Sim") || mde == QLatin1String("Sim/Confirmado");
        auto cor = [](TLabel* l) { return l->palette().color(QPalette::WindowText); };
        if (mde == QStringLiteral("Não") && nao && ciencia == QLatin1String("N"))
            Style.TextColor = cor(lbPendente);
        else if (mde == QLatin1String("Sim") && nao && (evento == QLatin1String("2") || evento == QLatin1String("CC"))
                 && ciencia == QLatin1String("S"))
            Style.TextColor = cor(lbManifestado);
        else if (mde == QLatin1String("Sim/Confirmado") && nao && (evento == QLatin1String("1") || evento == QLatin1String("CO"))
                 && ciencia == QLatin1String("S"))
            Style.TextColor = cor(lbManifestadoConfirmado);
        else if (mde == QLatin1String("Sim") && nao
                 && QStringList({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("DO"), QStringLiteral("OR")}).contains(evento)
                 && ciencia == QLatin1String("S"))
            Style.TextColor = cor(lbDesconhecimento);
        else if (manifestado && xml == QLatin1String("Sim") && cadastrado == QStringLiteral("Não") && ciencia == QLatin1String("S"))
            Style.TextColor = cor(lbXmlBaixado);
        else if (manifestado && ciencia == QLatin1String("N"))
            Style.TextColor = cor(lbPendente);
    }
    if (Record == dc->FocusedRecordIndex()) {
        Style.TextColor = QColor(Qt::white);
        Style.Color = QColor(0x00, 0x00, 0x80);
    }
}

void TF_Nota_Entrada_Novo::view_ImportacaoXmlCheckPropertiesEditValueChanged(QObject*)
{
    if (!Q_ImportaXML->Active() || Q_ImportaXML->IsEmpty())
        return;
    const QString especie = nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "ESPECIE");
    const TBookmark atual = Q_ImportaXML->GetBookmark();
    bool misturado = false;
    if (Q_ImportaXML->State() == dsEdit)
        Q_ImportaXML->Post();
    Q_ImportaXML->DisableControls();
    try {
        Q_ImportaXML->First();
        while (!Q_ImportaXML->Eof()) {
            if (Q_ImportaXML->FieldByName(QStringLiteral("CHECK_XML"))->AsInteger() == 1 && nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "ESPECIE") != especie)
                misturado = true;
            Q_ImportaXML->Next();
        }
        Q_ImportaXML->GotoBookmark(atual);
    } catch (...) {
        Q_ImportaXML->EnableControls();
        throw;
    }
    Q_ImportaXML->EnableControls();
    if (!misturado)
        return;
    AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::MisturaEspecies, nota_entrada_novo_importacao_xml_local::kVermelho);
    Q_ImportaXML->Edit();
    Q_ImportaXML->FieldByName(QStringLiteral("CHECK_XML"))->SetAsInteger(0);
    Q_ImportaXML->Post();
    Abort();
}

namespace {
namespace nota_entrada_novo_importacao_xml_local {
// Sets every row's mark, keeping the current row.
void marcaTodos(TQuery* q, TcxGridTableView* view, const std::function<int(int)>& nova)
{
    if (!q->Active() || q->IsEmpty())
        return;
    const TBookmark atual = q->GetBookmark();
    view->BeginUpdate();
    q->DisableControls();
    auto fim = [&] {
        if (q->BookmarkValid(atual))
            q->GotoBookmark(atual);
        q->EnableControls();
        view->EndUpdate();
    };
    try {
        q->First();
        while (!q->Eof()) {
            TField* f = q->FieldByName(QStringLiteral("CHECK_XML"));
            const int valor = nova(f->IsNull() ? -1 : int(f->AsInteger()));
            q->Edit();
            f->SetAsInteger(valor);
            q->Post();
            q->Next();
        }
    } catch (...) {
        fim();
        throw;
    }
    fim();
}
} // namespace nota_entrada_novo_importacao_xml_local
} // namespace

void TF_Nota_Entrada_Novo::b_SelecionarTodosClick(QObject*)
{
    nota_entrada_novo_importacao_xml_local::marcaTodos(Q_ImportaXML, view_ImportacaoXml, [](int) { return 1; });
}

void TF_Nota_Entrada_Novo::b_DesmarcarTodosClick(QObject*)
{
    nota_entrada_novo_importacao_xml_local::marcaTodos(Q_ImportaXML, view_ImportacaoXml, [](int) { return 0; });
}

void TF_Nota_Entrada_Novo::b_InverterSelecaoClick(QObject*)
{
    nota_entrada_novo_importacao_xml_local::marcaTodos(Q_ImportaXML, view_ImportacaoXml, [](int v) { return v == 1 ? 0 : 1; });
}

void TF_Nota_Entrada_Novo::btnExportaExcelClick(QObject*)
{
    if (Q_ImportaXML->Active() && !Q_ImportaXML->IsEmpty())
        U_Rotinas_BD::ExportaGridExcel(grd_ImportacaoXml);
}

void TF_Nota_Entrada_Novo::cbExibiDocumentosImportacaoXmllgnoradaClick(QObject* Sender)
{
    if (pgPrincipal->ActivePage() == tsImportacaoXML)
        btnLocalizaClick(Sender);
    const bool ignorados = cbExibiDocumentosImportacaoXmllgnorada->Checked();
    btnIgnorarImportacao->SetVisible(!ignorados);
    btnDesfazerIgnorarImportacao->SetVisible(ignorados);
}

int TF_Nota_Entrada_Novo::QuantidadeMarcadas()
{
    int n = 0;
    if (!Q_ImportaXML->Active())
        return 0;
    const TBookmark atual = Q_ImportaXML->GetBookmark();
    Q_ImportaXML->DisableControls();
    for (Q_ImportaXML->First(); !Q_ImportaXML->Eof(); Q_ImportaXML->Next())
        if (Q_ImportaXML->FieldByName(QStringLiteral("CHECK_XML"))->AsInteger() == 1)
            ++n;
    if (Q_ImportaXML->BookmarkValid(atual))
        Q_ImportaXML->GotoBookmark(atual);
    Q_ImportaXML->EnableControls();
    return n;
}

int TF_Nota_Entrada_Novo::QuantidadeAutorizadasMarcadas()
{
    int n = 0;
    if (!Q_ImportaXML->Active())
        return 0;
    Q_ImportaXML->DisableControls();
    TBookmark primeira;
    for (Q_ImportaXML->First(); !Q_ImportaXML->Eof(); Q_ImportaXML->Next())
        if (Q_ImportaXML->FieldByName(QStringLiteral("CHECK_XML"))->AsInteger() == 1
            && nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "SITUACAO").toUpper() == QLatin1String("AUTORIZADA")) {
            if (!primeira)
                primeira = Q_ImportaXML->GetBookmark();
            ++n;
        }
    // The marked authorized document becomes the current row, the one the checks read.
    if (primeira)
        Q_ImportaXML->GotoBookmark(primeira);
    Q_ImportaXML->EnableControls();
    return n;
}

// The invoice list's parameters and current invoice, put back once an import has used the list.
void TF_Nota_Entrada_Novo::guardaFiltroDaLista()
{
    FiltroDaLista f;
    f.aberta = Q_Nota_Entrada->Active();
    for (int i = 0; i < Q_Nota_Entrada->ParamCount(); ++i)
        f.parametros.push_back({Q_Nota_Entrada->Params().Items(i)->Name(), Q_Nota_Entrada->Params().Items(i)->Value()});
    if (f.aberta && !Q_Nota_Entrada->IsEmpty())
        f.atual = Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value();
    filtroGuardado_ = std::move(f);
}

void TF_Nota_Entrada_Novo::DevolveFiltroDaLista(TQuery* q)
{
    if (!filtroGuardado_ || q != Q_Nota_Entrada || q->Active() || !filtroGuardado_->aberta)
        return;
    for (const auto& [nome, valor] : filtroGuardado_->parametros)
        if (TParam* p = q->Params().FindParam(nome); p && !(p->Value() == valor))
            p->SetValue(valor);
    filtroGuardado_->devolvido = true;
}

void TF_Nota_Entrada_Novo::restauraFiltroDaLista()
{
    if (!filtroGuardado_)
        return;
    const FiltroDaLista f = std::move(*filtroGuardado_);
    filtroGuardado_.reset();
    TQuery* q = Q_Nota_Entrada;
    // Reopened by the detail form with this filter and nothing since: it is the clerk's list.
    const bool devolvida = f.devolvido && q->Active();
    if (!devolvida) {
        if (!f.aberta && !q->Active())
            return;
        q->Close();
        for (const auto& [nome, valor] : f.parametros)
            if (TParam* p = q->Params().FindParam(nome); p && !(p->Value() == valor))
                p->SetValue(valor);
        if (!f.aberta)
            return;
        q->Open();
    }
    if (!f.atual.IsNull())
        q->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), f.atual);
}

void TF_Nota_Entrada_Novo::b_importa_notaClick(QObject* Sender)
{
    const int marcadas = QuantidadeAutorizadasMarcadas();
    if (marcadas == 0) {
        AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::NenhumaNota, nota_entrada_novo_importacao_xml_local::kVermelho);
        return;
    }
    if (marcadas > 1) {
        AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::MaisDeUma, nota_entrada_novo_importacao_xml_local::kVermelho);
        MessageDlg(nota_entrada_novo_importacao_xml_local::txt::MaisDeUma, mtWarning, {mbOK});
        return;
    }
    if (TDatabase* db = Q_ImportaXML->Database(); db && db->InTransaction())
        db->Commit();
    redtResultado->clear();

    const QString chave = nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "CHAVE").trimmed();
    const QString xml = nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "XML");
    const QString evento = nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "EVENTO");
    const Variant numero = Q_ImportaXML->FieldByName(QStringLiteral("NNF"))->Value();
    const QString especie = nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "ESPECIE").toUpper();
    const Variant id = Q_ImportaXML->FieldByName(QStringLiteral("ID_MDECONSULTARETORNO"))->Value();
    const QString situacaoListada = nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "SITUACAO").toUpper();
    const Variant empresa = empresaSelecionada();

    bool falhou = true;
    try {
        if (xml == QStringLiteral("Não"))
            MensagemSituacaoNota(nota_entrada_novo_importacao_xml_local::txt::XmlNaoEncontrado + chave, false);
        else {
            auto q = nota_entrada_novo_importacao_xml_local::NovaConsulta(QStringLiteral("SELECT KORVEL_FIS.PKG_MDE.FN_SITUACAO_CHAVE(:EMPRESA, :ESPECIE, :CHAVE) SITUACAO FROM DUAL"));
            q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
            q->ParamByName(QStringLiteral("ESPECIE"))->SetAsString(especie);
            q->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
            q->Open();
            const QString situacao = q->FieldByName(QStringLiteral("SITUACAO"))->AsString();
            static const QStringList impedem = {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("DO"),
                                                QStringLiteral("OR"), QStringLiteral("X")};
            if (situacao.contains(QLatin1String("CANCELADA"))) {
                auto u = nota_entrada_novo_importacao_xml_local::NovaConsulta(QStringLiteral(
                    "UPDATE KORVEL_FIS.MDE_CONSULTARETORNO SET SITUACAO_NFE = 'CANCELADA' WHERE ID_MDECONSULTARETORNO = :ID"));
                u->ParamByName(QStringLiteral("ID"))->SetValue(id);
                nota_entrada_novo_importacao_xml_local::executaAvulso(u.get(), Q_ImportaXML);
                MensagemSituacaoNota((especie == QLatin1String("CTE") ? nota_entrada_novo_importacao_xml_local::txt::CteCancelado : nota_entrada_novo_importacao_xml_local::txt::NfeCancelada) + chave, true);
            } else if (!situacao.contains(QLatin1String("AUTORIZADA"))) {
                MensagemSituacaoNota(situacao, false);
            } else if (situacaoListada == QLatin1String("CANCELADA")) {
                MensagemSituacaoNota(nota_entrada_novo_importacao_xml_local::txt::NotaCancelada + QStringLiteral(" Chave de acesso: ") + chave, false);
            } else if (impedem.contains(evento)) {
                MensagemSituacaoNota(nota_entrada_novo_importacao_xml_local::txt::EventoImpede + chave, false);
            } else {
                // The mapping form reopens the invoice list on the new invoice alone to close it:
                // afterwards the list is its own again, with its filter and its current invoice.
                guardaFiltroDaLista();
                try {
                    ImportaDocumentoXML(empresa, chave, especie, numero);
                } catch (...) {
                    restauraFiltroDaLista();
                    throw;
                }
                restauraFiltroDaLista();
                falhou = false;
            }
        }
    } catch (const EAbort&) {
        falhou = true;
    }
    if (falhou) {
        AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::NaoGerado + chave, nota_entrada_novo_importacao_xml_local::kVermelho);
        AdicionaResultado(QString(), nota_entrada_novo_importacao_xml_local::kPreto);
    }
    const bool limpa = vLimpaMemo;
    vLimpaMemo = !falhou && limpa;
    try {
        recarregaImportacaoXml(Sender != nullptr);
    } catch (...) {
        vLimpaMemo = true;
        throw;
    }
    vLimpaMemo = true;
}

QString TF_Nota_Entrada_Novo::VersaoDocumentoXML(const QString& xml, const QString& especie, const QString& chave)
{
    if (especie.toUpper() != QLatin1String("CTE")) {
        QString versao;
        if (xml.contains(QLatin1String("versao=\"2.00\"")))
            versao = QStringLiteral("2.00");
        else {
            if (xml.contains(QLatin1String("versao=\"3.10\"")))
                versao = QStringLiteral("3.10");
            if (xml.contains(QLatin1String("versao=\"4.00\"")))
                versao = QStringLiteral("4.00");
        }
        return versao;
    }
    Ref<IXMLDocument> doc = NewXMLDocument();
    doc->LoadFromXML(xml);
    if (doc->DocumentElement() && doc->DocumentElement()->LocalName() == QLatin1String("GTVeProc")) {
        AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::Gtve, nota_entrada_novo_importacao_xml_local::kVermelho);
        auto u = nota_entrada_novo_importacao_xml_local::NovaConsulta(QStringLiteral(
            "UPDATE KORVEL_FIS.MDE_CONSULTARETORNO SET SITUACAO_NFE = 'GTVe', ARQUIVO_XML_INVALIDO = 'S', IGNORAR_IMPORTACAO = 1\n"
            " WHERE CHAVE_ACESSO = :CHAVE"));
        QString doDocumento = chave.trimmed();
        if (doDocumento.isEmpty() && Q_ImportaXML->Active() && !Q_ImportaXML->IsEmpty())
            doDocumento = nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "CHAVE").trimmed();
        u->ParamByName(QStringLiteral("CHAVE"))->SetAsString(doDocumento);
        nota_entrada_novo_importacao_xml_local::executaAvulso(u.get(), Q_ImportaXML);
        AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::GtveRemovida, nota_entrada_novo_importacao_xml_local::kPreto);
        Abort();
    }
    return procCTe_v200::GetcteProc(doc)->Get_versao();
}

void TF_Nota_Entrada_Novo::ImportaCTeXML(const QString& xml, const QString& especie)
{
    const QString versao = VersaoDocumentoXML(xml, especie);
    if (versao != QLatin1String("4.00") && versao != QLatin1String("3.00")) {
        AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::VersaoNaoSuportada, nota_entrada_novo_importacao_xml_local::kVermelho);
        Abort();
    }
    criaFormMapeamento(xml)->leDocumento(especie);
}

MapeamentoXml* TF_Nota_Entrada_Novo::criaFormMapeamento(const QString& xml)
{
    return abreImportacao(Aberturas().criaMapeamento, this, xml);
}

namespace {
namespace nota_entrada_novo_importacao_xml_local {
// Releases the mapping form an import created, however the import ends.
class FormMapeamentoDaImportacao {
public:
    ~FormMapeamentoDaImportacao()
    {
        if (auto* f = atual(); f && f != antes_)
            f->libera();
    }

private:
    static MapeamentoXml* atual() { return Aberturas().mapeamentoAtual ? Aberturas().mapeamentoAtual() : nullptr; }
    MapeamentoXml* antes_ = atual();
};
} // namespace nota_entrada_novo_importacao_xml_local
} // namespace

void TF_Nota_Entrada_Novo::ImportaDocumentoXML(const Variant& empresa, const QString& chave, const QString& especie,
                                               const Variant&)
{
    Q_ParametrosEDoc->Close();
    Q_ParametrosEDoc->Open();
    codEmpresa = empresa;
    QString xml;
    nota_entrada_novo_importacao_xml_local::FormMapeamentoDaImportacao guarda;
    try {
        auto q = nota_entrada_novo_importacao_xml_local::NovaConsulta(QStringLiteral(
            "SELECT ARQUIVO_XML FROM KORVEL_FIS.MDE_XMLNFE WHERE CHAVE_ACESSO = TRIM(:CHAVE) ORDER BY ID_MDEXMLNFE DESC"));
        q->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
        q->Open();
        if (q->IsEmpty() || q->FieldByName(QStringLiteral("ARQUIVO_XML"))->IsNull()) {
            AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::XmlDaChave + chave + QStringLiteral(" não encontrada!"), nota_entrada_novo_importacao_xml_local::kVermelho);
            Abort();
        }
        xml = q->FieldByName(QStringLiteral("ARQUIVO_XML"))->AsString();
        if (especie == QLatin1String("CTE"))
            ImportaCTeXML(xml, especie);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::ErroImportar + ExceptionMessage(e) + QStringLiteral(" - Chave de Acesso: ") + chave, nota_entrada_novo_importacao_xml_local::kVermelho);
        Abort();
    }
    if (especie == QLatin1String("NFE")) {
        if (VersaoDocumentoXML(xml, especie) != QLatin1String("4.00")) {
            AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::VersaoNaoSuportada + QStringLiteral(" Chave de Acesso: ") + chave, nota_entrada_novo_importacao_xml_local::kVermelho);
            Abort();
        }
        try {
            auto* f = criaFormMapeamento(xml);
            f->defineEmpresa(empresa.AsFloat(), nota_entrada_novo_importacao_xml_local::campoTexto(Q_ParametrosEDoc, "UF"));
            f->defineChave(chave);
            f->leDocumento(QStringLiteral("NFE"));
        } catch (const std::exception& e) {
            AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::ErroImportar + ExceptionMessage(e) + QStringLiteral(" - Chave de Acesso: ") + chave, nota_entrada_novo_importacao_xml_local::kVermelho);
            Abort();
        }
        Q_ConsultaNota->Close();
        Q_ConsultaNota->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        Q_ConsultaNota->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
        Q_ConsultaNota->Open();
        if (!Q_ConsultaNota->IsEmpty()) {
            AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::JaExiste + QStringLiteral("\r\rDocumento: ") + nota_entrada_novo_importacao_xml_local::campoTexto(Q_ConsultaNota, "NOTA_ENTRADA")
                                  + QStringLiteral("\r") + QStringLiteral("Data de Entrada: ")
                                  + nota_entrada_novo_importacao_xml_local::campoTexto(Q_ConsultaNota, "DATA_ENTRADA") + QStringLiteral("\r")
                                  + QStringLiteral("Chave de Acesso: ") + chave,
                              nota_entrada_novo_importacao_xml_local::kVermelho);
            Abort();
        }
        auto f = nota_entrada_novo_importacao_xml_local::NovaConsulta(QStringLiteral(
            "SELECT MIN(F.CODIGO_FORNECEDOR) CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F, KORVEL_VEN.ENTIDADE E\n"
            " WHERE E.ID_ENTIDADE = F.ID_ENTIDADE AND E.CPF_CNPJ = :CNPJ"));
        MapeamentoXml* mapeamento = abreImportacao(Aberturas().mapeamentoAtual);
        f->ParamByName(QStringLiteral("CNPJ"))->SetAsString(mapeamento->cnpjEmitente());
        f->Open();
        if (f->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->IsNull()) {
            AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::FornecedorNaoCadastrado + chave + DoEmitente(mapeamento->cnpjEmitente()), nota_entrada_novo_importacao_xml_local::kVermelho);
            Abort();
        }
        mapeamento->defineFornecedor(f->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsFloat());
    }
    const QString versao = VersaoDocumentoXML(xml, especie);
    const bool aceita = especie == QLatin1String("NFE") ? versao == QLatin1String("4.00")
                                                       : versao == QLatin1String("3.00") || versao == QLatin1String("4.00");
    if (!aceita) {
        AdicionaResultado(nota_entrada_novo_importacao_xml_local::txt::VersaoNaoSuportada + QStringLiteral(" Chave de Acesso: ") + chave, nota_entrada_novo_importacao_xml_local::kVermelho);
        Abort();
    }
    // The mapping form creates the invoice, closes it and opens it in the detail form.
    MapeamentoXml* mapeamento = abreImportacao(Aberturas().mapeamentoAtual);
    mapeamento->defineEmpresa(empresa.AsFloat(), nota_entrada_novo_importacao_xml_local::campoTexto(Q_ParametrosEDoc, "UF"));
    mapeamento->defineChave(chave);
    mapeamento->defineEspecie(especie);
    mapeamento->mostra();
}

namespace {
namespace nota_entrada_novo_importacao_xml_local {
// Sets the current document's ignore flag after the clerk's confirmation; true when it was set.
bool marcaIgnorada(TQuery* lista, const QString& pergunta, int valor)
{
    if (!lista->Active() || lista->IsEmpty())
        return false;
    if (MessageDlg(pergunta, mtConfirmation, {mbYes, mbNo}) != mrYes)
        return false;
    auto u = NovaConsulta(QStringLiteral(
        "UPDATE KORVEL_FIS.MDE_CONSULTARETORNO SET IGNORAR_IMPORTACAO = :VALOR WHERE ID_MDECONSULTARETORNO = :ID"));
    u->ParamByName(QStringLiteral("VALOR"))->SetAsInteger(valor);
    u->ParamByName(QStringLiteral("ID"))->SetValue(lista->FieldByName(QStringLiteral("ID_MDECONSULTARETORNO"))->Value());
    executaAvulso(u.get(), lista);
    return true;
}
} // namespace nota_entrada_novo_importacao_xml_local
} // namespace

void TF_Nota_Entrada_Novo::btnIgnorarImportacaoClick(QObject* Sender)
{
    if (nota_entrada_novo_importacao_xml_local::marcaIgnorada(Q_ImportaXML, nota_entrada_novo_importacao_xml_local::txt::ConfirmaIgnorar, 1))
        recarregaImportacaoXml(Sender != nullptr);
}

void TF_Nota_Entrada_Novo::btnDesfazerIgnorarImportacaoClick(QObject* Sender)
{
    if (nota_entrada_novo_importacao_xml_local::marcaIgnorada(Q_ImportaXML, nota_entrada_novo_importacao_xml_local::txt::ConfirmaDesfazer, 0))
        recarregaImportacaoXml(Sender != nullptr);
}

void TF_Nota_Entrada_Novo::btnForcarDownloadXMLClick(QObject* Sender)
{
    if (!Q_ImportaXML->Active() || Q_ImportaXML->IsEmpty())
        return;
    const QString chave = nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "CHAVE");
    view_ImportacaoXml->BeginUpdate();
    auto fim = [this, &chave] {
        if (Q_ImportaXML->Active())
            Q_ImportaXML->Locate(QStringLiteral("CHAVE"), Variant(chave));
        view_ImportacaoXml->EndUpdate();
    };
    try {
        auto q = nota_entrada_novo_importacao_xml_local::NovaConsulta(QStringList{
            QStringLiteral("BEGIN"),
            QStringLiteral("  KORVEL_FIS.PKG_MDE.PR_EXPORTA_XML(:EMPRESA, :ESPECIE, :EMISSAO, :NUMERO, :CHAVE, :NSU, :HANDLE);"),
            QStringLiteral("  COMMIT;"),
            QStringLiteral("END;"),
        }.join(QLatin1Char('\n')));
        q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(Q_ImportaXML->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
        q->ParamByName(QStringLiteral("ESPECIE"))->SetAsString(nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "ESPECIE"));
        q->ParamByName(QStringLiteral("EMISSAO"))->SetValue(Q_ImportaXML->FieldByName(QStringLiteral("DTEMISSAO"))->Value());
        q->ParamByName(QStringLiteral("NUMERO"))->SetValue(Q_ImportaXML->FieldByName(QStringLiteral("NNF"))->Value());
        q->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
        q->ParamByName(QStringLiteral("NSU"))->SetValue(Q_ImportaXML->FieldByName(QStringLiteral("NSU"))->Value());
        q->ParamByName(QStringLiteral("HANDLE"))->SetValue(Q_ImportaXML->FieldByName(QStringLiteral("HANDLE"))->Value());
        q->ExecSQL();
        recarregaImportacaoXml(Sender != nullptr);
        if (Q_ImportaXML->Locate(QStringLiteral("CHAVE"), Variant(chave)) && nota_entrada_novo_importacao_xml_local::campoTexto(Q_ImportaXML, "XML") == QStringLiteral("Não"))
            MessageDlg(nota_entrada_novo_importacao_xml_local::txt::XmlIndisponivel, mtWarning, {mbOK});
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

void TF_Nota_Entrada_Novo::cxButton2Click(QObject*) { abreImportacao(Aberturas().exportaXml, *this); }

void TF_Nota_Entrada_Novo::ConectaManagerEDoc()
{
    Q_ParametrosEDoc->Close();
    Q_ParametrosEDoc->Open();
    bool completo = true;
    for (const ParametroManager& e : kParametrosManager)
        if (Q_ParametrosEDoc->FieldByName(QString::fromLatin1(e.campo))->IsNull()) {
            AdicionaResultado(QString::fromUtf8(e.aviso), nota_entrada_novo_importacao_xml_local::kVermelho);
            completo = false;
        }
    e_delimitador = nota_entrada_novo_importacao_xml_local::campoTexto(Q_ParametrosEDoc, "EDOC_DELIMITADOR");
    if (e_delimitador.isEmpty())
        e_delimitador = QStringLiteral("|");
    const QString cnpj = nota_entrada_novo_importacao_xml_local::campoTexto(Q_ParametrosEDoc, "CNPJ");
    if (!completo)
        throw Exception(nota_entrada_novo_importacao_xml_local::txt::HostNaoConfigurado + cnpj);
    ServerURL = EnderecoManager(nota_entrada_novo_importacao_xml_local::campoTexto(Q_ParametrosEDoc, "XML_HOST"), nota_entrada_novo_importacao_xml_local::campoTexto(Q_ParametrosEDoc, "XML_PORTA"));
    AdicionaResultado(QStringLiteral("Conectado no e-Doc (") + ServerURL + QStringLiteral("). CNPJ: ") + cnpj, nota_entrada_novo_importacao_xml_local::kPreto);
}

} // namespace korvel::invoices
