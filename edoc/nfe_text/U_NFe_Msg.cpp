// "Atenção": the invoices the NF-e text left out, with a tip on what they may lack.
#include "edoc/nfe_text/U_NFe.h"

#include <QHeaderView>
#include <QTableWidget>

namespace korvel::edoc {

TF_NFe_Msg* F_NFe_Msg = nullptr;

using namespace korvel::ui;

namespace {
const int kAlturaFechada = 233;
const int kAlturaAberta = 370;
} // namespace

TF_NFe_Msg::TF_NFe_Msg(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_NFe_Msg"));
    SetCaption(QStringLiteral("Atenção"));
    SetPosition(poScreenCenter);
    SetClientSize(516, kAlturaAberta);

    Label1 = new TLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("Não foi gerado arquivo NF-e para a(s) nota(s) abaixo:"));
    Label1->SetBounds(8, 8, 500, 16);

    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(8, 28, 500, 150);
    StringGrid1->setColumnCount(3);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setWordWrap(false);

    BitBtn_Dica = new TButton(this);
    BitBtn_Dica->setObjectName(QStringLiteral("BitBtn_Dica"));
    BitBtn_Dica->SetCaption(QStringLiteral("Dica >>"));
    BitBtn_Dica->SetBounds(8, 188, 90, 26);
    BitBtn_Dica->OnClick = [this](QObject* s) { BitBtn_DicaClick(s); };
    BitBtn_Ok = new TButton(this);
    BitBtn_Ok->setObjectName(QStringLiteral("BitBtn_Ok"));
    BitBtn_Ok->SetCaption(QStringLiteral("OK"));
    BitBtn_Ok->SetBounds(418, 188, 90, 26);
    BitBtn_Ok->OnClick = [this](QObject* s) { BitBtn_OkClick(s); };

    Panel_Dica = new TPanel(this);
    Panel_Dica->setObjectName(QStringLiteral("Panel_Dica"));
    Panel_Dica->SetCaption(QStringLiteral("Dica"));
    Panel_Dica->SetBounds(8, 222, 500, 140);
    Memo_Dica = new TMemo(Panel_Dica);
    Memo_Dica->setObjectName(QStringLiteral("Memo_Dica"));
    Memo_Dica->SetBounds(4, 4, 492, 132);
    Memo_Dica->SetReadOnly(true);
    Memo_Dica->SetLines({QStringLiteral("As notas listadas podem não possuir dados obrigatórios para a NF-e."),
                         QStringLiteral("Verifique se o campo CEP do cadastro da empresa, do cliente ou do fornecedor refere-se a um "
                                        "CEP cadastrado no sistema, e se o cadastro desse CEP possui a cidade preenchida.")});
    Memo_Dica->SetWordWrap(true);
    OnShow = [this](QObject* s) { FormShow(s); };
}

void TF_NFe_Msg::preencher_grid(const TMnota& mtx_nota, short mtx_linha)
{
    StringGrid1->setRowCount(mtx_linha);
    StringGrid1->setColumnWidth(0, 100);
    StringGrid1->setColumnWidth(1, 60);
    StringGrid1->setColumnWidth(2, 326);
    for (int i = 1; i <= mtx_linha; ++i)
        for (int c = 2; c <= 4; ++c)
            StringGrid1->setItem(i - 1, c - 2, new QTableWidgetItem(mtx_nota[i][c]));
}

void TF_NFe_Msg::FormShow(QObject*)
{
    BitBtn_Dica->setFocus();
    Panel_Dica->SetVisible(false);
    SetHeight(kAlturaFechada);
}

void TF_NFe_Msg::BitBtn_DicaClick(QObject*)
{
    const bool mostra = !Panel_Dica->Visible();
    Panel_Dica->SetVisible(mostra);
    BitBtn_Dica->SetCaption(mostra ? QStringLiteral("Dica <<") : QStringLiteral("Dica >>"));
    SetHeight(mostra ? kAlturaAberta : kAlturaFechada);
}

void TF_NFe_Msg::BitBtn_OkClick(QObject*) { Close(); }

} // namespace korvel::edoc
