// Loading of the bound document: the header fields and labels, the supplier and its tax
// framing, the transport data, the proposed payable titles (the document's billing group, the
// carrier's instalment plan and the supplier's open advances) and the documents a CT-e refers to.
// The items wait for the confirmation of a category.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/de_para_comum_tela.h"
#include "xml_import/textos_de_para.h"

#include "bindings/procCTe_v200.h"
#include "bindings/procNFe_v400.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <QDate>
#include <memory>

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;

namespace {

using comum::dataBrasileira;
using comum::dataDeTexto;
using comum::filho;
using comum::textoFilho;

} // namespace

// Loads the bound document into the form, in an order the steps depend on. The document type comes
// first because the later steps branch on it, the supplier must be resolved before titles are
// built from its code and name, and nValotTotalNF must be set before advances are offered. The
// tables are reopened or emptied along the way, so the method can run again for another document.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaDadosNotaFiscal()
{
    Q_FormatoST->Close();
    Q_FormatoST->Open();
    // Restarts the numbering that propoeTitulosDocumento gives its rows, so the first title
    // proposed for this document has Sequencial 1.
    contadorTitulos_ = 1;
    edt_CategoriaEntrada->SetText(QString());
    DataEmissao.clear();
    edt_DataEmi->Clear();

    // Any nEspecie other than exactly "NFE" is handled as a CT-e, and from then on the code reads
    // DocXMLCTe instead of DocXML. The matching document object must therefore already be bound
    // when this method runs.
    vTipoDocumentoXML = nEspecie == QLatin1String("NFE") ? QStringLiteral("NFe") : QStringLiteral("CTe");
    const bool nfe = vTipoDocumentoXML == QLatin1String("NFe");
    cxGrid1->SetHeight(nfe ? 262 : 210);
    pTituloPagar->SetVisible(!nfe);

    q_CategoriaEntrada->Close();
    // RxMTitulos and RxMemoryDocRelacionados are not in this list; they are emptied further down,
    // just before they are filled.
    for (TRxMemoryData* t : {RxMemoryData, RxMDistribuicaoCusto, RxMemoryOrdemCompra, RxMemoryBO, RxMemoryOcAnimais}) {
        t->Close();
        t->Open();
    }
    Q_ParametrosMateriais->Close();
    Q_ParametrosMateriais->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(CodigoEmpresa);
    Q_ParametrosMateriais->Open();

    carregaCabecalho();
    // An issuer that cannot be found stops the load here. Abort raises, so neither the advances
    // nor the titles are touched, although the header fields have already been filled by then.
    if (!carregaFornecedor()) {
        MessageBox(txt::EntidadeNaoCadastrada + txt::DoEmitente(CNPJEmitente), txt::ImportacaoXML, MB_ICONINFORMATION);
        Abort();
    }

    comum::mostraDocumento(this);
    Variant uf;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("UF"), QStringLiteral("CODIGO_EMPRESA"), uf,
                                  Variant(CodigoEmpresa));
    UfDestinatario = uf.IsNull() ? QString() : uf.AsString();

    carregaTransporte();

    // Accepted advances and proposed titles are both appended to RxMTitulos, so it has to be
    // emptied once, before either step. Emptying it between them would lose the advances just
    // accepted.
    RxMTitulos->EmptyTable();
    RxMemoryDocRelacionados->EmptyTable();
    U_Rotinas_BD::LimpaClausulaIn(1);
    Q_Titulo_Adiantamento->Close();
    Q_Titulo_Adiantamento->ParamByName(QStringLiteral("CGC_FORNECEDOR"))->SetAsString(CNPJEmitente);
    Q_Titulo_Adiantamento->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(CodigoEmpresa);
    Q_Titulo_Adiantamento->Open();

    // The document total as a number: a total the document writes without decimals is still
    // that many reais, not hundredths of them.
    const Variant total = NumeroDocumento(ValorTotal);
    // A total that cannot be read as a number becomes 0, and the test below treats 0 as unknown.
    // This must be set before carregaAdiantamentos, which caps a single advance at this value and
    // hands it to the picker.
    nValotTotalNF = total.IsNull() ? 0 : total.AsFloat();

    carregaAdiantamentos();
    // Read after the user has answered about the advances, since that answer decides which rows
    // exist. With a total of 1000 and advances of 300 the document's titles are still proposed;
    // with advances of 1000 nothing is left to pay and none are. A total of 0 proposes them
    // regardless.
    const double adiantamentos = RetornaTotalAdiantamentos();
    if (nValotTotalNF == 0 || nValotTotalNF > adiantamentos)
        propoeTitulosDocumento(adiantamentos);
    if (!nfe)
        carregaDocumentosRelacionados();

    // The sort is cleared on every column before ProdutoPara is set, which leaves it as the only
    // sorted column whatever order the user had chosen earlier.
    for (int i = 0; i < cxGrid1DBBandedTableView1->ColumnCount(); ++i)
        cxGrid1DBBandedTableView1->Columns(i)->SetSortOrder(soNone);
    cxGrid1DBBandedTableView1->GetColumnByFieldName(QStringLiteral("ProdutoPara"))->SetSortOrder(soAscending);
    Confere = true;
    atualizaDicaPreenchimento();
    HabilitaDesabilitaColunasImpostoAuto();
    AlignControls();
}

// Hands the form itself to the shared reader for the document type. The start and end states are
// read here because only the CT-e branch has them, and the preview button and the referenced
// documents group are shown as alternatives.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::carregaCabecalho()
{
    const bool nfe = vTipoDocumentoXML == QLatin1String("NFe");
    if (nfe) {
        comum::leCabecalhoNFe(*this, DocXML->Get_NFe()->Get_infNFe());
    } else {
        comum::leCabecalhoCTe(*this, DocXMLCTe->Get_CTe()->Get_infCte());
        auto ide = DocXMLCTe->Get_CTe()->Get_infCte()->Get_ide();
        UFIni = ide->Get_UFIni();
        UFFim = ide->Get_UFFim();
    }
    btnPreview->SetVisible(nfe);
    grpDocumentosReferenciados->SetVisible(!nfe);
}

// Looks the issuer up by the current codigo_fornecedor and its tax number, then replaces
// codigo_fornecedor with the code found. When nothing is found it returns false before any
// assignment, so the supplier fields keep their previous values and the caller must not go on.
bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::carregaFornecedor()
{
    const comum::Emitente e = comum::buscaEmitente(codigo_fornecedor, CNPJEmitente);
    if (!e.achado)
        return false;
    codFornec = e.codigoFornecedor;
    codigo_fornecedor = codFornec;
    codFornecNf = codFornec;
    IdEntidade = e.idEntidade;
    UF = e.uf;
    // This label is more than display: the title rows take their RazaoSocial from its caption, so
    // changing the text here also changes what is stored in RxMTitulos.
    L_Remetente->SetCaption(e.nome);
    L_Remetente->adjustSize();
    NaturezaEstabelecimento = e.natureza;
    NaturezaEstabelecimentoDescricao = comum::descricaoNatureza(NaturezaEstabelecimento);
    EnquadramentoCliente = e.enquadramentoCliente;
    EnquadramentoClienteDescricao = comum::descricaoEnquadramento(EnquadramentoCliente);
    EnquadramentoFornecedor = e.enquadramentoFornecedor;
    EnquadramentoFornecedorDescricao = comum::descricaoEnquadramento(EnquadramentoFornecedor);
    return true;
}

// For a CT-e the weights and volume are set to "0" and the plate and state cleared, so nothing
// from an NF-e loaded earlier stays on the form.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::carregaTransporte()
{
    if (vTipoDocumentoXML != QLatin1String("NFe")) {
        PesoBruto = EspVol = PesoLiquido = QStringLiteral("0");
        PlacaTransporte.clear();
        UFTransportadora.clear();
        return;
    }
    comum::leTransporte(DocXML->Get_NFe()->Get_infNFe()->Get_transp(), PesoBruto, PesoLiquido, EspVol, PlacaTransporte, UFTransportadora);
}

// Offers the supplier's open advances against this document. With none it does nothing, a single
// one is confirmed and added here, and several go to the selection form. Answering no adds no row.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::carregaAdiantamentos()
{
    if (Q_Titulo_Adiantamento->IsEmpty())
        return;
    if (Q_Titulo_Adiantamento->RecordCount() == 1) {
        if (MessageDlg(txt::UmAdiantamento, mtConfirmation, {mbYes, mbNo}) != mrYes)
            return;
        auto campo = [this](const char* nome) { return Q_Titulo_Adiantamento->FieldByName(QString::fromLatin1(nome)); };
        const double aberto = campo("VALOR_ABERTO")->AsFloat();
        RxMTitulos->Append();
        // An advance is used only up to the document total. With a total of 1000, an open balance
        // of 1500 enters as 1000 and one of 300 enters as 300.
        RxMTitulos->FieldByName(QStringLiteral("Valor"))->SetAsFloat(aberto > nValotTotalNF ? nValotTotalNF : aberto);
        RxMTitulos->FieldByName(QStringLiteral("NumeroDuplicata"))->SetAsString(campo("NUMERO_TITULO")->AsString().left(7));
        RxMTitulos->FieldByName(QStringLiteral("DataVencimento"))->SetValue(campo("DATA_VENCIMENTO")->Value());
        RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->SetAsFloat(codFornec);
        RxMTitulos->FieldByName(QStringLiteral("RazaoSocial"))->SetAsString(L_Remetente->Caption());
        // Advance rows carry the key of the existing payable title, whereas proposed titles are
        // numbered by contadorTitulos_. The two can therefore coincide, and Adiantamento (1 here,
        // 0 for proposals) is what tells the rows apart.
        RxMTitulos->FieldByName(QStringLiteral("Sequencial"))->SetValue(campo("SEQUENCIAL_TITULO_PAGAR")->Value());
        RxMTitulos->FieldByName(QStringLiteral("SequencialTitulo"))->SetValue(campo("SEQUENCIAL_TITULO_PAGAR")->Value());
        RxMTitulos->FieldByName(QStringLiteral("Aprovado"))->SetValue(campo("SITUACAO_APROVACAO")->Value());
        RxMTitulos->FieldByName(QStringLiteral("Adiantamento"))->SetAsInteger(1);
        RxMTitulos->Post();
        return;
    }
    if (MessageDlg(txt::VariosAdiantamentos, mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    auto* picker = CreateForm<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3>(this);
    // The picker needs the document total before it is shown. It is freed on both the normal path
    // and the exception path, and the exception is then passed on.
    picker->rVALOR_TOTAL = nValotTotalNF;
    try {
        picker->ShowModal();
    } catch (...) {
        picker->Free();
        throw;
    }
    picker->Free();
}

// Proposes titles from one of three sources: the duplicates of an NF-e, the bill inside a CT-e, or
// the carrier's instalment plan. The first two deduct the advances title by title through propoe;
// the plan deducts them once from the total.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::propoeTitulosDocumento(double adiantamentos)
{
    // What of the advances is left to take off the proposed titles: taken once, from the first
    // titles on, so the titles and the advances together make the document's total.
    Valor restanteAdiantamento = Valor::De(adiantamentos);
    // Shares one running balance between calls, so the order of the titles matters. With advances
    // of 500 and titles of 300, 300 and 400, the first drops to 0, the second to 100 and the third
    // stays at 400.
    auto descontaAdiantamento = [&restanteAdiantamento](Valor v) {
        const Valor desconto = v < restanteAdiantamento ? v : restanteAdiantamento;
        restanteAdiantamento -= desconto;
        return v - desconto;
    };
    auto insereTitulo = [this](const Variant& valor, const QString& numero, const Variant& vencimento, int aprovado) {
        RxMTitulos->Append();
        RxMTitulos->FieldByName(QStringLiteral("Valor"))->SetValue(valor);
        RxMTitulos->FieldByName(QStringLiteral("NumeroDuplicata"))->SetAsString(numero.left(7));
        RxMTitulos->FieldByName(QStringLiteral("DataVencimento"))->SetValue(vencimento);
        RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->SetAsFloat(codFornec);
        RxMTitulos->FieldByName(QStringLiteral("RazaoSocial"))->SetAsString(L_Remetente->Caption());
        RxMTitulos->FieldByName(QStringLiteral("Sequencial"))->SetAsInteger(contadorTitulos_++);
        RxMTitulos->FieldByName(QStringLiteral("Aprovado"))->SetAsInteger(aprovado);
        RxMTitulos->FieldByName(QStringLiteral("Adiantamento"))->SetAsInteger(0);
        RxMTitulos->Post();
    };
    // A title the advances settle whole is not proposed.
    auto propoe = [&](const Variant& bruto, const QString& numero, const Variant& vencimento) {
        // A title without an amount is still inserted, with an empty value, and uses up none of
        // the advance balance.
        if (bruto.IsNull()) {
            insereTitulo(Variant(), numero, vencimento, 0);
            return;
        }
        const Valor liquido = descontaAdiantamento(Valor::De(bruto));
        // Drops a title only when the advances brought it to zero. One whose own amount is zero in
        // the document is kept.
        if (!liquido.Zero() || Valor::De(bruto).Zero())
            insereTitulo(liquido.AsVariant(), numero, vencimento, 0);
    };

    if (vTipoDocumentoXML == QLatin1String("NFe")) {
        Ref<IXMLNode> cobr = filho(Ref<IXMLNode>(DocXML->Get_NFe()->Get_infNFe()), QStringLiteral("cobr"));
        for (Ref<IXMLNode> dup = filho(cobr, QStringLiteral("dup")); dup; dup = dup->NextSibling()) {
            const QString vencimento = textoFilho(dup, QStringLiteral("dVenc"));
            // A duplicate without a due date leaves it for the clerk to type.
            propoe(NumeroDocumento(textoFilho(dup, QStringLiteral("vDup"))), textoFilho(dup, QStringLiteral("nDup")),
                   vencimento.isEmpty() ? Variant() : dataDeTexto(dataBrasileira(vencimento)));
        }
        return;
    }

    auto inf = DocXMLCTe->Get_CTe()->Get_infCte();
    Q_VerificaTransportadora->Close();
    Q_VerificaTransportadora->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetAsFloat(codFornec);
    Q_VerificaTransportadora->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->SetValue(SeqCategoriaEntrada());
    Q_VerificaTransportadora->Open();
    auto campo = [this](const char* nome) { return Q_VerificaTransportadora->FieldByName(QString::fromLatin1(nome)); };
    const Variant emissao = dataDeTexto(DataEmissao);
    // Without a carrier row, or with GERA_TITULO_FRETE_AUTO other than 1, the titles come from the
    // CT-e itself and the user may insert and delete them. Otherwise the plan decides and both
    // buttons are disabled.
    if (Q_VerificaTransportadora->IsEmpty() || campo("GERA_TITULO_FRETE_AUTO")->AsInteger() != 1) {
        sbInserirTitulo->SetEnabled(true);
        sbExcluirTitulo->SetEnabled(true);
        Ref<IXMLNode> cobr = filho(filho(Ref<IXMLNode>(inf), QStringLiteral("infCTeNorm")), QStringLiteral("cobr"));
        // Fallback amount, used when a bill entry has no vOrig or a duplicate has no vDup.
        const QString componente = textoFilho(filho(Ref<IXMLNode>(inf->Get_vPrest()), QStringLiteral("Comp")), QStringLiteral("vComp"));
        Ref<IXMLNode> fatura = filho(cobr, QStringLiteral("fat"));
        for (Ref<IXMLNode> no = fatura; no; no = no->NextSibling()) {
            const QString original = textoFilho(no, QStringLiteral("vOrig"));
            propoe(NumeroDocumento(original.isEmpty() ? componente : original), NumeroNota, emissao);
        }
        // Billed by its duplicates alone: each one is a title of its own value and due date (the
        // emission date when it gives none), so the carrier's bill is not lost without a word.
        if (!fatura) {
            for (Ref<IXMLNode> no = filho(cobr, QStringLiteral("dup")); no; no = no->NextSibling()) {
                // Skips siblings of other kinds but keeps going, so a duplicate that follows one
                // is still read.
                if (no->NodeName() != QLatin1String("dup"))
                    continue;
                const QString valor = textoFilho(no, QStringLiteral("vDup"));
                const QString vencimento = textoFilho(no, QStringLiteral("dVenc"));
                propoe(NumeroDocumento(valor.isEmpty() ? componente : valor), NumeroNota,
                       vencimento.isEmpty() ? emissao : dataDeTexto(dataBrasileira(vencimento)));
            }
        }
        return;
    }
    // The carrier's plan: percentages of what the advances leave, the last instalment of an
    // "S" plan taking the remainder.
    sbInserirTitulo->SetEnabled(false);
    sbExcluirTitulo->SetEnabled(false);
    const Variant totalDocumento = NumeroDocumento(ValorTotal);
    // The advances come off before the percentages are applied: 1000 less 300 leaves 700 to split.
    // The instalments then go straight to insereTitulo, because passing them through propoe would
    // deduct the advances a second time.
    const Valor restante = Valor::De(totalDocumento.IsNull() ? 0.0 : totalDocumento.AsFloat()) - Valor::De(adiantamentos);
    for (const comum::Parcela& p : comum::parcelasDoPlano(Q_VerificaTransportadora, restante)) {
        // Due dates count days from the emission date, so 30 days from 10 March gives 9 April.
        // Without an emission date the due date stays empty.
        const Variant vencimento = emissao.IsNull() ? Variant() : Variant::FromDate(emissao.AsDateTime() + p.diasVencimento);
        insereTitulo(p.valor.AsVariant(), NumeroNota, vencimento, p.aprovado);
    }
}

// Lists the NF-e keys the CT-e carries and, for a complementary CT-e, the key of the CT-e it
// complements. The cursor ends on the first row.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::carregaDocumentosRelacionados()
{
    RxMemoryDocRelacionados->EmptyTable();
    auto inf = DocXMLCTe->Get_CTe()->Get_infCte();
    Ref<IXMLNode> infDoc = filho(filho(Ref<IXMLNode>(inf), QStringLiteral("infCTeNorm")), QStringLiteral("infDoc"));
    for (Ref<IXMLNode> no = filho(infDoc, QStringLiteral("infNFe")); no; no = no->NextSibling())
        insereDocumentoRelacionado(textoFilho(no, QStringLiteral("chave")), QStringLiteral("NFe"));
    if (Ref<IXMLNode> complemento = filho(Ref<IXMLNode>(inf), QStringLiteral("infCteComp")))
        insereDocumentoRelacionado(textoFilho(complemento, QStringLiteral("chCTe")), QStringLiteral("CTe"));
    RxMemoryDocRelacionados->First();
}

// Adds one row per key whether or not the document is registered for this company. A registered
// one is copied from the query; especieNaoEncontrada is used only when the search finds nothing.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::insereDocumentoRelacionado(const QString& chave, const QString& especieNaoEncontrada)
{
    Q_BuscaNotaEntradaSaida->Close();
    Q_BuscaNotaEntradaSaida->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(CodigoEmpresa);
    Q_BuscaNotaEntradaSaida->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
    Q_BuscaNotaEntradaSaida->Open();
    TRxMemoryData* d = RxMemoryDocRelacionados;
    auto campo = [d](const char* nome) { return d->FieldByName(QString::fromLatin1(nome)); };
    d->Append();
    campo("chaveacesso")->SetAsString(chave);
    if (!Q_BuscaNotaEntradaSaida->IsEmpty()) {
        auto achado = [this](const char* nome) { return Q_BuscaNotaEntradaSaida->FieldByName(QString::fromLatin1(nome)); };
        campo("DataEmissao")->SetAsString(achado("DATA_EMISSAO")->AsString());
        campo("serie")->SetAsString(achado("SERIE")->AsString());
        campo("Nota")->SetValue(achado("DOCUMENTO")->Value());
        campo("Mod")->SetAsString(achado("CODIGO_MODELO_DOCUMENTO")->AsString());
        campo("Valor")->SetAsString(achado("VALOR_TOTAL")->AsString());
        campo("especie")->SetAsString(achado("ESPECIE")->AsString());
        campo("sequencial_nota")->SetValue(achado("SEQUENCIAL_NOTA")->Value());
        campo("NotaNaoEncontrada")->SetAsInteger(0);
        campo("tipo_doc")->SetAsString(achado("TIPO_DOC")->AsString());
        campo("situacao")->SetAsString(achado("SITUACAO")->AsString());
    } else {
        campo("NotaNaoEncontrada")->SetAsInteger(1);
        // The access key itself supplies what the database could not, using offsets counted from
        // zero. If the characters from position 20 on are 55001000012345, the model is 55, the
        // series 001 and the number 000012345. Issue date and value are not set for such a row.
        campo("serie")->SetAsString(chave.mid(22, 3));
        campo("Nota")->SetValue(NumeroDocumento(chave.mid(25, 9)));
        campo("Mod")->SetAsString(chave.mid(20, 2));
        campo("especie")->SetAsString(especieNaoEncontrada);
        campo("sequencial_nota")->SetAsFloat(0);
        campo("tipo_doc")->SetAsString(QStringLiteral("Não Encon."));
        campo("situacao")->SetAsString(QString());
    }
    d->Post();
}

} // namespace korvel::xml_import
