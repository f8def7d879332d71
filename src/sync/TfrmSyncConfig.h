#pragma once

#include <QDialog>

class AppContext;
class QCheckBox;
class QSpinBox;

// "设置同步计划": the interval in minutes and the two halves of a run (NM 100, 101, 102). Every showing
// reloads the stored settings; "确定" stores them (SyncSettings) and closes, "取消" and Esc close without.
class TfrmSyncConfig : public QDialog
{
    Q_OBJECT

public:
    TfrmSyncConfig(AppContext& ctx, QWidget* parent);

    // Shows the dialog modally.
    int showModal();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void OKClick();

    AppContext& m_ctx;
    QSpinBox* m_minute;
    QCheckBox* m_downloadSource;
    QCheckBox* m_uploadObject;
};
