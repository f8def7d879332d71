#pragma once

#include <QString>

// The tips file in the data folder, VNKTips.txt: its first line is the tip that scrolls in the status bar,
// the lines after it, joined without separators and with every "<BR>" turned into a line break, are the
// update-log details. The file holds the text of the maker's tips page as last fetched.
namespace TipsFile {

struct Tips
{
    QString line;
    QString detail;
};

// The line break written after the page text and put in place of every "<BR>".
inline constexpr char16_t LineBreak[] = u"\r\n";

// Lines end at CR LF, a lone CR or a lone LF; a break at the end of the text starts no further line.
Tips parse(const QString& text);
// A missing or unreadable file gives empty tips.
Tips read(const QString& path);
// Replaces the file by the page text and a line break, all at once: a failed write leaves the old file
// as it was.
bool write(const QString& path, const QString& pageText);

} // namespace TipsFile
