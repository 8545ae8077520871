// The clerk's road on the demo database, as ANA.SOUZA walks it: documents of our own, written to
// the NF-e 4.00 and CT-e 3.00/4.00 layouts, collected for company 1 and imported one after
// another in one session from the import tab of one invoice list, each through the mapping form
// with only the clerk's part typed (entry date, category, the material of a code never bought)
// and closed by the save. For each, what was saved of the document (header, items, tax lines,
// titles) against the document, and the status the close left.
//
// The cases run in the order of the table, on one database and one list: a later document finds
// what an earlier one taught (the learnt codes, the NF-e a CT-e carries).
#include "fixture_de_para.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "xml_import/textos_gravacao.h"

#include <algorithm>
#include <functional>
#include <memory>

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;
namespace tg = korvel::xml_import::txt_gravacao;

namespace estrada_importacao_test {

// --- the documents ---------------------------------------------------------------------------

// An item's <imposto>: an ICMS group, and the IPI, PIS and COFINS groups (the defaults when empty).
QString imposto(const QString& icms, const QString& ipi = {}, const QString& pis = {}, const QString& cofins = {}, const QString& base = {})
{
    // The base only feeds the default PIS and COFINS groups; a caller that passes both groups
    // itself must write the base inside them. The amounts in the defaults stay 0.00 although
    // 625.00 at 1.65 percent makes 10.31, and the expected items carry 10,31, so the saved tax
    // cannot have been copied from these fields.
    const QString b = base.isEmpty() ? QStringLiteral("625.00") : base;
    return QStringLiteral("<ICMS>") + icms + QStringLiteral("</ICMS>")
           + (ipi.isEmpty() ? QStringLiteral("<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>") : ipi)
           + (pis.isEmpty() ? QStringLiteral("<PIS><PISAliq><CST>01</CST><vBC>%1</vBC><pPIS>1.65</pPIS><vPIS>0.00</vPIS></PISAliq></PIS>").arg(b)
                            : pis)
           + (cofins.isEmpty()
                  ? QStringLiteral("<COFINS><COFINSAliq><CST>01</CST><vBC>%1</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSAliq></COFINS>")
                        .arg(b)
                  : cofins);
}

// The fragment stops before vICMSST and the closing tag, because the ST due depends on the item's
// own ICMS and each case appends it. The base is 625.00 plus 40 percent, 875.00, and 17 percent of
// that is 148.75. Taking off an own ICMS of 75.00 leaves 73.75, taking off 50.00 leaves 98.75, and
// with no own ICMS the whole 148.75 is due.
const QString kSt = QStringLiteral("<modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>875.00</vBCST><pICMSST>17.00</pICMSST>");

// Minuano's NF-e `numero` of the film (10 boxes, 625.00, with the taxes `primeiro`) and the vacuum
// bags (8 boxes, 340.00, the default taxes), both codes learnt by earlier imports; `acrescimo`
// is what the document's total adds to the goods (IPI, ST), paid in the duplicates `dups`.
doc::NFe nfe(int numero, const QString& primeiro, const QString& acrescimoIpi = QStringLiteral("0.00"),
             const QString& acrescimoSt = QStringLiteral("0.00"), std::vector<doc::DupNFe> dups = {})
{
    doc::NFe d;
    d.numero = numero;
    // Quantity times unit price has to give the item's value: 10 x 62.50 = 625.00 and 8 x 42.50 =
    // 340.00, together the 965.00 set as vProd below. A change to one of these figures also moves
    // vProd, the default base in imposto and nearly every expected row.
    d.itens = {{"PLT-0450", "Filme stretch 500mm x 25mic", "39201099", "6101", "CX", "10.0000", "62.5000000000", "625.00"},
               {"SAC-3040", "Saco vácuo 30x40 PA/PE", "39232190", "6101", "CX", "8.0000", "42.5000000000", "340.00"}};
    // Only the first item's taxes are given here. The list goes by item position, so a case that
    // wants its own taxes on the bags appends a second entry.
    d.impostos = {primeiro};
    d.vProd = QStringLiteral("965.00");
    d.vIPI = acrescimoIpi;
    d.vST = acrescimoSt;
    // The additions arrive as the decimal text of the XML, with a point, and are added as numbers:
    // an IPI of 31.25 gives 996.25, an ST of 73.75 gives 1038.75.
    const double total = 965.00 + acrescimoIpi.toDouble() + acrescimoSt.toDouble();
    d.vNF = QString::number(total, 'f', 2);
    // With no duplicates given, one duplicate takes the whole total, additions included, so the
    // payable matches vNF. Duplicates passed by a case are taken as they are and must add up to
    // vNF by the caller's own care.
    d.duplicatas = dups.empty() ? std::vector<doc::DupNFe>{{"001", "2026-02-12", d.vNF}} : std::move(dups);
    return d;
}

// An NF-e of `n` items, the film and the bags in turn, each of `caixas` boxes.
doc::NFe nfeLonga(int numero, int n)
{
    doc::NFe d;
    d.numero = numero;
    // The default document comes with items of its own; they go first, so that exactly n remain.
    d.itens.clear();
    double soma = 0;
    for (int i = 0; i < n; ++i) {
        const bool filme = i % 2 == 0;
        // The boxes run 1, 2, 3, 4, 5 and start again, while film and bags alternate, so every ten
        // items hold 15 boxes of each. A hundred items make 150 and 150; forty-one make 60 of bags
        // and 61 of film, the last item being one more box of film.
        const int caixas = 1 + i % 5;
        const double unitario = filme ? 62.5 : 42.5;
        const QString valor = QString::number(caixas * unitario, 'f', 2);
        // Both prices end in .5, which a double holds exactly, so the running sum gathers no
        // rounding error however many items there are. A price such as 0.10 would not have this
        // property.
        soma += caixas * unitario;
        d.itens.push_back({filme ? QStringLiteral("PLT-0450") : QStringLiteral("SAC-3040"),
                           filme ? QStringLiteral("Filme stretch 500mm x 25mic") : QStringLiteral("Saco vácuo 30x40 PA/PE"),
                           filme ? QStringLiteral("39201099") : QStringLiteral("39232190"), QStringLiteral("6101"), QStringLiteral("CX"),
                           QStringLiteral("%1.0000").arg(caixas), QString::number(unitario, 'f', 10), valor});
    }
    // No tax is added to these documents, so goods and total are the same figure: 61 x 62.50 + 60
    // x 42.50 = 6362.50 for forty-one items.
    d.vProd = d.vNF = QString::number(soma, 'f', 2);
    d.duplicatas = {{"001", "2026-02-12", d.vNF}};
    return d;
}

// --- the cases ---------------------------------------------------------------------------------

struct Documento {
    // Both makers below fill this by position, and four neighbouring fields have the same type: a
    // changed order would still compile and hand the XML over as the supplier's number.
    QString chave, especie, xml, cnpj;
    int numero = 0;
};

// Cases are written by position as well, and their last four members are left empty there; casos
// fills them from the expected table by name. The name is a bare pointer, so it has to be a string
// literal that outlives the case.
struct Caso {
    const char* nome;
    // A function rather than a finished document: the XML is built when the test runs, not when
    // the list of cases is put together.
    std::function<Documento()> documento;
    const char* categoria;
    // The clerk's part besides the date and the category: the material of a code never bought.
    std::vector<std::pair<const char*, const char*>> materiais;
    // number | series | supplier | total | goods | IPI | ST | status
    QString cabecalho;
    // material | stock quantity | bought | unit | ICMS code | rate | base | value | ST base | ST value | retained ST | IPI code | IPI rate | IPI value
    // | PIS/COFINS code | PIS | COFINS
    QStringList itens;
    // tax lines: CFOP | tax kind | base | rate | credited | exempt | other
    QStringList tributos;
    // title | value | due date
    QStringList titulos;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Caso.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

// The two makers bring both document kinds to the one shape that importa takes; the kind's text,
// NFE or CTE, is all that tells them apart from then on.
Documento deNFe(const doc::NFe& d) { return {d.chave(), QStringLiteral("NFE"), d.xml(), d.cnpjEmitente, d.numero}; }
Documento deCTe(const doc::CTe& d) { return {d.chave(), QStringLiteral("CTE"), d.xml(), d.cnpjEmitente, d.numero}; }

// The NF-e the CT-e cases carry: the first document of the road.
const int kPrimeiraNFe = 9301;

// What the road leaves of each document: its header, items, tax lines and titles.
struct Esperado {
    // This is the key that joins a row to its case. It must match the case's name letter for
    // letter and be unique, since the search stops at the first row that matches.
    const char* nome;
    // The header is compared as one text, so the number format counts too: decimal comma, no
    // trailing zeros, 1038,75 and 965 rather than 965,00. A freight document has 0 for goods, and
    // its total stands alone.
    const char* cabecalho;
    // Items are what was saved, one row per material and not one per document line: the forty-one
    // lines end as two rows. The stock quantity is the bought quantity times the material's
    // factor, 8 boxes of bags giving 800, 10 boxes of film 60, and 12 MIL of trays 12000.
    QStringList itens, tributos, titulos;
};

// The tax lines add up the items' rounded amounts. With forty-one items PIS is 42,08 + 62,91 =
// 104,99, whereas 1.65 percent of 6362,5 would round to 104,98. Kind 1 carries the ICMS, 2 the
// IPI, 3 the PIS and 4 the COFINS; kind 2 appears only where an item has IPI. The item's ICMS
// columns read 000, 12 and the full value in every row, whichever group the document brings, so a
// reduced base of 416.69 is still saved as 625.
const Esperado kEsperados[] = {
    {"ICMS00_CodigoNovoDigitado", "9301|1|11|1985|1985|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5", "5302|12000|12|MIL|000|12|1020|122,4|0|0|0|03|0|0|50|16,83|77,52"},
     {"2.101|1|1985|12|238,2||", "2.101|3|1985|1,65|32,75||", "2.101|4|1985|7,6|150,86||"},
     {"9301-1|1000|12/02/2026", "9301-2|985|14/03/2026"}},
    {"ICMS10_ComST", "9302|1|11|1038,75|965|0|73,75|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|73,75|73,75|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9302-1|1038,75|12/02/2026"}},
    {"ICMS20_BaseReduzida", "9303|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9303-1|965|12/02/2026"}},
    {"ICMS30_SoST", "9304|1|11|1113,75|965|0|148,75|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|148,75|148,75|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9304-1|1113,75|12/02/2026"}},
    {"ICMS40_Isento", "9305|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9305-1|965|12/02/2026"}},
    {"ICMS51_Diferido", "9306|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9306-1|965|12/02/2026"}},
    {"ICMS60_STRetido", "9307|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9307-1|965|12/02/2026"}},
    {"ICMS70_ReduzidaComST", "9308|1|11|1063,75|965|0|98,75|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|98,75|98,75|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9308-1|1063,75|12/02/2026"}},
    {"ICMS90_Outras", "9309|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9309-1|965|12/02/2026"}},
    {"SN101_ComCredito", "9310|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9310-1|965|12/02/2026"}},
    {"SN102_SemCredito", "9311|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9311-1|965|12/02/2026"}},
    // The Simples Nacional groups 201 and 202 are read for their credit only, as the reader's
    // table has them: the ST they carry stays in the document's total, not on the item.
    {"SN201_CreditoComST", "9312|1|11|1113,75|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9312-1|1113,75|12/02/2026"}},
    {"SN202_STSemCredito", "9313|1|11|1113,75|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9313-1|1113,75|12/02/2026"}},
    {"SN500_STRetido", "9314|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9314-1|965|12/02/2026"}},
    {"SN900_Outras", "9315|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9315-1|965|12/02/2026"}},
    {"IPITributado", "9316|1|11|996,25|965|31,25|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|31,25|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|2|625|0|31,25||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9316-1|996,25|12/02/2026"}},
    {"PisCofinsNaoTributado", "9317|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9317-1|965|12/02/2026"}},
    {"PisCofinsOutrasEQuantidade", "9318|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9318-1|965|12/02/2026"}},
    {"SeisDuplicatas", "9319|1|11|965|965|0|0|F",
     {"1002|800|8|CX|000|12|340|40,8|0|0|0|03|0|0|50|5,61|25,84", "5301|60|10|CX|000|12|625|75|0|0|0|03|0|0|50|10,31|47,5"},
     {"2.101|1|965|12|115,8||", "2.101|3|965|1,65|15,92||", "2.101|4|965|7,6|73,34||"},
     {"9319-1|160|12/02/2026", "9319-2|160|14/03/2026", "9319-3|160|13/04/2026", "9319-4|160|13/05/2026", "9319-5|160|12/06/2026", "9319-6|165|12/07/2026"}},
    {"QuarentaEUmItens", "9320|1|11|6362,5|6362,5|0|0|F",
     {"1002|6000|60|CX|000|12|2550|306|0|0|0|03|0|0|50|42,08|193,8", "5301|366|61|CX|000|12|3812,5|457,5|0|0|0|03|0|0|50|62,91|289,75"},
     {"2.101|1|6362,5|12|763,5||", "2.101|3|6362,5|1,65|104,99||", "2.101|4|6362,5|7,6|483,55||"},
     {"9320-1|6362,5|12/02/2026"}},
    {"CemItens", "9321|1|11|15750|15750|0|0|F",
     {"1002|15000|150|CX|000|12|6375|765|0|0|0|03|0|0|50|105,19|484,5", "5301|900|150|CX|000|12|9375|1125|0|0|0|03|0|0|50|154,69|712,5"},
     {"2.101|1|15750|12|1890||", "2.101|3|15750|1,65|259,88||", "2.101|4|15750|7,6|1197||"},
     {"9321-1|15750|12/02/2026"}},
    {"CTe300_Componentes", "4801|1|12|1875,4|0|0|0|F",
     {"5303|1|1|UN|000|12|1875,4|225,05|0|0|0|03|0|0|50|30,94|142,53"},
     {"2.353|1|1875,4|12|225,05||", "2.353|3|1875,4|1,65|30,94||", "2.353|4|1875,4|7,6|142,53||"},
     {"4801-1|1875,4|14/01/2026"}},
    {"CTe400_Componentes", "4802|1|12|2400|0|0|0|F",
     {"5303|1|1|UN|000|12|2400|288|0|0|0|03|0|0|50|39,6|182,4"},
     {"2.353|1|2400|12|288||", "2.353|3|2400|1,65|39,6||", "2.353|4|2400|7,6|182,4||"},
     {"4802-1|2400|14/01/2026"}},
    {"CTe300_SoDuplicatas", "4803|1|12|1875,4|0|0|0|F",
     {"5303|1|1|UN|000|12|1875,4|225,05|0|0|0|03|0|0|50|30,94|142,53"},
     {"2.353|1|1875,4|12|225,05||", "2.353|3|1875,4|1,65|30,94||", "2.353|4|1875,4|7,6|142,53||"},
     {"4803-1|937,7|13/02/2026", "4803-2|937,7|15/03/2026"}},
};

std::vector<Caso> casos()
{
    // The order of the pushes is the order of the road. The first NF-e has to come before the
    // freight documents, which carry its key.
    std::vector<Caso> c;
    // The inner function captures by copy, because it runs long after the strings passed here are
    // gone. The issuer's regime is set to 1, Simples Nacional, which the ICMSSN groups of the
    // layout belong to.
    auto simples = [](int numero, const QString& icms, const QString& ipi = QStringLiteral("0.00"), const QString& st = QStringLiteral("0.00")) {
        return [=] { doc::NFe d = nfe(numero, imposto(icms), ipi, st); d.crt = QStringLiteral("1"); return deNFe(d); };
    };
    c.push_back({"ICMS00_CodigoNovoDigitado",
                 [] {
                     // The helper gives two items, a total of 965.00 and one duplicate for it. The
                     // third item is added afterwards, so the totals and the duplicates must be
                     // written again below, or the document would contradict its own items.
                     doc::NFe d = nfe(kPrimeiraNFe, imposto(QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>625.00</vBC>"
                                                                           "<pICMS>12.00</pICMS><vICMS>75.00</vICMS></ICMS00>")));
                     // This is the one item whose supplier code has no material yet, which is why
                     // the case below names 5302 for it. Its unit is a thousand: 12 of them at
                     // 85.00 make 1020.00.
                     d.itens.push_back({"BND-1120", "Bandeja EPS 20x15 branca", "39211300", "6101", "MIL", "12.0000", "85.0000000000", "1020.00"});
                     // The film and the bags at 965.00 plus the trays at 1020.00.
                     d.vProd = d.vNF = QStringLiteral("1985.00");
                     // The two parts add up to 1985.00 and become titles 9301-1 and 9301-2, each
                     // with its own due date.
                     d.duplicatas = {{"001", "2026-02-12", "1000.00"}, {"002", "2026-03-14", "985.00"}};
                     return deNFe(d);
                 },
                 "2", {{"BND-1120", "5302"}}, {}, {}, {}, {}});
    // The pusher itself holds the list by reference, as it is only called inside this function;
    // the document function it stores copies its strings, since it outlives the call. The ST
    // argument must repeat the vICMSST written in the group, because that is how the amount gets
    // into the document's total.
    auto grupo = [&](const char* nome, int numero, const QString& icms, const QString& st = QStringLiteral("0.00")) {
        c.push_back({nome, [=] { return deNFe(nfe(numero, imposto(icms), QStringLiteral("0.00"), st)); }, "2", {}, {}, {}, {}, {}});
    };
    // Own ICMS is 75.00, so the ST due is 148.75 - 75.00 = 73.75, and the total and the single
    // title become 1038.75.
    grupo("ICMS10_ComST", 9302,
          QStringLiteral("<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>625.00</vBC><pICMS>12.00</pICMS><vICMS>75.00</vICMS>")
              + kSt + QStringLiteral("<vICMSST>73.75</vICMSST></ICMS10>"),
          QStringLiteral("73.75"));
    // A reduction of 33.33 percent takes the base from 625.00 to 416.69, and 12 percent of that is
    // 50.00.
    grupo("ICMS20_BaseReduzida", 9303,
          QStringLiteral("<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>33.33</pRedBC><vBC>416.69</vBC><pICMS>12.00</pICMS>"
                         "<vICMS>50.00</vICMS></ICMS20>"));
    // The group has no own ICMS to take off, so the ST stays at the full 148.75 and the total
    // rises to 1113.75.
    grupo("ICMS30_SoST", 9304,
          QStringLiteral("<ICMS30><orig>0</orig><CST>30</CST>") + kSt + QStringLiteral("<vICMSST>148.75</vICMSST></ICMS30>"),
          QStringLiteral("148.75"));
    grupo("ICMS40_Isento", 9305, QStringLiteral("<ICMS40><orig>0</orig><CST>40</CST></ICMS40>"));
    // The tax of the operation, 75.00, is deferred in full, so vICMS is 0.00 although the base and
    // the rate are filled in.
    grupo("ICMS51_Diferido", 9306,
          QStringLiteral("<ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC><vBC>625.00</vBC><pICMS>12.00</pICMS><vICMSOp>75.00</vICMSOp>"
                         "<pDif>100.00</pDif><vICMSDif>75.00</vICMSDif><vICMS>0.00</vICMS></ICMS51>"));
    // The ST figures here were withheld earlier in the chain. They add nothing to what this
    // document charges, so the ST argument keeps its default and the total stays 965.00.
    grupo("ICMS60_STRetido", 9307,
          QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>600.00</vBCSTRet><pST>17.00</pST><vICMSSTRet>30.00</vICMSSTRet>"
                         "</ICMS60>"));
    // The reduced base leaves an own ICMS of 50.00, so the ST due is 148.75 - 50.00 = 98.75 and
    // the total 1063.75.
    grupo("ICMS70_ReduzidaComST", 9308,
          QStringLiteral("<ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>33.33</pRedBC><vBC>416.69</vBC><pICMS>12.00</pICMS>"
                         "<vICMS>50.00</vICMS>")
              + kSt + QStringLiteral("<vICMSST>98.75</vICMSST></ICMS70>"),
          QStringLiteral("98.75"));
    grupo("ICMS90_Outras", 9309,
          QStringLiteral("<ICMS90><orig>0</orig><CST>90</CST><modBC>3</modBC><vBC>625.00</vBC><pICMS>12.00</pICMS><vICMS>75.00</vICMS></ICMS90>"));
    // Same contract as the pusher above, but through the Simples Nacional maker, so the regime and
    // the group agree.
    auto sn = [&](const char* nome, int numero, const QString& icms, const QString& st = QStringLiteral("0.00")) {
        c.push_back({nome, simples(numero, icms, QStringLiteral("0.00"), st), "2", {}, {}, {}, {}, {}});
    };
    // The credit is 2.56 percent of 625.00, which is 16.00. It is information for the buyer and
    // does not change the document's total.
    sn("SN101_ComCredito", 9310,
       QStringLiteral("<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.56</pCredSN><vCredICMSSN>16.00</vCredICMSSN></ICMSSN101>"));
    sn("SN102_SemCredito", 9311, QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"));
    // The ST is passed on to the total, 965.00 + 148.75 = 1113.75, and the title follows that
    // total while the expected ST of the header is 0.
    sn("SN201_CreditoComST", 9312,
       QStringLiteral("<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN>") + kSt
           + QStringLiteral("<vICMSST>148.75</vICMSST><pCredSN>2.56</pCredSN><vCredICMSSN>16.00</vCredICMSSN></ICMSSN201>"),
       QStringLiteral("148.75"));
    sn("SN202_STSemCredito", 9313,
       QStringLiteral("<ICMSSN202><orig>0</orig><CSOSN>202</CSOSN>") + kSt + QStringLiteral("<vICMSST>148.75</vICMSST></ICMSSN202>"),
       QStringLiteral("148.75"));
    sn("SN500_STRetido", 9314,
       QStringLiteral("<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>600.00</vBCSTRet><pST>17.00</pST><vICMSSTRet>30.00</vICMSSTRet>"
                      "</ICMSSN500>"));
    sn("SN900_Outras", 9315,
       QStringLiteral("<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>3</modBC><vBC>625.00</vBC><pICMS>12.00</pICMS><vICMS>75.00</vICMS>"
                      "</ICMSSN900>"));
    c.push_back({"IPITributado",
                 [] {
                     // The IPI of 5 percent on 625.00 is 31.25. It has to be given twice, in the
                     // item's group and as the addition to the total, because the helper does not
                     // read the group. The total becomes 996.25 and the goods stay 965.00.
                     return deNFe(nfe(9316,
                                      imposto(QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>625.00</vBC><pICMS>12.00</pICMS>"
                                                             "<vICMS>75.00</vICMS></ICMS00>"),
                                              QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>625.00</vBC><pIPI>5.00</pIPI>"
                                                             "<vIPI>31.25</vIPI></IPITrib></IPI>")),
                                      QStringLiteral("31.25")));
                 },
                 "2", {}, {}, {}, {}, {}});
    c.push_back({"PisCofinsNaoTributado",
                 [] {
                     // An empty IPI argument falls back to the default group, which leaves room to
                     // pass the PIS and COFINS ones after it.
                     return deNFe(nfe(9317, imposto(QStringLiteral("<ICMS40><orig>0</orig><CST>40</CST></ICMS40>"), {},
                                                    QStringLiteral("<PIS><PISNT><CST>06</CST></PISNT></PIS>"),
                                                    QStringLiteral("<COFINS><COFINSNT><CST>06</CST></COFINSNT></COFINS>"))));
                 },
                 "2", {}, {}, {}, {}, {}});
    c.push_back({"PisCofinsOutrasEQuantidade",
                 [] {
                     // PIS at 0.65 percent of 625.00 is 4.06 and COFINS at 3 percent is 18.75. The
                     // saved item is still expected with 10,31 and 47,5, as in the other cases,
                     // not with these amounts.
                     doc::NFe d = nfe(9318, imposto(QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>625.00</vBC>"
                                                                   "<pICMS>12.00</pICMS><vICMS>75.00</vICMS></ICMS00>"),
                                                    {},
                                                    QStringLiteral("<PIS><PISOutr><CST>99</CST><vBC>625.00</vBC><pPIS>0.65</pPIS>"
                                                                   "<vPIS>4.06</vPIS></PISOutr></PIS>"),
                                                    QStringLiteral("<COFINS><COFINSOutr><CST>99</CST><vBC>625.00</vBC><pCOFINS>3.00</pCOFINS>"
                                                                   "<vCOFINS>18.75</vCOFINS></COFINSOutr></COFINS>")));
                     // The second entry belongs to the second item, the bags. Its PIS and COFINS
                     // are charged by quantity instead of by value: 8 boxes x 0.50 = 4.00 and 8 x
                     // 2.00 = 16.00.
                     d.impostos.push_back(imposto(QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>340.00</vBC>"
                                                                 "<pICMS>12.00</pICMS><vICMS>40.80</vICMS></ICMS00>"),
                                                  {},
                                                  QStringLiteral("<PIS><PISQtde><CST>03</CST><qBCProd>8.0000</qBCProd><vAliqProd>0.5000</vAliqProd>"
                                                                 "<vPIS>4.00</vPIS></PISQtde></PIS>"),
                                                  QStringLiteral("<COFINS><COFINSQtde><CST>03</CST><qBCProd>8.0000</qBCProd>"
                                                                 "<vAliqProd>2.0000</vAliqProd><vCOFINS>16.00</vCOFINS></COFINSQtde></COFINS>"),
                                                  QStringLiteral("340.00")));
                     return deNFe(d);
                 },
                 "2", {}, {}, {}, {}, {}});
    c.push_back({"SeisDuplicatas",
                 [] {
                     // Five parts of 160.00 and a last one of 165.00 make the 965.00 of the total.
                     // The odd part at the end shows that each title takes its own duplicate's
                     // value and not an equal share.
                     return deNFe(nfe(9319, {}, QStringLiteral("0.00"), QStringLiteral("0.00"),
                                      {{"001", "2026-02-12", "160.00"}, {"002", "2026-03-14", "160.00"}, {"003", "2026-04-13", "160.00"},
                                       {"004", "2026-05-13", "160.00"}, {"005", "2026-06-12", "160.00"}, {"006", "2026-07-12", "165.00"}}));
                 },
                 "2", {}, {}, {}, {}, {}});
    c.push_back({"QuarentaEUmItens", [] { return deNFe(nfeLonga(9320, 41)); }, "2", {}, {}, {}, {}, {}});
    c.push_back({"CemItens", [] { return deNFe(nfeLonga(9321, 100)); }, "2", {}, {}, {}, {}, {}});
    // Captured by copy in the three freight cases, since those functions run after this one has
    // returned.
    auto cte = [](int numero, const QString& versao) {
        doc::CTe d;
        d.versao = versao;
        d.numero = numero;
        // Only the access key is wanted. The key of an NF-e holds no items or totals, so this
        // two-item document with the same number, and the same defaults otherwise, gives the key
        // of the three-item one imported first.
        d.nfes = {doc::NFe{nfe(kPrimeiraNFe, {})}.chave()};
        // Billed by its invoice alone: the title is the invoice's value.
        d.duplicataDaFatura = false;
        return d;
    };
    c.push_back({"CTe300_Componentes",
                 [=] {
                     doc::CTe d = cte(4801, QStringLiteral("3.00"));
                     // The four parts add up to 1875.40, the total expected of the document. They
                     // do not become items: the freight is saved as a single row of material 5303.
                     d.componentes = {QStringLiteral("FRETE PESO|1450.40"), QStringLiteral("PEDAGIO|225.00"), QStringLiteral("GRIS|120.00"),
                                      QStringLiteral("SEC/CAT|80.00")};
                     return deCTe(d);
                 },
                 "3", {}, {}, {}, {}, {}});
    c.push_back({"CTe400_Componentes",
                 [=] {
                     doc::CTe d = cte(4802, QStringLiteral("4.00"));
                     // The service value and the invoice's original value move together, since the
                     // title is taken from the invoice. The components below and the tax base must
                     // follow: 2000.00 + 250.00 + 150.00 = 2400.00.
                     d.vTPrest = d.vOrig = QStringLiteral("2400.00");
                     d.componentes = {QStringLiteral("FRETE VALOR|2000.00"), QStringLiteral("PEDAGIO|250.00"), QStringLiteral("DESCARGA|150.00")};
                     // The tax group is replaced whole because it has to agree with the new value:
                     // 12 percent of 2400.00 is 288.00.
                     d.imposto = QStringLiteral("<ICMS><ICMS00><CST>00</CST><vBC>2400.00</vBC><pICMS>12.00</pICMS><vICMS>288.00</vICMS>"
                                                "</ICMS00></ICMS>");
                     return deCTe(d);
                 },
                 "3", {}, {}, {}, {}, {}});
    c.push_back({"CTe300_SoDuplicatas",
                 [=] {
                     doc::CTe d = cte(4803, QStringLiteral("3.00"));
                     // Two halves of 937.70 make 1875.40. With duplicates present the titles
                     // follow them, in value and due date, where the other two freight cases give
                     // one title for the whole.
                     d.duplicatas = {QStringLiteral("001|2026-02-13|937.70"), QStringLiteral("002|2026-03-15|937.70")};
                     return deCTe(d);
                 },
                 "3", {}, {}, {}, {}, {}});
    for (Caso& caso : c) {
        // Compared as text and not as pointers, since equal literals in two places need not share
        // an address.
        const auto e = std::find_if(std::begin(kEsperados), std::end(kEsperados),
                                    [&](const Esperado& x) { return QLatin1String(x.nome) == QLatin1String(caso.nome); });
        // A case without a row keeps its empty expectations and then fails when the saved header
        // is compared, so a name misspelt on one side shows up as a failure and does not pass
        // unnoticed.
        if (e == std::end(kEsperados))
            continue;
        caso.cabecalho = QString::fromUtf8(e->cabecalho);
        caso.itens = e->itens;
        caso.tributos = e->tributos;
        caso.titulos = e->titulos;
    }
    return c;
}

// --- the session -------------------------------------------------------------------------------

// The demo database, the clerk's session on it and one invoice list, kept for the whole road.
class Sessao : public test::DeParaFixture {
public:
    // GoogleTest declares the body as pure virtual. This class is created by hand and not run as a
    // test, so an empty body is all it needs to be instantiable.
    void TestBody() override {}
    // Does by hand what the framework would do around each test, so that one set-up serves the
    // whole road. The list must exist before its import tab can be chosen.
    void abre()
    {
        freshOptions.user = QStringLiteral("ANA.SOUZA");
        SetUp();
        // A skip inside SetUp ends only SetUp and comes back here, so it has to be asked for
        // before the list is opened.
        if (IsSkipped())
            return;
        abreLista();
        lista->pgPrincipal->setCurrentWidget(lista->tsImportacaoXML);
    }
    void fecha() { TearDown(); }
    // The errors are those of the latest import only, because importa clears them before it
    // starts.
    const QStringList& errosVistos() const { return erros; }

    // Every row comes back as one text with its columns joined by a bar, in the order of the
    // select, which is the form of the expected tables. An empty column leaves nothing between its
    // bars, hence the two bars that end each tax line. The statement must name its single
    // parameter C.
    QStringList linhasSql(const QString& sql, const QString& chave)
    {
        QStringList out;
        auto st = session->prepare(sql);
        st->bind(QStringLiteral("C"), chave);
        st->execute();
        while (st->next()) {
            QStringList r;
            for (int i = 0; i < st->columnCount(); ++i)
                r << st->value(i).AsString();
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }

    // The clerk's import of the document from the list's import tab: marked, imported, the mapping
    // form filled with `categoria` and `materiais` and saved, the invoice's detail form closed.
    // What the save said is returned.
    QStringList importa(const Documento& d, const char* categoria, const std::vector<std::pair<const char*, const char*>>& materiais)
    {
        coleta(d.chave, d.especie, d.xml, d.numero, d.cnpj);
        // Cleared after the collection and before the search, so what the test reads afterwards
        // belongs to this document's search, import and save.
        erros.clear();
        lista->edtEmissaoInicial->SetDate(test::kHoje - 5);
        clica(lista->btnLocaliza);
        // The row is found by access key, so the import does not depend on where the list has
        // placed the document among others.
        EXPECT_TRUE(lista->Q_ImportaXML->Locate("CHAVE", Variant(d.chave))) << d.chave.toStdString();
        lista->Q_ImportaXML->Edit();
        lista->Q_ImportaXML->FieldByName("CHECK_XML")->SetAsInteger(1);
        lista->Q_ImportaXML->Post();
        QStringList ditos;
        UiScript script;
        // The scripts have to be laid before the click: the click returns only once the modal
        // forms are closed, and the handler below runs while the mapping form is open.
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](TForm* t) {
            auto* m = qobject_cast<test::MapeamentoForm*>(t);
            // The assertion can stand here because this function returns nothing. In importa
            // itself, which returns a list, a fatal assertion would not compile.
            ASSERT_NE(m, nullptr);
            m->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
            m->edt_CategoriaEntrada->SetText(QString::fromLatin1(categoria));
            // Setting the text only fills the field, so the form's exit handler is called
            // directly, as it would be on leaving the field.
            RunHandler(m, [m] { m->edt_CategoriaEntradaExit(m->edt_CategoriaEntrada); });
            for (const auto& [codigo, material] : materiais) {
                TDataSet* g = m->RxMemoryData;
                bool achou = false;
                // Each code is searched from the top, and only the first row that has it is
                // filled. The step to the next row runs once more after a match; this does no
                // harm, since the change has been posted by then.
                for (g->First(); !g->Eof() && !achou; g->Next())
                    if (g->FieldByName("ProdutoDe")->AsString() == QLatin1String(codigo)) {
                        g->Edit();
                        g->FieldByName("ProdutoPara")->SetAsString(QString::fromLatin1(material));
                        g->Post();
                        achou = true;
                    }
                EXPECT_TRUE(achou) << codigo << " not in the grid";
            }
            // A second script, inside the first, for what the save itself opens. It must live
            // until the save returns, because the handler of the detail form keeps a reference to
            // it.
            UiScript gravacao;
            gravacao.ExpectMessage(QStringLiteral("Documento ") + QString::number(d.numero) + QStringLiteral(" - "), mrOk);
            gravacao.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&gravacao](TForm* f) {
                auto* detalhe = qobject_cast<invoices::TF_Nota_Entrada_Detalhe_Novo*>(f);
                // The divergence question is expected only when the invoice stands at D. Expected
                // in every case, it would be left pending on a clean document and fail the count
                // below. It has to be added before the form is told to close.
                if (detalhe && detalhe->MainTable->FieldByName("SITUACAO")->AsString() == QLatin1String("D"))
                    gravacao.ExpectMessage(QStringLiteral("Ainda possue(m) divergência(s) para esta nota"), mrYes);
                f->SetModalResult(mrCancel);
            });
            RunHandler(m, [m] { m->B_GravaClick(m->B_Grava); });
            // Nothing may be left over: both the message of the save and the detail form must have
            // come. The errors collected so far are printed, as they usually tell why one did not.
            EXPECT_EQ(gravacao.Pending(), 0) << erros.join('\n').toStdString();
            for (const DialogRequest& r : gravacao.Shown())
                if (r.kind == DialogRequest::Message)
                    ditos << r.text;
        });
        clica(lista->b_importa_nota);
        // If the mapping form never opened, the reason is looked for in the list's result box, and
        // the returned list is empty.
        EXPECT_EQ(script.Pending(), 0) << lista->redtResultado->Text().toStdString();
        return ditos;
    }
};

// The parameter is the case; the session is shared by the suite. The database therefore carries
// over from one case to the next, and a filter that picks a freight case alone leaves out the
// import of the NF-e it carries.
class EstradaDoEscriturario : public ::testing::TestWithParam<Caso> {
protected:
    // Runs once before the first case, not before each one, which is what keeps the database and
    // the list alive along the road.
    static void SetUpTestSuite()
    {
        sessao = std::make_unique<Sessao>();
        sessao->abre();
    }
    static void TearDownTestSuite()
    {
        // The tear-down is called by hand while the object still exists, and the object is then
        // released here rather than at program exit with the other statics.
        sessao->fecha();
        sessao.reset();
    }
    // Declared inline so that it needs no separate definition outside the class.
    static inline std::unique_ptr<Sessao> sessao;
};

TEST_P(EstradaDoEscriturario, TheDocumentIsSavedAsItSaysAndClosed)
{
    const Caso& caso = GetParam();
    const Documento d = caso.documento();
    const QStringList ditos = sessao->importa(d, caso.categoria, caso.materiais);
    EXPECT_TRUE(sessao->errosVistos().isEmpty()) << sessao->errosVistos().join('\n').toStdString();
    // Fatal on purpose: the next check takes the last message, and an empty list has none.
    ASSERT_FALSE(ditos.isEmpty());
    // Only the ending is compared, since the message opens with the document's own number, as in
    // "Documento 9301 - ".
    EXPECT_TRUE(ditos.last().endsWith(tg::Sucesso)) << ditos.join('\n').toStdString();

    // Shared by the key and not by the number: freight and goods documents are both found in this
    // table by the same column.
    const QString doNota = QStringLiteral(" FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.CHAVE_ACESSO_NFE = :C");
    // The expected header is wrapped in a list of one, so a document not saved and a document
    // saved twice both fail, not just a wrong value.
    EXPECT_EQ(sessao->linhasSql(QStringLiteral("SELECT N.NOTA_ENTRADA, N.SERIE, N.CODIGO_FORNECEDOR, N.VALOR_TOTAL, N.TOTAL_PRODUTOS,"
                                               " N.VALOR_IPI, N.SUBSTITUICAO_ICMS, N.SITUACAO")
                                    + doNota,
                                d.chave),
              QStringList{caso.cabecalho});
    // The items are read in the order they were saved, which is not the order of the document: the
    // bags, 1002, come before the film, 5301, though the film is the first item.
    EXPECT_EQ(sessao->linhasSql(QStringLiteral("SELECT I.CODIGO_MATERIAL, I.QUANTIDADE, I.QUANTIDADE_CONVERSAO, I.CODIGO_UNIDADE_MEDIDA,"
                                               " I.CODIGO_SITUACAO_TRIBUTARIA, I.ICMS, I.BASE_CALCULO_ICMS, I.VALOR_ICMS_NFE,"
                                               " I.BASE_CALCULO_ICMS_ST, I.VALOR_ICMS_ST, I.VALOR_ICMS_ST_RETIDO, I.SITUACAO_TRIBUTARIA_IPI, I.IPI, I.VALOR_IPI,"
                                               " I.SITUACAO_TRIBUTARIA_PIS, I.VALOR_PIS_NFE, I.VALOR_COFINS_NFE"
                                               " FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"
                                               " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = :C"
                                               " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"),
                                d.chave),
              caso.itens);
    EXPECT_EQ(sessao->linhasSql(QStringLiteral("SELECT T.CODIGO_NATUREZA_OPERACAO, T.CODIGO_TIPO_IMPOSTO, T.BASE_CALCULO, T.ALIQUOTA,"
                                               " T.IMPOSTO_CREDITADO, T.ISENTAS, T.OUTRAS"
                                               " FROM KORVEL_MAT.TRIBUTACAO_ENTRADA T, KORVEL_MAT.NOTA_ENTRADA N"
                                               " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = :C"
                                               " ORDER BY T.CODIGO_TIPO_IMPOSTO, T.CODIGO_NATUREZA_OPERACAO, T.ALIQUOTA"),
                                d.chave),
              caso.tributos);
    // The date is formatted in the query, so it does not depend on the session's date format.
    // Title numbers are text, which sorts well up to nine parts; a document with ten would list
    // -10 before -2.
    EXPECT_EQ(sessao->linhasSql(QStringLiteral("SELECT T.NUMERO_TITULO, T.VALOR, TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY')"
                                               " FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.NOTA_ENTRADA N"
                                               " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = :C"
                                               " ORDER BY T.NUMERO_TITULO"),
                                d.chave),
              caso.titulos);
}

// The names become part of the test names, so they must be unique and keep to ASCII letters,
// digits and underscores. The list keeps the order of casos, which the shared session relies on.
INSTANTIATE_TEST_SUITE_P(UmaSessao, EstradaDoEscriturario, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace estrada_importacao_test
