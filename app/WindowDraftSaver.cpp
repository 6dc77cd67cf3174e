#include "app/WindowDraftSaver.h"

#include "editor/EntryEdit.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace inkwick {

std::unique_ptr<DraftSaver> makeWindowDraftSaver(QMainWindow& window, EntryEdit& entry,
                                                 std::function<void(const QString&)> write) {
    QStatusBar* bar = window.statusBar();
    auto* label = new QLabel(bar);
    label->setObjectName(QStringLiteral("lblDraftProblem"));
    label->setWordWrap(true);
    bar->addWidget(label, 1);
    bar->hide();
    auto saver = std::make_unique<DraftSaver>(
        DraftSaver::Hooks{[&entry] { return entry.text(); }, std::move(write),
                          [bar, label](const QString& problem) {
                              label->setText(problem);
                              bar->setVisible(!problem.isEmpty());
                          }});
    QObject::connect(&entry, &EntryEdit::textChanged, bar, [s = saver.get()] { s->changed(); });
    return saver;
}

} // namespace inkwick
