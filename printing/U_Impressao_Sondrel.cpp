// The single-page Sondrel forms: the generic one and the two plant forms. One routine walks the
// frame's steps; each form is a table of where it puts every field.
#include "printing/Extenso.h"
#include "printing/U_Impressao_Matricial.h"
#include "printing/quadro_matricial.h"

#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <vector>

namespace U_Impressao_Matricial {

using namespace korvel;
using namespace korvel::dotmatrix;
using namespace quadro;

namespace {

// One duplicate's place: lines below the block's first line, and the left or right column.
struct Duplicata {
    // Counted from 0, so the duplicate printed on the block's first line has linha 0.
    int linha;
    bool direita;
};

// Inherits the header and totals position tables, so one object goes whole to ImprimeCabecalho and
// ImprimeTotais while imprime reads the fields added here. A Pos holds line and column in that
// order; one that a form leaves unassigned keeps its default, which impF skips.
struct TLayoutSondrel : TQuadroCabecalho, TQuadroTotais {
    QString tag;
    // Kept apart from tag because the duplicates query receives its own; of the three tables,
    // Quimbra's fills it.
    QString tagDuplicatas;
    TPagina pagina;
    // Amount in words: first line and column, pieces of 80; line 0 when the form has none.
    Pos extenso;
    // Duplicates: the block's first line (0: the last line of the amount in words), the places
    // in the order of the rows, and the columns of number, due date and value on each side.
    int duplicatasLinha = 0;
    // The size of this list is also the limit of duplicates that get printed: 3 on the generic
    // form, 5 on Lostreno, 4 on Quimbra. Adding a place here is enough to print one more row.
    std::vector<Duplicata> duplicatas;
    int dupEsquerda[3] = {0, 0, 0};
    int dupDireita[3] = {0, 0, 0};
    // Items: the line before the first item and the columns.
    int itensBase = 0;
    TColunasItem colunas;
    int obsColuna = 0, obsLargura = 0;
    // Lines the item area may use, counting items and observation pieces together. None of the
    // tables changes it, so it holds for all three forms.
    int limite = 20;
    // Stub at the foot: the invoice number, and optionally the items again from a line.
    Pos numeroCanhoto;
    // 0 leaves the items off the stub, and then the cc columns below are not read.
    int canhotoItens = 0;
    int ccCodigo = 0, ccDescricao = 0, ccQuantidade = 0, ccUnitario = 0, ccTotal = 0;
};

const TLayoutSondrel& layoutGenerico()
{
    // Built once, on the first call, and kept for the rest of the program, so the reference
    // returned stays valid. The l inside the lambda is a separate object that is copied or moved
    // into this one.
    static const TLayoutSondrel l = [] {
        TLayoutSondrel l;
        l.tag = QStringLiteral("/*PRG#7783*/");
        l.pagina = {S20cpp, 160, 86, Oito, true};
        l.numero = {4, 117};
        l.xx = {6, 116};
        l.natDescricao = {12, 1};
        l.natCodigo = {12, 51};
        l.razao = {16, 1};
        l.cgc = {16, 96};
        l.emissao = {16, 140};
        l.endereco = {19, 1};
        l.cep = {19, 112};
        l.entrada = {19, 140};
        l.cidade = {21, 1};
        l.fone = {21, 61};
        l.uf = {21, 89};
        l.ie = {21, 96};
        l.hora = {21, 140};
        l.extenso = {27, 14};
        l.duplicatas = {{0, false}, {1, false}, {2, false}};
        l.dupEsquerda[0] = 101, l.dupEsquerda[1] = 123, l.dupEsquerda[2] = 145;
        // The line counter is raised before each item, so the first one prints on 33. Twenty lines
        // end on 52, above the totals on 56.
        l.itensBase = 32;
        l.colunas = {1, 11, 84, 97, 113, 135, 149};
        l.obsColuna = 11, l.obsLargura = 80;
        l.baseIcms = {56, 19}, l.valorIcms = {56, 50}, l.zero1 = {56, 85}, l.zero2 = {56, 115}, l.totalProdutos = {56, 145};
        l.frete = {59, 19}, l.zero3 = {59, 50}, l.zero4 = {59, 85}, l.valorIpi = {59, 115}, l.valorTotal = {59, 145};
        l.transportadora = {63, 2}, l.tipoFrete = {63, 95}, l.placa = {63, 100}, l.cgcTransportadora = {63, 126};
        l.enderecoTransportadora = {65, 2}, l.cidadeTransportadora = {65, 90}, l.ufTransportadora = {65, 120},
        l.ieTransportadora = {65, 126};
        l.volumes = {68, 11}, l.especie = {68, 20}, l.pesoBruto = {68, 120}, l.pesoLiquido = {68, 146};
        return l;
    }();
    return l;
}

const TLayoutSondrel& layoutLostreno()
{
    static const TLayoutSondrel l = [] {
        TLayoutSondrel l;
        l.tag = QStringLiteral("/*PRG#7783*/");
        l.pagina = {S20cpp, 150, 96, Oito, true};
        l.xx = {3, 100};
        l.numero = {3, 120};
        l.natDescricao = {8, 5};
        l.natCodigo = {8, 48};
        l.razao = {11, 5};
        l.cgc = {11, 92};
        l.emissao = {11, 123};
        l.endereco = {13, 5};
        l.cep = {13, 104};
        l.entrada = {13, 123};
        l.cidade = {15, 5};
        l.fone = {15, 61};
        l.uf = {15, 83};
        l.ie = {15, 92};
        l.hora = {15, 123};
        l.duplicatasLinha = 17;
        // Rows fill left then right, line by line: 17 left, 17 right, 18 left, 18 right. The fifth
        // goes to 19 right, the left place of that line being skipped.
        l.duplicatas = {{0, false}, {0, true}, {1, false}, {1, true}, {2, true}};
        l.dupEsquerda[0] = 12, l.dupEsquerda[1] = 38, l.dupEsquerda[2] = 57;
        l.dupDireita[0] = 79, l.dupDireita[1] = 104, l.dupDireita[2] = 123;
        l.itensBase = 21;
        l.colunas = {9, 16, 82, 91, 104, 122, 134};
        l.obsColuna = 16, l.obsLargura = 122;
        l.baseIcms = {43, 21}, l.valorIcms = {43, 46}, l.zero1 = {43, 75}, l.zero2 = {43, 101}, l.totalProdutos = {43, 126};
        l.frete = {45, 21}, l.zero3 = {45, 46}, l.zero4 = {45, 75}, l.valorIpi = {45, 101}, l.valorTotal = {45, 126};
        l.transportadora = {48, 5}, l.tipoFrete = {48, 89}, l.placa = {48, 92}, l.cgcTransportadora = {48, 120};
        l.enderecoTransportadora = {50, 5}, l.cidadeTransportadora = {50, 74}, l.ufTransportadora = {50, 102},
        l.ieTransportadora = {50, 120};
        l.volumes = {52, 11}, l.especie = {52, 32}, l.pesoBruto = {52, 100}, l.pesoLiquido = {52, 120};
        l.numeroCanhoto = {66, 118};
        // The items are printed a second time from this line; with the 20 that limite allows, the
        // last falls on 91.
        l.canhotoItens = 72;
        l.ccCodigo = 9, l.ccDescricao = 17, l.ccQuantidade = 101, l.ccUnitario = 108, l.ccTotal = 122;
        return l;
    }();
    return l;
}

const TLayoutSondrel& layoutQuimbra()
{
    static const TLayoutSondrel l = [] {
        TLayoutSondrel l;
        l.tag = QStringLiteral("/*PRG#7921*/");
        l.tagDuplicatas = QStringLiteral("/*PRG#7921*/");
        l.pagina = {S20cpp, 150, 96, Oito, true};
        l.xx = {2, 85};
        l.numero = {2, 120};
        l.natDescricao = {7, 5};
        l.natCodigo = {7, 47};
        l.razao = {10, 5};
        l.cgc = {11, 88};
        l.emissao = {11, 123};
        l.endereco = {12, 5};
        // The one table of the three that gives the district a place.
        l.bairro = {13, 81};
        l.cep = {13, 104};
        l.entrada = {13, 123};
        l.cidade = {14, 5};
        l.fone = {15, 61};
        l.uf = {15, 81};
        l.ie = {15, 92};
        l.hora = {15, 123};
        l.duplicatasLinha = 17;
        l.duplicatas = {{0, false}, {0, true}, {1, false}, {1, true}};
        l.dupEsquerda[0] = 12, l.dupEsquerda[1] = 38, l.dupEsquerda[2] = 57;
        l.dupDireita[0] = 79, l.dupDireita[1] = 104, l.dupDireita[2] = 123;
        l.itensBase = 20;
        // The values follow the order of TColunasItem, not that of the paper: here the fourth
        // column, 72, lies to the left of the third, 87.
        l.colunas = {6, 16, 87, 72, 100, 118, 133};
        l.obsColuna = 16, l.obsLargura = 122;
        l.baseIcms = {39, 21}, l.valorIcms = {39, 46}, l.zero1 = {39, 75}, l.zero2 = {39, 101}, l.totalProdutos = {39, 126};
        l.frete = {41, 21}, l.zero3 = {41, 46}, l.zero4 = {41, 75}, l.valorIpi = {41, 101}, l.valorTotal = {41, 126};
        l.transportadora = {44, 5}, l.tipoFrete = {45, 89}, l.placa = {45, 92}, l.cgcTransportadora = {45, 118};
        l.enderecoTransportadora = {46, 5}, l.cidadeTransportadora = {47, 74}, l.ufTransportadora = {47, 102},
        l.ieTransportadora = {47, 120};
        l.volumes = {48, 11}, l.especie = {48, 32}, l.pesoBruto = {49, 100}, l.pesoLiquido = {49, 120};
        // canhotoItens stays 0, so this stub carries the number without the items.
        l.numeroCanhoto = {64, 118};
        return l;
    }();
    return l;
}

// Skips a field the form has no place for, so the caller can print it without asking which form is
// in use. The generic form has no stub number, for example.
void impF(TRDprint* p, const Pos& pos, const QString& texto, const TFonte& fonte)
{
    if (pos.usado())
        p->ImpF(pos.l, pos.c, texto, fonte);
}

// Both queries are opened and the header is checked before the printer is, so a missing invoice is
// dealt with before any output starts. The order on the page is header, words, duplicates, items,
// observation, totals and stub; the duplicates depend on where the words ended, and the
// observation on where the items ended.
void imprime(QObject* owner, TRDprint* p, double chave, const TLayoutSondrel& l)
{
    // Stays null on forms without the amount in words, and the printing step below tests for that.
    std::unique_ptr<korvel::printing::TExtenso> extenso;
    if (l.extenso.usado())
        extenso = std::make_unique<korvel::printing::TExtenso>();
    std::unique_ptr<TQuery> cab = AbreConsulta(owner, SQLCabecalho(l.tag), chave);
    std::unique_ptr<TQuery> dup = AbreConsulta(owner, SQLDuplicatas(l.tagDuplicatas), chave);
    std::unique_ptr<TQuery> itens;
    if (cab->IsEmpty())
        NotaSemCabecalho(chave);

    ConfiguraPagina(p, l.pagina);
    p->Abrir();
    TDocumento documento(p);
    // These helpers read whichever row cab stands on, so they must be used before cab->Next().
    auto campo = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome)); };
    auto texto = [&](const char* nome) { return campo(nome)->AsString(); };
    auto valor = [&](const char* nome) { return campo(nome)->AsFloat(); };

    while (!cab->Eof()) {
        ImprimeCabecalho(p, *cab, l);

        // Amount in words: pieces of 80, the line counter on the last one printed.
        int linha = l.extenso.l;
        if (extenso) {
            extenso->SetValue(valor("VALOR_TOTAL"));
            const QString palavras = extenso->Text().toUpper();
            extenso.reset();
            for (int i = 0; i < 3; ++i) {
                // Cuts 100 characters into 80 and 20; the third piece is then empty and takes no
                // line. Anything beyond 240 characters is not printed.
                const QString pedaco = palavras.mid(i * 80, 80);
                if (pedaco.isEmpty())
                    continue;
                // Stepping before printing, and not for the first piece, leaves linha on the last
                // line used. A 100-character text starting on 27 leaves 28, which the duplicates
                // may use as their start.
                if (i > 0)
                    ++linha;
                p->Imp(linha, l.extenso.c, U_Utilitarios_Texto::RemoveAcentos(pedaco));
            }
        }

        // Duplicates: every row is walked, only the form's places are printed.
        if (!dup->IsEmpty()) {
            const int inicio = l.duplicatasLinha ? l.duplicatasLinha : linha;
            int n = 0;
            for (dup->First(); !dup->Eof(); dup->Next(), ++n) {
                if (n >= int(l.duplicatas.size()))
                    continue;
                const Duplicata& d = l.duplicatas[n];
                const int* col = d.direita ? l.dupDireita : l.dupEsquerda;
                const int ln = inicio + d.linha;
                p->Imp(ln, col[0], dup->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString());
                p->Imp(ln, col[1], dup->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsString());
                p->Imp(ln, col[2], DinheiroAlinhado(dup->FieldByName(QStringLiteral("VALOR"))->AsFloat()));
            }
        }
        dup->Close();

        // Items, one per line.
        itens = AbreConsulta(owner, SQLItens(l.tag, false), chave);
        linha = l.itensBase;
        // Counts the lines used by items and observation pieces, for the check against limite. It
        // is separate from linha, which is an absolute position on the page.
        int area = 0;
        // Captures the itens pointer by reference, so the same helper serves this loop and the
        // second pass for the stub.
        auto item = [&](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
        for (; !itens->Eof(); itens->Next()) {
            ++linha;
            ++area;
            ImprimeItem(p, linha, *itens, l.colunas);
        }

        // Observation pieces right below the last item.
        ++linha;
        for (const QString& pedaco : PedacosObservacao(texto("OBSERVACOES"), l.obsLargura)) {
            // An empty piece takes neither a line nor a share of the limit.
            if (pedaco.isEmpty())
                continue;
            p->Imp(linha, l.obsColuna, pedaco);
            ++linha;
            ++area;
        }

        // Eighteen items and two observation pieces make 20 and pass; a third piece makes 21 and
        // stops here. The stop comes before the totals and before MarcaImpressa, so a refused
        // invoice is not marked as printed.
        if (area > l.limite) {
            ui::MessageDlg(QStringLiteral("A nota possui mais itens que o permitido!"), ui::mtInformation, {ui::mbOK});
            Abort();
        }

        ImprimeTotais(p, *cab, l);

        // Stub.
        impF(p, l.numeroCanhoto, NumeroNota(valor("NOTA_ENTRADA")), {expandido});
        if (l.canhotoItens) {
            linha = l.canhotoItens;
            // The first pass left the query at its end, so it has to be rewound before the items
            // are printed again.
            for (itens->First(); !itens->Eof(); itens->Next(), ++linha) {
                p->Imp(linha, l.ccCodigo, item("CODIGO_MATERIAL")->AsString());
                p->Imp(linha, l.ccDescricao, item("DESCRICAO")->AsString().left(40));
                // A quantity, unit value or total that is zero or negative leaves its place on the
                // stub blank.
                if (item("QUANTIDADE_UND")->AsFloat() > 0)
                    p->Imp(linha, l.ccQuantidade, Quantidade(item("QUANTIDADE_UND")->AsFloat()));
                if (item("VALOR_UNITARIO")->AsFloat() > 0)
                    p->Imp(linha, l.ccUnitario, DinheiroAlinhado(item("VALOR_UNITARIO")->AsFloat()));
                if (item("VALOR_TOTAL")->AsFloat() > 0)
                    p->Imp(linha, l.ccTotal, DinheiroAlinhado(item("VALOR_TOTAL")->AsFloat()));
            }
        }

        cab->Next();
        p->Novapagina();
        documento.Fecha();
        // Runs after the document has been closed, so an exception during printing leaves the
        // invoice unmarked. It works from chave, so having moved cab on does not affect it.
        MarcaImpressa(chave, QStringLiteral("UPDATE %1 KORVEL_MAT.NOTA_ENTRADA").arg(l.tag));
    }
}

} // namespace

// The plant functions do not look at the company again, so calling one directly prints its form
// for any invoice, and going through them from here cannot loop back.
void ImprimeNotaEntradaSondrel(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    // The plants' invoices come out on their own forms whichever Sondrel form was asked for.
    const Variant empresa = EmpresaDaNota(SequencialNotaEntrada, QStringLiteral("SELECT codigo_empresa"));
    // The null test has to come first: an invoice with no company found falls through to the
    // generic form.
    if (!empresa.IsNull() && empresa.AsInteger() == 4) {
        ImprimeNotaEntradaSondrelLostreno(Owner, Printer, SequencialNotaEntrada);
        return;
    }
    if (!empresa.IsNull() && empresa.AsInteger() == 5) {
        ImprimeNotaEntradaSondrelQuimbra(Owner, Printer, SequencialNotaEntrada);
        return;
    }
    imprime(Owner, Printer, SequencialNotaEntrada, layoutGenerico());
}

void ImprimeNotaEntradaSondrelLostreno(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprime(Owner, Printer, SequencialNotaEntrada, layoutLostreno());
}

void ImprimeNotaEntradaSondrelQuimbra(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprime(Owner, Printer, SequencialNotaEntrada, layoutQuimbra());
}

} // namespace U_Impressao_Matricial
