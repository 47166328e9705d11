#pragma once
// Catalogue commands of the construction catalogue (tool ids 126-137): composites, the
// layers of the current composite and materials. Posted by the composite page and the
// inspector.
struct Transaction;

void CompositeInsertCommand();
void CompositeRenameCommand();
void CompositeRemoveCommand();
void CompositeAssignCommand();
void LayerInsertCommand();
void LayerTypeCommand();
void LayerThicknessCommand();
void LayerRemoveCommand();
void MaterialInsertCommand();
void MaterialRenameCommand();
void MaterialUpdateCommand();
void MaterialRemoveCommand();

// Objects: the new composite with its one layer; values: the composite current before.
void CompositeInsertHandler(Transaction* t);
// Objects: the name; values: the other name (also 135).
void CompositeRenameHandler(Transaction* t);
void MaterialRenameHandler(Transaction* t);
// Objects: the composite; values: its index.
void CompositeRemoveHandler(Transaction* t);
// Objects: pairs of element and the composite it had in the slot; values: the new
// composite, then the slot.
void CompositeAssignHandler(Transaction* t);
// Values: the new layer.
void LayerInsertHandler(Transaction* t);
// Objects: the layer and its former material; values: the new material.
void LayerTypeHandler(Transaction* t);
// Objects: the layer; values: the other thickness.
void LayerThicknessHandler(Transaction* t);
// Objects: the layer; values: its index in its composite's layers.
void LayerRemoveHandler(Transaction* t);
// Values: the new material.
void MaterialInsertHandler(Transaction* t);
// Objects: the number field; values: the other number.
void MaterialUpdateHandler(Transaction* t);
// Objects: the material; values: its index.
void MaterialRemoveHandler(Transaction* t);
