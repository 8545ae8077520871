#pragma once
// The manager form with the desktop's programs replaced: "lp" and "xdg-open" are scripts in a
// folder put first on PATH that record each call (and copy the file they were given), the
// temporary folder is the test's own, and the fake manager serves real small PDFs.
#include "edoc_fixture.h"

#include "platform/ui/services.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace korvel::test {

// A one-page PDF with the text on it.
inline QByteArray pdfCom(const QString& texto)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("p.pdf"));
    {
        QPdfWriter w(arquivo);
        w.setPageSize(QPageSize(QPageSize::A5));
        QPainter p(&w);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(28);
        p.setFont(f);
        p.drawText(QRect(200, 400, 6000, 1200), texto);
    }
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline QString executa(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ImpressaoFixture : public ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(raiz.isValid());
        QDir(raiz.path()).mkpath(QStringLiteral("bin"));
        QDir(raiz.path()).mkpath(QStringLiteral("tmp"));
        QDir(raiz.path()).mkpath(QStringLiteral("copias"));
        programa(QStringLiteral("lp"));
        programa(QStringLiteral("xdg-open"));
        pathAntigo = qgetenv("PATH");
        tmpAntigo = qgetenv("TMPDIR");
        qputenv("PATH", (raiz.filePath(QStringLiteral("bin")) + QLatin1Char(':')).toUtf8() + pathAntigo);
        qputenv("TMPDIR", raiz.filePath(QStringLiteral("tmp")).toUtf8());
        qputenv("KORVEL_TEST_SAIDA_PROGRAMA", "0");
    }
    void TearDown() override
    {
        ManagerFixture::TearDown();
        qputenv("PATH", pathAntigo);
        if (tmpAntigo.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAntigo);
        qunsetenv("KORVEL_TEST_SAIDA_PROGRAMA");
    }
    // The script writes "name|arg|arg..." to the calls file, copies its last argument into the
    // copies folder and ends with the status the test set.
    void programa(const QString& nome)
    {
        const QString arquivo = raiz.filePath(QStringLiteral("bin/") + nome);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "linha=\"" + nome.toUtf8() + "\"\n"
                "for a in \"$@\"; do linha=\"$linha|$a\"; ultimo=\"$a\"; done\n"
                "echo \"$linha\" >> \"" + raiz.filePath(QStringLiteral("chamadas.txt")).toUtf8() + "\"\n"
                "n=$(ls \"" + raiz.filePath(QStringLiteral("copias")).toUtf8() + "\" | wc -l)\n"
                "cp \"$ultimo\" \"" + raiz.filePath(QStringLiteral("copias")).toUtf8() + "/$n.pdf\" 2>/dev/null\n"
                "exit ${KORVEL_TEST_SAIDA_PROGRAMA:-0}\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList chamadas() const
    {
        QFile f(raiz.filePath(QStringLiteral("chamadas.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The copy the n-th call (0-based) was given.
    QString copia(int n) const { return raiz.filePath(QStringLiteral("copias/%1.pdf").arg(n)); }
    QStringList temporarios() const { return QDir(raiz.filePath(QStringLiteral("tmp"))).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    static QString textoPDF(const QString& pdf)
    {
        return executa(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }
    static int paginas(const QString& pdf)
    {
        const QString info = executa(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {pdf});
        for (const QString& l : info.split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1String("Pages:")))
                return l.mid(6).trimmed().toInt();
        return -1;
    }
    // The manager's reply for a PDF request and the PDF it names, served one after the other.
    void servePDF(const QString& nome, const QString& texto)
    {
        manager.Reply(200, (manager.BaseUrl() + QStringLiteral("/pdf/") + nome).toUtf8(), "text/plain");
        manager.Reply(200, pdfCom(texto), "application/pdf");
    }
    // The company's printers for the manager and the clerk's choice of one of them.
    void escolheImpressora(const QString& impressoras, const QString& escolhida)
    {
        run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET IMPRESSORAS_EDOC = '%1' WHERE CODIGO_EMPRESA = 1").arg(impressoras));
        form->Q_Parametros->Close();
        form->Q_Parametros->Open();
        form->CheckUtilizaImpressaoEdoc->SetChecked(true);
        const int i = int(form->ComboBoxImpressoras->Items().indexOf(escolhida));
        ASSERT_GE(i, 0) << escolhida.toStdString();
        form->ComboBoxImpressoras->SetItemIndex(i);
    }

    QTemporaryDir raiz;
    QByteArray pathAntigo, tmpAntigo;
};

} // namespace korvel::test
