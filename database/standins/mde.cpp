// Stand-ins of KORVEL_FIS.PKG_MDE, the database's side of the collected documents: the key's
// status as the tax authority last gave it, the recipient-manifestation event with the reply the
// tax authority would give, and the hand-over of an XML that the e-document manager holds.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;
using Binds = std::vector<std::pair<QString, Variant>>;

QString texto(const std::vector<Variant>& args, size_t i)
{
    return i < args.size() && !args[i].IsNull() ? args[i].AsString().trimmed() : QString();
}

// The status known for the key: the tax authority's last answer, else the collected row's.
Variant situacaoChave(Session& session, const std::vector<Variant>& args)
{
    const Binds chave = {{QStringLiteral("CHAVE"), texto(args, 2)}};
    const Variant sefaz = session.selectValue(
        QStringLiteral("SELECT MAX(SITUACAO) FROM KORVEL_FIS.MDE_SITUACAO_SEFAZ WHERE CHAVE_ACESSO = :CHAVE"), chave);
    if (!sefaz.IsNull())
        return sefaz;
    const Variant coletada = session.selectValue(
        QStringLiteral("SELECT MAX(SITUACAO_NFE) FROM KORVEL_FIS.MDE_CONSULTARETORNO WHERE CHAVE_ACESSO = :CHAVE"), chave);
    if (!coletada.IsNull())
        return coletada;
    return QStringLiteral("Chave de acesso não localizada na SEFAZ");
}

// Records the event and the tax authority's reply in the key's history. A repeated event and an
// event that needs a justification without one are refused, and leave the key's state as it was.
void manifestoIndividual(Session& session, std::vector<Variant>& args)
{
    const QString evento = texto(args, 0);
    const QString especie = texto(args, 1).toUpper();
    const QString chave = texto(args, 2);
    const Variant empresa = args.size() > 3 ? args[3] : Variant();
    const QString justificativa = texto(args, 4);
    QString d = session.selectValue(
        QStringLiteral("SELECT MAX(EDOC_DELIMITADOR) FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), empresa}}).AsString();
    if (d.isEmpty())
        d = QStringLiteral("|");
    const Variant ultimo = session.selectValue(
        QStringLiteral("SELECT H.EVENTO FROM KORVEL_NFE.HISTORICO_MANIFESTO H WHERE H.ID_HISTORICO_MANIFESTO ="
                       " (SELECT MAX(H2.ID_HISTORICO_MANIFESTO) FROM KORVEL_NFE.HISTORICO_MANIFESTO H2"
                       "   WHERE H2.CHAVE_ACESSO = :CHAVE)"),
        {{QStringLiteral("CHAVE"), chave}});
    const bool exigeJustificativa = evento == QLatin1String("3") || evento == QLatin1String("4")
                                    || evento == QLatin1String("X");
    QString retorno;
    Variant registrado = Variant(evento);
    if (!ultimo.IsNull() && ultimo.AsString() == evento) {
        retorno = QStringLiteral("573") + d + QStringLiteral("Rejeicao: Duplicidade de evento");
        registrado = ultimo;
    } else if (exigeJustificativa && justificativa.size() < 15) {
        retorno = QStringLiteral("REJEITADA") + d + QStringLiteral("Justificativa deve ter no minimo 15 caracteres");
        registrado = ultimo;
    } else {
        retorno = QStringLiteral("135") + d + QStringLiteral("AUTORIZADA") + d
                  + QStringLiteral("Evento registrado e vinculado ao documento");
    }
    session.execute(
        QStringLiteral("INSERT INTO KORVEL_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO,"
                       " CODIGO_EMPRESA, ESPECIE, JUSTIFICATIVA, USUARIO, WEBSERVICE_RETORNO)"
                       " VALUES (KORVEL_NFE.SQ_HISTORICO_MANIFESTO.NEXTVAL, :CHAVE, :EVENTO, SYSDATE, :EMPRESA, :ESPECIE,"
                       " :JUSTIFICATIVA, USER, :RETORNO)"),
        {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("EVENTO"), registrado}, {QStringLiteral("EMPRESA"), empresa},
         {QStringLiteral("ESPECIE"), especie}, {QStringLiteral("JUSTIFICATIVA"), justificativa},
         {QStringLiteral("RETORNO"), retorno}});
    if (retorno.contains(QLatin1String("AUTORIZADA")))
        session.execute(QStringLiteral("UPDATE KORVEL_FIS.MDE_CONSULTARETORNO SET CIENCIAOPERACAO_CONFIRMADA = 'S'"
                                       " WHERE CHAVE_ACESSO = :CHAVE"),
                        {{QStringLiteral("CHAVE"), chave}});
}

// Copies the XML that the e-document manager holds for the key into the store, once.
void exportaXml(Session& session, std::vector<Variant>& args)
{
    const Binds chave = {{QStringLiteral("CHAVE"), texto(args, 4)}};
    if (session.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.MDE_XMLNFE WHERE CHAVE_ACESSO = :CHAVE"), chave)
            .AsInteger() > 0)
        return;
    session.execute(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_XMLNFE (ID_MDEXMLNFE, CHAVE_ACESSO, ARQUIVO_XML)"
                                   " SELECT KORVEL_FIS.SQ_MDE_XMLNFE.NEXTVAL, X.CHAVE_ACESSO, X.ARQUIVO_XML"
                                   "   FROM KORVEL_FIS.MDE_XML_EDOC X WHERE X.CHAVE_ACESSO = :CHAVE"),
                    chave);
}

} // namespace

void registerMde(oracle::Registry& registry)
{
    addFunction(registry, QStringLiteral("KORVEL_FIS.PKG_MDE.FN_SITUACAO_CHAVE"), situacaoChave, oracle::ColumnType::Text, 3);
    addProcedure(registry, QStringLiteral("KORVEL_FIS.PKG_MDE.MANIFESTO_MDE_INDIVIDUAL"), manifestoIndividual, 5);
    addProcedure(registry, QStringLiteral("KORVEL_FIS.PKG_MDE.PR_EXPORTA_XML"), exportaXml, 7);
}

} // namespace korvel::database::standins
