// The port's settings dialog: the port, its rate, data and stop bits, parity and flow control,
// confirmed with OK. Settings chosen here last while the program runs; nothing is stored.
#include "platform/serial/comport.h"

#include "platform/ui/forms.h"

#include <memory>

namespace korvel::ui {

namespace {

const QStringList& nomesParidade()
{
    static const QStringList l = {QStringLiteral("Nenhuma"), QStringLiteral("Ímpar"), QStringLiteral("Par"), QStringLiteral("Marca"), QStringLiteral("Espaço")};
    return l;
}
const QStringList& nomesParada()
{
    static const QStringList l = {QStringLiteral("1"), QStringLiteral("1,5"), QStringLiteral("2")};
    return l;
}
const QStringList& nomesFluxo()
{
    static const QStringList l = {QStringLiteral("Nenhum"), QStringLiteral("Hardware"), QStringLiteral("Software")};
    return l;
}

template <class C>
C* poe(QWidget* pai, const char* nome, int x, int y, int w, int h)
{
    auto* c = new C(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetBounds(x, y, w, h);
    return c;
}

class TF_ComPortSetup : public TForm {
public:
    explicit TF_ComPortSetup(TComPort* porta) : TForm(nullptr)
    {
        setObjectName(QStringLiteral("F_ComPortSetup"));
        SetCaption(QStringLiteral("Configuração da Porta Serial"));
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        SetClientSize(300, 236);
        const char* legendas[] = {"Porta", "Velocidade", "Bits de dados", "Bits de parada", "Paridade", "Controle de fluxo"};
        for (int i = 0; i < 6; ++i) {
            auto* l = poe<TLabel>(this, "", 12, 15 + i * 30, 110, 16);
            l->SetCaption(QString::fromUtf8(legendas[i]));
        }
        cbPorta = poe<TComboBox>(this, "cbPorta", 130, 12, 156, 22);
        cbPorta->SetStyle(csDropDown);
        cbPorta->SetItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
                           QStringLiteral("ttyUSB0"), QStringLiteral("ttyACM0")});
        cbVelocidade = poe<TComboBox>(this, "cbVelocidade", 130, 42, 156, 22);
        QStringList taxas;
        for (int r : TComPort::BaudRates())
            taxas << QString::number(r);
        cbVelocidade->SetItems(taxas);
        cbBitsDados = poe<TComboBox>(this, "cbBitsDados", 130, 72, 156, 22);
        cbBitsDados->SetItems({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
        cbBitsParada = poe<TComboBox>(this, "cbBitsParada", 130, 102, 156, 22);
        cbBitsParada->SetItems(nomesParada());
        cbParidade = poe<TComboBox>(this, "cbParidade", 130, 132, 156, 22);
        cbParidade->SetItems(nomesParidade());
        cbFluxo = poe<TComboBox>(this, "cbFluxo", 130, 162, 156, 22);
        cbFluxo->SetItems(nomesFluxo());
        btnOK = poe<TButton>(this, "btnOK", 124, 200, 78, 26);
        btnOK->SetCaption(QStringLiteral("OK"));
        btnOK->SetModalResult(mrOk);
        btnCancela = poe<TButton>(this, "btnCancela", 208, 200, 78, 26);
        btnCancela->SetCaption(QStringLiteral("Cancela"));
        btnCancela->SetModalResult(mrCancel);

        cbPorta->SetText(porta->Port());
        cbVelocidade->SetItemIndex(int(TComPort::BaudRates().indexOf(porta->BaudRate())));
        cbBitsDados->SetItemIndex(porta->DataBits() - 5);
        cbBitsParada->SetItemIndex(int(porta->StopBits()));
        cbParidade->SetItemIndex(int(porta->Parity()));
        cbFluxo->SetItemIndex(int(porta->FlowControl()));
    }
    void aplica(TComPort* porta) const
    {
        porta->SetPort(cbPorta->Text().trimmed());
        porta->SetBaudRate(cbVelocidade->Text().toInt());
        porta->SetDataBits(cbBitsDados->Text().toInt());
        porta->SetStopBits(TStopBits(qMax(0, cbBitsParada->ItemIndex())));
        porta->SetParity(TParityBits(qMax(0, cbParidade->ItemIndex())));
        porta->SetFlowControl(TFlowControl(qMax(0, cbFluxo->ItemIndex())));
    }
    TComboBox* cbPorta;
    TComboBox* cbVelocidade;
    TComboBox* cbBitsDados;
    TComboBox* cbBitsParada;
    TComboBox* cbParidade;
    TComboBox* cbFluxo;
    TButton* btnOK;
    TButton* btnCancela;
};

} // namespace

bool TComPort::ShowSetupDialog()
{
    std::unique_ptr<TF_ComPortSetup, void (*)(TF_ComPortSetup*)> dialogo(CreateForm<TF_ComPortSetup>(this), [](TF_ComPortSetup* f) { f->Free(); });
    if (dialogo->ShowModal() != mrOk)
        return false;
    dialogo->aplica(this);
    return true;
}

} // namespace korvel::ui
