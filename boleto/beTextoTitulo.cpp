/*
 * Keeps a text in one of two forms inside the same 32-byte buffer: Latin-1 bytes in place, or a
 * QString constructed at its start. The last byte tells which form it is and the one before it
 * counts the in-place characters. Definir, Copiar and Mover write over the buffer without freeing
 * what was there, so a held QString must first go through Soltar, as both assignments do.
 */
#include "boleto/beTitulo.h"

#include <cstring>
#include <type_traits>

namespace korvel {

void TTextoTitulo::Definir(QAnyStringView s, const QString* qs)
{
    const bool emLugar = s.visit([this](auto v) {
        using V = decltype(v);
        if constexpr (std::is_same_v<V, QLatin1StringView>) {
            if (v.size() > kCurto)
                return false;
            // memmove rather than memcpy, since the source may be a part of this very buffer.
            if (v.size() > 0)
                std::memmove(m_, v.data(), size_t(v.size()));
            Curto(v.size());
            return true;
        } else if constexpr (std::is_same_v<V, QStringView>) {
            if (v.size() > kCurto)
                return false;
            const char16_t* c = v.utf16();
            for (qsizetype i = 0; i < v.size(); ++i) {
                // Giving up midway does no harm: the QString constructed below covers the bytes
                // already written.
                if (c[i] > 0xFF)
                    return false;
                m_[i] = static_cast<unsigned char>(c[i]);
            }
            Curto(v.size());
            return true;
        } else {
            return false;   // UTF-8: kept as the QString it decodes to
        }
    });
    if (!emLugar) {
        // A QString passed in is shared by reference count; only a bare view has its characters
        // copied.
        new (m_) QString(qs ? *qs : s.toString());
        m_[kLongo] = 1;
    }
}

void TTextoTitulo::Soltar() noexcept
{
    if (Longo()) {
        std::launder(reinterpret_cast<QString*>(m_))->~QString();
        // Back to an empty in-place text, so a second Soltar finds no QString to destroy.
        Curto(0);
    }
}

void TTextoTitulo::Copiar(const TTextoTitulo& outro)
{
    if (outro.Longo()) {
        new (m_) QString(outro.Qs());
        m_[kLongo] = 1;
    } else {
        std::memcpy(m_, outro.m_, sizeof m_);
    }
}

void TTextoTitulo::Mover(TTextoTitulo& outro) noexcept
{
    if (outro.Longo()) {
        new (m_) QString(std::move(*std::launder(reinterpret_cast<QString*>(outro.m_))));
        m_[kLongo] = 1;
        outro.Soltar();
    } else {
        std::memcpy(m_, outro.m_, sizeof m_);
        outro.Curto(0);   // left empty, as a QString moved from is
    }
}

TTextoTitulo::TTextoTitulo(const TTextoTitulo& outro) { Copiar(outro); }

TTextoTitulo::TTextoTitulo(TTextoTitulo&& outro) noexcept { Mover(outro); }

TTextoTitulo& TTextoTitulo::operator=(const TTextoTitulo& outro)
{
    if (this != &outro) {
        Soltar();
        Copiar(outro);
    }
    return *this;
}

TTextoTitulo& TTextoTitulo::operator=(TTextoTitulo&& outro) noexcept
{
    if (this != &outro) {
        Soltar();
        Mover(outro);
    }
    return *this;
}

QString TTextoTitulo::Texto() const
{
    if (Longo())
        return Qs();
    const qsizetype n = m_[kTamanho];
    return n == 0 ? QString() : QString::fromLatin1(reinterpret_cast<const char*>(m_), n);
}

} // namespace korvel
