#include "platform/core/variant.h"

#include <gtest/gtest.h>

using namespace korvel;

TEST(DateTime, EpochAndRoundTrip)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2026, 2, 1), 46054.0);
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
    EXPECT_TRUE(Variant().IsNull());
    EXPECT_FALSE(Variant(QString()).IsNull());
    EXPECT_NE(Variant(), Variant(QString()));
    EXPECT_EQ(Variant().AsString(), QString());
    EXPECT_EQ(Variant().AsFloat(), 0.0);
}

TEST(Variant, ConversionsFollowBrazilianSettings)
{
    struct Case { Variant v; QString text; double number; };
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
