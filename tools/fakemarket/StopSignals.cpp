#include "StopSignals.h"

#include <QSocketNotifier>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fakemarket {

#ifdef Q_OS_UNIX
namespace {

// A signal handler may only touch async-signal-safe state, so the write end of the self-pipe has to live
// outside any object.
int writeEnd = -1;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(writeEnd, &byte, 1);
}

} // namespace
#endif

StopSignals::StopSignals(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    writeEnd = fds[1];
    m_notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::onReadable);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
#endif
}

StopSignals::~StopSignals()
{
#ifdef Q_OS_UNIX
    if (m_notifier) {
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::close(int(m_notifier->socket()));
        ::close(writeEnd);
        writeEnd = -1;
    }
#endif
}

void StopSignals::onReadable()
{
#ifdef Q_OS_UNIX
    char byte;
    [[maybe_unused]] const auto got = ::read(int(m_notifier->socket()), &byte, 1);
#endif
    emit stopRequested();
}

} // namespace fakemarket
