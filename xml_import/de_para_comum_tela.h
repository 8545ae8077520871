#pragma once
// The screen pieces that fill the members every mapping form names alike.
#include "xml_import/de_para_comum.h"

#include "platform/data/db.h"
#include "platform/ui/controls.h"

#include <QRect>

namespace korvel::xml_import::comum {

// The header's first line, the same controls in every form: the document's number, sender and
// value, the issue and entry dates, the category with its search and name, the DANFE and the
// tax-rule buttons. Where they stand is the form's own.
struct PosicoesCabecalho {
    int larguraRemetente;
    int valor, larguraValor;
    int emissao, entrada, categoria;
    int larguraCategoria;  // of the category's name, after the search button
    QRect danfe, regras;
    QString dicaPesquisa;  // the category search's hint, when the form gives one
};
struct RotulosCabecalho {
    ui::TLabel* nota;
    ui::TLabel* remetente;
    ui::TLabel* valor;
    ui::TLabel* emissao;
    ui::TLabel* entrada;
    ui::TLabel* categoria;
};
// The lower panels' frame with the payable titles' group on its left (see grupoTitulos).
template <class Form>
void paineisComTitulos(Form* f, int largura, const std::vector<ColunaDef>& colunas, const std::vector<const char*>& ocultas = {})
{
    f->pnlPaineis = componente<ui::TPanel>(f, "pnlPaineis");
    f->pnlPaineis->SetAlign(ui::alClient);
    f->pnlPaineis->SetBevelOuter(ui::bvNone);
    const GrupoTitulos titulos = grupoTitulos(f->pnlPaineis, f, largura, f->Ds_Titulos, colunas, ocultas);
    f->grpTituloPagar = titulos.grupo;
    f->pTituloPagar = titulos.botoes;
    f->sbInserirTitulo = titulos.inserir;
    f->sbExcluirTitulo = titulos.excluir;
    f->cxGrid2 = titulos.grade;
    f->cxGrid2DBTableView1 = titulos.visao;
}

// The document's issue date on the header (fixed when the document gives one, else for the clerk
// to type), its number and its value.
template <class Form>
void mostraDocumento(Form* f)
{
    if (f->DataEmissao != QLatin1String("//")) {
        f->edt_DataEmi->SetEditValue(dataDeTexto(f->DataEmissao));
        f->edt_DataEmi->SetEnabled(false);
    } else {
        f->edt_DataEmi->SetEnabled(true);
    }
    f->L_Documento->SetCaption(f->NumeroNota);
    f->L_Valor->SetCaption(f->ValorTotal);
    f->L_Documento->adjustSize();
    f->L_Valor->adjustSize();
}

// The header's and the tool bar's handlers every form has: save, divergence report, the entry
// date's and the category's edits, the category search, the DANFE and the tax-rule viewer.
template <class Form>
void ligaCabecalho(Form* f)
{
    f->B_Grava->OnClick = [f](QObject* s) { f->B_GravaClick(s); };
    f->B_Novo->OnClick = [f](QObject* s) { f->B_NovoClick(s); };
    f->edt_Data->OnChange = [f](QObject* s) {
        f->edt_DataPropertiesChange(s);
        f->edt_DataPropertiesEditValueChanged(s);
    };
    f->edt_CategoriaEntrada->OnChange = [f](QObject* s) { f->edt_CategoriaEntradaChange(s); };
    f->edt_CategoriaEntrada->OnExit = [f](QObject* s) { f->edt_CategoriaEntradaExit(s); };
    f->b_Pesquisa->OnClick = [f](QObject* s) { f->b_PesquisaClick(s); };
    f->btnPreview->OnClick = [f](QObject* s) { f->btnPreviewClick(s); };
    f->btnVisualizaRegrasImpostos->OnClick = [f](QObject* s) { f->btnVisualizaRegrasImpostosClick(s); };
}
// The checks and follow-ups of the company's tax codes an item row takes: CFOP, ICMS, IPI and
// PIS/COFINS, and the conversion factor.
template <class Form>
void ligaCodigosItem(Form* f)
{
    auto campo = [f](const char* nome) { return f->RxMemoryData->FieldByName(QString::fromLatin1(nome)); };
    campo("CfopPara")->OnValidate = [f](TField* c) { f->RxMemoryDataCfopParaValidate(c); };
    campo("IcmsPara")->OnValidate = [f](TField* c) { f->RxMemoryDataIcmsParaValidate(c); };
    campo("IcmsPara")->OnChange = [f](TField* c) { f->RxMemoryDataIcmsParaChange(c); };
    campo("IpiPara")->OnValidate = [f](TField* c) { f->RxMemoryDataIpiParaValidate(c); };
    campo("IpiPara")->OnChange = [f](TField* c) { f->RxMemoryDataIpiParaChange(c); };
    campo("CofinsPara")->OnValidate = [f](TField* c) { f->RxMemoryDataCofinsParaValidate(c); };
    campo("CofinsPara")->OnChange = [f](TField* c) { f->RxMemoryDataCofinsParaChange(c); };
    campo("FatorConversao")->OnChange = [f](TField* c) { f->RxMemoryDataFatorConversaoChange(c); };
}

template <class Form>
RotulosCabecalho cabecalhoDocumento(Form* f, QWidget* c, const PosicoesCabecalho& p)
{
    using namespace korvel::ui;
    RotulosCabecalho r{};
    r.nota = rotulo(c, "lblNotaEntrada", QStringLiteral("Nota Entrada"), 10, 8);
    f->L_Documento = rotulo(c, "L_Documento", QString(), 10, 26, true);
    f->L_Documento->setMinimumWidth(110);
    r.remetente = rotulo(c, "lblRemetente", QStringLiteral("Remetente"), 130, 8);
    f->L_Remetente = rotulo(c, "L_Remetente", QString(), 130, 26, true);
    f->L_Remetente->setMinimumWidth(p.larguraRemetente);
    r.valor = rotulo(c, "lblValor", QStringLiteral("Valor"), p.valor, 8);
    f->L_Valor = rotulo(c, "L_Valor", QString(), p.valor, 26, true);
    f->L_Valor->setMinimumWidth(p.larguraValor);
    r.emissao = rotulo(c, "lblDataEmissao", QStringLiteral("Data Emissão"), p.emissao, 8);
    f->edt_DataEmi = componente<TcxDateEdit>(c, "edt_DataEmi");
    f->edt_DataEmi->SetBounds(p.emissao, 24, 110, 24);
    r.entrada = rotulo(c, "lblDataEntrada", QStringLiteral("Data Entrada"), p.entrada, 8);
    f->edt_Data = componente<TcxDateEdit>(c, "edt_Data");
    f->edt_Data->SetBounds(p.entrada, 24, 110, 24);
    r.categoria = rotulo(c, "lblCategoriaEntrada", QStringLiteral("Categoria de Entrada"), p.categoria, 8);
    f->edt_CategoriaEntrada = componente<TcxSpinEdit>(c, "edt_CategoriaEntrada");
    f->edt_CategoriaEntrada->SetBounds(p.categoria, 24, 70, 24);
    f->b_Pesquisa = componente<TSpeedButton>(c, "b_Pesquisa");
    f->b_Pesquisa->SetCaption(QStringLiteral("..."));
    if (!p.dicaPesquisa.isEmpty())
        f->b_Pesquisa->SetHint(p.dicaPesquisa);
    f->b_Pesquisa->SetBounds(p.categoria + 72, 24, 26, 24);
    f->lblCategoria = rotulo(c, "lblCategoria", QString(), p.categoria + 104, 28);
    f->lblCategoria->setMinimumWidth(p.larguraCategoria);
    f->btnPreview = componente<TSpeedButton>(c, "btnPreview");
    f->btnPreview->SetCaption(QStringLiteral("&DANFE"));
    f->btnPreview->SetBounds(p.danfe.x(), p.danfe.y(), p.danfe.width(), p.danfe.height());
    f->btnVisualizaRegrasImpostos = componente<TSpeedButton>(c, "btnVisualizaRegrasImpostos");
    f->btnVisualizaRegrasImpostos->SetCaption(QStringLiteral("Visualizar Regras de Impostos"));
    f->btnVisualizaRegrasImpostos->SetBounds(p.regras.x(), p.regras.y(), p.regras.width(), p.regras.height());
    f->btnVisualizaRegrasImpostos->SetVisible(false);
    return r;
}

} // namespace korvel::xml_import::comum
