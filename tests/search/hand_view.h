#pragma once
// A small hand-built view for the search tests: a 10 x 10 x 6 cell case
// with the dipole at (5, 5, 3), maps of 10 pixels per cell (x-y map
// 0..100 x 0..100, side maps 0..100 x 40..100) and a grid store whose H
// field the test writes cell by cell.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "geometry/curve_data.h"
#include "geometry/layout.h"
#include "geometry/path_record.h"
#include "geometry/wnd_par.h"
#include "search/search.h"

namespace search_test {

struct HandView {
    static constexpr int kNx = 10, kNy = 10, kNz = 6;

    HandView()
    {
        param.m_xCells = kNx;
        param.m_yCells = kNy;
        param.m_zCells = kNz;
        param.m_dipoleX = 5;
        param.m_dipoleY = 5;
        param.m_dipoleZ = 3;
        param.m_searchPlaneZ = 4;
        param.m_antennaChoice = 0;
        par.mapWidth = 100;
        par.mapHeight = 100;
        par.sideHeight = 60;
        MapFrame& xy = layout[0].map;
        xy.rect = {0, 0, 100, 100};
        xy.width = 100;
        xy.height = 100;
        xy.pixelsPerCell = 10;
        xy.hCells = kNx;
        xy.vCells = kNy;
        xy.sourceF = {50, 50};
        xy.ringRadius = 22;
        xy.hAxis.length = 90;
        xy.hAxis.extent = 0.9; // 10 cm cells
        for (int plane = 1; plane < 3; ++plane) {
            MapFrame& side = layout[plane].map;
            side.rect = {0, 40, 100, 100};
            side.width = 100;
            side.height = 60;
            side.pixelsPerCell = 10;
            side.hCells = plane == 1 ? kNx : kNy;
            side.vCells = kNz;
            side.sourceF = {50, 65};
            side.ringRadius = 12;
            side.hAxis.length = 90;
            layout[plane].profile.vAxis.length = 30;
        }
        data.AllocateGrid(kNx, kNy, kNz);
        data.m_valid = true;
        curMap = &layout[0].map;
        curProfile = &layout[0].profile;
    }

    CSearch Search()
    {
        return CSearch({param, data, par, layout, curMap, curProfile},
                       {paths, chosen, curve, pathLength});
    }
    void Select(int plane)
    {
        curMap = &layout[plane].map;
        curProfile = &layout[plane].profile;
    }
    // Sets the H field of every node (including the store's extra layer).
    void Fill(const std::function<void(int i, int j, int k, FieldCell& c)>& f)
    {
        for (int i = 0; i <= kNx; ++i)
            for (int j = 0; j <= kNy; ++j)
                for (int k = 0; k <= kNz; ++k)
                    f(i, j, k, data.Cell(i, j, k));
    }

    CAParam param;
    CAData data;
    CWndPar par;
    PlaneLayouts layout;
    MapFrame* curMap = nullptr;
    ProfileFrame* curProfile = nullptr;
    std::unique_ptr<PathTable> pathStore = std::make_unique<PathTable>();
    PathTable& paths = *pathStore;
    PathRecord chosen;
    CurveData curve;
    double pathLength = 0;
};

} // namespace search_test
