// The trip-monitoring provider with basic credentials: the vehicle, driver, assistant and carrier
// registers found or created before the trip, and the trip's registration, effectuation and
// cancellation, with the provider's ids kept on the local rows and the romaneio.
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/U_IntegracaoMonitoramentoViagens_Comum.h"

#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace U_IntegracaoMonitoramentoViagens {

using Integracao_Console::TJsonObjeto;
using korvel::TQuery;

namespace {

// A value put into an address travels as one encoded path segment.
QString chaveUrl(const QString& valor)
{
    // A slash is encoded too, so the value cannot add a level to the path: AB/12 becomes AB%2F12.
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

// Called before the request because an empty key would leave the bare resource address, which no
// longer names one record. A key made of blanks is refused as well.
void recusaChaveVazia(const QString& valor, const QString& descricao)
{
    if (valor.trimmed().isEmpty())
        throw korvel::Exception(QStringLiteral("Atenção! ") + descricao
                                + QStringLiteral(" não informado, a requisição não foi enviada."));
}

// Arrays and objects come back as compact JSON and strings without quotes. Numbers, booleans, null
// and a missing member give empty text, which callers take as no value.
QString textoJson(const QJsonValue& v)
{
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isString())
        return v.toString();
    return QString();
}

// A reply of a register or trip call: JSON that is not an object fails the call; text that is not
// JSON is a reply without members.
QJsonObject objetoResposta(const QByteArray& corpo)
{
    // Three outcomes: an object is returned, unreadable text gives an empty object, and readable
    // JSON of another kind, such as a list, throws. Callers then find no members in the second
    // case and enter their failure handler in the third.
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError)
        return {};
    if (!doc.isObject())
        throw korvel::Exception(QStringLiteral("Resposta não é um objeto JSON"));
    return doc.object();
}

// Stores the provider's id on the local row. Table and column names cannot be bound as parameters,
// so they are joined into the statement and have to be fixed names from the code, as the callers
// here pass; the id and the key are bound.
void atualizaId(const QString& tabela, const QString& coluna, const QString& colunaChave, const QString& chave, const QString& id)
{
    TQuery upd(nullptr);
    upd.SetDatabaseName(QStringLiteral("Data_Base"));
    upd.SQL().Add(QStringLiteral("update ") + tabela);
    upd.SQL().Add(QStringLiteral("   set ") + coluna + QStringLiteral(" = :id"));
    upd.SQL().Add(QStringLiteral(" where ") + colunaChave + QStringLiteral(" = :chave"));
    upd.ParamByName(QStringLiteral("id"))->SetAsString(id);
    upd.ParamByName(QStringLiteral("chave"))->SetAsString(chave);
    upd.ExecSQL();
}

// Writes local time with its offset from UTC, so the receiver can place the instant without
// knowing the zone.
QString horaIso(const QDateTime& instante)
{
    const int deslocamento = instante.offsetFromUtc();
    QString zona = QStringLiteral("Z");
    if (deslocamento != 0) {
        // The sign is written apart from the size, so the division works on a positive number. An
        // offset of -10800 seconds gives 180 minutes and the text -03:00; 19800 gives 330 minutes
        // and +05:30.
        const int minutos = std::abs(deslocamento) / 60;
        zona = QString::asprintf("%c%02d:%02d", deslocamento < 0 ? '-' : '+', minutos / 60, minutos % 60);
    }
    return instante.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + zona;
}

// Compact JSON text laid out with one member or element a line, two blanks a level; the members
// keep the order they were written in.
QByteArray indentado(const QByteArray& compacto)
{
    // One pass with a nesting level and a flag for being inside a string. {"a":[]} becomes an
    // opening brace, a line with two blanks and "a": [], then the closing brace on its own line.
    // The input has to be compact, since blanks outside strings are copied as they stand.
    QByteArray saida;
    int nivel = 0;
    bool emTexto = false;
    auto quebra = [&saida, &nivel]() {
        saida += '\n';
        saida += QByteArray(2 * nivel, ' ');
    };
    for (int i = 0; i < compacto.size(); ++i) {
        const char c = compacto.at(i);
        // Inside a string the bytes are copied untouched, so a comma or brace in an address or a
        // name does not break the line.
        if (emTexto) {
            saida += c;
            // The character after a backslash is copied in the same step, so an escaped quote does
            // not end the string.
            if (c == '\\' && i + 1 < compacto.size())
                saida += compacto.at(++i);
            else if (c == '"')
                emTexto = false;
            continue;
        }
        if (c == '"') {
            emTexto = true;
            saida += c;
        } else if (c == '{' || c == '[') {
            saida += c;
            const char fecha = c == '{' ? '}' : ']';
            // An empty object or array stays on one line. Both characters are consumed here, so
            // the level does not change.
            if (i + 1 < compacto.size() && compacto.at(i + 1) == fecha) {
                saida += compacto.at(++i);
                continue;
            }
            ++nivel;
            quebra();
        } else if (c == '}' || c == ']') {
            // Lowered before the line break so that the closing sign lines up with the line that
            // opened it.
            --nivel;
            quebra();
            saida += c;
        } else if (c == ',') {
            saida += c;
            quebra();
        } else if (c == ':') {
            saida += ": ";
        } else {
            saida += c;
        }
    }
    return saida;
}

// Builds one place from the current row of the query. The city, state and coordinate columns are
// passed in because the origin query names them differently from the delivery and destination
// queries; the other columns have the same names in all three.
TJsonObjeto lugar(const TQuery* q, const char* cidade, const char* estado, const char* latitude, const char* longitude)
{
    TJsonObjeto o;
    o.Add(QStringLiteral("vloc_descricao"), QJsonValue(campo(q, "NOME_FANTASIA")));
    o.Add(QStringLiteral("logradouro"), QJsonValue(campo(q, "ENDERECO")));
    // This member and pais are sent as empty text, so they are present in the document without a
    // value from the query.
    o.Add(QStringLiteral("complemento"), QJsonValue(QString()));
    o.Add(QStringLiteral("cep"), QJsonValue(campo(q, "CEP")));
    o.Add(QStringLiteral("numero"), QJsonValue(campo(q, "NUMERO")));
    o.Add(QStringLiteral("bairro"), QJsonValue(campo(q, "BAIRRO")));
    o.Add(QStringLiteral("cida_descricao_ibge"), QJsonValue(campo(q, cidade)));
    o.Add(QStringLiteral("sigla_estado"), QJsonValue(campo(q, estado)));
    o.Add(QStringLiteral("pais"), QJsonValue(QString()));
    o.Add(QStringLiteral("refe_latitude"), QJsonValue(campo(q, latitude)));
    o.Add(QStringLiteral("refe_longitude"), QJsonValue(campo(q, longitude)));
    return o;
}

} // namespace

// --- the registers ---------------------------------------------------------------------------

struct TF_IntegracaoMonitoramentoViagens::TBusca {
    // The four searches fill these members by position, so adding or moving one means changing
    // each of their initialiser lists as well. The plain char texts are converted as UTF-8.
    const char* progresso;
    // Serves three purposes: the resource looked up in the console, the name in the log row, and
    // vRecurso after a failure.
    const char* literal;
    // Appended to the resource address as one encoded segment, and refused when blank.
    QString chave;
    const char* descricaoChave;
    bool comMensagem;       // sets "Sucesso" / "Falha"
    const char* linhaAchado;
    QColor corAchado;
    const char* linhaNaoAchado;
    QColor corNaoAchado;
    bool registraSempre;    // logs every reply, before the found test
    QString identificador;
    QString chaveLog;
    bool envioNaFalha;      // the failure record keeps the body sent
    // Passed on to consultaRecurso: true makes an unconfigured resource throw its message, false
    // shows the message and aborts.
    bool levantaRecurso;
    const char* linhaFalha;
    // The provider id's local row, when one is kept.
    QString tabela, coluna, colunaChave, valorChave;
    // Handed to the registration method, but the four methods used here ignore that argument and
    // take the resource name from their own TEnvio.
    const char* recursoInclusao;
    bool (TF_IntegracaoMonitoramentoViagens::*inclusao)(const QString&, double);
    // When false, the search returns true once the registration has returned, whatever it
    // answered.
    bool resultadoDaInclusao;
};

// Looks a record up by its key and, when the provider does not have it, registers it through
// b.inclusao. It returns true for a found record; a failure of the search or of the registration
// is recorded in the shared fields and thrown on to the caller.
bool TF_IntegracaoMonitoramentoViagens::busca(const TBusca& b, double AIdAPI)
{
    exibirLog(QString::fromUtf8(b.progresso), kPreto);
    // Stays outside the try block because consultaRecurso records its own failures; the handler
    // below would overwrite the 999 and the identifier it sets.
    consultaRecurso(QString::fromUtf8(b.literal), AIdAPI, QString::fromUtf8(b.literal), b.levantaRecurso);
    // Nothing is put between address and key, so the configured address has to end where the key
    // begins. It is built now because the registration further down opens another resource in the
    // same query.
    const QString url = urlRecurso() + chaveUrl(b.chave);
    TResposta resposta;
    try {
        // Inside the try block, so a blank key is also recorded and shown as a failed search,
        // although nothing was sent.
        recusaChaveVazia(b.chave, QString::fromUtf8(b.descricaoChave));
        resposta = executa(QStringLiteral("GET"), url, "{}", true);
        // A 404 is a failure here and not a way of saying not found. Registration follows only a
        // reply that passes this check, is an object and has no codigo.
        VerificaStatusRetorno(resposta.status);
        // Only a JSON object is an answer to a search; anything else would be taken for "not
        // found" and register the same vehicle or person twice.
        const QJsonDocument doc = QJsonDocument::fromJson(resposta.corpo);
        if (!doc.isObject())
            throw korvel::Exception(QStringLiteral("Resposta da busca não é um objeto JSON"));
        if (b.comMensagem)
            vMsgRetorno.clear();
        const QString codigo = getCamposJsonString(resposta.texto, QStringLiteral("codigo"));
        // Either this call or the one in the found branch writes the query row, never both.
        // Without registraSempre, a search that finds nothing leaves no row of its own.
        if (b.registraSempre)
            gravarLogIntegracao(QString::fromUtf8(b.literal), TTipoOperacao::toConsulta, b.identificador, resposta.texto, url,
                                b.chaveLog, resposta.status, AIdAPI);
        if (!codigo.isEmpty()) {
            exibirLog(QString::fromUtf8(b.linhaAchado), b.corAchado);
            if (b.comMensagem)
                vMsgRetorno = QStringLiteral("Sucesso");
            if (!b.registraSempre)
                gravarLogIntegracao(QString::fromUtf8(b.literal), TTipoOperacao::toConsulta, b.identificador, resposta.texto, url,
                                    b.chaveLog, resposta.status, AIdAPI);
            // Refreshes the local id on each successful search, so a code changed at the provider
            // replaces the old one.
            if (!b.tabela.isEmpty())
                atualizaId(b.tabela, b.coluna, b.colunaChave, b.valorChave, codigo);
            return true;
        }
        exibirLog(QString::fromUtf8(b.linhaNaoAchado), b.corNaoAchado);
        // Runs inside the same try block, so a failed registration also passes through the handler
        // below, which then records the search's resource, identifier and status over those set by
        // envia.
        const bool incluido = (this->*b.inclusao)(QString::fromUtf8(b.recursoInclusao), AIdAPI);
        return b.resultadoDaInclusao ? incluido : true;
    } catch (const korvel::Exception& e) {
        vStatusCode = resposta.status;
        vRecurso = QString::fromUtf8(b.literal);
        vJsonEnvio = b.envioNaFalha ? QStringLiteral("{}") : QString();
        vIdentificador = b.identificador;
        if (b.comMensagem)
            vMsgRetorno = QStringLiteral("Falha");
        // The reply text is preferred because it holds the provider's own explanation. The
        // exception's text is used when there is no reply, except for an abort, whose cause has
        // already been shown where it was raised.
        const QString detalhe = resposta.texto.isEmpty() && !dynamic_cast<const korvel::EAbort*>(&e) ? QString::fromUtf8(e.what())
                                                                                                     : resposta.texto;
        exibirLog(QString::fromUtf8(b.linhaFalha) + detalhe, kVermelho);
        // Rethrown as it came, so an abort stays an abort for the caller and other errors keep
        // their message.
        throw;
    }
}

struct TF_IntegracaoMonitoramentoViagens::TEnvio {
    // Filled by position in the four registration methods, so the order of the members matters
    // there too.
    const char* progresso;
    const char* literal;
    // Name of the list that wraps the object in the body; envia sends one object in it per call.
    const char* membro;
    TJsonObjeto objeto;
    // The reply member that proves the registration. Its value is also the id written to the local
    // row when a table is given.
    const char* campoSucesso;
    QString tabela, coluna, colunaChave, valorChave;
    const char* linhaSucesso;
    bool comMensagem;
    bool registraSempre;  // every reply, before the success test
    // Independent of registraSempre. With both set, as for the assistant, a refused registration
    // leaves two rows, one with the reply's status and one with 999; with neither, as for the
    // vehicle, it leaves none.
    bool registraFalha;   // a row with status 999 for a failed reply
    int textoFalha;       // 0 error member as JSON, 1 the same but it must be an array, 2 first "error" value
    // Sets the shared vErro on a refused reply. The assistant leaves it out, so a refusal there
    // does not mark the whole run as failed.
    bool marcaErro;
    QString identificador;
    QString chaveLog;
    const char* linhaFalha;
};

// Registers one record by POST. A reply without the success member is shown as a refusal but still
// returns true, so the caller has to look at vErro or vMsgRetorno; an exception is recorded and
// ends in an abort.
bool TF_IntegracaoMonitoramentoViagens::envia(const TEnvio& e, double AIdAPI)
{
    exibirLog(QString::fromUtf8(e.progresso), kPreto);
    consultaRecurso(QString::fromUtf8(e.literal), AIdAPI, QString::fromUtf8(e.literal));
    // Joined by hand around the object's own JSON, giving for a vehicle
    // {"veiculo":[{"placa":...,"tipo_veiculo":...}]}. The member name is not escaped, so it has to
    // be a plain word.
    const QByteArray corpo = QByteArray("{\"") + e.membro + "\":[" + e.objeto.ToJson() + "]}";
    const QString corpoTexto = QString::fromUtf8(corpo);
    const QString literal = QString::fromUtf8(e.literal);
    TResposta resposta;
    // Declared outside the try block so that the handler can show the provider's error text if a
    // later step, such as the update of the local row, fails.
    QString falha;
    try {
        if (e.comMensagem)
            vMsgRetorno.clear();
        resposta = executa(QStringLiteral("POST"), urlRecurso(), corpo, true);
        // The HTTP status is not tested in this method. Success depends on the reply's success
        // member, and an error reply that is a JSON object is read for its own message.
        const QJsonObject objeto = objetoResposta(resposta.corpo);
        const QJsonValue erro = objeto.value(QLatin1String("error"));
        // A missing member is accepted, since a successful reply need not have one. A present one
        // that is not a list throws and leaves through the handler.
        if (e.textoFalha == 1 && !erro.isUndefined() && !erro.isArray())
            throw korvel::Exception(QStringLiteral("Membro error fora do padrão"));
        // Mode 2 searches nested objects too and takes the first scalar named error; the other
        // modes read the top member and show a list or object as compact JSON.
        falha = e.textoFalha == 2 ? getCamposJsonString(resposta.texto, QStringLiteral("error")) : textoJson(erro);
        if (e.registraSempre)
            gravarLogIntegracao(literal, TTipoOperacao::toInclusao, e.identificador, resposta.texto, corpoTexto, e.chaveLog,
                                resposta.status, AIdAPI);
        const QString codigo = getCamposJsonString(resposta.texto, QString::fromUtf8(e.campoSucesso));
        if (!codigo.isEmpty()) {
            if (!e.tabela.isEmpty())
                atualizaId(e.tabela, e.coluna, e.colunaChave, e.valorChave, codigo);
            exibirLog(QString::fromUtf8(e.linhaSucesso), kVerde);
            if (e.comMensagem)
                vMsgRetorno = QStringLiteral("Sucesso");
            if (!e.registraSempre)
                gravarLogIntegracao(literal, TTipoOperacao::toInclusao, e.identificador, resposta.texto, corpoTexto, e.chaveLog,
                                    resposta.status, AIdAPI);
            return true;
        }
        exibirLog(QStringLiteral("Falha! ") + falha, kVermelho);
        if (e.marcaErro)
            vErro = true;
        if (e.comMensagem)
            vMsgRetorno = QStringLiteral("Falha");
        if (e.registraFalha)
            gravarLogIntegracao(literal, TTipoOperacao::toInclusao, e.identificador, resposta.texto, corpoTexto, e.chaveLog, 999,
                                AIdAPI);
        // A refusal counts as a completed call, so busca returns true after it as well.
        return true;
    } catch (const korvel::Exception& ex) {
        vStatusCode = resposta.status;
        vRecurso = literal;
        vJsonEnvio = corpoTexto;
        vIdentificador = e.identificador;
        if (e.comMensagem)
            vMsgRetorno = QStringLiteral("Falha");
        // Shows the text read from the reply if there was any, otherwise the exception's. It has
        // to be shown before the abort, because busca does not use the text of an abort.
        exibirLog(QString::fromUtf8(e.linhaFalha) + (falha.isEmpty() ? QString::fromUtf8(ex.what()) : falha), kVermelho);
        korvel::Abort();
    }
}

struct TF_IntegracaoMonitoramentoViagens::TAtualizacao {
    // Filled by position in the three update methods. Unlike the other two structures, the local
    // table is required here, because atualiza does not test for an empty name.
    const char* progresso;
    const char* literal;
    // The value that names the record in the address. It differs by register: the plate, the
    // provider's own id for the driver, the CPF for the assistant.
    QString chave;
    const char* descricaoChave;
    TJsonObjeto objeto;
    // Shows the progress line a second time once the provider has answered 200.
    bool segundaLinha;
    const char* campoId;
    bool topo;  // the id is the reply's own member, not one found deeper
    QString tabela, coluna, colunaChave, valorChave;
    QString identificador;
    QString chaveLog;
    const char* linhaFalha;
};

// Sends the current data of a record the provider already has. The object goes as it is, without
// the list that envia puts around it.
bool TF_IntegracaoMonitoramentoViagens::atualiza(const TAtualizacao& a, double AIdAPI)
{
    exibirLog(QString::fromUtf8(a.progresso), kPreto);
    consultaRecurso(QString::fromUtf8(a.literal), AIdAPI, QString::fromUtf8(a.literal));
    const QByteArray corpo = a.objeto.ToJson();
    TResposta resposta;
    try {
        recusaChaveVazia(a.chave, QString::fromUtf8(a.descricaoChave));
        resposta = executa(QStringLiteral("PUT"), urlRecurso() + chaveUrl(a.chave), corpo, true);
        // Read before the status is tested, so a JSON reply that is not an object fails the call
        // under any status.
        const QJsonObject objeto = objetoResposta(resposta.corpo);
        // Any status but 200 ends the call here with true: the local row and the log stay
        // untouched and no message is shown, so true does not prove that the provider accepted the
        // change.
        if (resposta.status != 200)
            return true;
        if (a.segundaLinha)
            exibirLog(QString::fromUtf8(a.progresso), kPreto);
        // With topo the member has to be text for its value to be used, since textoJson gives
        // empty text for a number. The other way accepts numbers and also looks into nested
        // objects.
        const QString id = a.topo ? textoJson(objeto.value(QLatin1String(a.campoId)))
                                  : getCamposJsonString(resposta.texto, QString::fromUtf8(a.campoId));
        // A reply without the id leaves the local one as it was.
        if (!id.isEmpty())
            atualizaId(a.tabela, a.coluna, a.colunaChave, a.valorChave, id);
        gravarLogIntegracao(QString::fromUtf8(a.literal), TTipoOperacao::toAlteracao, a.identificador, resposta.texto,
                            QString::fromUtf8(corpo), a.chaveLog, 200, AIdAPI);
        return true;
    } catch (const korvel::Exception& ex) {
        vStatusCode = resposta.status;
        vRecurso = QString::fromUtf8(a.literal);
        vJsonEnvio = QString::fromUtf8(corpo);
        // The romaneio is recorded here, not a.identificador, which is used in the log row of a
        // successful update.
        vIdentificador = romaneioTexto();
        exibirLog(QString::fromUtf8(a.linhaFalha) + (resposta.texto.isEmpty() ? QString::fromUtf8(ex.what()) : resposta.texto),
                  kVermelho);
        korvel::Abort();
    }
}

bool TF_IntegracaoMonitoramentoViagens::BuscarVeiculoTrafegus(const QString&, double AIdAPI)
{
    // Read once because the plate is both the search key and part of the identifier in the log.
    const QString placa = campo(Q_Romaneio, "placa_veiculo");
    TBusca b{"Buscando veículo", "BuscarVeiculo", placa, "Placa do veículo", true,
             "Veículo encontrado, iniciando atualização do veículo", kVerde,
             "Veículo não encontrado, iniciando inclusão do veículo", kPreto, false,
             QStringLiteral("BuscarVeiculo Placa: ") + placa, romaneioTexto(), false, false,
             "Atenção! Falha na Busca de Veículo - ",
             QStringLiteral("korvel_fro.equipamento"), QStringLiteral("id_integracao_trafegus"), QStringLiteral("codigo_equipamento"),
             campo(Q_Romaneio, "codigo_veiculo"), "EnviarVeiculo", &TF_IntegracaoMonitoramentoViagens::EnviarVeiculoTrafegus, true};
    return busca(b, AIdAPI);
}

// The one search that asks consultaRecurso to throw its message when the resource is not
// configured, so the caller receives the text and not a bare abort.
bool TF_IntegracaoMonitoramentoViagens::BuscarMotorista(const QString&, double AIdAPI)
{
    TBusca b{"Buscando motorista", "BuscarMotorista", campo(Q_Romaneio, "cpf_cnpj_motorista"), "CPF do motorista", true,
             "Motorista encontrado, iniciando atualização do motorista", kVerde,
             "Motorista não encontrado, iniciando inclusão do motorista", kPreto, false,
             QStringLiteral("BuscarMotorista Romaneio: ") + romaneioTexto(), campo(Q_Romaneio, "id_entidade_motorista"), false, true,
             "Atenção! Falha na Busca de Motorista - ",
             QStringLiteral("korvel_rh.funcionario"), QStringLiteral("id_motorista_trafegus"), QStringLiteral("id_entidade"),
             campo(Q_Romaneio, "id_entidade_motorista"), "EnviarMotorista", &TF_IntegracaoMonitoramentoViagens::EnviarMotorista, false};
    return busca(b, AIdAPI);
}

// Works on the current row of Q_BuscaAjudanteRomaneio, so the caller has to place that query on
// the assistant wanted. The id goes to id_motorista_trafegus, the column drivers use, because both
// are rows of the same table.
bool TF_IntegracaoMonitoramentoViagens::BuscarAjudante(const QString&, double AIdAPI)
{
    TBusca b{"Buscando Ajudante", "BuscarAjudante", campo(Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador"), "CPF do ajudante", false,
             "Ajudante encontrado, iniciando atualização do ajudante", kPreto,
             "Ajudante não encontrado, iniciando inclusão do ajudante", kVerde, true,
             QStringLiteral("BuscarAjudante Romaneio:") + romaneioTexto(), campo(Q_BuscaAjudanteRomaneio, "id_entidade_entregador"),
             true, false, "Atenção! Falha na Busca do Ajudante - ",
             QStringLiteral("korvel_rh.funcionario"), QStringLiteral("id_motorista_trafegus"), QStringLiteral("id_entidade"),
             campo(Q_BuscaAjudanteRomaneio, "id_entidade_entregador"), "EnviarAjudante",
             &TF_IntegracaoMonitoramentoViagens::EnviarAjudante, false};
    return busca(b, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::BuscarTransportador(const QString&, double AIdAPI)
{
    // Opened again for the current romaneio because the carrier's document comes from it.
    // EnviarTransportador reads the same row when the search finds nothing, so this has to come
    // first.
    Q_InserirViagemTrafegus->Close();
    Q_InserirViagemTrafegus->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(vSequencialRomaneio);
    Q_InserirViagemTrafegus->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(vCodigoEmpresa);
    Q_InserirViagemTrafegus->Open();
    const QString documento = campo(Q_InserirViagemTrafegus, "DOCUMENTO_TRANSPORTADOR");
    // The four empty texts stand for the local row: the carrier's code is not kept on any table.
    TBusca b{"Buscando Transportador", "BuscarTransportador", documento, "CNPJ do transportador", true,
             "Transportador encontrado", kVerde, "Transportador não encontrado, iniciando inclusão do transportador", kVerde, false,
             QStringLiteral("BuscarTransportador Romaneio: ") + romaneioTexto(), documento, true, false,
             "Atenção! Falha na Busca do Transportador - ", {}, {}, {}, {}, "EnviarTransportador",
             &TF_IntegracaoMonitoramentoViagens::EnviarTransportador, false};
    return busca(b, AIdAPI);
}

// Called through busca when the plate is not found. It reads the same Q_Romaneio row as the
// search, so that row must not move between the two. The provider's new code is stored on the
// local vehicle.
bool TF_IntegracaoMonitoramentoViagens::EnviarVeiculoTrafegus(const QString&, double AIdAPI)
{
    TJsonObjeto o;
    o.Add(QStringLiteral("placa"), QJsonValue(campo(Q_Romaneio, "placa_veiculo")));
    o.Add(QStringLiteral("tipo_veiculo"), QJsonValue(campo(Q_Romaneio, "tipo_rodado")));
    TEnvio e{"Enviando veículo", "EnviarVeiculo", "veiculo", o, "codigo_veiculo",
             QStringLiteral("korvel_fro.equipamento"), QStringLiteral("id_integracao_trafegus"), QStringLiteral("codigo_equipamento"),
             campo(Q_Romaneio, "codigo_veiculo"), "Veículo enviado com sucesso!", true, false, false, 0, true,
             QStringLiteral("EnviarVeiculo Placa: ") + campo(Q_Romaneio, "placa_veiculo"), romaneioTexto(),
             "Atenção! Falha no Envio de Veículo - "};
    return envia(e, AIdAPI);
}

// Uses the strictest reading of the reply: an error member that is not a list fails the call. A
// refusal is logged with 999 and sets vErro.
bool TF_IntegracaoMonitoramentoViagens::EnviarMotorista(const QString&, double AIdAPI)
{
    TJsonObjeto o;
    o.Add(QStringLiteral("cpf_motorista"), QJsonValue(campo(Q_Romaneio, "cpf_cnpj_motorista")));
    o.Add(QStringLiteral("nome"), QJsonValue(campo(Q_Romaneio, "nome")));
    TEnvio e{"Enviando Motorista", "EnviarMotorista", "motorista", o, "codigo_motorista",
             QStringLiteral("korvel_rh.funcionario"), QStringLiteral("id_motorista_trafegus"), QStringLiteral("id_entidade"),
             campo(Q_Romaneio, "id_entidade_motorista"), "Motorista enviado com sucesso!", true, false, true, 1, true,
             QStringLiteral("EnviarMotorista Romaneio: ") + romaneioTexto(), campo(Q_Romaneio, "id_entidade_motorista"),
             "Atenção! Falha no Envio do Motorista - "};
    return envia(e, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::EnviarAjudante(const QString&, double AIdAPI)
{
    TJsonObjeto o;
    o.Add(QStringLiteral("cpf_ajudante"), QJsonValue(campo(Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador")));
    o.Add(QStringLiteral("nome"), QJsonValue(campo(Q_BuscaAjudanteRomaneio, "entregador_nome")));
    // The success member is codigo_embarcador, the name AtualizarAjudante also expects, where the
    // other registers use codigo_ followed by their own name.
    TEnvio e{"Enviando ajudante", "EnviarAjudante", "ajudante", o, "codigo_embarcador",
             QStringLiteral("korvel_rh.funcionario"), QStringLiteral("id_motorista_trafegus"), QStringLiteral("id_entidade"),
             campo(Q_BuscaAjudanteRomaneio, "id_entidade_entregador"), "Ajudante enviado com sucesso!", false, true, true, 2, false,
             QStringLiteral("EnviarAjudante Romaneio: ") + romaneioTexto(), campo(Q_BuscaAjudanteRomaneio, "id_entidade_entregador"),
             "Atenção! Falha no Envio do Ajudante - "};
    return envia(e, AIdAPI);
}

// Depends on BuscarTransportador having opened Q_InserirViagemTrafegus for the romaneio, since it
// reads that row without opening it.
bool TF_IntegracaoMonitoramentoViagens::EnviarTransportador(const QString&, double AIdAPI)
{
    TJsonObjeto o;
    o.Add(QStringLiteral("documento_transportador"), QJsonValue(campo(Q_InserirViagemTrafegus, "DOCUMENTO_TRANSPORTADOR")));
    // Sent as a fixed value, with the company name used for both name members below.
    o.Add(QStringLiteral("tipo_pessoa"), QJsonValue(QStringLiteral("pjur")));
    o.Add(QStringLiteral("nome"), QJsonValue(campo(Q_InserirViagemTrafegus, "RAZAO_SOCIAL")));
    o.Add(QStringLiteral("razao_social"), QJsonValue(campo(Q_InserirViagemTrafegus, "RAZAO_SOCIAL")));
    TEnvio e{"Enviando Transportador", "EnviarTransportador", "transportador", o, "codigo_transportador", {}, {}, {}, {},
             "Transportador enviado com sucesso!", true, false, true, 2, true,
             QStringLiteral("EnviarTransportador Romaneio: ") + romaneioTexto(), campo(Q_InserirViagemTrafegus, "DOCUMENTO_TRANSPORTADOR"),
             "Atenção! Falha no Envio do Transportador - "};
    return envia(e, AIdAPI);
}

// The plate serves as the key in the address and as the identifier in the log. The reply's codigo
// may be nested, because topo is false.
bool TF_IntegracaoMonitoramentoViagens::AtualizarVeiculo(const QString&, double AIdAPI)
{
    TJsonObjeto o;
    o.Add(QStringLiteral("placa"), QJsonValue(campo(Q_Romaneio, "placa_veiculo")));
    o.Add(QStringLiteral("tipo_veiculo"), QJsonValue(campo(Q_Romaneio, "tipo_rodado")));
    TAtualizacao a{"Atualizando veículo", "AtualizarVeiculo", campo(Q_Romaneio, "placa_veiculo"), "Placa do veículo", o, true,
                   "codigo", false, QStringLiteral("korvel_fro.equipamento"), QStringLiteral("id_integracao_trafegus"),
                   QStringLiteral("codigo_equipamento"), campo(Q_Romaneio, "codigo_veiculo"), campo(Q_Romaneio, "placa_veiculo"),
                   romaneioTexto(), "Atenção! Falha na Atualização do Veículo - "};
    return atualiza(a, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::AtualizarMotorista(const QString&, double AIdAPI)
{
    TJsonObjeto o;
    o.Add(QStringLiteral("cpf_motorista"), QJsonValue(campo(Q_Romaneio, "cpf_cnpj_motorista")));
    o.Add(QStringLiteral("nome"), QJsonValue(campo(Q_Romaneio, "nome")));
    // The key is the provider's id held in the Q_Romaneio row, not the CPF. A driver without that
    // id is refused before any request is sent.
    TAtualizacao a{"Atualizando motorista", "AtualizarMotorista", campo(Q_Romaneio, "id_motorista_trafegus"),
                   "Código do motorista no sistema de monitoramento", o, true, "codigo", true,
                   QStringLiteral("korvel_rh.funcionario"), QStringLiteral("id_motorista_trafegus"), QStringLiteral("id_entidade"),
                   campo(Q_Romaneio, "id_entidade_motorista"), romaneioTexto(), campo(Q_Romaneio, "id_entidade_motorista"),
                   "Atenção! Falha na Atualização do Motorista - "};
    return atualiza(a, AIdAPI);
}

// Like the search for an assistant, this uses the row on which the caller has left
// Q_BuscaAjudanteRomaneio.
bool TF_IntegracaoMonitoramentoViagens::AtualizarAjudante(const QString&, double AIdAPI)
{
    TJsonObjeto o;
    o.Add(QStringLiteral("cpf_ajudante"), QJsonValue(campo(Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador")));
    o.Add(QStringLiteral("nome"), QJsonValue(campo(Q_BuscaAjudanteRomaneio, "entregador_nome")));
    TAtualizacao a{"Atualizando judante", "AtualizarAjudante", campo(Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador"),
                   "CPF do ajudante", o, false, "codigo_embarcador", true, QStringLiteral("korvel_rh.funcionario"),
                   QStringLiteral("id_motorista_trafegus"), QStringLiteral("id_entidade"),
                   campo(Q_BuscaAjudanteRomaneio, "id_entidade_entregador"), romaneioTexto(),
                   campo(Q_BuscaAjudanteRomaneio, "id_entidade_entregador"), "Atenção! Falha na Atualização do Ajudante - "};
    return atualiza(a, AIdAPI);
}

// --- the trip --------------------------------------------------------------------------------

QByteArray TF_IntegracaoMonitoramentoViagens::DocumentoViagem()
{
    // Looks each parameter up before setting it, because the queries opened here do not all have
    // to declare both. Other parameters, such as id_cte and codigo_cliente, are left alone and
    // have to be set by the caller beforehand.
    auto abre = [this](TQuery* q) {
        q->Close();
        if (auto* p = q->Params().FindParam(QStringLiteral("sequencial_romaneio")))
            p->SetAsFloat(vSequencialRomaneio);
        if (auto* p = q->Params().FindParam(QStringLiteral("codigo_empresa")))
            p->SetAsFloat(vCodigoEmpresa);
        q->Open();
    };
    // These five are opened even if the trip row turns out to be missing; the delivery and
    // document queries follow only when there is a trip.
    abre(Q_InserirViagemTrafegus);
    abre(Q_VeiculoTrafegus);
    abre(Q_MotoristaTrafegus);
    abre(Q_OrigemEmpresaTrafegus);
    abre(Q_ClienteUltimaEntregaTrafegus);

    // Turns the rows of the given query into a list of transport documents, each with its own
    // invoices. It reads from the first row to the end, so the query's position is lost
    // afterwards. Deliveries and destination share it because their documents have the same form.
    auto conhecimentos = [this, &abre](TQuery* docs) {
        QList<TJsonObjeto> lista;
        for (docs->First(); !docs->Eof(); docs->Next()) {
            TJsonObjeto c;
            c.Add(QStringLiteral("vlco_numero"), QJsonValue(campo(docs, "NUMERO_DOCUMENTO")));
            c.Add(QStringLiteral("vlco_valor"), QJsonValue(campo(docs, "VALOR_PRESTACAO_SERVICO_TOTAL")));
            // One invoice query serves all documents, so it is closed and opened again for each.
            // The key has to be set before abre, which fills in the romaneio and company alone.
            Q_NFeConhecimentosTrafegus->Close();
            Q_NFeConhecimentosTrafegus->ParamByName(QStringLiteral("id_cte"))->SetValue(docs->FieldByName(QStringLiteral("ID_CTE"))->Value());
            abre(Q_NFeConhecimentosTrafegus);
            QList<TJsonObjeto> notas;
            for (Q_NFeConhecimentosTrafegus->First(); !Q_NFeConhecimentosTrafegus->Eof(); Q_NFeConhecimentosTrafegus->Next()) {
                TJsonObjeto n;
                n.Add(QStringLiteral("vnfi_numero"), QJsonValue(campo(Q_NFeConhecimentosTrafegus, "vnfi_numero")));
                n.Add(QStringLiteral("vnfi_pedido"), QJsonValue(campo(Q_NFeConhecimentosTrafegus, "vnfi_pedido")));
                n.Add(QStringLiteral("vnfi_valor"), QJsonValue(campo(Q_NFeConhecimentosTrafegus, "vnfi_valor")));
                notas.append(n);
            }
            c.Add(QStringLiteral("notas_fiscais"), notas);
            lista.append(c);
        }
        return lista;
    };

    TJsonObjeto viagem;
    // Without a trip row the object stays empty, and the document still carries it as the single
    // element of viagem.
    if (!Q_InserirViagemTrafegus->IsEmpty()) {
        TQuery* q = Q_InserirViagemTrafegus;
        viagem.Add(QStringLiteral("viag_codigo_externo"), QJsonValue(campo(q, "viag_codigo_externo")));
        viagem.Add(QStringLiteral("viag_ttra_codigo"), QJsonValue(campo(q, "viag_ttra_codigo")));
        viagem.Add(QStringLiteral("viag_pgpg_codigo"), QJsonValue(campo(q, "viag_pgpg_codigo")));
        viagem.Add(QStringLiteral("documento_transportador"), QJsonValue(campo(q, "DOCUMENTO_TRANSPORTADOR")));
        QString valor = campo(q, "viag_valor_carga");
        // Turns a decimal comma into a point, so 1234,56 is sent as 1234.56. A value without a
        // comma passes unchanged.
        const int virgula = valor.indexOf(QLatin1Char(','));
        if (virgula >= 0)
            valor[virgula] = QLatin1Char('.');
        viagem.Add(QStringLiteral("viag_valor_carga"), QJsonValue(valor));
        QList<TJsonObjeto> veiculos;
        for (Q_VeiculoTrafegus->First(); !Q_VeiculoTrafegus->Eof(); Q_VeiculoTrafegus->Next()) {
            TJsonObjeto v;
            v.Add(QStringLiteral("placa"), QJsonValue(campo(Q_VeiculoTrafegus, "placa")));
            veiculos.append(v);
        }
        viagem.Add(QStringLiteral("veiculos"), veiculos);
        QList<TJsonObjeto> motoristas;
        for (Q_MotoristaTrafegus->First(); !Q_MotoristaTrafegus->Eof(); Q_MotoristaTrafegus->Next()) {
            TJsonObjeto m;
            m.Add(QStringLiteral("cpf_moto"), QJsonValue(campo(Q_MotoristaTrafegus, "cpf_moto")));
            motoristas.append(m);
        }
        viagem.Add(QStringLiteral("motoristas"), motoristas);
        // Read once so that both forecasts count from the same instant. At 08:00 the start is 600
        // seconds later, 08:10, and the end is 24 hours after now, 08:00 the next day, not 24
        // hours after the start.
        const QDateTime agora = korvel::ToQDateTime(korvel::ui::Now());
        viagem.Add(QStringLiteral("viag_previsao_inicio"), QJsonValue(horaIso(agora.addSecs(600))));
        viagem.Add(QStringLiteral("viag_previsao_fim"), QJsonValue(horaIso(agora.addSecs(24 * 3600))));
        // Comes from the romaneio's own query, which this method does not open, so Q_Romaneio has
        // to be loaded before.
        viagem.Add(QStringLiteral("coordenadas"), QJsonValue(campo(Q_Romaneio, "POLYLINE_ROTEIRIZADOR")));
        viagem.Add(QStringLiteral("origem"), lugar(Q_OrigemEmpresaTrafegus, "CIDADE", "UF", "refe_latitude", "refe_longitude"));
        abre(Q_LocalEntregaTrafegus);
        QList<TJsonObjeto> locais;
        // One place per delivery row, with that client's documents nested in it. The document
        // query is opened again for each row with the client's code, so its rows have to be read
        // before the loop moves on.
        for (Q_LocalEntregaTrafegus->First(); !Q_LocalEntregaTrafegus->Eof(); Q_LocalEntregaTrafegus->Next()) {
            TJsonObjeto l = lugar(Q_LocalEntregaTrafegus, "CODIGO_MUNICIPIO_IBGE", "ESTADO", "LATITUDE", "LONGITUDE");
            Q_ConhecimentosTrafegus->Close();
            Q_ConhecimentosTrafegus->ParamByName(QStringLiteral("codigo_cliente"))->SetValue(
                Q_LocalEntregaTrafegus->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
            abre(Q_ConhecimentosTrafegus);
            // The member is left out when the client has no documents; it is not sent as an empty
            // list.
            if (!Q_ConhecimentosTrafegus->IsEmpty())
                l.Add(QStringLiteral("conhecimentos"), conhecimentos(Q_ConhecimentosTrafegus));
            locais.append(l);
        }
        viagem.Add(QStringLiteral("locais"), locais);
        // The destination is a separate member built from the current row of the last-delivery
        // query, and it carries documents under the same rule as the places above.
        TJsonObjeto destino = lugar(Q_ClienteUltimaEntregaTrafegus, "CODIGO_MUNICIPIO_IBGE", "ESTADO", "LATITUDE", "LONGITUDE");
        abre(Q_ConhecimentoUltimaEntregaTrafegus);
        if (!Q_ConhecimentoUltimaEntregaTrafegus->IsEmpty())
            destino.Add(QStringLiteral("conhecimentos"), conhecimentos(Q_ConhecimentoUltimaEntregaTrafegus));
        viagem.Add(QStringLiteral("destino"), destino);
    }
    TJsonObjeto documento;
    documento.Add(QStringLiteral("viagem"), QList<TJsonObjeto>{viagem});
    // The laid-out text is what InserirViagem sends and also what it logs, so the log shows the
    // body exactly as it went out.
    return indentado(documento.ToJson());
}

// Builds and registers the trip. Three endings: a trip code updates the romaneio and returns true;
// a reply without one shows the messages, sets vErro and also returns true; an exception is
// recorded and rethrown.
bool TF_IntegracaoMonitoramentoViagens::InserirViagem(const QString& ARecurso, double AIdAPI)
{
    exibirLog(QStringLiteral("Enviando Viagem"), kPreto);
    consultaRecurso(ARecurso, AIdAPI, QStringLiteral("InserirViagem"));
    const QString identificador = QStringLiteral("InserirViagem Romaneio: ") + romaneioTexto();
    QByteArray corpo;
    TResposta resposta;
    QString mensagens;
    try {
        // Inside the try block, so a query that fails while the document is built is recorded like
        // a failed request, with an empty body.
        corpo = DocumentoViagem();
        vMsgRetorno.clear();
        resposta = executa(QStringLiteral("POST"), urlRecurso(), corpo, true);
        const QJsonObject objeto = objetoResposta(resposta.corpo);
        // The messages are taken from mensagem when it is a list, otherwise from error, which may
        // be a list, an object or text.
        QJsonValue lista = objeto.value(QLatin1String("mensagem"));
        if (!lista.isArray())
            lista = objeto.value(QLatin1String("error"));
        // Has to come before the status check: when that throws, the handler still has the
        // provider's messages to show.
        mensagens = textoJson(lista);
        VerificaStatusRetorno(resposta.status);
        const QString codigo = getCamposJsonString(resposta.texto, QStringLiteral("cod_viagem"));
        if (!codigo.isEmpty()) {
            vStatusCode = resposta.status;
            // The romaneio is updated before success is announced, so a failure to save it ends in
            // the handler and not under a success message.
            gravaStatusRomaneio(QStringLiteral("1"), codigo);
            exibirLog(QStringLiteral("Viagem enviado com sucesso!"), kVerde);
            vMsgRetorno = QStringLiteral("Sucesso");
            vViagemFaturada = true;
            gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, identificador, resposta.texto, QString::fromUtf8(corpo),
                                romaneioTexto(), resposta.status, AIdAPI);
        } else {
            // The reply was readable but holds no trip code. The log row takes 999 to tell it from
            // a successful one, whatever the HTTP status was.
            exibirLog(mensagens, kVermelho);
            vErro = true;
            vMsgRetorno = QStringLiteral("Falha");
            gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, identificador, resposta.texto, QString::fromUtf8(corpo),
                                romaneioTexto(), 999, AIdAPI);
        }
        return true;
    } catch (const korvel::Exception&) {
        vStatusCode = resposta.status;
        vRecurso = QStringLiteral("enviarViagem");
        vJsonEnvio = QString::fromUtf8(corpo);
        vIdentificador = identificador;
        vMsgRetorno = QStringLiteral("Falha");
        // Shows the messages read from the reply and not the exception's text; the caller receives
        // that by the rethrow.
        exibirLog(QStringLiteral("Atenção! Falha no Envio de Viagem - ") + mensagens, kVermelho);
        throw;
    }
}

// Shared by effectuation and cancellation, which differ in body, local status and handling of
// failure. Effectuation maintains vMsgRetorno and vViagemFaturada and aborts on an exception;
// cancellation leaves both alone and returns false.
bool TF_IntegracaoMonitoramentoViagens::mudaStatusViagem(const QString& ARecurso, double AIdAPI, bool cancela)
{
    exibirLog(cancela ? QStringLiteral("CancelarViagem") : QStringLiteral("Efetivando Viagem"), kPreto);
    // Comes before the trip's id is read from Q_Romaneio below, so that the id belongs to this
    // romaneio and company.
    CarregaDadosRomaneio(vSequencialRomaneio, vCodigoEmpresa);
    consultaRecurso(ARecurso, AIdAPI, cancela ? QStringLiteral("CancelarViagem") : QStringLiteral("AtualizarViagem"));
    QString viagem = campo(Q_Romaneio, "id_viagem_trafegus").trimmed();
    // The number sent is the provider's and differs from the local status stored after success:
    // effectuation sends 1 and stores 2, cancellation sends 2 and stores 3. Local status 1 was set
    // when the trip was registered.
    const QByteArray corpo = cancela ? QByteArray(" {\"status_viagem\": {\"id_novo_status\": 2}}")
                                     : QByteArray(" {\"status_viagem\": {\"id_novo_status\": 1}}");
    TResposta resposta;
    try {
        // A stored 0 means no trip, so it is emptied to be refused with a message and not sent as
        // an id.
        if (viagem == QLatin1String("0"))
            viagem.clear();
        recusaChaveVazia(viagem, QStringLiteral("Código da viagem no sistema de monitoramento"));
        // The configured address holds the marker :id_viagem, which is replaced by the encoded id.
        // An address ending in /:id_viagem with trip 4521 ends in /4521. Here the key is not
        // simply appended, as it is in busca and atualiza.
        const QString url = urlRecurso().replace(QStringLiteral(":id_viagem"), chaveUrl(viagem));
        if (!cancela)
            vMsgRetorno.clear();
        resposta = executa(QStringLiteral("PUT"), url, corpo, true);
        // Called for its check alone: a JSON reply that is not an object throws, while the members
        // are not needed.
        objetoResposta(resposta.corpo);
        // Only 201 counts as done. Any other status, 200 included, goes on to the refusal below.
        if (resposta.status == 201) {
            vStatusCode = 201;
            gravaStatusRomaneio(cancela ? QStringLiteral("3") : QStringLiteral("2"));
            exibirLog(cancela ? QStringLiteral("Viagem Cancelada com sucesso!") : QStringLiteral("Viagem Efetivada com sucesso!"), kVerde);
            if (!cancela) {
                vMsgRetorno = QStringLiteral("Sucesso");
                vViagemFaturada = true;
            }
            gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao,
                                cancela ? QStringLiteral("Cancelamento viagem") : QStringLiteral("Efetivando viagem"), resposta.texto,
                                QString::fromUtf8(corpo), romaneioTexto(), 201, AIdAPI);
            return true;
        }
        // A refused change still returns true. For a cancellation this message is the sole trace,
        // since the log row and the shared result are written for an effectuation.
        exibirLog(resposta.texto, kVermelho);
        if (!cancela) {
            // A trip registered but not effectuated has not been sent.
            vViagemFaturada = false;
            vMsgRetorno = QStringLiteral("Falha");
            gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, QStringLiteral("Efetivando viagem"), resposta.texto,
                                QString::fromUtf8(corpo), romaneioTexto(), resposta.status, AIdAPI);
        }
        return true;
    } catch (const korvel::Exception& e) {
        vStatusCode = resposta.status;
        vRecurso = cancela ? QStringLiteral("CancelarViagem") : QStringLiteral("efetivarviagem");
        vJsonEnvio = QString::fromUtf8(corpo);
        vIdentificador = cancela ? QStringLiteral("Cancelamento viagem Pendente") : QStringLiteral("Efetivando viagem Pendente");
        // Prefers the provider's reply; the exception's text fills in when nothing came back, for
        // example when the trip has no id.
        const QString detalhe = resposta.texto.isEmpty() ? QString::fromUtf8(e.what()) : resposta.texto;
        if (cancela) {
            exibirLog(QStringLiteral("Atenção! Falha no cancelamento da viagem - ") + detalhe
                          + QStringLiteral(", verique no console de integração"),
                      kVermelho);
            // A failed cancellation is reported by the result, so the caller goes on running and
            // has to test it.
            return false;
        }
        // Cleared before the abort because InserirViagem has set it to true for the registered
        // trip.
        vViagemFaturada = false;
        vMsgRetorno = QStringLiteral("Falha");
        exibirLog(QStringLiteral("Atenção! Falha na efetivação da viagem - ") + detalhe, kVermelho);
        korvel::Abort();
    }
}

bool TF_IntegracaoMonitoramentoViagens::AtualizarViagem(const QString& ARecurso, double AIdAPI)
{
    return mudaStatusViagem(ARecurso, AIdAPI, false);
}

bool TF_IntegracaoMonitoramentoViagens::CancelarViagem(const QString& ARecurso, double AIdAPI)
{
    return mudaStatusViagem(ARecurso, AIdAPI, true);
}

} // namespace U_IntegracaoMonitoramentoViagens
