#pragma once
// A writer of the older binary spreadsheet format (BIFF8 workbook in a compound document), for
// the grid export's ".xls" choice: one sheet of text, number and Boolean cells, bold titles,
// number formats, column widths and merged title cells. Texts longer than 255 characters are cut.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <map>
#include <tuple>

namespace U_Rotinas_BD {

class PlanilhaXLS {
public:
    void Texto(int linha, int coluna, const QString& texto, bool negrito = false);
    void Numero(int linha, int coluna, double valor, const QString& formato = {});
    void Booleano(int linha, int coluna, bool valor);
    void Mescla(int linha, int colunaInicial, int colunaFinal);
    void Largura(int coluna, int pixels);
    // Writes the workbook; raises korvel::Exception when the file cannot be written.
    void Grava(const QString& arquivo) const;

private:
    struct Celula {
        enum Tipo { Texto, Numero, Booleano } tipo;
        QString texto;
        double numero = 0;
        int xf = 0;
    };
    int Estilo(const QString& formato, bool negrito);
    QByteArray Workbook() const;

    std::map<std::pair<int, int>, Celula> celulas_;
    QList<QString> formatos_;                 // custom number formats, from id 164
    QList<std::pair<int, bool>> estilos_;     // cell styles: format id, bold
    QHash<QString, int> indiceEstilo_;
    QList<std::tuple<int, int, int>> mesclas_;
    std::map<int, int> larguras_;
};

} // namespace U_Rotinas_BD
