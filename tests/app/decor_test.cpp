// The decoration is a clean picture of 470 x 252 pixels stretched to its
// 105 x 41 control, drawn at the control's own pixel density.
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include "window_test_support.h"

namespace {

class DecorTest : public WindowTest {
protected:
    QImage Render(qreal ratio)
    {
        QPixmap target(ControlsOf(Form1).Image1->size() * ratio);
        target.setDevicePixelRatio(ratio);
        target.fill(Qt::black);
        ControlsOf(Form1).Image1->render(&target);
        return target.toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Orange or yellow: much red, little blue. Nothing in the picture is.
    static int OrangePixels(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                n += qRed(c) > 170 && qGreen(c) > 90 && qBlue(c) < 110;
            }
        return n;
    }

    // How much the picture changes from one pixel to the next: fine detail.
    static double Detail(const QImage& image)
    {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 1; x < image.width(); ++x)
                sum += std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y)));
        return sum;
    }
};

TEST_F(DecorTest, IsACleanStretchedPictureSharpAtTwiceTheDensity)
{
    const QPixmap picture = ControlsOf(Form1).Image1->pixmap();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(470, 252));
    EXPECT_TRUE(ControlsOf(Form1).Image1->hasScaledContents());
    EXPECT_EQ(OrangePixels(picture.toImage()), 0);

    const QImage once = Render(1);
    const QImage twice = Render(2);
    EXPECT_EQ(twice.size(), QSize(210, 82));
    EXPECT_EQ(OrangePixels(once), 0);
    EXPECT_EQ(OrangePixels(twice), 0);
    // Drawn at 2x, the lines and letters have edges that an enlarged 1x
    // picture would have smeared over two pixels each.
    const QImage enlarged = once.scaled(twice.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(Detail(twice), 1.3 * Detail(enlarged));
}

} // namespace
