#include "model/shared_session.h"

#include "base/services.h"
#include "model/document.h"
#include "geometry/solar.h"

namespace {

int32_t s_sessionTexts = 0;

}  // namespace

bool SharedChangeWouldPart() { return g_document && g_document->connected == 1 && s_sessionTexts == 0; }

bool SharedChangeRefused()
{
    if (!SharedChangeWouldPart()) return false;
    ShowPrompt(SHARED_CHANGE_REFUSED, "");
    return true;
}

SessionTextApplied::SessionTextApplied() { ++s_sessionTexts; }
SessionTextApplied::~SessionTextApplied() { --s_sessionTexts; }

void SharedSessionDocumentBegins()
{
    if (!g_document) return;
    g_siteSun.year = SHARED_SESSION_DATE[0];
    g_siteSun.month = SHARED_SESSION_DATE[1];
    g_siteSun.day = SHARED_SESSION_DATE[2];
    g_document->startDate = Vec4Make(SHARED_SESSION_DATE[0], SHARED_SESSION_DATE[1], SHARED_SESSION_DATE[2], 1);
    SolarFillSunTable();
}
