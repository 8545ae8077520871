// "&Grava" of the oldest layouts' form: the checks before any write, then one unit of work with
// the invoice header, the learnt codes and mappings, the items folded by material with this
// form's own tax rules, the cost objects of direct-application items, the tax rows, the delivered
// orders, the titles, the related documents, the XML and the unit values; the success is told only
// once all of it is committed, and the invoice stays open.
#include "xml_import/campos_gravacao.h"
#include "xml_import/situacoes_tributarias.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/U_Dados_XML_Novo.h"
#include "xml_import/de_para_comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/core/unidade_trabalho.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/valores_decimais.h"
#include "platform/data/database.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;
namespace nd = invoices::detalhe;

namespace {

// The savepoint of a save that runs inside work its caller has not committed yet.
const QString kPontoSalvamento = QStringLiteral("KRV_IMPORTACAO_V1");

using campos::campo;
using campos::texto;
using campos::valor;

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos::B_GravaClick(QObject*)
{
    CodigoEmpresa = empresaDoDialogo();
    // 1.
    geraCustoMedio = false;
    bool ok = false;
    const qint64 categoria = edt_CategoriaEntrada->Text().trimmed().toLongLong(&ok);
    if (ok && categoria != 0)
        SetSeqCategoriaEntrada(Variant(categoria));
    ultimaRecusa_.clear();
    // 2.
    validaEditores();
    // 3.
    if (RxMemoryData->State() == dsEdit || RxMemoryData->State() == dsInsert)
        RxMemoryData->Post();
    // 4.
    confereCamposPara();
    // 5. The titles against the invoice's total, by their amounts, to the cent.
    confereTitulos(2);
    // 6, 7.
    verificaEntidadeNota();
    // 8.
    RxMemoryData->SetIndexFieldNames(QStringLiteral("ProdutoPara"));
    bool direta = false;
    // 20. Committed before the clerk is told it is done.
    framework::UnidadeDeTrabalho(
        TDatabase::FindDatabase(QStringLiteral("Data_Base")), kPontoSalvamento,
        [&] {
            gravaNaTransacaoV1();
            TRxMemoryData* t = RxMemoryData;
            for (t->First(); !t->Eof(); t->Next())
                direta = direta || campo(t, "AplicacaoDireta")->AsInteger() == 1;
        },
        [this] {
            SequencialNotaImportada = 0;
            RxMemoryData->EnableControls();
        });
    MessageBox(QStringLiteral("Dados Importados com sucesso."), QStringLiteral("Informação"), MB_OK | MB_ICONINFORMATION);
    if (direta)
        MessageBox(QStringLiteral("No documento importado existem itens de aplicação direta.\rAntes de fechar esta nota de entrada deverá ser "
                                  "informado a distribuição de custos do item."),
                   QStringLiteral("Importação XML"), MB_OK | MB_ICONINFORMATION);
    dialogo()->edt_ChaveAcesso->SetText(QString());
    Close();
}

void TF_Nota_Entrada_DE_PARA_Produtos::confereCamposPara()
{
    TRxMemoryData* t = RxMemoryData;
    // Column by column, the first empty one in the table's order (the newer form goes row by row,
    // and does not count blanks as a code).
    for (const comum::CampoExigido& c : comum::camposParaExigidos()) {
        t->DisableControls();
        for (t->First(); !t->Eof(); t->Next()) {
            if (!texto(t, c.campo).isEmpty())
                continue;
            t->EnableControls();
            recusa(c.mensagem, c.titulo);
        }
        t->EnableControls();
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos::gravaNaTransacaoV1()
{
    // 9.
    ValorIPINota = ValorIPI;
    insereNotaEntrada();
    const double nota = SequencialNotaImportada;
    // 10.
    verificaOrdemCompraDireta();
    // 11.
    aprendeMateriaisFornecedor();
    // 12.
    std::vector<ItemAgrupado> itens = agrupaItensV1();
    // 13.
    aprendeConversoesEDePara();
    // 14.
    if (!gravaItensV1(itens))
        Abort();
    // 15. The direct-application items' cost objects from the listed orders' shares.
    RxMDistribuicaoCusto->SetFiltered(false);
    RxMDistribuicaoCusto->EmptyTable();
    propoeDistribuicaoCusto();
    gravaDistribuicaoCusto();
    // 16.
    nd::consulta({QStringLiteral("BEGIN KORVEL_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM(:NOTA); END;")},
                 {{QStringLiteral("NOTA"), Variant(nota)}})
        ->ExecSQL();
    // 17 to 19.
    gravaOrdensCompraEntregues();
    gravaTitulosPagar();
    gravaDocumentosRelacionados(nota);
    // 21, in the same unit of work: the XML whole and the unit values, so that a failure of either
    // leaves no invoice the clerk was told is imported.
    gravaXMLNotaEntrada(nota);
    atualizaDadosCustoMedioUnitario(nota);
}

std::vector<TF_Nota_Entrada_DE_PARA_Produtos::ItemAgrupado> TF_Nota_Entrada_DE_PARA_Produtos::agrupaItensV1()
{
    TRxMemoryData* t = RxMemoryData;
    t->SetIndexFieldNames(QStringLiteral("ProdutoPara"));
    RxMemoryDataAux->EmptyTable();
    const bool complemento = !q_CategoriaEntrada->IsEmpty() && nd::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("NOTA_COMPLEMENTO"))) == 1;
    std::vector<ItemAgrupado> itens;
    t->First();
    while (!t->Eof()) {
        const qint64 material = comum::inteiroDistribuicao(texto(t, "ProdutoPara"));
        TField* convertida = campo(t, "QuantidadeConvertida");
        if (convertida->IsNull() || (!complemento && valor(t, "QuantidadeConvertida").Zero()))
            recusa(QStringLiteral("Atenção! Existem itens sem quantidade informada!\r\nPara gravar o item é necessário que a quantidade esteja "
                                  "preenchida! Por Favor Verifique os itens!"));
        // Codes, units, warehouse and rates of the run's first row.
        ItemAgrupado g;
        g.material = texto(t, "ProdutoPara");
        g.descricao = texto(t, "DescricaoProdutoPara");
        leCodigosEUnidades(g, t);
        g.fator = campo(t, "FatorConversao")->Value();
        g.almoxarifado = campo(t, "CodigoAlmoxarifado")->AsFloat();
        g.aplicacaoDireta = int(campo(t, "AplicacaoDireta")->AsInteger());
        leAliquotas(g, t);
        while (!t->Eof() && comum::inteiroDistribuicao(texto(t, "ProdutoPara")) == material) {
            g.descricoesDocumento << texto(t, "ProdutoDescricao");
            g.valor += valor(t, "ProdutoValor");
            // This form sums every row's quantities and freight, whatever its "Agrupar Qtde" box.
            g.quantidade += valor(t, "ProdutoQtde");
            g.convertida += valor(t, "QuantidadeConvertida");
            g.frete += valor(t, "ValorFrete");
            somaTributos(g, t);
            t->Next();
        }
        itens.push_back(std::move(g));
    }
    return itens;
}

bool TF_Nota_Entrada_DE_PARA_Produtos::gravaItensV1(std::vector<ItemAgrupado>& itens)
{
    const bool cte = vEspecieXML == QLatin1String("CTe");
    for (ItemAgrupado& g : itens) {
        const double material = double(comum::inteiroDistribuicao(g.material));
        const Variant sequencial(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_ITEM_ENTRADA")));
        if (!verificaAlmoxarifadoMaterial(material, g.almoxarifado))
            return false;
        validaUnidadeMedida(g.unidadeMaterial);
        const Valor soma = g.valor.ArredondaPar(2) - g.desconto.ArredondaPar(2) + g.despesas.ArredondaPar(2) + g.frete.ArredondaPar(2);
        const Valor liquido = g.valor - g.desconto;
        ValoresItem v;
        auto poe = [&v](const char* nome, const Variant& x) { v.emplace_back(QString::fromLatin1(nome), x); };
        // This form enters the item in the material's unit, its quantity the converted one.
        colunasIniciaisItem(v, g, sequencial, material, g.unidadeMaterial, g.convertida.AsVariant());

        // IPI: a credited one keeps its value out of the item's cost.
        if (!situacoes::ipiCreditado(g.ipi)) {
            poe("VALOR_IPI", g.valorIpi.AsVariant());
            poe("CREDITA_IPI", Variant(0));
            poe("ALIQUOTA_IPI_NFE", Variant(0));
            // 13. A base still 0 is the item's value net of its discount.
            poe("BASE_CALCULO_IPI", liquido.AsVariant());
        } else {
            poe("VALOR_IPI", Variant(0));
            poe("CREDITA_IPI", Variant(1));
            poe("ALIQUOTA_IPI_NFE", g.aliquotaIpi.AsVariant());
            if (g.baseIpi.Zero())
                g.baseIpi = soma;
            poe("BASE_CALCULO_IPI", (g.baseIpi.Zero() ? liquido : g.baseIpi).AsVariant());
            geraCustoMedio = true;
        }
        poe("IPI", g.aliquotaIpi.AsVariant());
        poe("VALOR_IPI_NFE", g.valorIpi.AsVariant());

        // ICMS. Every row of a CT-e carries the whole document's ICMS: an item's own is its own sum's.
        const situacoes::Icms icms = situacoes::icms(g.icms);
        if (icms.creditado && cte) {
            g.baseIcms = soma;
            g.valorIcms = (soma * g.aliquotaIcms / Valor(100)).ArredondaPar(2);
        }
        colunasIcms(v, g, icms.creditado, icms.substituicao);
        if (g.baseIcms.Zero())
            g.baseIcms = soma;
        auto base = [&liquido](const Valor& b) { return (b.Zero() ? liquido : b).AsVariant(); };
        poe("BASE_CALCULO_ICMS", base(g.baseIcms));
        // This form's ST base, when the document gives none, is the item's net value.
        colunasIcmsSTECodigos(v, g, base(g.baseIcmsST));

        // PIS/COFINS.
        const bool credita = situacoes::pisCofinsCreditado(g.cofins);
        if (credita)
            geraCustoMedio = true;
        const Valor zero;
        poe("ALIQUOTA_PIS", (credita ? g.aliquotaPis : zero).AsVariant());
        poe("ALIQUOTA_PERCENTUAL_PIS", (credita ? g.aliquotaPis : zero).AsVariant());
        poe("ALIQUOTA_COFINS", (credita ? g.aliquotaCofins : zero).AsVariant());
        poe("ALIQUOTA_PERCENTUAL_COFINS", (credita ? g.aliquotaCofins : zero).AsVariant());
        poe("VALOR_PIS_NFE", (credita ? g.valorPis : zero).AsVariant());
        poe("VALOR_COFINS_NFE", (credita ? g.valorCofins : zero).AsVariant());
        poe("CREDITA_PIS", Variant(credita ? 1 : 0));
        poe("CREDITA_COFINS", Variant(credita ? 1 : 0));
        if (g.basePis.Zero()) {
            g.basePis = soma;
            g.baseCofins = soma;
        }
        poe("BASE_CALCULO_PIS", base(g.basePis));
        poe("BASE_CALCULO_COFINS", base(g.baseCofins));

        poe("VALOR_DESCONTO_ITEM", g.desconto.AsVariant());
        poe("DESCONTO_NOTA", Variant(0));
        poe("ALIQUOTA_REDUCAO_ICMS_ST", g.reducaoIcms.AsVariant());
        poe("DESPESAS_ACESSORIAS", g.despesas.AsVariant());
        poe("VALOR_FRETE", g.frete.AsVariant());
        insereItemEntrada(v, 1);
        if (cte)
            for (const QString& descricao : g.descricoesDocumento)
                gravaParametrosCte(descricao, v);
    }
    return true;
}

} // namespace korvel::xml_import
