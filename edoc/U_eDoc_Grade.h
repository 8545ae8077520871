#pragma once
// The document grids of the manager's views (a tick column first, then the document's columns)
// and the bars of text buttons above them.
#include <QString>

#include <initializer_list>

class QObject;
class QWidget;

namespace korvel {
class TDataSource;
}
namespace korvel::ui {
class TcxGrid;
class TcxGridDBTableView;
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
                                   std::initializer_list<ColunaGrade> colunas, ui::TcxGrid*& grade);

// A bar along the top of a tab, and a text button on it (or on any panel) at x, y.
ui::TPanel* barraBotoes(QWidget* pai, const QString& nome);
ui::TSpeedButton* botaoAcao(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int largura = 78);

} // namespace korvel::edoc
