/*
 * Exercises the value types and the installation settings at the base of the platform. Dates are
 * day counts with the time as a fraction; variants turn text, numbers and dates into one another
 * with the decimal comma, and throw where no conversion exists. A setting is looked up in the
 * environment first, then in the ini file, then in the given default. The settings tests therefore
 * put the environment and a file in place before they read anything, and the list of problems
 * follows the file in force at that moment.
 */
#include "platform/core/variant.h"
#include "platform/core/exceptions.h"
#include "platform/core/settings.h"
#include "test_support.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace korvel;

TEST(DateTime, EpochAndRoundTrip)
{
    // Day 0 is 30/12/1899, so 31/12/1899 is 1 and 01/01/1900 is 2.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2026, 2, 1), 46054.0);
    // 20:15:30 is 72930 of 86400 seconds, a fraction a double cannot hold exactly; decoding has to
    // round, since cutting off could give second 29.
    const TDateTime t = EncodeDate(2026, 12, 16) + EncodeTime(20, 15, 30);
    int y, m, d, h, n, s, z;
    DecodeDate(t, y, m, d);
    DecodeTime(t, h, n, s, z);
    EXPECT_EQ(QDate(y, m, d), QDate(2026, 12, 16));
    EXPECT_EQ(QTime(h, n, s), QTime(20, 15, 30));
    // Before the epoch the fraction still counts forward from the start of the day.
    EXPECT_EQ(ToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(Variant, NullIsNotEmptyText)
{
    // A null reads as empty text and as 0, so only IsNull or a comparison of variants tells it
    // from an empty string.
    EXPECT_TRUE(Variant().IsNull());
    EXPECT_FALSE(Variant(QString()).IsNull());
    EXPECT_NE(Variant(), Variant(QString()));
    EXPECT_EQ(Variant().AsString(), QString());
    EXPECT_EQ(Variant().AsFloat(), 0.0);
}

TEST(Variant, ConversionsFollowBrazilianSettings)
{
    struct Case { Variant v; QString text; double number; };
    // A date's text shows the time only when there is one. The sum 0.1 + 0.2 is slightly above 0.3
    // as a double: the text drops that noise, the number keeps it.
    const Case cases[] = {
        {Variant(1234.5), "1234,5", 1234.5},
        {Variant(qint64(7)), "7", 7},
        {Variant("3,25"), "3,25", 3.25},
        {Variant::FromDate(EncodeDate(2026, 2, 1)), "01/02/2026", 46054},
        {Variant::FromDate(EncodeDate(2026, 2, 1) + EncodeTime(8, 5, 0)), "01/02/2026 08:05:00", 46054 + 8.0 / 24 + 5.0 / 1440},
        {Variant(0.1 + 0.2), "0,3", 0.1 + 0.2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.AsString(), c.text) << c.v.DebugText().toStdString();
        EXPECT_DOUBLE_EQ(c.v.AsFloat(), c.number) << c.v.DebugText().toStdString();
    }
    EXPECT_THROW(Variant("abc").AsFloat(), VariantError);
    EXPECT_EQ(Variant(2.5).AsInteger(), 2); // half to even
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
}

// korvel.ini as an administrator may leave it: lines that are neither a section nor NAME=value are
// told by file and line (never by their text, which may be a secret) and skipped; the rest counts.
TEST(InstallationSettings, UnreadableLinesOfKorvelIniAreToldAndSkipped)
{
    // The environment wins over the file, so these two names must be absent from it for the file's
    // values to show.
    korvel::test::ScopedEnv semDb("KORVEL_DATABASE", nullptr);
    korvel::test::ScopedEnv semCa("KORVEL_HTTP_CA_FILE", nullptr);
    korvel::test::ScopedEnv comHost("KORVEL_APISUL_SMP_HOST", "do-ambiente");
    korvel::test::InstallationFile ini(
        "; comentario\n[installation]\nDATABASE = /dados/korvel.db\nSENHA SEM IGUAL\n"
        "http_ca_file=\"/etc/ca.pem\"\nAPISUL_SMP_HOST=do-arquivo\n\xff\xfe\n[outra\nDATABASE=/nao/esta\n"
        "[installation]\n=sem nome\nDEPOIS=1\n");
    EXPECT_EQ(korvel::InstallationSetting("DATABASE", ":memory:"), "/dados/korvel.db");
    EXPECT_EQ(korvel::InstallationSetting("HTTP_CA_FILE"), "/etc/ca.pem") << "names are not case-sensitive, quotes go";
    EXPECT_EQ(korvel::InstallationSetting("APISUL_SMP_HOST"), "do-ambiente") << "the environment comes first";
    EXPECT_EQ(korvel::InstallationSetting("DEPOIS"), "1") << "what follows an unreadable line still counts";
    EXPECT_EQ(korvel::InstallationSetting("AUSENTE", "padrao"), "padrao");
    const QStringList problems = korvel::InstallationSettingsProblems();
    ASSERT_EQ(problems.size(), 4) << problems.join('\n').toStdString();
    // In order: no equals sign, unreadable bytes, an unclosed header, and a value without a name.
    const int lines[] = {4, 7, 8, 11};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(problems[i].contains(ini.Path())) << problems[i].toStdString();
        EXPECT_TRUE(problems[i].contains(QStringLiteral("linha %1:").arg(lines[i]))) << problems[i].toStdString();
        EXPECT_FALSE(problems[i].contains("SENHA")) << problems[i].toStdString();
    }
    // A setting with no default that the file does not give: the error names it and the file's problems.
    try {
        // Caught by hand because the message is checked too: it must give the name with its
        // environment prefix and repeat the file's problems.
        korvel::RequiredInstallationSetting("ROLE_PASSWORD_AUSENTE");
        ADD_FAILURE() << "no error";
    } catch (const korvel::Exception& e) {
        EXPECT_TRUE(QString(e.what()).contains("KORVEL_ROLE_PASSWORD_AUSENTE")) << e.what();
        EXPECT_TRUE(QString(e.what()).contains("linha 4:")) << e.what();
    }
}

TEST(InstallationSettings, ASoundOrAbsentFileHasNoProblems)
{
    {
        // With Windows line ends the value must come out without the carriage return; blank lines
        // and # comments are not problems.
        korvel::test::InstallationFile ini("[installation]\r\nDATABASE=/x.db\r\n\r\n# fim\r\n", {"KORVEL_DATABASE"});
        EXPECT_EQ(korvel::InstallationSetting("DATABASE"), "/x.db");
        EXPECT_TRUE(korvel::InstallationSettingsProblems().isEmpty()) << korvel::InstallationSettingsProblems().join(' ').toStdString();
    }
    EXPECT_TRUE(korvel::InstallationSettingsProblems().isEmpty());
}

// A float becomes an integer only when it has one in range: anything else is refused, never cast.
TEST(Variant, FloatsPastAnIntegersRangeAreRefused)
{
    using korvel::Variant;
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);
    EXPECT_EQ(Variant(-9.2e18).AsInteger(), qint64(-9200000000000000000LL));
    // The same 2.5 gives 2 as a number and 3 as text, so a detour through text can change the
    // integer.
    EXPECT_EQ(Variant(QStringLiteral("2,5")).AsInteger(), 3) << "text rounds half away from zero";
    // 9223372036854775808 is 2^63, one more than the largest qint64. Casting it, a NaN or an
    // infinity would be undefined behaviour in C++.
    for (const Variant& v : {Variant(1e300), Variant(-1e300), Variant(9223372036854775808.0), Variant(std::nan("")),
                             Variant(HUGE_VAL), Variant(QStringLiteral("1e300"))})
        EXPECT_THROW(v.AsInteger(), korvel::VariantError) << v.DebugText().toStdString();
}
