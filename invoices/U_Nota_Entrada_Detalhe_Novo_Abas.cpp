// The tab change of the invoice detail form: where the database generates what the invoice lacks
// (tax lines, items, the freight cost distribution), each tab's datasets are reloaded and the
// screen state is derived again; and the two accounting fields of the header.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <algorithm>
#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_abas_local {

// Serves both as the header field that holds the invoice key and as a bind name, so its spelling
// must match the :SEQUENCIAL_NOTA_ENTRADA placeholder of the tax-line check.
const QString kNota = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

// A generation block of the database, committed by itself.
void executaBloco(const QString& chamada, const Variant& nota)
{
    // The call is wrapped in an anonymous PL/SQL block with the COMMIT inside, so the generated
    // rows are permanent once ExecSQL returns and cancelling the form does not take them back. The
    // text passed in must end with its own semicolon and use the bind :sequencial_nota, the one
    // name filled here.
    framework::consultas::consulta({QStringLiteral("BEGIN"), QStringLiteral("  ") + chamada, QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
             {{QStringLiteral("sequencial_nota"), nota}})
        ->ExecSQL();
}

// The result can be null when the view has no column for the field, so callers test it or hand it
// to mostra.
TcxGridColumn* coluna(TcxGridTableView* v, const char* campo) { return v->GetColumnByFieldName(QString::fromLatin1(campo)); }

void mostra(TcxGridColumn* c, bool visivel)
{
    // A missing column is skipped, which lets callers nest coluna directly in the call.
    if (c)
        c->SetVisible(visivel);
}

} // namespace nota_entrada_detalhe_novo_abas_local
} // namespace

void TF_Nota_Entrada_Detalhe_Novo::configuraAbas()
{
    // Each tab change goes through PageControl1Change, which does the generating, reloading and
    // enabling in a fixed order.
    PageControl1->OnChange = [this](QObject* s) { PageControl1Change(s); };
    // The purchase-order and payable-title menus forward to their buttons.
    auto* menu = new TPopupMenu(this, QStringLiteral("PopupMenuOrdem"));
    AdicionaOrdem1 = menu->Add(QStringLiteral("AdicionaOrdem1"), QStringLiteral("Adiciona"));
    ExcluiOrdem1 = menu->Add(QStringLiteral("ExcluiOrdem1"), QStringLiteral("Exclui"));
    grd_Ordem_Compra->SetPopupMenu(menu);
    // The menu items press the buttons instead of repeating their work, so a rule added to a
    // button's click also holds for the menu.
    AdicionaOrdem1->OnClick = [this](QObject*) { b_add_ordem->Click(); };
    ExcluiOrdem1->OnClick = [this](QObject*) { b_exclui_ordem->Click(); };
    // Both accounting fields are checked on leaving them; a refusal there puts the focus back and
    // aborts.
    edtEmpenho->OnExit = [this](QObject* s) { DBEdit23Exit(s); };
    edtObjetoCusto->OnExit = [this](QObject* s) { DBEdit24Exit(s); };
    // F3 stands for the button that belongs to the field and does nothing while that button is
    // disabled.
    edtEmpenho->OnKeyDown = [this](QObject*, TKey& key, Qt::KeyboardModifiers) {
        if (key == VK_F3 && b_empenho->Enabled())
            b_empenho->Click();
    };
    edtObjetoCusto->OnKeyDown = [this](QObject*, TKey& key, Qt::KeyboardModifiers) {
        if (key == VK_F3 && b_objeto_custo->Enabled())
            b_objeto_custo->Click();
    };
}

bool TF_Nota_Entrada_Detalhe_Novo::existemItensCompostos()
{
    // The halves split on romaneio_composicao. A product with 1 counts at once, while one with 0
    // counts only if COMPOSICAO has a row for it; a null flag matches neither. Only the presence
    // of a row matters, so UNION ALL avoids a needless removal of duplicates.
    return !abre({QStringLiteral("SELECT /*PRG #1754*/ 1 from KORVEL_MAT.item_entrada t, KORVEL_MAT.material m, KORVEL_VEN.produto p"),
                  QStringLiteral(" WHERE t.codigo_material = m.codigo_material AND m.codigo_material = p.codigo_material"),
                  QStringLiteral("   AND p.romaneio_composicao = 1 AND t.sequencial_nota_entrada = :p_sequencial_nota_entrada"),
                  QStringLiteral("UNION ALL"),
                  QStringLiteral("SELECT 1 from KORVEL_MAT.item_entrada t, KORVEL_MAT.material m, KORVEL_VEN.produto p"),
                  QStringLiteral(" WHERE t.codigo_material = m.codigo_material AND m.codigo_material = p.codigo_material"),
                  QStringLiteral("   AND p.romaneio_composicao = 0 AND t.sequencial_nota_entrada = :p_sequencial_nota_entrada"),
                  QStringLiteral("   AND EXISTS(SELECT 1 FROM KORVEL_VEN.COMPOSICAO C WHERE C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)")},
                 {{QStringLiteral("p_sequencial_nota_entrada"), MainTable->FieldByName(nota_entrada_detalhe_novo_abas_local::kNota)->Value()}})
                ->IsEmpty();
}

// The steps run in order for every tab, and those that depend on a tab compare with ativa.
// Generation comes before the reload that shows its result, and the enabling of controls comes
// after the data it is judged on.
void TF_Nota_Entrada_Detalhe_Novo::PageControl1Change(QObject*)
{
    TTabSheet* ativa = PageControl1->ActivePage();
    const Variant nota = MainTable->FieldByName(nota_entrada_detalhe_novo_abas_local::kNota)->Value();
    // Read again at each call instead of being kept in a variable, so a step that follows
    // gravaCabecalho sees the status the header has by then.
    auto situacao = [this] { return MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString(); };
    // 1.
    reabre(Q_VerificaNotasReferenciadas);
    // 2. Tax lines of an invoice that has none are generated from its items.
    if (ativa == TabSheetImpostos && GrIcmsIpi->Visible()) {
        // Only an invoice with no tax line at all is generated; a single existing line is enough
        // to leave the set as it is.
        if (abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")},
                 {{nota_entrada_detalhe_novo_abas_local::kNota, nota}})
                ->IsEmpty())
            nota_entrada_detalhe_novo_abas_local::executaBloco(QStringLiteral("KORVEL_MAT.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);"), nota);
        // Queried after the generation, so the codes of lines created a moment ago are in the list
        // too.
        auto cfops = abre({QStringLiteral("SELECT /*PRG #1754*/ DISTINCT codigo_natureza_operacao FROM KORVEL_MAT.tributacao_entrada"),
                           QStringLiteral(" WHERE (sequencial_nota_entrada = :nota)")},
                          {{QStringLiteral("nota"), nota}});
        QStringList itens;
        for (; !cfops->Eof(); cfops->Next())
            if (!cfops->Fields(0)->IsNull())
                itens << cfops->Fields(0)->AsString();
        Edit1->SetItems(itens);
        // Starts on the first code found, or on empty text when no line carries a code; in that
        // case the caption below is cleared so that it does not keep an earlier text.
        Edit1->SetText(itens.isEmpty() ? QString() : itens.first());
        if (Edit1->Text().isEmpty())
            Label32->SetCaption(QString());
        AtualizaGradesTributacao();
    }
    // 3. Items: an invoice without any gets them from its purchase orders when the installation
    // generates them.
    if (ativa == TabSheetItens) {
        // Reloaded before the test, so that emptiness is judged on what the database holds now and
        // not on an older load.
        reabreItens();
        if (Q_Item_Entrada->IsEmpty() && GERAR_ITEM_ENTRADA == 1) {
            // The generator works inside the database and sees only what is stored there, so the
            // header is written first. An invoice with status F is not written.
            if (situacao() != QLatin1String("F"))
                gravaCabecalho();
            nota_entrada_detalhe_novo_abas_local::executaBloco(QStringLiteral("KORVEL_MAT.pkg_item_entrada.gera_item_entrada(:sequencial_nota);"), nota);
            // The second reload brings in the rows the block has just created.
            reabreItens();
        }
        cbCampoPesq->SetItemIndex(0);
        edtPesquisaItem->SetText(QString());
        if (TabSheetItens->Enabled() && edtPesquisaItem->CanFocus())
            edtPesquisaItem->SetFocus();
        // The column appears only when the flag is exactly 1.
        nota_entrada_detalhe_novo_abas_local::mostra(nota_entrada_detalhe_novo_abas_local::coluna(view_ItensEntrada, "NOTA_REMESSA"), vRealizaApontamentoRetornoNotaRemessa == 1);
        // The reloaded list's current item decides the order history button.
        exibeHistoricoOC();
    }
    // 4.
    TcxGridColumn* produto = nota_entrada_detalhe_novo_abas_local::coluna(view_RecepcaoFisica, "PRODUTO");
    if (produto)
        produto->SetWidth(v_larguracoluna);
    // 5.
    habilitaDesabilitaCampos();
    // 6. The conference shows the outgoing invoices when the category asks for occurrence
    // bulletins, the complements and returns otherwise.
    {
        // Both conditions are needed, so going to any other tab puts the usual columns back.
        const bool boletim = solicita_boletim_ocorrencia == 1 && ativa == TabSheetConferencia;
        TcxGridColumn* tolerancia = nota_entrada_detalhe_novo_abas_local::coluna(view_RecepcaoFisica, "TOLERANCIA_DESC");
        nota_entrada_detalhe_novo_abas_local::mostra(nota_entrada_detalhe_novo_abas_local::coluna(view_RecepcaoFisica, "PESO_SAIDA"), boletim);
        nota_entrada_detalhe_novo_abas_local::mostra(nota_entrada_detalhe_novo_abas_local::coluna(view_RecepcaoFisica, "PESO_NF_COMPLEMENTO"), !boletim);
        nota_entrada_detalhe_novo_abas_local::mostra(nota_entrada_detalhe_novo_abas_local::coluna(view_RecepcaoFisica, "PESO_NF_DEVOLUCAO"), !boletim);
        // The product column takes over the room of the tolerance column while that one is hidden.
        // With a base of 200 and a tolerance width of 80 it becomes 280, and otherwise 200.
        // Starting from the stored base and not from the current width keeps it from growing at
        // each tab change.
        if (produto)
            produto->SetWidth(boletim && tolerancia ? v_larguracoluna + tolerancia->Width() : v_larguracoluna);
        nota_entrada_detalhe_novo_abas_local::mostra(tolerancia, !boletim);
    }
    // 7.
    if (ativa == TabSheetConferencia) {
        reabre(Q_Compra);
        reabre(Q_DivergenciaRecepcaoFisica);
        reabre(Q_DivergenciaRecepcaoFisicaDet);
        // The composition level is shown only if some item of this invoice has a composed product.
        mostraNivelComposicao(existemItensCompostos());
    }
    // 8.
    if (ativa == TabSheetEquipamento)
        reabre(Q_HistoricoEquip);
    // 9. Financial tab: the cost box only for invoices entered since the cost system, where the
    // database spreads a freight invoice over the goods it carried.
    if (ativa == TabSheetCusto) {
        // Saved before the cost block runs, as the block reads the stored invoice; status F is
        // again left alone.
        if (situacao() != QLatin1String("F"))
            gravaCabecalho();
        const Variant dataCusto = configuracao("Data_Sistema_Custo_NE");
        TField* entrada = MainTable->FieldByName(QStringLiteral("Data_Entrada"));
        // The floor drops the time of day, so only whole days are compared. A start of 45000.75
        // and an entry of 45000.25 both become 45000 and the box is shown, though the raw values
        // would have hidden it. If either date is missing, the box is hidden and nothing is
        // generated.
        if (dataCusto.IsNull() || entrada->IsNull() || std::floor(dataCusto.AsDateTime()) > std::floor(entrada->AsDateTime())) {
            GrCusto->SetVisible(false);
        } else {
            // The minimum keeps the box usable on a small tab: a height of 300 gives 180 and not
            // 150, while 500 gives 250.
            GrCusto->SetVisible(true);
            // The box takes half of the tab now that the tab has its size.
            GrCusto->SetHeight(std::max(180, TabSheetCusto->Height() / 2));
            TabSheetCusto->AlignControls();
            nota_entrada_detalhe_novo_abas_local::executaBloco(QStringLiteral("KORVEL_MAT.pkg_nota_entrada_custo.Gera_Custo_Nota_Frete(:sequencial_nota);"), nota);
        }
        // These come after the block so that they show the distribution it has just written.
        reabre(Q_DistribuicaoCusto);
        reabre(Q_Total_Custo);
        if (tbsTituloReceber->TabVisible())
            reabre(Q_Titulo_Compensacao);
    }
    // 10. Tax-line buttons: generated lines are only replaced by a new generation.
    {
        // A dataset that is still closed counts as having no lines.
        const bool linhas = Q_Grid_Tributacao->Active() && !Q_Grid_Tributacao->IsEmpty();
        if (TabSheetItens->TabVisible()) {
            if (linhas) {
                // Origin A marks a generated line. Only the current row is looked at, and with no
                // lines the buttons keep their state.
                const bool manual = Q_Grid_Tributacao->FieldByName(QStringLiteral("origem"))->AsString() != QLatin1String("A");
                b_exclui_tributacao->SetEnabled(manual);
                MenuItem3->SetEnabled(manual);
            }
        } else if (linhas) {
            MenuItem3->SetEnabled(true);
            b_exclui_tributacao->SetEnabled(true);
            // With the items tab hidden, tax lines alone lead to item generation, whichever tab
            // was chosen.
            nota_entrada_detalhe_novo_abas_local::executaBloco(QStringLiteral("KORVEL_MAT.pkg_item_entrada.gera_item_entrada(:sequencial_nota);"), nota);
        } else {
            MenuItem1->SetEnabled(true);
            MenuItem3->SetEnabled(true);
            b_adiciona_tributacao->SetEnabled(true);
            b_exclui_tributacao->SetEnabled(true);
        }
    }
    // 11. The entry date of a new invoice is fixed once it has payable titles.
    if (auxT == 0) {
        // Titles that were not loaded count as none, which leaves the date open for editing.
        const bool titulos = Q_Titulo_Pagar->Active() && !Q_Titulo_Pagar->IsEmpty();
        DBDateEdit1->SetEnabled(!titulos);
        DBDateEdit1->SetReadOnly(titulos);
    }
    // 12.
    if (ativa == TabSheetImpostos) {
        Q_Outra_Tributacao->Close();
        Q_Outra_Tributacao->Open();
    }
    // 13.
    {
        const QString s = situacao();
        // F, C, R and O pass false; any other status, an empty one included, passes true. It runs
        // after steps 10 and 11, so whatever it sets on the same controls replaces their result.
        ativaDesativaTela(s != QLatin1String("F") && s != QLatin1String("C") && s != QLatin1String("R") && s != QLatin1String("O"));
    }
    // 15.
    if (ativa == TabSheetCusto) {
        reabre(Q_Titulo_Pagar);
        controlaBotoesTitulosPagar();
    }
    // 16.
    if (ativa == tsDocumentosRelacionados)
        ativaAbaDocumentos();
    // 17.
    if (ativa == tabAnexos)
        habilitaAnexos(true);
    // 18.
    verificaWorkflow();
}

// Refreshes the description first and validates afterwards, so the text follows the code even when
// the code is then refused. It works only while the header is being edited, and runs on leaving
// the field whether or not the code changed.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit23Exit(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    TField* codigo = MainTable->FieldByName(QStringLiteral("CODIGO_EMPENHO"));
    // FindField gives null when the dataset has no such field, and then the description is
    // skipped. A null code clears it without a query.
    if (TField* d = MainTable->FindField(QStringLiteral("Descricao_Empenho"))) {
        const Variant descricao = codigo->IsNull()
                                      ? Variant()
                                      : Variant(abre({QStringLiteral("SELECT /*PRG #1754*/ Descricao FROM KORVEL_GER.Empenho WHERE Codigo_Empenho = :c")},
                                                     {{QStringLiteral("c"), codigo->Value()}})
                                                    ->Fields(0)
                                                    ->Value());
        poe(d, descricao);
    }
    // An empty account is allowed; the old description has already been cleared by now.
    if (edtEmpenho->Text().trimmed().isEmpty())
        return;
    const bool unificado = plano_contas_unificado == 1;
    if (unificado)
        executaPasso(verifica_conta_contabil, codigo->Value());
    auto e = abre({QStringLiteral(" Select /*PRG #1754*/ ativo, tipo_empenho_financeiro from KORVEL_GER.empenho Where codigo_empenho = :codigo_empenho")},
                  {{QStringLiteral("codigo_empenho"), codigo->Value()}});
    // A code without a row is let through here, unlike in DBEdit24Exit.
    if (e->IsEmpty())
        return;
    // Abort raises a silent exception, so nothing after a refusal runs, and the focus has to be
    // set before it. The second check is therefore reached only when the first one passed.
    auto recusa = [this](const QString& texto) {
        MessageDlg(texto, mtWarning, {mbOK});
        if (edtEmpenho->CanFocus())
            edtEmpenho->SetFocus();
        Abort();
    };
    if (framework::consultas::inteiro(e->FieldByName(QStringLiteral("ativo"))) == 0)
        recusa(unificado ? QStringLiteral("Conta Contábil Desativada!!") : QStringLiteral("Empenho Desativado!!"));
    if (framework::consultas::inteiro(e->FieldByName(QStringLiteral("tipo_empenho_financeiro"))) == 0)
        recusa(unificado ? QStringLiteral("Conta Contábil não ativada para Financeiro!!") : QStringLiteral("Empenho não ativado para Financeiro!!"));
}

// Follows the same order as DBEdit23Exit: description first, then the empty field is accepted,
// then the code is checked.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit24Exit(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    TField* codigo = MainTable->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    if (TField* d = MainTable->FindField(QStringLiteral("Descricao_Objeto_Custo"))) {
        const Variant descricao = codigo->IsNull()
                                      ? Variant()
                                      : Variant(abre({QStringLiteral("SELECT /*PRG #1754*/ Descricao FROM KORVEL_GER.Objeto_Custo WHERE Codigo_Objeto_Custo = :c")},
                                                     {{QStringLiteral("c"), codigo->Value()}})
                                                    ->Fields(0)
                                                    ->Value());
        poe(d, descricao);
    }
    if (edtObjetoCusto->Text().trimmed().isEmpty())
        return;
    auto o = abre({QStringLiteral("SELECT ativo from KORVEL_GER.objeto_custo where codigo_objeto_custo = :codigo_objeto_custo ")},
                  {{QStringLiteral("codigo_objeto_custo"), codigo->Value()}});
    // An unknown cost object is refused as an inactive one.
    if (o->IsEmpty() || framework::consultas::inteiro(o->FieldByName(QStringLiteral("Ativo"))) == 0) {
        MessageDlg(QStringLiteral("Objeto de Custo não esta Ativo!!"), mtWarning, {mbOK});
        if (edtObjetoCusto->CanFocus())
            edtObjetoCusto->SetFocus();
        Abort();
    }
}

} // namespace korvel::invoices
