// The serial port of a bar-code reader, driven through a pseudo-terminal as the reader's device:
// the settings reach the line discipline, each CR LF line arrives as one packet on the event
// loop, the light follows the connection, and the settings dialog changes the port.
#include "platform/serial/comport.h"

#include "ui_test_support.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace korvel::ui;

namespace {

// The master side of a pseudo-terminal; the slave's path is what the port opens.
struct Pty {
    int master = -1;
    QString slave;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    void escreve(const QByteArray& b) const { ASSERT_EQ(::write(master, b.constData(), size_t(b.size())), b.size()); }
};

// Runs the event loop until the condition holds or a second passes.
template <class F>
bool espera(F&& pronto)
{
    QElapsedTimer t;
    t.start();
    while (!pronto() && t.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pronto();
}

class ComPort : public korvel::test::UiTest {};

TEST_F(ComPort, PortNamesStandForDevices)
{
    struct Caso { const char* nome; const char* caminho; };
    const Caso casos[] = {{"COM1", "/dev/ttyS0"}, {"com3", "/dev/ttyS2"}, {"/dev/pts/7", "/dev/pts/7"}, {"ttyUSB0", "/dev/ttyUSB0"}};
    for (const Caso& c : casos)
        EXPECT_EQ(TComPort::DevicePath(QString::fromLatin1(c.nome)), QString::fromLatin1(c.caminho)) << c.nome;
}

TEST_F(ComPort, LinesFromTheDeviceArriveAsPacketsWithTheSettingsApplied)
{
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    TComPort porta(nullptr);
    porta.SetPort(pty.slave);
    porta.SetBaudRate(4800);
    porta.SetDataBits(7);
    porta.SetStopBits(sbTwoStopBits);
    porta.SetParity(prEven);
    porta.SetFlowControl(fcSoftware);
    TComDataPacket pacotes(nullptr);
    pacotes.SetComPort(&porta);
    QStringList lidos;
    pacotes.OnPacket = [&](QObject*, const QString& s) { lidos << s; };
    QWidget pai;
    TComLed luz(&pai);
    luz.SetComPort(&porta);
    int mudancas = 0;
    luz.OnChange = [&](QObject*) { ++mudancas; };

    porta.Open();
    ASSERT_TRUE(porta.Connected());
    EXPECT_TRUE(luz.Lit());
    // What the line discipline of the device now holds (a pseudo-terminal keeps eight data bits
    // without parity whatever it is told; those are checked on the settings below).
    const int fd = ::open(pty.slave.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    ::close(fd);
    EXPECT_EQ(cfgetispeed(&t), speed_t(B4800));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_lflag & ICANON) << "raw: no line editing by the driver";

    // A line split across writes is one packet; two lines in one write are two.
    pty.escreve("34191091233456783");
    pty.escreve("051722041970009713500000183040\r");
    pty.escreve("\n0001\r\n0002\r\n");
    ASSERT_TRUE(espera([&] { return lidos.size() == 3; })) << lidos.join('|').toStdString();
    EXPECT_EQ(lidos, QStringList({"34191091233456783051722041970009713500000183040", "0001", "0002"}));
    // The port stays open between readings: a line read a while later arrives too.
    QElapsedTimer pausa;
    pausa.start();
    while (pausa.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(porta.Connected());
    pty.escreve("0003\r\n");
    ASSERT_TRUE(espera([&] { return lidos.size() == 4; })) << lidos.join('|').toStdString();
    EXPECT_EQ(lidos.last(), "0003");

    porta.Close();
    EXPECT_FALSE(luz.Lit());
    EXPECT_EQ(mudancas, 2);
}

TEST_F(ComPort, EachSettingReachesTheLineOfTheDevice)
{
    struct Caso {
        int velocidade, bits;
        TStopBits parada;
        TParityBits paridade;
        TFlowControl fluxo;
        speed_t speed;
        tcflag_t tamanho, cflagLigadas, cflagDesligadas, iflagLigadas, iflagDesligadas;
    };
    const Caso casos[] = {
        {9600, 8, sbOneStopBit, prNone, fcHardware, B9600, CS8, CRTSCTS, CSTOPB | PARENB, 0, IXON | IXOFF},
        {4800, 7, sbTwoStopBits, prEven, fcSoftware, B4800, CS7, CSTOPB | PARENB, PARODD | CRTSCTS, IXON | IXOFF, 0},
        {1200, 7, sbOneStopBit, prOdd, fcNone, B1200, CS7, PARENB | PARODD, CSTOPB | CMSPAR | CRTSCTS, 0, IXON | IXOFF},
        {115200, 6, sbOneStopBit, prMark, fcNone, B115200, CS6, PARENB | PARODD | CMSPAR, CRTSCTS, 0, IXON},
        {2400, 5, sbOne5StopBits, prSpace, fcNone, B2400, CS5, CSTOPB | PARENB | CMSPAR, PARODD, 0, IXON},
        {14400, 8, sbOneStopBit, prNone, fcNone, B19200, CS8, 0, PARENB | CSTOPB, 0, IXON},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.velocidade);
        TComPort porta(nullptr);
        porta.SetBaudRate(c.velocidade);
        porta.SetDataBits(c.bits);
        porta.SetStopBits(c.parada);
        porta.SetParity(c.paridade);
        porta.SetFlowControl(c.fluxo);
        // Starting from a cooked line with everything the port must clear.
        termios t{};
        t.c_lflag = ICANON | ECHO;
        t.c_iflag = IXON | IXOFF | ICRNL;
        t.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CRTSCTS;
        porta.FillTermios(t);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, c.tamanho);
        EXPECT_EQ(t.c_cflag & c.cflagLigadas, c.cflagLigadas);
        EXPECT_EQ(t.c_cflag & c.cflagDesligadas, tcflag_t(0));
        EXPECT_EQ(t.c_iflag & c.iflagLigadas, c.iflagLigadas);
        EXPECT_EQ(t.c_iflag & (c.iflagDesligadas | ICRNL), tcflag_t(0));
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), tcflag_t(0));
        EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
    }
}

TEST_F(ComPort, AReaderUnpluggedClosesThePort)
{
    auto pty = std::make_unique<Pty>();
    TComPort porta(nullptr);
    porta.SetPort(pty->slave);
    porta.Open();
    ASSERT_TRUE(porta.Connected());
    pty.reset();
    EXPECT_TRUE(espera([&] { return !porta.Connected(); }));
}

TEST_F(ComPort, APortThatCannotOpenSaysWhichAndWhy)
{
    TComPort porta(nullptr);
    porta.SetPort(QStringLiteral("/dev/nao-existe-leitor"));
    try {
        porta.Open();
        FAIL() << "opened a missing device";
    } catch (const EComPort& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains("/dev/nao-existe-leitor"));
    }
    EXPECT_FALSE(porta.Connected());
    EXPECT_THROW(porta.SetBaudRate(12345), EComPort);
    EXPECT_THROW(porta.SetDataBits(9), EComPort);
}

TEST_F(ComPort, StartAndStopStringsFrameThePackets)
{
    TComDataPacket pacotes(nullptr);
    pacotes.SetStartString(QStringLiteral("\x02"));
    pacotes.SetStopString(QStringLiteral("\x03"));
    QStringList lidos;
    pacotes.OnPacket = [&](QObject*, const QString& s) { lidos << s; };
    pacotes.Feed("lixo\x02" "123\x03\x02" "45");
    pacotes.Feed("6\x03");
    EXPECT_EQ(lidos, QStringList({"123", "456"}));
}

TEST_F(ComPort, TheSettingsDialogChangesThePortOnlyWhenConfirmed)
{
    TComPort porta(nullptr);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_ComPortSetup"), [](TForm* f) {
        EXPECT_EQ(f->findChild<TComboBox*>("cbPorta")->Text(), "COM2");
        EXPECT_EQ(f->findChild<TComboBox*>("cbVelocidade")->Text(), "9600");
        f->findChild<TComboBox*>("cbPorta")->SetText(QStringLiteral("ttyUSB0"));
        f->findChild<TComboBox*>("cbVelocidade")->SetItemIndex(int(TComPort::BaudRates().indexOf(19200)));
        f->findChild<TComboBox*>("cbParidade")->SetItemIndex(1);
        f->findChild<TComboBox*>("cbFluxo")->SetItemIndex(0);
        f->findChild<TButton*>("btnOK")->Click();
    });
    EXPECT_TRUE(porta.ShowSetupDialog());
    EXPECT_EQ(porta.Port(), "ttyUSB0");
    EXPECT_EQ(porta.BaudRate(), 19200);
    EXPECT_EQ(porta.Parity(), prOdd);
    EXPECT_EQ(porta.FlowControl(), fcNone);
    script.ExpectModal(QStringLiteral("F_ComPortSetup"), [](TForm* f) {
        f->findChild<TComboBox*>("cbPorta")->SetText(QStringLiteral("COM9"));
        f->findChild<TButton*>("btnCancela")->Click();
    });
    EXPECT_FALSE(porta.ShowSetupDialog());
    EXPECT_EQ(porta.Port(), "ttyUSB0");
}

} // namespace
