#pragma once
// A SOAP message as a tree of elements (namespace, local name, text, children), to check what a
// fake service received or what a copy holds.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace korvel::test {

struct XmlNo {
    QString ns, nome, texto;
    QList<XmlNo> filhos;
    QXmlStreamAttributes atributos;

    // The first child of that local name (an empty node when none).
    const XmlNo& operator[](const QString& local) const
    {
        static const XmlNo vazio;
        for (const XmlNo& f : filhos)
            if (f.nome == local) return f;
        return vazio;
    }
    bool Existe() const { return !nome.isEmpty(); }
    QStringList Nomes() const
    {
        QStringList n;
        for (const XmlNo& f : filhos) n << f.nome;
        return n;
    }
    QList<XmlNo> Todos(const QString& local) const
    {
        QList<XmlNo> l;
        for (const XmlNo& f : filhos)
            if (f.nome == local) l << f;
        return l;
    }
};

inline XmlNo LeXml(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    XmlNo raiz;
    QList<XmlNo*> pilha{&raiz};
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            XmlNo no;
            no.ns = r.namespaceUri().toString();
            no.nome = r.name().toString();
            no.atributos = r.attributes();
            pilha.last()->filhos.append(no);
            pilha.append(&pilha.last()->filhos.last());
        } else if (r.isCharacters()) {
            pilha.last()->texto += r.text().toString();
        } else if (r.isEndElement()) {
            pilha.removeLast();
        }
    }
    return raiz.filhos.isEmpty() ? XmlNo() : raiz.filhos.first();
}

// The body's first element of a SOAP envelope.
inline XmlNo Corpo(const QByteArray& envelope)
{
    const XmlNo env = LeXml(envelope);
    const XmlNo& body = env["Body"];
    return body.filhos.isEmpty() ? XmlNo() : body.filhos.first();
}

} // namespace korvel::test
