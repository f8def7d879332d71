#pragma once

#include "RobotWebhook.h"

#include <QFile>
#include <QObject>
#include <QString>

namespace fakemarket {

class FakeMarket;

// The notices the simulated robots received, written to a file as they come: one JSON object per line, with the
// simulator's local time, the path, the raw query, the status answered and the body (the JSON posted, or its
// text when it is not JSON). Each line is flushed at once; a file that exists is appended to.
class WebhookLog : public QObject
{
    Q_OBJECT

public:
    explicit WebhookLog(FakeMarket& market, QObject* parent = nullptr);

    bool open(const QString& path);
    QString errorString() const { return m_file.errorString(); }

    // The line a notice is written as, without its line break.
    static QByteArray line(const RobotNotice& notice);

private:
    void write(const RobotNotice& notice);

    QFile m_file;
};

} // namespace fakemarket
