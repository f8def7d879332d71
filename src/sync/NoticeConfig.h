#pragma once

#include "sync/NoticeSettings.h"
#include "sync/NoticeTarget.h"

#include <QString>

#include <functional>

class AppContext;
class NoticeSender;
class QObject;
struct SyncSettings;

// The logic of the notices' part of "设置同步计划": what it shows, the checks of "确定" and of "发送测试通知",
// and the save, in one store transaction with the plan's own three settings.
//
// The kept address and secret are read for each showing and shown as they are; until they have been read
// (or when they cannot be), an empty field leaves the kept one as it is, so that nothing is lost to a slow or
// failing keychain. A field that shows what was read counts as changed only when its text is another.
class NoticeConfig
{
public:
    enum class Field { None, Address, Secret };

    struct Fields
    {
        NoticeKind kind = NoticeKind::None;
        QString address;
        QString secret;
        bool dailySummary = false;
    };

    struct Check
    {
        QString problem; // the warning shown; empty when the fields can be saved
        Field focus = Field::None;
    };

    struct Outcome
    {
        bool saved = false;
        Field focus = Field::None; // the field to focus when not saved
    };
    using Finished = std::function<void(const Outcome&)>;

    explicit NoticeConfig(AppContext& ctx);

    // The stored kind and summary flag, at once, and the address and the secret as not read yet.
    Fields load();
    // Reads the kept address and secret; done gets the fields with what could be read. When something kept
    // cannot be read while a receiver is chosen, the user is told to type it again.
    void readKept(QObject* context, std::function<void(const Fields&)> done);

    Check check(const Fields& typed) const;
    // "确定": checks (a refusal is shown and answered at once), keeps what changed and stores everything, then
    // confirms as the plan's settings always did. Answers later when a secret is kept; deleting context
    // meanwhile cancels.
    void confirm(const SyncSettings& plan, const Fields& typed, QObject* context, Finished done);
    // "发送测试通知": sends to the receiver as typed and tells the user how it went; done follows the message
    // (not when context has gone meanwhile).
    void test(NoticeSender& sender, const Fields& typed, QObject* context, std::function<void()> done);

    static QString readFailedMessage(const QString& reason);
    static QString testSentMessage();

private:
    // What a save is to keep of a field: nothing when it shows what is kept, or what is kept is unknown and
    // the field was left empty.
    static std::optional<QString> changeOf(const QString& typed, bool read, const QString& kept);

    AppContext& m_ctx;
    bool m_addressRead = false;
    bool m_secretRead = false;
    QString m_address; // as read
    QString m_secret;
};
