// The web view of the preview window, kept in a module of its own so that the program loads
// Qt WebEngine only when a preview first opens, and starts without it.
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

extern "C" Q_DECL_EXPORT QWidget* inkwick_create_web_view(QWidget* parent) {
    return new QWebEngineView(parent);
}
