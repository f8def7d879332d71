#pragma once

#include "support/TestContext.h"
#include "sync/NoticeSettings.h"

#include <QObject>
#include <QtTest>

#include <optional>

// The notice settings' save and read run to their answer, for tests that set a receiver or check what is kept.

// Saves and waits until the keychain has taken what it is given; false when the save failed or never answered.
inline bool saveNoticeSettings(TestContext& test, const NoticeSettings::Changes& changes)
{
    QObject context;
    std::optional<bool> saved;
    NoticeSettings::save(test.ctx(), changes, {}, &context, [&saved](bool ok) { saved = ok; });
    return QTest::qWaitFor([&] { return saved.has_value() && test.keychain().isIdle(); }, 10000) && *saved;
}

// The receiver as kept; an error "no answer" when the read never answered.
inline NoticeSettings::Read readNoticeTarget(TestContext& test)
{
    QObject context;
    std::optional<NoticeSettings::Read> read;
    NoticeSettings::readTarget(test.ctx(), &context, [&read](const NoticeSettings::Read& r) { read = r; });
    if (!QTest::qWaitFor([&] { return read.has_value(); }, 10000))
        return {{}, QStringLiteral("no answer")};
    return *read;
}
