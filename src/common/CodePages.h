#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The system's conversions between a code page and UTF-16, with the rules of Win32's MultiByteToWideChar and
// WideCharToMultiByte. The GBK seam's code-page back-end is written against this rather than against Win32, so
// that its logic is built and tested on every platform: on Windows the real calls stand behind it, in the
// tests a table does.
class CodePages
{
public:
    // Win32's own numbers, so that the Windows side passes them on unchanged.
    static constexpr unsigned Gbk = 936;
    static constexpr unsigned Gb18030 = 54936;
    // MB_ERR_INVALID_CHARS: fail on bytes that are no character of the code page, rather than replace them.
    static constexpr unsigned ErrorOnInvalidBytes = 0x08;
    // WC_NO_BEST_FIT_CHARS: a character without a form becomes the default character ("?"), never a
    // look-alike that reads back as another character (² as "2", Ā as ā).
    static constexpr unsigned NoBestFit = 0x400;

    virtual ~CodePages() = default;

    // MultiByteToWideChar. Nothing when the call fails: an empty input or one longer than maxLength(), flags
    // the code page does not take (54936 takes ErrorOnInvalidBytes or none), or with ErrorOnInvalidBytes a byte
    // sequence that is no character, a cut one at the end included.
    virtual std::optional<QString> toUtf16(unsigned codePage, unsigned flags, QByteArrayView bytes) const = 0;
    // WideCharToMultiByte with the code page's default character. *usedDefault (lpUsedDefaultChar) tells
    // whether a character had no form. Nothing when the call fails: an empty input or one longer than
    // maxLength(), flags the code page does not take, or for 54936 any flag or a usedDefault at all.
    virtual std::optional<QByteArray> fromUtf16(unsigned codePage, unsigned flags, QStringView text,
                                                bool* usedDefault) const = 0;
    // The longest input one call takes: the calls count bytes and characters in int.
    virtual qsizetype maxLength() const = 0;

    // The system's code pages: Win32's on Windows, none elsewhere.
    static const CodePages* system();
};
