#pragma once
// The serial port of a bar-code reader: its settings (port, rate, data and stop bits, parity,
// flow control), opening it raw through termios, the lines it sends cut into packets at a stop
// string, a connection light, and the settings dialog a clerk opens on the reader button.
// Everything runs on the thread that owns the port: reading is driven by the event loop.
#include "platform/ui/controls.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>

class QSocketNotifier;
struct termios;

namespace korvel::ui {

enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum TFlowControl { fcNone, fcHardware, fcSoftware };

// A port that cannot be opened or set: the device and the system's reason.
class EComPort : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TComPort : public QObject {
    Q_OBJECT
public:
    explicit TComPort(QObject* owner);
    ~TComPort() override;

    // "COM1" is the first serial device (/dev/ttyS0); a path names the device itself.
    QString Port() const { return port_; }
    void SetPort(const QString& port) { port_ = port; }
    int BaudRate() const { return baud_; }
    // Rates the device driver knows; any other value raises EComPort.
    void SetBaudRate(int rate);
    int DataBits() const { return dataBits_; }
    void SetDataBits(int bits);
    TStopBits StopBits() const { return stopBits_; }
    void SetStopBits(TStopBits s) { stopBits_ = s; }
    TParityBits Parity() const { return parity_; }
    void SetParity(TParityBits p) { parity_ = p; }
    TFlowControl FlowControl() const { return flow_; }
    void SetFlowControl(TFlowControl f) { flow_ = f; }

    // The device file a port name stands for.
    static QString DevicePath(const QString& port);
    static const QList<int>& BaudRates();

    bool Connected() const { return fd_ >= 0; }
    // Opens the device with the settings; raises EComPort naming the device and the reason.
    void Open();
    void Close();
    // Sets the line of t as Open sets the device's: raw, the rate, data and stop bits, parity and
    // flow control of the settings, reading without waiting.
    void FillTermios(termios& t) const;
    // Writes bytes to the device (the reader's commands); raises when the port is closed.
    void Write(const QByteArray& bytes);

    // The settings dialog: true when the clerk confirmed it (the settings are then changed).
    bool ShowSetupDialog();

    // Raw bytes as they arrive; the packet splitters listen here.
    std::function<void(const QByteArray&)> OnRxBytes;

signals:
    // The connection light: true once open, false once closed or the device went away.
    void connectionChanged(bool connected);
    void bytesReceived(const QByteArray& bytes);

private:
    void readAvailable();
    void applySettings();
    QString port_ = QStringLiteral("COM2");
    int baud_ = 9600;
    int dataBits_ = 8;
    TStopBits stopBits_ = sbOneStopBit;
    TParityBits parity_ = prNone;
    TFlowControl flow_ = fcHardware;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

// Cuts a port's bytes into packets between a start string (empty: none) and a stop string; each
// packet goes to OnPacket without its markers, through the event dispatcher.
class TComDataPacket : public QObject {
    Q_OBJECT
public:
    explicit TComDataPacket(QObject* owner);
    TComPort* ComPort() const { return port_; }
    void SetComPort(TComPort* port);
    QString StartString() const { return start_; }
    void SetStartString(const QString& s) { start_ = s; }
    QString StopString() const { return stop_; }
    void SetStopString(const QString& s) { stop_ = s; }
    // Feeds bytes as if they came from the port (the port's own bytes come here too).
    void Feed(const QByteArray& bytes);

    std::function<void(QObject* Sender, const QString& Str)> OnPacket;

private:
    TComPort* port_ = nullptr;
    QMetaObject::Connection link_;
    QString start_;
    QString stop_ = QStringLiteral("\r\n");
    QString buffer_;
};

// A round light bound to a port's connection signal: green while connected. OnChange runs when
// the light turns on or off.
class TComLed : public QWidget, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TComLed)
public:
    explicit TComLed(QWidget* parent);
    bool IsWindowed() const override { return false; }
    TComPort* ComPort() const { return port_; }
    void SetComPort(TComPort* port);
    bool Lit() const { return lit_; }
    void SetLit(bool on);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TComPort* port_ = nullptr;
    QMetaObject::Connection link_;
    bool lit_ = false;
};

} // namespace korvel::ui
