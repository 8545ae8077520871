/*
 * Checks a localizer that reads an ini file with one section per language and, while active,
 * supplies the texts that cxGetResourceString returns. The lookup gets no localizer argument, so
 * SetActive works through state shared outside the object, and the first test switches it off
 * again before it ends.
 */
#include "platform/core/exceptions.h"
#include "platform/localizer/cxlocalizer.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace korvel::localizer;

namespace {
QString writeFile(const QString& name, const QByteArray& content)
{
    // The file is closed, and so flushed, when f goes out of scope on return, before the caller
    // loads the path.
    const QString path = korvel::test::freshTempDir("localizer") + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}
} // namespace

TEST(Localizer, SecondLanguageTranslatesOnlyWhileActive)
{
    const QString path = writeFile("traducaodevexpress.ini",
        "; textos das grades\n[1033]\nsdxGridGroupByBox=Drag a column header here\n\n"
        "[1046]\nsdxGridGroupByBox=Arraste o cabeçalho de uma coluna aqui\n");
    TcxLocalizer l;
    l.LoadFromFile(path);
    EXPECT_EQ(l.Languages(), QStringList({"1033", "1046"}));
    EXPECT_EQ(cxGetResourceString("sdxGridGroupByBox", "own"), "own");
    // The index counts from 0, so 1 picks section 1046.
    l.SetLanguageIndex(1);
    l.SetActive(true);
    EXPECT_EQ(cxGetResourceString("sdxGridGroupByBox", "own"), QString::fromUtf8("Arraste o cabeçalho de uma coluna aqui"));
    EXPECT_EQ(cxGetResourceString("sdxUnknown", "own"), "own");
    l.SetActive(false);
    EXPECT_EQ(cxGetResourceString("sdxGridGroupByBox", "own"), "own");
}

TEST(Localizer, UnreadableFilesAreRefused)
{
    TcxLocalizer l;
    EXPECT_THROW(l.LoadFromFile("/nonexistent/traducaodevexpress.ini"), korvel::Exception);
    EXPECT_THROW(l.LoadFromFile(writeFile("a.ini", "texto solto sem seção\n")), korvel::Exception);
    EXPECT_THROW(l.LoadFromFile(writeFile("b.ini", "[1033]\nlinha sem igual\n")), korvel::Exception);
    l.LoadFromFile(writeFile("c.ini", "[1033]\nA=a\n"));
    // With a single section loaded, index 0 is the only valid one.
    EXPECT_THROW(l.SetLanguageIndex(1), korvel::Exception);
}
