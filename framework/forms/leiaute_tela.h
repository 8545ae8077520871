#pragma once
// A form's controls written down as rows, the way a form file lists them: the kind of control, its
// name and parent, caption, position, alignment, data field and the member of the form it fills.
// One routine builds the rows in order, so the order of the rows is the tab order and the order in
// which aligned panels stack.
#include "platform/ui/controls.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace korvel {
class TDataSource;
}
namespace korvel::ui {
class TPopupMenu;
class TMenuItem;
}

namespace korvel::framework {

enum class Peca {
    Painel,      // TPanel without bevel
    Caixa,       // TGroupBox
    Rotulo,      // TLabel
    Botao,       // TSpeedButton, 24 high unless said
    BotaoBarra,  // TSpeedButton placed on a TToolBar at the bar's right end
    Edit,        // TEdit
    Combo,       // TComboBox
    Paginas,     // TPageControl
    Aba,         // TTabSheet of the parent page control
    DBEdit,      // TDBEdit
    DBData,      // TDBDateEdit
    DBTexto,     // TDBText
    DBMemo,      // TDBMemo
    DBCombo,     // TDBComboBox
    DBCheck,     // TDBCheckBox (itens: the checked then the unchecked value)
    DBRadio,     // TcxDBRadioGroup (itens: captions; valores: stored values)
    Grade,       // TcxGrid with its TcxGridDBTableView
};

// Marks of a row, or-ed together.
enum Marca : unsigned {
    Oculto = 1u << 0,          // starts hidden
    SomenteLeitura = 1u << 1,
    SemTab = 1u << 2,          // not reached with Tab
    CorMenu = 1u << 3,         // painted in the menu colour, as a field the clerk does not type
    Cabecalho = 1u << 4,       // bound to the form's main record: listed in Leiaute::cabecalho
    AlinhaFilhos = 1u << 5,    // lays its aligned children out once the rows are built
};

// The member of the form a row fills; empty for a control the code never names.
struct Membro {
    void* endereco = nullptr;
    bool (*liga)(void*, QObject*) = nullptr;
};
template <class T>
Membro em(T*& membro)
{
    return {&membro, [](void* p, QObject* o) {
                auto* t = dynamic_cast<T*>(o);
                *static_cast<T**>(p) = t;
                return t != nullptr;
            }};
}

struct ColunaGrade {
    const char* campo;
    QString titulo;
    int largura;
    const char* somaRodape = nullptr;  // format of the column's sum in the footer, when it has one
};

struct ItemLeiaute {
    Peca peca;
    QString nome;           // objectName; empty for an anonymous caption
    QString pai;            // objectName of the parent; empty for the form itself
    QString texto;          // caption (hint of a tool-bar button: dica)
    const char* campo = nullptr;
    // Position and size. Aligned to a side: only the size across it counts. Not aligned: the
    // bounds when a width is given (the kind's own height when none), else only the height.
    int x = 0, y = 0, w = 0, h = 0;
    ui::TAlign alinha = ui::alNone;
    unsigned marcas = 0;
    Membro membro = {};
    QStringList itens = {};
    QStringList valores = {};
    QString dica = {};
    // A grid: its view's name and member, its source (or a label's source) and its columns.
    QString visao = {};
    Membro membroVisao = {};
    TDataSource* fonte = nullptr;
    std::vector<ColunaGrade> colunas = {};
    int colunasRadio = 0;
};

// What the rows built: the controls bound to the main record, in row order.
struct Leiaute {
    QList<ui::TControl*> cabecalho;
};

// Builds the rows under form, in order; a parent is found among the rows built before it and the
// form's own controls. A parent that is not there, or a member of the wrong class, is a fault of
// the rows and raises.
Leiaute MontaLeiaute(QWidget* form, const std::vector<ItemLeiaute>& itens);

// A menu item that presses a button of the form: its click is the button's click, and it follows
// the button's enabled state.
struct ItemMenuBotao {
    QString nome;
    QString texto;
    ui::TMenuItem** membro;
    QString botao;  // objectName of the button; empty for an item handled in code
};
void MontaMenu(QWidget* form, ui::TPopupMenu* menu, const std::vector<ItemMenuBotao>& itens);

} // namespace korvel::framework
