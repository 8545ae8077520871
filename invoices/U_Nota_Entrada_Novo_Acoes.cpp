// The invoice list's actions on its selected invoice: the e-document manager, cancel, print on
// the installation's pre-printed form through the print entry point the configuration names,
// the material receipt, the single-invoice report and the list's spreadsheet export.
#include "invoices/U_Nota_Entrada_Novo.h"

#include "framework/bases/C_Consult_Form5.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/files/U_Rotinas_BD_Exportacao.h"
#include "framework/forms/screen_helpers.h"
#include "framework/forms/toolbar_strip.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "framework/print/rotina_exportada.h"
#include "edoc/nfe_text/U_NFe.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/data/query.h"
#include "platform/dotmatrix/rdprint.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/services.h"
#include "printing/U_Nota_Entrada_Impressao.h"
#include "printing/U_Rel_Nota_Entrada_Unica.h"
#include "printing/U_Relatorio_Recibo_Nota.h"

#include "printing/U_Login_Confirmacao.h"

#include <cmath>
#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_novo_acoes_local {

namespace txt {
const QString SemNFe = QStringLiteral("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!");
const QString UseEmissor = QStringLiteral("Para cancelar a(s) nota(s) selecionada(s) utilize o Emissor Korvel.");
const QString ConfirmaCancelamento = QStringLiteral("Confirma o cancelamento da Nota de Entrada? ");
const QString CategoriaSemImpressao = QStringLiteral(
    "Não foi possível gerar o arquivo NF-e!\rA opção Imprime notas do cadastro de Categoria de nota de entrada, codigo %1, "
    "deve ser marcada.");
const QString ErroImpressao = QStringLiteral("Não foi possível executar a impressão da nota!");
} // namespace txt

// The module's refusal when the configured print routine cannot be reached.
class ErroCarregandoDll : public Exception {
public:
    ErroCarregandoDll() : Exception(txt::ErroImpressao) {}
};

bool listaVazia(TQuery* q) { return !q->Active() || q->IsEmpty(); }

double chaveAtual(TQuery* q) { return q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsFloat(); }

// Frees a form of one use however the action ends.
template <class F>
struct FormDeUmUso {
    F* form;
    ~FormDeUmUso()
    {
        if (form)
            form->Free();
    }
    F* operator->() const { return form; }
};

} // namespace nota_entrada_novo_acoes_local
} // namespace

void TF_Nota_Entrada_Novo::criaAcoes()
{
    BtneDoc = framework::AddToolbarButton(ToolBar1, QStringLiteral("BtneDoc"), QStringLiteral("e&Doc"),
                                          QStringLiteral("Abrir gerenciador eDoc"));
    ToolBar1->Place(BtneDoc);
    // Before the separator that leads to "Sair".
    BtneDoc->SetLeft(ToolButton6->Left() - 1);
    ToolBar1->Arrange();
    eDoc1 = PopupMenu1->Add(QStringLiteral("eDoc1"), QStringLiteral("eDoc"));
    eDoc1->OnClick = [this](QObject*) { BtneDoc->Click(); };
    eDoc1->SetLinkedControl(BtneDoc);
    BtneDoc->OnClick = [this](QObject* s) { BtneDocClick(s); };

    // The list's export sits beside the manager, before the separator that leads to "Sair".
    btn_ExportaExcelNotaEntrada = framework::AddToolbarButton(ToolBar1, QStringLiteral("btn_ExportaExcelNotaEntrada"),
                                                              QStringLiteral("E&xcel"), QStringLiteral("Exportar para Excel"));
    ToolBar1->Place(btn_ExportaExcelNotaEntrada);
    btn_ExportaExcelNotaEntrada->SetLeft(ToolButton6->Left() - 1);
    ToolBar1->Arrange();
    btn_ExportaExcelNotaEntrada->OnClick = [this](QObject* s) { btn_ExportaExcelNotaEntradaClick(s); };

    // The print on the installation's pre-printed form: the numbered forms and those that read
    // the client chosen for the print need the invoice open in this list, so the list offers it.
    b_imprime_nota = framework::AddToolbarButton(ToolBar1, QStringLiteral("b_imprime_nota"), QStringLiteral("&Imprime"),
                                                 QStringLiteral("Imprimir a nota no formulário pré-impresso"));
    ToolBar1->Place(b_imprime_nota);
    b_imprime_nota->SetLeft(ToolButton6->Left() - 1);
    ToolBar1->Arrange();
    b_imprime_nota->OnClick = [this](QObject* s) { b_imprime_notaClick(s); };
    ImprimeNota1 = PopupMenu1->Add(QStringLiteral("ImprimeNota1"), QStringLiteral("Imprime Nota"));
    ImprimeNota1->OnClick = [this](QObject*) { b_imprime_nota->Click(); };
    ImprimeNota1->SetLinkedControl(b_imprime_nota);

    // The receipt of the materials and the single-invoice report of the selected invoice, beside
    // the print on the pre-printed form.
    b_recibo = framework::AddToolbarButton(ToolBar1, QStringLiteral("b_recibo"), QStringLiteral("&Recibo"),
                                           QStringLiteral("Imprimir o recibo dos materiais da nota"));
    ToolBar1->Place(b_recibo);
    b_recibo->SetLeft(ToolButton6->Left() - 1);
    ToolBar1->Arrange();
    b_recibo->OnClick = [this](QObject* s) { b_reciboClick(s); };
    Recibo1 = PopupMenu1->Add(QStringLiteral("Recibo1"), QStringLiteral("Recibo Materiais"));
    Recibo1->OnClick = [this](QObject*) { b_recibo->Click(); };
    Recibo1->SetLinkedControl(b_recibo);
    BtnImprime1 = framework::AddToolbarButton(ToolBar1, QStringLiteral("BtnImprime1"), QStringLiteral("Rela&tório"),
                                              QStringLiteral("Relatório da nota de entrada"));
    ToolBar1->Place(BtnImprime1);
    BtnImprime1->SetLeft(ToolButton6->Left() - 1);
    ToolBar1->Arrange();
    BtnImprime1->OnClick = [this](QObject* s) { BtnImprime1Click(s); };
    NotaEntradaUnica1 = PopupMenu1->Add(QStringLiteral("NotaEntradaUnica1"), QStringLiteral("Relatório da Nota"));
    NotaEntradaUnica1->OnClick = [this](QObject*) { BtnImprime1->Click(); };
    NotaEntradaUnica1->SetLinkedControl(BtnImprime1);

    RDprint = new dotmatrix::TRDprint(this);
    RDprint->setObjectName(QStringLiteral("RDprint"));
    PrintDialog1 = new framework::TPrintDialog(this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
}

void TF_Nota_Entrada_Novo::btn_ExportaExcelNotaEntradaClick(QObject*)
{
    if (nota_entrada_novo_acoes_local::listaVazia(Q_Nota_Entrada))
        return;
    U_Rotinas_BD::ExportaGridExcel(grd_NotasEntrada);
}

void TF_Nota_Entrada_Novo::BtneDocClick(QObject*)
{
    if (nota_entrada_novo_acoes_local::listaVazia(Q_Nota_Entrada) || Q_Nota_Entrada->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->IsNull()) {
        MessageDlg(nota_entrada_novo_acoes_local::txt::SemNFe, mtInformation, {mbOK});
        return;
    }
    const int id = int(Q_Nota_Entrada->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger());
    {
        nota_entrada_novo_acoes_local::FormDeUmUso<edoc::TF_eDoc> manager{CreateForm<edoc::TF_eDoc>(nullptr)};
        edoc::F_eDoc = manager.form;
        struct Solta {
            ~Solta() { edoc::F_eDoc = nullptr; }
        } solta;
        manager->vIdentificador = QStringLiteral("Ex_F_Nota_Entrada_Novo");
        manager->visaoNFe->gerenciarNFe(id);
    }
    // Status changes made in the manager show in the list.
    Q_Nota_Entrada->Close();
    Q_Nota_Entrada->Open();
}

void TF_Nota_Entrada_Novo::b_cancela_notaClick(QObject*)
{
    if (nota_entrada_novo_acoes_local::listaVazia(Q_Nota_Entrada))
        return;
    const double chave = nota_entrada_novo_acoes_local::chaveAtual(Q_Nota_Entrada);
    TQuery emitente;
    emitente.SetDatabaseName(QStringLiteral("Data_Base"));
    emitente.SQL().Add(QStringLiteral("SELECT EMITENTE FROM KORVEL_NFE.NOTA_FISCAL WHERE SEQUENCIAL_NOTA = :SEQUENCIAL_NOTA"));
    emitente.ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetAsFloat(chave);
    emitente.Open();
    const qint64 proprio = emitente.IsEmpty() ? 1 : emitente.FieldByName(QStringLiteral("EMITENTE"))->AsInteger();
    emitente.Close();
    if (utiliza_nfe == 1 && tipo_ambiente == 1 && tipo_emissor == 1 && proprio == 0) {
        MessageDlg(nota_entrada_novo_acoes_local::txt::UseEmissor, mtInformation, {mbOK});
        return;
    }
    if (MessageDlg(nota_entrada_novo_acoes_local::txt::ConfirmaCancelamento, mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    TQuery bloco;
    bloco.SetDatabaseName(QStringLiteral("Data_Base"));
    bloco.SQL().Add(QStringLiteral("BEGIN"));
    bloco.SQL().Add(QStringLiteral("  KORVEL_MAT.PKG_NOTA_ENTRADA.CANCELA_NOTA_SUPRIMENTOS(:SEQUENCIAL_NOTA_ENTRADA);"));
    bloco.SQL().Add(QStringLiteral("  COMMIT;"));
    bloco.SQL().Add(QStringLiteral("END;"));
    bloco.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(chave);
    bloco.ExecSQL();
    TDataSet* lista = Q_Nota_Entrada;
    framework::ReabreMantendoPosicao(lista);
    // The bookmark finds a row by its values, and the cancelled row's status has changed: the
    // list goes back to the invoice by its key.
    if (!nota_entrada_novo_acoes_local::listaVazia(Q_Nota_Entrada) && nota_entrada_novo_acoes_local::chaveAtual(Q_Nota_Entrada) != chave)
        Q_Nota_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(chave));
}

void TF_Nota_Entrada_Novo::b_imprime_notaClick(QObject*)
{
    if (nota_entrada_novo_acoes_local::listaVazia(Q_Nota_Entrada))
        return;
    {
        nota_entrada_novo_acoes_local::FormDeUmUso<printing::TF_Nota_Entrada_Impressao> dialogo{
            CreateForm<printing::TF_Nota_Entrada_Impressao>(this, Q_Nota_Entrada, DS_Nota_Entrada, &id_propriedade)};
        printing::F_Nota_Entrada_Impressao = dialogo.form;
        struct Solta {
            ~Solta() { printing::F_Nota_Entrada_Impressao = nullptr; }
        } solta;
        if (dialogo->ShowModal() != mrOk)
            return;
    }
    if (utiliza_nfe == 1) {
        if (Q_Nota_Entrada->FieldByName(QStringLiteral("IMPRIME_NOTA"))->AsInteger() == 1) {
            edoc::TNronf chaves{};
            chaves[1] = int(Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsInteger());
            edoc::F_NFe = CreateForm<edoc::TF_NFe>(this);
            // Released also when the generation fails; the failure then reaches the handler.
            struct Solta {
                ~Solta()
                {
                    if (edoc::F_NFe)
                        edoc::F_NFe->Free();
                    edoc::F_NFe = nullptr;
                }
            } solta;
            edoc::F_NFe->Show();
            edoc::F_NFe->gerarNFe(chaves, 1, QStringLiteral("ES"), -1, 1);
        } else {
            MessageDlg(nota_entrada_novo_acoes_local::txt::CategoriaSemImpressao.arg(Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->AsString()),
                   mtWarning, {mbOK});
        }
    }
    if (utiliza_nfe == 0 || tipo_ambiente == 2) {
        Variant nome;
        U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("imprime_nota_entrada"), nome);
        const QString rotina = nome.IsNull() ? QString() : nome.AsString().trimmed();
        framework::TImprimeNotaEntrada imprime = framework::BuscaImpressaoNotaEntrada(rotina);
        if (!imprime)
            throw nota_entrada_novo_acoes_local::ErroCarregandoDll();
        imprime(this, RDprint, nota_entrada_novo_acoes_local::chaveAtual(Q_Nota_Entrada));
    }
}

void TF_Nota_Entrada_Novo::b_reciboClick(QObject*)
{
    if (nota_entrada_novo_acoes_local::listaVazia(Q_Nota_Entrada))
        return;
    using printing::F_Login_Confirmacao;
    using printing::TF_Login_Confirmacao;
    nota_entrada_novo_acoes_local::FormDeUmUso<TF_Login_Confirmacao> confirmacao{CreateForm<TF_Login_Confirmacao>(this)};
    F_Login_Confirmacao = confirmacao.form;
    struct Solta {
        ~Solta() { printing::F_Login_Confirmacao = nullptr; }
    } solta;
    confirmacao->Usuario->SetEnabled(false);
    confirmacao->ShowModal();
    if (!confirmacao->conectou || !PrintDialog1->Execute())
        return;
    auto recibo = std::make_unique<printing::TF_Relatorio_Recibo_Nota>(this);
    printing::F_Relatorio_Recibo_Nota = recibo.get();
    struct SoltaRecibo {
        ~SoltaRecibo() { printing::F_Relatorio_Recibo_Nota = nullptr; }
    } soltaRecibo;
    printing::PreparaReciboNota(recibo.get(), nota_entrada_novo_acoes_local::chaveAtual(Q_Nota_Entrada), confirmacao->current_user);
    recibo->PrinterSettings.PrinterName = PrintDialog1->Printer;
    recibo->PrinterSettings.Copies = PrintDialog1->Copies;
    recibo->Print();
}

void TF_Nota_Entrada_Novo::BtnImprime1Click(QObject*)
{
    if (nota_entrada_novo_acoes_local::listaVazia(Q_Nota_Entrada))
        return;
    if (F_Detalhe)
        F_Detalhe->MainTable = Q_Nota_Entrada;
    nota_entrada_novo_acoes_local::FormDeUmUso<printing::TF_Rel_Nota_Entrada_Unica> dialogo{CreateForm<printing::TF_Rel_Nota_Entrada_Unica>(this)};
    dialogo->ShowModal();
}

} // namespace korvel::invoices
