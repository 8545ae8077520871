// The payable detail form's occurrences, cancellation histories and attachments: the lists, the
// defaults and checks of a new occurrence and of its deletion, the remark window, and the
// attachments stored with their bytes and opened from the list.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/files/anexo_armazenado.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QFile>
#include <cmath>

namespace korvel::payables {

using namespace korvel::ui;
using comum::abreConsulta;
using comum::controle;
using comum::emEdicao;
using comum::recusa;

namespace {

TDBGrid* gradeHistorico(QWidget* pai, const QString& nome, TDataSource* fonte, std::initializer_list<std::pair<const char*, const char*>> colunas)
{
    auto* g = controle<TDBGrid>(pai, nome, 0, 36, 880, 290);
    g->SetReadOnly(true);
    for (const auto& [campo, titulo] : colunas)
        g->AddColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo), 110);
    g->SetDataSource(fonte);
    return g;
}

TDataSource* fonteDe(QObject* dono, TDataSet* ds)
{
    auto* f = new TDataSource(dono);
    f->SetDataSet(ds);
    return f;
}


} // namespace

void TF_Titulo_Pagar_Detalhe::criaHistoricos()
{
    // Occurrences.
    Q_HistoricoOcorrencia->SQL().Clear();
    for (const char* l : {"SELECT /*PRG #4044*/ H.*, O.DESCRICAO DESCRICAO_OCORRENCIA, O.CAMPO_MODIFICACAO,",
                          "       SUBSTR(H.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR, L.ID_OCORRENCIA_LOGISTICA",
                          "  FROM KORVEL_FIN.HISTORICO_OCORRENCIA H",
                          "  LEFT JOIN KORVEL_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR",
                          "  LEFT JOIN KORVEL_FIN.OCORRENCIA_LOGISTICA L ON L.ID_HISTORICO_OCORRENCIA = H.ID_HISTORICO_OCORRENCIA",
                          " WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR",
                          " ORDER BY H.DATA_CRIACAO, H.SEQUENCIAL_TITULO_PAGAR"})
        Q_HistoricoOcorrencia->SQL().Add(QString::fromUtf8(l));
    Q_HistoricoOcorrencia->SetCachedUpdates(true);
    Upd_HistoricoOcorrencia = new TUpdateSQL(this);
    Upd_HistoricoOcorrencia->setObjectName(QStringLiteral("Upd_HistoricoOcorrencia"));
    Upd_HistoricoOcorrencia->InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #4044*/ INTO KORVEL_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR,"
        " DATA, USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO)"
        " VALUES (:ID_HISTORICO_OCORRENCIA, :ID_OCORRENCIA_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :DATA, :USUARIO, :COMPLEMENTO, :OBSERVACAO, :DATA_CRIACAO)"));
    Upd_HistoricoOcorrencia->ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #4044*/ KORVEL_FIN.HISTORICO_OCORRENCIA SET ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR,"
        " SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DATA = :DATA, USUARIO = :USUARIO, COMPLEMENTO = :COMPLEMENTO,"
        " OBSERVACAO = :OBSERVACAO WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA"));
    Upd_HistoricoOcorrencia->DeleteSQL().SetText(QStringLiteral(
        "DELETE /*PRG #4044*/ FROM KORVEL_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA"));
    Q_HistoricoOcorrencia->SetUpdateObject(Upd_HistoricoOcorrencia);
    DS_HistoricoOcorrencia = fonteDe(this, Q_HistoricoOcorrencia);
    DBGridOcorrencia = gradeHistorico(TabSheet5, QStringLiteral("DBGridOcorrencia"), DS_HistoricoOcorrencia,
                                      {{"ID_OCORRENCIA_PAGAR", "Id"}, {"DATA", "Data"}, {"USUARIO", "Usuário"}, {"ID_OCORRENCIA_PAGAR", "Ocorrência"},
                                       {"DESCRICAO_OCORRENCIA", "Descrição"}, {"COMPLEMENTO", "Complemento"}, {"OBSERVACAO_MOSTRAR", "Observação"}});
    DBGridOcorrencia->Columns(4)->SetWidth(220);
    DBGridOcorrencia->Columns(6)->SetWidth(260);
    QObject::connect(DBGridOcorrencia, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() >= 0 && i.column() < DBGridOcorrencia->ColumnCount())
            DBGridOcorrenciaCellClick(DBGridOcorrencia->Columns(i.column()));
    });
    Q_HistoricoOcorrencia->AfterInsert = [this](TDataSet* d) { Q_HistoricoOcorrenciaAfterInsert(d); };
    Q_HistoricoOcorrencia->BeforePost = [this](TDataSet* d) { Q_HistoricoOcorrenciaBeforePost(d); };
    Q_HistoricoOcorrencia->BeforeDelete = [this](TDataSet* d) { Q_HistoricoOcorrenciaBeforeDelete(d); };
    b_add_ocorrencia->OnClick = [this](QObject* s) { b_add_ocorrenciaClick(s); };
    b_del_ocorrencia->OnClick = [this](QObject* s) { b_del_ocorrenciaClick(s); };
    auto* menuOcorrencia = new TPopupMenu(this, QStringLiteral("PopupMenuOcorrencia"));
    menuOcorrencia->Add(QStringLiteral("Adiciona2"), QStringLiteral("Adiciona"), TextToShortCut(QStringLiteral("Ins")))->OnClick = [this](QObject*) {
        if (b_add_ocorrencia->Enabled())
            b_add_ocorrencia->Click();
    };
    menuOcorrencia->Add(QStringLiteral("Exclui2"), QStringLiteral("Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")))->OnClick = [this](QObject*) {
        if (b_del_ocorrencia->Enabled())
            b_del_ocorrencia->Click();
    };
    DBGridOcorrencia->SetPopupMenu(menuOcorrencia);
    F_Titulo_Pagar_Detalhe_Ocorrencia = ui::CreateForm<TF_Titulo_Pagar_Detalhe_Ocorrencia>(this);
    F_Titulo_Pagar_Detalhe_Ocorrencia->Detalhe = this;

    // Cancelled settlements and cancelled electronic payments.
    TabSheetCancelamento = new TTabSheet(PageControl1);
    TabSheetCancelamento->setObjectName(QStringLiteral("TabSheetCancelamento"));
    TabSheetCancelamento->SetCaption(QStringLiteral("Hist. Cancelamento Baixa"));
    Q_HistoricoCancelamento = new TQuery(this);
    Q_HistoricoCancelamento->setObjectName(QStringLiteral("Q_HistoricoCancelamento"));
    Q_HistoricoCancelamento->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_HistoricoCancelamento->SQL().Add(QStringLiteral(
        "SELECT /*PRG #4044*/ H.DATA_CRIACAO, H.USUARIO, H.DATA, H.VALOR FROM KORVEL_FIN.HISTORICO_CANCELAMENTO_LIQUIDA H"
        " WHERE H.TIPO = 'P' AND H.ID_DOCUMENTO = :SEQUENCIAL_TITULO_PAGAR ORDER BY H.DATA_CRIACAO DESC"));
    Q_HistoricoCancelamento->AfterOpen = [](TDataSet* d) {
        d->FieldByName(QStringLiteral("VALOR"))->SetDisplayFormat(QStringLiteral("##,###,##0.00"));
    };
    DBGridCancelamento = gradeHistorico(TabSheetCancelamento, QStringLiteral("DBGridCancelamento"), fonteDe(this, Q_HistoricoCancelamento),
                                        {{"DATA_CRIACAO", "Cancelamento"}, {"USUARIO", "Usuário"}, {"DATA", "Baixa"}, {"VALOR", "Valor"}});
    DBGridCancelamento->SetTop(0);
    Q_HistoricoCancelamentoPagFor->SQL().Clear();
    for (const char* l : {"SELECT /*PRG #4044*/ H.SEQUENCIAL_PAGAMENTO, P.NUMERO_PAGAMENTO, P.DATA_PAGAMENTO, M.MODALIDADE_PAGAMENTO,",
                          "       CASE H.RETORNO WHEN 'E' THEN 'Enviado' WHEN 'O' THEN 'OK' WHEN 'R' THEN 'Rejeitado' WHEN 'F' THEN 'Finalizado' END RETORNO,",
                          "       P.DATA_BAIXA, H.USUARIO, H.DATA_CANCELAMENTO",
                          "  FROM KORVEL_FIN.HISTORICO_CANCELAMENTO_PAGFOR H",
                          "  LEFT JOIN KORVEL_FIN.PAGAMENTO_ELETRONICO P ON P.SEQUENCIAL_PAGAMENTO = H.SEQUENCIAL_PAGAMENTO",
                          "  LEFT JOIN KORVEL_FIN.TITULO_PAGAR_MODALIDADE M ON M.ID_TITULO_PAGAR_MODALIDADE = H.ID_TITULO_PAGAR_MODALIDADE",
                          " WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR ORDER BY H.DATA_CANCELAMENTO DESC"})
        Q_HistoricoCancelamentoPagFor->SQL().Add(QString::fromUtf8(l));
    DBGridCancelamentoPagFor = gradeHistorico(TabSheet7, QStringLiteral("DBGridCancelamentoPagFor"), fonteDe(this, Q_HistoricoCancelamentoPagFor),
                                              {{"SEQUENCIAL_PAGAMENTO", "Chave"}, {"NUMERO_PAGAMENTO", "Número Pagamento"},
                                               {"DATA_PAGAMENTO", "Data Pagamento"}, {"MODALIDADE_PAGAMENTO", "Modalidade"},
                                               {"RETORNO", "Retorno"}, {"DATA_BAIXA", "Data Baixa"}, {"USUARIO", "Usuário"},
                                               {"DATA_CANCELAMENTO", "Data"}});
    DBGridCancelamentoPagFor->SetTop(0);

    // Attachments.
    Q_TituloPagarAnexos->SetCachedUpdates(true);
    UPD_TituloPagarAnexos = new TUpdateSQL(this);
    UPD_TituloPagarAnexos->setObjectName(QStringLiteral("UPD_TituloPagarAnexos"));
    UPD_TituloPagarAnexos->InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #4044*/ INTO KORVEL_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)"
        " VALUES (:ID_TITULO_PAGAR_ANEXOS, :SEQUENCIAL_TITULO_PAGAR, :DESCRICAO, :NOME_ARQUIVO)"));
    UPD_TituloPagarAnexos->ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #4044*/ KORVEL_FIN.TITULO_PAGAR_ANEXOS SET SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DESCRICAO = :DESCRICAO,"
        " NOME_ARQUIVO = :NOME_ARQUIVO WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS"));
    UPD_TituloPagarAnexos->DeleteSQL().SetText(QStringLiteral(
        "DELETE /*PRG #4044*/ FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS"));
    Q_TituloPagarAnexos->SetUpdateObject(UPD_TituloPagarAnexos);
    DS_TituloPagarAnexos = fonteDe(this, Q_TituloPagarAnexos);
    B_AdicionaAnexos = controle<TSpeedButton>(TabSheetAnexos, QStringLiteral("B_AdicionaAnexos"), 8, 8, 80, 22);
    B_AdicionaAnexos->SetCaption(QStringLiteral("&Adiciona"));
    B_ModificaAnexos = controle<TSpeedButton>(TabSheetAnexos, QStringLiteral("B_ModificaAnexos"), 92, 8, 80, 22);
    B_ModificaAnexos->SetCaption(QStringLiteral("&Modifica"));
    B_ExcluiAnexos = controle<TSpeedButton>(TabSheetAnexos, QStringLiteral("B_ExcluiAnexos"), 176, 8, 80, 22);
    B_ExcluiAnexos->SetCaption(QStringLiteral("E&xclui   "));
    auto* view = new TcxGridDBTableView(this, QStringLiteral("cxGridAnexosDBTableView1"));
    for (const auto& [campo, titulo, largura] : {std::tuple{"DESCRICAO", "Descrição", 520}, std::tuple{"NOME_ARQUIVO", "Arquivo", 320}}) {
        TcxGridColumn* c = view->CreateColumn(QStringLiteral("cxGridAnexosDBTableView1") + QString::fromLatin1(campo));
        c->SetFieldName(QString::fromLatin1(campo));
        c->SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
        c->SetReadOnly(true);
    }
    view->DataController()->SetDataSource(DS_TituloPagarAnexos);
    view->SetEditing(false);
    view_TituloPagarAnexos = view;
    if (TcxGridColumn* arquivo = view->GetColumnByFieldName(QStringLiteral("NOME_ARQUIVO"))) {
        arquivo->SetKind(ckHyperLink);
        arquivo->OnStartClick = [this, view](TcxGridColumn*, int record) {
            view->DataController()->SetFocusedRecordIndex(record);
            AbreAnexo();
        };
    }
    view->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) { B_ModificaAnexosClick(B_ModificaAnexos); };
    cxGridAnexos->SetView(view);
    cxGridAnexos->SetBounds(0, 36, 880, 290);
    auto* menuAnexos = new TPopupMenu(this, QStringLiteral("PopupMenuAnexos"));
    menuAnexos->Add(QStringLiteral("MenuItem4"), QStringLiteral("Adiciona"), TextToShortCut(QStringLiteral("Ins")))->OnClick = [this](QObject* s) { B_AdicionaAnexosClick(s); };
    menuAnexos->Add(QStringLiteral("MenuItem5"), QStringLiteral("Modifica"), TextToShortCut(QStringLiteral("Alt+Enter")))->OnClick = [this](QObject* s) { B_ModificaAnexosClick(s); };
    menuAnexos->Add(QStringLiteral("MenuItem7"), QStringLiteral("Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")))->OnClick = [this](QObject* s) { B_ExcluiAnexosClick(s); };
    cxGridAnexos->SetPopupMenu(menuAnexos);
    Q_TituloPagarAnexos->AfterOpen = [this](TDataSet*) { habilitaAnexos(); };
    Q_TituloPagarAnexos->AfterInsert = [this](TDataSet* d) { Q_TituloPagarAnexosAfterInsert(d); };
    Q_TituloPagarAnexos->BeforePost = [this](TDataSet* d) { Q_TituloPagarAnexosBeforePost(d); };
    Q_TituloPagarAnexos->AfterPost = [this](TDataSet* d) { Q_TituloPagarAnexosAfterPost(d); };
    B_AdicionaAnexos->OnClick = [this](QObject* s) { B_AdicionaAnexosClick(s); };
    B_ModificaAnexos->OnClick = [this](QObject* s) { B_ModificaAnexosClick(s); };
    B_ExcluiAnexos->OnClick = [this](QObject* s) { B_ExcluiAnexosClick(s); };
    QObject::connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->ActivePage() == TabSheetAnexos) {
            B_AdicionaAnexos->SetEnabled(true);
            habilitaAnexos();
        }
    });
    F_Titulo_Pagar_Detalhe_Anexos = ui::CreateForm<TF_Titulo_Pagar_Detalhe_Anexos>(this);
}

void TF_Titulo_Pagar_Detalhe::ReabreHistoricos()
{
    const Variant chave = Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    abreSatelite(Q_HistoricoCancelamento, chave);
    TabSheetCancelamento->SetTabVisible(!Q_HistoricoCancelamento->IsEmpty());
}

void TF_Titulo_Pagar_Detalhe::reabreOcorrencias()
{
    abreSatelite(Q_HistoricoOcorrencia, Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
}

void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaAfterInsert(TDataSet* DataSet)
{
    const double agora = U_Rotinas_BD::RetornaDataServidor();
    DataSet->FieldByName(QStringLiteral("ID_HISTORICO_OCORRENCIA"))->SetAsFloat(
        U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_HISTORICO_OCORRENCIA")));
    DataSet->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(
        Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
    DataSet->FieldByName(QStringLiteral("USUARIO"))->SetAsString(comum::usuarioBanco());
    DataSet->FieldByName(QStringLiteral("DATA"))->SetAsDateTime(std::floor(agora));
    DataSet->FieldByName(QStringLiteral("DATA_CRIACAO"))->SetAsDateTime(agora);
}

void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforePost(TDataSet* DataSet)
{
    TF_Titulo_Pagar_Detalhe_Ocorrencia* dialogo = F_Titulo_Pagar_Detalhe_Ocorrencia;
    auto focaTipo = [dialogo] {
        if (dialogo && dialogo->DBEdit1->CanFocus())
            dialogo->DBEdit1->SetFocus();
    };
    const Variant tipo = DataSet->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->Value();
    auto q = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ DESCRICAO FROM KORVEL_FIN.OCORRENCIA_PAGAR WHERE ID_OCORRENCIA_PAGAR = :TIPO")},
                          {{QStringLiteral("TIPO"), tipo}});
    if (!q->IsEmpty() && !PermissaoOcorrencia(tipo)) {
        MessageDlg(QStringLiteral("Operação não permitida! Usuário: \"") + comum::usuarioBanco() +
                       QStringLiteral("\", não tem permissão na oocorrencia a pagar: \"") + q->Fields(0)->AsString() +
                       QStringLiteral("\".  Por favor, verifique!"),
                   mtError, {mbOK});
        focaTipo();
        Abort();
    }
    if (DataSet->FieldByName(QStringLiteral("COMPLEMENTO"))->AsString().isEmpty()) {
        MessageDlg(QStringLiteral("Por Favor informe o Complemento!"), mtWarning, {mbOK});
        focaTipo();
        Abort();
    }
}

void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforeDelete(TDataSet* DataSet)
{
    auto h = [DataSet](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    if (!h("SEQUENCIAL_NOTA_ENTRADA")->IsNull() && h("ORIGEM")->AsString() == QLatin1String("A") &&
        h("OBSERVACAO")->AsString().startsWith(QLatin1String("(CVF)")))
        recusa(QStringLiteral("Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de Vencimento em dias Fixo. Por favor verifique."),
               mtError);
    auto tipo = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ NVL(ATUALIZA_TITULO, 0) FROM KORVEL_FIN.OCORRENCIA_PAGAR WHERE ID_OCORRENCIA_PAGAR = :TIPO")},
                             {{QStringLiteral("TIPO"), h("ID_OCORRENCIA_PAGAR")->Value()}});
    if (tipo->IsEmpty() || comum::inteiro(tipo->Fields(0)->Value()) != 1)
        return;
    // Occurrences that change the title are undone newest first.
    auto ultima = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ H.ID_HISTORICO_OCORRENCIA FROM KORVEL_FIN.HISTORICO_OCORRENCIA H, KORVEL_FIN.OCORRENCIA_PAGAR O"
                                               " WHERE O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR AND O.ATUALIZA_TITULO = 1"
                                               "   AND H.SEQUENCIAL_TITULO_PAGAR = :CHAVE ORDER BY H.DATA_CRIACAO DESC, H.ID_HISTORICO_OCORRENCIA DESC")},
                               {{QStringLiteral("CHAVE"), h("SEQUENCIAL_TITULO_PAGAR")->Value()}});
    if (!ultima->IsEmpty() && ultima->Fields(0)->AsFloat() != h("ID_HISTORICO_OCORRENCIA")->AsFloat())
        recusa(QStringLiteral("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo devem ser excluídas de acordo com a ordem de criação das mesmas, a última criada deverá ser a primeira a ser excluída."),
               mtError);
}

void TF_Titulo_Pagar_Detalhe::b_add_ocorrenciaClick(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if ((t->FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull() && t->State() == dsEdit) || t->State() == dsInsert) {
        Grava();
        if (!emEdicao(t))
            t->Edit();
    }
    if (!Q_HistoricoOcorrencia->Active())
        reabreOcorrencias();
    TQuery* ocorrencias = Q_HistoricoOcorrencia;
    F_Titulo_Pagar_Detalhe_Ocorrencia->NovoRegistro(ocorrencias);
    RecarregaTitulo();
    if (!emEdicao(t))
        t->Edit();
    reabreOcorrencias();
}

void TF_Titulo_Pagar_Detalhe::b_del_ocorrenciaClick(QObject*)
{
    if (!Q_HistoricoOcorrencia->Active() || Q_HistoricoOcorrencia->IsEmpty())
        return;
    TQuery* t = Browse->Q_TituloPagar;
    const QString usuario = comum::usuarioBanco();
    auto funcionario = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ PERMITE_EXCLUIR_OCORRENCIA FROM KORVEL_RH.FUNCIONARIO WHERE UPPER(USERNAME) = UPPER(:USUARIO)")},
                                    {{QStringLiteral("USUARIO"), usuario.trimmed()}});
    if (funcionario->IsEmpty() || comum::inteiro(funcionario->Fields(0)->Value()) == 0)
        recusa(QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"), mtInformation);
    if (!PermissaoOcorrencia(Q_HistoricoOcorrencia->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->Value()))
        recusa(QStringLiteral("Operação não permitida! Usuário: \"") + usuario +
                   QStringLiteral(", não tem permissão na Ocorrência à pagar.  Por favor, verifique!"),
               mtError);
    if (t->FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull() && t->State() == dsEdit) {
        Grava();
        if (!emEdicao(t))
            t->Edit();
    }
    const double logistica = Q_HistoricoOcorrencia->FieldByName(QStringLiteral("ID_OCORRENCIA_LOGISTICA"))->AsFloat();
    if (logistica > 0)
        recusa(QStringLiteral("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (") +
                   Q_HistoricoOcorrencia->FieldByName(QStringLiteral("ID_OCORRENCIA_LOGISTICA"))->AsString() +
                   QStringLiteral("). Por favor, efetue a exclusão pela tela de Ocorrência de Logística."),
               mtInformation);
    TQuery* ocorrencias = Q_HistoricoOcorrencia;
    F_Titulo_Pagar_Detalhe_Ocorrencia->MainTable = ocorrencias;
    F_Titulo_Pagar_Detalhe_Ocorrencia->ExcluiRegistro(ocorrencias);
    RecarregaTitulo();
    if (!emEdicao(t))
        t->Edit();
    reabreOcorrencias();
}

void TF_Titulo_Pagar_Detalhe::DBGridOcorrenciaCellClick(TColumn* Column)
{
    if (!Column || Column->Index() != 4 || !Q_HistoricoOcorrencia->Active() || Q_HistoricoOcorrencia->IsEmpty())
        return;
    const QString observacao = Q_HistoricoOcorrencia->FieldByName(QStringLiteral("OBSERVACAO_MOSTRAR"))->AsString();
    if (observacao.isEmpty())
        return;
    auto* janela = ui::CreateForm<TF_Titulo_Pagar_Ocorrencia>(nullptr);
    janela->Memo1->SetText(observacao);
    try {
        janela->ShowModal();
    } catch (...) {
        janela->Free();
        throw;
    }
    janela->Free();
}

void TF_Titulo_Pagar_Detalhe::habilitaAnexos()
{
    const bool linhas = Q_TituloPagarAnexos->Active() && !Q_TituloPagarAnexos->IsEmpty();
    B_ModificaAnexos->SetEnabled(linhas);
    B_ExcluiAnexos->SetEnabled(linhas);
}

void TF_Titulo_Pagar_Detalhe::reabreAnexos()
{
    abreSatelite(Q_TituloPagarAnexos, Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
}

void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterInsert(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))->SetAsFloat(
        U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_TITULO_PAGAR_ANEXOS")));
    DataSet->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(
        Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
}

void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosBeforePost(TDataSet* DataSet)
{
    if (DataSet->FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString().trimmed().isEmpty())
        recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."), mtError);
    if (DataSet->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty())
        recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique."), mtError);
    // The file is read before anything is stored: one that cannot be read leaves no row behind.
    TF_Titulo_Pagar_Detalhe_Anexos* dialogo = F_Titulo_Pagar_Detalhe_Anexos;
    if (dialogo && !dialogo->arquivoAnexado.isEmpty()) {
        QFile arquivo(dialogo->arquivoAnexado);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(dialogo->arquivoAnexado, arquivo.errorString()));
        dialogo->conteudoAnexado = arquivo.readAll();
    }
}

void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterPost(TDataSet* DataSet)
{
    // The row and its bytes go to the database in the dialog's save transaction.
    DataSet->ApplyUpdates();
    TF_Titulo_Pagar_Detalhe_Anexos* dialogo = F_Titulo_Pagar_Detalhe_Anexos;
    if (dialogo && !dialogo->arquivoAnexado.isEmpty()) {
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().Add(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR_ANEXOS SET ARQUIVO = :ARQUIVO WHERE ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS"));
        q->ParamByName(QStringLiteral("ARQUIVO"))->SetAsBlob(dialogo->conteudoAnexado);
        q->ParamByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))->SetValue(DataSet->FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))->Value());
        q->ExecSQL();
        dialogo->arquivoAnexado.clear();
        dialogo->conteudoAnexado.clear();
    }
    DataSet->CommitUpdates();
}

void TF_Titulo_Pagar_Detalhe::B_AdicionaAnexosClick(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (!B_AdicionaAnexos->Enabled() || !emEdicao(t))
        return;
    if (t->State() == dsInsert) {
        Grava();
        if (!emEdicao(t))
            t->Edit();
    }
    if (!Q_TituloPagarAnexos->Active())
        reabreAnexos();
    F_Titulo_Pagar_Detalhe_Anexos->Fonte = DS_TituloPagarAnexos;
    TQuery* anexos = Q_TituloPagarAnexos;
    F_Titulo_Pagar_Detalhe_Anexos->NovoRegistro(anexos);
    if (!v_nota_entrada_fechado && !emEdicao(t))
        t->Edit();
    reabreAnexos();
}

void TF_Titulo_Pagar_Detalhe::B_ModificaAnexosClick(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (!B_ModificaAnexos->Enabled() || !Q_TituloPagarAnexos->Active() || Q_TituloPagarAnexos->IsEmpty())
        return;
    if (t->State() == dsInsert) {
        Grava();
        if (!emEdicao(t))
            t->Edit();
    }
    const Variant id = Q_TituloPagarAnexos->FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))->Value();
    F_Titulo_Pagar_Detalhe_Anexos->Fonte = DS_TituloPagarAnexos;
    TQuery* anexos = Q_TituloPagarAnexos;
    F_Titulo_Pagar_Detalhe_Anexos->AlteraRegistro(anexos);
    reabreAnexos();
    Q_TituloPagarAnexos->Locate(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"), id);
}

void TF_Titulo_Pagar_Detalhe::B_ExcluiAnexosClick(QObject*)
{
    if (!B_ExcluiAnexos->Enabled() || !Q_TituloPagarAnexos->Active() || Q_TituloPagarAnexos->IsEmpty())
        return;
    F_Titulo_Pagar_Detalhe_Anexos->Fonte = DS_TituloPagarAnexos;
    F_Titulo_Pagar_Detalhe_Anexos->MainTable = Q_TituloPagarAnexos;
    TQuery* anexos = Q_TituloPagarAnexos;
    int resposta = 0;
    F_Titulo_Pagar_Detalhe_Anexos->ExcluiRegistro(anexos, true, resposta);
    reabreAnexos();
}

void TF_Titulo_Pagar_Detalhe::AbreAnexo()
{
    if (!Q_TituloPagarAnexos->Active() || Q_TituloPagarAnexos->IsEmpty())
        return;
    auto q = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ NOME_ARQUIVO, ARQUIVO FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :ID")},
                          {{QStringLiteral("ID"), Q_TituloPagarAnexos->FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))->Value()}});
    if (!q->IsEmpty())
        framework::AbreAnexoArmazenado(q->Fields(0)->AsString(), q->Fields(1)->AsBytes());
}

void TF_Titulo_Pagar_Detalhe::B_AnexosNotaEntradaClick(QObject*)
{
    if (!B_AnexosNotaEntrada->Enabled() || !Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty())
        return;
    auto* visor = ui::CreateForm<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada>(nullptr);
    try {
        if (visor->AbreAnexos(Q_NotaEntrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()))
            visor->ShowModal();
        else
            MessageDlg(QStringLiteral("ATENÇÃO! A Nota Fiscal selecionada não possue anexos."), mtWarning, {mbOK});
    } catch (...) {
        visor->Free();
        throw;
    }
    visor->Free();
}

} // namespace korvel::payables
