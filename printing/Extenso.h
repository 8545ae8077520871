#pragma once
// The amount-in-words component: Value in, Text out, the amount in reais and centavos written
// out in Portuguese words ("mil duzentos e trinta e quatro reais e cinquenta centavos").
#include <QString>

namespace korvel::printing {

class TExtenso {
public:
    double Value() const { return value_; }
    void SetValue(double value) { value_ = value; }
    QString Text() const;

private:
    double value_ = 0;
};

} // namespace korvel::printing
