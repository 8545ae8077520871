// The stand-ins' own arithmetic gives what the engine's SQL gives over the same values, on the
// embedded file and on the server: exact decimals, ROUND half away from zero, Null in Null out.
#include "database/standins/numero.h"
#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/oracle/backends.h"
#include "tests/support/qstring_print.h"

using korvel::Variant;
using korvel::database::standins::Numero;
using oracle::test::Backend;

namespace {

struct Aritmetica : oracle::test::OnBackend {
    void SetUp() override { openBackend(); }

    Variant sql(const QString& texto, const Variant& a, const Variant& b)
    {
        auto st = s->prepare(texto);
        if (st->parameterNames().contains(QStringLiteral("A"))) st->bind(QStringLiteral("A"), a);
        if (st->parameterNames().contains(QStringLiteral("B"))) st->bind(QStringLiteral("B"), b);
        st->execute();
        return st->next() ? st->value(0) : Variant(QStringLiteral("<no row>"));
    }
};

QString descreve(const Variant& v)
{
    if (v.IsNull()) return QStringLiteral("<null>");
    if (v.type() == Variant::Type::Integer) return QStringLiteral("int ") + QString::number(v.AsInteger());
    if (v.type() == Variant::Type::Double) return QStringLiteral("double ") + QString::number(v.AsFloat(), 'g', 17);
    return QStringLiteral("other ") + v.AsString();
}

using Conta = std::function<Numero(const Numero&, const Numero&)>;

struct Caso {
    const char* sql;
    Variant a, b;
    Conta programa;
    Variant resposta;
};

} // namespace

TEST_P(Aritmetica, TheProgramsArithmeticIsTheStatements)
{
    const Variant nulo;
    const Conta round2 = [](const Numero& a, const Numero&) { return a.arredondado(2); };
    const Conta trunc2 = [](const Numero& a, const Numero&) { return a.truncado(2); };
    const auto cem = Numero::de(Variant(100), s->nls());
    const Conta taxa = [&](const Numero& a, const Numero& b) { return (a * b / cem).arredondado(2); };
    const Conta quociente = [](const Numero& a, const Numero& b) { return (a / b).arredondado(3); };
    const Conta porDentro = [&](const Numero& a, const Numero& b) {
        const Numero um = Numero::de(Variant(1), s->nls()), origem = Numero::de(Variant(12), s->nls());
        return ((a - a * origem / cem) / (um - b / cem)).arredondado(2);
    };
    const Conta soma = [](const Numero& a, const Numero& b) { return a + b; };
    const Conta diferenca = [](const Numero& a, const Numero& b) { return a - b; };
    const std::vector<Caso> casos = {
        {"SELECT ROUND(:A, 2) FROM DUAL", 2.675, nulo, round2, 2.68},
        {"SELECT ROUND(:A, 2) FROM DUAL", -2.675, nulo, round2, -2.68},
        {"SELECT ROUND(:A, 2) FROM DUAL", 1.005, nulo, round2, 1.01},
        {"SELECT ROUND(:A, 2) FROM DUAL", 0.125, nulo, round2, 0.13},
        {"SELECT ROUND(:A, 2) FROM DUAL", -0.004, nulo, round2, qint64(0)},
        {"SELECT ROUND(:A, 2) FROM DUAL", 625.0, nulo, round2, qint64(625)},
        {"SELECT ROUND(:A, 2) FROM DUAL", 123456789012.345, nulo, round2, 123456789012.35},
        {"SELECT ROUND(:A, 2) FROM DUAL", qint64(9007199254740993), nulo, round2, qint64(9007199254740993)},
        {"SELECT ROUND(:A, 2) FROM DUAL", nulo, nulo, round2, nulo},
        {"SELECT ROUND(:A, 0) FROM DUAL", -0.5, nulo, [](const Numero& a, const Numero&) { return a.arredondado(0); }, qint64(-1)},
        {"SELECT ROUND(:A, -2) FROM DUAL", 1250.0, nulo, [](const Numero& a, const Numero&) { return a.arredondado(-2); }, qint64(1300)},
        {"SELECT TRUNC(:A, 2) FROM DUAL", 2.679, nulo, trunc2, 2.67},
        {"SELECT TRUNC(:A, 2) FROM DUAL", -2.679, nulo, trunc2, -2.67},
        {"SELECT TRUNC(:A, -1) FROM DUAL", 1999.99, nulo, [](const Numero& a, const Numero&) { return a.truncado(-1); }, qint64(1990)},
        {"SELECT ROUND(:A * :B / 100, 2) FROM DUAL", 625.0, 17.5, taxa, 109.38},
        {"SELECT ROUND(:A * :B / 100, 2) FROM DUAL", 62.5, 0.65, taxa, 0.41},
        {"SELECT ROUND(:A * :B / 100, 2) FROM DUAL", -62.5, 0.65, taxa, -0.41},
        {"SELECT ROUND(:A * :B / 100, 2) FROM DUAL", 0.1, 0.2, taxa, qint64(0)},
        {"SELECT ROUND(:A * :B / 100, 2) FROM DUAL", 625.0, nulo, taxa, nulo},
        {"SELECT ROUND(:A / :B, 3) FROM DUAL", qint64(2), qint64(3), quociente, 0.667},
        {"SELECT ROUND(:A / :B, 3) FROM DUAL", qint64(-2), qint64(3), quociente, -0.667},
        {"SELECT ROUND(:A / :B, 3) FROM DUAL", 1000.0, 7.0, quociente, 142.857},
        {"SELECT ROUND((:A - :A * 12 / 100) / (1 - :B / 100), 2) FROM DUAL", 625.0, 18.0, porDentro, 670.73},
        {"SELECT ROUND((:A - :A * 12 / 100) / (1 - :B / 100), 2) FROM DUAL", 1234.56, 4.0, porDentro, 1131.68},
        {"SELECT :A + :B FROM DUAL", 0.1, 0.2, soma, 0.3},
        {"SELECT :A + :B FROM DUAL", 9999999999999.99, 0.01, soma, qint64(10000000000000)},
        {"SELECT :A - :B FROM DUAL", 20000.0, 19999.99, diferenca, 0.01},
        {"SELECT :A - :B FROM DUAL", nulo, 1.0, diferenca, nulo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 with %2, %3").arg(QString::fromLatin1(c.sql), descreve(c.a), descreve(c.b)).toStdString());
        const Variant programa = c.programa(Numero::de(c.a, s->nls()), Numero::de(c.b, s->nls())).valor();
        EXPECT_EQ(descreve(programa), descreve(c.resposta));
        EXPECT_EQ(descreve(sql(QString::fromLatin1(c.sql), c.a, c.b)), descreve(programa));
    }
}

TEST_P(Aritmetica, AZeroDivisorIsTheStatementsError)
{
    const auto nls = s->nls();
    try {
        (Numero::de(Variant(1), nls) / Numero::de(Variant(0), nls)).valor();
        FAIL() << "no error";
    } catch (const oracle::OracleError& e) {
        EXPECT_EQ(e.code(), 1476);
    }
    try {
        sql(QStringLiteral("SELECT :A / :B FROM DUAL"), Variant(1), Variant(0));
        FAIL() << "no error";
    } catch (const oracle::OracleError& e) {
        EXPECT_EQ(e.code(), 1476);
    }
    // A Null divisor is no error: Null.
    EXPECT_TRUE((Numero::de(Variant(1), nls) / Numero::de(Variant(), nls)).valor().IsNull());
}

INSTANTIATE_TEST_SUITE_P(Backends, Aritmetica, ::testing::Values(Backend::File, Backend::Server), oracle::test::backendName);
