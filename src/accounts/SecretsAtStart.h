#pragma once

#include "common/SecretStore.h"

#include <QList>
#include <QObject>

class AppContext;

// The secrets' part of every start, before the main window shows and before any secret is needed: asks
// whether a system keychain answers; moves the passwords and the app secret the store still holds into it and,
// only once the keychain has taken every one of them, empties them in the store in one transaction; then fills
// the API record's credentials, the app secret read back from where it is kept. While no keychain answers, the
// secrets stay enciphered in the store (an older store's app secret is enciphered there) and the user is told
// so once.
class SecretsAtStart : public QObject
{
    Q_OBJECT

public:
    explicit SecretsAtStart(AppContext& ctx, QObject* parent = nullptr);

    // finished() follows, later, whatever failed on the way (the user has been told).
    void start();
    bool isFinished() const { return m_finished; }

    static QString unavailableNotice();
    static QString moveFailedMessage(const QString& reason);
    static QString appSecretUnreadableMessage(const QString& reason);

signals:
    void finished();

private:
    struct Move
    {
        QString key;
        QString secret;
        qint64 uniqid = 0; // the account's row; 0 for the app secret
    };

    void probed(const SecretStore::Result& result);
    QList<Move> secretsToMove() const;
    void writeNext();
    void eraseMoved();
    void keepInStore();
    void loadCredentials();
    void finish();

    AppContext& m_ctx;
    QList<Move> m_moves;
    int m_written = 0;
    bool m_finished = false;
};
