// The save's item rows and cost distribution: the document lines aggregated per material into
// the invoice's items with their tax columns and credits, the distribution rows the company's
// rules add by themselves, the check of each direct-application product's distribution and the
// distribution rows of the invoice.
#include "xml_import/campos_gravacao.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/textos_gravacao.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/entrytax/U_Rotinas_BD_Tributacao.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

#include <map>

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;
namespace nd = invoices::detalhe;
using invoices::detalhe::Valores;
namespace tg = txt_gravacao;

namespace {

// The aggregation and the item writes read some forty fields of each row by name: each is
// found once per field list; a name that is not there is refused as the data set refuses it.
TField* campoItem(TDataSet* t, const char* nome)
{
    if (TField* f = nd::campoLiteral(t, nome))
        return f;
    return t->FieldByName(QString::fromLatin1(nome));
}
Valor valorItem(TDataSet* t, const char* nome) { return Valor::De(campoItem(t, nome)); }
double numeroItem(TDataSet* t, const char* nome) { return campoItem(t, nome)->AsFloat(); }
QString textoItem(TDataSet* t, const char* nome) { return campoItem(t, nome)->AsString(); }

using campos::tresDigitos;

double materialItem(TDataSet* t)
{
    bool ok = false;
    const double v = textoItem(t, "ProdutoPara").trimmed().toDouble(&ok);
    return ok ? v : 0;
}


// The default base of an NF-e item: each term rounded to cents first.
Valor basePadrao(TDataSet* w)
{
    return valorItem(w, "ProdutoValor").ArredondaPar(2) - valorItem(w, "DescontoItem").ArredondaPar(2)
           + valorItem(w, "DespesasAcessorias").ArredondaPar(2) + valorItem(w, "ValorFrete").ArredondaPar(2);
}

// A base of the item row, set to the default base while it is zero.
Valor baseDoItem(TDataSet* w, const char* campo)
{
    if (valorItem(w, campo).Zero())
        campoItem(w, campo)->SetValue(basePadrao(w).AsVariant());
    return valorItem(w, campo);
}

// The platform's float text of a number, as the distribution message shows it.
QString textoFloat(double v) { return FloatToStr(v); }

} // namespace

// --- aggregation ---------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::agregaItens()
{
    TRxMemoryData* t = RxMemoryData;
    TRxMemoryData* w = RxMemoryDataAux;
    w->EmptyTable();
    const bool cte = vTipoDocumentoXML == QLatin1String("CTe");
    const bool exigeQuantidade = invoices::detalhe::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("DEVOLUCAO"))) == 0
                                 && invoices::detalhe::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("NOTA_COMPLEMENTO"))) == 0;
    const bool remessa = vRealizaApontamentoRetornoNotaRemessa == 1;
    const char* const somados[] = {"BaseCalculoIcmsST", "ValorIcmsST", "BaseCalculoIPI", "ValorIPI", "BaseCalculoPIS", "BaseCalculoCofins",
                                   "ValorPIS", "ValorCofins", "BaseCalculoIcms", "ValorIcms", "DescontoItem", "DespesasAcessorias",
                                   "ALIQUOTA_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO",
                                   "VALOR_ICMS_ST_RETIDO"};
    const char* const aliquotas[] = {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"};
    const char* const codigos[] = {"CfopPara", "IcmsPara", "CofinsPara", "IpiPara"};
    const char* const unidades[] = {"UnidadeMedida", "UnidadeMaterial", "UnidadeEstoque"};

    t->SetIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    t->DisableControls();
    struct Reabilita {
        TDataSet* t;
        ~Reabilita() { t->EnableControls(); }
    } reabilita{t};
    t->First();
    while (!t->Eof()) {
        const double material = materialItem(t);
        const double notaSaida = numeroItem(t, "SequencialNotaSaida");
        if (exigeQuantidade && !campos::marcado(t)
            && (campoItem(t, "QuantidadeConvertida")->IsNull() || numeroItem(t, "QuantidadeConvertida") == 0))
            throw Exception(tg::SemQuantidade);
        w->Append();
        for (const char* c : {"id_item", "ProdutoPara", "DescricaoProdutoPara", "FatorConversao", "QuantidadeConvertida", "QuantidadeCompra",
                              "AplicacaoDireta", "QtdeCxPc"})
            campoItem(w, c)->SetValue(campoItem(t, c)->Value());
        if (vImpostoEntradaAutomatico)
            for (const char* c : {"id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI", "id_parametro_imp_ent_PISCOFINS"})
                campoItem(w, c)->SetValue(campoItem(t, c)->Value());
        btnVisualizaRegrasImpostos->SetVisible(vImpostoEntradaAutomatico);
        if (remessa)
            campoItem(w, "SequencialNotaSaida")->SetValue(campoItem(t, "SequencialNotaSaida")->Value());
        std::map<const char*, Variant> ultimos;
        if (cte)
            for (const char* c : aliquotas)
                ultimos[c] = campoItem(t, c)->Value();

        Valor valor, quantidade, convertida;
        std::map<const char*, Valor> somas;
        Variant formatoUltimo;
        while (!t->Eof() && materialItem(t) == material && numeroItem(t, "SequencialNotaSaida") == notaSaida) {
            valor += valorItem(t, "ProdutoValor");
            if (campos::marcado(t)) {
                quantidade = valorItem(t, "ProdutoQtde");
                convertida = valorItem(t, "QuantidadeConvertida");
                if (numeroItem(t, "CodigoAlmoxarifado") > 0) {
                    ultimos["CodigoAlmoxarifado"] = campoItem(t, "CodigoAlmoxarifado")->Value();
                    UltimoAlmoxarifado = numeroItem(t, "CodigoAlmoxarifado");
                }
                for (const char* c : unidades)
                    if (!textoItem(t, c).isEmpty())
                        ultimos[c] = campoItem(t, c)->Value();
            } else {
                quantidade += valorItem(t, "ProdutoQtde");
                convertida += valorItem(t, "QuantidadeConvertida");
                ultimos["CodigoAlmoxarifado"] = campoItem(t, "CodigoAlmoxarifado")->Value();
                UltimoAlmoxarifado = numeroItem(t, "CodigoAlmoxarifado");
                for (const char* c : unidades)
                    ultimos[c] = campoItem(t, c)->Value();
                ultimos["ValorFrete"] = campoItem(t, "ValorFrete")->Value();
                for (const char* c : codigos)
                    ultimos[c] = campoItem(t, c)->Value();
            }
            if (!cte)
                for (const char* c : aliquotas)
                    ultimos[c] = campoItem(t, c)->Value();
            ultimos["ReducaoIcms"] = campoItem(t, "ReducaoIcms")->Value();
            for (const char* c : somados)
                somas[c] += valorItem(t, c);
            formatoUltimo = campoItem(t, "FORMATO_ICMS_ST_RETIDO")->Value();
            t->Next();
        }
        campoItem(w, "ProdutoValor")->SetValue(valor.AsVariant());
        campoItem(w, "ProdutoQtde")->SetValue(quantidade.AsVariant());
        campoItem(w, "QuantidadeConvertida")->SetValue(convertida.AsVariant());
        for (const auto& [c, v] : ultimos)
            campoItem(w, c)->SetValue(v);
        for (const auto& [c, v] : somas)
            campoItem(w, c)->SetValue(v.AsVariant());
        campoItem(w, "ProdutoUnitario")->SetValue((quantidade > Valor(0) ? valor / quantidade : Valor(0)).AsVariant());
        if (vImpostoEntradaAutomatico)
            campoItem(w, "FORMATO_ICMS_ST_RETIDO")->SetValue(formatoUltimo);
        else if (somas["ValorIcmsST"] > Valor(0))
            campoItem(w, "FORMATO_ICMS_ST_RETIDO")->SetAsFloat(1);
        else
            campoItem(w, "FORMATO_ICMS_ST_RETIDO")->Clear();
        for (const auto& [valorCampo, aliquota, base] : {std::tuple{"ValorPIS", "AliquotaPis", "BaseCalculoPIS"},
                                                         std::tuple{"ValorCofins", "AliquotaCofins", "BaseCalculoCofins"}})
            if (valorItem(w, valorCampo).Zero() && valorItem(w, aliquota) > Valor(0))
                campoItem(w, valorCampo)->SetValue((valorItem(w, aliquota) * valorItem(w, base) / Valor(100)).AsVariant());
        w->Post();
    }
}

// --- writing the items ----------------------------------------------------------------------------

bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::VerificaAlmoxarifadoMaterial(double CodigoMaterial, double CodigoAlmoxarifado)
{
    TQuery* q = consultasGravacao_.abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.ESTOQUE WHERE CODIGO_ALMOXARIFADO = :A AND CODIGO_MATERIAL = :M")},
                  {{QStringLiteral("A"), Variant(CodigoAlmoxarifado)}, {QStringLiteral("M"), Variant(CodigoMaterial)}});
    if (!q->IsEmpty())
        return true;
    const QString mensagem = tg::Almoxarifado1 + FloatToStr(CodigoAlmoxarifado) + tg::Almoxarifado2 + FloatToStr(CodigoMaterial)
                             + QStringLiteral("!\r\n") + tg::Almoxarifado3;
    if (invoices::vImportacaoMultiCTe)
        throw Exception(mensagem);
    MessageDlg(mensagem, mtInformation, {mbOK});
    return false;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::validaUnidadeMedida(const QString& Unidade)
{
    TQuery* q = consultasGravacao_.abreCodigo({QStringLiteral("SELECT 1 FROM KORVEL_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = :U")},
                  {{QStringLiteral("U"), Variant(Unidade.toUpper())}});
    if (q->IsEmpty())
        throw Exception(tg::UnidadeInexistente);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::gravaItens()
{
    TRxMemoryData* w = RxMemoryDataAux;
    const bool cte = vTipoDocumentoXML == QLatin1String("CTe");
    const bool remessa = vRealizaApontamentoRetornoNotaRemessa == 1;
    const Valor totalNota = Valor::De(NumeroDocumento(ValorTotal));
    for (w->First(); !w->Eof(); w->Next()) {
        w->Edit();
        const double material = materialItem(w);
        Valores v;
        auto poe = [&v](const char* nome, const Variant& valor) { v.push_back({QString::fromLatin1(nome), valor}); };
        const double item = U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_ITEM_ENTRADA"));
        poe("SEQUENCIAL_ITEM_ENTRADA", Variant(item));
        poe("CODIGO_MATERIAL", Variant(material));
        const double notaSaida = remessa ? numeroItem(w, "SequencialNotaSaida") : 0;
        poe("SEQUENCIAL_NOTA_SAIDA", notaSaida == 0 ? Variant() : Variant(notaSaida));
        if (!VerificaAlmoxarifadoMaterial(material, numeroItem(w, "CodigoAlmoxarifado")))
            Abort();
        poe("CODIGO_ALMOXARIFADO", campoItem(w, "CodigoAlmoxarifado")->Value());
        poe("APLICACAO_DIRETA", campoItem(w, "AplicacaoDireta")->Value());
        validaUnidadeMedida(textoItem(w, "UnidadeMaterial"));
        poe("CODIGO_UNIDADE_MEDIDA", Variant(textoItem(w, "UnidadeMaterial")));
        poe("SEQUENCIAL_NOTA_ENTRADA", Variant(SequencialNotaImportada));
        poe("UNIDADE_ENTRADA", Variant(textoItem(w, "UnidadeEstoque")));
        const Valor mercadoria = valorItem(w, "ProdutoValor") - valorItem(w, "DescontoItem");
        poe("VALOR_MERCADORIA", mercadoria.AsVariant());
        const Valor convertida = valorItem(w, "QuantidadeConvertida");
        if (convertida <= Valor(0)) {
            for (const char* c : {"QUANTIDADE", "QUANTIDADE_CONVERSAO", "QUANTIDADE_UND"})
                poe(c, Variant(0.0));
            poe("VALOR_UNITARIO", campoItem(w, "ProdutoValor")->Value());
        } else {
            poe("QUANTIDADE", convertida.AsVariant());
            poe("QUANTIDADE_UND", convertida.AsVariant());
            poe("QUANTIDADE_CONVERSAO", campoItem(w, "ProdutoQtde")->Value());
            poe("VALOR_UNITARIO", (valorItem(w, "ProdutoValor") / convertida).AsVariant());
        }
        poe("VALOR_UNITARIO_ITEM", campoItem(w, "ProdutoUnitario")->Value());

        poeIpiItem(w, v, cte, totalNota);

        poeIcmsItem(w, v, material, item, mercadoria, cte, totalNota);

        poePisCofinsItem(w, v, cte);

        poe("DESCONTO_NOTA", Variant(0));
        poe("VALOR_DESCONTO_ITEM", campoItem(w, "DescontoItem")->Value());
        poe("DESPESAS_ACESSORIAS", campoItem(w, "DespesasAcessorias")->Value());
        poe("VALOR_FRETE", campoItem(w, "ValorFrete")->Value());
        const int automatico = vImpostoEntradaAutomatico ? 0 : 1;
        poe("IMPOSTO_AUTOMATICO", Variant(automatico));
        poe("ID_PARAMETRO_IMP_ENT_ICMS", vImpostoEntradaAutomatico ? campoItem(w, "id_parametro_imp_ent_ICMS")->Value() : Variant());
        poe("ID_PARAMETRO_IMP_ENT_IPI", vImpostoEntradaAutomatico ? campoItem(w, "id_parametro_imp_ent_IPI")->Value() : Variant());
        poe("ID_PARAMETRO_IMP_ENT_PISCOFINS", vImpostoEntradaAutomatico ? campoItem(w, "id_parametro_imp_ent_PISCOFINS")->Value() : Variant());
        w->Post();

        insereItem(v);
        itemGravado_ = v;
        if (cte)
            gravaParametrosCte();
    }
}

// The IPI columns of the item row: credited or not by its code's tax type.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::poeIpiItem(TRxMemoryData* w, Valores& v, bool cte, const Valor& totalNota)
{
    auto poe = [&v](const char* nome, const Variant& valor) { v.push_back({QString::fromLatin1(nome), valor}); };
    // IPI.
    TQuery* ipi = consultasGravacao_.abreCodigo({QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :C")},
                    {{QStringLiteral("C"), Variant(tresDigitos(textoItem(w, "IpiPara")))}});
    Valor aliquotaIpiNfe, baseIpi;
    poe("VALOR_IPI", campoItem(w, "ValorIPI")->Value());
    if (!ipi->IsEmpty() && invoices::detalhe::inteiro(ipi->Fields(0)) != 1) {
        poe("CREDITA_IPI", Variant(0));
    } else {
        poe("CREDITA_IPI", Variant(1));
        aliquotaIpiNfe = valorItem(w, "AliquotaIPI");
        baseIpi = cte ? totalNota : baseDoItem(w, "BaseCalculoIPI");
    }
    poe("BASE_CALCULO_IPI", baseIpi.AsVariant());
    poe("ALIQUOTA_IPI_NFE", aliquotaIpiNfe.AsVariant());
    poe("IPI", campoItem(w, "AliquotaIPI")->Value());
    if (aliquotaIpiNfe > Valor(0))
        campoItem(w, "ValorIPI")->SetValue((baseIpi * aliquotaIpiNfe / Valor(100)).AsVariant());
    poe("VALOR_IPI_NFE", campoItem(w, "ValorIPI")->Value());
}

// The ICMS columns of the item row, the ST ones and the codes (the insert takes the material's
// flag of IPI in the ICMS base by itself).
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::poeIcmsItem(TRxMemoryData* w, Valores& v, double material, double item, const Valor& mercadoria, bool cte,
                                                           const Valor& totalNota)
{
    auto poe = [&v](const char* nome, const Variant& valor) { v.push_back({QString::fromLatin1(nome), valor}); };
    // ICMS: with the automatic rules its routine works the base and value of this item.
    TQuery* icms = consultasGravacao_.abreCodigo({QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA FROM KORVEL_FIS.SITUACAO_TRIBUTARIA"),
                      QStringLiteral(" WHERE CODIGO_SITUACAO_TRIBUTARIA = :C")},
                     {{QStringLiteral("C"), Variant(tresDigitos(textoItem(w, "IcmsPara")))}});
    const bool icmsTributado = icms->IsEmpty() || invoices::detalhe::inteiro(icms->Fields(0)) == 1;
    if (vImpostoEntradaAutomatico && !cte) {
        // The routine needs the material's flag before the insert, which takes it by itself.
        TQuery* destaca = consultasGravacao_.abre({QStringLiteral("SELECT NVL(DESTACA_IPI_BASE_CALCULO_ICMS, 0) FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = :M")},
                            {{QStringLiteral("M"), Variant(material)}});
        const Variant destacaIpi = destaca->IsEmpty() ? Variant(0) : destaca->Fields(0)->Value();
        double aliquota = numeroItem(w, "AliquotaIcms"), reducao = numeroItem(w, "ReducaoIcms"), base = numeroItem(w, "BaseCalculoIcms");
        double valorIcms = numeroItem(w, "ValorIcms"), despesas = 0, desconto = 0;
        U_Rotinas_BD::DadosICMSItemEntrada d;
        d.DescontoItem = campoItem(w, "DescontoItem")->Value();
        d.CalculaValor = 1;
        d.ValorICMS = &valorIcms;
        d.DespesasRateio = &despesas;
        d.DescontoRateio = &desconto;
        d.TipoTributacao = icmsTributado ? 1 : 0;
        d.IPIBase = invoices::detalhe::inteiro(destacaIpi) == 1 ? numeroItem(w, "ValorIPI") : 0;
        d.Frete = numeroItem(w, "ValorFrete");
        d.ValorMercadoria = mercadoria.AsFloat();
        // The item's own expenses, wholly its own: the share is taken over its own value.
        const double bruto = mercadoria.AsFloat() + d.DescontoItem.AsFloat();
        d.TotalNota = bruto;
        d.DespesasNota = bruto > 0 ? numeroItem(w, "DespesasAcessorias") : 0;
        d.SequencialItem = item;
        d.SequencialNota = SequencialNotaImportada;
        U_Rotinas_BD::CalculaICMSItemEntrada(aliquota, reducao, base, d);
        campoItem(w, "BaseCalculoIcms")->SetAsFloat(base);
        campoItem(w, "ValorIcms")->SetAsFloat(valorIcms);
    }
    if (!icmsTributado) {
        for (const char* c : {"ICMS", "ALIQUOTA_ICMS_NFE", "VALOR_ICMS_NFE", "CREDITA_ICMS"})
            poe(c, Variant(0));
    } else {
        poe("ICMS", campoItem(w, "AliquotaIcms")->Value());
        poe("ALIQUOTA_ICMS_NFE", campoItem(w, "AliquotaIcms")->Value());
        poe("VALOR_ICMS_NFE", campoItem(w, "ValorIcms")->Value());
        poe("CREDITA_ICMS", Variant(1));
    }
    poe("CREDITA_ICMS_ST", Variant(!icms->IsEmpty() && invoices::detalhe::inteiro(icms->Fields(1)) == 1 ? 1 : 0));
    poe("QUANTIDADE_CAIXA", campoItem(w, "QtdeCxPc")->Value());
    poe("REDUCAO_ICMS", campoItem(w, "ReducaoIcms")->Value());
    poe("ALIQUOTA_REDUCAO_ICMS_ST", campoItem(w, "ReducaoIcms")->Value());
    poe("CODIGO_NATUREZA_OPERACAO", Variant(textoItem(w, "CfopPara")));
    poe("CODIGO_SITUACAO_TRIBUTARIA", Variant(textoItem(w, "IcmsPara")));
    poe("BASE_CALCULO_ICMS", cte ? totalNota.AsVariant() : baseDoItem(w, "BaseCalculoIcms").AsVariant());
    poe("BASE_CALCULO_ICMS_ST", campoItem(w, "BaseCalculoIcmsST")->Value());
    poe("ALIQUOTA_ICMS_ST", campoItem(w, "AliquotaIcmsST")->Value());
    poe("VALOR_ICMS_ST", campoItem(w, "ValorIcmsST")->Value());
    poe("SITUACAO_TRIBUTARIA_IPI", Variant(textoItem(w, "IpiPara")));
    poe("SITUACAO_TRIBUTARIA_PIS", Variant(textoItem(w, "CofinsPara")));
    poe("SITUACAO_TRIBUTARIA_COFINS", Variant(textoItem(w, "CofinsPara")));
    for (const char* c : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
        poe(c, Variant(textoItem(w, c)));
    poe("FORMATO_ICMS_ST_RETIDO", campoItem(w, "FORMATO_ICMS_ST_RETIDO")->Value());
    poe("VALOR_ICMS_ST_RETIDO", campoItem(w, "VALOR_ICMS_ST_RETIDO")->Value());
}

// The PIS and COFINS columns of the item row: credited or not by the code.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::poePisCofinsItem(TRxMemoryData* w, Valores& v, bool cte)
{
    auto poe = [&v](const char* nome, const Variant& valor) { v.push_back({QString::fromLatin1(nome), valor}); };
    // PIS/COFINS.
    TQuery* pis = consultasGravacao_.abreCodigo({QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, NVL(TRIBUTADO_ALIQUOTA_ZERO, 0) FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"),
                     QStringLiteral(" WHERE CODIGO_SITUACAO_PIS_COFINS = :C")},
                    {{QStringLiteral("C"), Variant(textoItem(w, "CofinsPara"))}});
    const bool credita = pis->IsEmpty()
                         || (invoices::detalhe::inteiro(pis->Fields(0)) == 1 && invoices::detalhe::inteiro(pis->Fields(1)) != 1);
    const Valor basePis = cte ? valorItem(w, "BaseCalculoPIS") : baseDoItem(w, "BaseCalculoPIS");
    const Valor baseCofins = cte ? valorItem(w, "BaseCalculoCofins") : baseDoItem(w, "BaseCalculoCofins");
    poe("BASE_CALCULO_PIS", basePis.AsVariant());
    poe("BASE_CALCULO_COFINS", baseCofins.AsVariant());
    const Valor aliquotaPis = credita ? valorItem(w, "AliquotaPis") : Valor(0);
    const Valor aliquotaCofins = credita ? valorItem(w, "AliquotaCofins") : Valor(0);
    if (aliquotaPis > Valor(0))
        campoItem(w, "ValorPIS")->SetValue((basePis * aliquotaPis / Valor(100)).AsVariant());
    if (aliquotaCofins > Valor(0))
        campoItem(w, "ValorCofins")->SetValue((baseCofins * aliquotaCofins / Valor(100)).AsVariant());
    poe("ALIQUOTA_PIS", aliquotaPis.AsVariant());
    poe("ALIQUOTA_PERCENTUAL_PIS", aliquotaPis.AsVariant());
    poe("ALIQUOTA_COFINS", aliquotaCofins.AsVariant());
    poe("ALIQUOTA_PERCENTUAL_COFINS", aliquotaCofins.AsVariant());
    poe("VALOR_PIS_NFE", credita ? campoItem(w, "ValorPIS")->Value() : Variant(0));
    poe("VALOR_COFINS_NFE", credita ? campoItem(w, "ValorCofins")->Value() : Variant(0));
    poe("CREDITA_PIS", Variant(credita ? 1 : 0));
    poe("CREDITA_COFINS", Variant(credita ? 1 : 0));
}

// The item row written with the columns gathered (the automatic-tax flag only in the fixed part).
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::insereItem(const Valores& v)
{
    QStringList colunas, marcadores;
    for (const auto& [nome, valor] : v) {
        if (nome == QLatin1String("IMPOSTO_AUTOMATICO"))
            continue;
        colunas << nome;
        marcadores << QLatin1Char(':') + nome;
    }
    consultasGravacao_.executa({QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (") + colunas.join(QStringLiteral(", ")),
              QStringLiteral("  , VALOR_TOTAL, PERCENTUAL_DESCONTO, PERCENTUAL_ACRESCIMO, VALOR_DESCONTO, VALOR_ACRESCIMO,"),
              QStringLiteral("  PERCENTUAL_DESCONTO_ITEM, ACRESCIMO_NOTA, CODIGO_TIPO_CREDITO, CODIGO_BASE_CREDITO, CREDITO_PRESUMIDO_PIS_COFINS,"),
              QStringLiteral("  BASE_CALCULO_ISS, ALIQUOTA_ISS, VALOR_ISS, TRIBUTACAO_ALTERADA_MANUAL, NUMERO_PARCELA_CIAP_BEM,"),
              QStringLiteral("  VALOR_ORIGINAL_CIAP_BEM, DESPESAS_ADUANEIRAS, BASE_CALCULO_IMPORTACAO, VALOR_IMPOSTO_IMPORTACAO, IOF,"),
              QStringLiteral("  LIBERADO_VALOR_PIS_NFE, LIBERADO_VALOR_COFINS_NFE, LIBERADO_VALOR_ICMS_NFE, LIBERADO_VALOR_IPI_NFE,"),
              QStringLiteral("  LIBERADO_VALOR_ISS, DESTACA_IPI_BASE_CALCULO_ICMS)"),
              QStringLiteral("SELECT ") + marcadores.join(QStringLiteral(", ")),
              QStringLiteral("  , CASE WHEN :VALOR_IPI > 0 THEN :VALOR_MERCADORIA + :VALOR_IPI ELSE :VALOR_MERCADORIA END, 0, 0, 0, 0, 0, 0,"),
              QStringLiteral("  (SELECT MIN(T.CODIGO_TIPO_CREDITO) FROM KORVEL_FIS.TIPO_CREDITO_CFOP T"),
              QStringLiteral("    WHERE T.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO),"),
              QStringLiteral("  (SELECT MIN(B.CODIGO_BASE_CREDITO) FROM KORVEL_FIS.BASE_CREDITO_CFOP B"),
              QStringLiteral("    WHERE B.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO),"),
              QStringLiteral("  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :IMPOSTO_AUTOMATICO, :IMPOSTO_AUTOMATICO, :IMPOSTO_AUTOMATICO,"),
              // The material's flag of IPI in the ICMS base, as the material holds it.
              QStringLiteral("  NVL((SELECT M.DESTACA_IPI_BASE_CALCULO_ICMS FROM KORVEL_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL), 0)"),
              QStringLiteral("  FROM DUAL")},
             v);
}

// --- cost distribution ---------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::GeraRateioCustoOrdemCompra()
{
    RxMDistribuicaoCusto->SetFiltered(false);
    std::vector<std::pair<QString, Variant>> valores;
    const QString lista = ordensListadas(valores);
    if (!RxMDistribuicaoCusto->IsEmpty() || lista.isEmpty())
        return;
    TRxMemoryData* t = RxMemoryData;
    for (t->First(); !t->Eof(); t->Next()) {
        if (campoItem(t, "AplicacaoDireta")->AsInteger() != 1)
            continue;
        Valores v = valores;
        v.push_back({QStringLiteral("CODIGO_MATERIAL"), Variant(materialItem(t))});
        const QStringList sql = ordemCompraDireta
            ? QStringList{QStringLiteral("SELECT C.CODIGO_EMPENHO, E.DESCRICAO DESCRICAO_EMPENHO, C.CODIGO_OBJETO_CUSTO, O.DESCRICAO DESCRICAO_OBJETO,"),
                          QStringLiteral("       SUM(C.VALOR) VALOR FROM KORVEL_MAT.ITEM_COMPRA_CUSTO C, KORVEL_MAT.ITEM_COMPRA I,"),
                          QStringLiteral("       KORVEL_GER.EMPENHO E, KORVEL_GER.OBJETO_CUSTO O"),
                          QStringLiteral(" WHERE C.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
                          QStringLiteral("   AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (") + lista + QStringLiteral(")"),
                          QStringLiteral("   AND E.CODIGO_EMPENHO(+) = C.CODIGO_EMPENHO AND O.CODIGO_OBJETO_CUSTO(+) = C.CODIGO_OBJETO_CUSTO"),
                          QStringLiteral(" GROUP BY C.CODIGO_EMPENHO, E.DESCRICAO, C.CODIGO_OBJETO_CUSTO, O.DESCRICAO")}
            : QStringList{QStringLiteral("SELECT S.CODIGO_EMPENHO, E.DESCRICAO DESCRICAO_EMPENHO, S.CODIGO_OBJETO_CUSTO, O.DESCRICAO DESCRICAO_OBJETO,"),
                          QStringLiteral("       SUM(I.VALOR_TOTAL) VALOR FROM KORVEL_MAT.SOLICITACAO_COMPRA S, KORVEL_MAT.ITEM_COMPRA I,"),
                          QStringLiteral("       KORVEL_GER.EMPENHO E, KORVEL_GER.OBJETO_CUSTO O"),
                          QStringLiteral(" WHERE I.ID_ITEM_COMPRA(+) = S.ID_ITEM_COMPRA AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
                          QStringLiteral("   AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (") + lista + QStringLiteral(")"),
                          QStringLiteral("   AND E.CODIGO_EMPENHO(+) = S.CODIGO_EMPENHO AND O.CODIGO_OBJETO_CUSTO(+) = S.CODIGO_OBJETO_CUSTO"),
                          QStringLiteral(" GROUP BY S.CODIGO_EMPENHO, E.DESCRICAO, S.CODIGO_OBJETO_CUSTO, O.DESCRICAO")};
        auto q = nd::abre(sql, v);
        Valor total;
        for (q->First(); !q->Eof(); q->Next())
            total += Valor::De(q->FieldByName(QStringLiteral("VALOR")));
        if (total.Zero())
            continue;
        for (q->First(); !q->Eof(); q->Next()) {
            const Valor parte = Valor::De(q->FieldByName(QStringLiteral("VALOR"))) / total;
            Valor valor;
            for (const char* c : {"ProdutoValor", "DescontoItem", "DespesasAcessorias", "ValorFrete", "ValorIPI", "VALOR_ICMS_ST_RETIDO"}) {
                const Valor centavos = (parte * valorItem(t, c)).ArredondaPar(2);
                valor += QLatin1String(c) == QLatin1String("DescontoItem") ? -centavos : centavos;
            }
            RxMDistribuicaoCusto->Append();
            campoItem(RxMDistribuicaoCusto, "id_item")->SetValue(campoItem(t, "id_item")->Value());
            campoItem(RxMDistribuicaoCusto, "ProdutoPara")->SetValue(campoItem(t, "ProdutoPara")->Value());
            campoItem(RxMDistribuicaoCusto, "CodigoAlmoxarifado")->SetValue(campoItem(t, "CodigoAlmoxarifado")->Value());
            campoItem(RxMDistribuicaoCusto, "CodigoContaContabil")->SetValue(q->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value());
            campoItem(RxMDistribuicaoCusto, "ContaContabil")->SetValue(q->FieldByName(QStringLiteral("DESCRICAO_EMPENHO"))->Value());
            if (q->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->AsFloat() > 0)
                campoItem(RxMDistribuicaoCusto, "CodigoObjetoCusto")->SetAsString(q->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->AsString());
            campoItem(RxMDistribuicaoCusto, "ObjetoCusto")->SetValue(q->FieldByName(QStringLiteral("DESCRICAO_OBJETO"))->Value());
            campoItem(RxMDistribuicaoCusto, "Valor")->SetValue(valor.AsVariant());
            RxMDistribuicaoCusto->Post();
        }
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::GeraRateioCustoMultiCTe()
{
    if (!invoices::vImportacaoMultiCTe || RxMemoryData->IsEmpty())
        return;
    RxMDistribuicaoCusto->SetFiltered(false);
    TRxMemoryData* t = RxMemoryData;
    t->First();
    TRxMemoryData* d = RxMDistribuicaoCusto;
    d->Append();
    for (const char* c : {"id_item", "ProdutoPara", "CodigoAlmoxarifado"})
        campoItem(d, c)->SetValue(campoItem(t, c)->Value());
    campoItem(d, "CodigoContaContabil")->SetAsString(MultiCte_CONTA);
    campoItem(d, "ContaContabil")->SetAsString(MultiCte_DESCR_CONTA_CONTABIL_MC);
    if (MultiCte_OBJETO_CUSTO > 0)
        campoItem(d, "CodigoObjetoCusto")->SetAsString(FloatToStr(MultiCte_OBJETO_CUSTO));
    campoItem(d, "ObjetoCusto")->SetAsString(MultiCte_DESCR_OBJETO_CUSTO_MC);
    campoItem(d, "Valor")->SetValue(valorItem(t, "ProdutoValor").ArredondaPar(2).AsVariant());
    d->Post();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::GeraRateioCustoFrete()
{
    if (invoices::detalhe::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("FRETE"))) != 1 || RxMemoryData->IsEmpty())
        return;
    RxMDistribuicaoCusto->SetFiltered(false);
    TRxMemoryData* t = RxMemoryData;
    Valor total;
    for (t->First(); !t->Eof(); t->Next())
        total += valorItem(t, "ProdutoValorLiquido");
    t->First();
    const Variant objetoCusto = q_CategoriaEntrada->FieldByName(QStringLiteral("OBJETO_CUSTO_FRETE"))->Value();
    auto acrescenta = [&](const Variant& conta, const Valor& valor) {
        TRxMemoryData* d = RxMDistribuicaoCusto;
        d->Append();
        for (const char* c : {"id_item", "ProdutoPara", "CodigoAlmoxarifado"})
            campoItem(d, c)->SetValue(campoItem(t, c)->Value());
        if (!conta.IsNull() && conta.AsFloat() != 0)
            campoItem(d, "CodigoContaContabil")->SetValue(conta);
        if (!objetoCusto.IsNull() && objetoCusto.AsFloat() != 0)
            campoItem(d, "CodigoObjetoCusto")->SetAsString(VarToStr(objetoCusto));
        campoItem(d, "Valor")->SetValue(valor.ArredondaPar(2).AsVariant());
        d->Post();
    };
    if (invoices::detalhe::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("OBTER_CONTA_DOC_REFERENCIADO"))) != 0) {
        if (RxMemoryDocRelacionados->IsEmpty() || !textoItem(RxMemoryDocRelacionados, "tipo_doc").startsWith(QLatin1Char('E')))
            return;
        auto q = nd::abre({QStringLiteral("SELECT CC.CONTA, I.VALOR_TOTAL / N.VALOR_TOTAL * 100 PERC"),
                       QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.MATERIAL M,"),
                       QStringLiteral("       KORVEL_MAT.GRUPO_CONTA_CONTABIL G, KORVEL_FIS.CONTA_CONTABIL CC"),
                       QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND N.CODIGO_EMPRESA = :EMPRESA"),
                       QStringLiteral("   AND I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
                       QStringLiteral("   AND G.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
                       QStringLiteral("   AND CC.ID_CONTA_CONTABIL = G.CONTA_ESTOQUE"),
                       QStringLiteral(" ORDER BY I.SEQUENCIAL_ITEM_ENTRADA")},
                      {{QStringLiteral("NOTA"), RxMemoryDocRelacionados->FieldByName(QStringLiteral("sequencial_nota"))->Value()},
                       {QStringLiteral("EMPRESA"), Variant(CodigoEmpresa)}});
        for (q->First(); !q->Eof(); q->Next())
            acrescenta(q->Fields(0)->Value(), total * Valor::De(q->Fields(1)) / Valor(100));
        return;
    }
    acrescenta(q_CategoriaEntrada->FieldByName(QStringLiteral("EMPENHO_FRETE"))->Value(), total);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::verificaDistribuicaoCusto()
{
    TRxMemoryData* d = RxMDistribuicaoCusto;
    TRxMemoryData* a = RxMDistribuicaoCustoAux;
    d->SetFiltered(false);
    a->EmptyTable();
    for (d->First(); !d->Eof(); d->Next()) {
        a->Append();
        for (const char* c : {"id_item", "ProdutoPara", "CodigoAlmoxarifado", "CodigoContaContabil", "Valor"})
            campoItem(a, c)->SetValue(campoItem(d, c)->Value());
        if (!textoItem(d, "CodigoObjetoCusto").isEmpty())
            campoItem(a, "CodigoObjetoCusto")->SetValue(campoItem(d, "CodigoObjetoCusto")->Value());
        a->Post();
    }
    // Per direct-application material, in the grid's order: the items' total against what was
    // distributed, both to the cent.
    TRxMemoryData* t = RxMemoryData;
    t->SetIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    std::vector<double> materiais;
    for (t->First(); !t->Eof(); t->Next())
        if (campoItem(t, "AplicacaoDireta")->AsInteger() == 1
            && std::find(materiais.begin(), materiais.end(), materialItem(t)) == materiais.end())
            materiais.push_back(materialItem(t));
    for (double material : materiais) {
        Valor itens, distribuido;
        for (t->First(); !t->Eof(); t->Next())
            if (campoItem(t, "AplicacaoDireta")->AsInteger() == 1 && materialItem(t) == material)
                itens += valorItem(t, "ProdutoValorLiquido") + valorItem(t, "ValorIcmsST");
        for (a->First(); !a->Eof(); a->Next())
            if (materialItem(a) == material)
                distribuido += valorItem(a, "Valor");
        if (itens.ArredondaPar(2) != distribuido.ArredondaPar(2))
            throw Exception(nNF + tg::Distribuicao1 + textoFloat(distribuido.AsFloat()) + tg::Distribuicao2 + textoFloat(material)
                            + QStringLiteral(" = ") + textoFloat(itens.AsFloat()));
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::gravaDistribuicaoCusto()
{
    TRxMemoryData* d = RxMDistribuicaoCusto;
    d->SetFiltered(false);
    for (d->First(); !d->Eof(); d->Next()) {
        const double almoxarifado = numeroItem(d, "CodigoAlmoxarifado");
        const QString objeto = textoItem(d, "CodigoObjetoCusto").trimmed();
        nd::consulta({QStringLiteral("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, CODIGO_MATERIAL,"),
                  QStringLiteral("  CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"),
                  QStringLiteral("VALUES (:ID, :MATERIAL, :ALMOXARIFADO, :NOTA, :OBJETO, :EMPENHO, :VALOR)")},
                 {{QStringLiteral("ID"), Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA")))},
                  {QStringLiteral("MATERIAL"), Variant(materialItem(d))},
                  {QStringLiteral("ALMOXARIFADO"), Variant(almoxarifado != 0 ? almoxarifado : UltimoAlmoxarifado)},
                  {QStringLiteral("NOTA"), Variant(SequencialNotaImportada)},
                  {QStringLiteral("OBJETO"), objeto.isEmpty() ? Variant() : Variant(objeto)},
                  {QStringLiteral("EMPENHO"), campoItem(d, "CodigoContaContabil")->Value()},
                  {QStringLiteral("VALOR"), campoItem(d, "Valor")->Value()}})
            ->ExecSQL();
    }
}

} // namespace korvel::xml_import
