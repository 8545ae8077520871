#pragma once
// The writer of a tx2 block's groups, for every document the manager takes as tx2 (NF-e, NFC-e,
// CT-e, MDF-e, NFS-e): a group is its open line, the fields of one query row, the groups it holds
// inside and its close line.
#include <QString>
#include <QStringList>

#include <functional>

namespace korvel {
class TQuery;
}

namespace korvel::edoc {

// The current row's fields as NAME=value lines, a Null field left out; the last column is the
// query's key, never a field of the document.
void CamposTX2(QStringList& lista, TQuery& q);

// The current row as one group: the open line, the row's fields, what `dentro` writes, the close line.
void GrupoTX2(QStringList& lista, TQuery& q, const QString& abre, const QString& fecha, const std::function<void()>& dentro = {});

// Every row from the current one to the end, each a group of its own.
void GruposTX2(QStringList& lista, TQuery& q, const QString& abre, const QString& fecha, const std::function<void()>& dentro = {});

// An NF-e part: the group between "INCLUIRPARTE=<nome>" and "SALVARPARTE=<nome>".
void ParteTX2(QStringList& lista, TQuery& q, const QString& nome, const std::function<void()>& dentro = {});

// Every row from the current one to the end, each a part of its own.
void PartesTX2(QStringList& lista, TQuery& q, const QString& nome);

} // namespace korvel::edoc
