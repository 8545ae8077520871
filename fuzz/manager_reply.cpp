// What the e-document manager returns: each consult line read into a document's state, and the
// text a reply offers as the authorised document judged by its root. A line taken as settling a
// document must carry what its state needs; a document taken as authorised must be whole XML.
#include "fuzz_support.h"
#include "edoc/U_eDoc_Retorno.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

bool whole44(const QString& key)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{44}$"));
    return digits.match(key).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Start();
    if (size < 2) return 0;
    using korvel::edoc::VisaoConsulta;
    static const VisaoConsulta views[] = {VisaoConsulta::NFe, VisaoConsulta::CTe, VisaoConsulta::MDFe, VisaoConsulta::NFSe,
                                          VisaoConsulta::Cupom};
    static const char* const delimiters[] = {"|", ";", "||", ""};
    static const char* const roots[] = {"nfeProc", "cteProc", "mdfeProc", "CompNfse"};
    const VisaoConsulta view = views[data[0] % 5];
    const bool coupon = view == VisaoConsulta::Cupom;
    const QString delimiter = QString::fromLatin1(delimiters[data[1] % 4]);
    const QString reply = QString::fromUtf8(fuzz::Bytes(data + 2, size - 2));
    for (const QString& line : reply.split(QStringLiteral("\r\n"))) {
        korvel::edoc::TRetornoManager r;
        const QString missing = korvel::edoc::lerLinhaConsulta(line, delimiter, view, r);
        check(missing.isEmpty() || r.situacao.isEmpty());
        if (!r.situacao.isEmpty() && view != VisaoConsulta::NFSe) check(whole44(r.chaveAcesso));
        // A coupon's authorisation may leave its date out (the coupon takes its own time); a
        // denied coupon is written as authorised first, so it needs the protocol too.
        if (r.situacao == QLatin1String("A")) check(!r.protocolo.trimmed().isEmpty() && (coupon || !r.dataAutorizacao.trimmed().isEmpty()));
        if (coupon && r.situacao == QLatin1String("G")) check(!r.protocolo.trimmed().isEmpty());
        if (r.situacao == QLatin1String("C")) check(!r.protocoloCancelamento.trimmed().isEmpty());
        QString came;
        if (korvel::edoc::documentoDoTipo(r.xmlDestinatario, QString::fromLatin1(roots[data[0] % 4]), came)) check(came.isEmpty());
    }
    for (const char* root : roots) {
        QString came;
        if (korvel::edoc::documentoDoTipo(reply, QString::fromLatin1(root), came)) {
            // Taken as the document: it parses whole and its first element is the root asked for.
            QXmlStreamReader x(reply.trimmed());
            QString first;
            while (!x.atEnd())
                if (x.readNext() == QXmlStreamReader::StartElement && first.isEmpty()) first = x.name().toString();
            check(!x.hasError() && first == QLatin1String(root));
        } else {
            check(!came.isEmpty());
        }
    }
    return 0;
}
