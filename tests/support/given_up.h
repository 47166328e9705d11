#pragma once
// What the tests and benchmarks of given-up elements share: the solids an element owns, the
// build a text from outside's share stops and gives up, and the slab of many slits such a
// text leaves given up.
#include <cstdint>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/services.h"
#include "base/work.h"
#include "geometry/slab_caps.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "script/script_ports.h"
#include "script/script_runner.h"
#include "tools/posted_steps.h"

inline uint32_t SolidsOwnedBy(int32_t owner)
{
    uint32_t count = 0;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) count += s->ownerId == owner;
    return count;
}

// The rebuild of what is not known to be built, for a text from outside whose share stops it
// at its first charge, then gives up what it left, as that text's end does.
inline void MaquetteGiveUpForOutside()
{
    static const int owner = 0;
    MaquetteNoteUnknown();
    bool (*outer)(uint64_t) = g_workShouldStop;
    g_workShouldStop = [](uint64_t) { return true; };
    MaquetteRebuildOutside(&owner);
    g_workShouldStop = outer;
    MaquetteAbandonDeferred(&owner);
}

// "(بلاطة 0 0 0 1 0 outline holes...)": a slab of 40 x 40 m crossed by `n` slits 0.05 m wide
// each way, the shape of the slab a peer's text leaves given up.
inline std::string SlitSlab(int n)
{
    std::string text = "(\xD8\xA8\xD9\x84\xD8\xA7\xD8\xB7\xD8\xA9 0 0 0 1 0 (_ -20 -20 20 -20 20 20 -20 20)";
    for (int i = 0; i < n; ++i) {
        const std::string a = std::to_string(-19 + 38.0 * i / n), b = std::to_string(-18.95 + 38.0 * i / n);
        text += " (_ -19 " + a + " 19 " + a + " 19 " + b + " -19 " + b + ")";
        text += " (_ " + a + " -19 " + b + " -19 " + b + " 19 " + a + " 19)";
    }
    return text + ")";
}

// The slab of SlitSlab(n) made by the user's text with the views' refresh left aside: in the
// document, not built yet. Its id, -1 when none was made.
inline int32_t UnbuiltSlitSlab(int n)
{
    void (*update)(int32_t, int32_t) = g_services.UpdateViews;
    g_services.UpdateViews = nullptr;
    ScriptDocumentHooks saved = g_scriptPorts.document;
    g_scriptPorts.document.recordStep = PostedStepRecord;
    EvaluateScript(SlitSlab(n).c_str(), 0);
    g_scriptPorts.document = saved;
    g_services.UpdateViews = update;
    if (!g_document->currentFloor->slabs->count) return -1;
    return static_cast<const SlabRecord*>(g_document->currentFloor->slabs->tail->item)->id;
}

// The units of work the slab's build charges to the stop seam, counted on a cut and an
// extrusion of its own, outside the caches: the caps' cut, and `caps` those of the cut alone.
// A share between the two gives the slab's build up once its caps are cut and kept, however
// each loop is charged.
inline uint64_t SlabBuildUnits(const SlabRecord* slab, uint64_t* caps)
{
    static uint64_t counted;
    counted = 0;
    const WorkSeam outer = WorkSeamInstall([](uint64_t units) {
        counted += units;
        return false;
    });
    std::vector<std::vector<Vec4>> contours;
    Matrix4 frame;
    SlabCaps cut;
    const uint32_t smoothing = static_cast<uint32_t>(slab->smooth > 0 ? slab->smooth : 1);
    SolidExtrudeContours(slab->contours, smoothing, slab->inclination, &contours, &frame);
    WorkMeter meter;
    SlabCapsTriangulate(contours, SolidExtrudeShortest(SlabCapsHeight(slab)), &cut, &meter);
    meter.Flush();
    *caps = counted;
    SolidRecord* solid = SolidExtrudeCaps(cut, SlabCapsHeight(slab), &frame);
    SolidDestroy(&solid);
    WorkSeamRestore(outer);
    return counted;
}
