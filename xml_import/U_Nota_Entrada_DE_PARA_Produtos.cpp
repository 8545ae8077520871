// The oldest layouts' mapping form as a whole: its screen (the item grid on a page beside the
// linked orders' items), the binding of an NF-e 2.00 or a CT-e 1.04, the fill when it is shown,
// the matching of the items and the grid's checks where they differ from the older-versions form.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/U_Dados_XML_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/de_para_comum_tela.h"
#include "xml_import/textos_de_para.h"

#include "bindings/procCTe_v104.h"
#include "bindings/procNFe_v200.h"
#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <QMetaObject>

namespace korvel::xml_import {

using namespace korvel::ui;
using comum::componente;
using invoices::detalhe::abre;

// Points to the form created last, since each constructor overwrites it. It is null before the
// first form exists and again once that last form is destroyed.
TF_Nota_Entrada_DE_PARA_Produtos* F_Nota_Entrada_DE_PARA_Produtos = nullptr;

// Versao1{} selects the base constructor meant for this form. The screen must be built before the
// events are wired, because ligaEventosV1 dereferences qryItensCompra, which criaTelaV1 creates.
TF_Nota_Entrada_DE_PARA_Produtos::TF_Nota_Entrada_DE_PARA_Produtos(QWidget* owner)
    : TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(owner, Versao1{})
{
    setObjectName(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos"));
    SetCaption(QStringLiteral("Importação de XML"));
    criaTelaV1();
    ligaEventosV1();
    F_Nota_Entrada_DE_PARA_Produtos = this;
}

TF_Nota_Entrada_DE_PARA_Produtos::~TF_Nota_Entrada_DE_PARA_Produtos()
{
    // If a second form was created meanwhile, the pointer already belongs to that one and must
    // survive this destruction.
    if (F_Nota_Entrada_DE_PARA_Produtos == this)
        F_Nota_Entrada_DE_PARA_Produtos = nullptr;
}

// Finds the dialog as the parent widget on each call and throws when the parent is of another
// type. Callers can therefore dereference the result without a null check, but the form must keep
// the dialog as its parent for as long as it loads, saves or previews.
TF_Dados_XML_Novo* TF_Nota_Entrada_DE_PARA_Produtos::dialogo() const
{
    auto* d = qobject_cast<TF_Dados_XML_Novo*>(parentWidget());
    if (!d)
        throw Exception(QStringLiteral("A importação de XML do layout 2.00 da NFe e 1.04 do CTe é aberta pela tela de importação de XML."));
    return d;
}

// A null company in the dialog becomes 0. Both the load and the save read it again through here,
// so CodigoEmpresa follows the dialog at each of these moments.
double TF_Nota_Entrada_DE_PARA_Produtos::empresaDoDialogo() const
{
    const Variant empresa = dialogo()->codEmpresa;
    return empresa.IsNull() ? 0 : empresa.AsFloat();
}

// --- screen ---------------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos::criaTelaV1()
{
    // What only the newer layouts' form has.
    for (QWidget* w : std::initializer_list<QWidget*>{btnVisualizaRegrasImpostos, lbPreenchimento, GBDistribuicao,
                                                      pnlCabecalho->findChild<QWidget*>(QStringLiteral("lblAgruparQtde"))})
        if (w)
            w->setVisible(false);
    const QString p = QStringLiteral("cxGrid1DBBandedTableView1");
    // Looks a column up by its object name, for example cxGrid1DBBandedTableView1ProdutoValor. The
    // result is dereferenced directly below, so each name passed here must match a column the base
    // form built.
    auto col = [this, &p](const char* nome) {
        return cxGrid1DBBandedTableView1->findChild<TcxGridColumn*>(p + QString::fromLatin1(nome));
    };
    // The columns are hidden, not removed, and their fields stay in RxMemoryData: ligaEventosV1
    // still looks up AliquotaIcms and the other rates there.
    for (const char* nome : {"ProdutoValorLiquido", "QuantidadeCompra", "UnidadeEstoque", "AgruparMaterial", "AliquotaIcms", "ReducaoIcms",
                             "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
        col(nome)->SetVisible(false);
    col("ProdutoValor")->SetCaption(QStringLiteral("Valor"));
    // The user sees the converted quantity as the plain quantity because it is the one the save
    // enters for the item, in the material's own unit. A row where it is null is refused when
    // saving.
    col("QuantidadeConvertida")->SetCaption(QStringLiteral("Quantidade"));

    // The item grid on the first page; the linked orders' items on the second.
    pgcItens = componente<TPageControl>(this, "pgcItens");
    pgcItens->SetAlign(alTop);
    // A starting height; carregaDocumento sets it again for each document type.
    pgcItens->SetHeight(347);
    tabItensNota = new TTabSheet(pgcItens);
    tabItensNota->setObjectName(QStringLiteral("tabItensNota"));
    tabItensNota->SetCaption(QStringLiteral("Itens Nota"));
    tabItensCompra = new TTabSheet(pgcItens);
    tabItensCompra->setObjectName(QStringLiteral("tabItensCompra"));
    tabItensCompra->SetCaption(QStringLiteral("Itens Compra"));
    // Qt hides a widget when its parent changes, which is why show() has to follow the move.
    cxGrid1->setParent(tabItensNota);
    cxGrid1->SetAlign(alClient);
    cxGrid1->show();

    // Orders are matched as text in the form year/number: year 2024 and number 15 give 2024/15,
    // which must equal a line that carregaItensCompra stored under key 0. The joins are inner
    // ones, so an item whose material has no row in V_MATERIAL is not listed.
    qryItensCompra = comum::novaConsulta(this, "qryItensCompra", {
        QStringLiteral("SELECT O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA ORDEM_COMPRA, I.CODIGO_MATERIAL,"),
        QStringLiteral("       M.NOME DESCRICAO_MATERIAL, I.QUANTIDADE, M.UNIDADE_MEDIDA_PRINCIPAL CODIGO_UNIDADE_MEDIDA,"),
        QStringLiteral("       I.VALOR_UNITARIO, I.VALOR_TOTAL"),
        QStringLiteral("  FROM KORVEL_MAT.ITEM_COMPRA I, KORVEL_MAT.ORDEM_COMPRA O, KORVEL_MAT.V_MATERIAL M"),
        QStringLiteral(" WHERE O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("   AND O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA IN (SELECT C.CARACTER FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 0)"),
        QStringLiteral(" ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, I.CODIGO_MATERIAL"),
    });
    dsItensCompra = comum::novaFonte(this, "dsItensCompra", qryItensCompra);
    grdItensCompra = componente<TcxGrid>(tabItensCompra, "grdItensCompra");
    grdItensCompra->SetAlign(alClient);
    grdItensCompraDBTableView1 = comum::criaGrade(grdItensCompra, this, "grdItensCompraDBTableView1", dsItensCompra,
                                                  {
                                                      {"ORDEM_COMPRA", "Ordem Compra", "ORDEM_COMPRA", 90, 0, true, false},
                                                      {"CODIGO_MATERIAL", "Código Material", "CODIGO_MATERIAL", 90, 0, true, false},
                                                      {"DESCRICAO_MATERIAL", "Descrição", "DESCRICAO_MATERIAL", 300, 0, true, false},
                                                      {"QUANTIDADE", "Qtde Compra", "QUANTIDADE", 90, 0, true, false},
                                                      {"CODIGO_UNIDADE_MEDIDA", "Unidade", "CODIGO_UNIDADE_MEDIDA", 60, 0, true, false},
                                                      {"VALOR_UNITARIO", "Valor Unitário", "VALOR_UNITARIO", 100, 0, true, false},
                                                      {"VALOR_TOTAL", "Valor Total", "VALOR_TOTAL", 100, 0, true, false},
                                                  });
    // The page takes the grid's place, under the header and above the panels.
    pnlPaineis->raise();
    // Stacking one widget under another works between siblings. The panels are raised first, so
    // the page ends up directly below them and above the rest.
    pgcItens->stackUnder(pnlPaineis);
    AlignControls();
}

void TF_Nota_Entrada_DE_PARA_Produtos::ligaEventosV1()
{
    // These assignments replace the handlers the buttons had, so that clicks reach this class's
    // methods. The two order buttons still run the older-versions code, followed by a reload of
    // the order items.
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    btnPreview->OnClick = [this](QObject* s) { btnPreviewClick(s); };
    B_OrdemCompra->OnClick = [this](QObject* s) { B_OrdemCompraClick(s); };
    B_LimpaOC->OnClick = [this](QObject* s) { B_LimpaOCClick(s); };
    // No hint to refresh and no automatic entry taxes to switch on the entry date.
    edt_Data->OnChange = nullptr;
    edt_CategoriaEntrada->OnChange = nullptr;
    TRxMemoryData* t = RxMemoryData;
    // No rate default on a new row, no display format of its own for the rates, no distribution to follow.
    t->OnNewRecord = nullptr;
    t->AfterOpen = nullptr;
    t->AfterScroll = nullptr;
    for (const char* c : {"AliquotaIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
        t->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QString());
    // CfopPara is checked while it is being validated and can be refused there. When it passes it
    // may write IpiPara, whose own handler is wired on the next line.
    t->FieldByName(QStringLiteral("CfopPara"))->OnValidate = [this](TField* f) { RxMemoryDataCfopParaValidate(f); };
    t->FieldByName(QStringLiteral("IpiPara"))->OnChange = [this](TField* f) { RxMemoryDataIpiParaChange(f); };
    t->FieldByName(QStringLiteral("IcmsPara"))->OnChange = nullptr;
    t->FieldByName(QStringLiteral("CofinsPara"))->OnChange = nullptr;
    qryItensCompra->AfterOpen = [this](TDataSet* d) { qryItensCompraAfterOpen(d); };
}

// --- life cycle --------------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos::FormCreate(QObject*)
{
    B_Novo->SetCaption(QStringLiteral("&Imprimir Divergencias"));
    // While this is false the CFOP and IPI handlers return at once, so filling the rows during the
    // first load neither shows messages nor replaces codes.
    Confere = false;
}

// Must run before FormShow: carregaDocumento dereferences DocXML or DocXMLCTe according to the
// same RGPTIPO option, where index 0 is an NF-e. The option must therefore not change between
// binding and showing. The root is checked before either binding is made.
void TF_Nota_Entrada_DE_PARA_Produtos::ExecutaWS()
{
    TextoDocumentoXML = XMLDocument1->XML();
    TF_Dados_XML_Novo* d = dialogo();
    const bool nfe = d->RGPTIPO->ItemIndex() == 0;
    comum::confereRaiz(XMLDocument1, nfe, procNFe_v200::TargetNamespace);
    if (nfe) {
        DocXML = procNFe_v200::GetnfeProc(XMLDocument1);
        auto inf = DocXML->Get_NFe()->Get_infNFe();
        // A recipient without a CNPJ is reported by its CPF in the same field, so readers of
        // CNPJDestinatario must accept either kind of number.
        d->CNPJDestinatario = inf->Get_dest()->Get_CNPJ();
        if (d->CNPJDestinatario.isEmpty())
            d->CNPJDestinatario = inf->Get_dest()->Get_CPF();
        // The load looks the issuer up by this value, and stops if no entity is found for it.
        CNPJEmitente = inf->Get_emit()->Get_CNPJ();
    } else {
        DocXMLCTe = procCTe_v104::GetcteProc(XMLDocument1);
        auto inf = DocXMLCTe->Get_CTe()->Get_infCte();
        d->CNPJDestinatario = inf->Get_dest()->Get_CNPJ();
        if (d->CNPJDestinatario.isEmpty())
            d->CNPJDestinatario = inf->Get_dest()->Get_CPF();
        CNPJEmitente = inf->Get_emit()->Get_CNPJ();
    }
    // The dialog compares the recipient on itself; the form keeps a copy for what it shares.
    CNPJDestinatario = d->CNPJDestinatario;
}

void TF_Nota_Entrada_DE_PARA_Produtos::FormShow(QObject*)
{
    // Called while the form is hidden, the load lets its exceptions reach the caller directly.
    if (!isVisible()) {
        carregaDocumento();
        return;
    }
    // On a visible form the exception is kept in erroCarga_ instead of leaving this handler, and
    // the form is cancelled.
    try {
        carregaDocumento();
    } catch (...) {
        erroCarga_ = std::current_exception();
        // Queued so that the cancel is processed by the event loop after this handler has
        // returned, not in the middle of showing the form.
        QMetaObject::invokeMethod(this, [this] { SetModalResult(mrCancel); }, Qt::QueuedConnection);
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos::carregaDocumento()
{
    CodigoEmpresa = empresaDoDialogo();
    edt_CategoriaEntrada->SetText(QString());
    const bool nfe = dialogo()->RGPTIPO->ItemIndex() == 0;
    vEspecieXML = nfe ? QStringLiteral("NFe") : QStringLiteral("CTe");
    // A CT-e gets a shorter item page, 135 instead of 347, while the pTituloPagar panel is made
    // visible.
    pgcItens->SetHeight(nfe ? 347 : 135);
    pTituloPagar->SetVisible(!nfe);

    q_CategoriaEntrada->Close();
    Q_Almoxarifado->Close();
    RxMemoryData->Close();
    RxMemoryData->Open();
    Q_ParametrosMateriais->Close();
    Q_ParametrosMateriais->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(CodigoEmpresa);
    Q_ParametrosMateriais->Open();
    pgcItens->SetActivePage(tabItensNota);

    // The header; the document's IPI total stays in ValorIPI for the save.
    if (nfe) {
        comum::leCabecalhoNFe(*this, DocXML->Get_NFe()->Get_infNFe());
        // gravaNaTransacaoV1 copies this back into ValorIPINota just before the invoice header is
        // inserted, so the total read here is the one used even if ValorIPINota changes in
        // between.
        ValorIPI = ValorIPINota;
    } else {
        comum::leCabecalhoCTe(*this, DocXMLCTe->Get_CTe()->Get_infCte());
        // The header of these layouts carries no freight origin or destination.
        cMunicipioOrigem.clear();
        cMunicipioDestino.clear();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Memo_OrdemCompra, B_OrdemCompra, B_LimpaOC, btnPreview})
        w->setVisible(nfe);
    grpDocReferenciados->SetVisible(!nfe);
    tabItensCompra->SetTabVisible(nfe);

    // The issuer: its entity id until the save finds its supplier, its supplier code for the titles.
    const comum::Emitente e = comum::buscaEmitente(codigo_fornecedor, CNPJEmitente);
    if (!e.achado) {
        // Abort leaves the load by an exception, so the steps below can rely on a known issuer. On
        // a visible form FormShow catches it and closes the form.
        MessageBox(txt::EntidadeNaoCadastrada, txt::ImportacaoXML, MB_ICONINFORMATION);
        Abort();
    }
    codFornec = e.idEntidade;
    IdEntidade = e.idEntidade;
    // Holds the entity id here in spite of its name. The titles take the real supplier code from
    // CodigoFornecedorEmitente, so the two must not be swapped.
    codigo_fornecedor = e.idEntidade;
    CodigoFornecedorEmitente = e.codigoFornecedor;
    UF = e.uf;
    L_Remetente->SetCaption(e.nome);
    L_Remetente->adjustSize();

    comum::mostraDocumento(this);

    if (nfe) {
        comum::leTransporte(DocXML->Get_NFe()->Get_infNFe()->Get_transp(), PesoBruto, PesoLiquido, EspVol, PlacaTransporte, UFTransportadora);
        carregaTitulos(Ref<IXMLNode>(DocXML->Get_NFe()->Get_infNFe()), CodigoFornecedorEmitente, false);
    } else {
        // No transport data is read for a CT-e, so the weights and volume become the text 0 while
        // plate and state stay empty, leaving nothing from an earlier document.
        PesoBruto = PesoLiquido = EspVol = QStringLiteral("0");
        PlacaTransporte.clear();
        UFTransportadora.clear();
        carregaTitulos(infCteDocumento(), CodigoFornecedorEmitente, false);
        // The documents carried: paper invoices in rem, else in infCTeNorm; NF-e in rem.
        RxMemoryDocRelacionados->Close();
        RxMemoryDocRelacionados->Open();
        const Ref<IXMLNode> inf = infCteDocumento();
        const Ref<IXMLNode> rem = comum::filho(inf, QStringLiteral("rem"));
        const Ref<IXMLNode> notas = comum::filho(rem, QStringLiteral("infNF")) ? rem : comum::filho(inf, QStringLiteral("infCTeNorm"));
        carregaDocumentosRelacionados(notas, rem);
    }

    // Sorting by material puts equal materials side by side, which agrupaItensV1 needs because it
    // folds consecutive rows: materials 10, 20, 10 become 10, 10, 20 and give two items.
    RxMemoryData->SetIndexFieldNames(QStringLiteral("ProdutoPara"));
    // Set after the rows are filled, so from here on the CFOP and IPI checks answer to changes in
    // the grid.
    Confere = true;
    // The emission date may be unable to take the focus; the entry date is then tried, and if
    // neither can, the focus is left alone.
    if (edt_DataEmi->CanFocus())
        edt_DataEmi->SetFocus();
    else if (edt_Data->CanFocus())
        edt_Data->SetFocus();
    AlignControls();
}

// Hands the typed binding to the shared code as a plain node. It is valid for a CT-e alone, since
// DocXMLCTe is not bound for an NF-e.
Ref<IXMLNode> TF_Nota_Entrada_DE_PARA_Produtos::infCteDocumento() const { return Ref<IXMLNode>(DocXMLCTe->Get_CTe()->Get_infCte()); }

// Valid for an NF-e alone, as DocXML is not bound for a CT-e.
QString TF_Nota_Entrada_DE_PARA_Produtos::modalidadeFrete() const { return DocXML->Get_NFe()->Get_infNFe()->Get_transp()->Get_modFrete(); }

// --- matching ----------------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos::buscaDeParaCategoria()
{
    if (vEspecieXML != QLatin1String("NFe")) {
        auto inf = DocXMLCTe->Get_CTe()->Get_infCte();
        const int componentes = inf->Get_vPrest()->Get_Comp()->Count();
        // A CT-e that lists no components still gets one pass: a count of 0 calls with index 0 and
        // count 0, while a count of 3 calls with indexes 0 to 2. The true count is passed on so
        // that the two cases can be told apart.
        for (int i = 0; i < (componentes == 0 ? 1 : componentes); ++i)
            associaComponenteCTe(inf, i, componentes);
        return;
    }
    auto itens = DocXML->Get_NFe()->Get_infNFe()->Get_det();
    for (int i = 0; i < itens->Count(); ++i)
        associaItemNFe(itens->Get_Item(i));
}

// --- the grid's checks -----------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos::RxMemoryDataCfopParaValidate(TField* Sender)
{
    if (!Confere)
        return;
    const QString cfop = Sender->AsString();
    // The candidate list is itself a SELECT, wrapped so that it can be filtered by code. Its
    // column name is quoted because of the accent and mixed case, and must match the alias
    // exactly.
    auto q = abre({QStringLiteral("SELECT * FROM (") + candidatasCfop() + QStringLiteral(") WHERE \"Código\" = :CFOP")},
                  {{QStringLiteral("CFOP"), Variant(cfop)}});
    // An empty code passes this check, so the user can clear the cell.
    if (q->IsEmpty() && !cfop.isEmpty()) {
        MessageBox(QStringLiteral("CFOP inválido."), QStringLiteral("CFOP"), MB_ICONINFORMATION);
        Abort();
    }
    auto padrao = abre({QStringLiteral("SELECT CST_PADRAO_IPI FROM KORVEL_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = :CFOP")},
                       {{QStringLiteral("CFOP"), Variant(cfop)}});
    // With no row for the CFOP, or a null default, the row keeps the IPI code it had. Otherwise
    // the assignment also triggers the IpiPara handler.
    if (!padrao->IsEmpty() && !padrao->Fields(0)->IsNull())
        RxMemoryData->FieldByName(QStringLiteral("IpiPara"))->SetAsString(padrao->Fields(0)->AsString());
}

void TF_Nota_Entrada_DE_PARA_Produtos::RxMemoryDataIpiParaChange(TField* Sender)
{
    // Runs the shared IPI validation on change, held back by the same flag as the CFOP check.
    if (Confere)
        RxMemoryDataIpiParaValidate(Sender);
}

// --- purchase orders -------------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos::B_OrdemCompraClick(QObject* Sender)
{
    // The inherited step goes first because the reload reads the order list in Memo_OrdemCompra as
    // that step leaves it.
    TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::B_OrdemCompraClick(Sender);
    carregaItensCompra();
}

void TF_Nota_Entrada_DE_PARA_Produtos::B_LimpaOCClick(QObject* Sender)
{
    TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::B_LimpaOCClick(Sender);
    carregaItensCompra();
}

void TF_Nota_Entrada_DE_PARA_Produtos::carregaItensCompra()
{
    // Key 0 is the one qryItensCompra reads, so it is cleared before the current lines go in;
    // otherwise orders taken off the list would still show. Lines are trimmed and blank ones
    // skipped. With no lines left, the query finds no items.
    U_Rotinas_BD::LimpaClausulaIn(0);
    for (const QString& linha : Memo_OrdemCompra->Lines())
        if (!linha.trimmed().isEmpty())
            U_Rotinas_BD::InsereClausulaIn(0, Variant(linha.trimmed()));
    // An open query would keep showing the earlier orders; reopening runs it against the new list
    // and triggers qryItensCompraAfterOpen.
    qryItensCompra->Close();
    qryItensCompra->Open();
}

void TF_Nota_Entrada_DE_PARA_Produtos::qryItensCompraAfterOpen(TDataSet* DataSet)
{
    // Formats are applied after each opening, when the result's fields are available. Two decimals
    // are always shown, so a quantity of 5 reads as 5 with two zeros after the decimal separator.
    DataSet->FieldByName(QStringLiteral("QUANTIDADE"))->SetDisplayFormat(QStringLiteral(",0.00"));
    for (const char* c : {"VALOR_UNITARIO", "VALOR_TOTAL"})
        DataSet->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
}

// The key comes from the dialog's edit, not from the bound document. A successful save empties
// that edit.
void TF_Nota_Entrada_DE_PARA_Produtos::btnPreviewClick(QObject*) { comum::abreDanfe(dialogo()->edt_ChaveAcesso->Text().trimmed()); }

} // namespace korvel::xml_import
