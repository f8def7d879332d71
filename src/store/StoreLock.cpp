#include "store/StoreLock.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

using namespace Qt::StringLiterals;

namespace {
constexpr int AnswerWaitMs = 1000;
const QByteArray ShowRequest("show\n");
} // namespace

StoreLock::StoreLock(const QString& storeFile, QObject* parent)
    : QObject(parent)
    , m_lockPath(QFileInfo(storeFile).absolutePath() + u"/TBData.lock"_s)
{
    // The running copy is found by its data folder: one name per folder (and per user, see listen()).
    const QByteArray folder = QFileInfo(m_lockPath).absoluteFilePath().toUtf8();
    m_serverName = u"vornik-"_s
        + QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24));
}

StoreLock::~StoreLock()
{
    if (m_server)
        m_server->close();
}

QString StoreLock::alreadyRunningMessage()
{
    return u"程序已经在运行"_s;
}

StoreLock::Result StoreLock::acquire()
{
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Only a lock whose process is gone is stale: a copy that has run for days keeps its lock.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Result::Acquired;
    }
    if (m_lock->error() == QLockFile::LockFailedError)
        return Result::HeldByAnother;
    return Result::NotPossible;
}

void StoreLock::listen()
{
    m_server = new QLocalServer(this);
    // Only this user's programs may ask.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A copy that died left its socket behind; the lock says no copy runs now.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName))
            return; // the window is not brought to the front; the lock still holds
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith(ShowRequest))
                    emit showRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

void StoreLock::askRunningCopyToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(AnswerWaitMs))
        return;
    socket.write(ShowRequest);
    socket.waitForBytesWritten(AnswerWaitMs);
    socket.disconnectFromServer();
}
