#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

// For its lifetime, the C library's numeric locale of the process is one that writes a decimal comma
// (German), as a seller's computer may have it: code that reads numbers through the C library reads "1.50"
// as 1 then. Where the system has no such locale it is built from glibc's sources into a folder of its own
// (localedef, LOCPATH). isActive() is false where neither works; the test then skips.
class DecimalCommaLocale
{
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool isActive() const { return m_active; }

private:
    QByteArray m_previous;
    std::unique_ptr<QTemporaryDir> m_built;
    bool m_active = false;
};
