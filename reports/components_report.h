#pragma once
// The components report: the selected walls, their openings and the selected slabs with
// their geometry and heat-loss values, a subtotal per kind and a summary.
#include <string>

struct OpeningRecord;
struct SlabRecord;
struct WallRecord;

struct ComponentTotals {
    double wallGrossArea = 0, wallNetArea = 0, wallGrossVolume = 0, wallLoss = 0;
    double openingArea = 0, openingVolume = 0, openingLoss = 0;
    double slabGrossArea = 0, slabNetArea = 0, slabGrossVolume = 0, slabLoss = 0, slabInfluenceVolume = 0;
};

struct ComponentSections {
    std::wstring walls, openings, slabs;
};

std::wstring ComponentListHeader();
// Returns the wall's zone value, which its openings are judged against.
double AppendWallRow(ComponentSections* sections, ComponentTotals* totals, const WallRecord* wall);
void AppendOpeningRow(ComponentSections* sections, ComponentTotals* totals, const OpeningRecord* opening,
                      double zoneValue);
void AppendSlabRow(ComponentSections* sections, ComponentTotals* totals, const SlabRecord* slab);
void AppendSubtotalRows(ComponentSections* sections, const ComponentTotals& totals);
std::wstring ComponentsReport();
