/*
 * Declares bank 457 as an implementation of the TbeBancoClasse interface, created through a
 * factory that returns the base type.
 */
#pragma once
// Boleto rules of bank 457.
#include "boleto/beBancoClasse.h"

namespace korvel {

class TbeBanco457 : public TbeBancoClasse {
public:
    // Ownership passes to the caller.
    static std::unique_ptr<TbeBancoClasse> Criar() { return std::make_unique<TbeBanco457>(); }
    QString CodigoBanco() const override { return QStringLiteral("457"); }
    QString GetNomeBanco() const override;
    QString CalcularDigitoNossoNumero(const TbeTitulo& ATitulo) const override;
    QString GetCampoLivreCodigoBarra(const TbeTitulo& ATitulo) const override;
    void FormatarBoleto(const TbeTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    // Both file methods are overridden to return false without touching their arguments, so a
    // caller must test the result before using the list.
    bool GerarRemessa(TbeCobranca* ACobranca, QStringList& Remessa) const override;
    bool LerRetorno(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno) const override;
};

} // namespace korvel
