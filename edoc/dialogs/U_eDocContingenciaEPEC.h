#pragma once
// The NF-e issued in EPEC contingency that the tax authority has not yet authorised, of every
// company the user may see: listed with their counts, marked by the user and handed to the
// manager to be transmitted or resolved.
#include "framework/bases/C_DetailGrid5.h"

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TDBGrid;
class TLabel;
class TRichEdit;
}

namespace korvel::edoc {

class TF_eDoc;

class TF_eDocContingenciaEPEC : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_eDocContingenciaEPEC(TF_eDoc* manager, QWidget* owner = nullptr);
    ~TF_eDocContingenciaEPEC() override;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    void b_ResolverClick(QObject* Sender);
    void b_localizaClick(QObject* Sender);
    void Q_NotaAfterOpen();
    void Q_NotaAfterScroll();
    void processarNotas(bool resolver);
    // Builds the NF-e again from its originating document, in the database; commits.
    void regerarNotaFiscal(int idNotaFiscal);
    // 0 unmarks, 1 marks, 2 inverts the rows shown.
    void marcarNotas(int modo);
    void habilitarComponentes(bool habilitar);
    void adicionarProgresso(const QString& texto, const QColor& cor);
    void copiarLogGerenciador();

    ui::TSpeedButton* b_Resolver;
    ui::TSpeedButton* b_localiza;
    ui::TSpeedButton* b_SairEPEC;
    ui::TSpeedButton* b_SelecionarTodos;
    ui::TSpeedButton* b_DesmarcarTodos;
    ui::TSpeedButton* b_InverterSelecao;
    ui::TLabel* lblEnviados;
    ui::TLabel* lblAutorizados;
    ui::TLabel* lblErros;
    ui::TDBGrid* DBGrid1;
    ui::TRichEdit* RichProgresso;
    TQuery* Q_Nota;
    TDataSource* DS_Nota;

    bool vEnviandoSefaz = false;
    int qtdEnvio = 0;

private:
    void atualizaContadores();
    TF_eDoc* manager_;
};

} // namespace korvel::edoc
