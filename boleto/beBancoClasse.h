#pragma once
// The family of bank classes: each holds no data and offers its operations by name; the title finds
// the class by its name in the registry and runs one operation on a short-lived instance.
#include "boleto/beLinhasRetorno.h"
#include "boleto/beTitulo.h"

#include <memory>

namespace korvel {

class TbeBancoClasse {
public:
    virtual ~TbeBancoClasse() = default;

    // The three-character code the class serves (for its messages).
    virtual QString CodigoBanco() const = 0;
    // Whether the class offers the operation of that name.
    virtual bool OfereceOperacao(const QString& operacao) const;

    virtual QString GetNomeBanco() const = 0;
    virtual QString CalcularDigitoNossoNumero(const TbeTitulo& ATitulo) const = 0;
    virtual QString GetCampoLivreCodigoBarra(const TbeTitulo& ATitulo) const = 0;
    virtual void FormatarBoleto(const TbeTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const = 0;
    // Banks without files say so: most raise their message, some only answer false.
    virtual bool GerarRemessa(TbeCobranca* ACobranca, QStringList& Remessa) const;
    virtual bool LerRetorno(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno) const;

protected:
    // A field of the bar code: X:n, refused when its significant characters do not fit, since a
    // silently shortened field pays the wrong title.
    QString Campo(const QString& nome, const QString& valor, int largura) const;
    // The same, left-justified with zeros (X:n left-0).
    QString CampoEsquerda0(const QString& nome, const QString& valor, int largura) const;
    [[noreturn]] void RemessaIndisponivel(const QString& codigo) const;
    [[noreturn]] void RetornoIndisponivel(const QString& codigo, const QString& arquivo) const;
};

using TbeFabricaBanco = std::unique_ptr<TbeBancoClasse> (*)();

// Registers the 28 bank classes under their class names; start-up calls it once, a repeat does nothing.
void RegistrarClassesBanco();
void RegistrarClasseBanco(const QString& nomeClasse, TbeFabricaBanco fabrica);
// The class registered under that name, or nothing.
TbeFabricaBanco ProcurarClasseBanco(const QString& nomeClasse);
// Class names in registration order.
QStringList ClassesBancoRegistradas();

// Short forms of the bank rules: X:n and its variants, and the check-digit mappings.
namespace beRegras {
QString Z(const QString& x, int n);       // right-justified, zeros
QString B(const QString& x, int n);       // right-justified, blanks
QString E(const QString& x, int n);       // left-justified, blanks
QString Trim(const QString& x);
QString Copy(const QString& x, int inicio, int quantidade);
// The raw remainder r as "P" for 1, "0" for 0, otherwise 11 - r.
QString MapeamentoP(int resto);

inline const TbeContaBancaria& CB(const TbeTitulo& t) { return t.Cedente->ContaBancaria; }
inline QString Ag(const TbeTitulo& t) { return CB(t).CodigoAgencia; }
inline QString DAg(const TbeTitulo& t) { return CB(t).DigitoAgencia; }
inline QString Posto(const TbeTitulo& t) { return CB(t).PostoAgencia; }
inline QString Conta(const TbeTitulo& t) { return CB(t).NumeroConta; }
inline QString DConta(const TbeTitulo& t) { return CB(t).DigitoConta; }
inline QString TConta(const TbeTitulo& t) { return CB(t).TipoConta; }
inline QString TC(const TbeTitulo& t) { return CB(t).TipoContrato; }
inline QString NC(const TbeTitulo& t) { return CB(t).NumeroContrato; }
inline QString DC(const TbeTitulo& t) { return CB(t).DigitoContrato; }
inline QString Corr(const TbeTitulo& t) { return CB(t).BancoCorrespondente; }
inline QString AgCorr(const TbeTitulo& t) { return CB(t).CodigoAgenciaCorrespondente; }
inline QString Uso(const TbeTitulo& t) { return CB(t).UsoBanco; }
inline QString Conv(const TbeTitulo& t) { return t.Cedente->CodigoConvenio; }
inline QString Ced(const TbeTitulo& t) { return t.Cedente->CodigoCedente; }
inline QString DCed(const TbeTitulo& t) { return t.Cedente->DigitoCodigoCedente; }
inline QString Emp(const TbeTitulo& t) { return t.Cedente->CodigoEmpresaBanco; }
inline QString NN(const TbeTitulo& t) { return t.NossoNumero; }
inline QString Cart(const TbeTitulo& t) { return t.Carteira; }
inline QString DV(const TbeTitulo& t) { return t.CalcularDigitoNossoNumero(); }
// Uso:7 when the trimmed text is not empty, else the caller's text.
inline QString Uso7SeInformado(const TbeTitulo& t, const QString& atual)
{
    return Trim(Uso(t)).isEmpty() ? atual : Z(Uso(t), 7);
}
// Width of the beneficiary code on the boleto: the larger of 7 and its length.
inline int LarguraCedente(const TbeTitulo& t) { return qMax(7, int(Ced(t).size())); }
} // namespace beRegras

} // namespace korvel
