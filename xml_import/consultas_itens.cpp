#include "xml_import/consultas_itens.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"

namespace korvel::xml_import
{

namespace
{

// The values as part of a key: their type counts, as it does when they are bound.
QString chave(const QString& texto, const ConsultasItens::Valores& valores)
{
    QString k = texto;
    for (const auto& [nome, valor] : valores) {
        k += QLatin1Char('\x1f') + nome + QLatin1Char('=') + QString::number(int(valor.type())) + QLatin1Char(':');
        if (!valor.IsNull())
            k += valor.AsString();
    }
    return k;
}

} // namespace

ConsultasItens::ConsultasItens() = default;
ConsultasItens::~ConsultasItens() = default;

int ConsultasItens::Linha::indice(const QString& nome) const
{
    for (int i = 0; i < nomes.size(); ++i)
        if (nomes[i].compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(nome));
}

ConsultasItens::Linha ConsultasItens::le(const QStringList& linhas, const Valores& valores)
{
    QString k;
    if (guarda_) {
        k = chave(linhas.join(QLatin1Char('\n')), valores);
        auto it = lidas_.constFind(k);
        if (it != lidas_.constEnd())
            return *it;
    }
    TQuery* q = abre(linhas, valores);
    Linha l;
    l.achada = !q->IsEmpty();
    if (l.achada)
        for (int i = 0; i < q->FieldCount(); ++i) {
            TField* f = q->Fields(i);
            l.nomes << f->FieldName();
            l.valores.push_back(f->Value());
            l.textos << f->AsString();
        }
    if (guarda_)
        lidas_.insert(k, l);
    return l;
}

TQuery* ConsultasItens::abre(const QStringList& linhas, const Valores& valores) { return preparadas_.abre(linhas, valores); }

bool ConsultasItens::mesmaLeitura(const void* consulta, const QString& valores)
{
    if (!guarda_)
        return false;
    auto it = ultimas_.find(consulta);
    if (it != ultimas_.end() && *it == valores)
        return true;
    ultimas_.insert(consulta, valores);
    return false;
}

ConsultasItens::Associacao::Associacao(ConsultasItens& c) : c_(c), externa_(c.guarda_) { c_.guarda_ = true; }

ConsultasItens::Associacao::~Associacao()
{
    if (externa_)
        return;
    c_.guarda_ = false;
    c_.lidas_.clear();
    c_.ultimas_.clear();
}

} // namespace korvel::xml_import
