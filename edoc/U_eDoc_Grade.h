#pragma once
// The document grids of the manager's views: a tick column first, then the document's columns.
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
}

namespace korvel::edoc {

struct ColunaGrade {
    const char* campo;
    const char* titulo;
    int largura;
};

ui::TcxGridDBTableView* montaGrade(QWidget* pai, QObject* dono, const QString& nome, TDataSource* fonte,
                                   std::initializer_list<ColunaGrade> colunas, ui::TcxGrid*& grade);

} // namespace korvel::edoc
