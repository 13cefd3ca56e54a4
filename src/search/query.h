#pragma once

#include "app/appstate.h"
#include "reader/condition.h"

#include <QString>

#include <array>
#include <optional>

namespace tessavel {

inline const QString kConnectorAnd = QStringLiteral("AND");
inline const QString kConnectorOr = QStringLiteral("OR");

// The condition of a query: one contains-match on the body per non-empty term, in the order of
// the boxes, joined by the connector at the left of each term, AND binding before OR. An empty
// box is skipped together with its connector; terms are taken as typed (blanks included).
// Nothing when the first term is empty.
std::optional<Condition> BuildQueryText(const std::array<QString, kQueryTerms>& terms,
                                        const std::array<QString, kQueryTerms - 1>& connectors);

// The count message shown after a query: three lines with an empty line between each two.
QString queryResultMessage(int recordCount);

} // namespace tessavel
