#pragma once
// The CF-e SAT client of a sales point: the local manager service beside its SAT device, spoken
// to in the manager's line interface for one coupon. It reads the till's SAT settings, builds the
// coupon's CF-e in tx2, sends it, consults the device's answer into the coupon row, cancels and
// prints.
#include "edoc/U_eDoc.h"
#include "platform/core/exceptions.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace korvel {
class TDataSet;
class TQuery;
} // namespace korvel

namespace korvel::net {
class HttpClient;
}

namespace korvel::ui {
class TRichEdit;
}

namespace korvel::edoc {

// The device does not know the coupon: for the callers, a coupon not sent yet.
class TRegistroNaoEncontrado : public Exception {
public:
    using Exception::Exception;
};

// The client's data form: its queries and its HTTP client, created by the first client and freed
// with it; its text routines also serve the manager form's coupon side.
class TF_SAT {
public:
    TF_SAT();
    ~TF_SAT();
    // Accented letters by their plain ones, "º" and "ª" by a full stop; the length never changes.
    static QString ReplaceCaracteres(const QString& valor);
    // The field lines of the query's current row up to its "FIM" column; null fields are left out.
    static void GerarTags(QStringList& arquivo, TDataSet* Q_Tags);

    std::unique_ptr<TQuery> Q_PDV_CUPOM;
    std::unique_ptr<TQuery> Q_PDV_CUPOM_DBE;
    std::unique_ptr<TQuery> Q_PARAMETRO_PDV;
    std::unique_ptr<TQuery> Q_TagsSAT;
    std::unique_ptr<TQuery> Q_TagsSatItem;
    std::unique_ptr<TQuery> Q_TagsRecebCupom;
    std::unique_ptr<net::HttpClient> IdHTTP1;
};

extern TF_SAT* F_SAT;

class TSAT {
public:
    // For one coupon: its till's SAT settings, checked.
    TSAT(double id_cupom, TTipoConexao tipoConexao);
    // For a till alone (printing without a coupon).
    explicit TSAT(double sequencialPDV);
    virtual ~TSAT();
    TSAT(const TSAT&) = delete;
    TSAT& operator=(const TSAT&) = delete;

    void GerarTX2Sat(int vExisteCST900, TNFCe& rCFe, TDataSet* q_Parametros, ui::TRichEdit* mmFita);
    TRetornoManager enviarCFESat(int vExisteCST900, TNFCe& rCFe, TDataSet* q_Parametros, ui::TRichEdit* mmFita);
    TRetornoManager ConsultarCFeSAT();
    TRetornoManager CancelarCFESAT(const QString& Chave_Acesso, const QString& justificativa);
    QString ImprimirCFE(const QString& chaveAcesso);

    QString descricao() const { return FDescricao; }
    QString chave() const { return FChave; }
    QString numeroCupom() const { return FNumeroCupom; }
    QString protocolo() const { return FProtocolo; }
    QString delimitador() const { return FDelimitador; }
    QString Stat() const { return FStat; }
    QString NomeImpressora() const { return FNomeImpressora; }
    QString Serie() const { return FSerie; }
    // The local manager's base address.
    QString base() const;

private:
    void preparaCliente();
    QString requisicao(const QString& metodo, const QString& caminho, const QByteArray& corpo = {});
    void verificaDelimitador(const QString& retorno) const;
    void verificaExcecao(const QString& retorno) const;
    QString semSegredos(QString texto) const;

    QString FPortaSat;
    QString FIpSat;
    QString FSerie;
    double FSequencialPDV = 0;
    QString FIdCupom;
    QString FDelimitador;
    QString FDescricao;
    QString FChave;
    QString FNumeroCupom;
    QString FProtocolo;
    QString FStat;
    QString FNumeroCupomConsulta;
    QString FNomeImpressora;
    QString FFormaImpressao;
    QString FDataEmissao;
    QString FHoraEmissao;
    QString senha_;
};

} // namespace korvel::edoc
