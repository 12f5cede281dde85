#include "toolkit/fonts.h"

#include <QApplication>
#include <QString>

namespace tk {

namespace {
// The installed faces run wider than the design faces the layout was made
// for; drawn a little narrower, every caption keeps the room it had.
constexpr int kDesignStretch = 92;
} // namespace

void InstallFonts()
{
    QFont::insertSubstitutions(QString::fromLatin1(kSansFace),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QString::fromLatin1(kSerifFace),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QApplication::setFont(SansFont(11));
}

QFont SansFont(int pixelSize, bool bold)
{
    QFont f(QString::fromLatin1(kSansFace));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStretch(kDesignStretch);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont SerifFont(int pixelSize, bool bold)
{
    QFont f(QString::fromLatin1(kSerifFace));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStretch(kDesignStretch);
    return f;
}

QFont TickFont(int pixelSize)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

QString TickGlyph() { return QString(QChar(0x2714)); }

} // namespace tk
