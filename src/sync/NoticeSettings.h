#pragma once

#include "sync/NoticeTarget.h"

#include <QString>

#include <functional>
#include <optional>

class AppContext;
class Params;
class QObject;

// The settings of the sync plan's notices (NM 307 to 312, created on first save): the receiver's kind, its
// address and signing secret, and whether a summary of the day is sent. The address and the secret are kept
// as the app secret is - in the system keychain under the store's own name, or enciphered in the store when
// the keychain cannot take them - and are read back from there, later, whenever they are needed.
namespace NoticeSettings {

NoticeKind kind(const Params& params);
bool dailySummary(const Params& params);

struct Read
{
    NoticeTarget target;
    QString error; // why the address or the secret could not be read, in the user's words; empty when read
    bool addressRead = true; // false: the address could not be read and is empty in target
    bool secretRead = true;

    bool ok() const { return error.isEmpty(); }
};
using ReadDone = std::function<void(const Read&)>;
// The receiver as stored, to send to: a kind of none reads nothing, a kind that does not sign reads no secret.
// Answers later, from the event loop, unless context is gone.
void readTarget(AppContext& ctx, QObject* context, ReadDone done);
// Everything kept, whatever the kind, to be shown for editing; a part that cannot be read reads as empty.
void readAll(AppContext& ctx, QObject* context, ReadDone done);

// What a save stores. A secret left empty (nullopt) stays as it is kept; an empty text removes it.
struct Changes
{
    NoticeKind kind = NoticeKind::None;
    bool dailySummary = false;
    std::optional<QString> address;
    std::optional<QString> secret;
};
using SaveDone = std::function<void(bool saved)>;
// Keeps the changed secrets (a keychain entry each, or enciphered), then stores every notice setting and runs
// alsoStore in one store transaction; the entries the settings named before go once the store has them, and
// so do the new ones when the store refuses (the user has been shown why). The user is told once when the
// keychain could not take a secret. Answers at once when no secret changes, later otherwise; deleting context
// meanwhile cancels (nothing is stored, nothing answers). alsoStore may throw SqlUtil::SqlError.
void save(AppContext& ctx, const Changes& changes, std::function<void()> alsoStore, QObject* context, SaveDone done);

} // namespace NoticeSettings
