#pragma once
// Where imports place what they read: turned about the vertical axis by the site heading,
// then moved by the current user's origin.
#include "geometry/vector.h"

void ImportSiteTransform(Matrix4* m);
