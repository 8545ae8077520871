// The import's forms as the incoming-invoice list opens them: the XML dialog that lives with the
// list, the current mapping form on a collected document, the multi-CT-e import through the form
// of the document's version, and the export of stored XMLs.
#include "xml_import/aberturas_lista.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/aberturas_importacao.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "xml_import/U_Dados_XML_Novo.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/U_Nota_Entrada_ExportarXml.h"

#include <QPalette>
#include <cmath>
#include <memory>

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::TF_Nota_Entrada_Novo;

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::defineEmpresa(double codigo, const QString& uf)
{
    CodigoEmpresa = codigo;
    UfEmpresa = uf;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::defineChave(const QString& chave) { nChaveAcesso = chave; }
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::defineEspecie(const QString& especie) { nEspecie = especie; }
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::leDocumento(const QString& especie) { ExecutaWS(especie); }
QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cnpjEmitente() const { return CNPJEmitente; }
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::defineFornecedor(double codigo) { codigo_fornecedor = codigo; }
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::mostra() { ShowModal(); }
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::libera() { Release(); }

namespace {

invoices::MapeamentoXml* criaMapeamento(QWidget* lista, const QString& xml)
{
    auto* f = CreateForm<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(lista);
    f->XMLDocument1->SetActive(false);
    f->XMLDocument1->SetXML(xml);
    return f;
}

// What both mapping forms are told of a CT-e of the multi-CT-e import before they read it.
template <typename Form>
void identificaCte(Form* f, TF_Nota_Entrada_Novo& lista, const Variant& empresa, const QString& chave)
{
    f->CodigoEmpresa = empresa.AsFloat();
    f->UfEmpresa = lista.Q_ParametrosEDoc->FieldByName(QStringLiteral("UF"))->AsString();
    f->nChaveAcesso = chave;
    f->nEspecie = QStringLiteral("CTE");
}

// The entry and emission dates from the CT-e's row, and the category the import is set to.
template <typename Form>
void emissaoECategoria(Form* f, TF_Nota_Entrada_Novo& lista)
{
    const Variant emissao = lista.Q_MultiCTE->FieldByName(QStringLiteral("CTE_DATA_EMISSAO"))->Value();
    f->edt_DataEmi->SetEditValue(emissao);
    f->edt_Data->SetEditValue(emissao);
    f->edt_CategoriaEntrada->SetText(QString::number(lista.id_categoria_MultiCTe.AsInteger()));
    f->edt_CategoriaEntradaExit(f->edt_CategoriaEntrada);
}

// The version-2 form (CT-e 4.00), driven without being shown.
void importaMultiCteV2(TF_Nota_Entrada_Novo& lista, const Variant& empresa, const QString& chave, const QString& texto)
{
    auto* f = CreateForm<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo>(&lista);
    struct Libera {
        TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo* f;
        ~Libera() { f->Release(); }
    } libera{f};
    identificaCte(f, lista, empresa, chave);
    f->XMLDocument1->SetActive(false);
    f->XMLDocument1->SetXML(texto);
    f->ExecutaWS(QStringLiteral("CTE"));
    f->FormShow(f);
    emissaoECategoria(f, lista);
    f->MultiCte_CONTA = lista.Q_ParametroMultiCte->FieldByName(QStringLiteral("CONTA"))->AsString();
    f->MultiCte_OBJETO_CUSTO = lista.Q_ParametroMultiCte->FieldByName(QStringLiteral("MULTICTE_OBJETO_CUSTO"))->AsFloat();
    f->B_GravaClick(f->B_Grava);
}

// The current form (CT-e 3.00), driven without being shown; unlike the version-2 form it loads the
// document's header itself and keeps the descriptions of the account and cost object it is given.
void importaMultiCteV3(TF_Nota_Entrada_Novo& lista, const Variant& empresa, const QString& chave, const QString& texto)
{
    auto* f = CreateForm<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(&lista);
    struct Libera {
        TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* f;
        ~Libera() { f->Release(); }
    } libera{f};
    identificaCte(f, lista, empresa, chave);
    // Set after the creation, which lowers it: the form then raises where it would ask.
    invoices::TFlagImportacao multi(invoices::vImportacaoMultiCTe);
    f->XMLDocument1->SetActive(false);
    f->XMLDocument1->SetXML(texto);
    f->ExecutaWS(QStringLiteral("CTE"));
    f->HabilitaDesabilitaImpostoEntradaAutomatico();
    f->CarregaDadosNotaFiscal();
    emissaoECategoria(f, lista);
    TQuery* p = lista.Q_ParametroMultiCte;
    f->MultiCte_CONTA = p->FieldByName(QStringLiteral("CONTA"))->AsString();
    f->MultiCte_OBJETO_CUSTO = p->FieldByName(QStringLiteral("MULTICTE_OBJETO_CUSTO"))->AsFloat();
    f->MultiCte_DESCR_CONTA_CONTABIL_MC = p->FieldByName(QStringLiteral("DESCR_CONTA_CONTABIL_MC"))->AsString();
    f->MultiCte_DESCR_OBJETO_CUSTO_MC = p->FieldByName(QStringLiteral("DESCR_OBJETO_CUSTO_MC"))->AsString();
    f->B_GravaClick(f->B_Grava);
}

void exportaXml(TF_Nota_Entrada_Novo& lista)
{
    auto* f = CreateForm<TF_Nota_Entrada_ExportarXml>(&lista);
    std::unique_ptr<TF_Nota_Entrada_ExportarXml, void (*)(TF_Nota_Entrada_ExportarXml*)> guarda(
        f, [](TF_Nota_Entrada_ExportarXml* e) { e->Free(); });
    const double hoje = std::floor(U_Rotinas_BD::RetornaDataServidor());
    f->DataInicialEd->SetDate(hoje);
    f->DataFinalEd->SetDate(hoje);
    f->EmpresaInicial =
        lista.Q_Empresa->Active() ? lista.Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value() : Variant();
    f->AtualizaDados();
    // The legend speaks the list's colours.
    const std::pair<TCheckBox*, TLabel*> cores[] = {
        {lista.CkbAbertas, f->lbLegendaAbertas},       {lista.CkbAdvertencia, f->lbLegendaAdvertencias},
        {lista.CkbDivergentes, f->lbLegendaDivergentes}, {lista.CkbCanceladas, f->lbLegendaCanceladas},
        {lista.CkbDenegadas, f->lbLegendaDenegadas},     {lista.CkbFechadas, f->lbLegendaFechadas},
    };
    for (const auto& [caixa, legenda] : cores) {
        QPalette p = legenda->palette();
        p.setColor(QPalette::WindowText, caixa->palette().color(QPalette::WindowText));
        legenda->setPalette(p);
    }
    f->ShowModal();
}

} // namespace

void RegistraAberturasDaLista()
{
    invoices::AberturasImportacao a;
    a.criaDialogoXml = [](QWidget* lista) { F_Dados_XML_Novo = CreateForm<TF_Dados_XML_Novo>(lista); };
    a.liberaDialogoXml = [](QWidget* lista) {
        if (F_Dados_XML_Novo && F_Dados_XML_Novo->parent() == lista) {
            F_Dados_XML_Novo->Free();
            F_Dados_XML_Novo = nullptr;
        }
    };
    a.criaMapeamento = criaMapeamento;
    a.mapeamentoAtual = []() -> invoices::MapeamentoXml* { return F_Nota_Entrada_DE_PARA_Produtos_V3_Novo; };
    a.importaMultiCte = [](TF_Nota_Entrada_Novo& lista, const Variant& empresa, const QString& chave, const QString& xml,
                           const QString& versao) {
        if (versao == QLatin1String("3.00"))
            importaMultiCteV3(lista, empresa, chave, xml);
        else
            importaMultiCteV2(lista, empresa, chave, xml);
    };
    a.exportaXml = exportaXml;
    invoices::RegistraAberturasImportacao(std::move(a));
}

} // namespace korvel::xml_import
