#pragma once
// Office documents without an office suite's automation: a .docx or .odt file is a zip of XML
// parts, and its text is changed by rewriting those parts. The suite itself (LibreOffice,
// headless) only converts a document to PDF; the print spooler (CUPS) prints the PDF.
#include <QString>
#include <QStringList>

#include <memory>

namespace korvel::office {

// A document opened for replacing texts; Grava writes the changed parts back into its file.
class TDocumentoOffice {
public:
    // Raises when the file is not a .docx or .odt document.
    explicit TDocumentoOffice(const QString& arquivo);
    ~TDocumentoOffice();
    TDocumentoOffice(const TDocumentoOffice&) = delete;
    TDocumentoOffice& operator=(const TDocumentoOffice&) = delete;

    // "docx" or "odt".
    QString Tipo() const;
    // Replaces every occurrence of the text inside a paragraph, also where the word processor
    // split it over several runs of different formatting; the replacement takes the formatting
    // of the run where the text began. Returns the number of occurrences replaced.
    int Substitui(const QString& texto, const QString& valor);
    // The text of the document's paragraphs, one per line (body, headers and footers).
    QString Texto() const;
    void Grava();

private:
    struct Dados;
    std::unique_ptr<Dados> d_;
};

// The office suite's program: the SOFFICE setting, else "soffice" on the PATH; empty when none.
QString ProgramaOffice();

// Converts the document to PDF into the folder with the suite headless, within limiteMs; returns
// the PDF's path. Raises with the suite's own output when it fails or takes longer.
QString ConvertePDF(const QString& arquivo, const QString& pasta, int limiteMs = 60000);

// Hands a file to the print spooler ("lp"): printer (empty: the default), copies and job options
// ("media=Custom.180x180mm"); returns the job's id as the spooler names it.
QString ImprimeArquivo(const QString& arquivo, const QString& impressora, int copias, const QStringList& opcoes = {});

// Whether the spooler still holds the job (it is listed among the printer's unfinished jobs).
bool TrabalhoNaFila(const QString& impressora, const QString& trabalho);

// Waits until the job has left the queue: first 500 ms, then polls every 500 ms; false when the
// job is still there after limiteMs.
bool AguardaTrabalho(const QString& impressora, const QString& trabalho, int limiteMs);

} // namespace korvel::office
