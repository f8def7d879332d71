#include "common/CodePages.h"

#ifdef Q_OS_WIN

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>

namespace {

static_assert(CodePages::ErrorOnInvalidBytes == MB_ERR_INVALID_CHARS);
static_assert(CodePages::NoBestFit == WC_NO_BEST_FIT_CHARS);

// The calls as they are; the seam keeps their rules (no empty input, nothing but 0 for GB18030's encoding).
// Each call runs twice, once for the length and once to convert: a buffer sized for the worst case would be
// four times a long text.
class WindowsCodePages final : public CodePages
{
public:
    std::optional<QString> toUtf16(unsigned codePage, unsigned flags, QByteArrayView bytes) const override
    {
        if (bytes.isEmpty() || bytes.size() > maxLength())
            return std::nullopt;
        const int size = static_cast<int>(bytes.size());
        const int length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
        if (length <= 0)
            return std::nullopt;
        QString text(length, Qt::Uninitialized);
        const int written
            = MultiByteToWideChar(codePage, flags, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()), length);
        if (written <= 0)
            return std::nullopt;
        text.truncate(written);
        return text;
    }

    std::optional<QByteArray> fromUtf16(unsigned codePage, unsigned flags, QStringView text,
                                        bool* usedDefault) const override
    {
        if (text.isEmpty() || text.size() > maxLength())
            return std::nullopt;
        const int size = static_cast<int>(text.size());
        const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
        BOOL defaulted = FALSE;
        BOOL* const reportDefault = usedDefault ? &defaulted : nullptr;
        const int length = WideCharToMultiByte(codePage, flags, wide, size, nullptr, 0, nullptr, reportDefault);
        if (length <= 0)
            return std::nullopt;
        QByteArray bytes(length, Qt::Uninitialized);
        const int written
            = WideCharToMultiByte(codePage, flags, wide, size, bytes.data(), length, nullptr, reportDefault);
        if (written <= 0)
            return std::nullopt;
        bytes.truncate(written);
        if (usedDefault)
            *usedDefault = defaulted != FALSE;
        return bytes;
    }

    // A GB18030 text may take four bytes for each UTF-16 unit, and the byte count is an int too.
    qsizetype maxLength() const override { return INT_MAX / 4; }
};

} // namespace

const CodePages* CodePages::system()
{
    static const WindowsCodePages pages;
    return &pages;
}

#else

const CodePages* CodePages::system()
{
    return nullptr;
}

#endif
