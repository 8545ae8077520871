// The cargo endpoint's interface as the registries hold it, against the service's table of operations:
// order, SOAP actions, return elements and flags, every parameter's kind and type as the runtime
// sees it, and the namespace, item name and flags registered for it.
#include "platform/net/soap.h"
#include "soap/WSCargas.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace korvel::net::soap;
namespace cargo = korvel::soap::WSCargas;

namespace {

// Prefix for contract, array and enumeration namespaces; the table's clr column holds only what
// follows it. The trailing slash belongs here because the clr entries, such as
// Dominio.Enumeradores, start without one.
const QString kDc = QStringLiteral("http://schemas.datacontract.org/2004/07/");
// Used whole rather than as a prefix: a clr entry of "arrays" is swapped for this value. In the
// table that applies to the ArrayOfint parameters, for example ProtocoloCargas of AgruparCargas.
const QString kArraysNs = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
// Namespace of the interface itself. The expected action of each operation is built from it too,
// so a change here affects both the namespace check and the action checks.
const QString kTempuri = QStringLiteral("http://tempuri.org/");

// One entry feeds two comparisons. The name and type are held against the operation's ParamInfo,
// while clr, item and nillable decide whether the parameter should have a registration and what it
// should contain. Scalars leave clr and item null, which ExpectedRegistration turns into empty
// text.
struct Param {
    const char* name;
    // For anything but a scalar this must equal the name in the runtime's info record exactly,
    // digits included. Protocolos3 and Protocolos4 both occur in the table with different
    // namespaces, so changing a digit means naming another type.
    const char* type;  // a scalar by its XML Schema name, else the contract, array or enumeration
    const char* clr;   // namespace of a contract, array or enumeration ("arrays": serialization arrays)
    // Null unless the type is an array. It can't be worked out by cutting "ArrayOf" from the type:
    // ArrayOfProtocolos2 has items named Protocolos, without the digit.
    const char* item;  // item element name of an array
    // Has to be stated per parameter because the type doesn't settle it. CriarFaixaTemperatura
    // takes faixaInicial as a decimal that may not be nil, while AtualizarFaixaTemperatura takes
    // the same name and type as nillable. For a scalar, false means that no registration is
    // expected at all.
    bool nillable;
};

// Expected shape of one operation. The entry at index i is compared with operation i of the
// interface and with method i of its registration, so the order of the table is itself part of
// what is tested.
struct Operation {
    // Counts from 1 and must be the array index plus 1. Inserting an operation in the middle
    // therefore means renumbering the ones after it, and a misplaced entry is caught before its
    // contents are compared.
    int place;
    const char* name;
    // Name of the result's contract as the runtime holds it. No namespace is stored beside it
    // because all results are expected in the same one, DUV.WebService.
    const char* result;
    // In declaration order, since parameters are matched by index. The list is empty for an
    // operation without parameters, such as BuscarCargasPorTransportador.
    std::vector<Param> params;
};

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

// Separates the two ways a type is checked: a scalar by its Kind, anything else by the name in its
// info record. A new scalar type in the table has to be added both here and in ScalarKind,
// otherwise it would be looked up as a named type or taken for a decimal.
bool IsScalar(const QString& type) {
    return type == "string" || type == "int" || type == "boolean" || type == "decimal";
}

// Call this only after IsScalar has accepted the type. Whatever is not string, int or boolean
// comes back as Decimal, so a contract name passed in would also give Decimal instead of an error.
Kind ScalarKind(const QString& type) {
    if (type == "string") return Kind::String;
    if (type == "int") return Kind::Int;
    if (type == "boolean") return Kind::Boolean;
    return Kind::Decimal;
}

// The runtime's type name of a parameter or result.
QString TypeName(const ParamInfo& p) {
    // The kind tells which info record the untyped pointer refers to, so the cast in each case
    // must match its kind. Reading the pointer as another record type would be undefined
    // behaviour.
    switch (p.kind) {
    case Kind::Contract: return static_cast<const ClassInfo*>(p.type)->name;
    case Kind::Array: return static_cast<const ArrayInfo*>(p.type)->name;
    case Kind::Enumeration: return static_cast<const EnumInfo*>(p.type)->name;
    // Scalars have no named record and give an empty string. An empty string equals no type name
    // in the table, so a scalar found where a contract is expected shows up as a failed
    // comparison.
    default: return {};
    }
}

// Flattens a registration into one line of text so that a whole parameter list can be compared as
// a QStringList and a mismatch prints readably. The field order and the separators must stay in
// step with the patterns in ExpectedRegistration.
QString Row(const RegisteredParam& p) {
    // The four strings go into a single arg call, which fills %1 to %4 in one pass, so a percent
    // sequence inside one of them is not replaced by another. The flags then take the remaining
    // %5.
    return QString("%1|%2|%3|%4|%5").arg(p.name, p.externalName, p.ns, p.itemName).arg(p.flags);
}

// What the registration of a parameter carries: contracts, arrays and the values the service
// lets be nil are nillable; an enumeration has its namespace alone; int, boolean and decimal
// values that may not be nil are not registered.
QStringList ExpectedRegistration(const Operation& op) {
    // Rows follow parameter order with the result last. The test compares the lists as wholes, so
    // a missing, extra or reordered registration fails just as a wrong field does.
    QStringList rows;
    // A non-nillable scalar matches neither branch and adds no row. InformarSeparacaoMercadoria
    // has two such ints and a boolean, so its expected list is just the result row.
    for (const Param& p : op.params) {
        // Three cases: a null clr gives an empty namespace, as for a nillable string; "arrays"
        // gives the serialization namespace; any other text is appended to kDc. The null test must
        // come first, because the later steps build a string from the pointer.
        const QString ns = !p.clr ? QString() : QString(p.clr) == "arrays" ? kArraysNs : kDc + p.clr;
        // In the table this branch is reached by one parameter, forma of AverbarCarga, the
        // FormaAverbacaoCTE enumeration. Its row has the namespace, empty external and item names,
        // and flags 0. A nillable enumeration would go to the second branch and carry kNillable.
        if (!IsScalar(p.type) && !p.nillable)
            rows << QString("%1||%2||0").arg(p.name, ns);
        else if (p.nillable)
            rows << QString("%1||%2|%3|%4").arg(p.name, ns, p.item ? p.item : "").arg(kNillable);
    }
    // The result is registered as one more parameter, named after the operation: FecharCarga gives
    // FecharCargaResult. It is added for all operations, so even one without parameters has
    // exactly one row.
    rows << QString("%1Result||%2||%3").arg(op.name, kDc + "DUV.WebService").arg(kNillable);
    return rows;
}

} // namespace

// Checks the settings that belong to the interface as a whole. The per-operation checks in the
// next test build on them, since each action comes from the template registered here.
TEST(SoapCargoInterface, TheInterfaceIsRegisteredInDocumentStyleWithItsActionTemplate) {
    const RegisteredInterface* r = InvRegistry().Find(cargo::ICargas_Info);
    // Find reports an unknown interface as null. The assertion ends the test at that point,
    // because each check below reads through the pointer.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->unit, "WSCargas");
    EXPECT_EQ(QString(cargo::ICargas_Info.name), "ICargas");
    EXPECT_EQ(QString(cargo::ICargas_Info.guid), "{84AE44A1-D31A-3469-0250-07F89224BC94}");
    EXPECT_EQ(r->ns, kTempuri);
    EXPECT_EQ(r->encoding, "utf-8");
    // A null QString equals an empty one in Qt, so this and the next check accept either form of
    // "nothing registered".
    EXPECT_EQ(r->documentation, QString());
    EXPECT_EQ(r->externalName, QString());
    // Compared for equality rather than tested as a bit: document style must be the sole option
    // set, and any additional flag fails.
    EXPECT_EQ(r->options, unsigned(ioDocument));
    // The template keeps its placeholder in the registry; the name is filled in when ActionFor is
    // asked for an operation. The next check shows the result for AdicionarCarga.
    EXPECT_EQ(r->soapAction, "http://tempuri.org/ICargas/%operationName%");
    EXPECT_EQ(r->ActionFor("AdicionarCarga"), "http://tempuri.org/ICargas/AdicionarCarga");
}

// Walks three parallel sequences by one index: the expected table, the interface's operation
// records and the registered methods. The records supply names, kinds and types, while the
// registration supplies namespaces, item names and flags.
TEST(SoapCargoInterface, EveryOperationHasItsPlaceActionReturnElementAndParameters) {
    const RegisteredInterface* r = InvRegistry().Find(cargo::ICargas_Info);
    ASSERT_NE(r, nullptr);
    // The three lengths are asserted before the loop because it indexes all of them with the same
    // i. With differing lengths it would read past the end of the shortest.
    ASSERT_EQ(std::size(kOperations), 101u);
    ASSERT_EQ(cargo::ICargas_Info.operationCount, 101);
    ASSERT_EQ(r->methods.size(), 101u);
    // Totals over the whole interface, compared after the loop. They are counted from the
    // runtime's data rather than from the table, so they also guard against a mistake made in the
    // table and the registration alike.
    int parameters = 0, registered = 0, results = 0, withoutParameters = 0;
    for (size_t i = 0; i < std::size(kOperations); ++i) {
        const Operation& want = kOperations[i];
        // A wrong place stops the test, since from there on each operation would be compared with
        // another one's data and the failures would mean little.
        ASSERT_EQ(want.place, int(i) + 1);
        const OperationInfo& op = cargo::ICargas_Info.operations[i];
        const RegisteredMethod& m = r->methods[i];
        // Adds the operation's name to any failure below it in this pass, including those whose
        // own message names just a parameter or nothing.
        SCOPED_TRACE(want.name);
        EXPECT_EQ(QString(op.name), want.name);
        EXPECT_EQ(m.name, want.name);
        EXPECT_EQ(m.externalName, QString());
        EXPECT_EQ(m.returnName, QString(want.name) + "Result");
        // The return element is optional as well as nillable here, whereas the result's row among
        // the parameters carries kNillable alone. The two flag values are separate expectations
        // and are not meant to be equal.
        EXPECT_EQ(m.returnFlags, unsigned(kOptional | kNillable));
        EXPECT_EQ(r->ActionFor(want.name), kTempuri + "ICargas/" + want.name);
        EXPECT_TRUE(op.hasResult);
        // Checked along with the name because TypeName picks its cast by kind: an array or
        // enumeration with the same name would otherwise pass.
        EXPECT_EQ(op.result.kind, Kind::Contract);
        EXPECT_EQ(TypeName(op.result), want.result);

        // Has to stop the test on a mismatch, since the loop indexes the expected list up to the
        // runtime's count.
        ASSERT_EQ(op.paramCount, int(want.params.size()));
        for (int p = 0; p < op.paramCount; ++p) {
            const ParamInfo& got = op.params[p];
            const Param& exp = want.params[size_t(p)];
            EXPECT_EQ(QString(got.name), exp.name);
            EXPECT_EQ(got.dir, ParamDir::In) << exp.name;
            // Kind alone is compared for scalars, and it says nothing about nil. The decimals of
            // CriarFaixaTemperatura and AtualizarFaixaTemperatura look the same here; they differ
            // in the registration rows compared further down.
            if (IsScalar(exp.type)) {
                EXPECT_EQ(got.kind, ScalarKind(exp.type)) << exp.name;
            } else {
                EXPECT_EQ(TypeName(got), exp.type) << exp.name;
            }
        }
        // Compares the full registration in one go. For AverbarCarga, with seven parameters, four
        // rows are expected: numeroBooking, numeroOrgemServico, forma and the result. The three
        // ints and the decimal novoValorMercadoria leave no row.
        QStringList rows;
        for (const RegisteredParam& p : m.params) rows << Row(p);
        EXPECT_EQ(rows, ExpectedRegistration(want));
        parameters += op.paramCount;
        // One is taken off for the result's row, so AverbarCarga adds 3. A method with no rows at
        // all would add -1 here and nothing to results, which puts both totals off.
        registered += int(m.params.size()) - 1;
        results += m.params.empty() ? 0 : 1;
        withoutParameters += op.paramCount == 0 ? 1 : 0;
    }
    // Reached only if no assertion stopped the loop, so the totals always cover all 101
    // operations. The gap between 157 parameters and 86 registered ones is the 71 scalars that may
    // not be nil.
    EXPECT_EQ(parameters, 157);
    // Made up of 85 nillable parameters and the one enumeration.
    EXPECT_EQ(registered, 86);
    EXPECT_EQ(results, 101);
    // These are the operations at places 20, 37, 78 and 93.
    EXPECT_EQ(withoutParameters, 4);
}

// Takes a census of the types the unit registers. A type added, dropped or moved to another
// category changes a total even if no operation refers to it directly.
TEST(SoapCargoInterface, TheUnitRegistersItsWholeTypeSetWithTheItemNamesOfArrayMembers) {
    int classes = 0, enums = 0, arrays = 0, itemNames = 0, memberClasses = 0;
    std::set<QString> names;
    for (const RegisteredType& t : RemClassRegistry().Types()) {
        // The registry is shared between units, so types from elsewhere are skipped; otherwise the
        // totals would depend on what else is linked into the test program.
        if (t.unit != "WSCargas") continue;
        // insert reports false in second when the name is already there. One set serves all
        // categories, so a class and an array sharing a name would also fail.
        EXPECT_TRUE(names.insert(t.name).second) << qPrintable(t.name) << " is registered once";
        switch (t.category) {
        case TypeCategory::Class: {
            ++classes;
            const auto& cls = *static_cast<const ClassInfo*>(t.info);
            // A class that points to a member class is counted and then left; this break leaves
            // the switch, not the loop. Classes with a null pointer hold the members themselves,
            // and they alone are searched for item names.
            if (cls.memberClass) break;
            ++memberClasses;
            // An array member counts when the registry holds an external name for it, which is
            // where its item name is kept. Members of other kinds, and arrays without such a name,
            // are passed over.
            for (int m = 0; m < cls.memberCount; ++m)
                if (cls.members[m].kind == Kind::Array &&
                    !RemClassRegistry().ExternalPropName(cls, cls.members[m].name).isEmpty())
                    ++itemNames;
            break;
        }
        case TypeCategory::Enumeration: ++enums; break;
        case TypeCategory::Array: ++arrays; break;
        // No aliases are expected from this unit, so one fails at once under its own name instead
        // of silently escaping the totals.
        case TypeCategory::Alias: ADD_FAILURE() << qPrintable(t.name); break;
        }
    }
    // Together with the next check this splits the classes evenly: 234 hold members themselves and
    // the other 234 point to a member class.
    EXPECT_EQ(classes, 468);
    EXPECT_EQ(memberClasses, 234);
    // The sum and the array count fix the number of enumerations as well: 180 less 89 leaves 91.
    EXPECT_EQ(enums + arrays, 180);
    EXPECT_EQ(arrays, 89);
    EXPECT_EQ(itemNames, 117);
}

// Ties the operation records to the type registry. The names matched earlier are plain text,
// whereas here the record's own address must be registered, and by this unit.
TEST(SoapCargoInterface, EveryTypeThatAnOperationNamesIsRegisteredInTheUnitsOwnSet) {
    for (int i = 0; i < cargo::ICargas_Info.operationCount; ++i) {
        const OperationInfo& op = cargo::ICargas_Info.operations[i];
        // Starts with the result, then adds the parameters that have a type record. Scalars carry
        // a null type and are left out, so for FecharCarga just the result is looked up.
        std::vector<const void*> used{op.result.type};
        for (int p = 0; p < op.paramCount; ++p)
            if (op.params[p].type) used.push_back(op.params[p].type);
        for (const void* type : used) {
            // Looked up by the address of the info record, so a type of the same name registered
            // from a different record would not satisfy this.
            const RegisteredType* t = RemClassRegistry().Find(type);
            // Stops the test on the first unregistered type. As the result is among the types
            // looked up, this also ensures that the second lookup of it below can be dereferenced.
            ASSERT_NE(t, nullptr) << op.name;
            EXPECT_EQ(t->unit, "WSCargas") << op.name;
        }
        // Every result is a member class registered in the namespace of the envelopes.
        const RegisteredType* result = RemClassRegistry().Find(op.result.type);
        EXPECT_EQ(result->ns, kDc + "DUV.WebService") << op.name;
        // A null pointer marks the class as holding the members itself, the same distinction the
        // census above makes. The cast depends on results being contracts, which the operation
        // test checks through their kind.
        EXPECT_EQ(static_cast<const ClassInfo*>(op.result.type)->memberClass, nullptr) << op.name;
    }
}
