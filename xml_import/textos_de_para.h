#pragma once
// The texts the mapping form and its advance-title picker show, in one place.
#include "invoices/aberturas_importacao.h"

#include <QString>

namespace korvel::xml_import::txt {

inline const QString Titulo = QStringLiteral("Importação de XML CTe 3.00 e NFe 4.00");
inline const QString CategoriaNaoCadastrada = QStringLiteral("Categoria de entrada não cadastrada");
inline const QString EntidadeNaoCadastrada = QStringLiteral("Entidade não cadastrada");
inline const QString ImportacaoXML = QStringLiteral("Importação XML");
// A CNPJ or CPF as a clerk reads it, and the issuer an unknown supplier stands for: the list
// names them too.
using invoices::DocumentoFormatado;
using invoices::DoEmitente;
// A document that is not the authorised one the import reads.
inline const QString NaoEhNFeProcessada = QStringLiteral(
    "O documento não é uma NF-e autorizada: a importação espera o XML da NF-e com o seu protocolo de autorização, "
    "elemento nfeProc no namespace http://www.portalfiscal.inf.br/nfe.");
inline const QString NaoEhCTeProcessado = QStringLiteral(
    "O documento não é um CT-e autorizado: a importação espera o XML do CT-e com o seu protocolo de autorização, "
    "elemento cteProc no namespace http://www.portalfiscal.inf.br/cte.");
inline const QString UmAdiantamento = QStringLiteral(
    "Foi localizado um título de adiantamento lançado para esse fornecedor. Deseja adicionar esse título na Nota Entrada?");
inline const QString VariosAdiantamentos = QStringLiteral(
    "Foram localizados adiantamentos lançados para esse fornecedor. Deseja selecionar os títulos para adicionar na Nota "
    "Entrada?");
inline const QString Preenchimento = QStringLiteral("* Preencher a Data de Entrada e Categoria para os ítens serem exibidos");
inline const QString AgruparQtde = QStringLiteral("*Agrupar Qtde: Não somar a quantidade ao fazer a importação");
inline const QString GerandoNota = QStringLiteral("Aguarde, criando nota!");
inline const QString DocRefNaoEncontrado = QStringLiteral(
    "Documento referenciado não encontrado em Notas Entrada ou a Nota de Entrada não está fechada");
inline const QString DocRefSaida = QStringLiteral("Documento referenciado como Nota de Saída não autorizado.");

// The advance-title picker.
inline const QString TituloAdiantamento = QStringLiteral("Titulo Adiantamento");
inline const QString SelecioneTitulos = QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !");
inline const QString TotalZero = QStringLiteral(
    "Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!");
inline const QString SomaSuperior = QStringLiteral(
    "Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!");
inline const QString NaoLiquidado1 = QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (");
inline const QString NaoLiquidado2 = QStringLiteral(") para poder inclui-lo nos Vencimentos desta Nota!");

} // namespace korvel::xml_import::txt
