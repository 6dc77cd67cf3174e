// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/WindowPlace.h"
#include "settings/SettingsFile.h"

namespace inkwick::test {
namespace {

// What a stored geometry gives on the screens of the next run.
TEST(WindowPlaceFit, KeepsSizeAndPlaceOnlyWhereTheyFit) {
    // Both rectangles lie on one desktop: the left screen covers x from 0 to 1919 and the right
    // one starts at 1920.
    const QRect left(0, 0, 1920, 1160);     // a desk screen less its panel
    const QRect right(1920, 0, 1280, 1024); // a second screen beside it
    // The stored text is "x y width height". An empty size or place means that this part of the
    // stored geometry is not used.
    struct Case {
        const char* name;
        const char* stored;
        QList<QRect> screens;
        std::optional<QSize> size;
        std::optional<QPoint> place;
    };
    // Size and place are judged apart. "1500 50 900 600" reaches from x 1500 to 2399, over the
    // edge at 1920, so only its size is kept. A width of 2500 fits neither screen, although
    // together they are 3200 wide. 1800 by 1100 is too large for the right screen, which is listed
    // first there, so the search must go on to the left one.
    const Case cases[] = {
        {"on the screen", "100 80 1000 700", {left}, QSize(1000, 700), QPoint(100, 80)},
        {"on the second screen",
         "2000 50 900 600",
         {left, right},
         QSize(900, 600),
         QPoint(2000, 50)},
        {"the second screen gone", "2000 50 900 600", {left}, QSize(900, 600), std::nullopt},
        {"across two screens", "1500 50 900 600", {left, right}, QSize(900, 600), std::nullopt},
        {"larger than any screen", "0 0 2500 1100", {left, right}, std::nullopt, std::nullopt},
        {"fits only the larger screen",
         "10 10 1800 1100",
         {right, left},
         QSize(1800, 1100),
         QPoint(10, 10)},
        {"above the screen", "100 -300 800 600", {left}, QSize(800, 600), std::nullopt},
        {"no size", "100 80 0 700", {left}, std::nullopt, std::nullopt},
        {"not numbers", "100 80 wide 700", {left}, std::nullopt, std::nullopt},
        {"too few numbers", "100 80 1000", {left}, std::nullopt, std::nullopt},
        {"nothing stored", "", {left}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlace::Restored got =
            WindowPlace::fit(QString::fromLatin1(c.stored), c.screens);
        EXPECT_EQ(got.size, c.size);
        EXPECT_EQ(got.place, c.place);
    }
}

class WindowPlaceTest : public WindowFixture {
protected:
    // Reads the file anew at each call, so it shows what the last closed window wrote.
    SettingsFile savedSettings() const {
        SettingsFile settings;
        settings.LoadFile(datfile());
        return settings;
    }
};

// Size, place and the maximised state come back at the next start; a maximised window keeps
// the size it goes back to.
TEST_F(WindowPlaceTest, GeometryAndMaximisedStateComeBackAtTheNextStart) {
    {
        MainWindow& w = startedWindow();
        w.setGeometry(QRect(120, 90, 1100, 760));
        // Lets the new geometry take effect before closing saves it.
        QApplication::processEvents();
        w.close();
    }
    EXPECT_EQ(savedSettings().GetValue(WindowPlace::geometryKey()),
              QStringLiteral("120 90 1100 760"));
    EXPECT_EQ(savedSettings().GetValue(WindowPlace::maximisedKey()), QStringLiteral("0"));
    {
        // makeWindow() replaces the window held by the fixture, which ends the earlier one. Each
        // block therefore keeps its own reference and none is used after its block.
        MainWindow& w = makeWindow();
        ASSERT_TRUE(w.startUp());
        EXPECT_EQ(w.geometry(), QRect(120, 90, 1100, 760));
        EXPECT_FALSE(w.isMaximized());
        w.showMaximized();
        QApplication::processEvents();
        w.close();
    }
    // The window was closed maximised, but the geometry saved is still the normal one.
    EXPECT_EQ(savedSettings().GetValue(WindowPlace::geometryKey()),
              QStringLiteral("120 90 1100 760"));
    EXPECT_EQ(savedSettings().GetValue(WindowPlace::maximisedKey()), QStringLiteral("1"));
    {
        MainWindow& w = makeWindow();
        ASSERT_TRUE(w.startUp());
        EXPECT_TRUE(w.isMaximized());
        w.showNormal();
        QApplication::processEvents();
        // Only the size is compared after leaving the maximised state, not the place.
        EXPECT_EQ(w.size(), QSize(1100, 760));
    }
}

} // namespace
} // namespace inkwick::test
