#pragma once
// The steps every view's selection checks share: a refusal (a warning, then a silent abort), the
// walk that gathers the numbers of the documents in the wrong state, and the SCAN rule of the
// cancellations. Each view keeps its own checks, with its own texts, built on these.
#include <QString>
#include <QStringList>

#include <functional>

namespace korvel {
class TQuery;
}

namespace korvel::edoc {

[[noreturn]] void recusaSelecao(const QString& texto);

// The documents of the selection: from its current row, or from its first when doPrimeiro (and
// back to the first after); the numbers of the rows not allowed, and every row counted.
struct TLeituraSelecao {
    QString campoNumero = QStringLiteral("numero_documento");
    bool doPrimeiro = false;
};
QStringList numerosRecusados(TQuery* q, const std::function<bool(TQuery*)>& permitido, int& contados,
                             const TLeituraSelecao& leitura = {});

// The check family: refused rows give prefixo + their numbers joined by "," + sufixo; else an
// empty selection gives vazio.
void checaSelecao(TQuery* q, const std::function<bool(TQuery*)>& permitido, const QString& prefixo, const QString& sufixo,
                  const QString& vazio, const TLeituraSelecao& leitura = {});

// A document sent in SCAN is refused unless the selected mode is SCAN (code 3).
void regraScanCancelamento(TQuery* q, int codigoModo, const QString& aviso);

// The state of the row (field "situacao") begins with A or C: authorised or cancelled.
bool autorizadaOuCancelada(TQuery* q);

} // namespace korvel::edoc
