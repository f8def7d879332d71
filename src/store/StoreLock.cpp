#include "store/StoreLock.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>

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
    // Only a lock whose process is gone is stale: a copy that has run for days keeps its lock. A lock of
    // another computer is never stale to QLockFile (it cannot see that computer's processes).
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Result::Acquired;
    }
    if (m_lock->error() != QLockFile::LockFailedError)
        return Result::NotPossible;
    const QString computer = holder().computer;
    if (!computer.isEmpty() && computer != QSysInfo::machineHostName())
        return Result::HeldByAnotherComputer;
    return Result::HeldByAnother;
}

StoreLock::Holder StoreLock::holder() const
{
    Holder holder;
    qint64 pid = 0;
    QString application;
    if (m_lock)
        m_lock->getLockInfo(&pid, &holder.computer, &application);
    holder.since = QFileInfo(m_lockPath).lastModified();
    return holder;
}

StoreLock::Result StoreLock::takeOver()
{
    if (!m_lock || !m_lock->removeStaleLockFile())
        return Result::NotPossible;
    return acquire();
}

QString StoreLock::takeOverQuestion(const Holder& holder)
{
    const QString since
        = holder.since.isValid() ? u"(自 "_s + holder.since.toString(u"yyyy/MM/dd HH:mm:ss"_s) + u" 起)"_s : QString();
    return u"数据文件夹正由另一台电脑\""_s + holder.computer + u"\"上的程序使用"_s + since
        + u".\r\n\r\n两台电脑同时运行会重复上传库存.请先确认那台电脑上的程序已经退出(或那台电脑已关机).\r\n\r\n"
          u"那台电脑上的程序确实没有在运行,是否接管数据文件夹?"_s;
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
