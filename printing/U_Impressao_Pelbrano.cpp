// Pelbrano: the company's own numbered invoice form of 166 columns, with the client block of the
// caller's record (and its carrier when the invoice has none). The printer set-up is asked for on
// every print; the invoice takes its number at the first print; long invoices carry the running
// total from page to page.
#include "printing/U_Impressao_Matricial.h"
#include "printing/numeracao_nota.h"
#include "printing/quadro_matricial.h"

#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"

#include <QRegularExpression>
#include <algorithm>

namespace U_Impressao_Matricial {

using namespace korvel;
using namespace korvel::dotmatrix;
using U_Utilitarios_Texto::PreencheEspacosEsquerda;

namespace {

// First page: items from line 22, carry-out after the 14th; later pages: carry-in on 23, items
// to 36, carry-out on 37. The observation text must end above the totals on line 42.
constexpr int kLinhaAntesDosItensPelbrano = 21;
// The item loop steps the line before it prints, so this is one less than the first line used: the
// carry-in goes on 23 and the first item on 24.
constexpr int kLinhaAntesDosItensContinuacaoPelbrano = 22;
constexpr int kUltimaLinhaDeItemPelbrano = 36;
// Bounds both the test that moves the text to another page and the loop that prints it.
constexpr int kUltimaLinhaObsPelbrano = 41;

// The client comes from the parameter, not from the invoice row. The carrier is the invoice's own
// or, when that is null, the one passed in. The carrier join is an inner one, so if neither is
// registered the query returns no row, and imprimePelbrano then asks NotaSemCabecalhoCliente for
// the reason. The operation nature is outer joined and may be missing without losing the invoice.
QStringList sqlCabecalhoPelbrano()
{
    return {
        QStringLiteral("SELECT NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA,"),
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
        QStringLiteral("       TRANSPORTADORA.INSCRICAO_ESTADUAL INSCRICAO_ESTADUAL_TRANSP,"),
        QStringLiteral("       (select sum(quantidade_und) from korvel_mat.item_entrada where sequencial_nota_entrada = nota_entrada.sequencial_nota_entrada ) QUANTIDADE_VOLUMES,"),
        QStringLiteral("       '2' TIPO_FRETE,"),
        QStringLiteral("       CLIENTE.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CLIENTE.BAIRRO BAIRRO_CLIENTE, CLIENTE.CIDADE CIDADE_CLIENTE,"),
        QStringLiteral("       CLIENTE.CGC CGC_CLIENTE, CLIENTE.FONE FONE_CLIENTE, CLIENTE.FAX FAX_CLIENTE,"),
        QStringLiteral("       CLIENTE.ENDERECO ||' '|| CLIENTE.NUMERO ENDERECO_CLIENTE,"),
        QStringLiteral("       DECODE(CLIENTE.UF,'EX','',CLIENTE.INSCRICAO_ESTADUAL) INSCRICAO_ESTADUAL_CLIENTE,"),
        QStringLiteral("       DECODE(CLIENTE.UF,'EX','',CLIENTE.CEP) CEP_CLIENTE,"),
        QStringLiteral("       DECODE(CLIENTE.UF,'EX','',CLIENTE.UF) UF_CLIENTE,"),
        QStringLiteral("       KORVEL_MAT.F_NATUREZA_OPERACAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,"),
        QStringLiteral("       NATUREZA_OPERACAO.NOME DESCRICAO_NATUREZA_OPERACAO,"),
        QStringLiteral("       KORVEL_MAT.F_ALIQUOTA_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) ALIQUOTA_ICMS,"),
        QStringLiteral("       KORVEL_MAT.F_BASE_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) BASE_ICMS,"),
        QStringLiteral("       KORVEL_MAT.F_VALOR_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) IMPOSTO_ICMS,"),
        QStringLiteral("       KORVEL_MAT.F_VALOR_IPI(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) VALOR_TOTAL_IPI"),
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

// State and fiscal classification are outer joined, so a missing one does not drop the item. The
// order by material name decides which items share a page and therefore the totals carried between
// pages.
QStringList sqlItensPelbrano()
{
    return {
        QStringLiteral("SELECT I.QUANTIDADE_UND,"),
        QStringLiteral("       I.UNIDADE_ENTRADA,"),
        QStringLiteral("       I.VALOR_UNITARIO_ITEM VALOR_UNITARIO,"),
        QStringLiteral("       I.VALOR_TOTAL,"),
        QStringLiteral("       M.CODIGO_MATERIAL,"),
        QStringLiteral("       M.NOME,"),
        QStringLiteral("       C.CODIGO_NCM,"),
        QStringLiteral("       I.CODIGO_SITUACAO_TRIBUTARIA,"),
        QStringLiteral("       0 DESCONTO,"),
        QStringLiteral("       I.ICMS ALIQUOTA_ICMS "),
        QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I,"),
        QStringLiteral("       KORVEL_MAT.MATERIAL M,"),
        QStringLiteral("       KORVEL_MAT.ESTADO ES, "),
        QStringLiteral("       KORVEL_FIS.CLASSIFICACAO_FISCAL C "),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL "),
        QStringLiteral("   AND I.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada "),
        QStringLiteral("   AND ES.UF (+) = :UF "),
        QStringLiteral("   AND C.ID_CLASSIFICACAO_FISCAL (+) = M.ID_CLASSIFICACAO_FISCAL "),
        QStringLiteral(" ORDER BY M.NOME "),
    };
}

// The observation text's lines, without the empty ones at its end.
QStringList linhasObservacaoPelbrano(const QString& obs)
{
    // The two-character break is tried first, so that CR LF counts as one line end and not as two.
    QStringList linhas = obs.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    // Trailing blank lines would count towards the height of the text and could force an extra
    // page. Blank lines between others are kept, and a blank text gives an empty list.
    while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
        linhas.removeLast();
    return linhas;
}

// The header block of a page.
void cabecalhoPelbrano(TRDprint* p, TQuery& cab)
{
    // Reads the current row of the header query, so every page of an invoice must be started
    // before that query moves on.
    auto texto = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsString(); };
    p->Imp(2, 75, QStringLiteral("XX"));
    // Cut to 25 characters to end well before the code at column 33.
    p->Imp(7, 1, texto("DESCRICAO_NATUREZA_OPERACAO").left(25));
    p->Imp(7, 33, texto("CODIGO_NATUREZA_OPERACAO"));
    p->Imp(10, 2, texto("RAZAO_SOCIAL_CLIENTE"));
    p->Imp(10, 63, texto("CGC_CLIENTE"));
    p->Imp(10, 86, texto("DATA_EMISSAO"));
    p->Imp(12, 2, texto("ENDERECO_CLIENTE"));
    p->Imp(12, 48, texto("BAIRRO_CLIENTE"));
    p->Imp(12, 73, texto("CEP_CLIENTE"));
    // Ten characters keep the date and drop a time that may follow it.
    p->Imp(12, 86, texto("DATA_ENTRADA").left(10));
    p->Imp(14, 2, texto("CIDADE_CLIENTE"));
    p->Imp(14, 45, texto("FONE_CLIENTE"));
    p->Imp(14, 59, texto("UF_CLIENTE"));
    p->Imp(14, 63, texto("INSCRICAO_ESTADUAL_CLIENTE"));
}

// The totals block of a page that goes on: asterisks in every field.
void preenchimentoPelbrano(TRDprint* p)
{
    for (int c : {8, 24, 50, 70, 82}) {
        p->Imp(42, c, QStringLiteral("******"));
        p->Imp(44, c, QStringLiteral("******"));
    }
    p->Imp(47, 4, QStringLiteral("****************"));
    p->Imp(47, 58, QStringLiteral("***"));
    p->Imp(47, 60, QStringLiteral("********"));
    p->Imp(47, 75, QStringLiteral("***"));
    p->Imp(49, 4, QStringLiteral("****************"));
    p->Imp(49, 48, QStringLiteral("****************"));
    p->Imp(49, 71, QStringLiteral("***"));
    p->Imp(49, 75, QStringLiteral("*********"));
    p->Imp(51, 10, QStringLiteral("***"));
    p->Imp(51, 20, QStringLiteral("*****"));
    p->Imp(51, 72, QStringLiteral("*******"));
    p->Imp(51, 85, QStringLiteral("*******"));
}

// The totals, the carrier and the volumes of the invoice's last page.
void totaisPelbrano(TRDprint* p, TQuery& cab)
{
    auto texto = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsString(); };
    auto valor = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsFloat(); };
    // Pads on the left so that amounts of different size end in the same column: 12 wide from
    // column 8 ends at 19, and 16 wide from column 80 ends at 95.
    auto moeda = [](double v, int largura) {
        return PreencheEspacosEsquerda(FormatFloat(QStringLiteral("###,###,##0.00"), v), largura);
    };
    p->Imp(42, 8, moeda(valor("BASE_ICMS"), 12));
    p->Imp(42, 24, moeda(valor("IMPOSTO_ICMS"), 11));
    p->Imp(42, 50, QStringLiteral("0,00"));
    p->Imp(42, 70, QStringLiteral("0,00"));
    p->Imp(42, 80, moeda(valor("TOTAL_PRODUTOS"), 16));
    p->Imp(44, 8, moeda(valor("FRETE"), 12));
    p->Imp(44, 24, QStringLiteral("0,00"));
    p->Imp(44, 50, QStringLiteral("0,00"));
    p->Imp(44, 70, QStringLiteral("0,00"));
    p->Imp(44, 80, moeda(valor("VALOR_TOTAL"), 16));
    p->Imp(47, 4, texto("RAZAO_SOCIAL_TRANSPORTADORA"));
    p->Imp(47, 58, texto("TIPO_FRETE"));
    p->Imp(47, 75, texto("CGC_TRANSPORTADORA"));
    p->Imp(49, 4, texto("ENDERECO_TRANSPORTADORA"));
    p->Imp(49, 48, texto("CIDADE_TRANSPORTADORA"));
    p->Imp(49, 71, texto("UF_TRANSPORTADORA"));
    p->Imp(49, 75, texto("INSCRICAO_ESTADUAL_TRANSP"));
    p->Imp(51, 10, texto("QUANTIDADE_VOLUMES"));
    p->Imp(51, 20, texto("ESPECIE_VOLUMES"));
    p->Imp(51, 72, PreencheEspacosEsquerda(FormatFloat(QStringLiteral("#,##0.000"), valor("PESO_BRUTO")), 11));
    p->Imp(51, 85, PreencheEspacosEsquerda(FormatFloat(QStringLiteral("#,##0.000"), valor("PESO_LIQUIDO")), 11));
}

// Reads the client and carrier from the caller's record, opens the header, asks for the printer
// and only then draws numbers and prints. The numbers stay pending until the printer component
// reports a successful close, so an exception anywhere before that gives them back.
void imprimePelbrano(QObject* owner, TRDprint* p, double chave)
{
    TQuery* registro = numeracao::RegistroDoChamador(owner);
    const double cliente = registro->FieldByName(QStringLiteral("codigo_cliente"))->AsFloat();
    const double transportadora = registro->FieldByName(QStringLiteral("sequencial_transportadora"))->AsFloat();

    auto cab = std::make_unique<TQuery>(owner);
    cab->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& linha : sqlCabecalhoPelbrano())
        cab->SQL().Add(linha);
    cab->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetAsFloat(chave);
    cab->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetAsFloat(cliente);
    cab->ParamByName(QStringLiteral("TRANSPORTADORA"))->SetAsFloat(transportadora);
    cab->Open();
    cab->First();
    // The call throws on every path, so the code below can count on a current header row.
    if (cab->IsEmpty())
        numeracao::NotaSemCabecalhoCliente(chave, cliente, transportadora);

    quadro::ConfiguraPagina(p, {S12cpp, 166, 66, Seis, true});
    p->Abrir();
    quadro::TDocumento documento(p);
    // Asked on every print: nothing is numbered or printed when the clerk gives up.
    if (!p->Setup())
        Abort();

    auto texto = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsString(); };
    auto valor = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsFloat(); };
    // The line taken up by a carry-in: 0 until one has been printed, then 1. It lowers the items
    // that fill a page from 14 to 13.
    int deslocamento = 0;
    // Raised when a page is closed and lowered once the carry-in has been printed, so the amount
    // appears once per page break.
    bool transportePendente = false;
    // Sum of the item totals printed so far; it feeds both the carry-out and the carry-in.
    double acumulado = 0;
    std::unique_ptr<TQuery> itens;
    // The numbers drawn are kept only once the form has gone out.
    std::vector<std::unique_ptr<numeracao::TNotaNumerada>> numeradas;

    while (!cab->Eof()) {
        // An empty USO_INTERNO means the invoice has no number of its own yet; a reprint keeps the
        // one it has. The header query was opened before the numbering and is not read again, so
        // its NOTA_ENTRADA is still the old value. The form prints neither field; a layout that
        // did would have to reopen the query first.
        if (texto("USO_INTERNO").isEmpty())
            numeradas.push_back(std::make_unique<numeracao::TNotaNumerada>(
                registro, numeracao::TNumeracao{QString(), valor("CODIGO_EMPRESA"), valor("SEQUENCIAL_NOTA_ENTRADA"), std::nullopt}));

        itens = std::make_unique<TQuery>(owner);
        itens->SetDatabaseName(QStringLiteral("Data_Base"));
        for (const QString& linha : sqlItensPelbrano())
            itens->SQL().Add(linha);
        itens->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetAsFloat(valor("SEQUENCIAL_NOTA_ENTRADA"));
        itens->ParamByName(QStringLiteral("UF"))->SetAsString(texto("UF_CLIENTE"));
        itens->Open();
        // The page count is worked out before the first item is printed, so this has to be the
        // full number of rows and not just those fetched so far.
        const int total = itens->RecordCount();
        const int paginas = total / 15 + (total % 15 ? 1 : 0);

        auto cabecalho = [&]() { cabecalhoPelbrano(p, *cab); };

        int linha = kLinhaAntesDosItensPelbrano;
        int itensNaPagina = 0;
        // The carry-out line at the given line closes the page; the next one repeats the header.
        auto quebraPagina = [&](int linhaTransporte) {
            // The carry-out and the asterisks belong to the page being closed, so they must be
            // printed before Novapagina, and the header after it. The lambda also resets the line
            // and the item count for its callers, which have to work out any line number they had
            // derived from them again.
            transportePendente = true;
            p->Imp(linhaTransporte, 28, QStringLiteral("A TRANSPORTAR....    ") + FormatFloat(QStringLiteral("##,###,##0.00"), acumulado));
            preenchimentoPelbrano(p);
            p->Novapagina();
            cabecalho();
            linha = kLinhaAntesDosItensContinuacaoPelbrano;
            itensNaPagina = 0;
        };

        cabecalho();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            ++linha;
            const int linhaItem = linha + (transportePendente && acumulado != 0 ? 1 : 0);
            // An item with no line left above the carry-out starts the next page.
            if (itensNaPagina > 0 && paginas > 1 && linhaItem > kUltimaLinhaDeItemPelbrano) {
                // The current item is not printed yet, so its own line is free for the carry-out.
                quebraPagina(linha);
                // The break left the line one above the first usable one, and the step at the top
                // of the loop has already been spent.
                ++linha;
            }
            // A zero total prints no carry-in and leaves the flag up, so the line can still appear
            // further down, once an item has added a value.
            if (transportePendente && acumulado != 0) {
                p->Imp(linha, 1, QStringLiteral("DE TRANSPORTE .....  ") + FormatFloat(QStringLiteral("###,###,##0.00"), acumulado));
                deslocamento = 1;
                transportePendente = false;
                ++linha;
            }
            // Counts items only; the carry-in line is allowed for through deslocamento.
            ++itensNaPagina;
            auto item = [&](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
            p->Imp(linha, 1, PreencheEspacosEsquerda(item("CODIGO_MATERIAL")->AsString(), 5));
            p->Imp(linha, 7, item("NOME")->AsString().left(35));
            p->Imp(linha, 48, item("CODIGO_SITUACAO_TRIBUTARIA")->AsString());
            p->Imp(linha, 52, item("UNIDADE_ENTRADA")->AsString());
            p->Imp(linha, 55, PreencheEspacosEsquerda(FormatFloat(QStringLiteral("00#.###"), item("QUANTIDADE_UND")->AsFloat()), 6));
            p->Imp(linha, 65, PreencheEspacosEsquerda(FormatFloat(QStringLiteral(",##0.0000"), item("VALOR_UNITARIO")->AsFloat()), 10));
            p->Imp(linha, 79, PreencheEspacosEsquerda(FormatFloat(QStringLiteral(",##0.00"), item("VALOR_TOTAL")->AsFloat()), 11));
            // A null rate is printed as zero rather than left blank.
            const TField* icms = item("ALIQUOTA_ICMS");
            p->Imp(linha, 91, PreencheEspacosEsquerda(icms->IsNull() ? FormatFloat(QStringLiteral("#0%"), 0)
                                                                     : FormatFloat(QStringLiteral("0%"), icms->AsFloat()), 6));
            // Added after the carry-in and before the page-full test, so a carry-out includes this
            // item while the carry-in above it does not.
            acumulado += item("VALOR_TOTAL")->AsFloat();
            // Page full: the next page starts whatever the count of pages worked out above, so
            // that a long invoice never runs on below the item area.
            if (itensNaPagina >= 14 - deslocamento && paginas > 1)
                quebraPagina(linha + 1);
        }

        // The observation text follows the items; it starts no higher than the form's own place
        // for it and, when it does not fit above the totals, goes to a page of its own.
        const QStringList obs = linhasObservacaoPelbrano(texto("observacoes_corpo"));
        const int inicioObs = 27 + paginas;
        int primeiraObs = std::max(inicioObs, linha + 1);
        if (!obs.isEmpty() && itensNaPagina > 0 && primeiraObs + int(obs.size()) - 1 > kUltimaLinhaObsPelbrano) {
            quebraPagina(linha + 1);
            // The break has reset the line to 22, so the start is worked out anew and falls back
            // to the form's own place.
            primeiraObs = std::max(inicioObs, linha + 1);
        }
        for (int k = 0; k < obs.size() && primeiraObs + k <= kUltimaLinhaObsPelbrano; ++k)
            p->Imp(primeiraObs + k, 20, obs[k]);

        // Comes after the last possible page break, so the real totals land on the invoice's final
        // page.
        totaisPelbrano(p, *cab);

        cab->Next();
        // The page is turned only when another header row follows, so no blank form is fed at the
        // end.
        if (!cab->Eof())
            p->Novapagina();
    }
    cab->Close();
    // If the close reports failure nothing is confirmed, and the destructors of the pending
    // numbers undo them when the function returns.
    if (p->Fechar())
        for (auto& n : numeradas)
            n->Confirma();
}

} // namespace

void ImprimeNotaEntradaPelbrano(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimePelbrano(Owner, Printer, SequencialNotaEntrada);
}

} // namespace U_Impressao_Matricial
