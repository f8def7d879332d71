#pragma once

#include "source/ItemListStore.h"

#include <QList>
#include <QString>
#include <QStringList>

// Checks pasted item page addresses (one per line) against the two item page forms, page address +
// "?id=" + the item's number, and turns them into items to add.
class ItemAddressCheck
{
public:
    ItemAddressCheck(QString itemUrl, QString mallItemUrl);

    struct Failure
    {
        int line = 0; // counted from 1, empty lines included
        QString text; // trimmed
    };

    // The lines of a multi-line text field; a final line break does not start another line.
    static QStringList lines(const QString& text);

    QList<Failure> failures(const QStringList& lines) const;
    // The item number of a valid (trimmed) line; empty when the line is not an item page address.
    QString itemId(const QString& line) const;
    // The valid, non-empty lines as items, in order.
    QList<ItemListStore::NewItem> items(const QStringList& lines) const;

    // The warning lists at most this many bad lines and counts the rest.
    static constexpr int MaxListedFailures = 20;

    QString emptyListWarning() const;
    QString failuresWarning(const QList<Failure>& failures) const;

private:
    QString m_itemPrefix;
    QString m_mallPrefix;
};
