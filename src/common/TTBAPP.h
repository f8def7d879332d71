#pragma once

#include <QString>

// The one shared API record: credentials, endpoints and the account in use. Answers are handed to the
// job that asked for them, never kept here.
struct TTBAPP
{
    QString AppKey;
    QString AppSecret; // never sent, used only to sign
    QString SessionKey; // empty before login; never shown or logged in clear
    QString ContainerURL;
    QString RestURL;
    QString RestReferer;
    QString UserNick;
    QString UserPassword; // the row's Password: the stored (encoded) form, or the token of its keychain entry
    bool UserPasswordInKeychain = false;
    qint32 SyncInterval = 30;
    bool SyncDownload = true;
    bool SyncUpload = true;
};
