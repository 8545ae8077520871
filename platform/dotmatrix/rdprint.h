#pragma once
// The dot-matrix printing component: a document of pages of character cells (1-based lines and
// columns) that a print routine fills with Imp and ImpF and hands over with Fechar. The finished
// document goes to its output: a printer's port or a file (the byte stream with the printer
// model's control codes), the system's print spooler as a raw job, or a recorder that keeps the
// documents for tests. With OpcoesPreview.Preview set, Fechar shows the pages first and sends
// them only when the preview's print button is pressed.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace korvel::dotmatrix {

// Character pitch of the default font.
enum TTamanhoFonte { S05cpp, S10cpp, S12cpp, S15cpp, S17cpp, S20cpp };
// Line spacing: six or eight lines per inch.
enum TLPP { Seis, Oito };

// Members of a font set passed with ImpF.
enum TTipoFonte { normal, negrito, expandido, comp12, comp17, comp20 };

class TFonte {
public:
    TFonte() = default;
    TFonte(std::initializer_list<TTipoFonte> members)
    {
        for (TTipoFonte m : members)
            bits_ |= 1u << m;
    }
    bool Has(TTipoFonte m) const { return bits_ & (1u << m); }
    bool IsDefault() const { return (bits_ & ~1u) == 0; }
    bool operator==(const TFonte& o) const { return bits_ == o.bits_; }

private:
    unsigned bits_ = 0;
};

// Printer models: the control codes of the ESC/P family, or plain text without codes.
enum TModeloImpressora { Epson, Generico };
// Accented letters sent as they are (Latin-1) or folded to plain letters.
enum TAcentuacao { Normal, SemAcento };

struct TOpcoesPreview {
    bool Preview = false;
};

// One piece of text placed on a page.
struct TRDCell {
    int Linha = 0;
    int Coluna = 0;
    QString Texto;
    TFonte Fonte;
};

struct TRDPage {
    std::vector<TRDCell> Cells;  // in the order printed; later text overwrites earlier text
    // The page as plain text: one line per page line, text placed at its columns.
    QStringList Lines(int lineCount) const;
};

struct TRDDocument {
    int Linhas = 66;
    int Colunas = 80;
    TTamanhoFonte Fonte = S10cpp;
    TLPP LPP = Seis;
    std::vector<TRDPage> Pages;
    QString Text(int page) const;  // the page's lines joined by line breaks
};

// Where a finished document goes.
class TRDprintOutput {
public:
    virtual ~TRDprintOutput() = default;
    virtual void Send(const TRDDocument& document, const QByteArray& bytes, int copies) = 0;
    // True when the output is the printer itself (a caller's file): the set-up dialog then has
    // no printer to offer and is not shown.
    virtual bool IsPrinter() const { return false; }
};

// Keeps every document handed over, for tests.
class TRDprintRecorder : public TRDprintOutput {
public:
    void Send(const TRDDocument& document, const QByteArray& bytes, int copies) override;
    std::vector<TRDDocument> Documents;
    QList<QByteArray> Streams;
};

class TRDprint : public QObject {
    Q_OBJECT
public:
    explicit TRDprint(QObject* owner = nullptr);
    ~TRDprint() override;

    // Page set-up, read when the document is opened.
    int TamanhoQteLinhas = 66;
    int TamanhoQteColunas = 80;
    TLPP TamanhoQteLPP = Seis;
    TTamanhoFonte FonteTamanhoPadrao = S10cpp;
    // Through the system's print manager (a raw spooler job on PrinterName) instead of straight
    // to the port. Without a port the printer's own port is the chosen printer's queue, so a
    // direct print with no port set goes to PrinterName as a raw job as well.
    bool UsaGerenciadorImpr = false;
    TOpcoesPreview OpcoesPreview;
    TModeloImpressora Impressora = Epson;
    TAcentuacao Acentuacao = SemAcento;
    int Copias = 1;
    // The printer's port or a file ("/dev/usb/lp0", "/tmp/nota.txt") for direct output.
    QString PortaComunicacao;
    // The spooler's printer; empty is the system's default. Setup sets it.
    QString PrinterName;
    // The file chosen in the set-up dialog's print to file: the pages go there as a PDF, in the
    // page's size, instead of to a printer. Setup sets it (empty when a printer was chosen).
    QString ArquivoSaida;
    int Tag = 0;

    // Error event: code and text; without one, errors of the component stay silent.
    std::function<void(TRDprint* Sender, int Codigo, const QString& Mensagem)> OnErroImpressao;

    // Where finished documents go instead of the port or the spooler (a recorder in tests).
    void SetSaida(std::shared_ptr<TRDprintOutput> output) { output_ = std::move(output); }

    bool Abrir();
    void Imp(int Linha, int Coluna, const QString& texto);
    void ImpF(int Linha, int Coluna, const QString& texto, const TFonte& Fonte);
    void Novapagina();
    // Printer set-up dialog: printer (or a file) and copies; false when cancelled. With an output
    // that is the printer itself nothing is asked and the answer is true.
    bool Setup();
    // Ends the document and sends it (after the preview, when asked); false when nothing was sent.
    bool Fechar();
    // Discards the open document.
    void Abortar();

    bool Aberto() const { return open_; }
    int PaginaAtual() const { return int(doc_.Pages.size()); }
    // The open document (pages so far), for the preview and tests.
    const TRDDocument& Documento() const { return doc_; }

    // The pages as a PDF file: each page in its own size (columns by the pitch, lines by the
    // spacing), its text in a fixed-width font at its lines and columns.
    static void EscrevePdf(const TRDDocument& document, const QString& arquivo, int copies);

    // The byte stream of a document for a printer model: set-up codes, the pages with text
    // placed at its columns and fonts switched around it, a form feed after each page.
    static QByteArray Encode(const TRDDocument& document, TModeloImpressora model, TAcentuacao accents);

private:
    void erro(int codigo, const QString& mensagem);
    void place(int linha, int coluna, const QString& texto, const TFonte& fonte);
    void send();
    TRDDocument doc_;
    bool open_ = false;
    std::shared_ptr<TRDprintOutput> output_;
};

// Shows a document's pages as text; true when the user pressed print.
bool ShowRDprintPreview(const TRDDocument& document);

} // namespace korvel::dotmatrix
