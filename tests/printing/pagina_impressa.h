#pragma once
// Reads back what a dot-matrix printer receives: the byte stream of the ESC/P family turned into
// its pages of text (each text at the column its absolute position names), and the font of
// each printed run, so a test can compare a page with a golden one and check the control codes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace korvel::test {

struct TrechoImpresso {
    int pagina = 0;  // 1-based
    int linha = 0;   // 1-based
    int coluna = 0;  // 1-based
    QString texto;
    bool expandido = false;
    bool negrito = false;
    bool condensado12 = false;   // DC2 ESC M
    bool condensado = false;     // SI
};

struct ImpressaoLida {
    std::vector<QStringList> paginas;
    std::vector<TrechoImpresso> trechos;
    // The pages as one text: "=== página N" before each page's lines, blank trailing lines cut.
    QString Texto() const;
    // The run that starts with this text, or nullptr.
    const TrechoImpresso* Trecho(const QString& inicio) const;
};

// columnsPerInch: the form's default pitch (20 for S20cpp), which the positions are counted in.
ImpressaoLida LeImpressao(const QByteArray& bytes, double columnsPerInch);

} // namespace korvel::test
