// The two forms that take the partner from the supplier register: a short single page whose
// duplicates flow along the lines, and a goods-and-services form that keeps products and
// services in their own areas, carries both totals over as many pages as needed and is shown
// in the component's preview before it goes out.
#include "printing/U_Impressao_Matricial.h"
#include "printing/quadro_matricial.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <QRegularExpression>

namespace U_Impressao_Matricial {

using namespace korvel;
using namespace korvel::dotmatrix;
using namespace quadro;

namespace {

// Composes two dot-matrix invoices by placing text at line and column positions, then marks the
// invoice as printed. Each form opens its supplier header by the invoice key, configures and opens
// the printer, and reads the item rows while it prints. Dunvale runs straight down one page:
// header, duplicates, items, observations, fixed totals. Celvora hands the header to
// compoeCelvora, which deals goods and services out over pages while its counters and running sums
// survive the breaks. In both, the mark comes last, once the document has been closed.
const QString kTagDunvale = QStringLiteral("/*PRG#7783*/");
// Both tags are SQL comments, so they can stand right after the SELECT or UPDATE verb without
// changing what the statement does.
const QString kTagCelvora = QStringLiteral("/*PRG #8153*/");

// --- Dunvale ---------------------------------------------------------------------------------

void cabecalhoDunvale(TRDprint* p, TQuery& cab)
{
    auto texto = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsString(); };
    p->Imp(4, 111, QStringLiteral("XX"));
    p->ImpF(4, 128, NumeroNota(cab.FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsFloat()), {expandido});
    // Cut to 40 characters, the description ends at column 40 at the latest and stays clear of the
    // code at column 52.
    p->Imp(9, 1, texto("DESCRICAO_NATUREZA_OPERACAO").left(40));
    p->Imp(9, 52, texto("CODIGO_NATUREZA_OPERACAO"));
    p->Imp(12, 1, texto("RAZAO_SOCIAL_FORNECEDOR"));
    p->Imp(12, 96, MascaraCGC(texto("CGC_FORNECEDOR")));
    p->Imp(12, 138, texto("DATA_EMISSAO"));
    p->Imp(14, 1, texto("ENDERECO_FORNECEDOR"));
    p->Imp(14, 83, texto("BAIRRO_FORNECEDOR"));
    p->Imp(14, 111, texto("CEP_FORNECEDOR"));
    p->Imp(14, 138, texto("DATA_ENTRADA"));
    p->Imp(16, 1, texto("CIDADE_FORNECEDOR"));
    p->Imp(16, 68, texto("FONE_FORNECEDOR"));
    p->Imp(16, 89, texto("UF_FORNECEDOR"));
    p->Imp(21, 96, texto("IE_FORNECEDOR"));
}

// Entries one after the other, nine columns apart, on as many lines as they need from line 18.
void duplicatasDunvale(TRDprint* p, TQuery& dup)
{
    if (dup.IsEmpty())
        return;
    int linha = 18;
    int coluna = 1;
    // First() rewinds the query, so the position it was left in before the call does not matter.
    for (dup.First(); !dup.Eof(); dup.Next()) {
        const QString entrada = dup.FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString() + QStringLiteral("  ") +
                                dup.FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsString() + QStringLiteral("  ") +
                                Dinheiro(dup.FieldByName(QStringLiteral("VALOR"))->AsFloat());
        // The start column plus the length may reach 146. Entries of 28 characters start at
        // columns 1, 38, 75 and 112 (112 + 28 = 140 fits); the fifth would start at 149 and give
        // 177, so it goes to column 1 of the next line.
        if (entrada.size() + coluna > 146) {
            ++linha;
            coluna = 1;
        }
        p->Imp(linha, coluna, entrada);
        coluna += entrada.size() + 9;
    }
}

void imprimeDunvale(QObject* owner, TRDprint* p, double chave)
{
    std::unique_ptr<TQuery> cab = AbreConsulta(owner, SQLCabecalhoFornecedor(kTagDunvale), chave);
    if (cab->IsEmpty())
        NotaSemCabecalhoFornecedor(chave);
    // Header and duplicates are queried before Abrir, so an error in either query stops the job
    // before a document is open.
    std::unique_ptr<TQuery> dup = AbreConsulta(owner, SQLDuplicatas(QString()), chave);
    std::unique_ptr<TQuery> itens;

    ConfiguraPagina(p, {S20cpp, 160, 66, Seis, true});
    p->Abrir();
    TDocumento documento(p);
    auto texto = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsString(); };
    auto valor = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsFloat(); };

    while (!cab->Eof()) {
        cabecalhoDunvale(p, *cab);
        duplicatasDunvale(p, *dup);
        dup->Close();

        itens = AbreConsulta(owner, SQLItens(kTagDunvale, false), chave);
        auto item = [&](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
        int linha = 21;
        // Counts the rows used by items and observations together, since they share the same area;
        // the limit below is tested against this sum.
        int area = 0;
        for (; !itens->Eof(); itens->Next()) {
            ++linha;
            ++area;
            p->Imp(linha, 1, item("CODIGO_MATERIAL")->AsString());
            p->Imp(linha, 9, item("DESCRICAO")->AsString().left(40));
            p->Imp(linha, 93, item("UNIDADE_ENTRADA")->AsString());
            // Here and in the three tests below, a zero or negative figure leaves its column blank
            // instead of printing 0,00.
            if (item("QUANTIDADE_UND")->AsFloat() > 0)
                p->Imp(linha, 97, Quantidade(item("QUANTIDADE_UND")->AsFloat()));
            if (item("VALOR_UNITARIO")->AsFloat() > 0)
                p->Imp(linha, 108, DinheiroAlinhado(item("VALOR_UNITARIO")->AsFloat()));
            if (item("VALOR_TOTAL")->AsFloat() > 0)
                p->Imp(linha, 127, DinheiroAlinhado(item("VALOR_TOTAL")->AsFloat()));
            if (item("ALIQUOTA_ICMS")->AsFloat() > 0)
                p->Imp(linha, 145, Aliquota(item("ALIQUOTA_ICMS")->AsFloat()));
        }
        ++linha;
        // An empty piece takes no line and does not count towards the area, so the printed pieces
        // follow each other without gaps.
        for (const QString& pedaco : PedacosObservacao(texto("OBSERVACOES"), 80)) {
            if (pedaco.isEmpty())
                continue;
            p->Imp(linha, 9, pedaco);
            ++linha;
            ++area;
        }
        if (area > 13)
            limiteExcedido();

        p->Imp(41, 19, Dinheiro(valor("BASE_CALCULO_ICMS")));
        p->Imp(41, 50, Dinheiro(valor("VALOR_ICMS")));
        p->Imp(41, 85, QStringLiteral("0,00"));
        p->Imp(41, 115, QStringLiteral("0,00"));
        p->Imp(41, 140, DinheiroAlinhado(valor("TOTAL_PRODUTOS")));
        p->Imp(43, 19, Dinheiro(valor("FRETE")));
        p->Imp(43, 50, QStringLiteral("0,00"));
        p->Imp(43, 85, QStringLiteral("0,00"));
        p->Imp(43, 115, Dinheiro(valor("VALOR_IPI")));
        p->Imp(43, 140, DinheiroAlinhado(valor("VALOR_TOTAL")));
        p->Imp(46, 2, texto("RAZAO_SOCIAL_TRANSPORTADORA"));
        p->Imp(46, 73, texto("TIPO_FRETE"));
        p->ImpF(46, 79, texto("PLACA_CAMINHAO"), {comp12});
        p->Imp(46, 105, MascaraCGC(texto("CGC_TRANSPORTADORA")));
        p->Imp(48, 2, texto("ENDERECO_TRANSPORTADORA"));
        p->Imp(48, 70, texto("CIDADE_TRANSPORTADORA"));
        p->Imp(48, 97, texto("UF_TRANSPORTADORA"));
        p->Imp(48, 105, texto("IE_TRANSPORTADORA"));
        p->Imp(50, 11, texto("QUANTIDADE_VOLUMES"));
        p->Imp(50, 20, texto("ESPECIE_VOLUMES"));
        p->Imp(50, 105, DinheiroAlinhado(valor("PESO_BRUTO")));
        p->Imp(50, 138, DinheiroAlinhado(valor("PESO_LIQUIDO")));

        cab->Next();
        p->Novapagina();
        documento.Fecha();
        // Comes after Fecha so that an exception while composing or closing skips the mark and the
        // invoice stays unmarked.
        MarcaImpressa(chave, QStringLiteral("UPDATE %1 KORVEL_MAT.NOTA_ENTRADA").arg(kTagDunvale));
    }
}

// --- Celvora ---------------------------------------------------------------------------------

QStringList sqlItensCelvora(bool servicos)
{
    // The flag changes two things. Goods show the item's own DETALHES when it has any and the
    // material name otherwise, while services show the name. The type filter splits the rows into
    // 'S' for services and 'P' or 'M' for goods, so a material of another type is in neither list.
    // The (+) outer joins keep items whose material has no product or fiscal classification. Rows
    // are sorted by material name even where DETALHES is what gets printed.
    return {
        QStringLiteral("SELECT %1 I.QUANTIDADE_UND,").arg(kTagCelvora),
        QStringLiteral("       I.UNIDADE_ENTRADA,"),
        QStringLiteral("       I.VALOR_UNITARIO_ITEM VALOR_UNITARIO,"),
        QStringLiteral("       I.VALOR_TOTAL,"),
        QStringLiteral("       M.CODIGO_MATERIAL,"),
        servicos ? QStringLiteral("       M.NOME DESCRICAO,")
                 : QStringLiteral("       DECODE(I.DETALHES,NULL,M.NOME,I.DETALHES) DESCRICAO,"),
        QStringLiteral("       C.CODIGO_NCM,"),
        QStringLiteral("       I.CODIGO_SITUACAO_TRIBUTARIA,"),
        QStringLiteral("       0 DESCONTO,"),
        QStringLiteral("       I.ICMS ALIQUOTA_ICMS,"),
        QStringLiteral("       M.TIPO_MATERIAL,"),
        QStringLiteral("       C.CODIGO_CLASSIFICACAO"),
        QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I,"),
        QStringLiteral("       KORVEL_MAT.MATERIAL M,"),
        QStringLiteral("       KORVEL_VEN.PRODUTO P,"),
        QStringLiteral("       KORVEL_FIS.CLASSIFICACAO_FISCAL C"),
        QStringLiteral(" WHERE I.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
        QStringLiteral("   AND P.CODIGO_MATERIAL(+) = M.CODIGO_MATERIAL"),
        QStringLiteral("   AND C.ID_CLASSIFICACAO_FISCAL(+) = P.ID_CLASSIFICACAO_FISCAL"),
        servicos ? QStringLiteral("   AND M.TIPO_MATERIAL = 'S'") : QStringLiteral("   AND M.TIPO_MATERIAL IN ('P','M')"),
        QStringLiteral("   AND I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral(" ORDER BY M.NOME"),
    };
}

// Runs a query that yields a single figure: the statement must have a SEQUENCIAL_NOTA_ENTRADA
// parameter and put the total in its first column. A result without rows counts as 0.
double totalCelvora(const QStringList& sql, double chave)
{
    TQuery q;
    q.SetDatabaseName(kDataBase);
    for (const QString& linha : sql)
        q.SQL().Add(linha);
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(chave);
    q.Open();
    return q.IsEmpty() ? 0.0 : q.Fields(0)->AsFloat();
}

// Counts by walking the whole result, then rewinds so that the caller starts printing from the
// first row.
int contaLinhas(TQuery& q)
{
    int n = 0;
    for (q.First(); !q.Eof(); q.Next())
        ++n;
    q.First();
    return n;
}

// Used for the sum at the foot of a page being left; the matching sum at the top of the next page
// goes through Dinheiro.
QString transporte(double v) { return FormatFloat(QStringLiteral("##,###,##0.00"), v); }

// Called once at the start of the invoice and again after each page break, so that continuation
// pages carry the full header too.
void cabecalhoCelvora(TRDprint* p, TQuery& cab)
{
    auto texto = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsString(); };
    p->Imp(4, 74, QStringLiteral("XX"));
    p->Imp(3, 86, NumeroNota(cab.FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsFloat()));
    p->Imp(11, 1, texto("DESCRICAO_NATUREZA_OPERACAO").left(40));
    p->Imp(11, 33, texto("CODIGO_NATUREZA_OPERACAO"));
    p->Imp(14, 2, texto("RAZAO_SOCIAL_FORNECEDOR"));
    p->Imp(14, 63, MascaraCGC(texto("CGC_FORNECEDOR")));
    p->Imp(14, 86, texto("DATA_EMISSAO"));
    p->Imp(16, 2, texto("ENDERECO_FORNECEDOR"));
    p->Imp(16, 49, texto("BAIRRO_FORNECEDOR"));
    p->Imp(16, 73, texto("CEP_FORNECEDOR"));
    p->Imp(16, 86, texto("DATA_ENTRADA"));
    p->Imp(18, 2, texto("CIDADE_FORNECEDOR"));
    p->Imp(18, 45, texto("FONE_FORNECEDOR"));
    p->Imp(18, 59, texto("UF_FORNECEDOR"));
    p->Imp(18, 63, texto("IE_FORNECEDOR"));
}

// The totals block of a page that goes on: asterisks in every field.
void preenchimentoCelvora(TRDprint* p)
{
    for (int l : {58, 60})
        for (int c : {8, 24, 50, 70, 82})
            p->Imp(l, c, QStringLiteral("******"));
    p->Imp(63, 4, QStringLiteral("****************"));
    p->Imp(63, 56, QStringLiteral("*"));
    p->Imp(63, 60, QStringLiteral("********"));
    p->Imp(63, 75, QStringLiteral("********"));
    p->Imp(65, 4, QStringLiteral("****************"));
    p->Imp(65, 48, QStringLiteral("****************"));
    p->Imp(65, 70, QStringLiteral("**"));
    p->Imp(65, 75, QStringLiteral("*********"));
    p->Imp(67, 10, QStringLiteral("***"));
    p->Imp(67, 20, QStringLiteral("*****"));
    p->Imp(67, 72, QStringLiteral("*******"));
    p->Imp(67, 85, QStringLiteral("*******"));
}

// The totals, the carrier and the volumes of the invoice's last page, and its number.
void totaisCelvora(TRDprint* p, TQuery& cab)
{
    auto texto = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsString(); };
    auto valor = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsFloat(); };
    p->Imp(58, 8, Dinheiro(valor("BASE_CALCULO_ICMS")));
    p->Imp(58, 24, Dinheiro(valor("VALOR_ICMS")));
    p->Imp(58, 50, QStringLiteral("0,00"));
    p->Imp(58, 70, QStringLiteral("0,00"));
    p->Imp(58, 82, DinheiroAlinhado(valor("TOTAL_PRODUTOS")));
    p->Imp(60, 8, Dinheiro(valor("FRETE")));
    p->Imp(60, 24, QStringLiteral("0,00"));
    p->Imp(60, 70, Dinheiro(valor("VALOR_IPI")));
    p->Imp(60, 82, DinheiroAlinhado(valor("VALOR_TOTAL")));
    p->Imp(63, 4, texto("RAZAO_SOCIAL_TRANSPORTADORA"));
    p->Imp(63, 56, texto("TIPO_FRETE"));
    p->Imp(63, 75, MascaraCGC(texto("CGC_TRANSPORTADORA")));
    p->Imp(65, 4, texto("ENDERECO_TRANSPORTADORA"));
    p->Imp(65, 48, texto("CIDADE_TRANSPORTADORA"));
    p->Imp(65, 70, texto("UF_TRANSPORTADORA"));
    p->Imp(65, 75, texto("IE_TRANSPORTADORA"));
    p->Imp(67, 10, texto("QUANTIDADE_VOLUMES"));
    p->Imp(67, 20, texto("ESPECIE_VOLUMES"));
    p->Imp(67, 72, DinheiroAlinhado(valor("PESO_BRUTO")));
    p->Imp(67, 85, DinheiroAlinhado(valor("PESO_LIQUIDO")));
    p->Imp(84, 87, NumeroNota(valor("NOTA_ENTRADA")));
}

// Composes every page of the invoice: goods and services in their areas, the carry-over between
// pages, and the last page's totals.
void compoeCelvora(QObject* owner, TRDprint* p, double chave, TQuery& cab, std::unique_ptr<TQuery>& produtos,
                   std::unique_ptr<TQuery>& servicos)
{
    auto texto = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsString(); };
    auto valor = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsFloat(); };
    cabecalhoCelvora(p, cab);

    // Assigning to the caller's pointers releases the queries of an earlier call. The prod and
    // serv lambdas capture the pointers by reference, so they read whichever query is held at that
    // moment.
    produtos = AbreConsulta(owner, sqlItensCelvora(false), chave);
    servicos = AbreConsulta(owner, sqlItensCelvora(true), chave);
    // G and S are the rows still to print. They are counted beforehand because the paging rules
    // look at how many rows remain, which Eof cannot tell.
    int G = contaLinhas(*produtos);
    int S = contaLinhas(*servicos);
    // Fixed before S counts down to zero, because the service fields are still decided by it after
    // the loop.
    const bool temServicos = S > 0;
    int linhaProdutos = 26, linhaServicos = 42;
    int produtosNaPagina = 0, servicosNaPagina = 0;
    // These sums are not reset at a page break: each carry-over shows the total since the
    // invoice's first item.
    double somaProdutos = 0, somaServicos = 0;
    bool quebra = false;
    auto prod = [&](const char* nome) { return produtos->FieldByName(QString::fromLatin1(nome)); };
    auto serv = [&](const char* nome) { return servicos->FieldByName(QString::fromLatin1(nome)); };

    // A pass prints at most one goods item, and services only when the page step runs. With 1
    // goods item and 20 services, the item waits while 13 services go on page one; page two then
    // takes the item and the other 7. An invoice without items skips the loop and gets header,
    // observations and totals only.
    while (G > 0 || S > 0) {
        // Goods step: the last goods item waits while more than twelve services remain, so that
        // it closes the goods area on the page where the services end.
        bool produtoRetido = false;
        // Any goods item but the last prints at once; the last needs S to be 12 or less.
        if (G > 0 && (G > 1 || S <= 12)) {
            // Added before the tests below, so an amount that is not printed for being zero or
            // negative still enters the carry-over.
            somaProdutos += prod("VALOR_TOTAL")->AsFloat();
            const int l = linhaProdutos;
            p->Imp(l, 1, AlinhaDireita(prod("CODIGO_MATERIAL")->AsString(), 5));
            p->Imp(l, 11, prod("DESCRICAO")->AsString().left(28));
            p->Imp(l, 57, prod("CODIGO_SITUACAO_TRIBUTARIA")->AsString());
            p->Imp(l, 62, prod("UNIDADE_ENTRADA")->AsString());
            if (prod("QUANTIDADE_UND")->AsFloat() > 0)
                p->Imp(l, 65, AlinhaDireita(FormatFloat(QStringLiteral("#,##0.00"), prod("QUANTIDADE_UND")->AsFloat()), 7));
            if (prod("VALOR_UNITARIO")->AsFloat() > 0)
                p->Imp(l, 74, AlinhaDireita(Dinheiro(prod("VALOR_UNITARIO")->AsFloat()), 7));
            if (prod("VALOR_TOTAL")->AsFloat() > 0)
                p->Imp(l, 84, AlinhaDireita(Dinheiro(prod("VALOR_TOTAL")->AsFloat()), 10));
            if (prod("ALIQUOTA_ICMS")->AsFloat() > 0)
                p->Imp(l, 95, FormatFloat(QStringLiteral("#0"), prod("ALIQUOTA_ICMS")->AsFloat()));
            ++produtosNaPagina;
            produtos->Next();
            ++linhaProdutos;
            --G;
        } else if (G > 0) {
            produtoRetido = true;
        }

        // Page step. A held-back goods item counts as a full goods area: the services go on,
        // or the two rules would wait on each other for ever.
        if (G == 0 || produtosNaPagina >= 10 || produtoRetido) {
            servicosNaPagina = 0;
            // The count is tested before it is raised, so 0 to 12 passes and thirteen services fit
            // on a page.
            while (S > 0 && servicosNaPagina <= 12) {
                // Keeps the last service back while goods remain, so that both areas end on the
                // same page. With 12 goods and 13 services, page one takes 10 goods and 12
                // services, and page two the last 2 goods and the last service.
                if (G > 0 && S == 1)
                    break;
                ++servicosNaPagina;
                somaServicos += serv("VALOR_TOTAL")->AsFloat();
                const int l = linhaServicos;
                p->Imp(l, 5, serv("DESCRICAO")->AsString().left(28));
                if (serv("QUANTIDADE_UND")->AsFloat() > 0)
                    p->Imp(l, 50, AlinhaDireita(FormatFloat(QStringLiteral("#,##0.00"), serv("QUANTIDADE_UND")->AsFloat()), 7));
                if (serv("VALOR_UNITARIO")->AsFloat() > 0)
                    p->Imp(l, 65, AlinhaDireita(Dinheiro(serv("VALOR_UNITARIO")->AsFloat()), 7));
                if (serv("VALOR_TOTAL")->AsFloat() > 0)
                    p->Imp(l, 74, AlinhaDireita(Dinheiro(serv("VALOR_TOTAL")->AsFloat()), 10));
                servicos->Next();
                ++linhaServicos;
                --S;
            }
            // Once the page step has run, the page is finished; whatever is left in either list
            // needs another one.
            quebra = G > 0 || S > 0;
        }

        if (quebra) {
            if (somaProdutos > 0)
                p->Imp(linhaProdutos, 28, QStringLiteral("A TRANSPORTAR....    ") + transporte(somaProdutos));
            if (somaServicos > 0)
                p->Imp(linhaServicos, 28, QStringLiteral("A TRANSPORTAR....    ") + transporte(somaServicos));
            if (temServicos) {
                p->Imp(53, 86, QStringLiteral("******"));
                p->Imp(48, 86, QStringLiteral("******"));
            }
            preenchimentoCelvora(p);
            // Belongs to the page being left, so it has to come before Novapagina; the repeated
            // header comes after it.
            p->Imp(84, 87, texto("NOTA_ENTRADA").right(6));
            p->Novapagina();
            cabecalhoCelvora(p, cab);
            linhaProdutos = 26;
            linhaServicos = 42;
            // Without this reset the next pass, which may skip the page step, would break the page
            // again after a single goods item.
            quebra = false;
            if (somaProdutos > 0) {
                p->Imp(26, 2, QStringLiteral("DE TRANSPORTE ..... ") + Dinheiro(somaProdutos));
                produtosNaPagina = 1;
                linhaProdutos = 27;
            }
            if (somaServicos > 0) {
                p->Imp(42, 2, QStringLiteral("DE TRANSPORTE ..... ") + Dinheiro(somaServicos));
                linhaServicos = 43;
            }
        }
    }

    // \r\n stands first in the pattern so that a Windows line end counts as one break, not two.
    // Blank lines in the text are kept and take up a line on the form.
    const QStringList observacoes = texto("OBSERVACOES").split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    if (!texto("OBSERVACOES").isEmpty())
        for (int i = 0; i < observacoes.size(); ++i)
            p->Imp(26 + produtosNaPagina + i, 2, observacoes[i]);

    if (temServicos) {
        // Summed afresh in the database with the same 'S' filter as the services list, not taken
        // from somaServicos.
        const double totalServico = totalCelvora(
            {QStringLiteral("SELECT %1 SUM(I.VALOR_TOTAL) TOTAL_SERVICO").arg(kTagCelvora),
             QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.MATERIAL M"),
             QStringLiteral(" WHERE I.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
             QStringLiteral("   AND I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
             QStringLiteral("   AND M.TIPO_MATERIAL = 'S'")},
            valor("SEQUENCIAL_NOTA_ENTRADA"));
        const double valorIss = totalCelvora(
            {QStringLiteral("SELECT %1 SUM(NVL(T.IMPOSTO_CREDITADO,0)) VALOR_ISS").arg(kTagCelvora),
             QStringLiteral("  FROM KORVEL_MAT.TRIBUTACAO_ENTRADA T"),
             QStringLiteral(" WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
             QStringLiteral("   AND T.CODIGO_TIPO_IMPOSTO = 11")},
            valor("SEQUENCIAL_NOTA_ENTRADA"));
        p->Imp(53, 84, AlinhaDireita(Dinheiro(totalServico), 10));
        p->Imp(48, 84, AlinhaDireita(Dinheiro(valorIss), 10));
    }

    // Reached only after the last page break, so these values and the asterisks do not meet on one
    // page.
    totaisCelvora(p, cab);
}

void imprimeCelvora(QObject* owner, TRDprint* p, double chave)
{
    std::unique_ptr<TQuery> cab = AbreConsulta(owner, SQLCabecalhoFornecedor(kTagCelvora), chave);
    if (cab->IsEmpty())
        NotaSemCabecalhoFornecedor(chave);
    std::unique_ptr<TQuery> produtos, servicos;

    ConfiguraPagina(p, {S12cpp, 166, 88, Oito, true});
    p->OpcoesPreview.Preview = true;
    p->Abrir();
    try {
        while (!cab->Eof()) {
            compoeCelvora(owner, p, chave, *cab, produtos, servicos);
            cab->Next();
        }
    } catch (...) {
        // The pages composed so far still reach the preview; the invoice stays unmarked.
        try {
            // A second failure while closing is swallowed here, so that the throw below passes on
            // the error that stopped the composition.
            p->Fechar();
        } catch (...) {
        }
        throw;
    }
    // Marked only when the document really went out, not when the preview was closed unprinted.
    if (p->Fechar())
        MarcaImpressa(chave, QStringLiteral("UPDATE %1 KORVEL_MAT.NOTA_ENTRADA").arg(kTagCelvora));
}

} // namespace

void ImprimeNotaEntradaDunvale(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeDunvale(Owner, Printer, SequencialNotaEntrada);
}

void ImprimeNotaEntradaCelvora(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeCelvora(Owner, Printer, SequencialNotaEntrada);
}

} // namespace U_Impressao_Matricial
