#pragma once

#include "common/Prompt.h"

#include <QObject>

// What the jobs need to know of the sync plan and tell it: whether it runs, the requests to show the idle
// tray icon or to count its interval again from zero, and what a run of the plan would have shown in a box.
class SyncPlanState : public QObject
{
    Q_OBJECT

public:
    explicit SyncPlanState(QObject* parent = nullptr);

    bool isRunning() const { return m_running; }
    void setRunning(bool running) { m_running = running; }

    void stopTrayAnimation() { emit trayAnimationStopped(); }
    void restartInterval() { emit intervalRestarted(); }

    // The prompt of the plan's own runs: a box on an unattended screen is seen by nobody, and while it is
    // open no later run could start. A message is told to the plan (told()), which writes it to its run log
    // and notices; a question is answered No, and said so, and so is an import's preview; nothing is asked of a
    // file.
    Prompt& runPrompt() { return m_runPrompt; }

signals:
    void trayAnimationStopped();
    void intervalRestarted();
    void told(Prompt::Icon icon, const QString& text);

private:
    class RunPrompt : public Prompt
    {
    public:
        explicit RunPrompt(SyncPlanState& state)
            : m_state(state)
        {
        }
        void message(Icon icon, const QString& title, const QString& text) override;
        bool question(Icon icon, const QString& title, const QString& text) override;
        std::optional<QString> input(const QString& caption, const QString& label, const QString& text) override;
        QString openFileName(const QString& title, const QString& filter) override;
        SaveTarget saveFileName(const QString& title, const QString& filters, const QString& suggestedName,
                                const QString& defaultSuffix) override;
        bool previewImport(CsvImportPreview& preview) override;

    private:
        SyncPlanState& m_state;
    };

    bool m_running = false;
    RunPrompt m_runPrompt{*this};
};
