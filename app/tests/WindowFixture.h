// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/MainWindow.h"
#include "editor/EntryEdit.h"
#include "preview/PreviewClient.h"
#include "testsupport/FixedClock.h"
#include "testsupport/ScriptedUi.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace inkwick::test {

// A main window on a scripted Ui and a fixed clock (Thursday 17 December 2026), with its
// settings file, saved entry and blog folder in a temporary folder. The options dialog is
// replaced by optionsAnswer: a blog folder to confirm, or empty to cancel.
class WindowFixture : public ::testing::Test {
protected:
    WindowFixture() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        blogFolder = root.filePath(QStringLiteral("blog"));
    }

    MainWindow& makeWindow() {
        MainWindowSetup setup;
        setup.ui = windowUi ? windowUi : &ui;
        setup.clock = &clock;
        setup.datfile = root.filePath(QStringLiteral("Inkwick.dat"));
        setup.htmfile = root.filePath(QStringLiteral("Inkwick.htm"));
        setup.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
        setup.previewProgram = previewProgram;
        setup.optionsDialog = [this](MainWindow& window) {
            ++optionsOpened;
            offeredBlog = window.values().blog;
            if (optionsAnswer.isEmpty())
                return;
            QDir().mkpath(optionsAnswer);
            window.values().blog = optionsAnswer;
            window.values().exitUnlessOptionsApplied = false;
            window.settings().SetValue(QStringLiteral("blog"), optionsAnswer);
        };
        setup.uploadTools = uploadTools;
        setup.lockWaitMs = 200; // the tests that hold the folder release it only afterwards
        window = std::make_unique<MainWindow>(setup);
        return *window;
    }

    // A window that has started on an existing blog folder with a new entry.
    MainWindow& startedWindow(const QString& subtitle = QString()) {
        optionsAnswer = blogFolder;
        ui.promptAnswers.push_back(subtitle);
        MainWindow& w = makeWindow();
        EXPECT_TRUE(w.startUp());
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        w.entry().setFocus();
        return w;
    }

    QString datfile() const { return root.filePath(QStringLiteral("Inkwick.dat")); }
    QString htmfile() const { return root.filePath(QStringLiteral("Inkwick.htm")); }

    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs `action`, which opens a modal dialog; the dialog is recorded by its title and
    // closed as soon as it shows. Returns the title (empty when no dialog came).
    static QString closeModalOpenedBy(const std::function<void()>& action) {
        QString title;
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [&title, timer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            title = modal->windowTitle();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            timer->stop();
        });
        timer->start();
        action();
        delete timer;
        return title;
    }

    // As closeModalOpenedBy, and a page the preview helper shows is closed as soon as it has
    // loaded: then "preview" comes back.
    static QString closePreviewOrModalOpenedBy(MainWindow& w, const std::function<void()>& action) {
        bool previewed = false;
        PreviewClient& client = w.previewClient();
        const auto closeShownPage =
            QObject::connect(&client, &PreviewClient::pageLoaded, &w, [&previewed, &client] {
                previewed = true;
                client.closePage();
            });
        const QString title = closeModalOpenedBy(action);
        QObject::disconnect(closeShownPage);
        return previewed ? QStringLiteral("preview") : title;
    }

    QTemporaryDir root;
    QString blogFolder;
    QString optionsAnswer;
    int optionsOpened = 0;
    QString offeredBlog; // the blog folder the options dialog opened with
    ScriptedUi ui;
    Ui* windowUi = nullptr; // another Ui for the window, when a test needs one
    QString previewProgram; // another preview helper, when a test needs one
    UploadTools uploadTools;
    FixedClock clock{2026, 12, 17, 21, 41, 7};
    std::unique_ptr<MainWindow> window;
};

} // namespace inkwick::test
