// The occurrence dialog: the type chosen among those the user may use, the complement its kind
// asks for (a date, the title's number, or none), and the remark; and the remark window.
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/bases/consultas_formulario.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::payables {

using namespace korvel::ui;
using comum::controle;
using comum::rotulo;

TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Titulo_Pagar_Detalhe_Ocorrencia = nullptr;

bool PermissaoOcorrencia(const Variant& Tipo)
{
    auto q = comum::abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ KORVEL_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(:TIPO) FROM DUAL")},
                                 {{QStringLiteral("TIPO"), Tipo}});
    return comum::inteiro(q->Fields(0)->Value()) == 1;
}

TF_Titulo_Pagar_Detalhe_Ocorrencia::TF_Titulo_Pagar_Detalhe_Ocorrencia(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia"));
    SetCaption(QStringLiteral("Detalhes Ocorrências"));
    SetClientSize(560, 260);
    QWidget* p = controle<TPanel>(this, QStringLiteral("Panel1"), 0, 40, 560, 220);
    static_cast<TPanel*>(p)->SetAlign(alClient);
    rotulo(p, QStringLiteral("Data"), 8, 8, 90);
    DBDateEdit1 = controle<TDBDateEdit>(p, QStringLiteral("DBDateEdit1"), 100, 8, 100, 22);
    DBDateEdit1->SetDataField(QStringLiteral("DATA"));
    DBDateEdit1->SetEnabled(false);
    rotulo(p, QStringLiteral("Ocorrência"), 8, 36, 90);
    DBEdit1 = controle<TDBEdit>(p, QStringLiteral("DBEdit1"), 100, 36, 60, 22);
    DBEdit1->SetDataField(QStringLiteral("ID_OCORRENCIA_PAGAR"));
    B_Ocorrencia = controle<TSpeedButton>(p, QStringLiteral("B_Ocorrencia"), 162, 36, 24, 22);
    B_Ocorrencia->SetCaption(QStringLiteral("..."));
    DBText1 = controle<TDBText>(p, QStringLiteral("DBText1"), 194, 40, 350, 16);
    DBText1->SetDataField(QStringLiteral("DESCRICAO_OCORRENCIA"));
    rotulo(p, QStringLiteral("Complemento"), 8, 64, 90);
    edtComplemento = controle<TMaskEdit>(p, QStringLiteral("edtComplemento"), 100, 64, 200, 22);
    rotulo(p, QStringLiteral("Observação"), 8, 92, 90);
    DBMemo1 = controle<TDBMemo>(p, QStringLiteral("DBMemo1"), 100, 92, 444, 110);
    DBMemo1->SetDataField(QStringLiteral("OBSERVACAO"));

    OnShow = [this](QObject* s) { FormShow(s); };
    B_Ocorrencia->OnClick = [this](QObject* s) { B_OcorrenciaClick(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    DBEdit1->OnKeyDown = [this](QObject*, TKey& Key, Qt::KeyboardModifiers) {
        if (Key == ui::VK_F3 && B_Ocorrencia->Enabled())
            B_OcorrenciaClick(B_Ocorrencia);
    };
    edtComplemento->OnChange = [this](QObject* s) { edtComplementoChange(s); };
    AlignControls();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::FormShow(QObject* Sender)
{
    for (TDBControlBinding* c : {static_cast<TDBControlBinding*>(DBDateEdit1), static_cast<TDBControlBinding*>(DBEdit1),
                                 static_cast<TDBControlBinding*>(DBText1), static_cast<TDBControlBinding*>(DBMemo1)})
        c->SetDataSource(Detalhe->DS_HistoricoOcorrencia);
    DBDateEdit1->SetEnabled(false);
    edtComplemento->SetEditMask(QString());
    edtComplemento->SetText(QString());
    edtComplemento->SetEnabled(true);
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::B_OcorrenciaClick(QObject*)
{
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal(
        {QStringLiteral("SELECT /*PRG #4044*/ DESCRICAO \"Descrição\", ID_OCORRENCIA_PAGAR \"Código\" FROM KORVEL_FIN.OCORRENCIA_PAGAR"
                        " WHERE KORVEL_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(ID_OCORRENCIA_PAGAR) = 1 ORDER BY DESCRICAO")},
        2, true);
    if (r.IsNull())
        return;
    if (!comum::emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->SetValue(r);
    DBEdit1Exit(DBEdit1);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::DBEdit1Exit(QObject*)
{
    TDataSet* h = MainTable;
    if (!h || !comum::emEdicao(h))
        return;
    const Variant tipo = h->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->Value();
    auto q = comum::abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ DESCRICAO, NVL(COMPLEMENTO, 0), TIPO_COMPLEMENTO, CAMPO_MODIFICACAO"
                                                 "  FROM KORVEL_FIN.OCORRENCIA_PAGAR WHERE ID_OCORRENCIA_PAGAR = :TIPO")},
                                 {{QStringLiteral("TIPO"), tipo}});
    h->FieldByName(QStringLiteral("DESCRICAO_OCORRENCIA"))->SetAsString(q->IsEmpty() ? QString() : q->Fields(0)->AsString());
    if (q->IsEmpty())
        return;
    edtComplemento->SetEditMask(QString());
    if (!PermissaoOcorrencia(tipo)) {
        QString usuario;
        U_Rotinas_BD::RetornaUsuario(usuario);
        MessageDlg(QStringLiteral("Operação não permitida! Usuário: \"") + usuario +
                       QStringLiteral("\", não tem permissão na oocorrencia a pagar: \"") + q->Fields(0)->AsString() +
                       QStringLiteral("\".  Por favor, verifique!"),
                   mtError, {mbOK});
        if (DBEdit1->CanFocus())
            DBEdit1->SetFocus();
        Abort();
    }
    auto semComplemento = [&] {
        h->FieldByName(QStringLiteral("COMPLEMENTO"))->SetAsString(QStringLiteral("."));
        edtComplemento->SetEnabled(false);
    };
    if (comum::inteiro(q->Fields(1)->Value()) != 1) {
        semComplemento();
        return;
    }
    edtComplemento->SetEnabled(true);
    const QString tipoComplemento = q->Fields(2)->AsString();
    const QString campo = q->Fields(3)->AsString();
    TQuery* t = Detalhe->Browse->Q_TituloPagar;
    if (tipoComplemento == QLatin1String("D")) {
        edtComplemento->SetEditMask(QStringLiteral("!99/99/0000;0;"));
    } else if (tipoComplemento == QLatin1String("C")) {
        if (campo == QLatin1String("U")) {
            edtComplemento->SetText(t->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString());
        } else if (campo == QLatin1String("R")) {
            edtComplemento->SetText(t->FieldByName(QStringLiteral("NUMERO_TITULO_BANCO"))->AsString());
        } else if (campo == QLatin1String("G")) {
            edtComplemento->SetText(QStringLiteral("."));
            edtComplemento->SetEnabled(false);
        }
    } else if (tipoComplemento == QLatin1String("V")) {
        semComplemento();
    }
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::edtComplementoChange(QObject*)
{
    TDataSet* h = MainTable;
    if (!h || !comum::emEdicao(h))
        return;
    h->FieldByName(QStringLiteral("COMPLEMENTO"))->SetAsString(edtComplemento->Text());
}

TF_Titulo_Pagar_Ocorrencia::TF_Titulo_Pagar_Ocorrencia(QWidget* owner) : TF_Single_Form(owner)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Ocorrencia"));
    SetCaption(QStringLiteral("Observação"));
    SetClientSize(520, 280);
    Memo1 = controle<TMemo>(this, QStringLiteral("Memo1"), 0, 40, 520, 240);
    Memo1->SetAlign(alClient);
    Memo1->SetReadOnly(true);
    Memo1->SetText(QString());
    AlignControls();
}

} // namespace korvel::payables
