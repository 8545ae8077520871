// The payable detail form's origins and linked documents: what the origin's change shows and
// asks, the contract and enrolment fields, the invoices the title pays and their due dates, and
// the sales-order panel of titles settled by compensation.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/bases/consultas_formulario.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

namespace korvel::payables {

using namespace korvel::ui;
using comum::abreConsulta;
using comum::controle;
using comum::emEdicao;

namespace {

// The three ways an invoice belongs to a title: its own key, a due-date link, or the cattle
// settlement the title pays. A settlement's advance is counted once per settlement.
const char* const kNotasDoTitulo[] = {
    "SELECT /*PRG #4044*/ N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.DATA_ENTRADA, N.DATA_EMISSAO,",
    "       C.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.DESCRICAO DESC_CATEGORIA, N.VALOR_TOTAL, N.VALOR_TOTAL VALOR_PAGO,",
    "       CASE WHEN T.ORIGEM = 'A' THEN T.VALOR ELSE 0 END ADIANTAMENTO,",
    "       SUBSTR(KORVEL_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(N.SEQUENCIAL_NOTA_ENTRADA), 1, 250) ORDEM_COMPRA",
    "  FROM KORVEL_FIN.TITULO_PAGAR T",
    "  JOIN KORVEL_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA",
    "  LEFT JOIN KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA",
    " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR",
    "   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)",
    "   AND NOT EXISTS (SELECT 1 FROM KORVEL_PEC.ACERTO_FORMA_PAGAMENTO AF WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)",
    "UNION ALL",
    "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.DATA_ENTRADA, N.DATA_EMISSAO,",
    "       C.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.DESCRICAO, N.VALOR_TOTAL, V.VALOR_PAGO,",
    "       NVL((SELECT SUM(V2.VALOR_PAGO) FROM KORVEL_MAT.VENCIMENTOS_NOTA V2, KORVEL_FIN.TITULO_PAGAR T2",
    "             WHERE V2.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND T2.SEQUENCIAL_TITULO_PAGAR = V2.SEQUENCIAL_TITULO_PAGAR",
    "               AND T2.ORIGEM = 'A'), 0),",
    "       SUBSTR(KORVEL_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(N.SEQUENCIAL_NOTA_ENTRADA), 1, 250)",
    "  FROM KORVEL_MAT.VENCIMENTOS_NOTA V",
    "  JOIN KORVEL_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = V.SEQUENCIAL_NOTA_ENTRADA",
    "  LEFT JOIN KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA",
    " WHERE V.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR",
    "   AND NOT EXISTS (SELECT 1 FROM KORVEL_PEC.ACERTO_FORMA_PAGAMENTO AF WHERE AF.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR)",
    "UNION ALL",
    "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.DATA_ENTRADA, N.DATA_EMISSAO,",
    "       C.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.DESCRICAO, N.VALOR_TOTAL, N.VALOR_TOTAL,",
    "       CASE WHEN AN.SEQUENCIAL_NOTA_ENTRADA = (SELECT MIN(A2.SEQUENCIAL_NOTA_ENTRADA) FROM KORVEL_PEC.ACERTO_NOTA_FISCAL A2",
    "                                              WHERE A2.ID_ACERTO = AC.ID_ACERTO) THEN NVL(AC.VALOR_ADIANTAMENTO, 0) ELSE 0 END,",
    "       AC.ID_ORDEM_COMPRA_GADO || ' - ' || TO_CHAR(AC.DATA, 'DD/MM/YYYY')",
    "  FROM KORVEL_PEC.ACERTO_FORMA_PAGAMENTO AF",
    "  JOIN KORVEL_PEC.ACERTO AC ON AC.ID_ACERTO = AF.ID_ACERTO",
    "  JOIN KORVEL_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = AC.ID_ACERTO",
    "  JOIN KORVEL_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = AN.SEQUENCIAL_NOTA_ENTRADA",
    "  LEFT JOIN KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA",
    " WHERE AF.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"};

// An exchange contract's title shows no contract fields.
bool contratoCambio(TQuery* t)
{
    if (TField* f = t->FindField(QStringLiteral("CONTRATO_CAMBIO")))
        return comum::inteiro(f->Value()) != 0;
    TField* id = t->FindField(QStringLiteral("ID_CONTRATO_CAMBIO"));
    return id && !id->IsNull();
}

} // namespace

void TF_Titulo_Pagar_Detalhe::criaOrigens()
{
    // The contract's caption is the header's own.
    for (TLabel* l : Panel1->findChildren<TLabel*>(Qt::FindDirectChildrenOnly))
        if (l->Caption() == QLatin1String("Contrato") && l->objectName().isEmpty())
            Label40 = l;
    if (!Label40) {
        Label40 = controle<TLabel>(Panel1, QStringLiteral("Label40"), 180, 139, 100, 16);
        Label40->SetCaption(QStringLiteral("Contrato"));
    }
    Label40->setObjectName(QStringLiteral("Label40"));
    lblDocumento = controle<TLabel>(Panel1, QStringLiteral("lblDocumento"), 180, 139, 100, 16);
    lblDocumento->SetCaption(QStringLiteral("Documento"));
    for (TControl* c : {static_cast<TControl*>(Label40), static_cast<TControl*>(DBEdit18), static_cast<TControl*>(B_Contrato),
                        static_cast<TControl*>(lblDocumento), static_cast<TControl*>(dbdtDocumento), static_cast<TControl*>(b_Matricula)})
        c->SetVisible(false);

    Q_NotaEntrada = new TQuery(this);
    Q_NotaEntrada->setObjectName(QStringLiteral("Q_NotaEntrada"));
    Q_NotaEntrada->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* l : kNotasDoTitulo)
        Q_NotaEntrada->SQL().Add(QString::fromUtf8(l));
    DS_NotaEntrada = new TDataSource(this);
    DS_NotaEntrada->setObjectName(QStringLiteral("DS_NotaEntrada"));
    DS_NotaEntrada->SetDataSet(Q_NotaEntrada);
    DBGridNotaEntrada = controle<TDBGrid>(gbNotaEntrada, QStringLiteral("DBGridNotaEntrada"), 4, 46, 870, 80);
    DBGridNotaEntrada->SetAlign(alClient);
    DBGridNotaEntrada->SetReadOnly(true);
    struct C { const char* campo; const char* titulo; int largura; };
    for (const C& c : {C{"NOTA_ENTRADA", "Nota Entrada", 80}, C{"ESPECIE", "Espécie", 55}, C{"SERIE", "Série", 45},
                       C{"DATA_ENTRADA", "Data Entrada", 80}, C{"DATA_EMISSAO", "Data Emissão", 80}, C{"DESC_CATEGORIA", "Categoria", 170},
                       C{"VALOR_TOTAL", "Valor Total", 85}, C{"VALOR_PAGO", "Valor Pago", 85}, C{"ADIANTAMENTO", "Valor Adiantamento", 110},
                       C{"ORDEM_COMPRA", "Ordem Compra", 120}})
        DBGridNotaEntrada->AddColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
    DBGridNotaEntrada->SetDataSource(DS_NotaEntrada);
    auto* barra = controle<TPanel>(gbNotaEntrada, QStringLiteral("PanelNotaEntrada"), 4, 16, 870, 28);
    barra->SetAlign(alTop);
    SpeedButton6 = controle<TSpeedButton>(barra, QStringLiteral("SpeedButton6"), 2, 2, 90, 22);
    SpeedButton6->SetCaption(QStringLiteral("&Vencimentos"));
    B_AnexosNotaEntrada = controle<TSpeedButton>(barra, QStringLiteral("B_AnexosNotaEntrada"), 96, 2, 90, 22);
    B_AnexosNotaEntrada->SetCaption(QStringLiteral(" &Anexos"));
    gbNotaEntrada->AlignControls();
    auto* menu = new TPopupMenu(this, QStringLiteral("PopupMenuNotaEntrada"));
    menu->Add(QStringLiteral("Vencimentos1"), QStringLiteral("&Vencimentos"), TextToShortCut(QStringLiteral("Alt+V")))->OnClick =
        [this](QObject* s) { SpeedButton6Click(s); };
    DBGridNotaEntrada->SetPopupMenu(menu);
    DBGridNotaEntrada->OnDblClick = [this](QObject* s) { B_ModificaAnexosClick(s); };
    Q_NotaEntrada->AfterOpen = [this](TDataSet* d) {
        for (const char* n : {"VALOR_TOTAL", "VALOR_PAGO", "ADIANTAMENTO"})
            d->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(QStringLiteral(",0.00"));
        B_AnexosNotaEntrada->SetEnabled(!d->IsEmpty());
    };
    Q_NotaEntrada->AfterScroll = [this](TDataSet* d) { B_AnexosNotaEntrada->SetEnabled(!d->IsEmpty()); };
    SpeedButton6->OnClick = [this](QObject* s) { SpeedButton6Click(s); };
    B_AnexosNotaEntrada->OnClick = [this](QObject* s) { B_AnexosNotaEntradaClick(s); };

    RG_Origem->OnEnter = [this](QObject* s) { RG_OrigemEnter(s); };
    RG_Origem->OnChange = [this](QObject* s) { RG_OrigemChange(s); };
    RG_Origem->OnClick = [this](QObject* s) { RG_OrigemClick(s); };
    RG_Origem->OnExit = [this](QObject* s) { RG_OrigemExit(s); };
    B_Contrato->OnClick = [this](QObject* s) { B_ContratoClick(s); };
    DBEdit18->OnExit = [this](QObject* s) { DBEdit18Exit(s); };
    DBEdit18->OnKeyDown = [this](QObject*, TKey& Key, Qt::KeyboardModifiers) {
        if (Key == ui::VK_F3)
            B_ContratoClick(B_Contrato);
    };
    b_Matricula->OnClick = [this](QObject* s) { b_MatriculaClick(s); };
    dbdtDocumento->OnKeyDown = [this](QObject*, TKey& Key, Qt::KeyboardModifiers) {
        if (Key == ui::VK_F3 && b_Matricula->Enabled())
            b_MatriculaClick(b_Matricula);
    };
}

void TF_Titulo_Pagar_Detalhe::ReabreNotasEntrada()
{
    abreSatelite(Q_NotaEntrada, Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemEnter(QObject*) { oldOrigem = RG_Origem->ItemIndex(); }

void TF_Titulo_Pagar_Detalhe::RG_OrigemChange(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    const QString origem = t->FieldByName(QStringLiteral("ORIGEM"))->AsString();
    const bool comNotas = origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A");
    Label32->SetVisible(comNotas);
    TabSheet6->SetTabVisible(comNotas);
    const bool contrato = origem == QLatin1String("T") && !contratoCambio(t);
    for (TControl* c : {static_cast<TControl*>(Label40), static_cast<TControl*>(DBEdit18), static_cast<TControl*>(B_Contrato)})
        c->SetVisible(contrato);
    const bool academico = origem == QLatin1String("C");
    if (academico) {
        dbdtDocumento->SetBounds(622, 100, dbdtDocumento->Width(), dbdtDocumento->Height());
        lblDocumento->SetBounds(565, 104, lblDocumento->Width(), lblDocumento->Height());
        b_Matricula->SetBounds(698, 99, b_Matricula->Width(), b_Matricula->Height());
    }
    for (TControl* c : {static_cast<TControl*>(lblDocumento), static_cast<TControl*>(dbdtDocumento), static_cast<TControl*>(b_Matricula)})
        c->SetVisible(academico);
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemClick(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    const int indice = RG_Origem->ItemIndex();
    if (indice == 0) {
        TabSheet6->SetTabVisible(true);
        DBEdit20->SetEnabled(false);
        if (emEdicao(t))
            t->FieldByName(QStringLiteral("ORIGEM"))->SetAsString(QStringLiteral("M"));
    } else if (indice == 1 || indice == 2) {
        TabSheet6->SetTabVisible(true);
        DBEdit20->SetEnabled(false);
    } else {
        TabSheet6->SetTabVisible(false);
        DBEdit20->SetEnabled(true);
    }
    if (t->State() == dsEdit)
        bloqueiaEmpresa();
    for (TControl* c : {static_cast<TControl*>(DBEdit2), static_cast<TControl*>(DBEdit20)})
        c->SetColor(c->Enabled() ? clWindow() : clBtnFace());
    SugereLocalCobranca();
    // The group also clicks when a title's stored origin is shown; a choice differs from the
    // value still stored, and only that asks about the invoices.
    const bool escolha = IndiceOrigem(t->FieldByName(QStringLiteral("ORIGEM"))->AsString()) != indice;
    if (!escolha || indice <= 2 || !Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("As notas relacionadas ao título serão excluidas!\nConfirma a exclusão?"), mtWarning, {mbYes, mbNo}) == mrYes) {
        // The invoices are let go with the title's own save, so a title that is not saved
        // keeps them.
        if (!emEdicao(t))
            t->Edit();
        t->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Clear();
        desvinculaNotas_ = true;
        return;
    }
    RG_Origem->SetItemIndex(oldOrigem);
    RG_Origem->update();
    if (RG_Origem->CanFocus())
        RG_Origem->SetFocus();
}

void TF_Titulo_Pagar_Detalhe::DesvinculaNotasNaGravacao()
{
    if (!desvinculaNotas_)
        return;
    desvinculaNotas_ = false;
    const Variant chave = Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    comum::executa({QStringLiteral("UPDATE /*PRG #4044*/ KORVEL_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                   {{QStringLiteral("CHAVE"), chave}});
    comum::executa({QStringLiteral("DELETE /*PRG #4044*/ FROM KORVEL_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                   {{QStringLiteral("CHAVE"), chave}});
    ReabreNotasEntrada();
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemExit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (t->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("T") &&
        !contratoCambio(t) && DBEdit18->CanFocus())
        DBEdit18->SetFocus();
}

void TF_Titulo_Pagar_Detalhe::B_ContratoClick(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (DBEdit18->CanFocus())
        DBEdit18->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #4044*/ C.CODIGO_EMPRESA \"Empresa\", C.ID_CONTRATO \"Contrato\", F.RAZAO_SOCIAL \"Fornecedor\","
                       " C.DATA \"Emissão\", C.DATA_VENCIMENTO \"Vencimento\", C.VALOR \"Valor\""
                       "  FROM KORVEL_FIN.CONTRATO C, KORVEL_FIN.TIPO_CONTRATO T, KORVEL_MAT.FORNECEDOR F"
                       " WHERE T.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO AND F.CODIGO_FORNECEDOR = NVL(C.CODIGO_FORNECEDOR, T.CODIGO_FORNECEDOR_TIT)"
                       "   AND T.TIPO IN ('FO','DP','CG') AND (C.CODIGO_FORNECEDOR IS NULL OR C.CODIGO_FORNECEDOR = :FORNECEDOR)"
                       " ORDER BY C.ID_CONTRATO"),
        2, 1, 2, {{QStringLiteral("FORNECEDOR"), t->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()}});
    if (r.IsNull())
        return;
    if (!emEdicao(t))
        t->Edit();
    t->FieldByName(QStringLiteral("ID_CONTRATO"))->SetValue(r);
}

void TF_Titulo_Pagar_Detalhe::DBEdit18Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (t->FieldByName(QStringLiteral("ORIGEM"))->AsString() != QLatin1String("T") || DBEdit18->Text().trimmed().isEmpty())
        return;
    auto q = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ COUNT(*) FROM KORVEL_FIN.CONTRATO C, KORVEL_FIN.TIPO_CONTRATO T"
                                          " WHERE T.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO AND C.ID_CONTRATO = :p_id_contrato"
                                          "   AND T.TIPO IN ('FO','DP','CG') AND NVL(C.CODIGO_FORNECEDOR, :p_fornecedor) = :p_fornecedor")},
                          {{QStringLiteral("p_id_contrato"), t->FieldByName(QStringLiteral("ID_CONTRATO"))->Value()},
                           {QStringLiteral("p_fornecedor"), t->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()}});
    if (q->Fields(0)->AsInteger() > 0)
        return;
    MessageDlg(QStringLiteral("Este contrato não pertence a este fornecedor !"), mtWarning, {mbOK});
    if (DBEdit18->CanFocus())
        DBEdit18->SetFocus();
    Abort();
}

void TF_Titulo_Pagar_Detalhe::b_MatriculaClick(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (dbdtDocumento->CanFocus())
        dbdtDocumento->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #4044*/ M.ID_MATRICULA \"Matricula\", M.ANO \"Ano\", M.ID_PESSOA_MATRICULADA \"Código\", P.NOME \"Aluno\","
                       " M.SITUACAO \"Situação\" FROM KORVEL_ACAD.MATRICULA M, KORVEL_ACAD.PESSOA P, KORVEL_ACAD.SERIE S, KORVEL_ACAD.CURSO C"
                       " WHERE M.ID_PESSOA_MATRICULADA = P.ID_PESSOA AND M.ID_SERIE = S.ID_SERIE AND S.ID_CURSO = C.ID_CURSO"
                       "   AND C.CODIGO_EMPRESA = :EMPRESA ORDER BY P.NOME, M.ANO"),
        1, 1, 2, {{QStringLiteral("EMPRESA"), t->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()}});
    if (r.IsNull())
        return;
    if (!emEdicao(t))
        t->Edit();
    t->FieldByName(QStringLiteral("DOCUMENTO"))->SetAsString(r.AsString());
}

void TF_Titulo_Pagar_Detalhe::SpeedButton6Click(QObject*)
{
    if (!Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty() ||
        Q_NotaEntrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsFloat() < 1)
        return;
    auto* lista = ui::CreateForm<TF_Titulo_Pagar_Vencimentos_Notas_Entrada>(nullptr);
    lista->pb_Sequencial_Nota_Entrada = Q_NotaEntrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value();
    try {
        lista->ShowModal();
    } catch (...) {
        lista->Free();
        throw;
    }
    lista->Free();
}

void TF_Titulo_Pagar_Detalhe::VerificaTitulosCompensados()
{
    auto q = abreConsulta(
        {QStringLiteral("SELECT /*PRG #4044*/ COUNT(*) FROM (SELECT DISTINCT TTP.SEQUENCIAL_TITULO_PAGAR, TL.ID_TRANSACAO_LIQUIDACAO"),
         QStringLiteral("  FROM KORVEL_FIN.TRANSACAO_RECEBER_PAGAR TRP"),
         QStringLiteral("  JOIN KORVEL_FIN.RECEBIMENTO_FATURA RF ON RF.SEQUENCIAL_RECEBIMENTO_FATURA = TRP.SEQUENCIAL_RECEBIMENTO_FATURA"),
         QStringLiteral("  JOIN KORVEL_FIN.TRANSACAO_LIQUIDACAO TL ON TL.ID_TRANSACAO_LIQUIDACAO = TRP.ID_TRANSACAO_LIQUIDACAO"),
         QStringLiteral("  JOIN KORVEL_FIN.TRANSACAO_TITULO_PAGAR TTP ON TTP.ID_TRANSACAO_LIQUIDACAO = TL.ID_TRANSACAO_LIQUIDACAO"),
         QStringLiteral("       AND TTP.SEQUENCIAL_TITULO_PAGAR = TRP.SEQUENCIAL_TITULO_PAGAR"),
         QStringLiteral("  JOIN KORVEL_FIN.TRANSACAO_TIPO_BAIXA TTB ON TTB.ID_TRANSACAO_LIQUIDACAO = TL.ID_TRANSACAO_LIQUIDACAO"),
         QStringLiteral("  JOIN KORVEL_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = TTB.CODIGO_TIPO_BAIXA AND TB.TIPO = 'CD'"),
         QStringLiteral("  JOIN KORVEL_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = TTP.SEQUENCIAL_TITULO_PAGAR"),
         QStringLiteral("  JOIN KORVEL_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_FORNECEDOR"),
         QStringLiteral("  JOIN KORVEL_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE"),
         QStringLiteral(" WHERE TTP.SEQUENCIAL_TITULO_PAGAR = :CHAVE)")},
        {{QStringLiteral("CHAVE"), Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value()}});
    pnlOrdemVenda->SetVisible(q->Fields(0)->AsInteger() > 0);
}

} // namespace korvel::payables
