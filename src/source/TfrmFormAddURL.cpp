/*
 * A modal dialog that collects item addresses, one per line, either typed in or found by a
 * ShopSearch of a storefront, and stores them into the list and group given by setupFor or
 * openFor. The search streams its finds in through signals and drives the busy panel; the panel's
 * cancel stops it, and its added signal accepts the dialog. The add button checks every line with
 * ItemAddressCheck, asks for confirmation and writes the items through ItemListStore. A hidden
 * debug view, toggled by Ctrl+Alt+I, shows the search's requests and notes only while visible.
 */
#include "source/TfrmFormAddURL.h"

#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/Prompt.h"
#include "source/ItemAddressCheck.h"
#include "source/ItemListStore.h"
#include "source/ShopSearch.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "widgets/BusyPanelPlace.h"
#include "widgets/BusyPanelWidget.h"
#include "widgets/WidgetUtil.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

TfrmFormAddURL::TfrmFormAddURL(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_busy(new BusyPanel(u"正在搜索中"_s, true, this))
    , m_search(new ShopSearch(ctx, *m_busy, this))
{
    setObjectName(u"frmFormAddURL"_s);
    resize(640, 460);
    auto* layout = new QVBoxLayout(this);
    m_searchPanel = buildSearchPanel();
    layout->addWidget(m_searchPanel);

    layout->addWidget(new QLabel(u"请输入要下载的宝贝地址(一行一个宝贝地址):"_s, this));
    m_urlList = named(new QPlainTextEdit(this), u"_URLList"_s);
    // With no wrapping, each visible line is one line of the text that the count below sees.
    m_urlList->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_urlList, 1);
    m_debugView = named(new QPlainTextEdit(this), u"_DebugView"_s);
    m_debugView->setReadOnly(true);
    m_debugView->setVisible(false);
    layout->addWidget(m_debugView);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* add = named(new QPushButton(u"添加至下载源"_s, this), u"_AddURL"_s);
    auto* cancel = named(new QPushButton(u"取消"_s, this), u"_Cancel"_s);
    // Without auto-default, Enter in a field of the search panel presses neither button, so it
    // cannot add items or close the dialog.
    for (QPushButton* button : {add, cancel})
        button->setAutoDefault(false);
    buttons->addWidget(add);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    auto* status = named(new QStatusBar(this), u"_StatusBar"_s);
    status->setSizeGripEnabled(false);
    m_total = named(new QLabel(u"共 0 项"_s, status), u"_Total"_s);
    status->addWidget(m_total, 1);
    layout->addWidget(status);

    m_busyWidget = named(new BusyPanelWidget(*m_busy, this), u"_BusyPanel"_s);
    // The panel is placed each time it appears, and again on every resize.
    connect(m_busy, &BusyPanel::shown, this, &TfrmFormAddURL::placeBusyPanel);
    connect(m_busy, &BusyPanel::cancelRequested, m_search, &ShopSearch::cancel);
    connect(m_search, &ShopSearch::listCleared, m_urlList, &QPlainTextEdit::clear);
    // A page's addresses in one append: one change of the text, one count.
    connect(m_search, &ShopSearch::addressesFound, this,
            [this](const QStringList& addresses) { m_urlList->appendPlainText(addresses.join(u'\n')); });
    // Debug text that arrives while the view is hidden is dropped, not kept for later.
    const auto debug = [this](const QString& text) {
        if (m_debugView->isVisible())
            m_debugView->appendPlainText(text);
    };
    connect(m_search, &ShopSearch::requestSent, this, debug);
    connect(m_search, &ShopSearch::debugNote, this, debug);
    // ShopSearch's added signal closes the dialog as accepted, the same result AddURLClick gives.
    connect(m_search, &ShopSearch::added, this, &QDialog::accept);

    auto* debugToggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), this);
    connect(debugToggle, &QShortcut::activated, this, &TfrmFormAddURL::toggleDebugView);
    connect(m_urlList, &QPlainTextEdit::textChanged, this, &TfrmFormAddURL::updateTotal);
    connect(add, &QPushButton::clicked, this, &TfrmFormAddURL::AddURLClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFormAddURL::reject()
{
    // Cancel, Escape and the window's close button all end here, so paging stops before the dialog
    // goes away.
    m_search->stopPaging();
    QDialog::reject();
}

TfrmFormAddURL::~TfrmFormAddURL() = default;

QWidget* TfrmFormAddURL::buildSearchPanel()
{
    auto* panel = named(new QWidget(this), u"_SearchPanel"_s);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(u"店铺类型:"_s, panel));
    m_shopType = named(new QComboBox(panel), u"_ShopType"_s);
    m_shopType->addItems(Storefront::shopTypeCaptions());
    row->addWidget(m_shopType);
    row->addWidget(new QLabel(u" 淘宝店铺地址:"_s, panel));
    m_shopUrl = named(new QLineEdit(panel), u"_ShopURL"_s);
    row->addWidget(m_shopUrl, 2);
    row->addWidget(new QLabel(u"关键字: "_s, panel));
    m_shopKeyword = named(new QLineEdit(panel), u"_ShopKeyword"_s);
    row->addWidget(m_shopKeyword, 1);
    auto* search = named(new QPushButton(u"搜索"_s, panel), u"_ShopSearch"_s);
    search->setAutoDefault(false);
    row->addWidget(search);
    connect(search, &QPushButton::clicked, this, &TfrmFormAddURL::SearchClick);
    return panel;
}

void TfrmFormAddURL::setupFor(ListTag listTag, qint64 groupId, const QString& caption, bool searchPanelShown)
{
    m_tag = listTag;
    m_groupId = groupId;
    setWindowTitle(caption);
    m_searchPanel->setVisible(searchPanelShown);
    // A busy panel left from the previous opening is hidden again.
    m_busy->hide();
    // Each list tag has its own address, keyword and type settings, reloaded on every opening.
    readSearchSettings();
    m_urlList->clear();
    updateTotal();
}

bool TfrmFormAddURL::openFor(ListTag listTag, qint64 groupId, const QString& caption, bool searchPanelShown)
{
    setupFor(listTag, groupId, caption, searchPanelShown);
    // Returns true when the add button stored the items or the search emitted added.
    return exec() == QDialog::Accepted;
}

void TfrmFormAddURL::readSearchSettings()
{
    const Params& params = m_ctx.store().params();
    ShopSearch::ensureSettings(params);
    const ShopSearch::Settings nm = ShopSearch::settingsOf(m_tag);
    m_shopUrl->setText(params.GetParam(nm.address).trimmed());
    m_shopKeyword->setText(params.GetParam(nm.keyword).trimmed());
    const int type = params.GetIntParam(nm.type, 0);
    // A stored type outside the combo box's range, such as -1 or 4, falls back to the first type.
    m_shopType->setCurrentIndex(type >= 0 && type < m_shopType->count() ? type : 0);
}

void TfrmFormAddURL::AddURLClick()
{
    const ItemAddressCheck check(m_ctx.endpoints().itemUrl, m_ctx.endpoints().mallItemUrl);
    // A list of only blanks and line breaks counts as empty.
    if (m_urlList->toPlainText().trimmed().isEmpty()) {
        m_ctx.prompt().warning(check.emptyListWarning());
        m_urlList->setFocus();
        return;
    }
    const QStringList lines = ItemAddressCheck::lines(m_urlList->toPlainText());
    const QList<ItemAddressCheck::Failure> failures = check.failures(lines);
    // Any failing line blocks the whole add: the warning lists the failures and nothing is stored.
    if (!failures.isEmpty()) {
        m_ctx.prompt().warning(check.failuresWarning(failures));
        m_urlList->setFocus();
        return;
    }
    // Declining keeps the dialog open with the list as typed.
    if (!m_ctx.prompt().ask(u"是否确认添加至下载源?"_s))
        return;
    try {
        // The stored items come from the same lines that passed the check.
        ItemListStore(m_ctx.store().db(), m_tag).addItems(check.items(lines), m_groupId);
    } catch (const SqlUtil::SqlError& e) {
        // On a store error the dialog stays open with the list intact, so the add can be tried
        // again.
        m_ctx.prompt().error(e.message + u"\r\n"_s, Prompt::fatalTitle());
        return;
    }
    accept();
}

void TfrmFormAddURL::SearchClick()
{
    const ShopSearch::Start started = m_search->start(
        m_tag, m_groupId, Storefront::shopTypeOf(m_shopType->currentIndex()), m_shopUrl->text(), m_shopKeyword->text());
    if (started == ShopSearch::Start::Started) {
        // The address as searched: with the scheme it may have been typed without.
        m_shopUrl->setText(m_ctx.store().params().GetParam(ShopSearch::settingsOf(m_tag).address));
    } else if (started == ShopSearch::Start::NoAddress) {
        m_shopUrl->setFocus();
    } else if (started == ShopSearch::Start::WrongDomain) {
        // A wrong address is selected whole, so typing replaces it.
        m_shopUrl->setFocus();
        m_shopUrl->selectAll();
    }
}

void TfrmFormAddURL::updateTotal()
{
    // The lines ItemAddressCheck::lines gives, counted without copying the text: one per block of the
    // document, a last empty one (after a final line break, or no text at all) not counted.
    const QTextDocument* document = m_urlList->document();
    // For example, the text a, line break, b has two blocks and counts 2; with a final line break
    // it has three, the last empty, and still counts 2; no text gives one empty block and 0. An
    // empty line in the middle is counted.
    const int lines = document->blockCount() - (document->lastBlock().text().isEmpty() ? 1 : 0);
    m_total->setText(u"共 "_s + QString::number(lines) + u" 项"_s);
}

void TfrmFormAddURL::placeBusyPanel()
{
    // busyPanelPlace works from the dialog's size and the panel's, so the position follows every
    // resize.
    m_busyWidget->move(busyPanelPlace(size(), m_busyWidget->size()));
}

void TfrmFormAddURL::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeBusyPanel();
}

void TfrmFormAddURL::toggleDebugView()
{
    m_debugView->setVisible(!m_debugView->isVisible());
}
