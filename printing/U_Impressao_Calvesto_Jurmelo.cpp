// Calvesto and Jurmelo: one single-page form with two sets of positions, the partner from the
// supplier register, no duplicates and no amount in words. The invoices of company 3 always come
// out on that company's own form, with its amount in words and two duplicates.
#include "printing/Extenso.h"
#include "printing/U_Impressao_Matricial.h"
#include "printing/quadro_matricial.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

namespace U_Impressao_Matricial {

using namespace korvel;
using namespace korvel::dotmatrix;
using namespace quadro;

namespace {

// The header without the mark and the time of entry.
struct TLayoutCalvesto : TQuadroCabecalho, TQuadroTotais {
    // Header and totals positions are inherited, so one layout object can be handed as it is to
    // both ImprimeCabecalho and ImprimeTotais; the page, F and the item columns are used by
    // imprimeCalvesto itself.
    TPagina pagina;
    int F = 0;  // the line before the first item
    TColunasItem colunas;
};

// The forms of this file print each row of the totals, carrier and volumes block on one line:
// its five lines, then the columns of each row.
struct TLinhasQuadro {
    // The layouts fill this struct by position, and all its values are plain integers. Reordering
    // the fields would still compile and would move boxes on every form.
    int totais1, totais2, transporte1, transporte2, volumes;
    int colunasTotais[5];
    int colunasTransporte1[4];  // carrier, freight kind, plate, tax number
    int colunasTransporte2[4];  // address, city, state, state registration
    int colunasVolumes[4];      // quantity, kind, gross and net weight
};

void quadroEmLinhas(TQuadroTotais& q, const TLinhasQuadro& l)
{
    const int* t = l.colunasTotais;
    q.baseIcms = {l.totais1, t[0]}, q.valorIcms = {l.totais1, t[1]}, q.zero1 = {l.totais1, t[2]}, q.zero2 = {l.totais1, t[3]};
    q.totalProdutos = {l.totais1, t[4]};
    q.frete = {l.totais2, t[0]}, q.zero3 = {l.totais2, t[1]}, q.zero4 = {l.totais2, t[2]}, q.valorIpi = {l.totais2, t[3]};
    q.valorTotal = {l.totais2, t[4]};
    Pos* transporte1[] = {&q.transportadora, &q.tipoFrete, &q.placa, &q.cgcTransportadora};
    Pos* transporte2[] = {&q.enderecoTransportadora, &q.cidadeTransportadora, &q.ufTransportadora, &q.ieTransportadora};
    Pos* volumes[] = {&q.volumes, &q.especie, &q.pesoBruto, &q.pesoLiquido};
    for (int i = 0; i < 4; ++i) {
        *transporte1[i] = {l.transporte1, l.colunasTransporte1[i]};
        *transporte2[i] = {l.transporte2, l.colunasTransporte2[i]};
        *volumes[i] = {l.volumes, l.colunasVolumes[i]};
    }
}

const TLayoutCalvesto& layoutCalvesto()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // returned reference. The positions are const afterwards, which lets every print share them.
    static const TLayoutCalvesto l = [] {
        TLayoutCalvesto l;
        l.pagina = {S20cpp, 160, 86, Oito, true};
        l.numero = {6, 113};
        l.natDescricao = {14, 12}, l.natCodigo = {14, 56};
        l.razao = {18, 12}, l.cgc = {18, 101}, l.emissao = {18, 140};
        l.endereco = {20, 12}, l.cep = {20, 112}, l.entrada = {20, 140};
        l.cidade = {23, 12}, l.fone = {23, 65}, l.uf = {23, 91}, l.ie = {23, 98};
        l.F = 28;
        l.colunas = {12, 22, 91, 96, 109, 133, 147};
        quadroEmLinhas(l, {57, 59, 63, 65, 68, {23, 52, 83, 111, 141}, {12, 93, 100, 126},
                           {12, 85, 118, 124}, {15, 38, 120, 141}});
        return l;
    }();
    return l;
}

const TLayoutCalvesto& layoutJurmelo()
{
    static const TLayoutCalvesto l = [] {
        TLayoutCalvesto l;
        l.pagina = {S20cpp, 160, 100, Oito, true};
        l.numero = {1, 127};
        l.natDescricao = {11, 12}, l.natCodigo = {11, 59};
        l.razao = {15, 12}, l.cgc = {15, 114}, l.emissao = {15, 149};
        // Jurmelo also places the district, which Calvesto's layout leaves at its default
        // position.
        l.endereco = {17, 12}, l.bairro = {17, 89}, l.cep = {17, 121}, l.entrada = {17, 149};
        l.cidade = {20, 12}, l.fone = {20, 66}, l.uf = {20, 98}, l.ie = {20, 106};
        l.F = 25;
        l.colunas = {11, 21, 99, 109, 124, 145, 157};
        quadroEmLinhas(l, {58, 61, 65, 67, 70, {23, 52, 83, 111, 141}, {12, 102, 107, 133},
                           {12, 87, 128, 133}, {15, 28, 120, 145}});
        return l;
    }();
    return l;
}

void imprimeCalvesto(QObject* owner, TRDprint* p, double chave, const TLayoutCalvesto& l)
{
    // The header is checked before the printer is opened, so an invoice without one starts no
    // document.
    std::unique_ptr<TQuery> cab = AbreConsulta(owner, SQLCabecalhoFornecedor(QStringLiteral("/*PRG#7873*/")), chave);
    if (cab->IsEmpty())
        NotaSemCabecalhoFornecedor(chave);
    std::unique_ptr<TQuery> itens;

    ConfiguraPagina(p, l.pagina);
    p->Abrir();
    TDocumento documento(p);
    auto texto = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsString(); };

    while (!cab->Eof()) {
        ImprimeCabecalho(p, *cab, l);

        itens = AbreConsulta(owner, SQLItens(QStringLiteral("/*PRG#7783*/"), false), chave);
        int linha = l.F;
        int area = 0;
        for (; !itens->Eof(); itens->Next()) {
            ++linha;
            ++area;
            ImprimeItem(p, linha, *itens, l.colunas);
        }
        // One blank line between the items and the observation.
        linha += 2;
        for (const QString& pedaco : PedacosObservacao(texto("OBSERVACOES"), 133)) {
            if (pedaco.isEmpty())
                continue;
            p->Imp(linha, 22, pedaco);
            ++linha;
            ++area;
        }
        // Items and observation lines share one allowance of 20, the blank line not counted. With
        // both present, twenty lines end on 49 for Calvesto and 46 for Jurmelo, above their totals
        // on 57 and 58.
        if (area > 20)
            limiteExcedido();

        // Must come before cab->Next(), because the totals are read from the header's current row.
        ImprimeTotais(p, *cab, l);

        cab->Next();
        p->Novapagina();
        documento.Fecha();
        // Written after the document is closed, so an exception while printing leaves the invoice
        // without the mark.
        MarcaImpressa(chave, QStringLiteral(" UPDATE /*PRG#7873*/ KORVEL_MAT.NOTA_ENTRADA "));
    }
}

// The totals, carrier and volumes of company 3's form.
const TQuadroTotais& quadroEmpresa3()
{
    // Only the totals block goes through the shared routine; this form's header and items are
    // placed by hand in the routine below.
    static const TQuadroTotais l = [] {
        TQuadroTotais l;
        quadroEmLinhas(l, {66, 68, 71, 73, 75, {19, 48, 77, 104, 133}, {2, 85, 90, 126},
                           {2, 90, 105, 126}, {11, 20, 106, 133}});
        return l;
    }();
    return l;
}

// The form of company 3's invoices, reached only through the two routines above.
void ImprimeNotaEntradaCalvestoEmpresa3(QObject* owner, TRDprint* p, double chave)
{
    // The tag is an SQL comment, so it changes nothing in what the queries return.
    const QString tag = QStringLiteral("/*PRG#7783*/");
    auto extenso = std::make_unique<korvel::printing::TExtenso>();
    std::unique_ptr<TQuery> cab = AbreConsulta(owner, SQLCabecalhoFornecedor(tag), chave);
    if (cab->IsEmpty())
        NotaSemCabecalhoFornecedor(chave);
    std::unique_ptr<TQuery> dup = AbreConsulta(owner, SQLDuplicatas(QString()), chave);
    std::unique_ptr<TQuery> itens;

    ConfiguraPagina(p, {S20cpp, 160, 86, Oito, true});
    p->Abrir();
    TDocumento documento(p);
    auto texto = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsString(); };
    auto valor = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsFloat(); };

    while (!cab->Eof()) {
        p->Imp(7, 116, QStringLiteral("XX"));
        p->ImpF(5, 116, NumeroNota(valor("NOTA_ENTRADA")), {expandido});
        p->Imp(12, 6, texto("DESCRICAO_NATUREZA_OPERACAO").left(40));
        p->Imp(12, 1, texto("CODIGO_NATUREZA_OPERACAO"));
        p->Imp(15, 1, texto("RAZAO_SOCIAL_FORNECEDOR"));
        p->Imp(15, 96, MascaraCGC(texto("CGC_FORNECEDOR")));
        p->Imp(15, 136, texto("DATA_EMISSAO"));
        p->Imp(17, 1, texto("ENDERECO_FORNECEDOR"));
        p->Imp(17, 112, texto("CEP_FORNECEDOR"));
        p->Imp(17, 136, texto("DATA_ENTRADA"));
        p->Imp(19, 1, texto("CIDADE_FORNECEDOR"));
        p->Imp(19, 63, texto("FONE_FORNECEDOR"));
        p->Imp(19, 89, texto("UF_FORNECEDOR"));
        p->Imp(19, 96, texto("IE_FORNECEDOR"));

        extenso->SetValue(valor("VALOR_TOTAL"));
        const QString palavras = extenso->Text().toUpper().left(80);
        extenso.reset();
        if (!palavras.isEmpty())
            p->Imp(22, 58, U_Utilitarios_Texto::RemoveAcentos(palavras));

        int linha = 22;
        int n = 0;
        for (dup->First(); !dup->Eof(); dup->Next(), ++n) {
            if (n >= 2)
                continue;
            linha = 22 + n;
            p->Imp(linha, 1, dup->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString());
            p->Imp(linha, 40, dup->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsString());
            p->Imp(linha, 22, DinheiroAlinhado(dup->FieldByName(QStringLiteral("VALOR"))->AsFloat()));
        }
        dup->Close();

        QStringList sql = SQLItens(tag, false);
        // indexOf matches a whole line, leading blanks included, and the new column goes right
        // after it. If that line were reworded in SQLItens, indexOf would give -1 and the column
        // would land at position 0, before the SELECT, making the statement invalid.
        sql.insert(sql.indexOf(QStringLiteral("       I.CODIGO_SITUACAO_TRIBUTARIA,")) + 1,
                   QStringLiteral("       C.CODIGO_CLASSIFICACAO,"));
        itens = AbreConsulta(owner, sql, chave);
        auto item = [&](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
        linha = 29;
        int area = 0;
        for (; !itens->Eof(); itens->Next()) {
            ++linha;
            ++area;
            p->Imp(linha, 1, item("CODIGO_MATERIAL")->AsString());
            p->Imp(linha, 11, item("DESCRICAO")->AsString().left(40));
            p->Imp(linha, 65, item("CODIGO_CLASSIFICACAO")->AsString());
            p->Imp(linha, 70, item("CODIGO_SITUACAO_TRIBUTARIA")->AsString());
            p->Imp(linha, 77, item("UNIDADE_ENTRADA")->AsString());
            if (item("QUANTIDADE_UND")->AsFloat() > 0)
                p->Imp(linha, 87, Quantidade(item("QUANTIDADE_UND")->AsFloat()));
            if (item("VALOR_UNITARIO")->AsFloat() > 0)
                p->Imp(linha, 97, DinheiroAlinhado(item("VALOR_UNITARIO")->AsFloat()));
            if (item("VALOR_TOTAL")->AsFloat() > 0)
                p->Imp(linha, 119, DinheiroAlinhado(item("VALOR_TOTAL")->AsFloat()));
            if (item("ALIQUOTA_ICMS")->AsFloat() > 0)
                p->Imp(linha, 131, Aliquota(item("ALIQUOTA_ICMS")->AsFloat()));
        }
        ++linha;
        for (const QString& pedaco : PedacosObservacao(texto("OBSERVACOES"), 80)) {
            if (pedaco.isEmpty())
                continue;
            p->Imp(linha, 11, pedaco);
            ++linha;
            ++area;
        }
        if (area > 20)
            limiteExcedido();

        ImprimeTotais(p, *cab, quadroEmpresa3());

        cab->Next();
        p->Novapagina();
        documento.Fecha();
        MarcaImpressa(chave, QStringLiteral(" UPDATE /*PRG#7783*/ KORVEL_MAT.NOTA_ENTRADA "));
    }
}

// Company 3's invoices go to its own form whichever of the two forms was asked for; the call
// then returns normally, as the plants' hand-over of the Sondrel forms does.
void imprimeComEntrega(QObject* owner, TRDprint* p, double chave, const TLayoutCalvesto& l)
{
    // The company is looked up before any form is opened, since it decides which one is printed.
    const Variant empresa = EmpresaDaNota(chave, QStringLiteral("SELECT codigo_empresa"));
    // The null test has to come first, as AsInteger needs a value. An invoice without a company
    // goes to the form that was asked for.
    if (!empresa.IsNull() && empresa.AsInteger() == 3) {
        ImprimeNotaEntradaCalvestoEmpresa3(owner, p, chave);
        return;
    }
    imprimeCalvesto(owner, p, chave, l);
}

} // namespace

// Differs from the Jurmelo entry below only in the layout passed on, so a change to the printing
// steps in imprimeCalvesto affects both forms.
void ImprimeNotaEntradaCalvesto(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeComEntrega(Owner, Printer, SequencialNotaEntrada, layoutCalvesto());
}

void ImprimeNotaEntradaJurmelo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeComEntrega(Owner, Printer, SequencialNotaEntrada, layoutJurmelo());
}

} // namespace U_Impressao_Matricial
