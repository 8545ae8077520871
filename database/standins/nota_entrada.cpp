// Stand-ins of what the incoming-invoice desk calls in the database: status and emission-form
// texts of KORVEL_NFE, the screen status captions and colours, the number of a document the
// company issues itself, the companies a user may see and the supply-invoice screen flag.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

QString texto(const std::vector<Variant>& args, size_t i)
{
    return i < args.size() && !args[i].IsNull() ? args[i].AsString().trimmed() : QString();
}

// Status text of an incoming invoice ('NE') or of an issued electronic document ('NF').
Variant descricaoSituacao(Session&, const std::vector<Variant>& args)
{
    const QString situacao = texto(args, 0).toUpper();
    // Called with the state alone, it describes an issued document.
    const QString tipo = args.size() < 2 ? QStringLiteral("NF") : texto(args, 1).toUpper();
    if (tipo == QLatin1String("NF")) {
        static const QHash<QString, QString> nf = {
            {QStringLiteral("D"), QStringLiteral("DIGITADA")},   {QStringLiteral("A"), QStringLiteral("AUTORIZADA")},
            {QStringLiteral("C"), QStringLiteral("CANCELADA")},  {QStringLiteral("R"), QStringLiteral("DENEGADA")},
            {QStringLiteral("J"), QStringLiteral("REJEITADA")},  {QStringLiteral("P"), QStringLiteral("PROCESSANDO")},
            {QStringLiteral("I"), QStringLiteral("INUTILIZADA")},  {QStringLiteral("G"), QStringLiteral("DENEGADA")},
            {QStringLiteral("E"), QStringLiteral("ENCERRADA")},
        };
        return nf.value(situacao, QStringLiteral("DIGITADA"));
    }
    static const QHash<QString, QString> ne = {
        {QStringLiteral("A"), QStringLiteral("ABERTA")},        {QStringLiteral("D"), QStringLiteral("DIVERGÊNCIAS")},
        {QStringLiteral("V"), QStringLiteral("ADVERTÊNCIAS")},  {QStringLiteral("F"), QStringLiteral("FECHADA")},
        {QStringLiteral("C"), QStringLiteral("CANCELADA")},     {QStringLiteral("R"), QStringLiteral("DENEGADA")},
        {QStringLiteral("O"), QStringLiteral("AG. ANÁLISE")},   {QStringLiteral("L"), QStringLiteral("ANALISADO")},
    };
    return ne.value(situacao, QStringLiteral("FECHADA"));
}

Variant descricaoFormaEmissao(Session&, const std::vector<Variant>& args)
{
    static const QHash<QString, QString> formas = {
        {QStringLiteral("1"), QStringLiteral("Normal")},
        {QStringLiteral("2"), QStringLiteral("Contingência FS")},
        {QStringLiteral("3"), QStringLiteral("Contingência SCAN")},
        {QStringLiteral("4"), QStringLiteral("Contingência DPEC")},
        {QStringLiteral("5"), QStringLiteral("Contingência FS-DA")},
        {QStringLiteral("6"), QStringLiteral("Contingência SVC-AN")},
        {QStringLiteral("7"), QStringLiteral("Contingência SVC-RS")},
        {QStringLiteral("9"), QStringLiteral("Contingência off-line")},
    };
    const QString forma = texto(args, 0);
    return forma.isEmpty() ? Variant() : Variant(formas.value(forma.section(QLatin1Char('.'), 0, 0), QString()));
}

// Caption and colour of a status box of the invoice screens, by the screen's status code. The
// colours are read as text on the grid's white: each stays dark enough to read and far enough
// from the others to tell the statuses apart; grey is left to disabled controls.
void descricaoSituacaoTelas(Session&, std::vector<Variant>& args)
{
    struct Tela {
        const char* texto;
        const char* cor;
    };
    static const QHash<QString, Tela> telas = {
        {QStringLiteral("D"), {"Abertas", "clBlue"}},
        {QStringLiteral("V"), {"Advertências", "$00005C96"}},
        {QStringLiteral("I"), {"Divergentes", "$000000E6"}},
        {QStringLiteral("C"), {"Canceladas", "clBlack"}},
        {QStringLiteral("R"), {"Denegadas", "$007800B0"}},
        {QStringLiteral("F"), {"Fechadas", "clGreen"}},
        {QStringLiteral("O"), {"Ag. Análise", "clTeal"}},
        {QStringLiteral("L"), {"Analisadas", "clNavy"}},
    };
    args.resize(2);
    const auto it = telas.constFind(texto(args, 0).toUpper());
    if (it == telas.constEnd()) {
        args[1] = QStringLiteral("clBlack");
        return;
    }
    args[0] = QString::fromUtf8(it->texto);
    args[1] = QString::fromLatin1(it->cor);
}

// The next number of a document the company issues itself. The counter row is written in the
// caller's transaction, so a save that rolls back gives its number back.
Variant gerarNumeroNfe(Session& session, const std::vector<Variant>& args)
{
    const Variant empresa = args.empty() ? Variant() : args[0];
    const QString tipo = texto(args, 1).toUpper();
    const std::vector<std::pair<QString, Variant>> binds = {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("TIPO"), tipo}};
    const int changed = session.execute(
        QStringLiteral("UPDATE KORVEL_MAT.NUMERACAO_NFE SET ULTIMO_NUMERO = NVL(ULTIMO_NUMERO, 0) + 1 "
                       "WHERE CODIGO_EMPRESA = :EMPRESA AND TIPO_NOTA = :TIPO"),
        binds);
    if (changed == 0)
        session.execute(QStringLiteral("INSERT INTO KORVEL_MAT.NUMERACAO_NFE (CODIGO_EMPRESA, TIPO_NOTA, ULTIMO_NUMERO) "
                                       "VALUES (:EMPRESA, :TIPO, 1)"),
                        binds);
    return session.selectValue(
        QStringLiteral("SELECT ULTIMO_NUMERO FROM KORVEL_MAT.NUMERACAO_NFE WHERE CODIGO_EMPRESA = :EMPRESA AND TIPO_NOTA = :TIPO"),
        binds);
}

// 1 when the session's user may see the company: a user listed in KORVEL.EMPRESA_USUARIO sees
// the companies listed for it, any other user every company.
bool permitida(Session& session, const Variant& empresa)
{
    const std::vector<std::pair<QString, Variant>> binds = {{QStringLiteral("USUARIO"), session.user().toUpper()}};
    const qint64 restricoes = session.selectValue(
        QStringLiteral("SELECT COUNT(*) FROM KORVEL.EMPRESA_USUARIO WHERE UPPER(USUARIO) = :USUARIO"), binds).AsInteger();
    if (restricoes == 0)
        return true;
    return session.selectValue(
               QStringLiteral("SELECT COUNT(*) FROM KORVEL.EMPRESA_USUARIO WHERE UPPER(USUARIO) = :USUARIO AND CODIGO_EMPRESA = :EMPRESA"),
               {binds[0], {QStringLiteral("EMPRESA"), empresa}})
               .AsInteger() > 0;
}

Variant permissaoEmpresa(Session& session, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return 0;
    return permitida(session, args[0]) ? 1 : 0;
}

oracle::PipelinedResult empresasPermitidas(Session& session, const std::vector<Variant>&)
{
    oracle::PipelinedResult result;
    auto st = session.prepare(QStringLiteral("SELECT CODIGO_EMPRESA FROM KORVEL_FIS.EMPRESA ORDER BY CODIGO_EMPRESA"));
    st->execute();
    std::vector<Variant> codigos;
    while (st->next())
        codigos.push_back(st->value(0));
    for (const Variant& c : codigos)
        if (permitida(session, c))
            result.rows.push_back({c});
    return result;
}

// The supply-invoice screen is open on this connection (1) or not (0); package state.
void setNotaSuprimento(Session& session, std::vector<Variant>& args)
{
    session.setPackageValue(QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO"), args.empty() ? Variant() : args[0]);
}


} // namespace

void registerNotaEntrada(oracle::Registry& registry)
{
    using oracle::ColumnType;
    addFunction(registry, QStringLiteral("KORVEL_NFE.DESCRICAO_SITUACAO"), descricaoSituacao, ColumnType::Text, -1);
    addFunction(registry, QStringLiteral("KORVEL_NFE.DESCRICAO_FORMA_EMISSAO"), descricaoFormaEmissao, ColumnType::Text, 1);
    addProcedure(registry, QStringLiteral("KORVEL_NFE.DESCRICAO_SITUACAO_TELAS"), descricaoSituacaoTelas, 2);
    addFunction(registry, QStringLiteral("KORVEL_MAT.GERAR_NUMERO_NFE"), gerarNumeroNfe, ColumnType::Number, 2);
    addFunction(registry, QStringLiteral("KORVEL.PERMISSAO_EMPRESA"), permissaoEmpresa, ColumnType::Number, 1);
    addPipelined(registry, QStringLiteral("KORVEL.EMPRESAS_PERMITIDAS"), empresasPermitidas,
                 {{QStringLiteral("CODIGO_EMPRESA"), ColumnType::Number, 4, 0}}, 0);
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA.SET_NOTA_SUPRIMENTO"), setNotaSuprimento, 1);
}

} // namespace korvel::database::standins
