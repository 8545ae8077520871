#pragma once
// The multi-select search: as search 5 on a table view, with an active/inactive filter and a
// check column SEL; it returns a list of texts. The caller fills parametrosPesquisa first.
#include "framework/bases/pesquisa_base.h"

#include <memory>

namespace korvel {
class TStrings;
class TUpdateSQL;
}
namespace korvel::ui {
class TcxGrid;
class TcxGridDBTableView;
class TcxGridColumn;
class TCheckBox;
}

namespace korvel::framework {

struct TParametrosPesquisa {
    QString Sql;
    Variant ResultField = Variant(1);
    Variant DefaultField = Variant(2);
    Variant DefaultOperator = Variant(3);
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
    void Reset() { *this = TParametrosPesquisa(); }
};

class TF_PesquisaGlobal5Report : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);

    ui::TSpeedButton* B_Localiza;
    ui::TPanel* pnlMultiplasSelecao;
    ui::TButton* btnSelecionarTodos;
    ui::TButton* btnDesmarcarTodos;
    ui::TButton* btnInverterSelecao;
    ui::TPanel* pnlAtivos;
    ui::TCheckBox* chkAtivos;
    ui::TCheckBox* chkInativos;
    ui::TcxGrid* cxGrid1;
    ui::TcxGridDBTableView* cxGrid1DBTableView1;
    // Position 0 is the check column, 1 to 9 the data columns.
    ui::TcxGridColumn* Colunas[10];
    ui::TcxGridColumn* cxGrid1DBTableView1Ativo;
    TUpdateSQL* UpdateSQL1;

    TParametrosPesquisa parametrosPesquisa;

    // OK: a new list owned by the caller; otherwise none.
    std::unique_ptr<TStrings> Open();

    void B_LocalizaClick(QObject* Sender);
    void FormShow(QObject* Sender);
    void SelecionarTodosClick(QObject* Sender);
    void DesmarcarTodosClick(QObject* Sender);
    void InverterSelecaoClick(QObject* Sender);

private:
    void montaTexto(TStrings& sql) const;
    void marca(int modo);
    QString campoAtivo_;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace korvel::framework
