/*
 * Writes a blank form as one HTML string, a series of tables appended from top to bottom. Nothing
 * is read from the document: the text comes from numbered messages, and the interface language
 * also sets the writing direction. Small helpers open the tables and fill cells, and the report
 * function closes what they leave open.
 */
#include "reports/thermal_report.h"

#include "model/messages.h"
#include "widgets/report_html.h"

namespace {

const wchar_t* const TABLE = L"<TABLE BORDER=0 WIDTH='100%'>";
const wchar_t* const DARK_ROW = L"<TR BGCOLOR='#919091' NOSAVE>";
const wchar_t* const LIGHT_ROW = L"<TR BGCOLOR='#C1C1C1' NOSAVE>";
const wchar_t* const CENTRE = L"<TD ALIGN=CENTER VALIGN=TOP NOSAVE>";

// The caller passes the whole TD tag, which is how alignment and column span vary; the content
// must already be encoded.
std::wstring Cell(const std::wstring& opening, ReportColour colour, const std::wstring& content)
{
    return opening + ReportFont(colour) + content + L"</FONT></TD>";
}

// The table is left open after its heading row, so the caller can add rows and must write the
// closing TABLE tag.
std::wstring HeadingTable(int32_t message, const wchar_t* cell)
{
    return std::wstring(TABLE) + DARK_ROW + Cell(cell, REPORT_WHITE, ReportEncodedMessage(message)) + L"</TR>";
}

}  // namespace

std::wstring ThermalPerformanceReport()
{
    std::wstring page = g_language == 1 ? L"<HTML DIR='RTL'>" : L"<HTML>";
    page += std::wstring(L"<HEAD>") + REPORT_CHARSET + L"</HEAD><BODY>";
    page += std::wstring(L"<TABLE BORDER=0 WIDTH='100%' NOSAVE><TR BGCOLOR='#717071' NOSAVE>") +
            Cell(CENTRE, REPORT_WHITE,
                 ReportEncodedMessage(850) + L" [" + ReportEncodedMessage(1198) + L"]") +
            L"</TR></TABLE> <BR>";

    std::wstring labels;
    const int32_t identification[] = {857, 816, 727, 777, 780, 779};
    // Message 779 is the last label, so it gets no line break after it.
    for (int32_t m : identification) labels += ReportEncodedMessage(m) + (m == 779 ? L":" : L":<BR>");
    page += HeadingTable(778, L"<TD ALIGN=CENTER VALIGN=TOP COLSPAN=5 NOSAVE>") + LIGHT_ROW +
            Cell(L"<TD VALIGN=TOP COLSPAN=5 NOSAVE>", REPORT_BLACK, labels) + L"</TR></TABLE> <BR>";

    page += std::wstring(TABLE) + LIGHT_ROW + Cell(CENTRE, REPORT_BLACK, ReportEncodedMessage(816));
    // Six zone cells after the label cell make a row of seven.
    for (int zone = 1; zone <= 6; ++zone)
        page += Cell(CENTRE, REPORT_BLACK, HtmlEncode(MessageString(879) + std::to_wstring(zone) + L" "));
    page += L"</TR></TABLE>";

    page += std::wstring(TABLE) + LIGHT_ROW + Cell(CENTRE, REPORT_BLACK, ReportEncodedMessage(699)) +
            Cell(L"<TD ALIGN=CENTER VALIGN=TOP COLSPAN=5 NOSAVE>", REPORT_BLACK, HtmlEncode(L"...%")) +
            L"</TR></TABLE> <BR>";

    page += HeadingTable(800, L"<TD ALIGN=CENTER VALIGN=TOP COLSPAN=3 NOSAVE>") + LIGHT_ROW;
    for (int32_t m : {682, 865, 866}) page += Cell(L"<TD VALIGN=TOP NOSAVE>", REPORT_BLACK, ReportEncodedMessage(m));
    page += L"</TR></TABLE> <BR>";

    // This table is closed straight after its heading and has no rows below it.
    page += HeadingTable(814, CENTRE) + L"</TABLE> <BR>";
    return page + L"</BODY></HTML>";
}
