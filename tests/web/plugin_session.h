#pragma once
// The plug-in settings and the report page's seam, held for one test: taken on
// construction, given back on destruction; the pages shown meanwhile are recorded, and
// the interface is in English.
#include <cstdio>
#include <string>
#include <vector>

#include "model/messages.h"
#include "model/settings.h"
#include "tests/web/plugin_test_server.h"
#include "web/plugin_client.h"
#include "widgets/ports.h"
#include "widgets/report_html.h"

class PluginSession {
public:
    PluginSession()
        : m_host(g_pluginHost), m_path(g_pluginPath), m_fields(g_informationFields), m_clientId(g_clientId),
          m_language(g_language)
    {
        g_language = 2;
        g_pluginPath = "/plugin/index.php";
        Pages().clear();
        g_ports.showReportPage = [](const std::wstring& page) { Pages().push_back(page); };
    }
    ~PluginSession()
    {
        g_ports.showReportPage = nullptr;
        std::snprintf(g_pluginHost, sizeof g_pluginHost, "%s", m_host.c_str());
        g_pluginPath = m_path;
        g_informationFields = m_fields;
        g_clientId = m_clientId;
        g_language = m_language;
    }
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    static std::vector<std::wstring>& Pages()
    {
        static std::vector<std::wstring> pages;
        return pages;
    }
    static void Use(const PluginTestServer& server)
    {
        std::snprintf(g_pluginHost, sizeof g_pluginHost, "%s", server.Address().c_str());
    }

private:
    std::string m_host, m_path, m_fields, m_clientId;
    int32_t m_language;
};
