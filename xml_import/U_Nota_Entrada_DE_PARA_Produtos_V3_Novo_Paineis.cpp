// The header panels that tie the import to other records of the company, shown by the entry
// category: purchase orders (whose list decides where each matched material is stocked),
// occurrence bulletins of a customer return with their financial rule, cattle purchase orders
// and the expense contract with its instalment; and the category search and the DANFE.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/textos_de_para.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Manager_EDoc.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/net/download.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QUrl>
#include <QFile>
#include <cmath>

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::detalhe::abre;
using invoices::detalhe::Valores;

namespace {

// The widget is created as a child of pai, which deletes it under Qt's ownership rules, so callers
// keep plain pointers and must not delete them. The object name makes it findable from the parent.
template <class T>
T* pecaPainel(QWidget* pai, const char* nome)
{
    T* c = new T(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

TSpeedButton* botaoPainel(QWidget* pai, const char* nome, const QString& texto, int x, int largura)
{
    auto* b = pecaPainel<TSpeedButton>(pai, nome);
    b->SetCaption(texto);
    // A top of 2 and a height of 24 leave 2 pixels above and below in the 28-pixel bar made by
    // barraPainel.
    b->SetBounds(x, 2, largura, 24);
    return b;
}

TPanel* barraPainel(QWidget* pai, const char* nome)
{
    auto* p = pecaPainel<TPanel>(pai, nome);
    p->SetAlign(alTop);
    p->SetHeight(28);
    p->SetBevelOuter(bvNone);
    return p;
}

// Used for fixed texts that are not changed later, so the label gets no object name and its
// pointer is not kept by the callers.
TLabel* rotuloPainel(QWidget* pai, const QString& texto, int x, int y)
{
    auto* l = new TLabel(pai);
    l->SetCaption(texto);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// A number typed in an edit; 0 when the text is not one.
double numeroDigitado(const QString& texto)
{
    bool ok = false;
    // Empty text and letters both give 0, and " 12 " gives 12. Callers test for a number above 0,
    // so a typed 0 and an unreadable text are handled alike, as nothing informed.
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

const QString kConfirmaExclusaoPainel = QStringLiteral("Confirma exclusão do registro selecionado?");

} // namespace

// --- the panels' controls ----------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::criaPaineisCategoria()
{
    // The bar and its buttons are created first and the group is aligned afterwards, so that the
    // new bar takes its place above what the group already holds. The same order is followed for
    // the bulletins, the cattle orders and the financial distribution.
    pnlOrdemCompraBotoes = barraPainel(grpOrdemCompra, "pnlOrdemCompraBotoes");
    b_add_ordem = botaoPainel(pnlOrdemCompraBotoes, "b_add_ordem", QStringLiteral("Adiciona registro "), 4, 120);
    b_exclui_ordem = botaoPainel(pnlOrdemCompraBotoes, "b_exclui_ordem", QStringLiteral("Exclui registro "), 128, 120);
    grpOrdemCompra->AlignControls();

    pnlBoletimBotoes = barraPainel(grpBoletimOcorrencia, "pnlBoletimBotoes");
    btnAdicionaBO = botaoPainel(pnlBoletimBotoes, "btnAdicionaBO", QStringLiteral("Adiciona B.O."), 4, 110);
    btnExcluiBO = botaoPainel(pnlBoletimBotoes, "btnExcluiBO", QStringLiteral("Exclui B.O."), 118, 110);
    grpBoletimOcorrencia->AlignControls();

    pnlOcAnimaisBotoes = barraPainel(grpOrdemCompraAnimais, "pnlOcAnimaisBotoes");
    btnAdicionaOcAnimais = botaoPainel(pnlOcAnimaisBotoes, "btnAdicionaOcAnimais", QStringLiteral("Adiciona Ordem"), 4, 110);
    btnExcluiOcAnimais = botaoPainel(pnlOcAnimaisBotoes, "btnExcluiOcAnimais", QStringLiteral("Exclui Ordem"), 118, 110);
    grpOrdemCompraAnimais->AlignControls();

    // The contract box is placed beside the purchase order group, in the same parent, so that
    // ConfiguraPaineisCategoria can show one or the other and realign that parent once.
    auto* direita = grpOrdemCompra->parentWidget();
    gbContratoDespesas = pecaPainel<TGroupBox>(direita, "gbContratoDespesas");
    gbContratoDespesas->SetCaption(QStringLiteral("Contrato Despesas"));
    gbContratoDespesas->SetAlign(alTop);
    gbContratoDespesas->SetHeight(112);
    // Hidden from the start; ConfiguraPaineisCategoria shows it for a category with
    // CONTRATO_DESPESA equal to 1.
    gbContratoDespesas->SetVisible(false);
    QWidget* g = gbContratoDespesas;
    rotuloPainel(g, QStringLiteral("Contrato"), 10, 22);
    edtContrato = pecaPainel<TEdit>(g, "edtContrato");
    edtContrato->SetBounds(10, 40, 80, 24);
    btnContrato = pecaPainel<TSpeedButton>(g, "btnContrato");
    btnContrato->SetCaption(QStringLiteral("..."));
    btnContrato->SetBounds(92, 40, 26, 24);
    txtContrato = pecaPainel<TLabel>(g, "txtContrato");
    txtContrato->move(126, 44);
    txtContrato->setMinimumWidth(300);
    rotuloPainel(g, QStringLiteral("Parcela"), 10, 68);
    edtParcela = pecaPainel<TEdit>(g, "edtParcela");
    edtParcela->SetBounds(10, 84, 80, 24);
    // The instalment is chosen through its search, not typed.
    edtParcela->SetEnabled(false);
    btnParcela = pecaPainel<TSpeedButton>(g, "btnParcela");
    btnParcela->SetCaption(QStringLiteral("..."));
    btnParcela->SetBounds(92, 84, 26, 24);
    rotuloPainel(g, QStringLiteral("Valor"), 126, 68);
    txtValor = pecaPainel<TLabel>(g, "txtValor");
    txtValor->move(126, 88);
    txtValor->setMinimumWidth(100);
    rotuloPainel(g, QStringLiteral("Vencimento"), 236, 68);
    edtDataVencimento = pecaPainel<TcxDateEdit>(g, "edtDataVencimento");
    edtDataVencimento->SetBounds(236, 84, 110, 24);
    // Starts without a date, which edtDataVencimentoExit takes as nothing to check.
    edtDataVencimento->Clear();

    pnlDistribuicaoBotoes = barraPainel(grpDistribuicaoFinanceira, "pnlDistribuicaoBotoes");
    BIncluirDistribuicao = botaoPainel(pnlDistribuicaoBotoes, "BIncluirDistribuicao", QStringLiteral("Inclui Distribuição Financeira"), 4, 190);
    BExcluirDistribuicao = botaoPainel(pnlDistribuicaoBotoes, "BExcluirDistribuicao", QStringLiteral("Exclui Distribuição Financeira"), 198, 190);
    // Wide enough for the value column, which the clerk fills in every share.
    grpDistribuicaoFinanceira->SetWidth(500);
    grpDistribuicaoFinanceira->AlignControls();

    // The cast is unchecked, so grpOrdemCompra must sit directly in a TPanel. Moving the group
    // into another kind of container means changing this line.
    static_cast<TPanel*>(direita)->AlignControls();
    // The events are tied last, because ligaEventosPaineis writes to the buttons and edits created
    // above and would follow unset pointers if it ran earlier.
    ligaEventosPaineis();
    ligaEventosTitulos();
    ligaEventosDistribuicao();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ligaEventosPaineis()
{
    edt_CategoriaEntrada->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers) { edt_CategoriaEntradaKeyDown(s, k); };
    b_add_ordem->OnClick = [this](QObject* s) { b_add_ordemClick(s); };
    b_exclui_ordem->OnClick = [this](QObject* s) { b_exclui_ordemClick(s); };
    // Posting or deleting an order rebuilds the memo, and the memo is what ordensListadas reads.
    // Changes to this table therefore have to go through Post or Delete for the warehouse lookups
    // to see them.
    RxMemoryOrdemCompra->AfterPost = [this](TDataSet*) { AtualizaMemoOrdemCompra(); };
    RxMemoryOrdemCompra->AfterDelete = [this](TDataSet*) { AtualizaMemoOrdemCompra(); };
    btnAdicionaBO->OnClick = [this](QObject* s) { btnAdicionaBOClick(s); };
    btnExcluiBO->OnClick = [this](QObject* s) { btnExcluiBOClick(s); };
    btnAdicionaOcAnimais->OnClick = [this](QObject* s) { btnAdicionaOcAnimaisClick(s); };
    btnExcluiOcAnimais->OnClick = [this](QObject* s) { btnExcluiOcAnimaisClick(s); };
    btnContrato->OnClick = [this](QObject* s) { btnContratoClick(s); };
    edtContrato->OnExit = [this](QObject* s) { edtContratoExit(s); };
    edtContrato->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers) { edtContratoKeyDown(s, k); };
    btnParcela->OnClick = [this](QObject* s) { btnParcelaClick(s); };
    edtParcela->OnExit = [this](QObject* s) { edtParcelaExit(s); };
    edtParcela->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers) { edtParcelaKeyDown(s, k); };
    edtDataVencimento->OnExit = [this](QObject* s) { edtDataVencimentoExit(s); };
}

// Gives "R" for the first option and "C" for the second. The text is empty when the group is
// hidden, even if an option is still marked in it, and also when no option is marked.
QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RegraFinanceira() const
{
    if (!rgRegraFinanceira->Visible())
        return QString();
    switch (rgRegraFinanceira->ItemIndex()) {
    case 0: return QStringLiteral("R");
    case 1: return QStringLiteral("C");
    default: return QString();
    }
}

// --- category ----------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::b_PesquisaClick(QObject* Sender)
{
    if (Sender != b_Pesquisa)
        return;
    // Null comes back when nothing is chosen, and the category already typed is then left alone.
    const Variant codigo = invoices::detalhe::pesquisaGlobal5(
        QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", DESCRICAO \"Descrição\""
                       " FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA ORDER BY DESCRICAO"),
        1, Variant(3), Variant(2));
    if (codigo.IsNull())
        return;
    edt_CategoriaEntrada->SetText(codigo.AsString());
    // Setting the text does not leave the field, so the exit handler is called directly; a
    // category picked in the search takes the same path as a typed one.
    edt_CategoriaEntradaExit(edt_CategoriaEntrada);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_CategoriaEntradaKeyDown(QObject*, TKey& Key)
{
    if (Key == ui::VK_F3)
        b_Pesquisa->Click();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::LimpaDadosCategoria()
{
    limpaContrato();
    // Emptied by reopening, which fires no delete event: the orders' memo keeps its lines.
    for (TRxMemoryData* t : {RxMemoryOrdemCompra, RxMemoryBO, RxMemoryOcAnimais}) {
        // Closing and opening again drops the rows without asking for a confirmation and without
        // going through Delete.
        t->Close();
        t->Open();
    }
    // These flags steer other handlers: the bulletin flag narrows the material lookup in
    // AtualizaMateriaisItens, and the contract flag turns on the due date check in
    // edtDataVencimentoExit. They go back to 0 together with the data they refer to.
    solicita_boletim_ocorrencia = 0;
    contrato_despesa = 0;
    ordem_compra_animais = 0;
}

// Clears the title's number and sequence along with the edits, so that an instalment of an earlier
// contract does not remain chosen behind empty fields.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::limpaContrato()
{
    NumeroTitulo.clear();
    SeqTituloPagar = 0;
    edtContrato->SetText(QString());
    txtContrato->SetCaption(QString());
    edtParcela->SetText(QString());
    txtValor->SetCaption(QString());
    edtDataVencimento->Clear();
}

bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::UtilizaNovaDevolucaoFinanceira()
{
    Variant inicio;
    U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("INICIO_NOVA_DEV_FINANCEIRA"), inicio);
    // Without a configured start date, or without an entry date on the form, the new financial
    // return is taken as not in use.
    if (inicio.IsNull() || edt_Data->IsEmpty())
        return false;
    // The time of day is dropped on both sides: a start of 45000.75 and an entry of 45000.25 fall
    // on the same day, so the result is true.
    return std::floor(edt_Data->Date()) >= std::floor(inicio.AsDateTime());
}

// Works from a clean state: flags are zeroed and panels hidden, then the category's flags switch
// on what applies. It can therefore be called again after a change of category without leaving a
// panel of the former one.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ConfiguraPaineisCategoria()
{
    const bool nfe = vTipoDocumentoXML == QLatin1String("NFe");
    auto flag = [this](const char* campo) {
        // A closed or empty category query makes the flag 0, so without a category the form shows
        // the purchase orders for an NFe and none of the special panels.
        return !q_CategoriaEntrada->Active() || q_CategoriaEntrada->IsEmpty()
                   ? 0
                   : int(q_CategoriaEntrada->FieldByName(QString::fromLatin1(campo))->AsInteger());
    };
    solicita_boletim_ocorrencia = 0;
    contrato_despesa = 0;
    ordem_compra_animais = 0;
    grpOrdemCompraAnimais->SetVisible(false);
    gbContratoDespesas->SetVisible(false);
    grpBoletimOcorrencia->SetVisible(false);
    rgRegraFinanceira->SetVisible(false);
    grpOrdemCompra->SetVisible(nfe);
    // The bulletin is tested before the contract: a category with both flags at 1 gets the
    // bulletin panel and leaves contrato_despesa at 0.
    if (flag("SOLICITAR_BOLETIM_OCORRENCIA") == 1) {
        solicita_boletim_ocorrencia = 1;
        grpBoletimOcorrencia->SetVisible(true);
        grpOrdemCompra->SetVisible(false);
        // The R or C choice appears only when the entry date has reached the configured start;
        // while it is hidden, RegraFinanceira returns an empty text.
        rgRegraFinanceira->SetVisible(UtilizaNovaDevolucaoFinanceira());
    } else if (flag("CONTRATO_DESPESA") == 1) {
        gbContratoDespesas->SetVisible(true);
        grpOrdemCompra->SetVisible(false);
        contrato_despesa = 1;
    }
    // The cattle orders a category demands override the other panels.
    if (flag("EXIGE_ORDEM_COMPRA_ANIMAIS") == 1) {
        grpBoletimOcorrencia->SetVisible(false);
        gbContratoDespesas->SetVisible(false);
        grpOrdemCompra->SetVisible(false);
        rgRegraFinanceira->SetVisible(false);
        grpOrdemCompraAnimais->SetVisible(true);
        // Taken back to 0 so that AtualizaMateriaisItens does not limit the materials to those of
        // a bulletin whose panel is now hidden.
        solicita_boletim_ocorrencia = 0;
        ordem_compra_animais = 1;
    }
    // With a parent that is not a TPanel the cast gives null and the alignment is simply skipped.
    if (auto* direita = qobject_cast<TPanel*>(grpOrdemCompra->parentWidget()))
        direita->AlignControls();
    grpBoletimOcorrencia->AlignControls();
}

// --- purchase orders -----------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::b_add_ordemClick(QObject*)
{
    // Lists orders of the company that were sent, approved and not closed, with approved items
    // still to be received. The supplier may be the issuer itself, its head office, or a branch
    // under the same head office. An index without a value on the date counts as 1, so a total of
    // 1000 stays 1000, while an index of 5 makes it 5000. For the pending value, 10 bought and 4
    // received at 25 leave 6 times 25, or 150, before the index.
    const QStringList sql = {
        QStringLiteral("SELECT SUBSTR(O.Ano_Ordem_Compra||'/'||O.Numero_Ordem_Compra,0,12) \"Ordem Compra\","),
        QStringLiteral("       O.Numero_Ordem \"Documento\", O.Data_Emissao \"Data\","),
        QStringLiteral("       DECODE(P.NUMERO_PROCESSO, NULL, NULL, P.ANO_PROCESSO||'/'||P.NUMERO_PROCESSO) \"Processo Compra\","),
        QStringLiteral("       O.PREVISAO_ENTREGA \"Previsão Entrega\", TRUNC(SYSDATE) - TRUNC(O.PREVISAO_ENTREGA) \"Atraso\","),
        QStringLiteral("       TO_CHAR(O.VALOR_TOTAL * DECODE(NVL(KORVEL_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao), 0), 0, 1,"),
        QStringLiteral("               KORVEL_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao)), '999G999G999G999D99') \"Valor\","),
        QStringLiteral("       TO_CHAR(SUM((I.QUANTIDADE - NVL(I.QUANTIDADE_RECEBIDA, 0)) * I.VALOR_UNITARIO)"),
        QStringLiteral("               * DECODE(NVL(KORVEL_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao), 0), 0, 1,"),
        QStringLiteral("                        KORVEL_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao)), '999G999G999G999D99') \"Vr.Pendente\","),
        QStringLiteral("       D.DESCRICAO \"Índice\", TO_CHAR(O.VALOR_TOTAL, '999G999G999G999D99') \"Valor Índice\""),
        QStringLiteral("  FROM KORVEL_FIN.INDICE D, KORVEL_MAT.ITEM_COMPRA I, KORVEL_MAT.ORDEM_COMPRA O, KORVEL_MAT.PROCESSO_COMPRA P,"),
        QStringLiteral("       KORVEL_MAT.MATERIAL M, KORVEL_MAT.GRUPO G"),
        QStringLiteral("/* Filter */"),
        QStringLiteral(" WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"),
        QStringLiteral("   AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND D.CODIGO_INDICE(+) = O.CODIGO_INDICE"),
        QStringLiteral("   AND P.ANO_PROCESSO(+) = O.ANO_PROCESSO"),
        QStringLiteral("   AND P.NUMERO_PROCESSO(+) = O.NUMERO_PROCESSO"),
        QStringLiteral("   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("   AND G.CODIGO_FAMILIA(+) = M.CODIGO_FAMILIA"),
        QStringLiteral("   AND G.CODIGO_GRUPO(+) = M.CODIGO_GRUPO"),
        QStringLiteral("   AND NVL(I.QUANTIDADE_RECEBIDA, 0) < I.QUANTIDADE"),
        QStringLiteral("   AND O.Enviada = 1"),
        QStringLiteral("   AND I.Aprovado = 1"),
        QStringLiteral("   AND O.data_baixa IS NULL"),
        QStringLiteral("   AND O.aprovado = 'S'"),
        QStringLiteral("   AND O.CODIGO_EMPRESA = :codigo_empresa"),
        QStringLiteral("   AND O.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F WHERE F.CGC = :fornecedor"),
        QStringLiteral("                               UNION SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F"),
        QStringLiteral("                                WHERE F.CGC_MATRIZ IN (SELECT F2.CGC_MATRIZ FROM KORVEL_MAT.FORNECEDOR F2 WHERE F2.CGC = :fornecedor)"),
        QStringLiteral("                               UNION SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F"),
        QStringLiteral("                                WHERE F.CGC IN (SELECT F3.CGC_MATRIZ FROM KORVEL_MAT.FORNECEDOR F3 WHERE F3.CGC = :fornecedor)"),
        QStringLiteral("                               UNION SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F WHERE F.CGC_MATRIZ = :fornecedor)"),
        QStringLiteral(" GROUP BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.NUMERO_ORDEM, O.DATA_EMISSAO, P.ANO_PROCESSO, P.NUMERO_PROCESSO,"),
        QStringLiteral("          O.PREVISAO_ENTREGA, O.VALOR_TOTAL, O.CODIGO_INDICE, D.DESCRICAO"),
        QStringLiteral(" ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA"),
    };
    // The pick returns the year/number the order is read back by (the document number is only
    // shown), so that an order whose document is numbered apart can still be added.
    const Variant escolhida = invoices::detalhe::pesquisaGlobal(
        sql, 1, false,
        {{QStringLiteral("fornecedor"), Variant(CNPJEmitente)},
         {QStringLiteral("data_emissao"), edt_Data->IsEmpty() ? Variant() : Variant::FromDate(std::floor(edt_Data->Date()))},
         {QStringLiteral("codigo_empresa"), Variant(CodigoEmpresa)}});
    // A cancelled search gives null; a blank choice is treated the same way, and nothing is added.
    if (!escolhida.IsNull() && !escolhida.AsString().trimmed().isEmpty()) {
        const QString ordem = escolhida.AsString().trimmed();
        // Duplicates are looked for in the memo, whose lines have the same year/number form as the
        // pick, for example 2024/15. Both sides are trimmed so that stray spaces do not hide a
        // match.
        for (const QString& linha : Memo_OrdemCompra->Lines())
            if (linha.trimmed() == ordem) {
                MessageDlg(QStringLiteral("A Ordem de Compra ") + ordem + QStringLiteral(" já foi adicionada!"), mtWarning, {mbOK});
                // Abort leaves the whole handler, not just the loop, so neither the table nor the
                // items are touched for a repeated order.
                Abort();
            }
        // The quotation and the payment condition are joined as optional, so an order made without
        // a quotation is still found. Its payment term then comes from the text that
        // CONCATENA_FORMA_PAGAMENTO builds, cut to 40 characters.
        auto q = abre({
            QStringLiteral("SELECT O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.CODIGO_EMPENHO,"),
            QStringLiteral("       SUBSTR(NVL(CP.DESCRICAO, KORVEL_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO(O.NUMERO_ORDEM_COMPRA,"),
            QStringLiteral("              O.ANO_ORDEM_COMPRA)), 1, 40) PRAZO_PAGAMENTO"),
            QStringLiteral("  FROM KORVEL_MAT.ORDEM_COMPRA O, KORVEL_MAT.COTACAO_COMPRA C, KORVEL_MAT.COTACAO_COMPRA_FORNECEDOR CF,"),
            QStringLiteral("       KORVEL_MAT.CONDICAO_PAGAMENTO_COMPRA CP"),
            QStringLiteral(" WHERE O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA = :ORDEM"),
            QStringLiteral("   AND C.ANO_PROCESSO(+) = O.ANO_PROCESSO"),
            QStringLiteral("   AND C.NUMERO_PROCESSO(+) = O.NUMERO_PROCESSO"),
            QStringLiteral("   AND CF.ID_COTACAO_COMPRA(+) = C.ID_COTACAO_COMPRA"),
            QStringLiteral("   AND CF.CODIGO_FORNECEDOR(+) = O.CODIGO_FORNECEDOR"),
            QStringLiteral("   AND CP.ID_CONDICAO_PAGAMENTO_COMPRA(+) = CF.ID_CONDICAO_PAGAMENTO_COMPRA"),
        }, {{QStringLiteral("ORDEM"), Variant(ordem)}});
        if (!q->IsEmpty()) {
            TRxMemoryData* t = RxMemoryOrdemCompra;
            t->Append();
            t->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->SetValue(q->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->Value());
            t->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->SetAsString(q->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->AsString());
            t->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->SetValue(q->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value());
            t->FieldByName(QStringLiteral("PRAZO_PAGAMENTO"))->SetValue(q->FieldByName(QStringLiteral("PRAZO_PAGAMENTO"))->Value());
            // Post fires AfterPost, which rebuilds the memo. This has to happen before
            // AtualizaMateriaisItens, which finds the orders through the memo and would otherwise
            // work without the new one.
            t->Post();
        }
        AtualizaMateriaisItens();
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::b_exclui_ordemClick(QObject*)
{
    if (MessageDlg(kConfirmaExclusaoPainel, mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // The deletion fires AfterDelete, so the memo loses the order's line with no further call
    // here.
    RxMemoryOrdemCompra->Delete();
}

// Rebuilds the list from the table instead of adding or removing one line, so both hold the same
// orders in the same sequence. An emptied table gives an empty memo, which ordensListadas reports
// as no orders.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::AtualizaMemoOrdemCompra()
{
    QStringList linhas;
    TRxMemoryData* t = RxMemoryOrdemCompra;
    // The loop moves the table's cursor, so the current row is remembered and the bound controls
    // are held still until the cursor is back.
    const TBookmark atual = t->GetBookmark();
    t->DisableControls();
    for (t->First(); !t->Eof(); t->Next())
        linhas << t->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->AsString() + QLatin1Char('/')
                      + t->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->AsString();
    // The bookmark may belong to a row that is gone, as can happen after a deletion, so it is
    // checked before use.
    if (t->BookmarkValid(atual))
        t->GotoBookmark(atual);
    t->EnableControls();
    Memo_OrdemCompra->SetLines(linhas);
}

// Goes through the item rows after an order is added, since the list of orders decides the
// warehouse and the direct-application flag. Rows without a material are passed over, and the
// cursor returns to the row it left.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::AtualizaMateriaisItens()
{
    TRxMemoryData* t = RxMemoryData;
    if (t->IsEmpty() || t->FieldByName(QStringLiteral("ProdutoPara"))->AsString().isEmpty())
        return;
    auto f = [t](const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    const TBookmark atual = t->GetBookmark();
    for (t->First(); !t->Eof(); t->Next()) {
        const QString codigo = f("ProdutoPara")->AsString();
        if (codigo.isEmpty())
            continue;
        bool numero = false;
        // A code that is not a number is bound as null further down, so the lookup finds nothing
        // and the row takes the path of a blocked material.
        const double material = codigo.trimmed().toDouble(&numero);
        // The unit bought in is the invoice's own when the material has a conversion for it,
        // otherwise the main unit. With a main unit KG, an invoice in CX keeps CX if that
        // conversion is registered and falls back to KG if not.
        QStringList sql = {
            QStringLiteral("SELECT M.NOME, M.UNIDADE_MEDIDA_PRINCIPAL,"),
            QStringLiteral("       NVL((SELECT U.CODIGO_UNIDADE_MEDIDA FROM KORVEL_MAT.UNIDADE_MEDIDA U, KORVEL_MAT.CONVERSAO_UNIDADE C"),
            QStringLiteral("             WHERE C.UNIDADE_MEDIDA_CONVERSAO = U.CODIGO_UNIDADE_MEDIDA"),
            QStringLiteral("               AND C.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
            QStringLiteral("               AND U.CODIGO_UNIDADE_MEDIDA = :UNIDADE_MEDIDA_XML), M.UNIDADE_MEDIDA_PRINCIPAL) CODIGO_UNIDADE_MEDIDA"),
            QStringLiteral("  FROM KORVEL_MAT.V_MATERIAL M"),
            QStringLiteral(" WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND M.SITUACAO = 'D'"),
        };
        Valores valores = {{QStringLiteral("CODIGO_MATERIAL"), numero ? Variant(material) : Variant()},
                           {QStringLiteral("UNIDADE_MEDIDA_XML"), f("UnidadeMedida")->Value()}};
        // With a customer return, the material must also belong to a product of the bulletin on
        // the current row of RxMemoryBO. Until a bulletin is added the lookup runs without this
        // limit.
        if (solicita_boletim_ocorrencia == 1 && !RxMemoryBO->IsEmpty()
            && RxMemoryBO->FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"))->AsFloat() > 0) {
            sql << QStringLiteral("   AND M.CODIGO_MATERIAL IN (SELECT P.CODIGO_MATERIAL FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B,"
                                  " KORVEL_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = B.SEQUENCIAL_PRODUTO"
                                  " AND B.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM)");
            // Bound here, next to its clause, because the query has no :ID_BOLETIM when the clause
            // is left out.
            valores.emplace_back(QStringLiteral("ID_BOLETIM"), RxMemoryBO->FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"))->Value());
        }
        auto q = abre(sql, valores);
        if (q->IsEmpty()) {
            const QString msg = QStringLiteral("Material não existe ou está bloqueado!");
            // During the multiple CT-e import the error is raised to the caller and ends the loop.
            // Otherwise the clerk gets a message, the row loses its material and the loop goes on
            // to the next one.
            if (invoices::vImportacaoMultiCTe)
                throw Exception(msg);
            MessageBox(msg, QStringLiteral("Material"), MB_ICONINFORMATION);
            editaItem();
            f("ProdutoPara")->Clear();
            f("DescricaoProdutoPara")->Clear();
            postaItem();
            continue;
        }
        // Created anew for each row, since the last factor read is of use only while the same
        // material is being completed.
        const ReusoFator reuso(fatorLido_);
        editaItem();
        f("DescricaoProdutoPara")->SetAsString(q->FieldByName(QStringLiteral("NOME"))->AsString());
        f("UnidadeEstoque")->SetAsString(q->FieldByName(QStringLiteral("UNIDADE_MEDIDA_PRINCIPAL"))->AsString());
        f("UnidadeMaterial")->SetAsString(q->FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->AsString());
        // The unit is read back from the field after it was set, and an empty one leaves the
        // factor to the later call with the invoice's unit.
        if (!f("UnidadeMaterial")->AsString().isEmpty())
            AtualizaFatorConversao(codigo, f("UnidadeMaterial")->AsString());
        // Has to come before the test below, which relies on ordemCompraDireta being up to date
        // for the listed orders.
        verificaOrdemCompraDireta();
        Valores ordens;
        const QString listadas = ordensListadas(ordens);
        if (!listadas.isEmpty() && ordemCompraDireta == 1) {
            // A direct order: its item says how it is spent; a warehouse of another company is
            // not taken.
            ordens.emplace_back(QStringLiteral("MATERIAL"), Variant(material));
            ordens.emplace_back(QStringLiteral("EMPRESA"), Variant(CodigoEmpresa));
            auto d = abre({QStringLiteral("SELECT CASE I.TIPO_APLICACAO WHEN 'A' THEN 1 WHEN 'E' THEN 0 ELSE NVL(M.APLICACAO_DIRETA, 0) END APLICACAO_DIRETA,"),
                           QStringLiteral("       M.CODIGO_ALMOXARIFADO, A.CODIGO_EMPRESA"),
                           QStringLiteral("  FROM KORVEL_MAT.ITEM_COMPRA I, KORVEL_MAT.ORDEM_COMPRA O, KORVEL_MAT.MATERIAL M, KORVEL_MAT.V_ALMOXARIFADO A"),
                           QStringLiteral(" WHERE O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"),
                           QStringLiteral("   AND O.CODIGO_EMPRESA = :EMPRESA"),
                           QStringLiteral("   AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (") + listadas + QStringLiteral(")"),
                           QStringLiteral("   AND I.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND A.CODIGO_ALMOXARIFADO(+) = M.CODIGO_ALMOXARIFADO"),
                           QStringLiteral("   AND M.CODIGO_MATERIAL = :MATERIAL")},
                          ordens);
            editaItem();
            // The warehouse is replaced only if it belongs to the importing company; otherwise the
            // row keeps the one it had. almoxarifadoEAplicacao differs here, as it writes 0 when
            // its direct-order query finds no row.
            if (!d->IsEmpty() && d->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat() == CodigoEmpresa)
                f("CodigoAlmoxarifado")->SetValue(d->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"))->Value());
            f("AplicacaoDireta")->SetValue(d->IsEmpty() ? Variant(0) : d->FieldByName(QStringLiteral("APLICACAO_DIRETA"))->Value());
            postaItem();
            // Repeats the last step of almoxarifadoEAplicacao, so in both branches a conversion
            // for the invoice's unit replaces the factor read for UnidadeMaterial.
            AtualizaFatorConversao(codigo, f("UnidadeMedida")->AsString());
        } else {
            // Taken both without orders and with orders that go through a requisition; the method
            // tells the two cases apart by itself.
            almoxarifadoEAplicacao();
        }
        // Read from the row and not from a query, because either branch above may have written it.
        if (f("AplicacaoDireta")->AsInteger() == 1)
            GeraDistribuicaoCustoOrdemCompra(material);
    }
    if (t->BookmarkValid(atual))
        t->GotoBookmark(atual);
    // Called directly for the row finally shown, so that what depends on the current item is
    // refreshed even when the bookmark was no longer valid.
    RxMemoryDataAfterScroll(t);
}

// --- occurrence bulletins ------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnAdicionaBOClick(QObject*)
{
    auto cliente = abre({QStringLiteral("SELECT CODIGO_CLIENTE, CGC FROM KORVEL_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE")},
                        {{QStringLiteral("ID_ENTIDADE"), Variant(IdEntidade)}});
    // Without a customer for the entity both customer fields are emptied before the abort, so
    // those of an earlier search do not remain.
    if (cliente->IsEmpty()) {
        ClienteBOCodigo = 0;
        ClienteBOCnpj.clear();
        MessageDlg(QStringLiteral("Cliente não encontrado! "), mtWarning, {mbOK});
        Abort();
    }
    // Kept in the form's fields and used as filters just below: bulletins are offered for this
    // customer and for customers whose head office has its CGC.
    ClienteBOCodigo = cliente->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->AsFloat();
    ClienteBOCnpj = cliente->FieldByName(QStringLiteral("CGC"))->AsString();
    // Bulletins already tied to an incoming invoice are left out, and so are those with operation
    // 'R'. NVL keeps the ones without an operation, which a plain comparison with null would drop.
    const Variant escolhido = invoices::detalhe::pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #1754*/ B.ID_BOLETIM_OCORRENCIA_DEV \"Número\", B.DATA \"Data\", B.SEQUENCIAL_PEDIDO \"Pedido\","
                       " DECODE(B.GERA_RECEPCAO_FISICA, 1, 'Sim', 'Não') \"Efetuar Devolução Física\","
                       " C.CODIGO_CLIENTE \"Código\", C.RAZAO_SOCIAL \"Cliente\""
                       " FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_FIN.CLIENTE C"
                       " WHERE C.CODIGO_CLIENTE = B.CODIGO_CLIENTE AND NVL(B.NOTA_ENTRADA, 0) = 0 AND NVL(B.OPERACAO, ' ') <> 'R'"
                       " AND B.CODIGO_EMPRESA = :CODIGO_EMPRESA AND (C.CODIGO_CLIENTE = :CODIGO_CLIENTE OR C.CGC_MATRIZ = :CGC)"
                       " ORDER BY 1"),
        1, Variant(1), Variant(1),
        {{QStringLiteral("CODIGO_EMPRESA"), Variant(CodigoEmpresa)},
         {QStringLiteral("CODIGO_CLIENTE"), Variant(ClienteBOCodigo)},
         {QStringLiteral("CGC"), Variant(ClienteBOCnpj)}});
    if (escolhido.IsNull())
        return;
    // The bulletin is read back together with its items, so one without items gives no row and is
    // refused with the message below.
    auto itens = abre({
        QStringLiteral("SELECT /*PRG #1754*/ B.ID_BOLETIM_OCORRENCIA_DEV, I.SEQUENCIAL_PRODUTO, B.DATA \"Data\", B.SEQUENCIAL_PEDIDO,"),
        QStringLiteral("       DECODE(B.GERA_RECEPCAO_FISICA, 1, 'Sim', 'Não') DESC_RECEPCAO_FISICA, S.NOTA_SAIDA NF,"),
        QStringLiteral("       DECODE(B.OPERACAO, 'I', 'Integral', 'P', 'Parcial') TIPO_DEVOLUCAO"),
        QStringLiteral("  FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I, KORVEL_MAT.NOTA_SAIDA S"),
        QStringLiteral(" WHERE I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"),
        QStringLiteral("   AND S.SEQUENCIAL_PEDIDO(+) = B.SEQUENCIAL_PEDIDO"),
        QStringLiteral("   AND NVL(B.OPERACAO, ' ') <> 'R'"),
        QStringLiteral("   AND B.ID_BOLETIM_OCORRENCIA_DEV = :ID"),
    }, {{QStringLiteral("ID"), escolhido}});
    if (itens->IsEmpty()) {
        MessageDlg(QStringLiteral("Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. "), mtWarning, {mbOK});
        Abort();
    }
    TRxMemoryData* t = RxMemoryBO;
    // The query returns a row per item, but the values taken describe the bulletin itself, so its
    // first row fills a single line of the table.
    t->Append();
    t->FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"))->SetValue(itens->FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"))->Value());
    t->FieldByName(QStringLiteral("DATA"))->SetValue(itens->FieldByName(QStringLiteral("Data"))->Value());
    t->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetValue(itens->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value());
    t->FieldByName(QStringLiteral("DESC_RECEPCAO_FISICA"))->SetValue(itens->FieldByName(QStringLiteral("DESC_RECEPCAO_FISICA"))->Value());
    t->FieldByName(QStringLiteral("NF"))->SetValue(itens->FieldByName(QStringLiteral("NF"))->Value());
    t->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->SetValue(itens->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->Value());
    t->Post();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnExcluiBOClick(QObject*)
{
    if (MessageDlg(kConfirmaExclusaoPainel, mtConfirmation, {mbYes, mbNo}) == mrYes)
        RxMemoryBO->Delete();
}

// --- cattle purchase orders ----------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnAdicionaOcAnimaisClick(QObject*)
{
    if (grd_OrdCompAnimais->CanFocus())
        grd_OrdCompAnimais->SetFocus();
    // Shared by the search and by the read-back, so an order has to meet the same conditions in
    // both. It ends inside the WHERE clause, which is why the second query can add its own AND.
    const QString base = QStringLiteral(
        " FROM KORVEL_PEC.ORDEM_COMPRA_GADO O, KORVEL_PEC.PROPRIEDADE_RURAL P, KORVEL_PEC.PECUARISTA C, KORVEL_VEN.ENTIDADE E"
        " WHERE P.ID_PROPRIEDADE_RURAL(+) = O.ID_PROPRIEDADE_RURAL AND C.ID_PECUARISTA(+) = O.ID_PECUARISTA"
        " AND E.ID_ENTIDADE(+) = C.ID_ENTIDADE AND O.VALOR_TOTAL > 0");
    const Variant escolhida = invoices::detalhe::pesquisaGlobal5(
        QStringLiteral("SELECT O.ID_ORDEM_COMPRA_GADO \"Número\", TO_CHAR(O.VALOR_TOTAL, 'FM999G999G999D90') \"Valor\","
                       " O.ID_PECUARISTA \"Código\", E.NOME \"Pecuarista\", P.DESCRICAO \"Propriedade\"")
            + base + QStringLiteral(" ORDER BY O.DATA_EMISSAO DESC"),
        1, Variant(1), Variant(4));
    if (escolhida.IsNull())
        return;
    TRxMemoryData* t = RxMemoryOcAnimais;
    // One order pays for one lot of cattle: it is tied to the invoice once.
    for (t->First(); !t->Eof(); t->Next())
        if (t->FieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO"))->AsString() == escolhida.AsString()) {
            MessageDlg(QStringLiteral("A Ordem de Compra de Animais ") + escolhida.AsString() + QStringLiteral(" já foi adicionada!"),
                       mtWarning, {mbOK});
            // Leaves the handler with the table unchanged; the cursor stays on the order already
            // tied, so the clerk sees which one it is.
            Abort();
        }
    auto q = abre({QStringLiteral("SELECT O.ID_ORDEM_COMPRA_GADO, E.NOME PECUARISTA, P.DESCRICAO PROPRIEDADE, O.VALOR_TOTAL") + base
                       + QStringLiteral(" AND O.ID_ORDEM_COMPRA_GADO = :ID")},
                  {{QStringLiteral("ID"), escolhida}});
    // An order that no longer meets the conditions when it is read back is not added.
    if (q->IsEmpty())
        return;
    // The names in the loop must exist both in the query and in the memory table, which is why the
    // query renames E.NOME and P.DESCRICAO.
    t->Append();
    for (const char* c : {"ID_ORDEM_COMPRA_GADO", "PECUARISTA", "PROPRIEDADE", "VALOR_TOTAL"})
        t->FieldByName(QString::fromLatin1(c))->SetValue(q->FieldByName(QString::fromLatin1(c))->Value());
    t->Post();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnExcluiOcAnimaisClick(QObject*)
{
    if (MessageDlg(kConfirmaExclusaoPainel, mtConfirmation, {mbYes, mbNo}) == mrYes)
        RxMemoryOcAnimais->Delete();
}

// --- expense contract ----------------------------------------------------------------------------

namespace {
// The contract's titles still to pay that no other incoming invoice has taken.
const QString kTitulosAbertosContrato = QStringLiteral(
    " FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.ID_CONTRATO = :ID_CONTRATO AND T.DATA_BAIXA IS NULL"
    " AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
    " AND N.SEQUENCIAL_NOTA_ENTRADA <> NVL(T.SEQUENCIAL_NOTA_ENTRADA, -1))");
const QString kAvisoFornecedorContrato = QStringLiteral("É necessário informar o fornecedor!");
} // namespace

// Adds up the contract's open titles. A title held by an incoming invoice still counts if that
// invoice is the one recorded in the title: with 7 recorded, invoice 7 does not exclude it and
// invoice 9 does.
double TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::pendenteContrato(double contrato)
{
    auto q = abre({QStringLiteral("SELECT NVL(SUM(T.VALOR), 0)") + kTitulosAbertosContrato}, {{QStringLiteral("ID_CONTRATO"), Variant(contrato)}});
    // A sum without grouping returns one row even when there are no titles, and NVL makes it 0, so
    // no test for an empty result is needed.
    return q->Fields(0)->AsFloat();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnContratoClick(QObject*)
{
    if (edtContrato->CanFocus())
        edtContrato->SetFocus();
    // Contracts are listed by supplier, so one must be known. The contract data is cleared before
    // the message, so an earlier choice does not outlive the refusal.
    if (!(codFornec > 0)) {
        limpaContrato();
        MessageDlg(kAvisoFornecedorContrato, mtWarning, {mbOK});
        Abort();
    }
    // The parameter is replaced by C.ID_CONTRATO so that the sum is worked out for each contract
    // listed. Inside the brackets T is the title, although the outer query uses T for the contract
    // type. The replacement is made on a copy, leaving the shared text as it is.
    const QString pendente = QStringLiteral("(SELECT NVL(SUM(T.VALOR), 0)") + QString(kTitulosAbertosContrato).replace(
                                 QStringLiteral(":ID_CONTRATO"), QStringLiteral("C.ID_CONTRATO")) + QLatin1Char(')');
    const Variant escolhido = invoices::detalhe::pesquisaGlobal5(
        QStringLiteral("SELECT C.ID_CONTRATO \"Contrato\", C.DESCRICAO \"Descrição\", T.TIPO \"Tipo\", T.DESCRICAO \"Descrição Tipo\","
                       " TO_CHAR(") + pendente + QStringLiteral(", 'FM999G999G990D90') \"Valor Pendente\""
                       " FROM KORVEL_FIN.CONTRATO C, KORVEL_FIN.TIPO_CONTRATO T"
                       " WHERE T.ID_TIPO_CONTRATO(+) = C.ID_TIPO_CONTRATO AND C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND ")
            + pendente + QStringLiteral(" > 0 ORDER BY C.ID_CONTRATO"),
        1, Variant(1), Variant(1), {{QStringLiteral("CODIGO_FORNECEDOR"), Variant(codFornec)}});
    if (escolhido.IsNull())
        return;
    edtContrato->SetText(escolhido.AsString());
    // The exit handler is called directly to show the description and move on to the instalment,
    // as it does for a typed contract.
    edtContratoExit(edtContrato);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edtContratoExit(QObject*)
{
    const double contrato = numeroDigitado(edtContrato->Text());
    if (!(contrato > 0)) {
        limpaContrato();
        return;
    }
    // Repeated here because a contract can be typed without going through the search, which has
    // the same check.
    if (!(codFornec > 0)) {
        limpaContrato();
        MessageDlg(kAvisoFornecedorContrato, mtWarning, {mbOK});
        Abort();
    }
    QString descricao;
    // The description is looked up only while something is still to pay; a contract with nothing
    // pending leaves the label blank and gives no message.
    if (pendenteContrato(contrato) > 0) {
        Variant d;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.CONTRATO"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_CONTRATO"), d,
                                      Variant(contrato));
        descricao = d.IsNull() ? QString() : d.AsString();
    }
    txtContrato->SetCaption(descricao);
    txtContrato->adjustSize();
    // CanFocus is asked first because the instalment edit is created disabled.
    if (edtParcela->CanFocus())
        edtParcela->SetFocus();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edtContratoKeyDown(QObject*, TKey& Key)
{
    if (Key == ui::VK_F3 && btnContrato->Enabled())
        btnContrato->Click();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnParcelaClick(QObject*)
{
    if (edtParcela->CanFocus())
        edtParcela->SetFocus();
    const double contrato = numeroDigitado(edtContrato->Text());
    // The instalments are searched within a contract, so without one the chosen title is forgotten
    // and the search does not open.
    if (!(contrato > 0)) {
        SeqTituloPagar = 0;
        MessageDlg(QStringLiteral("É necessário informar o contrato antes de pesquisar a parcela!"), mtWarning, {mbOK});
        Abort();
    }
    const Variant escolhido = invoices::detalhe::pesquisaGlobal5(
        QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR \"Sequencial\", T.NUMERO_TITULO \"Número Título\","
                       " T.DATA_VENCIMENTO \"Data Vencimento\", TO_CHAR(T.VALOR, 'FM999G999G990D90') \"Valor\"")
            + kTitulosAbertosContrato + QStringLiteral(" ORDER BY T.DATA_VENCIMENTO DESC"),
        1, Variant(1), Variant(2), {{QStringLiteral("ID_CONTRATO"), Variant(contrato)}});
    // A cancelled search returns before SeqTituloPagar is written, so the title chosen earlier
    // stays.
    if (escolhido.IsNull())
        return;
    // The sequence identifies the title itself. The number fetched next is what the clerk sees,
    // and edtParcelaExit looks the title up by it.
    SeqTituloPagar = escolhido.AsFloat();
    Variant numero;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.TITULO_PAGAR"), QStringLiteral("NUMERO_TITULO"),
                                  QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), numero, escolhido);
    NumeroTitulo = numero.IsNull() ? QString() : numero.AsString();
    edtParcela->SetText(NumeroTitulo);
    // Fills the due date and the value, which the search does not return.
    edtParcelaExit(edtParcela);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edtParcelaExit(QObject*)
{
    // An empty instalment is accepted: number and value are cleared and no contract is asked for.
    if (edtParcela->Text().trimmed().isEmpty()) {
        NumeroTitulo.clear();
        txtValor->SetCaption(QString());
        return;
    }
    const double contrato = numeroDigitado(edtContrato->Text());
    if (!(contrato > 0)) {
        NumeroTitulo.clear();
        txtValor->SetCaption(QString());
        MessageDlg(QStringLiteral("É necessário informar o contrato!"), mtWarning, {mbOK});
        Abort();
    }
    // The number is looked up among the contract's open titles. If several share it, the one
    // falling due first is used.
    auto q = abre({QStringLiteral("SELECT T.DATA_VENCIMENTO, T.NUMERO_TITULO, T.VALOR") + kTitulosAbertosContrato
                       + QStringLiteral(" AND T.NUMERO_TITULO = :NUMERO_TITULO ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO DESC")},
                  {{QStringLiteral("ID_CONTRATO"), Variant(contrato)}, {QStringLiteral("NUMERO_TITULO"), Variant(edtParcela->Text().trimmed())}});
    // With no match nothing is written, so the date, number and value shown before remain.
    if (q->IsEmpty())
        return;
    edtDataVencimento->SetEditValue(q->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->Value());
    NumeroTitulo = q->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString();
    txtValor->SetCaption(korvel::FormatFloat(QStringLiteral(",0.00"), q->FieldByName(QStringLiteral("VALOR"))->AsFloat()));
    txtValor->adjustSize();
    // The number is handed to the invoice form only if that form exists at the moment.
    if (invoices::F_Nota_Entrada_Novo)
        invoices::F_Nota_Entrada_Novo->v_numero_titulo = NumeroTitulo;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edtParcelaKeyDown(QObject*, TKey& Key)
{
    if (Key == ui::VK_F3 && btnParcela->Enabled())
        btnParcela->Click();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edtDataVencimentoExit(QObject*)
{
    // The check applies to contract categories alone, and both dates must be filled in.
    if (contrato_despesa != 1 || edtDataVencimento->IsEmpty() || edt_Data->IsEmpty())
        return;
    // Whole days are compared, so a due date on the entry day is accepted: 45010.0 against 45010.6
    // passes, while 45009.9 is refused.
    if (std::floor(edtDataVencimento->Date()) < std::floor(edt_Data->Date())) {
        MessageDlg(QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!"),
                   mtWarning, {mbOK});
        Abort();
    }
}

// --- DANFE -------------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnPreviewClick(QObject*) { comum::abreDanfe(nChaveAcesso); }

} // namespace korvel::xml_import
