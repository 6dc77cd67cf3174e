// SPDX-License-Identifier: GPL-3.0-or-later
// One QCoreApplication for the whole test program: the uploads run their processes from
// its event loop.
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

class UploadEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QCoreApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[20] = "upload_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new UploadEnvironment);

} // namespace
