#include "sync/NoticeSettings.h"

#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "common/Prompt.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;
using StoredSecrets::NoticePart;

namespace NoticeSettings {

namespace {

QString partName(NoticePart part)
{
    return part == NoticePart::Address ? u"通知地址"_s : u"加签密钥"_s;
}

// The rows a first save creates, with the values a store without them reads as.
void ensureRows(const QSqlDatabase& db)
{
    const struct
    {
        ParamNo nm;
        QString value;
        QString description;
    } rows[] = {
        {ParamNo::NoticeKind, u"0"_s, u"同步通知方式"_s},
        {ParamNo::NoticeAddress, QString(), u"同步通知地址"_s},
        {ParamNo::NoticeAddressPlace, u"0"_s, u"同步通知地址的保存位置"_s},
        {ParamNo::NoticeSecret, QString(), u"同步通知加签密钥"_s},
        {ParamNo::NoticeSecretPlace, u"0"_s, u"同步通知加签密钥的保存位置"_s},
        {ParamNo::NoticeDailySummary, u"0"_s, u"同步通知每天汇总"_s},
    };
    for (const auto& row : rows)
        SqlUtil::exec(db, Params::insertMissingSql(),
                      {static_cast<int>(row.nm), row.value, row.description, static_cast<int>(row.nm)});
}

// One secret of a save: what the store is to hold of it.
struct Kept
{
    NoticePart part;
    QString text; // the setting's text: the keychain entry's token, the enciphered form, or empty
    SecretPlace place = SecretPlace::Clear; // Clear only with an empty text: nothing is kept
    QString entry; // the keychain entry written for it
};

struct Save
{
    Save(AppContext& ctx)
        : ctx(ctx)
    {
    }

    AppContext& ctx;
    Changes changes;
    std::function<void()> alsoStore;
    QPointer<QObject> context;
    SaveDone done;
    QList<NoticePart> toKeep;
    QList<Kept> kept;
    QString fallbackReason;
};

std::optional<QString> changeOf(const Changes& changes, NoticePart part)
{
    return part == NoticePart::Address ? changes.address : changes.secret;
}

// The keychain entry a setting names now, if any.
QString keptEntry(const Params& params, NoticePart part)
{
    if (params.GetIntParam(StoredSecrets::noticePlaceParam(part), 0) != static_cast<int>(SecretPlace::Keychain))
        return QString();
    return StoredSecrets::noticeEntry(params, part, params.GetParam(StoredSecrets::noticeParam(part)));
}

// The entries this save wrote, when the settings are not to name them.
void forgetKept(const Save& save)
{
    for (const Kept& kept : save.kept) {
        if (!kept.entry.isEmpty())
            StoredSecrets::forgetEntry(save.ctx, kept.entry);
    }
}

void store(const std::shared_ptr<Save>& save)
{
    AppContext& ctx = save->ctx;
    const Params& params = ctx.store().params();
    QStringList replaced;
    for (const Kept& kept : std::as_const(save->kept)) {
        const QString entry = keptEntry(params, kept.part);
        if (!entry.isEmpty())
            replaced << entry;
    }
    const QSqlDatabase db = ctx.store().db();
    const bool stored = StoreGuard::run(ctx.prompt(), [&] {
        StoreTransaction::run(db, [&] {
            if (save->alsoStore)
                save->alsoStore();
            ensureRows(db);
            params.storeParam(ParamNo::NoticeKind, NoticeTarget::settingOf(save->changes.kind));
            params.storeParam(ParamNo::NoticeDailySummary, save->changes.dailySummary ? u"1"_s : u"0"_s);
            for (const Kept& kept : std::as_const(save->kept)) {
                params.storeParam(StoredSecrets::noticeParam(kept.part), kept.text);
                params.storeParam(StoredSecrets::noticePlaceParam(kept.part),
                                  QString::number(static_cast<int>(kept.place)));
            }
        });
    });
    // Whichever entries no setting names any more go.
    if (stored) {
        for (const QString& entry : std::as_const(replaced))
            StoredSecrets::forgetEntry(ctx, entry);
        if (!save->fallbackReason.isEmpty())
            StoredSecrets::tellKeptInStore(ctx, save->fallbackReason);
    } else {
        forgetKept(*save);
    }
    save->done(stored);
}

void keepNext(const std::shared_ptr<Save>& save)
{
    if (!save->context) {
        // Cancelled: the settings stay as they were, and so do the entries they name.
        forgetKept(*save);
        return;
    }
    if (save->toKeep.isEmpty()) {
        store(save);
        return;
    }
    const NoticePart part = save->toKeep.takeFirst();
    const QString secret = changeOf(save->changes, part)->trimmed();
    if (secret.isEmpty()) {
        save->kept.append({part, QString(), SecretPlace::Clear, QString()});
        keepNext(save);
        return;
    }
    const StoredSecrets::Enciphered enciphered = StoredSecrets::encipherNoticeSecret(secret);
    if (!enciphered.error.isEmpty()) {
        save->ctx.prompt().error(partName(part) + u": "_s + enciphered.error);
        forgetKept(*save);
        save->done(false);
        return;
    }
    AppContext& ctx = save->ctx;
    StoredSecrets::keep(ctx, StoredSecrets::noticeKey(ctx.store().params(), part), secret, enciphered.text,
                        [save, part](const StoredSecrets::Kept& kept) {
                            save->kept.append({part, kept.text, kept.place, kept.entry});
                            if (!kept.fallbackReason.isEmpty())
                                save->fallbackReason = kept.fallbackReason;
                            keepNext(save);
                        });
}

// Reads the address and, when withSecret, the secret; a part that cannot be read stays empty and says why.
void readParts(AppContext& ctx, NoticeKind kind, bool withSecret, QObject* context, ReadDone done)
{
    const auto readOne = [&ctx](NoticePart part, QObject* context, SecretStore::Done done) {
        StoredSecrets::readNoticeSecret(ctx, part, context, std::move(done));
    };
    readOne(NoticePart::Address, context,
            [&ctx, kind, withSecret, readOne, guard = QPointer<QObject>(context),
             done = std::move(done)](const SecretStore::Result& address) {
                if (!guard)
                    return;
                Read read;
                read.target.kind = kind;
                if (address.ok()) {
                    read.target.address = address.secret;
                } else {
                    read.addressRead = false;
                    read.error
                        = u"无法读取"_s + partName(NoticePart::Address) + u": "_s + StoredSecrets::reasonOf(address);
                }
                if (!withSecret) {
                    done(read);
                    return;
                }
                readOne(NoticePart::SigningSecret, guard, [read, done](const SecretStore::Result& secret) mutable {
                    if (secret.ok()) {
                        read.target.secret = secret.secret;
                    } else {
                        read.secretRead = false;
                        if (read.error.isEmpty())
                            read.error = u"无法读取"_s + partName(NoticePart::SigningSecret) + u": "_s
                                + StoredSecrets::reasonOf(secret);
                    }
                    done(read);
                });
            });
}

} // namespace

NoticeKind kind(const Params& params)
{
    return NoticeTarget::kindOf(params.GetParam(ParamNo::NoticeKind));
}

bool dailySummary(const Params& params)
{
    return params.GetParam(ParamNo::NoticeDailySummary) == u"1"_s;
}

void readTarget(AppContext& ctx, QObject* context, ReadDone done)
{
    const NoticeKind stored = kind(ctx.store().params());
    if (stored == NoticeKind::None) {
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
        return;
    }
    readParts(ctx, stored, NoticeTarget::takesSecret(stored), context, std::move(done));
}

void readAll(AppContext& ctx, QObject* context, ReadDone done)
{
    readParts(ctx, kind(ctx.store().params()), true, context, std::move(done));
}

void save(AppContext& ctx, const Changes& changes, std::function<void()> alsoStore, QObject* context, SaveDone done)
{
    auto state = std::make_shared<Save>(ctx);
    state->changes = changes;
    state->alsoStore = std::move(alsoStore);
    state->context = context;
    state->done = std::move(done);
    for (const NoticePart part : {NoticePart::Address, NoticePart::SigningSecret}) {
        if (changeOf(changes, part))
            state->toKeep.append(part);
    }
    keepNext(state);
}

} // namespace NoticeSettings
