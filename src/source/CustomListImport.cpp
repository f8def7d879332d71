/*
 * Loads CSV lines into a custom list in slices of up to SliceLines lines, one transaction per
 * slice, with a timer restarted after each slice so the event loop runs in between. ImportClick
 * (through the preview) and importFile both hand the text to importText, which registers the work
 * with the coordinator, shows the source busy panel, resets the counters and starts the timer.
 * importSlice advances m_next and m_imported, the state shared across slices. Every run ends
 * either at the end of the final slice or in stop(); both end the coordinator work, hide the
 * panel, restore its cancel button and emit finished.
 */
#include "source/CustomListImport.h"

#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/Csv.h"
#include "common/CsvImportPreview.h"
#include "common/Prompt.h"
#include "common/StoreWrites.h"
#include "common/Timing.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"

#include <QFile>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
struct Texts
{
    QString dialogTitle;
    QString question;
    QString caption;
    QString done;
    QStringList fields; // the preview's column captions
};

// The field captions follow the same order as fieldCount and importValues.
Texts textsOf(CustomList::Kind kind)
{
    if (kind == CustomList::Kind::Price)
        return {u"导入商品价格列表-csv格式: 主商家编码,价格"_s,
                u"请确认是否要从文件导入商品价格数据?"_s,
                u"正在从文件导入商品价格数据..."_s,
                u"导入商品价格数据,请确认. 共 "_s,
                {u"主商家编码"_s, u"价格"_s}};
    return {u"导入商品库存列表-csv格式: 主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量"_s,
            u"请确认是否要从文件导入商品库存数据?"_s,
            u"正在从文件导入商品库存数据..."_s,
            u"导入商品库存数据,请确认. 共 "_s,
            {u"主商家编码"_s, u"颜色"_s, u"SKU(尺码)"_s, u"SKU商家编码"_s, u"货号"_s, u"数量"_s}};
}

// The progress caption is rebuilt only on lines whose zero-based index is a multiple of 64.
constexpr int CaptionEvery = 64;

// A line that cannot be imported; the message names the line.
struct BadLine : std::exception
{
    explicit BadLine(QString text)
        : message(std::move(text))
    {
    }
    QString message;
};
} // namespace

CustomListImport::CustomListImport(AppContext& ctx, CustomList::Kind kind, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_list(ctx.store().db(), kind)
    , m_sliceTimer(ctx.timing().makeTimer(this, 0, true))
{
    connect(m_sliceTimer, &QTimer::timeout, this, &CustomListImport::importSlice);
}

CustomListImport::~CustomListImport() = default;

void CustomListImport::ImportClick(bool append)
{
    const Texts texts = textsOf(m_list.kind());
    const QString path = m_ctx.prompt().openFileName(texts.dialogTitle, u"*.csv(csv格式) (*.csv *.txt)"_s);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // No work has been started yet, so only the message is shown; finished is not emitted
        // here.
        failed(0, file.errorString());
        return;
    }
    // The preview asks what the question after the file dialog used to: 导入 is its Yes.
    CsvImportPreview preview(path, file.readAll(), texts.fields, texts.question);
    file.close();
    // A declined preview leaves the list untouched.
    if (!m_ctx.prompt().previewImport(preview))
        return;
    importText(preview.text(), append);
}

void CustomListImport::importFile(const QString& path, bool append)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failed(0, file.errorString());
        // finished is emitted even on an open failure, so whoever called importFile always gets
        // its end signal.
        emit finished();
        return;
    }
    importText(Csv::read(file.readAll()), append);
}

void CustomListImport::importText(Csv::Text text, bool append)
{
    // Begun before the timer starts; ended in stop() or at the end of the final slice.
    m_ctx.coordinator().begin(work());
    m_running = true;
    m_imported = 0;
    // m_next at 0 also tells the first slice to clear the table in replace mode.
    m_next = 0;
    m_append = append;
    BusyPanel& busy = m_ctx.sourceBusy();
    // Hidden because the import offers no cancel; restored when the import ends.
    busy.setCancelVisible(false);
    busy.show(textsOf(m_list.kind()).caption);
    m_file = std::move(text);
    // No line is read here: the first slice runs from the event loop.
    m_sliceTimer->start();
}

WorkCoordinator::Work CustomListImport::work() const
{
    return WorkCoordinator::listLoad(WorkCoordinator::Lane::Source, this,
                                     m_list.kind() == CustomList::Kind::Price ? u"导入商品价格列表"_s
                                                                              : u"导入商品库存列表"_s);
}

QString CustomListImport::progressCaption(int line) const
{
    return textsOf(m_list.kind()).caption + u'(' + QString::number(line) + u'/' + QString::number(m_file.lines.size())
        + u')';
}

void CustomListImport::importSlice()
{
    const int end = std::min<int>(m_next + SliceLines, int(m_file.lines.size()));
    BusyPanel& busy = m_ctx.sourceBusy();
    QString error;
    int imported = 0;
    try {
        StoreWrites::Scope writing(m_ctx.storeWrites(), StoreWrites::CustomLists);
        StoreTransaction::run(m_ctx.store().db(), [&] {
            // In replace mode the old rows are deleted in the same transaction as the first
            // slice's inserts.
            if (m_next == 0 && !m_append)
                m_list.deleteAll();
            // Prepared once per slice and reused for every line of it.
            PreparedStatement insert(m_ctx.store().db(), m_list.insertSql());
            try {
                for (; m_next < end; ++m_next) {
                    const QString& line = m_file.lines.at(m_next);
                    const QString where = u"第 "_s + QString::number(m_next + 1) + u" 行"_s;
                    // badLines holds the indices of lines that could not be decoded in the file's
                    // encoding.
                    if (m_file.badLines.contains(m_next)) {
                        throw BadLine(where + u": 含有不能按 "_s + m_file.encoding
                                      + u" 编码读取的字节(请将文件另存为 UTF-8 或 GBK 编码)"_s);
                    }
                    // Blank lines are skipped and not counted, but m_next still moves past them.
                    if (Csv::isBlank(line))
                        continue;
                    // The panel shows a new caption every ~50 ms at most: building one per line is waste.
                    if (m_next % CaptionEvery == 0)
                        busy.setProgressCaption(progressCaption(m_next + 1));
                    const QStringList fields = Csv::fields(line);
                    // For example, the stock line "A01,红,M" has 3 fields instead of 6 and stops
                    // the import with that message.
                    if (fields.size() != m_list.fieldCount()) {
                        throw BadLine(where + u"应有 "_s + QString::number(m_list.fieldCount()) + u" 项,实有 "_s
                                      + QString::number(fields.size()) + u" 项: "_s + line);
                    }
                    try {
                        // A number or range error from importValues, or an insert failure, becomes
                        // a BadLine carrying the line number.
                        insert.run(m_list.importValues(fields));
                    } catch (const SqlUtil::SqlError& e) {
                        throw BadLine(where + u": "_s + e.message);
                    }
                    ++imported;
                }
            } catch (const BadLine& e) {
                // The lines before the bad one are kept: this slice commits them.
                error = e.message;
            }
        });
    } catch (const SqlUtil::SqlError& e) {
        // Nothing of this slice was stored.
        stop(e.message);
        return;
    }
    // Added only after the slice's transaction has returned.
    m_imported += imported;
    if (!error.isEmpty()) {
        stop(error);
        return;
    }
    // More lines remain: the next slice runs on a later turn of the event loop.
    if (m_next < m_file.lines.size()) {
        m_sliceTimer->start();
        return;
    }
    m_running = false;
    // The file text is released when the import ends, since it can be large.
    m_file = {};
    busy.hide();
    busy.setCancelVisible(true);
    m_ctx.coordinator().end(this);
    // The count reports the non-blank lines stored.
    m_ctx.prompt().info(textsOf(m_list.kind()).done + QString::number(m_imported) + u" 项"_s);
    emit finished();
}

void CustomListImport::stop(const QString& error)
{
    m_running = false;
    m_file = {};
    BusyPanel& busy = m_ctx.sourceBusy();
    busy.hide();
    busy.setCancelVisible(true);
    m_ctx.coordinator().end(this);
    // The message reports how many lines were imported before the failure.
    failed(m_imported, error);
    emit finished();
}

void CustomListImport::failed(int imported, const QString& error)
{
    m_ctx.prompt().warning(u"导入失败请检查csv文件内容是否正确.\r\n其中 "_s + QString::number(imported)
                           + u" 项已被导入.ERROR:"_s + error);
}
