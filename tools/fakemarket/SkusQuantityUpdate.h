#pragma once

#include "Catalogue.h"
#include "TopTypes.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace fakemarket {

// taobao.skus.quantity.update: sets (type 1, the default) or adds to (type 2) the stock of up to 20 SKUs of one
// item of the session's own shop in one call, from skuid_quantities "sku_id:quantity;sku_id:quantity". The call
// is all or nothing: one bad pair, unknown SKU or refused quantity leaves every SKU as it was. Unlike the single
// method, an increment that would take a SKU below zero leaves it at zero. The item's num becomes its SKU
// quantities added up.
class SkusQuantityUpdate
{
public:
    static constexpr int MaxSkus = 20;

    explicit SkusQuantityUpdate(Catalogue& catalogue);

    QByteArray answer(const LoggedRequest& request);
    // The SKUs whose quantity the last answer applied, in the order of the call; empty after a refusal.
    QList<qint64> appliedSkus() const { return m_applied; }

private:
    struct Change
    {
        qint64 skuId = 0;
        int quantity = 0;
    };

    // The pairs of skuid_quantities, or the refusal of the parameter.
    static std::optional<QByteArray> parse(const QString& text, QList<Change>& changes);

    Catalogue& m_catalogue;
    QList<qint64> m_applied;
};

} // namespace fakemarket
