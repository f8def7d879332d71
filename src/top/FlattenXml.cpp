#include "top/FlattenXml.h"

#include "top/TopText.h"

#include <QSet>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace FlattenXml {
namespace {
const QString Hyphens = QString(54, u'-');

// Open element being read: its reserved line (-1 when it writes none) and its own character data.
struct OpenElement
{
    qsizetype line = -1;
    QString name;
    QString text;
    bool hasChildElements = false;
};

bool isContainer(QStringView name)
{
    return name == u"items_list_get_response" || name == u"items" || name == u"list" || name == u"skus";
}
} // namespace

QString itemSeparator()
{
    return u"item"_s + Hyphens;
}

QString skuSeparator()
{
    return u"sku"_s + Hyphens;
}

QStringList FlattenXml(const QString& xml)
{
    QStringList lines;
    QList<OpenElement> open;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (!open.isEmpty())
                open.last().hasChildElements = true;
            OpenElement element;
            element.name = reader.name().toString();
            if (element.name == u"item"_s) {
                lines << itemSeparator();
            } else if (element.name == u"sku"_s) {
                lines << skuSeparator();
            } else if (!isContainer(element.name)) {
                element.line = lines.size();
                lines << QString(); // filled when the element ends and its text is known
            }
            // Attributes come next, visited like child nodes.
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                if (!isContainer(attribute.name()))
                    lines << u'<' + attribute.name().toString() + u">="_s + attribute.value().toString();
            }
            open.append(element);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.isEmpty())
                open.last().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const OpenElement element = open.takeLast();
            if (element.line >= 0) {
                // Layout white space between child elements is not a value.
                const bool onlyLayout = element.hasChildElements && element.text.trimmed().isEmpty();
                lines[element.line] = u'<' + element.name + u">="_s + (onlyLayout ? QString() : element.text);
            }
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError())
        throw XmlError{reader.errorString() + u" (line "_s + QString::number(reader.lineNumber()) + u", column "_s
                       + QString::number(reader.columnNumber()) + u')'};
    return lines;
}

QString joinLines(const QStringList& lines)
{
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += u"\r\n"_s;
    }
    return text;
}

QList<ItemBlock> readItemBlocks(const QStringList& lines)
{
    QList<ItemBlock> blocks;
    const QStringList itemTexts = TopText::SplitText(joinLines(lines), itemSeparator(), 99999);
    for (qsizetype i = 1; i < itemTexts.size(); ++i)
        blocks.append({TopText::SplitText(itemTexts.at(i), skuSeparator(), 99999)});
    return blocks;
}

QString fieldValue(const QString& part, const QString& name)
{
    // Matched at the start of a line, so that a value quoting another field's marker (a title holding
    // "<num>=", say) is never taken for that field.
    return TopText::TextBetween(u'\n' + part, u"\n<"_s + name + u">="_s, u"\r"_s);
}

} // namespace FlattenXml
