#pragma once

#include "Catalogue.h"
#include "TopTypes.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace fakemarket {

// What the handlers that change a seller's items share: their required parameters, the item of the session's
// own shop that num_iid names, and the refusals of the item service.
class OwnItem
{
public:
    // The refusal for the first of these parameters that the request leaves out or sends empty.
    static std::optional<QByteArray> missingParameter(const LoggedRequest& request, const QStringList& names);
    // The item num_iid names if it belongs to the session's shop, else nullptr: another shop's item is refused
    // as if it did not exist.
    static Item* find(Catalogue& catalogue, const LoggedRequest& request);
    // A whole number in int range (a sign allowed), as the stock parameters take it.
    static std::optional<int> integer(const QString& text);

    // Code 15, isv.item-not-exist:invalid-numIid.
    static QByteArray itemNotFound();
    // Code 15, isv.invalid-parameter: a value of the right form that the item service still refuses.
    static QByteArray refusedValue(const QString& subMsg);
    static QByteArray stockBelowZero(const QString& parameter);
};

} // namespace fakemarket
