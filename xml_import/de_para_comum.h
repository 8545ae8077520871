#pragma once
// What the product-mapping forms of every document version do alike: their memory tables and
// queries, the document's texts and dates as a clerk reads them, the issuer's entity with its tax
// framing, the IPI, PIS and COFINS groups of an item, the entry-tax rules of one item row, and
// the pieces their screens are built from.
#include "bindings/procCTe_v200.h"
#include "invoices/U_RegraImpostoEntrada.h"
#include "invoices/valores_decimais.h"
#include "platform/core/variant.h"
#include "platform/xml/xmldom.h"

#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QColor;
class QObject;
class QWidget;

namespace korvel {
class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TRxMemoryData;
}
namespace korvel::ui {
class TGroupBox;
class TLabel;
class TPanel;
class TForm;
class TSpeedButton;
class TcxDateEdit;
class TcxGrid;
class TcxGridColumn;
class TcxGridDBBandedTableView;
class TcxGridDBTableView;
class TcxGridTableView;
}

namespace korvel::xml_import {
// Numbers of the document's texts: the decimal point read as the Brazilian decimal comma,
// whatever the workstation's locale. An empty text gives Null; any other unreadable text raises.
Variant NumeroDocumento(const QString& texto);
}

namespace korvel::xml_import::comum {

// --- the form's life -----------------------------------------------------------------------------
// The form's own create and show handlers run after the base's.
template <class Form>
void encadeiaCriacaoEExibicao(Form* f)
{
    auto criacaoBase = f->OnCreate;
    f->OnCreate = [f, criacaoBase](QObject* s) {
        criacaoBase(s);
        f->FormCreate(s);
    };
    auto exibicaoBase = f->OnShow;
    f->OnShow = [f, exibicaoBase](QObject* s) {
        exibicaoBase(s);
        f->FormShow(s);
    };
}
// The import's captions of the base's buttons ("&Importar" saves, "&Imprimir Divergencias" is
// the base's new-record button), and no conference nor NF-e rule yet.
template <class Form>
void preparaImportacao(Form* f)
{
    f->B_Grava->SetCaption(QStringLiteral("&Importar"));
    f->B_Grava->SetHint(QStringLiteral("Importar"));
    f->B_Novo->SetCaption(QStringLiteral("&Imprimir Divergencias"));
    f->Confere = false;
    f->ExisteRegraNFE = false;
}
// The document's fill run by the show handler of a modal form: a failure ends the form and goes on
// to the opener once the modal loop runs (`mostraModal` raises it again). False when it failed.
bool carregaNaExibicao(ui::TForm* f, std::exception_ptr& erro, const std::function<void()>& carga);
template <class MostraBase>
int mostraModal(std::exception_ptr& erro, MostraBase mostraBase)
{
    erro = nullptr;
    const int resultado = mostraBase();
    if (erro)
        std::rethrow_exception(std::exchange(erro, nullptr));
    return resultado;
}
// Whether the entry taxes come from the rules: the configuration turns them on, and the entry
// date typed is on or after their start (`inicio`, as the configuration gives it); a date not
// typed yet counts as before any start.
bool impostoEntradaAutomatico(ui::TcxDateEdit* dataEntrada, Variant& inicio);

// --- the texts the clerk types ---------------------------------------------------------------------
// A whole number typed (the category's code), 0 for anything else.
qint64 inteiroDoTexto(const QString& texto);
// A number of the document, 0 when the text is empty.
double numeroOuZero(const QString& texto);
// A number the document must give: an empty or unreadable text raises the conversion error.
double numeroExigido(const QString& texto);
// The day of a date and time.
double dia(TDateTime d);

// --- the save ------------------------------------------------------------------------------------
// The entry and issue dates the clerk left: both typed, and neither after the server's day; the
// edit at fault takes the focus and `recusa` says why (it does not return).
void confereDatas(ui::TcxDateEdit* entrada, ui::TcxDateEdit* emissao, const std::function<void(const QString&)>& recusa);
// The invoice's species of the document's model: "NFe" (55), "CTe" (57), else "NF".
QString especieNota(const QString& modelo);
// The document model of the tax books the invoice names (ID_MODELO_DOCUMENTO_EFD, 0 when there is
// none) and its code.
struct ModeloDocumento {
    Variant id;
    QString codigo;
};
ModeloDocumento modeloDocumento(const QString& modelo);
// Whether the model is one of the energy and gas bills, which carry the company's connection
// type and voltage group.
bool modeloEnergia(const QString& codigo);
// The city of an IBGE code, as the form binds it; Null for an empty code or no city.
Variant cidadeDoIbge(const QString& ibge, const std::function<Variant(const QString&)>& codigo);
// The company's codes an item row must carry before a save, each with the message that names it
// and the title of its box (the product's in lower case, as the forms write it).
struct CampoExigido {
    const char* campo;
    QString mensagem;
    QString titulo;
};
const std::vector<CampoExigido>& camposParaExigidos();
// The payable titles' company of the user's collection place (Null when the user has none) and
// the titles' default species of the company.
Variant empresaLocalCobranca(double empresa);
Variant especieTituloPadrao(double empresa);
// The values a new payable title of the invoice binds.
std::vector<std::pair<QString, Variant>> valoresTitulo(const Variant& titulo, const Variant& fornecedor, TDateTime entrada,
                                                       const Variant& vencimento, const Variant& valor, const QString& numero,
                                                       const Variant& especie, double empresa, const Variant& empresaLocal, double nota);
// A new password of an invoice, and the user of the session.
double senhaNota();
QString usuarioSessao();
// The invoice header's values every save binds alike: its key, the supplier or (a return) the
// customer, the company, the document's number, series, species, issue date, totals, weights,
// transport and key, the category, the user and a new password. The entry dates, the products'
// and service's totals, the freight kind and the tax-book columns are the form's own.
template <class Form>
std::vector<std::pair<QString, Variant>> valoresCabecalho(Form& f, double chave, bool devolucao)
{
    return {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(chave)},
            {QStringLiteral("CODIGO_FORNECEDOR"), devolucao ? Variant() : Variant(f.codFornec)},
            {QStringLiteral("CODIGO_CLIENTE"), devolucao ? Variant(f.CodigoClienteDevolucao) : Variant()},
            {QStringLiteral("CODIGO_EMPRESA"), Variant(f.CodigoEmpresa)},
            {QStringLiteral("NOTA_ENTRADA"), Variant(f.NumeroNota)},
            {QStringLiteral("SERIE"), Variant(f.Serie)},
            {QStringLiteral("ESPECIE"), Variant(especieNota(f.Especie))},
            {QStringLiteral("DATA_EMISSAO"), Variant::FromDate(dia(f.edt_DataEmi->Date()))},
            {QStringLiteral("DESPESAS_ACESSORIAS"), Variant(numeroOuZero(f.DespesasAcessorias))},
            {QStringLiteral("VALOR_TOTAL"), Variant(numeroOuZero(f.ValorTotal))},
            {QStringLiteral("DESCONTOS"), Variant(numeroOuZero(f.Descontos))},
            {QStringLiteral("SENHA"), Variant(senhaNota())},
            {QStringLiteral("VALOR_IPI"), Variant(numeroOuZero(f.ValorIPINota))},
            {QStringLiteral("FRETE"), Variant(numeroOuZero(f.ValorFrete))},
            {QStringLiteral("PESO_BRUTO"), Variant(numeroOuZero(f.PesoBruto))},
            {QStringLiteral("PESO_LIQUIDO"), Variant(numeroOuZero(f.PesoLiquido))},
            {QStringLiteral("SUBSTITUICAO_ICMS"), Variant(numeroOuZero(f.SubstituicaoICMS))},
            {QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), f.SeqCategoriaEntrada()},
            {QStringLiteral("USUARIO"), Variant(usuarioSessao())},
            {QStringLiteral("ESPECIE_VOLUMES"), Variant(f.EspVol)},
            {QStringLiteral("UF"), Variant(f.UF)},
            {QStringLiteral("PLACA_VEICULO"), Variant(f.PlacaTransporte)},
            {QStringLiteral("UF_PLACA"), Variant(f.UFTransportadora)},
            {QStringLiteral("CHAVE_ACESSO_NFE"), Variant(QString(f.ChaveAcessoNFe).remove(QStringLiteral("NFe")))}};
}

// --- memory tables and queries ---------------------------------------------------------------
TRxMemoryData* novaTabela(QObject* dono, const char* nome);
TDataSource* novaFonte(QObject* dono, const char* nome, TDataSet* tabela);
TQuery* novaConsulta(QObject* dono, const char* nome, const QStringList& linhas);

struct CampoDef {
    const char* nome;
    int tipo; // a TFieldType
    int tamanho;
    const char* formato;
};
void defineCampos(TRxMemoryData* t, const std::vector<CampoDef>& campos);
// The item row's fields every mapping form has (the description of the company's material in
// the given size), and the cost distribution's.
std::vector<CampoDef> camposItem(int tamanhoDescricaoPara);
std::vector<CampoDef> camposDistribuicao();
// The payable titles' fields every form has (the duplicate number of the size the form keeps), and
// the related documents'.
std::vector<CampoDef> camposTitulos(int tamanhoDuplicata);
std::vector<CampoDef> camposDocRelacionados();
// The cost distribution's table, its working copy and its source, open.
template <class Form>
void criaDistribuicao(Form* f)
{
    f->RxMDistribuicaoCusto = novaTabela(f, "RxMDistribuicaoCusto");
    defineCampos(f->RxMDistribuicaoCusto, camposDistribuicao());
    f->RxMDistribuicaoCustoAux = novaTabela(f, "RxMDistribuicaoCustoAux");
    defineCampos(f->RxMDistribuicaoCustoAux, camposDistribuicao());
    f->DS_DistribuicaoCusto = novaFonte(f, "DS_DistribuicaoCusto", f->RxMDistribuicaoCusto);
}
// A new item row's rates start at 0.
void zeraAliquotas(TDataSet* item);
// An item row into edit unless it is in edit or insert already; stored when it is.
void emEdicao(TDataSet* t);
void posta(TDataSet* t);

// --- learning ------------------------------------------------------------------------------------
// The freight parameter a CT-e's category learns from an item as saved: the insert's lines and
// values, the category and description of the key and the new row's id among them.
struct InsercaoParametroCte {
    QStringList linhas;
    std::vector<std::pair<QString, Variant>> valores;
};
InsercaoParametroCte insercaoParametroCte(const std::vector<std::pair<QString, Variant>>& chave,
                                          const std::vector<std::pair<QString, Variant>>& item);

// --- the document's texts ------------------------------------------------------------------------
// A named child of a node, looked up without adding it; a missing node or child gives null.
Ref<IXMLNode> filho(const Ref<IXMLNode>& no, const QString& nome);
// The text of a named child; a missing node or child, or one that is not a text, reads as empty.
QString textoFilho(const Ref<IXMLNode>& no, const QString& nome);
// "yyyy-mm-dd..." of the document as "dd/mm/yyyy"; an empty text gives "//".
QString dataBrasileira(const QString& texto);
// "dd/mm/yyyy" as a date; "//" and empty text give Null, anything else unreadable raises.
Variant dataDeTexto(const QString& texto);

// The weights and kind of an NF-e's volumes (the last volume's stand) and its vehicle's plate and
// carrier's state, from the document's transp group of any layout.
template <class Transp>
void leTransporte(const Transp& transp, QString& PesoBruto, QString& PesoLiquido, QString& EspVol, QString& Placa, QString& UF)
{
    auto volumes = transp->Get_vol();
    for (int i = 0; i < volumes->Count(); ++i) {
        auto vol = volumes->Get_Item(i);
        PesoBruto = vol->Get_pesoB();
        PesoLiquido = vol->Get_pesoL();
        EspVol = vol->Get_esp();
    }
    Placa = transp->Get_veicTransp()->Get_placa();
    UF = transp->Get_transporta()->Get_UF();
}

// The header fields of a form from an NF-e's infNFe or a CT-e's infCte, of any layout: key, date,
// number, series and model, and the totals as the document writes them.
template <class Form, class InfNFe>
void leCabecalhoNFe(Form& f, const InfNFe& inf)
{
    auto ide = inf->Get_ide();
    auto tot = inf->Get_total()->Get_ICMSTot();
    f.ChaveAcessoNFe = inf->Get_Id();
    // Layout 2.00 dates its invoice in dEmi; later layouts in dhEmi.
    if constexpr (requires { ide->Get_dhEmi(); })
        f.DataEmissao = dataBrasileira(ide->Get_dhEmi());
    else
        f.DataEmissao = dataBrasileira(ide->Get_dEmi());
    f.NumeroNota = ide->Get_nNF();
    f.Serie = ide->Get_serie();
    f.Especie = ide->Get_mod();
    f.DespesasAcessorias = tot->Get_vOutro();
    f.ValorTotal = tot->Get_vNF();
    f.Descontos = tot->Get_vDesc();
    f.TotalProdutos = tot->Get_vProd();
    f.ValorIPINota = tot->Get_vIPI();
    f.ValorFrete = tot->Get_vFrete();
    f.SubstituicaoICMS = tot->Get_vST();
}
template <class Form, class InfCte>
void leCabecalhoCTe(Form& f, const InfCte& inf)
{
    auto ide = inf->Get_ide();
    // "CTe" and the 44 digits: the key alone.
    f.ChaveAcessoNFe = inf->Get_Id();
    if (f.ChaveAcessoNFe.size() == 47)
        f.ChaveAcessoNFe = f.ChaveAcessoNFe.mid(3);
    f.DataEmissao = dataBrasileira(ide->Get_dhEmi());
    f.NumeroNota = ide->Get_nCT();
    f.Serie = ide->Get_serie();
    f.Especie = QStringLiteral("57");
    f.DespesasAcessorias = f.Descontos = f.TotalProdutos = QStringLiteral("0");
    f.ValorTotal = inf->Get_vPrest()->Get_vTPrest();
    f.valorServico = f.ValorTotal;
    f.ValorIPINota = f.ValorIPI = f.ValorFrete = f.SubstituicaoICMS = QStringLiteral("0");
    f.cMunicipioOrigem = ide->Get_cMunIni();
    f.cMunicipioDestino = ide->Get_cMunFim();
}

// Binds the document a mapping form holds: refused unless its root is the processed NF-e
// (nfeProc) or CT-e (cteProc) in the layout's namespace; then the recipient's CNPJ (else CPF) and
// the issuer's (an NF-e's CPF when it has no CNPJ) are read. `vinculaNFe` binds the NF-e of the
// form's layout.
void confereRaiz(const Ref<IXMLDocument>& documento, bool nfe, const char* namespaceNFe);
template <class Form, class VinculaNFe>
void vinculaDocumento(Form& f, bool nfe, const char* namespaceNFe, VinculaNFe vinculaNFe)
{
    confereRaiz(f.XMLDocument1, nfe, namespaceNFe);
    if (!nfe) {
        f.DocXMLCTe = procCTe_v200::GetcteProc(f.XMLDocument1);
        auto infCte = f.DocXMLCTe->Get_CTe()->Get_infCte();
        f.CNPJDestinatario = infCte->Get_dest()->Get_CNPJ();
        if (f.CNPJDestinatario.isEmpty())
            f.CNPJDestinatario = infCte->Get_dest()->Get_CPF();
        f.CNPJEmitente = infCte->Get_emit()->Get_CNPJ();
        return;
    }
    f.DocXML = vinculaNFe(f.XMLDocument1);
    auto infNFe = f.DocXML->Get_NFe()->Get_infNFe();
    f.CNPJDestinatario = infNFe->Get_dest()->Get_CNPJ();
    if (f.CNPJDestinatario.isEmpty())
        f.CNPJDestinatario = infNFe->Get_dest()->Get_CPF();
    f.CNPJEmitente = infNFe->Get_emit()->Get_CNPJ();
    if (f.CNPJEmitente.isEmpty())
        f.CNPJEmitente = infNFe->Get_emit()->Get_CPF();
}

// --- the issuer ------------------------------------------------------------------------------------
QString descricaoNatureza(int natureza);
QString descricaoEnquadramento(int enquadramento);

struct Emitente {
    bool achado = false;
    double codigoFornecedor = 0; // 0 when the entity is no supplier
    double idEntidade = 0;
    QString uf;
    QString nome;
    int natureza = 0;
    int enquadramentoCliente = 0;
    int enquadramentoFornecedor = 0;
};
// The issuer's entity: by the supplier code when the caller knows it (not 0), else by the tax
// number; the framing as customer and as supplier read from its Simples Nacional and final
// consumer flags.
Emitente buscaEmitente(double codigoFornecedor, const QString& cnpj);

// The learnt mappings of a category: the entry CFOP of a document CFOP (:CODIGO_NATUREZA_OPERACAO_DE),
// the ICMS code of a document code (:CODIGO_ST_DE), both with :SEQUENCIAL_CATEGORIA_ENTRADA; a
// CT-e component's freight parameter by its name upper-cased (:P_MATERIAL, :P_SEQUENCIAL_CATEGORIA)
// and by the name as stored (:material_descricao_de, :sequencial_categoria_entrada).
QStringList sqlNatOperacao();
QStringList sqlSTIcmsPara();
QStringList sqlBuscaParametroImport();
QStringList sqlParametrosCte();

// The carrier's instalment plan for a supplier and a category (:CODIGO_FORNECEDOR,
// :SEQUENCIAL_CATEGORIA_ENTRADA), in instalment order, and whether the titles come from it.
QStringList sqlVerificaTransportadora();
// The titles of that plan over a total: each instalment its percentage of the total, rounded
// half away from zero to cents, the last one of an 'S' plan the remainder; an instalment of 0 or
// less gives none. The first of several instalments of an 'S' plan comes approved.
struct Parcela {
    invoices::Valor valor;
    double diasVencimento = 0;
    int aprovado = 0;
};
std::vector<Parcela> parcelasDoPlano(TQuery* plano, const invoices::Valor& total);

// The titles a CT-e's confirmed category proposes, in place of what the table held: from the
// carrier's instalment plan when the category and the carrier generate freight titles (the last
// instalment the remainder, whatever the plan's criterion; not editable), else one title from the
// bill and each element after it in cobr (editable). Gives whether the clerk may edit them.
struct TitulosCTe {
    TQuery* plano;            // the carrier's plan query, opened here
    TRxMemoryData* titulos;
    double codFornec;
    qint64 categoria;
    QString numeroNota, dataEmissao, valorTotal;
    Ref<IXMLNode> infCte;
};
bool propoeTitulosCTe(const TitulosCTe& t);

// An active material (NOME, UNIDADE_MEDIDA_PRINCIPAL) with the unit to propose for it
// (CODIGO_UNIDADE_MEDIDA): the document's unit when the material converts to it, else its main one.
std::unique_ptr<TQuery> materialAtivo(const Variant& codigo, const QString& unidade);
// Its statement and values, for a form that keeps the statement prepared.
QStringList sqlMaterialAtivo();
std::vector<std::pair<QString, Variant>> valoresMaterialAtivo(const Variant& codigo, const QString& unidade);
// A text into a memory table's field, cut to the field's size as the table keeps it.
void poeTexto(TField* f, const QString& texto);
// A text into a memory table's field whole: one longer than the field is refused with a message
// that names the field, never cut.
void poeTextoInteiro(TField* f, const QString& texto);

// The purchase orders linked to an import ("year/number" lines, blank ones skipped) as the
// markers of an IN list, each line bound as a value added to `valores`; empty when there are none.
QString ordensVinculadas(const QStringList& linhas, std::vector<std::pair<QString, Variant>>& valores);

// A code of the cost distribution as the integer it stands for ("5301", "5301.0"); 0 when none.
qint64 inteiroDistribuicao(const QString& texto);
// The description of a ledger account of the company (or of a company whose branches include
// it), and of a cost object; Null when there is none.
Variant descricaoContaContabil(const QString& conta, double empresa);
Variant descricaoObjetoCusto(const QString& codigo);

// A distribution row of 0 for the item the grid stands on, posted; the current row deleted, when
// there is one.
void incluiDistribuicao(TRxMemoryData* distribuicao, TDataSet* item);
void excluiLinha(TDataSet* t);

// The DANFE of the key, asked of the e-document manager the invoice list is configured for (the XML
// dialog's when the host opened it without the list) and opened; a reply pointing elsewhere than
// that manager, or a failed download, is reported.
void abreDanfe(const QString& chave);

// --- the IPI, PIS and COFINS groups of an item -------------------------------------------------------
// Every output is cleared; then the first variant whose CST has text gives what it carries, as
// the document writes it (IPINT before IPITrib; Aliq, NT, Outr, Qtde).
void leIPI(const Ref<IXMLNode>& IPI, QString& Aliquota, QString& Base, QString& Valor, QString& CST);
void leContribuicao(const Ref<IXMLNode>& tributo, const char* sigla, QString& Aliquota, QString& Base, QString& Valor,
                    QString& CST);

// --- the entry-tax rules of one item row --------------------------------------------------------------
struct ContextoRegra {
    qint64 categoria = 0;
    QString descricaoCategoria;
    QString ufOrigem, ufDestino;
    int natureza = 0;
    int enquadramento = 0;
    QString descricaoEnquadramento;
    qint64 idClassificacaoFiscal = 0;
    qint64 idEntidade = 0;
    QString nomeEmitente;
    TDateTime dataEntrada = 0;
    QString textoDataEntrada;
    QString produto, descricaoProduto;
};
// Each finds the row's rule and hands it to `aplica`, which writes it into the row; a missing rule
// raises its warning, and any other failure of the step (the writes' own checks included) raises
// with the step's wrapping text, so the caller's matching stops with the reason. A refusal already
// shown stays silent.
using AplicaRegra = std::function<void(const invoices::TRetornaRegra&)>;
// The arguments of the form's current item row, but the issuer's framing, which the form gives
// (as supplier, or as customer of a return).
template <class Form>
ContextoRegra contextoDoItem(const Form& f)
{
    ContextoRegra c;
    c.categoria = qint64(f.SeqCategoriaEntrada().IsNull() ? 0 : f.SeqCategoriaEntrada().AsFloat());
    c.descricaoCategoria = f.q_CategoriaEntrada->FieldByName(QStringLiteral("Descrição"))->AsString();
    c.ufOrigem = f.UF;
    c.ufDestino = f.UfEmpresa;
    c.natureza = f.NaturezaEstabelecimento;
    c.idClassificacaoFiscal = qint64(f.IdClassificacaoFiscal);
    c.idEntidade = qint64(f.IdEntidade);
    c.nomeEmitente = f.L_Remetente->Caption();
    c.dataEntrada = f.edt_Data->Date();
    c.textoDataEntrada = f.edt_Data->text();
    c.produto = f.RxMemoryData->FieldByName(QStringLiteral("ProdutoPara"))->AsString();
    c.descricaoProduto = f.RxMemoryData->FieldByName(QStringLiteral("ProdutoDescricao"))->AsString();
    return c;
}
void regraICMS(const ContextoRegra& c, const AplicaRegra& aplica);
void regraIPI(const ContextoRegra& c, const AplicaRegra& aplica);
void regraPisCofins(const ContextoRegra& c, const AplicaRegra& aplica);
// A rule's value as the text a code field takes; Null reads as empty.
QString textoRegra(const Variant& v);

// --- screens --------------------------------------------------------------------------------------
template <class T>
T* componente(QWidget* pai, const char* nome)
{
    T* c = new T(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}
ui::TLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, int x, int y, bool negrito = false);
void corDoTexto(QWidget* w, const QColor& cor);
ui::TGroupBox* grupo(QWidget* pai, const char* nome, const QString& titulo);

struct ColunaDef {
    const char* nome; // component name after the view's
    const char* titulo;
    const char* campo;
    int largura;
    int banda;
    bool somenteLeitura;
    bool botao;
};
ui::TcxGridColumn* criaColuna(ui::TcxGridTableView* view, const QString& prefixo, const ColunaDef& c, int posicao);
// The titles grid's supplier column: its button, and F3 in its cell, run the supplier search on
// the row they are pressed in.
void ligaPesquisaFornecedor(ui::TcxGridDBTableView* titulos, std::function<void(QObject*)> pesquisa);
// A table view over a data source with its columns.
ui::TcxGridDBTableView* criaGrade(ui::TcxGrid* grade, QObject* dono, const char* nomeView, TDataSource* fonte,
                                  const std::vector<ColunaDef>& colunas);
// The payable titles' group of a mapping form's lower panels, on the panels' left: the insert and
// delete buttons over the titles' grid, its value summed in the footer. The width, the columns and
// the hidden ones are the form's own (the current form's grid also carries the advance titles).
struct GrupoTitulos {
    ui::TGroupBox* grupo;
    ui::TPanel* botoes;
    ui::TSpeedButton* inserir;
    ui::TSpeedButton* excluir;
    ui::TcxGrid* grade;
    ui::TcxGridDBTableView* visao;
};
GrupoTitulos grupoTitulos(QWidget* paineis, QObject* dono, int largura, TDataSource* titulos,
                          const std::vector<ColunaDef>& colunas, const std::vector<const char*>& ocultas = {});


// The two hints under the header's first line (see de_para_comum_tela.h): what "Agrupar Qtde" means, and (in red) what the items wait for.
struct DicasCabecalho {
    ui::TLabel* agrupar;
    ui::TLabel* preenchimento;
};
DicasCabecalho dicasCabecalho(QWidget* c, int x, int yAgrupar, int yPreenchimento);

// The item grid under the header: the banded view over the items, its columns in order, the
// "Agrupar Qtde" column a check box and the net value summed in the footer. The form sets it as
// the grid's view once it has set its own columns up.
ui::TcxGridDBBandedTableView* gradeItens(QWidget* form, ui::TcxGrid*& grade, TDataSource* itens, const std::vector<const char*>& bandas,
                                         const std::vector<ColunaDef>& colunas);
// The cost distribution's columns (the widths of the two descriptions the form's own), and the
// related documents'.
std::vector<ColunaDef> colunasDistribuicao(int larguraConta, int larguraObjeto);
std::vector<ColunaDef> colunasDocRelacionados();

} // namespace korvel::xml_import::comum
