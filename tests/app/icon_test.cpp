// The program's icon stands on all three windows, in every size it is drawn
// in; the program names its desktop entry, so that a dock shows its windows
// with the menu entry and its icon.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <gtest/gtest.h>

#include <map>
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

// The keys of the [Desktop Entry] group of a desktop file.
std::map<std::string, std::string> DesktopEntry(const QString& path)
{
    QFile file(path);
    std::map<std::string, std::string> keys;
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inGroup = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const std::string line = raw.trimmed().toStdString();
        if (line.starts_with('['))
            inGroup = line == "[Desktop Entry]";
        else if (const size_t eq = line.find('='); inGroup && eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

TEST_F(IconTest, TheProgramNamesItsDesktopEntryWhichNamesTheProgramsWindowsAndIcon)
{
    const QString entry = QStringLiteral(KALVIMO_DESKTOP_ENTRY);
    // Wayland: the windows' application id is the entry's name.
    EXPECT_EQ(tk::S(QGuiApplication::desktopFileName()), tk::S(QFileInfo(entry).completeBaseName()));
    const std::map<std::string, std::string> keys = DesktopEntry(entry);
    ASSERT_FALSE(keys.empty()) << tk::S(entry);
    // X11: Qt gives every window the application name as its class.
    EXPECT_EQ(keys.count("StartupWMClass") ? keys.at("StartupWMClass") : "<none>",
              tk::S(QCoreApplication::applicationName()));
    EXPECT_EQ(keys.count("Icon") ? keys.at("Icon") : "<none>", "kalvimo");
}

} // namespace
