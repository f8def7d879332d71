#pragma once

#include "HttpMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace fakemarket {

// One notice posted to a group robot's address.
struct RobotNotice
{
    QDateTime received; // the simulator's local time
    QString path; // "/robot/..."
    QByteArray query; // raw, without the '?': a DingTalk robot's signature is there
    QByteArray body; // as received
    int status = 200; // what the simulator answered
};

// The group robots of the chat programs, at every path under /robot/: each POST is kept and answered as a robot
// that took it, {"errcode":0,"errmsg":"ok"}. Under /robot/fail/ it answers HTTP 500, under /robot/refuse/ a robot's
// refusal with HTTP 200 ({"errcode":310000,...}), so that a sender's retries can be tested; those posts are kept
// too. Anything but a POST is answered 405 and not kept.
class RobotWebhook : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    HttpResponse handle(const HttpRequest& request);

    QList<RobotNotice> notices() const { return m_notices; }
    void clear() { m_notices.clear(); }

signals:
    void received(const fakemarket::RobotNotice& notice);

private:
    QList<RobotNotice> m_notices;
};

} // namespace fakemarket

Q_DECLARE_METATYPE(fakemarket::RobotNotice)
