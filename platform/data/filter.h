#pragma once
// Filter expressions of the datasets: field names, literals, comparisons, AND/OR/NOT, IS NULL.
#include "platform/data/db.h"

#include <memory>

namespace korvel::detail {

class FilterNode;

class FilterExpression {
public:
    // Raises EDatabaseError naming the problem for a text that is not an expression.
    static std::unique_ptr<FilterExpression> Parse(const QString& text);
    ~FilterExpression();
    // Evaluates on the dataset's active record (the row being filtered).
    bool Evaluate(const TDataSet& dataSet, TFilterOptions options) const;

private:
    FilterExpression() = default;
    std::unique_ptr<FilterNode> root_;
};

} // namespace korvel::detail
