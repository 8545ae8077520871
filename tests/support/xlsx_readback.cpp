#include "xlsx_readback.h"

#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace korvel::test {

QByteArray zipMember(const QString& arquivo, const QString& membro)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, membro});
    EXPECT_TRUE(unzip.waitForFinished(20000));
    return unzip.readAllStandardOutput();
}

QMap<QString, QString> xlsxCells(const QString& arquivo)
{
    // A shared string may be written in several runs: its text is all of them.
    QStringList compartilhadas;
    QXmlStreamReader ss(zipMember(arquivo, QStringLiteral("xl/sharedStrings.xml")));
    QString atual;
    bool dentro = false;
    while (!ss.atEnd()) {
        ss.readNext();
        if (ss.isStartElement() && ss.name() == QLatin1String("si")) {
            atual.clear();
            dentro = true;
        } else if (ss.isStartElement() && ss.name() == QLatin1String("t") && dentro) {
            atual += ss.readElementText();
        } else if (ss.isEndElement() && ss.name() == QLatin1String("si")) {
            compartilhadas << atual;
            dentro = false;
        }
    }
    QMap<QString, QString> celulas;
    QXmlStreamReader sh(zipMember(arquivo, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, tipo;
    while (!sh.atEnd()) {
        sh.readNext();
        if (sh.isStartElement() && sh.name() == QLatin1String("c")) {
            ref = sh.attributes().value(QLatin1String("r")).toString();
            tipo = sh.attributes().value(QLatin1String("t")).toString();
        } else if (sh.isStartElement() && sh.name() == QLatin1String("v")) {
            const QString v = sh.readElementText();
            celulas[ref] = tipo == QLatin1String("s") ? compartilhadas.value(v.toInt()) : v;
        }
    }
    return celulas;
}

} // namespace korvel::test
