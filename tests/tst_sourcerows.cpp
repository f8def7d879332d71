/*
 * Tests how an item-list answer in XML becomes source rows. FlattenXml turns the answer into
 * lines, ItemRows::readItems groups them into items with one row per SKU, and
 * SourceRowWriter::ProcessXML_Source stores those rows in TB_Source and writes item facts back to
 * the Tag 0 rows of TB_URL. The helpers in the anonymous namespace build the XML by joining
 * strings. Every item has num 9, outer_id A01 and price 88.00, and every SKU has price 10.50 and
 * sku_id 77. The failure cases check that one bad answer leaves both tables unchanged, and that
 * markup inside a title adds no items or fields.
 */
#include "source/ItemRows.h"
#include "source/SourceRowWriter.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"
#include "top/FlattenXml.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// One items.list.get answer holding the given <item> elements.
QString answer(const QString& items)
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><items_list_get_response><items list=\"true\">"_s + items
        + u"</items></items_list_get_response>"_s;
}

// The defaults give quantity 3 and SKU code S1; the failure cases pass a quantity that is not a
// number.
QString sku(const QString& properties, const QString& propertiesName, const QString& quantity = u"3"_s,
            const QString& outerId = u"S1"_s)
{
    return u"<sku><outer_id>"_s + outerId + u"</outer_id><price>10.50</price><properties>"_s + properties
        + u"</properties><properties_name>"_s + propertiesName + u"</properties_name><quantity>"_s + quantity
        + u"</quantity><sku_id>77</sku_id></sku>"_s;
}

// The skus element is written only for a non-empty SKU string, so passing an empty string builds
// an item without SKUs.
QString item(const QString& numIid, const QString& alias, const QString& propsName, const QString& skus,
             const QString& title = u"连衣裙"_s, const QString& status = u"onsale"_s)
{
    QString xml = u"<item><approve_status>"_s + status + u"</approve_status><nick>小店</nick><num>9</num><num_iid>"_s
        + numIid + u"</num_iid><outer_id>A01</outer_id><price>88.00</price><property_alias>"_s + alias
        + u"</property_alias><props_name>"_s + propsName + u"</props_name>"_s;
    if (!skus.isEmpty())
        xml += u"<skus list=\"true\">"_s + skus + u"</skus>"_s;
    return xml + u"<title>"_s + title + u"</title></item>"_s;
}

// Colour category red comes first, then size XL; each property is id:value-id:name:value,
// separated by semicolons.
const QString RedXl = u"1627207:28320:颜色分类:红色;20509:28315:尺码:XL"_s;

// Rows straight into TB_Source.
QString insertSql()
{
    QStringList marks;
    // One placeholder per writer column, so the insert always has as many values as
    // SourceRowWriter::columns lists.
    marks.fill(u"?"_s, SourceRowWriter::columns().size());
    return u"INSERT INTO TB_Source ("_s + SourceRowWriter::columns().join(u", "_s) + u") VALUES ("_s
        + marks.join(u", "_s) + u')';
}
} // namespace

class TestSourceRows : public QObject
{
    Q_OBJECT

private slots:
    void testSkuRows_data();
    void testSkuRows();
    void testItemWithoutSkus();
    void testArticleNumber_data();
    void testArticleNumber();
    void testStoredRowsAndListWriteBack();
    void testFailingAnswerStoresNothing_data();
    void testFailingAnswerStoresNothing();
    void testTitleCannotForgeRows();
};

void TestSourceRows::testSkuRows_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("propertiesName");
    QTest::addColumn<bool>("simple");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("skuText");
    // The alias shares the id pair 1627207:28320 with the first property, so the colour becomes
    // 深红. In simple mode, the SKU text is the other property, 尺码:XL.
    QTest::newRow("alias of the first property")
        << u"1627207:28320:深红"_s << RedXl << true << u"深红"_s << u"尺码:XL"_s;
    QTest::newRow("full SKU text when not simple") << u"1627207:28320:深红"_s << RedXl << false << u"深红"_s << RedXl;
    // The alias of the first property becomes the colour even when that property is the size; the
    // SKU text is then the colour category property.
    QTest::newRow("size first, with an alias")
        << u"20509:28315:小码;1627207:28341:墨黑"_s << u"20509:28315:尺码:S;1627207:28341:颜色分类:黑色"_s << true
        << u"小码"_s << u"颜色分类:黑色"_s;
    // Without an alias, the colour is taken from the 颜色分类 value, 红色, wherever that property
    // stands.
    QTest::newRow("size first, no alias: the colour category")
        << QString() << u"20509:28315:尺码:XL;1627207:28320:颜色分类:红色"_s << true << u"红色"_s << u"颜色分类:红色"_s;
    QTest::newRow("no alias, plain colour property")
        << QString() << u"1627207:3232:颜色:蓝"_s << true << u"蓝"_s << u"颜色:蓝"_s;
    // With a single property that is no colour, the colour stays empty and the SKU text is that
    // property.
    QTest::newRow("no alias, no colour property")
        << QString() << u"20509:28315:尺码:XL"_s << true << QString() << u"尺码:XL"_s;
    // The alias value id ab matches AB in properties_name, so the ids are compared without regard
    // to case.
    QTest::newRow("alias matched without regard to case")
        << u"1627207:ab:米白"_s << u"1627207:AB:颜色分类:白色"_s << true << u"米白"_s << u"颜色分类:白色"_s;
}

void TestSourceRows::testSkuRows()
{
    QFETCH(QString, alias);
    QFETCH(QString, propertiesName);
    QFETCH(bool, simple);
    QFETCH(QString, colour);
    QFETCH(QString, skuText);
    const QStringList lines
        = FlattenXml::FlattenXml(answer(item(u"1"_s, alias, QString(), sku(u"p"_s, propertiesName))));
    const QList<ItemRows::Item> items = ItemRows::readItems(lines, simple);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().rows.size(), 1);
    const ItemRows::Row& row = items.first().rows.first();
    QCOMPARE(row.color, colour);
    QCOMPARE(row.sku, skuText);
    QCOMPARE(row.num, u"3"_s);
    // Price and num come from the SKU (10.50 and 3), not from the item's 88.00 and 9, while
    // outer_id comes from the item.
    QCOMPARE(row.price, u"10.50"_s);
    QCOMPARE(row.outer_id, u"A01"_s);
    QCOMPARE(row.outer_id_sku, u"S1"_s);
    QCOMPARE(row.title, u"连衣裙"_s);
    QCOMPARE(row.is_fenxiao, u"0"_s);
}

void TestSourceRows::testItemWithoutSkus()
{
    const QList<ItemRows::Item> items
        = ItemRows::readItems(FlattenXml::FlattenXml(answer(item(u"5"_s, QString(), QString(), QString()))), true);
    // An item without SKUs still gives one row, taking num 9 and price 88.00 from the item itself.
    QCOMPARE(items.first().rows.size(), 1);
    const ItemRows::Row& row = items.first().rows.first();
    QCOMPARE(row.num, u"9"_s);
    QCOMPARE(row.price, u"88.00"_s);
    QCOMPARE(row.title, u"连衣裙"_s);
    QVERIFY(row.color.isEmpty() && row.sku.isEmpty() && row.outer_id_sku.isEmpty() && row.sku_id.isEmpty());
}

void TestSourceRows::testArticleNumber_data()
{
    QTest::addColumn<QString>("propsName");
    QTest::addColumn<QString>("oldcode");
    // oldcode is the value of the 货号 property, wherever it stands in props_name; without one it is
    // empty.
    QTest::newRow("last property") << u"20000:1:品牌:X;13021751:2:货号:H-88"_s << u"H-88"_s;
    QTest::newRow("middle property") << u"13021751:2:货号:K1;20000:1:品牌:X"_s << u"K1"_s;
    QTest::newRow("none") << u"20000:1:品牌:X"_s << QString();
}

void TestSourceRows::testArticleNumber()
{
    QFETCH(QString, propsName);
    QFETCH(QString, oldcode);
    QCOMPARE(ItemRows::oldcodeOf(propsName), oldcode);
}

void TestSourceRows::testStoredRowsAndListWriteBack()
{
    TempStore temp;
    ScriptedPrompt prompt;
    TADOMain store(prompt);
    QVERIFY(store.DataModuleCreate(temp.storeFile()));
    const QSqlDatabase db = store.db();
    // An unknown item, a known one with an unchanged status, and the same id in the target list.
    SqlUtil::exec(db, u"INSERT INTO TB_URL (Tag, num_iid) VALUES (0, '1')"_s);
    SqlUtil::exec(db,
                  u"INSERT INTO TB_URL (Tag, num_iid, outer_id, title, approve_status) VALUES "
                  u"(0, '2', 'OLD', '旧标题', 'onsale')"_s);
    SqlUtil::exec(db, u"INSERT INTO TB_URL (Tag, num_iid) VALUES (1, '1')"_s);

    // Item 1 has two SKUs and a title with an apostrophe and double quotes; item 2 has no SKUs and
    // a new title.
    const QString xml = answer(item(u"1"_s, QString(), u"13021751:2:货号:H8"_s,
                                    sku(u"1:2"_s, RedXl) + sku(u"1:3"_s, RedXl), u"O'Neil \"特价\" 外套"_s)
                               + item(u"2"_s, QString(), QString(), QString(), u"新标题"_s));
    SourceRowWriter::ProcessXML_Source(db, xml, true, insertSql());
    // Two SKU rows from item 1 and one row from item 2 give 3.
    QCOMPARE(SqlUtil::scalar(db, u"SELECT COUNT(*) FROM TB_Source"_s).toInt(), 3);
    // The title is passed as a bound value, so its quotes are compared as they are. Both SKU rows
    // carry the 货号 value H8, the simple SKU text and the SKU price.
    QCOMPARE(SqlUtil::scalar(db,
                             u"SELECT COUNT(*) FROM TB_Source WHERE title = ? AND oldcode = 'H8' "
                             u"AND sku = '尺码:XL' AND price = 10.5"_s,
                             {u"O'Neil \"特价\" 外套"_s})
                 .toInt(),
             2);
    // Item 1 had no code, so the answer's title and code A01 are written back to its Tag 0 row.
    QCOMPARE(SqlUtil::scalar(db, u"SELECT title FROM TB_URL WHERE Tag = 0 AND num_iid = '1'"_s).toString(),
             u"O'Neil \"特价\" 外套"_s);
    QCOMPARE(SqlUtil::scalar(db, u"SELECT outer_id FROM TB_URL WHERE Tag = 0 AND num_iid = '1'"_s).toString(),
             u"A01"_s);
    // A row whose code is known and whose status did not change keeps its title.
    QCOMPARE(SqlUtil::scalar(db, u"SELECT title FROM TB_URL WHERE num_iid = '2'"_s).toString(), u"旧标题"_s);
    // The Tag 1 row with the same id is left as it was.
    QCOMPARE(SqlUtil::scalar(db, u"SELECT title FROM TB_URL WHERE Tag = 1"_s).toString(), QString());
}

void TestSourceRows::testFailingAnswerStoresNothing_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("readable");
    // The first item is valid and the second has quantity abc, so the whole answer must fail even
    // though one item could be stored.
    QTest::newRow("quantity not a number")
        << answer(item(u"1"_s, QString(), QString(), sku(u"1:2"_s, RedXl))
                  + item(u"2"_s, QString(), QString(), sku(u"1:2"_s, RedXl, u"abc"_s)))
        << true;
    // </item> closes an element that is not open, so FlattenXml rejects the answer before anything
    // is written.
    QTest::newRow("malformed answer") << u"<items_list_get_response><items><item><num>1</item>"_s << false;
}

void TestSourceRows::testFailingAnswerStoresNothing()
{
    QFETCH(QString, xml);
    QFETCH(bool, readable);
    TempStore temp;
    ScriptedPrompt prompt;
    TADOMain store(prompt);
    QVERIFY(store.DataModuleCreate(temp.storeFile()));
    SqlUtil::exec(store.db(), u"INSERT INTO TB_URL (Tag, num_iid) VALUES (0, '1')"_s);
    bool storeFailed = false;
    bool unreadable = false;
    // Each case expects exactly one of the two exceptions. A store error counts only when its
    // message names quantity or num.
    try {
        SourceRowWriter::ProcessXML_Source(store.db(), xml, true, insertSql());
    } catch (const SqlUtil::SqlError& e) {
        storeFailed = e.message.contains(u"quantity"_s) || e.message.contains(u"num"_s);
    } catch (const FlattenXml::XmlError&) {
        unreadable = true;
    }
    QCOMPARE(storeFailed, readable);
    QCOMPARE(unreadable, !readable);
    // One answer, one transaction: nothing of it stays, the item facts included.
    QCOMPARE(SqlUtil::scalar(store.db(), u"SELECT COUNT(*) FROM TB_Source"_s).toInt(), 0);
    QCOMPARE(SqlUtil::scalar(store.db(), u"SELECT outer_id FROM TB_URL"_s).toString(), QString());
}

void TestSourceRows::testTitleCannotForgeRows()
{
    // A seller's title holding line breaks, another field's marker and an item separator.
    const QString forged = u"外套&#13;&#10;&lt;num_iid&gt;=666&#13;&#10;&lt;num&gt;=9999&#13;&#10;item"_s
        + QString(54, u'-') + u"&#13;&#10;&lt;num_iid&gt;=777&#13;&#10;&lt;num&gt;=5&#13;&#10;&lt;price&gt;=1"_s;
    const QStringList lines = FlattenXml::FlattenXml(
        answer(item(u"1"_s, QString(), QString(), QString(), forged) + item(u"2"_s, QString(), QString(), QString())));
    const QList<ItemRows::Item> items = ItemRows::readItems(lines, true);
    // Two items, not four: the markers stay inside item 1's title, and the item keeps its own id
    // 1, one row and num 9.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).num_iid, u"1"_s);
    QCOMPARE(items.at(0).rows.size(), 1);
    QCOMPARE(items.at(0).rows.at(0).num, u"9"_s);
    // The title keeps the markers as text with its line breaks gone.
    QVERIFY(items.at(0).title.startsWith(u"外套<num_iid>=666<num>=9999item"_s));
    QCOMPARE(items.at(1).num_iid, u"2"_s);
}

QTEST_GUILESS_MAIN(TestSourceRows)
#include "tst_sourcerows.moc"
