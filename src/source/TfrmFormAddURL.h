#pragma once

#include "source/ListTag.h"

#include <QDialog>

class AppContext;
class BusyPanel;
class BusyPanelWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Adds items to one group of an item list by their page addresses, pasted one per line. The shop-search
// panel above the addresses shows its controls; its search is not built yet.
class TfrmFormAddURL : public QDialog
{
    Q_OBJECT

public:
    TfrmFormAddURL(AppContext& ctx, QWidget* parent);
    ~TfrmFormAddURL() override;

    // The showing steps: remembered search settings of the list, an empty address list.
    void setupFor(ListTag listTag, qint64 groupId, const QString& caption, bool searchPanelShown);
    // setupFor, then shows the window modally; true when items were added.
    bool openFor(ListTag listTag, qint64 groupId, const QString& caption, bool searchPanelShown);

    // The captions of the four shop types, by the index that is stored.
    static QStringList shopTypeCaptions();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSearchPanel();
    void readSearchSettings();
    void AddURLClick();
    void updateTotal();
    void placeBusyPanel();
    void toggleDebugView();

    AppContext& m_ctx;
    BusyPanel* m_busy;
    BusyPanelWidget* m_busyWidget = nullptr;
    QWidget* m_searchPanel = nullptr;
    QComboBox* m_shopType = nullptr;
    QLineEdit* m_shopUrl = nullptr;
    QLineEdit* m_shopKeyword = nullptr;
    QPlainTextEdit* m_urlList = nullptr;
    QPlainTextEdit* m_debugView = nullptr;
    QLabel* m_total = nullptr;
    ListTag m_tag = ListTag::Source;
    qint64 m_groupId = 0;
};
