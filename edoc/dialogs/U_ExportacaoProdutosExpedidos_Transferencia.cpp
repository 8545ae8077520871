// The move of shipped boxes behind the transfer form's four buttons: each box goes to the target
// order's item for its product (or the item its product is part of), within one database or
// recreated in the other one, in one transaction with the items' recalculation and the label
// control.
#include "edoc/dialogs/U_ExportacaoProdutosExpedidos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDateTime>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {
namespace exportacaoprodutosexpedidos_transferencia_local {

using U_Rotinas_BD::NovaConsulta;

// Shows the message and then leaves through Abort, so code after a call to it never runs. The
// checks of a move rely on this: the exception travels up to TransferirEtiquetas, which undoes its
// part of the transaction and passes it on.
[[noreturn]] void erro(const QString& texto)
{
    MessageDlg(texto, mtError, {mbOK});
    Abort();
}

// Names a table in the database chosen by the flag: "KORVEL_VEN.PEDIDO" stays as it is when local
// and becomes "KORVEL_VEN.PEDIDO@MASTER" when remote.
QString emLink(const QString& tabela, bool remoto) { return remoto ? tabela + QStringLiteral("@MASTER") : tabela; }

// The target order's item for a box's product: the item of that product, or the item whose product
// has it as a child, one or two levels down the compositions.
QString sqlItemDestino(bool remoto)
{
    // Items and compositions are read from the same side, the target order's, because sequence
    // keys of one database mean nothing in the other.
    const QString ip = emLink(QStringLiteral("KORVEL_VEN.ITEM_PEDIDO"), remoto);
    const QString c = emLink(QStringLiteral("KORVEL_VEN.COMPOSICAO"), remoto);
    // An item of 0 switches this filter off and leaves the whole order open to the search; another
    // value accepts that item alone. It has to follow each of the three branches, otherwise a
    // branch without it could return an item the caller did not choose.
    const QString filtro = QStringLiteral("   AND ((:sequencial_item_pedido = 0) OR (ip.sequencial_item_pedido = :sequencial_item_pedido))\n");
    // Example: item 10 of the target order is product 500, 500 has child 600, and 600 has child
    // 700. A box of 500 matches here, a box of 600 matches the second branch, and a box of 700
    // matches the third through c (500 to 600) and c2 (600 to 700). A child of 700 would find
    // nothing. UNION folds an item reached by more than one branch into a single row.
    return QStringLiteral("SELECT ip.sequencial_item_pedido FROM %1 ip\n"
                          " WHERE ip.sequencial_pedido = :sequencial_pedido AND ip.sequencial_produto = :sequencial_produto_expedido\n")
               .arg(ip)
           + filtro
           + QStringLiteral("UNION\n"
                            "SELECT ip.sequencial_item_pedido FROM %1 ip, %2 c\n"
                            " WHERE ip.sequencial_pedido = :sequencial_pedido AND ip.sequencial_produto = c.sequencial_produto\n"
                            "   AND c.sequencial_produto_filho = :sequencial_produto_expedido\n")
                 .arg(ip, c)
           + filtro
           + QStringLiteral("UNION\n"
                            "SELECT ip.sequencial_item_pedido FROM %1 ip, %2 c, %2 c2\n"
                            " WHERE ip.sequencial_pedido = :sequencial_pedido AND ip.sequencial_produto = c.sequencial_produto\n"
                            "   AND c.sequencial_produto_filho = c2.sequencial_produto AND c2.sequencial_produto_filho = :sequencial_produto_expedido\n")
                 .arg(ip, c)
           + filtro;
}

// Used both as the INSERT's column list and as the SELECT's, so values and columns stay paired
// whatever the order here. A column that sqlCopia already names itself must not be added, since
// Oracle refuses a column listed twice in one INSERT.
const char* kColunasCopiadas = "id_lote, peso, numero_caixa, data_producao, sequencial_produto, quantidade, data_movimentacao, peso_embalagem,"
                               " distribuido, id_lote_validade, id_item_prateleira, codigo_almoxarifado, codigo_produto";

// A box recreated in the other database: a key of that database, the target item, the box's own
// facts, its receipt, sale-exit and current-account references emptied, released.
QString sqlCopia(bool paraRemoto)
{
    // Source and target are opposite sides: with paraRemoto the box is read from the local table
    // and written to the MASTER one, otherwise the reverse.
    const QString de = emLink(QStringLiteral("KORVEL_VEN.ITEM_PEDIDO_LOTE"), !paraRemoto);
    const QString para = emLink(QStringLiteral("KORVEL_VEN.ITEM_PEDIDO_LOTE"), paraRemoto);
    // The key comes from the sequence of the database that receives the row, so the box has a
    // different id_item_pedido_lote after the move.
    const QString chave = paraRemoto ? QStringLiteral("KORVEL_VEN.sq_item_pedido_lote.nextval@MASTER") : QStringLiteral("KORVEL_VEN.sq_item_pedido_lote.nextval");
    const QString lado = paraRemoto ? QStringLiteral("@MASTER") : QString();
    // One of the two suffixes is empty and the other is the link, whichever way the box goes, so
    // the paired calls below switch replication mode on in both databases and off again in both.
    const QString outro = paraRemoto ? QString() : QStringLiteral("@MASTER");
    // The INSERT reads the source row, so it must come before the DELETE that removes it. The
    // inner block exists for its handler: replication mode is switched off on failure as well as
    // on success, and RAISE then hands the error on so that moveEtiquetas rolls back instead of
    // counting the box as moved.
    return QStringLiteral("BEGIN\n"
                          "  BEGIN\n"
                          "    KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE%5;\n"
                          "    KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE%6;\n"
                          "    INSERT INTO %2 (id_item_pedido_lote, sequencial_item_pedido, %3, sequencial_conta_corrente, data_devolucao,\n"
                          "                    id_item_recepcao_produto, id_item_saida_produto, conta_corrente_cancelada, liberado, usuario_criacao)\n"
                          "    SELECT %4, :seq_item_pedido_destino, %3, NULL, NULL, NULL, NULL, NULL, 1, USER\n"
                          "      FROM %1 WHERE id_item_pedido_lote = :id_item_pedido_lote;\n"
                          "    DELETE FROM %1 WHERE id_item_pedido_lote = :id_item_pedido_lote;\n"
                          "    KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE%5;\n"
                          "    KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE%6;\n"
                          "  EXCEPTION\n"
                          "    WHEN OTHERS THEN\n"
                          "      KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE%5;\n"
                          "      KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE%6;\n"
                          "      RAISE;\n"
                          "  END;\n"
                          "END;")
        .arg(de, para, QLatin1String(kColunasCopiadas), chave, outro, lado);
}

// Chooses the statement for one box from the two locations. All variants take the same two
// parameters, id_item_pedido_lote and seq_item_pedido_destino, so the loop in moveEtiquetas binds
// them without knowing which one it got.
QString sqlMovimento(const QString& origem, const QString& destino)
{
    // Only the exact text "REMOTO" means the master database; other non-empty text is treated as
    // local here.
    const bool o = origem == QLatin1String("REMOTO"), d = destino == QLatin1String("REMOTO");
    if (origem.isEmpty() || destino.isEmpty())
        return QString();  // a side never looked up has no statement; the move fails and is undone
    // Within one database the box keeps its row and its id and merely points to another item. The
    // package call comes after the UPDATE so that it works on the new item.
    if (!o && !d)
        return QStringLiteral("BEGIN\n"
                              "  UPDATE KORVEL_VEN.ITEM_PEDIDO_LOTE SET sequencial_item_pedido = :seq_item_pedido_destino\n"
                              "   WHERE id_item_pedido_lote = :id_item_pedido_lote;\n"
                              "  KORVEL_VEN.pkg_item_pedido_lote.atualiza_consist_item_recepcao(:id_item_pedido_lote);\n"
                              "END;");
    // Both orders in the master database: the same re-pointing done through the link, wrapped in
    // the remote replication mode, which the handler switches off again before the error is passed
    // on.
    if (o && d)
        return QStringLiteral("BEGIN\n"
                              "  BEGIN\n"
                              "    KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER;\n"
                              "    UPDATE KORVEL_VEN.ITEM_PEDIDO_LOTE@MASTER SET sequencial_item_pedido = :seq_item_pedido_destino\n"
                              "     WHERE id_item_pedido_lote = :id_item_pedido_lote;\n"
                              "    KORVEL_VEN.pkg_item_pedido_lote.atualiza_consist_item_recepcao@master(:id_item_pedido_lote);\n"
                              "    KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
                              "  EXCEPTION\n"
                              "    WHEN OTHERS THEN\n"
                              "      KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
                              "      RAISE;\n"
                              "  END;\n"
                              "END;");
    // Exactly one side is remote at this point, so d alone tells the direction: true copies local
    // to master, false master to local.
    return sqlCopia(d);
}

} // namespace exportacaoprodutosexpedidos_transferencia_local
} // namespace

// Frames a move: settles who owns the transaction, runs verificaTransferencia, then leaves the
// work to moveEtiquetas. The checks are undone here when they fail, whereas moveEtiquetas commits
// or rolls back its own work, which is why it is given `propria`. The second view is not used, as
// the source view is enough to tell which list to read.
void TF_ExportacaoProdutosExpedidos::TransferirEtiquetas(TcxGridDBTableView* origem, TcxGridDBTableView*, double pedidoOrigem,
                                                         double pedidoDestino, double itemDestino, const QString& linkOrigem,
                                                         const QString& linkDestino, bool todos)
{
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // The move is its own unit of work, key lists included: a transaction the caller had open is
    // neither committed nor rolled back here, only the move's part of it (a savepoint).
    // Key lists written before (the selection's) make no transaction of the caller's.
    const bool propria = db && (!db->InTransaction() || db->TransactionHoldsTemporaryRowsOnly());
    // Runs a statement without parameters, here the savepoint commands.
    auto executa = [](const QString& sql) {
        auto q = exportacaoprodutosexpedidos_transferencia_local::NovaConsulta(sql);
        q->ExecSQL();
    };
    // Undoes a move that failed in the checks. An own transaction is rolled back whole; in a
    // caller's transaction only what came after the savepoint is undone, so the caller's earlier
    // changes survive.
    auto desfaz = [&] {
        if (propria) {
            if (db->InTransaction())
                db->Rollback();
        } else {
            executa(QStringLiteral("ROLLBACK TO SAVEPOINT TRANSFERIR_ETIQUETAS"));
        }
    };
    // Three cases: no transaction open, so one is started; one open that holds only temporary
    // rows, which is taken over as it is; one with the caller's real work, where a savepoint marks
    // the point to return to.
    if (propria && !db->InTransaction())
        db->StartTransaction();
    else if (!propria)
        executa(QStringLiteral("SAVEPOINT TRANSFERIR_ETIQUETAS"));
    bool haCaixas = false;
    try {
        // Runs after the transaction or savepoint is in place because it already writes, by
        // clearing the key lists.
        haCaixas = verificaTransferencia(origem, pedidoOrigem, pedidoDestino, todos);
    } catch (...) {
        // Catches everything, including the Abort raised by a refused check, so that a transaction
        // started above is not left open.
        desfaz();
        throw;
    }
    // No boxes without an exception happens only during an undo with an empty list. The own
    // transaction still has to be ended here, since moveEtiquetas will not run to do it.
    if (!haCaixas) {
        if (propria && db->InTransaction())
            db->Commit();  // the key lists were cleared, nothing else
        return;
    }
    moveEtiquetas(origem, pedidoOrigem, pedidoDestino, itemDestino, linkOrigem, linkDestino, propria);
}

bool TF_ExportacaoProdutosExpedidos::verificaTransferencia(TcxGridDBTableView* origem, double pedidoOrigem, double pedidoDestino, bool todos)
{
    // List 1 will collect the items the boxes leave and list 2 the items they enter. Both must
    // start empty, because the recalculation at the end of moveEtiquetas goes through everything
    // found in them and would otherwise include items of an earlier move.
    U_Rotinas_BD::LimpaClausulaIn(1);
    U_Rotinas_BD::LimpaClausulaIn(2);
    // The view decides the dataset: the origin grid reads Q_Origem, any other view Q_Destino.
    // moveEtiquetas repeats the same choice, so the two must stay in step.
    TQuery* lista = origem == cxGridOrigemDBTableView1 ? Q_Origem : Q_Destino;
    if (!lista->Active() || lista->IsEmpty()) {
        if (!vDesfazerTransferenciaPedido)
            exportacaoprodutosexpedidos_transferencia_local::erro(QStringLiteral("Nenhum Registro encontrado para transferir !"));
        // During an undo an empty list moves nothing and says nothing.
        return false;
    }
    // A blank or non-numeric text converts to 0 and so counts as no item. Example: origin item 15
    // with an empty destination item stops here, while two empty fields go on and leave the item
    // to be found by product.
    if (Edt_ItemOrigem->Text().trimmed().toDouble() != 0 && Edt_ItemDestino->Text().trimmed().toDouble() == 0)
        exportacaoprodutosexpedidos_transferencia_local::erro(QStringLiteral("Selecione o item de destino!"));
    // Moving everything is done by selecting every record, indexes 0 to RecordCount - 1 (three
    // records give 0, 1, 2), so that both kinds of move share the path below.
    if (todos) {
        QList<int> tudo;
        for (int r = 0; r < origem->DataController()->RecordCount(); ++r)
            tudo << r;
        selecionaLinhas(origem, tudo);
    }
    const QList<int> selecionadas = linhasSelecionadas(origem);
    if (selecionadas.isEmpty())
        exportacaoprodutosexpedidos_transferencia_local::erro(QStringLiteral("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !"));
    if (pedidoOrigem == 0)
        exportacaoprodutosexpedidos_transferencia_local::erro(QStringLiteral("É necessário selecionar o pedido onde se encontram as etiquetas !"));
    if (pedidoDestino == 0)
        exportacaoprodutosexpedidos_transferencia_local::erro(QStringLiteral("É necessário selecionar o pedido para onde serão movidas as etiquetas !"));
    // An order with SITUACAO 'F' may not give up boxes, except in a return or an invoice
    // cancellation, whose flags skip the query altogether.
    if (!executandoDevolucao && !executandoCancelamentoNFe) {
        auto faturado = exportacaoprodutosexpedidos_transferencia_local::NovaConsulta(QStringLiteral("SELECT 1 FROM KORVEL_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO AND P.SITUACAO = 'F'"));
        faturado->ParamByName(QStringLiteral("PEDIDO"))->SetAsFloat(pedidoOrigem);
        faturado->Open();
        if (!faturado->IsEmpty())
            exportacaoprodutosexpedidos_transferencia_local::erro(QStringLiteral("Não é permitido exportar caixas de Pedidos já Faturados!"));
    }
    return true;
}

// Does the move in phases: copy the selected rows into memory, re-attach each box, recalculate the
// items touched, record the boxes, commit, reopen the lists. A box whose product has no item in
// the target order is skipped and reported at the end, whereas an exception undoes the whole
// batch.
void TF_ExportacaoProdutosExpedidos::moveEtiquetas(TcxGridDBTableView* origem, double pedidoOrigem, double pedidoDestino, double itemDestino,
                                                   const QString& linkOrigem, const QString& linkDestino, bool propria)
{
    TQuery* lista = origem == cxGridOrigemDBTableView1 ? Q_Origem : Q_Destino;
    const QList<int> selecionadas = linhasSelecionadas(origem);

    // The boxes of the selection as the list shows them, read before the cursor moves.
    struct Caixa {
        Variant id;
        // The item the box belongs to before the move; it goes into key list 1 so that the item
        // left behind can be recalculated.
        Variant item;
        Variant produto;
        QString numero;
        QString descricao;
    };
    std::vector<Caixa> caixas;
    for (int r : selecionadas) {
        Caixa c;
        c.id = origem->DataController()->Values(r, origem->GetColumnByFieldName(QStringLiteral("ID_ITEM_PEDIDO_LOTE"))->Index());
        // The view gives only the id; the other facts come from the dataset row with that id. A
        // selected row the dataset cannot find is left out of the move.
        if (!lista->Locate(QStringLiteral("id_item_pedido_lote"), c.id))
            continue;
        c.item = lista->FieldByName(QStringLiteral("sequencial_item_pedido"))->Value();
        c.produto = lista->FieldByName(QStringLiteral("produto_expedido"))->Value();
        c.numero = lista->FieldByName(QStringLiteral("numero_caixa"))->AsString();
        c.descricao = lista->FieldByName(QStringLiteral("produto"))->AsString();
        caixas.push_back(c);
    }

    // Keeps the grid from following the cursor through the loop. Both the normal path and the
    // handler call EnableControls, and an added exit would have to do so too.
    lista->DisableControls();
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    auto executa = [](const QString& sql) {
        auto q = exportacaoprodutosexpedidos_transferencia_local::NovaConsulta(sql);
        q->ExecSQL();
    };
    QString faltantes;
    QString ultimoFaltante;
    std::vector<const Caixa*> movidas;
    try {
        // Both locations are the same for the whole batch, so the statement is built once. The
        // empty text is turned into an exception inside the try, so it takes the same rollback and
        // reopening as a database error.
        const QString movimento = exportacaoprodutosexpedidos_transferencia_local::sqlMovimento(linkOrigem, linkDestino);
        if (movimento.isEmpty())
            throw Exception(QStringLiteral("ORA-00900: invalid SQL statement"));
        auto destinoItem = exportacaoprodutosexpedidos_transferencia_local::NovaConsulta(exportacaoprodutosexpedidos_transferencia_local::sqlItemDestino(linkDestino == QLatin1String("REMOTO")));
        auto consistencia = exportacaoprodutosexpedidos_transferencia_local::NovaConsulta(QStringLiteral("SELECT NVL(CP.GERA_CONSISTENCIA_ENTRADA, 0) FROM KORVEL_VEN.CATEGORIA_PEDIDO CP, KORVEL_VEN.PEDIDO P\n"
                                                        " WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO AND P.SEQUENCIAL_PEDIDO = :PedidoOrigem"));
        consistencia->ParamByName(QStringLiteral("PedidoOrigem"))->SetAsFloat(pedidoOrigem);
        consistencia->Open();
        // The origin order's category decides whether entry consistency rows are removed. NVL
        // turns a null flag into 0, and an order without a category row counts as no.
        const bool limpaConsistencia = !consistencia->IsEmpty() && consistencia->Fields(0)->AsInteger() == 1;
        for (const Caixa& c : caixas) {
            lista->Locate(QStringLiteral("id_item_pedido_lote"), c.id);
            // The query is shared by all boxes, so it is closed before the new parameters are set;
            // left open it would still hold the previous box's result.
            destinoItem->Close();
            destinoItem->ParamByName(QStringLiteral("sequencial_produto_expedido"))->SetValue(c.produto);
            destinoItem->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedidoDestino);
            destinoItem->ParamByName(QStringLiteral("sequencial_item_pedido"))->SetAsFloat(itemDestino);
            destinoItem->Open();
            if (destinoItem->IsEmpty()) {
                // Compares with the last refused description only, so a run of boxes of one
                // product is named once: A, A, B gives A and B.
                if (c.descricao != ultimoFaltante) {
                    faltantes += faltantes.isEmpty()
                                     ? QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos.\r")
                                           + c.descricao
                                     : QStringLiteral("\r") + c.descricao;
                    ultimoFaltante = c.descricao;
                }
            } else {
                // Takes the first row. With itemDestino 0 several items of the order may match the
                // product, and the query sets no order among them.
                const Variant item = destinoItem->Fields(0)->Value();
                auto move = exportacaoprodutosexpedidos_transferencia_local::NovaConsulta(movimento);
                move->ParamByName(QStringLiteral("id_item_pedido_lote"))->SetValue(c.id);
                move->ParamByName(QStringLiteral("seq_item_pedido_destino"))->SetValue(item);
                move->ExecSQL();
                // Reached only after the move succeeded, so the lists hold the items of moved
                // boxes and not those of refused ones.
                U_Rotinas_BD::InsereClausulaIn(1, c.item);
                U_Rotinas_BD::InsereClausulaIn(2, item);
                // Keeps pointers into `caixas`, valid because that vector no longer grows once
                // this loop has begun.
                movidas.push_back(&c);
            }
            if (limpaConsistencia) {
                auto del = exportacaoprodutosexpedidos_transferencia_local::NovaConsulta(QStringLiteral("delete from korvel_ven.consistencia_item_recepcao where numero_caixa = :numero_caixa\n"
                                                       "and sequencial_pedido = :sequencial_Pedido "));
                del->ParamByName(QStringLiteral("numero_caixa"))->SetAsString(c.numero);
                del->ParamByName(QStringLiteral("sequencial_Pedido"))->SetAsFloat(pedidoOrigem);
                del->ExecSQL();
            }
        }
        // With nothing moved the key lists are empty and there is no item to recalculate.
        // Otherwise one block handles them after the loop: the IN test yields each item once, so
        // ten boxes entering item 10 cause one recalculation, not ten.
        if (!movidas.empty()) {
            QString bloco = QStringLiteral("BEGIN\n");
            // The items left behind are recalculated only for a local origin and outside a return
            // or cancellation.
            if (linkOrigem == QLatin1String("LOCAL") && !executandoDevolucao && !executandoCancelamentoNFe)
                bloco += QStringLiteral("  FOR r IN (SELECT i.sequencial_item_pedido FROM KORVEL_VEN.ITEM_PEDIDO i\n"
                                        "             WHERE i.sequencial_item_pedido IN (SELECT c.numero FROM KORVEL.CLAUSULA_IN c WHERE c.chave = 1)) LOOP\n"
                                        "    KORVEL_VEN.pkg_item_pedido_lote.atualiza_item_pedido(r.sequencial_item_pedido);\n"
                                        "  END LOOP;\n");
            // The target items are updated and recalculated where they live, while the key list is
            // read locally in both cases. Each is marked expedido = 1 before the package call, so
            // the recalculation sees the mark.
            const bool r = linkDestino == QLatin1String("REMOTO");
            bloco += QStringLiteral("  FOR r IN (SELECT i.sequencial_item_pedido FROM %1 i\n"
                                    "             WHERE i.sequencial_item_pedido IN (SELECT c.numero FROM KORVEL.CLAUSULA_IN c WHERE c.chave = 2)) LOOP\n"
                                    "    UPDATE %1 SET expedido = 1 WHERE sequencial_item_pedido = r.sequencial_item_pedido;\n"
                                    "    KORVEL_VEN.pkg_item_pedido_lote.atualiza_item_pedido%2(r.sequencial_item_pedido);\n"
                                    "  END LOOP;\n"
                                    "END;")
                         .arg(exportacaoprodutosexpedidos_transferencia_local::emLink(QStringLiteral("KORVEL_VEN.ITEM_PEDIDO"), r), r ? QStringLiteral("@MASTER") : QString());
            executa(bloco);
        }
        // Every box that moved is recorded, also when others of the same move were refused.
        for (const Caixa* c : movidas)
            controleEtiqueta(c->numero, pedidoOrigem, pedidoDestino);
        // On a joined transaction nothing is committed here: the boxes stay pending until the
        // caller ends it.
        lista->EnableControls();
        if (propria && db->InTransaction())
            db->Commit();
    } catch (const std::exception& e) {
        lista->EnableControls();
        if (propria) {
            if (db->InTransaction())
                db->Rollback();
        } else {
            // Returns to the savepoint set by TransferirEtiquetas, so calling this method with
            // `propria` false requires that savepoint to exist.
            executa(QStringLiteral("ROLLBACK TO SAVEPOINT TRANSFERIR_ETIQUETAS"));
        }
        // Reopened after the rollback, so that the lists show the boxes where they really are and
        // not a half-done move. A list that was closed stays closed.
        for (TQuery* q : {Q_Origem, Q_Destino})
            if (q->Active()) {
                q->Close();
                q->Open();
            }
        throw Exception(ExceptionMessage(e));
    }
    // Both lists are read again because the boxes left one and entered the other.
    for (TQuery* q : {Q_Origem, Q_Destino})
        if (q->Active()) {
            q->Close();
            q->Open();
        }
    // Shown after the commit, so an own transaction is not held open while the clerk reads it. The
    // boxes that did move stay moved.
    if (!faltantes.isEmpty())
        MessageDlg(faltantes, mtInformation, {mbOK});
}

// Works as a toggle. Moving box X from order 100 to 200 finds no row and inserts 100/200; moving
// it back from 200 to 100 finds that row, deletes it and inserts nothing, so a box back in its own
// order has no control row.
void TF_ExportacaoProdutosExpedidos::controleEtiqueta(const QString& caixa, double origem, double destino)
{
    if (ExcluiControleEtiqueta(caixa, origem, destino))
        return;
    auto q = exportacaoprodutosexpedidos_transferencia_local::NovaConsulta(QStringLiteral("INSERT INTO KORVEL_VEN.CONTROLE_ETIQUETA (ID_CONTROLE_ETIQUETA, NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM,\n"
                                         "       SEQUENCIAL_PEDIDO_DESTINO, DATA_TRANSFERENCIA, USUARIO_TRANSFERENCIA)\n"
                                         "VALUES (:ID, :NUMERO_CAIXA, :ORIGEM, :DESTINO, :DATA, USER)"));
    // The key is taken from the sequence before the INSERT and bound like the other values.
    q->ParamByName(QStringLiteral("ID"))->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_VEN.SQ_CONTROLE_ETIQUETA")));
    q->ParamByName(QStringLiteral("NUMERO_CAIXA"))->SetAsString(caixa);
    q->ParamByName(QStringLiteral("ORIGEM"))->SetAsFloat(origem);
    q->ParamByName(QStringLiteral("DESTINO"))->SetAsFloat(destino);
    q->ParamByName(QStringLiteral("DATA"))->SetAsDateTime(Now());
    q->ExecSQL();
}

// Looks at the first control row found for the box and deletes it if its two orders are the given
// ones. It opens no transaction, so the deletion belongs to whatever the caller has under way; the
// result tells controleEtiqueta whether a new row is needed.
bool TF_ExportacaoProdutosExpedidos::ExcluiControleEtiqueta(const QString& caixa, double origem, double destino)
{
    auto q = exportacaoprodutosexpedidos_transferencia_local::NovaConsulta(QStringLiteral("SELECT ID_CONTROLE_ETIQUETA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO\n"
                                         "  FROM KORVEL_VEN.CONTROLE_ETIQUETA WHERE NUMERO_CAIXA = :NUMERO_CAIXA"));
    q->ParamByName(QStringLiteral("NUMERO_CAIXA"))->SetAsString(caixa);
    q->Open();
    // A box without a row gives 0 for all three values. Real order numbers are not 0, so the
    // comparison below fails and the result is false; callers must therefore pass non-zero orders,
    // which verificaTransferencia ensures for a move.
    const double id = q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
    const double o = q->IsEmpty() ? 0 : q->Fields(1)->AsFloat();
    const double d = q->IsEmpty() ? 0 : q->Fields(2)->AsFloat();
    // For a stored row 100/200 both the call (200, 100) and the call (100, 200) match, while (100,
    // 300) does not and leaves the row alone.
    if ((origem == d && destino == o) || (origem == o && destino == d)) {
        auto del = exportacaoprodutosexpedidos_transferencia_local::NovaConsulta(QStringLiteral("DELETE FROM KORVEL_VEN.CONTROLE_ETIQUETA WHERE ID_CONTROLE_ETIQUETA = :ID"));
        del->ParamByName(QStringLiteral("ID"))->SetAsFloat(id);
        del->ExecSQL();
        return true;
    }
    return false;
}

} // namespace korvel::edoc
