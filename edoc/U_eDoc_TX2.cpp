// The NF-e view's parts of the tx2 request: the batch number, the authorised XML readers' parts,
// the series of a natural-person issuer, an item's fuel origins and export, the entry category's
// check, the printing of the taxable unit and the bill; the signer's CSRT hash.
#include "edoc/U_eDoc_GrupoTX2.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"

#include <QCryptographicHash>

namespace korvel::edoc {

// The order of the two texts is part of the result: the CSRT first, then the access key, with
// nothing between them. The Base64 is made from the 20 raw bytes of the SHA-1 digest, not from its
// hexadecimal text, which gives 28 characters.
QString hashCSRT(const QString& csrt, const QString& chaveAcesso)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(csrt.toUtf8() + chaveAcesso.toUtf8(), QCryptographicHash::Sha1).toBase64());
}

// Takes the next number of the sequence, adds it to the request and returns it for the caller. A
// sequence value is used up even if the request is never sent or the transaction is rolled back,
// so gaps between batches are normal.
double TVisaoNFe::gerarNumeroLote(QStringList& lista)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT KORVEL_NFE.sq_numero_lote.NEXTVAL FROM dual"));
    q.Open();
    const double numero = q.Fields(0)->AsFloat();
    // The 15 digits matter: with the default precision of 6, batch 1234567 would be written as
    // 1.23457e+06.
    lista << QStringLiteral("NumLote=") + QString::number(numero, 'g', 15);
    return numero;
}


void TVisaoNFe::adicionarParteAutorizacaoXML(QStringList& lista, double id_nota)
{
    // A reader's tax number of 14 digits is a company's, a shorter one a person's.
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // The two CASE columns exclude each other, so a reader never goes out with both numbers; a
    // reader whose tax number has no digits has neither.
    q.SQL().SetText(QStringLiteral(
        "SELECT CASE WHEN LENGTH(KORVEL.so_numero(e.cpf_cnpj)) = 14 THEN KORVEL.so_numero(e.cpf_cnpj) END CNPJ_GA02,\n"
        "       CASE WHEN LENGTH(KORVEL.so_numero(e.cpf_cnpj)) < 14 THEN KORVEL.so_numero(e.cpf_cnpj) END CPF_GA03,\n"
        "       0 chave\n"
        "  FROM KORVEL_NFE.nota_fiscal_autoriza_xml a, KORVEL_VEN.entidade e\n"
        " WHERE e.id_entidade = a.id_entidade\n"
        "   AND a.id_nota_fiscal = :id_nota\n"
        " ORDER BY a.id_nota_fiscal_autoriza_xml"));
    q.ParamByName(QStringLiteral("id_nota"))->SetAsFloat(id_nota);
    q.Open();
    PartesTX2(lista, q, QStringLiteral("AUTXML"));
}

// Both limits are allowed: for a natural person 920 and 969 pass, 919 and 970 throw. For any other
// issuer the series is not checked.
void TVisaoNFe::validarSeriePessoaFisica(int serie, bool pessoaFisica)
{
    if (pessoaFisica && (serie < 920 || serie > 969))
        throw Exception(QStringLiteral("Atenção! Série ") + QString::number(serie)
                        + QStringLiteral(" não permitida para emitente Pessoa Física. Para este tipo de emitente utilize série entre 920 e 969"));
}

// Works on the invoices in key list 1, so the selection must have been stored there first. The
// manager gets one mode for the whole selection: a single item whose taxable unit differs from its
// commercial unit switches it on for all the invoices.
void TVisaoNFe::atualizarUnidadeTributadaManager()
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT COUNT(*) qtd\n"
                                   "  FROM KORVEL_NFE.NOTA_FISCAL n, KORVEL_NFE.ITEM_NOTA i\n"
                                   " WHERE i.id_nota_fiscal = n.id_nota_fiscal\n"
                                   "   AND n.id_nota_fiscal IN (SELECT c.numero FROM KORVEL.CLAUSULA_IN c WHERE c.chave = 1)\n"
                                   "   AND i.unidade_tributavel IS NOT NULL\n"
                                   "   AND i.unidade_medida <> i.unidade_tributavel"));
    q.Open();
    QString instalacao;
    U_Rotinas_BD::RetornaNomeInstalacao(instalacao);
    // One installation prints the taxable unit whatever its items say. In the other case 0 is sent
    // explicitly, so the mode also follows a selection that does not need it.
    const bool tributada = q.Fields(0)->AsInteger() > 0 || instalacao.trimmed().toUpper() == QLatin1String("DOBRESK");
    const QString retorno = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/modo")
                                          + f.montaConsulta({{QStringLiteral("ImprimirUnidadeTributada"),
                                                            tributada ? QStringLiteral("1") : QStringLiteral("0")}}));
    f.validaException(retorno);
}


void TVisaoNFe::validarCategoriaEntrada(const QString& tpNF, double id_nota)
{
    // An entry NF-e of a category that keeps no stock needs the reversing movement of its
    // cancellation set up before it is sent.
    if (tpNF.trimmed() != QLatin1String("0"))
        return;
    f.exibirLog(QStringLiteral("Validando Categoria da Nota de Entrada"), QColor(Qt::black));
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // The query looks for the faulty setup itself, so an empty result is the good case. An invoice
    // without a category, or whose origin is not 'ES', returns no row and passes.
    q.SQL().SetText(QStringLiteral("SELECT c.sequencial_categoria_entrada, c.descricao\n"
                                   "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_MAT.categoria_nota_entrada c\n"
                                   " WHERE n.categoria = c.sequencial_categoria_entrada\n"
                                   "   AND c.atualiza_estoque_entrada = 'N'\n"
                                   "   AND c.tipo_movimentacao_cancelamento IS NULL\n"
                                   "   AND n.origem = 'ES'\n"
                                   "   AND n.id_nota_fiscal = :id_nota"));
    q.ParamByName(QStringLiteral("id_nota"))->SetAsFloat(id_nota);
    q.Open();
    // The exception stops the sending and names the category by code and description, so the clerk
    // knows which one to complete.
    if (!q.IsEmpty())
        throw Exception(QStringLiteral("Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de Estorno(Saída) "
                                       "na Categoria da Nota!\rCategoria de Entrada: ")
                        + q.Fields(0)->AsString() + QLatin1Char('-') + q.Fields(1)->AsString());
    f.exibirLog(QStringLiteral("Categoria da Nota de Entrada Validada!!"), QColor(Qt::black));
}


// Adds one part for each origin recorded for the item, in the order of their ids; an item without
// origins adds no rows to write.
void TVisaoNFe::adicionarParteOrigemCombustivel(QStringList& lista, double id_item_nota)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // The state is outer-joined, so an origin whose UF is not in the table still goes out, only
    // without its state code. A missing import indicator counts as 0, and the percentage has four
    // decimals with a point: 25.5 becomes "25.5000".
    q.SQL().SetText(QStringLiteral("SELECT NVL(o.indicador_importacao, 0) indImport_LA19, es.codigo_orgao_sefaz cUFOrig_LA20,\n"
                                   "       TO_CHAR(o.percentual_origem, 'FM9990.0000') pOrig_LA21, o.id_item_nota\n"
                                   "  FROM KORVEL_NFE.item_nota_origem_combustivel o, KORVEL_MAT.estado es\n"
                                   " WHERE es.uf (+) = o.uf_origem\n"
                                   "   AND o.id_item_nota = :id_item_nota\n"
                                   " ORDER BY o.id_item_nota_origem_combustivel"));
    q.ParamByName(QStringLiteral("id_item_nota"))->SetAsFloat(id_item_nota);
    q.Open();
    PartesTX2(lista, q, QStringLiteral("LA18"));
}

// Writes one detExport part for each indirect export of the item, each repeating the item's
// drawback number. With no indirect export there is at most one part, holding the drawback alone,
// and with neither the request is left unchanged.
void TVisaoNFe::adicionarParteDetExport(QStringList& lista, double id_item_nota)
{
    // Reads the drawback from the item and not from the export row, so it is the same for all the
    // parts of one item. A missing item and a null number both give an empty text, which the
    // callers take as no drawback.
    auto drawback = [&]() -> QString {
        TQuery d(nullptr);
        d.SetDatabaseName(QStringLiteral("Data_Base"));
        d.SQL().SetText(QStringLiteral("SELECT i.numero_drawback numero_drawnback, i.id_item_nota FROM KORVEL_NFE.item_nota i\n"
                                       " WHERE i.id_item_nota = :id_item_nota"));
        d.ParamByName(QStringLiteral("id_item_nota"))->SetAsFloat(id_item_nota);
        d.Open();
        return d.IsEmpty() || d.FieldByName(QStringLiteral("numero_drawnback"))->IsNull()
                   ? QString()
                   : d.FieldByName(QStringLiteral("numero_drawnback"))->AsString();
    };
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // The export registration is cut to 12 characters and the quantity gets four decimals, so 12.5
    // goes out as "12.5000".
    q.SQL().SetText(QStringLiteral("SELECT SUBSTR(e.registro_exportacao, 1, 12) nRE_I53, e.chave_acesso_nfe chNFe_I54,\n"
                                   "       TO_CHAR(e.quantidade_exportada, 'FM99999999990.0000') qExport_I55, e.id_item_nota\n"
                                   "  FROM KORVEL_NFE.item_nota_exportacao_indireta e\n"
                                   " WHERE e.id_item_nota = :id_item_nota\n"
                                   " ORDER BY e.id_item_nota_exportacao_indireta"));
    q.ParamByName(QStringLiteral("id_item_nota"))->SetAsFloat(id_item_nota);
    q.Open();
    if (q.IsEmpty()) {
        // Without an indirect export, a drawback alone still makes its group.
        const QString numero = drawback();
        if (!numero.isEmpty())
            lista << QStringLiteral("INCLUIRPARTE=detExport") << QStringLiteral("nDraw_I51=") + numero
                  << QStringLiteral("SALVARPARTE=detExport");
        return;
    }
    for (; !q.Eof(); q.Next()) {
        lista << QStringLiteral("INCLUIRPARTE=detExport");
        const QString numero = drawback();
        if (!numero.isEmpty())
            lista << QStringLiteral("nDraw_I51=") + numero;
        // Writes the ExportInd part of the current row while detExport is still open, which nests
        // it; it has to stay between the opening line and the SALVARPARTE line.
        ParteTX2(lista, q, QStringLiteral("ExportInd"));
        lista << QStringLiteral("SALVARPARTE=detExport");
    }
}

// Opens no part, so the caller must have the item open in the request when it calls this. The
// access key and the quantity are selected as null: here the item itself supplies only its
// drawback and its export registration.
void TVisaoNFe::adicionarParteExportacaoItem(QStringList& lista, double id_item_nota)
{
    // Written straight into the item: the export fields have no group of their own.
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT i.numero_drawback nDraw_I51, i.registro_exportacao nRE_I53, NULL chNFe_I54, NULL qExport_I55,\n"
                                   "       i.id_item_nota\n"
                                   "  FROM KORVEL_NFE.item_nota i\n"
                                   " WHERE i.id_item_nota = :id_item_nota"));
    q.ParamByName(QStringLiteral("id_item_nota"))->SetAsFloat(id_item_nota);
    q.Open();
    if (!q.IsEmpty())
        f.adicionarCamposTX2(lista, &q);
}

// Adds the bill's totals first and then its installments, both read from the same view with the
// same filter, so the total matches the sum of the installments sent.
void TVisaoNFe::adicionarCobrancaTX2NFe(QStringList& lista, double id_nota)
{
    // Only installments of a positive value are billed; the discount goes out, as zero when
    // there is none, since the tax authority asks for it (and always in homologation).
    TQuery fatura(nullptr);
    fatura.SetDatabaseName(QStringLiteral("Data_Base"));
    // The discount is zero, so the original and the net value are the same sum: installments of
    // 100, 50 and 0 give "150.00" in both, the zero one being left out.
    fatura.SQL().SetText(QStringLiteral(
        "SELECT TO_CHAR(n.numero_documento) nFat_Y03, TO_CHAR(SUM(f.vdup), 'FM999999999990.00') vOrig_Y04,\n"
        "       CASE WHEN :ambiente = 2 OR SYSDATE >= TO_DATE('03/09/2018', 'dd/mm/yyyy') THEN '0.00' END vDesc_Y05,\n"
        "       TO_CHAR(SUM(f.vdup), 'FM999999999990.00') vLiq_Y06, n.id_nota_fiscal id_nota\n"
        "  FROM KORVEL_NFE.vw_fatura2 f, KORVEL_NFE.nota_fiscal n\n"
        " WHERE n.id_nota_fiscal = f.id_nota_fiscal\n"
        "   AND f.id_nota_fiscal = :id_nota\n"
        "   AND f.vdup > 0\n"
        " GROUP BY n.numero_documento, n.id_nota_fiscal"));
    fatura.ParamByName(QStringLiteral("id_nota"))->SetAsFloat(id_nota);
    // With the parameters closed, empty or without this field, the environment is taken as 1, and
    // the discount then depends on the date alone.
    const bool parametros = f.Q_Parametros->Active() && !f.Q_Parametros->IsEmpty()
                            && f.Q_Parametros->FindField(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE"));
    fatura.ParamByName(QStringLiteral("ambiente"))
        ->SetAsInteger(parametros ? f.Q_Parametros->FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE"))->AsInteger() : 1);
    fatura.Open();
    // Grouping returns no row at all when the invoice has no positive installment, so it goes out
    // with no billing group, and the installments need not be read.
    if (fatura.IsEmpty())
        return;
    GrupoTX2(lista, fatura, QStringLiteral("INCLUIRCOBRANCA"), QStringLiteral("SALVARCOBRANCA"));

    TQuery duplicatas(nullptr);
    duplicatas.SetDatabaseName(QStringLiteral("Data_Base"));
    // The numbering uses the same order as the final sort, so the numbers go out ascending. It is
    // applied after the filter, so a zero installment leaves no gap: values of 100, 0 and 50 go
    // out as 001 and 002.
    duplicatas.SQL().SetText(QStringLiteral(
        "SELECT LPAD(TO_CHAR(ROW_NUMBER() OVER (ORDER BY f.ndup, f.dvenc, f.vdup)), 3, '0') nDup_Y08, f.dvenc dVenc_Y09,\n"
        "       TO_CHAR(f.vdup, 'FM999999999990.00') vDup_Y10, f.id_nota_fiscal id_nota\n"
        "  FROM KORVEL_NFE.vw_fatura2 f\n"
        " WHERE f.id_nota_fiscal = :id_nota\n"
        "   AND f.vdup > 0\n"
        " ORDER BY f.ndup, f.dvenc, f.vdup"));
    duplicatas.ParamByName(QStringLiteral("id_nota"))->SetAsFloat(id_nota);
    duplicatas.Open();
    GruposTX2(lista, duplicatas, QStringLiteral("INCLUIRCOBRANCA"), QStringLiteral("SALVARCOBRANCA"));
}

} // namespace korvel::edoc
