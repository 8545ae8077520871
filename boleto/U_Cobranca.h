#pragma once
// The collection: a list of titles and one bank file. The remittance is written and the return read
// by the bank class of the titles' bank, found by name in the registry; the collection only moves
// the file's lines to and from disk and renders a plain-text report.
#include "boleto/beLinhasRetorno.h"
#include "boleto/beTitulo.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {

class TbeCobranca : public QObject {
    Q_OBJECT
public:
    explicit TbeCobranca(QObject* AOwner = nullptr);
    ~TbeCobranca() override;

    QString NomeArquivo;
    int NumeroArquivo = 0;
    TDateTime DataArquivo = 0;
    TLayoutArquivo LayoutArquivo = laCNAB400;
    TTipoMovimento TipoMovimento = tmRetorno;

    TbeTituloList& Titulos() const { return *titulos_; }
    // Replaces the list the collection holds; the collection owns the given list from then on.
    void SetTitulos(TbeTituloList* ATitulos);

    // Writes the remittance file NomeArquivo; false when the bank's writer declined (no file).
    bool GerarRemessa();
    // Reads the return file NomeArquivo into Titulos; the bank reader's own answer.
    bool LerRetorno();
    // A new report of the file and its titles on every call; the caller keeps it.
    QStringList GerarRelatorio() const;
    QStringList Relatorio() const { return GerarRelatorio(); }

private:
    std::unique_ptr<TbeTituloList> titulos_;
};

namespace U_Cobranca {
// The file's records as lines: the workstation's ANSI code page, every record ended by CR LF.
void GravarLinhas(const QString& nomeArquivo, const QStringList& linhas);
// Lines ended by CR LF, LF or CR; a byte-order mark selects UTF-8 or UTF-16, otherwise ANSI.
QStringList LerLinhas(const QByteArray& bytes);
QStringList LerLinhas(const char* bytes, qsizetype tamanho);
// The same lines for the return readers, cut from the bytes (which must outlive them) when asked for.
TLinhasRetorno LinhasRetorno(const char* bytes, qsizetype tamanho);
// The text of an occurrence in the report.
QString TextoOcorrencia(TTipoOcorrencia tipo);
} // namespace U_Cobranca

} // namespace korvel
