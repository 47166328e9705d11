#include "widgets/report_html.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/list.h"
#include "model/document.h"
#include "model/element.h"
#include "model/messages.h"
#include "model/text.h"
#include "model/text_escape.h"
#include "widgets/ports.h"

const wchar_t* const REPORT_CHARSET = L"<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=utf-8'>";
const wchar_t* const REPORT_TABLE = L"<TABLE BORDER=0 WIDTH='100%'>";
const wchar_t* const REPORT_TITLE_ROW = L"<TR BGCOLOR='#717071' NOSAVE>";
const wchar_t* const REPORT_SECTION_ROW = L"<TR BGCOLOR='#919191' NOSAVE>";
const wchar_t* const REPORT_HEADER_ROW = L"<TR BGCOLOR='#C2C2C2' NOSAVE>";
const wchar_t* const REPORT_DATA_ROW = L"<TR BGCOLOR='#E3E3E3' NOSAVE>";
const wchar_t* const REPORT_SUBTOTAL_ROW = L"<TR BGCOLOR='#EDEDED' NOSAVE>";

namespace {

const wchar_t* ColourAttribute(ReportColour colour)
{
    switch (colour) {
    case REPORT_WHITE: return L" COLOR='#FFFFFF'>";
    case REPORT_GREY: return L" COLOR='#919191'>";
    default: return L" COLOR='#000000'>";
    }
}

}  // namespace

std::wstring HtmlEncode(const std::wstring& text) { return TextEscapeHtml(text); }

std::wstring ReportEncodedMessage(int32_t k) { return HtmlEncode(MessageString(k)); }

std::wstring ReportTag(const void* element)
{
    const auto* header = static_cast<const ElementHeader*>(element);
    if (!header || !header->attributes || header->attributes->count == 0) return {};
    return Utf8ToWide(static_cast<const char*>(ListItemAt(header->attributes, 0)));
}

const wchar_t* ReportFontSize() { return g_language == 1 ? L"4" : L"2"; }

std::wstring ReportFont(ReportColour colour)
{
    return std::wstring(L"<FONT FACE='Arial, sans-serif' SIZE=") + ReportFontSize() + ColourAttribute(colour);
}

std::wstring ReportFixedFont(ReportColour colour)
{
    return std::wstring(L"<FONT FACE='Arial, sans-serif' SIZE=2") + ColourAttribute(colour);
}

std::wstring ReportPageOpening(const wchar_t* arabicOpening)
{
    return std::wstring(g_language == 1 ? arabicOpening : L"<HTML><BODY>") + REPORT_CHARSET;
}

std::wstring ReportNumber(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return Utf8ToWide(text);
}

std::wstring ReportInteger(const char* format, long value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return Utf8ToWide(text);
}

std::wstring ReportDate(double days)
{
    const Vec4& d = g_document->startDate;
    std::tm t{};
    t.tm_year = static_cast<int>(d.x) - 1900;
    t.tm_mon = static_cast<int>(d.y) - 1;
    // Calendar days, so that a change of daylight saving time never moves the date.
    t.tm_mday = static_cast<int>(d.z) + static_cast<int>(std::trunc(days));
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::mktime(&t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &t);
    return Utf8ToWide(text);
}

int32_t PublishReport(const std::wstring& page)
{
    std::string bytes = Utf8FromWide(page);
    int32_t stored = ReplyBufferSet(bytes.data(), bytes.size());
    if (g_ports.showReportPage) g_ports.showReportPage(Utf8ToWide(g_replyBuffer));
    return stored;
}

void ShowNoReportPage()
{
    if (g_ports.showReportPage) g_ports.showReportPage(MessageString(1199));
}

std::wstring ReportBannerPage(int32_t message, const std::wstring& detail)
{
    return std::wstring(L"<HTML>") + REPORT_CHARSET +
           L"<BODY BGCOLOR='#FFFFFF'><TABLE WIDTH='100%' BORDER=0><TR BGCOLOR='#717071' NOSAVE>"
           L"<TD ALIGN='center' COLSPAN=7 NOSAVE><FONT FACE='Arial, sans-serif' SIZE=" +
           ReportFontSize() + L" COLOR='#FFFFFF'>" + ReportEncodedMessage(message) + HtmlEncode(detail) +
           L"</FONT></TD></TR></TABLE></BODY></HTML>";
}

std::wstring ReportConnectingPage() { return ReportBannerPage(28); }

ReportLinkAction ReportLinkActionOf(const std::wstring& target)
{
    if (target.empty()) return LINK_PAGE;
    return target == L"script" ? LINK_SCRIPT : LINK_FORM;
}
