// The view painted by Qt: an image of a small computed case checked at
// pixels whose colour the drawing fixes, an SVG, and a printed page whose
// title and parameter block stand where the page mapping puts them.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "qt/view_render.h"
#include "view/computed_case.h"

namespace {

// One computed small case for every test of this file.
const view_test::ComputedCase& Computed()
{
    static std::unique_ptr<view_test::ComputedCase> computed = view_test::Compute(view_test::SmallCase(30));
    return *computed;
}

struct Rendered {
    explicit Rendered(int plane, bool presentation = false)
    {
        param = Computed().param;
        param.m_viewPlane = plane;
        data.m_param = &param;
        EXPECT_TRUE(data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells));
        std::copy(Computed().data.m_grid, Computed().data.m_grid + Computed().data.m_cellCount, data.m_grid);
        data.m_valid = true;
        view = std::make_unique<COffscreenView>(param, data, presentation);
    }
    CAParam param;
    CAData data;
    std::unique_ptr<COffscreenView> view;
};

// Share of the pixels of `box` that have exactly `colour`.
double Share(const QImage& image, const Rect& box, QColor colour)
{
    int hits = 0, all = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x, ++all) hits += image.pixelColor(x, y) == colour;
    return all ? double(hits) / all : 0.0;
}

struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// The words of a PDF with their boxes in points, by pdftotext -bbox.
std::vector<Word> PdfWords(const QString& pdf)
{
    const QString html = pdf + ".html";
    const std::string command = "pdftotext -bbox '" + pdf.toStdString() + "' '" + html.toStdString() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    QFile file(html);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    return out;
}

const Word* Find(const std::vector<Word>& words, const std::string& text)
{
    for (const Word& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

}  // namespace

TEST(ViewRender, ImageShowsBackgroundBandsAndSearchPlaneInTheirColours)
{
    Rendered r(kPlaneXZ);
    ASSERT_TRUE(r.view->Computed());
    const QImage image = r.view->Image();
    ASSERT_EQ(image.size(), QSize(700, 748));
    // The white background outside the frames.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(695, 740), QColor(255, 255, 255));

    const CCurveWnd& w = r.view->View();
    const MapFrame& map = w.m_layout[kPlaneXZ].map;
    const int hs = w.m_par.sideHeight, mh = r.param.m_modelHeight;
    // The soil band, drawn over by dotted grid lines and paths only.
    const Rect soil{map.rect.left + 1, map.origin.y - r.param.m_layers[kSoil].m_topHeight * hs / mh + 1,
                    map.rect.right - 1, map.origin.y - 1};
    ASSERT_GT(soil.Height(), 4);
    EXPECT_GT(Share(image, soil, QColor(140, 70, 20)), 0.6);
    // The search plane line across the map.
    const int y = map.origin.y - static_cast<int>(std::floor(double(r.param.m_searchPlaneHeight * hs) / mh + 0.5));
    EXPECT_GT(Share(image, {map.rect.left, y, map.rect.right, y + 1}, QColor(255, 0, 255)), 0.8);
    // Profile curves in the graph: the Htot curve is black, Hx blue.
    const Rect graph = w.m_layout[kPlaneXZ].profile.rect;
    EXPECT_GT(Share(image, graph, QColor(0, 170, 255)), 0.0005);
    // Dark title text in the title box.
    EXPECT_GT(Share(image, {247, 25, 453, 55}, QColor(0, 0, 0)) + Share(image, {247, 25, 453, 55}, QColor(1, 1, 1)),
              0.0);
}

TEST(ViewRender, XyImageHasTheAirColourAndBluePaths)
{
    Rendered r(kPlaneXY);
    const QImage image = r.view->Image();
    const Rect map = r.view->View().m_layout[kPlaneXY].map.rect;
    EXPECT_GT(Share(image, map, QColor(245, 255, 255)), 0.6);
    EXPECT_GT(Share(image, map, QColor(0, 170, 255)), 0.001);
    // The source: a red bar 9 pixels thick at the map's centre.
    const Point s = r.view->View().m_layout[kPlaneXY].map.source;
    EXPECT_EQ(image.pixelColor(s.x + 3, s.y + 3), QColor(255, 0, 0));
}

TEST(ViewRender, PresentationModeDrawsThickerLines)
{
    Rendered normal(kPlaneXZ), thick(kPlaneXZ, true);
    const QImage a = normal.view->Image(), b = thick.view->Image();
    const MapFrame& map = normal.view->View().m_layout[kPlaneXZ].map;
    const int y = map.origin.y - static_cast<int>(std::floor(
                                     double(normal.param.m_searchPlaneHeight * normal.view->View().m_par.sideHeight) /
                                         normal.param.m_modelHeight + 0.5));
    const Rect band{map.rect.left, y - 2, map.rect.right, y + 3};
    EXPECT_GT(Share(b, band, QColor(255, 0, 255)), 1.6 * Share(a, band, QColor(255, 0, 255)));
}

TEST(ViewRender, SvgHoldsTheDrawing)
{
    QTemporaryDir dir;
    Rendered r(kPlaneYZ);
    const QString path = dir.filePath("view.svg");
    ASSERT_TRUE(r.view->WriteSvg(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 700 748\""));
    EXPECT_TRUE(svg.contains("Y - Z Plane"));
    EXPECT_TRUE(svg.contains("#8c4614")) << "the soil band's colour";
}

TEST(ViewRender, PrintedPagePutsTitleAndParameterBlockWhereTheMappingDoes)
{
    QTemporaryDir dir;
    Rendered r(kPlaneXY);
    const QString path = dir.filePath("view.pdf");
    ASSERT_TRUE(r.view->WritePdf(path));
    const std::vector<Word> words = PdfWords(path);
    // A4 at 300 dpi: the square of 800 units is 2170 pixels wide from (310, 233).
    const double unit = 2170.0 / 800, toPoints = 72.0 / 300;
    auto px = [&](double x) { return (310 + x * unit) * toPoints; };
    auto py = [&](double y) { return (233 + y * unit) * toPoints; };

    // Title "X - Y Plane", 16 units high, centred at x = 350 from y = 25.
    const Word* x = Find(words, "X");
    const Word* plane = Find(words, "Plane");
    ASSERT_TRUE(x && plane);
    EXPECT_NEAR((x->xMin + plane->xMax) / 2, px(350), 4.0);
    EXPECT_NEAR(plane->yMin, py(25), 4.0);
    const double titleHeight = plane->yMax - plane->yMin;
    EXPECT_GT(titleHeight, 16 * unit * toPoints * 0.8);
    EXPECT_LT(titleHeight, 16 * unit * toPoints * 1.5);

    // Parameter block: row 0 at the map's bottom (708) + 5 rows of 25, from x = 40.
    const Word* yee = Find(words, "Yee");
    ASSERT_TRUE(yee);
    EXPECT_NEAR(yee->xMin, px(40), 2.0);
    EXPECT_NEAR(yee->yMin, py(708 + 125), 4.0);
    const double blockHeight = yee->yMax - yee->yMin;
    EXPECT_GT(blockHeight, 11 * unit * toPoints * 0.8);
    EXPECT_LT(blockHeight, 11 * unit * toPoints * 1.5);
    const Word* file = Find(words, "File:");
    ASSERT_TRUE(file);
    EXPECT_NEAR(file->yMin, py(708 + 75), 4.0);
    EXPECT_TRUE(Find(words, "Soil"));
    EXPECT_TRUE(Find(words, "Computing"));
    // The layer table's header names the permittivity as the dialog does.
    EXPECT_TRUE(Find(words, "\xce\xb5r"));
    EXPECT_FALSE(Find(words, "\xce\xber"));
}

// A chosen path longer than the x-z graph's cells of travel: from near the
// top edge of the x-y map the searcher walks 44 points over 41 cells, and
// the distance curve stops at the graph's right edge.
TEST(ViewRender, DistanceCurveStaysInsideItsGraph)
{
    CAParam param = Computed().param;
    param.m_viewPlane = kPlaneXZ;
    CAData data;
    data.m_param = &param;
    ASSERT_TRUE(data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells));
    std::copy(Computed().data.m_grid, Computed().data.m_grid + Computed().data.m_cellCount, data.m_grid);
    data.m_valid = true;
    COffscreenView view(param, data, false, Point{378, 102});
    const CCurveWnd& w = view.View();
    ASSERT_TRUE(w.m_distanceCurve.shown);
    ASSERT_GT(w.m_distanceCurve.count, param.m_xCells);

    const QImage image = view.Image();
    const Rect graph = w.m_layout[kPlaneXZ].profile.rect;
    const QColor red(255, 0, 0);
    EXPECT_GT(Share(image, graph, red), 0.002) << "the curve";
    EXPECT_EQ(Share(image, {graph.right + 1, graph.top - 2, image.width(), graph.bottom + 2}, red), 0.0)
        << "right of the graph";
}
