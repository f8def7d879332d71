#pragma once

#include <QDialog>

class CsvImportPreview;
class QComboBox;
class QLabel;
class QTableView;

// "导入预览": a CSV file before it is imported, as CsvImportPreview reads it. Choosing another encoding in
// "文件编码" reads the file again; 导入 accepts the dialog, and the import takes the encoding chosen last.
class CsvImportDialog : public QDialog
{
    Q_OBJECT

public:
    CsvImportDialog(CsvImportPreview& preview, QWidget* parent = nullptr);

private:
    void encodingChosen(int index);
    void showTexts();

    CsvImportPreview& m_preview;
    QComboBox* m_encodings;
    QLabel* m_summary;
    QTableView* m_lines;
    QLabel* m_warning;
};
