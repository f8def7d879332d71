// The import's preview dialog: the selector reads the file again, the table and the warning follow it, and the
// buttons answer the preview.
#include "common/CsvImportPreview.h"
#include "support/NamedChild.h"
#include "widgets/CsvImportDialog.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// "日本語テキスト,5" CR LF "ｱｲｳ,3" in Shift-JIS.
const QByteArray ShiftJis("\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67,5\r\n\xB1\xB2\xB3,3\r\n");
// The question that both tests pass to the preview and expect the dialog to show.
const QString Question = u"请确认是否要从文件导入商品价格数据?"_s;
} // namespace

class TestCsvImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void testChoosingAnEncodingReadsAgain();
    void testButtons_data();
    void testButtons();
};

// Checks that the dialog's widgets, found by object name, reflect the preview, and that picking an
// encoding in the combo box re-reads the file into the same table.
void TestCsvImportDialog::testChoosingAnEncodingReadsAgain()
{
    CsvImportPreview preview(u"/home/店/价格.csv"_s, ShiftJis, {u"主商家编码"_s, u"价格"_s}, Question);
    CsvImportDialog dialog(preview);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), u"导入预览"_s);
    QCOMPARE(namedChild<QLabel>(&dialog, u"_FileName"_s)->text(), u"价格.csv"_s);
    QCOMPARE(namedChild<QLabel>(&dialog, u"_Question"_s)->text(), Question);
    auto* encodings = namedChild<QComboBox>(&dialog, u"_Encoding"_s);
    QStringList labels;
    for (int i = 0; i < encodings->count(); ++i)
        labels << encodings->itemText(i);
    // Only the first two labels are fixed; the rest depend on which converters this machine has.
    QCOMPARE(labels.mid(0, 2), QStringList({u"UTF-8"_s, u"GBK/GB18030"_s}));
    QCOMPARE(encodings->currentText(), u"GBK/GB18030"_s);
    auto* warning = namedChild<QLabel>(&dialog, u"_Warning"_s);
    // The Shift-JIS bytes are detected as GBK with a warning, so the warning label starts visible.
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->text(), preview.warning());
    // The model pointer is taken before the switch, so the later checks prove the table refreshes
    // in place.
    const QAbstractItemModel* lines = namedChild<QTableView>(&dialog, u"_PreviewLines"_s)->model();
    QCOMPARE(lines->headerData(0, Qt::Horizontal).toString(), u"主商家编码"_s);

    const int shiftJis = encodings->findText(u"Shift-JIS (日文)"_s);
    if (shiftJis < 0)
        QSKIP("no Shift-JIS converter here");
    // Changing the combo index alone must set the preview's encoding; there is no separate apply
    // step.
    encodings->setCurrentIndex(shiftJis);
    QCOMPARE(preview.encoding(), Csv::Encoding::ShiftJis);
    QCOMPARE(lines->index(0, 0).data().toString(), u"日本語テキスト"_s);
    QCOMPARE(lines->index(1, 0).data().toString(), u"ｱｲｳ"_s);
    // In Shift-JIS every line decodes and reads plausibly, so the warning hides.
    QVERIFY(!warning->isVisible());
    // Two lines fit under the preview cap, so the summary gives only the total.
    QCOMPARE(namedChild<QLabel>(&dialog, u"_Summary"_s)->text(), u"共 2 行:"_s);
}

// One row per button: its object name and the dialog result its click must produce.
void TestCsvImportDialog::testButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("导入") << u"_Import"_s << int(QDialog::Accepted);
    QTest::newRow("取消") << u"_Cancel"_s << int(QDialog::Rejected);
}

void TestCsvImportDialog::testButtons()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    CsvImportPreview preview(u"p.csv"_s, QByteArray("A,1\r\n"), {}, Question);
    CsvImportDialog dialog(preview);
    dialog.show();
    auto* pressed = namedChild<QPushButton>(&dialog, button);
    // The visible captions are checked too, so the object name and the label stay paired.
    QCOMPARE(pressed->text(), button == u"_Import"_s ? u"导入"_s : u"取消"_s);
    pressed->click();
    QCOMPARE(dialog.result(), result);
    // Either button closes the dialog as well as setting its result.
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestCsvImportDialog)
#include "tst_csvimportdialog.moc"
