#pragma once

#include "Catalogue.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

#include <optional>

namespace fakemarket {

// Reads a catalogue from JSON (the format is described in this folder's README.md). A missing required
// value or a value of the wrong type fails the whole load with its location, so a broken fixture is noticed
// instead of quietly testing against defaults. Unknown keys are ignored.
class CatalogueJson
{
public:
    static std::optional<Catalogue> parse(const QByteArray& json, QString* error = nullptr);
    static std::optional<Catalogue> load(const QString& path, QString* error = nullptr);
    // The sample catalogue compiled into the simulator.
    static Catalogue sample();

private:
    bool readCatalogue(const QJsonObject& root, Catalogue& catalogue);
    bool readShop(const QJsonObject& object, const QString& where, Shop& shop);
    bool readStorefront(const QJsonValue& value, const QString& where, Storefront& storefront);
    bool readItem(const QJsonObject& object, const QString& where, Item& item);
    bool readSku(const QJsonObject& object, const QString& where, Sku& sku);

    bool readArray(const QJsonObject& object, const QString& key, const QString& where, QJsonArray& out);
    bool readText(const QJsonObject& object, const QString& key, const QString& where, QString& out,
                  bool required = false);
    bool readId(const QJsonObject& object, const QString& key, const QString& where, qint64& out);
    bool readCount(const QJsonObject& object, const QString& key, const QString& where, int& out);
    // An optional time text, "yyyy-MM-dd HH:mm:ss".
    bool readTime(const QJsonObject& object, const QString& key, const QString& where, QString& out);
    bool readFlag(const QJsonObject& object, const QString& key, const QString& where, bool& out);
    bool fail(const QString& message);

    QString m_error;
    QSet<qint64> m_numIids;
    QSet<qint64> m_skuIds;
};

} // namespace fakemarket
