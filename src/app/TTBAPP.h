#pragma once

#include <QString>
#include <QStringList>

// The one shared API record: credentials, endpoints, the account in use and the answer in flight.
struct TTBAPP
{
    QString AppKey;
    QString AppSecret; // never sent, used only to sign
    QString SessionKey; // empty before login; never shown or logged in clear
    QString ContainerURL;
    QString RestURL;
    QString RestReferer;
    QString UserNick;
    QString UserPassword; // stored (encoded) form
    QStringList XmlLines;
    QString ResponseText;
    qint32 SyncInterval = 30;
    bool SyncDownload = true;
    bool SyncUpload = true;
};
