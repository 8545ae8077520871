#pragma once
// The timer component. On the real clock it is a Qt timer; under a FakeClock it fires when the
// test moves the clock. Its handler runs through the dispatcher like every other handler.
#include <QObject>
#include <functional>

class QTimer;

namespace korvel::ui {

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* owner);
    ~TTimer() override;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    std::function<void(QObject* Sender)> OnTimer;

    // Internal: when the timer falls due on the fake clock's time line (-1: not scheduled).
    qint64 DueAt() const { return dueAt_; }
    void FireFromClock(qint64 nowMs);
    void Reschedule();

private:
    void fire();
    int interval_ = 1000;
    bool enabled_ = true;
    qint64 dueAt_ = -1;
    QTimer* real_;
};

namespace detail {
void TimersClockChanged();
qint64 TimersNextDue();
void TimersFireDue(qint64 nowMs);
} // namespace detail

} // namespace korvel::ui
