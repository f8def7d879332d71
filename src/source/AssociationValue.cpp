#include "source/AssociationValue.h"

using namespace Qt::StringLiterals;

namespace AssociationValue {

const QStringList& captions()
{
    static const QStringList list = {
        u"主商家编码+颜色+SKU(尺码)"_s,
        u"SKU商家编码"_s,
        u"主商家编码+颜色+SKU(尺码)+SKU商家编码"_s,
        u"主商家编码+SKU商家编码"_s,
        u"主商家编码+颜色+SKU商家编码"_s,
        u"主商家编码+SKU(尺码)"_s,
        u"货号+颜色+SKU(尺码)"_s,
        u"货号+颜色"_s,
        u"货号+SKU(尺码)"_s,
    };
    return list;
}

QString caption(int index)
{
    return captions().value(index);
}

namespace {
struct Option
{
    QStringList columns; // in key order
    bool guarded; // the target row's leading column must not be empty for a pair
};

const Option& option(int index)
{
    // Options 2, 3 and 4 pair rows whose main merchant codes are both empty too.
    static const QList<Option> options = {
        {{u"outer_id"_s, u"color"_s, u"sku"_s}, true},
        {{u"outer_id_sku"_s}, true},
        {{u"outer_id"_s, u"color"_s, u"sku"_s, u"outer_id_sku"_s}, false},
        {{u"outer_id"_s, u"outer_id_sku"_s}, false},
        {{u"outer_id"_s, u"outer_id_sku"_s, u"color"_s}, false},
        {{u"outer_id"_s, u"sku"_s}, true},
        {{u"oldcode"_s, u"color"_s, u"sku"_s}, true},
        {{u"oldcode"_s, u"color"_s}, true},
        {{u"oldcode"_s, u"sku"_s}, true},
    };
    return index >= 0 && index < options.size() ? options.at(index) : options.first();
}
} // namespace

QString keyExpression(int index, const QString& alias)
{
    QStringList parts;
    for (const QString& column : option(index).columns)
        parts << alias + u'.' + column;
    return parts.join(u" || "_s);
}

QString comparableKey(int index, const QString& alias)
{
    return u'(' + keyExpression(index, alias) + u") COLLATE NOCASE"_s;
}

QString foldedKey(QString value)
{
    // NOCASE folds ASCII letters only.
    for (QChar& c : value) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return value;
}

bool sameKey(const QString& a, const QString& b)
{
    return foldedKey(a) == foldedKey(b);
}

QString joinCondition(int index)
{
    const Option& chosen = option(index);
    QStringList parts;
    for (const QString& column : chosen.columns)
        parts << u"a."_s + column + u" = b."_s + column;
    if (chosen.guarded)
        parts << u"a."_s + chosen.columns.first() + u" <> ''"_s;
    return parts.join(u" AND "_s);
}

QString tipText(int index)
{
    return u"注意事项:\""_s + caption(index) + u"\" 作为同步的关联值,如源与目标不一致,将不能同步到数据."_s;
}

QColor selectorTint(int index)
{
    return index == 0 ? QColor(237, 128, 128) : QColor(252, 247, 186);
}

int indexFromSetting(const QString& value)
{
    bool ok = false;
    const int index = value.trimmed().toInt(&ok);
    return ok && index >= 0 && index < Count ? index : 0;
}

} // namespace AssociationValue

namespace StockUpdateMode {

const QStringList& captions()
{
    static const QStringList list = {u"1.全量"_s, u"2.增量"_s};
    return list;
}

int indexFromSetting(const QString& value)
{
    bool ok = false;
    const int index = value.trimmed().toInt(&ok);
    return ok && (index == Full || index == Incremental) ? index : Full;
}

} // namespace StockUpdateMode
