/*
 * Walks the printer bytes once, keeping the current column and the font switches as state. A byte
 * that is no handled control goes both into a column map of the current line, which becomes page
 * text at the form feed, and into the open run, which records the font it began with. Escape
 * sequences, font bytes, line feeds and form feeds close the run, so a run never mixes fonts,
 * lines or pages.
 */
#include "pagina_impressa.h"

#include <cmath>
#include <map>

namespace korvel::test {

QString ImpressaoLida::Texto() const
{
    QString out;
    for (size_t p = 0; p < paginas.size(); ++p) {
        QStringList linhas = paginas[p];
        while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
            linhas.removeLast();
        out += QStringLiteral("=== página %1\n").arg(p + 1);
        for (const QString& l : linhas)
            out += l + QLatin1Char('\n');
    }
    return out;
}

// The pointer leads into trechos, so it holds only while this object lives and trechos is
// unchanged. With several matches the first one printed wins.
const TrechoImpresso* ImpressaoLida::Trecho(const QString& inicio) const
{
    for (const TrechoImpresso& t : trechos)
        if (t.texto.startsWith(inicio))
            return &t;
    return nullptr;
}

ImpressaoLida LeImpressao(const QByteArray& b, double cpi)
{
    ImpressaoLida r;
    // ESC $ positions count in 1/60 inch, so at 20 cpi a column is 3 units wide and position 30
    // becomes round(30 / 3) + 1 = column 11.
    const double unidades = 60.0 / cpi;
    std::map<int, QChar> linha;
    std::vector<std::map<int, QChar>> linhas;
    bool expandido = false, negrito = false, c12 = false, si = false;
    int coluna = 1;
    int aberto = -1;  // index of the run being read
    auto fecha = [&] { aberto = -1; };
    auto fimLinha = [&] {
        linhas.push_back(linha);
        linha.clear();
        fecha();
    };
    for (int i = 0; i < b.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        if (c == 0x1B && i + 1 < b.size()) {
            const char n = b[i + 1];
            fecha();
            if (n == '$' && i + 3 < b.size()) {
                const int pos = static_cast<unsigned char>(b[i + 2]) + 256 * static_cast<unsigned char>(b[i + 3]);
                coluna = int(std::lround(pos / unidades)) + 1;
                i += 3;
            } else if (n == 'W' && i + 2 < b.size()) {
                expandido = b[i + 2] == '1';
                i += 2;
            } else if (n == 'C' && i + 2 < b.size()) {
                // The argument byte has to be skipped as well, or it would be read as a printed
                // character.
                i += 2;
            } else {
                if (n == 'E') negrito = true;
                if (n == 'F') negrito = false;
                if (n == 'M') c12 = true;
                if (n == 'P') c12 = false;
                i += 1;
            }
            continue;
        }
        if (c == 0x0F) { si = true; fecha(); continue; }
        if (c == 0x12) { si = false; c12 = false; fecha(); continue; }
        if (c == '\r') continue;
        if (c == '\n') { fimLinha(); continue; }
        if (c == 0x0C) {
            QStringList pagina;
            for (const auto& l : linhas) {
                QString s;
                for (const auto& [col, ch] : l) {
                    // Columns where nothing was printed become spaces: a first character at column
                    // 11 gets 10 of them before it.
                    if (s.size() < col - 1)
                        s += QString(col - 1 - s.size(), QLatin1Char(' '));
                    s += ch;
                }
                pagina << s;
            }
            r.paginas.push_back(pagina);
            linhas.clear();
            fecha();
            continue;
        }
        const QChar ch = QChar::fromLatin1(char(c));
        linha[coluna] = ch;
        if (aberto < 0) {
            r.trechos.push_back({int(r.paginas.size()) + 1, int(linhas.size()) + 1, coluna, QString(), expandido, negrito,
                                 c12 && !si, si});
            aberto = int(r.trechos.size()) - 1;
        }
        r.trechos[aberto].texto += ch;
        ++coluna;
    }
    return r;
}

} // namespace korvel::test
