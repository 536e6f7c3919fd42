// SPDX-License-Identifier: Apache-2.0
// A synthetic package catalogue for the benchmarks: packages in a layered
// dependency graph, several versions per name, Hidden and Visible mixed.
#ifndef RTPLAN_BENCH_SYNTHETIC_CATALOGUE_H
#define RTPLAN_BENCH_SYNTHETIC_CATALOGUE_H

#include <cstddef>
#include <string>
#include <vector>

#include "model/package.h"

namespace rtplan::bench {

// What one generated family of packages offers to the benchmarks.
struct SyntheticCatalogue {
    std::size_t packageCount = 0;
    // The newest version of every Visible package of the top level, whose
    // closure is a Hidden graph eight levels deep.
    std::vector<const model::Package*> deepTops;
    // The newest version of every Visible package, any level (closure depth
    // 3 to 8 for the levels 3 to 8, shallower below).
    std::vector<const model::Package*> visible;
};

// Appends `count` packages to the process-wide catalogue, named after prefix
// (so that several families can live side by side), generated from seed:
// - names on levels 0 to 8, three versions each (1.0, 1.1, 2.0 for Hidden
//   names, 1.0 and 2.0 for Visible ones), about a fifth of the names Visible;
// - a Hidden package of level l >= 1 depends on two Hidden names of level l - 1
//   near its own position (so a closure stays about the same size whatever the
//   catalogue's size) and sometimes on one of level l - 2; a Visible package on
//   two or three Hidden names of the level below; Visible names are never
//   depended on;
// - about one version 2.0 in ten needs a name that does not exist, so that
//   candidate failures and their undo are part of the work;
// - every package brings two files and has a title.
SyntheticCatalogue AddSyntheticCatalogue(const std::string& prefix, std::size_t count,
                                         unsigned seed);

// Resolves an install of top on an empty target against the process-wide catalogue (no
// tracer) and returns the size of its closure.
std::size_t ClosureSize(const model::Package* top);

}  // namespace rtplan::bench

#endif  // RTPLAN_BENCH_SYNTHETIC_CATALOGUE_H
