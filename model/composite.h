#pragma once
// Composites: ordered stacks of layers, outside first, and their thermal and structural values.
#include <cstdint>

#include "base/list.h"

struct MaterialRecord;

struct CompositeRecord {
    char name[256];
    List* layers;  // owned, outside first
    List* users;   // walls, beams, posts, slabs and openings; not owning
};

struct LayerRecord {
    CompositeRecord* composite;
    MaterialRecord* material;
    double thickness;
};

CompositeRecord* CompositeCreate();
void CompositeDestroy(CompositeRecord** composite);
void CompositeInit(CompositeRecord* composite);
double CompositeThickness(const CompositeRecord* composite);
double CompositeThicknessSum(const CompositeRecord* composite);
double CompositePhaseShift(const CompositeRecord* composite);
double CompositeTransmittance(const CompositeRecord* composite, int32_t d);
double CompositeDecrement(const CompositeRecord* composite);
double CompositeWeight(const CompositeRecord* composite);
double CompositeMeanModulus(const CompositeRecord* composite);
// Re-places every wall and beam that uses the composite after a thickness change.
void CompositeRefreshUsers(CompositeRecord** composite);

LayerRecord* LayerCreate();
void LayerDestroy(LayerRecord** layer);
double LayerDecrement(const LayerRecord* layer);
double LayerWeight(const LayerRecord* layer);
