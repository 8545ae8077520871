#include "framework/bases/C_Consult_Form5.h"

#include "framework/bases/sql_markers.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

namespace korvel::framework {

using namespace korvel::ui;

bool TPrintDialog::Execute() { return ui::PrintDialog(Printer, Copies); }

TF_Consult_Form5::TF_Consult_Form5(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    ToolButton1 = new TToolButton(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolBar1->Place(ToolButton1);
    B_Localiza = AddToolbarButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"));
    b_detalhe = AddToolbarButton(ToolBar1, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"), QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = AddToolbarButton(ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = AddToolbarButton(ToolBar1, QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"), QStringLiteral("Exibir o gráfico da consulta"));
    b_grafico->SetVisible(false);
    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
}

// A search edit writes its text when the focus leaves it.
void TF_Consult_Form5::B_LocalizaClick(QObject*) { SetActiveControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(TColumn* Column)
{
    if (TQuery* q = ConsultaDaColuna(Column))
        OrdenaPorLinhas(q, Column->FieldName(), MarcaWhereQuando::SemMarcaOrderBy);
}

} // namespace korvel::framework
