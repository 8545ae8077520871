// The purchase-order dialog of an incoming invoice. It edits the current link row of the detail
// form's delivered-orders query: the clerk types or picks the order's document number, and saving
// writes the link and, where the installation asks for it, has the database generate the
// invoice's items from the order.
#include "invoices/U_Nota_Entrada_Detalhe_Ordem_Novo.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

// Ties a purchase order to an invoice and carries the result through to the invoice's items and
// totals. Liga must hand over the detail form first, since the handlers reach the invoice record
// through Nota. Typing, Enter and the picker all end in DBEdit1Exit, which looks the order up and
// fills its year and number in the link row. Both buttons can then lead to geraItens, which runs
// the database procedure, reopens the items and has atualizaDados recompute the totals. Picker and
// check share SQL fragments that expect the order table under the alias O.
TF_Nota_Entrada_Detalhe_Ordem_Novo* F_Nota_Entrada_Detalhe_Ordem_Novo = nullptr;

namespace {
namespace nota_entrada_detalhe_ordem_novo_local {

// Names the link's field, the invoice's field and the link query's parameter alike.
const QString kNota = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

TLabel* rotulo(QWidget* pai, const QString& texto, int x, int y, int w)
{
    auto* l = new TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(x, y, w, 18);
    return l;
}

} // namespace nota_entrada_detalhe_ordem_novo_local
} // namespace

// Begins with AND, so it must follow another condition, and the caller has to bind :FORNECEDOR.
// The four branches find the supplier itself, its siblings under the same head office, that head
// office, and the supplier's own branches. With head office 100 and branches 200 and 300, the key
// 200 gives 200 and 300 by the second branch and 100 by the third; the key 100 gives itself and,
// by the last, 200 and 300. A supplier with a null CGC_MATRIZ matches by its own CGC.
QString TF_Nota_Entrada_Detalhe_Ordem_Novo::grupoFornecedor(const QString& alias)
{
    return QStringLiteral(" AND %1.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F WHERE F.CGC = :FORNECEDOR"
                          " UNION SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F WHERE F.CGC_MATRIZ IN"
                          " (SELECT G.CGC_MATRIZ FROM KORVEL_MAT.FORNECEDOR G WHERE G.CGC = :FORNECEDOR)"
                          " UNION SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F WHERE F.CGC IN"
                          " (SELECT G.CGC_MATRIZ FROM KORVEL_MAT.FORNECEDOR G WHERE G.CGC = :FORNECEDOR)"
                          " UNION SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F WHERE F.CGC_MATRIZ = :FORNECEDOR)")
        .arg(alias);
}

QString TF_Nota_Entrada_Detalhe_Ordem_Novo::condicoesOrdemAberta()
{
    return QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_MAT.ITEM_COMPRA I WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
                          " AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND NVL(I.QUANTIDADE_RECEBIDA, 0) < I.QUANTIDADE"
                          " AND I.APROVADO = 1)"
                          " AND O.ENVIADA = 1 AND O.DATA_BAIXA IS NULL AND O.APROVADO = 'S'")
           + grupoFornecedor(QStringLiteral("O"));
}

// Converts by the order's index on the invoice's issue date, bound as :DATA_EMISSAO. A missing or
// zero index counts as 1, so 1000 stays 1000, while an index of 5.2 makes it 5200. The result is
// text padded with leading blanks, not a number to calculate with.
QString TF_Nota_Entrada_Detalhe_Ordem_Novo::valorIndexado(const QString& valor)
{
    return QStringLiteral("TO_CHAR(%1 * DECODE(NVL(KORVEL_FIN.VALOR_INDICE(O.CODIGO_INDICE, :DATA_EMISSAO), 0), 0, 1,"
                          " KORVEL_FIN.VALOR_INDICE(O.CODIGO_INDICE, :DATA_EMISSAO)), '999G999G999G999D99')")
        .arg(valor);
}

TF_Nota_Entrada_Detalhe_Ordem_Novo::TF_Nota_Entrada_Detalhe_Ordem_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Ordem_Novo"));
    SetCaption(QStringLiteral("Detalhes Ordem Compra"));
    SetClientSize(440, 170);
    auto* corpo = new TPanel(this);
    corpo->setObjectName(QStringLiteral("Panel1"));
    corpo->SetBevelOuter(bvNone);
    corpo->SetAlign(alClient);
    nota_entrada_detalhe_ordem_novo_local::rotulo(corpo, QStringLiteral("Ordem Compra"), 10, 14, 90);
    DBEdit1 = new TDBEdit(corpo);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataField(QStringLiteral("NUMERO_ORDEM"));
    DBEdit1->SetBounds(104, 10, 140, 24);
    b_pesquisa = new TSpeedButton(corpo);
    b_pesquisa->setObjectName(QStringLiteral("b_pesquisa"));
    b_pesquisa->SetCaption(QStringLiteral("..."));
    b_pesquisa->SetBounds(246, 10, 24, 24);
    nota_entrada_detalhe_ordem_novo_local::rotulo(corpo, QStringLiteral("Data"), 10, 46, 90);
    lblData = nota_entrada_detalhe_ordem_novo_local::rotulo(corpo, QString(), 104, 46, 300);
    lblData->setObjectName(QStringLiteral("lblData"));
    nota_entrada_detalhe_ordem_novo_local::rotulo(corpo, QStringLiteral("Processo"), 10, 70, 90);
    lblProcesso = nota_entrada_detalhe_ordem_novo_local::rotulo(corpo, QString(), 104, 70, 300);
    lblProcesso->setObjectName(QStringLiteral("lblProcesso"));
    nota_entrada_detalhe_ordem_novo_local::rotulo(corpo, QStringLiteral("Valor"), 10, 94, 90);
    lblValor = nota_entrada_detalhe_ordem_novo_local::rotulo(corpo, QString(), 104, 94, 300);
    lblValor->setObjectName(QStringLiteral("lblValor"));
    // Enter in the dialog runs the order number's check, as leaving the edit does.
    auto* menu = new TPopupMenu(this, QStringLiteral("PopupMenuOrdem"));
    Enter1 = menu->Add(QStringLiteral("Enter1"), QStringLiteral("Enter"));
    Enter1->SetVisible(false);
    Enter1->OnClick = [this](QObject* s) { DBEdit1Exit(s); };

    OnShow = [this](QObject* s) { FormShow(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    DBEdit1->OnKeyDown = [this](QObject*, TKey& key, Qt::KeyboardModifiers) {
        if (key == VK_F3 && b_pesquisa->Enabled())
            b_pesquisa->Click();
    };
    b_pesquisa->OnClick = [this](QObject* s) { b_pesquisaClick(s); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
}

TF_Nota_Entrada_Detalhe_Ordem_Novo::~TF_Nota_Entrada_Detalhe_Ordem_Novo() = default;

// Keeps a plain pointer without owning it, so the detail form has to outlive the use of this
// dialog. MainTable is not set here.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::Liga(TF_Nota_Entrada_Detalhe_Novo* Form)
{
    Nota = Form;
    DBEdit1->SetDataSource(Form->DS_Ordem_Compra_Entregue);
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::limpaRotulos()
{
    lblData->SetCaption(QString());
    lblProcesso->SetCaption(QString());
    lblValor->SetCaption(QString());
}

// A link that already has an order also opens with blank labels; they fill once DBEdit1Exit has
// looked the order up.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::FormShow(QObject* Sender)
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
    limpaRotulos();
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
}

// Prefers the head office's CGC and falls back to the supplier's own when that field is absent or
// blank. For an invoice from branch 200 of head office 100 the key is 100, from which
// grupoFornecedor reaches the head office and its branches.
QString TF_Nota_Entrada_Detalhe_Ordem_Novo::cnpjChave() const
{
    TDataSet* n = Nota->MainTable;
    TField* matriz = n->FindField(QStringLiteral("CGC_MATRIZ"));
    if (matriz && !matriz->AsString().trimmed().isEmpty())
        return matriz->AsString();
    TField* cgc = n->FindField(QStringLiteral("CGC_FORNECEDOR"));
    return cgc ? cgc->AsString() : QString();
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::b_pesquisaClick(QObject*)
{
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    TDataSet* n = Nota->MainTable;
    // An order without a process gives null here; in Oracle the concatenation alone would leave a
    // bare '/'.
    const QString processo = QStringLiteral("DECODE(O.ANO_PROCESSO, NULL, NULL, SUBSTR(O.ANO_PROCESSO || '/' || O.NUMERO_PROCESSO, 1, 12))");
    // Joining the items is what lets SUM give the pending value: 10 ordered, 4 received at 25 each
    // leaves 150. A new plain column must therefore also go into GROUP BY. "Atraso" counts days
    // past the planned delivery and stays 0 for a future or null date. NOT EXISTS drops orders
    // already linked to an invoice whose SITUACAO is other than 'F'.
    const QStringList sql = {
        QStringLiteral("SELECT /*PRG #1754*/ SUBSTR(O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA, 1, 12) \"Ordem Compra\","),
        QStringLiteral("       O.NUMERO_ORDEM \"Documento\", O.DATA_EMISSAO \"Data\", O.ID_INTEGRACAO \"Cód. NIMBI\","),
        QStringLiteral("       ") + processo + QStringLiteral(" \"Processo Compra\", O.PREVISAO_ENTREGA \"Previsão Entrega\","),
        QStringLiteral("       GREATEST(TRUNC(SYSDATE) - TRUNC(NVL(O.PREVISAO_ENTREGA, SYSDATE)), 0) \"Atraso\","),
        QStringLiteral("       ") + valorIndexado(QStringLiteral("O.VALOR_TOTAL")) + QStringLiteral(" \"Valor\","),
        QStringLiteral("       ") + valorIndexado(QStringLiteral("SUM((NVL(I.QUANTIDADE, 0) - NVL(I.QUANTIDADE_RECEBIDA, 0)) * NVL(I.VALOR_UNITARIO, 0))"))
            + QStringLiteral(" \"Vr.Pendente\","),
        QStringLiteral("       X.DESCRICAO \"Índice\", TO_CHAR(O.VALOR_TOTAL, '999G999G999G999D99') \"Valor Índice\","),
        QStringLiteral("       SUBSTR(NVL(CP.DESCRICAO, KORVEL_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO(O.NUMERO_ORDEM_COMPRA, O.ANO_ORDEM_COMPRA)), 1, 40) \"Prazo Pagamento\""),
        QStringLiteral("  FROM KORVEL_MAT.ORDEM_COMPRA O, KORVEL_MAT.ITEM_COMPRA I, KORVEL_FIN.INDICE X, KORVEL_MAT.COTACAO_COMPRA C,"),
        QStringLiteral("       KORVEL_MAT.COTACAO_COMPRA_FORNECEDOR CF, KORVEL_MAT.CONDICAO_PAGAMENTO_COMPRA CP"),
        QStringLiteral(" WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND X.CODIGO_INDICE(+) = O.CODIGO_INDICE"),
        QStringLiteral("   AND C.ANO_PROCESSO(+) = O.ANO_PROCESSO AND C.NUMERO_PROCESSO(+) = O.NUMERO_PROCESSO"),
        QStringLiteral("   AND CF.ID_COTACAO_COMPRA(+) = C.ID_COTACAO_COMPRA AND CF.CODIGO_FORNECEDOR(+) = O.CODIGO_FORNECEDOR"),
        QStringLiteral("   AND CP.ID_CONDICAO_PAGAMENTO_COMPRA(+) = CF.ID_CONDICAO_PAGAMENTO_COMPRA"),
        QStringLiteral("   AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA") + condicoesOrdemAberta(),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE E, KORVEL_MAT.NOTA_ENTRADA N"),
        QStringLiteral("                    WHERE E.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND E.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("                      AND N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA AND N.SITUACAO <> 'F')"),
        QStringLiteral(" GROUP BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.NUMERO_ORDEM, O.DATA_EMISSAO, O.ID_INTEGRACAO, O.ANO_PROCESSO,"),
        QStringLiteral("          O.NUMERO_PROCESSO, O.PREVISAO_ENTREGA, O.VALOR_TOTAL, O.CODIGO_INDICE, X.DESCRICAO, CP.DESCRICAO"),
        QStringLiteral(" ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA")};
    // FORNECEDOR and DATA_EMISSAO serve the shared fragments, CODIGO_EMPRESA the query's own
    // condition. A null result leaves the link row untouched.
    const Variant escolhido = pesquisaGlobal(sql, 2, false,
                                             {{QStringLiteral("FORNECEDOR"), Variant(cnpjChave())},
                                              {QStringLiteral("DATA_EMISSAO"), n->FieldByName(QStringLiteral("DATA_EMISSAO"))->Value()},
                                              {QStringLiteral("CODIGO_EMPRESA"), n->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()}});
    if (escolhido.IsNull())
        return;
    if (!emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("NUMERO_ORDEM"))->SetValue(escolhido);
    // Setting the field fills only the document number; this call adds the year, number and
    // labels. It reads the edit's text, so it relies on the bound edit showing the value just set.
    DBEdit1Exit(b_pesquisa);
}

// Blank text ends the check without a warning. Otherwise the first match by year and number wins:
// if 2022/15 and 2023/4 bear the same document number, 2022/15 is linked.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::DBEdit1Exit(QObject*)
{
    if (DBEdit1->Text().trimmed().isEmpty() || !MainTable)
        return;
    if (!emEdicao(MainTable))
        MainTable->Edit();
    TField* numero = MainTable->FieldByName(QStringLiteral("NUMERO_ORDEM"));
    // The field takes the edit's text first, because the query below binds the field's value.
    poe(numero, Variant(DBEdit1->Text()));
    TDataSet* n = Nota->MainTable;
    auto o = abre({QStringLiteral("SELECT /*PRG #1754*/ O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, TO_CHAR(O.DATA_EMISSAO, 'DD/MM/YYYY') DATA,"),
                   QStringLiteral("       DECODE(O.ANO_PROCESSO, NULL, NULL, O.ANO_PROCESSO || '/' || O.NUMERO_PROCESSO) PROCESSO,"),
                   QStringLiteral("       ") + valorIndexado(QStringLiteral("O.VALOR_TOTAL")) + QStringLiteral(" VALOR"),
                   QStringLiteral("  FROM KORVEL_MAT.ORDEM_COMPRA O"),
                   QStringLiteral(" WHERE RTRIM(LTRIM(O.NUMERO_ORDEM)) = RTRIM(LTRIM(:NUMERO_ORDEM))") + condicoesOrdemAberta(),
                   QStringLiteral(" ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA")},
                  {{QStringLiteral("NUMERO_ORDEM"), numero->Value()},
                   {QStringLiteral("FORNECEDOR"), Variant(cnpjChave())},
                   {QStringLiteral("DATA_EMISSAO"), n->FieldByName(QStringLiteral("DATA_EMISSAO"))->Value()}});
    // The same warning covers an order that is unknown, closed, unsent, unapproved, fully received
    // or from another supplier group. Clearing the number makes B_GravaClick refuse the row.
    if (o->IsEmpty()) {
        MessageDlg(QStringLiteral("Ordem de Compra não cadastrada ou já baixada!"), mtWarning, {mbOK});
        numero->Clear();
        return;
    }
    lblData->SetCaption(o->FieldByName(QStringLiteral("DATA"))->AsString());
    lblProcesso->SetCaption(o->FieldByName(QStringLiteral("PROCESSO"))->AsString());
    // Removes the blanks that TO_CHAR puts in front of the number.
    lblValor->SetCaption(o->FieldByName(QStringLiteral("VALOR"))->AsString().trimmed());
    // Year and number are the key by which geraItens and atualizaDados find the order; the
    // document number only serves the lookup.
    poe(MainTable->FieldByName(QStringLiteral("ano_ordem_compra")), o->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->Value());
    poe(MainTable->FieldByName(QStringLiteral("numero_ordem_compra")), o->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->Value());
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::B_GravaClick(QObject*)
{
    limpaRotulos();
    // Null means that no number was entered or that the check rejected it.
    if (MainTable->FieldByName(QStringLiteral("NUMERO_ORDEM"))->IsNull()) {
        MessageDlg(QStringLiteral("Ordem de Compra inválida!"), mtInformation, {mbOK});
        return;
    }
    GeraItemEntrada();
    Close();
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::B_NovoClick(QObject* Sender)
{
    limpaRotulos();
    // The keys are read before the base handler runs, since it can leave the query on a new, empty
    // row. An empty NUMERO_ORDEM afterwards is the sign that it did, and the items are then
    // generated from these copies.
    const Variant nota = MainTable->FieldByName(nota_entrada_detalhe_ordem_novo_local::kNota)->Value();
    const Variant ano = MainTable->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->Value();
    const Variant numero = MainTable->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->Value();
    TF_DetailGrid2::B_NovoClick(Sender);
    // "Novo" always generates the items of the order just saved.
    if (emEdicao(MainTable) && MainTable->FieldByName(QStringLiteral("NUMERO_ORDEM"))->IsNull())
        geraItens(nota, ano, numero);
    // If geraItens ran, atualizaDados has already cancelled the insert; this handles the path on
    // which it was not called.
    if (MainTable->State() == dsInsert)
        MainTable->Cancel();
    MainTable->Close();
    MainTable->ParamByName(nota_entrada_detalhe_ordem_novo_local::kNota)->SetValue(Nota->MainTable->FieldByName(nota_entrada_detalhe_ordem_novo_local::kNota)->Value());
    MainTable->Open();
    // Sums the reopened links of this invoice. The Insert has to come last, because atualizaDados
    // cancels a pending row and moves the cursor.
    atualizaDados();
    MainTable->Insert();
}

// Does nothing unless the setting is 1 and the items tab is visible.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::GeraItemEntrada()
{
    if (Nota->GERAR_ITEM_ENTRADA != 1 || !Nota->TabSheetItens->TabVisible())
        return;
    if (emEdicao(MainTable)) {
        // The link is saved before the procedure runs. The EAbort handler must stay ahead of the
        // general one, or a refusal already shown could bring up a second message.
        try {
            Grava();
        } catch (const EAbort&) {
            // The refusal was shown; nothing is generated for an order that is not linked.
            return;
        } catch (const std::exception& e) {
            const auto* ex = dynamic_cast<const Exception*>(&e);
            MessageDlg(ex ? ex->Message() : QString::fromUtf8(e.what()), mtError, {mbOK});
            return;
        }
        if (!emEdicao(MainTable))
            MainTable->Edit();
    }
    geraItens(MainTable->FieldByName(nota_entrada_detalhe_ordem_novo_local::kNota)->Value(), MainTable->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->Value(),
              MainTable->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->Value());
}

// The PL/SQL block commits by itself, which makes permanent whatever is pending in that database
// session, not just the generated items. Reopening the items and summing come after it, so they
// see the committed rows.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::geraItens(const Variant& nota, const Variant& ano, const Variant& numero)
{
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    if (db && !db->InTransaction())
        db->StartTransaction();
    try {
        consulta({QStringLiteral("BEGIN"), QStringLiteral("  korvel_mat.pkg_item_entrada.gera_item_entrada(:sequencial_nota, :ano, :ordem);"),
                  QStringLiteral("  COMMIT; "), QStringLiteral("END;")},
                 {{QStringLiteral("sequencial_nota"), nota}, {QStringLiteral("ano"), ano}, {QStringLiteral("ordem"), numero}})
            ->ExecSQL();
    } catch (...) {
        // The rollback also covers a transaction that was already open on entry. The error is then
        // thrown on, so items and totals are not refreshed, and B_GravaClick does not reach its
        // Close.
        if (db && db->InTransaction())
            db->Rollback();
        throw;
    }
    Nota->reabreItens();
    atualizaDados();
}

// Walks MainTable itself, not a copy, so the cursor ends past the last link and callers must not
// count on the current row afterwards.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::atualizaDados()
{
    TQuery* links = MainTable;
    double desconto = 0, ipi = 0, acrescimos = 0, produtos = 0, servicos = 0;
    // Drops an unsaved row, so only stored links enter the sums.
    if (links->State() == dsInsert || links->State() == dsEdit)
        links->Cancel();
    for (links->First(); !links->Eof(); links->Next()) {
        // The discount counts only if the company's parameter is 1; a missing parameter row gives
        // 0. NVL on TIPO_MATERIAL keeps items without a type among the products, as a null
        // compared with 'S' would drop them from both sums. Items of 100 with another type, 50
        // with none and 30 with 'S' give 150 in products and 30 in services.
        auto o = abre({QStringLiteral("SELECT /*PRG #1754*/ DECODE(NVL(P.CONSIDERA_DESC_OC_NE, 0), 1, NVL(O.VALOR_DESCONTOS, 0), 0) DESCONTO,"),
                       QStringLiteral("       NVL(O.IPI, 0) IPI, NVL(O.VALOR_ACRESCIMOS, 0) ACRESCIMOS,"),
                       QStringLiteral("       (SELECT NVL(SUM(I.VALOR_TOTAL), 0) FROM KORVEL_MAT.ITEM_COMPRA I, KORVEL_MAT.MATERIAL M"),
                       QStringLiteral("         WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
                       QStringLiteral("           AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND NVL(M.TIPO_MATERIAL, ' ') <> 'S') PRODUTOS,"),
                       QStringLiteral("       (SELECT NVL(SUM(I.VALOR_TOTAL), 0) FROM KORVEL_MAT.ITEM_COMPRA I, KORVEL_MAT.MATERIAL M"),
                       QStringLiteral("         WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
                       QStringLiteral("           AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND M.TIPO_MATERIAL = 'S') SERVICOS"),
                       QStringLiteral("  FROM KORVEL_MAT.ORDEM_COMPRA O, KORVEL_MAT.PARAMETRO_MATERIAIS P"),
                       QStringLiteral(" WHERE O.ANO_ORDEM_COMPRA = :ANO AND O.NUMERO_ORDEM_COMPRA = :NUMERO AND P.CODIGO_EMPRESA(+) = O.CODIGO_EMPRESA")},
                      {{QStringLiteral("ANO"), links->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->Value()},
                       {QStringLiteral("NUMERO"), links->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->Value()}});
        if (o->IsEmpty())
            continue;
        desconto += o->FieldByName(QStringLiteral("DESCONTO"))->AsFloat();
        ipi += o->FieldByName(QStringLiteral("IPI"))->AsFloat();
        acrescimos += o->FieldByName(QStringLiteral("ACRESCIMOS"))->AsFloat();
        produtos += o->FieldByName(QStringLiteral("PRODUTOS"))->AsFloat();
        servicos += o->FieldByName(QStringLiteral("SERVICOS"))->AsFloat();
    }
    TDataSet* n = Nota->MainTable;
    // The totals are written into the invoice's edit buffer and not posted here. Products,
    // services and IPI are overwritten even with 0, as when no link is left.
    if (!emEdicao(n))
        n->Edit();
    n->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->SetValue(Variant(produtos));
    n->FieldByName(QStringLiteral("valor_servico"))->SetValue(Variant(servicos));
    n->FieldByName(QStringLiteral("VALOR_IPI"))->SetValue(Variant(ipi));
    const double total = n->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->AsFloat();
    // With services the discount is written even when it is 0, replacing an older one. With
    // products alone it needs to be positive: products of 500 and a discount of 20 write 20, while
    // a discount of 0 leaves DESCONTOS as it was.
    if ((desconto > 0 && total > 0) || servicos > 0) {
        n->FieldByName(QStringLiteral("DESCONTOS"))->SetValue(Variant(desconto));
        // Runs the edit's exit handler by hand, since the value came from code and nobody left the
        // edit.
        if (Nota->DBEdit8->OnExit)
            Nota->DBEdit8->OnExit(Nota->DBEdit8);
    }
    // Follows the same rule as the discount, and after it, so its exit handler already finds the
    // new DESCONTOS.
    if ((acrescimos > 0 && total > 0) || servicos > 0) {
        n->FieldByName(QStringLiteral("DESPESAS_ACESSORIAS"))->SetValue(Variant(acrescimos));
        if (Nota->DBEdit9->OnExit)
            Nota->DBEdit9->OnExit(Nota->DBEdit9);
    }
}

} // namespace korvel::invoices
