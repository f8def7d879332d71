#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <memory>

namespace fakemarket {

// Writes gateway answers the way the real gateway lays them out: the declaration, then one root element
// named after the method, no whitespace between elements, and explicit end tags even when empty.
class XmlAnswer
{
public:
    explicit XmlAnswer(const QString& rootName);
    ~XmlAnswer();

    // list="true" marks the containers the gateway writes for arrays.
    void open(const QString& name, bool list = false);
    void close();
    void element(const QString& name, const QString& text);
    // Closes whatever is still open, the root included.
    QByteArray finish();

    static QByteArray error(const QString& code, const QString& msg, const QString& subCode = QString(),
                            const QString& subMsg = QString());
    // The refusal of a request that leaves out a parameter its method needs.
    static QByteArray missingParameter(const QString& name);
    // The refusal of a parameter whose value has the wrong form (code 41, isv.invalid-parameter:NAME).
    static QByteArray invalidArgument(const QString& name, const QString& value);
    // The simulator's local time as the gateway writes it in "modified": yyyy-MM-dd HH:mm:ss.
    static QString now();
    // The time of a change the seller makes to an item, as "modified" keeps it: now, but never the second of an
    // earlier change. The gateway counts whole seconds, and a client cannot tell two changes within one second
    // apart by it; the program waits a second between two changes of an item for that reason, and tests whose
    // time runs faster get a second of their own per change.
    static QString changeTime();
    // Text without the control characters XML cannot carry (all but tab and line breaks).
    static QString xmlText(const QString& text);

private:
    QByteArray m_body;
    std::unique_ptr<QXmlStreamWriter> m_writer;
    int m_depth = 0;
};

} // namespace fakemarket
