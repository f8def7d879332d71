#pragma once

#include "store/ParamNo.h"

#include <QObject>

class AppContext;

// The two selectors of the target toolbar as settings: the association value (关联值) that pairs target
// rows with source rows, and the stock update mode (replace or add). Leaving the committed entry asks the
// user first; a committed entry is stored at once.
class ComparisonSelectors : public QObject
{
    Q_OBJECT

public:
    explicit ComparisonSelectors(AppContext& ctx, QObject* parent = nullptr);

    int association() const { return m_association; }
    int stockMode() const { return m_stockMode; }

    // Reads both settings; a damaged one counts as the first entry rather than keeping the window from
    // opening. Emits both changed signals.
    void load();

    // The user picked an entry. False, and the selector goes back to the committed entry, for the
    // committed entry itself, when the user says no, or when it cannot be stored. (The target pane asks the
    // coordinator first: not while a job or a load holds the target list.)
    bool requestAssociation(int index);
    bool requestStockMode(int index);

signals:
    void associationChanged(int index);
    void stockModeChanged(int index);

private:
    bool confirm(int index, int committed, const QString& question) const;
    // Stores a committed entry; false (after the store's message) when it could not be stored.
    bool store(ParamNo nm, int index) const;

    AppContext& m_ctx;
    int m_association = 0;
    int m_stockMode = 0;
};
