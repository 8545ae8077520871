#include "integrations/WSIntegracaoSafeTrace.h"

#include "platform/core/settings.h"
#include "platform/net/soap.h"

#include <QXmlStreamWriter>
#include <iterator>

namespace WSIntegracaoSafeTrace {

namespace {

using namespace ::korvel::net::soap;

// An element with its text; an empty text gives an empty element. The service reads an
// apostrophe as &apos; and a carriage return as &#13;, as its reports have always come, where
// the writer leaves both as they are (a bare CR even reaches a reader as a line feed): those
// two go as references. Control characters have no place in XML 1.0, not even escaped: they
// are left out.
void elemento(QXmlStreamWriter& xml, const char* nome, const QString& texto)
{
    const QString n = QLatin1String(nome);
    if (texto.isEmpty()) {
        xml.writeEmptyElement(n);
        return;
    }
    xml.writeStartElement(n);
    QString trecho;
    auto escreveTrecho = [&] {
        xml.writeCharacters(trecho);
        trecho.clear();
    };
    for (const QChar c : texto) {
        if (c == QLatin1Char('\'')) {
            escreveTrecho();
            xml.writeEntityReference(QStringLiteral("apos"));
        } else if (c == QLatin1Char('\r')) {
            escreveTrecho();
            xml.writeEntityReference(QStringLiteral("#13"));
        } else if ((c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF) || c == QLatin1Char('\t') ||
                   c == QLatin1Char('\n')) {
            trecho += c;
        }
    }
    // Even when nothing is left of the text, the element keeps its start and end tags.
    escreveTrecho();
    xml.writeEndElement();
}

void elemento(QXmlStreamWriter& xml, const char* nome, qint64 valor) { elemento(xml, nome, QString::number(valor)); }

void abre(QXmlStreamWriter& xml, const char* nome) { xml.writeStartElement(QLatin1String(nome)); }
void fecha(QXmlStreamWriter& xml, const char*) { xml.writeEndElement(); }

// A list field: the field's element holding one element per item; an empty list, an empty one.
template <class T, class F>
void lista(QXmlStreamWriter& xml, const char* nome, const Lista<T>& l, F&& item)
{
    if (l.itens().empty()) {
        xml.writeEmptyElement(QLatin1String(nome));
        return;
    }
    abre(xml, nome);
    for (const auto& i : l.itens()) item(xml, *i);
    fecha(xml, nome);
}

void SerializaObjetoXML(QXmlStreamWriter& xml, const caixa& c)
{
    abre(xml, "caixa");
    elemento(xml, "codigoArquivo", c.codigoArquivo);
    elemento(xml, "numeroPedido", c.numeroPedido);
    elemento(xml, "codigoProduto", c.codigoProduto);
    elemento(xml, "nomeProduto", c.nomeProduto);
    elemento(xml, "pesoLiquidoProduto", c.pesoLiquidoProduto);
    elemento(xml, "idCaixa", c.idCaixa);
    elemento(xml, "dataDesossa", c.dataDesossa);
    abre(xml, "loteDesossa");
    elemento(xml, "inter", c.loteDesossa ? c.loteDesossa->inter : QString());
    fecha(xml, "loteDesossa");
    elemento(xml, "sifFrigorifico", c.sifFrigorifico);
    elemento(xml, "numeroNota", c.numeroNota);
    elemento(xml, "palete", c.palete);
    elemento(xml, "cnpjDestino", c.cnpjDestino);
    fecha(xml, "caixa");
}

void SerializaObjetoXML(QXmlStreamWriter& xml, const entrada& e)
{
    abre(xml, "entrada");
    elemento(xml, "codigoArquivo", e.codigoArquivo);
    elemento(xml, "numeroPedido", e.numeroPedido);
    elemento(xml, "dataAbate", e.dataAbate);
    elemento(xml, "loteAbate", e.loteAbate);
    elemento(xml, "sequencialAbateLote", e.sequencialAbateLote);
    elemento(xml, "sexo", e.sexo);
    elemento(xml, "idBanda", e.idBanda);
    elemento(xml, "qtdeDentes", e.qtdeDentes);
    elemento(xml, "acabamento", e.acabamento);
    elemento(xml, "pesoCarcacaQuente", e.pesoCarcacaQuente);
    elemento(xml, "dataDesossa", e.dataDesossa);
    elemento(xml, "loteDesossa", e.loteDesossa);
    elemento(xml, "nomeQuarto", e.nomeQuarto);
    elemento(xml, "sifFrigorifico", e.sifFrigorifico);
    elemento(xml, "razaosocialFrigorifico", e.razaosocialFrigorifico);
    elemento(xml, "cnpjFrigorifico", e.cnpjFrigorifico);
    elemento(xml, "ufFrigorifico", e.ufFrigorifico);
    elemento(xml, "municipioFrigorifico", e.municipioFrigorifico);
    elemento(xml, "nomePropriedade", e.nomePropriedade);
    elemento(xml, "razaoSocialPropriedade", e.razaoSocialPropriedade);
    elemento(xml, "cnpjPropriedade", e.cnpjPropriedade);
    elemento(xml, "ufPropriedade", e.ufPropriedade);
    elemento(xml, "nirfPropriedade", e.nirfPropriedade);
    elemento(xml, "municipioPropriedade", e.municipioPropriedade);
    elemento(xml, "latitudePropriedade", e.latitudePropriedade);
    elemento(xml, "longitudePropriedade", e.longitudePropriedade);
    elemento(xml, "CAR", e.CAR);
    elemento(xml, "codPropriedade", e.codPropriedade);
    elemento(xml, "nfPropriedade", e.nfPropriedade);
    elemento(xml, "GTA", e.GTA);
    elemento(xml, "sifDesossa", e.sifDesossa);
    fecha(xml, "entrada");
}

void SerializaObjetoXML(QXmlStreamWriter& xml, const pedido& p)
{
    abre(xml, "pedido");
    elemento(xml, "tipoProteina", p.tipoProteina);
    elemento(xml, "numeroPedido", p.numeroPedido);
    elemento(xml, "emailRetorno", p.emailRetorno);
    elemento(xml, "sifFrigorifico", p.sifFrigorifico);
    elemento(xml, "siglaWebService", p.siglaWebService);
    lista(xml, "entradas", p.entradas, [](QXmlStreamWriter& x, const entrada& e) { SerializaObjetoXML(x, e); });
    lista(xml, "caixas", p.caixas, [](QXmlStreamWriter& x, const caixa& c) { SerializaObjetoXML(x, c); });
    fecha(xml, "pedido");
}

void SerializaObjetoXML(QXmlStreamWriter& xml, const romaneio& r)
{
    abre(xml, "romaneio");
    lista(xml, "pedidos", r.pedidos, [](QXmlStreamWriter& x, const pedido& p) { SerializaObjetoXML(x, p); });
    fecha(xml, "romaneio");
}

// The node is written inside an envelope's body in a document of its own; the envelope (and a
// romaneio's own element) is then cut from the text, each piece at its first occurrence only.
template <class T>
QString textoDoDocumento(const T& no)
{
    QString texto;
    QXmlStreamWriter xml(&texto);
    xml.writeStartDocument();
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeStartElement(QStringLiteral("Envelope"));
    xml.writeStartElement(QStringLiteral("Body"));
    SerializaObjetoXML(xml, no);
    // Closes the envelope and ends the text with its line break.
    xml.writeEndDocument();
    for (const char* trecho : {"<Envelope><Body><romaneio>", "</romaneio></Body></Envelope>", "<Envelope><Body>", "</Body></Envelope>"}) {
        const int i = texto.indexOf(QLatin1String(trecho));
        if (i >= 0) texto.remove(i, int(qstrlen(trecho)));
    }
    return texto;
}

const ParamInfo kXml[] = {{"xml", Kind::String, nullptr, ParamDir::In},
                          {"codigoEmpresa", Kind::String, nullptr, ParamDir::In},
                          {"senha", Kind::String, nullptr, ParamDir::In}};
const OperationInfo kOperations[] = {
    {"xml", kXml, int(std::size(kXml)), true, {"", Kind::String, nullptr, ParamDir::Out}},
};

int gRegistros = 0;

} // namespace

QString GeraXMLSafeTrace(const romaneio& r) { return textoDoDocumento(r); }
QString GeraXMLSafeTrace(const pedido& p) { return textoDoDocumento(p); }

const InterfaceInfo LeitorCarnesWS_Info{"LeitorCarnesWS", "{A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD}", kOperations,
                                        int(std::size(kOperations))};

QString NamespaceLeitorCarnesWS() { return korvel::InstallationSetting(QStringLiteral("SAFETRACE_NAMESPACE")).trimmed(); }

void Initialization()
{
    if (gRegistros++ > 0) return;
    TInvokableClassRegistry& inv = InvRegistry();
    inv.SetCurrentUnit(QStringLiteral("WSIntegracaoSafeTrace"));
    inv.RegisterInterface(LeitorCarnesWS_Info, NamespaceLeitorCarnesWS(), QStringLiteral("UTF-8"), {}, {});
    inv.RegisterInvokeOptions(LeitorCarnesWS_Info, ioDocument);
    inv.SetCurrentUnit({});
}

void Finalization()
{
    if (gRegistros > 0) --gRegistros;
}

} // namespace WSIntegracaoSafeTrace
