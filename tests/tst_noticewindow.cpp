// The notices' part of "设置同步计划": what it shows of the kept settings, what "确定" refuses and stores, and the
// test notice sent with what is typed.
#include "FakeMarket.h"
#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "store/TADOMain.h"
#include "support/NamedChild.h"
#include "support/NoticeSettingsRun.h"
#include "support/TestContext.h"
#include "sync/NoticeConfig.h"
#include "sync/NoticeSender.h"
#include "sync/NoticeSettings.h"
#include "sync/TfrmSyncConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString Saved = u"设置同步计划完成,请确认."_s;
const QString DingTalkSecret = u"SEC0123456789abcdef"_s;
} // namespace

class TestNoticeWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testShowsKeptSettings();
    void testRefusesBadFields_data();
    void testRefusesBadFields();
    void testSavesWithPlanSettings();
    void testKeptAddressUnreadable();
    void testTestNotice_data();
    void testTestNotice();

private:
    bool saveNotices(const NoticeSettings::Changes& changes);
    NoticeSettings::Read readTarget();
    // Shows the dialog and waits until it shows the kept address and secret.
    void showDialog();
    void chooseKind(NoticeKind kind);
    void clickOk();

    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<TfrmSyncConfig> m_dialog;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_secret = nullptr;
    QCheckBox* m_daily = nullptr;
    QPushButton* m_testButton = nullptr;
};

void TestNoticeWindow::init()
{
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
    m_dialog = std::make_unique<TfrmSyncConfig>(m_test->ctx(), nullptr);
    m_kind = namedChild<QComboBox>(m_dialog.get(), u"_NoticeKind"_s);
    m_address = namedChild<QLineEdit>(m_dialog.get(), u"_NoticeAddress"_s);
    m_secret = namedChild<QLineEdit>(m_dialog.get(), u"_NoticeSecret"_s);
    m_daily = namedChild<QCheckBox>(m_dialog.get(), u"_NoticeDaily"_s);
    m_testButton = namedChild<QPushButton>(m_dialog.get(), u"_NoticeTest"_s);
}

void TestNoticeWindow::cleanup()
{
    m_dialog.reset();
    m_test.reset();
}

bool TestNoticeWindow::saveNotices(const NoticeSettings::Changes& changes)
{
    return saveNoticeSettings(*m_test, changes);
}

NoticeSettings::Read TestNoticeWindow::readTarget()
{
    return readNoticeTarget(*m_test);
}

void TestNoticeWindow::showDialog()
{
    m_dialog->show();
    QTRY_VERIFY(!m_dialog->isReadingNotices());
}

void TestNoticeWindow::chooseKind(NoticeKind kind)
{
    m_kind->setCurrentIndex(m_kind->findData(int(kind)));
}

void TestNoticeWindow::clickOk()
{
    QTest::mouseClick(namedChild<QPushButton>(m_dialog.get(), u"_OK"_s), Qt::LeftButton);
}

void TestNoticeWindow::testShowsKeptSettings()
{
    QCOMPARE(namedChild<QGroupBox>(m_dialog.get(), u"_GroupNotice"_s)->title(), u"同步通知"_s);
    QStringList kinds;
    for (int i = 0; i < m_kind->count(); ++i)
        kinds << m_kind->itemText(i);
    QCOMPARE(kinds,
             (QStringList{u"不发送通知"_s, u"钉钉群机器人"_s, u"企业微信群机器人"_s, u"飞书群机器人"_s,
                          u"其他地址(JSON POST)"_s}));

    // A store that never saved a receiver: nothing to fill in.
    showDialog();
    QCOMPARE(m_kind->currentText(), u"不发送通知"_s);
    QVERIFY(!m_address->isEnabled());
    QVERIFY(!m_testButton->isEnabled());
    QVERIFY(!m_daily->isEnabled());
    m_dialog->reject();

    const QString address = u"https://oapi.dingtalk.com/robot/send?access_token=abc"_s;
    QVERIFY(saveNotices({NoticeKind::DingTalk, true, address, DingTalkSecret}));
    showDialog();
    QTRY_COMPARE(m_address->text(), address);
    QCOMPARE(m_kind->currentText(), u"钉钉群机器人"_s);
    QCOMPARE(m_secret->text(), DingTalkSecret);
    QCOMPARE(m_secret->echoMode(), QLineEdit::Password);
    QVERIFY(m_daily->isChecked());
    QVERIFY(m_address->isEnabled());
    QVERIFY(m_testButton->isEnabled());
    auto* form = qobject_cast<QFormLayout*>(m_secret->parentWidget()->layout());
    QVERIFY(form);
    QCOMPARE(qobject_cast<QLabel*>(form->labelForField(m_secret))->text(), u"加签密钥(可选)"_s);
    QCOMPARE(qobject_cast<QLabel*>(form->labelForField(m_address))->text(), u"通知地址"_s);
    QVERIFY(m_secret->isVisible());

    // The secret is asked for the robots that sign only.
    chooseKind(NoticeKind::WeCom);
    QVERIFY(!m_secret->isVisible());
    QCOMPARE(m_address->placeholderText(), u"https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=..."_s);
    chooseKind(NoticeKind::Feishu);
    QVERIFY(m_secret->isVisible());
    QVERIFY(m_test->prompt().entries().isEmpty());
}

void TestNoticeWindow::testRefusesBadFields_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no address") << int(NoticeKind::WeCom) << QString() << QString() << u"请输入通知地址."_s
                                << u"_NoticeAddress"_s;
    QTest::newRow("not a web address") << int(NoticeKind::Json) << u"ftp://files.example/hook"_s << QString()
                                       << u"通知地址不正确,应是以 http:// 或 https:// 开头的完整网址."_s
                                       << u"_NoticeAddress"_s;
    QTest::newRow("not a DingTalk secret")
        << int(NoticeKind::DingTalk) << u"https://oapi.dingtalk.com/robot/send?access_token=1"_s << u"abc"_s
        << u"钉钉机器人的加签密钥应以 SEC 开头."_s << u"_NoticeSecret"_s;
}

void TestNoticeWindow::testRefusesBadFields()
{
    QFETCH(int, kind);
    QFETCH(QString, address);
    QFETCH(QString, secret);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    showDialog();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    chooseKind(NoticeKind(kind));
    m_address->setText(address);
    m_secret->setText(secret);
    clickOk();
    QCOMPARE(m_test->prompt().texts(), QStringList{message});
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Warning);
    // The dialog stays, at the field to correct, and nothing is stored.
    QVERIFY(m_dialog->isVisible());
    QTRY_VERIFY(namedChild<QLineEdit>(m_dialog.get(), focus)->hasFocus());
    QVERIFY(!m_test->ctx().store().params().ParamExists(ParamNo::NoticeKind));
    QVERIFY(namedChild<QPushButton>(m_dialog.get(), u"_OK"_s)->isEnabled());
}

void TestNoticeWindow::testSavesWithPlanSettings()
{
    showDialog();
    namedChild<QSpinBox>(m_dialog.get(), u"_Minute"_s)->setValue(15);
    chooseKind(NoticeKind::Feishu);
    m_address->setText(u" https://open.feishu.cn/open-apis/bot/v2/hook/h1 "_s);
    m_secret->setText(u"fs-secret"_s);
    m_daily->setChecked(true);
    clickOk();
    QTRY_VERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_test->prompt().texts(), QStringList{Saved});
    const Params& params = m_test->ctx().store().params();
    QCOMPARE(params.GetParam(ParamNo::SyncInterval), u"15"_s);
    QCOMPARE(params.GetParam(ParamNo::NoticeKind), u"3"_s);
    QCOMPARE(params.GetParam(ParamNo::NoticeDailySummary), u"1"_s);
    const NoticeSettings::Read read = readTarget();
    QCOMPARE(read.target.address, u"https://open.feishu.cn/open-apis/bot/v2/hook/h1"_s);
    QCOMPARE(read.target.secret, u"fs-secret"_s);

    // Saved again unchanged: the keychain is not written to again.
    m_test->keychain().clearLog();
    m_test->prompt().clear();
    showDialog();
    QTRY_COMPARE(m_address->text(), read.target.address);
    clickOk();
    QTRY_VERIFY(!m_dialog->isVisible());
    QCOMPARE(m_test->prompt().texts(), QStringList{Saved});
    QVERIFY(!m_test->keychain().log().join(u'\n').contains(u"write"_s));
}

void TestNoticeWindow::testKeptAddressUnreadable()
{
    const QString address = u"https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k"_s;
    QVERIFY(saveNotices({NoticeKind::WeCom, false, address, std::nullopt}));
    m_test->keychain().failReads(u"/notice:address"_s);
    showDialog();
    QTRY_COMPARE(
        m_test->prompt().texts(),
        QStringList{NoticeConfig::readFailedMessage(u"无法读取通知地址: "_s + MemoryKeychain::failureReason())});
    QVERIFY(m_address->text().isEmpty());
    QVERIFY(m_address->isEnabled());

    // Left empty, the kept address stays as it is; the rest is saved.
    m_daily->setChecked(true);
    clickOk();
    QTRY_VERIFY(!m_dialog->isVisible());
    m_test->keychain().failReads(QString());
    const NoticeSettings::Read read = readTarget();
    QCOMPARE(read.target.address, address);
    QVERIFY(NoticeSettings::dailySummary(m_test->ctx().store().params()));
}

void TestNoticeWindow::testTestNotice_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("taken") << u"wecom"_s << NoticeConfig::testSentMessage();
    QTest::newRow("failed: tried once") << u"fail/wecom"_s << u"通知发送失败: 服务器回答 HTTP 500"_s;
}

void TestNoticeWindow::testTestNotice()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    fakemarket::FakeMarket market;
    QVERIFY(market.listen());
    showDialog();
    chooseKind(NoticeKind::WeCom);
    m_address->setText(market.robotUrl(path));
    QTest::mouseClick(m_testButton, Qt::LeftButton);
    // No second test while the first is on its way.
    QVERIFY(!m_testButton->isEnabled());
    QTRY_COMPARE(m_test->prompt().texts(), QStringList{message});
    QVERIFY(m_testButton->isEnabled());
    QCOMPARE(market.robotNotices().size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(market.robotNotices().first().body).object();
    QCOMPARE(body.value(u"text"_s).toObject().value(u"content"_s).toString(),
             NoticeSender::testTitle() + u'\n' + NoticeSender::testText());
    // What was typed is not saved by a test.
    QVERIFY(!m_test->ctx().store().params().ParamExists(ParamNo::NoticeKind));
}

QTEST_MAIN(TestNoticeWindow)
#include "tst_noticewindow.moc"
