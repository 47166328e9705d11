#pragma once
// The composite page: the catalogue of composites, the layers of the current one and the
// materials, in three grids, beside the current composite's cross-section. Every
// accepted edit runs a catalogue tool, so it is one undoable step.
#include <cstdint>
#include <map>
#include <vector>

#include <wx/grid.h>
#include <wx/panel.h>

class qoCompositeDetail;

class qoCompositePage : public wxPanel {
public:
    qoCompositePage(wxWindow* parent, wxWindowID id);

    bool Show(bool show = true) override;
    void FillComposites();
    void FillLayers();
    void FillMaterials();

    wxGrid* GetCompositeGrid() const { return m_composites; }
    wxGrid* GetLayerGrid() const { return m_layers; }
    wxGrid* GetMaterialGrid() const { return m_materials; }
    qoCompositeDetail* GetDetail() const { return m_detail; }

    void OnCellChange(wxGridEvent& event);
    void OnSelectComposite(wxGridEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    // Measures the texts of a filled grid, fits its rows to them and sizes its columns.
    void MeasureTexts(wxGrid* grid);
    // Shares the grid's width out over its columns by the last measures.
    void SizeColumns(wxGrid* grid);
    // The rows of a grid whose name cell lies in its selection: list indexes.
    std::vector<int32_t> SelectedIndexes(wxGrid* grid) const;
    bool OtherEditorOpen(const wxGrid* grid) const;

    wxGrid* m_composites = nullptr;
    qoCompositeDetail* m_detail = nullptr;
    wxGrid* m_layers = nullptr;
    wxGrid* m_materials = nullptr;
    struct Measures {
        std::vector<int32_t> columns;  // widest text of each column, with padding
        int32_t nameHeader = 0;        // the name column's header
    };
    std::map<const wxGrid*, Measures> m_measures;

    wxDECLARE_EVENT_TABLE();
};
