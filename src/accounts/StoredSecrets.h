#pragma once

#include "common/SecretPlace.h"
#include "common/SecretStore.h"
#include "store/ParamNo.h"

class AppContext;
class Params;

// The secrets the store answers for - the shop accounts' passwords and the app secret - read from wherever
// the store says each one is kept: the system keychain, or the store itself (enciphered, or as typed for an app
// secret of an older store until its first start).
namespace StoredSecrets {

// The names of the keychain entries. The store's own id comes first, so that two data folders never share or
// delete each other's entries; an account's name is folded as the store compares names (ASCII letter case
// aside), so that one account always has one name. Entries are only ever written and removed under the
// store's own id.
//
// Every write makes an entry of its own: the name ends in a fresh token, which the row keeps in its column
// (Password, AppSecret) while the place is the keychain; a row from before tokens keeps an empty one. A write
// the user cancelled, or one that lands after the keychain's time limit, thus never overwrites the entry a
// row names: its entry is simply one that nothing names, and goes again.
QString accountKey(const Params& params, const QString& userName);
QString appSecretKey(const Params& params);
QString accountKeyOf(const QString& storeId, const QString& userName);
QString appSecretKeyOf(const QString& storeId);
// The sync plan's notices have two secrets: the receiver's address (it holds the robot's token) and the signing
// secret. Each is a setting whose place is the setting after it (NoticeAddress and NoticeAddressPlace,
// NoticeSecret and NoticeSecretPlace).
enum class NoticePart { Address, SigningSecret };
QString noticeKey(const Params& params, NoticePart part);
QString noticeKeyOf(const QString& storeId, NoticePart part);
ParamNo noticeParam(NoticePart part);
ParamNo noticePlaceParam(NoticePart part);
// The full name of an entry: a name above and the row's token.
QString entryKey(const QString& name, const QString& token);
// The entry the keychain holds an account's password (the app secret) in; stored is the row's column.
QString accountEntry(const Params& params, const QString& userName, const QString& stored);
QString appSecretEntry(const Params& params, const QString& stored);
QString noticeEntry(const Params& params, NoticePart part, const QString& stored);
// The original's id while a copied data folder has not taken keychain entries of its own yet (empty
// otherwise): its secrets are read from the original's entries until then, never changed there.
QString copiedStoreId(const Params& params);

// The stored forms of secrets kept in the store. Enciphering fails only for a text that ends in a zero byte.
struct Enciphered
{
    QString text;
    QString error;
};
Enciphered encipherPassword(const QString& password, const QString& userName);
QString decipherPassword(const QString& stored, const QString& userName);
Enciphered encipherAppSecret(const QString& secret);
QString readAppSecretInStore(const QString& stored, SecretPlace place);
// A notice secret is enciphered as the app secret is.
Enciphered encipherNoticeSecret(const QString& secret);

// Reads an account's password; answers later, the password in result.secret.
void readPassword(AppContext& ctx, const QString& userName, const QString& stored, SecretPlace place, QObject* context,
                  SecretStore::Done done);
// Reads the app secret of the _AppKey row the same way.
void readAppSecret(AppContext& ctx, const QString& stored, SecretPlace place, QObject* context, SecretStore::Done done);
// Reads a notice secret from its setting and the place setting after it; nothing stored reads as an empty text.
void readNoticeSecret(AppContext& ctx, NoticePart part, QObject* context, SecretStore::Done done);

// Where a secret handed to keep() is to be kept, in the terms of the store's columns.
struct Kept
{
    SecretPlace place = SecretPlace::Keychain;
    QString text; // the column's text: the entry's token for the keychain, the enciphered form for the store
    QString entry; // the keychain entry written; empty when the store is to keep the secret
    // Not empty when the keychain could not take the secret: why. The user is told once (tellKeptInStore) after
    // the store has taken it.
    QString fallbackReason;
};
using KeptDone = std::function<void(const Kept&)>;
// Writes secret into a new keychain entry under name (plus a fresh token). When the keychain is not usable in
// this run, refuses, fails or does not answer in time, the secret is to be kept enciphered (enciphered: its
// stored form) in the store instead, and the next start moves it. Answers later, always, as long as the
// program's context lives: the caller decides whether its user is still waiting, and removes the entry
// (forgetEntry) when no row is to name it.
void keep(AppContext& ctx, const QString& name, const QString& secret, const QString& enciphered, KeptDone done);
// Removes an entry no row names any more. When that fails the entry only holds an old secret: the debug log
// says so.
void forgetEntry(AppContext& ctx, const QString& entry);

QString keptInStoreNotice(const QString& reason);
// Tells the user, once until the keychain takes the store's secrets again (setting 302), that secrets are kept in
// the store because the keychain cannot take them.
void tellKeptInStore(AppContext& ctx, const QString& reason);
// The keychain has taken every secret of the store: the next failure is told again.
void keychainTookEverything(AppContext& ctx);

// Why the keychain did not do what was asked, in the user's words.
QString reasonOf(const SecretStore::Result& result);

} // namespace StoredSecrets
