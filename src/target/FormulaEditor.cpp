#include "target/FormulaEditor.h"

#include "common/AppContext.h"
#include "common/Prompt.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"

using namespace Qt::StringLiterals;

FormulaEditor::FormulaEditor(AppContext& ctx)
    : m_ctx(ctx)
{
}

FormulaSettings::Loaded FormulaEditor::GetFormula() const
{
    return FormulaSettings::load(m_ctx.store().params());
}

bool FormulaEditor::store(const QuantityFormula& quantity, const PriceFormula& price)
{
    if (!StoreGuard::run(m_ctx.prompt(), [&] { FormulaSettings::save(m_ctx.store().params(), quantity, price); }))
        return false;
    m_changed = false;
    return true;
}

bool FormulaEditor::save(const QuantityFormula& quantity, const PriceFormula& price)
{
    if (!store(quantity, price))
        return false;
    m_ctx.prompt().info(u"保存完成，请确认."_s);
    return true;
}

QString FormulaEditor::caption(const QuantityFormula& quantity, const PriceFormula& price)
{
    return quantity.on || price.on ? u"自定义公式(已启用)"_s : u"自定义公式(未启用)"_s;
}

FormulaEditor::Leaving FormulaEditor::leaving(const QuantityFormula& quantity, const PriceFormula& price)
{
    if (!m_changed)
        return Leaving::Continue;
    if (m_ctx.prompt().ask(u"是否保存自定义公式?"_s)) {
        store(quantity, price);
        return Leaving::SavedContinue;
    }
    return Leaving::Restore;
}
