#include "accounts/TfrmAccountAdmin.h"

#include "accounts/AccountEditor.h"
#include "accounts/TfrmAccountModi.h"
#include "common/AppContext.h"
#include "common/Prompt.h"
#include "common/ReportListModel.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
const QString MaskedPassword = u"********"_s;
} // namespace

TfrmAccountAdmin::TfrmAccountAdmin(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_model(new ReportListModel({{u"淘宝会员名"_s, 200}, {u"密码"_s, 100}, {u"描述"_s, 238}}, {}, this))
    , m_view(new ReportListView(m_model, u"_AccountList"_s, this))
    , m_popup(named(new QMenu(this), u"_PopupMenu"_s))
{
    setObjectName(u"frmAccountAdmin"_s);
    setWindowTitle(u"店铺帐号管理"_s);
    resize(580, 380);

    QAction* add = newAction(u"添加店铺帐号"_s, u"_Add"_s);
    QAction* modi = newAction(u"修改店铺帐号"_s, u"_Modi"_s);
    QAction* remove = newAction(u"删除店铺帐号"_s, u"_Delete"_s);
    QAction* close = newAction(u"关闭"_s, u"_Close"_s);
    QAction* selectAll = newAction(u"全选"_s, u"_SelectAll"_s);

    auto* toolbar = named(new QToolBar(this), u"_ToolBar"_s);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addActions({add, modi, remove, close});

    m_popup->addAction(selectAll);
    m_popup->addSeparator();
    m_popup->addActions({add, modi});
    m_popup->addSeparator();
    m_popup->addAction(remove);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* status = named(new QStatusBar(this), u"_StatusBar"_s);
    status->setSizeGripEnabled(false);
    m_total = named(new QLabel(status), u"_Total"_s);
    status->addWidget(m_total, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(toolbar);
    layout->addWidget(m_view, 1);
    layout->addWidget(status);

    connect(add, &QAction::triggered, this, &TfrmAccountAdmin::AddClick);
    connect(modi, &QAction::triggered, this, &TfrmAccountAdmin::ModiClick);
    connect(remove, &QAction::triggered, this, &TfrmAccountAdmin::DeleteClick);
    connect(close, &QAction::triggered, this, &QWidget::close);
    connect(selectAll, &QAction::triggered, m_view, &QAbstractItemView::selectAll);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_view->viewport()->mapToGlobal(pos)); });
}

QAction* TfrmAccountAdmin::newAction(const QString& caption, const QString& name)
{
    return named(new QAction(caption, this), name);
}

int TfrmAccountAdmin::showModal()
{
    return exec();
}

void TfrmAccountAdmin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        refresh();
}

void TfrmAccountAdmin::refresh()
{
    QList<AccountRecord> accounts;
    StoreGuard::run(m_ctx.prompt(), [&] { accounts = AccountStore(m_ctx.store().db()).accounts(); });
    m_accounts.clear();
    QList<ListRow> rows;
    rows.reserve(accounts.size());
    for (const AccountRecord& account : accounts) {
        m_accounts.insert(account.uniqid, account);
        ListRow row;
        row.cells = QStringList{account.userName, MaskedPassword, account.remark};
        row.key = account.uniqid;
        rows.append(row);
    }
    m_model->setRows(rows);
    m_total->setText(u" 共 "_s + QString::number(rows.size()) + u" 项"_s);
}

TfrmAccountModi* TfrmAccountAdmin::accountDialog()
{
    if (!m_dialog)
        m_dialog = new TfrmAccountModi(m_ctx, this);
    return m_dialog;
}

void TfrmAccountAdmin::AddClick()
{
    if (accountDialog()->openFor(u"添加店铺帐号"_s, AccountRecord()))
        refresh();
}

void TfrmAccountAdmin::ModiClick()
{
    const QList<int> selected = m_view->selectedRowNumbers();
    if (selected.isEmpty()) {
        m_ctx.prompt().warning(u"请选择要修改的店铺帐号."_s);
        return;
    }
    const AccountRecord account = m_accounts.value(m_model->row(selected.first()).key);
    if (accountDialog()->openFor(u"修改店铺帐号"_s, account))
        refresh();
}

void TfrmAccountAdmin::DeleteClick()
{
    const QList<int> selected = m_view->selectedRowNumbers();
    if (selected.isEmpty()) {
        m_ctx.prompt().warning(u"请选择要删除的项"_s);
        m_view->setFocus(Qt::OtherFocusReason);
        return;
    }
    QList<AccountRecord> accounts;
    for (const int row : selected)
        accounts.append(m_accounts.value(m_model->row(row).key));
    const QString question = selected.size() == 1
        ? QString(u"是否要删除: "_s + m_model->row(selected.first()).cells.value(0))
        : QString(u"是否要删除选中的 "_s + QString::number(selected.size()) + u" 个项?"_s);
    if (!m_ctx.prompt().ask(question))
        return;
    // The keychain entries go after the rows; one that stays is reported when the keychain has answered.
    AccountEditor(m_ctx).remove(accounts, this);
    refresh();
}
