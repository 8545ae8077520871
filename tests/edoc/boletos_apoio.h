#pragma once
// What the boleto tests share: the outside programs that read a rendered slip back (pdftoppm,
// zbarimg, pdftotext), the folder the slips are kept in, and the check of a typed line on its own.
#include "boleto/beCodigoBarra.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace korvel::test::boletos {

inline QString Programa(const QString& nome) { return QStandardPaths::findExecutable(nome); }

inline QString Executar(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

inline QString PastaSaida()
{
    const QString pasta = qEnvironmentVariable("KORVEL_BINARY_DIR", QDir::tempPath()) + "/edoc_boletos";
    QDir().mkpath(pasta);
    return pasta;
}

// The typed line checked on its own: 47 digits, each of its three fields closed by its modulo-10
// digit, and its groups put back in bar-code order giving the bar code.
inline void ConfereLinhaDigitavel(const QString& linha, const QString& codigo)
{
    const QString d = QString(linha).remove(QRegularExpression("[^0-9]"));
    ASSERT_EQ(d.size(), 47) << linha.toStdString();
    EXPECT_EQ(korvel::Modulo10(d.mid(0, 9)), d.mid(9, 1)) << "campo 1 de " << linha.toStdString();
    EXPECT_EQ(korvel::Modulo10(d.mid(10, 10)), d.mid(20, 1)) << "campo 2 de " << linha.toStdString();
    EXPECT_EQ(korvel::Modulo10(d.mid(21, 10)), d.mid(31, 1)) << "campo 3 de " << linha.toStdString();
    EXPECT_EQ(d.mid(0, 4) + d.mid(32, 1) + d.mid(33, 14) + d.mid(4, 5) + d.mid(10, 10) + d.mid(21, 10), codigo);
}

// The slip's PDF kept as <nome>.pdf, rendered at 150 dpi and its bar code read by zbarimg. The page
// is rendered as an uncompressed grey picture: compressing it as PNG took three quarters of a case.
// Only the lower half of the page is rendered, the bank's copy whose foot carries the bar code
// (the payer's receipt above it has none): rendering and scanning the whole page took twice as long.
inline QString LeCodigoBarras(const QString& pdf, const QString& nome)
{
    const QString copia = PastaSaida() + "/" + nome + ".pdf";
    QFile::remove(copia);
    EXPECT_TRUE(QFile::copy(pdf, copia));
    QFile::remove(pdf);
    const QString pdftoppm = Programa("pdftoppm"), zbarimg = Programa("zbarimg");
    if (pdftoppm.isEmpty() || zbarimg.isEmpty()) {
        ADD_FAILURE() << "pdftoppm and zbarimg (poppler-utils, zbar-tools) are needed";
        return QString();
    }
    const QString imagem = copia.chopped(4);
    // Half an A4 page at 150 dpi (1754 rows) from its middle down.
    Executar(pdftoppm, {"-r", "150", "-gray", "-singlefile", "-y", "877", copia, imagem});
    EXPECT_TRUE(QFileInfo::exists(imagem + ".pgm"));
    // Interleaved 2 of 5 alone, along every third row: a slip's bar code lies across dozens of rows,
    // and trying every symbology along every row and column took a third of a case.
    return Executar(zbarimg, {"--raw", "-q", "-Sdisable", "-Si25.enable", "-Sx-density=0", "-Sy-density=3", imagem + ".pgm"});
}

// The slip's text as pdftotext reads it, upper-cased.
inline QString TextoDoPdf(const QString& pdf)
{
    const QString pdftotext = Programa("pdftotext");
    if (pdftotext.isEmpty()) {
        ADD_FAILURE() << "pdftotext (poppler-utils) is needed";
        return QString();
    }
    return Executar(pdftotext, {pdf, "-"}).toUpper();
}

} // namespace korvel::test::boletos
