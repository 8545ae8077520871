// The console's rules that need no database: the state of a call from its status, the operation
// letters, the identifier and pointer texts, and JSON objects that keep their members' order.
#include "integrations/Integracao_Console.h"
#include "platform/core/datetime.h"
#include "platform/core/variant.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Integracao_Console;

namespace {

// Each row gives a status and the three fields SituacaoDoStatus must fill from it. The rows sit on
// both sides of the range ends: 200 and 299 are concluded, 300 and 414 belong to the client, 500
// and 511 to the server. 415 and 499 fall in the gap between ranges and come out as the unknown
// error, as do 199 and 512.
TEST(SituacaoChamada, FollowsTheStatusRangesInclusively)
{
    const QString concluida = "Integração Concluida", cliente = "Integração Pendente (Cliente)",
                  servidor = "Integração Pendente (Servidor)", recusada = "Conexão Recusada (Servidor não está online)",
                  desconhecido = "ERRO DESCONHECIDO";
    const QString ok = "Integração OK", pendencias = "Integração com pendências", nenhuma = "Não Houve Integração";
    // resolve is 0 just for the two concluded rows. ultima has a third text beside OK and pending,
    // used by 10061 alone, while its neighbour 10060 is an unknown error.
    struct Case { int status; QString situacao; QString ultima; int resolve; };
    const Case cases[] = {
        {200, concluida, ok, 0},        {299, concluida, ok, 0},          {199, desconhecido, pendencias, 1},
        {300, cliente, pendencias, 1},  {414, cliente, pendencias, 1},    {415, desconhecido, pendencias, 1},
        {499, desconhecido, pendencias, 1}, {500, servidor, pendencias, 1}, {511, servidor, pendencias, 1},
        {512, desconhecido, pendencias, 1}, {10061, recusada, nenhuma, 1}, {0, desconhecido, pendencias, 1},
        {-1, desconhecido, pendencias, 1},  {10060, desconhecido, pendencias, 1},
    };
    for (const Case& c : cases) {
        const TSituacaoChamada s = SituacaoDoStatus(c.status);
        EXPECT_EQ(s.situacao, c.situacao) << c.status;
        EXPECT_EQ(s.ultimaMensagem, c.ultima) << c.status;
        EXPECT_EQ(s.resolveIntegracao, c.resolve) << c.status;
    }
}

// The kind comes from the first letter, in capitals: "Inclui" gives POST and "DX" gives DELETE,
// while "i" and an empty text fall back to PATCH. The body word instead needs the whole text to be
// the letter, so "Inclui" is a POST whose body says "update".
TEST(Operacao, LetterChoosesKindWordMethodAndBodyWord)
{
    struct Case { const char* letra; const char* palavra; const char* metodo; const char* corpo; };
    const Case cases[] = {
        {"I", "INCLUSÃO", "POST", "insert"},   {"U", "ALTERAÇÃO", "PUT", "update"},
        {"G", "CONSULTA", "GET", "update"},    {"D", "EXCLUSÃO", "DELETE", "delete"},
        {"P", "PATCH", "PATCH", "update"},     {"", "PATCH", "PATCH", "update"},
        {"i", "PATCH", "PATCH", "update"},     {"Inclui", "INCLUSÃO", "POST", "update"},
        {"DX", "EXCLUSÃO", "DELETE", "update"},
    };
    for (const Case& c : cases) {
        const TTipoOperacao tipo = RetornaTipoOperacao(QString::fromUtf8(c.letra));
        EXPECT_EQ(PalavraOperacao(tipo), QString::fromUtf8(c.palavra)) << c.letra;
        EXPECT_EQ(MetodoHttp(tipo), QString::fromUtf8(c.metodo)) << c.letra;
        EXPECT_EQ(RetornaOperacao(QString::fromUtf8(c.letra)), QString::fromUtf8(c.corpo)) << c.letra;
    }
}

// The blank between text and word is written only when there is a text, so an empty one must not
// leave the identifier starting with a blank.
TEST(Operacao, IdentifierIsTheCallersTextThenTheWord)
{
    EXPECT_EQ(IdentificadorLog("ROMANEIO 12", TTipoOperacao::toInclusao), "ROMANEIO 12 INCLUSÃO");
    EXPECT_EQ(IdentificadorLog("", TTipoOperacao::toInclusao), "INCLUSÃO");
    EXPECT_EQ(IdentificadorLog("", TTipoOperacao::toExclusao), "EXCLUSÃO");
}

TEST(Ponteiro, IsDayMonthYearOnATwentyFourHourClock)
{
    using korvel::EncodeDate;
    using korvel::EncodeTime;
    // A moment is the day plus a fraction of a day, hence the sum. 5 March tells day from month,
    // the single digits show the zero padding, and 17 h the 24-hour clock.
    EXPECT_EQ(TextoPonteiro(EncodeDate(2026, 3, 5) + EncodeTime(17, 4, 9)), "05/03/2026 17:04:09");
    EXPECT_EQ(TextoPonteiro(EncodeDate(2026, 12, 31) + EncodeTime(0, 0, 0)), "31/12/2026 00:00:00");
}

// "z" is added before "a" because QJsonObject would sort them. The id is 2^53 + 1, which a double
// would round to 9007199254740992, so it shows that whole numbers don't pass through one.
TEST(JsonObjeto, KeepsMemberOrderAndWritesValuesByType)
{
    TJsonObjeto item;
    item.Add("z", QJsonValue(1));
    item.Add("a", QJsonValue("x\"y"));
    TJsonObjeto o;
    o.Add("documento", QJsonValue("Reclassificacao"));
    o.Add("operacao", QJsonValue("insert"));
    o.Add("id_integracao", QJsonValue(qint64(9007199254740993LL)));
    o.Add("dados", item);
    o.Add("itens", QList<TJsonObjeto>{item, TJsonObjeto()});
    EXPECT_EQ(o.ToJson(), QByteArray(R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":9007199254740993,)"
                                     R"("dados":{"z":1,"a":"x\"y"},"itens":[{"z":1,"a":"x\"y"},{}]})"));
    // Comparing the text fixes the order; parsing it with Qt as well shows that it is valid JSON,
    // escaped quote included.
    EXPECT_TRUE(QJsonDocument::fromJson(o.ToJson()).isObject());
}

// A number in a text stays quoted, a whole double loses its decimals and a single blank is kept. A
// value made by FromDate is written as a date without the flag; the last row, built without
// FromDate, passes true to get the same form.
TEST(JsonObjeto, DatabaseValuesKeepTheirType)
{
    using korvel::Variant;
    struct Case { Variant valor; bool data; QByteArray json; };
    const Case cases[] = {
        {Variant(), false, "null"},
        {Variant(qint64(12)), false, "12"},
        {Variant(12.0), false, "12"},
        {Variant(199.75), false, "199.75"},
        {Variant(QStringLiteral("1001")), false, "\"1001\""},
        {Variant(QStringLiteral(" ")), false, "\" \""},
        {Variant::FromDate(korvel::EncodeDate(2026, 3, 5) + korvel::EncodeTime(8, 30, 0)), false, "\"2026-03-05 08:30:00\""},
        {Variant(korvel::EncodeDate(2026, 3, 5)), true, "\"2026-03-05 00:00:00\""},
    };
    for (const Case& c : cases) {
        TJsonObjeto o;
        o.Add("v", ValorJson(c.valor, c.data));
        EXPECT_EQ(o.ToJson(), "{\"v\":" + c.json + "}") << c.json.constData();
    }
}

// The message begins with 403 but errorCode is still "404", so the code isn't read from the
// message. Comparing the whole text also fixes the member order.
TEST(JsonErro, IsTheModulesErrorReplyInOrder)
{
    EXPECT_EQ(RetornaJsonErro("403 : Permissão negada").ToString(),
              QString::fromUtf8(R"({"errorCode":"404","status":"Erro","message":"403 : Permissão negada"})"));
}

} // namespace
