#pragma once

#include "common/CodePages.h"

#include <limits>

// Win32's code page calls for tests on any platform: code pages 936 and 54936 from glibc's tables, read once
// from iconv(3) by trying every byte sequence, so that the seam's code-page back-end is checked against a
// source other than ICU. The calls keep Win32's rules where the seam could break them: no empty input, no
// input above maxLength(), only the flags each code page takes, best fit unless NoBestFit is given, and
// code page 936 takes a surrogate pair as two characters without a form.
class IconvCodePages final : public CodePages
{
public:
    // Whether glibc's iconv has both tables here (not on Windows).
    static bool available();

    explicit IconvCodePages(qsizetype maxLength = std::numeric_limits<int>::max(), bool withGb18030 = true)
        : m_maxLength(maxLength)
        , m_withGb18030(withGb18030)
    {
    }

    std::optional<QString> toUtf16(unsigned codePage, unsigned flags, QByteArrayView bytes) const override;
    std::optional<QByteArray> fromUtf16(unsigned codePage, unsigned flags, QStringView text,
                                        bool* usedDefault) const override;
    qsizetype maxLength() const override { return m_maxLength; }

private:
    qsizetype m_maxLength;
    bool m_withGb18030;
};
