#pragma once
// The manager form opened by its NFS-e entry point on chosen demo NFS-e, the test's steps running
// while the form is shown; the manager's replies the opening asks for; and a consult line of the
// manager's NFS-e view.
#include "edoc_fixture.h"
#include "edoc/U_eDoc_NFSe.h"

#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"

#include <functional>

namespace korvel::test {

// Demo NFS-e of company 1: RPS 301 (two titles, a recipient with two invoice addresses), RPS 302
// (one title, no address) both typing, RPS 298 authorised.
constexpr int kNFSe301 = 9851;
constexpr int kNFSe302 = 9852;
constexpr int kNFSe298 = 9853;
// The key of the key list the entry point is handed.
constexpr int kChaveNFSe = 77;

// A consult line: protocol, integration id, reason, state, e-mail sent, addresses, cancellation
// date, authorisation date, RPS number, series, cancellation protocol.
inline QByteArray linhaNFSe(const char* protocolo, int id, const char* motivo, const char* situacao, const char* rps,
                            const char* autorizacao = "", const char* cancelamento = "", const char* protocoloCancelamento = "")
{
    return QStringLiteral("%1|%2|%3|%4|1||%5|%6|%7|A1|%8")
        .arg(QLatin1String(protocolo), QString::number(id), QString::fromUtf8(motivo), QLatin1String(situacao), QLatin1String(cancelamento),
             QLatin1String(autorizacao), QLatin1String(rps), QLatin1String(protocoloCancelamento))
        .toUtf8();
}

template <class Base>
class NFSeFixtureOn : public Base {
protected:
    // The replies of the opening: the certificate's expiry and the emission mode at show.
    void respostasAbertura()
    {
        this->manager.Reply(200, "04/02/2027 10:00:00", "text/plain");
        this->manager.Reply(200, "[Config]\r\nModoOperacao=Normal\r\nNumeroAutomatico=0\r\n", "text/plain");
    }
    // gerenciarNFSe on these invoices; the steps run on the shown form, which then closes.
    void abreNFSe(const QList<int>& ids, ui::UiScript& script, const std::function<void(edoc::TF_eDoc*)>& passos,
                  const std::function<void()>& mensagens = {})
    {
        U_Rotinas_BD::LimpaClausulaIn(kChaveNFSe);
        for (int id : ids)
            U_Rotinas_BD::InsereClausulaIn(kChaveNFSe, Variant(double(id)));
        respostasAbertura();
        this->form = ui::CreateForm<edoc::TF_eDoc>(nullptr);
        script.ExpectModal(QStringLiteral("F_eDoc"), [this, passos](ui::TForm* f) {
            inicio = this->manager.RequestCount();
            passos(this->form);
            f->SetModalResult(ui::mrCancel);
        });
        if (mensagens)
            mensagens();
        this->form->visaoNFSe->gerenciarNFSe(kChaveNFSe);
    }
    // Ticks (or unticks) an NFS-e's row, as the clerk's click posts it.
    static void marca(TQuery* q, int id, int sel)
    {
        ASSERT_TRUE(q->Locate(QStringLiteral("ID_NOTA_FISCAL"), Variant(double(id)))) << id;
        q->Edit();
        q->FieldByName(QStringLiteral("SEL"))->SetAsInteger(sel);
        q->Post();
    }
    QString nota(int id, const char* coluna)
    {
        return this->valor(QStringLiteral("SELECT %1 FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %2").arg(QLatin1String(coluna)).arg(id));
    }
    // The requests of the steps, as "METHOD path".
    QStringList pedidos() const
    {
        QStringList r;
        const auto todos = this->manager.Requests();
        for (int i = inicio; i < todos.size(); ++i)
            r << todos.at(i).method + QLatin1Char(' ') + todos.at(i).path;
        return r;
    }
    RecordedRequest pedido(int i) const { return this->manager.Requests().at(inicio + i); }
    // A form body's fields, decoded.
    static QUrlQuery formulario(const RecordedRequest& r)
    {
        QString corpo = QString::fromUtf8(r.body);
        corpo.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrlQuery(corpo);
    }
    int inicio = 0;
};

using NFSeFixture = NFSeFixtureOn<ManagerFixture>;

} // namespace korvel::test
