#include "target/ComparisonSelectors.h"

#include "common/AppContext.h"
#include "common/Prompt.h"
#include "source/AssociationValue.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"

using namespace Qt::StringLiterals;

ComparisonSelectors::ComparisonSelectors(AppContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
{
}

void ComparisonSelectors::load()
{
    const Params& params = m_ctx.store().params();
    m_association = AssociationValue::indexFromSetting(params.GetParam(ParamNo::Association));
    m_stockMode = StockUpdateMode::indexFromSetting(params.GetParam(ParamNo::StockMode));
    emit associationChanged(m_association);
    emit stockModeChanged(m_stockMode);
}

bool ComparisonSelectors::confirm(int index, int committed, const QString& question) const
{
    return index != committed && m_ctx.prompt().ask(question, Prompt::Icon::Warning);
}

bool ComparisonSelectors::store(ParamNo nm, int index) const
{
    return StoreGuard::run(m_ctx.prompt(), [&] { m_ctx.store().params().storeParam(nm, QString::number(index)); });
}

bool ComparisonSelectors::requestAssociation(int index)
{
    if (!confirm(
            index, m_association,
            u"是否要更改\"关联值设定\"?\r\n\r\n(提示:关联值是作为同步的唯一识别标志,如源与目标不一致,将不能同步到数据)"_s))
        return false;
    if (!store(ParamNo::Association, index))
        return false;
    m_association = index;
    emit associationChanged(index);
    return true;
}

bool ComparisonSelectors::requestStockMode(int index)
{
    if (!confirm(index, m_stockMode,
                 u"是否要更改 \"库存更新方式\"?\r\n\r\n(提示:1.全量:是指源库存数量直接覆盖更新目标库存数量\r\n"
                 u"      2.增量:是指源库存数量累加到目标库存数量并更新\r\n"
                 u"             (如果减少库存,源库存数量填负数)"_s))
        return false;
    if (!store(ParamNo::StockMode, index))
        return false;
    m_stockMode = index;
    emit stockModeChanged(index);
    return true;
}
