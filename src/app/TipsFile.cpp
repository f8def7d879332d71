#include "app/TipsFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace TipsFile {

Tips parse(const QString& text)
{
    static const QRegularExpression lineEnd(u"\r\n|\r|\n"_s);
    QStringList lines = text.split(lineEnd);
    if (lines.last().isEmpty())
        lines.removeLast();
    Tips tips;
    if (lines.isEmpty())
        return tips;
    tips.line = lines.takeFirst();
    tips.detail = lines.join(QString()).replace(u"<BR>"_s, QString::fromUtf16(LineBreak));
    return tips;
}

Tips read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(QString::fromUtf8(file.readAll()));
}

bool write(const QString& path, const QString& pageText)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((pageText + QString::fromUtf16(LineBreak)).toUtf8());
    return file.commit();
}

} // namespace TipsFile
