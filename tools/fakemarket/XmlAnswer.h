#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fakemarket {

// Writes gateway answers the way the real gateway lays them out: the declaration, then one root element
// named after the method, no whitespace between elements, and explicit end tags even when empty.
class XmlAnswer
{
public:
    explicit XmlAnswer(const QString& rootName);

    // list="true" marks the containers the gateway writes for arrays.
    void open(const QString& name, bool list = false);
    void close();
    void element(const QString& name, const QString& text);
    // Closes whatever is still open, the root included.
    QByteArray finish();

    static QByteArray error(const QString& code, const QString& msg, const QString& subCode = QString(),
                            const QString& subMsg = QString());
    static QString escaped(const QString& text);

private:
    QString m_text;
    QStringList m_open;
};

} // namespace fakemarket
