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
    // A kept statement is bound again with each row's values: a parameter takes the type of the
    // value it gets now, not of the first one (a rate of 0 and then 17,5 stays 17,5).
    for (const auto& [nome, valor] : valores) {
        TParam* p = q->ParamByName(nome);
        p->SetDataType(ftUnknown);
        p->SetValue(valor);
    }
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
