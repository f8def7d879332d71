#include "operations/TfrmUploadHistory.h"

#include "common/ReportListModel.h"
#include "operations/StockUndoJob.h"
#include "operations/UploadHistory.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

TfrmUploadHistory::TfrmUploadHistory(AppContext& ctx, StockUndoJob& undo, QWidget* parent)
    : QDialog(parent)
    , m_undoJob(undo)
    , m_history(new UploadHistory(ctx, this))
{
    setObjectName(u"frmUploadHistory"_s);
    setWindowTitle(u"上传记录"_s);
    resize(1080, 640);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(new QLabel(u"执行记录(最近的在前):"_s, top));
    m_runs = new ReportListView(m_history->runs(), u"_RunList"_s, top);
    m_runs->setSelectionMode(QAbstractItemView::SingleSelection);
    topLayout->addWidget(m_runs);
    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(new QLabel(u"本次执行的宝贝:"_s, bottom));
    m_entries = new ReportListView(m_history->entries(), u"_EntryList"_s, bottom);
    bottomLayout->addWidget(m_entries);
    splitter->addWidget(top);
    splitter->addWidget(bottom);
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    m_undo = named(new QPushButton(u"撤销本次库存上传"_s, this), u"_UndoUpload"_s);
    m_undo->setAutoDefault(false);
    m_undo->setToolTip(u"把最近一次库存上传中已生效的宝贝按上传时的改变量反向调整"_s);
    m_applied = named(new QPushButton(u"已在店铺生效"_s, this), u"_Applied"_s);
    m_applied->setAutoDefault(false);
    m_applied->setToolTip(u"核对店铺后确认选中的这次上传已经生效:不再重新发送"_s);
    m_notApplied = named(new QPushButton(u"未生效,重新发送"_s, this), u"_NotApplied"_s);
    m_notApplied->setAutoDefault(false);
    m_notApplied->setToolTip(u"核对店铺后确认选中的这次上传没有生效:下次上传库存时重新发送"_s);
    auto* close = named(new QPushButton(u"关闭"_s, this), u"_Close"_s);
    buttons->addWidget(m_undo);
    buttons->addSpacing(24);
    buttons->addWidget(m_applied);
    buttons->addWidget(m_notApplied);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_runs->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmUploadHistory::runChosen);
    connect(m_entries->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmUploadHistory::entryChosen);
    connect(m_undo, &QPushButton::clicked, this, &TfrmUploadHistory::UndoClick);
    connect(m_applied, &QPushButton::clicked, this, [this] { resolve(true); });
    connect(m_notApplied, &QPushButton::clicked, this, [this] { resolve(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUploadHistory::showModal()
{
    m_history->load();
    // Opened anew at the lists' left edge, where the titles are.
    for (ReportListView* view : {m_runs, m_entries}) {
        view->scrollToTop();
        view->horizontalScrollBar()->setValue(0);
    }
    if (m_history->runs()->rowCount() > 0)
        m_runs->setCurrentIndex(m_history->runs()->index(0, 0));
    runChosen();
    exec();
}

void TfrmUploadHistory::runChosen()
{
    const int row = m_runs->currentIndex().row();
    m_history->showRun(row);
    m_undo->setEnabled(m_history->canUndo(row));
    entryChosen();
}

void TfrmUploadHistory::entryChosen()
{
    const bool doubt = m_history->canResolve(m_entries->currentIndex().row());
    m_applied->setEnabled(doubt);
    m_notApplied->setEnabled(doubt);
}

void TfrmUploadHistory::resolve(bool applied)
{
    const int run = m_runs->currentIndex().row();
    if (!m_history->resolve(m_entries->currentIndex().row(), applied))
        return;
    // The lists were read again: the same run stays chosen.
    m_runs->setCurrentIndex(m_history->runs()->index(run, 0));
    runChosen();
    emit doubtResolved();
}

void TfrmUploadHistory::UndoClick()
{
    const qint64 run = m_history->runAt(m_runs->currentIndex().row());
    if (run > 0 && m_undoJob.undo(run))
        accept();
}
