#include "xml_import/consultas_gravacao.h"

#include "platform/data/query.h"

namespace korvel::xml_import {

ConsultasGravacao::ConsultasGravacao() = default;
ConsultasGravacao::~ConsultasGravacao() = default;

TQuery* ConsultasGravacao::prepara(const QStringList& linhas, const Valores& valores)
{
    const QString texto = linhas.join(QLatin1Char('\n'));
    std::shared_ptr<TQuery>& q = preparadas_[texto];
    if (!q) {
        q = std::make_shared<TQuery>();
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(texto);
    } else {
        q->Close();
    }
    for (const auto& [nome, valor] : valores)
        q->ParamByName(nome)->SetValue(valor);
    return q.get();
}

TQuery* ConsultasGravacao::abre(const QStringList& linhas, const Valores& valores)
{
    TQuery* q = prepara(linhas, valores);
    q->Open();
    return q;
}

int ConsultasGravacao::executa(const QStringList& linhas, const Valores& valores)
{
    TQuery* q = prepara(linhas, valores);
    q->ExecSQL();
    return q->RowsAffected();
}

void ConsultasGravacao::libera() { preparadas_.clear(); }

} // namespace korvel::xml_import
