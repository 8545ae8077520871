#pragma once
// What the item editor's sources share: the item's fields by name (a field the row lacks reads
// as Null), the invoice it belongs to, the snapshots of watched edits and the refusal that ends
// a handler after its message.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/valores_decimais.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"

namespace korvel::invoices::item {

inline TField* campo(TDataSet* ds, const char* nome) { return ds ? ds->FindField(QString::fromLatin1(nome)) : nullptr; }
inline Variant bruto(TDataSet* ds, const char* nome)
{
    TField* c = campo(ds, nome);
    return c ? c->Value() : Variant();
}
inline Valor valor(TDataSet* ds, const char* nome) { return Valor::De(campo(ds, nome)); }
inline QString texto(TDataSet* ds, const char* nome)
{
    TField* c = campo(ds, nome);
    return !c || c->IsNull() ? QString() : c->AsString().trimmed();
}
inline int inteiro(TDataSet* ds, const char* nome) { return detalhe::inteiro(campo(ds, nome)); }
inline bool marcado(TDataSet* ds, const char* nome) { return inteiro(ds, nome) == 1; }
inline void grava(TDataSet* ds, const char* nome, const Variant& v)
{
    if (TField* c = campo(ds, nome))
        c->SetValue(v);
}
inline void grava(TDataSet* ds, const char* nome, const Valor& v) { grava(ds, nome, v.AsVariant()); }

// The invoice detail form and its invoice row (the browse form's current invoice).
using detalhe::paisNacional;

inline TF_Nota_Entrada_Detalhe_Novo* detalheNota() { return F_Nota_Entrada_Detalhe_Novo; }
inline TDataSet* notaAberta() { return F_Nota_Entrada_Detalhe_Novo ? F_Nota_Entrada_Detalhe_Novo->MainTable : nullptr; }
// The detail form's kept lookups, where its refresh of the items reads each tax code once.
inline detalhe::ConsultasMantidas* consultasDoDetalhe() { return F_Nota_Entrada_Detalhe_Novo ? &F_Nota_Entrada_Detalhe_Novo->consultasItem() : nullptr; }
// Invoice states that freeze the item: cancelled, closed, awaiting analysis, denied.
inline bool notaCongelada(TDataSet* nota)
{
    const QString s = texto(nota, "SITUACAO");
    return s == QLatin1String("C") || s == QLatin1String("F") || s == QLatin1String("O") || s == QLatin1String("R");
}
inline bool paisIva() { return detalhe::inteiro(detalhe::configuracao("CODIGO_PAIS_EMPRESA")) == 5860; }

// Shows an error with OK and ends the handler silently.
[[noreturn]] void recusa(const QString& mensagem);

} // namespace korvel::invoices::item
