#pragma once

#include <QTabWidget>

class AppContext;
class CustomListPage;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportListModel;
class ReportListView;

// The source page control of the main window: the downloaded source list, the custom price list and
// the custom stock list, each with its totals bar. Collapsed, only the first tab's totals bar shows.
class SourceArea : public QTabWidget
{
    Q_OBJECT

public:
    SourceArea(AppContext& ctx, QWidget* parent);

    ReportListModel* sourceModel() const { return m_sourceModel; }
    CustomListPage* pricePage() const { return m_pricePage; }
    CustomListPage* stockPage() const { return m_stockPage; }

    bool isListShown() const { return m_listShown; }
    void setListShown(bool shown);

    QLabel* totalsLabel() const { return m_totals; }
    QLabel* updateLabel() const { return m_updateTime; }
    QCheckBox* simpleSkuOption() const { return m_simpleSku; }
    ReportListView* sourceView() const { return m_sourceView; }
    // The filter options, by their ids 0 to 3 (SourceList::Filter).
    QButtonGroup* filterGroup() const { return m_filters; }
    int filter() const;
    QLineEdit* keywordEdit() const { return m_keyword; }
    QPushButton* searchButton() const { return m_search; }

private:
    QWidget* buildSourcePage();

    ReportListModel* m_sourceModel;
    CustomListPage* m_pricePage;
    CustomListPage* m_stockPage;
    QWidget* m_filterBar = nullptr;
    ReportListView* m_sourceView = nullptr;
    QWidget* m_totalsBar = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_updateTime = nullptr;
    QCheckBox* m_simpleSku = nullptr;
    QButtonGroup* m_filters = nullptr;
    QLineEdit* m_keyword = nullptr;
    QPushButton* m_search = nullptr;
    bool m_listShown = true;
};
