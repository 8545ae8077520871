/*
 * Runs each timer on a Qt timer or, while a fake clock is active, by a due time held in the timer
 * itself. Reschedule chooses between the two after a change of interval, state or clock. Live
 * timers share one list, joined at construction and left at destruction, which the detail
 * functions search.
 */
#include "platform/ui/timers.h"

#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace korvel::ui {

namespace {
std::vector<TTimer*>& registry()
{
    static std::vector<TTimer*> timers;
    return timers;
}
} // namespace

TTimer::TTimer(QObject* owner) : QObject(owner), real_(new QTimer(this))
{
    registry().push_back(this);
    connect(real_, &QTimer::timeout, this, [this] { fire(); });
    Reschedule();
}

TTimer::~TTimer()
{
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void TTimer::SetInterval(int ms)
{
    interval_ = ms;
    Reschedule();
}

void TTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Reschedule();
}

void TTimer::Reschedule()
{
    const bool active = enabled_ && interval_ > 0;
    if (FakeClock* c = FakeClock::Active()) {
        // Stopped so the Qt timer can't fire as well while the fake clock is active.
        real_->stop();
        dueAt_ = active ? c->NowMs() + interval_ : -1;
        return;
    }
    dueAt_ = -1;
    if (active)
        real_->start(interval_);
    else
        real_->stop();
}

void TTimer::fire()
{
    if (OnTimer)
        RunHandler(this, [&] { OnTimer(this); });
}

void TTimer::FireFromClock(qint64 nowMs)
{
    // Set before the handler, so a SetInterval call inside it has the last word. Missed periods
    // collapse: due at 1000 with interval 1000, a jump to 5000 fires once and gives 6000.
    dueAt_ = nowMs + interval_;
    QPointer<TTimer> self(this);
    fire();
    // A handler that switched the timer off (or freed it) leaves it unscheduled.
    if (self && !(enabled_ && interval_ > 0))
        dueAt_ = -1;
}

namespace detail {

void TimersClockChanged()
{
    for (TTimer* t : std::vector<TTimer*>(registry()))
        t->Reschedule();
}

qint64 TimersNextDue()
{
    qint64 best = -1;
    for (TTimer* t : registry())
        if (t->DueAt() >= 0 && (best < 0 || t->DueAt() < best))
            best = t->DueAt();
    return best;
}

void TimersFireDue(qint64 nowMs)
{
    // In due order; timers fired now are rescheduled past nowMs, so each fires once per call.
    while (true) {
        // Searched afresh after each firing, since a handler may create or free timers; on equal
        // due times the first registered wins.
        TTimer* next = nullptr;
        for (TTimer* t : registry())
            if (t->DueAt() >= 0 && t->DueAt() <= nowMs && (!next || t->DueAt() < next->DueAt()))
                next = t;
        if (!next)
            return;
        next->FireFromClock(nowMs);
    }
}

} // namespace detail
} // namespace korvel::ui
