// The CT-e endpoint: its interface as the registries hold it against the service's table of
// operations, its type set against the tables of its records, arrays and enumerations, its
// operations called through the SOAP client against a fake service on 127.0.0.1, and the records
// it shares with the cargo endpoint under its own names. One source, so that the proxy's header is
// compiled once here.
#include "endpoint_table.h"
#include "platform/net/soap.h"
#include "soap/WSCTe.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_cte_endpoint_test {

using namespace korvel::net::soap;
using korvel::test::FakeService;
using soaptest::kDc;
using soaptest::Result;
using soaptest::Wrapped;
namespace cte = korvel::soap::WSCTe;

namespace {

// The service's operations in interface order.
const soaptest::Operation kOperations[] = {
    {1, "BuscarAverbacaoCTes", "RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU2", {
        {"protocolo", "Protocolos2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {2, "BuscarCTes", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", {
        {"protocolo", "Protocolos2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {3, "BuscarCTesTk", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", {
        {"protocolo", "Protocolos2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"token", "string", nullptr, nullptr, true},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {4, "BuscarCTesPorCarga", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {5, "BuscarCTesPorOcorrencia", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", {
        {"protocoloIntegracaoOcorrencia", "int", nullptr, nullptr, false},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {6, "BuscarCTesPorBoleto", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", {
        {"nossoNumeroBoleto", "string", nullptr, nullptr, true},
        {"numeroBanco", "string", nullptr, nullptr, true},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {7, "BuscarCTesPorPeriodo", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", {
        {"dataInicial", "string", nullptr, nullptr, true},
        {"dataFinal", "string", nullptr, nullptr, true},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false},
        {"codigoTipoOperacao", "string", nullptr, nullptr, true},
        {"situacao", "string", nullptr, nullptr, true}}},
    {8, "BuscarCTesPorPeriodoTk", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", {
        {"dataInicial", "string", nullptr, nullptr, true},
        {"dataFinal", "string", nullptr, nullptr, true},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false},
        {"codigoTipoOperacao", "string", nullptr, nullptr, true},
        {"situacao", "string", nullptr, nullptr, true},
        {"token", "string", nullptr, nullptr, true}}},
    {9, "BuscarCTesComplementaresAguardandoIntegracao", "RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU2", {
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"codificarUTF8", "string", nullptr, nullptr, true},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {10, "ConfirmarIntegracaoCTeComplementar", "RetornoOfboolean2", {
        {"protocoloCTe", "int", nullptr, nullptr, false}}},
    {11, "GerarCCe", "RetornoOfboolean2", {
        {"camposCCe", "CamposCCe2", "Dominio.ObjetosDeValor.WebService.CTe", nullptr, true},
        {"protocoloCTe", "int", nullptr, nullptr, false}}},
    {12, "EnviarCCe", "RetornoOfboolean2", {
        {"cce", "CCe2", "Dominio.ObjetosDeValor.WebService.CTe", nullptr, true}}},
    {13, "ConfirmarRecebimentoCancelamentoCTeComplementar", "RetornoOfboolean2", {
        {"protocoloCTe", "int", nullptr, nullptr, false}}},
    {14, "BuscarCTePorProtocolo", "RetornoOfCTepIzbOyUQ2", {
        {"protocoloCTe", "int", nullptr, nullptr, false},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false}}},
    {15, "InformarPrevisaoPagamentoCTe", "RetornoOfboolean2", {
        {"protocoloCTe", "int", nullptr, nullptr, false},
        {"dataPrevisaoPagamento", "string", nullptr, nullptr, true},
        {"observacao", "string", nullptr, nullptr, true}}},
    {16, "ConfirmarPagamentoCTe", "RetornoOfboolean2", {
        {"protocoloCTe", "int", nullptr, nullptr, false},
        {"dataPagamento", "string", nullptr, nullptr, true},
        {"observacao", "string", nullptr, nullptr, true}}},
    {17, "BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta", "RetornoOfPaginacaoOfint51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {18, "BuscarTitulosPorPeriodo", "RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false},
        {"dataInicial", "string", nullptr, nullptr, true},
        {"dataFinal", "string", nullptr, nullptr, true}}},
    {19, "BuscarCTeCanceladoPorProtocolo", "RetornoOfCTepIzbOyUQ2", {
        {"protocoloCTe", "int", nullptr, nullptr, false},
        {"statusCTe", "string", nullptr, nullptr, true}}},
    {20, "ConfirmarConsultaCTeCancelado", "RetornoOfboolean2", {
        {"protocoloCTe", "int", nullptr, nullptr, false}}},
    {21, "BuscarOutrosDocsPorPeriodo", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", {
        {"dataInicial", "string", nullptr, nullptr, true},
        {"dataFinal", "string", nullptr, nullptr, true},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {22, "BuscarFaturaCTes", "RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU2", {
        {"protocolo", "Protocolos2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {23, "QuitarTituloCTe", "RetornoOfboolean2", {
        {"codigoTitulo", "int", nullptr, nullptr, false},
        {"dataPagamento", "string", nullptr, nullptr, true},
        {"observacao", "string", nullptr, nullptr, true},
        {"valorAcrescimo", "decimal", nullptr, nullptr, false},
        {"valorDesconto", "decimal", nullptr, nullptr, false}}},
    {24, "BuscarFaturasCTePorProtocolo", "RetornoOfFaturasCTepIzbOyUQ2", {
        {"protocoloCTe", "int", nullptr, nullptr, false}}},
    {25, "BuscarNotaFiscal", "RetornoOfDocumentosCTepIzbOyUQ2", {
        {"chaveNFe", "string", nullptr, nullptr, true}}},
    {26, "BuscarCTesFaturadosPendenteDeIntegracao", "RetornoOfPaginacaoOfint51p1vPsU2", {
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {27, "ConfirmarIntegracaoCTeFaturado", "RetornoOfboolean2", {
        {"protocoloCTe", "int", nullptr, nullptr, false}}},
    {28, "VerificarSituacaoCTe", "RetornoOfArrayOfSituacaoCTepIzbOyUQ2", {
        {"chavesCTe", "ArrayOfstring", "arrays", "string", true}}},
    {29, "EnviarArquivoXMLCTe", "RetornoOfstring2", {
        {"arquivo", "StreamBody", "message", nullptr, false}}},
    {30, "AnularCTe", "RetornoOfboolean2", {
        {"protocoloCTe", "int", nullptr, nullptr, false},
        {"dataEventoDesacordo", "string", nullptr, nullptr, true},
        {"valorCTeSustituicao", "decimal", nullptr, nullptr, false},
        {"cnpjTomador", "string", nullptr, nullptr, true},
        {"observacaoCTeAnulacao", "string", nullptr, nullptr, true},
        {"observacaoCTeSustituicao", "string", nullptr, nullptr, true}}},
    {31, "IntegrarDadosCTesAnteriores", "RetornoOfboolean2", {
        {"protocolo", "Protocolos2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"Ctes", "ArrayOfCTe2", "Dominio.ObjetosDeValor.Embarcador.CTe", "CTe", true}}},
    {32, "IntegrarCTesAnteriores", "RetornoOfboolean2", {
        {"protocolo", "Protocolos2", "Dominio.ObjetosDeValor.WebService.Carga", nullptr, true},
        {"TokensXMLCtes", "ArrayOfTokenCte", "Dominio.ObjetosDeValor.Embarcador.CTe", "TokenCte", true}}},
    {33, "ReemitirCTesRejeitados", "RetornoOfboolean2", {
        {"protocoloCarga", "int", nullptr, nullptr, false}}},
    {34, "RetornarIntegracaoPagamento", "RetornoOfboolean2", {
        {"retornoIntegracaoPagamento", "RetornoIntegracaoPagamento2", "Dominio.ObjetosDeValor.Embarcador.Escrituracao", nullptr, true}}},
    {35, "BuscarCTePorChave", "RetornoOfCTe_S2VakUsz2", {
        {"chaveCTe", "string", nullptr, nullptr, true}}},
    {36, "EnviarCTeAnterior", "RetornoOfboolean2", {
        {"cte", "CTe3", "Dominio.ObjetosDeValor.Embarcador.CTe", nullptr, true},
        {"numeroCarga", "string", nullptr, nullptr, true},
        {"numeroBooking", "string", nullptr, nullptr, true},
        {"numeroOS", "string", nullptr, nullptr, true}}},
    {37, "EnviarDadosAverbacao", "RetornoOfboolean2", {
        {"dadosAverbacao", "DadosAverbacao2", "Dominio.ObjetosDeValor.Embarcador.CTe", nullptr, true},
        {"numeroCarga", "string", nullptr, nullptr, true},
        {"numeroBooking", "string", nullptr, nullptr, true},
        {"numeroOS", "string", nullptr, nullptr, true}}},
    {38, "BuscarDadosAverbacao", "RetornoOfArrayOfDadosAverbacao_S2VakUsz2", {
        {"chaveCTe", "string", nullptr, nullptr, true}}},
    {39, "SalvarDadosDoMercante", "RetornoOfboolean2", {
        {"dadosDoMercante", "DadosDoMercante2", "Dominio.ObjetosDeValor.WebService.CTe", nullptr, true}}},
    {40, "IntegrarDadosCTeAnteriores", "RetornoOfboolean2", {
        {"dadosCtes", "DadosCTes2", "Dominio.ObjetosDeValor.WebService.CTe", nullptr, true}}},
    {41, "RealizarAnulacaoGerencial", "RetornoOfboolean2", {
        {"requestAnulacao", "RequestAnulacaoGerencial2", "Dominio.ObjetosDeValor.WebService.CTe", nullptr, true}}},
    {42, "EnviarCTe", "RetornoOfboolean2", {
        {"cte", "CTe3", "Dominio.ObjetosDeValor.Embarcador.CTe", nullptr, true},
        {"protocoloCarga", "int", nullptr, nullptr, false}}},
};

// The endpoint's contract pairs: the document CT-e and the shared records, then the integration
// messages, pages and envelopes.
const soaptest::Pair kPairs[] = {
    {"Anexo2", "Anexo", "Anexo", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Container2", "Container", "Container", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"DivisaoCapacidadeModeloVeicular2", "DivisaoCapacidadeModeloVeicular", "DivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ModeloVeicular2", "ModeloVeicular", "ModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"MotoristaContato2", "MotoristaContato", "MotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Navio2", "Navio", "Navio", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Schedule2", "Schedule", "Schedule", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TerminalPorto2", "TerminalPorto", "TerminalPorto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TipoContainer2", "TipoContainer", "TipoContainer", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TipoOperacao2", "TipoOperacao", "TipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"UnidadeDeMedida2", "UnidadeDeMedida", "UnidadeDeMedida", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Viagem2", "Viagem", "Viagem", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Componente2", "Componente", "Componente", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"ComponenteAdicional2", "ComponenteAdicional", "ComponenteAdicional", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"ContaContabil2", "ContaContabil", "ContaContabil", "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil"},
    {"FreteValor2", "FreteValor", "FreteValor", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"ICMS2", "ICMS", "ICMS", "Dominio.ObjetosDeValor.Embarcador.ICMS"},
    {"ISS2", "ISS", "ISS", "Dominio.ObjetosDeValor.Embarcador.ISS"},
    {"Endereco2", "Endereco", "Endereco", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"EnderecoDadosComplementares2", "EnderecoDadosComplementares", "EnderecoDadosComplementares", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"Localidade2", "Localidade", "Localidade", "Dominio.ObjetosDeValor"},
    {"MesoRegiao2", "MesoRegiao", "MesoRegiao", "Dominio.ObjetosDeValor.WebService"},
    {"Pais2", "Pais", "Pais", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"Regiao2", "Regiao", "Regiao", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"CTeAnulacao2", "CTeAnulacao", "CTeAnulacao", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"CTeSubstituicao2", "CTeSubstituicao", "CTeSubstituicao", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"DocumentoAnterior2", "DocumentoAnterior", "DocumentoAnterior", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"DocumentoAnteriorPapel2", "DocumentoAnteriorPapel", "DocumentoAnteriorPapel", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"Duplicata2", "Duplicata", "Duplicata", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"InformacaoCarga2", "InformacaoCarga", "InformacaoCarga", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"InformacaoModal2", "InformacaoModal", "InformacaoModal", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAereo2", "ModalAereo", "ModalAereo", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAereoManuseio2", "ModalAereoManuseio", "ModalAereoManuseio", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAquaviario2", "ModalAquaviario", "ModalAquaviario", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAquaviarioBalsa2", "ModalAquaviarioBalsa", "ModalAquaviarioBalsa", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAquaviarioContainer2", "ModalAquaviarioContainer", "ModalAquaviarioContainer", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAquaviarioContainerDocumento2", "ModalAquaviarioContainerDocumento", "ModalAquaviarioContainerDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalDutoviario2", "ModalDutoviario", "ModalDutoviario", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalFerroviario2", "ModalFerroviario", "ModalFerroviario", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalFerroviarioFerrovia2", "ModalFerroviarioFerrovia", "ModalFerroviarioFerrovia", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalMultimodal2", "ModalMultimodal", "ModalMultimodal", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalMultimodalContainer2", "ModalMultimodalContainer", "ModalMultimodalContainer", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalMultimodalContainerDocumento2", "ModalMultimodalContainerDocumento", "ModalMultimodalContainerDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"Observacao3", "Observacao", "Observacao", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"Observacao4", "Observacao2", "Observacao", "Dominio.ObjetosDeValor.CTe"},
    {"OutroDocumento2", "OutroDocumento", "OutroDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ProdutoPerigoso2", "ProdutoPerigoso", "ProdutoPerigoso", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"QuantidadeCarga2", "QuantidadeCarga", "QuantidadeCarga", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"Seguro2", "Seguro", "Seguro", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"UnidadeMedida3", "UnidadeMedida", "UnidadeMedida", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"Banco2", "Banco", "Banco", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Certificado2", "Certificado", "Certificado", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"DadosBancarios2", "DadosBancarios", "DadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"GrupoPessoa2", "GrupoPessoa", "GrupoPessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Marca2", "Marca", "Marca", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Modelo2", "Modelo", "Modelo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Pessoa2", "Pessoa", "Pessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"SegmentoVeiculo2", "SegmentoVeiculo", "SegmentoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"TecnologiaRastreador2", "TecnologiaRastreador", "TecnologiaRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"TipoComunicacaoRastreador2", "TipoComunicacaoRastreador", "TipoComunicacaoRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"CTe3", "CTe", "CTe", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"CTeComplementar4", "CTeComplementar2", "CTeComplementar", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"NFe2", "NFe", "NFe", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"NotaFiscal2", "NotaFiscal", "NotaFiscal", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalRodoviario2", "ModalRodoviario", "ModalRodoviario", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"TokenCte2", "TokenCte", "TokenCte", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"DadosAverbacao2", "DadosAverbacao", "DadosAverbacao", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ApoliceSeguro2", "ApoliceSeguro", "ApoliceSeguro", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"Seguradora2", "Seguradora", "Seguradora", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"Empresa2", "Empresa", "Empresa", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Porto2", "Porto", "Porto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Motorista3", "Motorista", "Motorista", "Dominio.ObjetosDeValor"},
    {"Motorista4", "Motorista2", "Motorista", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Veiculo2", "Veiculo", "Veiculo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Equipamento2", "Equipamento", "Equipamento", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Proprietario2", "Proprietario", "Proprietario", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"CentroResultado3", "CentroResultado", "CentroResultado", "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil"},
    {"CentroResultado4", "CentroResultado2", "CentroResultado", "Dominio.ObjetosDeValor.Embarcador.Financeiro"},
    {"CTe4", "CTe2", "CTe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"CamposCCe2", "CamposCCe", "CamposCCe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"CampoCCe2", "CampoCCe", "CampoCCe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"CCe2", "CCe", "CCe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"FaturasCTe2", "FaturasCTe", "FaturasCTe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"Faturas2", "Faturas", "Faturas", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"CTeFatura2", "CTeFatura", "CTeFatura", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"Titulo2", "Titulo", "Titulo", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"CTeComplementar3", "CTeComplementar", "CTeComplementar", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"CTeAverbacao2", "CTeAverbacao", "CTeAverbacao", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"SituacaoCTe2", "SituacaoCTe", "SituacaoCTe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"DadosCTes2", "DadosCTes", "DadosCTes", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"DadosDoMercante2", "DadosDoMercante", "DadosDoMercante", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"RequestAnulacaoGerencial2", "RequestAnulacaoGerencial", "RequestAnulacaoGerencial", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"Ocorrencia2", "Ocorrencia", "Ocorrencia", "Dominio.ObjetosDeValor.WebService.Ocorrencia"},
    {"Pedido2", "Pedido", "Pedido", "Dominio.ObjetosDeValor.WebService.Ocorrencia"},
    {"Protocolos2", "Protocolos", "Protocolos", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"RetornoIntegracaoPagamento2", "RetornoIntegracaoPagamento", "RetornoIntegracaoPagamento", "Dominio.ObjetosDeValor.Embarcador.Escrituracao"},
    {"PaginacaoOfCTepIzbOyUQ2", "PaginacaoOfCTepIzbOyUQ", "PaginacaoOfCTepIzbOyUQ", "DUV.WebService"},
    {"PaginacaoOfCTeComplementarpIzbOyUQ2", "PaginacaoOfCTeComplementarpIzbOyUQ", "PaginacaoOfCTeComplementarpIzbOyUQ", "DUV.WebService"},
    {"PaginacaoOfCTeAverbacaopIzbOyUQ2", "PaginacaoOfCTeAverbacaopIzbOyUQ", "PaginacaoOfCTeAverbacaopIzbOyUQ", "DUV.WebService"},
    {"PaginacaoOfCTeFaturapIzbOyUQ2", "PaginacaoOfCTeFaturapIzbOyUQ", "PaginacaoOfCTeFaturapIzbOyUQ", "DUV.WebService"},
    {"PaginacaoOfTitulopIzbOyUQ2", "PaginacaoOfTitulopIzbOyUQ", "PaginacaoOfTitulopIzbOyUQ", "DUV.WebService"},
    {"RetornoOfCTepIzbOyUQ2", "RetornoOfCTepIzbOyUQ", "RetornoOfCTepIzbOyUQ", "DUV.WebService"},
    {"RetornoOfCTe_S2VakUsz2", "RetornoOfCTe_S2VakUsz", "RetornoOfCTe_S2VakUsz", "DUV.WebService"},
    {"RetornoOfDocumentosCTepIzbOyUQ2", "RetornoOfDocumentosCTepIzbOyUQ", "RetornoOfDocumentosCTepIzbOyUQ", "DUV.WebService"},
    {"RetornoOfFaturasCTepIzbOyUQ2", "RetornoOfFaturasCTepIzbOyUQ", "RetornoOfFaturasCTepIzbOyUQ", "DUV.WebService"},
    {"RetornoOfArrayOfSituacaoCTepIzbOyUQ2", "RetornoOfArrayOfSituacaoCTepIzbOyUQ", "RetornoOfArrayOfSituacaoCTepIzbOyUQ", "DUV.WebService"},
    {"RetornoOfArrayOfDadosAverbacao_S2VakUsz2", "RetornoOfArrayOfDadosAverbacao_S2VakUsz", "RetornoOfArrayOfDadosAverbacao_S2VakUsz", "DUV.WebService"},
    {"RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU2", "RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU", "RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU2", "RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU", "RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU2", "RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU", "RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU2", "RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU", "RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU", "DUV.WebService"},
    {"CTeAnterior2", "CTeAnterior", "CTeAnterior", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"CTeAnteriorNota2", "CTeAnteriorNota", "CTeAnteriorNota", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"DocumentosCTe2", "DocumentosCTe", "DocumentosCTe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"RetornoOfboolean2", "RetornoOfboolean", "RetornoOfboolean", "DUV.WebService"},
    {"RetornoOfstring2", "RetornoOfstring", "RetornoOfstring", "DUV.WebService"},
    {"RetornoOfPaginacaoOfint51p1vPsU2", "RetornoOfPaginacaoOfint51p1vPsU", "RetornoOfPaginacaoOfint51p1vPsU", "DUV.WebService"},
    {"PaginacaoOfint2", "PaginacaoOfint", "PaginacaoOfint", "DUV.WebService"},
};

// Each row gives the registered name of an array type, the class of its items, its XML name and
// its namespace. The first and third columns differ where two arrays share an XML name: ArrayOfCTe
// in WebService.CTe holds CTe4, while ArrayOfCTe2 is also ArrayOfCTe on the wire but in
// Embarcador.CTe, and holds CTe3. The digits do not run in parallel: ArrayOfMotorista holds
// Motorista4 and ArrayOfMotorista2 holds Motorista3. The last three rows have plain values as
// items, and two of them use the short name "arrays" in place of a contract namespace.
const soaptest::Arr kArrays[] = {
    {"ArrayOfAnexo", "Anexo2", "ArrayOfAnexo", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfCTe", "CTe4", "ArrayOfCTe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfCTe2", "CTe3", "ArrayOfCTe", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfCTeAnterior", "CTeAnterior2", "ArrayOfCTeAnterior", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfCTeAnteriorNota", "CTeAnteriorNota2", "ArrayOfCTeAnteriorNota", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfCTeAverbacao", "CTeAverbacao2", "ArrayOfCTeAverbacao", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfCTeComplementar", "CTeComplementar3", "ArrayOfCTeComplementar", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfCTeFatura", "CTeFatura2", "ArrayOfCTeFatura", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfCampoCCe", "CampoCCe2", "ArrayOfCampoCCe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfComponenteAdicional", "ComponenteAdicional2", "ArrayOfComponenteAdicional", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"ArrayOfContaContabil", "ContaContabil2", "ArrayOfContaContabil", "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil"},
    {"ArrayOfContainer", "Container2", "ArrayOfContainer", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfDadosAverbacao", "DadosAverbacao2", "ArrayOfDadosAverbacao", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfDadosBancarios", "DadosBancarios2", "ArrayOfDadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"ArrayOfDivisaoCapacidadeModeloVeicular", "DivisaoCapacidadeModeloVeicular2", "ArrayOfDivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfDocumentoAnterior", "DocumentoAnterior2", "ArrayOfDocumentoAnterior", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfDocumentoAnteriorPapel", "DocumentoAnteriorPapel2", "ArrayOfDocumentoAnteriorPapel", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfDocumentosCTe", "DocumentosCTe2", "ArrayOfDocumentosCTe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfEquipamento", "Equipamento2", "ArrayOfEquipamento", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"ArrayOfFaturas", "Faturas2", "ArrayOfFaturas", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfModalAereoManuseio", "ModalAereoManuseio2", "ArrayOfModalAereoManuseio", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalAquaviarioBalsa", "ModalAquaviarioBalsa2", "ArrayOfModalAquaviarioBalsa", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalAquaviarioContainer", "ModalAquaviarioContainer2", "ArrayOfModalAquaviarioContainer", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalAquaviarioContainerDocumento", "ModalAquaviarioContainerDocumento2", "ArrayOfModalAquaviarioContainerDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalFerroviarioFerrovia", "ModalFerroviarioFerrovia2", "ArrayOfModalFerroviarioFerrovia", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalMultimodalContainer", "ModalMultimodalContainer2", "ArrayOfModalMultimodalContainer", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalMultimodalContainerDocumento", "ModalMultimodalContainerDocumento2", "ArrayOfModalMultimodalContainerDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModeloVeicular", "ModeloVeicular2", "ArrayOfModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfMotorista", "Motorista4", "ArrayOfMotorista", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfMotorista2", "Motorista3", "ArrayOfMotorista", "Dominio.ObjetosDeValor"},
    {"ArrayOfMotoristaContato", "MotoristaContato2", "ArrayOfMotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfNFe", "NFe2", "ArrayOfNFe", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfNotaFiscal", "NotaFiscal2", "ArrayOfNotaFiscal", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfObservacao", "Observacao3", "ArrayOfObservacao", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfObservacao2", "Observacao4", "ArrayOfObservacao", "Dominio.ObjetosDeValor.CTe"},
    {"ArrayOfOutroDocumento", "OutroDocumento2", "ArrayOfOutroDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfPedido", "Pedido2", "ArrayOfPedido", "Dominio.ObjetosDeValor.WebService.Ocorrencia"},
    {"ArrayOfProdutoPerigoso", "ProdutoPerigoso2", "ArrayOfProdutoPerigoso", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfQuantidadeCarga", "QuantidadeCarga2", "ArrayOfQuantidadeCarga", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfSchedule", "Schedule2", "ArrayOfSchedule", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfSeguro", "Seguro2", "ArrayOfSeguro", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfSituacaoCTe", "SituacaoCTe2", "ArrayOfSituacaoCTe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfTipoOperacao", "TipoOperacao2", "ArrayOfTipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfTitulo", "Titulo2", "ArrayOfTitulo", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfTokenCte", "TokenCte2", "ArrayOfTokenCte", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfVeiculo", "Veiculo2", "ArrayOfVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"ArrayOfint", "int", "ArrayOfint", "arrays"},
    {"ArrayOfstring", "string", "ArrayOfstring", "arrays"},
    {"StreamBody", "unsignedByte", "StreamBody", "message"},
};

// Each row gives the registered name, the XML name, the namespace and a number for one
// enumeration. The two names differ only in the last row: UnidadeMedida is already the XML name
// and the second column of a contract in kPairs, so the enumeration is registered as
// UnidadeMedida2. The namespace cannot be guessed from the name. Most rows use one of two
// namespaces ending in Enumeradores, but OrgaoEmissorRG alone sits in
// Dominio.ObjetosDeValor.Enumerador, in the singular.
const soaptest::Enum kEnums[] = {
    {"DirecaoViagemMultimodal", "DirecaoViagemMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 5},
    {"Escolaridade", "Escolaridade", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 7},
    {"EstadoCivil", "EstadoCivil", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 6},
    {"FerroviaResponsavel", "FerroviaResponsavel", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"FormaAverbacaoCTE", "FormaAverbacaoCTE", "Dominio.Enumeradores", 2},
    {"IndicadorIE", "IndicadorIE", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"InformacaoManuseio", "InformacaoManuseio", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 16},
    {"IntegradoraAverbacao", "IntegradoraAverbacao", "Dominio.Enumeradores", 6},
    {"ModalPropostaMultimodal", "ModalPropostaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 5},
    {"ModeloNotaFiscal", "ModeloNotaFiscal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"ModoCompraValePedagioTarget", "ModoCompraValePedagioTarget", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"OpcaoSimNao", "OpcaoSimNao", "Dominio.Enumeradores", 3},
    {"OrgaoEmissorRG", "OrgaoEmissorRG", "Dominio.ObjetosDeValor.Enumerador", 17},
    {"ParametroRateioFormula", "ParametroRateioFormula", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 12},
    {"RegimeTributario", "RegimeTributario", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"ResponsavelSeguro", "ResponsavelSeguro", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"SeguradoraAverbacao", "SeguradoraAverbacao", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 6},
    {"SituacaoAverbacaoFechamento", "SituacaoAverbacaoFechamento", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"SituacaoCTeSefaz", "SituacaoCTeSefaz", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 18},
    {"SituacaoDocumento", "SituacaoDocumento", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"SituacaoFatura", "SituacaoFatura", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 9},
    {"StatusAverbacaoCTe", "StatusAverbacaoCTe", "Dominio.Enumeradores", 8},
    {"StatusCCe", "StatusCCe", "Dominio.Enumeradores", 5},
    {"StatusMDFe", "StatusMDFe", "Dominio.Enumeradores", 13},
    {"StatusTitulo", "StatusTitulo", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 7},
    {"TipoAmbiente", "TipoAmbiente", "Dominio.Enumeradores", 3},
    {"TipoAverbacaoCTe", "TipoAverbacaoCTe", "Dominio.Enumeradores", 2},
    {"TipoCTE", "TipoCTE", "Dominio.Enumeradores", 5},
    {"TipoCampoCCe", "TipoCampoCCe", "Dominio.Enumeradores", 5},
    {"TipoCarroceria", "TipoCarroceria", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 8},
    {"TipoCobrancaMultimodal", "TipoCobrancaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 6},
    {"TipoComponenteFrete", "TipoComponenteFrete", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 13},
    {"TipoContaBanco", "TipoContaBanco", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"TipoDocumentoAnulacao", "TipoDocumentoAnulacao", "Dominio.Enumeradores", 3},
    {"TipoDocumentoCTe", "TipoDocumentoCTe", "Dominio.Enumeradores", 3},
    {"TipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"TipoEmbarcacao", "TipoEmbarcacao", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 56},
    {"TipoEmissaoCTeDocumentos", "TipoEmissaoCTeDocumentos", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 6},
    {"TipoFavorecidoCIOT", "TipoFavorecidoCIOT", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"TipoImpressao", "TipoImpressao", "Dominio.Enumeradores", 2},
    {"TipoModal", "TipoModal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 7},
    {"TipoModeloVeicularCarga", "TipoModeloVeicularCarga", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 5},
    {"TipoMotorista", "TipoMotorista", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"TipoOutroDocumento", "TipoOutroDocumento", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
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
    {"TipoSeguro", "TipoSeguro", "Dominio.Enumeradores", 6},
    {"TipoServico", "TipoServico", "Dominio.Enumeradores", 8},
    {"TipoServicoMultimodal", "TipoServicoMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 7},
    {"TipoTomador", "TipoTomador", "Dominio.Enumeradores", 7},
    {"TipoTrafego", "TipoTrafego", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"TipoVeiculo", "TipoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"UnidadeDeMedidaCTeAereo", "UnidadeDeMedidaCTeAereo", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 5},
    {"UnidadeMedida2", "UnidadeMedida", "Dominio.Enumeradores", 7},
};

// Maps a full contract namespace to the short prefix that the expected trees below use, so an
// element of Embarcador.CTe reads as cte:Chave. The two CT-e namespaces need different prefixes,
// since both define a record named CTe and a tree with one prefix for both could not tell them
// apart. The prefixes svc and arrays also appear in the expected trees but are not listed here;
// they come in through WithCommonLabels.
const std::map<QString, QString> kLabels = soaptest::WithCommonLabels({
    {kDc + "Dominio.ObjetosDeValor.WebService.Carga", "carga"},
    {kDc + "Dominio.ObjetosDeValor.WebService.CTe", "wscte"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.CTe", "cte"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Pessoas", "pessoas"},
});

// Fixes the label table for this source, so that a test passes only the request body. The call has
// to be qualified: inside this namespace the plain name finds this one-argument function, not the
// helper that takes the labels.
QString WireTree(const QByteArray& xml) { return soaptest::WireTree(xml, kLabels); }

} // namespace

TEST(SoapCTeInterface, TheInterfaceIsRegisteredInDocumentStyleWithItsActionTemplate) {
    // Checks the unit name, the interface name and the identifier against the registered
    // descriptor. Changing the identifier in the proxy's header without changing it here fails
    // this test.
    soaptest::CheckInterface(cte::ICTe_Info, "WSCTe", "ICTe", "{34419398-8DEB-8BCA-3692-08ABF2F5E622}");
    // The registry returns a pointer that is null when nothing is registered under this
    // descriptor, so the lookup has to be tested before any use.
    const RegisteredInterface* r = InvRegistry().Find(cte::ICTe_Info);
    // ASSERT leaves the test at once, where EXPECT would go on and dereference a null pointer in
    // the lines below.
    ASSERT_NE(r, nullptr);
    // Two operations a letter apart keep their own actions and return elements.
    EXPECT_EQ(r->ActionFor("IntegrarDadosCTesAnteriores"), "http://tempuri.org/ICTe/IntegrarDadosCTesAnteriores");
    // The name here has DadosCTe where the one above has DadosCTes. They are operations 40 and 31
    // of the table and take different parameters: the first a single DadosCTes2, the second a
    // protocol and an array of CT-es. If one name were registered for both, one of the two
    // expectations would fail.
    EXPECT_EQ(r->ActionFor("IntegrarDadosCTeAnteriores"), "http://tempuri.org/ICTe/IntegrarDadosCTeAnteriores");
    // The method entry is also found by exact name and may be null, so it is asserted before its
    // return name is read.
    ASSERT_NE(r->Method("IntegrarDadosCTeAnteriores"), nullptr);
    // The return element is the operation's name followed by Result. The client finds the answer
    // in the response by this name, so a letter lost here would point it at the other operation's
    // element.
    EXPECT_EQ(r->Method("IntegrarDadosCTeAnteriores")->returnName, "IntegrarDadosCTeAnterioresResult");
}

// Walks kOperations in order and compares each row with the registered interface: position,
// action, return element and parameters. The order of the rows matters, because the first column
// is the place of the operation in the interface. A new operation needs a row in its place and new
// values for both counts in this test.
TEST(SoapCTeInterface, EveryOperationHasItsPlaceActionReturnElementAndParameters) {
    // Stops the test if a row was added or dropped without thought. The 68 expected below is not
    // the number of all parameters, which is 115. It is the number of those that have a namespace
    // or whose last column is true. The 44 int and 3 decimal parameters have neither, and 115 - 44
    // - 3 = 68. BuscarCTes, for example, adds two, protocolo and tipoDocumentoRetorno, while
    // inicio and limite add none.
    ASSERT_EQ(std::size(kOperations), 42u);
    // 68 parameter registrations beside the 42 of the results.
    EXPECT_EQ(soaptest::CheckOperations(cte::ICTe_Info, "ICTe", kOperations, std::size(kOperations)), 68);
}

// Compares what the unit WSCTe registers with the three tables above. The sizes are checked first
// so that a wrong table is reported as such, before the longer comparison runs.
TEST(SoapCTeInterface, TheUnitRegistersItsOwnContractsArraysAndEnumerations) {
    // Each contract stands in kPairs as one row that names both of its classes, the one with the
    // higher digit first, so 119 rows cover twice as many class names. Where two contracts share
    // an XML name the digits go on: CTe3 pairs with CTe, and CTe4 with CTe2.
    ASSERT_EQ(std::size(kPairs), 119u);
    // The count includes ArrayOfint, ArrayOfstring and StreamBody, which have no contract of this
    // endpoint as their item.
    ASSERT_EQ(std::size(kArrays), 49u);
    // A new enumeration needs its row in kEnums and this number raised together. The same holds
    // for the two counts above it and their tables.
    ASSERT_EQ(std::size(kEnums), 62u);
    // The tables are passed without their sizes, so they have to stay true arrays. Turned into
    // pointers, they would lose the length that the helper needs.
    soaptest::CheckTypeSet("WSCTe", kPairs, kArrays, kEnums);
}

// Registration goes to registries that the whole program shares, so running the unit's setup again
// must not add its types and operations a second time.
TEST(SoapCTeInterface, ASecondInitializationRegistersNothing) {
    // Both functions are handed over as pointers, so the helper decides when and how often each
    // one runs. Other tests of this program need the registrations too, which makes it important
    // that they are in place again when the helper returns.
    soaptest::CheckInitializedOnce(&cte::Initialization, &cte::Finalization);
}

// Follows one call all the way: a scripted reply, the request as it went over the wire, the reply
// read into a tree of records, and the release of that tree. The reply is chosen so that it holds
// nested records from three namespaces and a list of plain numbers.
TEST(SoapCTeClient, APagedQueryByProtocolReadsIntegrationCTesWithTheirVehicleAndDrivers) {
    // Declared first and so destroyed last, after the proxy and the transport that point at it.
    // Each test has a service of its own, which keeps its recorded requests free of those of other
    // tests.
    FakeService service;
    // The reply must be set before the call, since the call waits for its answer. The text is
    // fixed: the service does not work out a page from the request, so the one item and the total
    // of 31 come from here and not from the arguments 30 and 30. Each nested block binds its own
    // prefix, because the members of a CT-e come from different contract namespaces than the CT-e
    // itself.
    service.Reply(Result("BuscarCTes",
        "<a:CodigoMensagem>0</a:CodigoMensagem>"
        "<a:Objeto><a:Itens xmlns:b=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.CTe\">"
        "<b:CTe><b:Chave>CTE-1</b:Chave><b:Numero>55</b:Numero>"
        "<b:Motoristas xmlns:c=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Carga\">"
        "<c:Motorista><c:CPF>111</c:CPF><c:tipoMotorista>Proprio</c:tipoMotorista></c:Motorista></b:Motoristas>"
        "<b:ProtocolosDePedidos xmlns:d=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">"
        "<d:int>7</d:int><d:int>8</d:int></b:ProtocolosDePedidos>"
        "<b:TransportadoraEmitente xmlns:e=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Pessoas\">"
        "<e:RNTRC>123</e:RNTRC></b:TransportadoraEmitente>"
        "</b:CTe></a:Itens><a:NumeroTotalDeRegistro>31</a:NumeroTotalDeRegistro></a:Objeto>"
        "<a:Status>true</a:Status>"));
    // The transport gets the address of the fake service, which is known only while the service
    // runs, so it has to be built after it.
    THTTPRIO rio(service.BaseUrl() + "/CTe.svc");
    // The proxy works through rio and sends nothing by itself when it is built. Declared after
    // rio, it is also destroyed before it.
    cte::ICTe proxy(rio);
    // Lives on the stack, so the call may read it but must not take it over or free it. The same
    // object is still valid after the call returns.
    cte::Protocolos2 protocolo;
    // Only this one member is assigned. The expected request below has
    // carga:protocoloIntegracaoCarga as the sole child of svc:protocolo, which shows that members
    // left unset are not written.
    protocolo.SetprotocoloIntegracaoCarga(4100);
    // The baseline is taken after protocolo was made, so that the argument is not counted among
    // the records of the reply. It is a difference that is tested, not a total, because other
    // records may be alive in the program at this point.
    const int live = TRemotable::LiveCount();
    // The caller owns the envelope that the proxy returns, and the envelope owns everything below
    // it. Holding it in a unique_ptr also frees the tree when one of the ASSERT lines leaves the
    // test early.
    std::unique_ptr<cte::RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2> envelope(
        proxy.BuscarCTes(&protocolo, cte::TipoDocumentoRetorno::Nenhum, 30, 30));

    // Plain auto makes a copy of the recorded request, so it stays valid after the list it was
    // taken from is gone.
    const auto request = service.Requests().first();
    // The double quotes are part of the header's value, as SOAP 1.1 writes the action, so the
    // expected text has them inside the literal.
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ICTe/BuscarCTes\"");
    // The tree compares the body by namespace label, element name, value and order, so the
    // prefixes that the writer happens to pick do not matter. The parameters appear in the order
    // of the table's row, and the enumeration goes out by its name, Nenhum, not as a number. The
    // spaces at the start of each line show the depth and count in the comparison.
    EXPECT_EQ(WireTree(request.body), Wrapped("BuscarCTes",
                                                 "      svc:protocolo\n"
                                                 "        carga:protocoloIntegracaoCarga=4100\n"
                                                 "      svc:tipoDocumentoRetorno=Nenhum\n"
                                                 "      svc:inicio=30\n"
                                                 "      svc:limite=30\n"));
    // The three nested steps, envelope, page and items, are each checked before the next one is
    // entered, since a member missing from the reply would leave a null pointer or an empty list.
    ASSERT_NE(envelope, nullptr);
    // The page is a record in the envelope's Objeto member and stays owned by the envelope, so it
    // is read through it and never deleted here.
    ASSERT_NE(envelope->Objeto(), nullptr);
    // The total comes from its own element in the page and is independent of the number of items:
    // 31 here, with a single CT-e in the list.
    EXPECT_EQ(envelope->Objeto()->NumeroTotalDeRegistro(), 31);
    // This copies the list of pointers, not the CT-es, which still belong to the page. The live
    // count checked below would be higher if the records themselves were copied.
    const cte::ArrayOfCTe items = envelope->Objeto()->Itens();
    // Asserted, because items[0] is read in every check that follows.
    ASSERT_EQ(items.size(), 1);
    // Class descriptors are compared by address. Comparing XML names would prove nothing, as CTe3
    // and CTe4 are both called CTe on the wire and differ only in their namespace and members.
    EXPECT_EQ(&items[0]->soap_class(), &cte::CTe4::kInfo) << "the integration CT-e, not the document CT-e";
    EXPECT_EQ(items[0]->Chave(), "CTE-1");
    // A list of plain numbers arrives as repeated int elements in the serialization arrays
    // namespace and becomes a QList of int. It adds no records, so it has no part in the live
    // count below.
    EXPECT_EQ(items[0]->ProtocolosDePedidos(), QList<int>({7, 8}));
    // The drivers of this CT-e are in the Embarcador.Carga namespace, so the array is
    // ArrayOfMotorista with Motorista4 as its item. ArrayOfMotorista2, with the same XML name,
    // holds the other driver record.
    const cte::ArrayOfMotorista drivers = items[0]->Motoristas();
    ASSERT_EQ(drivers.size(), 1);
    EXPECT_EQ(&drivers[0]->soap_class(), &cte::Motorista4::kInfo);
    // The reply carries the enumeration as the text Proprio, and the reader turns it back into the
    // value of that name.
    EXPECT_EQ(drivers[0]->tipoMotorista(), cte::TipoMotorista::Proprio);
    // A single nested record is a pointer and is null when its element is absent, unlike a list,
    // which is then empty. It is tested before the two reads that follow.
    ASSERT_NE(items[0]->TransportadoraEmitente(), nullptr);
    // The element is named TransportadoraEmitente, after the member, and says nothing about its
    // class. The reader has to take Empresa2 from the member's own type information.
    EXPECT_EQ(&items[0]->TransportadoraEmitente()->soap_class(), &cte::Empresa2::kInfo);
    EXPECT_EQ(items[0]->TransportadoraEmitente()->RNTRC(), "123");
    // The five are the envelope, its page, the CT-e, the driver and the company. The strings, the
    // numbers and the enumeration are values inside these records and are not counted. A reply
    // with one more driver would make it six.
    EXPECT_EQ(TRemotable::LiveCount(), live + 5);
    // Frees the whole tree through the envelope. The pointers kept in items and drivers are
    // dangling from here on, so any new check on them belongs above this line.
    envelope.reset();
    // Back at the baseline, the count shows that each record of the reply had exactly one owner. A
    // record that was left behind would keep it above live.
    EXPECT_EQ(TRemotable::LiveCount(), live);
}

// Runs one operation for each way a parameter can be written: a record, a record with nested
// records, decimals, a list of strings, and plain numbers and text. Each case makes its call
// against a fresh service and compares the request only; the reply just has to be readable.
TEST(SoapCTeClient, OperationsOfEveryParameterKindWriteTheirRequests) {
    // One row holds the operation's name, the call itself and the parameter part of the expected
    // request. The operations return different envelope classes, so the call is typed by their
    // common base TRemotable, and its result belongs to whoever makes the call.
    struct Case {
        const char* operation;
        std::function<TRemotable*(cte::ICTe&)> call;
        const char* params;
    };
    // The proxy takes decimals by pointer, and these stay owned by the test. They are filled from
    // text, and 12.5 and 0 come back on the wire in the same form. The zero is written as
    // valorDesconto=0, since it was passed as an argument and is not an unset member.
    TXSDecimal acrescimo, desconto;
    acrescimo.XSToNative("12.5");
    desconto.XSToNative("0");
    // The document CT-e, not the integration one: EnviarCTe takes CTe3, while the queries return
    // CTe4.
    cte::CTe3 documento;
    documento.SetChave("352612");
    cte::DadosAverbacao2 averbacao;
    // The value is cast from its ordinal so that the same number can be given to two enumerations.
    // If the writer took the names from the wrong table, the two members would come out with each
    // other's text.
    averbacao.SetSeguradoraAverbacao(static_cast<cte::IntegradoraAverbacao>(2));
    // Made with new because averbacao takes it over when it is set, and frees it at the end. It
    // must not be deleted here or live on the stack.
    auto* apolice = new cte::ApoliceSeguro2;
    apolice->SetSeguradoraAverbacao(static_cast<cte::SeguradoraAverbacao>(2));
    averbacao.SetApoliceSeguroAverbacao(apolice);
    // Assigned last, yet expected between the other two members. The writer follows the order of
    // the class's member table, not the order of the calls: ApoliceSeguroAverbacao,
    // NummeroBooking, SeguradoraAverbacao.
    averbacao.SetNummeroBooking("BK");
    // The lambdas capture the objects above by reference, so those must stay alive until the loop
    // has made its calls. An empty string argument is still sent, as an element with no value: the
    // "" for numeroBooking gives the bare line svc:numeroBooking. The list {"K1", "K2"} becomes
    // one svc:chavesCTe with an arrays:string child for each entry.
    const Case cases[] = {
        // Only the assigned key of a new document CT-e is sent, not its members that hold 0.
        {"EnviarCTe", [&](cte::ICTe& p) { return p.EnviarCTe(&documento, 9); },
         "      svc:cte\n        cte:Chave=352612\n      svc:protocoloCarga=9\n"},
        // Ordinal 2 is Quorum for the endorsement's integration and Bradesco for the policy's insurer.
        {"EnviarDadosAverbacao", [&](cte::ICTe& p) { return p.EnviarDadosAverbacao(&averbacao, "C1", "", "OS"); },
         "      svc:dadosAverbacao\n        cte:ApoliceSeguroAverbacao\n          cte:SeguradoraAverbacao=Bradesco\n"
         "        cte:NummeroBooking=BK\n        cte:SeguradoraAverbacao=Quorum\n"
         "      svc:numeroCarga=C1\n      svc:numeroBooking\n      svc:numeroOS=OS\n"},
        {"QuitarTituloCTe", [&](cte::ICTe& p) { return p.QuitarTituloCTe(3, "2026-12-17", "", &acrescimo, &desconto); },
         "      svc:codigoTitulo=3\n      svc:dataPagamento=2026-12-17\n      svc:observacao\n"
         "      svc:valorAcrescimo=12.5\n      svc:valorDesconto=0\n"},
        {"VerificarSituacaoCTe", [&](cte::ICTe& p) { return p.VerificarSituacaoCTe({"K1", "K2"}); },
         "      svc:chavesCTe\n        arrays:string=K1\n        arrays:string=K2\n"},
        {"BuscarTitulosPorPeriodo", [&](cte::ICTe& p) { return p.BuscarTitulosPorPeriodo(0, 10, "01/12/2026", "17/12/2026"); },
         "      svc:inicio=0\n      svc:limite=10\n      svc:dataInicial=01/12/2026\n      svc:dataFinal=17/12/2026\n"},
    };
    // All cases share the same arguments and none of the calls may change or free them. EnviarCTe,
    // for instance, gets the address of an object on the stack.
    for (const Case& c : cases) {
        // Puts the operation's name into any failure message below, since the checks are the same
        // for each case and their text alone would not tell which one failed.
        SCOPED_TRACE(c.operation);
        // A service for each turn, so that the request count starts at zero and the first request
        // is the one of this case.
        FakeService service;
        // The shortest reply that fits any of the envelopes in the table, which all have a Status.
        // The result element is named after the operation, so the reply has to be built from
        // c.operation.
        service.Reply(Result(c.operation, "<a:Status>false</a:Status>"));
        THTTPRIO rio(service.BaseUrl() + "/CTe.svc");
        cte::ICTe proxy(rio);
        // Takes over the envelope through the base class. Deleting it this way relies on the
        // virtual destructor of TRemotable.
        std::unique_ptr<TRemotable> reply(c.call(proxy));
        // Must come before first(), which needs a list that is not empty. It also shows that one
        // call sends one request. As an ASSERT it ends the whole test, so later cases are not run
        // after such a failure.
        ASSERT_EQ(service.RequestCount(), 1);
        const auto request = service.Requests().first();
        // One operand has to be a QByteArray, because two C strings cannot be joined with a plus
        // sign.
        EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ICTe/" + QByteArray(c.operation) + "\"");
        // Wrapped puts the operation's element around the parameters, so the rows of the table
        // hold only what lies inside it, already indented to that depth.
        EXPECT_EQ(WireTree(request.body), Wrapped(c.operation, c.params));
        // The envelope has to be made even when the reply holds nothing but a Status of false. A
        // false status is an answer like any other and does not turn into a null result.
        ASSERT_NE(reply, nullptr);
    }
}

// Checks the links between members and types where an XML name alone is ambiguous. First the type
// tables are read directly, then a driver is read from XML to show that the reader follows those
// links.
TEST(SoapCTeMessages, DriversAndCostCentresOfTheSameXmlNameAreReadAsTheTypeOfTheirMember) {
    // The type is kept as an untyped pointer because a member may point to the descriptor of a
    // class or to that of an array, which are different types. Only the address is compared, so
    // that is enough.
    struct Case { const ClassInfo& cls; const char* member; const void* type; };
    // The pairs to watch are those with one member name and two targets. Motoristas means
    // ArrayOfMotorista2 in ModalRodoviario2 but ArrayOfMotorista in Veiculo2. CentroResultado
    // means CentroResultado4 in a vehicle or its equipment but CentroResultado3 in CTe4. The other
    // rows fix links to records such as Empresa2 that are reached from several contracts.
    const Case cases[] = {
        {cte::ModalRodoviario2::kInfo, "Motoristas", &cte::ArrayOfMotorista2_Info},
        {cte::Veiculo2::kInfo, "Motoristas", &cte::ArrayOfMotorista_Info},
        {cte::Veiculo2::kInfo, "CentroResultado", &cte::CentroResultado4::kInfo},
        {cte::Equipamento2::kInfo, "CentroResultado", &cte::CentroResultado4::kInfo},
        {cte::CTe4::kInfo, "CentroResultado", &cte::CentroResultado3::kInfo},
        {cte::CTe4::kInfo, "Veiculo", &cte::Veiculo2::kInfo},
        {cte::CTe3::kInfo, "CTeComplementar", &cte::CTeComplementar4::kInfo},
        {cte::CTe3::kInfo, "NotasFiscais", &cte::ArrayOfNotaFiscal_Info},
        {cte::CTe3::kInfo, "Emitente", &cte::Empresa2::kInfo},
        {cte::Porto2::kInfo, "Empresa", &cte::Empresa2::kInfo},
        {cte::Proprietario2::kInfo, "TransportadorTerceiro", &cte::Empresa2::kInfo},
        {cte::DadosCTes2::kInfo, "ListaCte", &cte::ArrayOfCTe2_Info},
        {cte::PaginacaoOfCTepIzbOyUQ2::kInfo, "Itens", &cte::ArrayOfCTe_Info},
    };
    // Each row is looked up by the member's name, so the order of members in a class can change
    // without touching this table.
    for (const Case& c : cases) {
        // A negative index means that the class has no member of this name.
        const int m = c.cls.MemberIndex(c.member);
        // Guards the array access on the next line, and names the class and member so that a
        // misspelt row can be told from a wrong type.
        ASSERT_GE(m, 0) << c.cls.name << "." << c.member;
        // The same address has to be found, not just a type with an equal name. Two descriptors
        // that are both called Motorista would pass a comparison by name.
        EXPECT_EQ(c.cls.members[m].type, c.type) << c.cls.name << "." << c.member;
    }
    // The rows above end at the array, so these four lines follow the link one step further, to
    // the item class. The digits are crossed: array 2 holds Motorista3, the array without a digit
    // holds Motorista4, and the CT-e arrays are crossed in the same way.
    EXPECT_EQ(cte::ArrayOfMotorista2_Info.itemType, &cte::Motorista3::kInfo);
    EXPECT_EQ(cte::ArrayOfMotorista_Info.itemType, &cte::Motorista4::kInfo);
    EXPECT_EQ(cte::ArrayOfCTe_Info.itemType, &cte::CTe4::kInfo);
    EXPECT_EQ(cte::ArrayOfCTe2_Info.itemType, &cte::CTe3::kInfo);

    // The class to create is given as the last argument, and the types below it come from its
    // member table. Motoristas itself stands in the namespace of the outer record, while each
    // Motorista inside is in Dominio.ObjetosDeValor, the namespace of its own contract. The
    // returned record belongs to the test.
    std::unique_ptr<TRemotable> modal(ContractFromXml(
        "<ModalRodoviario xmlns=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.CTe\">"
        "<Motoristas><Motorista xmlns=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor\">"
        "<Nome>Ana</Nome></Motorista></Motoristas></ModalRodoviario>",
        cte::ModalRodoviario2::kInfo));
    // The cast is valid because ModalRodoviario2 was the class asked for when the XML was read.
    // The list holds pointers into that record, so modal has to outlive every use of drivers.
    const auto drivers = static_cast<cte::ModalRodoviario2*>(modal.get())->Motoristas();
    // An item in a namespace that the reader does not match to the array's item type would be
    // missing here, so the size is asserted before the item is read.
    ASSERT_EQ(drivers.size(), 1);
    // Had the member been tied to the other array, this would be Motorista4, the class that the
    // paged query above reads for the same element name.
    EXPECT_EQ(&drivers[0]->soap_class(), &cte::Motorista3::kInfo) << "the short driver record";
    EXPECT_EQ(drivers[0]->Nome(), "Ana");
}

// Builds a deep tree with each kind of owned member, a single record, a list of records, a date
// and a decimal, and then lets only the root go out of scope. Nothing is deleted by hand, so the
// three counts return to their start only if each owner frees its own members.
TEST(SoapCTeMessages, AnEndorsementFreesItsCTeWithThePersonsNFesAndValues) {
    // Records, dates and decimals keep separate counters, so each is noted before anything is
    // built and compared by its own difference. One leaked date would not show in the count of
    // records.
    const int live = TRemotable::LiveCount();
    const int dates = TXSDateTime::LiveCount();
    const int decimals = TXSDecimal::LiveCount();
    {
        // The root is on the stack inside its own block, so its destructor has run by the time the
        // counts are compared after the closing brace.
        cte::DadosAverbacao2 averbacao;
        // Each setter that is given a new object here passes ownership to the record. An object
        // must therefore be set on one owner only, or it would be freed twice.
        averbacao.SetPercentual(new TXSDecimal);
        averbacao.SetDataRetorno(new TXSDateTime);
        // Kept as a plain pointer, as it is filled both before and after averbacao takes it over.
        // That works because the setter stores the pointer and the object stays where it is.
        auto* documento = new cte::CTe3;
        documento->SetRemetente(new cte::Pessoa2);
        documento->SetDataEmissao(new TXSDateTime);
        // The two invoices are filled unevenly: both have a company, but only this one has a
        // decimal and only the other has a date. Freeing therefore has to cope with members that
        // are null as well as with members that are set.
        auto* a = new cte::NFe2;
        a->SetTransportador(new cte::Empresa2);
        a->SetValor(new TXSDecimal);
        auto* b = new cte::NFe2;
        b->SetTransportador(new cte::Empresa2);
        b->SetDataEmissao(new TXSDateTime);
        // Hands both invoices over in one list. The document now owns the items too, not just the
        // list that holds them.
        documento->SetNFEs({a, b});
        // From here on the document belongs to averbacao, and the pointer is used below only to
        // add to it.
        averbacao.SetCTe(documento);
        auto* veiculo = new cte::Veiculo2;
        // A trailer is a vehicle inside a vehicle, so the class has to free objects of its own
        // kind. The owner record under the trailer makes the path one level deeper still.
        auto* reboque = new cte::Veiculo2;
        reboque->SetProprietario(new cte::Proprietario2);
        veiculo->SetReboques({reboque});
        auto* modal = new cte::ModalRodoviario2;
        // The vehicle passes to the modal and the modal to the document, so the last branch hangs
        // four steps below averbacao before the trailer is reached.
        modal->SetVeiculos({veiculo});
        documento->SetModalRodoviario(modal);
        // The eleven records are averbacao, the document, the person, two invoices with a company
        // each, the vehicle, its trailer, the trailer's owner and the modal. The two decimals and
        // three dates are not among them; if they were counted here, the number would be 16. It is
        // checked inside the block, while the tree is still alive.
        EXPECT_EQ(TRemotable::LiveCount(), live + 11);
    }
    // If the count stays above live, the size of the difference helps to find the branch that was
    // not freed: 1 would fit a lone person, while 4 would fit the modal with its vehicle, trailer
    // and owner.
    EXPECT_EQ(TRemotable::LiveCount(), live);
    // Covers the three dates, which sit at different depths: one in averbacao, one in the document
    // and one in the second invoice.
    EXPECT_EQ(TXSDateTime::LiveCount(), dates);
    // Covers the two decimals, one in averbacao and one in the first invoice.
    EXPECT_EQ(TXSDecimal::LiveCount(), decimals);
}

} // namespace soap_cte_endpoint_test
