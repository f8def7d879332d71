#include "support/DecimalCommaLocale.h"

#include <QFile>
#include <QProcess>
#include <QtGlobal>

#include <clocale>

namespace {
bool decimalComma()
{
    return std::localeconv()->decimal_point[0] == ',';
}

bool select(const char* name)
{
    return std::setlocale(LC_NUMERIC, name) && decimalComma();
}
} // namespace

DecimalCommaLocale::DecimalCommaLocale()
{
    if (const char* current = std::setlocale(LC_NUMERIC, nullptr))
        m_previous = current;
    m_active = select("de_DE.UTF-8") || select("de-DE");
    if (m_active)
        return;
    // glibc builds a locale from its sources into any folder, and looks there first when LOCPATH names it.
    m_built = std::make_unique<QTemporaryDir>();
    if (!m_built->isValid())
        return;
    const int built = QProcess::execute(QStringLiteral("localedef"),
                                        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                         QStringLiteral("UTF-8"), m_built->filePath(QStringLiteral("de_DE.UTF-8"))});
    if (built != 0)
        return;
    qputenv("LOCPATH", QFile::encodeName(m_built->path()));
    m_active = select("de_DE.UTF-8");
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::setlocale(LC_NUMERIC, m_previous.isEmpty() ? "C" : m_previous.constData());
    if (m_built)
        qunsetenv("LOCPATH");
}
