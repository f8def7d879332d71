#include "target/TargetListLoad.h"

#include "common/AppContext.h"
#include "common/ChunkedFill.h"
#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"

using namespace Qt::StringLiterals;

namespace {
const QString Loading = u"读取数据中..."_s;
}

TargetListLoad::TargetListLoad(AppContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_fill(new ChunkedFill(ctx.timing(), ctx.storeWrites(), this))
{
    connect(m_fill, &ChunkedFill::progress, this, [this](int done, int total) {
        m_ctx.targetBusy().setProgressCaption(Loading + u'(' + QString::number(done) + u'/' + QString::number(total)
                                              + u')');
    });
    connect(m_fill, &ChunkedFill::finished, this, &TargetListLoad::end);
    connect(m_fill, &ChunkedFill::failed, this, [this](const QString& error) {
        end({});
        m_ctx.prompt().error(error);
    });
}

bool TargetListLoad::isRunning() const
{
    return m_fill->isRunning();
}

bool TargetListLoad::start(const Comparison::Options& options)
{
    if (m_ctx.isBusy() && !isRunning())
        return false;
    m_options = options;
    // The newest load wins, also when it ends before reading anything.
    m_fill->abandon();
    BusyPanel& busy = m_ctx.targetBusy();
    busy.setCancelVisible(false);
    emit started();
    const QSqlDatabase db = m_ctx.store().db();

    if (Comparison::checksAssociation(options)) {
        busy.show(Loading + u"(检查关联值)"_s);
        int groups = 0;
        if (!StoreGuard::run(m_ctx.prompt(), [&] { groups = Comparison::nonUniqueGroups(db, options); })) {
            end({});
            return true;
        }
        if (groups > Comparison::AllowedNonUniqueGroups) {
            end({});
            m_ctx.prompt().warning(Comparison::nonUniqueWarning());
            return true;
        }
    }
    if (options.uniqueOnly) {
        StoreWrites::Scope writing(m_ctx.storeWrites());
        if (!StoreGuard::run(m_ctx.prompt(), [&] { Comparison::fillUniqueKeys(db, options); })) {
            end({});
            return true;
        }
    }
    busy.show(Loading);
    m_fill->start(Comparison::query(options).fillSource(db),
                  [options](const QSqlQuery& record) { return Comparison::rowFrom(record, options); });
    return true;
}

void TargetListLoad::end(const QList<ListRow>& rows)
{
    BusyPanel& busy = m_ctx.targetBusy();
    busy.hide();
    busy.setCancelVisible(true);
    emit finished(rows);
}
