/*
 * Drives a serial port through termios on a non-blocking descriptor, cuts the incoming bytes into
 * packets and shows the connection state as a small light. Open configures the device and then
 * starts a socket notifier; each time the descriptor is readable, the port drains it and emits the
 * bytes as one chunk. TComDataPacket buffers those chunks and hands on the text between its start
 * and stop strings, while TComLed follows connectionChanged. Failures to open, configure or write
 * are thrown as EComPort, but a device lost while reading just closes the port.
 */
#include "platform/serial/comport.h"

#include "platform/ui/dispatch.h"

#include <QPainter>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace korvel::ui {

namespace {

// A rate without a case becomes B0, which asks the terminal driver to hang up, so a rate added to
// BaudRates also needs a case here or a substitute in FillTermios, as 14400 has.
speed_t velocidade(int rate)
{
    switch (rate) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

QString motivo(int erro) { return QString::fromLocal8Bit(std::strerror(erro)); }

} // namespace

const QList<int>& TComPort::BaudRates()
{
    static const QList<int> r = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
    return r;
}

TComPort::TComPort(QObject* owner) : QObject(owner) {}

TComPort::~TComPort() { Close(); }

void TComPort::SetBaudRate(int rate)
{
    if (!BaudRates().contains(rate))
        throw EComPort(QStringLiteral("Velocidade inválida para a porta serial: %1").arg(rate).toStdString());
    // Only stored here; the device gets it when applySettings runs during Open.
    baud_ = rate;
}

void TComPort::SetDataBits(int bits)
{
    if (bits < 5 || bits > 8)
        throw EComPort(QStringLiteral("Quantidade de bits de dados inválida: %1").arg(bits).toStdString());
    dataBits_ = bits;
}

// Absolute paths pass unchanged. COM names count from 1 and ttyS devices from 0, so "COM3" gives
// /dev/ttyS2; other names, such as "ttyUSB0", or "COM0" with its number below 1, are just put
// under /dev/.
QString TComPort::DevicePath(const QString& port)
{
    const QString p = port.trimmed();
    if (p.startsWith(QLatin1Char('/')))
        return p;
    if (p.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int n = p.mid(3).toInt(&ok);
        if (ok && n >= 1)
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    return QStringLiteral("/dev/") + p;
}

void TComPort::Open()
{
    if (Connected())
        return;
    const QString caminho = DevicePath(port_);
    const QByteArray nativo = caminho.toLocal8Bit();
    // O_NOCTTY keeps the port from becoming the process's controlling terminal, and O_NONBLOCK
    // avoids waiting for a carrier here and lets readAvailable read until nothing is left.
    const int fd = ::open(nativo.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EComPort(QStringLiteral("Não foi possível abrir a porta %1 (%2): %3").arg(port_, caminho, motivo(errno)).toStdString());
    fd_ = fd;
    // applySettings works on fd_, so it is set beforehand; if the settings are refused, the
    // descriptor is closed and reset before the exception goes on, and no notifier or signal has
    // been created yet.
    try {
        applySettings();
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readAvailable(); });
    emit connectionChanged(true);
}

void TComPort::applySettings()
{
    termios t{};
    if (::tcgetattr(fd_, &t) != 0)
        throw EComPort(QStringLiteral("A porta %1 não é uma porta serial: %2").arg(port_, motivo(errno)).toStdString());
    FillTermios(t);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0)
        throw EComPort(QStringLiteral("Não foi possível configurar a porta %1: %2").arg(port_, motivo(errno)).toStdString());
}

void TComPort::FillTermios(termios& t) const
{
    ::cfmakeraw(&t);
    // 14400 has no rate of its own in the driver: the nearest standard one above it is used.
    const speed_t s = velocidade(baud_ == 14400 ? 19200 : baud_);
    ::cfsetispeed(&t, s);
    ::cfsetospeed(&t, s);
    // CSIZE is a mask of several bits, so the old size must be cleared before the new one is OR-ed
    // in.
    t.c_cflag &= ~tcflag_t(CSIZE);
    t.c_cflag |= dataBits_ == 5 ? CS5 : dataBits_ == 6 ? CS6 : dataBits_ == 7 ? CS7 : CS8;
    // One and a half stop bits exist only with five data bits, where the driver's two mean that.
    if (stopBits_ == sbOneStopBit)
        t.c_cflag &= ~tcflag_t(CSTOPB);
    else
        t.c_cflag |= CSTOPB;
    t.c_cflag &= ~tcflag_t(PARENB | PARODD | CMSPAR);
    // CMSPAR turns parity into a fixed bit: with PARODD it is always 1 (mark), without it always 0
    // (space).
    switch (parity_) {
    case prNone: break;
    case prOdd: t.c_cflag |= PARENB | PARODD; break;
    case prEven: t.c_cflag |= PARENB; break;
    case prMark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case prSpace: t.c_cflag |= PARENB | CMSPAR; break;
    }
    t.c_cflag &= ~tcflag_t(CRTSCTS);
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    if (flow_ == fcHardware)
        t.c_cflag |= CRTSCTS;
    else if (flow_ == fcSoftware)
        t.c_iflag |= IXON | IXOFF;
    // CREAD enables the receiver; CLOCAL ignores the carrier line, so devices that don't drive it
    // still work.
    t.c_cflag |= CREAD | CLOCAL;
    // One byte is enough to read; with nothing there the non-blocking read says "try again", so an
    // end of file means the device is gone.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

void TComPort::Close()
{
    if (!Connected())
        return;
    // The notifier goes before the descriptor is closed, so it never watches a number the system
    // may already have reused.
    delete notifier_;
    notifier_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    emit connectionChanged(false);
}

void TComPort::Write(const QByteArray& bytes)
{
    if (!Connected())
        throw EComPort(QStringLiteral("A porta %1 não está aberta").arg(port_).toStdString());
    // A write may accept only part of the data; feito counts what was taken and the next pass
    // continues from there.
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + feito, size_t(bytes.size() - feito));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            throw EComPort(QStringLiteral("Falha ao escrever na porta %1: %2").arg(port_, motivo(errno)).toStdString());
        }
        feito += n;
    }
}

// Drains the descriptor in 512-byte pieces: 1300 waiting bytes are read as 512, 512 and 276 and
// delivered once. The loss of the device is decided before the handlers run, since they may change
// errno, and bytes read before the loss are still delivered ahead of Close.
void TComPort::readAvailable()
{
    QByteArray lido;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            lido.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing more for now; an error other than "try again", or the end, means the device
        // went away (a reader unplugged): the port closes instead of spinning on it.
        const bool foi = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        if (!lido.isEmpty()) {
            emit bytesReceived(lido);
            if (OnRxBytes)
                OnRxBytes(lido);
        }
        // A handler may have closed the port already, hence the second check.
        if (foi && Connected())
            Close();
        return;
    }
}

// --- packets ----------------------------------------------------------------------------------

TComDataPacket::TComDataPacket(QObject* owner) : QObject(owner) {}

void TComDataPacket::SetComPort(TComPort* port)
{
    if (link_)
        disconnect(link_);
    port_ = port;
    // Drops a partial packet from the previous port so that it can't join the new port's data.
    buffer_.clear();
    if (port_)
        link_ = connect(port_, &TComPort::bytesReceived, this, [this](const QByteArray& b) { Feed(b); });
}

// Chunks needn't match packets: an incomplete packet stays buffered, and one call can deliver
// several. With start "S" and stop "E", "xS12E3" gives inicio 2 and fim 4, delivers "12" and
// leaves "3", which the next pass discards. Without a stop string, whatever follows the start is
// delivered at once.
void TComDataPacket::Feed(const QByteArray& bytes)
{
    // Readers send plain ASCII; Latin-1 keeps every byte as one character.
    buffer_ += QString::fromLatin1(bytes);
    for (;;) {
        qsizetype inicio = 0;
        if (!start_.isEmpty()) {
            inicio = buffer_.indexOf(start_);
            if (inicio < 0) {
                // Keep only what could still be the start of a start string.
                buffer_ = buffer_.right(start_.size() - 1);
                return;
            }
            inicio += start_.size();
        }
        const qsizetype fim = stop_.isEmpty() ? buffer_.size() : buffer_.indexOf(stop_, inicio);
        if (fim < 0 || (stop_.isEmpty() && fim == inicio))
            return;
        const QString pacote = buffer_.mid(inicio, fim - inicio);
        // Consumed before the handler is called, so the buffer already holds only the unread rest
        // while it runs.
        buffer_.remove(0, fim + stop_.size());
        if (OnPacket)
            RunHandler(this, [&] { OnPacket(this, pacote); });
    }
}

// --- connection light -------------------------------------------------------------------------

TComLed::TComLed(QWidget* parent) : QWidget(parent), TControl(this) { setFixedSize(16, 16); }

void TComLed::SetComPort(TComPort* port)
{
    if (link_)
        disconnect(link_);
    port_ = port;
    if (port_)
        link_ = connect(port_, &TComPort::connectionChanged, this, [this](bool on) { SetLit(on); });
    // connectionChanged reports only later changes, so the present state is read here; no port
    // means unlit.
    SetLit(port_ && port_->Connected());
}

void TComLed::SetLit(bool on)
{
    if (lit_ == on)
        return;
    lit_ = on;
    update();
    Changed();
}

void TComLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(lit_ ? QColor(0, 200, 0) : QColor(0, 70, 0));
    p.drawEllipse(rect().adjusted(2, 2, -2, -2));
}

} // namespace korvel::ui
