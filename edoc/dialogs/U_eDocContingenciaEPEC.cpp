/*
 * Lists documents whose forma_emissao is 4 and sends the marked ones to the manager, either as
 * they stand or after building them again. The query fills the grid and carries the totals the
 * counters show, while its open and scroll events keep the labels current. Both action buttons
 * lead to processarNotas, which writes the marked ids to lists in the database, hands over to the
 * manager, copies its log and reopens the query. List 2 has to be emptied when the dialog is
 * created and then grows with each run, because the query uses it to keep processed documents in
 * view. The flag vEnviandoSefaz and the counter qtdEnvio are shared between the run and the scroll
 * event.
 */
#include "edoc/dialogs/U_eDocContingenciaEPEC.h"

#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/toolbar_strip.h"
#include "platform/core/exceptions.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

#include <QTextCharFormat>
#include <QTextCursor>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {
namespace edoccontingenciaepec_local {

// The vertical position and height are fixed for the selection strip: 4 + 26 = 30 fits its height
// of 34. The caller spaces the buttons itself, so one at x = 8 with w = 90 ends at 98 and the next
// starts at 102.
TSpeedButton* botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica, int x, int w)
{
    auto* b = new TSpeedButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    b->SetHint(dica);
    b->SetBounds(x, 4, w, 26);
    return b;
}

// The width is fixed at 220, so callers must place the labels at least that far apart: one at 8
// ends at 228, before the next at 240. No text is set here; atualizaContadores writes it.
TLabel* contador(QWidget* pai, const char* nome, int x)
{
    auto* l = new TLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->SetBounds(x, 8, 220, 18);
    return l;
}

} // namespace edoccontingenciaepec_local
} // namespace

TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(TF_eDoc* manager, QWidget* owner) : TF_DetailGrid5(owner), manager_(manager)
{
    setObjectName(QStringLiteral("F_eDocContingenciaEPEC"));
    SetCaption(QStringLiteral("Documentos em Contingência EPEC não Autorizados"));
    SetClientSize(1100, 560);
    // These inherited buttons are hidden rather than removed. Closing goes through b_SairEPEC
    // below, and the inherited B_Grava is kept as the transmit button.
    B_Novo->SetVisible(false);
    B_Sair->SetVisible(false);
    b_Resolver = framework::AddToolbarButton(ToolBar1, QStringLiteral("b_Resolver"), QStringLiteral("&Resolver"), QStringLiteral("Resolver NFe"));
    b_localiza = framework::AddToolbarButton(ToolBar1, QStringLiteral("b_localiza"), QStringLiteral("&Localiza"), QStringLiteral("Localizar NFe"));
    b_SairEPEC = framework::AddToolbarButton(ToolBar1, QStringLiteral("b_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                                             framework::ToolbarGlyph::Close);
    // The handler already installed is copied first and called from the new one. Assigning
    // OnCreate directly would drop whatever the base form does at creation. FormCreate runs after
    // it, so the caption it gives B_Grava is the one that stays.
    auto criacaoBase = OnCreate;
    OnCreate = [this, criacaoBase](QObject* s) {
        if (criacaoBase)
            criacaoBase(s);
        FormCreate(s);
    };

    auto* topo = new TPanel(this);
    topo->setObjectName(QStringLiteral("pnlContadores"));
    topo->SetBevelOuter(bvNone);
    topo->SetAlign(alTop);
    topo->SetHeight(32);
    lblEnviados = edoccontingenciaepec_local::contador(topo, "lblEnviados", 8);
    lblAutorizados = edoccontingenciaepec_local::contador(topo, "lblAutorizados", 240);
    lblErros = edoccontingenciaepec_local::contador(topo, "lblErros", 472);
    lblErros->setStyleSheet(QStringLiteral("color: red;"));

    auto* progresso = new TGroupBox(this);
    progresso->setObjectName(QStringLiteral("GroupBoxProgresso"));
    progresso->SetCaption(QStringLiteral("Progresso"));
    progresso->SetAlign(alBottom);
    progresso->SetHeight(130);
    RichProgresso = new TRichEdit(progresso);
    RichProgresso->setObjectName(QStringLiteral("RichProgresso"));
    RichProgresso->SetAlign(alClient);
    RichProgresso->setReadOnly(true);

    auto* barra = new TPanel(this);
    barra->setObjectName(QStringLiteral("pnlSelecao"));
    barra->SetBevelOuter(bvNone);
    barra->SetAlign(alBottom);
    barra->SetHeight(34);
    b_SelecionarTodos = edoccontingenciaepec_local::botao(barra, "b_SelecionarTodos", QStringLiteral("Todos"), QStringLiteral("Selecionar Todos"), 8, 90);
    b_DesmarcarTodos = edoccontingenciaepec_local::botao(barra, "b_DesmarcarTodos", QStringLiteral("Nenhum"), QStringLiteral("Desmarcar Todos"), 102, 90);
    b_InverterSelecao = edoccontingenciaepec_local::botao(barra, "b_InverterSelecao", QStringLiteral("Inverter"), QStringLiteral("Inverter Seleção"), 196, 90);

    // SEL is computed by the query, so every reopening resets the marks: states P, D and R come
    // back marked, others unmarked. A document that reached A is thus listed through list 2 but
    // not sent again by default. The three totals are window sums over the whole result, so any
    // row can supply them. List 2 lifts the state condition alone; forma_emissao = 4 and the
    // permitted companies still apply to processed documents.
    Q_Nota = new TQuery(this);
    Q_Nota->setObjectName(QStringLiteral("Q_Nota"));
    Q_Nota->SetDatabaseName(QStringLiteral("Data_Base"));
    // Marks stay in the list: nothing of it is ever written back.
    Q_Nota->SetCachedUpdates(true);
    // Documents of the companies the user may see; those processed since the dialog was created
    // stay listed whatever their state became.
    Q_Nota->SQL().SetText(QStringLiteral(
        "SELECT CASE WHEN nf.situacao IN ('P','D','R') THEN 1 ELSE 0 END sel,"
        "       NVL(m.codigo, '55') modelo, nf.especie, nf.serie, nf.numero_documento,"
        "       SUBSTR(KORVEL_NFE.DESCRICAO_SITUACAO(nf.situacao), 1, 100) Situacao_nota,"
        "       SUBSTR(KORVEL_NFE.DESCRICAO_FORMA_EMISSAO(nf.forma_emissao), 1, 100) Modo,"
        "       nf.categoria, nf.id_entidade_dest, nf.nome_dest, nf.data_emissao, nf.data_saida_entrada, nf.valor_total,"
        "       nf.id_nota_fiscal, nf.peso_bruto,"
        "       nf.chave_acesso, nf.situacao, nf.codigo_empresa, nf.tipo_documento, nf.forma_emissao,"
        "       ent.codigo_entidade codigo_entidade_dest, ent.nome razao,"
        "       nf.usuario_criacao || ' ' || TO_CHAR(nf.data_criacao, 'DD/MM/YYYY HH24:MI:SS') criacao,"
        "       SUM(CASE WHEN nf.situacao IN ('R','P') THEN 1 ELSE 0 END) OVER () qtd_erros,"
        "       SUM(CASE WHEN nf.situacao = 'A' THEN 1 ELSE 0 END) OVER () qtd_autorizados,"
        "       COUNT(*) OVER () qtd_total"
        "  FROM KORVEL_NFE.NOTA_FISCAL nf"
        "  JOIN KORVEL_VEN.ENTIDADE ent ON ent.id_entidade = nf.id_entidade_dest"
        "  LEFT JOIN KORVEL_FIS.MODELO_DOCUMENTO_EFD m ON m.id_modelo_documento_efd = nf.id_modelo_documento_efd"
        " WHERE nf.forma_emissao = 4"
        "   AND (nf.situacao IN ('P','R') OR nf.id_nota_fiscal IN (SELECT numero FROM KORVEL.CLAUSULA_IN WHERE chave = 2))"
        "   AND nf.codigo_empresa IN (SELECT ep.codigo_empresa FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()) ep)"
        " ORDER BY nf.numero_documento"));
    // Both events are needed: opening refreshes the labels for a new result, and scrolling also
    // advances the sent counter during a run.
    Q_Nota->AfterOpen = [this](TDataSet*) { Q_NotaAfterOpen(); };
    Q_Nota->AfterScroll = [this](TDataSet*) { Q_NotaAfterScroll(); };
    DS_Nota = new TDataSource(this);
    DS_Nota->setObjectName(QStringLiteral("DS_Nota"));
    DS_Nota->SetDataSet(Q_Nota);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->AddColumn(QStringLiteral("SEL"), QString(), 26);
    DBGrid1->AddColumn(QStringLiteral("MODELO"), QStringLiteral("Mod."), 40);
    DBGrid1->AddColumn(QStringLiteral("ESPECIE"), QStringLiteral("Esp."), 40);
    DBGrid1->AddColumn(QStringLiteral("SERIE"), QStringLiteral("Serie "), 40);
    DBGrid1->AddColumn(QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Documento"), 75);
    DBGrid1->AddColumn(QStringLiteral("ID_NOTA_FISCAL"), QStringLiteral("Chave"), 60);
    DBGrid1->AddColumn(QStringLiteral("MODO"), QStringLiteral("Modo "), 150);
    DBGrid1->AddColumn(QStringLiteral("SITUACAO_NOTA"), QStringLiteral("Situação"), 110);
    DBGrid1->AddColumn(QStringLiteral("CODIGO_ENTIDADE_DEST"), QStringLiteral("Destinatário"), 80);
    DBGrid1->AddColumn(QStringLiteral("NOME_DEST"), QStringLiteral("Razão Social"), 190);
    DBGrid1->AddColumn(QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), 80);
    DBGrid1->AddColumn(QStringLiteral("DATA_SAIDA_ENTRADA"), QStringLiteral("Saída/Entrada"), 80);
    DBGrid1->AddColumn(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"), 80);
    DBGrid1->AddColumn(QStringLiteral("CATEGORIA"), QStringLiteral("Categoria "), 70);
    DBGrid1->AddColumn(QStringLiteral("CRIACAO"), QStringLiteral("Usuário Criação"), 150);
    DBGrid1->AddColumn(QStringLiteral("CHAVE_ACESSO"), QStringLiteral("Chave de Acesso"), 300);
    // Starts at 1 so that column 0, the SEL mark, stays editable while the document data can't be
    // typed over.
    for (int i = 1; i < DBGrid1->ColumnCount(); ++i)
        DBGrid1->Columns(i)->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Nota);

    OnShow = [this](QObject* s) { FormShow(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    b_Resolver->OnClick = [this](QObject* s) { b_ResolverClick(s); };
    b_localiza->OnClick = [this](QObject* s) { b_localizaClick(s); };
    b_SairEPEC->OnClick = [this](QObject*) { Close(); };
    // The argument is the mark to set, 1 or 0; 2 asks marcarNotas to flip the present mark.
    b_SelecionarTodos->OnClick = [this](QObject*) { marcarNotas(1); };
    b_DesmarcarTodos->OnClick = [this](QObject*) { marcarNotas(0); };
    b_InverterSelecao->OnClick = [this](QObject*) { marcarNotas(2); };
}

TF_eDocContingenciaEPEC::~TF_eDocContingenciaEPEC() = default;

void TF_eDocContingenciaEPEC::FormCreate(QObject*)
{
    B_Grava->SetCaption(QStringLiteral("&Transmitir"));
    B_Grava->SetHint(QStringLiteral("Transmitir NFe"));
    vEnviandoSefaz = false;
    qtdEnvio = 0;
    // Empties the list of processed documents before FormShow opens the query that reads it.
    // Without this, ids left in the list would show up as documents processed in this dialog.
    U_Rotinas_BD::LimpaClausulaIn(2);
}

void TF_eDocContingenciaEPEC::FormShow(QObject* Sender)
{
    // The base form's own show handling runs before the query is opened and its events start
    // touching the labels.
    TF_DetailGrid5::FormShow(Sender);
    b_localizaClick(Sender);
}

// Closing first forces the query to run again, which picks up new states and ids added to list 2.
// Marks changed by hand are lost, since SEL is computed afresh.
void TF_eDocContingenciaEPEC::b_localizaClick(QObject*)
{
    Q_Nota->Close();
    Q_Nota->Open();
}

void TF_eDocContingenciaEPEC::atualizaContadores()
{
    // Without a current row there is no field to read the totals from, so a closed or empty query
    // gives 0 for all three.
    const bool linha = Q_Nota->Active() && !Q_Nota->IsEmpty();
    // Reads from whichever row is current, which works because the totals are the same on all
    // rows. Documents in state D enter the total but neither of the other two counts.
    auto campo = [&](const char* nome) { return linha ? Q_Nota->FieldByName(QString::fromLatin1(nome))->AsInteger() : 0; };
    const qint64 total = campo("QTD_TOTAL");
    lblEnviados->SetCaption(QStringLiteral("Documentos Enviados: ") + QString::number(qtdEnvio) + QStringLiteral(" / ") + QString::number(total));
    lblAutorizados->SetCaption(QStringLiteral("Autorizados: ") + QString::number(campo("QTD_AUTORIZADOS")));
    lblErros->SetCaption(QStringLiteral("Com Erro: ") + QString::number(campo("QTD_ERROS")));
}

void TF_eDocContingenciaEPEC::Q_NotaAfterOpen() { atualizaContadores(); }

void TF_eDocContingenciaEPEC::Q_NotaAfterScroll()
{
    // Counts cursor moves while a run is in progress; ordinary browsing leaves the counter alone.
    if (vEnviandoSefaz)
        ++qtdEnvio;
    const int total = Q_Nota->IsEmpty() ? 0 : int(Q_Nota->FieldByName(QStringLiteral("QTD_TOTAL"))->AsInteger());
    // Keeps the label from showing more sent than listed: with 3 rows, a fourth move still gives 3
    // / 3. An empty result brings the counter back to 0.
    qtdEnvio = qMin(qtdEnvio, total);
    atualizaContadores();
}

// Takes 1 to mark, 0 to unmark and 2 to invert, and applies it to the whole list, not just the
// current row. The cursor ends on the first row.
void TF_eDocContingenciaEPEC::marcarNotas(int modo)
{
    if (!Q_Nota->Active())
        Q_Nota->Open();
    Q_Nota->First();
    for (Q_Nota->First(); !Q_Nota->Eof(); Q_Nota->Next()) {
        TField* sel = Q_Nota->FieldByName(QStringLiteral("SEL"));
        const int atual = int(sel->AsInteger());
        // With modo 2 a mark of 1 becomes 0 and anything else becomes 1; otherwise modo itself is
        // the new mark.
        const int novo = modo == 2 ? (atual == 1 ? 0 : 1) : modo;
        // Rows that already hold the wanted mark are passed over, which spares them a needless
        // edit and post.
        if (novo == atual)
            continue;
        Q_Nota->Edit();
        sel->SetAsInteger(novo);
        Q_Nota->Post();
    }
    Q_Nota->First();
}

// Switches the two buttons that start a run, so that a second one can't be started from them while
// the first is going.
void TF_eDocContingenciaEPEC::habilitarComponentes(bool habilitar)
{
    B_Grava->SetEnabled(habilitar);
    b_Resolver->SetEnabled(habilitar);
}

void TF_eDocContingenciaEPEC::adicionarProgresso(const QString& texto, const QColor& cor)
{
    // The last argument asks for bold: any colour but black is written bold, so the red waiting
    // notice stands out from the closing line.
    RichProgresso->AppendColored(texto, cor, cor != QColor(Qt::black));
}

void TF_eDocContingenciaEPEC::B_GravaClick(QObject*) { processarNotas(false); }
void TF_eDocContingenciaEPEC::b_ResolverClick(QObject*) { processarNotas(true); }

// Shared by both buttons. With resolver true each marked document is rebuilt before it is handed
// over; the rest of the run is identical.
void TF_eDocContingenciaEPEC::processarNotas(bool resolver)
{
    habilitarComponentes(false);
    vEnviandoSefaz = true;
    // Restores the buttons and the flag from a destructor, so it also happens when a database call
    // or the manager throws. Otherwise the buttons would stay disabled and later scrolling would
    // go on raising the sent counter. The focus moves to the log only if it can take it.
    struct Restaura {
        TF_eDocContingenciaEPEC* f;
        ~Restaura()
        {
            f->habilitarComponentes(true);
            f->vEnviandoSefaz = false;
            if (f->RichProgresso->CanFocus())
                f->RichProgresso->setFocus();
        }
    } restaura{this};

    if (!Q_Nota->Active())
        Q_Nota->Open();
    // Lists 1 and 10 start empty for each run. List 2 is left alone, because it gathers the
    // documents of all runs since the dialog was created.
    U_Rotinas_BD::LimpaClausulaIn(1);
    U_Rotinas_BD::LimpaClausulaIn(10);
    int marcadas = 0;
    for (Q_Nota->First(); !Q_Nota->Eof(); Q_Nota->Next()) {
        if (Q_Nota->FieldByName(QStringLiteral("SEL"))->AsInteger() != 1)
            continue;
        // Rebuilding comes before the id enters the lists. If it throws, the run ends there and
        // the manager isn't called, but documents rebuilt earlier in the loop are already
        // committed.
        if (resolver)
            regerarNotaFiscal(int(Q_Nota->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger()));
        const Variant id(Q_Nota->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat());
        U_Rotinas_BD::InsereClausulaIn(1, id);
        U_Rotinas_BD::InsereClausulaIn(2, id);
        ++marcadas;
    }
    // The scan above moved the cursor with vEnviandoSefaz set, so the scroll event has been
    // counting rows. That count is discarded here.
    qtdEnvio = 0;
    RichProgresso->clear();
    adicionarProgresso(QStringLiteral("Aguarde o processamento em vermelho"), QColor(Qt::red));

    // The manager resolves the marked documents only: an unmarked one stays as it is.
    manager_->Q_NFeSelecionada->Close();
    // Opened again after the lists are filled, so that it doesn't hand over rows fetched for an
    // earlier run.
    manager_->Q_NFeSelecionada->Open();
    manager_->visaoNFe->resolverNFeFacade(manager_->Q_NFeSelecionada);
    // This clears the log before copying, which removes the waiting notice; the closing line must
    // therefore come after it.
    copiarLogGerenciador();
    adicionarProgresso(QStringLiteral("Processo Concluído"), QColor(Qt::black));

    // The processed documents stay listed with their new state, and count as sent.
    b_localizaClick(this);
    const int total = Q_Nota->IsEmpty() ? 0 : int(Q_Nota->FieldByName(QStringLiteral("QTD_TOTAL"))->AsInteger());
    // Overwrites what the reopening may have added through the scroll event, as the flag is still
    // set. With 5 marked and 8 listed the label shows 5 / 8; if just 4 are still listed, it shows
    // 4 / 4.
    qtdEnvio = qMin(marcadas, total);
    atualizaContadores();
}

// The NF-e is built again from its originating document, header and then every line of it, and
// committed on its own; the replication mode is switched off again however the block ends.
void TF_eDocContingenciaEPEC::regerarNotaFiscal(int idNotaFiscal)
{
    // The outer loop runs once per row found, so an unknown id does nothing. The origin decides
    // which table supplies the lines: 'F' takes one branch, 'FEA' and 'FEM' one livestock table
    // each, and 'FE' passes both final tests and gets both. An origin that matches no branch has
    // its header generated and committed without lines. The inner block lets its handler switch
    // replication mode off and then raise the error again, so the caller sees the failure.
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral(
        "BEGIN\n"
        "  KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
        "  BEGIN\n"
        "    FOR n IN (SELECT sequencial_nota, origem FROM KORVEL_NFE.NOTA_FISCAL WHERE id_nota_fiscal = :p_id_nota_fiscal) LOOP\n"
        "      KORVEL_NFE.PKG_NOTA_FISCAL.GERAR_NFE(n.sequencial_nota, n.origem, 1);\n"
        "      IF n.origem = 'F' THEN\n"
        "        FOR i IN (SELECT sequencial_item_saida item FROM KORVEL_VEN.ITEM_SAIDA_PRODUTO\n"
        "                   WHERE sequencial_nota_saida = n.sequencial_nota ORDER BY sequencial_item_saida) LOOP\n"
        "          KORVEL_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.item, n.origem, 1);\n"
        "        END LOOP;\n"
        "      ELSIF n.origem = 'A' THEN\n"
        "        FOR i IN (SELECT sequencial_item_nota_servico item FROM KORVEL_MAT.ITEM_NOTA_SERVICO\n"
        "                   WHERE sequencial_nota_saida = n.sequencial_nota ORDER BY sequencial_item_nota_servico) LOOP\n"
        "          KORVEL_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.item, n.origem, 1);\n"
        "        END LOOP;\n"
        "      ELSIF n.origem = 'ES' THEN\n"
        "        FOR i IN (SELECT sequencial_item_entrada item FROM KORVEL_MAT.ITEM_ENTRADA\n"
        "                   WHERE sequencial_nota_entrada = n.sequencial_nota ORDER BY sequencial_item_entrada) LOOP\n"
        "          KORVEL_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.item, n.origem, 1);\n"
        "        END LOOP;\n"
        "      ELSIF n.origem = 'DS' THEN\n"
        "        FOR i IN (SELECT di.id_devolucao_cliente_item item FROM KORVEL_VEN.DEVOLUCAO_CLIENTE dc, KORVEL_VEN.DEVOLUCAO_CLIENTE_ITEM di\n"
        "                   WHERE dc.sequencial_nota_entrada = n.sequencial_nota\n"
        "                     AND di.id_devolucao_cliente = dc.id_devolucao_cliente\n"
        "                     AND EXISTS (SELECT 1 FROM KORVEL_VEN.DEVOLUCAO_CLIENTE_NOTA dn WHERE dn.id_devolucao_cliente = dc.id_devolucao_cliente)\n"
        "                   ORDER BY di.id_devolucao_cliente_item) LOOP\n"
        "          KORVEL_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.item, n.origem, 1);\n"
        "        END LOOP;\n"
        "      ELSIF n.origem = 'DE' THEN\n"
        "        FOR i IN (SELECT it.id_item_nota_devolucao item\n"
        "                    FROM KORVEL_MAT.NOTA_DEVOLUCAO nd, KORVEL_MAT.ENTRADA_NOTA_DEVOLUCAO en, KORVEL_PEC.ITEM_NOTA_DEVOLUCAO it\n"
        "                   WHERE nd.sequencial_nota_saida = n.sequencial_nota\n"
        "                     AND en.id_nota_devolucao = nd.id_nota_devolucao\n"
        "                     AND it.id_nota_devolucao = en.id_nota_devolucao\n"
        "                     AND it.sequencial_nota_entrada = en.sequencial_nota_entrada\n"
        "                   ORDER BY it.id_item_nota_devolucao) LOOP\n"
        "          KORVEL_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.item, n.origem, 1);\n"
        "        END LOOP;\n"
        "      END IF;\n"
        // A settlement's NF-e ('FE') carries the lines of both livestock tables.
        "      IF n.origem IN ('FEA', 'FE') THEN\n"
        "        FOR i IN (SELECT id_item_especie_nota item FROM KORVEL_PEC.ITEM_ESPECIE_NOTA\n"
        "                   WHERE sequencial_nota_entrada = n.sequencial_nota ORDER BY id_item_especie_nota) LOOP\n"
        "          KORVEL_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.item, n.origem, 1);\n"
        "        END LOOP;\n"
        "      END IF;\n"
        "      IF n.origem IN ('FEM', 'FE') THEN\n"
        "        FOR i IN (SELECT id_item_descricao_nota item FROM KORVEL_PEC.ITEM_DESCRICAO_NOTA\n"
        "                   WHERE sequencial_nota_entrada = n.sequencial_nota ORDER BY id_item_descricao_nota) LOOP\n"
        "          KORVEL_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(i.item, n.origem, 1);\n"
        "        END LOOP;\n"
        "      END IF;\n"
        "      COMMIT;\n"
        "    END LOOP;\n"
        "    KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
        "  EXCEPTION\n"
        "    WHEN OTHERS THEN\n"
        "      KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
        "      RAISE;\n"
        "  END;\n"
        "END;"));
    q.ParamByName(QStringLiteral("p_id_nota_fiscal"))->SetAsInteger(idNotaFiscal);
    q.ExecSQL();
}

void TF_eDocContingenciaEPEC::copiarLogGerenciador()
{
    // One addition in the colour and weight at the manager log's cursor, as that log shows it.
    const QTextCharFormat formato = manager_->RichProgresso->textCursor().charFormat();
    // The text is replaced, not extended, so the manager's whole log appears once however many
    // runs there were.
    RichProgresso->clear();
    // The log is copied as plain text, so one colour and weight apply to all of it, even if its
    // lines differed in the manager.
    RichProgresso->AppendColored(manager_->RichProgresso->toPlainText(), formato.foreground().color(), formato.fontWeight() >= QFont::Bold);
}

} // namespace korvel::edoc
