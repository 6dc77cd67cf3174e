// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DraftSaver.h"

#include "core/FileError.h"

namespace inkwick {

DraftSaver::DraftSaver(Hooks hooks, std::unique_ptr<DraftTimer> timer)
    : m_hooks(std::move(hooks)),
      m_timer(timer ? std::move(timer) : std::make_unique<QtDraftTimer>()) {
    m_timer->timeout = [this] { due(); };
}

DraftSaver::~DraftSaver() {
    m_timer->timeout = nullptr;
}

void DraftSaver::start(std::optional<QString> onDisk, bool showsOnDisk) {
    m_active = true;
    m_saved = std::move(onDisk);
    if (!m_saved || (!showsOnDisk && *m_saved != m_hooks.text()))
        changed();
}

void DraftSaver::stop() {
    m_active = false;
    m_timer->stop();
    if (!m_problem.isEmpty()) {
        m_problem.clear();
        report(QString());
    }
}

void DraftSaver::changed() {
    // The first change not yet saved sets the time; later ones do not push it back, so
    // typing without a pause is saved as well.
    if (active() && !m_timer->isActive())
        m_timer->start(SaveDelay);
}

void DraftSaver::unsaved() {
    m_saved.reset();
    changed();
}

bool DraftSaver::saveNow() {
    return active() && save();
}

void DraftSaver::savedElsewhere(const QString& text) {
    succeeded(text);
}

void DraftSaver::report(const QString& problem) {
    if (m_hooks.report)
        m_hooks.report(problem);
}

void DraftSaver::due() {
    if (active())
        save();
}

bool DraftSaver::save() {
    const QString text = m_hooks.text();
    if (m_saved && *m_saved == text) {
        succeeded(text); // back to what is on disk: nothing to write, nothing at risk
        return true;
    }
    try {
        m_hooks.write(text);
    } catch (const FileError& error) {
        const QString problem =
            QStringLiteral("The entry could not be saved: %1. Trying again every %2 seconds.")
                .arg(error.message())
                .arg(std::chrono::duration_cast<std::chrono::seconds>(RetryDelay).count());
        // Shown once: the same failure again and again says nothing new.
        if (problem != m_problem) {
            m_problem = problem;
            report(problem);
        }
        m_timer->start(RetryDelay);
        return false;
    }
    succeeded(text);
    return true;
}

void DraftSaver::succeeded(const QString& text) {
    m_saved = text;
    m_timer->stop();
    if (!m_problem.isEmpty()) {
        m_problem.clear();
        report(QString());
    }
}

DraftSaver::Hold::Hold(DraftSaver& saver) : m_saver(saver) {
    m_saver.saveNow();
    ++m_saver.m_holds;
    m_saver.m_timer->stop();
}

DraftSaver::Hold::~Hold() {
    --m_saver.m_holds;
    if (m_saver.active() && (!m_saver.m_saved || *m_saver.m_saved != m_saver.m_hooks.text()))
        m_saver.changed();
}

} // namespace inkwick
