#pragma once

#include "common/SecretPlace.h"

#include <QSqlDatabase>
#include <QString>

struct Endpoints;
struct TTBAPP;

// The app credentials and addresses of the shared API record.
namespace AppCredentials {

// The custom credentials row of _AppKey.
struct AppKeyRow
{
    bool use = false;
    QString appKey;
    QString appSecret; // as the store keeps it: see place
    SecretPlace place = SecretPlace::Clear;
};

// The first _AppKey row; a missing row reads as "not used".
AppKeyRow readAppKeyRow(const QSqlDatabase& db);

// Credentials from the row (its secret read from where it is kept) when it is used, else the built-in ones; then the
// gateway, its referer and the container address with the app key.
void fillApiRecord(TTBAPP& app, const AppKeyRow& row, const Endpoints& endpoints);

// The authorization-container address for an app key.
QString containerUrl(const Endpoints& endpoints, const QString& appKey);

} // namespace AppCredentials
