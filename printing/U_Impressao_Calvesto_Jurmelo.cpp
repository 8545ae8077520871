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

struct TLayoutCalvesto {
    TPagina pagina;
    Pos numero, natDescricao, natCodigo, razao, cgc, emissao, endereco, bairro, cep, entrada, cidade, fone, uf, ie;
    int F = 0;  // the line before the first item
    int cCodigo = 0, cDescricao = 0, cUnidade = 0, cQuantidade = 0, cUnitario = 0, cTotal = 0, cIcms = 0;
    int lTotais1 = 0, lTotais2 = 0, lTransp1 = 0, lTransp2 = 0, lVolumes = 0;
    int cTipoFrete = 0, cPlaca = 0, cCgcTransp = 0, cCidadeTransp = 0, cUfTransp = 0, cIeTransp = 0, cEspecie = 0,
        cPesoLiquido = 0;
};

const TLayoutCalvesto& layoutCalvesto()
{
    static const TLayoutCalvesto l = [] {
        TLayoutCalvesto l;
        l.pagina = {S20cpp, 160, 86, Oito, true};
        l.numero = {6, 113};
        l.natDescricao = {14, 12}, l.natCodigo = {14, 56};
        l.razao = {18, 12}, l.cgc = {18, 101}, l.emissao = {18, 140};
        l.endereco = {20, 12}, l.cep = {20, 112}, l.entrada = {20, 140};
        l.cidade = {23, 12}, l.fone = {23, 65}, l.uf = {23, 91}, l.ie = {23, 98};
        l.F = 28;
        l.cCodigo = 12, l.cDescricao = 22, l.cUnidade = 91, l.cQuantidade = 96, l.cUnitario = 109, l.cTotal = 133, l.cIcms = 147;
        l.lTotais1 = 57, l.lTotais2 = 59, l.lTransp1 = 63, l.lTransp2 = 65, l.lVolumes = 68;
        l.cTipoFrete = 93, l.cPlaca = 100, l.cCgcTransp = 126, l.cCidadeTransp = 85, l.cUfTransp = 118, l.cIeTransp = 124;
        l.cEspecie = 38, l.cPesoLiquido = 141;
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
        l.endereco = {17, 12}, l.bairro = {17, 89}, l.cep = {17, 121}, l.entrada = {17, 149};
        l.cidade = {20, 12}, l.fone = {20, 66}, l.uf = {20, 98}, l.ie = {20, 106};
        l.F = 25;
        l.cCodigo = 11, l.cDescricao = 21, l.cUnidade = 99, l.cQuantidade = 109, l.cUnitario = 124, l.cTotal = 145, l.cIcms = 157;
        l.lTotais1 = 58, l.lTotais2 = 61, l.lTransp1 = 65, l.lTransp2 = 67, l.lVolumes = 70;
        l.cTipoFrete = 102, l.cPlaca = 107, l.cCgcTransp = 133, l.cCidadeTransp = 87, l.cUfTransp = 128, l.cIeTransp = 133;
        l.cEspecie = 28, l.cPesoLiquido = 145;
        return l;
    }();
    return l;
}

void imprimeCalvesto(QObject* owner, TRDprint* p, double chave, const TLayoutCalvesto& l)
{
    std::unique_ptr<TQuery> cab = AbreConsulta(owner, SQLCabecalhoFornecedor(QStringLiteral("/*PRG#7873*/")), chave);
    if (cab->IsEmpty())
        NotaSemCabecalhoFornecedor(chave);
    std::unique_ptr<TQuery> itens;

    ConfiguraPagina(p, l.pagina);
    p->Abrir();
    TDocumento documento(p);
    auto texto = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsString(); };
    auto valor = [&](const char* nome) { return cab->FieldByName(QString::fromLatin1(nome))->AsFloat(); };

    while (!cab->Eof()) {
        p->ImpF(l.numero.l, l.numero.c, NumeroNota(valor("NOTA_ENTRADA")), {expandido});
        imp(p, l.natDescricao, texto("DESCRICAO_NATUREZA_OPERACAO").left(40));
        imp(p, l.natCodigo, texto("CODIGO_NATUREZA_OPERACAO"));
        imp(p, l.razao, texto("RAZAO_SOCIAL_FORNECEDOR"));
        imp(p, l.cgc, MascaraCGC(texto("CGC_FORNECEDOR")));
        imp(p, l.emissao, texto("DATA_EMISSAO"));
        imp(p, l.endereco, texto("ENDERECO_FORNECEDOR"));
        imp(p, l.bairro, texto("BAIRRO_FORNECEDOR"));
        imp(p, l.cep, texto("CEP_FORNECEDOR"));
        imp(p, l.entrada, texto("DATA_ENTRADA"));
        imp(p, l.cidade, texto("CIDADE_FORNECEDOR"));
        imp(p, l.fone, texto("FONE_FORNECEDOR"));
        imp(p, l.uf, texto("UF_FORNECEDOR"));
        imp(p, l.ie, texto("IE_FORNECEDOR"));

        itens = AbreConsulta(owner, SQLItens(QStringLiteral("/*PRG#7783*/"), false), chave);
        auto item = [&](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
        int linha = l.F;
        int area = 0;
        for (; !itens->Eof(); itens->Next()) {
            ++linha;
            ++area;
            p->Imp(linha, l.cCodigo, item("CODIGO_MATERIAL")->AsString());
            p->Imp(linha, l.cDescricao, item("DESCRICAO")->AsString().left(40));
            p->Imp(linha, l.cUnidade, item("UNIDADE_ENTRADA")->AsString());
            if (item("QUANTIDADE_UND")->AsFloat() > 0)
                p->Imp(linha, l.cQuantidade, Quantidade(item("QUANTIDADE_UND")->AsFloat()));
            if (item("VALOR_UNITARIO")->AsFloat() > 0)
                p->Imp(linha, l.cUnitario, DinheiroAlinhado(item("VALOR_UNITARIO")->AsFloat()));
            if (item("VALOR_TOTAL")->AsFloat() > 0)
                p->Imp(linha, l.cTotal, DinheiroAlinhado(item("VALOR_TOTAL")->AsFloat()));
            if (item("ALIQUOTA_ICMS")->AsFloat() > 0)
                p->Imp(linha, l.cIcms, Aliquota(item("ALIQUOTA_ICMS")->AsFloat()));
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
        if (area > 20)
            limiteExcedido();

        p->Imp(l.lTotais1, 23, Dinheiro(valor("BASE_CALCULO_ICMS")));
        p->Imp(l.lTotais1, 52, Dinheiro(valor("VALOR_ICMS")));
        p->Imp(l.lTotais1, 83, QStringLiteral("0,00"));
        p->Imp(l.lTotais1, 111, QStringLiteral("0,00"));
        p->Imp(l.lTotais1, 141, DinheiroAlinhado(valor("TOTAL_PRODUTOS")));
        p->Imp(l.lTotais2, 23, Dinheiro(valor("FRETE")));
        p->Imp(l.lTotais2, 52, QStringLiteral("0,00"));
        p->Imp(l.lTotais2, 83, QStringLiteral("0,00"));
        p->Imp(l.lTotais2, 111, Dinheiro(valor("VALOR_IPI")));
        p->Imp(l.lTotais2, 141, DinheiroAlinhado(valor("VALOR_TOTAL")));
        p->Imp(l.lTransp1, 12, texto("RAZAO_SOCIAL_TRANSPORTADORA"));
        p->Imp(l.lTransp1, l.cTipoFrete, texto("TIPO_FRETE"));
        p->ImpF(l.lTransp1, l.cPlaca, texto("PLACA_CAMINHAO"), {comp12});
        p->Imp(l.lTransp1, l.cCgcTransp, MascaraCGC(texto("CGC_TRANSPORTADORA")));
        p->Imp(l.lTransp2, 12, texto("ENDERECO_TRANSPORTADORA"));
        p->Imp(l.lTransp2, l.cCidadeTransp, texto("CIDADE_TRANSPORTADORA"));
        p->Imp(l.lTransp2, l.cUfTransp, texto("UF_TRANSPORTADORA"));
        p->Imp(l.lTransp2, l.cIeTransp, texto("IE_TRANSPORTADORA"));
        p->Imp(l.lVolumes, 15, texto("QUANTIDADE_VOLUMES"));
        p->Imp(l.lVolumes, l.cEspecie, texto("ESPECIE_VOLUMES"));
        p->Imp(l.lVolumes, 120, DinheiroAlinhado(valor("PESO_BRUTO")));
        p->Imp(l.lVolumes, l.cPesoLiquido, DinheiroAlinhado(valor("PESO_LIQUIDO")));

        cab->Next();
        p->Novapagina();
        documento.Fecha();
        MarcaImpressa(chave, QStringLiteral(" UPDATE /*PRG#7873*/ KORVEL_MAT.NOTA_ENTRADA "));
    }
}

// The form of company 3's invoices, reached only through the two routines above.
void ImprimeNotaEntradaCalvestoEmpresa3(QObject* owner, TRDprint* p, double chave)
{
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

        p->Imp(66, 19, Dinheiro(valor("BASE_CALCULO_ICMS")));
        p->Imp(66, 48, Dinheiro(valor("VALOR_ICMS")));
        p->Imp(66, 77, QStringLiteral("0,00"));
        p->Imp(66, 104, QStringLiteral("0,00"));
        p->Imp(66, 133, DinheiroAlinhado(valor("TOTAL_PRODUTOS")));
        p->Imp(68, 19, Dinheiro(valor("FRETE")));
        p->Imp(68, 48, QStringLiteral("0,00"));
        p->Imp(68, 77, QStringLiteral("0,00"));
        p->Imp(68, 104, Dinheiro(valor("VALOR_IPI")));
        p->Imp(68, 133, DinheiroAlinhado(valor("VALOR_TOTAL")));
        p->Imp(71, 2, texto("RAZAO_SOCIAL_TRANSPORTADORA"));
        p->Imp(71, 85, texto("TIPO_FRETE"));
        p->ImpF(71, 90, texto("PLACA_CAMINHAO"), {comp12});
        p->Imp(71, 126, MascaraCGC(texto("CGC_TRANSPORTADORA")));
        p->Imp(73, 2, texto("ENDERECO_TRANSPORTADORA"));
        p->Imp(73, 90, texto("CIDADE_TRANSPORTADORA"));
        p->Imp(73, 105, texto("UF_TRANSPORTADORA"));
        p->Imp(73, 126, texto("IE_TRANSPORTADORA"));
        p->Imp(75, 11, texto("QUANTIDADE_VOLUMES"));
        p->Imp(75, 20, texto("ESPECIE_VOLUMES"));
        p->Imp(75, 106, DinheiroAlinhado(valor("PESO_BRUTO")));
        p->Imp(75, 133, DinheiroAlinhado(valor("PESO_LIQUIDO")));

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
    const Variant empresa = EmpresaDaNota(chave, QStringLiteral("SELECT codigo_empresa"));
    if (!empresa.IsNull() && empresa.AsInteger() == 3) {
        ImprimeNotaEntradaCalvestoEmpresa3(owner, p, chave);
        return;
    }
    imprimeCalvesto(owner, p, chave, l);
}

} // namespace

void ImprimeNotaEntradaCalvesto(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeComEntrega(Owner, Printer, SequencialNotaEntrada, layoutCalvesto());
}

void ImprimeNotaEntradaJurmelo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada)
{
    imprimeComEntrega(Owner, Printer, SequencialNotaEntrada, layoutJurmelo());
}

} // namespace U_Impressao_Matricial
