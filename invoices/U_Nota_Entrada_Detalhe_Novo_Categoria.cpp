// The invoice header as the entry category shapes it: the category exit and search, the
// supplier / client switch, the transport and energy tabs, the access key, the document-model
// and series exits.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using framework::HabilitaControles;

using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_categoria_local {

// The models that use the transport tab by themselves, whatever the category's flags say. The
// comparison is on exact text. Step 23, configuraAbaTransporte and the model exit share this list,
// so they agree on which models count.
bool modeloTransporte(const QString& m)
{
    return m == QLatin1String("57") || m == QLatin1String("63") || m == QLatin1String("67");
}

// The models for which the energy tab is shown. The codes are text with their leading zero: "06"
// matches and "6" does not.
bool modeloEnergia(const QString& m)
{
    return m == QLatin1String("06") || m == QLatin1String("28") || m == QLatin1String("29") || m == QLatin1String("66");
}

} // namespace nota_entrada_detalhe_novo_categoria_local
} // namespace

// --- the header's extra controls and the binding of its handlers ---------------------------------

void TF_Nota_Entrada_Detalhe_Novo::montaCabecalho()
{
    // The captions the frame laid out become the named labels the category rules switch.
    auto rotuloDe = [](QWidget* pai, const QString& legenda, const char* nome) -> TLabel* {
        // findChildren also looks in nested panels, and the first label with exactly this caption
        // wins. The lookup therefore depends on the frame's original captions and has to run
        // before any of them is changed.
        for (TLabel* l : pai->findChildren<TLabel*>())
            if (l->Caption() == legenda) {
                l->setObjectName(QString::fromLatin1(nome));
                return l;
            }
        // With no such caption a hidden label is created in its place, so the label members are
        // never null and later code can switch them without testing.
        auto* l = new TLabel(pai);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(legenda);
        l->SetVisible(false);
        return l;
    };
    lblUFDestino = rotuloDe(pnTopoEsquerdo, QStringLiteral("UF Destino"), "lblUFDestino");
    LblNFOrigem = rotuloDe(pnTopoEsquerdo, QStringLiteral("Nota Origem"), "LblNFOrigem");
    lblModalidadeFrete = rotuloDe(PnlTransporte, QStringLiteral("Modalidade Frete"), "lblModalidadeFrete");
    lblModalidadeTransporte = rotuloDe(PnlTransporte, QStringLiteral("Modalidade Transporte"), "lblModalidadeTransporte");
    lblTransportadora = rotuloDe(PnlTransporte, QStringLiteral("Transportadora"), "lblTransportadora");
    lblMunicipioOrigem = rotuloDe(PnlTransporte, QStringLiteral("Cidade Origem"), "lblMunicipioOrigem");
    // The new caption is set after the lookup by the old one. In the other order the label would
    // not be found and a hidden substitute would be used.
    lblMunicipioOrigem->SetCaption(QStringLiteral("Município Origem"));
    lblMunicipioDestino = rotuloDe(PnlTransporte, QStringLiteral("Cidade Destino"), "lblMunicipioDestino");
    lblMunicipioDestino->SetCaption(QStringLiteral("Município Destino"));
    lblQuantidadeVolumes = rotuloDe(PnlQuantVol, QStringLiteral("Qtde Volumes"), "lblQuantidadeVolumes");
    lblQuantidadeVolumes->SetCaption(QStringLiteral("Quantidade Volumes"));
    lblEspecieVolumes = rotuloDe(PnlQuantVol, QStringLiteral("Espécie Volumes"), "lblEspecieVolumes");

    // Creates a text bound to a field of the invoice, for descriptions the user reads but does not
    // type. It follows the field, so the exit checks need only write the dataset.
    auto texto = [this](QWidget* pai, const char* nome, const char* campo, int x, int y, int w) {
        auto* t = new TDBText(pai);
        t->setObjectName(QString::fromLatin1(nome));
        t->SetDataField(QString::fromLatin1(campo));
        t->SetDataSource(DS_Nota_Entrada());
        t->SetBounds(x, y, w, 18);
        boundHeader_ << t;
        return t;
    };
    // Second row of the transport panel: each city with its name beside it.
    lblMunicipioOrigem->SetBounds(8, 38, 100, 18);
    // The positions leave small gaps and depend on each other: the edit runs from 110 to 166, the
    // button from 168 to 192 and the city's name starts at 196. Widening one means moving those to
    // its right.
    DBEdit19->SetBounds(110, 34, 56, 24);
    btnCidadeOrigem->SetBounds(168, 34, 24, 24);
    lblCidadeOrigem = texto(PnlTransporte, "lblCidadeOrigem", "CID_ORIG_DESC", 196, 38, 170);
    lblMunicipioDestino->SetBounds(372, 38, 100, 18);
    DBEdit22->SetBounds(474, 34, 56, 24);
    btnCidadeDestino->SetBounds(532, 34, 24, 24);
    lblCidadeDestino = texto(PnlTransporte, "lblCidadeDestino", "CID_DEST_DESC", 560, 38, 170);
    // First row: each code with its description beside it.
    PnlTransporte->SetWidth(1180);
    lblDescricaoModalidade = texto(PnlTransporte, "lblDescricaoModalidade", "DESCRICAO_MODALIDADE_TRANSP", 378, 10, 110);
    lblTransportadora->SetBounds(494, 10, 90, 18);
    DBEdit13->SetBounds(586, 6, 56, 24);
    b_transportadora->SetBounds(644, 6, 24, 24);
    lblNomeTransportadora = texto(PnlTransporte, "lblNomeTransportadora", "RAZAO_SOCIAL", 672, 10, 200);
    lblPlacaVeiculo->SetBounds(880, 10, 110, 18);
    edtPlacaVeiculo->SetBounds(992, 6, 80, 24);
    // The last control of the row ends at 1076 + 36 = 1112, inside the panel's width of 1180.
    edtUFPlaca->SetBounds(1076, 6, 36, 24);

    // The button is a child of the reception panel, so step 16 of the category exit hides it along
    // with the panel. It has to exist before ligaCabecalho, which sets its OnClick.
    SpeedButton7 = new TSpeedButton(PnRecepcao);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->SetCaption(QStringLiteral("..."));
    SpeedButton7->SetBounds(178, 2, 24, 24);
    SbtContaCorrente = new TSpeedButton(PnlContaCorrente);
    SbtContaCorrente->setObjectName(QStringLiteral("SbtContaCorrente"));
    SbtContaCorrente->SetCaption(QStringLiteral("..."));
    SbtContaCorrente->SetBounds(106, 20, 24, 24);
    b_comissaoentidade = new TSpeedButton(Pnl_FechamentoComissaEntidade);
    b_comissaoentidade->setObjectName(QStringLiteral("b_comissaoentidade"));
    b_comissaoentidade->SetCaption(QStringLiteral("..."));
    b_comissaoentidade->SetBounds(106, 20, 24, 24);

    // The physical-reception box of the conference tab holds its grid.
    grpRecepcaoFisica = qobject_cast<TGroupBox*>(grd_RecepcaoFisica->parentWidget());
    // The cast gives null when the grid's parent is not a group box. A box is then created beside
    // the grid, so that step 30 always has one to show or hide.
    if (!grpRecepcaoFisica) {
        grpRecepcaoFisica = new TGroupBox(grd_RecepcaoFisica->parentWidget());
        grpRecepcaoFisica->SetCaption(QStringLiteral("Recepção Física"));
    }
    grpRecepcaoFisica->setObjectName(QStringLiteral("grpRecepcaoFisica"));

    // The handlers are bound last, once the buttons and labels they use have been created.
    ligaCabecalho();
    ligaParceiro();
    ligaFrete();
}

void TF_Nota_Entrada_Detalhe_Novo::ligaCabecalho()
{
    // Makes a key handler that turns F3 into a click on the given button, so key and mouse follow
    // the same path. A disabled button ignores the key as well, which keeps a locked field closed
    // to the search.
    auto f3 = [](TSpeedButton* b) {
        return [b](QObject*, TKey& key, Qt::KeyboardModifiers) {
            if (key == VK_F3 && b->Enabled())
                b->Click();
        };
    };
    DBEdit28->OnExit = [this](QObject* s) { DBEdit28Exit(s); };
    // The category has its own key method instead of f3; it follows the same rule.
    DBEdit28->OnKeyDown = [this](QObject* s, TKey& key, Qt::KeyboardModifiers) { DBEdit28KeyDown(s, key); };
    b_categoria->OnClick = [this](QObject* s) { b_categoriaClick(s); };
    edtModeloDocumento->OnExit = [this](QObject* s) { DBEdtModeloDocumentoExit(s); };
    DBEdit3->OnExit = [this](QObject* s) { DBEdit3Exit(s); };

    b_empresa->OnClick = [this](QObject* s) { b_empresaClick(s); };
    DBEdit5->OnExit = [this](QObject* s) { DBEdit5Exit(s); };
    DBEdit5->OnKeyDown = f3(b_empresa);
    b_moeda->OnClick = [this](QObject* s) { b_moedaClick(s); };
    DBEdit31->OnExit = [this](QObject* s) { DBEdit31Exit(s); };
    DBEdit31->OnKeyDown = f3(b_moeda);
    b_transportadora->OnClick = [this](QObject* s) { b_transportadoraClick(s); };
    DBEdit13->OnExit = [this](QObject* s) { DBEdit13Exit(s); };
    DBEdit13->OnKeyDown = f3(b_transportadora);
    b_modalidade->OnClick = [this](QObject* s) { b_modalidadeClick(s); };
    DBEdit17->OnExit = [this](QObject* s) { DBEdit17Exit(s); };
    DBEdit17->OnKeyDown = f3(b_modalidade);
    btnCidadeOrigem->OnClick = [this](QObject* s) { btnCidadeOrigemClick(s); };
    DBEdit19->OnExit = [this](QObject* s) { DBEdit19Exit(s); };
    DBEdit19->OnKeyDown = f3(btnCidadeOrigem);
    btnCidadeDestino->OnClick = [this](QObject* s) { btnCidadeDestinoClick(s); };
    DBEdit22->OnExit = [this](QObject* s) { DBEdit22Exit(s); };
    DBEdit22->OnKeyDown = f3(btnCidadeDestino);
    b_propriedade->OnClick = [this](QObject* s) { b_propriedadeClick(s); };
    DBEdit32->OnExit = [this](QObject* s) { DBEdit32Exit(s); };
    DBEdit32->OnKeyDown = f3(b_propriedade);
    b_solicitante->OnClick = [this](QObject* s) { b_solicitanteClick(s); };
    DBEdit11->OnExit = [this](QObject* s) { DBEdit11Exit(s); };
    DBEdit11->OnKeyDown = f3(b_solicitante);
    SpeedButton7->OnClick = [this](QObject* s) { SpeedButton7Click(s); };
    // The reception edit gets an exit check but no F3; its search is reached through the button.
    DBEdit16->OnExit = [this](QObject* s) { DBEdit16Exit(s); };
    b_NF_Origem->OnClick = [this](QObject* s) { b_NF_OrigemClick(s); };
    // The origin invoice's number has F3 but no exit check here: its fields are filled by the
    // search.
    dbNFOrigem->OnKeyDown = f3(b_NF_Origem);
    DBEdit_ChaveAcessoNFe->OnExit = [this](QObject* s) { DBEdit_ChaveAcessoNFeExit(s); };
    DBEdit7->OnEnter = [this](QObject* s) { DBEdit7Enter(s); };
    DBEdit7->OnExit = [this](QObject* s) { DBEdit7Exit(s); };
    DBEdit9->OnEnter = [this](QObject* s) { DBEdit9Enter(s); };
    DBEdit9->OnExit = [this](QObject* s) { DBEdit9Exit(s); };
    DBEdit8->OnExit = [this](QObject* s) { DBEdit8Exit(s); };
    // These edits share one handler, as they need nothing more than a new total.
    for (TDBEdit* e : {DBEdit6, DBEdit27, DBEdit29, DBEdit26})
        e->OnExit = [this](QObject* s) { totalExit(s); };
    DBEdit10->OnEnter = [this](QObject* s) { DBEdit10Enter(s); };
    DBDateEdit1->OnEnter = [this](QObject* s) { DBDateEdit1Enter(s); };
    DBDateEdit1->OnExit = [this](QObject* s) { DBDateEdit1Exit(s); };
    dbDataEmissao->OnEnter = [this](QObject* s) { dbDataEmissaoEnter(s); };
}

// --- category exit ----------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::DBEdit28Exit(QObject* Sender)
{
    // Step 38 moves the focus away from this edit, which can raise its exit again while the method
    // is still running. The guard makes that nested call return at once, and it is released on
    // leaving the method, by Abort too.
    const Reentrada saida(saindoCategoria_);
    if (!saida.livre())
        return;
    TDataSet* nota = MainTable;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    const Variant categoria = f("SEQUENCIAL_CATEGORIA_ENTRADA")->Value();
    // Taken once at the start. Defaults from the category go to new invoices, while a saved one
    // keeps most of what it was saved with.
    const bool novo = nota->State() == dsInsert;
    // 1.
    Q_Parametros->Close();
    // The parameters belong to a company, so the query is closed and opened again with the
    // invoice's current one. Steps 1 and 2 also run when the invoice is just being viewed; step 3
    // stops the rest.
    Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(f("CODIGO_EMPRESA")->Value());
    Q_Parametros->Open();
    // 2.
    {
        auto q = abre({QStringLiteral("SELECT N.IMPRIME_NOTA_DEVOLUCAO, N.NOTA_TRANSFERENCIA_ICMS, NFE_ESTORNO FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA N WHERE N.SEQUENCIAL_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA")},
                      {{QStringLiteral("CODIGO_CATEGORIA"), categoria}});
        // With no such category the three values keep what they had before.
        if (!q->IsEmpty()) {
            v_atualiza_boletim = inteiro(q->FieldByName(QStringLiteral("IMPRIME_NOTA_DEVOLUCAO"))) == 0;
            NFE_transferenciaICMS = inteiro(q->FieldByName(QStringLiteral("NOTA_TRANSFERENCIA_ICMS")));
            // Read here because step 23 and DBEdtModeloDocumentoExit both use it to keep the
            // transport tab open.
            NFeEstorno = inteiro(q->FieldByName(QStringLiteral("NFE_ESTORNO")));
        }
    }
    // 3.
    if (!emEdicao(nota))
        return;
    // 4.
    tsDocumentosRelacionados->SetTabVisible(false);
    // 5.
    if (novo || (nota->State() == dsEdit && !(f("SEQUENCIAL_CATEGORIA_ENTRADA")->Value() == f("SEQUENCIAL_CATEGORIA_ENTRADA")->OldValue()))) {
        // The name is looked up only for a new invoice or a changed category. A saved invoice
        // whose category has since become inactive, or is closed to this user, thus keeps its
        // name. A category limited by permission needs a row for the database user.
        auto q = abre({QStringLiteral("SELECT t.descricao, t.nota_complemento FROM KORVEL_MAT.Categoria_Nota_Entrada t WHERE t.Sequencial_Categoria_Entrada =:Sequencial_Categoria_Entrada AND t.ATIVA = 1 AND ((T.UTILIZA_PERMISSAO_USUARIO = 0) OR (T.UTILIZA_PERMISSAO_USUARIO = 1 AND EXISTS(SELECT 1 FROM KORVEL_MAT.CATEGORIA_ENTRADA_USUARIO Z WHERE Z.SEQUENCIAL_CATEGORIA_ENTRADA = T.SEQUENCIAL_CATEGORIA_ENTRADA AND Z.USUARIO = USER)))")},
                      {{QStringLiteral("Sequencial_Categoria_Entrada"), categoria}});
        if (!q->IsEmpty())
            poe(f("NOME_CATEGORIA"), q->FieldByName(QStringLiteral("DESCRICAO"))->Value());
        else
            limpa(f("NOME_CATEGORIA"));
    }
    // 6.
    auto cat = abre({QStringLiteral("SELECT /*PRG #1754*/ CN.*,"),
                     QStringLiteral("       MDE.CODIGO CODIGO_MODELO_DOCUMENTO_EFD, MDE.DESCRICAO DESC_MODELO_DOCUMENTO_EFD,"),
                     QStringLiteral("       CASE WHEN MDE.FORMATO_SERIE IS NOT NULL THEN"),
                     QStringLiteral("            (SELECT LTRIM(TO_CHAR(TO_NUMBER(EF.SERIE_PADRAO), EF.FORMATO_SERIE)) FROM KORVEL_FIS.MODELO_DOCUMENTO_EFD EF"),
                     QStringLiteral("              WHERE EF.ID_MODELO_DOCUMENTO_EFD = MDE.ID_MODELO_DOCUMENTO_EFD)"),
                     QStringLiteral("       ELSE MDE.SERIE_PADRAO END SERIE_PADRAO"),
                     QStringLiteral("  FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CN, KORVEL_FIS.MODELO_DOCUMENTO_EFD MDE"),
                     QStringLiteral(" WHERE CN.ID_MODELO_DOCUMENTO_EFD = MDE.ID_MODELO_DOCUMENTO_EFD(+)"),
                     QStringLiteral("   AND CN.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA")},
                    {{QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), categoria}});
    // The outer join in this query keeps a category that has no document model; its model columns
    // are then null. The lambda holds cat by reference and must not be used after it.
    auto c = [&cat](const char* n) { return cat->FieldByName(QString::fromLatin1(n)); };
    auto ci = [&c](const char* n) { return inteiro(c(n)); };
    TF_Nota_Entrada_Novo* browse = lista();
    // The list form may be absent, so it is tested before its calculation method is read. Without
    // it, or with another method, the flag is 0 whatever the category says.
    vInformarQtdeAuxMovEstoque = browse && browse->vCalculoFaturamento == QLatin1String("METODO_M") ? ci("INFORMAR_QTDE_AUX_MOV_ESTOQUE") : 0;
    // 7.
    if (!cat->IsEmpty()) {
        // This call has to come first: step 10 writes the model code that step 23 reads, and step
        // 8 sets vNFE_Produtor_Rural, which steps 25 and 28 test.
        aplicaCategoriaAbas(cat.get(), novo);
        aplicaCategoriaTransporteNumeracao(cat.get(), novo, browse);
    }
    // 32.
    {
        // A null flag or a missing row leaves obriga_ordem_compra at its earlier value.
        auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ CF.OBRIGATORIO_ORDEM_COMPRA FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CF WHERE CF.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA")},
                      {{QStringLiteral("CATEGORIA"), categoria}});
        if (!q->IsEmpty() && !q->Fields(0)->IsNull())
            obriga_ordem_compra = int(q->Fields(0)->AsInteger());
    }
    // 33.
    {
        auto grupo = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(ATIVO,0) ATIVO FROM KORVEL_GER.GRUPO_WORKFLOW W WHERE W.ID_TABELA_BASE = 1")});
        // Without the workflow group, or with a null flag in it, the workflow counts as off.
        utiliza_workflow = grupo->IsEmpty() ? 0 : inteiro(grupo->FieldByName(QStringLiteral("ATIVO")));
    }
    // Needs obriga_ordem_compra from step 32 and contrato_despesa from step 21, so it cannot move
    // above them. The panel appears only with an active workflow, no mandatory purchase order and
    // no expense contract.
    panel_Solicitante->SetVisible(utiliza_workflow == 1 && obriga_ordem_compra == 0 && contrato_despesa == 0);
    // 34.
    Panel1->SetHeight(grbContratoDespesas->Visible() ? 320 : 220);
    // 35.
    if (valida_comissao) {
        // The current account and the entity settlement exclude each other, and VALIDA_COMISSAO
        // wins if several flags are set.
        PnlContaCorrente->SetVisible(true);
        Pnl_FechamentoComissaEntidade->SetVisible(false);
    } else if (valida_comissao_compra || valida_fechamento_frete_compra) {
        PnlContaCorrente->SetVisible(false);
        Pnl_FechamentoComissaEntidade->SetVisible(true);
        // One panel serves two purposes and the caption tells them apart; with both flags on, the
        // commission's caption is used.
        Lb_ComissaoEntidade->SetCaption(valida_comissao_compra ? QStringLiteral("Fechamento Comissão Compra")
                                                               : QStringLiteral("Fechamento Frete Compra"));
    } else {
        PnlContaCorrente->SetVisible(false);
        Pnl_FechamentoComissaEntidade->SetVisible(false);
    }
    // 36.
    SpeedButton8->SetEnabled(emEdicao(nota) && solicita_boletim_ocorrencia == 1);
    // Both buttons depend on the boletim flag that step 21 has just set.
    SpeedButton9->SetEnabled(emEdicao(nota) && solicita_boletim_ocorrencia == 1);
    // 37.
    if (f("CODIGO_MODELO_DOCUMENTO")->AsString() == QLatin1String("55") && novo)
        poe(f("ESPECIE"), QStringLiteral("NFe"));
    // 38.
    if (Sender == DBEdit28) {
        // Only a real exit from the edit moves the focus on; b_categoriaClick passes its button as
        // sender and leaves it alone. The first control that can take the focus gets it. Step 28
        // may have disabled the number edits, which are then passed over.
        for (TControl* ctl : std::initializer_list<TControl*>{DBEdtCNPJPessoa, edtNotaEntrada, edtDocumento, edtNumeroComplemento,
                                                             dbNFOrigem, dbSerieOrigem})
            if (ctl->CanFocus()) {
                ctl->SetFocus();
                break;
            }
    }
    // 39.
    configuraAbaEnergia();
    exibePageControlInferior();
    // Runs before the next line because it compares v_sequencial_categoria_entrada_old with the
    // current category. If 12 became 15, it must still see 12 as the old one to apply the freight
    // defaults of 15.
    configuraAbaTransporte();
    v_sequencial_categoria_entrada_old = f("SEQUENCIAL_CATEGORIA_ENTRADA")->AsFloat();
    exibeConsultaSefaz();
    // The steps above showed and hid boxes in these columns, so each column is laid out again at
    // the end.
    for (auto* coluna : pnTopoDireito->findChildren<TPanel*>())
        coluna->AlignControls();
}

// Steps 8 to 21 of the category exit: the category's document flags and the tabs and boxes it shows.
void TF_Nota_Entrada_Detalhe_Novo::aplicaCategoriaAbas(TQuery* cat, bool novo)
{
    TDataSet* nota = MainTable;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    auto c = [cat](const char* n) { return cat->FieldByName(QString::fromLatin1(n)); };
    auto ci = [&c](const char* n) { return inteiro(c(n)); };

    // 8.
    vNFE_Produtor_Rural = ci("NFE_PRODUTOR_RURAL");
    // These flags are overwritten for each category found, so a value of the previous category
    // does not carry over.
    utiliza_registroc100 = ci("EFD_REGISTROC100");
    vObrigatorioTituloPagar = ci("OBRIGATORIO_TITULO_PAGAR");
    vRealizaApontamentoRetornoNotaRemessa = ci("REALIZAR_APONTAMENTO_RET_REM");
    utilizaQuantidadeCaixa = ci("UTILIZA_QUANTIDADE_CAIXA");
    valida_comissao = ci("VALIDA_COMISSAO") == 1;
    valida_comissao_compra = ci("VALIDA_COMISSAO_COMPRA") == 1;
    valida_fechamento_frete_compra = ci("VALIDA_FECHAMENTO_FRETE_COMPRA") == 1;
    vNF_Frete = ci("FRETE");
    // Read by DBEdit7Enter and by the two date handlers, which apply their boletim rules only when
    // it is 1.
    FsolicitarBoletimOcorrencia = ci("SOLICITAR_BOLETIM_OCORRENCIA");
    // 9.
    if (novo) {
        // Copied to the invoice only at its creation; a later change in the category's setup does
        // not alter saved invoices here.
        poe(f("EH_FRETE"), c("FRETE")->Value());
        poe(f("CREDITO_CIAP"), c("CREDITO_CIAP")->Value());
        poe(f("EXIGE_OS_MNT_APLICACAO_DIRETA"), c("EXIGE_OS_MNT_APLICACAO_DIRETA")->Value());
    }
    // Written for saved invoices too. It has to precede step 11, because ExibeChaveAcesso reads
    // IMPRIME_NOTA from the invoice.
    poe(f("IMPRIME_NOTA"), c("IMPRIME_NOTA_DEVOLUCAO")->Value());
    // 10.
    if (novo) {
        poe(f("CODIGO_MODELO_DOCUMENTO"), c("CODIGO_MODELO_DOCUMENTO_EFD")->Value());
        poe(f("DESCRICAO_MODELO_DOCUMENTO"), c("DESC_MODELO_DOCUMENTO_EFD")->Value());
        poe(f("ID_MODELO_DOCUMENTO_EFD"), c("ID_MODELO_DOCUMENTO_EFD")->Value());
        // SERIE_PADRAO arrives already formatted when the model has a mask: series 1 with mask 000
        // gives "001". TO_CHAR puts a blank in front for the sign, which LTRIM in the query
        // removes.
        poe(f("SERIE"), c("SERIE_PADRAO")->Value());
        // Remembered so that leaving the model edit without a change does not count as a change of
        // model and does not switch the tabs again.
        v_codigo_modelo_documento_old = f("CODIGO_MODELO_DOCUMENTO")->AsString();
    }
    // 11.
    ExibeChaveAcesso();
    // 12.
    v_credito_icms_ativo_permanente = ci("CREDITO_ICMS_ATIVO_PERMANENTE");
    // 13.
    if (vNFE_Produtor_Rural == 1) {
        // For a rural producer the species and series come from the company's parameters and
        // replace the ones step 10 took from the model. The test is on the category alone, so
        // saved invoices are covered as well.
        reabre(Q_Parametros);
        poe(f("ESPECIE"), Q_Parametros->FieldByName(QStringLiteral("ESPECIE_NFE_ENT_PRODUTOR_RURAL"))->Value());
        poe(f("SERIE"), Q_Parametros->FieldByName(QStringLiteral("SERIE_NFE_ENT_PRODUTOR_RURAL"))->Value());
    }
    // 14.
    {
        const bool ativo = ci("CREDITO_ICMS_ATIVO_PERMANENTE") == 1;
        const std::pair<TDBEdit*, const char*> totais[] = {
            {DBEdit7, "TOTAL_PRODUTOS"}, {DBEdit8, "DESCONTOS"}, {DBEdit9, "DESPESAS_ACESSORIAS"},
            {DBEdit29, "VALOR_SERVICO"}, {DBEdit10, "VALOR_TOTAL"}};
        for (const auto& [edit, campo] : totais) {
            // With the permanent-asset credit the five totals are set to 0 and locked. Without it
            // they are left as they are and unlocked, so that changing back to an ordinary
            // category makes them editable again.
            if (ativo)
                poe(f(campo), Variant(0.0));
            habilita(edit, !ativo);
        }
        HabilitaTitulos(!ativo && v_credito_icms_ativo_permanente == 0);
    }
    // 15.
    grpInformacoesfisco->SetVisible(false);
    // The box is hidden while its width changes and shown afterwards if needed. The division drops
    // the remainder: a GroupBox4 of 901 gives 450.
    grpInformacoesfisco->SetWidth(GroupBox4->Width() / 2);
    grpInformacoesfisco->SetVisible(NFE_transferenciaICMS == 1);
    // 16.
    PnRecepcao->SetVisible(ci("SOLICITA_NUMERO_RECEPCAO") == 1);
    Estoque = ci("ESTOQUE");
    // 17.
    TabSheetFrete->SetTabVisible(false);
    // 18.
    if (ci("FRETE") == 1) {
        pnDistribuicaoFinanceiraTopo->SetVisible(true);
        lblUFDestino->SetVisible(true);
        edtUFDestino->SetVisible(true);
        // The list of states is open only while the category is a freight one; closing it first
        // makes it read afresh.
        Q_UF->Close();
        Q_UF->Open();
    } else {
        lblUFDestino->SetVisible(false);
        edtUFDestino->SetVisible(false);
        Q_UF->Close();
        // The destination state is emptied together with hiding its edit, so no value stays on the
        // invoice that the user cannot see.
        limpa(f("UF_DESTINO"));
    }
    // 19.
    if (ci("LIVRO_FISCAL") == 0 && ci("CONTA_DEBITO") == 0) {
        TabSheetImpostos->SetTabVisible(false);
    } else {
        TabSheetImpostos->SetTabVisible(true);
        // The tab is shown if either flag is set, and each box then decides for itself. With
        // LIVRO_FISCAL 0 and CONTA_DEBITO 1 the other taxes appear, while the ICMS and IPI box
        // appears only if INCLUIR_ESC_PIS_COFINS is 1.
        GrIcmsIpi->SetVisible(ci("LIVRO_FISCAL") == 1 || ci("INCLUIR_ESC_PIS_COFINS") == 1);
        GrOutrosImpostos->SetVisible(ci("CONTA_DEBITO") == 1);
    }
    // 20.
    TabSheetEquipamento->SetTabVisible(ci("INFORMAR_EQUIPAMENTO_ITEM") == 1);
    TabInvoice->SetTabVisible(ci("UTILIZA_INVOICE") == 1);
    // 21.
    if (ci("SOLICITAR_BOLETIM_OCORRENCIA") == 1) {
        // The branches are tried in order and the first match wins: a category with both a boletim
        // and a fuel order is treated as a boletim category. The two flags set here feed steps 33
        // and 36.
        GroupBox6->SetVisible(true);
        // Being a boletim category is not enough for this box: the entry date must also have
        // reached the configured start. DBDateEdit1Exit repeats the test when the date changes.
        GRB_RegraFinanceira->SetVisible(usaRegraFinanceiraDevolucao());
        GroupBox1->SetVisible(false);
        gbOrdemAbastecimento->SetVisible(false);
        solicita_boletim_ocorrencia = 1;
        exige_ordem_abastecimento = 0;
    } else if (ci("EXIGE_ORDEM_ABASTECIMENTO") == 1) {
        GroupBox6->SetVisible(false);
        GRB_RegraFinanceira->SetVisible(false);
        GroupBox1->SetVisible(false);
        gbOrdemAbastecimento->SetVisible(true);
        solicita_boletim_ocorrencia = 0;
        exige_ordem_abastecimento = 1;
    } else if (ci("CONTRATO_DESPESA") == 1) {
        for (TControl* b : std::initializer_list<TControl*>{GroupBox6, GRB_RegraFinanceira, GroupBox1, gbOrdemAbastecimento,
                                                             gbCartaFrete, groupOrdemCompraAnimais})
            b->SetVisible(false);
        grbContratoDespesas->SetVisible(true);
        solicita_boletim_ocorrencia = 0;
        exige_ordem_abastecimento = 0;
        // Step 33 reads this flag and hides the requester panel for an expense contract; step 34
        // gives Panel1 a height of 320 and not 220 while the contract box shows.
        contrato_despesa = 1;
    } else {
        for (TControl* b : std::initializer_list<TControl*>{GroupBox6, GRB_RegraFinanceira, gbOrdemAbastecimento, grbContratoDespesas})
            b->SetVisible(false);
        // The ordinary case: GroupBox1 is shown, and the boletim, fuel-order and contract flags go
        // back to 0.
        GroupBox1->SetVisible(true);
        solicita_boletim_ocorrencia = 0;
        exige_ordem_abastecimento = 0;
        contrato_despesa = 0;
    }
    // Tested after the chain above and not as part of it, so an animal purchase order overrides
    // the box the chain chose and switches the boletim off again.
    if (ci("EXIGE_ORDEM_COMPRA_ANIMAIS") == 1) {
        GroupBox6->SetVisible(false);
        GRB_RegraFinanceira->SetVisible(false);
        GroupBox1->SetVisible(false);
        solicita_boletim_ocorrencia = 0;
        groupOrdemCompraAnimais->SetVisible(true);
    } else {
        groupOrdemCompraAnimais->SetVisible(false);
    }
}

// Steps 22 to 31: transport, partner, numbering and related documents by the category.
void TF_Nota_Entrada_Detalhe_Novo::aplicaCategoriaTransporteNumeracao(TQuery* cat, bool novo, TF_Nota_Entrada_Novo* browse)
{
    TDataSet* nota = MainTable;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    auto ci = [cat](const char* n) { return inteiro(cat->FieldByName(QString::fromLatin1(n))); };

    // 22.
    tbsContabil->SetTabVisible(inteiro(configuracao("UTILIZA_OBJETO_CUSTO_ENTRADA")) == 1);
    // 23.
    const QString modelo = f("CODIGO_MODELO_DOCUMENTO")->AsString();
    // The model was read just above from the invoice and not from the category, so a model the
    // user typed on a saved invoice counts.
    TField* placa = f("PLACA_VEICULO");
    // The tab is hidden only if all five conditions hold. A category with none of these flags
    // hides it for model "55" and shows it for model "57".
    if (ci("REGISTRO_88_GRF") != 1 && ci("IMPORTACAO") != 1 && ci("NFE_ESTORNO") != 1 && !nota_entrada_detalhe_novo_categoria_local::modeloTransporte(modelo) && NFeEstorno != 1) {
        tbsTransporte->SetTabVisible(false);
        placa->SetEditMask(QString());
        PnlQuantVol->SetVisible(false);
    } else {
        tbsTransporte->SetTabVisible(true);
        // In this mask L asks for a letter, 0 for a digit and A for a letter or digit. Both plate
        // forms fit: "ABC 1234" and "ABC 1D23".
        placa->SetEditMask(QStringLiteral("LLL 0A00"));
        // Volumes are asked for imports and reversals; the transport models open the tab without
        // showing this panel.
        if (ci("IMPORTACAO") == 1 || NFeEstorno == 1)
            PnlQuantVol->SetVisible(true);
    }
    // The edit takes its mask from the field, whichever branch set it, so the two stay the same.
    edtPlacaVeiculo->SetEditMask(placa->EditMask());
    // 24.
    const QList<TControl*> veiculo{lblPlacaVeiculo, edtPlacaVeiculo, edtUFPlaca, lblTransportadora, DBEdit13, b_transportadora,
                                   lblNomeTransportadora, lblModalidadeTransporte, DBEdit17, b_modalidade, lblDescricaoModalidade};
    // Three cases: with the transport tab visible, the carrier and vehicle controls are shown; a
    // freight category without the tab shows the panel without them; in the remaining case nothing
    // is touched.
    if (ci("FRETE") != 1 || tbsTransporte->TabVisible()) {
        if (tbsTransporte->TabVisible()) {
            reabre(Q_ModalidadeFrete);
            for (TControl* ctl : veiculo)
                ctl->SetVisible(true);
        }
    } else {
        PnlTransporte->SetVisible(true);
        reabre(Q_ModalidadeFrete);
        for (TControl* ctl : veiculo)
            ctl->SetVisible(false);
    }
    // 25.
    if (ci("DEVOLUCAO") == 1) {
        // A return is made out to a client, so the partner controls are bound to the client's
        // fields and the supplier is emptied. The other branch does the reverse, which leaves the
        // invoice with one kind of partner at most.
        HabilitaFornecedorOuCliente(1);
        limpa(f("CODIGO_FORNECEDOR"));
        if (novo && ci("IMPRIME_NOTA_DEVOLUCAO") == 1) {
            reabre(Q_Parametros);
            auto p = [this](const char* n) { return Q_Parametros->FieldByName(QString::fromLatin1(n)); };
            // Without the list form the status is an empty text, which is not "F", so the defaults
            // are still applied.
            const QString situacao = browse ? browse->Q_Nota_Entrada->FieldByName(QStringLiteral("SITUACAO"))->AsString() : QString();
            if (inteiro(p("CONTROLA_NUMERACAO_NOTA")) != 1) {
                if (situacao != QLatin1String("F")) {
                    Q_EspecieSerie->Close();
                    Q_EspecieSerie->Open();
                    auto e = [this](const char* n) { return Q_EspecieSerie->FieldByName(QString::fromLatin1(n)); };
                    // The order matters, as each step may replace the one before: first the plain
                    // default series, then its formatted form if the model has a mask, last the
                    // rural producer's own. Series 1 with mask 000 is written as "1" and ends as
                    // "001".
                    if (!e("SERIE_PADRAO")->IsNull())
                        poe(f("SERIE"), e("SERIE_PADRAO")->Value());
                    poe(f("ESPECIE"), e("ESPECIE_PADRAO")->Value());
                    if (!e("FORMATO_SERIE")->IsNull())
                        poe(f("SERIE"), e("SERIE_FORMATADA")->Value());
                    if (vNFE_Produtor_Rural == 1) {
                        poe(f("ESPECIE"), p("ESPECIE_NFE_ENT_PRODUTOR_RURAL")->Value());
                        poe(f("SERIE"), p("SERIE_NFE_ENT_PRODUTOR_RURAL")->Value());
                    }
                }
            } else {
                // The number itself is drawn once, when the invoice is saved under the table
                // lock: a number drawn here could be taken by another clerk meanwhile.
                poe(f("SERIE"), p("SERIE_MATERIA_PRIMA")->Value());
                poe(f("ESPECIE"), p("ESPECIE_MATERIA_PRIMA")->Value());
            }
        }
    } else {
        HabilitaFornecedorOuCliente(0);
        limpa(f("CODIGO_CLIENTE"));
    }
    // 26.
    {
        // The origin invoice belongs to complementary categories. In others its controls are
        // hidden and its number and series emptied, so no reference stays behind unseen.
        const bool complemento = ci("NOTA_COMPLEMENTO") == 1;
        for (TControl* ctl : std::initializer_list<TControl*>{LblNFOrigem, dbNFOrigem, b_NF_Origem, LblSerieComplemento, dbSerieOrigem})
            ctl->SetVisible(complemento);
        if (!complemento) {
            limpa(f("NOTA_COMPLEMENTO"));
            limpa(f("SERIE_COMPLEMENTO"));
        }
    }
    // 27. / 28.
    const QList<TDBEdit*> numeracao{edtEspecie, DBEdit3, edtNotaEntrada, edtDocumento, edtNumeroComplemento};
    // Applies when electronic invoices are in use and the category prints its own invoice. The
    // numbering edits are locked, and a new invoice takes series and species from the parameters,
    // replacing what step 25 may have written.
    if (browse && browse->utiliza_nfe == 1 && ci("IMPRIME_NOTA_DEVOLUCAO") == 1) {
        reabre(Q_Parametros);
        if (novo) {
            auto p = [this](const char* n) { return Q_Parametros->FieldByName(QString::fromLatin1(n)); };
            if (vNFE_Produtor_Rural != 1) {
                const bool devolucao = ci("DEVOLUCAO") == 1;
                // A return uses the outgoing-return pair of parameters and other categories the
                // raw-material pair. The rural producer keeps the pair that step 13 wrote.
                poe(f("SERIE"), p(devolucao ? "SERIE_DEVOLUCAO_SAIDA" : "SERIE_MATERIA_PRIMA")->Value());
                poe(f("ESPECIE"), p(devolucao ? "ESPECIE_DEVOLUCAO_SAIDA" : "ESPECIE_MATERIA_PRIMA")->Value());
            }
            // The number comes from GERAR_NUMERO_NFE at the save, once and under the lock.
            limpa(f("NOTA_ENTRADA"));
            poe(f("ORIGEM"), QStringLiteral("D"));
        }
        for (TDBEdit* e : numeracao)
            habilita(e, false);
    } else {
        if (novo)
            poe(f("ORIGEM"), QStringLiteral("M"));
        // The edits are unlocked explicitly, because a category chosen earlier on the same screen
        // may have locked them.
        for (TDBEdit* e : numeracao)
            habilita(e, true);
        const QString situacao = browse ? browse->Q_Nota_Entrada->FieldByName(QStringLiteral("SITUACAO"))->AsString() : QString();
        if (situacao != QLatin1String("F")) {
            Q_EspecieSerie->Close();
            Q_EspecieSerie->Open();
            // A saved invoice keeps its series and species: the model's defaults fill new ones.
            auto e = [this](const char* n) { return Q_EspecieSerie->FieldByName(QString::fromLatin1(n)); };
            if (novo && !e("SERIE_PADRAO")->IsNull())
                poe(f("SERIE"), e("SERIE_PADRAO")->Value());
            if (novo && !e("ESPECIE_PADRAO")->IsNull())
                poe(f("ESPECIE"), e("ESPECIE_PADRAO")->Value());
            // Both columns are tested because the formatted series comes from the default one: a
            // mask without a default series leaves nothing to format.
            if (novo && !e("FORMATO_SERIE")->IsNull() && !e("SERIE_PADRAO")->IsNull())
                poe(f("SERIE"), e("SERIE_FORMATADA")->Value());
            if (novo && vNFE_Produtor_Rural == 1) {
                // Q_Parametros is open at this point, since step 13 reopened it under the same
                // rural producer condition.
                poe(f("ESPECIE"), Q_Parametros->FieldByName(QStringLiteral("ESPECIE_NFE_ENT_PRODUTOR_RURAL"))->Value());
                poe(f("SERIE"), Q_Parametros->FieldByName(QStringLiteral("SERIE_NFE_ENT_PRODUTOR_RURAL"))->Value());
            }
        }
    }
    // 29.
    tsDocumentosRelacionados->SetTabVisible(ci("RELACIONAR_DOCUMENTOS") == 1);
    // 30.
    {
        const bool material = ci("POSSUI_RECEPCAO_MATERIAL") == 1;
        // Any one of three flags shows the physical reception: its own, the boletim or the
        // material reception.
        const bool fisica = ci("POSSUI_RECEPCAO_FISICA") == 1 || ci("SOLICITAR_BOLETIM_OCORRENCIA") == 1 || material;
        grpRecepcaoFisica->SetVisible(fisica);
        // A material reception is shown by a single measure: the quantity columns disappear and
        // the weight columns take the caption "Quantidade". Otherwise both groups are visible and
        // the weights are headed "Kg".
        const bool soPeso = fisica && material;
        // A column missing from the view gives null and is skipped.
        for (const char* q : {"QTDE_NOTA", "QTDE_RECEPCAO", "QTDE_COMPLEMENTO", "QTDE_DEVOLUCAO", "DIFERENCA_QTDE"})
            if (TcxGridColumn* col = view_RecepcaoFisica->GetColumnByFieldName(QString::fromLatin1(q)))
                col->SetVisible(!soPeso);
        for (const char* p : {"PESO_NOTA", "PESO_RECEPCAO", "PESO_COMPLEMENTO", "PESO_DEVOLUCAO", "DIFERENCA_PESO"})
            if (TcxGridColumn* col = view_RecepcaoFisica->GetColumnByFieldName(QString::fromLatin1(p)))
                col->SetCaption(soPeso ? QStringLiteral("Quantidade") : QStringLiteral("Kg"));
    }
    // 31.
    v_nf_importacao_cat108 = ci("IMPORTACAO") == 1 && ci("PORTARIA_CAT108_2013") == 1;
}

// F3 does nothing while the category button is disabled, the same rule as the shared f3 handler.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit28KeyDown(QObject*, TKey& Key)
{
    if (Key == VK_F3 && b_categoria->Enabled())
        b_categoria->Click();
}

void TF_Nota_Entrada_Detalhe_Novo::b_categoriaClick(QObject*)
{
    MainTable->FieldByName(QStringLiteral("CODIGO_FUNCIONARIO"))->Clear();
    MainTable->FieldByName(QStringLiteral("NOME"))->Clear();
    if (!DBEdit28->CanFocus())
        return;
    // Reached only if the edit can take the focus; the searches that use foca open their list in
    // either case.
    DBEdit28->SetFocus();
    // The filter is the one step 5 of DBEdit28Exit uses, so a category picked here also gets its
    // name there. The 2 returns the key from the second column.
    const Variant r = pesquisaGlobal(
        {QStringLiteral("SELECT t.descricao \"Descrição\", t.Sequencial_Categoria_Entrada \"Código\""),
         QStringLiteral("  FROM KORVEL_MAT.Categoria_Nota_Entrada t"),
         QStringLiteral(" WHERE t.ATIVA = 1"),
         QStringLiteral("   AND ((T.UTILIZA_PERMISSAO_USUARIO = 0) OR (T.UTILIZA_PERMISSAO_USUARIO = 1 AND EXISTS(SELECT 1 FROM KORVEL_MAT.CATEGORIA_ENTRADA_USUARIO Z WHERE Z.SEQUENCIAL_CATEGORIA_ENTRADA = T.SEQUENCIAL_CATEGORIA_ENTRADA AND Z.USUARIO = USER)))")},
        2, false);
    if (r.IsNull())
        return;
    if (!emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->SetValue(r);
    // With the button as sender the whole category exit runs except step 38, so the focus stays on
    // the category edit.
    DBEdit28Exit(b_categoria);
}

// --- partner switch, tabs and access key --------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::HabilitaFornecedorOuCliente(int Devolucao)
{
    // Expects 1 for a client; other values mean a supplier. It changes what the controls are bound
    // to and leaves the invoice's values alone, so the caller empties the unused partner.
    const bool cliente = Devolucao == 1;
    Label1->SetCaption(cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"));
    // This binding also serves as the record of the current mode: b_propriedadeClick and
    // b_NF_OrigemClick read it back to choose their statement and fields.
    DBEdit1->SetDataField(cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"));
    DBEdtCNPJPessoa->SetDataField(cliente ? QStringLiteral("CGC_CLIENTE") : QStringLiteral("CGC_FORNECEDOR"));
    lblNomeFornecedor->SetDataField(cliente ? QStringLiteral("RAZAO_SOCIAL_CLIENTE") : QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"));
}

void TF_Nota_Entrada_Detalhe_Novo::desabilitaTransporte()
{
    // Locks the transport block by disabling its panel; the edits are then given the menu colour
    // so that they look locked as well.
    PnlTransporte->SetEnabled(false);
    cbTipoFrete->SetColor(clMenu());
    for (TControl* l : std::initializer_list<TControl*>{lblModalidadeFrete, lblModalidadeTransporte, lblTransportadora, lblPlacaVeiculo,
                                                       lblMunicipioOrigem, lblMunicipioDestino, lblQuantidadeVolumes, lblEspecieVolumes})
        l->SetEnabled(false);
    for (TControl* e : std::initializer_list<TControl*>{DBEdit17, DBEdit13, edtPlacaVeiculo, edtUFPlaca, DBEdit19, DBEdit22,
                                                       edtQuantidadeVolumes, edtEspecieVolumes})
        e->SetColor(clMenu());
    // Disabling b_transportadora has a second effect: DBEdit13Exit returns early, so a locked
    // carrier is not checked again.
    for (TControl* t : std::initializer_list<TControl*>{lblDescricaoModalidade, lblNomeTransportadora, lblCidadeOrigem, lblCidadeDestino,
                                                       b_modalidade, b_transportadora, btnCidadeOrigem, btnCidadeDestino})
        t->SetEnabled(false);
}

void TF_Nota_Entrada_Detalhe_Novo::habilitaTransporte()
{
    // The reverse of desabilitaTransporte. The whole panel is enabled first and the individual
    // controls follow, because the other method disabled labels, texts and buttons one by one.
    HabilitaControles(PnlTransporte, true);
    PnlTransporte->SetEnabled(true);
    cbTipoFrete->SetColor(clWindow());
    for (TControl* l : std::initializer_list<TControl*>{lblTransportadora, lblPlacaVeiculo, lblMunicipioOrigem, lblMunicipioDestino,
                                                       lblQuantidadeVolumes, lblEspecieVolumes})
        l->SetEnabled(true);
    for (TControl* e : std::initializer_list<TControl*>{DBEdit17, DBEdit13, edtPlacaVeiculo, edtUFPlaca, DBEdit19, DBEdit22,
                                                       edtQuantidadeVolumes, edtEspecieVolumes}) {
        e->SetEnabled(true);
        // The edits copy the colour of cbTipoFrete, which was set to the window colour a few lines
        // above; that line has to come first.
        e->SetColor(cbTipoFrete->Color());
    }
    for (TControl* t : std::initializer_list<TControl*>{lblDescricaoModalidade, lblNomeTransportadora, lblCidadeOrigem, lblCidadeDestino,
                                                       b_modalidade, b_transportadora, btnCidadeOrigem, btnCidadeDestino})
        t->SetEnabled(true);
    // The modality labels follow the freight modality's own state.
    lblModalidadeFrete->SetEnabled(cbTipoFrete->Enabled());
    lblModalidadeTransporte->SetEnabled(cbTipoFrete->Enabled());
}

// Decides how much of the transport block is open. Models outside the transport list leave it all
// open. For the others the block starts locked and is opened according to the modality set up for
// the category and the invoice's status. Nothing happens while the tab is hidden.
void TF_Nota_Entrada_Detalhe_Novo::configuraAbaTransporte()
{
    if (!tbsTransporte->TabVisible())
        return;
    TDataSet* nota = MainTable;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    const QString modelo = f("CODIGO_MODELO_DOCUMENTO")->AsString();
    // 1.
    if (!nota_entrada_detalhe_novo_categoria_local::modeloTransporte(modelo)) {
        habilitaTransporte();
        return;
    }
    // 2.
    if (!emEdicao(nota))
        return;
    // Locks first, so each path below only has to open what it allows.
    desabilitaTransporte();
    // Closed and opened again so that the row is not left over from the previous category.
    Q_ModalidadeTransporte->Close();
    Q_ModalidadeTransporte->Open();
    const QString situacao = f("SITUACAO")->AsString();
    // True if neither the category nor the model changed since the last run. The defaults below
    // are written only when it is false, so reopening an unchanged invoice does not overwrite its
    // freight type and modality. This is why the callers update both old values after this method.
    const bool mesmos = v_sequencial_categoria_entrada_old == f("SEQUENCIAL_CATEGORIA_ENTRADA")->AsFloat()
                        && v_codigo_modelo_documento_old == modelo;
    if (!Q_ModalidadeTransporte->IsEmpty()) {
        const QString tipoFrete = Q_ModalidadeTransporte->FieldByName(QStringLiteral("tipo_frete"))->AsString().trimmed();
        if (!tipoFrete.isEmpty()) {
            // A freight type fixed by the setup is not the user's to choose, so the box is locked
            // before the value is written.
            cbTipoFrete->SetEnabled(false);
            cbTipoFrete->SetColor(clMenu());
            lblModalidadeFrete->SetEnabled(false);
            // Opened only if it is closed, so that the freight list is loaded for the box showing
            // the value.
            if (!Q_ModalidadeFrete->Active())
                Q_ModalidadeFrete->Open();
            if (!mesmos)
                poe(f("TIPO_FRETE"), tipoFrete);
        } else {
            cbTipoFrete->SetEnabled(true);
            cbTipoFrete->SetColor(clWindow());
            lblModalidadeFrete->SetEnabled(true);
        }
        const QString modalidade = Q_ModalidadeTransporte->FieldByName(QStringLiteral("id_modalidade_transporte"))->AsString().trimmed();
        if (!modalidade.isEmpty()) {
            if (!mesmos) {
                // The category names the modality by its key; the edit shows its code.
                auto m = abre({QStringLiteral("SELECT codigo_modalidade_transporte FROM KORVEL_MAT.modalidade_transporte WHERE id_modalidade_transporte = :id")},
                              {{QStringLiteral("id"), Q_ModalidadeTransporte->FieldByName(QStringLiteral("id_modalidade_transporte"))->Value()}});
                // If the key has no row, the key's own text is written as the code; DBEdit17Exit
                // then looks it up and refuses it if it is unknown.
                poe(f("CODIGO_MODALIDADE_TRANSPORTE"), m->IsEmpty() ? Variant(modalidade) : m->Fields(0)->Value());
                // Fills the key, description and plate flag from the code just written, as leaving
                // the edit would.
                DBEdit17Exit(this);
            }
            // The first letter of the status decides: C, F or R keeps the block locked. Other
            // statuses open it, and so does an empty one, whose left part is empty too.
            const QString primeira = situacao.left(1);
            if (primeira != QLatin1String("C") && primeira != QLatin1String("F") && primeira != QLatin1String("R"))
                habilitaTransporte();
        } else {
            lblModalidadeTransporte->SetEnabled(true);
            DBEdit17->SetEnabled(true);
            DBEdit17->SetColor(clWindow());
        }
    } else if (situacao != QLatin1String("F")) {
        // With no modality row for the category, the block is open for every status except "F".
        habilitaTransporte();
    } else {
        desabilitaTransporte();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::configuraAbaEnergia()
{
    TDataSet* nota = MainTable;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    if (!nota_entrada_detalhe_novo_categoria_local::modeloEnergia(f("CODIGO_MODELO_DOCUMENTO")->AsString())) {
        // Empty counts as no connection type and no voltage group already.
        if (emEdicao(nota)) {
            // The fields are written only when they hold something other than 0. A null already
            // counts as 0, so merely viewing the tab of another model does not alter the record.
            for (const char* campo : {"CODIGO_TIPO_LIGACAO", "CODIGO_GRUPO_TENSAO"})
                if (inteiro(f(campo)) != 0)
                    poe(f(campo), 0);
        }
        tbsEnergia->SetTabVisible(false);
        return;
    }
    tbsEnergia->SetTabVisible(true);
    // The defaults come from the materials parameters of the invoice's company. Outside edit state
    // the tab is shown but no default is filled in.
    auto q = abre({QStringLiteral("SELECT CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO FROM KORVEL_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA =:codigo_empresa")},
                  {{QStringLiteral("codigo_empresa"), f("CODIGO_EMPRESA")->Value()}});
    if (q->IsEmpty() || !emEdicao(nota))
        return;
    for (const char* campo : {"CODIGO_TIPO_LIGACAO", "CODIGO_GRUPO_TENSAO"}) {
        TField* padrao = q->FieldByName(QString::fromLatin1(campo));
        // A default fills a field that is null or 0 and does not replace a choice: with default 2,
        // an empty field becomes 2 and a field at 3 stays 3. A default of 0 or less is ignored.
        if (inteiro(f(campo)) == 0 && inteiro(padrao) > 0)
            poe(f(campo), padrao->Value());
    }
}

void TF_Nota_Entrada_Detalhe_Novo::ExibeChaveAcesso()
{
    // Allows typing the access key only for an electronic model on an invoice that is not printed
    // here. It reads IMPRIME_NOTA and ID_MODELO_DOCUMENTO_EFD from the invoice, so both must be
    // written before the call, as steps 9 and 10 do.
    Variant eletronico;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.MODELO_DOCUMENTO_EFD"), QStringLiteral("ELETRONICO"),
                                  QStringLiteral("ID_MODELO_DOCUMENTO_EFD"), eletronico,
                                  MainTable->FieldByName(QStringLiteral("ID_MODELO_DOCUMENTO_EFD"))->Value());
    const bool digitada = inteiro(MainTable->FieldByName(QStringLiteral("IMPRIME_NOTA"))) == 0 && inteiro(eletronico) == 1;
    habilita(DBEdit_ChaveAcessoNFe, digitada);
}

bool TF_Nota_Entrada_Detalhe_Novo::usaRegraFinanceiraDevolucao()
{
    // Tells whether the entry date has reached the configured start of the financial return rule.
    // Without a configured start, or without a valid date, the answer is false.
    const Variant inicio = configuracao("INICIO_NOVA_DEV_FINANCEIRA");
    if (inicio.IsNull())
        return false;
    // The control's text is read and not the field, so a date just typed counts already.
    const QString texto = DBDateEdit1->Text().trimmed();
    // The text must match day, month and four-digit year. An empty or half-typed date is invalid
    // and gives false below.
    const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        return false;
    // Turns the date into a count of days from 30 December 1899, the base of Delphi dates, to
    // compare it with the configured value: 1 January 2000 gives 36526.
    const double dia = double(QDate(1899, 12, 30).daysTo(data));
    // The time of day is dropped from the start: a start of 36526.5 becomes 36526, so an entry on
    // that same day already falls under the rule.
    return dia >= std::floor(inicio.AsDateTime());
}

// --- document model and series ------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::DBEdtModeloDocumentoExit(QObject*)
{
    TDataSet* nota = MainTable;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    // The field is read once here, and the later steps compare this text with
    // v_codigo_modelo_documento_old to find out whether the model really changed.
    const QString modelo = f("CODIGO_MODELO_DOCUMENTO")->AsString();
    // 1.
    if (!modelo.isEmpty()) {
        auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ Descricao, id_modelo_documento_efd FROM KORVEL_fis.modelo_documento_efd WHERE codigo = :codigo")},
                      {{QStringLiteral("codigo"), Variant(modelo)}});
        if (!q->IsEmpty()) {
            poe(f("DESCRICAO_MODELO_DOCUMENTO"), q->FieldByName(QStringLiteral("DESCRICAO"))->Value());
            poe(f("ID_MODELO_DOCUMENTO_EFD"), q->FieldByName(QStringLiteral("ID_MODELO_DOCUMENTO_EFD"))->Value());
            // The energy tab depends on the model alone, so it is set on each valid exit; the
            // transport tab follows only when the model changed.
            configuraAbaEnergia();
            if (modelo != v_codigo_modelo_documento_old) {
                if (!nota_entrada_detalhe_novo_categoria_local::modeloTransporte(modelo) && NFeEstorno != 1) {
                    tbsTransporte->SetTabVisible(false);
                    // Freight data are emptied only on leaving a transport model. Going from "57"
                    // to "55" hides the tab and clears the three fields; going from "55" to "01"
                    // hides it and leaves them alone.
                    if (nota_entrada_detalhe_novo_categoria_local::modeloTransporte(v_codigo_modelo_documento_old)) {
                        limpa(f("TIPO_FRETE"));
                        limpa(f("CODIGO_MODALIDADE_TRANSPORTE"));
                        limpa(f("DESCRICAO_MODALIDADE_TRANSP"));
                    }
                } else {
                    // The tab has to be visible before configuraAbaTransporte is called, as that
                    // method returns at once when it is hidden.
                    tbsTransporte->SetTabVisible(true);
                    configuraAbaTransporte();
                }
                exibePageControlInferior();
            }
            sugereTransportadoraCTe();
            // Updated after the calls above, because configuraAbaTransporte must still see the
            // earlier model to know that the defaults are due.
            v_codigo_modelo_documento_old = modelo;
        } else {
            // The description and key of the earlier model are removed before the refusal, so they
            // do not stand beside a code they do not belong to. The typed code stays for
            // correction.
            limpa(f("DESCRICAO_MODELO_DOCUMENTO"));
            limpa(f("ID_MODELO_DOCUMENTO_EFD"));
            MessageDlg(QStringLiteral("Modelo do Documento inválido ou não cadastrado!"), mtWarning, {mbOK});
            if (edtModeloDocumento->CanFocus())
                edtModeloDocumento->SetFocus();
            Abort();
        }
    } else {
        // 2.
        limpa(f("DESCRICAO_MODELO_DOCUMENTO"));
        // An empty model is accepted, without the key or description of the one before. The steps
        // below still run for it.
        limpa(f("ID_MODELO_DOCUMENTO_EFD"));
    }
    // 3.
    ExibeChaveAcesso();
    exibeConsultaSefaz();
    if (PnConsultaChaveAcesso->Visible()) {
        // The stored key is cleared first, otherwise an unchanged access key would not be
        // consulted again under the new model.
        v_ChaveAcessoNfe.clear();
        ErroChaveAcessoSefaz = QStringLiteral("N");
        DBEdit_ChaveAcessoNFeExit(edtModeloDocumento);
    }
    // 4.
    if (modelo != QLatin1String("55"))
        ErroChaveAcessoSefaz = QStringLiteral("N");
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit3Exit(QObject*)
{
    // Formats the typed series by the model's mask. Without an open Q_EspecieSerie, or without a
    // mask in it, the series stays as typed.
    if (!Q_EspecieSerie->Active() || Q_EspecieSerie->IsEmpty() || Q_EspecieSerie->FieldByName(QStringLiteral("FORMATO_SERIE"))->IsNull())
        return;
    // Read from the edit's text, trimmed; a blank series is not formatted, and the database
    // conversion is not called for it.
    const QString serie = DBEdit3->Text().trimmed();
    if (serie.isEmpty())
        return;
    // A series that is no number is refused by the database's conversion.
    auto q = abre({QStringLiteral("SELECT LTRIM(TO_CHAR(TO_NUMBER(:SERIE), EF.FORMATO_SERIE)) SERIE_FORMATADA FROM KORVEL_FIS.MODELO_DOCUMENTO_EFD EF WHERE EF.CODIGO = :CODIGO")},
                  {{QStringLiteral("SERIE"), Variant(serie)},
                   {QStringLiteral("CODIGO"), MainTable->FieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO"))->Value()}});
    // No row means the invoice's model code was not found, and the series stays as typed.
    if (q->IsEmpty())
        return;
    // With mask 000 the text "1" comes back as "001". A value already in that form comes back the
    // same, so leaving the edit again changes nothing.
    const Variant formatada = q->Fields(0)->Value();
    if (!emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("SERIE"))->SetValue(formatada);
    // The edit is given the formatted text as well as the field, so that it shows at once what the
    // invoice now holds.
    DBEdit3->SetText(formatada.AsString());
}

} // namespace korvel::invoices
