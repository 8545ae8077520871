// The referenced-documents dialog of an incoming invoice. It edits the current row of the detail
// form's related-documents list: one page per kind of document, lookups and searches that
// identify what the clerk typed; the list's save rules decide what is stored.
#include "invoices/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Documentos_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

// Starts null. The destructor resets it only when it still points at the object being destroyed,
// so code that reaches the dialog through this pointer has to test it first.
TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo* F_Nota_entrada_Detalhe_Documento_Referenciados_Novo = nullptr;

namespace {
namespace nota_entrada_detalhe_documento_referenciados_novo_local {

// Key column of the invoice being edited. chaveNota() reads it, and its value is bound as :NOTA
// wherever a query has to leave out this invoice or the documents it already relates.
const QString kNotaRef = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

// The suppliers and clients that own the incoming invoices a search offers.
const char* const kNotasEntradaParceiros =
    "SELECT /*PRG #1754*/ TO_CHAR(N.NOTA_ENTRADA) \"Número Documento\", N.SERIE \"Série\", N.ESPECIE \"Espécie\", C.RAZAO_SOCIAL \"Fornecedor/Cliente\","
    " N.SEQUENCIAL_NOTA_ENTRADA \"Sequencial\", N.DATA_ENTRADA \"Data\" FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_FIN.CLIENTE C"
    " WHERE C.CODIGO_CLIENTE = N.CODIGO_CLIENTE AND (C.CGC = :CGC OR :CGC IS NULL) %1"
    " UNION ALL SELECT TO_CHAR(N.NOTA_ENTRADA), N.SERIE, N.ESPECIE, F.RAZAO_SOCIAL, N.SEQUENCIAL_NOTA_ENTRADA, N.DATA_ENTRADA"
    " FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR AND (F.CGC = :CGC OR :CGC IS NULL) %1";
// Extra condition for the %1 marks of kNotasEntradaParceiros. QString::arg replaces every
// occurrence of %1, so a single call restricts both halves of the union. It drops invoices in
// status R or C, the invoice being edited itself, and those already related to it. Any query that
// includes it must bind :NOTA.
const char* const kNotaEntradaLivre =
    " AND N.SITUACAO NOT IN ('R', 'C') AND N.SEQUENCIAL_NOTA_ENTRADA <> :NOTA AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D"
    " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND D.NOTA_ENTRADA_RELACIONADA = N.SEQUENCIAL_NOTA_ENTRADA)";

// The romaneios carried by the invoice's supplier as carrier, or that carry an outgoing invoice
// to it as client (or, for a client that is no supplier, to the client of the supplier's code).
const char* const kRomaneiosDoFornecedor =
    "SELECT R.SEQUENCIAL_ROMANEIO FROM KORVEL_VEN.ROMANEIO R, KORVEL_VEN.TRANSPORTADORA T, KORVEL_MAT.FORNECEDOR F"
    " WHERE T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND T.ID_ENTIDADE = F.ID_ENTIDADE"
    " UNION SELECT S.SEQUENCIAL_ROMANEIO FROM KORVEL_MAT.NOTA_SAIDA S, KORVEL_FIN.CLIENTE CL, KORVEL_MAT.FORNECEDOR F"
    " WHERE CL.CODIGO_CLIENTE = S.CODIGO_CLIENTE AND F.ID_ENTIDADE(+) = CL.ID_ENTIDADE"
    " AND NVL(F.CODIGO_FORNECEDOR, CL.CODIGO_CLIENTE) = :CODIGO_FORNECEDOR";

// The CT-e a partner entity takes part in, authorized and related by no other invoice.
const char* const kCtesDoParceiro =
    " FROM KORVEL_FIS.CTE C, KORVEL_VEN.ENTIDADE E WHERE C.SITUACAO = 'A' AND E.ID_ENTIDADE = :ENTIDADE"
    " AND :ENTIDADE IN (C.EMITENTE_ID_ENTIDADE, C.REMETENTE_ID_ENTIDADE, C.DESTINATARIO_ID_ENTIDADE, C.TOMADOR_ID_ENTIDADE, C.EXPEDIDOR_ID_ENTIDADE)"
    " AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D WHERE D.ID_CTE = C.ID_CTE AND D.SEQUENCIAL_NOTA_ENTRADA <> :NOTA)";

// Text made only of blanks counts as empty, so a field holding spaces is handled like one never
// filled.
bool vazioRef(const QString& s) { return s.trimmed().isEmpty(); }

// The company caption and its label, as every page starts.
TLabel* empresaRef(QWidget* p, const char* nome)
{
    // Captions stand at x = 10 and values at x = 124, the two columns the page builders line up
    // on.
    legendaDocumentos(p, QStringLiteral("Empresa"), 10, 10);
    return controleDocumentos<TLabel>(p, nome, 124, 13, 460, 18);
}

} // namespace nota_entrada_detalhe_documento_referenciados_novo_local
} // namespace

// The incoming invoice's page.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::criaPaginaNotaEntrada()
{
    // The controls receive only field names here. They show and store nothing until Liga gives
    // them the data source of the detail form's list.
    QWidget* p = ts_nota_entrada;
    txt_empresa_ne = nota_entrada_detalhe_documento_referenciados_novo_local::empresaRef(p, "txt_empresa_ne");
    legendaDocumentos(p, QStringLiteral("CNPJ/CPF"), 10, 40);
    edt_fornecedor_cliente_ne = controleDocumentos<TDBEdit>(p, "edt_fornecedor_cliente_ne", 124, 40, 150, 24);
    // On this page CODIGO_FORNECEDOR holds the CNPJ/CPF of the partner, not a supplier code. The
    // cattle reception's page binds the same column to a real supplier code, which is one reason
    // why a change of page clears the row's fields.
    edt_fornecedor_cliente_ne->SetDataField(QStringLiteral("CODIGO_FORNECEDOR"));
    b_fornecedor_cliente_ne = lupaDocumentos(p, "b_fornecedor_cliente_ne", 276, 40);
    txt_fornecedor_cliente_ne = controleDocumentos<TDBText>(p, "txt_fornecedor_cliente_ne", 306, 44, 290, 18);
    // Filled by the exit handlers of the partner and the number; the clerk never types the name.
    txt_fornecedor_cliente_ne->SetDataField(QStringLiteral("CLIENTE_FORNECEDOR"));
    legendaDocumentos(p, QStringLiteral("Número"), 10, 70);
    edt_numero_nota_ne = controleDocumentos<TDBEdit>(p, "edt_numero_nota_ne", 124, 70, 150, 24);
    // NUMERO_DOCUMENTO is shared by the incoming, outgoing and producer invoice pages, and the
    // CT-e lookup writes it too. Whatever one page leaves there would show on the next.
    edt_numero_nota_ne->SetDataField(QStringLiteral("NUMERO_DOCUMENTO"));
    b_numero_nota_ne = lupaDocumentos(p, "b_numero_nota_ne", 276, 70);
    legendaDocumentos(p, QStringLiteral("Entrada"), 306, 70, 60);
    txt_data_entrada_ne = controleDocumentos<TDBText>(p, "txt_data_entrada_ne", 370, 74, 120, 18);
    txt_data_entrada_ne->SetDataField(QStringLiteral("DATA_ENTRADA"));
    legendaDocumentos(p, QStringLiteral("Espécie / Série"), 10, 100);
    edt_especie_ne = controleDocumentos<TDBEdit>(p, "edt_especie_ne", 124, 100, 70, 24);
    edt_especie_ne->SetDataField(QStringLiteral("ESPECIE"));
    edt_serie_ne = controleDocumentos<TDBEdit>(p, "edt_serie_ne", 198, 100, 60, 24);
    edt_serie_ne->SetDataField(QStringLiteral("SERIE"));
    legendaDocumentos(p, QStringLiteral("Chave Acesso"), 10, 130);
    edt_chave_ne = controleDocumentos<TDBEdit>(p, "edt_chave_ne", 124, 130, 420, 24);
    edt_chave_ne->SetDataField(QStringLiteral("CHAVE_ACESSO"));
    // The caption is kept in a member because FormShow shows or hides it together with its edit,
    // depending on whether the invoice's allotment is manual.
    lblValorRateio = legendaDocumentos(p, QStringLiteral("Valor Rateio"), 10, 160);
    DBEditValorRateio = controleDocumentos<TDBEdit>(p, "DBEditValorRateio", 124, 160, 120, 24);
    DBEditValorRateio->SetDataField(QStringLiteral("VALOR_RATEIO"));
}

// The outgoing invoice's page, by invoice or by romaneio.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::criaPaginaNotaSaida()
{
    // A romaneio can be given alone or used to narrow the search for one invoice. The exit
    // handlers of both fields keep the two values consistent with each other.
    QWidget* p = ts_nota_saida;
    txt_empresa_ns = nota_entrada_detalhe_documento_referenciados_novo_local::empresaRef(p, "txt_empresa_ns");
    legendaDocumentos(p, QStringLiteral("Romaneio"), 10, 40);
    edt_romaneio_ns = controleDocumentos<TDBEdit>(p, "edt_romaneio_ns", 124, 40, 120, 24);
    edt_romaneio_ns->SetDataField(QStringLiteral("SEQUENCIAL_ROMANEIO"));
    b_romaneio_ns = lupaDocumentos(p, "b_romaneio_ns", 246, 40);
    legendaDocumentos(p, QStringLiteral("Número"), 10, 70);
    edt_numero_nota_ns = controleDocumentos<TDBEdit>(p, "edt_numero_nota_ns", 124, 70, 120, 24);
    edt_numero_nota_ns->SetDataField(QStringLiteral("NUMERO_DOCUMENTO"));
    b_numero_nota_ns = lupaDocumentos(p, "b_numero_nota_ns", 246, 70);
    // Despite the control's name it shows the client's name, read from CLIENTE_FORNECEDOR, and not
    // a document number.
    txt_numero_documento_ns = controleDocumentos<TDBText>(p, "txt_numero_documento_ns", 276, 74, 320, 18);
    txt_numero_documento_ns->SetDataField(QStringLiteral("CLIENTE_FORNECEDOR"));
    legendaDocumentos(p, QStringLiteral("Espécie / Série"), 10, 100);
    edt_especie_ns = controleDocumentos<TDBEdit>(p, "edt_especie_ns", 124, 100, 70, 24);
    edt_especie_ns->SetDataField(QStringLiteral("ESPECIE"));
    edt_serie_ns = controleDocumentos<TDBEdit>(p, "edt_serie_ns", 198, 100, 60, 24);
    edt_serie_ns->SetDataField(QStringLiteral("SERIE"));
    legendaDocumentos(p, QStringLiteral("Chave Acesso"), 10, 130);
    edt_chave_ns = controleDocumentos<TDBEdit>(p, "edt_chave_ns", 124, 130, 420, 24);
    edt_chave_ns->SetDataField(QStringLiteral("CHAVE_ACESSO"));
}

// The cattle reception's page.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::criaPaginaRecebimentoGado()
{
    // TabNFP is the cattle reception's page (document type RG) and TabNP the producer invoice's
    // (type NP). The two names are easy to confuse when FormShow is changed.
    QWidget* p = TabNFP;
    txt_empresa_rg = nota_entrada_detalhe_documento_referenciados_novo_local::empresaRef(p, "txt_empresa_rg");
    legendaDocumentos(p, QStringLiteral("Fornecedor"), 10, 40);
    edtforn = controleDocumentos<TDBEdit>(p, "edtforn", 124, 40, 100, 24);
    // Here the column holds the supplier's code, with 0 standing for all suppliers. It acts as a
    // filter for the producer invoice search.
    edtforn->SetDataField(QStringLiteral("CODIGO_FORNECEDOR"));
    B_FORN = lupaDocumentos(p, "B_FORN", 226, 40);
    txtDescricaoFornecedor = controleDocumentos<TDBText>(p, "txtDescricaoFornecedor", 256, 44, 340, 18);
    txtDescricaoFornecedor->SetDataField(QStringLiteral("DESCRICAO_FORNECEDOR"));
    legendaDocumentos(p, QStringLiteral("Nota Produtor"), 10, 70);
    EDTnfp = controleDocumentos<TDBEdit>(p, "EDTnfp", 124, 70, 100, 24);
    // The clerk enters the internal id of the producer invoice; its number and issue date appear
    // beside it in DESCRICAO_NOTA.
    EDTnfp->SetDataField(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"));
    BT_NFP = lupaDocumentos(p, "BT_NFP", 226, 70);
    txtDescricaoNota = controleDocumentos<TDBText>(p, "txtDescricaoNota", 256, 74, 340, 18);
    txtDescricaoNota->SetDataField(QStringLiteral("DESCRICAO_NOTA"));
    legendaDocumentos(p, QStringLiteral("Série / Valor"), 10, 100);
    edtSerie = controleDocumentos<TDBEdit>(p, "edtSerie", 124, 100, 60, 24);
    edtSerie->SetDataField(QStringLiteral("SERIE"));
    Editvalor = controleDocumentos<TDBEdit>(p, "Editvalor", 188, 100, 110, 24);
    // Locked together with the series once EDTnfpExit has found the producer invoice, since both
    // values then come from that invoice.
    Editvalor->SetDataField(QStringLiteral("VALOR_TOTAL"));
    legendaDocumentos(p, QStringLiteral("Recebimento"), 10, 130);
    edtRecebimento = controleDocumentos<TDBEdit>(p, "edtRecebimento", 124, 130, 100, 24);
    edtRecebimento->SetDataField(QStringLiteral("ID_RECEBIMENTO_GADO"));
    b_recebimento = lupaDocumentos(p, "b_recebimento", 226, 130);
    legendaDocumentos(p, QStringLiteral("Frete"), 256, 130, 50);
    txtValorFrete = controleDocumentos<TDBText>(p, "txtValorFrete", 310, 134, 120, 18);
    txtValorFrete->SetDataField(QStringLiteral("VALOR_FRETE"));
}

// The producer invoice's page.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::criaPaginaNotaProdutor()
{
    QWidget* p = TabNP;
    // The dialog owns this query, and Qt deletes it with the dialog. It is only prepared here;
    // FormShow opens it, so building the form needs no access to the database.
    Q_modeloDocumentoFiscal = new TQuery(this);
    Q_modeloDocumentoFiscal->setObjectName(QStringLiteral("Q_modeloDocumentoFiscal"));
    Q_modeloDocumentoFiscal->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_modeloDocumentoFiscal->SQL().Add(QStringLiteral("SELECT /*PRG #1754*/ MODELO_DOCUMENTO_FISCAL, DESCRICAO_DOCUMENTO_FISCAL"
                                                      " FROM KORVEL_FIS.MODELO_DOCUMENTO_FISCAL ORDER BY DESCRICAO_DOCUMENTO_FISCAL"));
    DS_modeloDocumentoFiscal = new TDataSource(this);
    DS_modeloDocumentoFiscal->SetDataSet(Q_modeloDocumentoFiscal);
    legendaDocumentos(p, QStringLiteral("Modelo"), 10, 10);
    DBLookupComboBox1 = controleDocumentos<TDBLookupComboBox>(p, "DBLookupComboBox1", 124, 10, 240, 24);
    DBLookupComboBox1->SetDataField(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL"));
    // The combo works with two sources: the list comes from this query, while the chosen key is
    // stored in the row's NP_MODELO_DOCUMENTO_FISCAL through the source that Liga attaches.
    DBLookupComboBox1->SetListSource(DS_modeloDocumentoFiscal);
    DBLookupComboBox1->SetKeyField(QStringLiteral("MODELO_DOCUMENTO_FISCAL"));
    DBLookupComboBox1->SetListField(QStringLiteral("DESCRICAO_DOCUMENTO_FISCAL"));
    legendaDocumentos(p, QStringLiteral("Espécie"), 376, 10, 60);
    DBComboBox1 = controleDocumentos<TDBComboBox>(p, "DBComboBox1", 440, 10, 80, 24);
    DBComboBox1->SetItems({QStringLiteral("NF"), QStringLiteral("NFe"), QStringLiteral("NFP")});
    DBComboBox1->SetDataField(QStringLiteral("ESPECIE"));
    // The species is never chosen by hand: DBLookupComboBox1Exit derives it from the document
    // model. Enabling this combo would let the two disagree.
    DBComboBox1->SetEnabled(false);
    legendaDocumentos(p, QStringLiteral("Chave Acesso"), 10, 40);
    DBEdit10ChaveAcesso = controleDocumentos<TDBEdit>(p, "DBEdit10ChaveAcesso", 124, 40, 420, 24);
    DBEdit10ChaveAcesso->SetDataField(QStringLiteral("CHAVE_ACESSO"));
    legendaDocumentos(p, QStringLiteral("Número"), 10, 70);
    DBEdit1 = controleDocumentos<TDBEdit>(p, "DBEdit1", 124, 70, 120, 24);
    DBEdit1->SetDataField(QStringLiteral("NUMERO_DOCUMENTO"));
    legendaDocumentos(p, QStringLiteral("Série / Sub-Série"), 256, 70);
    DBEdit8 = controleDocumentos<TDBEdit>(p, "DBEdit8", 370, 70, 60, 24);
    DBEdit8->SetDataField(QStringLiteral("SERIE"));
    legendaDocumentos(p, QStringLiteral("Pecuarista"), 10, 100);
    DBEdit2 = controleDocumentos<TDBEdit>(p, "DBEdit2", 124, 100, 90, 24);
    // The clerk types the entity's code. DBEdit2Exit turns it into the internal id kept in
    // NP_ID_ENTIDADE, and it is that id which the property searches use.
    DBEdit2->SetDataField(QStringLiteral("CODIGO_ENTIDADE"));
    SpeedButton3 = lupaDocumentos(p, "SpeedButton3", 216, 100);
    SpeedButton3->SetHint(QStringLiteral("Pesquisa Proprietários"));
    txtPecuarista = controleDocumentos<TDBText>(p, "txtPecuarista", 246, 104, 350, 18);
    txtPecuarista->SetDataField(QStringLiteral("CLIENTE_FORNECEDOR"));
    legendaDocumentos(p, QStringLiteral("Propriedade Rural"), 10, 130);
    DBEdit3 = controleDocumentos<TDBEdit>(p, "DBEdit3", 124, 130, 90, 24);
    DBEdit3->SetDataField(QStringLiteral("NP_ID_PROPRIEDADE_RURAL"));
    SpeedButton12 = lupaDocumentos(p, "SpeedButton12", 216, 130);
    SpeedButton12->SetHint(QStringLiteral("Pesquisa Propriedades Rurais"));
    txtPropriedade = controleDocumentos<TDBText>(p, "txtPropriedade", 246, 134, 350, 18);
    txtPropriedade->SetDataField(QStringLiteral("DESC_PROPRIEDADE_RURAL"));
    legendaDocumentos(p, QStringLiteral("Data Emissão"), 10, 160);
    // For a new row FormShow fills in the server's current date, which the clerk can change here.
    AdrockDBDateTimeEdit2 = controleDocumentos<TDBDateEdit>(p, "AdrockDBDateTimeEdit2", 124, 160, 110, 24);
    AdrockDBDateTimeEdit2->SetDataField(QStringLiteral("DATA_EMISSAO"));
}

// The CT-e's page.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::criaPaginaCTe()
{
    // This page, like the producer invoice's, has no company caption; FormShow therefore fills
    // three labels and not five.
    QWidget* p = TabCTe;
    legendaDocumentos(p, QStringLiteral("CT-e"), 10, 10);
    edtNumeroCTe = controleDocumentos<TDBEdit>(p, "edtNumeroCTe", 124, 10, 110, 24);
    // The value typed is the CT-e's internal id. Its number is written to NUMERO_DOCUMENTO by the
    // exit handler and has no control on this page.
    edtNumeroCTe->SetDataField(QStringLiteral("ID_CTE"));
    spbBuscaCTe = lupaDocumentos(p, "spbBuscaCTe", 236, 10);
    legendaDocumentos(p, QStringLiteral("Espécie / Série"), 10, 40);
    edt_especie_ct = controleDocumentos<TDBEdit>(p, "edt_especie_ct", 124, 40, 70, 24);
    edt_especie_ct->SetDataField(QStringLiteral("ESPECIE"));
    edt_serie_ct = controleDocumentos<TDBEdit>(p, "edt_serie_ct", 198, 40, 60, 24);
    edt_serie_ct->SetDataField(QStringLiteral("SERIE"));
    legendaDocumentos(p, QStringLiteral("Chave Acesso"), 10, 70);
    edt_chave_ct = controleDocumentos<TDBEdit>(p, "edt_chave_ct", 124, 70, 420, 24);
    edt_chave_ct->SetDataField(QStringLiteral("CHAVE_ACESSO"));
    legendaDocumentos(p, QStringLiteral("Data Emissão"), 10, 100);
    txt_emissao_ct = controleDocumentos<TDBText>(p, "txt_emissao_ct", 124, 104, 120, 18);
    txt_emissao_ct->SetDataField(QStringLiteral("DATA_EMISSAO"));
}

// Builds the form in a fixed order: page control, tab sheets, the controls on each sheet, and last
// the handlers, since each step uses pointers set by the one before. The dialog is not usable yet
// afterwards: Liga must be called before it is shown, because FormShow and the field handlers
// reach the row through Nota.
TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(QWidget* owner)
    : TF_DetailGrid5(owner)
{
    setObjectName(QStringLiteral("F_Nota_entrada_Detalhe_Documento_Referenciados_Novo"));
    SetCaption(QStringLiteral("Detalhes Documentos Relacionados"));
    SetClientSize(620, 330);
    // The pages take the area below the first 40 pixels: 40 + 290 gives the 330 of the client
    // height. alClient then keeps them filling whatever room is left when the form is resized.
    pc_Notas = controleDocumentos<TPageControl>(this, "pc_Notas", 0, 40, 620, 290);
    pc_Notas->SetAlign(alClient);
    auto pagina = [this](const char* nome, const QString& legenda) { return paginaDocumentos(pc_Notas, nome, legenda); };
    ts_nota_entrada = pagina("ts_nota_entrada", QStringLiteral("Nota Entrada"));
    ts_nota_saida = pagina("ts_nota_saida", QStringLiteral("Nota Saída"));
    TabNFP = pagina("TabNFP", QStringLiteral("Recebimento de Gado"));
    TabNP = pagina("TabNP", QStringLiteral("Nota Fiscal Produtor"));
    TabCTe = pagina("TabCTe", QStringLiteral("CT-e"));

    criaPaginaNotaEntrada();
    criaPaginaNotaSaida();
    criaPaginaRecebimentoGado();
    criaPaginaNotaProdutor();
    criaPaginaCTe();

    // Species are stored in capitals on the two invoice pages, so a typed "nf" becomes "NF".
    for (TDBEdit* e : {edt_especie_ne, edt_especie_ns})
        e->SetCharCase(ecUpperCase);

    // The base class's own FormShow is not lost by this assignment: the handler calls it as its
    // first step.
    OnShow = [this](QObject* s) { FormShow(s); };
    pc_Notas->OnChange = [this](QObject* s) { pc_NotasChange(s); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    ligaBuscasNotasEntradaSaida(this);
    edtforn->OnExit = [this](QObject* s) { edtfornExit(s); };
    B_FORN->OnClick = [this](QObject* s) { B_FORNClick(s); };
    EDTnfp->OnExit = [this](QObject* s) { EDTnfpExit(s); };
    BT_NFP->OnClick = [this](QObject* s) { BT_NFPClick(s); };
    edtRecebimento->OnExit = [this](QObject* s) { edtRecebimentoExit(s); };
    b_recebimento->OnClick = [this](QObject* s) { b_recebimentoClick(s); };
    DBLookupComboBox1->OnExit = [this](QObject* s) { DBLookupComboBox1Exit(s); };
    // The same handler runs on selection and on leaving, so species and access key follow the
    // choice at once and are settled again on exit. It must therefore give the same result when
    // run twice for one model.
    DBLookupComboBox1->OnSelect = [this](QObject* s) { DBLookupComboBox1Exit(s); };
    DBEdit2->OnEnter = [this](QObject* s) { DBEdit2Enter(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    SpeedButton3->OnClick = [this](QObject* s) { SpeedButton3Click(s); };
    DBEdit3->OnExit = [this](QObject* s) { DBEdit3Exit(s); };
    SpeedButton12->OnClick = [this](QObject* s) { SpeedButton12Click(s); };
    edtNumeroCTe->OnEnter = [this](QObject* s) { edtNumeroCTeEnter(s); };
    edtNumeroCTe->OnExit = [this](QObject* s) { edtNumeroCTeExit(s); };
    spbBuscaCTe->OnClick = [this](QObject* s) { spbBuscaCTeClick(s); };
    // F3 in a field presses its search button.
    const std::pair<TDBEdit*, TSpeedButton*> buscas[] = {
        {edtforn, B_FORN}, {EDTnfp, BT_NFP}, {edtRecebimento, b_recebimento}, {edtNumeroCTe, spbBuscaCTe},
        {edt_romaneio_ns, b_romaneio_ns}, {edt_numero_nota_ns, b_numero_nota_ns}, {edt_fornecedor_cliente_ne, b_fornecedor_cliente_ne},
        {edt_numero_nota_ne, b_numero_nota_ne}, {DBEdit2, SpeedButton3}, {DBEdit3, SpeedButton12}};
    // The button is copied to a plain pointer first because C++17 does not let a lambda capture a
    // structured binding. Capturing it by value also matters: the loop variables are gone by the
    // time a key is pressed.
    for (const auto& [e, b] : buscas) {
        TSpeedButton* botao = b;
        e->OnKeyDown = [botao](QObject*, TKey& key, Qt::KeyboardModifiers) {
            // FormShow and EDTnfpExit disable search buttons to lock a choice. Without this test
            // F3 would still open a search the button itself refuses.
            if (key == VK_F3 && botao->Enabled())
                botao->Click();
        };
    }
}

// The global pointer is cleared only when it refers to this object. Were it cleared
// unconditionally, destroying one instance would hide another that had been registered meanwhile.
TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::~TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo()
{
    if (F_Nota_entrada_Detalhe_Documento_Referenciados_Novo == this)
        F_Nota_entrada_Detalhe_Documento_Referenciados_Novo = nullptr;
}

// Ties the dialog to the detail form that owns the list. It keeps the form's pointer, installs the
// commit hook and points every bound control at the list. The form is not owned, so it must
// outlive the use of this dialog.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::Liga(TF_Nota_Entrada_Detalhe_Novo* Form)
{
    Nota = Form;
    // A whole romaneio's row goes inside its own save: the rows it stands for are stored instead.
    OnCommit = [this](bool exclusao) {
        // A deletion needs no clean-up here, and a null key means an ordinary row that has to
        // stay. Only a row standing for a whole romaneio goes on to the statement below.
        if (exclusao || chaveLinhaRomaneio.IsNull())
            return;
        // The delete goes by the row's own primary key, so the individual rows stored in its place
        // are not touched.
        consulta({QStringLiteral("DELETE /*PRG #1754*/ FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :ID")},
                 {{QStringLiteral("ID"), chaveLinhaRomaneio}})
            ->ExecSQL();
    };
    // findChildren searches the whole tree, so controls on every page are reached, hidden ones
    // included. It sees only what exists at that moment: a bound control created after Liga would
    // stay without data. The model combo's list source is a separate property and is not affected.
    for (QObject* o : findChildren<QObject*>())
        if (auto* b = dynamic_cast<TDBControlBinding*>(o))
            b->SetDataSource(Form->DS_DocumentosRelacionados);
}

// The row every handler reads and writes. It belongs to the detail form's list, so changes made
// here stay in that dataset until a save.
TQuery* TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::linha() const { return Nota->q_DocumentosRelacionados; }

// Puts the row into edit state only when it is not being edited already. A row being added thus
// keeps its insert state, on which FormShow and DBEdit2Exit base decisions. Handlers call it
// before they write a field.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::editaLinha()
{
    if (!emEdicao(linha()))
        linha()->Edit();
}

// Read afresh at each call and not cached, so the searches always exclude the invoice the detail
// form stands on.
Variant TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::chaveNota() const { return Nota->MainTable->FieldByName(nota_entrada_detalhe_documento_referenciados_novo_local::kNotaRef)->Value(); }

// Finds the entity behind the invoice's partner: the supplier when there is one, otherwise the
// client. With supplier 120 and client 35 both filled, the supplier's entity is returned. A null
// result makes the CT-e queries return no rows, because an SQL comparison with null never holds.
Variant TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::entidadeParceiro() const
{
    TDataSet* n = Nota->MainTable;
    if (n->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsFloat() > 0)
        return abre({QStringLiteral("SELECT ID_ENTIDADE FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :C")},
                    {{QStringLiteral("C"), n->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()}})
            ->Fields(0)
            ->Value();
    // FindField is used, with a test of its result, so that a main dataset without a client column
    // is accepted and simply counts as having no client.
    if (TField* c = n->FindField(QStringLiteral("CODIGO_CLIENTE")); c && c->AsFloat() > 0) {
        auto q = abre({QStringLiteral("SELECT ID_ENTIDADE FROM KORVEL_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C")}, {{QStringLiteral("C"), c->Value()}});
        return q->IsEmpty() ? Variant() : q->Fields(0)->Value();
    }
    return Variant();
}

// The tab is made visible before it is activated, so that the active page is never a hidden one.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::mostraPagina(TTabSheet* pagina)
{
    pagina->SetTabVisible(true);
    pc_Notas->SetActivePage(pagina);
}

// Enables or locks a control and colours it to match. Search buttons are left out of the colouring
// because they are not input fields.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::habilitaCampo(TControl* c, bool on)
{
    c->SetEnabled(on);
    if (!dynamic_cast<TSpeedButton*>(c))
        cor(c, on);
}

// Prepares the dialog for one row each time it is shown. The order matters: values left by the
// last showing are cleared, all pages are hidden, the row's state (modify or add) selects pages
// and locks, and then the invoice's document type overrides that choice. Focus comes last because
// it depends on the page finally active.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::FormShow(QObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    // Closing first forces the list to be read again; an open query would keep the models of the
    // previous showing.
    Q_modeloDocumentoFiscal->Close();
    Q_modeloDocumentoFiscal->Open();
    // The form object is reused between showings. A romaneio key left over here would make
    // OnCommit delete a row and B_NovoClick close the dialog.
    chaveLinhaRomaneio = Variant();
    // The documents identified for the previous row must go as well, otherwise a save could relate
    // them to this one.
    nota_entrada_relacionada = nota_saida_relacionada = result = Variant();
    Variant atual;
    const qint64 codigoEmpresa = U_Rotinas_BD::RetornaEmpresaAtual(atual);
    auto razao = abre({QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E")}, {{QStringLiteral("E"), Variant(codigoEmpresa)}});
    // The code is padded to two digits: company 7 gives "07" and its name, company 12 gives "12"
    // and its name, and a three-digit code is shown whole. An unknown company leaves the name
    // empty.
    const QString empresa = QStringLiteral("%1 %2").arg(codigoEmpresa, 2, 10, QLatin1Char('0')).arg(razao->IsEmpty() ? QString() : razao->Fields(0)->AsString());
    for (TLabel* l : {txt_empresa_ne, txt_empresa_ns, txt_empresa_rg})
        l->SetCaption(empresa);
    TQuery* q = linha();
    auto valor = [q](const char* c) { return q->FieldByName(QString::fromLatin1(c)); };
    const QString tipo = Nota->MainTable->FieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS"))->AsString();
    // 1. Every page hidden.
    for (TTabSheet* t : {ts_nota_entrada, ts_nota_saida, TabNFP, TabNP, TabCTe})
        t->SetTabVisible(false);
    // An earlier showing may have disabled these buttons for a row being modified, so every
    // showing starts with both enabled.
    B_Novo->SetEnabled(true);
    B_Grava->SetEnabled(true);
    // The same reset for the fields the modify branch can lock. A field added to one of the locks
    // below belongs in this list too, or it would stay locked in later showings.
    for (TControl* c : std::initializer_list<TControl*>{edt_romaneio_ns, b_romaneio_ns, edt_numero_nota_ns, b_numero_nota_ns, edt_fornecedor_cliente_ne,
                                                       b_fornecedor_cliente_ne, edt_numero_nota_ne, b_numero_nota_ne, DBEditValorRateio})
        habilitaCampo(c, true);
    if (q->State() == dsEdit) {
        // 2. Modify: the page follows the row's links.
        const bool entrada = inteiro(valor("NOTA_ENTRADA_RELACIONADA")) != 0;
        const bool saida = inteiro(valor("NOTA_SAIDA_RELACIONADA")) != 0;
        // The producer invoice decides the page only when the row is linked to neither an incoming
        // nor an outgoing invoice. A row with both invoice links matches none of these branches,
        // and the document type below then picks the page.
        if (!valor("ID_NOTA_FISCAL_PRODUTOR")->IsNull() && !entrada && !saida) {
            mostraPagina(TabNFP);
        } else if (saida && !entrada) {
            mostraPagina(ts_nota_saida);
            // A row linked to an outgoing invoice can only be viewed: both save buttons and all
            // fields that identify the invoice are locked.
            B_Grava->SetEnabled(false);
            B_Novo->SetEnabled(false);
            for (TControl* c : std::initializer_list<TControl*>{edt_romaneio_ns, b_romaneio_ns, edt_numero_nota_ns, b_numero_nota_ns})
                habilitaCampo(c, false);
        } else if (entrada && !saida) {
            mostraPagina(ts_nota_entrada);
            // For an incoming invoice the save button stays enabled, so the remaining fields, such
            // as the allotted value, can still be changed. Only the identity of the related
            // invoice is fixed.
            B_Novo->SetEnabled(false);
            for (TControl* c : std::initializer_list<TControl*>{edt_fornecedor_cliente_ne, b_fornecedor_cliente_ne, edt_numero_nota_ne, b_numero_nota_ne})
                habilitaCampo(c, false);
        } else if (tipo == QLatin1String("NP")) {
            // A producer invoice typed by hand has none of the three links tested above, so the
            // invoice's document type is what identifies it.
            mostraPagina(TabNP);
        }
    } else if (q->State() == dsInsert) {
        // 3. Add.
        for (TTabSheet* t : {ts_nota_entrada, ts_nota_saida, TabNFP})
            t->SetTabVisible(true);
        // The new row starts without a document, even if the dataset had filled some of these
        // fields with defaults.
        for (const char* c : {"ID_NOTA_FISCAL_PRODUTOR", "NUMERO_DOCUMENTO", "SEQUENCIAL_ROMANEIO", "CODIGO_FORNECEDOR", "SERIE", "CHAVE_ACESSO"})
            limpa(valor(c));
        // The producer invoice's species is not cleared here because it goes with the document
        // model, which is set further down.
        if (tipo != QLatin1String("NP"))
            limpa(valor("ESPECIE"));
    }
    // 4. The invoice's document type leaves one page.
    auto so = [this](TTabSheet* pagina) {
        // Shows the requested page and hides the other four in one pass. When the document type is
        // none of those tested below, this is not called and the pages chosen by the row's state
        // remain.
        for (TTabSheet* t : {ts_nota_entrada, ts_nota_saida, TabNFP, TabNP, TabCTe})
            t->SetTabVisible(t == pagina);
        pc_Notas->SetActivePage(pagina);
    };
    // The allotted value is typed only when the invoice's allotment is manual; in other cases its
    // caption and edit are hidden.
    const bool rateio = inteiro(Nota->MainTable->FieldByName(QStringLiteral("RATEIO_MANUAL"))) == 1;
    if (tipo == QLatin1String("NE")) {
        so(ts_nota_entrada);
        lblValorRateio->SetVisible(rateio);
        DBEditValorRateio->SetVisible(rateio);
    } else if (tipo == QLatin1String("NS")) {
        so(ts_nota_saida);
    } else if (tipo == QLatin1String("RG")) {
        so(TabNFP);
    } else if (tipo == QLatin1String("CT")) {
        so(TabCTe);
    } else if (tipo == QLatin1String("NP")) {
        so(TabNP);
        // Starting value for the comparison in DBEdit2Exit that decides whether to suggest a rural
        // property. DBEdit2Enter replaces it as soon as the clerk enters the field.
        vPecuaristaOld = CODIGO_PECUARISTA_NOTA;
        if (q->State() == dsInsert) {
            // The date comes from the server and not from the workstation. It is a day number with
            // the time as fraction, so the floor drops the time: 45000.73 becomes 45000.
            valor("DATA_EMISSAO")->SetValue(Variant::FromDate(std::floor(U_Rotinas_BD::RetornaDataServidor())));
            // Model 4 and species NFP belong together: in DBLookupComboBox1Exit every model other
            // than 5, 6 and 7 gives NFP. The access key is locked because only model 5 opens it.
            valor("NP_MODELO_DOCUMENTO_FISCAL")->SetValue(Variant(4));
            valor("ESPECIE")->SetAsString(QStringLiteral("NFP"));
            habilitaCampo(DBEdit10ChaveAcesso, false);
        } else {
            // An existing row shows the access key as editable only if it was stored as an
            // electronic invoice, the same rule that applies when the model is chosen.
            habilitaCampo(DBEdit10ChaveAcesso, valor("ESPECIE")->AsString() == QLatin1String("NFe"));
            editaLinha();
        }
    }
    // 5. Focus on the visible page's first field.
    TControl* primeiro = nullptr;
    // The producer invoice's and the CT-e's pages are not listed, so for them the pointer stays
    // null and the focus is left where it is.
    if (pc_Notas->ActivePage() == ts_nota_entrada)
        primeiro = edt_fornecedor_cliente_ne;
    else if (pc_Notas->ActivePage() == ts_nota_saida)
        primeiro = edt_romaneio_ns;
    else if (pc_Notas->ActivePage() == TabNFP)
        primeiro = edtforn;
    // The first field may have been locked above for a row being modified, in which case it cannot
    // take the focus.
    if (primeiro && primeiro->CanFocus())
        primeiro->SetFocus();
}

// Empties everything that describes a document, both in the row and in the members that remember
// which invoice was identified. Outside edit or insert it does nothing, so merely browsing does
// not start a change. Its list is longer than the one in FormShow because the page just left may
// have filled any of these columns.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::limparCampos()
{
    TQuery* q = linha();
    if (!emEdicao(q))
        return;
    for (const char* c : {"ID_NOTA_FISCAL_PRODUTOR", "NUMERO_DOCUMENTO", "SEQUENCIAL_ROMANEIO", "CODIGO_FORNECEDOR", "SERIE", "CHAVE_ACESSO", "ESPECIE",
                          "ID_RECEBIMENTO_GADO", "DESCRICAO_FORNECEDOR", "DESCRICAO_NOTA", "VALOR_FRETE", "CLIENTE_FORNECEDOR", "DATA_ENTRADA", "ID_CTE"})
        limpa(q->FieldByName(QString::fromLatin1(c)));
    // Without this the save rules could still find the invoice identified on the page just left,
    // although its fields are now blank.
    nota_entrada_relacionada = nota_saida_relacionada = Variant();
}

// The pages share columns such as number, series, species and access key, and CODIGO_FORNECEDOR
// even changes meaning between them. Whatever was typed on one page is therefore discarded when
// another is opened.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::pc_NotasChange(QObject*) { limparCampos(); }

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_GravaClick(QObject* Sender)
{
    // The save rules read this page and the documents identified on it; a whole romaneio's row
    // leaves with its own save (OnCommit), so nothing is deleted afterwards.
    TF_DetailGrid5::B_GravaClick(Sender);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_NovoClick(QObject* Sender)
{
    // The incoming invoice's first field also stands in for the producer invoice's and the CT-e's
    // pages. It cannot take the focus while its own page is hidden, so the test below skips it.
    TControl* primeiro = pc_Notas->ActivePage() == ts_nota_saida ? static_cast<TControl*>(edt_romaneio_ns)
                         : pc_Notas->ActivePage() == TabNFP      ? static_cast<TControl*>(edtforn)
                                                                 : static_cast<TControl*>(edt_fornecedor_cliente_ne);
    // Done before the save on purpose. Moving the focus out of the field being typed in fires its
    // exit handler, so the document is looked up and the row completed before the base class
    // stores it.
    if (primeiro->CanFocus())
        primeiro->SetFocus();
    TF_DetailGrid5::B_NovoClick(Sender);
    // A romaneio's rows are stored; the dialog is done.
    if (!chaveLinhaRomaneio.IsNull()) {
        // Whatever row is still open after the save is cancelled before closing, so that it does
        // not remain pending in the detail form's list.
        if (emEdicao(linha()))
            linha()->Cancel();
        Close();
    }
}

// Common path of the search buttons. It runs the search, writes the chosen value into the field
// behind the edit, and then calls the edit's own exit handler, so a picked document passes the
// same lookups as a typed one. coluna counts from 1 and names the column returned: the partner
// search passes 2 to receive the CNPJ and not the name. A null result means nothing was chosen.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_pesquisaClick(TDBEdit* edit, const QString& sql, QObject* sender, int coluna,
                                                                          const std::vector<std::pair<QString, Variant>>& valores)
{
    sql_busca = sql;
    result = pesquisaGlobal2(sql, coluna, Variant(1), Variant(1), valores);
    // The row enters edit state only after the search has returned, and before the field below is
    // written.
    editaLinha();
    TField* f = edit->Field();
    if (!result.IsNull()) {
        if (f)
            f->SetValue(result);
        // The exit handlers normally do nothing when the text equals the one remembered on entry.
        // The flag makes them run after a search even if the same value was picked again.
        pesquisando_ = true;
        try {
            if (edit->OnExit)
                edit->OnExit(sender);
        } catch (...) {
            // An exit handler can end in Abort(), as the romaneio's does for an invalid number.
            // Without the reset the flag would stay on, and later exits would be treated as coming
            // from a search. The exception is then passed on unchanged.
            pesquisando_ = false;
            throw;
        }
        pesquisando_ = false;
    } else if (f) {
        // A search closed without a choice empties the field and does not run the exit handler.
        f->Clear();
    }
}

// --- Nota Entrada ------------------------------------------------------------------------------

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_fornecedor_cliente_neEnter(QObject*)
{
    // Remembered so that the exit handler can tell a real change from merely passing through the
    // field.
    cgc_anterior = edt_fornecedor_cliente_ne->Text();
    // Drops what an earlier search returned, so that it is not taken for a document chosen under
    // this partner.
    result = Variant();
}

// Applies a changed partner to the row: stores the CNPJ/CPF, clears the invoice data that belonged
// to the previous partner, and looks up the new name. An unknown CNPJ gives no message; it stays
// in the row with an empty name.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_fornecedor_cliente_neExit(QObject*)
{
    cgc_atual = edt_fornecedor_cliente_ne->Text();
    // Tabbing through the field must not wipe an invoice already identified, so unchanged text
    // ends here unless a search has just supplied it.
    if (cgc_atual == cgc_anterior && !pesquisando_)
        return;
    editaLinha();
    TQuery* q = linha();
    // Blank text is stored as null rather than as an empty string.
    poe(q->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")), nota_entrada_detalhe_documento_referenciados_novo_local::vazioRef(cgc_atual) ? Variant() : Variant(cgc_atual.trimmed()));
    for (const char* c : {"CLIENTE_FORNECEDOR", "NUMERO_DOCUMENTO", "SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"})
        limpa(q->FieldByName(QString::fromLatin1(c)));
    if (!nota_entrada_detalhe_documento_referenciados_novo_local::vazioRef(cgc_atual)) {
        // The partner may be registered as a client or as a supplier, so both tables are searched.
        // The union can return more than one row for a CNPJ; the first one gives the name.
        auto n = abre({QStringLiteral("SELECT /*PRG #1754*/ RAZAO_SOCIAL FROM KORVEL_FIN.CLIENTE WHERE CGC = :CGC"),
                       QStringLiteral("UNION ALL SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CGC = :CGC")},
                      {{QStringLiteral("CGC"), Variant(cgc_atual.trimmed())}});
        if (!n->IsEmpty())
            q->FieldByName(QStringLiteral("CLIENTE_FORNECEDOR"))->SetValue(n->Fields(0)->Value());
    }
    // From here on the same text counts as unchanged, so a second exit does not clear the fields
    // again.
    cgc_anterior = cgc_atual;
}

// Offers clients and suppliers that have at least one incoming invoice, since any other partner
// would leave the invoice search empty. Column 2, the CNPJ, is returned because that is what this
// page keeps in CODIGO_FORNECEDOR.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_fornecedor_cliente_neClick(QObject* Sender)
{
    b_pesquisaClick(edt_fornecedor_cliente_ne,
                    QStringLiteral("SELECT /*PRG #1754*/ C.RAZAO_SOCIAL \"Razão Social\", C.CGC \"CNPJ\", C.CODIGO_CLIENTE \"Código\" FROM KORVEL_FIN.CLIENTE C"
                                   " WHERE EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.CODIGO_CLIENTE = C.CODIGO_CLIENTE)"
                                   " UNION ALL SELECT F.RAZAO_SOCIAL, F.CGC, F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F"
                                   " WHERE EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR)"),
                    Sender, 2);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_neEnter(QObject*)
{
    // With the result empty, leaving the field looks up the typed number. A value still present
    // there would be taken as the invoice picked in a search.
    result = Variant();
    seq_anterior = edt_numero_nota_ne->Text();
}

// Reached in two ways. After a search, result already holds the invoice's sequential key and the
// lookup by number is skipped; after typing, the number is looked up among the partner's available
// invoices. Either way the key is then used to complete the row, or the typed number is kept
// without a link.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_neExit(QObject*)
{
    seq_atual = edt_numero_nota_ne->Text();
    TQuery* q = linha();
    // The number is compared as text: for invoice 1234, " 1234 " is found thanks to the TRIM, but
    // "01234" is not. If several invoices of the partner share the number, the first row returned
    // is used.
    if (result.IsNull() && !nota_entrada_detalhe_documento_referenciados_novo_local::vazioRef(seq_atual)) {
        auto b = abre({QString::fromUtf8(nota_entrada_detalhe_documento_referenciados_novo_local::kNotasEntradaParceiros).arg(QStringLiteral(" AND TO_CHAR(N.NOTA_ENTRADA) = TRIM(:NUMERO)")
                                                                          + QString::fromUtf8(nota_entrada_detalhe_documento_referenciados_novo_local::kNotaEntradaLivre))},
                      {{QStringLiteral("CGC"), Variant(edt_fornecedor_cliente_ne->Text().trimmed())},
                       {QStringLiteral("NUMERO"), Variant(seq_atual)},
                       {QStringLiteral("NOTA"), chaveNota()}});
        // A partner must be typed for the lookup to find anything: an empty one matches none here.
        if (!nota_entrada_detalhe_documento_referenciados_novo_local::vazioRef(edt_fornecedor_cliente_ne->Text()) && !b->IsEmpty())
            result = b->FieldByName(QStringLiteral("Sequencial"))->Value();
    }
    if (seq_atual == seq_anterior && !pesquisando_)
        return;
    editaLinha();
    // Assigned in both cases: null here means that the row names a document which was not found in
    // the system.
    nota_entrada_relacionada = result;
    if (!result.IsNull()) {
        // An invoice has a supplier or a client, so both are outer joined and NVL takes whichever
        // exists, the supplier first. The electronic invoice is outer joined too, so that an
        // invoice without one is still found, with an empty access key.
        auto n = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(F.CGC, C.CGC) CGC, NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) NOME, N.NOTA_ENTRADA, N.SERIE,"
                                      " N.ESPECIE, NF.CHAVE_ACESSO_NFE, N.DATA_ENTRADA"),
                       QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.FORNECEDOR F, KORVEL_FIN.CLIENTE C, KORVEL_NFE.NOTA_FISCAL NF"),
                       QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR"),
                       QStringLiteral("   AND C.CODIGO_CLIENTE(+) = N.CODIGO_CLIENTE AND NF.ID_NOTA_FISCAL(+) = N.ID_NOTA_FISCAL")},
                      {{QStringLiteral("S"), result}});
        if (!n->IsEmpty()) {
            q->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(n->FieldByName(QStringLiteral("CGC"))->Value());
            q->FieldByName(QStringLiteral("CLIENTE_FORNECEDOR"))->SetValue(n->FieldByName(QStringLiteral("NOME"))->Value());
            // After a search the field holds the sequential key, because that is the column the
            // search returned. This line replaces it with the invoice's number: key 88123 chosen
            // in the search becomes, say, number 450.
            q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->SetAsString(n->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString());
            q->FieldByName(QStringLiteral("SERIE"))->SetValue(n->FieldByName(QStringLiteral("SERIE"))->Value());
            q->FieldByName(QStringLiteral("ESPECIE"))->SetValue(n->FieldByName(QStringLiteral("ESPECIE"))->Value());
            q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->SetValue(n->FieldByName(QStringLiteral("CHAVE_ACESSO_NFE"))->Value());
            q->FieldByName(QStringLiteral("DATA_ENTRADA"))->SetValue(n->FieldByName(QStringLiteral("DATA_ENTRADA"))->Value());
            // Kept in step with the partner just written to the row, so that the partner's exit
            // check sees no change and does not clear the invoice found here.
            cgc_anterior = n->FieldByName(QStringLiteral("CGC"))->AsString();
        }
    } else {
        // A number that is not found is kept as typed, so that a document unknown to the system
        // can still be described. Only the details of the previous one are cleared.
        poe(q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO")), nota_entrada_detalhe_documento_referenciados_novo_local::vazioRef(seq_atual) ? Variant() : Variant(seq_atual.trimmed()));
        for (const char* c : {"SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"})
            limpa(q->FieldByName(QString::fromLatin1(c)));
    }
    // Read back from the row because the number may just have been replaced by the one found; the
    // raw text would look like a change at the next exit.
    seq_anterior = q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
}

// Uses the query and conditions of the typed lookup, without the number. A blank partner is bound
// as null, which the query takes as any partner, so the search also works with no CNPJ typed.
// Column 5 is the sequential key, which identifies the invoice where a number could repeat.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_neClick(QObject* Sender)
{
    b_pesquisaClick(edt_numero_nota_ne, QString::fromUtf8(nota_entrada_detalhe_documento_referenciados_novo_local::kNotasEntradaParceiros).arg(QString::fromUtf8(nota_entrada_detalhe_documento_referenciados_novo_local::kNotaEntradaLivre)), Sender, 5,
                    {{QStringLiteral("CGC"), nota_entrada_detalhe_documento_referenciados_novo_local::vazioRef(edt_fornecedor_cliente_ne->Text()) ? Variant() : Variant(edt_fornecedor_cliente_ne->Text().trimmed())},
                     {QStringLiteral("NOTA"), chaveNota()}});
}

// --- Nota Saída --------------------------------------------------------------------------------

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_romaneio_nsEnter(QObject*) { rom_anterior = edt_romaneio_ns->Text(); }

// Checks the romaneio against the invoice's supplier at every exit, changed or not, and drops the
// chosen outgoing invoice when the romaneio is a different one. A blank romaneio is accepted
// without a query.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_romaneio_nsExit(QObject*)
{
    rom_atual = edt_romaneio_ns->Text();
    TQuery* q = linha();
    if (!nota_entrada_detalhe_documento_referenciados_novo_local::vazioRef(rom_atual)) {
        // The list of romaneios is a union, so it is wrapped as a subquery for the filter to apply
        // to both branches. Appended directly, the condition would restrict only the second.
        auto r = abre({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM (") + QString::fromUtf8(nota_entrada_detalhe_documento_referenciados_novo_local::kRomaneiosDoFornecedor)
                           + QStringLiteral(") X WHERE X.SEQUENCIAL_ROMANEIO = :ROMANEIO")},
                      {{QStringLiteral("CODIGO_FORNECEDOR"), Nota->MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()},
                       {QStringLiteral("ROMANEIO"), Variant(rom_atual.trimmed())}});
        if (r->IsEmpty()) {
            MessageDlg(QStringLiteral("O Romaneio informado não foi transportado pela transportadora informada na nota \nou não possue nenhum nota saída "
                                      "para o fornecedor informado na nota! Por Favor verifique!"),
                       mtError, {mbOK});
            editaLinha();
            // The rejected number is removed before the focus returns, so that it cannot be saved
            // with the row.
            limpa(q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")));
            if (edt_romaneio_ns->CanFocus())
                edt_romaneio_ns->SetFocus();
            // Abort raises an exception without a further message. It also stops the action that
            // made the field lose the focus, so a save started with an invalid romaneio does not
            // go on.
            Abort();
        }
        editaLinha();
        poe(q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")), Variant(rom_atual.trimmed()));
    }
    // The invoice belonged to the previous romaneio, so its fields and its remembered key go
    // together. Leaving the key would link an invoice the page no longer shows.
    if (rom_atual != rom_anterior) {
        editaLinha();
        for (const char* c : {"NUMERO_DOCUMENTO", "SERIE", "ESPECIE", "CLIENTE_FORNECEDOR"})
            limpa(q->FieldByName(QString::fromLatin1(c)));
        nota_saida_relacionada = Variant();
    }
    rom_anterior = rom_atual;
}

// Offers the same set of romaneios that the exit handler accepts, newest first, so a picked one
// passes its check. The carrier is outer joined only to show the plate's state; a romaneio without
// a carrier can still qualify through an outgoing invoice.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_romaneio_nsClick(QObject* Sender)
{
    b_pesquisaClick(edt_romaneio_ns,
                    QStringLiteral("SELECT /*PRG #1754*/ R.SEQUENCIAL_ROMANEIO \"Romaneio\", TRUNC(R.DATA_ROMANEIO) \"Data\","
                                   " R.PLACA_VEICULO || ' / ' || T.UF_PLACA \"Placa / U.F.\" FROM KORVEL_VEN.ROMANEIO R, KORVEL_VEN.TRANSPORTADORA T"
                                   " WHERE T.SEQUENCIAL_TRANSPORTADORA(+) = R.SEQUENCIAL_TRANSPORTADORA AND R.SEQUENCIAL_ROMANEIO IN (")
                        + QString::fromUtf8(nota_entrada_detalhe_documento_referenciados_novo_local::kRomaneiosDoFornecedor) + QStringLiteral(") ORDER BY R.DATA_ROMANEIO DESC"),
                    Sender, 1, {{QStringLiteral("CODIGO_FORNECEDOR"), Nota->MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()}});
}

// seq_anterior is shared with the number field of the incoming invoice's page, so it has to be
// taken again at each entry.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_nsEnter(QObject*) { seq_anterior = edt_numero_nota_ns->Text(); }

// Identifies the outgoing invoice by its key after a search or by its number after typing, within
// the romaneio given or, without one, within those tied to the supplier. A match completes the row
// and returns early; everything after that point handles an invoice that was not found.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_nsExit(QObject* Sender)
{
    seq_atual = edt_numero_nota_ns->Text();
    // The sender tells what result holds: the internal key when the search button is passed, a
    // typed number otherwise. The two need different conditions in the query, as the same digits
    // could match another invoice.
    const bool daBusca = Sender == b_numero_nota_ns;
    if (seq_atual == seq_anterior && !daBusca)
        return;
    // Typed text replaces whatever an earlier search left in result.
    if (!daBusca)
        result = nota_entrada_detalhe_documento_referenciados_novo_local::vazioRef(seq_atual) ? Variant() : Variant(seq_atual.trimmed());
    editaLinha();
    TQuery* q = linha();
    if (!result.IsNull()) {
        // The row's value comes first; the text on screen is the fallback when it has not reached
        // the row.
        const QString romaneio = !q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->IsNull()
                                     ? q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsString()
                                     : edt_romaneio_ns->Text().trimmed();
        QStringList sql = {QStringLiteral("SELECT /*PRG #1754*/ S.SEQUENCIAL_NOTA_SAIDA, S.NOTA_SAIDA, S.SEQUENCIAL_ROMANEIO, S.SERIE, S.ESPECIE,"
                                          " NF.CHAVE_ACESSO_NFE, CL.RAZAO_SOCIAL"),
                           QStringLiteral("  FROM KORVEL_MAT.NOTA_SAIDA S, KORVEL_FIN.CLIENTE CL, KORVEL_NFE.NOTA_FISCAL NF, KORVEL_VEN.ROMANEIO R"),
                           QStringLiteral(" WHERE CL.CODIGO_CLIENTE(+) = S.CODIGO_CLIENTE AND NF.ID_NOTA_FISCAL(+) = S.ID_NOTA_FISCAL"
                                          " AND R.SEQUENCIAL_ROMANEIO(+) = S.SEQUENCIAL_ROMANEIO"),
                           daBusca ? QStringLiteral("   AND S.SEQUENCIAL_NOTA_SAIDA = :DOC") : QStringLiteral("   AND TO_CHAR(S.NOTA_SAIDA) = TRIM(:DOC)")};
        Valores v = {{QStringLiteral("DOC"), result}};
        // A romaneio can be part of a master one, and either number finds the invoice. For an
        // invoice on romaneio 51 whose master is 50, typing 50 matches the first condition and
        // typing 51 the second.
        if (!nota_entrada_detalhe_documento_referenciados_novo_local::vazioRef(romaneio)) {
            sql << QStringLiteral("   AND (NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) = :SEQUENCIAL_ROMANEIO"
                                  " OR S.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");
            v.push_back({QStringLiteral("SEQUENCIAL_ROMANEIO"), Variant(romaneio)});
        } else {
            // Without a romaneio the invoice must be on one tied to the supplier. An invoice on no
            // romaneio is not found this way, since a null never satisfies IN.
            sql << QStringLiteral("   AND S.SEQUENCIAL_ROMANEIO IN (") + QString::fromUtf8(nota_entrada_detalhe_documento_referenciados_novo_local::kRomaneiosDoFornecedor) + QStringLiteral(")");
            v.push_back({QStringLiteral("CODIGO_FORNECEDOR"), Nota->MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()});
        }
        auto n = abre(sql, v);
        if (!n->IsEmpty()) {
            nota_saida_relacionada = n->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
            // The invoice's own romaneio replaces the one typed, so in a case like the one above
            // 50 becomes 51.
            q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetValue(n->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->Value());
            q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->SetAsString(n->FieldByName(QStringLiteral("NOTA_SAIDA"))->AsString());
            q->FieldByName(QStringLiteral("SERIE"))->SetValue(n->FieldByName(QStringLiteral("SERIE"))->Value());
            q->FieldByName(QStringLiteral("ESPECIE"))->SetValue(n->FieldByName(QStringLiteral("ESPECIE"))->Value());
            q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->SetValue(n->FieldByName(QStringLiteral("CHAVE_ACESSO_NFE"))->Value());
            q->FieldByName(QStringLiteral("CLIENTE_FORNECEDOR"))->SetValue(n->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value());
            // Both remembered texts follow what was just written. Otherwise the next exit from the
            // romaneio would see a change and clear the invoice found here.
            rom_anterior = q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsString();
            seq_anterior = n->FieldByName(QStringLiteral("NOTA_SAIDA"))->AsString();
            return;
        }
        // A typed number is kept even though no invoice matched. After a search result holds an
        // internal key, which must not be left showing as a document number.
        poe(q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO")), daBusca ? Variant() : result);
    } else {
        limpa(q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO")));
    }
    for (const char* c : {"SERIE", "ESPECIE", "CLIENTE_FORNECEDOR"})
        limpa(q->FieldByName(QString::fromLatin1(c)));
    seq_anterior = seq_atual;
}

// Lists outgoing invoices not in status R or C and not yet related to this invoice, under the same
// romaneio rule as the exit handler.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_nsClick(QObject* Sender)
{
    const QString romaneio = edt_romaneio_ns->Text().trimmed();
    // NVL turns a missing status into a blank. Without it NOT IN would yield unknown for a null,
    // and those invoices would vanish from the list.
    QString sql = QStringLiteral("SELECT /*PRG #1754*/ TO_CHAR(S.NOTA_SAIDA) \"Número Documento\", CL.RAZAO_SOCIAL \"Cliente\", S.SEQUENCIAL_ROMANEIO \"Romaneio\","
                                 " S.SERIE \"Série\", S.ESPECIE \"Espécie\", S.SEQUENCIAL_NOTA_SAIDA \"Sequencial\""
                                 " FROM KORVEL_MAT.NOTA_SAIDA S, KORVEL_FIN.CLIENTE CL, KORVEL_VEN.ROMANEIO R"
                                 " WHERE CL.CODIGO_CLIENTE(+) = S.CODIGO_CLIENTE AND R.SEQUENCIAL_ROMANEIO(+) = S.SEQUENCIAL_ROMANEIO"
                                 " AND NVL(S.SITUACAO, ' ') NOT IN ('R', 'C') AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                                 " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND D.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA)");
    Valores v = {{QStringLiteral("NOTA"), chaveNota()}};
    if (romaneio.isEmpty()) {
        sql += QStringLiteral(" AND S.SEQUENCIAL_ROMANEIO IN (") + QString::fromUtf8(nota_entrada_detalhe_documento_referenciados_novo_local::kRomaneiosDoFornecedor) + QStringLiteral(")");
        v.push_back({QStringLiteral("CODIGO_FORNECEDOR"), Nota->MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()});
    } else {
        sql += QStringLiteral(" AND (S.SEQUENCIAL_ROMANEIO = :ROMANEIO OR R.SEQUENCIAL_ROMANEIO_MESTRE = :ROMANEIO)");
        v.push_back({QStringLiteral("ROMANEIO"), Variant(romaneio)});
    }
    // The button is passed explicitly rather than Sender because the exit handler compares against
    // it to recognise a search. Column 6 is the sequential key which that handler then expects.
    b_pesquisaClick(edt_numero_nota_ns, sql, b_numero_nota_ns, 6, v);
    (void)Sender;
}

// --- Recebimento de Gado -------------------------------------------------------------------------

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtfornExit(QObject*)
{
    const QString codigo = edtforn->Text().trimmed();
    editaLinha();
    TQuery* q = linha();
    if (codigo.isEmpty() || codigo == QLatin1String("0")) {
        q->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetAsString(QStringLiteral("0"));
        q->FieldByName(QStringLiteral("DESCRICAO_FORNECEDOR"))->SetAsString(QStringLiteral("<Todos>"));
        return;
    }
    poe(q->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")), Variant(codigo));
    Variant razao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_FORNECEDOR"), razao,
                                  Variant(codigo));
    q->FieldByName(QStringLiteral("DESCRICAO_FORNECEDOR"))->SetValue(razao);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_FORNClick(QObject* Sender)
{
    b_pesquisaClick(edtforn,
                    QStringLiteral("SELECT /*PRG #1754*/ 0 \"Código\", '<Todos>' \"Razão Social\", CAST(NULL AS VARCHAR2(60)) \"Fantasia\" FROM DUAL"
                                   " UNION ALL SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, F.NOME_FANTASIA FROM KORVEL_MAT.FORNECEDOR F ORDER BY 1"),
                    Sender, 1);
}

// Fills the page from the producer invoice's id. A blank or unknown id changes nothing in the row.
// The reception is reached through the purchase order that both documents share.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::EDTnfpExit(QObject*)
{
    const QString id = EDTnfp->Text().trimmed();
    if (id.isEmpty())
        return;
    // A purchase order can have several receptions, and a subquery in the select list may return
    // only one row. MIN guarantees that, and gives null when there is no reception yet.
    auto n = abre({QStringLiteral("SELECT /*PRG #1754*/ NP.ID_NOTA_FISCAL_PRODUTOR, NP.NUMERO_NOTA || ' - ' || TO_CHAR(NP.DATA_EMISSAO, 'DD/MM/YYYY') DESCRICAO,"
                                  " NP.SERIE, NP.VALOR_TOTAL,"),
                   QStringLiteral("       (SELECT MIN(RG.VALOR_FRETE) FROM KORVEL_PEC.RECEBIMENTO_GADO RG WHERE RG.ID_ORDEM_COMPRA_GADO = NP.ID_ORDEM_COMPRA_GADO) FRETE,"),
                   QStringLiteral("       (SELECT MIN(RG.ID_RECEBIMENTO_GADO) FROM KORVEL_PEC.RECEBIMENTO_GADO RG WHERE RG.ID_ORDEM_COMPRA_GADO = NP.ID_ORDEM_COMPRA_GADO) RECEBIMENTO"),
                   QStringLiteral("  FROM KORVEL_PEC.NOTA_FISCAL_PRODUTOR NP WHERE NP.ID_NOTA_FISCAL_PRODUTOR = :ID")},
                  {{QStringLiteral("ID"), Variant(id)}});
    if (n->IsEmpty())
        return;
    editaLinha();
    TQuery* q = linha();
    q->FieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"))->SetValue(n->Fields(0)->Value());
    q->FieldByName(QStringLiteral("DESCRICAO_NOTA"))->SetValue(n->FieldByName(QStringLiteral("DESCRICAO"))->Value());
    q->FieldByName(QStringLiteral("SERIE"))->SetValue(n->FieldByName(QStringLiteral("SERIE"))->Value());
    q->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetValue(n->FieldByName(QStringLiteral("VALOR_TOTAL"))->Value());
    q->FieldByName(QStringLiteral("VALOR_FRETE"))->SetValue(n->FieldByName(QStringLiteral("FRETE"))->Value());
    // Series and value now come from the producer invoice, so they are locked against typing.
    habilitaCampo(edtSerie, false);
    habilitaCampo(Editvalor, false);
    // A reception the clerk has already entered takes precedence; the one found through the
    // purchase order only fills a gap.
    if (q->FieldByName(QStringLiteral("ID_RECEBIMENTO_GADO"))->IsNull())
        q->FieldByName(QStringLiteral("ID_RECEBIMENTO_GADO"))->SetValue(n->FieldByName(QStringLiteral("RECEBIMENTO"))->Value());
    // With the producer invoice known, the reception is no longer searched for. The F3 key
    // respects this too, because it tests whether the button is enabled.
    b_recebimento->SetEnabled(false);
}

// Lists producer invoices not yet related to this invoice, narrowed by whatever the page already
// holds: the supplier, the reception, both or neither. Each condition is added along with its
// parameter, so that the text and the bound values agree.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::BT_NFPClick(QObject* Sender)
{
    const QString fornecedor = edtforn->Text().trimmed();
    QString sql = QStringLiteral("SELECT /*PRG #1754*/ NP.ID_NOTA_FISCAL_PRODUTOR \"Código\", NP.NUMERO_NOTA \"Número\", NP.DATA_EMISSAO \"Data\", NP.ESPECIE \"Espécie\""
                                 " FROM KORVEL_PEC.NOTA_FISCAL_PRODUTOR NP, KORVEL_PEC.ORDEM_COMPRA_GADO O"
                                 " WHERE O.ID_ORDEM_COMPRA_GADO = NP.ID_ORDEM_COMPRA_GADO AND O.TIPO_FRETE = 'C'"
                                 " AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                                 " AND D.ID_NOTA_FISCAL_PRODUTOR = NP.ID_NOTA_FISCAL_PRODUTOR)");
    Valores v = {{QStringLiteral("NOTA"), chaveNota()}};
    // The supplier is matched through its entity, because the producer invoice carries an entity
    // id and not a supplier code.
    if (!fornecedor.isEmpty() && fornecedor != QLatin1String("0")) {
        sql += QStringLiteral(" AND NP.ID_ENTIDADE IN (SELECT F.ID_ENTIDADE FROM KORVEL_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR)");
        v.push_back({QStringLiteral("FORNECEDOR"), Variant(fornecedor)});
    }
    if (!edtRecebimento->Text().trimmed().isEmpty()) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_PEC.RECEBIMENTO_GADO RG WHERE RG.ID_ORDEM_COMPRA_GADO = NP.ID_ORDEM_COMPRA_GADO"
                              " AND RG.ID_RECEBIMENTO_GADO = :RECEBIMENTO)");
        v.push_back({QStringLiteral("RECEBIMENTO"), Variant(edtRecebimento->Text().trimmed())});
    }
    // The ordering is appended last because the optional conditions above must still fall inside
    // the WHERE clause.
    b_pesquisaClick(EDTnfp, sql + QStringLiteral(" ORDER BY NP.DATA_EMISSAO DESC"), Sender, 1, v);
}

// Stores the reception and copies its freight value. An unknown id is still stored, and the
// freight already in the row is left as it was.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtRecebimentoExit(QObject*)
{
    const QString id = edtRecebimento->Text().trimmed();
    if (id.isEmpty())
        return;
    auto r = abre({QStringLiteral("SELECT /*PRG #1754*/ VALOR_FRETE FROM KORVEL_PEC.RECEBIMENTO_GADO WHERE ID_RECEBIMENTO_GADO = :ID")},
                  {{QStringLiteral("ID"), Variant(id)}});
    editaLinha();
    poe(linha()->FieldByName(QStringLiteral("ID_RECEBIMENTO_GADO")), Variant(id));
    if (!r->IsEmpty())
        linha()->FieldByName(QStringLiteral("VALOR_FRETE"))->SetValue(r->Fields(0)->Value());
}

// Counterpart of BT_NFPClick: each search narrows by the other's field, so the clerk may start
// from either document. With no producer invoice chosen, only receptions whose purchase order has
// at least one are listed.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_recebimentoClick(QObject* Sender)
{
    QString sql = QStringLiteral("SELECT /*PRG #1754*/ RG.ID_RECEBIMENTO_GADO \"Código\", RG.DATA_EMISSAO \"Data Emissão\", RG.VALOR_FRETE \"Valor\""
                                 " FROM KORVEL_PEC.RECEBIMENTO_GADO RG, KORVEL_PEC.ORDEM_COMPRA_GADO O"
                                 " WHERE O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO AND O.TIPO_FRETE = 'C'");
    Valores v;
    if (!EDTnfp->Text().trimmed().isEmpty()) {
        sql += QStringLiteral(" AND O.ID_ORDEM_COMPRA_GADO IN (SELECT NP.ID_ORDEM_COMPRA_GADO FROM KORVEL_PEC.NOTA_FISCAL_PRODUTOR NP"
                              " WHERE NP.ID_NOTA_FISCAL_PRODUTOR = :NFP)");
        v.push_back({QStringLiteral("NFP"), Variant(EDTnfp->Text().trimmed())});
    } else {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_PEC.NOTA_FISCAL_PRODUTOR NP WHERE NP.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO)");
    }
    b_pesquisaClick(edtRecebimento, sql + QStringLiteral(" ORDER BY RG.DATA_EMISSAO DESC"), Sender, 1, v);
}

// --- Nota Fiscal Produtor ------------------------------------------------------------------------

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBLookupComboBox1Exit(QObject*)
{
    // Derives species and access key from the model. Outside edit or insert it returns at once, so
    // leaving the combo while browsing does not alter the row.
    TQuery* q = linha();
    if (!emEdicao(q))
        return;
    const int modelo = inteiro(q->FieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL")));
    // Model 5 is the only one with an access key: the field is opened, the species becomes NFe,
    // and the focus moves to the key as the next thing to type.
    if (modelo == 5) {
        habilitaCampo(DBEdit10ChaveAcesso, true);
        poe(q->FieldByName(QStringLiteral("ESPECIE")), Variant(QStringLiteral("NFe")));
        if (DBEdit10ChaveAcesso->CanFocus())
            DBEdit10ChaveAcesso->SetFocus();
        return;
    }
    // A key typed under model 5 must not remain once another model is chosen, since the field is
    // locked and the clerk could no longer remove it.
    limpa(q->FieldByName(QStringLiteral("CHAVE_ACESSO")));
    habilitaCampo(DBEdit10ChaveAcesso, false);
    // Model 6 gives NF, 7 gives GTA, and any other value gives NFP, including the 4 that FormShow
    // sets for a new row.
    poe(q->FieldByName(QStringLiteral("ESPECIE")),
        Variant(modelo == 6 ? QStringLiteral("NF") : modelo == 7 ? QStringLiteral("GTA") : QStringLiteral("NFP")));
}

// The code on entry is what DBEdit2Exit compares with, to suggest a property only when the rancher
// really changed.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit2Enter(QObject*)
{
    vPecuaristaOld = linha()->FieldByName(QStringLiteral("CODIGO_ENTIDADE"))->AsFloat();
}

// Validates the rancher's code, stores the name and the internal id, and for a new row proposes a
// rural property. Each failure clears the name, and those that show a message also return the
// focus to the code.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit2Exit(QObject*)
{
    TQuery* q = linha();
    const QString texto = DBEdit2->Text().trimmed();
    editaLinha();
    const double codigo = texto.toDouble();
    poe(q->FieldByName(QStringLiteral("CODIGO_ENTIDADE")), texto.isEmpty() ? Variant() : Variant(codigo));
    if (codigo == 0) {
        limpa(q->FieldByName(QStringLiteral("CLIENTE_FORNECEDOR")));
        return;
    }
    // The joins accept the entity only if one of its relationships is of type code 5; any other
    // entity is reported as not being a rancher.
    auto e = abre({QStringLiteral("SELECT /*PRG #1754*/ E.NOME, E.ID_ENTIDADE FROM KORVEL_VEN.ENTIDADE E, KORVEL_VEN.RELACIONAMENTO_ENTIDADE RE,"
                                  " KORVEL_VEN.TIPO_ENTIDADE TE WHERE E.CODIGO_ENTIDADE = :C AND RE.ID_ENTIDADE = E.ID_ENTIDADE"
                                  " AND TE.ID_TIPO_ENTIDADE = RE.ID_TIPO_ENTIDADE AND TE.CODIGO_TIPO_ENTIDADE = 5")},
                  {{QStringLiteral("C"), Variant(codigo)}});
    if (e->IsEmpty()) {
        MessageDlg(QStringLiteral("O Código selecionado não é um pecuarista válido! "), mtInformation, {mbOK});
        limpa(q->FieldByName(QStringLiteral("CLIENTE_FORNECEDOR")));
        if (DBEdit2->CanFocus())
            DBEdit2->SetFocus();
        return;
    }
    q->FieldByName(QStringLiteral("CLIENTE_FORNECEDOR"))->SetValue(e->Fields(0)->Value());
    // The internal id is kept beside the code because both DBEdit3Exit and the property search
    // filter by it.
    q->FieldByName(QStringLiteral("NP_ID_ENTIDADE"))->SetValue(e->Fields(1)->Value());
    // A row being modified keeps its stored property, and an unchanged code keeps the one already
    // chosen. Only a new rancher on a new row gets a suggestion.
    if (q->State() != dsInsert || codigo == vPecuaristaOld)
        return;
    auto p = abre({QStringLiteral("SELECT /*PRG #1754*/ PR.ID_PROPRIEDADE_RURAL, PR.DESCRICAO FROM KORVEL_PEC.PROPRIEDADE_RURAL PR"
                                  " WHERE PR.ID_ENTIDADE = :E ORDER BY PR.ID_PROPRIEDADE_RURAL")},
                  {{QStringLiteral("E"), e->Fields(1)->Value()}});
    if (p->IsEmpty()) {
        MessageDlg(QStringLiteral("Não existe Propriedade Rural cadastrada para o Pecuarista! "), mtInformation, {mbOK});
        // A rancher without a property is refused, so the name and any property left from the
        // previous rancher are cleared together.
        for (const char* c : {"CLIENTE_FORNECEDOR", "DESC_PROPRIEDADE_RURAL", "NP_ID_PROPRIEDADE_RURAL"})
            limpa(q->FieldByName(QString::fromLatin1(c)));
        if (DBEdit2->CanFocus())
            DBEdit2->SetFocus();
        return;
    }
    // The query is ordered by id, so the property with the lowest id is proposed. The clerk can
    // replace it in the next field.
    q->FieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL"))->SetValue(p->Fields(0)->Value());
    q->FieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL"))->SetValue(p->Fields(1)->Value());
    // The property just proposed now belongs to this code, so another exit with the same code does
    // not overwrite a different choice.
    vPecuaristaOld = codigo;
}

// Applies the same type condition as the exit handler, so an entity offered here is also accepted
// there. Column 1 is the entity's code, which the field expects.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton3Click(QObject* Sender)
{
    b_pesquisaClick(DBEdit2,
                    QStringLiteral("SELECT /*PRG #1754*/ E.CODIGO_ENTIDADE \"Entidade\", E.NOME \"Nome\", E.CPF_CNPJ \"CPF/CNPJ\""
                                   " FROM KORVEL_VEN.ENTIDADE E, KORVEL_VEN.RELACIONAMENTO_ENTIDADE RE, KORVEL_VEN.TIPO_ENTIDADE TE"
                                   " WHERE RE.ID_ENTIDADE = E.ID_ENTIDADE AND TE.ID_TIPO_ENTIDADE = RE.ID_TIPO_ENTIDADE AND TE.CODIGO_TIPO_ENTIDADE = 5"
                                   " ORDER BY E.NOME"),
                    Sender, 1);
}

// Stores the property's id and shows its description only when the property belongs to the rancher
// in the row. For one of another rancher the description becomes null. A blank field leaves the
// row alone.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit3Exit(QObject*)
{
    const QString id = DBEdit3->Text().trimmed();
    if (id.isEmpty())
        return;
    editaLinha();
    TQuery* q = linha();
    poe(q->FieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")), Variant(id));
    auto p = abre({QStringLiteral("SELECT /*PRG #1754*/ PR.DESCRICAO FROM KORVEL_PEC.PROPRIEDADE_RURAL PR WHERE PR.ID_PROPRIEDADE_RURAL = :P"
                                  " AND PR.ID_ENTIDADE = :E")},
                  {{QStringLiteral("P"), Variant(id)}, {QStringLiteral("E"), q->FieldByName(QStringLiteral("NP_ID_ENTIDADE"))->Value()}});
    q->FieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL"))->SetValue(p->IsEmpty() ? Variant() : p->Fields(0)->Value());
}

// Lists the properties of the rancher in the row, so the rancher has to be identified first: with
// NP_ID_ENTIDADE still null the condition matches nothing and the list is empty.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton12Click(QObject* Sender)
{
    b_pesquisaClick(DBEdit3,
                    QStringLiteral("SELECT /*PRG #1754*/ PR.ID_PROPRIEDADE_RURAL \"Propriedade Rural\", PR.INSCRICAO_PRODUTOR \"Inscrição Produtor\","
                                   " PR.CEP \"Cep\", PR.CNPJ_PROPRIEDADE \"CNPJ\", PR.ENDERECO \"Endereço\", E.FONE \"Telefone\""
                                   " FROM KORVEL_PEC.PROPRIEDADE_RURAL PR, KORVEL_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = PR.ID_ENTIDADE AND PR.ID_ENTIDADE = :E"),
                    Sender, 1, {{QStringLiteral("E"), linha()->FieldByName(QStringLiteral("NP_ID_ENTIDADE"))->Value()}});
}

// --- CT-e --------------------------------------------------------------------------------------

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtNumeroCTeEnter(QObject*) { cte_anterior = edtNumeroCTe->Text(); }

// Replaces the row's CT-e data from the typed or picked id. Old details are cleared before the
// lookup, so an id that is not found stays in the row without another document's number or key
// beside it.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtNumeroCTeExit(QObject*)
{
    const QString texto = edtNumeroCTe->Text().trimmed();
    // Blanks are trimmed on both sides, so adding a space is no change. A search sets the flag and
    // is processed even when it returns the same id.
    if (texto == cte_anterior.trimmed() && !pesquisando_)
        return;
    cte_anterior = texto;
    editaLinha();
    TQuery* q = linha();
    // TIPO is cleared with the details and set again only after a match, so it does not mark a
    // CT-e that was not found.
    for (const char* c : {"SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_EMISSAO", "TIPO", "CLIENTE_FORNECEDOR", "NUMERO_DOCUMENTO"})
        limpa(q->FieldByName(QString::fromLatin1(c)));
    poe(q->FieldByName(QStringLiteral("ID_CTE")), texto.isEmpty() ? Variant() : Variant(texto));
    if (texto.isEmpty())
        return;
    // Shares its conditions with the search: the CT-e must be authorized, the invoice's partner
    // must take part in it, and no other invoice may relate it. Relations held by this same
    // invoice are allowed, so that its own row can be checked again.
    auto c = abre({QStringLiteral("SELECT /*PRG #1754*/ E.NOME, TO_CHAR(C.NUMERO) NUMERO, TO_CHAR(C.SERIE) SERIE, TO_CHAR(C.ESPECIE) ESPECIE,"
                                  " C.CHAVE_ACESSO, C.DATA_EMISSAO")
                       + QString::fromUtf8(nota_entrada_detalhe_documento_referenciados_novo_local::kCtesDoParceiro) + QStringLiteral(" AND C.ID_CTE = :ID")},
                  {{QStringLiteral("ENTIDADE"), entidadeParceiro()}, {QStringLiteral("NOTA"), chaveNota()}, {QStringLiteral("ID"), Variant(texto)}});
    if (c->IsEmpty())
        return;
    // The values are read by position, so the order of the columns in the SELECT above must stay
    // in step with these lines.
    q->FieldByName(QStringLiteral("CLIENTE_FORNECEDOR"))->SetValue(c->Fields(0)->Value());
    q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->SetValue(c->Fields(1)->Value());
    q->FieldByName(QStringLiteral("SERIE"))->SetValue(c->Fields(2)->Value());
    q->FieldByName(QStringLiteral("ESPECIE"))->SetValue(c->Fields(3)->Value());
    q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->SetValue(c->Fields(4)->Value());
    q->FieldByName(QStringLiteral("DATA_EMISSAO"))->SetValue(c->Fields(5)->Value());
    q->FieldByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("C"));
}

// Lists only CT-e that the exit handler also accepts, as both are built on kCtesDoParceiro. The id
// in column 1 is returned, and the handler then fills in the rest of the row.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::spbBuscaCTeClick(QObject* Sender)
{
    b_pesquisaClick(edtNumeroCTe,
                    QStringLiteral("SELECT /*PRG #1754*/ C.ID_CTE \"CTE\", TO_CHAR(C.NUMERO) \"Número Documento\", TO_CHAR(C.SERIE) \"Série\","
                                   " TO_CHAR(C.ESPECIE) \"Espécie\", E.NOME \"Fornecedor/Cliente\", C.DATA_EMISSAO \"Data Emissão\", C.CHAVE_ACESSO \"Chave Acesso\"")
                        + QString::fromUtf8(nota_entrada_detalhe_documento_referenciados_novo_local::kCtesDoParceiro),
                    Sender, 1, {{QStringLiteral("ENTIDADE"), entidadeParceiro()}, {QStringLiteral("NOTA"), chaveNota()}});
}

} // namespace korvel::invoices
