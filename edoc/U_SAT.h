#pragma once
// The CF-e SAT client of a sales point: the local manager service beside its SAT device, spoken
// to in the manager's line interface for one coupon.
#include <QString>

namespace korvel::edoc {

// The client's data form; its text routines serve the manager form's coupon side as well.
class TF_SAT {
public:
    // Accented letters by their plain ones, "º" and "ª" by a full stop; the length never changes.
    static QString ReplaceCaracteres(const QString& valor);
};

} // namespace korvel::edoc
