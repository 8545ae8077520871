#pragma once
// Small helpers the manager's sources share: a dataset with rows, a field's text, the pieces of
// the manager's "KEY=value" replies, and the datasets, fonts and lines the paper builders make.
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/dispatch.h"

#include <QFont>
#include <QString>

#include <exception>

namespace korvel::edoc {

// Typing to processing for a send, the state checked and changed in one block whose :linhas is its
// row count: a row another workstation's send holds is waited for (to the installation's bound,
// then ORA-00054), and one it took meanwhile is no longer in typing, so this send leaves it alone.
inline bool tomarParaEnvio(const QString& bloco, const QString& chave, const Variant& id, const QString& falha)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(bloco);
    q.ParamByName(chave)->SetValue(id);
    TParam* linhas = q.ParamByName(QStringLiteral("linhas"));
    linhas->SetDataType(ftInteger);
    linhas->SetParamType(ptOutput);
    try {
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(falha + QLatin1Char('\r') + ui::ExceptionMessage(e));
    }
    return linhas->AsInteger() == 1;
}

inline bool temLinhas(TQuery* q) { return q && q->Active() && !q->IsEmpty(); }

inline QString campo(TQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome))->AsString(); }

inline const QString kNenhumSelecionado = QStringLiteral("Nenhum Documento Selecionado para ser Impresso!");

// The service-status replies of the CT-e and the MDF-e read alike: the text after or before a
// marker (the whole text when it is missing), and a value without the reply's separators.
inline QString depoisDe(const QString& texto, const QString& marca)
{
    const int p = int(texto.indexOf(marca));
    return p < 0 ? texto : texto.mid(p + marca.size());
}

inline QString antesDe(const QString& texto, const QString& marca)
{
    const int p = int(texto.indexOf(marca));
    return p < 0 ? texto : texto.left(p);
}

inline QString limpaStatus(QString s)
{
    s.replace(QLatin1Char('|'), QLatin1Char(' '));
    s.replace(QLatin1Char(';'), QLatin1Char(' '));
    return s.trimmed();
}

// The first field of a delimited line, taken off the line; empty when the delimiter is missing.
inline QString cortaCampo(QString& linha, const QString& d)
{
    const int p = d.isEmpty() ? -1 : int(linha.indexOf(d));
    if (p < 0)
        return QString();
    const QString campo = linha.left(p);
    linha.remove(0, p + d.size());
    return campo;
}

// The database's own message of a failure, as the clerk reads it.
inline QString mensagemUsuario(const std::exception& e)
{
    QString texto;
    U_Rotinas_BD::RetornaMensagemErro(ui::ExceptionMessage(e), texto);
    return texto;
}

// A dataset of the form, named and holding its SQL.
inline TQuery* consultaForm(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

} // namespace korvel::edoc
