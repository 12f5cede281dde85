// The gauge's percentage can be read on either ground: black on the white
// part, white where the black bar covers it.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "toolkit/painted.h"

namespace {

struct Strokes {
    int light = 0; // near-white pixels
    int dark = 0;  // near-black pixels
};

// The text's pixels in the columns [from, to) of the gauge's inside.
Strokes CountIn(const QImage& image, int from, int to)
{
    Strokes s;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = from; x < to; ++x) {
            const int g = qGray(image.pixel(x, y));
            s.light += g >= 0xE0;
            s.dark += g <= 0x20;
        }
    return s;
}

QImage Draw(int progress)
{
    QWidget parent;
    tk::Gauge gauge(&parent, 0, 0, 65, 17);
    gauge.SetProgress(progress);
    return gauge.grab().toImage();
}

TEST(GaugeTest, PercentageIsInverseWhereTheBarCoversIt)
{
    // Fully covered: white strokes on black, no white ground left.
    const QImage full = Draw(100);
    EXPECT_GE(CountIn(full, 1, 64).light, 8) << CountIn(full, 1, 64).light;

    // Empty: black strokes on white.
    const QImage empty = Draw(0);
    EXPECT_GE(CountIn(empty, 1, 64).dark, 8) << CountIn(empty, 1, 64).dark;

    // Half: the bar ends at column 32, inside the text "50%".
    const QImage half = Draw(50);
    const Strokes covered = CountIn(half, 1, 32);
    const Strokes open = CountIn(half, 32, 64);
    EXPECT_GE(covered.light, 4) << "the text under the bar is white";
    EXPECT_GE(open.dark, 4) << "the text beside the bar is black";
}

} // namespace
