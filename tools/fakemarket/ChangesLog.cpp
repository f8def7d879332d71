#include "ChangesLog.h"

#include "FakeMarket.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace fakemarket {

ChangesLog::ChangesLog(FakeMarket& market, QObject* parent)
    : QObject(parent)
{
    connect(&market, &FakeMarket::stockChanged, this, &ChangesLog::write);
}

bool ChangesLog::open(const QString& path)
{
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void ChangesLog::write(const StockChange& change)
{
    if (!m_file.isOpen())
        return;
    const QStringList fields{QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s),
                             change.nick,
                             QString::number(change.numIid),
                             change.skuId ? QString::number(change.skuId) : QString(),
                             QString::number(change.before),
                             QString::number(change.after),
                             change.cause};
    m_file.write((fields.join(u'\t') + u'\n').toUtf8());
    m_file.flush();
}

} // namespace fakemarket
