#include "platform/dotmatrix/rdprint.h"

#include "platform/core/exceptions.h"
#include "platform/ui/services.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <map>

namespace korvel::dotmatrix {

namespace {

constexpr char ESC = 0x1B;
constexpr char SI = 0x0F;   // condensed on
constexpr char DC2 = 0x12;  // condensed off
constexpr char FF = 0x0C;

struct Slot {
    QChar ch;
    TFonte font;
};

// The cells of one page line after every placement, later text over earlier text.
std::map<int, std::map<int, Slot>> layout(const TRDPage& page)
{
    std::map<int, std::map<int, Slot>> lines;
    for (const TRDCell& c : page.Cells)
        for (int i = 0; i < c.Texto.size(); ++i)
            lines[c.Linha][c.Coluna + i] = Slot{c.Texto[i], c.Fonte};
    return lines;
}

int lastLine(const TRDPage& page, int lineCount)
{
    int n = lineCount;
    for (const TRDCell& c : page.Cells)
        n = std::max(n, c.Linha);
    return n;
}

double pitch(TTamanhoFonte f)
{
    switch (f) {
    case S05cpp: return 5;
    case S10cpp: return 10;
    case S12cpp: return 12;
    case S15cpp: return 15;
    case S17cpp: return 120.0 / 7.0;
    case S20cpp: return 20;
    }
    return 10;
}

QByteArray defaultPitchCodes(TTamanhoFonte f)
{
    switch (f) {
    case S05cpp: return QByteArray() + ESC + 'P' + ESC + 'W' + '1';
    case S10cpp: return QByteArray() + ESC + 'P';
    case S12cpp: return QByteArray() + ESC + 'M';
    case S15cpp: return QByteArray() + ESC + 'g';
    case S17cpp: return QByteArray() + ESC + 'P' + SI;
    case S20cpp: return QByteArray() + ESC + 'M' + SI;
    }
    return {};
}

QByteArray fontOn(const TFonte& f)
{
    QByteArray b;
    if (f.Has(comp12))
        b += QByteArray() + DC2 + ESC + 'M';
    if (f.Has(comp17))
        b += QByteArray() + ESC + 'P' + SI;
    if (f.Has(comp20))
        b += QByteArray() + ESC + 'M' + SI;
    if (f.Has(expandido))
        b += QByteArray() + ESC + 'W' + '1';
    if (f.Has(negrito))
        b += QByteArray() + ESC + 'E';
    return b;
}

QByteArray fontOff(const TFonte& f, TTamanhoFonte standard)
{
    QByteArray b;
    if (f.Has(negrito))
        b += QByteArray() + ESC + 'F';
    if (f.Has(expandido))
        b += QByteArray() + ESC + 'W' + '0';
    if (f.Has(comp12) || f.Has(comp17) || f.Has(comp20))
        b += QByteArray() + DC2;
    return b + defaultPitchCodes(standard);
}

// Accents folded to their plain letters for printers without the code page.
QString foldAccents(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c.unicode() < 128) {
            out += c;
            continue;
        }
        const QString d = c.decomposition();
        if (!d.isEmpty() && c.decompositionTag() == QChar::Canonical && d[0].unicode() < 128)
            out += d[0];
        else if (c == QChar(0x00BA) || c == QChar(0x00B0))
            out += QLatin1Char('o');
        else if (c == QChar(0x00AA))
            out += QLatin1Char('a');
        else
            out += QLatin1Char(' ');
    }
    return out;
}

QByteArray bytesOf(const QString& s, TAcentuacao accents)
{
    return accents == SemAcento ? foldAccents(s).toLatin1() : s.toLatin1();
}

} // namespace

QStringList TRDPage::Lines(int lineCount) const
{
    const auto lines = layout(*this);
    QStringList out;
    const int n = lastLine(*this, lineCount);
    for (int l = 1; l <= n; ++l) {
        QString text;
        auto it = lines.find(l);
        if (it != lines.end())
            for (const auto& [col, slot] : it->second) {
                if (text.size() < col - 1)
                    text += QString(col - 1 - text.size(), QLatin1Char(' '));
                text += slot.ch;
            }
        out << text;
    }
    return out;
}

QString TRDDocument::Text(int page) const
{
    return Pages.at(page).Lines(Linhas).join(QLatin1Char('\n'));
}

void TRDprintRecorder::Send(const TRDDocument& document, const QByteArray& bytes, int)
{
    Documents.push_back(document);
    Streams << bytes;
}

QByteArray TRDprint::Encode(const TRDDocument& doc, TModeloImpressora model, TAcentuacao accents)
{
    QByteArray out;
    const bool codes = model == Epson;
    if (codes) {
        out += QByteArray() + ESC + '@';
        out += QByteArray() + ESC + (doc.LPP == Oito ? '0' : '2');
        out += QByteArray() + ESC + 'C' + char(std::clamp(doc.Linhas, 1, 127));
        out += defaultPitchCodes(doc.Fonte);
    }
    // Text is placed by absolute position (1/60 inch) so that the columns hold whatever the
    // width of the fonts printed before them on the line.
    const double unitsPerColumn = 60.0 / pitch(doc.Fonte);
    for (const TRDPage& page : doc.Pages) {
        const auto lines = layout(page);
        // Lines up to the last one with text, then the form feed: feeding the page's remaining
        // blank lines as well would put the paper at the next top of form before the feed.
        const int n = lastLine(page, 0);
        for (int l = 1; l <= n; ++l) {
            auto it = lines.find(l);
            if (it != lines.end()) {
                if (!codes) {
                    QString text;
                    for (const auto& [col, slot] : it->second) {
                        if (text.size() < col - 1)
                            text += QString(col - 1 - text.size(), QLatin1Char(' '));
                        text += slot.ch;
                    }
                    out += bytesOf(text, accents);
                } else {
                    const auto& cells = it->second;
                    for (auto s = cells.begin(); s != cells.end();) {
                        const int start = s->first;
                        const TFonte font = s->second.font;
                        QString run;
                        int next = start;
                        while (s != cells.end() && s->first == next && s->second.font == font) {
                            run += s->second.ch;
                            ++next;
                            ++s;
                        }
                        const int pos = int((start - 1) * unitsPerColumn + 0.5);
                        out += QByteArray() + ESC + '$' + char(pos % 256) + char(pos / 256);
                        if (!font.IsDefault())
                            out += fontOn(font);
                        out += bytesOf(run, accents);
                        if (!font.IsDefault())
                            out += fontOff(font, doc.Fonte);
                    }
                }
            }
            out += "\r\n";
        }
        out += FF;
    }
    return out;
}

void TRDprint::EscrevePdf(const TRDDocument& doc, const QString& arquivo, int copies)
{
    const double cpi = pitch(doc.Fonte);
    const double lpi = doc.LPP == Oito ? 8 : 6;
    constexpr int dpi = 600;
    QPdfWriter pdf(arquivo);
    pdf.setResolution(dpi);
    pdf.setPageSize(QPageSize(QSizeF(doc.Colunas / cpi * 25.4, doc.Linhas / lpi * 25.4), QPageSize::Millimeter));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(arquivo));
    const double coluna = dpi / cpi;
    const double linha = dpi / lpi;
    QFont fonte(QStringLiteral("Monospace"));
    fonte.setStyleHint(QFont::TypeWriter);
    fonte.setFixedPitch(true);
    fonte.setPixelSize(std::max(1, int(linha * 0.8)));
    // The font is stretched so that a character takes a column of the form's pitch.
    const double largura = QFontMetricsF(fonte, &pdf).horizontalAdvance(QLatin1Char('M'));
    if (largura > 0)
        fonte.setStretch(std::clamp(int(100 * coluna / largura), 1, 4000));
    painter.setFont(fonte);
    bool primeira = true;
    for (int c = 0; c < std::max(1, copies); ++c)
        for (const TRDPage& page : doc.Pages) {
            if (!primeira)
                pdf.newPage();
            primeira = false;
            // Each run of text at its own column, so that the columns hold whatever the font.
            const QStringList linhas = page.Lines(doc.Linhas);
            for (int l = 0; l < linhas.size(); ++l) {
                const QString& t = linhas[l];
                for (int i = 0; i < t.size();) {
                    if (t[i] == QLatin1Char(' ')) {
                        ++i;
                        continue;
                    }
                    int fim = i;
                    while (fim < t.size() && t[fim] != QLatin1Char(' '))
                        ++fim;
                    painter.drawText(QPointF(i * coluna, (l + 1) * linha - linha * 0.2), t.mid(i, fim - i));
                    i = fim;
                }
            }
        }
    if (!painter.end() || QFileInfo(arquivo).size() == 0)
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(arquivo));
}

TRDprint::TRDprint(QObject* owner) : QObject(owner) {}
TRDprint::~TRDprint() = default;

void TRDprint::erro(int codigo, const QString& mensagem)
{
    if (OnErroImpressao)
        OnErroImpressao(this, codigo, mensagem);
}

bool TRDprint::Abrir()
{
    if (open_) {
        erro(1, QStringLiteral("Erro #01 - (ABRIR) Relatório já foi aberto..."));
        return false;
    }
    doc_ = TRDDocument();
    doc_.Linhas = TamanhoQteLinhas;
    doc_.Colunas = TamanhoQteColunas;
    doc_.Fonte = FonteTamanhoPadrao;
    doc_.LPP = TamanhoQteLPP;
    doc_.Pages.emplace_back();
    open_ = true;
    return true;
}

void TRDprint::place(int linha, int coluna, const QString& texto, const TFonte& fonte)
{
    if (!open_)
        throw Exception(QStringLiteral("Relatório não foi aberto"));
    if (linha < 1 || linha > 999 || coluna < 1 || coluna > 999 || coluna > doc_.Colunas) {
        erro(9, QStringLiteral("Erro #09 - (POSIÇÃO INVÁLIDA) Linha %1, Coluna %2").arg(linha).arg(coluna));
        return;
    }
    doc_.Pages.back().Cells.push_back(TRDCell{linha, coluna, texto, fonte});
}

void TRDprint::Imp(int Linha, int Coluna, const QString& texto)
{
    place(Linha, Coluna, texto, TFonte());
}

void TRDprint::ImpF(int Linha, int Coluna, const QString& texto, const TFonte& Fonte)
{
    place(Linha, Coluna, texto, Fonte);
}

void TRDprint::Novapagina()
{
    if (!open_)
        throw Exception(QStringLiteral("Relatório não foi aberto"));
    doc_.Pages.emplace_back();
}

bool TRDprint::Setup()
{
    if (output_ && output_->IsPrinter())
        return true;
    QString printer = PrinterName;
    int copies = Copias;
    QString arquivo;
    if (!ui::PrintDialog(printer, copies, &arquivo))
        return false;
    PrinterName = printer;
    ArquivoSaida = arquivo;
    Copias = std::max(1, copies);
    return true;
}

void TRDprint::Abortar()
{
    open_ = false;
    doc_ = TRDDocument();
}

bool TRDprint::Fechar()
{
    if (!open_)
        return false;
    // A page started by the last Novapagina and left empty is not fed out.
    if (doc_.Pages.size() > 1 && doc_.Pages.back().Cells.empty())
        doc_.Pages.pop_back();
    open_ = false;
    if (OpcoesPreview.Preview && !ShowRDprintPreview(doc_))
        return false;
    send();
    return true;
}

void TRDprint::send()
{
    const QByteArray bytes = Encode(doc_, Impressora, Acentuacao);
    const int copies = std::max(1, Copias);
    if (output_) {
        output_->Send(doc_, bytes, copies);
        return;
    }
    if (!ArquivoSaida.isEmpty()) {
        EscrevePdf(doc_, ArquivoSaida, copies);
        return;
    }
    if (UsaGerenciadorImpr || PortaComunicacao.isEmpty()) {
        // A raw job: the spooler passes the control codes to the printer untouched.
        QStringList args;
        if (!PrinterName.isEmpty())
            args << QStringLiteral("-d") << PrinterName;
        args << QStringLiteral("-o") << QStringLiteral("raw") << QStringLiteral("-n") << QString::number(copies);
        QProcess lp;
        lp.start(QStringLiteral("lp"), args);
        if (!lp.waitForStarted(10000))
            throw Exception(QStringLiteral("Não foi possível enviar o relatório ao gerenciador de impressão"));
        lp.write(bytes);
        lp.closeWriteChannel();
        if (!lp.waitForFinished(60000) || lp.exitCode() != 0)
            throw Exception(QStringLiteral("Gerenciador de impressão: %1").arg(QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
        return;
    }
    QFile port(PortaComunicacao);
    if (!port.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível abrir a porta %1: %2").arg(PortaComunicacao, port.errorString()));
    for (int i = 0; i < copies; ++i)
        if (port.write(bytes) != bytes.size())
            throw Exception(QStringLiteral("Erro ao gravar na porta %1: %2").arg(PortaComunicacao, port.errorString()));
}

} // namespace korvel::dotmatrix
