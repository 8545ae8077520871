#pragma once
// The meat-traceability report: what a romaneio's orders shipped (boxes) and where it came from
// (one entry per carcass quarter), written as the XML the traceability service reads. The
// service's own SOAP interface is registered at load; the reports travel through the sender.
// Product codes and tax numbers are numbers for the service, written with their leading zeros
// (an EAN or a CNPJ without them is another code).
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace korvel::net::soap {
struct InterfaceInfo;
}

namespace WSIntegracaoSafeTrace {

class loteDesossa {
public:
    QString inter;
};

class caixa {
public:
    qint32 codigoArquivo = 0;
    QString numeroPedido;
    QString codigoProduto;  // EAN digits, leading zeros kept
    QString nomeProduto;
    QString pesoLiquidoProduto;
    QString idCaixa;
    QString dataDesossa;
    std::unique_ptr<WSIntegracaoSafeTrace::loteDesossa> loteDesossa;  // owned: released with the box
    QString sifFrigorifico;
    QString numeroNota;
    QString palete;
    QString cnpjDestino;    // digits, leading zeros kept
};

class entrada {
public:
    qint32 codigoArquivo = 0;
    QString numeroPedido, dataAbate, loteAbate, sequencialAbateLote, sexo, idBanda;
    qint32 qtdeDentes = 0;
    QString acabamento, pesoCarcacaQuente, dataDesossa, loteDesossa, nomeQuarto, sifFrigorifico,
        razaosocialFrigorifico;
    QString cnpjFrigorifico;  // digits, leading zeros kept
    QString ufFrigorifico, municipioFrigorifico, nomePropriedade, razaoSocialPropriedade;
    QString cnpjPropriedade;  // digits, leading zeros kept
    QString ufPropriedade, nirfPropriedade, municipioPropriedade, latitudePropriedade, longitudePropriedade,
        CAR, codPropriedade, nfPropriedade, GTA, sifDesossa;
};

// A list field of a report node with the flag its setter raises.
template <class T>
class Lista {
public:
    const std::vector<std::unique_ptr<T>>& itens() const { return itens_; }
    void definir(std::vector<std::unique_ptr<T>> itens) { itens_ = std::move(itens); especificado_ = true; }
    bool especificado() const { return especificado_; }

private:
    std::vector<std::unique_ptr<T>> itens_;
    bool especificado_ = false;
};

class pedido {
public:
    QString tipoProteina, numeroPedido, emailRetorno, sifFrigorifico, siglaWebService;
    Lista<entrada> entradas;  // ArrayOfEntrada
    Lista<caixa> caixas;      // ArrayOfCaixa
};

class romaneio {
public:
    Lista<pedido> pedidos;    // ArrayOfPedido
};

// The XML text of a node: the declaration and the node's elements, without the envelope that the
// document is built in (nor, for a romaneio, its own element: its text holds the orders).
QString GeraXMLSafeTrace(const romaneio& r);
QString GeraXMLSafeTrace(const pedido& p);

// The service's interface, registered at load; nothing obtains or calls it.
extern const korvel::net::soap::InterfaceInfo LeitorCarnesWS_Info;
// The namespace it is registered under: the installation setting SAFETRACE_NAMESPACE.
QString NamespaceLeitorCarnesWS();
void Initialization();
void Finalization();

} // namespace WSIntegracaoSafeTrace
