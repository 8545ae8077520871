#pragma once
// Search 5: field, operator and value over the caller's statement, with an order column, the
// ROWID column hidden and not searchable, and OK at once when a search finds a single row.
#include "framework/bases/pesquisa_base.h"

#include <QList>
#include <QPair>

namespace korvel::framework {

class TF_PesquisaGlobal5 : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);
    ui::TSpeedButton* B_Localiza;

    // Valores binds the statement's own markers (":NAME"), so values typed elsewhere reach it as
    // values and never as SQL text.
    void Open(const QString& SQL, int ResultField, Variant& Result, const QString& OrderColumn, pgStyle Style,
              const Variant& DefaultOperator, const Variant& DefaultField, const QList<QPair<QString, Variant>>& Valores = {});
    void B_LocalizaClick(QObject* Sender);
    void FormShow(QObject* Sender);
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace korvel::framework
