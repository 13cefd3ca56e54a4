/*
 * Turns the boxes of the query form into one Condition, an OR over groups of ANDed terms, and
 * words the message that reports the record count.
 */
#include "search/query.h"

#include "platform/platform.h"

#include <vector>

namespace tessavel {

std::optional<Condition> BuildQueryText(const std::array<QString, kQueryTerms>& terms,
                                        const std::array<QString, kQueryTerms - 1>& connectors)
{
    if (terms[0].isEmpty())
        return std::nullopt;
    // Without parentheses AND binds first: the terms fall into runs joined by AND, and the
    // runs are joined by OR.
    std::vector<Condition> groups;
    // For A OR B AND C the runs become [A] and [B, C], which reads as A OR (B AND C).
    std::vector<Condition> run{Condition::bodyContains(terms[0])};
    for (std::size_t k = 1; k < terms.size(); ++k) {
        if (terms[k].isEmpty())
            continue;
        // Only the exact text of kConnectorOr starts a new run; whatever else the connector holds
        // joins as AND.
        if (connectors[k - 1] == kConnectorOr) {
            groups.push_back(Condition::allOf(std::move(run)));
            run.clear();
        }
        run.push_back(Condition::bodyContains(terms[k]));
    }
    // The last run is never empty, as a term is added right after each clear.
    groups.push_back(Condition::allOf(std::move(run)));
    return Condition::anyOf(std::move(groups));
}

QString queryResultMessage(int recordCount)
{
    return QStringLiteral("Query Results:") + kCrLf + kCrLf + QStringLiteral("There were ") +
           QString::number(recordCount) + QStringLiteral(" paragraph/sections found.") + kCrLf +
           kCrLf +
           QStringLiteral("To see a nice list of their headers choose the VIEW menu then the "
                          "HEADERS INDEX option.");
}

} // namespace tessavel
