#pragma once
// Boleto rules of bank 399.
#include "boleto/beBancoClasse.h"

namespace korvel {

class TbeBanco399 : public TbeBancoClasse {
public:
    static std::unique_ptr<TbeBancoClasse> Criar() { return std::make_unique<TbeBanco399>(); }
    QString CodigoBanco() const override { return QStringLiteral("399"); }
    QString GetNomeBanco() const override;
    QString CalcularDigitoNossoNumero(const TbeTitulo& ATitulo) const override;
    QString GetCampoLivreCodigoBarra(const TbeTitulo& ATitulo) const override;
    void FormatarBoleto(const TbeTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    // The due date in Julian form: the day of the year followed by the year's last digit (0456 -> 456).
    int DataJuliano(TDateTime DT) const;
};

} // namespace korvel
