/*
 * Turns the selected walls with their openings, and the selected slabs, into one HTML table.
 * ComponentsReport walks the floors once; the row functions add HTML to a section of
 * ComponentSections and the matching figures to ComponentTotals in the same step. Subtotals and
 * summary are written from those totals, so they can only be built after the walk, although the
 * summary stands above the rows on the page. The table is 13 columns wide, five identity cells and
 * eight figures, and a row that falls short of that width puts its figures under the wrong
 * headings.
 */
#include "reports/components_report.h"

#include <cmath>

#include "base/list.h"
#include "geometry/vector.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/messages.h"
#include "model/opening.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/text.h"
#include "model/wall.h"
#include "widgets/report_html.h"

namespace {

const wchar_t* const CELL = L"<TD ALIGN=CENTER VALIGN=TOP NOSAVE>";

std::wstring Title(const std::wstring& text)
{
    return L"<TD ALIGN=CENTER VALIGN=TOP COLSPAN=13 NOSAVE>" + ReportFont(REPORT_WHITE) + HtmlEncode(text) +
           L"</FONT></TD>";
}
std::wstring Header(const std::wstring& text) { return CELL + ReportFont(REPORT_WHITE) + HtmlEncode(text) + L"</FONT></TD>"; }
std::wstring Text(const std::wstring& text) { return CELL + ReportFont(REPORT_BLACK) + HtmlEncode(text) + L"</FONT></TD>"; }
std::wstring Number(double v) { return CELL + ReportFixedFont(REPORT_BLACK) + ReportNumber("%.2f", v) + L"</FONT></TD>"; }
std::wstring EmptyNumber() { return CELL + ReportFixedFont(REPORT_BLACK) + L"</FONT></TD>"; }
std::wstring Total(double v)
{
    return CELL + ReportFixedFont(REPORT_BLACK) + L"<B><I>" + ReportNumber("%.2f", v) + L"</I></B></FONT></TD>";
}
// Red unless the zone's limit lies above the U-value; a value that is not a number is red too.
std::wstring ZoneRule(double u, double zone)
{
    // Equality counts as red: against a limit of 0.60 a U-value of 0.60 is red and 0.59 is black.
    // Comparisons with NaN are false, so turning the test round to u >= zone would show NaN in
    // black.
    if (zone > u) return Number(u);
    return CELL + std::wstring(L"<FONT FACE='Arial, sans-serif' SIZE=2 COLOR='#FF0000'>") + ReportNumber("%.2f", u) +
           L"</FONT></TD>";
}
std::wstring Name(const char* name) { return Utf8ToWide(name); }
std::wstring GroupTag(const ElementHeader* e) { return e->group ? Name(e->group->name) : std::wstring(); }
std::wstring CompositeName(const CompositeRecord* c) { return c ? Name(c->name) : std::wstring(); }

double ZoneValue(const void* element)
{
    // The text of message 853 serves as the lookup name, so the result depends on that text. The
    // UTF-8 copy is a temporary that lives only until the call returns.
    return ElementZoneResistance(element, Utf8FromWide(MessageString(853)).c_str());
}

// The cells both element rows begin with: tag, kind, floor, group, composite.
std::wstring Identity(const ElementHeader* e, int32_t kind, const FloorRecord* floor, const CompositeRecord* c)
{
    // A missing floor, group or composite gives an empty cell rather than no cell, which keeps the
    // later columns in place.
    return Text(ReportTag(e)) + Text(MessageString(kind)) + Text(floor ? ReportTag(floor) : std::wstring()) +
           Text(GroupTag(e)) + Text(CompositeName(c));
}

std::wstring WithUnit(int32_t label, int32_t unit) { return MessageString(label) + L" " + MessageString(unit); }

std::wstring Subtotal(bool textFirst, double area, double volume, double loss)
{
    // This cell and the eight from the loop make nine, so area lands in column 10, volume in 11
    // and loss in 13, as in the element rows. Column 12 stays empty because U-values do not add
    // up.
    std::wstring row = std::wstring(REPORT_SUBTOTAL_ROW) + (textFirst ? Text(L"") : EmptyNumber());
    for (int i = 0; i < 8; ++i) row += EmptyNumber();
    return row + Total(area) + Total(volume) + EmptyNumber() + Total(loss) + L"</TR>";
}

// "No object is selected".
constexpr int32_t MSG_NOTHING_SELECTED = 64;
// "Select an object", "Slab", "Influence", "Volume".
constexpr int32_t MSG_SELECT = 61, MSG_SLAB = 317, MSG_INFLUENCE = 720, MSG_VOLUME = 872;

// What the summary needs before its numbers mean anything: a selection at all, and for its
// volume, which is the heated volume over the slabs and not the list's material volume,
// selected slabs with an influence.
std::wstring SummaryNote(const ComponentTotals& t)
{
    std::wstring text;
    // Tested first, because an empty selection has no influence volume either and would otherwise
    // get the message about slabs.
    if (t.wallGrossArea + t.slabGrossArea + t.openingArea == 0)
        text = MessageString(MSG_NOTHING_SELECTED);
    else if (!(t.slabInfluenceVolume > 0))
        text = MessageString(MSG_VOLUME) + L" = 0: " + MessageString(MSG_SELECT) + L" [" + MessageString(MSG_SLAB) +
               L", " + MessageString(MSG_INFLUENCE) + L" > 0]";
    else
        return std::wstring();
    return std::wstring(REPORT_DATA_ROW) + L"<TD ALIGN=LEFT VALIGN=TOP COLSPAN=13 NOSAVE>" + ReportFont(REPORT_BLACK) +
           HtmlEncode(text) + L"</FONT></TD></TR>";
}

}  // namespace

std::wstring ComponentListHeader()
{
    std::wstring header = std::wstring(REPORT_SECTION_ROW) + Title(MessageString(654)) + L"</TR>" + REPORT_HEADER_ROW;
    // Five identity headings, then eight with units. Their order must match the cells of the three
    // row functions.
    for (int32_t m : {682, 861, 437, 941, 1002}) header += Header(MessageString(m));
    header += Header(WithUnit(636, 592)) + Header(WithUnit(854, 601)) + Header(WithUnit(732, 601)) +
              Header(WithUnit(713, 601)) + Header(WithUnit(634, 603)) + Header(WithUnit(872, 605)) +
              Header(WithUnit(574, 622)) + Header(WithUnit(576, 619));
    return header + L"</TR>";
}

double AppendWallRow(ComponentSections* sections, ComponentTotals* totals, const WallRecord* wall)
{
    const double z = ZoneValue(wall);
    const double u = CompositeTransmittance(wall->composite, 0);
    // The loss is per degree of temperature difference and uses the net area: U 0.5 over 20 gives
    // 10. The row shows net area but gross volume; the gross area goes only into the totals, for
    // the summary.
    const double a = WallNetArea(wall), v = WallGrossVolume(wall), phi = u * a;
    totals->wallGrossArea += WallGrossArea(wall);
    totals->wallNetArea += a;
    totals->wallGrossVolume += v;
    totals->wallLoss += phi;
    sections->walls += REPORT_DATA_ROW + Identity(wall, 209, wall->floor, wall->composite) +
                       Number(RadToDeg(WallOrientation(wall))) + Number(CompositeThickness(wall->composite)) +
                       Number(Vec4Distance(&wall->start, &wall->end)) + Number(wall->height) + Number(a) + Number(v) +
                       ZoneRule(u, z) + Number(phi) + L"</TR>";
    return z;
}

void AppendOpeningRow(ComponentSections* sections, ComponentTotals* totals, const OpeningRecord* opening,
                      double zoneValue)
{
    const double a = OpeningArea(opening), u = OpeningTransmittance(opening, 0), phi = u * a;
    const double width = opening->endOffset - opening->startOffset;
    totals->openingArea += a;
    totals->openingLoss += phi;
    // An opening without a wall still gets its row, with an empty floor cell and orientation 0.
    const WallRecord* wall = opening->wall;
    sections->openings += REPORT_DATA_ROW + Identity(opening, 221, wall ? wall->floor : nullptr, opening->glazing) +
                          Number(wall ? RadToDeg(WallOrientation(wall)) : 0) +
                          Number(CompositeThickness(opening->frame)) + Number(width) + Number(opening->height) +
                          Number(width * opening->height) + Number(0) + ZoneRule(u, zoneValue) + Number(phi) + L"</TR>";
}

void AppendSlabRow(ComponentSections* sections, ComponentTotals* totals, const SlabRecord* slab)
{
    const double z = ZoneValue(slab);
    // The second argument picks the transmittance case: 2 for a slab with a positive influence, 1
    // for other slabs, where walls and openings pass 0.
    const double u = CompositeTransmittance(slab->composite, slab->influence > 0 ? 2 : 1);
    // A slab drawn clockwise has a negative signed area: sizes are counted whole.
    const double a = std::fabs(SlabNetArea(slab)), v = std::fabs(SlabGrossVolume(slab)), phi = u * a;
    totals->slabInfluenceVolume += std::fabs(SlabInfluenceVolume(slab));
    totals->slabGrossArea += std::fabs(SlabGrossArea(slab));
    totals->slabNetArea += a;
    totals->slabGrossVolume += v;
    totals->slabLoss += phi;
    // Orientation, length and height are left empty for a slab, but their cells are needed to keep
    // area in column 10.
    sections->slabs += REPORT_DATA_ROW + Identity(slab, 317, slab->floor, slab->composite) + EmptyNumber() +
                       Number(CompositeThickness(slab->composite)) + EmptyNumber() + EmptyNumber() + Number(a) +
                       Number(v) + ZoneRule(u, z) + Number(phi) + L"</TR>";
}

void AppendSubtotalRows(ComponentSections* sections, const ComponentTotals& t)
{
    // Call this once, after the last row: it appends to the same strings as the rows, so an
    // earlier call would put a subtotal among them.
    sections->walls += Subtotal(false, t.wallNetArea, t.wallGrossVolume, t.wallLoss);
    sections->openings += Subtotal(true, t.openingArea, t.openingVolume, t.openingLoss);
    sections->slabs += Subtotal(true, t.slabNetArea, t.slabGrossVolume, t.slabLoss);
}

std::wstring ComponentsReport()
{
    ComponentTotals t;
    ComponentSections sections;
    for (const FloorRecord* floor : ListItems<FloorRecord>(g_document->floors)) {
        for (const WallRecord* wall : ListItems<WallRecord>(floor->walls)) {
            // An opening follows its wall: skipping an unselected wall skips its openings too, and
            // those of a selected wall are listed without a look at their own selection.
            if (!wall->selected) continue;
            const double z = AppendWallRow(&sections, &t, wall);
            for (const OpeningRecord* opening : ListItems<OpeningRecord>(wall->openings))
                AppendOpeningRow(&sections, &t, opening, z);
        }
        for (const SlabRecord* slab : ListItems<SlabRecord>(floor->slabs))
            if (slab->selected) AppendSlabRow(&sections, &t, slab);
    }
    AppendSubtotalRows(&sections, t);

    const double s = t.wallGrossArea + t.slabGrossArea;
    // Openings as a percentage of gross wall and slab area: 30 of 200 gives 15. With nothing
    // selected the area is 0, and the guard avoids the division.
    const double holing = s > 0 ? t.openingArea / s * 100 : 0;
    const double phi = t.wallLoss + t.openingLoss + t.slabLoss;
    std::wstring summary = std::wstring(REPORT_SECTION_ROW) + Title(MessageString(837)) + L"</TR>" + REPORT_HEADER_ROW +
                           Header(WithUnit(872, 605)) + Header(MessageString(634)) +
                           Header(MessageString(715) + L" %") + Header(WithUnit(577, 619)) + Header(WithUnit(541, 618));
    for (int i = 0; i < 8; ++i) summary += Header(L"");
    // The last figure scales the loss per degree by the temperature difference: 10 with 20 inside
    // and -5 outside gives 250. Eight empty cells then fill the row to 13.
    summary += std::wstring(L"</TR>") + REPORT_DATA_ROW + Total(t.slabInfluenceVolume) + Total(s) + Total(holing) +
               Total(phi) + Total((g_insideTemp - g_outsideTemp) * phi);
    for (int i = 0; i < 8; ++i) summary += Text(L"");
    summary += L"</TR>";
    summary += SummaryNote(t);

    std::wstring page = ReportPageOpening(L"<HTML DIR='RTL'> <BODY>") + REPORT_TABLE + REPORT_TITLE_ROW +
                        Title(MessageString(655)) + L"</TR>" + summary + ComponentListHeader();
    // The section strings cannot be tested for emptiness, since AppendSubtotalRows has put a
    // subtotal in each. The areas decide instead, so a kind with no area shows neither rows nor
    // subtotal.
    if (t.wallNetArea > 0) page += sections.walls;
    if (t.openingArea > 0) page += sections.openings;
    if (t.slabNetArea > 0) page += sections.slabs;
    return page + L"</TABLE></BODY></HTML>";
}
