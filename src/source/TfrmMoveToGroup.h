#pragma once

#include "source/ListTag.h"

#include <QDialog>
#include <QList>

class AppContext;
class QComboBox;

// "移动到组...": moves the given items of one list to a group chosen from that list's groups.
class TfrmMoveToGroup : public QDialog
{
    Q_OBJECT

public:
    TfrmMoveToGroup(AppContext& ctx, QWidget* parent);

    // Fills the group list for the list tag and keeps the items to move; the first group is preselected.
    void setupFor(ListTag listTag, const QList<qint64>& keys);
    // setupFor, then shows the dialog modally; true when the items were moved.
    bool openFor(ListTag listTag, const QList<qint64>& keys);

private:
    void OKClick();

    AppContext& m_ctx;
    QComboBox* m_groups;
    ListTag m_tag = ListTag::Source;
    QList<qint64> m_keys;
};
