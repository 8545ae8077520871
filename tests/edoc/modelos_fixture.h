/*
 * Builds office documents and PDF checks for tests, and swaps the programs that printing calls.
 * docx() and odt() pass their parts to escreveZip(), which writes a zip in a temporary folder, and
 * the file comes back as bytes that ModelosFixture::modelo() can store in the database.
 * ProgramasImpressao puts shell scripts ahead of the real programs and talks to them through small
 * files in its folder, written before a call and read after it. PATH and TMPDIR belong to the
 * whole process, so the class and the fixture both save the old value and put it back at the end.
 */
#pragma once
// What the template and printing tests share: office documents written as a word processor
// writes them (a zip of XML parts, a placeholder split over runs of different formatting), the
// print spooler and the office suite played by small programs on the PATH that record how they
// were called, and the template rows of a document folder the session's user may see.
#include "edoc_fixture.h"

#include "platform/core/variant.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <zip.h>

namespace korvel::test {

// Writes a zip with the entries in order; "mimetype" is stored uncompressed, as ODF asks.
inline void escreveZip(const QString& caminho, const QList<QPair<QString, QByteArray>>& partes)
{
    QFile::remove(caminho);
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    // A failed ASSERT leaves this function and nothing more, which is why it has to return void;
    // the caller goes on running with the test already marked as failed.
    ASSERT_NE(z, nullptr);
    for (const auto& [nome, dados] : partes) {
        // The last argument, 0, leaves the bytes with the caller: libzip keeps a pointer and reads
        // them at zip_close. They must live until then, so the loop binds to the caller's list by
        // reference and makes no copy that would die at the end of a turn.
        zip_source_t* s = zip_source_buffer(z, dados.constData(), zip_uint64_t(dados.size()), 0);
        // A repeated name replaces the earlier entry, so the last one given wins. The result is
        // the index of the entry, or -1 on failure.
        const zip_int64_t i = zip_file_add(z, nome.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
        ASSERT_GE(i, 0);
        if (nome == QLatin1String("mimetype"))
            zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    // libzip writes the archive here; up to this point the entries were merely queued, so an
    // unreadable source or a full disk shows up in this result.
    ASSERT_EQ(zip_close(z), 0);
}

// A .docx whose body is the given w:p elements.
inline QByteArray docx(const QString& paragrafos)
{
    // Deleted with its contents on return. The bytes have been read into memory by then, and f,
    // declared later, is closed first.
    QTemporaryDir dir;
    const QString c = dir.filePath(QStringLiteral("t.docx"));
    // The paragraphs go in as raw XML: they must be well formed, use the w prefix bound here, and
    // write a literal < as &lt;.
    const QByteArray doc = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>")
                           + paragrafos.toUtf8() + "<w:sectPr/></w:body></w:document>";
    // A reader finds the body in steps: _rels/.rels points to word/document.xml, and the Override
    // in [Content_Types].xml says that this part is the main document. Renaming the part means
    // changing it in all three places.
    escreveZip(c, {{QStringLiteral("[Content_Types].xml"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
                   {QStringLiteral("_rels/.rels"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                    "Target=\"word/document.xml\"/></Relationships>"},
                   {QStringLiteral("word/document.xml"), doc}});
    QFile f(c);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// An .odt whose text is the given text:p elements.
inline QByteArray odt(const QString& paragrafos)
{
    QTemporaryDir dir;
    const QString c = dir.filePath(QStringLiteral("t.odt"));
    // T1 is the bold style that the span in contratoOdt() refers to, so the name has to stay the
    // same in both. The paragraphs are inserted unescaped, as in docx().
    const QByteArray content = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                          "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                                          "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                                          "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">"
                                          "<office:automatic-styles><style:style style:name=\"T1\" style:family=\"text\">"
                                          "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:automatic-styles>"
                                          "<office:body><office:text>")
                               + paragrafos.toUtf8() + "</office:text></office:body></office:document-content>";
    // The mimetype entry stays first in the list, since ODF wants it at the start of the package
    // and escreveZip() keeps the order given. The manifest has to name content.xml and repeat the
    // same media type.
    escreveZip(c, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                   {QStringLiteral("META-INF/manifest.xml"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                    "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
                    "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
                    "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>"},
                   {QStringLiteral("content.xml"), content}});
    QFile f(c);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The contract template in both formats: the name split over two runs (the second bold), the
// city twice, a field the query does not return, and a null field.
inline QByteArray contratoDocx()
{
    // Once parsed, the two runs read <<NO and ME>>, but run markup stands between them in the XML,
    // so a plain search of the part for the whole placeholder finds nothing. The square brackets
    // make an empty replacement visible: the line becomes "Fantasia: []".
    return docx(QStringLiteral(
        "<w:p><w:r><w:t xml:space=\"preserve\">Contrato de &lt;&lt;NO</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>ME&gt;&gt;</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Cidade: &lt;&lt;CIDADE&gt;&gt; / &lt;&lt;CIDADE&gt;&gt;</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Fantasia: [&lt;&lt;FANTASIA&gt;&gt;]</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Outro: &lt;&lt;INEXISTENTE&gt;&gt;</w:t></w:r></w:p>"));
}
// The same four paragraphs as contratoDocx(), so that one set of expectations can serve both
// formats; change them together. Here the second half of the name is a span nested in the
// paragraph, not a sibling run.
inline QByteArray contratoOdt()
{
    return odt(QStringLiteral("<text:p>Contrato de &lt;&lt;NO<text:span text:style-name=\"T1\">ME&gt;&gt;</text:span></text:p>"
                              "<text:p>Cidade: &lt;&lt;CIDADE&gt;&gt; / &lt;&lt;CIDADE&gt;&gt;</text:p>"
                              "<text:p>Fantasia: [&lt;&lt;FANTASIA&gt;&gt;]</text:p>"
                              "<text:p>Outro: &lt;&lt;INEXISTENTE&gt;&gt;</text:p>"));
}

// lp, lpstat and soffice stand-ins first on the PATH. lp records its arguments and keeps a copy
// of the file it was given; lpstat -o lists the jobs named in the "fila" file; lpstat -e lists
// one printer unless "sem_impressora" exists; soffice, when asked to, converts by copying the
// PDF named in "pdf" (the real suite converts in the tests that are about conversion).
class ProgramasImpressao {
public:
    // Without sofficeFalso no soffice script is written, and the name resolves to whatever the
    // rest of the PATH offers.
    ProgramasImpressao(bool sofficeFalso = false)
    {
        bin = dir.filePath(QStringLiteral("bin"));
        saida = dir.filePath(QStringLiteral("impressos"));
        QDir().mkpath(bin);
        QDir().mkpath(saida);
        // The job number is the count of files already in the output folder: the first call finds
        // none and writes job0.pdf, the third writes job2.pdf. The log is kept one folder up so
        // that it is not counted as a job. The loop leaves the last argument in f, so the document
        // must come last on the command line.
        escreve(QStringLiteral("lp"), QStringLiteral("#!/bin/sh\n"
                                                     "n=$(ls '%1' | wc -l)\n"
                                                     "echo \"$*\" >> '%2/lp.log'\n"
                                                     "for a; do f=\"$a\"; done\n"
                                                     "cp \"$f\" '%1'/job$n.pdf\n"
                                                     "echo \"request id is Fila-$n (1 file(s))\"\n")
                                          .arg(saida, dir.path()));
        // A first argument other than -e prints the queue file when there is one. The closing exit
        // 0 matters because the failed file test would otherwise make an empty queue look like an
        // error.
        escreve(QStringLiteral("lpstat"), QStringLiteral("#!/bin/sh\n"
                                                         "if [ \"$1\" = \"-e\" ]; then [ -f '%1/sem_impressora' ] || echo Matricial; exit 0; fi\n"
                                                         "[ -f '%1/fila' ] && cat '%1/fila'\n"
                                                         "exit 0\n")
                                              .arg(dir.path()));
        // The script takes the last argument as the input and the one after --outdir as the target
        // folder. With --outdir /x /y/a.b.docx it strips the last extension and writes /x/a.b.pdf.
        // The %. in the shell expansion is not followed by a digit, so arg() leaves it alone.
        if (sofficeFalso)
            escreve(QStringLiteral("soffice"), QStringLiteral("#!/bin/sh\n"
                                                              "echo \"$*\" >> '%1/soffice.log'\n"
                                                              "for a; do f=\"$a\"; done\n"
                                                              "out=''; prev=''\n"
                                                              "for a; do [ \"$prev\" = '--outdir' ] && out=\"$a\"; prev=\"$a\"; done\n"
                                                              "b=$(basename \"$f\"); b=${b%.*}\n"
                                                              "cp \"$(cat '%1/pdf')\" \"$out/$b.pdf\"\n")
                                                   .arg(dir.path()));
        // Saved before it is changed, for the destructor. The folder is put in front and the old
        // value kept behind it, because the scripts themselves need ls, wc, cp, cat and basename.
        pathAntigo = qgetenv("PATH");
        qputenv("PATH", (bin + QLatin1Char(':')).toUtf8() + pathAntigo);
    }
    // Puts back the value found at construction, so two objects alive together must be destroyed
    // in reverse order of creation.
    ~ProgramasImpressao() { qputenv("PATH", pathAntigo); }
    // One string per call, with the arguments joined by single spaces, so an argument that itself
    // contains a space can't be told from two. The list is empty when lp was not called.
    QStringList chamadasLp() const { return linhas(QStringLiteral("lp.log")); }
    QStringList chamadasSoffice() const { return linhas(QStringLiteral("soffice.log")); }
    // Counts from 0, as the script does: the first printed file is impresso(0). The path is built
    // whether or not the file exists.
    QString impresso(int n) const { return saida + QStringLiteral("/job%1.pdf").arg(n); }
    // The text is printed by lpstat as it stands, so it must look like real lpstat output. A later
    // call replaces the earlier queue.
    void fila(const QString& trabalhos) const { grava(QStringLiteral("fila"), trabalhos); }
    // The script tests that the file exists and ignores its content; the printer stays missing for
    // as long as the file is there.
    void semImpressora() const { grava(QStringLiteral("sem_impressora"), QString()); }
    // Stores a path, not the PDF itself. The script opens it at conversion time, so call this
    // before the conversion and keep the file in place until then.
    void pdfConvertido(const QString& pdf) const { grava(QStringLiteral("pdf"), pdf); }

    QTemporaryDir dir;
    QString bin;
    QString saida;

private:
    void escreve(const QString& nome, const QString& texto)
    {
        QFile f(bin + QLatin1Char('/') + nome);
        f.open(QIODevice::WriteOnly);
        f.write(texto.toUtf8());
        f.close();
        // The shell and QProcess run a program from the PATH if it has the execute bit, which a
        // file newly created by QFile lacks.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void grava(const QString& nome, const QString& texto) const
    {
        QFile f(dir.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(texto.toUtf8());
    }
    // A missing log means the program was never called and gives an empty list. Skipping empty
    // parts drops the piece after the final newline, and also a call made without arguments, which
    // logs a blank line.
    QStringList linhas(const QString& nome) const
    {
        QFile f(dir.filePath(nome));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QByteArray pathAntigo;
};

// The text of a PDF (poppler's pdftotext) and its first page as a picture (pdftoppm).
inline QString textoPdf(const QString& pdf)
{
    // The final "-" sends the text to standard output, and -layout keeps columns side by side as
    // on the page. If the program can't start, the result is an empty string, so a test should
    // look for expected text and not just for the absence of some.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
inline bool imagemPdf(const QString& pdf, const QString& png)
{
    QString base = png;
    // pdftoppm adds the extension itself, and -singlefile keeps it from adding a page number:
    // "/t/a.png" is cut to "/t/a" and comes out as "/t/a.png". The name passed in must therefore
    // end in .png.
    base.chop(4);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"), pdf, base});
    // False when the program can't start, runs past 20 seconds or reports an error. At 60 dpi an
    // A4 page is about 496 pixels wide, enough to see the layout.
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

// Starts a test with group 1, its folder 10 and a grant of that group to the session's user. The
// helpers then add a template, its queries and its parameters, tied together by ids that the test
// picks, and commit after each insert.
class ModelosFixture : public ManagerFixture {
protected:
    void SetUp() override
    {
        // What the printing leaves in the temporary folder stays inside the test's own.
        tmpAntigo = qgetenv("TMPDIR");
        // Set before the base SetUp, so files made there also land in tmp. The folder tmp was
        // created with the fixture object, before this line, and so sits in the original temporary
        // folder.
        qputenv("TMPDIR", tmp.path().toUtf8());
        ManagerFixture::SetUp();
        // Needs the session, hence after the base SetUp. The name is taken from the database so
        // that the grant below matches its own spelling.
        usuario = valor(QStringLiteral("SELECT USER FROM DUAL"));
        run(QStringLiteral("INSERT INTO KORVEL.GRUPO_DOCUMENTO (ID_GRUPO_DOCUMENTO, DESCRICAO) VALUES (1, 'Fiscal')"));
        run(QStringLiteral("INSERT INTO KORVEL.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO, DESCRICAO) VALUES (10, 1, 'Contratos')"));
        session->execute(QStringLiteral("INSERT INTO KORVEL.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (1, :U)"),
                         {{QStringLiteral("U"), usuario}});
        session->commit();
    }
    // An empty descricao becomes "Modelo " and the id, such as "Modelo 3". The default pasta is
    // the folder inserted by SetUp; another one must be inserted by the test first.
    void modelo(int id, const QString& tipo, const QByteArray& arquivo, const QString& nomeArquivo, int pasta = 10,
                const QString& descricao = QString())
    {
        session->execute(QStringLiteral("INSERT INTO KORVEL.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, MODELO, NOME_ARQUIVO, TIPO,"
                                        " ID_GRUPO_DOCUMENTO_PASTA) VALUES (:I, :D, :M, :N, :T, :P)"),
                         {{QStringLiteral("I"), id},
                          {QStringLiteral("D"), descricao.isEmpty() ? QStringLiteral("Modelo %1").arg(id) : descricao},
                          {QStringLiteral("M"), Variant(arquivo)},
                          {QStringLiteral("N"), nomeArquivo},
                          {QStringLiteral("T"), tipo},
                          {QStringLiteral("P"), pasta}});
        session->commit();
    }
    // mestre is the id of another consulta() row; 0 stands for no master and is stored as null, so
    // 0 can't serve as a query id. The underscore in modelo_ keeps the argument from hiding the
    // method modelo().
    void consulta(int id, int modelo_, const QString& nome, const QString& sql, int pesquisa = 0, int mestre = 0)
    {
        session->execute(QStringLiteral("INSERT INTO KORVEL.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME,"
                                        " COMANDO_SQL, PESQUISA, ID_QUERY_MASTER) VALUES (:I, :M, :N, :S, :P, :Q)"),
                         {{QStringLiteral("I"), id}, {QStringLiteral("M"), modelo_}, {QStringLiteral("N"), nome}, {QStringLiteral("S"), sql},
                          {QStringLiteral("P"), pesquisa}, {QStringLiteral("Q"), mestre == 0 ? Variant() : Variant(mestre)}});
        session->commit();
    }
    // consultaPesquisa refers to a consulta() row by id and becomes null when 0, like mestre
    // there. ordem has no default, so the caller decides the position of every parameter.
    void parametro(int id, int modelo_, const QString& nome, const QString& label, const QString& tipo, const QString& padrao, int ordem,
                   int pesquisa = 0, int interno = 0, int consultaPesquisa = 0, int tamanho = 120)
    {
        session->execute(QStringLiteral("INSERT INTO KORVEL.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO_PARAMETRO, ID_MODELO_DOCUMENTO,"
                                        " NOME, LABEL, TIPO, VALOR_DEFAULT, TAMANHO, ORDEM, PESQUISA_DESCRICAO, PARAMETRO_INTERNO,"
                                        " ID_MODELO_DOCUMENTO_QUERY) VALUES (:I, :M, :N, :L, :T, :V, :TAM, :O, :P, :INT, :Q)"),
                         {{QStringLiteral("I"), id},
                          {QStringLiteral("M"), modelo_},
                          {QStringLiteral("N"), nome},
                          {QStringLiteral("L"), label},
                          {QStringLiteral("T"), tipo},
                          {QStringLiteral("V"), padrao},
                          {QStringLiteral("TAM"), tamanho},
                          {QStringLiteral("O"), ordem},
                          {QStringLiteral("P"), pesquisa},
                          {QStringLiteral("INT"), interno},
                          {QStringLiteral("Q"), consultaPesquisa == 0 ? Variant() : Variant(consultaPesquisa)}});
        session->commit();
    }
    void TearDown() override
    {
        // The base goes first, so that its clean-up still sees the test's TMPDIR.
        ManagerFixture::TearDown();
        // A null value means the variable was not set, which differs from set but empty; writing
        // it back as empty would leave a TMPDIR that did not exist before.
        if (tmpAntigo.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAntigo);
    }
    QString usuario;
    QTemporaryDir tmp;
    QByteArray tmpAntigo;
};

} // namespace korvel::test
