// The NFS-e view of the manager form: the service invoices listed under a key of the key list,
// their grid and selection, and the request block of one NFS-e in its company's city layout (the
// manager's standard one, or Birigui's own with its bills and service items as sub-records).
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_Grade.h"
#include "edoc/U_eDoc_GrupoTX2.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/files/U_Rotinas_BD_Arquivos.h"
#include "framework/print/U_Preview.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"
#include "printing/Extenso.h"

#include <QFile>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// Builds a closed query on the form's database; dono becomes its owner, and the caller binds the
// parameters and opens it.
TQuery* consultaNFSe(QObject* dono, const QString& nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}


// Text with a dot and exactly two decimals: 12.5 gives '12.50' and 0 gives '0.00'. The FM prefix
// drops the padding blanks, and a null amount stays null.
QString dinheiro(const QString& expressao) { return QStringLiteral("TO_CHAR(%1, 'FM999999999990.00')").arg(expressao); }

// The town code of the company, by its postal code.
const QString kCidadeEmpresa = QStringLiteral(
    "(SELECT MAX(NVL(ci.codigo_municipio_ibge, RTRIM(TO_CHAR(ci.codigo_cidade, 'FM999999999990.9999'), '.'))) FROM KORVEL_FIN.cep ce, KORVEL_FIN.cidade ci"
    " WHERE ce.cep = KORVEL.so_numero(e.cep) AND ci.codigo_cidade = ce.codigo_cidade)");
// The customer's town is looked up by name and state, ignoring case, not by postal code as the
// company's is. MAX keeps the subquery to one value even when two towns match, and gives null when
// none does. Without an IBGE code the internal code is used: 123 is formatted as '123.' and RTRIM
// drops the dot. Relies on the outer query calling the customer c.
const QString kCidadeTomador = QStringLiteral(
    "(SELECT MAX(NVL(ci.codigo_municipio_ibge, RTRIM(TO_CHAR(ci.codigo_cidade, 'FM999999999990.9999'), '.'))) FROM KORVEL_FIN.cidade ci"
    " WHERE UPPER(ci.nome) = UPPER(c.cidade) AND ci.uf = c.uf)");
// The registration a company in homologation sends is the manager's test number.
const QString kInscricaoPrestador = QStringLiteral("CASE WHEN NVL(v.identificacao_ambiente_nfe, 2) = 2 THEN '555555' ELSE e.inscricao_municipal END");

// The invoice's service items summed once: federal taxes per item rounded to cents, then added.
QString totaisItens()
{
    // Rounding per item matters: two items with a base of 10.10 at 0.65% give 0.07 each, so 0.14,
    // while rounding their sum would give 0.13. A missing base or rate counts as zero. MAX reduces
    // the columns that cannot be added to one value, keeping a single row per invoice. An invoice
    // without items yields no row at all, so the join in kOrigemNFSe drops it.
    return QStringLiteral(
               "(SELECT i.id_nota_fiscal,\n"
               "        SUM(ROUND(NVL(i.base_pis, 0) * NVL(i.aliquota_pis, 0) / 100, 2)) pis,\n"
               "        SUM(ROUND(NVL(i.base_cofins, 0) * NVL(i.aliquota_cofins, 0) / 100, 2)) cofins,\n"
               "        SUM(ROUND(NVL(i.valor_total, 0) * NVL(i.aliquota_csll, 0) / 100, 2)) csll,\n"
               "        SUM(ROUND(NVL(i.valor_total, 0) * NVL(i.aliquota_ir, 0) / 100, 2)) ir,\n"
               "        SUM(ROUND(NVL(i.valor_total, 0) * NVL(i.aliquota_inss, 0) / 100, 2)) inss,\n"
               "        SUM(i.quantidade) quantidade, MAX(i.descricao) descricao, MAX(i.valor_unitario) valor_unitario,\n"
               "        MAX(i.aliquota_issqn) aliquota_issqn, MAX(i.cfop) cfop\n"
               "   FROM KORVEL_NFE.item_nota i\n"
               "  WHERE i.id_nota_fiscal = :id_nota_fiscal\n"
               "  GROUP BY i.id_nota_fiscal) t");
}

// Shared by both tag queries; %1 receives totaisItens(). The select lists and the town and
// registration fragments depend on the aliases n, s, e, c, v and t, so renaming one here breaks
// them. The sales parameters are outer joined: a company without them still gets its row, and
// kInscricaoPrestador then treats it as environment 2. The text ends in a complete condition, so a
// caller can append a further AND.
const QString kOrigemNFSe = QStringLiteral(
    "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_MAT.nota_saida s, KORVEL_FIS.empresa e, KORVEL_FIN.cliente c,\n"
    "       KORVEL_VEN.parametros v, %1\n"
    " WHERE n.id_nota_fiscal = :id_nota_fiscal\n"
    "   AND s.id_nota_fiscal = n.id_nota_fiscal\n"
    "   AND e.codigo_empresa = n.codigo_empresa\n"
    "   AND c.codigo_cliente = n.codigo_cliente\n"
    "   AND v.codigo_empresa (+) = n.codigo_empresa\n"
    "   AND t.id_nota_fiscal = n.id_nota_fiscal\n");

} // namespace

// The NF-e view must already exist, because its operation table is copied here and then partly
// overwritten. An operation not replaced below goes on running the NF-e view's code, so a change
// there reaches this page too. The replacements capture this view and must not be called after it
// is gone.
TVisaoNFSe::TVisaoNFSe(TF_eDoc& form) : TVisaoEDoc(form)
{
    // The NFS-e are invoices: the mode, print, export, cancellation and consult by key are the
    // NF-e view's (those routines tell the NFS-e page apart where the NFS-e differs).
    operacoes_ = f.visaoNFe->operacoes();
    // This one takes just the grid's current row, while sending, resolving and re-sending e-mail
    // work on the ticked rows through selecionarNFSe.
    operacoes_.selecionarNotas = [this] { selecionarNotaNFSe(); };
    // The selection is read when the operation runs, not when the table is built, so it reflects
    // the ticks of that moment.
    operacoes_.enviar = [this] { enviarNFSeFacade(selecionarNFSe()); };
    operacoes_.resolver = [this] { resolverNFSeFacade(selecionarNFSe()); };
    operacoes_.consultarStatus = [this] { atualizaStatusNFSe(); };
    operacoes_.preview = [this] { previewNFSe(); };
    operacoes_.reenviarEmail = [this] { gerenciaReenvioemailsNFSe(selecionarNFSe()); };
    operacoes_.inutilizar = [this] { f.visaoNFe->inutilizarNumeracao(1); };
}

// Sets the list's SQL on the existing Q_NFSe and creates the five queries gerarNFSe reads. Nothing
// is opened here, but it has to run before either gerenciarNFSe or gerarNFSe is used.
void TVisaoNFSe::montaConsultasNFSe()
{
    // Despite its name, the :id_nota_fiscal parameter is matched against the key of CLAUSULA_IN,
    // and the invoices listed are the numbers stored under that key. Invoices in situation P or D
    // arrive already ticked, the others unticked. The grid and the selection routines read these
    // columns by name.
    f.Q_NFSe->SQL().SetText(QStringLiteral(
        "SELECT CASE WHEN n.situacao IN ('P', 'D') THEN 1 ELSE 0 END sel,\n"
        "       m.codigo_modelo_documento modelo, n.especie, n.serie, n.numero_documento,\n"
        "       SUBSTR(KORVEL_NFE.descricao_situacao(n.situacao), 1, 100) Situacao_nota,\n"
        "       SUBSTR(KORVEL_NFE.descricao_forma_emissao(n.forma_emissao), 1, 100) Modo,\n"
        "       cp.descricao categoria, n.id_entidade_dest, en.codigo_entidade codigo_entidade_dest, n.nome_dest,\n"
        "       n.data_emissao, n.data_saida_entrada, n.valor_total,\n"
        "       n.usuario_criacao || ' - ' || TO_CHAR(n.data_criacao, 'dd/mm/yyyy HH24:MI') criacao,\n"
        "       n.id_nota_fiscal, n.chave_acesso, n.situacao, n.codigo_empresa, n.tipo_documento, n.forma_emissao,\n"
        "       s.sequencial_nota_saida, n.usuario_criacao, t.sequencial_titulo_receber, '' linha_digitavel\n"
        "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_MAT.nota_saida s, KORVEL_FIS.modelo_documento_efd m,\n"
        "       KORVEL_VEN.categoria_pedido cp, KORVEL_FIS.modelo_documento_efd mc, KORVEL_VEN.entidade en,\n"
        "       KORVEL_FIN.titulo_receber t\n"
        " WHERE n.id_nota_fiscal IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = :id_nota_fiscal)\n"
        "   AND s.id_nota_fiscal = n.id_nota_fiscal\n"
        "   AND m.id_modelo_documento_efd = n.id_modelo_documento_efd\n"
        "   AND cp.sequencial_categoria_pedido = s.sequencial_categoria_pedido\n"
        "   AND mc.codigo_modelo_documento (+) = cp.codigo_modelo_documento\n"
        "   AND en.id_entidade = n.id_entidade_dest\n"
        "   AND t.sequencial_titulo_receber (+) = (SELECT MIN(r.sequencial_titulo_receber)\n"
        "                                            FROM KORVEL_FIN.relacionamento_titulo_receber r\n"
        "                                           WHERE r.sequencial_nota_saida = s.sequencial_nota_saida)\n"
        " ORDER BY n.especie, n.serie, n.numero_documento"));
    // SEL is a computed column with no table field behind it, so the clerk's ticks have to stay in
    // the dataset's cache when a row is posted.
    f.Q_NFSe->SetCachedUpdates(true);
    // The list goes through the same after-open handling as the NF-e one, with this dataset passed
    // in.
    f.Q_NFSe->AfterOpen = [this](TDataSet*) { f.Q_NFeAfterOpen(f.Q_NFSe); };

    // With aggregates and no GROUP BY this returns one row even for an invoice without bills, so
    // gerarNFSe has to test quantidade as well as the presence of a row. Bills of 100.00 and 50.00
    // give valor_liquido 150 and quantidade 2. The address is the billing one when filled in,
    // otherwise the customer's ordinary one.
    f.Q_DadosImpressaoNFSe = consultaNFSe(&f, QStringLiteral("Q_DadosImpressaoNFSe"), QStringLiteral(
        "SELECT MAX(t.numero_titulo) numero_fatura, SUM(t.valor_titulo) valor_liquido, COUNT(*) quantidade,\n"
        "       MAX(t.data_vencimento) data_vencimento, MAX(NVL(c.endereco_cobranca, c.endereco)) endereco_cobranca\n"
        "  FROM KORVEL_MAT.nota_saida s, KORVEL_FIN.relacionamento_titulo_receber r, KORVEL_FIN.titulo_receber t,\n"
        "       KORVEL_FIN.cliente c\n"
        " WHERE s.id_nota_fiscal = :id_nota_fiscal\n"
        "   AND r.sequencial_nota_saida = s.sequencial_nota_saida\n"
        "   AND t.sequencial_titulo_receber = r.sequencial_titulo_receber\n"
        "   AND c.codigo_cliente (+) = t.codigo_cliente"));

    // The row is handed whole to adicionarCamposTX2, so treat the column aliases as part of the
    // request layout. The placeholders are filled in order: company town, customer town,
    // registration, five taxes, unit price. The service is described by one set of values from
    // totaisItens, not item by item. Companies in Birigui are filtered out, so asking for one of
    // their invoices here returns no row and gerarNFSe raises its error.
    f.Q_TagsNFSe = consultaNFSe(&f, QStringLiteral("Q_TagsNFSe"),
        QStringLiteral(
            "SELECT n.numero_documento NumeroRps, n.serie SerieRps,\n"
            "       TO_CHAR(n.data_emissao, 'YYYY-MM-DD') || 'T' || TO_CHAR(n.data_emissao, 'HH24:MI:SS') DataEmissao,\n"
            "       6 TipoTributacao, %1 CodigoCidadePrestacao,\n"
            "       c.razao_social RazaoSocialTomador, c.endereco EnderecoTomador, c.numero NumeroTomador,\n"
            "       c.cidade DescricaoCidadeTomador, %2 CodigoCidadeTomador, c.uf UfTomador, '1058' PaisTomador,\n"
            "       KORVEL.so_numero(c.fone) TelefoneTomador, KORVEL.so_numero(c.cep) CepTomador, c.bairro BairroTomador,\n"
            "       KORVEL.so_numero(c.cgc) CpfCnpjTomador, KORVEL.so_numero(c.inscricao_estadual) InscricaoEstadualTomador,\n"
            "       %3 InscricaoMunicipalPrestador, e.razao_social razaoSocialPrestador,\n"
            "       s.codigo_atividade_servico CodigoTributacaoMunicipio, c.inscricao_municipal InscricaoMunicipalTomador,\n"
            "       %4 ValorPis, %5 ValorCofins, %6 ValorCsll, %7 ValorIr, %8 ValorInss,\n"
            "       RTRIM(TO_CHAR(t.quantidade, 'FM999999999990.9999'), '.') QuantidadeServicos, t.descricao DiscriminacaoServico,\n"
            "       %9 ValorUnitarioServico, RTRIM(TO_CHAR(t.aliquota_issqn, 'FM999999999990.9999'), '.') AliquotaISS, 2 IssRetido,\n"
            "       n.id_nota_fiscal idIntegracao,\n"
            "       :dados_impressao || '|Observacao=' || s.observacoes_corpo dadosimpressao, n.id_nota_fiscal\n")
                .arg(kCidadeEmpresa, kCidadeTomador, kInscricaoPrestador, dinheiro(QStringLiteral("t.pis")),
                     dinheiro(QStringLiteral("t.cofins")), dinheiro(QStringLiteral("t.csll")), dinheiro(QStringLiteral("t.ir")),
                     dinheiro(QStringLiteral("t.inss")), dinheiro(QStringLiteral("t.valor_unitario")))
            + kOrigemNFSe.arg(totaisItens()) + QStringLiteral("   AND UPPER(e.cidade) <> 'BIRIGUI'"));

    // Only the taxes and the CFOP come from the item totals; quantities, prices and descriptions
    // travel in the service sub-records fed by Q_ItensNFSeBirigui. Dates are day first and carry
    // no time, unlike in the standard layout. Here the placeholders are one town code, the
    // registration and the five taxes, so the argument order differs from the query above.
    f.Q_TagsNFSeBirigui = consultaNFSe(&f, QStringLiteral("Q_TagsNFSeBirigui"),
        QStringLiteral(
            "SELECT n.numero_documento Numerort, n.serie codigoseriert, TO_CHAR(n.data_emissao, 'dd/mm/yyyy') DataEmissaoRT,\n"
            "       0 NumeroNfd, n.serie CodSerieDocumento, t.cfop CodNaturezaOperacao, %1 CodigoCidade,\n"
            "       %2 InscricaoMunicipalEmissor, TO_CHAR(n.data_emissao, 'dd/mm/yyyy') DataEmissao,\n"
            "       c.razao_social RazaoTomador, c.razao_social NomeFantasiaTomador, c.endereco EnderecoTomador,\n"
            "       c.numero NumeroEnderecoTomador, c.cidade CidadeTomador, c.uf EstadoTomador, 'Brasil' PaisTomador,\n"
            "       KORVEL.so_numero(c.fone) FoneTomador, KORVEL.so_numero(c.fone) FaxTomador, KORVEL.so_numero(c.cep) CepTomador,\n"
            "       c.bairro BairroTomador, e.email_financeiro EmailTomador, NVL(c.tipo_pessoa, 'J') tppessoa,\n"
            "       KORVEL.so_numero(c.cgc) CpfCnpjTomador, KORVEL.so_numero(c.inscricao_estadual) InscricaoEstadualTomador,\n"
            "       c.inscricao_municipal InscricaoMunicipalTomador, '' Observacao, '' RazaoTransportadora,\n"
            "       '' CpfCnpjTransportadora, '' EnderecoTransportadora,\n"
            "       %3 Pis, %4 Cofins, %5 Csll, %6 Irrf, %7 Inss,\n"
            "       '' DescDeducoesConstrucao, 0 TotalDeducoesConstrucao, 'True' TributadoNoMunicipio,\n"
            "       :DADOS_IMPRESSAO DADOSIMPRESSAO, n.id_nota_fiscal idIntegracao, n.id_nota_fiscal\n")
                .arg(kCidadeEmpresa, kInscricaoPrestador, dinheiro(QStringLiteral("t.pis")), dinheiro(QStringLiteral("t.cofins")),
                     dinheiro(QStringLiteral("t.csll")), dinheiro(QStringLiteral("t.ir")), dinheiro(QStringLiteral("t.inss")))
            + kOrigemNFSe.arg(totaisItens()));

    // cont repeats the number of linked bills on each row, which lets gerarNFSe decide from the
    // first row whether to write bill records. The sort puts the instalments in order of due date,
    // with the bill number settling ties.
    f.Q_FaturaNFSe = consultaNFSe(&f, QStringLiteral("Q_FaturaNFSe"), QStringLiteral(
        "SELECT TO_CHAR(t.valor_titulo, 'FM999999999990.00') valor, t.numero_titulo, TO_CHAR(t.data_vencimento, 'dd/mm/yyyy') data_vencimento,\n"
        "       (SELECT COUNT(*) FROM KORVEL_FIN.relacionamento_titulo_receber r2 WHERE r2.sequencial_nota_saida = s.sequencial_nota_saida) cont\n"
        "  FROM KORVEL_MAT.nota_saida s, KORVEL_FIN.relacionamento_titulo_receber r, KORVEL_FIN.titulo_receber t\n"
        " WHERE s.id_nota_fiscal = :id_nota_fiscal\n"
        "   AND r.sequencial_nota_saida = s.sequencial_nota_saida\n"
        "   AND t.sequencial_titulo_receber = r.sequencial_titulo_receber\n"
        " ORDER BY t.data_vencimento, t.numero_titulo"));

    // One row per item, in item order. Numbers keep up to four decimals without trailing zeros:
    // 1.5 stays '1.5', and 2 comes out as '2.' and loses its dot to RTRIM.
    f.Q_ItensNFSeBirigui = consultaNFSe(&f, QStringLiteral("Q_ItensNFSeBirigui"), QStringLiteral(
        "SELECT RTRIM(TO_CHAR(i.quantidade, 'FM999999999990.9999'), '.') Quantidade, i.descricao Descricao, s.codigo_atividade_servico Codatividade,\n"
        "       RTRIM(TO_CHAR(i.valor_unitario, 'FM999999999990.9999'), '.') ValorUnitario, RTRIM(TO_CHAR(i.aliquota_issqn, 'FM999999999990.9999'), '.') Aliquota,\n"
        "       'False' ImpostoRetido\n"
        "  FROM KORVEL_NFE.item_nota i, KORVEL_MAT.nota_saida s\n"
        " WHERE i.id_nota_fiscal = :id_nota_fiscal\n"
        "   AND s.id_nota_fiscal = i.id_nota_fiscal\n"
        " ORDER BY i.numero_item, i.id_item_nota"));
}

// Ties the page's grid to Q_NFSe through a data source, which has to exist before the grid is
// built on it. The column names given here must match those selected in montaConsultasNFSe; they
// are in capitals because Oracle returns unquoted aliases that way.
void TVisaoNFSe::montaVisaoNFSe()
{
    f.DS_NFSe = new TDataSource(&f);
    f.DS_NFSe->setObjectName(QStringLiteral("DS_NFSe"));
    f.DS_NFSe->SetDataSet(f.Q_NFSe);
    f.cxGridNFSeDBTb = montaGradeNomeada(f.TabSheetNFSe, &f, QStringLiteral("cxGridNFSe"), QStringLiteral("cxGridNFSeDBTb"),
                                         QStringLiteral("cxGridNFSeDBTb"), f.DS_NFSe,
                                         {{"SEL", "", 24},
                                          {"MODELO", "Mod", 36},
                                          {"ESPECIE", "Esp", 44},
                                          {"SERIE", "Série", 40},
                                          {"NUMERO_DOCUMENTO", "Documento", 70},
                                          {"SITUACAO_NOTA", "Situação", 95},
                                          {"MODO", "Modo", 60},
                                          {"CODIGO_ENTIDADE_DEST", "Destinatário", 76},
                                          {"NOME_DEST", "Razão Social", 230},
                                          {"DATA_EMISSAO", "Emissão", 132},
                                          {"VALOR_TOTAL", "Valor Total", 86},
                                          {"USUARIO_CRIACAO", "Usuário Criação", 96},
                                          {"ID_NOTA_FISCAL", "ID", 50},
                                          {"CHAVE_ACESSO", "Chave Acesso", 200}},
                                         f.cxGridNFSe);
    f.TabSheetNFSe->AlignControls();
}

// Opens the form on the NFS-e page and returns when the clerk closes it. The argument is a key of
// the key list, not the id of one invoice, so the caller must have stored the invoices under that
// key beforehand. With no invoice found it warns and returns without showing the form.
void TVisaoNFSe::gerenciarNFSe(int id_nota_fiscal)
{
    for (TTabSheet* t : {f.TabSheetMDFe, f.TabSheetCTe, f.TabSheetOrdemCompra, f.TabSheetRomaneio, f.TabSheetViagem, f.TabSheetNFe, f.TabSheetDFe})
        t->SetTabVisible(false);
    f.TabSheetNFSe->SetTabVisible(true);
    f.PageControl1->SetActivePage(f.TabSheetNFSe);
    f.btnExportaRomaneioExcel->SetVisible(false);
    f.btnComprovante->SetVisible(false);

    // Closed first so that the new key takes effect; a query left open would keep showing the
    // previous list.
    f.Q_NFSe->Close();
    f.Q_NFSe->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(id_nota_fiscal);
    f.Q_NFSe->Open();
    f.Panel4->SetVisible(true);
    if (!temLinhas(f.Q_NFSe)) {
        MessageDlg(txt::NenhumDocumento, mtWarning, {mbOK});
        return;
    }
    // The company of the row the list opens on stands for the whole list. It is set before the
    // parameters are loaded, since Q_ParametrosVendas below is bound to it.
    f.vCodigoEmpresa = f.Q_NFSe->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat();
    f.setarParametrosEDoc(Variant());
    f.VerificaVencimentoCertificado(QStringLiteral("nfse"));
    f.carregarMotivosContingenciaDosParametros();
    f.Q_ParametrosVendas->Close();
    f.Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(f.vCodigoEmpresa);
    f.Q_ParametrosVendas->Open();
    // A company without sales parameters is treated like one with UTILIZA_NFE other than 1: it
    // gets the printing panel in place of Panel1.
    if (!temLinhas(f.Q_ParametrosVendas) || f.Q_ParametrosVendas->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger() != 1) {
        f.Panel1->SetVisible(false);
        f.Pnl_Impressao->SetVisible(true);
        // The window shrinks by the height of the hidden panel: with a Panel1 of 80 the form is
        // 527 high.
        f.resize(f.width(), 607 - f.Panel1->Height());
        f.BtnCancelaFormulario->SetEnabled(false);
    } else {
        f.Panel1->SetVisible(true);
        f.Pnl_Impressao->SetVisible(false);
        f.resize(f.width(), 600);
    }
    // The global pointer has to name this form before the modal loop starts, as code reached from
    // the form may go through it.
    F_eDoc = &f;
    f.ShowModal();
    if (f.Q_NFSe->Active() && f.Q_NFSe->CanModify())
        f.Q_NFSe->Edit();
    // Runs after the form has closed and leaves the mode combo with a single entry, whatever the
    // session had loaded into it.
    f.comboModo->SetItems({QStringLiteral("Normal")});
    f.comboModo->SetItemIndex(0);
}

// Adds the current row's invoice to list 1 and its bill to list 10. Nothing is cleared here,
// unlike in selecionarNFSe, so earlier entries remain. An invoice without a bill adds nothing to
// list 10.
void TVisaoNFSe::selecionarNotaNFSe()
{
    if (!temLinhas(f.Q_NFSe))
        return;
    U_Rotinas_BD::InsereClausulaIn(1, Variant(f.Q_NFSe->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat()));
    if (!f.Q_NFSe->FieldByName(QStringLiteral("sequencial_titulo_receber"))->IsNull())
        U_Rotinas_BD::InsereClausulaIn(10, Variant(f.Q_NFSe->FieldByName(QStringLiteral("sequencial_titulo_receber"))->AsFloat()));
}

// Rebuilds lists 1 and 10 from the ticked rows and returns the form's shared Q_NFeSelecionada,
// freshly opened. The caller must not free it, and the next call closes and reopens it, so its
// rows should not be kept across calls. With nothing ticked, both lists are left empty.
TQuery* TVisaoNFSe::selecionarNFSe()
{
    U_Rotinas_BD::LimpaClausulaIn(1);
    U_Rotinas_BD::LimpaClausulaIn(10);
    if (f.Q_NFSe->Active()) {
        // What the grid shows is what counts: the marks posted into the view's rows.
        if (f.Q_NFSe->State() != dsBrowse)
            f.Q_NFSe->Post();
        // The walk below moves the cursor, so the current invoice is remembered by id and located
        // again afterwards, keeping the clerk on the same row. The value stays null for an empty
        // list, and then nothing is located.
        const Variant atual = f.Q_NFSe->IsEmpty() ? Variant() : f.Q_NFSe->FieldByName(QStringLiteral("id_nota_fiscal"))->Value();
        for (f.Q_NFSe->First(); !f.Q_NFSe->Eof(); f.Q_NFSe->Next()) {
            if (f.Q_NFSe->FieldByName(QStringLiteral("SEL"))->AsString() != QLatin1String("1"))
                continue;
            U_Rotinas_BD::InsereClausulaIn(1, Variant(f.Q_NFSe->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat()));
            if (!f.Q_NFSe->FieldByName(QStringLiteral("sequencial_titulo_receber"))->IsNull())
                U_Rotinas_BD::InsereClausulaIn(10, Variant(f.Q_NFSe->FieldByName(QStringLiteral("sequencial_titulo_receber"))->AsFloat()));
        }
        if (!atual.IsNull())
            f.Q_NFSe->Locate(QStringLiteral("id_nota_fiscal"), atual);
    }
    // Reopened last, once both lists are complete, so the caller does not get the rows of an
    // earlier selection.
    f.Q_NFeSelecionada->Close();
    f.Q_NFeSelecionada->Open();
    return f.Q_NFeSelecionada;
}

// Empty when the parameters have no row, which gerarNFSe treats as any city other than Birigui.
// The case is kept because the name also goes into the print request; the comparison converts it
// to capitals itself.
QString TVisaoNFSe::cidadeNFSe() const
{
    return temLinhas(f.Q_Parametros) ? f.Q_Parametros->FieldByName(QStringLiteral("cidade"))->AsString().trimmed() : QString();
}

// Adds an IMPRESSORA line when the user's preferences call for one. With UTILIZA_IMPRESSAO_EDOC at
// 0 there is none; at 1 there is one only if a printer after the first is chosen in the combo;
// with another value the combo does not matter. The name written is the one stored in the
// preferences, and a blank name adds nothing.
void TVisaoNFSe::adicionarImpressoraTX2(QStringList& lista)
{
    if (!temLinhas(f.Q_UsuarioPreferencias))
        return;
    const int utiliza = int(f.Q_UsuarioPreferencias->FieldByName(QStringLiteral("UTILIZA_IMPRESSAO_EDOC"))->AsInteger());
    if (utiliza == 0)
        return;
    // The first printer of the list is the manager's default one, which needs no line.
    if (f.ComboBoxImpressoras->ItemIndex() <= 0 && utiliza == 1)
        return;
    const QString impressora = f.Q_UsuarioPreferencias->FieldByName(QStringLiteral("IMPRESSORA"))->AsString();
    if (!impressora.trimmed().isEmpty())
        lista << QStringLiteral("IMPRESSORA=") + impressora;
}

// Replaces the contents of rNFe.NFe with the request lines for rNFe.id_nota and passes them to
// gravarTX2NFe. The bill summary is built first because it is a parameter of the tag query. An
// invoice without tag data raises an exception, and then nothing is recorded.
void TVisaoNFSe::gerarNFSe(TNFe& rNFe)
{
    rNFe.NFe = QStringList{QStringLiteral("INCLUIRRPS")};
    // Closes the five queries on the way out, including when an exception is thrown halfway
    // through.
    struct Fecha {
        QList<TQuery*> q;
        ~Fecha()
        {
            for (TQuery* c : q)
                c->Close();
        }
    } fecha{{f.Q_DadosImpressaoNFSe, f.Q_TagsNFSe, f.Q_TagsNFSeBirigui, f.Q_FaturaNFSe, f.Q_ItensNFSeBirigui}};
    // Binds only the invoice id, so other parameters of a query must be set before calling it.
    auto abre = [&](TQuery* q) {
        q->Close();
        q->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(rNFe.id_nota);
        q->Open();
    };

    // What the printed NFS-e shows of the invoice's bill.
    abre(f.Q_DadosImpressaoNFSe);
    // A list of name=value pairs separated by bars, left empty when the invoice has no bills. A
    // single bill of 150 gives ValorTotalLiquido=150.00 and its own due date.
    QString dados;
    if (temLinhas(f.Q_DadosImpressaoNFSe) && f.Q_DadosImpressaoNFSe->FieldByName(QStringLiteral("quantidade"))->AsInteger() > 0) {
        printing::TExtenso extenso;
        const double total = f.Q_DadosImpressaoNFSe->FieldByName(QStringLiteral("valor_liquido"))->AsFloat();
        extenso.SetValue(total);
        // With several bills data_vencimento is merely the latest of their dates, so the word
        // Parcelado is sent in its place.
        const bool umTitulo = f.Q_DadosImpressaoNFSe->FieldByName(QStringLiteral("quantidade"))->AsInteger() == 1;
        dados = QStringLiteral("NumeroFatura=") + f.Q_DadosImpressaoNFSe->FieldByName(QStringLiteral("numero_fatura"))->AsString()
                + QStringLiteral("|ValorTotalLiquido=") + QString::number(total, 'f', 2) + QStringLiteral("|DataVencimentoFatura=")
                + (umTitulo ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), f.Q_DadosImpressaoNFSe->FieldByName(QStringLiteral("data_vencimento"))->AsDateTime())
                            : QStringLiteral("Parcelado"))
                + QStringLiteral("|PrestacaoServ=xxxxx|ValorExtenso=") + extenso.Text() + QStringLiteral("|EndCobranca=")
                + f.Q_DadosImpressaoNFSe->FieldByName(QStringLiteral("endereco_cobranca"))->AsString();
    }

    // The city decides the layout; a name typed in any case is the same city.
    if (cidadeNFSe().toUpper() != QLatin1String("BIRIGUI")) {
        f.Q_TagsNFSe->Close();
        f.Q_TagsNFSe->ParamByName(QStringLiteral("dados_impressao"))->SetAsString(dados.isEmpty() ? QStringLiteral(" ") : dados);
        abre(f.Q_TagsNFSe);
        if (!temLinhas(f.Q_TagsNFSe))
            throw Exception(QStringLiteral("NFSe ") + QString::number(rNFe.id_nota) + QStringLiteral(": dados da nota não encontrados."));
        // In this layout the fields, the printer and the e-mail lines all go between INCLUIRRPS
        // and SALVARRPS, so a new line must be added before the closing marker.
        f.adicionarCamposTX2(rNFe.NFe, f.Q_TagsNFSe);
        adicionarImpressoraTX2(rNFe.NFe);
        f.adicionarEmailTX2NFSe(rNFe);
        rNFe.NFe << QStringLiteral("SALVARRPS");
    } else {
        f.Q_TagsNFSeBirigui->Close();
        f.Q_TagsNFSeBirigui->ParamByName(QStringLiteral("DADOS_IMPRESSAO"))->SetAsString(dados);
        abre(f.Q_TagsNFSeBirigui);
        if (!temLinhas(f.Q_TagsNFSeBirigui))
            throw Exception(QStringLiteral("NFSe ") + QString::number(rNFe.id_nota) + QStringLiteral(": dados da nota não encontrados."));
        f.adicionarCamposTX2(rNFe.NFe, f.Q_TagsNFSeBirigui);
        adicionarImpressoraTX2(rNFe.NFe);
        // Here the main record is closed first, and the bills, the services and the e-mail lines
        // follow it.
        rNFe.NFe << QStringLiteral("SALVARRPS");
        abre(f.Q_FaturaNFSe);
        // Bill records are written only for instalments: three bills give three INCLUIRFATURA
        // blocks, while a single bill gives none and appears just in the print data.
        if (temLinhas(f.Q_FaturaNFSe) && f.Q_FaturaNFSe->FieldByName(QStringLiteral("cont"))->AsInteger() > 1) {
            for (f.Q_FaturaNFSe->First(); !f.Q_FaturaNFSe->Eof(); f.Q_FaturaNFSe->Next())
                rNFe.NFe << QStringLiteral("INCLUIRFATURA") << QStringLiteral("NumFatura=") + f.Q_FaturaNFSe->FieldByName(QStringLiteral("numero_titulo"))->AsString()
                         << QStringLiteral("VencimentoFatura=") + f.Q_FaturaNFSe->FieldByName(QStringLiteral("data_vencimento"))->AsString()
                         << QStringLiteral("ValorFatura=") + f.Q_FaturaNFSe->FieldByName(QStringLiteral("valor"))->AsString()
                         << QStringLiteral("SALVARFATURA");
        }
        abre(f.Q_ItensNFSeBirigui);
        f.Q_ItensNFSeBirigui->First();
        GruposTX2(rNFe.NFe, *f.Q_ItensNFSeBirigui, QStringLiteral("INCLUIRSERVICO"), QStringLiteral("SALVARSERVICO"));
        f.adicionarEmailTX2NFSe(rNFe);
    }
    // Common end of both layouts, reached only when the request was built completely.
    f.gravarTX2NFe(rNFe);
}

} // namespace korvel::edoc

namespace korvel::edoc {

// Builds the manager's print request for the row selecao stands on, so the caller must position it
// first. With pdf true it ends in url=1, the form previewNFSe downloads; otherwise it names the
// printer selected on the form and asks for one copy.
QString TVisaoNFSe::requisicaoImpressaoNFSe(TQuery* selecao, bool pdf) const
{
    // Each value is encoded, because a character such as & inside a series or number would
    // otherwise start another parameter.
    auto valor = [&](const char* campo) { return CodificaURL(selecao->FieldByName(QString::fromLatin1(campo))->AsString()); };
    const QString base = QStringLiteral("/ManagerAPIWeb/nfse/imprime?NomeCidade=") + CodificaURL(cidadeNFSe()) + QStringLiteral("&NumRPS=")
                         + valor("numero_documento") + QStringLiteral("&SerieRPS=") + valor("serie") + QStringLiteral("&ChaveNota=")
                         + valor("chave_acesso");
    if (pdf)
        return base + QStringLiteral("&url=1");
    return base + QStringLiteral("&Impressora=") + CodificaURL(f.impressoraEDocSelecionada())
           + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0");
}

// Splits the selected invoices in two: PDFs fetched from the manager are merged and opened as one
// file, while the rest go into list 5 for the local report. A failure is logged and shown after
// secrets are removed from its text, and it ends the preview before the local report.
void TVisaoNFSe::previewNFSe()
{
    // Emptied first so that invoices from an earlier preview do not stay in the list.
    U_Rotinas_BD::LimpaClausulaIn(5);
    f.habilitaBotoes(false, false);
    QStringList arquivos;
    QString falha;
    // Declared outside the try because the check on cancelled invoices reads it afterwards; it
    // stays null if selecionarNFe does not return.
    TQuery* selecao = nullptr;
    try {
        selecao = f.selecionarNFe();
        // The abort leaves only the try block: the buttons are still re-enabled and the local
        // report step below still runs, with nothing added to list 5.
        if (selecao->IsEmpty()) {
            MessageDlg(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"), mtWarning, {mbOK});
            Abort();
        }
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            // Either condition is enough to go to the manager. An invoice in situation P with
            // forma_emissao 1 goes to the local copy; the same invoice with forma_emissao 5 is
            // requested as a PDF.
            if (selecao->FieldByName(QStringLiteral("situacao"))->AsString() == QLatin1String("A")
                || selecao->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() != 1)
                arquivos << f.baixarPDFManager(requisicaoImpressaoNFSe(selecao, true),
                                             QStringLiteral("NFS-e ") + selecao->FieldByName(QStringLiteral("numero_documento"))->AsString());
            else
                U_Rotinas_BD::InsereClausulaIn(5, Variant(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat()));
        }
        if (!arquivos.isEmpty()) {
            const QString juntado = f.juntarPDFs(arquivos, QStringLiteral("Danfe"));
            // Once the merge has succeeded the list is emptied, so the loop after the try deletes
            // nothing. If a download or the merge fails, the list still names the files fetched so
            // far and they are removed there.
            arquivos.clear();
            if (!U_Rotinas_BD::AbreArquivo(juntado))
                throw Exception(QStringLiteral("Não foi possível abrir o arquivo ") + juntado);
        }
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        falha = f.semSegredos(ExceptionMessage(e));
    }
    for (const QString& a : arquivos)
        QFile::remove(a);
    // Reached after success, an abort or a reported failure alike, and before any message box, so
    // the form is not left disabled.
    f.habilitaBotoes(true, false);
    if (!falha.isEmpty()) {
        f.exibirLog(falha, QColor(Qt::red));
        MessageDlg(QStringLiteral("Não foi possível visualizar os documentos.\r") + falha, mtError, {mbOK});
        return;
    }
    // An NFS-e the manager does not render yet is shown by the local conference copy.
    f.Q_DanfeConferenciaNFSe->Close();
    // Opened only now, after the loop has filled list 5. No rows means there is nothing left to
    // show locally.
    f.Q_DanfeConferenciaNFSe->Open();
    if (f.Q_DanfeConferenciaNFSe->IsEmpty())
        return;
    // With NFE_TARJA_CANCELADA at 0, a local copy in situation C is refused. The tests on selecao
    // come first because it may be null or closed after an abort.
    if (selecao && selecao->Active() && !selecao->IsEmpty() && selecao->FieldByName(QStringLiteral("NFE_TARJA_CANCELADA"))->AsInteger() == 0
        && f.Q_DanfeConferenciaNFSe->FieldByName(QStringLiteral("situacao"))->AsString() == QLatin1String("C")) {
        MessageDlg(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"), mtWarning, {mbOK});
        return;
    }
    f.RelatorioNFSe->DeviceType = QStringLiteral("Screen");
    f.habilitaBotoes(false, false);
    // Declared before the preview's holder, so on leaving it is destroyed after the preview form
    // has been freed.
    ReabilitaBotoes reabilita{&f};
    auto* preview = CreateForm<framework::TF_Preview>(&f);
    // Frees the preview form even if Execute throws.
    struct Solta {
        framework::TF_Preview* p;
        ~Solta() { p->Free(); }
    } solta{preview};
    preview->Execute(f.RelatorioNFSe);
}

} // namespace korvel::edoc
