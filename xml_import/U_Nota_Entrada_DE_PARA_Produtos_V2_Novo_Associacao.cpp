// The version-2 matching: once the first category is confirmed every NF-e item, or every freight
// component of a CT-e, becomes one item row with the company's material, entry CFOP and tax codes
// proposed from the mappings earlier imports taught (and a CT-e's freight parameters), or, in the
// automatic entry-tax mode, from the entry-tax rules; and the first-digit CFOP rule of a row.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"

#include "bindings/procCTe_v104.h"
#include "bindings/procCTe_v200.h"
#include "bindings/procNFe_v200.h"
#include "bindings/procNFe_v310.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;

using comum::poeTexto;

namespace {

// What the "DE" columns show of a code.
QString formaDe(QString codigo) { return codigo.remove(QStringLiteral("-1")); }

// An IPI code as the mapping keeps it: without points, three digits.
QString codigoIPI(const QString& cst) { return QString(cst).remove(QLatin1Char('.')).rightJustified(3, QLatin1Char('0')); }

QString primeiraColuna(TQuery* q, const char* campo)
{
    return q->IsEmpty() ? QString() : q->FieldByName(QString::fromLatin1(campo))->AsString();
}

// A number field takes a text of the document only when it is not empty.
void poeNumero(TField* f, const QString& texto)
{
    const Variant v = NumeroDocumento(texto);
    if (!v.IsNull())
        f->SetValue(v);
}

// The entry CFOPs whose first digit is the one given.
QString naturezasComDigito(QChar digito)
{
    return QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO \"Código\", nome \"Descrição\" FROM KORVEL_MAT.NATUREZA_OPERACAO"
                          " WHERE OPERACAO = 'E' AND SUBSTR(CODIGO_NATUREZA_OPERACAO, 1, 1) = '%1'")
        .arg(digito);
}

// A CFOP read as a number and written back as text ("2.101", "02101" and "2101" alike: the point
// is the thousands separator); not a number raises.
QString cfopNumerico(const QString& texto)
{
    bool ok = false;
    const qint64 v = QString(texto).remove(QLatin1Char('.')).trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return QString::number(v);
}

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::editaItem() { comum::emEdicao(RxMemoryData); }
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::postaItem() { comum::posta(RxMemoryData); }

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::abreMapeamento(TQuery* q, const char* parametro, const QString& valor)
{
    q->Close();
    q->ParamByName(QString::fromLatin1(parametro))->SetAsString(valor);
    q->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->SetValue(SeqCategoriaEntrada());
    q->Open();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::buscaDeParaCategoria()
{
    const double categoria = U_Utilitarios_Texto::ConverteTextoNumero(edt_CategoriaEntrada->Text(), 0);
    if (!(categoria > 0))
        return;
    if (vEspecieXML != QLatin1String("NFe")) {
        auto comp = DocXMLCTe->Get_CTe()->Get_infCte()->Get_vPrest()->Get_Comp();
        const int componentes = comp->Count();
        for (int i = 0; i < (componentes == 0 ? 1 : componentes); ++i)
            associaComponenteCTe(DocXMLCTe->Get_CTe()->Get_infCte(), i, componentes);
        return;
    }
    auto flag = invoices::detalhe::abre({QStringLiteral("SELECT INFORMAR_QTDE_AUX_MOV_ESTOQUE FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA"),
                                         QStringLiteral(" WHERE sequencial_categoria_entrada = :CATEGORIA")},
                                        {{QStringLiteral("CATEGORIA"), Variant(edt_CategoriaEntrada->Text())}});
    calcula_qtd = flag->IsEmpty() ? 0 : flag->Fields(0)->AsFloat();
    auto itens = DocXML->Get_NFe()->Get_infNFe()->Get_det();
    for (int i = 0; i < itens->Count(); ++i)
        associaItemNFe(itens->Get_Item(i));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::leImpostoICMS(const TributoLido& t)
{
    CstICMS = t.CST;
    AliquotaICMS = t.Aliquota;
    AliquotaICMSST = t.AliquotaST;
    BaseICMS = t.Base;
    BaseICMSST = t.BaseST;
    ValorICMS = t.Valor;
    ValorICMSST = t.ValorST;
    ReducaoICMS = t.Reducao;
}

// The IPI, PIS and COFINS readers give a code, a rate, a base and a value each.
static void copiaTributo(const TributoLido& t, QString& cst, QString& aliquota, QString& base, QString& valor)
{
    cst = t.CST;
    aliquota = t.Aliquota;
    base = t.Base;
    valor = t.Valor;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::leImpostoIPI(const TributoLido& t) { copiaTributo(t, CstIPI, AliquotaIPI, BaseIPI, textoIPIItem()); }
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::leImpostoPIS(const TributoLido& t) { copiaTributo(t, CstPIS, AliquotaPIS, BasePIS, ValorPIS); }

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::leImpostoCOFINS(const TributoLido& t)
{
    copiaTributo(t, CstCOFINS, AliquotaCOFINS, BaseCOFINS, ValorCOFINS);
}

TField* TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::campoItem(const char* nome) const
{
    return RxMemoryData->FieldByName(QString::fromLatin1(nome));
}

// The oldest form keeps the document's texts whole or refuses them; this one keeps what fits.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::poeTextoDocumento(TField* campo, const QString& texto)
{
    if (versao1_)
        comum::poeTextoInteiro(campo, texto);
    else
        comum::poeTexto(campo, texto);
}

// The document CFOP's mapping and the row's ICMS group, read into the form's texts and its DE
// column; the ICMS code's mapping is opened by the caller, after the codes a learnt CT-e
// parameter writes.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::mapeiaCfopLeIcms(const QString& cfop, const TributoLido& icms)
{
    abreMapeamento(Q_NatOperacao, "CODIGO_NATUREZA_OPERACAO_DE", cfop);
    leImpostoICMS(icms);
    campoItem("IcmsDe")->SetAsString(formaDe(CstICMS));
}

// The document's ICMS and IPI rates, bases and values where it gives them, in the mapping mode;
// a CT-e row also takes the base reduction its ICMS group gives.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::valoresIcmsIpiDocumento(bool comReducao)
{
    const std::pair<const char*, const QString*> valores[] = {
        {"AliquotaIcms", &AliquotaICMS}, {"AliquotaIcmsST", &AliquotaICMSST}, {"AliquotaIPI", &AliquotaIPI},
        {"ReducaoIcms", &ReducaoICMS},   {"BaseCalculoIcms", &BaseICMS},    {"BaseCalculoIcmsST", &BaseICMSST},
        {"BaseCalculoIPI", &BaseIPI},    {"ValorIcms", &ValorICMS},         {"ValorIcmsST", &ValorICMSST},
        {"ValorIPI", &textoIPIItem()}};
    for (const auto& [campo, texto] : valores)
        if (comReducao || qstrcmp(campo, "ReducaoIcms") != 0)
            poeNumero(campoItem(campo), *texto);
}

// A CT-e row's three rules; its ICMS rule brings no reduction.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::aplicaRegrasCTe()
{
    aplicaRegraICMS(false);
    aplicaRegraIPI();
    aplicaRegraPisCofins();
}

template <class Det>
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::associaItemNFe(const Det& det)
{
    TRxMemoryData* t = RxMemoryData;
    auto f = [this](const char* nome) { return campoItem(nome); };
    auto poeTexto = [this](TField* campo, const QString& texto) { poeTextoDocumento(campo, texto); };
    auto prod = det->Get_prod();
    const Ref<IXMLNode> imposto(det->Get_imposto());
    // The supplier's codes, units and CFOPs stay the Unicode text the parser read: re-encoding
    // them through a code page would turn every accented letter into a replacement character.
    const QString codigoProduto = prod->Get_cProd();
    const QString cfop = prod->Get_CFOP();

    t->Append();
    poeTexto(f("ProdutoDe"), codigoProduto);
    poeTexto(f("ProdutoDescricao"), prod->Get_xProd());
    if (!versao1_) {
        const double item = comum::numeroExigido(det->Get_nItem());
        if (item != double(qint64(item)))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(det->Get_nItem()));
        f("id_item")->SetAsInteger(qint64(item));
    }
    f("ProdutoQtde")->SetAsFloat(comum::numeroExigido(prod->Get_qCom()));
    poeTexto(f("UnidadeMedida"), prod->Get_uCom());
    f("ProdutoUnitario")->SetAsFloat(comum::numeroExigido(prod->Get_vUnCom()));
    f("ProdutoValor")->SetAsFloat(comum::numeroExigido(prod->Get_vProd()));
    poeNumero(f("ValorFrete"), prod->Get_vFrete());
    poeNumero(f("DescontoItem"), prod->Get_vDesc());
    poeNumero(f("DespesasAcessorias"), prod->Get_vOutro());
    Valor liquido = Valor::De(f("ProdutoValor"));
    if (Valor::De(f("DescontoItem")) > Valor(0))
        liquido -= Valor::De(f("DescontoItem"));
    if (Valor::De(f("DespesasAcessorias")) > Valor(0))
        liquido += Valor::De(f("DespesasAcessorias"));
    if (!versao1_)
        f("ProdutoValorLiquido")->SetValue(liquido.AsVariant());
    if (!versao1_ && !prod->Get_xPed().isEmpty()) {
        RxMemoryOrdemCompra->Append();
        poeTexto(RxMemoryOrdemCompra->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")), prod->Get_xPed());
        RxMemoryOrdemCompra->Post();
    }
    poeTexto(f("CfopDe"), cfop);

    Q_MaterialFornecedor->Close();
    // Looked up in the form the save learns it in.
    Q_MaterialFornecedor->ParamByName(QStringLiteral("CODIGO_MATERIAL_FORNECEDOR"))->SetAsString(CodigoProdutoFornecedor(codigoProduto));
    Q_MaterialFornecedor->ParamByName(QStringLiteral("CGC"))->SetAsString(CNPJEmitente);
    Q_MaterialFornecedor->Open();
    if (!Q_MaterialFornecedor->IsEmpty()) {
        if (!versao1_)
            IdClassificacaoFiscal = int(Q_MaterialFornecedor->FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL"))->AsInteger());
        f("ProdutoPara")->SetAsString(Q_MaterialFornecedor->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->AsString());
        editaItem();
    } else {
        IdClassificacaoFiscal = 0;
        for (const char* campo : {"ProdutoPara", "DescricaoProdutoPara", "CodigoAlmoxarifado", "AplicacaoDireta"})
            f(campo)->Clear();
    }
    mapeiaCfopLeIcms(cfop, RetornaImpostoICMS(comum::filho(imposto, QStringLiteral("ICMS")), versao1_));
    abreMapeamento(Q_STIcmsPara, "CODIGO_ST_DE", CstICMS);
    if (vImpostoEntradaAutomatico) {
        aplicaRegraICMS(true);
    } else {
        f("CfopPara")->SetAsString(primeiraColuna(Q_NatOperacao, "CODIGO_NATUREZA_OPERACAO_PARA"));
        f("IcmsPara")->SetAsString(primeiraColuna(Q_STIcmsPara, "CODIGO_ST_PARA"));
    }
    editaItem();

    leImpostoIPI(RetornaImpostoIPI(comum::filho(imposto, QStringLiteral("IPI"))));
    f("IpiDe")->SetAsString(formaDe(CstIPI));
    abreMapeamento(Q_IPIPara, "CODIGO_SITUACAO_IPI_DE", codigoIPI(CstIPI));
    if (vImpostoEntradaAutomatico)
        aplicaRegraIPI();
    else
        f("IpiPara")->SetAsString(primeiraColuna(Q_IPIPara, "CODIGO_SITUACAO_IPI_PARA"));
    editaItem();

    leImpostoCOFINS(RetornaImpostoCOFINS(comum::filho(imposto, QStringLiteral("COFINS"))));
    leImpostoPIS(RetornaImpostoPIS(comum::filho(imposto, QStringLiteral("PIS"))));
    f("CofinsDe")->SetAsString(formaDe(CstCOFINS));
    // The column shows the PIS code, what remains of the pair.
    f("CofinsDe")->SetAsString(formaDe(CstPIS));
    if (vImpostoEntradaAutomatico) {
        aplicaRegraPisCofins();
        btnVisualizaRegrasImpostos->SetVisible(true);
        postaItem();
        return;
    }
    poeNumero(f("AliquotaCofins"), AliquotaCOFINS);
    poeNumero(f("BaseCalculoCofins"), BaseCOFINS);
    poeNumero(f("ValorCofins"), ValorCOFINS);
    poeNumero(f("AliquotaPis"), AliquotaPIS);
    poeNumero(f("BaseCalculoPIS"), BasePIS);
    poeNumero(f("ValorPIS"), ValorPIS);
    abreMapeamento(Q_PISCofinsPara, "CODIGO_ST_PIS_COFINS_DE", CstCOFINS);
    f("CofinsPara")->SetAsString(primeiraColuna(Q_PISCofinsPara, "CODIGO_ST_PIS_COFINS_PARA"));
    editaItem();
    btnVisualizaRegrasImpostos->SetVisible(false);
    valoresIcmsIpiDocumento(false);
    postaItem();
}

template void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::associaItemNFe(const Ref<procNFe_v310::IXMLDet>&);
template void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::associaItemNFe(const Ref<procNFe_v200::IXMLDet>&);

template <class InfCte>
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::associaComponenteCTe(const InfCte& inf, int indice, int componentes)
{
    TRxMemoryData* t = RxMemoryData;
    auto f = [this](const char* nome) { return campoItem(nome); };
    const Ref<IXMLNode> imp(inf->Get_imp());
    // The row before is stored when the next one starts.
    postaItem();

    t->Append();
    f("ProdutoDe")->Clear();
    if (!versao1_)
        f("id_item")->SetAsInteger(indice);
    if (componentes == 0) {
        f("ProdutoDescricao")->SetAsString(QStringLiteral("FRETE"));
        const double prestacao = comum::numeroExigido(inf->Get_vPrest()->Get_vTPrest());
        f("ProdutoUnitario")->SetAsFloat(prestacao);
        f("ProdutoValor")->SetAsFloat(prestacao);
    } else {
        auto comp = inf->Get_vPrest()->Get_Comp()->Get_Item(indice);
        // The component's name as parsed: a learnt parameter matches it on every import.
        poeTextoDocumento(f("ProdutoDescricao"), comp->Get_xNome());
        const double valor = comum::numeroExigido(comp->Get_vComp());
        f("ProdutoUnitario")->SetAsFloat(valor);
        f("ProdutoValor")->SetAsFloat(valor);
    }
    if (!versao1_)
        f("ProdutoValorLiquido")->SetValue(f("ProdutoValor")->Value());

    // The parameter is keyed on the name upper-cased, accented letters included.
    const QString descricao = f("ProdutoDescricao")->AsString();
    Q_BuscaParametroImport->Close();
    Q_BuscaParametroImport->ParamByName(QStringLiteral("P_MATERIAL"))->SetAsString(descricao.toUpper());
    Q_BuscaParametroImport->ParamByName(QStringLiteral("P_SEQUENCIAL_CATEGORIA"))->SetValue(SeqCategoriaEntrada());
    Q_BuscaParametroImport->Open();
    const QString cfop = inf->Get_ide()->Get_CFOP();
    if (!Q_BuscaParametroImport->IsEmpty()) {
        associaParametroCTe(cfop, imp);
        return;
    }
    associaSemParametroCTe(descricao, cfop, imp);
}

template void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::associaComponenteCTe(const Ref<procCTe_v200::IXMLInfCte>&, int, int);
template void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::associaComponenteCTe(const Ref<procCTe_v104::IXMLInfCte>&, int, int);

// A component whose name has a learnt parameter for the category: its material, unit, codes and
// rates, the CFOP's and ICMS code's mappings over them.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::associaParametroCTe(const QString& cfop, const Ref<IXMLNode>& imp)
{
    auto f = [this](const char* nome) { return campoItem(nome); };
    TQuery* p = Q_BuscaParametroImport;
    auto par = [p](const char* nome) { return p->FieldByName(QString::fromLatin1(nome)); };
    if (!versao1_)
        IdClassificacaoFiscal = int(par("ID_CLASSIFICACAO_FISCAL")->AsInteger());
    f("ProdutoQtde")->SetAsFloat(1);
    f("UnidadeMedida")->SetAsString(par("UNIDADE_MEDIDA")->AsString());
    f("ProdutoPara")->SetAsString(par("CODIGO_MATERIAL")->AsString());
    editaItem();
    f("DescricaoProdutoPara")->SetAsString(par("MATERIAL_DESCRICAO_DE")->AsString());
    poeTextoDocumento(f("CfopDe"), cfop);
    mapeiaCfopLeIcms(cfop, RetornaImpostoICMSCTe(imp));
    // Each code before the rates: a code's change may set its rate to 0.
    using Coluna = std::pair<const char*, const char*>;
    for (const Coluna& c : {Coluna{"IcmsPara", "CST_ICMS"}, Coluna{"IpiPara", "CST_IPI"}, Coluna{"CofinsPara", "CST_PIS_COFINS"}}) {
        f(c.first)->SetAsString(par(c.second)->AsString());
        editaItem();
    }
    for (const Coluna& c : {Coluna{"AliquotaIPI", "ALIQUOTA_IPI"}, Coluna{"AliquotaPis", "ALIQUOTA_PIS"}, Coluna{"AliquotaCofins", "ALIQUOTA_COFINS"},
                            Coluna{"AliquotaIcms", "ALIQUOTA_ICMS"}})
        f(c.first)->SetValue(par(c.second)->Value());
    abreMapeamento(Q_STIcmsPara, "CODIGO_ST_DE", CstICMS);
    if (vImpostoEntradaAutomatico) {
        aplicaRegrasCTe();
        btnVisualizaRegrasImpostos->SetVisible(true);
    } else {
        f("CfopPara")->SetAsString(primeiraColuna(Q_NatOperacao, "CODIGO_NATUREZA_OPERACAO_PARA"));
        editaItem();
        if (!Q_STIcmsPara->IsEmpty())
            f("IcmsPara")->SetAsString(primeiraColuna(Q_STIcmsPara, "CODIGO_ST_PARA"));
        btnVisualizaRegrasImpostos->SetVisible(false);
    }
    // Left in insertion: the next row, a move in the grid or the save stores it.
    editaItem();
}

// A component without a parameter: no material; the codes from the mapping tables, or the rules.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::associaSemParametroCTe(const QString& descricao, const QString& cfop,
                                                                     const Ref<IXMLNode>& imp)
{
    auto f = [this](const char* nome) { return campoItem(nome); };
    Q_parametros_cte->Close();
    Q_parametros_cte->ParamByName(QStringLiteral("sequencial_categoria_entrada"))->SetValue(SeqCategoriaEntrada());
    Q_parametros_cte->ParamByName(QStringLiteral("material_descricao_de"))->SetAsString(descricao);
    Q_parametros_cte->Open();
    f("ProdutoQtde")->SetAsFloat(1);
    IdClassificacaoFiscal = 0;
    for (const char* campo : {"UnidadeMedida", "ProdutoPara", "DescricaoProdutoPara", "AplicacaoDireta"})
        f(campo)->Clear();
    poeTextoDocumento(f("CfopDe"), cfop);
    mapeiaCfopLeIcms(cfop, RetornaImpostoICMSCTe(imp));
    abreMapeamento(Q_STIcmsPara, "CODIGO_ST_DE", CstICMS);
    // A CT-e charges no IPI: every such row is "053", the first one as much as the later ones.
    CstIPI = QStringLiteral("053");
    f("IpiDe")->SetAsString(CstIPI);
    abreMapeamento(Q_IPIPara, "CODIGO_SITUACAO_IPI_DE", codigoIPI(CstIPI));
    if (vImpostoEntradaAutomatico) {
        aplicaRegrasCTe();
        editaItem();
        for (const char* campo : {"BaseCalculoCofins", "ValorCofins", "BaseCalculoPIS", "ValorPIS"})
            f(campo)->SetAsFloat(0);
        CstPIS.clear();
        btnVisualizaRegrasImpostos->SetVisible(true);
    } else {
        f("CfopPara")->SetAsString(primeiraColuna(Q_NatOperacao, "CODIGO_NATUREZA_OPERACAO_PARA"));
        editaItem();
        f("IcmsPara")->SetAsString(primeiraColuna(Q_STIcmsPara, "CODIGO_ST_PARA"));
        editaItem();
        AliquotaIPI = BaseIPI = textoIPIItem() = QStringLiteral("0");
        if (!Q_IPIPara->IsEmpty())
            f("IpiPara")->SetAsString(primeiraColuna(Q_IPIPara, "CODIGO_SITUACAO_IPI_PARA"));
        editaItem();
        CstCOFINS.clear();
        f("CofinsDe")->Clear();
        for (const char* campo : {"AliquotaCofins", "BaseCalculoCofins", "ValorCofins", "AliquotaPis", "BaseCalculoPIS", "ValorPIS"})
            f(campo)->SetAsFloat(0);
        CstPIS.clear();
        f("CofinsPara")->Clear();
        editaItem();
        valoresIcmsIpiDocumento(true);
        btnVisualizaRegrasImpostos->SetVisible(false);
    }
    editaItem();
    for (const char* campo : {"ValorFrete", "DescontoItem", "DespesasAcessorias"})
        f(campo)->SetAsFloat(0);
    f("UnidadeMedida")->Clear();
    postaItem();
}

// --- the entry-tax rules of one row -----------------------------------------------------------------

comum::ContextoRegra TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::contextoRegra() const
{
    comum::ContextoRegra c = comum::contextoDoItem(*this);
    // A return's partner is the company's customer.
    const bool devolucao = q_CategoriaEntrada->Active() && q_CategoriaEntrada->FieldByName(QStringLiteral("DEVOLUCAO"))->AsInteger() == 1;
    c.enquadramento = devolucao ? EnquadramentoCliente : EnquadramentoFornecedor;
    c.descricaoEnquadramento = devolucao ? EnquadramentoClienteDescricao : EnquadramentoFornecedorDescricao;
    return c;
}

// A rule's values into the row: its id as the lookup gave it, the rest through their text.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::poeRegra(const std::vector<Variant>& regra, const char* id,
                                                       const std::vector<CampoRegra>& campos)
{
    editaItem();
    campoItem(id)->SetValue(regra[0]);
    for (const CampoRegra& c : campos) {
        campoItem(c.campo)->SetAsString(comum::textoRegra(regra[size_t(c.indice)]));
        if (c.codigo)
            editaItem();
    }
    btnVisualizaRegrasImpostos->SetVisible(true);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::aplicaRegraICMS(bool nfe)
{
    comum::regraICMS(contextoRegra(), [this, nfe](const invoices::TRetornaRegra& regra) {
        std::vector<CampoRegra> campos = {{8, "CfopPara", true}, {9, "IcmsPara", true}, {10, "AliquotaIcms", false}};
        // The rule's base reduction is an NF-e row's only.
        if (nfe)
            campos.push_back({11, "ReducaoIcms", false});
        poeRegra(regra, "id_parametro_imp_ent_ICMS", campos);
    });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::aplicaRegraIPI()
{
    comum::regraIPI(contextoRegra(), [this](const invoices::TRetornaRegra& regra) {
        poeRegra(regra, "id_parametro_imp_ent_IPI", {{5, "IpiPara", true}, {6, "AliquotaIPI", false}});
    });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::aplicaRegraPisCofins()
{
    comum::regraPisCofins(contextoRegra(), [this](const invoices::TRetornaRegra& regra) {
        poeRegra(regra, "id_parametro_imp_ent_PISCOFINS", {{8, "CofinsPara", true}, {9, "AliquotaPis", false}, {10, "AliquotaCofins", false}});
    });
}

// --- the first-digit CFOP rule ------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::MontaRegraCFOP()
{
    const QString de = cfopNumerico(RxMemoryData->FieldByName(QStringLiteral("CfopDe"))->AsString());
    switch (de.at(0).unicode()) {
    case '5': ExisteRegraNFE = true; SQLRegraCFOPNFE = naturezasComDigito(QLatin1Char('1')); break;
    case '6': ExisteRegraNFE = true; SQLRegraCFOPNFE = naturezasComDigito(QLatin1Char('2')); break;
    case '7': ExisteRegraNFE = true; SQLRegraCFOPNFE = naturezasComDigito(QLatin1Char('3')); break;
    default: ExisteRegraNFE = false; break;
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ValidaDigitoCFOP()
{
    const QString de = cfopNumerico(RxMemoryData->FieldByName(QStringLiteral("CfopDe"))->AsString());
    const QString para = cfopNumerico(RxMemoryData->FieldByName(QStringLiteral("CfopPara"))->AsString());
    QChar exigido;
    QString onde;
    switch (de.at(0).unicode()) {
    case '5': exigido = QLatin1Char('1'); onde = QStringLiteral("Dentro do Estado"); break;
    case '6': exigido = QLatin1Char('2'); onde = QStringLiteral("Fora do Estado"); break;
    case '7': exigido = QLatin1Char('3'); onde = QStringLiteral("em Exportação"); break;
    default: return;
    }
    if (para.at(0) == exigido)
        return;
    MessageDlg(QStringLiteral("O CFOP informado ") + para
                   + QStringLiteral(" está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização ")
                   + onde + QStringLiteral("! Por favor, verifique!"),
               mtWarning, {mbOK});
    Abort();
}

} // namespace korvel::xml_import
