#pragma once
// The texts the mapping form's save shows and raises, in one place.
#include <QString>

namespace korvel::xml_import::txt_gravacao {

inline const QString Informacao = QStringLiteral(".:: Informação ::.");
inline const QString NaoRealizada = QStringLiteral("Operação não realizada!");
inline const QString DataEntrada = QStringLiteral("Operação não realizada! Data Entrada deve ser informada");
inline const QString DataEntradaFutura = QStringLiteral("Operação não realizada! Data Entrada não pode ser superior a data atual.");
inline const QString DataEmissao = QStringLiteral(
    "Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não informada.");
inline const QString Categoria = QStringLiteral("Operação não realizada! Categoria de Entrada deve ser informada.");
inline const QString OrdemCompra = QStringLiteral(
    "Operação não realizada! Ordem de Compra deve ser preenchida, pois na Categoria Informada é Obrigatório.");
inline const QString Contrato = QStringLiteral(
    "Operação não realizada! Contrato de Despesa deve ser preenchido, pois na Categoria Informada é Obrigatório.");
inline const QString VencimentoContrato = QStringLiteral(
    "Operação não realizada! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato");
inline const QString OrdemAnimais = QStringLiteral(
    "Operação não realizada! Uma Ordem de Compra de Animais deve ser informada, pois na Categoria Informada é Obrigatório.");
inline const QString Boletim = QStringLiteral(
    "Operação não realizada! Um Boletim de Ocorrência deve ser informado, pois na Categoria Informada é Obrigatório.");
inline const QString FornecedorTitulo = QStringLiteral(
    "O Fornecedor informado no Título a Pagar é diferente do Fornecedor da Nota de Entrada.\rDeseja realmente importar a nota, "
    "sendo o fornecedor do título diferente do fornecedor da nota?");
inline const QString DocRefNaoEncontrado = QStringLiteral(
    "Atenção! Não foi encontrada a Nota de Entrada ou Saída correspondente a Nota informada em \"Documentos Referenciados\"!\rChave de acesso: ");
inline const QString DocRefNaoEncontrado2 = QStringLiteral("É necessário lança-la primeiro.");
inline const QString DocRefEntradaAberta = QStringLiteral(
    "Atenção! A Nota de Entrada correspondente a Nota informada em \"Documentos Referenciados\" não está \"FECHADA\"!\rChave de acesso: ");
inline const QString DocRefEntradaAberta2 = QStringLiteral("É necessário fechar essa nota primeiro.");
inline const QString DocRefSaida = QStringLiteral(
    "Atenção! A Nota de Saida correspondente a Nota informada em \"Documentos Referenciados\" não está \"AUTORIZADA\"!\rChave de acesso: ");
inline const QString DocRefSaida2 = QStringLiteral("É necessário verificar a situação da nota primeiro.");

inline const QString CampoProduto = QStringLiteral("Existe campo Para do produto que deve ser informado.");
inline const QString CampoCfop = QStringLiteral("Existe campo Para do CFOP que deve ser informado.");
inline const QString CampoIcms = QStringLiteral("Existe campo Para do ICMS que deve ser informado.");
inline const QString CampoIpi = QStringLiteral("Existe campo Para do IPI que deve ser informado.");
inline const QString CampoCofins = QStringLiteral("Existe campo Para do Pis/Cofins que deve ser informado.");
inline const QString CampoRemessa = QStringLiteral("Existe campo Nota Remessa que deve ser informado.");
inline const QString TitulosNaoConferem = QStringLiteral("Valor dos Títulos não confere com os itens da nota.");
// A title is paid by its due date: one the document did not date is the clerk's to type.
inline const QString TituloSemVencimento = QStringLiteral(
    "Existe Título a Pagar sem Data de Vencimento! Informe o vencimento de cada título. Por Favor verifique!");
// A document unit that is neither the material's unit nor one of its conversions.
inline QString UnidadeSemConversao(const QString& unidade, const QString& item, const QString& material, const QString& unidadeMaterial)
{
    return QStringLiteral("A Unidade de Medida ") + unidade + QStringLiteral(" do item ") + item
           + QStringLiteral(" não tem conversão cadastrada para o material ") + material + QStringLiteral(" (unidade ")
           + unidadeMaterial + QStringLiteral(").\r\nInforme a unidade do material no item ou cadastre a conversão. Por Favor verifique!");
}

inline const QString ErroImportar = QStringLiteral("Erro ao importar nota ");
inline const QString ChaveJaGravada = QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema");
inline const QString EntidadeFornecedor = QStringLiteral(" - Atenção! Para notas de entrada a entidade cadastrada deve ser um Fornecedor.");
inline const QString EntidadeCliente = QStringLiteral(" - Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente.");
inline const QString FornecedorInativo = QStringLiteral(
    " - Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades!");
inline const QString SemQuantidade = QStringLiteral(
    "Atenção! Existem itens sem quantidade informada!\r\nPara gravar o item é necessário que a quantidade esteja preenchida! Por Favor "
    "Verifique os itens!");
inline const QString UnidadeInexistente = QStringLiteral("Unidade de Medida informada não existe! Por Favor verifique!");
inline const QString Almoxarifado1 = QStringLiteral("ATENÇÃO: O almoxarifado ");
inline const QString Almoxarifado2 = QStringLiteral(" não está permitido para o material/produto ");
inline const QString Almoxarifado3 = QStringLiteral(
    "Verifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.");
inline const QString Distribuicao1 = QStringLiteral(" - Valor da Distribuição Financeira ");
inline const QString Distribuicao2 = QStringLiteral(" não confere com os itens da nota. Item:");
inline const QString TotalZero = QStringLiteral(
    "Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!");
inline const QString SomaSuperior = QStringLiteral(
    "Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!");
inline const QString OrdemAnimaisErro = QStringLiteral(" - Operação não realizada! Problemas ao adicionar o Ordem de Compra de Animais!");
inline const QString BoletimErro = QStringLiteral(" - Operação não realizada! Problemas ao adicionar o B.O.!");
inline const QString MultiCTeInconsistente = QStringLiteral("Multi CTe importado com inconsistências");

inline const QString Documento = QStringLiteral("Documento ");
inline const QString ComInconsistencias = QStringLiteral(" - Importado com inconsistências!");
inline const QString Sucesso = QStringLiteral(" - Dados Importados com sucesso.");
inline const QString NaoFechada = QStringLiteral(
    " - Dados Importados com sucesso, mas a nota ficou aberta: feche-a na tela de Notas de Entrada.");
inline const QString NaoFechadaSituacao = QStringLiteral(" - Dados Importados, mas a nota não foi fechada: ficou ");
inline const QString NaoFechadaConferencia = QStringLiteral(". Veja a aba Conferência da nota.");
inline const QString Atencao = QStringLiteral("Atenção");
inline const QString InformacaoCurta = QStringLiteral("Informação");

} // namespace korvel::xml_import::txt_gravacao
