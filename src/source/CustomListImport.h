#pragma once

#include "common/Csv.h"
#include "common/WorkCoordinator.h"
#include "source/CustomList.h"

#include <QObject>
#include <QStringList>

#include <memory>

class AppContext;
class PreparedStatement;
class QTimer;

// "导入商品价格列表..." / "导入商品库存列表...": a CSV file into a custom list, on the source busy panel.
// The lines go in slices, one transaction each, across turns of the event loop, so a file of a hundred
// thousand lines neither freezes the window nor takes a transaction per line. A bad line stops the import
// where it stands: the lines before it stay imported (and in replace mode the old rows stay deleted).
class CustomListImport : public QObject
{
    Q_OBJECT

public:
    // Lines per slice.
    static constexpr int SliceLines = 4000;

    CustomListImport(AppContext& ctx, CustomList::Kind kind, QObject* parent = nullptr);
    ~CustomListImport() override;

    // The command: file dialog, the preview (where the seller may choose the file's encoding and answers
    // whether to import), then the import. The caller asks the coordinator first: an import changes the list.
    void ImportClick(bool append);
    // The import of a chosen file in its detected encoding, without dialog and preview.
    void importFile(const QString& path, bool append);
    // The import of a file's text as read.
    void importText(Csv::Text text, bool append);

    bool isRunning() const { return m_running; }
    // Lines imported by the running or last import.
    int imported() const { return m_imported; }

signals:
    // The import ended (done or stopped): the list is to be loaded anew without a keyword.
    void finished();

private:
    // A load of the source side as the coordinator knows it: the lists of the side wait for it.
    WorkCoordinator::Work work() const;
    QString progressCaption(int line) const;
    void importSlice();
    void stop(const QString& error);
    void failed(int imported, const QString& error);

    AppContext& m_ctx;
    CustomList m_list;
    QTimer* m_sliceTimer;
    Csv::Text m_file;
    int m_next = 0;
    int m_imported = 0;
    bool m_append = false;
    bool m_running = false;
};
