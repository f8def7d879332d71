#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct TTBAPP;

// One entry of a request: name=value.
struct TopEntry
{
    QString name;
    QString value;

    bool operator==(const TopEntry& other) const { return name == other.name && value == other.value; }
};
using TopEntries = QList<TopEntry>;

// Whether a method sends the session entry.
enum class SessionUse { Always, WhenNotEmpty, Never };

// A TOP method call before the common entries are added: its name, its session rule and its own
// entries (the field list included).
struct TopCall
{
    QString method;
    SessionUse session = SessionUse::Never;
    TopEntries entries;

    // The call as the send journal keeps it: "method?name=value&..." without the field list.
    QString journalText() const;
};

// A signed request ready to post.
struct TopRequest
{
    TopEntries entries; // sorted by name
    QString sign;
    QByteArray body; // the form body: values percent-encoded as UTF-8
    QString bodyText; // the same with the values as they are, for the debug view
};

namespace TopSigner {
// Entries sorted by name in ascending byte order ("num" before "num_iid").
TopEntries sorted(TopEntries entries);
// Uppercase hex MD5 of the UTF-8 of AppSecret + name1 + value1 + name2 + value2 ... + AppSecret.
QString SignRequest(const TopEntries& sortedEntries, const QString& appSecret);
// "yyyy-MM-dd HH:mm:ss"
QString timestampText(const QDateTime& when);
// The common entries, the call's own, sorted and signed.
TopRequest build(const TTBAPP& app, const QDateTime& now, const TopCall& call);
} // namespace TopSigner
