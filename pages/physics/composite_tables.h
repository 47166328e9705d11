#pragma once
// The numeric half of the composite page, its cross-section and the phase-shift chart:
// the temperature profile through a composite, the printed forms of time lags and
// decrements, the grids' column widths and the decisions that turn
// an edited cell into a catalogue tool run. No toolkit here.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct CompositeRecord;
struct MaterialRecord;

// The steady-state temperatures at the boundaries of a composite between the inside
// temperature ti and the outside temperature te, for heat flow direction d (0
// horizontal, 1 upward, 2 downward). The inside surface lies behind the inside surface
// resistance Rsi, the outside surface behind the outside one Rse; in between the
// temperature changes through each layer in proportion to its resistance.
struct SectionProfile {
    double u = 0.0;  // W/m²K
    double q = 0.0;  // heat flow density, W/m², never negative
    bool insideFirst = true;  // the drawing starts at the inside face (directions 0 and 2)
    // List indexes of the layers in drawing order: inside layer first for directions 0
    // and 2 (layers are stored outside first), outside layer first for direction 1.
    std::vector<int32_t> layerOrder;
    // One temperature per boundary in drawing order (layers + 1); empty when ti == te,
    // where no profile exists.
    std::vector<double> temperatures;
};
SectionProfile CompositeSectionProfile(const CompositeRecord* composite, int32_t direction, double ti, double te);

// A time lag in hours as "h:mm", rounded to whole minutes first (2.9935 h is "3:00").
std::string TimeLagText(double hours);
// A decrement factor (0..1) shown under a per-cent heading: 100 times the factor with
// `decimals` decimals.
std::string DecrementText(double factor, int32_t decimals);
// A value with `decimals` decimals.
std::string NumberText(double value, int32_t decimals);

// Column widths of the three grids for a grid `width` pixels wide.
enum CatalogueGrid { GRID_COMPOSITES, GRID_LAYERS, GRID_MATERIALS };
std::vector<int32_t> CatalogueColumnWidths(CatalogueGrid grid, int32_t width);


// What an edit of a cell becomes: a tool run with (x, y), a refusal with a message, or
// nothing (tool 0, message 0).
struct CellDecision {
    int32_t tool = 0;
    int32_t x = 0, y = 0;
    int32_t refuse = 0;  // message number
    double value = 0.0;  // the number the text begins with (materials)
};
// Row r of a grid shows list index r - 1; the last row creates a record.
CellDecision CompositeCellDecision(const std::vector<std::string>& names, int32_t row, const std::string& text,
                                   bool targetHasUsers);
CellDecision LayerCellDecision(int32_t layerCount, int32_t row, int32_t column, const std::string& text);
CellDecision MaterialCellDecision(const std::vector<std::string>& names, int32_t row, int32_t column,
                                  const std::string& text, bool targetHasUsers);

// The composites and materials picked on the composite page, which the phase-shift chart
// draws. Kept by address and only ever compared with live records of the document.
struct CatalogueSelection {
    std::set<const CompositeRecord*> composites;
    std::set<const MaterialRecord*> materials;
};
extern CatalogueSelection g_catalogueSelection;

// The phase-shift chart's read-out under a pixel of a page of w × h pixels: thickness in
// millimetres (0 to 500) and time in hours (0 to 15). False outside the frame.
bool PhaseShiftReadAt(int32_t width, int32_t height, int32_t px, int32_t py, double* millimetres, double* hours);
