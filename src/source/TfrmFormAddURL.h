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
class ShopSearch;

// Adds items to one group of an item list by their page addresses, pasted one per line or found by the
// shop search (ShopSearch) of the panel above them.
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

    ShopSearch* search() const { return m_search; }

public slots:
    // "取消" and Escape: a search sends no further page.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSearchPanel();
    void readSearchSettings();
    void AddURLClick();
    // "搜索".
    void SearchClick();
    void updateTotal();
    void placeBusyPanel();
    void toggleDebugView();

    AppContext& m_ctx;
    BusyPanel* m_busy;
    ShopSearch* m_search;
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
