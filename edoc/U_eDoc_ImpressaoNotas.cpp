// The paper invoices of the companies that do not issue NF-e: each selected invoice in typing
// state is laid out with the layout its category names, printed on the user's printer on the
// custom paper form, and marked printed; printed invoices are cancelled through the database.
#include "edoc/U_eDoc_TransacaoPropria.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/dialogs/U_LayoutNotaFiscal.h"
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"
#include "edoc/templates/U_MotorModeloDocumento.h"

#include "framework/core/U_Datamodule_Library.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/office/office.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDateTime>
#include <QDir>

#include <optional>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// Only prepares the query, which belongs to dono. The caller fills the parameters and opens it.
TQuery* consultaImpressao(QObject* dono, const QString& nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

// The columns both branches give a layout; they come before the invoice's own, so that a
// formatted column answers to its name rather than the invoice's number of the same name.
// `ramo` holds what differs: the category, the order, the romaneio, the currency, the body text.
struct RamoNota {
    const char* tipo;        // "Saída" or "Entrada"
    const char* categoria;   // the category table, aliased c
    const char* chaveCategoria;
    const char* pedido;      // the order's key for the invoice
    const char* romaneio;    // the romaneio's key
    const char* indice;      // the currency index of the amount in words
    const char* baseRetencao;  // the ICMS withheld on the freight: base, rate, value
    const char* aliquotaRetencao;
    const char* valorRetencao;
    const char* corpo;       // observacoes_corpo
    const char* marcas;      // entrada, saida
    const char* saida;       // the outgoing invoice's row joined, or nothing
};

// Builds one half of the invoice query. The text ends inside the WHERE clause, so the caller must
// append its own conditions, each starting with AND. Both halves come from this one list, which
// keeps their columns equal in number and order, as UNION ALL requires; a new column belongs here
// and not in one branch.
QString colunasNota(const RamoNota& r)
{
    // FM removes the padding and D is the decimal sign of the database session: 1234.5 with
    // FM999999990D00 gives 1234.50 or 1234,50. Oracle returns a row of # signs for a number wider
    // than the mask, so a mask must fit the largest amount.
    auto numero = [](const QString& expr, const char* mascara) {
        return QStringLiteral("TO_CHAR(%1, '%2')").arg(expr, QLatin1String(mascara));
    };
    const QString romaneio = QString::fromLatin1(r.romaneio);
    const QString pedido = QString::fromLatin1(r.pedido);
    QStringList c;
    // Some of the pieces reshape text. The last character of the recipient's number is set apart,
    // so 80012345 becomes 8001234-5. A protocol stays null when it has no number, rather than
    // becoming a lone dash. The first four characters of natureza_operacao are its code and the
    // rest its description. The carrier's own record comes before the data typed on the invoice.
    // The invoice's n.* must stay last, after the formatted columns.
    c << QStringLiteral("1 sel")
      << QStringLiteral("SUBSTR(nf.cnpj_dest, 1, LENGTH(nf.cnpj_dest) - 1) || '-' || SUBSTR(nf.cnpj_dest, -1) cnpj_cpf_dest")
      << QStringLiteral("nf.municipio_dest") << QStringLiteral("nf.logradouro_dest || ', ' || nf.numero_dest endereco_dest")
      << numero(QStringLiteral("nf.valor_produtos"), "FM999999990D00") + QStringLiteral(" total_produtos")
      << numero(QStringLiteral("nf.base_icms"), "FM999999990D00") + QStringLiteral(" base_calculo_icms")
      << numero(QStringLiteral("nf.valor_icms"), "FM999999990D00") + QStringLiteral(" valor_icms")
      << numero(QStringLiteral("nf.valor_frete"), "FM999999990D00") + QStringLiteral(" valor_frete")
      << numero(QStringLiteral("nf.valor_outros"), "FM999999990D00") + QStringLiteral(" despesas_acessorias")
      << numero(QStringLiteral("nf.valor_seguro"), "FM999999990D00") + QStringLiteral(" valor_seguro")
      << numero(QStringLiteral("nf.valor_nota"), "FM999999990D00") + QStringLiteral(" valor_total_nota")
      << numero(QLatin1String(r.baseRetencao), "FM999999990D00") + QStringLiteral(" TRANSP_BASE_ICMS_RETENCAO")
      << numero(QLatin1String(r.valorRetencao), "FM999999990D00") + QStringLiteral(" TRANSP_VALOR_ICMS_RETENCAO")
      << numero(QLatin1String(r.aliquotaRetencao), "FM990D00") + QStringLiteral(" TRANSP_ALIQUOTA_ICMS_RETENCAO")
      << numero(QStringLiteral("n.peso_bruto"), "FM999990D00") + QStringLiteral(" PESO_BRUTO")
      << numero(QStringLiteral("n.peso_liquido"), "FM999990D00") + QStringLiteral(" PESO_LIQUIDO")
      << QStringLiteral("nf.cnpj_emit")
      << QStringLiteral("'%1' tipo").arg(QString::fromUtf8(r.tipo))
      << QStringLiteral("SUBSTR(KORVEL_NFE.descricao_situacao(n.situacao), 1, 100) Situacao_nota")
      << QStringLiteral("KORVEL_NFE.descricao_forma_emissao(n.forma_emissao) Modo")
      << QStringLiteral("DECODE(n.numero_protocolo, NULL, NULL, n.numero_protocolo || ' - ' || TO_CHAR(n.data_autorizacao, 'DD/MM/YYYY HH24:MI:SS')) protocolo")
      << QStringLiteral("DECODE(n.numero_protocolo_cancelamento, NULL, NULL, n.numero_protocolo_cancelamento || ' - '"
                        " || TO_CHAR(n.data_cancelamento, 'DD/MM/YYYY HH24:MI:SS')) protocolo_cancelamento")
      << QStringLiteral("c.id_layout_nota_fiscal") << QStringLiteral("c.descricao desc_categoria")
      << QStringLiteral("nf.forma_pagamento")
      << QStringLiteral("DECODE(cp.tipo_condicao, 0, 'CONTADO', 'CREDITO') condicao_venda")
      << QStringLiteral("cp.codigo_condicao_pagamento sequencial_condicao_pagamento")
      << QStringLiteral("(SELECT MAX(pc.quantidade_dias) FROM KORVEL_VEN.parcela_condicao pc WHERE pc.codigo_condicao_pagamento = cp.codigo_condicao_pagamento) prazo")
      << QStringLiteral("KORVEL.extenso_espanhol(n.valor_total, %1) valor_total_extenso").arg(QLatin1String(r.indice))
      << QStringLiteral("(SELECT SUM(i.valor_icms) FROM KORVEL_NFE.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal AND i.aliquota_icms = 5) valor_iva_5")
      << QStringLiteral("(SELECT SUM(i.valor_icms) FROM KORVEL_NFE.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal AND i.aliquota_icms = 10) valor_iva_10")
      << QStringLiteral("(SELECT SUM(i.valor_icms) FROM KORVEL_NFE.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal) valor_iva")
      << QStringLiteral("r.data_saida data_saida_romaneio") << QStringLiteral("mv.descricao desc_marca_veiculo")
      << QStringLiteral("NVL(t.razao_social, nf.nome_transp) razao_social_transp") << QStringLiteral("NVL(t.cgc, nf.cnpj_transp) cnpj_transp")
      << QStringLiteral("mot.nome nome_motorista") << QStringLiteral("em.rg_inscricao rg_motorista")
      << QStringLiteral("DECODE(em.endereco, NULL, NULL, em.endereco || ', ' || em.numero || ' - ' || em.cidade) endereco_motorista")
      << QStringLiteral("nf.logradouro_emit || ', ' || nf.numero_emit || ' - ' || nf.municipio_emit ponto_partida")
      << QStringLiteral("nf.logradouro_dest || ', ' || nf.numero_dest || ' - ' || nf.municipio_dest ponto_chegada")
      << QStringLiteral("'EMBARQUE No.: ' || %1 || ' Pedido: ' || p.numero_pedido || ' NF: ' || n.numero_documento rodape").arg(romaneio)
      << QStringLiteral("KORVEL.extenso_ingles(n.valor_total, %1) valor_total_extenso_ingles").arg(QLatin1String(r.indice))
      << QStringLiteral("n.valor_total - NVL(ov.valor_adiantamento, 0) valor_liquido")
      << QStringLiteral("ov.numero_referencia_frigorifico") << QStringLiteral("ov.descricao desc_ordem_venda")
      << QStringLiteral("ov.valor_adiantamento") << QStringLiteral("ov.nome_navio") << QStringLiteral("inc.codigo codigo_incoterms")
      << QStringLiteral("inc.descricao desc_incoterms") << QStringLiteral("ov.numero_container")
      << QStringLiteral("(SELECT MIN(iv.numero_invoice) FROM KORVEL_VEN.invoice iv WHERE iv.id_ordem_venda = ov.id_ordem_venda) numero_invoice")
      << QStringLiteral("%1 observacoes_corpo").arg(QLatin1String(r.corpo))
      << QStringLiteral("SUBSTR(n.natureza_operacao, 1, 4) codigo_natureza_operacao")
      << QStringLiteral("TRIM(SUBSTR(n.natureza_operacao, 5)) desc_natureza_operacao")
      << QStringLiteral("TO_CHAR(SYSDATE, 'HH24:MI:SS') hora_emissao")
      << QStringLiteral("NVL(TRIM(t.endereco || ' ' || t.numero), nf.endereco_transp) xEnder_TRANS")
      << QStringLiteral("NVL(t.cidade, nf.municipio_transp) xMun_TRANS") << QStringLiteral("NVL(t.uf, nf.uf_transp) UF_TRANS")
      << QStringLiteral("NVL(t.inscricao_estadual, nf.ie_transp) IE_TRANS") << QStringLiteral("NVL(t.cgc, nf.cnpj_transp) CPF_CNPJ_TRANS")
      << QString::fromLatin1(r.marcas) << QStringLiteral("n.*");
    // Only the last literal goes through arg, so the column list is not scanned for place markers.
    // For the outgoing branch "%1 c%2" becomes "KORVEL_VEN.categoria_pedido c,
    // KORVEL_MAT.nota_saida s", which is why saida starts with a comma. The (+) joins keep the
    // invoice's row when its order, romaneio, carrier or category is absent; those columns are
    // then null. The incoming branch has no payment condition of its own, so NVL falls to the
    // order's.
    return QStringLiteral("SELECT ") + c.join(QStringLiteral(",\n       "))
           + QStringLiteral("\n  FROM KORVEL_NFE.nota_fiscal n, KORVEL_NFE.vw_nfe2 nf, %1 c%2, KORVEL_VEN.pedido p,\n"
                            "       KORVEL_VEN.condicao_pagamento cp, KORVEL_VEN.romaneio r, KORVEL_FRO.equipamento eq, KORVEL_FRO.marca_veiculo mv,\n"
                            "       KORVEL_VEN.transportadora t, KORVEL_RH.funcionario mot, KORVEL_VEN.entidade em, KORVEL_VEN.ordem_venda ov,\n"
                            "       KORVEL_VEN.incoterms inc\n"
                            " WHERE nf.id_nota (+) = n.id_nota_fiscal\n"
                            "   AND c.%3 (+) = n.categoria\n"
                            "   AND p.sequencial_pedido (+) = %4\n"
                            "   AND cp.codigo_condicao_pagamento (+) = NVL(%5, p.codigo_condicao_pagamento)\n"
                            "   AND r.sequencial_romaneio (+) = %6\n"
                            "   AND eq.codigo_equipamento (+) = r.codigo_veiculo\n"
                            "   AND mv.id_marca_veiculo (+) = eq.id_marca_veiculo\n"
                            "   AND t.sequencial_transportadora (+) = NVL(n.sequencial_transportadora, r.sequencial_transportadora)\n"
                            "   AND mot.codigo_funcionario (+) = r.codigo_motorista\n"
                            "   AND em.id_entidade (+) = mot.id_entidade\n"
                            "   AND ov.id_ordem_venda (+) = p.id_ordem_venda\n"
                            "   AND inc.id_incoterms (+) = ov.id_incoterms\n")
                  .arg(QLatin1String(r.categoria), QLatin1String(r.saida), QLatin1String(r.chaveCategoria), pedido,
                       QLatin1String(r.tipo) == QLatin1String("Entrada") ? QStringLiteral("NULL") : QStringLiteral("s.codigo_condicao_pagamento"), romaneio);
}

} // namespace

void TF_eDoc::montaImpressaoNotas()
{
    // The outgoing branch reaches its order and romaneio through the outgoing invoice, the
    // incoming one (a client's return) through the return bulletin.
    const RamoNota saida{"Saída", "KORVEL_VEN.categoria_pedido", "sequencial_categoria_pedido", "s.sequencial_pedido", "s.sequencial_romaneio",
                         "NVL(p.codigo_indice, 1)",
                         "s.base_icms_retencao_transp", "s.aliquota_icms_retencao_transp", "s.valor_icms_retencao_transp", "s.observacoes_corpo",
                         "NULL entrada, 'X' saida", ", KORVEL_MAT.nota_saida s"};
    // The romaneio comes from the order here, since the bulletin gives only the order. The
    // withheld ICMS and the body text have no source in this branch; their NULLs hold the columns'
    // places so that the two halves still line up.
    const RamoNota entrada{"Entrada", "KORVEL_MAT.categoria_nota_entrada", "sequencial_categoria_entrada", "bo.sequencial_pedido", "p.sequencial_romaneio",
                           "1", "NULL", "NULL", "NULL", "NULL", "'X' entrada, NULL saida",
                           ", KORVEL_MAT.nota_entrada ne, KORVEL_VEN.boletim_ocorrencia_dev bo"};
    // The halves exclude each other by tipo_documento, 1 for outgoing and 0 for incoming, so an
    // invoice is answered by one of them at most. Each half joins its own extra tables by the
    // conditions added here. Both use the same parameter name.
    Q_NotaFiscal = consultaImpressao(
        this, QStringLiteral("Q_NotaFiscal"),
        colunasNota(saida)
            + QStringLiteral("   AND s.id_nota_fiscal (+) = n.id_nota_fiscal\n"
                             "   AND n.tipo_documento = 1\n"
                             "   AND n.id_nota_fiscal = :id_nota_fiscal\n"
                             "UNION ALL\n")
            + colunasNota(entrada)
            + QStringLiteral("   AND ne.id_nota_fiscal (+) = n.id_nota_fiscal\n"
                             "   AND bo.sequencial_nota_entrada (+) = ne.sequencial_nota_entrada\n"
                             "   AND n.tipo_documento = 0\n"
                             "   AND n.id_nota_fiscal = :id_nota_fiscal"));
    // A line's pieces and weight: a line sold by the kilo counts its pieces in volumes.
    const QString pecas = QStringLiteral("DECODE(%1.unidade_medida, 'KG', %1.quantidade_volumes, %1.quantidade)");
    // The mirror of the pieces: a KG line with quantidade 250 and 10 volumes gives 10 pieces and a
    // weight of 250, while a line in another unit with quantidade 12 and 30 volumes gives 12
    // pieces and a weight of 30.
    const QString peso = QStringLiteral("DECODE(%1.unidade_medida, 'KG', %1.quantidade, %1.quantidade_volumes)");
    // Sums over all the items of the invoice, so each item row repeats the same total. The
    // expression must use the alias t; the alias i would refer to the outer row instead.
    auto soma = [](const QString& expr) {
        return QStringLiteral("(SELECT SUM(%1) FROM KORVEL_NFE.item_nota t WHERE t.id_nota_fiscal = i.id_nota_fiscal)").arg(expr);
    };
    // Each item falls in one tax column at most: 100 at rate 5 gives base_iva_5 100 and zero in
    // the others, and a null rate counts as exempt. desc_item joins pieces, description and
    // weight, the weight cut and not rounded: 10 pieces weighing 12.349 read "10 UNID.", the
    // description, then "12,34 KG.". The tax code is padded to three digits, so 60 becomes 060.
    // The order by id_item_nota keeps the printed lines in a fixed sequence.
    Q_ItemNota = consultaImpressao(
        this, QStringLiteral("Q_ItemNota"),
        QStringLiteral("SELECT i.codigo_produto,\n"
                       "       ") + pecas.arg(QLatin1Char('i')) + QStringLiteral(" quantidade,\n"
                       "       ") + peso.arg(QLatin1Char('i')) + QStringLiteral(" peso,\n"
                       "       i.quantidade quantidadeComercial, i.descricao,\n"
                       "       TO_CHAR(i.valor_unitario, 'FM999990D00') valor_unitario,\n"
                       "       DECODE(NVL(i.aliquota_icms, 0), 0, i.valor_total_item, 0) base_iva_isentas,\n"
                       "       DECODE(i.aliquota_icms, 5, i.valor_total_item, 0) base_iva_5,\n"
                       "       DECODE(i.aliquota_icms, 10, i.valor_total_item, 0) base_iva_10,\n"
                       "       ") + soma(QStringLiteral("DECODE(NVL(t.aliquota_icms, 0), 0, t.valor_total_item, 0)")) + QStringLiteral(" total_iva_isentas,\n"
                       "       ") + soma(QStringLiteral("DECODE(t.aliquota_icms, 5, t.valor_total_item, 0)")) + QStringLiteral(" total_iva_5,\n"
                       "       ") + soma(QStringLiteral("DECODE(t.aliquota_icms, 10, t.valor_total_item, 0)")) + QStringLiteral(" total_iva_10,\n"
                       "       TO_CHAR(") + pecas.arg(QLatin1Char('i')) + QStringLiteral(") || ' UNID. ' || i.descricao || ' '\n"
                       "       || REPLACE(TO_CHAR(TRUNC(") + peso.arg(QLatin1Char('i')) + QStringLiteral(", 2), 'FM999999990.00'), '.', ',') || ' KG.' desc_item,\n"
                       "       i.unidade_medida, TO_CHAR(i.valor_total_item, 'FM999990D00000') total_item,\n"
                       "       i.classificacao_fiscal, LPAD(i.cst_icms, 3, '0') situacao_tributaria, i.valor_total_item,\n"
                       "       ") + soma(pecas.arg(QLatin1Char('t'))) + QStringLiteral(" quantidade_total,\n"
                       "       ") + soma(peso.arg(QLatin1Char('t'))) + QStringLiteral(" peso_total\n"
                       "  FROM KORVEL_NFE.item_nota i\n"
                       " WHERE i.id_nota_fiscal = :id_nota_fiscal\n"
                       " ORDER BY i.id_item_nota"));
    // Moving to another invoice row makes the items be read again.
    Q_NotaFiscal->AfterScroll = [this](TDataSet* d) { Q_NotaFiscalAfterScroll(d); };
    // Holds one layout at a time; imprimirNotasLayout reopens it for each invoice with the id
    // found in the invoice's category.
    ppQ_Reports = consultaImpressao(this, QStringLiteral("ppQ_Reports"),
                                    QStringLiteral("SELECT * FROM KORVEL_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :ID_LAYOUT_NOTA_FISCAL"));
    btnImprimeNota->OnClick = [this](QObject* s) { btnImprimeNotaClick(s); };
    BtnCancelaIntegral->OnClick = [this](QObject* s) { BtnCancelaIntegralClick(s); };
    BtnCancelaFormulario->OnClick = [this](QObject* s) { BtnCancelaFormularioClick(s); };
}

void TF_eDoc::btnImprimeNotaClick(QObject*) { imprimirNotasLayout(selecionarNFe()); }

bool TF_eDoc::verificaSelecaoImpressao()
{
    // Active is tested first, because a closed query has no rows to ask about.
    if (!Q_NFeSelecionada->Active() || Q_NFeSelecionada->IsEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), mtWarning, {mbOK});
        return false;
    }
    // Fifty invoices pass and fifty-one are refused.
    if (Q_NFeSelecionada->RecordCount() >= 51) {
        MessageDlg(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 Notas"), mtWarning, {mbOK});
        return false;
    }
    // The check reads the states from the database, through the ids stored in clausula_in under
    // key 1, so that list must hold the selection before this runs. A single invoice in a state
    // other than "D" refuses the whole selection, before anything is printed.
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(QStringLiteral("SELECT n.numero_documento FROM KORVEL_NFE.nota_fiscal n WHERE n.id_nota_fiscal IN "
                                    "(SELECT c.numero FROM KORVEL.clausula_in c WHERE c.chave = 1) AND n.situacao <> 'D'"));
    q->Open();
    if (!q->IsEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!"), mtWarning, {mbOK});
        return false;
    }
    return true;
}

void TF_eDoc::AtribuiPropriedadesImpressora()
{
    // The form is created just to set the custom paper and is freed at once. The options are read
    // after SetCustomForm and kept in opcoesImpressaoNota, which every invoice of the run is then
    // printed with.
    auto* lista = CreateForm<TF_LayoutNotaFiscal>(nullptr);
    lista->SetCustomForm(QStringLiteral("Custom"), 18, 18);
    opcoesImpressaoNota = TF_LayoutNotaFiscal::OpcoesImpressao();
    lista->Free();
}

void TF_eDoc::CriaNovoReport()
{
    // Each invoice gets a new report, so nothing of the previous layout stays in it. Deleting a
    // null pointer does nothing, which covers the first print. Pointers to the old report must not
    // be kept across this call.
    delete CurrentReport;
    CurrentReport = new report::TppReport(this);
    CurrentReport->setObjectName(QStringLiteral("CurrentReport"));
    // The clerk's printer of the manager, as the form keeps it per user.
    if (!Q_UsuarioPreferencias->Active())
        carregarPreferenciaImpressora();
    // The preference is loaded only when its query is not open yet, so the invoices of one run
    // share a single read. No row gives an empty name.
    const QString impressora = Q_UsuarioPreferencias->IsEmpty()
                                   ? QString()
                                   : Q_UsuarioPreferencias->FieldByName(QStringLiteral("IMPRESSORA"))->AsString().trimmed();
    // With an empty name the new report keeps the printer it was created with.
    if (!impressora.isEmpty())
        CurrentReport->PrinterSettings.PrinterName = impressora;
}

void TF_eDoc::removerFontesDadosNota()
{
    // Clears the sources of the previous invoice, looking only at the form's direct children. The
    // pipelines come first in the list because they point to the data sources. On the first print
    // the names are not found and the deletes do nothing. Without this step each invoice would add
    // another set with the same names, and PipelinesOf would be handed a form with several of
    // each.
    for (const QString& nome : {QStringLiteral("RBpp_NotaFiscal"), QStringLiteral("RBpp_ItemNota"), QStringLiteral("DS_NotaFiscal"),
                                QStringLiteral("DS_ItemNota")})
        delete findChild<QObject*>(nome, Qt::FindDirectChildrenOnly);
    // The objects behind these pointers have just been deleted.
    DS_NotaFiscal = nullptr;
    DS_ItemNota = nullptr;
}

void TF_eDoc::criarFontesDadosNota(int id_nota)
{
    // Both queries are closed and given the same id before either opens, so the header and the
    // items belong to one invoice. With the items still closed, the scroll handler that may fire
    // when Q_NotaFiscal opens returns at its first test.
    for (TQuery* q : {Q_NotaFiscal, Q_ItemNota}) {
        q->Close();
        q->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(id_nota);
    }
    Q_NotaFiscal->Open();
    Q_ItemNota->Open();
    // Makes a data source over the query and a pipeline over that source, both owned by the form,
    // and returns only the source. The pipeline is found later through the form.
    auto pipeline = [this](const QString& nomeFonte, const QString& nome, TQuery* q) {
        auto* fonte = new TDataSource(this);
        fonte->setObjectName(nomeFonte);
        fonte->SetDataSet(q);
        auto* pipe = new report::TppDBPipeline(this);
        pipe->setObjectName(nome);
        pipe->UserName = nome;
        pipe->Visible = true;
        pipe->OpenDataSource = true;
        pipe->DataSource = fonte;
        return fonte;
    };
    // These four names must match the ones in removerFontesDadosNota; a renamed object would no
    // longer be cleared between invoices.
    DS_NotaFiscal = pipeline(QStringLiteral("DS_NotaFiscal"), QStringLiteral("RBpp_NotaFiscal"), Q_NotaFiscal);
    DS_ItemNota = pipeline(QStringLiteral("DS_ItemNota"), QStringLiteral("RBpp_ItemNota"), Q_ItemNota);
}

void TF_eDoc::Q_NotaFiscalAfterScroll(TDataSet*)
{
    // Nothing to refresh until criarFontesDadosNota has opened the items.
    if (!Q_ItemNota->Active())
        return;
    // The parameter is not changed here, so the items are read again for the id that
    // criarFontesDadosNota set.
    Q_ItemNota->Close();
    Q_ItemNota->Open();
}

void TF_eDoc::setarSituacaoNotaImpressa(int id_nota)
{
    try {
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        // The block commits by itself, so the mark is final as soon as it runs. An invoice marked
        // here stays "A" even if a later one of the same run fails.
        q->SQL().SetText(QStringLiteral("BEGIN\n"
                                        "  UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = :id_nota;\n"
                                        "  COMMIT;\n"
                                        "END;"));
        q->ParamByName(QStringLiteral("id_nota"))->SetAsInteger(id_nota);
        q->ExecSQL();
    } catch (const std::exception& e) {
        // Adds the context to the database's text. In imprimirNotasLayout this exception ends the
        // loop, and the message reaches the log.
        throw Exception(QStringLiteral("Problemas ao setar a situação da Nota para Impressa! ") + QLatin1Char('\r') + ExceptionMessage(e));
    }
}

QString TF_eDoc::imprimirNoGerenciador(report::TppReport* relatorio, const QString& impressora, const QStringList& opcoes)
{
    // Prints by way of a file: the report is rendered to a PDF in the temporary folder, which is
    // then sent to the printer with the given options.
    relatorio->Prepare();
    QString pasta;
    GetNomeDiretorioTemp(pasta);
    // The second source of a folder is used only when the first gives none.
    if (pasta.isEmpty())
        pasta = TMotorModeloDocumento::DiretorioTemporario();
    // The name is joined on directly below, so "/tmp" must become "/tmp/".
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    // The layout's title names the file; a report without one falls back to its object name, which
    // is "CurrentReport" for the reports made by CriaNovoReport.
    const QString nome = relatorio->ReportTitle.isEmpty() ? relatorio->objectName() : relatorio->ReportTitle;
    // The milliseconds tell apart the files of invoices printed one after another with the same
    // layout.
    const QString pdf = pasta + nome + QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".pdf");
    relatorio->ExportToPDF(pdf);
    // A copy count of zero or less is raised to one, so a layout without a usable count still
    // prints.
    return office::ImprimeArquivo(pdf, impressora, std::max(1, relatorio->PrinterSettings.Copies), opcoes);
}

void TF_eDoc::imprimirNotasLayout(TQuery* selecao)
{
    // A refused selection returns here, after its own message, with nothing printed or marked.
    if (!verificaSelecaoImpressao())
        return;
    try {
        // Done once for the run and before the first report, since the options it stores are used
        // by each print below.
        AtribuiPropriedadesImpressora();
        selecao->First();
        auto* confirma = CreateForm<TF_eDocValidaNumeroNota>(this);
        // The dialog is given the number of the first invoice only; the others are printed on the
        // strength of that one confirmation.
        confirma->v_numero_nota = selecao->FieldByName(QStringLiteral("numero_documento"))->AsFloat();
        const int resposta = confirma->ShowModal();
        // Freed before the answer is tested, so that both ways on release it.
        confirma->Free();
        if (resposta != mrOk)
            return;
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const int id = int(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsInteger());
            // The order of these three calls matters: the report is new, the old sources are gone,
            // and only then are this invoice's sources made. The layout is loaded after them
            // because it is given the pipelines found on the form.
            CriaNovoReport();
            removerFontesDadosNota();
            criarFontesDadosNota(id);
            // Can be read only after criarFontesDadosNota, because the layout's id is a column of
            // the invoice query, taken from the invoice's category.
            const Variant layout = Q_NotaFiscal->FieldByName(QStringLiteral("id_layout_nota_fiscal"))->Value();
            ppQ_Reports->Close();
            ppQ_Reports->ParamByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))->SetValue(layout);
            ppQ_Reports->Open();
            // Three cases count as no layout: a category without an id, an id of zero, and an id
            // with no row in the layout table.
            if (layout.IsNull() || layout.AsFloat() == 0 || ppQ_Reports->IsEmpty()) {
                MessageDlg(QStringLiteral("Layout não cadastrado na Categoria ") + Q_NotaFiscal->FieldByName(QStringLiteral("desc_categoria"))->AsString()
                               + QStringLiteral("! Por favor, verifique!"),
                           mtError, {mbOK});
                // Ends the run through the empty handler below. Invoices before this one stay
                // printed and marked, those after it are not tried, and the selection is still
                // marked again.
                Abort();
            }
            CurrentReport->ReportTitle = ppQ_Reports->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
            // Fills the new report from the stored bytes and ties it to the pipelines just made.
            // The device and printer are used after this.
            report::LoadLayout(*CurrentReport, ppQ_Reports->FieldByName(QStringLiteral("LAYOUT"))->AsBytes(), report::PipelinesOf(this));
            CurrentReport->DeviceType = QStringLiteral("Printer");
            imprimirNoGerenciador(CurrentReport, CurrentReport->PrinterSettings.PrinterName, opcoesImpressaoNota);
            // Marked one by one, after the print call. An exception from the print skips this
            // line, so the invoice stays in "D" and can be selected again; once it is "A",
            // verificaSelecaoImpressao refuses it.
            setarSituacaoNotaImpressa(id);
        }
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        // A print that failed says so in the log rather than passing for done.
        exibirLog(QString(), QColor(Qt::red));
        exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
    // Reached after a full run, an Abort or a logged error, but not after the early returns above.
    remarcarSelecaoNFe(selecao);
}

// Both buttons follow the same path and differ only in the value handed to the cancellation dialog
// as imprime.
void TF_eDoc::BtnCancelaIntegralClick(QObject*) { cancelarImpressao(0); }
void TF_eDoc::BtnCancelaFormularioClick(QObject*) { cancelarImpressao(1); }

void TF_eDoc::cancelarImpressao(int imprime)
{
    // Turns the controls back on however the method ends. It is set up before the checks, so a
    // "No" or an Abort passes through it too.
    struct Reabilita {
        TF_eDoc* f;
        ~Reabilita() { f->habilitaControlesImpressao(true, false); }
    } reabilita{this};
    TQuery* selecao = selecionarNFe();
    visaoNFe->verificaSelecaoCancelamento(selecao);
    if (MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    try {
        F_eDocCancelamento = CreateForm<TF_eDocCancelamento>(this, this);
        // Frees the dialog and clears the shared pointer at the end of the try, also when an
        // exception leaves it, so no later code sees a freed form. It is declared after the
        // creation: if CreateForm throws, there is nothing of this run to free.
        struct Libera {
            ~Libera()
            {
                if (F_eDocCancelamento)
                    F_eDocCancelamento->Free();
                F_eDocCancelamento = nullptr;
            }
        } libera;
        F_eDocCancelamento->imprime = imprime;
        // Cleared before the work starts, so that a true flag afterwards comes from this run and
        // not from an earlier cancellation. cancelarNotaImpressa tests the same flag.
        cancelamento.justificativa.clear();
        cancelamento.cancelamento_nota = false;
        habilitaControlesImpressao(false, false);
        // The selection is made again after the confirmation and not reused from the check above.
        visaoNFe->gerenciaCancelamento(selecionarNFe());
    } catch (const EAbort&) {
        // An Abort goes on to the caller after both guards have run, and skips the cancellation
        // box below.
        throw;
    } catch (const std::exception& e) {
        remarcarSelecaoNFe(Q_NFeSelecionada);
        exibirLog(QString(), QColor(Qt::red));
        exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
    // A logged failure also arrives here, so it is the flag that decides whether the box is shown,
    // not the absence of an error.
    if (cancelamento.cancelamento_nota && TabSheetNFe->TabVisible()) {
        // The cancellation box without its protocol panel, which this form does not carry.
        GroupCancelamento->SetHeight(50);
        GroupCancelamento->SetVisible(true);
    }
}

// The paper-invoice panel's documents button comes back on after a failure when the caller asks
// for it; its receipt button is not on this form.
void TF_eDoc::habilitaControlesImpressao(bool habilitar, bool habilitarExcecao)
{
    BtnCancelaIntegral->SetEnabled(habilitar);
    btnDocumentosPy->SetEnabled(habilitar);
    // This button needs the romaneio tab in front as well; on another tab it stays off even when
    // the rest is enabled.
    BtnCancelaFormulario->SetEnabled(habilitar && PageControl1->ActivePage() == TabSheetRomaneio);
    // With false and true the cancel buttons go off while the documents button stays usable.
    if (habilitarExcecao)
        btnDocumentosPy->SetEnabled(true);
}

void TF_eDoc::cancelarNotaImpressa(double id_nota)
{
    // Reopened for this id so that the state tested is the one in the database now, not the one a
    // grid loaded earlier.
    Q_cancelamento->Close();
    Q_cancelamento->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota);
    Q_cancelamento->Open();
    // "A" is the state that setarSituacaoNotaImpressa writes after a print. Any other state gets
    // the warning and changes nothing.
    if (Q_cancelamento->FieldByName(QStringLiteral("situacao"))->AsString() != QLatin1String("A")) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!"), mtWarning,
                   {mbOK});
        return;
    }
    // Without the flag set during this run, the method leaves quietly and the invoice keeps its
    // state.
    if (!cancelamento.cancelamento_nota)
        return;
    TDatabase* banco = U_Datamodule_Library::DataModule_Library->Database1;
    // Empty until the transaction has really begun, which lets the handler tell a failure to start
    // from a failure of the work.
    std::optional<TTransacaoPropria> transacao;
    try {
        transacao.emplace(banco);
        // The cancellation and its confirmation form one unit: if the first throws, confirma is
        // not reached.
        cancelarNFeBanco(id_nota, Q_cancelamento->FieldByName(QStringLiteral("data_cancelamento_nfe"))->AsDateTime());
        transacao->confirma();
    } catch (const std::exception& e) {
        // The text is taken first and used for the exception thrown at the end, after the
        // rollback.
        const QString msg = ExceptionMessage(e);
        // The code only decides whether this message box appears; the rollback and the exception
        // follow in both cases.
        if (codigoPais() != 5860)
            MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento da Nota.") + QLatin1Char('\r')
                           + QStringLiteral("Verifique a mensagem destacada em vermelho no campo \"\"Progresso\"\" !"),
                       mtError, {mbOK});
        // Nothing to undo when emplace itself failed.
        if (transacao)
            transacao->desfaz();
        throw Exception(msg);
    }
}

} // namespace korvel::edoc
