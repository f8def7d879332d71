#include "support/ScriptedPrompt.h"

#include "common/CsvImportPreview.h"

#include <QTest>

using namespace Qt::StringLiterals;

ScriptedPrompt::~ScriptedPrompt()
{
    if (!m_answers.isEmpty())
        QTest::qFail(qPrintable(u"%1 queued answer(s) were never asked for"_s.arg(m_answers.size())), __FILE__,
                     __LINE__);
}

QVariant ScriptedPrompt::nextAnswer()
{
    return m_answers.isEmpty() ? QVariant() : m_answers.takeFirst();
}

void ScriptedPrompt::record(const Entry& entry)
{
    m_entries.append(entry);
    if (m_whileOpen)
        m_whileOpen(entry);
}

void ScriptedPrompt::message(Icon icon, const QString& title, const QString& text)
{
    record({u"message"_s, icon, title, text});
}

bool ScriptedPrompt::question(Icon icon, const QString& title, const QString& text)
{
    record({u"question"_s, icon, title, text});
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(u"unexpected question: "_s + text), __FILE__, __LINE__);
        return false;
    }
    return nextAnswer().toBool();
}

std::optional<QString> ScriptedPrompt::input(const QString& caption, const QString& label, const QString& text)
{
    record({u"input"_s, Icon::Question, caption, label + u'\n' + text});
    const QVariant answer = nextAnswer();
    if (!answer.isValid())
        return std::nullopt;
    return answer.toString();
}

QString ScriptedPrompt::openFileName(const QString& title, const QString& filter)
{
    record({u"open"_s, Icon::Question, title, filter});
    return nextAnswer().toString();
}

Prompt::SaveTarget ScriptedPrompt::saveFileName(const QString& title, const QString& filters,
                                                const QString& suggestedName, const QString&)
{
    record({u"save"_s, Icon::Question, title, filters + u'\n' + suggestedName});
    const QVariant answer = nextAnswer();
    const QStringList offered = filters.split(u";;"_s);
    if (answer.typeId() != QMetaType::QStringList) {
        const QString path = answer.toString();
        return path.isEmpty() ? SaveTarget() : SaveTarget{path, offered.first()};
    }
    const QStringList chosen = answer.toStringList();
    if (chosen.size() != 2 || !offered.contains(chosen.at(1))) {
        QTest::qFail(qPrintable(u"no such filter in the save dialog: "_s + chosen.join(u" | "_s)), __FILE__, __LINE__);
        return {};
    }
    return {chosen.at(0), chosen.at(1)};
}

bool ScriptedPrompt::previewImport(CsvImportPreview& preview)
{
    m_previews.append({preview.text().encoding, preview.warning()});
    record({u"preview"_s, Icon::Question, preview.title(), preview.question()});
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(u"unexpected import preview: "_s + preview.question()), __FILE__, __LINE__);
        return false;
    }
    const QVariant answer = nextAnswer();
    if (answer.typeId() == QMetaType::Bool)
        return answer.toBool();
    for (Csv::Encoding encoding : preview.encodings()) {
        if (Csv::name(encoding) == answer.toString()) {
            preview.setEncoding(encoding);
            return true;
        }
    }
    QTest::qFail(qPrintable(u"the preview offers no encoding "_s + answer.toString()), __FILE__, __LINE__);
    return false;
}

QStringList ScriptedPrompt::texts() const
{
    QStringList list;
    for (const Entry& e : m_entries)
        list << e.text;
    return list;
}
