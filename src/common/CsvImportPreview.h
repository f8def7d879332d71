#pragma once

#include "common/Csv.h"
#include "common/CsvEncoding.h"
#include "common/CsvPreviewModel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the import's preview shows of a chosen CSV file before anything is imported: the detected encoding
// and the others the seller may choose, the first lines as the import will read them, and a warning where
// lines cannot be read or the text looks like another encoding's. The prompt layer shows it (a dialog, or
// a test's answer) and the import takes text() in the encoding chosen last.
class CsvImportPreview
{
public:
    // Lines shown, blank lines (which the import skips) not counted.
    static constexpr int PreviewLines = 20;

    // captions: the fields the import expects; question: what 导入 answers ("请确认是否要从文件导入…?").
    CsvImportPreview(const QString& filePath, QByteArray bytes, QStringList captions, QString question);

    static QString title();
    QString filePath() const { return m_filePath; }
    QString fileName() const;
    QString question() const { return m_question; }

    const QList<Csv::Encoding>& encodings() const { return m_encodings; }
    Csv::Encoding detected() const { return m_detected; }
    Csv::Encoding encoding() const { return m_encoding; }
    // Reads the file again in another of encodings(); the model and the texts follow.
    void setEncoding(Csv::Encoding encoding);

    // The file in the chosen encoding, as the import takes it.
    const Csv::Text& text() const { return m_text; }
    // "共 N 行" (lines to import, blank ones left out), and which of them the table shows.
    QString summary() const;
    // Empty when every line reads and the text looks right.
    QString warning() const;
    CsvPreviewModel& model() { return m_model; }
    const CsvPreviewModel& model() const { return m_model; }

private:
    QString m_filePath;
    QByteArray m_bytes;
    QString m_question;
    QList<Csv::Encoding> m_encodings;
    Csv::Encoding m_detected;
    Csv::Encoding m_encoding;
    Csv::Text m_text;
    qsizetype m_contentLines = 0;
    CsvPreviewModel m_model;
};
