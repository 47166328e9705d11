/*
 * Shows the catalogue of composites, the layers of the current composite and the materials in
 * three grids, and turns cell edits into tool runs. FillComposites refills its own grid and then
 * calls FillLayers and FillMaterials, while picking a composite refills the layers alone. In each
 * grid row 0 holds the headers, rows 1 to n the records in list order and row n + 1 the "..." row,
 * so list index i is row i + 1 throughout. An edit goes through OnCellChange to a CellDecision,
 * which either refuses it with a message or queues RunTool. RunTool passes its text and value to
 * the dispatcher through globals, so these are set before the call.
 */
#include "pages/physics/qoCompositePage.h"

#include <algorithm>
#include <cstring>

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "base/list.h"
#include "base/services.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/material.h"
#include "model/palette.h"
#include "model/selection.h"
#include "pages/physics/composite_section.h"
#include "pages/physics/composite_tables.h"
#include "tools/tool_dispatcher.h"
#include "widgets/grid_text_fit.h"
#include "widgets/qoIconChooser.h"
#include "widgets/texts.h"

// The grid events travel up from all three child grids to the page, so the handlers have to look
// at the event object to learn which grid is meant.
wxBEGIN_EVENT_TABLE(qoCompositePage, wxPanel)
    EVT_GRID_CELL_CHANGED(qoCompositePage::OnCellChange)
    EVT_GRID_SELECT_CELL(qoCompositePage::OnSelectComposite)
    EVT_SIZE(qoCompositePage::OnSize)
wxEND_EVENT_TABLE()

namespace {

constexpr int COMPOSITE_GRID = 2301, DETAIL = 2302, LAYER_GRID = 2303, MATERIAL_GRID = 2304;
const wxColour kComputed(245, 245, 245);
// The widest a column grows for its texts; beyond it a text ends in an ellipsis and shows
// whole as the cell's tooltip (a name near its 255 bytes would widen the grid off screen).
constexpr int32_t COLUMN_LIMIT = 320;

// The grid is created with one row, which serves as the header. wxGrid's own row and column labels
// are sized to 0, because the header needs cells that Refill can write and measure like the
// others.
wxGrid* MakeGrid(wxWindow* parent, int id, int columns, wxSize size)
{
    auto* grid = new wxGrid(parent, id, wxDefaultPosition, size, wxWANTS_CHARS, "grid");
    grid->CreateGrid(1, columns, wxGrid::wxGridSelectCells);
    grid->SetGridLineColour(*wxBLACK);
    grid->SetRowLabelSize(0);
    grid->SetColLabelSize(0);
    grid->SetDefaultRowSize(20);
    GridShowTextTips(grid);
    return grid;
}

// A null list gives an empty vector, so callers need no test of their own. The records still
// belong to the list; only the pointers are copied.
template <typename Record>
std::vector<Record*> Records(List* list)
{
    std::vector<Record*> out;
    if (list)
        for (Record* r : ListItems<Record>(list)) out.push_back(r);
    return out;
}

// Clears the grid down to its header row, then gives it one row per record and the
// new-record row, with the headers written and the new row's other cells read-only.
void Refill(wxGrid* grid, int records, const std::vector<wxString>& headers)
{
    grid->BeginBatch();
    grid->ClearGrid();
    // Deleting the old rows also drops their cell attributes, so the read-only grey cells of the
    // former "..." row do not end up on a record. Row 0 stays, since AppendRows then adds below
    // it.
    if (grid->GetNumberRows() > 1) grid->DeleteRows(1, grid->GetNumberRows() - 1);
    grid->AppendRows(records + 1);
    grid->EndBatch();
    // The headers are indexed by column without a check, so the caller must pass one for each
    // column: 9 for composites, 6 for layers, 15 for materials.
    for (int c = 0; c < grid->GetNumberCols(); c++) {
        grid->SetReadOnly(0, c);
        grid->SetCellBackgroundColour(0, c, *wxLIGHT_GREY);
        grid->SetCellAlignment(0, c, wxALIGN_CENTRE, wxALIGN_CENTRE);
        grid->SetCellValue(0, c, headers[c]);
    }
    // With 3 records the grid has 5 rows: header 0, records 1 to 3 and "..." at row 4. Only column
    // 0 of that last row can be typed into, so a new record begins with its name.
    const int last = records + 1;
    grid->SetCellValue(last, 0, "...");
    for (int c = 1; c < grid->GetNumberCols(); c++) {
        grid->SetReadOnly(last, c);
        grid->SetCellBackgroundColour(last, c, kComputed);
    }
}

// For values derived from the records: read-only, and grey to tell them from the cells that take
// an edit.
void Computed(wxGrid* grid, int row, int column, const wxString& text)
{
    grid->SetCellValue(row, column, text);
    grid->SetReadOnly(row, column);
    grid->SetCellBackgroundColour(row, column, kComputed);
}

wxString Number(double value) { return wxString(NumberText(value, g_decimals)); }

wxString Header(int32_t message, int32_t unit) { return MessageText(message) + "\n" + MessageText(unit); }

// Runs a catalogue tool as the pages do: the text and the tool current for one release.
void RunTool(const CellDecision& d, const std::string& text)
{
    // At most 255 bytes, cut at a character boundary.
    size_t n = std::min<size_t>(text.size(), TOOL_TEXT_SIZE - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n--;
    // If a two-byte letter occupies bytes 254 and 255, n starts at 255, finds a continuation byte
    // there and steps back to 254, so the letter is dropped whole. As n never exceeds 255, the
    // terminating zero fits.
    std::memcpy(g_toolText, text.data(), n);
    g_toolText[n] = 0;
    g_toolValue = d.value;
    // The user's own tool is put back after the dispatch, so an edit in a grid does not change
    // which tool is active.
    const int32_t kept = g_document->currentTool;
    g_document->currentTool = d.tool;
    ToolDispatcher(d.x, d.y, 2);
    g_document->currentTool = kept;
}

}  // namespace

// Builds the layout only; the grids stay empty until Show(true) fills them. All proportions are 1,
// so the two columns share the width equally and each pane gets half its column's height.
qoCompositePage::qoCompositePage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel")
{
    SetBackgroundColour(*wxLIGHT_GREY);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(this, wxID_ANY, MessageText(1002), wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* columns = new wxStaticBoxSizer(box, wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    m_composites = MakeGrid(box, COMPOSITE_GRID, 9, wxSize(200, 100));
    m_detail = new qoCompositeDetail(box, DETAIL);
    m_detail->SetSize(200, 100);
    m_layers = MakeGrid(box, LAYER_GRID, 6, wxSize(200, 150));
    m_materials = MakeGrid(box, MATERIAL_GRID, 15, wxSize(200, 100));
    left->Add(m_composites, 1, wxEXPAND | wxALL, 5);
    left->Add(m_layers, 1, wxEXPAND | wxALL, 5);
    right->Add(m_detail, 1, wxEXPAND | wxALL, 5);
    right->Add(m_materials, 1, wxEXPAND | wxALL, 5);
    columns->Add(left, 1, wxEXPAND);
    columns->Add(right, 1, wxEXPAND);
    outer->Add(columns, 1, wxEXPAND);
    SetSizer(outer);
}

// Showing refills the grids before the page becomes visible, so changes made to the document
// meanwhile appear. Hiding commits open edits and hands the selected composites and materials over
// to g_catalogueSelection.
bool qoCompositePage::Show(bool show)
{
    if (show) {
        FillComposites();
        return wxPanel::Show(true);
    }
    // The selections are read before the open editors are committed: a committed edit
    // refreshes the page, and the refill takes every selection with it.
    const std::vector<int32_t> composites = SelectedIndexes(m_composites);
    const std::vector<int32_t> materials = SelectedIndexes(m_materials);
    // Closing an editor saves its text and raises the cell-change event, so OnCellChange runs from
    // here and may queue a tool.
    for (wxGrid* grid : {m_composites, m_layers, m_materials})
        if (grid->IsCellEditControlEnabled()) grid->DisableCellEditControl();
    if (g_document) {
        g_catalogueSelection.composites.clear();
        g_catalogueSelection.materials.clear();
        const auto compositeList = Records<CompositeRecord>(g_document->composites);
        // Row indexes become record pointers here. The list is read anew after the commit, and the
        // bound check covers a list that is now shorter than the rows the indexes came from.
        for (int32_t i : composites)
            if (i < static_cast<int32_t>(compositeList.size())) g_catalogueSelection.composites.insert(compositeList[i]);
        const auto materialList = Records<MaterialRecord>(g_document->materials);
        for (int32_t i : materials)
            if (i < static_cast<int32_t>(materialList.size())) g_catalogueSelection.materials.insert(materialList[i]);
    }
    return wxPanel::Show(false);
}

// Leaves out the header and the "..." row: with 5 rows r runs from 1 to 3 and gives indexes 0 to
// 2. Only column 0 counts, so selecting a thickness does not select its composite.
std::vector<int32_t> qoCompositePage::SelectedIndexes(wxGrid* grid) const
{
    std::vector<int32_t> rows;
    for (int r = 1; r <= grid->GetNumberRows() - 2; r++)
        if (grid->IsInSelection(r, 0)) rows.push_back(r - 1);
    return rows;
}

// Call this after the cells are written, since it measures what they hold. The column needs are
// kept in m_measures, so that a resize can share out the width again without measuring every text.
void qoCompositePage::MeasureTexts(wxGrid* grid)
{
    Measures& m = m_measures[grid];
    m.columns = GridColumnNeeds(grid);
    m.nameHeader = GridColumnNeeds(grid, 0, 1)[0];
    grid->BeginBatch();
    // The header holds a name over its unit: two lines of the grid's font.
    grid->SetRowSize(0, std::max(30, GridRowNeed(grid, 0)));
    // Names in Arabic reach further up and down than the grid's own font.
    for (int r = 1; r < grid->GetNumberRows(); r++) {
        // A row is only ever raised here, never lowered below the height it already has.
        const int need = GridRowNeed(grid, r);
        if (need > grid->GetRowSize(r)) grid->SetRowSize(r, need);
    }
    grid->EndBatch();
    SizeColumns(grid);
}

// Combines the catalogue's base widths for this grid with the stored text needs. It reads the
// grid's present size, so the layout must be done first.
void qoCompositePage::SizeColumns(wxGrid* grid)
{
    const CatalogueGrid kind = grid == m_composites ? GRID_COMPOSITES : (grid == m_layers ? GRID_LAYERS : GRID_MATERIALS);
    const int32_t width = grid->GetSize().x;
    std::vector<int32_t> base = CatalogueColumnWidths(kind, width);
    // The name column takes what the others leave, never under its narrowest; the others
    // grow to their widest header line or value.
    base[0] = CatalogueColumnWidths(kind, 0)[0];
    const Measures& m = m_measures[grid];
    // A copy, because the name's need is cut for the current width while the stored one must serve
    // the next resize. In a grid 600 wide a name needing 400 with a header of 120 gets 240; at a
    // width of 200 the header's 120 wins over 80. A grid not measured yet has no needs, hence the
    // test for empty.
    std::vector<int32_t> needs = m.columns;
    // A long name must not push the measures out of sight: beyond two fifths of the grid
    // (or its header) it ends in an ellipsis.
    if (!needs.empty()) needs[0] = std::min(needs[0], std::max(m.nameHeader, width * 2 / 5));
    const std::vector<int32_t> widths = FitColumnWidths(base, needs, 0, COLUMN_LIMIT, width);
    grid->BeginBatch();
    for (size_t c = 0; c < widths.size(); c++) grid->SetColSize(static_cast<int>(c), widths[c]);
    grid->EndBatch();
}

// Refills the whole page, not just the composites: the layers and materials follow at the end.
// Without a document all three grids are left as they are.
void qoCompositePage::FillComposites()
{
    if (!g_document) return;
    const auto composites = Records<CompositeRecord>(g_document->composites);
    const int n = static_cast<int>(composites.size());
    Refill(m_composites, n,
           {MessageText(1002) + wxString::Format(" [%d]", n), Header(854, 601), Header(874, 610),
            "U" + MessageText(519) + "\n" + MessageText(622), "U" + MessageText(520) + "\n" + MessageText(622),
            "U" + MessageText(524) + "\n" + MessageText(622), Header(574, 589), Header(548, 595), "*"});
    for (int i = 0; i < n; i++) {
        const CompositeRecord* c = composites[i];
        const int r = i + 1;
        m_composites->SetCellValue(r, 0, wxString::FromUTF8(c->name));
        Computed(m_composites, r, 1, Number(CompositeThickness(c)));
        Computed(m_composites, r, 2, Number(CompositeWeight(c)));
        // The three transmittances, for d from 0 to 2, fill columns 3 to 5 under the three U
        // headers.
        for (int d = 0; d < 3; d++) Computed(m_composites, r, 3 + d, Number(CompositeTransmittance(c, d)));
        Computed(m_composites, r, 6, wxString(DecrementText(CompositeDecrement(c), g_decimals)));
        Computed(m_composites, r, 7, wxString(TimeLagText(CompositePhaseShift(c))));
        Computed(m_composites, r, 8, wxString::Format("%d", c->users ? c->users->count : 0));
    }
    MeasureTexts(m_composites);
    FillLayers();
    FillMaterials();
}

// Lists the layers of the document's current composite, so that must be set before the call. With
// no current composite the grid keeps just its header and the "..." row.
void qoCompositePage::FillLayers()
{
    if (!g_document) return;
    wxArrayString names;
    for (MaterialRecord* m : Records<MaterialRecord>(g_document->materials)) names.Add(wxString::FromUTF8(m->name));
    const CompositeRecord* composite = g_document->currentComposite;
    const auto layers = composite ? Records<LayerRecord>(composite->layers) : std::vector<LayerRecord*>{};
    const int n = static_cast<int>(layers.size());
    Refill(m_layers, n,
           {MessageText(1017) + wxString::Format(" [%d]", n), Header(854, 601), Header(874, 610),
            "R\n" + MessageText(604), Header(574, 589), Header(548, 595)});
    // The loop runs to n + 1 so that the "..." row offers the material list too. Each cell gets an
    // editor of its own because the grid takes ownership of it, and false forbids names outside
    // the list.
    for (int r = 1; r <= n + 1; r++) m_layers->SetCellEditor(r, 0, new wxGridCellChoiceEditor(names, false));
    for (int i = 0; i < n; i++) {
        const LayerRecord* layer = layers[i];
        const int r = i + 1;
        const MaterialRecord* m = layer->material;
        // A layer may have no material: its name stays blank and its resistance and time lag show
        // as 0.
        m_layers->SetCellValue(r, 0, m ? wxString::FromUTF8(m->name) : wxString());
        m_layers->SetCellValue(r, 1, Number(layer->thickness));
        Computed(m_layers, r, 2, Number(LayerWeight(layer)));
        Computed(m_layers, r, 3, Number(m ? MaterialResistance(m, layer->thickness, 0) : 0.0));
        Computed(m_layers, r, 4, wxString(DecrementText(LayerDecrement(layer), g_decimals)));
        Computed(m_layers, r, 5, wxString(TimeLagText(m ? MaterialPhaseShift(m, layer->thickness) : 0.0)));
    }
    MeasureTexts(m_layers);
    // The cross-section shows the same current composite, so it is redrawn whenever the layers are
    // refilled.
    m_detail->Refresh(true);
}

void qoCompositePage::FillMaterials()
{
    if (!g_document) return;
    m_materials->ClearSelection();
    const auto materials = Records<MaterialRecord>(g_document->materials);
    const int n = static_cast<int>(materials.size());
    Refill(m_materials, n,
           {MessageText(1030) + wxString::Format(" [%d]", n), Header(568, 598), Header(556, 620),
            "C\n" + MessageText(596), Header(558, 606), "E\n" + MessageText(613), MessageText(709),
            MessageText(847), MessageText(807), MessageText(122), MessageText(536), MessageText(542),
            MessageText(562), MessageText(546), "*"});
    for (int i = 0; i < n; i++) {
        const MaterialRecord* m = materials[i];
        const int r = i + 1;
        // The order must match headers 1 to 5, as the loop below places the values by position.
        const double values[] = {m->density,  m->conductivity, m->specificHeat, m->vapour, m->modulus};
        m_materials->SetCellValue(r, 0, wxString::FromUTF8(m->name));
        for (int c = 0; c < 5; c++) m_materials->SetCellValue(r, 1 + c, Number(values[c]));
        // Hatches and textures are chosen by their pictures.
        InstallIconChooser(m_materials, r, 6, PICTURES_HATCH, IconCellIsStandIn(PICTURES_HATCH, m->hatch));
        InstallIconChooser(m_materials, r, 7, PICTURES_TEXTURE, IconCellIsStandIn(PICTURES_TEXTURE, m->texture));
        m_materials->SetCellValue(r, 6, IconCellText(PICTURES_HATCH, m->hatch));
        m_materials->SetCellValue(r, 7, IconCellText(PICTURES_TEXTURE, m->texture));
        m_materials->SetCellValue(r, 8, Number(m->textureScale));
        uint8_t red = 0, green = 0, blue = 0;
        PaletteGetRgb(static_cast<uint32_t>(m->fillColour), &red, &green, &blue);
        // The colour cell holds no text; the material's fill colour is shown as its background.
        m_materials->SetCellBackgroundColour(r, 9, wxColour(red, green, blue));
        const double coefficients[] = {m->alpha, m->delta, m->xi, m->zeta};
        for (int c = 0; c < 4; c++) m_materials->SetCellValue(r, 10 + c, Number(coefficients[c]));
        Computed(m_materials, r, 14, wxString::Format("%d", m->layers ? m->layers->count : 0));
    }
    MeasureTexts(m_materials);
}

// Asks about the two grids other than the given one. Both grid handlers veto while it is true, so
// a refill cannot pull the rows from under an editor still open elsewhere.
bool qoCompositePage::OtherEditorOpen(const wxGrid* grid) const
{
    for (const wxGrid* other : {m_composites, m_layers, m_materials})
        if (other != grid && other->IsCellEditControlEnabled()) return true;
    return false;
}

void qoCompositePage::OnSelectComposite(wxGridEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != m_composites || !g_document) return;
    if (OtherEditorOpen(m_composites)) {
        event.Veto();
        return;
    }
    const auto composites = Records<CompositeRecord>(g_document->composites);
    const int r = event.GetRow();
    // The header and the "..." row stand for no composite, so moving onto them keeps the current
    // one.
    if (r < 1 || r > static_cast<int>(composites.size())) return;
    // Must come before FillLayers, which reads the current composite from the document.
    DocumentSetCurrentComposite(composites[r - 1], 3);
    FillLayers();
}

// Decides on an edit the grid has already written into its cell. A veto makes wxGrid put the
// former text back, which is how refused edits disappear.
void qoCompositePage::OnCellChange(wxGridEvent& event)
{
    event.Skip();
    wxGrid* grid = static_cast<wxGrid*>(event.GetEventObject());
    if (!g_document || (grid != m_composites && grid != m_layers && grid != m_materials)) return;
    if (OtherEditorOpen(grid)) {
        event.Veto();
        return;
    }
    const int r = event.GetRow(), c = event.GetCol();
    wxString typed = grid->GetCellValue(r, c);
    typed.Trim(true).Trim(false);
    // The trimmed text serves both the decision and the tool, so what was checked is what gets
    // stored.
    const std::string text = typed.utf8_string();

    CellDecision d;
    if (grid == m_composites) {
        std::vector<std::string> names;
        const auto composites = Records<CompositeRecord>(g_document->composites);
        for (const CompositeRecord* composite : composites) names.push_back(composite->name);
        // Tells the decision whether the record is in use. The range test comes first because the
        // "..." row has no record behind it; there the answer is false.
        const bool users = r >= 1 && r <= static_cast<int>(composites.size()) && composites[r - 1]->users &&
                           composites[r - 1]->users->count > 0;
        d = CompositeCellDecision(names, r, text, users);
    } else if (grid == m_layers) {
        const CompositeRecord* composite = g_document->currentComposite;
        d = LayerCellDecision(composite && composite->layers ? composite->layers->count : 0, r, c, text);
    } else {
        std::vector<std::string> names;
        const auto materials = Records<MaterialRecord>(g_document->materials);
        for (const MaterialRecord* m : materials) names.push_back(m->name);
        const bool users = r >= 1 && r <= static_cast<int>(materials.size()) && materials[r - 1]->layers &&
                           materials[r - 1]->layers->count > 0;
        d = MaterialCellDecision(names, r, c, text, users);
    }
    // refuse is the number of the message to show, and 0 means the edit is accepted.
    if (d.refuse) {
        ShowPrompt(d.refuse, "");
        event.Veto();
        return;
    }
    // The tool's refresh rebuilds the grids, which must not happen while the grid is
    // still inside its own edit: the tool runs once the grid has finished.
    if (d.tool) CallAfter([d, text] {
        // The lambda holds copies of d and text, because the handler's locals are gone when it
        // runs. The document is tested again since it may have been closed in between.
        if (g_document) RunTool(d, text);
    });
}

// Layout runs first so that SizeColumns finds the grids at their new widths. A hidden page skips
// the columns, as Show(true) measures and sizes them anyway.
void qoCompositePage::OnSize(wxSizeEvent&)
{
    Layout();
    if (!IsShown()) return;
    for (wxGrid* grid : {m_composites, m_layers, m_materials}) SizeColumns(grid);
    m_detail->Refresh(true);
}
