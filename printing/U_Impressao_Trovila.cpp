// Trovila: the company's own numbered invoice form, in two editions (the newer one adds the
// item's IPI). The counterpart is the client the caller's record names, or the rural property
// chosen for the print; the invoice takes its number at the first print. Long invoices run over
// several pages with the running total carried from the foot of one page to the head of the next.
#include "printing/U_Impressao_Matricial.h"
#include "printing/numeracao_nota.h"
#include "printing/quadro_matricial.h"

#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"

#include <cmath>

namespace U_Impressao_Matricial {

using namespace korvel;
using namespace korvel::dotmatrix;
using U_Utilitarios_Texto::PreencheEspacosEsquerda;

namespace {

// Used for the numbering record; the queries below carry the same tag typed into their own text,
// so a change has to be made in both places.
const QString kTagTrovila = QStringLiteral("/*PRG# 1688*/");
// Shared by the page totals, the item values and the carry-in line. The 0 before the point makes a
// zero amount print with its digit and two decimals instead of as a blank.
const QString kMoedaTrovila = QStringLiteral("###,###,##0.00");

// Item area: the first item line is 19; a full page ends its items on 37 and its carry-out on 38.
constexpr int kLinhaAntesDosItensTrovila = 18;
constexpr int kUltimaLinhaDeItemTrovila = 37;
// The observation text takes lines 36 to 38 of the invoice's last page.
constexpr int kPrimeiraLinhaObsTrovila = 36;
// Three lines of 80 characters hold 240, the length that the test for an observation text looks
// at.
constexpr int kUltimaLinhaObsTrovila = 38;

// Returns the query with its text set but not opened, because the callers still have to bind the
// parameters. Each entry of the list becomes one line of the SQL.
std::unique_ptr<TQuery> consultaTrovila(QObject* owner, const QStringList& sql)
{
    auto q = std::make_unique<TQuery>(owner);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& linha : sql)
        q->SQL().Add(linha);
    return q;
}

// District, city and state come back as the text 'null' when missing; semMarcadorTrovila turns
// that into a blank when the header is printed. The state registration falls back to the
// producer's registration. No row at all means that the customer's own address is used.
QStringList sqlPropriedadeTrovila()
{
    return {
        QStringLiteral("select /*PRG# 1688*/ endereco, "),
        QStringLiteral(" nvl(bairro,'null') bairro, "),
        QStringLiteral(" DECODE(INSCRICAO_ESTADUAL, NULL, INSCRICAO_PRODUTOR, INSCRICAO_ESTADUAL) INSCRICAO_PRODUTOR, "),
        QStringLiteral(" CNPJ, "),
        QStringLiteral(" nvl(cidade, 'null') cidade, "),
        QStringLiteral(" cep, "),
        QStringLiteral(" nvl(uf, 'null') uf, "),
        QStringLiteral(" id_propriedade_rural "),
        QStringLiteral(" from korvel_coop.propriedade_rural"),
        QStringLiteral(" where id_propriedade_rural  = :propriedade"),
    };
}

// Both address variants give the same column names, so the printing code reads them alike. The
// exception is CNPJ_PROPRIEDADE, which exists just in the property variant and must not be read
// without one. The customer comes from its own parameter and is not joined to the invoice, so both
// keys must be right for the row to make sense. The outer joins keep an invoice that has no
// carrier or no operation nature.
QStringList sqlCabecalhoTrovila(bool comPropriedade, bool novo)
{
    QStringList sql = {
        QStringLiteral("SELECT /*PRG# 1688*/ "),
        QStringLiteral("       NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA,"),
        QStringLiteral("       NOTA_ENTRADA.NOTA_ENTRADA,"),
        QStringLiteral("       NOTA_ENTRADA.CODIGO_FORNECEDOR,"),
        QStringLiteral("       NOTA_ENTRADA.CODIGO_EMPRESA,"),
        QStringLiteral("       NOTA_ENTRADA.ESPECIE,"),
        QStringLiteral("       NOTA_ENTRADA.SERIE,"),
        QStringLiteral("       NOTA_ENTRADA.DATA_ENTRADA,"),
        QStringLiteral("       NOTA_ENTRADA.DATA_EMISSAO,"),
        QStringLiteral("       NOTA_ENTRADA.TOTAL_PRODUTOS,"),
        QStringLiteral("       NOTA_ENTRADA.VALOR_TOTAL,"),
        QStringLiteral("       NOTA_ENTRADA.OBSERVACOES observacoes_corpo,"),
        QStringLiteral("       NOTA_ENTRADA.DESCONTOS DESCONTO,"),
        QStringLiteral("       NOTA_ENTRADA.FRETE,"),
        QStringLiteral("       NOTA_ENTRADA.DESPESAS_ACESSORIAS,"),
        QStringLiteral("       NOTA_ENTRADA.USO_INTERNO,"),
        QStringLiteral("       DECODE(TRANSPORTADORA.RAZAO_SOCIAL,NULL,'O Mesmo', TRANSPORTADORA.RAZAO_SOCIAL) RAZAO_SOCIAL_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.UF UF_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.CGC CGC_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.ENDERECO ||' '||TRANSPORTADORA.NUMERO ENDERECO_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.BAIRRO BAIRRO_TRANSPORTADORA,"),
        QStringLiteral("       TRANSPORTADORA.CIDADE CIDADE_TRANSPORTADORA,"),
        QStringLiteral("       (select sum(quantidade_und) from korvel_mat.item_entrada where sequencial_nota_entrada = nota_entrada.sequencial_nota_entrada ) QUANTIDADE_VOLUMES,"),
        QStringLiteral("       NOTA_ENTRADA.ESPECIE_VOLUMES,"),
        QStringLiteral("       NOTA_ENTRADA.SITUACAO,"),
        QStringLiteral("       '2' TIPO_FRETE,"),
        QStringLiteral("       NOTA_ENTRADA.SEQUENCIAL_LANCAMENTO,"),
        QStringLiteral("       NOTA_ENTRADA.PESO_BRUTO,"),
        QStringLiteral("       NOTA_ENTRADA.PESO_LIQUIDO,"),
        QStringLiteral("       CLIENTE.CODIGO_CLIENTE,"),
        QStringLiteral("       CLIENTE.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,"),
        QStringLiteral("       CLIENTE.NOME_FANTAZIA,"),
    };
    // The property's values are bound as parameters and come back as columns, so they take the
    // places of the customer's address columns.
    if (comPropriedade) {
        sql << QStringLiteral("       :ENDERECO_CLIENTE ENDERECO_CLIENTE,")
            << QStringLiteral("       :BAIRRO_CLIENTE BAIRRO_CLIENTE,")
            << QStringLiteral("       :INSCRICAO_ESTADUAL_CLIENTE INSCRICAO_ESTADUAL_CLIENTE,")
            << QStringLiteral("       :CNPJ_PROPRIEDADE CNPJ_PROPRIEDADE,")
            << QStringLiteral("       :CIDADE_CLIENTE CIDADE_CLIENTE,")
            << QStringLiteral("       :CEP_CLIENTE CEP_CLIENTE,")
            << QStringLiteral("       :UF_CLIENTE UF_CLIENTE,");
    } else {
        // The two editions differ here in spacing alone; the result is the same. For a customer
        // whose state is 'EX', the registration, CEP and state are left empty.
        sql << (novo ? QStringLiteral("       CLIENTE.ENDERECO ||' '|| CLIENTE.NUMERO ENDERECO_CLIENTE,")
                     : QStringLiteral("       CLIENTE.ENDERECO ||' '||CLIENTE.NUMERO ENDERECO_CLIENTE,"))
            << QStringLiteral("       CLIENTE.BAIRRO BAIRRO_CLIENTE,")
            << QStringLiteral("       DECODE(CLIENTE.UF,'EX','',CLIENTE.INSCRICAO_ESTADUAL) INSCRICAO_ESTADUAL_CLIENTE, ")
            << QStringLiteral("       CLIENTE.CIDADE CIDADE_CLIENTE,")
            << QStringLiteral("       DECODE(CLIENTE.UF,'EX','',CLIENTE.CEP) CEP_CLIENTE, ")
            << QStringLiteral("       DECODE(CLIENTE.UF,'EX','',CLIENTE.UF) UF_CLIENTE, ");
    }
    // Common to both variants, which is why each of them has to end its last line with a comma.
    sql << QStringLiteral("       CLIENTE.CGC CGC_CLIENTE,")
        << QStringLiteral("       CLIENTE.FONE FONE_CLIENTE,")
        << QStringLiteral("       CLIENTE.FAX FAX_CLIENTE,")
        << QStringLiteral("       CLIENTE.TIPO_PESSOA,")
        << QStringLiteral("       NOTA_ENTRADA.OBSERVACOES OBSERVACAO_NOTA,")
        << QStringLiteral("       KORVEL_MAT.F_NATUREZA_OPERACAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,")
        << QStringLiteral("       NATUREZA_OPERACAO.NOME DESCRICAO_NATUREZA_OPERACAO,")
        << QStringLiteral("       KORVEL_MAT.F_ALIQUOTA_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) ALIQUOTA_ICMS,")
        << QStringLiteral("       KORVEL_MAT.F_BASE_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) BASE_ICMS,")
        << QStringLiteral("       KORVEL_MAT.F_VALOR_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) IMPOSTO_ICMS,")
        << QStringLiteral("       KORVEL_MAT.F_VALOR_IPI(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) VALOR_TOTAL_IPI")
        << QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA,")
        << QStringLiteral("       KORVEL_FIN.CLIENTE,")
        << QStringLiteral("       KORVEL_MAT.NATUREZA_OPERACAO,")
        << QStringLiteral("       KORVEL_VEN.TRANSPORTADORA")
        << QStringLiteral(" WHERE CLIENTE.CODIGO_CLIENTE                        = :CODIGO_CLIENTE")
        << QStringLiteral("   AND NATUREZA_OPERACAO.CODIGO_NATUREZA_OPERACAO(+) = KORVEL_MAT.NATUREZA_DEVOLUCAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA)")
        << QStringLiteral("   AND NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA          = :SEQUENCIAL_NOTA_ENTRADA ")
        << QStringLiteral("   AND NOTA_ENTRADA.SEQUENCIAL_TRANSPORTADORA        = TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA (+) ");
    return sql;
}

// The newer edition asks for two more columns, ALIQUOTA_IPI and VALOR_IPI, and the older one's
// rows do not have them, so printing must test novo before reading either. Items come in order of
// material name, and a material without a fiscal classification is still listed.
QStringList sqlItensTrovila(bool novo)
{
    QStringList sql = {
        QStringLiteral("SELECT /*PRG# 1688*/ I.QUANTIDADE_UND,"),
        QStringLiteral("       I.UNIDADE_ENTRADA,"),
        QStringLiteral("       I.VALOR_UNITARIO_ITEM VALOR_UNITARIO,"),
        QStringLiteral("       I.VALOR_TOTAL,"),
        QStringLiteral("       M.CODIGO_MATERIAL,"),
        QStringLiteral("       M.NOME,"),
        QStringLiteral("       C.CODIGO_NCM,"),
        QStringLiteral("       I.CODIGO_SITUACAO_TRIBUTARIA,"),
        QStringLiteral("       0 DESCONTO,"),
    };
    // Whichever branch runs supplies the last selected column, so its final line must have no
    // comma before FROM.
    if (novo) {
        sql << QStringLiteral("       I.ICMS ALIQUOTA_ICMS,")
            << QStringLiteral("       I.IPI ALIQUOTA_IPI,")
            << QStringLiteral("       I.VALOR_IPI ");
    } else {
        sql << QStringLiteral("       I.ICMS ALIQUOTA_ICMS");
    }
    sql << QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I,")
        << QStringLiteral("       KORVEL_MAT.MATERIAL M,")
        << QStringLiteral("       KORVEL_MAT.ESTADO ES, ")
        << QStringLiteral("       KORVEL_FIS.CLASSIFICACAO_FISCAL C ")
        << QStringLiteral(" WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL ")
        << QStringLiteral("   AND I.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada ")
        << QStringLiteral("   AND ES.UF (+) = :UF ")
        << QStringLiteral("   AND C.ID_CLASSIFICACAO_FISCAL (+) = M.ID_CLASSIFICACAO_FISCAL ")
        << QStringLiteral(" ORDER BY M.NOME ");
    return sql;
}

// A rate as a whole number and a percent sign; a missing rate prints the sign alone.
QString aliquotaTrovila(const TField* campo, int largura)
{
    // A stored rate of zero is not the same as a missing one: it prints "0%". A rate of 18 at
    // width 5 gives two blanks and "18%".
    const QString texto = campo->IsNull() ? FormatFloat(QStringLiteral("###%"), 0)
                                          : FormatFloat(QStringLiteral("0%"), campo->AsFloat());
    return PreencheEspacosEsquerda(texto, largura);
}

// The district, city or state of a property without one comes back as the marker "null".
QString semMarcadorTrovila(const QString& texto)
{
    // The comparison is exact and in lower case, as the property query writes it. Other texts, the
    // customer's own included, pass through unchanged.
    return texto == QLatin1String("null") ? QString() : texto;
}

// The invoice's header, with the property's address in place of the customer's when it has one.
std::unique_ptr<TQuery> abreCabecalhoTrovila(QObject* owner, TQuery& propriedade, bool temPropriedade, bool novo, double chave, double cliente)
{
    // Reads the property's current row, so it is called just when that query returned one.
    auto prop = [&](const char* nome) { return propriedade.FieldByName(QString::fromLatin1(nome))->AsString(); };
    std::unique_ptr<TQuery> cab = consultaTrovila(owner, sqlCabecalhoTrovila(temPropriedade, novo));
    // These parameters exist in the SQL only if it was built with the same flag, so this test and
    // the call above must agree.
    if (temPropriedade) {
        cab->ParamByName(QStringLiteral("ENDERECO_CLIENTE"))->SetAsString(prop("endereco"));
        cab->ParamByName(QStringLiteral("BAIRRO_CLIENTE"))->SetAsString(prop("bairro"));
        cab->ParamByName(QStringLiteral("INSCRICAO_ESTADUAL_CLIENTE"))->SetAsString(prop("inscricao_produtor"));
        cab->ParamByName(QStringLiteral("CNPJ_PROPRIEDADE"))->SetAsString(prop("CNPJ"));
        cab->ParamByName(QStringLiteral("CIDADE_CLIENTE"))->SetAsString(prop("cidade"));
        cab->ParamByName(QStringLiteral("CEP_CLIENTE"))->SetAsString(prop("cep"));
        cab->ParamByName(QStringLiteral("UF_CLIENTE"))->SetAsString(prop("uf"));
    }
    cab->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(chave);
    cab->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetAsFloat(cliente);
    cab->Open();
    cab->First();
    // Empty when either the invoice or the customer is not found, since the query needs both; that
    // is why both keys are handed over.
    if (cab->IsEmpty())
        numeracao::NotaSemCabecalhoCliente(chave, cliente, -1);
    return cab;
}

// The header block of a page; a repeated one writes the CEP with its hyphen.
void cabecalhoTrovila(TRDprint* p, TQuery& cab, bool temPropriedade, const QString& numeroImpresso, bool repetido)
{
    auto texto = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsString(); };
    p->Imp(3, 130, numeroImpresso);
    p->Imp(3, 112, QStringLiteral("X"));
    p->Imp(8, 24, texto("DESCRICAO_NATUREZA_OPERACAO").left(25));
    p->Imp(8, 50, texto("CODIGO_NATUREZA_OPERACAO"));
    p->Imp(11, 24, texto("CODIGO_CLIENTE") + QStringLiteral("- ") + texto("RAZAO_SOCIAL_CLIENTE"));
    // The column is read only with a property, because the other variant of the query does not
    // select it. A property without a CNPJ falls back to the customer's CGC.
    const QString cnpjPropriedade = temPropriedade ? texto("CNPJ_PROPRIEDADE") : QString();
    p->Imp(11, 101, cnpjPropriedade.isEmpty() ? texto("CGC_CLIENTE") : cnpjPropriedade);
    p->Imp(11, 126, texto("DATA_EMISSAO"));
    p->Imp(13, 24, texto("ENDERECO_CLIENTE"));
    p->Imp(13, 81, semMarcadorTrovila(texto("BAIRRO_CLIENTE")));
    const QString cep = texto("CEP_CLIENTE");
    // Eight digits such as 12345678 become 12345-678 on a repeated page. The cut counts on the
    // digits being stored without a separator.
    p->Imp(13, 109, repetido ? cep.mid(0, 5) + QLatin1Char('-') + cep.mid(5, 3) : cep);
    const QString entrada = texto("DATA_ENTRADA");
    p->Imp(13, 126, entrada.mid(0, 10));
    p->Imp(15, 24, semMarcadorTrovila(texto("CIDADE_CLIENTE")));
    p->Imp(15, 75, texto("FONE_CLIENTE"));
    p->Imp(15, 92, semMarcadorTrovila(texto("UF_CLIENTE")));
    p->Imp(15, 102, texto("INSCRICAO_ESTADUAL_CLIENTE"));
    p->Imp(15, 126, entrada.mid(10, 20));
}

// The totals block of a page that goes on: asterisks in every field.
void rodapeContinuadoTrovila(TRDprint* p, const QString& numeroImpresso)
{
    // The positions follow those of the totals block in totaisTrovila, though a right-aligned
    // amount there starts further left than the asterisks here. Moving a field on the form means
    // changing both functions.
    for (int c : {24, 52, 72, 94, 114})
        p->Imp(41, c, QStringLiteral("******"));
    for (int c : {24, 52, 94, 114})
        p->Imp(43, c, QStringLiteral("******"));
    p->Imp(46, 24, QStringLiteral("****************"));
    p->Imp(46, 109, QStringLiteral("***"));
    p->Imp(46, 114, QStringLiteral("********"));
    p->Imp(48, 24, QStringLiteral("****************"));
    p->Imp(48, 81, QStringLiteral("*******"));
    p->Imp(48, 114, QStringLiteral("*********"));
    p->Imp(50, 30, QStringLiteral("***"));
    p->Imp(50, 46, QStringLiteral("*****"));
    p->Imp(50, 64, QStringLiteral("DIVERSAS"));
    p->Imp(50, 102, QStringLiteral("*******"));
    p->Imp(50, 119, QStringLiteral("*******"));
    // The same text stands in totaisTrovila, so that each page of the invoice bears it; keep the
    // two alike.
    p->Imp(53, 78, QStringLiteral("CODIGO DO POSTO FISCAL: 521-6"));
    p->Imp(64, 124, numeroImpresso);
}

// The observation text, the totals, the carrier and the volumes of the invoice's last page.
void totaisTrovila(TRDprint* p, TQuery& cab, const QString& obs, const QString& numeroImpresso)
{
    auto texto = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsString(); };
    auto valor = [&](const char* nome) { return cab.FieldByName(QString::fromLatin1(nome))->AsFloat(); };
    auto moeda = [](double v, int largura) { return PreencheEspacosEsquerda(FormatFloat(kMoedaTrovila, v), largura); };
    p->Imp(36, 33, obs.mid(0, 80));
    p->Imp(37, 33, obs.mid(80, 80));
    p->Imp(38, 33, obs.mid(160, 80).trimmed());
    // Amounts are padded on the left so that they line up on their right edge: column 24 and width
    // 15 end on column 38.
    p->Imp(41, 24, moeda(valor("BASE_ICMS"), 15));
    p->Imp(41, 41, moeda(valor("IMPOSTO_ICMS"), 15));
    // The fields with no amount of their own are printed as fixed text, so FormatFloat plays no
    // part in them.
    p->Imp(41, 72, QStringLiteral("0,00"));
    p->Imp(41, 94, QStringLiteral("0,00"));
    // Products and the invoice total use the same start and width, 105 and 21, so both end on
    // column 125, one above the other.
    p->Imp(41, 105, moeda(valor("TOTAL_PRODUTOS"), 21));
    p->Imp(43, 24, moeda(valor("FRETE"), 15));
    p->Imp(43, 52, QStringLiteral("0,00"));
    p->Imp(43, 94, QStringLiteral("0,00"));
    p->Imp(43, 105, moeda(valor("VALOR_TOTAL"), 21));
    p->Imp(46, 24, texto("RAZAO_SOCIAL_TRANSPORTADORA"));
    p->Imp(46, 91, texto("TIPO_FRETE"));
    p->Imp(46, 109, texto("UF_TRANSPORTADORA"));
    p->Imp(46, 114, texto("CGC_TRANSPORTADORA"));
    p->Imp(48, 24, texto("ENDERECO_TRANSPORTADORA"));
    p->Imp(48, 81, texto("CIDADE_TRANSPORTADORA"));
    p->Imp(50, 30, texto("QUANTIDADE_VOLUMES"));
    p->Imp(50, 46, texto("ESPECIE_VOLUMES"));
    p->Imp(50, 102, PreencheEspacosEsquerda(FormatFloat(QStringLiteral("#,##0.000"), valor("PESO_BRUTO")), 9));
    p->Imp(50, 119, PreencheEspacosEsquerda(FormatFloat(QStringLiteral("#,##0.000"), valor("PESO_LIQUIDO")), 9));
    p->Imp(53, 78, QStringLiteral("CODIGO DO POSTO FISCAL: 521-6"));
    p->Imp(64, 124, numeroImpresso);
}

// Prints one edition of the form from start to end. The customer, and the property if there is
// one, are read from the caller; then come the header query, the page setup, and for each invoice
// its number, its items with their page breaks, and its totals. The numbers are confirmed at the
// very end, depending on how the printer closed.
void imprimeTrovila(QObject* owner, TRDprint* p, double chave, bool novo)
{
    // The customer's code is taken from the caller's record and not from the invoice, so owner
    // must be a caller that has such a record with a codigo_cliente field.
    TQuery* registro = numeracao::RegistroDoChamador(owner);
    const double cliente = registro->FieldByName(QStringLiteral("codigo_cliente"))->AsFloat();
    const double idPropriedade = numeracao::PropriedadeDoChamador(owner);

    std::unique_ptr<TQuery> propriedade = consultaTrovila(owner, sqlPropriedadeTrovila());
    propriedade->ParamByName(QStringLiteral("propriedade"))->SetAsFloat(idPropriedade);
    propriedade->Open();
    // Decides which address the header query uses, which CNPJ is printed and whether the numbering
    // gets a property. It is worked out once so that the three cannot disagree.
    const bool temPropriedade = !propriedade->IsEmpty();

    // Done before the printer is opened, so that an invoice or customer not found is dealt with
    // before any output starts.
    std::unique_ptr<TQuery> cab = abreCabecalhoTrovila(owner, *propriedade, temPropriedade, novo, chave, cliente);

    p->FonteTamanhoPadrao = S17cpp;
    // The item line uses the full width: the newer edition's IPI value starts at 129 with 9 places
    // and the older one's ICMS rate at 133 with 5, and both end on column 137.
    p->TamanhoQteColunas = 137;
    p->TamanhoQteLinhas = 68;
    p->TamanhoQteLPP = Oito;
    p->Abrir();
    quadro::TDocumento documento(p);

    auto texto = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsString(); };
    auto valor = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsFloat(); };
    auto moeda = [](double v, int largura) { return PreencheEspacosEsquerda(FormatFloat(kMoedaTrovila, v), largura); };

    // Carried over the whole call, as the running total is.
    int deslocamento = 0;
    // Set when a page is closed with a carry-out and cleared when the matching carry-in line is
    // printed. The carry-in waits for the next item, because quebraPagina prints just the header.
    bool transportePendente = false;
    double acumulado = 0;
    std::unique_ptr<TQuery> itens;
    // The numbers drawn are kept only once the form has gone out.
    std::vector<std::unique_ptr<numeracao::TNotaNumerada>> numeradas;

    while (!cab->Eof()) {
        // An invoice with USO_INTERNO filled keeps its NOTA_ENTRADA number; one without it gets a
        // numbering object, which has to stay alive until the confirmation at the end.
        if (texto("USO_INTERNO").isEmpty())
            numeradas.push_back(std::make_unique<numeracao::TNotaNumerada>(
                registro, numeracao::TNumeracao{kTagTrovila, valor("CODIGO_EMPRESA"), valor("SEQUENCIAL_NOTA_ENTRADA"),
                                                temPropriedade ? std::optional<double>(propriedade->FieldByName(QStringLiteral("id_propriedade_rural"))->AsFloat())
                                                               : std::nullopt}));
        // Repeats the test above, so numeradas.back() is the entry just added for this invoice and
        // not that of an earlier one.
        const double numero = texto("USO_INTERNO").isEmpty() ? numeradas.back()->Numero() : valor("NOTA_ENTRADA");
        const QString numeroImpresso = numeracao::UltimosSeisDigitos(numero);

        itens = consultaTrovila(owner, sqlItensTrovila(novo));
        itens->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetAsFloat(valor("SEQUENCIAL_NOTA_ENTRADA"));
        itens->ParamByName(QStringLiteral("UF"))->SetAsString(texto("UF_CLIENTE"));
        itens->Open();
        const int total = itens->RecordCount();
        // Rounds up: 20 items give 1, 21 give 2. This is not the true number of pages, since a
        // page holds 19 items or fewer once the invoice is split: 38 items count as 2 here but
        // print as 19, 18 and 1. The code below only asks whether it is above 1.
        const int paginas = total / 20 + (total % 20 ? 1 : 0);

        auto cabecalho = [&](bool repetido) { cabecalhoTrovila(p, *cab, temPropriedade, numeroImpresso, repetido); };

        // Points to the line last used, so it starts one above the first item and is raised before
        // each one.
        int linha = kLinhaAntesDosItensTrovila;
        int itensNaPagina = 0;
        // The carry-out line at the given line closes the page; the next one repeats the header.
        auto quebraPagina = [&](int linhaTransporte) {
            transportePendente = true;
            // acumulado already holds every item printed so far, so the carry-out must be written
            // before the next item is added.
            p->Imp(linhaTransporte, 32, QStringLiteral("A TRANSPORTAR....    ") + FormatFloat(QStringLiteral("##,###,##0.00"), acumulado));
            // The foot has to go out before Novapagina, while the printer is still on the page
            // being closed.
            rodapeContinuadoTrovila(p, numeroImpresso);
            p->Novapagina();
            cabecalho(true);
            // Puts the counter back above the first item line. A caller that still has an item to
            // print must raise it again.
            linha = kLinhaAntesDosItensTrovila;
            itensNaPagina = 0;
        };

        const QString obs = texto("observacoes_corpo");
        // Looks at the 240 characters that can be printed; a text with nothing but blanks there
        // does not reserve the lines.
        const bool temObs = !obs.left(240).trimmed().isEmpty();

        cabecalho(false);
        // Counts the current item too, so it equals total at the first item and 1 at the last.
        int restantes = total;
        for (itens->First(); !itens->Eof(); itens->Next(), --restantes) {
            ++linha;
            // A pending carry-in takes the next line and pushes the item down by one, so the tests
            // below look at the line where the item will really stand.
            const bool entraTransporte = transportePendente && acumulado != 0;
            const int linhaItem = linha + (entraTransporte ? 1 : 0);
            // A page is closed before an item that has no line left above the carry-out, or that
            // would end the invoice on the lines its observation text takes.
            const bool semEspaco = paginas > 1 && linhaItem > kUltimaLinhaDeItemTrovila;
            // Adding restantes - 1 gives the line where the last item would end. With 20 items and
            // a text, item 18 would stand on 36 and item 20 on 38, within the text's lines, so the
            // page is closed first and items 18 to 20 go to the next one. If the items run past 38
            // this test is false, and a full page is what breaks them.
            const bool sobreAObservacao = temObs && linhaItem >= kPrimeiraLinhaObsTrovila &&
                                          linhaItem + restantes - 1 <= kUltimaLinhaObsTrovila;
            // A page without items is not closed, which would otherwise give a page holding
            // nothing but header and foot.
            if (itensNaPagina > 0 && (semEspaco || sobreAObservacao)) {
                // The carry-out takes the line that the item would have used.
                quebraPagina(linha);
                ++linha;
            }
            if (transportePendente && acumulado != 0) {
                p->Imp(linha, 32, QStringLiteral("DE TRANSPORTE .....  ") + FormatFloat(kMoedaTrovila, acumulado));
                deslocamento = 1;
                transportePendente = false;
                ++linha;
            }
            // Counts items and not the carry-in line, which deslocamento accounts for in the
            // page-full test.
            ++itensNaPagina;
            auto item = [&](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
            p->Imp(linha, 24, PreencheEspacosEsquerda(FormatFloat(QStringLiteral("######"), item("CODIGO_MATERIAL")->AsFloat()), 7));
            // Cut to 34 characters, so the name ends on column 66, before the next field of either
            // edition.
            p->Imp(linha, 33, item("NOME")->AsString().left(34));
            p->Imp(linha, novo ? 80 : 89, item("CODIGO_SITUACAO_TRIBUTARIA")->AsString());
            p->Imp(linha, novo ? 88 : 93, item("UNIDADE_ENTRADA")->AsString());
            // The newer edition's unit value starts at column 96 and its IPI value at 129: the
            // quantity and the IPI rate end before them instead of being overwritten by their blanks.
            p->Imp(linha, novo ? 89 : 95, PreencheEspacosEsquerda(FormatFloat(QStringLiteral("##0.000#"), item("QUANTIDADE_UND")->AsFloat()), novo ? 7 : 10));
            p->Imp(linha, novo ? 96 : 107, moeda(item("VALOR_UNITARIO")->AsFloat(), 10));
            // From here to the end of the line the fields touch without a gap. In the newer
            // edition the total covers 111 to 121, the ICMS rate 123 to 125, the IPI rate 126 to
            // 128 and the IPI value 129 to 137; in the older one the total ends on 132 and the
            // rate starts on 133. Widening one field means moving its neighbours.
            p->Imp(linha, novo ? 111 : 122, moeda(item("VALOR_TOTAL")->AsFloat(), 11));
            p->Imp(linha, novo ? 123 : 133, aliquotaTrovila(item("ALIQUOTA_ICMS"), novo ? 3 : 5));
            // The older edition's query does not select these two columns, so they must not be
            // read without this test.
            if (novo) {
                p->Imp(linha, 126, aliquotaTrovila(item("ALIQUOTA_IPI"), 3));
                p->Imp(linha, 129, PreencheEspacosEsquerda(FormatFloat(QStringLiteral("###,##0.00"), item("VALOR_IPI")->AsFloat()), 9));
            }
            // Added before the page-full test, so that a carry-out printed there includes the item
            // just written.
            acumulado += item("VALOR_TOTAL")->AsFloat();
            // Page full: the next page starts whatever the count of pages worked out above, so
            // that a long invoice never runs on below the item area.
            if (itensNaPagina >= 19 - deslocamento && paginas > 1)
                quebraPagina(linha + 1);
        }

        // The last item fills its page's observation lines: the text goes to a page of its own.
        if (temObs && itensNaPagina > 0 && linha >= kPrimeiraLinhaObsTrovila)
            quebraPagina(std::min(linha + 1, kUltimaLinhaObsTrovila + 1));

        totaisTrovila(p, *cab, obs, numeroImpresso);

        cab->Next();
        // A page is ejected between invoices but not after the last one.
        if (!cab->Eof())
            p->Novapagina();
    }
    cab->Close();
    // If closing the printer does not succeed, Confirma is not called for any of the numbers drawn
    // in this run.
    if (p->Fechar())
        for (auto& n : numeradas)
            n->Confirma();
}

} // namespace

// The older edition: the item line ends with the ICMS rate and the IPI columns are not queried.
void ImprimeNotaEntradaTrovila(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeTrovila(Owner, Printer, SequencialNotaEntrada, false);
}

// The newer edition: the item columns sit further left to make room for the IPI rate and value.
void ImprimeNotaEntradaTrovilaNovo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeTrovila(Owner, Printer, SequencialNotaEntrada, true);
}

} // namespace U_Impressao_Matricial
