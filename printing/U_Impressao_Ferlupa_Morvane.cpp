// Ferlupa and Morvane: one single-page form with two sets of positions that prints the client the
// caller's current invoice record names, and falls back to that record's carrier when the invoice
// has none. Both are shown in the component's preview before they go out.
#include "printing/U_Impressao_Matricial.h"
#include "printing/quadro_matricial.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <QRegularExpression>
#include <cmath>

namespace U_Impressao_Matricial {

using namespace korvel;
using namespace korvel::dotmatrix;
using namespace quadro;

namespace {

// Prints an invoice from a table of positions: each entry point picks a TLayoutCliente and imprime
// fills it in a single fixed sequence. The client and carrier codes are read from the open
// Q_Nota_Entrada query under the owner, which must therefore stand on the wanted invoice before
// the call. Together with the invoice key they drive the header query, and a header without rows
// ends in semCabecalho, which reports what is missing. imp drops the fields a layout leaves unset,
// which lets one code path serve both forms. The printer's Tag carries state from one job to the
// next.
const QString kTag = QStringLiteral("/*PRG #7653*/");

// A place and, for Ferlupa, the font set; a line of 0 means the form does not print the field.
struct Campo {
    // l is the line and c the column. The zero default is what makes an unassigned field
    // disappear: imp returns at once when l is 0.
    int l = 0, c = 0;
    TFonte fonte{};
};

// Holds what differs between the two forms, so imprime has no branch that asks which form it is
// printing. The defaults mean absent or uncut, and a layout sets only what its paper needs.
struct TLayoutCliente {
    TPagina pagina;
    // Highest number of item rows; imprime accepts exactly this many and aborts on one more.
    int limite = 0;
    // Line of the first item. The observations are placed from it too, directly below the last
    // item printed.
    int primeiraLinha = 0;
    int obsColuna = 0;
    int razaoMax = -1, enderecoMax = -1;  // characters of the client's name and address, -1 whole
    Campo xx, numero, natDescricao, natCodigo, razao, cgc, emissao, endereco, bairro, cep, entrada, cidade, fone, uf, ie;
    // item columns: code, description, classification, tax situation, unit, quantity, unit value, total, rate
    int cItem[9] = {};
    // One font set for all nine item columns; Morvane leaves it at its default.
    TFonte fonteItem;
    // zero is a field that receives the constant 0,00; only Ferlupa gives it a position.
    Campo baseIcms, valorIcms, totalProdutos, frete, zero, valorIpi, valorTotal;
    Campo transportadora, tipoFrete, cgcTransp, enderecoTransp, cidadeTransp, ufTransp, ieTransp;
    Campo volumes, especie, pesoBruto, pesoLiquido, numeroRodape;
};

// The static is built once, on the first call, and lives until the program ends, so the returned
// reference stays valid. The inner l is a separate local that is filled and then returned into the
// static one.
const TLayoutCliente& layoutFerlupa()
{
    static const TLayoutCliente l = [] {
        TLayoutCliente l;
        l.pagina = {S10cpp, 83, 72, Seis, true};
        l.limite = 11, l.primeiraLinha = 25, l.obsColuna = 8;
        // Name and address share their lines with fields further right (CGC at column 53, CEP at
        // column 62), hence the cuts. The limits count characters, not page columns.
        l.razaoMax = 94, l.enderecoMax = 77;
        l.xx = {6, 61}, l.numero = {6, 70, {expandido}};
        l.natDescricao = {11, 2, {comp17}}, l.natCodigo = {11, 28, {comp20}};
        l.razao = {14, 2, {comp17}}, l.cgc = {14, 53}, l.emissao = {14, 73};
        // bairro is not assigned on this form, so its line stays 0 and the value is skipped.
        l.endereco = {16, 2, {comp17}}, l.cep = {16, 62}, l.entrada = {16, 73};
        l.cidade = {18, 2}, l.fone = {18, 38, {comp17}}, l.uf = {18, 49}, l.ie = {18, 53};
        // In the order of cItem. The gaps match the cuts made in imprime: a description of 28
        // characters from column 8 ends by column 35, before the classification at 36, whose 4
        // characters end by 39, before the tax situation at 40.
        const int itens[9] = {2, 8, 36, 40, 44, 46, 57, 65, 76};
        // A C++ array member cannot be assigned from another array, so the positions are copied
        // one by one.
        std::copy(std::begin(itens), std::end(itens), l.cItem);
        l.fonteItem = {comp12};
        l.baseIcms = {47, 3}, l.valorIcms = {47, 20}, l.totalProdutos = {47, 70};
        l.frete = {49, 3}, l.zero = {49, 36}, l.valorIpi = {49, 50}, l.valorTotal = {49, 70};
        l.transportadora = {52, 2}, l.tipoFrete = {52, 50}, l.cgcTransp = {52, 65};
        l.enderecoTransp = {54, 2}, l.cidadeTransp = {54, 44}, l.ufTransp = {54, 62}, l.ieTransp = {54, 66};
        l.volumes = {56, 6}, l.especie = {56, 19}, l.pesoBruto = {56, 56}, l.pesoLiquido = {56, 70};
        l.numeroRodape = {69, 71, {expandido}};
        return l;
    }();
    return l;
}

const TLayoutCliente& layoutMorvane()
{
    static const TLayoutCliente l = [] {
        TLayoutCliente l;
        l.pagina = {S20cpp, 175, 96, Oito, true};
        l.limite = 20, l.primeiraLinha = 32, l.obsColuna = 2;
        l.xx = {4, 125}, l.numero = {4, 155};
        l.natDescricao = {11, 2}, l.natCodigo = {11, 62};
        // razaoMax and enderecoMax keep their -1 here, so name and address print whole; the next
        // fields on their lines start at columns 110 and 90.
        l.razao = {15, 2}, l.cgc = {15, 110}, l.emissao = {15, 151};
        l.endereco = {17, 2}, l.bairro = {17, 90}, l.cep = {17, 130}, l.entrada = {17, 151};
        l.cidade = {20, 2}, l.fone = {20, 75}, l.uf = {20, 103}, l.ie = {20, 115};
        // The unit shares the quantity's column: the quantity's leading blanks cover it.
        const int itens[9] = {1, 11, 87, 93, 100, 100, 122, 145, 160};
        std::copy(std::begin(itens), std::end(itens), l.cItem);
        l.baseIcms = {60, 3}, l.valorIcms = {60, 40}, l.totalProdutos = {60, 145};
        // No position for zero, so this form prints no constant 0,00.
        l.frete = {63, 3}, l.valorIpi = {63, 110}, l.valorTotal = {63, 145};
        l.transportadora = {67, 2}, l.tipoFrete = {67, 89}, l.cgcTransp = {67, 135};
        l.enderecoTransp = {69, 2}, l.cidadeTransp = {69, 75}, l.ufTransp = {69, 124}, l.ieTransp = {69, 135};
        l.volumes = {72, 6}, l.especie = {72, 30}, l.pesoBruto = {72, 128}, l.pesoLiquido = {72, 150};
        l.numeroRodape = {90, 151};
        return l;
    }();
    return l;
}

void imp(TRDprint* p, const Campo& c, const QString& texto)
{
    if (!c.l)
        return;
    if (c.fonte.IsDefault())
        p->Imp(c.l, c.c, texto);
    else
        p->ImpF(c.l, c.c, texto, c.fonte);
}

// Needs three parameters: the invoice key, the client and the fall-back carrier. The client is
// chosen by parameter alone and not joined to the invoice, so the caller's record decides whose
// data is printed.
QStringList sqlCabecalho()
{
    // Client and carrier must exist or no row comes back, while the outer join on the operation
    // lets the invoice print without its description. :TRANSPORTADORA counts only when the
    // invoice's own carrier is null. A carrier with no name appears as 'O Mesmo'. For a client
    // whose UF is 'EX', state registration, CEP and UF come back empty. QUANTIDADE_VOLUMES is the
    // sum of the item quantities, and TIPO_FRETE is the constant '2'.
    return {
        QStringLiteral("SELECT %1 NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA,").arg(kTag),
        QStringLiteral("       NOTA_ENTRADA.NOTA_ENTRADA, NOTA_ENTRADA.CODIGO_FORNECEDOR, NOTA_ENTRADA.CODIGO_EMPRESA,"),
        QStringLiteral("       NOTA_ENTRADA.ESPECIE, NOTA_ENTRADA.SERIE, NOTA_ENTRADA.DATA_ENTRADA, NOTA_ENTRADA.DATA_EMISSAO,"),
        QStringLiteral("       NOTA_ENTRADA.TOTAL_PRODUTOS, NOTA_ENTRADA.VALOR_TOTAL, NOTA_ENTRADA.FRETE,"),
        QStringLiteral("       NOTA_ENTRADA.DESPESAS_ACESSORIAS, NOTA_ENTRADA.USO_INTERNO, NOTA_ENTRADA.ESPECIE_VOLUMES,"),
        QStringLiteral("       NOTA_ENTRADA.SITUACAO, NOTA_ENTRADA.SEQUENCIAL_LANCAMENTO, NOTA_ENTRADA.PESO_BRUTO, NOTA_ENTRADA.PESO_LIQUIDO,"),
        QStringLiteral("       NOTA_ENTRADA.OBSERVACOES observacoes_corpo,"),
        QStringLiteral("       NOTA_ENTRADA.OBSERVACOES OBSERVACAO_NOTA,"),
        QStringLiteral("       NOTA_ENTRADA.DESCONTOS DESCONTO,"),
        QStringLiteral("       CLIENTE.CODIGO_CLIENTE, CLIENTE.NOME_FANTAZIA, CLIENTE.TIPO_PESSOA,"),
        QStringLiteral("       DECODE(TRANSPORTADORA.RAZAO_SOCIAL,NULL,'O Mesmo', TRANSPORTADORA.RAZAO_SOCIAL) RAZAO_SOCIAL_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.UF UF_TRANSPORTADORA, TRANSPORTADORA.CGC CGC_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.BAIRRO BAIRRO_TRANSPORTADORA, TRANSPORTADORA.CIDADE CIDADE_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.ENDERECO ||' '||TRANSPORTADORA.NUMERO ENDERECO_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.INSCRICAO_ESTADUAL IE_TRANSPORTADORA,"),
        QStringLiteral("       (select sum(quantidade_und) from korvel_mat.item_entrada where sequencial_nota_entrada = nota_entrada.sequencial_nota_entrada ) QUANTIDADE_VOLUMES,"),
        QStringLiteral("       '2' TIPO_FRETE,"),
        QStringLiteral("       CLIENTE.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CLIENTE.BAIRRO BAIRRO_CLIENTE, CLIENTE.CIDADE CIDADE_CLIENTE,"),
        QStringLiteral("       CLIENTE.CGC CGC_CLIENTE, CLIENTE.FONE FONE_CLIENTE, CLIENTE.FAX FAX_CLIENTE,"),
        QStringLiteral("       CLIENTE.ENDERECO ||' '|| CLIENTE.NUMERO ENDERECO_CLIENTE,"),
        QStringLiteral("       DECODE(CLIENTE.UF,'EX','',CLIENTE.INSCRICAO_ESTADUAL) IE_CLIENTE,"),
        QStringLiteral("       DECODE(CLIENTE.UF,'EX','',CLIENTE.CEP) CEP_CLIENTE,"),
        QStringLiteral("       DECODE(CLIENTE.UF,'EX','',CLIENTE.UF) UF_CLIENTE,"),
        QStringLiteral("       KORVEL_MAT.F_NATUREZA_OPERACAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,"),
        QStringLiteral("       NATUREZA_OPERACAO.NOME DESCRICAO_NATUREZA_OPERACAO,"),
        QStringLiteral("       KORVEL_MAT.F_ALIQUOTA_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) ALIQUOTA_ICMS,"),
        QStringLiteral("       KORVEL_MAT.F_BASE_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) BASE_ICMS,"),
        QStringLiteral("       KORVEL_MAT.F_VALOR_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) VALOR_ICMS,"),
        QStringLiteral("       KORVEL_MAT.F_VALOR_IPI(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) VALOR_IPI"),
        QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA,"),
        QStringLiteral("       KORVEL_FIN.CLIENTE,"),
        QStringLiteral("       KORVEL_MAT.NATUREZA_OPERACAO,"),
        QStringLiteral("       KORVEL_VEN.TRANSPORTADORA"),
        QStringLiteral(" WHERE CLIENTE.CODIGO_CLIENTE =  :CODIGO_CLIENTE"),
        QStringLiteral("   AND NATUREZA_OPERACAO.CODIGO_NATUREZA_OPERACAO(+) = KORVEL_MAT.NATUREZA_DEVOLUCAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA)"),
        QStringLiteral("   AND NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada "),
        QStringLiteral("   AND ( (NOTA_ENTRADA.SEQUENCIAL_TRANSPORTADORA = TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA) OR "),
        QStringLiteral("         ( (NOTA_ENTRADA.SEQUENCIAL_TRANSPORTADORA IS NULL) and (TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA = :TRANSPORTADORA) ) "),
        QStringLiteral("       ) "),
    };
}

// No filter on the material type, so goods and services come in one list sorted by material name.
// The item's DETALHES replaces the material name when present, and the outer joins keep items that
// have no product or fiscal classification.
QStringList sqlItens()
{
    return {
        QStringLiteral("SELECT %1 I.QUANTIDADE_UND,").arg(kTag),
        QStringLiteral("       I.UNIDADE_ENTRADA,"),
        QStringLiteral("       I.VALOR_UNITARIO_ITEM VALOR_UNITARIO,"),
        QStringLiteral("       I.VALOR_TOTAL,"),
        QStringLiteral("       M.CODIGO_MATERIAL,"),
        QStringLiteral("       DECODE(I.DETALHES,NULL,M.NOME,I.DETALHES) DESCRICAO,"),
        QStringLiteral("       C.CODIGO_NCM,"),
        QStringLiteral("       C.CODIGO_CLASSIFICACAO,"),
        QStringLiteral("       I.CODIGO_SITUACAO_TRIBUTARIA,"),
        QStringLiteral("       0 DESCONTO,"),
        QStringLiteral("       I.ICMS ALIQUOTA_ICMS"),
        QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I,"),
        QStringLiteral("       KORVEL_MAT.MATERIAL M,"),
        QStringLiteral("       KORVEL_VEN.PRODUTO P, "),
        QStringLiteral("       KORVEL_FIS.CLASSIFICACAO_FISCAL C "),
        QStringLiteral(" WHERE I.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
        QStringLiteral("   AND P.CODIGO_MATERIAL(+)          = M.CODIGO_MATERIAL"),
        QStringLiteral("   AND C.ID_CLASSIFICACAO_FISCAL(+)  = P.ID_CLASSIFICACAO_FISCAL "),
        QStringLiteral("   AND I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral(" ORDER BY M.NOME"),
    };
}

// Neither the client nor a carrier (the invoice's or the record's) was found.
[[noreturn]] void semCabecalho(double chave, double cliente, double transportadora)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // Two scalar counts selected from DUAL give exactly one row even when neither record exists,
    // so both can be read without an empty check.
    q.SQL().Add(QStringLiteral("SELECT (SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA) NOTAS,"));
    q.SQL().Add(QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_FIN.CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE) CLIENTES FROM DUAL"));
    q.ParamByName(QStringLiteral("NOTA"))->SetAsFloat(chave);
    q.ParamByName(QStringLiteral("CLIENTE"))->SetAsFloat(cliente);
    q.Open();
    // The keys are doubles. Rounded to qint64 they read as whole numbers; QString::number on the
    // double itself would turn 1234567 into 1.23457e+06.
    const QString chaveTexto = QString::number(qint64(std::llround(chave)));
    // The order of the tests matters: a missing invoice is reported first, then a missing client.
    if (q.FieldByName(QStringLiteral("NOTAS"))->AsInteger() == 0)
        throw Exception(QStringLiteral("Nota de entrada %1 não encontrada para impressão.").arg(chaveTexto));
    if (q.FieldByName(QStringLiteral("CLIENTES"))->AsInteger() == 0)
        throw Exception(QStringLiteral("A nota de entrada %1 não pode ser impressa: o cliente %2 não está cadastrado.")
                            .arg(chaveTexto).arg(qint64(std::llround(cliente))));
    // Reached by elimination: invoice and client both exist, so the carrier condition is what left
    // the header empty.
    throw Exception(QStringLiteral("A nota de entrada %1 não pode ser impressa: a transportadora %2 não está cadastrada.")
                        .arg(chaveTexto).arg(qint64(std::llround(transportadora))));
}

void imprime(QObject* owner, TRDprint* p, double chave, const TLayoutCliente& l)
{
    // The client and the fall-back carrier come from the caller's current invoice record.
    TQuery* registro = owner ? owner->findChild<TQuery*>(QStringLiteral("Q_Nota_Entrada")) : nullptr;
    // Covers a null owner, an owner without that query and a query that is closed; all three stop
    // here, before the printer is touched.
    if (!registro || !registro->Active())
        throw Exception(QStringLiteral("Esta impressão precisa da nota de entrada aberta no formulário que a chamou."));
    const double cliente = registro->FieldByName(QStringLiteral("codigo_cliente"))->AsFloat();
    const double transportadora = registro->FieldByName(QStringLiteral("sequencial_transportadora"))->AsFloat();

    auto cab = std::make_unique<TQuery>(owner);
    cab->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& linha : sqlCabecalho())
        cab->SQL().Add(linha);
    cab->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetAsFloat(chave);
    cab->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetAsFloat(cliente);
    cab->ParamByName(QStringLiteral("TRANSPORTADORA"))->SetAsFloat(transportadora);
    cab->Open();
    cab->First();
    // semCabecalho does not return, so from here on the header has at least one row.
    if (cab->IsEmpty())
        semCabecalho(chave, cliente, transportadora);
    std::unique_ptr<TQuery> itens;

    ConfiguraPagina(p, l.pagina);
    // Set before Abrir so that the document is opened with the preview already chosen.
    p->OpcoesPreview.Preview = true;
    p->Abrir();
    TDocumento documento(p);
    auto texto = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsString(); };
    auto valor = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsFloat(); };
    auto corta = [](const QString& t, int n) { return n < 0 ? t : t.left(n); };

    // Number of item rows printed. It is checked against the layout's limit and also tells where
    // the observations begin.
    int contador = 0;
    while (!cab->Eof()) {
        // Formatted once, so the number at the head and the one at the foot are bound to agree.
        const QString numero = NumeroNota(valor("NOTA_ENTRADA"));
        imp(p, l.xx, QStringLiteral("XX"));
        imp(p, l.numero, numero);
        // From here on the same calls run for both forms; where a layout has no position, imp
        // drops the value.
        imp(p, l.natDescricao, texto("DESCRICAO_NATUREZA_OPERACAO").left(40));
        imp(p, l.natCodigo, texto("CODIGO_NATUREZA_OPERACAO"));
        imp(p, l.razao, corta(texto("RAZAO_SOCIAL_CLIENTE"), l.razaoMax));
        imp(p, l.cgc, MascaraCGC(texto("CGC_CLIENTE")));
        imp(p, l.emissao, texto("DATA_EMISSAO"));
        imp(p, l.endereco, corta(texto("ENDERECO_CLIENTE"), l.enderecoMax));
        imp(p, l.bairro, texto("BAIRRO_CLIENTE"));
        imp(p, l.cep, texto("CEP_CLIENTE"));
        imp(p, l.entrada, texto("DATA_ENTRADA"));
        imp(p, l.cidade, texto("CIDADE_CLIENTE"));
        imp(p, l.fone, texto("FONE_CLIENTE"));
        imp(p, l.uf, texto("UF_CLIENTE"));
        imp(p, l.ie, texto("IE_CLIENTE"));

        itens = AbreConsulta(owner, sqlItens(), chave);
        auto item = [&](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
        // i is the slot in cItem, 0 for the code up to 8 for the rate, so these numbers must keep
        // the order of the layout arrays.
        auto impItem = [&](int linha, int i, const QString& t) {
            if (l.fonteItem.IsDefault())
                p->Imp(linha, l.cItem[i], t);
            else
                p->ImpF(linha, l.cItem[i], t, l.fonteItem);
        };
        int linha = l.primeiraLinha;
        // Line and count advance together, so after the loop primeiraLinha + contador is the first
        // free line.
        for (; !itens->Eof(); itens->Next(), ++linha, ++contador) {
            impItem(linha, 0, AlinhaDireita(item("CODIGO_MATERIAL")->AsString(), 5));
            impItem(linha, 1, item("DESCRICAO")->AsString().left(28));
            impItem(linha, 2, item("CODIGO_CLASSIFICACAO")->AsString().left(4));
            impItem(linha, 3, item("CODIGO_SITUACAO_TRIBUTARIA")->AsString());
            impItem(linha, 4, item("UNIDADE_ENTRADA")->AsString());
            // A figure of zero or less leaves its column blank, here and in the three tests below.
            if (item("QUANTIDADE_UND")->AsFloat() > 0)
                impItem(linha, 5, AlinhaDireita(FormatFloat(QStringLiteral("#,##0.00"), item("QUANTIDADE_UND")->AsFloat()), 10));
            if (item("VALOR_UNITARIO")->AsFloat() > 0)
                impItem(linha, 6, AlinhaDireita(Dinheiro(item("VALOR_UNITARIO")->AsFloat()), 7));
            if (item("VALOR_TOTAL")->AsFloat() > 0)
                impItem(linha, 7, AlinhaDireita(Dinheiro(item("VALOR_TOTAL")->AsFloat()), 10));
            if (item("ALIQUOTA_ICMS")->AsFloat() > 0)
                impItem(linha, 8, FormatFloat(QStringLiteral("#0"), item("ALIQUOTA_ICMS")->AsFloat()));
        }
        // Checked once all rows are placed but before Fechar and the mark. On Ferlupa 11 items
        // pass and a twelfth brings up the message.
        if (contador > l.limite) {
            ui::MessageDlg(QStringLiteral("A nota possui mais itens que o permitido!"), ui::mtInformation, {ui::mbOK});
            Abort();
        }

        // An empty text is skipped because splitting it would still give one empty line.
        const QString obs = texto("observacoes_corpo");
        if (!obs.isEmpty()) {
            const QStringList linhas = obs.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
            for (int k = 0; k < linhas.size(); ++k)
                p->Imp(l.primeiraLinha + contador + k, l.obsColuna, linhas[k]);
        }

        imp(p, l.baseIcms, Dinheiro(valor("BASE_ICMS")));
        imp(p, l.valorIcms, Dinheiro(valor("VALOR_ICMS")));
        imp(p, l.totalProdutos, DinheiroAlinhado(valor("TOTAL_PRODUTOS")));
        imp(p, l.frete, Dinheiro(valor("FRETE")));
        imp(p, l.zero, QStringLiteral("0,00"));
        imp(p, l.valorIpi, Dinheiro(valor("VALOR_IPI")));
        imp(p, l.valorTotal, DinheiroAlinhado(valor("VALOR_TOTAL")));
        imp(p, l.transportadora, texto("RAZAO_SOCIAL_TRANSPORTADORA"));
        imp(p, l.tipoFrete, texto("TIPO_FRETE"));
        imp(p, l.cgcTransp, MascaraCGC(texto("CGC_TRANSPORTADORA")));
        imp(p, l.enderecoTransp, texto("ENDERECO_TRANSPORTADORA"));
        imp(p, l.cidadeTransp, texto("CIDADE_TRANSPORTADORA"));
        imp(p, l.ufTransp, texto("UF_TRANSPORTADORA"));
        imp(p, l.ieTransp, texto("IE_TRANSPORTADORA"));
        // Filled from the summed item quantities of the header query, not from a volume count
        // stored on the invoice.
        imp(p, l.volumes, texto("QUANTIDADE_VOLUMES"));
        imp(p, l.especie, texto("ESPECIE_VOLUMES"));
        imp(p, l.pesoBruto, DinheiroAlinhado(valor("PESO_BRUTO")));
        imp(p, l.pesoLiquido, DinheiroAlinhado(valor("PESO_LIQUIDO")));
        imp(p, l.numeroRodape, numero);
        cab->Next();
    }
    p->Novapagina();
    // The document goes through the preview; the invoice is marked only when it was really sent.
    if (p->Tag == 0) {
        p->Setup();
        p->Tag = 1;
    }
    if (p->Fechar())
        MarcaImpressa(chave, QStringLiteral(" UPDATE %1 KORVEL_MAT.NOTA_ENTRADA ").arg(kTag));
}

} // namespace

// The owner must hold the open Q_Nota_Entrada query; the key passed here selects the invoice, and
// that query supplies only the client and carrier codes.
void ImprimeNotaEntradaFerlupa(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprime(Owner, Printer, SequencialNotaEntrada, layoutFerlupa());
}

// Same requirements as the Ferlupa entry; the layout argument is the only difference.
void ImprimeNotaEntradaMorvane(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprime(Owner, Printer, SequencialNotaEntrada, layoutMorvane());
}

} // namespace U_Impressao_Matricial
