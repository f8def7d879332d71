#pragma once

#include "sync/NoticeConfig.h"

#include <QDialog>
#include <QPointer>

class AppContext;
class NoticeSender;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "设置同步计划": the interval in minutes and the two halves of a run (NM 100, 101, 102), and where the plan's
// notices go ("同步通知", NoticeConfig). Every showing reloads the stored settings; "确定" stores them all and
// closes, "取消" and Esc close without (a save still waiting for the keychain is dropped).
class TfrmSyncConfig : public QDialog
{
    Q_OBJECT

public:
    TfrmSyncConfig(AppContext& ctx, QWidget* parent);

    // Shows the dialog modally.
    int showModal();
    // The kept notice address and secret are still being read: their fields wait for them.
    bool isReadingNotices() const { return m_reading; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildNoticeGroup();
    void load();
    QWidget* buildGuardGroup();
    void showNotices(const NoticeConfig::Fields& fields);
    NoticeConfig::Fields typedNotices() const;
    void noticeKindChosen();
    void focusField(NoticeConfig::Field field);
    void OKClick();
    void NoticeTestClick();

    AppContext& m_ctx;
    NoticeConfig m_notices;
    NoticeSender* m_sender;
    QSpinBox* m_minute;
    QCheckBox* m_downloadSource;
    QCheckBox* m_uploadObject;
    QSpinBox* m_guardZero = nullptr;
    QSpinBox* m_guardChange = nullptr;
    QComboBox* m_noticeKind;
    QLineEdit* m_noticeAddress;
    QLineEdit* m_noticeSecret;
    QCheckBox* m_noticeDaily;
    QPushButton* m_noticeTest;
    QPushButton* m_ok;
    QFormLayout* m_noticeForm = nullptr;
    // What this showing waits for - the kept secrets, a test's answer, a save - answers only while it lives:
    // hiding the dialog drops them.
    QPointer<QObject> m_showing;
    bool m_reading = false;
    bool m_testing = false;
};
