#pragma once
// TMotorModeloDocumento: turns one document template of KORVEL.MODELO_DOCUMENTO into output. A
// report layout (TIPO "R") is laid out by the banded report engine over runtime pipelines named
// after the template's queries; an office document (.docx or .odt) gets one filled copy per
// record of each master query, its "<<FIELD>>" placeholders replaced by the record's values, and
// the copies are shown with the desktop's program or converted to PDF and printed by the spooler.
// The runtime datasets, data sources and pipelines belong to the dialog that drives the engine
// and are found there by name.
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace korvel {
class TDataSet;
class TQuery;
}
namespace korvel::ui {
class TForm;
}
namespace korvel::report {
class TppReport;
}

namespace korvel::edoc {

enum TPerfilModelo { pmParametrizado, pmCTe };

class TMotorModeloDocumento {
public:
    TMotorModeloDocumento(ui::TForm* dialogo, TPerfilModelo perfil);
    ~TMotorModeloDocumento();
    TMotorModeloDocumento(const TMotorModeloDocumento&) = delete;
    TMotorModeloDocumento& operator=(const TMotorModeloDocumento&) = delete;

    // What the dialog gives the engine: its toolbar buttons (the run's role is the button that
    // started it), the dataset positioned on the template row (DESCRICAO, MODELO, NOME_ARQUIVO),
    // the parameter binding of the parameterised printer and its print dialog.
    QObject* B_Visualiza = nullptr;
    QObject* B_Imprime = nullptr;
    TDataSet* ModeloAtual = nullptr;
    std::function<void(int)> AtribuiParametros;
    std::function<bool(QString& impressora, int& copias)> DialogoImpressao;

    // Engine state.
    QString DiretorioTemp;
    QString Software;
    report::TppReport* CurrentReport = nullptr;
    int cont = 0;
    // The filled documents of the run, one per slot (empty where a slot holds none).
    QStringList DocOpenOffice;
    bool OfficeIniciado = false;

    QString DetectaSoftware();
    void IniciaOpenOffice();
    void LiberaOffice();
    void CriaRelatorio();
    void CriaConsultas(const QString& tipo, int modelo);
    void RemoveConsultas(int modelo);
    void AtualizaDetalhes(TDataSet* dataset);
    void VisualizaRelatorio(int modelo);
    void ImprimeRelatorio(int modelo);
    void VisualizaDocumento(QObject* botao, int modelo);
    void ImprimeDocumentoOffice(QObject* botao, int modelo);
    void AbreModeloOpenOffice(QObject* botao, int modelo);
    void AbreDocumentoOpenOffice(const QString& caminho, int slot, QObject* botao);
    void PreencheDocumentos(const QString& caminho, QObject* botao, int modelo);
    void ImprimeOpenOffice(QObject* botao, int modelo);

    // The dialog's runtime dataset of a query, by the query's name; nullptr when absent.
    TQuery* Consulta(const QString& nome) const;
    QString PrefixoConsulta() const;
    // The temporary folder, ending with a separator.
    static QString DiretorioTemporario();

private:
    void preparaRelatorio(int modelo);
    ui::TForm* dialogo_;
    TPerfilModelo perfil_;
};

// The dialogs' box titles.
inline const QString kTituloAviso = QStringLiteral(".:: Aviso ::.");
inline const QString kTituloAdvertencia = QStringLiteral(".:: Advertência ::.");

} // namespace korvel::edoc
