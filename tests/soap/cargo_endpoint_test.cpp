// The cargo endpoint: its interface as the registries hold it against the service's table of
// operations; its operations called through the SOAP client against a fake service on 127.0.0.1
// (request envelopes and actions, envelopes and pages read back and freed, replies without
// payload, a fault); and its message records against their wire forms, with the order in which
// each record frees what it holds. One source, so that the proxy's header is compiled once here.
#include "endpoint_table.h"
#include "platform/net/soap.h"
#include "soap/WSCargas.h"
#include "xml_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_cargo_endpoint_test {

using namespace korvel::net::soap;
using korvel::test::CannedReply;
using korvel::test::FakeService;
namespace cargo = korvel::soap::WSCargas;

namespace {

using soaptest::kArraysNs;
using soaptest::kDc;
using soaptest::kTempuri;
using soaptest::kXsi;
using soaptest::Operation;
using soaptest::Result;
using soaptest::SoapReply;
using soaptest::Wrapped;

// ---- The interface against the service's table ----

// The service's operations in interface order.
const Operation kOperations[] = {
    {1, "GerarEncaixeRetira", "RetornoOfArrayOfProtocolosVQbIXuKl2", {
        {"carregamentoIntegracao", "Carregamento4", "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", nullptr, true}}},
    {2, "AtualizarPLPeObejtoPostalCorreios", "RetornoOfboolean2", {
        {"postagensCorreios", "ArrayOfPostagemCorreios", "Dominio.ObjetosDeValor.WebService.Carga", "PostagemCorreios", true}}},
    {3, "RecebimentoBooking", "RetornoOfboolean2", {
        {"booking", "Booking2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {4, "SolicitarPreCalculoCarga", "RetornoOfboolean2", {
        {"cargaIntegracaoPreCalculo", "CargaPreCalculoFrete2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {5, "InformarRotaCarga", "RetornoOfboolean2", {
        {"rotaFrete", "CargaRotaFrete2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {6, "IntegrarValePedagioCarga", "RetornoOfboolean2", {
        {"integracaoValePedagio", "ValePedagio2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {7, "InformarDadosTransporteCarga", "RetornoOfboolean2", {
        {"dadosTransporte", "DadosTransporte2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {8, "InformarEmbarqueContainer", "RetornoOfboolean2", {
        {"embarqueContainer", "EmbarqueContainer2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {9, "GerarCarregamento", "RetornoOfint2", {
        {"carregamento", "Carregamento3", "Dominio.ObjetosDeValor.Embarcador.Carga", nullptr, true}}},
    {10, "AjustarDatasPedido", "RetornoOfboolean2", {
        {"ajusteDatasPedido", "AjusteDatasPedido2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {11, "CallbackIntegracaoBooking", "RetornoOfboolean2", {
        {"retornoBooking", "RetornoBooking2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {12, "SalvarDocumentoTransporte", "RetornoOfint2", {
        {"documentoTransporte", "DocumentoTransporte2", "Dominio.ObjetosDeValor.WebService.Rest", nullptr, true}}},
    {13, "AdicionarCargaCompleta", "RetornoOfint2", {
        {"cargaIntegracaoCompleta", "CargaIntegracaoCompleta2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {14, "EnviarCancelamentoCarga", "RetornoOfboolean2", {
        {"envioCancelamentoCarga", "EnvioCancelamentoCarga2", "Dominio.ObjetosDeValor.WebService.CargaCancelamento", nullptr, true}}},
    {15, "EnviarCargaDocumentos", "RetornoOfboolean2", {
        {"cargaDocumentos", "CargaDocumentos2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {16, "ConfirmarFrete", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {17, "InformarSeparacaoMercadoria", "RetornoOfboolean2", {
        {"protocolo", "int", nullptr, nullptr, false},
        {"percentualSeparacao", "int", nullptr, nullptr, false},
        {"separacaoMercadoriaConfirmada", "boolean", nullptr, nullptr, false}}},
    {18, "SalvarNavioViagemDirecao", "RetornoOfboolean2", {
        {"viagem", "Viagem2", "Dominio.ObjetosDeValor.Embarcador.Carga", nullptr, true}}},
    {19, "AlterarQuantidadeContainerBooking", "RetornoOfboolean2", {
        {"novaQuantidade", "int", nullptr, nullptr, false},
        {"numeroBooking", "string", nullptr, nullptr, true}}},
    {20, "BuscarCargasPorTransportador", "RetornoOfArrayOfCargaVQbIXuKl2", {}},
    {21, "BuscarCargasPorTransportadorV2", "RetornoOfArrayOfCargaVQbIXuKl2", {
        {"naoRetornarCargasComplementares", "boolean", nullptr, nullptr, true}}},
    {22, "ConfirmarIntegracaoCargaTransportador", "RetornoOfstring2", {{"protocolo", "int", nullptr, nullptr, false}}},
    {23, "EncerrarCarga", "RetornoOfboolean2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false},
        {"ObservacaoEncerramento", "string", nullptr, nullptr, true}}},
    {24, "BuscaTiposDeOperacao", "RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {25, "BuscarModelosVeiculares", "RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {26, "BuscarTiposDeCargaEmbarcador", "RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {27, "ConsultarCargaAtivaPorNumero", "RetornoOfProtocolosVQbIXuKl2", {
        {"numeroCarga", "string", nullptr, nullptr, true}}},
    {28, "AtualizarPedido", "RetornoOfboolean2", {
        {"dadosIntegracao", "CargaIntegracao2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"protocoloCarga", "int", nullptr, nullptr, false},
        {"protocoloPedido", "int", nullptr, nullptr, false}}},
    {29, "AdicionarCarga", "RetornoOfProtocolosVQbIXuKl2", {
        {"cargaIntegracao", "CargaIntegracao2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {30, "AdicionarAgrupamentoDeCargas", "RetornoOfint2", {
        {"Agrupador", "Agrupador2", "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento", nullptr, true}}},
    {31, "AgruparCargas", "RetornoOfint2", {{"ProtocoloCargas", "ArrayOfint", "arrays", "int", true}}},
    {32, "AtualizarCarga", "RetornoOfboolean2", {
        {"cargaIntegracao", "CargaIntegracao2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {33, "AtualizarValorFrete", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"valorFrete", "FreteValor2", "Dominio.ObjetosDeValor.Embarcador.Frete", nullptr, true}}},
    {34, "AtualizarStatusPreCarga", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"etapas", "ArrayOfAtualizacaoStatusEtapa", "Dominio.ObjetosDeValor.WebService.GestaoPatio", "AtualizacaoStatusEtapa", true}}},
    {35, "AtualizarRolagemCarga", "RetornoOfboolean2", {
        {"cargaAtualizacaoRolagem", "CargaAtualizacaoRolagem2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {36, "BuscarCarga", "RetornoOfArrayOfCargaIntegracaoVQbIXuKl2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {37, "BuscarCargasAgrupadasAguardandoIntegracao", "RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl2", {}},
    {38, "ConfirmarIntegracaoCargasAgrupadas", "RetornoOfboolean2", {
        {"ListaProtocoloCarga", "ArrayOfint", "arrays", "int", true}}},
    {39, "BuscarSituacaoCarga", "RetornoOfArrayOfCargaSituacaoVQbIXuKl2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {40, "BuscarDocumentacao", "RetornoOfArrayOfDocumentacaooGuvdyq52", {
        {"protocolo", "Protocolos3", "Dominio.ObjetosDeValor.Embarcador.Documentos", nullptr, true}}},
    {41, "BuscarDocumentacoesPendentesIntegracao", "RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {42, "BuscarCargasPendentesIntegracao", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false},
        {"codigoIntegracaoTipoOperacao", "string", nullptr, nullptr, true},
        {"codigoIntegracaoFilial", "string", nullptr, nullptr, true}}},
    {43, "BuscarCargasRedespachoPendenteIntegracao", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {44, "AdicionarPedido", "RetornoOfProtocolosVQbIXuKl2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"cargaIntegracao", "CargaIntegracao2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {45, "TransferirPedidoEntreCargas", "RetornoOfboolean2", {
        {"protocoloOriginal", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"protocoloFinal", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {46, "RemoverPedido", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {47, "ConfirmarIntegracaoCarga", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {48, "FecharCarga", "RetornoOfboolean2", {{"protocoloIntegracaoCarga", "int", nullptr, nullptr, false}}},
    {49, "AverbarCarga", "RetornoOfboolean2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false},
        {"codigoBooking", "int", nullptr, nullptr, false},
        {"numeroBooking", "string", nullptr, nullptr, true},
        {"codigoOrdemServico", "int", nullptr, nullptr, false},
        {"numeroOrgemServico", "string", nullptr, nullptr, true},
        {"forma", "FormaAverbacaoCTE", "Dominio.Enumeradores", nullptr, false},
        {"novoValorMercadoria", "decimal", nullptr, nullptr, false}}},
    {50, "BloquearCancelamentoCarga", "RetornoOfboolean2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false},
        {"codigoBooking", "int", nullptr, nullptr, false},
        {"numeroBooking", "string", nullptr, nullptr, true},
        {"codigoOrdemServico", "int", nullptr, nullptr, false},
        {"numeroOrgemServico", "string", nullptr, nullptr, true}}},
    {51, "InformarSinitroAvariaCarga", "RetornoOfboolean2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false},
        {"codigoBooking", "int", nullptr, nullptr, false},
        {"numeroBooking", "string", nullptr, nullptr, true},
        {"codigoOrdemServico", "int", nullptr, nullptr, false},
        {"numeroOrgemServico", "string", nullptr, nullptr, true},
        {"chaveCTe", "string", nullptr, nullptr, true}}},
    {52, "BuscarCargasAguardandoConfirmacaoCancelamento", "RetornoOfPaginacaoOfint51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {53, "ConfirmarRecebimentoCancelamentoCarga", "RetornoOfboolean2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false}}},
    {54, "SolicitarCancelamentoDaCarga", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false},
        {"motivoDoCancelamento", "string", nullptr, nullptr, true},
        {"usuarioERPSolicitouCancelamento", "string", nullptr, nullptr, true}}},
    {55, "SolicitarCancelamentoDosDocumentosDaCarga", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false},
        {"motivoDoCancelamento", "string", nullptr, nullptr, true},
        {"usuarioERPSolicitouCancelamento", "string", nullptr, nullptr, true}}},
    {56, "SolicitarCancelamentoDoPedido", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2", {
        {"protocoloIntegracaoPedido", "int", nullptr, nullptr, false},
        {"motivoDoCancelamento", "string", nullptr, nullptr, true}}},
    {57, "ConsultarDetalhesCancelamentoDaCarga", "RetornoOfCargaCancelamentoVQbIXuKl2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false}}},
    {58, "ConsultarDetalhesCancelamentoDocumentosDaCarga", "RetornoOfCargaCancelamentoVQbIXuKl2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false}}},
    {59, "ConsultarRateioFreteProdutos", "RetornoOfArrayOfRateioFreteProdutoknUzgH842", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {60, "BuscarCargaPorCodigosIntegracao", "RetornoOfArrayOfCargaIntegracaoVQbIXuKl2", {
        {"codigosIntegracao", "CodigosIntegracao2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {61, "BuscarResumoCargaPorCodigosIntegracao", "RetornoOfCargapqvO6z3K2", {
        {"codigosIntegracao", "CodigosIntegracao2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {62, "BuscarCarregamentoEmMontagemPendenteIntegracao", "RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {63, "BuscarCarregamentosPendentesIntegracao", "RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {64, "BuscarPreCarga", "RetornoOfCarregamentoPreCargaYCIsJlsP2", {
        {"protocoloPreCarga", "int", nullptr, nullptr, false}}},
    {65, "ConfirmarIntegracaoCarregamento", "RetornoOfboolean2", {{"protocolo", "int", nullptr, nullptr, false}}},
    {66, "ConfirmarIntegracaoCarregamentoEmMontagem", "RetornoOfboolean2", {
        {"protocolo", "int", nullptr, nullptr, false}}},
    {67, "VincularCargas", "RetornoOfboolean2", {
        {"protocolos", "ArrayOfProtocolos2", "Dominio.ObjetosDeValor.WebService.Carga", "Protocolos", true}}},
    {68, "BloquearCargaFilaCarregamento", "RetornoOfboolean2", {{"protocolo", "int", nullptr, nullptr, false}}},
    {69, "LiberarCargaFilaCarregamento", "RetornoOfboolean2", {{"protocolo", "int", nullptr, nullptr, false}}},
    {70, "LiberarEmissaoSemNFe", "RetornoOfboolean2", {{"protocoloIntegracaoCarga", "int", nullptr, nullptr, false}}},
    {71, "SolicitarEnvioEmailDocumentosDaCarga", "RetornoOfboolean2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false},
        {"emails", "string", nullptr, nullptr, true}}},
    {72, "ConfirmarImpressaoCarga", "RetornoOfboolean2", {{"protocolo", "int", nullptr, nullptr, false}}},
    {73, "ConfirmarIntegracaoCargaComCanhotosDigitalizados", "RetornoOfboolean2", {
        {"protocolo", "int", nullptr, nullptr, false}}},
    {74, "AlterarNumeroCarga", "RetornoOfboolean2", {
        {"protocoloCarga", "int", nullptr, nullptr, false},
        {"numeroCarga", "string", nullptr, nullptr, true}}},
    {75, "RemoverOutrosNumerosCarga", "RetornoOfboolean2", {
        {"protocoloCarga", "int", nullptr, nullptr, false},
        {"numeroCarga", "string", nullptr, nullptr, true}}},
    {76, "ConsultarCargaPedido", "RetornoOfboolean2", {{"protocoloPedido", "int", nullptr, nullptr, false}}},
    {77, "InformarInicioViagemCarga", "RetornoOfboolean2", {
        {"protocoloCarga", "int", nullptr, nullptr, false},
        {"dataHora", "string", nullptr, nullptr, true}}},
    {78, "BuscarCargasCanceladasPorTransportador", "RetornoOfArrayOfCargaCancelamentog6I2ue_Sm2", {}},
    {79, "ConfirmarIntegracaoCancelamentoTransportador", "RetornoOfstring2", {
        {"protocolo", "int", nullptr, nullptr, false}}},
    {80, "BuscarDiarioBordo", "RetornoOfstring2", {{"protocoloCarga", "int", nullptr, nullptr, false}}},
    {81, "AlterarPedido", "RetornoOfboolean2", {
        {"alteracaoPedido", "AlteracaoPedido2", "Dominio.ObjetosDeValor.WebService.Pedido", nullptr, true}}},
    {82, "AtualizarModeloVeicularCarga", "RetornoOfboolean2", {
        {"modeloVeicular", "ModeloVeicular2", "Dominio.ObjetosDeValor.Embarcador.Carga", nullptr, true},
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {83, "BuscarReciboValePedagio", "RetornoOfstring2", {{"protocoloCarga", "int", nullptr, nullptr, false}}},
    {84, "BuscarListaReciboValePedagio", "RetornoOfArrayOfstringuHEDJ7Dj2", {
        {"protocoloCarga", "int", nullptr, nullptr, false}}},
    {85, "BuscarDocumentoCIOT", "RetornoOfstring2", {{"protocoloCarga", "int", nullptr, nullptr, false}}},
    {86, "ConsultarAlteracoesPedidosFinalizadas", "RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {87, "BuscarCargasComCanhotosDigitalizados", "RetornoOfPaginacaoOfint51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {88, "CriarFaixaTemperatura", "RetornoOfboolean2", {
        {"codigoIntegracao", "string", nullptr, nullptr, true},
        {"descricao", "string", nullptr, nullptr, true},
        {"faixaInicial", "decimal", nullptr, nullptr, false},
        {"faixaFinal", "decimal", nullptr, nullptr, false}}},
    {89, "AtualizarFaixaTemperatura", "RetornoOfboolean2", {
        {"codigoIntegracao", "string", nullptr, nullptr, true},
        {"descricao", "string", nullptr, nullptr, true},
        {"faixaInicial", "decimal", nullptr, nullptr, true},
        {"faixaFinal", "decimal", nullptr, nullptr, true}}},
    {90, "BuscarEDINotfisCargas", "RetornoOfArrayOfEDINotfisYCIsJlsP2", {
        {"dataHoraInicio", "string", nullptr, nullptr, true}}},
    {91, "BuscarAgrupamentoCarga", "RetornoOfAgrupamentoCargaYCIsJlsP2", {
        {"protocoloCarga", "int", nullptr, nullptr, false}}},
    {92, "ConfirmarConsultaAlteracoesPedidosFinalizadas", "RetornoOfboolean2", {
        {"protocolosIntegracaoPedido", "ArrayOfint", "arrays", "int", true}}},
    {93, "BuscarCargaPedidoDestinado", "RetornoOfArrayOfCargaVQbIXuKl2", {}},
    {94, "BuscarDetalhesValePedagio", "RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU2", {
        {"protocoloCarga", "int", nullptr, nullptr, false}}},
    {95, "ConfirmarIntegracaoCargaPedidoDestinado", "RetornoOfboolean2", {
        {"protocolo", "int", nullptr, nullptr, false}}},
    {96, "DisponibilizarCargaPedidosDestinadoParaSeparacao", "RetornoOfboolean2", {
        {"pedidos", "ArrayOfPedido", "Dominio.ObjetosDeValor.WebService.Carga", "Pedido", true}}},
    {97, "BuscarCargaPorTransportador", "RetornoOfCargaVQbIXuKl2", {
        {"protocoloCarga", "int", nullptr, nullptr, false}}},
    {98, "SalvarProduto", "RetornoOfboolean2", {
        {"produto", "Produto3", "Dominio.ObjetosDeValor.Embarcador.Pedido", nullptr, true}}},
    {99, "IniciarViagem", "RetornoOfboolean2", {
        {"chaveCTe", "string", nullptr, nullptr, true},
        {"dataInicioViagem", "string", nullptr, nullptr, true},
        {"nomeEmpurrador", "string", nullptr, nullptr, true}}},
    {100, "FinalizarViagem", "RetornoOfboolean2", {
        {"chaveCTe", "string", nullptr, nullptr, true},
        {"dataFinalViagem", "string", nullptr, nullptr, true}}},
    {101, "AtualizarPrevisaoEntrega", "RetornoOfboolean2", {
        {"chaveCTe", "string", nullptr, nullptr, true},
        {"dataPrevisaoEntrega", "string", nullptr, nullptr, true}}},
};

// ---- Wire forms: one line per element, namespace label, local name, then its text or " nil" ----

const std::map<QString, QString> kLabels = {
    {"http://schemas.xmlsoap.org/soap/envelope/", "env"},
    {kTempuri, "svc"},
    {kDc + "Dominio.ObjetosDeValor.WebService.Carga", "carga"},
    {kDc + "Dominio.ObjetosDeValor.WebService.CargaCancelamento", "cancel"},
    {kDc + "Dominio.ObjetosDeValor.WebService.Carga.Resumo", "resumo"},
    {kDc + "Dominio.ObjetosDeValor.WebService.Rest", "rest"},
    {kDc + "Dominio.ObjetosDeValor.WebService.Rest.Quintaro", "quintaro"},
    {kDc + "Dominio.ObjetosDeValor.WebService", "ws"},
    {kDc + "DUV.WebService", "duv"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Carga", "ecarga"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Pessoas", "pessoas"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "enum"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Pedido", "epedido"},
    {kDc + "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", "encaixe"},
    {"http://schemas.microsoft.com/2003/10/Serialization/Arrays", "arrays"},
};

// Binds this source's label table to the shared renderer. Expected trees name elements as
// label:name, so a contract in a further namespace needs an entry in kLabels before its tree can
// be written that way.
QString WireTree(const QByteArray& xml) { return soaptest::WireTree(xml, kLabels); }

// Writes a record as a document of its own, with the root name and namespace taken from its
// run-time class. A Protocolos4 therefore comes out as carga:Protocolos: the wire name belongs to
// the class description, not to the C++ type.
QByteArray Written(const TRemotable& c) { return ContractToXml(c, c.soap_class().xmlName, c.soap_class().ns); }

// Makes a date on the heap for a record's setter, which takes it over; the record frees it.
// TXSDateTime counts its living objects, so one that is not freed shows up in the checks at the
// end of the message tests.
TXSDateTime* At(const char* text) {
    auto* d = new TXSDateTime;
    d->XSToNative(text);
    return d;
}

// The decimal counterpart of At, with the same rule: hand the result to a setter at once, as
// nothing else frees it.
TXSDecimal* Dec(const char* text) {
    auto* d = new TXSDecimal;
    d->XSToNative(text);
    return d;
}

// A record that notes in the log when its owner destroys it, with the date and decimal objects
// still alive at that moment.
std::vector<QString> gFreed;

// Stands in for a record of type T inside a tree. Owners delete their members through T or a base
// of it, so this relies on the virtual destructor, which the override below confirms. Since a
// derived destructor body runs before the base destructor, a record logs itself before anything it
// owns: "nota 1" comes before "produto 1a".
template <class T>
class Noted : public T {
public:
    explicit Noted(QString tag) : tag_(std::move(tag)) {}
    // At this point the destructor of T has not run, so the record's own dates and decimals are
    // still in the counts. A product holding two decimals logs 2.
    ~Noted() override {
        // The arguments are filled in one after the other, which works as long as a tag holds no
        // percent sign followed by a number; such a tag would be taken for a further place marker.
        gFreed.push_back(QStringLiteral("%1 (%2 dates, %3 decimals)")
                             .arg(tag_).arg(TXSDateTime::LiveCount()).arg(TXSDecimal::LiveCount()));
    }

private:
    QString tag_;
};

// Joins the log with a newline after each entry and empties it, so a call both reads and resets.
// Calling it twice for one case would give an empty string the second time.
QString FreedList() {
    QString out;
    for (const QString& s : gFreed) out += s + "\n";
    gFreed.clear();
    return out;
}

} // namespace


TEST(SoapCargoInterface, TheInterfaceIsRegisteredInDocumentStyleWithItsActionTemplate) {
    const RegisteredInterface* r = InvRegistry().Find(cargo::ICargas_Info);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->unit, "WSCargas");
    EXPECT_EQ(QString(cargo::ICargas_Info.name), "ICargas");
    EXPECT_EQ(QString(cargo::ICargas_Info.guid), "{84AE44A1-D31A-3469-0250-07F89224BC94}");
    EXPECT_EQ(r->ns, kTempuri);
    EXPECT_EQ(r->encoding, "utf-8");
    EXPECT_EQ(r->documentation, QString());
    EXPECT_EQ(r->externalName, QString());
    // Equality, not a bit test: document style has to be the one option set.
    EXPECT_EQ(r->options, unsigned(ioDocument));
    // The registered action is a template; ActionFor puts the operation's name in place of
    // %operationName%, so one string serves the 101 operations.
    EXPECT_EQ(r->soapAction, "http://tempuri.org/ICargas/%operationName%");
    EXPECT_EQ(r->ActionFor("AdicionarCarga"), "http://tempuri.org/ICargas/AdicionarCarga");
}

// Checks the registered interface against the table kOperations, first through the shared helper
// and then by totals. A change to the service's interface has to be made in the table and in the
// totals together.
TEST(SoapCargoInterface, EveryOperationHasItsPlaceActionReturnElementAndParameters) {
    const RegisteredInterface* r = InvRegistry().Find(cargo::ICargas_Info);
    ASSERT_NE(r, nullptr);
    // The three lengths are fatal checks since the loop below uses one index for the table, the
    // operations and the registered methods; with unequal lengths it would read past the end of
    // the shortest.
    ASSERT_EQ(std::size(kOperations), 101u);
    ASSERT_EQ(cargo::ICargas_Info.operationCount, 101);
    ASSERT_EQ(r->methods.size(), 101u);
    EXPECT_EQ(soaptest::CheckOperations(cargo::ICargas_Info, "ICargas", kOperations, std::size(kOperations)), 86);
    int parameters = 0, results = 0, withoutParameters = 0;
    for (size_t i = 0; i < std::size(kOperations); ++i) {
        parameters += cargo::ICargas_Info.operations[i].paramCount;
        // Counts methods whose registered parameter list is not empty. That this reaches 101
        // although four operations take no parameters means the list also holds an entry for the
        // result.
        results += r->methods[i].params.empty() ? 0 : 1;
        withoutParameters += cargo::ICargas_Info.operations[i].paramCount == 0 ? 1 : 0;
    }
    EXPECT_EQ(parameters, 157);
    EXPECT_EQ(results, 101);
    // The four are the rows with an empty parameter list: operations 20, 37, 78 and 93.
    EXPECT_EQ(withoutParameters, 4);
}

// Walks the shared type registry and counts what this unit has put there. The totals change with
// the proxy, so adding a record, enumeration or array type to it means adjusting them here.
TEST(SoapCargoInterface, TheUnitRegistersItsWholeTypeSetWithTheItemNamesOfArrayMembers) {
    int classes = 0, enums = 0, arrays = 0, itemNames = 0, memberClasses = 0;
    std::set<QString> names;
    for (const RegisteredType& t : RemClassRegistry().Types()) {
        // The registry may hold types of other units linked into the program; they are skipped
        // before the names are compared, so equal names in two units do not clash here.
        if (t.unit != "WSCargas") continue;
        EXPECT_TRUE(names.insert(t.name).second) << qPrintable(t.name) << " is registered once";
        switch (t.category) {
        case TypeCategory::Class: {
            ++classes;
            const auto& cls = *static_cast<const ClassInfo*>(t.info);
            // A class that names a memberClass is counted in classes and goes no further; the
            // break leaves the switch, and the loop moves on to the next type. The item names
            // below are thus counted once, on the classes without one.
            if (cls.memberClass) break;
            ++memberClasses;
            // Counts array members for which an item name is registered. The item name is what the
            // elements inside the array are called on the wire, such as NotaFiscal inside
            // NotasFiscais.
            for (int m = 0; m < cls.memberCount; ++m)
                if (cls.members[m].kind == Kind::Array &&
                    !RemClassRegistry().ExternalPropName(cls, cls.members[m].name).isEmpty())
                    ++itemNames;
            break;
        }
        case TypeCategory::Enumeration: ++enums; break;
        case TypeCategory::Array: ++arrays; break;
        // This unit is expected to register no alias, so one that turns up fails the test by name.
        case TypeCategory::Alias: ADD_FAILURE() << qPrintable(t.name); break;
        }
    }
    EXPECT_EQ(classes, 468);
    // Half of the 468 classes: the other 234 refer to a memberClass.
    EXPECT_EQ(memberClasses, 234);
    // With 89 arrays checked on the next line, this leaves 91 enumerations.
    EXPECT_EQ(enums + arrays, 180);
    EXPECT_EQ(arrays, 89);
    EXPECT_EQ(itemNames, 117);
}

// Makes sure that the types a request or reply needs can be found: results and parameters are
// looked up in the registry by the very type pointers the operation descriptions hold.
TEST(SoapCargoInterface, EveryTypeThatAnOperationNamesIsRegisteredInTheUnitsOwnSet) {
    for (int i = 0; i < cargo::ICargas_Info.operationCount; ++i) {
        const OperationInfo& op = cargo::ICargas_Info.operations[i];
        // The result type goes in unconditionally, so a missing one would be caught below as not
        // registered. A parameter that has no type description is left out.
        std::vector<const void*> used{op.result.type};
        for (int p = 0; p < op.paramCount; ++p)
            if (op.params[p].type) used.push_back(op.params[p].type);
        for (const void* type : used) {
            const RegisteredType* t = RemClassRegistry().Find(type);
            // Fatal, since the unit is read through t next and the same lookup for the result is
            // used unchecked further down.
            ASSERT_NE(t, nullptr) << op.name;
            EXPECT_EQ(t->unit, "WSCargas") << op.name;
        }
        // Every result is a member class registered in the namespace of the envelopes.
        const RegisteredType* result = RemClassRegistry().Find(op.result.type);
        EXPECT_EQ(result->ns, kDc + "DUV.WebService") << op.name;
        // A null memberClass marks the member class itself, as opposed to a class that refers to
        // one.
        EXPECT_EQ(static_cast<const ClassInfo*>(op.result.type)->memberClass, nullptr) << op.name;
    }
}


// Follows one call the whole way: reply queued, arguments written, the request compared as a tree,
// the envelope read back and finally freed, with the living records counted before and after.
TEST(SoapCargoClient, APagedQuerySendsItsFourParametersAndReadsThePageOfProtocols) {
    FakeService service;
    // The values are chosen to tell cases apart: the first record lacks Remetente, the second has
    // it as nil and lacks protocoloIntegracaoPedido, and the total of 7 differs from the two
    // records sent.
    service.Reply(Result("BuscarCargasPendentesIntegracao",
        "<a:CodigoMensagem>200</a:CodigoMensagem><a:DataRetorno>17/12/2026 10:00:00</a:DataRetorno>"
        "<a:Mensagem i:nil=\"true\"/>"
        "<a:Objeto><a:Itens xmlns:b=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\">"
        "<b:Protocolos><b:RastreamentoPedido>R-1</b:RastreamentoPedido>"
        "<b:protocoloIntegracaoCarga>101</b:protocoloIntegracaoCarga>"
        "<b:protocoloIntegracaoPedido>5001</b:protocoloIntegracaoPedido></b:Protocolos>"
        "<b:Protocolos><b:Remetente i:nil=\"true\"/><b:protocoloIntegracaoCarga>102</b:protocoloIntegracaoCarga>"
        "</b:Protocolos></a:Itens>"
        "<a:NumeroTotalDeRegistro>7</a:NumeroTotalDeRegistro></a:Objeto>"
        "<a:Status>true</a:Status>"));
    // The proxy works through rio, and rio talks to service; declared in this order they are
    // destroyed the other way round, so neither loses what it uses.
    THTTPRIO rio(service.BaseUrl() + "/Cargas.svc");
    cargo::ICargas proxy(rio);
    const int live = TRemotable::LiveCount();
    // The caller owns the returned envelope, and with it the page and records; the smart pointer
    // frees them even when a fatal check ends the test early.
    std::unique_ptr<cargo::RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2> envelope(
        proxy.BuscarCargasPendentesIntegracao(0, 50, "OP-7", ""));

    ASSERT_EQ(service.RequestCount(), 1);
    const auto request = service.Requests().first();
    EXPECT_EQ(request.path, "/Cargas.svc");
    // SOAP 1.1 sends the action as a quoted string, so the quotation marks are part of the header
    // value.
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ICargas/BuscarCargasPendentesIntegracao\"");
    EXPECT_TRUE(request.Header("Content-Type").startsWith("text/xml"));
    // codigoIntegracaoFilial was passed as an empty string and appears as an element without text;
    // it is neither dropped nor marked nil.
    EXPECT_EQ(WireTree(request.body), Wrapped("BuscarCargasPendentesIntegracao",
                                                 "      svc:inicio=0\n"
                                                 "      svc:limite=50\n"
                                                 "      svc:codigoIntegracaoTipoOperacao=OP-7\n"
                                                 "      svc:codigoIntegracaoFilial\n"));

    ASSERT_NE(envelope, nullptr);
    EXPECT_TRUE(envelope->Status());
    EXPECT_EQ(envelope->CodigoMensagem(), 200);
    EXPECT_EQ(envelope->DataRetorno(), "17/12/2026 10:00:00");
    EXPECT_TRUE(envelope->Mensagem_Specified()) << "a nil message was in the reply";
    // QString compares null and empty as equal, so this check alone would also pass for a message
    // that was not sent; the specified flag before it makes the difference.
    EXPECT_EQ(envelope->Mensagem(), QString());
    cargo::PaginacaoOfProtocolosVQbIXuKl2* page = envelope->Objeto();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->NumeroTotalDeRegistro(), 7);
    const cargo::ArrayOfProtocolos2 items = page->Itens();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->protocoloIntegracaoCarga(), 101);
    EXPECT_EQ(items[0]->protocoloIntegracaoPedido(), 5001);
    EXPECT_EQ(items[0]->RastreamentoPedido(), "R-1");
    // Absent and nil both give a null Remetente; the specified flag is what keeps them apart.
    EXPECT_FALSE(items[0]->Remetente_Specified());
    EXPECT_TRUE(items[1]->Remetente_Specified());
    EXPECT_EQ(items[1]->Remetente(), nullptr);
    EXPECT_FALSE(items[1]->protocoloIntegracaoPedido_Specified());
    EXPECT_EQ(TRemotable::LiveCount(), live + 4);
    envelope.reset();
    EXPECT_EQ(TRemotable::LiveCount(), live) << "the envelope frees its page and the records on it";
}

// Two calls with the same record: one accepted, one refused. They show that unassigned members
// stay off the wire, that the caller keeps the parameter, and that a reply without Objeto is told
// apart from one with it.
TEST(SoapCargoClient, AddingACargoSendsOnlyWhatWasAssignedAndReadsTheProtocols) {
    FakeService service;
    service.Reply(Result("AdicionarCarga",
        "<a:CodigoMensagem>0</a:CodigoMensagem><a:Mensagem>Carga integrada</a:Mensagem>"
        "<a:Objeto xmlns:b=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\">"
        "<b:protocoloIntegracaoCarga>9001</b:protocoloIntegracaoCarga>"
        "<b:protocoloIntegracaoPedido>9002</b:protocoloIntegracaoPedido></a:Objeto>"
        "<a:Status>true</a:Status>"));
    // The same call answered without a payload.
    service.Reply(Result("AdicionarCarga", "<a:CodigoMensagem>400</a:CodigoMensagem>"
                                           "<a:Mensagem>Filial não encontrada</a:Mensagem><a:Status>false</a:Status>"));
    THTTPRIO rio(service.BaseUrl() + "/Cargas.svc");
    cargo::ICargas proxy(rio);

    // A local record: passing its address lends it to the call, and its destructor frees the
    // Remetente given to it below.
    cargo::CargaIntegracao2 carga;
    carga.SetNumeroCarga("C-1");
    carga.SetDiasRestricaoEntrega({cargo::DiaSemana::Segunda, cargo::DiaSemana::Sexta});
    // 2 to the power of 40 is 1099511627776, past the int range; the value is widened to qint64
    // before the shift because an int cannot be shifted that far.
    carga.SetProtocoloCotacao(qint64(1) << 40);
    auto* remetente = new cargo::Pessoa2;
    remetente->SetCPFCNPJ("12.345.678/0001-90");
    carga.SetRemetente(remetente);
    carga.SetExecaoCab(false);

    std::unique_ptr<cargo::RetornoOfProtocolosVQbIXuKl2> ok(proxy.AdicionarCarga(&carga));
    const auto request = service.Requests().first();
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ICargas/AdicionarCarga\"");
    // Expected in the alphabetical order of the member names, whatever the order of the setters
    // above. NumeroCarga, set first, follows DiasRestricaoEntrega and ExecaoCab. The two days are
    // items named after their enumeration, and Remetente's own member is in the namespace of its
    // contract.
    EXPECT_EQ(WireTree(request.body), Wrapped("AdicionarCarga",
                                                 "      svc:cargaIntegracao\n"
                                                 "        carga:DiasRestricaoEntrega\n"
                                                 "          enum:DiaSemana=Segunda\n"
                                                 "          enum:DiaSemana=Sexta\n"
                                                 "        carga:ExecaoCab=false\n"
                                                 "        carga:NumeroCarga=C-1\n"
                                                 "        carga:ProtocoloCotacao=1099511627776\n"
                                                 "        carga:Remetente\n"
                                                 "          pessoas:CPFCNPJ=12.345.678/0001-90\n"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->Status());
    EXPECT_EQ(ok->Mensagem(), "Carga integrada");
    EXPECT_FALSE(ok->DataRetorno_Specified());
    ASSERT_NE(ok->Objeto(), nullptr);
    EXPECT_EQ(ok->Objeto()->protocoloIntegracaoCarga(), 9001);
    EXPECT_EQ(ok->Objeto()->protocoloIntegracaoPedido(), 9002);
    // Would fail if the call had replaced the object or taken it out of the record; the second
    // call below depends on it being there.
    EXPECT_EQ(carga.Remetente(), remetente) << "the parameter stays the caller's";

    std::unique_ptr<cargo::RetornoOfProtocolosVQbIXuKl2> refused(proxy.AdicionarCarga(&carga));
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->Status());
    // Status reads false for a refused cargo; that it was also specified shows the false came from
    // the reply.
    EXPECT_TRUE(refused->Status_Specified());
    EXPECT_EQ(refused->CodigoMensagem(), 400);
    EXPECT_EQ(refused->Mensagem(), "Filial não encontrada");
    EXPECT_FALSE(refused->Objeto_Specified());
    EXPECT_EQ(refused->Objeto(), nullptr);
}

// A fault must reach the caller as an exception, with its text and code, after the request has
// gone out complete. The record count shows that nothing is left behind.
TEST(SoapCargoClient, AFaultOfTheServiceRaisesAfterTheEnumerationAndDecimalWereSent) {
    FakeService service;
    // The fault travels with HTTP status 500, and the client has to read the body in spite of that
    // status to get at its text.
    service.Reply(SoapReply("<s:Fault><faultcode>s:Server</faultcode>"
                            "<faultstring xml:lang=\"pt-BR\">Carga não encontrada para averbação</faultstring>"
                            "</s:Fault>",
                            500));
    THTTPRIO rio(service.BaseUrl() + "/Cargas.svc");
    cargo::ICargas proxy(rio);
    // The decimal belongs to the test and is passed by address. It is created before the count is
    // taken, so it cannot disturb the comparison.
    TXSDecimal valor;
    valor.XSToNative("1500.75");
    const int live = TRemotable::LiveCount();
    try {
        // The enumeration's first value is sent like any other.
        delete proxy.AverbarCarga(77, 0, "BK-1", 3, "", cargo::FormaAverbacaoCTE::Definitiva, &valor);
        // Reached when the call returns normally; FAIL then ends the test, so the checks after the
        // handler do not run.
        FAIL() << "no fault raised";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.Message(), "Carga não encontrada para averbação");
        EXPECT_EQ(e.FaultCode(), "s:Server");
    }
    EXPECT_EQ(TRemotable::LiveCount(), live);
    const auto request = service.Requests().first();
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ICargas/AverbarCarga\"");
    // Parameters keep the order of the signature, so forma comes after numeroOrgemServico. Zero
    // and the empty string are sent as well, Definitiva goes by its name and the decimal as
    // 1500.75.
    EXPECT_EQ(WireTree(request.body), Wrapped("AverbarCarga",
                                                 "      svc:protocoloIntegracaoCarga=77\n"
                                                 "      svc:codigoBooking=0\n"
                                                 "      svc:numeroBooking=BK-1\n"
                                                 "      svc:codigoOrdemServico=3\n"
                                                 "      svc:numeroOrgemServico\n"
                                                 "      svc:forma=Definitiva\n"
                                                 "      svc:novoValorMercadoria=1500.75\n"));
}

// Runs a table of operations that differ in what they take and return: nothing, numbers, text,
// booleans, decimals, arrays of ints and of records, enumerations, and nil payloads. The loop at
// the end does the same steps for each row.
TEST(SoapCargoClient, OperationsOfEveryParameterKindWriteTheirRequestsAndReadTheirEnvelopes) {
    // call hands its result over as TRemotable, which lets one table hold differing envelopes;
    // check casts it back with static_cast, which does no run-time test, so both lambdas of a row
    // must name the same envelope type.
    struct Case {
        const char* operation;
        std::function<TRemotable*(cargo::ICargas&)> call;
        const char* params;  // the operation element's children
        QByteArray reply;    // the result's members
        std::function<void(TRemotable*)> check;
    };
    const Case cases[] = {
        {"BuscarCargasPorTransportador", [](cargo::ICargas& p) { return p.BuscarCargasPorTransportador(); }, "",
         "<a:Objeto xmlns:b=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\">"
         "<b:Carga><b:NumeroCarga>N-1</b:NumeroCarga><b:Protocolo>5</b:Protocolo></b:Carga>"
         "<b:Carga><b:CargaDePreCarga>true</b:CargaDePreCarga></b:Carga></a:Objeto><a:Status>true</a:Status>",
         [](TRemotable* r) {
             const auto cargas = static_cast<cargo::RetornoOfArrayOfCargaVQbIXuKl2*>(r)->Objeto();
             // Inside a lambda this leaves just the lambda, which is enough to protect the
             // indexing; the loop then still frees the result and compares the counts.
             ASSERT_EQ(cargas.size(), 2);
             EXPECT_EQ(cargas[0]->NumeroCarga(), "N-1");
             EXPECT_EQ(cargas[0]->Protocolo(), 5);
             EXPECT_TRUE(cargas[1]->CargaDePreCarga());
         }},
        {"AgruparCargas", [](cargo::ICargas& p) { return p.AgruparCargas({11, 12, 13}); },
         "      svc:ProtocoloCargas\n        arrays:int=11\n        arrays:int=12\n        arrays:int=13\n",
         "<a:Objeto>4242</a:Objeto><a:Status>true</a:Status>",
         [](TRemotable* r) { EXPECT_EQ(static_cast<cargo::RetornoOfint2*>(r)->Objeto(), 4242); }},
        {"AtualizarPLPeObejtoPostalCorreios", [](cargo::ICargas& p) {
             auto* a = new cargo::PostagemCorreios2;
             a->SetPLP("PLP-9");
             // The array lends its records to the call. The pointer frees this one when the lambda
             // returns, after the request has been written, and so keeps the row's count of living
             // records even.
             std::unique_ptr<cargo::PostagemCorreios2> owned(a);
             // The null entry is not skipped: it goes out as a nil PostagemCorreios, so the array
             // keeps its length.
             return p.AtualizarPLPeObejtoPostalCorreios({a, nullptr});
         },
         "      svc:postagensCorreios\n        carga:PostagemCorreios\n          carga:PLP=PLP-9\n"
         "        carga:PostagemCorreios nil\n",
         "<a:Status>true</a:Status>",
         [](TRemotable* r) {
             auto* e = static_cast<cargo::RetornoOfboolean2*>(r);
             EXPECT_TRUE(e->Status());
             // Status came without an Objeto here, so the false read on the next line is the empty
             // value of a boolean and not an answer.
             EXPECT_FALSE(e->Objeto_Specified());
             EXPECT_FALSE(e->Objeto());
         }},
        {"BuscarCargasPorTransportadorV2", [](cargo::ICargas& p) { return p.BuscarCargasPorTransportadorV2(true); },
         "      svc:naoRetornarCargasComplementares=true\n", "<a:Objeto i:nil=\"true\"/>",
         [](TRemotable* r) {
             auto* e = static_cast<cargo::RetornoOfArrayOfCargaVQbIXuKl2*>(r);
             // A nil array is reported as specified and reads as an empty list; the flag is what
             // separates it from an Objeto that was not sent.
             EXPECT_TRUE(e->Objeto_Specified());
             EXPECT_TRUE(e->Objeto().isEmpty());
         }},
        {"SolicitarCancelamentoDaCarga",
         [](cargo::ICargas& p) { return p.SolicitarCancelamentoDaCarga(31, "Pedido duplicado", "maria"); },
         "      svc:protocoloIntegracaoCarga=31\n      svc:motivoDoCancelamento=Pedido duplicado\n"
         "      svc:usuarioERPSolicitouCancelamento=maria\n",
         "<a:Objeto>AguardandoAprovacao</a:Objeto><a:Status>true</a:Status>",
         [](TRemotable* r) {
             EXPECT_EQ(static_cast<cargo::RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2*>(r)->Objeto(),
                       cargo::RetornoSolicitacaoCancelamento::AguardandoAprovacao);
         }},
        {"AtualizarFaixaTemperatura", [](cargo::ICargas& p) {
             // The first bound is a local decimal that stays alive until the call returns. The
             // second is null and is written as a nil element rather than dropped.
             TXSDecimal inicial;
             inicial.XSToNative("-18.5");
             return p.AtualizarFaixaTemperatura("FT-1", "Congelados", &inicial, nullptr);
         },
         "      svc:codigoIntegracao=FT-1\n      svc:descricao=Congelados\n      svc:faixaInicial=-18.5\n"
         "      svc:faixaFinal nil\n",
         "<a:Objeto>true</a:Objeto><a:Status>true</a:Status>",
         [](TRemotable* r) { EXPECT_TRUE(static_cast<cargo::RetornoOfboolean2*>(r)->Objeto()); }},
        {"BuscarListaReciboValePedagio", [](cargo::ICargas& p) { return p.BuscarListaReciboValePedagio(8); },
         "      svc:protocoloCarga=8\n",
         "<a:Objeto xmlns:b=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">"
         "<b:string>recibo 1</b:string><b:string>recibo 2</b:string></a:Objeto>",
         [](TRemotable* r) {
             // The items are in the general arrays namespace, not in that of a contract, since
             // plain strings have no contract of their own.
             EXPECT_EQ(static_cast<cargo::RetornoOfArrayOfstringuHEDJ7Dj2*>(r)->Objeto(),
                       (QStringList{"recibo 1", "recibo 2"}));
         }},
        {"BuscarDiarioBordo", [](cargo::ICargas& p) { return p.BuscarDiarioBordo(8); }, "      svc:protocoloCarga=8\n",
         "<a:Objeto i:nil=\"true\"/><a:Status>true</a:Status>",
         [](TRemotable* r) {
             auto* e = static_cast<cargo::RetornoOfstring2*>(r);
             EXPECT_TRUE(e->Objeto_Specified());
             EXPECT_EQ(e->Objeto(), QString());
         }},
    };
    // Service, proxy and count are made anew for each row, so one request is expected per service
    // and a row cannot pick up another's reply.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        FakeService service;
        service.Reply(Result(c.operation, c.reply));
        THTTPRIO rio(service.BaseUrl() + "/Cargas.svc");
        cargo::ICargas proxy(rio);
        const int live = TRemotable::LiveCount();
        std::unique_ptr<TRemotable> result(c.call(proxy));
        ASSERT_EQ(service.RequestCount(), 1);
        const auto request = service.Requests().first();
        EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ICargas/" + QByteArray(c.operation) + "\"");
        EXPECT_EQ(WireTree(request.body), Wrapped(c.operation, c.params));
        ASSERT_NE(result, nullptr);
        c.check(result.get());
        // Frees the envelope now; otherwise it would live to the end of the loop body and the next
        // count would include it.
        result.reset();
        EXPECT_EQ(TRemotable::LiveCount(), live);
    }
}


// Look-alike members carry different records.
static_assert(std::is_same_v<cargo::ArrayOfNotaFiscal2, QList<cargo::NotaFiscal5*>>);
// Two list types with nearly the same name: ArrayOfNotaFiscal2 holds NotaFiscal5 and
// ArrayOfNotaFiscal holds NotaFiscal4. The item element is called NotaFiscal in both cases, so
// mixing them up would not show in the item's name.
static_assert(std::is_same_v<cargo::ArrayOfNotaFiscal, QList<cargo::NotaFiscal4*>>);
// decltype does not evaluate its operand, so no record is created here or in the lines that
// follow; the checks cost nothing at run time.
static_assert(std::is_same_v<decltype(cargo::CargaIntegracao2().NotasFiscais()), cargo::ArrayOfNotaFiscal2>);
static_assert(std::is_same_v<decltype(cargo::Pedido7().NotasFiscais()), cargo::ArrayOfNotaFiscal>);
// On the same order record, Produtos and ProdutosPedido hold different product records, so the two
// setters do not take each other's lists.
static_assert(std::is_same_v<decltype(cargo::Pedido7().Produtos()), QList<cargo::CargaPedidoProduto2*>>);
static_assert(std::is_same_v<decltype(cargo::Pedido7().ProdutosPedido()), QList<cargo::Produto3*>>);
static_assert(std::is_same_v<decltype(cargo::CargaIntegracao2().EmpresaResponsavel()), cargo::EmpresaResponsavel2*>);
static_assert(std::is_same_v<decltype(cargo::Pedido7().EmpresaResponsavel()), cargo::Empresa4*>);
static_assert(std::is_same_v<decltype(cargo::Pedido7().TransportadoraEmitentePedido()), cargo::Empresa3*>);
// An order's protocol is text in one contract and an int in another; copying between them needs a
// conversion.
static_assert(std::is_same_v<decltype(cargo::Pedido5().ProtocoloPedido()), QString>);
static_assert(std::is_same_v<decltype(cargo::AjusteDatasPedido2().ProtocoloPedido()), int>);
// TipoPercurso is a record on the order and an enumeration on the stage, which is why one is a
// pointer that can be null and the other a plain value.
static_assert(std::is_same_v<decltype(cargo::Pedido5().TipoPercurso()), cargo::TipoPercurso2*>);
static_assert(std::is_same_v<decltype(cargo::Stage2().TipoPercurso()), cargo::Vazio>);
static_assert(std::is_same_v<decltype(cargo::CargaIntegracao2().ProtocoloCotacao()), qint64>);
// Routing information has the voyage as a number and freight has it as text, so a voyage with
// letters fits the second alone.
static_assert(std::is_same_v<decltype(cargo::BookingPortageRoutingInformation2().VoyageNo()), int>);
static_assert(std::is_same_v<decltype(cargo::BookingPortageFreight2().VoyageNo()), QString>);
// The same split for the port of loading: routing information holds a date object here, freight
// holds text.
static_assert(std::is_same_v<decltype(cargo::BookingPortageRoutingInformation2().PortOfLoading()), TXSDateTime*>);
static_assert(std::is_same_v<decltype(cargo::BookingPortageFreight2().PortOfLoading()), QString>);
static_assert(std::is_same_v<decltype(cargo::Carga3().Situacao()), QString>);
static_assert(std::is_same_v<decltype(cargo::EnvioCancelamentoCarga2().Situacao()), cargo::SituacaoCancelamentoCarga>);
// A vehicle's trailers are vehicles again, so the type is recursive and a trailer may have
// trailers of its own.
static_assert(std::is_same_v<decltype(cargo::Veiculo3().Reboques()), QList<cargo::Veiculo3*>>);
// The numbered classes used in these tests are bases here: a Pedido3 is also a Pedido7, and a
// Protocolos2 is also a Protocolos4, so either can be passed where the base is asked for.
static_assert(std::is_base_of_v<cargo::Pedido7, cargo::Pedido3> && std::is_base_of_v<cargo::Protocolos4, cargo::Protocolos2>);

// Builds a record, writes it, compares the tree, reads the bytes back and writes them again. The
// second comparison makes sure that reading loses, adds or reorders nothing that the tree shows.
TEST(SoapCargoMessages, RecordsAreWrittenWithTheirAssignedMembersInTheirOwnNamespaces) {
    // make returns a new record that the loop takes over; what names the case in a failure; tree
    // is the expected rendering, with two spaces per level.
    struct Case {
        const char* what;
        std::function<TRemotable*()> make;
        const char* tree;
    };
    const Case cases[] = {
        {"an integration record with only its number", [] {
             auto* c = new cargo::CargaIntegracao2;
             // One assigned member gives one element: the others are left out altogether, not
             // written empty or nil.
             c->SetNumeroCarga("CARGA-1");
             return c;
         }, "carga:CargaIntegracao\n  carga:NumeroCarga=CARGA-1\n"},
        {"an integration record's delivery restrictions and its nillable exception flag", [] {
             auto* c = new cargo::CargaIntegracao2;
             c->SetDiasRestricaoEntrega({cargo::DiaSemana::Segunda, cargo::DiaSemana::Sexta});
             c->SetExecaoCab(false);
             c->SetTipoServicoCarga(cargo::TipoServicoCarga::Normal);
             return c;
         }, "carga:CargaIntegracao\n  carga:DiasRestricaoEntrega\n    enum:DiaSemana=Segunda\n    enum:DiaSemana=Sexta\n"
            "  carga:ExecaoCab=false\n  carga:TipoServicoCarga=Normal\n"},
        {"protocols with only the lower-case numbers", [] {
             auto* p = new cargo::Protocolos4;
             p->SetprotocoloIntegracaoCarga(10);
             // Zero is a value like any other once it is assigned, so the element is written.
             p->SetprotocoloIntegracaoPedido(0);
             return p;
         }, "carga:Protocolos\n  carga:protocoloIntegracaoCarga=10\n  carga:protocoloIntegracaoPedido=0\n"},
        {"an order's invoices with their products", [] {
             // Built from the inside out: the product goes to the invoice and the invoice to the
             // order, and each owner frees what it was given. Just the order is returned.
             auto* nota = new cargo::NotaFiscal4;
             nota->SetDataEmissao(At("2026-12-01T08:00:00"));
             nota->SetTipoOperacaoNotaFiscal(cargo::TipoOperacaoNotaFiscal::Saida);
             auto* produto = new cargo::Produto3;
             produto->SetCodigoProduto("P-7");
             // The list and its item get different namespaces: Produtos is a member of the invoice
             // (carga), while the Produto item is written in the namespace of its own contract
             // (epedido).
             nota->SetProdutos({produto});
             auto* pedido = new cargo::Pedido7;
             pedido->SetNotasFiscais({nota});
             pedido->SetNumeroPedido("PED-1");
             return pedido;
         }, "carga:Pedido\n  carga:NotasFiscais\n    carga:NotaFiscal\n      carga:DataEmissao=2026-12-01T08:00:00\n"
            "      carga:Produtos\n        epedido:Produto\n"
            "          epedido:CodigoProduto=P-7\n"
            "      carga:TipoOperacaoNotaFiscal=Saida\n  carga:NumeroPedido=PED-1\n"},
        {"a situation with protocol and situation only", [] {
             auto* s = new cargo::CargaSituacao2;
             s->SetProtocoloCarga(12);
             s->SetSituacaoCarga(cargo::SituacaoCarga::EmTransporte);
             return s;
         }, "carga:CargaSituacao\n  carga:ProtocoloCarga=12\n  carga:SituacaoCarga=EmTransporte\n"},
        {"a complete cargo closed automatically: false", [] {
             auto* c = new cargo::CargaIntegracaoCompleta2;
             // Compare with the next case: assigned false yields an element, a member that was not
             // touched yields none.
             c->SetFecharCargaAutomaticamente(false);
             return c;
         }, "carga:CargaIntegracaoCompleta\n  carga:FecharCargaAutomaticamente=false\n"},
        {"a complete cargo never touched", [] { return new cargo::CargaIntegracaoCompleta2; },
         "carga:CargaIntegracaoCompleta\n"},
        {"a CT-e cancellation with a nil cancellation date", [] {
             auto* c = new cargo::EnvioCancelamentoCTe2;
             // Passing null counts as assigning: the date goes out as a nil element, while leaving
             // out this call would leave out the element.
             c->SetDataCancelamento(nullptr);
             c->SetCancelado("S");
             return c;
         }, "cancel:EnvioCancelamentoCTe\n  cancel:Cancelado=S\n  cancel:DataCancelamento nil\n"},
        {"a cargo cancellation with its justification and state", [] {
             auto* c = new cargo::EnvioCancelamentoCarga2;
             auto* j = new cargo::JustificativaCancelamento2;
             j->SetCodigoIntegradao("J-1");
             // The cancellation takes over the justification. Its member is written under the same
             // label because both contracts share a namespace.
             c->SetJustificativaCancelamento(j);
             c->SetSituacao(cargo::SituacaoCancelamentoCarga::AgConfirmacao);
             // The offset -03:00 has to survive writing and reading unchanged; it is not converted
             // to UTC or to local time. The date is set last but written first.
             c->SetDataCancelamento(At("2026-12-17T09:30:00-03:00"));
             return c;
         }, "cancel:EnvioCancelamentoCarga\n  cancel:DataCancelamento=2026-12-17T09:30:00-03:00\n"
            "  cancel:JustificativaCancelamento\n    cancel:CodigoIntegradao=J-1\n  cancel:Situacao=AgConfirmacao\n"},
        {"a stage's direction and an order's route record", [] {
             auto* stage = new cargo::Stage2;
             // The enumeration type is called Vazio in C++, but the element takes the member's
             // name, TipoPercurso, and the value's name, Volta.
             stage->SetTipoPercurso(cargo::Vazio::Volta);
             stage->SetTipoModal(cargo::TipoModal::Todos);
             // This record's own member is written in the ws namespace although the TipoPercurso
             // element around it is in quintaro: a member element belongs to the contract that
             // declares it.
             auto* percurso = new cargo::TipoPercurso2;
             percurso->SetCodigo(2);
             auto* pedido = new cargo::Pedido5;
             pedido->SetProtocoloPedido("PED-ABC");
             pedido->SetStage({stage});
             pedido->SetTipoPercurso(percurso);
             return pedido;
         }, "quintaro:Pedido\n  quintaro:ProtocoloPedido=PED-ABC\n  quintaro:Stage\n    quintaro:Stage\n"
            "      quintaro:TipoModal=Todos\n      quintaro:TipoPercurso=Volta\n  quintaro:TipoPercurso\n    ws:Codigo=2\n"},
        {"a transport document's three seals and its vehicle with trailers", [] {
             auto* d = new cargo::DocumentoTransporte2;
             // Strings have no contract, so the three seals are written as arrays:string, in the
             // order of the list.
             d->SetLacres({"L1", "L2", "L3"});
             auto* reboque = new cargo::Veiculo3;
             reboque->SetPlaca("REB1A23");
             auto* veiculo = new cargo::Veiculo3;
             veiculo->SetPlaca("ABC1D23");
             // A trailer is a Veiculo3 as well, so its element inside Reboques is named Veiculo.
             // The outer vehicle frees it, and the document frees the outer vehicle.
             veiculo->SetReboques({reboque});
             d->SetVeiculo(veiculo);
             return d;
         }, "rest:DocumentoTransporte\n  rest:Lacres\n    arrays:string=L1\n    arrays:string=L2\n    arrays:string=L3\n"
            "  rest:Veiculo\n    rest:Placa=ABC1D23\n    rest:Reboques\n      rest:Veiculo\n        rest:Placa=REB1A23\n"},
        {"an order summary's CT-e and NFS-e documents", [] {
             auto* cte = new cargo::Documento2;
             cte->SetChaveCTe("3526");
             cte->SetCodigoMensagem("0");
             auto* pedido = new cargo::Pedido6;
             pedido->SetCTe({cte});
             // A record with nothing assigned still gives an empty Documento element, which keeps
             // the item countable in the list. NFSe is set after CTe here and also follows it on
             // the wire.
             pedido->SetNFSe({new cargo::Documento2});
             return pedido;
         }, "resumo:Pedido\n  resumo:CTe\n    resumo:Documento\n      resumo:ChaveCTe=3526\n      resumo:CodigoMensagem=0\n"
            "  resumo:NFSe\n    resumo:Documento\n"},
        {"a booking never touched: plain members are always written", [] { return new cargo::Booking2; },
         "carga:Booking\n  carga:ProtocolReferenceIntegration\n  carga:ClientReference\n  carga:Reference\n"
         "  carga:ModeOfTransport=0\n  carga:TypeOfTransport=0\n  carga:Status nil\n  carga:Portage nil\n"
         "  carga:Container nil\n"},
        {"routing information's integer voyage and dated ports", [] {
             // Members of this record that were not set are written too: RoutingCode as 0 and the
             // two location texts as empty elements. The order is that of the contract and not
             // alphabetical, with VoyageNo before VesselName.
             auto* r = new cargo::BookingPortageRoutingInformation2;
             r->SetVoyageNo(42);
             r->SetPortOfLoading(At("2026-12-20T10:00:00"));
             r->SetPortOfDischarge(At("2027-01-05T18:00:00"));
             r->SetVesselName("Navio Um");
             return r;
         }, "carga:BookingPortageRoutingInformation\n  carga:RoutingCode=0\n  carga:VoyageNo=42\n"
            "  carga:VesselName=Navio Um\n  carga:PortOfoadingLocation\n  carga:PortOfLoading=2026-12-20T10:00:00\n"
            "  carga:PortOfDischargLocation\n  carga:PortOfDischarge=2027-01-05T18:00:00\n"},
        {"a fit-in loading's order with weighed products", [] {
             auto* produto = new cargo::Produto4;
             produto->SetPeso(Dec("12.5"));
             auto* pedido = new cargo::Pedido8;
             pedido->SetIdLote(3);
             pedido->SetProdutos({produto});
             // Three levels of ownership: loading, order, product, and the weight below that.
             // Deleting the loading frees them.
             auto* c = new cargo::Carregamento4;
             c->SetDataHoraEncaixe("17/12/2026 10:00");
             c->SetPedidos({pedido});
             return c;
         }, "encaixe:Carregamento\n"
            "  encaixe:DataHoraEncaixe=17/12/2026 10:00\n"
            "  encaixe:Pedidos\n"
            "    encaixe:Pedido\n"
            "      encaixe:IdLote=3\n"
            "      encaixe:Produtos\n"
            "        encaixe:Produto\n"
            "          encaixe:Peso=12.5\n"},
        {"a page of int with its total", [] {
             auto* p = new cargo::PaginacaoOfint2;
             p->SetItens({3, 5});
             // Set by hand: the total is an ordinary member that is not worked out from Itens.
             p->SetNumeroTotalDeRegistro(2);
             return p;
         }, "duv:PaginacaoOfint\n  duv:Itens\n    arrays:int=3\n    arrays:int=5\n  duv:NumeroTotalDeRegistro=2\n"},
    };
    for (const Case& c : cases) {
        // Owns the record for this pass through the loop, so a tree of dates and decimals is gone
        // before the totals after the loop are read.
        std::unique_ptr<TRemotable> record(c.make());
        const QByteArray xml = Written(*record);
        EXPECT_EQ(WireTree(xml), QString::fromUtf8(c.tree)) << c.what;
        // The reader is told the class to build, taken from the record itself, and gives back a
        // new object that the test owns.
        std::unique_ptr<TRemotable> back(ContractFromXml(xml, record->soap_class()));
        // Comparing trees and not bytes leaves prefixes and formatting free to differ between the
        // two writings.
        EXPECT_EQ(WireTree(Written(*back)), QString::fromUtf8(c.tree)) << c.what << " comes back as it went";
    }
    // Compared with zero and not with a baseline: at this point no date may be alive anywhere in
    // the program. It covers the dates made by At and those the reader created.
    EXPECT_EQ(TXSDateTime::LiveCount(), 0);
    EXPECT_EQ(TXSDecimal::LiveCount(), 0);
}

// 5000000000 is above 2147483647, the largest 32-bit int. Were the value cut to 32 bits on the
// way, 705032704 would come back.
TEST(SoapCargoMessages, AQuotationProtocolKeepsValuesBeyondTheIntRange) {
    cargo::CargaIntegracao2 carga;
    carga.SetProtocoloCotacao(qint64(5000000000));
    std::unique_ptr<TRemotable> back(ContractFromXml(Written(carga), cargo::CargaIntegracao2::kInfo));
    EXPECT_EQ(static_cast<cargo::CargaIntegracao2*>(back.get())->ProtocoloCotacao(), qint64(5000000000));
}

// Guards against array members wired to the wrong record: Pedido, Produto and NotaFiscal are each
// the item name of several classes, so the XML name alone would not reveal a mix-up.
TEST(SoapCargoMessages, LookAlikeArraysWriteItemsOfTheSameNameFromDifferentRecords) {
    // cls is a reference to a static description and is not copied. item is null for plain items
    // such as int and string, which have no class.
    struct Case { const ClassInfo& cls; const char* member; const ClassInfo* item; const char* itemName; };
    const Case cases[] = {
        {cargo::CargaIntegracao2::kInfo, "NotasFiscais", &cargo::NotaFiscal5::kInfo, "NotaFiscal"},
        {cargo::Pedido7::kInfo, "NotasFiscais", &cargo::NotaFiscal4::kInfo, "NotaFiscal"},
        {cargo::PedidoAgrupamento2::kInfo, "NotasFiscal", &cargo::NotaFiscal5::kInfo, "NotaFiscal"},
        {cargo::CargaIntegracao2::kInfo, "Produtos", &cargo::Produto3::kInfo, "Produto"},
        {cargo::Pedido7::kInfo, "Produtos", &cargo::CargaPedidoProduto2::kInfo, "CargaPedidoProduto"},
        {cargo::Pedido8::kInfo, "Produtos", &cargo::Produto4::kInfo, "Produto"},
        {cargo::Carga4::kInfo, "Pedidos", &cargo::Pedido7::kInfo, "Pedido"},
        {cargo::Carga3::kInfo, "Pedidos", &cargo::Pedido6::kInfo, "Pedido"},
        {cargo::Carregamento4::kInfo, "Pedidos", &cargo::Pedido8::kInfo, "Pedido"},
        {cargo::DocumentoTransporte2::kInfo, "Pedido", &cargo::Pedido5::kInfo, "Pedido"},
        {cargo::DocumentoTransporte2::kInfo, "Motoristas", &cargo::Motorista4::kInfo, "Motorista"},
        {cargo::Carga4::kInfo, "Motoristas", &cargo::Motorista6::kInfo, "Motorista"},
        {cargo::CargaDocumentos2::kInfo, "Conhecimentos", &cargo::CTe4::kInfo, "CTe"},
        {cargo::PaginacaoOfProtocolosVQbIXuKl2::kInfo, "Itens", &cargo::Protocolos4::kInfo, "Protocolos"},
        {cargo::PaginacaoOfProtocolosoGuvdyq52::kInfo, "Itens", &cargo::Protocolos3::kInfo, "Protocolos"},
        {cargo::PaginacaoOfValePedagioVQbIXuKl2::kInfo, "Itens", &cargo::ValePedagio2::kInfo, "ValePedagio"},
        {cargo::RetornoOfArrayOfProtocolosVQbIXuKl2::kInfo, "Objeto", &cargo::Protocolos4::kInfo, "Protocolos"},
        {cargo::RetornoOfArrayOfCargaCancelamentog6I2ue_Sm2::kInfo, "Objeto", &cargo::CargaCancelamento3::kInfo, "CargaCancelamento"},
        {cargo::PaginacaoOfint2::kInfo, "Itens", nullptr, "int"},
        {cargo::RetornoOfArrayOfstringuHEDJ7Dj2::kInfo, "Objeto", nullptr, "string"},
    };
    for (const Case& c : cases) {
        // A name that is not a member gives a negative index, and the fatal check that follows
        // keeps it from being used on the member table.
        const int i = c.cls.MemberIndex(c.member);
        ASSERT_GE(i, 0) << c.cls.name << "." << c.member;
        // The member's type pointer leads to an ArrayInfo because the rows name array members
        // alone; another kind of member in the table would make this cast wrong.
        const auto* array = static_cast<const ArrayInfo*>(c.cls.members[i].type);
        EXPECT_EQ(array->itemType, c.item) << c.cls.name << "." << c.member;
        EXPECT_EQ(RemClassRegistry().ExternalPropName(c.cls, c.member), QString(c.itemName)) << c.cls.name << "." << c.member;
    }
}

// An envelope's Objeto may be left out whatever its type. Text, records and arrays may also be
// sent as nil; int, boolean and enumeration have no null value to hold one.
TEST(SoapCargoMessages, EnvelopesLetOnlyTextContractAndArrayPayloadsBeNil) {
    struct Case { const ClassInfo& cls; std::uint8_t flags; Kind kind; };
    // The flags expected of a payload that can be nil; the rows for int, boolean and enumeration
    // expect kOptional alone.
    const std::uint8_t on = kOptional | kNillable;
    const Case cases[] = {
        {cargo::RetornoOfstring2::kInfo, on, Kind::String},
        {cargo::RetornoOfint2::kInfo, kOptional, Kind::Int},
        {cargo::RetornoOfboolean2::kInfo, kOptional, Kind::Boolean},
        {cargo::RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2::kInfo, kOptional, Kind::Enumeration},
        {cargo::RetornoOfCargaVQbIXuKl2::kInfo, on, Kind::Contract},
        {cargo::RetornoOfArrayOfCargaVQbIXuKl2::kInfo, on, Kind::Array},
        {cargo::RetornoOfPaginacaoOfint51p1vPsU2::kInfo, on, Kind::Contract},
    };
    for (const Case& c : cases) {
        // Fatal, because fixed positions are read below: 1 is DataRetorno and 3 is Objeto. The
        // names are compared in order, so a member that moved is noticed before its flags are
        // judged.
        ASSERT_EQ(c.cls.memberCount, 5) << c.cls.name;
        const char* names[] = {"CodigoMensagem", "DataRetorno", "Mensagem", "Objeto", "Status"};
        for (int i = 0; i < 5; ++i) EXPECT_STREQ(c.cls.members[i].name, names[i]) << c.cls.name;
        EXPECT_EQ(c.cls.members[3].flags, c.flags) << c.cls.name;
        EXPECT_EQ(c.cls.members[3].kind, c.kind) << c.cls.name;
        // A service date such as 17/12/2026 10:00:00 is not in the XML Schema date format, so the
        // member has to be text.
        EXPECT_EQ(c.cls.members[1].kind, Kind::String) << "the reply's date is text";
    }

    // A reply without a payload leaves it unassigned at its type's empty value.
    const QByteArray status = "<r xmlns=\"http://schemas.datacontract.org/2004/07/DUV.WebService\"><Status>true</Status></r>";
    // The same bytes are read as four envelope types. The default namespace stands for the a: of
    // the other replies, and the root's name, r, plays no part in choosing the class.
    std::unique_ptr<TRemotable> i(ContractFromXml(status, cargo::RetornoOfint2::kInfo));
    std::unique_ptr<TRemotable> e(ContractFromXml(status, cargo::RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2::kInfo));
    std::unique_ptr<TRemotable> s(ContractFromXml(status, cargo::RetornoOfstring2::kInfo));
    std::unique_ptr<TRemotable> p(ContractFromXml(status, cargo::RetornoOfPaginacaoOfint51p1vPsU2::kInfo));
    auto* asInt = static_cast<cargo::RetornoOfint2*>(i.get());
    EXPECT_TRUE(asInt->Status());
    EXPECT_FALSE(asInt->Objeto_Specified());
    // An unset int reads 0, so zero alone does not say whether the service sent a value; the flag
    // above does.
    EXPECT_EQ(asInt->Objeto(), 0);
    auto* asEnum = static_cast<cargo::RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2*>(e.get());
    EXPECT_FALSE(asEnum->Objeto_Specified());
    // Cancelada is what an unset enumeration member reads as. Code that looks at Objeto without
    // asking Objeto_Specified would take a missing answer for a cancelled cargo.
    EXPECT_EQ(asEnum->Objeto(), cargo::RetornoSolicitacaoCancelamento::Cancelada);
    EXPECT_FALSE(static_cast<cargo::RetornoOfstring2*>(s.get())->Objeto_Specified());
    EXPECT_EQ(static_cast<cargo::RetornoOfPaginacaoOfint51p1vPsU2*>(p.get())->Objeto(), nullptr);
}

// Builds trees of Noted records, deletes the root and compares the order of the log entries.
// Arrays go first, then single objects by declaration, and a Noted record logs itself before what
// it owns. The dates and decimals in brackets show when objects that do not log themselves are
// freed.
TEST(SoapCargoMessages, RecordsFreeTheirArraysFirstThenTheirSingleObjectsInDeclarationOrder) {
    // freed holds one line per Noted record with its tag and the counts at that moment. The roots
    // are plain records, so they leave no line of their own.
    struct Case {
        const char* what;
        std::function<TRemotable*()> make;
        const char* freed;
    };
    const Case cases[] = {
        {"an integration record: drivers, then destination before origin", [] {
             auto* c = new cargo::CargaIntegracao2;
             // Origin is assigned before destination but freed after it, so the order comes from
             // the class and not from the calls.
             c->SetOrigem(new Noted<cargo::Endereco2>("origem"));
             c->SetDestino(new Noted<cargo::Endereco2>("destino"));
             c->SetMotoristas({new Noted<cargo::Motorista6>("motorista 1"), new Noted<cargo::Motorista6>("motorista 2"),
                               new Noted<cargo::Motorista6>("motorista 3")});
             // A bare decimal cannot log itself, but the counts place it: 1 while the three
             // drivers go, 0 at destino. It is freed after the array and before the destination.
             c->SetCubagemTotal(new TXSDecimal);
             return c;
         }, "motorista 1 (0 dates, 1 decimals)\nmotorista 2 (0 dates, 1 decimals)\nmotorista 3 (0 dates, 1 decimals)\n"
            "destino (0 dates, 0 decimals)\norigem (0 dates, 0 decimals)\n"},
        {"an order: invoice by invoice with their products, then the other arrays, then single objects", [] {
             auto* p = new cargo::Pedido7;
             QList<cargo::NotaFiscal4*> notas;
             // Two invoices of the same shape show that the first is finished, products, date and
             // issuer, before the second is begun.
             for (int n = 1; n <= 2; ++n) {
                 auto* nota = new Noted<cargo::NotaFiscal4>(QStringLiteral("nota %1").arg(n));
                 nota->SetProdutos({new Noted<cargo::Produto3>(QStringLiteral("produto %1a").arg(n)),
                                    new Noted<cargo::Produto3>(QStringLiteral("produto %1b").arg(n))});
                 // Traced for invoice 1: both dates are alive for the invoice and its products,
                 // then its own goes, and emitente 1 logs 1. Within an invoice the date is thus
                 // freed after the products and before the issuer.
                 nota->SetDataEmissao(new TXSDateTime);
                 nota->SetEmitente(new Noted<cargo::Pessoa2>(QStringLiteral("emitente %1").arg(n)));
                 notas << nota;
             }
             p->SetNotasFiscais(notas);
             // Set before Transbordo but freed last, since Transbordo is an array and Destinatario
             // a single object.
             p->SetDestinatario(new Noted<cargo::Pessoa2>("destinatario"));
             p->SetTransbordo({new Noted<cargo::Transbordo2>("transbordo")});
             return p;
         }, "nota 1 (2 dates, 0 decimals)\nproduto 1a (2 dates, 0 decimals)\nproduto 1b (2 dates, 0 decimals)\n"
            "emitente 1 (1 dates, 0 decimals)\nnota 2 (1 dates, 0 decimals)\nproduto 2a (1 dates, 0 decimals)\n"
            "produto 2b (1 dates, 0 decimals)\nemitente 2 (0 dates, 0 decimals)\ntransbordo (0 dates, 0 decimals)\n"
            "destinatario (0 dates, 0 decimals)\n"},
        {"a vehicle with trailers of its own", [] {
             auto* primeiro = new Noted<cargo::Veiculo3>("reboque 1");
             // The log goes depth first: reboque 1, its own trailer 1.1, and then reboque 2.
             primeiro->SetReboques({new Noted<cargo::Veiculo3>("reboque 1.1")});
             auto* v = new cargo::Veiculo3;
             v->SetReboques({primeiro, new Noted<cargo::Veiculo3>("reboque 2")});
             return v;
         }, "reboque 1 (0 dates, 0 decimals)\nreboque 1.1 (0 dates, 0 decimals)\nreboque 2 (0 dates, 0 decimals)\n"},
        {"an order summary: CT-e documents, then NFS-e documents", [] {
             auto* p = new cargo::Pedido6;
             p->SetNFSe({new Noted<cargo::Documento2>("nfse")});
             // NFSe was set first, yet the CT-e documents are freed first. The null between them
             // is passed over and leaves no line.
             p->SetCTe({new Noted<cargo::Documento2>("cte 1"), nullptr, new Noted<cargo::Documento2>("cte 2")});
             return p;
         }, "cte 1 (0 dates, 0 decimals)\ncte 2 (0 dates, 0 decimals)\nnfse (0 dates, 0 decimals)\n"},
        {"a fit-in loading: orders with their products, then the single records", [] {
             auto* c = new cargo::Carregamento4;
             // The four single records are set in another order than the one expected of their
             // release: filial, motorista, transportador, veiculo.
             c->SetVeiculo(new Noted<cargo::Veiculo4>("veiculo"));
             c->SetTransportador(new Noted<cargo::Empresa3>("transportador"));
             c->SetFilial(new Noted<cargo::Filial4>("filial"));
             c->SetMotorista(new Noted<cargo::Motorista6>("motorista"));
             auto* pedido = new Noted<cargo::Pedido8>("pedido");
             auto* produto = new Noted<cargo::Produto4>("produto");
             // The two decimals belong to the product, so pedido and produto both log 2 and
             // filial, freed after them, logs 0.
             produto->SetPeso(new TXSDecimal);
             produto->SetQuantidade(new TXSDecimal);
             pedido->SetProdutos({produto});
             c->SetPedidos({pedido});
             return c;
         }, "pedido (0 dates, 2 decimals)\nproduto (0 dates, 2 decimals)\nfilial (0 dates, 0 decimals)\n"
            "motorista (0 dates, 0 decimals)\ntransportador (0 dates, 0 decimals)\nveiculo (0 dates, 0 decimals)\n"},
        {"a booking: the status tree, then the portage tree; nil members skipped", [] {
             auto* b = new cargo::Booking2;
             auto* maritimo = new Noted<cargo::BookingStatusMaritme2>("status maritimo");
             // The one date in the status tree. With the ten of the freight below, 11 are alive
             // when status and status maritimo are freed, and 10 when the portage tree follows.
             maritimo->SetStatusDateTime(new TXSDateTime);
             auto* status = new Noted<cargo::BookingStatus2>("status");
             status->SetStatusMaritme(maritimo);
             auto* frete = new Noted<cargo::BookingPortageFreight2>("frete");
             // Ten dates on one record, from BookingDate to DraftDeadline; if one were not freed,
             // the check for zero living dates after the case would fail.
             frete->SetBookingDate(new TXSDateTime);
             frete->SetPortOfLoadingETS(new TXSDateTime);
             frete->SetPortOfDischargeETA(new TXSDateTime);
             frete->SetRevisionOfDeparture(new TXSDateTime);
             frete->SetDeparture(new TXSDateTime);
             frete->SetRevisionArrival(new TXSDateTime);
             frete->SetFinalArrival(new TXSDateTime);
             frete->SetGateOutDestination(new TXSDateTime);
             frete->SetCargoDeadline(new TXSDateTime);
             frete->SetDraftDeadline(new TXSDateTime);
             auto* portage = new Noted<cargo::BookingPortage2>("portage");
             portage->SetFreight(frete);
             // Portage is given to the booking before the status, and is still freed after it.
             // Container stays unassigned and is skipped.
             b->SetPortage(portage);
             b->SetStatus(status);
             return b;
         }, "status (11 dates, 0 decimals)\nstatus maritimo (11 dates, 0 decimals)\nportage (10 dates, 0 decimals)\n"
            "frete (10 dates, 0 decimals)\n"},
        {"a carrier's cargo: drivers, orders with what they own, then cargo type, carrier and vehicle", [] {
             auto* c = new cargo::Carga4;
             c->SetVeiculo(new Noted<cargo::Veiculo4>("veiculo"));
             c->SetTipoCarga(new Noted<cargo::TipoCargaEmbarcador2>("tipo"));
             c->SetTransportador(new Noted<cargo::Empresa3>("transportador"));
             auto* pedido = new Noted<cargo::Pedido7>("pedido");
             // The sender belongs to the order, so it is logged between pedido and the cargo's own
             // single records.
             pedido->SetRemetente(new Noted<cargo::Pessoa2>("remetente"));
             c->SetPedidos({pedido});
             // Drivers are set last but freed first: both lists go before the single records, and
             // Motoristas comes before Pedidos.
             c->SetMotoristas({new Noted<cargo::Motorista6>("motorista")});
             return c;
         }, "motorista (0 dates, 0 decimals)\npedido (0 dates, 0 decimals)\nremetente (0 dates, 0 decimals)\n"
            "tipo (0 dates, 0 decimals)\ntransportador (0 dates, 0 decimals)\nveiculo (0 dates, 0 decimals)\n"},
        {"a grouped cargo's children", [] {
             auto* g = new cargo::CargaAgrupadaAguardandoIntegracao2;
             // List items are freed from the first to the last.
             g->SetCargasFilhas({new Noted<cargo::CargaFilhaAguardandoIntegracao2>("filha 1"),
                                 new Noted<cargo::CargaFilhaAguardandoIntegracao2>("filha 2"),
                                 new Noted<cargo::CargaFilhaAguardandoIntegracao2>("filha 3")});
             return g;
         }, "filha 1 (0 dates, 0 decimals)\nfilha 2 (0 dates, 0 decimals)\nfilha 3 (0 dates, 0 decimals)\n"},
        {"a loading page's envelope: the page, then its three records", [] {
             auto* page = new Noted<cargo::PaginacaoOfCarregamentoYCIsJlsP2>("pagina");
             page->SetItens({new Noted<cargo::Carregamento3>("carregamento 1"), new Noted<cargo::Carregamento3>("carregamento 2"),
                             new Noted<cargo::Carregamento3>("carregamento 3")});
             auto* e = new cargo::RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU2;
             // The envelope owns the page and the page owns the loadings, so one delete frees them
             // together, the page logging before its three records.
             e->SetObjeto(page);
             return e;
         }, "pagina (0 dates, 0 decimals)\ncarregamento 1 (0 dates, 0 decimals)\ncarregamento 2 (0 dates, 0 decimals)\n"
            "carregamento 3 (0 dates, 0 decimals)\n"},
        {"an envelope of a page of int: the page, which owns nothing", [] {
             auto* page = new Noted<cargo::PaginacaoOfint2>("pagina de int");
             // Ints are held by value, so the page is the one object below the envelope.
             page->SetItens({1, 2, 3});
             auto* e = new cargo::RetornoOfPaginacaoOfint51p1vPsU2;
             e->SetObjeto(page);
             return e;
         }, "pagina de int (0 dates, 0 decimals)\n"},
        {"cancellation details: nothing to free but themselves", [] {
             auto* c = new cargo::CargaCancelamento4;
             // An enumeration and a text are held by value; the expected log is empty, and the row
             // checks that the record itself leaves the counts as they were.
             c->SetSituacaoCancelamento(cargo::RetornoSolicitacaoCancelamento::EmCancelamento);
             c->SetUsuarioZererorozivar("joao");
             return c;
         }, ""},
        {"an envelope of strings: nothing to free but itself", [] {
             auto* e = new cargo::RetornoOfArrayOfstringuHEDJ7Dj2;
             e->SetObjeto({"a", "b"});
             return e;
         }, ""},
    };
    // Records are compared with a baseline, as others may be alive in the program; dates and
    // decimals are compared with zero.
    const int base = TRemotable::LiveCount();
    // Removes what an earlier test may have left in the log, so that the first case starts empty.
    gFreed.clear();
    for (const Case& c : cases) {
        // Deletes through TRemotable, which runs the whole chain of destructors because the
        // destructor is virtual.
        delete c.make();
        // Reading the log also clears it, so an entry of this case cannot turn up in the next one.
        EXPECT_EQ(FreedList(), QString::fromUtf8(c.freed)) << c.what;
        EXPECT_EQ(TRemotable::LiveCount(), base) << c.what;
        EXPECT_EQ(TXSDateTime::LiveCount(), 0) << c.what;
        EXPECT_EQ(TXSDecimal::LiveCount(), 0) << c.what;
    }
}

} // namespace soap_cargo_endpoint_test
