// The attachment dialog of a payable title and the viewer of an incoming invoice's attachments
// with those of the titles that pay it.
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"

#include "framework/bases/consultas_formulario.h"
#include "framework/files/anexo_armazenado.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QFileInfo>

namespace korvel::payables {

using namespace korvel::ui;
using comum::controle;
using comum::rotulo;

TF_Titulo_Pagar_Detalhe_Anexos* F_Titulo_Pagar_Detalhe_Anexos = nullptr;

TF_Titulo_Pagar_Detalhe_Anexos::TF_Titulo_Pagar_Detalhe_Anexos(QWidget* owner) : TF_DetailGrid5(owner)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"));
    SetCaption(QStringLiteral("Título Pagar Detalhe Anexos"));
    SetClientSize(560, 200);
    rotulo(this, QStringLiteral("Arquivo"), 8, 48, 70);
    edtArquivo = controle<TDBEdit>(this, QStringLiteral("edtArquivo"), 80, 48, 440, 24);
    edtArquivo->SetDataField(QStringLiteral("NOME_ARQUIVO"));
    edtArquivo->SetReadOnly(true);
    edtArquivo->SetColor(clMenu());
    B_Arquivo = controle<TSpeedButton>(this, QStringLiteral("B_Arquivo"), 524, 48, 28, 24);
    B_Arquivo->SetCaption(QStringLiteral("..."));
    B_Arquivo->SetHint(QStringLiteral("Escolher o arquivo (F3)"));
    rotulo(this, QStringLiteral("Descrição"), 8, 80, 70);
    edtDescricao = controle<TDBMemo>(this, QStringLiteral("edtDescricao"), 80, 80, 472, 110);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));

    OnShow = [this](QObject* s) { FormShow(s); };
    B_Arquivo->OnClick = [this](QObject* s) { B_ArquivoClick(s); };
    edtArquivo->OnKeyDown = [this](QObject* s, TKey& Key, Qt::KeyboardModifiers) {
        if (Key == ui::VK_F3)
            B_ArquivoClick(s);
    };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
}

void TF_Titulo_Pagar_Detalhe_Anexos::FormShow(QObject* Sender)
{
    edtArquivo->SetDataSource(Fonte);
    edtDescricao->SetDataSource(Fonte);
    arquivoAnexado.clear();
    conteudoAnexado.clear();
    FirstTabField = edtArquivo;
    if (edtArquivo->CanFocus())
        edtArquivo->SetFocus();
    TF_DetailGrid5::FormShow(Sender);
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_ArquivoClick(QObject*)
{
    FileDialogOptions opcoes;
    opcoes.Filter = QStringLiteral("*.*|*.*");
    QStringList escolhidos;
    if (!OpenDialog(opcoes, escolhidos) || escolhidos.isEmpty())
        return;
    arquivoAnexado = escolhidos.first();
    conteudoAnexado.clear();
    if (MainTable) {
        if (!comum::emEdicao(MainTable))
            MainTable->Edit();
        MainTable->FieldByName(QStringLiteral("NOME_ARQUIVO"))->SetAsString(QFileInfo(arquivoAnexado).fileName());
    }
    if (edtDescricao->CanFocus())
        edtDescricao->SetFocus();
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_NovoClick(QObject*)
{
    if (edtArquivo->CanFocus())
        edtArquivo->SetFocus();
    Novo();
}

TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(QWidget* owner) : TF_Single_Form(owner)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada"));
    SetCaption(QStringLiteral("Anexos da Nota de Entrada"));
    SetClientSize(760, 320);
    Q_Anexos = new TQuery(this);
    Q_Anexos->setObjectName(QStringLiteral("Q_Anexos"));
    Q_Anexos->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* l : {
             "SELECT /*PRG #4044*/ 'N' TIPO, 'Nota Entrada' ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO, A.ID_NOTA_ENTRADA_ANEXOS,",
             "       A.SEQUENCIAL_NOTA_ENTRADA, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO",
             "  FROM KORVEL_MAT.NOTA_ENTRADA_ANEXOS A WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "UNION ALL",
             "SELECT 'T', 'Título' || ' - ' || T.NUMERO_TITULO, TA.DESCRICAO, TA.NOME_ARQUIVO, NULL, NULL, TA.ID_TITULO_PAGAR_ANEXOS",
             "  FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS TA, KORVEL_FIN.TITULO_PAGAR T",
             " WHERE T.SEQUENCIAL_TITULO_PAGAR = TA.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA)",
             "   AND NOT EXISTS (SELECT 1 FROM KORVEL_PEC.ACERTO_FORMA_PAGAMENTO AF WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)",
             "UNION ALL",
             "SELECT 'T', 'Título' || ' - ' || T.NUMERO_TITULO, TA.DESCRICAO, TA.NOME_ARQUIVO, NULL, NULL, TA.ID_TITULO_PAGAR_ANEXOS",
             "  FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS TA, KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.VENCIMENTOS_NOTA V",
             " WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR",
             "   AND TA.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR",
             "UNION ALL",
             "SELECT 'T', 'Título' || ' - ' || T.NUMERO_TITULO, TA.DESCRICAO, TA.NOME_ARQUIVO, NULL, NULL, TA.ID_TITULO_PAGAR_ANEXOS",
             "  FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS TA, KORVEL_FIN.TITULO_PAGAR T, KORVEL_PEC.ACERTO AC,",
             "       KORVEL_PEC.ACERTO_FORMA_PAGAMENTO AF, KORVEL_PEC.ACERTO_NOTA_FISCAL AN",
             " WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND AC.ID_ACERTO = AN.ID_ACERTO AND AF.ID_ACERTO = AC.ID_ACERTO",
             "   AND T.SEQUENCIAL_TITULO_PAGAR = AF.SEQUENCIAL_TITULO_PAGAR AND TA.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"})
        Q_Anexos->SQL().Add(QString::fromUtf8(l));
    DS_Anexos = new TDataSource(this);
    DS_Anexos->SetDataSet(Q_Anexos);
    auto* view = new TcxGridDBTableView(this, QStringLiteral("view_Anexos"));
    struct C { const char* campo; const char* titulo; int largura; };
    for (const C& c : {C{"ORIGEM", "Origem", 180}, C{"DESCRICAO", "Descrição", 340}, C{"NOME_ARQUIVO", "Arquivo", 220}}) {
        TcxGridColumn* col = view->CreateColumn(QStringLiteral("view_Anexos") + QString::fromLatin1(c.campo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
        col->SetReadOnly(true);
    }
    view->DataController()->SetDataSource(DS_Anexos);
    view->SetEditing(false);
    view_Anexos = view;
    if (TcxGridColumn* arquivo = view->GetColumnByFieldName(QStringLiteral("NOME_ARQUIVO"))) {
        arquivo->SetKind(ckHyperLink);
        arquivo->OnStartClick = [this, view](TcxGridColumn*, int record) {
            view->DataController()->SetFocusedRecordIndex(record);
            AbreArquivo();
        };
    }
    cxGrid1 = controle<TcxGrid>(this, QStringLiteral("cxGrid1"), 0, 40, 760, 280);
    cxGrid1->SetView(view);
    cxGrid1->SetAlign(alClient);
    AlignControls();
}

bool TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::AbreAnexos(const Variant& SequencialNotaEntrada)
{
    Q_Anexos->Close();
    Q_Anexos->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(SequencialNotaEntrada);
    Q_Anexos->Open();
    return !Q_Anexos->IsEmpty();
}

void TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::AbreArquivo()
{
    if (!Q_Anexos->Active() || Q_Anexos->IsEmpty())
        return;
    const bool nota = Q_Anexos->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("N");
    auto q = comum::abreConsulta(
        {nota ? QStringLiteral("SELECT /*PRG #4044*/ NOME_ARQUIVO, ARQUIVO FROM KORVEL_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = :ID_ANEXO")
              : QStringLiteral("SELECT /*PRG #4044*/ NOME_ARQUIVO, ARQUIVO FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :ID_ANEXO")},
        {{QStringLiteral("ID_ANEXO"), Q_Anexos->FieldByName(QStringLiteral("ID_ANEXO"))->Value()}});
    if (!q->IsEmpty())
        framework::AbreAnexoArmazenado(q->Fields(0)->AsString(), q->Fields(1)->AsBytes());
}

} // namespace korvel::payables
