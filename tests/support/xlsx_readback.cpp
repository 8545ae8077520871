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

QMap<QString, CelulaXlsx> xlsxCellKinds(const QString& arquivo)
{
    // The styles' number formats: the built-in ids used by the writer, then the workbook's own.
    QMap<int, QString> formatos{{0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")},
                                {3, QStringLiteral("#,##0")}, {4, QStringLiteral("#,##0.00")}, {14, QStringLiteral("mm-dd-yy")}};
    QList<int> estilos;
    QXmlStreamReader st(zipMember(arquivo, QStringLiteral("xl/styles.xml")));
    bool emCellXfs = false;
    while (!st.atEnd()) {
        st.readNext();
        if (st.isStartElement() && st.name() == QLatin1String("numFmt"))
            formatos[st.attributes().value(QLatin1String("numFmtId")).toInt()] = st.attributes().value(QLatin1String("formatCode")).toString();
        else if (st.isStartElement() && st.name() == QLatin1String("cellXfs"))
            emCellXfs = true;
        else if (st.isEndElement() && st.name() == QLatin1String("cellXfs"))
            emCellXfs = false;
        else if (emCellXfs && st.isStartElement() && st.name() == QLatin1String("xf"))
            estilos << st.attributes().value(QLatin1String("numFmtId")).toInt();
    }
    QMap<QString, CelulaXlsx> celulas;
    QXmlStreamReader sh(zipMember(arquivo, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!sh.atEnd()) {
        sh.readNext();
        if (sh.isStartElement() && sh.name() == QLatin1String("c")) {
            const auto a = sh.attributes();
            const QString tipo = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString() : QStringLiteral("n");
            const int estilo = a.value(QLatin1String("s")).toInt();
            celulas[a.value(QLatin1String("r")).toString()] = {tipo, formatos.value(estilos.value(estilo, 0), QStringLiteral("General"))};
        }
    }
    return celulas;
}

} // namespace korvel::test
