/*
 * Builds the report editing form and keeps the report's bands and printables, the controls that
 * show them and the preview in step. Showing runs downwards: the band list, the selected band's
 * elements, the selected element's properties, the fields of its pipeline. Editing runs the other
 * way: a button handler changes the report, refills the lists and ends in mudou, which marks the
 * change and lays the report out again. While controls are being filled, mostrando_ is raised so
 * that their change signals are not taken for the user's. SetReport has to be called before there
 * is anything to edit.
 */
#include "platform/report/designer.h"

#include "platform/core/exceptions.h"
#include "platform/data/db.h"
#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/listbox.h"

namespace korvel::report {

using namespace korvel::ui;

namespace {

// The order is that of the CB_TipoBanda combo, whose index novaBanda looks up here. Group headers
// and footers are not on offer, though those a report already has are listed and can be edited.
const QList<TQRBandType> kTiposBanda = {rbTitle, rbPageHeader, rbColumnHeader, rbDetail, rbSubDetail, rbSummary, rbPageFooter};
// The switch in novoElemento works on these indexes, so moving an entry without moving its case
// would create the wrong kind of element.
const QStringList kTiposElemento = {QStringLiteral("Texto"), QStringLiteral("Campo"), QStringLiteral("Memo"),
                                    QStringLiteral("Dado do sistema"), QStringLiteral("Forma"), QStringLiteral("Código de barras")};
// The combo index is cast straight to and from TAlignment, so the order has to follow that enum.
const QStringList kAlinhamentos = {QStringLiteral("Esquerda"), QStringLiteral("Direita"), QStringLiteral("Centro")};

TLabel* rotulo(QWidget* pai, const QString& texto, int x, int y, int w = 90)
{
    auto* l = new TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(x, y, w, 18);
    return l;
}

// C can be any control with a constructor taking the parent and a SetBounds. The object name lets
// Qt's findChild locate the control.
template <class C>
C* controle(QWidget* pai, const char* nome, int x, int y, int w, int h = 24)
{
    auto* c = new C(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetBounds(x, y, w, h);
    return c;
}

TButton* botao(QWidget* pai, const char* nome, const QString& texto, int x, int y, int w)
{
    auto* b = controle<TButton>(pai, nome, x, y, w, 26);
    b->SetCaption(texto);
    return b;
}

// Empty text or text that is not a whole number gives padrao, for which the callers pass the
// current value: typing 12.5 over a height of 40 leaves 40.
int numero(TEdit* e, int padrao)
{
    bool ok = false;
    const int v = e->Text().trimmed().toInt(&ok);
    return ok ? v : padrao;
}

// Makes the list line of a printable, such as "Texto (8, 4) Total" for a label at left 8 and top
// 4. Kinds without a branch show just kind and position; the text is cut to 30 characters.
QString descreve(const TQRPrintable* p)
{
    QString texto;
    if (auto* l = dynamic_cast<const TQRLabel*>(p))
        texto = l->Caption;
    else if (auto* d = dynamic_cast<const TQRDBText*>(p))
        texto = QLatin1Char('[') + d->DataField + QLatin1Char(']');
    else if (auto* b = dynamic_cast<const TQRDBBarcode*>(p))
        texto = QLatin1Char('[') + b->DataField + QLatin1Char(']');
    else if (auto* m = dynamic_cast<const TQRMemo*>(p))
        texto = m->Lines.join(QLatin1Char(' '));
    return QStringLiteral("%1 (%2, %3) %4").arg(PrintableKind(p)).arg(p->Left).arg(p->Top).arg(texto.left(30));
}

} // namespace

TppDesigner::TppDesigner(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("ppDesigner"));
    SetCaption(QStringLiteral("Gerador de Relatórios"));
    SetClientSize(1180, 760);

    auto* lateral = new TPanel(this);
    lateral->setObjectName(QStringLiteral("pnlPropriedades"));
    lateral->SetBevelOuter(bvNone);
    lateral->SetAlign(alLeft);
    lateral->SetWidth(380);

    rotulo(lateral, QStringLiteral("Pipeline principal"), 8, 8, 120);
    CB_PipelinePrincipal = controle<TComboBox>(lateral, "CB_PipelinePrincipal", 130, 4, 240);

    rotulo(lateral, QStringLiteral("Bandas"), 8, 36);
    LB_Bandas = controle<TListBox>(lateral, "LB_Bandas", 8, 54, 240, 120);
    CB_TipoBanda = controle<TComboBox>(lateral, "CB_TipoBanda", 256, 54, 116);
    QStringList tipos;
    for (TQRBandType t : kTiposBanda)
        tipos << BandTypeName(t);
    CB_TipoBanda->SetItems(tipos);
    CB_TipoBanda->SetItemIndex(0);
    B_NovaBanda = botao(lateral, "B_NovaBanda", QStringLiteral("Nova banda"), 256, 82, 116);
    B_RemoveBanda = botao(lateral, "B_RemoveBanda", QStringLiteral("Remove banda"), 256, 112, 116);
    rotulo(lateral, QStringLiteral("Altura"), 8, 182, 50);
    E_AlturaBanda = controle<TEdit>(lateral, "E_AlturaBanda", 60, 178, 60);
    rotulo(lateral, QStringLiteral("Pipeline"), 128, 182, 60);
    CB_PipelineBanda = controle<TComboBox>(lateral, "CB_PipelineBanda", 190, 178, 120);
    B_AplicaBanda = botao(lateral, "B_AplicaBanda", QStringLiteral("Aplica"), 316, 177, 56);

    rotulo(lateral, QStringLiteral("Elementos da banda"), 8, 212, 160);
    LB_Elementos = controle<TListBox>(lateral, "LB_Elementos", 8, 230, 240, 160);
    CB_TipoElemento = controle<TComboBox>(lateral, "CB_TipoElemento", 256, 230, 116);
    CB_TipoElemento->SetItems(kTiposElemento);
    CB_TipoElemento->SetItemIndex(0);
    B_NovoElemento = botao(lateral, "B_NovoElemento", QStringLiteral("Novo elemento"), 256, 258, 116);
    B_RemoveElemento = botao(lateral, "B_RemoveElemento", QStringLiteral("Remove elemento"), 256, 288, 116);

    // From here on y is the top of the current row, and labels sit 4 lower than the edits beside
    // them.
    int y = 400;
    rotulo(lateral, QStringLiteral("Esquerda"), 8, y + 4);
    E_Esquerda = controle<TEdit>(lateral, "E_Esquerda", 100, y, 70);
    rotulo(lateral, QStringLiteral("Topo"), 190, y + 4, 60);
    E_Topo = controle<TEdit>(lateral, "E_Topo", 260, y, 70);
    y += 30;
    rotulo(lateral, QStringLiteral("Largura"), 8, y + 4);
    E_Largura = controle<TEdit>(lateral, "E_Largura", 100, y, 70);
    rotulo(lateral, QStringLiteral("Altura"), 190, y + 4, 60);
    E_Altura = controle<TEdit>(lateral, "E_Altura", 260, y, 70);
    y += 30;
    rotulo(lateral, QStringLiteral("Texto"), 8, y + 4);
    E_Texto = controle<TEdit>(lateral, "E_Texto", 100, y, 272);
    y += 30;
    rotulo(lateral, QStringLiteral("Pipeline"), 8, y + 4);
    CB_Pipeline = controle<TComboBox>(lateral, "CB_Pipeline", 100, y, 272);
    y += 30;
    rotulo(lateral, QStringLiteral("Campo"), 8, y + 4);
    CB_Campo = controle<TComboBox>(lateral, "CB_Campo", 100, y, 272);
    y += 30;
    rotulo(lateral, QStringLiteral("Fonte"), 8, y + 4);
    E_TamanhoFonte = controle<TEdit>(lateral, "E_TamanhoFonte", 100, y, 50);
    CK_Negrito = controle<TCheckBox>(lateral, "CK_Negrito", 160, y, 80);
    CK_Negrito->SetCaption(QStringLiteral("Negrito"));
    CB_Alinhamento = controle<TComboBox>(lateral, "CB_Alinhamento", 250, y, 122);
    CB_Alinhamento->SetItems(kAlinhamentos);
    y += 34;
    B_Aplica = botao(lateral, "B_Aplica", QStringLiteral("Aplica"), 100, y, 100);
    B_Fechar = botao(lateral, "B_Fechar", QStringLiteral("Fechar"), 272, y, 100);
    y += 34;
    L_Status = rotulo(lateral, QString(), 8, y, 364);
    L_Status->setObjectName(QStringLiteral("L_Status"));

    Preview = new TQRPreview(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->SetAlign(alClient);

    B_NovaBanda->OnClick = [this](QObject*) { novaBanda(); };
    B_RemoveBanda->OnClick = [this](QObject*) { removeBanda(); };
    B_AplicaBanda->OnClick = [this](QObject*) { aplicaBanda(); };
    B_NovoElemento->OnClick = [this](QObject*) { novoElemento(); };
    B_RemoveElemento->OnClick = [this](QObject*) { removeElemento(); };
    B_Aplica->OnClick = [this](QObject*) { aplica(); };
    B_Fechar->OnClick = [this](QObject*) { Close(); };
    // Picking a band shows its elements from the first one. Without the guard, refilling the list
    // in mostraBandas would start a nested refresh while the list is still changing.
    connect(LB_Bandas, &QListWidget::currentRowChanged, this, [this](int) {
        if (!mostrando_)
            mostraElementos(0);
    });
    connect(LB_Elementos, &QListWidget::currentRowChanged, this, [this](int) {
        if (!mostrando_)
            mostraElemento();
    });
    connect(CB_Pipeline, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!mostrando_)
            mostraCampos();
    });
    // The main pipeline takes effect as soon as it is picked, without an Aplica button. The guard
    // keeps the selection made by SetReport from counting as a change and setting Modified.
    connect(CB_PipelinePrincipal, &QComboBox::currentIndexChanged, this, [this](int) {
        if (mostrando_ || !report_)
            return;
        report_->DataSet = pipeline(CB_PipelinePrincipal->Text());
        mudou();
    });
}

// Keeps the report pointer and a copy of the list of pipeline pointers, so the objects themselves
// must live as long as the form works on them. A null report gives empty lists and no layout run.
void TppDesigner::SetReport(TQuickRep* report, const std::vector<TppDBPipeline*>& pipelines)
{
    report_ = report;
    pipelines_ = pipelines;
    mostrando_ = true;
    const QStringList nomes = nomesPipelines();
    CB_PipelinePrincipal->SetItems(nomes);
    CB_PipelineBanda->SetItems(nomes);
    CB_Pipeline->SetItems(nomes);
    QString principal;
    for (TppDBPipeline* p : pipelines_)
        if (report_ && report_->DataSet && p->DataSet() == report_->DataSet)
            principal = p->UserName;
    // A report without a dataset leaves principal empty, which is row 0 of the list.
    CB_PipelinePrincipal->SetItemIndex(int(nomes.indexOf(principal)));
    mostrando_ = false;
    mostraBandas(0);
    AtualizaPreview();
}

// The leading empty entry stands for no pipeline, and pipeline() turns it back into null.
// Pipelines that are not Visible are not offered.
QStringList TppDesigner::nomesPipelines() const
{
    QStringList r{QString()};
    for (TppDBPipeline* p : pipelines_)
        if (p->Visible)
            r << p->UserName;
    return r;
}

// Finds the dataset behind a name chosen in a combo; an empty or unknown name gives null. A closed
// dataset is opened if its pipeline has OpenDataSource, so merely showing an element bound to it
// can open it.
TDataSet* TppDesigner::pipeline(const QString& nome) const
{
    if (nome.isEmpty())
        return nullptr;
    for (TppDBPipeline* p : pipelines_)
        if (p->UserName == nome) {
            TDataSet* ds = p->DataSet();
            if (ds && p->OpenDataSource && !ds->Active())
                ds->Open();
            return ds;
        }
    return nullptr;
}

// List rows serve as indexes into Bands(), so the list must be refilled after a band is added or
// removed, before this is called again. The range check also covers the -1 of an empty selection.
TQRBand* TppDesigner::BandaAtual() const
{
    const int i = LB_Bandas->ItemIndex();
    if (!report_ || i < 0 || i >= int(report_->Bands().size()))
        return nullptr;
    return report_->Bands()[size_t(i)].get();
}

// A non-null result implies that BandaAtual() is non-null too, which removeElemento relies on.
TQRPrintable* TppDesigner::ElementoAtual() const
{
    TQRBand* b = BandaAtual();
    const int i = LB_Elementos->ItemIndex();
    if (!b || i < 0 || i >= int(b->Printables().size()))
        return nullptr;
    return b->Printables()[size_t(i)].get();
}

// Refills the band list and then everything that depends on it. The row is clamped, so removeBanda
// can simply ask for i - 1: after removing row 3 it gets row 2, after removing row 0 it asks for
// -1 and gets 0, and an empty list gets -1.
void TppDesigner::mostraBandas(int selecionada)
{
    mostrando_ = true;
    QStringList itens;
    if (report_)
        for (const auto& b : report_->Bands())
            itens << BandTypeName(b->BandType) + (b->Name.isEmpty() ? QString() : QStringLiteral(" - ") + b->Name);
    LB_Bandas->SetItems(itens);
    LB_Bandas->SetItemIndex(itens.isEmpty() ? -1 : std::clamp(selecionada, 0, int(itens.size()) - 1));
    // Lowered before the next level is shown, since mostraElementos raises and lowers the flag
    // itself.
    mostrando_ = false;
    mostraElementos(0);
}

void TppDesigner::mostraElementos(int selecionado)
{
    mostrando_ = true;
    // With no band selected b is null; dynamic_cast of null is null, so the height is blanked, the
    // element list emptied and the pipeline combo disabled. The combo is enabled for sub-details
    // alone.
    TQRBand* b = BandaAtual();
    E_AlturaBanda->SetText(b ? QString::number(b->Height) : QString());
    QString pipe;
    if (auto* sd = dynamic_cast<TQRSubDetail*>(b))
        for (TppDBPipeline* p : pipelines_)
            if (sd->DataSet && p->DataSet() == sd->DataSet)
                pipe = p->UserName;
    CB_PipelineBanda->SetItemIndex(int(nomesPipelines().indexOf(pipe)));
    CB_PipelineBanda->SetEnabled(dynamic_cast<TQRSubDetail*>(b) != nullptr);
    QStringList itens;
    if (b)
        for (const auto& p : b->Printables())
            itens << descreve(p.get());
    LB_Elementos->SetItems(itens);
    LB_Elementos->SetItemIndex(itens.isEmpty() ? -1 : std::clamp(selecionado, 0, int(itens.size()) - 1));
    mostrando_ = false;
    mostraElemento();
}

void TppDesigner::mostraElemento()
{
    mostrando_ = true;
    TQRPrintable* p = ElementoAtual();
    // Blanked first so that, with no element selected, nothing of the previous one stays in the
    // edits.
    for (TEdit* e : {E_Esquerda, E_Topo, E_Largura, E_Altura, E_Texto, E_TamanhoFonte})
        e->SetText(QString());
    QString pipe, campo, texto;
    if (p) {
        E_Esquerda->SetText(QString::number(p->Left));
        E_Topo->SetText(QString::number(p->Top));
        E_Largura->SetText(QString::number(p->Width));
        E_Altura->SetText(QString::number(p->Height));
        E_TamanhoFonte->SetText(QString::number(p->Font.pointSizeF()));
        CK_Negrito->SetChecked(p->Font.bold());
        CB_Alinhamento->SetItemIndex(int(p->Alignment));
        TDataSet* ds = nullptr;
        if (auto* l = dynamic_cast<TQRLabel*>(p))
            texto = l->Caption;
        else if (auto* m = dynamic_cast<TQRMemo*>(p))
            texto = m->Lines.join(QLatin1Char('|'));
        else if (auto* s = dynamic_cast<TQRSysData*>(p))
            texto = s->Text;
        else if (auto* d = dynamic_cast<TQRDBText*>(p))
            ds = d->DataSet, campo = d->DataField;
        else if (auto* db = dynamic_cast<TQRDBBarcode*>(p))
            ds = db->DataSet, campo = db->DataField;
        else if (auto* bc = dynamic_cast<TQRBarcode*>(p))
            texto = bc->Text;
        // Kinds that are not bound to data leave ds null, so pipe stays empty and the blank entry
        // is selected.
        for (TppDBPipeline* pp : pipelines_)
            if (ds && pp->DataSet() == ds)
                pipe = pp->UserName;
        E_Texto->SetText(texto);
    }
    CB_Pipeline->SetItemIndex(int(nomesPipelines().indexOf(pipe)));
    mostrando_ = false;
    // The pipeline combo's handler was silent during the selection above, so the field list is
    // filled by a direct call. It has to come before the lookup of campo, which searches the new
    // list.
    mostraCampos();
    mostrando_ = true;
    CB_Campo->SetItemIndex(int(CB_Campo->Items().indexOf(campo)));
    mostrando_ = false;
}

// Runs for a newly shown element and when the user picks another pipeline. Without a dataset just
// the blank entry remains.
void TppDesigner::mostraCampos()
{
    QStringList campos{QString()};
    if (TDataSet* ds = pipeline(CB_Pipeline->Text()))
        campos << ds->FieldNames();
    CB_Campo->SetItems(campos);
}

void TppDesigner::mudou()
{
    Modified = true;
    AtualizaPreview();
}

void TppDesigner::AtualizaPreview()
{
    if (!report_)
        return;
    // A half-edited report may fail to lay out. Catching the error here lets the user go on
    // editing, and the Modified flag set by mudou stands either way.
    try {
        report_->Prepare();
        Preview->SetReport(report_);
        L_Status->SetCaption(QStringLiteral("%1 página(s)").arg(report_->PageCount()));
    } catch (const std::exception& e) {
        L_Status->SetCaption(QString::fromUtf8(e.what()));
    }
}

void TppDesigner::novaBanda()
{
    if (!report_)
        return;
    // An index outside the list, such as -1, falls back to a detail band.
    const TQRBandType tipo = kTiposBanda.value(CB_TipoBanda->ItemIndex(), rbDetail);
    TQRBand* b = tipo == rbSubDetail ? report_->CreateSubDetail() : report_->CreateBand(tipo);
    if (auto* sd = dynamic_cast<TQRSubDetail*>(b))
        sd->Master = report_->BandOfType(rbDetail);
    // The count already includes the new band, so the third one is named Banda3. The name matters
    // for saving: a layout refers to the master of a sub-detail by name.
    b->Name = QStringLiteral("Banda%1").arg(report_->Bands().size());
    mostraBandas(int(report_->Bands().size()) - 1);
    mudou();
}

void TppDesigner::removeBanda()
{
    if (TQRBand* b = BandaAtual()) {
        // Read before the removal, because refilling the list changes the current row.
        const int i = LB_Bandas->ItemIndex();
        report_->RemoveBand(b);
        mostraBandas(i - 1);
        mudou();
    }
}

void TppDesigner::aplicaBanda()
{
    TQRBand* b = BandaAtual();
    if (!b)
        return;
    // Zero and negative heights are raised to 1.
    b->Height = std::max(1, numero(E_AlturaBanda, b->Height));
    if (auto* sd = dynamic_cast<TQRSubDetail*>(b))
        sd->DataSet = pipeline(CB_PipelineBanda->Text());
    // This goes on to mostraElementos(0), so the element selection returns to the first row.
    mostraBandas(LB_Bandas->ItemIndex());
    mudou();
}

void TppDesigner::novoElemento()
{
    TQRBand* b = BandaAtual();
    if (!b)
        throw Exception(QStringLiteral("Escolha a banda do novo elemento."));
    TQRPrintable* p = nullptr;
    // The index follows kTiposElemento. Row 0 and no selection both end in the default case, a
    // label.
    switch (CB_TipoElemento->ItemIndex()) {
    case 1: p = b->Add<TQRDBText>(); break;
    case 2: p = b->Add<TQRMemo>(); break;
    case 3: p = b->Add<TQRSysData>(); break;
    case 4: p = b->Add<TQRShape>(); break;
    case 5: {
        auto* bc = b->Add<TQRDBBarcode>();
        bc->Width = 200;
        bc->Height = 40;
        p = bc;
        break;
    }
    default: {
        auto* l = b->Add<TQRLabel>();
        l->Caption = QStringLiteral("Texto");
        p = l;
    }
    }
    p->Name = QStringLiteral("Elemento%1").arg(b->Printables().size());
    // Selecting the last row relies on Add placing the new printable at the end.
    mostraElementos(int(b->Printables().size()) - 1);
    mudou();
}

void TppDesigner::removeElemento()
{
    TQRBand* b = BandaAtual();
    if (TQRPrintable* p = ElementoAtual()) {
        const int i = LB_Elementos->ItemIndex();
        b->Remove(p);
        mostraElementos(i - 1);
        mudou();
    }
}

void TppDesigner::aplica()
{
    TQRPrintable* p = ElementoAtual();
    if (!p)
        return;
    p->Left = numero(E_Esquerda, p->Left);
    p->Top = numero(E_Topo, p->Top);
    p->Width = std::max(1, numero(E_Largura, p->Width));
    p->Height = std::max(1, numero(E_Altura, p->Height));
    bool ok = false;
    // A decimal comma is accepted: 10,5 is read as 10.5. Anything that is not a number above zero
    // keeps the current size, since setPointSizeF requires a positive value.
    const double tamanho = E_TamanhoFonte->Text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && tamanho > 0)
        p->Font.setPointSizeF(tamanho);
    p->Font.setBold(CK_Negrito->Checked());
    // No selection (-1) is treated as index 0, left alignment.
    p->Alignment = TAlignment(std::max(0, CB_Alinhamento->ItemIndex()));
    // A memo's lines share this one edit, separated by | as mostraElemento joins them: "A|B"
    // becomes the two lines A and B.
    const QString texto = E_Texto->Text();
    if (auto* l = dynamic_cast<TQRLabel*>(p))
        l->Caption = texto;
    else if (auto* m = dynamic_cast<TQRMemo*>(p))
        m->Lines = texto.split(QLatin1Char('|'));
    else if (auto* s = dynamic_cast<TQRSysData*>(p))
        s->Text = texto;
    else if (auto* d = dynamic_cast<TQRDBText*>(p))
        d->DataSet = pipeline(CB_Pipeline->Text()), d->DataField = CB_Campo->Text();
    else if (auto* db = dynamic_cast<TQRDBBarcode*>(p))
        db->DataSet = pipeline(CB_Pipeline->Text()), db->DataField = CB_Campo->Text();
    // Lists the elements again because their lines show the position and text just changed, and
    // keeps the same row selected.
    mostraElementos(LB_Elementos->ItemIndex());
    mudou();
}

} // namespace korvel::report
