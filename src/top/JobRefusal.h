#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Thrown by a job's answer processing when the answer must not be stored at all (items of another seller,
// say): the job stops and shows the message as a warning. what() is the message in UTF-8.
struct JobRefusal : std::exception
{
    explicit JobRefusal(QString message)
        : message(std::move(message))
        , m_what(this->message.toUtf8())
    {
    }
    const char* what() const noexcept override { return m_what.constData(); }

    QString message;

private:
    QByteArray m_what;
};
