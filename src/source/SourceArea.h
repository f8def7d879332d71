#pragma once

#include <QTabWidget>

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
    explicit SourceArea(QWidget* parent);

    ReportListModel* sourceModel() const { return m_sourceModel; }
    ReportListModel* priceModel() const { return m_priceModel; }
    ReportListModel* stockModel() const { return m_stockModel; }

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
    QWidget* buildPricePage();
    QWidget* buildStockPage();

    ReportListModel* m_sourceModel;
    ReportListModel* m_priceModel;
    ReportListModel* m_stockModel;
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
