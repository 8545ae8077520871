#pragma once
// The manager form opened by its CT-e entry point on chosen demo CT-e, the test's steps running
// while the form is shown; and the manager's replies the opening asks for.
#include "edoc_fixture.h"
#include "edoc/U_eDoc_CTe.h"

#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid_db.h"

#include <functional>

namespace korvel::test {

// Demo CT-e keys.
inline const QString kChave3601 = QStringLiteral("52260147382916000117570010000036011000036014");
inline const QString kChave3602 = QStringLiteral("52260147382916000117570010000036021000036020");
inline const QString kChave3603 = QStringLiteral("52260147382916000117570010000036031000036035");

// A consult line: protocol, key, code, reason, state, e-mail sent, addresses, cancellation date,
// authorisation date, number, series.
inline QByteArray linhaCTe(const QString& chave, const char* codigo, const char* motivo, const char* situacao, const char* numero,
                           const char* protocolo = "", const char* data = "")
{
    return QStringLiteral("%1|%2|%3|%4|%5|0|||%6|%7|1|")
        .arg(QLatin1String(protocolo), chave, QLatin1String(codigo), QString::fromUtf8(motivo), QLatin1String(situacao),
             QLatin1String(data), QLatin1String(numero))
        .toUtf8();
}

template <class Base>
class CTeFixtureOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        this->run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET VERSAO_CTE_MODAL = '3.00' WHERE CODIGO_EMPRESA = 1"));
    }
    // The replies of the opening: the certificate's expiry and the CT-e mode at show.
    void respostasAbertura()
    {
        this->manager.Reply(200, "04/02/2026 10:00:00", "text/plain");
        this->manager.Reply(200, "[Config]\r\nModoOperacao=Normal\r\nNumeroAutomatico=0\r\n", "text/plain");
    }
    // gerenciarCTe on these CT-e (key list 15); the steps run on the shown form, which then closes.
    // The messages the steps show are queued by mensagens, after the form's own expectation.
    void abreCTe(const QList<int>& ids, ui::UiScript& script, const std::function<void(edoc::TF_eDoc*)>& passos,
                 const std::function<void()>& mensagens = {})
    {
        U_Rotinas_BD::LimpaClausulaIn(15);
        for (int id : ids)
            U_Rotinas_BD::InsereClausulaIn(15, Variant(double(id)));
        respostasAbertura();
        this->form = ui::CreateForm<edoc::TF_eDoc>(nullptr);
        script.ExpectModal(QStringLiteral("F_eDoc"), [&, passos](ui::TForm* f) {
            passos(this->form);
            f->SetModalResult(ui::mrCancel);
        });
        if (mensagens)
            mensagens();
        this->form->visaoCTe->gerenciarCTe();
    }
    void abreViagem(const QList<int>& viagens, ui::UiScript& script, const std::function<void(edoc::TF_eDoc*)>& passos,
                    const std::function<void()>& mensagens = {})
    {
        U_Rotinas_BD::LimpaClausulaIn(14);
        for (int id : viagens)
            U_Rotinas_BD::InsereClausulaIn(14, Variant(double(id)));
        respostasAbertura();
        this->form = ui::CreateForm<edoc::TF_eDoc>(nullptr);
        script.ExpectModal(QStringLiteral("F_eDoc"), [&, passos](ui::TForm* f) {
            passos(this->form);
            f->SetModalResult(ui::mrCancel);
        });
        if (mensagens)
            mensagens();
        this->form->visaoCTe->gerenciarViagem();
    }
    // Ticks (or unticks) a CT-e's row in a view's query, as the clerk's click posts it.
    static void marca(TQuery* q, int id_cte, int sel)
    {
        ASSERT_TRUE(q->Locate(QStringLiteral("ID_CTE"), Variant(double(id_cte)))) << id_cte;
        q->Edit();
        q->FieldByName(QStringLiteral("SEL"))->SetAsInteger(sel);
        q->Post();
    }
    QString cte(int id, const char* coluna)
    {
        return this->valor(QStringLiteral("SELECT %1 FROM KORVEL_FIS.CTE WHERE ID_CTE = %2").arg(QLatin1String(coluna)).arg(id));
    }
};

class CTeFixture : public CTeFixtureOn<ManagerFixture> {};

} // namespace korvel::test
