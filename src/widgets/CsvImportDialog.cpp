/*
 * Shows a CSV preview dialog around a CsvImportPreview. It lists the file name and the encodings
 * the preview offers, and shows the preview's model in a read-only table, its summary, a warning
 * and a question. Choosing an encoding hands it to the preview and then refreshes the texts and
 * column widths from it. The dialog keeps a reference to the preview, which must outlive it.
 * Accept and reject come from the 导入 and 取消 buttons.
 */
#include "widgets/CsvImportDialog.h"

#include "common/CsvImportPreview.h"
#include "widgets/WidgetUtil.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
// Upper bound in pixels for a preview column after it is sized to its contents.
constexpr int MaxColumnWidth = 260;
}

CsvImportDialog::CsvImportDialog(CsvImportPreview& preview, QWidget* parent)
    : QDialog(parent)
    , m_preview(preview)
    , m_encodings(named(new QComboBox(this), u"_Encoding"_s))
    , m_summary(named(new QLabel(this), u"_Summary"_s))
    , m_lines(named(new QTableView(this), u"_PreviewLines"_s))
    , m_warning(named(new QLabel(this), u"_Warning"_s))
{
    setObjectName(u"frmCsvImport"_s);
    setWindowTitle(CsvImportPreview::title());
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    auto* file = named(new QLabel(preview.fileName(), this), u"_FileName"_s);
    file->setToolTip(preview.filePath());
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(u"文件:"_s, file);
    for (Csv::Encoding encoding : preview.encodings())
        m_encodings->addItem(Csv::label(encoding), int(encoding));
    // If the preview's current encoding is not among the offered ones, findData gives -1 and
    // nothing is selected.
    m_encodings->setCurrentIndex(m_encodings->findData(int(preview.encoding())));
    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(m_encodings);
    encodingRow->addWidget(new QLabel(u"(自动识别为 "_s + Csv::label(preview.detected()) + u')', this));
    encodingRow->addStretch(1);
    form->addRow(u"文件编码:"_s, encodingRow);
    layout->addLayout(form);

    layout->addWidget(m_summary);
    // The table shows the preview's own model, so a new reading of the file appears without
    // another setModel.
    m_lines->setModel(&preview.model());
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setSelectionMode(QAbstractItemView::NoSelection);
    m_lines->setWordWrap(false);
    m_lines->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows one font line plus 8 pixels high keep every row the same height, whatever the
    // cells hold.
    m_lines->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_lines->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_lines, 1);

    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(u"color: #c00000;"_s);
    layout->addWidget(m_warning);
    layout->addWidget(named(new QLabel(preview.question(), this), u"_Question"_s));

    auto* buttons = new QDialogButtonBox(this);
    auto* import = named(buttons->addButton(u"导入"_s, QDialogButtonBox::AcceptRole), u"_Import"_s);
    named(buttons->addButton(u"取消"_s, QDialogButtonBox::RejectRole), u"_Cancel"_s);
    import->setDefault(true);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only after the first selection is made, so setting it up does not trigger a second
    // reading; the constructor fills the texts itself.
    connect(m_encodings, &QComboBox::currentIndexChanged, this, &CsvImportDialog::encodingChosen);
    showTexts();
}

void CsvImportDialog::encodingChosen(int index)
{
    // The combo reports -1 when it has no current item; there is no encoding to apply then.
    if (index < 0)
        return;
    m_preview.setEncoding(Csv::Encoding(m_encodings->itemData(index).toInt()));
    showTexts();
}

void CsvImportDialog::showTexts()
{
    m_summary->setText(m_preview.summary());
    const QString warning = m_preview.warning();
    m_warning->setText(warning);
    // Hidden when empty so an empty warning takes no room.
    m_warning->setVisible(!warning.isEmpty());
    // A long field (a title) would push the others out of sight.
    m_lines->resizeColumnsToContents();
    for (int column = 0; column < m_preview.model().columnCount(); ++column)
        m_lines->setColumnWidth(column, std::min(m_lines->columnWidth(column), MaxColumnWidth));
}
