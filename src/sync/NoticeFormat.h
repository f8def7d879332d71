#pragma once

#include "sync/NoticeTarget.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

// The HTTP requests of the sync plan's notices, one form for each kind of receiver, and how each kind answers.
// Pure functions: the time a request is signed and stamped with is given.
namespace NoticeFormat {

struct Request
{
    QUrl url; // invalid for a target that cannot be sent to
    QByteArray body; // JSON, UTF-8
};

// A robot shows one text: the title on its own line above the notice's lines, which are joined by "\n" only.
QString content(const QString& title, const QString& text);

// The request that posts the notice to the target. A target with a problem() gives an invalid request.
// DingTalk's signature goes into the address (timestamp in milliseconds), Feishu's into the body (seconds).
Request request(const NoticeTarget& target, const QString& title, const QString& text, const QDateTime& now);

// base64(HmacSHA256(key = secret, message = timestamp + "\n" + secret)), before it is percent-encoded for the
// address.
QByteArray dingTalkSignature(qint64 timestampMs, const QString& secret);
// base64(HmacSHA256(key = timestamp + "\n" + secret, message = "")).
QByteArray feishuSignature(qint64 timestampSecs, const QString& secret);
// "2026-12-16T09:30:00+08:00": local time with its offset from UTC.
QString isoTime(const QDateTime& now);

// The most bytes of text each robot takes in one message; a longer notice is cut to fit, so that it still
// arrives. No limit (0) for an address of the seller's own.
qsizetype contentLimit(NoticeKind kind);

// Why a receiver that answered with a 2xx status did not take the notice; empty when it did. The robots say
// so in the body ({"errcode":0} for DingTalk and WeCom, {"code":0} or {"StatusCode":0} for Feishu); any
// other address is taken at its status.
QString answerProblem(NoticeKind kind, const QByteArray& body);

// The address as the debug log may show it: the scheme and the host only, since the path and the query carry
// the robot's token.
QString maskedAddress(const QUrl& url);

} // namespace NoticeFormat
