// The CT-e conference reports of the manager: the selected CT-e the manager cannot render yet,
// on the DACTE conference layout (those the system types) or the manual CT-e's layout, each CT-e
// with its parties, taxes, service components, vehicles and carried documents under the mark
// "Documento para Conferência". Also the logo rule every report of the form follows.
#include "edoc/U_eDoc.h"

#include "edoc/relatorio_bandas.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"
#include "platform/report/report.h"

namespace korvel::edoc {

using namespace korvel::report;
using namespace bandas;

namespace {

// Builds two check reports for CT-e documents over one shared set of four queries and fills them
// while they print. montaConferenciaCTe creates the queries through consultaCTe and then calls
// montaLayoutDacte twice, with 0 for the DACTE layout and 1 for the manual one. The controls that
// change during printing are kept in layoutDacte_, one entry per layout. The band handlers serve
// both reports: the header reopens documents and components and numbers the sheet, the body
// reopens the vehicles, and each document line chooses what it shows. They write to both entries,
// so both layouts must be built before either report prints.
TQuery* consultaCTe(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

} // namespace

// Tag serves as the "already tried" flag: 0 means not yet, 1 means done. A null or disabled image
// returns before the flag is touched, so one that is enabled later can still get its logo.
void TF_eDoc::carregaLogoRelatorio(TQRImage* imagem)
{
    // Loaded once per image; a logo that cannot be read leaves it empty.
    if (!imagem || !imagem->Enabled || imagem->Tag != 0)
        return;
    // Set before loading, so a failure counts as an attempt too. ppHeaderBand1BeforePrint calls
    // this for each CT-e, and without the flag a missing logo would be looked up again every time.
    imagem->Tag = 1;
    try {
        // No logo is a normal outcome; a read error is swallowed as well, so the report prints
        // without a picture instead of stopping.
        if (auto logo = U_Rotinas_BD::CarregaLogotipoEmpresa())
            imagem->Picture = *logo;
    } catch (const std::exception&) {
    }
}

// The queries come first because montaLayoutDacte binds bands and fields to these pointers. Each
// call creates new queries and reports and overwrites the fields, so it is meant to run once per
// form.
void TF_eDoc::montaConferenciaCTe()
{
    // The caller must set :manual before opening: 0 reads the ids stored in CLAUSULA_IN under key
    // 5, 1 those under key 25, and another value returns no rows. Company and parties are outer
    // joined, so a CT-e that lacks one still prints with those boxes empty. The payer's name
    // follows tomador_papel: 2 prints "Recebedor" with the name from rec, 4 prints "Outros" with
    // the name from tom, and a code outside 0 to 4 leaves both empty.
    Q_DacteConferencia = consultaCTe(this, "Q_DacteConferencia", QStringLiteral(
        "SELECT c.id_cte, c.numero_documento, c.serie, c.modelo, c.data_emissao, c.chave_acesso, c.cfop, c.natureza_operacao,\n"
        "       c.municipio_inicio || ' - ' || c.uf_inicio inicio_prestacao, c.municipio_fim || ' - ' || c.uf_fim fim_prestacao,\n"
        "       e.razao_social emitente_nome, KORVEL.FORMATA_CNPJ(KORVEL.SO_NUMERO(e.cgc)) emitente_cnpj, e.inscricao_estadual emitente_ie,\n"
        "       e.endereco || ', ' || e.numero || ' - ' || e.bairro || ' - ' || e.cidade || '/' || e.uf emitente_endereco,\n"
        "       rem.nome remetente_nome, KORVEL.FORMATA_CNPJ(rem.cpf_cnpj) remetente_cnpj, rem.cidade || ' - ' || rem.uf remetente_cidade,\n"
        "       des.nome destinatario_nome, KORVEL.FORMATA_CNPJ(des.cpf_cnpj) destinatario_cnpj,\n"
        "       des.cidade || ' - ' || des.uf destinatario_cidade,\n"
        "       DECODE(c.tomador_papel, 0, 'Remetente', 1, 'Expedidor', 2, 'Recebedor', 3, 'Destinatário', 4, 'Outros') tomador_papel_descricao,\n"
        "       DECODE(c.tomador_papel, 0, rem.nome, 1, exp.nome, 2, rec.nome, 3, des.nome, 4, tom.nome) tomador_nome,\n"
        "       c.produto_predominante, c.rntrc, c.icms_cst,\n"
        "       c.valor_total_carga,\n"
        "       c.icms_base icms_base_calculo, c.icms_aliquota, c.icms_reducao_base icms_aliquota_reducao, c.icms_valor,\n"
        "       c.ctesub_valor ctesub_valor_documento, c.valor_receber valor_prestacao_serv_receber,\n"
        "       c.valor_prestacao_servico_total valor_prest_servico_total, c.observacao\n"
        "  FROM KORVEL_FIS.cte c, KORVEL_FIS.empresa e, KORVEL_VEN.entidade rem, KORVEL_VEN.entidade des, KORVEL_VEN.entidade exp,\n"
        "       KORVEL_VEN.entidade rec, KORVEL_VEN.entidade tom\n"
        " WHERE ((:manual = 0 AND c.id_cte IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 5))\n"
        "     OR (:manual = 1 AND c.id_cte IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 25)))\n"
        "   AND e.codigo_empresa (+) = c.codigo_empresa\n"
        "   AND rem.id_entidade (+) = c.remetente_id_entidade\n"
        "   AND des.id_entidade (+) = c.destinatario_id_entidade\n"
        "   AND exp.id_entidade (+) = c.expedidor_id_entidade\n"
        "   AND rec.id_entidade (+) = c.recebedor_id_entidade\n"
        "   AND tom.id_entidade (+) = c.tomador_id_entidade\n"
        " ORDER BY c.serie, c.numero_documento"));
    // The formats are applied after each opening, when the query's fields are there to be found. A
    // name that is not found is skipped. With this mask 1234.5 shows as 1,234.50, with the
    // separators of the locale.
    Q_DacteConferencia->AfterOpen = [](TDataSet* ds) {
        for (const char* f : {"ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR", "VALOR_TOTAL_CARGA",
                              "CTESUB_VALOR_DOCUMENTO", "VALOR_PRESTACAO_SERV_RECEBER", "VALOR_PREST_SERVICO_TOTAL"})
            if (TField* campo = ds->FindField(QString::fromLatin1(f)))
                campo->SetDisplayFormat(QStringLiteral("#,0.00"));
    };
    // The description takes descricao_outros when it is filled and otherwise a name chosen by
    // model, then adds series and number: model 55, series 1, number 1234 gives "NF-e 1/1234".
    // Models 1 and 4 are matched with and without the leading zero because the comparison is on
    // text. The CNPJ shown is that of the CT-e's sender, not one stored with the document.
    Q_DocDacte = consultaCTe(this, "Q_DocDacte", QStringLiteral(
        "SELECT d.modelo, d.serie, d.numero, d.data_emissao, d.valor_nota, d.chave_acesso nfe_chave_acesso,\n"
        "       NVL(d.descricao_outros, DECODE(d.modelo, '01', 'NF modelo 1/1A', '1', 'NF modelo 1/1A', '04', 'NF de produtor', '4', 'NF de produtor', '55', 'NF-e', 'Outros'))\n"
        "         || ' ' || d.serie || '/' || d.numero descricao,\n"
        "       KORVEL.FORMATA_CNPJ(rem.cpf_cnpj) emitente_cnpj\n"
        "  FROM KORVEL_FIS.cte_documento d, KORVEL_FIS.cte c, KORVEL_VEN.entidade rem\n"
        " WHERE d.id_cte = :id_cte\n"
        "   AND c.id_cte = d.id_cte\n"
        "   AND rem.id_entidade (+) = c.remetente_id_entidade\n"
        " ORDER BY d.id_cte_documento"));
    // A component whose material is not found keeps its line and its value under the plain name
    // "Componente".
    Q_ServicoDacte = consultaCTe(this, "Q_ServicoDacte", QStringLiteral(
        "SELECT NVL(m.nome, 'Componente') componente, s.valor\n"
        "  FROM KORVEL_FIS.cte_servico_componente s, KORVEL_MAT.material m\n"
        " WHERE s.id_cte = :id_cte\n"
        "   AND m.codigo_material (+) = s.codigo_material\n"
        " ORDER BY s.id_cte_servico_componente"));
    // Only type 0 is named "Tração" and only "T" is named "Terceiro"; any other value, null
    // included, falls to "Reboque" and "Próprio". Sorting by type groups the vehicles of a kind,
    // and the id keeps their order fixed within it.
    Q_DacteTransportador = consultaCTe(this, "Q_DacteTransportador", QStringLiteral(
        "SELECT v.placa, v.uf, DECODE(v.tipo_veiculo, 0, 'Tração', 'Reboque') tipo, v.capacidade_kg, v.renavam,\n"
        "       DECODE(v.tipo_propriedade_veiculo, 'T', 'Terceiro', 'Próprio') propriedade\n"
        "  FROM KORVEL_FIS.cte_veiculo v\n"
        " WHERE v.id_cte = :id_cte\n"
        " ORDER BY v.tipo_veiculo, v.id_cte_veiculo"));

    DacteConferencia = new TppReport(this);
    DacteConferencia->setObjectName(QStringLiteral("DacteConferencia"));
    DacteConferencia->ReportTitle = QStringLiteral("DACTE - Conferência");
    DacteConferencia->BeforePrint = [this](TQuickRep*, bool&) { DacteConferenciaBeforePrint(nullptr); };
    // The number selects both the texts of the layout and its entry in layoutDacte_, so the two
    // reports must not be given the same one.
    montaLayoutDacte(DacteConferencia, 0);
    ppRCT = new TppReport(this);
    ppRCT->setObjectName(QStringLiteral("ppRCT"));
    ppRCT->ReportTitle = QStringLiteral("CT-e Manual - Conferência");
    // A separate start handler from the other report's, since each report has its own logo image.
    ppRCT->BeforePrint = [this](TQuickRep*, bool&) { ppRCTBeforePrint(nullptr); };
    montaLayoutDacte(ppRCT, 1);
}

// The two layouts differ in their title, their logo image and the names of their bands.
void TF_eDoc::montaLayoutDacte(TppReport* r, int manual)
{
    // A reference, not a copy: the controls stored in it below are the ones the band handlers
    // change later.
    LayoutDacte& l = layoutDacte_[manual];
    // Both reports read the same query, so the value of :manual at opening decides which CT-e are
    // printed, not the layout itself.
    paginaConferencia(r, Q_DacteConferencia);
    r->DeviceType = QStringLiteral("Screen");
    const int w = r->PrintableRect().width();

    // The header of each CT-e: issuer, numbering, key and the conference mark.
    auto* topo = grupoDocumento(r, QStringLiteral("ppHeaderBand1"), QStringLiteral("ID_CTE"), 186, [this] { ppHeaderBand1BeforePrint(nullptr); });
    caixa(topo, 0, 0, w, 84);
    // The image is kept twice: in the layout entry and, just below, in the form's own field, which
    // the start handlers pass to carregaLogoRelatorio.
    l.imagem = logotipo(topo, manual == 0 ? QStringLiteral("ppImageDacte") : QStringLiteral("ppImage4"), 4, 4, 110, 76);
    if (manual == 0)
        ppImageDacte = l.imagem;
    else
        ppImage4 = l.imagem;
    dado(topo, Q_DacteConferencia, "EMITENTE_NOME", 120, 6, 390, 10)->Font = fonte(10, true);
    dado(topo, Q_DacteConferencia, "EMITENTE_ENDERECO", 120, 30, 390, 7);
    dado(topo, Q_DacteConferencia, "EMITENTE_CNPJ", 120, 46, 180, 7);
    rotulo(topo, QStringLiteral("IE:"), 310, 46, 20, 7);
    dado(topo, Q_DacteConferencia, "EMITENTE_IE", 332, 46, 170, 7);
    rotulo(topo, manual == 0 ? QStringLiteral("DACTE") : QStringLiteral("CT-e MANUAL"), 520, 4, w - 524, 11, true);
    rotulo(topo, QStringLiteral("Modelo"), 520, 28, 50, 6);
    dado(topo, Q_DacteConferencia, "MODELO", 520, 38, 50, 8);
    rotulo(topo, QStringLiteral("Série"), 572, 28, 40, 6);
    dado(topo, Q_DacteConferencia, "SERIE", 572, 38, 40, 8);
    rotulo(topo, QStringLiteral("Número"), 614, 28, 60, 6);
    dado(topo, Q_DacteConferencia, "NUMERO_DOCUMENTO", 614, 38, 60, 8);
    rotulo(topo, QStringLiteral("Folha"), 676, 28, w - 676, 6);
    // Created empty; ppHeaderBand1BeforePrint writes the sheet number into it for each CT-e.
    l.pagina = rotulo(topo, QString(), 676, 38, w - 676, 8);
    l.pagina->Name = QStringLiteral("ppLabelPagina");
    rotulo(topo, QStringLiteral("Emissão"), 520, 56, 80, 6);
    dado(topo, Q_DacteConferencia, "DATA_EMISSAO", 520, 66, 120, 8, taLeftJustify, "dd/mm/yyyy");
    dado(topo, Q_DacteConferencia, "CHAVE_ACESSO", 120, 64, 390, 7);
    campoCaixa(topo, Q_DacteConferencia, QStringLiteral("CFOP - Natureza da Prestação"), "NATUREZA_OPERACAO", 0, 88, w / 2);
    campoCaixa(topo, Q_DacteConferencia, QStringLiteral("Início da Prestação"), "INICIO_PRESTACAO", w / 2, 88, w / 4);
    // The last box takes what the integer divisions leave: with w = 718 the three are 359, 179 and
    // 180 wide.
    campoCaixa(topo, Q_DacteConferencia, QStringLiteral("Término da Prestação"), "FIM_PRESTACAO", w / 2 + w / 4, 88, w - w / 2 - w / 4);
    // A single label with fixed text. It is not kept in a field, so nothing changes it during
    // printing.
    marcaConferencia(topo, QStringLiteral("ppLabelConferencia"), QStringLiteral("Documento para Conferência"), 126, w, 26, 56);

    // The CT-e's body: parties, cargo, taxes and values.
    auto* corpo = r->CreateBand(rbDetail);
    corpo->Name = manual == 0 ? QStringLiteral("ppDetailBand4") : QStringLiteral("ppDetailBand15");
    corpo->Height = 164;
    // Both layouts use this handler although their bands have different names. It opens the
    // vehicles before the body prints, in time for the sub-report below it.
    corpo->BeforePrint = [this](TQRBand*, bool&) { ppDetailBand4BeforePrint(nullptr); };
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Remetente"), "REMETENTE_NOME", 0, 0, 400);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("CNPJ/CPF"), "REMETENTE_CNPJ", 400, 0, 160);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Município"), "REMETENTE_CIDADE", 560, 0, w - 560);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Destinatário"), "DESTINATARIO_NOME", 0, 30, 400);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("CNPJ/CPF"), "DESTINATARIO_CNPJ", 400, 30, 160);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Município"), "DESTINATARIO_CIDADE", 560, 30, w - 560);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Tomador do Serviço"), "TOMADOR_PAPEL_DESCRICAO", 0, 60, 120);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Nome do Tomador"), "TOMADOR_NOME", 120, 60, 440);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("RNTRC"), "RNTRC", 560, 60, w - 560);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Produto Predominante"), "PRODUTO_PREDOMINANTE", 0, 90, 400);
    // No display mask is passed for the money boxes of this band, because the AfterOpen of
    // Q_DacteConferencia already formats those fields. A new amount added here needs its name in
    // that list.
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Valor Total da Carga"), "VALOR_TOTAL_CARGA", 400, 90, w - 400, taRightJustify);
    // Six boxes share the row and the last one absorbs the remainder: with w = 718, c is 119 and
    // the sixth is 718 - 595 = 123 wide.
    const int c = w / 6;
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("CST"), "ICMS_CST", 0, 120, c);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Base de Cálculo"), "ICMS_BASE_CALCULO", c, 120, c, taRightJustify);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Alíq. ICMS"), "ICMS_ALIQUOTA", 2 * c, 120, c, taRightJustify);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Valor ICMS"), "ICMS_VALOR", 3 * c, 120, c, taRightJustify);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Valor Total do Serviço"), "VALOR_PREST_SERVICO_TOTAL", 4 * c, 120, c,
               taRightJustify);
    campoCaixa(corpo, Q_DacteConferencia, QStringLiteral("Valor a Receber"), "VALOR_PRESTACAO_SERV_RECEBER", 5 * c, 120, w - 5 * c,
               taRightJustify);

    // The service components, the vehicles and the carried documents, under the body.
    auto titulo = [&](const char* nome, const QString& texto) { return faixaTitulo(r, QString::fromLatin1(nome), 18, texto, 4, w); };
    // The components hang from the body band and list the rows that ppHeaderBand1BeforePrint
    // opened for the current CT-e.
    auto* servicos = subRelatorio(r, QStringLiteral("ppSubReportServicos"), Q_ServicoDacte, corpo, 14);
    servicos->HeaderBand = titulo(manual == 0 ? "ppServicosTitulo" : "ppServicosTituloRCT", QStringLiteral("Componentes do Valor da Prestação"));
    dado(servicos, Q_ServicoDacte, "COMPONENTE", 0, 0, 300, 7);
    dado(servicos, Q_ServicoDacte, "VALOR", 300, 0, 100, 7, taRightJustify, kMoeda);

    // These rows are opened later than the other two lists, by the body's own handler.
    auto* veiculos = subRelatorio(r, QStringLiteral("ppSubReportTransportador"), Q_DacteTransportador, corpo, 14);
    veiculos->HeaderBand = titulo(manual == 0 ? "ppTransportadorTitulo" : "ppTransportadorTituloRCT", QStringLiteral("Veículos"));
    dado(veiculos, Q_DacteTransportador, "PLACA", 0, 0, 80, 7);
    dado(veiculos, Q_DacteTransportador, "UF", 82, 0, 30, 7);
    dado(veiculos, Q_DacteTransportador, "TIPO", 114, 0, 80, 7);
    dado(veiculos, Q_DacteTransportador, "PROPRIEDADE", 196, 0, 80, 7);
    dado(veiculos, Q_DacteTransportador, "RENAVAM", 278, 0, 100, 7);
    dado(veiculos, Q_DacteTransportador, "CAPACIDADE_KG", 380, 0, 80, 7, taRightJustify);

    auto* documentos = subRelatorio(r, QStringLiteral("ppDetailBand6"), Q_DocDacte, corpo, 14);
    documentos->HeaderBand = titulo(manual == 0 ? "ppDocumentosTitulo" : "ppDocumentosTituloRCT", QStringLiteral("Documentos Originários"));
    // Runs before each document line, since documents with and without a key can be mixed in one
    // CT-e.
    documentos->BeforePrint = [this](TQRBand*, bool&) { ppDetailBand6BeforePrint(nullptr); };
    // The description and CNPJ share their place with the key: 302 + 160 = 462, the full width of
    // the key field. ppDetailBand6BeforePrint enables one set or the other, so they never print
    // over each other.
    l.descricao = dado(documentos, Q_DocDacte, "DESCRICAO", 0, 0, 300, 7);
    l.cnpj = dado(documentos, Q_DocDacte, "EMITENTE_CNPJ", 302, 0, 160, 7);
    l.chave = dado(documentos, Q_DocDacte, "NFE_CHAVE_ACESSO", 0, 0, 462, 7);
    dado(documentos, Q_DocDacte, "VALOR_NOTA", 470, 0, 100, 7, taRightJustify, kMoeda);

    auto* rodape = r->CreateBand(rbGroupFooter);
    rodape->Name = manual == 0 ? QStringLiteral("ppGroupFooterDacte") : QStringLiteral("ppGroupFooterRCT");
    rodape->Height = 56;
    // Ties the footer to the CT-e's group, so the remarks close each CT-e and not the whole
    // report.
    topo->FooterBand = rodape;
    rotulo(rodape, QStringLiteral("Observações"), 0, 6, 200, 7, true);
    auto* obs = dado(rodape, Q_DacteConferencia, "OBSERVACAO", 0, 20, w, 6);
    obs->WordWrap = true;
    // From 20 down to 52, inside the footer's height of 56; longer remarks need both heights
    // raised.
    obs->Height = 32;
}

void TF_eDoc::DacteConferenciaBeforePrint(QObject*) { carregaLogoRelatorio(ppImageDacte); }

void TF_eDoc::ppRCTBeforePrint(QObject*) { carregaLogoRelatorio(ppImage4); }

void TF_eDoc::ppHeaderBand1BeforePrint(QObject*)
{
    // Normally returns at once, because the start handler of the DACTE report has already marked
    // this image.
    carregaLogoRelatorio(ppImageDacte);
    // The id of the CT-e about to print; the header comes before the body and its lists, so
    // queries opened here are ready for them.
    const double id = Q_DacteConferencia->FieldByName(QStringLiteral("ID_CTE"))->AsFloat();
    for (TQuery* q : {Q_DocDacte, Q_ServicoDacte}) {
        // Each query is closed first so that the new id takes effect when it opens again.
        // Q_DacteTransportador is not in this loop because ppDetailBand4BeforePrint handles it.
        q->Close();
        q->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id);
        q->Open();
    }
    // Counts printed headers, not pages of one CT-e: starting from 0, the third header reads
    // "1/3". The count carries on until something sets it back, and a preview followed by a print
    // goes through here twice.
    ++contadorPaginaDacte;
    // The handler is not told which report is printing, so it writes the number to both labels;
    // the one in the idle report has no effect on paper.
    for (const LayoutDacte& l : layoutDacte_)
        l.pagina->Caption = QStringLiteral("1/") + QString::number(contadorPaginaDacte);
}

void TF_eDoc::ppDetailBand6BeforePrint(QObject*)
{
    // A carried document without an NF-e key is named by its description and its issuer.
    const bool semChave = Q_DocDacte->FieldByName(QStringLiteral("NFE_CHAVE_ACESSO"))->IsNull();
    // Both layouts are switched for the same reason as the sheet number: the event does not say
    // which of them is printing.
    for (const LayoutDacte& l : layoutDacte_) {
        l.descricao->Enabled = semChave;
        l.cnpj->Enabled = semChave;
        // Exactly the opposite of the two fields above, which keeps one of the two forms visible
        // on every line.
        l.chave->Enabled = !semChave;
    }
}

void TF_eDoc::ppDetailBand4BeforePrint(QObject*)
{
    // Reopened for the CT-e of the current row, so vehicles of the previous one are not listed
    // again.
    Q_DacteTransportador->Close();
    Q_DacteTransportador->ParamByName(QStringLiteral("id_cte"))
        ->SetAsFloat(Q_DacteConferencia->FieldByName(QStringLiteral("ID_CTE"))->AsFloat());
    Q_DacteTransportador->Open();
}

} // namespace korvel::edoc
