#include "store/DataFolderIdentity.h"

#include "common/Prompt.h"
#include "store/Params.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace DataFolderIdentity {

namespace {

bool sameFolder(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

// Whether the folder still holds a store: then the one opened now is a copy, or the original was copied
// back; otherwise it was moved.
bool holdsStore(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(u"TBData/TBData.db"_s)).isFile();
}

} // namespace

QString folderKey(const QString& dataFolder)
{
    const QFileInfo info(dataFolder);
    const QString canonical = info.canonicalFilePath();
    return QDir::toNativeSeparators(canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical);
}

QString copyQuestion(const QString& originalFolder, const QString& folder)
{
    return u"本程序的数据文件夹换了位置:\r\n原来: "_s + originalFolder + u"\r\n现在: "_s + folder
        + u"\r\n原来的位置仍有数据文件.现在这个文件夹是复制出来的副本吗?\r\n"_s
          u"选\"是\": 这是副本,它在系统钥匙串中另存一份自己的密码,原来的数据文件夹不受影响.\r\n"_s
          u"选\"否\": 这是移动过来的,继续使用原来保存的密码."_s;
}

Outcome check(TADOMain& store, Prompt& prompt, const QString& dataFolder)
{
    const Params& params = store.params();
    const QString folder = folderKey(dataFolder);
    QString recorded;
    if (!StoreGuard::run(prompt, [&] { recorded = params.GetParam(ParamNo::DataFolder); }))
        return Outcome::Failed;
    if (!recorded.isEmpty() && sameFolder(recorded, folder))
        return Outcome::Same;

    Outcome outcome = Outcome::Same;
    if (!recorded.isEmpty())
        outcome = holdsStore(recorded) && prompt.ask(copyQuestion(recorded, folder)) ? Outcome::Copied : Outcome::Moved;
    const bool stored = StoreGuard::run(prompt, [&] {
        StoreTransaction::run(store.db(), [&] {
            params.EnsureParam(ParamNo::DataFolder, QString(), u"本数据文件所在的数据文件夹"_s);
            params.storeParam(ParamNo::DataFolder, folder);
            if (outcome != Outcome::Copied)
                return;
            // A copy of a copy that never took entries of its own reads the same original's.
            if (params.GetParam(ParamNo::CopiedStoreId).isEmpty()) {
                params.EnsureParam(ParamNo::CopiedStoreId, QString(), u"复制来源的系统钥匙串名称"_s);
                params.storeParam(ParamNo::CopiedStoreId, params.GetParam(ParamNo::SecretStoreId));
            }
            params.storeParam(ParamNo::SecretStoreId, QUuid::createUuid().toString(QUuid::Id128));
        });
    });
    return stored ? outcome : Outcome::Failed;
}

} // namespace DataFolderIdentity
