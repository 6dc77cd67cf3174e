#include "app/frmPreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QVBoxLayout>

namespace inkwick {

namespace {
using CreateView = QWidget* (*)(QWidget*);
}

QString frmPreview::modulePath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../lib/inkwick/libinkwick_webview.so"));
}

frmPreview::frmPreview(const QUrl& page, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Blog Entry Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The module stays loaded for the rest of the run: Qt WebEngine cannot be unloaded.
    QLibrary module(modulePath());
    module.setLoadHints(QLibrary::PreventUnloadHint);
    auto create = reinterpret_cast<CreateView>(module.resolve("inkwick_create_web_view"));
    if (!create) {
        m_viewError = module.errorString();
        return;
    }
    m_view = create(this);
    m_view->setObjectName(QStringLiteral("wb1"));
    layout->addWidget(m_view);
    connect(m_view, SIGNAL(loadFinished(bool)), this, SIGNAL(loadFinished(bool)));
    m_view->setProperty("url", page);
    resize(800, 600);
}

} // namespace inkwick
