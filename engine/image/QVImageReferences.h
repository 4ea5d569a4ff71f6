// Resolving an image's file reference to a rep: prefixes, URLs, the stack's
// folder with the current folder behind it, and density-tagged variants.
#pragma once

#include "QVImageRep.h"

#include "QVValue.h"

class QVStack;

// A path cut at its density tag: "dir/name@2x.png" is base "dir/name",
// extension ".png", density 2, tagged. A tag the density table does not
// know stays in the base (density 1, untagged).
struct QVImageDensityPath {
    QVStringRef base;
    QVStringRef extension;
    float density;
    bool tagged;
};
// False for an empty path.
bool QVImageSplitDensityPath(QVStringRef path, QVImageDensityPath& r_split);
void QVImageDensityPathRelease(QVImageDensityPath& x_split);

// A local file: a tagged path gives the rep of that density, which may be
// none (success without a rep) when no file of it exists; an untagged one
// the cached rep of the path, else a rep over every density found (false
// when none is).
bool QVImageRepCreateForFile(QVStringRef path, QVImageRep*& r_rep);
// An absolute path as a file; a relative one against the folder of the
// stack's file (or its main stack's), else against the current folder.
// False without a rep.
bool QVImageRepCreateForStackFile(QVStringRef path, QVStack* stack, QVImageRep*& r_rep);
// A leading "file:" or "binfile:", in any case, is dropped; URLs are
// fetched, other references are files of the stack.
bool QVImageRepCreateForReference(QVStringRef reference, QVStack* stack, QVImageRep*& r_rep);
