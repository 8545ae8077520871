#include "platform/core/datetime.h"

#include <cmath>
#include <limits>

namespace korvel {

namespace {
constexpr double kMsecPerDay = 86400000.0;

// Negative values keep the time as a positive fraction of the day before the sign: -1.25 is
// 1899-12-29 06:00, as the original date type defines it.
void split(TDateTime value, qint64& days, qint64& msecOfDay)
{
    // Past any date a QDate holds (and for NaN): a day no conversion overflows on, an invalid date.
    constexpr double kFarDays = 1.0e15;
    if (!(std::fabs(value) < kFarDays)) {
        days = std::numeric_limits<qint64>::min() / 2;
        msecOfDay = 0;
        return;
    }
    double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 ms = qint64(std::llround(frac * kMsecPerDay));
    days = qint64(whole);
    if (ms >= qint64(kMsecPerDay)) {
        ms -= qint64(kMsecPerDay);
        days += value < 0 ? -1 : 1;
    }
    msecOfDay = ms;
}
} // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    return ToDateTime(QDate(year, month, day));
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsecPerDay;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    ToQDate(value).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    qint64 days, ms;
    split(value, days, ms);
    hour = int(ms / 3600000);
    minute = int(ms / 60000 % 60);
    second = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

TDateTime ToDateTime(const QDate& date)
{
    if (!date.isValid())
        return 0.0;
    return double(date.toJulianDay() - kDateTimeEpochJulianDay);
}

TDateTime ToDateTime(const QDateTime& dateTime)
{
    const TDateTime day = ToDateTime(dateTime.date());
    const double t = dateTime.time().msecsSinceStartOfDay() / kMsecPerDay;
    return day >= 0 ? day + t : day - t;
}

QDate ToQDate(TDateTime value)
{
    qint64 days, ms;
    split(value, days, ms);
    return QDate::fromJulianDay(days + kDateTimeEpochJulianDay);
}

QDateTime ToQDateTime(TDateTime value)
{
    qint64 days, ms;
    split(value, days, ms);
    return QDateTime(QDate::fromJulianDay(days + kDateTimeEpochJulianDay), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

} // namespace korvel
