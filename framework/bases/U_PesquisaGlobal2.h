#pragma once
// Search 2: field, operator and value over the caller's statement.
#include "framework/bases/pesquisa_base.h"

namespace korvel::framework {

class TF_PesquisaGlobal2 : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);
    ui::TSpeedButton* B_Pesquisa;

    void Open(const QString& SQL, int ResultField, Variant& Result, pgStyle Style, const Variant& DefaultOperator,
              const Variant& DefaultField);
    void B_PesquisaClick(QObject* Sender);
    void FormShow(QObject* Sender);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

} // namespace korvel::framework
