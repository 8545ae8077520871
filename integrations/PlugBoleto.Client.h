#pragma once
// Registration of receivable titles' boletos with the collection API: inclusion of the titles,
// consult with the PDF of each boleto stored with its title, and the PDF of a batch printed,
// opened or saved. Settings of the installation: PLUGBOLETO_URL (registration service),
// PLUGBOLETO_URL_DOWNLOAD (batch PDFs), PLUGBOLETO_CNPJ_SH, PLUGBOLETO_TOKEN_SH (a secret) and
// PLUGBOLETO_CNPJ_CEDENTE (the software house's number when not set).
#include <QByteArray>
#include <QString>

class QColor;
class QJsonArray;
class QJsonObject;
namespace korvel {
class TDataSet;
}
namespace korvel::ui {
class TRichEdit;
}

namespace PlugBoleto {

struct TDadosBoleto {
    double sequencialTitulo = 0;
    double valorBoleto = 0;
    QString nomeArquivo;  // pb_<dd-mm-yyyy of the consult>_<integration id>.pdf
    QString origem;
    QString justificativa;
    QByteArray arquivoBoleto;
};

// Sends each title of the dataset and records the integration id on every accepted one.
void IncluiBoletosPlugBoleto(korvel::TDataSet& titulos, korvel::TDataSet& observacao, korvel::ui::TRichEdit* log = nullptr);
// origem: "GESTAO_VENDAS" or "FINANCEIRO"; fonte: "E-DOC" or "TITULOS_RECEBER".
void ConsultaBoletosPlugBoleto(korvel::TDataSet& requisicao, const QString& origem, const QString& fonte, const QString& justificativa);
// acao: "Print", "Open" or any other word (save only); pasta empty or ending in a separator.
void ImprimeBoletosPlugBoleto(korvel::TDataSet& requisicao, const QString& acao, korvel::ui::TRichEdit* log = nullptr,
                              const QString& pasta = QString());

QJsonArray MontaJsonBoletos(korvel::TDataSet& titulos, korvel::TDataSet& observacao);
QJsonObject MontaJsonImpressao(korvel::TDataSet& requisicao, const QJsonArray& boletos);
void GravaBoletoTitulo(const TDadosBoleto& dados, const QString& origem, const QString& justificativa);
void AdicionaLinhaLog(korvel::ui::TRichEdit* log, const QString& texto, const QColor& cor);

} // namespace PlugBoleto
