// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Widget tests need one QApplication for the whole program.
class QtAppEnvironment final : public testing::Environment {
public:
    // The reset in TearDown destroys the application before static objects go at program exit.
    void SetUp() override { m_app = std::make_unique<QApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    // QApplication holds a reference to argc and uses argv, so these members come before m_app and
    // are destroyed after it.
    int m_argc = 1;
    char m_name[20] = "editor_widget_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new QtAppEnvironment);

} // namespace
