#include "app/frmPreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QShortcut>
#include <QVBoxLayout>

namespace inkwick {

namespace {
using CreateView = QWidget* (*)(QWidget*);
}

QString frmPreview::modulePath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../" INKWICK_LIBDIR "/inkwick/libinkwick_webview.so"));
}

frmPreview::frmPreview(const QUrl& page, QWidget* parent, const QString& module) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Blog Entry Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The module stays loaded for the rest of the run: Qt WebEngine cannot be unloaded.
    QLibrary library(module);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    auto create = reinterpret_cast<CreateView>(library.resolve("inkwick_create_web_view"));
    if (!create) {
        // Without its web view the window still opens, and says why it shows no page.
        m_viewError = library.errorString();
        auto* reason =
            new QLabel(QStringLiteral("The preview cannot be shown: %1").arg(m_viewError), this);
        reason->setObjectName(QStringLiteral("lblViewError"));
        reason->setWordWrap(true);
        reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
        reason->setMargin(12);
        layout->addWidget(reason);
        return;
    }
    m_view = create(this);
    // The page takes the keys, so Escape would never reach the dialog: close on it (and on
    // the desktop's Close keys) before the page sees it.
    for (const QKeySequence& keys :
         {QKeySequence(QKeySequence::Cancel), QKeySequence(QKeySequence::Close)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QDialog::reject);
    }
    m_view->setObjectName(QStringLiteral("wb1"));
    layout->addWidget(m_view);
    connect(m_view, SIGNAL(loadFinished(bool)), this, SIGNAL(loadFinished(bool)));
    m_view->setProperty("url", page);
    resize(800, 600);
}

} // namespace inkwick
