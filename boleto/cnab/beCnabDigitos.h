#pragma once
// The digits of a record's fields read several at a time, from the file's bytes or from decoded text.
#include <QLatin1StringView>
#include <QStringView>
#include <bit>
#include <cstdint>
#include <cstring>

namespace korvel::beCnab::digitos {

inline const char* CaracteresDaLinha(QLatin1StringView v) { return v.data(); }
inline const char16_t* CaracteresDaLinha(QStringView v) { return v.utf16(); }

// Eight characters a step, read as one word: all eight checked for digits at once and summed with
// three multiplications. A million records carry some ten million of these fields.
[[gnu::always_inline]] inline bool OitoDigitos(const char* p, std::uint64_t& d)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    // Each byte 0x30 to 0x39: 0x3 above the low four bits, and those four bits below 10.
    if ((w & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL
        || (((w & 0x0F0F0F0F0F0F0F0FULL) + 0x0606060606060606ULL) & 0x1010101010101010ULL) != 0)
        return false;
    w &= 0x0F0F0F0F0F0F0F0FULL;
    w = (w * 10 + (w >> 8)) & 0x00FF00FF00FF00FFULL;       // two-digit pairs
    w = (w * 100 + (w >> 16)) & 0x0000FFFF0000FFFFULL;     // four-digit groups
    d = (w * 10000 + (w >> 32)) & 0xFFFFFFFFULL;           // the eight digits
    return true;
}

// Four characters of 16 bits a step, the same way.
[[gnu::always_inline]] inline bool QuatroDigitos(const char16_t* p, std::uint64_t& d)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if ((w & 0xFFF0FFF0FFF0FFF0ULL) != 0x0030003000300030ULL
        || (((w & 0x000F000F000F000FULL) + 0x0006000600060006ULL) & 0x0010001000100010ULL) != 0)
        return false;
    w &= 0x000F000F000F000FULL;
    w = (w * 10 + (w >> 16)) & 0x0000FFFF0000FFFFULL;
    d = (w * 100 + (w >> 32)) & 0xFFFFFFFFULL;
    return true;
}

// Four bytes a step, the same way, for what eight leave.
[[gnu::always_inline]] inline bool QuatroDigitosDeBytes(const char* p, std::uint64_t& d)
{
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    if ((w & 0xF0F0F0F0U) != 0x30303030U || (((w & 0x0F0F0F0FU) + 0x06060606U) & 0x10101010U) != 0)
        return false;
    w &= 0x0F0F0F0FU;
    w = (w * 10 + (w >> 8)) & 0x00FF00FFU;
    d = (w * 100 + (w >> 16)) & 0xFFFFU;
    return true;
}

// The digits of the field as a number; false when a character is not a digit, when there is none, or
// when the value does not fit.
template <class C>
[[gnu::always_inline]] inline bool NumeroDeDigitos(const C* p, qsizetype n, qint64& v)
{
    if (n == 0)
        return false;
    qint64 r = 0;
    qsizetype i = 0;
    if (n <= 18) {   // no step can overflow
        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t d = 0;
            if constexpr (sizeof(C) == 1) {
                for (; i + 8 <= n; i += 8) {
                    if (!OitoDigitos(p + i, d))
                        return false;
                    r = r * 100000000 + qint64(d);
                }
                if (i + 4 <= n) {
                    if (!QuatroDigitosDeBytes(p + i, d))
                        return false;
                    r = r * 10000 + qint64(d);
                    i += 4;
                }
            } else {
                for (; i + 4 <= n; i += 4) {
                    if (!QuatroDigitos(p + i, d))
                        return false;
                    r = r * 10000 + qint64(d);
                }
            }
        }
        for (; i < n; ++i) {
            const unsigned a = unsigned(p[i]) - unsigned('0');
            if (a > 9)
                return false;
            r = r * 10 + qint64(a);
        }
        v = r;
        return true;
    }
    for (; i < n; ++i) {
        const unsigned a = unsigned(p[i]) - unsigned('0');
        if (a > 9 || __builtin_mul_overflow(r, 10, &r) || __builtin_add_overflow(r, qint64(a), &r))
            return false;
    }
    v = r;
    return true;
}

} // namespace korvel::beCnab::digitos
