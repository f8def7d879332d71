#include "common/CsvImportPreview.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

CsvImportPreview::CsvImportPreview(const QString& filePath, QByteArray bytes, QStringList captions, QString question)
    : m_filePath(filePath)
    , m_bytes(std::move(bytes))
    , m_question(std::move(question))
    , m_encodings(Csv::choices(m_bytes))
    , m_detected(Csv::detect(m_bytes))
    , m_encoding(m_detected)
    , m_model(std::move(captions))
{
    setEncoding(m_detected);
}

QString CsvImportPreview::title()
{
    return u"导入预览"_s;
}

QString CsvImportPreview::fileName() const
{
    return QFileInfo(m_filePath).fileName();
}

void CsvImportPreview::setEncoding(Csv::Encoding encoding)
{
    if (!m_encodings.contains(encoding))
        return;
    m_encoding = encoding;
    m_text = Csv::decode(m_bytes, encoding);
    m_contentLines = 0;
    QList<CsvPreviewModel::Line> shown;
    for (qsizetype i = 0; i < m_text.lines.size(); ++i) {
        const bool bad = m_text.badLines.contains(i);
        if (!bad && Csv::isBlank(m_text.lines.at(i)))
            continue;
        ++m_contentLines;
        if (shown.size() < PreviewLines)
            shown.append({i + 1, bad ? QStringList() : Csv::fields(m_text.lines.at(i)), bad});
    }
    m_model.setLines(std::move(shown));
}

QString CsvImportPreview::summary() const
{
    if (m_contentLines == 0)
        return u"文件中没有可导入的内容."_s;
    if (m_contentLines > m_model.rowCount())
        return u"共 %1 行,下面是前 %2 行:"_s.arg(m_contentLines).arg(m_model.rowCount());
    return u"共 %1 行:"_s.arg(m_contentLines);
}

QString CsvImportPreview::warning() const
{
    QStringList parts;
    if (!m_text.badLines.isEmpty()) {
        const qsizetype first = *std::min_element(m_text.badLines.cbegin(), m_text.badLines.cend());
        parts << u"有 %1 行无法按此编码读取,导入会在第 %2 行停止.请换一种文件编码试试."_s.arg(m_text.badLines.size())
                     .arg(first + 1);
    }
    if (m_text.looksMisread)
        parts << u"文件中的文字看起来不是此编码,请核对预览中的文字,或换一种文件编码."_s;
    return parts.join(u'\n');
}
