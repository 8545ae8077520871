#pragma once
// The PDF split-and-merge component the module uses to join boleto and document PDFs, here on
// qpdf. Its failures (an unreadable or missing input, an output that cannot be written) raise
// korvel::Exception with qpdf's reason.
#include <QString>
#include <QStringList>

namespace PDFSplitMerge_TLB {

class TCPDFSplitMergeObj {
public:
    // Joins the PDF files listed in Arquivos (paths separated by "|"), in list order, into Saida.
    void Merge(const QString& Arquivos, const QString& Saida);
    // Writes the pages Paginas of Arquivo ("1-3,5", "z" for the last page, "r1" for the last
    // counted backwards) into Saida, in the order given.
    void Split(const QString& Arquivo, const QString& Paginas, const QString& Saida);
    // Number of pages of a PDF file.
    int PageCount(const QString& Arquivo);
};

} // namespace PDFSplitMerge_TLB
