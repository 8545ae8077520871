#pragma once
// The manager form on the demo database, its company's manager being a fake service on 127.0.0.1
// that answers from a script and records every request. The manager's calls are bounded by a
// short time-out, so a slow manager fails a test case quickly instead of hanging it.
#include "browse_fixture.h"
#include "fake_service.h"

#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/ui/controls.h"
#include "platform/ui/timers.h"

#include <QDir>
#include <QUrlQuery>

namespace korvel::test {

// The demo's outgoing NF-e (return invoice 2001 of company 1, authorised).
constexpr int kNFeDemo = 1;
// A password with the characters that would break a cookie or a query when not encoded.
inline const QString kSenha = QStringLiteral("s3nh@&x=1");

inline QString texto(const QByteArray& b) { return QString::fromUtf8(b); }

// The romaneio view lists the invoices of the romaneios its caller puts in key list 14.
inline void romaneiosNaLista(std::initializer_list<int> romaneios)
{
    U_Rotinas_BD::LimpaClausulaIn(14);
    for (int r : romaneios)
        U_Rotinas_BD::InsereClausulaIn(14, Variant(r));
}

// A status reply as the manager writes it: one key per line, the statistics after.
inline QByteArray statusReply(const QByteArray& ambiente, const QByteArray& modo, const QByteArray& scan, const QByteArray& normal)
{
    return "[Status]\r\nAMBIENTE=" + ambiente + "|\r\nMODOATUAL=" + modo + "|\r\nSCAN=" + scan + "|\r\nNORMAL=" + normal
           + "|\r\n[Estatística]\r\nTEMPOMEDIO=1\r\n";
}

class ManagerFixture : public BrowseFixture {
protected:
    void SetUp() override
    {
        BrowseFixture::SetUp();
        ui::UiScript::SetFailureReporter([](const QString& t) { ADD_FAILURE() << t.toStdString(); });
        qputenv("KORVEL_EDOC_TIMEOUT_MS", "600");
        parametros(QStringLiteral("127.0.0.1"), manager.Port());
    }
    void TearDown() override
    {
        if (form)
            form->Free();
        form = nullptr;
        qunsetenv("KORVEL_EDOC_TIMEOUT_MS");
        qunsetenv("KORVEL_HTTP_CA_FILE");
        ui::UiScript::SetFailureReporter({});
        BrowseFixture::TearDown();
    }
    void parametros(const QString& host, int porta, const QString& grupo = QStringLiteral("trindade"))
    {
        session->execute(QStringLiteral("DELETE FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
        session->execute(QStringLiteral("INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, EDOC_SENHA, EDOC_GRUPO,"
                                        " EDOC_USUARIO, EDOC_DELIMITADOR, EDOC_MOTIVOS_CONTINGENCIA, QTD_DIAS_NOTIFICACAO,"
                                        " ATIVA_CONTROLE_EPEC, CONTROLE_EPEC_INTERVALO) VALUES (1, :H, :P, :S, :G, 'fiscal', '|',"
                                        " 'Falha de comunicação com a SEFAZ; Serviço da SEFAZ paralisado', 30, 0, 0)"),
                         {{QStringLiteral("H"), host}, {QStringLiteral("P"), QString::number(porta)}, {QStringLiteral("S"), kSenha},
                          {QStringLiteral("G"), grupo}});
        session->commit();
    }
    // The form prepared on an NF-e as the entry point prepares it, without being shown.
    edoc::TF_eDoc* preparaManager(int id = kNFeDemo)
    {
        form = ui::CreateForm<edoc::TF_eDoc>(nullptr);
        form->vIdentificador = QStringLiteral("Ex_F_Nota_Entrada_Novo");
        form->Q_NFe->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(id);
        form->Q_NFe->Open();
        form->setarParametrosEDoc(Variant());
        return form;
    }
    QString logText() const { return form->RichProgresso->toPlainText(); }
    static QUrlQuery consulta(const RecordedRequest& r)
    {
        const int p = int(r.target.indexOf(QLatin1Char('?')));
        return QUrlQuery(p < 0 ? QString() : r.target.mid(p + 1));
    }
    static QString screenshot(QWidget* w, const QString& nome)
    {
        const QString dir = binaryDir() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        const QString png = dir + QLatin1Char('/') + nome;
        EXPECT_TRUE(ui::SaveScreenshot(w, png)) << png.toStdString();
        return png;
    }

    FakeService manager;
    edoc::TF_eDoc* form = nullptr;
};

} // namespace korvel::test
