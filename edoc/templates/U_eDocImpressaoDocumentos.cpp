/*
 * Previews or prints the documents that go with a selection of CT-e. One query yields a row per
 * document, marked CO, DE, CA or AB, and showing the form opens it and ticks the boxes of the
 * types it found. A click on either button first checks every row, then sends the CO and DE rows
 * one at a time through the template engine, and last hands CA and AB to the manager. The cursor
 * of ppQ_Reports is shared state: the engine reads the template from its current row, so nothing
 * may move it while a row is being handled.
 */
#include "edoc/templates/U_eDocImpressaoDocumentos.h"

#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/templates/U_MotorModeloDocumento.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/report/layout.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

// Points at the dialog constructed last; the destructor clears it only if it still points at the
// one being destroyed.
TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos = nullptr;

namespace {
namespace edocimpressaodocumentos_local {

// The CT-e whose trip subcontracts a carrier that is not one of the companies.
const QString kSubcontratada = QStringLiteral(
    "EXISTS (SELECT 1 FROM KORVEL_FIS.cte_viagem_pedido vp, KORVEL_FIS.cte_viagem v, KORVEL_VEN.entidade e, KORVEL_VEN.transportadora t\n"
    "         WHERE vp.id_cte = c.id_cte AND v.id_cte_viagem = vp.id_cte_viagem AND NVL(v.subcontratacao, 0) = 1\n"
    "           AND e.codigo_entidade = v.subcontratado_id_entidade AND t.id_entidade = e.id_entidade\n"
    "           AND NOT EXISTS (SELECT 1 FROM KORVEL_FIS.empresa f WHERE f.cgc = e.cpf_cnpj))");
// Templates of a folder whose group has the user as a member, by name.
const QString kVisivel = QStringLiteral(
    "m.id_grupo_documento_pasta IN (SELECT pa.id_grupo_documento_pasta FROM KORVEL.grupo_documento_pasta pa, KORVEL.grupo_documento_usuario u\n"
    "                                 WHERE u.id_grupo_documento = pa.id_grupo_documento AND u.usuario = TRIM(USER))");
// The selection comes from the numbers stored under key 16, which must be in place before the form
// is shown, because FormShow opens the query.
const QString kSelecionado = QStringLiteral("c.id_cte IN (SELECT k.numero FROM KORVEL.clausula_in k WHERE k.chave = 16)");

} // namespace edocimpressaodocumentos_local
} // namespace

TF_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos(TF_eDoc* manager, QWidget* owner) : TF_Print_Form5(owner), manager_(manager)
{
    setObjectName(QStringLiteral("F_eDocImpressaoDocumentos"));
    SetCaption(QStringLiteral("Impressão de Documentos"));
    SetClientSize(517, 263);
    F_eDocImpressaoDocumentos = this;
    auto caixa = [this](const char* nome, const QString& texto, int y) {
        auto* c = new TCheckBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetCaption(texto);
        c->SetBounds(40, y, 300, 22);
        return c;
    };
    chkCartaFrete = caixa("chkCartaFrete", QStringLiteral("Carta Frete"), 70);
    chkAbastecimento = caixa("chkAbastecimento", QStringLiteral("Abastecimento Viagem"), 110);
    chkContrato = caixa("chkContrato", QStringLiteral("Contrato Prestação Serviço"), 150);
    chkDeclaracao = caixa("chkDeclaracao", QStringLiteral("Declaração"), 190);

    ppQ_Reports = new TQuery(this);
    ppQ_Reports->setObjectName(QStringLiteral("ppQ_Reports"));
    ppQ_Reports->SetDatabaseName(QStringLiteral("Data_Base"));
    // Columns common to the four SELECTs. UNION ALL needs the same columns in the same order in
    // each of them, so a column added here reaches all four at once.
    const QString cte = QStringLiteral("c.id_cte, c.situacao, c.forma_emissao, c.numero_documento\n");
    // CO takes the contract template from the company's parameters and needs a subcontracted trip.
    // DE takes the templates registered for the paying entity, which DECODE picks by
    // tomador_papel: 3 gives destinatario_id_entidade, and a value outside 0 to 4 gives null and
    // so no row. CA and AB have no template, hence the 0 and the NULLs, and their EXISTS tests
    // keep them to one row per CT-e. The final order puts AB, CA, CO and DE in that sequence
    // within each CT-e.
    ppQ_Reports->SQL().SetText(
        QStringLiteral("SELECT * FROM (\n"
                       "SELECT m.id_modelo_documento, 'CO' tipo, m.nome_arquivo || '-' || c.id_cte nome_arquivo, m.modelo, m.tipo tipo_documento, ")
        + cte
        + QStringLiteral("  FROM KORVEL_FIS.cte c, KORVEL_VEN.parametros p, KORVEL.modelo_documento m\n"
                         " WHERE ")
        + edocimpressaodocumentos_local::kSelecionado + QStringLiteral(" AND NVL(c.tipo_cte, 0) IN (0, 3)\n"
                                        "   AND p.codigo_empresa = c.codigo_empresa AND m.id_modelo_documento = p.id_modelo_documento_contrato\n   AND ")
        + edocimpressaodocumentos_local::kSubcontratada + QStringLiteral("\n   AND ") + edocimpressaodocumentos_local::kVisivel
        + QStringLiteral("\nUNION ALL\n"
                         "SELECT m.id_modelo_documento, 'DE' tipo, m.nome_arquivo || '-' || c.id_cte nome_arquivo, m.modelo, m.tipo tipo_documento, ")
        + cte
        + QStringLiteral("  FROM KORVEL_FIS.cte c, KORVEL_VEN.documentos_transportadora d, KORVEL.modelo_documento m\n"
                         " WHERE ")
        + edocimpressaodocumentos_local::kSelecionado
        + QStringLiteral(" AND NVL(c.tipo_cte, 0) IN (0, 3)\n"
                         "   AND NOT EXISTS (SELECT 1 FROM KORVEL_FIS.cte s WHERE s.id_cte_substituido = c.id_cte)\n"
                         "   AND d.codigo_empresa = c.codigo_empresa\n"
                         "   AND d.id_entidade = DECODE(c.tomador_papel, 0, c.remetente_id_entidade, 1, c.expedidor_id_entidade,\n"
                         "                              2, c.recebedor_id_entidade, 3, c.destinatario_id_entidade, 4, c.tomador_id_entidade)\n"
                         "   AND m.id_modelo_documento = d.id_modelo_documento\n   AND ")
        + edocimpressaodocumentos_local::kVisivel
        + QStringLiteral("\nUNION ALL\n"
                         "SELECT 0 id_modelo_documento, 'CA' tipo, NULL nome_arquivo, NULL modelo, NULL tipo_documento, ")
        + cte + QStringLiteral("  FROM KORVEL_FIS.cte c\n WHERE ") + edocimpressaodocumentos_local::kSelecionado
        + QStringLiteral(" AND NVL(c.tipo_cte, 0) IN (0, 3)\n"
                         "   AND EXISTS (SELECT 1 FROM KORVEL_FIS.cte_carta_frete f WHERE f.id_cte = c.id_cte)\n   AND ")
        + edocimpressaodocumentos_local::kSubcontratada
        + QStringLiteral("\nUNION ALL\n"
                         "SELECT 0 id_modelo_documento, 'AB' tipo, NULL nome_arquivo, NULL modelo, NULL tipo_documento, ")
        + cte + QStringLiteral("  FROM KORVEL_FIS.cte c\n WHERE ") + edocimpressaodocumentos_local::kSelecionado
        + QStringLiteral("\n   AND EXISTS (SELECT 1 FROM KORVEL_FIS.cte_viagem_pedido vp, KORVEL_FIS.cte_viagem_abastecimento a\n"
                         "                WHERE vp.id_cte = c.id_cte AND a.id_cte_viagem = vp.id_cte_viagem)\n"
                         ") ORDER BY id_cte, tipo"));
    ppDS_Reports = new TDataSource(this);
    ppDS_Reports->setObjectName(QStringLiteral("ppDS_Reports"));
    ppDS_Reports->SetDataSet(ppQ_Reports);
    pp_Reports = new report::TppDBPipeline(this);
    pp_Reports->setObjectName(QStringLiteral("pp_Reports"));
    pp_Reports->UserName = QStringLiteral("pp_Reports");
    pp_Reports->Visible = false;
    pp_Reports->OpenDataSource = false;
    pp_Reports->DataSource = ppDS_Reports;
    Q_Modelo = new TQuery(this);
    Q_Modelo->setObjectName(QStringLiteral("Q_Modelo"));
    Q_Modelo->SetDatabaseName(QStringLiteral("Data_Base"));
    // Holds the full template row for reports, because the engine reads DESCRICAO for the report's
    // title and ppQ_Reports does not select that column.
    Q_Modelo->SQL().SetText(QStringLiteral("SELECT * FROM KORVEL.MODELO_DOCUMENTO WHERE ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO"));

    Motor = std::make_unique<TMotorModeloDocumento>(this, pmCTe);
    Motor->B_Visualiza = B_Visualiza;
    Motor->B_Imprime = B_Imprime;
    Motor->ModeloAtual = ppQ_Reports;

    B_Visualiza->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    // Both buttons share one handler, which tells printing from preview by its Sender.
    B_Imprime->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
}

TF_eDocImpressaoDocumentos::~TF_eDocImpressaoDocumentos()
{
    if (F_eDocImpressaoDocumentos == this)
        F_eDocImpressaoDocumentos = nullptr;
}

void TF_eDocImpressaoDocumentos::FormCreate(QObject* Sender)
{
    TF_Print_Form5::FormCreate(Sender);
    Motor->DiretorioTemp = TMotorModeloDocumento::DiretorioTemporario();
}

void TF_eDocImpressaoDocumentos::FormShow(QObject*)
{
    // Closing first makes the query run again, so each showing of the form reflects the current
    // selection.
    ppQ_Reports->Close();
    ppQ_Reports->Open();
    // All boxes start off and disabled; the loop below turns on those whose type has at least one
    // row, so a type with no document cannot be chosen.
    for (TCheckBox* c : {chkContrato, chkDeclaracao, chkCartaFrete, chkAbastecimento}) {
        c->SetChecked(false);
        c->SetEnabled(false);
    }
    for (ppQ_Reports->First(); !ppQ_Reports->Eof(); ppQ_Reports->Next()) {
        const QString tipo = ppQ_Reports->FieldByName(QStringLiteral("TIPO"))->AsString();
        TCheckBox* c = tipo == QLatin1String("CO")   ? chkContrato
                       : tipo == QLatin1String("DE") ? chkDeclaracao
                       : tipo == QLatin1String("CA") ? chkCartaFrete
                       : tipo == QLatin1String("AB") ? chkAbastecimento
                                                     : nullptr;
        if (c) {
            c->SetEnabled(true);
            c->SetChecked(true);
        }
    }
    Motor->Software = Motor->DetectaSoftware();
}

void TF_eDocImpressaoDocumentos::B_VisualizaClick(QObject* Sender)
{
    if (!chkContrato->Checked() && !chkDeclaracao->Checked() && !chkCartaFrete->Checked() && !chkAbastecimento->Checked()) {
        MessageDlg(QStringLiteral("É Necessário Informar um Tipo de Documento!"), mtWarning, {mbOK});
        Abort();
    }
    // This check runs over all rows, including types whose box is not ticked, and before any
    // output: a single CT-e with FORMA_EMISSAO 1 and a situation other than "A" stops the whole
    // run. With another emission form the situation is not looked at. Abort leaves the handler by
    // exception.
    for (ppQ_Reports->First(); !ppQ_Reports->Eof(); ppQ_Reports->Next())
        if (ppQ_Reports->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("A")
            && ppQ_Reports->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger() == 1) {
            MessageDlg(QStringLiteral("O CT-e ") + ppQ_Reports->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString()
                           + QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique."),
                       mtWarning, {mbOK});
            Abort();
        }
    const bool imprimir = Sender == B_Imprime;
    if (chkContrato->Checked() || chkDeclaracao->Checked()) {
        // The count restarts with each click and grows by one per row handled. The engine fills
        // slot cont - 1, so the second handled row has cont 2 and uses slot 1.
        Motor->cont = 0;
        if (Motor->Software == QLatin1String("OPENOFFICE"))
            Motor->IniciaOpenOffice();
        for (ppQ_Reports->First(); !ppQ_Reports->Eof(); ppQ_Reports->Next()) {
            const QString tipo = ppQ_Reports->FieldByName(QStringLiteral("TIPO"))->AsString();
            if (!((tipo == QLatin1String("CO") && chkContrato->Checked()) || (tipo == QLatin1String("DE") && chkDeclaracao->Checked())))
                continue;
            const int modelo = int(ppQ_Reports->FieldByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->AsInteger());
            QString tipoDocumento;
            try {
                // Key 17 is emptied and given just this row's CT-e before the engine opens the
                // template's queries, so that they can find a single CT-e there. It is kept apart
                // from key 16, which holds the whole selection.
                U_Rotinas_BD::LimpaClausulaIn(17);
                U_Rotinas_BD::InsereClausulaIn(17, Variant(ppQ_Reports->FieldByName(QStringLiteral("ID_CTE"))->AsInteger()));
                ++Motor->cont;
                tipoDocumento = ppQ_Reports->FieldByName(QStringLiteral("TIPO_DOCUMENTO"))->AsString();
            } catch (const std::exception&) {
                // The row's document is skipped; the others still run.
                MessageBox(QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"), kTituloAdvertencia, MB_ICONERROR);
                continue;
            }
            if (tipoDocumento == QLatin1String("R")) {
                Q_Modelo->Close();
                Q_Modelo->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->SetAsInteger(modelo);
                Q_Modelo->Open();
                // The engine reads the template through ModeloAtual, so it is pointed at the full
                // row for the report and then back at ppQ_Reports. Office rows need the latter,
                // whose NOME_ARQUIVO ends in the CT-e's id: for id 15 it ends in "-15".
                Motor->ModeloAtual = Q_Modelo;
                if (imprimir)
                    Motor->ImprimeRelatorio(modelo);
                else
                    Motor->VisualizaRelatorio(modelo);
                Motor->ModeloAtual = ppQ_Reports;
            } else if (imprimir) {
                Motor->ImprimeDocumentoOffice(Sender, modelo);
            } else {
                Motor->VisualizaDocumento(Sender, modelo);
            }
            // Removed after each row, so that the next template's queries, which may have the same
            // names, start without leftovers.
            Motor->RemoveConsultas(modelo);
        }
        if (imprimir)
            Motor->LiberaOffice();
    }
    // The manager is called once per type, not once per row, and receives only the choice between
    // printing and preview.
    if (chkCartaFrete->Checked())
        manager_->imprimeCartaFrete(imprimir);
    if (chkAbastecimento->Checked())
        manager_->previewAbastecimentoViagem(imprimir);
    MessageBox(QStringLiteral("Processo Concluído!"), kTituloAviso, MB_ICONINFORMATION);
}

} // namespace korvel::edoc
