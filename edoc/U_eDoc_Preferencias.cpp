// The user's choice of the printer the e-document manager prints on: one of the printers the
// company configured for the manager, kept per user and written every time the form closes.
#include "edoc/U_eDoc.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

void executa(const QString& sql, const QList<QPair<QString, Variant>>& valores)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(sql);
    for (const auto& [nome, valor] : valores)
        q.ParamByName(nome)->SetValue(valor);
    q.ExecSQL();
}

} // namespace

void TF_eDoc::carregarPreferenciaImpressora()
{
    ComboBoxImpressoras->SetItems({});
    TQuery entidade(nullptr);
    entidade.SetDatabaseName(QStringLiteral("Data_Base"));
    entidade.SQL().SetText(QStringLiteral("SELECT F.ID_ENTIDADE FROM KORVEL_RH.FUNCIONARIO F WHERE UPPER(F.USERNAME) = :USUARIO"));
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    entidade.ParamByName(QStringLiteral("USUARIO"))->SetAsString(usuario.trimmed().toUpper());
    entidade.Open();
    vIdEntidadeUsuario = entidade.IsEmpty() ? 0 : entidade.Fields(0)->AsFloat();

    Q_UsuarioPreferencias->Close();
    Q_UsuarioPreferencias->SQL().SetText(QStringLiteral(
        "SELECT ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE\n"
        "  FROM KORVEL.USUARIO_PREFERENCIAS\n"
        " WHERE ID_ENTIDADE = :id_entidade\n"
        " ORDER BY ID_USUARIO_PREFERENCIAS"));
    Q_UsuarioPreferencias->ParamByName(QStringLiteral("id_entidade"))->SetAsFloat(vIdEntidadeUsuario);
    Q_UsuarioPreferencias->Open();
    if (Q_UsuarioPreferencias->IsEmpty() || Q_UsuarioPreferencias->FieldByName(QStringLiteral("UTILIZA_IMPRESSAO_EDOC"))->AsInteger() == 0) {
        // Unticking from code runs the box's step only when it changes; the list hides either way.
        CheckUtilizaImpressaoEdoc->SetChecked(false);
        ComboBoxImpressoras->SetVisible(false);
    } else if (CheckUtilizaImpressaoEdoc->Checked()) {
        CheckUtilizaImpressaoEdocClick(CheckUtilizaImpressaoEdoc);
    } else {
        CheckUtilizaImpressaoEdoc->SetChecked(true);
    }
}

void TF_eDoc::CheckUtilizaImpressaoEdocClick(QObject*)
{
    if (CheckUtilizaImpressaoEdoc->Checked()) {
        ComboBoxImpressoras->SetVisible(true);
        const QString salva = Q_UsuarioPreferencias->Active() && !Q_UsuarioPreferencias->IsEmpty()
                                  ? Q_UsuarioPreferencias->FieldByName(QStringLiteral("IMPRESSORA"))->AsString()
                                  : QString();
        carregarImpressorasEdoc(Q_Parametros->Active() && !Q_Parametros->IsEmpty()
                                    ? Q_Parametros->FieldByName(QStringLiteral("impressoras_edoc"))->AsString()
                                    : QString(),
                                salva);
    } else {
        ComboBoxImpressoras->SetItems({});
        ComboBoxImpressoras->SetVisible(false);
    }
}

void TF_eDoc::carregarImpressorasEdoc(const QString& impressoras, const QString& salva)
{
    QStringList lista;
    QString resto = impressoras;
    while (!resto.trimmed().isEmpty()) {
        const int p = int(resto.indexOf(QLatin1Char(';')));
        const QString peca = (p < 0 ? resto : resto.left(p)).trimmed();
        if (!peca.isEmpty())
            lista << peca;
        resto = p < 0 ? QString() : resto.mid(p + 1);
    }
    ComboBoxImpressoras->SetItems(lista);
    const int i = int(lista.indexOf(salva));
    ComboBoxImpressoras->SetItemIndex(lista.isEmpty() ? -1 : (i < 0 ? 0 : i));
}

void TF_eDoc::ComboBoxImpressorasCloseUp(QObject*)
{
    // The choice is kept when the form closes.
}

void TF_eDoc::gravarPreferenciaImpressora()
{
    const bool usa = CheckUtilizaImpressaoEdoc->Checked();
    const QString impressora = usa ? ComboBoxImpressoras->Text() : QString();
    const bool temLinha = Q_UsuarioPreferencias->Active() && !Q_UsuarioPreferencias->IsEmpty();
    // The preference is written and committed at once, in a transaction of its own when none is
    // open. Key lists written before (the host's, the selection's) make no transaction of anyone's:
    // left uncommitted, the row would stay locked against the user's other workstations.
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    const bool propria = db && (!db->InTransaction() || db->TransactionHoldsTemporaryRowsOnly());
    if (propria && !db->InTransaction())
        db->StartTransaction();
    try {
        if (temLinha) {
            // A ticked box with an empty list keeps the printer saved before.
            const QString guardada = Q_UsuarioPreferencias->FieldByName(QStringLiteral("IMPRESSORA"))->AsString();
            executa(QStringLiteral("UPDATE KORVEL.USUARIO_PREFERENCIAS SET UTILIZA_IMPRESSAO_EDOC = :USA, IMPRESSORA = :IMPRESSORA\n"
                                   " WHERE ID_USUARIO_PREFERENCIAS = :ID"),
                    {{QStringLiteral("USA"), Variant(usa ? 1 : 0)},
                     {QStringLiteral("IMPRESSORA"), usa && impressora.isEmpty() ? Variant(guardada) : Variant(impressora)},
                     {QStringLiteral("ID"), Q_UsuarioPreferencias->FieldByName(QStringLiteral("ID_USUARIO_PREFERENCIAS"))->Value()}});
        } else {
            executa(QStringLiteral("INSERT INTO KORVEL.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE)\n"
                                   " VALUES (:ID, :USA, :IMPRESSORA, :ENTIDADE)"),
                    {{QStringLiteral("ID"), Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL.SQ_USUARIO_PREFERENCIAS")))},
                     {QStringLiteral("USA"), Variant(usa ? 1 : 0)},
                     {QStringLiteral("IMPRESSORA"), Variant(impressora)},
                     {QStringLiteral("ENTIDADE"), Variant(vIdEntidadeUsuario)}});
        }
        if (propria)
            db->Commit();
    } catch (...) {
        if (propria)
            db->Rollback();
        throw;
    }
    Q_UsuarioPreferencias->Close();
    Q_UsuarioPreferencias->Open();
}

} // namespace korvel::edoc
