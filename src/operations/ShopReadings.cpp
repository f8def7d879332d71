#include "operations/ShopReadings.h"

#include "common/Clock.h"
#include "common/Timing.h"
#include "operations/ShopQuantity.h"
#include "store/Params.h"

using namespace Qt::StringLiterals;

ShopReadings::ShopReadings(const Clock& clock, const Timing& timing)
    : m_clock(clock)
    , m_timing(timing)
{
}

void ShopReadings::clear()
{
    m_readAt.clear();
    m_quantities.clear();
    m_modified.clear();
    m_changedAt.clear();
}

bool ShopReadings::isFresh(const QString& numIid) const
{
    const auto it = m_readAt.constFind(numIid);
    return it != m_readAt.cend() && it->secsTo(m_clock.now()) < FreshSeconds;
}

TopCall ShopReadings::callFor(const QStringList& numIids)
{
    return {u"taobao.items.list.get"_s,
            SessionUse::Always,
            {{u"fields"_s, ShopQuantity::readingFields()}, {u"num_iids"_s, numIids.join(u',')}}};
}

void ShopReadings::take(const QString& answer, const QStringList& numIids)
{
    const ShopQuantity::Listed listed = ShopQuantity::all(answer);
    const QDateTime now = m_clock.now();
    for (const QString& numIid : numIids) {
        // The item's earlier figures go: a SKU the answer no longer lists is gone.
        const QString prefix = ShopQuantity::key(numIid, QString());
        m_quantities.removeIf([&prefix](const auto& entry) { return entry.key().startsWith(prefix); });
        m_readAt.insert(numIid, now);
        m_modified.insert(numIid, listed.modified.value(numIid));
    }
    for (auto it = listed.quantities.cbegin(); it != listed.quantities.cend(); ++it) {
        if (numIids.contains(it.key().section(u'/', 0, 0)))
            m_quantities.insert(it.key(), it.value());
    }
}

std::optional<qint64> ShopReadings::quantity(const QString& numIid, const QString& skuId) const
{
    const auto it = m_quantities.constFind(ShopQuantity::key(numIid, skuId));
    return it == m_quantities.cend() ? std::nullopt : std::optional<qint64>(*it);
}

int ShopReadings::waitBeforeChanging(const QString& numIid) const
{
    const auto changed = m_changedAt.constFind(numIid);
    if (changed == m_changedAt.cend())
        return 0;
    // Measured in real time; the gap is the program's, as the timing layer scales it.
    const double scale = m_timing.scale() > 0 ? m_timing.scale() : 1.0;
    const qint64 passed = qint64(double(changed->elapsed()) / scale);
    return passed >= SameSecondMs ? 0 : int(SameSecondMs - passed);
}

QString ShopReadings::modifiedBeforeSending(const QString& numIid) const
{
    return waitBeforeChanging(numIid) > 0 ? QString() : m_modified.value(numIid);
}

void ShopReadings::changed(const QString& numIid, const QString& skuId, qint64 quantity, const QString& modified)
{
    m_quantities.insert(ShopQuantity::key(numIid, skuId), quantity);
    if (!modified.isEmpty())
        m_modified.insert(numIid, modified);
    m_changedAt[numIid].start();
}

bool ShopReadings::stampsChanges(const Params& params)
{
    return params.GetParam(ParamNo::ShopStampsChanges) == u"1"_s;
}

void ShopReadings::noteStamp(const Params& params, const QString& before, const QString& after)
{
    if (before.isEmpty() || after.isEmpty() || before == after || stampsChanges(params))
        return;
    params.EnsureParam(ParamNo::ShopStampsChanges, u"1"_s, u"店铺会更新宝贝的修改时间"_s);
    params.SetParam(ParamNo::ShopStampsChanges, u"1"_s);
}
