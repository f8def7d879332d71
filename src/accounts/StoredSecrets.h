#pragma once

#include "common/SecretPlace.h"
#include "common/SecretStore.h"

class AppContext;
class Params;

// The secrets the store answers for - the shop accounts' passwords and the app secret - read from wherever
// the store says each one is kept: the system keychain, or the store itself (enciphered, or as typed for an app
// secret of an older store until its first start).
namespace StoredSecrets {

// The names of the keychain entries. The store's own id comes first, so that two data folders never share or
// delete each other's entries; an account's name is folded as the store compares names (ASCII letter case
// aside), so that one account always has one entry.
QString accountKey(const Params& params, const QString& userName);
QString appSecretKey(const Params& params);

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

// Reads an account's password; answers later, the password in result.secret.
void readPassword(AppContext& ctx, const QString& userName, const QString& stored, SecretPlace place, QObject* context,
                  SecretStore::Done done);
// Reads the app secret of the _AppKey row the same way.
void readAppSecret(AppContext& ctx, const QString& stored, SecretPlace place, QObject* context, SecretStore::Done done);

// Why the keychain did not do what was asked, in the user's words.
QString reasonOf(const SecretStore::Result& result);

} // namespace StoredSecrets
