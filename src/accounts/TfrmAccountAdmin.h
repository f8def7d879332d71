#pragma once

#include "accounts/AccountStore.h"

#include <QDialog>
#include <QHash>

class AppContext;
class QLabel;
class QMenu;
class ReportListModel;
class ReportListView;
class TfrmAccountModi;

// The shop account list: add, modify and delete accounts. The list model holds no password in any
// role; the stored passwords are kept beside it, by Uniqid, for the account dialog.
class TfrmAccountAdmin : public QDialog
{
    Q_OBJECT

public:
    TfrmAccountAdmin(AppContext& ctx, QWidget* parent);

    // Shows the window modally; the main window reloads its account selector afterwards.
    int showModal();
    // Reads every account and fills the list and the status bar.
    void refresh();

    ReportListModel* listModel() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* newAction(const QString& caption, const QString& name);
    TfrmAccountModi* accountDialog();
    void AddClick();
    void ModiClick();
    void DeleteClick();

    AppContext& m_ctx;
    ReportListModel* m_model;
    ReportListView* m_view;
    QMenu* m_popup;
    QLabel* m_total = nullptr;
    QHash<qint64, AccountRecord> m_accounts;
    TfrmAccountModi* m_dialog = nullptr;
};
