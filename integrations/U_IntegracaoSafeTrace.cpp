/*
 * Builds the Safe Trace report of a shipment from the database, stores it as XML and sends it to
 * the web service through a shared library loaded at run time. EnviaRomaneioSafeTrace drives the
 * path: it reads the company's parameters, then takes the orders one at a time, building the
 * object tree, storing it if asked, and sending. The send step takes its XML from the stored order
 * row, not from the tree in memory, and reads it over a connection of its own. Within an order the
 * boxes load first, because they yield the table ids that the entries are looked up by. Errors are
 * rethrown with the failing stage put in front.
 */
#include "integrations/U_IntegracaoSafeTrace.h"

#include "framework/core/U_Datamodule_Library.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/core/settings.h"
#include "platform/core/variant.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <dlfcn.h>

namespace U_IntegracaoSafeTrace {

using namespace WSIntegracaoSafeTrace;
using korvel::TDatabase;
using korvel::TQuery;

namespace {

// The name queries attach to unless consulta is given another; EnviaXMLPedidoSafeTrace passes that
// of its separate connection.
const QString kDataBase = QStringLiteral("Data_Base");

std::unique_ptr<TQuery> consulta(const QString& banco = kDataBase)
{
    // Created with a null owner, so the unique_ptr alone decides how long the query lives.
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(banco);
    return q;
}

// The noreturn mark lets functions with a result end in a catch that calls this, as
// ChamaDLLSafeTrace does, without a dummy return.
[[noreturn]] void falha(const QString& mensagem) { throw korvel::Exception(mensagem); }

// A statement that stands on its own: committed at once unless the caller holds a transaction.
void executaAvulso(TQuery& q)
{
    // The transaction state must be read before the statement runs: afterwards an open transaction
    // could be the caller's or one the statement began. If the caller had one open, nothing is
    // committed here and the caller decides its fate.
    TDatabase* db = q.Database();
    const bool emTransacao = db && db->InTransaction();
    q.ExecSQL();
    // Asked again because the pointer may have been null before the run. In that case emTransacao
    // is false, and a transaction found open now is committed.
    db = q.Database();
    if (db && db->InTransaction() && !emTransacao)
        db->Commit();
}

// The group of a customer is every customer with the same head-office tax number (else its own).
const char* const kGrupoParticipa =
    "   AND EXISTS (SELECT 1 FROM KORVEL_FIN.CLIENTE G"
    "                WHERE NVL(G.CGC_MATRIZ, G.CGC) = NVL(C.CGC_MATRIZ, C.CGC)"
    "                  AND NVL(G.ATIVO_SAFE_TRACE, 0) = 1)";

// Lists the orders of a shipment that take part, returned open on the first row. A
// sequencialPedido of 0 switches the order filter off. An order needs its company's
// INTEGRA_SAFE_TRACE at 1, with null counting as 0, and at least one active customer in its
// customer's group. The joins are inner, so an order without a parameter, company or customer row
// is left out.
std::unique_ptr<TQuery> consultaPedidos(double sequencialRomaneio, double sequencialPedido)
{
    auto q = consulta();
    q->SQL().Add(QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO, E.SIF, PV.DESTINATARIO_SAFE_TRACE"));
    q->SQL().Add(QStringLiteral("  FROM KORVEL_VEN.PEDIDO P, KORVEL_VEN.PARAMETROS PV, KORVEL_FIS.EMPRESA E, KORVEL_FIN.CLIENTE C"));
    q->SQL().Add(QStringLiteral(" WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
    q->SQL().Add(QStringLiteral("   AND (:SEQUENCIAL_PEDIDO = 0 OR P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)"));
    q->SQL().Add(QStringLiteral("   AND PV.CODIGO_EMPRESA = P.CODIGO_EMPRESA"));
    q->SQL().Add(QStringLiteral("   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"));
    q->SQL().Add(QStringLiteral("   AND NVL(PV.INTEGRA_SAFE_TRACE, 0) = 1"));
    q->SQL().Add(QStringLiteral("   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"));
    // The fragment names the order's customer by the alias C, so a statement using it must have
    // CLIENTE under that alias. A customer with CGC_MATRIZ null and CGC 111 shares a group with
    // those whose CGC_MATRIZ is 111; one of them with ATIVO_SAFE_TRACE at 1 lets the whole group
    // in.
    q->SQL().Add(QString::fromLatin1(kGrupoParticipa));
    q->SQL().Add(QStringLiteral(" ORDER BY P.SEQUENCIAL_PEDIDO"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(sequencialRomaneio);
    q->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(sequencialPedido);
    q->Open();
    return q;
}

// Codes and tax numbers are 64-bit numbers for the service: a text that is no such number fails
// the build; the digits go as they are, leading zeros and all.
QString numero64(const QString& texto, const char* campo)
{
    // The conversion serves only as a test of form and range; its number is thrown away. "00123"
    // comes back as "00123", where printing the number would give "123". Signs are refused
    // separately because toLongLong accepts them. Empty text fails too, so a missing code stops
    // the build.
    const QString t = texto.trimmed();
    bool ok = false;
    t.toLongLong(&ok);
    if (!ok || t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        falha(QStringLiteral("O valor \"%1\" do campo %2 não é um número válido.").arg(texto, QLatin1String(campo)));
    return t;
}

QString texto(TQuery& q, const char* campo) { return q.FieldByName(QLatin1String(campo))->AsString(); }

// The weight masks: point as decimal, comma as group separator, whatever the session's NLS.
const char* const kPeso = "TRIM(TO_CHAR(%1, '9G990D000', 'NLS_NUMERIC_CHARACTERS=''.,'''))";
// The argument may be a whole SQL expression, not just a column. With this mask 12.5 becomes
// "12.500" and 1234.5 becomes "1,234.500"; TRIM drops the blank Oracle reserves for the sign.
// There is room for four whole digits, and Oracle returns # signs for a larger value.
QString peso(const char* coluna) { return QString::fromLatin1(kPeso).arg(QLatin1String(coluna)); }

// Reads one order's boxes and adds each box's ID_TABELA_PCP to tabelas. Repeated ids are kept,
// which does no harm because they end up in an IN list. modoS tells whether the plant has
// slaughter records of its own and so decides where the slaughter date and registration come from.
std::vector<std::unique_ptr<caixa>> carregaCaixas(const pedido& p, double sequencialPedido, bool modoS,
                                                  QStringList& tabelas)
{
    auto q = consulta();
    q->SQL().Add(QStringLiteral("SELECT LE.ID_TABELA_PCP, LE.ID_LOTE_ENTRADA, LE.ID_ITEM_RECEPCAO_PRODUTO, LE.ID_ORDEM_PRODUCAO,"));
    q->SQL().Add(QStringLiteral("       SUBSTR(TO_CHAR(P.SEQUENCIAL_PEDIDO), 1, 10) NUMERO_PEDIDO,"));
    // The product code is the smallest EAN marked '13' for the order's company, or else the
    // product's own barcode. It passes through numero64 below, so a product with neither stops the
    // load.
    q->SQL().Add(QStringLiteral("       SUBSTR(NVL((SELECT MIN(PE.EAN) FROM KORVEL_VEN.PRODUTO_EAN PE"));
    q->SQL().Add(QStringLiteral("                    WHERE PE.CODIGO_PRODUTO = PR.CODIGO_PRODUTO"));
    q->SQL().Add(QStringLiteral("                      AND PE.CODIGO_EMPRESA = P.CODIGO_EMPRESA"));
    q->SQL().Add(QStringLiteral("                      AND PE.PADRAO = '13'), PR.CODIGO_BARRAS), 1, 13) CODIGO_PRODUTO,"));
    q->SQL().Add(QStringLiteral("       SUBSTR(PR.DESCRICAO, 1, 25) NOME_PRODUTO,"));
    q->SQL().Add(QStringLiteral("       ") + peso("IPL.PESO") + QStringLiteral(" PESO_LIQUIDO,"));
    q->SQL().Add(QStringLiteral("       SUBSTR(LE.NUMERO_CAIXA, 1, 15) ID_CAIXA,"));
    q->SQL().Add(QStringLiteral("       TO_CHAR(LE.DATA_PRODUCAO, 'YYYY-MM-DD HH24:MI:SS') || ' UTC' DATA_DESOSSA,"));
    // Oracle treats null joined to a text as just that text, so without the DECODE a batch with no
    // slaughter date would give " UTC" instead of nothing.
    q->SQL().Add(QStringLiteral("       DECODE(LE.DATA_ABATE, NULL, NULL, TO_CHAR(LE.DATA_ABATE, 'YYYY-MM-DD') || ' UTC') LOTE_DESOSSA,"));
    q->SQL().Add(QStringLiteral("       LE.CODIGO_SIF, NS.NOTA_SAIDA, LE.ID_PALLET_EXPEDICAO,"));
    q->SQL().Add(QStringLiteral("       KORVEL.SO_NUMERO(C.CGC) CNPJ_DESTINO"));
    q->SQL().Add(QStringLiteral("  FROM KORVEL_VEN.PEDIDO P, KORVEL_VEN.ITEM_PEDIDO IP, KORVEL_VEN.ITEM_PEDIDO_LOTE IPL,"));
    q->SQL().Add(QStringLiteral("       KORVEL_PCP.LOTE_ENTRADA LE, KORVEL_VEN.PRODUTO PR, KORVEL_FIN.CLIENTE C, KORVEL_MAT.NOTA_SAIDA NS"));
    q->SQL().Add(QStringLiteral(" WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"));
    q->SQL().Add(QStringLiteral("   AND IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"));
    q->SQL().Add(QStringLiteral("   AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"));
    q->SQL().Add(QStringLiteral("   AND LE.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA"));
    q->SQL().Add(QStringLiteral("   AND PR.CODIGO_PRODUTO = IPL.CODIGO_PRODUTO"));
    q->SQL().Add(QStringLiteral("   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"));
    q->SQL().Add(QString::fromLatin1(kGrupoParticipa));
    // An inner join: an order with no outgoing invoice gives no boxes, therefore no table ids and
    // no entries either.
    q->SQL().Add(QStringLiteral("   AND NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"));
    q->SQL().Add(QStringLiteral(" ORDER BY IPL.ID_ITEM_PEDIDO_LOTE"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(sequencialPedido);
    q->Open();

    std::vector<std::unique_ptr<caixa>> caixas;
    for (; !q->Eof(); q->Next()) {
        auto c = std::make_unique<caixa>();
        c->codigoArquivo = 2;
        c->numeroPedido = texto(*q, "NUMERO_PEDIDO");
        c->codigoProduto = numero64(texto(*q, "CODIGO_PRODUTO"), "codigoProduto");
        c->nomeProduto = texto(*q, "NOME_PRODUTO");
        c->pesoLiquidoProduto = texto(*q, "PESO_LIQUIDO");
        c->idCaixa = texto(*q, "ID_CAIXA");
        c->dataDesossa = texto(*q, "DATA_DESOSSA");
        // Created whether or not a date is found, since both branches below write through the
        // pointer.
        c->loteDesossa = std::make_unique<WSIntegracaoSafeTrace::loteDesossa>();
        if (modoS) {
            c->loteDesossa->inter = texto(*q, "LOTE_DESOSSA");
            c->sifFrigorifico = texto(*q, "CODIGO_SIF");
        } else {
            // Without slaughter records of its own, the plant takes the raw material's slaughter
            // date and registration from the batch and its production order or received item.
            auto m = consulta();
            // The batch itself tells which record to ask: one without a received item looks to its
            // production order, one with a received item looks to that item.
            if (q->FieldByName(QStringLiteral("ID_ITEM_RECEPCAO_PRODUTO"))->IsNull()) {
                m->SQL().Add(QStringLiteral("SELECT NVL(LE.DATA_ABATE, OP.DATA_ABATE) DATA_ABATE, OP.SIF"));
                m->SQL().Add(QStringLiteral("  FROM KORVEL_PCP.LOTE_ENTRADA LE, KORVEL_PCP.ORDEM_PRODUCAO OP"));
                m->SQL().Add(QStringLiteral(" WHERE LE.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA"));
                // The outer join keeps the batch when it has no production order. Its own
                // DATA_ABATE still comes through, as NVL prefers it anyway, while SIF is then
                // null.
                m->SQL().Add(QStringLiteral("   AND OP.ID_ORDEM_PRODUCAO (+) = LE.ID_ORDEM_PRODUCAO"));
            } else {
                m->SQL().Add(QStringLiteral("SELECT NVL(LE.DATA_ABATE, IRP.DATA_ABATE) DATA_ABATE, IRP.SIF"));
                m->SQL().Add(QStringLiteral("  FROM KORVEL_PCP.LOTE_ENTRADA LE, KORVEL_VEN.ITEM_RECEPCAO_PRODUTO IRP"));
                m->SQL().Add(QStringLiteral(" WHERE LE.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA"));
                // Outer for the same reason as in the other branch: the batch's own date survives
                // a missing item row.
                m->SQL().Add(QStringLiteral("   AND IRP.ID_ITEM_RECEPCAO_PRODUTO (+) = LE.ID_ITEM_RECEPCAO_PRODUTO"));
            }
            m->ParamByName(QStringLiteral("ID_LOTE_ENTRADA"))->SetAsFloat(q->FieldByName(QStringLiteral("ID_LOTE_ENTRADA"))->AsFloat());
            m->Open();
            // If the batch is not found, the date and the registration keep their initial state.
            if (!m->Eof()) {
                korvel::TField* abate = m->FieldByName(QStringLiteral("DATA_ABATE"));
                // A null date must not reach the formatter, or the box would carry an invented
                // date with " UTC" behind it. The text has the same form as LOTE_DESOSSA in the
                // main select, so both modes report alike.
                if (!abate->IsNull())
                    c->loteDesossa->inter = korvel::FormatDateTime(QStringLiteral("yyyy-mm-dd"), abate->AsDateTime()) + QStringLiteral(" UTC");
                c->sifFrigorifico = texto(*m, "SIF");
            }
        }
        c->numeroNota = texto(*q, "NOTA_SAIDA");
        c->palete = texto(*q, "ID_PALLET_EXPEDICAO");
        c->cnpjDestino = numero64(texto(*q, "CNPJ_DESTINO"), "cnpjDestino");
        // The id becomes an integer first so that its text is plain digits, as the IN list needs.
        tabelas << QString::number(qint64(q->FieldByName(QStringLiteral("ID_TABELA_PCP"))->AsFloat()));
        caixas.push_back(std::move(c));
    }
    Q_UNUSED(p);
    return caixas;
}

// The columns every entry select gives, with the slaughter and cattle tables read through the
// link suffix (empty for the plant's own database).
QString selectEntradas(const QString& link, const QString& lista, bool etapaAnterior)
{
    const QString l = link;
    // With link "@ORIG", t("KORVEL_PEC.GTA") gives "KORVEL_PEC.GTA@ORIG". The production,
    // deboning, batch, family and quartering tables are written without t and are read locally in
    // every variant.
    const auto t = [&l](const char* tabela) { return QLatin1String(tabela) + l; };
    QStringList s;
    // In the earlier stage the weighing, batch and production table that give the entry's
    // deboning data are those of the batch that was weighed into the listed table.
    const QString pd = etapaAnterior ? QStringLiteral("PD2") : QStringLiteral("PD");
    const QString lei = etapaAnterior ? QStringLiteral("LEI2") : QStringLiteral("LEI");
    const QString tp = etapaAnterior ? QStringLiteral("TP2") : QStringLiteral("TP");
    // The variants are joined with UNION ALL, so the number, order and types of the columns must
    // be equal in all of them. Each arg call fills only the literal just before it, so %1 means
    // something different from line to line. BANDA 1 takes PESO_1, any other value PESO_2. A
    // property with its own CNPJ reports its own name and number, one without reports the
    // entity's. The MAX subselects give a single value per purchase order, so several receipts do
    // not multiply the rows.
    s << QStringLiteral("SELECT %1.ID_TABELA_PCP NUMERO_PEDIDO,").arg(tp)
      << QStringLiteral("       TO_CHAR(LA.DATA_ABATE, 'YYYY-MM-DD HH24:MI:SS') || ' UTC' DATA_ABATE,")
      << QStringLiteral("       LA.SEQUENCIAL_LOTE LOTE_ABATE, RA.SEQUENCIAL_ABATE_LOTE, RA.SEXO, Q.BANDA ID_BANDA, RA.QTDE_DENTES,")
      << QStringLiteral("       QC.DESCRICAO ACABAMENTO,")
      << QStringLiteral("       ") + peso("DECODE(Q.BANDA, 1, PC.PESO_1, PC.PESO_2)") + QStringLiteral(" PESO_CARCACA_QUENTE,")
      << QStringLiteral("       TO_CHAR(%1.DATA_PESAGEM, 'YYYY-MM-DD HH24:MI:SS') || ' UTC' DATA_DESOSSA,").arg(pd)
      << QStringLiteral("       %1.ID_PESAGEM_DESOSSA LOTE_DESOSSA,").arg(pd)
      << QStringLiteral("       F.DESCRICAO NOME_QUARTO,")
      << QStringLiteral("       EA.SIF SIF_FRIGORIFICO, EA.RAZAO_SOCIAL RAZAO_FRIGORIFICO, EA.CGC CNPJ_FRIGORIFICO,")
      << QStringLiteral("       EA.UF UF_FRIGORIFICO, EA.CIDADE MUNICIPIO_FRIGORIFICO,")
      << QStringLiteral("       PROP.DESCRICAO NOME_PROPRIEDADE,")
      << QStringLiteral("       DECODE(PROP.CNPJ_PROPRIEDADE, NULL, EN.NOME, PROP.DESCRICAO) RAZAO_PROPRIEDADE,")
      << QStringLiteral("       NVL(PROP.CNPJ_PROPRIEDADE, EN.CPF_CNPJ) CNPJ_PROPRIEDADE,")
      << QStringLiteral("       CI.UF UF_PROPRIEDADE, PROP.NIRF, CI.NOME MUNICIPIO_PROPRIEDADE, CI.LATITUDE, CI.LONGITUDE,")
      << QStringLiteral("       PROP.NUMERO_CAR, PROP.ID_PROPRIEDADE_RURAL,")
      << QStringLiteral("       (SELECT MAX(NFP.NUMERO_NOTA) FROM %1 RG, %2 NFP").arg(t("KORVEL_PEC.RECEPCAO_GADO"), t("KORVEL_PEC.NOTA_FISCAL_PRODUTOR"))
      << QStringLiteral("         WHERE RG.ID_ORDEM_COMPRA_GADO = OCG.ID_ORDEM_COMPRA_GADO AND NFP.ID_RECEPCAO_GADO = RG.ID_RECEPCAO_GADO) NF_PROPRIEDADE,")
      << QStringLiteral("       (SELECT MAX(G.NUMERO_GTA) FROM %1 RG, %2 G").arg(t("KORVEL_PEC.RECEPCAO_GADO"), t("KORVEL_PEC.GTA"))
      << QStringLiteral("         WHERE RG.ID_ORDEM_COMPRA_GADO = OCG.ID_ORDEM_COMPRA_GADO AND G.ID_RECEPCAO_GADO = RG.ID_RECEPCAO_GADO) GTA,")
      << QStringLiteral("       %1.CODIGO_SIF SIF_DESOSSA,").arg(lei)
      << QStringLiteral("       (SELECT MAX(GE.DESCRICAO) FROM %1 RG, %2 IRG, %3 ES, %4 GE")
             .arg(t("KORVEL_PEC.RECEPCAO_GADO"), t("KORVEL_PEC.ITEM_RECEPCAO_GADO"), t("KORVEL_PEC.ESPECIE"), t("KORVEL_PEC.GRUPO_ESPECIE"))
      << QStringLiteral("         WHERE RG.ID_ORDEM_COMPRA_GADO = OCG.ID_ORDEM_COMPRA_GADO AND IRG.ID_RECEPCAO_GADO = RG.ID_RECEPCAO_GADO")
      << QStringLiteral("           AND ES.ID_ESPECIE = IRG.ID_ESPECIE AND GE.ID_GRUPO_ESPECIE = ES.ID_GRUPO_ESPECIE) TIPO_PROTEINA")
      << QStringLiteral("  FROM KORVEL_PCP.TABELA_PCP TP, KORVEL_PCP.ORDEM_PRODUCAO OP, KORVEL_PEC.PESAGEM_DESOSSA PD, KORVEL_PCP.LOTE_ENTRADA LEI,");
    // The first set of tables stays in the earlier-stage form too: it leads from the listed table
    // to the batch that was weighed in, and this second set goes one step further back from there.
    if (etapaAnterior)
        s << QStringLiteral("       KORVEL_PCP.TABELA_PCP TP2, KORVEL_PCP.ORDEM_PRODUCAO OP2, KORVEL_PEC.PESAGEM_DESOSSA PD2, KORVEL_PCP.LOTE_ENTRADA LEI2,");
    // lista is pasted in as it stands, so it must be a non-empty, comma-separated list of numbers.
    // carregaCaixas makes those numbers and carregaEntradas stops before this on an empty list.
    s << QStringLiteral("       KORVEL_PCP.FAMILIA F, KORVEL_PCP.QUARTEIO Q,")
      << QStringLiteral("       %1 RA, %2 PC, %3 QC, %4 LA, %5 OCG,")
             .arg(t("KORVEL_PEC.REGISTRO_ABATE"), t("KORVEL_PEC.PESAGEM_CARCACA"), t("KORVEL_PEC.QUALIDADE_CARCACA"), t("KORVEL_PEC.LOTE_ABATE"),
                  t("KORVEL_PEC.ORDEM_COMPRA_GADO"))
      << QStringLiteral("       %1 PROP, %2 EN, %3 CP, %4 CI, %5 EA")
             .arg(t("KORVEL_PEC.PROPRIEDADE_RURAL"), t("KORVEL_VEN.ENTIDADE"), t("KORVEL_FIN.CEP"), t("KORVEL_FIN.CIDADE"), t("KORVEL_FIS.EMPRESA"))
      << QStringLiteral(" WHERE TP.ID_TABELA_PCP IN (%1)").arg(lista)
      << QStringLiteral("   AND OP.ID_TABELA_PCP = TP.ID_TABELA_PCP")
      << QStringLiteral("   AND PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO")
      << QStringLiteral("   AND LEI.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA");
    if (etapaAnterior) {
        // This form takes only batches without a quartering row of their own; a batch that has one
        // is reached directly by the other form. For the rest, the table the batch belongs to
        // becomes TP2, and the quartering is looked up through the batches weighed into that
        // table.
        s << QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KORVEL_PCP.QUARTEIO QX WHERE QX.ID_LOTE_ENTRADA = LEI.ID_LOTE_ENTRADA)")
          << QStringLiteral("   AND TP2.ID_TABELA_PCP = LEI.ID_TABELA_PCP")
          << QStringLiteral("   AND OP2.ID_TABELA_PCP = TP2.ID_TABELA_PCP")
          << QStringLiteral("   AND PD2.ID_ORDEM_PRODUCAO = OP2.ID_ORDEM_PRODUCAO")
          << QStringLiteral("   AND LEI2.ID_LOTE_ENTRADA = PD2.ID_LOTE_ENTRADA")
          << QStringLiteral("   AND Q.ID_LOTE_ENTRADA = LEI2.ID_LOTE_ENTRADA")
          << QStringLiteral("   AND LEI2.ID_ITEM_RECEPCAO_PRODUTO IS NULL");
    } else {
        // The two conditions exclude each other, so the local and the linked select never claim
        // the same batch. In the linked one the quartering row is local, but its ID_REGISTRO_ABATE
        // is looked up in the other database's slaughter records.
        s << QStringLiteral("   AND Q.ID_LOTE_ENTRADA = LEI.ID_LOTE_ENTRADA")
          << (link.isEmpty() ? QStringLiteral("   AND LEI.ID_ITEM_RECEPCAO_PRODUTO IS NULL")
                             : QStringLiteral("   AND LEI.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"));
    }
    // Family and carcass quality are optional and come out null when missing. The slaughter
    // record, carcass weighing, lot, purchase order, property and company are required: an entry
    // lacking any of them disappears from the result.
    s << QStringLiteral("   AND F.ID_FAMILIA (+) = %1.ID_FAMILIA").arg(tp)
      << QStringLiteral("   AND RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE")
      << QStringLiteral("   AND PC.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE")
      << QStringLiteral("   AND QC.ID_QUALIDADE_CARCACA (+) = PC.ID_QUALIDADE_CARCACA")
      << QStringLiteral("   AND LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE")
      << QStringLiteral("   AND OCG.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO")
      << QStringLiteral("   AND PROP.ID_PROPRIEDADE_RURAL = OCG.ID_PROPRIEDADE_RURAL")
      << QStringLiteral("   AND EA.CODIGO_EMPRESA = RA.CODIGO_EMPRESA");
    if (etapaAnterior) {
        // Here the entity is the cattle's owner, and the property's city must be known.
        s << QStringLiteral("   AND EN.ID_ENTIDADE = OCG.ID_ENTIDADE")
          << QStringLiteral("   AND CP.CEP = PROP.CEP")
          << QStringLiteral("   AND CI.CODIGO_CIDADE = CP.CODIGO_CIDADE");
    } else {
        // Here the entity comes from the property, and the city may be unknown. Both steps need
        // the outer mark: an inner join on CIDADE would throw out the very rows that the outer
        // join on CEP had kept, because their CP columns are null.
        s << QStringLiteral("   AND EN.ID_ENTIDADE = PROP.ID_ENTIDADE")
          << QStringLiteral("   AND CP.CEP (+) = PROP.CEP")
          << QStringLiteral("   AND CI.CODIGO_CIDADE (+) = CP.CODIGO_CIDADE");
    }
    return s.join(QLatin1Char('\n'));
}

// A link name is pasted into the statement: it must be a plain name and one of the database's
// own links, whatever the unit table says.
bool linkConfigurado(const QString& link)
{
    // Dot-separated parts, each starting with a letter: "ORIG.WORLD" passes, while an empty text,
    // "A B" and "X@Y" do not. The test comes first, so a badly formed name costs no query.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*(\\.[A-Za-z][A-Za-z0-9_$#]*)*$"));
    if (!nome.match(link).hasMatch())
        return false;
    auto q = consulta();
    // ALL_DB_LINKS is Oracle's view of the links the current user can reach. Letter case is
    // ignored, but the name must otherwise be complete: "ORIG" does not match a link registered as
    // "ORIG.WORLD".
    q->SQL().Add(QStringLiteral("SELECT 1 FROM ALL_DB_LINKS WHERE UPPER(DB_LINK) = UPPER(:LINK)"));
    q->ParamByName(QStringLiteral("LINK"))->SetAsString(link);
    q->Open();
    return !q->Eof();
}

// The link of the unit the order's received raw material came from, through deboning.
QString linkDaUnidadeOrigem(const QString& lista)
{
    auto q = consulta();
    q->SQL().Add(QStringLiteral("SELECT DISTINCT U.DBLINK"));
    q->SQL().Add(QStringLiteral("  FROM KORVEL_PCP.ORDEM_PRODUCAO OP, KORVEL_PEC.PESAGEM_DESOSSA PD, KORVEL_PCP.LOTE_ENTRADA LEI,"));
    q->SQL().Add(QStringLiteral("       KORVEL_VEN.CONSISTENCIA_ITEM_RECEPCAO CIR, KORVEL.UNIDADE U"));
    q->SQL().Add(QStringLiteral(" WHERE OP.ID_TABELA_PCP IN (%1)").arg(lista));
    q->SQL().Add(QStringLiteral("   AND PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"));
    q->SQL().Add(QStringLiteral("   AND LEI.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA"));
    q->SQL().Add(QStringLiteral("   AND LEI.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"));
    q->SQL().Add(QStringLiteral("   AND CIR.ID_ITEM_RECEPCAO_PRODUTO = LEI.ID_ITEM_RECEPCAO_PRODUTO"));
    q->SQL().Add(QStringLiteral("   AND U.CODIGO_EMPRESA = CIR.CODIGO_EMPRESA_ORIGEM"));
    q->SQL().Add(QStringLiteral("   AND U.DBLINK IS NOT NULL"));
    q->Open();
    // No row means that none of the batches was received from a unit with a link. The empty answer
    // makes carregaEntradas leave the linked select out, which is normal and not an error.
    if (q->Eof())
        return QString();
    const QString link = q->FieldByName(QStringLiteral("DBLINK"))->AsString().trimmed();
    // A link that fails the check stops the build, rather than letting the report go out without
    // the origin unit's entries.
    if (!linkConfigurado(link))
        falha(QStringLiteral("O link de banco de dados \"%1\" da unidade de origem não está configurado neste banco.").arg(link));
    return link;
}

// Collects the entries behind the given tables from two or three selects: the plant's own
// slaughter, the origin unit's through its link if there is one, and the earlier stage.
// tipoProteina is set from the rows read and stays as passed when there are none.
std::vector<std::unique_ptr<entrada>> carregaEntradas(const QStringList& tabelas, QString& tipoProteina)
{
    std::vector<std::unique_ptr<entrada>> entradas;
    // Besides saving the queries, this avoids "IN ()", which Oracle rejects as a syntax error.
    if (tabelas.isEmpty())
        return entradas;
    const QString lista = tabelas.join(QLatin1Char(','));
    QStringList partes{selectEntradas(QString(), lista, false)};
    const QString link = linkDaUnidadeOrigem(lista);
    if (!link.isEmpty())
        partes << selectEntradas(QLatin1Char('@') + link, lista, false);
    partes << selectEntradas(QString(), lista, true);

    auto q = consulta();
    // UNION ALL keeps duplicates and the outer DISTINCT removes them once for all parts together.
    // It compares whole rows, so adding a column to selectEntradas can split entries that now
    // count as one.
    q->SQL().Add(QStringLiteral("SELECT DISTINCT * FROM ("));
    q->SQL().Add(partes.join(QStringLiteral("\nUNION ALL\n")));
    q->SQL().Add(QStringLiteral(")"));
    q->Open();
    for (; !q->Eof(); q->Next()) {
        auto e = std::make_unique<entrada>();
        e->codigoArquivo = 1;
        e->numeroPedido = texto(*q, "NUMERO_PEDIDO");
        e->dataAbate = texto(*q, "DATA_ABATE");
        e->loteAbate = texto(*q, "LOTE_ABATE");
        e->sequencialAbateLote = texto(*q, "SEQUENCIAL_ABATE_LOTE");
        e->sexo = texto(*q, "SEXO");
        e->idBanda = texto(*q, "ID_BANDA");
        e->qtdeDentes = q->FieldByName(QStringLiteral("QTDE_DENTES"))->AsInteger();
        e->acabamento = texto(*q, "ACABAMENTO");
        e->pesoCarcacaQuente = texto(*q, "PESO_CARCACA_QUENTE");
        e->dataDesossa = texto(*q, "DATA_DESOSSA");
        e->loteDesossa = texto(*q, "LOTE_DESOSSA");
        e->nomeQuarto = texto(*q, "NOME_QUARTO");
        e->sifFrigorifico = texto(*q, "SIF_FRIGORIFICO");
        e->razaosocialFrigorifico = texto(*q, "RAZAO_FRIGORIFICO");
        // Punctuation is stripped before the check, which accepts digits only: "01.234/0001"
        // becomes "012340001", with its leading zero kept. An entry whose company has no number
        // leaves an empty text and stops the build.
        e->cnpjFrigorifico = numero64(texto(*q, "CNPJ_FRIGORIFICO").remove(QRegularExpression(QStringLiteral("\\D"))), "cnpjFrigorifico");
        e->ufFrigorifico = texto(*q, "UF_FRIGORIFICO");
        e->municipioFrigorifico = texto(*q, "MUNICIPIO_FRIGORIFICO");
        e->nomePropriedade = texto(*q, "NOME_PROPRIEDADE");
        e->razaoSocialPropriedade = texto(*q, "RAZAO_PROPRIEDADE");
        // Treated like the slaughterhouse's number. The select has already fallen back to the
        // entity's CPF_CNPJ, so this fails on emptiness only if both are missing.
        e->cnpjPropriedade = numero64(texto(*q, "CNPJ_PROPRIEDADE").remove(QRegularExpression(QStringLiteral("\\D"))), "cnpjPropriedade");
        e->ufPropriedade = texto(*q, "UF_PROPRIEDADE");
        e->nirfPropriedade = texto(*q, "NIRF");
        e->municipioPropriedade = texto(*q, "MUNICIPIO_PROPRIEDADE");
        e->latitudePropriedade = texto(*q, "LATITUDE");
        e->longitudePropriedade = texto(*q, "LONGITUDE");
        e->CAR = texto(*q, "NUMERO_CAR");
        e->codPropriedade = texto(*q, "ID_PROPRIEDADE_RURAL");
        e->nfPropriedade = texto(*q, "NF_PROPRIEDADE");
        e->GTA = texto(*q, "GTA");
        e->sifDesossa = texto(*q, "SIF_DESOSSA");
        tipoProteina = texto(*q, "TIPO_PROTEINA");
        entradas.push_back(std::move(e));
    }
    return entradas;
}

double numero(TQuery& q, const char* campo) { return q.FieldByName(QLatin1String(campo))->AsFloat(); }

// Update the report of a key, or insert it with a new id, "E" and not sent by hand.
void gravaRelatorio(const char* tabela, const char* chave, const char* id, const char* sequencia,
                    const korvel::Variant& valorChave, const QString& xml)
{
    // Table, key, id and sequence names are pasted into the statements and must be literals, as in
    // GravaXMLSafeTrace; the key value and the XML are bound as parameters.
    try {
        auto existe = consulta();
        existe->SQL().Add(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :CHAVE").arg(QLatin1String(tabela), QLatin1String(chave)));
        existe->ParamByName(QStringLiteral("CHAVE"))->SetValue(valorChave);
        existe->Open();
        auto q = consulta();
        if (!existe->Eof()) {
            // The update leaves SITUACAO and ENVIADO_MANUAL alone, so storing a report again does
            // not alter its state; marcaRomaneio does that for the shipment.
            q->SQL().Add(QStringLiteral("UPDATE %1 SET XML_REMESSA = :XML, DATA_GERACAO = SYSDATE, USUARIO_GERACAO = USER").arg(QLatin1String(tabela)));
            q->SQL().Add(QStringLiteral(" WHERE %1 = :CHAVE").arg(QLatin1String(chave)));
        } else {
            q->SQL().Add(QStringLiteral("INSERT INTO %1 (%2, %3, XML_REMESSA, DATA_GERACAO, USUARIO_GERACAO, SITUACAO, ENVIADO_MANUAL)")
                             .arg(QLatin1String(tabela), QLatin1String(id), QLatin1String(chave)));
            q->SQL().Add(QStringLiteral("VALUES (%1.NEXTVAL, :CHAVE, :XML, SYSDATE, USER, 'E', 0)").arg(QLatin1String(sequencia)));
        }
        korvel::TParam* p = q->ParamByName(QStringLiteral("XML"));
        // Bound as a CLOB because a report can be longer than an Oracle string parameter may be.
        p->SetDataType(korvel::ftOraClob);
        p->SetAsMemo(xml);
        q->ParamByName(QStringLiteral("CHAVE"))->SetValue(valorChave);
        // The commit matters to the send step: EnviaXMLPedidoSafeTrace reads the row in another
        // session, where uncommitted data is invisible. A caller that holds a transaction on this
        // connection must commit it before sending.
        executaAvulso(*q);
    } catch (const std::exception& e) {
        falha(QStringLiteral("Erro na gravação do XML de Integração Safe Trace ") + korvel::ui::ExceptionMessage(e));
    }
}

// Success records the time and the user; failure changes only the state, so the data of an earlier
// send remains. A shipment with no SAFETRACE row is left without one, since the update simply
// matches nothing.
void marcaRomaneio(double sequencialRomaneio, bool enviado)
{
    auto q = consulta();
    if (enviado)
        q->SQL().Add(QStringLiteral("UPDATE KORVEL_VEN.SAFETRACE SET SITUACAO = 'E', DATA_ENVIO = SYSDATE, USUARIO_ENVIO = USER"));
    else
        q->SQL().Add(QStringLiteral("UPDATE KORVEL_VEN.SAFETRACE SET SITUACAO = 'P'"));
    q->SQL().Add(QStringLiteral(" WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(sequencialRomaneio);
    executaAvulso(*q);
}

// Goes through an integer because QString::number on a double keeps six significant digits by
// default: 1234567 would come out as "1.23457e+06".
QString decimal(double v) { return QString::number(qint64(v)); }

} // namespace

QString CaminhoBibliotecaSafeTrace()
{
    // A configured path wins, and a relative one is resolved against the current working
    // directory. Without a setting, the library is expected beside the executable.
    const QString configurado = korvel::InstallationSetting(QStringLiteral("SAFETRACE_LIBRARY")).trimmed();
    if (!configurado.isEmpty())
        return QFileInfo(configurado).absoluteFilePath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("DLLSafeTrace.so"));
}

void CarregaDadosRomaneioSafeTrace(romaneio& r, double sequencialRomaneio, double sequencialPedido)
{
    auto abates = consulta();
    abates->SQL().Add(QStringLiteral("SELECT COUNT(*) QTDE FROM KORVEL_PEC.REGISTRO_ABATE"));
    abates->Open();
    // A single slaughter record anywhere in the table is enough to switch the mode for all orders.
    // COUNT(*) gives a row even for an empty table, so no Eof test is needed before reading it.
    const bool modoS = numero(*abates, "QTDE") > 0;

    auto pedidos = consultaPedidos(sequencialRomaneio, sequencialPedido);
    std::vector<std::unique_ptr<pedido>> lista;
    for (; !pedidos->Eof(); pedidos->Next()) {
        auto p = std::make_unique<pedido>();
        const double seq = numero(*pedidos, "SEQUENCIAL_PEDIDO");
        // GravaXMLSafeTrace later uses this text as the key of the order's row, so it must be the
        // plain digits of the sequence.
        p->numeroPedido = decimal(seq);
        p->sifFrigorifico = texto(*pedidos, "SIF");
        p->emailRetorno = texto(*pedidos, "DESTINATARIO_SAFE_TRACE");
        p->siglaWebService = QStringLiteral("SAFETRACE");
        QStringList tabelas;
        auto caixas = carregaCaixas(*p, seq, modoS, tabelas);
        QString tipoProteina;
        auto entradas = carregaEntradas(tabelas, tipoProteina);
        p->tipoProteina = tipoProteina;
        // The lists are handed over by move; entradas and caixas must not be used after these two
        // calls.
        p->entradas.definir(std::move(entradas));
        p->caixas.definir(std::move(caixas));
        lista.push_back(std::move(p));
    }
    // Handed over only after every order has loaded, so an error on the way leaves r.pedidos as it
    // was.
    r.pedidos.definir(std::move(lista));
}

// Builds the tree for one order, or for all participating orders when sequencialPedido is 0. The
// result is never null: a failure throws, and the partly built tree is freed on the way out. With
// no participating order the list is empty.
std::unique_ptr<romaneio> GeraRomaneioSafeTrace(double sequencialRomaneio, double sequencialPedido)
{
    auto r = std::make_unique<romaneio>();
    try {
        CarregaDadosRomaneioSafeTrace(*r, sequencialRomaneio, sequencialPedido);
    } catch (const std::exception& e) {
        falha(QStringLiteral("Erro na geração dos dados de Integração Safe Trace: ") + korvel::ui::ExceptionMessage(e));
    }
    return r;
}

void GravaXMLSafeTrace(const romaneio& r, double sequencialRomaneio)
{
    QString xml;
    try {
        // The whole shipment is serialized before the first write, so data that cannot be turned
        // into XML leaves the tables untouched.
        xml = GeraXMLSafeTrace(r);
    } catch (const std::exception& e) {
        falha(QStringLiteral("Erro na gravação do XML de Integração Safe Trace - Serialização dos dados - ") + korvel::ui::ExceptionMessage(e));
    }
    gravaRelatorio("KORVEL_VEN.SAFETRACE", "SEQUENCIAL_ROMANEIO", "ID_SAFETRACE", "KORVEL_VEN.SQ_SAFETRACE",
                   korvel::Variant(sequencialRomaneio), xml);
    // One further row per order, taken from the same tree; these are the rows the send step reads.
    // Outside a caller's transaction each write commits by itself, so if the second of three
    // fails, the first stays stored.
    for (const auto& p : r.pedidos.itens())
        gravaRelatorio("KORVEL_VEN.SAFETRACE_PEDIDO", "SEQUENCIAL_PEDIDO", "ID_SAFETRACE_PEDIDO", "KORVEL_VEN.SQ_SAFETRACE_PEDIDO",
                       korvel::Variant(p->numeroPedido), GeraXMLSafeTrace(*p));
}

// Loads the library, calls its envioXML function once and unloads it again. Null from the library
// becomes an empty string; judging the text of the answer is left to EnviaRomaneioSafeTrace.
QString ChamaDLLSafeTrace(const QString& url, const QString& xml, const QString& usuario, const QString& senha)
{
    const QString caminho = CaminhoBibliotecaSafeTrace();
    if (!QFileInfo(caminho).isFile())
        falha(QStringLiteral("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique."));
    // An absolute path: the loader takes exactly that file, never one found along a search path.
    void* biblioteca = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the library's symbols while loading, so a missing dependency shows up here
    // and not in the middle of a send. The path stands in when the loader has no message.
    if (!biblioteca) {
        const char* erro = dlerror();
        falha(erro ? QString::fromLocal8Bit(erro) : caminho);
    }
    // Closes the library on every way out, exceptions included. It is declared before the try
    // block, so everything inside that block is finished before the handle goes.
    struct Libera {
        void* h;
        ~Libera() { dlclose(h); }
    } libera{biblioteca};
    try {
        // Clears any older loader error, so that the text read after a failed dlsym belongs to
        // that lookup.
        dlerror();
        auto envio = reinterpret_cast<TEnvioXML>(dlsym(biblioteca, "envioXML"));
        if (!envio) {
            const char* erro = dlerror();
            throw korvel::Exception(erro ? QString::fromLocal8Bit(erro) : QStringLiteral("envioXML"));
        }
        // The byte arrays are named variables because envio receives bare pointers into them,
        // which must stay valid until the call returns. Texts go out as Latin-1, and the answer is
        // read the same way.
        const QByteArray u = url.toLatin1(), x = xml.toLatin1(), us = usuario.toLatin1(), s = senha.toLatin1();
        const char* resposta = envio(u.constData(), x.constData(), us.constData(), s.constData());
        // The answer may lie in the library's own memory, so it is turned into a QString here,
        // before libera unloads the library.
        return resposta ? QString::fromLatin1(resposta) : QString();
    } catch (const std::exception& e) {
        falha(QStringLiteral("Falha na comunicação com o WebService Safe Trace ") + korvel::ui::ExceptionMessage(e));
    }
}

// Sends the stored XML of one order and returns the answers joined by ", ". The result is empty
// when no stored row qualifies.
QString EnviaXMLPedidoSafeTrace(const QString& url, const QString& usuario, const QString& senha,
                                double sequencialRomaneio, double sequencialPedido)
{
    using U_Datamodule_Library::DataModule_Library;
    if (!DataModule_Library || !DataModule_Library->Database1)
        falha(QStringLiteral("Não foi possível conectar ao banco de dados."));
    auto conexao = std::make_unique<TDatabase>(nullptr);
    conexao->SetDatabaseName(QStringLiteral("SafeTrace"));
    conexao->SetLoginPrompt(false);
    // Opens with the main connection's parameters, hence no login prompt. The two BLOB settings
    // must be added before Open, because they belong to the parameters the session starts with.
    conexao->SetParams(DataModule_Library->Database1->Params());
    conexao->Params().Add(QStringLiteral("BLOB SIZE=32768"));
    conexao->Params().Add(QStringLiteral("BLOBS TO CACHE=32768"));
    conexao->Open();
    {
        // Session settings made on the main connection do not carry over to a new one, so role,
        // NLS and company are set again before the first read.
        U_Datamodule_Library::SetRole(conexao->DatabaseName());
        auto nls = consulta(conexao->DatabaseName());
        nls->SQL().Add(QStringLiteral("BEGIN KORVEL.SET_NLS_PARAMETERS; END;"));
        nls->ExecSQL();
        bool ok = false;
        const double empresa = conexao->Params().Values(QStringLiteral("DEFAULT COMPANY")).toDouble(&ok);
        auto e = consulta(conexao->DatabaseName());
        e->SQL().Add(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:empresa); END;"));
        // Company 1 is used when DEFAULT COMPANY is missing or is not a number.
        e->ParamByName(QStringLiteral("empresa"))->SetAsFloat(ok ? empresa : 1);
        e->ExecSQL();
    }
    QStringList respostas;
    {
        // The inner block ends the query's life before the connection is closed. The
        // ATIVO_SAFE_TRACE test here looks at the order's own customer, while consultaPedidos
        // looks at the customer's whole group. Requiring the shipment number as well keeps out an
        // order that belongs to another shipment.
        auto q = consulta(conexao->DatabaseName());
        q->SQL().Add(QStringLiteral("SELECT SP.XML_REMESSA"));
        q->SQL().Add(QStringLiteral("  FROM KORVEL_VEN.SAFETRACE_PEDIDO SP, KORVEL_VEN.PEDIDO P, KORVEL_FIN.CLIENTE C"));
        q->SQL().Add(QStringLiteral(" WHERE SP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"));
        q->SQL().Add(QStringLiteral("   AND P.SEQUENCIAL_PEDIDO = SP.SEQUENCIAL_PEDIDO"));
        q->SQL().Add(QStringLiteral("   AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
        q->SQL().Add(QStringLiteral("   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"));
        q->SQL().Add(QStringLiteral("   AND NVL(C.ATIVO_SAFE_TRACE, 0) = 1"));
        q->SQL().Add(QStringLiteral("   AND SP.XML_REMESSA IS NOT NULL"));
        q->SQL().Add(QStringLiteral(" ORDER BY SP.ID_SAFETRACE_PEDIDO"));
        q->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(sequencialPedido);
        q->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(sequencialRomaneio);
        q->Open();
        for (; !q->Eof(); q->Next()) {
            // The report as the lines of its text, each ended by CR LF.
            const QStringList linhas = texto(*q, "XML_REMESSA").split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
            QString relatorio;
            // "\r\n" comes first in the pattern so that it counts as one break, not two. Text
            // ending in a break splits into a last empty piece, which is skipped: "a\nb\n" and
            // "a\nb" both give "a\r\nb\r\n". Empty lines elsewhere are kept.
            for (int i = 0; i < linhas.size(); ++i) {
                if (i == linhas.size() - 1 && linhas[i].isEmpty())
                    break;
                relatorio += linhas[i] + QStringLiteral("\r\n");
            }
            respostas << ChamaDLLSafeTrace(url, relatorio, usuario, senha);
        }
    }
    conexao->Close();
    return respostas.join(QStringLiteral(", "));
}

void GeraNotificacaoFalhaSafeTrace(const QString& destinatario, const QString& resposta, double codigoEmpresa,
                                   double idAutoTexto, double sequencialRomaneio)
{
    // These stay unset when the template or the report row is not found; the texts then fall back
    // to the defaults below, and the others are bound as they are.
    korvel::Variant remetente, idProcesso, assunto, mensagem, idSafeTrace;
    auto modelo = consulta();
    modelo->SQL().Add(QStringLiteral("SELECT PN.REMETENTE_DEFAULT, PN.ID_PROCESSO_NOTIFICACAO, AT.ASSUNTO, AT.MENSAGEM"));
    modelo->SQL().Add(QStringLiteral("  FROM KORVEL.AUTO_TEXTO AT, KORVEL.PROCESSO_NOTIFICACAO PN"));
    modelo->SQL().Add(QStringLiteral(" WHERE AT.ID_AUTO_TEXTO = :ID_AUTO_TEXTO"));
    modelo->SQL().Add(QStringLiteral("   AND PN.ID_PROCESSO_NOTIFICACAO = AT.ID_PROCESSO_NOTIFICACAO"));
    modelo->ParamByName(QStringLiteral("ID_AUTO_TEXTO"))->SetAsFloat(idAutoTexto);
    modelo->Open();
    if (!modelo->Eof()) {
        remetente = modelo->FieldByName(QStringLiteral("REMETENTE_DEFAULT"))->Value();
        idProcesso = modelo->FieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))->Value();
        assunto = modelo->FieldByName(QStringLiteral("ASSUNTO"))->Value();
        mensagem = modelo->FieldByName(QStringLiteral("MENSAGEM"))->Value();
    }
    auto chave = consulta();
    chave->SQL().Add(QStringLiteral("SELECT ID_SAFETRACE FROM KORVEL_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
    chave->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(sequencialRomaneio);
    chave->Open();
    if (!chave->Eof())
        idSafeTrace = chave->FieldByName(QStringLiteral("ID_SAFETRACE"))->Value();

    // From here on texto is the message and hides the helper function of the same name. A template
    // with an empty message gets the default as well.
    QString texto = mensagem.IsNull() ? QString() : mensagem.AsString();
    if (texto.isEmpty())
        texto = QStringLiteral("Falha ao enviar o XML de Integração Safe Trace para o romanenio <SEQUENCIAL_ROMANEIO>.");
    // The answer is appended before the placeholder is replaced, so a placeholder in either part
    // is filled. For shipment 4711, "<sequencial_romaneio>" becomes "4711", because case is
    // ignored.
    texto += resposta;
    texto.replace(QStringLiteral("<SEQUENCIAL_ROMANEIO>"), decimal(sequencialRomaneio), Qt::CaseInsensitive);
    QString titulo = assunto.IsNull() ? QString() : assunto.AsString();
    if (titulo.isEmpty())
        titulo = QStringLiteral("Falha envio/estrutura Integração Safe Trace");

    try {
        const double id = U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL.SQ_NOTIFICACAO"));
        auto q = consulta();
        // Insert and commit run as one block on the server, so executaAvulso is not needed. The
        // COMMIT ends whatever transaction the session has open, including work done by a caller.
        q->SQL().Add(QStringLiteral("BEGIN"));
        q->SQL().Add(QStringLiteral("  INSERT INTO KORVEL.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,"));
        q->SQL().Add(QStringLiteral("         REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)"));
        q->SQL().Add(QStringLiteral("  VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, TRUNC(SYSDATE), TRIM(USER), 'E',"));
        q->SQL().Add(QStringLiteral("         :REMETENTE, :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, 'KORVEL_VEN.SAFETRACE', :CHAVE, :CODIGO_EMPRESA);"));
        q->SQL().Add(QStringLiteral("  COMMIT;"));
        q->SQL().Add(QStringLiteral("END;"));
        q->ParamByName(QStringLiteral("ID_NOTIFICACAO"))->SetAsFloat(id);
        q->ParamByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))->SetValue(idProcesso);
        q->ParamByName(QStringLiteral("REMETENTE"))->SetValue(remetente);
        q->ParamByName(QStringLiteral("DESTINATARIO"))->SetAsString(destinatario);
        q->ParamByName(QStringLiteral("ASSUNTO"))->SetAsString(titulo);
        korvel::TParam* m = q->ParamByName(QStringLiteral("MENSAGEM"));
        m->SetDataType(korvel::ftOraClob);
        m->SetAsMemo(texto);
        // Together with the literal table name in TABELA, this points the notification at the
        // shipment's report row. It stays unset if no report was ever stored.
        q->ParamByName(QStringLiteral("CHAVE"))->SetValue(idSafeTrace);
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(codigoEmpresa);
        q->ExecSQL();
    } catch (const std::exception& e) {
        // The error is shown, not thrown, so that the caller can still raise the send failure that
        // led here.
        korvel::ui::MessageDlg(QStringLiteral("Erro ao gerar Notificação. Erro: ") + korvel::ui::ExceptionMessage(e), korvel::ui::mtError,
                               {korvel::ui::mbOK});
    }
}

// Sends all participating orders of a shipment in order of their sequence and stops at the first
// failure. With GravarXML false, the XML stored earlier is what goes out; the tree is still built,
// so data that cannot be built blocks the send in that case too.
void EnviaRomaneioSafeTrace(double codigoEmpresa, double sequencialRomaneio, bool GravarXML)
{
    auto parametros = consulta();
    parametros->SQL().Add(QStringLiteral("SELECT INTEGRA_SAFE_TRACE, URL_SAFE_TRACE, USUARIO_SAFE_TRACE, SENHA_SAFE_TRACE,"));
    parametros->SQL().Add(QStringLiteral("       DESTINATARIO_SAFE_TRACE, ID_AUTO_TEXTO_SAFE_TRACE"));
    parametros->SQL().Add(QStringLiteral("  FROM KORVEL_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(codigoEmpresa);
    parametros->Open();
    // A company without parameters, or with the integration switched off, is no error: nothing is
    // read further, sent or marked.
    if (parametros->Eof() || parametros->FieldByName(QStringLiteral("INTEGRA_SAFE_TRACE"))->AsInteger() != 1)
        return;
    const QString url = texto(*parametros, "URL_SAFE_TRACE");
    const QString usuario = texto(*parametros, "USUARIO_SAFE_TRACE").trimmed();
    const QString senha = texto(*parametros, "SENHA_SAFE_TRACE").trimmed();
    const QString destinatario = texto(*parametros, "DESTINATARIO_SAFE_TRACE");
    const double modelo = numero(*parametros, "ID_AUTO_TEXTO_SAFE_TRACE");
    // These checks stand before the try block, so a missing parameter goes straight to the caller,
    // without marking the shipment or creating a notification, which would itself need the
    // recipient.
    if (url.isEmpty())
        falha(QStringLiteral("URL do webservice não está parametrizado!"));
    if (texto(*parametros, "USUARIO_SAFE_TRACE").isEmpty())
        falha(QStringLiteral("O Usuário do webservice não está parametrizado!"));
    if (texto(*parametros, "SENHA_SAFE_TRACE").isEmpty())
        falha(QStringLiteral("A Senha do webservice não está parametrizado!"));
    if (destinatario.isEmpty())
        falha(QStringLiteral("O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"));

    QString ultimaResposta;
    try {
        // The 0 asks for all orders; each is then built and sent separately by its own number.
        auto pedidos = consultaPedidos(sequencialRomaneio, 0);
        for (; !pedidos->Eof(); pedidos->Next()) {
            const double pedido = numero(*pedidos, "SEQUENCIAL_PEDIDO");
            auto relatorio = GeraRomaneioSafeTrace(sequencialRomaneio, pedido);
            if (GravarXML)
                GravaXMLSafeTrace(*relatorio, sequencialRomaneio);
            ultimaResposta = EnviaXMLPedidoSafeTrace(url, usuario, senha, sequencialRomaneio, pedido);
            // The service's refusals arrive as ordinary text, recognised by the word "FALHA" in
            // any letter case. Several answers come joined in one string, so one refusal among
            // them is enough. The throw lands in the catch below, which handles it like any other
            // error.
            if (ultimaResposta.toUpper().contains(QLatin1String("FALHA")))
                falha(ultimaResposta + QStringLiteral(" Pedido: ") + decimal(pedido));
            // Set after every order, and undone by a later failure: if the second of three orders
            // fails, the state goes to 'E' after the first and then to 'P', and the third is not
            // tried. What was already sent stays sent.
            marcaRomaneio(sequencialRomaneio, true);
        }
    } catch (const std::exception& e) {
        const QString motivo = korvel::ui::ExceptionMessage(e);
        // The state is saved before the notification is made, so it holds even if creating the
        // notification fails.
        marcaRomaneio(sequencialRomaneio, false);
        GeraNotificacaoFalhaSafeTrace(destinatario, ultimaResposta, codigoEmpresa, modelo, sequencialRomaneio);
        falha(QStringLiteral("Falha no envio do XML. Erro: ") + motivo);
    }
}

void EscreveLogSafeTrace(korvel::ui::TRichEdit* log, const QString& texto, const QColor& cor)
{
    // A null log is allowed and means that nobody is watching.
    if (!log)
        return;
    log->AppendColored(texto, cor, cor != QColor(Qt::black));
    if (log->isEnabled() && log->isVisible())
        log->setFocus();
    // repaint draws at once instead of waiting for the event loop, so the line shows during long
    // work on this thread. ProcessMessages then handles waiting events, so user actions can run
    // inside this call and callers must be ready for that.
    log->repaint();
    korvel::ui::ProcessMessages();
}

} // namespace U_IntegracaoSafeTrace
