#include "invoices/aberturas_importacao.h"

namespace korvel::invoices {

namespace {
AberturasImportacao& registradas()
{
    static AberturasImportacao aberturas;
    return aberturas;
}
} // namespace

void RegistraAberturasImportacao(AberturasImportacao aberturas) { registradas() = std::move(aberturas); }

const AberturasImportacao& Aberturas() { return registradas(); }

QString DocumentoFormatado(const QString& numero)
{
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
