// The MDF-e endpoint: its interface as the registries hold it against the service's table of
// operations, its type set against the tables of its records, arrays and enumerations, its
// operations called through the SOAP client against a fake service on 127.0.0.1, and the records
// it shares with the cargo endpoint under its own names. One source, so that the proxy's header is
// compiled once here.
#include "endpoint_table.h"
#include "platform/net/soap.h"
#include "soap/WSMDFe.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_mdfe_endpoint_test {

using namespace korvel::net::soap;
using korvel::test::FakeService;
using soaptest::kDc;
using soaptest::Result;
using soaptest::Wrapped;
namespace mdfe = korvel::soap::WSMDFe;

namespace {

// The service's operations in interface order.
const soaptest::Operation kOperations[] = {
    {1, "BuscarMDFes", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {2, "BuscarMDFesPorCarga", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2", {
        {"protocoloIntegracaoCarga", "int", nullptr, nullptr, false},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {3, "BuscarMDFesPorPeriodo", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2", {
        {"dataInicial", "string", nullptr, nullptr, true},
        {"dataFinal", "string", nullptr, nullptr, true},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {4, "BuscarMDFePorProtocolo", "RetornoOfMDFeUBGeyIFJ2", {
        {"protocoloMDFe", "int", nullptr, nullptr, false},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false}}},
    {5, "SolicitarEncerramentoMDFePorChaveCTe", "RetornoOfboolean2", {
        {"chaveCTe", "string", nullptr, nullptr, true}}},
    {6, "EnviarArquivoXMLMDFe", "RetornoOfstring2", {
        {"arquivo", "StreamBody", "message", nullptr, false}}},
    {7, "ConsultaStatusMDFePorChaveCTe", "RetornoOfStatusMDFeCgwIm_SdB2", {
        {"chaveCTe", "string", nullptr, nullptr, true}}},
    {8, "SolicitarEmissaoMDFe", "RetornoOfProtocoloMDFeManualUBGeyIFJ2", {
        {"mdfeManual", "MDFeManual2", "Dominio.ObjetosDeValor.WebService.MDFe", nullptr, true}}},
    {9, "BuscarMDFesPorMDFeManual", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2", {
        {"protocoloIntegracaoMDFeManual", "int", nullptr, nullptr, false},
        {"tipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", nullptr, false},
        {"inicio", "int", nullptr, nullptr, false},
        {"limite", "int", nullptr, nullptr, false}}},
    {10, "EnviarMDFeAquaviario", "RetornoOfboolean2", {
        {"mdfeAquaviario", "MDFeAquaviario2", "Dominio.ObjetosDeValor.WebService.MDFe", nullptr, true}}},
    {11, "AtualizarSituacaoMDFeAquaviario", "RetornoOfboolean2", {
        {"chaveMDFe", "string", nullptr, nullptr, true},
        {"statusMDFe", "StatusMDFe", "Dominio.Enumeradores", nullptr, false},
        {"protocolo", "string", nullptr, nullptr, true},
        {"dataEvento", "dateTime", nullptr, nullptr, false},
        {"mensagemRetornoSefaz", "string", nullptr, nullptr, true},
        {"motivo", "string", nullptr, nullptr, true}}},
};

// The endpoint's contract pairs: the shared records, those under other names, then the MDF-e
// records, the page and the envelopes.
const soaptest::Pair kPairs[] = {
    {"Endereco2", "Endereco", "Endereco", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"EnderecoDadosComplementares2", "EnderecoDadosComplementares", "EnderecoDadosComplementares", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"Localidade2", "Localidade", "Localidade", "Dominio.ObjetosDeValor"},
    {"MesoRegiao2", "MesoRegiao", "MesoRegiao", "Dominio.ObjetosDeValor.WebService"},
    {"Pais2", "Pais", "Pais", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"Regiao2", "Regiao", "Regiao", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"Anexo2", "Anexo", "Anexo", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"DivisaoCapacidadeModeloVeicular2", "DivisaoCapacidadeModeloVeicular", "DivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ModeloVeicular2", "ModeloVeicular", "ModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"MotoristaContato2", "MotoristaContato", "MotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Navio2", "Navio", "Navio", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Schedule2", "Schedule", "Schedule", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TerminalPorto2", "TerminalPorto", "TerminalPorto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TipoOperacao2", "TipoOperacao", "TipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Viagem2", "Viagem", "Viagem", "Dominio.ObjetosDeValor.Embarcador.Carga"},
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
    {"RetornoOfboolean2", "RetornoOfboolean", "RetornoOfboolean", "DUV.WebService"},
    {"RetornoOfstring2", "RetornoOfstring", "RetornoOfstring", "DUV.WebService"},
    {"MDFe2", "MDFe", "MDFe", "Dominio.ObjetosDeValor.WebService.MDFe"},
    {"MDFeManual2", "MDFeManual", "MDFeManual", "Dominio.ObjetosDeValor.WebService.MDFe"},
    {"MDFeAquaviario2", "MDFeAquaviario", "MDFeAquaviario", "Dominio.ObjetosDeValor.WebService.MDFe"},
    {"ProtocoloMDFeManual2", "ProtocoloMDFeManual", "ProtocoloMDFeManual", "Dominio.ObjetosDeValor.WebService.MDFe"},
    {"CIOT2", "CIOT", "CIOT", "Dominio.ObjetosDeValor.MDFe"},
    {"ValePedagio2", "ValePedagio", "ValePedagio", "Dominio.ObjetosDeValor.MDFe"},
    {"PaginacaoOfMDFeUBGeyIFJ2", "PaginacaoOfMDFeUBGeyIFJ", "PaginacaoOfMDFeUBGeyIFJ", "DUV.WebService"},
    {"RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU", "DUV.WebService"},
    {"RetornoOfMDFeUBGeyIFJ2", "RetornoOfMDFeUBGeyIFJ", "RetornoOfMDFeUBGeyIFJ", "DUV.WebService"},
    {"RetornoOfProtocoloMDFeManualUBGeyIFJ2", "RetornoOfProtocoloMDFeManualUBGeyIFJ", "RetornoOfProtocoloMDFeManualUBGeyIFJ", "DUV.WebService"},
    {"RetornoOfStatusMDFeCgwIm_SdB2", "RetornoOfStatusMDFeCgwIm_SdB", "RetornoOfStatusMDFeCgwIm_SdB", "DUV.WebService"},
    {"Empresa3", "Empresa", "Empresa", "Dominio.ObjetosDeValor"},
    {"Empresa4", "Empresa2", "Empresa", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Motorista2", "Motorista", "Motorista", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Veiculo2", "Veiculo", "Veiculo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"CentroResultado2", "CentroResultado", "CentroResultado", "Dominio.ObjetosDeValor.Embarcador.Financeiro"},
    {"Proprietario2", "Proprietario", "Proprietario", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Equipamento2", "Equipamento", "Equipamento", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Porto2", "Porto", "Porto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"UnidadeDeMedida2", "UnidadeDeMedida", "UnidadeDeMedida", "Dominio.ObjetosDeValor.Embarcador.Carga"},
};

// The item column names the member class, such as Anexo2, where the items are contracts, and a
// scalar in the last three rows. Those three stand in the shared namespaces written as "arrays"
// and "message" instead of a CLR namespace. The comparison is exact, so an array type added to the
// unit needs a row here and a new count in the type set test.
const soaptest::Arr kArrays[] = {
    {"ArrayOfAnexo", "Anexo2", "ArrayOfAnexo", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfCIOT", "CIOT2", "ArrayOfCIOT", "Dominio.ObjetosDeValor.MDFe"},
    {"ArrayOfDadosBancarios", "DadosBancarios2", "ArrayOfDadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"ArrayOfDivisaoCapacidadeModeloVeicular", "DivisaoCapacidadeModeloVeicular2", "ArrayOfDivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfEquipamento", "Equipamento2", "ArrayOfEquipamento", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"ArrayOfMDFe", "MDFe2", "ArrayOfMDFe", "Dominio.ObjetosDeValor.WebService.MDFe"},
    {"ArrayOfModeloVeicular", "ModeloVeicular2", "ArrayOfModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfMotorista", "Motorista2", "ArrayOfMotorista", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfMotoristaContato", "MotoristaContato2", "ArrayOfMotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfSchedule", "Schedule2", "ArrayOfSchedule", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfTerminalPorto", "TerminalPorto2", "ArrayOfTerminalPorto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfTipoOperacao", "TipoOperacao2", "ArrayOfTipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfValePedagio", "ValePedagio2", "ArrayOfValePedagio", "Dominio.ObjetosDeValor.MDFe"},
    {"ArrayOfVeiculo", "Veiculo2", "ArrayOfVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"ArrayOfint", "int", "ArrayOfint", "arrays"},
    {"ArrayOfstring", "string", "ArrayOfstring", "arrays"},
    {"StreamBody", "unsignedByte", "StreamBody", "message"},
};

// The number at the end of a row is how many values the enumeration has, so adding a value to one
// of them means changing its row. The namespaces are not uniform: StatusMDFe,
// TipoCompraValePedagio, TipoPessoa, TipoProprietarioVeiculo and UnidadeMedida stand directly in
// Dominio.Enumeradores, and OrgaoEmissorRG has one of its own.
const soaptest::Enum kEnums[] = {
    {"DirecaoViagemMultimodal", "DirecaoViagemMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 5},
    {"Escolaridade", "Escolaridade", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 7},
    {"EstadoCivil", "EstadoCivil", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 6},
    {"IndicadorIE", "IndicadorIE", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"ModalPropostaMultimodal", "ModalPropostaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 5},
    {"ModoCompraValePedagioTarget", "ModoCompraValePedagioTarget", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"OrgaoEmissorRG", "OrgaoEmissorRG", "Dominio.ObjetosDeValor.Enumerador", 17},
    {"ParametroRateioFormula", "ParametroRateioFormula", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 12},
    {"RegimeTributario", "RegimeTributario", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"StatusMDFe", "StatusMDFe", "Dominio.Enumeradores", 13},
    {"TipoCarroceria", "TipoCarroceria", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 8},
    {"TipoCobrancaMultimodal", "TipoCobrancaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 6},
    {"TipoCompraValePedagio", "TipoCompraValePedagio", "Dominio.Enumeradores", 4},
    {"TipoContaBanco", "TipoContaBanco", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"TipoDocumentoRetorno", "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"TipoEmbarcacao", "TipoEmbarcacao", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 56},
    {"TipoEmissaoCTeDocumentos", "TipoEmissaoCTeDocumentos", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 6},
    {"TipoFavorecidoCIOT", "TipoFavorecidoCIOT", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"TipoInclusaoPedagioBaseCalculoICMS", "TipoInclusaoPedagioBaseCalculoICMS", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"TipoModalMDFe", "TipoModalMDFe", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"TipoModeloVeicularCarga", "TipoModeloVeicularCarga", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 5},
    {"TipoMotorista", "TipoMotorista", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 3},
    {"TipoPagamentoCIOT", "TipoPagamentoCIOT", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 4},
    {"TipoParentesco", "TipoParentesco", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 18},
    {"TipoPessoa", "TipoPessoa", "Dominio.Enumeradores", 2},
    {"TipoPropostaMultimodal", "TipoPropostaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 9},
    {"TipoPropriedadeVeiculo", "TipoPropriedadeVeiculo", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"TipoProprietarioVeiculo", "TipoProprietarioVeiculo", "Dominio.Enumeradores", 3},
    {"TipoRodado", "TipoRodado", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 7},
    {"TipoServicoMultimodal", "TipoServicoMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 7},
    {"TipoVeiculo", "TipoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", 2},
    {"UnidadeMedida", "UnidadeMedida", "Dominio.Enumeradores", 7},
};

// The wsmdfe and mdfe labels stand for two namespaces that differ only by the WebService part, so
// the expected texts below can tell a record of one from a record of the other. A namespace that
// is missing here would be printed in full and would no longer match those texts.
const std::map<QString, QString> kLabels = soaptest::WithCommonLabels({
    {kDc + "Dominio.ObjetosDeValor.WebService.MDFe", "wsmdfe"},
    {kDc + "Dominio.ObjetosDeValor.MDFe", "mdfe"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Carga", "ecarga"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Frota", "frota"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Pessoas", "pessoas"},
    {kDc + "Dominio.ObjetosDeValor", "dov"},
});

// Binds this endpoint's labels. The inner call has to be qualified, because an unqualified
// WireTree would find only this function, which takes one argument.
QString WireTree(const QByteArray& xml) { return soaptest::WireTree(xml, kLabels); }

} // namespace

TEST(SoapMDFeInterface, TheInterfaceIsRegisteredInDocumentStyleWithItsActionTemplate) {
    soaptest::CheckInterface(mdfe::IMDFe_Info, "WSMDFe", "IMDFe", "{5C66A51F-2581-396D-29FE-2EF0CA825275}");
    // The registry is searched by the interface's description and answers a pointer, which is
    // asserted before use so that an unregistered interface ends the test instead of crashing it.
    const RegisteredInterface* r = InvRegistry().Find(mdfe::IMDFe_Info);
    ASSERT_NE(r, nullptr);
    // The expected action is the service namespace, the interface name and the operation name
    // joined by slashes, here spelled out in full for one operation as a check that does not go
    // through the shared helper.
    EXPECT_EQ(r->ActionFor("AtualizarSituacaoMDFeAquaviario"),
              "http://tempuri.org/IMDFe/AtualizarSituacaoMDFeAquaviario");
}

TEST(SoapMDFeInterface, EveryOperationHasItsPlaceActionReturnElementAndParameters) {
    // The size of the table is fixed first, so that a row lost from the table is reported as such
    // and not only as a difference from the registry.
    ASSERT_EQ(std::size(kOperations), 11u);
    // 17 parameter registrations beside the 11 of the results.
    EXPECT_EQ(soaptest::CheckOperations(mdfe::IMDFe_Info, "IMDFe", kOperations, std::size(kOperations)), 17);
}

TEST(SoapMDFeInterface, TheUnitRegistersItsOwnContractsArraysAndEnumerations) {
    // CheckTypeSet takes the sizes of the arrays from their types, so it cannot notice by itself
    // that a table was changed together with the unit. These three counts pin the tables, and a
    // change to the type set has to be made here too.
    ASSERT_EQ(std::size(kPairs), 47u);
    ASSERT_EQ(std::size(kArrays), 17u);
    ASSERT_EQ(std::size(kEnums), 32u);
    soaptest::CheckTypeSet("WSMDFe", kPairs, kArrays, kEnums);
    const soaptest::MemberCount n = soaptest::CountMembers("WSMDFe");
    // The totals run over all the member classes of the unit, and 453 - 313 = 140 members may not
    // be nil. They catch a member added, dropped or given another nillable flag, which the tables
    // of names above do not cover.
    EXPECT_EQ(n.members, 453);
    EXPECT_EQ(n.nillable, 313);
}

TEST(SoapMDFeInterface, ASecondInitializationRegistersNothing) {
    // The registries are shared by the tests of this program, so a second run that added entries
    // would also upset the exact comparisons of the type set. Both functions are passed as
    // pointers and called by the helper.
    soaptest::CheckInitializedOnce(&mdfe::Initialization, &mdfe::Finalization);
}

TEST(SoapMDFeClient, AManualMDFeIsRequestedWithItsVehicleDriversAndVouchersAndAnswersItsProtocol) {
    FakeService service;
    // The reply is queued before the call is made. The prefix a is not declared in this text and
    // has to come from the element that Result puts around it, while b is declared on Objeto
    // because the protocol record belongs to another namespace than its envelope.
    service.Reply(Result("SolicitarEmissaoMDFe",
        "<a:CodigoMensagem>0</a:CodigoMensagem>"
        "<a:Objeto xmlns:b=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.MDFe\">"
        "<b:protocoloMDFeManual>812</b:protocoloMDFeManual></a:Objeto><a:Status>true</a:Status>"));
    THTTPRIO rio(service.BaseUrl() + "/MDFe.svc");
    // The proxy sends its calls through rio, so rio is declared first and is destroyed after it.
    mdfe::IMDFe proxy(rio);
    // The root record lives on the stack and owns what is hung below it: the vehicle with its
    // carrier, the driver and the voucher are created with new and freed when manual goes away.
    // None of them may be deleted here or given to a second owner.
    mdfe::MDFeManual2 manual;
    auto* veiculo = new mdfe::Veiculo2;
    veiculo->SetPlaca("ABC1D23");
    auto* transportador = new mdfe::Empresa4;
    // False is assigned on purpose. An optional member is written because it was assigned and not
    // because its value differs from the default, so the request must contain Ativo=false.
    transportador->SetAtivo(false);
    veiculo->SetTransportador(transportador);
    manual.SetVeiculo(veiculo);
    auto* motorista = new mdfe::Motorista2;
    motorista->SetCPF("111");
    manual.SetMotoristas({motorista});
    auto* vale = new mdfe::ValePedagio2;
    vale->SetTipoCompra(mdfe::TipoCompraValePedagio::Cartao);
    manual.SetListaValePedagio({vale});
    manual.SetProtocolosDasCargas({41, 42});
    // The call returns a new envelope that belongs to the caller. The argument is passed as a
    // plain pointer to a stack object and remains the property of the test.
    std::unique_ptr<mdfe::RetornoOfProtocoloMDFeManualUBGeyIFJ2> envelope(proxy.SolicitarEmissaoMDFe(&manual));

    const auto request = service.Requests().first();
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/IMDFe/SolicitarEmissaoMDFe\"");
    // Members appear in the order of the class and not in that of the setters: Veiculo was
    // assigned first and is written last. Each level uses the namespace of the record that
    // declares the member, so the list ListaValePedagio is in wsmdfe, its item and TipoCompra are
    // in mdfe, and Ativo is in pessoas because the carrier is an Empresa4. Members that were not
    // assigned must not show up at all.
    EXPECT_EQ(WireTree(request.body), Wrapped("SolicitarEmissaoMDFe",
                                                 "      svc:mdfeManual\n"
                                                 "        wsmdfe:ListaValePedagio\n"
                                                 "          mdfe:ValePedagio\n"
                                                 "            mdfe:TipoCompra=Cartao\n"
                                                 "        wsmdfe:Motoristas\n"
                                                 "          ecarga:Motorista\n"
                                                 "            ecarga:CPF=111\n"
                                                 "        wsmdfe:ProtocolosDasCargas\n"
                                                 "          arrays:int=41\n"
                                                 "          arrays:int=42\n"
                                                 "        wsmdfe:Veiculo\n"
                                                 "          frota:Placa=ABC1D23\n"
                                                 "          frota:Transportador\n"
                                                 "            pessoas:Ativo=false\n"));
    // Both levels are asserted before the value is read, since an absent envelope or an absent
    // Objeto would mean going through a null pointer.
    ASSERT_NE(envelope, nullptr);
    ASSERT_NE(envelope->Objeto(), nullptr);
    EXPECT_EQ(envelope->Objeto()->protocoloMDFeManual(), 812);
}

TEST(SoapMDFeClient, TheStatusOfAnMDFeIsAnEnumerationInTheEnvelopeAndTheEventDateIsSentAsGiven) {
    FakeService service;
    // Replies are handed out in the order they were queued, one for each call, so these three
    // lines must follow the order of the calls below. The second one leaves out Objeto to show how
    // a missing result is read.
    service.Reply(Result("ConsultaStatusMDFePorChaveCTe", "<a:Objeto>Encerrado</a:Objeto><a:Status>true</a:Status>"));
    service.Reply(Result("ConsultaStatusMDFePorChaveCTe", "<a:Status>false</a:Status>"));
    service.Reply(Result("AtualizarSituacaoMDFeAquaviario", "<a:Status>true</a:Status>"));
    THTTPRIO rio(service.BaseUrl() + "/MDFe.svc");
    mdfe::IMDFe proxy(rio);
    std::unique_ptr<mdfe::RetornoOfStatusMDFeCgwIm_SdB2> status(proxy.ConsultaStatusMDFePorChaveCTe("CTE-1"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->Objeto_Specified());
    EXPECT_EQ(status->Objeto(), mdfe::StatusMDFe::Encerrado);
    std::unique_ptr<mdfe::RetornoOfStatusMDFeCgwIm_SdB2> none(proxy.ConsultaStatusMDFePorChaveCTe("CTE-2"));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->Objeto_Specified());
    EXPECT_EQ(none->Objeto(), mdfe::StatusMDFe::Todos) << "an unassigned enumeration holds its first value";

    // The date is on the stack and passed by address, so the call may only read it. It has no time
    // zone, and the request must show it without one, neither converted nor completed.
    TXSDateTime evento;
    evento.XSToNative("2026-12-17T08:00:00");
    // The returned envelope is of no interest here, but it belongs to the caller and is deleted at
    // once. The empty string for mensagemRetornoSefaz is a value of its own: the element is sent
    // without text and is not marked nil.
    delete proxy.AtualizarSituacaoMDFeAquaviario("MDFE-1", mdfe::StatusMDFe::Autorizado, "135", &evento, "", "ok");
    // This has to be an ASSERT because the next line takes the last request, which is the one
    // wanted only if all three calls arrived.
    ASSERT_EQ(service.RequestCount(), 3);
    const auto request = service.Requests().last();
    // Parameters are sent in the order of the operation's declaration, which matches row 11 of the
    // operations table. The enumeration travels by name, as Autorizado, and not as a number.
    EXPECT_EQ(WireTree(request.body), Wrapped("AtualizarSituacaoMDFeAquaviario",
                                                 "      svc:chaveMDFe=MDFE-1\n"
                                                 "      svc:statusMDFe=Autorizado\n"
                                                 "      svc:protocolo=135\n"
                                                 "      svc:dataEvento=2026-12-17T08:00:00\n"
                                                 "      svc:mensagemRetornoSefaz\n"
                                                 "      svc:motivo=ok\n"));
}

TEST(SoapMDFeMessages, TheTwoCompaniesAreToldApartByNamespaceAndTheSharedRecordsUseThisEndpointsNames) {
    // Empresa3 and Empresa4 both have the XML name Empresa, so the namespace is the only thing on
    // the wire that separates them. Exchanging the two classes would still compile in many places
    // and would send a record the service reads as another type.
    EXPECT_EQ(QString(mdfe::Empresa3::kInfo.ns), kDc + "Dominio.ObjetosDeValor");
    EXPECT_EQ(QString(mdfe::Empresa4::kInfo.ns), kDc + "Dominio.ObjetosDeValor.Embarcador.Pessoas");
    // The type is an untyped pointer because a member may refer to the description of a class, an
    // enumeration or an array. Only addresses are compared, so each case demands the very
    // description object of this unit and not merely one of the same name.
    struct Case { const ClassInfo& cls; const char* member; const void* type; };
    // The first two rows are the pair to watch: the member TransportadoraEmitente exists in both
    // records, but it is an Empresa4 in MDFe2 and an Empresa3 in MDFeAquaviario2. The last rows
    // cover the other kinds, an enumeration and the arrays of string and int.
    const Case cases[] = {
        {mdfe::MDFe2::kInfo, "TransportadoraEmitente", &mdfe::Empresa4::kInfo},
        {mdfe::MDFeAquaviario2::kInfo, "TransportadoraEmitente", &mdfe::Empresa3::kInfo},
        {mdfe::Veiculo2::kInfo, "Transportador", &mdfe::Empresa4::kInfo},
        {mdfe::Veiculo2::kInfo, "CentroResultado", &mdfe::CentroResultado2::kInfo},
        {mdfe::Motorista2::kInfo, "Transportador", &mdfe::Empresa4::kInfo},
        {mdfe::Proprietario2::kInfo, "TransportadorTerceiro", &mdfe::Empresa4::kInfo},
        {mdfe::Porto2::kInfo, "Empresa", &mdfe::Empresa4::kInfo},
        {mdfe::UnidadeDeMedida2::kInfo, "UnidadeMedida", &mdfe::UnidadeMedida_Info},
        {mdfe::MDFe2::kInfo, "ChavesDeCTe", &mdfe::ArrayOfstring_Info},
        {mdfe::MDFe2::kInfo, "ProtocolosDeCTe", &mdfe::ArrayOfint_Info},
    };
    for (const Case& c : cases) {
        const int m = c.cls.MemberIndex(c.member);
        // MemberIndex answers a negative number for an unknown name, which must not be used as an
        // index. The assertion ends the whole test at the first such case, whereas a wrong type
        // below is only noted and the loop goes on.
        ASSERT_GE(m, 0) << c.cls.name << "." << c.member;
        EXPECT_EQ(c.cls.members[m].type, c.type) << c.cls.name << "." << c.member;
    }
    const ClassInfo& envelope = mdfe::RetornoOfStatusMDFeCgwIm_SdB2::kInfo;
    const MemberInfo& objeto = envelope.members[envelope.MemberIndex("Objeto")];
    EXPECT_EQ(objeto.kind, Kind::Enumeration);
    // The flags are compared as a whole and not tested for one bit, so an extra kNillable would
    // fail here. A status may thus be left out of the envelope but not sent as nil.
    EXPECT_EQ(objeto.flags, kOptional) << "optional and not nillable";
}

TEST(SoapMDFeMessages, AWaterwayMDFeFreesItsPortsTerminalsVoyageAndMDFe) {
    // The count is taken first and later compared as a difference, because objects that exist
    // before this test must not affect the result.
    const int live = TRemotable::LiveCount();
    {
        mdfe::MDFeAquaviario2 aquaviario;
        aquaviario.SetOrigem(new mdfe::Localidade2);
        auto* porto = new mdfe::Porto2;
        porto->SetEmpresa(new mdfe::Empresa4);
        aquaviario.SetPortoEmbarque(porto);
        aquaviario.SetTerminaisOrigem({new mdfe::TerminalPorto2, new mdfe::TerminalPorto2});
        // The list holds a null slot next to a real terminal. The slot adds nothing to the count
        // below and has to be passed over when the list is freed.
        aquaviario.SetTerminaisDestino({nullptr, new mdfe::TerminalPorto2});
        auto* doc = new mdfe::MDFe2;
        doc->SetTransportadoraEmitente(new mdfe::Empresa4);
        // The date sits two levels down, inside the MDFe2 that the waterway record owns, so it is
        // freed only if destruction goes through the whole tree.
        doc->SetDataAutorizacao(new TXSDateTime);
        aquaviario.SetMDFe(doc);
        aquaviario.SetViagem(new mdfe::Viagem2);
        // The ten are the waterway record itself, its Localidade2, the port and the port's
        // company, two terminals of origin and one of destination, the MDFe2 with its company, and
        // the voyage. The date is not among them, since TXSDateTime has a count of its own.
        EXPECT_EQ(TRemotable::LiveCount(), live + 10);
    }
    EXPECT_EQ(TRemotable::LiveCount(), live) << "nil slots are skipped";
    // Unlike the line above, this is an absolute count, so it also requires that no date created
    // before this test is still alive.
    EXPECT_EQ(TXSDateTime::LiveCount(), 0);
}

} // namespace soap_mdfe_endpoint_test
