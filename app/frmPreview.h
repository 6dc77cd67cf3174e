#pragma once

#include <QDialog>
#include <QUrl>

namespace inkwick {

// "Blog Entry Preview": one web view, wb1, filling the window and showing the preview page.
// The view comes from the web view module, loaded the first time a preview opens.
class frmPreview : public QDialog {
    Q_OBJECT
public:
    // module: the web view module; the installed one unless a test names another.
    explicit frmPreview(const QUrl& page, QWidget* parent = nullptr,
                        const QString& module = modulePath());

    // The browser view; null when the web view module could not be loaded.
    QWidget* wb1() const { return m_view; }
    // Why there is no view; the window shows it in place of the page.
    const QString& viewError() const { return m_viewError; }

    // Where the module is looked for: <prefix>/<libdir>/inkwick beside <prefix>/bin.
    static QString modulePath();

Q_SIGNALS:
    void loadFinished(bool ok);

private:
    QWidget* m_view = nullptr;
    QString m_viewError;
};

} // namespace inkwick
