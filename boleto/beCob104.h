/*
 * Declares the bank class that the registry creates through Criar. It holds no data: the public
 * file operations work on the collection passed in and hand over to one private routine per
 * layout.
 */
#pragma once
// Boleto rules of bank 104.
#include "boleto/beBancoClasse.h"

namespace korvel {

class TbeBanco104 : public TbeBancoClasse {
public:
    // Matches TbeFabricaBanco, so its address can go in the registry; the caller owns the new
    // object.
    static std::unique_ptr<TbeBancoClasse> Criar() { return std::make_unique<TbeBanco104>(); }
    QString CodigoBanco() const override { return QStringLiteral("104"); }
    QString GetNomeBanco() const override;
    QString CalcularDigitoNossoNumero(const TbeTitulo& ATitulo) const override;
    QString GetCampoLivreCodigoBarra(const TbeTitulo& ATitulo) const override;
    void FormatarBoleto(const TbeTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    // Chooses the CNAB 240 or CNAB 400 routine by the collection's layout or the return's record length.
    bool GerarRemessa(TbeCobranca* ACobranca, QStringList& Remessa) const override;
    bool LerRetorno(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno) const override;

private:
    // These four are reached through GerarRemessa and LerRetorno, which choose the layout first;
    // they do not check it again.
    bool GerarRemessaCNAB240(TbeCobranca* ACobranca, QStringList& Remessa) const;
    bool LerRetornoCNAB240(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno) const;
    bool GerarRemessaCNAB400(TbeCobranca* ACobranca, QStringList& Remessa) const;
    bool LerRetornoCNAB400(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno) const;
};

} // namespace korvel
