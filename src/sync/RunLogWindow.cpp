#include "sync/RunLogWindow.h"

#include "common/ReportListModel.h"
#include "sync/RunLogList.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

RunLogWindow::RunLogWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_list(new RunLogList(ctx, this))
{
    setObjectName(u"frmRunLog"_s);
    setWindowTitle(u"同步日志"_s);
    setModal(false);
    resize(1200, 640);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(new QLabel(u"同步计划和手动下载、上传的执行记录(最近的在前):"_s, top));
    m_view = new ReportListView(m_list->model(), u"_RunLogList"_s, top);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    topLayout->addWidget(m_view);
    m_detail = named(new QPlainTextEdit(splitter), u"_RunLogDetail"_s);
    m_detail->setReadOnly(true);
    splitter->addWidget(top);
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    auto* refresh = named(new QPushButton(u"刷新"_s, this), u"_Refresh"_s);
    refresh->setAutoDefault(false);
    auto* close = named(new QPushButton(u"关闭"_s, this), u"_Close"_s);
    buttons->addWidget(refresh);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &RunLogWindow::entryChosen);
    connect(refresh, &QPushButton::clicked, this, &RunLogWindow::showLog);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void RunLogWindow::showLog()
{
    m_list->load();
    if (m_list->model()->rowCount() > 0)
        m_view->setCurrentIndex(m_list->model()->index(0, 0));
    entryChosen();
    show();
    raise();
    activateWindow();
}

void RunLogWindow::choose(qint64 id)
{
    const QList<RunLog::Entry>& entries = m_list->entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).id == id) {
            m_view->setCurrentIndex(m_list->model()->index(int(i), 0));
            return;
        }
    }
}

void RunLogWindow::entryChosen()
{
    m_detail->setPlainText(m_list->detail(m_view->currentIndex().row()));
}
