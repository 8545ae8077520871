// What the proxy units leave in the two registries once the module's libraries are loaded: every
// class, array, enumeration and alias by name, XML name and namespace; the interfaces with their
// namespaces, actions and styles; and nothing more on a second initialization.
#include "endpoint_table.h"
#include "platform/net/soap.h"
#include "soap/InvoiceCareServices1.h"
#include "soap/WSCargas.h"
#include "soap/WS_CEP.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_registry_test {

using namespace korvel::net::soap;

namespace {

// Compares the two registries with hand-written expectations. For the cargo endpoint, a table row
// and a registry entry are turned into text of the same shape, parts joined by vertical bars, and
// the texts are compared as sets, so missing and surplus entries both fail; separate size checks
// catch repeats that a set would swallow. OfUnit picks a unit's entries of one category, and
// IndexOf gives an entry's position for the checks of registration order. The tests share the
// registries and do not fill them first, so the proxy units must have been initialized before they
// run.
const QString kDc = QStringLiteral("http://schemas.datacontract.org/2004/07/");
// A complete namespace, where kDc is only a prefix that needs a contract namespace after it. Three
// array rows take it, ArrayOfstring, ArrayOfint and ArrayOfanyType, whose items are basic types;
// the other array rows build theirs from kDc.
const QString kArrays = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
// The closing slash counts: the action expected for ObterListagemNFe is this text with the method
// name directly after it, and nothing else in between. The same text is the namespace of both NF-e
// aliases and of their interface.
const QString kTempuri = QStringLiteral("http://tempuri.org/");

// One contract type as the cargo unit registers it: two classes that share an XML name and a
// namespace but have different registered names. The pairing has to be written down because
// numbering runs across namespaces. Two types are called Empresa, for example: the element classes
// are Empresa and Empresa2, the member classes Empresa3 and Empresa4, and Empresa2 belongs with
// Empresa4. The order can also cross over, as Observacao2 goes with Observacao3 while Observacao
// goes with Observacao4.
struct Pair {
    // Registered name of the class that the element class points to through memberClass. It
    // carries a number in every row, so its XML name can never be taken from its registered name.
    const char* member;
    // Registered name of the element class. It is the bare XML name for one type of that name, as
    // with Filial, and numbered for the next, as with Filial2. Trailing digits are not always such
    // a number: PaginacaoOfProtocolosoGuvdyq5 ends in 5 in its XML name as well.
    const char* element;
    // Name that both classes of the pair have in XML. It is not unique in the table: Pedido stands
    // in four rows, told apart by their namespaces alone, so a lookup by this name without a
    // namespace would be ambiguous.
    const char* xml;
    // Contract namespace without the prefix. It is joined to kDc as it stands, so it must not
    // begin with a slash or a dot.
    const char* clr;
};

// The cargo endpoint's contract pairs: places, organisations, freight, tax and accounting records,
// then the records below.
const Pair kPairs[] = {
    {"Empresa4", "Empresa2", "Empresa", "Dominio.ObjetosDeValor"},
    {"Filial3", "Filial", "Filial", "Dominio.ObjetosDeValor"},
    {"Motorista5", "Motorista2", "Motorista", "Dominio.ObjetosDeValor"},
    {"Localidade2", "Localidade", "Localidade", "Dominio.ObjetosDeValor"},
    {"Cliente2", "Cliente", "Cliente", "Dominio.ObjetosDeValor"},
    {"Pais2", "Pais", "Pais", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"Regiao2", "Regiao", "Regiao", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"EnderecoDadosComplementares2", "EnderecoDadosComplementares", "EnderecoDadosComplementares",
     "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"Endereco2", "Endereco", "Endereco", "Dominio.ObjetosDeValor.Embarcador.Localidade"},
    {"Fronteira2", "Fronteira", "Fronteira", "Dominio.ObjetosDeValor.Embarcador.Logistica"},
    {"SubareaCliente2", "SubareaCliente", "SubareaCliente", "Dominio.ObjetosDeValor.Embarcador.Logistica"},
    {"Filial4", "Filial2", "Filial", "Dominio.ObjetosDeValor.Embarcador.Filial"},
    {"PerfilAcesso2", "PerfilAcesso", "PerfilAcesso", "Dominio.ObjetosDeValor.Embarcador.Usuarios"},
    {"MesoRegiao2", "MesoRegiao", "MesoRegiao", "Dominio.ObjetosDeValor.WebService"},
    {"InformacoesAdicionais2", "InformacoesAdicionais", "InformacoesAdicionais", "Dominio.ObjetosDeValor.WebService"},
    {"TipoDT2", "TipoDT", "TipoDT", "Dominio.ObjetosDeValor.WebService"},
    {"UnidadeNegocio2", "UnidadeNegocio", "UnidadeNegocio", "Dominio.ObjetosDeValor.WebService"},
    {"TipoPercurso2", "TipoPercurso", "TipoPercurso", "Dominio.ObjetosDeValor.WebService"},
    {"FreteValor2", "FreteValor", "FreteValor", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"Componente2", "Componente", "Componente", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"ComponenteAdicional2", "ComponenteAdicional", "ComponenteAdicional", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"FreteRota2", "FreteRota", "FreteRota", "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"ICMS2", "ICMS", "ICMS", "Dominio.ObjetosDeValor.Embarcador.ICMS"},
    {"ISS2", "ISS", "ISS", "Dominio.ObjetosDeValor.Embarcador.ISS"},
    {"PlanoDeConta2", "PlanoDeConta", "PlanoDeConta", "Dominio.ObjetosDeValor.Embarcador.Financeiro"},
    {"CentroResultado3", "CentroResultado", "CentroResultado", "Dominio.ObjetosDeValor.Embarcador.Financeiro"},
    {"Justificativa2", "Justificativa", "Justificativa", "Dominio.ObjetosDeValor.Embarcador.Financeiro"},
    {"ContaContabil2", "ContaContabil", "ContaContabil", "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil"},
    {"CentroResultado4", "CentroResultado2", "CentroResultado", "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil"},
    // The shipper cargo records.
    {"Carregamento3", "Carregamento2", "Carregamento", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"BlocosPedidosCarregamento2", "BlocosPedidosCarregamento", "BlocosPedidosCarregamento", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"BlocoCarregamento3", "BlocoCarregamento", "BlocoCarregamento", "Dominio.ObjetosDeValor.Embarcador.Carga.MontagemCarga"},
    {"CarregamentoPreCarga2", "CarregamentoPreCarga", "CarregamentoPreCarga", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"AgrupamentoCarga2", "AgrupamentoCarga", "AgrupamentoCarga", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TipoCargaEmbarcador2", "TipoCargaEmbarcador", "TipoCargaEmbarcador", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TipoOperacao2", "TipoOperacao", "TipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ModeloVeicular2", "ModeloVeicular", "ModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"DivisaoCapacidadeModeloVeicular2", "DivisaoCapacidadeModeloVeicular", "DivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"UnidadeDeMedida2", "UnidadeDeMedida", "UnidadeDeMedida", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"CargaPedidoProduto2", "CargaPedidoProduto", "CargaPedidoProduto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TipoContainer2", "TipoContainer", "TipoContainer", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Container2", "Container", "Container", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Navio2", "Navio", "Navio", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Porto2", "Porto", "Porto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TerminalPorto2", "TerminalPorto", "TerminalPorto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Viagem2", "Viagem", "Viagem", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Schedule2", "Schedule", "Schedule", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Transbordo2", "Transbordo", "Transbordo", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Motorista6", "Motorista3", "Motorista", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"MotoristaContato2", "MotoristaContato", "MotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Funcionario2", "Funcionario", "Funcionario", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"FreteNegociado2", "FreteNegociado", "FreteNegociado", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"FreteNegociadoAprovador2", "FreteNegociadoAprovador", "FreteNegociadoAprovador", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Averbacao2", "Averbacao", "Averbacao", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"EDINotfis2", "EDINotfis", "EDINotfis", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Anexo2", "Anexo", "Anexo", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Distribuicao2", "Distribuicao", "Distribuicao", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"PropostaComercial2", "PropostaComercial", "PropostaComercial", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"CentroCusto2", "CentroCusto", "CentroCusto", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"TipoDetalhe2", "TipoDetalhe", "TipoDetalhe", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"FaixaTemperatura2", "FaixaTemperatura", "FaixaTemperatura", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"EmpresaResponsavel2", "EmpresaResponsavel", "EmpresaResponsavel", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"Doca2", "Doca", "Doca", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"BlocoCarregamento4", "BlocoCarregamento2", "BlocoCarregamento", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    // The persons and fleet.
    {"Pessoa2", "Pessoa", "Pessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"DadosBancarios2", "DadosBancarios", "DadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Banco2", "Banco", "Banco", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Empresa3", "Empresa", "Empresa", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Certificado2", "Certificado", "Certificado", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"GrupoPessoa2", "GrupoPessoa", "GrupoPessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"Veiculo4", "Veiculo2", "Veiculo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Modelo2", "Modelo", "Modelo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Marca2", "Marca", "Marca", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Equipamento2", "Equipamento", "Equipamento", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"Proprietario2", "Proprietario", "Proprietario", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"SegmentoVeiculo2", "SegmentoVeiculo", "SegmentoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"TecnologiaRastreador2", "TecnologiaRastreador", "TecnologiaRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"TipoComunicacaoRastreador2", "TipoComunicacaoRastreador", "TipoComunicacaoRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota"},
    // The orders, products and NF-e records.
    {"Produto3", "Produto", "Produto", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"FinalidadeProduto2", "FinalidadeProduto", "FinalidadeProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"MarcaProduto2", "MarcaProduto", "MarcaProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"LinhaSeparacao2", "LinhaSeparacao", "LinhaSeparacao", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"TipoEmbalagem2", "TipoEmbalagem", "TipoEmbalagem", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"EnderecoProduto2", "EnderecoProduto", "EnderecoProduto", "Dominio.ObjetosDeValor.Embarcador.Produtos"},
    {"ProdutoDivisaoCapacidade2", "ProdutoDivisaoCapacidade", "ProdutoDivisaoCapacidade", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"Lote2", "Lote", "Lote", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"Filiais2", "Filiais", "Filiais", "Dominio.ObjetosDeValor.WebService.Pedido"},
    {"Organizacao2", "Organizacao", "Organizacao", "Dominio.ObjetosDeValor.WebService.Pedido"},
    {"CanalEntrega2", "CanalEntrega", "CanalEntrega", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"CanalVenda2", "CanalVenda", "CanalVenda", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"Deposito2", "Deposito", "Deposito", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"RateioFreteProduto2", "RateioFreteProduto", "RateioFreteProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"RateioFreteProdutoComponentes2", "RateioFreteProdutoComponentes", "RateioFreteProdutoComponentes", "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"AlteracaoPedido2", "AlteracaoPedido", "AlteracaoPedido", "Dominio.ObjetosDeValor.WebService.Pedido"},
    {"RetornoAlteracaoPedido2", "RetornoAlteracaoPedido", "RetornoAlteracaoPedido", "Dominio.ObjetosDeValor.WebService.Pedido"},
    {"NotaFiscal5", "NotaFiscal2", "NotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"Canhoto2", "Canhoto", "Canhoto", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"NotaFiscalContabilizacao2", "NotaFiscalContabilizacao", "NotaFiscalContabilizacao", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"Volume2", "Volume", "Volume", "Dominio.ObjetosDeValor.Embarcador.NFe"},
    // The CT-e records.
    {"CTe3", "CTe2", "CTe", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"CTeComplementar2", "CTeComplementar", "CTeComplementar", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"CTeAnulacao2", "CTeAnulacao", "CTeAnulacao", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"CTeSubstituicao2", "CTeSubstituicao", "CTeSubstituicao", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"NFe2", "NFe", "NFe", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"NotaFiscal6", "NotaFiscal3", "NotaFiscal", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"OutroDocumento2", "OutroDocumento", "OutroDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"DocumentoAnterior2", "DocumentoAnterior", "DocumentoAnterior", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"DocumentoAnteriorPapel2", "DocumentoAnteriorPapel", "DocumentoAnteriorPapel", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"InformacaoCarga2", "InformacaoCarga", "InformacaoCarga", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"QuantidadeCarga2", "QuantidadeCarga", "QuantidadeCarga", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"UnidadeMedida3", "UnidadeMedida", "UnidadeMedida", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ProdutoPerigoso2", "ProdutoPerigoso", "ProdutoPerigoso", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"Seguro2", "Seguro", "Seguro", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"Duplicata2", "Duplicata", "Duplicata", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"Observacao3", "Observacao2", "Observacao", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"Observacao4", "Observacao", "Observacao", "Dominio.ObjetosDeValor.CTe"},
    {"InformacaoModal2", "InformacaoModal", "InformacaoModal", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalRodoviario2", "ModalRodoviario", "ModalRodoviario", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAereo2", "ModalAereo", "ModalAereo", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAereoManuseio2", "ModalAereoManuseio", "ModalAereoManuseio", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAquaviario2", "ModalAquaviario", "ModalAquaviario", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAquaviarioBalsa2", "ModalAquaviarioBalsa", "ModalAquaviarioBalsa", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAquaviarioContainer2", "ModalAquaviarioContainer", "ModalAquaviarioContainer", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalAquaviarioContainerDocumento2", "ModalAquaviarioContainerDocumento", "ModalAquaviarioContainerDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalFerroviario2", "ModalFerroviario", "ModalFerroviario", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalFerroviarioFerrovia2", "ModalFerroviarioFerrovia", "ModalFerroviarioFerrovia", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalDutoviario2", "ModalDutoviario", "ModalDutoviario", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalMultimodal2", "ModalMultimodal", "ModalMultimodal", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalMultimodalContainer2", "ModalMultimodalContainer", "ModalMultimodalContainer", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ModalMultimodalContainerDocumento2", "ModalMultimodalContainerDocumento", "ModalMultimodalContainerDocumento", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    // The CT-e integration records and documentation tracking.
    {"CTe4", "CTe", "CTe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"DocumentosCTe2", "DocumentosCTe", "DocumentosCTe", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"CTeAnterior2", "CTeAnterior", "CTeAnterior", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"CTeAnteriorNota2", "CTeAnteriorNota", "CTeAnteriorNota", "Dominio.ObjetosDeValor.WebService.CTe"},
    {"Documentacao2", "Documentacao", "Documentacao", "Dominio.ObjetosDeValor.Embarcador.Documentos"},
    {"Protocolos3", "Protocolos", "Protocolos", "Dominio.ObjetosDeValor.Embarcador.Documentos"},
    // The cancellation, grouping, summary, REST, yard and loading records.
    {"JustificativaCancelamento2", "JustificativaCancelamento", "JustificativaCancelamento", "Dominio.ObjetosDeValor.WebService.CargaCancelamento"},
    {"EnvioCancelamentoCarga2", "EnvioCancelamentoCarga", "EnvioCancelamentoCarga", "Dominio.ObjetosDeValor.WebService.CargaCancelamento"},
    {"EnvioCancelamentoCTe2", "EnvioCancelamentoCTe", "EnvioCancelamentoCTe", "Dominio.ObjetosDeValor.WebService.CargaCancelamento"},
    {"EnvioCancelamentoAverbacaoCTe2", "EnvioCancelamentoAverbacaoCTe", "EnvioCancelamentoAverbacaoCTe", "Dominio.ObjetosDeValor.WebService.CargaCancelamento"},
    {"CargaCancelamento3", "CargaCancelamento", "CargaCancelamento", "Dominio.ObjetosDeValor.WebService.CargaCancelamento"},
    {"Agrupador2", "Agrupador", "Agrupador", "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento"},
    {"PedidoAgrupamento2", "PedidoAgrupamento", "PedidoAgrupamento", "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento"},
    {"Roteirizacao2", "Roteirizacao", "Roteirizacao", "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento"},
    {"Carga3", "Carga", "Carga", "Dominio.ObjetosDeValor.WebService.Carga.Resumo"},
    {"Pedido6", "Pedido2", "Pedido", "Dominio.ObjetosDeValor.WebService.Carga.Resumo"},
    {"Documento2", "Documento", "Documento", "Dominio.ObjetosDeValor.WebService.Carga.Resumo"},
    {"Veiculo3", "Veiculo", "Veiculo", "Dominio.ObjetosDeValor.WebService.Rest"},
    {"DocumentoTransporte2", "DocumentoTransporte", "DocumentoTransporte", "Dominio.ObjetosDeValor.WebService.Rest"},
    {"Motorista4", "Motorista", "Motorista", "Dominio.ObjetosDeValor.WebService.Rest"},
    {"Pedido5", "Pedido", "Pedido", "Dominio.ObjetosDeValor.WebService.Rest.Quintaro"},
    {"Stage2", "Stage", "Stage", "Dominio.ObjetosDeValor.WebService.Rest.Quintaro"},
    {"AtualizacaoStatusEtapa2", "AtualizacaoStatusEtapa", "AtualizacaoStatusEtapa", "Dominio.ObjetosDeValor.WebService.GestaoPatio"},
    {"Carregamento4", "Carregamento", "Carregamento", "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"},
    {"Pedido8", "Pedido4", "Pedido", "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"},
    {"Produto4", "Produto2", "Produto", "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"},
    // The cargo integration records and their keys.
    {"DadosTransporteMaritimo2", "DadosTransporteMaritimo", "DadosTransporteMaritimo", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"Despachante2", "Despachante", "Despachante", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"Especie2", "Especie", "Especie", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"InLand2", "InLand", "InLand", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"NavioViagem2", "NavioViagem", "NavioViagem", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"PortoViagem2", "PortoViagem", "PortoViagem", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ViaTransporte2", "ViaTransporte", "ViaTransporte", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CargaIntegracao2", "CargaIntegracao", "CargaIntegracao", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"Pedido7", "Pedido3", "Pedido", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"NotaFiscal4", "NotaFiscal", "NotaFiscal", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"Protocolos4", "Protocolos2", "Protocolos", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CodigosIntegracao2", "CodigosIntegracao", "CodigosIntegracao", "Dominio.ObjetosDeValor.WebService.Carga"},
    // The cargo queries, updates, tolls and bookings.
    {"Carga4", "Carga2", "Carga", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CargaIntegracaoCompleta2", "CargaIntegracaoCompleta", "CargaIntegracaoCompleta", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"DadosTransporte2", "DadosTransporte", "DadosTransporte", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CargaPreCalculoFrete2", "CargaPreCalculoFrete", "CargaPreCalculoFrete", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CargaPreCalculoFreteDadosPedido2", "CargaPreCalculoFreteDadosPedido", "CargaPreCalculoFreteDadosPedido", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CargaRotaFrete2", "CargaRotaFrete", "CargaRotaFrete", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ValePedagio2", "ValePedagio", "ValePedagio", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"PracaValePedagio2", "PracaValePedagio", "PracaValePedagio", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CargaSituacao2", "CargaSituacao", "CargaSituacao", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CargaAgrupadaAguardandoIntegracao2", "CargaAgrupadaAguardandoIntegracao", "CargaAgrupadaAguardandoIntegracao", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CargaFilhaAguardandoIntegracao2", "CargaFilhaAguardandoIntegracao", "CargaFilhaAguardandoIntegracao", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CargaCancelamento4", "CargaCancelamento2", "CargaCancelamento", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CargaDocumentos2", "CargaDocumentos", "CargaDocumentos", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"CargaAtualizacaoRolagem2", "CargaAtualizacaoRolagem", "CargaAtualizacaoRolagem", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"AjusteDatasPedido2", "AjusteDatasPedido", "AjusteDatasPedido", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"EmbarqueContainer2", "EmbarqueContainer", "EmbarqueContainer", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"PostagemCorreios2", "PostagemCorreios", "PostagemCorreios", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"RetornoBooking2", "RetornoBooking", "RetornoBooking", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"BookingStatusMaritme2", "BookingStatusMaritme", "BookingStatusMaritme", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"BookingStatusAir2", "BookingStatusAir", "BookingStatusAir", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"BookingStatus2", "BookingStatus", "BookingStatus", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"BookingPortageFreight2", "BookingPortageFreight", "BookingPortageFreight", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"BookingPortageRoutingInformation2", "BookingPortageRoutingInformation", "BookingPortageRoutingInformation", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"BookingPortageCargoDetails2", "BookingPortageCargoDetails", "BookingPortageCargoDetails", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"BookingPortage2", "BookingPortage", "BookingPortage", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"BookingContainerDetails2", "BookingContainerDetails", "BookingContainerDetails", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"BookingContainer2", "BookingContainer", "BookingContainer", "Dominio.ObjetosDeValor.WebService.Carga"},
    {"Booking2", "Booking", "Booking", "Dominio.ObjetosDeValor.WebService.Carga"},
    // The pages and the result envelopes.
    {"PaginacaoOfCarregamentoYCIsJlsP2", "PaginacaoOfCarregamentoYCIsJlsP", "PaginacaoOfCarregamentoYCIsJlsP", "DUV.WebService"},
    {"PaginacaoOfModeloVeicularYCIsJlsP2", "PaginacaoOfModeloVeicularYCIsJlsP", "PaginacaoOfModeloVeicularYCIsJlsP", "DUV.WebService"},
    {"PaginacaoOfProtocolosVQbIXuKl2", "PaginacaoOfProtocolosVQbIXuKl", "PaginacaoOfProtocolosVQbIXuKl", "DUV.WebService"},
    {"PaginacaoOfProtocolosoGuvdyq52", "PaginacaoOfProtocolosoGuvdyq5", "PaginacaoOfProtocolosoGuvdyq5", "DUV.WebService"},
    {"PaginacaoOfRetornoAlteracaoPedidoR2jBdO9H2", "PaginacaoOfRetornoAlteracaoPedidoR2jBdO9H", "PaginacaoOfRetornoAlteracaoPedidoR2jBdO9H", "DUV.WebService"},
    {"PaginacaoOfTipoCargaEmbarcadorYCIsJlsP2", "PaginacaoOfTipoCargaEmbarcadorYCIsJlsP", "PaginacaoOfTipoCargaEmbarcadorYCIsJlsP", "DUV.WebService"},
    {"PaginacaoOfTipoOperacaoYCIsJlsP2", "PaginacaoOfTipoOperacaoYCIsJlsP", "PaginacaoOfTipoOperacaoYCIsJlsP", "DUV.WebService"},
    {"PaginacaoOfValePedagioVQbIXuKl2", "PaginacaoOfValePedagioVQbIXuKl", "PaginacaoOfValePedagioVQbIXuKl", "DUV.WebService"},
    {"PaginacaoOfint2", "PaginacaoOfint", "PaginacaoOfint", "DUV.WebService"},
    {"RetornoOfAgrupamentoCargaYCIsJlsP2", "RetornoOfAgrupamentoCargaYCIsJlsP", "RetornoOfAgrupamentoCargaYCIsJlsP", "DUV.WebService"},
    {"RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl2", "RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl", "RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl", "DUV.WebService"},
    {"RetornoOfArrayOfCargaCancelamentog6I2ue_Sm2", "RetornoOfArrayOfCargaCancelamentog6I2ue_Sm", "RetornoOfArrayOfCargaCancelamentog6I2ue_Sm", "DUV.WebService"},
    {"RetornoOfArrayOfCargaIntegracaoVQbIXuKl2", "RetornoOfArrayOfCargaIntegracaoVQbIXuKl", "RetornoOfArrayOfCargaIntegracaoVQbIXuKl", "DUV.WebService"},
    {"RetornoOfArrayOfCargaSituacaoVQbIXuKl2", "RetornoOfArrayOfCargaSituacaoVQbIXuKl", "RetornoOfArrayOfCargaSituacaoVQbIXuKl", "DUV.WebService"},
    {"RetornoOfArrayOfCargaVQbIXuKl2", "RetornoOfArrayOfCargaVQbIXuKl", "RetornoOfArrayOfCargaVQbIXuKl", "DUV.WebService"},
    {"RetornoOfArrayOfDocumentacaooGuvdyq52", "RetornoOfArrayOfDocumentacaooGuvdyq5", "RetornoOfArrayOfDocumentacaooGuvdyq5", "DUV.WebService"},
    {"RetornoOfArrayOfEDINotfisYCIsJlsP2", "RetornoOfArrayOfEDINotfisYCIsJlsP", "RetornoOfArrayOfEDINotfisYCIsJlsP", "DUV.WebService"},
    {"RetornoOfArrayOfProtocolosVQbIXuKl2", "RetornoOfArrayOfProtocolosVQbIXuKl", "RetornoOfArrayOfProtocolosVQbIXuKl", "DUV.WebService"},
    {"RetornoOfArrayOfRateioFreteProdutoknUzgH842", "RetornoOfArrayOfRateioFreteProdutoknUzgH84", "RetornoOfArrayOfRateioFreteProdutoknUzgH84", "DUV.WebService"},
    {"RetornoOfArrayOfstringuHEDJ7Dj2", "RetornoOfArrayOfstringuHEDJ7Dj", "RetornoOfArrayOfstringuHEDJ7Dj", "DUV.WebService"},
    {"RetornoOfCargaCancelamentoVQbIXuKl2", "RetornoOfCargaCancelamentoVQbIXuKl", "RetornoOfCargaCancelamentoVQbIXuKl", "DUV.WebService"},
    {"RetornoOfCargaVQbIXuKl2", "RetornoOfCargaVQbIXuKl", "RetornoOfCargaVQbIXuKl", "DUV.WebService"},
    {"RetornoOfCargapqvO6z3K2", "RetornoOfCargapqvO6z3K", "RetornoOfCargapqvO6z3K", "DUV.WebService"},
    {"RetornoOfCarregamentoPreCargaYCIsJlsP2", "RetornoOfCarregamentoPreCargaYCIsJlsP", "RetornoOfCarregamentoPreCargaYCIsJlsP", "DUV.WebService"},
    {"RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU2", "RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU", "RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU2", "RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU", "RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU2", "RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU", "RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU2", "RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU", "RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU2", "RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU", "RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU2", "RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU", "RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU2", "RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU", "RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU", "DUV.WebService"},
    {"RetornoOfPaginacaoOfint51p1vPsU2", "RetornoOfPaginacaoOfint51p1vPsU", "RetornoOfPaginacaoOfint51p1vPsU", "DUV.WebService"},
    {"RetornoOfProtocolosVQbIXuKl2", "RetornoOfProtocolosVQbIXuKl", "RetornoOfProtocolosVQbIXuKl", "DUV.WebService"},
    {"RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX", "DUV.WebService"},
    {"RetornoOfboolean2", "RetornoOfboolean", "RetornoOfboolean", "DUV.WebService"},
    {"RetornoOfint2", "RetornoOfint", "RetornoOfint", "DUV.WebService"},
    {"RetornoOfstring2", "RetornoOfstring", "RetornoOfstring", "DUV.WebService"},
};

// One expected array type of the cargo unit. Unlike a contract class, an array is registered once,
// so a row stands for a single registry entry.
struct Arr {
    // Registered name. Arrays are numbered independently of the element classes, so equal numbers
    // do not mean matching types: ArrayOfMotorista2 has the namespace of the element class
    // Motorista3, and ArrayOfMotorista3 that of Motorista2.
    const char* name;
    // Name in XML, without the number. ArrayOfPedido, ArrayOfPedido2, ArrayOfPedido3 and
    // ArrayOfPedido4 all become ArrayOfPedido here, in four different namespaces.
    const char* xml;
    // Holds the whole namespace and not just the part after the prefix, since the rows that take
    // kArrays do not begin with kDc. Joining the parts makes it a QString built at start-up, where
    // Pair can do with plain literals.
    QString ns;
};

// Built at program start by joining strings, so kDc and kArrays must stay above it: objects in one
// source file are constructed in order of definition, and a table placed before its prefixes would
// read strings not yet constructed. The commented groups hold 8, 18, 3, 10, 18, 6, 14, 4 and 8
// rows. The array test adds up the same numbers, so a new row also needs its group's number raised
// there.
const Arr kArraysOfCargo[] = {
    {"ArrayOfstring", "ArrayOfstring", kArrays},
    {"ArrayOfint", "ArrayOfint", kArrays},
    {"ArrayOfanyType", "ArrayOfanyType", kArrays},
    {"ArrayOfDiaSemana", "ArrayOfDiaSemana", kDc + "Dominio.ObjetosDeValor.Embarcador.Enumeradores"},
    {"ArrayOfMotorista3", "ArrayOfMotorista", kDc + "Dominio.ObjetosDeValor"},
    {"ArrayOfSubareaCliente", "ArrayOfSubareaCliente", kDc + "Dominio.ObjetosDeValor.Embarcador.Logistica"},
    {"ArrayOfComponenteAdicional", "ArrayOfComponenteAdicional", kDc + "Dominio.ObjetosDeValor.Embarcador.Frete"},
    {"ArrayOfContaContabil", "ArrayOfContaContabil", kDc + "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil"},
    // The shipper cargo records.
    {"ArrayOfAnexo", "ArrayOfAnexo", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfBlocoCarregamento", "ArrayOfBlocoCarregamento", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga.MontagemCarga"},
    {"ArrayOfBlocoCarregamento2", "ArrayOfBlocoCarregamento", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfBlocosPedidosCarregamento", "ArrayOfBlocosPedidosCarregamento", kDc + "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"ArrayOfCargaPedidoProduto", "ArrayOfCargaPedidoProduto", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfCarregamento", "ArrayOfCarregamento", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfContainer", "ArrayOfContainer", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfDistribuicao", "ArrayOfDistribuicao", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfDivisaoCapacidadeModeloVeicular", "ArrayOfDivisaoCapacidadeModeloVeicular", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfEDINotfis", "ArrayOfEDINotfis", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfFreteNegociadoAprovador", "ArrayOfFreteNegociadoAprovador", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfModeloVeicular", "ArrayOfModeloVeicular", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfMotorista2", "ArrayOfMotorista", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfMotoristaContato", "ArrayOfMotoristaContato", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfSchedule", "ArrayOfSchedule", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfTipoCargaEmbarcador", "ArrayOfTipoCargaEmbarcador", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfTipoOperacao", "ArrayOfTipoOperacao", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    {"ArrayOfTransbordo", "ArrayOfTransbordo", kDc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
    // The persons and fleet.
    {"ArrayOfDadosBancarios", "ArrayOfDadosBancarios", kDc + "Dominio.ObjetosDeValor.Embarcador.Pessoas"},
    {"ArrayOfEquipamento", "ArrayOfEquipamento", kDc + "Dominio.ObjetosDeValor.Embarcador.Frota"},
    {"ArrayOfVeiculo2", "ArrayOfVeiculo", kDc + "Dominio.ObjetosDeValor.Embarcador.Frota"},
    // The orders, products and NF-e records.
    {"ArrayOfFiliais", "ArrayOfFiliais", kDc + "Dominio.ObjetosDeValor.WebService.Pedido"},
    {"ArrayOfLote", "ArrayOfLote", kDc + "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"ArrayOfNotaFiscal2", "ArrayOfNotaFiscal", kDc + "Dominio.ObjetosDeValor.Embarcador.NFe"},
    {"ArrayOfOrganizacao", "ArrayOfOrganizacao", kDc + "Dominio.ObjetosDeValor.WebService.Pedido"},
    {"ArrayOfProduto", "ArrayOfProduto", kDc + "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"ArrayOfProdutoDivisaoCapacidade", "ArrayOfProdutoDivisaoCapacidade", kDc + "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"ArrayOfRateioFreteProduto", "ArrayOfRateioFreteProduto", kDc + "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"ArrayOfRateioFreteProdutoComponentes", "ArrayOfRateioFreteProdutoComponentes", kDc + "Dominio.ObjetosDeValor.Embarcador.Pedido"},
    {"ArrayOfRetornoAlteracaoPedido", "ArrayOfRetornoAlteracaoPedido", kDc + "Dominio.ObjetosDeValor.WebService.Pedido"},
    {"ArrayOfVolume", "ArrayOfVolume", kDc + "Dominio.ObjetosDeValor.Embarcador.NFe"},
    // The CT-e records.
    {"ArrayOfCTe", "ArrayOfCTe", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfDocumentoAnterior", "ArrayOfDocumentoAnterior", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfDocumentoAnteriorPapel", "ArrayOfDocumentoAnteriorPapel", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalAereoManuseio", "ArrayOfModalAereoManuseio", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalAquaviarioBalsa", "ArrayOfModalAquaviarioBalsa", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalAquaviarioContainer", "ArrayOfModalAquaviarioContainer", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalAquaviarioContainerDocumento", "ArrayOfModalAquaviarioContainerDocumento", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalFerroviarioFerrovia", "ArrayOfModalFerroviarioFerrovia", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalMultimodalContainer", "ArrayOfModalMultimodalContainer", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfModalMultimodalContainerDocumento", "ArrayOfModalMultimodalContainerDocumento", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfNFe", "ArrayOfNFe", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfNotaFiscal3", "ArrayOfNotaFiscal", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfObservacao", "ArrayOfObservacao", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfObservacao2", "ArrayOfObservacao", kDc + "Dominio.ObjetosDeValor.CTe"},
    {"ArrayOfOutroDocumento", "ArrayOfOutroDocumento", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfProdutoPerigoso", "ArrayOfProdutoPerigoso", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfQuantidadeCarga", "ArrayOfQuantidadeCarga", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    {"ArrayOfSeguro", "ArrayOfSeguro", kDc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
    // The CT-e integration records and documentation tracking.
    {"ArrayOfCTe2", "ArrayOfCTe", kDc + "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfCTeAnterior", "ArrayOfCTeAnterior", kDc + "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfCTeAnteriorNota", "ArrayOfCTeAnteriorNota", kDc + "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfDocumentacao", "ArrayOfDocumentacao", kDc + "Dominio.ObjetosDeValor.Embarcador.Documentos"},
    {"ArrayOfDocumentosCTe", "ArrayOfDocumentosCTe", kDc + "Dominio.ObjetosDeValor.WebService.CTe"},
    {"ArrayOfProtocolos", "ArrayOfProtocolos", kDc + "Dominio.ObjetosDeValor.Embarcador.Documentos"},
    // The cancellation, grouping, summary, REST, yard and loading records.
    {"ArrayOfAtualizacaoStatusEtapa", "ArrayOfAtualizacaoStatusEtapa", kDc + "Dominio.ObjetosDeValor.WebService.GestaoPatio"},
    {"ArrayOfCargaCancelamento", "ArrayOfCargaCancelamento", kDc + "Dominio.ObjetosDeValor.WebService.CargaCancelamento"},
    {"ArrayOfDocumento", "ArrayOfDocumento", kDc + "Dominio.ObjetosDeValor.WebService.Carga.Resumo"},
    {"ArrayOfEnvioCancelamentoAverbacaoCTe", "ArrayOfEnvioCancelamentoAverbacaoCTe", kDc + "Dominio.ObjetosDeValor.WebService.CargaCancelamento"},
    {"ArrayOfEnvioCancelamentoCTe", "ArrayOfEnvioCancelamentoCTe", kDc + "Dominio.ObjetosDeValor.WebService.CargaCancelamento"},
    {"ArrayOfMotorista", "ArrayOfMotorista", kDc + "Dominio.ObjetosDeValor.WebService.Rest"},
    {"ArrayOfPedido2", "ArrayOfPedido", kDc + "Dominio.ObjetosDeValor.WebService.Rest.Quintaro"},
    {"ArrayOfPedido3", "ArrayOfPedido", kDc + "Dominio.ObjetosDeValor.WebService.Carga.Resumo"},
    {"ArrayOfPedido4", "ArrayOfPedido", kDc + "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"},
    {"ArrayOfPedidoAgrupamento", "ArrayOfPedidoAgrupamento", kDc + "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento"},
    {"ArrayOfProduto2", "ArrayOfProduto", kDc + "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"},
    {"ArrayOfRoteirizacao", "ArrayOfRoteirizacao", kDc + "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento"},
    {"ArrayOfStage", "ArrayOfStage", kDc + "Dominio.ObjetosDeValor.WebService.Rest.Quintaro"},
    {"ArrayOfVeiculo", "ArrayOfVeiculo", kDc + "Dominio.ObjetosDeValor.WebService.Rest"},
    // The cargo integration records.
    {"ArrayOfCargaIntegracao", "ArrayOfCargaIntegracao", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfNotaFiscal", "ArrayOfNotaFiscal", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfPedido", "ArrayOfPedido", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfProtocolos2", "ArrayOfProtocolos", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
    // The cargo queries, updates, tolls and bookings.
    {"ArrayOfCarga", "ArrayOfCarga", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfCargaAgrupadaAguardandoIntegracao", "ArrayOfCargaAgrupadaAguardandoIntegracao", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfCargaFilhaAguardandoIntegracao", "ArrayOfCargaFilhaAguardandoIntegracao", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfCargaPreCalculoFreteDadosPedido", "ArrayOfCargaPreCalculoFreteDadosPedido", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfCargaSituacao", "ArrayOfCargaSituacao", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfPostagemCorreios", "ArrayOfPostagemCorreios", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfPracaValePedagio", "ArrayOfPracaValePedagio", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
    {"ArrayOfValePedagio", "ArrayOfValePedagio", kDc + "Dominio.ObjetosDeValor.WebService.Carga"},
};

// Enumerations by namespace, with the number of values of each.
const std::map<QString, std::map<QString, int>> kEnums = {
    {"Dominio.ObjetosDeValor.Enumerador", {{"OrgaoEmissorRG", 17}}},
    {"Dominio.Enumeradores",
     {{"TipoCTE", 5}, {"TipoServico", 8}, {"TipoTomador", 7}, {"TipoPagamento", 3}, {"TipoImpressao", 2},
      {"TipoAmbiente", 3}, {"TipoDocumentoCTe", 3}, {"TipoDocumentoAnulacao", 3}, {"OpcaoSimNao", 3},
      {"TipoSeguro", 6}, {"UnidadeMedida2", 7}, {"TipoPropostaFeeder", 4}, {"TipoRateioProdutos", 3},
      {"StatusMDFe", 13}, {"TipoAverbacaoCTe", 2}, {"TipoDocumentoAverbacao", 2}, {"FormaAverbacaoCTE", 2},
      {"StatusAverbacaoCTe", 8}, {"TipoPessoa", 2}, {"TipoProprietarioVeiculo", 3}}},
    {"Dominio.ObjetosDeValor.Embarcador.Enumeradores",
     {{"SituacaoCarga", 17}, {"SituacaoCancelamentoCarga", 14}, {"TipoCancelamentoCarga", 2},
      {"RetornoSolicitacaoCancelamento", 4}, {"AcondicionamentoCarga", 6}, {"TipoServicoCarga", 9},
      {"TipoCalculoCargaFracionada", 3}, {"IndicativoColetaEntrega", 3}, {"TipoPedido", 3}, {"TipoProbe", 3},
      {"StatusPedidoEmbarcador", 8}, {"StatusEXP", 8}, {"SituacaoAlteracaoPedido", 4}, {"TipoComponenteFrete", 13},
      {"SituacaoRetornoFreteRota", 6}, {"ParametroRateioFormula", 12}, {"TipoEmissaoCTeDocumentos", 6},
      {"ModalidadePagamentoFrete", 4}, {"TipoInclusaoPedagioBaseCalculoICMS", 3}, {"ModoCompraValePedagioTarget", 4},
      {"TipoIntegracao", 117}, {"TipoUltimoPontoRoteirizacao", 4}, {"Vazio", 3}, {"TipoArea", 3},
      {"TipoTipoSubareaCliente", 6}, {"DiaSemana", 7}, {"DirecaoViagemMultimodal", 5}, {"TipoVeiculo", 2},
      {"TipoRodado", 7}, {"TipoCarroceria", 8}, {"TipoPropriedadeVeiculo", 2}, {"TipoModeloVeicularCarga", 5},
      {"TipoMotorista", 3}, {"TipoParentesco", 18}, {"EstadoCivil", 6}, {"Escolaridade", 7}, {"TipoComercial", 9},
      {"TipoContaBanco", 4}, {"RegimeTributario", 4}, {"IndicadorIE", 3}, {"TipoFavorecidoCIOT", 2},
      {"TipoPagamentoCIOT", 4}, {"TipoFilial", 3}, {"SituacaoFilial", 9}, {"UsoMaterial", 4}, {"TipoModal", 7},
      {"TipoEmbarcacao", 56}, {"TipoPropriedadeContainer", 3}, {"TipoCobrancaMultimodal", 6},
      {"ModalPropostaMultimodal", 5}, {"TipoServicoMultimodal", 7}, {"TipoPropostaMultimodal", 9},
      {"FretePrepaid", 3}, {"PagamentoMaritimo", 4}, {"TipoTrackingDocumentacao", 3},
      {"SituacaoTrackingDocumentacao", 3}, {"TipoIMO", 3}, {"SituacaoCTeSefaz", 18}, {"TipoTrafego", 4},
      {"FerroviaResponsavel", 2}, {"InformacaoManuseio", 16}, {"UnidadeDeMedidaCTeAereo", 5},
      {"TipoOutroDocumento", 3}, {"ModeloNotaFiscal", 2}, {"ClassificacaoNFe", 9}, {"TipoOperacaoNotaFiscal", 2},
      {"SituacaoNFeSefaz", 3}, {"TipoCanhoto", 5}, {"SituacaoDigitalizacaoCanhoto", 6}, {"SituacaoCanhoto", 9}}},
};

// Returns what one unit registered in one category, in registry order. The checks of the
// postal-code and NF-e units rely on that order when they index the result. The unit name must
// match exactly, including case; an unknown name gives an empty vector, which the callers' size
// checks then report.
std::vector<const RegisteredType*> OfUnit(const QString& unit, TypeCategory category) {
    // Pointers and not copies, so callers read the registry's own entries. They refer to elements
    // of the container behind Types() and must not be kept across a call that could add a type to
    // it.
    std::vector<const RegisteredType*> out;
    // Both conditions are needed: the category alone would bring in entries of other units, and
    // the unit alone would mix classes with arrays and enumerations, whose info has a different
    // type behind it.
    for (const auto& t : RemClassRegistry().Types())
        if (t.unit == unit && t.category == category) out.push_back(&t);
    return out;
}

using soaptest::IndexOf;

} // namespace

// Walks the pair table once, checks the two entries of each row in place and collects the text
// expected for both. Afterwards the unit's whole class list is compared with that collection. The
// loop thus finds wrong details and broken links inside a pair, and the closing comparison finds
// classes that no row mentions.
TEST(SoapRegistry, TheCargoEndpointRegistersEveryContractPairOnceUnderItsXmlNameAndNamespace) {
    // Fetched independently of the table, so that it can hold classes the table does not know. The
    // loop looks entries up by name and would never meet such a class.
    const auto classes = OfUnit("WSCargas", TypeCategory::Class);
    // Sets, because the overall order of registration is not under test here. The table is grouped
    // by subject, and the one order that matters, member before element, is checked row by row.
    std::set<QString> expected, got;
    for (const Pair& p : kPairs) {
        // Full namespace of the row: for Pais2 it is kDc followed by
        // Dominio.ObjetosDeValor.Embarcador.Localidade. Both classes of the pair are expected in
        // it.
        const QString ns = kDc + p.clr;
        // The two texts of a row differ only in their first part: Empresa4|Empresa| and
        // Empresa2|Empresa|, each followed by the same namespace. The form of arg with three
        // values fills all places in one pass, so a percent sign within a value could not be
        // mistaken for another place.
        expected.insert(QString("%1|%2|%3").arg(p.member, p.xml, ns));
        expected.insert(QString("%1|%2|%3").arg(p.element, p.xml, ns));
        // Positions in Types(), negative when the unit has no entry of that name. They serve
        // twice, for the order check and as subscripts to reach the entries.
        const int member = IndexOf("WSCargas", p.member), element = IndexOf("WSCargas", p.element);
        // An ASSERT, because a negative index converted to size_t would become a huge subscript;
        // the test has to stop before the lookups below. The name in the message tells which of
        // the 234 rows failed.
        ASSERT_GE(member, 0) << p.member;
        // Reported separately from the member, so a pair of which just one half was registered
        // shows which half is absent.
        ASSERT_GE(element, 0) << p.element;
        // Only the relative order counts, and other registrations may lie between the two. The
        // element class refers to its member class, which has to be in the registry by the time
        // the element arrives.
        EXPECT_LT(member, element) << p.member << " is registered before its element class";
        // In the Filial3 row the element is Filial, the same as its XML name, so the stored
        // external name must be empty. In the Filial4 row the element is Filial2, so Filial has to
        // be stored. Qt treats a null and an empty QString as equal, so either one passes as not
        // set.
        const auto& e = RemClassRegistry().Types()[size_t(element)];
        // An element class names its XML type only where its name is numbered.
        EXPECT_EQ(e.externalName, QString(p.element) == p.xml ? QString() : QString(p.xml)) << p.element;
        // No exception here: every member class is numbered, so its XML name has to be stored even
        // where the element class can do without. Filial3 and Filial4 both store Filial.
        EXPECT_EQ(RemClassRegistry().Types()[size_t(member)].externalName, QString(p.xml)) << p.member;
        // The cast is not checked at run time and fits class entries alone; for an enumeration the
        // same field is read as EnumInfo, as the next test does. An entry's category decides which
        // type info has.
        const auto* cls = static_cast<const ClassInfo*>(e.info);
        // Ends the test before the next line follows the pointer. A null pointer means that the
        // element class has lost the link to its member class.
        ASSERT_NE(cls->memberClass, nullptr);
        // Compares names and not addresses. It proves that the link leads to a class of the right
        // name, not that it is the same object as the one registered at the member's index.
        EXPECT_EQ(QString(cls->memberClass->name), QString(p.member));
    }
    // Reads XmlName(), where the loop read externalName, and so tests the fallback as well: the
    // element class Filial stores no external name, and XmlName() still has to give Filial for the
    // text to match.
    for (const auto* t : classes) got.insert(QString("%1|%2|%3").arg(t->name, t->XmlName(), t->ns));
    // The ten numbers are the sizes of the table's groups in order, from 29 rows of places,
    // organisations, freight and accounting to 38 pages and envelopes. A new row means raising its
    // group's number, and the separate numbers show which group to recount when the sum is off.
    EXPECT_EQ(std::size(kPairs), 29u + 35 + 14 + 21 + 31 + 6 + 20 + 12 + 28 + 38);
    // The sum written out, so a row added together with its group's number still has to be
    // confirmed a second time.
    EXPECT_EQ(std::size(kPairs), 234u);
    // Two classes for each of the 234 rows make 468. The set comparison below depends on this
    // check: a class registered twice with the same name, XML name and namespace would leave the
    // set unchanged and go unnoticed.
    EXPECT_EQ(classes.size(), 2 * std::size(kPairs));
    EXPECT_EQ(got, expected);
}

// Arrays and enumerations have one entry per contract type, so there are no pairs to link and no
// order to check. Arrays are compared by name, XML name and namespace, and enumerations also by
// their number of values.
TEST(SoapRegistry, TheCargoEndpointRegistersItsArraysAndEnumerations) {
    std::set<QString> expected, got;
    // The namespace is already complete in the row, so nothing is joined here, unlike the class
    // and enumeration texts.
    for (const Arr& a : kArraysOfCargo) expected.insert(QString("%1|%2|%3").arg(a.name, a.xml, a.ns));
    const auto arrays = OfUnit("WSCargas", TypeCategory::Array);
    // Finds an array registered twice, which the set would merge into one. The unit must hold
    // exactly as many arrays as the table has rows.
    EXPECT_EQ(arrays.size(), std::size(kArraysOfCargo));
    EXPECT_EQ(std::size(kArraysOfCargo), 8u + 18 + 3 + 10 + 18 + 6 + 14 + 4 + 8);
    EXPECT_EQ(std::size(kArraysOfCargo), 89u);
    // For a numbered array XmlName() has to leave the number out, so ArrayOfVeiculo2 must yield
    // ArrayOfVeiculo. For ArrayOfAnexo the registered name and the XML name are the same.
    for (const auto* t : arrays) got.insert(QString("%1|%2|%3").arg(t->name, t->XmlName(), t->ns));
    EXPECT_EQ(got, expected);

    std::set<QString> expectedEnums, gotEnums;
    // Counted by hand because the containers hide repeats: the set merges equal texts, and a
    // std::map drops a second entry with the same key without notice. The three namespaces hold 1,
    // 20 and 70 enumerations, which makes 91; a name entered twice under one namespace would lower
    // the count and show up below.
    size_t count = 0;
    // The outer key is a contract namespace without the prefix; the inner map leads from a
    // registered name to its number of values. Maps are walked in key order and not in the order
    // written, which makes no difference to a set.
    for (const auto& [clr, enums] : kEnums)
        for (const auto& [name, values] : enums) {
            ++count;
            // UnidadeMedida2 is the one enumeration in the table whose registered name is not its
            // XML name. The element class UnidadeMedida already has the bare name in this unit,
            // and its member class is UnidadeMedida3. Another numbered enumeration would need a
            // case of its own here.
            const QString xml = name == "UnidadeMedida2" ? QString("UnidadeMedida") : name;
            // Two calls of arg, since the first fills %1 to %3 with text and leaves %4 in place
            // for the number. For OrgaoEmissorRG the finished text ends in |17.
            expectedEnums.insert(QString("%1|%2|%3|%4").arg(name, xml, kDc + clr).arg(values));
        }
    const auto enums = OfUnit("WSCargas", TypeCategory::Enumeration);
    // The number of values is taken from the registered description, so an enumeration that gained
    // or lost a value fails although its name is unchanged. A value that was merely renamed or
    // moved keeps the number and passes here; the last test samples identifiers and ordinals for
    // that.
    for (const auto* t : enums)
        gotEnums.insert(QString("%1|%2|%3|%4").arg(t->name, t->XmlName(), t->ns)
                            .arg(static_cast<const EnumInfo*>(t->info)->Values().size()));
    // Checks the table, while the next line checks the unit. If just one of the two fails, it
    // tells which side has changed.
    EXPECT_EQ(count, 91u);
    // Also the guard against an enumeration registered twice, as gotEnums would hold it once.
    EXPECT_EQ(enums.size(), 91u);
    EXPECT_EQ(gotEnums, expectedEnums);
}

// Checks the XML name of the repeated element inside each array member. It follows the item's
// contract name, not the member's name or the registered class: the items of Reboques in Veiculo4
// are called Veiculo, although the element class of that namespace is registered as Veiculo2.
// Arrays of basic types use the basic name, as with int for ProtocolosPedidos in Carregamento3.
TEST(SoapRegistry, ArrayMembersCarryTheirItemNames) {
    using namespace korvel::soap::WSCargas;
    // The class description is held by reference, so the lookup receives the class's own kInfo
    // object and not a copy of it.
    struct Case { const ClassInfo& cls; const char* member; const char* item; };
    // The rows use member classes throughout, such as Cliente2 and not Cliente. A member name
    // alone does not settle the item: Containers holds ModalAquaviarioContainer in CTe3 and
    // ModalMultimodalContainer in ModalMultimodal2, and Documentos has a different item in each of
    // the three classes that list it. This is why each lookup needs the class as well as the
    // member.
    const Case cases[] = {
        {FreteValor2::kInfo, "ComponentesAdicionais", "ComponenteAdicional"},
        {Cliente2::kInfo, "Cidades", "anyType"},
        {Cliente2::kInfo, "Subareas", "SubareaCliente"},
        {Carregamento3::kInfo, "BlocosPedidosCarregamento", "BlocosPedidosCarregamento"},
        {Carregamento3::kInfo, "ProtocolosPedidos", "int"},
        {BlocosPedidosCarregamento2::kInfo, "BlocosCarregamento", "BlocoCarregamento"},
        {CarregamentoPreCarga2::kInfo, "Motoristas", "Motorista"},
        {AgrupamentoCarga2::kInfo, "ProtocoloCargasAgrupadas", "int"},
        {TipoCargaEmbarcador2::kInfo, "CNPJsDoTipoCargaNoEmbarcador", "string"},
        {TipoOperacao2::kInfo, "CNPJsDaOperacao", "string"},
        {TipoOperacao2::kInfo, "CNPJsDestinatariosNaoAutorizados", "string"},
        {ModeloVeicular2::kInfo, "DivisaoCapacidade", "DivisaoCapacidadeModeloVeicular"},
        {Viagem2::kInfo, "Schedules", "Schedule"},
        {Motorista6::kInfo, "ListaContatos", "MotoristaContato"},
        {Motorista6::kInfo, "ListaDadosBancarios", "DadosBancarios"},
        {FreteNegociado2::kInfo, "Aprovadores", "FreteNegociadoAprovador"},
        {GrupoPessoa2::kInfo, "ModelosVeiculares", "ModeloVeicular"},
        {GrupoPessoa2::kInfo, "TiposOperacaoes", "TipoOperacao"},
        {Veiculo4::kInfo, "Anexos", "Anexo"},
        {Veiculo4::kInfo, "Equipamentos", "Equipamento"},
        {Veiculo4::kInfo, "Motoristas", "Motorista"},
        {Veiculo4::kInfo, "Reboques", "Veiculo"},
        {Produto3::kInfo, "Filiais", "Filiais"},
        {Produto3::kInfo, "Organizacao", "Organizacao"},
        {Produto3::kInfo, "ProdutoDivisoesCapacidade", "ProdutoDivisaoCapacidade"},
        {Produto3::kInfo, "ProdutoLotes", "Lote"},
        {RateioFreteProduto2::kInfo, "ListaRateioComponentes", "RateioFreteProdutoComponentes"},
        {NotaFiscal5::kInfo, "Containeres", "Container"},
        {NotaFiscal5::kInfo, "Produtos", "Produto"},
        {NotaFiscal5::kInfo, "Volumes", "Volume"},
        {CTe3::kInfo, "Containers", "ModalAquaviarioContainer"},
        {CTe3::kInfo, "DocumentosAnteriores", "DocumentoAnterior"},
        {CTe3::kInfo, "DocumentosAnterioresDePapel", "DocumentoAnteriorPapel"},
        {CTe3::kInfo, "NFEs", "NFe"},
        {CTe3::kInfo, "NotasFiscais", "NotaFiscal"},
        {CTe3::kInfo, "ObservacoesContribuinte", "Observacao"},
        {CTe3::kInfo, "ObservacoesFisco", "Observacao"},
        {CTe3::kInfo, "OutrosDocumentos", "OutroDocumento"},
        {CTe3::kInfo, "ProdutosPerigosos", "ProdutoPerigoso"},
        {CTe3::kInfo, "QuantidadesCarga", "QuantidadeCarga"},
        {CTe3::kInfo, "Seguros", "Seguro"},
        {ModalRodoviario2::kInfo, "Motoristas", "Motorista"},
        {ModalRodoviario2::kInfo, "Veiculos", "Veiculo"},
        {ModalAereo2::kInfo, "Manuseios", "ModalAereoManuseio"},
        {ModalAquaviario2::kInfo, "Balsas", "ModalAquaviarioBalsa"},
        {ModalAquaviarioContainer2::kInfo, "Documentos", "ModalAquaviarioContainerDocumento"},
        {ModalFerroviario2::kInfo, "Ferrovias", "ModalFerroviarioFerrovia"},
        {ModalMultimodal2::kInfo, "Containers", "ModalMultimodalContainer"},
        {ModalMultimodalContainer2::kInfo, "Documentos", "ModalMultimodalContainerDocumento"},
        {CTe4::kInfo, "Containeres", "Container"},
        {CTe4::kInfo, "ContasContabeis", "ContaContabil"},
        {CTe4::kInfo, "Documentos", "DocumentosCTe"},
        {CTe4::kInfo, "DocumentosAnterior", "CTeAnterior"},
        {CTe4::kInfo, "Motoristas", "Motorista"},
        {CTe4::kInfo, "ObservacoesContribuinte", "Observacao"},
        {CTe4::kInfo, "ProtocolosDePedidos", "int"},
        {CTeAnterior2::kInfo, "Notas", "CTeAnteriorNota"},
    };
    // EXPECT and not ASSERT, as the lookups do not depend on one another; a wrong item name is
    // reported and the remaining rows are still tried.
    for (const Case& c : cases)
        EXPECT_EQ(RemClassRegistry().ExternalPropName(c.cls, c.member), QString(c.item)) << c.member;
    // The counterpart to the rows above: for a member without a registered item name the lookup
    // gives an empty string and does not fall back to the member's own name. Code that uses the
    // result has to treat empty as nothing registered.
    EXPECT_EQ(RemClassRegistry().ExternalPropName(Cliente2::kInfo, "Nome"), QString());
}

// These two units register so little that sizes and positions are checked directly, without a
// table. The indexes follow the order of registration, so swapping two registrations in a unit
// would break a check here even with nothing missing.
TEST(SoapRegistry, ThePostalCodeAndNFeDataServicesRegisterTheirTypesAndInterfaces) {
    const auto cep = OfUnit("WS_CEP", TypeCategory::Class);
    // The size is asserted because the following lines read element 0, which is undefined for an
    // empty vector. It also shows that the unit registers no second class, so nothing like the
    // cargo endpoint's pairs is expected here.
    ASSERT_EQ(cep.size(), 1u);
    EXPECT_EQ(cep[0]->name, "CepStruct");
    // No external name is expected, because the struct is called the same in XML as in the
    // registry. The cargo classes need one just where a number was added to their names.
    EXPECT_EQ(cep[0]->externalName, QString());
    EXPECT_EQ(cep[0]->ns, "urn:ActionWebService");
    const auto cepArrays = OfUnit("WS_CEP", TypeCategory::Array);
    // Asserted for the same reason as the class count. Struct and array are separate categories,
    // so each query returns one entry.
    ASSERT_EQ(cepArrays.size(), 1u);
    EXPECT_EQ(cepArrays[0]->name, "CepStructArray");
    EXPECT_EQ(cepArrays[0]->ns, "urn:ActionWebService");
    // The item class has to be registered before the array made of it. A missing CepStruct would
    // give a negative index and pass this comparison, but the checks above would already have
    // reported it.
    EXPECT_LT(IndexOf("WS_CEP", "CepStruct"), IndexOf("WS_CEP", "CepStructArray"));

    // The NF-e unit registers its two result names as aliases and has no class of its own. Looking
    // for them under Class must therefore find nothing, as the check a few lines further down
    // confirms.
    const auto aliases = OfUnit("InvoiceCareServices1", TypeCategory::Alias);
    ASSERT_EQ(aliases.size(), 2u);
    // Position 0 is the alias registered first. Both positions are checked by name, so the order
    // of the two registrations is fixed along with their spelling.
    EXPECT_EQ(aliases[0]->name, "ObterDadosNFeResult");
    EXPECT_EQ(aliases[1]->name, "ObterListagemNFeResult");
    for (const auto* a : aliases) EXPECT_EQ(a->ns, kTempuri);
    EXPECT_TRUE(OfUnit("InvoiceCareServices1", TypeCategory::Class).empty());

    // Looked up by the interface's description object and not by a name. The result is a pointer,
    // which is tested against null before its fields are read.
    const RegisteredInterface* isdm = InvRegistry().Find(korvel::soap::WS_CEP::ISDMCep_Info);
    ASSERT_NE(isdm, nullptr);
    EXPECT_EQ(isdm->ns, "urn:U_SDM-ISDMCep");
    EXPECT_EQ(isdm->encoding, "utf-8");
    // This interface keeps the default options, whereas the NF-e interface below has the document
    // style. The constant is converted to unsigned so that both sides of the comparison have the
    // same type.
    EXPECT_EQ(isdm->options, unsigned(ioDefault));
    // No method has a record of its own, so there is no stored action to return. ActionFor has to
    // form it from what is known about the interface and the name it is given.
    EXPECT_TRUE(isdm->methods.empty());
    // The action is the interface namespace, a hash mark and the method name. The NF-e interface
    // expects no hash mark, so the pattern belongs to the registered interface and is not fixed in
    // ActionFor.
    EXPECT_EQ(isdm->ActionFor("ConsultaEndereco"), "urn:U_SDM-ISDMCep#ConsultaEndereco");

    const RegisteredInterface* care = InvRegistry().Find(korvel::soap::InvoiceCareServices1::InvoiceCareServicesSoap_Info);
    ASSERT_NE(care, nullptr);
    EXPECT_EQ(care->ns, kTempuri);
    // The whole option value is compared, not a single bit, so a further option set along with
    // ioDocument would fail as well.
    EXPECT_EQ(care->options, unsigned(ioDocument));
    EXPECT_TRUE(care->methods.empty());
    // The method has no record, as the line above shows, yet the action must come out complete.
    // The namespace and the name simply follow one another here.
    EXPECT_EQ(care->ActionFor("ObterListagemNFe"), "http://tempuri.org/ObterListagemNFe");

    // The units initialize in the order postal-code service, NF-e data service, cargo endpoint.
    EXPECT_LT(IndexOf("WS_CEP", "CepStruct"), IndexOf("InvoiceCareServices1", "ObterDadosNFeResult"));
    // One entry stands for each unit. The left entry is known to exist from the alias checks
    // above, so a missing ArrayOfstring, with its negative index, makes this comparison fail and
    // cannot slip through.
    EXPECT_LT(IndexOf("InvoiceCareServices1", "ObterDadosNFeResult"), IndexOf("WSCargas", "ArrayOfstring"));
}

// Takes the counts first and compares later ones with them, so no totals need to be kept up to
// date here. This works only if the units have been initialized before: otherwise the calls below
// would be the first, would register everything and would change the counts.
TEST(SoapRegistry, ASecondInitializationRegistersNothing) {
    const int types = RemClassRegistry().RegistrationCount();
    // Interfaces are counted apart from types because they live in a registry of their own; a unit
    // could guard one kind of registration and repeat the other.
    const int interfaces = InvRegistry().RegistrationCount();
    // The three calls follow the order in which the units are first initialized. The counts are
    // read again only after the last call, so a failure tells which registry grew but not which
    // unit caused it.
    korvel::soap::WS_CEP::Initialization();
    korvel::soap::InvoiceCareServices1::Initialization();
    korvel::soap::WSCargas::Initialization();
    EXPECT_EQ(RemClassRegistry().RegistrationCount(), types);
    EXPECT_EQ(InvRegistry().RegistrationCount(), interfaces);
    // Finalization unregisters nothing either.
    korvel::soap::WSCargas::Finalization();
    // The entries have to survive finalization, so a test that runs after this one still finds the
    // cargo types and their positions unchanged.
    EXPECT_EQ(RemClassRegistry().RegistrationCount(), types);
    korvel::soap::WSCargas::Initialization();  // balances the finalization
}

// Samples identifiers and ordinals in both directions, where the enumeration test fixes just the
// number of values. In the long enumerations the samples lie ten apart and end at the last value.
// A value inserted into TipoIntegracao after ordinal 30, for instance, would leave the samples up
// to 30 correct and shift the one at 40 and those after it.
TEST(SoapRegistry, EnumerationValuesKeepTheirIdentifiersAndOrdinals) {
    using namespace korvel::soap::WSCargas;
    // The identifier is kept as a narrow string and decoded as UTF-8 where it is used, because
    // Poupança and LançamentoDeLinhas contain a letter outside ASCII.
    struct Case { const EnumInfo& e; const char* id; int ordinal; };
    const Case cases[] = {
        {TipoContaBanco_Info, "Poupança", 2},
        {InformacaoManuseio_Info, "Im01", 0},
        {InformacaoManuseio_Info, "Im99", 15},
        {SituacaoCarga_Info, "Todas", 15},
        {SituacaoCarga_Info, "PermiteCTeManual", 16},
        {TipoIntegracao_Info, "NaoInformada", 0},
        {TipoIntegracao_Info, "BrasilRisk", 10},
        {TipoIntegracao_Info, "DodazArurerevavCIOT", 20},
        {TipoIntegracao_Info, "Logiun", 30},
        {TipoIntegracao_Info, "QuintaroFourKites", 40},
        {TipoIntegracao_Info, "SmartTracking", 50},
        {TipoIntegracao_Info, "Intercement", 60},
        {TipoIntegracao_Info, "GVSAT", 70},
        {TipoIntegracao_Info, "Emillenium", 80},
        {TipoIntegracao_Info, "Cobasi", 90},
        {TipoIntegracao_Info, "DPA", 100},
        {TipoIntegracao_Info, "Traffilog", 110},
        {TipoIntegracao_Info, "Deca", 116},
        {TipoEmbarcacao_Info, "ChataTanque", 10},
        {TipoEmbarcacao_Info, "ManuseioDeEspias", 20},
        {TipoEmbarcacao_Info, "MultiProposito", 30},
        {TipoEmbarcacao_Info, "Dsv", 40},
        {TipoEmbarcacao_Info, "LançamentoDeLinhas", 50},
        {TipoEmbarcacao_Info, "Psv", 55},
        {ParametroRateioFormula_Info, "todos", 0},
        {ParametroRateioFormula_Info, "porFracionadaMetroCubico", 9},
        {ParametroRateioFormula_Info, "Volume", 11},
        {TipoComponenteFrete_Info, "ValorKMExcedente", 9},
        {TipoPagamento_Info, "A_Pagar", 1},
        {UnidadeMedida2_Info, "M3_ST", 6},
        {TipoSeguro_Info, "Tomador_Servico", 5},
        {TipoCTE_Info, "Normal", 1},
        {TipoServico_Info, "Normal", 0},
        {TipoCarroceria_Info, "Todos", 7},
        {TipoModeloVeicularCarga_Info, "Todos", 1},
        {SituacaoDigitalizacaoCanhoto_Info, "AgAprovocao", 2},
        {TipoPropostaMultimodal_Info, "TAkePayCabotagem", 6},
    };
    for (const Case& c : cases) {
        // From identifier to ordinal. A renamed value shows up in the failure as -1, the answer
        // for an unknown identifier, while a moved one shows its new ordinal.
        EXPECT_EQ(c.e.Ordinal(QString::fromUtf8(c.id)), c.ordinal) << c.e.name << "." << c.id;
        // From ordinal back to identifier. In a Qt list value() gives an empty string for an index
        // outside the list, so an enumeration that became too short fails the comparison and does
        // not crash the test.
        EXPECT_EQ(c.e.Values().value(c.ordinal), QString::fromUtf8(c.id)) << c.e.name;
    }
    // Ties the C++ constants to the registered identifiers. Salario is 3, directly after Poupança
    // at 2 in the table and last of the four values. If constants and registered list were changed
    // separately, a value set in code would go out under another identifier.
    EXPECT_EQ(int(TipoContaBanco::Salario), 3);
    // The table expects ordinal 15 for the text Im99 as well, so both sides are fixed for the same
    // value. The digits in the name are not the ordinal.
    EXPECT_EQ(int(InformacaoManuseio::Im99), 15);
    // An unknown identifier gives -1, which no value can have because ordinals start at 0. Code
    // that converts the result to an enumeration has to test for it first, since -1 names no
    // value.
    EXPECT_EQ(TipoIntegracao_Info.Ordinal("NoSuchPartner"), -1);
}

} // namespace soap_registry_test
