#pragma once

#include "Catalogue.h"

#include <QFile>
#include <QObject>
#include <QString>

namespace fakemarket {

class FakeMarket;

// The market's stock changes written to a file as they happen, one tab-separated line each: local time, shop
// nick, num_iid, sku_id (empty for an item without SKUs), quantity before, after, cause. From outside the
// simulator this is the only way to tell how often a change was applied. Each line is flushed at once, so a
// simulator that is killed loses none; a file that exists is appended to.
class ChangesLog : public QObject
{
    Q_OBJECT

public:
    explicit ChangesLog(FakeMarket& market, QObject* parent = nullptr);

    bool open(const QString& path);
    QString errorString() const { return m_file.errorString(); }

private:
    void write(const StockChange& change);

    QFile m_file;
};

} // namespace fakemarket
