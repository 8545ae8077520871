#include "xml_import/consultas_itens.h"

#include "platform/data/query.h"

namespace korvel::xml_import {

namespace {

std::shared_ptr<TQuery> novaConsulta(const QString& texto)
{
    auto q = std::make_shared<TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(texto);
    return q;
}

void vincula(TQuery* q, const ConsultasItens::Valores& valores)
{
    for (const auto& [nome, valor] : valores)
        q->ParamByName(nome)->SetValue(valor);
}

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

TQuery* ConsultasItens::abreConstante(const QStringList& linhas, const Valores& valores)
{
    if (!guarda_)
        return abre(linhas, valores);
    const QString texto = linhas.join(QLatin1Char('\n'));
    const QString k = chave(texto, valores);
    if (auto lida = lidas_.value(k)) {
        lida->First();
        return lida.get();
    }
    // A read kept for the matching has a statement of its own, so that a later read with other
    // values does not replace its rows.
    std::shared_ptr<TQuery> q = novaConsulta(texto);
    vincula(q.get(), valores);
    q->Open();
    lidas_.insert(k, q);
    return q.get();
}

TQuery* ConsultasItens::abre(const QStringList& linhas, const Valores& valores)
{
    const QString texto = linhas.join(QLatin1Char('\n'));
    std::shared_ptr<TQuery>& q = preparadas_[texto];
    if (!q)
        q = novaConsulta(texto);
    else
        q->Close();
    vincula(q.get(), valores);
    q->Open();
    return q.get();
}

ConsultasItens::Associacao::Associacao(ConsultasItens& c) : c_(c), externa_(c.guarda_)
{
    c_.guarda_ = true;
}

ConsultasItens::Associacao::~Associacao()
{
    if (externa_)
        return;
    c_.guarda_ = false;
    c_.lidas_.clear();
}

} // namespace korvel::xml_import
