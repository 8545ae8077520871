#pragma once
// TDateTime: days since 1899-12-30 as a double, the time of day as the fraction. Dates are kept in
// this form everywhere, in memory and in the database, so date arithmetic is plain arithmetic.
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace korvel {

using TDateTime = double;

// The value of 1899-12-30 as a Julian day number.
constexpr qint64 kDateTimeEpochJulianDay = 2415019;

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);

TDateTime ToDateTime(const QDate& date);
TDateTime ToDateTime(const QDateTime& dateTime);
QDate ToQDate(TDateTime value);
QDateTime ToQDateTime(TDateTime value);

// The whole-day part, for dates before the epoch too (the fraction always counts forward).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

} // namespace korvel
