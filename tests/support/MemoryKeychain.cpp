#include "support/MemoryKeychain.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

void MemoryKeychain::answer(QObject* context, Done done, std::function<Result()> work)
{
    ++m_pending;
    // The work is done when the answer comes, as a service does it meanwhile.
    std::function<void()> deliver
        = [this, guard = QPointer<QObject>(context), done = std::move(done), work = std::move(work)] {
              --m_pending;
              const Result result = m_available ? work() : Result{Status::Unavailable, u"no keychain service"_s, {}};
              if (guard)
                  done(result);
          };
    if (m_holding)
        m_held.append(std::move(deliver));
    else if (m_delayMs > 0)
        QTimer::singleShot(m_delayMs, &m_answerer, std::move(deliver));
    else
        QMetaObject::invokeMethod(&m_answerer, std::move(deliver), Qt::QueuedConnection);
}

void MemoryKeychain::release()
{
    m_holding = false;
    for (std::function<void()>& deliver : m_held)
        QMetaObject::invokeMethod(&m_answerer, std::move(deliver), Qt::QueuedConnection);
    m_held.clear();
}

bool MemoryKeychain::fails(const QString& keyPart, const QString& key) const
{
    return !keyPart.isEmpty() && key.contains(keyPart);
}

void MemoryKeychain::probe(QObject* context, Done done)
{
    m_log << u"probe"_s;
    answer(context, std::move(done), [] { return Result{Status::Ok, {}, {}}; });
}

void MemoryKeychain::read(const QString& key, QObject* context, Done done)
{
    m_log << u"read "_s + key;
    answer(context, std::move(done), [this, key] {
        if (fails(m_failingReads, key))
            return Result{Status::Failed, failureReason(), {}};
        if (!m_entries.contains(key))
            return Result{Status::NotFound, u"not found"_s, {}};
        return Result{Status::Ok, {}, m_entries.value(key)};
    });
}

void MemoryKeychain::write(const QString& key, const QString& secret, QObject* context, Done done)
{
    m_log << u"write "_s + key;
    answer(context, std::move(done), [this, key, secret] {
        if (fails(m_failingWrites, key))
            return Result{Status::Failed, failureReason(), {}};
        m_entries.insert(key, secret);
        return Result{Status::Ok, {}, {}};
    });
}

void MemoryKeychain::remove(const QString& key, QObject* context, Done done)
{
    m_log << u"remove "_s + key;
    answer(context, std::move(done), [this, key] {
        if (fails(m_failingRemoves, key))
            return Result{Status::Failed, failureReason(), {}};
        return m_entries.remove(key) > 0 ? Result{Status::Ok, {}, {}} : Result{Status::NotFound, u"not found"_s, {}};
    });
}

namespace {
QString nameOf(const QString& key)
{
    const qsizetype token = key.lastIndexOf(u'#');
    return token < 0 ? key : key.left(token);
}
} // namespace

QMap<QString, QString> MemoryKeychain::entries() const
{
    QMap<QString, int> names;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        ++names[nameOf(it.key())];
    QMap<QString, QString> byName;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        byName.insert(names.value(nameOf(it.key())) == 1 ? nameOf(it.key()) : it.key(), it.value());
    return byName;
}

void MemoryKeychain::removeEntry(const QString& name)
{
    m_entries.removeIf([&name](const auto& entry) { return nameOf(entry.key()) == name; });
}

QStringList MemoryKeychain::log() const
{
    QStringList byName;
    for (const QString& line : m_log)
        byName << nameOf(line);
    return byName;
}
