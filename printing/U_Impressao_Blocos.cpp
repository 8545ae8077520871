// The forms that take any number of items: one routine with four tables of positions. When the
// items do not fit on a form, the running total is carried over to the next one, which gets
// the header again; the last item and the observation text always stand on the same form.
#include "printing/U_Impressao_Matricial.h"
#include "printing/quadro_matricial.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <utility>
#include <vector>

namespace U_Impressao_Matricial {

using namespace korvel;
using namespace korvel::dotmatrix;
using namespace quadro;

namespace {

const QString kTagBlocos = QStringLiteral("/*PRG #7955*/");

// One form's table: where each field goes, as line and column, and how many items fit. Items stand
// on lines F + 1 to F + N and a carry line may fall on F + N + 1, so the first line of totals must
// come after that. A table need not set every position: bairro, clienteCanhoto, valorTotalCanhoto
// and numeroRodape are set by one table each, yet imprime hands them to imp for every form, the
// unset ones at their default.
struct TLayoutBlocos : TQuadroTotais {
    bool entregaPlantas = true;  // the Sondrel forms send companies 4 and 5 to the plant forms
    TPagina pagina;
    int F = 0;  // the line before the first item
    int N = 0;  // item lines per form
    int obsColuna = 11;
    Pos xx, numero, numeroCanhoto;
    TFonte fonteNumero, fonteCanhoto;
    Pos natDescricao;
    bool natDescricaoF = false;
    TFonte fonteNatureza;
    Pos natCodigo, razao, cgc, emissao, entrada, endereco, cep, bairro, cidade, fone, uf, ie, hora;
    TColunasItem colunas;
    Pos clienteCanhoto, valorTotalCanhoto, numeroRodape;
    std::vector<std::pair<Pos, QString>> mascara;
};

// The asterisks over the totals of a form that continues on the next one.
std::vector<std::pair<Pos, QString>> mascara(std::initializer_list<std::pair<Pos, const char*>> itens)
{
    // A null text stands for the usual eight asterisks; narrow boxes bring a shorter one of their
    // own.
    std::vector<std::pair<Pos, QString>> m;
    for (const auto& [pos, texto] : itens)
        m.emplace_back(pos, QString::fromLatin1(texto ? texto : "********"));
    return m;
}

const TLayoutBlocos& layoutGandolim()
{
    // Built on the first call and kept until the program ends, so later prints read the same table
    // by reference.
    static const TLayoutBlocos l = [] {
        TLayoutBlocos l;
        l.entregaPlantas = false;
        l.pagina = {S20cpp, 165, 88, Oito, true};
        l.F = 23, l.N = 32, l.obsColuna = 11;
        l.xx = {3, 126};
        l.numero = {2, 147}, l.fonteNumero = {negrito, comp12};
        l.numeroCanhoto = {83, 147}, l.fonteCanhoto = {comp12};
        l.natDescricao = {9, 1}, l.natDescricaoF = true, l.fonteNatureza = {comp17};
        l.natCodigo = {9, 61};
        l.razao = {12, 1}, l.cgc = {12, 108}, l.emissao = {12, 142};
        l.entrada = {14, 142}, l.endereco = {14, 1}, l.cep = {14, 120}, l.bairro = {14, 84};
        l.cidade = {16, 1}, l.fone = {16, 72}, l.uf = {16, 101}, l.ie = {16, 107}, l.hora = {16, 142};
        l.colunas = {2, 11, 79, 86, 105, 137, 149};
        l.baseIcms = {59, 17}, l.valorIcms = {59, 45}, l.zero1 = {59, 83}, l.zero2 = {59, 115}, l.totalProdutos = {59, 145};
        l.frete = {61, 17}, l.zero3 = {61, 45}, l.zero4 = {61, 83}, l.valorIpi = {61, 115}, l.valorTotal = {61, 145};
        l.transportadora = {64, 3}, l.tipoFrete = {64, 101}, l.placa = {64, 107}, l.cgcTransportadora = {64, 135};
        l.enderecoTransportadora = {66, 3}, l.cidadeTransportadora = {66, 76}, l.ufTransportadora = {66, 129},
        l.ieTransportadora = {66, 135};
        l.volumes = {68, 11}, l.especie = {68, 27}, l.pesoBruto = {68, 123}, l.pesoLiquido = {68, 149};
        l.clienteCanhoto = {83, 35}, l.valorTotalCanhoto = {83, 100};
        // The mask has its own coordinates, not taken from the fields above, so moving a box on
        // the form means changing both.
        l.mascara = mascara({{{59, 17}, nullptr}, {{59, 50}, nullptr}, {{59, 82}, nullptr}, {{59, 115}, nullptr},
                             {{59, 150}, nullptr}, {{61, 17}, nullptr}, {{61, 50}, nullptr}, {{61, 115}, nullptr},
                             {{61, 150}, nullptr}, {{64, 3}, nullptr}, {{64, 101}, "*"}, {{64, 107}, nullptr},
                             {{64, 135}, nullptr}, {{66, 3}, nullptr}, {{66, 76}, nullptr}, {{66, 129}, "**"},
                             {{66, 135}, nullptr}, {{68, 5}, nullptr}, {{68, 27}, nullptr}, {{68, 55}, "*****"},
                             {{68, 76}, "*****"}, {{68, 125}, nullptr}, {{68, 150}, nullptr}});
        return l;
    }();
    return l;
}

const TLayoutBlocos& layoutContinuo()
{
    static const TLayoutBlocos l = [] {
        TLayoutBlocos l;
        l.pagina = {S20cpp, 160, 88, Oito, true};
        l.F = 27, l.N = 25, l.obsColuna = 11;
        l.xx = {3, 122};
        l.numero = {4, 147}, l.fonteNumero = {expandido};
        l.numeroCanhoto = {84, 147}, l.fonteCanhoto = {expandido};
        l.natDescricao = {10, 2};
        l.natCodigo = {10, 55};
        l.razao = {13, 2}, l.cgc = {13, 104}, l.emissao = {13, 150};
        l.entrada = {15, 150}, l.endereco = {15, 2}, l.cep = {15, 119};
        l.cidade = {17, 2}, l.fone = {17, 64}, l.uf = {17, 93}, l.ie = {17, 103}, l.hora = {17, 150};
        l.colunas = {2, 14, 89, 100, 120, 140, 153};
        l.baseIcms = {57, 17}, l.valorIcms = {57, 50}, l.zero1 = {57, 85}, l.zero2 = {57, 115}, l.totalProdutos = {57, 145};
        l.frete = {59, 17}, l.zero3 = {59, 50}, l.zero4 = {59, 85}, l.valorIpi = {59, 115}, l.valorTotal = {59, 145};
        l.transportadora = {63, 3}, l.tipoFrete = {63, 99}, l.placa = {63, 107}, l.cgcTransportadora = {63, 133};
        l.enderecoTransportadora = {65, 2}, l.cidadeTransportadora = {65, 96}, l.ufTransportadora = {65, 126},
        l.ieTransportadora = {65, 133};
        l.volumes = {67, 11}, l.especie = {67, 23}, l.pesoBruto = {67, 125}, l.pesoLiquido = {67, 149};
        l.mascara = mascara({{{57, 17}, nullptr}, {{57, 50}, nullptr}, {{57, 85}, nullptr}, {{57, 115}, nullptr},
                             {{57, 145}, nullptr}, {{59, 17}, nullptr}, {{59, 50}, nullptr}, {{59, 85}, nullptr},
                             {{59, 115}, nullptr}, {{59, 145}, nullptr}, {{63, 2}, nullptr}, {{63, 99}, "*"},
                             {{63, 107}, nullptr}, {{63, 133}, nullptr}, {{65, 2}, nullptr}, {{65, 96}, nullptr},
                             {{65, 126}, "**"}, {{65, 133}, nullptr}, {{67, 5}, nullptr}, {{67, 23}, nullptr},
                             {{67, 126}, nullptr}, {{67, 151}, nullptr}});
        return l;
    }();
    return l;
}

const TLayoutBlocos& layoutFarnelo()
{
    static const TLayoutBlocos l = [] {
        TLayoutBlocos l;
        l.pagina = {S20cpp, 165, 88, Oito, true};
        l.F = 27, l.N = 24, l.obsColuna = 10;
        l.xx = {3, 122};
        l.numero = {1, 147}, l.fonteNumero = {expandido};
        l.numeroCanhoto = {81, 147}, l.fonteCanhoto = {expandido};
        l.natDescricao = {9, 2}, l.natDescricaoF = true, l.fonteNatureza = {comp20};
        l.natCodigo = {9, 48};
        l.razao = {13, 3}, l.cgc = {13, 104}, l.emissao = {13, 150};
        l.entrada = {16, 150}, l.endereco = {16, 3}, l.cep = {16, 119};
        l.cidade = {19, 3}, l.fone = {19, 66}, l.uf = {19, 95}, l.ie = {19, 103}, l.hora = {19, 150};
        l.colunas = {1, 10, 75, 79, 88, 110, 132};
        l.baseIcms = {53, 18}, l.valorIcms = {53, 45}, l.zero1 = {53, 80}, l.zero2 = {53, 110}, l.totalProdutos = {53, 145};
        l.frete = {56, 19}, l.zero3 = {56, 45}, l.zero4 = {56, 80}, l.valorIpi = {56, 110}, l.valorTotal = {56, 145};
        l.transportadora = {60, 3}, l.tipoFrete = {60, 92}, l.placa = {60, 98}, l.cgcTransportadora = {60, 135};
        l.enderecoTransportadora = {62, 3}, l.cidadeTransportadora = {62, 80}, l.ufTransportadora = {62, 119},
        l.ieTransportadora = {62, 133};
        l.volumes = {65, 11}, l.especie = {65, 23}, l.pesoBruto = {65, 117}, l.pesoLiquido = {65, 145};
        l.mascara = mascara({{{53, 18}, nullptr}, {{53, 45}, nullptr}, {{53, 80}, nullptr}, {{53, 110}, nullptr},
                             {{53, 145}, nullptr}, {{56, 19}, nullptr}, {{56, 45}, nullptr}, {{56, 80}, nullptr},
                             {{56, 110}, nullptr}, {{56, 145}, nullptr}, {{60, 2}, nullptr}, {{60, 92}, "*"},
                             {{60, 98}, nullptr}, {{60, 133}, nullptr}, {{62, 3}, nullptr}, {{62, 80}, nullptr},
                             {{62, 119}, "**"}, {{62, 133}, nullptr}, {{65, 5}, nullptr}, {{65, 23}, nullptr},
                             {{65, 117}, nullptr}, {{65, 145}, nullptr}});
        return l;
    }();
    return l;
}

const TLayoutBlocos& layoutVarelda()
{
    static const TLayoutBlocos l = [] {
        TLayoutBlocos l;
        l.pagina = {S20cpp, 165, 88, Oito, false};
        // Again there is no line to spare: items end on 50, the carry line can fall on 51 and the
        // totals start on 52.
        l.F = 25, l.N = 25, l.obsColuna = 11;
        l.xx = {2, 122};
        l.numero = {3, 147}, l.fonteNumero = {expandido};
        l.numeroCanhoto = {83, 147}, l.fonteCanhoto = {expandido};
        l.natDescricao = {9, 3};
        l.natCodigo = {9, 55};
        l.razao = {12, 3}, l.cgc = {12, 108}, l.emissao = {12, 150};
        l.entrada = {14, 150}, l.endereco = {14, 3}, l.cep = {14, 119};
        l.cidade = {16, 3}, l.fone = {16, 64}, l.uf = {16, 93}, l.ie = {16, 103}, l.hora = {16, 150};
        l.colunas = {2, 14, 89, 61, 120, 140, 153};
        l.baseIcms = {52, 19}, l.valorIcms = {52, 50}, l.zero1 = {52, 85}, l.zero2 = {52, 115}, l.totalProdutos = {52, 145};
        l.frete = {54, 19}, l.zero3 = {54, 50}, l.zero4 = {54, 85}, l.valorIpi = {54, 115}, l.valorTotal = {54, 145};
        l.transportadora = {58, 3}, l.tipoFrete = {58, 99}, l.placa = {58, 107}, l.cgcTransportadora = {58, 133};
        l.enderecoTransportadora = {60, 2}, l.cidadeTransportadora = {60, 100}, l.ufTransportadora = {60, 132},
        l.ieTransportadora = {60, 138};
        l.volumes = {62, 11}, l.especie = {62, 23}, l.pesoBruto = {62, 125}, l.pesoLiquido = {62, 149};
        // Set in this table alone: the note number is printed a third time, below the totals, on
        // the last form of the note.
        l.numeroRodape = {69, 108};
        l.mascara = mascara({{{52, 19}, nullptr}, {{52, 50}, nullptr}, {{52, 85}, nullptr}, {{52, 115}, nullptr},
                             {{52, 145}, nullptr}, {{54, 19}, nullptr}, {{54, 50}, nullptr}, {{54, 85}, nullptr},
                             {{54, 115}, nullptr}, {{54, 145}, nullptr}, {{58, 2}, nullptr}, {{58, 99}, "*"},
                             {{58, 107}, nullptr}, {{58, 133}, nullptr}, {{60, 2}, nullptr}, {{60, 96}, nullptr},
                             {{60, 126}, "**"}, {{60, 133}, nullptr}, {{62, 5}, nullptr}, {{62, 23}, nullptr},
                             {{62, 125}, nullptr}, {{62, 149}, nullptr}});
        return l;
    }();
    return l;
}

QString totalTransporte(double v) { return FormatFloat(QStringLiteral("##,###,##0.00"), v); }

// Prints the note of one key on the form that l describes. It walks the header rows; for each it
// prints the header, then the items with a form break where one is needed, then the totals, which
// therefore stand on the last form alone. linha and naPagina are shared with the cabecalho lambda:
// linha is the line on the paper, naPagina the number of item lines used on the current form,
// counting the one about to be printed.
void imprime(QObject* owner, TRDprint* p, double chave, const TLayoutBlocos& l)
{
    std::unique_ptr<TQuery> cab = AbreConsulta(owner, SQLCabecalho(kTagBlocos), chave);
    std::unique_ptr<TQuery> itens;
    if (cab->IsEmpty())
        NotaSemCabecalho(chave);

    ConfiguraPagina(p, l.pagina);
    p->Abrir();
    TDocumento documento(p);
    // These lambdas look the field up at each call, so they read the row cab stands on; after
    // cab->Next() the same calls give the next row.
    auto campo = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome)); };
    auto texto = [&](const char* nome) { return campo(nome)->AsString(); };
    auto valor = [&](const char* nome) { return campo(nome)->AsFloat(); };

    int linha = 0;
    int naPagina = 0;
    double numero = 0;
    // One mark serves the whole run, since it is made from chave, which the header rows share. It
    // stays empty when there is no header row, hence the test before Confirma.
    std::unique_ptr<TMarcaPendente> marca;
    // Prints the top of a form and resets both line counters, so it serves the first form of a
    // note as well as each continuation. numero must be set before the call, as it is read by
    // reference.
    auto cabecalho = [&] {
        imp(p, l.xx, QStringLiteral("XX"));
        p->ImpF(l.numero.l, l.numero.c, NumeroNota(numero), l.fonteNumero);
        p->ImpF(l.numeroCanhoto.l, l.numeroCanhoto.c, NumeroNota(numero), l.fonteCanhoto);
        const QString natureza = texto("DESCRICAO_NATUREZA_OPERACAO").left(40);
        if (l.natDescricaoF)
            p->ImpF(l.natDescricao.l, l.natDescricao.c, natureza, l.fonteNatureza);
        else
            imp(p, l.natDescricao, natureza);
        imp(p, l.natCodigo, texto("CODIGO_NATUREZA_OPERACAO"));
        imp(p, l.razao, texto("RAZAO_SOCIAL_FORNECEDOR"));
        imp(p, l.cgc, MascaraCGC(texto("CGC_FORNECEDOR")));
        imp(p, l.emissao, texto("DATA_EMISSAO"));
        imp(p, l.entrada, texto("DATA_ENTRADA"));
        imp(p, l.endereco, texto("ENDERECO_FORNECEDOR"));
        imp(p, l.cep, texto("CEP_FORNECEDOR"));
        imp(p, l.bairro, texto("BAIRRO_FORNECEDOR"));
        imp(p, l.cidade, texto("CIDADE_FORNECEDOR"));
        imp(p, l.fone, texto("FONE_FORNECEDOR"));
        imp(p, l.uf, texto("UF_FORNECEDOR"));
        imp(p, l.ie, texto("IE_FORNECEDOR"));
        imp(p, l.hora, texto("HORA_ENTRADA"));
        linha = l.F;
        naPagina = 0;
    };

    while (!cab->Eof()) {
        numero = valor("NOTA_ENTRADA");
        cabecalho();
        itens = AbreConsulta(owner, SQLItens(kTagBlocos, true), chave);
        auto item = [&](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
        linha = l.F;
        naPagina = 0;
        int contados = 0;
        // Runs over all the forms of one note; a form break does not reset it.
        double acumulado = 0;
        const QString observacao = U_Rotinas_BD::JuntaLinhas(texto("OBSERVACOES"));
        // Rounded up to whole lines of 130 characters, the width the text is cut to below: 131
        // characters need 2 lines, an empty text none.
        const int linhasObservacao = int((observacao.size() + 129) / 130);

        while (!itens->Eof()) {
            ++linha;
            ++contados;
            ++naPagina;
            // QTD_ITENS has to match the number of rows this query returns: room for the
            // observation is kept by this count, while the text itself is printed at Eof.
            const bool ultimo = contados == item("QTD_ITENS")->AsInteger();
            // The break comes before the current item is printed, either because the form is full
            // or because this is the last item and the observation would not fit under it. With N
            // = 25, a last item at naPagina 24 and an observation of 200 characters need 24 + 2 =
            // 26 lines, so both move to the next form. The carry line takes the line the item
            // would have had, and acumulado holds only the items already printed.
            if (naPagina > l.N || (ultimo && naPagina + linhasObservacao > l.N)) {
                p->Imp(linha, 10, QStringLiteral("A TRANSPORTAR....           ") + totalTransporte(acumulado));
                // Has to come before Novapagina: the asterisks belong to the form being left,
                // whose total boxes get no figures.
                for (const auto& [pos, asteriscos] : l.mascara)
                    p->Imp(pos.l, pos.c, asteriscos);
                p->Novapagina();
                cabecalho();
                ++linha;
                p->Imp(linha, 10, QStringLiteral("DE TRANSPORTE....           ") + totalTransporte(acumulado));
                // The carry line uses the first item line of the new form and the current item the
                // second, so naPagina is 2 and linha F + 2. A continuation form thus has room for
                // N - 1 items.
                naPagina = 2;
                ++linha;
            }
            ImprimeItem(p, linha, *itens, l.colunas);
            acumulado += item("VALOR_TOTAL")->AsFloat();
            itens->Next();
            if (itens->Eof()) {
                QString resto = observacao;
                // Stops once only white space is left, so the lines printed never exceed
                // linhasObservacao.
                while (!resto.trimmed().isEmpty()) {
                    ++linha;
                    p->Imp(linha, l.obsColuna, resto.left(130));
                    resto = resto.mid(130);
                }
            }
        }

        ImprimeTotais(p, *cab, l);
        // The cut covers the label too: "Cliente: " takes 9 of the 60 characters, which leaves 51
        // for the name.
        imp(p, l.clienteCanhoto, (QStringLiteral("Cliente: ") + texto("RAZAO_SOCIAL_FORNECEDOR")).left(60));
        imp(p, l.valorTotalCanhoto, QStringLiteral("Valor Total: ") + Dinheiro(valor("VALOR_TOTAL")));
        imp(p, l.numeroRodape, NumeroNota(numero));
        // Taken before the form goes out (a row held elsewhere stops the print), kept only once
        // it is out: a print that fails leaves the invoice unprinted.
        if (!marca)
            marca = std::make_unique<TMarcaPendente>(chave, QStringLiteral(" UPDATE /*PRG #7955*/ KORVEL_MAT.NOTA_ENTRADA "));

        cab->Next();
        // Asked for only when another header row follows, so the run does not end by starting an
        // empty form.
        if (!cab->Eof())
            p->Novapagina();
    }
    // Fecha has to come first: the mark is confirmed only when it returns true. An exception on
    // the way here also leaves the mark unconfirmed.
    if (documento.Fecha() && marca)
        marca->Confirma();
}

// Chooses the form by the company of the note: 4 and 5 go to the plant forms, which have routines
// of their own, and the rest are printed by imprime with table l.
void imprimeSondrel(QObject* owner, TRDprint* p, double chave, const TLayoutBlocos& l)
{
    Variant empresa;
    try {
        empresa = EmpresaDaNota(chave, QStringLiteral(" SELECT /*PRG #7955*/ codigo_empresa"));
    } catch (const EAbort&) {
        // Passed on so that an abort ends the print here, without the message that other failures
        // show.
        throw;
    } catch (const std::exception&) {
        // empresa is still null after this message, so both company tests below fail and the run
        // goes on to imprime with table l.
        ui::MessageBox(QStringLiteral("Nota Fiscal não encontrada para impressão."), QStringLiteral(".:: Advertência ::."),
                       ui::MB_OK | ui::MB_ICONWARNING);
    }
    if (!empresa.IsNull() && empresa.AsInteger() == 4) {
        ImprimeNotaEntradaSondrelLostreno(owner, p, chave);
        return;
    }
    if (!empresa.IsNull() && empresa.AsInteger() == 5) {
        ImprimeNotaEntradaSondrelQuimbra(owner, p, chave);
        return;
    }
    imprime(owner, p, chave, l);
}

} // namespace

// Goes straight to imprime: the company of the note is not looked up, so companies 4 and 5 are
// printed on this form too.
void ImprimeNotaEntradaGandolimPirelva(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprime(Owner, Printer, SequencialNotaEntrada, layoutGandolim());
}

// Goes through imprimeSondrel, so the table given here is used only when the company is neither 4
// nor 5; the same holds for the two entry points below.
void ImprimeNotaEntradaSondrelContinuo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeSondrel(Owner, Printer, SequencialNotaEntrada, layoutContinuo());
}

void ImprimeNotaEntradaSondrelFarnelo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeSondrel(Owner, Printer, SequencialNotaEntrada, layoutFarnelo());
}

void ImprimeNotaEntradaSondrelVarelda(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeSondrel(Owner, Printer, SequencialNotaEntrada, layoutVarelda());
}

} // namespace U_Impressao_Matricial
