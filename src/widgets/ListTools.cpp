/*
 * Builds a list's popup actions from a Config and hands them to the caller in menu order: the copy
 * submenu, save-as, copy-URL and open-page. Each action reads the view's sorted selected rows at
 * trigger time and passes them with the list model to ListExport. The results go to the clipboard,
 * a file or the URL opener. Object names are made from the view's object name, so each list's
 * actions are named apart.
 */
#include "widgets/ListTools.h"

#include "common/AppContext.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
std::function<void(const QUrl&)>& urlOpener()
{
    // A function-local static, so one replacement through setUrlOpener applies to every ListTools.
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

void toClipboard(const QString& text)
{
    // With no text, for instance nothing selected, the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}
} // namespace

void ListTools::setUrlOpener(std::function<void(const QUrl&)> opener)
{
    urlOpener() = std::move(opener);
}

ListTools::ListTools(AppContext& ctx, ReportListView* view, Config config, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_view(view)
    , m_config(std::move(config))
{
    const QString list = view->objectName();
    if (!m_config.copies.isEmpty()) {
        // The submenu is parented to the view, which deletes it.
        auto* copy = new QMenu(u"复制文本"_s, view);
        copy->setObjectName(list + u"_CopyMenu"_s);
        for (const Copy& item : std::as_const(m_config.copies)) {
            QAction* action = named(new QAction(item.caption, copy), list + u"_Copy"_s + QString::number(item.column));
            // The column is copied out so the lambda does not refer to the loop's element.
            const int column = item.column;
            connect(action, &QAction::triggered, this, [this, column] { copyColumn(column); });
            copy->addAction(action);
        }
        m_copyMenuAction = copy->menuAction();
        m_actions << m_copyMenuAction;
        if (m_config.addressesInCopyMenu)
            m_copyMenu = copy;
    }
    if (m_config.saveAs) {
        m_saveAs = add(u"选中项另存为..."_s, list + u"_SaveAs"_s);
        connect(m_saveAs, &QAction::triggered, this, [this] {
            ListExport::save(m_ctx, *m_config.saveAs, *m_view->listModel(), m_view->selectedRowNumbers());
        });
    }
    // The copy-URL item needs both an item id column and copyAddresses; opening a page needs only
    // the column.
    if (m_config.numIidColumn >= 0 && m_config.copyAddresses) {
        QAction* urls = add(u"复制URL链接"_s, list + u"_CopyUrl"_s);
        if (m_copyMenu) {
            // add already appended the item to the top-level list, so it is taken out again before
            // it goes into the submenu.
            m_actions.removeOne(urls);
            m_copyMenu->addAction(urls);
        }
        connect(urls, &QAction::triggered, this, [this] {
            toClipboard(ListExport::itemPages(*m_view->listModel(), m_view->selectedRowNumbers(), m_config.numIidColumn,
                                              m_ctx.endpoints().itemUrl));
        });
    }
    if (m_config.numIidColumn >= 0) {
        m_openPage = add(u"打开所选项网页地址"_s, list + u"_OpenPage"_s);
        connect(m_openPage, &QAction::triggered, this, [this] {
            const QUrl url = ListExport::pageToOpen(*m_view->listModel(), m_view->selectedRowNumbers(),
                                                    m_config.numIidColumn, m_ctx.endpoints().itemUrl);
            // An invalid URL from pageToOpen opens nothing.
            if (url.isValid())
                urlOpener()(url);
        });
    }
}

QAction* ListTools::add(const QString& caption, const QString& name)
{
    QAction* action = named(new QAction(caption, this), name);
    m_actions << action;
    return action;
}

void ListTools::copyColumn(int column)
{
    toClipboard(ListExport::columnText(*m_view->listModel(), m_view->selectedRowNumbers(), column));
}
