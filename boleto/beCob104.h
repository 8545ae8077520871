#pragma once
// Boleto rules of bank 104.
#include "boleto/beBancoClasse.h"

namespace korvel {

class TbeBanco104 : public TbeBancoClasse {
public:
    static std::unique_ptr<TbeBancoClasse> Criar() { return std::make_unique<TbeBanco104>(); }
    QString CodigoBanco() const override { return QStringLiteral("104"); }
    QString GetNomeBanco() const override;
    QString CalcularDigitoNossoNumero(const TbeTitulo& ATitulo) const override;
    QString GetCampoLivreCodigoBarra(const TbeTitulo& ATitulo) const override;
    void FormatarBoleto(const TbeTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    // Its remittance and return files are the collection's; until they exist the operations are not offered.
    bool OfereceOperacao(const QString& operacao) const override;
};

} // namespace korvel
