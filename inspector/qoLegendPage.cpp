#include "inspector/qoLegendPage.h"

#include <algorithm>
#include <vector>

#include "inspector/legend_entries.h"
#include "model/document.h"
#include "model/legend.h"
#include "widgets/texts.h"

namespace {

constexpr int MSG_TAG = 840;
constexpr int MSG_RECORD = 790;
constexpr int ROW_HEIGHT = 25;
constexpr int MARGIN = 4;

LegendRecord* DocumentLegend()
{
    return g_document ? g_document->legendTemplate : nullptr;
}

wxColour Rgb(uint32_t rgb)
{
    return wxColour((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

}  // namespace

qoPrompt::qoPrompt(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER)
{
    Bind(wxEVT_KEY_UP, &qoPrompt::OnKeyUp, this);
}

void qoPrompt::SetText(const char* utf8)
{
    m_confirmed = wxString::FromUTF8(utf8 ? utf8 : "");
    ChangeValue(m_confirmed);
    ShowState();
}

void qoPrompt::ShowState()
{
    SetForegroundColour(GetValue() == m_confirmed ? *wxBLACK : *wxRED);
    Refresh();
}

void qoPrompt::OnKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) m_confirmed = GetValue();
    ShowState();
    event.Skip();
}

qoLegendPage::qoLegendPage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    m_tagLabel = new wxStaticText(this, wxID_ANY, MessageText(MSG_TAG));
    m_name = new qoPrompt(this, ID_NAME);
    m_recordLabel = new wxStaticText(this, wxID_ANY, MessageText(MSG_RECORD));
    m_grid = new wxGrid(this, ID_GRID, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    m_grid->CreateGrid(0, 0);
    m_grid->AppendRows(GRID_ROWS);
    m_grid->AppendCols(2);
    // Wide enough for the largest tag in the interface's font.
    m_grid->SetColSize(0, std::max(25, m_grid->GetTextExtent("250").x + 12));
    m_grid->SetColSize(1, 130);
    m_grid->SetRowLabelSize(0);
    m_grid->SetColLabelSize(0);
    m_grid->SetDefaultRowSize(ROW_HEIGHT, true);
    Bind(wxEVT_TEXT_ENTER, &qoLegendPage::OnNameEnter, this, ID_NAME);
    m_grid->Bind(wxEVT_GRID_CELL_CHANGED, &qoLegendPage::OnCellChange, this);
    Bind(wxEVT_SIZE, &qoLegendPage::OnSize, this);
}

void qoLegendPage::OnSize(wxSizeEvent&)
{
    const wxSize size = GetClientSize();
    // A text line is never drawn shorter than the toolkit needs for its text.
    const int line = std::max(20, m_name->GetBestSize().y);
    // The labels keep off the page's edge; the name line takes the width there is.
    m_tagLabel->SetSize(MARGIN, 70, 60 - MARGIN, 20);
    m_name->SetSize(70, 70 + (20 - line) / 2, std::max(90, size.x - 70 - MARGIN), line);
    m_recordLabel->SetSize(MARGIN, 95, 90, 20);
    m_grid->SetSize(0, 120, size.x, std::max(0, size.y - 120));
}

void qoLegendPage::OnNameEnter(wxCommandEvent&)
{
    if (LegendRecord* legend = DocumentLegend()) LegendSetName(legend, m_name->GetValue().utf8_str());
}

void qoLegendPage::OnCellChange(wxGridEvent&)
{
    LegendRecord* legend = DocumentLegend();
    if (!legend) return;
    std::vector<LegendLine> lines;
    for (int r = 0; r < m_grid->GetNumberRows(); r++)
        lines.push_back({m_grid->GetCellValue(r, 0).utf8_string(), m_grid->GetCellValue(r, 1).utf8_string()});
    LegendSetEntries(legend, LegendEntriesOfLines(lines));
    LoadLegend();
}

void qoLegendPage::LoadLegend()
{
    const LegendRecord* legend = DocumentLegend();
    m_grid->BeginBatch();
    m_grid->ClearGrid();
    // A legend filled by other means may hold more entries than the page's rows: all show,
    // so that a rebuild from the grid loses none.
    const int entries = legend && legend->entries ? static_cast<int>(legend->entries->count) : 0;
    if (m_grid->GetNumberRows() < entries) m_grid->AppendRows(entries - m_grid->GetNumberRows());
    for (int r = 0; r < m_grid->GetNumberRows(); r++) {
        m_grid->SetCellBackgroundColour(r, 0, *wxWHITE);
        m_grid->SetCellTextColour(r, 0, *wxBLACK);
    }
    m_name->SetText(legend ? legend->name : "");
    int r = 0;
    if (legend && legend->entries) {
        for (const char* entry : ListItems<const char>(legend->entries)) {
            const LegendLine line = LegendEntrySplit(entry ? entry : "");
            const uint32_t swatch = LegendSwatch(LegendTagValue(line.tag));
            m_grid->SetCellBackgroundColour(r, 0, Rgb(swatch));
            m_grid->SetCellTextColour(r, 0, Rgb(LegendInk(swatch)));
            m_grid->SetCellValue(r, 0, wxString::FromUTF8(line.tag));
            m_grid->SetCellValue(r, 1, wxString::FromUTF8(line.record));
            r++;
        }
    }
    m_grid->EndBatch();
    m_grid->ForceRefresh();
}
