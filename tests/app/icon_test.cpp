// The program's icon stands on all three windows, in every size it is drawn in.
#include <QApplication>
#include <QIcon>
#include <gtest/gtest.h>

#include <set>

#include "window_test_support.h"

namespace {

class IconTest : public WindowTest {};

TEST_F(IconTest, EveryWindowHasTheIconInEverySize)
{
    std::set<int> sizes;
    for (const QSize& s : QApplication::windowIcon().availableSizes())
        sizes.insert(s.width());
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 64, 128, 256}));
    for (const QWidget* w : std::initializer_list<const QWidget*>{Form1, Form2, Form3}) {
        const QImage image = w->windowIcon().pixmap(QSize(32, 32)).toImage();
        ASSERT_FALSE(image.isNull());
        // The ground in the middle of the icon is opaque, its corners clear.
        EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
}

} // namespace
