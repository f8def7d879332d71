#pragma once

#include "Catalogue.h"
#include "XmlAnswer.h"

#include <QSet>
#include <QString>

namespace fakemarket {

// The "fields" parameter of the item methods: item field names, and "sku.x" names for SKU fields
// ("sku" or "skus" alone selects every SKU field). An empty parameter selects everything.
class FieldSelection
{
public:
    static FieldSelection fromParameter(const QString& fields);

    bool item(const QString& name) const { return m_all || m_item.contains(name); }
    // Asked for by name: a field an answer without a field list leaves out.
    bool named(const QString& name) const { return m_item.contains(name); }
    bool sku(const QString& name) const { return m_all || m_allSku || m_sku.contains(name); }
    bool anySku() const { return m_all || m_allSku || !m_sku.isEmpty(); }

private:
    bool m_all = true;
    bool m_allSku = false;
    QSet<QString> m_item;
    QSet<QString> m_sku;
};

// Writes one <item> as the gateway's item methods answer it: fields in alphabetical order, <skus> (only
// when the item has some) before <title>, which comes last. Empty text fields are left out, as the
// real gateway does for values a seller never filled in.
class ItemXml
{
public:
    static void write(XmlAnswer& answer, const Item& item, const FieldSelection& fields);
    // The <items> list of the item methods; nothing at all when no item was found, as the gateway leaves
    // an empty list out of the answer instead of writing it empty.
    static void writeList(XmlAnswer& answer, const QList<const Item*>& items, const FieldSelection& fields);

private:
    static void writeSku(XmlAnswer& answer, const Sku& sku, const FieldSelection& fields);
};

} // namespace fakemarket
