/*
 * Converts the view's font, pen and brush descriptions into Qt objects, each function working from
 * its arguments alone. RealiseFont takes both the family and a bold flag from ResolveFontFamily,
 * so a face name can ask for bold as well as the weight can.
 */
#include "qt/qt_resources.h"

#include <algorithm>
#include <string_view>

QString ResolveFontFamily(const std::string& face, bool* bold)
{
    std::string_view name = face;
    constexpr std::string_view kBold = " Bold";
    // "Arial Bold" loses its five-character suffix and resolves as "Arial"; a face that is nothing
    // but " Bold" keeps its name, because the family must not become empty.
    const bool boldFace = name.size() > kBold.size() && name.substr(name.size() - kBold.size()) == kBold;
    if (boldFace) name.remove_suffix(kBold.size());
    if (bold) *bold = boldFace;
    if (name == "Arial") return QStringLiteral("Liberation Sans");
    if (name == "Courier New") return QStringLiteral("Liberation Mono");
    if (name == "Times New Roman") return QStringLiteral("Liberation Serif");
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QFont RealiseFont(const DrawFont& font, int screenDpi)
{
    bool boldFace = false;
    QFont f(ResolveFontFamily(font.face, &boldFace));
    // Qt accepts only pixel sizes above zero, hence the floor of 1.
    f.setPixelSize(std::max(1, FontPixelHeight(font.pointTenths, screenDpi)));
    f.setWeight(boldFace || font.weight >= kWeightBold ? QFont::Bold : QFont::Normal);
    f.setStyleHint(font.face.rfind("Courier", 0) == 0 ? QFont::TypeWriter : QFont::SansSerif);
    return f;
}

QPen RealisePen(const DrawPen& pen)
{
    if (pen.style == LineStyle::kNone) return QPen(Qt::NoPen);
    QPen p(RealiseColour(pen.colour));
    // Qt treats width 0 as cosmetic, which would not scale with the painter's transform.
    p.setWidth(std::max(1, pen.width));
    p.setCosmetic(false);
    if (pen.style == LineStyle::kDotted) p.setStyle(Qt::DotLine);
    // Thick lines end round, as a geometric pen does; thin ones end square.
    p.setCapStyle(pen.width > 1 ? Qt::RoundCap : Qt::SquareCap);
    p.setJoinStyle(pen.width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    return p;
}

QBrush RealiseBrush(const DrawBrush& brush)
{
    if (!brush.solid) return QBrush(Qt::NoBrush);
    return QBrush(RealiseColour(brush.colour));
}
