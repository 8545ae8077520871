// The routing provider's loading confirmation and trip release: each call moves the romaneio's
// monitoring status one step (0 to 1 to 2 to 3, and back to 0 when the release is reverted).
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/U_IntegracaoMonitoramentoViagens_Comum.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QUrl>

namespace U_IntegracaoMonitoramentoViagens {

namespace {

// The values index kPassos, so their order must follow its rows: liberar is 1 and picks the
// "liberarViagem" row. A new step needs a value here and a row at the same place there.
enum { confirmar, liberar, consultar, reverter };

// One step held as data. chamadaPathFind runs the four steps through the same code and takes from
// the row what differs between them.
struct TPassoPathFind {
    const char* progresso;
    const char* literal;
    // Chooses where the route goes: true puts it into the address and sends "{}" as the body,
    // false builds a body from the route and its points.
    bool substituiRota;
    const char* metodo;
    const char* statusRomaneio;
    // Labels the log record of a finished step. Its counterpart identificadorPendente is left in
    // vIdentificador when the step fails.
    const char* identificadorSucesso;
    const char* linhaSucesso;
    const char* identificadorPendente;
    const char* linhaFalha;
};

const TPassoPathFind kPassos[] = {
    {"Enviando Carregamento dos Pedidos", "confirmarCarregamento", false, "POST", "1", "Confirmação de Careregamento Concluído",
     "Carregamento de Pedidos confirmado", "Confirmação de Careregamento Pendente",
     "Atenção! Falha na Confirmação do Carregamento de Pedidos - "},
    {"Enviando Liberação de Viagem", "liberarViagem", true, "POST", "2", "Liberação de Viagem Concluído",
     "Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi Liberada pelo sistema de monitoramento",
     "Liberação de Viagem Pendente", "Atenção! Falha na Liberação da Viagem - "},
    {"Consultando Liberação de Viagem", "ConsultarLiberacaoViagem", true, "GET", "3", "Processo de Liberação de Viagem Concluído",
     "Processo de Liberação de Viagem Concluído", "Processo de Liberação de Viagem Pendente", "Atenção! Falha na Liberação da Viagem - "},
    {"Cancelando Liberação de Viagem", "ReverterLiberacaoViagem", true, "POST", "0",
     "Processo de Cancelamento da Liberação de Viagem Concluído", "Liberação de Viagem Cancelada",
     "Processo de Cancelamento da Liberação de Viagem Pendente", "Atenção! Falha no Cancelamento da Liberação da Viagem - "},
};

} // namespace

// A null idViagem leaves id_viagem_trafegus as it stands, while an empty but non-null one is
// written to the column. The test is on isNull, so the two must not be swapped.
void TF_IntegracaoMonitoramentoViagens::gravaStatusRomaneio(const QString& status, const QString& idViagem)
{
    korvel::TQuery upd(nullptr);
    upd.SetDatabaseName(QStringLiteral("Data_Base"));
    upd.SQL().Add(QStringLiteral("update korvel_ven.romaneio"));
    upd.SQL().Add(QStringLiteral("   set status_monitoramento = :status_monitoramento"));
    // The same test guards the binding further down, so the parameter is set only when its line is
    // part of the statement.
    if (!idViagem.isNull())
        upd.SQL().Add(QStringLiteral("     , id_viagem_trafegus = :id_viagem_trafegus"));
    upd.SQL().Add(QStringLiteral(" where sequencial_romaneio = :sequencial_romaneio"));
    upd.ParamByName(QStringLiteral("status_monitoramento"))->SetAsString(status);
    if (!idViagem.isNull())
        upd.ParamByName(QStringLiteral("id_viagem_trafegus"))->SetAsString(idViagem);
    upd.ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(vSequencialRomaneio);
    upd.ExecSQL();
}

// Returns true when the step finished and also when the provider answered that it is still
// pending. A failed reverter returns false, and the other three steps raise an abort after showing
// the failure line.
bool TF_IntegracaoMonitoramentoViagens::chamadaPathFind(int qual, const QString& ARecurso, double AIdAPI)
{
    const TPassoPathFind& passo = kPassos[qual];
    const QString literal = QString::fromUtf8(passo.literal);
    exibirLog(QString::fromUtf8(passo.progresso), QColor(0, 0, 0));
    // Stands before the try, so an exception from here goes straight to the caller without the
    // failure line or the pending values set in the handler.
    consultaRecurso(ARecurso, AIdAPI, literal);

    QString endereco = urlRecurso();
    QByteArray corpo = "{}";
    TResposta resposta;
    // Declared outside the try because the handler stores it in vJsonEnvio. It stays empty when
    // the failure comes before the address or body is ready.
    QString enviado;
    try {
        if (passo.substituiRota) {
            const QString rota = Q_Romaneio->IsEmpty() ? QString()
                                                       : Q_Romaneio->FieldByName(QStringLiteral("rota_monitoramento_id"))->AsString().trimmed();
            // A route id goes into the address as one encoded path value, never as address text.
            if (endereco.contains(QLatin1String(":idRoute")) && (rota.isEmpty() || rota == QLatin1String("0")))
                throw korvel::Exception(QStringLiteral("Atenção! Id da rota de monitoramento não informado."));
            // Encoding keeps a route such as "a/b" as one path part, "a%2Fb". An address without
            // the marker stays unchanged, and then a missing route is no error either.
            endereco.replace(QStringLiteral(":idRoute"), QString::fromLatin1(QUrl::toPercentEncoding(rota)));
            enviado = QStringLiteral("Apenas url: ") + endereco;
        } else {
            QJsonArray pois;
            QString rota;
            for (Q_ValidaRotaMonitoramentoPOI->First(); !Q_ValidaRotaMonitoramentoPOI->Eof(); Q_ValidaRotaMonitoramentoPOI->Next()) {
                // The route is the first non-empty one met, while a point is added for each row.
                // With no rows the body carries an empty idRoute and an empty pois list.
                if (rota.isEmpty())
                    rota = Q_ValidaRotaMonitoramentoPOI->FieldByName(QStringLiteral("rota_monitoramento_id"))->AsString();
                pois.append(Q_ValidaRotaMonitoramentoPOI->FieldByName(QStringLiteral("rota_monitoramento_poi"))->AsString());
            }
            Integracao_Console::TJsonObjeto carga;
            carga.Add(QStringLiteral("idRoute"), QJsonValue(rota));
            carga.Add(QStringLiteral("pois"), QJsonValue(pois));
            // The single object is wrapped in an array, giving the form
            // [{"idRoute":"7","pois":["a","b"]}].
            corpo = "[" + carga.ToJson() + "]";
            enviado = QString::fromUtf8(corpo);
        }
        resposta = executa(QString::fromLatin1(passo.metodo), endereco, corpo, false);
        // Text that does not parse gives a null document and passes the next test, which turns
        // away an array. Confirming and releasing go by the HTTP status, so they do not need a
        // JSON reply.
        const QJsonDocument doc = QJsonDocument::fromJson(resposta.corpo);
        if (!doc.isNull() && !doc.isObject())
            throw korvel::Exception(QStringLiteral("Resposta não é um objeto JSON"));

        bool sucesso = false;
        if (qual == confirmar)
            sucesso = resposta.status == 200;
        else if (qual == liberar)
            sucesso = resposta.status == 202;
        else {
            // These two steps are decided by the reply's status member, so a reply without it is a
            // failure and not a pending state.
            const QJsonValue status = doc.object().value(QLatin1String("status"));
            if (!doc.isObject() || status.isUndefined())
                throw korvel::Exception(QStringLiteral("Resposta sem o membro status"));
            const QString esperado = qual == consultar ? QStringLiteral("DONE") : QStringLiteral("REVERTED");
            sucesso = status.toString() == esperado;
            // A pending answer leaves the romaneio's status and vStatusCode untouched and writes
            // no log record, so the same step can be asked again later.
            if (!sucesso) {
                if (qual == consultar)
                    exibirLog(QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"), destaque());
                else
                    exibirLog(QStringLiteral("statuscode: ") + QString::number(resposta.status) + QStringLiteral(" error: ")
                                  + resposta.texto,
                              kVermelho);
                return true;
            }
        }
        // Raises into the handler below, so a refused call and a thrown error end in the same way.
        if (!sucesso)
            korvel::Abort();

        vStatusCode = resposta.status;
        gravaStatusRomaneio(QString::fromLatin1(passo.statusRomaneio));
        const QString identificador = QString::fromUtf8(passo.identificadorSucesso);
        const QString linha = QString::fromUtf8(passo.linhaSucesso);
        // Confirming logs the body it sent. The other steps log the bare address, and the "Apenas
        // url: " form in enviado serves the failure path.
        const QString logado = qual == confirmar ? enviado : endereco;
        if (qual == confirmar) {
            gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, identificador, resposta.texto, logado, romaneioTexto(),
                                resposta.status, AIdAPI);
            exibirLog(linha, kVerde);
        } else {
            exibirLog(linha, qual == liberar ? destaque() : kVerde);
            gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, identificador, resposta.texto, logado, romaneioTexto(),
                                resposta.status, AIdAPI);
        }
        // A send is done for this provider once the release has been asked for.
        if (qual == liberar && actionButton == QLatin1String("Envia"))
            vViagemFaturada = true;
        return true;
    } catch (const korvel::Exception&) {
        // Leaves the failed call's details in the form's members, since no log record is written
        // on this path.
        vStatusCode = resposta.status;
        vRecurso = literal;
        vJsonEnvio = enviado;
        vIdentificador = QString::fromUtf8(passo.identificadorPendente);
        QString linha = QString::fromUtf8(passo.linhaFalha) + resposta.texto;
        if (qual == confirmar)
            linha += QStringLiteral(", verique no console de integração");
        exibirLog(linha, kVermelho);
        // A failed cancellation is reported by the return value, so the caller goes on running.
        // The other steps stop it with the abort below.
        if (qual == reverter)
            return false;
        korvel::Abort();
    }
}

bool TF_IntegracaoMonitoramentoViagens::ConfirmarCarregamento(const QString& ARecurso, double AIdAPI)
{
    return chamadaPathFind(confirmar, ARecurso, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::LiberarViagem(const QString& ARecurso, double AIdAPI)
{
    return chamadaPathFind(liberar, ARecurso, AIdAPI);
}

// A true result does not mean the trip is released: it also covers the pending answer. The
// romaneio moves to status 3 only on "DONE".
bool TF_IntegracaoMonitoramentoViagens::ConsultarLiberacaoViagem(const QString& ARecurso, double AIdAPI)
{
    return chamadaPathFind(consultar, ARecurso, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::ReverterLiberacaoViagem(const QString& ARecurso, double AIdAPI)
{
    return chamadaPathFind(reverter, ARecurso, AIdAPI);
}

} // namespace U_IntegracaoMonitoramentoViagens
