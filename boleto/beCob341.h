/*
 * Declares bank 341 as an implementation of the TbeBancoClasse interface, with a factory so that
 * it can be created and used through the base type.
 */
#pragma once
// Boleto rules of bank 341.
#include "boleto/beBancoClasse.h"

namespace korvel {

class TbeBanco341 : public TbeBancoClasse {
public:
    // The caller owns the object and will delete it through a base pointer, so TbeBancoClasse
    // needs a virtual destructor.
    static std::unique_ptr<TbeBancoClasse> Criar() { return std::make_unique<TbeBanco341>(); }
    QString CodigoBanco() const override { return QStringLiteral("341"); }
    QString GetNomeBanco() const override;
    QString CalcularDigitoNossoNumero(const TbeTitulo& ATitulo) const override;
    QString GetCampoLivreCodigoBarra(const TbeTitulo& ATitulo) const override;
    void FormatarBoleto(const TbeTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    // The CNAB 400 remittance and return.
    bool GerarRemessa(TbeCobranca* ACobranca, QStringList& Remessa) const override;
    bool LerRetorno(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno) const override;
};

} // namespace korvel
