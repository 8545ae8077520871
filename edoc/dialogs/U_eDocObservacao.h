#pragma once
// "Observações": the free-text observations of the manager's current document (incoming or outgoing
// invoice NF-e, CT-e), written once to every document of the manager's selection of that kind.
#include "framework/bases/C_DetailGrid5.h"

namespace korvel {
class TQuery;
} // namespace korvel
namespace korvel::ui {
class TDBMemo;
class TLabel;
} // namespace korvel::ui

namespace korvel::edoc {

class TF_eDoc;

class TF_eDocObservacao : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_eDocObservacao(TF_eDoc* manager, QWidget* owner = nullptr);

    void FormShow(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    void gravaObservacoes();
    void gravarObservacaoEntrada(TQuery* Q_Notas);
    void gravarObservacaoSaida(TQuery* Q_Notas);
    void gravarObservacaoCTe(TQuery* Q_Notas);
    // The MDF-e view's text, written to every selected MDF-e like a CT-e's.
    void gravarObservacaoMDFe(TQuery* Q_Notas);

    ui::TLabel* Label1;
    ui::TDBMemo* DBMemo1;

private:
    // The memo's text as it is stored: each line followed by a carriage return and line feed.
    QString textoGravado() const;
    void caretNoFim();
    void grava(TQuery* Q_Notas, bool nfe, const QString& sql, const QString& chave);
    TF_eDoc* manager_;
};

} // namespace korvel::edoc
