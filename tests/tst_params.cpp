#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestParams : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testSetParamStoresValueUnchanged_data();
    void testSetParamStoresValueUnchanged();
    void testSetParamOnMissingNumber();
    void testGetParamOnMissingNumber();
    void testEnsureParamKeepsExistingRow();
    void testIntParam_data();
    void testIntParam();

private:
    std::unique_ptr<TempStore> m_temp;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<TADOMain> m_store;
};

void TestParams::init()
{
    m_temp = std::make_unique<TempStore>();
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_store = std::make_unique<TADOMain>(*m_prompt);
    QVERIFY2(m_store->DataModuleCreate(m_temp->storeFile()), qPrintable(m_prompt->last().text));
}

void TestParams::cleanup()
{
    m_store.reset();
    m_prompt.reset();
    m_temp.reset();
}

void TestParams::testSetParamStoresValueUnchanged_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("single quote") << u"O'Neil's 店"_s;
    QTest::newRow("sql text") << u"x'; DROP TABLE _Parameter; --"_s;
    QTest::newRow("wildcards and separators") << u"50%_a,b;c"_s;
    QTest::newRow("empty") << QString();
}

void TestParams::testSetParamStoresValueUnchanged()
{
    QFETCH(QString, value);
    QVERIFY(m_store->params().SetParam(ParamNo::SourceGroups, value));
    QCOMPARE(m_store->params().GetParam(ParamNo::SourceGroups), value);
    QVERIFY(SqlUtil::tableExists(m_store->db(), u"_Parameter"_s));
}

void TestParams::testSetParamOnMissingNumber()
{
    // A number no store holds.
    const auto missing = static_cast<ParamNo>(12345);
    const QString before = TempStore::dumpSchemaAndRows(m_store->db());
    QVERIFY(m_store->params().SetParam(missing, u"value"_s));
    QCOMPARE(TempStore::dumpSchemaAndRows(m_store->db()), before);
    QVERIFY(!m_store->params().ParamExists(missing));
}

void TestParams::testGetParamOnMissingNumber()
{
    const auto missing = static_cast<ParamNo>(777);
    QVERIFY(!m_store->params().ParamExists(missing));
    QCOMPARE(m_store->params().GetParam(missing), QString());
}

void TestParams::testEnsureParamKeepsExistingRow()
{
    QVERIFY(m_store->params().EnsureParam(ParamNo::SimpleSku, u"1"_s, u"使用简易sku(尺码)"_s));
    QCOMPARE(m_store->params().GetParam(ParamNo::SimpleSku), u"1"_s);
    QVERIFY(m_store->params().SetParam(ParamNo::SimpleSku, u"0"_s));
    QVERIFY(m_store->params().EnsureParam(ParamNo::SimpleSku, u"1"_s, u"使用简易sku(尺码)"_s));
    QCOMPARE(m_store->params().GetParam(ParamNo::SimpleSku), u"0"_s);
    QCOMPARE(SqlUtil::scalar(m_store->db(), u"SELECT COUNT(*) FROM _Parameter WHERE NM = 6"_s).toInt(), 1);
}

void TestParams::testIntParam_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << u"45"_s << 45;
    QTest::newRow("blanks around") << u" 3 "_s << 3;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("not a number") << u"abc"_s << -1;
}

void TestParams::testIntParam()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    QVERIFY(m_store->params().SetParam(ParamNo::SyncInterval, stored));
    QCOMPARE(m_store->params().GetIntParam(ParamNo::SyncInterval, -1), expected);
}

QTEST_GUILESS_MAIN(TestParams)
#include "tst_params.moc"
