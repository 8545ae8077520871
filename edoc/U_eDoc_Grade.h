#pragma once
// The document grids of the manager's views (a tick column first, then the document's columns),
// the bars of text buttons above them, and the marks the selection buttons write on their rows.
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TcxGrid;
class TcxGridDBTableView;
class TLabel;
class TPanel;
class TSpeedButton;
}

namespace korvel::edoc {

struct ColunaGrade {
    const char* campo;
    const char* titulo;
    int largura;
};

ui::TcxGridDBTableView* montaGrade(QWidget* pai, QObject* dono, const QString& nome, TDataSource* fonte,
                                   const std::vector<ColunaGrade>& colunas, ui::TcxGrid*& grade);
// The same grid whose view and columns are named apart from it: the view nomeVisao, each column
// prefixoColunas + its field.
ui::TcxGridDBTableView* montaGradeNomeada(QWidget* pai, QObject* dono, const QString& nome, const QString& nomeVisao,
                                          const QString& prefixoColunas, TDataSource* fonte, const std::vector<ColunaGrade>& colunas,
                                          ui::TcxGrid*& grade);

// A bar along the top of a tab, and a text button on it (or on any panel) at x, y.
ui::TPanel* barraBotoes(QWidget* pai, const QString& nome);
ui::TSpeedButton* botaoAcao(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int largura = 78);

// The print group (its label and the print button) placed after the operations group.
void posicionaImpressao(ui::TLabel* rotulo, ui::TSpeedButton* imprime);
// The records of a grid's view in display order, its groups opened first: the rows the clerk sees.
QList<int> registrosVisiveis(ui::TcxGridDBTableView* v);
// For each given record of the view, the query row whose field holds the value of the record's
// column gets the mark the function gives it.
void marcaRegistros(TQuery* q, ui::TcxGridDBTableView* v, const QString& campo, const QList<int>& registros,
                    const std::function<int(int)>& marca);

// The dataset's bound controls wait while marks are written, and come back in every case.
struct ControlesSuspensos {
    explicit ControlesSuspensos(TQuery* q);
    ~ControlesSuspensos();
    ControlesSuspensos(const ControlesSuspensos&) = delete;
    ControlesSuspensos& operator=(const ControlesSuspensos&) = delete;
    TQuery* q_;
};

} // namespace korvel::edoc
