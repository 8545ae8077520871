/*
 * Turns a title into a slip on screen, on paper, in a PDF file or as a picture. Preview, print and
 * PDF share one helper that creates and fills the form for the title's bank, while the pictures
 * fill the general form directly. The compensation slip is cut out of the full page picture.
 */
#include "boleto/slips/beBoletoSaida.h"

#include "boleto/slips/beBoleto5.h"
#include "boleto/slips/beBoletoPreencher.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>

namespace korvel {

namespace {

std::unique_ptr<TBoletoForm> FormularioPreenchido(TbeTitulo& titulo)
{
    std::unique_ptr<TBoletoForm> form = CriarFormularioBoleto(titulo);
    PreencherFormulario(titulo, *form);
    return form;
}

QString SemCaracteresInvalidos(const QString& texto)
{
    // Control characters go too: "12/34" with a trailing tab becomes "1234".
    QString r;
    for (QChar c : texto)
        if (c.unicode() >= 32 && !QStringLiteral("\\/:*?\"<>|").contains(c))
            r += c;
    return r;
}

} // namespace

void Visualizar(TbeTitulo& titulo) { FormularioPreenchido(titulo)->Preview(); }

void Imprimir(TbeTitulo& titulo) { FormularioPreenchido(titulo)->Print(); }

QString MontarNomeArquivoPDF(const TbeTitulo& titulo)
{
    // Remessa is dereferenced here, so it must be set.
    const QString base = QDir::tempPath() + QStringLiteral("/Tit") + SemCaracteresInvalidos(titulo.NossoNumero) +
                         SemCaracteresInvalidos(titulo.Remessa->NumeroDocumento) +
                         FormatDateTime(QStringLiteral("ddmmyyyyhhnnss"), ToDateTime(QDateTime::currentDateTime()));
    // The name is reserved by creating the file, so two slips of one second never share it.
    for (int n = 1;; ++n) {
        const QString nome = base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".pdf");
        QFile f(nome);
        // NewOnly makes the open fail on an existing file, so checking and reserving are one step.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return nome;
        // A file that exists means the name is taken and the next n is tried; otherwise no number
        // would help, and the loop would never end.
        if (!f.exists())
            throw Exception(QStringLiteral("Não foi possível criar o arquivo %1").arg(nome));
    }
}

QString GerarPDF(TbeTitulo& titulo, const QString& Operacao, const QString& OrigemGeracao,
                 QStringList& MensagemInstrucao)
{
    // The PDF is written by the engine's own PDF writer whatever the origin, so the report's
    // printer is never switched and a print that follows goes to the user's printer.
    Q_UNUSED(OrigemGeracao);
    std::unique_ptr<TBoletoForm> form = FormularioPreenchido(titulo);
    MensagemInstrucao = form->Memo(QStringLiteral("txtInstrucoes"))->Lines;
    const QString arquivo = MontarNomeArquivoPDF(titulo);
    form->Prepare();
    form->ExportToPDF(arquivo);
    // Only the first letter counts, in upper case; an empty Operacao matches neither branch and
    // just leaves the file.
    const QChar op = Operacao.isEmpty() ? QChar() : Operacao.front();
    if (op == QLatin1Char('I'))
        form->PrintPrepared();
    else if (op == QLatin1Char('V'))
        form->Preview();
    return arquivo;
}

QImage ImagemBoleto(TbeTitulo& titulo)
{
    TBoleto form;
    PreencherBoleto(titulo, form);
    form.Prepare();
    return form.PageImage(1, 96.0).convertToFormat(QImage::Format_Mono);
}

QImage ImagemFichaCompensacao(TbeTitulo& titulo)
{
    const QImage boleto = ImagemBoleto(titulo);
    const int w = boleto.width(), h = boleto.height();
    QImage ficha(w, h - 719, QImage::Format_RGB32);
    ficha.fill(Qt::white);
    QPainter p(&ficha);
    // Corner points are inclusive: the source is 727 wide and h - 720 high, stretched to fill
    // ficha. With h = 1100, 380 rows become 381.
    p.drawImage(QRect(0, 0, w, h - 719), boleto, QRect(QPoint(35, 720), QPoint(761, h - 1)));
    p.end();
    return ficha;
}

} // namespace korvel
