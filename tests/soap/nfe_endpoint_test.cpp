// The NF-e endpoint: its interface as the registries hold it against the service's table of
// operations, its type set against the tables of its records, arrays and enumerations, its
// operations called through the SOAP client against a fake service on 127.0.0.1, and the records
// it shares with the cargo endpoint under its own names. One source, so that the proxy's header is
// compiled once here.
#include "endpoint_table.h"
#include "platform/net/soap.h"
#include "soap/WSNFe.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_nfe_endpoint_test {

using namespace korvel::net::soap;
using korvel::test::FakeService;
using soaptest::kDc;
using soaptest::Result;
using soaptest::Wrapped;
namespace nfe = korvel::soap::WSNFe;

namespace {

// The service's operations in interface order.
const soaptest::Operation kOperations[] = {
    {1, "BuscarNotasFiscaisVinculadas", "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2", {
        {"protocoloCarga", "int", nullptr, nullptr, false},
        {"protocoloPedido", "int", nullptr, nullptr, false},
        {"chaveCTe", "string", nullptr, nullptr, true},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {2, "EnviarStreamImagemCanhoto", "RetornoOfstring2", {
        {"imagem", "StreamBody", "message", nullptr, false}}},
    {3, "EnviarImagemCanhotoLeituraOCR", "RetornoOfboolean2", {
        {"usuario", "int", nullptr, nullptr, false},
        {"tokenImagem", "string", nullptr, nullptr, true}}},
    {4, "EnviarImagemCanhoto", "RetornoOfboolean2", {
        {"latitude", "string", nullptr, nullptr, true},
        {"longitude", "string", nullptr, nullptr, true},
        {"usuario", "int", nullptr, nullptr, false},
        {"canhoto", "int", nullptr, nullptr, false},
        {"tokenImagem", "string", nullptr, nullptr, true},
        {"dataEntregaNotaCliente", "dateTime", nullptr, nullptr, true},
        {"chaveNFe", "string", nullptr, nullptr, true},
        {"numeroNota", "int", nullptr, nullptr, false},
        {"serieNota", "int", nullptr, nullptr, false},
        {"cnpjCpfEmissor", "string", nullptr, nullptr, true}}},
    {5, "BuscarCargasAguardandoNotasFiscais", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false},
        {"codigoTipoOperacao", "string", nullptr, nullptr, true}}},
    {6, "ConfirmarRecebimentoCargaAguardandoNotasFiscais", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {7, "EnviarArquivoXMLNFe", "RetornoOfstring2", {
        {"arquivo", "StreamBody", "message", nullptr, false}}},
    {8, "IntegrarNotasFiscais", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"TokensXMLNotasFiscais", "ArrayOfTokenNF", "Dominio.ObjetosDeValor.Embarcador.NFe", "TokenNF", true}}},
    {9, "IntegrarNotasFiscaisComAverbacaoeValePedagio", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"TokensXMLNotasFiscais", "ArrayOfTokenNF", "Dominio.ObjetosDeValor.Embarcador.NFe", "TokenNF", true},
        {"Averbacao", "Averbacao2", "Dominio.ObjetosDeValor.Embarcador.Carga", nullptr, true},
        {"ValePedagio", "ValePedagio2", "Dominio.ObjetosDeValor.MDFe", nullptr, true}}},
    {10, "IntegrarNotaFiscal", "RetornoOfint2", {
        {"tokenXML", "TokenNF2", "Dominio.ObjetosDeValor.Embarcador.NFe", nullptr, true}}},
    {11, "InformarCancelamentoNotaFiscal", "RetornoOfboolean2", {
        {"protocoloNFe", "int", nullptr, nullptr, false}}},
    {12, "IntegrarNotaFiscalPorPedido", "RetornoOfboolean2", {
        {"Pedido", "Pedido2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"TokenXMLNotaFiscal", "TokenNF2", "Dominio.ObjetosDeValor.Embarcador.NFe", nullptr, true}}},
    {13, "SolicitarNotasFiscais", "RetornoOfboolean2", {
        {"protocoloCarga", "int", nullptr, nullptr, false}}},
    {14, "BuscarCanhotosAvulsos", "RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {15, "BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario", "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {16, "ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario", "RetornoOfboolean2", {
        {"protocoloNFe", "int", nullptr, nullptr, false}}},
    {17, "ExcluirNotaFiscalPorChave", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"chaveNFe", "string", nullptr, nullptr, true}}},
    {18, "ExcluirNotaFiscal", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"protocoloNotaFiscal", "int", nullptr, nullptr, false}}},
    {19, "RemoverNotaFiscal", "RetornoOfboolean2", {
        {"notaFiscal", "NotaFiscal3", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true}}},
    {20, "InformarNotasFiscaisPorNumeroControle", "RetornoOfboolean2", {
        {"notasFiscais", "ArrayOfNotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal", true},
        {"NumeroControle", "string", nullptr, nullptr, true}}},
    {21, "InformarDadosContabeisNotaFiscal", "RetornoOfboolean2", {
        {"notasFiscais", "ArrayOfNotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal", true}}},
    {22, "IntegrarDadosNotasFiscais", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"notasFiscais", "ArrayOfNotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal", true}}},
    {23, "EnviarStreamImagemOcorrencia", "RetornoOfstring2", {
        {"imagem", "StreamBody", "message", nullptr, false}}},
    {24, "EnviarDigitalizacaoCanhoto", "RetornoOfboolean2", {
        {"canhotoIntegracao", "Canhoto2", "Dominio.ObjetosDeValor.Embarcador.NFe", nullptr, true}}},
    {25, "EnviarImagemOcorrencia", "RetornoOfboolean2", {
        {"usuario", "int", nullptr, nullptr, false},
        {"ocorrencia", "int", nullptr, nullptr, false},
        {"tokenImagem", "string", nullptr, nullptr, true}}},
    {26, "BuscarCanhotosNotasFiscaisDigitalizados", "RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {27, "ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais", "RetornoOfboolean2", {
        {"protocolo", "int", nullptr, nullptr, false}}},
    {28, "BuscarCanhoto", "RetornoOfCanhotoNotaFiscal6G1AQy_Sx2", {
        {"protocolo", "int", nullptr, nullptr, false}}},
    {29, "BuscarCanhotoPorChaveNFe", "RetornoOfCanhotoNotaFiscal6G1AQy_Sx2", {
        {"chaveNFe", "string", nullptr, nullptr, true}}},
    {30, "SolicitarCancelamentoDoPedido", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2", {
        {"protocoloIntegracaoPedido", "int", nullptr, nullptr, false},
        {"motivoDoCancelamento", "string", nullptr, nullptr, true}}},
    {31, "EnvioNFeColeta", "RetornoOfboolean2", {
        {"numeroOS", "string", nullptr, nullptr, true},
        {"numeroContainer", "string", nullptr, nullptr, true},
        {"taraContainer", "decimal", nullptr, nullptr, false},
        {"listaLacres", "ArrayOfstring", "arrays", "string", true},
        {"listaChaves", "ArrayOfstring", "arrays", "string", true}}},
    {32, "BuscarNotasPorNumeroCarga", "RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU2", {
        {"numerosCarga", "ArrayOfstring", "arrays", "string", true},
        {"dataCriacaoCargaInicial", "string", nullptr, nullptr, true},
        {"dataCriacaoCargaFinal", "string", nullptr, nullptr, true},
        {"codigoIntegracaoFilial", "string", nullptr, nullptr, true},
        {"destinatario", "string", nullptr, nullptr, true},
        {"codigoTipoOperacao", "string", nullptr, nullptr, true}}},
    {33, "EnviarXMLNotaFiscal", "RetornoOfstring2", {
        {"arquivo", "StreamBody", "message", nullptr, false}}},
    {34, "VincularNotaFiscal", "RetornoOfboolean2", {
        {"protocolo", "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"listaNotasFiscaisChaves", "ArrayOfNotaFiscalChave", "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscalChave", true}}},
};

// The endpoint's contract pairs: the platform's shared records, those under other names, the
// endpoint's own records, pages and envelopes.
const soaptest::Pair kPairs[] = {
    {"Empresa4", "Empresa2", "Empresa", "Dominio.ObjetosDeValor"},
    {"Endereco2", "Endereco", "Endereco", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"EnderecoDadosComplementares2", "EnderecoDadosComplementares", "EnderecoDadosComplementares", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"Localidade2", "Localidade", "Localidade", "Dominio.ObjetosDeValor"},
    {"MesoRegiao2", "MesoRegiao", "MesoRegiao", "Dominio.ObjetosDeValor.WebService"},
    {"Pais2", "Pais", "Pais", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"Regiao2", "Regiao", "Regiao", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"Componente2", "Componente", "Componente", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"ComponenteAdicional2", "ComponenteAdicional", "ComponenteAdicional", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"FreteValor2", "FreteValor", "FreteValor", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"ICMS2", "ICMS", "ICMS", "Dominio.ObjetosDeValor.Embarcador.ICMS"},
    {"ISS2", "ISS", "ISS", "Dominio.ObjetosDeValor.Embarcador.ISS"},
    {"PlanoDeConta2", "PlanoDeConta", "PlanoDeConta", "Dominio.ObjetosDeValor.Embarcador.Financeiro"},
    {"Anexo2", "Anexo", "Anexo", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Averbacao2", "Averbacao", "Averbacao", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"CargaPedidoProduto2", "CargaPedidoProduto", "CargaPedidoProduto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"CentroCusto2", "CentroCusto", "CentroCusto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Container2", "Container", "Container", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"DivisaoCapacidadeModeloVeicular2", "DivisaoCapacidadeModeloVeicular", "DivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ModeloVeicular2", "ModeloVeicular", "ModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"MotoristaContato2", "MotoristaContato", "MotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Navio2", "Navio", "Navio", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Porto2", "Porto", "Porto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"PropostaComercial2", "PropostaComercial", "PropostaComercial", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Schedule2", "Schedule", "Schedule", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TerminalPorto2", "TerminalPorto", "TerminalPorto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TipoCargaEmbarcador2", "TipoCargaEmbarcador", "TipoCargaEmbarcador", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TipoContainer2", "TipoContainer", "TipoContainer", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TipoOperacao2", "TipoOperacao", "TipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Transbordo2", "Transbordo", "Transbordo", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Viagem2", "Viagem", "Viagem", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Banco2", "Banco", "Banco", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Certificado2", "Certificado", "Certificado", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"DadosBancarios2", "DadosBancarios", "DadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Empresa3", "Empresa", "Empresa", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"GrupoPessoa2", "GrupoPessoa", "GrupoPessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Marca2", "Marca", "Marca", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Modelo2", "Modelo", "Modelo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Pessoa2", "Pessoa", "Pessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Proprietario2", "Proprietario", "Proprietario", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"SegmentoVeiculo2", "SegmentoVeiculo", "SegmentoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"TecnologiaRastreador2", "TecnologiaRastreador", "TecnologiaRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"TipoComunicacaoRastreador2", "TipoComunicacaoRastreador", "TipoComunicacaoRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Canhoto2", "Canhoto", "Canhoto", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"Filiais2", "Filiais", "Filiais", "Dominio.ObjetosDeValor.WebService.Pedido"},
    {"FinalidadeProduto2", "FinalidadeProduto", "FinalidadeProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"Lote2", "Lote", "Lote", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"MarcaProduto2", "MarcaProduto", "MarcaProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"NotaFiscalContabilizacao2", "NotaFiscalContabilizacao", "NotaFiscalContabilizacao", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"Organizacao2", "Organizacao", "Organizacao", "Dominio.ObjetosDeValor.WebService.Pedido"},
    {"ProdutoDivisaoCapacidade2", "ProdutoDivisaoCapacidade", "ProdutoDivisaoCapacidade", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"TipoEmbalagem2", "TipoEmbalagem", "TipoEmbalagem", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"Volume2", "Volume", "Volume", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"Protocolos4", "Protocolos", "Protocolos", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"Equipamento2", "Equipamento", "Equipamento", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"NotaFiscal3", "NotaFiscal", "NotaFiscal", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CentroResultado2", "CentroResultado", "CentroResultado", "Dominio.ObjetosDeValor.Embarcador.Financeiro"},
    {"EnderecoProduto2", "EnderecoProduto", "EnderecoProduto", "Dominio.ObjetosDeValor.Embarcador.Produtos"},
    {"Filial2", "Filial", "Filial", "Dominio.ObjetosDeValor.Embarcador.Filial"},
    {"LinhaSeparacao2", "LinhaSeparacao", "LinhaSeparacao", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"Produto2", "Produto", "Produto", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"Veiculo2", "Veiculo", "Veiculo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Motorista2", "Motorista", "Motorista", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"NotaFiscal4", "NotaFiscal2", "NotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"UnidadeDeMedida2", "UnidadeDeMedida", "UnidadeDeMedida", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Pedido2", "Pedido", "Pedido", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"TokenNF2", "TokenNF", "TokenNF", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"NotaFiscalChave2", "NotaFiscalChave", "NotaFiscalChave", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"DadosNotaFiscal2", "DadosNotaFiscal", "DadosNotaFiscal", "Dominio.ObjetosDeValor.WebService.NFe"},
    {"CanhotoNotaFiscal2", "CanhotoNotaFiscal", "CanhotoNotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"CanhotoAvulso2", "CanhotoAvulso", "CanhotoAvulso", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"ValePedagio2", "ValePedagio", "ValePedagio", "Dominio.ObjetosDeValor.MDFe"},
    {"PaginacaoOfNotaFiscal6G1AQy_Sx2", "PaginacaoOfNotaFiscal6G1AQy_Sx", "PaginacaoOfNotaFiscal6G1AQy_Sx", "DUV.WebService"},
    {"PaginacaoOfCanhoto6G1AQy_Sx2", "PaginacaoOfCanhoto6G1AQy_Sx", "PaginacaoOfCanhoto6G1AQy_Sx", "DUV.WebService"},
    {"PaginacaoOfCanhotoAvulso6G1AQy_Sx2", "PaginacaoOfCanhotoAvulso6G1AQy_Sx", "PaginacaoOfCanhotoAvulso6G1AQy_Sx", "DUV.WebService"},
    {"PaginacaoOfDadosNotaFiscalgj5B5PAD2", "PaginacaoOfDadosNotaFiscalgj5B5PAD", "PaginacaoOfDadosNotaFiscalgj5B5PAD", "DUV.WebService"},
    {"PaginacaoOfProtocolosVQbIXuKl2", "PaginacaoOfProtocolosVQbIXuKl", "PaginacaoOfProtocolosVQbIXuKl", "DUV.WebService"},
    {"RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2", "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU", "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU2", "RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU", "RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2", "RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU", "RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU2", "RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU", "RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU", "DUV.WebService"},
    {"RetornoOfCanhotoNotaFiscal6G1AQy_Sx2", "RetornoOfCanhotoNotaFiscal6G1AQy_Sx", "RetornoOfCanhotoNotaFiscal6G1AQy_Sx", "DUV.WebService"},
    {"RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU", "DUV.WebService"},
    {"RetornoOfint2", "RetornoOfint", "RetornoOfint", "DUV.WebService"},
    {"RetornoOfstring2", "RetornoOfstring", "RetornoOfstring", "DUV.WebService"},
    {"RetornoOfboolean2", "RetornoOfboolean", "RetornoOfboolean", "DUV.WebService"},
    {"RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX", "DUV.WebService"},
};

// Each row gives the C++ array name, the contract of its elements, the name used on the wire and
// the namespace. The C++ and wire names part in one place: ArrayOfNotaFiscal2 holds NotaFiscal3
// but travels as ArrayOfNotaFiscal in the cargo namespace, while the plain ArrayOfNotaFiscal holds
// NotaFiscal4 in the NF-e namespace. Swapping the two rows' element types would describe invoices
// of the wrong namespace. The last two rows have built-in element types, so they name no row of
// kPairs.
const soaptest::Arr kArrays[] = {
    {"ArrayOfAnexo", "Anexo2", "ArrayOfAnexo", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfCanhoto", "Canhoto2", "ArrayOfCanhoto", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"ArrayOfCanhotoAvulso", "CanhotoAvulso2", "ArrayOfCanhotoAvulso", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"ArrayOfCargaPedidoProduto", "CargaPedidoProduto2", "ArrayOfCargaPedidoProduto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfComponenteAdicional", "ComponenteAdicional2", "ArrayOfComponenteAdicional", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"ArrayOfContainer", "Container2", "ArrayOfContainer", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfDadosBancarios", "DadosBancarios2", "ArrayOfDadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"ArrayOfDadosNotaFiscal", "DadosNotaFiscal2", "ArrayOfDadosNotaFiscal", "Dominio.ObjetosDeValor.WebService.NFe"},
    {"ArrayOfDivisaoCapacidadeModeloVeicular", "DivisaoCapacidadeModeloVeicular2", "ArrayOfDivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfEquipamento", "Equipamento2", "ArrayOfEquipamento", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"ArrayOfFiliais", "Filiais2", "ArrayOfFiliais", "Dominio.ObjetosDeValor.WebService.Pedido"},
    {"ArrayOfLote", "Lote2", "ArrayOfLote", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"ArrayOfModeloVeicular", "ModeloVeicular2", "ArrayOfModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfMotorista", "Motorista2", "ArrayOfMotorista", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfMotoristaContato", "MotoristaContato2", "ArrayOfMotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfNotaFiscal", "NotaFiscal4", "ArrayOfNotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"ArrayOfNotaFiscal2", "NotaFiscal3", "ArrayOfNotaFiscal", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfNotaFiscalChave", "NotaFiscalChave2", "ArrayOfNotaFiscalChave", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"ArrayOfOrganizacao", "Organizacao2", "ArrayOfOrganizacao", "Dominio.ObjetosDeValor.WebService.Pedido"},
    {"ArrayOfProduto", "Produto2", "ArrayOfProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"ArrayOfProdutoDivisaoCapacidade", "ProdutoDivisaoCapacidade2", "ArrayOfProdutoDivisaoCapacidade", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"ArrayOfProtocolos", "Protocolos4", "ArrayOfProtocolos", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfSchedule", "Schedule2", "ArrayOfSchedule", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfTipoOperacao", "TipoOperacao2", "ArrayOfTipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfTokenNF", "TokenNF2", "ArrayOfTokenNF", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"ArrayOfTransbordo", "Transbordo2", "ArrayOfTransbordo", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfVeiculo", "Veiculo2", "ArrayOfVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"ArrayOfVolume", "Volume2", "ArrayOfVolume", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"ArrayOfstring", "string", "ArrayOfstring", "arrays"},
    {"StreamBody", "unsignedByte", "StreamBody", "message"},
};

// Both names are the same in every row, so the namespace is the part to watch. Most rows use the
// Embarcador enumerations namespace, nine use Dominio.Enumeradores, and OrgaoEmissorRG alone uses
// Dominio.ObjetosDeValor.Enumerador. A new row therefore cannot take its namespace from its
// neighbour.
const soaptest::Enum kEnums[] = {
    {"ClassificacaoNFe", "ClassificacaoNFe", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 9},
    {"DirecaoViagemMultimodal", "DirecaoViagemMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 5},
    {"Escolaridade", "Escolaridade", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 7},
    {"EstadoCivil", "EstadoCivil", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 6},
    {"FormaAverbacaoCTE", "FormaAverbacaoCTE", "Dominio.Enumeradores", 2},
    {"IndicadorIE", "IndicadorIE", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"ModalPropostaMultimodal", "ModalPropostaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 5},
    {"ModalidadePagamentoFrete", "ModalidadePagamentoFrete", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"ModoCompraValePedagioTarget", "ModoCompraValePedagioTarget", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"OrgaoEmissorRG", "OrgaoEmissorRG", "Dominio.ObjetosDeValor.Enumerador", 17},
    {"ParametroRateioFormula", "ParametroRateioFormula", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 12},
    {"RegimeTributario", "RegimeTributario", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"RetornoSolicitacaoCancelamento", "RetornoSolicitacaoCancelamento", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"SituacaoCanhoto", "SituacaoCanhoto", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 9},
    {"SituacaoDigitalizacaoCanhoto", "SituacaoDigitalizacaoCanhoto", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 6},
    {"SituacaoFilial", "SituacaoFilial", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 9},
    {"SituacaoNFeSefaz", "SituacaoNFeSefaz", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"StatusNfe", "StatusNfe", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"TipoCanhoto", "TipoCanhoto", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 5},
    {"TipoCarroceria", "TipoCarroceria", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 8},
    {"TipoCobrancaMultimodal", "TipoCobrancaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 6},
    {"TipoComponenteFrete", "TipoComponenteFrete", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 13},
    {"TipoCompraValePedagio", "TipoCompraValePedagio", "Dominio.Enumeradores", 4},
    {"TipoContaBanco", "TipoContaBanco", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"TipoDocumentoAverbacao", "TipoDocumentoAverbacao", "Dominio.Enumeradores", 2},
    {"TipoEmbarcacao", "TipoEmbarcacao", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 56},
    {"TipoEmissaoCTeDocumentos", "TipoEmissaoCTeDocumentos", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 6},
    {"TipoFavorecidoCIOT", "TipoFavorecidoCIOT", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"TipoFilial", "TipoFilial", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"TipoInclusaoPedagioBaseCalculoICMS", "TipoInclusaoPedagioBaseCalculoICMS", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"TipoModeloVeicularCarga", "TipoModeloVeicularCarga", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 5},
    {"TipoMotorista", "TipoMotorista", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"TipoNotaFiscalIntegrada", "TipoNotaFiscalIntegrada", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"TipoOperacaoNotaFiscal", "TipoOperacaoNotaFiscal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"TipoPagamento", "TipoPagamento", "Dominio.Enumeradores", 3},
    {"TipoPagamentoCIOT", "TipoPagamentoCIOT", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"TipoParentesco", "TipoParentesco", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 18},
    {"TipoPessoa", "TipoPessoa", "Dominio.Enumeradores", 2},
    {"TipoPropostaFeeder", "TipoPropostaFeeder", "Dominio.Enumeradores", 4},
    {"TipoPropostaMultimodal", "TipoPropostaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 9},
    {"TipoPropriedadeContainer", "TipoPropriedadeContainer", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"TipoPropriedadeVeiculo", "TipoPropriedadeVeiculo", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"TipoProprietarioVeiculo", "TipoProprietarioVeiculo", "Dominio.Enumeradores", 3},
    {"TipoRodado", "TipoRodado", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 7},
    {"TipoServicoCarga", "TipoServicoCarga", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 9},
    {"TipoServicoMultimodal", "TipoServicoMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 7},
    {"TipoTomador", "TipoTomador", "Dominio.Enumeradores", 7},
    {"TipoVeiculo", "TipoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"UnidadeMedida", "UnidadeMedida", "Dominio.Enumeradores", 7},
    {"UsoMaterial", "UsoMaterial", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
};

// Maps full namespace URIs to the short prefixes that the expected request trees are written with.
// The svc and arrays prefixes also occur in those trees but are not listed here, so they have to
// come from WithCommonLabels. A record from a further namespace needs its own entry before a
// readable tree can be expected for it.
const std::map<QString, QString> kLabels = soaptest::WithCommonLabels({
    {kDc + "Dominio.ObjetosDeValor.WebService.Carga", "carga"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.NFe", "nfe"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Carga", "ecarga"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Pessoas", "pessoas"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Frota", "frota"},
    {kDc + "Dominio.ObjetosDeValor.MDFe", "mdfe"},
});

// Binds the shared tree printer to this endpoint's labels, so that expectations do not depend on
// the prefixes the client chose in its XML. In the trees compared below, a parameter stands at six
// spaces and each nesting level adds two. A value follows an equals sign, an empty element is just
// its name, and a null is marked with the word nil.
QString WireTree(const QByteArray& xml) { return soaptest::WireTree(xml, kLabels); }

// Builds a decimal on the heap from its XML text, for setters that take a pointer. The record
// given the result becomes its owner and frees it, which the last test checks through
// TXSDecimal::LiveCount. The result must therefore go to one record only, and the caller must not
// delete it.
TXSDecimal* Dec(const char* text) {
    auto* d = new TXSDecimal;
    // The value is parsed from text, so 10.25 is given exactly as it should appear in the request
    // and does not pass through a binary floating point literal.
    d->XSToNative(text);
    return d;
}

} // namespace

// Looks at the interface from two sides: its registered identity through the shared helper, then
// the action that the registry derives for one operation.
TEST(SoapNFeInterface, TheInterfaceIsRegisteredInDocumentStyleWithItsActionTemplate) {
    // The arguments after the type information are the unit, the interface name and the interface
    // identifier, and they must agree with what the generated header registers.
    soaptest::CheckInterface(nfe::INFe_Info, "WSNFe", "INFe", "{962A44B6-80C1-3A54-84D7-09A893F36BCC}");
    // The lookup goes by the address of the interface's type information and yields a pointer that
    // may be null, hence the assertion before it is used.
    const RegisteredInterface* r = InvRegistry().Find(nfe::INFe_Info);
    ASSERT_NE(r, nullptr);
    // The action is derived from the operation name: VincularNotaFiscal is appended to the
    // interface's base address and INFe. The client tests see the same pattern on the wire, there
    // enclosed in double quotes in the SOAPAction header.
    EXPECT_EQ(r->ActionFor("VincularNotaFiscal"), "http://tempuri.org/INFe/VincularNotaFiscal");
}

// Hands the whole operation table to the shared checker, which returns the number of parameter
// registrations it met. Comparing that number as well catches a registration that no row would
// have led to.
TEST(SoapNFeInterface, EveryOperationHasItsPlaceActionReturnElementAndParameters) {
    // The size is asserted first, so that a row lost from the table is reported as such and does
    // not merely shrink what is checked. The table holds 76 parameters. Of these, 44 carry the
    // true flag and 4 are StreamBody parameters with a namespace and a false flag, which together
    // make the 48 expected below. The other 28 are plain int or decimal parameters with neither.
    ASSERT_EQ(std::size(kOperations), 34u);
    // 48 parameter registrations beside the 34 of the results.
    EXPECT_EQ(soaptest::CheckOperations(nfe::INFe_Info, "INFe", kOperations, std::size(kOperations)), 48);
}

// Compares the unit's registered types with the three tables above, then counts the members of its
// records. A record added to the service needs a row in its table, a new table size here and a new
// member total.
TEST(SoapNFeInterface, TheUnitRegistersItsOwnContractsArraysAndEnumerations) {
    // The three sizes are fixed before the comparison, because a row deleted by mistake together
    // with its registration would otherwise leave both sides in agreement.
    ASSERT_EQ(std::size(kPairs), 87u);
    ASSERT_EQ(std::size(kArrays), 30u);
    ASSERT_EQ(std::size(kEnums), 50u);
    // The unit name selects which registrations are compared. The tables are passed whole as
    // arrays, so their lengths travel with them and need no separate argument.
    soaptest::CheckTypeSet("WSNFe", kPairs, kArrays, kEnums);
    // Every member of the 87 pairs is optional; 35 of them own no object.
    const soaptest::MemberCount n = soaptest::CountMembers("WSNFe");
    // This is a total over all records of the unit, so one member added to or dropped from any
    // record changes it, even where no other test touches that record.
    EXPECT_EQ(n.members, 904);
    EXPECT_EQ(n.owningNothing, 35);
}

// Other tests of this program look up the same registrations, in whatever order they are run, so
// this check has to leave the registries as filled as it found them.
TEST(SoapNFeInterface, ASecondInitializationRegistersNothing) {
    // The functions are passed by address and not called here, which leaves it to the helper to
    // choose the moment of each call and to compare the registries around it.
    soaptest::CheckInitializedOnce(&nfe::Initialization, &nfe::Finalization);
}

// Follows one call through the whole client: the canned reply is queued, the proxy posts the
// request, the request is inspected, and the reply is then walked from the envelope down to the
// trailer of the invoice's vehicle. The live object counts around the call show who owns the
// records that were read.
TEST(SoapNFeClient, ThePageOfLinkedInvoicesIsReadIntoTheInvoiceRecordsOfTheNFeNamespace) {
    // Declared before the transport and the proxy, so it is destroyed after them and the address
    // they were given stays served for as long as they exist.
    FakeService service;
    // The reply has to be queued before the call, since the proxy method returns only with the
    // finished envelope. The fragment declares the prefixes b and c itself, for the NF-e and the
    // fleet namespace, while the prefix a has to be bound by what Result wraps around it. The
    // trailer is a Veiculo inside the Reboques of another Veiculo, so the reader must handle a
    // record that contains its own type.
    service.Reply(Result("BuscarNotasFiscaisVinculadas",
        "<a:CodigoMensagem>0</a:CodigoMensagem><a:Mensagem>ok</a:Mensagem>"
        "<a:Objeto><a:Itens xmlns:b=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.NFe\">"
        "<b:NotaFiscal><b:Chave>35261212345678000190550010000012341000012345</b:Chave>"
        "<b:DataEmissao>17/12/2026</b:DataEmissao><b:Numero>1234</b:Numero>"
        "<b:Veiculo xmlns:c=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Frota\">"
        "<c:Placa>ABC1D23</c:Placa><c:Reboques><c:Veiculo><c:OrdemReboque>1</c:OrdemReboque>"
        "<c:Placa>REB0A01</c:Placa></c:Veiculo></c:Reboques></b:Veiculo>"
        "<b:Volumes><b:Volume><b:Especie>CX</b:Especie><b:Quantidade>12</b:Quantidade></b:Volume></b:Volumes>"
        "</b:NotaFiscal></a:Itens><a:NumeroTotalDeRegistro>1</a:NumeroTotalDeRegistro></a:Objeto>"
        "<a:Status>true</a:Status>"));
    // The path is appended to the fake service's base address and checked again in the received
    // request, which shows that the transport keeps it.
    THTTPRIO rio(service.BaseUrl() + "/NFe.svc");
    nfe::INFe proxy(rio);
    // Taken after the transport and the proxy are built and just before the call, so that the
    // difference measured later consists of the objects created from the reply alone.
    const int live = TRemotable::LiveCount();
    // The proxy returns a new envelope that the caller must free, so it goes straight into a
    // unique_ptr. The arguments include zeros and an empty string on purpose of coverage: the
    // request check below shows how each of them is written.
    std::unique_ptr<nfe::RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2> envelope(
        proxy.BuscarNotasFiscaisVinculadas(101, 0, "", 0, 20));

    // Guards the call to first() below, which needs a non-empty list, and also shows that the
    // client sent the request once without repeating it.
    ASSERT_EQ(service.RequestCount(), 1);
    const auto request = service.Requests().first();
    EXPECT_EQ(request.path, "/NFe.svc");
    // The double quotes belong to the header value itself, as SOAP 1.1 writes the action as a
    // quoted URI.
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/INFe/BuscarNotasFiscaisVinculadas\"");
    // Parameters must appear in the order of the operation's table row. Zeros are written out as
    // values, and the empty chaveCTe becomes an empty element, not a nil one and not a missing
    // one.
    EXPECT_EQ(WireTree(request.body), Wrapped("BuscarNotasFiscaisVinculadas",
                                                 "      svc:protocoloCarga=101\n"
                                                 "      svc:protocoloPedido=0\n"
                                                 "      svc:chaveCTe\n"
                                                 "      svc:inicio=0\n"
                                                 "      svc:limite=20\n"));
    // Everything below reaches through this pointer, so a missing envelope has to end the test
    // here.
    ASSERT_NE(envelope, nullptr);
    EXPECT_TRUE(envelope->Status());
    EXPECT_EQ(envelope->Mensagem(), "ok");
    // The page still belongs to the envelope. This pointer, and those taken from the page below,
    // must not be deleted and are valid only until envelope.reset().
    nfe::PaginacaoOfNotaFiscal6G1AQy_Sx2* page = envelope->Objeto();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->NumeroTotalDeRegistro(), 1);
    // The array holds pointers to invoices that the page owns. Copying it copies no invoice and
    // takes no ownership, so the local may outlive the envelope as long as its elements are no
    // longer used.
    const nfe::ArrayOfNotaFiscal items = page->Itens();
    ASSERT_EQ(items.size(), 1);
    // Safe to index only because the size was asserted just before; a reader that skipped the item
    // would otherwise lead to an access past the end.
    nfe::NotaFiscal4* nota = items[0];
    // The class descriptors are compared by address. A comparison by wire name would not tell the
    // two invoice records apart, because both are called NotaFiscal there.
    EXPECT_EQ(&nota->soap_class(), &nfe::NotaFiscal4::kInfo) << "the invoice record of the NF-e namespace";
    EXPECT_EQ(nota->Numero(), 1234);
    EXPECT_EQ(nota->DataEmissao(), "17/12/2026") << "this record's issue date is text";
    // The vehicle is an optional member, so it is tested for null before its plate and trailers
    // are read.
    ASSERT_NE(nota->Veiculo(), nullptr);
    EXPECT_EQ(nota->Veiculo()->Placa(), "ABC1D23");
    // The trailers are read into the same Veiculo2 type as the towing vehicle, one level deeper.
    // The different plates, ABC1D23 and REB0A01, show that the inner record did not overwrite the
    // outer one.
    const nfe::ArrayOfVeiculo trailers = nota->Veiculo()->Reboques();
    ASSERT_EQ(trailers.size(), 1);
    EXPECT_EQ(trailers[0]->Placa(), "REB0A01");
    EXPECT_EQ(trailers[0]->OrdemReboque(), 1);
    // In this record Volumes is a list of records, whereas the cargo invoice has a plain int of
    // the same name. Reading the number 12 out of a list element confirms that the list form was
    // chosen.
    const nfe::ArrayOfVolume volumes = nota->Volumes();
    ASSERT_EQ(volumes.size(), 1);
    EXPECT_EQ(volumes[0]->Quantidade(), 12);
    // The six objects are the envelope, the page, the invoice, its vehicle, the trailer and the
    // volume. Arrays and text members add nothing to the count.
    EXPECT_EQ(TRemotable::LiveCount(), live + 6);
    // The envelope is released explicitly, because the count has to be compared while the test is
    // still running. No pointer taken from the reply may be used after this line.
    envelope.reset();
    EXPECT_EQ(TRemotable::LiveCount(), live) << "the envelope frees the page, the invoice, its vehicles and volumes";
}

// Runs a table of calls that differ in the kinds of their parameters: text, numbers, a date, a
// decimal, a binary stream, string lists, records and lists of records. Each row is sent to a fake
// service of its own and its request compared with the expected tree, so a new kind of parameter
// needs a new row and no new code.
TEST(SoapNFeClient, OperationsOfEveryParameterKindWriteTheirRequests) {
    struct Case {
        const char* operation;
        // The operations return different envelope types. The common base pointer lets one table
        // and one loop serve all of them, and the ownership of the returned object passes to the
        // loop.
        std::function<TRemotable*(nfe::INFe&)> call;
        // The expected lines for the parameters only; Wrapped adds what surrounds them for the
        // given operation.
        const char* params;
    };
    // Dates and decimals are passed to the proxy by pointer, so that null can stand for a value
    // left out. These two live on the stack and stay the test's own, which means a proxy call must
    // not free its arguments.
    TXSDateTime entrega;
    entrega.XSToNative("2026-12-17T09:30:00");
    // The text 2250.5 is expected back unchanged in the request, without padding zeros or a local
    // decimal comma.
    TXSDecimal tara;
    tara.XSToNative("2250.5");
    // The order is a local, but what it is given through its setters is not: the invoice created
    // below becomes its property and is freed with it.
    nfe::Pedido2 pedido;
    pedido.SetNumeroPedido("P-77");
    // Created with new because the order will delete it. A local invoice put into the order's list
    // would be destroyed twice.
    auto* nota = new nfe::NotaFiscal3;
    nota->SetChave("CH-1");
    // The invoice takes over the decimal, which makes a chain of ownership from order to invoice
    // to weight.
    nota->SetPeso(Dec("10.25"));
    // Set after the order number, yet NotasFiscais comes before NumeroPedido in the expected
    // request. Members are written in the order of the contract, not in the order of the setter
    // calls, and those never set, such as the order's products, are left out entirely.
    pedido.SetNotasFiscais({nota});
    // Used by two of the rows, once as a single record and once as a list element. That works only
    // because neither call changes it or takes it over.
    nfe::TokenNF2 token;
    token.SetToken("tk-9");
    // The value is expected on the wire as the name RemessaPallet and not as a number. It also
    // precedes the token text there, although it is set later.
    token.SetTipoNotaFiscalIntegrada(nfe::TipoNotaFiscalIntegrada::RemessaPallet);
    nfe::ValePedagio2 vale;
    vale.SetTipoCompra(nfe::TipoCompraValePedagio::Tag);
    // An explicit zero must still be written, and the last row expects QuantidadeEixos=0. What
    // decides is whether the member was assigned, so a writer that skipped default values would
    // fail here.
    vale.SetQuantidadeEixos(0);
    // The lambdas capture by reference, so the records above have to outlive this array. The rows
    // also separate two meanings of absence: a null parameter is written as a nil element, while
    // an unset member inside a record does not appear. The stream row passes four bytes, 50 4E 47
    // 01 in hexadecimal, with an explicit length, and expects them in base64: the first three give
    // UE5H and the last one gives AQ==.
    const Case cases[] = {
        {"EnviarImagemCanhoto",
         [&](nfe::INFe& p) { return p.EnviarImagemCanhoto("-23.5", "-46.6", 7, 8, "img", &entrega, "CH", 12, 1, "123"); },
         "      svc:latitude=-23.5\n      svc:longitude=-46.6\n      svc:usuario=7\n      svc:canhoto=8\n"
         "      svc:tokenImagem=img\n      svc:dataEntregaNotaCliente=2026-12-17T09:30:00\n      svc:chaveNFe=CH\n"
         "      svc:numeroNota=12\n      svc:serieNota=1\n      svc:cnpjCpfEmissor=123\n"},
        // A delivery date the caller leaves out travels as nil.
        {"EnviarImagemCanhoto",
         [&](nfe::INFe& p) { return p.EnviarImagemCanhoto("", "", 0, 0, "", nullptr, "", 0, 0, ""); },
         "      svc:latitude\n      svc:longitude\n      svc:usuario=0\n      svc:canhoto=0\n      svc:tokenImagem\n"
         "      svc:dataEntregaNotaCliente nil\n      svc:chaveNFe\n      svc:numeroNota=0\n      svc:serieNota=0\n"
         "      svc:cnpjCpfEmissor\n"},
        {"EnvioNFeColeta",
         [&](nfe::INFe& p) { return p.EnvioNFeColeta("OS-1", "MSCU1234567", &tara, {"L1", "L2"}, {"K1"}); },
         "      svc:numeroOS=OS-1\n      svc:numeroContainer=MSCU1234567\n      svc:taraContainer=2250.5\n"
         "      svc:listaLacres\n        arrays:string=L1\n        arrays:string=L2\n"
         "      svc:listaChaves\n        arrays:string=K1\n"},
        {"EnviarStreamImagemCanhoto", [&](nfe::INFe& p) { return p.EnviarStreamImagemCanhoto(QByteArray("PNG\x01", 4)); },
         "      svc:imagem=UE5HAQ==\n"},
        {"IntegrarNotaFiscalPorPedido", [&](nfe::INFe& p) { return p.IntegrarNotaFiscalPorPedido(&pedido, &token); },
         "      svc:Pedido\n        carga:NotasFiscais\n          carga:NotaFiscal\n            carga:Chave=CH-1\n"
         "            carga:Peso=10.25\n        carga:NumeroPedido=P-77\n"
         "      svc:TokenXMLNotaFiscal\n        nfe:TipoNotaFiscalIntegrada=RemessaPallet\n        nfe:Token=tk-9\n"},
        {"IntegrarNotasFiscaisComAverbacaoeValePedagio",
         [&](nfe::INFe& p) { return p.IntegrarNotasFiscaisComAverbacaoeValePedagio(nullptr, {&token}, nullptr, &vale); },
         "      svc:protocolo nil\n      svc:TokensXMLNotasFiscais\n        nfe:TokenNF\n"
         "          nfe:TipoNotaFiscalIntegrada=RemessaPallet\n          nfe:Token=tk-9\n"
         "      svc:Averbacao nil\n      svc:ValePedagio\n        mdfe:QuantidadeEixos=0\n        mdfe:TipoCompra=Tag\n"},
    };
    // Service, transport and proxy are built anew in each round, so a request count of one holds
    // for every row and no reply can be left over from the row before.
    for (const Case& c : cases) {
        // Adds the operation name to any failure in this round, since the assertions below are the
        // same lines for all rows.
        SCOPED_TRACE(c.operation);
        FakeService service;
        // A single Status element is enough for every row, because each envelope type used here
        // has that member and its others are optional.
        service.Reply(Result(c.operation, "<a:Status>true</a:Status>"));
        THTTPRIO rio(service.BaseUrl() + "/NFe.svc");
        nfe::INFe proxy(rio);
        // The envelope is deleted through its base type, which relies on TRemotable having a
        // virtual destructor. The call itself happens here, so nothing about the request can be
        // checked any earlier.
        std::unique_ptr<TRemotable> reply(c.call(proxy));
        // As in the page test, this both rules out a repeated request and protects the access to
        // the first one.
        ASSERT_EQ(service.RequestCount(), 1);
        const auto request = service.Requests().first();
        // The action is put together from the row's operation name, so a proxy method that sent
        // another operation's action would be noticed even if its body were right.
        EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/INFe/" + QByteArray(c.operation) + "\"");
        EXPECT_EQ(WireTree(request.body), Wrapped(c.operation, c.params));
        ASSERT_NE(reply, nullptr);
        // The concrete envelope type is unknown here, so Status is found by name through the class
        // descriptor. The check says that the element was present in the reply and assigned; it
        // does not look at its value.
        EXPECT_TRUE(reply->soap_assigned(reply->soap_class().MemberIndex("Status")));
    }
}

// Works on the descriptors alone, without a service. It first sets the two invoice records side by
// side and then checks which of several similarly named types each member refers to, which is
// where a mix-up of numbered C++ names would show.
TEST(SoapNFeMessages, TheTwoInvoiceRecordsAreTheirNamespacesTypesAndTheOrderTheOtherNames) {
    // The invoice of the cargo namespace has a dateTime issue date and an int volume count; the
    // invoice of the NF-e namespace a text date and a list of volumes.
    const ClassInfo& carga = nfe::NotaFiscal3::kInfo;
    // From here on carga and nota mean the descriptors of the cargo and the NF-e invoice. Both
    // have the wire name NotaFiscal, so only the namespace and the member kinds tell them apart.
    const ClassInfo& nota = nfe::NotaFiscal4::kInfo;
    // The descriptor's namespace is turned into a QString so that the text is compared and not the
    // address of a character array.
    EXPECT_EQ(QString(carga.ns), kDc + "Dominio.ObjetosDeValor.WebService.Carga");
    EXPECT_EQ(QString(nota.ns), kDc + "Dominio.ObjetosDeValor.Embarcador.NFe");
    // The same member name has a different kind in each record: DataEmissao is a DateTime here and
    // a String in the other, Volumes an Int here and an Array there. Code that handles one record
    // therefore cannot be moved to the other unchanged.
    EXPECT_EQ(carga.members[carga.MemberIndex("DataEmissao")].kind, Kind::DateTime);
    EXPECT_EQ(carga.members[carga.MemberIndex("Volumes")].kind, Kind::Int);
    EXPECT_EQ(nota.members[nota.MemberIndex("DataEmissao")].kind, Kind::String);
    EXPECT_EQ(nota.members[nota.MemberIndex("Volumes")].kind, Kind::Array);
    // The type is an untyped pointer because a member may refer to a record, an array or an
    // enumeration, and these have descriptors of different types. It is enough for the comparison,
    // which is by identity.
    struct Case { const ClassInfo& cls; const char* member; const void* type; };
    // The rows pick members whose target has a namesake or is reached through several records. The
    // order's NotasFiscais must lead to ArrayOfNotaFiscal2, the cargo list, and both Transportador
    // members to Empresa3, the company of the Pessoas namespace, not to Empresa4, which has the
    // same wire name in another one. Reboques leads from a vehicle back to a list of vehicles.
    const Case cases[] = {
        {nfe::Pedido2::kInfo, "NotasFiscais", &nfe::ArrayOfNotaFiscal2_Info},
        {nfe::Pedido2::kInfo, "ProdutosPedido", &nfe::ArrayOfProduto_Info},
        {nfe::Pedido2::kInfo, "Produtos", &nfe::ArrayOfCargaPedidoProduto_Info},
        {nfe::NotaFiscal4::kInfo, "Veiculo", &nfe::Veiculo2::kInfo},
        {nfe::Veiculo2::kInfo, "CentroResultado", &nfe::CentroResultado2::kInfo},
        {nfe::Veiculo2::kInfo, "Motoristas", &nfe::ArrayOfMotorista_Info},
        {nfe::Veiculo2::kInfo, "Reboques", &nfe::ArrayOfVeiculo_Info},
        {nfe::Veiculo2::kInfo, "Transportador", &nfe::Empresa3::kInfo},
        {nfe::Motorista2::kInfo, "Transportador", &nfe::Empresa3::kInfo},
        {nfe::EnderecoProduto2::kInfo, "Filial", &nfe::Filial2::kInfo},
        {nfe::UnidadeDeMedida2::kInfo, "UnidadeMedida", &nfe::UnidadeMedida_Info},
        {nfe::PaginacaoOfProtocolosVQbIXuKl2::kInfo, "Itens", &nfe::ArrayOfProtocolos_Info},
        {nfe::TokenNF2::kInfo, "AverbacaoNF", &nfe::Averbacao2::kInfo},
    };
    for (const Case& c : cases) {
        // Kept in a variable because it is checked before it serves as an index.
        const int m = c.cls.MemberIndex(c.member);
        // A negative index means that the record has no member of that name. Stopping here keeps
        // the next line from reading outside the member table, and the message names the record
        // and the member since the loop gives no other hint.
        ASSERT_GE(m, 0) << c.cls.name << "." << c.member;
        // Equality of addresses requires the very descriptor that the header declares. A second
        // one with equal contents would not pass.
        EXPECT_EQ(c.cls.members[m].type, c.type) << c.cls.name << "." << c.member;
    }
    // The 2 in the C++ name only keeps it apart from the other list and must not reach the wire,
    // where the namespace makes the distinction.
    EXPECT_EQ(QString(nfe::ArrayOfNotaFiscal2_Info.xmlName), "ArrayOfNotaFiscal");
    // Together with the next check this closes the circle: an order's list holds cargo invoices,
    // and the list that the page of linked invoices uses holds those of the NF-e namespace.
    EXPECT_EQ(nfe::ArrayOfNotaFiscal2_Info.itemType, &nfe::NotaFiscal3::kInfo);
    EXPECT_EQ(nfe::ArrayOfNotaFiscal_Info.itemType, &nfe::NotaFiscal4::kInfo);
    // Ordinal turns the wire text into the position of the value, counted from zero, so Cancelado
    // is the second value of its enumeration and Faturamento in the next check is the first of its
    // own. Reordering the values would change these results while the names stayed valid.
    EXPECT_EQ(nfe::StatusNfe_Info.Ordinal("Cancelado"), 1);
    EXPECT_EQ(nfe::TipoNotaFiscalIntegrada_Info.Ordinal("Faturamento"), 0);
}

// Fills an order and a page with nested records and lets them go out of scope. The counts inside
// and after the block show that every object was alive once and that owners free single records,
// list elements and decimals alike.
TEST(SoapNFeMessages, AnOrderFreesItsRecordsAndItsArraysElements) {
    // Counts are compared relative to this starting value, so objects kept alive elsewhere in the
    // program do not disturb the test.
    const int live = TRemotable::LiveCount();
    // Decimals have a counter of their own and do not appear in the record count, so a leaked
    // weight would go unnoticed without this second baseline.
    const int decimals = TXSDecimal::LiveCount();
    {
        // Both the order and the page further down are locals of the inner block, so leaving the
        // block is what triggers the release. They share no object, which lets each free its own
        // tree without regard to the other.
        nfe::Pedido2 pedido;
        // A list of plain strings beside the lists of records: it has no elements to delete and
        // adds nothing to the record count.
        pedido.SetCNPJsDestinatariosNaoAutorizados({"1", "2"});
        // Two elements, so that a destructor freeing just the first one would leave the count too
        // high.
        pedido.SetNotasFiscais({new nfe::NotaFiscal3, new nfe::NotaFiscal3});
        pedido.SetProdutosPedido({new nfe::Produto2});
        pedido.SetProdutos({new nfe::CargaPedidoProduto2});
        pedido.SetTransbordo({new nfe::Transbordo2});
        // A record held directly by a member, as opposed to one held through a list; both ways
        // must end in a delete.
        pedido.SetDestinatario(new nfe::Pessoa2);
        // The only decimal of this test, and the reason for the second counter: it must be back at
        // its starting value once the order is gone.
        pedido.SetPesoBruto(Dec("1.5"));
        // Start of the deepest chain: the page will own the invoice, the invoice this vehicle, the
        // vehicle its trailer and the trailer its owner record. Each is handed to exactly one
        // parent.
        auto* veiculo = new nfe::Veiculo2;
        auto* reboque = new nfe::Veiculo2;
        reboque->SetProprietario(new nfe::Proprietario2);
        veiculo->SetReboques({reboque});
        // The name carga stands for the invoice of the NF-e namespace here, while in the
        // descriptor test above it stands for the cargo one. The page's list takes only this type.
        auto* carga = new nfe::NotaFiscal4;
        carga->SetVeiculo(veiculo);
        nfe::PaginacaoOfNotaFiscal6G1AQy_Sx2 page;
        page.SetItens({carga});
        // The order's side makes seven: the order, two invoices, a product, a cargo product, a
        // transshipment and a person. The page's side makes five: the page, its invoice, the
        // vehicle, the trailer and the trailer's owner. The records on the stack count too, while
        // strings and the decimal do not.
        EXPECT_EQ(TRemotable::LiveCount(), live + 12);
    }
    // Checked after the closing brace, when both destructors have run. A higher number would mean
    // a record that no parent freed.
    EXPECT_EQ(TRemotable::LiveCount(), live);
    // The weight was freed together with the order, which confirms that the setter took over the
    // pointer returned by Dec.
    EXPECT_EQ(TXSDecimal::LiveCount(), decimals);
}

} // namespace soap_nfe_endpoint_test
