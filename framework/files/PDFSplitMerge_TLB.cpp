#include "framework/files/PDFSplitMerge_TLB.h"

#include "platform/core/exceptions.h"

#include <QFile>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>
#include <vector>

namespace PDFSplitMerge_TLB {

namespace {

std::unique_ptr<QPDF> Abre(const QString& arquivo)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processFile(QFile::encodeName(arquivo).constData());
    return pdf;
}

// qpdf reports every failure as an exception of its own; callers see the module's exception.
template <typename F>
void Executa(F&& f)
{
    try {
        f();
    } catch (const korvel::Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw korvel::Exception(QString::fromLocal8Bit(e.what()));
    }
}

void Grava(QPDF& pdf, const QString& saida)
{
    // The writer keeps the name it is given (it names the file in its messages) until it is done.
    const QByteArray nome = QFile::encodeName(saida);
    QPDFWriter writer(pdf, nome.constData());
    writer.setStaticID(false);
    writer.write();
}

} // namespace

void TCPDFSplitMergeObj::Merge(const QString& Arquivos, const QString& Saida)
{
    const QStringList lista = Arquivos.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (lista.isEmpty())
        throw korvel::Exception(QStringLiteral("Nenhum arquivo PDF para juntar."));
    Executa([&] {
        QPDF resultado;
        resultado.emptyPDF();
        QPDFPageDocumentHelper paginas(resultado);
        // The sources must live until the result is written: their pages are copied lazily.
        std::vector<std::unique_ptr<QPDF>> fontes;
        for (const QString& arquivo : lista) {
            fontes.push_back(Abre(arquivo));
            for (QPDFPageObjectHelper& pagina : QPDFPageDocumentHelper(*fontes.back()).getAllPages())
                paginas.addPage(pagina, false);
        }
        Grava(resultado, Saida);
    });
}

void TCPDFSplitMergeObj::Split(const QString& Arquivo, const QString& Paginas, const QString& Saida)
{
    Executa([&] {
        std::unique_ptr<QPDF> fonte = Abre(Arquivo);
        std::vector<QPDFPageObjectHelper> todas = QPDFPageDocumentHelper(*fonte).getAllPages();
        const std::vector<int> escolhidas = QUtil::parse_numrange(Paginas.toUtf8().constData(), int(todas.size()));
        QPDF resultado;
        resultado.emptyPDF();
        QPDFPageDocumentHelper paginas(resultado);
        for (int n : escolhidas)
            paginas.addPage(todas.at(size_t(n - 1)), false);
        Grava(resultado, Saida);
    });
}

int TCPDFSplitMergeObj::PageCount(const QString& Arquivo)
{
    int paginas = 0;
    Executa([&] { paginas = int(QPDFPageDocumentHelper(*Abre(Arquivo)).getAllPages().size()); });
    return paginas;
}

} // namespace PDFSplitMerge_TLB
