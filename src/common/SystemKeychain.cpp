#include "common/SystemKeychain.h"

#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {

SecretStore::Result resultOf(const QKeychain::Job& job)
{
    using Status = SecretStore::Status;
    switch (job.error()) {
    case QKeychain::NoError:
        return {Status::Ok, QString(), QString()};
    case QKeychain::EntryNotFound:
        return {Status::NotFound, job.errorString(), QString()};
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return {Status::Unavailable, job.errorString(), QString()};
    default:
        return {Status::Failed, job.errorString(), QString()};
    }
}

// Starts a job that deletes itself once it has answered. The answer goes to done unless context is gone by
// then; the job still ends on its own.
void start(QKeychain::Job* job, const QString& key, QObject* context, SecretStore::Done done,
           std::function<void(const QKeychain::Job&, SecretStore::Result&)> fill = {})
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [done = std::move(done), fill = std::move(fill)](QKeychain::Job* finished) {
                         SecretStore::Result result = resultOf(*finished);
                         if (fill)
                             fill(*finished, result);
                         done(result);
                     });
    job->start();
}

} // namespace

SystemKeychain::SystemKeychain(QString service)
    : m_service(std::move(service))
{
}

QString SystemKeychain::defaultService()
{
    return u"vornik"_s;
}

QString SystemKeychain::nativeKey(const QString& key) const
{
#ifdef Q_OS_WIN
    // The Credential Manager ignores the service: its entry names are shared by every program of the user.
    return m_service + u'/' + key;
#else
    return key;
#endif
}

void SystemKeychain::probe(QObject* context, Done done)
{
    // Reading a key that is never written: any answer from a service, found or not, means one is there.
    read(u"probe"_s, context, [done = std::move(done)](const Result& result) {
        if (result.status == Status::Ok || result.status == Status::NotFound)
            done({Status::Ok, QString(), QString()});
        else
            done({Status::Unavailable, result.reason, QString()});
    });
}

void SystemKeychain::read(const QString& key, QObject* context, Done done)
{
    start(new QKeychain::ReadPasswordJob(m_service), nativeKey(key), context, std::move(done),
          [](const QKeychain::Job& job, Result& result) {
              if (result.ok())
                  result.secret = static_cast<const QKeychain::ReadPasswordJob&>(job).textData();
          });
}

void SystemKeychain::write(const QString& key, const QString& secret, QObject* context, Done done)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(secret);
    start(job, nativeKey(key), context, std::move(done));
}

void SystemKeychain::remove(const QString& key, QObject* context, Done done)
{
    start(new QKeychain::DeletePasswordJob(m_service), nativeKey(key), context, std::move(done));
}
