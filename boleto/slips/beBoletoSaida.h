#pragma once
// The slip's output: preview, print, PDF file and pictures. Each call creates the form the title's
// bank needs, fills it and frees it before returning, also when a step raises.
#include "boleto/beTitulo.h"

#include <QImage>
#include <QStringList>

namespace korvel {

void Visualizar(TbeTitulo& titulo);
void Imprimir(TbeTitulo& titulo);
// Writes the filled slip as a PDF file in the temporary folder and returns its full name; then
// prints ("I...") or previews ("V...") it. MensagemInstrucao receives the slip's instruction lines.
QString GerarPDF(TbeTitulo& titulo, const QString& Operacao, const QString& OrigemGeracao,
                 QStringList& MensagemInstrucao);
// "Tit" + our-number + document number + ddmmyyyyhhnnss + ".pdf" in the temporary folder, without
// the characters a file name cannot hold; a name already taken gets "_2", "_3"... before ".pdf".
QString MontarNomeArquivoPDF(const TbeTitulo& titulo);

// The first page of the general form, monochrome, at 96 dpi.
QImage ImagemBoleto(TbeTitulo& titulo);
// The lower part of that picture, where the compensation slip stands when only the registration
// sheet precedes it.
QImage ImagemFichaCompensacao(TbeTitulo& titulo);

} // namespace korvel
