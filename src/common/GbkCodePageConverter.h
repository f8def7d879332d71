#pragma once

#include "common/CodePages.h"
#include "common/GbkConverter.h"

namespace Gbk {

// The system's code pages 936 (GBK) and 54936 (GB18030), for a Qt without ICU. Where a text or bytes are not
// valid, it writes and reads ICU's forms: the calls' own ways with what a code page has no character for (a
// look-alike, one "?" per UTF-16 unit, U+FFFD's form, a default character) never reach the program.
class CodePageConverter final : public Converter
{
public:
    explicit CodePageConverter(const CodePages& pages)
        : m_pages(pages)
    {
    }

private:
    QByteArray toGbk(QStringView text, bool* lossy) const override;
    QString fromGbk(QByteArrayView bytes) const override;
    std::optional<QString> fromGbkStrictly(QByteArrayView bytes) const override;
    QByteArray toGb18030(QStringView text) const override;
    std::optional<QString> fromGb18030(QByteArrayView bytes) const override;

    // The calls over a text of any length: none given an empty one, each at most maxLength() long, cut
    // between characters.
    std::optional<QString> toUtf16(unsigned codePage, QByteArrayView bytes) const;
    std::optional<QByteArray> fromUtf16(unsigned codePage, unsigned flags, QStringView text, bool* usedDefault) const;
    // Whole GBK byte sequences, each read as its character or as U+FFFD.
    void readSequences(QByteArrayView bytes, QString& text) const;

    const CodePages& m_pages;
};

} // namespace Gbk
