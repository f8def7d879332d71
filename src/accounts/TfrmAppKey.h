#pragma once

#include <QDialog>
#include <QPointer>

class AppContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "配置淘宝授权证书": chooses between the built-in app key and a custom one. The confirm step lives in
// AppKeyConfig.
class TfrmAppKey : public QDialog
{
    Q_OBJECT

public:
    TfrmAppKey(AppContext& ctx, QWidget* parent);

    // Shows the dialog modally, then rebuilds the container address from the app key in use, whatever
    // the result.
    int showModal();
    // Not while the keychain is keeping the secret: the configuration may be stored yet.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void CheckClick();
    void OKClick();
    void OpenPlatformClick();
    void setWaiting(bool waiting);

    AppContext& m_ctx;
    QCheckBox* m_check;
    QLineEdit* m_appKey;
    QLineEdit* m_appSecret;
    QLabel* m_link;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    // The confirm that waits for the keychain; deleting it cancels that confirm.
    QPointer<QObject> m_attempt;
};
