/*
 * Holds the one set of import openings that all callers share, empty until the first registration
 * and replaced as a whole by each later one, and formats issuer numbers for messages.
 */
#include "invoices/aberturas_importacao.h"

namespace korvel::invoices {

namespace {
namespace aberturas_importacao_local {
AberturasImportacao& registradas()
{
    static AberturasImportacao aberturas;
    return aberturas;
}
} // namespace aberturas_importacao_local
} // namespace

void RegistraAberturasImportacao(AberturasImportacao aberturas) { aberturas_importacao_local::registradas() = std::move(aberturas); }

const AberturasImportacao& Aberturas() { return aberturas_importacao_local::registradas(); }

QString DocumentoFormatado(const QString& numero)
{
    // Only the length is tested, not the characters: "11222333444455" gives "11.222.333/4444-55".
    if (numero.size() == 14)
        return numero.left(2) + u'.' + numero.mid(2, 3) + u'.' + numero.mid(5, 3) + u'/' + numero.mid(8, 4) + u'-' + numero.right(2);
    if (numero.size() == 11)
        return numero.left(3) + u'.' + numero.mid(3, 3) + u'.' + numero.mid(6, 3) + u'-' + numero.right(2);
    return numero;
}

QString DoEmitente(const QString& numero)
{
    return QStringLiteral(" - CNPJ/CPF do emitente: ") + DocumentoFormatado(numero);
}

} // namespace korvel::invoices
