#include "top/FlattenXml.h"

#include "top/TopText.h"

#include <QSet>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace FlattenXml {

XmlError::XmlError(QString message)
    : message(std::move(message))
    , m_what(this->message.toUtf8())
{
}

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

// A value on one line: its line breaks removed.
QString oneLine(QString value)
{
    value.remove(u'\r');
    value.remove(u'\n');
    return value;
}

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
                    lines << u'<' + attribute.name().toString() + u">="_s + oneLine(attribute.value().toString());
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
                lines[element.line] = u'<' + element.name + u">="_s + (onlyLayout ? QString() : oneLine(element.text));
            }
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError())
        throw XmlError(reader.errorString() + u" (line "_s + QString::number(reader.lineNumber()) + u", column "_s
                       + QString::number(reader.columnNumber()) + u')');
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
    // Each part begins with the line break that ended its separator line and holds its lines, each
    // followed by CR LF: the text a split of the joined lines at the separators gives.
    const QString item = itemSeparator();
    const QString sku = skuSeparator();
    QList<ItemBlock> blocks;
    for (const QString& line : lines) {
        if (line == item) {
            blocks.append({{u"\r\n"_s}});
        } else if (blocks.isEmpty()) {
            continue; // before the first item
        } else if (line == sku) {
            blocks.last().parts.append(u"\r\n"_s);
        } else {
            QString& part = blocks.last().parts.last();
            part += line;
            part += u"\r\n"_s;
        }
    }
    return blocks;
}

QString fieldValue(const QString& part, const QString& name)
{
    // Matched at the start of a line, so that a value quoting another field's marker (a title holding
    // "<num>=", say) is never taken for that field.
    return TopText::TextBetween(u'\n' + part, u"\n<"_s + name + u">="_s, u"\r"_s);
}

} // namespace FlattenXml
