// The version-2 form's fill when it is shown: the document's header, the issuer and its tax
// framing, weights and transport, the proposed payable titles (the NF-e's duplicates, the CT-e's
// bill or the carrier's instalment plan) and the documents a CT-e carries. The items wait for
// the confirmation of a category.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/de_para_comum_tela.h"
#include "xml_import/textos_de_para.h"

#include "bindings/procCTe_v200.h"
#include "bindings/procNFe_v310.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/services.h"

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::CarregaDadosNotaFiscal()
{
    edt_CategoriaEntrada->SetText(QString());
    const bool nfe = nEspecie == QLatin1String("NFE");
    vEspecieXML = nfe ? QStringLiteral("NFe") : QStringLiteral("CTe");
    cxGrid1->SetHeight(nfe ? 262 : 135);
    pTituloPagar->SetVisible(!nfe);

    q_CategoriaEntrada->Close();
    Q_Almoxarifado->Close();
    for (TRxMemoryData* t : {RxMemoryData, RxMDistribuicaoCusto}) {
        t->Close();
        t->Open();
    }
    Q_ParametrosMateriais->Close();
    Q_ParametrosMateriais->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(CodigoEmpresa);
    Q_ParametrosMateriais->Open();
    RxMemoryOrdemCompra->Close();
    RxMemoryOrdemCompra->Open();

    carregaCabecalho();
    carregaFornecedor();

    comum::mostraDocumento(this);

    carregaTransporte();
    carregaTitulos();
    if (!nfe)
        carregaDocumentosRelacionados();

    Confere = true;
    atualizaDicaPreenchimento();
    AtualizaColunasImpostoEntradaAutomatico();
    AlignControls();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::carregaCabecalho()
{
    const bool nfe = vEspecieXML == QLatin1String("NFe");
    if (nfe) {
        comum::leCabecalhoNFe(*this, DocXML->Get_NFe()->Get_infNFe());
    } else {
        comum::leCabecalhoCTe(*this, DocXMLCTe->Get_CTe()->Get_infCte());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Memo_OrdemCompra, B_OrdemCompra, B_LimpaOC, btnPreview})
        w->setVisible(nfe);
    grpDocReferenciados->SetVisible(!nfe);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::carregaFornecedor()
{
    const comum::Emitente e = comum::buscaEmitente(codigo_fornecedor, CNPJEmitente);
    if (!e.achado) {
        MessageBox(txt::EntidadeNaoCadastrada, txt::ImportacaoXML, MB_ICONINFORMATION);
        Abort();
    }
    codFornec = e.codigoFornecedor;
    IdEntidade = e.idEntidade;
    codigo_fornecedor = codFornec;
    UF = e.uf;
    L_Remetente->SetCaption(e.nome);
    L_Remetente->adjustSize();
    NaturezaEstabelecimento = e.natureza;
    EnquadramentoCliente = e.enquadramentoCliente;
    EnquadramentoFornecedor = e.enquadramentoFornecedor;
    // A code outside the lists leaves the description as it was.
    if (NaturezaEstabelecimento >= 0 && NaturezaEstabelecimento <= 4)
        NaturezaEstabelecimentoDescricao = comum::descricaoNatureza(NaturezaEstabelecimento);
    if (EnquadramentoCliente >= 0 && EnquadramentoCliente <= 2)
        EnquadramentoClienteDescricao = comum::descricaoEnquadramento(EnquadramentoCliente);
    if (EnquadramentoFornecedor >= 0 && EnquadramentoFornecedor <= 2)
        EnquadramentoFornecedorDescricao = comum::descricaoEnquadramento(EnquadramentoFornecedor);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::carregaTransporte()
{
    if (vEspecieXML != QLatin1String("NFe")) {
        PesoBruto = PesoLiquido = EspVol = QStringLiteral("0");
        PlacaTransporte.clear();
        UFTransportadora.clear();
        return;
    }
    comum::leTransporte(DocXML->Get_NFe()->Get_infNFe()->Get_transp(), PesoBruto, PesoLiquido, EspVol, PlacaTransporte, UFTransportadora);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::insereTitulo(const Variant& valor, const QString& numero, const Variant& vencimento,
                                                            int aprovado, int& sequencia, double fornecedor)
{
    RxMTitulos->Append();
    RxMTitulos->FieldByName(QStringLiteral("Valor"))->SetValue(valor);
    comum::poeTexto(RxMTitulos->FieldByName(QStringLiteral("NumeroDuplicata")), numero);
    RxMTitulos->FieldByName(QStringLiteral("DataVencimento"))->SetValue(vencimento);
    // The supplier's check runs here: an issuer that is no supplier stops the fill.
    RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->SetAsFloat(fornecedor);
    RxMTitulos->FieldByName(QStringLiteral("RazaoSocial"))->SetAsString(L_Remetente->Caption());
    RxMTitulos->FieldByName(QStringLiteral("Sequencial"))->SetAsInteger(sequencia++);
    RxMTitulos->FieldByName(QStringLiteral("Aprovado"))->SetAsInteger(aprovado);
    RxMTitulos->Post();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::carregaTitulos()
{
    const Ref<IXMLNode> inf = vEspecieXML == QLatin1String("NFe") ? Ref<IXMLNode>(DocXML->Get_NFe()->Get_infNFe())
                                                                  : Ref<IXMLNode>(DocXMLCTe->Get_CTe()->Get_infCte());
    carregaTitulos(inf, codFornec, true);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::carregaTitulos(const Ref<IXMLNode>& infDocumento, double fornecedor, bool esvaziaDocumentos)
{
    propondoTitulos_ = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{propondoTitulos_};
    titulosAlterados_ = false;
    for (TRxMemoryData* t : {RxMTitulos, RxMemoryDocRelacionados}) {
        if (t == RxMemoryDocRelacionados && !esvaziaDocumentos)
            continue;
        t->Close();
        t->Open();
    }
    int sequencia = 1;
    if (vEspecieXML == QLatin1String("NFe")) {
        const Ref<IXMLNode> cobr = comum::filho(infDocumento, QStringLiteral("cobr"));
        for (Ref<IXMLNode> dup = comum::filho(cobr, QStringLiteral("dup")); dup; dup = dup->NextSibling()) {
            const QString vencimento = comum::textoFilho(dup, QStringLiteral("dVenc"));
            insereTitulo(NumeroDocumento(comum::textoFilho(dup, QStringLiteral("vDup"))), comum::textoFilho(dup, QStringLiteral("nDup")),
                         comum::dataDeTexto(comum::dataBrasileira(vencimento)), 0, sequencia, fornecedor);
        }
        return;
    }

    Q_VerificaTransportadora->Close();
    Q_VerificaTransportadora->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetAsFloat(fornecedor);
    const Variant categoria = SeqCategoriaEntrada();
    Q_VerificaTransportadora->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->SetValue(categoria.IsNull() ? Variant(0) : categoria);
    Q_VerificaTransportadora->Open();
    sbInserirTitulo->SetEnabled(true);
    sbExcluirTitulo->SetEnabled(true);
    auto campo = [this](const char* nome) { return Q_VerificaTransportadora->FieldByName(QString::fromLatin1(nome)); };
    const Variant emissao = comum::dataDeTexto(DataEmissao);
    if (Q_VerificaTransportadora->IsEmpty() || campo("GERA_TITULO_FRETE_AUTO")->AsInteger() != 1) {
        const Ref<IXMLNode> cobr = comum::filho(comum::filho(infDocumento, QStringLiteral("infCTeNorm")), QStringLiteral("cobr"));
        for (Ref<IXMLNode> no = comum::filho(cobr, QStringLiteral("fat")); no; no = no->NextSibling())
            insereTitulo(NumeroDocumento(comum::textoFilho(no, QStringLiteral("vOrig"))), NumeroNota, emissao, 0, sequencia, fornecedor);
        return;
    }
    sbInserirTitulo->SetEnabled(false);
    sbExcluirTitulo->SetEnabled(false);
    const Variant totalDocumento = NumeroDocumento(ValorTotal);
    const Valor total = Valor::De(totalDocumento.IsNull() ? 0.0 : totalDocumento.AsFloat());
    for (const comum::Parcela& p : comum::parcelasDoPlano(Q_VerificaTransportadora, total)) {
        const Variant vencimento = emissao.IsNull() ? Variant() : Variant::FromDate(emissao.AsDateTime() + p.diasVencimento);
        insereTitulo(p.valor.AsVariant(), NumeroNota, vencimento, p.aprovado, sequencia, fornecedor);
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::carregaDocumentosRelacionados()
{
    const Ref<IXMLNode> inf(DocXMLCTe->Get_CTe()->Get_infCte());
    const Ref<IXMLNode> infDoc = comum::filho(comum::filho(inf, QStringLiteral("infCTeNorm")), QStringLiteral("infDoc"));
    carregaDocumentosRelacionados(infDoc, infDoc);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::carregaDocumentosRelacionados(const Ref<IXMLNode>& notas, const Ref<IXMLNode>& nfes)
{
    TRxMemoryData* d = RxMemoryDocRelacionados;
    auto campo = [d](const char* nome) { return d->FieldByName(QString::fromLatin1(nome)); };
    // Each kind by its own elements: the paper invoices' walk does not run on into the NF-e that
    // follow them, which would add a document of empty texts.
    for (Ref<IXMLNode> no = comum::filho(notas, QStringLiteral("infNF")); no; no = no->NextSibling()) {
        if (no->NodeName() != QLatin1String("infNF"))
            continue;
        d->Append();
        campo("chaveacesso")->Clear();
        campo("DataEmissao")->SetAsString(comum::dataBrasileira(comum::textoFilho(no, QStringLiteral("dEmi"))));
        campo("serie")->SetAsString(comum::textoFilho(no, QStringLiteral("serie")));
        campo("Nota")->SetValue(NumeroDocumento(comum::textoFilho(no, QStringLiteral("nDoc"))));
        const QString modelo = comum::textoFilho(no, QStringLiteral("mod"));
        campo("Mod")->SetAsString(modelo);
        campo("Valor")->SetAsString(comum::textoFilho(no, QStringLiteral("vNF")));
        if (modelo == QLatin1String("01") || modelo == QLatin1String("1"))
            campo("especie")->SetAsString(QStringLiteral("NF"));
        else if (modelo == QLatin1String("04") || modelo == QLatin1String("4"))
            campo("especie")->SetAsString(QStringLiteral("NFP"));
        d->Post();
    }
    for (Ref<IXMLNode> no = comum::filho(nfes, QStringLiteral("infNFe")); no; no = no->NextSibling()) {
        if (no->NodeName() != QLatin1String("infNFe"))
            continue;
        const QString chave = comum::textoFilho(no, QStringLiteral("chave"));
        Q_BuscaNfe->Close();
        Q_BuscaNfe->ParamByName(QStringLiteral("chave_acesso"))->SetAsString(chave);
        Q_BuscaNfe->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(CodigoEmpresa);
        Q_BuscaNfe->Open();
        d->Append();
        campo("chaveacesso")->SetAsString(chave);
        if (!Q_BuscaNfe->IsEmpty()) {
            campo("DataEmissao")->SetAsString(Q_BuscaNfe->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsString());
            campo("serie")->SetAsString(Q_BuscaNfe->FieldByName(QStringLiteral("SERIE"))->AsString());
            campo("Nota")->SetValue(Q_BuscaNfe->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->Value());
        }
        campo("especie")->SetAsString(QStringLiteral("NFe"));
        campo("Mod")->SetAsString(QStringLiteral("NFe"));
        d->Post();
    }
    d->First();
}


} // namespace korvel::xml_import
