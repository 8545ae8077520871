// Stand-ins of schema KORVEL: the session's NLS settings, PKG_KORVEL (current company and
// screen rights) and pkg_erro (user texts of database errors).
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

#include <QRegularExpression>

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// The installation works in Brazilian Portuguese: decimal comma, dot for thousands, dates as
// day/month/year, amounts in reais.
void setNlsParameters(Session& session, std::vector<Variant>&) {
    oracle::NlsSettings& nls = session.nls();
    nls.decimalChar = QLatin1Char(',');
    nls.groupChar = QLatin1Char('.');
    nls.dateFormat = QStringLiteral("DD/MM/YYYY");
    nls.language = QStringLiteral("BRAZILIAN PORTUGUESE");
    nls.currency = QStringLiteral("R$");
    nls.isoCurrency = QStringLiteral("BRL");
}

// The company code is a NUMBER parameter: text converts as Oracle converts it, an integral code
// is kept as an integer so that it compares equal to the key columns.
void setEmpresa(Session& session, std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull()) {
        session.setCurrentCompany(Variant());
        return;
    }
    double code = 0;
    if (args[0].type() == Variant::Type::String) {
        bool ok = false;
        QString text = args[0].AsString().trimmed();
        text.replace(session.nls().decimalChar, QLatin1Char('.'));
        code = text.toDouble(&ok);
        if (!ok)
            oracle::raiseOra(6502, QStringLiteral("PL/SQL: numeric or value error: character to number conversion error"));
    } else {
        code = args[0].AsFloat();
    }
    if (code == double(qint64(code)))
        session.setCurrentCompany(Variant(qint64(code)));
    else
        session.setCurrentCompany(code);
}

Variant getEmpresa(Session& session, const std::vector<Variant>&) {
    return session.currentCompany();
}

// A right of the session's user: the row of the program the host named in the session row
// PROGRAMA, else the user's row for every program ('*'); Null when the user has neither.
Variant screenRight(Session& session, const QString& column) {
    const Variant programa = session.selectValue(
        QStringLiteral("SELECT MIN(C_VALUE) FROM KORVEL.KORVEL_SESSION WHERE NAME = 'PROGRAMA'"));
    const QString sql = QStringLiteral(
        "SELECT %1 FROM KORVEL.DIREITO_TELA WHERE UPPER(USUARIO) = :USUARIO AND PROGRAMA = :PROGRAMA")
                            .arg(column);
    const QString user = session.user().toUpper();
    if (!programa.IsNull()) {
        auto stmt = session.prepare(sql);
        stmt->bind(QStringLiteral("USUARIO"), user);
        stmt->bind(QStringLiteral("PROGRAMA"), programa.AsString().trimmed());
        stmt->execute();
        if (stmt->next())
            return stmt->value(0);
    }
    return session.selectValue(sql, {{QStringLiteral("USUARIO"), user}, {QStringLiteral("PROGRAMA"), QStringLiteral("*")}});
}

// The user text of a database message: the message table's text for its first ORA number (its
// #OBJETO#, if any, the object the message names);
// for the packages' own errors (ORA-20000 to ORA-20999) without such a text, the package's
// message without the number and the call stack; otherwise the message as it came.
Variant mensagemErro(Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return Variant();
    const QString raw = args[0].AsString();
    static const QRegularExpression ora(QStringLiteral("ORA-(\\d{5}):?\\s*"));
    const QRegularExpressionMatch match = ora.match(raw);
    if (!match.hasMatch())
        return raw;
    const int code = match.captured(1).toInt();
    const Variant text = session.selectValue(
        QStringLiteral("SELECT MENSAGEM FROM KORVEL.MENSAGEM_ERRO WHERE CODIGO_ERRO = :CODIGO"),
        {{QStringLiteral("CODIGO"), code}});
    if (!text.IsNull()) {
        // A text with #OBJETO# names the object the message is about ("KORVEL_VEN"."PARAMETROS").
        QString t = text.AsString();
        if (t.contains(QLatin1String("#OBJETO#"))) {
            static const QRegularExpression objeto(QStringLiteral("\"([^\"]+)\"(?:\\.\"([^\"]+)\")?"));
            const QRegularExpressionMatch o = objeto.match(raw, match.capturedEnd());
            const QString nome = !o.hasMatch() ? QString()
                                 : o.captured(2).isEmpty() ? o.captured(1)
                                                           : o.captured(1) + QLatin1Char('.') + o.captured(2);
            t = t.replace(QLatin1String("#OBJETO#"), nome).simplified();
        }
        return t;
    }
    if (code >= 20000 && code <= 20999) {
        QString own = raw.mid(match.capturedEnd());
        const int stack = own.indexOf(QRegularExpression(QStringLiteral("\\n\\s*ORA-\\d{5}")));
        if (stack >= 0)
            own.truncate(stack);
        own = own.trimmed();
        if (!own.isEmpty())
            return own;
    }
    return raw;
}

} // namespace

void registerKorvel(oracle::Registry& registry) {
    using oracle::ColumnType;
    addProcedure(registry, QStringLiteral("KORVEL.SET_NLS_PARAMETERS"), setNlsParameters, 0);
    addProcedure(registry, QStringLiteral("KORVEL.PKG_KORVEL.SET_EMPRESA"), setEmpresa, 1);
    addFunction(registry, QStringLiteral("KORVEL.PKG_KORVEL.GET_EMPRESA"), getEmpresa, ColumnType::Number, 0);
    addFunction(registry, QStringLiteral("KORVEL.PKG_KORVEL.GET_NO_INSERT"),
                [](Session& s, const std::vector<Variant>&) { return screenRight(s, QStringLiteral("NO_INSERT")); },
                ColumnType::Number, 0);
    addFunction(registry, QStringLiteral("KORVEL.PKG_KORVEL.GET_NO_UPDATE"),
                [](Session& s, const std::vector<Variant>&) { return screenRight(s, QStringLiteral("NO_UPDATE")); },
                ColumnType::Number, 0);
    addFunction(registry, QStringLiteral("KORVEL.PKG_KORVEL.GET_NO_DELETE"),
                [](Session& s, const std::vector<Variant>&) { return screenRight(s, QStringLiteral("NO_DELETE")); },
                ColumnType::Number, 0);
    addFunction(registry, QStringLiteral("KORVEL.PKG_ERRO.MENSAGEM_ERRO"), mensagemErro, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL.PKG_ERRO.MENSAGEM_PKG"), mensagemErro, ColumnType::Text, 1);
}

} // namespace korvel::database::standins

namespace korvel::database::standins {

std::vector<std::vector<korvel::Variant>> linhas(oracle::Session& session, const QString& sql, const Binds& binds)
{
    auto st = session.prepare(sql);
    for (const auto& [nome, v] : binds)
        st->bind(nome, v);
    st->execute();
    std::vector<std::vector<korvel::Variant>> out;
    while (st->next()) {
        std::vector<korvel::Variant> linha;
        linha.reserve(size_t(st->columnCount()));
        for (int i = 0; i < st->columnCount(); ++i)
            linha.push_back(st->value(i));
        out.push_back(std::move(linha));
    }
    return out;
}

} // namespace korvel::database::standins
