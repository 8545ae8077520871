#pragma once
// What the manager returns, read without the form: one consult line into a document's state, and
// whether a returned text is the authorised document asked for.
#include "platform/core/exceptions.h"

#include <QDateTime>
#include <QString>

namespace korvel::edoc {

// One document's state as the manager reports it.
struct TRetornoManager {
    double id_documento = 0;
    QString protocolo;
    QString chaveAcesso;
    QString digitoChaveAcesso;
    QString formaEmissao;
    QString modeloDocumento;
    QString codigoRetorno;
    QString descricaoRetorno;
    QString situacao;
    QString descricaoSituacao;
    QString eMailEnviado;
    QString destinatariosEmail;
    QString descricaoFormaEmissao;
    QString dataCancelamento;
    QString dataAutorizacao;
    QString numero_documento;
    QString serie_documento;
    QString protocoloCancelamento;
    QString xmlDestinatario;
    QString dataEncerramento;
    QString protocoloEncerramento;
    QString retorno_completo;
    bool EPEC = false;
};

// The manager's view a consult was made on: it decides the fields after the cancellation protocol
// and some of the state rules. Cupom is a coupon's consult (its NFC-e or its NF-e), with the
// coupon's own state words and the rest of the line as the recipient's XML.
enum class VisaoConsulta { NFe, CTe, MDFe, NFSe, Cupom };

// A consult line that lacks a field its state needs, raised where the caller settles a coupon:
// the coupon stays as it was.
class ERetornoIncompleto : public Exception {
public:
    using Exception::Exception;
};

// Reads one consult line (fields separated by `delimitador`) into `retorno`, with the state letter
// in `situacao` (its description is the caller's). A line that lacks a field its state needs (the
// access key, an authorisation without its protocol or date, a cancellation without its own) is
// not taken: `situacao` is left empty and what is missing is returned; empty when the line is whole.
// A coupon's authorisation or cancellation may come without its date (the coupon then takes the
// time it is written), but a date that is there must read as one.
QString lerLinhaConsulta(const QString& linha, const QString& delimitador, VisaoConsulta visao, TRetornoManager& retorno);

// A date-time as the manager writes it in a coupon's reply: its own "dd/mm/yyyy hh:nn:ss" or the
// layout's ISO form (its zone dropped: the clock time is what the coupon keeps).
bool lerDataHoraManager(const QString& texto, QDateTime& lida);

// Whether `texto` is one whole XML document whose root element is `raiz` (nfeProc, cteProc,
// mdfeProc, CompNfse). When not, `veio` describes what came back, for the message.
bool documentoDoTipo(const QString& texto, const QString& raiz, QString& veio);

} // namespace korvel::edoc
