#pragma once

#include "target/Formula.h"

class AppContext;

// The rules of the formula page apart from its controls: what it loads and saves (GetFormula, SetFormula),
// its caption (ShowFormulaTag), the changed flag, and the question when the user leaves the page with
// unsaved edits. The page hands over the formulas its controls show.
class FormulaEditor
{
public:
    explicit FormulaEditor(AppContext& ctx);

    // GetFormula, the reading half: the saved formulas, for the page to show. The page then calls
    // shown(), since showing them counts as edits.
    FormulaSettings::Loaded GetFormula() const;
    void shown() { m_changed = false; }
    // "保存设置": SetFormula, then "保存完成，请确认.". False (after the store's message) when not stored.
    bool save(const QuantityFormula& quantity, const PriceFormula& price);

    // An edit of a control.
    void changed() { m_changed = true; }
    bool isChanged() const { return m_changed; }

    // ShowFormulaTag: "自定义公式(已启用)" while either formula is on.
    static QString caption(const QuantityFormula& quantity, const PriceFormula& price);

    // The page control changes page. Without unsaved edits: Continue. Otherwise the question: Yes saves
    // (Continue after the list reloads), No restores the saved formulas (Restore: the page shows them, the
    // list reloads, and the page change goes no further).
    enum class Leaving { Continue, SavedContinue, Restore };
    Leaving leaving(const QuantityFormula& quantity, const PriceFormula& price);

private:
    bool store(const QuantityFormula& quantity, const PriceFormula& price);

    AppContext& m_ctx;
    bool m_changed = false;
};
