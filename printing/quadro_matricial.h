#pragma once
// What the dot-matrix layouts share: the page set-up, the header, item and duplicate queries by
// tag, the number formats and the tax-number mask, the print mark, the company of an invoice
// for the hand-over, and the guard that discards a document a routine leaves unfinished.
#include "platform/dotmatrix/rdprint.h"

#include <QString>
#include <QStringList>
#include <memory>

class QObject;
namespace korvel {
class TDatabase;
class TQuery;
class Variant;
}

namespace U_Impressao_Matricial::quadro {

using korvel::dotmatrix::TFonte;
using korvel::dotmatrix::TRDprint;

// A place on the form; a line of 0 means the layout does not print the field.
struct Pos {
    int l = 0;
    int c = 0;
    bool usado() const { return l > 0; }
};

struct TPagina {
    korvel::dotmatrix::TTamanhoFonte Fonte = korvel::dotmatrix::S20cpp;
    int Colunas = 160;
    int Linhas = 86;
    korvel::dotmatrix::TLPP LPP = korvel::dotmatrix::Oito;
    bool Gerenciador = true;
};
// The totals, the carrier and the volumes: the same fields in the same order on every form that
// prints them there, each layout with its own places.
struct TQuadroTotais {
    Pos baseIcms, valorIcms, zero1, zero2, totalProdutos, frete, zero3, zero4, valorIpi, valorTotal;
    Pos transportadora, tipoFrete, placa, cgcTransportadora, enderecoTransportadora, cidadeTransportadora,
        ufTransportadora, ieTransportadora;
    Pos volumes, especie, pesoBruto, pesoLiquido;
};

// The invoice's header: its number (expanded) and mark, nature of the operation, supplier and
// dates; the same fields in the same order on every form that prints them so.
struct TQuadroCabecalho {
    Pos xx, numero, natDescricao, natCodigo, razao, cgc, emissao, endereco, bairro, cep, entrada, cidade, fone, uf, ie, hora;
};

// The columns of an item line: code, description, unit, quantity, unit price, total and ICMS rate.
struct TColunasItem {
    int codigo = 0, descricao = 0, unidade = 0, quantidade = 0, unitario = 0, total = 0, icms = 0;
};

// The connection the layouts' queries run on.
inline const QString kDataBase = QStringLiteral("Data_Base");

// Writes the page properties to the caller's component; its other settings stay as they are.
void ConfiguraPagina(TRDprint* printer, const TPagina& pagina);

// Prints the text at the place, when the layout prints the field.
void imp(TRDprint* p, const Pos& pos, const QString& texto);
// Prints the totals, carrier and volumes of the header row the query stands on.
void ImprimeTotais(TRDprint* p, korvel::TQuery& cab, const TQuadroTotais& l);
// Prints the header of the row the query stands on.
void ImprimeCabecalho(TRDprint* p, korvel::TQuery& cab, const TQuadroCabecalho& l);
// Prints the item the query stands on at the line; quantity, prices and rate only when above 0.
void ImprimeItem(TRDprint* p, int linha, korvel::TQuery& itens, const TColunasItem& c);
// Stops the print of an invoice with more items than the form holds.
void limiteExcedido();

// The statements by role, with the layout's tag comment ("/*PRG#7783*/").
QStringList SQLCabecalho(const QString& tag);
// The same header with the partner from the supplier register and without the time of printing;
// an empty tag leaves the statement untagged.
QStringList SQLCabecalhoFornecedor(const QString& tag);
QStringList SQLItens(const QString& tag, bool quantidadeItens);
QStringList SQLDuplicatas(const QString& tag);

// A query on Data_Base owned by the owner argument, with the invoice key bound as a float.
std::unique_ptr<korvel::TQuery> AbreConsulta(QObject* owner, const QStringList& sql, double chave);

// The invoice's company from the hand-over query (null when the invoice does not exist).
korvel::Variant EmpresaDaNota(double chave, const QString& primeiraLinha);

// Sets USO_INTERNO = 'I' in a transaction of its own: on the shared connection when it holds
// nothing pending, else on a second connection, so that another form's pending changes are
// neither committed nor lost by the print.
void MarcaImpressa(double chave, const QString& linhaUpdate);

// The connection a print's own transaction runs on: the shared one when it holds nothing pending,
// else a second one opened with its parameters and kept in `propria` (its name begins with
// `prefixo`), so that another form's pending changes are neither committed nor lost by the print.
korvel::TDatabase* ConexaoDaImpressao(const QString& prefixo, std::unique_ptr<korvel::TDatabase>& propria);

// The print mark held until the form has gone out: the constructor sets USO_INTERNO = 'I' in a
// transaction of its own (on the shared connection when it holds nothing pending, else on a
// second connection), so that a row another workstation holds stops the print before anything
// goes out; Confirma commits it once the form is out, and without Confirma (a print that failed)
// it is rolled back and the invoice stays unprinted.
class TMarcaPendente {
public:
    TMarcaPendente(double chave, const QString& linhaUpdate);
    ~TMarcaPendente();
    TMarcaPendente(const TMarcaPendente&) = delete;
    TMarcaPendente& operator=(const TMarcaPendente&) = delete;
    void Confirma();

private:
    void desfaz() noexcept;
    std::unique_ptr<korvel::TDatabase> propria_;
    korvel::TDatabase* db_ = nullptr;
    bool pendente_ = false;
};

// Raised instead of printing nothing when the header query finds no row: names what the
// invoice lacks (the invoice itself, its client, the client's entity, company or category).
[[noreturn]] void NotaSemCabecalho(double chave);
// The same for the forms that take the partner from the supplier register.
[[noreturn]] void NotaSemCabecalhoFornecedor(double chave);

// Number formats of the forms.
QString NumeroNota(double v);           // "000000"
QString Dinheiro(double v);             // "###,###,##0.00"
QString DinheiroAlinhado(double v);     // money right-aligned in 10
QString Quantidade(double v);           // "00#.###"
QString Aliquota(double v);             // "#0.0"
QString MascaraCGC(const QString& cgc); // CNPJ or CPF separators
// Blanks in front of the text up to the width; a text as long or longer comes back unchanged.
QString AlinhaDireita(const QString& texto, int largura);

// The observation text joined into one line and cut into up to three pieces of the width.
QStringList PedacosObservacao(const QString& observacoes, int largura);

// Discards the open document when the routine leaves before handing it over, so that the next
// print with the same component can open a new one.
class TDocumento {
public:
    explicit TDocumento(TRDprint* printer) : printer_(printer) {}
    ~TDocumento();
    TDocumento(const TDocumento&) = delete;
    TDocumento& operator=(const TDocumento&) = delete;
    // The set-up dialog on the component's first print, then the document goes out; false when
    // nothing was sent.
    bool Fecha();

private:
    TRDprint* printer_;
    bool fechado_ = false;
};

} // namespace U_Impressao_Matricial::quadro
