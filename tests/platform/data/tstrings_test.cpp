/*
 * Checks a string list that is loaded from text, read as NAME=value lines, packed into one
 * comma-separated line, and guarded by hooks around its changes. The tests build their own lists,
 * so nothing carries over from one to the next.
 */
#include "platform/core/tstrings.h"

#include <gtest/gtest.h>

using namespace korvel;

TEST(TStrings, TextLinesAndNameValues)
{
    TStrings s;
    // CRLF, LF and a lone CR all end a line, which gives four lines here. Text() writes every line
    // back with CRLF, the last one included.
    s.SetText(QStringLiteral("LANGUAGE=3\r\nUSER NAME=u1\nX=\rlast"));
    ASSERT_EQ(s.Count(), 4);
    EXPECT_EQ(s[3], QStringLiteral("last"));
    EXPECT_EQ(s.Text(), QStringLiteral("LANGUAGE=3\r\nUSER NAME=u1\r\nX=\r\nlast\r\n"));
    // Names are matched without regard to case; the first match wins; a missing name is empty.
    EXPECT_EQ(s.Values(QStringLiteral("user name")), QStringLiteral("u1"));
    EXPECT_EQ(s.Values(QStringLiteral("X")), QString());
    EXPECT_EQ(s.Values(QStringLiteral("SERVER NAME")), QString());
    s.Add(QStringLiteral("language=9"));
    EXPECT_EQ(s.Values(QStringLiteral("LANGUAGE")), QStringLiteral("3"));
    s.SetValues(QStringLiteral("LANGUAGE"), QStringLiteral("2"));
    EXPECT_EQ(s[0], QStringLiteral("LANGUAGE=2"));
}

TEST(TStrings, CommaTextQuotesItemsWithBlanks)
{
    TStrings s;
    s.Add(QStringLiteral("NOME"));
    s.Add(QStringLiteral("DATA desc"));
    // Only the item with a blank is quoted; without the quotes it could come back as two items.
    EXPECT_EQ(s.CommaText(), QStringLiteral("NOME,\"DATA desc\""));
    TStrings t;
    t.SetCommaText(s.CommaText());
    EXPECT_EQ(t.Lines(), s.Lines());
}

TEST(TStrings, ChangingHookCanRefuse)
{
    TStrings s;
    int changes = 0;
    s.OnChange = [&] { ++changes; };
    s.Add(QStringLiteral("a"));
    s.SetText(QStringLiteral("b\nc"));
    EXPECT_EQ(changes, 2);
    // The throw leaves Add before the item is stored, so Count() stays at 2.
    s.OnChanging = [] { throw std::runtime_error("locked"); };
    EXPECT_THROW(s.Add(QStringLiteral("d")), std::runtime_error);
    EXPECT_EQ(s.Count(), 2);
}
