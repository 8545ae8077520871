// The per-item matching: once a category is confirmed, every NF-e item (or the single freight row
// of a CT-e) becomes one item row, with the company's material, entry CFOP and tax codes proposed
// from the mappings earlier imports taught or, in the automatic entry-tax mode, from the entry-tax
// rules.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"

#include "bindings/procCTe_v200.h"
#include "bindings/procNFe_v400.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/U_RegraImpostoEntrada.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/xml/xmldom.h"

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;

namespace {

TQuery* consultaItem(QObject* dono, const char* nome, const QStringList& linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(linhas.join(QLatin1Char('\n')));
    return q;
}

Ref<IXMLNode> noFilho(const Ref<IXMLNode>& no, const char* nome)
{
    return no ? no->ChildNodes()->FindNode(QString::fromLatin1(nome)) : Ref<IXMLNode>();
}

QString semMenosUm(QString cst) { return cst.remove(QStringLiteral("-1")); }

QString primeiro(TQuery* q, const char* campo)
{
    return q->IsEmpty() ? QString() : q->FieldByName(QString::fromLatin1(campo))->AsString();
}

} // namespace

QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CodigoProdutoFornecedor(const QString& codigo) { return codigo.trimmed().toUpper(); }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::criaConsultasItens()
{
    // Every code learnt for any supplier record of the issuer, read once per matching of the
    // document's items; each item takes the first of its code in this order.
    Q_MaterialFornecedor = consultaItem(this, "Q_MaterialFornecedor", {
        QStringLiteral("SELECT MF.CODIGO_MATERIAL, MF.CODIGO_FORNECEDOR, M.NOME DESCRICAO, M.ID_CLASSIFICACAO_FISCAL,"),
        // A stored code is read trimmed and in upper case, as the document's code is compared.
        QStringLiteral("       UPPER(TRIM(MF.CODIGO_MATERIAL_FORNECEDOR)) CODIGO_COMPARADO"),
        QStringLiteral("  FROM KORVEL_MAT.MATERIAL_FORNECEDOR MF, KORVEL_MAT.MATERIAL M"),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL"),
        QStringLiteral("   AND MF.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F WHERE F.CGC = :CGC)"),
        QStringLiteral(" ORDER BY MF.CODIGO_FORNECEDOR, MF.CODIGO_MATERIAL"),
    });
    Q_NatOperacao = consultaItem(this, "Q_NatOperacao", comum::sqlNatOperacao());
    Q_STIcmsPara = consultaItem(this, "Q_STIcmsPara", comum::sqlSTIcmsPara());
    Q_IPIPara = consultaItem(this, "Q_IPIPara", {
        QStringLiteral("SELECT D.CODIGO_SITUACAO_IPI_PARA FROM KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI D"),
        QStringLiteral(" WHERE D.CODIGO_SITUACAO_IPI_DE = :CODIGO_SITUACAO_IPI_DE AND D.SEQUENCIAL_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA_ENTRADA"),
    });
    Q_PISCofinsPara = consultaItem(this, "Q_PISCofinsPara", {
        QStringLiteral("SELECT P.CODIGO_ST_PIS_COFINS_PARA,"),
        QStringLiteral("       CASE WHEN NVL(E.INCIDENCIA_TRIB_PIS_COFINS, 1) = 1 THEN ST.ALIQ_PIS_NAO_CUMULATIVO"),
        QStringLiteral("            ELSE ST.ALIQ_PIS_CUMULATIVO END ALIQ_PIS_DEFAULT,"),
        QStringLiteral("       CASE WHEN NVL(E.INCIDENCIA_TRIB_PIS_COFINS, 1) = 1 THEN ST.ALIQ_COFINS_NAO_CUMULATIVO"),
        QStringLiteral("            ELSE ST.ALIQ_COFINS_CUMULATIVO END ALIQ_COFINS_DEFAULT"),
        QStringLiteral("  FROM KORVEL_MAT.DEPARA_ST_PIS_COFINS P, KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS ST, KORVEL_FIS.EMPRESA E"),
        QStringLiteral(" WHERE ST.CODIGO_SITUACAO_PIS_COFINS(+) = P.CODIGO_ST_PIS_COFINS_PARA"),
        QStringLiteral("   AND P.CODIGO_ST_PIS_COFINS_DE = :CODIGO_ST_PIS_COFINS_DE"),
        QStringLiteral("   AND P.SEQUENCIAL_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA_ENTRADA"),
        QStringLiteral("   AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    });
    // The newest earlier entry of the material, CFOP and supplier: ordered before one row is taken.
    Q_UltimoLancamento = consultaItem(this, "Q_UltimoLancamento", {
        QStringLiteral("SELECT * FROM ("),
        QStringLiteral("SELECT IE.SITUACAO_TRIBUTARIA_IPI, IE.SITUACAO_TRIBUTARIA_ICMS, IE.SITUACAO_TRIBUTARIA_PIS"),
        QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA NE, KORVEL_MAT.ITEM_ENTRADA IE"),
        QStringLiteral(" WHERE IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("   AND IE.CODIGO_MATERIAL = :codigo_material"),
        QStringLiteral("   AND IE.CODIGO_NATUREZA_OPERACAO = :codigo_natureza_operacao"),
        QStringLiteral("   AND NE.CODIGO_FORNECEDOR = :codigo_fornecedor"),
        QStringLiteral(" ORDER BY NE.DATA_ENTRADA DESC, NE.SEQUENCIAL_NOTA_ENTRADA DESC, IE.SEQUENCIAL_ITEM_ENTRADA DESC"),
        QStringLiteral(") WHERE ROWNUM <= 1"),
    });
    Q_BuscaParametroImport = consultaItem(this, "Q_BuscaParametroImport", comum::sqlBuscaParametroImport());
    Q_parametros_cte = consultaItem(this, "Q_parametros_cte", comum::sqlParametrosCte());
    Q_RateioCusto = consultaItem(this, "Q_RateioCusto", {});
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::abreMapeamento(TQuery* q, const char* parametro, const QString& valor)
{
    // The mapping tables are written by the save only: inside the matching, a query already
    // open with the same code, category and company still holds the rows it would read.
    const QString valores = valor + QLatin1Char('\x1f') + SeqCategoriaEntrada().AsString() + QLatin1Char('\x1f')
                            + QString::number(CodigoEmpresa);
    const bool mesma = consultasItens_.mesmaLeitura(q, valores);
    if (mesma && q->Active()) {
        q->First();
        return;
    }
    q->Close();
    q->ParamByName(QString::fromLatin1(parametro))->SetAsString(valor);
    for (const char* categoria : {"SEQUENCIAL_CATEGORIA_ENTRADA", "CODIGO_CATEGORIA_ENTRADA"})
        if (TParam* p = q->Params().FindParam(QString::fromLatin1(categoria)))
            p->SetValue(SeqCategoriaEntrada());
    if (TParam* p = q->Params().FindParam(QStringLiteral("CODIGO_EMPRESA")))
        p->SetAsFloat(CodigoEmpresa);
    q->Open();
}

// --- the matching ------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::buscaDeParaCategoria()
{
    const double categoria = U_Utilitarios_Texto::ConverteTextoNumero(edt_CategoriaEntrada->Text(), 0);
    if (!(categoria > 0))
        return;
    old_Categoria = categoria;
    // The code tables the rows' events look up stay as they are while the rows are filled.
    ConsultasItens::Associacao associacao(consultasItens_);
    if (vTipoDocumentoXML != QLatin1String("NFe")) {
        associaFreteCTe();
        return;
    }
    auto flag = invoices::detalhe::abre(
        {QStringLiteral("SELECT NVL(INFORMAR_QTDE_AUX_MOV_ESTOQUE, 0) FROM korvel_mat.categoria_nota_entrada"),
         QStringLiteral(" WHERE sequencial_categoria_entrada = :CATEGORIA")},
        {{QStringLiteral("CATEGORIA"), Variant(categoria)}});
    calcula_qtd = !flag->IsEmpty() && flag->Fields(0)->AsInteger() != 0;
    Q_MaterialFornecedor->Close();
    Q_MaterialFornecedor->ParamByName(QStringLiteral("CGC"))->SetAsString(CNPJEmitente);
    Q_MaterialFornecedor->Open();
    auto itens = DocXML->Get_NFe()->Get_infNFe()->Get_det();
    for (int i = 0; i < itens->Count(); ++i)
        associaItemNFe(i);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::editaItem() { comum::emEdicao(RxMemoryData); }
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::postaItem() { comum::posta(RxMemoryData); }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::leImpostosICMSNFe(const Ref<IXMLNode>& icms)
{
    RetornaImpostoICMS(icms, AliquotaICMS, AliquotaICMSST, BaseICMS, BaseICMSST, ValorICMS, ValorICMSST, AliquotaICMSReducao,
                       AliquotaICMSReducaoST, CstICMS);
}

// No IPI in the document: the row's IPI code is that of the newest earlier entry of the material.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ipiDaUltimaEntrada(const QString& cfopMapeado)
{
    TRxMemoryData* t = RxMemoryData;
    auto f = [t](const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    Q_UltimoLancamento->Close();
    Q_UltimoLancamento->ParamByName(QStringLiteral("codigo_fornecedor"))
        ->SetValue(Q_MaterialFornecedor->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value());
    Q_UltimoLancamento->ParamByName(QStringLiteral("codigo_material"))
        ->SetValue(Q_MaterialFornecedor->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->Value());
    Q_UltimoLancamento->ParamByName(QStringLiteral("codigo_natureza_operacao"))
        ->SetAsString(cfopMapeado.isEmpty() ? QStringLiteral("0") : cfopMapeado);
    Q_UltimoLancamento->Open();
    if (!Q_UltimoLancamento->IsEmpty())
        f("IpiPara")->SetAsString(Q_UltimoLancamento->FieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_IPI"))->AsString());
}

// The PIS and COFINS code the document's maps to, with its standard rates where it has them.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::mapeiaPisCofins()
{
    TRxMemoryData* t = RxMemoryData;
    auto f = [t](const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    abreMapeamento(Q_PISCofinsPara, "CODIGO_ST_PIS_COFINS_DE", CstCOFINS);
    if (Q_PISCofinsPara->IsEmpty()) {
        f("CofinsPara")->SetAsString(QString());
    } else {
        // A standard rate of the mapped code: its value over the row's base (the net value when
        // the document gave none), to cents with halves to the even digit.
        auto padrao = [&](const char* coluna, const char* aliquota, const char* base, const char* valor) {
            const Valor taxa = Valor::De(Q_PISCofinsPara->FieldByName(QString::fromLatin1(coluna)));
            if (!(taxa > Valor(0)))
                return;
            f(aliquota)->SetValue(taxa.AsVariant());
            if (Valor::De(f(base)).Zero())
                f(base)->SetValue(f("ProdutoValorLiquido")->Value());
            f(valor)->SetValue((taxa * Valor::De(f(base)) / Valor(100)).ArredondaPar(2).AsVariant());
            permiteAlterarAliqPISCOFINS = true;
        };
        padrao("ALIQ_PIS_DEFAULT", "AliquotaPis", "BaseCalculoPIS", "ValorPIS");
        padrao("ALIQ_COFINS_DEFAULT", "AliquotaCofins", "BaseCalculoCofins", "ValorCofins");
        f("CofinsPara")->SetAsString(Q_PISCofinsPara->FieldByName(QStringLiteral("CODIGO_ST_PIS_COFINS_PARA"))->AsString());
    }
}

// A non-empty text of the document into a numeric field of the row.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::numeroDoDocumento(const char* campo, const QString& texto)
{
    const Variant v = NumeroDocumento(texto);
    if (!v.IsNull())
        RxMemoryData->FieldByName(QString::fromLatin1(campo))->SetValue(v);
}

// An ST value the document gives is kept in the retained form.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::formatoSTRetido()
{
    TField* formato = RxMemoryData->FieldByName(QStringLiteral("FORMATO_ICMS_ST_RETIDO"));
    if (!ValorICMSST.isEmpty() && ValorICMSST != QLatin1String("0"))
        formato->SetAsInteger(1);
    else
        formato->Clear();
}

// The document's ICMS and IPI values, where it gives them; its IPI adds to the net value.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::valoresIcmsIpiDocumento()
{
    TRxMemoryData* t = RxMemoryData;
    auto f = [t](const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    numeroDoDocumento("AliquotaIcms", AliquotaICMS);
    numeroDoDocumento("AliquotaIcmsST", AliquotaICMSST);
    numeroDoDocumento("AliquotaIPI", AliquotaIPI);
    numeroDoDocumento("ReducaoIcms", AliquotaICMSReducao);
    numeroDoDocumento("BaseCalculoIcms", BaseICMS);
    numeroDoDocumento("BaseCalculoIcmsST", BaseICMSST);
    numeroDoDocumento("BaseCalculoIPI", BaseIPI);
    numeroDoDocumento("ValorIcms", ValorICMS);
    numeroDoDocumento("ValorIcmsST", ValorICMSST);
    numeroDoDocumento("VALOR_ICMS_ST_RETIDO", ValorICMSST);
    numeroDoDocumento("ALIQUOTA_ICMS_ST_RETIDO", AliquotaICMSST);
    numeroDoDocumento("ALIQUOTA_RED_ICMS_ST_RETIDO", AliquotaICMSReducaoST);
    numeroDoDocumento("BASE_CALCULO_ICMS_ST_RETIDO", BaseICMSST);
    formatoSTRetido();
    if (!ValorIPI.isEmpty()) {
        const Valor ipi = Valor::De(NumeroDocumento(ValorIPI));
        f("ValorIPI")->SetValue(ipi.AsVariant());
        f("ProdutoValorLiquido")->SetValue((Valor::De(f("ProdutoValorLiquido")) + ipi).AsVariant());
        if (!Valor::De(f("BaseCalculoPIS")).Zero())
            f("BaseCalculoPIS")->SetValue((Valor::De(f("BaseCalculoPIS")) + ipi).AsVariant());
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::associaItemNFe(int indice)
{
    TRxMemoryData* t = RxMemoryData;
    auto f = [t](const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    auto det = DocXML->Get_NFe()->Get_infNFe()->Get_det()->Get_Item(indice);
    auto prod = det->Get_prod();
    const Ref<IXMLNode> imposto(det->Get_imposto());

    t->Append();
    f("ProdutoDe")->SetAsString(prod->Get_cProd());
    f("ProdutoDescricao")->SetAsString(prod->Get_xProd());
    bool ok = false;
    const int item = det->Get_nItem().trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(det->Get_nItem()));
    f("id_item")->SetAsInteger(item);
    f("ProdutoQtde")->SetAsFloat(comum::numeroExigido(prod->Get_qCom()));
    f("UnidadeMedida")->SetAsString(prod->Get_uCom());
    f("ProdutoUnitario")->SetAsFloat(comum::numeroExigido(prod->Get_vUnCom()));
    f("ProdutoValor")->SetAsFloat(comum::numeroExigido(prod->Get_vProd()));
    numeroDoDocumento("ValorFrete", prod->Get_vFrete());
    numeroDoDocumento("DescontoItem", prod->Get_vDesc());
    numeroDoDocumento("DespesasAcessorias", prod->Get_vOutro());
    Valor liquido = Valor::De(f("ProdutoValor"));
    if (Valor::De(f("DescontoItem")) > Valor(0))
        liquido -= Valor::De(f("DescontoItem"));
    if (Valor::De(f("DespesasAcessorias")) > Valor(0))
        liquido += Valor::De(f("DespesasAcessorias"));
    f("ProdutoValorLiquido")->SetValue(liquido.AsVariant());
    const QString cfop = prod->Get_CFOP();
    f("CfopDe")->SetAsString(cfop);

    // The material: the supplier's product code under any supplier record of the issuer.
    const QString codigoProduto = CodigoProdutoFornecedor(prod->Get_cProd());
    const bool produtoAchado
        = !codigoProduto.isEmpty() && Q_MaterialFornecedor->Locate(QStringLiteral("CODIGO_COMPARADO"), Variant(codigoProduto));
    if (produtoAchado) {
        IdClassificacaoFiscal = Q_MaterialFornecedor->FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL"))->AsFloat();
        f("ProdutoPara")->SetAsString(Q_MaterialFornecedor->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->AsString());
        editaItem();
    } else {
        IdClassificacaoFiscal = 0;
        for (const char* campo : {"ProdutoPara", "DescricaoProdutoPara", "CodigoAlmoxarifado", "AplicacaoDireta"})
            f(campo)->Clear();
    }

    abreMapeamento(Q_NatOperacao, "CODIGO_NATUREZA_OPERACAO_DE", cfop);
    const QString cfopMapeado = primeiro(Q_NatOperacao, "CODIGO_NATUREZA_OPERACAO_PARA");

    // ICMS.
    leImpostosICMSNFe(noFilho(imposto, "ICMS"));
    f("IcmsDe")->SetAsString(semMenosUm(CstICMS));
    abreMapeamento(Q_STIcmsPara, "CODIGO_ST_DE", CstICMS);
    if (vImpostoEntradaAutomatico) {
        aplicaRegraICMS();
        numeroDoDocumento("ALIQUOTA_ICMS_ST_RETIDO", AliquotaICMSST);
        numeroDoDocumento("BASE_CALCULO_ICMS_ST_RETIDO", BaseICMSST);
        numeroDoDocumento("ALIQUOTA_RED_ICMS_ST_RETIDO", AliquotaICMSReducaoST);
        numeroDoDocumento("VALOR_ICMS_ST_RETIDO", ValorICMSST);
    } else {
        f("CfopPara")->SetAsString(cfopMapeado);
        f("IcmsPara")->SetAsString(primeiro(Q_STIcmsPara, "CODIGO_ST_PARA"));
    }

    // IPI.
    RetornaImpostoIPI(noFilho(imposto, "IPI"), AliquotaIPI, BaseIPI, ValorIPI, CstIPI);
    f("IpiDe")->SetAsString(semMenosUm(CstIPI));
    abreMapeamento(Q_IPIPara, "CODIGO_SITUACAO_IPI_DE", QString(CstIPI).remove(QLatin1Char('.')).rightJustified(3, QLatin1Char('0')));
    if (vImpostoEntradaAutomatico) {
        aplicaRegraIPI();
    } else {
        f("IpiPara")->SetAsString(primeiro(Q_IPIPara, "CODIGO_SITUACAO_IPI_PARA"));
        if (CstIPI.isEmpty() && produtoAchado) {
            ipiDaUltimaEntrada(cfopMapeado);
        }
    }

    // PIS and COFINS: one pair of codes, the PIS CST shown as the row's source code.
    RetornaImpostoCOFINS(noFilho(imposto, "COFINS"), AliquotaCOFINS, BaseCOFINS, ValorCOFINS, CstCOFINS);
    RetornaImpostoPIS(noFilho(imposto, "PIS"), AliquotaPIS, BasePIS, ValorPIS, CstPIS);
    f("CofinsDe")->SetAsString(semMenosUm(CstPIS));
    if (vImpostoEntradaAutomatico) {
        aplicaRegraPisCofins();
        // The rules give the codes and rates; the IPI and ST the supplier charged are the
        // document's and stay on the row, as they do without the rules.
        numeroDoDocumento("BaseCalculoIPI", BaseIPI);
        numeroDoDocumento("ValorIPI", ValorIPI);
        numeroDoDocumento("AliquotaIcmsST", AliquotaICMSST);
        numeroDoDocumento("BaseCalculoIcmsST", BaseICMSST);
        numeroDoDocumento("ValorIcmsST", ValorICMSST);
        // An ST value the document gives is kept in the retained form, as without the rules.
        formatoSTRetido();
        btnVisualizaRegrasImpostos->SetVisible(true);
        postaItem();
        return;
    }
    numeroDoDocumento("AliquotaCofins", AliquotaCOFINS);
    numeroDoDocumento("BaseCalculoCofins", BaseCOFINS);
    numeroDoDocumento("ValorCofins", ValorCOFINS);
    numeroDoDocumento("AliquotaPis", AliquotaPIS);
    numeroDoDocumento("BaseCalculoPIS", BasePIS);
    numeroDoDocumento("ValorPIS", ValorPIS);
    mapeiaPisCofins();

    valoresIcmsIpiDocumento();
    btnVisualizaRegrasImpostos->SetVisible(false);
    postaItem();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::associaFreteCTe()
{
    TRxMemoryData* t = RxMemoryData;
    auto f = [t](const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    auto inf = DocXMLCTe->Get_CTe()->Get_infCte();
    const Ref<IXMLNode> imp(inf->Get_imp());

    t->Append();
    f("ProdutoDe")->Clear();
    f("id_item")->SetAsInteger(0);
    f("ProdutoDescricao")->SetAsString(QStringLiteral("FRETE"));
    const double prestacao = comum::numeroExigido(inf->Get_vPrest()->Get_vTPrest());
    f("ProdutoUnitario")->SetAsFloat(prestacao);
    f("ProdutoValor")->SetAsFloat(prestacao);
    f("ProdutoValorLiquido")->SetValue(f("ProdutoValor")->Value());
    f("ProdutoQtde")->SetAsFloat(1);

    const QString descricao = f("ProdutoDescricao")->AsString().toUpper();
    Q_BuscaParametroImport->Close();
    Q_BuscaParametroImport->ParamByName(QStringLiteral("P_MATERIAL"))->SetAsString(descricao);
    Q_BuscaParametroImport->ParamByName(QStringLiteral("P_SEQUENCIAL_CATEGORIA"))->SetValue(SeqCategoriaEntrada());
    Q_BuscaParametroImport->Open();

    // The CFOP, its mapping and the document's ICMS, the same with or without a parameter row.
    auto leCfopEIcms = [&]() {
        f("CfopDe")->SetAsString(inf->Get_ide()->Get_CFOP());
        abreMapeamento(Q_NatOperacao, "CODIGO_NATUREZA_OPERACAO_DE", inf->Get_ide()->Get_CFOP());
        RetornaImpostoICMSCTe(imp, AliquotaICMS, AliquotaICMSST, BaseICMS, BaseICMSST, ValorICMS, ValorICMSST, CstICMS);
        f("IcmsDe")->SetAsString(semMenosUm(CstICMS));
        abreMapeamento(Q_STIcmsPara, "CODIGO_ST_DE", CstICMS);
    };

    if (!Q_BuscaParametroImport->IsEmpty()) {
        TQuery* p = Q_BuscaParametroImport;
        auto par = [p](const char* nome) { return p->FieldByName(QString::fromLatin1(nome)); };
        IdClassificacaoFiscal = par("ID_CLASSIFICACAO_FISCAL")->AsFloat();
        f("UnidadeMedida")->SetAsString(par("UNIDADE_MEDIDA")->AsString());
        f("ProdutoPara")->SetAsString(par("CODIGO_MATERIAL")->AsString());
        editaItem();
        f("DescricaoProdutoPara")->SetAsString(par("MATERIAL_DESCRICAO_DE")->AsString());
        leCfopEIcms();
        if (vImpostoEntradaAutomatico) {
            aplicaRegraICMS();
            aplicaRegraIPI();
            aplicaRegraPisCofins();
            btnVisualizaRegrasImpostos->SetVisible(true);
        } else {
            f("IcmsPara")->SetAsString(par("CST_ICMS")->AsString());
            f("IpiPara")->SetAsString(par("CST_IPI")->AsString());
            f("CofinsPara")->SetAsString(par("CST_PIS_COFINS")->AsString());
            f("AliquotaIPI")->SetValue(par("ALIQUOTA_IPI")->Value());
            f("AliquotaPis")->SetValue(par("ALIQUOTA_PIS")->Value());
            f("AliquotaCofins")->SetValue(par("ALIQUOTA_COFINS")->Value());
            f("AliquotaIcms")->SetValue(par("ALIQUOTA_ICMS")->Value());
            f("CfopPara")->SetAsString(primeiro(Q_NatOperacao, "CODIGO_NATUREZA_OPERACAO_PARA"));
            // The learnt ICMS mapping wins over the parameter.
            if (!Q_STIcmsPara->IsEmpty())
                f("IcmsPara")->SetAsString(primeiro(Q_STIcmsPara, "CODIGO_ST_PARA"));
            btnVisualizaRegrasImpostos->SetVisible(false);
        }
    } else {
        Q_parametros_cte->Close();
        Q_parametros_cte->ParamByName(QStringLiteral("sequencial_categoria_entrada"))->SetValue(SeqCategoriaEntrada());
        Q_parametros_cte->ParamByName(QStringLiteral("material_descricao_de"))->SetAsString(f("ProdutoDescricao")->AsString());
        Q_parametros_cte->Open();
        TQuery* p = Q_parametros_cte;
        const bool parametro = !p->IsEmpty();
        auto par = [p](const char* nome) { return p->FieldByName(QString::fromLatin1(nome)); };
        if (!parametro) {
            IdClassificacaoFiscal = 0;
            for (const char* campo : {"UnidadeMedida", "ProdutoPara", "DescricaoProdutoPara", "AplicacaoDireta"})
                f(campo)->Clear();
        } else {
            IdClassificacaoFiscal = par("ID_CLASSIFICACAO_FISCAL")->AsFloat();
            f("UnidadeMedida")->SetAsString(par("UNIDADE_MEDIDA")->AsString());
            f("ProdutoPara")->SetAsString(par("CODIGO_MATERIAL")->AsString());
            editaItem();
            f("DescricaoProdutoPara")->SetAsString(par("DESCRICAO_MATERIAL")->AsString());
            f("AplicacaoDireta")->SetValue(par("APLICACAO_DIRETA")->Value());
        }
        leCfopEIcms();
        f("IpiDe")->SetAsString(CstIPI);
        abreMapeamento(Q_IPIPara, "CODIGO_SITUACAO_IPI_DE", QString(CstIPI).remove(QLatin1Char('.')).rightJustified(3, QLatin1Char('0')));
        if (vImpostoEntradaAutomatico) {
            aplicaRegraICMS();
            aplicaRegraIPI();
            aplicaRegraPisCofins();
            // A CT-e carries no PIS/COFINS of its own: the values come from the rule's rates at the
            // write, over the freight value the rule's code gave as base (a base of 0 would leave a
            // credited code with no value, which the item checks refuse at the close).
            for (const char* campo : {"ValorCofins", "ValorPIS"})
                f(campo)->SetAsFloat(0);
            CstPIS.clear();
            btnVisualizaRegrasImpostos->SetVisible(true);
        } else {
            f("CfopPara")->SetAsString(primeiro(Q_NatOperacao, "CODIGO_NATUREZA_OPERACAO_PARA"));
            if (!Q_STIcmsPara->IsEmpty()) {
                f("IcmsPara")->SetAsString(primeiro(Q_STIcmsPara, "CODIGO_ST_PARA"));
            } else if (parametro) {
                f("IcmsPara")->SetAsString(par("CST_ICMS")->AsString());
                AliquotaICMS = par("ALIQUOTA_ICMS")->IsNull() ? QString() : Valor::De(par("ALIQUOTA_ICMS")).Fixo(4);
            } else {
                f("IcmsPara")->SetAsString(QString());
            }
            // Parameter rates are stored numbers: written back as the document would write them.
            auto textoNumero = [](TField* c) { return c->IsNull() ? QString() : Valor::De(c).Fixo(4); };
            AliquotaIPI = parametro ? textoNumero(par("ALIQUOTA_IPI")) : QStringLiteral("0");
            BaseIPI = ValorIPI = QStringLiteral("0");
            CstIPI = parametro ? par("CST_IPI")->AsString() : QStringLiteral("053");
            if (!Q_IPIPara->IsEmpty())
                f("IpiPara")->SetAsString(primeiro(Q_IPIPara, "CODIGO_SITUACAO_IPI_PARA"));
            else if (parametro)
                f("IpiPara")->SetAsString(par("CST_IPI")->AsString());
            CstCOFINS.clear();
            CstPIS.clear();
            f("CofinsDe")->Clear();
            for (const char* campo : {"BaseCalculoCofins", "ValorCofins", "BaseCalculoPIS", "ValorPIS"})
                f(campo)->SetAsFloat(0);
            f("AliquotaCofins")->SetAsFloat(parametro ? par("ALIQUOTA_COFINS")->AsFloat() : 0);
            f("AliquotaPis")->SetAsFloat(parametro ? par("ALIQUOTA_PIS")->AsFloat() : 0);
            f("CofinsPara")->SetAsString(parametro ? par("CST_PIS_COFINS")->AsString() : QString());
            numeroDoDocumento("AliquotaIcms", AliquotaICMS);
            numeroDoDocumento("AliquotaIcmsST", AliquotaICMSST);
            numeroDoDocumento("AliquotaIPI", AliquotaIPI);
            numeroDoDocumento("BaseCalculoIcms", BaseICMS);
            numeroDoDocumento("BaseCalculoIcmsST", BaseICMSST);
            numeroDoDocumento("BaseCalculoIPI", BaseIPI);
            numeroDoDocumento("ValorIcms", ValorICMS);
            numeroDoDocumento("ValorIcmsST", ValorICMSST);
            numeroDoDocumento("ValorIPI", ValorIPI);
            btnVisualizaRegrasImpostos->SetVisible(false);
        }
    }
    editaItem();
    // The ICMS the carrier charged is the document's: a freight parameter or a rule gives the
    // codes and rate, not a value of its own.
    for (const auto& [campo, texto] : {std::pair<const char*, const QString*>{"BaseCalculoIcms", &BaseICMS}, {"ValorIcms", &ValorICMS}})
        if (f(campo)->IsNull())
            numeroDoDocumento(campo, *texto);
    for (const char* campo : {"ValorFrete", "DescontoItem", "DespesasAcessorias"})
        f(campo)->SetAsFloat(0);
    f("UnidadeMedida")->Clear();
    postaItem();
}

// --- the entry-tax rules ----------------------------------------------------------------------

int TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::enquadramentoRegra(QString& descricao) const
{
    // A return: the supplier is the company's customer.
    const bool devolucao = q_CategoriaEntrada->Active() && !q_CategoriaEntrada->IsEmpty()
                           && q_CategoriaEntrada->FieldByName(QStringLiteral("DEVOLUCAO"))->AsInteger() == 1;
    descricao = devolucao ? EnquadramentoClienteDescricao : EnquadramentoFornecedorDescricao;
    return devolucao ? EnquadramentoCliente : EnquadramentoFornecedor;
}

// The rule lookups' arguments for the current row.
comum::ContextoRegra TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::contextoRegra() const
{
    comum::ContextoRegra c = comum::contextoDoItem(*this);
    c.enquadramento = enquadramentoRegra(c.descricaoEnquadramento);
    return c;
}

// A rule's values into the row in the lookup's column order: the codes through their text (the
// version-2 form writes every value so and puts the row back in edition after a code), the rest as
// the lookup gave them.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::poeRegra(const std::vector<Variant>& regra, std::initializer_list<CampoRegra> campos)
{
    for (const CampoRegra& c : campos) {
        TField* f = RxMemoryData->FieldByName(QString::fromLatin1(c.campo));
        if (c.texto)
            f->SetAsString(comum::textoRegra(regra[size_t(c.indice)]));
        else
            f->SetValue(regra[size_t(c.indice)]);
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaRegraICMS()
{
    comum::regraICMS(contextoRegra(), [this](const invoices::TRetornaRegra& regra) {
        poeRegra(regra, {{0, "id_parametro_imp_ent_ICMS", false}, {8, "CfopPara", true}, {9, "IcmsPara", true}, {10, "AliquotaIcms", false},
                         {11, "ReducaoIcms", false}, {25, "FORMATO_ICMS_ST_RETIDO", false}});
    });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaRegraIPI()
{
    comum::regraIPI(contextoRegra(), [this](const invoices::TRetornaRegra& regra) {
        poeRegra(regra, {{0, "id_parametro_imp_ent_IPI", false}, {5, "IpiPara", true}, {6, "AliquotaIPI", false}});
    });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaRegraPisCofins()
{
    comum::regraPisCofins(contextoRegra(), [this](const invoices::TRetornaRegra& regra) {
        poeRegra(regra, {{0, "id_parametro_imp_ent_PISCOFINS", false}, {8, "CofinsPara", true}, {9, "AliquotaPis", false},
                         {10, "AliquotaCofins", false}});
    });
}

} // namespace korvel::xml_import
